// The login password's stored forms, its checks, its writes with the
// re-keying of the online-banking values, the conversion of the reversible
// form, and the recovery codes (LPasswordStore.h). OpenSSL 3 supplies the
// slow hash, the random bytes and the constant-time compare.
#include "datastore/LPasswordStore.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "datastore/LAccountsTable.h"
#include "datastore/LSecretWipe.h"
#include "datastore/LVariablesTable.h"
#include "foundation/LFormat.h"

namespace {

// The opening '$' is what IsHashedPasswordText looks for. The array's size counts the terminating
// zero, so the prefix length is taken as sizeof - 1.
constexpr const char kHashPrefix[] = "$pbkdf2-sha256$";
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;
// A stored count outside these two bounds is refused before any hashing, so a damaged text can't
// start an endless derivation. The upper bound also keeps the casts to int in Derive within range.
constexpr long kLeastIterations = 1000;
constexpr long kMostIterations = 10000000;
// The Variables rows of the recovery code.
constexpr const char* kRecoveryHashName = "PasswordRecoveryCode";
constexpr const char* kRecoveryTimeName = "PasswordRecoveryTime";
// The letters of recovery codes: no 0/O, 1/I to mistake for each other.
constexpr char kCodeAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
// IssueRecoveryCode picks a letter with the low five bits of a random byte. With exactly 32
// letters each is equally likely and the index can't leave the table.
static_assert(sizeof kCodeAlphabet - 1 == 32, "five bits a letter");

// Shared by the whole process; both password writers call it while their transaction is still
// open.
void (*g_rekeyHook)() = nullptr;

// The buffer needs 2n + 1 characters. The byte 0x3f gives "3f".
void ToHex(const unsigned char* bytes, size_t n, char* out) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (size_t i = 0; i < n; ++i) {
    out[2 * i] = kDigits[bytes[i] >> 4];
    out[2 * i + 1] = kDigits[bytes[i] & 15];
  }
  out[2 * n] = '\0';
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Exactly 2n lower-case hexadecimal digits, then the end or a '$'.
bool FromHex(const char* text, unsigned char* out, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const int high = HexDigit(text[2 * i]);
    // The second digit is read only when the first was one, so a text that ends early is never
    // read past its terminator.
    const int low = high < 0 ? -1 : HexDigit(text[2 * i + 1]);
    if (low < 0) return false;
    out[i] = static_cast<unsigned char>(high * 16 + low);
  }
  return text[2 * n] == '\0' || text[2 * n] == '$';
}

// The password's length is taken with strlen, and the iterations must already fit an int.
bool Derive(const char* password, const unsigned char* salt, long iterations, unsigned char out[kHashBytes]) {
  return PKCS5_PBKDF2_HMAC(password, static_cast<int>(std::strlen(password)), salt, static_cast<int>(kSaltBytes),
                           static_cast<int>(iterations), EVP_sha256(), static_cast<int>(kHashBytes), out) == 1;
}

// The hashed form with the salt and iterations given.
bool HashWith(const char* password, const unsigned char salt[kSaltBytes], long iterations, LString& out) {
  unsigned char hash[kHashBytes];
  if (!Derive(password, salt, iterations, hash)) return false;
  char saltHex[2 * kSaltBytes + 1], hashHex[2 * kHashBytes + 1];
  ToHex(salt, kSaltBytes, saltHex);
  ToHex(hash, kHashBytes, hashHex);
  OPENSSL_cleanse(hash, sizeof hash);
  char text[kShortTextSize];
  // At the largest iteration count this is 15 + 8 + 1 + 32 + 1 + 64 = 121 characters, so a buffer
  // of fewer than 122 would cut the hash.
  SNPrintf(text, sizeof text, "%s%ld$%s$%s", kHashPrefix, iterations, saltHex, hashHex);
  out.Assign(text);
  return true;
}

// Equal texts, compared in time that depends on their lengths only.
bool SameText(const char* a, const char* b) {
  const size_t n = std::strlen(a);
  // The length test must come first: it guarantees that b has the n bytes the compare reads.
  return n == std::strlen(b) && CRYPTO_memcmp(a, b, n) == 0;
}

// The Misc row "Options" with the table it is linked to (the record goes,
// and is written when modified, before the table).
struct LOptionsRow {
  explicit LOptionsRow(LDataStore* store) : misc(store, "Misc") { bFound = misc.table.FindByKey(record, "Options"); }
  LAppTable misc;
  LTransaction record;
  bool bFound = false;
};

// The typed code without blanks and '-', upper-cased; false when it is not
// kRecoveryCodeLetters letters of the alphabet.
bool NormaliseCode(const char* typed, char out[kShortTextSize]) {
  // "abcd-efgh jkmn" becomes "ABCDEFGHJKMN". On false, out may hold the part read so far.
  size_t n = 0;
  for (const char* p = typed ? typed : ""; *p; ++p) {
    if (*p == ' ' || *p == '-' || *p == '\t') continue;
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    // strchr also finds the terminating zero, hence the separate test for it. The count is checked
    // before the store, so a 13th letter fails instead of being written.
    if (!std::strchr(kCodeAlphabet, c) || c == '\0' || n >= static_cast<size_t>(kRecoveryCodeLetters)) return false;
    out[n++] = c;
  }
  out[n] = '\0';
  return n == static_cast<size_t>(kRecoveryCodeLetters);
}

// Opens no transaction itself. WritePasswordSettings calls it inside its own, so a code is used up
// only if the new password is committed with it.
bool DeleteRecoveryRows(LDataStore* store) {
  return ExecFormattedSQL(store, "DELETE FROM %s WHERE %s IN ('%Q', '%Q')", "Variables", "ID", kRecoveryHashName,
                          kRecoveryTimeName);
}

}  // namespace

// The salt is new on each call, so hashing one password twice gives two different texts; a check
// has to derive again with the stored salt.
bool HashLoginPassword(const char* password, LString& out) {
  out.Assign("");
  unsigned char salt[kSaltBytes];
  if (RAND_bytes(salt, static_cast<int>(sizeof salt)) != 1) return false;
  return HashWith(password ? password : "", salt, kPasswordHashIterations, out);
}

// Only the first character counts. A damaged text that starts with '$' is still taken as hashed,
// and is then refused by MatchesHashedPassword rather than deciphered.
bool IsHashedPasswordText(const char* stored) { return stored && stored[0] == '$'; }

// Reads the iterations and salt out of the stored text, builds the whole text again from the typed
// password and compares the two. The hash part therefore needs no parsing of its own.
bool MatchesHashedPassword(const char* stored, const char* typed) {
  if (!stored || std::strncmp(stored, kHashPrefix, sizeof kHashPrefix - 1) != 0) return false;
  const char* p = stored + sizeof kHashPrefix - 1;
  char* end = nullptr;
  const long iterations = std::strtol(p, &end, 10);
  // A number too large for a long comes back from strtol as the largest long and fails the upper
  // bound. A spelling such as "+600000" passes here, but the rebuilt text has "600000" and doesn't
  // match.
  if (end == p || *end != '$' || iterations < kLeastIterations || iterations > kMostIterations) return false;
  unsigned char salt[kSaltBytes];
  // FromHex also accepts the end of the text after the digits, so the '$' before the hash is
  // required separately.
  if (!FromHex(end + 1, salt, kSaltBytes) || end[1 + 2 * kSaltBytes] != '$') return false;
  LString computed;
  return HashWith(typed ? typed : "", salt, iterations, computed) && SameText(computed.c_str(), stored);
}

void ReadStoredPasswordText(LTransaction& options, LString& out) {
  options.GetLongString("Password", "", out);
  if (!out.IsEmpty() && !IsHashedPasswordText(out.c_str())) options.GetEncryptedField("Password", out);
}

bool LoadPasswordSettings(LDataStore* store, LPasswordSettings* settings) {
  *settings = {};
  LOptionsRow row(store);
  if (!row.bFound) return false;
  LTransaction& options = row.record;
  LString password;
  ReadStoredPasswordText(options, password);
  settings->bHasPassword = !password.IsEmpty();
  // For the reversible form this is the password in plain text, and only whether it is empty was
  // needed.
  WipeString(password);
  options.ReadProtectedText("PasswordHint", settings->strHint);
  options.GetEncryptedField("Email", settings->strAddress);
  return true;
}

bool HasStoredPassword(LDataStore* store) {
  LPasswordSettings settings;
  return LoadPasswordSettings(store, &settings) && settings.bHasPassword;
}

bool VerifyStoredPassword(LDataStore* store, const char* typed) {
  LOptionsRow row(store);
  if (!row.bFound) return false;
  LString stored;
  ReadStoredPasswordText(row.record, stored);
  // Without this test an empty typed text would equal the empty stored one and count as a correct
  // password.
  if (stored.IsEmpty()) return false;
  if (IsHashedPasswordText(stored.c_str())) return MatchesHashedPassword(stored.c_str(), typed);
  const bool same = SameText(stored.c_str(), typed ? typed : "");
  WipeString(stored);
  return same;
}

// An early return leaves the transaction uncommitted, so the row, the re-keyed values and the
// recovery code change together or not at all.
bool WritePasswordSettings(LDataStore* store, const char* password, const char* hint, const char* address,
                           const char* recoveryCode) {
  LSQLWriteTransaction transaction(store);
  if (!transaction.IsActive()) return false;
  if (recoveryCode && !CheckRecoveryCode(store, recoveryCode, std::time(nullptr))) return false;
  LString stored;
  // Null and empty both leave stored empty, which removes the password. Null doesn't mean "keep",
  // so a caller changing only the hint must pass the password as well.
  if (password && *password && !HashLoginPassword(password, stored)) return false;
  // The keys in force before the change, read inside the transaction.
  LAccountsTable accounts(store);
  // Must run before the row is saved: the keys come from the stored password text, and the old
  // ones can't be built once it is replaced.
  accounts.CollectCredentialKeys();
  {
    // The block ends the row's life before the re-keying starts, so the record and its table are
    // gone by then.
    LOptionsRow row(store);
    if (!row.bFound) return false;
    LTransaction& options = row.record;
    options.SetString("Password", stored.c_str());
    if (hint && *hint)
      options.SetProtectedField("PasswordHint", hint);
    else
      options.SetString("PasswordHint", "");
    options.SetEncryptedField("Email", address ? address : "");
    if (!options.Save()) return false;
  }
  if (g_rekeyHook) g_rekeyHook();
  if (!accounts.RekeyOnlineCredentials() || !DeleteRecoveryRows(store)) return false;
  return transaction.Commit();
}

bool ConvertReversiblePassword(LDataStore* store) {
  LSQLWriteTransaction transaction(store);
  if (!transaction.IsActive()) return false;
  LAccountsTable accounts(store);
  {
    LOptionsRow row(store);
    if (!row.bFound) return true;
    LTransaction& options = row.record;
    LString raw;
    options.GetLongString("Password", "", raw);
    // Nothing has been written yet, so leaving without a commit loses nothing.
    if (raw.IsEmpty() || IsHashedPasswordText(raw.c_str())) return true;
    LString plain, stored;
    options.GetEncryptedField("Password", plain);
    // An enciphered empty text is no password: it becomes the empty text.
    const bool hashed = plain.IsEmpty() || HashLoginPassword(plain.c_str(), stored);
    WipeString(plain);
    if (!hashed) return false;
    // As in WritePasswordSettings, the old keys are collected while the old text is still in the
    // row.
    accounts.CollectCredentialKeys();
    options.SetString("Password", stored.c_str());
    if (!options.Save()) return false;
  }
  if (g_rekeyHook) g_rekeyHook();
  return accounts.RekeyOnlineCredentials() && transaction.Commit();
}

bool IssueRecoveryCode(LDataStore* store, char out[kShortTextSize]) {
  out[0] = '\0';
  unsigned char random[kRecoveryCodeLetters];
  if (RAND_bytes(random, static_cast<int>(sizeof random)) != 1) return false;
  char code[kRecoveryCodeLetters + 1];
  // A byte of 71 gives 71 & 31 = 7, the letter 'H'.
  for (int i = 0; i < kRecoveryCodeLetters; ++i) code[i] = kCodeAlphabet[random[i] & 31];
  code[kRecoveryCodeLetters] = '\0';
  LString hashed;
  // Hashed before the transaction opens, so the slow work doesn't hold the write lock. The hash
  // covers the twelve letters without dashes, the form NormaliseCode produces.
  if (!HashLoginPassword(code, hashed)) return false;
  LSQLWriteTransaction transaction(store);
  LVariablesTable variables(store);
  char issued[kShortTextSize];
  SNPrintf(issued, sizeof issued, "%lld", static_cast<long long>(std::time(nullptr)));
  if (!transaction.IsActive() || !variables.SetValue(kRecoveryHashName, hashed.c_str()) ||
      !variables.SetValue(kRecoveryTimeName, issued) || !transaction.Commit())
    return false;
  // Filled only after the commit, so the caller never gets a code that wasn't stored.
  SNPrintf(out, kShortTextSize, "%.4s-%.4s-%.4s", code, code + 4, code + 8);
  OPENSSL_cleanse(code, sizeof code);
  return true;
}

// Tests the shape alone, with no database read and no hashing.
bool LooksLikeRecoveryCode(const char* typed) {
  char code[kShortTextSize];
  return NormaliseCode(typed, code);
}

bool CheckRecoveryCode(LDataStore* store, const char* typed, time_t now) {
  char code[kShortTextSize];
  if (!NormaliseCode(typed, code)) return false;
  LVariablesTable variables(store);
  char hashed[kShortTextSize], issued[kShortTextSize];
  variables.GetValue(kRecoveryHashName, "", hashed);
  variables.GetValue(kRecoveryTimeName, "", issued);
  if (!hashed[0] || !issued[0]) return false;
  const long long madeAt = std::atoll(issued);
  // A code made exactly 1800 seconds ago still passes, one of 1801 doesn't. A time that isn't a
  // number reads as 0 and is refused, as is a code dated after now.
  if (madeAt <= 0 || now < madeAt || now - madeAt > kRecoveryCodeLifetime) return false;
  // The slow hash comes last, after the cheap tests. A match doesn't use the code up.
  return MatchesHashedPassword(hashed, code);
}

bool RevokeRecoveryCode(LDataStore* store) { return DeleteRecoveryRows(store); }

void SetPasswordRekeyHookForTesting(void (*hook)()) { g_rekeyHook = hook; }
