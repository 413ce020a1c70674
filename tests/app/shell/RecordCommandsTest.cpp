// The main window's commands for payees, categories and securities, with
// the program's services: each opens its window or dialog, a payee added
// from the main window is stored, and a payee renamed in the Payees window
// shows in the register once the window closes, while a list window closed
// without a change leaves the register as it stands.
#include <QAbstractItemView>
#include <QLineEdit>

#include "app/kit/LAppServices.h"
#include "app/shell/MainDialogData.h"
#include "app/transactions/LPayees.h"
#include "app/transactions/LPayeesWindow.h"
#include "program/LProgram.h"
#include "tests/app/shell/DataCommandsTest.h"

namespace pwtest {
namespace {

// Drives the main window through OnCommand inside RunModalWith, whose steps wait until the
// expected window is modal and no message box is open, then act on it. Results are read back two
// ways: from the register's cells as displayed, and from the database through Sql. The tests that
// compare a whole ".dump" before and after show that opening and closing these windows writes
// nothing.
class RecordCommands : public DataCommands {
 protected:
  void SetUp() override {
    InitProgramServices();
    DataCommands::SetUp();
  }
  // Undoes SetUp in reverse: the base fixture is torn down while the services are still in place.
  void TearDown() override {
    DataCommands::TearDown();
    // g_appServices is global and outlives the fixture, so an empty value goes back in; later
    // tests in the same process would otherwise inherit these services.
    g_appServices = LAppServices();
  }

  // The register's payee texts.
  std::vector<std::string> RegisterPayees() {
    // One entry per row in display order, so repeated payees stay repeated and an empty register
    // gives an empty vector.
    std::vector<std::string> payees;
    for (int r = 0; r < main->GetListRowCount(kIdRegister); ++r) {
      char text[kShortTextSize];
      main->GetListItemText(kIdRegister, r, kRegisterColumnPayee, text);
      payees.push_back(text);
    }
    return payees;
  }
};

TEST_F(RecordCommands, EachCommandOpensItsWindow) {
  const struct {
    int command;
    const char* title;
  } kCases[] = {{kCmdAddCategory, "Add Category"},
                {kCmdCategories, "Categories"},
                {kCmdAddPayee, "Add Payee"},
                {kCmdPayees, "Payees"},
                {kCmdSecurities, "Securities"}};
  const std::string before = Sql(".dump");
  for (const auto& c : kCases) {
    // Starts empty for each command, so a step that never ran also fails the title comparison.
    std::string title;
    EXPECT_TRUE(RunModalWith(
        [&] {
          main->OnCommand(c.command, 0);
          return true;
        },
        {When([] { return ModalWindow() != nullptr && !OpenBox(); },
              [&] {
                // Read before EndDialog, while the window is still the modal one.
                title = LCocoaWindowBase::currentModalWindow()->windowTitle().toStdString();
                ModalWindow()->EndDialog(kCmdCancel);
              })}))
        << c.command;
    EXPECT_EQ(title, c.title) << c.command;
  }
  EXPECT_EQ(Sql(".dump"), before);
}

TEST_F(RecordCommands, PayeesAddedAndRenamedShowInTheRegister) {
  // The transaction names its payee by ID 1, so a rename reaches the register without a change to
  // the transaction. NextKey 2 is the ID the added payee is expected to take.
  Sql("INSERT INTO PayAccounts (ID, PayName, Notes, Category, Deleted) VALUES (1, 'Acme', '', 0, 0);"
      "INSERT INTO RecordKeys (ListName, NextKey) VALUES ('PayAccounts', '2');"
      "INSERT INTO Transactions (ID, Account, Amount, PayAccount, Category, TransactionDate, TransactionType, "
      "Deleted, Void, Cleared, Reconciled, SplitTransaction) VALUES (1, 1, -1250, 1, 0, '2024-03-01', 4, 0, 0, 0, "
      "0, 0);");
  // Checking's register, every period.
  main->SetCurrentAccount(1);
  main->ShowControl(kIdRegister, true);
  main->SelectPullDownItem(kIdPeriodSelector, 0);
  main->RefreshAfterDataChange(kRefreshList);
  const std::vector<std::string> before = RegisterPayees();
  // The edit dialog opens over the Payees window, so the type of the modal window tells which of
  // the two a step is facing.
  auto dialogUp = [] { return dynamic_cast<LPayeeDialog*>(ModalWindow()) != nullptr && !OpenBox(); };
  auto windowUp = [] { return dynamic_cast<LPayeesWindow*>(ModalWindow()) != nullptr && !OpenBox(); };
  // The steps follow the two commands in order: the add dialog, the Payees window, the edit
  // dialog, then the Payees window again. The last condition holds only once the edit dialog has
  // gone and the list window is modal again.
  EXPECT_TRUE(RunModalWith(
      [&] {
        main->OnCommand(kCmdAddPayee, 0);
        main->OnCommand(kCmdPayees, 0);
        return true;
      },
      {When(dialogUp,
            [] {
              TypeText(Control(ModalWindow(), kPayeeNameControl), "Corner Shop");
              Click(Control(ModalWindow(), kCmdOK));
            }),
       When(windowUp,
            [] {
              LWindow* window = ModalWindow();
              window->SelectListRow(kIdRecordList, window->FindListRow(kIdRecordList, 1, "Acme", 0));
              // Posted, not run here, so this step can finish before the edit dialog opens and the
              // next step takes over.
              window->PostCommand(kCmdListEdit);
            }),
       When(dialogUp,
            [] {
              auto* name = ControlAs<QLineEdit>(ModalWindow(), kPayeeNameControl);
              // With the old name selected, typing replaces it; otherwise the new text would be
              // inserted into "Acme".
              name->selectAll();
              TypeText(name, "Acme Corp");
              Click(Control(ModalWindow(), kCmdOK));
            }),
       When(windowUp, [] { ModalWindow()->hWindow->close(); })}));
  EXPECT_EQ(before, std::vector<std::string>{"Acme"});
  // No refresh is called here, so the new name must come from the commands' own update. Corner
  // Shop has no transaction and adds no row.
  EXPECT_EQ(RegisterPayees(), std::vector<std::string>{"Acme Corp"});
  EXPECT_EQ(Sql("SELECT ID, PayName FROM PayAccounts WHERE Deleted = 0 ORDER BY ID;"), "1|Acme Corp\n2|Corner Shop");
}

// Opening a list window and closing it without a change reads nothing of
// the register again (on a large book that read is most of the time from
// the click back to the main window).
TEST_F(RecordCommands, ListWindowsClosedWithoutAChangeKeepTheRegister) {
  Sql("INSERT INTO Transactions (ID, Account, Amount, PayAccount, Category, TransactionDate, TransactionType, "
      "Deleted, Void, Cleared, Reconciled, SplitTransaction) VALUES (1, 1, -1250, 0, 0, '2024-03-01', 4, 0, 0, 0, "
      "0, 0);");
  main->SetCurrentAccount(1);
  main->ShowControl(kIdRegister, true);
  main->SelectPullDownItem(kIdPeriodSelector, 0);
  main->RefreshAfterDataChange(kRefreshList);
  // Delivered before the counter is connected, or this pending reload would be counted against the
  // first window.
  QCoreApplication::sendPostedEvents();  // the register's reload
  ASSERT_EQ(main->GetListRowCount(kIdRegister), 1);
  QAbstractItemModel* model = static_cast<QAbstractItemView*>(main->GetListView(kIdRegister))->model();
  int reloads = 0;
  const auto count = [&reloads] { ++reloads; };
  // A reload that removes the row and inserts it again ends with the same row count, so the
  // model's signals are counted as well.
  QObject::connect(model, &QAbstractItemModel::modelReset, count);
  QObject::connect(model, &QAbstractItemModel::rowsRemoved, count);
  QObject::connect(model, &QAbstractItemModel::rowsInserted, count);
  QObject::connect(model, &QAbstractItemModel::dataChanged, count);
  const std::string before = Sql(".dump");
  for (const int command : {kCmdPayees, kCmdCategories, kCmdSecurities}) {
    reloads = 0;
    // A command that opened nothing would also leave reloads at 0; this flag tells the two apart.
    bool shown = false;
    EXPECT_TRUE(RunModalWith(
        [&] {
          main->OnCommand(command, 0);
          return true;
        },
        {When([] { return ModalWindow() != nullptr && !OpenBox(); },
              [&] {
                shown = true;
                ModalWindow()->hWindow->close();
              })}))
        << command;
    EXPECT_TRUE(shown) << command;
    EXPECT_EQ(reloads, 0) << command;
    EXPECT_EQ(main->GetListRowCount(kIdRegister), 1) << command;
  }
  EXPECT_EQ(Sql(".dump"), before);
}

}  // namespace
}  // namespace pwtest
