// The one-line text prompt: a small modal dialog over a window that asks
// for a line of text (the Find commands of the main window and the lists).
#pragma once

#include "foundation/LString.h"
#include "toolkit/LDialog.h"

// Controls of the prompt.
constexpr int kIdTextPromptLabel = 101;
constexpr int kIdTextPromptInput = 102;

class LTextPromptDialog : public LDialog {
 public:
  // The texts are kept as pointers: they must live as long as the dialog.
  LTextPromptDialog(char* result, const char* title, const char* label, const char* helpTopic, const char* greyPrompt,
                    const char* okTitle);

  void OnInitDialog() override;
  bool OnOK() override;
  void OnHelp() override;

 private:
  char* pResult;            // 260 bytes: the text offered, then the text typed
  const char* pTitle;       // the window title
  const char* pLabel;       // null: the title followed by ':'
  const char* pHelpTopic;   // null: no Help button
  const char* pGreyPrompt;  // shown in the empty input; null: none
  const char* pOKTitle;     // the OK button's title
};

// The prompt's controls at the layout origin; the button row only when the
// toolkit asks for it.
void TextPromptLayout(LWindow* dialog, int x, int y, bool withButtons);

// Runs the prompt over the parent view: true on OK, with the typed text
// (at most 259 bytes) in the buffer, which holds the text offered on entry;
// Cancel leaves the buffer as it was.
bool RunTextPromptDialog(char text[kShortTextSize], const char* title, LNativeView parentView, const char* label,
                         const char* helpTopic, const char* greyPrompt, const char* okTitle);

// A function that answers a text prompt as RunTextPromptDialog does.
using LTextPromptFunction = bool (*)(char text[], const char* title, LNativeView parentView, const char* label,
                                     const char* helpTopic, const char* greyPrompt, const char* okTitle);
// Tests only: RunTextPromptDialog answers through the function instead of
// showing the dialog (a test's may answer without a window); null: the
// dialog again.
void SetTextPromptForTesting(LTextPromptFunction answer);
