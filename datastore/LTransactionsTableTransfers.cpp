// The one writer of a transfer's two rows (LTransactionsTable.h): the
// counterpart made, kept in step and deleted with its transfer line, and the
// rewrite of a stored transaction with its counterpart and balances. The
// insert, the dialog's edit, the deletions and the amount changes of the
// register and the reconciliation all come here, so both rows of a
// transfer carry the same columns whichever way they were written.
#include <cstring>

#include "datastore/LFinance.h"
#include "datastore/LSQLDatabase.h"
#include "datastore/LTransactionsTable.h"
#include "foundation/LFormat.h"

namespace {

// Whether the row is the transfer line of a stored pair (the side entered
// as a transfer, which owns the pair).
bool IsStoredTransferLine(LTransaction& row) {
  return row.GetInt("TransactionType", -1) == kTransactionTransfer && row.GetInt("ReferencedAccount", 0) != 0 &&
         row.GetInt("ReferencedID", 0) != 0;
}

}  // namespace

bool LTransactionsTable::LoadTransferCounterpart(LTransaction& row, LTransaction& counterpart) {
  const int other = row.GetInt("ReferencedID", 0);
  if (other == 0 || row.GetInt("ReferencedAccount", 0) == 0) return false;
  char key[kShortTextSize];
  KeyText(other, key);
  return GetLiveRecord(counterpart, key);
}

bool LTransactionsTable::WriteTransferCounterpart(LTransaction& line, const LTransactionFields& values) {
  LTransaction counterpart;
  if (IsStoredTransferLine(line)) {
    if (!LoadTransferCounterpart(line, counterpart)) return false;
  } else {
    if (!StartNewRecord(counterpart)) return false;
    counterpart.SetString("Deleted", "0");
    counterpart.SetString("Cleared", values.bCleared ? "1" : "0");
    counterpart.SetString("Reconciled", values.bReconciled ? "1" : "0");
    counterpart.SetString("SplitTransaction", "0");
  }
  counterpart.SetInt("Account", values.nTransferAccount);
  SetSharedColumns(counterpart, values, NegateAmount(values.nAmount));
  counterpart.SetInt("ReferencedAccount", values.nAccount);
  counterpart.SetString("ReferencedID", line.szKey);
  counterpart.SetInt("TransactionType", kTransactionDeposit);
  if (!counterpart.Save()) return false;
  line.SetString("ReferencedID", counterpart.szKey);
  return true;
}

bool LTransactionsTable::DeleteTransferCounterpart(LTransaction& row) {
  LTransaction counterpart;
  if (!LoadTransferCounterpart(row, counterpart)) return true;  // deleted before
  counterpart.SetString("Deleted", "1");
  return counterpart.Save();
}

bool LTransactionsTable::RewriteTransaction(const char* key, const LTransactionFields& values) {
  if (values.nPayee != 0 && values.nTransferAccount != 0) return false;
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;
  LTransaction row;
  if (!GetLiveRecord(row, key)) return false;
  const bool wasTransfer = row.GetInt("TransactionType", -1) == kTransactionTransfer;
  char oldDate[kShortTextSize];
  row.GetString("TransactionDate", "", oldDate);
  const int oldAccount = row.GetInt("Account", 0);
  const int oldTransferAccount = row.GetInt("ReferencedAccount", 0);
  const bool refresh = row.GetInt64("Amount", 0) != values.nAmount || oldAccount != values.nAccount ||
                       oldTransferAccount != values.nTransferAccount || std::strncmp(oldDate, values.szDate, 7) != 0;

  if (wasTransfer) {
    // A transfer line whose counterpart is gone is not rewritten: the pair
    // would be left half.
    LTransaction counterpart;
    if (!LoadTransferCounterpart(row, counterpart)) return false;
  }
  if (values.nTransferAccount != 0) {
    // An edit enters nothing as reconciled: a counterpart it makes was
    // never matched against its account's statement.
    LTransactionFields counterpart = values;
    counterpart.bReconciled = false;
    if (!WriteTransferCounterpart(row, counterpart)) return false;
  } else if (wasTransfer) {
    if (!DeleteTransferCounterpart(row)) return false;
    row.SetString("ReferencedID", "0");
  }
  row.SetInt("Account", values.nAccount);
  SetSharedColumns(row, values, values.nAmount);
  row.SetInt("ReferencedAccount", values.nTransferAccount);
  row.SetInt("TransactionType", values.nType);
  row.SetString("Cleared", values.bCleared ? "1" : "0");
  if (!row.Save()) return false;

  // The balances are rebuilt before the commit, so a failed rebuild takes
  // the rows back with it.
  if (refresh) {
    LBalanceBatchScope batch(*this);
    AddPendingBalanceUpdate(oldAccount, oldDate);
    AddPendingBalanceUpdate(values.nAccount, values.szDate);
    if (oldTransferAccount != 0) AddPendingBalanceUpdate(oldTransferAccount, oldDate);
    if (values.nTransferAccount != 0) AddPendingBalanceUpdate(values.nTransferAccount, values.szDate);
    if (!batch.Close()) return false;
  }
  return transaction.Commit();
}
