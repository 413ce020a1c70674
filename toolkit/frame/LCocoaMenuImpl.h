// The toolkit's menu layer over Qt menus. It has no instances: every
// operation takes the menu (a QMenu, or the QMenuBar that is the main
// window's main menu) or the item to work on, so the portable code holds
// plain native menus and asks this class to build, search and change them.
// An item carries its command id as its tag; choosing it routes the command
// to the right window (handleItemClick). Titles pass through the caption
// clean-up ("&&" gives "&", a single "&" is dropped, cut at a tab). The
// header takes menus and items as opaque handles, so portable files can use
// it without Qt.
//
// "Items with the command" are searched depth-first (an item before its own
// submenu, then the next item); command -1 never matches.
#pragma once
#include <cstdint>

#include "foundation/LContainers.h"
#include "foundation/LString.h"
#include "toolkit/LNativeHandles.h"

class QKeySequence;
class LWindow;
class LPaintControl;
struct LKey;

class LCocoaMenuImpl {
 public:
  // The main menu; null until the main window has built it.
  static LNativeView mainMenu();
  static void setMainMenu(LNativeView menu);
  // The application's Help menu (a submenu of the main menu), null when none.
  static LNativeMenu helpMenu();
  static void setHelpMenu(LNativeMenu menu);
  // A menu bar at the top of the window (above its toolbar), made the
  // window's main menu; the window owns it. Null when the window has no
  // native window.
  static LNativeMenu createMainMenuBar(LWindow* window);
  // The strip above the window's content view that holds its menu bar and
  // its toolbar, one above the other; made when the window has none.
  static LNativeView windowHeader(LNativeWindow window);

  // Creating menus and items.
  // A new pop-up menu with the cleaned title; the caller owns it (releaseMenu).
  // The window is not stored here (LPopupMenu records the owner).
  static LNativeMenu createMenu(const char* title, LWindow* window);
  // Deletes a menu made by createMenu or createMainMenuBar; nothing for one
  // that is already gone.
  static void releaseMenu(LNativeMenu menu);
  // The window that owns the menu's items (recorded by setMenuOwner; a
  // submenu without one asks the menu it hangs in).
  static void setMenuOwner(LNativeMenu menu, LWindow* window);
  static LWindow* menuOwner(LNativeMenu menu);
  // A new item, not yet in a menu: cleaned title, enabled, tag = the command;
  // a negative command gives tag -1 and an item that sends nothing.
  static LNativeMenuItem createItem(int command, const char* title);
  static LNativeMenuItem addItem(LNativeMenu menu, int command, const char* title);
  // The same with the key equivalent of the key shown and active.
  static LNativeMenuItem addItem(LNativeMenu menu, int command, const char* title, const LKey& shortcut);
  static LNativeMenuItem insertItem(LNativeMenu menu, int command, int index, const char* title);
  // At the anchor's place in the anchor's menu; the new item, null without
  // an anchor.
  static LNativeMenuItem insertItemBefore(LNativeMenu menu, int command, int beforeCommand, const char* title);
  // Right after the anchor in the anchor's menu; returns the anchor item,
  // null without one. Nothing is inserted for an anchor at the top level of
  // the searched menu.
  static LNativeMenuItem insertItemAfter(LNativeMenu menu, int command, int afterCommand, const char* title);
  // Appends an item with the cleaned title holding the submenu (tag -1). A
  // submenu that already hangs in a menu is copied; otherwise the menu takes
  // it over (it is deleted with the menu).
  static LNativeMenuItem addSubmenu(LNativeMenu menu, const char* title, LNativeMenu submenu);
  // The first item with the command gets the submenu, which takes its title;
  // null when there is none. Inside the main menu during a modal state the
  // modal state is left and entered again around the change.
  static LNativeMenuItem addSubmenuToItem(LNativeMenu menu, int command, LNativeMenu submenu);
  static void addSeparator(LNativeMenu menu);
  static void insertSeparator(LNativeMenu menu, int index);
  static void insertSeparator(LNativeMenu menu, int index, int command);
  static void insertSeparatorBefore(LNativeMenu menu, int beforeCommand);
  static void insertSeparatorBefore(LNativeMenu menu, int beforeCommand, int separatorCommand);
  // A copy of the menu and its submenus (titles, tags, states, shortcuts,
  // images, tool tips); the caller owns it.
  static LNativeMenu copyMenu(LNativeMenu menu);
  // Appends copies of every item of one menu to the end of another.
  static void appendItemCopies(LNativeMenu menu, LNativeMenu from);

  // Searching and reading.
  static LNativeMenuItem findFirstItem(LNativeMenu menu, int command);
  // Appends every item with the command; nothing for a null list.
  static void findItems(LNativeMenu menu, int command, LVector<LNativeMenuItem>* items);
  static LNativeMenu getSubmenu(LNativeMenu menu, int index);
  // Index of the first top-level item with the command, -1 when none.
  static int getSubmenuIndex(LNativeMenu menu, int command);
  // The submenu of the first top-level item with the cleaned title.
  static LNativeMenu getSubmenu(LNativeMenu menu, const char* title);
  static void getTitle(LNativeMenu menu, char title[kShortTextSize]);
  static int getItemCount(LNativeMenu menu);
  static bool getItemTitle(LNativeMenu menu, int command, char title[kShortTextSize]);
  static bool getItemTitleAtIndex(LNativeMenu menu, int index, char title[kShortTextSize]);
  static bool isItemEnabled(LNativeMenu menu, int command);
  static bool isItemChecked(LNativeMenu menu, int command);
  // The key equivalent of a key: its character (lower-case letters; the
  // private-use characters of function and arrow keys) and the modifier bits
  // of LKey that go with it.
  static void getKeyEquivalentForLKey(const LKey& key, uint16_t* equivalent, uint32_t* modifierMask);
  // The same as a Qt key sequence (Command is Ctrl, Option Alt, Control Meta).
  static QKeySequence keySequenceForLKey(const LKey& key);
  // The shortcut as users of this desktop read it ("Ctrl+Shift+A"); empty
  // for the key 0.
  static void getShortcutText(const LKey& key, char text[kShortTextSize]);

  // Changing.
  // Removes every item with the command; true when one was found.
  static bool removeItem(LNativeMenu menu, int command);
  // Removes items with the command from the menu being walked and its
  // submenus; -1 does nothing.
  static void deleteItem(LNativeMenu menu, int command);
  static void removeSubmenu(LNativeMenu menu, LNativeMenu submenu);
  static void removeSubmenu(LNativeMenu menu, const char* title);
  static void clearMenu(LNativeMenu menu);
  static void setTitle(LNativeMenu menu, const char* title);
  static void setItemTitle(LNativeMenu menu, int command, const char* title);
  // The item shows the image (a copy of it); null removes the image.
  static void setItemImage(LNativeMenuItem item, LNativeImage image);
  static void setItemImage(LNativeMenu menu, int command, LNativeImage image);
  static void setItemToolTip(LNativeMenu menu, int command, const char* text);
  static void setItemShortcut(LNativeMenu menu, int command, const LKey& shortcut);
  static void enableItem(LNativeMenu menu, int command, bool enable);
  // Every top-level item of the menu (not the items of its submenus).
  static void enableItems(LNativeView menu, bool enable);
  static void showItem(LNativeMenu menu, int command, bool visible);
  // The first item with the command is checked or unchecked.
  static void checkItem(LNativeMenu menu, int command, bool check);
  // Keyboard access: every shown item of the menu and its submenus gets a
  // mnemonic of its own (Alt and the underlined letter), first letters of
  // words first; a submenu assigns them again whenever it opens. Titles
  // read back without the mark.
  static void assignMnemonics(LNativeMenu menu);

  // The command id of an item; -1 for items without one (submenus,
  // separators without a command).
  static int itemCommand(const QAction* item);
  static void setItemCommand(QAction* item, int command);

  // Pop-up state: the window (or paint control) that receives the commands
  // of the pop-up menu being shown.
  static void setCurrentPopupMenuWindow(LWindow* window);
  static LWindow* currentPopupMenuWindow();
  static void setCurrentPopupMenuPaintControl(LPaintControl* control);
  static LPaintControl* currentPopupMenuPaintControl();
  // Shows the menu with its top-left corner at the point (points, global
  // desktop coordinates) and returns when it has closed, after the chosen
  // item's command has run.
  static void popUpContextMenu(LNativeMenu menu, int x, int y);
  // The menu's size in points.
  static void getMenuSize(LNativeMenu menu, int* width, int* height);
  // The mouse position in points.
  static void getCursorPosition(int* x, int* y);
  // A point in a view's pixels, in points of the desktop.
  static void mapViewPointToScreen(LNativeView view, int* x, int* y);
  // Routes a chosen item to its window as a command (see the source).
  static void handleItemClick(LNativeMenuItem item);
  // Items stay active while a modal loop runs.
  static bool worksWhenModal() { return true; }
};

// Sends a command to a window when a menu is about to open.
class LMainMenuDelegate {
 public:
  // Watches the menu; the delegate must outlive it or be detached.
  void attach(LNativeMenu menu);
  LWindow* llibWindow() const { return pWindow; }
  void setLlibWindow(LWindow* window) { pWindow = window; }
  int menuOpeningCommand() const { return _menuOpeningCommand; }
  void setMenuOpeningCommand(int command) { _menuOpeningCommand = command; }
  // The menu opens: the command goes to the window when both are set.
  void menuNeedsUpdate(LNativeMenu menu);

 private:
  LWindow* pWindow = nullptr;
  int _menuOpeningCommand = 0;  // sent when the menu opens; 0 sends nothing
};
