// The connection to SQLite, the query and the prepared statement, the write
// transaction and the paths of the data files (LSQLDatabase.h).
#include "datastore/LSQLDatabase.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <future>
#include <system_error>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/LLocaleFormat.h"
#include "foundation/LTaskContext.h"

static_assert(kSQLiteRow == SQLITE_ROW && kSQLiteDone == SQLITE_DONE && kSQLiteInteger == SQLITE_INTEGER &&
              kSQLiteNull == SQLITE_NULL);

namespace {

// Time SQLite waits for a database that another connection has locked.
constexpr int kBusyTimeoutMs = 20000;

// The most the page cache of a connection holds: 64 MiB.
constexpr const char* kPageCacheSQL = "PRAGMA cache_size = -65536";
// The book is read through a map of its file (up to 1 GiB): a page comes
// from the system's cache of the file, which the start's check of the
// whole file has filled, and not by a read of its own into this
// connection's cache. So the first register after the start reads its rows
// the way later ones do, and not one page at a time from the file.
constexpr const char* kFileMapSQL = "PRAGMA mmap_size = 1073741824";

// The hold of SetWriteHold: the file and who answers.
std::mutex gWriteHoldMutex;
std::string gWriteHoldPath;
std::atomic<bool (*)()> gWriteHoldAnswer{nullptr};

// SQLite's authorizer of a held connection: the statements that change the
// main file (rows, schema, the pragmas that write the file's header) ask
// the hold.
int AuthorizeUnderHold(void*, int action, const char* name, const char* value, const char* database, const char*) {
  bool writes = false;
  switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
      // The schema's own table changes with the statements below; SQLite
      // also parses a change of it when it declares a table-valued
      // function, which writes nothing.
      writes =
          (!name || sqlite3_strnicmp(name, "sqlite_", 7) != 0) && (!database || std::strcmp(database, "temp") != 0);
      break;
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_ALTER_TABLE:
    case SQLITE_REINDEX:
    case SQLITE_ANALYZE:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
      writes = !database || std::strcmp(database, "temp") != 0;
      break;
    case SQLITE_PRAGMA:
      writes = value && name &&
               (sqlite3_stricmp(name, "user_version") == 0 || sqlite3_stricmp(name, "application_id") == 0 ||
                sqlite3_stricmp(name, "journal_mode") == 0 || sqlite3_stricmp(name, "auto_vacuum") == 0 ||
                sqlite3_stricmp(name, "incremental_vacuum") == 0 || sqlite3_stricmp(name, "schema_version") == 0);
      break;
    default:
      break;
  }
  if (!writes) return SQLITE_OK;
  bool (*answer)() = gWriteHoldAnswer.load();
  return !answer || answer() ? SQLITE_OK : SQLITE_DENY;
}

}  // namespace

void SetWriteHold(const char* path, bool (*mayWrite)()) {
  std::lock_guard<std::mutex> lock(gWriteHoldMutex);
  gWriteHoldPath = path ? path : "";
  if (path) gWriteHoldAnswer.store(mayWrite);
}

// The statements a connection keeps, by their SQL text: only those not in
// use (a statement taken is out of the map until it is given back, so that
// a text used twice at once gets a second statement).
class LStatementCache {
 public:
  std::unordered_map<std::string, std::vector<sqlite3_stmt*>, LTextHash, std::equal_to<>> idle;
  size_t nKept = 0;  // statements in idle, all texts together

  ~LStatementCache() { FinalizeAll(); }

  void FinalizeAll() {
    for (auto& [text, statements] : idle)
      for (sqlite3_stmt* statement : statements) sqlite3_finalize(statement);
    idle.clear();
    nKept = 0;
  }
};

// ---- LAppSQLDatabase ----

LAppSQLDatabase::LAppSQLDatabase() = default;

LAppSQLDatabase::~LAppSQLDatabase() { Close(); }

void LAppSQLDatabase::Close() {
  // The kept statements go first: a handle with statements left is only
  // closed once the last of them is finalized.
  if (pCache) pCache->FinalizeAll();
  ++nGeneration;
  if (hDb) sqlite3_close_v2(hDb);
  hDb = nullptr;
}

int LAppSQLDatabase::TakeStatement(const char* sql, sqlite3_stmt** statement) {
  *statement = nullptr;
  if (!hDb) return SQLITE_MISUSE;
  if (pCache) {
    const auto found = pCache->idle.find(std::string_view(sql));
    if (found != pCache->idle.end() && !found->second.empty()) {
      *statement = found->second.back();
      found->second.pop_back();
      --pCache->nKept;
      return SQLITE_OK;
    }
  }
  const int result = Prepare(sql, statement);
  if (result != SQLITE_OK) {
    sqlite3_finalize(*statement);
    *statement = nullptr;
  }
  return result;
}

void LAppSQLDatabase::GiveBackStatement(sqlite3_stmt* statement, uint64_t generation) {
  if (!statement) return;
  if (generation != nGeneration || !hDb || (pCache && pCache->nKept >= kMaxKeptStatements)) {
    sqlite3_finalize(statement);
    return;
  }
  // Reset at once: a statement left stepped would hold the database's read
  // lock. Its result is that of the last step, which the user has seen.
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  if (!pCache) pCache = std::make_unique<LStatementCache>();
  pCache->idle[sqlite3_sql(statement)].push_back(statement);
  ++pCache->nKept;
}

bool LAppSQLDatabase::ExecKept(const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (TakeStatement(sql, &statement) != SQLITE_OK) return false;
  int result;
  while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
  }
  NoteResult(result);
  GiveBackStatement(statement, nGeneration);
  return result == SQLITE_DONE;
}

size_t LAppSQLDatabase::CountKeptStatements() const { return pCache ? pCache->nKept : 0; }

LDataChangeStamp LAppSQLDatabase::ChangeStamp() {
  LDataChangeStamp stamp;
  stamp.nOpenSerial = nOpenSerial;
  sqlite3_stmt* statement = nullptr;
  if (hDb && TakeStatement("PRAGMA data_version", &statement) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
    stamp.nVersion = sqlite3_column_int64(statement, 0);
    stamp.nChanges = sqlite3_total_changes64(hDb);
    stamp.nRollbacks = nRollbacks;
  } else {
    // A stamp that matches no other: a fresh count of its own each time.
    static std::atomic<int64_t> unmatched{0};
    stamp.nChanges = -2 - unmatched++;
  }
  GiveBackStatement(statement, nGeneration);
  return stamp;
}

bool LAppSQLDatabase::OpenWithFlags(const char* path, int flags) {
  Close();
  if (!path) return false;
  // A connection is used by the thread that owns it only (see the header),
  // so SQLite's lock around every call on it is not needed; nor is its
  // count of the memory it holds, which costs a lock per allocation. The
  // count is a setting of the whole library, made before its first use.
  static const bool configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
  (void)configured;
  flags |= SQLITE_OPEN_NOMUTEX;
  const bool opened = sqlite3_open_v2(path, &hDb, flags, nullptr) == SQLITE_OK &&
                      sqlite3_busy_timeout(hDb, kBusyTimeoutMs) == SQLITE_OK;
  // A page cache that holds a whole book, so that walks over an account's
  // rows in date order read each page from the file once (pages are taken
  // as they are read: a small file uses little of it).
  if (opened) sqlite3_exec(hDb, kPageCacheSQL, nullptr, nullptr, nullptr);
  if (opened) sqlite3_exec(hDb, kFileMapSQL, nullptr, nullptr, nullptr);
  if (opened) {
    std::lock_guard<std::mutex> lock(gWriteHoldMutex);
    if (!gWriteHoldPath.empty() && gWriteHoldPath == path) sqlite3_set_authorizer(hDb, AuthorizeUnderHold, nullptr);
  }
  if (opened)
    sqlite3_rollback_hook(
        hDb, [](void* store) { ++static_cast<LAppSQLDatabase*>(store)->nRollbacks; }, this);
  if (opened)
    sqlite3_commit_hook(
        hDb,
        [](void* store) {
          if (const auto& committing = static_cast<LAppSQLDatabase*>(store)->fnWriteCommitting) committing();
          return 0;  // the commit goes on
        },
        this);
  if (!opened) Close();
  // Every open of any connection of the process has a number of its own.
  static std::atomic<uint64_t> opens{0};
  if (opened) nOpenSerial = ++opens;
  return opened;
}

bool LAppSQLDatabase::ReadFileState(FileState* state) {
  if (!hDb || sqlite3_txn_state(hDb, "main") < SQLITE_TXN_READ) return false;
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(hDb, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
    return false;
  // The header's first 44 bytes: the write and read versions at 18 and 19
  // (2 for a write-ahead log), then from 24 four big-endian numbers and the
  // schema cookie at 40.
  unsigned char header[44];
  if (file->pMethods->xRead(file, header, sizeof header, 0) != SQLITE_OK) return false;
  if (header[18] != 1 || header[19] != 1) return false;
  auto at = [&header](size_t offset) {
    return (uint32_t{header[offset]} << 24) | (uint32_t{header[offset + 1]} << 16) |
           (uint32_t{header[offset + 2]} << 8) | uint32_t{header[offset + 3]};
  };
  *state = FileState{.nChangeCounter = at(24),
                     .nPages = at(28),
                     .nFreeListTrunk = at(32),
                     .nFreePages = at(36),
                     .nSchemaCookie = at(40)};
  return true;
}

LSQLReadTransaction::~LSQLReadTransaction() {
  if (bBegun) pStore->Exec("COMMIT");
}

bool LSQLReadTransaction::Begin() { return bBegun = pStore->Exec("BEGIN"); }

bool LAppSQLDatabase::GetPathForReaders(LString& path) {
  if (!hDb || !sqlite3_get_autocommit(hDb)) return false;
  const char* file = sqlite3_db_filename(hDb, "main");
  if (!file || !file[0]) return false;
  path.Assign(file);
  return true;
}

bool LAppSQLDatabase::IsIdle() {
  if (!hDb || !sqlite3_get_autocommit(hDb)) return false;
  for (sqlite3_stmt* s = sqlite3_next_stmt(hDb, nullptr); s; s = sqlite3_next_stmt(hDb, s))
    if (sqlite3_stmt_busy(s)) return false;
  return true;
}

bool LAppSQLDatabase::ReleaseMemory() {
  if (!IsIdle()) return false;
  sqlite3_db_release_memory(hDb);
  // A new size of the map makes SQLite unmap the file; the map of the
  // usual size comes back at the next read.
  return sqlite3_exec(hDb, "PRAGMA mmap_size = 0", nullptr, nullptr, nullptr) == SQLITE_OK &&
         sqlite3_exec(hDb, kFileMapSQL, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void LAppSQLDatabase::ReadThroughSmallCache(int kibibytes) {
  Exec("PRAGMA mmap_size = 0");
  Exec(("PRAGMA cache_size = -" + std::to_string(kibibytes)).c_str());
}

void LAppSQLDatabase::StopStatementsWhen(LTaskContext* context) {
  if (!hDb) return;
  pStopContext = context;
  if (!context) {
    sqlite3_progress_handler(hDb, 0, nullptr, nullptr);
    return;
  }
  // About a millisecond of work between two checks; a check is one poll.
  constexpr int kStepsBetweenChecks = 20000;
  sqlite3_progress_handler(
      hDb, kStepsBetweenChecks, [](void* task) { return static_cast<LTaskContext*>(task)->IsStopRequested() ? 1 : 0; },
      context);
}

bool LAppSQLDatabase::Open(const char* path, bool readOnly) {
  return OpenWithFlags(path, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

bool LAppSQLDatabase::OpenExisting(const char* path) { return OpenWithFlags(path, SQLITE_OPEN_READWRITE); }

int LAppSQLDatabase::Prepare(const char* sql, sqlite3_stmt** statement) {
  return sqlite3_prepare_v2(hDb, sql, static_cast<int>(std::strlen(sql)), statement, nullptr);
}

void LAppSQLDatabase::NoteResult(int result) {
  const int primary = result & 0xFF;
  if (primary == SQLITE_FULL || (primary == SQLITE_IOERR && hDb && sqlite3_system_errno(hDb) == ENOSPC))
    ++nDiskFullFailures;
}

bool LAppSQLDatabase::Exec(const char* sql) {
  if (!hDb) return false;
  const int result = sqlite3_exec(hDb, sql, nullptr, nullptr, nullptr);
  NoteResult(result);
  return result == SQLITE_OK;
}

bool LAppSQLDatabase::ExecWithBlob(const char* sql, const LBlob& blob) {
  if (!hDb) return false;
  sqlite3_stmt* statement = nullptr;
  if (Prepare(sql, &statement) != SQLITE_OK) {
    sqlite3_finalize(statement);
    return false;
  }
  const bool bound = sqlite3_bind_blob64(statement, 1, blob.pData, blob.nLength, SQLITE_STATIC) == SQLITE_OK;
  const int step = sqlite3_step(statement);
  NoteResult(step);
  const bool finalized = sqlite3_finalize(statement) == SQLITE_OK;
  return bound && (step == SQLITE_ROW || step == SQLITE_DONE) && finalized;
}

bool LAppSQLDatabase::QueryInt(const char* sql, int* out) {
  if (!hDb) return false;
  sqlite3_stmt* statement = nullptr;
  if (Prepare(sql, &statement) != SQLITE_OK) {
    sqlite3_finalize(statement);
    ++nReadFailures;
    return false;
  }
  const int step = sqlite3_step(statement);
  NoteResult(step);
  const int value = step == SQLITE_ROW ? sqlite3_column_int(statement, 0) : 0;
  const bool finalized = sqlite3_finalize(statement) == SQLITE_OK;
  const bool ok = (step == SQLITE_ROW || step == SQLITE_DONE) && finalized;
  if (ok && out) *out = value;
  if (!ok) ++nReadFailures;
  return ok;
}

// ---- LSQLQuery ----

LSQLQuery::~LSQLQuery() { Finalize(); }

void LSQLQuery::Finalize() {
  if (pStmt && bKept && pDb) {
    pDb->GiveBackStatement(pStmt, nGeneration);
  } else if (pStmt) {
    sqlite3_finalize(pStmt);
  }
  pStmt = nullptr;
  bKept = false;
  nColumns = 0;
  delete[] pColumns;
  pColumns = nullptr;
}

void LSQLQuery::Execute(LAppSQLDatabase* store, const char* sql) {
  if (!store || !store->hDb) return;
  Finalize();
  pDb = store;
  nResult = store->Prepare(sql, &pStmt);
  if (nResult != SQLITE_OK) {
    sqlite3_finalize(pStmt);
    pStmt = nullptr;
    ++store->nReadFailures;
    return;
  }
  if (!pStmt) {  // a text without a statement
    nResult = SQLITE_DONE;
    return;
  }
  StepFirst();
}

void LSQLQuery::ExecuteKept(LAppSQLDatabase* store, const char* sql, const char* parameter) {
  if (!store || !store->hDb) return;
  Finalize();
  pDb = store;
  nResult = store->TakeStatement(sql, &pStmt);
  if (nResult != SQLITE_OK) {
    ++store->nReadFailures;
    return;
  }
  bKept = true;
  nGeneration = store->nGeneration;
  if (parameter) sqlite3_bind_text(pStmt, 1, parameter, -1, SQLITE_TRANSIENT);
  StepFirst();
}

void LSQLQuery::StepFirst() {
  nResult = sqlite3_step(pStmt);
  NoteResult();
  // Counted after the step: a statement prepared before a change of the
  // schema is prepared again by it, "SELECT *" with the new columns.
  nColumns = nResult == SQLITE_ROW ? static_cast<uint64_t>(sqlite3_column_count(pStmt)) : 0;
  if (nColumns == 0) return;
  pColumns = new LSQLColumn[nColumns];
  for (uint64_t i = 0; i < nColumns; ++i) {
    const int n = static_cast<int>(i);
    CopyStringBounded(pColumns[i].szName, sqlite3_column_name(pStmt, n), kShortTextSize);
    pColumns[i].nType = sqlite3_column_type(pStmt, n);
  }
}

void LSQLQuery::Next() {
  if (!pStmt || nResult != SQLITE_ROW) return;
  nResult = sqlite3_step(pStmt);
  NoteResult();
  if (nResult != SQLITE_ROW) nColumns = 0;
}

void LSQLQuery::NoteResult() {
  if (!Failed() || !pDb) return;
  ++pDb->nReadFailures;
  pDb->NoteResult(nResult);
}

size_t LSQLQuery::GetText(uint64_t n, const char* defaultText, char out[kShortTextSize], bool* isNull) {
  if (isNull) *isNull = false;
  const char* text = defaultText;
  if (n < nColumns) {
    const unsigned char* value = sqlite3_column_text(pStmt, static_cast<int>(n));
    if (value) {
      text = reinterpret_cast<const char*>(value);
    } else if (isNull) {
      *isNull = true;
    }
  }
  return CopyStringBounded(out, text, kShortTextSize);
}

void LSQLQuery::GetString(uint64_t n, const char* defaultText, LString& out, bool* isNull) {
  if (isNull) *isNull = false;
  if (n < nColumns) {
    const int column = static_cast<int>(n);
    const unsigned char* value = sqlite3_column_text(pStmt, column);
    if (value) {
      out.AssignSubstring(reinterpret_cast<const char*>(value),
                          static_cast<uint64_t>(sqlite3_column_bytes(pStmt, column)), 0, UINT64_MAX);
      return;
    }
    if (isNull) *isNull = true;
  }
  out.Assign(defaultText);
}

namespace {

// A column as a 64-bit integer: an integer value as it is, any other value
// read from its text; the default for NULL.
int64_t ColumnInt64(sqlite3_stmt* statement, int column, int64_t defaultValue) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
      return defaultValue;
    case SQLITE_INTEGER:
      return sqlite3_column_int64(statement, column);
    default:
      return ParseInt64(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
  }
}

}  // namespace

int64_t LSQLQuery::GetInt64(uint64_t n, int64_t defaultValue) {
  if (n >= nColumns) return defaultValue;
  return ColumnInt64(pStmt, static_cast<int>(n), defaultValue);
}

int LSQLQuery::GetType(uint64_t n) {
  return n < nColumns ? sqlite3_column_type(pStmt, static_cast<int>(n)) : SQLITE_NULL;
}

void LSQLQuery::GetValues(uint64_t first, uint64_t count, LSQLValue* out) {
  for (uint64_t i = 0; i < count; ++i) {
    LSQLValue& value = out[i];
    value = LSQLValue{};
    if (first + i >= nColumns) continue;
    // The value as the statement holds it: one call into the statement per
    // column, the reads of the value itself take no lock. The statement is
    // this thread's, as every LSQLQuery is.
    sqlite3_value* stored = sqlite3_column_value(pStmt, static_cast<int>(first + i));
    value.nType = sqlite3_value_type(stored);
    if (value.nType == SQLITE_INTEGER) {
      value.nInteger = sqlite3_value_int64(stored);
    } else if (value.nType == SQLITE_TEXT) {
      const unsigned char* text = sqlite3_value_text(stored);
      value.text = {reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_value_bytes(stored))};
    }
  }
}

const char* DataFileWriteFailure(const LAppSQLDatabase* store, uint64_t diskFullBefore) {
  return store && store->nDiskFullFailures != diskFullBefore ? kDataFileDiskFull : kDataFileNotWritten;
}

// ---- LSQLStatement ----

LSQLStatement::LSQLStatement(LAppSQLDatabase* store, const char* sql) : pDb(store) {
  if (!store || !store->hDb) return;
  nGeneration = store->nGeneration;
  nResult = store->TakeStatement(sql, &pStmt);
  if (nResult != SQLITE_OK || !pStmt) {
    pStmt = nullptr;
    ++store->nReadFailures;
    return;
  }
  nResult = kSQLiteDone;
}

LSQLStatement::~LSQLStatement() {
  if (pStmt) pDb->GiveBackStatement(pStmt, nGeneration);
}

void LSQLStatement::Reset() {
  if (!pStmt) return;
  sqlite3_reset(pStmt);
  nResult = SQLITE_DONE;
}

void LSQLStatement::BindInt64(int n, int64_t value) {
  if (pStmt) sqlite3_bind_int64(pStmt, n, value);
}

void LSQLStatement::BindText(int n, const char* text) {
  if (!pStmt) return;
  if (text) {
    sqlite3_bind_text(pStmt, n, text, -1, SQLITE_TRANSIENT);
  } else {
    sqlite3_bind_null(pStmt, n);
  }
}

void LSQLStatement::BindStaticText(int n, const char* text, size_t length) {
  if (pStmt) sqlite3_bind_text64(pStmt, n, text, length, SQLITE_STATIC, SQLITE_UTF8);
}

void LSQLStatement::BindNull(int n) {
  if (pStmt) sqlite3_bind_null(pStmt, n);
}

bool LSQLStatement::Step() {
  if (!pStmt) {
    nResult = SQLITE_MISUSE;
    if (pDb) ++pDb->nReadFailures;
    return false;
  }
  nResult = sqlite3_step(pStmt);
  if (Failed()) {
    ++pDb->nReadFailures;
    pDb->NoteResult(nResult);
  }
  return nResult == SQLITE_ROW;
}

bool LSQLStatement::Run() {
  while (Step()) {
  }
  return !Failed();
}

int64_t LSQLStatement::GetInt64(int n, int64_t defaultValue) {
  return nResult == SQLITE_ROW ? ColumnInt64(pStmt, n, defaultValue) : defaultValue;
}

const char* LSQLStatement::GetText(int n) {
  const unsigned char* text = nResult == SQLITE_ROW ? sqlite3_column_text(pStmt, n) : nullptr;
  return text ? reinterpret_cast<const char*>(text) : "";
}

int LSQLStatement::GetType(int n) { return nResult == SQLITE_ROW ? sqlite3_column_type(pStmt, n) : SQLITE_NULL; }

void LSQLQuery::GetBlob(uint64_t n, LDataBuffer& out) {
  delete[] out.pData;
  out.pData = nullptr;
  out.nSize = 0;
  if (n >= nColumns) return;
  const int column = static_cast<int>(n);
  const void* bytes = sqlite3_column_blob(pStmt, column);
  const int size = sqlite3_column_bytes(pStmt, column);
  if (!bytes || size <= 0) return;
  if (!out.Allocate(static_cast<uint64_t>(size))) return;
  std::memcpy(out.pData, bytes, static_cast<size_t>(size));
  out.nSize = static_cast<uint64_t>(size);
}

void QueryFirstText(LAppSQLDatabase* store, const char* sql, const char* defaultText, char out[kShortTextSize]) {
  LSQLQuery query(store, sql);
  if (query.nColumns) {
    query.GetText(0, defaultText, out);
  } else {
    CopyStringBounded(out, defaultText, kShortTextSize);
  }
}

int64_t QueryFirstInt64(LAppSQLDatabase* store, const char* sql, int64_t defaultValue) {
  LSQLQuery query(store, sql);
  return query.nColumns ? query.GetInt64(0, defaultValue) : defaultValue;
}

namespace {

// Binds the texts to parameters 1, 2, ... and steps to the first row.
bool StepFirstBound(LSQLStatement& statement, std::initializer_list<const char*> parameters) {
  int n = 0;
  for (const char* text : parameters) statement.BindText(++n, text);
  return statement.Step();
}

}  // namespace

void QueryFirstTextBound(LAppSQLDatabase* store, const char* sql, std::initializer_list<const char*> parameters,
                         const char* defaultText, char out[kShortTextSize]) {
  LSQLStatement statement(store, sql);
  const bool value = StepFirstBound(statement, parameters) && statement.GetType(0) != kSQLiteNull;
  CopyStringBounded(out, value ? statement.GetText(0) : defaultText, kShortTextSize);
}

int64_t QueryFirstInt64Bound(LAppSQLDatabase* store, const char* sql, std::initializer_list<const char*> parameters,
                             int64_t defaultValue) {
  LSQLStatement statement(store, sql);
  if (!StepFirstBound(statement, parameters)) return defaultValue;
  return statement.GetInt64(0, defaultValue);
}

std::vector<LShortString> QueryColumnTexts(LAppSQLDatabase* store, const char* sql) {
  std::vector<LShortString> texts;
  for (LSQLQuery query(store, sql); query.nColumns; query.Next()) {
    texts.emplace_back();
    query.GetText(0, "", texts.back().szBuffer);
  }
  return texts;
}

// ---- LFileMapPause ----

LFileMapPause::LFileMapPause(LAppSQLDatabase* store) : pStore(nullptr) {
  if (!store || !store->hDb) return;
  nMapBytes = QueryFirstInt64(store, "PRAGMA mmap_size", 0);
  if (nMapBytes > 0 && sqlite3_exec(store->hDb, "PRAGMA mmap_size = 0", nullptr, nullptr, nullptr) == SQLITE_OK)
    pStore = store;
}

LFileMapPause::~LFileMapPause() {
  if (!pStore || !pStore->hDb) return;
  // Only a limit is set: the map is made again when a read needs it.
  const std::string sql = "PRAGMA mmap_size = " + std::to_string(nMapBytes);
  sqlite3_exec(pStore->hDb, sql.c_str(), nullptr, nullptr, nullptr);
}

// ---- LSQLWriteTransaction ----

LSQLWriteTransaction::LSQLWriteTransaction(LAppSQLDatabase* store) : pStore(store) {
  if (!store || !store->hDb) return;
  bNested = sqlite3_get_autocommit(store->hDb) == 0;
  bActive = store->ExecKept(bNested ? "SAVEPOINT pw_write" : "BEGIN IMMEDIATE");
}

LSQLWriteTransaction::~LSQLWriteTransaction() {
  if (bActive) Rollback();
}

bool LSQLWriteTransaction::Commit() {
  if (!bActive) return false;
  return Ended(pStore->ExecKept(bNested ? "RELEASE pw_write" : "COMMIT"));
}

bool LSQLWriteTransaction::Ended(bool committed) {
  if (committed) {
    bActive = false;
    return true;
  }
  Rollback();
  return false;
}

bool LSQLWriteTransaction::CommitWhileWaiting(const std::function<void()>& waiting, std::chrono::milliseconds every) {
  if (!bActive || bNested) return Commit();
  // Nothing on this thread uses the connection until the commit has ended:
  // its stop check and its commit hook, which would be called on the
  // other thread, are kept aside, the hook's call made here afterwards.
  LTaskContext* stopContext = pStore->pStopContext;
  pStore->StopStatementsWhen(nullptr);
  std::function<void()> committing = std::move(pStore->fnWriteCommitting);
  std::atomic<bool> hookCalled{false};
  pStore->fnWriteCommitting = [&hookCalled] { hookCalled = true; };
  bool committed = false;
  try {
    std::future<bool> writer = std::async(std::launch::async, [store = pStore] { return store->ExecKept("COMMIT"); });
    if (waiting) waiting();
    while (writer.wait_for(every) != std::future_status::ready)
      if (waiting) waiting();
    committed = writer.get();
  } catch (const std::system_error&) {
    // No thread could be started: the commit is made here, unpainted.
    committed = pStore->ExecKept("COMMIT");
  }
  pStore->fnWriteCommitting = std::move(committing);
  pStore->StopStatementsWhen(stopContext);
  if (hookCalled && pStore->fnWriteCommitting) pStore->fnWriteCommitting();
  return Ended(committed);
}

void LSQLWriteTransaction::Rollback() {
  bActive = false;
  if (bNested) {
    // SQLite's rollback hook sees whole transactions only.
    ++pStore->nRollbacks;
    pStore->ExecKept("ROLLBACK TO pw_write");
    pStore->ExecKept("RELEASE pw_write");
  } else if (sqlite3_get_autocommit(pStore->hDb) == 0) {
    pStore->ExecKept("ROLLBACK");
  }
  // A write the file refused (a full disk, an I/O error) ends SQLite's
  // transaction with its journal left behind, which only the next read of
  // the file plays back. That read is made now: the file gets its old size
  // and content back, and the journal and the room it took are gone at
  // once, not whenever the program next reads the book.
  if (sqlite3_get_autocommit(pStore->hDb) != 0) pStore->ExecKept("PRAGMA schema_version");
}
