// The online-banking values of the accounts (LAccountsTable.h): kept
// enciphered in the Variables table under a per-account key, with decoys in
// the Accounts columns.
#include "datastore/LAccountsTable.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

#include "LBuildSettings.h"
#include "datastore/LVariablesTable.h"
#include "datastore/LPasswordStore.h"
#include "foundation/LCodecs.h"
#include "foundation/LSystemUtils.h"

namespace {

// Variables names of the five values; the account key follows each.
constexpr const char* kCredentialNames[5] = {"SSACFI", "SSACRN", "SSACAN", "SSACUI", "SSACUP"};
// The scheme marker: 1 = the values are in Variables under the key below.
constexpr const char* kSchemeName = "IACKV";
constexpr int kSchemeSecureVariables = 1;
// The per-account key is at most this long.
constexpr size_t kCredentialKeyLength = 50;

// A decoy: a backslash and n random lower-case letters.
void MakeDecoy(char out[kShortTextSize], size_t n) {
  out[0] = '\\';
  MakeRandomLetters(out + 1, n);
}

// rand() after the generator was seeded once.
size_t RandomBelow(size_t n) {
  if (!g_bRandomSeeded) SeedRandom();
  return static_cast<size_t>(std::rand()) % n;
}

}  // namespace

void LAccountsTable::BuildCredentialKey(const char* accountKey, char out[kShortTextSize]) {
  LString name, description, notes, password, email, hint;
  {
    LTransaction account;
    if (table.FindByKey(account, accountKey)) {
      account.GetLongString("AcctName", "", name);
      account.ReadProtectedText("AcctDescription", description);
      account.ReadProtectedText("AcctNotes", notes);
    }
  }
  {
    LAppTable misc(pStore, "Misc");
    LTransaction options;
    if (misc.table.FindByKey(options, "Options")) {
      // The stored text: the hash, or an old reversible password deciphered.
      ReadStoredPasswordText(options, password);
      options.GetEncryptedField("Email", email);
      options.ReadProtectedText("PasswordHint", hint);
    }
  }

  // The parts in a fixed order, each followed by a separator.
  LString joined;
  const char* parts[] = {PW_CREDENTIAL_KEY_HEAD, accountKey,    password.c_str(),
                         email.c_str(),          hint.c_str(),  name.c_str(),
                         description.c_str(),    notes.c_str(), PW_CREDENTIAL_KEY_TAIL};
  for (const char* part : parts) {
    joined.Append(part ? part : "");
    joined.Append("#");
  }
  // The adjustment: two letters from a sum over the whole text end the key,
  // so that what the cut drops still changes it.
  uint32_t sum = 0;
  for (const char* p = joined.c_str(); *p; ++p) sum = sum * 31U + static_cast<uint8_t>(*p);
  const size_t kept = kCredentialKeyLength - 2;
  CopyStringBounded(out, joined.c_str(), kept + 1);
  const size_t length = std::strlen(out);
  out[length] = static_cast<char>('a' + sum % 26U);
  out[length + 1] = static_cast<char>('A' + (sum / 26U) % 26U);
  out[length + 2] = '\0';
}

bool LAccountsTable::GetCredentialKey(LVariablesTable& variables, const char* accountKey, char out[kShortTextSize]) {
  out[0] = '\0';
  if (variables.GetIntValue(kSchemeName, 0) > kSchemeSecureVariables) return false;
  BuildCredentialKey(accountKey, out);
  return true;
}

bool LAccountsTable::SaveOnlineCredentials(const char* accountKey, const char* institution, const char* routingNumber,
                                           const char* accountNumber, const char* userId, const char* password) {
  LVariablesTable variables(pStore);
  char key[kShortTextSize];
  if (!GetCredentialKey(variables, accountKey, key)) return false;

  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;
  if (!variables.SetIntValue(kSchemeName, kSchemeSecureVariables)) return false;
  const char* values[5] = {institution, routingNumber, accountNumber, userId, password};
  for (int i = 0; i < 5; ++i) {
    char name[kShortTextSize];
    SNPrintf(name, sizeof name, "%s%s", kCredentialNames[i], accountKey);
    if (!variables.SetSecureValue(name, key, values[i])) return false;
  }
  // The plain columns are overwritten only once the values are safe.
  if (!ScrubPlainCredentials(accountKey)) return false;
  return transaction.Commit();
}

bool LAccountsTable::LoadOnlineCredentials(const char* accountKey, char institution[kShortTextSize],
                                           char routingNumber[kShortTextSize], char accountNumber[kShortTextSize],
                                           char userId[kShortTextSize], char password[kShortTextSize],
                                           const char* givenKey) {
  char* values[5] = {institution, routingNumber, accountNumber, userId, password};
  for (char* value : values) value[0] = '\0';
  LVariablesTable variables(pStore);
  char key[kShortTextSize];
  if (givenKey && *givenKey) {
    CopyStringBounded(key, givenKey, sizeof key);
  } else if (!GetCredentialKey(variables, accountKey, key)) {
    return false;
  }
  bool all = true;
  for (int i = 0; i < 5; ++i) {
    char name[kShortTextSize];
    SNPrintf(name, sizeof name, "%s%s", kCredentialNames[i], accountKey);
    if (!variables.GetSecureValue(name, key, values[i])) all = false;
  }
  return all;
}

bool LAccountsTable::ScrubPlainCredentials(const char* accountKey) {
  LTransaction account;
  if (!GetLiveRecord(account, accountKey)) return true;  // nothing to scrub
  char decoy[kShortTextSize];
  MakeDecoy(decoy, 3);
  account.SetFinancialInstitutionField(decoy);
  MakeDecoy(decoy, 9);
  account.SetRoutingNumberField(decoy);
  MakeDecoy(decoy, 9 + RandomBelow(4));
  account.SetAcctNumberField(decoy);
  MakeDecoy(decoy, 6 + RandomBelow(8));
  account.SetAcctUserIDField(decoy);
  MakeDecoy(decoy, 6 + RandomBelow(8));
  account.SetEncryptedField("AcctUserPass", decoy);
  return account.Save();
}

bool LAccountsTable::DeleteOnlineCredentials(const char* accountKey) {
  bool all = true;
  for (const char* prefix : kCredentialNames) {
    char name[kShortTextSize];
    SNPrintf(name, sizeof name, "%s%s", prefix, accountKey);
    if (!ExecFormattedSQL(pStore, "DELETE FROM %s WHERE %s = '%Q'%s", "Variables", "ID", name, "")) all = false;
  }
  return all;
}

void LAccountsTable::CollectCredentialKeys() {
  lstCredentialKeys.RemoveAll();
  LVariablesTable variables(pStore);
  LTransaction record;
  LRecordCursor cursor(&table, record);
  while (record.pStore) {
    if (!record.GetBool("Deleted", true)) {
      auto* node = new LCredentialKeyNode;
      CopyStringBounded(node->szAccountKey, record.szKey, sizeof node->szAccountKey);
      GetCredentialKey(variables, record.szKey, node->szCredentialKey);
      lstCredentialKeys.AddHead(node);
    }
    cursor.Next(record);
  }
}

bool LAccountsTable::RekeyOnlineCredentials() {
  bool ok = true;
  {
    LSQLWriteTransaction transaction(pStore);
    ok = transaction.IsActive();
    for (LCredentialKeyNode* node = lstCredentialKeys.pHead; ok && node; node = node->pNext) {
      // Without a key under the old scheme nothing was readable; values that
      // do not decipher with the old key stay as they are rather than being
      // replaced by empty ones.
      if (!node->szCredentialKey[0]) continue;
      char values[5][kShortTextSize];
      if (!LoadOnlineCredentials(node->szAccountKey, values[0], values[1], values[2], values[3], values[4],
                                 node->szCredentialKey))
        continue;
      ok = SaveOnlineCredentials(node->szAccountKey, values[0], values[1], values[2], values[3], values[4]);
    }
    if (ok) ok = transaction.Commit();
  }
  lstCredentialKeys.RemoveAll();
  return ok;
}

bool LAccountsTable::MoveCredentialsToVariables() {
  // All accounts move or none: a move that stops half-way would leave the
  // scheme marked as moved with some accounts' values still in the columns.
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;
  const uint64_t failures = pStore->nReadFailures;
  bool matched = true;
  {
    LTransaction record;
    LRecordCursor cursor(&table, record);
    while (matched && record.pStore) {
      if (!record.GetBool("Deleted", true)) {
        char values[5][kShortTextSize];
        record.GetProtectedField("FinancialInstitution", values[0]);
        record.GetProtectedField("RoutingNumber", values[1]);
        record.GetProtectedField("AcctNumber", values[2]);
        record.GetProtectedField("AcctUserID", values[3]);
        LString password;
        record.GetEncryptedField("AcctUserPass", password);
        CopyStringBounded(values[4], password.c_str(), sizeof values[4]);
        // A decoy in any column means the values were moved before.
        bool decoy = false;
        for (auto& value : values) decoy = decoy || value[0] == '\\';
        if (decoy)
          for (auto& value : values) value[0] = '\0';

        char key[kShortTextSize];
        CopyStringBounded(key, record.szKey, sizeof key);
        char back[5][kShortTextSize];
        matched = SaveOnlineCredentials(key, values[0], values[1], values[2], values[3], values[4]) &&
                  LoadOnlineCredentials(key, back[0], back[1], back[2], back[3], back[4], "");
        for (int i = 0; matched && i < 5; ++i) matched = std::strcmp(values[i], back[i]) == 0;
        // The record still holds the plain values: they must not be written
        // back over the decoys.
        record.bModified = false;
        for (LRecordField* f = record.lstFields.pHead; f; f = f->pNext) f->bChanged = false;
      }
      if (matched) cursor.Next(record);
    }
  }
  if (!matched) return false;

  // Scrub every live account once more.
  bool scrubbed = true;
  {
    LTransaction account;
    LRecordCursor cursor(&table, account);
    while (account.pStore) {
      char key[kShortTextSize];
      CopyStringBounded(key, account.szKey, sizeof key);
      const bool live = !account.GetBool("Deleted", true);
      cursor.Next(account);
      if (live && !ScrubPlainCredentials(key)) scrubbed = false;
    }
  }
  // A walk cut short by an error would leave accounts unmoved.
  return scrubbed && pStore->nReadFailures == failures && transaction.Commit();
}

bool LAccountsTable::ProtectAccountTextFields() {
  static constexpr const char* kColumns[] = {"AcctDescription", "AcctNotes",  "FinancialInstitution",
                                             "RoutingNumber",   "AcctNumber", "AcctUserID"};
  return ProtectTextColumns(kColumns, std::size(kColumns));
}
