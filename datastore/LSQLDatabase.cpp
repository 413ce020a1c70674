// The connection to SQLite, the query and the prepared statement, the write
// transaction and the paths of the data files (LSQLDatabase.h).
#include "datastore/LSQLDatabase.h"

#include <sqlite3.h>

#include <cstring>

#include "foundation/LLocaleFormat.h"

static_assert(kSQLiteRow == SQLITE_ROW && kSQLiteDone == SQLITE_DONE &&
              kSQLiteInteger == SQLITE_INTEGER);

namespace {

// Time SQLite waits for a database that another connection has locked.
constexpr int kBusyTimeoutMs = 20000;

// The most the page cache of a connection holds: 64 MiB.
constexpr const char* kPageCacheSQL = "PRAGMA cache_size = -65536";

}  // namespace

// ---- LAppSQLDatabase ----

LAppSQLDatabase::~LAppSQLDatabase() { Close(); }

void LAppSQLDatabase::Close() {
  if (hDb) sqlite3_close_v2(hDb);
  hDb = nullptr;
}

bool LAppSQLDatabase::OpenWithFlags(const char* path, int flags) {
  Close();
  if (!path) return false;
  const bool opened = sqlite3_open_v2(path, &hDb, flags, nullptr) == SQLITE_OK &&
                      sqlite3_busy_timeout(hDb, kBusyTimeoutMs) == SQLITE_OK;
  // A page cache that holds a whole book, so that walks over an account's
  // rows in date order read each page from the file once (pages are taken
  // as they are read: a small file uses little of it).
  if (opened) sqlite3_exec(hDb, kPageCacheSQL, nullptr, nullptr, nullptr);
  if (!opened) Close();
  return opened;
}

bool LAppSQLDatabase::Open(const char* path, bool readOnly) {
  return OpenWithFlags(path,
                       readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

bool LAppSQLDatabase::OpenExisting(const char* path) {
  return OpenWithFlags(path, SQLITE_OPEN_READWRITE);
}

int LAppSQLDatabase::Prepare(const char* sql, sqlite3_stmt** statement) {
  return sqlite3_prepare_v2(hDb, sql, static_cast<int>(std::strlen(sql)), statement, nullptr);
}

bool LAppSQLDatabase::Exec(const char* sql) {
  if (!hDb) return false;
  return sqlite3_exec(hDb, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool LAppSQLDatabase::ExecWithBlob(const char* sql, const LBlob& blob) {
  if (!hDb) return false;
  sqlite3_stmt* statement = nullptr;
  if (Prepare(sql, &statement) != SQLITE_OK) {
    sqlite3_finalize(statement);
    return false;
  }
  const bool bound = sqlite3_bind_blob64(statement, 1, blob.pData, blob.nLength, SQLITE_STATIC) ==
                     SQLITE_OK;
  const int step = sqlite3_step(statement);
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
  if (pStmt) sqlite3_finalize(pStmt);
  pStmt = nullptr;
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
  nColumns = static_cast<uint64_t>(sqlite3_column_count(pStmt));
  nResult = sqlite3_step(pStmt);
  NoteResult();
  if (nResult != SQLITE_ROW) nColumns = 0;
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
  if (Failed() && pDb) ++pDb->nReadFailures;
}

size_t LSQLQuery::GetText(uint64_t n, const char* defaultText, char out[kShortTextSize],
                          bool* isNull) {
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
                          static_cast<uint64_t>(sqlite3_column_bytes(pStmt, column)), 0,
                          UINT64_MAX);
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

// ---- LSQLStatement ----

LSQLStatement::LSQLStatement(LAppSQLDatabase* store, const char* sql) : pDb(store) {
  if (!store || !store->hDb) return;
  nResult = store->Prepare(sql, &pStmt);
  if (nResult != SQLITE_OK || !pStmt) {
    sqlite3_finalize(pStmt);
    pStmt = nullptr;
    ++store->nReadFailures;
  }
}

LSQLStatement::~LSQLStatement() { sqlite3_finalize(pStmt); }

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

bool LSQLStatement::Step() {
  if (!pStmt) {
    nResult = SQLITE_MISUSE;
    if (pDb) ++pDb->nReadFailures;
    return false;
  }
  nResult = sqlite3_step(pStmt);
  if (Failed()) ++pDb->nReadFailures;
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

int LSQLStatement::GetType(int n) {
  return nResult == SQLITE_ROW ? sqlite3_column_type(pStmt, n) : SQLITE_NULL;
}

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

void QueryFirstText(LAppSQLDatabase* store, const char* sql, const char* defaultText,
                    char out[kShortTextSize]) {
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

std::vector<LShortString> QueryColumnTexts(LAppSQLDatabase* store, const char* sql) {
  std::vector<LShortString> texts;
  for (LSQLQuery query(store, sql); query.nColumns; query.Next()) {
    texts.emplace_back();
    query.GetText(0, "", texts.back().szBuffer);
  }
  return texts;
}

// ---- LSQLWriteTransaction ----

LSQLWriteTransaction::LSQLWriteTransaction(LAppSQLDatabase* store) : pStore(store) {
  if (!store || !store->hDb) return;
  bNested = sqlite3_get_autocommit(store->hDb) == 0;
  bActive = store->Exec(bNested ? "SAVEPOINT pw_write" : "BEGIN IMMEDIATE");
}

LSQLWriteTransaction::~LSQLWriteTransaction() {
  if (bActive) Rollback();
}

bool LSQLWriteTransaction::Commit() {
  if (!bActive) return false;
  if (pStore->Exec(bNested ? "RELEASE pw_write" : "COMMIT")) {
    bActive = false;
    return true;
  }
  Rollback();
  return false;
}

void LSQLWriteTransaction::Rollback() {
  bActive = false;
  if (bNested) {
    pStore->Exec("ROLLBACK TO pw_write");
    pStore->Exec("RELEASE pw_write");
  } else if (sqlite3_get_autocommit(pStore->hDb) == 0) {
    pStore->Exec("ROLLBACK");
  }
}
