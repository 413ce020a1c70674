// The FinancialInstitutions table: adding and deleting institutions, and the
// integrity digest over their URLs.
#pragma once

#include "datastore/LAppTable.h"

class LFinancialInstitutionsTable : public LAppTable {
 public:
  explicit LFinancialInstitutionsTable(LDataStore* store) : LAppTable(store, "FinancialInstitutions") {}

  // Once: stores the plain texts of FIName, FIId, FIOrg and FIUrl in
  // protected form.
  bool ProtectInstitutionTextFields();

  // An institution counts as live unless its Deleted flag is set.
  bool GetLiveRecord(LTransaction& record, const char* key);
  // Writes a new institution (the four texts protected when not empty) and,
  // unless skipDigest is set, stores the URL digest. The new key goes to
  // keyOut.
  bool AddInstitution(char keyOut[kShortTextSize], const char* name, const char* fiId, const char* fiOrg,
                      const char* url, const char* bankId, int port, bool skipDigest, int ofxVersion);
  // Marks the live institution deleted and, unless skipDigest is set, stores
  // the URL digest; false when it is not live.
  bool DeleteInstitution(const char* key, bool skipDigest);

  // The integrity digest of the live institutions' URLs: HMAC-SHA-256 with
  // the user's own key (LInstitutionKey.h) over each URL and a NUL after
  // it, as 64 lower-case hexadecimal digits; the empty text when no live
  // institution has a URL, or when the key cannot be had. out holds at
  // least 65 bytes.
  void ComputeUrlDigest(char* out);
  // Stores the digest as the Variables value "HSFIUL"; false (nothing
  // stored) when there are URLs and no key.
  bool StoreUrlDigest();
  // Whether the digest differs from the stored one (empty when absent). A
  // digest made with any other key, or none stored while a live
  // institution has a URL, differs; so does any address while the key
  // cannot be had.
  bool IsUrlDigestChanged();
  // Whether a digest is stored at all (the Variables row exists).
  bool HasUrlDigest();

  // Marks every institution deleted and drops the stored digest, in one
  // write transaction. The download that refills the table under a progress
  // window is the shell's (app/shell/LInstitutionPrompts.h).
  bool DiscardAll();

 private:
  // The digest as ComputeUrlDigest gives it; false when the rows could not
  // be read or there are URLs and no key.
  bool ComputeKeyedUrlDigest(char* out);
};
