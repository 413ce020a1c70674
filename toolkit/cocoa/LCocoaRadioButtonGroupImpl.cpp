// The radio group container: enabling and disabling its buttons as a set.
#include "toolkit/cocoa/LCocoaRadioButtonGroupImpl.h"

#include <QChildEvent>
#include <QEvent>
#include <algorithm>

// Lays a see-through container over its parent that takes clicks only where its visible direct
// children lie. Child events and the event filter keep that area up to date as children come, go,
// move or resize. setEnabled switches the children as a set and leaves alone those that were
// disabled beforehand.
LCocoaRadioButtonGroupImpl::LCocoaRadioButtonGroupImpl(const QRect& frame, QWidget* parent) : QWidget(parent) {
  setGeometry(frame);
  // Transparent: the group draws nothing and lies under the window's other
  // controls, so only its buttons take clicks.
  setAttribute(Qt::WA_NoSystemBackground);
  lower();
  if (parent) parent->installEventFilter(this);
  updateMouseArea();
}

void LCocoaRadioButtonGroupImpl::updateMouseArea() {
  QRegion area;
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (!child->isHidden()) area += child->geometry();
  // Qt takes an empty mask as no mask, so a group without visible children lets the mouse through
  // by this attribute instead.
  setAttribute(Qt::WA_TransparentForMouseEvents, area.isEmpty());
  if (!area.isEmpty()) setMask(area);
}

void LCocoaRadioButtonGroupImpl::childEvent(QChildEvent* event) {
  QWidget::childEvent(event);
  if (event->added() && event->child()->isWidgetType()) event->child()->installEventFilter(this);
  updateMouseArea();
}

bool LCocoaRadioButtonGroupImpl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    resize(parentWidget()->size());
  } else if (watched != parentWidget()) {
    QEvent::Type type = event->type();
    if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide)
      updateMouseArea();
  }
  return false;
}

void LCocoaRadioButtonGroupImpl::setEnabled(bool enabled) {
  // A second disabling call must stop here: it would find the children already disabled, record
  // them all as such, and the next enabling would then skip them.
  if (enabled == bEnabled) return;
  bEnabled = enabled;
  const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  if (!enabled) {
    arrDisabledChildren.clear();
    for (QWidget* child : children) {
      if (child->QWidget::isEnabled())
        child->QWidget::setEnabled(false);
      else
        arrDisabledChildren.push_back(child);
    }
  } else {
    for (QWidget* child : children)
      if (std::find(arrDisabledChildren.begin(), arrDisabledChildren.end(), child) == arrDisabledChildren.end())
        child->QWidget::setEnabled(true);
  }
  update();
}
