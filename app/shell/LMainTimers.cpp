// The main window's start-up work that waits for the event loop
// (LMainTimers.h): the login when the data file holds a password, the
// first-run setup, and the hints that point a new user at the toolbar or
// the side panel, each run from a one-shot timer.
#include "app/shell/LMainTimers.h"

#include <cstring>
#include <utility>

#include "app/kit/LCommandIds.h"
#include "app/planning/LSchedulePosting.h"
#include "app/settings/LPasswordDialogs.h"
#include "app/shell/LAppDelegate.h"
#include "app/shell/LFirstRunSetup.h"
#include "app/shell/LSidePanel.h"
#include "datastore/LAppTables.h"
#include "foundation/LPreferences.h"
#include "toolkit/LMessageBox.h"

namespace {

constexpr int kTimerFirstRun = 0;
constexpr int kTimerAddHint = 2;
constexpr int kTimerDownloadHint = 3;
constexpr int kTimerScheduleHint = 4;
constexpr int kTimerLogin = 5;
constexpr int kTimerBookWritten = 6;  // a writing window wrote the book (fnFollowBookWrites)
// Each commit sets the timer anew: the writes of a run (an import's rows)
// are followed once, when they pause this long.
constexpr int kFollowWritesDelay = 100;
constexpr int kTimerRegisterRead = 7;       // the register's rest is read after the first paint
constexpr int kTimerAccountPreference = 9;  // the chosen account is written after the paint
// The message boxes' pictures are made a while after the start, when the
// window has shown the book and waits for the user.
constexpr int kTimerAlertPictures = 8;
constexpr int kAlertPicturesDelay = 1000;
constexpr int kHintDelay = 500;
constexpr int kMaxDownloadHints = 5;
constexpr int kWrongTriesOfUnknownIdentity = 8;

}  // namespace

LMainTimers::LMainTimers(LMainWindow& mainWindow, LTimerOwner& timerOwner, LExplorerBar& panelBar, LProfile& document,
                         LMainBalances& monthBalances, LMainTimersHooks timerHooks)
    : window(mainWindow),
      clock(timerOwner),
      bar(panelBar),
      profile(document),
      balances(monthBalances),
      hooks(std::move(timerHooks)) {}

void LMainTimers::ScheduleFirstRunOrHints() {
  clock.SetTimer(kTimerAlertPictures, kAlertPicturesDelay);
  char firstRun[kShortTextSize];
  GetCurrentUserProfileString("Settings", "FirstRun", "", firstRun);
  // Preferences start empty on a new machine too: a book already in use is
  // not set up again.
  if ((!firstRun[0] || std::strcmp(firstRun, "0") == 0) && !LAccountsTable(profile.pStore).IsBookInUse())
    clock.SetTimer(kTimerFirstRun, 0);
  else
    ScheduleStartHints();
}

void LMainTimers::AskLoginFirst() {
  bLoginPending = true;
  window.OnUpdateControls();
  clock.SetTimer(kTimerLogin, 0);
}

void LMainTimers::QueueRegisterReading() { clock.SetTimer(kTimerRegisterRead, 0); }

void LMainTimers::NoteBookWritten() { clock.SetTimer(kTimerBookWritten, kFollowWritesDelay); }

void LMainTimers::QueueAccountPreference(int key) {
  nPendingAccount = key;
  clock.SetTimer(kTimerAccountPreference, 0);
}

void LMainTimers::WritePendingAccountPreference() {
  if (nPendingAccount < 0) return;
  SetProfileInt("Settings", kAccountPreference, nPendingAccount);
  nPendingAccount = -1;
}

void LMainTimers::OnTimer(int id) {
  switch (id) {
    case kTimerFirstRun:
      RunFirstRunStart();
      return;
    case kTimerAddHint:
      window.ShowItemBubbleTip(&window, kCmdAddTransaction, "Click here to manually add transactions to your accounts");
      return;
    case kTimerDownloadHint:
      window.ShowItemBubbleTip(&window, kCmdRetrieveTransactions,
                               "Click here to download transactions from your financial institution.");
      return;
    case kTimerScheduleHint:
      bar.ShowItemBubbleTip(kCmdScheduledTransactions, "There are scheduled transactions waiting for your attention.",
                            0, 0);
      return;
    case kTimerLogin:
      RunLogin();
      return;
    case kTimerBookWritten:
      hooks.fnFollowBookWrites();
      return;
    case kTimerRegisterRead:
      hooks.fnReadRegisterRest();
      return;
    case kTimerAlertPictures:
      PrepareAlertPictures();
      return;
    case kTimerAccountPreference:
      WritePendingAccountPreference();
      return;
    default:
      return;
  }
}

// The data file's password guards the data, whatever the preferences say:
// a preference the user can delete must not open a protected book.
bool LMainTimers::IsPasswordEnabled() { return IsDataFilePasswordProtected(profile.pStore); }

void LMainTimers::ScheduleStartHints() {
  LTransactionsTable transactions(profile.pStore);
  if (!transactions.HasLive()) {
    clock.SetTimer(kTimerAddHint, kHintDelay);
    return;
  }
  LScheduledTransactionsTable schedules(profile.pStore);
  if (schedules.HasDueReminders()) {
    clock.SetTimer(kTimerScheduleHint, kHintDelay);
    return;
  }
  const int count = GetProfileInt("Settings", "BubbleTipImportCount", 1);
  if (count >= 1 && count <= kMaxDownloadHints) {
    SetProfileInt("Settings", "BubbleTipImportCount", count + 1);
    clock.SetTimer(kTimerDownloadHint, kHintDelay);
  }
}

void LMainTimers::RunLogin() {
  char identity[kShortTextSize];
  GetCurrentUserProfileString("Settings", "Identity", "", identity);
  const int wrongTries = identity[0] == '0' ? kWrongTriesOfUnknownIdentity : 0;
  LNativeView hView = window.hView;
  if (!RunLoginDialog(&profile, hView, wrongTries)) {
    window.QueryQuit();
    return;
  }
  bLoginPending = false;
  // The install step leaves a protected book's month cache alone, and the
  // window's start its due schedules, until the login: both now, before
  // the balances are shown.
  if (!balances.RebuildWhenStale()) ShowMessageOk(hView, kMonthCacheNotRebuilt, "Accessing Pursewell");
  PostDueSchedules(&profile);
  hooks.fnShowBook();
  ScheduleStartHints();
  window.OnUpdateControls();
}

void LMainTimers::RunFirstRunStart() {
  if (RunFirstRunSetup(&profile, window.hView)) hooks.fnAccountsSetUp();
  ScheduleStartHints();
}
