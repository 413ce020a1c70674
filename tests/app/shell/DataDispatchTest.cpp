// The main window's command table (one row per command its menus, toolbar,
// side panel and keys send), and its handlers reach the data commands'
// windows: the account dialog, the accounts list and the Back Up Data
// dialog open from their command ids, and a cancelled one changes nothing;
// the windows of the app folders above the shell are reached through their entries of
// the shell's service table; the first start's account set-up.
#include <QLineEdit>
#include <set>
#include <vector>

#include "app/shell/LAccountDialog.h"
#include "app/kit/LKeyBindingTables.h"
#include "app/shell/LShellServices.h"
#include "datastore/LAppTables.h"
#include "foundation/LDateTime.h"
#include "tests/app/shell/DataCommandsTest.h"
#include "toolkit/LFilePanels.h"
#include "toolkit/LOptionDialog.h"
#include "toolkit/cocoa/LCocoaDialogServices.h"

namespace pwtest {
namespace {

TEST_F(DataCommands, CommandIdsOpenTheirWindows) {
  struct Case {
    int command;
    const char* title;
  };
  const std::string before = Sql("SELECT COUNT(*) FROM Accounts;");
  for (const Case& c : {Case{kCmdAddBankAccount, "Add Account"}, Case{kCmdAddInvestmentAccount, "Add Account"},
                        Case{kCmdViewAccounts, "Accounts"}, Case{kCmdBackUpData, "Back Up Data"}}) {
    std::string title;
    EXPECT_TRUE(RunModalWith(
        [&] {
          main->OnCommand(c.command, 0);
          return true;
        },
        {When([] { return ModalWindow() != nullptr; },
              [&] {
                title = LCocoaWindowBase::currentModalWindow()->windowTitle().toStdString();
                ModalWindow()->EndDialog(2);
              })}))
        << c.command;
    EXPECT_EQ(title, c.title) << c.command;
  }
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM Accounts;"), before);
}

// The command table has one row per command, each with a handler, and
// every command of the window's own (the tray's Open and the menus' and
// lists' range) that its menus, toolbar, side panel and keys send has its
// row.
TEST(MainCommandTable, EveryCommandTheWindowSendsHasOneRow) {
  std::set<int> rows;
  for (int i = 0; i < kMainCommandCount; ++i) {
    EXPECT_TRUE(rows.insert(kMainCommands[i].command).second) << kMainCommands[i].command;
    EXPECT_NE(kMainCommands[i].handle, nullptr) << kMainCommands[i].command;
    EXPECT_EQ(FindMainCommand(kMainCommands[i].command), &kMainCommands[i]);
  }
  EXPECT_EQ(FindMainCommand(kCmdFrameClose), nullptr);
  std::vector<int> sent = {kCmdShowMainWindow};
  for (const LMenuTableRow& row : kMainMenuRows) sent.push_back(row.command);
  for (const LToolBar::ToolBarItem& item : kMainToolBarItems) sent.push_back(item.command);
  for (const LExplorerBarItemDef* item = kSidePanelItems; item->pszText; ++item) sent.push_back(item->nCommand);
  for (const LKeyToCommandMap& key : gMainWindowKeys) sent.push_back(key.nCommand);
  int own = 0;
  for (int command : sent) {
    if (command != kCmdShowMainWindow && (command < kFirstDataCommand || command > kLastDataCommand)) continue;
    ++own;
    EXPECT_NE(FindMainCommand(command), nullptr) << command;
  }
  EXPECT_GT(own, 40);
}

// What the stand-in window of a service entry saw, and how often it ran.
LShellWindowArgs gSeen;
int gRuns = 0;
// A stand-in window that adds a transaction to account 1, as a dialog would,
// and answers that the book changed.
bool AddingWindow(const LShellWindowArgs& args) {
  gSeen = args;
  ++gRuns;
  char key[kShortTextSize];
  return LTransactionsTable(args.pDocument->pStore)
      .InsertTransaction(key, {.nAccount = 1, .nAmount = -100, .szDate = args.szTo, .nType = kTransactionCheck});
}
// One that changes nothing.
bool LookingWindow(const LShellWindowArgs& args) {
  gSeen = args;
  ++gRuns;
  return false;
}

// Every command that opens a window of a folder above the shell runs its entry of the
// service table with the selected account, the selected row and the
// period, and refreshes the register when the window changed the book;
// the program's start-up check reports the entry while it is empty (the
// program then does not start: tests/app/shell/ProgramTest.cpp).
TEST_F(DataCommands, WindowCommandsRunTheirServiceEntries) {
  struct Case {
    int command;
    LShellWindow LShellServices::*entry;
    bool withRow;  // the command works on the selected row, whose key the entry gets
    int presetType;
  };
  const Case kBankCases[] = {
      {kCmdAddTransaction, &LShellServices::runTransactionDialog, false, -1},
      {kCmdEdit, &LShellServices::runTransactionDialog, true, -1},
      {kCmdEditFromList, &LShellServices::runTransactionDialog, true, -1},
      {kCmdTransferFunds, &LShellServices::runTransactionDialog, false, kTransactionTransfer},
      {kCmdSplitTransaction, &LShellServices::runSplitTransactionsWindow, true, -1},
      {kCmdAddPayee, &LShellServices::runPayeeDialog, false, -1},
      {kCmdPayees, &LShellServices::runPayeesWindow, false, -1},
      {kCmdAddCategory, &LShellServices::runCategoryDialog, false, -1},
      {kCmdCategories, &LShellServices::runCategoriesWindow, false, -1},
      {kCmdImportOFX, &LShellServices::runImportDialog, false, -1},
      {kCmdImportCSV, &LShellServices::runImportCSVFile, false, -1},
      {kCmdSecurities, &LShellServices::runSecuritiesWindow, false, -1},
      {kCmdScheduledTransactions, &LShellServices::runScheduledTransactionsWindow, false, -1},
      {kCmdScheduleTransaction, &LShellServices::runScheduledTransactionDialog, true, -1},
      {kCmdBudgets, &LShellServices::runBudgetsWindow, false, -1},
      {kCmdReconcile, &LShellServices::runReconcileDialog, false, -1},
      {kCmdRetrieveTransactions, &LShellServices::runRetrieveTransactions, false, -1},
      {kCmdReportByCategory, &LShellServices::runCategoryReport, false, -1},
      {kCmdReportByPayee, &LShellServices::runPayeeReport, false, -1},
      {kCmdReportAccountActivity, &LShellServices::runAccountActivityReport, false, -1},
      {kCmdPrintTransactions, &LShellServices::runAccountActivityReport, false, -1},
      {kCmdReportBudget, &LShellServices::runBudgetReport, false, -1},
  };
  char first[kShortTextSize];
  ASSERT_TRUE(LTransactionsTable(main->profile.pStore)
                  .InsertTransaction(
                      first, {.nAccount = 1, .nAmount = -100, .szDate = "2026-01-02", .nType = kTransactionCheck}));
  main->SelectPullDownItem(kIdPeriodSelector, 0);  // All
  main->SelectPullDownItem(kIdAccountSelector, main->FindPullDownItemByData(kIdAccountSelector, 1));
  main->OnAccountChanged();
  char from[kShortTextSize], to[kShortTextSize];
  FormatDate(main->GetDateTime(kIdStartDate), from);
  FormatDate(main->GetDateTime(kIdEndDate), to);
  // The import commands' open panel answers with a file (a statement: a
  // file that is none is told as such before any window).
  const std::string statement = MakeTempDir("dispatch") + "/statement.ofx";
  ASSERT_TRUE(WriteFileText(statement, "OFXHEADER:100\r\n\r\n<OFX>\r\n</OFX>\r\n"));
  SetFilePanelHandlerForTesting([statement](LFilePanelRun* run) {
    run->chosenPath = statement;
    return true;
  });
  auto selectFirst = [&] {
    main->SelectListRow(kIdRegister, main->FindListRow(kIdRegister, kRegisterColumnKey, first, 0));
  };
  for (const Case& c : kBankCases) {
    g_shellServices.*c.entry = AddingWindow;
    const std::string missingWhileSet = FindMissingShellServices(g_shellServices);
    g_shellServices.*c.entry = nullptr;
    EXPECT_NE(FindMissingShellServices(g_shellServices), missingWhileSet) << c.command;

    g_shellServices.*c.entry = AddingWindow;
    gRuns = 0;
    gSeen = LShellWindowArgs();
    selectFirst();
    main->OnCommand(c.command, 0);
    EXPECT_EQ(gRuns, 1) << c.command;
    EXPECT_EQ(gSeen.pDocument, &main->profile) << c.command;
    EXPECT_EQ(gSeen.hParent, main->hView) << c.command;
    EXPECT_EQ(gSeen.nAccount, 1) << c.command;
    EXPECT_EQ(gSeen.nRecord, c.withRow ? std::stoi(first) : 0) << c.command;
    EXPECT_EQ(gSeen.nPresetType, c.presetType) << c.command;
    EXPECT_STREQ(gSeen.szFrom, from) << c.command;
    EXPECT_STREQ(gSeen.szTo, to) << c.command;
    // The window's new transaction shows at once.
    EXPECT_EQ(std::to_string(main->GetListRowCount(kIdRegister)),
              Sql("SELECT COUNT(*) FROM Transactions WHERE Account = 1 AND Deleted = 0;"))
        << c.command;
    g_shellServices.*c.entry = nullptr;
  }
  SetFilePanelHandlerForTesting(nullptr);

  // An investment account: its add, edit and schedule commands.
  ASSERT_TRUE(main->profile.pStore->Exec(
      "INSERT INTO Accounts (ID, AcctName, AcctType, AcctStartingBal, Deleted) VALUES (50, 'Brokerage', 4, 0, 0);"));
  char investment[kShortTextSize];
  ASSERT_TRUE(
      LInvestmentsTable(main->profile.pStore)
          .AddInvestment(investment,
                         {.nAccount = 50, .szDate = "2026-01-03", .nShares = 1, .nPricePaid = 100, .nTotalCost = 100}));
  main->RefreshAccountSelector();
  main->SelectPullDownItem(kIdAccountSelector, main->FindPullDownItemByData(kIdAccountSelector, 50));
  main->OnAccountChanged();
  const Case kInvestmentCases[] = {
      {kCmdAddTransaction, &LShellServices::runInvestmentDialog, false, -1},
      {kCmdEdit, &LShellServices::runInvestmentDialog, true, -1},
      {kCmdScheduleInvestment, &LShellServices::runScheduledInvestmentDialog, true, -1},
      {kCmdScheduledInvestments, &LShellServices::runScheduledInvestmentsWindow, false, -1},
      {kCmdScheduledInvestmentsPanel, &LShellServices::runScheduledInvestmentsWindow, false, -1},
  };
  for (const Case& c : kInvestmentCases) {
    g_shellServices.*c.entry = LookingWindow;
    gRuns = 0;
    main->SelectListRow(kIdInvestmentList, 0);
    main->OnCommand(c.command, 0);
    EXPECT_EQ(gRuns, 1) << c.command;
    EXPECT_EQ(gSeen.nAccount, 50) << c.command;
    EXPECT_EQ(gSeen.nRecord, c.withRow ? std::stoi(investment) : 0) << c.command;
    g_shellServices.*c.entry = nullptr;
  }
}

// Accounts added from the side panel show at once under their own topic, in
// natural order of their names; a name too long for the panel is cut.
TEST_F(DataCommands, NewAccountsShowUnderTheirTopicInNaturalOrder) {
  auto add = [&](int command, const char* name) {
    EXPECT_TRUE(RunModalWith(
        [&] {
          main->OnCommand(command, 0);
          return true;
        },
        {When([] { return dynamic_cast<LAccountDialog*>(ModalWindow()) != nullptr; },
              [name] {
                for (auto [id, text] : {std::pair{kIdAccountName, name}, std::pair{kIdStartingBalance, "0"}}) {
                  auto* edit = ControlAs<QLineEdit>(ModalWindow(), id);
                  edit->selectAll();
                  edit->del();
                  TypeText(edit, text);
                }
                Click(Control(ModalWindow(), kCmdOK));
              })}))
        << name;
  };
  add(kCmdAddInvestmentAccount, "Brokerage 19");
  add(kCmdAddInvestmentAccount, "Brokerage 2");
  add(kCmdAddBankAccount, "Account 10");
  add(kCmdAddBankAccount, "Account 9");
  add(kCmdAddBankAccount, "Zebra account with a name far too long to fit the side panel of the window");
  // The visible account items of a topic, by name.
  auto names = [&](int topic) {
    std::string all;
    for (const LExplorerBarItem* item = main->explorerBar.FindTopic(topic)->items.pHead; item; item = item->pNext) {
      if (!item->bVisible) continue;
      const std::string text = item->szText;
      all += text.substr(0, text.find(':')) + ";";
    }
    return all;
  };
  EXPECT_EQ(names(kTopicInvestment), "Brokerage 2;Brokerage 19;");
  EXPECT_EQ(names(kTopicBanking),
            "Account 9;Account 10;Checking Account;Credit Card;Savings Account;"
            "Zebra account with a name far too long to fit the side panel of the window;");
  EXPECT_EQ(Sql("SELECT AcctName FROM Accounts WHERE AcctType = 4 ORDER BY AcctName;"), "Brokerage 19\nBrokerage 2");
  EXPECT_FALSE(SaveScreenshot(main.get(), "main-window-side-panel").empty());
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
        before = main->explorerBar.FindItem(main->sidePanel.PanelCommandOfAccount(checking))->szText;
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
  EXPECT_STREQ(main->explorerBar.FindItem(main->sidePanel.PanelCommandOfAccount(checking))->szText,
               "Checking Account: $50.00");
  EXPECT_EQ(Sql("SELECT AcctStartingBal FROM Accounts WHERE ID = " + std::to_string(checking) + ";"), "5000");
}

}  // namespace
}  // namespace pwtest
