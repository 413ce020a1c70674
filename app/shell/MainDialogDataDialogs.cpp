// The main window's commands that open a dialog, a list window or a report,
// and what each brings up to date afterwards. A command whose window is not
// part of this build says so instead of opening it.
#include <cstdio>
#include <cstring>

#include "app/shell/LAccountDialog.h"
#include "app/shell/LAccountsList.h"
#include "app/shell/LShellServices.h"
#include "app/shell/MainDialogData.h"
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
  if (!RunAccountDialog(this, "0", 1)) return;
  RefreshAfterDataChange(kRefreshSelector | kRefreshPanel | kRefreshReconciled);
}

void MainDialog::OnAddInvestmentAccount() {
  if (!RunAccountDialog(this, "0", 4)) return;
  RefreshAfterDataChange(kRefreshSelector | kRefreshPanel | kRefreshReconciled);
}

bool MainDialog::OnAccountInformation() {
  if (!IsAccountSelected(this)) return false;
  char key[kShortTextSize];
  snprintf(key, sizeof key, "%d", nAccountID);
  if (!RunAccountDialog(this, key, 1)) return false;
  RefreshAfterDataChange(kRefreshSelector | kRefreshList | kRefreshPanel | kRefreshReconciled);
  return true;
}

void MainDialog::OnViewAccounts() {
  {
    LAccountsListWindow accounts(&profile);
    accounts.Run(hView);
  }
  RefreshAfterDataChange(kRefreshSelector | kRefreshList | kRefreshPanel | kRefreshReconciled);
}

void MainDialog::OnAddCategory() {
  auto run = g_shellServices.runAddCategoryDialog;
  if (!run) return ShowCommandNotAvailable(this);
  if (run(&profile, hView)) RefreshAfterDataChange(kRefreshList);
}

void MainDialog::OnCategories() {
  auto run = g_shellServices.runCategoriesWindow;
  if (!run) return ShowCommandNotAvailable(this);
  run(&profile, hView);
  RefreshAfterDataChange(kRefreshBalances | kRefreshList | kRefreshPanel);
}

void MainDialog::OnAddPayee() {
  auto run = g_shellServices.runAddPayeeDialog;
  if (!run) return ShowCommandNotAvailable(this);
  if (run(&profile, hView)) RefreshAfterDataChange(kRefreshList);
}

void MainDialog::OnPayees() {
  auto run = g_shellServices.runPayeesWindow;
  if (!run) return ShowCommandNotAvailable(this);
  run(&profile, hView);
  RefreshAfterDataChange(kRefreshBalances | kRefreshList | kRefreshPanel);
}

void MainDialog::OnBudgets() {
  // The budgets list ("BudgetsList", 50 x 25); nothing to refresh after it.
  ShowCommandNotAvailable(this);
}

void MainDialog::OnSecurities() {
  auto run = g_shellServices.runSecuritiesWindow;
  if (!run) return ShowCommandNotAvailable(this);
  run(&profile, hView);
  RefreshAfterDataChange(kRefreshList);
}

void MainDialog::OnReconcileAccount() {
  // LReconcileStartDialog on the current account; whatever its result the
  // balances and the window are brought up to date.
  ShowCommandNotAvailable(this);
  RefreshAfterDataChange(kRefreshBalances | kRefreshList | kRefreshPanel | kRefreshReconciled);
}

void MainDialog::OnTransferFunds() {
  if (!IsAccountSelected(this)) return;
  // LTransactionDialog for a new transaction with the type Transfer (5).
  if (!g_shellServices.runTransactionDialog) return ShowCommandNotAvailable(this);
  if (g_shellServices.runTransactionDialog(&profile, hView, "0", nAccountID, 5))
    RefreshAfterDataChange(kRefreshBalances | kRefreshList | kRefreshPanel);
}

bool MainDialog::OnSplitTransactions() {
  const int row = GetListFirstSelectedRow(kIdRegister);
  if (row < 0 || SelectionHasCellText(this, kIdRegister, kRegisterNoteColumn, kBalancingEntryNote)) return false;
  // LSplitTransactionsWindow on the first selected row ("SplitTransList").
  if (!g_shellServices.runSplitTransactions) {
    ShowCommandNotAvailable(this);
    return false;
  }
  char key[kShortTextSize];
  GetListItemText(kIdRegister, row, kRegisterKeyColumn, key);
  if (!key[0] || !g_shellServices.runSplitTransactions(&profile, hView, key)) return false;
  RefreshAfterDataChange(kRefreshBalances | kRefreshList | kRefreshPanel);
  return true;
}

void MainDialog::OnReportByCategory() {
  // The Report Period dialog, then the category report's window.
  ShowCommandNotAvailable(this);
}

void MainDialog::OnReportByPayee() {
  // The Report Period For Account dialog, then the payee report's window.
  ShowCommandNotAvailable(this);
}

void MainDialog::OnReportAccountActivity() {
  // The Report Period Account Activity dialog, then the activity report.
  ShowCommandNotAvailable(this);
}
