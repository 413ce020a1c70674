// The holder of the application's main menu (a QMenuBar or QMenu) and the
// operations on menus that the window core needs. A command item is a menu
// action that carries a command id.
#pragma once
#include <QPointer>
#include <QWidget>

class QAction;

class LCocoaMenuImpl {
 public:
  // The main menu; null until the main window has built it.
  static QWidget* mainMenu();
  static void setMainMenu(QWidget* menu);
  // Enables or disables every command item of the menu and its submenus.
  static void enableItems(QWidget* menu, bool enable);
  // The command id of an item; -1 for items without one (submenus,
  // separators).
  static int itemCommand(const QAction* item);
  static void setItemCommand(QAction* item, int command);
};
