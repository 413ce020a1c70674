// The main window's register editing commands: edit (kCmdEdit,
// kCmdEditFromList), void (kCmdVoid), unreconcile (kCmdUnreconcile), split
// lines shown or hidden (kCmdToggleSplits), schedules made from a row
// (kCmdScheduleTransaction, kCmdScheduleInvestment) and the scheduled
// investments (kCmdScheduledInvestments).
#include <string>
#include <vector>

#include "app/planning/LInvestmentDialog.h"
#include "app/planning/LScheduledInvestmentsWindow.h"
#include "app/planning/LScheduledTransactionsWindow.h"
#include "app/shell/MainDialogData.h"
#include "app/transactions/LTransactionDialog.h"
#include "datastore/LAppTables.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"
#include "toolkit/LListView.h"
#include "toolkit/LMessageBox.h"

namespace {

// The key in column 0 of the list's first selected row; 0 when none.
int FirstSelectedKey(MainDialog* window, int list) {
  const int row = window->GetListFirstSelectedRow(list);
  char key[kShortTextSize] = "";
  if (row >= 0) window->GetListItemText(list, row, kRegisterColumnKey, key);
  return static_cast<int>(ParseInt64(key));
}

// Selects the first row of the list whose key is the key, as the user left
// it before an edit refilled the list; nothing when the row is gone (its
// date moved out of the period).
void SelectRowOfKey(MainDialog* window, int list, int key) {
  const int rows = window->GetListRowCount(list);
  for (int row = 0; row < rows; ++row) {
    char text[kShortTextSize] = "";
    if (!window->GetListItemText(list, row, kRegisterColumnKey, text) || ParseInt64(text) != key) continue;
    window->EnsureListRowVisible(list, row);
    window->SelectListRow(list, row);
    return;
  }
}

}  // namespace

void MainDialog::OnEdit() {
  if (bInvestmentAccount) {
    EditInvestment();
  } else {
    EditTransaction();
  }
}

void MainDialog::EditInvestment() {
  if (GetListSelectedCount(nListID) != 1) return;
  const int key = FirstSelectedKey(this, nListID);
  if (RunWindow(RunInvestmentDialogWindow, key)) SelectRowOfKey(this, nListID, key);
}

void MainDialog::EditTransaction() {
  if (GetListSelectedCount(kIdRegister) != 1 || SelectionHasReconciled() || SelectionHasBalancingEntry()) return;
  const LRegisterRow* row = registerController.RegisterRowOfListRow(GetListFirstSelectedRow(kIdRegister));
  if (!row) return;
  // The dialog writes this one transaction: the register reads it alone
  // again when it kept its place. The refill loses the selection, so the
  // saved row is selected again.
  const int key = static_cast<int>(row->nKey);
  registerController.nChangedKey = row->nKey;
  const bool changed = RunWindow(RunTransactionDialogWindow, key);
  registerController.nChangedKey = 0;
  if (changed) SelectRowOfKey(this, kIdRegister, key);
}

void MainDialog::OnVoid() {
  if (GetListSelectedCount(kIdRegister) <= 0) return;
  const std::vector<std::string> keys = registerController.SelectedKeys(kIdRegister);
  LTransactionsTable transactions(profile.pStore);
  // Both sides of a transfer are checked before anything changes.
  if (SelectionHasReconciled() || transactions.AnySideReconciled(keys)) {
    ShowStyledMessage(nullptr, "Void failed", "Transactions that have already been reconciled cannot be voided.",
                      kAlertStyleCritical);
    return;
  }
  if (SelectionHasVoided()) {
    ShowStyledMessage(nullptr, "Void failed", "Transaction has already been marked void.", kAlertStyleCritical);
    return;
  }
  if (!ConfirmAction(this, "Void Transactions", "Are you sure that you would like to void the selected transactions?",
                     "Void"))
    return;
  if (!transactions.VoidTransactions(keys))
    ShowStyledMessage(hView, "Void failed", "The selected transactions could not be voided.", kAlertStyleCritical);
  RefreshAfterDataChange(kRefreshList | kRefreshPanel | kRefreshReconciled);
}

void MainDialog::OnUnreconcile() {
  if (GetListSelectedCount(kIdRegister) <= 0) return;
  if (!ConfirmAction(this, "Unreconcile Transaction",
                     "Are you sure that you would like to unreconcile the selected transaction?\r\nThis will cause "
                     "already reconciled statements to be in error.",
                     "Unreconcile"))
    return;
  const std::string key = std::to_string(FirstSelectedKey(this, kIdRegister));
  if (!LTransactionsTable(profile.pStore).Unreconcile(key.c_str()))
    ShowStyledMessage(hView, "Unreconcile Transaction", "The transaction could not be changed.", kAlertStyleCritical);
  RefreshAfterDataChange(kRefreshList | kRefreshPanel | kRefreshReconciled);
}

void MainDialog::OnToggleSplits() {
  bShowSplits = !bShowSplits;
  SetMenuItemTitle(kCmdToggleSplits, bShowSplits ? "Hide Split Transactions" : "Show Split Transactions");
  RefreshAfterDataChange(kRefreshList);
}

void MainDialog::ScheduleTransaction() {
  if (GetListSelectedCount(kIdRegister) <= 0) return;
  RunWindow(RunScheduledTransactionDialog, FirstSelectedKey(this, kIdRegister));
}

void MainDialog::ScheduleInvestment() {
  if (GetListSelectedCount(kIdInvestmentList) <= 0) return;
  RunWindow(RunScheduledInvestmentDialog, FirstSelectedKey(this, kIdInvestmentList));
}

void MainDialog::ShowScheduledInvestments() {
  if (!sidePanel.accountsModel.HasInvestmentAccount()) {
    ShowStyledMessage(hView, "Schedule Investment Transactions",
                      "No investment accounts have been set up. Set up an investment account before scheduling "
                      "transactions.",
                      kAlertStyleInformational);
    return;
  }
  RunWindow(RunScheduledInvestmentsWindow);
}
