// The radio group container: enabling and disabling its buttons as a set.
#include "toolkit/cocoa/LCocoaRadioButtonGroupImpl.h"

#include <QEvent>
#include <algorithm>

LCocoaRadioButtonGroupImpl::LCocoaRadioButtonGroupImpl(const QRect& frame, QWidget* parent) : QWidget(parent) {
  setGeometry(frame);
  // Transparent: the group draws nothing and lies under the window's other
  // controls, so only its buttons take clicks.
  setAttribute(Qt::WA_NoSystemBackground);
  lower();
  if (parent) parent->installEventFilter(this);
}

bool LCocoaRadioButtonGroupImpl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) resize(parentWidget()->size());
  return false;
}

void LCocoaRadioButtonGroupImpl::setEnabled(bool enabled) {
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
