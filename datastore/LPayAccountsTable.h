// The PayAccounts table: the payees.
#pragma once

#include "datastore/LAppTable.h"

// A look-up by name that runs for every line of an import, with the name
// bound to ?1, a fixed text the connection keeps prepared: the first live
// payee of the name, by rowid (the PayName index gives it without a scan).
constexpr const char* kLivePayeeByNameSQL =
    "SELECT ID FROM PayAccounts WHERE PayName = ?1 AND Deleted = 0 ORDER BY rowid LIMIT 1";

class LPayAccountsTable : public LAppTable {
 public:
  explicit LPayAccountsTable(LDataStore* store) : LAppTable(store, "PayAccounts") {}

  // The payee unless it is deleted (an empty Deleted counts as deleted).
  bool GetLiveRecord(LTransaction& record, const char* key, bool includeDeleted = false);
  // Adds a payee unless a live payee has that name (then false and an empty
  // key); the new key goes to keyOut.
  bool AddPayee(char keyOut[kShortTextSize], const char* name, const char* notes, bool deleted);
};
