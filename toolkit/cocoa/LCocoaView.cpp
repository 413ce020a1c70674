// Services of every native view: the ones the portable toolkit calls
// (LCocoaViewServices.h) and those in Qt's own types.
#include "toolkit/cocoa/LCocoaView.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <cmath>

#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LAssociatedData.h"
#include "toolkit/cocoa/LCocoaChoiceServices.h"
#include "toolkit/cocoa/LCocoaMouseCaptureImpl.h"
#include "toolkit/cocoa/LCocoaNotificationCenter.h"
#include "toolkit/cocoa/LCocoaViewBase.h"
#include "toolkit/cocoa/LCocoaScrollView.h"
#include "toolkit/cocoa/LCocoaViewCommands.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"
#include "toolkit/views/LPaintControl.h"

namespace {

// The last answers of FindControlById. A list filled row by row asks for
// the same control thousands of times, and a window's scan of its subviews
// costs a type test and two tag lookups per child; an answer is used again
// while the control lives, still sits where it was found with the same tag,
// and no tag was given out since (which could have made an earlier sibling
// carry the id).
struct LFoundControl {
  QPointer<QWidget> view;     // the window view that was searched
  QPointer<QWidget> control;  // what was found in it
  int id = 0;
  uint64_t generation = 0;  // of the tags when it was found
};
constexpr size_t kFoundControls = 8;
LFoundControl gFoundControls[kFoundControls];
size_t gNextFoundControl = 0;  // the entry the next answer replaces
uint64_t gTagGeneration = 1;   // counts SetViewTag calls

}  // namespace

void SetViewTag(QWidget* view, int tag) {
  ++gTagGeneration;
  LAssociatedData::setData(static_cast<uint64_t>(static_cast<int64_t>(tag)), view, &kAssocViewTagKey);
}

int GetViewTag(QWidget* view) {
  if (!HasViewTag(view)) return -1;
  return static_cast<int>(static_cast<int64_t>(LAssociatedData::getDataForObject(view, &kAssocViewTagKey)));
}

bool HasViewTag(QWidget* view) { return LAssociatedData::hasData(view, &kAssocViewTagKey); }

LWindow* GetViewLWindow(QWidget* view) {
  return reinterpret_cast<LWindow*>(
      static_cast<uintptr_t>(LAssociatedData::getDataForObject(view, &kAssocViewToWindowKey)));
}

void SetViewLWindow(QWidget* view, LWindow* window) {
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

LWindow* GetViewParentWindow(QWidget* view) {
  auto* parent = reinterpret_cast<LWindow*>(
      static_cast<uintptr_t>(LAssociatedData::getDataForObject(view, &kAssocParentWindowKey)));
  if (!parent) return nullptr;
  // A parent destroyed or deleted since no longer owns the view it had: its
  // pointer is compared, never followed.
  QObject* parentView = LAssociatedData::getDataDirect(view, &kAssocParentViewKey);
  auto* parentWidget = qobject_cast<QWidget*>(parentView);
  if (!parentWidget || GetViewLWindow(parentWidget) != parent) return nullptr;
  return parent;
}

void SetViewParentWindow(QWidget* view, LWindow* parent) {
  LAssociatedData::setData(reinterpret_cast<uintptr_t>(parent), view, &kAssocParentWindowKey);
}

void SetViewParentView(QWidget* view, QWidget* parentView) {
  LAssociatedData::setDataDirect(parentView, view, &kAssocParentViewKey);
}

void SetViewSeenOnScreen(QWidget* view) { LAssociatedData::setData(1, view, &kAssocOnScreenSeenKey); }

bool WasViewSeenOnScreen(QWidget* view) { return LAssociatedData::getDataForObject(view, &kAssocOnScreenSeenKey) != 0; }

void SetViewPaintControl(QWidget* view, LPaintControl* control) {
  LAssociatedData::setData(reinterpret_cast<uintptr_t>(control), view, &kAssocPaintControlKey);
}

LPaintControl* GetPaintControlOfView(QWidget* view) {
  return reinterpret_cast<LPaintControl*>(
      static_cast<uintptr_t>(LAssociatedData::getDataForObject(view, &kAssocPaintControlKey)));
}

void DetachPaintControlsOfView(QWidget* view) {
  for (QWidget* widget : Subviews(view)) {
    if (LPaintControl* control = GetPaintControlOfView(widget)) control->Detach();
    DetachPaintControlsOfView(widget);
  }
}

bool IsViewShownInWindow(QWidget* view) {
  if (!IsViewInSuperview(view)) return false;
  for (QWidget* w = view; w && !w->isWindow(); w = w->parentWidget())
    if (w->isHidden()) return false;
  return true;
}

bool IsViewHidden(QWidget* view) { return view->isHidden(); }

void SetViewVisible(QWidget* view, bool visible) { view->setVisible(visible); }

bool IsViewEnabled(QWidget* view) {
  // Views of ours keep their own flag; a scroll view answers for its document.
  if (auto* base = dynamic_cast<LCocoaViewBase*>(view)) return base->isViewEnabled();
  if (auto* scroll = dynamic_cast<LCustomCocoaScrollView*>(view)) return scroll->isEnabledAll();
  return view->isEnabled();
}

void SetViewEnabled(QWidget* view, bool enabled) {
  if (auto* base = dynamic_cast<LCocoaViewBase*>(view))
    base->setViewEnabled(enabled);
  else if (auto* scroll = dynamic_cast<LCustomCocoaScrollView*>(view))
    scroll->setEnabledAll(enabled);
  else
    view->setEnabled(enabled);
}

void RedrawView(QWidget* view) { view->update(); }

void PaintViewNow(QWidget* view) { view->repaint(); }

bool ViewAcceptsFocus(QWidget* view) { return view->focusPolicy() != Qt::NoFocus; }

void AddSubview(QWidget* parent, QWidget* child) {
  child->setParent(parent);
  child->show();
}

void GetViewSize(QWidget* view, int* width, int* height) {
  *width = view->width();
  *height = view->height();
}

void SetViewFrame(QWidget* view, double x, double y, double width, double height) {
  view->setGeometry(AlignRectToPoints(QRectF(x, y, width, height)));
}

void ResetToolTips(QWidget* view) {
  for (QWidget* widget : Subviews(view)) {
    QString tip = widget->toolTip();
    if (!tip.isEmpty()) {
      widget->setToolTip(QString());
      widget->setToolTip(tip);
    }
    ResetToolTips(widget);
  }
}

namespace {

// A view whose subviews count as the window view's own: a radio group, an
// up-down input, the button row of a scrolling window.
bool HoldsWindowControls(QWidget* view) {
  return IsRadioGroupView(view) || IsUpDownView(view) || dynamic_cast<LCocoaButtonStrip*>(view);
}

QWidget* ScanForControl(QWidget* view, int id) {
  for (QWidget* widget : Subviews(view)) {
    if (HasViewTag(widget) && GetViewTag(widget) == id) return widget;
    // Radio buttons sit one level down, in their group; the number field of
    // an up-down input in the input; the buttons of a scrolling window's
    // button row in the row.
    if (HoldsWindowControls(widget))
      for (QWidget* child : Subviews(widget))
        if (HasViewTag(child) && GetViewTag(child) == id) return child;
  }
  return nullptr;
}

// Whether a remembered answer still holds.
bool StillFound(const LFoundControl& found, QWidget* view, int id) {
  QWidget* control = found.control.data();
  if (found.view.data() != view || found.id != id || found.generation != gTagGeneration || !control ||
      control->isWindow())
    return false;
  QWidget* parent = control->parentWidget();
  if (!parent) return false;
  if (parent != view && (parent->parentWidget() != view || parent->isWindow() || !HoldsWindowControls(parent)))
    return false;
  // Tags change only through SetViewTag, which a changed generation shows.
  return true;
}

}  // namespace

QWidget* FindControlById(QWidget* view, int id) {
  if (!view) return nullptr;
  for (const LFoundControl& found : gFoundControls)
    if (StillFound(found, view, id)) return found.control.data();
  QWidget* control = ScanForControl(view, id);
  if (control) {
    gFoundControls[gNextFoundControl] = {view, control, id, gTagGeneration};
    gNextFoundControl = (gNextFoundControl + 1) % kFoundControls;
  }
  return control;
}

void PostWindowDestroyNotification(QWidget* view) {
  LCocoaNotificationCenter::postNotificationName(kLMacWindowDestroyNotification, view);
}

bool ViewHasMouseCapture(QWidget* view) {
  LCocoaMouseCaptureImpl* capture = LCocoaMouseCaptureImpl::sharedMouseCapture();
  return capture->getCapture() && capture->captureView() == view;
}

void ReleaseMouseCapture() { LCocoaMouseCaptureImpl::sharedMouseCapture()->releaseCapture(); }

void SetViewCommandId(QWidget* view, int command, const void* key) {
  LWindowSpecific::setCommandId(view, command, key);
}
