// The explorer bar: topics and items laid out down a scrolling bar, items
// sending their commands to the parent window, topics collapsed by a click
// on their header band and found collapsed again after a restart, hidden
// and added items, the wheel scrolling the bar. Screenshot of a bar.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <string>

#include "foundation/LPreferences.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ScopedEnv.h"
#include "tests/toolkit/TestWindows.h"
#include "testsupport/TestHome.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/frame/LExplorerBar.h"

namespace pwtest {
namespace {

constexpr int kBarId = 700;

const char* const kTitles[] = {"Accounts", "Reports", "Actions", nullptr};
const LExplorerBarItemDef kItems[] = {
    {0, 1001, "Household checking", "The joint account"},
    {0, 1002, "Savings", nullptr},
    {5, 1099, "No such topic", nullptr},  // skipped; its number is still used up
    {1, 1003, "Spending by category", ""},
    {2, 1004, "Reconcile an account", nullptr},
    {2, 1005, "Download from the bank", nullptr},
    {0, 0, nullptr, nullptr},
};

// A shown window holding a bar of the size in points.
struct BarWindow {
  explicit BarWindow(int width = 240, int height = 420) {
    window = MakeShownWindow(static_cast<int>(width * Scale()), static_cast<int>(height * Scale()));
    bar.Create(window.get(), kBarId, kTitles, kItems);
    window->MoveControl(kBarId, 0, 0, static_cast<int>(width * Scale()), static_cast<int>(height * Scale()));
    ProcessEvents();
  }
  QWidget* View(int id) { return Control(&bar, id); }
  std::unique_ptr<LogDialog> window;
  LExplorerBar bar;
};

void ClickAt(QWidget* view, int y) {
  QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(view->width() / 2, y));
  ProcessEvents();
}

class ExplorerBar : public ::testing::Test {
 protected:
  void SetUp() override { env_.Set("XDG_CONFIG_HOME", MakeTempDir("config").c_str()); }
  ScopedEnv env_;
};

TEST_F(ExplorerBar, TopicsAndItemsDownTheBar) {
  BarWindow w;
  LExplorerBar& bar = w.bar;
  // Control ids: topics 90 + n, items 200 + their number in the table.
  for (int id : {90, 91, 92, 200, 201, 203, 204, 205}) EXPECT_NE(w.View(id), nullptr) << id;
  EXPECT_EQ(w.View(202), nullptr);
  EXPECT_TRUE(bar.HasItem(1003));
  EXPECT_FALSE(bar.HasItem(1099));
  EXPECT_EQ(w.View(200)->toolTip(), "The joint account");

  const double s = Scale();
  const float cw = bar.fCharWidthPixels, ch = bar.fCharHeightPixels;
  auto round = [](double v) { return RoundPixels(v); };
  const int gap = round(0.59 * ch), header = round(2 * ch), item = round(1.23 * ch), pitch = gap / 2 + item;
  const int margin = round(2 * cw);
  auto pixels = [s](QWidget* v) {
    return QRect(RoundPixels(v->x() * s), RoundPixels(v->y() * s), RoundPixels(v->width() * s),
                 RoundPixels(v->height() * s));
  };
  QRect accounts = pixels(w.View(90));
  EXPECT_NEAR(accounts.x(), margin, 1);
  EXPECT_NEAR(accounts.y(), round(0.94 * ch), 1);
  // The topic spans its header and its two items.
  EXPECT_NEAR(accounts.height(), gap + header + 2 * pitch, 1);
  EXPECT_NEAR(pixels(w.View(200)).y(), accounts.y() + gap + header, 1);
  EXPECT_NEAR(pixels(w.View(201)).y(), accounts.y() + gap + header + pitch, 1);
  EXPECT_NEAR(pixels(w.View(91)).y(), accounts.y() + accounts.height() + gap, 1);
  EXPECT_FALSE(SaveScreenshot(w.window.get(), "explorer-bar").empty());
  // The header band's gradient is painted where the topic lies in the window.
  QImage shot = w.window->hWindow->grab().toImage();
  QColor band = shot.pixelColor(QPoint(RoundPixels(w.View(91)->mapTo(w.window->hWindow, QPoint(8, 0)).x() * s),
                                       RoundPixels((w.View(91)->mapTo(w.window->hWindow, QPoint(0, 0)).y() + 6) * s)));
  EXPECT_GE(band.red(), 200) << "header colour " << band.name().toStdString();
  EXPECT_EQ(band.red(), band.blue());

  // Hiding the last visible item of a topic shrinks it to its header.
  bar.ShowItem(1003, true);
  EXPECT_FALSE(w.View(203)->isVisible());
  EXPECT_NEAR(pixels(w.View(91)).height(), gap + header, 1);
  bar.ShowItem(1003, false);
  EXPECT_TRUE(w.View(203)->isVisible());

  // Items added at run time and renamed.
  // 200 + the five items is 205, taken because the table skipped an entry:
  // the new item gets the next free id instead of sharing it.
  bar.AddItem({1, 1006, "Net worth", "Assets less debts"});
  ASSERT_NE(w.View(206), nullptr);
  EXPECT_EQ(bar.FindItem(1006)->hView, w.View(206));
  EXPECT_EQ(bar.FindItem(1005)->hView, w.View(205));
  EXPECT_EQ(w.View(206)->toolTip(), "Assets less debts");
  EXPECT_TRUE(bar.SetItemText(1006, "Net worth over time"));
  EXPECT_FALSE(bar.SetItemText(4242, "x"));
  bar.AddItem({9, 1007, "No topic", nullptr});
  EXPECT_FALSE(bar.HasItem(1007));
}

// Changes made under a hold (nested here) leave the bar as it was until
// the last hold ends; then it is laid out as the same changes made one by
// one lay it out.
TEST_F(ExplorerBar, ChangesUnderAHoldAreLaidOutWhenItEnds) {
  auto change = [](LExplorerBar& bar) {
    bar.AddItem({0, 1006, "Cash", nullptr});
    bar.AddItem({1, 1007, "Net worth", nullptr});
    bar.ShowItem(1002, true);
    EXPECT_TRUE(bar.SetItemText(1001, "Checking"));
  };
  BarWindow plain;
  change(plain.bar);
  ProcessEvents();
  BarWindow held;
  {
    LExplorerBarLayoutHold outer(held.bar);
    {
      LExplorerBarLayoutHold inner(held.bar);
      change(held.bar);
    }
    ProcessEvents();
    EXPECT_TRUE(held.View(201)->isVisible()) << "hidden before the last hold ends";
    EXPECT_NE(held.View(91)->geometry(), plain.View(91)->geometry()) << "moved before the last hold ends";
  }
  ProcessEvents();
  EXPECT_FALSE(held.View(201)->isVisible());
  for (int id : {90, 91, 92, 200, 203, 204, 205, 206, 207}) {
    ASSERT_NE(held.View(id), nullptr) << id;
    EXPECT_EQ(held.View(id)->geometry(), plain.View(id)->geometry()) << id;
    EXPECT_EQ(held.View(id)->isVisible(), plain.View(id)->isVisible()) << id;
  }
}

TEST_F(ExplorerBar, ItemsSendTheirCommandsToTheParent) {
  BarWindow w;
  ClickAt(w.View(204), 4);
  ClickAt(w.View(200), 4);
  EXPECT_EQ(w.window->Commands(), (std::vector<std::string>{"1004", "1001"}));
}

TEST_F(ExplorerBar, CollapsedTopicsComeBackAfterARestart) {
  {
    BarWindow w;
    int header = RoundPixels(2 * w.bar.fCharHeightPixels / Scale());
    // A click on the body between the items does nothing.
    ClickAt(w.View(90), header + 2);
    EXPECT_TRUE(w.View(200)->isVisible());
    ClickAt(w.View(91), header / 2);
    EXPECT_FALSE(w.View(203)->isVisible());
    EXPECT_TRUE(w.bar.FindTopic(1)->bCollapsed);
    w.bar.SaveStateAndClose();
    EXPECT_EQ(w.bar.hView, nullptr);
    EXPECT_EQ(Control(w.window.get(), kBarId), nullptr);
  }
  char value[kShortTextSize];
  GetCurrentUserProfileString("ExplorerBar700", "Topic1", "", value);
  EXPECT_STREQ(value, "1");
  GetCurrentUserProfileString("ExplorerBar700", "Topic0", "", value);
  EXPECT_STREQ(value, "0");
  BarWindow again;
  EXPECT_FALSE(again.bar.FindTopic(0)->bCollapsed);
  EXPECT_TRUE(again.bar.FindTopic(1)->bCollapsed);
  EXPECT_FALSE(again.View(203)->isVisible());
  EXPECT_TRUE(again.View(200)->isVisible());
}

TEST_F(ExplorerBar, WheelOverATopicOrAnItemScrollsTheBar) {
  BarWindow w(240, 140);  // shorter than its content
  auto* area = ControlAs<QScrollArea>(w.window.get(), kBarId);
  ASSERT_NE(area, nullptr);
  ASSERT_GT(area->verticalScrollBar()->maximum(), 0);
  for (int id : {90, 201}) {
    area->verticalScrollBar()->setValue(0);
    QWidget* view = w.View(id);
    QPointF at(view->width() / 2.0, 4);
    QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    EXPECT_GT(area->verticalScrollBar()->value(), 0) << id;
  }
}

}  // namespace
}  // namespace pwtest
