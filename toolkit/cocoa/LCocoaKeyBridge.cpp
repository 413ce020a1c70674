// The key bridge of a view with a key handler: a small object owned by the
// view watches the view's top-level window and hands it each key event that
// reached the window unused (typed into no control, or passed on by one), as
// an LKey, before the window's own key equivalents and Escape run.
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include "toolkit/LKeyHandler.h"
#include "toolkit/cocoa/LCocoaKeyEvent.h"
#include "toolkit/cocoa/LCocoaKeyOffer.h"
#include "toolkit/cocoa/LCocoaKeyServices.h"

namespace {

const QEvent* gOfferedKeyEvent = nullptr;  // compared, never followed

// Owned by the view (a Qt child), so it goes with the view; its filter on the
// window goes with it.
class LCocoaKeyBridge : public QObject {
 public:
  LCocoaKeyBridge(QWidget* view, LKeyHandler* handler) : QObject(view), pHandler(handler), hView(view) {
    setObjectName(QStringLiteral("LCocoaKeyBridge"));
  }
  // The view goes first: its handler forgets it, so it never reaches back
  // to a view that is gone.
  ~LCocoaKeyBridge() override {
    if (pHandler && pHandler->hKeyView == hView) pHandler->hKeyView = nullptr;
  }

  // Watches the window that holds the view now.
  void watchWindow() {
    QWidget* window = hView ? hView->window() : nullptr;
    if (window == hWatched) return;
    if (hWatched) hWatched->removeEventFilter(this);
    hWatched = window;
    if (window) window->installEventFilter(this);
  }

  LKeyHandler* pHandler;  // not owned: the window part that handles the keys

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != hWatched || !pHandler || WasKeyEventOffered(event)) return false;
    if (event->type() == QEvent::KeyPress) return keyDown(static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::KeyRelease) return keyUp(static_cast<QKeyEvent*>(event));
    return false;
  }

 private:
  bool keyDown(QKeyEvent* event) {
    LKey key = GetEventKey(event);
    SetCurrentKey(key);
    // The handler may close the window and so delete this bridge.
    QPointer<LCocoaKeyBridge> self(this);
    LKeyHandler* handler = pHandler;
    if (event->isAutoRepeat() ? handler->OnKeyRepeat(key) : handler->OnKeyDown(key)) return consume(event);
    if (!self || !pHandler || (key.nKey & kKeyCommand)) return false;
    QString text = event->text();
    if (text.isEmpty()) return false;
    char16_t character = text.at(0).unicode();
    if (character == 0 || character > 255) return false;
    return pHandler->OnChar(LKey(character, false)) ? consume(event) : false;
  }

  bool keyUp(QKeyEvent* event) {
    LKey key = GetEventKey(event);
    uint32_t rest = key.nKey & ~kKeyModifierMask;
    if (rest == 0) return false;
    LKey plain = key;
    plain.nKey = rest;
    bool used = event->isAutoRepeat() ? pHandler->OnKeyRepeat(plain) : pHandler->OnKeyUp(plain);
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

void SetViewKeyHandler(LNativeView view, LKeyHandler* handler) {
  if (!view) return;
  LCocoaKeyBridge* bridge = FindBridge(view);
  // A cleared bridge stays with its view (a handler may clear it from
  // inside the bridge's own event filter) and serves the next handler.
  if (!handler) {
    if (bridge) bridge->pHandler = nullptr;
    return;
  }
  if (bridge && bridge->pHandler && bridge->pHandler != handler) return;
  if (!bridge) bridge = new LCocoaKeyBridge(view, handler);  // owned by the view
  bridge->pHandler = handler;
  bridge->watchWindow();
}

LKeyHandler* GetViewKeyHandler(LNativeView view) {
  LCocoaKeyBridge* bridge = FindBridge(view);
  return bridge ? bridge->pHandler : nullptr;
}
