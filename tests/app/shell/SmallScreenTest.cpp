// The main window's tallest dialogs on a screen too small for them (run with
// the small screen of support/offscreen-small.json, 800 x 500 points at
// scale 2, as "smallscreen." tests; and at the ordinary scales): each opens
// whole inside the screen's work area, its button row in sight and within
// reach of the mouse (the point under each button's centre hits that button,
// not the content scrolled under the row), and a click there does its work,
// read back from the book.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QHeaderView>
#include <QTest>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "app/import/LCSVMatchDialogs.h"
#include "app/import/LImportDialog.h"
#include "app/planning/LBudgetPages.h"
#include "app/planning/LBudgetsWindow.h"
#include "app/shell/LAccountDialog.h"
#include "app/shell/MainDialogData.h"
#include "datastore/LAppTables.h"
#include "toolkit/cocoa/LCocoaPullDownListImpl.h"
#include "toolkit/frame/LExplorerBar.h"
#include "toolkit/views/LCocoaListView.h"
#include "program/LProgram.h"
#include "tests/app/shell/DataCommandsTest.h"
#include "tests/support/WindowTestUtil.h"
#include "toolkit/LFilePanels.h"
#include "toolkit/frame/LPropertySheet.h"
#include "toolkit/frame/LWizard.h"

namespace pwtest {
namespace {

// The button's rectangle on the desktop.
QRect GlobalRectOf(const QWidget* button) { return QRect(button->mapToGlobal(QPoint(0, 0)), button->size()); }

// Each shown button of the ids lies inside the work area and inside the part
// of the window's content in sight, and a click at its centre reaches it.
void ExpectButtonsInSight(LWindow* w, const std::vector<int>& ids, const std::string& where) {
  SCOPED_TRACE(where);
  const QRect area = w->hWindow->screen()->availableGeometry();
  EXPECT_TRUE(area.contains(w->hWindow->frameGeometry()))
      << "frame " << w->hWindow->frameGeometry().x() << "," << w->hWindow->frameGeometry().y() << " "
      << w->hWindow->frameGeometry().width() << "x" << w->hWindow->frameGeometry().height() << " in " << area.width()
      << "x" << area.height();
  // The scroller that shows the window's content, if any.
  const QScrollArea* scroller = nullptr;
  for (const QScrollArea* area : w->hWindow->findChildren<QScrollArea*>())
    if (area->widget() == w->hView) scroller = area;
  const QRect shown = scroller ? QRect(scroller->viewport()->mapToGlobal(QPoint(0, 0)), scroller->viewport()->size())
                               : GlobalRectOf(w->hWindow);
  for (int id : ids) {
    QWidget* button = Control(w, id);
    ASSERT_NE(button, nullptr) << id;
    if (!button->isVisible()) continue;
    const QRect r = GlobalRectOf(button);
    EXPECT_TRUE(area.contains(r)) << id << " at " << r.x() << "," << r.y();
    EXPECT_TRUE(shown.contains(r)) << id << " at " << r.x() << "," << r.y() << " outside the part in sight "
                                   << shown.y() << "-" << shown.bottom();
    EXPECT_EQ(w->hWindow->childAt(w->hWindow->mapFromGlobal(r.center())), button) << id << " is covered";
  }
}

// Clicks the button where it is on the screen, as the mouse does.
void ClickInSight(LWindow* w, int id) {
  QWidget* button = Control(w, id);
  ASSERT_NE(button, nullptr) << id;
  const QPoint centre = GlobalRectOf(button).center();
  QWidget* hit = w->hWindow->childAt(w->hWindow->mapFromGlobal(centre));
  ASSERT_EQ(hit, button) << id << " is out of reach";
  QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFromGlobal(centre));
}

class SmallScreen : public DataCommands {
 protected:
  void SetUp() override {
    InitProgramServices();
    DataCommands::SetUp();
    for (const char* key : {"X", "Y", "Width", "Height", "Maximized"})
      DeleteProfileValue(kPreferenceCurrentUser, "ImportDialog", key);
  }
  void TearDown() override {
    SetFilePanelHandlerForTesting(nullptr);
    DataCommands::TearDown();
  }

  // The file panels choose the file; answers the count of transactions
  // before the import.
  static std::string ChooseFile(const std::string& path) {
    SetFilePanelHandlerForTesting([path](LFilePanelRun* run) {
      run->chosenPath = path;
      return true;
    });
    return Sql("SELECT COUNT(*) FROM Transactions;");
  }

  // The dialog's screenshot, and its buttons in sight.
  static void Look(LWindow* w, const std::vector<int>& ids, const char* name) {
    EXPECT_FALSE(SaveScreenshot(w, (std::string("small-screen-") + name).c_str()).empty());
    ExpectButtonsInSight(w, ids, name);
  }
};

Step WhenBudgetsUp(std::function<void(LBudgetsWindow*)> action) {
  return When([] { return Modal<LBudgetsWindow>() && Modal<LBudgetsWindow>()->hWindow->isVisible(); },
              [action] { action(Modal<LBudgetsWindow>()); });
}

// The main window at its first size, with a long account name and a long
// payee and note in the register: whole on the screen, every register
// column in view beside the side panel, its titles and figures whole (the
// screenshot's checks), the filter bar on one row, and every account's item
// in the side panel showing its balance after as much of its name as fits,
// never fewer than its first letters.
TEST_F(SmallScreen, MainWindowKeepsItsColumnsAndBalancesInSight) {
  ASSERT_TRUE(main->profile.pStore->Exec(
      "UPDATE Accounts SET AcctName = 'Brokerage Long-Term Growth Portfolio', AcctStartingBal = 123456789 "
      "WHERE ID = 2;"));
  char payee[kShortTextSize], key[kShortTextSize];
  ASSERT_TRUE(
      LPayAccountsTable(main->profile.pStore).AddPayee(payee, "POS 4417XXXXXXXX1234 TESCO STORES 3217", "", false));
  const std::time_t now = std::time(nullptr);
  char today[16];
  std::strftime(today, sizeof today, "%Y-%m-%d", std::localtime(&now));
  for (int64_t amount : {-123456, 987654})
    ASSERT_TRUE(LTransactionsTable(main->profile.pStore)
                    .InsertTransaction(key, {.nAccount = 1,
                                             .nAmount = amount,
                                             .nPayee = std::atoi(payee),
                                             .szNote = "Weekly shopping for the family dinner and the whole week",
                                             .szDate = today,
                                             .nType = amount < 0 ? kTransactionCheck : kTransactionDeposit}));
  main->RefreshAfterDataChange(kRefreshBalances | kRefreshSelector | kRefreshList | kRefreshPanel);
  main->SelectPullDownItem(kIdAccountSelector, main->FindPullDownItemByData(kIdAccountSelector, 1));
  main->OnAccountChanged();
  ASSERT_TRUE(
      WaitFor([&] { return main->GetListRowCount(kIdRegister) == 2; }, 5000, [] { QApplication::processEvents(); }));
  QApplication::processEvents();
  const QRect area = main->hWindow->screen()->availableGeometry();
  EXPECT_TRUE(area.contains(main->hWindow->frameGeometry()));
  // One row of filters: each control's middle on the selector's.
  const QRect selector = Control(main.get(), kIdAccountSelector)->geometry();
  for (int id : {kIdPeriodSelector, kIdStartDate, kIdEndDate})
    EXPECT_LE(std::abs(Control(main.get(), id)->geometry().center().y() - selector.center().y()), 1) << id;
  ControlAs<LCocoaPullDownListImpl>(main.get(), kIdAccountSelector)->setProperty("titleMayBeCut", true);
  EXPECT_FALSE(SaveScreenshot(main.get(), "small-screen-main-window").empty());
  auto* list = dynamic_cast<LCocoaListViewImpl*>(Control(main.get(), kIdRegister));
  ASSERT_NE(list, nullptr);
  // The columns up to the balance in view; a note that does not fit is
  // scrolled to whole.
  const int balance = kRegisterColumnBalance + 1;
  EXPECT_LE(list->header()->sectionViewportPosition(balance) + list->header()->sectionSize(balance),
            list->viewport()->width());
  for (const char* id : {"1", "2", "3"}) {
    SCOPED_TRACE(id);
    const LExplorerBarItem* item = main->explorerBar.FindItem(main->sidePanel.PanelCommandOfAccount(std::atoi(id)));
    ASSERT_NE(item, nullptr);
    EXPECT_GT(item->width, 0);
    char shown[kShortTextSize];
    item->ShownText(shown);
    const std::string text = shown, whole = item->szText;
    const std::string name = Sql(std::string("SELECT AcctName FROM Accounts WHERE ID = ") + id + ";");
    // The balance after the name whole; of the name at least its first
    // eight letters.
    const std::string balance = whole.substr(name.size() + 2);
    ASSERT_GE(text.size(), balance.size());
    EXPECT_EQ(text.substr(text.size() - balance.size()), balance) << text;
    EXPECT_EQ(text.substr(0, std::min<size_t>(8, name.size())), name.substr(0, std::min<size_t>(8, name.size())))
        << text;
  }
}

TEST_F(SmallScreen, AddAccountFitsTheScreenAndItsOkButtonAddsTheAccount) {
  Command(kCmdAddBankAccount, {WhenWindow<LAccountDialog>([](LAccountDialog* d) {
            Type(d, kIdAccountName, "Pocket Money");
            Look(d, {kCmdHelp, kCmdOK, kCmdCancel}, "add-account");
            ClickInSight(d, kCmdOK);
          })});
  EXPECT_EQ(Sql("SELECT AcctName FROM Accounts WHERE AcctName = 'Pocket Money' AND Deleted = 0;"), "Pocket Money");
}

// The New Budget wizard through its four pages to Finish, then Budget
// Properties of the new budget to OK.
TEST_F(SmallScreen, BudgetWizardAndPropertiesFitTheScreenAndTheirButtonsWork) {
  const std::vector<int> wizardButtons = {kCmdHelp, kCmdCancel, kCmdWizardBack, kCmdOK, kCmdWizardFinish};
  bool propertiesClosed = false;
  Command(kCmdBudgets, {WhenBudgetsUp([](LBudgetsWindow* w) { Click(ToolButton(w, kCmdBudgetNew)); }),
                        OnWizardPage<LBudgetNamePage>([&](LWizard* wizard, LBudgetNamePage* page) {
                          Type(page, kIdBudgetName, "Lean");
                          Look(wizard, wizardButtons, "budget-wizard-name");
                          ClickInSight(wizard, kCmdOK);
                        }),
                        OnWizardPage<LBudgetAccountsPage>([&](LWizard* wizard, LBudgetAccountsPage*) {
                          ExpectButtonsInSight(wizard, wizardButtons, "accounts");
                          ClickInSight(wizard, kCmdOK);
                        }),
                        OnWizardPage<LBudgetIncomePage>([&](LWizard* wizard, LBudgetIncomePage*) {
                          ExpectButtonsInSight(wizard, wizardButtons, "income");
                          ClickInSight(wizard, kCmdOK);
                        }),
                        OnWizardPage<LBudgetExpensesPage>([&](LWizard* wizard, LBudgetExpensesPage*) {
                          Look(wizard, wizardButtons, "budget-wizard-expenses");
                          ClickInSight(wizard, kCmdWizardFinish);
                        }),
                        WhenBudgetsUp([](LBudgetsWindow* w) {
                          ASSERT_EQ(w->GetListRowCount(kIdBudgetList), 1);
                          w->SelectListRow(kIdBudgetList, 0);
                          w->SendCommand(kCmdBudgetSelection);
                          Click(ToolButton(w, kCmdBudgetEdit));
                        }),
                        WhenWindow<LPropertySheet>([](LPropertySheet* sheet) {
                          for (int page = sheet->GetPageCount() - 1; page >= 0; --page) {
                            sheet->SelectPage(page);
                            ExpectButtonsInSight(sheet, {kCmdHelp, kCmdOK, kCmdCancel}, "page " + std::to_string(page));
                          }
                          Look(sheet, {kCmdHelp, kCmdOK, kCmdCancel}, "budget-properties");
                          ClickInSight(sheet, kCmdOK);
                        }),
                        WhenBudgetsUp([&](LBudgetsWindow* w) {
                          propertiesClosed = true;
                          w->hWindow->close();
                        })});
  EXPECT_TRUE(propertiesClosed);
  EXPECT_EQ(Sql("SELECT BudgetName FROM Budgets WHERE Deleted = 0;"), "Lean");
}

TEST_F(SmallScreen, ImportTransactionsFitsTheScreenAndItsImportButtonImports) {
  const std::string before =
      ChooseFile(std::string(std::getenv("PW_SOURCE_DIR")) + "/tests/data/ofx/import-review.qfx");
  std::string told;
  Command(kCmdImportOFX, {WhenWindow<LImportDialog>([](LImportDialog* d) {
                            Look(d, {kCmdOK, kCmdCancel}, "import-transactions");
                            ClickInSight(d, kCmdOK);
                          }),
                          AnswerBox("OK", &told)});
  EXPECT_NE(Sql("SELECT COUNT(*) FROM Transactions;"), before);
  EXPECT_NE(told.find("added to the account"), std::string::npos) << told;
}

// The CSV field matching is wider than the screen: OK and Cancel stay in
// sight at the right; Cancel closes it without a write.
TEST_F(SmallScreen, CsvMatchingFitsTheScreenAndItsCancelButtonCloses) {
  const std::string path = SharedFolder() + "/small.csv";
  std::ofstream(path) << "Date,Description,Amount\n2024-03-01,Shop,-25.00\n";
  const std::string before = ChooseFile(path);
  Command(kCmdImportCSV, {WhenWindow<LCSVTransactionMatchDialog>([](LCSVTransactionMatchDialog* d) {
            Look(d, {kCmdOK, kCmdCancel}, "csv-matching");
            ClickInSight(d, kCmdCancel);
          })});
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM Transactions;"), before);
}

}  // namespace
}  // namespace pwtest
