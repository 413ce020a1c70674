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
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datastore/LRecord.h"
#include "datastore/LSQLTable.h"

struct LBalanceBatch;

// Live rows in SQL conditions. The tables whose empty Deleted flag counts as
// deleted (Accounts, PayAccounts, Securities, Investments) take live rows as
// "Deleted = 0"; the others (Transactions, Categories, Budgets, ...) read the
// flag as a number the way LTransaction::GetBool does, an empty or missing
// flag being 0.
constexpr const char* kLiveWhenZero = "Deleted = 0";
constexpr const char* kLiveUnlessSet = "IFNULL(CAST(Deleted AS INTEGER), 0) = 0";

// Look-ups by name run for every line of an import, with the name bound to
// ?1 (and the parent's key to ?2), each a fixed text the connection keeps
// prepared. The first live payee of the name, by rowid (the PayName index
// gives it without a scan).
constexpr const char* kLivePayeeByNameSQL =
    "SELECT ID FROM PayAccounts WHERE PayName = ?1 AND Deleted = 0 ORDER BY rowid LIMIT 1";
// The first live category of the name under the parent.
constexpr const char* kCategoryUnderParentSQL =
    "SELECT ID FROM Categories WHERE PayCategory = ?1 AND Parent = ?2 AND "
    "IFNULL(CAST(Deleted AS INTEGER), 0) = 0 LIMIT 1";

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
  // NewRecord; false (and the record reset) when no key could be allocated,
  // so that nothing is ever inserted without a key.
  bool StartNewRecord(LTransaction& record);
  // Saves a new record and copies its key to keyOut (the empty text when the
  // write failed); the write's result.
  bool SaveNewRecord(LTransaction& record, char keyOut[kShortTextSize]);
};

class LVariablesTable;

// AccountTypes IDs (the rows the template ships); AccountTypes.Asset tells
// an asset from a liability.
enum LAccountType : int {
  kAccountTypeChecking = 1,
  kAccountTypeSavings = 2,
  kAccountTypeCreditCard = 3,
  kAccountTypeInvestment = 4,
  kAccountTypeCash = 5,  // money at hand: no bank to download from
  kAccountTypeLoan = 6,
};

// Transactions.TransactionType (app/transactions/LTransactionCodes.h has the
// names the entry dialog lists).
enum LTransactionType : int {
  kTransactionDeposit = 0,
  kTransactionATM = 1,
  kTransactionEFT = 2,
  kTransactionCheck = 3,
  kTransactionPurchase = 4,
  kTransactionTransfer = 5,
};

// The values of one account as the account dialog writes it (InsertAccount,
// UpdateAccount): its Accounts columns and its online credentials. Texts are
// not copied.
struct LAccountFields {
  const char* szName = "";
  const char* szDescription = "";  // stored protected
  int64_t nStartingBalance = 0;    // minor units
  int64_t nCurrentBalance = 0;     // minor units
  const char* szInstitution = "";  // a FinancialInstitutions key, or "" / "0" for none
  const char* szAccountNumber = "";
  const char* szNotes = "";  // stored protected
  int nType = 0;             // a kAccountType* constant
  const char* szUserId = "";
  const char* szPassword = "";
  int nCheckNumber = 0;           // the next check number (AcctCurrentCheckNum)
  const char* szRoutingNumber = "";
  const char* szLastImport = "";  // LastRetrieved, as the dialog shows it
  int nOnlineAccess = 0;          // EnableOnlineAccess: 1 on, 2 off
};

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

  // The key of the first live account of that name; the empty text when
  // there is none.
  void FindIdByName(const char* name, char out[kShortTextSize]);
  // LastReconciled of the live account becomes the date of its latest live
  // balancing entry of a reconciliation ("0" when it has none); false when
  // the write failed.
  bool ResetLastReconciled(const char* accountKey);

  // ---- Balances ----

  // Whether the live account counts its amounts as they are (an asset) or
  // negated (a liability): the Asset flag of its AccountTypes row (AcctType
  // 0 reads as 1, a missing flag as an asset). False for a missing account
  // or type.
  bool IsAssetAccount(const char* accountKey);
  // The live account's AcctType is kAccountTypeInvestment.
  bool IsInvestmentAccount(const char* accountKey);
  // AcctCurrentBal of the live account: the balance at its last
  // transaction, which is its latest MonthlyBalances row (the rows Rebuild
  // keeps end with that transaction's month), or its starting balance when
  // it has no live transaction or no row; an investment account's cash
  // (LAccountBalances::LatestBalance). False when the write failed (a
  // missing or deleted account is no failure).
  bool UpdateCurrentBalance(const char* accountKey);
  // Every live account's, in one write transaction: all of them or, when
  // one fails, none (false).
  bool UpdateAllCurrentBalances();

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
  // empty text).
  bool LoadOnlineCredentials(const char* accountKey, char institution[kShortTextSize],
                             char routingNumber[kShortTextSize], char accountNumber[kShortTextSize],
                             char userId[kShortTextSize], char password[kShortTextSize],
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
  bool MoveCredentialsToVariables();
  // Once: stores the plain texts of the protected Accounts columns in
  // protected form.
  bool ProtectAccountTextFields();

  // ---- Adding, changing and deleting accounts (LAccountRecords.cpp) ----

  // A new live account with these values and its online credentials, in one
  // write transaction; the new key goes to keyOut (empty on failure).
  bool InsertAccount(char keyOut[kShortTextSize], const LAccountFields& fields);
  // The same values over the live account, its credentials and, when the
  // starting balance changed, its monthly balances from its first
  // transaction, in one write transaction; false (nothing written) when the
  // account is not live or a write failed.
  bool UpdateAccount(const char* key, const LAccountFields& fields);
  // Forgets the live account's institution and credentials and turns its
  // online access off.
  bool ResetOnlineAccess(const char* key);
  // Marks the live account deleted with its texts, credentials, live
  // transactions (their split lines and the other sides of transfers with
  // them, as DeleteTransaction takes them), schedules, investment lines and
  // investment schedules, and takes it out of its budgets, in one write
  // transaction; the month rows and current balances of every account that
  // lost a row are brought up to date. Reconciled transactions stay, and so
  // does a transfer whose other side is reconciled in another account (both
  // sides), so that no other account's reconciled history changes. False
  // when the account is not live or a write failed (then nothing changed).
  bool DeleteAccount(const char* key);
  // Deletes each account of the list that is still live as DeleteAccount
  // does, all in one write transaction and with a few statements over all
  // their rows at once: false when a write failed, and then none of them
  // changed. progress (may be empty) hears the share done, from 0 to 1,
  // before each account's own row is written.
  bool DeleteAccounts(const std::vector<std::string>& keys, const std::function<void(double)>& progress);
  // How many live transfers of the live account have their other side
  // reconciled in another account: those DeleteAccount keeps.
  int CountReconciledTransferCounterparts(const char* key);
  // How many live transactions the account has; -1 when they could not be
  // counted.
  int CountAccountTransactions(const char* key);
  // The account belongs to a budget.
  bool IsAccountInBudget(const char* key);
  // The account number of the account's credentials; empty when none is
  // stored or it cannot be read.
  void GetOnlineAccountNumber(const char* key, char out[kShortTextSize]);

  // ---- The whole book ----

  // Whether the book has been taken into use: it holds a transaction, an
  // investment line, a schedule, a payee or a budget (deleted ones too), or
  // an account that is not one of the template's untouched accounts (keys
  // 1 to kTemplateAccountCount, no starting balance, not deleted). A book
  // that cannot be read counts as in use.
  bool IsBookInUse();
};

// The template data file ships accounts 1 to this key (datastore/schema.sql).
constexpr int kTemplateAccountCount = 3;

class LBalanceReader;

// The balances of many accounts read in one go, each statement prepared
// once for all of them: the side panel reads every account's balance after
// each change. Accounts are read once per object; make a new one after a
// write.
class LAccountBalances {
 public:
  explicit LAccountBalances(LDataStore* store);
  ~LAccountBalances();
  LAccountBalances(const LAccountBalances&) = delete;
  LAccountBalances& operator=(const LAccountBalances&) = delete;

  // The account's balance as every window shows it (and
  // UpdateCurrentBalance stores): the balance at its last live transaction,
  // or its starting balance when it has none; an investment account's with
  // the cash of its investments added (LInvestmentsTable::
  // GetInvestmentsCash). 0 for a missing or deleted account.
  int64_t LatestBalance(const char* accountKey);
  // LAccountsTable::IsAssetAccount.
  bool IsAsset(const char* accountKey);

 private:
  std::unique_ptr<LBalanceReader> pReader;  // the prepared statements
};

// The Note of the balancing entries a reconciliation writes.
constexpr const char* kBalancingEntryNote = "Balancing entry for reconciliation";

// The values of one transaction row as a dialog, a schedule or the
// reconciliation writes it (InsertTransaction, InsertTransactionAndRefresh,
// UpdateTransaction). Texts are not copied.
struct LTransactionFields {
  int nAccount = 0;
  int64_t nAmount = 0;             // minor units, with the sign the row is stored with
  int nPayee = 0;                  // a payee key, or 0; never together with a transfer account
  int nTransferAccount = 0;        // the other account of a transfer, or 0
  const char* szDescription = "";  // stored protected
  const char* szNote = "";
  int nCategory = 0;
  const char* szDate = "";    // "YYYY-MM-DD"
  const char* szNumber = "";  // the check number, or empty
  int nTaxDeductible = 0;     // the tax code
  bool bCleared = false;
  int nType = 0;             // a kTransaction* type
  bool bReconciled = false;  // new rows only: an update keeps the row's own
  bool bSplit = false;       // new rows only: an update keeps the row's own
};

class LTransactionsTable : public LAppTable {
 public:
  // The open balance batch; null when none. While one is open, the writers
  // below record the accounts to rebuild in it instead of rebuilding at
  // once; its opener rebuilds them when it closes the batch.
  LBalanceBatch* pBalanceBatch = nullptr;

  explicit LTransactionsTable(LDataStore* store) : LAppTable(store, "Transactions") {}
  // Frees a batch that is still open (nothing is rebuilt).
  ~LTransactionsTable();

  // A transaction counts as live unless its Deleted flag is set (an empty
  // Deleted counts as live).
  bool GetLiveRecord(LTransaction& record, const char* key, bool includeDeleted = false);

  // ---- Simple changes of a live transaction (false when it is missing) ----

  bool SetCleared(const char* key, bool cleared);
  bool SetCategory(const char* key, int categoryId);
  // The category that LCategoriesTable::FindId gives for the names (-1 when
  // there is none).
  bool SetCategoryByName(const char* key, const char* name, const char* childName);
  // PayAccount becomes the first live payee of exactly that name, added
  // when there is none.
  bool SetPayee(const char* key, const char* payeeName);
  // "Transfer to %s" / "Transfer from %s" with the other account's name for
  // a transfer, else the payee's name (deleted payees included); empty when
  // the transaction is missing or has neither.
  void GetPayeeText(const char* key, char out[kShortTextSize]);
  // "Not categorized" when the live transaction's Category is 0, else the
  // live category's own name (not the "Parent | Child" display name); empty
  // when the transaction or the category is missing.
  void GetCategoryName(const char* key, char out[kShortTextSize]);

  // ---- Dates (true when a date was found) ----

  bool GetFirstTransactionDate(int account, char out[kShortTextSize]);
  bool GetLastTransactionDate(int account, char out[kShortTextSize]);
  // The highest key of the account's live transactions on the latest date
  // not after the date; false for an empty date or none.
  bool GetLastTransactionIdOnOrBefore(int account, const char* date, char out[kShortTextSize]);

  // ---- Balances and the writers that keep them current ----

  // The account's balance after the transaction (its live, non-void
  // transactions up to its date, and those of its date with a key not
  // above its own); with reconciledOnly only reconciled amounts. 0 when the
  // transaction is missing.
  int64_t GetBalanceAtTransaction(const char* key, bool reconciledOnly);
  // Writes a new transaction (amount in minor units; a payee and a transfer
  // account together are refused) and, for a transfer, its mirrored row in
  // the other account with the negated amount, both or neither. The new key
  // goes to keyOut. Balances are the caller's to refresh.
  bool InsertTransaction(char keyOut[kShortTextSize], const LTransactionFields& values);
  // Sets the columns both rows of a transfer share (Amount, PayAccount,
  // Description, Note, Category, TransactionDate, TransactionNumber,
  // TaxDeductible) from the values, with the amount given.
  static void SetSharedColumns(LTransaction& row, const LTransactionFields& values, int64_t amount);
  // Changes the amount (a transfer's mirror gets the negated amount) and
  // refreshes the balances of the accounts concerned, in one write
  // transaction: on any failure (a missing mirror, a failed write or
  // refresh) nothing changes and the result is false.
  bool SetAmount(const char* key, int64_t amount);
  // Marks a live, unreconciled transaction deleted with its split lines and
  // its transfer mirror, and refreshes the balances of the accounts
  // concerned, in one write transaction: all of it or nothing (false).
  bool DeleteTransaction(const char* key);
  // Records (account, date) in the open batch, keeping the earliest date of
  // an account; nothing without a batch.
  void AddPendingBalanceUpdate(int account, const char* date);
  // Marks a live, unreconciled transaction void and rebuilds its account's
  // monthly balances from its date, in one write transaction; false, with
  // nothing changed, when it is missing or reconciled or a write fails.
  bool Void(const char* key);

  // The number of live transactions of the whole book; -1 when the count
  // could not be read.
  int CountLive();
  // Whether the book holds a live transaction, without counting them all;
  // true when that could not be read.
  bool HasLive();

  // ---- The register's edits of several rows (LRegisterEdits.cpp) ----
  // Each is one write transaction: all of its changes or, when one write
  // fails, none (false). A key whose transaction is no longer live is
  // passed over.

  // Sets the Cleared mark of each transaction (key, mark) whose stored mark
  // differs.
  bool SetClearedMarks(const std::vector<std::pair<std::string, bool>>& marks);
  // Deletes each transaction with DeleteTransaction, except split
  // transactions, which the split window deletes so that their amounts can
  // be reallocated: those are counted in splitsKept, the deleted ones in
  // deleted. A reconciled transaction stays, as the register keeps it; a
  // row that fails to delete fails the whole, and nothing is deleted.
  bool DeleteTransactions(const std::vector<std::string>& keys, int* deleted, int* splitsKept);
  // Whether a live transaction of the keys, or the other side of a live
  // transfer among them, is reconciled: voiding must refuse them all.
  bool AnySideReconciled(const std::vector<std::string>& keys);
  // Voids each transaction and the other side of a transfer (Void).
  bool VoidTransactions(const std::vector<std::string>& keys);
  // Takes the Reconciled mark off the live transaction; false when the
  // write failed.
  bool Unreconcile(const char* key);
  // Rebuilds the account's monthly balances from the date and its current
  // balance, in the caller's write transaction, or records it in the open
  // batch; false when the rebuild failed.
  bool RefreshBalances(int account, const char* date);
};

class LSplitTransactionsTable : public LAppTable {
 public:
  explicit LSplitTransactionsTable(LDataStore* store) : LAppTable(store, "SplitTransactions") {}

  // A split line counts as live unless its Deleted flag is set.
  bool GetLiveRecord(LTransaction& record, const char* key);
  // Sets the live line's Deleted flag; false when it is missing.
  bool MarkDeleted(const char* key);
};

class LCategoriesTable : public LAppTable {
 public:
  explicit LCategoriesTable(LDataStore* store) : LAppTable(store, "Categories") {}

  // A category counts as live unless its Deleted flag is set.
  bool GetLiveRecord(LTransaction& record, const char* key, bool includeDeleted = false);
  // "Not categorized" for "0", "Parent | Child" for a child category, else
  // its name; false (and the empty text) when the category is not live.
  bool GetDisplayName(const char* key, char out[kShortTextSize]);
  // The key of the first live top-level category of that name (a child of
  // the same name is no match: the lists show a child as "Parent | Child"),
  // or with a child name of its live child of that name; -1 when there is
  // none.
  int FindId(const char* name, const char* childName);
  // FindId of "Name | Child" or of "Name".
  int FindIdByDisplayName(const char* displayName);
  // Whether a live category of that name exists under that parent, other
  // than the excluded key (none when null or empty).
  bool NameExists(const char* name, int parent, const char* excludedKey);
  // Adds a live category unless NameExists(name, parent).
  bool AddCategory(const char* name, bool header, int parent, bool defaultTaxDeductible,
                   const char* taxCode, bool expense);
  // Sets a category record's name, header flag ("1"/"0"), parent, tax flag,
  // tax code and type: the columns the category dialog edits.
  static void SetCategoryFields(LTransaction& category, const char* name, bool header, int parent,
                                bool defaultTaxDeductible, const char* taxCode, bool expense);
  // Whether the live header category has live children.
  bool HasChildCategories(const char* key);
};

class LPayAccountsTable : public LAppTable {
 public:
  explicit LPayAccountsTable(LDataStore* store) : LAppTable(store, "PayAccounts") {}

  // The payee unless it is deleted (an empty Deleted counts as deleted).
  bool GetLiveRecord(LTransaction& record, const char* key, bool includeDeleted = false);
  // Adds a payee unless a live payee has that name (then false and an empty
  // key); the new key goes to keyOut.
  bool AddPayee(char keyOut[kShortTextSize], const char* name, const char* notes, bool deleted);
};

// One new transaction of a batch (see LTransactionBatch): no transfer, no
// split, not reconciled. Texts are not copied.
struct LBatchTransaction {
  int nAccount = 0;
  int64_t nAmount = 0;  // minor units
  int64_t nPayee = 0;   // a payee key (FindOrAddPayee), or 0
  const char* szDescription = "";  // stored protected
  const char* szNote = "";
  int nCategory = 0;
  const char* szDate = "";  // "YYYY-MM-DD"
  const char* szNumber = "";
  int nTaxDeductible = 0;
  bool bCleared = false;
  int nType = 0;
  const char* szFITID = "";  // the bank's id of the line; empty for none (NULL)
};

// Many new transactions written in one go, as the statement and CSV imports
// write them: each row as InsertTransaction and SetPayee together write it,
// through one kept statement; payees found by name through one map per
// batch and added when new; keys handed out in runs. The caller holds the
// write transaction and calls Finish before it commits. The batch keeps
// one entry per payee name, never one per row, and at most some 65,000
// names at once (a payee found again past them is looked up by its indexed
// name).
class LTransactionBatch {
 public:
  explicit LTransactionBatch(LDataStore* store);
  ~LTransactionBatch();
  LTransactionBatch(const LTransactionBatch&) = delete;
  LTransactionBatch& operator=(const LTransactionBatch&) = delete;

  // The key of the first live payee of exactly that name in table order
  // (the payee SetPayee takes), added live with empty notes when there is
  // none. False when a read or a write failed.
  bool FindOrAddPayee(const char* name, int64_t* key);
  // Writes the transaction; its key goes to keyOut. False when no key could
  // be had or the write failed.
  bool Insert(char keyOut[kShortTextSize], const LBatchTransaction& row);
  // The payee's default category becomes the category (the last one given
  // for a payee), written by Finish.
  void SetPayeeCategory(int64_t payee, int category);
  // Writes the payees' default categories and RecordKeys past the keys
  // handed out; false when a write failed.
  bool Finish();

 private:
  struct State;
  std::unique_ptr<State> pState;
};

class LSecuritiesTable : public LAppTable {
 public:
  explicit LSecuritiesTable(LDataStore* store) : LAppTable(store, "Securities") {}

  // The security unless it is deleted (an empty Deleted counts as deleted).
  bool GetLiveRecord(LTransaction& record, const char* key, bool includeDeleted = false);

  // Names are compared exactly (letter case counts) and are unique among
  // live securities.

  // The key of the live security of exactly that name; 0 when there is none.
  int FindIdByName(const char* name);
  // Adds a live security unless a live one has that name (then false,
  // nothing written and an empty key); the new key goes to keyOut.
  bool AddSecurity(char keyOut[kShortTextSize], const char* name, const char* symbol,
                   int64_t price);
  // Rewrites the live security's name, symbol and price; false when it is
  // missing or another live security has that name.
  bool UpdateSecurity(const char* key, const char* name, const char* symbol, int64_t price);
  // Marks the live security deleted; the investments keep its key.
  bool DeleteSecurity(const char* key);
  // Whether the live security's name, or else its symbol, contains the text,
  // letter case ignored.
  bool NameOrSymbolContains(const char* key, const char* text);
};

// The values of one investment row as the investment dialog, a schedule or
// an import writes it (AddInvestment, UpdateInvestment). Texts are not
// copied.
struct LInvestmentFields {
  int nAccount = 0;
  int64_t nAmount = 0;  // minor units
  const char* szNote = "";
  const char* szDate = "";  // "YYYY-MM-DD"
  bool bCleared = false;
  int nType = 0;            // a kInvestment* type
  int nSecurity = 0;        // a Securities key, or 0
  int nShares = 0;          // whole shares, negative for a sale
  int64_t nPricePaid = 0;   // minor units per share
  int64_t nCommission = 0;  // minor units
  int64_t nTotalCost = 0;   // minor units
};

class LInvestmentsTable : public LAppTable {
 public:
  explicit LInvestmentsTable(LDataStore* store) : LAppTable(store, "Investments") {}

  // The investment unless it is deleted (an empty Deleted counts as
  // deleted).
  bool GetLiveRecord(LTransaction& record, const char* key, bool includeDeleted = false);
  // Sets Deleted of the live investment to "1"; false when there is none or
  // the write fails.
  bool MarkDeleted(const char* key);
  // MarkDeleted of each live investment of the keys (others are passed
  // over), in one write transaction: all of them or none (false).
  bool DeleteInvestments(const std::vector<std::string>& keys);
  // Rewrites every column of the live investment (Deleted "0"); false when
  // it is missing or the write fails.
  bool UpdateInvestment(const char* key, const LInvestmentFields& fields);

  // Writes a new live investment row (amounts in minor units); the new key
  // goes to keyOut.
  bool AddInvestment(char keyOut[kShortTextSize], const LInvestmentFields& fields);
  // The live investment's Security becomes the live security of that name,
  // created (empty symbol, price 0) when there is none.
  bool SetSecurityByName(const char* investmentKey, const char* securityName);
  bool GetFirstInvestmentDate(int account, char out[kShortTextSize]);
  bool GetLastInvestmentDate(int account, char out[kShortTextSize]);
  // Minus the account's cash up to the date: minus its starting balance and
  // the cash of its live investments from 1980-01-01 to the date
  // (InvestmentCash, LFinance.h).
  int64_t GetCashBalanceNegated(int account, const char* date);
  // The cash that the account's live investments moved from 1980-01-01 on
  // (up to its last one), its starting balance not counted.
  int64_t GetInvestmentsCash(int account);
};

// The operations both scheduled tables share.
class LScheduleTable : public LAppTable {
 public:
  LScheduleTable(LDataStore* store, const char* tableName) : LAppTable(store, tableName) {}

  // A schedule counts as live unless its Deleted flag is set.
  bool GetLiveRecord(LTransaction& record, const char* key);
  // NumberOfRecurringTransactionsLeft of the live schedule less n, never
  // below 0; false when the schedule is missing or the write fails.
  bool DecrementRemaining(const char* key, int n);
  // Sets Deleted on the live schedule; false when there is none.
  bool SoftDelete(const char* key);
  // Steps the live schedule from its next date `current` by its period
  // (StepScheduledDate) and stores the new date, or "Completed" when the
  // new date lies after EndTransactionDate (a step onto the end date stays
  // active); counts one occurrence off the remaining ones. The new next
  // date also goes to nextOut. False, and nothing written, when the
  // schedule is missing, the step gives no date later than `current` (an
  // unreadable date, a count below 1, an unknown period type) or a write
  // fails.
  bool AdvanceSchedule(char nextOut[kShortTextSize], const char* key, const char* current,
                       int count, int periodType);

 protected:
  // Loads the live schedule, lets setColumns set its columns and writes it
  // back; false when it is missing or the write fails.
  bool RewriteLive(const char* key, const std::function<void(LTransaction&)>& setColumns);
  // Inserts a live schedule whose columns setColumns sets; the new key goes
  // to keyOut. False when nothing was written.
  bool InsertLive(char keyOut[kShortTextSize],
                  const std::function<void(LTransaction&)>& setColumns);
};

// A schedule's next date once its last occurrence has passed.
constexpr const char* kScheduleCompleted = "Completed";

// When a schedule posts: the columns both scheduled tables share. Texts are
// not copied.
struct LScheduleTiming {
  const char* szNextDate = "";  // "YYYY-MM-DD"
  const char* szEndDate = "";   // "YYYY-MM-DD", empty for none
  int nOccurrencesLeft = 0;
  bool bReminders = false;
  int nPeriodCount = 1;  // the period repeats every so many units
  int nPeriodType = 0;   // the unit (StepScheduledDate)
  int nSplitKey = 0;     // the transaction whose split lines each posting copies, or 0
};

// The values of a scheduled transaction (amount with the sign the posted
// transaction gets).
struct LScheduledTransactionFields {
  int nAccount = 0;
  int64_t nAmount = 0;  // minor units
  int nPayee = 0;
  int nTransferAccount = 0;
  int nCategory = 0;
  int nTaxDeductible = 0;  // the tax code
  int nType = 0;           // a kTransaction* type
  LScheduleTiming timing;
};

// The values of a scheduled investment (shares, price and total with their
// stored signs).
struct LScheduledInvestmentFields {
  int nAccount = 0;
  int nShares = 0;
  int64_t nPricePaid = 0;   // minor units
  int64_t nCommission = 0;  // minor units
  int64_t nCost = 0;        // the total, minor units
  int nSecurity = 0;
  int nActionType = 0;
  int nReferencedAccount = 0;
  LScheduleTiming timing;
};

class LScheduledTransactionsTable : public LScheduleTable {
 public:
  explicit LScheduledTransactionsTable(LDataStore* store)
      : LScheduleTable(store, "ScheduledTransactions") {}

  // Whether a live schedule with reminders is due: its next date (at
  // 00:00:00) is not after today and it has no end date before today.
  bool HasDueReminders();

  // Sets the columns of the live schedule; false when it is missing or the
  // write fails.
  bool UpdateSchedule(const char* key, const LScheduledTransactionFields& values);
  // Inserts a live schedule with the values; the new key goes to keyOut.
  // False when nothing was written.
  bool AddSchedule(char keyOut[kShortTextSize], const LScheduledTransactionFields& values);

 private:
  static void SetColumns(LTransaction& row, const LScheduledTransactionFields& values);
};

class LScheduledInvestmentsTable : public LScheduleTable {
 public:
  explicit LScheduledInvestmentsTable(LDataStore* store)
      : LScheduleTable(store, "ScheduledInvestments") {}

  // Sets the columns of the live schedule; false when it is missing or the
  // write fails.
  bool UpdateSchedule(const char* key, const LScheduledInvestmentFields& values);
  // Inserts a live schedule with the values; the new key goes to keyOut.
  // False when nothing was written.
  bool AddSchedule(char keyOut[kShortTextSize], const LScheduledInvestmentFields& values);

 private:
  static void SetColumns(LTransaction& row, const LScheduledInvestmentFields& values);
};

class LBudgetsTable : public LAppTable {
 public:
  explicit LBudgetsTable(LDataStore* store) : LAppTable(store, "Budgets") {}

  // A budget counts as live unless its Deleted flag is set.
  bool GetLiveRecord(LTransaction& record, const char* key);
};

// The rows of these two tables belong to one budget each and are removed
// with it.
class LBudgetAccountsTable : public LAppTable {
 public:
  explicit LBudgetAccountsTable(LDataStore* store) : LAppTable(store, "BudgetAccounts") {}
  bool DeleteByBudget(int budgetId);
};

class LBudgetCategoriesTable : public LAppTable {
 public:
  explicit LBudgetCategoriesTable(LDataStore* store) : LAppTable(store, "BudgetCategories") {}
  bool DeleteByBudget(int budgetId);
};

class LFinancialInstitutionsTable : public LAppTable {
 public:
  explicit LFinancialInstitutionsTable(LDataStore* store)
      : LAppTable(store, "FinancialInstitutions") {}

  // Once: stores the plain texts of FIName, FIId, FIOrg and FIUrl in
  // protected form.
  bool ProtectInstitutionTextFields();

  // An institution counts as live unless its Deleted flag is set.
  bool GetLiveRecord(LTransaction& record, const char* key);
  // Writes a new institution (the four texts protected when not empty) and,
  // unless skipDigest is set, stores the URL digest. The new key goes to
  // keyOut.
  bool AddInstitution(char keyOut[kShortTextSize], const char* name, const char* fiId,
                      const char* fiOrg, const char* url, const char* bankId, int port,
                      bool skipDigest, int ofxVersion);
  // Marks the live institution deleted and, unless skipDigest is set, stores
  // the URL digest; false when it is not live.
  bool DeleteInstitution(const char* key, bool skipDigest);

  // The integrity digest of the live institutions' URLs: 64 lower-case
  // hexadecimal digits, or the empty text when no live institution has a
  // URL. out holds at least 65 bytes.
  void ComputeUrlDigest(char* out);
  // Stores the digest as the Variables value "HSFIUL".
  bool StoreUrlDigest();
  // Whether the digest differs from the stored one (empty when absent).
  bool IsUrlDigestChanged();
  // Whether a digest is stored at all (the Variables row exists).
  bool HasUrlDigest();

  // Marks every institution deleted and drops the stored digest, in one
  // write transaction (LAccountRecords.cpp). The download that refills the
  // table under a progress window is the shell's
  // (app/shell/LInstitutionPrompts.h).
  bool DiscardAll();
};

// The balance of each account at the end of each month (TimeStamp = year *
// 12 + month - 1), and the same for its reconciled transactions: a cache of
// the Transactions table that Rebuild keeps current.
class LMonthlyBalancesTable : public LAppTable {
 public:
  explicit LMonthlyBalancesTable(LDataStore* store) : LAppTable(store, "MonthlyBalances") {}

  bool AddRow(int year, int month, int account, int64_t balance, int64_t reconciled);
  bool UpdateRow(const char* key, int year, int month, int account, int64_t balance,
                 int64_t reconciled);
  // The key of the account's row of the month; the empty text when none.
  void FindRowId(int year, int month, int account, char out[kShortTextSize]);
  // The balances of the row; false (and both 0) when there is none.
  bool GetRow(int account, int year, int month, int64_t* balance, int64_t* reconciled);
  // The balances at the start of t's month: the latest row of a month
  // before it, from the month of the account's first transaction on, or the
  // account's starting balance. False when the account is missing.
  bool GetOpeningBalance(int account, time_t t, int64_t* balance, int64_t* reconciled);
  // Recomputes the account's rows from the month of the date on, in one
  // write transaction: false, and no row changed, when a read or a write
  // failed (a walk cut short by an error is never written).
  bool Rebuild(int account, const char* fromDate);
  // AddRow, or UpdateRow of the existing row of the month (year * 12 +
  // month - 1); the write's result.
  bool WriteMonth(int monthIndex, int account, int64_t balance, int64_t reconciled);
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
