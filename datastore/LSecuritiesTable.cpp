// The Securities table's routines (LSecuritiesTable.h): the live security,
// securities by name, new, changed and deleted ones.
#include "datastore/LSecuritiesTable.h"

#include <cstring>

#include "foundation/LFormat.h"

// Reads and changes rows of Securities, where deleting only sets a flag. Rewriting, deleting and
// text matching first load the row through GetLiveRecord, so a missing or deleted key ends them
// before anything else is done with it. Adding and rewriting open the write transaction before
// they test the name, since the test and the save are separate steps and unique live names rest on
// nothing coming between them.
bool LSecuritiesTable::GetLiveRecord(LTransaction& record, const char* key, bool includeDeleted) {
  return GetLiveRecordOf(record, key, true, includeDeleted);
}

int LSecuritiesTable::FindIdByName(const char* name) {
  const LString sql = StringPrintf("SELECT ID FROM Securities WHERE SecurityName = '%Q' AND Deleted = 0 LIMIT 1", name);
  const int64_t id = QueryFirstInt64(pStore, sql.c_str(), 0);
  // A key too large for an int gives 0 instead of a truncated number.
  return id > 0 && id <= INT32_MAX ? static_cast<int>(id) : 0;
}

bool LSecuritiesTable::AddSecurity(char keyOut[kShortTextSize], const char* name, const char* symbol, int64_t price) {
  keyOut[0] = '\0';
  // The name test and the insert hold the write lock together.
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive() || FindIdByName(name) != 0) return false;
  LTransaction row;
  if (!StartNewRecord(row)) return false;
  row.SetString("SecurityName", name);
  row.SetString("Symbol", symbol);
  row.SetInt64("Price", price);
  row.SetString("Deleted", "0");
  char key[kShortTextSize];
  if (!SaveNewRecord(row, key) || !transaction.Commit()) return false;
  // Copied only after the commit, so a failed add leaves keyOut empty.
  CopyStringBounded(keyOut, key, kShortTextSize);
  return true;
}

bool LSecuritiesTable::UpdateSecurity(const char* key, const char* name, const char* symbol, int64_t price) {
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;
  // Leaves out the security's own row, so that a new price can be saved under an unchanged name.
  const LString sql = StringPrintf(
      "SELECT COUNT(*) FROM Securities WHERE SecurityName = '%Q' AND Deleted = 0 AND ID != '%Q'", name, key);
  // The fallback of 1 makes an unreadable count refuse the change, as a taken name does.
  if (QueryFirstInt64(pStore, sql.c_str(), 1) != 0) return false;
  LTransaction row;
  if (!GetLiveRecord(row, key)) return false;
  row.SetString("SecurityName", name);
  row.SetString("Symbol", symbol);
  row.SetInt64("Price", price);
  return row.Save() && transaction.Commit();
}

bool LSecuritiesTable::DeleteSecurity(const char* key) {
  LTransaction row;
  if (!GetLiveRecord(row, key)) return false;
  row.SetString("Deleted", "1");
  return row.Save();
}

bool LSecuritiesTable::NameOrSymbolContains(const char* key, const char* text) {
  LTransaction row;
  if (!GetLiveRecord(row, key)) return false;
  char wanted[kShortTextSize], value[kShortTextSize];
  CopyStringBounded(wanted, text, sizeof wanted);
  MakeLowerInPlace(wanted);
  for (const char* column : {"SecurityName", "Symbol"}) {
    row.GetString(column, "", value);
    // An empty text is found in any value, so it matches every live security.
    if (std::strstr(MakeLowerInPlace(value), wanted)) return true;
  }
  return false;
}
