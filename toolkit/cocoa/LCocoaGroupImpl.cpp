// Group boxes and separator lines, and the view services that make them.
#include "toolkit/cocoa/LCocoaGroupImpl.h"

#include <QPainter>
#include <QPalette>

#include "toolkit/cocoa/LCocoaViewServices.h"

LCocoaGroupImpl::LCocoaGroupImpl(const QRect& frame, const char* title) {
  setGeometry(frame);
  // Clicks go through to the controls the box frames.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setTitle(title);
}

void LCocoaGroupImpl::setTitle(const char* title) {
  sTitle = title ? QString::fromUtf8(title) : QString();
  update();
}

void LCocoaGroupImpl::setTag(int tag) { SetViewTag(this, tag); }

int LCocoaGroupImpl::tag() const { return GetViewTag(const_cast<LCocoaGroupImpl*>(this)); }

void LCocoaGroupImpl::paintEvent(QPaintEvent*) {
  if (visibleRegion().isEmpty()) return;
  QPainter painter(this);
  QFont bold = font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 11 / 13);
  QFontMetrics metrics(bold);
  // The line runs through the middle of the title's first line.
  int top = sTitle.isEmpty() ? 0 : 5 + metrics.height() / 2;
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(QRect(0, top, width() - 1, height() - 1 - top));
  if (sTitle.isEmpty()) return;
  QRect titleRect(10, 5, metrics.horizontalAdvance(sTitle), metrics.height());
  painter.fillRect(titleRect.adjusted(-3, 0, 3, 0), palette().color(QPalette::Window));
  painter.setFont(bold);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignTop, sTitle);
}

LCocoaSeparatorImpl::LCocoaSeparatorImpl(const QRect& frame) { setGeometry(frame); }

void LCocoaSeparatorImpl::setTag(int tag) { SetViewTag(this, tag); }

int LCocoaSeparatorImpl::tag() const { return GetViewTag(const_cast<LCocoaSeparatorImpl*>(this)); }

void LCocoaSeparatorImpl::paintEvent(QPaintEvent*) {
  if (visibleRegion().isEmpty()) return;
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::Mid));
  int y = (height() - 1) / 2;
  painter.drawLine(0, y, width() - 1, y);
}

QWidget* NewGroupBoxView(QWidget* windowView, int x, int y, int width, int height, int id, const char* title) {
  if (!windowView) return nullptr;
  auto* box = new LCocoaGroupImpl(QRect(x, y, width, height), title);
  box->setTag(id);
  box->setParent(windowView);
  box->lower();
  box->show();
  return box;
}

QWidget* NewSeparatorView(int x, int y, int width, int height, int id) {
  auto* line = new LCocoaSeparatorImpl(QRect(x, y, width, height));
  line->setTag(id);
  return line;
}
