// Menus: key equivalents and shortcut texts of keys, menu tables read into
// menus, the main menu's operations by command id, the routing of chosen
// items and the placement of pop-up menus on the screen.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstring>

#include "tests/support/GuiTest.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/LDialog.h"
#include "toolkit/frame/LCocoaMenuImpl.h"
#include "toolkit/frame/LPopupMenu.h"

using namespace pwtest;

namespace {

std::string Title(LNativeMenu menu, int command) {
  char title[kShortTextSize];
  return LCocoaMenuImpl::getItemTitle(menu, command, title) ? title : "<none>";
}

// The items of a menu as text: titles, "-" for separators, "[sub]" for
// submenus.
std::string Outline(QWidget* menu) {
  std::string out;
  for (QAction* action : menu->actions()) {
    if (!out.empty()) out += "|";
    if (action->isSeparator())
      out += "-";
    else
      out +=
          action->text().replace("&&", "&").toStdString() + (action->menu() ? "[" + Outline(action->menu()) + "]" : "");
  }
  return out;
}

// A shown window whose menu bar is the main menu, released afterwards.
struct MainMenuWindow {
  MainMenuWindow() : window(MakeShownWindow(400, 200)) { CreateMainMenu(window.get()); }
  ~MainMenuWindow() {
    GetMainMenuHolder().Destroy();
    LCocoaMenuImpl::setMainMenu(nullptr);
  }
  std::unique_ptr<LogDialog> window;
};

const LMenuTableRow kTable[] = {
    {-1, "File", 0},
    {3004, "Add Transaction", 336},
    {-1, nullptr, 0},
    {-1, "Tools", 0},
    {2001, "Settings...", 324},
    {0, nullptr, 0},
    {2016, "&Back Up Data...", 0},
    {-2005, "Categories", 345},
    {-1, nullptr, 0},
};
const int kTableRows = static_cast<int>(sizeof kTable / sizeof kTable[0]);

}  // namespace

TEST(Menus, KeyEquivalentsOfKeys) {
  struct Case {
    uint32_t value;
    uint16_t equivalent;
    uint32_t mask;
    const char* text;  // as this desktop shows it
  } cases[] = {
      {0x3002F, '?', kKeyCommand, "Ctrl+?"},  // Command-Shift-/ is Command-?
      {0x3004E, 'n', kKeyCommand | kKeyShift, "Ctrl+Shift+N"},
      {0x1004E, 'n', kKeyCommand, "Ctrl+N"},
      {0x1002C, ',', kKeyCommand, "Ctrl+,"},
      {0x60000000, 0xF708, 0, "F5"},  // F5 on any layout
      {0x24000000, 0x0D, 0, "Return"},
      {0x75000000, 0x7F, 0, "Del"},
      {0x33010000, 0x08, kKeyCommand, "Ctrl+Del"},  // Delete rows answer the Delete key
      {0x7E000000 | kKeyOption, 0xF700, kKeyOption, "Alt+Up"},
      {0x100046, 'f', kKeyControl, "Meta+F"},
      {0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    uint16_t equivalent = 1;
    uint32_t mask = 1;
    LCocoaMenuImpl::getKeyEquivalentForLKey(LKey(c.value, false), &equivalent, &mask);
    if (c.value) {
      EXPECT_EQ(equivalent, c.equivalent);
      EXPECT_EQ(mask, c.mask);
    }
    char text[kShortTextSize];
    LCocoaMenuImpl::getShortcutText(LKey(c.value, false), text);
    EXPECT_STREQ(text, c.text);
  }
}

TEST(Menus, TableGivesSubmenusItemsAndSeparators) {
  MainMenuWindow main;
  LPopupMenu& holder = GetMainMenuHolder();
  const LKeyToCommandMap keys[] = {{LKey(0x1004E, false), 3004}};
  holder.keyMap = keys;
  holder.keyCount = 1;
  AddMenuTable(&holder, kTable, kTableRows, keys, 1);
  EXPECT_EQ(Outline(holder.menu), "File[Add Transaction]|Tools[Settings...|-|Back Up Data...|Categories]");
  // The item with a shortcut shows it and no image; the other keeps its image.
  QAction* add = LCocoaMenuImpl::findFirstItem(holder.menu, 3004);
  EXPECT_EQ(add->shortcut().toString(), "Ctrl+N");
  EXPECT_TRUE(add->icon().isNull());
  EXPECT_FALSE(LCocoaMenuImpl::findFirstItem(holder.menu, 2001)->icon().isNull());
  // A negated command gives the item of the command, never an image.
  QAction* categories = LCocoaMenuImpl::findFirstItem(holder.menu, 2005);
  ASSERT_NE(categories, nullptr);
  EXPECT_TRUE(categories->icon().isNull());
  // Reading the table again replaces its submenus.
  AddMenuTable(&holder, kTable, kTableRows, keys, 1);
  EXPECT_EQ(Outline(holder.menu), "File[Add Transaction]|Tools[Settings...|-|Back Up Data...|Categories]");
  // A nested submenu and a table without its last end row.
  const LMenuTableRow nested[] = {{-1, "Reports", 0},       {4001, "Net Worth", 0}, {-1, "Spending", 0},
                                  {4002, "By Category", 0}, {-1, nullptr, 0},       {4003, "Taxes", 0}};
  AddMenuTable(&holder, nested, 6, nullptr, 0);
  EXPECT_EQ(Outline(LCocoaMenuImpl::getSubmenu(holder.menu, "Reports")), "Net Worth|Spending[By Category]|Taxes");
}

TEST(Menus, MainMenuOperationsByCommand) {
  MainMenuWindow main;
  LPopupMenu& holder = GetMainMenuHolder();
  const LMenuTableRow rows[] = {{-1, "View", 0},    {2008, "Day", 0},   {2009, "Week", 0},
                                {2010, "Month", 0}, {3001, "Print", 0}, {-1, nullptr, 0},
                                {-1, "Edit", 0},    {3001, "Print", 0}, {-1, nullptr, 0}};
  AddMenuTable(&holder, rows, 9, nullptr, 0);
  LNativeMenu menu = holder.menu;

  CheckMainMenuRadioItem(2008, 2010, 2008);
  CheckMainMenuRadioItem(2008, 2010, 2009);
  EXPECT_FALSE(LCocoaMenuImpl::isItemChecked(menu, 2008));
  EXPECT_TRUE(LCocoaMenuImpl::isItemChecked(menu, 2009));
  EXPECT_FALSE(LCocoaMenuImpl::isItemChecked(menu, 2010));

  const int none[] = {0, 2008};
  EnableMainMenuItems(none, false);
  EXPECT_TRUE(IsMainMenuItemEnabled(2008));
  const int two[] = {2008, 2010, 0};
  EnableMainMenuItems(two, false);
  EXPECT_FALSE(IsMainMenuItemEnabled(2008));
  EXPECT_TRUE(IsMainMenuItemEnabled(2009));
  EnableMainMenuItemRange(2008, 2010, true);
  EXPECT_TRUE(IsMainMenuItemEnabled(2010));
  EnableMainMenuItemRange(2010, 2008, false);  // last below first: nothing
  EXPECT_TRUE(IsMainMenuItemEnabled(2010));
  EXPECT_FALSE(IsMainMenuItemEnabled(9999));

  // A command in two submenus: both items change.
  SetMainMenuItemTitle(3001, "Print && Preview");
  EXPECT_EQ(Outline(menu), "View[Day|Week|Month|Print & Preview]|Edit[Print & Preview]");
  const LKeyToCommandMap keys[] = {{LKey(0x10050, false), 3001}};
  SetMainMenuItemTitleAndShortcut(3001, "Print...", keys, 1);
  for (QAction* item : menu->findChildren<QAction*>())
    if (LCocoaMenuImpl::itemCommand(item) == 3001) {
      EXPECT_EQ(item->shortcut().toString(), "Ctrl+P");
    }

  InsertMainMenuItemBefore(2011, 2009, "Fortnight");
  // After an anchor answers the anchor, before it the new item.
  QAction* anchor = LCocoaMenuImpl::insertItemAfter(menu, 2012, 2010, "Year");
  EXPECT_EQ(anchor, LCocoaMenuImpl::findFirstItem(menu, 2010));
  QAction* hour = LCocoaMenuImpl::insertItemBefore(menu, 2013, 2008, "Hour");
  EXPECT_EQ(hour, LCocoaMenuImpl::findFirstItem(menu, 2013));
  EXPECT_EQ(LCocoaMenuImpl::insertItemBefore(menu, 2014, 7777, "None"), nullptr);
  InsertMainMenuSeparator(2010, 2099);
  EXPECT_EQ(Outline(menu), "View[Hour|Day|Fortnight|Week|-|Month|Year|Print...]|Edit[Print...]");
  SetMainMenuItemToolTip(2012, "Twelve months");
  EXPECT_EQ(LCocoaMenuImpl::findFirstItem(menu, 2012)->toolTip(), "Twelve months");
  EXPECT_TRUE(RemoveMainMenuItem(2099));
  EXPECT_TRUE(RemoveMainMenuItem(3001));
  EXPECT_FALSE(RemoveMainMenuItem(3001));
  QApplication::processEvents();
  EXPECT_EQ(Outline(menu), "View[Hour|Day|Fortnight|Week|Month|Year]|Edit[]");
  EXPECT_EQ(Title(menu, 2011), "Fortnight");
  EmptyMenuHook();
  // The main menu goes with its window; its operations then do nothing.
  main.window->Destroy();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(LCocoaMenuImpl::mainMenu(), nullptr);
  EnableMainMenuItem(2011, false);
  EXPECT_FALSE(IsMainMenuItemEnabled(2011));
  EXPECT_FALSE(RemoveMainMenuItem(2011));
}

TEST(Menus, ItemsOfNegativeCommandsAndCopiedSubmenus) {
  LPopupMenu menu;
  menu.Create(nullptr, "Context");
  QAction* inert = LCocoaMenuImpl::addItem(menu.menu, -5, "Heading");
  EXPECT_EQ(LCocoaMenuImpl::itemCommand(inert), -1);
  EXPECT_EQ(LCocoaMenuImpl::findFirstItem(menu.menu, -1), nullptr);

  LPopupMenu sub;
  sub.Create(nullptr, "More");
  sub.AddItem(5001, "One");
  QAction* first = LCocoaMenuImpl::addSubmenu(menu.menu, "More", sub.menu);
  QAction* second = LCocoaMenuImpl::addSubmenu(menu.menu, "Again", sub.menu);
  // The submenu already hangs under the first item: the second gets a copy.
  EXPECT_EQ(first->menu(), sub.menu);
  EXPECT_NE(second->menu(), sub.menu);
  EXPECT_EQ(Outline(menu.menu), "Heading|More[One]|Again[One]");
  // Merging: the old submenu's items follow the new one's; the old one goes.
  LPopupMenu extra;
  extra.Create(nullptr, "");
  extra.AddItem(5002, "Two");
  menu.AddSubmenu(&extra, "Again", true);
  EXPECT_EQ(Outline(menu.menu), "Heading|More[One]|Again[Two|One]");
  sub.menu = nullptr;  // owned by the menu now
}

TEST(Menus, ClicksGoToThePopupWindowAfterTheEditIsCommitted) {
  MainMenuWindow main;
  auto other = MakeShownWindow(200, 100);
  LInputFlags flags;
  QWidget* input = main.window->AddTextInput(60, &flags, 10, 10, 100);
  main.window->SetKillFocusCommand(60, 61);
  const LMenuTableRow rows[] = {{-1, "File", 0}, {3004, "Add", 0}, {-1, nullptr, 0}};
  AddMenuTable(&GetMainMenuHolder(), rows, 3, nullptr, 0);
  QAction* add = LCocoaMenuImpl::findFirstItem(GetMainMenuHolder().menu, 3004);

  main.window->hWindow->activateWindow();
  input->setFocus();
  ProcessEvents();
  main.window->log.clear();
  add->trigger();
  ProcessEvents();
  // The edit's own command first, then the item's, once, with the update
  // right after it.
  EXPECT_EQ(main.window->Commands(), (std::vector<std::string>{"61", "3004"}));
  auto& log = main.window->log;
  auto sent = std::find(log.begin(), log.end(), "cmd 3004");
  ASSERT_NE(sent, log.end());
  ASSERT_NE(sent + 1, log.end());
  EXPECT_EQ(*(sent + 1), "update");

  // A key equivalent typed while the field is edited commits it first too.
  LCocoaMenuImpl::setItemShortcut(GetMainMenuHolder().menu, 3004, LKey(0x1004E, false));
  main.window->hWindow->activateWindow();
  input->setFocus();
  ProcessEvents();
  main.window->log.clear();
  QTest::keyClick(input, Qt::Key_N, Qt::ControlModifier);
  ProcessEvents();
  EXPECT_EQ(main.window->Commands(), (std::vector<std::string>{"61", "3004"}));
  EXPECT_FALSE(input->hasFocus());

  // While another window's pop-up is shown, a chosen item goes to it.
  main.window->log.clear();
  LCocoaMenuImpl::setCurrentPopupMenuWindow(other.get());
  add->trigger();
  LCocoaMenuImpl::setCurrentPopupMenuWindow(nullptr);
  EXPECT_TRUE(main.window->Commands().empty());
  EXPECT_EQ(other->Commands(), (std::vector<std::string>{"3004"}));

  // A disabled item sends nothing.
  EnableMainMenuItem(3004, false);
  add->trigger();
  EXPECT_EQ(other->Commands().size() + main.window->Commands().size(), 1u);
}

TEST(Menus, ContextMenuShowsAtTheCursorAndSendsToItsWindow) {
  auto window = MakeShownWindow(300, 200);
  LPopupMenu menu;
  menu.flag = true;
  menu.Create(nullptr, nullptr);
  const LKeyToCommandMap keys[] = {{LKey(0x10045, false), 3002}};
  menu.AddTableItem(3002, "Edit", keys, 1, 0);
  menu.AddSeparator();
  menu.AddItem(3017, "Delete");
  menu.SetItemCheckMark(3002);
  menu.EnableItem(3017, false);
  QString shown;
  QTimer::singleShot(0, [&] {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    shown = QString::fromStdString(Outline(popup));
    SaveWidgetScreenshot(popup, "context-menu");
    popup->actions()[0]->trigger();
    popup->close();
  });
  TrackPopupMenuAtCursor(window.get(), &menu, false);
  EXPECT_EQ(shown, "Edit|-|Delete");
  EXPECT_EQ(window->Commands(), (std::vector<std::string>{"3002"}));
  EXPECT_EQ(LCocoaMenuImpl::currentPopupMenuWindow(), nullptr);
}

TEST(Menus, PopupsStayTenPointsInsideTheScreen) {
  struct Case {
    int x, y, expectX, expectY;
  } cases[] = {
      {500, 300, 500, 300},    // inside: unchanged
      {1900, 300, 1710, 300},  // right edge: ends 10 points before it
      {2, 300, 10, 300},       // left edge
      {500, 1050, 500, 870},   // bottom: 10 points above it
      {500, 3, 500, 10},       // top
  };
  for (const Case& c : cases) {
    int x = c.x;
    int y = c.y;
    KeepMenuOnScreen(0, 0, 1920, 1080, 200, 200, &x, &y);
    EXPECT_EQ(x, c.expectX) << c.x;
    EXPECT_EQ(y, c.expectY) << c.y;
  }
}

TEST(Menus, ModalDepthDisablesTheMenuBarAndSubmenusCanChangeMeanwhile) {
  MainMenuWindow main;
  const LMenuTableRow rows[] = {{-1, "File", 0}, {3004, "Add", 0}, {3005, "Recent", 0}, {-1, nullptr, 0}};
  AddMenuTable(&GetMainMenuHolder(), rows, 4, nullptr, 0);
  LNativeMenu bar = GetMainMenuHolder().menu;
  QAction* file = bar->actions()[0];
  EnterModalState();
  EXPECT_FALSE(file->isEnabled());
  EXPECT_TRUE(IsMainMenuItemEnabled(3004));  // items keep their own states
  // Hanging a submenu under an item of the main menu leaves the modal state
  // and enters it again.
  LPopupMenu recent;
  recent.Create(nullptr, nullptr);
  recent.AddItem(3100, "Book.vdb");
  EXPECT_NE(LCocoaMenuImpl::addSubmenuToItem(bar, 3005, recent.menu), nullptr);
  EXPECT_EQ(GetModalDepth(), 1u);
  EXPECT_FALSE(file->isEnabled());
  LeaveModalState();
  EXPECT_TRUE(file->isEnabled());
  EXPECT_EQ(Outline(bar), "File[Add|Recent[Book.vdb]]");
  recent.menu = nullptr;  // owned by the main menu now
}
