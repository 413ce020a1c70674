#include "toolkit/cocoa/LCocoaView.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

#include "toolkit/cocoa/LAssociatedData.h"

void SetViewTag(QWidget* view, int tag) {
  LAssociatedData::setData(static_cast<uint64_t>(static_cast<int64_t>(tag)), view, &kAssocViewTagKey);
}

int GetViewTag(QWidget* view) {
  if (!HasViewTag(view)) return -1;
  return static_cast<int>(static_cast<int64_t>(LAssociatedData::getDataForObject(view, &kAssocViewTagKey)));
}

bool HasViewTag(QWidget* view) { return LAssociatedData::hasData(view, &kAssocViewTagKey); }

LWindow* GetViewLWindow(QObject* view) {
  return reinterpret_cast<LWindow*>(
      static_cast<uintptr_t>(LAssociatedData::getDataForObject(view, &kAssocViewToWindowKey)));
}

void SetViewLWindow(QObject* view, LWindow* window) {
  LAssociatedData::setData(reinterpret_cast<uintptr_t>(window), view, &kAssocViewToWindowKey);
}

bool IsViewInSuperview(QWidget* view) { return view && view->parentWidget() != nullptr; }

QList<QWidget*> Subviews(QWidget* view) {
  QList<QWidget*> subviews;
  if (!view) return subviews;
  for (QObject* child : view->children()) {
    auto* widget = dynamic_cast<QWidget*>(child);
    if (widget && !widget->isWindow()) subviews.append(widget);
  }
  return subviews;
}

double GetViewBackingScale(QWidget* view) {
  QScreen* screen = view ? view->screen() : nullptr;
  if (!screen && qGuiApp) screen = QGuiApplication::primaryScreen();
  double scale = screen ? screen->devicePixelRatio() : 1.0;
  return scale < 1.0 ? 1.0 : scale;
}

QRect AlignRectToPoints(const QRectF& rect) {
  int left = static_cast<int>(std::lround(rect.left()));
  int top = static_cast<int>(std::lround(rect.top()));
  int right = static_cast<int>(std::lround(rect.left() + rect.width()));
  int bottom = static_cast<int>(std::lround(rect.top() + rect.height()));
  return QRect(left, top, right - left, bottom - top);
}
