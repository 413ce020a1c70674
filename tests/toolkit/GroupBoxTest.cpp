// Group boxes and separators: found by id, behind the controls they frame,
// splitting runs of radio buttons; and a dialog with every kind of control.
#include <gtest/gtest.h>

#include <QTest>

#include "tests/support/GuiTest.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/cocoa/LCocoaButtonImpl.h"
#include "toolkit/cocoa/LCocoaGroupImpl.h"

namespace pwtest {
namespace {

// Builds windows through the toolkit's add calls and checks the Qt widgets that come out, looked
// up by id. The order of the add calls matters: a group box added between two radio buttons gives
// them different parents, so both can be checked at once. The last test compares no positions and
// only needs its screenshot to be written.
TEST(GroupBox, SplitsRadioButtonsAndLetsClicksThrough) {
  auto w = MakeShownWindow(300, 200);
  w->AddRadioButton(1, "One", 20, 30, 100, 20);
  w->AddGroupBoxEx(9, "Frequency", 0, 10, 10, 200, 100);
  w->AddRadioButton(2, "Two", 20, 54, 100, 20);
  auto* box = ControlAs<LCocoaGroupImpl>(w.get(), 9);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->title(), QString("Frequency"));
  EXPECT_NE(Control(w.get(), 1)->parentWidget(), Control(w.get(), 2)->parentWidget());
  // The box lies behind the button: a click at the button reaches it.
  QWidget* view = static_cast<QWidget*>(w->hView);
  // The centre is in the coordinates of the button's own parent but is looked up in those of the
  // view, so the check needs that parent to start at the view's origin.
  QPoint centre = Control(w.get(), 2)->geometry().center();
  EXPECT_EQ(view->childAt(centre), Control(w.get(), 2));
  QTest::mouseClick(Control(w.get(), 2), Qt::LeftButton);
  // One is clicked after Two: in a shared run this second click would clear Two.
  QTest::mouseClick(Control(w.get(), 1), Qt::LeftButton);
  EXPECT_TRUE(w->GetCheck(1));
  EXPECT_TRUE(w->GetCheck(2));
  box->setEnabled(false);
  EXPECT_FALSE(box->isEnabled());
  box->setTitle("");
  EXPECT_TRUE(box->title().isEmpty());
}

TEST(GroupBox, SeparatorIsOnePointHigh) {
  auto w = MakeShownWindow();
  w->AddSeparator(kIdButtonSeparator, 10, 50, 200);
  QWidget* line = Control(w.get(), kIdButtonSeparator);
  ASSERT_NE(dynamic_cast<LCocoaSeparatorImpl*>(line), nullptr);
  EXPECT_EQ(line->geometry(), QRect(10, 50, 200, 1));
  // No rectangle is passed here, so only the control's existence is checked.
  w->CreateSeparator(7);
  EXPECT_NE(Control(w.get(), 7), nullptr);
}

TEST(GroupBox, DialogWithEveryControl) {
  // The window size is in pixels, the controls in points.
  auto w = MakeShownWindow(static_cast<int>(420 * Scale()), static_cast<int>(300 * Scale()));
  w->AddGroupBox(100, "Repeat", 10, 10, 190, 110);
  w->AddRadioButton(101, "Daily", 20, 36, 160, 20);
  w->AddRadioButton(102, "Weekly", 20, 60, 160, 20);
  w->AddRadioButton(103, "Monthly", 20, 84, 160, 20);
  w->SetButtonState(102, 1);
  w->AddGroupBox(200, "", 215, 10, 195, 110);
  w->AddCheckBox(201, "Cleared only", 225, 20, 170, 20);
  w->SetCheck(201, 1);
  w->AddStaticText(202, "Memo:", nullptr, 225, 50, 50, 20);
  w->AddTextInput(203, nullptr, 280, 48, 115);
  w->SetControlText(203, "Rent");
  w->AddButton(204, "Cool", nullptr, 225, 84, 80, 22);
  // Both group boxes end at y = 10 + 110 = 120, so the line at 135 clears them; it runs from x =
  // 10 to 410 in a window 420 points wide.
  w->AddSeparator(300, 10, 135, 400);
  w->AddPushButton(301, "Push", 10, 150, 90, 22);
  LButtonStyle toggle;
  toggle.bFlags[2] = true;
  w->AddButton(302, "Toggle", &toggle, 120, 150, 90, 22);
  w->SetCheck(302, 1);
  w->AddHelpButton(230, 150);
  w->AddOkButton(310, 260, 96);
  w->AddCancelButton(200, 260, 96);
  // Handles the events still queued by the calls above before the picture is taken.
  QCoreApplication::processEvents();
  std::string path = SaveScreenshot(w.get(), "controls-every-kind");
  EXPECT_FALSE(path.empty());
}

}  // namespace
}  // namespace pwtest
