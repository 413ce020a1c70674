// The task context of a modal window on the main thread: every wait handles
// the window's events and turns the main loop, so the window repaints and
// its Cancel works while a task blocks the main thread.
#pragma once
#include "foundation/LTaskContext.h"

class LWindow;

class LModalTaskContext : public LTaskContext {
 public:
  LWindow* pWindow = nullptr;  // the window whose modal session the waits run
  bool bSession = false;       // a modal session is open for pWindow
  bool stop = false;           // the task was asked to stop, or the session is over

  LModalTaskContext() = default;
  explicit LModalTaskContext(LWindow* window) : pWindow(window) {}
  ~LModalTaskContext();

  bool IsStopRequested() override;
  bool Wait(uint32_t ms) override;
  int WaitForFd(LFdRecord d, int32_t ms) override;
  int WaitForFds(LPollSet* set, int32_t ms) override;

  // Clears stop and opens the session (stop is set at once when the window
  // does not exist); enters the program's modal section.
  void BeginModalSession();
  // Sets stop, ends an open session and leaves the modal section.
  void EndModalSession();

 private:
  // One pass of the session: the window's waiting events are handled.
  void RunSessionOnce();
};
