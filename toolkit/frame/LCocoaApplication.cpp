// The application object over QApplication (LApplication.h).
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QThread>
#include <cerrno>
#include <iterator>
#include <memory>

#include "foundation/LSystemUtils.h"
#include "toolkit/frame/LApplication.h"

namespace {

LApplicationDelegate* gDelegate = nullptr;  // the delegate of the running application
bool gTerminating = false;                  // termination was asked for

// The signals that ask the program to end, and the pipe their handler writes
// a byte into (read end 0, write end 1; -1 while none).
constexpr int kQuitSignals[] = {SIGTERM, SIGHUP};
int gQuitSignalPipe[2] = {-1, -1};

void OnQuitSignal(int) {
  const int saved = errno;
  const char byte = 1;
  // A full pipe already holds a request.
  [[maybe_unused]] const ssize_t written = ::write(gQuitSignalPipe[1], &byte, 1);
  errno = saved;
}

// While it lives, SIGTERM and SIGHUP reach the delegate from the event loop
// as a request to quit; the signals' earlier actions come back with its end.
class LQuitSignalWatch {
 public:
  LQuitSignalWatch() {
    if (::pipe2(gQuitSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
      gQuitSignalPipe[0] = gQuitSignalPipe[1] = -1;
      return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(gQuitSignalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [] {
      char bytes[16];
      while (::read(gQuitSignalPipe[0], bytes, sizeof bytes) > 0) {
      }
      if (gDelegate && !gTerminating) gDelegate->ApplicationQuitRequested();
    });
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kQuitSignals); ++i) sigaction(kQuitSignals[i], &action, &previous_[i]);
  }
  ~LQuitSignalWatch() {
    if (gQuitSignalPipe[0] < 0) return;
    for (size_t i = 0; i < std::size(kQuitSignals); ++i) sigaction(kQuitSignals[i], &previous_[i], nullptr);
    notifier_.reset();
    ::close(gQuitSignalPipe[0]);
    ::close(gQuitSignalPipe[1]);
    gQuitSignalPipe[0] = gQuitSignalPipe[1] = -1;
  }
  LQuitSignalWatch(const LQuitSignalWatch&) = delete;
  LQuitSignalWatch& operator=(const LQuitSignalWatch&) = delete;

 private:
  std::unique_ptr<QSocketNotifier> notifier_;
  struct sigaction previous_[std::size(kQuitSignals)] = {};
};

}  // namespace

void LApplicationDelegate::ApplicationQuitRequested() { TerminateApplication(); }

bool IsApplicationTerminating() { return gTerminating; }

void TerminateApplication() {
  gTerminating = true;
  // Only while a loop runs: an exit asked for with none running would end
  // every later loop of the thread at once, also a later run's.
  if (QCoreApplication::instance() && QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}

void NoteLastWindowClosed() {
  if (gDelegate && gDelegate->ApplicationShouldTerminateAfterLastWindowClosed()) TerminateApplication();
}

int RunApplication(int argc, char** argv, LApplicationDelegate* delegate) {
  // QApplication keeps a reference to the count.
  static int sArgc = 0;
  sArgc = argc;
  std::unique_ptr<QApplication> owned;
  if (!QCoreApplication::instance()) owned = std::make_unique<QApplication>(sArgc, argv);
  QGuiApplication::setQuitOnLastWindowClosed(false);
  // The desktop ties the program's windows to its desktop entry by this name.
  QGuiApplication::setDesktopFileName(QString::fromUtf8(GetMainBundle()->strIdentifier.c_str()));
  gDelegate = delegate;
  gTerminating = false;
  QObject context;
  QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, &context, [](Qt::ApplicationState state) {
    if (!gDelegate) return;
    if (state == Qt::ApplicationHidden) gDelegate->ApplicationWillHide();
    if (state == Qt::ApplicationActive) gDelegate->ApplicationWillUnhide();
  });
  QObject::connect(qGuiApp, &QGuiApplication::lastWindowClosed, &context, [] { NoteLastWindowClosed(); });
  {
    LQuitSignalWatch quitSignals;
    if (delegate) delegate->ApplicationWillFinishLaunching();
    if (!gTerminating && delegate) delegate->ApplicationDidFinishLaunching();
    if (!gTerminating) QApplication::exec();
  }
  if (delegate) delegate->ApplicationWillTerminate();
  gDelegate = nullptr;
  gTerminating = false;
  // Windows released while the loop ended go before the application object.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return 0;
}
