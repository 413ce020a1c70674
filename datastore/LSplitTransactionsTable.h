// The SplitTransactions table: the split lines of a transaction.
#pragma once

#include "datastore/LAppTable.h"

class LSplitTransactionsTable : public LAppTable {
 public:
  explicit LSplitTransactionsTable(LDataStore* store) : LAppTable(store, "SplitTransactions") {}

  // A split line counts as live unless its Deleted flag is set.
  bool GetLiveRecord(LTransaction& record, const char* key);
  // Sets the live line's Deleted flag; false when it is missing.
  bool MarkDeleted(const char* key);
};
