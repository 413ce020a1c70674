// The Accounts table's adding, changing and deleting of accounts with their
// online credentials (LAccountsTable.h), what deleting an account touches,
// the account number of an account's credentials, and whether the book is
// in use. Every operation that writes several rows does so in one write
// transaction.
#include "datastore/LAccountsTable.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "datastore/LMonthlyBalances.h"
#include "datastore/LSQLDatabase.h"
#include "datastore/LTransactionsTable.h"
#include "datastore/LVariablesTable.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"

namespace {

// What AcctUserPass of a deleted account holds (19 characters).
constexpr const char* kDeletedPasswordPlaceholder = "\\deleted-account-pw";

// Live transactions in SQL, the alias "t." in front of their columns.
constexpr const char* kLiveTransfer =
    "IFNULL(CAST(t.Deleted AS INTEGER), 0) = 0 AND IFNULL(CAST(t.ReferencedAccount AS INTEGER), 0) <> 0";

// The columns of an account that the account dialog edits.
void SetAccountColumns(LTransaction& row, const LAccountFields& fields) {
  row.SetString("AcctName", fields.szName);
  row.SetAcctDescriptionField(fields.szDescription);
  row.SetInt64("AcctStartingBal", fields.nStartingBalance);
  row.SetInt64("AcctCurrentBal", fields.nCurrentBalance);
  row.SetInt("AcctCurrentCheckNum", fields.nCheckNumber);
  row.SetAcctNotesField(fields.szNotes);
  row.SetInt("AcctType", fields.nType);
  row.SetString("LastRetrieved", fields.szLastImport);
  row.SetInt("EnableOnlineAccess", fields.nOnlineAccess);
}

}  // namespace

bool LAccountsTable::InsertAccount(char keyOut[kShortTextSize], const LAccountFields& fields) {
  keyOut[0] = '\0';
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;
  char key[kShortTextSize];
  {
    LTransaction row;
    if (!StartNewRecord(row)) return false;
    SetAccountColumns(row, fields);
    row.SetString("Deleted", "0");
    if (!SaveNewRecord(row, key)) return false;
  }
  if (!SaveOnlineCredentials(key, fields.szInstitution, fields.szRoutingNumber, fields.szAccountNumber, fields.szUserId,
                             fields.szPassword) ||
      !transaction.Commit())
    return false;
  CopyStringBounded(keyOut, key, kShortTextSize);
  return true;
}

bool LAccountsTable::UpdateAccount(const char* key, const LAccountFields& fields) {
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;
  int64_t previousStart = 0;
  {
    LTransaction row;
    if (!GetLiveRecord(row, key)) return false;
    previousStart = row.GetInt64("AcctStartingBal", 0);
    SetAccountColumns(row, fields);
    if (!row.Save()) return false;
  }
  if (!SaveOnlineCredentials(key, fields.szInstitution, fields.szRoutingNumber, fields.szAccountNumber, fields.szUserId,
                             fields.szPassword))
    return false;
  if (previousStart != fields.nStartingBalance) {
    const int account = static_cast<int>(ParseInt64(key));
    LTransactionsTable transactions(pStore);
    char first[kShortTextSize];
    if (transactions.GetFirstTransactionDate(account, first)) {
      LMonthlyBalancesTable balances(pStore);
      if (!balances.Rebuild(account, first)) return false;
    }
  }
  return transaction.Commit();
}

bool LAccountsTable::ResetOnlineAccess(const char* key) {
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;
  {
    LTransaction row;
    if (GetLiveRecord(row, key)) {
      row.SetFinancialInstitutionField("0");
      row.SetInt("EnableOnlineAccess", 2);
      if (!row.Save()) return false;
    }
  }
  return DeleteOnlineCredentials(key) && transaction.Commit();
}

int LAccountsTable::CountReconciledTransferCounterparts(const char* key) {
  const LString sql = StringPrintf(
      "SELECT COUNT(*) FROM Transactions t JOIN Transactions m ON m.ID = t.ReferencedID "
      "WHERE t.Account = ?1 AND %s AND m.Account <> ?1 "
      "AND IFNULL(CAST(m.Deleted AS INTEGER), 0) = 0 AND IFNULL(CAST(m.Reconciled AS INTEGER), 0) <> 0",
      kLiveTransfer);
  LSQLStatement count(pStore, sql.c_str());
  count.BindInt64(1, ParseInt64(key));
  return count.Step() ? static_cast<int>(count.GetInt64(0, 0)) : 0;
}

int LAccountsTable::CountAccountTransactions(const char* key) {
  // The key is bound as the integer it stands for, never pasted into SQL.
  LSQLStatement count(pStore, "SELECT COUNT(*) FROM Transactions WHERE Account = ?1 AND Deleted = 0");
  count.BindInt64(1, ParseInt64(key));
  return count.Step() ? static_cast<int>(count.GetInt64(0, -1)) : -1;
}

bool LAccountsTable::IsAccountInBudget(const char* key) {
  LSQLStatement count(pStore, "SELECT COUNT(*) FROM BudgetAccounts WHERE AccountID = ?1");
  count.BindInt64(1, ParseInt64(key));
  return count.Step() && count.GetInt64(0, 0) > 0;
}

namespace {

// The accounts a delete marks, and the transactions it marks with them
// (their own keys; split flag, transfer account and other side as the
// record reads them; whether the row is a reconciliation's balancing entry),
// held in temporary tables of the connection for the length of one delete.
constexpr const char* kGoneTablesSQL =
    "CREATE TEMP TABLE IF NOT EXISTS pw_gone_accounts (ID INTEGER PRIMARY KEY);"
    "CREATE TEMP TABLE IF NOT EXISTS pw_gone_rows (ID INTEGER PRIMARY KEY, Account INTEGER, "
    "TransactionDate TEXT, Split INTEGER, TransferAccount INTEGER, OtherSide INTEGER, "
    "Balancing INTEGER);"
    "DELETE FROM temp.pw_gone_accounts; DELETE FROM temp.pw_gone_rows;";
constexpr const char* kClearGoneTablesSQL = "DELETE FROM temp.pw_gone_accounts; DELETE FROM temp.pw_gone_rows;";

// One key of the delete when its account is live.
constexpr const char* kAddGoneAccountSQL =
    "INSERT OR IGNORE INTO temp.pw_gone_accounts SELECT ID FROM Accounts WHERE ID = ?1 AND Deleted = 0";

// The live, unreconciled transactions of the accounts, except transfers
// whose other side is reconciled in another account: deleting them would
// delete that side too.
#define PW_FLAG_OF(column) "IFNULL(CAST(" column " AS INTEGER), 0)"
constexpr const char* kCollectGoneRowsSQL =
    "INSERT INTO temp.pw_gone_rows SELECT t.ID, " PW_FLAG_OF("t.Account") ", t.TransactionDate, "
    PW_FLAG_OF("t.SplitTransaction") ", " PW_FLAG_OF("t.ReferencedAccount") ", "
    PW_FLAG_OF("t.ReferencedID") ", IFNULL(t.Note, '') = ?1 "
    "FROM Transactions t LEFT JOIN Transactions m "
    "ON m.ID = t.ReferencedID AND " PW_FLAG_OF("t.ReferencedAccount") " <> 0 "
    "AND m.Account <> t.Account AND " PW_FLAG_OF("m.Deleted") " = 0 "
    "WHERE t.Account IN (SELECT ID FROM temp.pw_gone_accounts) AND " PW_FLAG_OF("t.Deleted") " = 0 "
    "AND " PW_FLAG_OF("t.Reconciled") " = 0 AND " PW_FLAG_OF("m.Reconciled") " = 0";

// What goes with them, as deleting each transaction alone takes it: the
// split lines of split ones and the other side of each transfer.
constexpr const char* kMarkGoneSplitLinesSQL =
    "UPDATE SplitTransactions SET Deleted = 1 WHERE TransactionID IN (SELECT ID FROM temp.pw_gone_rows "
    "WHERE Split <> 0) AND " PW_FLAG_OF("Deleted") " = 0";
constexpr const char* kMarkGoneRowsSQL =
    "UPDATE Transactions SET Deleted = 1 WHERE (ID IN (SELECT ID FROM temp.pw_gone_rows) OR ID IN "
    "(SELECT OtherSide FROM temp.pw_gone_rows WHERE TransferAccount <> 0)) AND " PW_FLAG_OF("Deleted") " = 0";

// The accounts whose balances change (the deleted rows' own and their
// transfers' other accounts), each with the earliest date a row of it went.
constexpr const char* kChangedBalancesSQL =
    "SELECT Account, MIN(TransactionDate) FROM (SELECT Account, TransactionDate FROM temp.pw_gone_rows "
    "UNION ALL SELECT TransferAccount, TransactionDate FROM temp.pw_gone_rows WHERE TransferAccount <> 0) "
    "GROUP BY Account ORDER BY Account";
// The accounts that lost a reconciliation's balancing entry.
constexpr const char* kLostBalancingSQL =
    "SELECT DISTINCT Account FROM temp.pw_gone_rows WHERE Balancing ORDER BY Account";

// The accounts' other rows: live schedules and investment lines, and their
// places in budgets.
constexpr const char* kMarkGoneOthersSQL[] = {
    "UPDATE ScheduledTransactions SET Deleted = 1 WHERE Account IN (SELECT ID FROM temp.pw_gone_accounts) "
    "AND " PW_FLAG_OF("Deleted") " = 0",
    "UPDATE ScheduledInvestments SET Deleted = 1 WHERE Account IN (SELECT ID FROM temp.pw_gone_accounts) "
    "AND " PW_FLAG_OF("Deleted") " = 0",
    "UPDATE Investments SET Deleted = 1 WHERE Account IN (SELECT ID FROM temp.pw_gone_accounts) "
    "AND Deleted = 0",
    "DELETE FROM BudgetAccounts WHERE AccountID IN (SELECT ID FROM temp.pw_gone_accounts)",
};
#undef PW_FLAG_OF

// Runs one statement without rows; its first parameter bound to the text
// when one is given.
bool RunDeleteStatement(LDataStore* store, const char* sql, const char* text = nullptr) {
  LSQLStatement statement(store, sql);
  if (text) statement.BindText(1, text);
  return statement.IsValid() && statement.Run();
}

// Marks the live accounts of the keys deleted with their texts, credentials,
// live transactions (as DeleteAccount says), schedules and investment lines,
// takes them out of their budgets and brings the balances of every account
// concerned up to date: a few statements over all the rows at once, inside
// the caller's write transaction. *marked counts the accounts that were
// live. False when a read or write failed.
bool MarkAccountsDeleted(LAccountsTable& accounts, const std::vector<std::string>& keys,
                         const std::function<void(double)>& progress, int* marked) {
  *marked = 0;
  LDataStore* store = accounts.pStore;
  if (!store->Exec(kGoneTablesSQL)) return false;
  std::vector<LShortString> live;
  {
    LSQLStatement add(store, kAddGoneAccountSQL);
    if (!add.IsValid()) return false;
    for (const std::string& key : keys) {
      LTransaction row;
      if (!accounts.GetLiveRecord(row, key.c_str())) continue;  // deleted meanwhile: passed over
      const bool listed = std::any_of(live.begin(), live.end(),
                                      [&row](const LShortString& k) { return std::strcmp(k.c_str(), row.szKey) == 0; });
      if (listed) continue;
      add.Reset();
      add.BindInt64(1, ParseInt64(row.szKey));
      if (!add.Run()) return false;
      live.emplace_back(row.szKey);
    }
  }
  if (live.empty()) return store->Exec(kClearGoneTablesSQL);

  if (!RunDeleteStatement(store, kCollectGoneRowsSQL, kBalancingEntryNote) ||
      !RunDeleteStatement(store, kMarkGoneSplitLinesSQL) || !RunDeleteStatement(store, kMarkGoneRowsSQL))
    return false;
  {
    std::vector<LShortString> reconciledAccounts;
    LSQLStatement select(store, kLostBalancingSQL);
    while (select.Step()) reconciledAccounts.emplace_back(select.GetText(0));
    if (!select.IsValid() || select.Failed()) return false;
    for (const LShortString& account : reconciledAccounts)
      if (!accounts.ResetLastReconciled(account.c_str())) return false;
  }
  {
    // Each account's months from the earliest date that changed, once.
    struct Changed {
      int nAccount;
      LShortString date;
    };
    std::vector<Changed> changed;
    LSQLStatement select(store, kChangedBalancesSQL);
    while (select.Step()) changed.push_back({static_cast<int>(select.GetInt64(0, 0)), LShortString(select.GetText(1))});
    if (!select.IsValid() || select.Failed()) return false;
    LMonthlyBalancesTable months(store);
    for (const Changed& account : changed) {
      char key[kShortTextSize];
      SNPrintf(key, sizeof key, "%d", account.nAccount);
      if (!months.Rebuild(account.nAccount, account.date.c_str()) || !accounts.UpdateCurrentBalance(key)) return false;
    }
  }
  for (const char* sql : kMarkGoneOthersSQL)
    if (!RunDeleteStatement(store, sql)) return false;

  // The account rows last: a step that failed above leaves them unchanged.
  // They are read now, as the balances above wrote their current balance.
  for (size_t i = 0; i < live.size(); ++i) {
    if (progress) progress(static_cast<double>(i) / static_cast<double>(live.size()));
    const char* key = live[i].c_str();
    LTransaction row;
    if (!accounts.GetLiveRecord(row, key) || !accounts.DeleteOnlineCredentials(key)) return false;
    row.SetString("Deleted", "1");
    row.SetAcctDescriptionField("");
    row.SetAcctNotesField("");
    row.SetAcctNumberField("");
    row.SetInt64("AcctCurrentBal", 0);
    row.SetInt64("AcctStartingBal", 0);
    row.SetAcctUserIDField("");
    row.SetEncryptedField("AcctUserPass", kDeletedPasswordPlaceholder);
    row.SetFinancialInstitutionField("");
    row.SetRoutingNumberField("");
    if (!row.Save()) return false;
  }
  *marked = static_cast<int>(live.size());
  return store->Exec(kClearGoneTablesSQL);
}

}  // namespace

bool LAccountsTable::DeleteAccount(const char* key) {
  LSQLWriteTransaction transaction(pStore);
  int marked = 0;
  return transaction.IsActive() && MarkAccountsDeleted(*this, {key}, {}, &marked) && marked == 1 &&
         transaction.Commit();
}

bool LAccountsTable::DeleteAccounts(const std::vector<std::string>& keys, const std::function<void(double)>& progress) {
  LSQLWriteTransaction transaction(pStore);
  int marked = 0;
  return transaction.IsActive() && MarkAccountsDeleted(*this, keys, progress, &marked) && transaction.Commit();
}

void LAccountsTable::GetOnlineAccountNumber(const char* key, char out[kShortTextSize]) {
  out[0] = '\0';
  LVariablesTable variables(pStore);
  char credentialKey[kShortTextSize];
  if (!GetCredentialKey(variables, key, credentialKey)) return;
  char name[kShortTextSize];
  SNPrintf(name, sizeof name, "SSACAN%s", key);
  if (!variables.GetSecureValue(name, credentialKey, out)) out[0] = '\0';
}

bool LAccountsTable::IsBookInUse() {
  const LString sql = StringPrintf(
      "SELECT EXISTS (SELECT 1 FROM Transactions) OR EXISTS (SELECT 1 FROM Investments) OR "
      "EXISTS (SELECT 1 FROM ScheduledTransactions) OR EXISTS (SELECT 1 FROM ScheduledInvestments) OR "
      "EXISTS (SELECT 1 FROM PayAccounts) OR EXISTS (SELECT 1 FROM Budgets) OR "
      "EXISTS (SELECT 1 FROM Accounts WHERE CAST(ID AS INTEGER) NOT BETWEEN 1 AND %d OR "
      "IFNULL(CAST(AcctStartingBal AS INTEGER), 0) <> 0 OR Deleted IS NOT 0)",
      kTemplateAccountCount);
  return QueryFirstInt64(pStore, sql.c_str(), 1) != 0;
}
