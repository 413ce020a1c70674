// Menu holders, the menu-table reader, the main menu's operations by command
// id and the placement of pop-up menus. The native work is LCocoaMenuImpl's.
#include "toolkit/frame/LPopupMenu.h"

#include <cstdio>
#include <cstring>

#include "foundation/LSystemUtils.h"
#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaToolkitServices.h"
#include "toolkit/frame/LCocoaMenuImpl.h"
#include "toolkit/frame/LToolBar.h"
#include "toolkit/views/LGuiImage.h"

namespace {

// Submenu nesting while a table is read; 0 at the outermost level.
int gTableDepth = 0;

// A linear search in which the first entry for a command wins. A null table yields null whatever
// the count, so callers may pass both through unchecked.
const LKeyToCommandMap* FindKeyEntry(const LKeyToCommandMap* keys, uint64_t keyCount, int command) {
  for (uint64_t i = 0; keys && i < keyCount; ++i)
    if (keys[i].nCommand == command) return &keys[i];
  return nullptr;
}

// The main menu while it exists (it goes with the main window).
LNativeMenu MainMenu() { return LCocoaMenuImpl::mainMenu(); }

}  // namespace

// A holder releases whatever handle it still has, so code that passes its menu on to another owner
// must null the member first, as AddSubmenuFromTable does with its temporary holder.
LPopupMenu::~LPopupMenu() { Destroy(); }

// Expects an empty holder: the handle is overwritten here, so a holder already in use goes through
// Destroy first, as CreateMainMenu does.
void LPopupMenu::Create(LWindow* window, const char* title) {
  menu = LCocoaMenuImpl::createMenu(title, window);
  pWindow = window;
  LCocoaMenuImpl::setMenuOwner(menu, window);
}

// Looks the shortcut up in the holder's own keyMap, not in a table passed by a caller;
// AddTableItem does its own lookup before it comes here.
LNativeMenuItem LPopupMenu::AddItem(int command, const char* title) {
  if (const LKeyToCommandMap* entry = FindKeyEntry(keyMap, keyCount, command))
    return LCocoaMenuImpl::addItem(menu, command, title, entry->key);
  return LCocoaMenuImpl::addItem(menu, command, title);
}

LNativeMenuItem LPopupMenu::AddItemWithShortcut(int command, const char* title, const LKey& key) {
  // A key code of 0 means no explicit shortcut, so the item can still get one from the holder's
  // keyMap.
  if (key.nKey == 0) return AddItem(command, title);
  return LCocoaMenuImpl::addItem(menu, command, title, key);
}

void LPopupMenu::AddSeparator() { LCocoaMenuImpl::addSeparator(menu); }

void LPopupMenu::AddSubmenu(LPopupMenu* submenu, const char* title, bool merge) {
  if (!menu || !submenu || !submenu->menu) return;
  // The other holder keeps its own menu: a copy hangs here.
  LNativeMenu copy = LCocoaMenuImpl::copyMenu(submenu->menu);
  // The lookup runs before the new submenu is attached, so it can find only an older one of that
  // title. The old items are copied over before that submenu is removed, since they are read from
  // it.
  if (merge) {
    if (LNativeMenu old = LCocoaMenuImpl::getSubmenu(menu, title)) {
      LCocoaMenuImpl::appendItemCopies(copy, old);
      LCocoaMenuImpl::removeSubmenu(menu, old);
    }
  }
  LCocoaMenuImpl::addSubmenu(menu, title, copy);
}

void LPopupMenu::EnableItem(int command, bool enabled) { LCocoaMenuImpl::enableItem(menu, command, enabled); }

void LPopupMenu::CheckItem(int command, bool checked) { LCocoaMenuImpl::checkItem(menu, command, checked); }

void LPopupMenu::SetItemCheckMark(int command) { LCocoaMenuImpl::checkItem(menu, command, true); }

// Nulling the handle lets the destructor run after an explicit Destroy without releasing the same
// menu twice. The window and the key table stay set, so the holder can be filled again.
void LPopupMenu::Destroy() {
  LCocoaMenuImpl::releaseMenu(menu);
  menu = nullptr;
}

void LPopupMenu::AddTableItem(int command, const char* title, const LKeyToCommandMap* keys, uint64_t count,
                              int imageId) {
  // A shortcut takes precedence over a picture: a command found in the table returns here and its
  // imageId is ignored.
  if (const LKeyToCommandMap* entry = FindKeyEntry(keys, count, command)) {
    AddItemWithShortcut(command, title, entry->key);
    return;
  }
  if (imageId < 1) {
    AddItem(command, title);
    return;
  }
  LNativeMenuItem item = AddItem(command, title);
  // The picture's resource name is the id in decimal, so 9030 loads "9030". When nothing loads,
  // the item simply stays without a picture.
  char name[32];
  snprintf(name, sizeof name, "%d", imageId);
  LGuiJPG image;
  if (image.image.LoadResourceAnyType(name)) LCocoaMenuImpl::setItemImage(item, image.image.GetNativeImage());
}

// Handles the row at index and returns where reading continues: one further for a plain item, or
// past the whole block for a submenu.
int LPopupMenu::AddSubmenuFromTable(const LMenuTableRow* rows, int index, int rowCount, const LKeyToCommandMap* keys,
                                    uint64_t count) {
  const LMenuTableRow& row = rows[index];
  char title[kShortTextSize];
  StripMenuMnemonics(title, row.title ? row.title : "");
  // A table's submenu replaces the one of that title already in the menu
  // (a "Help" row replaces the application's Help menu).
  if (gTableDepth == 0 && row.title) {
    // Only outermost rows replace anything. Nested rows arrive with a depth above 0, so a submenu
    // deep in a table leaves a main-menu submenu of the same title alone.
    LNativeMenu existing = FindMainMenuSubmenu(&GetMainMenuHolder(), title);
    // The search runs on the main menu, not on this holder, and can return the main menu itself.
    // The submenu is removed only if it is a different menu and hangs directly in this holder, so
    // filling another holder leaves the main menu intact.
    if (existing && existing != menu && LCocoaMenuImpl::getSubmenu(menu, title) == existing)
      LCocoaMenuImpl::removeSubmenu(menu, existing);
  }
  if (row.command == -1 && row.title) {
    LPopupMenu sub;
    sub.menu = LCocoaMenuImpl::createMenu(title, pWindow);
    sub.pWindow = pWindow;
    LCocoaMenuImpl::setMenuOwner(sub.menu, pWindow);
    // The menu takes the new submenu over.
    LCocoaMenuImpl::addSubmenu(menu, title, sub.menu);
    // Example: with the title row at 0, two items at 1 and 2 and the end row at 3, reading starts
    // at 1 and next comes back as 4, the first row after the submenu.
    int next = index + 1;
    sub.AddItemsFromTable(rows, &next, rowCount, keys, count);
    // The parent menu has the submenu now; without this the temporary holder's destructor would
    // release it on return.
    sub.menu = nullptr;
    return next;
  }
  AddTableItem(row.command, row.title, keys, count, row.imageId);
  return index + 1;
}

void LPopupMenu::AddItemsFromTable(const LMenuTableRow* rows, int* index, int rowCount, const LKeyToCommandMap* keys,
                                   uint64_t count) {
  // The test against rowCount also ends a submenu that has no end row; the index then equals
  // rowCount and the outer loops stop too.
  while (*index < rowCount) {
    const LMenuTableRow& row = rows[*index];
    if (row.title && row.command > 0) {
      AddTableItem(row.command, row.title, keys, count, row.imageId);
    } else if (row.title && row.command < -1) {
      // A command of -9005 becomes item 9005. Passing 0 as the image id keeps the picture branch
      // of AddTableItem from running.
      AddTableItem(-row.command, row.title, keys, count, 0);
    } else if (row.title && row.command == -1) {
      // The raised depth tells AddSubmenuFromTable that this row is nested, which turns its
      // replacement of main-menu submenus off.
      ++gTableDepth;
      *index = AddSubmenuFromTable(rows, *index, rowCount, keys, count);
      --gTableDepth;
      // The index already points past the nested block, so the increment at the end of the loop
      // must be skipped or a row would be lost.
      continue;
    } else if (!row.title && row.command >= 0) {
      AddSeparator();
    } else if (!row.title && row.command == -1) {
      // The end row is consumed before returning, so the level above does not meet it and end
      // early.
      ++*index;
      return;
    }
    // Rows matching no branch, such as a titled one with command 0, are passed over here.
    ++*index;
  }
}

void LPopupMenu::TrackAt(LPopupMenu* holder, LWindow* window, LNativeView view, bool screenCoordinates, int x, int y) {
  // The window must have its native handle even when a view is given, because the chosen item is
  // directed to that window.
  if (!holder || !holder->menu || !window || !window->hWindow) return;
  if (!view) view = window->hView;
  if (!view) return;
  LScreenList screens = GetScreenList();
  if (screens.empty()) return;
  // The screen is the one the view is on, not the one under the point, so a point on a
  // neighbouring screen is pulled back to the view's screen.
  int screen = GetScreenIndexOfView(view);
  if (screenCoordinates) {
    // Global pixels to points.
    LPointRect at = PixelRectToScreenRect(screens, LPixelRect{x, y, x + 1, y + 1}, nullptr);
    x = static_cast<int>(at.x);
    y = static_cast<int>(at.y);
  } else {
    LCocoaMenuImpl::mapViewPointToScreen(view, &x, &y);
  }
  // An index outside the list falls back to the first screen; the list is known to be non-empty
  // here.
  if (screen < 0 || screen >= static_cast<int>(screens.size())) screen = 0;
  const LPointRect& frame = screens[screen].visibleFrame;
  int width = 0;
  int height = 0;
  LCocoaMenuImpl::getMenuSize(holder->menu, &width, &height);
  KeepMenuOnScreen(frame.x, frame.y, frame.width, frame.height, width, height, &x, &y);
  // The chosen item goes to this window, whichever window owns the menu.
  const bool ownWindow = LCocoaMenuImpl::currentPopupMenuPaintControl() == nullptr;
  // The target window is set only when no paint control is current, and the same flag decides the
  // reset below, so a target this call did not set is not cleared. The pop-up call returns once
  // the menu has closed, which is why the reset can follow it directly.
  if (ownWindow) LCocoaMenuImpl::setCurrentPopupMenuWindow(window);
  ActivateWindowOfView(view);
  LCocoaMenuImpl::popUpContextMenu(holder->menu, x, y);
  if (ownWindow) LCocoaMenuImpl::setCurrentPopupMenuWindow(nullptr);
}

void KeepMenuOnScreen(double frameX, double frameY, double frameWidth, double frameHeight, int menuWidth,
                      int menuHeight, int* x, int* y) {
  constexpr double kMargin = 10;
  // Example: in a frame from 0 with width 1000, a menu 200 wide at x 900 would end at 1100, past
  // the limit of 990, so x becomes 1000 - 10 - 200 = 790. At x 4 it moves to 10.
  if (*x < frameX + kMargin)
    *x = static_cast<int>(frameX + kMargin);
  else if (*x + menuWidth >= frameX + frameWidth - kMargin)
    *x = static_cast<int>(frameX + frameWidth - kMargin - menuWidth);
  // The menu opens below the point.
  if (*y + menuHeight > frameY + frameHeight - kMargin)
    *y = static_cast<int>(frameY + frameHeight - kMargin - menuHeight);
  else if (*y <= frameY + kMargin)
    *y = static_cast<int>(frameY + kMargin);
}

LPopupMenu& GetMainMenuHolder() {
  static LPopupMenu holder;
  return holder;
}

void CreateMainMenu(LWindow* window) {
  LPopupMenu& holder = GetMainMenuHolder();
  // The holder keeps a single handle, so the previous menu bar is released before the new one is
  // stored.
  holder.Destroy();
  holder.menu = LCocoaMenuImpl::createMainMenuBar(window);
  holder.pWindow = window;
}

LNativeMenu FindMainMenuSubmenu(LPopupMenu* holder, const char* title) {
  if (!holder || !holder->menu) return nullptr;
  char clean[kShortTextSize];
  StripMenuMnemonics(clean, title ? title : "");
  // The application's Help menu is preferred only when the holder has the main menu and a Help
  // menu is registered; otherwise "Help" is looked up like any other title.
  if (strcmp(clean, "Help") == 0 && holder->menu == LCocoaMenuImpl::mainMenu() && LCocoaMenuImpl::helpMenu())
    return LCocoaMenuImpl::helpMenu();
  char own[kShortTextSize];
  LCocoaMenuImpl::getTitle(holder->menu, own);
  // The holder's own title is tried before its submenus, so the result can be the holder's menu
  // itself; callers that want a child must check for that. An untitled menu does not match here.
  if (strcmp(own, clean) == 0 && own[0]) return holder->menu;
  return LCocoaMenuImpl::getSubmenu(holder->menu, clean);
}

void AddMenuTable(LPopupMenu* holder, const LMenuTableRow* rows, int rowCount, const LKeyToCommandMap* keys,
                  uint64_t keyCount) {
  if (!holder || !rows) return;
  // Each table starts at the outermost level, which lets its top rows replace existing submenus.
  gTableDepth = 0;
  for (int index = 0; index < rowCount;) index = holder->AddSubmenuFromTable(rows, index, rowCount, keys, keyCount);
}

void TrackPopupMenuAtCursor(LWindow* window, LPopupMenu* holder, bool alignRight) {
  if (!holder || !holder->menu) return;
  int x = 0;
  int y = 0;
  LCocoaMenuImpl::getCursorPosition(&x, &y);
  // With the cursor at 500 and a menu 120 wide, the left edge goes to 380. TrackAt may still move
  // it to stay on the screen.
  if (alignRight) {
    int width = 0;
    LCocoaMenuImpl::getMenuSize(holder->menu, &width, nullptr);
    x -= width;
  }
  LScreenList screens = GetScreenList();
  // The cursor position is in points while TrackAt takes global pixels, so it is converted here
  // and converted back there.
  LPixelRect at = ScreenRectToPixelRect(screens, -1, LPointRect{static_cast<double>(x), static_cast<double>(y), 1, 1});
  LPopupMenu::TrackAt(holder, window, nullptr, true, at.left, at.top);
}

void TrackPopupMenuBelowToolbarItem(LWindow* window, LToolBar* toolbar, int command, LPopupMenu* holder) {
  if (!holder || !holder->menu || !window) return;
  LPixelRect item;
  // A missing toolbar, an absent item, an item without width or a window without a content view
  // leaves no place to anchor the menu, so it opens at the mouse.
  if (!toolbar || !toolbar->GetItemRect(command, &item) || item.Width() <= 0 || !window->hView) {
    TrackPopupMenuAtCursor(window, holder, false);
    return;
  }
  // The item's rectangle is in pixels of the content view: its left-bottom
  // corner in global pixels.
  LPixelPoint corner{item.left, item.bottom};
  window->ClientToScreenPixels(window->hView, &corner);
  LPopupMenu::TrackAt(holder, window, nullptr, true, corner.x, corner.y);
}

// The main menu is fetched anew on each call instead of being cached, because it goes away with
// the main window.
void EnableMainMenuItem(int command, bool enabled) { LCocoaMenuImpl::enableItem(MainMenu(), command, enabled); }

bool IsMainMenuItemEnabled(int command) { return LCocoaMenuImpl::isItemEnabled(MainMenu(), command); }

// A null list is accepted and changes nothing.
void EnableMainMenuItems(const int* commands, bool enabled) {
  for (const int* command = commands; command && *command; ++command) EnableMainMenuItem(*command, enabled);
}

// Both ends are included; a first above last does nothing.
void EnableMainMenuItemRange(int first, int last, bool enabled) {
  for (int command = first; command <= last; ++command) EnableMainMenuItem(command, enabled);
}

// The command is checked even when it lies outside the range, and nothing outside the range is
// unchecked.
void CheckMainMenuRadioItem(int first, int last, int command) {
  for (int each = first; each <= last; ++each) LCocoaMenuImpl::checkItem(MainMenu(), each, false);
  LCocoaMenuImpl::checkItem(MainMenu(), command, true);
}

bool RemoveMainMenuItem(int command) { return LCocoaMenuImpl::removeItem(MainMenu(), command); }

void SetMainMenuItemToolTip(int command, const char* text) {
  LCocoaMenuImpl::setItemToolTip(MainMenu(), command, text);
}

void InsertMainMenuItemBefore(int command, int anchorCommand, const char* title) {
  LCocoaMenuImpl::insertItemBefore(MainMenu(), command, anchorCommand, title);
}

void InsertMainMenuItemAfter(int command, int anchorCommand, const char* title) {
  LCocoaMenuImpl::insertItemAfter(MainMenu(), command, anchorCommand, title);
}

// The anchor comes first here, whereas the two item insertions above take the new command first.
void InsertMainMenuSeparator(int anchorCommand, int separatorCommand) {
  LCocoaMenuImpl::insertSeparatorBefore(MainMenu(), anchorCommand, separatorCommand);
}

void SetMainMenuItemTitle(int command, const char* title) { LCocoaMenuImpl::setItemTitle(MainMenu(), command, title); }

// A command without an entry in the table keeps the shortcut it has.
void SetMainMenuItemShortcut(int command, const LKeyToCommandMap* keys, uint64_t keyCount) {
  if (const LKeyToCommandMap* entry = FindKeyEntry(keys, keyCount, command))
    LCocoaMenuImpl::setItemShortcut(MainMenu(), command, entry->key);
}

void SetMainMenuItemTitleAndShortcut(int command, const char* title, const LKeyToCommandMap* keys, uint64_t keyCount) {
  SetMainMenuItemTitle(command, title);
  SetMainMenuItemShortcut(command, keys, keyCount);
}

void EmptyMenuHook() {}
