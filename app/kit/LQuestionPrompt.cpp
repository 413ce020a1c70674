// The two-button questions (LQuestionPrompt.h).
#include "app/kit/LQuestionPrompt.h"

#include "toolkit/LMessageBox.h"

// Builds a message box over the owner view, gives it the style and both button titles cut to their
// fields, and reports whether Show answered 1, the first button.
bool AskWithStyle(LNativeView owner, int style, const char* text, const char* heading, const char* first,
                  const char* second) {
  LMessageBox box(owner, text, heading);
  box.style = style;
  CopyStringBounded(box.button1, first, sizeof box.button1);
  CopyStringBounded(box.button2, second, sizeof box.button2);
  return box.Show() == 1;
}
