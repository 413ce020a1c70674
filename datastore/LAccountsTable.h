// The Accounts table: live accounts, their balances, their online-banking
// values kept enciphered in Variables, and adding, changing and deleting
// accounts. Bodies in LAccountsTable.cpp, LAccountsTableCredentials.cpp
// and LAccountsTableRecords.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "datastore/LAppTable.h"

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
  int nCheckNumber = 0;  // the next check number (AcctCurrentCheckNum)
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
  bool GetCredentialKey(LVariablesTable& variables, const char* accountKey, char out[kShortTextSize]);
  void BuildCredentialKey(const char* accountKey, char out[kShortTextSize]);
  // Stores the five values under the account's key, marks the scheme 1 and
  // replaces the plain columns by decoys, all in one transaction: nothing
  // changes unless every write succeeded.
  bool SaveOnlineCredentials(const char* accountKey, const char* institution, const char* routingNumber,
                             const char* accountNumber, const char* userId, const char* password);
  // Reads the five values with the given per-account key (derived when
  // empty); true when all five could be read (a missing value reads as the
  // empty text).
  bool LoadOnlineCredentials(const char* accountKey, char institution[kShortTextSize],
                             char routingNumber[kShortTextSize], char accountNumber[kShortTextSize],
                             char userId[kShortTextSize], char password[kShortTextSize], const char* givenKey);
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

  // ---- Adding, changing and deleting accounts (LAccountsTableRecords.cpp) ----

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
