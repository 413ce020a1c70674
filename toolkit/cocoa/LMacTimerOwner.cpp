// The native side of LTimerOwner: each id is a one-shot timer of the main
// event loop, reused when the id is re-armed.
#include "platform/PlatformMainLoop.h"
#include "toolkit/LTimerOwner.h"

namespace {

double Seconds(int ms) { return (ms < 0 ? 0 : ms) * 0.001; }

// The fire of one timer: the id is looked up under the lock, and the owner
// is called with the lock released so that it may re-arm or kill.
void TimerFired(EventLoopTimerRef fired, void* userData) {
  auto* owner = static_cast<LTimerOwner*>(userData);
  int id = -1;
  {
    LAutoLock hold(owner->lock);
    for (auto& [timerId, timer] : owner->timers) {
      if (timer == fired) id = timerId;
    }
  }
  if (id >= 0) owner->OnTimer(id);
}

}  // namespace

LTimerOwner::LTimerOwner() : alive_(std::make_shared<LTimerOwner*>(this)) {}

LTimerOwner::~LTimerOwner() {
  if (!timers.empty()) KillAllTimers();
}

void LTimerOwner::SetTimer(int id, int ms) {
  if (id < 0) return;
  if (!PlatformIsMainThread()) {
    std::weak_ptr<LTimerOwner*> weak = alive_;
    PlatformPostToMainThread([weak, id, ms] {
      if (auto owner = weak.lock()) (*owner)->SetTimer(id, ms);
    });
    return;
  }
  LAutoLock hold(lock);
  auto found = timers.find(id);
  if (found != timers.end() && found->second != nullptr) {
    SetEventLoopTimerNextFireTime(found->second, Seconds(ms));
    return;
  }
  if (EventLoopTimerRef timer = InstallEventLoopTimer(Seconds(ms), 0, TimerFired, this)) timers[id] = timer;
}

void LTimerOwner::KillAllTimers() {
  if (!PlatformIsMainThread()) {
    std::weak_ptr<LTimerOwner*> weak = alive_;
    PlatformPostToMainThread([weak] {
      if (auto owner = weak.lock()) (*owner)->KillAllTimers();
    });
    return;
  }
  LAutoLock hold(lock);
  for (auto& [id, timer] : timers) {
    RemoveEventLoopTimer(timer);
    timer = nullptr;
  }
  timers.clear();
}

void LTimerOwner::DetachWindow(LWindow*) { KillAllTimers(); }
