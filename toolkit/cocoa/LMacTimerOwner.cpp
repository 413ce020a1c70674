// The native side of LTimerOwner: each id is a single-shot QTimer of the main
// thread's event loop, reused when the id is re-armed.
#include <QTimer>
#include <functional>

#include "platform/PlatformMainLoop.h"
#include "toolkit/LTimerOwner.h"

namespace {

QTimer* AsTimer(void* timer) { return static_cast<QTimer*>(timer); }

// The timer whose fire is being handled now (main thread only): it cannot be
// deleted while it is still emitting.
QTimer* gFiring = nullptr;

// The fire of one native timer: the id is looked up under the lock, and the
// owner is called with the lock released so that it may re-arm or kill.
void TimerFired(LTimerOwner* owner, QTimer* fired) {
  int id = -1;
  {
    LAutoLock hold(owner->lock);
    for (auto& [timerId, timer] : owner->timers) {
      if (timer == fired) id = timerId;
    }
  }
  if (id < 0) return;
  QTimer* outer = gFiring;
  gFiring = fired;
  owner->OnTimer(id);
  gFiring = outer;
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
    AsTimer(found->second)->start(ms < 0 ? 0 : ms);
    return;
  }
  auto* timer = new QTimer();  // owned by the map until KillAllTimers
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, timer, [this, timer] { TimerFired(this, timer); });
  timers[id] = timer;
  timer->start(ms < 0 ? 0 : ms);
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
    QTimer* t = AsTimer(timer);
    t->stop();
    t->disconnect();
    if (t == gFiring) {
      t->deleteLater();
    } else {
      delete t;
    }
    timer = nullptr;
  }
  timers.clear();
}

void LTimerOwner::DetachWindow(LWindow*) { KillAllTimers(); }
