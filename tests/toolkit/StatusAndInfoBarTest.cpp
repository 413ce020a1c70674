// The status bar and the info bar of a window: parts that follow the
// window's width, clicks that send the parts' and buttons' commands, and the
// info bar laid out above the status bar.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/GuiTest.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/frame/LInfoBar.h"
#include "toolkit/frame/LStatusBar.h"

namespace pwtest {
namespace {

// A window with a status bar and an info bar that lays its client area out
// as the main window does: info bar above the status bar, the rest to a
// static text.
class BarWindow : public LogDialog {
 public:
  BarWindow() : infoBar(this) {}
  ~BarWindow() override {
    infoBar.Detach();
    statusBar.painter.Detach();
  }
  void Relayout() {
    ++relayouts;
    int width = 0, height = 0;
    GetClientSize(&width, &height);
    PositionStatusBar(hView, &width, &height);
    infoBar.Layout(0, 0, width, &height);
    MoveControl(1, 0, 0, width, height);
    int edges[2] = {width * 60 / 100, -1};
    statusBar.SetParts(2, edges);
  }
  LStatusBar statusBar;
  LInfoBar<BarWindow> infoBar;
  int relayouts = 0;
};

std::unique_ptr<BarWindow> MakeBarWindow(int width, int height) {
  auto w = std::make_unique<BarWindow>();
  w->CreateNativeWindow(width, height, kWindowStyleTitled | kWindowStyleResizable, false, nullptr);
  w->CreateStaticText(1, "The register goes here.");
  w->statusBar.Create(w->hView);
  w->infoBar.Create();
  w->ShowWindow(kPlacementCenterOnScreen, true);
  w->Relayout();
  ProcessEvents();
  w->log.clear();
  return w;
}

int S(int points) { return static_cast<int>(points * Scale()); }

TEST(StatusBar, PartsFollowTheWindowWidth) {
  auto w = MakeBarWindow(S(500), S(300));
  QWidget* bar = Control(w.get(), kIdStatusBar);
  ASSERT_NE(bar, nullptr);
  int width = 0, height = 0, above = 0;
  w->GetClientSize(&width, &height);
  w->GetClientSizeAboveStatusBar(nullptr, &above);
  EXPECT_EQ(height - above, S(30));
  EXPECT_EQ(bar->geometry().bottom() + 1, height / Scale());
  EXPECT_EQ(static_cast<int>(w->statusBar.parts[0].nWidth), width * 60 / 100);
  EXPECT_EQ(static_cast<int>(w->statusBar.parts[1].nWidth), width - width * 60 / 100);
  for (int newWidth : {S(800), S(360)}) {
    w->ResizeWindow(newWidth, S(300), false);
    ProcessEvents();
    w->Relayout();
    w->GetClientSize(&width, &height);
    EXPECT_EQ(static_cast<int>(w->statusBar.parts[0].nWidth + w->statusBar.parts[1].nWidth), width);
    EXPECT_EQ(bar->width(), width / Scale());
  }
}

TEST(StatusBar, EdgesTextsAndClicks) {
  auto w = MakeBarWindow(S(500), S(200));
  LStatusBar& bar = w->statusBar;
  // A fresh bar: one part; text at index 3 makes four, parts 1 and 2 keep
  // their never-set widths.
  auto other = MakeShownWindow(S(300), S(100));
  LStatusBar fresh;
  fresh.Create(other->hView);
  fresh.SetText("Balance: 1,024.00", 3);
  EXPECT_EQ(fresh.nPartCount, 4);
  EXPECT_EQ(fresh.parts[2].nWidth, 2000u);
  fresh.SetText("ignored", 8);
  fresh.SetText("ignored", -1);
  EXPECT_EQ(fresh.nPartCount, 4);
  EXPECT_STREQ(fresh.parts[3].szText, "Balance: 1,024.00");
  int full = bar.painter.width;
  int cut = full * 6 / 10;
  struct Case {
    std::vector<int> edges;
    std::vector<int> widths;
  } cases[] = {{{cut, -1}, {cut, full - cut}}, {{cut, cut - 100}, {cut, 0}}, {{-1}, {full}}};
  for (const Case& c : cases) {
    bar.SetParts(static_cast<int>(c.edges.size()), c.edges.data());
    for (size_t i = 0; i < c.widths.size(); ++i) EXPECT_EQ(static_cast<int>(bar.parts[i].nWidth), c.widths[i]);
  }
  int nine[9] = {10, 20, 30, 40, 50, 60, 70, 80, 90};
  bar.SetParts(9, nine);
  EXPECT_EQ(bar.nPartCount, 8);
  // Clicks: part 1 sends its command, part 0 has none, right of the last part nothing.
  int edges[2] = {100, 200};
  bar.SetParts(2, edges);
  bar.nPartCount = 2;
  bar.parts[1].nCommand = 4711;
  bar.painter.mouseHandler.OnLButtonUp(150, 5);
  bar.painter.mouseHandler.OnLButtonUp(50, 5);
  bar.painter.mouseHandler.OnLButtonUp(250, 5);
  EXPECT_EQ(w->Commands(), std::vector<std::string>{"4711"});
  // Tool tips: kept over a part without one, removed beyond the parts.
  std::snprintf(bar.parts[0].szToolTip, kShortTextSize, "%s", "Cleared balance");
  bar.painter.mouseHandler.OnMouseMove(50, 5);
  EXPECT_EQ(bar.painter.hView->toolTip(), QString("Cleared balance"));
  bar.painter.mouseHandler.OnMouseMove(150, 5);
  EXPECT_EQ(bar.painter.hView->toolTip(), QString("Cleared balance"));
  bar.painter.mouseHandler.OnMouseMove(250, 5);
  EXPECT_TRUE(bar.painter.hView->toolTip().isEmpty());
}

TEST(StatusBar, WindowWithoutBarKeepsItsHeight) {
  auto w = MakeShownWindow(S(300), S(200));
  int width = 300, height = 200;
  PositionStatusBar(w->hView, &width, &height);
  EXPECT_EQ(height, 200);
  LStatusBar unattached;
  unattached.SetText("nothing", 0);
  EXPECT_STREQ(unattached.parts[0].szText, "");
}

// Presses and releases the left button at the middle of a rectangle, or at
// two points.
void ClickBar(LInfoBarBase& bar, const LRectangle& down, const LRectangle& up) {
  bar.mouseHandler.OnLButtonDown((down.left + down.right) / 2, (down.top + down.bottom) / 2);
  bar.mouseHandler.OnLButtonUp((up.left + up.right) / 2, (up.top + up.bottom) / 2);
}

TEST(InfoBar, ButtonsSendTheirCommandsAndHideTheBar) {
  auto w = MakeBarWindow(S(640), S(300));
  QWidget* control = Control(w.get(), kIdInfoBar);
  ASSERT_NE(control, nullptr);
  EXPECT_FALSE(control->isVisible());
  int before = w->relayouts;
  LInfoBarBase& bar = w->infoBar;
  bar.ShowMessage("Your bank has a new statement ready to download.", "Download", 811, "Later", 812, nullptr, 0, 813);
  EXPECT_EQ(w->relayouts, before + 1);
  EXPECT_TRUE(control->isVisible());
  EXPECT_EQ(control->toolTip(), QString("Your bank has a new statement ready to download."));
  // Above the status bar, as high as 2.375 character heights.
  QWidget* status = Control(w.get(), kIdStatusBar);
  EXPECT_EQ(control->geometry().bottom() + 1, status->geometry().top());
  w->statusBar.SetText("4 accounts", 0);
  w->statusBar.SetText("Net worth: 12,480.55", 1);
  control->repaint();
  EXPECT_GE(bar.buttons[1].rect.right - bar.buttons[1].rect.left, static_cast<int>(15 * w->fCharWidthPixels + 0.5));
  EXPECT_EQ(SaveScreenshot(w.get(), "status-and-info-bar").empty(), false);
  // Pressed on one button, released on another: nothing, the bar stays.
  ClickBar(bar, bar.buttons[0].rect, bar.buttons[1].rect);
  EXPECT_TRUE(bar.IsShown());
  EXPECT_EQ(bar.nHover, -1);
  ClickBar(bar, bar.buttons[1].rect, bar.buttons[1].rect);
  EXPECT_FALSE(bar.IsShown());
  EXPECT_FALSE(control->isVisible());
  // A second message replaces the first; the close glyph sends its command.
  bar.ShowMessage("First", "One", 821, nullptr, 0, nullptr, 0, -1);
  bar.ShowMessage("Second", "Two", 822, nullptr, 0, nullptr, 0, 823);
  EXPECT_STREQ(bar.szText, "Second");
  EXPECT_EQ(bar.buttons[0].nCommand, 822);
  control->repaint();
  ClickBar(bar, bar.closeButton.rect, bar.closeButton.rect);
  // A close command of -1 counts as 0: the glyph hides the bar and sends nothing.
  bar.ShowMessage("No buttons", nullptr, 0, nullptr, 0, nullptr, 0, -1);
  control->repaint();
  ClickBar(bar, bar.closeButton.rect, bar.closeButton.rect);
  EXPECT_FALSE(bar.IsShown());
  EXPECT_EQ(w->Commands(), (std::vector<std::string>{"812", "823"}));
}

}  // namespace
}  // namespace pwtest
