// The main window's tallest dialogs on a screen too small for them (run with
// the small screen of support/offscreen-small.json, 800 x 500 points at
// scale 2, as "smallscreen." tests; and at the ordinary scales): each opens
// whole inside the screen's work area, its button row in sight and within
// reach of the mouse (the point under each button's centre hits that button,
// not the content scrolled under the row), and a click there does its work,
// read back from the book.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/import/LCSVMatchDialogs.h"
#include "app/import/LImportDialog.h"
#include "app/planning/LBudgetPages.h"
#include "app/planning/LBudgetsWindow.h"
#include "app/shell/LAccountDialog.h"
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
