// The main window's report commands (LReportCommands.h).
#include "app/online/LReportCommands.h"

#include "app/online/LReport.h"
#include "app/online/LReportChoices.h"
#include "app/online/LReportPeriodDialogs.h"
#include "app/online/LReportView.h"
#include "toolkit/LMessageBox.h"

// The one instance is built on the first call and lives until the program ends, so a service set
// through this reference is what later commands find.
LReportCommandServices& GetReportCommandServices() {
  static LReportCommandServices services;
  return services;
}

// Cancelling the period dialog returns false before a report exists; otherwise the result is the
// report's own change flag, read once the view has returned.
bool RunCategoryReportCommand(LProfile* profile, LNativeView parent) {
  LReportPeriod period;
  if (!RunReportPeriodDialog(profile, parent, &period)) return false;
  LCategoryReport report(profile, &period);
  RunReportView(&report, parent);
  // The rows and totals are released here by hand, and only after RunReportView, which works on
  // the report that holds them.
  FreeReportRows(report.lstRows);
  report.FreeTotals();
  return report.bDataChanged;
}

bool RunPayeeReportCommand(LProfile* profile, LNativeView parent) {
  LReportPeriod period;
  bool expand = false;
  if (!RunPayeeReportPeriodDialog(profile, parent, &period, &expand)) return false;
  LPayeeReport report(profile, &period, expand);
  RunReportView(&report, parent);
  FreeReportRows(report.lstRows);
  return report.bDataChanged;
}

// The account is passed by value: the dialog starts from the caller's choice and may replace it
// without the caller seeing that. The result is false on every path, so bDataChanged is not passed
// on.
bool RunAccountActivityReportCommand(LProfile* profile, LNativeView parent, int account) {
  LReportPeriod period;
  if (!RunAccountReportPeriodDialog(profile, parent, &period, &account)) return false;
  LAccountActivityReport report(profile, &period, account);
  report.bLandscape = true;
  RunReportView(&report, parent);
  FreeReportRows(report.lstRows);
  return false;
}

namespace {

// The budget dialog from the period, then the budget report.
void ShowBudgetReport(LProfile* profile, LNativeView parent, int budget, LReportPeriod period) {
  // These are starting values; the dialog gets their addresses, along with the local copies of
  // budget and period, and the report is built from what it leaves there.
  int sections = kBudgetSectionsAll, periodType = kBudgetPeriodMonthly;
  if (!RunBudgetReportPeriodDialog(profile, parent, &period, &budget, &sections, &periodType)) return;
  LBudgetReport report(profile, budget, &period, sections, periodType);
  RunReportView(&report, parent);
  FreeReportRows(report.lstRows);
}

}  // namespace

void RunBudgetReportOfBudget(LProfile* profile, LNativeView parent, int budget) {
  ShowBudgetReport(profile, parent, budget, LReportPeriod{});
}

bool RunBudgetReportCommand(LProfile* profile, LNativeView parent, time_t start, time_t end) {
  if (!HasLiveBudget(profile->pStore)) {
    const auto wizard = GetReportCommandServices().runNewBudgetWizard;
    if (!wizard) {
      ShowMessageOk(parent, "There are no budgets set up at this time.", "Budget Report");
      return false;
    }
    // The wizard runs only after the first button is chosen; declining, or a wizard that returns
    // false, ends the command before the budget dialog.
    if (!AskTwoButtonsFirst(parent,
                            "There are no budgets set up at this time.  Would you like to create a new budget?",
                            "Budget Report", "Create new budget", "Cancel") ||
        !wizard(profile, parent))
      return false;
  }
  // The dialog computes its own period from its month and year; it starts
  // from the main window's, with no budget chosen.
  ShowBudgetReport(profile, parent, 0, LReportPeriod{start, end});
  return false;
}
