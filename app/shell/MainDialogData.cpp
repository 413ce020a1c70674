// The main window's Back Up Data and Restore Data commands, the running of
// the windows of the app folders it opens, and what the data commands share
// (MainDialogData.h).
#include "app/shell/MainDialogData.h"

#include <ctime>

#include "app/kit/LQuestionPrompt.h"
#include "app/reports/LContributionCopy.h"
#include "app/reports/LReportReader.h"
#include "app/shell/LBackupDialog.h"
#include "datastore/LBackup.h"
#include "foundation/LDateTime.h"
#include "foundation/LFile.h"
#include "foundation/LFormat.h"
#include "foundation/LPreferences.h"
#include "foundation/LStandardFolders.h"
#include "toolkit/LMessageBox.h"

bool IsAccountSelected(MainDialog* window) { return window->GetPullDownSelection(kIdAccountSelector) != -1; }

bool ConfirmAction(LWindow* window, const char* heading, const char* text, const char* action) {
  return AskWithStyle(window->hView, kAlertStyleInformational, text, heading, action, "Cancel");
}

void ShowStyledMessage(LNativeView owner, const char* heading, const char* text, int style) {
  LMessageBox box(owner, text, heading);
  box.style = style;
  box.Show();
}

void MainDialog::RefreshAfterDataChange(unsigned parts) {
  if (parts & kRefreshBalances) RecalculateAccountBalances();
  if (parts & kRefreshSelector) RefreshAccountSelector();
  if (parts & kRefreshList) RefreshTransactionList();
  if (parts & kRefreshPanel) RefreshAccountsPanel();
  if (parts & kRefreshReconciled) UpdateLastReconciledText();
}

void MainDialog::OnBackUpData() {
  char path[kPathSize];
  GetUserDatabasePath(path);
  char folder[kPathSize];
  PathGetFolder(folder, sizeof folder, path);
  LString written;
  if (!RunBackupDialog(hView, folder, &written)) return;
  SetProfileString("Setting", "LastBackup", StringPrintf("%d", static_cast<int>(::time(nullptr))).c_str());
  // The message's first sentence as it always was; the folder follows it.
  const LString text =
      StringPrintf("The data was backed up successfully.\n\nThe backup is in the folder \"%s\".", written.c_str());
  LMessageBox box(hView, text.c_str(), "Backup");
  box.style = kAlertStyleInformational;
  box.Show();
}

void MainDialog::OnRestoreData() {
  // No connection while the restore may replace the data file; the
  // database is opened again whatever the outcome.
  char name[kShortTextSize];
  CopyStringBounded(name, profile.szDatabaseName, sizeof name);
  CloseKeptReportConnection();
  report_building::ForgetContributionCopies();
  balances.Closing();
  profile.CloseDatabase();
  // The panel opens where the backups go.
  char start[kShortTextSize];
  GetBackupDestinationFolder(start);
  RestoreFromBackup(hView, start, CheckBackupFolder);
  profile.OpenDatabase(name);
  WatchBookWrites();
  profile.LoadRegionalOptions();
  TakeUpRestoredMonthCache();
  // The side panel hides the items of the accounts the (possibly replaced)
  // data file no longer holds live.
  RefreshAfterDataChange(kRefreshSelector | kRefreshList | kRefreshPanel | kRefreshReconciled);
}

void MainDialog::TakeUpRestoredMonthCache() {
  // A backup holds the month cache as it was copied, mark and all; one not
  // marked current is rebuilt now, as at the start, and no balance is read
  // from it before. The rebuild of a protected book's waits for its login
  // (RunLogin), that of a book opened before its check for the check
  // (RunHeldStartWrites).
  const bool whole = balances.TakeMarkedCache();
  if (!whole && IsPasswordEnabled()) {
    timers.AskLoginFirst();
  } else if (!whole && !bStartWritesHeld) {
    if (!balances.RebuildWhenStale()) ShowErrorMessage(kMonthCacheNotRebuilt);
  }
  // The cache's mark as it now stands, renewed at the close.
  balances.Opened();
}

bool MainDialog::RunWindow(LShellWindow window, int record, int presetType) {
  LShellWindowArgs args;
  args.nRecord = record;
  args.nPresetType = presetType;
  return RunWindowAndRefresh(window, args);
}

bool MainDialog::RunWritingWindow(LShellWindow window, LShellWindowArgs& args) {
  args.pDocument = &profile;
  args.hParent = hView;
  args.nAccount = nAccountID;
  args.fnAskSetUpOnlineField = [this](const char* label) { return AskSetUpOnlineField(label); };
  args.fnShowDates = [this](const char* first, const char* last, char from[kShortTextSize], char to[kShortTextSize]) {
    return ShowDatesInRegister(first, last, from, to);
  };
  FormatDate(GetDateTime(kIdStartDate), args.szFrom);
  FormatDate(GetDateTime(kIdEndDate), args.szTo);
  ++nWritingWindowsRunning;
  const bool answer = window(args);
  --nWritingWindowsRunning;
  return answer;
}

bool MainDialog::RunWindowAndRefresh(LShellWindow window, LShellWindowArgs& args) {
  // A window may write and answer that nothing changed: Cancel after the
  // transaction dialog's Split removes the row that Split wrote, which the
  // list may already show (FollowBookWrites). The book's own stamp decides.
  const LDataChangeStamp before = profile.pStore ? profile.pStore->ChangeStamp() : LDataChangeStamp{};
  const bool answer = RunWritingWindow(window, args);
  // The current balances are not worked out again: every writer of the book
  // wrote those of its accounts in its own write transaction.
  if (answer || (profile.pStore && !(profile.pStore->ChangeStamp() == before)))
    RefreshAfterDataChange(kRefreshList | kRefreshPanel | kRefreshReconciled);
  return answer;
}
