// The generic table accessor: rows found by key, cursors, new keys from
// RecordKeys and records written back (LSQLTable.h).
#include "datastore/LSQLTable.h"

#include <sqlite3.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/LLocaleFormat.h"
#include "foundation/LThread.h"

namespace {

// Guards reading and advancing RecordKeys for every thread of the process;
// the write transaction does the same for other processes.
LLockObject& KeyAllocationLock() {
  // The local static is built on the first call, and C++ makes that first call thread-safe. The
  // same lock serves every table and every store, so two tables never allocate at the same moment
  // either.
  static LLockObject lock;
  return lock;
}

}  // namespace

bool LRecordStore::Write(LTransaction& record) { return pTable->Write(record); }

// The text is built even when store is null; only running it needs the store, and a null one gives
// false.
bool ExecFormattedSQL(LAppSQLDatabase* store, const char* format, const LFormatArg* args) {
  LString sql;
  FormatString(sql, format, args);
  return store && store->Exec(sql.c_str());
}

// ---- Key allocation ----

void LSQLTable::AllocateKey(char out[kShortTextSize]) { AllocateKeys(1, out); }

// Reads NextKey, stores it moved on by count and hands back the old value. With NextKey "7" and
// count 3, out becomes "7", RecordKeys holds "10", and the caller owns 7, 8 and 9. The early
// returns leave without Commit and with out empty.
bool LSQLTable::AllocateKeys(int count, char out[kShortTextSize]) {
  out[0] = '\0';
  if (count < 1) return false;
  // The lock is declared before the transaction, so it is taken first and, as locals are destroyed
  // in reverse order, released only after the transaction object is gone.
  LAutoLock guard(KeyAllocationLock());
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;

  char current[kShortTextSize] = {};
  bool found = false;
  {
    // The inner block ends this SELECT before RecordKeys is written and the transaction committed;
    // only the copy in current outlives it.
    LSQLStatement query(pStore, "SELECT NextKey FROM RecordKeys WHERE ListName = ?1");
    query.BindText(1, szTable);
    // A file without the RecordKeys table reads as one without the row.
    if (query.Step()) {
      found = true;
      CopyStringBounded(current, query.GetText(0), sizeof current);
    }
  }

  bool written = false;
  if (found) {
    if (!current[0]) return false;  // an empty NextKey hands out nothing
    const auto value = static_cast<int32_t>(std::strtol(current, nullptr, 10));
    // A run of keys stays within the positive keys.
    if (count > 1 && (value < 1 || value > INT32_MAX - count)) return false;
    // Unsigned arithmetic keeps the sum defined past the signed range, which a single key can
    // reach: 2147483647 is handed out and "2147483648" stored.
    const uint32_t next = static_cast<uint32_t>(value) + static_cast<uint32_t>(count);
    char nextText[kShortTextSize];
    SNPrintf(nextText, sizeof nextText, "%u", next);
    LSQLStatement update(pStore, "UPDATE RecordKeys SET NextKey = ?1 WHERE ListName = ?2");
    update.BindText(1, nextText);
    update.BindText(2, szTable);
    written = update.Run();
  } else {
    // Without a row the run starts at 1. Count 3 gives the keys 1, 2 and 3 and stores "4". The
    // table is created inside the same transaction as its row, and IF NOT EXISTS covers the case
    // where only the row is absent.
    CopyStringBounded(current, "1", sizeof current);
    char nextText[kShortTextSize];
    SNPrintf(nextText, sizeof nextText, "%d", count + 1);
    written =
        pStore->Exec(
            "CREATE TABLE IF NOT EXISTS RecordKeys (ListName VARCHAR(255), NextKey "
            "VARCHAR(255))") &&
        ExecFormattedSQL(pStore, "INSERT INTO RecordKeys (ListName, NextKey) VALUES ('%Q', '%Q')", szTable, nextText);
  }
  // The key reaches out only after the commit, so a caller cannot hold a key whose successor was
  // not stored.
  if (!written || !transaction.Commit()) return false;
  CopyStringBounded(out, current, kShortTextSize);
  return true;
}

// ---- Runs of keys ----

bool LKeyRun::Next(char out[kShortTextSize]) {
  out[0] = '\0';
  LDataStore* store = pTable->pStore;
  // The mode is settled once, at the first key. It falls to one by one at once and is raised to a
  // run only if every test below passes. sqlite3_get_autocommit returns 0 while a transaction is
  // open, which the run needs because RecordKeys stays behind until Finish.
  if (eMode == Mode::kUnread) {
    eMode = Mode::kOneByOne;
    if (store && store->hDb && sqlite3_get_autocommit(store->hDb) == 0) {
      LSQLStatement query(store, "SELECT NextKey FROM RecordKeys WHERE ListName = ?1");
      query.BindText(1, pTable->szTable);
      if (query.Step()) {
        // Only a plain decimal number reads back as the same text.
        const char* text = query.GetText(0);
        const int64_t value = ParseInt64(text);
        char canonical[kShortTextSize];
        SNPrintf(canonical, sizeof canonical, "%lld", static_cast<long long>(value));
        // Text such as "007" cannot equal the printed form of a number, so it stays with
        // AllocateKey.
        if (value > 0 && value < INT32_MAX && std::strcmp(canonical, text) == 0) {
          eMode = Mode::kRun;
          nNext = value;
        }
      }
      // A failed read gives no key for this call. eMode then stays at kOneByOne, so a later call
      // asks AllocateKey.
      if (query.Failed()) return false;
    }
  }
  // AllocateKey is virtual, so a derived table's own allocation applies here. It reports failure
  // only through the empty text.
  if (eMode == Mode::kOneByOne) {
    pTable->AllocateKey(out);
    return out[0] != '\0';
  }
  // The last key of a run is 2147483646, so the number Finish writes never passes INT32_MAX.
  if (nNext >= INT32_MAX) return false;
  // Only nNext moves here. Until Finish runs, RecordKeys still holds the old number and
  // AllocateKey on the same table would hand out the same keys, so the two must not be mixed.
  SNPrintf(out, kShortTextSize, "%lld", static_cast<long long>(nNext++));
  bUsed = true;
  return true;
}

// Must run before the caller commits. If the run began at 5 and gave 5, 6 and 7, it stores "8". A
// failed update leaves bUsed set, so the call can be repeated; after success the run can go on
// from nNext, and a further Finish writes only if another key was taken.
bool LKeyRun::Finish() {
  if (eMode != Mode::kRun || !bUsed) return true;
  char next[kShortTextSize];
  SNPrintf(next, sizeof next, "%lld", static_cast<long long>(nNext));
  LSQLStatement update(pTable->pStore, "UPDATE RecordKeys SET NextKey = ?1 WHERE ListName = ?2");
  update.BindText(1, next);
  update.BindText(2, pTable->szTable);
  if (!update.Run()) return false;
  bUsed = false;
  return true;
}

// ---- Finding rows ----

bool LSQLTable::FindByKey(LTransaction& record, const char* key) {
  record.Reset();
  std::string sql = "SELECT * FROM ";
  // The key is bound, but the names and szKeyWhere are joined in as SQL, so szKeyWhere has to
  // begin with its own space and operator.
  sql.append(szTable).append(" WHERE ").append(szKeyColumn).append(" = ?1").append(szKeyWhere);
  LSQLQuery query;
  query.ExecuteKept(pStore, sql.c_str(), key);
  if (!query.nColumns) return false;
  record.pStore = new LRecordStore(this);
  LoadRow(query, record);
  return true;
}

// FindByKey has already reset the record when it returns false. Filling szKey but not szStoredKey
// is what makes Write choose an INSERT.
void LSQLTable::FindOrCreate(LTransaction& record, const char* key) {
  if (FindByKey(record, key)) return;
  record.pStore = new LRecordStore(this);
  CopyStringBounded(record.szKey, key, sizeof record.szKey);
}

// RecordKeys moves on here, before the row exists, so a record that is never saved normally leaves
// a gap in the keys.
void LSQLTable::NewRecord(LTransaction& record) {
  record.Reset();
  record.pStore = new LRecordStore(this);
  char key[kShortTextSize];
  AllocateKey(key);
  record.SetKey(key);
}

// COUNT gives one row even for no match, so a false Step means the query failed. Callers see that
// as a missing key.
bool LSQLTable::KeyExists(const char* key) {
  std::string sql = "SELECT COUNT(*) FROM ";
  sql.append(szTable).append(" WHERE ").append(szKeyColumn).append(" = ?1").append(szKeyWhere);
  LSQLStatement count(pStore, sql.c_str());
  count.BindText(1, key);
  return count.Step() && count.GetInt64(0, 0) > 0;
}

// Adds fields without emptying the list, so the caller clears it beforehand. Fields end up in
// reverse column order, which does no harm because Write names each column.
void LSQLTable::LoadRow(LSQLQuery& query, LTransaction& record) {
  for (uint64_t n = 0; n < query.nColumns; ++n) {
    const LSQLColumn& column = query.pColumns[n];
    if (std::strcmp(column.szName, szKeyColumn) == 0) {
      query.GetText(n, "", record.szKey);
      CopyStringBounded(record.szStoredKey, record.szKey, sizeof record.szStoredKey);
      continue;
    }
    auto* field = new LRecordField;
    CopyStringBounded(field->szName, column.szName, sizeof field->szName);
    if (column.nType == SQLITE_BLOB) {
      LDataBuffer bytes;
      query.GetBlob(n, bytes);
      field->bBlob = true;
      // The field takes over the buffer. Clearing bytes.pData below keeps the local object from
      // releasing memory the field now holds.
      field->blob.pData = reinterpret_cast<char*>(bytes.pData);
      field->blob.nLength = bytes.nSize;
      bytes.pData = nullptr;
    } else {
      query.GetString(n, "", field->strValue);
    }
    record.lstFields.AddHead(field);
  }
}

// ---- Writing ----

bool LSQLTable::Write(LTransaction& record) {
  // The text names the columns and holds a parameter for each value, so
  // that writes of the same columns of a table share one kept statement.
  const bool stored = record.szStoredKey[0] != '\0';
  // A changed key is written by SET while WHERE still looks for the stored one. Going from "5" to
  // "9" with a changed Memo gives "SET ID = ?, Memo = ? WHERE ID = ?", bound as "9", the memo and
  // "5".
  const bool keyChanged = stored && std::strcmp(record.szKey, record.szStoredKey) != 0;
  std::string sql;
  sql.reserve(256);
  if (stored) {
    sql.append("UPDATE ").append(szTable).append(" SET");
    const char* separator = " ";
    if (keyChanged) {
      sql.append(separator).append(szKeyColumn).append(" = ?");
      separator = ", ";
    }
    for (const LRecordField* f = record.lstFields.pHead; f; f = f->pNext) {
      if (!f->bChanged || f->bNull) continue;
      sql.append(separator).append(f->szName).append(" = ?");
      separator = ", ";
    }
    sql.append(" WHERE ").append(szKeyColumn).append(" = ?").append(szKeyWhere);
  } else {
    sql.append("INSERT INTO ").append(szTable).append(" (");
    const char* separator = "";
    if (record.szKey[0]) {
      sql.append(szKeyColumn);
      separator = ", ";
    }
    if (szInsertColumns[0]) {
      sql.append(separator).append(szInsertColumns);
      separator = ", ";
    }
    // An INSERT takes each field that is not null, changed or not, whereas the UPDATE above takes
    // only changed ones.
    for (const LRecordField* f = record.lstFields.pHead; f; f = f->pNext) {
      if (f->bNull) continue;
      sql.append(separator).append(f->szName);
      separator = ", ";
    }
    sql.append(") VALUES (");
    separator = "";
    if (record.szKey[0]) {
      sql.append("?");
      separator = ", ";
    }
    // szInsertValues goes in as SQL text. It must match szInsertColumns one for one and hold no
    // parameter of its own, as that would shift the binds below.
    if (szInsertValues[0]) {
      sql.append(separator).append(szInsertValues);
      separator = ", ";
    }
    for (const LRecordField* f = record.lstFields.pHead; f; f = f->pNext) {
      if (f->bNull) continue;
      sql.append(separator).append("?");
      separator = ", ";
    }
    sql.append(")");
  }

  sqlite3_stmt* statement = nullptr;
  const uint64_t generation = pStore ? pStore->nGeneration : 0;
  if (pStore) pStore->TakeStatement(sql.c_str(), &statement);
  // The values in the order of the parameters; the changed flags are
  // cleared as the text above was made, whether or not the statement runs.
  int n = 0;
  // SQLITE_STATIC makes SQLite use the record's own memory instead of a copy, so the record must
  // stay untouched until the step is done.
  auto bind = [&](const char* text, size_t length) {
    if (statement) sqlite3_bind_text64(statement, ++n, text, length, SQLITE_STATIC, SQLITE_UTF8);
  };
  auto bindField = [&](const LRecordField* f) {
    if (!statement) return;
    if (f->bBlob) {
      sqlite3_bind_blob64(statement, ++n, f->blob.pData, f->blob.nLength, SQLITE_STATIC);
    } else {
      bind(f->strValue.c_str(), f->strValue.nLength);
    }
  };
  // Parameters are numbered by position, so these loops must skip the same fields in the same
  // order as the ones that built the text.
  if (stored) {
    if (keyChanged) bind(record.szKey, std::strlen(record.szKey));
    for (LRecordField* f = record.lstFields.pHead; f; f = f->pNext) {
      if (!f->bChanged) continue;
      f->bChanged = false;
      if (!f->bNull) bindField(f);
    }
    bind(record.szStoredKey, std::strlen(record.szStoredKey));
  } else {
    if (record.szKey[0]) bind(record.szKey, std::strlen(record.szKey));
    for (LRecordField* f = record.lstFields.pHead; f; f = f->pNext) {
      if (f->bNull) continue;
      bindField(f);
      f->bChanged = false;
    }
  }
  bool written = false;
  if (statement) {
    const int result = sqlite3_step(statement);
    pStore->NoteResult(result);
    // An UPDATE that matches no row also ends in SQLITE_DONE, so true means the statement ran, not
    // that a row changed.
    written = result == SQLITE_DONE;
    pStore->GiveBackStatement(statement, generation);
  }
  // The stored key follows the key only when the row really is stored under
  // it, so that a failed INSERT is tried again by the next write instead of
  // turning into an UPDATE of a row that does not exist.
  if (written && record.szKey[0]) CopyStringBounded(record.szStoredKey, record.szKey, sizeof record.szStoredKey);
  return written;
}

// ---- Cursor ----

LRecordCursor::LRecordCursor(LSQLTable* table, LTransaction& record) : pTable(table) {
  // szSelectWhere directly follows the table name and so needs a leading space. A found row is
  // loaded over whatever the record holds, so pass a fresh record.
  LString sql;
  FormatString(sql, "SELECT * FROM %s%s", table->szTable, table->szSelectWhere);
  query.Execute(table->pStore, sql.c_str());
  if (query.nColumns) {
    record.pStore = new LRecordStore(table);
    table->LoadRow(query, record);
  } else {
    record.Reset();
  }
}

// The save comes first because FreeFields drops the changed values. The link to the table is kept
// from row to row and goes only with the final Reset.
void LRecordCursor::Next(LTransaction& record) {
  record.Save();
  record.FreeFields();
  query.Next();
  if (query.nColumns) {
    pTable->LoadRow(query, record);
  } else {
    record.Reset();
  }
}
