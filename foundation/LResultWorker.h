// A worker thread that makes one result at a time for the main thread (a
// report's figures, a register's rows) and tells the main thread when it
// has ended: the main thread starts it with the result to fill, may stop
// it, wait for it or be told, then takes the result.
//
// One run at a time: a new one stops the one running, whose result then
// never reaches the caller; so do Cancel and the worker's end. A subclass
// supplies Run(), which fills Result() and ends with End(made), and calls
// StopAndWait() in its own destructor.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "foundation/LQueuedNotify.h"
#include "foundation/LThread.h"

template <class Result>
class LResultWorker : public LThreadOwner {
 public:
  // What became of the last run.
  enum State {
    kNotStarted,  // none started since the last Take or Cancel
    kReading,
    kRead,    // its result waits for Take
    kFailed,  // it could not be made: the caller makes it on its own connection instead
  };

  // onEnded runs on the main thread after a run has ended (made or
  // failed); it may find the result already taken (Take answers
  // kNotStarted then).
  explicit LResultWorker(std::function<void()> onEnded) : onEndedFn(std::move(onEnded)) {}
  // Stops a run and waits for its thread.
  ~LResultWorker() override { StopAndWait(); }

  // Main thread. Stops a run and forgets its result.
  void Cancel() {
    StopAndWait();
    LAutoLock guard(lock);
    pResult.reset();
    nState = kNotStarted;
  }
  // Main thread. Waits up to ms (forever when negative) for the run to
  // end; true when none runs any more.
  bool WaitUntilEnded(int ms) {
    LSimpleTaskContext plain;
    do {
      if (!IsReading()) return true;
      plain.WaitForFd(finished, ms < 0 ? 1000 : ms);
    } while (ms < 0);
    return !IsReading();
  }
  bool IsReading() {
    LAutoLock guard(lock);
    return nState == kReading;
  }
  // Main thread. The state; with kRead the result is handed over (and the
  // state goes back to kNotStarted), as is kFailed.
  State Take(std::unique_ptr<Result>* result) {
    LAutoLock guard(lock);
    const State state = nState;
    if (state == kRead) *result = std::move(pResult);
    if (state == kRead || state == kFailed) {
      pResult.reset();
      nState = kNotStarted;
    }
    return state;
  }

  // Tests only: a step every run of a worker of this result takes before
  // it works, given the worker as its task context (a wait there must end
  // when it asks to stop); null for none.
  static void SetHoldForTesting(std::function<void(LTaskContext*)> hold) {
    std::lock_guard<std::mutex> guard(holdLock);
    holdForTesting = std::move(hold);
  }

 protected:
  // Main thread. Starts a run that fills the result (a run still running
  // is stopped first; the subclass has set what Run reads).
  void Begin(std::unique_ptr<Result> result) {
    StopAndWait();
    {
      LAutoLock guard(lock);
      pResult = std::move(result);
      nState = kReading;
    }
    Start(kWorkerPriority);
    // A thread that could not be started makes nothing: the caller makes it.
    LAutoLock guard(lock);
    if (!bRunning && nState == kReading) nState = kFailed;
  }
  // Worker thread. Runs the step of SetHoldForTesting, if any.
  void HoldForTesting() {
    std::function<void(LTaskContext*)> hold;
    {
      std::lock_guard<std::mutex> guard(holdLock);
      hold = holdForTesting;
    }
    if (hold) hold(this);
  }
  // The worker's result while it runs.
  Result& Made() { return *pResult; }
  // The worker's end: made or failed; the main thread is told unless the
  // run was stopped (the one who stopped it decides what follows).
  void End(bool made) {
    {
      LAutoLock guard(lock);
      if (IsStopRequested()) return;
      nState = made ? kRead : kFailed;
    }
    notice.Notify();
  }

 private:
  // Tells the main thread that a run has ended.
  class EndNotice : public LThreadQueuedNotify {
   public:
    explicit EndNotice(LResultWorker* worker) : pWorker(worker) {}
    void OnNotify() override {
      if (pWorker->onEndedFn) pWorker->onEndedFn();
    }
    LResultWorker* pWorker;  // the owner
  };

  std::function<void()> onEndedFn;  // the caller's, run on the main thread
  std::unique_ptr<Result> pResult;  // the worker's while kReading; under `lock` after
  State nState = kNotStarted;       // under `lock`
  EndNotice notice{this};           // destroyed after the thread has ended
  static inline std::mutex holdLock;
  static inline std::function<void(LTaskContext*)> holdForTesting;  // under holdLock
};
