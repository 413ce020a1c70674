// The routines every table object shares (LAppTable.h): live records,
// protected columns and new keys.
#include "datastore/LAppTable.h"

#include "foundation/LFormat.h"

// Each routine works through the object's one table and answers with a bool. A new row takes two
// calls on the same record: StartNewRecord obtains the key, and SaveNewRecord later writes the row
// and hands the key out. ProtectTextColumns instead walks the table with its own record.
bool LAppTable::GetLiveRecordOf(LTransaction& record, const char* key, bool deletedByDefault, bool includeDeleted) {
  if (!table.FindByKey(record, key)) return false;
  if (includeDeleted || !record.GetBool("Deleted", deletedByDefault)) return true;
  LTransaction blank;
  record.TakeFrom(blank);
  return false;
}

bool LAppTable::ProtectTextColumns(const char* const* columns, size_t count) {
  bool written = true;
  {
    LTransaction record;
    LRecordCursor cursor(&table, record);
    while (record.pStore) {
      char text[kShortTextSize];
      // The text read is discarded; the call matters for what it changes in the record, which Save
      // then writes.
      for (size_t i = 0; i < count; ++i) record.GetProtectedField(columns[i], text);
      // One failed write makes the result false, but the remaining rows are still tried.
      if (!record.Save()) written = false;
      cursor.Next(record);
    }
  }
  return written;
}

bool LAppTable::StartNewRecord(LTransaction& record) {
  table.NewRecord(record);
  if (record.szKey[0]) return true;
  record.Reset();
  return false;
}

bool LAppTable::SaveNewRecord(LTransaction& record, char keyOut[kShortTextSize]) {
  const bool saved = record.Save();
  CopyStringBounded(keyOut, saved ? record.szKey : "", kShortTextSize);
  return saved;
}
