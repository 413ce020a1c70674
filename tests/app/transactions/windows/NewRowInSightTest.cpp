// The row a list window's Add brings is selected and in sight, and Edit acts
// on it: payees, categories, securities, accounts, schedules and budgets,
// each opened through the main window's command over many rows, so that the
// new one sorts far below the first screen.
#include <QAbstractItemView>
#include <functional>
#include <string>
#include <vector>

#include "app/kit/LListFrameWindow.h"
#include "app/planning/LBudgetPages.h"
#include "app/planning/LBudgetsWindow.h"
#include "app/planning/LScheduleRows.h"
#include "app/planning/LScheduledTransactionsWindow.h"
#include "app/planning/LSecurities.h"
#include "app/shell/LAccountDialog.h"
#include "app/transactions/LCategories.h"
#include "app/transactions/LPayees.h"
#include "tests/app/transactions/windows/EntryWindowsTest.h"
#include "toolkit/frame/LWizard.h"

namespace pwtest {
namespace {

// The list window running modally, shown, with nothing over it.
LListFrameWindow* ListWindowUp() {
  auto* w = dynamic_cast<LListFrameWindow*>(ModalWindow());
  return w && !OpenBox() && w->hWindow->isVisible() ? w : nullptr;
}

// A dialog (not the list window) running modally with nothing over it.
LWindow* DialogUp() {
  LWindow* w = ModalWindow();
  return w && !OpenBox() && !dynamic_cast<LListFrameWindow*>(w) ? w : nullptr;
}

// The Add dialog given the name (and the box ticked, when given) and
// closed with OK, as a person fills it.
Step NameAndOK(int nameControl, int box = 0) {
  return When(DialogUp, [nameControl, box] {
    Type(DialogUp(), nameControl, "Zebra New");
    if (box) Click(Control(DialogUp(), box));
    Click(Control(DialogUp(), kCmdOK));
  });
}

// One list window: the rows it holds, the steps of its Add, where it shows
// the name, and what its Edit dialog shows of the record.
struct NewRowCase {
  const char* window;
  int command;                                  // the main window's command that opens it
  const char* rows;                             // SQL: the 200 rows there already, an INSERT over n
  std::vector<Step> add;                        // after Ctrl+N: the Add dialog filled with "Zebra New", OK
  int nameColumn;                               // the list's column of the name
  std::function<std::string(LWindow*)> edited;  // the name the Edit dialog shows; null: not checked
};

// The numbers 1 to 200 as the table n (column i), for a case's rows.
constexpr char kTwoHundred[] = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) ";

class NewRowInSight : public EntryWindows {};

TEST_F(NewRowInSight, TheAddedRowIsSelectedInSightAndEdited) {
  const std::vector<NewRowCase> cases = {
      {"Payees",
       kCmdPayees,
       "INSERT INTO PayAccounts (ID, PayName, Notes, Category, Deleted) "
       "SELECT 1000 + i, printf('Aaa %03d', i), '', 0, 0 FROM n;",
       {NameAndOK(kPayeeNameControl)},
       1,
       [](LWindow* d) { return Text(d, kPayeeNameControl); }},
      {"Categories",
       kCmdCategories,
       "INSERT INTO Categories (ID, PayCategory, Parent, Header, Expense, Deleted) "
       "SELECT 1000 + i, printf('Aaa %03d', i), 0, 1, 1, 0 FROM n;",
       {NameAndOK(kCategoryNameControl, kCategoryHeaderControl)},
       1,
       [](LWindow* d) { return Text(d, kCategoryNameControl); }},
      {"Securities",
       kCmdSecurities,
       "INSERT INTO Securities (ID, SecurityName, Symbol, Price, Deleted) "
       "SELECT 1000 + i, printf('Aaa %03d', i), '', 0, 0 FROM n;",
       {NameAndOK(kSecurityNameControl)},
       1,
       [](LWindow* d) { return Text(d, kSecurityNameControl); }},
      {"Accounts",
       kCmdViewAccounts,
       "INSERT INTO Accounts (ID, AcctName, AcctType, AcctStartingBal, AcctCurrentBal, Deleted) "
       "SELECT 1000 + i, printf('Aaa %03d', i), 1, 0, 0, 0 FROM n;",
       {NameAndOK(kIdAccountName)},
       1,
       [](LWindow* d) { return Text(d, kIdAccountName); }},
      {"Schedules",
       kCmdScheduledTransactions,
       "INSERT INTO ScheduledTransactions (ID, Account, Amount, PayAccount, ReferencedAccount, "
       "Category, TaxDeductible, TransactionType, NextTransactionDate, EndTransactionDate, "
       "TimePeriod, TimePeriodType, NumberOfRecurringTransactionsLeft, Reminders, SplitTransaction, "
       "Deleted) SELECT 1000 + i, 1, -100 - i, 0, 0, 0, 0, 4, "
       "date('now', 'localtime', '-20 days'), '', 1, 2, 0, 0, 0, 0 FROM n;",
       {When(DialogUp,
             [] {
               LWindow* d = DialogUp();
               Choose(d, kIdSchedType, "Purchase");
               Type(d, kIdSchedParty, "Zebra New");
               Leave(d, kIdSchedAmount);
               Type(d, kIdSchedAmount, "50.00");
               Click(Control(d, kIdSchedEvery));
               Type(d, kIdSchedCount, "1");
               Choose(d, kIdSchedUnit, "Months");
               Click(Control(d, kCmdOK));
             })},
       kScheduleColumnPayee,
       [](LWindow* d) { return ComboText(d, kIdSchedParty); }},
      {"Budgets",
       kCmdBudgets,
       "INSERT INTO Budgets (ID, BudgetName, OverBudgetWarning, Deleted) "
       "SELECT 1000 + i, printf('Aaa %03d', i), 0, 0 FROM n;",
       {OnWizardPage<LBudgetNamePage>([](LWizard* wizard, LBudgetNamePage* page) {
          Type(page, kIdBudgetName, "Zebra New");
          Click(Control(wizard, kCmdOK));
        }),
        OnWizardPage<LBudgetAccountsPage>(
            [](LWizard* wizard, LBudgetAccountsPage*) { Click(Control(wizard, kCmdOK)); }),
        OnWizardPage<LBudgetIncomePage>([](LWizard* wizard, LBudgetIncomePage*) { Click(Control(wizard, kCmdOK)); }),
        OnWizardPage<LBudgetExpensesPage>(
            [](LWizard* wizard, LBudgetExpensesPage*) { Click(Control(wizard, kCmdWizardFinish)); })},
       0,
       nullptr},
  };
  for (const NewRowCase& c : cases) {
    SCOPED_TRACE(c.window);
    Sql(kTwoHundred + std::string(c.rows) + "UPDATE RecordKeys SET NextKey = 5000;");
    int selectedRow = -1, rows = 0;
    bool inSight = false;
    std::string selectedName, editedName;
    std::vector<Step> steps = {
        When([] { return ListWindowUp() && ListWindowUp()->GetListRowCount(kIdFrameList) >= 200; },
             [] { PressKey(ListWindowUp()->GetListView(kIdFrameList), Qt::Key_N, Qt::ControlModifier); })};
    steps.insert(steps.end(), c.add.begin(), c.add.end());
    steps.push_back(When([] { return ListWindowUp() && ListWindowUp()->GetListSelectedCount(kIdFrameList) == 1; },
                         [&] {
                           LListFrameWindow* w = ListWindowUp();
                           QAbstractItemView* view = ListOf(w, kIdFrameList);
                           rows = w->GetListRowCount(kIdFrameList);
                           selectedRow = w->GetListFirstSelectedRow(kIdFrameList);
                           selectedName = ListCell(w, kIdFrameList, selectedRow, c.nameColumn);
                           const QRect cell = view->visualRect(view->model()->index(selectedRow, c.nameColumn));
                           inSight = !cell.isEmpty() && view->viewport()->rect().contains(cell);
                           EXPECT_FALSE(
                               SaveScreenshot(w, (std::string("new-row-in-sight-") + c.window).c_str()).empty());
                           if (c.edited)
                             PressKey(w->GetListView(kIdFrameList), Qt::Key_Return);
                           else
                             w->hWindow->close();
                         }));
    if (c.edited) {
      steps.push_back(When(DialogUp, [&] {
        editedName = c.edited(DialogUp());
        Click(Control(DialogUp(), kCmdCancel));
      }));
      steps.push_back(When(ListWindowUp, [] { ListWindowUp()->hWindow->close(); }));
    }
    Command(c.command, std::move(steps));
    EXPECT_EQ(selectedName, "Zebra New");
    // Far below the first screen, and shown.
    EXPECT_GT(selectedRow, 100);
    EXPECT_GT(rows, 200);
    EXPECT_TRUE(inSight);
    if (c.edited) {
      EXPECT_EQ(editedName, "Zebra New");
    }
  }
}

}  // namespace
}  // namespace pwtest
