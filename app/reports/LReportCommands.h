// The report commands of the main window (its Reports menu, side panel and
// Print Transactions): each asks for the period in its dialog, builds the
// report, shows it in the report view and frees its rows. The main window
// calls them by name (MainDialog::RunWindow).
#pragma once

#include "app/kit/LShellWindowArgs.h"
#include "datastore/LDocument.h"
#include "toolkit/LNativeHandles.h"

// The main window's report windows (LShellWindow, LShellWindowArgs.h):
// each asks for its period over args.hParent, builds its report and shows it.
// Income and expenses by category, and expenses by payee: true when a
// journal opened from the report changed the book, so that the main window
// brings its balances and lists up to date.
bool RunCategoryReportCommand(const LShellWindowArgs& args);
bool RunPayeeReportCommand(const LShellWindowArgs& args);
// The activity of an account (args.nAccount, the selected one, is offered
// first), on landscape pages. False: it changes nothing.
bool RunAccountActivityReportCommand(const LShellWindowArgs& args);
// The budget report: without a live budget it offers to make one first;
// the dialog starts from the main window's period (args.szFrom to
// args.szTo). False: it changes nothing.
bool RunBudgetReportCommand(const LShellWindowArgs& args);
// The budget report of the budget (the budgets window's View Report).
void RunBudgetReportOfBudget(LProfile* profile, LNativeView parent, int budget);
