// What the save rules of an entry dialog hand back: whether the values were
// saved, and when they were refused, which control the message belongs at.
// The rules run over the values a dialog collected and never show anything;
// the dialog shows the message as a bubble tip at the control and stays
// open.
#pragma once

#include <cstring>

#include "foundation/LString.h"

// A record key that a dialog is given for a new record: empty or "0".
inline bool IsNewRecordKey(const char* key) { return !key || !*key || std::strcmp(key, "0") == 0; }

enum LFormResult : int {
  kFormSaved = 0,
  kFormInvalid = 1,       // a check failed: the problem says where and why
  kFormNeedsConfirm = 2,  // the user must confirm first (the rule says what to ask)
  kFormNotWritten = 3,    // the checks passed but the table refused or the write failed
};

struct LFormProblem {
  int nControl = 0;                     // id of the control the message is shown at
  char szMessage[kShortTextSize] = {};  // the bubble tip's text
  char szTitle[kShortTextSize] = {};    // its title; empty when it has none

  // Fills the problem and returns kFormInvalid.
  LFormResult Set(int control, const char* message, const char* title = "");
};

inline LFormResult LFormProblem::Set(int control, const char* message, const char* title) {
  nControl = control;
  CopyStringBounded(szMessage, message, sizeof szMessage);
  CopyStringBounded(szTitle, title, sizeof szTitle);
  return kFormInvalid;
}
