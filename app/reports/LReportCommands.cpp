// The main window's report commands (LReportCommands.h).
#include "app/reports/LReportCommands.h"

#include "app/planning/LBudgetsWindow.h"
#include "app/reports/LCategoryReport.h"
#include "app/reports/LPayeeReport.h"
#include "app/reports/LAccountActivityReport.h"
#include "app/reports/LBudgetReport.h"
#include "app/reports/LReportChoices.h"
#include "app/reports/LReportPeriodDialogs.h"
#include "app/reports/LReportView.h"
#include "foundation/LDateTime.h"
#include "toolkit/LMessageBox.h"

// Each report command follows one path: a period dialog fills local variables through pointers, a
// false return ends the command before any report is built, and otherwise a report made from those
// values is passed to RunReportView. The report is a local object that outlives the view, which
// lets the category and payee commands read bDataChanged from it afterwards. The two budget entry
// points differ only in the budget and period they start from and meet in ShowBudgetReport.
bool RunCategoryReportCommand(const LShellWindowArgs& args) {
  LReportPeriod period;
  if (!RunReportPeriodDialog(args.pDocument, args.hParent, &period)) return false;
  LCategoryReport report(args.pDocument, &period);
  RunReportView(&report, args.hParent);
  return report.bDataChanged;
}

bool RunPayeeReportCommand(const LShellWindowArgs& args) {
  LReportPeriod period;
  bool expand = false;
  if (!RunPayeeReportPeriodDialog(args.pDocument, args.hParent, &period, &expand)) return false;
  LPayeeReport report(args.pDocument, &period, expand);
  RunReportView(&report, args.hParent);
  return report.bDataChanged;
}

bool RunAccountActivityReportCommand(const LShellWindowArgs& args) {
  LReportPeriod period;
  // A local copy, since args is const and the dialog takes a pointer through which it can put
  // another account; the report is built from whatever the copy holds afterwards.
  int account = args.nAccount;
  if (!RunAccountReportPeriodDialog(args.pDocument, args.hParent, &period, &account)) return false;
  LAccountActivityReport report(args.pDocument, &period, account);
  // Set before the view runs, because the view is what receives the finished report object.
  report.bLandscape = true;
  RunReportView(&report, args.hParent);
  return false;
}

namespace {

// The budget dialog from the period, then the budget report.
void ShowBudgetReport(LProfile* profile, LNativeView parent, int budget, LReportPeriod period) {
  // These are the dialog's starting choices. It gets pointers to them, and to this function's own
  // copies of budget and period, so the caller's values stay as they were.
  int sections = kBudgetSectionsAll, periodType = kBudgetPeriodMonthly;
  if (!RunBudgetReportPeriodDialog(profile, parent, &period, &budget, &sections, &periodType)) return;
  LBudgetReport report(profile, budget, &period, sections, periodType);
  RunReportView(&report, parent);
}

}  // namespace

void RunBudgetReportOfBudget(LProfile* profile, LNativeView parent, int budget) {
  ShowBudgetReport(profile, parent, budget, LReportPeriod{});
}

bool RunBudgetReportCommand(const LShellWindowArgs& args) {
  LProfile* profile = args.pDocument;
  const LNativeView parent = args.hParent;
  if (!HasLiveBudget(profile->pStore)) {
    // The wizard runs only if the question is accepted, as || stops at the first true operand.
    // Declining, or a wizard that returns false, ends the command without a report.
    if (!AskTwoButtonsFirst(parent, "There are no budgets set up at this time.  Would you like to create a new budget?",
                            "Budget Report", "Create new budget", "Cancel") ||
        !RunNewBudgetWizardOver(profile, parent))
      return false;
  }
  // The dialog computes its own period from its month and year; it starts
  // from the main window's, with no budget chosen.
  LReportPeriod period;
  ParseDateTime(&period.tStart, args.szFrom, "0:0:0");
  // The end takes the last second of its day, and the start midnight, so that the period covers
  // both dates in full.
  ParseDateTime(&period.tEnd, args.szTo, "23:59:59");
  ShowBudgetReport(profile, parent, 0, period);
  return false;
}
