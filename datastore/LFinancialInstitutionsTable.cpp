// The financial institutions as the data store keeps them
// (LFinancialInstitutionsTable.h): the live institution, adding and
// deleting rows, their texts in protected form, discarding them all, and
// the integrity digest over their URLs, keyed with the user's own key, that
// shows when they were changed outside the program.
#include "datastore/LFinancialInstitutionsTable.h"

#include <openssl/evp.h>
#include <sqlite3.h>

#include <cstring>
#include <iterator>
#include <string>

#include "datastore/LInstall.h"
#include "datastore/LInstitutionKey.h"
#include "datastore/LSQLDatabase.h"
#include "datastore/LSecretWipe.h"
#include "datastore/LVariablesTable.h"
#include "foundation/LCodecs.h"
#include "foundation/LLogFile.h"

namespace {

// The Variables value that holds the digest.
constexpr const char* kDigestName = "HSFIUL";
// The digest's text and its NUL.
constexpr size_t kDigestTextSize = 65;

}  // namespace

bool LFinancialInstitutionsTable::GetLiveRecord(LTransaction& record, const char* key) {
  return GetLiveRecordOf(record, key, false, false);
}

bool LFinancialInstitutionsTable::GetCheckedLiveRecord(LTransaction& record, const char* key, bool& digestChanged) {
  digestChanged = true;
  if (!pStore || !pStore->hDb) return false;
  // A read transaction's shared lock keeps every writer from committing
  // between the two reads; inside the caller's transaction its lock does.
  const bool own = sqlite3_get_autocommit(pStore->hDb) != 0;
  if (own && !pStore->ExecKept("BEGIN")) return false;
  digestChanged = IsUrlDigestChanged();
  const bool found = *key && GetLiveRecord(record, key);
  if (own && !pStore->ExecKept("COMMIT")) {
    pStore->ExecKept("ROLLBACK");
    digestChanged = true;
  }
  return found;
}

bool LFinancialInstitutionsTable::ProtectInstitutionTextFields() {
  static constexpr const char* kColumns[] = {"FIName", "FIId", "FIOrg", "FIUrl"};
  return ProtectTextColumns(kColumns, std::size(kColumns));
}

bool LFinancialInstitutionsTable::DiscardAll() {
  LSQLWriteTransaction transaction(pStore);
  return transaction.IsActive() && ExecFormattedSQL(pStore, "UPDATE FinancialInstitutions SET Deleted = 1") &&
         ExecFormattedSQL(pStore, "DELETE FROM %s WHERE %s = '%Q'%s", "Variables", "ID", "HSFIUL", "") &&
         transaction.Commit();
}

bool LFinancialInstitutionsTable::AddInstitution(char keyOut[kShortTextSize], const char* name, const char* fiId,
                                                 const char* fiOrg, const char* url, const char* bankId, int port,
                                                 bool skipDigest, int ofxVersion) {
  keyOut[0] = '\0';
  // The row and the digest that covers it are one write: a digest that
  // failed to follow would make the next start report tampering.
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;
  // Checked before the row is written: a trigger would run inside the write.
  const LUrlDigestCheck check = skipDigest ? kUrlDigestChanged : CheckUrlDigestBeforeWrite();
  if (check == kUrlDigestFailed) return false;
  LTransaction row;
  if (!StartNewRecord(row)) return false;
  row.SetFINameField(name);
  row.SetFIIdField(fiId);
  row.SetFIOrgField(fiOrg);
  row.SetFIUrlField(url);
  row.SetString("BankID", bankId);
  row.SetInt("FIPort", port);
  row.SetInt("OFXVersion", ofxVersion);
  if (!SaveNewRecord(row, keyOut) || (check == kUrlDigestHeld && !StoreUrlDigest()) || !transaction.Commit()) {
    keyOut[0] = '\0';
    return false;
  }
  return true;
}

bool LFinancialInstitutionsTable::DeleteInstitution(const char* key, bool skipDigest) {
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;
  LTransaction row;
  if (!GetLiveRecord(row, key)) return false;
  const LUrlDigestCheck check = skipDigest ? kUrlDigestChanged : CheckUrlDigestBeforeWrite();
  if (check == kUrlDigestFailed) return false;
  row.SetString("Deleted", "1");
  // Written before the digest is taken, so that the digest leaves it out.
  return row.Save() && (check != kUrlDigestHeld || StoreUrlDigest()) && transaction.Commit();
}

LFinancialInstitutionsTable::LUrlDigestCheck LFinancialInstitutionsTable::CheckUrlDigestBeforeWrite() {
  // Read from sqlite_master alone: none of them runs.
  const std::string foreign = ListForeignSchemaObjects(pStore);
  if (!foreign.empty()) {
    LogPrintf("the institutions' digest is not stored: the data file holds %s", kLogError, foreign.c_str());
    return kUrlDigestChanged;
  }
  char digest[kDigestTextSize];
  if (!ComputeKeyedUrlDigest(digest)) return kUrlDigestFailed;
  if (IsStoredUrlDigest(digest)) return kUrlDigestHeld;
  LogPrintf("the institutions' digest is not stored: their addresses were changed outside Pursewell", kLogError);
  return kUrlDigestChanged;
}

bool LFinancialInstitutionsTable::ComputeKeyedUrlDigest(char* out) {
  out[0] = '\0';
  // Each live URL and a NUL after it, in the table's order: no two lists of
  // addresses give the same bytes.
  std::string urls;
  {
    LTransaction row;
    LRecordCursor cursor(&table, row);
    while (row.pStore) {
      if (!row.GetBool("Deleted", false)) {
        LString url;
        row.ReadProtectedText("FIUrl", url);
        if (!url.IsEmpty()) urls.append(url.c_str(), url.Length()).append(1, '\0');
      }
      cursor.Next(row);
    }
    if (cursor.query.Failed()) return false;
  }
  if (urls.empty()) return true;
  unsigned char key[kInstitutionKeySize], mac[EVP_MAX_MD_SIZE];
  size_t macLength = 0;
  const bool keyed = GetInstitutionKey(key) &&
                     EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, key, sizeof key,
                               reinterpret_cast<const unsigned char*>(urls.data()), urls.size(), mac, sizeof mac,
                               &macLength) != nullptr &&
                     macLength == 32;
  WipeSecret(key, sizeof key);
  if (!keyed) return false;
  BytesToHex(out, mac, macLength);
  return true;
}

void LFinancialInstitutionsTable::ComputeUrlDigest(char* out) {
  if (!ComputeKeyedUrlDigest(out)) out[0] = '\0';
}

bool LFinancialInstitutionsTable::StoreUrlDigest() {
  char digest[kDigestTextSize];
  if (!ComputeKeyedUrlDigest(digest)) return false;
  LVariablesTable variables(pStore);
  return variables.SetValue(kDigestName, digest);
}

bool LFinancialInstitutionsTable::HasUrlDigest() {
  LVariablesTable variables(pStore);
  LTransaction row;
  return variables.table.FindByKey(row, kDigestName);
}

bool LFinancialInstitutionsTable::IsUrlDigestChanged() {
  // Without the key nothing can be shown to be unchanged but a book with
  // no address at all.
  char digest[kDigestTextSize];
  return !ComputeKeyedUrlDigest(digest) || !IsStoredUrlDigest(digest);
}

bool LFinancialInstitutionsTable::IsStoredUrlDigest(const char* digest) {
  char stored[kShortTextSize];
  LVariablesTable variables(pStore);
  variables.GetValue(kDigestName, "", stored);
  return std::strcmp(digest, stored) == 0;
}
