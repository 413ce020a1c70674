// Showing a save rule's answer in its dialog (LFormOutcome.h).
#include "app/transactions/LFormOutcome.h"

#include "toolkit/LWindow.h"

namespace {
// Maps a save result to whether the dialog may close, showing at most one notice.
constexpr int kTipStyleCritical = 2;
}  // namespace

bool ShowFormOutcome(LWindow* dialog, LFormResult result, const LFormProblem& problem, const char* notWrittenMessage) {
  switch (result) {
    case kFormSaved:
      return true;
    case kFormInvalid:
      dialog->ShowBubbleTip(&dialog->bubbleTip, problem.nControl, problem.szMessage, kTipStyleCritical,
                            problem.szTitle);
      return false;
    // kFormNeedsConfirm lands here too and would be shown as a failed write, so a confirmation has
    // to be settled before the call.
    default:
      dialog->ShowErrorMessage(notWrittenMessage);
      return false;
  }
}
