// One-column scrolling menus (LCocoaScrollingMenu.h).
#include "toolkit/cocoa/LCocoaScrollingMenu.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QProxyStyle>

namespace {

// The application's style, except that menus scroll instead of wrapping
// into columns.
class ScrollingMenuStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_Menu_Scrollable) return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

}  // namespace

void LimitVisibleItems(QMenu* menu, int items) {
  if (!menu) return;
  const QList<QAction*> actions = menu->actions();
  if (items <= 0 || actions.size() <= items) return;
  const QRect first = menu->actionGeometry(actions.first());
  // The menu's own margins above the first item and below the last.
  const int margins = menu->sizeHint().height() - (menu->actionGeometry(actions.last()).bottom() + 1 - first.top());
  menu->setMaximumHeight(margins + items * first.height());
}

void UseOneScrollingColumn(QMenu* menu) {
  if (!menu) return;
  // One style object for every such menu, owned by the application so that
  // it goes before the application does.
  static QPointer<ScrollingMenuStyle> style;
  if (!style) {
    style = new ScrollingMenuStyle;  // owned by the application object
    style->setParent(qApp);
  }
  menu->setStyle(style);
}
