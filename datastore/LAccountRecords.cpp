// Adding, changing and deleting accounts with their online credentials,
// what deleting an account touches, the account number of an account's
// credentials, and discarding the stored financial institutions. Every
// operation that writes several rows does so in one write transaction.
#include <vector>

#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "foundation/LLocaleFormat.h"

namespace {

// What AcctUserPass of a deleted account holds (19 characters).
constexpr const char* kDeletedPasswordPlaceholder = "\\deleted-account-pw";

// Live transactions in SQL, the alias "t." in front of their columns.
constexpr const char* kLiveTransfer =
    "IFNULL(CAST(t.Deleted AS INTEGER), 0) = 0 AND IFNULL(CAST(t.ReferencedAccount AS INTEGER), 0) <> 0";

// The columns of an account that the account dialog edits.
void SetAccountColumns(LTransaction& row, const char* name, const char* description,
                       int64_t startingBalance, int64_t currentBalance, const char* notes,
                       int accountType, int checkNumber, const char* lastImport, int onlineFlag) {
  // Covers the columns shared by InsertAccount and UpdateAccount and only changes the record in
  // memory; the caller saves it. Institution, routing number, account number, user id and password
  // are not set here, as both callers hand them to SaveOnlineCredentials.
  row.SetString("AcctName", name);
  row.SetAcctDescriptionField(description);
  row.SetInt64("AcctStartingBal", startingBalance);
  row.SetInt64("AcctCurrentBal", currentBalance);
  row.SetInt("AcctCurrentCheckNum", checkNumber);
  row.SetAcctNotesField(notes);
  row.SetInt("AcctType", accountType);
  row.SetString("LastRetrieved", lastImport);
  row.SetInt("EnableOnlineAccess", onlineFlag);
}

}  // namespace

// Saves the account row first and its credentials second, because SaveOnlineCredentials needs the
// key that SaveNewRecord hands out. Both go into one transaction, so a failure at either step
// leaves no account without its credentials.
bool LAccountsTable::InsertAccount(char keyOut[kShortTextSize], const char* name,
                                   const char* description, int64_t startingBalance,
                                   int64_t currentBalance, const char* institution,
                                   const char* accountNumber, const char* notes, int accountType,
                                   const char* userId, const char* password, int checkNumber,
                                   const char* routingNumber, const char* lastImport,
                                   int onlineFlag) {
  // Emptied before anything can fail, so that every false return leaves an empty key.
  keyOut[0] = '\0';
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;
  char key[kShortTextSize];
  {
    LTransaction row;
    if (!StartNewRecord(row)) return false;
    SetAccountColumns(row, name, description, startingBalance, currentBalance, notes, accountType,
                      checkNumber, lastImport, onlineFlag);
    // Written explicitly, since a NULL would not match the "Deleted = 0" by which FindIdByName and
    // the balance updates pick live accounts.
    row.SetString("Deleted", "0");
    if (!SaveNewRecord(row, key)) return false;
  }
  if (!SaveOnlineCredentials(key, institution, routingNumber, accountNumber, userId, password) ||
      !transaction.Commit())
    return false;
  // The key is handed out only after the commit, so a caller never holds the key of an account
  // that was rolled back.
  CopyStringBounded(keyOut, key, kShortTextSize);
  return true;
}

// Rewrites the row and its credentials, then the month cache if the starting balance moved, all in
// one transaction. A missing or deleted account returns false.
bool LAccountsTable::UpdateAccount(const char* key, const char* name, const char* description,
                                   int64_t startingBalance, int64_t currentBalance,
                                   const char* institution, const char* accountNumber,
                                   const char* notes, int accountType, const char* userId,
                                   const char* password, int checkNumber,
                                   const char* routingNumber, const char* lastImport,
                                   int onlineFlag) {
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;
  int64_t previousStart = 0;
  {
    LTransaction row;
    if (!GetLiveRecord(row, key)) return false;
    // Must be read before SetAccountColumns overwrites the column, or the comparison below would
    // never see a change.
    previousStart = row.GetInt64("AcctStartingBal", 0);
    SetAccountColumns(row, name, description, startingBalance, currentBalance, notes, accountType,
                      checkNumber, lastImport, onlineFlag);
    if (!row.Save()) return false;
  }
  if (!SaveOnlineCredentials(key, institution, routingNumber, accountNumber, userId, password))
    return false;
  // The month balances build on the starting balance, so a change from 10000 to 15000 outdates
  // them from the first transaction on. With the same start, or with no transaction to give a
  // first date, the rebuild is skipped.
  if (previousStart != startingBalance) {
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

// An account that is missing or already deleted is no failure here: the row is passed over and the
// credentials stored under its key are still removed.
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

// Joins each live transfer of the account to its other side through ReferencedID and counts those
// whose other side is live, reconciled and in a different account. If transaction 7 of account 3
// points to reconciled transaction 8 of account 5, it counts; with 8 in account 3 it does not.
// DeleteAccount leaves such transfers in place. A failed query also gives 0.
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

// Returns -1 when the count cannot be read, so that a failure differs from an account with no live
// transactions, which gives 0.
int LAccountsTable::CountLiveTransactions(const char* key) {
  // The key is bound as the integer it stands for, never pasted into SQL.
  LSQLStatement count(pStore, "SELECT COUNT(*) FROM Transactions WHERE Account = ?1 AND Deleted = 0");
  count.BindInt64(1, ParseInt64(key));
  return count.Step() ? static_cast<int>(count.GetInt64(0, -1)) : -1;
}

bool LAccountsTable::IsInBudget(const char* key) {
  LSQLStatement count(pStore, "SELECT COUNT(*) FROM BudgetAccounts WHERE AccountID = ?1");
  count.BindInt64(1, ParseInt64(key));
  return count.Step() && count.GetInt64(0, 0) > 0;
}

// Soft delete: the account's row stays, marked and blanked, so the reconciled transactions and the
// transfers left out below still refer to an existing row. Everything runs in one transaction, and
// a missing or already deleted account returns false.
bool LAccountsTable::DeleteAccount(const char* key) {
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;
  LTransaction row;
  if (!GetLiveRecord(row, key)) return false;
  const int64_t account = ParseInt64(key);
  if (!DeleteOnlineCredentials(key)) return false;

  // The live, unreconciled transactions of the account, except transfers
  // whose other side is reconciled in another account: deleting them would
  // delete that side too.
  {
    // The conditions on m stand in the ON clause so that a transaction without a matching other
    // side keeps its row, with m all NULL. IFNULL then turns m.Reconciled into 0 and it is
    // selected. A transfer whose live other side is reconciled in another account has a nonzero
    // value there and is left out.
    const char* sql =
        "SELECT t.ID FROM Transactions t LEFT JOIN Transactions m "
        "ON m.ID = t.ReferencedID AND IFNULL(CAST(t.ReferencedAccount AS INTEGER), 0) <> 0 "
        "AND m.Account <> t.Account AND IFNULL(CAST(m.Deleted AS INTEGER), 0) = 0 "
        "WHERE t.Account = ?1 AND IFNULL(CAST(t.Deleted AS INTEGER), 0) = 0 "
        "AND IFNULL(CAST(t.Reconciled AS INTEGER), 0) = 0 "
        "AND IFNULL(CAST(m.Reconciled AS INTEGER), 0) = 0 ORDER BY t.ID";
    // The keys are gathered before any delete, so the select is finished when DeleteTransaction
    // starts changing the table it reads.
    std::vector<LShortString> keys;
    {
      LSQLStatement select(pStore, sql);
      select.BindInt64(1, account);
      while (select.Step()) keys.emplace_back(select.GetText(0));
      // Step also ends the loop on an error; without this check a partial list would pass for the
      // whole one.
      if (!select.IsValid() || select.Failed()) return false;
    }
    LTransactionsTable transactions(pStore);
    for (const LShortString& transactionKey : keys) {
      LTransaction check;
      // A transfer deleted with its mirror earlier in the walk is gone.
      if (!transactions.GetLiveRecord(check, transactionKey.c_str())) continue;
      check.Reset();
      if (!transactions.DeleteTransaction(transactionKey.c_str())) return false;
    }
  }

  // The account's live schedules.
  {
    // Same pattern as above: collect the keys, close the select, then change the rows.
    std::vector<LShortString> keys;
    {
      LSQLStatement select(pStore,
                           "SELECT ID FROM ScheduledTransactions WHERE Account = ?1 "
                           "AND IFNULL(CAST(Deleted AS INTEGER), 0) = 0");
      select.BindInt64(1, account);
      while (select.Step()) keys.emplace_back(select.GetText(0));
      if (!select.IsValid() || select.Failed()) return false;
    }
    LScheduledTransactionsTable schedules(pStore);
    for (const LShortString& scheduleKey : keys)
      if (!schedules.SoftDelete(scheduleKey.c_str())) return false;
  }

  // Its budget memberships.
  {
    LSQLStatement remove(pStore, "DELETE FROM BudgetAccounts WHERE AccountID = ?1");
    remove.BindInt64(1, account);
    if (!remove.IsValid() || !remove.Run()) return false;
  }
  // The row itself last: a step that failed above leaves it unchanged. It
  // is read again, as deleting the transactions wrote its current balance.
  row.Reset();
  if (!GetLiveRecord(row, key)) return false;
  // AcctName and AcctType keep their values; the fields below are blanked, zeroed or, for the
  // password, replaced by the placeholder.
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
  return row.Save() && transaction.Commit();
}

// The outer transaction spans all the accounts, so a failure at the third undoes the first two as
// well. An empty list succeeds without deleting anything.
bool LAccountsTable::DeleteAccounts(const std::vector<std::string>& keys,
                                   const std::function<void(double)>& progress) {
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;
  for (size_t i = 0; i < keys.size(); ++i) {
    // Reports the share done before each account: four keys give 0, 0.25, 0.5 and 0.75, and 1 is
    // never reported. An empty function is allowed.
    if (progress) progress(static_cast<double>(i) / static_cast<double>(keys.size()));
    // An account deleted meanwhile is passed over; a failed write undoes
    // the whole delete.
    {
      // Checked here because DeleteAccount returns false for an account that is gone, which would
      // fail the whole batch.
      LTransaction account;
      if (!GetLiveRecord(account, keys[i].c_str())) continue;
    }
    if (!DeleteAccount(keys[i].c_str())) return false;
  }
  return transaction.Commit();
}

// Works in two steps: fetch the credential key of the account, then use it to read the secure
// variable named after the account, such as SSACAN12 for key "12". If either step fails, out is an
// empty string.
void LAccountsTable::GetOnlineAccountNumber(const char* key, char out[kShortTextSize]) {
  out[0] = '\0';
  LVariablesTable variables(pStore);
  char credentialKey[kShortTextSize];
  if (!GetCredentialKey(variables, key, credentialKey)) return;
  char name[kShortTextSize];
  SNPrintf(name, sizeof name, "SSACAN%s", key);
  if (!variables.GetSecureValue(name, credentialKey, out)) out[0] = '\0';
}

// The institutions are only marked as deleted, while the HSFIUL row of Variables is really
// removed. The chain stops at the first failure, before the commit, so neither change stays alone.
bool LFinancialInstitutionsTable::DiscardAll() {
  LSQLWriteTransaction transaction(pStore);
  return transaction.IsActive() &&
         ExecFormattedSQL(pStore, "UPDATE FinancialInstitutions SET Deleted = 1") &&
         ExecFormattedSQL(pStore, "DELETE FROM %s WHERE %s = '%Q'%s", "Variables", "ID", "HSFIUL",
                          "") &&
         transaction.Commit();
}

// Rows marked as deleted count as use too, as the tables are tested for any row at all. Accounts
// numbered 1 to kTemplateAccountCount do not count while their starting balance is 0 and Deleted
// is 0; a changed start, a deletion or a NULL in Deleted makes the book in use.
bool LAccountsTable::IsBookInUse() {
  const LString sql = StringPrintf(
      "SELECT EXISTS (SELECT 1 FROM Transactions) OR EXISTS (SELECT 1 FROM Investments) OR "
      "EXISTS (SELECT 1 FROM ScheduledTransactions) OR EXISTS (SELECT 1 FROM ScheduledInvestments) OR "
      "EXISTS (SELECT 1 FROM PayAccounts) OR EXISTS (SELECT 1 FROM Budgets) OR "
      "EXISTS (SELECT 1 FROM Accounts WHERE CAST(ID AS INTEGER) NOT BETWEEN 1 AND %d OR "
      "IFNULL(CAST(AcctStartingBal AS INTEGER), 0) <> 0 OR Deleted IS NOT 0)",
      kTemplateAccountCount);
  // The default of 1 makes a query without a result read as a book in use.
  return QueryFirstInt64(pStore, sql.c_str(), 1) != 0;
}
