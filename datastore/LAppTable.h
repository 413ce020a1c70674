// The base of the per-table objects: each routine that touches a table
// builds one on its stack over the document's store. Each wraps an LSQLTable
// (key column "ID") and adds the routines of its table; the table classes
// have a header each (gathered by LAppTables.h). The tables Misc and
// AccountTypes are reached through a plain LAppTable:
//
//   LAppTable misc(store, "Misc");
//   LTransaction options;
//   misc.table.FindByKey(options, "Options");
#pragma once

#include <cstddef>

#include "datastore/LRecord.h"
#include "datastore/LSQLTable.h"

// Live rows in SQL conditions. The tables whose empty Deleted flag counts as
// deleted (Accounts, PayAccounts, Securities, Investments) take live rows as
// "Deleted = 0"; the others (Transactions, Categories, Budgets, ...) read the
// flag as a number the way LTransaction::GetBool does, an empty or missing
// flag being 0.
constexpr const char* kLiveWhenZero = "Deleted = 0";
constexpr const char* kLiveUnlessSet = "IFNULL(CAST(Deleted AS INTEGER), 0) = 0";

class LAppTable {
 public:
  LDataStore* pOwnedStore = nullptr;  // closed and deleted with the object; usually null
  LSQLTable table;
  LDataStore* pStore;

  LAppTable(LDataStore* store, const char* tableName) : table(store, tableName), pStore(store) {}
  ~LAppTable() { delete pOwnedStore; }
  LAppTable(const LAppTable&) = delete;
  LAppTable& operator=(const LAppTable&) = delete;

 protected:
  // FindByKey; unless deleted rows are wanted, a row whose Deleted flag
  // (read with the table's default for an empty value) is set counts as
  // absent: the record is emptied in place, keeping its link, and the result
  // is false.
  bool GetLiveRecordOf(LTransaction& record, const char* key, bool deletedByDefault, bool includeDeleted);
  // Reads the columns of every row with GetProtectedField, so that plain
  // values are written back in protected form; true when every write did.
  bool ProtectTextColumns(const char* const* columns, size_t count);
  // NewRecord; false (and the record reset) when no key could be allocated,
  // so that nothing is ever inserted without a key.
  bool StartNewRecord(LTransaction& record);
  // Saves a new record and copies its key to keyOut (the empty text when the
  // write failed); the write's result.
  bool SaveNewRecord(LTransaction& record, char keyOut[kShortTextSize]);
};
