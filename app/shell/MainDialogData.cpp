// The main window's Back Up Data and Restore Data commands, the test of a
// restore folder, and what the data commands share (MainDialogData.h).
#include "app/shell/MainDialogData.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "app/shell/LBackupDialog.h"
#include "datastore/LAppTables.h"
#include "datastore/LSQLDatabase.h"
#include "foundation/LFile.h"
#include "foundation/LFormat.h"
#include "foundation/LPreferences.h"
#include "foundation/LStandardFolders.h"
#include "toolkit/LMessageBox.h"

namespace {

constexpr const char* kUserDataFileName = "pursewell.vdb";

}  // namespace

bool CheckBackupFolder(const char* folder) {
  char source[kShortTextSize];
  if (!PathJoinWhole(source, folder, kUserDataFileName) || !FileExists(source) || IsFileLocked(source))
    return false;
  char copy[kShortTextSize];
  GetNamedDatabasePath(copy, kTestRestoreName);
  bool usable = false;
  if (CopyFileSafely(source, copy)) {
    LDataStore store(kTestRestoreName);
    LSQLQuery query(&store, "SELECT ID, AccountTypeName, Asset FROM AccountTypes WHERE (Asset = 0) OR (Asset = 1)");
    usable = query.nColumns != 0;
  }
  ::unlink(copy);
  return usable;
}

bool IsAccountSelected(MainDialog* window) { return window->GetPullDownSelection(kIdAccountSelector) != -1; }

bool SelectionHasCellText(LWindow* window, int list, int column, const char* text) {
  char cell[kShortTextSize];
  for (LVSelectedRowsIterator row(window, list); row.IsValid(); row.Next()) {
    window->GetListItemText(list, row.GetRow(), column, cell);
    if (std::strcmp(cell, text) == 0) return true;
  }
  return false;
}

bool ConfirmAction(LWindow* window, const char* heading, const char* text, const char* action) {
  LMessageBox box(window->hView, text, heading);
  CopyStringBounded(box.button1, action, sizeof box.button1);
  CopyStringBounded(box.button2, "Cancel", sizeof box.button2);
  return box.Show() == 1;
}

void ShowCommandNotAvailable(LWindow* window) {
  ShowMessageOk(window ? window->hView : nullptr, kCommandNotAvailable, "Pursewell");
}

void MainDialog::RefreshAfterDataChange(unsigned parts) {
  if (parts & kRefreshBalances) RecalculateAccountBalances();
  if (parts & kRefreshSelector) RefreshAccountSelector();
  if (parts & kRefreshList) RefreshTransactionList();
  if (parts & kRefreshPanel) RefreshAccountsPanel();
  if (parts & kRefreshReconciled) UpdateLastReconciledText();
}

void MainDialog::OnBackUpData() {
  char path[kShortTextSize];
  GetUserDatabasePath(path);
  char folder[kShortTextSize];
  PathGetFolder(folder, path);
  if (!RunBackupDialog(hView, folder)) return;
  SetProfileString("Setting", "LastBackup", StringPrintf("%d", static_cast<int>(::time(nullptr))).c_str());
  LMessageBox box(hView, "The data was backed up successfully.", "Backup");
  box.style = kAlertStyleInformational;
  box.Show();
}

void MainDialog::OnRestoreData() {
  // 1. Every account key, deleted rows included, in table order.
  std::vector<std::string> keys;
  for (LSQLQuery q(profile.pStore, "SELECT ID FROM Accounts"); q.nColumns; q.Next()) {
    char key[kShortTextSize];
    q.GetText(0, "", key);
    keys.emplace_back(key);
  }
  // 2.-4. No connection while the restore may replace the data file; the
  // database is opened again whatever the outcome.
  char name[kShortTextSize];
  CopyStringBounded(name, profile.szDatabaseName, sizeof name);
  profile.CloseDatabase();
  // The panel opens where the backups go.
  char start[kShortTextSize];
  GetBackupDestinationFolder(start);
  RestoreFromBackup(hView, start, CheckBackupFolder);
  profile.OpenDatabase(name);
  profile.LoadRegionalOptions();
  // 5. The side-panel items of the accounts known before, by what the
  // (possibly replaced) data file says of them now.
  LAccountsTable accounts(profile.pStore);
  for (const std::string& key : keys) {
    LTransaction row;
    const bool live = accounts.GetLiveRecord(row, key.c_str());
    const int command = PanelCommandOfAccount(std::atoi(key.c_str()));
    if (command) explorerBar.ShowItem(command, !live);
  }
  // 6.
  RefreshAfterDataChange(kRefreshSelector | kRefreshList | kRefreshPanel | kRefreshReconciled);
}
