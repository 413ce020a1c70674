// The application object over QApplication (LApplication.h).
#include <QApplication>
#include <QGuiApplication>
#include <memory>

#include "foundation/LSystemUtils.h"
#include "toolkit/frame/LApplication.h"

namespace {

LApplicationDelegate* gDelegate = nullptr;  // the delegate of the running application
bool gTerminating = false;                  // termination was asked for

}  // namespace

void TerminateApplication() {
  gTerminating = true;
  if (QCoreApplication::instance()) QCoreApplication::exit(0);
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
  if (delegate) delegate->ApplicationWillFinishLaunching();
  if (!gTerminating && delegate) delegate->ApplicationDidFinishLaunching();
  if (!gTerminating) QApplication::exec();
  if (delegate) delegate->ApplicationWillTerminate();
  gDelegate = nullptr;
  gTerminating = false;
  // Windows released while the loop ended go before the application object.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return 0;
}
