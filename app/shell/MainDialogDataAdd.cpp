// The main window's Add (kCmdAddTransaction), Delete (kCmdDelete) and
// cleared check boxes (kCmdClearedChanged): new transactions and investments
// through their dialogs, soft deletes of the selected rows after a
// confirmation (and, for investments that leave a holding short, a second
// one), and the Cleared marks written from the register. Each write
// is one call of the engine, in one write transaction.
#include <string>
#include <utility>
#include <vector>

#include "app/planning/LInvestmentDialog.h"
#include "app/planning/LInvestmentHoldings.h"
#include "app/shell/MainDialogData.h"
#include "app/transactions/LTransactionDialog.h"
#include "datastore/LAppTables.h"
#include "foundation/LFormat.h"
#include "toolkit/LListView.h"
#include "toolkit/LMessageBox.h"

void MainDialog::OnAddTransaction() {
  if (bInvestmentAccount) {
    AddInvestment();
  } else {
    AddTransaction();
  }
}

void MainDialog::AddTransaction() {
  if (!IsAccountSelected(this)) return;
  RunWindow(RunTransactionDialogWindow);
}

void MainDialog::AddInvestment() {
  if (!IsAccountSelected(this)) return;
  RunWindow(RunInvestmentDialogWindow);
}

void MainDialog::OnDelete() {
  if (bInvestmentAccount) {
    DeleteSelectedInvestments();
  } else {
    DeleteSelectedTransactions();
  }
}

void MainDialog::OnClearedChanged() {
  // Only the register's check boxes send this command. A box that differs
  // from its transaction's mark was changed by the user. The split lines of
  // one transaction share its key: a line that still shows the old mark
  // must not undo the change made on its sibling, so the first changed row
  // of a key decides, and every row of the key follows.
  const int rows = GetListRowCount(kIdRegister);
  std::vector<std::pair<std::string, bool>> marks;
  for (int row = 0; row < rows; ++row) {
    const LRegisterRow* shown = registerController.RegisterRowOfListRow(row);
    const bool checked = IsListRowChecked(kIdRegister, row);
    if (!shown || checked == shown->bCleared) continue;
    const std::string key = std::to_string(shown->nKey);
    bool known = false;
    for (const auto& mark : marks) known = known || mark.first == key;
    if (!known) marks.emplace_back(key, checked);
  }
  if (marks.empty()) return;
  LTransactionsTable transactions(profile.pStore);
  const bool stored = transactions.SetClearedMarks(marks);
  if (stored)
    for (const auto& [key, cleared] : marks)
      registerController.registerModel.SetCleared(ParseInt64(key.c_str()), cleared);
  else
    ShowMessageOk(hView, "The cleared marks could not be saved.", "Pursewell");
  // Every box shows its transaction's stored mark: the new one, or the old
  // one again after a failure.
  for (int row = 0; row < rows; ++row) {
    const LRegisterRow* shown = registerController.RegisterRowOfListRow(row);
    if (shown && IsListRowChecked(kIdRegister, row) != shown->bCleared)
      SetListRowChecked(kIdRegister, row, shown->bCleared);
  }
}

void MainDialog::DeleteSelectedTransactions() {
  if (GetListSelectedCount(kIdRegister) <= 0 || SelectionHasReconciled()) return;
  if (!ConfirmAction(this, "Delete Transactions",
                     "Are you sure that you would like to delete the selected transactions?", "Delete"))
    return;
  LTransactionsTable transactions(profile.pStore);
  int deleted = 0, splitsKept = 0;
  if (!transactions.DeleteTransactions(registerController.SelectedKeys(kIdRegister), &deleted, &splitsKept)) {
    ShowStyledMessage(hView, "Delete failed", "The selected transactions could not be deleted.", kAlertStyleCritical);
    RefreshAfterDataChange(kRefreshList | kRefreshPanel | kRefreshReconciled);
    return;
  }
  if (splitsKept > 0) {
    ShowMessageOk(hView,
                  deleted ? "Not all transactions were deleted.  Split transactions should be deleted from the split "
                            "transaction dialog so that the transaction amounts may be reallocated."
                          : "Split transactions should be deleted from the split transaction dialog so that the "
                            "transaction amounts may be reallocated.",
                  "Delete transactions");
  }
  if (deleted) RefreshAfterDataChange(kRefreshList | kRefreshPanel | kRefreshReconciled);
}

void MainDialog::DeleteSelectedInvestments() {
  if (GetListSelectedCount(nListID) <= 0) return;
  if (!ConfirmAction(this, "Delete Investments", "Are you sure that you would like to delete the selected investments?",
                     "Delete"))
    return;
  // Deleting a buy can leave too few shares for the later sales: asked
  // first, as the investment dialog asks.
  const std::vector<std::string> keys = registerController.SelectedKeys(nListID);
  LFormProblem problem;
  LFormResult result = DeleteInvestmentRows(profile, keys, false, &problem);
  if (result == kFormNeedsConfirm) {
    if (!ConfirmShortHolding(hView, problem)) return;
    result = DeleteInvestmentRows(profile, keys, true, &problem);
  }
  if (result != kFormSaved)
    ShowStyledMessage(hView, "Delete failed", "The selected investments could not be deleted.", kAlertStyleCritical);
  RefreshAfterDataChange(kRefreshList | kRefreshPanel | kRefreshReconciled);
}
