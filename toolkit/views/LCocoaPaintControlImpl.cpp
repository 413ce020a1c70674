// The paint view and the native services of paint views.
#include "toolkit/views/LCocoaPaintControlImpl.h"

#include <QCursor>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaMouseCaptureImpl.h"
#include "toolkit/cocoa/LCocoaView.h"
#include "toolkit/cocoa/LCocoaScrollView.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/views/LCocoaPaintServices.h"
#include "toolkit/views/LPaintControl.h"

// Connects a Qt widget, which works in points, with a paint control, which works in device pixels.
// The control is looked up at each event, and an event that finds none does not reach it. Painting
// prepares a painter and a context in pixels and then calls OnPaint; resizing stores the pixel
// size in the control and calls OnSize if it changed. The free functions give callers access
// through plain widget pointers, several of them checking the widget's class first.
LCocoaPaintControlImpl::LCocoaPaintControlImpl(const QRect& frame, LWindow* window) : LCocoaViewBase(frame, window) {
  SetViewLWindow(this, window);
}

LPaintControl* LCocoaPaintControlImpl::paintControl() const {
  return GetPaintControlOfView(const_cast<LCocoaPaintControlImpl*>(this));
}

void LCocoaPaintControlImpl::paintEvent(QPaintEvent* event) {
  if (visibleRegion().isEmpty()) return;
  LWindow* owner = llibWindow();
  if (!owner || !IsViewInSuperview(owner->hView) || owner->bDestroying || !owner->bShown) return;
  QPainter painter(this);
  // The area being painted, also as the painter's clip: what draws pixel
  // by pixel (shadings) computes only these.
  painter.setClipRect(event->rect());
  // Done before scaling because rect() is in points, and before the control is looked up, so an
  // opaque view without a control still gets its background.
  if (isOpaque()) painter.fillRect(rect(), palette().color(QPalette::Window));
  LPaintControl* control = paintControl();
  if (!control || !control->hView) return;
  double scale = std::max(1.0, devicePixelRatioF());
  control->NoteBackingScale(scale);
  // From here one unit is one device pixel: at scale 2, 10 units are 5 points.
  painter.scale(1 / scale, 1 / scale);
  LPaintContext context;
  context.context = &painter;
  context.view = this;
  QRectF dirty(event->rect());
  // The dirty area in the control's coordinates: x 20 at scale 2 with an origin of 5 becomes 40 -
  // 5 = 35.
  context.rect = {dirty.x() * scale - control->GetOriginX(), dirty.y() * scale - control->GetOriginY(),
                  dirty.width() * scale, dirty.height() * scale};
  if (control->dimWhenDisabled && !isViewEnabled()) painter.setOpacity(0.5);
  if (int r = control->cornerRadius) {
    // Rounded corners inset by one pixel: the outer frame is never painted.
    double w = width() * scale - 2, h = height() * scale - 2, d = 2.0 * r;
    QPainterPath path;
    path.moveTo(r + 1, 1);
    path.lineTo(w + 1 - r, 1);
    path.arcTo(QRectF(w + 1 - d, 1, d, d), 90, -90);
    path.lineTo(w + 1, h + 1 - r);
    path.arcTo(QRectF(w + 1 - d, h + 1 - d, d, d), 0, -90);
    path.lineTo(r + 1, h + 1);
    path.arcTo(QRectF(1, h + 1 - d, d, d), 270, -90);
    path.lineTo(1, r + 1);
    path.arcTo(QRectF(1, 1, d, d), 180, -90);
    path.closeSubpath();
    painter.setClipPath(path);
  }
  // Taken after the scaling, so the base transform already contains the factor 1/scale.
  context.baseTransform = context.GetTransform();
  control->OnPaint(&context);
}

void LCocoaPaintControlImpl::updatePaintControlSize() {
  LPaintControl* control = paintControl();
  if (!control || !llibWindow()) return;
  QSize points = size();
  // A scrolled view reports the scroll view's size to its control, not that of the document.
  if (LCustomCocoaScrollView* scroll = EnclosingScrollViewOfDocument(this)) points = scroll->size();
  double scale = devicePixelRatioF();
  // Adding 0.5 rounds to the nearest pixel: 101 points at 1.5 are 151.5 and become 152.
  auto w = static_cast<int32_t>(points.width() * scale + 0.5);
  auto h = static_cast<int32_t>(points.height() * scale + 0.5);
  if (w == control->width && h == control->height) return;
  // Stored before OnSize, so the control reads the new size there, and a nested call with the same
  // size returns early.
  control->width = w;
  control->height = h;
  control->OnSize();
}

void LCocoaPaintControlImpl::resizeEvent(QResizeEvent*) { updatePaintControlSize(); }

void LCocoaPaintControlImpl::showEvent(QShowEvent*) {
  if (LPaintControl* control = paintControl()) control->OnShow(true);
}

void LCocoaPaintControlImpl::hideEvent(QHideEvent*) {
  if (LPaintControl* control = paintControl()) control->OnShow(false);
}

QWidget* NewPaintControlView(LWindow* window, int x, int y, int width, int height, int id) {
  auto* view = new LCocoaPaintControlImpl(QRect(x, y, width, height), window);
  SetViewTag(view, id);
  return view;
}

// A null view gives false, since dynamic_cast passes null through.
bool IsPaintControlView(QWidget* view) { return dynamic_cast<LCocoaPaintControlImpl*>(view) != nullptr; }

QWidget* NewScrolledPaintControlView(LWindow* window, double x, double y, double width, double height, int id,
                                     bool horizontal, bool vertical) {
  auto* scroll = new LCustomCocoaScrollView(QRect(0, 0, 1, 1), id);
  // The frame must be set before the visible size is read below. A frame of 200 by 100 with a
  // border of 1 leaves 198 by 98 for the document.
  SetViewFrame(scroll, x, y, width, height);
  scroll->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  // The visible part: the frame less its border (the scrollers come and go
  // with the document's size).
  QSize visible = scroll->size() - QSize(2 * scroll->frameWidth(), 2 * scroll->frameWidth());
  scroll->setSubView(NewPaintControlView(window, 0, 0, visible.width(), visible.height(), -1));
  return scroll;
}

void SetPaintViewIgnoresMouseEvents(QWidget* view, bool ignore) {
  if (auto* paintView = dynamic_cast<LCocoaPaintControlImpl*>(view)) paintView->setIgnoresMouseEvents(ignore);
}

bool PaintViewIgnoresMouseEvents(QWidget* view) {
  auto* paintView = dynamic_cast<LCocoaPaintControlImpl*>(view);
  // Null or a view of another class counts as ignoring the mouse.
  return !paintView || paintView->ignoresMouseEvents();
}

void InvalidatePaintViewRect(QWidget* view, double x, double y, double width, double height) {
  // Rounds outwards to whole points, so x 10.4 with width 5.2 marks 10 to 16. The update is queued
  // and paints later.
  if (view) view->update(QRectF(x, y, width, height).toAlignedRect());
}

bool IsPaintViewMouseDown(QWidget* view) {
  auto* base = dynamic_cast<LCocoaViewBase*>(view);
  return base && base->isMouseDown();
}

bool IsPaintViewUnderMouse(QWidget* view) {
  // Tests only the view's own rectangle, so another window covering it makes no difference.
  return view && view->isVisible() && view->rect().contains(view->mapFromGlobal(QCursor::pos()));
}

void SetViewMouseHandler(QWidget* view, LMouseHandler* handler) {
  if (auto* base = dynamic_cast<LCocoaViewBase*>(view)) base->setMouseHandler(handler);
}

bool HasMouseCapture(const LMouseHandler* handler) {
  // The null test matters when nobody holds the capture, as null must not count as a match.
  return handler && LCocoaMouseCaptureImpl::sharedMouseCapture()->getCapture() == handler;
}

QWidget* ScrollViewDocument(QWidget* view) {
  auto* scroll = dynamic_cast<LCustomCocoaScrollView*>(view);
  return scroll ? scroll->documentView() : nullptr;
}
