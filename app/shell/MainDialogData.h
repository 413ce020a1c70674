// What the main window's data commands share (MainDialogData*.cpp): the
// parts of the window a command brings up to date, the test of a restore
// folder, and the helpers over the selected rows of the lists.
#pragma once

#include "app/shell/MainDialog.h"

// Parts of the main window for MainDialog::RefreshAfterDataChange.
constexpr unsigned kRefreshBalances = 1;    // the current balance of every account
constexpr unsigned kRefreshSelector = 2;    // the account selector 1002
constexpr unsigned kRefreshList = 4;        // the register or investment list
constexpr unsigned kRefreshPanel = 8;       // the side panel's accounts and totals
constexpr unsigned kRefreshReconciled = 16; // the last-reconciled text

// The register's columns the commands read.
constexpr int kRegisterKeyColumn = 0;
constexpr int kRegisterReconciledColumn = 1;
constexpr int kRegisterPayeeColumn = 4;
constexpr int kRegisterNoteColumn = 9;
// The register's marks of a reconciled and a void transaction.
constexpr const char* kReconciledMark = "R";
constexpr const char* kVoidMark = "VOID*VOID*VOID";

// The test copy of a restore folder's data file, opened by name.
constexpr const char* kTestRestoreName = "Pursewell_TestRestore";

// True when the folder holds a usable backup: its "pursewell.vdb" exists,
// no other process holds it locked, and a copy of it opens with at least one
// account type of Asset 0 or 1. The copy is deleted again.
bool CheckBackupFolder(const char* folder);

// Whether an account is chosen in the account selector 1002.
bool IsAccountSelected(MainDialog* window);

// Whether any selected row of the list has exactly the text in the column.
bool SelectionHasCellText(LWindow* window, int list, int column, const char* text);

// Asks with the action as the first button and "Cancel" as the second;
// true when the action was chosen.
bool ConfirmAction(LWindow* window, const char* heading, const char* text, const char* action);

// A message box with the heading, the text, one "OK" button and the style
// (kAlertStyle...).
void ShowStyledMessage(LNativeView owner, const char* heading, const char* text, int style);

// Tells the user that the window the command opens is not part of this
// build yet.
void ShowCommandNotAvailable(LWindow* window);
