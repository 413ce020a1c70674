// The main window's register editing commands: edit (3002, 3016), void
// (3008), unreconcile (3020), split lines shown or hidden (3023), schedules
// made from a row (3021, 3028) and the scheduled lists (2085, 2022, 2086).
#include <cstring>
#include <string>
#include <vector>

#include "app/shell/LShellServices.h"
#include "app/shell/MainDialogData.h"
#include "datastore/LAppTables.h"
#include "datastore/LSQLDatabase.h"
#include "foundation/LFormat.h"
#include "toolkit/LListView.h"
#include "toolkit/LMessageBox.h"

namespace {

constexpr int kCmdToggleSplits = 3023;

// A message box with the heading, the text, one "OK" button and the style.
void ShowStyledMessage(LNativeView owner, const char* heading, const char* text, int style) {
  LMessageBox box(owner, text, heading);
  box.style = style;
  box.Show();
}

// The keys in column 0 of the list's selected rows, in selection order.
std::vector<std::string> SelectedKeys(MainDialog* window, int list) {
  std::vector<std::string> keys;
  char key[kShortTextSize];
  for (LVSelectedRowsIterator row(window, list); row.IsValid(); row.Next()) {
    window->GetListItemText(list, row.GetRow(), kRegisterKeyColumn, key);
    keys.emplace_back(key);
  }
  return keys;
}

void FirstSelectedKey(MainDialog* window, int list, char key[kShortTextSize]) {
  key[0] = 0;
  const int row = window->GetListFirstSelectedRow(list);
  if (row >= 0) window->GetListItemText(list, row, kRegisterKeyColumn, key);
}

// Whether a selected transaction, or the other side of a selected
// transfer, is reconciled.
bool AnySideReconciled(LTransactionsTable& transactions, const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    LTransaction record;
    if (!transactions.GetLiveRecord(record, key.c_str())) continue;
    if (record.GetBool("Reconciled", false)) return true;
    const int other = record.GetInt("ReferencedID", 0);
    if (other == 0) continue;
    char otherKey[kShortTextSize];
    SNPrintf(otherKey, kShortTextSize, "%d", other);
    LTransaction counterpart;
    if (transactions.GetLiveRecord(counterpart, otherKey) && counterpart.GetBool("Reconciled", false)) return true;
  }
  return false;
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
  // The Add/Edit Investment dialog (480 x 397) on the row's investment.
  if (!g_shellServices.runInvestmentDialog) return ShowCommandNotAvailable(this);
  char key[kShortTextSize], account[kShortTextSize];
  FirstSelectedKey(this, nListID, key);
  SNPrintf(account, kShortTextSize, "%d", nAccountID);
  if (key[0] && g_shellServices.runInvestmentDialog(&profile, hView, account, key))
    RefreshAfterDataChange(kRefreshBalances | kRefreshList | kRefreshPanel);
}

void MainDialog::EditTransaction() {
  if (GetListSelectedCount(kIdRegister) != 1 ||
      SelectionHasCellText(this, kIdRegister, kRegisterReconciledColumn, kReconciledMark) ||
      SelectionHasCellText(this, kIdRegister, kRegisterNoteColumn, kBalancingEntryNote))
    return;
  char key[kShortTextSize];
  FirstSelectedKey(this, kIdRegister, key);
  LTransactionsTable transactions(profile.pStore);
  LTransaction record;
  if (!transactions.GetLiveRecord(record, key)) return;
  record.Reset();
  // The Add/Edit Transaction dialog (480 x 459) on the transaction, or on
  // the side of a transfer that was entered as the transfer.
  if (!g_shellServices.runTransactionDialog) return ShowCommandNotAvailable(this);
  if (g_shellServices.runTransactionDialog(&profile, hView, key, nAccountID, -1))
    RefreshAfterDataChange(kRefreshBalances | kRefreshList | kRefreshPanel);
}

void MainDialog::OnVoid() {
  if (GetListSelectedCount(kIdRegister) <= 0) return;
  const std::vector<std::string> keys = SelectedKeys(this, kIdRegister);
  LTransactionsTable transactions(profile.pStore);
  // Both sides of a transfer are checked before anything changes: voiding
  // one side alone would make the money vanish from one account.
  if (SelectionHasCellText(this, kIdRegister, kRegisterReconciledColumn, kReconciledMark) ||
      AnySideReconciled(transactions, keys)) {
    ShowStyledMessage(nullptr, "Void failed", "Transactions that have already been reconciled cannot be voided.",
                      kAlertStyleCritical);
    return;
  }
  if (SelectionHasCellText(this, kIdRegister, kRegisterPayeeColumn, kVoidMark)) {
    ShowStyledMessage(nullptr, "Void failed", "Transaction has already been marked void.", kAlertStyleCritical);
    return;
  }
  if (!ConfirmAction(this, "Void Transactions", "Are you sure that you would like to void the selected transactions?",
               "Void"))
    return;
  bool ok = true;
  {
    LSQLWriteTransaction transaction(profile.pStore);
    ok = transaction.IsActive();
    for (const std::string& key : keys) {
      if (!ok) break;
      LTransaction record;
      if (!transactions.GetLiveRecord(record, key.c_str())) continue;  // gone since the list was filled
      const int other = record.GetInt("ReferencedID", 0);
      ok = transactions.Void(key.c_str());
      if (ok && other != 0) {
        char otherKey[kShortTextSize];
        SNPrintf(otherKey, kShortTextSize, "%d", other);
        LTransaction counterpart;
        if (transactions.GetLiveRecord(counterpart, otherKey)) ok = transactions.Void(otherKey);
      }
    }
    ok = ok && transaction.Commit();
  }
  if (!ok)
    ShowStyledMessage(hView, "Void failed", "The selected transactions could not be voided.", kAlertStyleCritical);
  RefreshAfterDataChange(kRefreshBalances | kRefreshList | kRefreshPanel | kRefreshReconciled);
}

void MainDialog::OnUnreconcile() {
  if (GetListSelectedCount(kIdRegister) <= 0) return;
  if (!ConfirmAction(this, "Unreconcile Transaction",
               "Are you sure that you would like to unreconcile the selected transaction?\r\nThis will cause already "
               "reconciled statements to be in error.",
               "Unreconcile"))
    return;
  char key[kShortTextSize];
  FirstSelectedKey(this, kIdRegister, key);
  LTransactionsTable transactions(profile.pStore);
  LTransaction record;
  if (transactions.GetLiveRecord(record, key)) {
    record.SetString("Reconciled", "0");
    if (!record.Save())
      ShowStyledMessage(hView, "Unreconcile Transaction", "The transaction could not be changed.",
                        kAlertStyleCritical);
  }
  RefreshAfterDataChange(kRefreshBalances | kRefreshList | kRefreshPanel | kRefreshReconciled);
}

void MainDialog::OnToggleSplits() {
  bShowSplits = !bShowSplits;
  SetMenuItemTitle(kCmdToggleSplits, bShowSplits ? "Hide Split Transactions" : "Show Split Transactions");
  RefreshAfterDataChange(kRefreshList);
}

void MainDialog::ScheduleTransaction() {
  if (GetListSelectedCount(kIdRegister) <= 0) return;
  // The Add/Edit Scheduled Transaction dialog (496 x 473) preset from the row.
  ShowCommandNotAvailable(this);
}

void MainDialog::ScheduleInvestment() {
  if (GetListSelectedCount(kIdInvestmentList) <= 0) return;
  // The Add/Edit Investment Scheduled Transaction dialog (496 x 505).
  ShowCommandNotAvailable(this);
}

void MainDialog::ShowScheduledTransactions() {
  // The scheduled-transactions window ("ScheduledTransList", 120 x 25).
  ShowCommandNotAvailable(this);
}

void MainDialog::ShowScheduledInvestments() {
  int investmentAccount = 0;
  profile.pStore->QueryInt("SELECT ID FROM Accounts WHERE AcctType = 4 AND Deleted = 0 LIMIT 1", &investmentAccount);
  if (investmentAccount == 0) {
    ShowStyledMessage(hView, "Schedule Investment Transactions",
                      "No investment accounts have been set up. Set up an investment account before scheduling "
                      "transactions.",
                      kAlertStyleInformational);
    return;
  }
  // The scheduled-investment-transactions window ("ScheduledTransList").
  ShowCommandNotAvailable(this);
}
