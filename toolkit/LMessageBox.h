// Message boxes: an application-modal alert with up to three buttons and an
// optional check box for not showing the message again, and the ready-made
// boxes built on it. Main thread only.
#pragma once
#include "foundation/LString.h"
#include "toolkit/LNativeHandles.h"

// The program's name: the title of every message box.
constexpr char kProgramName[] = "Pursewell";

// Alert styles.
constexpr int kAlertStyleWarning = 0;
constexpr int kAlertStyleInformational = 1;
constexpr int kAlertStyleCritical = 2;

struct LMessageBox {
  LNativeView owner = nullptr;  // the view over whose window the box is shown; may be null
  int style = kAlertStyleInformational;
  bool showSuppressionCheckBox = false;
  char suppressionTitle[kShortTextSize] = {};
  bool suppressionState = false;      // in: the check box's initial state; out: its state at close
  LStringLongTemplate<char> text;     // the body
  char heading[kShortTextSize] = {};  // the bold first line
  char button1[kShortTextSize] = {};  // the rightmost button (the default unless defaultButton says), "OK" by default
  char button2[kShortTextSize] = {};  // empty: no second button
  char button3[kShortTextSize] = {};  // empty: no third button
  int defaultButton = 1;              // the number (1, 2 or 3) of the button Return chooses
  // The number (1, 2 or 3) of the button that changes nothing: Escape and
  // the window's close box choose it. 0: the second button when there is
  // one, else the first.
  int cancelButton = 0;

  LMessageBox(LNativeView owner, const char* text, const char* heading);
  // Shows the box modally; the number (1, 2 or 3) of the button chosen
  // (cancelButton's for Escape and the close box).
  int Show();
};

// Makes the boxes' pictures ahead of the first box, which would otherwise
// look them up in the desktop's icon theme while the user waits; each is
// made once a process. The main window asks for it once it has started.
void PrepareAlertPictures();

void ShowMessageOk(LNativeView owner, const char* text, const char* heading);
// In the questions below Escape and the close box choose the second button.
// True when the first button was chosen.
bool AskTwoButtonsFirst(LNativeView owner, const char* text, const char* heading, const char* first,
                        const char* second);
// The same two buttons; true when the second was chosen.
bool AskTwoButtonsSecond(LNativeView owner, const char* text, const char* heading, const char* second,
                         const char* first);
// The number (1, 2 or 3) of the button chosen.
int AskThreeButtons(LNativeView owner, const char* text, const char* heading, const char* first, const char* third,
                    const char* second);
