// The SplitTransactions table's routines (LSplitTransactionsTable.h): the
// live split line and its deletion.
#include "datastore/LSplitTransactionsTable.h"

bool LSplitTransactionsTable::GetLiveRecord(LTransaction& record, const char* key) {
  return GetLiveRecordOf(record, key, false, false);
}

bool LSplitTransactionsTable::MarkDeleted(const char* key) {
  LTransaction line;
  if (!GetLiveRecord(line, key)) return false;
  line.SetString("Deleted", "1");
  return line.Save();
}
