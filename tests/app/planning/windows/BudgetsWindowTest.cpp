// The budgets through the main window's Budgets and Budget Report commands:
// the New Budget wizard page by page, the Budget Properties sheet, renaming
// in the list, deleting, View Report and the budget report's figures, each
// checked in the book with the sqlite3 tool; a write refused by a trigger
// keeps nothing. Screenshots of every page, the sheet, the window and the
// report.
#include <QAbstractItemView>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>

#include "app/planning/LBudgetsWindow.h"
#include "app/reports/LReportPeriodDialogs.h"
#include "app/reports/LReportView.h"
#include "app/transactions/LTransactionDialog.h"
#include "datastore/LFinance.h"
#include "tests/app/transactions/windows/EntryWindowsTest.h"
#include "toolkit/frame/LPropertySheet.h"
#include "toolkit/views/LCocoaOutlineView.h"

namespace pwtest {
namespace {

constexpr int kChecking = 1, kCreditCard = 3;
constexpr int kGroceries = 501, kRent = 502, kSalary = 503;

// Chooses the item of the window's menu bar, as the user does.
void ChooseMenuBarItem(LWindow* w, const char* menu, const char* item) {
  for (QMenuBar* bar : w->hWindow->findChildren<QMenuBar*>())
    for (QAction* top : bar->actions())
      if (top->menu() && top->text().remove('&') == QString::fromUtf8(menu))
        for (QAction* action : top->menu()->actions())
          if (action->text().remove('&') == QString::fromUtf8(item)) {
            ASSERT_TRUE(action->isEnabled()) << item;
            return action->trigger();
          }
  ADD_FAILURE() << "no menu item " << menu << " > " << item;
}

// Clicks the check box of the list's row.
void ClickCheckBox(LWindow* w, int id, int row) {
  QAbstractItemView* view = ListOf(w, id);
  ASSERT_NE(view, nullptr);
  const QRect cell = view->visualRect(view->model()->index(row, 0));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}

// Selects the rows whose column shows the texts, as clicks with Ctrl do.
void SelectRows(LWindow* w, int id, int column, const std::vector<std::string>& texts) {
  QAbstractItemView* view = ListOf(w, id);
  ASSERT_NE(view, nullptr);
  view->clearSelection();
  for (const std::string& text : texts) {
    const int row = w->FindListRow(id, column, text.c_str(), 0);
    ASSERT_GE(row, 0) << text;
    view->selectionModel()->select(view->model()->index(row, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
}

std::string Column(LWindow* w, int id, int column) {
  std::string out;
  for (int row = 0; row < w->GetListRowCount(id); ++row) {
    char text[kShortTextSize];
    w->GetListItemText(id, row, column, text);
    out += std::string(row ? "|" : "") + text;
  }
  return out;
}

Step WhenBudgets(std::function<void(LBudgetsWindow*)> action) {
  return When([] { return Modal<LBudgetsWindow>() && Modal<LBudgetsWindow>()->hWindow->isVisible(); },
              [action] { action(Modal<LBudgetsWindow>()); });
}

Step CloseBudgets() {
  return WhenBudgets([](LBudgetsWindow* w) { w->hWindow->close(); });
}

Step WhenReport(std::function<void(LReportViewWindow*)> action) {
  return When(
      [] { return Modal<LReportViewWindow>() && Modal<LReportViewWindow>()->GetListRowCount(kIdReportList) > 0; },
      [action] { action(Modal<LReportViewWindow>()); });
}

// Types the name into the row's name cell, opened for editing, and ends with
// Return.
void TypeIntoNameEditor(LBudgetsWindow* w, const char* text) {
  auto* view = dynamic_cast<LCocoaOutlineViewCore*>(w->GetListView(kIdBudgetList));
  ASSERT_NE(view, nullptr);
  QLineEdit* field = qobject_cast<QLineEdit*>(view->cellDelegate->editor.data());
  ASSERT_NE(field, nullptr) << "no editor open";
  field->selectAll();
  QTest::keyClicks(field, QString::fromUtf8(text));
  QTest::keyClick(field, Qt::Key_Return);
}

// One click on the amount cell of the category's row, a figure typed on the
// keyboard (each key to the control that has the focus) and Return, as a
// person fills a spreadsheet's cell; the edit has ended on return.
void ClickAmountCellAndType(LWindow* page, int list, const char* category, const char* figure) {
  QAbstractItemView* view = ListOf(page, list);
  ASSERT_NE(view, nullptr);
  const int row = page->FindListRow(list, kBudgetColumnCategory, category, 0);
  ASSERT_GE(row, 0) << category;
  const QRect cell = view->visualRect(view->model()->index(row, kBudgetColumnAmount));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
  for (const char* c = figure; *c; ++c) QTest::keyClicks(QApplication::focusWidget(), QString(QLatin1Char(*c)));
  PressKey(QApplication::focusWidget(), Qt::Key_Return);
  // The editor hands its text on once the key has been handled.
  QCoreApplication::processEvents();
}

// A book with two expense categories and one income category of its own.
class BudgetsWindows : public EntryWindows {
 protected:
  void SetUp() override {
    EntryWindows::SetUp();
    Sql("INSERT INTO Categories (ID, PayCategory, Parent, Header, Expense, Deleted) VALUES "
        "(501, 'Groceries', 0, 0, 1, 0), (502, 'Rent', 0, 0, 1, 0), (503, 'Salary', 0, 0, 0, 0);"
        "INSERT INTO RecordKeys (ListName, NextKey) VALUES ('Categories', 504);");
  }

  // The budget "Home" over checking and savings: salary 3,000.00, groceries
  // 500.00, rent 3,000.00, with the warning.
  static void AddHomeBudget() {
    Sql("INSERT INTO Budgets (ID, BudgetName, OverBudgetWarning, Deleted) VALUES (1, 'Home', 1, 0);"
        "INSERT INTO BudgetAccounts (ID, BudgetID, AccountID) VALUES (1, 1, 1), (2, 1, 2);"
        "INSERT INTO BudgetCategories (ID, BudgetID, CategoryID, Amount) VALUES "
        "(1, 1, 503, 300000), (2, 1, 501, 50000), (3, 1, 502, 300000);"
        "INSERT INTO RecordKeys (ListName, NextKey) VALUES ('Budgets', 2), ('BudgetAccounts', 3), "
        "('BudgetCategories', 4);");
  }

  // Opens the property sheet of the budget "Home" from the Budgets window.
  static Step EditHome() {
    return WhenBudgets([](LBudgetsWindow* w) {
      SelectRows(w, kIdBudgetList, 0, {"Home"});
      w->SendCommand(kCmdBudgetSelection);
      Click(ToolButton(w, kCmdBudgetEdit));
    });
  }

  // The New Budget wizard opened from the Budgets window, named "Home" over
  // every account, then the steps.
  static std::vector<Step> NewHomeBudget(std::vector<Step> then) {
    std::vector<Step> steps = {WhenBudgets([](LBudgetsWindow* w) { Click(ToolButton(w, kCmdBudgetNew)); }),
                               OnWizardPage<LBudgetNamePage>([](LWizard* wizard, LBudgetNamePage* page) {
                                 Type(page, kIdBudgetName, "Home");
                                 Click(Control(wizard, kCmdOK));
                               }),
                               OnWizardPage<LBudgetAccountsPage>(
                                   [](LWizard* wizard, LBudgetAccountsPage*) { Click(Control(wizard, kCmdOK)); })};
    steps.insert(steps.end(), then.begin(), then.end());
    return steps;
  }

  // Runs the main window's Budgets command while the steps drive its windows.
  void Budgets(std::vector<Step> steps) { Command(kCmdBudgets, std::move(steps)); }
};

// Add: the name, one account unchecked, the income and the expenses typed
// into their cells, the warning ticked; Finish warns of expenses above
// income and writes the budget, whose warning a payment then raises.
TEST_F(BudgetsWindows, WizardMakesTheBudgetThatAPaymentThenExceeds) {
  std::string emptyNameTip, noAccountTip, badAmountTip, incomeTotal, expensesTotal, warning;
  std::string listed;
  Budgets({WhenBudgets([](LBudgetsWindow* w) {
             EXPECT_FALSE(SaveScreenshot(w, "budgets-window-empty").empty());
             Click(ToolButton(w, kCmdBudgetNew));
           }),
           OnWizardPage<LBudgetNamePage>([&](LWizard* wizard, LBudgetNamePage* page) {
             Click(Control(wizard, kCmdOK));
             emptyNameTip = TipText(page);
             Type(page, kIdBudgetName, "  Home ");
             EXPECT_FALSE(SaveScreenshot(wizard, "budget-wizard-name").empty());
             Click(Control(wizard, kCmdOK));
           }),
           OnWizardPage<LBudgetAccountsPage>([&](LWizard* wizard, LBudgetAccountsPage* page) {
             // Every account starts checked; none checked cannot go on.
             for (int row = 0; row < page->GetListRowCount(kIdBudgetAccountsList); ++row) {
               EXPECT_TRUE(page->IsListRowChecked(kIdBudgetAccountsList, row));
               ClickCheckBox(page, kIdBudgetAccountsList, row);
             }
             Click(Control(wizard, kCmdOK));
             noAccountTip = TipText(page);
             for (const char* name : {"Checking Account", "Savings Account"})
               ClickCheckBox(page, kIdBudgetAccountsList, page->FindListRow(kIdBudgetAccountsList, 1, name, 0));
             EXPECT_FALSE(SaveScreenshot(wizard, "budget-wizard-accounts").empty());
             Click(Control(wizard, kCmdOK));
           }),
           OnWizardPage<LBudgetIncomePage>([&](LWizard* wizard, LBudgetIncomePage* page) {
             const int salary = page->FindListRow(kIdBudgetIncomeList, kBudgetColumnCategory, "Salary", 0);
             EditListCellText(page, kIdBudgetIncomeList, salary, kBudgetColumnAmount, "3,000.00");
             EXPECT_FALSE(SaveScreenshot(wizard, "budget-wizard-income").empty());
             Click(Control(wizard, kCmdOK));
           }),
           OnWizardPage<LBudgetExpensesPage>([&](LWizard* wizard, LBudgetExpensesPage* page) {
             // The income page's total once its amount's edit has ended.
             incomeTotal = Text(wizard->GetPage(2), kIdBudgetIncomeTotal);
             const int rent = page->FindListRow(kIdBudgetExpensesList, kBudgetColumnCategory, "Rent", 0);
             EditListCellText(page, kIdBudgetExpensesList, rent, kBudgetColumnAmount, "rent");
           }),
           When([] { return Modal<LWizard>() && !TipText(Modal<LWizard>()->GetCurrentPage()).empty(); },
                [&] {
                  LWizardPage* page = Modal<LWizard>()->GetCurrentPage();
                  badAmountTip = TipText(page);
                  const int groceries = page->FindListRow(kIdBudgetExpensesList, kBudgetColumnCategory, "Groceries", 0);
                  const int rent = page->FindListRow(kIdBudgetExpensesList, kBudgetColumnCategory, "Rent", 0);
                  EditListCellText(page, kIdBudgetExpensesList, groceries, kBudgetColumnAmount, "500");
                  EditListCellText(page, kIdBudgetExpensesList, rent, kBudgetColumnAmount, "3000");
                  Click(Control(page, kIdBudgetOverBudgetWarning));
                  expensesTotal = Text(page, kIdBudgetExpensesTotal);
                  EXPECT_FALSE(SaveScreenshot(Modal<LWizard>(), "budget-wizard-expenses").empty());
                  Click(Control(Modal<LWizard>(), kCmdWizardFinish));
                }),
           Answer("New Budget", "OK", &warning), WhenBudgets([&](LBudgetsWindow* w) {
             listed = Column(w, kIdBudgetList, 0);
             EXPECT_FALSE(SaveScreenshot(w, "budgets-window").empty());
             w->hWindow->close();
           })});
  EXPECT_EQ(emptyNameTip, "Please enter a name for the budget.");
  EXPECT_EQ(noAccountTip, "Please select at least one account to budget.");
  EXPECT_EQ(badAmountTip, "Please enter a valid amount.");
  EXPECT_EQ(incomeTotal, "Total income every month:  " + Money(300000));
  EXPECT_EQ(expensesTotal, "Total expenses every month:  " + Money(350000));
  EXPECT_EQ(warning, "Warning - your monthly expenses have exceeded your monthly income.");
  EXPECT_EQ(listed, "Home");
  EXPECT_EQ(Sql("SELECT BudgetName, OverBudgetWarning, Deleted FROM Budgets;"), "Home|1|0");
  EXPECT_EQ(Sql("SELECT AccountID FROM BudgetAccounts ORDER BY AccountID;"), "1\n2");
  // The amounts entered, no row for what was never typed.
  EXPECT_EQ(Sql("SELECT CategoryID, Amount FROM BudgetCategories ORDER BY CategoryID;"),
            "501|50000\n502|300000\n503|300000");
  EXPECT_EQ(Sql("SELECT COUNT(DISTINCT BudgetID) FROM BudgetCategories;"), "1");

  ChooseAccount(kChecking);
  std::string overBudget;
  Command(kCmdAddTransaction, {WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
                                 Type(d, kIdEntryCategory, "Groceries");
                                 Type(d, kIdEntryAmount, "500.01");
                                 Click(Control(d, kCmdOK));
                               }),
                               AnswerBox("OK", &overBudget)});
  EXPECT_EQ(overBudget,
            "Transaction Over Budget|Warning: This transaction exceeds the monthly budgeted spending amount for "
            "category \"Groceries\" in the following budgets: \"Home\"");
}

// One click on an Amount cell, a figure typed and Return keep the figure,
// in the wizard and in the sheet: the first key opens the cell's editor
// with itself as its text (the figure was dropped without a word, and the
// wizard finished without the amount).
TEST_F(BudgetsWindows, AFigureTypedOnAClickedAmountCellIsKept) {
  std::string incomeShown;
  Budgets(NewHomeBudget({OnWizardPage<LBudgetIncomePage>([&](LWizard* wizard, LBudgetIncomePage* page) {
                           ClickAmountCellAndType(page, kIdBudgetIncomeList, "Salary", "300");
                           incomeShown = Column(page, kIdBudgetIncomeList, kBudgetColumnAmount);
                           EXPECT_FALSE(SaveScreenshot(wizard, "budget-wizard-income-typed").empty());
                           Click(Control(wizard, kCmdOK));
                         }),
                         OnWizardPage<LBudgetExpensesPage>([](LWizard* wizard, LBudgetExpensesPage* page) {
                           ClickAmountCellAndType(page, kIdBudgetExpensesList, "Rent", "120.50");
                           Click(Control(wizard, kCmdWizardFinish));
                         }),
                         CloseBudgets()}));
  EXPECT_EQ(incomeShown, Money(30000));
  EXPECT_EQ(Sql("SELECT b.BudgetName, c.CategoryID, c.Amount FROM BudgetCategories c JOIN Budgets b ON "
                "b.ID = c.BudgetID ORDER BY c.CategoryID;"),
            "Home|502|12050\nHome|503|30000");

  Budgets({EditHome(), WhenWindow<LPropertySheet>([](LPropertySheet* sheet) {
             sheet->SelectPage(2);
             ClickAmountCellAndType(sheet->GetSelectedPage(), kIdBudgetExpensesList, "Groceries", "45");
             Click(Control(sheet, kCmdOK));
           }),
           CloseBudgets()});
  EXPECT_EQ(Sql("SELECT CategoryID, Amount FROM BudgetCategories ORDER BY CategoryID;"),
            "501|4500\n502|12050\n503|30000");
}

// The sheet on the Accounts tab alone keeps the amounts and the flag; the
// Delete button on the Expenses tab removes that stored amount.
TEST_F(BudgetsWindows, PropertySheetWritesOnlyWhatItsPagesChanged) {
  AddHomeBudget();
  std::string warning;
  Budgets({WhenBudgets([](LBudgetsWindow* w) {
             SelectRows(w, kIdBudgetList, 0, {"Home"});
             w->SendCommand(kCmdBudgetSelection);
             Click(ToolButton(w, kCmdBudgetEdit));
           }),
           WhenWindow<LPropertySheet>([](LPropertySheet* sheet) {
             auto* page = dynamic_cast<LBudgetAccountsPage*>(sheet->GetSelectedPage());
             ASSERT_NE(page, nullptr);
             EXPECT_EQ(page->IsListRowChecked(kIdBudgetAccountsList,
                                              page->FindListRow(kIdBudgetAccountsList, 1, "Credit Card", 0)),
                       false);
             ClickCheckBox(page, kIdBudgetAccountsList,
                           page->FindListRow(kIdBudgetAccountsList, 1, "Savings Account", 0));
             EXPECT_FALSE(SaveScreenshot(sheet, "budget-sheet-accounts").empty());
             Click(Control(sheet, kCmdOK));
           }),
           // The stored amounts still plan more spending than income.
           Answer("Edit Budget", "OK", &warning), CloseBudgets()});
  EXPECT_EQ(warning, "Warning - your monthly expenses have exceeded your monthly income.");
  EXPECT_EQ(Sql("SELECT AccountID FROM BudgetAccounts WHERE BudgetID = 1;"), "1");
  EXPECT_EQ(Sql("SELECT CategoryID, Amount FROM BudgetCategories ORDER BY CategoryID;"),
            "501|50000\n502|300000\n503|300000");
  EXPECT_EQ(Sql("SELECT OverBudgetWarning FROM Budgets WHERE ID = 1;"), "1");

  std::string shown;
  Budgets({WhenBudgets([](LBudgetsWindow* w) {
             SelectRows(w, kIdBudgetList, 0, {"Home"});
             w->SendCommand(kCmdBudgetSelection);
             ChooseMenuBarItem(w, "Budgets", "Edit");
           }),
           WhenWindow<LPropertySheet>([&](LPropertySheet* sheet) {
             sheet->SelectPage(2);
             auto* page = dynamic_cast<LBudgetExpensesPage*>(sheet->GetSelectedPage());
             ASSERT_NE(page, nullptr);
             EXPECT_TRUE(page->IsChecked(kIdBudgetOverBudgetWarning));
             SelectRows(page, kIdBudgetExpensesList, kBudgetColumnCategory, {"Groceries"});
             page->SendCommand(kCmdBudgetExpensesSelection);
             Click(Control(page, kIdBudgetExpensesDelete));
             shown = Column(page, kIdBudgetExpensesList, kBudgetColumnAmount);
             EXPECT_FALSE(SaveScreenshot(sheet, "budget-sheet-expenses").empty());
             Click(Control(sheet, kCmdOK));
           }),
           CloseBudgets()});
  // Income equals expenses now: no warning, and the groceries row is gone.
  EXPECT_EQ(shown, Money(0) + "|" + Money(300000));
  EXPECT_EQ(Sql("SELECT CategoryID, Amount FROM BudgetCategories ORDER BY CategoryID;"), "502|300000\n503|300000");
}

// The sheet keeps the size of its largest page (Expenses): on the Accounts
// page the list fills the room under its prompt, leaving no empty strip
// below it, at its own place and never smaller than its own size.
TEST_F(BudgetsWindows, PropertySheetAccountsListFillsItsPage) {
  AddHomeBudget();
  Budgets({WhenBudgets([](LBudgetsWindow* w) {
             SelectRows(w, kIdBudgetList, 0, {"Home"});
             w->SendCommand(kCmdBudgetSelection);
             Click(ToolButton(w, kCmdBudgetEdit));
           }),
           WhenWindow<LPropertySheet>([](LPropertySheet* sheet) {
             auto* page = dynamic_cast<LBudgetAccountsPage*>(sheet->GetSelectedPage());
             ASSERT_NE(page, nullptr);
             QWidget* list = Control(page, kIdBudgetAccountsList);
             ASSERT_NE(list, nullptr);
             // (Widget coordinates are points at every scale.)
             const QRect at = list->geometry();
             const int pageHeight = page->hView->height();
             EXPECT_EQ(at.left(), 18);
             EXPECT_EQ(at.top(), 59);
             EXPECT_GE(at.width(), 444);
             EXPECT_GE(at.height(), 289);
             // No strip wider than the page's own margin under the list.
             EXPECT_LE(pageHeight - (at.y() + at.height()), 12) << "page " << pageHeight;
             EXPECT_FALSE(SaveScreenshot(sheet, "budget-sheet-accounts-filled").empty());
             Click(Control(sheet, kCmdCancel));
           }),
           CloseBudgets()});
}

// Tabbing through the amount cells (one with a stored amount, one without)
// changes nothing; the one amount typed anew is the only write.
TEST_F(BudgetsWindows, AmountCellsTabbedThroughWriteNothing) {
  AddHomeBudget();
  Sql("INSERT INTO Categories (ID, PayCategory, Parent, Header, Expense, Deleted) VALUES (504, 'Fuel', 0, 0, 1, 0);"
      "UPDATE RecordKeys SET NextKey = 505 WHERE ListName = 'Categories';");
  const std::string before = Sql("SELECT ID, CategoryID, Amount FROM BudgetCategories ORDER BY ID;");
  // Opens the editor of the category's amount cell and presses Tab in it,
  // as the user does moving through the list.
  auto tabThrough = [](LWindow* page, int list, const char* category) {
    auto* view = dynamic_cast<LCocoaListViewImpl*>(page->GetListView(list));
    ASSERT_NE(view, nullptr);
    const int row = page->FindListRow(list, kBudgetColumnCategory, category, 0);
    ASSERT_GE(row, 0) << category;
    page->SelectListRow(list, row);
    view->setFocus();
    ShowListCellEditor(page, list, row, kBudgetColumnAmount, false);
    QLineEdit* field = qobject_cast<QLineEdit*>(view->cellDelegate->editor.data());
    ASSERT_NE(field, nullptr) << category;
    QTest::keyClick(field, Qt::Key_Tab);
  };
  std::string shown;
  Budgets({EditHome(), WhenWindow<LPropertySheet>([&](LPropertySheet* sheet) {
             sheet->SelectPage(1);
             tabThrough(sheet->GetSelectedPage(), kIdBudgetIncomeList, "Salary");
             sheet->SelectPage(2);
             auto* page = sheet->GetSelectedPage();
             for (const char* category : {"Fuel", "Groceries", "Rent"})
               tabThrough(page, kIdBudgetExpensesList, category);
             shown = Column(page, kIdBudgetExpensesList, kBudgetColumnAmount);
             Click(Control(sheet, kCmdOK));
           }),
           Answer("Edit Budget", "OK"), CloseBudgets()});
  EXPECT_EQ(shown, Money(0) + "|" + Money(50000) + "|" + Money(300000));
  EXPECT_EQ(Sql("SELECT ID, CategoryID, Amount FROM BudgetCategories ORDER BY ID;"), before);

  // A new figure in one cell is written, and only that one.
  Budgets({EditHome(), WhenWindow<LPropertySheet>([&](LPropertySheet* sheet) {
             sheet->SelectPage(2);
             auto* page = sheet->GetSelectedPage();
             const int fuel = page->FindListRow(kIdBudgetExpensesList, kBudgetColumnCategory, "Fuel", 0);
             EditListCellText(page, kIdBudgetExpensesList, fuel, kBudgetColumnAmount, "120");
             tabThrough(page, kIdBudgetExpensesList, "Rent");
             Click(Control(sheet, kCmdOK));
           }),
           Answer("Edit Budget", "OK"), CloseBudgets()});
  EXPECT_EQ(Sql("SELECT ID, CategoryID, Amount FROM BudgetCategories ORDER BY ID;"), before + "\n4|504|12000");
}

// Where the keys of a cell walk stand after each key: the row whose amount
// cell is being edited with its whole figure selected; -1 once the focus
// has left the list, -2 and -3 for the list's focus anywhere else.
int EditedAmountRow(LWindow* page, int list) {
  auto* view = dynamic_cast<LCocoaListViewImpl*>(page->GetListView(list));
  QWidget* focus = QApplication::focusWidget();
  if (!view || !focus || (focus != view && !view->isAncestorOf(focus))) return -1;
  auto* field = qobject_cast<QLineEdit*>(view->cellDelegate->editor.data());
  if (!field || field != focus || field->selectedText() != field->text()) return -2;
  return view->currentIndex().column() == kBudgetColumnAmount ? view->currentIndex().row() : -3;
}

// Figures typed into the amount cells as a spreadsheet is filled: a click
// on the first cell, then a figure and Tab (or Shift+Tab) for each cell,
// each key to the control that has the focus; the rows edited after each
// key go to *walk.
void TypeFiguresWithTabs(LWindow* page, int list, const char* first, std::initializer_list<const char*> figures,
                         bool backwards, std::vector<int>* walk) {
  QAbstractItemView* view = ListOf(page, list);
  ASSERT_NE(view, nullptr);
  const int row = page->FindListRow(list, kBudgetColumnCategory, first, 0);
  ASSERT_GE(row, 0) << first;
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                    view->visualRect(view->model()->index(row, kBudgetColumnAmount)).center());
  for (const char* figure : figures) {
    for (const char* c = figure; *c; ++c) QTest::keyClicks(QApplication::focusWidget(), QString(QLatin1Char(*c)));
    PressKey(QApplication::focusWidget(), backwards ? Qt::Key_Backtab : Qt::Key_Tab,
             backwards ? Qt::ShiftModifier : Qt::NoModifier);
    QCoreApplication::processEvents();
    walk->push_back(EditedAmountRow(page, list));
  }
}

// Tab in an amount cell keeps its figure and opens the next row's amount
// cell with its figure selected, Shift+Tab the previous row's, so that the
// next figure typed replaces it; Tab past the last row and Shift+Tab before
// the first leave the list, in the wizard and in the sheet (Tab reopened
// the same cell: "100", Tab, "50" left $50.00 in the first row, and Tab
// never reached the next row or OK).
TEST_F(BudgetsWindows, TabAndShiftTabMoveFromAmountCellToAmountCell) {
  Sql("INSERT INTO Categories (ID, PayCategory, Parent, Header, Expense, Deleted) VALUES (504, 'Fuel', 0, 0, 1, 0);"
      "UPDATE RecordKeys SET NextKey = 505 WHERE ListName = 'Categories';");
  std::vector<int> forward, backward;
  Budgets(NewHomeBudget(
      {OnWizardPage<LBudgetIncomePage>([](LWizard* wizard, LBudgetIncomePage*) { Click(Control(wizard, kCmdOK)); }),
       OnWizardPage<LBudgetExpensesPage>([&](LWizard* wizard, LBudgetExpensesPage* page) {
         // The rows by name: Fuel, Groceries, Rent.
         TypeFiguresWithTabs(page, kIdBudgetExpensesList, "Fuel", {"100", "50", "25"}, false, &forward);
         Click(Control(wizard, kCmdWizardFinish));
       }),
       Answer("New Budget", "OK"), CloseBudgets()}));
  EXPECT_EQ(forward, (std::vector<int>{1, 2, -1}));
  EXPECT_EQ(Sql("SELECT CategoryID, Amount FROM BudgetCategories ORDER BY CategoryID;"),
            "501|5000\n502|2500\n504|10000");

  Budgets({EditHome(), WhenWindow<LPropertySheet>([&](LPropertySheet* sheet) {
             sheet->SelectPage(2);
             TypeFiguresWithTabs(sheet->GetSelectedPage(), kIdBudgetExpensesList, "Rent", {"70", "20", "5"}, true,
                                 &backward);
             Click(Control(sheet, kCmdOK));
           }),
           Answer("Edit Budget", "OK"), CloseBudgets()});
  EXPECT_EQ(backward, (std::vector<int>{1, 0, -1}));
  EXPECT_EQ(Sql("SELECT CategoryID, Amount FROM BudgetCategories ORDER BY CategoryID;"), "501|2000\n502|7000\n504|500");
}

// Rename in the list; a taken name is refused and the stored one kept;
// Delete takes two budgets with their rows.
TEST_F(BudgetsWindows, RenameInPlaceAndDeleteTwo) {
  AddHomeBudget();
  Sql("INSERT INTO Budgets (ID, BudgetName, OverBudgetWarning, Deleted) VALUES (2, 'Car', 0, 0), (3, 'Trip', 0, 0);"
      "INSERT INTO BudgetAccounts (ID, BudgetID, AccountID) VALUES (3, 2, 1), (4, 3, 3);"
      "INSERT INTO BudgetCategories (ID, BudgetID, CategoryID, Amount) VALUES (4, 2, 501, 100), (5, 3, 502, 200);"
      "UPDATE RecordKeys SET NextKey = 6 WHERE ListName = 'BudgetCategories';");
  std::string refused, listed, afterRefusal, afterDelete;
  Budgets({WhenBudgets([](LBudgetsWindow* w) {
             SelectRows(w, kIdBudgetList, 0, {"Home"});
             w->SendCommand(kCmdBudgetSelection);
             ChooseMenuBarItem(w, "Budgets", "Rename");
             TypeIntoNameEditor(w, "Household");
           }),
           // Once the rename was handled (the edit's text is kept until then).
           When(
               [] {
                 return Modal<LBudgetsWindow>() && Modal<LBudgetsWindow>()->strEditedName.empty() &&
                        Modal<LBudgetsWindow>()->FindListRow(kIdBudgetList, 0, "Household", 0) >= 0;
               },
               [&] {
                 LBudgetsWindow* w = Modal<LBudgetsWindow>();
                 listed = Column(w, kIdBudgetList, 0);
                 SelectRows(w, kIdBudgetList, 0, {"Household"});
                 w->SendCommand(kCmdBudgetSelection);
                 ChooseMenuBarItem(w, "Budgets", "Rename");
                 TypeIntoNameEditor(w, "Car");
               }),
           Answer("Rename budget", "OK", &refused), WhenBudgets([&](LBudgetsWindow* w) {
             afterRefusal = Column(w, kIdBudgetList, 0);
             SelectRows(w, kIdBudgetList, 0, {"Car", "Trip"});
             w->SendCommand(kCmdBudgetSelection);
             PressKey(w->GetListView(kIdBudgetList), Qt::Key_Delete);
           }),
           Answer("Delete budget", "Delete"), WhenBudgets([&](LBudgetsWindow* w) {
             afterDelete = Column(w, kIdBudgetList, 0);
             EXPECT_FALSE(SaveScreenshot(w, "budgets-window-renamed").empty());
             w->hWindow->close();
           })});
  EXPECT_EQ(listed, "Car|Household|Trip");
  EXPECT_EQ(refused, "Budget name already exists. Please enter a different budget name.");
  EXPECT_EQ(afterRefusal, "Car|Household|Trip");
  EXPECT_EQ(afterDelete, "Household");
  EXPECT_EQ(Sql("SELECT ID, BudgetName, Deleted FROM Budgets ORDER BY ID;"), "1|Household|0\n2|Car|1\n3|Trip|1");
  EXPECT_EQ(Sql("SELECT DISTINCT BudgetID FROM BudgetAccounts;"), "1");
  EXPECT_EQ(Sql("SELECT DISTINCT BudgetID FROM BudgetCategories;"), "1");
}

// With no budget the report offers the wizard; cancelled, there is no
// report and no budget.
TEST_F(BudgetsWindows, BudgetReportWithoutABudgetOffersTheWizard) {
  std::string question;
  bool wizardShown = false;
  Command(kCmdReportBudget, {Answer("Budget Report", "Create new budget", &question),
                             OnWizardPage<LBudgetNamePage>([&](LWizard* wizard, LBudgetNamePage*) {
                               wizardShown = true;
                               Click(Control(wizard, kCmdCancel));
                             })});
  EXPECT_EQ(question, "There are no budgets set up at this time.  Would you like to create a new budget?");
  EXPECT_TRUE(wizardShown);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM Budgets;"), "0");
}

// The report of the budget, from the main window and from View Report:
// each category's actual figure is the sum the sqlite3 tool makes of this
// month's rows of the budget's accounts, split lines counted, void rows and
// transfers left out.
TEST_F(BudgetsWindows, BudgetReportFiguresEqualTheBooksSums) {
  AddHomeBudget();
  const auto day = [](int d) {
    return "date('now', 'localtime', 'start of month', '+" + std::to_string(d) + " days')";
  };
  Sql("INSERT INTO Transactions (ID, Account, Amount, PayAccount, Category, TransactionDate, TransactionNumber, "
      "TransactionType, Cleared, Deleted, ReferencedAccount, ReferencedID, Reconciled, Void, SplitTransaction) VALUES "
      "(901, 1, -4000, 0, 501, " +
      day(0) +
      ", '', 4, 0, 0, 0, 0, 1, 0, 0),"
      "(902, 2, -2550, 0, 501, " +
      day(1) +
      ", '', 4, 0, 0, 0, 0, 0, 0, 0),"
      "(903, 1, -10000, 0, 0, " +
      day(1) +
      ", '', 4, 0, 0, 0, 0, 0, 0, 1),"
      "(904, 1, -999, 0, 501, " +
      day(2) +
      ", '', 4, 0, 0, 0, 0, 0, 1, 0),"
      "(905, 1, -5000, 0, 501, " +
      day(2) +
      ", '', 5, 0, 0, 2, 906, 0, 0, 0),"
      "(906, 2, 5000, 0, 0, " +
      day(2) +
      ", '', 0, 0, 0, 1, 905, 0, 0, 0),"
      "(907, 3, -700, 0, 501, " +
      day(2) +
      ", '', 4, 0, 0, 0, 0, 0, 0, 0),"
      "(908, 1, 250000, 0, 503, " +
      day(0) +
      ", '', 0, 0, 0, 0, 0, 0, 0, 0);"
      "INSERT INTO SplitTransactions (ID, TransactionID, Amount, Category, Deleted) VALUES "
      "(951, 903, -3000, 501, 0), (952, 903, -7000, 502, 0);");
  RebuildAllMonthlyBalances(main->profile.pStore);
  main->RefreshAfterDataChange(kRefreshBalances | kRefreshList | kRefreshPanel);
  // The oracle: live, not void, not transfers, in the budget's accounts,
  // this month; split lines by their own categories.
  const std::string month = "TransactionDate BETWEEN " + day(0) +
                            " AND date('now', 'localtime', 'start of month', "
                            "'+1 month', '-1 day')";
  const std::string rows = "FROM Transactions t WHERE t.Deleted = 0 AND t.Void = 0 AND t.ReferencedAccount = 0 AND " +
                           month + " AND t.Account IN (SELECT AccountID FROM BudgetAccounts WHERE BudgetID = 1)";
  auto actual = [&](int category) {
    return std::stoll(Sql("SELECT IFNULL((SELECT SUM(t.Amount) " + rows +
                          " AND t.SplitTransaction = 0 AND t.Category = " + std::to_string(category) +
                          "), 0) + IFNULL((SELECT SUM(s.Amount) FROM SplitTransactions s JOIN Transactions t ON "
                          "t.ID = s.TransactionID " +
                          rows.substr(rows.find("WHERE")) +
                          " AND s.Deleted = 0 AND s.Category = " + std::to_string(category) + "), 0);"));
  };
  const long long groceries = -actual(kGroceries), rent = -actual(kRent), salary = actual(kSalary);
  ASSERT_EQ(groceries, 4000 + 2550 + 3000);
  ASSERT_EQ(rent, 7000);
  ASSERT_EQ(salary, 250000);

  auto figures = [&](LReportViewWindow* w) {
    std::string out;
    for (const char* name : {"Groceries", "Rent", "Salary"})
      for (int row = 0; row < w->GetListRowCount(kIdReportList); ++row) {
        char cell[kShortTextSize], budget[kShortTextSize], actualCell[kShortTextSize];
        w->GetListItemText(kIdReportList, row, 0, cell);
        std::string text = cell;
        text.erase(0, text.find_first_not_of(' '));
        if (text != name) continue;
        w->GetListItemText(kIdReportList, row, 1, budget);
        w->GetListItemText(kIdReportList, row, 2, actualCell);
        out += std::string(out.empty() ? "" : "\n") + name + "|" + budget + "|" + actualCell;
      }
    return out;
  };
  const std::string expected = "Groceries|" + Money(50000) + "|" + Money(groceries) + "\nRent|" + Money(300000) + "|" +
                               Money(rent) + "\nSalary|" + Money(300000) + "|" + Money(salary);
  std::string fromCommand, fromWindow, chosen;
  Command(kCmdReportBudget, {WhenWindow<LBudgetReportPeriodDialog>([](LBudgetReportPeriodDialog* d) {
                               Choose(d, kIdReportBudget, "Home");
                               Click(Control(d, kCmdOK));
                             }),
                             WhenReport([&](LReportViewWindow* w) {
                               fromCommand = figures(w);
                               EXPECT_FALSE(SaveScreenshot(w, "budget-report").empty());
                               PressKey(w->GetListView(kIdReportList), Qt::Key_Escape);
                             })});
  EXPECT_EQ(fromCommand, expected);
  Budgets({WhenBudgets([](LBudgetsWindow* w) {
             SelectRows(w, kIdBudgetList, 0, {"Home"});
             w->SendCommand(kCmdBudgetSelection);
             Click(ToolButton(w, kCmdBudgetViewReport));
           }),
           WhenWindow<LBudgetReportPeriodDialog>([&](LBudgetReportPeriodDialog* d) {
             chosen = PullDownText(d, kIdReportBudget);
             Click(Control(d, kCmdOK));
           }),
           WhenReport([&](LReportViewWindow* w) {
             fromWindow = figures(w);
             PressKey(w->GetListView(kIdReportList), Qt::Key_Escape);
           }),
           CloseBudgets()});
  EXPECT_EQ(chosen, "Home");
  EXPECT_EQ(fromWindow, expected);
}

// Ctrl+O or Return in the list opens the selected budget's sheet, as the
// Edit button does and Return does in the other lists; Cancel keeps the
// budget as it was.
TEST_F(BudgetsWindows, ControlOOrReturnOpensTheSelectedBudget) {
  AddHomeBudget();
  const std::string before = Sql("SELECT * FROM Budgets; SELECT * FROM BudgetCategories;");
  const std::pair<const char*, QKeyCombination> keys[] = {{"Ctrl+O", Qt::ControlModifier | Qt::Key_O},
                                                          {"Return", QKeyCombination(Qt::Key_Return)}};
  for (const auto& [name, key] : keys) {
    SCOPED_TRACE(name);
    std::string title;
    Budgets({WhenBudgets([key = key](LBudgetsWindow* w) {
               SelectRows(w, kIdBudgetList, 0, {"Home"});
               w->SendCommand(kCmdBudgetSelection);
               PressKey(w->GetListView(kIdBudgetList), key.key(), key.keyboardModifiers());
             }),
             WhenWindow<LPropertySheet>([&](LPropertySheet* sheet) {
               title = sheet->szTitle;
               Click(Control(sheet, kCmdCancel));
             }),
             CloseBudgets()});
    EXPECT_EQ(title, "Budget Properties");
    EXPECT_EQ(Sql("SELECT * FROM Budgets; SELECT * FROM BudgetCategories;"), before);
  }
}

// A write refused at Finish keeps nothing: no budget, no account or amount
// rows, no key used up.
TEST_F(BudgetsWindows, RefusedWriteAtFinishLeavesNoBudget) {
  Sql("CREATE TRIGGER refuse BEFORE INSERT ON BudgetCategories BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  const std::string keys = Sql("SELECT * FROM RecordKeys ORDER BY ListName;");
  std::string failure;
  Budgets(
      {WhenBudgets([](LBudgetsWindow* w) { PressKey(w->GetListView(kIdBudgetList), Qt::Key_N, Qt::ControlModifier); }),
       OnWizardPage<LBudgetNamePage>([](LWizard* wizard, LBudgetNamePage* page) {
         Type(page, kIdBudgetName, "Home");
         Click(Control(wizard, kCmdOK));
       }),
       OnWizardPage<LBudgetAccountsPage>([](LWizard* wizard, LBudgetAccountsPage*) { Click(Control(wizard, kCmdOK)); }),
       OnWizardPage<LBudgetIncomePage>([](LWizard* wizard, LBudgetIncomePage* page) {
         EditListCellText(page, kIdBudgetIncomeList, 0, kBudgetColumnAmount, "100");
         Click(Control(wizard, kCmdOK));
       }),
       OnWizardPage<LBudgetExpensesPage>(
           [](LWizard* wizard, LBudgetExpensesPage*) { Click(Control(wizard, kCmdWizardFinish)); }),
       Answer("New Budget", "OK", &failure), WhenBudgets([](LBudgetsWindow* w) {
         EXPECT_EQ(w->GetListRowCount(kIdBudgetList), 0);
         w->hWindow->close();
       })});
  EXPECT_EQ(failure, "The new budget could not be written to the data file. Nothing was saved.");
  EXPECT_EQ(Sql("SELECT (SELECT COUNT(*) FROM Budgets) + (SELECT COUNT(*) FROM BudgetAccounts) + "
                "(SELECT COUNT(*) FROM BudgetCategories);"),
            "0");
  EXPECT_EQ(Sql("SELECT * FROM RecordKeys ORDER BY ListName;"), keys);
}

}  // namespace
}  // namespace pwtest
