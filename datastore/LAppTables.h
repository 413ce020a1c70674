// The per-table objects: each routine that touches a table builds one on its
// stack over the document's store. Each wraps an LSQLTable (key column "ID")
// and adds the routines of its table. The tables Misc and AccountTypes are
// reached through a plain LAppTable:
//
//   LAppTable misc(store, "Misc");
//   LTransaction options;
//   misc.table.FindByKey(options, "Options");
#pragma once

#include <cstddef>

#include "datastore/LRecord.h"
#include "datastore/LSQLTable.h"

struct LBalanceBatch;

class LAppTable {
 public:
  LDataStore* pOwnedStore = nullptr;  // closed and deleted with the object; usually null
  LSQLTable table;
  LDataStore* pStore;

  LAppTable(LDataStore* store, const char* tableName) : table(store, tableName), pStore(store) {}
  ~LAppTable() { delete pOwnedStore; }
  LAppTable(const LAppTable&) = delete;
  LAppTable& operator=(const LAppTable&) = delete;

 protected:
  // FindByKey; unless deleted rows are wanted, a row whose Deleted flag
  // (read with the table's default for an empty value) is set counts as
  // absent: the record is emptied in place, keeping its link, and the result
  // is false.
  bool GetLiveRecordOf(LTransaction& record, const char* key, bool deletedByDefault,
                       bool includeDeleted);
  // Reads the columns of every row with GetProtectedField, so that plain
  // values are written back in protected form; true when every write did.
  bool ProtectTextColumns(const char* const* columns, size_t count);
};

class LVariablesTable;

// A node of the list of per-account keys kept while the password changes.
struct LCredentialKeyNode {
  LCredentialKeyNode* pNext = nullptr;
  char szAccountKey[kShortTextSize] = {};
  char szCredentialKey[kShortTextSize] = {};
};

class LAccountsTable : public LAppTable {
 public:
  LList<LCredentialKeyNode> lstCredentialKeys;

  explicit LAccountsTable(LDataStore* store) : LAppTable(store, "Accounts") {}

  // The account row unless it is deleted (an empty Deleted counts as
  // deleted).
  bool GetLiveRecord(LTransaction& record, const char* key, bool includeDeleted = false);

  // ---- Online-banking values ----
  //
  // Each account's financial institution, routing number, account number,
  // user id and password live enciphered in the Variables table ("SSACFI",
  // "SSACRN", "SSACAN", "SSACUI", "SSACUP" followed by the account key)
  // under a per-account key built from the account's texts, the document's
  // password, e-mail address and hint and constant parts of the program; the
  // Accounts columns then hold decoys. The Variables value "IACKV" tells the
  // scheme: absent or 0 the values are still in the Accounts columns, 1 they
  // are in Variables under this key. A later scheme (2 and above) is unknown
  // to this version: it has no key for it, reads nothing and writes nothing.

  // The per-account key (at most 50 characters, never stored); false and the
  // empty text under an unknown scheme.
  bool GetCredentialKey(LVariablesTable& variables, const char* accountKey,
                        char out[kShortTextSize]);
  void BuildCredentialKey(const char* accountKey, char out[kShortTextSize]);
  // Stores the five values under the account's key, marks the scheme 1 and
  // replaces the plain columns by decoys, all in one transaction: nothing
  // changes unless every write succeeded.
  bool SaveOnlineCredentials(const char* accountKey, const char* institution,
                             const char* routingNumber, const char* accountNumber,
                             const char* userId, const char* password);
  // Reads the five values with the given per-account key (derived when
  // empty); true when all five could be read (a missing value reads as the
  // empty text). Each out is a 260-byte buffer.
  bool LoadOnlineCredentials(const char* accountKey, char* institution, char* routingNumber,
                             char* accountNumber, char* userId, char* password,
                             const char* givenKey);
  // Overwrites the live account's five online columns with decoys (a
  // backslash and random letters).
  bool ScrubPlainCredentials(const char* accountKey);
  bool DeleteOnlineCredentials(const char* accountKey);
  // Before a password change: remembers every live account's current key.
  void CollectCredentialKeys();
  // After it: stores every remembered account's values again under its new
  // key, in one transaction; an account whose values cannot be read with its
  // old key is left as it is. Frees the list.
  bool RekeyOnlineCredentials();
  // Once: moves the plain online columns of every live account into the
  // secure values, checks each by reading it back, and scrubs the columns.
  bool MoveOnlineCredentials();
  // Once: stores the plain texts of the protected Accounts columns in
  // protected form.
  bool ProtectAccountTextFields();
};

class LTransactionsTable : public LAppTable {
 public:
  LBalanceBatch* pBalanceBatch = nullptr;  // the open balance batch; null when none

  explicit LTransactionsTable(LDataStore* store) : LAppTable(store, "Transactions") {}
};

class LSplitTransactionsTable : public LAppTable {
 public:
  explicit LSplitTransactionsTable(LDataStore* store) : LAppTable(store, "SplitTransactions") {}
};

class LCategoriesTable : public LAppTable {
 public:
  explicit LCategoriesTable(LDataStore* store) : LAppTable(store, "Categories") {}
};

class LPayAccountsTable : public LAppTable {
 public:
  explicit LPayAccountsTable(LDataStore* store) : LAppTable(store, "PayAccounts") {}
};

class LSecuritiesTable : public LAppTable {
 public:
  explicit LSecuritiesTable(LDataStore* store) : LAppTable(store, "Securities") {}
};

class LInvestmentsTable : public LAppTable {
 public:
  explicit LInvestmentsTable(LDataStore* store) : LAppTable(store, "Investments") {}
};

class LScheduledTransactionsTable : public LAppTable {
 public:
  explicit LScheduledTransactionsTable(LDataStore* store)
      : LAppTable(store, "ScheduledTransactions") {}
};

class LScheduledInvestmentsTable : public LAppTable {
 public:
  explicit LScheduledInvestmentsTable(LDataStore* store)
      : LAppTable(store, "ScheduledInvestments") {}
};

class LBudgetsTable : public LAppTable {
 public:
  explicit LBudgetsTable(LDataStore* store) : LAppTable(store, "Budgets") {}
};

class LBudgetAccountsTable : public LAppTable {
 public:
  explicit LBudgetAccountsTable(LDataStore* store) : LAppTable(store, "BudgetAccounts") {}
};

class LBudgetCategoriesTable : public LAppTable {
 public:
  explicit LBudgetCategoriesTable(LDataStore* store) : LAppTable(store, "BudgetCategories") {}
};

class LFinancialInstitutionsTable : public LAppTable {
 public:
  explicit LFinancialInstitutionsTable(LDataStore* store)
      : LAppTable(store, "FinancialInstitutions") {}

  // Once: stores the plain texts of FIName, FIId, FIOrg and FIUrl in
  // protected form.
  bool ProtectInstitutionTextFields();
};

class LMonthlyBalancesTable : public LAppTable {
 public:
  explicit LMonthlyBalancesTable(LDataStore* store) : LAppTable(store, "MonthlyBalances") {}
};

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
