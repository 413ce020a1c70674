// Installing the user data file from the template, upgrading older data
// files to the template's schema, and the one-time data steps after it.
#include "datastore/LInstall.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "datastore/LAccountsTable.h"
#include "datastore/LDocument.h"
#include "datastore/LFinance.h"
#include "datastore/LFinancialInstitutionsTable.h"
#include "datastore/LMonthlyBalances.h"
#include "datastore/LPasswordStore.h"
#include "datastore/LSQLDatabase.h"
#include "datastore/LVariablesTable.h"
#include "foundation/LFile.h"
#include "foundation/LFormat.h"
#include "foundation/LLogFile.h"
#include "foundation/LSystemUtils.h"

namespace {

constexpr const char* kTemplateFileName = "pursewell-0.vdb";
constexpr const char* kDocumentName = "Pursewell";

// Institutions of the template with an older OFX version are not copied.
constexpr int kMinimumOfxVersion = 20;
constexpr int kDefaultOfxVersion = 443;
constexpr int kDefaultPort = 443;

// Words that open a table constraint rather than a column.
constexpr const char* kConstraintWords[] = {"CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN"};

std::atomic<LInstallMessageHandler> g_messageHandler{nullptr};

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' ' && c != '\0'; }

const char* SkipBlanks(const char* p) {
  while (IsBlank(*p)) ++p;
  return p;
}

// Past a quoted text that starts at p (its closing quote included; a
// doubled quote inside reads as two texts side by side, which come out the
// same).
const char* SkipQuoted(const char* p) {
  const char* close = std::strchr(p + 1, '\'');
  return close ? close + 1 : p + std::strlen(p);
}

// Past the parenthesised text that starts at p, nested parentheses and
// quoted texts included.
const char* SkipParenthesised(const char* p) {
  int depth = 0;
  while (*p) {
    if (*p == '\'') {
      p = SkipQuoted(p);
      continue;
    }
    if (*p == '(') ++depth;
    if (*p == ')' && --depth == 0) return p + 1;
    ++p;
  }
  return p;
}

LSchemaTable* FindTableByName(LSchemaList& list, const char* name) {
  for (LSchemaTable* t = list.lstTables.pHead; t; t = t->pNext)
    if (strcasecmp(t->szName, name) == 0) return t;
  return nullptr;
}

LSchemaTable* FindIndexByName(LSchemaList& list, const char* name) {
  for (LSchemaTable* index = list.lstIndexes.pHead; index; index = index->pNext)
    if (strcasecmp(index->szName, name) == 0) return index;
  return nullptr;
}

bool HasStatement(LSchemaList& list, const LString& statement) {
  for (LSchemaTable* t = list.lstTables.pHead; t; t = t->pNext)
    if (strcasecmp(t->strCreate.c_str(), statement.c_str()) == 0) return true;
  return false;
}

bool HasColumn(LSchemaTable& table, const char* name) {
  for (LSchemaColumn* c = table.lstColumns.pHead; c; c = c->pNext)
    if (strcasecmp(c->szName, name) == 0) return true;
  return false;
}

// The identity of an institution: its FI id, organisation and URL.
std::string InstitutionIdentity(LTransaction& row) {
  LString id, org, url;
  row.ReadProtectedText("FIId", id);
  row.ReadProtectedText("FIOrg", org);
  row.ReadProtectedText("FIUrl", url);
  std::string identity = id.c_str();
  identity.append(1, '\n').append(org.c_str()).append(1, '\n').append(url.c_str());
  return identity;
}

void ShowInstallFailure() {
  const LInstallMessage message{2, "Pursewell has failed to install correctly. Failed to update/copy database.",
                                "Install program", "OK"};
  if (LInstallMessageHandler handler = g_messageHandler.load()) {
    handler(message);
  } else {
    std::fprintf(stderr, "%s: %s\n", message.szHeading, message.szText);
  }
}

// Puts the template in the user data file's place: a rename, or on another
// volume a safe copy (the target is whole or absent at every moment) and
// the removal of the template.
bool PlaceTemplate(const char* templatePath, const char* userPath) {
  // The template becomes the user's file: private before it takes the name.
  if (::chmod(templatePath, kPrivateFileMode) != 0) return false;
  if (std::rename(templatePath, userPath) == 0) return true;
  if (errno != EXDEV || !CopyFileSafely(templatePath, userPath)) return false;
  unlink(templatePath);
  return true;
}

}  // namespace

// ---- Schemas ----

void ParseSchemaColumns(LSchemaTable& table) {
  table.lstColumns.RemoveAll();
  const char* p = std::strchr(table.strCreate.c_str(), '(');
  if (!p) return;
  ++p;
  for (;;) {
    p = SkipBlanks(p);
    if (!*p || *p == ')') return;
    // The name: a word, ended by a blank or by a comma or parenthesis.
    const size_t nameLength = std::strcspn(p, " \t\r\n,()");
    if (nameLength == 0) {
      ++p;  // a stray comma
      continue;
    }
    auto* column = new LSchemaColumn;
    CopyStringBounded(column->szName, p, std::min(nameLength + 1, sizeof column->szName));
    p = SkipBlanks(p + nameLength);
    // The definition, up to a comma or the closing parenthesis of the list.
    LString definition;
    bool listEnds = false;
    for (;;) {
      const size_t run = std::strcspn(p, ",()'");
      definition.Append(p, run);
      p += run;
      if (*p == '\'' || *p == '(') {
        const char* after = *p == '\'' ? SkipQuoted(p) : SkipParenthesised(p);
        definition.Append(p, static_cast<uint64_t>(after - p));
        p = after;
        continue;
      }
      if (*p == ',') ++p;
      if (*p == ')') listEnds = true;
      break;
    }
    while (definition.nLength > 0 && IsBlank(definition.pBuffer[definition.nLength - 1]))
      definition.pBuffer[--definition.nLength] = '\0';
    CopyStringBounded(column->szDefinition, definition.c_str(), sizeof column->szDefinition);
    bool constraint = false;
    for (const char* word : kConstraintWords) constraint = constraint || strcasecmp(column->szName, word) == 0;
    if (constraint) {
      delete column;
    } else {
      table.lstColumns.AddTail(column);
    }
    if (listEnds) return;
  }
}

bool ReadSchema(LSchemaList& list) {
  if (!FileExists(list.szPath)) return false;
  LAppSQLDatabase own;
  LAppSQLDatabase* db = list.pStore;
  if (!db) {
    if (!own.Open(list.szPath, true)) return false;
    db = &own;
  }
  // Read whole before the list changes: an upgrade from part of the schema
  // would add what the file already has.
  LList<LSchemaTable> tables, indexes;
  LSQLQuery query(db,
                  "SELECT type, name, sql FROM sqlite_master WHERE type = 'table' OR "
                  "(type = 'index' AND sql IS NOT NULL)");
  char type[kShortTextSize];
  for (; query.nColumns; query.Next()) {
    auto* table = new LSchemaTable;
    query.GetText(0, "", type);
    query.GetText(1, "", table->szName);
    query.GetString(2, "", table->strCreate);
    if (std::strcmp(type, "table") == 0) {
      ParseSchemaColumns(*table);
      tables.AddHead(table);
    } else {
      indexes.AddHead(table);
    }
  }
  if (query.Failed() || !tables.pHead) {
    tables.RemoveAll();
    indexes.RemoveAll();
    return false;
  }
  list.lstTables.RemoveAll();
  list.lstTables.pHead = tables.pHead;
  tables.pHead = nullptr;
  list.lstIndexes.RemoveAll();
  list.lstIndexes.pHead = indexes.pHead;
  indexes.pHead = nullptr;
  return true;
}

bool ExecOnDataFile(LSchemaList& list, const char* sql) {
  if (!FileExists(list.szPath)) return false;
  if (list.pStore) return list.pStore->Exec(sql);
  LAppSQLDatabase db;
  return db.OpenExisting(list.szPath) && db.Exec(sql);
}

// ---- Objects the schema does not make ----

std::string ListForeignSchemaObjects(LAppSQLDatabase* db) {
  // The schema (schema.sql, made into the template) makes no trigger and
  // no view: each one a book holds was put there by someone else. Read
  // from sqlite_master alone, so that none of them runs.
  std::string names;
  LSQLQuery query(db, "SELECT type, name FROM sqlite_master WHERE type IN ('trigger', 'view') ORDER BY name, type");
  for (; query.nColumns; query.Next()) {
    char type[kShortTextSize], name[kShortTextSize];
    query.GetText(0, "", type);
    query.GetText(1, "", name);
    if (!names.empty()) names += ", ";
    names.append(type).append(" \"").append(name).append("\"");
  }
  return names;
}

std::string ListForeignSchemaObjects(const char* path) {
  LAppSQLDatabase db;
  if (!path || !FileExists(path) || !db.Open(path, true)) return std::string();
  return ListForeignSchemaObjects(&db);
}

std::string ForeignSchemaObjectsMessage(const char* path, const std::string& objects) {
  return StringPrintf(
             "The data file \"%s\" holds database code that Pursewell does not make: %s. Pursewell never runs "
             "such code, so it has not opened the file and has changed nothing in it. Restore a backup made "
             "before it was added, or remove it with the sqlite3 tool.",
             path, objects.c_str())
      .c_str();
}

namespace {

std::atomic<void (*)(int)> g_upgradeStepHook{nullptr};

void CallUpgradeStepHook(int step) {
  if (auto hook = g_upgradeStepHook.load()) hook(step);
}

}  // namespace

void SetUpgradeStepHookForTesting(void (*hook)(int step)) { g_upgradeStepHook.store(hook); }

namespace {

// Whether adding the template's missing columns at the end gives the
// template's columns in the template's order (the user's own columns may
// lie between them). "SELECT *" readers rely on the positions.
bool AppendingKeepsTheOrder(LSchemaTable& existing, LSchemaTable& templateTable) {
  std::vector<const char*> order;
  for (LSchemaColumn* c = existing.lstColumns.pHead; c; c = c->pNext)
    if (HasColumn(templateTable, c->szName)) order.push_back(c->szName);
  for (LSchemaColumn* c = templateTable.lstColumns.pHead; c; c = c->pNext)
    if (!HasColumn(existing, c->szName)) order.push_back(c->szName);
  size_t i = 0;
  for (LSchemaColumn* c = templateTable.lstColumns.pHead; c; c = c->pNext, ++i)
    if (i >= order.size() || strcasecmp(order[i], c->szName) != 0) return false;
  return true;
}

// Rebuilds the user's table with the template's statement, so that its
// columns stand in the template's order, the user's own columns after
// them: a new table, the rows copied by column name, the old table
// dropped, the new one renamed, the old table's indexes and triggers made
// again. One connection runs it all (the upgrade's, else one of its own in
// a transaction of its own); the rename leaves views that name the table
// alone (legacy rename), as they name it again once it is back.
bool RebuildInTemplateOrder(LSchemaList& user, LSchemaTable& existing, LSchemaTable& templateTable) {
  LAppSQLDatabase own;
  LAppSQLDatabase* db = user.pStore;
  if (!db) {
    if (!FileExists(user.szPath) || !own.OpenExisting(user.szPath)) return false;
    db = &own;
  }
  LSQLWriteTransaction transaction(db);
  if (!transaction.IsActive()) return false;
  const std::string name = existing.szName;
  const std::string rebuilt = "pw_upgrade_" + name;
  const char* columns = std::strchr(templateTable.strCreate.c_str(), '(');
  if (!columns) return false;
  const LString select = StringPrintf(
      "SELECT sql FROM sqlite_master WHERE type IN ('index', 'trigger') AND sql IS NOT NULL AND "
      "tbl_name = '%Q' COLLATE NOCASE ORDER BY type, name",
      name.c_str());
  std::vector<std::string> keep;
  {
    LSQLQuery query(db, select.c_str());
    for (; query.nColumns; query.Next()) {
      LString sql;
      query.GetString(0, "", sql);
      keep.emplace_back(sql.c_str());
    }
    if (query.Failed()) return false;
  }
  std::vector<std::string> statements{"CREATE TABLE \"" + rebuilt + "\" " + columns};
  std::string copied;
  for (LSchemaColumn* c = existing.lstColumns.pHead; c; c = c->pNext) {
    if (!HasColumn(templateTable, c->szName))
      statements.push_back("ALTER TABLE \"" + rebuilt + "\" ADD COLUMN " + c->szName + " " + c->szDefinition);
    copied += std::string(copied.empty() ? "" : ", ") + c->szName;
  }
  statements.push_back("INSERT INTO \"" + rebuilt + "\" (" + copied + ") SELECT " + copied + " FROM \"" + name + "\"");
  statements.push_back("DROP TABLE \"" + name + "\"");
  statements.push_back("PRAGMA legacy_alter_table = ON");
  statements.push_back("ALTER TABLE \"" + rebuilt + "\" RENAME TO \"" + name + "\"");
  statements.push_back("PRAGMA legacy_alter_table = OFF");
  statements.insert(statements.end(), keep.begin(), keep.end());
  for (const std::string& sql : statements)
    if (!db->Exec(sql.c_str())) {
      db->Exec("PRAGMA legacy_alter_table = OFF");
      return false;
    }
  return transaction.Commit();
}

}  // namespace

bool UpgradeSchema(LSchemaList& user, LSchemaList& templateList) {
  int steps = 0;
  for (LSchemaTable* t = templateList.lstTables.pHead; t; t = t->pNext) {
    // SQLite's own tables come with the features that need them.
    if (strncasecmp(t->szName, "sqlite_", 7) == 0) continue;
    if (HasStatement(user, t->strCreate)) continue;
    LSchemaTable* existing = FindTableByName(user, t->szName);
    if (!existing) {
      if (!ExecOnDataFile(user, t->strCreate.c_str())) return false;
      CallUpgradeStepHook(++steps);
      continue;
    }
    if (!AppendingKeepsTheOrder(*existing, *t)) {
      if (!RebuildInTemplateOrder(user, *existing, *t)) return false;
      CallUpgradeStepHook(++steps);
      continue;
    }
    for (LSchemaColumn* c = t->lstColumns.pHead; c; c = c->pNext) {
      if (HasColumn(*existing, c->szName)) continue;
      const LString sql = StringPrintf("ALTER TABLE %s ADD COLUMN %s %s", t->szName, c->szName, c->szDefinition);
      if (!ExecOnDataFile(user, sql.c_str())) return false;
      CallUpgradeStepHook(++steps);
    }
  }
  for (LSchemaTable* index = templateList.lstIndexes.pHead; index; index = index->pNext) {
    if (FindIndexByName(user, index->szName)) continue;
    if (!ExecOnDataFile(user, index->strCreate.c_str())) return false;
    CallUpgradeStepHook(++steps);
  }
  return true;
}

bool RefreshInstitutions(LSchemaList& user, LSchemaList& templateList) {
  LDataStore templateStore(kNoOpen), ownStore(kNoOpen);
  LDataStore* userStore = user.pStore ? user.pStore : &ownStore;
  if (!FileExists(templateList.szPath) || !FileExists(user.szPath) || !templateStore.Open(templateList.szPath, true) ||
      (!user.pStore && !ownStore.OpenExisting(user.szPath)))
    return false;

  // What the user's file has, read inside the transaction that adds to it.
  LSQLWriteTransaction transaction(userStore);
  if (!transaction.IsActive()) return false;
  std::set<std::string> present;
  LFinancialInstitutionsTable userInstitutions(userStore);
  // The digest follows what is added here only when it held for what was
  // there: an address changed outside the program stays untrusted.
  const LFinancialInstitutionsTable::LUrlDigestCheck check = userInstitutions.CheckUrlDigestBeforeWrite();
  if (check == LFinancialInstitutionsTable::kUrlDigestFailed) return false;
  const bool digestHeld = check == LFinancialInstitutionsTable::kUrlDigestHeld;
  bool added = false;
  {
    LTransaction row;
    LRecordCursor cursor(&userInstitutions.table, row);
    while (row.pStore) {
      if (!row.GetBool("Deleted", false)) present.insert(InstitutionIdentity(row));
      cursor.Next(row);
    }
    if (cursor.query.Failed()) return false;
  }

  LFinancialInstitutionsTable templateInstitutions(&templateStore);
  {
    LTransaction row;
    LRecordCursor cursor(&templateInstitutions.table, row);
    while (row.pStore) {
      const int version = row.GetInt("OFXVersion", kDefaultOfxVersion);
      const std::string identity = InstitutionIdentity(row);
      if (!row.GetBool("Deleted", false) && version >= kMinimumOfxVersion && present.insert(identity).second) {
        LString name, id, org, url;
        row.ReadProtectedText("FIName", name);
        row.ReadProtectedText("FIId", id);
        row.ReadProtectedText("FIOrg", org);
        row.ReadProtectedText("FIUrl", url);
        char bankId[kShortTextSize], key[kShortTextSize];
        row.GetString("BankID", "", bankId);
        if (!userInstitutions.AddInstitution(key, name.c_str(), id.c_str(), org.c_str(), url.c_str(), bankId,
                                             row.GetInt("FIPort", kDefaultPort), true, version))
          return false;
        added = true;
      }
      cursor.Next(row);
    }
    if (cursor.query.Failed()) return false;
  }
  if (added && digestHeld && !userInstitutions.StoreUrlDigest()) return false;
  return transaction.Commit();
}

bool UpgradeDataFile(LSchemaList& user, const char* templatePath, std::string* foreign) {
  if (foreign) foreign->clear();
  LSchemaList templateList;
  CopyStringBounded(templateList.szPath, templatePath, sizeof templateList.szPath);
  ReadSchema(templateList);
  // One exclusive transaction over the whole upgrade: a second copy of the
  // program upgrading the same file waits for it, then reads the upgraded
  // schema and finds nothing left to do.
  bool upgraded = false;
  LDataStore store(kNoOpen);
  if (FileExists(user.szPath) && store.OpenExisting(user.szPath) && store.Exec("BEGIN EXCLUSIVE")) {
    user.pStore = &store;
    // Code the schema does not make is never run: a file that holds some
    // is refused before the first write (the upgrade's own statements would
    // fire its triggers).
    const std::string objects = ListForeignSchemaObjects(&store);
    if (foreign) *foreign = objects;
    upgraded = objects.empty() && ReadSchema(user) && UpgradeSchema(user, templateList);
    // The institutions follow the schema; a failure there undoes only them.
    if (upgraded) RefreshInstitutions(user, templateList);
    upgraded = upgraded && store.Exec("COMMIT");
    if (!upgraded) store.Exec("ROLLBACK");
    user.pStore = nullptr;
  }
  templateList.lstTables.RemoveAll();
  templateList.lstIndexes.RemoveAll();
  user.lstTables.RemoveAll();
  user.lstIndexes.RemoveAll();
  return upgraded;
}

// ---- Data steps ----

void RefreshInstitutionDigest() {
  LProfile profile;
  // A book with a password is not written before someone has logged in.
  if (!profile.OpenDatabase(kDocumentName) || HasStoredPassword(profile.pStore)) return;
  LFinancialInstitutionsTable institutions(profile.pStore);
  // Looked at and stored in one write, so that no address another process
  // adds meanwhile is signed. A digest that fails to be stored is tried
  // again at the next start; until then the book counts as unchanged only
  // because it holds no address.
  LSQLWriteTransaction transaction(profile.pStore);
  if (!transaction.IsActive() || institutions.HasUrlDigest() ||
      institutions.CheckUrlDigestBeforeWrite() != LFinancialInstitutionsTable::kUrlDigestHeld)
    return;
  if (!institutions.StoreUrlDigest() || !transaction.Commit())
    LogPrintf("the institutions' digest could not be stored", kLogError);
}

void MoveCredentialsOnce() {
  LProfile profile;
  if (!profile.OpenDatabase(kDocumentName)) return;
  // The scheme is read inside the transaction that moves the values, so
  // that a second copy of the program never moves the decoys again.
  LSQLWriteTransaction transaction(profile.pStore);
  LVariablesTable variables(profile.pStore);
  if (!transaction.IsActive() || variables.GetIntValue("IACKV", 0) != 0) return;
  LAccountsTable accounts(profile.pStore);
  if (accounts.MoveCredentialsToVariables()) transaction.Commit();
}

void ConvertStoredPasswordOnce() {
  LProfile profile;
  if (profile.OpenDatabase(kDocumentName)) ConvertReversiblePassword(profile.pStore);
}

// ---- Installation ----

void SetInstallMessageHandler(LInstallMessageHandler handler) { g_messageHandler.store(handler); }

namespace {

// What SQLite finds in a data file: damaged (with SQLite's words), no table
// at all (kDataFileMissing), code the schema does not make (with the
// message that names it), or read whole (kDataFileUsable).
struct LDataFileContent {
  LDataFileState state = kDataFileUsable;
  std::string reason;  // SQLite's words for the damage, or the message naming the code
};

std::atomic<int> g_contentChecksForTesting{0};

LDataFileContent CheckDataFileContent(const std::string& path) {
  ++g_contentChecksForTesting;
  LDataFileContent content;
  sqlite3* db = nullptr;
  bool damaged = false;
  // The first text of the statement's first row ("" when it gives none, or
  // an error that is not damage); damage noted with SQLite's words.
  auto firstText = [&](const char* sql) {
    std::string text;
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
      const unsigned char* value = sqlite3_column_text(statement, 0);
      text = value ? reinterpret_cast<const char*>(value) : "";
    } else if ((rc & 0xFF) == SQLITE_NOTADB || (rc & 0xFF) == SQLITE_CORRUPT) {
      damaged = true;
      content.reason = sqlite3_errmsg(db);
    }
    sqlite3_finalize(statement);
    return text;
  };
  std::string tables;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 20000);
    // The first problem the check finds, or "ok".
    const std::string check = firstText("PRAGMA quick_check(1)");
    if (!damaged && !check.empty() && check != "ok") {
      damaged = true;
      content.reason = check;
    }
    if (!damaged) tables = firstText("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'");
  }
  sqlite3_close(db);
  if (damaged) {
    content.state = kDataFileDamaged;
  } else if (tables == "0") {
    content.state = kDataFileMissing;
  } else if (std::string objects = ListForeignSchemaObjects(path.c_str()); !objects.empty()) {
    content.state = kDataFileForeignCode;
    content.reason = ForeignSchemaObjectsMessage(path.c_str(), objects);
  }
  return content;
}

// The same file, unchanged: same inode, size, and times of its last write
// and of its last change of name or mode.
bool SameFileState(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The check StartDataFileCheck began: the file it reads, as it was then.
struct LEarlyDataFileCheck {
  std::string path;
  struct stat before {};
  std::shared_future<LDataFileContent> content;  // the destruction of the last copy waits for the thread
};
std::mutex gEarlyCheckMutex;
LEarlyDataFileCheck gEarlyCheck;

std::atomic<void (*)()> g_dataFileCheckHook{nullptr};

// SQLite's change counter of the file (bytes 24 to 27 of its header), which
// every commit to it changes; 0 when it cannot be read.
uint32_t FileChangeCounter(const char* path) {
  unsigned char bytes[4] = {};
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  const bool read = fd >= 0 && ::pread(fd, bytes, sizeof bytes, 24) == static_cast<ssize_t>(sizeof bytes);
  if (fd >= 0) ::close(fd);
  return read ? (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3] : 0;
}

// A file the install found sound and left as its own writes made it: the
// next CheckDataFile of the file, still so, takes that finding (once)
// instead of reading the whole file again. The install step of a first
// start or an upgrade and the start's own install then check the file once.
struct LSoundDataFile {
  std::string path;  // empty: none
  struct stat after {};
  uint32_t changeCounter = 0;  // SQLite's, as the install left it
};
LSoundDataFile gSoundAfterInstall;  // under gEarlyCheckMutex

// Notes the file at the path as the install leaves it, found sound.
void NoteSoundAfterInstall(const char* path) {
  std::lock_guard<std::mutex> lock(gEarlyCheckMutex);
  gSoundAfterInstall = {};
  struct stat now {};
  if (::stat(path, &now) != 0) return;
  gSoundAfterInstall = {path, now, FileChangeCounter(path)};
}

// Takes the install's finding for the file when it still is as the install
// left it.
bool TakeSoundAfterInstall(const char* path) {
  LSoundDataFile sound;
  {
    std::lock_guard<std::mutex> lock(gEarlyCheckMutex);
    std::swap(sound, gSoundAfterInstall);
  }
  struct stat now {};
  return !sound.path.empty() && sound.path == path && ::stat(path, &now) == 0 && SameFileState(sound.after, now) &&
         FileChangeCounter(path) == sound.changeCounter;
}

// The early check the writes are held for (OpenBeforeDataFileCheck).
std::shared_future<LDataFileContent> gHeldCheck;

// The hold's answer (SetWriteHold): writes may go on once the early check
// found the file sound.
bool MayWriteAfterEarlyCheck() {
  std::shared_future<LDataFileContent> content;
  {
    std::lock_guard<std::mutex> lock(gEarlyCheckMutex);
    content = gHeldCheck;
  }
  return !content.valid() || (content.get().state != kDataFileDamaged && content.get().state != kDataFileForeignCode);
}

// The schema of the file has every table, column and index of the
// template's, in the template's order: its upgrade would change nothing of
// the schema. Reads only.
bool IsSchemaCurrent(const char* userPath, const char* templatePath) {
  LSchemaList user, templateList;
  CopyStringBounded(user.szPath, userPath, sizeof user.szPath);
  CopyStringBounded(templateList.szPath, templatePath, sizeof templateList.szPath);
  bool current = ReadSchema(user) && ReadSchema(templateList);
  for (LSchemaTable* t = current ? templateList.lstTables.pHead : nullptr; t && current; t = t->pNext) {
    if (strncasecmp(t->szName, "sqlite_", 7) == 0 || HasStatement(user, t->strCreate)) continue;
    LSchemaTable* existing = FindTableByName(user, t->szName);
    current = existing && AppendingKeepsTheOrder(*existing, *t);
    for (LSchemaColumn* c = current ? t->lstColumns.pHead : nullptr; c && current; c = c->pNext)
      current = HasColumn(*existing, c->szName);
  }
  for (LSchemaTable* index = current ? templateList.lstIndexes.pHead : nullptr; index && current; index = index->pNext)
    current = FindIndexByName(user, index->szName) != nullptr;
  templateList.lstTables.RemoveAll();
  templateList.lstIndexes.RemoveAll();
  user.lstTables.RemoveAll();
  user.lstIndexes.RemoveAll();
  return current;
}

}  // namespace

void SetDataFileCheckHookForTesting(void (*hook)()) { g_dataFileCheckHook.store(hook); }

int DataFileContentChecksForTesting() { return g_contentChecksForTesting; }

bool IsDataFileCheckAnswered() {
  std::lock_guard<std::mutex> lock(gEarlyCheckMutex);
  for (const std::shared_future<LDataFileContent>* check : {&gEarlyCheck.content, &gHeldCheck})
    if (check->valid() && check->wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
  return true;
}

bool OpenBeforeDataFileCheck() {
  if (IsDataFileCheckAnswered()) return false;
  char userPath[kPathSize], folder[kPathSize], templatePath[kPathSize];
  GetUserDatabasePath(userPath);
  PathGetFolder(folder, sizeof folder, userPath);
  {
    std::lock_guard<std::mutex> lock(gEarlyCheckMutex);
    struct stat now {};
    if (gEarlyCheck.path != userPath || ::stat(userPath, &now) != 0 || !SameFileState(gEarlyCheck.before, now))
      return false;
    gHeldCheck = gEarlyCheck.content;
  }
  if (!*userPath || !PathJoinWhole(templatePath, sizeof templatePath, folder, kTemplateFileName) ||
      !IsSchemaCurrent(userPath, templatePath))
    return false;
  SetWriteHold(userPath, MayWriteAfterEarlyCheck);
  return true;
}

void StartDataFileCheck() {
  char path[kPathSize];
  GetUserDatabasePath(path);
  struct stat before {};
  const bool exists = ::stat(path, &before) == 0;
  // Each start checks the file as it is then. An earlier start of this
  // process whose window closed before its check answered left that check
  // behind, for a file that may have changed since: taking it instead would
  // open no window before the check. It is let go after the lock, as the
  // last copy of a check waits for its thread.
  LEarlyDataFileCheck earlier;
  std::shared_future<LDataFileContent> earlierHeld;
  std::lock_guard<std::mutex> lock(gEarlyCheckMutex);
  std::swap(earlier, gEarlyCheck);
  std::swap(earlierHeld, gHeldCheck);
  if (!exists) return;
  gEarlyCheck.path = path;
  gEarlyCheck.before = before;
  gEarlyCheck.content = std::async(std::launch::async, [path = gEarlyCheck.path] {
                          if (auto hook = g_dataFileCheckHook.load()) hook();
                          return CheckDataFileContent(path);
                        }).share();
}

namespace {

// CheckDataFile; *tookInstallFinding tells whether it took the finding an
// install left (TakeSoundAfterInstall) rather than one read from the file.
LDataFileState CheckDataFileNoting(const char* path, LString* reason, bool* tookInstallFinding) {
  *tookInstallFinding = false;
  if (!FileExists(path)) return kDataFileMissing;
  std::optional<LDataFileContent> content;
  {
    std::lock_guard<std::mutex> lock(gEarlyCheckMutex);
    if (gEarlyCheck.content.valid() && gEarlyCheck.path == path) {
      LDataFileContent early = gEarlyCheck.content.get();
      gEarlyCheck.content = {};
      // Its finding holds only for the file as it still is.
      struct stat now {};
      if (::stat(path, &now) == 0 && SameFileState(gEarlyCheck.before, now)) content = std::move(early);
    }
  }
  if (!content && TakeSoundAfterInstall(path)) {
    content = LDataFileContent{};
    *tookInstallFinding = true;
  }
  if (!content) content = CheckDataFileContent(path);
  if (content->state == kDataFileDamaged) {
    if (reason) reason->Assign(content->reason.c_str());
    return kDataFileDamaged;
  }
  if (content->state == kDataFileMissing) return kDataFileMissing;
  if (content->state == kDataFileForeignCode) {
    if (reason) reason->Assign(content->reason.c_str());
    return kDataFileForeignCode;
  }
  // The owner's write permission taken away is the user's word, even for a
  // user the system would let write anyway.
  struct stat info {};
  char folder[kPathSize];
  PathGetFolder(folder, sizeof folder, path);
  if (::stat(path, &info) == 0 &&
      ((info.st_mode & S_IWUSR) == 0 || ::access(path, W_OK) != 0 || ::access(folder, W_OK | X_OK) != 0))
    return kDataFileReadOnly;
  return kDataFileUsable;
}

}  // namespace

LDataFileState CheckDataFile(const char* path, LString* reason) {
  bool tookInstallFinding = false;
  return CheckDataFileNoting(path, reason, &tookInstallFinding);
}

bool MakeDamagedDataFilePath(char out[kPathSize], const char* path, time_t now) {
  char folder[kPathSize], parent[kPathSize], name[kShortTextSize];
  PathGetFolder(folder, sizeof folder, path);
  PathGetFolder(parent, sizeof parent, folder);
  const char* base = std::strrchr(path, '/');
  CopyStringBounded(name, base ? base + 1 : path, sizeof name);
  char* dot = std::strrchr(name, '.');
  const std::string extension = dot ? dot : "";
  if (dot) *dot = '\0';
  struct tm local {};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const int n = std::snprintf(out, kPathSize, "%s/%s-damaged-%s%s", parent, name, stamp, extension.c_str());
  return n > 0 && n < static_cast<int>(kPathSize);
}

bool SetDataFileAside(const char* path, const char* aside, bool keepInPlace) {
  if (FileExists(aside)) return false;
  if (!keepInPlace) return std::rename(path, aside) == 0;
  return ::link(path, aside) == 0 || CopyFileSafely(path, aside);
}

LInstallResult InstallOrUpgradeDataFile(LString* reason) {
  char userPath[kPathSize], folder[kPathSize], templatePath[kPathSize];
  GetUserDatabasePath(userPath);
  PathGetFolder(folder, sizeof folder, userPath);
  // Without whole paths the template could stand for the data file: nothing
  // is installed.
  if (!*userPath || !PathJoinWhole(templatePath, sizeof templatePath, folder, kTemplateFileName)) {
    ShowInstallFailure();
    return kInstallFailed;
  }

  // A finding read from the file (not one an earlier install left) holds
  // for the file as this install leaves it.
  bool tookInstallFinding = false;
  switch (CheckDataFileNoting(userPath, reason, &tookInstallFinding)) {
    case kDataFileDamaged:
      return kInstallDamaged;
    case kDataFileReadOnly:
      return kInstallReadOnly;
    case kDataFileForeignCode:
      return kInstallRefused;
    case kDataFileUsable: {
      // Files of earlier versions took the template's mode: the group's and
      // others' permissions go; the owner's stay as the user left them.
      // A data file that is a link is left as it is: its target may be
      // anybody's file.
      const int fd = ::open(userPath, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
      struct stat info {};
      if (fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & 077) != 0)
        ::fchmod(fd, info.st_mode & 07700);
      if (fd >= 0) ::close(fd);
      LSchemaList user;
      CopyStringBounded(user.szPath, userPath, sizeof user.szPath);
      ReadSchema(user);
      std::string foreign;
      if (UpgradeDataFile(user, templatePath, &foreign)) {
        RefreshInstitutionDigest();
        MoveCredentialsOnce();
        ConvertStoredPasswordOnce();
        RebuildMonthlyBalancesAtStart();
        if (!tookInstallFinding) NoteSoundAfterInstall(userPath);
        return kInstallDone;
      }
      // Code put in after the check: refused as the check refuses it, and
      // nothing else is written.
      if (!foreign.empty()) {
        if (reason) reason->Assign(ForeignSchemaObjectsMessage(userPath, foreign).c_str());
        return kInstallRefused;
      }
      break;
    }
    case kDataFileMissing:
      if (PlaceTemplate(templatePath, userPath)) {
        RebuildMonthlyBalancesAtStart();
        NoteSoundAfterInstall(userPath);
        return kInstallDone;
      }
      break;
  }
  ShowInstallFailure();
  RebuildMonthlyBalancesAtStart();
  return kInstallFailed;
}

namespace {

LString* gInstallStepProblem = nullptr;  // where the install's message goes while InstallUserDataFile runs

void NoteInstallStepMessage(const LInstallMessage& message) {
  if (gInstallStepProblem && gInstallStepProblem->IsEmpty()) gInstallStepProblem->Assign(message.szText);
}

}  // namespace

void PlaceTemplateBesideDataFile() {
  char resources[kShortTextSize], bundled[kShortTextSize], folder[kPathSize], placed[kPathSize];
  GetResourcesFolder(resources, sizeof resources);
  PathJoin(bundled, resources, kTemplateFileName);
  GetSharedDataFolder(folder);  // made when missing
  // The install takes the template from beside the user's file; a copy
  // that fails leaves the install to report the missing template. Only a
  // whole path is written: a cut one could name the user's file.
  if (*folder && PathJoinWhole(placed, sizeof placed, folder, kTemplateFileName) && FileExists(bundled))
    CopyFileSafely(bundled, placed);
}

bool InstallUserDataFile(LString* problem, LInstallResult* result) {
  PlaceTemplateBesideDataFile();
  LString message, reason;
  gInstallStepProblem = &message;
  SetInstallMessageHandler(NoteInstallStepMessage);
  const LInstallResult installed = InstallOrUpgradeDataFile(&reason);
  SetInstallMessageHandler(nullptr);
  gInstallStepProblem = nullptr;
  if (result) *result = installed;
  if (problem)
    problem->Assign(installed == kInstallDamaged || installed == kInstallRefused ? reason.c_str() : message.c_str());
  return installed == kInstallDone;
}
