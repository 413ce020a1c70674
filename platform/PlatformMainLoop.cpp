// The main thread's event loop over Qt Core (PlatformMainLoop.h).
#include "platform/PlatformMainLoop.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/PlatformThread.h"
#include "platform/PlatformThreadSanitizer.h"

void PlatformEnsureApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "pursewell";
  static char* argv[] = {name, nullptr};
  // Lives as long as the process.
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  (void)app;
}

bool PlatformIsMainThread() {
  if (QCoreApplication* app = QCoreApplication::instance()) return QThread::currentThread() == app->thread();
  return PlatformCurrentThreadId() == ::getpid();
}

#if defined(PW_THREAD_SANITIZER)
namespace {

// Every post releases this address and every posted call acquires it, as
// Qt's lock over the queue of posted events orders a post before the call
// it delivers.
char gPostedCalls;

// A posted call that tells ThreadSanitizer how Qt hands it over. Qt moves
// the call into a block it allocates on the posting thread and runs it on
// the main thread, ordering the two through its own locks and reference
// counts, which the sanitizer does not see (Qt is not built with it). So
// the last move into Qt's block releases the posting thread's work (the
// block and the call's captures included), the call acquires it before
// reading anything, and whichever thread destroys the call afterwards
// acquires what the call did.
class LPostedCall {
 public:
  explicit LPostedCall(std::function<void()> fn) : fn_(std::make_unique<std::function<void()>>(std::move(fn))) {}
  LPostedCall(LPostedCall&& other) noexcept : fn_(std::move(other.fn_)) { __tsan_release(&gPostedCalls); }
  LPostedCall(const LPostedCall&) = delete;
  LPostedCall& operator=(const LPostedCall&) = delete;
  LPostedCall& operator=(LPostedCall&&) = delete;
  ~LPostedCall() {
    __tsan_acquire(&gPostedCalls);
    if (fn_) __tsan_acquire(fn_.get());
  }

  void operator()() {
    __tsan_acquire(&gPostedCalls);
    (*fn_)();
    __tsan_release(fn_.get());
  }

 private:
  // On the heap, so that its address, which the call releases when it is
  // done, stays the same while Qt moves the call.
  std::unique_ptr<std::function<void()>> fn_;
};

}  // namespace
#endif

bool PlatformPostToMainThread(std::function<void()> fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || !fn) return false;
#if defined(PW_THREAD_SANITIZER)
  return QMetaObject::invokeMethod(app, LPostedCall(std::move(fn)), Qt::QueuedConnection);
#else
  return QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
#endif
}

void PlatformDispatchPendingEvents() {
  if (!QCoreApplication::instance()) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool PlatformRunMainLoopOnce(int64_t ms, const int* fds, int fdCount) {
  if (!QCoreApplication::instance()) return true;
  if (ms == 0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return true;
  }
  bool timedOut = false;
  QTimer timer;
  if (ms > 0) {
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&timedOut] { timedOut = true; });
    timer.start(static_cast<int>(std::min<int64_t>(ms, INT32_MAX)));
  }
  // Readable descriptors wake the loop; reading them is the caller's.
  std::vector<std::unique_ptr<QSocketNotifier>> notifiers;
  for (int i = 0; fds && i < fdCount; ++i) {
    if (fds[i] < 0) continue;
    auto n = std::make_unique<QSocketNotifier>(fds[i], QSocketNotifier::Read);
    QSocketNotifier* raw = n.get();
    QObject::connect(raw, &QSocketNotifier::activated, [raw] { raw->setEnabled(false); });
    notifiers.push_back(std::move(n));
  }
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return timedOut;
}

// ---- Timers of the main event loop ----

struct LEventLoopTimer {
  EventLoopTimerProcPtr proc;
  void* userData;
  int intervalMs;     // 0: fires once
  int qtId = 0;       // the running Qt timer; 0 while idle
  int periodMs = -1;  // the period the running Qt timer was started with
};

namespace {

int ToMs(double seconds) {
  const double ms = std::round(seconds * 1000.0);
  return ms <= 0 ? 0 : ms >= INT32_MAX ? INT32_MAX : static_cast<int>(ms);
}

// Runs every event-loop timer of the process on the main thread. A timer
// removed inside its procedure is already gone when the procedure returns:
// nothing here touches it after the call.
class LEventLoopTimers : public QObject {
 public:
  void Start(LEventLoopTimer* t, int ms) {
    Stop(t);
    t->qtId = startTimer(ms);
    t->periodMs = ms;
    if (t->qtId) running_[t->qtId] = t;
  }
  void Stop(LEventLoopTimer* t) {
    if (!t->qtId) return;
    killTimer(t->qtId);
    running_.erase(t->qtId);
    t->qtId = 0;
  }

 protected:
  void timerEvent(QTimerEvent* event) override {
    const auto found = running_.find(event->timerId());
    if (found == running_.end()) return;
    LEventLoopTimer* t = found->second;
    if (t->intervalMs <= 0)
      Stop(t);
    else if (t->periodMs != t->intervalMs)
      Start(t, t->intervalMs);
    t->proc(t, t->userData);
  }

 private:
  std::map<int, LEventLoopTimer*> running_;  // Qt timer id -> timer; not owned
};

// Made on first use on the main thread; lives as long as the process.
LEventLoopTimers* Timers() {
  static LEventLoopTimers* timers = new LEventLoopTimers();
  return timers;
}

}  // namespace

EventLoopTimerRef InstallEventLoopTimer(double fireDelay, double interval, EventLoopTimerProcPtr proc, void* userData) {
  if (!QCoreApplication::instance() || !proc) return nullptr;
  auto* t = new LEventLoopTimer{proc, userData, ToMs(interval)};
  Timers()->Start(t, ToMs(fireDelay));
  return t;
}

void RemoveEventLoopTimer(EventLoopTimerRef timer) {
  if (!timer) return;
  Timers()->Stop(timer);
  delete timer;
}

void SetEventLoopTimerNextFireTime(EventLoopTimerRef timer, double nextFire) {
  if (timer) Timers()->Start(timer, ToMs(nextFire));
}
