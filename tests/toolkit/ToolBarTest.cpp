// Toolbars: items from tables with shortcuts in their tool tips, the stored
// item list and shown state, clicks as commands (drop-down buttons too),
// enabling, hiding and showing items, item rectangles, and pictures read
// once for every window.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <string>

#include "foundation/LPreferences.h"
#include "tests/support/GuiTest.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/frame/LCocoaToolbarImpl.h"
#include "toolkit/frame/LToolBar.h"

using namespace pwtest;

namespace {

using Item = LToolBar::ToolBarItem;

// The tests lean on differences between rows. "Hidden" must stay out of the stored list, and 1010
// has a label longer than its name, an empty tool tip and picture number 0. Changing a row or the
// order changes the expected lists and positions below.
const Item kItems[] = {
    {0, 1003, 336, "New", "New", "Add an account"},
    {6, 0, 0, nullptr, nullptr, nullptr},
    {0, 1002, 335, "Edit", "Edit", "Change the account"},
    {2, 1009, 0, "Hidden", "Hidden", "Not in the stored list"},
    {0, 1007, 334, "Delete", "Delete", "Delete the account"},
    {0, 1010, 0, "Reconcile", "Reconcile Account", ""},
};
// Must equal the number of rows in kItems, because the create calls get only a pointer and this
// count.
constexpr int kItemCount = 6;

std::string Stored(const char* section, const char* key) {
  char value[kShortTextSize];
  GetCurrentUserProfileString(section, key, "<none>", value);
  return value;
}

// The toolbar's item views, in order.
QList<QWidget*> ItemViews(LToolBar& toolbar) {
  // Needs a toolbar whose native part exists, since impl is dereferenced unchecked. Views without
  // a tool button inside are left out, so indexes into the result do not count separators.
  QList<QWidget*> views;
  for (QAction* action : toolbar.impl->toolbar()->actions())
    if (QWidget* view = toolbar.impl->toolbar()->widgetForAction(action); view && view->findChild<QToolButton*>())
      views.append(view);
  return views;
}

// Finds the button by the command kept in its "pwCommand" property. The result is null when no
// item has the command, so a test that clicks it relies on the item being there.
QToolButton* Button(LToolBar& toolbar, int command) {
  for (QWidget* view : ItemViews(toolbar))
    if (auto* button = view->findChild<QToolButton*>(); button->property("pwCommand").toInt() == command) return button;
  return nullptr;
}

std::string ToolTip(LToolBar& toolbar, int command) {
  QToolButton* button = Button(toolbar, command);
  return button ? button->parentWidget()->toolTip().toStdString() : "<none>";
}

}  // namespace

TEST(ToolBar, ToolTipsCarryTheShortcutsOfTheirCommands) {
  auto window = MakeShownWindow(500, 200);
  // 1007 is listed twice to show which entry wins, and 1010 has a shortcut so that its empty tool
  // tip could wrongly gain one.
  const LKeyToCommandMap keys[] = {{LKey(0x1004E, false), 1003},
                                   {LKey(0x75000000, false), 1007},
                                   {LKey(0x10046, false), 1007},
                                   {LKey(0x24000000, false), 1010}};
  LToolBar toolbar;
  toolbar.SetName("AccountsList");
  toolbar.CreateWithHelp(window.get(), kItems, kItemCount, keys, 4);
  EXPECT_EQ(ToolTip(toolbar, 1003), "Add an account (Ctrl+N)");
  EXPECT_EQ(ToolTip(toolbar, 1002), "Change the account");        // no entry
  EXPECT_EQ(ToolTip(toolbar, 1007), "Delete the account (Del)");  // the first entry
  EXPECT_EQ(ToolTip(toolbar, 1010), "");                          // an empty tool tip stays empty
  // The help item is in neither kItems nor keys: CreateWithHelp adds it, together with its
  // shortcut text.
  EXPECT_EQ(ToolTip(toolbar, kCmdHelp), "Display the manual (Ctrl+?)");
  // Separators are not shown; spaces and items are.
  EXPECT_EQ(ItemViews(toolbar).size(), 6);

  LToolBar plain;
  plain.SetName("Plain");
  plain.Create(window.get(), kItems, kItemCount, nullptr, 0);
  EXPECT_EQ(ToolTip(plain, 1003), "Add an account");
  EXPECT_EQ(ToolTip(plain, kCmdHelp), "<none>");
  // With a count of 0 no native part is made and impl stays null, so Button and ToolTip must not
  // be called on this toolbar.
  LToolBar empty;
  empty.SetName("Empty");
  empty.Create(window.get(), kItems, 0, keys, 4);
  EXPECT_EQ(empty.impl, nullptr);
}

TEST(ToolBar, ItemListAndShownStateAreStored) {
  {
    auto window = MakeShownWindow(500, 200);
    LToolBar toolbar;
    // The name is the key in both the "ToolBar" and "ToolBarState" sections, so the later toolbars
    // named "Payees" meet the values stored here.
    toolbar.SetName("Payees");
    toolbar.CreateWithHelp(window.get(), kItems, kItemCount, nullptr, 0);
    EXPECT_EQ(Stored("ToolBar", "Payees"), "New Edit Delete Reconcile Help");
    LString list;
    toolbar.GetItemNameList(list);
    EXPECT_STREQ(list.c_str(), "New Edit Delete Reconcile Help");
    // The content view lies below the toolbar, and takes its place when it
    // is hidden.
    EXPECT_GE(window->hView->y(), 56);
    toolbar.ShowToolBar(false);
    EXPECT_EQ(Stored("ToolBarState", "Payees"), "0");
    EXPECT_FALSE(toolbar.impl->isToolbarVisible());
    EXPECT_EQ(window->hView->y(), 0);
  }
  // The next run: a new window with the same preferences.
  auto window = MakeShownWindow(500, 200);
  LToolBar toolbar;
  toolbar.SetName("Payees");
  toolbar.CreateWithHelp(window.get(), kItems, kItemCount, nullptr, 0);
  // Nothing has called ShowToolBar on this toolbar yet: creating it applied the stored "0".
  EXPECT_FALSE(toolbar.impl->isToolbarVisible());
  toolbar.ShowToolBar(true);
  EXPECT_EQ(Stored("ToolBarState", "Payees"), "1");
  EXPECT_TRUE(toolbar.impl->isToolbarVisible());
  // A changed table stores the new list.
  LToolBar changed;
  changed.SetName("Payees");
  // The first three rows are New, a separator and Edit. The stored list is replaced rather than
  // merged, and plain Create adds no Help.
  changed.Create(window.get(), kItems, 3, nullptr, 0);
  EXPECT_EQ(Stored("ToolBar", "Payees"), "New Edit");
}

TEST(ToolBar, WindowsShareThePicturesReadForTheFirst) {
  auto first = MakeShownWindow(500, 200);
  auto second = MakeShownWindow(500, 200);
  LToolBar one, other;
  one.SetName("PicturesOne");
  other.SetName("PicturesOther");
  one.CreateWithHelp(first.get(), kItems, kItemCount, nullptr, 0);
  other.CreateWithHelp(second.get(), kItems, kItemCount, nullptr, 0);
  // Only commands whose row has a picture number; 1010 has 0 there.
  for (const int command : {1003, 1002, 1007}) {
    SCOPED_TRACE(command);
    ASSERT_NE(Button(one, command), nullptr);
    ASSERT_FALSE(Button(one, command)->icon().isNull());
    // Copies of one QIcon share a cache key, while icons built separately get different keys even
    // if their pixels match. Equal keys therefore prove sharing, not just the same look.
    EXPECT_EQ(Button(one, command)->icon().cacheKey(), Button(other, command)->icon().cacheKey());
  }
  // Each picture stays its own.
  EXPECT_NE(Button(one, 1003)->icon().cacheKey(), Button(one, 1002)->icon().cacheKey());
}

TEST(ToolBar, ClicksSendCommandsOnceAndDisabledItemsNothing) {
  // MakeShownWindow takes pixels, so the size in points is multiplied by the scale.
  auto window = MakeShownWindow(static_cast<int>(600 * Scale()), static_cast<int>(200 * Scale()));
  LInputFlags flags;
  QWidget* input = window->AddTextInput(70, &flags, 10, 10, 100);
  // Makes the end of editing visible in the log as command 71.
  window->SetKillFocusCommand(70, 71);
  LToolBar toolbar;
  toolbar.SetName("Main");
  const Item items[] = {{0, 3004, 336, "Transaction", "Transaction", "Add a transaction"},
                        {3, 3025, 348, "Account", "Account", "Choose the account"}};
  toolbar.CreateMainToolBar(window.get(), items, 2, nullptr, 0);
  ProcessEvents();
  // Qt gives a widget the keyboard focus only in an active window. Without this the input might
  // never hold the focus, and the click would have no edit to end.
  window->hWindow->activateWindow();
  input->setFocus();
  ProcessEvents();
  window->log.clear();

  Click(Button(toolbar, 3004));
  // A toolbar click first ends the edit.
  EXPECT_EQ(window->Commands(), (std::vector<std::string>{"71", "3004"}));
  EXPECT_EQ(window->log.back(), "update");

  window->log.clear();
  toolbar.EnableItem(3004, false);
  toolbar.EnableItem(0, false);  // nothing
  EXPECT_FALSE(toolbar.impl->isItemEnabled(3004));
  Click(Button(toolbar, 3004));
  EXPECT_TRUE(window->Commands().empty());

  // The whole "Share" button sends its drop-down command from anywhere; the
  // split button its own command from the left part and the drop-down
  // command from its arrow part.
  toolbar.SetDropDownCommand(3025, 3026);
  QToolButton* share = Button(toolbar, kCmdToolbarShare);
  QTest::mouseClick(share, Qt::LeftButton, {}, QPoint(4, 20));
  QToolButton* account = Button(toolbar, 3025);
  ASSERT_NE(account, nullptr);
  // The arrow part is taken to start 36 into a 49 wide area centred in the button. For a button 48
  // wide, (48 - 49) / 2 is 0 in integer division, so arrowX is 36 and the clicks land at 34 and
  // 37, one on each side of the border.
  const int arrowX = (account->width() - 49) / 2 + 36;
  QTest::mouseClick(account, Qt::LeftButton, {}, QPoint(arrowX - 2, 20));
  QTest::mouseClick(account, Qt::LeftButton, {}, QPoint(arrowX + 1, 20));
  EXPECT_EQ(window->Commands(), (std::vector<std::string>{"9303", "3025", "3026"}));
  // Releasing outside the button sends nothing.
  window->log.clear();
  // The press lies in the left part, where a full click would send 3025. Qt still delivers the
  // release to the pressed button, which has to notice that the position is outside.
  QTest::mousePress(account, Qt::LeftButton, {}, QPoint(10, 20));
  QTest::mouseRelease(account, Qt::LeftButton, {}, QPoint(-50, -50));
  EXPECT_TRUE(window->Commands().empty());
  SaveScreenshot(window.get(), "toolbar-main");
}

TEST(ToolBar, ItemsHideShowWidenAndHaveRectangles) {
  // Never created, so there is no native part: GetItemRect returns false and still clears the
  // rectangle, which is why it starts with other values.
  LToolBar lonely;
  LPixelRect rect{1, 2, 3, 4};
  EXPECT_FALSE(lonely.GetItemRect(3004, &rect));
  EXPECT_EQ(rect, LPixelRect{});

  auto window = MakeShownWindow(600, 200);
  LToolBar toolbar;
  toolbar.SetName("Budgets");
  toolbar.Create(window.get(), kItems, kItemCount, nullptr, 0);
  LCocoaToolbarImpl& impl = *toolbar.impl;
  // A long label widens its item beyond 48 points.
  QWidget* reconcile = Button(toolbar, 1010)->parentWidget();
  // Measured with the label's own font, so the expected width follows the platform's font. A text
  // 92 wide gives an item of 100; one 30 wide would give 38 and is raised to 48.
  const int labelWidth = QFontMetrics(reconcile->findChild<QLabel*>()->font()).horizontalAdvance("Reconcile Account");
  EXPECT_EQ(reconcile->width(), std::max(48, labelWidth + 8));
  EXPECT_EQ(Button(toolbar, 1003)->parentWidget()->width(), 48);

  // An item shown again must return to its old place, right after New, and not go to the end.
  impl.showItem(1002, false);
  EXPECT_FALSE(impl.isItemVisible(1002));
  impl.showItem(1002, true);
  EXPECT_TRUE(impl.isItemVisible(1002));
  QList<QWidget*> views = ItemViews(toolbar);
  ASSERT_GE(views.size(), 2);
  EXPECT_EQ(views[1]->findChild<QToolButton*>()->property("pwCommand").toInt(), 1002);

  ASSERT_TRUE(toolbar.GetItemRect(1003, &rect));
  // Item sizes are in points and the rectangle is in pixels: at a scale of 2, 48 by 56 becomes 96
  // by 112. The tolerance of 1 allows for rounding.
  const double s = window->GetBackingScaleFactor();
  EXPECT_NEAR(rect.Width(), 48 * s, 1);
  EXPECT_NEAR(rect.Height(), 56 * s, 1);
  EXPECT_LT(rect.bottom, 1);  // the toolbar lies above the content view
  // Unlike the toolbar that was never created, this one returns true for an unknown command, with
  // an empty rectangle. Callers cannot take true to mean that the item exists.
  EXPECT_TRUE(toolbar.GetItemRect(4242, &rect));
  EXPECT_EQ(rect, LPixelRect{});
  toolbar.ShowItemBubbleTip(window.get(), 4242, "nothing");  // no such item: nothing

  impl.selectItem(1003, true);
  EXPECT_TRUE(impl.isItemSelected(1003));
  impl.setItemLabel(1003, "Add");
  impl.setItemTooltip(1003, "Add one");
  EXPECT_EQ(ToolTip(toolbar, 1003), "Add one");
  char identifier[kShortTextSize];
  // The identifier is built from the toolbar's identifier, the item's name and its command. It
  // still says "New" although the label was changed to "Add" above.
  impl.getItemIdentifier(0, identifier);
  EXPECT_EQ(std::string(identifier), std::string(toolbar.identifier) + "_New_1003");
}

TEST(ToolBar, ShareMenuHintsAndAWindowThatGoesFirst) {
  auto window = MakeShownWindow(700, 200);
  // Held by pointer so that it can outlive the window's native side; as a plain local it would be
  // destroyed only at the end of the test.
  auto toolbar = std::make_unique<LToolBar>();
  toolbar->SetName("Main");
  const Item items[] = {{0, 3004, 336, "Transaction", "Transaction", "Add a transaction"}};
  toolbar->CreateMainToolBar(window.get(), items, 1, nullptr, 0);
  // The "Share" menu: four items with their pictures.
  QWidget* menu = toolbar->dropDownMenu.menu;
  ASSERT_NE(menu, nullptr);
  QStringList titles;
  // The menu is filled when the toolbar is created, so its actions can be read without opening it.
  for (QAction* action : menu->actions()) {
    titles << action->text();
    EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
  }
  EXPECT_EQ(titles, (QStringList{"Like QXV Software on Facebook", "Share Pursewell on Facebook",
                                 "Share Pursewell on Twitter", "Share Pursewell on LinkedIn"}));
  // The item's hint is the window's bubble tip.
  toolbar->ShowItemBubbleTip(window.get(), 3004, "Start here");
  EXPECT_EQ(BubbleText(window.get()), "Start here");
  window->HideBubbleTip(&window->bubbleTip);

  // The window's native side goes before the toolbar part: nothing is
  // touched twice.
  window->Destroy();
  // Objects given to deleteLater go only when their DeferredDelete event is handled. Sending those
  // events now makes sure the QToolBar is gone before the checks below.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The impl object outlives its QToolBar, so from here on each call has to cope with a null
  // toolbar(). ItemViews would not.
  EXPECT_EQ(toolbar->impl->toolbar(), nullptr);
  toolbar->EnableItem(3004, false);
  toolbar->ShowToolBar(false);
  LPixelRect rect;
  EXPECT_TRUE(toolbar->GetItemRect(3004, &rect));
  EXPECT_EQ(rect, LPixelRect{});
  toolbar.reset();
}

TEST(ToolBar, NamesAreKeptWholeAndIdentifiersCut) {
  // The longest text that fits a buffer of kShortTextSize bytes with its terminator. The
  // identifier puts a prefix before the name and more after it, so it has to be cut to the same
  // 259.
  std::string longName(259, 'n');
  LToolBar a;
  a.SetName(longName.c_str());
  EXPECT_EQ(std::string(a.name), longName);
  EXPECT_EQ(strlen(a.identifier), 259u);
  LToolBar b;
  LToolBar c;
  b.SetName("Main");
  c.SetName("Main");
  // Toolbars of the same name share their stored settings but need distinct identifiers, so what
  // follows "Main_" differs.
  EXPECT_STRNE(b.identifier, c.identifier);
  // rfind with position 0 can match only at the start, which makes this a test for the prefix.
  EXPECT_EQ(std::string(b.identifier).rfind("com.qxvsoftware.pursewell.Main_", 0), 0u);
}
