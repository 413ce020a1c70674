// The application's one service table: what a folder asks of a folder
// built above it, which it cannot include. The main window (app/shell), on
// the top floor of the application, calls the windows, engines and product
// services it uses by name; only these few requests go the other way:
//   - the toolkit's (its LMainWindowServices part, below): a dialog's Help
//     button opens its help topic (openHelpTopic), and the about box links
//     to the program's own page (getProgramPage);
//   - the transaction dialog's save (app/transactions) asks the budgets
//     (app/planning) which of them a payment exceeds (overBudget);
//   - the budgets window (app/planning) opens the budget report
//     (app/reports) of the chosen budget (viewBudgetReport).
// The program's entry (program/LProgram.cpp, InitProgramServices) fills
// the table in, and before the main window shows PursewellMain checks with
// FindMissingAppServices that every entry is set: an empty one is a fault
// of the build, reported by name, and the program stops.
//
// The toolkit cannot see this table, so InitProgramServices hands it to the
// toolkit (UseMainWindowServices), and GetMainWindowServices then answers
// from it.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/LString.h"
#include "toolkit/LNativeHandles.h"
#include "toolkit/frame/LMainWindowServices.h"

class LProfile;
class LTransactionsTable;

// The over-budget test of a payment's save (FindExceededBudgets of the
// budgets): the names of the budgets the payment exceeds into out; true
// when any.
using LOverBudgetTest = bool (*)(LTransactionsTable& table, const char* key, int account, int category, int64_t amount,
                                 char out[kShortTextSize]);

struct LAppServices : LMainWindowServices {
  // The transaction dialog's save asks the budgets which of them a payment
  // exceeds, to warn of them.
  LOverBudgetTest overBudget = nullptr;
  // The budgets window's View Report: the budget report's period dialog
  // with the budget chosen, then its report.
  void (*viewBudgetReport)(LProfile* profile, LNativeView parent, int budget) = nullptr;
};

extern LAppServices g_appServices;

// The names of the table's entries that are empty, ", " between them; empty
// when every entry is set.
std::string FindMissingAppServices(const LAppServices& services);
