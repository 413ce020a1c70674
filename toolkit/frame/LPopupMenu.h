// Menu holders: LPopupMenu is the portable handle of one native menu (a
// context menu built on the spot, the toolbar's drop-down menu, or the
// application's main menu), with the window that owns it and that window's
// accelerator table for the shortcuts of its items. Static menu tables
// (LMenuTableRow) build a window's menus; the main menu's items are changed
// by command id; pop-up menus are shown at a point kept on the screen.
#pragma once
#include <cstdint>

#include "toolkit/LKey.h"
#include "toolkit/LNativeHandles.h"

class LToolBar;
class LWindow;

// One row of a static menu table. command > 0 with a title: an item (its
// shortcut from the accelerator table, else the image imageId when above 0);
// command < -1 with a title: the item of the negated command, never an
// image; -1 with a title opens a submenu that the following rows fill; -1
// without a title ends the innermost submenu; 0 or more without a title is a
// separator; other rows are skipped.
struct LMenuTableRow {
  int command;
  const char* title;
  int imageId;
};

class LPopupMenu {
 public:
  LPopupMenu() = default;
  ~LPopupMenu();
  LPopupMenu(const LPopupMenu&) = delete;
  LPopupMenu& operator=(const LPopupMenu&) = delete;

  // A new native menu with the title, owned by the window (null for none).
  void Create(LWindow* window, const char* title);
  // Appends an item; the first accelerator entry with the command gives its
  // shortcut.
  LNativeMenuItem AddItem(int command, const char* title);
  // With a non-zero key, the item with that shortcut; else AddItem.
  LNativeMenuItem AddItemWithShortcut(int command, const char* title, const LKey& key);
  void AddSeparator();
  // Hangs (a copy of) the other holder's menu under the title. With merge,
  // an existing submenu of that title gives its items to the end of the new
  // one and is removed first.
  void AddSubmenu(LPopupMenu* submenu, const char* title, bool merge);
  void EnableItem(int command, bool enabled);
  void CheckItem(int command, bool checked);
  // Checks the item (the default item of a context menu).
  void SetItemCheckMark(int command);
  // Releases the native menu.
  void Destroy();

  // Reading tables.
  void AddTableItem(int command, const char* title, const LKeyToCommandMap* keys, uint64_t keyCount, int imageId);
  // One row at the outermost level; the index of the next row to read.
  int AddSubmenuFromTable(const LMenuTableRow* rows, int index, int rowCount, const LKeyToCommandMap* keys,
                          uint64_t keyCount);
  // The rows of one submenu up to its end row; *index continues after it.
  void AddItemsFromTable(const LMenuTableRow* rows, int* index, int rowCount, const LKeyToCommandMap* keys,
                         uint64_t keyCount);
  // Shows the menu at a point (global pixels when screenCoordinates, else
  // pixels of the view, the window's content view when null) kept 10 points
  // inside the screen; returns when it has closed.
  static void TrackAt(LPopupMenu* holder, LWindow* window, LNativeView view, bool screenCoordinates, int x, int y);

  bool flag = false;  // set by the creators of context menus; not read
  LNativeMenu menu = nullptr;
  LWindow* pWindow = nullptr;                // the owning window, none for context menus
  const LKeyToCommandMap* keyMap = nullptr;  // the shortcuts of the items, none for context menus
  uint64_t keyCount = 0;                     // entries of keyMap
};

// The process-wide main-menu holder; its menu is the main window's menu bar.
LPopupMenu& GetMainMenuHolder();
// Gives the window a menu bar and makes it the main menu.
void CreateMainMenu(LWindow* window);
// The main menu itself, or (for "Help") the application's Help menu, or its
// top-level submenu of the (cleaned) title; null when none.
LNativeMenu FindMainMenuSubmenu(LPopupMenu* holder, const char* title);
// Reads a whole table into the holder: every submenu of the table.
void AddMenuTable(LPopupMenu* holder, const LMenuTableRow* rows, int rowCount, const LKeyToCommandMap* keys,
                  uint64_t keyCount);
// Shows the menu at the mouse (its right edge there with alignRight).
void TrackPopupMenuAtCursor(LWindow* window, LPopupMenu* holder, bool alignRight);
// Shows the menu of a toolbar drop-down below the window's toolbar item of
// the command, its left edge at the item's, as a drop-down button's menu
// opens; at the mouse when the toolbar has no such item.
void TrackPopupMenuBelowToolbarItem(LWindow* window, LToolBar* toolbar, int command, LPopupMenu* holder);
// The pop-up position of a menu of the size at the point, kept 10 points
// inside the screen frame; all in points, y downwards.
void KeepMenuOnScreen(double frameX, double frameY, double frameWidth, double frameHeight, int menuWidth,
                      int menuHeight, int* x, int* y);

// Operations on the main menu by command id.
void EnableMainMenuItem(int command, bool enabled);
bool IsMainMenuItemEnabled(int command);
// The list ends with 0.
void EnableMainMenuItems(const int* commands, bool enabled);
void EnableMainMenuItemRange(int first, int last, bool enabled);
// Unchecks first to last, then checks the command.
void CheckMainMenuRadioItem(int first, int last, int command);
bool RemoveMainMenuItem(int command);
void SetMainMenuItemToolTip(int command, const char* text);
void InsertMainMenuItemBefore(int command, int anchorCommand, const char* title);
void InsertMainMenuItemAfter(int command, int anchorCommand, const char* title);
void InsertMainMenuSeparator(int anchorCommand, int separatorCommand);
void SetMainMenuItemTitle(int command, const char* title);
void SetMainMenuItemShortcut(int command, const LKeyToCommandMap* keys, uint64_t keyCount);
void SetMainMenuItemTitleAndShortcut(int command, const char* title, const LKeyToCommandMap* keys, uint64_t keyCount);
// Does nothing; the list windows call it after copying their table.
void EmptyMenuHook();
