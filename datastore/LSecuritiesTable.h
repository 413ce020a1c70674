// The Securities table: securities by name, new, changed and deleted ones.
#pragma once

#include <cstdint>

#include "datastore/LAppTable.h"

class LSecuritiesTable : public LAppTable {
 public:
  explicit LSecuritiesTable(LDataStore* store) : LAppTable(store, "Securities") {}

  // The security unless it is deleted (an empty Deleted counts as deleted).
  bool GetLiveRecord(LTransaction& record, const char* key, bool includeDeleted = false);

  // Names are compared exactly (letter case counts) and are unique among
  // live securities.

  // The key of the live security of exactly that name; 0 when there is none.
  int FindIdByName(const char* name);
  // Adds a live security unless a live one has that name (then false,
  // nothing written and an empty key); the new key goes to keyOut.
  bool AddSecurity(char keyOut[kShortTextSize], const char* name, const char* symbol, int64_t price);
  // Rewrites the live security's name, symbol and price; false when it is
  // missing or another live security has that name.
  bool UpdateSecurity(const char* key, const char* name, const char* symbol, int64_t price);
  // Marks the live security deleted; the investments keep its key.
  bool DeleteSecurity(const char* key);
  // Whether the live security's name, or else its symbol, contains the text,
  // letter case ignored.
  bool NameOrSymbolContains(const char* key, const char* text);
};
