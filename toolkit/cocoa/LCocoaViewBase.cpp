// The view base: native mouse, key and drop events turned into calls of the
// toolkit's mouse handlers, key handlers, paint controls and drag-drop
// handlers.
#include "toolkit/cocoa/LCocoaViewBase.h"

#include "toolkit/cocoa/LCocoaKeyOffer.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWheelEvent>
#include <cmath>
#include <string>
#include <vector>

#include "toolkit/LMouseHandler.h"
#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaFieldEditor.h"
#include "toolkit/cocoa/LCocoaKeyEvent.h"
#include "toolkit/cocoa/LCocoaMouseCaptureImpl.h"
#include "toolkit/cocoa/LCocoaToolkitServices.h"
#include "toolkit/cocoa/LCocoaView.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"
#include "toolkit/views/LDropTarget.h"
#include "toolkit/views/LPaintControl.h"

namespace {

// Shared by every view: the hover timer of the last move, the view that owns
// the current drag, the last mouse event and the last key.
QPointer<QTimer> gHoverTimer;
// A QPointer, so a deleted view reads as null. While it names another view, mouseEntered and
// mouseExited record the pointer's place but tell the handler nothing.
QPointer<QWidget> gDraggedView;
// Kept by noteEvent because handleHoverTimer runs from a timer and has no mouse event to take a
// position or modifiers from.
QPointF gCurrentEventPosition;
Qt::KeyboardModifiers gCurrentEventModifiers;
// The modifier bits kept here are what flagsChanged compares the next modifier event with;
// handleKeyUp clears the key part and leaves those bits.
LKey gLastKeyState;

// Each delivered move starts this interval again, so a hover needs 400 ms without one: moves at 0,
// 300 and 500 ms give a single hover at about 900 ms.
constexpr int kHoverIntervalMs = 400;

// The mouse-event position of a handler, or false.
bool Locate(LMouseHandler* handler, const QSinglePointEvent* event, int* x, int* y) {
  return handler && handler->GetEventLocation(event, x, y);
}

}  // namespace

LCocoaViewBase::LCocoaViewBase(const QRect& frame, LWindow* window) : QWidget(nullptr), pWindow(window) {
  setGeometry(frame);
}

LCocoaViewBase::~LCocoaViewBase() {
  if (pMouseHandler) {
    // The timer is shared by all views, so it is stopped only when this view is its parent;
    // otherwise it is timing a hover over another view.
    if (pMouseHandler->wantsHover && gHoverTimer && gHoverTimer->parent() == this) invalidateHoverTimer();
    pMouseHandler->Detach();
  }
  if (gDraggedView == this) gDraggedView = nullptr;
  pDragSource = nullptr;
  pDropTarget = nullptr;
  pDragDropHandler = nullptr;
  pMouseHandler = nullptr;
  pWindow = nullptr;
}

// A view with a handler of its own qualifies at once. One without still qualifies when its window
// hangs under a parent LWindow whose view has a key handler, that parent's window is active, and
// the view's own window is not the current modal one.
bool LCocoaViewBase::acceptsFirstResponder() const {
  if (pMouseHandler || keyHandler()) return true;
  auto* owner = dynamic_cast<LCocoaWindowBase*>(window());
  LWindow* parent = owner ? GetViewParentWindow(owner->contentView()) : nullptr;
  if (!parent || !parent->hView) return false;
  auto* parentView = dynamic_cast<LCocoaViewBase*>(parent->hView);
  LCocoaWindowBase* modal = LCocoaWindowBase::currentModalWindow();
  return parentView && parentView->keyHandler() && owner != modal && parent->hView->isActiveWindow();
}

void LCocoaViewBase::setMouseHandler(LMouseHandler* handler) {
  // Setting the same handler again must stop here, or a pointer resting over the view would cause
  // a second OnMouseEnter.
  if (handler == pMouseHandler) return;
  pMouseHandler = handler;
  // Qt sends moves without a pressed button only to widgets that track the mouse, and mouseMoved,
  // and with it hovering, depends on them.
  setMouseTracking(handler != nullptr);
  updateFocusPolicy();
  if (handler && underMouse()) mouseEntered();
}

LKeyHandler* LCocoaViewBase::keyHandler() const { return GetViewKeyHandler(const_cast<LCocoaViewBase*>(this)); }

void LCocoaViewBase::setKeyHandler(LKeyHandler* handler) { SetViewKeyHandler(this, handler); }

// The policy is a snapshot of acceptsFirstResponder at this call, so it has to be called again
// after a change of handlers.
void LCocoaViewBase::updateFocusPolicy() { setFocusPolicy(acceptsFirstResponder() ? Qt::ClickFocus : Qt::NoFocus); }

void LCocoaViewBase::setDragDropHandler(LDragDropHandler* handler) {
  pDragDropHandler = handler;
  // Drops stay on while either receiver is left: clearing the handler must not turn them off for a
  // drop target, and setDropTarget does the same the other way round.
  setAcceptDrops(handler || pDropTarget);
}

void LCocoaViewBase::setDropTarget(LDropTarget* target) {
  pDropTarget = target;
  setAcceptDrops(target || pDragDropHandler);
}

bool LCocoaViewBase::canDeliver() const { return pMouseHandler && isViewEnabled(); }

bool LCocoaViewBase::isIgnoredForModalWindow() const {
  LCocoaWindowBase* modal = LCocoaWindowBase::currentModalWindow();
  // A modal window blocks other windows only while it is the key window; its own views are not
  // affected.
  return modal && modal != window() && modal->isKeyWindow();
}

void LCocoaViewBase::invalidateHoverTimer() {
  if (!gHoverTimer) return;
  gHoverTimer->stop();
  // handleHoverTimer calls this from within the timer's own timeout signal, so the timer must not
  // be deleted on the spot. Clearing the pointer lets mouseMoved start a new one right away.
  gHoverTimer->deleteLater();
  gHoverTimer = nullptr;
}

QWidget* LCocoaViewBase::draggedView() { return gDraggedView.data(); }
QPointF LCocoaViewBase::currentEventPosition() { return gCurrentEventPosition; }

void LCocoaViewBase::noteEvent(const QSinglePointEvent* event) {
  gCurrentEventPosition = event->globalPosition();
  gCurrentEventModifiers = event->modifiers();
}

// Mouse buttons.

void LCocoaViewBase::mousePressEvent(QMouseEvent* event) {
  noteEvent(event);
  if (event->button() == Qt::LeftButton)
    mouseDown(event);
  else if (event->button() == Qt::RightButton)
    rightMouseDown(event);
  else
    QWidget::mousePressEvent(event);
}

// The event keeps its double-click type on this path, which is how mouseDown picks
// OnLButtonDblClk. The second press of the right button is delivered as another OnRButtonDown.
void LCocoaViewBase::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click; a third press is a plain press.
  mousePressEvent(event);
}

void LCocoaViewBase::mouseDown(QMouseEvent* event) {
  // Losing the edit focus and the handler calls below can run code that deletes this view, so the
  // view is watched from the start and checked before the event is accepted.
  QPointer<LCocoaViewBase> self(this);
  loseEditControlFocus(this);
  gDraggedView = nullptr;
  if (!canDeliver()) {
    QWidget::mousePressEvent(event);
    return;
  }
  // Set before the position is looked up, so the release is still expected when the handler gives
  // no location for the press.
  bMouseDown = true;
  int x = 0, y = 0;
  if (Locate(pMouseHandler, event, &x, &y)) {
    // Qt reports the Control key of a Mac keyboard as MetaModifier. It is tested before the double
    // click, so a Control double click gives OnRButtonDown twice and no OnLButtonDblClk.
    if (event->modifiers() & Qt::MetaModifier)
      pMouseHandler->OnRButtonDown(x, y);
    else if (event->type() == QEvent::MouseButtonDblClick)
      pMouseHandler->OnLButtonDblClk(x, y);
    else
      pMouseHandler->OnLButtonDown(x, y);
  }
  if (self) event->accept();
}

void LCocoaViewBase::rightMouseDown(QMouseEvent* event) {
  gDraggedView = nullptr;
  if (!canDeliver()) {
    QWidget::mousePressEvent(event);
    return;
  }
  bMouseDown = true;
  int x = 0, y = 0;
  if (Locate(pMouseHandler, event, &x, &y)) pMouseHandler->OnRButtonDown(x, y);
  event->accept();
}

void LCocoaViewBase::mouseReleaseEvent(QMouseEvent* event) {
  noteEvent(event);
  if (event->button() == Qt::LeftButton)
    mouseUp(event);
  else if (event->button() == Qt::RightButton)
    rightMouseUp(event);
  else
    QWidget::mouseReleaseEvent(event);
}

void LCocoaViewBase::mouseUp(QMouseEvent* event) { buttonUp(event, false); }

void LCocoaViewBase::rightMouseUp(QMouseEvent* event) { buttonUp(event, true); }

void LCocoaViewBase::buttonUp(QMouseEvent* event, bool rightButton) {
  // Control with the left button is the right button.
  bool asRight = rightButton || (event->modifiers() & Qt::MetaModifier);
  auto deliver = [&](LMouseHandler* handler) {
    int x = 0, y = 0;
    if (!Locate(handler, event, &x, &y)) return;
    if (asRight)
      handler->OnRButtonUp(x, y);
    else
      handler->OnLButtonUp(x, y);
  };
  // The handler that holds the capture gets every release.
  if (LMouseHandler* capture = LCocoaMouseCaptureImpl::sharedMouseCapture()->getCapture()) {
    // A captured release is delivered without asking canDeliver, since the receiver is the
    // capturing handler and not necessarily the one of this view.
    if (!rightButton) gDraggedView = nullptr;
    bMouseDown = false;
    deliver(capture);
    return;
  }
  // A release without a press delivered here, for example one whose press came while the view was
  // disabled, goes to Qt's default handling instead of the handler.
  if (!bMouseDown || !canDeliver()) {
    QWidget::mouseReleaseEvent(event);
    return;
  }
  // Cleared before the handler runs, because the handler may delete the view; after the delivery
  // members are read only once self has been checked.
  bMouseDown = false;
  QPointer<LCocoaViewBase> self(this);
  deliver(pMouseHandler);
  if (!self) return;
  event->accept();
  if (rightButton || !bMouseDragging) return;
  // A leave during the drag is delivered now.
  gDraggedView = nullptr;
  bMouseDragging = false;
  // mouseExited holds back OnMouseLeave while a drag is on. If the pointer went out during the
  // drag, bMouseIn is false by now and the handler gets its leave after the button up; if it came
  // back in, no leave is due.
  if (!bMouseIn && pMouseHandler) pMouseHandler->OnMouseLeave();
}

// Moves, drags and hovering.

void LCocoaViewBase::mouseMoveEvent(QMouseEvent* event) {
  noteEvent(event);
  if (event->buttons() == Qt::NoButton) {
    mouseMoved(event);
    return;
  }
  if (!mouseDraggedCommon(event)) QWidget::mouseMoveEvent(event);
}

void LCocoaViewBase::mouseMoved(QMouseEvent* event) {
  LWindow* owner = pWindow ? pWindow : GetViewLWindow(this);
  // A window being torn down, or whose view is no longer in a superview, gets no moves, so its
  // handlers are not called halfway through destruction.
  if (!owner || !IsViewInSuperview(owner->hView) || owner->bDestroying) return;
  LCocoaWindowBase* modal = LCocoaWindowBase::currentModalWindow();
  // Looser than isIgnoredForModalWindow: a view still gets moves when the parent LWindow of its
  // window is the modal window's own LWindow, as with a popup opened from a modal dialog.
  if (modal && modal != window() && modal->isKeyWindow()) {
    auto* own = dynamic_cast<LCocoaWindowBase*>(window());
    LWindow* parent = own ? GetViewParentWindow(own->contentView()) : nullptr;
    if (!parent || GetViewLWindow(modal->contentView()) != parent) return;
  }
  if (canDeliver()) {
    if (pMouseHandler->wantsHover) {
      // The old timer goes first, whichever view started it, so at most one hover is pending in
      // the whole program.
      invalidateHoverTimer();
      auto* timer = new QTimer(this);
      timer->setInterval(kHoverIntervalMs);
      QObject::connect(timer, &QTimer::timeout, this, [this] { handleHoverTimer(); });
      timer->start();
      gHoverTimer = timer;
    }
    int x = 0, y = 0;
    if (Locate(pMouseHandler, event, &x, &y)) pMouseHandler->OnMouseMove(x, y);
  }
  QWidget::mouseMoveEvent(event);
}

void LCocoaViewBase::handleHoverTimer() {
  // Under any other condition the timer fires again later.
  if (!canDeliver() || !pMouseHandler->wantsHover) return;
  // The timer is a repeating one; ending it here gives one hover per rest of the pointer. Nothing
  // more comes until the next move starts another.
  invalidateHoverTimer();
  QPointF global = gCurrentEventPosition;
  // GetEventLocation needs an event, so a move without buttons is built from the last noted
  // position and modifiers.
  QMouseEvent current(QEvent::MouseMove, mapFromGlobal(global), global, Qt::NoButton, Qt::NoButton,
                      gCurrentEventModifiers);
  int x = 0, y = 0;
  if (Locate(pMouseHandler, &current, &x, &y)) pMouseHandler->OnMouseHover(x, y);
}

bool LCocoaViewBase::mouseDraggedCommon(QMouseEvent* event) {
  int x = 0, y = 0;
  if (LMouseHandler* capture = LCocoaMouseCaptureImpl::sharedMouseCapture()->getCapture()) {
    // With a capture the moves go to the capturing handler, but the view that Qt sent the event to
    // still counts as the dragged one.
    gDraggedView = this;
    if (Locate(capture, event, &x, &y)) capture->OnMouseMove(x, y);
    return true;
  }
  if (!bMouseDown || !canDeliver()) return false;
  bMouseDragging = true;
  gDraggedView = this;
  if (Locate(pMouseHandler, event, &x, &y)) pMouseHandler->OnMouseMove(x, y);
  // False even after a delivery, so mouseMoveEvent also passes the event to QWidget, which leaves
  // it for the parent; only a captured drag stops here.
  return false;
}

// Enter and exit.

void LCocoaViewBase::enterEvent(QEnterEvent* event) {
  noteEvent(event);
  mouseEntered();
  QWidget::enterEvent(event);
}

void LCocoaViewBase::leaveEvent(QEvent* event) {
  mouseExited();
  QWidget::leaveEvent(event);
}

void LCocoaViewBase::mouseEntered() {
  if (isIgnoredForModalWindow() || !canDeliver()) return;
  // Recorded before the drag check, so that buttonUp knows where the pointer is even when the
  // enter itself was not delivered.
  bMouseIn = true;
  if (gDraggedView && gDraggedView != this) return;
  pMouseHandler->OnMouseEnter();
}

void LCocoaViewBase::mouseExited() {
  if (isIgnoredForModalWindow() || !canDeliver()) return;
  bMouseIn = false;
  if (gDraggedView && gDraggedView != this) return;
  invalidateHoverTimer();
  // During a drag from this view the leave is postponed; buttonUp sends it once the left button is
  // released outside.
  if (!bMouseDragging) pMouseHandler->OnMouseLeave();
}

// The wheel: whole steps, rounded away from zero; a wheel without precise
// deltas moves 8 per line.

void LCocoaViewBase::wheelEvent(QWheelEvent* event) {
  noteEvent(event);
  int delta = 0, x = 0, y = 0;
  bool vertical = false;
  if (canDeliver() && GetWheelStep(event, true, &delta, &vertical) && Locate(pMouseHandler, event, &x, &y)) {
    if (vertical)
      pMouseHandler->OnMouseWheel(x, y, delta);
    else
      pMouseHandler->OnMouseHWheel(x, y, delta);
  }
  // An enclosing scroll view scrolls as well.
  event->ignore();
}

// Keys.

namespace {

bool IsModifierKeyEvent(const QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_CapsLock:
      return true;
    default:
      return false;
  }
}

// The character of a key for OnChar, 0 when it has none of 8 bits.
bool CharOfKey(const LKey& key, char* character) {
  uint16_t c = key.GetCharacter();
  // Characters 1 to 255 pass; 0 and anything above 255 give no OnChar.
  if (c == 0 || c > 255) return false;
  *character = static_cast<char>(c);
  return true;
}

}  // namespace

void LCocoaViewBase::keyPressEvent(QKeyEvent* event) {
  // A key the main window's monitor already offered to its handler is not
  // offered again.
  if (WasKeyEventOffered(event)) {
    QWidget::keyPressEvent(event);
    return;
  }
  bool used = IsModifierKeyEvent(event) ? flagsChanged(event) : handleKeyDown(event);
  if (used)
    event->accept();
  else
    QWidget::keyPressEvent(event);
}

void LCocoaViewBase::keyReleaseEvent(QKeyEvent* event) {
  if (WasKeyEventOffered(event)) {
    QWidget::keyReleaseEvent(event);
    return;
  }
  bool used = IsModifierKeyEvent(event) ? flagsChanged(event) : handleKeyUp(event);
  if (used)
    event->accept();
  else
    QWidget::keyReleaseEvent(event);
}

bool LCocoaViewBase::handleKeyDown(QKeyEvent* event) {
  bool paintView = isPaintControlView();
  LKeyHandler* handler = keyHandler();
  // Paint control views get keys even while disabled; the enabled check applies only to views that
  // rely on a key handler.
  if (!paintView && !(handler && isViewEnabled())) return false;
  LKey key = GetEventKey(event);
  char character = 0;
  if (paintView) {
    LPaintControl* control = GetPaintControlOfView(this);
    if (!control) return false;
    // A repeat ends here for a paint control, used or not. For a key handler, an unused repeat
    // goes on to OnChar like a first press.
    if (event->isAutoRepeat()) return control->OnKeyRepeat(key);
    if (control->OnKeyDown(key)) return true;
    if (key.nKey & kKeyCommand) return false;
    return CharOfKey(key, &character) && control->OnChar(character);
  }
  gLastKeyState = key;
  SetCurrentKey(key);
  if (event->isAutoRepeat() ? handler->OnKeyRepeat(key) : handler->OnKeyDown(key)) return true;
  // The shared state is read here rather than the local key, so a key event handled inside the
  // handler call above also decides whether a character follows. Command keys never produce one.
  if (gLastKeyState.nKey & kKeyCommand) return false;
  if (!CharOfKey(gLastKeyState, &character)) return false;
  // The handler's character arrives as the key value of that character.
  LKey typed;
  // Through unsigned char, so characters above 127 stay positive: 0xE9 is -23 where char is
  // signed, but becomes 233 here.
  typed.nKey = static_cast<unsigned char>(character);
  return handler->OnChar(typed);
}

bool LCocoaViewBase::handleKeyUp(QKeyEvent* event) {
  bool paintView = isPaintControlView();
  LKeyHandler* handler = keyHandler();
  if (!paintView && !(handler && isViewEnabled())) return false;
  LKey key = GetEventKey(event);
  if (paintView) {
    LPaintControl* control = GetPaintControlOfView(this);
    return control && control->OnKeyUp(key);
  }
  LKey bare = key;
  // A key handler sees the release without modifiers: Shift+A going up arrives as plain A. A paint
  // control gets the full key above.
  bare.nKey &= ~kKeyModifierMask;
  if (bare.nKey) {
    gLastKeyState.nKey &= kKeyModifierMask;
    SetCurrentKey(gLastKeyState);
  }
  return event->isAutoRepeat() ? handler->OnKeyRepeat(bare) : handler->OnKeyUp(bare);
}

bool LCocoaViewBase::flagsChanged(QKeyEvent* event) {
  LKeyHandler* handler = keyHandler();
  if (!handler || !isViewEnabled()) return false;
  uint32_t now = GetEventKey(event).nKey & kKeyModifierMask;
  uint32_t before = gLastKeyState.nKey & kKeyModifierMask;
  gLastKeyState.nKey = (gLastKeyState.nKey & ~kKeyModifierMask) | now;
  if (event->key() == Qt::Key_CapsLock && event->type() == QEvent::KeyPress) gLastKeyState.bCapsLock = true;
  SetCurrentKey(gLastKeyState);
  // One event reports one modifier, the first changed bit in this order. The stored state already
  // holds all new bits, so if Command and Shift both changed, only Command is reported and Shift
  // is not made up for later.
  for (uint32_t bit : {kKeyCommand, kKeyShift, kKeyOption, kKeyControl}) {
    if ((now & bit) == (before & bit)) continue;
    LKey single;
    single.nKey = bit;
    return (now & bit) ? handler->OnKeyDown(single) : handler->OnKeyUp(single);
  }
  return false;
}

// Drops: the drop target takes drags from the program itself and, when it
// accepts files, drags of files from other programs; otherwise a drag-drop
// handler takes dropped files.

void LCocoaViewBase::dragEnterEvent(QDragEnterEvent* event) {
  // Decided once on entering and kept for the moves, the leave and the drop. event->source() is
  // non-null only for drags started in this program.
  bDropHandled = pDropTarget && (event->source() || pDropTarget->nAcceptedKind == kFileFlavor);
  QPointF at = event->position();
  if (bDropHandled ? DropTargetDragEnter(pDropTarget, event->mimeData(), this, at.x(), at.y())
                   : pDragDropHandler && event->mimeData()->hasUrls())
    event->acceptProposedAction();
  else
    event->ignore();
}

void LCocoaViewBase::dragMoveEvent(QDragMoveEvent* event) {
  if (bDropHandled) {
    QPointF at = event->position();
    DropTargetDragOver(pDropTarget, this, at.x(), at.y());
  }
  if (bDropHandled || pDragDropHandler)
    event->acceptProposedAction();
  else
    event->ignore();
}

void LCocoaViewBase::dragLeaveEvent(QDragLeaveEvent* event) {
  if (bDropHandled && pDropTarget) DropTargetDragLeave(pDropTarget);
  bDropHandled = false;
  QWidget::dragLeaveEvent(event);
}

void LCocoaViewBase::dropEvent(QDropEvent* event) {
  QPointF at = event->position();
  if (bDropHandled && pDropTarget) {
    // Cleared before the target runs, so the flag does not carry over from the finished drag.
    bDropHandled = false;
    bool dropped = DropTargetDrop(pDropTarget, event->mimeData(), this, at.x(), at.y());
    pDropTarget->Reset();
    if (dropped) event->acceptProposedAction();
    return;
  }
  if (!pDragDropHandler) {
    QWidget::dropEvent(event);
    return;
  }
  std::vector<std::string> paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
  std::vector<const char*> list;
  // The pointers are taken only after the path vector is complete; a later push_back could move
  // the strings and leave them dangling. They last for the OnDragDrop call, so a handler must copy
  // what it keeps. Without local files the handler is still called, with count 0.
  for (const std::string& path : paths) list.push_back(path.c_str());
  LDragDropInfo info;
  info.paths = list.data();
  info.count = static_cast<int>(list.size());
  info.view = this;
  pDragDropHandler->OnDragDrop(info);
  event->acceptProposedAction();
}

bool GetWheelStep(const QWheelEvent* event, bool awayFromZero, int* delta, bool* vertical) {
  // A wheel without precise deltas moves in lines (120 to a line).
  bool precise = !event->pixelDelta().isNull();
  double dy = precise ? event->pixelDelta().y() : event->angleDelta().y() / 120.0;
  double dx = precise ? event->pixelDelta().x() : event->angleDelta().x() / 120.0;
  *vertical = dy != 0;
  double raw = *vertical ? dy : dx;
  if (raw == 0) return false;
  // Away from zero, an angle delta of -40 is -0.33 lines, becomes -1 and yields -8; to the nearest
  // it becomes 0, and the result is still true with a delta of 0. A pixel delta of 3 stays 3.
  double whole = awayFromZero ? (raw < 0 ? std::floor(raw) : std::ceil(raw)) : std::round(raw);
  *delta = static_cast<int>(whole) * (precise ? 1 : 8);
  return true;
}

void SetNeedsDisplayRecursive(QWidget* view) {
  if (!view) return;
  view->update();
  for (QWidget* child : Subviews(view)) SetNeedsDisplayRecursive(child);
}
