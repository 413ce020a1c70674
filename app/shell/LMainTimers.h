// The main window's start-up work that waits for the event loop: the login
// when the data file holds a password, the first-run setup, the hints that
// point a new user at the toolbar or the side panel, each run from a
// one-shot timer, and the timers of the register's background read and of
// following a writing window's writes. The window owns one, forwards its
// timers to OnTimer and is reached back only through LMainTimersHooks.
#pragma once

#include <functional>

#include "app/shell/LMainBalances.h"
#include "datastore/LDocument.h"
#include "toolkit/LTimerOwner.h"
#include "toolkit/frame/LExplorerBar.h"
#include "toolkit/frame/LMainWindow.h"

// Said when the month cache could not be rebuilt at the start.
constexpr const char* kMonthCacheNotRebuilt =
    "The monthly balances could not be brought up to date, so no balance is shown; the next start tries again.";

// What the timers ask of the window they run for.
struct LMainTimersHooks {
  // Reads the book into the account selector, the list, the side panel and
  // the last-reconciled text (after the login).
  std::function<void()> fnShowBook;
  // The first-run setup added accounts: the window is brought up to date.
  std::function<void()> fnAccountsSetUp;
  // Starts reading the rest of a register shown by its ends.
  std::function<void()> fnReadRegisterRest;
  // A writing window wrote the book and its writes paused.
  std::function<void()> fnFollowBookWrites;
};

class LMainTimers {
 public:
  // window: the main window (its toolbar's and side panel's tips, its
  // controls' states, its quit); clock: the timers' owner, which hands
  // every timer that fires to OnTimer.
  LMainTimers(LMainWindow& window, LTimerOwner& clock, LExplorerBar& bar, LProfile& document, LMainBalances& balances,
              LMainTimersHooks hooks);

  // The work of the timer that fired.
  void OnTimer(int id);
  // The data file's password guards the data, whatever the preferences say.
  bool IsPasswordEnabled();
  // Locks the window's data commands and arms the login timer (RunLogin).
  void AskLoginFirst();
  // The first-run timer for a new user on an unused book; otherwise the
  // start hints.
  void ScheduleFirstRunOrHints();
  // The hint that fits the book: adding transactions, the due schedules or
  // the download, each after a short delay.
  void ScheduleStartHints();
  // Has fnReadRegisterRest run once the first screen is painted (a timer of
  // no delay, which fires after the paint).
  void QueueRegisterReading();
  // Has fnFollowBookWrites run once the writes pause.
  void NoteBookWritten();
  // Remembers the chosen account in the preferences once the register is
  // painted (a timer of no delay): the write flushes the preferences file
  // to the disk, which the click need not wait for. Choices made before it
  // fires are written once, the last.
  void QueueAccountPreference(int key);
  // Writes a chosen account that its timer has not written yet.
  void WritePendingAccountPreference();
  // The login; on success the month cache made whole, the due schedules
  // posted and the book shown, otherwise the program quits.
  void RunLogin();
  // The first-run setup, then the start hints.
  void RunFirstRunStart();

  bool bLoginPending = false;  // a password guards the data and no login has succeeded yet
  int nPendingAccount = -1;    // the chosen account not yet written to the preferences; -1: none

 private:
  LMainWindow& window;      // the main window the timers run for
  LTimerOwner& clock;       // arms the timers
  LExplorerBar& bar;        // the side panel (the schedules' hint)
  LProfile& profile;        // the main window's document
  LMainBalances& balances;  // the main window's month cache
  LMainTimersHooks hooks;   // what the timers ask of the window
};
