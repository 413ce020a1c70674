#include "toolkit/frame/LCocoaMenuImpl.h"

#include <QAction>
#include <QPointer>
#include <QWidget>
#include <QMenu>
#include <QVariant>

namespace {

QPointer<QWidget>& MainMenuHolder() {
  static QPointer<QWidget> menu;
  return menu;
}

const char kCommandProperty[] = "pwCommand";

void EnableActions(const QList<QAction*>& actions, bool enable) {
  for (QAction* action : actions) {
    if (QMenu* submenu = action->menu()) EnableActions(submenu->actions(), enable);
    if (LCocoaMenuImpl::itemCommand(action) >= 0) action->setEnabled(enable);
  }
}

}  // namespace

LNativeView LCocoaMenuImpl::mainMenu() { return MainMenuHolder().data(); }

void LCocoaMenuImpl::setMainMenu(LNativeView menu) { MainMenuHolder() = menu; }

void LCocoaMenuImpl::enableItems(LNativeView menu, bool enable) {
  if (menu) EnableActions(menu->actions(), enable);
}

int LCocoaMenuImpl::itemCommand(const QAction* item) {
  if (!item || item->isSeparator() || item->menu()) return -1;
  QVariant value = item->property(kCommandProperty);
  return value.isValid() ? value.toInt() : -1;
}

void LCocoaMenuImpl::setItemCommand(QAction* item, int command) {
  if (item) item->setProperty(kCommandProperty, command);
}
