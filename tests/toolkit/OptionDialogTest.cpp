// The option dialog answered as the user does: a click on a command link,
// Cancel with the check box, a dialog that cannot be cancelled, and the
// command link's own rules (a release outside posts nothing, sizes).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <string>

#include "tests/support/GuiTest.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/LOptionDialog.h"
#include "toolkit/cocoa/LCommandLinkButton.h"

namespace pwtest {
namespace {

const LOptionDialogOption kStartOptions[] = {
    {11, "Create a new data file", "Start with an empty book and set up your accounts one by one."},
    {12, "Open an existing data file", "Choose a Pursewell data file you have used before."},
    {13, "Restore from a backup", "Bring back the accounts and transactions of a backup copy."},
    {0, nullptr, nullptr}};

TEST(OptionDialog, ClickingALinkAnswersItsId) {
  LOptionDialog dlg(nullptr, "Welcome to Pursewell", "How would you like to begin?",
                    "You can open another data file later from the File menu.", kStartOptions, 12, 0);
  dlg.showCheckBox = true;
  EXPECT_EQ(dlg.optionCount, 3);
  int result = 0;
  EXPECT_TRUE(RunModalWith(
      [&] {
        result = dlg.Run();
        return true;
      },
      {WhenModal(&dlg, [&] {
        for (int i = 0; i < 3; ++i) {
          QWidget* link = Control(&dlg, kIdOptionFirst + i);
          ASSERT_NE(link, nullptr);
          EXPECT_GT(link->height(), 30 / Scale()) << i;
        }
        EXPECT_TRUE(Control(&dlg, kIdOptionCheckBox)->isVisible());
        EXPECT_FALSE(SaveScreenshot(&dlg, "option_dialog").empty());
        Click(Control(&dlg, kIdOptionFirst + 2));
      })}));
  EXPECT_EQ(result, 13);
  EXPECT_TRUE(dlg.checkState);
}

// A link is reached and chosen with the keys alone: Tab moves the focus from
// link to link, and Return, Enter or the space bar choose the focused one.
TEST(OptionDialog, KeysAloneChooseALink) {
  const struct {
    int tabs;  // Tab presses after the dialog opens
    Qt::Key key;
    int answer;
  } cases[] = {{0, Qt::Key_Return, 11}, {1, Qt::Key_Space, 12}, {2, Qt::Key_Enter, 13}};
  for (const auto& c : cases) {
    LOptionDialog dlg(nullptr, "Welcome to Pursewell", "How would you like to begin?", "", kStartOptions, 11, 0);
    int result = 0;
    bool focusShown = false;
    EXPECT_TRUE(RunModalWith(
        [&] {
          result = dlg.Run();
          return true;
        },
        {WhenModal(&dlg, [&] {
          QWidget* first = Control(&dlg, kIdOptionFirst);
          ASSERT_NE(first, nullptr);
          EXPECT_EQ(QApplication::focusWidget(), first);
          for (int i = 0; i < c.tabs; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
          QWidget* focused = Control(&dlg, kIdOptionFirst + c.tabs);
          EXPECT_EQ(QApplication::focusWidget(), focused);
          // The focused link is drawn apart from the others.
          const QImage looks = focused->grab().toImage();
          const QImage other = Control(&dlg, kIdOptionFirst + (c.tabs + 1) % 3)->grab().toImage();
          focusShown = looks.pixel(1, looks.height() / 2) != other.pixel(1, other.height() / 2);
          QTest::keyClick(focused, c.key);
        })}));
    EXPECT_EQ(result, c.answer) << c.tabs;
    EXPECT_TRUE(focusShown) << c.tabs;
  }
}

TEST(OptionDialog, CancelAnswersMinusOneAndKeepsTheCheckState) {
  LOptionDialog dlg(nullptr, "Pursewell", "Pursewell is up to date.", "", kStartOptions, 99, 1);
  dlg.showCheckBox = true;
  int result = 0;
  EXPECT_TRUE(RunModalWith(
      [&] {
        result = dlg.Run();
        return true;
      },
      {WhenModal(&dlg, [&] {
        QWidget* cancel = Control(&dlg, kCmdCancel);
        ASSERT_NE(cancel, nullptr);
        Click(Control(&dlg, kIdOptionCheckBox));
        Click(cancel);
      })}));
  EXPECT_EQ(result, -1);
  EXPECT_FALSE(dlg.checkState);
}

TEST(OptionDialog, NotCancellableRefusesEscape) {
  LOptionDialog dlg(nullptr, "Pursewell", "Choose how to go on.", nullptr, kStartOptions, 11, 0);
  dlg.cancellable = false;
  int result = 0;
  EXPECT_TRUE(RunModalWith(
      [&] {
        result = dlg.Run();
        return true;
      },
      {WhenModal(&dlg,
                 [&] {
                   EXPECT_EQ(Control(&dlg, kCmdCancel), nullptr);
                   PressKey(dlg.hWindow, Qt::Key_Escape);
                 }),
       When([] { return true; },
            [&] {
              ASSERT_TRUE(dlg.IsLive());
              Click(Control(&dlg, kIdOptionFirst));
            })}));
  EXPECT_EQ(result, 11);
}

TEST(CommandLink, ReleaseOutsidePostsNothingAndSizesFollowTheCell) {
  auto window = MakeShownWindow(600, 300);
  QWidget* view = window->CreateCommandLinkButton(300, std::string(400, 'h').c_str(), "A note");
  LCommandLinkButton* link = GetCommandLinkButton(view);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(std::string(link->heading).size(), kShortTextSize - 1);
  CopyStringBounded(link->heading, "Heading", sizeof link->heading);
  window->MoveControl(300, 10, 10, 400, 120);
  ProcessEvents();
  // Press inside, release outside: no command, and the button is idle.
  QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, view->rect().center());
  EXPECT_TRUE(link->pressed);
  QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(view->width() + 20, view->height() + 20));
  ProcessEvents();
  EXPECT_EQ(window->Count("cmd 300"), 0u);
  EXPECT_FALSE(link->pressed);
  EXPECT_FALSE(link->hovered);
  // A click inside posts the id once.
  Click(view);
  ProcessEvents();
  EXPECT_EQ(window->Count("cmd 300"), 1u);
  // The ideal size holds the fixed parts: 44 x 34 pixels for an 8 x 17 cell
  // at scale 1, on top of the texts.
  int w = 0, h = 0;
  link->GetIdealSize(&w, &h);
  double cw = window->fCharWidthPixels, ch = window->fCharHeightPixels;
  auto r = [](double v) { return static_cast<int>(v + 0.5); };
  EXPECT_GT(w, 2 * (r(0.25 * cw) + r(1.2 * cw) + r(1.25 * cw)));
  EXPECT_GT(h, 2 * r(0.25 * cw) + 3 * r(0.59 * ch));
  LCommandLinkButton unattached;
  unattached.GetIdealSize(&w, &h);
  EXPECT_EQ(w + h, 0);
}

}  // namespace
}  // namespace pwtest
