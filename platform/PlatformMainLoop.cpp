// The main thread's event loop over Qt Core (PlatformMainLoop.h).
#include "platform/PlatformMainLoop.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/PlatformThread.h"

void PlatformEnsureApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "pursewell";
  static char* argv[] = {name, nullptr};
  // Lives as long as the process.
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  (void)app;
}

bool PlatformHasApplication() { return QCoreApplication::instance() != nullptr; }

bool PlatformIsMainThread() {
  if (QCoreApplication* app = QCoreApplication::instance())
    return QThread::currentThread() == app->thread();
  return PlatformCurrentThreadId() == ::getpid();
}

bool PlatformPostToMainThread(std::function<void()> fn) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || !fn) return false;
  return QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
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
