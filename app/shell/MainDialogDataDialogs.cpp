// The main window's commands that open the account windows (the shell's
// own) and the windows of the other app folders that check something first
// (reconcile, transfer, the split lines), and what each brings up to date
// afterwards. The handlers that only open a window of another app folder
// are beside the command table (MainDialogCommands.cpp).
#include <cstdio>

#include "app/reconcile/LReconcileWindow.h"
#include "app/shell/LAccountDialog.h"
#include "app/shell/LAccountsList.h"
#include "app/shell/MainDialogData.h"
#include "app/transactions/LSplitTransactionsWindow.h"
#include "app/transactions/LTransactionDialog.h"
#include "datastore/LAppTables.h"
#include "toolkit/LListView.h"

namespace {

// The Add/Edit Account dialog for the account (key "0": a new one of the
// type); true when it ended with OK.
bool RunAccountDialog(MainDialog* window, const char* key, int defaultType) {
  LAccountDialog dialog(&window->profile, key, defaultType);
  return dialog.Run(window->hView);
}

}  // namespace

void MainDialog::OnAddBankAccount() {
  if (!RunAccountDialog(this, "0", kAccountTypeChecking)) return;
  RefreshAfterDataChange(kRefreshSelector | kRefreshPanel | kRefreshReconciled);
}

void MainDialog::OnAddInvestmentAccount() {
  if (!RunAccountDialog(this, "0", kAccountTypeInvestment)) return;
  RefreshAfterDataChange(kRefreshSelector | kRefreshPanel | kRefreshReconciled);
}

bool MainDialog::OnAccountInformation() {
  if (!IsAccountSelected(this)) return false;
  char key[kShortTextSize];
  snprintf(key, sizeof key, "%d", nAccountID);
  if (!RunAccountDialog(this, key, kAccountTypeChecking)) return false;
  RefreshAfterDataChange(kRefreshSelector | kRefreshList | kRefreshPanel | kRefreshReconciled);
  return true;
}

void MainDialog::OnViewAccounts() {
  {
    LAccountsListWindow accounts(&profile);
    ++nWritingWindowsRunning;
    accounts.Run(hView);
    --nWritingWindowsRunning;
  }
  RefreshAfterDataChange(kRefreshSelector | kRefreshList | kRefreshPanel | kRefreshReconciled);
}

void MainDialog::OnReconcileAccount() {
  // Whatever its result the window is brought up to date (the
  // reconciliation writes the balances it changes).
  if (!RunWindow(RunReconcileDialog)) RefreshAfterDataChange(kRefreshList | kRefreshPanel | kRefreshReconciled);
}

void MainDialog::OnTransferFunds() {
  if (!IsAccountSelected(this)) return;
  RunWindow(RunTransactionDialogWindow, 0, kTransactionTransfer);
}

bool MainDialog::OnSplitTransactions() {
  if (GetListFirstSelectedRow(kIdRegister) < 0 || SelectionHasBalancingEntry()) return false;
  const LRegisterRow* row = registerController.RegisterRowOfListRow(GetListFirstSelectedRow(kIdRegister));
  return RunWindow(RunSplitTransactionsWindow, row ? static_cast<int>(row->nKey) : 0);
}
