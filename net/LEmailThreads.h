// The two e-mail thread objects the program builds at start and tears down
// at exit: the background sender and the error-report sender. This program
// sends every message through SendEmail on the caller's task, so neither is
// ever started; they exist, with their signals, locks and queues, from
// before main until the exit handlers run.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "foundation/LString.h"
#include "foundation/LThread.h"
#include "net/LMailDispatch.h"

// The background e-mail sender. What it reports goes to the program's log
// as "Sending Email: <text>", errors at level 1, status at level 0.
class LBackgroundEmailThread : public LThreadOwner {
 public:
  // The work signal, the lock, two empty queues and the idle signal, which
  // is signalled once right away (nothing is being sent).
  LBackgroundEmailThread();
  ~LBackgroundEmailThread() override;

  void ReportError(const char* text) override;
  void SetStatusText(const char* text, int line) override;
  // Returns once a stop is requested.
  void Run() override;

  LSignalObject workSignal;                              // signalled when a message is queued
  LLockObject queueLock;                                 // guards both queues
  std::deque<std::unique_ptr<LEmailRequest>> arrQueued;  // waiting to be sent; owned
  std::deque<std::unique_ptr<LEmailRequest>> arrSent;    // sent, kept for the caller; owned
  LSignalObject idleSignal;                              // signalled while nothing is being sent
};

// The error-report e-mail sender: the last error text and the earliest time
// the next report may go out.
class LErrorEmailThread : public LThreadOwner {
 public:
  // An empty error text, the lock and a next-allowed time of 0.
  LErrorEmailThread();
  ~LErrorEmailThread() override;

  // Returns once a stop is requested.
  void Run() override;

  LString strErrorText;          // the error to report; empty when none
  LLockObject errorLock;         // guards strErrorText and nNextAllowedSend
  int64_t nNextAllowedSend = 0;  // seconds since 1970; 0: at once
};

// The process-wide objects, built by the program's start (null before).
extern LBackgroundEmailThread* g_pBackgroundEmailThread;
extern LErrorEmailThread* g_pErrorEmailThread;
