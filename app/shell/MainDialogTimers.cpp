// The main window's start-up work that waits for the event loop
// (MainDialog.h): the login when the data file holds a password, the
// first-run setup, and the hints that point a new user at the toolbar or
// the side panel, each run from a one-shot timer.
#include <cstring>

#include "app/planning/LSchedulePosting.h"
#include "app/settings/LPasswordDialogs.h"
#include "app/shell/LAppDelegate.h"
#include "app/shell/LFirstRunSetup.h"
#include "app/shell/MainDialog.h"
#include "app/shell/MainDialogData.h"
#include "datastore/LAppTables.h"
#include "foundation/LPreferences.h"
#include "toolkit/LMessageBox.h"

namespace {

constexpr int kTimerFirstRun = 0;
constexpr int kTimerAddHint = 2;
constexpr int kTimerDownloadHint = 3;
constexpr int kTimerScheduleHint = 4;
constexpr int kTimerLogin = 5;
constexpr int kTimerBookWritten = 6;  // a writing window wrote the book (FollowBookWrites)
// Each commit sets the timer anew: the writes of a run (an import's rows)
// are followed once, when they pause this long.
constexpr int kFollowWritesDelay = 100;
constexpr int kTimerRegisterRead = 7;  // the register's rest is read after the first paint
constexpr int kHintDelay = 500;
constexpr int kMaxDownloadHints = 5;
constexpr int kWrongTriesOfUnknownIdentity = 8;

}  // namespace

void MainDialog::ShowFirstData() {
  if (IsPasswordEnabled()) {
    AskLoginFirst();
    return;
  }
  // A book opened before its check may hold a month cache that is not
  // whole; its rebuild waits for the check (RunHeldStartWrites), and no
  // balance is read from it meanwhile.
  bMonthCacheWhole = !bStartWritesHeld || MonthlyBalancesMarkedCurrent(profile.pStore);
  RefreshAccountSelector();
  RefreshTransactionList();
  RefreshAccountsPanel();
  UpdateLastReconciledText();
  stampOfFirstData = profile.pStore->ChangeStamp();
  char firstRun[kShortTextSize];
  GetCurrentUserProfileString("Settings", "FirstRun", "", firstRun);
  // Preferences start empty on a new machine too: a book already in use is
  // not set up again.
  if ((!firstRun[0] || std::strcmp(firstRun, "0") == 0) && !LAccountsTable(profile.pStore).IsBookInUse())
    SetTimer(kTimerFirstRun, 0);
  else
    ScheduleStartHints();
}

void MainDialog::AskLoginFirst() {
  bLoginPending = true;
  OnUpdateControls();
  SetTimer(kTimerLogin, 0);
}

void MainDialog::QueueRegisterReading() { SetTimer(kTimerRegisterRead, 0); }

void MainDialog::OnTimer(int id) {
  switch (id) {
    case kTimerFirstRun:
      RunFirstRunStart();
      return;
    case kTimerAddHint:
      ShowItemBubbleTip(this, kCmdAddTransaction, "Click here to manually add transactions to your accounts");
      return;
    case kTimerDownloadHint:
      ShowItemBubbleTip(this, kCmdRetrieveTransactions,
                        "Click here to download transactions from your financial institution.");
      return;
    case kTimerScheduleHint:
      explorerBar.ShowItemBubbleTip(kCmdScheduledTransactions,
                                    "There are scheduled transactions waiting for your attention.", 0, 0);
      return;
    case kTimerLogin:
      RunLogin();
      return;
    case kTimerBookWritten:
      FollowBookWrites();
      return;
    case kTimerRegisterRead:
      StartRegisterReading();
      return;
    default:
      return;
  }
}

void MainDialog::WatchBookWrites() {
  // The commit's own moment is no time to read the book: the window reads
  // it when the event loop turns, inside the writing window's loop, once
  // the writes pause.
  if (profile.pStore)
    profile.pStore->fnWriteCommitting = [this] {
      if (nWritingWindowsRunning > 0) SetTimer(kTimerBookWritten, kFollowWritesDelay);
    };
}

void MainDialog::FollowBookWrites() {
  if (nWritingWindowsRunning == 0 || !hView || bLoginPending || bStartWritesHeld) return;
  const LDataChangeStamp now = profile.pStore->ChangeStamp();
  if (now == stampFollowed) return;
  stampFollowed = now;
  // Reads only: a write here would come back as another commit.
  RefreshAfterDataChange(kRefreshList | kRefreshPanel | kRefreshReconciled);
}

// The data file's password guards the data, whatever the preferences say:
// a preference the user can delete must not open a protected book.
bool MainDialog::IsPasswordEnabled() { return IsDataFilePasswordProtected(profile.pStore); }

void MainDialog::ScheduleStartHints() {
  LTransactionsTable transactions(profile.pStore);
  if (!transactions.HasLive()) {
    SetTimer(kTimerAddHint, kHintDelay);
    return;
  }
  LScheduledTransactionsTable schedules(profile.pStore);
  if (schedules.HasDueReminders()) {
    SetTimer(kTimerScheduleHint, kHintDelay);
    return;
  }
  const int count = GetProfileInt("Settings", "BubbleTipImportCount", 1);
  if (count >= 1 && count <= kMaxDownloadHints) {
    SetProfileInt("Settings", "BubbleTipImportCount", count + 1);
    SetTimer(kTimerDownloadHint, kHintDelay);
  }
}

void MainDialog::RunLogin() {
  char identity[kShortTextSize];
  GetCurrentUserProfileString("Settings", "Identity", "", identity);
  const int wrongTries = identity[0] == '0' ? kWrongTriesOfUnknownIdentity : 0;
  if (!RunLoginDialog(&profile, hView, wrongTries)) {
    QueryQuit();
    return;
  }
  bLoginPending = false;
  // The install step leaves a protected book's month cache alone, and the
  // window's start its due schedules, until the login: both now, before
  // the balances are shown.
  bMonthCacheWhole = RebuildMonthlyBalancesWhenStale(profile.pStore);
  if (!bMonthCacheWhole) ShowMessageOk(hView, kMonthCacheNotRebuilt, "Accessing Pursewell");
  monthCache.Opened(profile.pStore);
  PostDueSchedules(&profile);
  RefreshAccountSelector();
  RefreshTransactionList();
  RefreshAccountsPanel();
  UpdateLastReconciledText();
  ScheduleStartHints();
  OnUpdateControls();
}

void MainDialog::RunFirstRunStart() {
  if (RunFirstRunSetup(&profile, hView))
    RefreshAfterDataChange(kRefreshSelector | kRefreshBalances | kRefreshPanel | kRefreshReconciled);
  ScheduleStartHints();
}
