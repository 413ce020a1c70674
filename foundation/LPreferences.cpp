// The program's settings by section and key over the preference service,
// with protected values (LPreferences.h).
#include "foundation/LPreferences.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/LBlowFish.h"
#include "foundation/LCodecs.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"
#include "foundation/LPreferenceDomain.h"
#include "foundation/LSystemUtils.h"

namespace {

// The program's own preference domain: its bundle identifier.
const char* AppDomain() { return GetMainBundle()->strIdentifier.c_str(); }

// Joins section and key into one full name and looks that up in the program's domain. When the key
// is missing, value is left as it was.
bool ReadValue(const char* section, const char* key, LString& value) {
  char name[kProfileKeyNameSize];
  MakeProfileKeyName(name, section, key);
  return PreferenceGetValue(AppDomain(), name, value);
}

// "__" + key, the name of a protected value.
void MakeSecretKeyName(char out[kShortTextSize], const char* key) {
  // The prefix keeps a protected value apart from a plain one with the same key in the same
  // section.
  SNPrintf(out, kShortTextSize, "__%s", key ? key : "");
}

// A value of the program's domain that is present and not empty, for the
// number readers.
bool ReadNumberText(const char* section, const char* key, LString& text) {
  // An empty stored value counts as missing here, so the number readers answer it with their
  // default.
  return ReadValue(section, key, text) && !text.IsEmpty();
}

// The component of key after the prefix, up to its next '/' (at most 259
// characters); false when the key does not start with the prefix (ignoring
// case) or nothing follows it.
bool ComponentAfterPrefix(const char* key, const char* prefix, size_t prefixLength, char out[kShortTextSize]) {
  // With the prefix "Reports/", the key "Reports/Tax/Year" gives "Tax". The prefix should end in
  // '/': "Rep" would give "orts".
  if (strncasecmp(key, prefix, prefixLength) != 0) return false;
  CopyUntilDelimiter(key + prefixLength, "/", out);
  return *out != '\0';
}

}  // namespace

// ---- Key names and handles ----

void MakeProfileKeyName(char out[kProfileKeyNameSize], const char* section, const char* key) {
  if (!section) section = "";
  if (!key) key = "";
  const size_t n = std::strlen(section);
  // "Reports" and "Reports/" both lead to "Reports/Year"; an empty section leads to "/Year".
  SNPrintf(out, kProfileKeyNameSize, n && section[n - 1] == '/' ? "%s%s" : "%s/%s", section, key);
}

// Fills in out without touching the stored settings. The new path ends in '/', so "Accounts/" and
// "1" make "Accounts/1/". out must be another object than this one, since its path is formatted
// from this one's.
void LProfileKey::OpenSubKey(const char* name, LProfileKey* out) const {
  out->nUser = nUser;
  CopyStringBounded(out->szName, name, sizeof out->szName);
  const size_t n = std::strlen(szPath);
  SNPrintf(out->szPath, sizeof out->szPath, n && szPath[n - 1] == '/' ? "%s%s/" : "%s/%s/", szPath, name);
}

// Tries 1, 2, 3 and so on, so a gap left by a removed key is used again. Nothing is reserved:
// until something is written under the key found, a second call finds the same number.
void LProfileKey::FindFreeNumberedSubKey(LProfileKey* out) const {
  for (unsigned n = 1;; ++n) {
    char name[kShortTextSize];
    SNPrintf(name, sizeof name, "%u", n);
    OpenSubKey(name, out);
    // The entry that CreateProfileKeyPath writes for "Accounts/1/" is enough to take the number 1,
    // even with no values below it.
    if (!ProfileKeyExists(nUser, out->szPath) && !HasSubKey(name)) return;
  }
}

// One hit is enough, so the search starts at index 0 and the name it finds is dropped.
bool LProfileKey::HasSubKey(const char* name) const {
  char entry[kShortTextSize];
  uint64_t index = 0;
  return EnumProfileValue(nUser, entry, &index, szPath, name);
}

void GetLastKeyComponent(char out[kShortTextSize], const char* keyPath) {
  char path[kShortTextSize];
  CopyStringBounded(path, keyPath, sizeof path);
  const size_t n = std::strlen(path);
  // Takes off one closing '/', so that "Accounts/1/" gives "1" and not the empty text behind the
  // last slash. A path without any slash comes back whole.
  if (n && path[n - 1] == '/') path[n - 1] = '\0';
  const char* slash = std::strrchr(path, '/');
  CopyStringBounded(out, slash ? slash + 1 : path, kShortTextSize);
}

// ---- Reading ----

bool GetProfileLongString(LPreferenceUser, const char* section, const char* key, const char* defaultValue,
                          LString& out) {
  // A value stored as the empty text counts as found, unlike in the number readers.
  if (ReadValue(section, key, out)) return true;
  out.Assign(defaultValue);
  return false;
}

bool GetProfileString(LPreferenceUser user, const char* section, const char* key, const char* defaultValue,
                      char out[kShortTextSize]) {
  LString value;
  // The default is not needed in value: when the key is missing, it is copied straight to out
  // below.
  if (GetProfileLongString(user, section, key, nullptr, value)) {
    StrlcpyUTF8(out, value.c_str(), kShortTextSize);
    return true;
  }
  CopyStringBounded(out, defaultValue, kShortTextSize);
  return false;
}

bool GetCurrentUserProfileString(const char* section, const char* key, const char* defaultValue,
                                 char out[kShortTextSize]) {
  return GetProfileString(kPreferenceCurrentUser, section, key, defaultValue, out);
}

int GetProfileInt(const char* section, const char* key, int defaultValue) {
  LString text;
  if (!ReadNumberText(section, key, text)) return defaultValue;
  // A present text that is not a number gives 0, not the default; "12abc" gives 12.
  return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

int64_t GetProfileInt64(const char* section, const char* key, int64_t defaultValue) {
  LString text;
  return ReadNumberText(section, key, text) ? ParseInt64(text.c_str()) : defaultValue;
}

double GetProfileDouble(const char* section, const char* key, double defaultValue) {
  LString text;
  if (!ReadNumberText(section, key, text)) return defaultValue;
  double value = 0;
  ParseDoubleCommaOrPoint(text.c_str(), &value);
  return value;
}

// Takes the full name as stored, with no section to join. An entry with an empty value exists too,
// which matters for the entries that stand for key paths.
bool ProfileKeyExists(LPreferenceUser, const char* keyName) {
  LString value;
  return keyName && PreferenceGetValue(AppDomain(), keyName, value);
}

bool ProfileValueExists(const char* section, const char* key) {
  LString value;
  return ReadValue(section, key, value);
}

// ---- Writing ----

bool WriteProfileString(LPreferenceUser, const char* section, const char* key, const char* value) {
  char name[kProfileKeyNameSize];
  MakeProfileKeyName(name, section, key);
  // A null value removes the entry; DeleteProfileValue relies on this.
  return PreferenceSetValue(AppDomain(), name, value);
}

bool SetProfileString(const char* section, const char* key, const char* value) {
  return WriteProfileString(kPreferenceCurrentUser, section, key, value);
}

bool SetProfileInt(const char* section, const char* key, int value) {
  // Room enough for the longest int: "-2147483648" is 11 characters and the NUL.
  char text[16];
  SNPrintf(text, sizeof text, "%d", value);
  return SetProfileString(section, key, text);
}

// Removing a key that is not there succeeds as well, since the domain then needs no change.
bool DeleteProfileValue(LPreferenceUser user, const char* section, const char* key) {
  return WriteProfileString(user, section, key, nullptr);
}

bool WriteProfileStringForApp(LPreferenceUser, const char* program, const char* section, const char* key,
                              const char* value) {
  // The maker's prefix of this program's identifier: "com.maker." of
  // "com.maker.program".
  const char* own = AppDomain();
  const char* lastDot = std::strrchr(own, '.');
  LString domain;
  // The + 1 keeps the dot: with "com.maker.program" as own identifier, the program "Other" gets
  // the domain "com.maker.other" once lowered. An identifier without a dot adds no prefix.
  domain.Append(own, lastDot ? static_cast<uint64_t>(lastDot - own + 1) : 0);
  domain.Append(program ? program : "");
  MakeLowerInPlace(domain.pBuffer);
  char name[kProfileKeyNameSize];
  MakeProfileKeyName(name, section, key);
  return PreferenceSetValue(domain.c_str(), name, value);
}

// ---- Key paths and enumeration ----

bool CreateProfileKeyPath(LPreferenceUser user, const char* keyPath) {
  if (!keyPath) return true;
  const char* start = keyPath;
  while (*start == '/') ++start;
  const char* component = start;
  // Writes one entry per prefix that ends in '/', with the component's name as its value:
  // "/Accounts/1/" gives "Accounts/" = "Accounts" and "Accounts/1/" = "1". Text after the last '/'
  // gets no entry, so a path must end in '/' to be made whole.
  for (const char* p = start; *p; ++p) {
    if (*p != '/' || p[1] == '/') continue;  // the last '/' of a run ends the prefix
    const uint64_t prefixLength = static_cast<uint64_t>(p + 1 - start);
    // For "A//B/" the first prefix keeps both slashes, "A//", but its value is just "A".
    const char* componentEnd = p;
    while (componentEnd > component && componentEnd[-1] == '/') --componentEnd;
    LString prefix, value;
    prefix.Append(start, prefixLength);
    value.Append(component, static_cast<uint64_t>(componentEnd - component));
    // An entry already present keeps its value. A failed write does not change the result, which
    // is true in every case.
    if (!ProfileKeyExists(user, prefix.c_str())) PreferenceSetValue(AppDomain(), prefix.c_str(), value.c_str());
    component = p + 1;
  }
  return true;
}

bool GetNextProfileSubKey(LPreferenceUser, const char* prefix, const char* after, char out[kShortTextSize]) {
  // Lists the components below a prefix without keeping a position: the caller passes the last
  // answer as after and gets the next one in order, ignoring case. For "A/Bob/x", "A/amy/y" and
  // "A/Bob/z" under "A/", the answers are "amy", then "Bob", then false. Values directly under the
  // prefix are listed too.
  if (!prefix) prefix = "";
  if (!after) after = "";
  LStringList keys;
  // The result can go unchecked: a failed call leaves the list empty, and nothing is found.
  PreferenceGetKeyList(AppDomain(), keys);
  const size_t prefixLength = std::strlen(prefix);
  char best[kShortTextSize] = "";
  bool found = false;
  for (uint64_t i = 0; i < keys.Count(); ++i) {
    char rest[kShortTextSize];
    if (!ComponentAfterPrefix(keys[i], prefix, prefixLength, rest)) continue;
    if (strcasecmp(rest, after) == 0) continue;
    if (*after && strcasecmp(rest, after) < 0) continue;
    if (!found || strcasecmp(rest, best) < 0) {
      CopyStringBounded(best, rest, sizeof best);
      found = true;
    }
  }
  // Written after the loop, so out may be the same buffer as after; it stays untouched when
  // nothing is left.
  if (found) CopyStringBounded(out, best, kShortTextSize);
  return found;
}

bool EnumProfileValue(LPreferenceUser, char out[kShortTextSize], uint64_t* index, const char* section,
                      const char* subsection) {
  char name[kProfileKeyNameSize];
  if (subsection && *subsection)
    MakeProfileKeyName(name, section, subsection);
  else
    CopyStringBounded(name, section, sizeof name);
  // Without a name there is nothing to list. The section should come without a closing '/',
  // because the loop expects the slash right after the name.
  if (!*name) return false;
  const size_t nameLength = std::strlen(name);
  LStringList keys;
  PreferenceGetKeyList(AppDomain(), keys);
  // On a hit *index stays on that key, so the caller must add one before asking for the next. It
  // counts positions in the whole key list, which shift when keys are added or removed between
  // calls.
  for (; *index < keys.Count(); ++*index) {
    const char* key = keys[*index];
    // The slash test keeps "Reports2/Year" out of "Reports". It comes second because equal
    // beginnings prove that the key is long enough to be read at nameLength.
    if (strncasecmp(key, name, nameLength) != 0 || key[nameLength] != '/') continue;
    const char* rest = key + nameLength + 1;
    const char* slash = std::strchr(rest, '/');
    // Under "Reports", "Reports/Year" gives "Year" and "Reports/Tax/" gives "Tax", while
    // "Reports/Tax/Rate" lies one level too deep.
    if (slash && slash[1] != '\0') continue;
    CopyStringBounded(out, rest, kShortTextSize);
    // Drops the closing slash; the limit keeps the write inside out when the name was cut.
    if (slash) out[std::min<size_t>(static_cast<size_t>(slash - rest), kShortTextSize - 1)] = '\0';
    return true;
  }
  return false;
}

// ---- Protected values ----

void EncryptProfileSecret(LString& out, const char* text) {
  out.Clear();
  if (!text || !*text) return;
  LBlowFish cipher;
  cipher.SetKey(GetBuiltInSettingsKey());
  const size_t length = std::strlen(text);
  // The cipher works on blocks of 8 bytes. The NUL always goes in, so 7 characters take 8 bytes
  // and 8 characters take 16.
  std::vector<uint8_t> block((length + 1 + 7) / 8 * 8, 0);  // the text, its NUL, zero padding
  std::memcpy(block.data(), text, length);
  cipher.Encrypt(block.data(), block.size());
  Base64EncodeToString(block.data(), block.size(), out, 0);
}

// Works in place: the buffer holds the stored text on entry and the plain text on return. An empty
// text stays empty.
void DecryptProfileSecret(char text[kShortTextSize]) {
  if (!*text) return;
  LDataBuffer decoded;
  const uint64_t n = Base64Decode(text, std::strlen(text), decoded);
  // 12 decoded bytes get 16 + 1; with none decoded, the single NUL still makes a valid empty text.
  std::vector<uint8_t> block((n + 7) / 8 * 8 + 1, 0);  // zero-filled to whole blocks, and a NUL
  if (n) std::memcpy(block.data(), decoded.pData, n);
  LBlowFish cipher;
  cipher.SetKey(GetBuiltInSettingsKey());
  // The last byte is left out of the decryption, so it remains a NUL and ends the copy below
  // whatever the blocks turn into.
  cipher.Decrypt(block.data(), block.size() - 1);
  CopyStringBounded(text, reinterpret_cast<const char*>(block.data()), kShortTextSize);
}

bool WriteProfileSecret(const char* section, const char* key, const char* text) {
  LString protectedText;
  EncryptProfileSecret(protectedText, text);
  char name[kShortTextSize];
  MakeSecretKeyName(name, key);
  return SetProfileString(section, name, protectedText.c_str());
}

void GetProfileSecret(const char* section, const char* key, char out[kShortTextSize]) {
  char name[kShortTextSize];
  MakeSecretKeyName(name, key);
  // A missing entry gives "", which the decryption passes through unchanged.
  GetCurrentUserProfileString(section, name, "", out);
  DecryptProfileSecret(out);
}
