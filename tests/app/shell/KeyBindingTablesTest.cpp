// The key-binding tables of the application's windows (each beside its
// window), and a window built the way the main window is: a menu bar, a
// context menu and a toolbar from tables with the main window's key
// bindings.
#include "app/kit/LKeyBindingTables.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "app/kit/LRecordListWindow.h"
#include "app/planning/LBudgetsWindow.h"
#include "app/planning/LScheduleListWindow.h"
#include "app/reports/LReportView.h"
#include "app/shell/MainDialog.h"
#include "app/transactions/LJournalWindows.h"
#include "app/transactions/LSplitTransactionsWindow.h"
#include "foundation/LPreferences.h"
#include "tests/support/GuiTest.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/frame/LCocoaMenuImpl.h"
#include "toolkit/frame/LCocoaToolbarImpl.h"
#include "toolkit/frame/LMainWindow.h"
#include "toolkit/frame/LPopupMenu.h"
#include "toolkit/frame/LToolBar.h"

using namespace pwtest;

namespace {

// One window's key table beside the entries it should hold. The count is the one the application
// gives for its table, so a mismatch with the size of entries shows a binding added or dropped
// without the test being told.
struct Expected {
  const char* window;
  const LKeyToCommandMap* table;
  int count;
  std::vector<std::pair<uint32_t, int>> entries;
};

// Shared by the scheduled and journal rows of the tables test. As the cases further down show, the
// low bits hold the letter and 0x10000 is Ctrl, so 0x1004E is Ctrl+N; 0x75000000 is Delete and
// 0x24000000 is Return, both without Ctrl.
const std::vector<std::pair<uint32_t, int>> kNewDeleteOpen = {{0x1004E, 1000}, {0x75000000, 1001}, {0x24000000, 1002}};

// The rows of a menu bar like the main window's.
const LMenuTableRow kMenuRows[] = {
    {-1, "File", 0},
    {3004, "Add Transaction", 336},
    {3002, "Edit Transaction", 335},
    {3017, "Delete Transaction", 334},
    {0, nullptr, 0},
    {3009, "Retrieve Transactions", 337},
    {-1, nullptr, 0},
    {-1, "Tools", 0},
    {2001, "Settings...", 324},
    {-3020, "Unreconcile Transaction", 0},
    {-1, nullptr, 0},
};
// Counts every row, those with a null title too: 11 here. Taking it from the array keeps it right
// when a row is added.
constexpr int kMenuRowCount = static_cast<int>(sizeof kMenuRows / sizeof kMenuRows[0]);

// The numbers in the second column are the commands that Button() and the tests look for. The row
// with command 0 and no texts sends nothing and leaves no name in the stored toolbar text.
const LToolBar::ToolBarItem kToolbarItems[] = {
    {0, 3004, 336, "Transaction", "Transaction", "Add a transaction or an investment"},
    {0, 3002, 335, "Edit", "Edit", "Edit the selected transaction"},
    {0, 3017, 334, "Delete", "Delete", "Delete the selected transaction"},
    {6, 0, 0, nullptr, nullptr, nullptr},
    {0, 3009, 337, "Retrieve", "Retrieve", "Retrieve transactions from the bank"},
    {0, 3011, 348, "Accounts", "Accounts", "Show the account information"},
};
// Six, the row without a command included.
constexpr int kToolbarItemCount = static_cast<int>(sizeof kToolbarItems / sizeof kToolbarItems[0]);

// A window with the main window's menu bar, toolbar and key bindings.
struct MainLikeWindow {
  // Builds the window first, since menu and toolbar attach to it, then gives both the same key
  // table, so that a command shows one shortcut wherever it stands. The size follows the display
  // scale.
  MainLikeWindow() : window(MakeShownWindow(static_cast<int>(720 * Scale()), static_cast<int>(360 * Scale()))) {
    CreateMainMenu(window.get());
    LPopupMenu& holder = GetMainMenuHolder();
    holder.keyMap = gMainWindowKeys;
    holder.keyCount = kMainWindowKeyCount;
    AddMenuTable(&holder, kMenuRows, kMenuRowCount, gMainWindowKeys, kMainWindowKeyCount);
    toolbar.SetName("Main");
    toolbar.CreateMainToolBar(window.get(), kToolbarItems, kToolbarItemCount, gMainWindowKeys, kMainWindowKeyCount);
    ProcessEvents();
    // Key clicks reach shortcuts only in an active window, so it is activated and the events are
    // run before a test types anything.
    window->hWindow->activateWindow();
    ProcessEvents();
    // Drops what building and activating the window logged; the first ExpectSentOnce then sees the
    // test's own commands alone.
    window->log.clear();
  }
  // The menu holder is shared by the whole process and outlives this object, so it is emptied by
  // hand here. The body runs before the members go, so the window still exists while its menu is
  // taken down.
  ~MainLikeWindow() {
    GetMainMenuHolder().Destroy();
    LCocoaMenuImpl::setMainMenu(nullptr);
  }
  QAction* Item(int command) { return LCocoaMenuImpl::findFirstItem(GetMainMenuHolder().menu, command); }
  // Finds the button by the command kept in its pwCommand property. A button without the property
  // reads as 0, so 0 is no command to ask for. The result is null when no button matches, and
  // callers use it unchecked.
  QToolButton* Button(int command) {
    for (QToolButton* button : toolbar.impl->toolbar()->findChildren<QToolButton*>())
      if (button->property("pwCommand").toInt() == command) return button;
    return nullptr;
  }
  // Each command once, each followed by the update of the controls.
  void ExpectSentOnce(const std::vector<int>& commands) {
    std::vector<std::string> expected;
    for (int command : commands) expected.push_back(std::to_string(command));
    // The whole list is compared in order, so a command sent twice fails as surely as one that is
    // missing.
    EXPECT_EQ(window->Commands(), expected);
    // Looks at neighbouring entries. Adding to i, rather than taking 1 from the unsigned size,
    // keeps an empty log from wrapping round to a huge bound.
    for (size_t i = 0; i + 1 < window->log.size(); ++i)
      if (window->log[i].rfind("cmd ", 0) == 0) {
        EXPECT_EQ(window->log[i + 1], "update") << window->log[i];
      }
    // Each call judges what was sent since the call before, so a test can run many steps on one
    // window.
    window->log.clear();
  }

  // Declared before the toolbar, so it is destroyed after it: members go in reverse order, and the
  // toolbar was built in this window.
  std::unique_ptr<LogDialog> window;
  LToolBar toolbar;
};

}  // namespace

// Order matters as well as content, because a command bound twice shows the key of its first
// entry.
TEST(KeyBindingTables, TablesHoldTheirEntriesInOrder) {
  const std::vector<Expected> tables = {
      {"main",
       gMainWindowKeys,
       kMainWindowKeyCount,
       {{0x1004E, 3004},
        {0x1002C, 2001},
        {0x10045, 3002},
        {0x10046, 3006},
        {0x10047, 3007},
        {0x33010000, 3017},
        {0x30056, 3008},
        {0x10052, 3009},
        {0x10054, 3010},
        {0x10049, 3011}}},
      {"record lists",
       gRecordListKeys,
       kRecordListKeyCount,
       {{0x1004E, 1003}, {0x75000000, 1007}, {0x24000000, 1002}, {0x10046, 1004}, {0x10047, 1005}}},
      {"budgets",
       gBudgetsListKeys,
       kBudgetsListKeyCount,
       {{0x1004E, 1000}, {0x1004F, 1001}, {0x75000000, 1002}, {0x24000000, 1001}}},
      {"scheduled", gScheduledListKeys, kScheduledListKeyCount, kNewDeleteOpen},
      {"journals", gJournalKeys, kJournalKeyCount, kNewDeleteOpen},
      {"splits", gSplitTransactionsKeys, kSplitTransactionsKeyCount, {{0x1004E, 1003}, {0x33010000, 1004}}},
      {"report", gReportWindowKeys, kReportWindowKeyCount, {{0x10050, 1001}, {0x10053, 1006}, {0x10045, 1003}}},
  };
  for (const Expected& e : tables) {
    SCOPED_TRACE(e.window);
    // Must stop the test on a mismatch: the loop below runs to count and would read past the end
    // of a shorter entries list.
    ASSERT_EQ(static_cast<size_t>(e.count), e.entries.size());
    for (int i = 0; i < e.count; ++i) {
      EXPECT_EQ(e.table[i].key.nKey, e.entries[i].first) << i;
      EXPECT_EQ(e.table[i].nCommand, e.entries[i].second) << i;
      // A Shift that belongs to the shortcut is part of nKey and not of the flags: 0x30056,
      // Ctrl+Shift+V, is 0x10056 with 0x20000 added.
      EXPECT_FALSE(e.table[i].key.bCapsLock);
      EXPECT_FALSE(e.table[i].key.bNeedsShift);  // Command keys are typed without Shift
    }
  }
}

// Copy, cut, paste, undo, redo and select all stay with the text fields and
// lists: no table of any window takes one of their keys on this desktop.
TEST(KeyBindingTables, NoTableTakesAStandardEditingKey) {
  // A table is checked only if it is listed here, so a new window's table needs a row in this list
  // as well as in the one of the test above.
  const std::pair<const char*, std::pair<const LKeyToCommandMap*, int>> tables[] = {
      {"main", {gMainWindowKeys, kMainWindowKeyCount}},
      {"record lists", {gRecordListKeys, kRecordListKeyCount}},
      {"budgets", {gBudgetsListKeys, kBudgetsListKeyCount}},
      {"scheduled", {gScheduledListKeys, kScheduledListKeyCount}},
      {"journals", {gJournalKeys, kJournalKeyCount}},
      {"splits", {gSplitTransactionsKeys, kSplitTransactionsKeyCount}},
      {"report", {gReportWindowKeys, kReportWindowKeyCount}},
  };
  // Collects every binding of each action, not just the first, since a desktop may give one action
  // several keys.
  std::vector<QKeySequence> editing;
  for (QKeySequence::StandardKey key : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo,
                                        QKeySequence::Redo, QKeySequence::SelectAll})
    for (const QKeySequence& binding : QKeySequence::keyBindings(key)) editing.push_back(binding);
  // The bindings of this desktop hold at least the Ctrl letters.
  for (const char* key : {"Ctrl+C", "Ctrl+V", "Ctrl+X", "Ctrl+Z", "Ctrl+A"})
    EXPECT_NE(std::find(editing.begin(), editing.end(), QKeySequence(key)), editing.end()) << key;
  for (const auto& [window, table] : tables) {
    for (int i = 0; i < table.second; ++i) {
      // Compares the shortcut as the menus would carry it, after translation, because that is what
      // would compete with a text field for the key.
      const QKeySequence shortcut = LCocoaMenuImpl::keySequenceForLKey(table.first[i].key);
      EXPECT_EQ(std::find(editing.begin(), editing.end(), shortcut), editing.end())
          << window << ": " << shortcut.toString().toStdString() << " for " << table.first[i].nCommand;
    }
  }
}

TEST(KeyBindingTables, FindKeyForCommand) {
  EXPECT_EQ(FindKeyForCommand(3002, gMainWindowKeys, kMainWindowKeyCount).nKey, 0x10045u);
  // Command 3020 has a menu row but no entry in the key table. A miss gives key 0 with both flags
  // off, which callers take as no shortcut.
  LKey none = FindKeyForCommand(3020, gMainWindowKeys, kMainWindowKeyCount);
  EXPECT_EQ(none.nKey, 0u);
  EXPECT_FALSE(none.bCapsLock || none.bNeedsShift);
  // The table does hold 3004, but a count of 0 ends the search before the first entry.
  EXPECT_EQ(FindKeyForCommand(3004, gMainWindowKeys, 0).nKey, 0u);
  // A null table gives no key even when the count claims ten entries.
  EXPECT_EQ(FindKeyForCommand(3004, nullptr, 10).nKey, 0u);
  // A command that stands twice gives the first entry's key.
  const LKeyToCommandMap twice[] = {{LKey(0x10041, false), 7}, {LKey(0x10042, false), 7}};
  EXPECT_EQ(FindKeyForCommand(7, twice, 2).nKey, 0x10041u);
  // Filling again writes the same entries.
  InitKeyBindingTables();
  // The third entry of the report table is still Ctrl+E after the second filling, so filling
  // neither appends nor shifts entries.
  EXPECT_EQ(gReportWindowKeys[2].key.nKey, 0x10045u);
}

// Looks up typed keys rather than stored ones. The main table holds just 0x33010000 for Delete
// Transaction, yet 0x33010000, 0x75010000 and 0x75000000 all have to give 3017. In the record
// lists 0x75000000 has its own entry and gives 1007.
TEST(KeyBindingTables, KeysTranslateThroughTheTables) {
  struct Case {
    const char* what;
    uint32_t key;
    const LKeyToCommandMap* table;
    int count;
    int command;  // 0: none
  } cases[] = {
      {"Ctrl+N adds", 0x1004E, gMainWindowKeys, kMainWindowKeyCount, 3004},
      {"Ctrl+Shift+V voids in the main window", 0x30056, gMainWindowKeys, kMainWindowKeyCount, 3008},
      {"Ctrl+V is left to paste", 0x10056, gMainWindowKeys, kMainWindowKeyCount, 0},
      {"Ctrl+Backspace deletes", 0x33010000, gMainWindowKeys, kMainWindowKeyCount, 3017},
      {"Ctrl+Delete deletes", 0x75010000, gMainWindowKeys, kMainWindowKeyCount, 3017},
      {"Delete stands in for Ctrl+Delete", 0x75000000, gMainWindowKeys, kMainWindowKeyCount, 3017},
      {"Ctrl+U is not bound", 0x10055, gMainWindowKeys, kMainWindowKeyCount, 0},
      {"Delete in a record list", 0x75000000, gRecordListKeys, kRecordListKeyCount, 1007},
      {"Return opens in a record list", 0x24000000, gRecordListKeys, kRecordListKeyCount, 1002},
      {"Ctrl+O opens a budget", 0x1004F, gBudgetsListKeys, kBudgetsListKeyCount, 1001},
      {"Ctrl+Delete in the splits", 0x75010000, gSplitTransactionsKeys, kSplitTransactionsKeyCount, 1004},
      {"Ctrl+S saves a report", 0x10053, gReportWindowKeys, kReportWindowKeyCount, 1006},
  };
  for (const Case& c : cases) {
    int command = 0;
    LAcceleratorResult result = FindAccelerator(c.key, c.table, c.count, false, &command);
    // The command counts only when the result says one was found; any other result is compared as
    // 0, the mark for no command in the cases.
    EXPECT_EQ(result == kAcceleratorCommand ? command : 0, c.command) << c.what;
  }
  // Through a window: the command is sent, then the controls are updated.
  auto window = MakeShownWindow(200, 100);
  EXPECT_TRUE(LWindow::TranslateAccelerator(window.get(), LKey(0x10047, false), gMainWindowKeys, kMainWindowKeyCount));
  EXPECT_EQ(window->Commands(), (std::vector<std::string>{"3007"}));
  EXPECT_EQ(window->log.back(), "update");
}

// The steps share one window and build on each other: what one step disables stays so until it is
// enabled again, and each ExpectSentOnce empties the log for the next.
TEST(KeyBindingTables, MenuBarContextMenuAndToolbarSendEachCommandOnce) {
  MainLikeWindow main;
  // Shortcuts show in this desktop's style on menu items and tool tips.
  EXPECT_EQ(main.Item(3004)->shortcut().toString(QKeySequence::NativeText), "Ctrl+N");
  // The table binds this command to 0x33010000, Ctrl+Backspace, but the menu shows the Delete key
  // in its place.
  EXPECT_EQ(main.Item(3017)->shortcut().toString(QKeySequence::NativeText), "Ctrl+Del");
  // The row is written as -3020, yet the item is found, and sends its command, under 3020.
  EXPECT_TRUE(main.Item(3020)->shortcut().isEmpty());
  // The tip is the row's text with the shortcut in brackets. It is read from the button's parent,
  // the widget that carries it.
  EXPECT_EQ(main.Button(3004)->parentWidget()->toolTip(), "Add a transaction or an investment (Ctrl+N)");
  EXPECT_EQ(main.Button(3011)->parentWidget()->toolTip(), "Show the account information (Ctrl+I)");

  // trigger() fires the action without opening a menu or typing a key, so this step tests the
  // items' wiring alone.
  for (int command : {3004, 3002, 3009, 2001, 3020}) main.Item(command)->trigger();
  main.ExpectSentOnce({3004, 3002, 3009, 2001, 3020});
  for (int command : {3004, 3017, 3011}) Click(main.Button(command));
  main.ExpectSentOnce({3004, 3017, 3011});

  // Disabled items send nothing.
  EnableMainMenuItem(3017, false);
  // Qt ignores a trigger on a disabled action. The menu is tried with 3017 and the toolbar with
  // 3009, each switched off through its own call.
  main.Item(3017)->trigger();
  main.toolbar.EnableItem(3009, false);
  Click(main.Button(3009));
  main.ExpectSentOnce({});

  // The accelerators of the table reach the window through the menu bar.
  EnableMainMenuItem(3017, true);
  // Comma stands for 2001, whose entry is 0x1002C. Ctrl+Delete works here only because 3017 was
  // enabled again just before.
  QTest::keyClick(main.window->hWindow, Qt::Key_N, Qt::ControlModifier);
  QTest::keyClick(main.window->hWindow, Qt::Key_Delete, Qt::ControlModifier);
  QTest::keyClick(main.window->hWindow, Qt::Key_Comma, Qt::ControlModifier);
  main.ExpectSentOnce({3004, 3017, 2001});

  // A context menu with the table's shortcuts.
  LPopupMenu context;
  context.flag = true;
  context.Create(nullptr, nullptr);
  // The last of the three has no entry in the table, so it gets key 0 and its shortcut reads as
  // empty text below.
  for (int command : {3002, 3017, 3020})
    context.AddItemWithShortcut(command,
                                command == 3002   ? "Edit"
                                : command == 3017 ? "Delete"
                                                  : "Unreconcile",
                                FindKeyForCommand(command, gMainWindowKeys, kMainWindowKeyCount));
  QStringList shortcuts;
  // Set before the menu is shown, because TrackPopupMenuAtCursor returns only once the menu is
  // done; the timer fires while it is still open.
  QTimer::singleShot(0, [&] {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // Inside the lambda this leaves the lambda alone, not the test, which goes on to the
    // comparisons below.
    ASSERT_NE(popup, nullptr);
    for (QAction* action : popup->actions()) shortcuts << action->shortcut().toString();
    // Index 1 is Delete, the second item added, hence the 3017 expected afterwards. Triggering an
    // action from code does not close its menu, so close() has to follow.
    popup->actions()[1]->trigger();
    popup->close();
  });
  TrackPopupMenuAtCursor(main.window.get(), &context, true);
  EXPECT_EQ(shortcuts, (QStringList{"Ctrl+E", "Ctrl+Del", ""}));
  main.ExpectSentOnce({3017});
  // A closed context menu takes no keys: Ctrl+E reaches the menu bar's item.
  main.window->hWindow->activateWindow();
  // Lets the activation take effect first; otherwise the key could arrive while the window is not
  // yet active.
  ProcessEvents();
  QTest::keyClick(main.window->hWindow, Qt::Key_E, Qt::ControlModifier);
  main.ExpectSentOnce({3002});

  // The modal depth disables the menu bar and its keys.
  EnterModalState();
  for (QAction* top : GetMainMenuHolder().menu->actions()) EXPECT_FALSE(top->isEnabled());
  // Pairs with EnterModalState, which takes no window: left unpaired, the modal state would carry
  // over into later tests.
  LeaveModalState();
  for (QAction* top : GetMainMenuHolder().menu->actions()) EXPECT_TRUE(top->isEnabled());
}

TEST(KeyBindingTables, ScreenshotWithTheMenuOpenAndTheToolbar) {
  MainLikeWindow main;
  auto* bar = qobject_cast<QMenuBar*>(GetMainMenuHolder().menu);
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(SaveScreenshot(main.window.get(), "main-window-toolbar").empty());
  QAction* file = bar->actions()[0];
  QRect fileRect = bar->actionGeometry(file);
  // An entry of the menu bar is an action, not a widget, so the click goes to the bar at the
  // middle of the entry's rectangle.
  QTest::mouseClick(bar, Qt::LeftButton, {}, fileRect.center());
  ProcessEvents();
  auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup, file->menu());
  // The window with its open menu drawn where it hangs.
  QPixmap picture = main.window->hWindow->grab();
  {
    QPainter painter(&picture);
    // The popup is a window of its own and is missing from the grab of the main window. The
    // difference of the two global origins places it: a popup at (110, 60) over a window at (100,
    // 20) is drawn at (10, 40).
    painter.drawPixmap(popup->mapToGlobal(QPoint(0, 0)) - main.window->hWindow->mapToGlobal(QPoint(0, 0)),
                       popup->grab());
  }
  QLabel shot;
  shot.setPixmap(picture);
  // Sized in logical units, since a grab on a scaled display has more pixels: 1440 pixels at a
  // ratio of 2 make a label 720 wide.
  shot.resize(picture.deviceIndependentSize().toSize());
  EXPECT_FALSE(SaveWidgetScreenshot(&shot, "main-menu-open").empty());
  popup->close();
}

// The inner block stands for the first run: its toolbar is hidden and destroyed before the second
// is built under the same name, so the state can come back only from the preferences.
TEST(KeyBindingTables, ToolbarStateComesBackAfterARestart) {
  {
    MainLikeWindow first;
    first.toolbar.ShowToolBar(false);
  }
  MainLikeWindow second;
  EXPECT_FALSE(second.toolbar.impl->isToolbarVisible());
  char stored[kShortTextSize];
  // The toolbar's name is the key of its stored item list. Share and Help are in that list without
  // a row in kToolbarItems, so building the toolbar adds them.
  GetCurrentUserProfileString("ToolBar", "Main", "", stored);
  // No suite launcher is offered here: no button for it.
  EXPECT_STREQ(stored, "Transaction Edit Delete Retrieve Accounts Share Help");
  second.toolbar.ShowToolBar(true);
  EXPECT_TRUE(second.toolbar.impl->isToolbarVisible());
}

// A main window whose product offers the suite (and no page of the Share
// menu): its toolbar, built in a window of the test's, has the suite button.
struct SuiteOfferingWindow : LMainWindow {
  // Answers yes for the suite command and no for every other, which keeps the Share button off
  // this toolbar.
  bool IsPageCommandAvailable(int command) const override { return command == kCmdToolbarSuite; }
};

// The block ends before the preferences are read, and main, declared after the window, is
// destroyed before it.
TEST(KeyBindingTables, SuiteButtonOnlyWhileTheSuiteIsOffered) {
  {
    auto window = MakeShownWindow();
    SuiteOfferingWindow main;
    main.SetName("Main");
    main.CreateMainToolBar(window.get(), kToolbarItems, kToolbarItemCount, gMainWindowKeys, kMainWindowKeyCount);
  }
  char stored[kShortTextSize];
  GetCurrentUserProfileString("ToolBar", "Main", "", stored);
  // Against the list of the test above, the suite button is there and Share is gone; the rest is
  // unchanged.
  EXPECT_STREQ(stored, "Transaction Edit Delete Retrieve Accounts QXV Suite Help");
}
