// The paint view and the native services of paint views.
#include "toolkit/views/LCocoaPaintControlImpl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <cmath>

#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaView.h"
#include "toolkit/views/LCocoaPaintServices.h"
#include "toolkit/views/LPaintControl.h"

LCocoaPaintControlImpl::LCocoaPaintControlImpl(const QRect& frame, LWindow* window) : QWidget(nullptr) {
  setGeometry(frame);
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  SetViewLWindow(this, window);
}

LPaintControl* LCocoaPaintControlImpl::paintControl() const {
  return GetPaintControlOfView(const_cast<LCocoaPaintControlImpl*>(this));
}

void LCocoaPaintControlImpl::toPixels(const QPointF& position, int* x, int* y) const {
  double scale = devicePixelRatioF();
  *x = static_cast<int>(std::floor(position.x() * scale));
  *y = static_cast<int>(std::floor(position.y() * scale));
}

void LCocoaPaintControlImpl::paintEvent(QPaintEvent* event) {
  LPaintControl* control = paintControl();
  if (!control) return;
  double scale = std::max(1.0, devicePixelRatioF());
  control->NoteBackingScale(scale);
  QPainter painter(this);
  painter.scale(1 / scale, 1 / scale);
  LPaintContext context;
  context.context = &painter;
  context.view = this;
  QRectF dirty = QRectF(event->rect()).adjusted(0, 0, 0, 0);
  context.rect = {dirty.x() * scale - control->GetOriginX(), dirty.y() * scale - control->GetOriginY(),
                  dirty.width() * scale, dirty.height() * scale};
  if (control->dimWhenDisabled && !isEnabled()) painter.setOpacity(0.5);
  if (control->cornerRadius) {
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(1, 1, width() * scale - 2, height() * scale - 2), control->cornerRadius,
                           control->cornerRadius);
    painter.setClipPath(rounded);
  }
  context.baseTransform = context.GetTransform();
  control->OnPaint(&context);
}

void LCocoaPaintControlImpl::resizeEvent(QResizeEvent*) {
  LPaintControl* control = paintControl();
  if (!control) return;
  double scale = devicePixelRatioF();
  control->width = static_cast<int32_t>(std::lround(width() * scale));
  control->height = static_cast<int32_t>(std::lround(height() * scale));
  control->OnSize();
}

void LCocoaPaintControlImpl::showEvent(QShowEvent*) {
  if (LPaintControl* control = paintControl()) control->OnShow(true);
}

void LCocoaPaintControlImpl::hideEvent(QHideEvent*) {
  if (LPaintControl* control = paintControl()) control->OnShow(false);
}

void LCocoaPaintControlImpl::enterEvent(QEnterEvent*) {
  LPaintControl* control = paintControl();
  if (control && control->mouseHandler.view) control->mouseHandler.MouseEnter();
}

void LCocoaPaintControlImpl::leaveEvent(QEvent*) {
  LPaintControl* control = paintControl();
  if (control && control->mouseHandler.view) control->mouseHandler.MouseLeave();
}

void LCocoaPaintControlImpl::mousePressEvent(QMouseEvent* event) {
  LPaintControl* control = paintControl();
  if (!control || !control->mouseHandler.view) return;
  int x, y;
  toPixels(event->position(), &x, &y);
  bool controlKey = event->modifiers() & Qt::MetaModifier;
  if (event->button() == Qt::LeftButton) control->mouseHandler.LeftDown(x, y, controlKey);
  if (event->button() == Qt::RightButton) control->mouseHandler.RightDown(x, y);
}

void LCocoaPaintControlImpl::mouseReleaseEvent(QMouseEvent* event) {
  LPaintControl* control = paintControl();
  if (!control || !control->mouseHandler.view) return;
  int x, y;
  toPixels(event->position(), &x, &y);
  bool controlKey = event->modifiers() & Qt::MetaModifier;
  if (event->button() == Qt::LeftButton) control->mouseHandler.LeftUp(x, y, controlKey);
  if (event->button() == Qt::RightButton) control->mouseHandler.RightUp(x, y);
}

void LCocoaPaintControlImpl::mouseMoveEvent(QMouseEvent* event) {
  LPaintControl* control = paintControl();
  if (!control || !control->mouseHandler.view) return;
  int x, y;
  toPixels(event->position(), &x, &y);
  if (event->buttons() & Qt::LeftButton)
    control->mouseHandler.MouseDrag(x, y);
  else
    control->mouseHandler.MouseMove(x, y, ViewHasMouseCapture(this));
}

void LCocoaPaintControlImpl::mouseDoubleClickEvent(QMouseEvent* event) {
  LPaintControl* control = paintControl();
  if (!control || !control->mouseHandler.view) return;
  int x, y;
  toPixels(event->position(), &x, &y);
  if (event->button() == Qt::LeftButton) control->mouseHandler.DoubleClick(x, y);
}

void LCocoaPaintControlImpl::wheelEvent(QWheelEvent* event) {
  LPaintControl* control = paintControl();
  if (!control || !control->mouseHandler.view) return;
  int x, y;
  toPixels(event->position(), &x, &y);
  QPoint delta = event->angleDelta();
  if (delta.y()) control->mouseHandler.Wheel(x, y, delta.y());
  if (delta.x()) control->mouseHandler.HorizontalWheel(x, y, delta.x());
}

void LCocoaPaintControlImpl::keyPressEvent(QKeyEvent* event) {
  LPaintControl* control = paintControl();
  QString text = event->text();
  uint32_t key = text.isEmpty() ? 0 : text.at(0).unicode();
  if (!control || !key) return QWidget::keyPressEvent(event);
  bool handled = event->isAutoRepeat() ? control->OnKeyRepeat(key) : control->OnKeyDown(key);
  if (!handled && !(event->modifiers() & Qt::ControlModifier) && key <= 255) handled = control->OnChar(key);
  if (!handled) QWidget::keyPressEvent(event);
}

void LCocoaPaintControlImpl::keyReleaseEvent(QKeyEvent* event) {
  LPaintControl* control = paintControl();
  QString text = event->text();
  uint32_t key = text.isEmpty() ? 0 : text.at(0).unicode();
  if (!control || !key || event->isAutoRepeat() || !control->OnKeyUp(key)) QWidget::keyReleaseEvent(event);
}

QWidget* NewPaintControlView(LWindow* window, int x, int y, int width, int height, int id) {
  auto* view = new LCocoaPaintControlImpl(QRect(x, y, width, height), window);
  SetViewTag(view, id);
  return view;
}

bool IsPaintControlView(QWidget* view) { return dynamic_cast<LCocoaPaintControlImpl*>(view) != nullptr; }

bool PaintViewIgnoresMouseEvents(QWidget* view) {
  auto* paintView = dynamic_cast<LCocoaPaintControlImpl*>(view);
  return !paintView || paintView->ignoresMouseEvents();
}

void InvalidatePaintViewRect(QWidget* view, double x, double y, double width, double height) {
  if (view) view->update(QRectF(x, y, width, height).toAlignedRect());
}
