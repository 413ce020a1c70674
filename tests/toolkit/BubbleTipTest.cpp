// Bubble tips and tool tips: the balloon at a control and the side it picks
// near each edge of the screen, the ways it hides, tips held by callers and
// tool tips with shortcut texts.
#include <gtest/gtest.h>

#include <algorithm>

#include <QRegularExpression>
#include <QTest>
#include <string>

#include "tests/support/GuiTest.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/LKey.h"
#include "toolkit/cocoa/LCocoaDialogServices.h"
#include "toolkit/cocoa/LCocoaTooltipImpl.h"

namespace pwtest {
namespace {

constexpr int kIdEmail = 102;
constexpr int kIdName = 103;
const char* const kEmailTip = "Please enter a valid reply-to email address.";

std::unique_ptr<LogDialog> MakeFormWindow() {
  auto window = MakeShownWindow(420, 160);
  window->CreateTextInput(kIdName, nullptr);
  window->MoveControl(kIdName, 20, 20, 300, 24);
  window->CreateTextInput(kIdEmail, nullptr);
  window->MoveControl(kIdEmail, 20, 70, 300, 24);
  ProcessEvents();
  return window;
}

bool Shown(LWindow* window) { return IsTooltipWindowShown(window->bubbleTip.hTipWindow); }

// Restores the real screens when a test ends.
struct ScreenFrameGuard {
  ~ScreenFrameGuard() { LCocoaTooltipImpl::setScreenFrameForTesting(QRectF()); }
};

TEST(BubbleTip, PointsAtTheControlAndHidesWhenTheUserActsElsewhere) {
  auto window = MakeFormWindow();
  window->ShowBubbleTip(&window->bubbleTip, kIdEmail, kEmailTip, 0, nullptr);
  ASSERT_TRUE(Shown(window.get()));
  auto* tip = LCocoaTooltipImpl::fromWidget(window->bubbleTip.hTipWindow);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->view()->text().toStdString(), kEmailTip);
  EXPECT_TRUE(tip->windowFlags() & Qt::ToolTip);
  EXPECT_FALSE(SaveWidgetScreenshot(tip, "bubble_tip").empty());
  // The window has the balloon's shape and is opaque: a desktop without
  // compositing has nothing to fill with black around the balloon. Its
  // text box and the tip of its arrow are in the shape, the corners beside
  // the arrow are not.
  EXPECT_FALSE(tip->testAttribute(Qt::WA_TranslucentBackground));
  const QRegion shape = tip->mask();
  ASSERT_FALSE(shape.isEmpty());
  const QRectF box = tip->view()->textFrame();
  EXPECT_TRUE(shape.contains(box.center().toPoint()));
  const QRect whole = tip->rect();
  const int side = tip->view()->getArrowSide();
  ASSERT_TRUE(side == kArrowTop || side == kArrowBottom) << side;
  const int arrowRow = side == kArrowTop ? 1 : whole.height() - 2;
  EXPECT_TRUE(shape.contains(QPoint(static_cast<int>(box.center().x()), arrowRow)));
  EXPECT_FALSE(shape.contains(QPoint(1, arrowRow)));
  EXPECT_FALSE(shape.contains(QPoint(whole.width() - 2, arrowRow)));
  // A missing control leaves no balloon, even after one was shown.
  window->ShowBubbleTip(&window->bubbleTip, 999, kEmailTip, 0, nullptr);
  EXPECT_FALSE(Shown(window.get()));
  EXPECT_EQ(window->bubbleTip.hTarget, nullptr);

  struct Case {
    const char* what;
    std::function<void()> act;
  } cases[] = {
      {"click", [&] { QTest::mousePress(Control(window.get(), kIdName), Qt::LeftButton); }},
      {"move", [&] { window->hWindow->move(window->hWindow->pos() + QPoint(15, 10)); }},
      {"resize", [&] { window->ResizeWindow(480, 200, false); }},
      {"typing elsewhere", [&] { TypeText(Control(window.get(), kIdName), "x"); }},
  };
  for (const Case& c : cases) {
    window->ShowBubbleTip(&window->bubbleTip, kIdEmail, kEmailTip, 0, nullptr);
    ASSERT_TRUE(Shown(window.get())) << c.what;
    c.act();
    ProcessEvents();
    EXPECT_FALSE(Shown(window.get())) << c.what;
  }
}

TEST(BubbleTip, AHiddenWindowKeepsItsBalloonHidden) {
  LogDialog window;
  window.CreateNativeWindow(300, 100, kWindowStyleTitled, false, nullptr);
  window.CreateTextInput(kIdEmail, nullptr);
  window.ShowBubbleTip(&window.bubbleTip, kIdEmail, kEmailTip, 0, nullptr);
  EXPECT_NE(window.bubbleTip.hTipWindow, nullptr);
  EXPECT_FALSE(Shown(&window));
  window.Destroy();
}

TEST(BubbleTip, PicksTheSideThatFitsNearEachScreenEdge) {
  ScreenFrameGuard guard;
  auto window = MakeFormWindow();
  window->ShowBubbleTip(&window->bubbleTip, kIdEmail, kEmailTip, 0, nullptr);
  auto* tip = LCocoaTooltipImpl::fromWidget(window->bubbleTip.hTipWindow);
  ASSERT_NE(tip, nullptr);
  QWidget* control = Control(window.get(), kIdEmail);
  QRectF r(QPointF(control->mapToGlobal(QPoint(0, 0))), QSizeF(control->size()));
  QSizeF size = tip->view()->getSizeWithArrow(kArrowTop);
  double w = size.width(), h = size.height();
  struct Case {
    const char* edge;
    QRectF screen;  // the control lies near this screen's edge
    int place;
    int arrow;
  } cases[] = {
      {"top", QRectF(r.left() - 400, r.top() - 2, 1200, 800), 1, kArrowTop},
      // (No room beside the control either: the side that covers nothing
      // would win over the one above, which covers the field there.)
      {"bottom",
       QRectF(r.center().x() - std::max(w, r.width()) / 2 - 2, r.top() - 400, std::max(w, r.width()) + 4,
              400 + r.height() + 2),
       4, kArrowBottom},
      {"right, short", QRectF(r.left() - 600, r.top() - h / 2, 600 + r.width() + 2, r.height() + h), 7, kArrowRight},
      {"left, short", QRectF(r.left() - 2, r.top() - h / 2, r.width() + w + 50, r.height() + h), 6, kArrowLeft},
  };
  for (const Case& c : cases) {
    LCocoaTooltipImpl::setScreenFrameForTesting(c.screen);
    tip->moveToControl(control);
    EXPECT_EQ(tip->getTooltipPlace(), c.place) << c.edge;
    EXPECT_EQ(tip->view()->getArrowSide(), c.arrow) << c.edge;
    EXPECT_TRUE(c.screen.contains(QRectF(tip->pos(), QSizeF(tip->size())))) << c.edge;
  }
  // At a screen point near the bottom-right corner the tip goes above and to the left.
  QRectF screen(0, 0, 800, 600);
  LCocoaTooltipImpl::setScreenFrameForTesting(screen);
  tip->setTooltipPlace(0);
  tip->moveToScreenPoint(QPointF(790, 590));
  EXPECT_EQ(tip->getTooltipPlace(), 5);
  EXPECT_EQ(tip->view()->getArrowSide(), kArrowBottomRight);
  EXPECT_TRUE(screen.contains(QRectF(tip->pos(), QSizeF(tip->size()))));
  // A long text wraps within 290 points plus the margins and the arrow.
  tip->setText(
      QString(600, QLatin1Char('w')).replace(QRegularExpression(QStringLiteral("(w{9})")), QStringLiteral("\\1 ")));
  QSizeF box = tip->view()->sizeTextContainer();
  EXPECT_LE(tip->view()->sizeWithTopLeftArrow().width(), 290 + 2 * 5 + 7);
  EXPECT_EQ(tip->view()->sizeWithTopLeftArrow(), box + QSizeF(7, 7));
  EXPECT_EQ(tip->view()->sizeWithBottomArrow(), box + QSizeF(0, 7));
  EXPECT_EQ(tip->view()->sizeWithRightArrow(), box + QSizeF(7, 0));
}

// A tip goes where it covers neither the control it explains, nor the hint
// line under it, nor the window's buttons.
TEST(BubbleTip, CoversNoHintLineAndNoButton) {
  auto window = MakeFormWindow();
  constexpr int kIdHint = 30;
  window->AddStaticText(kIdHint, "At least eight letters, numbers or signs.", nullptr, 20, 96, 300, 18);
  window->CreateOkCancelButtons("OK");
  window->MoveControl(kCmdOK, 230, 120, 80, 28);
  window->MoveControl(kCmdCancel, 320, 120, 80, 28);
  ProcessEvents();
  window->ShowBubbleTip(&window->bubbleTip, kIdEmail, kEmailTip, 0, nullptr);
  auto* tip = LCocoaTooltipImpl::fromWidget(window->bubbleTip.hTipWindow);
  ASSERT_NE(tip, nullptr);
  const QRect at(tip->pos(), tip->size());
  for (int id : {kIdEmail, kIdHint, kCmdOK, kCmdCancel}) {
    QWidget* control = Control(window.get(), id);
    ASSERT_NE(control, nullptr) << id;
    EXPECT_FALSE(at.intersects(QRect(control->mapToGlobal(QPoint(0, 0)), control->size()))) << id;
  }
}

TEST(ToolTips, HeldTipsAndShortcutTexts) {
  auto window = MakeFormWindow();
  {
    LToolTip held;
    window->ShowToolTip(&held, "Balance on 31 March: 1,204.50", 100, 100);
    ASSERT_NE(held.cocoaTipImpl, nullptr);
    EXPECT_TRUE(IsTooltipWindowShown(held.cocoaTipImpl));
    window->HideToolTip(&held);
    EXPECT_FALSE(IsTooltipWindowShown(held.cocoaTipImpl));
  }
  LKeyToCommandMap table[] = {{LKey('N' | kKeyCommand, false), kIdName},
                              {LKey('E' | kKeyCommand | kKeyShift, false), kIdName},
                              {LKey('M' | kKeyCommand, false), 777}};
  LToolTipRecord records[] = {{kIdName, "Payee name"}, {kIdEmail, "Reply-to address"}};
  window->SetToolTips(records, 2, table, 3);
  char first[kShortTextSize];
  table[0].key.GetShortcutText(first);
  EXPECT_EQ(Control(window.get(), kIdName)->toolTip().toStdString(), std::string("Payee name (") + first + ")");
  EXPECT_EQ(Control(window.get(), kIdEmail)->toolTip().toStdString(), "Reply-to address");
}

}  // namespace
}  // namespace pwtest
