// The Accounts table's own routines (LAccountsTable.h): the live record, an
// account by name, its last reconciliation, whether it is an asset, and its
// current balance. The online-banking values are in
// LAccountsTableCredentials.cpp, adding, changing and deleting accounts in
// LAccountsTableRecords.cpp.
#include "datastore/LAccountsTable.h"

#include <string>
#include <vector>

#include "datastore/LAccountBalances.h"
#include "datastore/LBalanceReader.h"
#include "datastore/LSQLDatabase.h"
#include "foundation/LFormat.h"

namespace {

// AcctCurrentBal of the live accounts, in one statement: the balance at an
// account's last live transaction is its latest MonthlyBalances row (the
// rows a rebuild writes end with the last transaction's month, and later
// rows repeat that balance); an account without live transactions, or
// without rows, has its starting balance.
// A balance that is already right is not written again: with no row to
// change the statement writes nothing, and no commit waits for the disk.
#define PW_STARTING_BALANCE "IFNULL(CAST(AcctStartingBal AS INTEGER), 0)"
#define PW_CURRENT_BALANCE                                                                   \
  "CASE WHEN EXISTS (SELECT 1 FROM Transactions WHERE "                                      \
  "Account = Accounts.ID AND Deleted = 0) THEN IFNULL((SELECT Balance FROM MonthlyBalances " \
  "WHERE Account = Accounts.ID ORDER BY TimeStamp DESC LIMIT 1), " PW_STARTING_BALANCE       \
  ") "                                                                                       \
  "ELSE " PW_STARTING_BALANCE " END"
// An investment account's balance is its cash (LAccountBalances::
// LatestBalance): with no Investments rows at all that is the same balance
// as any account's, otherwise it is written apart.
#define PW_HAS_INVESTMENTS "EXISTS (SELECT 1 FROM Investments WHERE Account = Accounts.ID)"
#define PW_UPDATE_CURRENT_BALANCES                                            \
  "UPDATE Accounts SET AcctCurrentBal = " PW_CURRENT_BALANCE                  \
  " WHERE Deleted = 0 "                                                       \
  "AND (IFNULL(CAST(AcctType AS INTEGER), 0) != 4 OR NOT " PW_HAS_INVESTMENTS \
  ") "                                                                        \
  "AND AcctCurrentBal IS NOT " PW_CURRENT_BALANCE
constexpr const char* kUpdateAllCurrentSQL = PW_UPDATE_CURRENT_BALANCES;
constexpr const char* kUpdateOneCurrentSQL = PW_UPDATE_CURRENT_BALANCES " AND ID = ?1";
#undef PW_UPDATE_CURRENT_BALANCES
#undef PW_CURRENT_BALANCE
#undef PW_STARTING_BALANCE

}  // namespace

bool LAccountsTable::GetLiveRecord(LTransaction& record, const char* key, bool includeDeleted) {
  return GetLiveRecordOf(record, key, true, includeDeleted);
}

void LAccountsTable::FindIdByName(const char* name, char out[kShortTextSize]) {
  QueryFirstTextBound(pStore, "SELECT ID FROM Accounts WHERE AcctName = ?1 AND Deleted = 0 LIMIT 1", {name}, "", out);
}

bool LAccountsTable::ResetLastReconciled(const char* accountKey) {
  const LString sql = StringPrintf(
      "SELECT MAX(DATE(TransactionDate)) FROM Transactions WHERE Account = '%Q' "
      "AND Note = '%Q' AND Deleted = 0",
      accountKey, kBalancingEntryNote);
  char date[kShortTextSize];
  QueryFirstText(pStore, sql.c_str(), "0", date);
  LTransaction account;
  if (!GetLiveRecord(account, accountKey)) return true;
  account.SetString("LastReconciled", date);
  return account.Save();
}

// ---- Account kind ----

bool LAccountsTable::IsAssetAccount(const char* accountKey) {
  LBalanceReader reader(pStore);
  return reader.IsAsset(accountKey);
}

bool LAccountsTable::IsInvestmentAccount(const char* accountKey) {
  LTransaction account;
  return GetLiveRecord(account, accountKey) && account.GetInt("AcctType", 0) == kAccountTypeInvestment;
}

// ---- Current balances ----

namespace {

// AcctCurrentBal of each live investment account with Investments rows (of
// the one key, or of all when it is null) becomes its cash; a balance
// already right is not written again. The accounts without such rows are
// found in the one statement and left to the statement of every account.
bool UpdateInvestmentCurrentBalances(LDataStore* store, const char* accountKey) {
  std::vector<std::string> keys;
  {
    LSQLStatement accounts(store, accountKey ? "SELECT ID FROM Accounts WHERE Deleted = 0 AND "
                                               "IFNULL(CAST(AcctType AS INTEGER), 0) = 4 AND " PW_HAS_INVESTMENTS
                                               " AND ID = ?1"
                                             : "SELECT ID FROM Accounts WHERE Deleted = 0 AND "
                                               "IFNULL(CAST(AcctType AS INTEGER), 0) = 4 AND " PW_HAS_INVESTMENTS);
    if (accountKey) accounts.BindText(1, accountKey);
    while (accounts.Step()) keys.emplace_back(accounts.GetText(0));
#undef PW_HAS_INVESTMENTS
    if (accounts.Failed()) return false;
  }
  if (keys.empty()) return true;
  LAccountBalances balances(store);
  LSQLStatement update(store, "UPDATE Accounts SET AcctCurrentBal = ?2 WHERE ID = ?1 AND AcctCurrentBal IS NOT ?2");
  for (const std::string& key : keys) {
    update.Reset();
    update.BindText(1, key.c_str());
    update.BindInt64(2, balances.LatestBalance(key.c_str()));
    if (!update.Run()) return false;
  }
  return true;
}

}  // namespace

bool LAccountsTable::UpdateCurrentBalance(const char* accountKey) {
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;
  LSQLStatement update(pStore, kUpdateOneCurrentSQL);
  update.BindText(1, accountKey);
  return update.Run() && UpdateInvestmentCurrentBalances(pStore, accountKey) && transaction.Commit();
}

bool LAccountsTable::UpdateAllCurrentBalances() {
  // Every account's balance is written, or none.
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;
  LSQLStatement update(pStore, kUpdateAllCurrentSQL);
  return update.Run() && UpdateInvestmentCurrentBalances(pStore, nullptr) && transaction.Commit();
}
