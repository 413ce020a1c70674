// The main window's command handler reaches the data commands' windows: the
// account dialog, the accounts list and the Back Up Data dialog open from
// their command ids, and a cancelled one changes nothing; the first start's
// account set-up.
#include <QLineEdit>

#include "app/shell/LAccountDialog.h"
#include "tests/app/shell/DataCommandsTest.h"
#include "toolkit/LOptionDialog.h"

namespace pwtest {
namespace {

TEST_F(DataCommands, CommandIdsOpenTheirWindows) {
  struct Case {
    int command;
    const char* title;
  };
  const std::string before = Sql("SELECT COUNT(*) FROM Accounts;");
  for (const Case& c : {Case{2002, "Add Account"}, Case{2021, "Add Account"}, Case{2003, "Accounts"},
                        Case{2016, "Back Up Data"}}) {
    std::string title;
    EXPECT_TRUE(RunModalWith([&] { main->OnCommand(c.command, 0); return true; },
                             {When([] { return ModalWindow() != nullptr; }, [&] {
                               title = LCocoaWindowBase::currentModalWindow()->windowTitle().toStdString();
                               ModalWindow()->EndDialog(2);
                             })}))
        << c.command;
    EXPECT_EQ(title, c.title) << c.command;
  }
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM Accounts;"), before);
}

// On the first start the account set-up runs over the main window; an
// account it sets up shows in the side panel with its new balance at once.
TEST_F(DataCommands, FirstStartSetUpShowsItsAccountInThePanel) {
  main->Destroy();
  main.reset();
  SetProfileString("Settings", "FirstRun", "0");
  const int checking = std::stoi(Sql("SELECT MIN(ID) FROM Accounts WHERE AcctName = 'Checking Account';"));
  bool done = false;
  std::string before;
  main = std::make_unique<MainDialog>();
  auto accountDialog = [] { return dynamic_cast<LAccountDialog*>(ModalWindow()) != nullptr && !OpenBox(); };
  EXPECT_TRUE(RunModalWith(
      [&] {
        main->CreateAndShow();
        before = main->explorerBar.FindItem(main->PanelCommandOfAccount(checking))->szText;
        for (int i = 0; i < 1000 && !done; ++i) main->WaitWhileOpen(20);
        return true;
      },
      {When([] { return dynamic_cast<LOptionDialog*>(ModalWindow()) != nullptr; },
            [] { Click(Control(ModalWindow(), kIdOptionFirst)); }),  // Set Up Accounts
       Answer("Set Up Pursewell", "Set Up Account"),
       When(accountDialog,
            [] {
              auto* edit = ControlAs<QLineEdit>(ModalWindow(), kIdStartingBalance);
              edit->selectAll();
              edit->del();
              TypeText(edit, "50");
              Click(Control(ModalWindow(), kCmdOK));
            }),
       Answer("Set Up Pursewell", "Use Default Account"), Answer("Set Up Pursewell", "Use Default Account"),
       Answer("Set Up Pursewell", "No Thanks"), Answer("Pursewell Security - Password", "No Thanks"),
       Do([&] { done = true; })}));
  EXPECT_EQ(before, "Checking Account: $0.00");
  EXPECT_STREQ(main->explorerBar.FindItem(main->PanelCommandOfAccount(checking))->szText, "Checking Account: $50.00");
  EXPECT_EQ(Sql("SELECT AcctStartingBal FROM Accounts WHERE ID = " + std::to_string(checking) + ";"), "5000");
}

}  // namespace
}  // namespace pwtest
