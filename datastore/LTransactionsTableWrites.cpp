// The Transactions table's writers that keep the month cache current
// (LTransactionsTable.h): new transactions, a changed amount, a deletion,
// and the balance batch that defers the rebuilds. A transfer's counterpart
// is written by LTransactionsTableTransfers.cpp.
#include "datastore/LAppTables.h"
#include "datastore/LTransactionsTable.h"

#include <cstring>

#include "datastore/LBalanceReader.h"
#include "datastore/LFinance.h"
#include "datastore/LMonthlyBalances.h"
#include "foundation/LFormat.h"
#include "foundation/LLogFile.h"

LTransactionsTable::LTransactionsTable(LDataStore* store) : LAppTable(store, "Transactions") {}

LTransactionsTable::~LTransactionsTable() = default;

void LTransactionsTable::AddPendingBalanceUpdate(int account, const char* date) {
  if (!pBalanceBatch) return;
  for (LBalanceBatchNode& node : pBalanceBatch->lstAccounts) {
    if (node.nAccount != account) continue;
    if (std::strcmp(date, node.szDate) < 0) CopyStringBounded(node.szDate, date, kShortTextSize);
    return;
  }
  LBalanceBatchNode& node = pBalanceBatch->lstAccounts.emplace_front();
  node.nAccount = account;
  CopyStringBounded(node.szDate, date, sizeof node.szDate);
}

bool LTransactionsTable::OpenBalanceBatch() {
  if (pBalanceBatch) return false;
  pBalanceBatch = std::make_unique<LBalanceBatch>();
  return true;
}

bool LTransactionsTable::CloseBalanceBatch() {
  // Closed first: the rebuilds below run at once instead of being recorded.
  const std::unique_ptr<LBalanceBatch> batch = std::move(pBalanceBatch);
  if (!batch) return true;
  bool rebuilt = true;
  for (const LBalanceBatchNode& node : batch->lstAccounts) {
    if (RefreshBalances(node.nAccount, node.szDate)) continue;
    LogPrintf("The monthly balances of account %d could not be rebuilt from %s", kLogError, node.nAccount, node.szDate);
    rebuilt = false;
  }
  return rebuilt;
}

bool LTransactionsTable::RefreshBalances(int account, const char* date) {
  if (pBalanceBatch) {
    AddPendingBalanceUpdate(account, date);
    return true;
  }
  // The month rows from the date on and the account's current balance, in
  // the caller's write transaction, so a deletion leaves no stale balance.
  LMonthlyBalancesTable months(pStore);
  char key[kShortTextSize];
  KeyText(account, key);
  return months.Rebuild(account, date) && LAccountsTable(pStore).UpdateCurrentBalance(key);
}

void LTransactionsTable::SetSharedColumns(LTransaction& row, const LTransactionFields& values, int64_t amount) {
  row.SetInt64("Amount", amount);
  row.SetInt("PayAccount", values.nPayee);
  row.SetDescriptionField(values.szDescription);
  row.SetString("Note", values.szNote);
  row.SetInt("Category", values.nCategory);
  row.SetString("TransactionDate", values.szDate);
  row.SetString("TransactionNumber", values.szNumber);
  row.SetInt("TaxDeductible", values.nTaxDeductible);
}

bool LTransactionsTable::InsertTransaction(char keyOut[kShortTextSize], const LTransactionFields& values) {
  keyOut[0] = '\0';
  if (values.nPayee != 0 && values.nTransferAccount != 0) return false;
  // A transfer is written whole or not at all.
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;

  LTransaction first;
  if (!StartNewRecord(first)) return false;
  first.SetInt("Account", values.nAccount);
  SetSharedColumns(first, values, values.nAmount);
  first.SetInt("ReferencedAccount", values.nTransferAccount);
  first.SetString("ReferencedID", "0");
  first.SetString("Cleared", values.bCleared ? "1" : "0");
  first.SetInt("TransactionType", values.nType);
  first.SetString("Deleted", "0");
  first.SetString("Reconciled", values.bReconciled ? "1" : "0");
  first.SetString("SplitTransaction", values.bSplit ? "1" : "0");
  if (!first.Save()) return false;

  if (values.nTransferAccount != 0 && (!WriteTransferCounterpart(first, values) || !first.Save())) return false;
  if (!transaction.Commit()) return false;
  CopyStringBounded(keyOut, first.szKey, kShortTextSize);
  return true;
}

bool LTransactionsTable::SetAmount(const char* key, int64_t amount) {
  // Both rows of a transfer and the balances of both accounts change
  // together: money never appears in one account without leaving the other.
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;
  LTransaction record;
  if (!GetLiveRecord(record, key)) return false;
  record.SetInt64("Amount", amount);
  if (!record.Save()) return false;
  char date[kShortTextSize];
  record.GetString("TransactionDate", "", date);
  const int account = record.GetInt("Account", 0);

  // The other row of a transfer follows with the negated amount.
  LTransaction mirror;
  const int mirrorAccount = record.GetInt("ReferencedAccount", 0);
  const bool transfer = mirrorAccount != 0 && record.GetInt("ReferencedID", 0) != 0;
  if (transfer) {
    if (!LoadTransferCounterpart(record, mirror)) return false;
    mirror.SetInt64("Amount", NegateAmount(amount));
    if (!mirror.Save()) return false;
  }
  return RefreshBalances(account, date) && (!transfer || RefreshBalances(mirrorAccount, date)) && transaction.Commit();
}

bool LTransactionsTable::DeleteTransaction(const char* key) {
  LTransaction record;
  if (!GetLiveRecord(record, key) || record.GetBool("Reconciled", false)) return false;
  const int account = record.GetInt("Account", 0);
  const int transferAccount = record.GetInt("ReferencedAccount", 0);
  char date[kShortTextSize];
  record.GetString("TransactionDate", "", date);
  {
    // The transaction, its split lines and its transfer mirror go together.
    LSQLWriteTransaction transaction(pStore);
    if (!transaction.IsActive()) return false;
    if (record.GetBool("SplitTransaction", false)) {
      const LString sql = StringPrintf("SELECT ID FROM SplitTransactions WHERE TransactionID = '%Q'", key);
      LSplitTransactionsTable splits(pStore);
      LSQLQuery lines(pStore, sql.c_str());
      for (; lines.nColumns; lines.Next()) {
        char line[kShortTextSize];
        lines.GetText(0, "", line);
        LTransaction split;
        if (!splits.GetLiveRecord(split, line)) continue;  // deleted before
        split.SetString("Deleted", "1");
        if (!split.Save()) return false;
      }
      if (lines.Failed()) return false;
    }
    if (transferAccount != 0 && !DeleteTransferCounterpart(record)) return false;
    char note[kShortTextSize];
    record.GetString("Note", "", note);
    record.SetString("Deleted", "1");
    if (!record.Save()) return false;
    if (std::strcmp(note, kBalancingEntryNote) == 0) {
      char accountKey[kShortTextSize];
      KeyText(account, accountKey);
      LAccountsTable accounts(pStore);
      if (!accounts.ResetLastReconciled(accountKey)) return false;
    }
    return RefreshBalances(account, date) && (transferAccount == 0 || RefreshBalances(transferAccount, date)) &&
           transaction.Commit();
  }
}
