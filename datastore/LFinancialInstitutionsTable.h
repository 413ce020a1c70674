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
  // The live institution for a download that sends the bank password to its
  // address, read with the check of the digest in one read of the book, so
  // that no write falls between the check and the row it passes:
  // digestChanged as IsUrlDigestChanged gives it for the rows as they are
  // (true when the read could not be made). True when the institution is
  // live.
  bool GetCheckedLiveRecord(LTransaction& record, const char* key, bool& digestChanged);
  // Writes a new institution (the four texts protected when not empty) and,
  // unless skipDigest is set, stores the URL digest, in one write. The new
  // key goes to keyOut. The digest is stored only when it held before the
  // row was written (CheckUrlDigestBeforeWrite); otherwise the row is
  // written unsigned and the institutions read as changed.
  bool AddInstitution(char keyOut[kShortTextSize], const char* name, const char* fiId, const char* fiOrg,
                      const char* url, const char* bankId, int port, bool skipDigest, int ofxVersion);
  // Marks the live institution deleted and, unless skipDigest is set, stores
  // the URL digest when it held before (as AddInstitution); false when it is
  // not live.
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

  // What a write that stores the digest finds before its own rows change.
  enum LUrlDigestCheck : int {
    kUrlDigestHeld,     // the stored digest holds for the rows as they are, and no code of another's is there
    kUrlDigestChanged,  // it does not hold, or the book holds a trigger or view that may change rows inside the
                        // write itself: the write signs nothing, and the institutions stay changed
    kUrlDigestFailed,   // the rows, the schema or the key could not be read: the write fails
  };
  // The check every write that stores the digest makes inside its own
  // write transaction, before its own rows change, so that no address
  // changed by another process (meanwhile, or by a trigger inside the
  // write) is ever signed. Logged when the digest does not hold.
  LUrlDigestCheck CheckUrlDigestBeforeWrite();

  // Marks every institution deleted and drops the stored digest, in one
  // write transaction. The download that refills the table under a progress
  // window is the shell's (app/shell/LInstitutionPrompts.h).
  bool DiscardAll();

 private:
  // The digest as ComputeUrlDigest gives it; false when the rows could not
  // be read or there are URLs and no key.
  bool ComputeKeyedUrlDigest(char* out);
  // Whether the digest is the stored one (empty when none is stored).
  bool IsStoredUrlDigest(const char* digest);
};
