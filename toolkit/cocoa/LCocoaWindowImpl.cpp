// Native windows and panels, and the window services the portable toolkit
// calls (LMacWindowServices.h).
#include "toolkit/cocoa/LCocoaKeyOffer.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"

#include <QApplication>
#include <algorithm>
#include <QScreen>
#include <cmath>
#include <limits>
#include <QCloseEvent>
#include <QMoveEvent>
#include <QShowEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QEventLoop>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextEdit>
#include <QWindow>

#include "toolkit/LScreenGeometry.h"
#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LAssociatedData.h"
#include "toolkit/cocoa/LCocoaButtonImpl.h"
#include "toolkit/cocoa/LCocoaDateTimeImpl.h"
#include "toolkit/cocoa/LCocoaString.h"
#include "toolkit/cocoa/LCocoaView.h"
#include "toolkit/cocoa/LMacWindowManager.h"
#include "toolkit/views/LWindowBackground.h"

namespace {

// The windows whose modal loops run, innermost last.
QList<QPointer<LCocoaWindowBase>>& ModalWindows() {
  // Built on first use and shared by the whole program. The entries are guarded pointers, so a
  // window destroyed inside its own loop reads as null here until runModal clears it out.
  static QList<QPointer<LCocoaWindowBase>> windows;
  return windows;
}

// Offers a key equivalent to the buttons under a view, in subview order.
bool OfferKeyEquivalent(QWidget* view, QKeyEvent* event) {
  // The search goes depth first: a button is asked before its own subviews, and the first one that
  // takes the key ends the walk, so later buttons do not see it.
  for (QWidget* widget : Subviews(view)) {
    if (auto* button = dynamic_cast<LCocoaButtonImpl*>(widget))
      if (button->performKeyEquivalent(event)) return true;
    if (OfferKeyEquivalent(widget, event)) return true;
  }
  return false;
}

// The frame the window manager drew around the last window it framed; none
// before the first one.
QMargins& LastSeenFrameMargins() {
  // One value for all windows, not one per window: noteFrame writes it and frameMargins hands it
  // out as the guess for a window that has no frame yet. Null margins mean that nothing was framed
  // so far, which fitWhenFramed tests.
  static QMargins margins;
  return margins;
}

QRect VisibleFrameOf(QWidget* window) {
  // Without a window or a screen the answer is an empty rectangle. Callers rely on that: they test
  // isEmpty(), or pass the size to fitClientInto, which turns down a room below one point.
  QScreen* screen = window ? window->screen() : nullptr;
  return screen ? screen->availableGeometry() : QRect();
}

}  // namespace

// A child of the content view, made by gatherButtonRow to hold the controls of the button row
// while the rest of the content scrolls.
LCocoaButtonStrip::LCocoaButtonStrip(QWidget* contentView) : QWidget(contentView) {}

void LCocoaButtonStrip::paintEvent(QPaintEvent* event) {
  // Opaque over the content that scrolls behind it.
  QPainter painter(this);
  painter.fillRect(event->rect(), palette().color(QPalette::Window));
}

LCocoaWindowBase::LCocoaWindowBase(const QRect& contentRect, unsigned styleMask, bool isPanel)
    : QWidget(nullptr, isPanel ? Qt::Dialog : Qt::Window), uStyleMask(styleMask), bPanel(isPanel) {
  // Closing must not delete the window by itself: closeEvent and closeWindowNow both schedule the
  // deletion, after beginClosing has told the delegate.
  setAttribute(Qt::WA_DeleteOnClose, false);
  applyFlags();
  setGeometry(contentRect);
  if (!(uStyleMask & kWindowStyleResizable)) setFixedSize(contentRect.size());
  // Every 20 ms for at most three seconds.
  frameWatch.setInterval(20);
  // Resize, move and show events also call noteFrame; the timer covers a frame that becomes known
  // without one of them. It stops once nothing waits for a frame, the window is hidden, or 150
  // ticks of 20 ms are used up.
  QObject::connect(&frameWatch, &QTimer::timeout, this, [this] {
    noteFrame();
    if (!(bFitWhenFramed || bCentreWhenFramed) || !isVisible() || ++nFrameWatchTicks >= 150) frameWatch.stop();
  });
}

LCocoaWindowBase::~LCocoaWindowBase() {
  // The loop object lives on the stack of runModal, which is still waiting in it. Ending it with 0
  // lets that call return, and its guarded pointer then tells it that the window is gone.
  if (pModalLoop) pModalLoop->exit(0);
  // Both directions of the link are undone, so that neither the parent's list nor a child's parent
  // pointer leads to the destroyed window.
  if (pParentWindow) pParentWindow->lstChildWindows.removeAll(this);
  for (const auto& child : lstChildWindows)
    if (child) child->pParentWindow = nullptr;
}

void LCocoaWindowBase::setDelegate(LMacWindowManager* manager) {
  // The delegate works as an event filter, so the old one has to come off first or it would go on
  // seeing, and vetoing, this window's events.
  if (pDelegate) removeEventFilter(pDelegate);
  pDelegate = manager;
  if (manager) installEventFilter(manager);
}

void LCocoaWindowBase::setContentView(QWidget* view) {
  // Setting the same view again has to stop here, since the steps below would hide and delete the
  // view that is to stay.
  if (pContentView == view) return;
  if (QWidget* old = pContentView.data()) {
    // Cleared before the old view is hidden and taken out, so that code run by those events finds
    // no content view instead of one on its way out.
    pContentView = nullptr;
    old->hide();
    old->setParent(nullptr);
    old->deleteLater();
  }
  pContentView = view;
  if (view) {
    if (pScroller) {
      pScroller->setWidget(view);
      // The scroller does not resize its widget, so the new view gets the remembered content size
      // here; layoutChildren would only place the scroller.
      view->resize(contentWanted);
    } else {
      view->setParent(this);
    }
    view->show();
    layoutChildren();
  }
}

void LCocoaWindowBase::setToolbar(QWidget* toolbar) {
  if (pToolbar == toolbar) return;
  if (pToolbar) pToolbar->deleteLater();
  pToolbar = toolbar;
  if (toolbar) toolbar->setParent(this);
  layoutChildren();
}

// Asks isHidden and not isVisible: in a window that is not on screen yet isVisible is false for
// every child, and toolbarHeight would then be 0 while the window is being laid out.
bool LCocoaWindowBase::isToolbarVisible() const { return pToolbar && !pToolbar->isHidden(); }

void LCocoaWindowBase::setToolbarVisible(bool visible) {
  if (!pToolbar) return;
  pToolbar->setVisible(visible);
  layoutChildren();
}

int LCocoaWindowBase::toolbarHeight() const { return isToolbarVisible() ? pToolbar->sizeHint().height() : 0; }

void LCocoaWindowBase::layoutChildren() {
  // The toolbar takes the top and the content the rest. In a 600 by 400 window with a toolbar 38
  // high, the content starts at 38 and is 362 high; with the toolbar hidden it gets all 400.
  int th = toolbarHeight();
  if (pToolbar) pToolbar->setGeometry(0, 0, width(), th);
  // A scrolling content view keeps its own size inside the scroller.
  if (pScroller)
    pScroller->setGeometry(0, th, width(), height() - th);
  else if (pContentView)
    pContentView->setGeometry(0, th, width(), height() - th);
}

void LCocoaWindowBase::fitClientInto(const QSize& room) {
  // No room (no screen was found) or a window whose size is the system's, maximized or full
  // screen, leaves everything as it is, the remembered room included.
  if (room.width() < 1 || room.height() < 1 || isMaximized() || isFullScreen()) return;
  // Kept for setContentSize, which fits the window into the same room again when its content
  // changes size.
  clientRoom = room;
  if (uStyleMask & kWindowStyleResizable) {
    // A minimum size the screen cannot hold gives way too.
    const QSize limit = minimumSize().boundedTo(room);
    // The minimum has to go down first, because resize() does not go below it.
    if (limit != minimumSize()) setMinimumSize(limit);
    // A resizable window is only ever cut here, not enlarged, and its content shrinks with it
    // instead of scrolling.
    if (width() > room.width() || height() > room.height()) resize(size().boundedTo(room));
    return;
  }
  const int th = toolbarHeight();
  // Once the window scrolls, its own size is already the cut one, so the wanted size has to come
  // from contentWanted.
  const QSize want = pScroller ? contentWanted : QSize(width(), height() - th);
  const bool tall = want.height() + th > room.height(), wide = want.width() > room.width();
  // A window that already scrolls goes on even when everything fits, so that it can grow back to
  // its full content size.
  if (!pScroller && !tall && !wide) return;
  // The scroll bars take their room inside the window.
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  // A bar along one side takes room from the other direction, so that direction is widened by it.
  // Content of 500 by 900 in a room of 1200 by 700 with bars of 16 gives 516 by 700: the vertical
  // bar leaves the full 500, and no horizontal bar is needed.
  const QSize client(std::min(want.width() + (tall ? bar : 0), room.width()),
                     std::min(want.height() + th + (wide ? bar : 0), room.height()));
  // Has to come before the window shrinks: without a scroller, layoutChildren would squeeze the
  // content view to the cut size.
  if (!pScroller) startScrolling(want);
  setFixedSize(client);
  // A hidden window has no resize event yet, so the children are placed here and not left to
  // resizeEvent.
  layoutChildren();
  placeButtonStrip();
}

void LCocoaWindowBase::startScrolling(const QSize& content) {
  if (!pContentView) return;
  contentWanted = content;
  auto* scroller = new QScrollArea(this);  // owned by the window
  scroller->setFrameShape(QFrame::NoFrame);
  // The content keeps its full size and the scroller shows a part of it; a resizable widget would
  // be fitted to the viewport instead.
  scroller->setWidgetResizable(false);
  scroller->setWidget(pContentView);
  pContentView->resize(content);
  pContentView->show();
  pScroller = scroller;
  // The strip's place depends on the size of both the viewport and the content, so both are
  // watched; eventFilter moves the strip after either changes.
  scroller->viewport()->installEventFilter(this);
  pContentView->installEventFilter(this);
  for (QScrollBar* bar : {scroller->verticalScrollBar(), scroller->horizontalScrollBar()}) {
    // Scrolling moves the content view and the strip in it. Each change of a bar's value or range
    // therefore places the strip anew, which makes it seem to stand still.
    QObject::connect(bar, &QScrollBar::valueChanged, this, [this] { placeButtonStrip(); });
    QObject::connect(bar, &QScrollBar::rangeChanged, this, [this] { placeButtonStrip(); });
  }
  scroller->show();
  // The row's top may have been set before scrolling began. setButtonRowTop calls the same method,
  // so the two may come in either order.
  gatherButtonRow();
}

void LCocoaWindowBase::setButtonRowTop(int top) {
  nButtonRowTop = top;
  gatherButtonRow();
}

void LCocoaWindowBase::gatherButtonRow() {
  // A negative top means that the window has no button row. Without a scroller the buttons are
  // left where they are, directly in the content view.
  if (!pScroller || !pContentView || nButtonRowTop < 0) return;
  if (!pButtonStrip) pButtonStrip = new LCocoaButtonStrip(pContentView);  // owned by the content view
  for (QWidget* control : Subviews(pContentView)) {
    // The strip is itself a subview of the content view and must not be put into itself. A control
    // belongs to the row when its top edge is at or below nButtonRowTop.
    if (control == pButtonStrip.data() || control->geometry().top() < nButtonRowTop) continue;
    // Changing the parent hides a widget, so its state is read first; only controls that were not
    // hidden are shown again.
    const bool hidden = control->isHidden();
    control->setParent(pButtonStrip);
    if (!hidden) control->show();
  }
  pButtonStrip->show();
  placeButtonStrip();
}

void LCocoaWindowBase::placeButtonStrip() {
  if (!pButtonStrip || !pScroller || !pContentView) return;
  const QSize content = pContentView->size(), shown = pScroller->viewport()->size();
  // The strip's bottom right corner at that of the visible part (where OK and
  // Cancel are), never beyond the content's own.
  const int right = std::min(0, pScroller->horizontalScrollBar()->value() + shown.width() - content.width());
  // Both offsets are 0 or negative. With content 900 high and 700 visible, the strip sits at -200
  // before scrolling, so a button at 850 appears at 650; scrolled down by 200 it sits at 0, its
  // own place.
  const int bottom = std::min(0, pScroller->verticalScrollBar()->value() + shown.height() - content.height());
  // The strip is as large as the whole content, so a control has the same coordinates in it as it
  // has in the content view.
  pButtonStrip->setGeometry(right, bottom, content.width(), content.height());
  // Only the band from the row's top down is drawn and takes the mouse; the content above stays
  // visible and usable. The height is at least 1 because Qt takes an empty region as no mask at
  // all, which would lay the opaque strip over everything.
  pButtonStrip->setMask(QRegion(0, nButtonRowTop, content.width(), std::max(1, content.height() - nButtonRowTop)));
  pButtonStrip->raise();
}

bool LCocoaWindowBase::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && pScroller &&
      (watched == pScroller->viewport() || watched == pContentView.data()))
    placeButtonStrip();
  // The filter only watches: the event goes on to the viewport or the content view as usual.
  return QWidget::eventFilter(watched, event);
}

void LCocoaWindowBase::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutChildren();
  noteFrame();
}

void LCocoaWindowBase::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  noteFrame();
}

void LCocoaWindowBase::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  noteFrame();
  // A window asked to fit or centre while hidden starts its watch here, with the full number of
  // ticks.
  if (bFitWhenFramed || bCentreWhenFramed) {
    nFrameWatchTicks = 0;
    frameWatch.start();
  }
}

void LCocoaWindowBase::centreAgainWhenFramed(LCocoaWindowBase* parent) {
  // Centring is repeated only for a window whose frame is not there yet, which shows as a frame
  // rectangle equal to the client rectangle.
  bCentreWhenFramed = frameGeometry() == geometry();
  // The margins this centring reckons with. noteFrame compares them with the real ones and leaves
  // the window alone when the guess was right.
  assumedFrameMargins = frameMargins();
  pCentreParent = parent;
}

QMargins LCocoaWindowBase::frameMargins() const {
  const QRect outer = frameGeometry(), inner = geometry();
  // No frame yet: the margins of the last framed window stand in, or null margins when there was
  // none.
  if (outer == inner) return LastSeenFrameMargins();
  // With the frame's corner at 96, 100 and the client's at 100, 130, the left margin is 4 and the
  // top one 30. QRect's right and bottom are one less than the true edge, which cancels out in the
  // differences.
  return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                  outer.bottom() - inner.bottom());
}

void LCocoaWindowBase::fitWhenFramed() {
  // A second fit is needed only when the first one knew nothing of the frame. Once another window
  // has been framed, its margins were already taken off the room.
  bFitWhenFramed = frameGeometry() == geometry() && LastSeenFrameMargins().isNull();
  // A window already on screen has had its show event, so the watch has to start here; a hidden
  // one starts it in showEvent.
  if (bFitWhenFramed && isVisible() && !frameWatch.isActive()) {
    nFrameWatchTicks = 0;
    frameWatch.start();
  }
}

void LCocoaWindowBase::placeClient(const QRect& client) {
  // A place smaller than the minimum size (saved on a larger screen, fitted
  // to this one) wins over it.
  if (uStyleMask & kWindowStyleResizable) setMinimumSize(minimumSize().boundedTo(client.size()));
  // setContentSize adds the toolbar's height again, so it comes off here. A client area 400 high
  // with a toolbar of 38 passes 362 and ends up 400 high.
  setContentSize(QSize(client.width(), std::max(1, client.height() - toolbarHeight())));
  // The geometry of a top-level widget is that of its client area, wherever
  // the window manager puts the frame.
  setGeometry(QRect(client.topLeft(), size()));
  fitWhenFramed();
  // A window that keeps its own size fits into the screen as a centred one
  // does.
  if (!bFitWhenFramed) {
    // Reached only when the margins are known or guessed; otherwise noteFrame does the fit when
    // the frame appears.
    const QRect visible = VisibleFrameOf(this);
    if (!visible.isEmpty()) fitClientInto(visible.size().shrunkBy(frameMargins()));
  }
}

void LCocoaWindowBase::noteFrame() {
  QRect outer = frameGeometry();
  // A hidden window, or one whose frame equals its client area, tells nothing about frames yet;
  // the waiting flags stay set for the next call.
  if (!isVisible() || outer == geometry()) return;
  LastSeenFrameMargins() = frameMargins();
  if (bCentreWhenFramed) {
    // Cleared first because centring moves the window, and its move event comes back into this
    // method.
    bCentreWhenFramed = false;
    if (frameMargins() != assumedFrameMargins) {
      if (pCentreParent)
        CenterNativeWindowOnWindow(this, pCentreParent);
      else
        CenterNativeWindowOnScreen(this);
      // Centring has moved the window, so the frame is read again. It also runs fitWhenFramed,
      // which finds the frame present and clears bFitWhenFramed, so the part below is then
      // skipped.
      outer = frameGeometry();
    }
  }
  if (!bFitWhenFramed) return;
  bFitWhenFramed = false;
  const QRect visible = VisibleFrameOf(this);
  // A frame that already lies inside the visible area stays where the user or the window manager
  // put it.
  if (isMaximized() || isFullScreen() || visible.isEmpty() || visible.contains(outer)) return;
  const QMargins m = frameMargins();
  fitClientInto(QSize(visible.width() - m.left() - m.right(), visible.height() - m.top() - m.bottom()));
  const QSize frame(width() + m.left() + m.right(), height() + m.top() + m.bottom());
  // Moves the frame the least that brings it inside. In an area from 0 to 1920, a frame 500 wide
  // at 1600 goes to 1420. The fit has to come first: std::clamp needs an upper bound not below the
  // lower one, so a frame no larger than the area.
  move(std::clamp(outer.left(), visible.left(), visible.left() + visible.width() - frame.width()),
       std::clamp(outer.top(), visible.top(), visible.top() + visible.height() - frame.height()));
}

// The full-screen bit is worked out from the window's present state and not stored; setStyleMask
// strips it from what it is given.
unsigned LCocoaWindowBase::styleMask() const { return uStyleMask | (isFullScreen() ? kWindowStyleFullScreen : 0); }

void LCocoaWindowBase::setStyleMask(unsigned mask) {
  mask &= ~kWindowStyleFullScreen;
  bool wasResizable = uStyleMask & kWindowStyleResizable;
  uStyleMask = mask;
  if (wasResizable && !(mask & kWindowStyleResizable)) {
    // Losing the resizable bit freezes the window at the size it has now.
    setFixedSize(size());
  } else if (!wasResizable && (mask & kWindowStyleResizable)) {
    // setFixedSize had pinned the minimum and the maximum to one size; both are opened again, or
    // the window would stay fixed in spite of its new style.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  applyFlags();
}

void LCocoaWindowBase::setLevel(int level) {
  nLevel = level;
  // The modal-panel level marks a window about to run its modal loop: it
  // blocks input to the other windows of the program from its first showing.
  if (level == kModalPanelWindowLevel && !isVisible()) setWindowModality(Qt::ApplicationModal);
  applyFlags();
}

void LCocoaWindowBase::applyFlags() {
  Qt::WindowFlags flags = bPanel ? Qt::Dialog : Qt::Window;
  if (!(uStyleMask & kWindowStyleTitled)) {
    flags |= Qt::FramelessWindowHint;
  } else {
    // With the customize hint Qt adds no title bar buttons of its own, so just those the style
    // mask names appear. The maximize button follows the resizable bit.
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (uStyleMask & kWindowStyleClosable) flags |= Qt::WindowCloseButtonHint;
    if (uStyleMask & kWindowStyleMiniaturizable) flags |= Qt::WindowMinimizeButtonHint;
    if (uStyleMask & kWindowStyleResizable) flags |= Qt::WindowMaximizeButtonHint;
  }
  // The floating level counts only when it matches exactly; any other level below the pop-up menu
  // one leaves the window in the normal stacking.
  if (nLevel == kFloatingWindowLevel || nLevel >= kPopUpMenuWindowLevel) flags |= Qt::WindowStaysOnTopHint;
  // Setting flags on an existing window hides it, so an unchanged set is skipped to avoid flicker
  // and needless show events.
  if (flags == windowFlags()) return;
  // A window the window system has not made yet takes the flags when it is
  // made. Setting them through the window system would move it to where it
  // is, which before it is made means the frame's corner there, so that a
  // window placed by its client area would come up that frame lower right.
  if (!testAttribute(Qt::WA_WState_Created)) {
    overrideWindowFlags(flags);
    return;
  }
  bool visible = isVisible();
  setWindowFlags(flags);  // hides a visible window
  if (visible) show();
}

bool LCocoaWindowBase::canBecomeKeyWindow() const {
  return bEnabled && (uStyleMask & (kWindowStyleTitled | kWindowStyleResizable));
}

bool LCocoaWindowBase::canBecomeMainWindow() const { return canBecomeKeyWindow(); }

void LCocoaWindowBase::makeKeyAndOrderFront() {
  show();
  raise();
  // A disabled window, or one with neither title nor resizable border, comes to the front without
  // taking the keyboard.
  if (canBecomeKeyWindow()) activateWindow();
}

bool LCocoaWindowBase::beginClosing() {
  if (bClosingNow) return false;
  // Set before anything is called: the delegate's windowWillClose may ask for the close again, and
  // that call has to end at the check above. The delegate is thus told once per window.
  bClosingNow = true;
  // A modal window that closes ends its loop with 0, so runModal returns instead of waiting for a
  // window that is gone.
  if (pModalLoop) pModalLoop->exit(0);
  if (pDelegate) pDelegate->windowWillClose();
  return true;
}

void LCocoaWindowBase::closeWindowNow() {
  // This way sends no close event, so the delegate's veto is not asked. Deletion waits for the
  // event loop because the call may come from a handler of this window or its controls.
  if (!beginClosing()) return;
  hide();
  deleteLater();
}

void LCocoaWindowBase::closeEvent(QCloseEvent* event) {
  // The delegate let the close happen (it vetoes through its event filter):
  // the window closes by itself and is released.
  if (beginClosing()) deleteLater();
  event->accept();
}

void LCocoaWindowBase::addChildWindow(LCocoaWindowBase* child) {
  if (!child || child == this) return;
  // A child has one parent at a time and is first taken from the one it has. Adding it again to
  // the same parent therefore moves it to the end of the list and does not enter it twice.
  if (child->pParentWindow) child->pParentWindow->removeChildWindow(child);
  child->pParentWindow = this;
  lstChildWindows.append(child);
  // Asking for the ids makes the native windows exist. Before that windowHandle() may be null, and
  // the window system could not be told which window the child belongs to.
  winId();
  child->winId();
  if (child->windowHandle()) child->windowHandle()->setTransientParent(windowHandle());
}

void LCocoaWindowBase::removeChildWindow(LCocoaWindowBase* child) {
  if (!child || child->pParentWindow != this) return;
  lstChildWindows.removeAll(child);
  child->pParentWindow = nullptr;
  if (child->windowHandle()) child->windowHandle()->setTransientParent(nullptr);
}

QList<LCocoaWindowBase*> LCocoaWindowBase::childWindows() const {
  QList<LCocoaWindowBase*> list;
  for (const auto& child : lstChildWindows)
    if (child) list.append(child.data());
  return list;
}

double LCocoaWindowBase::backingScaleFactor() const {
  double scale = devicePixelRatioF();
  return scale < 1.0 ? 1.0 : scale;
}

void LCocoaWindowBase::setContentSize(const QSize& size) {
  // The size is that of the content alone; a visible toolbar comes on top of it.
  QSize total(size.width(), size.height() + toolbarHeight());
  if (pScroller) {
    // The content takes the size; the window stays within its room.
    contentWanted = size;
    if (pContentView) pContentView->resize(size);
    // Here fitClientInto works out the window's size from contentWanted, so the window grows or
    // shrinks with its content up to the remembered room.
    fitClientInto(clientRoom);
    return;
  }
  if (uStyleMask & kWindowStyleResizable)
    resize(total);
  else
    setFixedSize(total);
  // A window fitted once stays within the room it had.
  if (clientRoom.isValid() && !(uStyleMask & kWindowStyleResizable)) fitClientInto(clientRoom);
  // A hidden window gets its resize event only when shown: the content
  // view takes the new size now, so that it can be laid out before.
  layoutChildren();
}

void LCocoaWindowBase::zoom() {
  // The delegate may size the window itself (its zoom command).
  if (pDelegate && !pDelegate->windowShouldZoom()) return;
  if (isMaximized())
    showNormal();
  else
    showMaximized();
}

void LCocoaWindowBase::toggleFullScreen() {
  if (isFullScreen())
    showNormal();
  else
    showFullScreen();
}

bool LCocoaWindowBase::isOccluded() const {
  QWindow* handle = windowHandle();
  // A window that has no native window yet counts as occluded.
  return !handle || !handle->isExposed();
}

bool LCocoaWindowBase::makeFirstResponder(QWidget* view) {
  // Every date picker ends the typing of a whole date first (one left with
  // a text that is no date still holds it); one that refuses takes the
  // focus back.
  for (LCocoaDateTimeImpl* picker : findChildren<LCocoaDateTimeImpl*>()) {
    // The picker that is about to get the focus may go on typing; the others must finish or
    // refuse.
    if (picker == view || !picker->isTyping() || picker->endTyping()) continue;
    picker->setFocus(Qt::MouseFocusReason);  // a reason that keeps the typed text
    // The requested view has not received the focus, and false tells the caller so.
    return false;
  }
  if (view) {
    view->setFocus(Qt::OtherFocusReason);
  } else if (QWidget* focus = focusWidget()) {
    // A null view means that no control keeps the focus.
    focus->clearFocus();
  }
  return true;
}

void LCocoaWindowBase::selectNextKeyView() {
  QWidget* start = focusWidget() ? focusWidget() : this;
  // The chain is a ring, so the walk ends when it is back at the start; if nothing suitable is
  // found, the focus stays where it is.
  for (QWidget* w = start->nextInFocusChain(); w && w != start; w = w->nextInFocusChain()) {
    if (w == this || w->window() != this) continue;
    // Visibility is asked relative to this window, so the choice also works before the window is
    // on screen.
    if (w->isEnabled() && w->isVisibleTo(this) && (w->focusPolicy() & Qt::TabFocus)) {
      w->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

int LCocoaWindowBase::runModal() {
  // A window runs one modal loop at a time; a second call returns 0 at once and leaves the running
  // loop alone.
  if (pModalLoop) return 0;
  QEventLoop loop;
  // The window may be destroyed while the loop runs. After exec, members may be touched only if
  // this pointer is still set.
  QPointer<LCocoaWindowBase> self(this);
  pModalLoop = &loop;
  ModalWindows().append(self);
  makeKeyAndOrderFront();
  // Blocks the caller while events go on being handled, until stopModal passes a code or closing
  // or destroying the window ends the loop with 0.
  int code = loop.exec(QEventLoop::DialogExec);
  ModalWindows().removeAll(self);
  // Drops entries of other windows that were destroyed in the meantime as well.
  ModalWindows().removeAll(nullptr);
  if (self) pModalLoop = nullptr;
  return code;
}

void LCocoaWindowBase::stopModal(int code) {
  if (pModalLoop) pModalLoop->exit(code);
}

LCocoaWindowBase* LCocoaWindowBase::currentModalWindow() {
  auto& windows = ModalWindows();
  // The innermost loop is the last entry, so the search runs backwards and skips windows that no
  // longer exist.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    if (*it) return it->data();
  return nullptr;
}

bool LCocoaWindowBase::performKeyEquivalent(QKeyEvent* event) { return OfferKeyEquivalent(this, event); }

void LCocoaWindowBase::keyDown(QKeyEvent* event) {
  // Escape goes up to the window's controller as the cancel action.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && pDelegate) {
    // The second argument is true when the key did not pass through the content view, so that the
    // delegate can tell the two cases apart.
    pDelegate->cancel(event, !keyReachedContentView());
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool LCocoaWindowBase::keyReachedContentView() const {
  QWidget* focus = focusWidget();
  // Key events climb from the focus widget to its parents, so the content view has had the key
  // when the focus is on it or on something inside it.
  return focus && pContentView && (focus == pContentView || pContentView->isAncestorOf(focus));
}

void LCocoaWindowBase::keyPressEvent(QKeyEvent* event) {
  // Buttons with a key equivalent come first, then the content view, and last keyDown with its
  // handling of Escape. Each stage gets only what the one before did not take.
  if (performKeyEquivalent(event)) {
    event->accept();
    return;
  }
  // A key that came up through the content view was offered to it there,
  // and one the main window's monitor offered is not offered again.
  auto* content = dynamic_cast<LCocoaViewBase*>(pContentView.data());
  if (content && !keyReachedContentView() && !WasKeyEventOffered(event) && content->handleKeyDown(event)) {
    event->accept();
    return;
  }
  keyDown(event);
}

void LCocoaWindowBase::keyReleaseEvent(QKeyEvent* event) {
  auto* content = dynamic_cast<LCocoaViewBase*>(pContentView.data());
  // The same test as for a key press, without the button stage, since key equivalents act on the
  // press.
  if (content && !keyReachedContentView() && !WasKeyEventOffered(event) && content->handleKeyUp(event)) {
    event->accept();
    return;
  }
  QWidget::keyReleaseEvent(event);
}

LCocoaWindowImpl::LCocoaWindowImpl(const QRect& contentRect, unsigned styleMask)
    : LCocoaWindowBase(contentRect, styleMask, false) {}

LCocoaPanelImpl::LCocoaPanelImpl(const QRect& contentRect, unsigned styleMask)
    : LCocoaWindowBase(contentRect, styleMask, true) {}

LCocoaPanelImpl::~LCocoaPanelImpl() { QObject::disconnect(appActivationObserver); }

bool LCocoaPanelImpl::canBecomeKeyWindow() const {
  // Borderless panels take keyboard focus while they are enabled.
  if (!(styleMask() & (kWindowStyleTitled | kWindowStyleResizable))) return enabled();
  return LCocoaWindowBase::canBecomeKeyWindow();
}

bool LCocoaPanelImpl::canBecomeMainWindow() const { return false; }

bool LCocoaPanelImpl::worksWhenModal() const {
  LCocoaWindowBase* modal = currentModalWindow();
  // A panel attached directly to the innermost modal window stays usable, and so does any panel
  // that closes itself on losing the focus.
  if (modal && parentWindow() == modal) return true;
  return bAutoCloseOnFocusLost;
}

bool LCocoaPanelImpl::performKeyEquivalent(QKeyEvent* event) {
  if (LCocoaWindowBase::performKeyEquivalent(event)) return true;
  // A command key nobody took stays with a text field that has the focus.
  bool commandKey = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
  QWidget* focus = focusWidget();
  // Answering true makes keyPressEvent accept the key and stop, so that it reaches neither the
  // content view nor the delegate.
  return commandKey && (dynamic_cast<QLineEdit*>(focus) || dynamic_cast<QTextEdit*>(focus));
}

void LCocoaPanelImpl::setAutoCloseOnFocusLost(bool flag) {
  // Needed for more than speed: setting the flag twice would remember the pop-up menu level as the
  // one to go back to.
  if (flag == bAutoCloseOnFocusLost) return;
  bAutoCloseOnFocusLost = flag;
  if (flag) {
    iNonAutoCloseLevel = level();
    setLevel(kPopUpMenuWindowLevel);
  } else {
    // A remembered level below 1 does not come back: a panel that was at 0 returns to the floating
    // level, one that was at 5 returns to 5.
    setLevel(iNonAutoCloseLevel < 1 ? kFloatingWindowLevel : iNonAutoCloseLevel);
  }
}

// Changes the flag and the level only. The activation observer uses this and not setFloatingPanel,
// which would disconnect the observer while it runs.
void LCocoaPanelImpl::applyFloating(bool flag) {
  bFloatingPanel = flag;
  setLevel(flag ? kFloatingWindowLevel : kNormalWindowLevel);
}

void LCocoaPanelImpl::setFloatingPanel(bool flag) {
  applyFloating(flag);
  // Any earlier observer goes first, so repeated calls leave one connection at most, and none when
  // floating is switched off.
  QObject::disconnect(appActivationObserver);
  if (!flag) return;
  appActivationObserver =
      QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (isFullScreen()) return;
        if (state != Qt::ApplicationActive) {
          // Remembered for the way back: only a panel that was on screen when the program lost
          // activation floats again. In between it is at the normal level and does not stay above
          // other programs' windows.
          wasVisible = isVisible();
          if (wasVisible) {
            applyFloating(false);
            raise();
          }
        } else if (wasVisible) {
          applyFloating(true);
        }
      });
}

LCocoaWindowContentView::LCocoaWindowContentView(const QRect& rect, LWindow* window) : LCocoaViewBase(rect, window) {
  setOpaque(true);
}

bool LCocoaWindowContentView::isViewEnabled() const {
  // A content view embedded in another view counts as enabled only while its holder does too; its
  // own flag is kept apart and not changed by that.
  if (_isParentEmbeddedWindow)
    if (auto* holder = dynamic_cast<LCocoaViewBase*>(parentWidget())) return enabled && holder->isViewEnabled();
  return enabled;
}

void LCocoaWindowContentView::setViewEnabled(bool flag) {
  // A second disabling must not get through: it would find all children disabled already, note
  // each of them, and the next enabling would then bring none of them back.
  if (flag == enabled) return;
  enabled = flag;
  if (!flag) {
    // The list holds the children that were already disabled before the view was, so that enabling
    // it again leaves those as they were.
    arrDisabledChildren.clear();
    for (QWidget* child : Subviews(this)) {
      if (IsViewEnabled(child))
        SetViewEnabled(child, false);
      else
        arrDisabledChildren.append(child);
    }
  } else {
    for (QWidget* child : Subviews(this))
      if (!arrDisabledChildren.contains(child)) SetViewEnabled(child, true);
  }
  update();
}

void LCocoaWindowContentView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  if (LWindowBackground* background = GetViewWindowBackground(this)) {
    LWindow* owner = background->pOwner;
    // Nothing is drawn for a window without an owner, out of its superview or being destroyed, not
    // even the plain fill below.
    if (!owner || !IsViewInSuperview(owner->hView) || owner->bDestroying) return;
    double s = std::max(1.0, devicePixelRatioF());
    // The background is drawn in device pixels while the painter counts in points. At a scale of
    // 2, a view 400 points wide gets a rectangle 800 wide, drawn at half size per unit.
    painter.scale(1 / s, 1 / s);
    LPaintContext context;
    context.context = &painter;
    context.view = this;
    context.rect = {0, 0, std::floor(width() * s), std::floor(height() * s)};
    // Taken after the scaling, so that the base transform already includes it.
    context.baseTransform = context.GetTransform();
    background->Paint(&context, context.rect);
    background->bRebuild = false;
    return;
  }
  // A view that is not opaque stays transparent.
  if (isOpaque()) painter.fillRect(event->rect(), palette().color(QPalette::Window));
}

void LCocoaWindowContentView::resizeEvent(QResizeEvent* event) {
  LCocoaViewBase::resizeEvent(event);
  if (LWindowBackground* background = GetViewWindowBackground(this)) {
    // The flag is set before Prepare so that the background sees that its size changed; paintEvent
    // clears it after drawing.
    background->bRebuild = true;
    background->Prepare();
  }
  SetNeedsDisplayRecursive(this);
}

LNativeWindowParts MakeNativeWindow(LWindow* owner, int width, int height, unsigned styleMask, bool asPanel,
                                    QWidget* referenceView) {
  // The scale and the place come from the reference view's screen, else from the primary one; with
  // no screen at all, a scale of 1 and an area of 800 by 600 are used.
  QScreen* screen = referenceView ? referenceView->window()->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  double scale = screen ? screen->devicePixelRatio() : 1.0;
  if (scale <= 0) scale = 1.0;
  // Width and height come in pixels and are turned into points: 800 at a scale of 2 makes 400.
  // Zero or negative sizes count as one pixel.
  QSizeF size((width > 0 ? width : 1) / scale, (height > 0 ? height : 1) / scale);
  QRectF visible = screen ? QRectF(screen->availableGeometry()) : QRectF(0, 0, 800, 600);
  QRectF frame(visible.x() + (visible.width() - size.width()) / 2, visible.y() + (visible.height() - size.height()) / 2,
               size.width(), size.height());
  QRect rect = AlignRectToPoints(frame);
  // Aligning to whole points can make a very small window vanish, for example one pixel at a scale
  // of 4, a quarter of a point; a side is at least 1.
  if (rect.width() < 1) rect.setWidth(1);
  if (rect.height() < 1) rect.setHeight(1);

  LCocoaWindowBase* window = asPanel ? static_cast<LCocoaWindowBase*>(new LCocoaPanelImpl(rect, styleMask))
                                     : new LCocoaWindowImpl(rect, styleMask);
  window->setWindowEnabled(true);
  auto* manager = new LMacWindowManager(window, owner);
  window->setDelegate(manager);
  auto* view = new LCocoaWindowContentView(QRect(QPoint(0, 0), rect.size()), owner);
  window->setContentView(view);
  // A new window starts as a full-screen auxiliary and not as a primary one;
  // AddNativeWindowCollectionBehavior can add bits later.
  window->setCollectionBehavior((window->collectionBehavior() & ~kCollectionFullScreenPrimary) |
                                kCollectionFullScreenAuxiliary);
  return {window, manager, view};
}

LCocoaWindowBase* GetNativeWindowOfView(QWidget* view) {
  // Null also for a view whose top-level widget is not one of this toolkit's native windows.
  return view ? dynamic_cast<LCocoaWindowBase*>(view->window()) : nullptr;
}

QWidget* GetNativeWindowContentView(LCocoaWindowBase* window) { return window->contentView(); }

unsigned GetNativeWindowStyleMask(LCocoaWindowBase* window) { return window->styleMask(); }

void SetNativeWindowStyleMask(LCocoaWindowBase* window, unsigned mask) { window->setStyleMask(mask); }

void AddNativeWindowCollectionBehavior(LCocoaWindowBase* window, unsigned behavior) {
  window->setCollectionBehavior(window->collectionBehavior() | behavior);
}

void SetNativeWindowLevel(LCocoaWindowBase* window, int level) { window->setLevel(level); }

void SetNativeWindowTitle(LCocoaWindowBase* window, const char* text) {
  window->setWindowTitle(WindowTitleText(MakeNSString(text)));
}

void SetNativeWindowEnabled(LCocoaWindowBase* window, bool enabled) { window->setWindowEnabled(enabled); }

bool IsNativeWindowEnabled(LCocoaWindowBase* window) {
  if (!window->enabled()) return false;
  // While the program is active only the key window counts as enabled. While it is not, no window
  // is key, so a window counts unless it has child windows.
  if (QGuiApplication::applicationState() == Qt::ApplicationActive) return window->isKeyWindow();
  return window->childWindows().isEmpty();
}

bool IsNativeWindowVisible(LCocoaWindowBase* window) { return window->isVisible(); }

bool IsNativeWindowMiniaturized(LCocoaWindowBase* window) { return window->isMiniaturized(); }

bool IsNativeWindowOccluded(LCocoaWindowBase* window) { return window->isOccluded(); }

void ShowNativeWindow(LCocoaWindowBase* window, LMacWindowManager* manager) {
  auto* parent = dynamic_cast<LCocoaWindowBase*>(LAssociatedData::getDataDirect(window, &kAssocRememberedParentKey));
  if (parent) {
    // The memory is good for one showing and is cleared even when the crash guard keeps the window
    // from being attached again.
    LAssociatedData::setDataDirect(nullptr, window, &kAssocRememberedParentKey);
    if (!LMacRemoteViewCrashGuard::shouldAvoidChildWindowOrdering()) parent->addChildWindow(window);
  }
  if (manager) manager->showWindow();
}

void HideNativeWindow(LCocoaWindowBase* window, LMacWindowManager* manager) {
  if (window->isFullScreen()) window->toggleFullScreen();
  // Leaving full screen may take a while. The manager then hides the window when that is done, and
  // the parent is neither remembered nor detached here.
  if (manager && manager->isWindowTogglingFullScreen()) {
    manager->hideWindowOnExitingFullScreen();
    return;
  }
  // Wiped first, so that a window without a parent now does not go back to an older one when it is
  // shown next.
  LAssociatedData::setDataDirect(nullptr, window, &kAssocRememberedParentKey);
  if (LCocoaWindowBase* parent = window->parentWindow()) {
    LAssociatedData::setDataDirect(parent, window, &kAssocRememberedParentKey);
    parent->removeChildWindow(window);
  }
  window->orderOut();
}

void ForgetRememberedParent(LCocoaWindowBase* window) {
  LAssociatedData::setDataDirect(nullptr, window, &kAssocRememberedParentKey);
}

void ActivateParentPanel(LCocoaWindowBase* window) {
  auto* panel = dynamic_cast<LCocoaPanelImpl*>(window);
  auto* parentPanel = dynamic_cast<LCocoaPanelImpl*>(window->parentWindow());
  // An auto-closing panel does not activate its parent panel.
  if (panel && parentPanel && !panel->isAutoCloseOnFocusLost()) parentPanel->activateWindow();
}

void BringNativeWindowToFront(LCocoaWindowBase* window) {
  if (auto* panel = dynamic_cast<LCocoaPanelImpl*>(window)) {
    // A panel that is not topmost keeps its level, such as the floating one; any other window goes
    // back to the normal level.
    if (panel->isTopMost()) {
      panel->setLevel(kNormalWindowLevel);
      panel->setIsTopMost(false);
    }
  } else {
    window->setLevel(kNormalWindowLevel);
  }
  window->makeKeyAndOrderFront();
}

void MakeNativeWindowKey(LCocoaWindowBase* window) { window->makeKeyAndOrderFront(); }

QWidget* GetNativeWindowFirstResponder(LCocoaWindowBase* window) { return window->firstResponder(); }

bool SetNativeWindowFirstResponder(LCocoaWindowBase* window, QWidget* view) { return window->makeFirstResponder(view); }

void SelectNextKeyView(LCocoaWindowBase* window) { window->selectNextKeyView(); }

void AttachChildWindow(LCocoaWindowBase* parent, LCocoaWindowBase* child) { parent->addChildWindow(child); }

void DetachChildWindow(LCocoaWindowBase* parent, LCocoaWindowBase* child) { parent->removeChildWindow(child); }

int RunNativeWindowModal(LCocoaWindowBase* window) { return window->runModal(); }

void StopNativeWindowModal(LCocoaWindowBase* window, int code) { window->stopModal(code); }

bool HasNativeWindowToolbar(LCocoaWindowBase* window) { return window->toolbar() != nullptr; }

bool IsNativeWindowToolbarVisible(LCocoaWindowBase* window) { return window->isToolbarVisible(); }

void SetNativeWindowToolbarVisible(LCocoaWindowBase* window, bool visible) { window->setToolbarVisible(visible); }

int GetContentViewToolbarHeight(QWidget* view) {
  LCocoaWindowBase* window = GetNativeWindowOfView(view);
  if (!window || window->contentView() != view || !window->isToolbarVisible()) return 0;
  // The height is kept in points and answered in pixels, cut to a whole number: 38 points at 1.5
  // give 57. A view that is not the window's content view gets 0.
  return static_cast<int>(window->toolbarHeight() * window->backingScaleFactor());
}

int GetNativeWindowTitleBarHeight(LCocoaWindowBase* window) {
  double s = window->backingScaleFactor();
  // Each height is rounded before subtracting. A frame of 429 and a client area of 399 points at
  // 1.25 give 536 less 499, so 37, where 30 points scaled alone would give 38. A lower border of
  // the frame is included.
  return RoundPixels(s * window->frameGeometry().height()) - RoundPixels(s * window->geometry().height());
}

void GetNativeWindowFrameSize(LCocoaWindowBase* window, int* width, int* height) {
  *width = window->frameGeometry().width();
  *height = window->frameGeometry().height();
}

void SetNativeWindowButtonRowTop(LCocoaWindowBase* window, double top) {
  // Rounded down so that the row's own controls stay in it: a top of 412.6 becomes 412, and a
  // control placed at 412 is still counted.
  window->setButtonRowTop(static_cast<int>(std::floor(top)));
}

void ResizeNativeWindow(LCocoaWindowBase* window, LMacWindowManager* manager, int width, int height) {
  if (window->isFullScreen()) window->toggleFullScreen();
  double s = window->backingScaleFactor();
  // The frame's corner is read before the size changes and set again at the end, so the window
  // grows or shrinks to the right and downwards.
  QPoint topLeft = window->frameGeometry().topLeft();
  // The client area (toolbar and content) gets the size; the title bar is
  // the window manager's and comes on top.
  QSize client(std::max(1, static_cast<int>(std::lround((width > 0 ? width : 1) / s))),
               std::max(1, static_cast<int>(std::lround((height > 0 ? height : 1) / s))));
  if (manager && manager->isWindowTogglingFullScreen()) {
    // While the window is still leaving full screen the size would not last; the manager gets the
    // corner and the content size to apply afterwards.
    manager->setWindowFrameOnExitingFullScreen(
        QRect(topLeft, QSize(client.width(), client.height() - window->toolbarHeight())));
    return;
  }
  window->setContentSize(QSize(client.width(), client.height() - window->toolbarHeight()));
  window->move(topLeft);
}

namespace {

// Right and bottom lie one past the last point, unlike QRect's own: a rectangle at 10 with a width
// of 100 gives 110, where QRect::right() says 109.
LPixelRect ToPixelRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// The window's frame: its client area and the window manager's frame around
// it (the last frame seen while the window has none yet).
QRect OuterFrameOf(const LCocoaWindowBase* window) {
  const QMargins m = window->frameMargins();
  return window->geometry().adjusted(-m.left(), -m.top(), m.right(), m.bottom());
}

// Fits the window into the work area (fitClientInto), and again once its
// frame is known; answers the size of its frame now.
QSize FitFrameInto(LCocoaWindowBase* window, const QRect& area) {
  // The margins come off the area first, because the room is for the client area while the frame
  // has to fit as a whole.
  window->fitClientInto(area.size().shrunkBy(window->frameMargins()));
  window->fitWhenFramed();
  return OuterFrameOf(window).size();
}

// For a top-level widget, move() places the corner of the frame, not that of the client area,
// which is why the callers reckon with frame sizes.
void MoveFrameTo(LCocoaWindowBase* window, const LPixelRect& place) { window->move(place.left, place.top); }

}  // namespace

void CenterNativeWindowOnScreen(LCocoaWindowBase* window) {
  // Noted before placing, with the margins assumed now. When noteFrame calls this again the frame
  // is there, so no further centring is asked for and the two do not go round in circles.
  window->centreAgainWhenFramed(nullptr);
  const QRect visible = VisibleFrameOf(window);
  const LPixelRect area = ToPixelRect(visible);
  const QSize outer = FitFrameInto(window, visible);
  // The screen's visible area serves both as the owner to centre over and as the limit to stay
  // within.
  MoveFrameTo(window, PlaceOverOwner(area, area.top, outer.width(), outer.height(), area));
}

void CenterNativeWindowOnWindow(LCocoaWindowBase* window, LCocoaWindowBase* parent) {
  window->centreAgainWhenFramed(parent);
  // The parent's screen decides, not the window's own, which may be another one before the window
  // is placed. The parent must not be null.
  const QRect visible = VisibleFrameOf(parent);
  const QSize outer = FitFrameInto(window, visible);
  // The menu bar and toolbar that head the client area of the owner, or of
  // the window it belongs to in turn (a dialog over a dialog over the main
  // window); with none, nothing more than the centre is asked.
  int barsBottom = std::numeric_limits<int>::min();
  for (const LCocoaWindowBase* w = parent; w; w = w->parentWindow())
    if (const int bars = w->toolbarHeight(); bars > 0) {
      // The geometry starts below the title bar: a client area at 130 with a toolbar of 38 gives
      // 168. The nearest window up the chain that shows a toolbar decides.
      barsBottom = w->geometry().top() + bars;
      break;
    }
  MoveFrameTo(window, PlaceOverOwner(ToPixelRect(OuterFrameOf(parent)), barsBottom, outer.width(), outer.height(),
                                     ToPixelRect(visible)));
}
