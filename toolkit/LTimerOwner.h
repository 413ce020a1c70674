// One-shot timers keyed by an integer id for windows and controls that need
// to act later: a timer fires once on the main thread and is re-armed by
// setting it again with the same id.
#pragma once
#include <map>
#include <memory>

#include "foundation/LThread.h"
#include "platform/PlatformMainLoop.h"

class LWindow;

class LTimerOwner {
 public:
  LTimerOwner();
  virtual ~LTimerOwner();
  LTimerOwner(const LTimerOwner&) = delete;
  LTimerOwner& operator=(const LTimerOwner&) = delete;

  // Starts timer id to fire once after ms milliseconds, or re-arms it when it
  // is already installed. A negative id is ignored. Called on another thread,
  // the request is carried out on the main thread.
  void SetTimer(int id, int ms);
  // Removes every timer and forgets every id; safe inside OnTimer.
  void KillAllTimers();
  // Windows call it when they close (the window is not used).
  void DetachWindow(LWindow* window);
  // Windows call it when they open; timers are not bound to a window here,
  // so it does nothing.
  void AttachWindow(LWindow*) {}

  // Called on the main thread with the id of a timer that fired.
  virtual void OnTimer(int id) = 0;

  LLockObject lock;                         // guards timers
  std::map<int, EventLoopTimerRef> timers;  // timer id -> its installed event-loop timer

 private:
  // Lives as long as the owner: requests posted from other threads find it
  // expired once the owner is gone.
  std::shared_ptr<LTimerOwner*> alive_;
};
