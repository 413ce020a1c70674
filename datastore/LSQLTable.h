// The generic table accessor: finds a row by its key and loads it into a
// record object, walks a table with a cursor, tests for a key, starts new
// records under keys allocated from the RecordKeys table, and writes records
// back as an UPDATE of their changed fields or an INSERT of a new row. Every
// value is bound as text (a blob as bytes) to a statement the connection
// keeps; the column types of the data file decide what is stored.
#pragma once

#include "datastore/LRecord.h"
#include "datastore/LSQLDatabase.h"
#include "foundation/LFormat.h"

class LSQLTable;

// A record's link to its table. Created by the accessor, owned by the record.
class LRecordStore {
 public:
  LSQLTable* pTable;  // not owned; must outlive the record

  explicit LRecordStore(LSQLTable* table) : pTable(table) {}
  virtual ~LRecordStore() = default;
  virtual bool Write(LTransaction& record);
};

class LSQLTable {
 public:
  LDataStore* pStore;                         // not owned
  const char* szTable;                        // a literal
  const char* szKeyColumn;                    // "ID" for every table of the program
  char szKeyWhere[kShortTextSize] = {};       // appended to statements by key
  char szSelectWhere[kShortTextSize] = {};    // appended to the cursor's SELECT
  char szInsertColumns[kShortTextSize] = {};  // extra INSERT columns
  char szInsertValues[kShortTextSize] = {};   // their values, in that order

  LSQLTable(LDataStore* store, const char* table, const char* keyColumn = "ID")
      : pStore(store), szTable(table), szKeyColumn(keyColumn) {}
  virtual ~LSQLTable() = default;
  LSQLTable(const LSQLTable&) = delete;
  LSQLTable& operator=(const LSQLTable&) = delete;

  // The next key of this table from RecordKeys ("1" for the first), or the
  // empty text when it could not be allocated. A key is handed out only once
  // RecordKeys holds the next one, so no two rows ever get the same key.
  virtual void AllocateKey(char out[kShortTextSize]);
  // The same for a run of count keys in a row, for writers of many rows:
  // the first of them goes to out. False (and the empty text) when they
  // could not be allocated or would pass the largest 32-bit key.
  bool AllocateKeys(int count, char out[kShortTextSize]);

  // Resets the record, then loads the row with the key and links the record
  // to this table. False (record empty, no link) when there is no such row.
  bool FindByKey(LTransaction& record, const char* key);
  // As FindByKey; without a row the record is linked with the key and no
  // stored key, so that setting a field and writing inserts a row with it.
  void FindOrCreate(LTransaction& record, const char* key);
  // Resets the record, links it and gives it a newly allocated key; the row
  // is inserted when the record is written (also with no field set). With
  // no key allocated the record stays unmodified and nothing is inserted.
  void NewRecord(LTransaction& record);
  bool KeyExists(const char* key);
  // UPDATE of the changed fields of a stored row, or INSERT of a new one.
  // The changed flags are cleared; the result is the statement's.
  bool Write(LTransaction& record);
  // Fills the record from the query's current row: the key column gives the
  // key and stored key, every other column a field at the head of the list.
  void LoadRow(LSQLQuery& query, LTransaction& record);
};

// A run of new keys of a table for a writer of many rows: the keys n calls
// of AllocateKey would give, handed out one by one inside the caller's
// write transaction, with RecordKeys read at the first key and written once
// by Finish. Outside a write transaction, or when NextKey is not a plain
// positive number, each key comes from AllocateKey.
class LKeyRun {
 public:
  explicit LKeyRun(LSQLTable* table) : pTable(table) {}
  LKeyRun(const LKeyRun&) = delete;
  LKeyRun& operator=(const LKeyRun&) = delete;

  // The next key into out; false (and the empty text) when none could be
  // had.
  bool Next(char out[kShortTextSize]);
  // Writes RecordKeys past the last key handed out (nothing when none was);
  // false when that write failed.
  bool Finish();

 private:
  enum class Mode { kUnread, kRun, kOneByOne };
  LSQLTable* pTable;  // not owned
  Mode eMode = Mode::kUnread;
  int64_t nNext = 0;   // the next key of the run
  bool bUsed = false;  // a key of the run was handed out
};

// Forward cursor over all rows of a table:
//
//   LTransaction record;
//   LRecordCursor* cursor = new LRecordCursor(&accounts.table, record);
//   while (record.pStore) { ...; cursor->Next(record); }
//   delete cursor;
//
// A record changed in the loop is written when the cursor moves on.
class LRecordCursor {
 public:
  LSQLTable* pTable;
  LSQLQuery query;

  LRecordCursor(LSQLTable* table, LTransaction& record);
  virtual ~LRecordCursor() = default;
  LRecordCursor(const LRecordCursor&) = delete;
  LRecordCursor& operator=(const LRecordCursor&) = delete;

  // Saves the record, then loads the next row into it; after the last row
  // the record is reset (no link), which ends the loop.
  virtual void Next(LTransaction& record);
};

// Formats a statement with the typed formatter (values through %Q) and runs
// it; true on success.
bool ExecFormattedSQL(LAppSQLDatabase* store, const char* format, const LFormatArg* args);
template <LFormatValue... A>
inline bool ExecFormattedSQL(LAppSQLDatabase* store, const char* format, const A&... args) {
  auto a = MakeFormatArgs(args...);
  return ExecFormattedSQL(store, format, a.data());
}
