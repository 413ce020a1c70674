// What the main window's data commands share (MainDialogData*.cpp): the
// parts of the window a command brings up to date and the helpers of their
// questions and answers.
#pragma once

#include "app/shell/MainDialog.h"

// Parts of the main window for MainDialog::RefreshAfterDataChange.
constexpr unsigned kRefreshBalances = 1;     // the current balance of every account
constexpr unsigned kRefreshSelector = 2;     // the account selector 1002
constexpr unsigned kRefreshList = 4;         // the register or investment list
constexpr unsigned kRefreshPanel = 8;        // the side panel's accounts and totals
constexpr unsigned kRefreshReconciled = 16;  // the last-reconciled text

// Whether an account is chosen in the account selector 1002.
bool IsAccountSelected(MainDialog* window);

// Asks with the action as the first button and "Cancel" as the second;
// true when the action was chosen.
bool ConfirmAction(LWindow* window, const char* heading, const char* text, const char* action);

// A message box with the heading, the text, one "OK" button and the style
// (kAlertStyle...).
void ShowStyledMessage(LNativeView owner, const char* heading, const char* text, int style);
