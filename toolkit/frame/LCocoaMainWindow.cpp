// The native side of the main-window shell: the program-wide key monitor,
// modal windows other than the main window, minimising and activation, and the
// end of the desktop session.
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSessionManager>
#include <QTextEdit>

#include "toolkit/cocoa/LCocoaKeyEvent.h"
#include "toolkit/cocoa/LCocoaKeyOffer.h"
#include "toolkit/cocoa/LCocoaString.h"
#include "toolkit/cocoa/LCocoaView.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"
#include "toolkit/frame/LCocoaMainWindowServices.h"
#include "toolkit/frame/LMainWindow.h"

namespace {

// A null widget, as when nothing has the focus, gives false, since each cast of null is null.
// Read-only fields count as text controls too.
bool IsTextControl(const QWidget* widget) {
  return dynamic_cast<const QLineEdit*>(widget) || dynamic_cast<const QTextEdit*>(widget) ||
         dynamic_cast<const QPlainTextEdit*>(widget) || dynamic_cast<const QAbstractSpinBox*>(widget);
}

// Filters the application's events: each key event once, as it reaches the
// program's window, before any widget sees it.
class LCocoaKeyMonitor : public QObject {
 public:
  // Installed on the application object, the filter sees events for every object in the main
  // thread. Destroying the monitor also takes it off the application.
  explicit LCocoaKeyMonitor(LMainWindow* window) : pWindow(window) { qApp->installEventFilter(this); }

  LMainWindow* pWindow;  // not owned: it removes the monitor before it goes

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    // Each key event of the desktop reaches the program's window first (then
    // its widgets): it is seen there once.
    if (!watched->isWindowType()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    QWidget* mainWindow = pWindow->hWindow;
    QWidget* modalWindow = LCocoaWindowBase::currentModalWindow();
    if (!modalWindow) modalWindow = QApplication::activeModalWidget();
    // The main window may itself be the modal one; that does not count as modal here.
    bool modal = modalWindow && modalWindow != mainWindow;
    Qt::KeyboardModifiers mods = key->modifiers();
    // Shift is left out because it belongs to typing: in a line edit Shift+A keeps textFocus true,
    // while Ctrl+A makes it false and is treated as a command.
    bool commandHeld = mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    bool textFocus = IsTextControl(QApplication::focusWidget()) && !commandHeld;
    NoteKeyEventOffered(modal || textFocus ? nullptr : event);
    bool swallow = pWindow->OnKeyEvent(GetEventKey(key), event->type() == QEvent::KeyRelease, key->isAutoRepeat(),
                                       textFocus, modal);
    // Returning true ends the dispatch here, so no widget receives a swallowed key.
    if (swallow) event->accept();
    return swallow;
  }
};

QPointer<LCocoaKeyMonitor>& Monitor() {
  static QPointer<LCocoaKeyMonitor> monitor;
  return monitor;
}

// Asks the toolkit's modal window first, then Qt's. If the first answer is the main window itself,
// Qt's is still tried.
QWidget* ForeignModal(QWidget* mainWindow) {
  if (QWidget* w = LCocoaWindowBase::currentModalWindow(); w && w != mainWindow) return w;
  if (QWidget* w = QApplication::activeModalWidget(); w && w != mainWindow) return w;
  return nullptr;
}

// Kept so that a later watch can drop the earlier one. Disconnecting the initial empty connection
// does nothing.
QMetaObject::Connection& SessionConnection() {
  static QMetaObject::Connection connection;
  return connection;
}

}  // namespace

void InstallMainKeyMonitor(LMainWindow* window) {
  // Removing the old monitor first keeps keys from being reported twice; a null window therefore
  // just uninstalls.
  RemoveMainKeyMonitor();
  if (window && qApp) Monitor() = new LCocoaKeyMonitor(window);  // deleted by RemoveMainKeyMonitor
}

void RemoveMainKeyMonitor() {
  delete Monitor().data();
  Monitor() = nullptr;
}

bool HasForeignModalWindow(LNativeWindow mainWindow) { return ForeignModal(mainWindow) != nullptr; }

void CancelForeignModalWindow(LNativeWindow mainWindow) {
  QWidget* modal = ForeignModal(mainWindow);
  if (!modal) return;
  if (auto* window = dynamic_cast<LCocoaWindowBase*>(modal)) {
    // A window with a toolkit object gets the cancel command and handles its own ending; nothing
    // is closed here in that case.
    if (LWindow* owner = GetViewLWindow(window->contentView())) {
      owner->SendCommand(kCmdCancel);
      return;
    }
    // The modal loop is ended with result 0 before its window closes.
    window->stopModal(0);
    window->close();
    return;
  }
  if (auto* dialog = qobject_cast<QDialog*>(modal)) {
    dialog->reject();
    return;
  }
  modal->close();
}

void MiniaturizeNativeWindow(LNativeWindow window) {
  if (window) window->showMinimized();
}

void DeminiaturizeNativeWindow(LNativeWindow window) {
  // Without the minimised test, showNormal would also show a hidden window or shrink a maximised
  // one.
  if (window && window->isMinimized()) window->showNormal();
}

void OrderNativeWindowFront(LNativeWindow window) {
  if (!window) return;
  window->show();
  window->raise();
}

void MiniaturizeAllWindows() {
  // The list includes hidden windows, which showMinimized would bring up, hence the visibility
  // test.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (dynamic_cast<LCocoaWindowBase*>(w) && w->isVisible()) w->showMinimized();
}

void DeminiaturizeAllWindows() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (dynamic_cast<LCocoaWindowBase*>(w) && w->isMinimized()) w->showNormal();
}

void ActivateApplication() {
  if (LMainWindow* main = GetMainWindow(); main && main->hWindow) {
    main->hWindow->activateWindow();
    return;
  }
  // Before the main window: the window the program waits on.
  if (QWidget* modal = QApplication::activeModalWidget()) {
    modal->raise();
    modal->activateWindow();
  }
}

void SetNativeWindowRepresentedFile(LNativeWindow window, const char* path) {
  // A null path becomes an empty one, which clears the window's file path.
  if (window) window->setWindowFilePath(QString::fromUtf8(path ? path : ""));
}

void WatchDesktopSessionEnd(LMainWindow* window) {
  // Dropping the previous connection first means one session end asks for one quit.
  QObject::disconnect(SessionConnection());
  if (!window || !qApp) return;
  SessionConnection() =
      QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp, [window](QSessionManager& manager) {
        // The captured pointer may outlive its window, so it is only compared until it proves to
        // be the current main window.
        if (GetMainWindow() != window) return;
        // Any nonzero answer to the quit request cancels the session's end; 0 lets it go on.
        if (window->HandleAppleEvent(kEventQuit, kQuitReasonLogOut) != 0) manager.cancel();
      });
}
