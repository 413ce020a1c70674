// The import review without its windows: rows and proposals, one-to-one
// matching, the balance after import, and the all-or-nothing import
// compared with ofxdump and with the sqlite3 tool.
#include "app/import/LStatementImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/import/LOFXStatement.h"
#include "datastore/LAppTables.h"
#include "foundation/LFile.h"
#include "tests/app/import/ImportTestUtil.h"
#include "tests/support/FullDisk.h"
#include "tests/support/ScopedEnv.h"

namespace {

// A bank statement of the given STMTTRN elements.
std::string Statement(const std::string& transactions) {
  return "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><BANKTRANLIST>" + transactions +
         "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>";
}

std::string Line(const char* date, const char* amount, const char* name, const char* fitid = "") {
  std::string s = std::string("<STMTTRN><DTPOSTED>") + date + "<TRNAMT>" + amount;
  if (*fitid) s += std::string("<FITID>") + fitid;
  return s + "<NAME>" + name + "</STMTTRN>";
}

// Runs the review as the dialog opens it: fill, existing, match.
struct Review {
  LStatementImport review;
  Review(pwtest::TestDocument& doc, const std::string& text, const char* account = "1")
      : review(&doc.profile, account, "", "") {
    GetStatementImportRange(doc.profile.pStore, account, review.szStartDate, review.szEndDate);
    review.FillFromStatement(text.c_str());
    FillExistingAndMatch();
  }
  // The same over a text the review takes, as the import of a file does.
  Review(pwtest::TestDocument& doc, LString& text, const char* account) : review(&doc.profile, account, "", "") {
    GetStatementImportRange(doc.profile.pStore, account, review.szStartDate, review.szEndDate);
    review.FillFromStatementText(text);
    FillExistingAndMatch();
  }
  void FillExistingAndMatch() {
    review.FillExisting();
    review.MatchExisting();
  }
  int Checked() const {
    return static_cast<int>(
        std::count_if(review.arrRows.begin(), review.arrRows.end(), [](const LImportRow& r) { return r.bChecked; }));
  }
  bool Import() {
    char error[kShortTextSize];
    const bool ok = review.ImportCheckedRows(error);
    EXPECT_TRUE(ok) << error;
    return ok;
  }
};

std::string Insert(pwtest::TestDocument& doc, const char* date, int64_t amount, const char* fitid = "",
                   int transferAccount = 0) {
  LTransactionsTable transactions(doc.profile.pStore);
  char key[kShortTextSize];
  EXPECT_TRUE(transactions.InsertTransaction(key, {.nAccount = 1,
                                                   .nAmount = amount,
                                                   .nTransferAccount = transferAccount,
                                                   .szNote = "note\nline",
                                                   .szDate = date,
                                                   .nTaxDeductible = 2,
                                                   .nType = 4}));
  // The balances follow, as after every write of the program.
  LMonthlyBalancesTable months(doc.profile.pStore);
  EXPECT_TRUE(months.Rebuild(1, date));
  if (transferAccount) {
    EXPECT_TRUE(months.Rebuild(transferAccount, date));
  }
  if (*fitid) {
    LTransaction record;
    EXPECT_TRUE(transactions.GetLiveRecord(record, key));
    record.SetString("FITID", fitid);
    EXPECT_TRUE(record.Save());
  }
  return key;
}

// The rows of the Transactions table in a form to compare.
const char* const kImportedRows =
    "SELECT t.Account || ' ' || t.TransactionDate || ' ' || t.Amount || ' ' || p.PayName || ' ' "
    "|| t.FITID || ' ' || t.Cleared || t.TransactionType FROM Transactions t JOIN PayAccounts p "
    "ON p.ID = t.PayAccount ORDER BY t.ID";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace

// Every imported row's account, date, amount, payee and bank id agree with
// what ofxdump reads from the same file; a second import adds nothing.
TEST(StatementImport, ImportsWhatOfxdumpReadsAndASecondImportAddsNothing) {
  pwtest::ScopedEnv env;
  env.Set("TZ", "UTC");
  const struct {
    const char* file;
    const char* account;
  } files[] = {{"import-bank-1252.ofx", "1"},
               {"import-card.qfx", "3"},
               {"import-savings-v2.ofx", "2"},
               {"bank-closed-leaves.ofx", "1"},
               {"card-oneline.ofx", "3"}};
  for (const auto& f : files) {
    pwtest::TestDocument doc;
    LString text;
    ASSERT_TRUE(ReadStatementFile(pwtest::OfxDataPath(f.file).c_str(), text));
    // The first import takes a copy of the text, as the import of a file
    // does, and frees it once read.
    LString taken(text.c_str());
    Review first(doc, taken, f.account);
    EXPECT_TRUE(taken.IsEmpty()) << f.file;
    ASSERT_TRUE(first.Import());

    // ofxdump's transactions as the rows should read.
    std::vector<std::string> expected;
    for (const pwtest::DumpedTransaction& t : pwtest::OfxdumpTransactions(pwtest::OfxDataPath(f.file)))
      expected.push_back(std::string(f.account) + " " + t.date + " " + std::to_string(t.amount) + " " + t.text + " " +
                         t.fitid + " 1" + (t.amount < 0 ? "4" : "0"));
    std::vector<std::string> imported = Lines(doc.Query(kImportedRows));
    std::sort(expected.begin(), expected.end());
    std::sort(imported.begin(), imported.end());
    EXPECT_EQ(imported, expected) << f.file;
    // The monthly balances were rebuilt: the last one holds the sum.
    EXPECT_EQ(doc.Query(std::string("SELECT Balance FROM MonthlyBalances WHERE Account = ") + f.account +
                        " ORDER BY TimeStamp DESC LIMIT 1"),
              doc.Query(std::string("SELECT SUM(Amount) * ") + (std::string(f.account) == "3" ? "-1" : "1") +
                        " FROM Transactions WHERE Account = " + f.account));

    const std::string count = doc.Query("SELECT COUNT(*) FROM Transactions");
    Review second(doc, text.c_str(), f.account);
    EXPECT_EQ(second.Checked(), 0) << f.file;
    ASSERT_TRUE(second.Import());
    EXPECT_EQ(doc.Query("SELECT COUNT(*) FROM Transactions"), count) << f.file;
  }
}

TEST(StatementImport, PairsRowsAndTransactionsOneToOne) {
  const std::string bakery = Line("20240214", "-3.20", "Bakery", "B-4") + Line("20240214", "-3.20", "Bakery", "B-5");
  {
    // One transaction already in the account: one of two identical rows
    // pairs with it, the other is new.
    pwtest::TestDocument doc;
    Insert(doc, "2024-02-14", -320);
    Review r(doc, Statement(bakery));
    EXPECT_EQ(r.Checked(), 1);
    ASSERT_TRUE(r.Import());
    EXPECT_EQ(doc.Query("SELECT COUNT(*), SUM(Cleared) FROM Transactions WHERE Amount = -320"), "2|2");
  }
  {
    // Two in the account: both rows pair, nothing is added.
    pwtest::TestDocument doc;
    Insert(doc, "2024-02-14", -320);
    Insert(doc, "2024-02-14", -320);
    Review r(doc, Statement(bakery));
    EXPECT_EQ(r.Checked(), 0);
    EXPECT_NE(r.review.arrRows[0].nMatchedKey, r.review.arrRows[1].nMatchedKey);
    EXPECT_EQ(r.review.arrRows[0].strCategory.c_str(), std::string("Not categorized"));
    ASSERT_TRUE(r.Import());
    EXPECT_EQ(doc.Query("SELECT COUNT(*), SUM(Cleared), MIN(FITID), MAX(FITID) FROM Transactions"), "2|2|B-4|B-5");
  }
  {
    // Bank ids decide where both sides have them: B-5 of another amount is
    // a new transaction (banks reuse ids); B-9 is a new transaction
    // although a transaction of its date and amount (B-4) exists; a
    // different date or amount never pairs.
    pwtest::TestDocument doc;
    const std::string transfer = Insert(doc, "2024-02-10", -320, "", 2);
    Insert(doc, "2024-02-14", -320, "B-4");
    Insert(doc, "2024-02-01", -999, "B-5");
    Review r(doc, Statement(Line("20240214", "-3.20", "Bakery", "B-9") + Line("20240220", "-3.20", "Moved", "B-5") +
                            Line("20240215", "-3.20", "Other day") + Line("20240210", "-3.21", "Other amount")));
    ASSERT_EQ(r.review.arrRows.size(), 4u);
    std::vector<std::string> state;
    for (const LImportRow& row : r.review.arrRows)
      state.push_back(std::string(row.szDate) + (row.bChecked ? " new " : " paired ") + row.strPayee.c_str());
    EXPECT_EQ(state, (std::vector<std::string>{"2024-02-10 new Other amount", "2024-02-14 new Bakery",
                                               "2024-02-15 new Other day", "2024-02-20 new Moved"}));
    // The uncleared transactions beside the statement, with their texts.
    ASSERT_EQ(r.review.arrExisting.size(), 3u);
    EXPECT_EQ(r.review.arrExisting[1].strPayee.c_str(), std::string("Transfer to Savings Account"));
    EXPECT_EQ(r.review.arrExisting[1].strDescription.c_str(), std::string("noteline"));
    EXPECT_EQ(std::to_string(r.review.arrExisting[1].nKey), transfer);
  }
}

// The matching works on the transactions the list read as long as the book
// is unchanged; a transaction written after the list was read, here or by
// another program, is matched all the same, and an edited amount is
// compared as shown.
TEST(StatementImport, TheMatchingSeesTransactionsWrittenAfterTheList) {
  pwtest::TestDocument doc;
  Insert(doc, "2024-02-14", -320);
  LStatementImport review(&doc.profile, "1", "", "");
  GetStatementImportRange(doc.profile.pStore, "1", review.szStartDate, review.szEndDate);
  review.FillFromStatement(Statement(Line("20240214", "-3.20", "Bakery") + Line("20240215", "-4.00", "Cafe") +
                                     Line("20240216", "-5.00", "Books"))
                               .c_str());
  review.FillExisting();
  ASSERT_EQ(review.arrExisting.size(), 1u);
  auto paired = [&review] {
    std::string out;
    for (const LImportRow& row : review.arrRows) out += row.nMatchedKey != 0 ? "P" : "-";
    return out;
  };
  review.MatchExisting();
  EXPECT_EQ(paired(), "P--");

  const std::string cafe = Insert(doc, "2024-02-15", -400);
  review.MatchExisting();
  EXPECT_EQ(paired(), "PP-") << "written through the program's connection";

  doc.Query(
      "INSERT INTO Transactions (ID, Account, Amount, TransactionDate, Deleted, Cleared) "
      "VALUES (9001, 1, -500, '2024-02-16', 0, 0)");
  review.MatchExisting();
  EXPECT_EQ(paired(), "PPP") << "written by the sqlite3 tool";

  review.mapShownAmounts[std::stoll(cafe)] = -401;
  review.MatchExisting();
  EXPECT_EQ(paired(), "P-P") << "an amount edited in the review";
}

// A row whose amount cannot be read starts unchecked and counts nowhere;
// checked by hand it refuses the import, named as the list shows it.
// The statement's reading and the import take the same years (1970 to
// 2999): a row dated outside them is shown unchecked with why, as a row
// whose amount cannot be read is, and the others import.
TEST(StatementImport, ARowDatedOutsideTheBooksYearsIsShownUncheckedWithWhy) {
  const struct {
    const char* posted;
    const char* shown;
    const char* error;
    const char* imported;  // date and amount of the rows written, by date
  } cases[] = {
      {"19000101", "1900-01-01", "the date \"19000101\" is not between the years 1970 and 2999",
       "2024-01-02 -100;2024-01-04 -300"},
      {"99991231", "9999-12-31", "the date \"99991231\" is not between the years 1970 and 2999",
       "2024-01-02 -100;2024-01-04 -300"},
      {"30000101120000", "3000-01-01", "the date \"30000101120000\" is not between the years 1970 and 2999",
       "2024-01-02 -100;2024-01-04 -300"},
      {"29991231", "2999-12-31", "", "2024-01-02 -100;2024-01-04 -300;2999-12-31 -200"},
      {"19700102", "1970-01-02", "", "1970-01-02 -200;2024-01-02 -100;2024-01-04 -300"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.posted);
    pwtest::TestDocument doc;
    Review r(doc, Statement(Line("20240102", "-1.00", "One") + Line(c.posted, "-2.00", "Odd") +
                            Line("20240104", "-3.00", "Three")));
    ASSERT_EQ(r.review.arrRows.size(), 3u);
    const auto odd = std::find_if(r.review.arrRows.begin(), r.review.arrRows.end(),
                                  [](const LImportRow& row) { return std::strcmp(row.strPayee.c_str(), "Odd") == 0; });
    ASSERT_NE(odd, r.review.arrRows.end());
    EXPECT_STREQ(odd->szDate, c.shown);
    EXPECT_STREQ(odd->strError.c_str(), c.error);
    EXPECT_EQ(odd->bChecked, !*c.error);
    EXPECT_EQ(r.review.GetBalanceAfterImport(), *c.error ? -400 : -600);
    ASSERT_TRUE(r.Import());
    EXPECT_EQ(doc.Query("SELECT GROUP_CONCAT(d, ';') FROM (SELECT TransactionDate || ' ' || Amount AS d "
                        "FROM Transactions ORDER BY TransactionDate)"),
              c.imported);
  }
}

TEST(StatementImport, AMalformedRowImportsNothingAndIsNamed) {
  pwtest::TestDocument doc;
  Insert(doc, "2024-01-01", 100000);
  LMonthlyBalancesTable months(doc.profile.pStore);
  months.Rebuild(1, "2024-01-01");
  const std::string before = doc.Query("SELECT * FROM MonthlyBalances; SELECT COUNT(*) FROM PayAccounts");
  const std::string text = Statement(Line("20240102", "-1.00", "One") + Line("20240103", "-2.00", "Two") +
                                     Line("20240104", "12.3.4", "Three") + Line("20240105", "-4.00", "Four") +
                                     Line("20240106", "-5.00", "Five"));
  Review r(doc, text);
  ASSERT_EQ(r.review.arrRows.size(), 5u);
  EXPECT_EQ(r.Checked(), 4);
  EXPECT_FALSE(r.review.arrRows[2].bChecked);
  EXPECT_EQ(r.review.GetBalanceAfterImport(), 100000 - 1200);
  r.review.arrRows[2].bChecked = true;
  EXPECT_EQ(r.review.GetBalanceAfterImport(), 100000 - 1200);
  char error[kShortTextSize];
  EXPECT_FALSE(r.review.ImportCheckedRows(error));
  EXPECT_STREQ(error,
               "The row 2024-01-04 Three: the amount \"12.3.4\" cannot be read. Uncheck it to import the "
               "others.");
  EXPECT_EQ(doc.Query("SELECT COUNT(*) FROM Transactions"), "1");
  EXPECT_EQ(doc.Query("SELECT * FROM MonthlyBalances; SELECT COUNT(*) FROM PayAccounts"), before);

  // Unchecked, the other four import, and the balances are rebuilt.
  r.review.arrRows[2].bChecked = false;
  ASSERT_TRUE(r.Import());
  EXPECT_EQ(doc.Query("SELECT COUNT(*), SUM(Amount) FROM Transactions"), "5|98800");
  EXPECT_EQ(doc.Query("SELECT Balance FROM MonthlyBalances WHERE Account = 1"), "98800");
}

// What a bank writes is stored as the user will read it: amounts with
// grouped thousands, the check's number, a line without payee text (no
// payee made of it), no category (the key 0, never -1), plain payee texts.
// Void transactions are not offered beside the statement.
TEST(StatementImport, StoresNumbersThousandsAndPlainTextsAndLeavesVoidRowsOut) {
  pwtest::TestDocument doc;
  const std::string voided = Insert(doc, "2024-01-02", -700);
  doc.Query("UPDATE Transactions SET Void = 1 WHERE ID = " + voided);
  const std::string open = Insert(doc, "2024-01-03", -800);
  Review r(doc, Statement("<STMTTRN><DTPOSTED>20240105<TRNAMT>1,234.56<FITID>F1<CHECKNUM>1042<NAME>Roof\x07 Co"
                          "<MEMO>Inv&#13;&#10;77</STMTTRN>"
                          "<STMTTRN><DTPOSTED>20240106<TRNAMT>-2.00<FITID>F2</STMTTRN>"));
  ASSERT_EQ(r.review.arrExisting.size(), 1u);
  EXPECT_EQ(std::to_string(r.review.arrExisting[0].nKey), open);
  ASSERT_EQ(r.Checked(), 2);
  ASSERT_TRUE(r.Import());
  EXPECT_EQ(doc.Query("SELECT t.Amount, t.TransactionNumber, t.PayAccount != 0, IFNULL(p.PayName, '-'), t.Category "
                      "FROM Transactions t LEFT JOIN PayAccounts p ON p.ID = t.PayAccount WHERE t.FITID != '' "
                      "ORDER BY t.ID"),
            "123456|1042|1|Roof Co; Inv 77|0\n-200||0|-|0");
  EXPECT_EQ(doc.Query("SELECT COUNT(*) FROM PayAccounts WHERE PayName = ''"), "0");
}

// Banks reuse their transaction ids: an id pairs a row with a transaction
// only when the amounts agree. A payment with the id of an earlier deposit
// is new, and the deposit stays as it was.
TEST(StatementImport, AReusedBankIdPairsOnlyEqualAmounts) {
  pwtest::TestDocument doc;
  const std::string deposit = Insert(doc, "2025-01-20", 150000, "X-7");
  Review r(doc, Statement(Line("20250105", "-12.34", "Water bill", "X-7")));
  ASSERT_EQ(r.review.arrRows.size(), 1u);
  EXPECT_TRUE(r.review.arrRows[0].bChecked);
  EXPECT_EQ(r.review.arrRows[0].nMatchedKey, 0);
  ASSERT_TRUE(r.Import());
  EXPECT_EQ(doc.Query("SELECT ID, Amount, Cleared FROM Transactions ORDER BY ID"),
            deposit + "|150000|0\n" + std::to_string(std::stoll(deposit) + 1) + "|-1234|1");
}

TEST(StatementImport, AFailedWriteRollsEverythingBack) {
  pwtest::TestDocument doc;
  Insert(doc, "2024-01-01", 5000);
  LMonthlyBalancesTable months(doc.profile.pStore);
  months.Rebuild(1, "2024-01-01");
  const char* const kState =
      "SELECT * FROM Transactions; SELECT * FROM MonthlyBalances; SELECT * FROM PayAccounts; "
      "SELECT * FROM RecordKeys";
  const std::string before = doc.Query(kState);
  const char* const failures[] = {
      "CREATE TRIGGER fail BEFORE INSERT ON Transactions WHEN CAST(NEW.Amount AS INTEGER) = -300 "
      "BEGIN SELECT RAISE(ABORT, 'injected'); END;",
      "CREATE TRIGGER fail BEFORE INSERT ON PayAccounts WHEN NEW.PayName = 'Four' "
      "BEGIN SELECT RAISE(ABORT, 'injected'); END;",
      "CREATE TRIGGER fail BEFORE UPDATE ON MonthlyBalances BEGIN SELECT RAISE(ABORT, 'injected'); END;",
  };
  for (const char* failure : failures) {
    doc.Query(failure);
    Review r(doc, Statement(Line("20240102", "-1.00", "One") + Line("20240103", "-2.00", "Two") +
                            Line("20240104", "-3.00", "Three") + Line("20240105", "-4.00", "Four")));
    char error[kShortTextSize];
    const bool ok = r.review.ImportCheckedRows(error);
    doc.Query("DROP TRIGGER fail");
    EXPECT_FALSE(ok) << failure;
    EXPECT_STREQ(error, "The data file could not be written.");
    EXPECT_EQ(doc.Query(kState), before) << failure;
  }
}

// The disk fills up while a long import writes, once its pages no longer
// fit the cache: the import says so, naming the full disk, and at once (the program goes on
// running, the book stays open) the write is rolled back whole: no journal
// is left, the file has its old size and bytes, and the next write
// succeeds.
TEST(StatementImport, AFullDiskRollsTheImportBackAtOnce) {
  pwtest::FullDisk disk;
  pwtest::TestDocument doc;
  Insert(doc, "2024-01-01", 5000);
  std::string lines;
  const std::string filler(150, 'x');
  for (int i = 0; i < 80000; ++i) lines += Line("20240102", "-1.00", ("Payee " + std::to_string(i) + filler).c_str());
  Review r(doc, Statement(lines));
  ASSERT_EQ(r.Checked(), 80000);
  const std::string book = pwtest::ReadFileText(doc.path);
  pwtest::FullDisk::left = 1 << 20;
  char error[kShortTextSize];
  const bool written = ImportStatementReview(r.review, error);
  pwtest::FullDisk::left = -1;
  EXPECT_FALSE(written);
  EXPECT_STREQ(error, "The data file could not be written: the disk is full.");
  EXPECT_FALSE(FileExists((doc.path + "-journal").c_str()));
  EXPECT_EQ(pwtest::FileSize(doc.path), static_cast<long long>(book.size()));
  EXPECT_TRUE(pwtest::ReadFileText(doc.path) == book);
  // The book is as it was and takes the next write.
  EXPECT_EQ(doc.Query("PRAGMA integrity_check;"), "ok");
  EXPECT_EQ(doc.Query("SELECT count(*) FROM Transactions;"), "1");
  EXPECT_TRUE(FinishStatementImport(doc.profile.pStore, "1"));
}

// The import's rows are written and the month balances rebuilt with the
// connection reading the book through its page cache, not through its map
// of the file: on a long book those reads touch pages all over the file,
// and every page read through the map (with its neighbours) would stay in
// the process's resident set. The map is back at its size for the saving
// and afterwards.
TEST(StatementImport, TheWritesReadTheBookWithoutItsMap) {
  pwtest::TestDocument doc;
  Review r(doc, Statement(Line("20240102", "-1.00", "One") + Line("20240103", "-2.00", "Two")));
  LDataStore* store = doc.profile.pStore;
  auto mapSize = [store] { return QueryFirstInt64(store, "PRAGMA mmap_size", -1); };
  const int64_t map = mapSize();
  ASSERT_GT(map, 0);
  std::vector<std::string> told;
  r.review.fnStep = [&](const char* step) { told.push_back(std::string(step) + " " + std::to_string(mapSize())); };
  char error[kShortTextSize];
  ASSERT_TRUE(ImportStatementReview(r.review, error)) << error;
  const std::vector<std::string> expected = {std::string(kImportStepWriting) + " 0",
                                             std::string(kImportStepBalances) + " 0",
                                             std::string(kImportStepSaving) + " " + std::to_string(map)};
  EXPECT_EQ(told, expected);
  EXPECT_EQ(mapSize(), map);
  EXPECT_EQ(doc.Query("SELECT COUNT(*) FROM Transactions WHERE Amount IN (-100, -200);"), "2");
}

// Told to stop through the progress, at the first row, between rows or
// after the last, the import writes nothing and says so; a review told to
// stop while it reads a text it took has no rows.
TEST(StatementImport, StoppedThroughTheProgressWritesNothing) {
  pwtest::TestDocument doc;
  Insert(doc, "2024-01-01", 5000);
  const char* const kState =
      "SELECT * FROM Transactions; SELECT * FROM MonthlyBalances; SELECT * FROM PayAccounts; "
      "SELECT * FROM RecordKeys; SELECT * FROM Accounts";
  const std::string before = doc.Query(kState);
  const std::string text = Statement(Line("20240102", "-1.00", "One") + Line("20240103", "-2.00", "Two") +
                                     Line("20240104", "-3.00", "Three"));
  for (size_t stopAt : {size_t{0}, size_t{2}, size_t{3}}) {
    Review r(doc, text);
    std::vector<size_t> told;
    r.review.fnProgress = [&](size_t done, size_t total) {
      told.push_back(done);
      EXPECT_EQ(total, 3u);
      return done < stopAt;
    };
    char error[kShortTextSize];
    EXPECT_FALSE(ImportStatementReview(r.review, error)) << stopAt;
    EXPECT_TRUE(r.review.bStopped) << stopAt;
    EXPECT_STREQ(error, "The import was cancelled.");
    EXPECT_EQ(told.back(), stopAt);
    EXPECT_EQ(doc.Query(kState), before) << stopAt;
  }
  LString taken(text.c_str());
  LStatementImport review(&doc.profile, "1", "2024-01-01", "2024-12-31");
  size_t readBeforeStop = 0;
  review.fnProgress = [&](size_t done, size_t total) {
    EXPECT_EQ(total, 3u);
    readBeforeStop = done;
    return done < 2;
  };
  EXPECT_EQ(review.FillFromStatementText(taken), 0);
  EXPECT_TRUE(review.bStopped);
  EXPECT_EQ(readBeforeStop, 2u);
  EXPECT_TRUE(review.arrRows.empty());
}

// A taken statement's reading counts its transactions read, then the rows
// made of them, then the rows sorted; the matching counts the rows of each
// of its passes. Told
// to stop at any count, the reading gives no rows and the matching leaves
// every row unpaired with its own texts (a row paired by its bank's id in
// the first pass is given back when the second is stopped); never told
// to stop, the rows pair as they always do.
TEST(StatementImport, TheReadingAndTheMatchingCountTheirRowsAndStopCleanly) {
  pwtest::TestDocument doc;
  Insert(doc, "2024-02-14", -320, "B-4");
  Insert(doc, "2024-02-15", -400);
  const std::string text = Statement(Line("20240214", "-3.20", "Bakery", "B-4") +
                                     Line("20240215", "-4.00", "Cafe", "B-7") + Line("20240216", "-5.00", "Books"));
  const std::vector<std::string> expected = {
      "1 of 3", "2 of 3", "3 of 3", kReviewStepPayees,        "0 of 3", "3 of 3", kReviewStepSorting, "0 of 3",
      "3 of 3", "0 of 3", "3 of 3", kReviewStepMatchingDates, "0 of 3", "3 of 3"};
  const size_t counts = 11;  // the calls of fnProgress above
  const size_t reading = 7;  // the first seven are the reading's
  for (size_t stopAt = 0; stopAt <= counts; ++stopAt) {
    LStatementImport review(&doc.profile, "1", "", "");
    GetStatementImportRange(doc.profile.pStore, "1", review.szStartDate, review.szEndDate);
    std::vector<std::string> told;
    size_t calls = 0;
    review.fnProgress = [&](size_t done, size_t total) {
      told.push_back(std::to_string(done) + " of " + std::to_string(total));
      return ++calls != stopAt;
    };
    review.fnStep = [&](const char* step) { told.emplace_back(step); };
    LString taken(text.c_str());
    const int rows = review.FillFromStatementText(taken);
    if (!review.bStopped) {
      review.FillExisting();
      review.MatchExisting();
    }
    EXPECT_EQ(review.bStopped, stopAt != 0) << stopAt;
    EXPECT_EQ(calls, stopAt == 0 ? counts : stopAt) << stopAt;
    if (stopAt == 0) {
      EXPECT_EQ(told, expected);
    }
    if (stopAt != 0 && stopAt <= reading) {
      EXPECT_EQ(rows, 0) << stopAt;
      EXPECT_TRUE(review.arrRows.empty()) << stopAt;
      continue;
    }
    ASSERT_EQ(review.arrRows.size(), 3u) << stopAt;
    std::string state;
    for (const LImportRow& row : review.arrRows)
      state +=
          std::string(row.nMatchedKey != 0 ? "P" : "-") + (row.bChecked ? "c " : "u ") + row.strPayee.c_str() + " ";
    EXPECT_EQ(state, stopAt == 0 ? "Pu  Pu  -c Books " : "-c Bakery -c Cafe -c Books ") << stopAt;
  }
}

// After the last row the import tells each step that follows, in order,
// once every row was counted: the writing, the balances, the saving.
TEST(StatementImport, StepsAfterTheLastRowAreToldInOrder) {
  pwtest::TestDocument doc;
  Review r(doc, Statement(Line("20240102", "-1.00", "One") + Line("20240103", "-2.00", "Two")));
  std::vector<std::string> told;
  r.review.fnProgress = [&](size_t done, size_t total) {
    told.push_back(std::to_string(done) + " of " + std::to_string(total));
    return true;
  };
  r.review.fnStep = [&](const char* step) { told.emplace_back(step); };
  char error[kShortTextSize];
  ASSERT_TRUE(ImportStatementReview(r.review, error)) << error;
  const std::vector<std::string> expected = {
      "0 of 2", "1 of 2", "2 of 2", "Writing the transactions", "Working out the balances", "Saving the data file"};
  EXPECT_EQ(told, expected);
  EXPECT_EQ(doc.Query("SELECT COUNT(*) FROM Transactions WHERE Amount IN (-100, -200)"), "2");
}

// The balance after import starts from the balance the account's
// transactions give, not from a stored current balance gone stale.
TEST(StatementImport, BalanceAfterImportFollowsTheCheckedRowsAndTheAccountKind) {
  pwtest::TestDocument doc;
  doc.Query("UPDATE Accounts SET AcctStartingBal = 10000, AcctCurrentBal = 322825141 WHERE ID IN (1, 3)");
  const std::string text = Statement(Line("20240102", "-12.50", "Out") + Line("20240103", "5.00", "In"));
  for (const char* account : {"1", "3"}) {
    Review r(doc, text, account);
    const bool asset = std::string(account) == "1";
    EXPECT_EQ(r.review.GetBalanceAfterImport(), asset ? 9250 : 10750) << account;
    r.review.arrRows[0].bChecked = false;
    EXPECT_EQ(r.review.GetBalanceAfterImport(), asset ? 10500 : 9500) << account;
  }
}

TEST(StatementImport, ThePayeeRemembersTheCategoryAndTheAccountItsRetrieval) {
  pwtest::TestDocument doc;
  LCategoriesTable categories(doc.profile.pStore);
  ASSERT_TRUE(categories.AddCategory("Food", true, 0, false, "", true));
  ASSERT_TRUE(categories.AddCategory("Lunch", false, categories.FindId("Food", ""), false, "", true));
  const std::string text = Statement(Line("20240102", "-12.50", "Deli") + Line("20240103", "-1.00", "Kiosk"));
  {
    Review r(doc, text);
    EXPECT_EQ(r.review.arrRows[0].strCategory.c_str(), std::string("Not categorized"));
    r.review.arrRows[0].strCategory = "Food | Lunch";
    r.review.arrRows[1].strCategory = "No such category";
    ASSERT_TRUE(r.Import());
  }
  const int lunch = categories.FindId("Food", "Lunch");
  EXPECT_EQ(doc.Query("SELECT p.PayName, t.Category, p.Category FROM Transactions t JOIN PayAccounts p ON "
                      "p.ID = t.PayAccount ORDER BY t.ID"),
            "Deli|" + std::to_string(lunch) + "|" + std::to_string(lunch) + "\nKiosk|0|0");
  // The category's own name, not its display name; "" for none that lives.
  LTransactionsTable transactions(doc.profile.pStore);
  const std::string uncategorized = Insert(doc, "2024-01-04", -1);
  // As an earlier CSV import stored a line without a category.
  const std::string minusOne = Insert(doc, "2024-01-05", -2);
  doc.Query("UPDATE Transactions SET Category = -1 WHERE ID = " + minusOne);
  char name[kShortTextSize];
  for (const auto& [key, expected] : std::vector<std::pair<std::string, std::string>>{
           {doc.Query("SELECT ID FROM Transactions WHERE Category = " + std::to_string(lunch)), "Lunch"},
           {doc.Query("SELECT t.ID FROM Transactions t JOIN PayAccounts p ON p.ID = t.PayAccount "
                      "WHERE p.PayName = 'Kiosk'"),
            "Not categorized"},
           {uncategorized, "Not categorized"},
           {minusOne, "Not categorized"},
           {"999", ""}}) {
    transactions.GetCategoryName(key.c_str(), name);
    EXPECT_EQ(std::string(name), expected) << key;
  }
  Review again(doc, Statement(Line("20240301", "-9.00", "Deli")));
  EXPECT_EQ(again.review.arrRows[0].strCategory.c_str(), std::string("Food | Lunch"));

  EXPECT_TRUE(FinishStatementImport(doc.profile.pStore, "1"));
  char today[kShortTextSize];
  FormatDate(time(nullptr), today);
  EXPECT_EQ(doc.Query("SELECT LastRetrieved, AcctCurrentBal FROM Accounts WHERE ID = 1"),
            std::string(today) + "|-1353");
  EXPECT_FALSE(FinishStatementImport(doc.profile.pStore, "99"));
}

// A payee whose default is the top-level category "Groceries" keeps it
// through an import, though the child "Food | Groceries" was made first:
// the line is stored under the top-level category and the payee's default
// is not rewritten. A row paired at the next import shows its
// transaction's category by the name that tells the two apart.
TEST(StatementImport, APayeesTopLevelDefaultIsNotTakenForAChildOfItsName) {
  pwtest::TestDocument doc;
  LCategoriesTable categories(doc.profile.pStore);
  ASSERT_TRUE(categories.AddCategory("Food", true, 0, false, "", true));
  ASSERT_TRUE(categories.AddCategory("Groceries", false, categories.FindId("Food", ""), false, "", true));
  ASSERT_TRUE(categories.AddCategory("Groceries", false, 0, false, "", true));
  const std::string top = doc.Query("SELECT ID FROM Categories WHERE PayCategory = 'Groceries' AND Parent = 0");
  LPayAccountsTable payees(doc.profile.pStore);
  char key[kShortTextSize];
  ASSERT_TRUE(payees.AddPayee(key, "Market", "", false));
  ASSERT_TRUE(payees.AddPayee(key, "Deli", "", false));
  const std::string child = std::to_string(categories.FindId("Food", "Groceries"));
  doc.Query("UPDATE PayAccounts SET Category = " + top +
            " WHERE PayName = 'Market';"
            "UPDATE PayAccounts SET Category = " +
            child + " WHERE PayName = 'Deli'");
  const std::string text =
      Statement(Line("20240102", "-12.50", "Market", "M1") + Line("20240103", "-3.00", "Deli", "D1"));
  {
    Review r(doc, text);
    EXPECT_EQ(r.review.arrRows[0].strCategory.c_str(), std::string("Groceries"));
    EXPECT_EQ(r.review.arrRows[1].strCategory.c_str(), std::string("Food | Groceries"));
    ASSERT_TRUE(r.Import());
  }
  EXPECT_EQ(doc.Query("SELECT t.Category, p.Category FROM Transactions t JOIN PayAccounts p ON p.ID = t.PayAccount "
                      "ORDER BY t.ID"),
            top + "|" + top + "\n" + child + "|" + child);
  Review again(doc, text);
  ASSERT_NE(again.review.arrRows[0].nMatchedKey, 0);
  ASSERT_NE(again.review.arrRows[1].nMatchedKey, 0);
  EXPECT_EQ(again.review.arrRows[0].strCategory.c_str(), std::string("Groceries"));
  EXPECT_EQ(again.review.arrRows[1].strCategory.c_str(), std::string("Food | Groceries"));
}

// Some banks send the same id for several lines (placeholders such as
// "0"). An id pairs a row and a transaction at most once; a repeated id
// pairs only equal dates and amounts, so a second import of a statement
// adds nothing and a new line with an old placeholder id is still new.
TEST(StatementImport, ARepeatedBankIdPairsOnlyItsOwnLine) {
  const struct {
    const char* name;
    std::string first;          // imported first, whole
    std::string second;         // then reviewed
    std::vector<bool> checked;  // the second review's rows by date
  } cases[] = {
      {"the same statement again",
       Statement(Line("20240301", "-10.00", "Fuel", "0") + Line("20240302", "-20.00", "Books", "0") +
                 Line("20240302", "-20.00", "Books", "0") + Line("20240303", "5.00", "Refund", "R-1")),
       Statement(Line("20240301", "-10.00", "Fuel", "0") + Line("20240302", "-20.00", "Books", "0") +
                 Line("20240302", "-20.00", "Books", "0") + Line("20240303", "5.00", "Refund", "R-1")),
       {false, false, false, false}},
      {"another statement with the same placeholder",
       Statement(Line("20240301", "-10.00", "Fuel", "0") + Line("20240302", "-20.00", "Books", "0")),
       Statement(Line("20240228", "-3.00", "Coffee", "0") + Line("20240302", "-20.00", "Books", "0") +
                 Line("20240401", "-10.00", "Fuel", "0")),
       {true, false, true}},
      {"a unique id pairs the same amount on another day",
       Statement(Line("20240301", "-10.00", "Posted later", "U-1")),
       Statement(Line("20240302", "-10.00", "Posted later", "U-1")),
       {false}},
      {"a unique id with another amount is another transaction",
       Statement(Line("20240301", "-10.00", "Reused id", "U-1")),
       Statement(Line("20240302", "-12.00", "Reused id", "U-1")),
       {true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pwtest::TestDocument doc;
    Review first(doc, c.first);
    ASSERT_TRUE(first.Import());
    const std::string count = doc.Query("SELECT COUNT(*) FROM Transactions");
    Review second(doc, c.second);
    std::vector<bool> checked;
    std::vector<int64_t> pairedWith;
    for (const LImportRow& row : second.review.arrRows) {
      checked.push_back(row.bChecked);
      if (row.nMatchedKey) pairedWith.push_back(row.nMatchedKey);
    }
    EXPECT_EQ(checked, c.checked);
    std::sort(pairedWith.begin(), pairedWith.end());
    EXPECT_EQ(std::adjacent_find(pairedWith.begin(), pairedWith.end()), pairedWith.end());  // once each
    ASSERT_TRUE(second.Import());
    EXPECT_EQ(doc.Query("SELECT COUNT(*) FROM Transactions"),
              std::to_string(std::stoi(count) + std::count(c.checked.begin(), c.checked.end(), true)));
  }
}

// A file cut short (a partial download or copy) inside its transaction
// list is refused whole, wherever the cut falls; cut after the list it
// reads every line, as the whole file does for ofxdump.
TEST(StatementImport, AStatementCutShortIsRefusedWhole) {
  pwtest::ScopedEnv env;
  env.Set("TZ", "UTC");
  for (const char* name : {"import-bank-1252.ofx", "import-savings-v2.ofx", "card-oneline.ofx"}) {
    SCOPED_TRACE(name);
    const std::string whole = pwtest::ReadFileText(pwtest::OfxDataPath(name));
    // From the end of the message set's start tag.
    const size_t setStart = whole.find("MSGSRSV1>", whole.find("</SIGNONMSGSRSV1>") + 17) + 9;
    const size_t listEnd = whole.find("</BANKTRANLIST>") + std::strlen("</BANKTRANLIST>");
    ASSERT_GT(setStart, 9u);
    const size_t expected = pwtest::OfxdumpTransactions(pwtest::OfxDataPath(name)).size();
    ASSERT_GE(expected, 2u);
    pwtest::TestDocument doc;
    for (size_t cut = setStart; cut <= whole.size(); ++cut) {
      LString text;
      PrepareStatementText(whole.data(), cut, text);
      LOFXStatement statement;
      char error[kShortTextSize];
      ReadOFXStatement(doc.profile, text.c_str(), statement, error);
      const size_t lines = static_cast<size_t>(statement.lstLines.Count());
      if (cut < listEnd) {
        ASSERT_TRUE(statement.bCutShort) << whole.substr(0, cut);
        ASSERT_EQ(lines, 0u) << whole.substr(0, cut);
        ASSERT_STREQ(error, kOFXCutShortMessage);
      } else {
        ASSERT_FALSE(statement.bCutShort) << whole.substr(0, cut);
        ASSERT_EQ(lines, expected) << whole.substr(0, cut);
      }
    }
  }
  // The review of a cut file imports nothing and says why.
  pwtest::TestDocument doc;
  const std::string text = Statement(Line("20240102", "-1.00", "One") + Line("20240103", "-1111.45", "Two"));
  Review cut(doc, text.substr(0, text.find("-1111.45") + 7));
  EXPECT_EQ(cut.review.arrRows.size(), 0u);
  char error[kShortTextSize];
  EXPECT_FALSE(cut.review.ImportCheckedRows(error));
  EXPECT_STREQ(error, kOFXCutShortMessage);
  EXPECT_EQ(doc.Query("SELECT COUNT(*) FROM Transactions"), "0");
}

// A file with one statement per account gives the statement of the
// account's number, else the first that holds transactions; its lines are
// those ofxdump reads for that account.
TEST(StatementImport, TakesTheStatementOfTheAccountFromSeveral) {
  pwtest::ScopedEnv env;
  env.Set("TZ", "UTC");
  const std::string path = pwtest::OfxDataPath("bank-three-accounts.ofx");
  const std::vector<pwtest::DumpedTransaction> dumped = pwtest::OfxdumpTransactions(path);
  LString text;
  ASSERT_TRUE(ReadStatementFile(path.c_str(), text));
  const struct {
    const char* number;     // the account's number as the user typed it
    const char* statement;  // the ACCTID whose lines are taken
  } cases[] = {
      {"444-5556", "4445556"}, {"2223334", "2223334"}, {"1110001", "1110001"}, {"999", "2223334"}, {"", "2223334"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    pwtest::TestDocument doc;
    ASSERT_TRUE(LAccountsTable(doc.profile.pStore).SaveOnlineCredentials("1", "", "", c.number, "", ""));
    Review r(doc, text.c_str());
    std::vector<std::string> ours, reference;
    for (const LImportRow& row : r.review.arrRows)
      ours.push_back(std::string(row.szDate) + " " + std::to_string(row.nAmount) + " " + row.strFITID.c_str());
    for (const pwtest::DumpedTransaction& t : dumped)
      if (t.account == c.statement) reference.push_back(t.date + " " + std::to_string(t.amount) + " " + t.fitid);
    std::sort(reference.begin(), reference.end());
    EXPECT_EQ(ours, reference);
  }
}

// Some banks put a statement per account into one statement response, the
// first without transactions. The account's own statement is taken (by
// its number), else the first that holds transactions, with the checks'
// numbers; a second import adds nothing. (ofxdump reads the same three
// lines, though its document type refuses the second statement.)
TEST(StatementImport, ReadsAResponseThatHoldsAStatementPerAccount) {
  pwtest::ScopedEnv env;
  env.Set("TZ", "UTC");
  LString text;
  ASSERT_TRUE(ReadStatementFile(pwtest::OfxDataPath("bank-two-statements.ofx").c_str(), text));
  for (const char* number : {"", "555-000-2222", "5550001111"}) {
    SCOPED_TRACE(number);
    pwtest::TestDocument doc;
    ASSERT_TRUE(LAccountsTable(doc.profile.pStore).SaveOnlineCredentials("1", "", "", number, "", ""));
    Review first(doc, text.c_str());
    ASSERT_TRUE(first.Import());
    EXPECT_EQ(doc.Query("SELECT t.TransactionDate, t.Amount, p.PayName, t.TransactionNumber, t.FITID "
                        "FROM Transactions t JOIN PayAccounts p ON p.ID = t.PayAccount ORDER BY t.ID"),
              std::string(number) == "5550001111" ? ""
                                                  : "2024-02-05|-125000|Valley Roofing|2043|202402050001\n"
                                                    "2024-02-15|310427|ACME PAYROLL; Salary February||202402150002\n"
                                                    "2024-02-20|-1840|Corner Bakery||202402200003");
    const std::string book = doc.Query("SELECT * FROM Transactions");
    Review second(doc, text.c_str());
    EXPECT_EQ(second.Checked(), 0);
    EXPECT_EQ(doc.Query("SELECT * FROM Transactions"), book);
  }
}

// The finish after an import is one write: when the balances cannot be
// written, the retrieval date is not kept either.
TEST(StatementImport, AFailedFinishChangesNothing) {
  pwtest::TestDocument doc;
  Insert(doc, "2024-01-01", 5000);
  const char* const kState = "SELECT LastRetrieved, AcctCurrentBal FROM Accounts ORDER BY ID";
  const std::string before = doc.Query(kState);
  for (const char* failure :
       {"CREATE TRIGGER fail BEFORE UPDATE OF AcctCurrentBal ON Accounts BEGIN SELECT RAISE(ABORT, 'injected'); END;",
        "CREATE TRIGGER fail BEFORE UPDATE OF LastRetrieved ON Accounts BEGIN SELECT RAISE(ABORT, 'injected'); "
        "END;"}) {
    doc.Query(failure);
    EXPECT_FALSE(FinishStatementImport(doc.profile.pStore, "1")) << failure;
    doc.Query("DROP TRIGGER fail");
    EXPECT_EQ(doc.Query(kState), before) << failure;
  }
  EXPECT_TRUE(FinishStatementImport(doc.profile.pStore, "1"));
  EXPECT_NE(doc.Query(kState), before);
}

// A row's texts live in the review's pool until set from outside; a copied
// or edited text is the row's own, and a new statement starts a new pool.
TEST(StatementImport, RowTextsSurviveEditsCopiesAndAnotherFill) {
  pwtest::TestDocument doc;
  LImportRow kept;
  {
    Review r(doc, Statement(Line("20240105", "-12.50", "Corner Shop", "A1") + Line("20240106", "3", "Corner Shop")));
    ASSERT_EQ(r.review.arrRows.size(), 2u);
    LImportRow& first = r.review.arrRows[0];
    EXPECT_STREQ(first.strPayee, "Corner Shop");
    EXPECT_STREQ(first.strFITID, "A1");
    EXPECT_TRUE(r.review.arrRows[1].strFITID.IsEmpty());
    first.strPayee = "Edited Shop";
    first.strCategory = LString("Food");
    kept = first;
    LImportRow moved = std::move(r.review.arrRows[1]);
    EXPECT_STREQ(moved.strPayee, "Corner Shop");
    r.review.FillFromStatement(Statement(Line("20240107", "1", "Other")).c_str());
    ASSERT_EQ(r.review.arrRows.size(), 1u);
    EXPECT_STREQ(r.review.arrRows[0].strPayee, "Other");
  }
  EXPECT_STREQ(kept.strPayee, "Edited Shop");
  EXPECT_STREQ(kept.strCategory, "Food");
  EXPECT_STREQ(kept.strFITID, "A1");
}

// A statement text longer than a payee's name holds (a NAME of 10,000
// characters, a NAME cut inside a character of two bytes, a short NAME with
// a long MEMO) gives a payee of its start, cut before a character; the
// review names those rows, and the book holds the payees so cut.
TEST(StatementImport, APayeeLongerThanANameHoldsIsShortenedAndNamed) {
  pwtest::TestDocument doc;
  Review r(doc, Statement(Line("20240105", "-1", std::string(10000, 'A').c_str(), "L1") +
                          Line("20240106", "-2", (std::string(258, 'B') + "\xc3\xa9more").c_str(), "L2") +
                          Line("20240107", "-3", "Short", "L3") +
                          "<STMTTRN><DTPOSTED>20240108<TRNAMT>-4<FITID>L4<NAME>Shop<MEMO>" + std::string(300, 'm') +
                          "</STMTTRN>"));
  EXPECT_EQ(r.review.arrShortenedPayees, (std::vector<int>{1, 2, 4}));
  EXPECT_STREQ(r.review.DescribeShortenedPayees().c_str(),
               "The payees of 3 rows are longer than the 259 characters a payee's name may hold; they are shortened "
               "to fit:\n2024-01-05, transaction 1 of the statement.\n2024-01-06, transaction 2 of the statement.\n"
               "2024-01-08, transaction 4 of the statement.");
  ASSERT_TRUE(r.Import());
  EXPECT_EQ(doc.Query("SELECT p.PayName FROM Transactions t JOIN PayAccounts p ON p.ID = t.PayAccount "
                      "ORDER BY t.TransactionDate"),
            std::string(259, 'A') + "\n" + std::string(258, 'B') + "\nShort\nShop; " + std::string(253, 'm'));

  // One row is told as one.
  Review one(doc, Statement(Line("20240109", "-5", std::string(260, 'C').c_str(), "L5")));
  EXPECT_STREQ(one.review.DescribeShortenedPayees().c_str(),
               "The payee of one row is longer than the 259 characters a payee's name may hold; it is shortened to "
               "fit:\n2024-01-09, transaction 1 of the statement.");
  Review none(doc, Statement(Line("20240110", "-6", std::string(259, 'D').c_str(), "L6")));
  EXPECT_STREQ(none.review.DescribeShortenedPayees().c_str(), "");
}
