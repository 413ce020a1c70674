// The PayAccounts table's routines (LPayAccountsTable.h): the live payee
// and new ones.
#include "datastore/LPayAccountsTable.h"

#include "foundation/LFormat.h"

bool LPayAccountsTable::GetLiveRecord(LTransaction& record, const char* key, bool includeDeleted) {
  return GetLiveRecordOf(record, key, true, includeDeleted);
}

bool LPayAccountsTable::AddPayee(char keyOut[kShortTextSize], const char* name, const char* notes, bool deleted) {
  keyOut[0] = '\0';
  // The name is bound, so quotes in it need no escaping. Deleted payees don't count, which frees
  // their names for new ones. The test also applies when the new payee is itself to be added as
  // deleted.
  if (QueryFirstInt64Bound(pStore, "SELECT COUNT(*) FROM PayAccounts WHERE PayName = ?1 AND Deleted = 0", {name}, 0) >
      0)
    return false;
  LTransaction payee;
  if (!StartNewRecord(payee)) return false;
  payee.SetString("PayName", name);
  payee.SetString("Notes", notes);
  payee.SetString("Deleted", deleted ? "1" : "0");
  return SaveNewRecord(payee, keyOut);
}
