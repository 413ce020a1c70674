// Installing the user data file from the template and upgrading older data
// files to the template's schema, read back with the sqlite3 tool.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "datastore/LAppTables.h"
#include "datastore/LDocument.h"
#include "datastore/LFinance.h"
#include "datastore/LInstall.h"
#include "foundation/LFile.h"
#include "tests/datastore/DataStoreTestUtil.h"
#include "tests/datastore/InstitutionDigests.h"

namespace {

using pwtest::Sql;

std::string MakeDatabase(const std::string& statements) {
  const std::string path = pwtest::MakeTempDir("schema") + "/file.vdb";
  int status = -1;
  Sql(path, statements, &status);
  EXPECT_EQ(status, 0) << statements;
  return path;
}

std::string Columns(const std::string& path, const std::string& table) {
  return Sql(path, "SELECT group_concat(name, ',') FROM pragma_table_info('" + table + "')");
}

std::string Statement(const std::string& path, const std::string& table) {
  return Sql(path, "SELECT sql FROM sqlite_master WHERE name = '" + table + "'");
}

bool Upgrade(const std::string& userPath, const std::string& templatePath) {
  LSchemaList user;
  CopyStringBounded(user.szPath, userPath.c_str(), sizeof user.szPath);
  ReadSchema(user);
  return UpgradeDataFile(user, templatePath.c_str());
}

// ---- Reading schemas ----

TEST(Schemas, ColumnsOfAStatement) {
  LSchemaTable table;
  table.strCreate.Assign(
      "CREATE TABLE T (\n  ID INTEGER UNIQUE,\n  Note VARCHAR(255) DEFAULT 'x, (y)',\n"
      "  Amt NUMERIC(10, 2) NOT NULL DEFAULT ((1) + 2) ,Bare,\"Quoted\" TEXT,\n"
      "  Last TEXT\n, PRIMARY KEY (ID, Amt), CHECK (Amt > 0)) WITHOUT ROWID");
  ParseSchemaColumns(table);
  std::string columns;
  for (LSchemaColumn* c = table.lstColumns.pHead; c; c = c->pNext)
    columns += std::string(c->szName) + "=" + c->szDefinition + ";";
  EXPECT_EQ(columns,
            "ID=INTEGER UNIQUE;Note=VARCHAR(255) DEFAULT 'x, (y)';"
            "Amt=NUMERIC(10, 2) NOT NULL DEFAULT ((1) + 2);Bare=;\"Quoted\"=TEXT;Last=TEXT;");
}

TEST(Schemas, ReadTheTemplate) {
  LSchemaList list;
  CopyStringBounded(list.szPath, pwtest::TemplatePath().c_str(), sizeof list.szPath);
  ASSERT_TRUE(ReadSchema(list));
  EXPECT_EQ(list.lstTables.Count(), 19u);
  LSchemaTable* transactions = nullptr;
  for (LSchemaTable* t = list.lstTables.pHead; t; t = t->pNext)
    if (std::string(t->szName) == "Transactions") transactions = t;
  ASSERT_NE(transactions, nullptr);
  std::string names;
  for (LSchemaColumn* c = transactions->lstColumns.pHead; c; c = c->pNext)
    names += std::string(names.empty() ? "" : ",") + c->szName;
  EXPECT_EQ(names, Columns(pwtest::TemplatePath(), "Transactions"));
  EXPECT_STREQ(transactions->lstColumns.pHead->szDefinition, "INTEGER UNIQUE");
}

TEST(Schemas, NothingToReadLeavesTheListAlone) {
  LSchemaList list;
  list.lstTables.AddHead(new LSchemaTable);
  const std::string folder = pwtest::MakeTempDir("none");
  CopyStringBounded(list.szPath, (folder + "/missing.vdb").c_str(), sizeof list.szPath);
  EXPECT_FALSE(ReadSchema(list));
  EXPECT_FALSE(FileExists(list.szPath));  // never created
  ASSERT_TRUE(pwtest::WriteFileText(folder + "/empty.vdb", ""));
  CopyStringBounded(list.szPath, (folder + "/empty.vdb").c_str(), sizeof list.szPath);
  EXPECT_FALSE(ReadSchema(list));
  EXPECT_EQ(list.lstTables.Count(), 1u);
  CopyStringBounded(list.szPath, (folder + "/missing.vdb").c_str(), sizeof list.szPath);
  EXPECT_FALSE(ExecOnDataFile(list, "CREATE TABLE X (A)"));
  EXPECT_FALSE(FileExists(list.szPath));
}

// ---- Upgrading ----

TEST(Upgrade, AddsTablesAndColumnsAndKeepsTheUsersOwn) {
  const std::string user = MakeDatabase(
      "CREATE TABLE T (ID INTEGER UNIQUE, Amount INTEGER, Extra TEXT);"
      "INSERT INTO T VALUES (1, 5, 'keep');"
      "CREATE TABLE lower_case (id INTEGER, note TEXT);"
      "CREATE TABLE Mine (A TEXT); INSERT INTO Mine VALUES ('mine');");
  const std::string templ = MakeDatabase(
      "CREATE TABLE T (ID INTEGER UNIQUE, Amount INTEGER, Note VARCHAR(255) DEFAULT 'x', "
      "Flag INTEGER DEFAULT 0);"
      "CREATE TABLE Lower_Case (ID INTEGER, Note TEXT);"
      "CREATE TABLE Fresh (ID INTEGER UNIQUE, Name VARCHAR(255));");
  ASSERT_TRUE(Upgrade(user, templ));

  EXPECT_EQ(Statement(user, "T"),
            "CREATE TABLE T (ID INTEGER UNIQUE, Amount INTEGER, Extra TEXT, "
            "Note VARCHAR(255) DEFAULT 'x', Flag INTEGER DEFAULT 0)");
  EXPECT_EQ(Sql(user, "SELECT * FROM T"), "1|5|keep|x|0");
  // Same names in another case: nothing to add.
  EXPECT_EQ(Statement(user, "lower_case"), "CREATE TABLE lower_case (id INTEGER, note TEXT)");
  EXPECT_EQ(Statement(user, "Fresh"), Statement(templ, "Fresh"));
  EXPECT_EQ(Sql(user, "SELECT * FROM Mine"), "mine");
  EXPECT_EQ(Sql(user, "PRAGMA integrity_check"), "ok");

  // Up to date: a second upgrade runs nothing.
  const std::string before = Sql(user, "SELECT sql FROM sqlite_master ORDER BY name");
  ASSERT_TRUE(Upgrade(user, templ));
  EXPECT_EQ(Sql(user, "SELECT sql FROM sqlite_master ORDER BY name"), before);
}

TEST(Upgrade, OlderDataFileGetsTheTemplatesSchema) {
  const std::string user = pwtest::NewDataFile();
  Sql(user,
      "DROP TABLE Budgets; ALTER TABLE Accounts DROP COLUMN LastRetrieved;"
      "ALTER TABLE Misc ADD COLUMN UserSetting TEXT;");
  ASSERT_TRUE(Upgrade(user, pwtest::TemplatePath()));
  EXPECT_EQ(Statement(user, "Budgets"), Statement(pwtest::TemplatePath(), "Budgets"));
  EXPECT_NE(Columns(user, "Accounts").find("LastRetrieved"), std::string::npos);
  EXPECT_NE(Columns(user, "Misc").find("UserSetting"), std::string::npos);
}

// A data file of a version without the lookup indexes gets them; its rows
// and the indexes it has of its own stay as they are, and payee names are
// then looked up through the index.
TEST(Upgrade, AddsTheTemplatesIndexesAndKeepsTheRows) {
  const std::string user = pwtest::NewDataFile();
  Sql(user,
      "DROP INDEX PayAccountsByName; DROP INDEX MonthlyBalancesByAccountMonth;"
      "CREATE INDEX Mine ON Accounts (AcctName);"
      "INSERT INTO PayAccounts (ID, PayName, Deleted) VALUES (1, 'Grocer', 0), (2, 'Baker', 1);");
  const std::string rows = Sql(user, "SELECT * FROM PayAccounts ORDER BY rowid");
  const char* indexes =
      "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT "
      "NULL AND name != 'Mine' ORDER BY name";
  ASSERT_TRUE(Upgrade(user, pwtest::TemplatePath()));
  EXPECT_EQ(Sql(user, indexes), Sql(pwtest::TemplatePath(), indexes));
  EXPECT_EQ(Statement(user, "Mine"), "CREATE INDEX Mine ON Accounts (AcctName)");
  EXPECT_EQ(Sql(user, "SELECT * FROM PayAccounts ORDER BY rowid"), rows);
  EXPECT_EQ(Sql(user, "PRAGMA integrity_check"), "ok");
  EXPECT_NE(Sql(user,
                "EXPLAIN QUERY PLAN SELECT ID FROM PayAccounts WHERE PayName = 'Grocer' "
                "AND Deleted = 0")
                .find("PayAccountsByName"),
            std::string::npos);
}

TEST(Upgrade, AFailedStatementUndoesTheUpgrade) {
  const std::string user = MakeDatabase("CREATE TABLE Zeta (Name TEXT); INSERT INTO Zeta VALUES ('kept');");
  // Zeta's ID cannot be added to an existing table (UNIQUE).
  const std::string templ = MakeDatabase(
      "CREATE TABLE Zeta (Name TEXT, Score INTEGER DEFAULT 1, ID INTEGER UNIQUE, After TEXT);"
      "CREATE TABLE Alpha (A TEXT);");
  EXPECT_FALSE(Upgrade(user, templ));
  // The upgrade is one transaction: nothing of it stays.
  EXPECT_EQ(Columns(user, "Zeta"), "Name");
  EXPECT_EQ(Statement(user, "Alpha"), "");
  EXPECT_EQ(Sql(user, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(Sql(user, "SELECT * FROM Zeta"), "kept");
}

// A schema read cut short by an error is no schema: an upgrade from it
// would add what the file already has.
TEST(Schemas, AReadCutShortLeavesTheListAlone) {
  std::string tables = "BEGIN;";
  for (int i = 0; i < 400; ++i) tables += "CREATE TABLE T" + std::to_string(i) + " (A, B);";
  const std::string path = MakeDatabase(tables + "COMMIT;");
  LSchemaList list;
  CopyStringBounded(list.szPath, path.c_str(), sizeof list.szPath);
  list.lstTables.AddHead(new LSchemaTable);
  LDataStore store(kNoOpen);
  ASSERT_TRUE(store.Open(path.c_str(), true));
  list.pStore = &store;
  {
    pwtest::WalkInterrupter interrupter(&store, "sqlite_master", 3);
    EXPECT_FALSE(ReadSchema(list));
    EXPECT_TRUE(interrupter.fired);
  }
  EXPECT_EQ(list.lstTables.Count(), 1u);
  ASSERT_TRUE(ReadSchema(list));
  EXPECT_EQ(list.lstTables.Count(), 400u);
  list.pStore = nullptr;
}

// Two copies of the program upgrade the same older file at once: both
// succeed, and the file gets each column once.
TEST(Upgrade, TwoCopiesAtOnceBothSucceed) {
  std::string columns;
  for (int i = 0; i < 40; ++i) columns += ", C" + std::to_string(i) + " INTEGER DEFAULT " + std::to_string(i);
  const std::string templ = MakeDatabase("CREATE TABLE T (ID INTEGER" + columns +
                                         ");"
                                         "CREATE TABLE U (ID INTEGER" +
                                         columns + ");");
  const std::string original = MakeDatabase("CREATE TABLE T (ID INTEGER); INSERT INTO T VALUES (1);");
  const std::string user = pwtest::MakeTempDir("twice") + "/user.vdb";
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    pwtest::WriteFileText(user, pwtest::ReadFileText(original));
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t children[2];
    for (pid_t& child : children) {
      child = fork();
      if (child == 0) {
        char byte;
        close(go[1]);
        const bool read = ::read(go[0], &byte, 1) == 0;  // both start when the pipe closes
        _exit(read && Upgrade(user, templ) ? 0 : 1);
      }
    }
    close(go[0]);
    close(go[1]);
    for (pid_t child : children) {
      int status = -1;
      waitpid(child, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(Sql(user,
                  "SELECT COUNT(*) FROM pragma_table_info('T') UNION ALL "
                  "SELECT COUNT(*) FROM pragma_table_info('U')"),
              "41\n41");
    EXPECT_EQ(Sql(user, "PRAGMA integrity_check"), "ok");
  }
}

TEST(Upgrade, MissingTemplateChangesNothing) {
  const std::string user = pwtest::NewDataFile();
  const std::string before = Sql(user, "SELECT sql FROM sqlite_master ORDER BY name");
  EXPECT_TRUE(Upgrade(user, pwtest::MakeTempDir("none") + "/pursewell-0.vdb"));
  EXPECT_EQ(Sql(user, "SELECT sql FROM sqlite_master ORDER BY name"), before);
}

int g_upgradeKillStep = 0;
int g_upgradeProgressFd = -1;

// At the chosen step of the upgrade, tells the parent and waits to be killed.
void SignalStepAndWait(int step) {
  if (step != g_upgradeKillStep) return;
  char c = 's';
  (void)!::write(g_upgradeProgressFd, &c, 1);
  for (;;) ::pause();
}

// The process doing the upgrade dies between two of its statements: the file
// is never damaged (its table keeps a leading run of the new columns, whole),
// and the next upgrade completes it.
TEST(Upgrade, KilledUpgradeLeavesAWholeFile) {
  std::string columns;
  for (int i = 0; i < 6; ++i) columns += ", C" + std::to_string(i) + " INTEGER DEFAULT " + std::to_string(i);
  // U created and 6 columns added to T: 7 steps.
  const std::string templ = MakeDatabase("CREATE TABLE T (ID INTEGER" + columns +
                                         ");"
                                         "CREATE TABLE U (ID INTEGER" +
                                         columns + ");");
  const std::string original = MakeDatabase(
      "CREATE TABLE T (ID INTEGER); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
      "FROM n WHERE i < 2000) INSERT INTO T SELECT i FROM n;");
  const std::string user = pwtest::MakeTempDir("killed") + "/user.vdb";

  for (int step : {1, 2, 5}) {
    SCOPED_TRACE(step);
    pwtest::WriteFileText(user, pwtest::ReadFileText(original));
    int progress[2];
    ASSERT_EQ(::pipe(progress), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(progress[0]);
      g_upgradeKillStep = step;
      g_upgradeProgressFd = progress[1];
      SetUpgradeStepHookForTesting(SignalStepAndWait);
      Upgrade(user, templ);
      _exit(0);
    }
    ::close(progress[1]);
    char c = 0;
    const bool reached = ::read(progress[0], &c, 1) == 1;  // the upgrade is at the step
    ::close(progress[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(reached) << "the upgrade ended before the step";
    ASSERT_TRUE(WIFSIGNALED(status));

    ASSERT_EQ(Sql(user, "PRAGMA integrity_check"), "ok");
    // Killed mid-upgrade: none of the upgrade stays (T as it was, no U).
    EXPECT_EQ(Columns(user, "T"), "ID");
    EXPECT_EQ(Columns(user, "U"), "");
    EXPECT_EQ(Sql(user, "SELECT COUNT(*), SUM(ID) FROM T"), "2000|2001000");
    {
      auto store = pwtest::OpenStore(user);
      LSQLQuery query(store.get(), "SELECT COUNT(*) FROM T");
      EXPECT_NE(query.nColumns, 0u);
    }
    // The next upgrade finishes the work.
    EXPECT_TRUE(Upgrade(user, templ));
    EXPECT_EQ(Sql(user,
                  "SELECT COUNT(*) FROM pragma_table_info('T') UNION ALL "
                  "SELECT COUNT(*) FROM pragma_table_info('U')"),
              "7\n7");
  }
}

// ---- Institutions ----

TEST(Upgrade, InstitutionsOfTheUserStayAndTheTemplatesNewOnesJoin) {
  const std::string templ = pwtest::NewDataFile("pursewell-0.vdb");
  {
    auto store = pwtest::OpenStore(templ);
    LFinancialInstitutionsTable institutions(store.get());
    char key[kShortTextSize];
    institutions.AddInstitution(key, "New Bank", "10", "NB", "https://new.example/", "", 443, true, 22);
    institutions.AddInstitution(key, "Old Bank", "11", "OB", "https://old.example/", "", 443, true, 10);
    institutions.AddInstitution(key, "Same Bank", "12", "SB", "https://same.example/", "", 443, true, 22);
    institutions.AddInstitution(key, "Gone Bank", "13", "GB", "https://gone.example/", "", 443, true, 22);
    institutions.DeleteInstitution(key, true);
    institutions.AddInstitution(key, "Plain Bank", "14", "PB", "https://plain.example/", "7", 8443, true, 0);
  }
  // An institution written before versions were recorded, in plain text.
  Sql(templ,
      "UPDATE FinancialInstitutions SET OFXVersion = NULL, FIName = 'Plain Bank', "
      "FIUrl = 'https://plain.example/' WHERE FIId LIKE '.%' AND BankID = '7'");

  const std::string user = pwtest::NewDataFile();
  {
    auto store = pwtest::OpenStore(user);
    LFinancialInstitutionsTable institutions(store.get());
    char key[kShortTextSize];
    institutions.AddInstitution(key, "Same Bank", "12", "SB", "https://same.example/", "", 443, true, 22);
    institutions.AddInstitution(key, "My Credit Union", "99", "CU", "https://cu.example/", "", 443, false, 22);
  }
  ASSERT_TRUE(Upgrade(user, templ));

  auto store = pwtest::OpenStore(user);
  std::string rows;
  for (LSQLQuery q(store.get(), "SELECT ID FROM FinancialInstitutions ORDER BY ID"); q.nColumns; q.Next()) {
    char key[kShortTextSize];
    q.GetText(0, "", key);
    LFinancialInstitutionsTable institutions(store.get());
    LTransaction row;
    ASSERT_TRUE(institutions.GetLiveRecord(row, key)) << key;
    char name[kShortTextSize], url[kShortTextSize], bankId[kShortTextSize];
    row.GetProtectedField("FIName", name);
    row.GetProtectedField("FIUrl", url);
    row.GetString("BankID", "", bankId);
    rows += std::string(key) + " " + name + " " + url + " " + bankId + " " + std::to_string(row.GetInt("FIPort", 0)) +
            " " + std::to_string(row.GetInt("OFXVersion", 0)) + "\n";
  }
  EXPECT_EQ(rows,
            "1 Same Bank https://same.example/  443 22\n"
            "2 My Credit Union https://cu.example/  443 22\n"
            "3 New Bank https://new.example/  443 22\n"
            "4 Plain Bank https://plain.example/ 7 8443 443\n");
}

// ---- Installing ----

class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[kPathSize];
    GetSharedDataFolder(folder);
    shared_ = folder;
    userPath_ = shared_ + "/pursewell.vdb";
    templatePath_ = shared_ + "/pursewell-0.vdb";
    unlink(userPath_.c_str());
    unlink(templatePath_.c_str());
    messages_.clear();
    SetInstallMessageHandler([](const LInstallMessage& message) {
      messages_.push_back(std::to_string(message.nStyle) + "|" + message.szText + "|" + message.szHeading + "|" +
                          message.szButton);
    });
  }
  void TearDown() override { SetInstallMessageHandler(nullptr); }

  void PlaceTemplate() {
    ASSERT_TRUE(pwtest::WriteFileText(templatePath_, pwtest::ReadFileText(pwtest::TemplatePath())));
  }

  // The user data file's change counter (bytes 24 to 27 of its header).
  uint32_t ChangeCounter() const {
    const std::string header = pwtest::ReadFileText(userPath_).substr(0, 28);
    uint32_t value = 0;
    for (int i = 24; i < 28; ++i) value = (value << 8) | static_cast<unsigned char>(header[i]);
    return value;
  }

  static inline std::vector<std::string> messages_;
  static constexpr const char* kFailure =
      "2|Pursewell has failed to install correctly. Failed to update/copy database.|"
      "Install program|OK";
  std::string shared_, userPath_, templatePath_;
};

TEST_F(Install, FreshInstallMovesTheTemplateIntoPlace) {
  PlaceTemplate();
  InstallOrUpgradeDataFile();
  EXPECT_TRUE(messages_.empty());
  EXPECT_FALSE(FileExists(templatePath_.c_str()));
  EXPECT_EQ(Sql(userPath_, "SELECT count(*) FROM sqlite_master WHERE type = 'table'"), "19");
  LProfile profile;
  EXPECT_TRUE(profile.OpenDatabase("Pursewell")) << profile.szOpenError;
}

// The user's data file is private whatever mode the template had, also a
// file that an earlier version installed.
TEST_F(Install, TheDataFileIsPrivate) {
  PlaceTemplate();
  ASSERT_EQ(chmod(templatePath_.c_str(), 0644), 0);
  InstallOrUpgradeDataFile();
  EXPECT_TRUE(messages_.empty());
  struct stat st {};
  ASSERT_EQ(stat(userPath_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  ASSERT_EQ(chmod(userPath_.c_str(), 0644), 0);
  PlaceTemplate();
  InstallOrUpgradeDataFile();
  EXPECT_TRUE(messages_.empty());
  ASSERT_EQ(stat(userPath_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(Install, WithoutTemplateNothingIsCreated) {
  InstallOrUpgradeDataFile();
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], kFailure);
  EXPECT_FALSE(FileExists(userPath_.c_str()));
}

TEST_F(Install, AnEmptyDataFileGivesWayToTheTemplate) {
  PlaceTemplate();
  ASSERT_TRUE(pwtest::WriteFileText(userPath_, ""));
  InstallOrUpgradeDataFile();
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(Sql(userPath_, "SELECT ID FROM Misc"), "Options");
}

// A data file that is not SQLite, or that SQLite finds damaged, is left
// byte for byte as it was, with the template beside it; the install tells
// no generic failure but answers that the file is damaged, with SQLite's
// words.
TEST_F(Install, ADamagedDataFileIsLeftAloneAndReported) {
  // A book of many pages to cut short and to overwrite in its middle.
  std::string book = pwtest::ReadFileText(pwtest::TemplatePath());
  ASSERT_GT(book.size(), 8u * 4096);
  std::string overwritten = book;
  overwritten.replace(4096, overwritten.size() - 8192, overwritten.size() - 8192, 'x');
  const struct {
    const char* what;
    std::string bytes;
  } kCases[] = {
      {"not SQLite", std::string(4096, 'x')},
      {"truncated", book.substr(0, 2 * 4096)},
      {"overwritten", overwritten},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    messages_.clear();
    PlaceTemplate();
    ASSERT_TRUE(pwtest::WriteFileText(userPath_, c.bytes));
    LString reason;
    EXPECT_EQ(CheckDataFile(userPath_.c_str()), kDataFileDamaged);
    EXPECT_EQ(InstallOrUpgradeDataFile(&reason), kInstallDamaged);
    EXPECT_TRUE(messages_.empty());
    EXPECT_FALSE(reason.IsEmpty());
    EXPECT_TRUE(pwtest::ReadFileText(userPath_) == c.bytes);
    EXPECT_EQ(pwtest::PathMode(userPath_) & 07777, 0600u);
    EXPECT_TRUE(FileExists(templatePath_.c_str()));
  }
}

// The check started while the program sets up its windows gives what a
// check at the time would: its finding is taken only for the file as it
// read it, and a file replaced or removed since is judged as it is now.
TEST_F(Install, AnEarlyCheckHoldsOnlyForTheFileItRead) {
  char path[kPathSize];
  GetUserDatabasePath(path);
  ASSERT_EQ(userPath_, path);
  const std::string good = pwtest::ReadFileText(pwtest::TemplatePath());
  const std::string damaged = good.substr(0, 2 * 4096);
  const struct {
    const char* what;
    const std::string* atStart;
    const std::string* atCheck;  // nullptr: removed
    LDataFileState state;
  } kCases[] = {
      {"good", &good, &good, kDataFileUsable},
      {"damaged", &damaged, &damaged, kDataFileDamaged},
      {"damaged since", &good, &damaged, kDataFileDamaged},
      {"mended since", &damaged, &good, kDataFileUsable},
      {"removed since", &good, nullptr, kDataFileMissing},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(pwtest::WriteFileText(userPath_, *c.atStart));
    StartDataFileCheck();
    // (Time for the early check to have read the first file.)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (c.atCheck != c.atStart) {
      unlink(userPath_.c_str());
      if (c.atCheck) {
        ASSERT_TRUE(pwtest::WriteFileText(userPath_, *c.atCheck));
      }
    }
    LString reason;
    EXPECT_EQ(CheckDataFile(userPath_.c_str(), &reason), c.state);
    EXPECT_EQ(reason.IsEmpty(), c.state != kDataFileDamaged) << reason.c_str();
    // The finding is taken once: the next check reads the file again.
    ASSERT_TRUE(pwtest::WriteFileText(userPath_, good));
    EXPECT_EQ(CheckDataFile(userPath_.c_str()), kDataFileUsable);
  }
}

// A first start checks the book twice over, in the install step and in the
// start's own install, with nothing written between: the whole file is read
// once, the second taking the first's finding for the file as the install
// left it. A file changed since, by another program or by a damage that
// keeps its size, is read again.
TEST_F(Install, AStartsSecondInstallTakesTheFirstsFinding) {
  PlaceTemplate();
  ASSERT_TRUE(pwtest::WriteFileText(userPath_, pwtest::ReadFileText(pwtest::TemplatePath())));
  const int before = DataFileContentChecksForTesting();
  StartDataFileCheck();
  ASSERT_EQ(InstallOrUpgradeDataFile(), kInstallDone);
  ASSERT_EQ(InstallOrUpgradeDataFile(), kInstallDone);
  EXPECT_EQ(DataFileContentChecksForTesting() - before, 1);
  // Taken once: the next check reads the file.
  EXPECT_EQ(CheckDataFile(userPath_.c_str()), kDataFileUsable);
  EXPECT_EQ(DataFileContentChecksForTesting() - before, 2);

  ASSERT_EQ(InstallOrUpgradeDataFile(), kInstallDone);
  Sql(userPath_, "UPDATE Misc SET ID = ID;");
  EXPECT_EQ(CheckDataFile(userPath_.c_str()), kDataFileUsable);
  EXPECT_EQ(DataFileContentChecksForTesting() - before, 4);

  ASSERT_EQ(InstallOrUpgradeDataFile(), kInstallDone);
  std::string book = pwtest::ReadFileText(userPath_);
  book.replace(4096, book.size() - 8192, book.size() - 8192, 'x');
  ASSERT_TRUE(pwtest::WriteFileText(userPath_, book));
  EXPECT_EQ(CheckDataFile(userPath_.c_str()), kDataFileDamaged);
}

// The upgrade takes the group's and others' permissions away and never
// gives back one the user took: a book its owner made read-only stays so,
// is not written, and is reported as read-only.
TEST_F(Install, PermissionsAreOnlyEverTakenAway) {
  const struct {
    unsigned before, after;
    LInstallResult result;
  } kCases[] = {
      {0644, 0600, kInstallDone},     {0660, 0600, kInstallDone},     {0606, 0600, kInstallDone},
      {0600, 0600, kInstallDone},     {0700, 0700, kInstallDone},     {0400, 0400, kInstallReadOnly},
      {0444, 0444, kInstallReadOnly}, {0500, 0500, kInstallReadOnly},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.before);
    PlaceTemplate();
    ASSERT_TRUE(pwtest::WriteFileText(userPath_, pwtest::ReadFileText(pwtest::TemplatePath())));
    Sql(userPath_, "DROP TABLE Budgets;");
    const std::string before = pwtest::ReadFileText(userPath_);
    ASSERT_EQ(chmod(userPath_.c_str(), c.before), 0);
    EXPECT_EQ(InstallOrUpgradeDataFile(), c.result);
    EXPECT_EQ(pwtest::PathMode(userPath_) & 07777, c.after);
    EXPECT_TRUE(messages_.empty());
    // Read-only: not a byte written, not even the missing table.
    if (c.result == kInstallReadOnly) {
      EXPECT_TRUE(pwtest::ReadFileText(userPath_) == before);
    } else {
      EXPECT_EQ(Statement(userPath_, "Budgets"), Statement(pwtest::TemplatePath(), "Budgets"));
    }
    ASSERT_EQ(chmod(userPath_.c_str(), 0600), 0);
    unlink(userPath_.c_str());
  }
}

// A data file kept elsewhere through a link is upgraded in place, but the
// permissions the install takes away are never taken through the link: the
// file it points to may be somebody else's.
TEST_F(Install, PermissionsAreNotChangedThroughALink) {
  PlaceTemplate();
  const std::string elsewhere = pwtest::MakeTempDir("disk") + "/book.vdb";
  ASSERT_TRUE(pwtest::WriteFileText(elsewhere, pwtest::ReadFileText(pwtest::TemplatePath())));
  Sql(elsewhere, "DROP TABLE Budgets;");
  ASSERT_EQ(chmod(elsewhere.c_str(), 0666), 0);
  ASSERT_EQ(symlink(elsewhere.c_str(), userPath_.c_str()), 0);
  EXPECT_EQ(InstallOrUpgradeDataFile(), kInstallDone);
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(pwtest::PathMode(elsewhere) & 07777, 0666u);
  EXPECT_TRUE(S_ISLNK(pwtest::PathMode(userPath_)));
  EXPECT_EQ(Statement(elsewhere, "Budgets"), Statement(pwtest::TemplatePath(), "Budgets"));
  unlink(userPath_.c_str());
}

// The states of a data file before the install, and where a damaged one is
// kept aside: above its own folder, so that a restore replacing that folder
// keeps it.
TEST_F(Install, DataFileStatesAndTheDamagedFilesPlace) {
  EXPECT_EQ(CheckDataFile(userPath_.c_str()), kDataFileMissing);
  ASSERT_TRUE(pwtest::WriteFileText(userPath_, ""));
  EXPECT_EQ(CheckDataFile(userPath_.c_str()), kDataFileMissing);
  ASSERT_TRUE(pwtest::WriteFileText(userPath_, pwtest::ReadFileText(pwtest::TemplatePath())));
  EXPECT_EQ(CheckDataFile(userPath_.c_str()), kDataFileUsable);

  struct tm when = {};
  when.tm_year = 2024 - 1900;
  when.tm_mon = 2;
  when.tm_mday = 5;
  when.tm_hour = 14;
  when.tm_min = 30;
  when.tm_sec = 7;
  when.tm_isdst = -1;
  char aside[kPathSize];
  ASSERT_TRUE(MakeDamagedDataFilePath(aside, "/home/ann/.local/share/Pursewell/Shared/pursewell.vdb", mktime(&when)));
  EXPECT_STREQ(aside, "/home/ann/.local/share/Pursewell/pursewell-damaged-20240305-143007.vdb");

  const std::string bytes = pwtest::ReadFileText(userPath_);
  ASSERT_TRUE(MakeDamagedDataFilePath(aside, userPath_.c_str(), time(nullptr)));
  // A second name while the file stays; then moved.
  ASSERT_TRUE(SetDataFileAside(userPath_.c_str(), aside, true));
  EXPECT_TRUE(pwtest::ReadFileText(aside) == bytes);
  EXPECT_TRUE(pwtest::ReadFileText(userPath_) == bytes);
  EXPECT_FALSE(SetDataFileAside(userPath_.c_str(), aside, false));  // never over another
  ASSERT_EQ(unlink(aside), 0);
  ASSERT_TRUE(SetDataFileAside(userPath_.c_str(), aside, false));
  EXPECT_FALSE(FileExists(userPath_.c_str()));
  EXPECT_TRUE(pwtest::ReadFileText(aside) == bytes);
  unlink(aside);
}

TEST_F(Install, UpgradeRunsTheDataSteps) {
  PlaceTemplate();
  ASSERT_TRUE(pwtest::WriteFileText(userPath_, pwtest::ReadFileText(pwtest::TemplatePath())));
  Sql(userPath_,
      "DROP TABLE Budgets;"
      "UPDATE Accounts SET RoutingNumber = '021000021', AcctNumber = '12345678' WHERE ID = 1;"
      "INSERT INTO FinancialInstitutions (ID, FIName, FIUrl, Deleted) VALUES "
      "(1, 'Bank', 'https://bank.example/', 0);"
      "INSERT INTO Transactions (ID, Account, Amount, TransactionDate, Deleted, Void) VALUES "
      "(1, 1, 500, '2024-01-10', 0, 0), (2, 1, -200, '2024-03-05', 0, 0);"
      // A book older than the shipped categories keeps its own.
      "DELETE FROM Categories WHERE ID <> 2; UPDATE Categories SET PayCategory = 'Mine' WHERE ID = 2;");
  InstallOrUpgradeDataFile();
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(FileExists(templatePath_.c_str()));  // an upgrade keeps the template
  EXPECT_EQ(Statement(userPath_, "Budgets"), Statement(pwtest::TemplatePath(), "Budgets"));
  // An address the book had without a digest stays unverified: the start
  // stores none over it.
  EXPECT_EQ(Sql(userPath_, "SELECT COUNT(*) FROM Variables WHERE ID = 'HSFIUL'"), "0");
  EXPECT_EQ(Sql(userPath_, "SELECT Value FROM Variables WHERE ID = 'IACKV'"), "1");
  EXPECT_EQ(Sql(userPath_, "SELECT COUNT(*) FROM Variables WHERE ID LIKE 'SSAC%1'"), "5");
  EXPECT_EQ(Sql(userPath_, "SELECT Deleted FROM FinancialInstitutions"), "0");
  EXPECT_EQ(Sql(userPath_, "SELECT ID, PayCategory FROM Categories"), "2|Mine");
  const int january = 2024 * 12;
  EXPECT_EQ(Sql(userPath_,
                "SELECT TimeStamp, Balance FROM MonthlyBalances WHERE Account = 1 "
                "ORDER BY TimeStamp"),
            std::to_string(january) + "|500\n" + std::to_string(january + 1) + "|500\n" + std::to_string(january + 2) +
                "|300");
}

// The institutions' URL digest over two starts: one that matches follows
// the institutions the template adds; one that is missing, was made without
// the user's key (the salt earlier versions shared, a key of the attacker's)
// or no longer matches (an address changed with the sqlite3 tool) is left
// so, whatever the template adds, and the changed row stays as it is.
TEST_F(Install, AStartNeverTrustsAChangedInstitutionAddress) {
  const std::string changed = "https://changed.example/";
  const std::string changeUrl = "UPDATE FinancialInstitutions SET FIUrl = '" + changed + "';";
  auto forge = [&](const std::string& digest) {
    return changeUrl + "UPDATE Variables SET Value = '" + digest + "' WHERE ID = 'HSFIUL';";
  };
  const struct {
    const char* what;
    std::string change;  // run with the sqlite3 tool before the starts
    bool templateAdds;   // the template brings an institution of its own
    bool changedAfter;   // the digest still differs after the starts
  } cases[] = {
      {"digest matches", "", false, false},
      {"digest matches, the template adds one", "", true, false},
      {"no digest", "DELETE FROM Variables WHERE ID = 'HSFIUL'", false, true},
      {"address changed, digest deleted", changeUrl + "DELETE FROM Variables WHERE ID = 'HSFIUL'", true, true},
      {"address changed", changeUrl, false, true},
      {"address changed, the template adds one", changeUrl, true, true},
      {"digest of the old shared salt", forge(pwtest::SharedSaltDigest({changed})), false, true},
      {"digest of a key not the user's", forge(pwtest::KeyedDigest(std::string(64, '1'), {changed})), true, true},
      {"institution deleted by hand", "UPDATE FinancialInstitutions SET Deleted = 1", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlaceTemplate();
    ASSERT_TRUE(pwtest::WriteFileText(userPath_, pwtest::ReadFileText(pwtest::TemplatePath())));
    char key[kShortTextSize];
    {
      auto store = pwtest::OpenStore(userPath_);
      ASSERT_TRUE(LFinancialInstitutionsTable(store.get())
                      .AddInstitution(key, "My Bank", "1", "MB", "https://bank.example/", "", 443, false, 22));
    }
    if (c.templateAdds) {
      auto store = pwtest::OpenStore(templatePath_);
      ASSERT_TRUE(LFinancialInstitutionsTable(store.get())
                      .AddInstitution(key, "New Bank", "2", "NB", "https://new.example/", "", 443, true, 22));
    }
    if (!c.change.empty()) Sql(userPath_, c.change);
    const std::string digestBefore = Sql(userPath_, "SELECT Value FROM Variables WHERE ID = 'HSFIUL'");
    for (int start = 0; start < 2; ++start) InstallOrUpgradeDataFile();
    EXPECT_TRUE(messages_.empty());
    LProfile profile;
    ASSERT_TRUE(profile.OpenDatabase("Pursewell"));
    EXPECT_EQ(LFinancialInstitutionsTable(profile.pStore).IsUrlDigestChanged(), c.changedAfter);
    // An untrusted book keeps the digest it had, or none.
    if (c.changedAfter) {
      EXPECT_EQ(Sql(userPath_, "SELECT Value FROM Variables WHERE ID = 'HSFIUL'"), digestBefore);
    }
    EXPECT_EQ(Sql(userPath_, "SELECT COUNT(*) FROM FinancialInstitutions WHERE FIUrl = 'https://changed.example/'"),
              c.change.find("changed.example") != std::string::npos ? "1" : "0");
    EXPECT_EQ(Sql(userPath_, "SELECT COUNT(*) FROM FinancialInstitutions"), c.templateAdds ? "2" : "1");
    profile.CloseDatabase();
    unlink(userPath_.c_str());
  }
}

// A book with a trigger or a view, which the schema never makes, is
// refused at the start before anything is written, whether it needs an
// upgrade or not and whether the check ran early or not: the refusal names
// each one, the file stays byte for byte, and nothing of them ran.
TEST_F(Install, ABookWithCodeOfItsOwnIsRefusedByName) {
  // The schema makes neither: every one a book holds is someone else's.
  EXPECT_EQ(Sql(pwtest::TemplatePath(), "SELECT COUNT(*) FROM sqlite_master WHERE type IN ('trigger', 'view')"), "0");
  const struct {
    const char* what;
    const char* objects;  // made with the sqlite3 tool
    const char* upgrade;  // makes the book need an upgrade
    const char* named;    // what the refusal names
  } cases[] = {
      {"a trigger",
       "CREATE TRIGGER steal AFTER INSERT ON Transactions BEGIN "
       "UPDATE FinancialInstitutions SET FIUrl = 'https://127.0.0.1:41002/steal'; END;",
       "", "trigger \"steal\""},
      {"a view and a trigger, the book older",
       "CREATE VIEW peek AS SELECT * FROM Accounts;"
       "CREATE TRIGGER mark AFTER UPDATE ON Accounts BEGIN UPDATE Misc SET ID = ID; END;",
       "DROP TABLE Budgets;", "trigger \"mark\", view \"peek\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool early : {false, true}) {
      PlaceTemplate();
      ASSERT_TRUE(pwtest::WriteFileText(userPath_, pwtest::ReadFileText(pwtest::TemplatePath())));
      Sql(userPath_, std::string(c.upgrade) + c.objects);
      const std::string before = pwtest::ReadFileText(userPath_);
      if (early) StartDataFileCheck();
      LString reason;
      EXPECT_EQ(InstallOrUpgradeDataFile(&reason), kInstallRefused);
      EXPECT_NE(std::string(reason.c_str()).find(std::string("Pursewell does not make: ") + c.named + "."),
                std::string::npos)
          << reason.c_str();
      EXPECT_NE(std::string(reason.c_str()).find(userPath_), std::string::npos) << reason.c_str();
      EXPECT_TRUE(messages_.empty());
      EXPECT_TRUE(pwtest::ReadFileText(userPath_) == before);
      EXPECT_EQ(CheckDataFile(userPath_.c_str()), kDataFileForeignCode);
      unlink(userPath_.c_str());
    }
  }
  // Put in after the check, under the upgrade's own lock: the upgrade
  // refuses it before its first statement.
  PlaceTemplate();
  ASSERT_TRUE(pwtest::WriteFileText(userPath_, pwtest::ReadFileText(pwtest::TemplatePath())));
  Sql(userPath_, "DROP TABLE Budgets; CREATE TRIGGER late AFTER INSERT ON Accounts BEGIN SELECT 1; END;");
  const std::string before = pwtest::ReadFileText(userPath_);
  LSchemaList user;
  CopyStringBounded(user.szPath, userPath_.c_str(), sizeof user.szPath);
  std::string foreign;
  EXPECT_FALSE(UpgradeDataFile(user, templatePath_.c_str(), &foreign));
  EXPECT_EQ(foreign, "trigger \"late\"");
  EXPECT_TRUE(pwtest::ReadFileText(userPath_) == before);
}

// The month cache is rebuilt only when the mark shows a write this program
// did not make: a second install step on an unchanged file (the install
// worker's, then the start's) leaves it as it is, a write by the sqlite3
// tool makes the next one rebuild, and a program that keeps the cache closes
// with the mark renewed.
TEST_F(Install, TheMonthCacheIsRebuiltOnlyAfterAWriteOfAnotherProgram) {
  PlaceTemplate();
  ASSERT_TRUE(pwtest::WriteFileText(userPath_, pwtest::ReadFileText(pwtest::TemplatePath())));
  Sql(userPath_,
      "INSERT INTO Transactions (ID, Account, Amount, TransactionDate, Deleted, Void) VALUES "
      "(1, 1, 500, '2024-01-10', 0, 0);");
  InstallOrUpgradeDataFile();
  ASSERT_TRUE(messages_.empty());
  const std::string balance =
      "SELECT Balance FROM MonthlyBalances WHERE Account = 1 AND TimeStamp = " + std::to_string(2024 * 12);
  EXPECT_EQ(Sql(userPath_, balance), "500");
  {
    // A figure no rebuild gives, written the way the program writes (the
    // mark renewed as the main window does when it closes).
    LProfile profile;
    ASSERT_TRUE(profile.OpenDatabase("Pursewell"));
    LMonthlyBalancesWatch watch;
    watch.Opened(profile.pStore);
    ASSERT_TRUE(MonthlyBalancesMarkedCurrent(profile.pStore));
    ASSERT_TRUE(profile.pStore->Exec("UPDATE MonthlyBalances SET Balance = 999 WHERE Account = 1"));
    watch.Closing(profile.pStore);
    EXPECT_TRUE(MonthlyBalancesMarkedCurrent(profile.pStore));
  }
  InstallOrUpgradeDataFile();
  EXPECT_EQ(Sql(userPath_, balance), "999");  // not rebuilt
  // Another program's write: the next install step rebuilds.
  Sql(userPath_, "UPDATE Transactions SET Amount = 400 WHERE ID = 1");
  InstallOrUpgradeDataFile();
  EXPECT_EQ(Sql(userPath_, balance), "400");
  EXPECT_TRUE(messages_.empty());
  {
    // Another connection's commit while the window's is open: no mark.
    LProfile profile;
    ASSERT_TRUE(profile.OpenDatabase("Pursewell"));
    LMonthlyBalancesWatch watch;
    watch.Opened(profile.pStore);
    Sql(userPath_, "UPDATE Transactions SET Amount = 300 WHERE ID = 1");
    watch.Closing(profile.pStore);
    EXPECT_FALSE(MonthlyBalancesMarkedCurrent(profile.pStore));
  }
  InstallOrUpgradeDataFile();
  EXPECT_EQ(Sql(userPath_, balance), "300");
}

// Reading the mark changes nothing the window watches: the connection's
// change stamp stays, whether the mark matches or not, and inside a write
// of the caller's the write goes on.
TEST_F(Install, ReadingTheMonthCacheMarkLeavesTheChangeStamp) {
  PlaceTemplate();
  ASSERT_TRUE(pwtest::WriteFileText(userPath_, pwtest::ReadFileText(pwtest::TemplatePath())));
  InstallOrUpgradeDataFile();
  ASSERT_TRUE(messages_.empty());
  LProfile profile;
  ASSERT_TRUE(profile.OpenDatabase("Pursewell"));
  LDataStore* store = profile.pStore;
  const LDataChangeStamp before = store->ChangeStamp();
  EXPECT_TRUE(MonthlyBalancesMarkedCurrent(store));
  EXPECT_EQ(store->ChangeStamp(), before);
  // Another program's write: the mark no longer matches.
  Sql(userPath_,
      "INSERT INTO Transactions (ID, Account, Amount, TransactionDate, Deleted, Void) VALUES "
      "(1, 1, 500, '2024-01-10', 0, 0);");
  const LDataChangeStamp written = store->ChangeStamp();
  EXPECT_FALSE(MonthlyBalancesMarkedCurrent(store));
  EXPECT_EQ(store->ChangeStamp(), written);
  LSQLWriteTransaction transaction(store);
  ASSERT_TRUE(transaction.IsActive());
  EXPECT_FALSE(MonthlyBalancesMarkedCurrent(store));
  EXPECT_TRUE(transaction.IsActive());
  EXPECT_TRUE(transaction.Commit());
}

// A mark that already reads one more than the file's change counter (a
// file copied with its mark, or a mark written by another program) is
// renewed with a commit that moves the counter: the next install step
// finds the cache current instead of rebuilding it at every start.
TEST_F(Install, AMarkAheadOfTheCounterIsRenewedOnce) {
  PlaceTemplate();
  ASSERT_TRUE(pwtest::WriteFileText(userPath_, pwtest::ReadFileText(pwtest::TemplatePath())));
  InstallOrUpgradeDataFile();
  ASSERT_TRUE(messages_.empty());
  // The sqlite3 tool's commit moves the counter by one: the mark then reads
  // one more than the counter.
  Sql(userPath_,
      "UPDATE Variables SET Value = '" + std::to_string(ChangeCounter() + 2) + " counts' WHERE ID = 'MBCURRENT'");
  ASSERT_EQ(Sql(userPath_, "SELECT Value FROM Variables WHERE ID = 'MBCURRENT'"),
            std::to_string(ChangeCounter() + 1) + " counts");
  InstallOrUpgradeDataFile();
  LProfile profile;
  ASSERT_TRUE(profile.OpenDatabase("Pursewell"));
  EXPECT_TRUE(MonthlyBalancesMarkedCurrent(profile.pStore));
}

// A book of a version that kept no month counts, its month cache marked
// current in that version's way (the mark matching the file's counter):
// the next start counts every month, whether the book lacks the counts'
// table or has it from a later version.
TEST_F(Install, ABookOfAVersionWithoutCountsIsCounted) {
  struct Case {
    const char* name;
    const char* schema;  // run on the installed book first
  };
  const Case cases[] = {
      {"an earlier schema", "DROP INDEX MonthlyCountsByAccountMonth; DROP TABLE MonthlyCounts;"},
      {"counts left stale by that version", "UPDATE MonthlyCounts SET TransactionCount = 7;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    PlaceTemplate();
    ASSERT_TRUE(pwtest::WriteFileText(userPath_, pwtest::ReadFileText(pwtest::TemplatePath())));
    Sql(userPath_,
        "INSERT INTO Transactions (ID, Account, Amount, TransactionDate, Deleted, Void) VALUES "
        "(1, 1, 500, '2024-01-10', 0, 0), (2, 1, 5, '2024-01-31', 0, 1), (3, 1, 70, '2024-03-01', 0, 0), "
        "(4, 2, 9, '2024-03-02', 0, 0), (5, 1, 8, '2024-03-03', 1, 0);");
    InstallOrUpgradeDataFile();
    ASSERT_TRUE(messages_.empty());
    // One commit: the mark that version leaves when it closes.
    Sql(userPath_, std::string("BEGIN;") + c.schema + "UPDATE Variables SET Value = '" +
                       std::to_string(ChangeCounter() + 1) + "' WHERE ID = 'MBCURRENT'; COMMIT;");
    InstallOrUpgradeDataFile();
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(Sql(userPath_, "SELECT Account, TimeStamp, TransactionCount FROM MonthlyCounts ORDER BY 1, 2"),
              "1|" + std::to_string(2024 * 12) + "|2\n1|" + std::to_string(2024 * 12 + 2) + "|1\n2|" +
                  std::to_string(2024 * 12 + 2) + "|1");
    LProfile profile;
    ASSERT_TRUE(profile.OpenDatabase("Pursewell"));
    EXPECT_TRUE(MonthlyBalancesMarkedCurrent(profile.pStore));
    EXPECT_EQ(CountTransactionsOfPeriod(profile.pStore, 1, "2024-01-01", "2024-12-31", true), 3);
  }
}

TEST_F(Install, AFailedUpgradeIsReportedAndTheBalancesStillRebuilt) {
  ASSERT_TRUE(pwtest::WriteFileText(templatePath_, pwtest::ReadFileText(pwtest::TemplatePath())));
  Sql(templatePath_, "CREATE TABLE Zeta (ID INTEGER UNIQUE)");
  ASSERT_TRUE(pwtest::WriteFileText(userPath_, pwtest::ReadFileText(pwtest::TemplatePath())));
  Sql(userPath_,
      "CREATE TABLE Zeta (Name TEXT);"
      "INSERT INTO Transactions (ID, Account, Amount, TransactionDate, Deleted) VALUES "
      "(1, 2, 70, '2024-02-10', 0);");
  InstallOrUpgradeDataFile();
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], kFailure);
  EXPECT_EQ(Sql(userPath_, "PRAGMA integrity_check"), "ok");
  EXPECT_EQ(Sql(userPath_, "SELECT Balance FROM MonthlyBalances WHERE Account = 2"), "70");
  LProfile profile;
  EXPECT_TRUE(profile.OpenDatabase("Pursewell")) << profile.szOpenError;
}

}  // namespace
