// Mouse handlers: attaching to a window's view or to an application-wide
// event monitor, event positions in pixels, and the hot-spot handler.
#include "toolkit/LMouseHandler.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QScreen>
#include <QWheelEvent>
#include <QWindow>
#include <cmath>

#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LAssociatedData.h"
#include "toolkit/cocoa/LCocoaView.h"
#include "toolkit/cocoa/LCocoaViewBase.h"
#include "toolkit/cocoa/LCocoaViewCommands.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"
#include "toolkit/cocoa/LCocoaScrollView.h"

namespace {

// Only the address of this constant counts: it is the key under which SetFrameWindowMark stores
// the mark on a view and Attach looks it up. The value is never read.
const char kFrameWindowMarkKey = 0;

// The event monitor of a handler attached to a frame window: every mouse
// event that reaches the window's native window, once, before its views.
class LMouseEventMonitor : public QObject {
 public:
  // The filter sits on the application object, so it sees the events of every object and
  // eventFilter must narrow them down. The handler is a plain pointer: Detach deletes the monitor
  // before the handler goes. The window may die earlier, which turns its QPointer null.
  LMouseEventMonitor(LMouseHandler* handler, LCocoaWindowBase* window)
      : QObject(nullptr), pHandler(handler), pNativeWindow(window) {
    qApp->installEventFilter(this);
  }
  ~LMouseEventMonitor() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  LMouseHandler* pHandler;
  QPointer<LCocoaWindowBase> pNativeWindow;
};

bool LMouseEventMonitor::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::Wheel:
      break;
    default:
      return false;
  }
  // Only the native window's own delivery, not every view it passes through.
  LCocoaWindowBase* native = pNativeWindow.data();
  if (!native || watched != native->windowHandle()) return false;
  // A disabled window, or one that is not key, reports nothing to the handler, not even a leave.
  if (!native->enabled() || !native->isKeyWindow()) return false;
  LWindow* window = pHandler->window;
  if (!window || !IsViewInSuperview(window->hView) || window->bDestroying) return false;
  QScreen* screen = QGuiApplication::primaryScreen();
  double scale = screen ? screen->devicePixelRatio() : 0;
  if (scale == 0) return false;
  // A leave event carries no position, so the cursor's is the fallback. The handler gets screen
  // coordinates here, not view ones: a global point (100.5, 40) at scale 2 becomes (201, 80).
  QPointF global = QCursor::pos();
  if (auto* point = dynamic_cast<QSinglePointEvent*>(event)) global = point->globalPosition();
  auto x = static_cast<int>(global.x() * scale);
  auto y = static_cast<int>(global.y() * scale);
  LCocoaViewBase::invalidateHoverTimer();
  auto* mouse = dynamic_cast<QMouseEvent*>(event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (mouse->button() == Qt::LeftButton) pHandler->OnLButtonDown(x, y);
      if (mouse->button() == Qt::RightButton) pHandler->OnRButtonDown(x, y);
      break;
    case QEvent::MouseButtonRelease:
      if (mouse->button() == Qt::LeftButton) pHandler->OnLButtonUp(x, y);
      if (mouse->button() == Qt::RightButton) pHandler->OnRButtonUp(x, y);
      break;
    case QEvent::MouseMove:
      pHandler->OnMouseMove(x, y);
      break;
    case QEvent::Enter:
      pHandler->OnMouseEnter();
      break;
    case QEvent::Leave:
      pHandler->OnMouseLeave();
      break;
    case QEvent::Wheel: {
      int delta = 0;
      bool vertical = false;
      if (!GetWheelStep(static_cast<QWheelEvent*>(event), false, &delta, &vertical)) break;
      if (vertical)
        pHandler->OnMouseWheel(x, y, delta);
      else
        pHandler->OnMouseHWheel(x, y, delta);
      break;
    }
    default:
      break;
  }
  // The event is never consumed, so the views still receive it after the handler has run.
  return false;
}

}  // namespace

// Set the mark before Attach, which reads it once to choose the route. A stored 0 counts as
// unmarked.
void SetFrameWindowMark(QWidget* view, bool mark) {
  LAssociatedData::setData(mark ? 1 : 0, view, &kFrameWindowMarkKey);
}

LMouseHandler::~LMouseHandler() { Detach(); }

// The target needs its view by now; without one the handler is left unattached. A marked view gets
// the application-wide monitor, any other LCocoaViewBase calls the handler itself.
void LMouseHandler::Attach(LWindow* target) {
  view = target ? target->hView : nullptr;
  if (!view) {
    window = nullptr;
    return;
  }
  window = target;
  if (LAssociatedData::getDataForObject(view, &kFrameWindowMarkKey) != 0) {
    if (!eventMonitor) eventMonitor = new LMouseEventMonitor(this, GetNativeWindowOfView(view));
    return;
  }
  if (auto* base = dynamic_cast<LCocoaViewBase*>(view)) base->setMouseHandler(this);
}

// Also run by the destructor. The pointers are cleared, so a second call finds nothing to do.
void LMouseHandler::Detach() {
  if (eventMonitor) {
    delete eventMonitor;
    eventMonitor = nullptr;
  }
  if (window || view) {
    // The view may have been given another handler since; that one stays in place.
    if (auto* base = dynamic_cast<LCocoaViewBase*>(view))
      if (base->mouseHandler() == this) base->setMouseHandler(nullptr);
    window = nullptr;
    view = nullptr;
  }
}

// Converts the event's global position to pixels in the attached view. Use x and y only when the
// result is true, as they may already be written when it is false.
bool LMouseHandler::GetEventLocation(const QSinglePointEvent* event, int* x, int* y) {
  if (!window || !view || !event) return false;
  // A scrolled document reports positions in the visible area.
  QWidget* target = view;
  if (QWidget* scroll = EnclosingScrollViewOfDocument(view); scroll && view != window->hView) target = scroll;
  QPointF point = target->mapFromGlobal(event->globalPosition());
  double scale = GetViewBackingScale(view);
  *x = static_cast<int>(point.x() * scale);
  *y = static_cast<int>(point.y() * scale);
  // In a content view y counts from the top of the toolbar: a point 10 down at scale 2 under a 50
  // pixel toolbar gives 70. Points above the content view are refused.
  if (LCocoaWindowBase* native = GetNativeWindowOfView(view); native && native->contentView() == view) {
    *y += GetContentViewToolbarHeight(view);
    if (point.y() < 0) return false;
  }
  return true;
}

LHotSpotMouseHandler::~LHotSpotMouseHandler() {
  while (pHotSpots) {
    LHotSpot* next = pHotSpots->pNext;
    delete pHotSpots;
    pHotSpots = next;
  }
}

// The control's frame is read once, here, so a control moved or resized later needs its spot added
// again. At scale 2 under a 40 pixel toolbar, a frame at (10, 20) sized 30 by 15 becomes (20, 80)
// sized 60 by 30.
void LHotSpotMouseHandler::AddHotSpot(int id, int clickCommand, int hoverCommand) {
  auto* spot = new LHotSpot;
  spot->nId = id;
  spot->nClickCommand = clickCommand;
  spot->nHoverCommand = hoverCommand;
  // The control's frame in client pixels (y from the top of the toolbar).
  if (QWidget* control = pOwner ? FindControlById(pOwner->hView, id) : nullptr) {
    double s = pOwner->GetBackingScaleFactor();
    QRect frame = control->geometry();
    spot->x = RoundPixels(frame.x() * s);
    spot->y = RoundPixels(frame.y() * s) + (pOwner->bTopLevel ? GetContentViewToolbarHeight(pOwner->hView) : 0);
    spot->width = RoundPixels(frame.width() * s);
    spot->height = RoundPixels(frame.height() * s);
  }
  // New spots go to the front, so where spots overlap the latest one takes the click.
  spot->pNext = pHotSpots;
  pHotSpots = spot;
}

// Replaces the caller's position with the one in the view, since the monitor passes screen
// coordinates. If the owner is not top-level or the location is refused, x and y keep their
// values.
void LHotSpotMouseHandler::CurrentPosition(int* x, int* y) {
  if (!pOwner || !pOwner->bTopLevel || !view) return;
  QPointF global = LCocoaViewBase::currentEventPosition();
  // A made-up move event lets GetEventLocation do the conversion; it reads only the global
  // position.
  QMouseEvent current(QEvent::MouseMove, view->mapFromGlobal(global), global, Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
  int cx = 0, cy = 0;
  if (GetEventLocation(&current, &cx, &cy)) {
    *x = cx;
    *y = cy;
  }
}

void LHotSpotMouseHandler::OnLButtonDown(int x, int y) {
  if (!pOwner) return;
  CurrentPosition(&x, &y);
  for (LHotSpot* spot = pHotSpots; spot; spot = spot->pNext) {
    // The right and bottom edges are outside: x 20 with width 60 covers 20 to 79.
    if (x >= spot->x && x < spot->x + spot->width && y >= spot->y && y < spot->y + spot->height) {
      pOwner->PostCommand(spot->nClickCommand);
      return;
    }
  }
}

void LHotSpotMouseHandler::OnMouseMove(int x, int y) {
  if (!pOwner) return;
  CurrentPosition(&x, &y);
  bool wasPointing = bPointingHand;
  bPointingHand = false;
  QWidget* cursorView = pOwner->hView;
  for (LHotSpot* spot = pHotSpots; spot; spot = spot->pNext) {
    bool inside = x >= spot->x && x < spot->x + spot->width && y >= spot->y && y < spot->y + spot->height;
    if (inside) {
      if (cursorView) cursorView->setCursor(Qt::PointingHandCursor);
      bPointingHand = true;
      // The hover command goes out on entering a spot, not on each move within it. Since 0 stands
      // for no spot, an id must be nonzero to send one.
      if (spot->nId != nCurrentId) {
        if (spot->nHoverCommand != 0) pOwner->PostCommand(spot->nHoverCommand);
        nCurrentId = spot->nId;
      }
    } else if (spot->nId == nCurrentId && hToolTip && pOwner->IsLive()) {
      hToolTip->hide();
    }
  }
  // This has to follow the loop, which still needs nCurrentId to recognise the spot just left and
  // hide its tooltip. Clearing the id lets the same spot send its hover command on the next entry.
  if (wasPointing && !bPointingHand) {
    if (cursorView) cursorView->setCursor(Qt::ArrowCursor);
    nCurrentId = 0;
  }
}
