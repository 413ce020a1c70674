// A question in a message box with two buttons, shared by the main window's
// data commands, the account windows and the statement download.
#pragma once

#include "toolkit/LNativeHandles.h"

// A question over the view in the alert style (kAlertStyle... of
// toolkit/LMessageBox.h) with the two buttons; true when the first was
// chosen.
bool AskWithStyle(LNativeView owner, int style, const char* text, const char* heading, const char* first,
                  const char* second);
