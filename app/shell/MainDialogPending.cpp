// Stand-ins for the main window's data commands whose dialogs, lists and
// reports other files bring: each answers that it is not available yet and
// changes nothing. A file that brings an operation deletes its stand-in here
// and its line in the pending block of MainDialog.h.
#include "app/shell/MainDialog.h"
#include "datastore/LAppTables.h"
#include "toolkit/LMessageBox.h"

namespace {

void NotAvailable(MainDialog* window) { ShowMessageOk(window->hView, kCommandNotAvailable, "Pursewell"); }

}  // namespace

void MainDialog::OnEdit() { NotAvailable(this); }
void MainDialog::OnVoid() { NotAvailable(this); }
void MainDialog::OnUnreconcile() { NotAvailable(this); }
void MainDialog::OnToggleSplits() { NotAvailable(this); }
void MainDialog::ScheduleTransaction() { NotAvailable(this); }
void MainDialog::ScheduleInvestment() { NotAvailable(this); }
void MainDialog::ShowScheduledTransactions() { NotAvailable(this); }
void MainDialog::ShowScheduledInvestments() { NotAvailable(this); }
void MainDialog::OnAddBankAccount() { NotAvailable(this); }
void MainDialog::OnAddInvestmentAccount() { NotAvailable(this); }
bool MainDialog::OnAccountInformation() {
  NotAvailable(this);
  return false;
}
void MainDialog::OnViewAccounts() { NotAvailable(this); }
void MainDialog::OnAddCategory() { NotAvailable(this); }
void MainDialog::OnCategories() { NotAvailable(this); }
void MainDialog::OnAddPayee() { NotAvailable(this); }
void MainDialog::OnPayees() { NotAvailable(this); }
void MainDialog::OnBudgets() { NotAvailable(this); }
void MainDialog::OnSecurities() { NotAvailable(this); }
void MainDialog::OnReconcileAccount() { NotAvailable(this); }
void MainDialog::OnTransferFunds() { NotAvailable(this); }
bool MainDialog::OnSplitTransactions() {
  NotAvailable(this);
  return false;
}
void MainDialog::OnReportByCategory() { NotAvailable(this); }
void MainDialog::OnReportByPayee() { NotAvailable(this); }
void MainDialog::OnReportAccountActivity() { NotAvailable(this); }
void MainDialog::OnAddTransaction() { NotAvailable(this); }
void MainDialog::OnDelete() { NotAvailable(this); }
void MainDialog::OnClearedChanged() { NotAvailable(this); }
void MainDialog::OnBackUpData() { NotAvailable(this); }
void MainDialog::OnRestoreData() { NotAvailable(this); }

// Not a stand-in: the current balance of every account, recomputed.
void MainDialog::RecalculateAccountBalances() {
  LAccountsTable accounts(profile.pStore);
  if (!accounts.UpdateAllCurrentBalances()) ShowErrorMessage("The account balances could not be updated.");
}
