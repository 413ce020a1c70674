// The main window on a small book written through the data store: the
// register's columns, running balances (checked against a plain SQL sum by
// the sqlite3 tool), split lines, transfers and voids; the investment list;
// the side panel's balances and totals and its account items (also for
// account keys of 1000 and more); the enable states of the commands; Find
// and Find Next; and the login gate of a data file with a password.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/kit/LTextPrompt.h"
#include "app/settings/LPasswordDialogs.h"
#include "app/shell/LAppDelegate.h"
#include "app/shell/LFindMatch.h"
#include "app/shell/LSidePanel.h"
#include "toolkit/frame/LCocoaToolbarImpl.h"
#include "app/shell/MainDialog.h"
#include "app/transactions/LTransactionRules.h"
#include "datastore/LAppTables.h"
#include "datastore/LDatePresets.h"
#include "datastore/LFinance.h"
#include "datastore/LSQLDatabase.h"
#include "foundation/LDateTime.h"
#include "foundation/LFile.h"
#include "foundation/LLocaleFormat.h"
#include "foundation/LPreferences.h"
#include "tests/datastore/DataStoreTestUtil.h"
#include "tests/support/GuiTest.h"
#include "toolkit/cocoa/LMacWindowServices.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/WindowQueries.h"
#include "testsupport/TestHome.h"
#include "toolkit/cocoa/LCocoaPullDownListImpl.h"
#include "toolkit/cocoa/LCocoaTooltipImpl.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"
#include "toolkit/frame/LCocoaMenuImpl.h"
#include "toolkit/frame/LExplorerBar.h"
#include "services/LServiceEndpoints.h"
#include "tests/support/RecordedOpener.h"
#include "toolkit/views/LCocoaListView.h"

namespace pwtest {
namespace {

// Register columns.
enum { kKey, kR, kDate, kNumber, kPayee, kCategory, kPayment, kDeposit, kBalance, kNote };

std::string UserDataFile() {
  char path[kPathSize];
  GetUserDatabasePath(path);
  return path;
}

// The main window with its menu enable states recorded.
class TestMainDialog : public MainDialog {
 public:
  void EnableMenuItem(int command, bool enable) override { enabled[command] = enable; }
  std::map<int, bool> enabled;
};

// The book of the tests: Checking (key 1, starting balance 1,000.00),
// Savings (2), Credit Card (3, a liability), Brokerage (an investment
// account) and Travel Fund under key 2010.
class RegisterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Past the first start: the account set-up has tests of its own.
    SetProfileString("Settings", "FirstRun", "1");
    std::remove(UserDataFile().c_str());
    LString problem;
    ASSERT_TRUE(InstallUserDataFile(&problem)) << problem.c_str();
    store_ = std::make_unique<LDataStore>("Pursewell");
    ASSERT_TRUE(store_->hDb);
    Exec("UPDATE Accounts SET AcctStartingBal = 100000 WHERE ID = 1");
    Exec(
        "UPDATE Misc SET Init = 1, CurrencySymbol = '$', DecimalSymbol = '.', ThousandsSymbol = ',', "
        "CurrencyDigits = 2, CurrencyOrder = 0 WHERE ID = 'Options'");
    // The categories of the tests alone, not the template's tree.
    Exec("DELETE FROM Categories");
    food_ = AddCategory("Food", 0);
    fuel_ = AddCategory("Fuel", 0);
    grocer_ = AddPayee("Corner Grocer");
    LAccountsTable accounts(store_.get());
    LTransaction travel;
    accounts.table.FindOrCreate(travel, "2010");
    travel.SetString("AcctName", "Travel Fund");
    travel.SetInt("AcctType", 2);
    travel.SetInt64("AcctStartingBal", 25000);
    travel.SetString("LastReconciled", "0");
    travel.SetString("Deleted", "0");
    ASSERT_TRUE(travel.Save());
    LTransaction brokerage;
    accounts.table.NewRecord(brokerage);
    brokerage.SetString("AcctName", "Brokerage");
    brokerage.SetInt("AcctType", 4);
    brokerage.SetInt64("AcctStartingBal", 500000);
    brokerage.SetString("Deleted", "0");
    ASSERT_TRUE(brokerage.Save());
    brokerage_ = std::atoi(brokerage.szKey);
  }

  void TearDown() override {
    main_.reset();
    SetTextPromptForTesting(nullptr);
  }

  void SetDataFilePassword() {
    LAppTable misc(store_.get(), "Misc");
    LTransaction options;
    ASSERT_TRUE(misc.table.FindByKey(options, "Options"));
    options.SetEncryptedField("Password", "secret");
    ASSERT_TRUE(options.Save());
  }

  void Exec(const std::string& sql) { ASSERT_TRUE(store_->Exec(sql.c_str())) << sql; }

  int AddCategory(const char* name, int parent) {
    LCategoriesTable categories(store_.get());
    EXPECT_TRUE(categories.AddCategory(name, false, parent, false, "", true));
    return categories.FindId(name, nullptr);
  }

  int AddPayee(const char* name) {
    LPayAccountsTable payees(store_.get());
    char key[kShortTextSize];
    EXPECT_TRUE(payees.AddPayee(key, name, "", false));
    return std::atoi(key);
  }

  std::string Add(int account, int64_t amount, int type, const char* date, int category = 0, int payee = 0,
                  int transfer = 0, const char* note = "", bool split = false) {
    LTransactionsTable transactions(store_.get());
    char key[kShortTextSize];
    EXPECT_TRUE(transactions.InsertTransaction(key, {.nAccount = account,
                                                     .nAmount = amount,
                                                     .nPayee = payee,
                                                     .nTransferAccount = transfer,
                                                     .szNote = note,
                                                     .nCategory = category,
                                                     .szDate = date,
                                                     .nType = type,
                                                     .bSplit = split}));
    return key;
  }

  void AddSplitLine(const std::string& transaction, int64_t amount, int category, const char* note) {
    LSplitTransactionsTable splits(store_.get());
    LTransaction line;
    splits.table.NewRecord(line);
    line.SetString("TransactionID", transaction.c_str());
    line.SetInt64("Amount", amount);
    line.SetInt("Category", category);
    line.SetString("Note", note);
    line.SetString("Deleted", "0");
    ASSERT_TRUE(line.Save());
  }

  // The usual history of Checking: an opening month, then a period with a
  // payment, a deposit, a transfer to Savings, a void and a split.
  void WriteCheckingHistory() {
    Add(1, -3000, 1, "2024-01-10", food_, grocer_, 0, "OLD GROCERIES");
    Add(1, 20000, 0, "2024-01-20", 0, 0, 0, "pay");
    Add(1, -1250, 1, "2024-03-02", fuel_, 0, 0, "Fill UP at the STATION");
    Add(1, 7500, 0, "2024-03-05");
    Add(1, -5000, 5, "2024-03-07", 0, 0, 2, "to savings");
    voided_ = Add(1, -999, 1, "2024-03-08", food_, grocer_);
    Exec("UPDATE Transactions SET Void = 1 WHERE ID = " + voided_);
    split_ = Add(1, -6000, 1, "2024-03-09", 0, grocer_, 0, "weekly shop", true);
    AddSplitLine(split_, -1000, food_, "bread");
    AddSplitLine(split_, -2000, fuel_, "gas");
    AddSplitLine(split_, -3000, food_, "wine\r\nand cheese");
    Exec("UPDATE Transactions SET Reconciled = 1 WHERE TransactionDate = '2024-03-02'");
    ASSERT_TRUE(RebuildAllMonthlyBalances(store_.get()));
    LAccountsTable accounts(store_.get());
    ASSERT_TRUE(accounts.UpdateAllCurrentBalances());
  }

  // Opens the main window on the book and shows the period.
  TestMainDialog* Open() {
    store_.reset();
    main_ = std::make_unique<TestMainDialog>();
    main_->CreateAndShow();
    main_->RefreshAccountSelector();
    main_->RefreshTransactionList();
    main_->RefreshAccountsPanel();
    main_->UpdateLastReconciledText();
    store_ = std::make_unique<LDataStore>("Pursewell");
    return main_.get();
  }

  void SetPeriod(const char* from, const char* to) {
    time_t start = 0, end = 0;
    ParseDateTime(&start, from, "00:00:00");
    ParseDateTime(&end, to, "00:00:00");
    main_->SetDateTime(kIdStartDate, &start);
    main_->SetDateTime(kIdEndDate, &end);
    main_->SendCommand(kCmdPeriodDatesChanged);
  }

  void SelectAccount(int key) {
    main_->SelectPullDownItem(kIdAccountSelector,
                              main_->FindPullDownItemByData(kIdAccountSelector, static_cast<uint64_t>(key)));
    main_->SendCommand(kCmdAccountSelected);
  }

  std::string Cell(int list, int row, int column) {
    char text[kShortTextSize];
    main_->GetListItemText(list, row, column, text);
    return text;
  }

  // The date as the register and the date pickers show it.
  static std::string Shown(const char* isoDate) {
    char text[kShortTextSize];
    FormatLocaleDate(isoDate, text);
    return text;
  }

  std::string Money(int64_t amount) {
    char text[kShortTextSize];
    FormatMoney(main_->profile, amount, text, "", false);
    return text;
  }

  // The balance after the transaction by a plain sum over the data file.
  int64_t SqlBalanceAfter(const std::string& key) {
    const std::string sum = Sql(
        UserDataFile(),
        "SELECT a.AcctStartingBal + (CASE t.Asset WHEN '0' THEN -1 ELSE 1 END) * "
        "IFNULL((SELECT SUM(o.Amount) FROM Transactions o WHERE o.Account = x.Account "
        "AND o.Deleted = 0 AND IFNULL(CAST(o.Void AS INTEGER), 0) = 0 AND (o.TransactionDate < x.TransactionDate OR "
        "(o.TransactionDate = x.TransactionDate AND o.ID <= x.ID))), 0) "
        "FROM Transactions x JOIN Accounts a ON a.ID = x.Account "
        "JOIN AccountTypes t ON t.ID = a.AcctType WHERE x.ID = " +
            key + ";");
    return std::stoll(sum);
  }

  // Clicks the register's header over the column, as the user sorts by it.
  void ClickHeader(int column) {
    auto* list = dynamic_cast<LCocoaListViewImpl*>(Control(main_.get(), kIdRegister));
    ASSERT_NE(list, nullptr);
    QHeaderView* header = list->header();
    const int section = column + 1;  // after the check-box column
    const QPoint inSection(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                           header->height() / 2);
    ASSERT_EQ(header->logicalIndexAt(inSection), section);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, inSection);
  }

  // The register's column from top to bottom.
  std::vector<std::string> Column(int column) {
    std::vector<std::string> cells;
    for (int row = 0; row < main_->GetListRowCount(kIdRegister); ++row) cells.push_back(Cell(kIdRegister, row, column));
    return cells;
  }

  // A picture of the window at a size that shows every column.
  void Screenshot(const char* name) {
    main_->ResizeWindow(static_cast<int>(1280 * Scale()), static_cast<int>(720 * Scale()), false);
    main_->WaitWhileOpen(50);
    EXPECT_FALSE(SaveScreenshot(main_.get(), name).empty());
  }

  std::unique_ptr<LDataStore> store_;
  std::unique_ptr<TestMainDialog> main_;
  int food_ = 0, fuel_ = 0, grocer_ = 0, brokerage_ = 0;
  std::string voided_, split_;
};

TEST_F(RegisterTest, RegisterShowsRunningBalancesTransfersVoidsAndSplits) {
  WriteCheckingHistory();
  TestMainDialog* main = Open();
  SelectAccount(1);
  SetPeriod("2024-03-01", "2024-03-31");
  EXPECT_EQ(main->ListID(), kIdRegister);
  EXPECT_TRUE(Control(main, kIdRegister)->isVisible());
  EXPECT_FALSE(Control(main, kIdInvestmentList)->isVisible());
  ASSERT_EQ(main->GetListRowCount(kIdRegister), 5);

  struct Row {
    const char *r, *date, *payee, *category, *payment, *deposit, *note;
  } rows[] = {{"R", "2024-03-02", "", "Fuel", "$12.50", "", "Fill UP at the STATION"},
              {"", "2024-03-05", "", "Not categorized", "", "$75.00", ""},
              {"", "2024-03-07", "Transfer to Savings Account", "Not categorized", "$50.00", "", "to savings"},
              {"", "2024-03-08", "VOID*VOID*VOID", "Food", "$9.99", "", ""},
              {"", "2024-03-09", "Corner Grocer", "-split-", "$60.00", "", "weekly shop"}};
  int64_t previous = 0;
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const Row& row = rows[i];
    EXPECT_EQ(Cell(kIdRegister, i, kR), row.r);
    EXPECT_EQ(Cell(kIdRegister, i, kDate), Shown(row.date));
    EXPECT_EQ(Cell(kIdRegister, i, kPayee), row.payee);
    EXPECT_EQ(Cell(kIdRegister, i, kCategory), row.category);
    EXPECT_EQ(Cell(kIdRegister, i, kPayment), row.payment);
    EXPECT_EQ(Cell(kIdRegister, i, kDeposit), row.deposit);
    EXPECT_EQ(Cell(kIdRegister, i, kNote), row.note);
    const std::string key = Cell(kIdRegister, i, kKey);
    // The running balance is the plain sum; a void row keeps the balance
    // before it.
    const int64_t expected = key == voided_ ? previous : SqlBalanceAfter(key);
    EXPECT_EQ(Cell(kIdRegister, i, kBalance), Money(expected));
    previous = expected;
  }
  // The first row's balance counts the history before the period.
  EXPECT_EQ(Cell(kIdRegister, 0, kBalance), Money(100000 - 3000 + 20000 - 1250));

  // The counterpart of the transfer in Savings.
  SelectAccount(2);
  ASSERT_EQ(main->GetListRowCount(kIdRegister), 1);
  EXPECT_EQ(Cell(kIdRegister, 0, kPayee), "Transfer from Checking Account");
  EXPECT_EQ(Cell(kIdRegister, 0, kDeposit), "$50.00");

  // Split display: one row per line under the transaction's key, the
  // balance after the last line the same as without it.
  SelectAccount(1);
  const std::string after = Cell(kIdRegister, 4, kBalance);
  main->OnToggleSplits();
  ASSERT_TRUE(main->ShowsSplitLines());
  ASSERT_EQ(main->GetListRowCount(kIdRegister), 7);
  const char* categories[] = {"-split-  Food", "-split-  Fuel", "-split-  Food"};
  const char* notes[] = {"bread", "gas", "wine and cheese"};
  const int64_t steps[] = {1000, 2000, 3000};
  int64_t balance = SqlBalanceAfter(split_) + 6000;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Cell(kIdRegister, 4 + i, kKey), split_);
    EXPECT_EQ(Cell(kIdRegister, 4 + i, kPayee), "Corner Grocer");
    EXPECT_EQ(Cell(kIdRegister, 4 + i, kCategory), categories[i]);
    EXPECT_EQ(Cell(kIdRegister, 4 + i, kNote), notes[i]);
    balance -= steps[i];
    EXPECT_EQ(Cell(kIdRegister, 4 + i, kBalance), Money(balance));
  }
  EXPECT_EQ(Cell(kIdRegister, 6, kBalance), after);
  Screenshot("main-window-register");
}

// Until a date format is chosen the register writes dates as the date
// pickers and the reports' subtitles do: four-digit numbers in the locale's
// order. It sorts them as dates whatever that order.
TEST_F(RegisterTest, DatesFollowTheLocaleLikeThePickersAndSortAsDates) {
  WriteCheckingHistory();
  Add(1, -500, 1, "2023-12-05");
  struct Case {
    const char* locale;
    const char* shown;  // 2024-03-02
  } cases[] = {{"en_US.UTF-8", "03/02/2024"}, {"de_DE.UTF-8", "02/03/2024"}, {"sv_SE.UTF-8", "2024/03/02"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    ScopedEnv env;
    env.Set("LC_ALL", c.locale);
    ResetLocaleDatePatternForTesting();
    TestMainDialog* main = Open();
    SelectAccount(1);
    SetPeriod("2024-03-02", "2024-03-31");
    auto* picker = ControlAs<QDateTimeEdit>(main, kIdStartDate);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->text().toStdString(), c.shown);
    EXPECT_EQ(Cell(kIdRegister, 0, kDate), c.shown);
    // Over a turn of the year the rows stay in the order of their dates,
    // also when the Date header sorts them the other way and back.
    SetPeriod("2023-12-01", "2024-03-31");
    auto dates = [&] {
      std::vector<int32_t> keys;
      for (int i = 0; i < main->GetListRowCount(kIdRegister); ++i)
        keys.push_back(LocaleDateSortKey(Cell(kIdRegister, i, kDate).c_str()));
      return keys;
    };
    std::vector<int32_t> ascending = dates();
    ASSERT_EQ(ascending.size(), 8u);
    EXPECT_EQ(ascending.front(), 20231205);
    EXPECT_TRUE(std::is_sorted(ascending.begin(), ascending.end()));
    ClickHeader(kDate);
    std::vector<int32_t> descending = dates();
    EXPECT_TRUE(std::is_sorted(descending.rbegin(), descending.rend()));
    EXPECT_EQ(descending.front(), 20240309);
    ClickHeader(kDate);
    EXPECT_EQ(dates(), ascending);
    main_.reset();
  }
  ResetLocaleDatePatternForTesting();
}

// The date format chosen on the Regional page (stored in the Options row)
// is the one the main window writes every date in: the register's rows, the
// period's date pickers and the last reconciled date of the status bar.
TEST_F(RegisterTest, EveryDateOfTheMainWindowFollowsTheChosenDateFormat) {
  WriteCheckingHistory();
  Exec("UPDATE Accounts SET LastReconciled = '2024-03-05' WHERE ID = 1");
  struct Case {
    int format, order;
    const char* separator;
    const char* first;       // 2024-03-02, the first row
    const char* reconciled;  // 2024-03-05
  } cases[] = {{0, 1, " ", "2 March 2024", "5 March 2024"},
               {1, 0, " ", "Mar 2 2024", "Mar 5 2024"},
               {2, 0, "/", "03/02/2024", "03/05/2024"},
               {2, 2, "-", "2024-03-02", "2024-03-05"},
               {3, 1, ".", "02.03.24", "05.03.24"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    Exec("UPDATE Misc SET PrintedDateFormat = " + std::to_string(c.format) + ", PrintedDateOrder = " +
         std::to_string(c.order) + ", PrintedDateSeparator = '" + c.separator + "' WHERE ID = 'Options'");
    TestMainDialog* main = Open();
    SelectAccount(1);
    SetPeriod("2024-03-02", "2024-03-31");
    EXPECT_EQ(Cell(kIdRegister, 0, kDate), c.first);
    auto* picker = ControlAs<QDateTimeEdit>(main, kIdStartDate);
    ASSERT_NE(picker, nullptr);
    // The pickers keep the year whole, so that a typed date is never read
    // in another century.
    EXPECT_EQ(picker->text().toStdString(), c.format == 3 ? "02.03.2024" : c.first);
    EXPECT_EQ(std::string(main->statusBar.parts[1].szText), std::string("Last reconciled: ") + c.reconciled);
    main_.reset();
  }
  ResetLocaleDatePatternForTesting();
}

// The menus answer the keyboard: Alt and a letter opens a menu, F10 the
// first one, every item has a letter of its own; no shortcut of the menus
// takes a standard editing key, and those keys stay with the register.
TEST_F(RegisterTest, MenusOpenFromTheKeyboardAndEditingKeysStayWithTheControls) {
  WriteCheckingHistory();
  TestMainDialog* main = Open();
  SelectAccount(1);
  SetPeriod("2024-01-01", "2024-03-31");
  auto activate = [main] {
    main->hWindow->activateWindow();
    for (int i = 0; i < 50 && QApplication::activeWindow() != static_cast<QWidget*>(main->hWindow); ++i)
      main->WaitWhileOpen(20);
  };
  activate();
  auto* bar = qobject_cast<QMenuBar*>(LCocoaMenuImpl::mainMenu());
  ASSERT_NE(bar, nullptr);
  // Each level: every shown item underlines a letter no other item of it has.
  std::function<void(QWidget*, const std::string&)> expectMnemonics = [&](QWidget* menu, const std::string& where) {
    std::set<int> letters;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator() || !action->isVisible()) continue;
      const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
      EXPECT_FALSE(mnemonic.isEmpty()) << where << ": " << action->text().toStdString();
      if (!mnemonic.isEmpty()) {
        EXPECT_TRUE(letters.insert(mnemonic[0].toCombined()).second) << where;
      }
      if (action->menu()) expectMnemonics(action->menu(), action->text().toStdString());
    }
  };
  expectMnemonics(bar, "menu bar");
  char title[kShortTextSize];
  LCocoaMenuImpl::getItemTitle(bar, 2016, title);
  EXPECT_STREQ(title, "Back Up Data...");  // read back without the mark
  auto openMenu = [&](int key, Qt::KeyboardModifiers modifiers) {
    activate();
    QTest::keyClick(static_cast<QWidget*>(main->hWindow), static_cast<Qt::Key>(key), modifiers);
    QMenu* popup = nullptr;
    for (int i = 0; i < 500 && !(popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())); ++i)
      main->WaitWhileOpen(20);
    std::string name;
    if (popup) {
      char text[kShortTextSize];
      LCocoaMenuImpl::getTitle(popup, text);
      name = text;
      popup->close();
      bar->setActiveAction(nullptr);
      main->WaitWhileOpen(20);
    }
    return name;
  };
  EXPECT_EQ(openMenu(Qt::Key_F, Qt::AltModifier), "File");
  EXPECT_EQ(openMenu(Qt::Key_M, Qt::AltModifier), "Manage");
  EXPECT_EQ(openMenu(Qt::Key_F10, Qt::NoModifier), "Pursewell");
  // No item of the menus is on a standard editing key.
  std::vector<QKeySequence> editing;
  for (QKeySequence::StandardKey key : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo,
                                        QKeySequence::Redo, QKeySequence::SelectAll})
    for (const QKeySequence& binding : QKeySequence::keyBindings(key)) editing.push_back(binding);
  std::function<void(QWidget*)> expectNoEditingKey = [&](QWidget* menu) {
    for (QAction* action : menu->actions()) {
      if (action->menu()) expectNoEditingKey(action->menu());
      EXPECT_EQ(std::find(editing.begin(), editing.end(), action->shortcut()), editing.end())
          << action->text().toStdString();
    }
  };
  expectNoEditingKey(bar);
  // In the register, Ctrl+A selects every row and Ctrl+V voids nothing.
  QWidget* list = Control(main, kIdRegister);
  activate();
  list->setFocus();
  main->WaitWhileOpen(20);
  const std::string before = Sql(UserDataFile(), "SELECT group_concat(Void) FROM Transactions;");
  // As the X server types them: Ctrl and a letter give a control character.
  for (int key : {Qt::Key_A, Qt::Key_V, Qt::Key_C})
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), static_cast<Qt::Key>(key),
                        QString(QChar(key - Qt::Key_A + 1)), Qt::ControlModifier);
  main->WaitWhileOpen(20);
  EXPECT_EQ(main->GetListSelectedCount(kIdRegister), main->GetListRowCount(kIdRegister));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(Sql(UserDataFile(), "SELECT group_concat(Void) FROM Transactions;"), before);
}

// Wide or narrow, the register uses the window's width (the payee and note
// columns take what the others leave), shows its largest balance whole and
// the window ends with its status bar; the Window menu offers to restore a
// maximized window.
TEST_F(RegisterTest, TheRegisterUsesTheWindowsWidthAndTheStatusBarEndsTheWindow) {
  WriteCheckingHistory();
  Exec("UPDATE Accounts SET AcctStartingBal = 111345678900 WHERE ID = 1");  // $1,113,456,789.00
  ASSERT_TRUE(RebuildAllMonthlyBalances(store_.get()));
  TestMainDialog* main = Open();
  SelectAccount(1);
  SetPeriod("2024-01-01", "2024-03-31");
  auto* list = dynamic_cast<LCocoaListViewImpl*>(Control(main, kIdRegister));
  ASSERT_NE(list, nullptr);
  QHeaderView* header = list->header();
  auto check = [&](const char* name, bool fills) {
    SCOPED_TRACE(name);
    main->WaitWhileOpen(50);
    // The columns fill the visible width of a wide window. In a narrow one
    // the note gives up width down to its floor first; the balance (here of
    // ten digits) stays in view always, and a payee or category is cut only
    // when the note has given way (beyond the right edge it shows whole),
    // no further than the balance needs to end at the right edge.
    int sum = 0;
    for (int t = 0; t < header->count(); ++t)
      if (!list->isColumnHidden(t)) sum += header->sectionSize(t);
    if (fills)
      EXPECT_EQ(sum, list->viewport()->width());
    else
      EXPECT_GE(sum, list->viewport()->width());
    const int balanceEnd = header->sectionViewportPosition(kBalance + 1) + header->sectionSize(kBalance + 1);
    EXPECT_LE(balanceEnd, list->viewport()->width());
    const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    bool cut = false;
    for (int column : {kPayee, kCategory})
      for (int row = 0; row < main->GetListRowCount(kIdRegister); ++row)
        cut = cut ||
              list->fontMetrics().horizontalAdvance(QString::fromStdString(Cell(kIdRegister, row, column))) + margin >
                  header->sectionSize(column + 1);
    if (cut) {
      auto* view = dynamic_cast<LCocoaListViewImpl*>(list);
      ASSERT_NE(view, nullptr);
      EXPECT_GE(header->sectionSize(kNote + 1), view->columnNeed(view->manager()->tableColumns[kNote + 1]));
      EXPECT_EQ(balanceEnd, list->viewport()->width());
    }
    // Every balance whole: its text fits its column.
    for (int row = 0; row < main->GetListRowCount(kIdRegister); ++row)
      EXPECT_LT(list->fontMetrics().horizontalAdvance(QString::fromStdString(Cell(kIdRegister, row, kBalance))),
                header->sectionSize(kBalance + 1))
          << Cell(kIdRegister, row, kBalance);
    // The status bar ends the window; no control shows below its top.
    QWidget* status = Control(main, kIdStatusBar);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->geometry().bottom(), main->hView->height() - 1);
    for (QWidget* child : main->hView->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (child != status && child->isVisible()) {
        EXPECT_LE(child->geometry().bottom(), status->geometry().top() - 1) << child->metaObject()->className();
      }
    }
    EXPECT_FALSE(SaveScreenshot(main, name).empty());
  };
  main->ResizeWindow(static_cast<int>(1900 * Scale()), static_cast<int>(900 * Scale()), false);
  check("main-window-register-wide", true);
  // At the narrowest the window is made (130 by 36 character cells; a
  // smaller screen makes it smaller still).
  main->ResizeWindow(static_cast<int>(130 * main->fCharWidthPixels + 0.5),
                     static_cast<int>(36 * main->fCharHeightPixels + 0.5), false);
  check("main-window-register-narrow", false);
  // The Window menu follows the window's state.
  auto maximizeTitle = [] {
    char title[kShortTextSize] = {};
    LCocoaMenuImpl::getItemTitle(LCocoaMenuImpl::mainMenu(), kCmdMaximize, title);
    return std::string(title);
  };
  EXPECT_EQ(maximizeTitle(), "Maximize");
  main->SendCommand(kCmdMaximize);
  for (int i = 0; i < 500 && maximizeTitle() != "Restore"; ++i) main->WaitWhileOpen(20);
  EXPECT_EQ(maximizeTitle(), "Restore");
  main->SendCommand(kCmdMaximize);
  for (int i = 0; i < 500 && maximizeTitle() != "Maximize"; ++i) main->WaitWhileOpen(20);
  EXPECT_EQ(maximizeTitle(), "Maximize");
}

// At the narrowest the window is made (about the first start's size on a
// 1600x1000 screen), an imported statement's rows show their payees and
// "Not categorized" whole: the empty Number column and the columns wider
// than their texts give up their spare width first.
TEST_F(RegisterTest, AtItsNarrowestTheRegisterShowsImportedPayeesAndCategoriesWhole) {
  const char* const payees[] = {"Corner Grocery", "Payroll ACME", "Gas Station 12", "Coffee Cart", "City Power"};
  int ids[std::size(payees)];
  for (size_t i = 0; i < std::size(payees); ++i) ids[i] = AddPayee(payees[i]);
  for (int day = 1; day <= 28; ++day) {
    const std::string date = "2024-03-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
    const bool pay = day % 7 == 0;
    Add(1, pay ? 250000 : -(1999 + 37 * day), pay ? 0 : 1, date.c_str(), 0, ids[pay ? 1 : day % 5]);
  }
  Exec("UPDATE Accounts SET AcctStartingBal = 478000000 WHERE ID = 1");  // $4,780,000.00
  ASSERT_TRUE(RebuildAllMonthlyBalances(store_.get()));
  TestMainDialog* main = Open();
  main->ResizeWindow(static_cast<int>(130 * main->fCharWidthPixels + 0.5),
                     static_cast<int>(36 * main->fCharHeightPixels + 0.5), false);
  SelectAccount(1);
  SetPeriod("2024-03-01", "2024-03-31");
  main->WaitWhileOpen(50);
  auto* list = dynamic_cast<LCocoaListViewImpl*>(Control(main, kIdRegister));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(main->GetListRowCount(kIdRegister), 28);
  QHeaderView* header = list->header();
  const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
  for (int column : {kPayee, kCategory, kDate, kPayment, kDeposit, kBalance})
    for (int row = 0; row < 28; ++row) {
      const std::string text = Cell(kIdRegister, row, column);
      EXPECT_LE(list->fontMetrics().horizontalAdvance(QString::fromStdString(text)) + margin,
                header->sectionSize(column + 1))
          << "column " << column << ", row " << row << ": " << text;
    }
  EXPECT_EQ(Cell(kIdRegister, 0, kCategory), "Not categorized");
  // The Number column, empty, keeps its title.
  EXPECT_LT(header->sectionSize(kNumber + 1), static_cast<int>(10 * main->fCharWidthPixels));
  EXPECT_FALSE(SaveScreenshot(main, "main-window-register-imported-narrowest").empty());
}

// The main window at the first start's size on a 1600 by 1000 screen: 150
// by 40 character cells, within the screen (at scale 2 its 800 by 500
// points, less the frame), never below the window's minimum (there the
// screen's width), once the resize has been laid out.
void ResizeToFirstStart(MainDialog* main) {
  const int width = std::max(main->nMinWidth, std::min(static_cast<int>(150 * main->fCharWidthPixels + 0.5),
                                                       1600 - static_cast<int>(10 * Scale())));
  const int height = std::max(main->nMinHeight, std::min(static_cast<int>(40 * main->fCharHeightPixels + 0.5),
                                                         1000 - static_cast<int>(60 * Scale())));
  main->ResizeWindow(width, height, false);
  int w = 0, h = 0;
  EXPECT_TRUE(WaitFor(
      [&] {
        main->GetClientSize(&w, &h);
        return w == width;
      },
      5000, [] { QApplication::processEvents(); }))
      << w << " px for " << width;
  QApplication::processEvents();
}

// At the first start's size the filter bar keeps its controls on one row,
// with the template's accounts and with a long account name, which the
// selector cuts with an ellipsis while its list shows the name whole; the
// side panel cuts a long name, never the balance after it, nor the totals'
// figures.
TEST_F(RegisterTest, FilterBarKeepsOneRowAndThePanelKeepsTheBalances) {
  const struct {
    const char* name;  // of the screenshot
    const char* account;
  } kCases[] = {{"main-window-filter-bar-template-accounts", "Checking Account"},
                {"main-window-filter-bar-long-account-name", "Brokerage Long-Term Growth Portfolio"}};
  Add(1, -1250, 1, "2024-03-02", fuel_);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    Exec(std::string("UPDATE Accounts SET AcctName = '") + c.account + "', AcctStartingBal = 123456789 WHERE ID = 1");
    ASSERT_TRUE(RebuildAllMonthlyBalances(store_.get()));
    ASSERT_TRUE(LAccountsTable(store_.get()).UpdateAllCurrentBalances());
    TestMainDialog* main = Open();
    SelectAccount(1);
    ResizeToFirstStart(main);
    // One row: every control's middle on the selector's, inside the window.
    const QRect selector = Control(main, kIdAccountSelector)->geometry();
    for (int id : {kIdAccountLabel, kIdAccountSelector, kIdPeriodLabel, kIdPeriodSelector, kIdStartDateLabel,
                   kIdStartDate, kIdEndDateLabel, kIdEndDate}) {
      const QRect control = Control(main, id)->geometry();
      EXPECT_LE(std::abs(control.center().y() - selector.center().y()), 1) << "control " << id;
      EXPECT_LE(control.right(), Control(main, id)->parentWidget()->width()) << "control " << id;
    }
    // The pickers show their dates whole.
    for (int id : {kIdStartDate, kIdEndDate}) {
      auto* picker = ControlAs<QDateTimeEdit>(main, id);
      EXPECT_GE(picker->width(), picker->sizeHint().width()) << "picker " << id;
    }
    auto* accounts = ControlAs<LCocoaPullDownListImpl>(main, kIdAccountSelector);
    ASSERT_NE(accounts, nullptr);
    EXPECT_EQ(accounts->getSelectedItemTitle().toStdString(), c.account);
    const std::string shownTitle = accounts->getTruncatedItemTitle().toStdString();
    if (shownTitle != c.account) {
      // Cut: the name's start and the ellipsis, the whole name in the list.
      EXPECT_GE(shownTitle.size(), 8u) << shownTitle;
      EXPECT_EQ(std::string(c.account).rfind(shownTitle.substr(0, shownTitle.size() - 3), 0), 0u) << shownTitle;
      EXPECT_EQ(shownTitle.substr(shownTitle.size() - 3), "...");
      EXPECT_EQ(accounts->getItemTitleAtIndex(accounts->findItemWithData(1)).toStdString(), c.account);
      // The screenshot's check of whole titles passes over this one.
      accounts->setProperty("titleMayBeCut", true);
    }
    // The panel's item ends with the balance; its name is cut when the
    // whole text is wider than the item.
    const LExplorerBarItem* item = main->explorerBar.FindItem(main->sidePanel.PanelCommandOfAccount(1));
    ASSERT_NE(item, nullptr);
    char shown[kShortTextSize];
    item->ShownText(shown);
    const std::string balance = Money(123456789 - 1250);
    const std::string text = shown;
    ASSERT_GE(text.size(), balance.size());
    EXPECT_EQ(text.substr(text.size() - balance.size()), balance) << text;
    EXPECT_EQ(text == item->szText, item->NeededWidth() <= item->width) << text << " in " << item->width << " px";
    for (int total : {kCmdAssets, kCmdLiabilities}) {
      const LExplorerBarItem* totalItem = main->explorerBar.FindItem(total);
      ASSERT_NE(totalItem, nullptr);
      totalItem->ShownText(shown);
      EXPECT_STREQ(shown, totalItem->szText);
    }
    EXPECT_FALSE(SaveScreenshot(main, c.name).empty());
    main_.reset();
  }
}

// At the first start's size a payee as long as a statement's and a note of
// 56 characters: the list does not scroll sideways, or when it does, the
// note it scrolls to shows whole (never a sliver of a cut note).
TEST_F(RegisterTest, AtTheFirstStartSizeALongNoteIsWholeWhereTheListScrollsTo) {
  const char kLongNote[] = "Weekly shopping for the family dinner and the whole week";
  static_assert(sizeof kLongNote - 1 == 56);
  const int payee = AddPayee("POS 4417XXXXXXXX1234 TESCO STORES 3217");
  const int repairs = AddCategory("Household Repairs", 0);
  Add(1, -123456789012, 1, "2024-03-02", repairs, payee, 0, kLongNote);
  Add(1, 98765432101, 0, "2024-03-03", fuel_, grocer_);
  ASSERT_TRUE(RebuildAllMonthlyBalances(store_.get()));
  TestMainDialog* main = Open();
  SelectAccount(1);
  SetPeriod("2024-03-01", "2024-03-31");
  ResizeToFirstStart(main);
  auto* list = dynamic_cast<LCocoaListViewImpl*>(Control(main, kIdRegister));
  ASSERT_TRUE(list && list->manager());
  ASSERT_TRUE(
      WaitFor([&] { return main->GetListRowCount(kIdRegister) == 2; }, 5000, [] { QApplication::processEvents(); }));
  QApplication::processEvents();
  QScrollBar* across = list->horizontalScrollBar();
  const int noteSection = kNote + 1;
  if (across->isVisible()) {
    const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    const int noteWidth = static_cast<int>(std::ceil(QFontMetricsF(list->font()).horizontalAdvance(kLongNote)));
    EXPECT_GE(list->header()->sectionSize(noteSection), noteWidth + margin);
    EXPECT_GE(across->maximum(), list->columnFloor(list->manager()->tableColumns[noteSection]));
  }
  EXPECT_FALSE(SaveScreenshot(main, "main-window-register-long-note").empty());
}

// At the first start's size (150 by 40 character cells) and at the
// narrowest (130 by 36) a month's register shows its payees and categories
// whole: the note gives way first, and the dates and amounts keep theirs.
// With amounts and balances in the billions the money columns are as wide
// as their widest figure, no wider, and at the first start's size the
// payees and categories still show whole, with no sideways scroll bar.
// Sorted by a narrow money column, its title stays whole beside the arrow
// (the screenshot checks every title against what the style draws).
TEST_F(RegisterTest, AtTheFirstStartAndTheNarrowestSizesPayeesAndCategoriesAreWhole) {
  struct Size {
    const char* name;
    double columns, rows;  // character cells
  };
  struct Book {
    const char* name;
    const char* payees[3];  // the income's, then two for the payments
    const char* categories[2];
    int64_t scale;            // multiplies every amount
    int64_t startingBalance;  // in cents
    std::vector<Size> sizes;
  } books[] = {
      {"ordinary amounts",
       {"Employer Payroll", "Corner Grocery Market", "City Water Works"},
       {"Groceries", "Utilities"},
       1,
       1234500,  // $12,345.00
       {{"main-window-register-first-start", 150, 40}, {"main-window-register-minimum", 130, 36}}},
      {"amounts in the billions",
       {"Metropolitan Holdings", "Metro Transit Authority", "Riverside Home Center"},
       {"Transportation", "Home Repairs"},
       1000000,
       -500604169333,  // -$5,006,041,693.33
       {{"main-window-register-first-start-billions", 150, 40}}},
  };
  for (const Book& book : books) {
    SCOPED_TRACE(book.name);
    Exec("DELETE FROM Transactions");
    const int employer = AddPayee(book.payees[0]);
    const int first = AddPayee(book.payees[1]);
    const int second = AddPayee(book.payees[2]);
    const int categories[] = {AddCategory(book.categories[0], 0), AddCategory(book.categories[1], 0)};
    for (int day = 1; day <= 24; ++day) {
      const std::string date = "2026-12-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
      if (day % 8 == 0)
        Add(1, 345000 * book.scale, 0, date.c_str(), 0, employer, 0, "December salary and holiday bonus");
      else
        Add(1, -(1999 + 37 * day) * book.scale, 1, date.c_str(), day % 2 ? categories[day % 4 / 2] : 0,
            day % 3 ? first : second, 0, "Weekly shopping for the family dinner");
    }
    Exec("UPDATE Accounts SET AcctStartingBal = " + std::to_string(book.startingBalance) + " WHERE ID = 1");
    ASSERT_TRUE(RebuildAllMonthlyBalances(store_.get()));
    TestMainDialog* main = Open();
    SelectAccount(1);
    SetPeriod("2026-12-01", "2026-12-31");
    ASSERT_EQ(main->GetListRowCount(kIdRegister), 24);
    auto* list = dynamic_cast<LCocoaListViewImpl*>(Control(main, kIdRegister));
    ASSERT_NE(list, nullptr);
    QHeaderView* header = list->header();
    const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    // The widest text of the column to the pixel it reaches (a cell lays
    // its text out in fractions of a pixel and cuts what it cannot hold).
    auto widest = [&](int column) {
      int width = 0;
      for (int row = 0; row < main->GetListRowCount(kIdRegister); ++row)
        width = std::max(width, static_cast<int>(std::ceil(
                                    QFontMetricsF(list->font())
                                        .horizontalAdvance(QString::fromStdString(Cell(kIdRegister, row, column))))));
      return width;
    };
    auto* impl = dynamic_cast<LCocoaListViewImpl*>(list);
    ASSERT_TRUE(impl && impl->manager());
    for (const Size& size : book.sizes) {
      SCOPED_TRACE(size.name);
      main->ResizeWindow(static_cast<int>(size.columns * main->fCharWidthPixels + 0.5),
                         static_cast<int>(size.rows * main->fCharHeightPixels + 0.5), false);
      ClickHeader(kPayment);
      main->WaitWhileOpen(50);
      ASSERT_EQ(header->sortIndicatorSection(), kPayment + 1);
      for (int column : {kPayee, kCategory})
        EXPECT_LE(widest(column) + margin, header->sectionSize(column + 1)) << "column " << column;
      // The money columns are as wide as their widest figure needs (or
      // their title beside the sort arrow), no wider.
      for (int column : {kPayment, kDeposit, kBalance}) {
        const int need =
            std::max(widest(column) + margin, impl->columnTitleWidth(impl->manager()->tableColumns[column + 1]));
        EXPECT_LE(need, header->sectionSize(column + 1)) << "column " << column;
        EXPECT_LE(header->sectionSize(column + 1), need + 1) << "column " << column;
      }
      // The balance stays in view; at the first start's size the list does
      // not scroll sideways.
      EXPECT_LE(header->sectionViewportPosition(kBalance + 1) + header->sectionSize(kBalance + 1),
                list->viewport()->width());
      if (size.columns >= 150) {
        EXPECT_LE(header->length(), list->viewport()->width());
        EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
      }
      EXPECT_FALSE(SaveScreenshot(main, size.name).empty());
    }
  }
}

// At the first start's size, with the long date format ("26 September
// 2026") or a short one, and with ordinary payees or those of an imported
// bank statement (upper-case names with card numbers and places, as long as
// a statement's payee field holds), the register shows every date, payee,
// category and amount whole, and every title whole beside the sort arrow,
// sorted by any column. The date column is as wide as its widest date (or
// its title) needs, no wider. A payee too long for the window is cut, not
// the amounts: the note has given way first (beyond the right edge, where
// the list scrolls to, it shows whole), the amounts stay whole in view, and
// the payee gives up only what is missing for the balance to end at the
// right edge, so the category beside it stays whole.
TEST_F(RegisterTest, WithAnyDateFormatAndBankPayeesDatesPayeesAndCategoriesAreWhole) {
  const std::vector<const char*> ordinary = {"Corner Grocery Market", "City Water Works", "Riverside Home Center",
                                             "Employer Payroll"};
  // A statement's payee field holds 32 characters.
  const std::vector<const char*> bank = {"POS 4417XXXXXXXX1234 TESCO 3217", "SAINSBURYS S/MKTS LONDON GB",
                                         "DD BRITISH GAS TRADING LTD 8500", "AMZNMKTPLACE*2K4HT8 AMAZON.CO.UK",
                                         "FP ACME WIDGETS PAYROLL SEP 26"};
  std::vector<const char*> overlong = bank;
  overlong.insert(overlong.begin(), "POS PURCHASE 4417XXXXXXXX1234 TESCO STORES 3217 LONDON GB WEST END BRANCH");
  struct Case {
    const char* name;  // of the screenshot
    int format, order;
    const char* separator;
    const char* shown;                       // 2026-09-26
    const std::vector<const char*>* payees;  // the last one the income's
    bool payeesWhole;
  } cases[] = {
      {"main-window-register-long-dates", 0, 1, " ", "26 September 2026", &ordinary, true},
      {"main-window-register-long-dates-bank-payees", 0, 1, " ", "26 September 2026", &bank, true},
      {"main-window-register-short-dates-bank-payees", 3, 1, ".", "26.09.26", &bank, true},
      {"main-window-register-long-dates-overlong-payee", 0, 1, " ", "26 September 2026", &overlong, false},
  };
  std::map<std::string, int> payeeIds;
  const int categories[] = {0, AddCategory("Groceries", 0), food_};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Exec("DELETE FROM Transactions");
    const std::vector<const char*>& payees = *c.payees;
    for (const char* payee : payees)
      if (!payeeIds.count(payee)) payeeIds[payee] = AddPayee(payee);
    for (int day = 1; day <= 28; ++day) {
      const std::string date = "2026-09-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
      const bool pay = day % 7 == 0;
      Add(1, pay ? 250000 : -(1999 + 37 * day), pay ? 0 : 1, date.c_str(), categories[day % 3],
          payeeIds[payees[pay ? payees.size() - 1 : day % (payees.size() - 1)]], 0,
          "Card transaction imported from the statement");
    }
    ASSERT_TRUE(RebuildAllMonthlyBalances(store_.get()));
    Exec("UPDATE Misc SET PrintedDateFormat = " + std::to_string(c.format) + ", PrintedDateOrder = " +
         std::to_string(c.order) + ", PrintedDateSeparator = '" + c.separator + "' WHERE ID = 'Options'");
    TestMainDialog* main = Open();
    main->ResizeWindow(static_cast<int>(150 * main->fCharWidthPixels + 0.5),
                       static_cast<int>(40 * main->fCharHeightPixels + 0.5), false);
    SelectAccount(1);
    SetPeriod("2026-09-01", "2026-09-30");
    ASSERT_EQ(main->GetListRowCount(kIdRegister), 28);
    ASSERT_EQ(Cell(kIdRegister, 25, kDate), c.shown);
    auto* list = dynamic_cast<LCocoaListViewImpl*>(Control(main, kIdRegister));
    ASSERT_NE(list, nullptr);
    auto* view = dynamic_cast<LCocoaListViewImpl*>(list);
    ASSERT_NE(view, nullptr);
    QHeaderView* header = list->header();
    const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    auto width = [&](const std::string& text) {
      return static_cast<int>(std::ceil(QFontMetricsF(list->font()).horizontalAdvance(QString::fromStdString(text))));
    };
    // What the section leaves its title beside the sort arrow, as the style
    // draws it, beyond the title's own width.
    auto titleRoom = [&](int section) {
      QStyleOptionHeader option;
      option.initFrom(header);
      option.rect = QRect(0, 0, header->sectionSize(section), header->height());
      option.text = header->model()->headerData(section, Qt::Horizontal).toString();
      option.state |= QStyle::State_Horizontal;
      option.orientation = Qt::Horizontal;
      if (header->isSortIndicatorShown() && header->sortIndicatorSection() == section)
        option.sortIndicator = header->sortIndicatorOrder() == Qt::AscendingOrder ? QStyleOptionHeader::SortDown
                                                                                  : QStyleOptionHeader::SortUp;
      return header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header).width() -
             header->fontMetrics().horizontalAdvance(option.text);
    };
    for (int sorted : {kPayment, kDate, kCategory, kBalance}) {
      SCOPED_TRACE("sorted by column " + std::to_string(sorted));
      ClickHeader(sorted);
      main->WaitWhileOpen(50);
      ASSERT_EQ(header->sortIndicatorSection(), sorted + 1);
      int widestDate = 0;
      bool payeesWhole = true;
      for (int row = 0; row < 28; ++row) {
        for (int column : {kDate, kCategory, kPayment, kDeposit, kBalance}) {
          const std::string text = Cell(kIdRegister, row, column);
          EXPECT_LE(width(text) + margin, header->sectionSize(column + 1))
              << "column " << column << ", row " << row << ": " << text;
        }
        const std::string payee = Cell(kIdRegister, row, kPayee);
        const bool whole = width(payee) + margin <= header->sectionSize(kPayee + 1);
        EXPECT_TRUE(whole || !c.payeesWhole) << "row " << row << ": " << payee;
        payeesWhole = payeesWhole && whole;
        widestDate = std::max(widestDate, width(Cell(kIdRegister, row, kDate)));
      }
      EXPECT_EQ(payeesWhole, c.payeesWhole);
      // The date column no wider than its widest date or its title needs.
      const int titleNeed = header->sectionSize(kDate + 1) - titleRoom(kDate + 1);
      EXPECT_LE(header->sectionSize(kDate + 1), std::max(widestDate + margin, titleNeed) + 1);
      for (int t = 1; t < header->count(); ++t) {
        if (!header->isSectionHidden(t) && header->sectionSize(t) > 0) {
          EXPECT_GE(titleRoom(t), 0) << "the title of section " << t << " beside the sort arrow";
        }
      }
      // The amounts end in view; when the payee is cut, the note has given
      // way first: the balance ends at the right edge, and the note beyond
      // it, where the list scrolls to, shows whole.
      const int balanceEnd = header->sectionViewportPosition(kBalance + 1) + header->sectionSize(kBalance + 1);
      EXPECT_LE(balanceEnd, list->viewport()->width());
      if (!c.payeesWhole) {
        EXPECT_GE(header->sectionSize(kNote + 1), view->columnNeed(view->manager()->tableColumns[kNote + 1]));
        EXPECT_EQ(balanceEnd, list->viewport()->width());
      }
    }
    EXPECT_FALSE(SaveScreenshot(main, c.name).empty());
    main_.reset();
  }
  ResetLocaleDatePatternForTesting();
}

TEST_F(RegisterTest, LiabilityChargesGrowTheBalanceUnderCharge) {
  const std::string charge = Add(3, -2000, 1, "2024-05-01");
  Add(3, 500, 0, "2024-05-02");
  ASSERT_TRUE(RebuildAllMonthlyBalances(store_.get()));
  TestMainDialog* main = Open();
  SelectAccount(3);
  SetPeriod("2024-05-01", "2024-05-31");
  ASSERT_EQ(main->GetListRowCount(kIdRegister), 2);
  EXPECT_EQ(Cell(kIdRegister, 0, kPayment), "$20.00");
  EXPECT_EQ(Cell(kIdRegister, 0, kBalance), "$20.00");
  EXPECT_EQ(Cell(kIdRegister, 1, kDeposit), "$5.00");
  EXPECT_EQ(Cell(kIdRegister, 1, kBalance), "$15.00");
  EXPECT_EQ(Cell(kIdRegister, 0, kBalance), Money(SqlBalanceAfter(charge)));
}

TEST_F(RegisterTest, PeriodSelectorSetsThePickers) {
  Add(1, -100, 1, "2023-06-15");
  Add(1, -100, 1, "2024-02-10");
  ASSERT_TRUE(RebuildAllMonthlyBalances(store_.get()));
  TestMainDialog* main = Open();
  auto pickers = [this] {
    char from[kShortTextSize], to[kShortTextSize];
    FormatDate(main_->GetDateTime(kIdStartDate), from);
    FormatDate(main_->GetDateTime(kIdEndDate), to);
    return std::string(from) + " " + to;
  };
  char today[kShortTextSize];
  FormatDate(std::time(nullptr), today);
  SelectAccount(1);
  main->SelectPullDownItem(kIdPeriodSelector, 0);  // All: the first date up to now
  main->SendCommand(kCmdPeriodSelected);
  EXPECT_EQ(pickers(), std::string("2023-06-15 ") + today);
  EXPECT_EQ(main->GetListRowCount(kIdRegister), 2);
  SelectAccount(2);  // All for an account without transactions: today
  main->SendCommand(kCmdPeriodSelected);
  EXPECT_EQ(pickers(), std::string(today) + " " + today);
  SelectAccount(brokerage_);  // the same for an investment account
  main->SendCommand(kCmdPeriodSelected);
  EXPECT_EQ(pickers(), std::string(today) + " " + today);
  main->SelectPullDownItem(kIdPeriodSelector, 11);  // Last Year
  main->SendCommand(kCmdPeriodSelected);
  time_t first = 0, last = 0;
  GetDatePreset(11, &first, &last);
  char a[kShortTextSize], b[kShortTextSize];
  FormatDate(first, a);
  FormatDate(last, b);
  EXPECT_EQ(pickers(), std::string(a) + " " + b);
  // The period chosen last comes back at the next start: All, with the
  // first account's whole history.
  main->SelectPullDownItem(kIdPeriodSelector, 0);
  main->SendCommand(kCmdPeriodSelected);
  main = Open();
  EXPECT_EQ(main->GetPullDownSelection(kIdPeriodSelector), 0);
  SelectAccount(1);
  EXPECT_EQ(pickers(), std::string("2023-06-15 ") + today);
  EXPECT_EQ(main->GetListRowCount(kIdRegister), 2);
  // A date chosen in a picker makes the period a custom one; the next start
  // shows the last month again.
  SetPeriod("2024-01-01", "2024-03-31");
  EXPECT_EQ(main->GetPullDownSelection(kIdPeriodSelector), 1);
  main = Open();
  EXPECT_EQ(main->GetPullDownSelection(kIdPeriodSelector), 1);
  const time_t now = std::time(nullptr);
  char monthAgo[kShortTextSize];
  FormatDate(AddMonths(&now, -1), monthAgo);
  EXPECT_EQ(pickers(), std::string(monthAgo) + " " + today);
}

// The account chosen last comes back at the next start: written to the
// preferences once the event loop turns after the click, or when the
// window closes before it has.
TEST_F(RegisterTest, TheAccountChosenLastComesBackAtTheNextStart) {
  Open();
  const struct {
    int account;
    bool loopTurns;  // the event loop turns before the window closes
  } kChoices[] = {{3, false}, {2010, true}, {1, true}, {brokerage_, false}};
  for (const auto& choice : kChoices) {
    SelectAccount(choice.account);
    ASSERT_EQ(main_->AccountID(), choice.account);
    if (choice.loopTurns) {
      QApplication::processEvents();
      EXPECT_EQ(GetProfileInt("Settings", kAccountPreference, 0), choice.account);
    }
    EXPECT_EQ(Open()->AccountID(), choice.account);
  }
}

TEST_F(RegisterTest, InvestmentListShowsSharesAndRunningCash) {
  LInvestmentsTable investments(store_.get());
  LSecuritiesTable securities(store_.get());
  char security[kShortTextSize], key[kShortTextSize];
  ASSERT_TRUE(securities.AddSecurity(security, "Acme Widgets Inc", "ACME", 1250));
  ASSERT_TRUE(investments.AddInvestment(key, {.nAccount = brokerage_,
                                              .szNote = "first\nbuy",
                                              .szDate = "2024-02-01",
                                              .bCleared = true,
                                              .nSecurity = std::atoi(security),
                                              .nShares = 10,
                                              .nPricePaid = 1250,
                                              .nTotalCost = -12500}));
  ASSERT_TRUE(investments.AddInvestment(key, {.nAccount = brokerage_,
                                              .szDate = "2024-02-15",
                                              .nType = 2,
                                              .nSecurity = std::atoi(security),
                                              .nShares = 3,
                                              .nTotalCost = -4000}));
  TestMainDialog* main = Open();
  SelectAccount(brokerage_);
  main->SelectPullDownItem(kIdPeriodSelector, 0);
  main->SendCommand(kCmdPeriodSelected);
  EXPECT_TRUE(main->IsInvestmentAccount());
  EXPECT_EQ(main->ListID(), kIdInvestmentList);
  EXPECT_TRUE(Control(main, kIdInvestmentList)->isVisible());
  EXPECT_FALSE(Control(main, kIdRegister)->isVisible());
  ASSERT_EQ(main->GetListRowCount(kIdInvestmentList), 2);
  const std::vector<std::string> first = {Shown("2024-02-01"), "Buy",      "Acme Widgets Inc", "10",
                                          "-$125.00",          "-$125.00", "$4,875.00",        "firstbuy"};
  const std::vector<std::string> second = {Shown("2024-02-15"), "Dividend", "Acme Widgets Inc", "13", "", "$40.00",
                                           "$4,915.00",         ""};
  for (int c = 1; c <= 8; ++c) {
    EXPECT_EQ(Cell(kIdInvestmentList, 0, c), first[static_cast<size_t>(c - 1)]) << c;
    EXPECT_EQ(Cell(kIdInvestmentList, 1, c), second[static_cast<size_t>(c - 1)]) << c;
  }
  EXPECT_TRUE(main->IsListRowChecked(kIdInvestmentList, 0));
  // The side panel: the starting balance with the cash of the rows.
  EXPECT_STREQ(main->explorerBar.FindItem(main->sidePanel.PanelCommandOfAccount(brokerage_))->szText,
               "Brokerage: $4,915.00");
  Screenshot("main-window-investments");
  // Back in a bank account, the sorter's money columns are the register's.
  SelectAccount(1);
  std::vector<int> columns;
  for (const LIntList* n = main->lstAmountColumns.pHead; n; n = n->pNext) columns.push_back(n->nValue);
  EXPECT_EQ(columns, (std::vector<int>{kPayment, kDeposit, kBalance}));
}

TEST_F(RegisterTest, SidePanelShowsTheStoreBalancesAndTotals) {
  WriteCheckingHistory();
  Add(3, -30000, 1, "2024-04-01");
  ASSERT_TRUE(RebuildAllMonthlyBalances(store_.get()));
  LAccountsTable accounts(store_.get());
  ASSERT_TRUE(accounts.UpdateAllCurrentBalances());
  TestMainDialog* main = Open();
  int64_t assets = 0, liabilities = 0;
  const std::string rows = Sql(UserDataFile(),
                               "SELECT a.ID, a.AcctName, a.AcctCurrentBal, t.Asset FROM Accounts a JOIN "
                               "AccountTypes t ON t.ID = a.AcctType WHERE a.Deleted = 0 AND a.AcctType <> 4;");
  int checked = 0;
  for (size_t at = 0; at < rows.size();) {
    const size_t end = rows.find('\n', at);
    const std::string line = rows.substr(at, end - at);
    at = end == std::string::npos ? rows.size() : end + 1;
    std::vector<std::string> f;
    for (size_t p = 0, q; (q = line.find('|', p)) != std::string::npos || p <= line.size(); p = q + 1) {
      f.push_back(line.substr(p, q == std::string::npos ? std::string::npos : q - p));
      if (q == std::string::npos) break;
    }
    ASSERT_EQ(f.size(), 4u) << line;
    const int64_t balance = std::stoll(f[2]);
    (f[3] == "0" ? liabilities : assets) += balance;
    const LExplorerBarItem* item = main->explorerBar.FindItem(main->sidePanel.PanelCommandOfAccount(std::stoi(f[0])));
    ASSERT_NE(item, nullptr) << f[1];
    EXPECT_EQ(std::string(item->szText), f[1] + ": " + Money(balance));
    ++checked;
  }
  EXPECT_EQ(checked, 4);
  assets += 500000;  // the brokerage's cash
  EXPECT_EQ(std::string(main->explorerBar.FindItem(2083)->szText), "Assets: " + Money(assets));
  EXPECT_EQ(std::string(main->explorerBar.FindItem(2084)->szText), "Liabilities: $300.00");
  EXPECT_EQ(liabilities, 30000);
  // Both kinds of account exist: no offer to add one.
  EXPECT_FALSE(main->explorerBar.FindItem(2002) && main->explorerBar.FindItem(2002)->bVisible);
  EXPECT_FALSE(main->explorerBar.FindItem(2021) && main->explorerBar.FindItem(2021)->bVisible);
  EXPECT_STREQ(main->statusBar.parts[1].szText, "Last reconciled: -");
}

// The side panel is as wide as its titles and actions need in the fonts of
// the display, whatever the character cell the window is laid out in: the
// cell of the real system font, or a narrower or wider fixed one.
TEST_F(RegisterTest, SidePanelShowsEveryTitleAndActionWhole) {
  WriteCheckingHistory();
  struct Cell {
    float width, height;  // 0 measures the system font
    const char* name;
  };
  for (const Cell& cell : {Cell{0, 0, "main-window-panel-system-cell"}, Cell{6, 17, "main-window-panel-narrow-cell"},
                           Cell{8, 17, "main-window-panel-wide-cell"}}) {
    SCOPED_TRACE(cell.name);
    main_.reset();
    SetSystemFontCharSizeForTesting(cell.width, cell.height);
    TestMainDialog* main = Open();
    main->WaitWhileOpen(50);
    // A window too narrow for the whole panel and the register's columns at
    // their narrowest (the wide cell on this 800-point screen) narrows the
    // panel, which then cuts its longest actions; it stays at least half
    // as wide as it would be.
    const int panel = Control(main, kIdSidePanel)->width();
    const bool gaveWay = panel * Scale() < main->explorerBar.nIdealWidth;
    if (gaveWay) {
      EXPECT_GE(2 * panel * Scale(), main->explorerBar.nIdealWidth);
    }
    int shown = 0;
    for (LExplorerBarTopic* topic = main->explorerBar.topics.pHead; topic; topic = topic->pNext) {
      if (!topic->bVisible) continue;
      EXPECT_LE(topic->NeededWidth(), topic->width) << topic->szTitle;
      for (LExplorerBarItem* item = topic->items.pHead; item && !topic->bCollapsed; item = item->pNext) {
        if (!item->bVisible) continue;
        if (!gaveWay) {
          EXPECT_LE(item->NeededWidth(), item->width) << item->szText;
        }
        ++shown;
      }
    }
    EXPECT_GT(shown, 10);
    EXPECT_FALSE(SaveScreenshot(main, cell.name).empty());
  }
  SetSystemFontCharSizeForTesting(8, 17);
}

TEST_F(RegisterTest, PanelItemsOfAccountKeysOf1000AndMoreSelectTheirAccount) {
  TestMainDialog* main = Open();
  const int command = main->sidePanel.PanelCommandOfAccount(2010);
  EXPECT_GE(command, kFirstPanelAccountCommand);
  EXPECT_LE(command, kLastPanelAccountCommand);
  LExplorerBarItem* item = main->explorerBar.FindItem(command);
  ASSERT_NE(item, nullptr);
  EXPECT_STREQ(item->szText, "Travel Fund: $250.00");
  // The report item 2010 stays the report's.
  ASSERT_NE(main->explorerBar.FindItem(2010), nullptr);
  EXPECT_STREQ(main->explorerBar.FindItem(2010)->szText, "Account Activity");
  SelectAccount(1);
  ASSERT_EQ(main->AccountID(), 1);
  // A click on the item.
  item->OnLButtonUp(1, 1);
  EXPECT_EQ(main->AccountID(), 2010);
  char selected[kShortTextSize];
  main->GetPullDownSelectedText(kIdAccountSelector, selected);
  EXPECT_STREQ(selected, "Travel Fund");
  // A command of the range that names no account selects nothing.
  main->SendCommand(kLastPanelAccountCommand);
  EXPECT_EQ(main->AccountID(), 2010);
  // A deleted account's item is hidden.
  store_->Exec("UPDATE Accounts SET Deleted = 1 WHERE ID = 2010");
  main->RefreshAccountsPanel();
  EXPECT_FALSE(main->explorerBar.FindItem(command)->bVisible);
}

// The Help menu's one extra link opens its page on the product web host;
// the other ids of the links' range, and a data command, open nothing.
TEST_F(RegisterTest, HelpLinksOpenTheirTopicAndOtherIdsDoNothingHere) {
  TestMainDialog* main = Open();
  const char* key = GetServiceHostKey(kServiceProductWeb);
  SetProfileString(kServicesSection, key, "www.example.test");
  RecordedOpener opened;
  for (int command : {9021, 9022, 9039, 2080}) main->SendCommand(command);
  DeleteProfileValue(kPreferenceCurrentUser, kServicesSection, key);
  EXPECT_EQ(opened.Wait(1), std::vector<std::string>{"https://www.example.test/personalfinance/tutorial.html"});
}

TEST_F(RegisterTest, EnableStatesFollowTheSelection) {
  WriteCheckingHistory();
  Add(1, 1000, 0, "2024-03-10", 0, 0, 0, kBalancingEntryNote);
  ASSERT_TRUE(RebuildAllMonthlyBalances(store_.get()));
  TestMainDialog* main = Open();

  // No account: the commands that need one are off and the panel hides its
  // account actions.
  main->ClearPullDown(kIdAccountSelector);
  main->SetCurrentAccount(0);
  main->OnUpdateControls();
  for (int command : {3004, 3006, 3009, 3018, 2082, 3010, 3011, 2010, 2018})
    EXPECT_FALSE(main->enabled[command]) << command;
  for (int command : {2010, 2018, 3009, 2085, 2086, 3006})
    EXPECT_FALSE(main->explorerBar.FindItem(command)->bVisible) << command;

  main->RefreshAccountSelector();
  SelectAccount(1);
  SetPeriod("2024-03-01", "2024-03-31");
  for (int command : {2010, 2018, 3009, 2085, 2086, 3006})
    EXPECT_TRUE(main->explorerBar.FindItem(command)->bVisible) << command;
  struct Case {
    const char* date;
    bool edit, remove, voids;
  } cases[] = {{"2024-03-02", false, false, false},  // reconciled
               {"2024-03-10", false, true, true},    // the balancing entry
               {"2024-03-08", false, true, false},   // void: edit stays on, void off
               {"2024-03-05", true, true, true}};
  cases[2].edit = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    const int row = main->FindListRow(kIdRegister, kDate, Shown(c.date).c_str(), 0);
    ASSERT_GE(row, 0);
    main->SelectListRow(kIdRegister, row);
    main->SendCommand(kCmdSelectionChanged);
    EXPECT_EQ(main->enabled[3002], c.edit);
    EXPECT_EQ(main->enabled[3017], c.remove);
    EXPECT_EQ(main->enabled[3008], c.voids);
    EXPECT_TRUE(main->enabled[3006]);
    EXPECT_TRUE(main->enabled[2082]);
  }

  // The context menu of the reconciled row offers to unreconcile it.
  main->SelectListRow(kIdRegister, main->FindListRow(kIdRegister, kDate, Shown("2024-03-02").c_str(), 0));
  std::map<std::string, bool> items;
  QTimer::singleShot(0, [&] {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    for (QAction* action : popup->actions())
      if (!action->isSeparator()) items[action->text().toStdString()] = action->isEnabled();
    popup->close();
  });
  main->ShowRegisterContextMenu();
  EXPECT_TRUE(items.count("Unreconcile Transaction"));
  EXPECT_FALSE(items["Edit Transaction"]);
  EXPECT_FALSE(items["Delete Transaction"]);
  EXPECT_TRUE(items["Find Transaction"]);

  // An investment account: no statement import, no reconciliation.
  SelectAccount(brokerage_);
  EXPECT_FALSE(main->enabled[3018]);
  EXPECT_FALSE(main->enabled[2082]);
  EXPECT_FALSE(main->explorerBar.FindItem(2082)->bVisible);
}

// The text prompt's stand-in: answers with the text of the test.
const char* gPromptAnswer = "";
bool AnswerPrompt(char text[], const char*, LNativeView, const char*, const char*, const char*, const char*) {
  CopyStringBounded(text, gPromptAnswer, kShortTextSize);
  return true;
}

// Runs the command while a message box is expected; the box's text and
// heading, or "" when none came.
std::string CommandAnswer(MainDialog* main, int command) {
  std::string text;
  EXPECT_TRUE(RunModalWith(
      [&] {
        main->SendCommand(command);
        return true;
      },
      {When([] { return OpenBox() != nullptr; },
            [&] {
              text = OpenBox()->text().toStdString() + "|" + OpenBox()->informativeText().toStdString();
              Click(OpenBox()->buttons().first());
            })}));
  return text;
}

TEST_F(RegisterTest, FindMatchesPayeeNoteNumberAndAmount) {
  WriteCheckingHistory();
  // A deleted transaction whose note would match, and a check number.
  Exec("UPDATE Transactions SET Deleted = 1 WHERE ID = " + Add(1, -4242, 1, "2024-03-10", 0, 0, 0, "gone for good"));
  Exec("UPDATE Transactions SET TransactionNumber = 'CHK-1042' WHERE Amount = 7500");
  TestMainDialog* main = Open();
  struct Case {
    const char* text;
    bool found;
  } cases[] = {{"station", true}, {"corner", true},  {"12.50", true},  {"$12.50", true},
               {"1,250", false},  {"savings", true}, {"$9.99", false}, {"", true}};
  const std::string fuel = Sql(UserDataFile(), "SELECT ID FROM Transactions WHERE Amount = -1250;");
  const std::string grocer = Sql(UserDataFile(), "SELECT ID FROM Transactions WHERE TransactionDate = '2024-01-10';");
  const std::string transfer = Sql(UserDataFile(), "SELECT ID FROM Transactions WHERE Account = 1 AND Amount = -5000;");
  EXPECT_TRUE(TransactionMatchesText(&main->profile, fuel.c_str(), "station"));
  EXPECT_TRUE(TransactionMatchesText(&main->profile, fuel.c_str(), "12.50"));
  EXPECT_TRUE(TransactionMatchesText(&main->profile, fuel.c_str(), "$12.50"));
  EXPECT_FALSE(TransactionMatchesText(&main->profile, fuel.c_str(), "grocer"));
  EXPECT_TRUE(TransactionMatchesText(&main->profile, grocer.c_str(), "corner grocer"));
  EXPECT_TRUE(TransactionMatchesText(&main->profile, grocer.c_str(), "old groceries"));
  EXPECT_TRUE(TransactionMatchesText(&main->profile, transfer.c_str(), "transfer to savings"));
  EXPECT_FALSE(TransactionMatchesText(&main->profile, "999999", ""));
  (void)cases;
  // Find over the register reads the account's matching keys in one pass:
  // the same keys as the test of each record, none of another account.
  const std::string keys = Sql(UserDataFile(), "SELECT ID FROM Transactions ORDER BY ID;");
  const struct {
    const char* text;
    bool any;  // some transaction of the account matches
  } searches[] = {
      {"station", true},        {"GROCER", true}, {"12.50", true}, {"$12.50", true},  {"transfer to savings", true},
      {"transfer from", false}, {"1", true},      {"zzz", false},  {"SAVINGS", true}, {"corner", true},
      {"up at", true},          {"chk-10", true}, {"9.99", true},  {"42.42", false},  {"gone for", false},
      {"caf\xc3\xa9", false},   {"$", true}};
  for (const auto& [text, any] : searches) {
    // The rows that may match tested whole at once, and one key at a time.
    for (size_t testedAtOnce : {LTransactionTextMatches::kTestedAtOnce, size_t{0}}) {
      LTransactionTextMatches matches(&main->profile, 1, text, testedAtOnce);
      std::istringstream lines(keys);
      int found = 0;
      for (std::string key; std::getline(lines, key);) {
        const bool ofAccount =
            Sql(UserDataFile(), ("SELECT Account FROM Transactions WHERE ID = " + key + ";").c_str()) == "1";
        EXPECT_EQ(matches.Contains(std::stoll(key)),
                  ofAccount && TransactionMatchesText(&main->profile, key.c_str(), text))
            << text << ", transaction " << key << ", tested at once " << testedAtOnce;
        found += matches.Contains(std::stoll(key));
      }
      EXPECT_EQ(found > 0, any) << text;
      // Nothing to walk when nothing matches (tested one key at a time: when
      // no row may match).
      if (any || testedAtOnce > 0) {
        EXPECT_EQ(matches.Empty(), !any) << text;
      }
    }
  }

  SelectAccount(1);
  SetPeriod("2024-01-01", "2024-03-31");
  SetTextPromptForTesting(AnswerPrompt);
  // A note written in capitals, found in lower case.
  gPromptAnswer = "  groceries ";
  // Command-F of the main key table.
  EXPECT_TRUE(main->OnKeyDown(LKey(0x10046, false)));
  EXPECT_STREQ(main->FindText(), "groceries");
  EXPECT_TRUE(main->CanFindNext());
  EXPECT_EQ(main->GetListFirstSelectedRow(kIdRegister), 0);
  // The row found is selected: Edit and Delete act on it, in the menu and
  // on the toolbar, at once and after the window has gone on.
  auto expectEditable = [main](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(main->GetListSelectedCount(kIdRegister), 1);
    EXPECT_TRUE(main->enabled[kCmdEdit]);
    EXPECT_TRUE(main->enabled[kCmdDelete]);
    EXPECT_TRUE(main->LToolBar::impl->isItemEnabled(kCmdEdit));
    EXPECT_TRUE(main->LToolBar::impl->isItemEnabled(kCmdDelete));
  };
  expectEditable("found");
  main->WaitWhileOpen(50);
  expectEditable("found, later");
  // Control-End in the register: the last row.
  auto* register_ = Control(main, kIdRegister);
  register_->setFocus();
  QTest::keyClick(register_, Qt::Key_End, Qt::ControlModifier);
  main->WaitWhileOpen(50);
  EXPECT_EQ(main->GetListFirstSelectedRow(kIdRegister), main->GetListRowCount(kIdRegister) - 1);
  expectEditable("Control-End");
  // The payee: the first row of the grocer, then the next ones.
  gPromptAnswer = "Grocer";
  main->SendCommand(kCmdFind);
  EXPECT_EQ(Cell(kIdRegister, main->GetListFirstSelectedRow(kIdRegister), kDate), Shown("2024-01-10"));
  main->SendCommand(kCmdFindNext);
  EXPECT_EQ(Cell(kIdRegister, main->GetListFirstSelectedRow(kIdRegister), kDate), Shown("2024-03-08"));
  main->SendCommand(kCmdFindNext);
  EXPECT_EQ(Cell(kIdRegister, main->GetListFirstSelectedRow(kIdRegister), kDate), Shown("2024-03-09"));
  EXPECT_EQ(CommandAnswer(main, 3007), "Search Complete|No more transactions matching \"Grocer\" could be found.");
  EXPECT_EQ(main->FindRow(), -1);
  // After the exhausted search, Find Next starts at the top again.
  main->SendCommand(kCmdFindNext);
  EXPECT_EQ(Cell(kIdRegister, main->GetListFirstSelectedRow(kIdRegister), kDate), Shown("2024-01-10"));
  // Blanks only: trimmed to nothing and reported, with the account searched.
  auto notFound = [](const char* text, int account) {
    const std::string name =
        Sql(UserDataFile(), "SELECT AcctName FROM Accounts WHERE ID = " + std::to_string(account) + ";");
    return "Find a transaction|No transactions matching \"" + std::string(text) +
           "\" were found. The account searched was \"" + name + "\".";
  };
  gPromptAnswer = "   ";
  EXPECT_EQ(CommandAnswer(main, 3006), notFound("", 1));
  EXPECT_FALSE(main->CanFindNext());
  // The grocer's rows are Checking's: searched in Savings, that account is named.
  SelectAccount(2);
  gPromptAnswer = "Grocer";
  EXPECT_EQ(CommandAnswer(main, 3006), notFound("Grocer", 2));
}

// Find over a register where more rows may match than are tested at once:
// the rows are tested as the walk reaches them, and Find and Find Next give
// the rows the test of each record gives, in the register's order.
TEST_F(RegisterTest, FindOverManyMatchingRowsGivesTheRowsInTurn) {
  const int many = static_cast<int>(LTransactionTextMatches::kTestedAtOnce) + 100;
  for (int i = 0; i < many; ++i) {
    char date[16];
    SNPrintf(date, sizeof date, "2024-%02d-%02d", 1 + i / 28 % 12, 1 + i % 28);
    // Every third row's note names the shop in capitals, every fifth is deleted.
    const std::string key = Add(1, -100 - i, 1, date, food_, grocer_, 0, i % 3 == 0 ? "BOOKSHOP visit" : "");
    if (i % 5 == 0) Exec("UPDATE Transactions SET Deleted = 1 WHERE ID = " + key);
  }
  TestMainDialog* main = Open();
  SelectAccount(1);
  SetPeriod("2024-01-01", "2024-12-31");
  SetTextPromptForTesting(AnswerPrompt);
  const struct {
    const char* text;
    int matching;  // rows of the register the test of each record accepts
  } cases[] = {{"grocer", many - (many + 4) / 5}, {"bookshop", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<int> expected;
    for (int row = 0; row < main->GetListRowCount(kIdRegister); ++row)
      if (TransactionMatchesText(&main->profile, Cell(kIdRegister, row, kRegisterColumnKey).c_str(), c.text))
        expected.push_back(row);
    if (c.matching) {
      EXPECT_EQ(static_cast<int>(expected.size()), c.matching);
    }
    ASSERT_GT(expected.size(), 2U);
    gPromptAnswer = c.text;
    main->SendCommand(kCmdFind);
    EXPECT_EQ(main->GetListFirstSelectedRow(kIdRegister), expected[0]);
    for (size_t next = 1; next < 3; ++next) {
      main->SendCommand(kCmdFindNext);
      EXPECT_EQ(main->GetListFirstSelectedRow(kIdRegister), expected[next]);
    }
  }
}

// Whatever moves the register's selection (the keys of the main window, Find,
// Find Next, a click) sets Edit and Delete of the menu and the toolbar at
// once. The keys go to the register as a person types them; each step starts
// from the reconciled row, on which both commands are off.
TEST_F(RegisterTest, EditAndDeleteFollowEveryWayTheRegisterSelectionMoves) {
  WriteCheckingHistory();
  TestMainDialog* main = Open();
  SelectAccount(1);
  SetPeriod("2024-03-01", "2024-03-31");
  SetTextPromptForTesting(AnswerPrompt);
  auto* register_ = dynamic_cast<LCocoaListViewImpl*>(Control(main, kIdRegister));
  ASSERT_NE(register_, nullptr);
  main->hWindow->activateWindow();
  register_->setFocus();
  const int reconciled = main->FindListRow(kIdRegister, kDate, Shown("2024-03-02").c_str(), 0);
  const int last = main->GetListRowCount(kIdRegister) - 1;
  ASSERT_GE(reconciled, 0);
  ASSERT_GT(last, reconciled);
  auto clickRow = [&](int row) {
    register_->scrollTo(register_->model()->index(row, kPayee));
    const QRect cell = register_->visualRect(register_->model()->index(row, kPayee));
    QTest::mouseClick(register_->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  };
  // As the X server types them: Ctrl and a letter give a control character.
  auto typeControl = [](Qt::Key key) {
    QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), key, QString(QChar(key - Qt::Key_A + 1)),
                        Qt::ControlModifier);
  };
  auto expectEditable = [&](bool editable) {
    EXPECT_EQ(main->enabled[kCmdEdit], editable);
    EXPECT_EQ(main->enabled[kCmdDelete], editable);
    EXPECT_EQ(main->LToolBar::impl->isItemEnabled(kCmdEdit), editable);
    EXPECT_EQ(main->LToolBar::impl->isItemEnabled(kCmdDelete), editable);
  };
  struct Case {
    const char* how;
    std::function<void()> move;
    int row;  // the row selected after the move
  } cases[] = {
      {"Ctrl+F",
       [&] {
         gPromptAnswer = "savings";
         typeControl(Qt::Key_F);
       },
       main->FindListRow(kIdRegister, kDate, Shown("2024-03-07").c_str(), 0)},
      {"Ctrl+G",
       [&] {
         gPromptAnswer = "grocer";
         main->SendCommand(kCmdFind);
         clickRow(reconciled);
         typeControl(Qt::Key_G);
       },
       main->FindListRow(kIdRegister, kDate, Shown("2024-03-09").c_str(), 0)},
      {"Ctrl+End", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier); }, last},
      {"End", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_End); }, last},
      {"Down", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); }, reconciled + 1},
      {"click", [&] { clickRow(last); }, last},
  };
  // Find on the row that is selected already: Find Next comes on all the same.
  clickRow(cases[0].row);
  main->WaitWhileOpen(20);
  EXPECT_FALSE(main->enabled[kCmdFindNext]);
  gPromptAnswer = "savings";
  typeControl(Qt::Key_F);
  EXPECT_EQ(main->GetListFirstSelectedRow(kIdRegister), cases[0].row);
  EXPECT_TRUE(main->enabled[kCmdFindNext]);
  expectEditable(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    ASSERT_GE(c.row, 0);
    clickRow(reconciled);
    main->WaitWhileOpen(20);
    ASSERT_EQ(main->GetListFirstSelectedRow(kIdRegister), reconciled);
    expectEditable(false);
    c.move();
    EXPECT_EQ(main->GetListFirstSelectedRow(kIdRegister), c.row);
    EXPECT_EQ(main->GetListSelectedCount(kIdRegister), 1);
    expectEditable(true);
    main->WaitWhileOpen(20);
    expectEditable(true);
  }
}

TEST_F(RegisterTest, FindInvestmentBySecurityName) {
  LInvestmentsTable investments(store_.get());
  LSecuritiesTable securities(store_.get());
  char acme[kShortTextSize], bolt[kShortTextSize], key[kShortTextSize];
  ASSERT_TRUE(securities.AddSecurity(acme, "Acme Widgets", "ACME", 1000));
  ASSERT_TRUE(securities.AddSecurity(bolt, "Bolt Motors", "BOLT", 1000));
  ASSERT_TRUE(investments.AddInvestment(key, {.nAccount = brokerage_,
                                              .szDate = "2024-02-01",
                                              .nSecurity = std::atoi(acme),
                                              .nShares = 1,
                                              .nPricePaid = 1000,
                                              .nTotalCost = -1000}));
  ASSERT_TRUE(investments.AddInvestment(key, {.nAccount = brokerage_,
                                              .szDate = "2024-02-02",
                                              .nSecurity = std::atoi(bolt),
                                              .nShares = 1,
                                              .nPricePaid = 1000,
                                              .nTotalCost = -1000}));
  TestMainDialog* main = Open();
  SelectAccount(brokerage_);
  SetPeriod("2024-01-01", "2024-12-31");
  SetTextPromptForTesting(AnswerPrompt);
  gPromptAnswer = "motors";
  main->SendCommand(kCmdFind);
  EXPECT_EQ(main->GetListFirstSelectedRow(kIdInvestmentList), 1);
  EXPECT_TRUE(InvestmentMatchesText(&main->profile, key, "$10.00"));
}

// A security deleted in the Securities window keeps its name on its rows of
// the investment list, and Find finds them by it.
TEST_F(RegisterTest, DeletedSecurityKeepsItsNameInTheInvestmentList) {
  LInvestmentsTable investments(store_.get());
  LSecuritiesTable securities(store_.get());
  char acme[kShortTextSize], key[kShortTextSize];
  ASSERT_TRUE(securities.AddSecurity(acme, "Acme Widgets", "ACME", 1000));
  ASSERT_TRUE(investments.AddInvestment(key, {.nAccount = brokerage_,
                                              .szDate = "2024-02-01",
                                              .nSecurity = std::atoi(acme),
                                              .nShares = 5,
                                              .nPricePaid = 1000,
                                              .nTotalCost = -5000}));
  ASSERT_TRUE(securities.DeleteSecurity(acme));
  TestMainDialog* main = Open();
  SelectAccount(brokerage_);
  SetPeriod("2024-01-01", "2024-12-31");
  ASSERT_EQ(main->GetListRowCount(kIdInvestmentList), 1);
  EXPECT_EQ(Cell(kIdInvestmentList, 0, 2), "Buy");
  EXPECT_EQ(Cell(kIdInvestmentList, 0, 3), "Acme Widgets");
  EXPECT_EQ(Cell(kIdInvestmentList, 0, 4), "5");
  EXPECT_TRUE(InvestmentMatchesText(&main->profile, key, "widgets"));
}

// What the login over the main window saw: how often it was asked, and
// whether the window held its data back while it was.
struct LoginSeen {
  int runs = 0;
  bool locked = false;
};
// Answers the login dialog over the main window: the book's password and
// OK (accept), or Cancel.
Step AnswerLogin(MainDialog* main, bool accept, LoginSeen* seen) {
  return When([] { return dynamic_cast<LLoginDialog*>(ModalWindow()) != nullptr; },
              [main, accept, seen] {
                ++seen->runs;
                seen->locked = main->timers.bLoginPending && main->GetPullDownItemCount(kIdAccountSelector) <= 0 &&
                               !main->explorerBar.HasItem(kFirstPanelAccountCommand) &&
                               main->RefuseWhileLocked(kCmdSelectionChanged);
                LWindow* login = ModalWindow();
                if (accept) login->SetControlText(kIdLoginPassword, "secret");
                Click(Control(login, accept ? kCmdOK : kCmdCancel));
              });
}

// All rows of the register, a line per row.
std::vector<std::string> RegisterRows(MainDialog* main) {
  std::vector<std::string> rows;
  for (int r = 0; r < main->GetListRowCount(kIdRegister); ++r) {
    std::string line;
    for (int c = kKey; c <= kNote; ++c) {
      char text[kShortTextSize];
      main->GetListItemText(kIdRegister, r, c, text);
      line += std::string(text) + "|";
    }
    rows.push_back(line + (main->IsListRowChecked(kIdRegister, r) ? "C" : ""));
  }
  return rows;
}

// A long register is filled whole as soon as the account is chosen and
// drawn once by the events already posted, its last row in view; another
// account chosen then is the one shown.
TEST_F(RegisterTest, LongRegisterIsShownWholeAtOnce) {
  WriteCheckingHistory();
  // Two rows a day over 2023 with some cleared, then the history of 2024.
  for (int day = 0; day < 170; ++day) {
    char date[kShortTextSize];
    std::snprintf(date, sizeof date, "2023-%02d-%02d", 1 + day / 15, 1 + day % 15);
    Add(1, -100 - day, 1, date, food_, grocer_, 0, "daily");
    const std::string key = Add(1, 50 + day, 0, date, 0, 0, 0, "refund");
    Add(2, 10 + day, 0, date, 0, 0, 0, "interest");  // Savings is long too
    if (day % 3 == 0) Exec("UPDATE Transactions SET Cleared = 1 WHERE ID = " + key);
  }
  ASSERT_TRUE(RebuildAllMonthlyBalances(store_.get()));
  TestMainDialog* main = Open();
  SetPeriod("2023-01-01", "2024-12-31");
  SelectAccount(2);
  main->RefreshTransactionList();
  SelectAccount(1);
  main->RefreshTransactionList();
  const std::vector<std::string> whole = RegisterRows(main);
  ASSERT_GT(whole.size(), 300u);

  SelectAccount(2);
  for (int i = 0; i < 5; ++i) main->WaitWhileOpen(20);
  struct PaintCount : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      paints += event->type() == QEvent::Paint;
      return false;
    }
  } count;
  auto* view = static_cast<QAbstractItemView*>(main->GetListView(kIdRegister));
  QWidget* viewport = view->viewport();
  viewport->installEventFilter(&count);
  SelectAccount(1);
  EXPECT_EQ(RegisterRows(main), whole);  // before any event is delivered
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents();
  viewport->removeEventFilter(&count);
  EXPECT_EQ(count.paints, 1);
  const QModelIndex last = view->model()->index(static_cast<int>(whole.size()) - 1, 1);
  EXPECT_TRUE(viewport->rect().intersects(view->visualRect(last)));
  for (int i = 0; i < 5; ++i) main->WaitWhileOpen(20);
  EXPECT_EQ(RegisterRows(main), whole);
  Screenshot("register-long");

  SelectAccount(3);
  const std::vector<std::string> card = RegisterRows(main);
  for (int i = 0; i < 10; ++i) main->WaitWhileOpen(20);
  EXPECT_EQ(RegisterRows(main), card);
  EXPECT_LT(card.size(), 10u);
}

// A register of a few thousand rows is read whole when its account is
// chosen. One too long to read at once (here a lower limit) shows its
// first screen (its last rows, with their running balances) and its first
// rows; the worker starts reading the rows between once that screen is
// painted, and they come in their place without moving the columns, so
// that scrolling to the top shows the first rows with the book's balances,
// and a sort by another column waits for them.
TEST_F(RegisterTest, LongRegisterShowsItsFirstScreenBeforeTheRestIsRead) {
  WriteCheckingHistory();
  // 1,500 rows over 2023, three a day, some cleared, some void.
  Exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) "
      "INSERT INTO Transactions (ID, Account, Amount, PayAccount, ReferencedAccount, ReferencedID, Category, "
      "TransactionDate, TransactionNumber, Cleared, Deleted, Void, TransactionType, Reconciled, "
      "SplitTransaction, Note) SELECT 20000 - i, 1, (i % 9 - 4) * 1234 + i, 0, 0, 0, 0, "
      "date('2023-01-01', '+' || (i / 5) || ' days'), '', i % 4 = 0, 0, i % 37 = 0, "
      "CASE WHEN i % 9 >= 4 THEN 0 ELSE 1 END, 0, 0, 'row ' || i FROM n");
  // A payment between the ends wider than any at the ends.
  Exec("UPDATE Transactions SET Amount = -987654321012, Void = 0 WHERE ID = 19250");
  const QString widePayment = QStringLiteral("$9,876,543,210.12");
  ASSERT_TRUE(RebuildAllMonthlyBalances(store_.get()));
  // The worker waits until the test lets it read.
  std::atomic<bool> release{false};
  SetRegisterReadHoldForTesting([&release](LTaskContext* task) {
    while (!release.load() && !task->Wait(5)) {
    }
  });
  struct Unhold {
    ~Unhold() { SetRegisterReadHoldForTesting(nullptr); }
  } unhold;
  TestMainDialog* main = Open();
  // "key|balance" of every row by a plain sum over the data file.
  std::vector<std::string> expected;
  {
    std::stringstream lines(
        Sql(UserDataFile(),
            "SELECT t.ID || '|' || (a.AcctStartingBal + SUM(CASE WHEN IFNULL(t.Void, 0) = 0 THEN t.Amount "
            "ELSE 0 END) OVER (ORDER BY t.TransactionDate, t.ID)) FROM Transactions t JOIN Accounts a ON "
            "a.ID = t.Account WHERE t.Account = 1 AND t.Deleted = 0 ORDER BY t.TransactionDate, t.ID;"));
    for (std::string line; std::getline(lines, line);) {
      const size_t bar = line.find('|');
      expected.push_back(line.substr(0, bar) + "|" + Money(std::stoll(line.substr(bar + 1))));
    }
  }
  const std::string cleared = Sql(UserDataFile(),
                                  "SELECT group_concat(ID) FROM (SELECT ID FROM Transactions "
                                  "WHERE Account = 1 AND Deleted = 0 AND Cleared = 1 ORDER BY ID);");
  ASSERT_GT(expected.size(), 1500u);

  // Read whole at once, with no worker.
  SetPeriod("2023-01-01", "2024-12-31");
  SelectAccount(1);
  EXPECT_TRUE(main->registerController.registerModel.IsComplete());
  EXPECT_EQ(main->GetListRowCount(kIdRegister), static_cast<int>(expected.size()));
  EXPECT_EQ(Cell(kIdRegister, static_cast<int>(expected.size()) / 2, kKey) + "|" +
                Cell(kIdRegister, static_cast<int>(expected.size()) / 2, kBalance),
            expected[expected.size() / 2]);
  main->WaitWhileOpen(20);
  EXPECT_FALSE(main->registerController.registerReader.IsReading());

  main->registerController.nRegisterRowsReadWhole = 500;
  SelectAccount(2);
  SelectAccount(1);
  auto* view = dynamic_cast<LCocoaListViewImpl*>(Control(main, kIdRegister));
  ASSERT_NE(view, nullptr);
  // The worker waits for the first screen's paint.
  EXPECT_FALSE(main->registerController.registerReader.IsReading());
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents();
  for (int i = 0; i < 50 && !main->registerController.registerReader.IsReading(); ++i) main->WaitWhileOpen(10);
  EXPECT_TRUE(main->registerController.registerReader.IsReading());
  auto shown = [&](int row) { return Cell(kIdRegister, row, kKey) + "|" + Cell(kIdRegister, row, kBalance); };
  // The rows in view, as "key|balance".
  auto inView = [&](int* first) {
    main->WaitWhileOpen(10);
    const int top = view->indexAt(QPoint(4, 2)).row();
    int bottom = view->indexAt(QPoint(4, view->viewport()->height() - 2)).row();
    if (bottom < 0) bottom = main->GetListRowCount(kIdRegister) - 1;
    *first = top;
    std::vector<std::string> rows;
    for (int row = top; row >= 0 && row <= bottom; ++row) rows.push_back(shown(row));
    return rows;
  };
  auto expectedFrom = [&](int first, size_t count) {
    return std::vector<std::string>(expected.begin() + first, expected.begin() + first + static_cast<int>(count));
  };
  // Marks as "key,key,..." of the checked rows, by key.
  auto checked = [&] {
    std::vector<int64_t> keys;
    for (int row = 0; row < main->GetListRowCount(kIdRegister); ++row)
      if (main->IsListRowChecked(kIdRegister, row)) keys.push_back(std::stoll(Cell(kIdRegister, row, kKey)));
    std::sort(keys.begin(), keys.end());
    std::string out;
    for (int64_t key : keys) out += (out.empty() ? "" : ",") + std::to_string(key);
    return out;
  };

  // Before the rest is read: as many rows as the book's, the last in view
  // with the right keys and balances, a row between them not read.
  ASSERT_EQ(main->GetListRowCount(kIdRegister), static_cast<int>(expected.size()));
  EXPECT_FALSE(main->registerController.registerModel.IsComplete());
  int first = -1;
  std::vector<std::string> screen = inView(&first);
  ASSERT_GT(screen.size(), 5u);
  EXPECT_EQ(first + static_cast<int>(screen.size()), static_cast<int>(expected.size()));
  EXPECT_EQ(screen, expectedFrom(first, screen.size()));
  EXPECT_EQ(Cell(kIdRegister, static_cast<int>(expected.size()) / 2, kKey), "");
  EXPECT_FALSE(main->registerController.registerModel.IsComplete());
  Screenshot("register-long-ends");
  QHeaderView* header = view->header();
  EXPECT_LT(header->sectionSize(kPayment + 1), view->fontMetrics().horizontalAdvance(widePayment));
  std::vector<int> widths;
  for (int column = 0; column < header->count(); ++column) widths.push_back(header->sectionSize(column));

  // The rest is read: scrolled to the top, the first rows show with their
  // balances; every row is the book's.
  release = true;
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
  for (int i = 0; i < 500 && !main->registerController.registerModel.IsComplete(); ++i) main->WaitWhileOpen(10);
  ASSERT_TRUE(main->registerController.registerModel.IsComplete());
  screen = inView(&first);
  EXPECT_EQ(first, 0);
  ASSERT_GT(screen.size(), 5u);
  EXPECT_EQ(screen, expectedFrom(0, screen.size()));
  std::vector<std::string> all;
  for (int row = 0; row < main->GetListRowCount(kIdRegister); ++row) all.push_back(shown(row));
  EXPECT_EQ(all, expected);
  EXPECT_EQ(checked(), cleared);
  // The columns keep their widths when the rows come, but for a text wider
  // than its column: the payment column grows to hold the wide payment
  // whole (the spare width the others had gives way), and the date column,
  // which nothing widened, stays as it was.
  main->WaitWhileOpen(20);
  int wideRow = -1;
  for (int row = 0; row < main->GetListRowCount(kIdRegister) && wideRow < 0; ++row)
    if (Cell(kIdRegister, row, kKey) == "19250") wideRow = row;
  ASSERT_GE(wideRow, 0);
  EXPECT_EQ(Cell(kIdRegister, wideRow, kPayment), widePayment.toStdString());
  EXPECT_GE(header->sectionSize(kPayment + 1), view->fontMetrics().horizontalAdvance(widePayment));
  std::vector<int> widthsAfter;
  for (int column = 0; column < header->count(); ++column) widthsAfter.push_back(header->sectionSize(column));
  EXPECT_EQ(widthsAfter[kDate + 1], widths[kDate + 1]);

  // Chosen again and sorted by payee while the rest is still held: the sort
  // waits for every row.
  release = false;
  SelectAccount(2);
  SelectAccount(1);
  EXPECT_FALSE(main->registerController.registerModel.IsComplete());
  // The worker is let go when the list asks for every row, not before.
  bool completeWhenAsked = true;
  const std::function<void()> beforeReadingAll = main->registerController.registerCells.fnBeforeReadingAll;
  main->registerController.registerCells.fnBeforeReadingAll = [&] {
    completeWhenAsked = main->registerController.registerModel.IsComplete();
    release = true;
    beforeReadingAll();
  };
  ClickHeader(kNote);
  main->registerController.registerCells.fnBeforeReadingAll = beforeReadingAll;
  EXPECT_FALSE(completeWhenAsked);
  EXPECT_TRUE(main->registerController.registerModel.IsComplete());
  const std::vector<std::string> notes = Column(kNote);
  ASSERT_EQ(notes.size(), expected.size());
  EXPECT_TRUE(std::is_sorted(notes.begin(), notes.end(), [](const std::string& a, const std::string& b) {
    return CompareNatural(a.c_str(), b.c_str()) < 0;
  }));
  const std::vector<std::string> keys = Column(kKey);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), ""), 0);
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), expected.size());
  EXPECT_EQ(checked(), cleared);
}

// A register too long to read at once has as many rows as the book holds
// in its period (its count taken from the month cache's whole months and
// the rows of the months the period cuts): in periods of whole years, of
// cut months and of one day, after rows are added, moved to another month
// or account and deleted through the writers, and with the cache not whole
// yet (then counted from the rows).
TEST_F(RegisterTest, ALongRegisterHasAsManyRowsAsTheBookInEveryPeriod) {
  // 1,200 rows over 2023 and 2024, some void.
  Exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
      "INSERT INTO Transactions (ID, Account, Amount, PayAccount, ReferencedAccount, ReferencedID, Category, "
      "TransactionDate, TransactionNumber, Cleared, Deleted, Void, TransactionType, Reconciled, "
      "SplitTransaction, Note) SELECT 20000 + i, 1, i - 600, 0, 0, 0, 0, "
      "date('2023-01-01', '+' || (i * 7 / 12) || ' days'), '', 0, 0, i % 37 = 0, 1, 0, 0, 'row ' || i FROM n");
  ASSERT_TRUE(RebuildAllMonthlyBalances(store_.get()));
  // The rows between the ends stay unread: the count alone gives them.
  std::atomic<bool> release{false};
  SetRegisterReadHoldForTesting([&release](LTaskContext* task) {
    while (!release.load() && !task->Wait(5)) {
    }
  });
  struct Unhold {
    std::atomic<bool>* released;
    ~Unhold() {
      *released = true;
      SetRegisterReadHoldForTesting(nullptr);
    }
  } unhold{&release};
  TestMainDialog* main = Open();
  main->registerController.nRegisterRowsReadWhole = 100;
  LTransactionsTable transactions(store_.get());
  char key[kShortTextSize] = "";
  auto fields = [](int account, const char* date) {
    return LTransactionFields{.nAccount = account, .nAmount = -25, .szDate = date, .nType = kTransactionCheck};
  };
  const struct {
    const char* what;
    const char* from;
    const char* to;
    std::function<bool()> write;  // before the account is chosen; null for none
    bool cacheWhole = true;
  } kCases[] = {
      {"whole years", "2023-01-01", "2024-12-31", nullptr},
      {"cut months", "2023-02-15", "2024-03-14", nullptr},
      {"one day", "2023-06-10", "2023-06-10", nullptr},
      {"a row added", "2023-02-15", "2024-03-14",
       [&] { return InsertTransactionAndRefresh(transactions, key, fields(1, "2023-07-01")); }},
      {"moved to a month the period cuts", "2023-02-15", "2024-03-14",
       [&] { return UpdateTransaction(transactions, key, fields(1, "2024-03-14")); }},
      {"moved to another account", "2023-01-01", "2024-12-31",
       [&] { return UpdateTransaction(transactions, key, fields(2, "2024-03-14")); }},
      {"deleted", "2023-02-15", "2024-03-14", [&] { return transactions.DeleteTransaction("20500"); }},
      {"moved by another program, the cache not whole yet", "2023-02-15", "2024-03-14",
       [&] {
         return store_->Exec("UPDATE Transactions SET TransactionDate = '2024-06-01' WHERE ID IN (20100, 20101)");
       },
       false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    if (c.write) {
      ASSERT_TRUE(c.write());
    }
    main->balances.bMonthCacheWhole = c.cacheWhole;
    SetPeriod(c.from, c.to);
    SelectAccount(2);
    SelectAccount(1);
    const std::string count =
        Sql(UserDataFile(), std::string("SELECT COUNT(*) FROM Transactions WHERE Account = 1 AND Deleted = 0 AND "
                                        "TransactionDate BETWEEN '") +
                                c.from + "' AND '" + c.to + "';");
    EXPECT_EQ(std::to_string(main->GetListRowCount(kIdRegister)), count);
    EXPECT_EQ(main->registerController.registerModel.IsComplete(), std::stoi(count) <= 100);
  }
  main->balances.bMonthCacheWhole = true;
}

TEST_F(RegisterTest, LoginGateAsksWheneverTheFileHasAPasswordAndHoldsTheData) {
  SetDataFilePassword();
  // The preference that once decided is gone: the password still counts.
  SetProfileString("Settings", "EnablePassword", "0");
  SetProfileString("Settings", "FirstRun", "1");
  store_.reset();
  main_ = std::make_unique<TestMainDialog>();
  TestMainDialog* main = main_.get();
  LoginSeen seen;
  EXPECT_TRUE(RunModalWith(
      [&] {
        main->CreateAndShow();
        EXPECT_TRUE(main->IsPasswordEnabled());
        EXPECT_TRUE(main->timers.bLoginPending);
        // Nothing is shown and no data command runs before the login.
        for (int i = 0; i < 500 && seen.runs == 0; ++i) main->WaitWhileOpen(20);
        return true;
      },
      {AnswerLogin(main, true, &seen)}));
  EXPECT_EQ(seen.runs, 1);
  EXPECT_TRUE(seen.locked);
  EXPECT_FALSE(main->timers.bLoginPending);
  EXPECT_GT(main->GetPullDownItemCount(kIdAccountSelector), 0);
  EXPECT_TRUE(main->explorerBar.HasItem(kFirstPanelAccountCommand));
}

TEST_F(RegisterTest, DataCommandsWaitForTheLogin) {
  TestMainDialog* main = Open();
  main->timers.bLoginPending = true;
  for (int command : {3004, 3006, 2003, kFirstPanelAccountCommand})
    EXPECT_EQ(CommandAnswer(main, command), "Pursewell|Please log in to Pursewell before you use this command.");
  main->OnUpdateControls();
  EXPECT_FALSE(main->enabled[3004]);
}

TEST_F(RegisterTest, RefusedLoginClosesTheWindow) {
  SetDataFilePassword();
  store_.reset();
  main_ = std::make_unique<TestMainDialog>();
  LoginSeen seen;
  EXPECT_TRUE(RunModalWith(
      [&] {
        main_->CreateAndShow();
        for (int i = 0; i < 500 && main_->IsLive(); ++i) main_->WaitWhileOpen(20);
        return true;
      },
      {AnswerLogin(main_.get(), false, &seen)}));
  EXPECT_EQ(seen.runs, 1);
  EXPECT_FALSE(main_->IsLive());
}

TEST_F(RegisterTest, StartHintsChooseByTheBook) {
  SetProfileString("Settings", "FirstRun", "1");
  struct Case {
    bool transactions;
    bool dueReminder;
    const char* countBefore;
    int countAfter;
  } cases[] = {{false, false, "3", 3},
               {true, true, "3", 3},
               {true, false, "5", 6},
               {true, false, "6", 6},
               {true, false, "0", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.countBefore);
    LDataStore store("Pursewell");
    store.Exec("DELETE FROM Transactions; DELETE FROM ScheduledTransactions");
    if (c.transactions) {
      LTransactionsTable transactions(&store);
      char key[kShortTextSize];
      ASSERT_TRUE(
          transactions.InsertTransaction(key, {.nAccount = 1, .nAmount = -100, .szDate = "2024-01-01", .nType = 1}));
    }
    if (c.dueReminder)
      store.Exec(
          "INSERT INTO ScheduledTransactions (ID, NextTransactionDate, EndTransactionDate, Reminders, "
          "Deleted) VALUES (1, '2020-01-01', '', 1, 0)");
    LTransactionsTable transactions(&store);
    EXPECT_EQ(transactions.CountLive(), c.transactions ? 1 : 0);
    EXPECT_EQ(transactions.HasLive(), c.transactions);
    LScheduledTransactionsTable schedules(&store);
    EXPECT_EQ(schedules.HasDueReminders(), c.dueReminder);
    SetProfileString("Settings", "BubbleTipImportCount", c.countBefore);
    TestMainDialog main;
    main.ScheduleStartHints();
    EXPECT_EQ(GetProfileInt("Settings", "BubbleTipImportCount", -1), c.countAfter);
  }
}

// The start hints the toolbar shows point at their item from outside it:
// the tip covers no part of the toolbar (its buttons and their labels) nor
// the menu bar's titles, and lies within the main window and on the screen,
// on the real screen and on a roomy one where it could go anywhere.
TEST_F(RegisterTest, ToolbarStartHintsCoverNoneOfTheToolbar) {
  struct Case {
    bool transactions;
    const char* text;
  } cases[] = {{false, "Click here to manually add transactions to your accounts"},
               {true, "Click here to download transactions from your financial institution."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Exec("DELETE FROM Transactions");
    if (c.transactions) Add(1, -100, 1, "2024-01-01");
    TestMainDialog* main = Open();
    for (bool roomy : {false, true}) {
      SCOPED_TRACE(roomy ? "roomy screen" : "screen");
      main->HideBubbleTip(&main->bubbleTip);
      ASSERT_EQ(BubbleText(main), "");
      if (roomy)
        LCocoaTooltipImpl::setScreenFrameForTesting(
            QRectF(main->hWindow->frameGeometry()).adjusted(-400, -400, 400, 400));
      SetProfileString("Settings", "BubbleTipImportCount", "1");
      main->ScheduleStartHints();
      for (int i = 0; i < 500 && BubbleText(main) != c.text; ++i) main->WaitWhileOpen(20);
      ASSERT_EQ(BubbleText(main), c.text);
      auto* tip = LCocoaTooltipImpl::fromWidget(main->bubbleTip.hTipWindow);
      ASSERT_NE(tip, nullptr);
      const QRect tipRect = tip->frameGeometry();
      const std::string tipAt = "the tip at " + std::to_string(tipRect.x()) + "," + std::to_string(tipRect.y()) + " " +
                                std::to_string(tipRect.width()) + "x" + std::to_string(tipRect.height());
      // The toolbar's controls: what lies above the window's content view.
      const int contentTop = main->hView->mapToGlobal(QPoint(0, 0)).y();
      int toolbarControls = 0;
      for (QWidget* w : main->hWindow->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->window() != main->hWindow || w->isAncestorOf(main->hView) ||
            main->hView->isAncestorOf(w) || w == main->hView)
          continue;
        const QRect at(w->mapToGlobal(QPoint(0, 0)), w->size());
        if (at.bottom() >= contentTop || !w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty()) continue;
        ++toolbarControls;
        EXPECT_FALSE(at.intersects(tipRect))
            << w->metaObject()->className() << " at " << at.x() << "," << at.y() << ", " << tipAt;
      }
      EXPECT_GT(toolbarControls, 5);
      // The menu bar's titles (File ... Help).
      auto* bar = main->hWindow->findChild<QMenuBar*>();
      ASSERT_NE(bar, nullptr);
      int titles = 0;
      for (QAction* action : bar->actions()) {
        if (!action->isVisible()) continue;
        const QRect item = bar->actionGeometry(action);
        if (item.isEmpty()) continue;
        ++titles;
        EXPECT_FALSE(QRect(bar->mapToGlobal(item.topLeft()), item.size()).intersects(tipRect))
            << action->text().toStdString() << ", " << tipAt;
      }
      EXPECT_GT(titles, 5);
      EXPECT_TRUE(main->hWindow->geometry().contains(tipRect)) << tipAt;
      EXPECT_TRUE(tip->screenFrame().contains(QRectF(tipRect))) << tipAt;
      LCocoaTooltipImpl::setScreenFrameForTesting(QRectF());
    }
  }
}

// The money columns sort by the amounts they show ($9.99 before $1,450.00),
// either way; sorted by date again, the rows of each day come back in the
// order they were entered, so that each balance is the one above it plus
// the row's deposit less its payment.
TEST_F(RegisterTest, AmountColumnsSortAsAmountsAndTheDateSortKeepsEntryOrder) {
  const int64_t amounts[][2] = {{-999, 1}, {-145000, 1}, {20000, 0}, {-20000, 1},
                                {999, 0},  {145000, 0},  {-5, 1},    {-99999, 1}};
  const char* dates[] = {"2024-03-05", "2024-03-05", "2024-03-05", "2024-03-05",
                         "2024-03-05", "2024-03-06", "2024-03-06", "2024-03-06"};
  std::vector<std::string> entered;
  for (size_t i = 0; i < std::size(amounts); ++i)
    entered.push_back(Add(1, amounts[i][0], int(amounts[i][1]), dates[i]));
  ASSERT_TRUE(RebuildAllMonthlyBalances(store_.get()));
  ASSERT_TRUE(LAccountsTable(store_.get()).UpdateAllCurrentBalances());
  TestMainDialog* main = Open();
  SelectAccount(1);
  SetPeriod("2024-03-01", "2024-03-31");
  ASSERT_EQ(Column(kKey), entered);
  auto values = [&](int column) {
    std::vector<int64_t> parsed;
    for (const std::string& text : Column(column)) parsed.push_back(ParseMoney(main->profile, text.c_str()));
    return parsed;
  };
  for (int column : {kPayment, kDeposit, kBalance}) {
    SCOPED_TRACE(column);
    ClickHeader(column);
    if (!main->IsSortAscending()) ClickHeader(column);
    ASSERT_TRUE(main->IsSortAscending());
    std::vector<int64_t> ascending = values(column);
    EXPECT_TRUE(std::is_sorted(ascending.begin(), ascending.end())) << ::testing::PrintToString(Column(column));
    EXPECT_EQ(ascending.back(), *std::max_element(ascending.begin(), ascending.end()));
    ClickHeader(column);
    std::vector<int64_t> descending = values(column);
    EXPECT_TRUE(std::is_sorted(descending.rbegin(), descending.rend())) << ::testing::PrintToString(Column(column));
    // Back by date: the order the rows were entered in, balances reading
    // from top to bottom.
    ClickHeader(kDate);
    if (!main->IsSortAscending()) ClickHeader(kDate);
    EXPECT_EQ(Column(kKey), entered);
    const std::vector<int64_t> payments = values(kPayment), deposits = values(kDeposit), balances = values(kBalance);
    for (size_t row = 1; row < balances.size(); ++row)
      EXPECT_EQ(balances[row], balances[row - 1] + deposits[row] - payments[row]) << row;
    EXPECT_EQ(balances.back(), SqlBalanceAfter(entered.back()));
  }
  Screenshot("register-sorted-by-date-again");
}

TEST_F(RegisterTest, AmountSorterAnswersEqualAndKeepsTheOrder) {
  TestMainDialog* main = Open();
  LAmountListViewSorter sorter(0, &main->profile);
  sorter.AddAmountColumn(0);
  sorter.AddAmountColumn(0);
  EXPECT_EQ(sorter.lstAmountColumns.Count(), 1u);
  main->CreateListViewWithDefaults(4242);
  static const LVColDynamicGlobal columns[] = {{"Amount", 10, 1, false}, {"Id", 4, 0, false}, {nullptr, -1, 4, false}};
  main->SetListColumns(4242, columns);
  const char* amounts[] = {"$5.00", "$1,000.00", "$5.00", "-$2.00", "$5.00", "$20.00"};
  for (int i = 0; i < 6; ++i) main->AddListRow(4242, amounts[i], std::to_string(i).c_str(), nullptr);
  sorter.Attach(main, 4242);
  sorter.SortByColumnAscending(0, true);
  EXPECT_EQ(sorter.Compare("$5.00", "5"), 0);
  EXPECT_EQ(sorter.Compare("$5.00", "$20.00"), -1);
  std::string order;
  for (int i = 0; i < 6; ++i) order += Cell(4242, i, 1);
  // Equal amounts keep the order they were added in.
  EXPECT_EQ(order, "302451");
  sorter.SortByColumnAscending(0, false);
  order.clear();
  for (int i = 0; i < 6; ++i) order += Cell(4242, i, 1);
  EXPECT_EQ(order, "150243");
  EXPECT_EQ(sorter.Compare("$20.00", "$5.00"), -1);
}

}  // namespace
}  // namespace pwtest
