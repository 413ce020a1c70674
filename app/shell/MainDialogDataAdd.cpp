// The main window's Add (3004), Delete (3017) and cleared check boxes (3015):
// new transactions and investments, soft deletes of the selected rows after
// a confirmation, and the Cleared column written from the register.
#include <cstring>
#include <string>

#include "app/shell/LShellServices.h"
#include "app/shell/MainDialogData.h"
#include "datastore/LAppTables.h"
#include "datastore/LSQLDatabase.h"
#include "foundation/LFormat.h"
#include "toolkit/LListView.h"
#include "toolkit/LMessageBox.h"

namespace {

constexpr int kInvestmentAccountType = 4;

}  // namespace

void MainDialog::OnAddTransaction() {
  LAccountsTable accounts(profile.pStore);
  LTransaction account;
  char key[kShortTextSize];
  SNPrintf(key, kShortTextSize, "%d", nAccountID);
  if (accounts.GetLiveRecord(account, key) && account.GetInt("AcctType", 0) == kInvestmentAccountType) {
    AddInvestment();
  } else {
    AddTransaction();
  }
}

void MainDialog::AddTransaction() {
  if (!IsAccountSelected(this)) return;
  // The Add/Edit Transaction dialog (480 x 459) for a new transaction.
  if (!g_shellServices.runTransactionDialog) return ShowCommandNotAvailable(this);
  if (g_shellServices.runTransactionDialog(&profile, hView, "0", nAccountID, -1))
    RefreshAfterDataChange(kRefreshBalances | kRefreshList | kRefreshPanel);
}

void MainDialog::AddInvestment() {
  if (!IsAccountSelected(this)) return;
  // The Add/Edit Investment dialog (480 x 397) for a new investment.
  if (!g_shellServices.runInvestmentDialog) return ShowCommandNotAvailable(this);
  char account[kShortTextSize];
  SNPrintf(account, kShortTextSize, "%d", nAccountID);
  if (g_shellServices.runInvestmentDialog(&profile, hView, account, "0"))
    RefreshAfterDataChange(kRefreshBalances | kRefreshList | kRefreshPanel);
}

void MainDialog::OnDelete() {
  if (bInvestmentAccount) {
    DeleteSelectedInvestments();
  } else {
    DeleteSelectedTransactions();
  }
}

void MainDialog::OnClearedChanged() {
  // One write transaction for the whole pass: the check boxes are the
  // truth, and either all of their changes are stored or none.
  LSQLWriteTransaction transaction(profile.pStore);
  // Only the register's check boxes send this command.
  const int rows = GetListRowCount(kIdRegister);
  bool ok = transaction.IsActive();
  for (int row = 0; ok && row < rows; ++row) ok = ApplyClearedState(row);
  if (!ok || !transaction.Commit())
    ShowMessageOk(hView, "The cleared marks could not be saved.", "Pursewell");
}

bool MainDialog::ApplyClearedState(int row) {
  char key[kShortTextSize];
  GetListItemText(kIdRegister, row, kRegisterKeyColumn, key);
  if (!key[0]) return true;
  LTransactionsTable transactions(profile.pStore);
  LTransaction record;
  if (!transactions.GetLiveRecord(record, key)) return true;  // gone since the list was filled
  const bool checked = IsListRowChecked(kIdRegister, row);
  // Only a row whose box differs from the stored mark was changed by the
  // user. The split lines of one transaction share its key: a line that
  // still shows the old mark must not undo the change made on its sibling,
  // so every row of the key takes the new mark at once.
  if (checked == record.GetBool("Cleared", false)) return true;
  if (!transactions.SetCleared(key, checked)) return false;
  const int rows = GetListRowCount(kIdRegister);
  char other[kShortTextSize];
  for (int i = 0; i < rows; ++i) {
    if (i == row || IsListRowChecked(kIdRegister, i) == checked) continue;
    GetListItemText(kIdRegister, i, kRegisterKeyColumn, other);
    if (std::strcmp(other, key) == 0) SetListRowChecked(kIdRegister, i, checked);
  }
  return true;
}

void MainDialog::DeleteSelectedTransactions() {
  if (GetListSelectedCount(kIdRegister) <= 0) return;
  if (SelectionHasCellText(this, kIdRegister, kRegisterReconciledColumn, kReconciledMark)) return;
  if (!ConfirmAction(this, "Delete Transactions",
                     "Are you sure that you would like to delete the selected transactions?", "Delete"))
    return;
  LTransactionsTable transactions(profile.pStore);
  bool splitMet = false;
  bool deleted = false;
  char key[kShortTextSize];
  for (LVSelectedRowsIterator row(this, kIdRegister); row.IsValid(); row.Next()) {
    GetListItemText(kIdRegister, row.GetRow(), kRegisterKeyColumn, key);
    LTransaction record;
    if (!transactions.GetLiveRecord(record, key)) continue;
    if (record.GetBool("SplitTransaction", false)) {
      splitMet = true;
      continue;
    }
    transactions.DeleteTransaction(key);
    deleted = true;
  }
  if (splitMet) {
    ShowMessageOk(hView,
                  deleted ? "Not all transactions were deleted.  Split transactions should be deleted from the split "
                            "transaction dialog so that the transaction amounts may be reallocated."
                          : "Split transactions should be deleted from the split transaction dialog so that the "
                            "transaction amounts may be reallocated.",
                  "Delete transactions");
  }
  if (deleted) RefreshAfterDataChange(kRefreshBalances | kRefreshList | kRefreshPanel | kRefreshReconciled);
}

void MainDialog::DeleteSelectedInvestments() {
  if (GetListSelectedCount(nListID) <= 0) return;
  if (!ConfirmAction(this, "Delete Investments", "Are you sure that you would like to delete the selected investments?",
                     "Delete"))
    return;
  LInvestmentsTable investments(profile.pStore);
  char key[kShortTextSize];
  {
    LSQLWriteTransaction transaction(profile.pStore);
    for (LVSelectedRowsIterator row(this, nListID); row.IsValid(); row.Next()) {
      GetListItemText(nListID, row.GetRow(), kRegisterKeyColumn, key);
      investments.MarkDeleted(key);  // a key no longer live is passed over
    }
    if (!transaction.Commit()) ShowMessageOk(hView, "The investments could not be deleted.", "Delete Investments");
  }
  RefreshAfterDataChange(kRefreshBalances | kRefreshList | kRefreshPanel | kRefreshReconciled);
}
