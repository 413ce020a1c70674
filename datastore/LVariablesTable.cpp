// The Variables table's plain and secure values (LVariablesTable.h).
#include "datastore/LVariablesTable.h"

#include <cstring>

#include "foundation/LFormat.h"
#include "foundation/LSystemUtils.h"

namespace {

// Random letters of a secure value are filled up to this length.
constexpr size_t kSecureFrameLength = 25;

}  // namespace

// The default is used twice: copied out when no row exists, and handed to GetString as the
// column's own fallback.
void LVariablesTable::GetValue(const char* name, const char* defaultText, char out[kShortTextSize]) {
  LTransaction record;
  if (table.FindByKey(record, name)) {
    record.GetString("Value", defaultText, out);
  } else {
    CopyStringBounded(out, defaultText, kShortTextSize);
  }
}

// Writing a name again replaces its value, since the row is looked up before one is created.
bool LVariablesTable::SetValue(const char* name, const char* text) {
  LTransaction record;
  table.FindOrCreate(record, name);
  record.SetString("Value", text);
  return record.Save();
}

int LVariablesTable::GetIntValue(const char* name, int defaultValue) {
  LTransaction record;
  if (!table.FindByKey(record, name)) return defaultValue;
  return record.GetInt("Value", defaultValue);
}

bool LVariablesTable::SetIntValue(const char* name, int value) {
  LTransaction record;
  table.FindOrCreate(record, name);
  record.SetInt("Value", value);
  return record.Save();
}

bool LVariablesTable::SetSecureValue(const char* name, const char* key, const char* text) {
  LTransaction record;
  record.cipher.SetKey(key);
  table.FindOrCreate(record, name);

  const size_t length = StringLength(text);
  LString framed;
  if (length < kSecureFrameLength) {
    // The letter runs from 'A' for 0 to 'Y' for 24, so it can't be mistaken for the second '$' of
    // a long value. "abc" becomes "$D", "abc" and 22 random letters.
    char head[3] = {'$', static_cast<char>('A' + length), '\0'};
    char filler[kSecureFrameLength + 1];
    MakeRandomLetters(filler, kSecureFrameLength - length);
    framed.Append(head);
    framed.Append(text ? text : "");
    framed.Append(filler);
  } else {
    char bounded[kShortTextSize];
    SNPrintf(bounded, sizeof bounded, "$$%s", text);
    framed.Assign(bounded);
  }
  record.SetEncryptedField("Value", framed.c_str());
  return record.Save();
}

bool LVariablesTable::GetSecureValue(const char* name, const char* key, char out[kShortTextSize]) {
  out[0] = '\0';
  LTransaction record;
  record.cipher.SetKey(key);
  if (!table.FindByKey(record, name)) return true;

  LString whole;
  record.GetEncryptedField("Value", whole);
  char framed[kShortTextSize];
  CopyStringBounded(framed, whole.c_str(), sizeof framed);
  // Text that deciphers to nothing also fails here, whereas a missing row has already returned
  // true.
  if (framed[0] != '$') return false;
  if (framed[1] == '$') {
    CopyStringBounded(out, framed + 2, kShortTextSize);
    return true;
  }
  size_t length = framed[1] > 'A' ? static_cast<size_t>(framed[1] - 'A') : 0;
  // A lone "$" counts as nothing available, which keeps strlen from starting beyond the
  // terminator.
  const size_t available = framed[1] ? std::strlen(framed + 2) : 0;
  // The letter may claim more than was stored, so the copy stops at the text's end. It then fits
  // out, which is as large as framed.
  if (length > available) length = available;
  std::memcpy(out, framed + 2, length);
  out[length] = '\0';
  return true;
}
