// The main window's command table (one row per command its menus, toolbar,
// side panel and keys send), and its handlers reach the data commands'
// windows: the account dialog, the accounts list and the Back Up Data
// dialog open from their command ids, and a cancelled one changes nothing;
// the windows of the other app folders open from their commands over the
// selected account and row; the first start's account set-up.
#include <QCoreApplication>
#include <QLineEdit>
#include <cstdlib>
#include <ctime>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "app/reports/LCategoryReport.h"
#include "app/reports/LContributionCopy.h"
#include "app/shell/LAccountDialog.h"
#include "app/transactions/LTransactionDialog.h"
#include "app/kit/LKeyBindingTables.h"
#include "datastore/LAppTables.h"
#include "foundation/LDateTime.h"
#include "tests/app/shell/DataCommandsTest.h"
#include "toolkit/LDialog.h"
#include "toolkit/LFilePanels.h"
#include "toolkit/LFrameWindow.h"
#include "toolkit/LOptionDialog.h"
#include "toolkit/cocoa/LCocoaDialogServices.h"
#include "toolkit/frame/LMainWindowServices.h"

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

// The window a command opened over the main window: its title (the
// transaction dialog's with its type after a "|"), or the heading of the
// message box it showed first; the window is closed again (Cancel), the
// box answered with its last button.
Step NoteAndClose(std::string* seen) {
  return When([] { return OpenBox() != nullptr || ModalWindow() != nullptr; },
              [seen] {
                if (QMessageBox* box = OpenBox()) {
                  *seen = "box: " + box->text().toStdString();
                  Click(box->buttons().back());
                  return;
                }
                *seen = LCocoaWindowBase::currentModalWindow()->windowTitle().toStdString();
                LWindow* window = ModalWindow();
                if (dynamic_cast<LTransactionDialog*>(window)) {
                  char type[kShortTextSize];
                  window->GetPullDownSelectedText(kIdEntryType, type);
                  *seen += std::string("|") + type;
                }
                if (auto* dialog = dynamic_cast<LDialog*>(window))
                  dialog->EndDialog(2);
                else
                  window->PostCommand(kCmdFrameClose);
              });
}

// Every command that opens a window of another app folder opens it over
// the main window, for the selected account and row: the window that shows
// is the command's (a record's dialog says whether it adds or edits).
TEST_F(DataCommands, WindowCommandsOpenTheirWindows) {
  struct Case {
    int command;
    const char* seen;  // the title of the window that opened, or "box: " and the heading of the box
  };
  const Case kBankCases[] = {
      {kCmdAddTransaction, "Add Transaction (Checking Account)|Purchase"},
      {kCmdEdit, "Edit Transaction (Checking Account)|Check"},  // the selected row's
      {kCmdEditFromList, "Edit Transaction (Checking Account)|Check"},
      {kCmdTransferFunds, "Add Transaction (Checking Account)|Transfer"},
      {kCmdSplitTransaction, "Split Transactions"},
      {kCmdAddPayee, "Add Payee"},
      {kCmdPayees, "Payees"},
      {kCmdAddCategory, "Add Category"},
      {kCmdCategories, "Categories"},
      {kCmdImportOFX, "Import Transactions"},
      {kCmdImportCSV, "Import Transactions from CSV"},
      {kCmdSecurities, "Securities"},
      {kCmdScheduledTransactions, "Scheduled Transactions"},
      {kCmdScheduleTransaction, "Add/Edit Scheduled Transaction"},
      {kCmdBudgets, "Budgets"},
      {kCmdReconcile, "Reconcile Transactions (Checking Account)"},
      {kCmdRetrieveTransactions, "box: Financial institution needs to be set up"},
      {kCmdReportByCategory, "Report Period"},
      {kCmdReportByPayee, "Report Period For Account"},
      {kCmdReportAccountActivity, "Report Period Account Activity"},
      {kCmdPrintTransactions, "Report Period Account Activity"},
      {kCmdReportBudget, "box: Budget Report"},
  };
  char first[kShortTextSize];
  ASSERT_TRUE(LTransactionsTable(main->profile.pStore)
                  .InsertTransaction(
                      first, {.nAccount = 1, .nAmount = -100, .szDate = "2026-01-02", .nType = kTransactionCheck}));
  main->SelectPullDownItem(kIdPeriodSelector, 0);  // All
  main->SelectPullDownItem(kIdAccountSelector, main->FindPullDownItemByData(kIdAccountSelector, 1));
  main->OnAccountChanged();
  // The import commands' open panel answers with a statement of the kind.
  const std::string folder = MakeTempDir("dispatch");
  std::string chosen;
  const char* source = std::getenv("PW_SOURCE_DIR");
  ASSERT_TRUE(WriteFileText(folder + "/statement.ofx",
                            ReadFileText(std::string(source ? source : ".") + "/tests/data/ofx/bank-crlf.ofx")));
  ASSERT_TRUE(WriteFileText(folder + "/statement.csv", "Date,Description,Amount\n2026-01-05,Bakery,-12.50\n"));
  SetFilePanelHandlerForTesting([&chosen](LFilePanelRun* run) {
    run->chosenPath = chosen;
    return true;
  });
  // What the command opened, its window closed again.
  auto opened = [&](int command) {
    std::string seen;
    EXPECT_TRUE(RunModalWith(
        [&] {
          main->OnCommand(command, 0);
          return true;
        },
        {NoteAndClose(&seen)}))
        << command;
    return seen;
  };
  const std::string before = Sql(".dump");
  for (const Case& c : kBankCases) {
    chosen = folder + (c.command == kCmdImportCSV ? "/statement.csv" : "/statement.ofx");
    main->SelectListRow(kIdRegister, main->FindListRow(kIdRegister, kRegisterColumnKey, first, 0));
    EXPECT_EQ(opened(c.command), c.seen) << c.command;
  }
  SetFilePanelHandlerForTesting(nullptr);
  // Each was closed without a change.
  EXPECT_EQ(Sql(".dump"), before);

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
      {kCmdAddTransaction, "Add Investment (Brokerage)"},
      {kCmdEdit, "Edit Investment (Brokerage)"},
      {kCmdScheduleInvestment, "Add/Edit Investment Scheduled Transaction"},
      {kCmdScheduledInvestments, "Investment Scheduled Transactions"},
      {kCmdScheduledInvestmentsPanel, "Investment Scheduled Transactions"},
  };
  for (const Case& c : kInvestmentCases) {
    main->SelectListRow(kIdInvestmentList, 0);
    EXPECT_EQ(opened(c.command), c.seen) << c.command;
  }
}

// A payment of today in the first account, for the category report to show.
bool AddPaymentOfToday(MainDialog* main) {
  const std::time_t now = std::time(nullptr);
  char today[16], key[kShortTextSize];
  std::strftime(today, sizeof today, "%Y-%m-%d", std::localtime(&now));
  const int category = std::stoi(Sql("SELECT MIN(ID) FROM Categories WHERE ID > 0;"));
  return LTransactionsTable(main->profile.pStore)
      .InsertTransaction(key, {.nAccount = 1, .nAmount = -100, .nCategory = category, .szDate = today});
}

// The main window's start reads the category report's rows ahead, in the
// background, with no report asked for: the first report of the session is
// summed from them.
TEST_F(DataCommands, TheStartReadsTheCategoryReportsRowsAhead) {
  ASSERT_TRUE(AddPaymentOfToday(main.get()));
  main->Destroy();
  main.reset();
  report_building::SetContributionCopyAhead(true);
  main = std::make_unique<MainDialog>();
  main->CreateAndShow();
  for (int i = 0; i < 12000 && report_building::IsContributionCopyBuildingForTesting(); ++i) {
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  report_building::SetContributionCopyAhead(false);
  ASSERT_FALSE(report_building::IsContributionCopyBuildingForTesting());
  EXPECT_EQ(report_building::LastContributionCopyBuildForTesting(), report_building::ContributionCopyBuild::kBuilt);
  EXPECT_NE(report_building::TakeContributionCopyTicket(main->profile.pStore).copy, nullptr);

  report_building::NoteReadFromCopyForTesting(false);
  LReportPeriod period;
  ParseDateTime(&period.tStart, "2000-01-01", "00:00:00");
  period.tEnd = std::time(nullptr) + 86400;
  LCategoryReport report(&main->profile, &period);
  ASSERT_TRUE(report.GenerateRows());
  EXPECT_TRUE(report_building::LastReadFromCopyForTesting());
  EXPECT_EQ(report.nCount, 1);
}

// Command-Q in a list or report window quits the program as it does in the
// main window: the window closes, then the main window runs its close
// sequence (its place kept). In a dialog that may hold typed values (Add
// Transaction) it does nothing.
TEST_F(DataCommands, QuitKeyQuitsFromEveryListAndReportWindow) {
  ASSERT_TRUE(AddPaymentOfToday(main.get()));
  struct Case {
    int command;
    bool quits;
  };
  for (const Case& c : {Case{kCmdCategories, true}, Case{kCmdPayees, true}, Case{kCmdBudgets, true},
                        Case{kCmdScheduledTransactions, true}, Case{kCmdSecurities, true}, Case{kCmdViewAccounts, true},
                        Case{kCmdReportByCategory, true}, Case{kCmdAddTransaction, false}}) {
    SCOPED_TRACE(c.command);
    if (!main) {
      main = std::make_unique<MainDialog>();
      main->CreateAndShow();
    }
    main->SelectPullDownItem(kIdAccountSelector, main->FindPullDownItemByData(kIdAccountSelector, 1));
    main->OnAccountChanged();
    DeleteProfileValue(kPreferenceCurrentUser, "MainWindow", "X");
    std::vector<Step> steps;
    // The report's period dialog first.
    if (c.command == kCmdReportByCategory)
      steps.push_back(When([] { return dynamic_cast<LDialog*>(ModalWindow()) != nullptr; },
                           [] { Click(Control(ModalWindow(), kCmdOK)); }));
    bool pressed = false;
    steps.push_back(When(
        [&] {
          LWindow* window = ModalWindow();
          return window && (!c.quits || dynamic_cast<LFrameWindow*>(window)) && window->hWindow->isVisible();
        },
        [&] {
          LWindow* window = ModalWindow();
          QWidget* focus = static_cast<QWidget*>(window->hWindow)->focusWidget();
          PressKey(focus ? focus : static_cast<QWidget*>(window->hView), Qt::Key_Q, Qt::ControlModifier);
          pressed = true;
          // The key's command is handled at once: the window has left its loop.
          if (c.quits && window->bInModalLoop) {
            ADD_FAILURE() << "Command-Q left the window open";
            window->PostCommand(kCmdFrameClose);
          }
          if (!c.quits) {
            EXPECT_EQ(ModalWindow(), window);
            static_cast<LDialog*>(window)->EndDialog(2);
          }
        }));
    EXPECT_TRUE(RunModalWith(
        [&] {
          main->OnCommand(c.command, 0);
          return true;
        },
        std::move(steps)));
    EXPECT_TRUE(pressed);
    EXPECT_EQ(WaitFor([&] { return !main->IsLive(); }, c.quits ? 5000 : 200, [] { QCoreApplication::processEvents(); }),
              c.quits);
    EXPECT_EQ(ProfileValueExists("MainWindow", "X"), c.quits);
    if (c.quits) main.reset();
  }
}

// Over a dialog (Split from a transaction being entered) Command-Q closes
// nothing: the split window stays, then the dialog, and the program runs.
TEST_F(DataCommands, QuitKeyInASplitOverADialogClosesNothing) {
  bool stayed = false;
  Command(kCmdAddTransaction,
          {WhenWindow<LTransactionDialog>([](LTransactionDialog* d) {
             Type(d, kIdEntryAmount, "10");
             Click(Control(d, kIdEntrySplit));
           }),
           When([] { return dynamic_cast<LFrameWindow*>(ModalWindow()) != nullptr; },
                [&] {
                  LWindow* split = ModalWindow();
                  QWidget* focus = static_cast<QWidget*>(split->hWindow)->focusWidget();
                  PressKey(focus ? focus : static_cast<QWidget*>(split->hView), Qt::Key_Q, Qt::ControlModifier);
                  stayed = split->bInModalLoop && ModalWindow() == split;
                  Click(Control(split, kCmdCancel));
                }),
           WhenWindow<LTransactionDialog>([](LTransactionDialog* d) { Click(Control(d, kCmdCancel)); })});
  EXPECT_TRUE(stayed);
  QCoreApplication::processEvents();
  EXPECT_TRUE(main->IsLive());
}

// F1 opens the window's help topic in every window with a Help button, as
// the button does, wherever the focus is: a record dialog, a list window,
// the Settings sheet (its first page), the report period dialog and the
// report window its OK opens.
TEST_F(DataCommands, F1OpensEachWindowsHelpTopic) {
  static std::vector<std::string> topics;
  GetMainWindowServices().openHelpTopic = [](const char* topic) { topics.push_back(topic); };
  ASSERT_TRUE(AddPaymentOfToday(main.get()));
  struct Case {
    int command;
    std::vector<std::string> expected;  // the topic of each window in turn
  };
  for (const Case& c : {Case{kCmdAddBankAccount, {"dlgaddaccount"}}, Case{kCmdPayees, {"payeedlg"}},
                        Case{kCmdSettings, {"regional"}}, Case{kCmdReportByCategory, {"reportperiod", "reportview"}}}) {
    topics.clear();
    std::string lastTitle;
    auto title = [] { return LCocoaWindowBase::currentModalWindow()->windowTitle().toStdString(); };
    std::vector<Step> steps;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      const bool more = i + 1 < c.expected.size();
      steps.push_back(When([&] { return ModalWindow() != nullptr && title() != lastTitle; },
                           [&, more] {
                             LWindow* window = ModalWindow();
                             lastTitle = title();
                             QWidget* focus = static_cast<QWidget*>(window->hWindow)->focusWidget();
                             PressKey(focus ? focus : static_cast<QWidget*>(window->hView), Qt::Key_F1);
                             if (more)
                               Click(Control(window, kCmdOK));
                             else if (auto* dialog = dynamic_cast<LDialog*>(window))
                               dialog->EndDialog(2);
                             else
                               window->PostCommand(kCmdFrameClose);
                           }));
    }
    EXPECT_TRUE(RunModalWith(
        [&] {
          main->OnCommand(c.command, 0);
          return true;
        },
        std::move(steps)))
        << c.command;
    EXPECT_EQ(topics, c.expected) << c.command;
  }
  GetMainWindowServices().openHelpTopic = nullptr;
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
