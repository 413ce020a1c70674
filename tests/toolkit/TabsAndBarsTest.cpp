// Progress bars, tab views and paint views by control id: the neutral
// answers for missing ids and controls of other kinds, the tab operations
// and their command, the bar's value while it is animated, the margins a
// tab view gets when it is placed, and a dialog that shows them together.
#include <gtest/gtest.h>

#include <QLayout>
#include <QProgressBar>
#include <QScrollArea>
#include <QTabBar>
#include <QTest>
#include <cstring>
#include <string>

#include "tests/support/GuiTest.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaTabViewImpl.h"
#include "toolkit/views/LCocoaPaintServices.h"
#include "toolkit/views/LPaintControl.h"

namespace pwtest {
namespace {

TEST(TabsAndBars, MissingIdsGiveNeutralResults) {
  auto w = MakeShownWindow();
  w->CreateStaticText(5, "Label");  // of another kind
  w->AddProgressBar(6, 10, 10, 100);
  w->AddTabView(7, 10, 40, 200, 100);
  w->InsertTab(7, "Accounts", 0);
  // 99 is missing; 5 is a static text; 6 (a bar) is no tab view and 7 (a
  // tab view) no bar.
  for (int id : {99, 5, 6}) {
    SCOPED_TRACE(id);
    char label[kShortTextSize] = "old";
    w->InsertTab(id, "A", 0);
    const char* labels[] = {"A", "B", nullptr};
    w->InsertTabs(id, labels);
    w->RemoveTab(id, 0);
    w->RemoveAllTabs(id);
    w->SelectTab(id, 0);
    w->SetTabSelectedCommand(id, 1);
    EXPECT_EQ(w->GetTabCount(id), 0);
    EXPECT_EQ(w->GetCurrentTab(id), 0);
    w->GetTabLabel(id, 0, label);
    EXPECT_STREQ(label, "");
  }
  for (int id : {99, 5, 7}) {
    SCOPED_TRACE(id);
    w->SetProgressValue(id, 0.5);
    w->StartIndeterminateProgress(id);
    w->StopIndeterminateProgress(id);
  }
  EXPECT_EQ(w->GetTabCount(7), 1);
  EXPECT_EQ(ControlAs<QProgressBar>(w.get(), 6)->value(), 0);
  char text[kShortTextSize];
  w->GetStaticText(5, text);
  EXPECT_STREQ(text, "Label");
  // A label asked for at an index the view does not have.
  std::strcpy(text, "old");
  w->GetTabLabel(7, 3, text);
  EXPECT_STREQ(text, "");
  // A window without a view makes nothing.
  LogDialog viewless;
  EXPECT_EQ(viewless.CreateProgressBar(1), nullptr);
  EXPECT_EQ(viewless.AddProgressBar(1, 0, 0, 10), nullptr);
  EXPECT_EQ(viewless.AddTabView(1, 0, 0, 10, 10), nullptr);
  EXPECT_EQ(viewless.CreatePaintControl(1), nullptr);
  EXPECT_EQ(viewless.AddPaintControl(1, 0, 0, 10, 10, nullptr), nullptr);
  EXPECT_EQ(viewless.GetTabCount(1), 0);
}

TEST(TabsAndBars, TabViewByIdAndItsSelectedCommand) {
  auto w = MakeShownWindow(400, 260);
  ASSERT_NE(w->AddTabView(40, 10, 10, 300, 180), nullptr);
  const char* labels[] = {"Accounts", "Reports", nullptr};
  w->InsertTabs(40, labels);
  w->InsertTab(40, "Budgets", 1);
  w->InsertTab(40, "Payees", 99);  // past the end: appended
  EXPECT_EQ(w->GetTabCount(40), 4);
  char label[kShortTextSize];
  const char* expected[] = {"Accounts", "Budgets", "Reports", "Payees"};
  for (int i = 0; i < 4; ++i) {
    w->GetTabLabel(40, i, label);
    EXPECT_STREQ(label, expected[i]) << i;
  }
  // A long label comes back cut at 259 bytes.
  std::string longLabel(400, 'x');
  w->InsertTab(40, longLabel.c_str(), 4);
  w->GetTabLabel(40, 4, label);
  EXPECT_EQ(std::strlen(label), kShortTextSize - 1);
  w->RemoveTab(40, 4);
  EXPECT_EQ(w->GetCurrentTab(40), 0);
  w->SelectTab(40, 99);  // past the end: the last tab
  EXPECT_EQ(w->GetCurrentTab(40), 3);
  // Selecting from the program sends no command until one is set; the
  // user's click then sends it, followed by an update.
  EXPECT_TRUE(w->Commands().empty());
  w->SetTabSelectedCommand(40, 700);
  w->log.clear();
  auto* bar = Control(w.get(), 40)->findChild<QTabBar*>();
  ASSERT_NE(bar, nullptr);
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(1).center());
  EXPECT_EQ(w->GetCurrentTab(40), 1);
  ASSERT_GE(w->log.size(), 2u);
  EXPECT_EQ(w->Commands(), (std::vector<std::string>{"700"}));
  EXPECT_EQ(w->log[0], "cmd 700");
  EXPECT_EQ(w->log[1], "update");
  w->RemoveTab(40, 1);
  EXPECT_EQ(w->GetTabCount(40), 3);
  w->RemoveAllTabs(40);
  EXPECT_EQ(w->GetTabCount(40), 0);
  EXPECT_EQ(w->GetCurrentTab(40), -1);
  w->SelectTab(40, 0);  // nothing to select
  EXPECT_EQ(w->GetCurrentTab(40), -1);
}

TEST(TabsAndBars, ProgressBarValuesAndTheAnimatedMode) {
  auto w = MakeShownWindow();
  ASSERT_NE(w->CreateProgressBar(60), nullptr);
  auto* placed = ControlAs<QProgressBar>(w.get(), 60);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->geometry(), QRect(0, -300, 500, 30));  // the placeholder
  w->AddProgressBar(61, 12, 20, 200);
  auto* bar = ControlAs<QProgressBar>(w.get(), 61);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->geometry(), QRect(12, 20, 200, 16));
  struct Case {
    double fraction;
    int shown;
  };
  for (Case c :
       {Case{0, 0}, Case{0.004, 0}, Case{0.006, 1}, Case{0.42, 42}, Case{1, 100}, Case{1.5, 100}, Case{-0.2, 0}}) {
    w->SetProgressValue(61, c.fraction);
    EXPECT_EQ(bar->value(), c.shown) << c.fraction;
  }
  w->StartIndeterminateProgress(61);
  EXPECT_EQ(bar->maximum(), 0);
  w->SetProgressValue(61, 0.7);  // kept while animated
  EXPECT_EQ(bar->maximum(), 0);
  w->StopIndeterminateProgress(61);
  EXPECT_EQ(bar->maximum(), 100);
  EXPECT_EQ(bar->value(), 70);
}

TEST(TabsAndBars, MoveControlAddsTheTabViewsMargins) {
  const double s = Scale();
  auto w = MakeShownWindow(static_cast<int>(400 * s), static_cast<int>(300 * s));
  w->AddTabView(40, 0, 0, 10, 10);
  const int x = static_cast<int>(20 * s), y = static_cast<int>(30 * s);
  const int width = static_cast<int>(200 * s), height = static_cast<int>(150 * s);
  w->MoveControl(40, x, y, width, height);
  // w += s x 14, x -= s x 7, h += s x 16, y -= s x 6 (pixels), then points.
  QRect frame = Control(w.get(), 40)->geometry();
  EXPECT_EQ(frame, QRect(static_cast<int>((x - static_cast<int>(s * 7)) / s + 0.5),
                         static_cast<int>((y - static_cast<int>(s * 6)) / s + 0.5),
                         static_cast<int>((width + static_cast<int>(s * 14)) / s + 0.5),
                         static_cast<int>((height + static_cast<int>(s * 16)) / s + 0.5)));
  // The box the tab view draws is where it was asked to be.
  auto* tabs = dynamic_cast<LCocoaTabViewImpl*>(Control(w.get(), 40));
  ASSERT_NE(tabs, nullptr);
  QMargins margins = tabs->layout()->contentsMargins();
  EXPECT_EQ(frame.marginsRemoved(margins), QRect(20, 30, 200, 150));
}

TEST(TabsAndBars, PaintViewsPlainOrScrolled) {
  auto w = MakeShownWindow(300, 200);
  LNativeView plain = w->CreatePaintControl(50);
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(IsPaintControlView(plain));
  EXPECT_EQ(plain->geometry().size(), QSize(0, 0));
  EXPECT_EQ(Control(w.get(), 50), plain);

  LPaintControlFlags flags;
  flags.bVerticalScroller = true;
  flags.bIgnoreMouse = true;
  LNativeView outer = w->AddPaintControl(51, 10, 10, 120, 80, &flags);
  auto* scroll = dynamic_cast<QScrollArea*>(outer);
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(Control(w.get(), 51), outer);
  EXPECT_EQ(outer->geometry(), QRect(10, 10, 120, 80));
  EXPECT_EQ(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  LNativeView document = ScrollViewDocument(outer);
  ASSERT_NE(document, nullptr);
  EXPECT_TRUE(IsPaintControlView(document));
  EXPECT_TRUE(PaintViewIgnoresMouseEvents(document));

  LNativeView bare = w->AddPaintControl(52, 10, 100, 60, 40, nullptr);
  EXPECT_TRUE(IsPaintControlView(bare));
  EXPECT_FALSE(PaintViewIgnoresMouseEvents(bare));
  EXPECT_EQ(bare->geometry(), QRect(10, 100, 60, 40));
}

// A dialog as a window of the program lays these controls out.
TEST(TabsAndBars, DialogWithTabsAndAProgressBar) {
  const double s = Scale();
  auto px = [s](double points) { return static_cast<int>(points * s + 0.5); };
  auto w = MakeShownWindow(px(420), px(300));
  w->SetTitle("Download Statements");
  w->AddTabView(40, 0, 0, 10, 10);
  const char* labels[] = {"Accounts", "Schedule", "Log", nullptr};
  w->InsertTabs(40, labels);
  w->MoveControl(40, px(20), px(16), px(380), px(170));
  w->CreateStaticText(41, "Retrieving statements from First Community Bank");
  w->MoveControl(41, px(20), px(200), px(380), px(20));
  w->CreateProgressBar(42);
  w->MoveControl(42, px(20), px(226), px(380), px(16));
  w->SetProgressValue(42, 0.6);
  w->CreateOkCancelButtons("Download");
  w->PlaceStandardButtons(0, 0, px(420), px(300));
  ProcessEvents();
  EXPECT_FALSE(SaveScreenshot(w.get(), "tabs-and-progress").empty());
  // The tab box, the text and the bar do not overlap.
  auto* tabs = dynamic_cast<LCocoaTabViewImpl*>(Control(w.get(), 40));
  QRect box = tabs->geometry().marginsRemoved(tabs->layout()->contentsMargins());
  EXPECT_LE(box.bottom(), Control(w.get(), 41)->geometry().top());
  EXPECT_LE(Control(w.get(), 41)->geometry().bottom(), Control(w.get(), 42)->geometry().top());
}

}  // namespace
}  // namespace pwtest
