// The login password of the data file, as the data store keeps it: the
// Misc row "Options" holds a salted slow hash of the password (never the
// password itself), the hint as protected text and the recovery e-mail
// address enciphered. The per-account key of the online-banking values
// (LAccountsTable::BuildCredentialKey) is derived from the stored password
// text, so every write of the password re-keys those values in the same
// write transaction.
//
// Stored forms of the Password column:
//   ""                         no password
//   "$pbkdf2-sha256$N$S$H"     PBKDF2-HMAC-SHA256 with N iterations, salt S
//                              and hash H (both lower-case hexadecimal)
//   anything else              the reversible form of earlier versions
//                              (base64, which never starts with '$'); it is
//                              read only to convert it (ConvertReversiblePassword)
//
// A forgotten password is replaced with a recovery code sent by e-mail: a
// random code of 12 letters and digits, kept hashed in the Variables table
// with the time it was made, good for one password change within 30
// minutes.
//
// This file neither shows nor logs anything; the windows that use it are in
// app/settings.
#pragma once

#include <ctime>

#include "datastore/LRecord.h"
#include "datastore/LSQLDatabase.h"
#include "foundation/LString.h"

// The iterations of new password hashes; stored hashes keep their own.
constexpr int kPasswordHashIterations = 600000;
// How long a recovery code is good, seconds.
constexpr time_t kRecoveryCodeLifetime = 30 * 60;
// Letters of a recovery code ("XXXX-XXXX-XXXX" when shown).
constexpr int kRecoveryCodeLetters = 12;

// ---- The hashed form ----

// The stored text of the password: "$pbkdf2-sha256$..." with a new random
// salt. False (out empty) when the system's random source failed.
bool HashLoginPassword(const char* password, LString& out);
// Whether a stored text is the hashed form.
bool IsHashedPasswordText(const char* stored);
// Whether the typed text is the password of the hashed form (the hashes are
// compared in constant time). False for a malformed text or one whose
// iteration count lies outside 1,000 to 10,000,000.
bool MatchesHashedPassword(const char* stored, const char* typed);

// ---- The Options row ----

// The password text the per-account keys are derived from: the hashed form
// as it is stored, or the deciphered password of the reversible form; the
// empty text when no password is stored.
void ReadStoredPasswordText(LTransaction& options, LString& out);

// What the password dialogs show of the row.
struct LPasswordSettings {
  bool bHasPassword = false;  // a password is stored
  LString strHint;            // the hint, deciphered
  LString strAddress;         // the recovery address, deciphered
};
// Reads the row; false (settings empty) when the row is missing.
bool LoadPasswordSettings(LDataStore* store, LPasswordSettings* settings);
// Whether the data file holds a password (either form).
bool HasStoredPassword(LDataStore* store);
// Whether the typed text is the stored password (either form; constant-time
// compare). False when no password is stored.
bool VerifyStoredPassword(LDataStore* store, const char* typed);

// Stores the password (hashed; the empty text removes it), the hint
// (protected; empty stays empty) and the address (enciphered), forgets any
// recovery code and re-keys every live account's online-banking values, all
// in one write transaction. With a recovery code, the code must still be
// good (checked inside the transaction, so it serves once). False, and
// nothing changed, when the row is missing, the code is not good or any
// write failed.
bool WritePasswordSettings(LDataStore* store, const char* password, const char* hint, const char* address,
                           const char* recoveryCode = nullptr);

// Replaces a reversible password by its hashed form and re-keys the
// online-banking values, in one write transaction. True when there was
// nothing to convert or the conversion was committed.
bool ConvertReversiblePassword(LDataStore* store);

// ---- Recovery codes ----

// Makes a new code (replacing any earlier one) and stores its hash and the
// time; the code as "XXXX-XXXX-XXXX" in out. False (out empty, nothing
// stored) when the random source or the write failed.
bool IssueRecoveryCode(LDataStore* store, char out[kShortTextSize]);
// Whether the typed text (blanks and '-' ignored, letter case too) is the
// stored code and the code was made no more than kRecoveryCodeLifetime
// before now.
bool CheckRecoveryCode(LDataStore* store, const char* typed, time_t now);
// Forgets the stored code; false when the write failed.
bool RevokeRecoveryCode(LDataStore* store);
// Whether the typed text has the shape of a recovery code (12 letters or
// digits, blanks and '-' ignored), so that it is worth checking.
bool LooksLikeRecoveryCode(const char* typed);

// Tests only: a function called between the password's write and the
// re-keying of the online-banking values (null: none).
void SetPasswordRekeyHookForTesting(void (*hook)());
