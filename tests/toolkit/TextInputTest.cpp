// Text and password inputs: bullets for passwords, the change command for
// every program set, the kill-focus command once per real focus-out,
// read-only inputs that stay read-only, a click into an amount input that
// selects its whole text, and a dialog with every control of
// its kind for the screenshots.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "tests/support/GuiTest.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/cocoa/LCocoaButtonImpl.h"
#include "toolkit/cocoa/LCocoaNotificationCenter.h"
#include "toolkit/cocoa/LCocoaTextInputImpl.h"
#include "toolkit/views/LPaintContext.h"

namespace pwtest {
namespace {

TEST(TextInput, PasswordShowsBulletsAndGivesItsTextOnlyToItsGetter) {
  auto w = MakeShownWindow();
  LInputFlags flags;
  flags.bFlags[1] = true;
  auto* narrow = dynamic_cast<LCocoaTextInputPasswdImpl*>(w->AddTextInput(1, &flags, 10, 10, 150));
  auto* wide = dynamic_cast<LCocoaTextInputPasswdImpl*>(w->AddTextInput(2, &flags, 10, 40, 150));
  ASSERT_NE(narrow, nullptr);
  TypeText(narrow, "iiii");
  TypeText(wide, "WWWW");
  EXPECT_FALSE(narrow->displayText().contains(QLatin1Char('i')));
  EXPECT_EQ(narrow->displayText().size(), 4);
  char text[kShortTextSize];
  w->GetItemText(1, text);
  EXPECT_STREQ(text, "iiii");
  // Measuring the control's text measures the bullets, not the secret.
  EXPECT_EQ(w->GetControlTextWidth(1), w->GetControlTextWidth(2));
  // The secret cannot be copied out.
  QApplication::clipboard()->setText(QStringLiteral("before"));
  PressKey(narrow, Qt::Key_A, Qt::ControlModifier);
  PressKey(narrow, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
}

TEST(TextInput, EveryProgramSetIsAChange) {
  auto w = MakeShownWindow();
  w->AddTextInput(5, nullptr, 10, 10, 150);
  w->SetControlText(5, "Rent");
  w->SetControlText(5, "Rent");
  w->SetItemText(5, "Rent");
  EXPECT_EQ(w->Commands(), (std::vector<std::string>{"5", "5", "5"}));
}

TEST(TextInput, KillFocusOncePerRealFocusOut) {
  auto w = MakeShownWindow();
  auto* first = w->AddTextInput(6, nullptr, 10, 10, 150);
  auto* second = w->AddTextInput(7, nullptr, 10, 40, 150);
  w->SetKillFocusCommand(6, 600);
  int ended = 0;
  QObject observer;
  LCocoaNotificationCenter::addObserver(&observer, kTextDidEndEditingNotification, first, [&](QObject*) { ++ended; });
  TypeText(first, "a");
  w->log.clear();
  // The window losing the focus for a while ends no editing.
  QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(first, &away);
  EXPECT_TRUE(w->Commands().empty());
  second->setFocus(Qt::TabFocusReason);
  ProcessEvents();
  EXPECT_EQ(w->Commands(), std::vector<std::string>{"600"});
  EXPECT_EQ(ended, 1);
  // Leaving the second input, which has no kill-focus command, sends its id.
  w->log.clear();
  first->setFocus(Qt::TabFocusReason);
  ProcessEvents();
  EXPECT_EQ(w->Commands(), std::vector<std::string>{"7"});
  // A click on a button ends the editing first.
  w->AddPushButton(8, "Save", 10, 80, 80, 22);
  w->log.clear();
  Click(Control(w.get(), 8));
  ProcessEvents();
  EXPECT_EQ(w->Commands(), (std::vector<std::string>{"600", "8"}));
  EXPECT_EQ(ended, 2);
}

// The click that brings the focus into an amount input selects the whole
// amount; a drag selects what it covers, and a second click, or a click
// into a plain input, places the caret.
TEST(TextInput, AClickIntoAnAmountInputSelectsTheWholeAmount) {
  struct Case {
    bool amount;
    bool drag;
    bool secondClick;
    const char* selected;
  };
  const Case cases[] = {
      {true, false, false, "$0.00"}, {true, true, false, "$0."}, {true, false, true, ""}, {false, false, false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.amount) + std::to_string(c.drag) + std::to_string(c.secondClick));
    auto w = MakeShownWindow();
    LInputFlags flags;
    auto* other = dynamic_cast<QLineEdit*>(w->AddTextInput(1, &flags, 10, 10, 150));
    auto* input = dynamic_cast<QLineEdit*>(w->AddTextInput(2, &flags, 10, 40, 150));
    ASSERT_NE(input, nullptr);
    if (c.amount) w->SetAmountInput(2);
    w->SetControlText(2, "$0.00");
    other->setFocus(Qt::OtherFocusReason);
    const int y = input->height() / 2;
    const QPoint end(input->width() - 4, y);
    if (c.drag) {
      // From before the first character to just after the point.
      int x = 1;
      while (x < input->width() && input->cursorPositionAt(QPoint(x, y)) < 3) ++x;
      QTest::mousePress(input, Qt::LeftButton, {}, QPoint(1, y));
      QTest::mouseMove(input, QPoint(x, y));
      QTest::mouseRelease(input, Qt::LeftButton, {}, QPoint(x, y));
    } else {
      QTest::mouseClick(input, Qt::LeftButton, {}, end);
    }
    EXPECT_TRUE(input->hasFocus());
    if (c.secondClick) QTest::mouseClick(input, Qt::LeftButton, {}, end);
    EXPECT_EQ(input->selectedText().toStdString(), c.selected);
  }
}

TEST(TextInput, ReadOnlyStaysReadOnlyWhenEnabledAgain) {
  auto w = MakeShownWindow();
  LInputFlags flags;
  flags.bFlags[5] = true;
  auto* input = dynamic_cast<QLineEdit*>(w->AddTextInput(8, &flags, 10, 10, 150));
  EXPECT_TRUE(input->isReadOnly());
  input->setEnabled(false);
  input->setEnabled(true);
  EXPECT_TRUE(input->isReadOnly());
  auto* open = dynamic_cast<QLineEdit*>(w->AddTextInput(9, nullptr, 10, 40, 150));
  open->setEnabled(false);
  open->setEnabled(true);
  EXPECT_FALSE(open->isReadOnly());
}

TEST(TextInput, DialogWithEveryControlOfItsKind) {
  double s = Scale();
  auto w = MakeShownWindow(static_cast<int>(460 * s), static_cast<int>(400 * s));
  LStaticStyle right;
  right.nAlignment = 2;
  LStaticStyle middle;
  middle.nEllipsis = 1;
  LStaticStyle tail;
  tail.nEllipsis = 2;
  // Left column: labelled inputs.
  w->AddStaticText(1, "Payee:", &right, 10, 12, 80, 20);
  w->AddTextInput(2, nullptr, 96, 12, 150);
  w->SetInputPrompt(2, "Who was paid");
  w->AddStaticText(3, "Amount:", &right, 10, 40, 80, 20);
  LInputFlags numbers;
  numbers.bFlags[4] = true;
  numbers.nAlignment = 2;
  w->AddTextInput(4, &numbers, 96, 40, 100);
  w->SetControlText(4, "1250");
  w->AddStaticText(5, "Password:", &right, 10, 68, 80, 20);
  LInputFlags password;
  password.bFlags[1] = true;
  w->AddTextInput(6, &password, 96, 68, 150);
  w->SetControlText(6, "secret");
  w->AddStaticText(7, "Date:", &right, 10, 96, 80, 20);
  w->AddDateTimePicker(8, 96, 96, 130, nullptr);
  time_t when = 1718445600;  // mid-June 2024
  w->SetDateTime(8, &when);
  w->AddStaticText(9, "Reminder:", &right, 10, 126, 80, 20);
  LDateTimeStyle both{9};
  w->AddDateTimePicker(10, 96, 126, 170, &both);
  w->SetDateTime(10, &when);
  w->AddStaticText(11, "Balance:", &right, 10, 156, 80, 20);
  w->AddStaticText(12, "", nullptr, 96, 156, 100, 20);
  w->CreateValueBox(13, "3,412.07");
  w->MoveControl(13, static_cast<int>(96 * s), static_cast<int>(156 * s), static_cast<int>(100 * s),
                 static_cast<int>(20 * s));
  w->AddStaticText(14, "Statement for the joint savings account", &middle, 10, 186, 130, 20);
  w->AddStaticText(15, "Statement for the joint savings account", &tail, 150, 186, 130, 20);
  w->AddStaticText(16, "Overdue", nullptr, 290, 186, 70, 20);
  LGuiSolidBrush yellow;
  yellow.color.rgb = {0xFFFF, 0xF0F0, 0x8080};
  w->SetStaticTextBackground(16, &yellow);

  // Right column: a group of radio buttons and a picture.
  w->AddGroupBox(20, "Repeat", 270, 10, 180, 110);
  w->AddRadioButton(21, "Monthly", 280, 36, 160, 20);
  w->AddRadioButton(22, "Yearly", 280, 60, 160, 20);
  w->SetButtonState(21, 1);
  w->AddImageControl(23, 349, static_cast<int>(380 * s), static_cast<int>(130 * s), static_cast<int>(48 * s),
                     static_cast<int>(48 * s));
  w->AddCheckBox(24, "Cleared", 280, 134, 90, 20);

  // Buttons of every kind.
  w->AddSeparator(30, 10, 216, 440);
  w->AddPushButton(31, "Push", 10, 230, 80, 22);
  w->AddButton(32, "Cool", nullptr, 100, 230, 80, 22);
  LButtonStyle toggle;
  toggle.bFlags[2] = true;
  w->AddButton(33, "Toggle", &toggle, 190, 230, 80, 22);
  w->SetCheck(33, 1);
  LButtonStyle picture;
  picture.nImageKind = 1;
  auto* remove = dynamic_cast<LCocoaButtonImpl*>(w->AddButton(34, "Delete", &picture, 280, 228, 100, 26));
  remove->setImageWithResourceID(334);
  auto* disclosure = dynamic_cast<LCocoaButtonImpl*>(w->AddButton(35, "", nullptr, 400, 232, 16, 16));
  disclosure->setTypeDisclosureTriangle();
  LButtonStyle below;
  below.nImageKind = 1;
  below.nTextPosition = 2;
  auto* big = dynamic_cast<LCocoaButtonImpl*>(w->AddButton(36, "Report", &below, 10, 266, 90, 60));
  big->setImageWithResourceID(324);
  w->AddHelpButton(10, 350);
  w->AddOkButtonWithText(340, 350, 96, "Save");
  w->AddCancelButton(234, 350, 96);
  QCoreApplication::processEvents();
  std::string path = SaveScreenshot(w.get(), "controls-inputs-and-buttons");
  EXPECT_FALSE(path.empty());
}

}  // namespace
}  // namespace pwtest
