// The Variables table: named values, plain and secure.
#pragma once

#include "datastore/LAppTable.h"

// Named values: plain ones and the enciphered ("secure") values of the
// online-banking credentials.
class LVariablesTable : public LAppTable {
 public:
  explicit LVariablesTable(LDataStore* store) : LAppTable(store, "Variables") {}

  // The row's Value, or the default when there is no row.
  void GetValue(const char* name, const char* defaultText, char out[kShortTextSize]);
  bool SetValue(const char* name, const char* text);
  int GetIntValue(const char* name, int defaultValue);
  bool SetIntValue(const char* name, int value);
  // A secure value is stored encrypted under the record key re-keyed with
  // the given key, framed so that a wrong key shows: "$", the letter 'A' +
  // length, the value and random letters up to 27 characters; or "$$" and a
  // value longer than 24 characters (cut at 259 in all).
  bool SetSecureValue(const char* name, const char* key, const char* text);
  // True with the value, or with the empty text when there is no row; false
  // with the empty text when the stored value does not decipher with the key.
  bool GetSecureValue(const char* name, const char* key, char out[kShortTextSize]);
};
