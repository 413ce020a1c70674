// The program's settings as a two-level registry over the preference service
// (foundation/LPreferenceDomain.h): a value is addressed by a section and a
// key joined by a slash ("Email/SMTPUserName"); sections may themselves be
// paths ("PushNotifications/5/"). Values are texts: numbers in decimal, flags
// as "1" and "0". Every write reaches the disk before the call returns.
//
// Secret values are protected: enciphered with Blowfish under the built-in
// settings key, base64-encoded, and stored under the key name with "__" in
// front.
#pragma once

#include <cstdint>

#include "foundation/LString.h"

// Whose preferences: the program always works on the current user's.
enum LPreferenceUser : int { kPreferenceCurrentUser = 0 };

// Size of a full key name buffer (section, '/', key).
constexpr size_t kProfileKeyNameSize = 520;

// A handle on a key path, for walking its subkeys.
struct LProfileKey {
  LPreferenceUser nUser = kPreferenceCurrentUser;
  char szName[kShortTextSize] = {};
  char szPath[kShortTextSize] = {};  // ends in '/'

  // True when path + name has at least one entry directly below it.
  bool HasSubKey(const char* name) const;
  // The handle of the subkey: the same user, the name (at most 259
  // characters) and the path "<path>/<name>/" (one '/' between them).
  void OpenSubKey(const char* name, LProfileKey* out) const;
  // The first subkey named 1, 2, 3, ... that holds nothing yet: neither a
  // value at its path nor entries below it.
  void FindFreeNumberedSubKey(LProfileKey* out) const;
};

// section + "/" + key, or section + key when the section ends in '/' (at
// most 519 characters).
void MakeProfileKeyName(char out[kProfileKeyNameSize], const char* section, const char* key);

// The value into 260 bytes (cut before an incomplete UTF-8 character) and
// true; when absent, the default (cut at 259 bytes) and false.
bool GetProfileString(LPreferenceUser user, const char* section, const char* key, const char* defaultValue,
                      char out[kShortTextSize]);
bool GetCurrentUserProfileString(const char* section, const char* key, const char* defaultValue,
                                 char out[kShortTextSize]);
// The whole value and true; when absent, the default and false.
bool GetProfileLongString(LPreferenceUser user, const char* section, const char* key, const char* defaultValue,
                          LString& out);

// Sets the value (a null value removes it) and writes it through. False when
// it could not be stored.
bool WriteProfileString(LPreferenceUser user, const char* section, const char* key, const char* value);
bool SetProfileString(const char* section, const char* key, const char* value);
// Writes the integer as decimal text.
bool SetProfileInt(const char* section, const char* key, int value);

// The value read as a base-10 integer (leading blanks and a sign allowed,
// stopping at the first other character); the default when absent or empty.
int GetProfileInt(const char* section, const char* key, int defaultValue);
// The same as a saturating signed 64-bit integer.
int64_t GetProfileInt64(const char* section, const char* key, int64_t defaultValue);
// The value read as a decimal number with '.' (a text with commas and no
// point has its commas read as points); the default when absent or empty.
double GetProfileDouble(const char* section, const char* key, double defaultValue);

// Removes the value and writes that through.
bool DeleteProfileValue(LPreferenceUser user, const char* section, const char* key);
// True when the full key name has a value.
bool ProfileKeyExists(LPreferenceUser user, const char* keyName);
// True when section/key has a value for the current user.
bool ProfileValueExists(const char* section, const char* key);

// The last component of a key path, one trailing '/' ignored: "A/B/" gives B.
void GetLastKeyComponent(char out[kShortTextSize], const char* keyPath);
// Gives every prefix of the path that ends in '/' ("A/" and "A/B/" of
// "A/B/C") an entry whose value is its last component, unless it has one,
// so the path can be enumerated. Returns true.
bool CreateProfileKeyPath(LPreferenceUser user, const char* keyPath);
// The smallest first component below the prefix that sorts after `after`
// (case-insensitive; an empty `after` gives the smallest). Called first with
// "" and then with each previous answer, it walks the subkeys in
// case-insensitive order. False when there is none.
bool GetNextProfileSubKey(LPreferenceUser user, const char* prefix, const char* after, char out[kShortTextSize]);
// The next entry directly under section/subsection (or the section alone when
// the subsection is empty), from *index on in the key list: its name below
// that path, without a trailing '/'. True when found, *index left on it (add
// one to go on); false with *index past the end.
bool EnumProfileValue(LPreferenceUser user, char out[kShortTextSize], uint64_t* index, const char* section,
                      const char* subsection);

// The protected form of the text: base64 (76-character lines, '=' padding) of
// the Blowfish encipherment, under the settings key, of the text and its NUL
// padded with zero bytes to a multiple of 8. Empty for a null or empty text.
void EncryptProfileSecret(LString& out, const char* text);
// The plain text back from the protected form, in place (nothing for "").
void DecryptProfileSecret(char text[kShortTextSize]);
// Stores the protected form under "__" + key for the current user.
bool WriteProfileSecret(const char* section, const char* key, const char* text);
// Reads "__" + key for the current user ("" when absent) and deciphers it.
void GetProfileSecret(const char* section, const char* key, char out[kShortTextSize]);

// Writes section/key = value into another program of the same maker: the
// domain is the maker's prefix of this program's bundle identifier followed
// by the program's name, all lower-cased.
bool WriteProfileStringForApp(LPreferenceUser user, const char* program, const char* section, const char* key,
                              const char* value);
