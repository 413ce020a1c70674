// The main window's recomputation of every account's current balance, which
// the data commands run after changes that touch several accounts.
#include "app/shell/MainDialog.h"
#include "datastore/LAppTables.h"
#include "toolkit/LMessageBox.h"

void MainDialog::RecalculateAccountBalances() {
  LAccountsTable accounts(profile.pStore);
  if (!accounts.UpdateAllCurrentBalances()) ShowErrorMessage("The account balances could not be updated.");
}
