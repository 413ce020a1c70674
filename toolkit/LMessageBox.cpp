// The message box record and its ready-made boxes.
#include "toolkit/LMessageBox.h"

#include "toolkit/LWindow.h"

namespace {

// Copies a title into a record field, cut to fit; null counts as empty.
void CopyText(char (&field)[kShortTextSize], const char* text) {
  // The field comes in as an array reference, so sizeof is its full kShortTextSize bytes, not a
  // pointer's size.
  CopyStringBounded(field, text ? text : "", sizeof field);
}

}  // namespace

// button2 and button3 stay empty, so the box has one button until a caller fills them.
LMessageBox::LMessageBox(LNativeView ownerView, const char* bodyText, const char* headingText)
    : owner(ownerView), text(bodyText) {
  CopyText(heading, headingText);
  CopyText(button1, "OK");
}

void ShowMessageOk(LNativeView owner, const char* text, const char* heading) {
  LMessageBox box(owner, text, heading);
  box.Show();
}

bool AskTwoButtonsFirst(LNativeView owner, const char* text, const char* heading, const char* first,
                        const char* second) {
  LMessageBox box(owner, text, heading);
  CopyText(box.button1, first);
  CopyText(box.button2, second);
  // cancelButton is still 0, so with a second button present Escape gives 2, which is false here.
  return box.Show() == 1;
}

// Takes the second button's text before the first's. Escape gives 2, so it answers true here, the
// opposite of AskTwoButtonsFirst.
bool AskTwoButtonsSecond(LNativeView owner, const char* text, const char* heading, const char* second,
                         const char* first) {
  LMessageBox box(owner, text, heading);
  CopyText(box.button1, first);
  CopyText(box.button2, second);
  return box.Show() == 2;
}

// The third button's text comes before the second's, yet the result follows the button numbers: 2
// for second, 3 for third.
int AskThreeButtons(LNativeView owner, const char* text, const char* heading, const char* first, const char* third,
                    const char* second) {
  LMessageBox box(owner, text, heading);
  CopyText(box.button1, first);
  CopyText(box.button2, second);
  CopyText(box.button3, third);
  return box.Show();
}

void LWindow::ShowErrorMessage(const char* message) {
  LMessageBox box(hView, message, kProgramName);
  box.style = kAlertStyleCritical;
  box.Show();
}
