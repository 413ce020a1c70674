// Scroll views (LCustomCocoaScrollView), their corner square, and the toolkit's scroll-view object
// (LScrollView) that converts between pixels and the scroll view's points.
#include "toolkit/cocoa/LCocoaScrollView.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTextEdit>
#include <QWheelEvent>
#include <algorithm>

#include "toolkit/LScrollView.h"
#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaView.h"
#include "toolkit/cocoa/LCocoaViewBase.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"
#include "toolkit/views/LCocoaPaintServices.h"

// Shows a document widget through a scrolling viewport and lets the toolkit drive it in pixels.
// The scroll view and its toolkit object point at each other, and whichever is destroyed first
// clears the other's pointer. Scroll bar signals start the work on the widget side: a new value is
// reported through OnScroll and repaints the document, a new range adds or drops the corner
// square. On the toolkit side Create or AttachExisting must bind the pair before scrolling and
// sizing calls have an effect; pixels are divided by the backing scale on the way in and points
// multiplied by it on the way out.
LScrollerCornerView::LScrollerCornerView(const QRect& rect) : QWidget(nullptr) { setGeometry(rect); }

void LScrollerCornerView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
}

LCustomCocoaScrollView::LCustomCocoaScrollView(const QRect& rect, int id) : QScrollArea(nullptr) {
  setGeometry(rect);
  SetViewTag(this, id);
  setFrameShape(QFrame::NoFrame);
  // The document keeps the size that SetDocumentSize and MoveWindow give it. With this flag on,
  // QScrollArea would resize the document itself.
  setWidgetResizable(false);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // A changed value means that the visible part moved; a changed range means that the document or
  // the viewport got another size, so a scroller may have become needed or superfluous.
  QObject::connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { boundsDidChange(); });
  QObject::connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { boundsDidChange(); });
  QObject::connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { frameDidChange(); });
  QObject::connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { frameDidChange(); });
}

void LCustomCocoaScrollView::frameDidChange() {
  // The corner square is there only between two scrollers: a corner view
  // would make a single scroller leave room for it.
  auto needed = [](const QScrollBar* bar, Qt::ScrollBarPolicy policy) {
    // An as-needed bar counts when it has a range: a document 800 points high in a viewport of 600
    // gives 0 to 200, so it is needed.
    return policy == Qt::ScrollBarAlwaysOn || (policy == Qt::ScrollBarAsNeeded && bar->maximum() > bar->minimum());
  };
  bool both = needed(horizontalScrollBar(), horizontalScrollBarPolicy()) &&
              needed(verticalScrollBar(), verticalScrollBarPolicy());
  // cornerView remembers the outcome of the last call, so a range change that leaves the answer
  // the same does nothing.
  if (both && !cornerView) {
    cornerView = new LScrollerCornerView(QRect());
    setCornerWidget(cornerView);
  } else if (!both && cornerView) {
    cornerView = nullptr;
    setCornerWidget(nullptr);
  }
}

LCustomCocoaScrollView::~LCustomCocoaScrollView() {
  // The toolkit object outlives its views only as a detached object.
  if (pScrollView) {
    // With this pointer null, ScrollOf gives null and the object's calls return early, while a
    // later Create can bind it to a new view.
    pScrollView->hScrollView = nullptr;
    pScrollView->hDocumentView = nullptr;
  }
}

// The scroll area takes ownership of the view, and setting another one destroys the former
// document. The background flag is cleared after setWidget because setWidget turns it on.
void LCustomCocoaScrollView::setSubView(QWidget* view) {
  setWidget(view);
  // The document paints its own background (or lets what is behind show).
  if (view) view->setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  _hasSubView = true;
}

// The kind of document decides how the flag is applied. QPlainTextEdit does not derive from
// QTextEdit, so it needs its own branch; with a document of another kind only the scrollers
// change.
void LCustomCocoaScrollView::setEnabledAll(bool enabled) {
  QWidget* document = documentView();
  if (auto* base = dynamic_cast<LCocoaViewBase*>(document)) {
    base->setViewEnabled(enabled);
    if (base->isPaintControlView()) base->update();
  } else if (auto* text = dynamic_cast<QTextEdit*>(document)) {
    text->setReadOnly(!enabled);
  } else if (auto* plain = dynamic_cast<QPlainTextEdit*>(document)) {
    plain->setReadOnly(!enabled);
  }
  horizontalScrollBar()->setEnabled(enabled);
  verticalScrollBar()->setEnabled(enabled);
}

// Reads the state back from the document, not from the scrollers; a document of another kind, or
// none, answers true.
bool LCustomCocoaScrollView::isEnabledAll() const {
  QWidget* document = documentView();
  if (auto* base = dynamic_cast<LCocoaViewBase*>(document)) return base->isViewEnabled();
  if (auto* text = dynamic_cast<QTextEdit*>(document)) return !text->isReadOnly();
  if (auto* plain = dynamic_cast<QPlainTextEdit*>(document)) return !plain->isReadOnly();
  return true;
}

// isVisibleTo asks whether the bar would show if this scroll view did, so the answer does not
// depend on the window being on screen.
bool LCustomCocoaScrollView::isVerticalScrollerShown() const {
  return verticalScrollBar()->isVisibleTo(const_cast<LCustomCocoaScrollView*>(this));
}

bool LCustomCocoaScrollView::isHorizontalScrollerShown() const {
  return horizontalScrollBar()->isVisibleTo(const_cast<LCustomCocoaScrollView*>(this));
}

// Reports the move only while bound to a toolkit object and with a scroller shown; the document is
// repainted in either case.
void LCustomCocoaScrollView::boundsDidChange() {
  QPointer<LCustomCocoaScrollView> self(this);
  if (pScrollView && pScrollView->hScrollView && pScrollView->hDocumentView &&
      (isVerticalScrollerShown() || isHorizontalScrollerShown())) {
    // The handler may destroy this view or detach the toolkit object, which is why self and then
    // pScrollView are tested again before further use.
    pScrollView->OnScroll();
    if (!self) return;
    // A tip never floats over an embedded window's content that moved.
    if (pScrollView && dynamic_cast<LCocoaWindowContentView*>(pScrollView->hDocumentView))
      if (LWindow* window = GetViewLWindow(pScrollView->hDocumentView)) window->HideBubbleTip(&window->bubbleTip);
  }
  if (self && documentView()) SetNeedsDisplayRecursive(documentView());
}

void LCustomCocoaScrollView::wheelEvent(QWheelEvent* event) {
  // An ignored wheel event goes on to the parent widget, so an outer scroll view can scroll
  // instead.
  if (_ignoreScrollWheel) {
    event->ignore();
    return;
  }
  QScrollArea::wheelEvent(event);
}

// A document is a child of the viewport, which is a child of the scroll area, so the scroll view
// is the grandparent. The last comparison rejects other widgets that merely sit in the viewport.
LCustomCocoaScrollView* EnclosingScrollViewOfDocument(QWidget* view) {
  if (!view || !view->parentWidget()) return nullptr;
  auto* scroll = dynamic_cast<LCustomCocoaScrollView*>(view->parentWidget()->parentWidget());
  return scroll && scroll->documentView() == view ? scroll : nullptr;
}

// The toolkit's scroll-view object.

namespace {

LCustomCocoaScrollView* ScrollOf(const LScrollView* owner) {
  return dynamic_cast<LCustomCocoaScrollView*>(owner->hScrollView);
}

}  // namespace

LScrollView::~LScrollView() { Release(); }

// Unbinds without deleting the widget. The back pointer is cleared only if it still names this
// object, since another toolkit object may have taken the view over through Create or
// AttachExisting.
void LScrollView::Release() {
  if (LCustomCocoaScrollView* scroll = ScrollOf(this))
    if (scroll->llibScrollView() == this) scroll->setLlibScrollView(nullptr);
  hScrollView = nullptr;
  hDocumentView = nullptr;
}

// Adopts a scroll view that already carries the id if its document is a toolkit view; otherwise
// makes one that covers the target's view. An object that is already bound is left as it is.
void LScrollView::Create(LWindow* target, int id) {
  if (hScrollView || !target || !target->hView) return;
  pWindow = target;
  auto* existing = dynamic_cast<LCustomCocoaScrollView*>(FindControlById(target->hView, id));
  if (existing && dynamic_cast<LCocoaViewBase*>(existing->documentView())) {
    hScrollView = existing;
    hDocumentView = existing->documentView();
    existing->setLlibScrollView(this);
    return;
  }
  auto* scroll = new LCustomCocoaScrollView(QRect(QPoint(0, 0), target->hView->size()), id);
  hScrollView = scroll;
  scroll->setLlibScrollView(this);
  // Runs after pWindow and hScrollView are set, because SetDocumentView returns early without
  // them. For an id of 1 or more the caller has to set the document.
  if (id < 1) SetDocumentView(0);
  AddSubview(target->hView, scroll);
}

// An id below 1 makes a fresh paint control; any other id looks up a control in the window and
// moves it into the scroll view. When the lookup fails, the present document stays.
void LScrollView::SetDocumentView(int id) {
  LCustomCocoaScrollView* scroll = ScrollOf(this);
  if (!scroll || !pWindow) return;
  QWidget* document = nullptr;
  if (id < 1)
    document = NewPaintControlView(pWindow, 0, 0, 500, 30, id);
  else
    document = dynamic_cast<LCocoaViewBase*>(FindControlById(pWindow->hView, id));
  if (!document) return;
  scroll->setSubView(document);
  hDocumentView = document;
}

// Binds to a scroll view built elsewhere and creates nothing. All conditions are checked before
// the first assignment, so a refused call leaves the object unbound.
void LScrollView::AttachExisting(LWindow* target, QWidget* scrollView, QWidget* document) {
  if (hScrollView || !target) return;
  auto* scroll = dynamic_cast<LCustomCocoaScrollView*>(scrollView);
  if (!scroll || scroll->parentWidget() != target->hView || scroll->documentView() != document) return;
  if (!dynamic_cast<LCocoaViewBase*>(document)) return;
  pWindow = target;
  hScrollView = scroll;
  hDocumentView = document;
  scroll->setLlibScrollView(this);
}

// All four pointers must be valid, as they are zeroed before any check. At scale 2 a frame of 10,
// 20, 300, 200 points becomes 20, 40, 600, 400 pixels.
void LScrollView::GetFrame(int* x, int* y, int* width, int* height) {
  *x = *y = *width = *height = 0;
  if (!hScrollView || !pWindow) return;
  double s = pWindow->GetBackingScaleFactor();
  QRect frame = hScrollView->geometry();
  *x = RoundPixels(frame.x() * s);
  *y = RoundPixels(frame.y() * s);
  *width = RoundPixels(frame.width() * s);
  *height = RoundPixels(frame.height() * s);
  // Added after the scaling, so the toolbar height is taken as it comes.
  if (pWindow->bTopLevel) *y += GetContentViewToolbarHeight(pWindow->hView);
}

void LScrollView::SetDocumentSize(int width, int height) {
  // Stored before the checks, in pixels, because MoveWindow uses both values later, even if no
  // view is bound yet.
  nDocWidth = width;
  nDocHeight = height;
  LCustomCocoaScrollView* scroll = ScrollOf(this);
  if (!scroll || !hDocumentView || !pWindow) return;
  double s = pWindow->GetBackingScaleFactor();
  const QSize document(static_cast<int>(width / s), static_cast<int>(height / s));
  // The visible part as it will be with the scrollers this document needs
  // (the scroll view shows or hides them only later): a document narrower
  // than the view is not made wider than the room beside its vertical
  // scroller, so it gets no horizontal one.
  const QSize full = scroll->maximumViewportSize();
  const int bar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
  auto needed = [](Qt::ScrollBarPolicy policy, int length, int room) {
    return policy == Qt::ScrollBarAlwaysOn || (policy == Qt::ScrollBarAsNeeded && length > room);
  };
  // With 15-point bars in a 300 by 200 view, a 200 by 400 document needs the vertical bar only and
  // is widened to the 285 points left beside it.
  bool vertical = needed(scroll->verticalScrollBarPolicy(), document.height(), full.height());
  const bool horizontal =
      needed(scroll->horizontalScrollBarPolicy(), document.width(), full.width() - (vertical ? bar : 0));
  // A horizontal bar takes height, so the vertical answer can change: in the same view a 310 by
  // 190 document fits 200 in height but not 185, and gets both bars. No third pass is needed, as
  // horizontal is already true.
  if (horizontal && !vertical)
    vertical = needed(scroll->verticalScrollBarPolicy(), document.height(), full.height() - bar);
  const QSize content(full.width() - (vertical ? bar : 0), full.height() - (horizontal ? bar : 0));
  // The document is never smaller than the visible area, so it covers the viewport even when its
  // content is short.
  hDocumentView->resize(std::max(document.width(), content.width()), std::max(document.height(), content.height()));
  hDocumentView->update();
  scroll->update();
}

void LScrollView::ScrollToY(int y) {
  LCustomCocoaScrollView* scroll = ScrollOf(this);
  if (!scroll || !pWindow) return;
  // The bar limits the value to its range, and a value that really changes leads on to
  // boundsDidChange.
  scroll->verticalScrollBar()->setValue(static_cast<int>(y / pWindow->GetBackingScaleFactor()));
}

// The viewport excludes the scrollers on show, so the result shrinks when a vertical one appears.
int LScrollView::GetVisibleWidth() {
  LCustomCocoaScrollView* scroll = ScrollOf(this);
  if (!scroll || !pWindow) return 0;
  return static_cast<int>(scroll->viewport()->width() * pWindow->GetBackingScaleFactor());
}

int LScrollView::GetVisibleHeight() {
  LCustomCocoaScrollView* scroll = ScrollOf(this);
  if (!scroll || !pWindow) return 0;
  return static_cast<int>(scroll->viewport()->height() * pWindow->GetBackingScaleFactor());
}

int LScrollView::GetScrollX() {
  LCustomCocoaScrollView* scroll = ScrollOf(this);
  if (!scroll || !pWindow) return 0;
  // Fractions are cut off: 101 points at scale 1.5 give 151 pixels, not 152.
  return static_cast<int>(scroll->horizontalScrollBar()->value() * pWindow->GetBackingScaleFactor());
}

int LScrollView::GetScrollY() {
  LCustomCocoaScrollView* scroll = ScrollOf(this);
  if (!scroll || !pWindow) return 0;
  return static_cast<int>(scroll->verticalScrollBar()->value() * pWindow->GetBackingScaleFactor());
}

// Being shown is not enough: an always-on bar over a document that fits the viewport answers
// false.
bool LScrollView::IsVerticalScrollerVisible() {
  LCustomCocoaScrollView* scroll = ScrollOf(this);
  return scroll && hDocumentView && scroll->isVerticalScrollerShown() &&
         hDocumentView->height() > scroll->viewport()->height();
}

bool LScrollView::IsHorizontalScrollerVisible() {
  LCustomCocoaScrollView* scroll = ScrollOf(this);
  return scroll && hDocumentView && scroll->isHorizontalScrollerShown() &&
         hDocumentView->width() > scroll->viewport()->width();
}

// Also works before a scroll view is bound, by asking the window's own view for its style; without
// either view the answer is 0.
int LScrollView::GetScrollerWidth() {
  QWidget* view = hScrollView ? hScrollView : (pWindow ? pWindow->hView : nullptr);
  if (!view) return 0;
  double s = pWindow ? pWindow->GetBackingScaleFactor() : GetViewBackingScale(view);
  return static_cast<int>(view->style()->pixelMetric(QStyle::PM_ScrollBarExtent) * s);
}

void LScrollView::MoveWindow(int x, int y, int width, int height) {
  LCustomCocoaScrollView* scroll = ScrollOf(this);
  if (!scroll || !pWindow) return;
  pWindow->SetControlFrame(scroll, x, y, width, height);
  if (hDocumentView) {
    double s = pWindow->GetBackingScaleFactor();
    // The larger of the last document size and the new frame is chosen in pixels, then converted:
    // a 400-pixel document in a 600-pixel frame becomes 300 points wide at scale 2.
    hDocumentView->resize(static_cast<int>(std::max(nDocWidth, width) / s),
                          static_cast<int>(std::max(nDocHeight, height) / s));
    hDocumentView->update();
  }
  scroll->update();
}
