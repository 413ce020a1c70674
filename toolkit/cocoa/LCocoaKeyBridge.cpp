// The key bridge of a view with a key handler: a small object owned by the
// view watches the view's top-level window and hands the view's handler each
// key event that reached the window unused (typed into no control, or passed
// on by one), as an LKey, before the window's own key equivalents and Escape
// run.
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include "toolkit/LKey.h"
#include "toolkit/cocoa/LCocoaKeyEvent.h"
#include "toolkit/cocoa/LCocoaKeyOffer.h"
#include "toolkit/cocoa/LCocoaToolkitServices.h"

namespace {

const QEvent* gOfferedKeyEvent = nullptr;  // compared, never followed

// Owned by the view (a Qt child), so it goes with the view; its filter on the
// window goes with it. It hands the keys to whatever handler the view has.
class LCocoaKeyBridge : public QObject {
 public:
  explicit LCocoaKeyBridge(QWidget* view) : QObject(view), hView(view) {
    setObjectName(QStringLiteral("LCocoaKeyBridge"));
  }

  // Watches the window that holds the view now.
  void watchWindow() {
    QWidget* window = hView->window();
    if (window == hWatched) return;
    if (hWatched) hWatched->removeEventFilter(this);
    hWatched = window;
    if (window) window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != hWatched || !GetViewKeyHandler(hView) || WasKeyEventOffered(event)) return false;
    if (event->type() == QEvent::KeyPress) return keyDown(static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::KeyRelease) return keyUp(static_cast<QKeyEvent*>(event));
    return false;
  }

 private:
  bool keyDown(QKeyEvent* event) {
    LKey key = GetEventKey(event);
    SetCurrentKey(key);
    // The handler may close the window and so delete the view and this bridge.
    QPointer<LCocoaKeyBridge> self(this);
    LKeyHandler* handler = GetViewKeyHandler(hView);
    if (event->isAutoRepeat() ? handler->OnKeyRepeat(key) : handler->OnKeyDown(key)) return consume(event);
    if (!self || (key.nKey & kKeyCommand)) return false;
    handler = GetViewKeyHandler(hView);
    QString text = event->text();
    if (!handler || text.isEmpty()) return false;
    char16_t character = text.at(0).unicode();
    if (character == 0 || character > 255) return false;
    return handler->OnChar(LKey(character, false)) ? consume(event) : false;
  }

  bool keyUp(QKeyEvent* event) {
    LKey key = GetEventKey(event);
    uint32_t rest = key.nKey & ~kKeyModifierMask;
    if (rest == 0) return false;
    LKey plain = key;
    plain.nKey = rest;
    LKeyHandler* handler = GetViewKeyHandler(hView);
    bool used = event->isAutoRepeat() ? handler->OnKeyRepeat(plain) : handler->OnKeyUp(plain);
    return used ? consume(event) : false;
  }

  static bool consume(QKeyEvent* event) {
    event->accept();
    return true;
  }

  QWidget* hView;              // the view the bridge belongs to (its parent)
  QPointer<QWidget> hWatched;  // the top-level window whose keys it watches
};

LCocoaKeyBridge* FindBridge(LNativeView view) {
  return view ? view->findChild<LCocoaKeyBridge*>(QStringLiteral("LCocoaKeyBridge"), Qt::FindDirectChildrenOnly)
              : nullptr;
}

}  // namespace

void NoteKeyEventOffered(const QEvent* event) { gOfferedKeyEvent = event; }

bool WasKeyEventOffered(const QEvent* event) { return event && event == gOfferedKeyEvent; }

void WatchViewKeys(QWidget* view) {
  if (!view) return;
  LCocoaKeyBridge* bridge = FindBridge(view);
  if (!bridge) bridge = new LCocoaKeyBridge(view);  // owned by the view
  bridge->watchWindow();
}
