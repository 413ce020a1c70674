// The generic table accessor: rows found by key, cursors, new keys from
// RecordKeys and records written back (LSQLTable.h).
#include "datastore/LSQLTable.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>

#include "foundation/LThread.h"

namespace {

// Guards reading and advancing RecordKeys for every thread of the process;
// the write transaction does the same for other processes.
LLockObject& KeyAllocationLock() {
  static LLockObject lock;
  return lock;
}

// The value of a field as quoted SQL text, or "?" for a blob.
void AppendFieldValue(LString& sql, const LRecordField* field) {
  if (field->bBlob) {
    sql.Append("?");
  } else {
    AppendFormat(sql, "'%Q'", field->strValue.c_str());
  }
}

}  // namespace

bool LRecordStore::Write(LTransaction& record) { return pTable->Write(record); }

bool ExecFormattedSQL(LAppSQLDatabase* store, const char* format, const LFormatArg* args) {
  LString sql;
  FormatString(sql, format, args);
  return store && store->Exec(sql.c_str());
}

// ---- Key allocation ----

void LSQLTable::AllocateKey(char out[kShortTextSize]) {
  out[0] = '\0';
  LString select;
  FormatString(select, "SELECT NextKey FROM RecordKeys WHERE ListName = '%Q'", szTable);

  LAutoLock guard(KeyAllocationLock());
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return;

  char current[kShortTextSize] = {};
  bool found = false;
  {
    LSQLQuery query(pStore, select.c_str());
    if (query.nColumns) {
      found = true;
      query.GetText(0, "", current);
    }
  }

  bool written = false;
  if (found) {
    if (!current[0]) return;  // an empty NextKey hands out nothing
    const auto value = static_cast<int32_t>(std::strtol(current, nullptr, 10));
    const uint32_t next = static_cast<uint32_t>(value) + 1U;
    char nextText[kShortTextSize];
    SNPrintf(nextText, sizeof nextText, "%u", next);
    written = ExecFormattedSQL(pStore, "UPDATE RecordKeys SET NextKey = '%Q' WHERE ListName = '%Q'",
                               nextText, szTable);
  } else {
    CopyStringBounded(current, "1", sizeof current);
    written =
        pStore->Exec("CREATE TABLE IF NOT EXISTS RecordKeys (ListName VARCHAR(255), NextKey "
                     "VARCHAR(255))") &&
        ExecFormattedSQL(pStore, "INSERT INTO RecordKeys (ListName, NextKey) VALUES ('%Q', '2')",
                         szTable);
  }
  if (written && transaction.Commit()) CopyStringBounded(out, current, kShortTextSize);
}

// ---- Finding rows ----

bool LSQLTable::FindByKey(LTransaction& record, const char* key) {
  record.Reset();
  LString sql;
  FormatString(sql, "SELECT * FROM %s WHERE %s = '%Q'%s", szTable, szKeyColumn, key, szKeyWhere);
  LSQLQuery query(pStore, sql.c_str());
  if (!query.nColumns) return false;
  record.pStore = new LRecordStore(this);
  LoadRow(query, record);
  return true;
}

void LSQLTable::FindOrCreate(LTransaction& record, const char* key) {
  if (FindByKey(record, key)) return;
  record.pStore = new LRecordStore(this);
  CopyStringBounded(record.szKey, key, sizeof record.szKey);
}

void LSQLTable::NewRecord(LTransaction& record) {
  record.Reset();
  record.pStore = new LRecordStore(this);
  char key[kShortTextSize];
  AllocateKey(key);
  record.SetKey(key);
}

bool LSQLTable::KeyExists(const char* key) {
  LString sql;
  FormatString(sql, "SELECT COUNT(*) FROM %s WHERE %s = '%Q'%s", szTable, szKeyColumn, key,
               szKeyWhere);
  int count = 0;
  return pStore && pStore->QueryInt(sql.c_str(), &count) && count > 0;
}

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
  LString sql;
  const LRecordField* blobField = nullptr;
  const bool keyChanged =
      record.szStoredKey[0] && std::strcmp(record.szKey, record.szStoredKey) != 0;

  if (record.szStoredKey[0]) {
    FormatString(sql, "UPDATE %s SET", szTable);
    bool first = true;
    if (keyChanged) {
      AppendFormat(sql, " %s = '%Q'", szKeyColumn, record.szKey);
      first = false;
    }
    for (LRecordField* f = record.lstFields.pHead; f; f = f->pNext) {
      if (!f->bChanged) continue;
      f->bChanged = false;
      if (f->bNull) continue;
      AppendFormat(sql, "%s%s = ", first ? " " : ",", f->szName);
      AppendFieldValue(sql, f);
      if (f->bBlob) blobField = f;
      first = false;
    }
    AppendFormat(sql, " WHERE %s = '%Q'%s", szKeyColumn, record.szStoredKey, szKeyWhere);
  } else {
    FormatString(sql, "INSERT INTO %s (", szTable);
    const char* separator = "";
    if (record.szKey[0]) {
      sql.Append(szKeyColumn);
      separator = ", ";
    }
    if (szInsertColumns[0]) {
      AppendFormat(sql, "%s%s", separator, szInsertColumns);
      separator = ", ";
    }
    for (const LRecordField* f = record.lstFields.pHead; f; f = f->pNext) {
      if (f->bNull) continue;
      AppendFormat(sql, "%s%s", separator, f->szName);
      separator = ", ";
    }
    sql.Append(") VALUES (");
    separator = "";
    if (record.szKey[0]) {
      AppendFormat(sql, "'%Q'", record.szKey);
      separator = ", ";
    }
    if (szInsertValues[0]) {
      AppendFormat(sql, "%s%s", separator, szInsertValues);
      separator = ", ";
    }
    for (LRecordField* f = record.lstFields.pHead; f; f = f->pNext) {
      if (f->bNull) continue;
      sql.Append(separator);
      AppendFieldValue(sql, f);
      if (f->bBlob) blobField = f;
      f->bChanged = false;
      separator = ", ";
    }
    sql.Append(")");
  }

  const bool written =
      pStore && (blobField ? pStore->ExecWithBlob(sql.c_str(), LBlob{blobField->blob.pData,
                                                                    blobField->blob.nLength})
                           : pStore->Exec(sql.c_str()));
  // The stored key follows the key only when the row really is stored under
  // it, so that a failed INSERT is tried again by the next write instead of
  // turning into an UPDATE of a row that does not exist.
  if (written && record.szKey[0])
    CopyStringBounded(record.szStoredKey, record.szKey, sizeof record.szStoredKey);
  return written;
}

// ---- Cursor ----

LRecordCursor::LRecordCursor(LSQLTable* table, LTransaction& record) : pTable(table) {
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
