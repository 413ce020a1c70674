// Controls by id: buttons, check boxes, static texts and text inputs, their
// commands, texts and placement.
#include <gtest/gtest.h>

#include <QTest>
#include <cstring>

#include "tests/support/GuiTest.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/cocoa/LCocoaButtonImpl.h"
#include "toolkit/cocoa/LCocoaNotificationCenter.h"
#include "toolkit/cocoa/LCocoaTextInputImpl.h"
#include "toolkit/cocoa/LCocoaTextStaticImpl.h"

namespace pwtest {
namespace {

// A control's frame in pixels of the window.
QRect PixelFrame(QWidget* control) {
  // Qt keeps the frame in points, relative to the parent view. Each value is scaled and cut to
  // whole pixels by itself, as in the expected frames of the tests.
  double s = Scale();
  QRect g = control->geometry();
  return QRect(static_cast<int>(g.x() * s), static_cast<int>(g.y() * s), static_cast<int>(g.width() * s),
               static_cast<int>(g.height() * s));
}

TEST(Controls, MissingControlsGiveNeutralResults) {
  auto w = MakeShownWindow();
  // The old text shows that a missing control empties the caller's buffer, although the call
  // returns null.
  char text[kShortTextSize] = "old";
  EXPECT_EQ(w->GetControlText(99, text, sizeof(text)), nullptr);
  EXPECT_STREQ(text, "");
  LString longText("old");
  w->GetControlTextLong(99, &longText);
  EXPECT_STREQ(longText.c_str(), "");
  EXPECT_FALSE(w->GetCheck(99));
  EXPECT_EQ(w->GetItemInt(99), 0);
  EXPECT_EQ(w->GetButtonWidth(99), 0);
  // Setting the text of a missing control or moving it does nothing; the calls only have to
  // return.
  w->SetControlText(99, "x");
  w->MoveControl(99, 0, 0, 10, 10);
  // A control of another kind: a static text is no check box.
  w->CreateStaticText(5, "Label");
  EXPECT_FALSE(w->GetCheck(5));
  EXPECT_EQ(FindControlById(nullptr, 5), nullptr);
}

TEST(Controls, MoveControlWidensButtonsByTheirBezel) {
  auto w = MakeShownWindow();
  double s = Scale();
  w->CreatePushButton(1, "Push");
  w->CreateButton(2, "Cool");
  w->CreateCheckBox(3, "Check");
  w->CreateStaticText(4, "Label");
  struct Row {
    int id;
    int pw, ph;  // bezel padding in points
  } rows[] = {{1, 12, 3}, {2, 4, 4}, {3, 4, 3}, {4, 0, 0}};
  for (const Row& row : rows) {
    w->MoveControl(row.id, 10, 10, 100, 20);
    // The padding is halved as a whole number, so of 3 points 1 goes above and 2 below. For the
    // push button at a scale of 2: x = 10 - 12 = -2, y = 10 - 2 = 8, width 100 + 24 = 124, height
    // 20 + 6 = 26.
    QRect expected(10 - static_cast<int>(s * (row.pw / 2)), 10 - static_cast<int>(s * (row.ph / 2)),
                   100 + static_cast<int>(s * row.pw), 20 + static_cast<int>(s * row.ph));
    EXPECT_EQ(PixelFrame(Control(w.get(), row.id)), expected) << "control " << row.id;
  }
  // Fixed numbers for one scale, so that a slip in the formula above can't hide in both the
  // expected and the actual frame.
  if (s == 2) {
    EXPECT_EQ(PixelFrame(Control(w.get(), 1)), QRect(-2, 8, 124, 26));
  }
}

TEST(Controls, StandardButtonsAlongTheBottom) {
  double s = Scale();
  // The units, in pixels, that the expected margins, gaps and button height below are multiples
  // of.
  int W = static_cast<int>(8 * s), H = static_cast<int>(17 * s);
  // Rounds half up, which is right for the positive values used here.
  auto round = [](double v) { return static_cast<int>(v + 0.5); };
  int width = static_cast<int>(400 * s), height = static_cast<int>(200 * s);
  // The top of the row is the button height and the bottom margin above the lower edge, each
  // rounded by itself. At a scale of 2, H is 34, so 400 - 42 - 32 = 326.
  int rowY = height - round(1.23 * H) - round(0.94 * H);
  int minimum = static_cast<int>(96 * s);
  // The frames before the push buttons' bezel is added.
  auto unpadded = [&](QWidget* c) {
    // Undoes the 12 by 3 points that MoveControl adds to a push button: 6 points on the left and 1
    // at the top, the rest at the right and bottom.
    QRect f = PixelFrame(c);
    return QRect(f.x() + static_cast<int>(6 * s), f.y() + static_cast<int>(1 * s), f.width() - static_cast<int>(12 * s),
                 f.height() - static_cast<int>(3 * s));
  };
  {
    auto w = MakeShownWindow(width, height);
    w->CreateOkCancelHelpButtons();
    // The buttons must exist by now, since this call only places them.
    w->PlaceStandardButtons(0, 0, width, height);
    QRect ok = unpadded(Control(w.get(), kCmdOK));
    QRect cancel = unpadded(Control(w.get(), kCmdCancel));
    // QRect::right() is the last pixel inside the frame, hence the + 1. At a scale of 2, W is 16
    // and the button ends at 800 - 32 - 4 = 764.
    EXPECT_EQ(ok.right() + 1, width - round(2 * W) - 4);
    EXPECT_EQ(ok.y(), rowY);
    EXPECT_EQ(ok.height(), round(1.23 * H));
    // At least the minimum, because a longer title may make the button wider.
    EXPECT_GE(ok.width(), minimum);
    // Cancel stands to the left of OK, with a gap of 20 + 4 = 24 pixels at a scale of 2.
    EXPECT_EQ(cancel.right() + 1, ok.x() - round(1.25 * W) - 4);
    EXPECT_EQ(PixelFrame(Control(w.get(), kCmdHelp)).y(), rowY - static_cast<int>(1 * s));
  }
  {
    // Without OK, Cancel takes the right margin; a short title still gives
    // a button 96 points wide.
    auto w = MakeShownWindow(width, height);
    w->CreateButton(kCmdCancel, "No");
    w->SetCancelButton(kCmdCancel);
    w->PlaceStandardButtons(0, 0, width, height);
    // The push button's padding is taken off here too, so the exact width below expects Cancel to
    // have that bezel after SetCancelButton, though CreateButton made it.
    QRect cancel = unpadded(Control(w.get(), kCmdCancel));
    EXPECT_EQ(cancel.right() + 1, width - round(2 * W) - 4);
    EXPECT_EQ(cancel.width(), minimum);
  }
}

TEST(Controls, ButtonClicksSendTheirCommands) {
  auto w = MakeShownWindow();
  auto* button = dynamic_cast<LCocoaButtonImpl*>(w->CreatePushButton(1001, "Pay"));
  w->MoveControl(1001, 10, 10, 100, 25);
  Click(button);
  // The press updates (no down command), the click sends the id.
  EXPECT_EQ(w->log, (std::vector<std::string>{"update", "cmd 1001", "update", "update"}));

  w->log.clear();
  button->setCommandUp(-1);  // no down command: keeps 1001
  button->setCommandUp(2000);
  Click(button);
  // One click now sends two commands, and their order counts: 2000 comes before the button's own
  // 1001.
  EXPECT_EQ(w->Commands(), (std::vector<std::string>{"2000", "1001"}));

  w->log.clear();
  button->setEnabled(false);
  Click(button);
  // The whole log is checked, not only the commands: a click on a disabled button doesn't even
  // cause an update.
  EXPECT_TRUE(w->log.empty());

  // Return presses the default button.
  button->setEnabled(true);
  button->setCommandUp(1001);
  w->SetDefaultButton(1001);
  // The key goes to the window, not to the button, so the command can only come by way of the
  // default button.
  PressKey(w->hWindow, Qt::Key_Return);
  EXPECT_EQ(w->Commands().back(), "1001");

  w->Destroy();
  // The button object still exists after Destroy, but it has lost its window and is disabled, so a
  // pointer kept to it finds no window to send to.
  EXPECT_EQ(button->llibWindow(), nullptr);
  EXPECT_FALSE(button->isEnabled());
}

TEST(Controls, CheckBoxState) {
  auto w = MakeShownWindow();
  w->CreateCheckBox(20, "Cleared");
  w->MoveControl(20, 10, 10, 150, 20);
  EXPECT_FALSE(w->GetCheck(20));
  Click(Control(w.get(), 20));
  EXPECT_TRUE(w->GetCheck(20));
  EXPECT_TRUE(w->IsChecked(20));
  EXPECT_EQ(w->Commands(), (std::vector<std::string>{"20"}));
  w->SetCheck(20, 0);
  EXPECT_FALSE(w->GetCheck(20));
  w->SetButtonState(20, 0x101);  // the low byte counts
  EXPECT_TRUE(w->GetCheck(20));
}

TEST(Controls, TextInputCommands) {
  auto w = MakeShownWindow();
  LInputFlags flags;
  auto* plain = w->CreateTextInput(30, &flags);
  auto* custom = w->CreateTextInput(31, &flags);
  w->SetTextChangedCommand(31, 3100);
  // The flags are shared by all three inputs, so this must come after the first two are created:
  // it turns only the third into a password input.
  flags.bFlags[1] = true;
  auto* password = w->CreateTextInput(32, &flags);
  ASSERT_NE(dynamic_cast<LCocoaTextInputPasswdImpl*>(password), nullptr);
  int changes = 0;
  QObject observer;
  // The observer watches the first input alone, so typing in the other two must not raise the
  // count.
  LCocoaNotificationCenter::addObserver(&observer, kLCocoaTextInputChanged, plain, [&](QObject*) { ++changes; });

  TypeText(plain, "ab");
  TypeText(custom, "cd");  // the focus leaves the first input
  TypeText(password, "ef");
  // Each typed character sends a command, and leaving the field sends the id once more. So 30
  // comes three times for "ab", while input 31 sends its own 3100 per character and its id 31 on
  // leaving. Typing in the password input adds nothing.
  EXPECT_EQ(w->Commands(), (std::vector<std::string>{"30", "30", "30", "3100", "3100", "31"}));
  // One notice for each of the two characters and none for the loss of focus.
  EXPECT_EQ(changes, 2);
  // A text that is no number reads as 0.
  EXPECT_EQ(w->GetItemInt(30), 0);

  // Text set by the program is a change too, once.
  w->log.clear();
  // The text "-42" is set as a whole, so it counts as one change and not as three characters: the
  // notices go from 2 to 3.
  w->SetItemInt(30, -42);
  EXPECT_EQ(w->Commands(), std::vector<std::string>{"30"});
  EXPECT_EQ(w->GetItemInt(30), -42);
  EXPECT_EQ(changes, 3);

  char password_text[kShortTextSize];
  w->GetItemText(32, password_text);
  EXPECT_STREQ(password_text, "ef");
}

TEST(Controls, TextIsCopiedWithinTheBuffer) {
  auto w = MakeShownWindow();
  LInputFlags flags;
  w->CreateTextInput(40, &flags);
  w->SetControlText(40, "abcdefg");
  char text[kShortTextSize];
  // The size includes the terminator, so 5 leaves room for four characters. The call returns the
  // caller's own buffer, where a missing control gives null.
  EXPECT_EQ(w->GetControlText(40, text, 5), text);
  EXPECT_STREQ(text, "abcd");
  LString all;
  w->GetControlTextLong(40, &all);
  EXPECT_STREQ(all.c_str(), "abcdefg");
  // Static texts and buttons answer GetStaticText, inputs do not.
  w->GetStaticText(40, text);
  EXPECT_STREQ(text, "");
  w->CreateStaticText(41, "Balance:");
  w->GetStaticText(41, text);
  EXPECT_STREQ(text, "Balance:");
  // A null text is ignored and the old one stays.
  w->SetStaticText(41, nullptr);
  w->GetItemText(41, text);
  EXPECT_STREQ(text, "Balance:");
  w->CreateButton(42, "Reconcile");
  w->GetStaticText(42, text);
  EXPECT_STREQ(text, "Reconcile");
  std::string longTitle(300, 'x');
  w->SetButtonText(42, longTitle.c_str());
  // No size is passed here, so the buffer must hold kShortTextSize characters. The title of 300 is
  // cut to one less, which leaves room for the terminator.
  w->GetStaticText(42, text);
  EXPECT_EQ(std::strlen(text), kShortTextSize - 1);
}

TEST(Controls, EditingShortcutsOfTextInputs) {
  auto w = MakeShownWindow();
  LInputFlags flags;
  auto* input = dynamic_cast<QLineEdit*>(w->CreateTextInput(50, &flags));
  w->MoveControl(50, 10, 10, 200, 21);
  TypeText(input, "Groceries");
  PressKey(input, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(input->selectedText().toStdString(), "Groceries");
  // Typing over the selection replaces it as a single step, so one undo below brings back the
  // whole word.
  TypeText(input, "X");
  EXPECT_EQ(input->text().toStdString(), "X");
  PressKey(input, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(input->text().toStdString(), "Groceries");
  PressKey(input, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(input->text().toStdString(), "X");
}

TEST(Controls, StaticTextColourFollowsTheEnabledState) {
  auto w = MakeShownWindow();
  auto* standard = dynamic_cast<LCocoaTextStaticImpl*>(w->CreateStaticText(60, "Due"));
  auto* red = dynamic_cast<LCocoaTextStaticImpl*>(w->CreateStaticText(61, "Overdue"));
  // A colour set by the program has to survive disabling, while the standard text turns to the
  // disabled colour and back again.
  red->setTextColor(Qt::red);
  standard->setEnabled(false);
  red->setEnabled(false);
  EXPECT_EQ(standard->textColor(), LCocoaTextStaticImpl::disabledTextColor());
  EXPECT_EQ(red->textColor(), QColor(Qt::red));
  standard->setEnabled(true);
  EXPECT_EQ(standard->textColor(), LCocoaTextStaticImpl::standardTextColor());
}

}  // namespace
}  // namespace pwtest
