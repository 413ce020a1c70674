// The holder of the application's main menu (a QMenuBar or QMenu) and the
// operations on menus that the window core needs. A command item is a menu
// action that carries a command id. The header takes the menu as an opaque
// handle, so the portable modal section can use it without Qt.
#pragma once
#include "toolkit/LNativeHandles.h"

class QAction;

class LCocoaMenuImpl {
 public:
  // The main menu; null until the main window has built it.
  static LNativeView mainMenu();
  static void setMainMenu(LNativeView menu);
  // Enables or disables every command item of the menu and its submenus.
  static void enableItems(LNativeView menu, bool enable);
  // The command id of an item; -1 for items without one (submenus,
  // separators).
  static int itemCommand(const QAction* item);
  static void setItemCommand(QAction* item, int command);
};
