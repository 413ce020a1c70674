// The one-line text prompt (LTextPrompt.h).
#include "app/kit/LTextPrompt.h"

#include <iterator>

#include "app/kit/LDialogLayout.h"
#include "foundation/LFormat.h"

namespace {

constexpr int kIdTextPromptSeparator = 9501;

const LLayoutControl kTextPromptControls[] = {
    {kIdTextPromptLabel, LLayoutKind::kLabel, "Put your text here:", 18, 14, 444, 21},
    {kIdTextPromptInput, LLayoutKind::kText, nullptr, 18, 40, 444, 21},
    {kIdTextPromptSeparator, LLayoutKind::kSeparator, nullptr, 18, 72, 444, 1},
};

const LLayoutTable kTextPromptLayout = {kTextPromptControls, std::size(kTextPromptControls), {88, 18, 362, 248}};

LTextPromptFunction g_testAnswer = nullptr;  // SetTextPromptForTesting's

}  // namespace

void TextPromptLayout(LWindow* w, int x, int y, bool withButtons) {
  CreateLayoutTable(w, x, y, withButtons, kTextPromptLayout);
}

// OnOK writes up to kShortTextSize bytes to result, so the buffer must be that large. A null title
// becomes the empty text, because the title is also formatted into the label when none is given.
LTextPromptDialog::LTextPromptDialog(char* result, const char* title, const char* label, const char* helpTopic,
                                     const char* greyPrompt, const char* okTitle)
    : pResult(result),
      pTitle(title ? title : ""),
      pLabel(label),
      pHelpTopic(helpTopic),
      pGreyPrompt(greyPrompt),
      pOKTitle(okTitle && *okTitle ? okTitle : "OK") {}

void LTextPromptDialog::OnInitDialog() {
  SetTitle(pTitle);
  char label[kShortTextSize];
  // Without a label, the title "Find" gives "Find:". Either way the table's own label text is
  // replaced.
  if (pLabel)
    CopyStringBounded(label, pLabel, sizeof label);
  else
    SNPrintf(label, sizeof label, "%s:", pTitle);
  SetControlText(kIdTextPromptLabel, label);
  if (pGreyPrompt) SetInputPrompt(kIdTextPromptInput, pGreyPrompt);
  SetControlText(kIdTextPromptInput, pResult);
  // A text field selects only while it is edited: focus first.
  FocusControl(kIdTextPromptInput);
  SelectAllText(kIdTextPromptInput);
  SetButtonText(kCmdOK, pOKTitle);
  ShowControl(kCmdHelp, pHelpTopic != nullptr);
}

bool LTextPromptDialog::OnOK() {
  // An empty text is an answer too.
  GetControlText(kIdTextPromptInput, pResult, kShortTextSize);
  return true;
}

// The button is hidden without a topic; should help be asked for all the same, the index opens.
void LTextPromptDialog::OnHelp() { OpenWindowHelpTopic(pHelpTopic ? pHelpTopic : "index"); }

void SetTextPromptForTesting(LTextPromptFunction answer) { g_testAnswer = answer; }

bool RunTextPromptDialog(char text[kShortTextSize], const char* title, LNativeView parentView, const char* label,
                         const char* helpTopic, const char* greyPrompt, const char* okTitle) {
  // The test function gets the caller's buffer itself, not the copy made below, so it must leave
  // the text alone when it answers false.
  if (g_testAnswer) return g_testAnswer(text, title, parentView, label, helpTopic, greyPrompt, okTitle);
  // The dialog writes a copy, so that Cancel leaves the caller's text alone.
  char typed[kShortTextSize];
  CopyStringBounded(typed, text, sizeof typed);
  // The dialog keeps a pointer to typed and writes the answer there, so the array has to outlive
  // the modal run.
  LTextPromptDialog dialog(typed, title, label, helpTopic, greyPrompt, okTitle);
  LDialogGenData data;
  data.Init("Enter your text", 480, 125, TextPromptLayout, true);
  // Returns before the copy back, which is what keeps the caller's text unchanged on Cancel.
  if (!dialog.DoModalFromGenData(parentView, &data)) return false;
  CopyStringBounded(text, typed, kShortTextSize);
  return true;
}
