// Importing statements through the main window's commands, as a user does:
// Import from OFX/QFX file (the file chosen in the open panel, the review
// window's rows checked and unchecked, amounts edited, Import or Cancel)
// and Import from CSV file (the fields assigned from the cells' drop-downs,
// the first data row typed, OK). The book is read with the sqlite3 tool
// afterwards. Bad files, a refused row and a write that fails change
// nothing. Screenshots of both windows.
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <sys/file.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "app/import/LCSVImport.h"
#include "app/import/LCSVMatchDialogs.h"
#include "app/import/LImportDialog.h"
#include "app/import/LImportProgress.h"
#include "app/import/LOFXStatement.h"
#include "datastore/LFinance.h"
#include "foundation/LLocaleFormat.h"
#include "foundation/LStandardFolders.h"
#include "tests/app/import/ImportTestUtil.h"
#include "tests/app/transactions/windows/EntryWindowsTest.h"
#include "tests/support/ScopedEnv.h"
#include "toolkit/LProgressDialog.h"
#include "toolkit/frame/LMainWindowServices.h"
#include "toolkit/views/LCocoaListView.h"
#include "toolkit/views/LCocoaListViewCells.h"

namespace pwtest {
namespace {

constexpr int kChecking = 1, kCard = 3;

// The statement rows as "date payee/category/payment/deposit/checked;".
std::string StatementRows(LImportDialog* d) {
  std::string rows;
  LWindow* page = &d->statementPage;
  for (int row = 0; row < page->GetListRowCount(kIdImportStatementList); ++row)
    rows += ListCell(page, kIdImportStatementList, row, kImportColumnDate) + " " +
            ListCell(page, kIdImportStatementList, row, kImportColumnPayee) + "/" +
            ListCell(page, kIdImportStatementList, row, kImportColumnCategory) + "/" +
            ListCell(page, kIdImportStatementList, row, kImportColumnPayment) + "/" +
            ListCell(page, kIdImportStatementList, row, kImportColumnDeposit) + "/" +
            (page->IsListRowChecked(kIdImportStatementList, row) ? "x" : "-") + ";";
  return rows;
}

// Clicks the row's box in the check column, as the user does.
void Tick(LWindow* page, int list, int row) {
  auto* view = dynamic_cast<LCocoaListViewImpl*>(page->GetListView(list));
  ASSERT_NE(view, nullptr);
  const QModelIndex cell = view->manager()->indexOfRow(row, 0);
  const bool before = page->IsListRowChecked(list, row);
  view->scrollTo(cell);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
  ASSERT_NE(page->IsListRowChecked(list, row), before) << row;
}

std::string WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

class ImportWindows : public EntryWindows {
 protected:
  void SetUp() override {
    EntryWindows::SetUp();
    folder_ = SharedFolder() + "/import-files";
    RunProgram({"mkdir", "-p", folder_});
    Sql("INSERT INTO Categories (ID, PayCategory, Parent, Header, Expense, Deleted) VALUES "
        "(900, 'Not categorized', 0, 0, 1, 0), (901, 'Salary', 0, 0, 0, 0), (902, 'Groceries', 0, 0, 1, 0);"
        "INSERT INTO PayAccounts (ID, PayName, Notes, Category, Deleted) VALUES "
        "(1, 'Corner Shop', '', 902, 0), (2, 'Payroll', '', 901, 0);"
        "INSERT INTO RecordKeys (ListName, NextKey) VALUES ('PayAccounts', 3);"
        "UPDATE Accounts SET LastRetrieved = '2020-01-01' WHERE ID = 1;");
    payment_ = AddWithSql(kChecking, -2500, "2024-03-05", 4, 1, 902, "milk");
    // The balances follow the row, as after every write of the program.
    ASSERT_TRUE(RebuildAllMonthlyBalances(main->profile.pStore));
    // The review's rows are read with their dates as the book stores them.
    ChooseDateFormat(2, 2, '-');
    Refresh();
  }
  void TearDown() override {
    SetFilePanelHandlerForTesting(nullptr);
    EntryWindows::TearDown();
  }

  void Refresh() {
    main->RefreshAfterDataChange(kRefreshBalances | kRefreshSelector | kRefreshList | kRefreshPanel |
                                 kRefreshReconciled);
    ChooseAccount(kChecking);
    main->SelectPullDownItem(kIdPeriodSelector, 0);  // All
    main->SendCommand(kCmdPeriodSelected);
  }

  // The open panel answers with the file.
  static void Choose(const std::string& path) {
    SetFilePanelHandlerForTesting([path](LFilePanelRun* run) {
      run->chosenPath = path;
      return true;
    });
  }
  // A copy of the test data file in the import folder, under the name.
  std::string Fixture(const char* data, const char* name) {
    const std::string path = folder_ + "/" + name;
    RunProgram({"cp", OfxDataPath(data), path});
    return path;
  }

  static std::string Today() { return Sql("SELECT date('now', 'localtime');"); }
  static std::string Imported() {
    return Sql(
        "SELECT t.TransactionDate, p.PayName, t.Category, t.Amount, t.Cleared, t.TransactionType, t.FITID "
        "FROM Transactions t LEFT JOIN PayAccounts p ON p.ID = t.PayAccount WHERE t.Deleted = 0 "
        "ORDER BY t.ID;");
  }
  static std::string Dump() { return Sql(".dump"); }

  std::string folder_;
  std::string payment_;
};

TEST_F(ImportWindows, QFXStatementReviewedAndImported) {
  Choose(Fixture("import-review.qfx", "march.qfx"));
  std::string title, rows, afterRecheck, told;
  std::vector<std::string> balances;
  Command(kCmdImportOFX, {WhenWindow<LImportDialog>([&](LImportDialog* d) {
                            title = d->hWindow->windowTitle().toStdString();
                            rows = StatementRows(d);
                            balances.push_back(Label(d, kIdImportBalance));
                            LWindow* page = &d->statementPage;
                            // The payroll row unchecked and checked again: the balance
                            // follows at once.
                            Tick(page, kIdImportStatementList, 2);
                            balances.push_back(Label(d, kIdImportBalance));
                            Tick(page, kIdImportStatementList, 2);
                            balances.push_back(Label(d, kIdImportBalance));
                            // The paired row checked: it shows the statement's own texts
                            // again; unchecked: the existing transaction's.
                            Tick(page, kIdImportStatementList, 0);
                            afterRecheck = ListCell(page, kIdImportStatementList, 0, kImportColumnPayee);
                            Tick(page, kIdImportStatementList, 0);
                            afterRecheck += '|';
                            afterRecheck += ListCell(page, kIdImportStatementList, 0, kImportColumnPayee);
                            EXPECT_FALSE(SaveScreenshot(d, "import-review").empty());
                            Click(Control(d, kCmdOK));
                          }),
                          AnswerBox("OK", &told)});
  EXPECT_EQ(title, "Import Transactions");
  // A new payee's row shows the category it is stored with.
  EXPECT_EQ(rows, "2024-03-05 Corner Shop/Groceries/" + Money(2500) + "//-;" +
                      "2024-03-06 Coffee House; Card 1234/Not categorized/" + Money(1234) + "//x;" +
                      "2024-03-07 Payroll/Salary//" + Money(10000) + "/x;");
  // The period (All) shows the new rows already: the message only counts.
  EXPECT_EQ(told,
            "Import Transactions|2 transactions were added to the account. One transaction of the statement was "
            "already in the account and was not added again.");
  // From -25.00: less 12.34 and plus 100.00 with both rows checked.
  EXPECT_EQ(balances, (std::vector<std::string>{Money(6266), Money(-3734), Money(6266)}));
  EXPECT_EQ(afterRecheck, "CORNER SHOP 0042|Corner Shop");
  // Two new cleared rows with payee, category and the bank's id; the paired
  // transaction cleared and given the id; no payee made of the paired row.
  EXPECT_EQ(Imported(),
            "2024-03-05|Corner Shop|902|-2500|1|4|R-1\n"
            "2024-03-06|Coffee House; Card 1234|900|-1234|1|4|R-2\n"
            "2024-03-07|Payroll|901|10000|1|0|R-3");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM PayAccounts WHERE PayName GLOB 'CORNER*';"), "0");
  EXPECT_EQ(Sql("SELECT Category FROM PayAccounts WHERE PayName = 'Coffee House; Card 1234';"), "900");
  EXPECT_EQ(Sql("SELECT c.PayCategory FROM Transactions t JOIN Categories c ON c.ID = t.Category "
                "WHERE t.FITID = 'R-2';"),
            "Not categorized");
  EXPECT_EQ(Sql("SELECT LastRetrieved FROM Accounts WHERE ID = 1;"), Today());
  EXPECT_EQ(Balance(kChecking), "6266");
  // The register and the side panel show them.
  EXPECT_EQ(main->GetListRowCount(kIdRegister), 3);
  EXPECT_EQ(Cell(Sql("SELECT ID FROM Transactions WHERE FITID = 'R-3';"), kRegisterColumnPayee), "Payroll");
  std::string panel = Sql("SELECT AcctName FROM Accounts WHERE ID = 1;");
  panel += ": " + Money(6266);
  EXPECT_EQ(main->explorerBar.FindItem(main->sidePanel.PanelCommandOfAccount(kChecking))->szText, panel);
}

// With the period of a fresh start (Custom, the last month) a statement of
// an earlier month is imported: the message counts the rows added and
// those already there, the period widens to hold the added ones and says
// so, and the register shows them.
TEST_F(ImportWindows, AnImportBeforeThePeriodWidensItAndSaysWhatItAdded) {
  main->SelectPullDownItem(kIdPeriodSelector, kPeriodCustom);
  const time_t now = time(nullptr), monthAgo = now - 31 * 24 * 3600;
  main->SetDateTime(kIdStartDate, &monthAgo);
  main->SetDateTime(kIdEndDate, &now);
  main->RefreshTransactionList();
  ASSERT_EQ(main->GetListRowCount(kIdRegister), 0);  // the row of March 2024 lies before it
  Choose(Fixture("import-review.qfx", "march.qfx"));
  std::string told;
  Command(kCmdImportOFX,
          {WhenWindow<LImportDialog>([](LImportDialog* d) { Click(Control(d, kCmdOK)); }), AnswerBox("OK", &told)});
  char from[kShortTextSize], to[kShortTextSize];
  FormatLocaleDate("2024-03-06", from);
  FormatLocaleDate(Today().c_str(), to);
  EXPECT_EQ(told, std::string("Import Transactions|2 transactions were added to the account. One transaction of the "
                              "statement was already in the account and was not added again.\nThe register now "
                              "shows the period from ") +
                      from + " to " + to + ", which holds them.");
  EXPECT_EQ(Imported(),
            "2024-03-05|Corner Shop|902|-2500|1|4|R-1\n"
            "2024-03-06|Coffee House; Card 1234|900|-1234|1|4|R-2\n"
            "2024-03-07|Payroll|901|10000|1|0|R-3");
  EXPECT_EQ(PullDownText(main.get(), kIdPeriodSelector), "Custom Period");
  // The register holds the added rows (by their keys in the book).
  for (const char* fitid : {"R-2", "R-3"}) {
    const std::string key = Sql(std::string("SELECT ID FROM Transactions WHERE FITID = '") + fitid + "';");
    EXPECT_EQ(Cell(key, kRegisterColumnPayee), fitid[2] == '2' ? "Coffee House; Card 1234" : "Payroll") << fitid;
  }
}

// An investment statement (a brokerage's, with a cash line of its own) is
// refused for a bank or card account before any review, naming both; the
// book stays as it was.
TEST_F(ImportWindows, AnInvestmentStatementIsRefusedForABankAccount) {
  const std::string statement = WriteFile(
      folder_ + "/brokerage.ofx",
      "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\n\r\n<OFX>\r\n<INVSTMTMSGSRSV1>\r\n<INVSTMTTRNRS>\r\n"
      "<TRNUID>1\r\n<INVSTMTRS>\r\n<DTASOF>20240331\r\n<CURDEF>USD\r\n<INVACCTFROM>\r\n<BROKERID>broker.example"
      "\r\n<ACCTID>555\r\n</INVACCTFROM>\r\n<INVTRANLIST>\r\n<DTSTART>20240301\r\n<DTEND>20240331\r\n"
      "<INVBANKTRAN>\r\n<STMTTRN>\r\n<TRNTYPE>CREDIT\r\n<DTPOSTED>20240305\r\n<TRNAMT>100.00\r\n<FITID>I-1\r\n"
      "<NAME>Dividend\r\n</STMTTRN>\r\n<SUBACCTFUND>CASH\r\n</INVBANKTRAN>\r\n</INVTRANLIST>\r\n</INVSTMTRS>\r\n"
      "</INVSTMTTRNRS>\r\n</INVSTMTMSGSRSV1>\r\n</OFX>\r\n");
  const struct {
    int account;
    const char* kind;
  } cases[] = {{kChecking, "bank"}, {kCard, "credit-card"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ChooseAccount(c.account);
    Choose(statement);
    const std::string before = Dump();
    std::string told;
    // A review that opens all the same is noted and closed.
    bool reviewShown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (LImportDialog* review = Modal<LImportDialog>()) {
        reviewShown = true;
        Click(Control(review, kCmdCancel));
      }
    });
    watch.start(0);
    Command(kCmdImportOFX, {AnswerBox("OK", &told)});
    watch.stop();
    EXPECT_FALSE(reviewShown);
    const std::string name = Sql("SELECT AcctName FROM Accounts WHERE ID = " + std::to_string(c.account) + ";");
    EXPECT_EQ(told,
              "Import from OFX/QFX file|This file is an investment statement (the holdings and trades of a "
              "brokerage account), and \"" +
                  name + "\" is a " + c.kind + " account, which takes only a " + c.kind +
                  " statement. Nothing was imported.");
    EXPECT_EQ(Modal<LImportDialog>(), nullptr);
    EXPECT_EQ(Dump(), before);
  }
}

// The titles of the list's amount columns ("Payment", "Charge" or
// "Deposit"), in their order.
std::string AmountTitles(LWindow* w, int id) {
  QAbstractItemView* view = ListOf(w, id);
  std::string titles;
  for (int section = 0; view && section < view->model()->columnCount(); ++section) {
    const std::string title = view->model()->headerData(section, Qt::Horizontal).toString().toStdString();
    if (title == "Payment" || title == "Charge" || title == "Deposit") titles += (titles.empty() ? "" : "|") + title;
  }
  return titles;
}

// The review names the amount columns of both its lists as the register
// names them for the account: a bank account's payments and deposits, a
// card's charges.
TEST_F(ImportWindows, AmountColumnsAreNamedAsTheRegisterNamesThem) {
  const struct {
    int account;
    const char* file;
    const char* titles;
  } cases[] = {{kChecking, "import-review.qfx", "Payment|Deposit"}, {3, "import-card.qfx", "Charge|Deposit"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ChooseAccount(c.account);
    const std::string registerTitles = AmountTitles(main.get(), kIdRegister);
    Choose(Fixture(c.file, c.file));
    std::string statement, existing;
    Command(kCmdImportOFX, {WhenWindow<LImportDialog>([&](LImportDialog* d) {
              statement = AmountTitles(&d->statementPage, kIdImportStatementList);
              existing = AmountTitles(&d->existingPage, kIdImportExistingList);
              if (c.account == 3) {
                EXPECT_FALSE(SaveScreenshot(d, "import-review-card").empty());
              }
              Click(Control(d, kCmdCancel));
            })});
    EXPECT_EQ(registerTitles, c.titles);
    EXPECT_EQ(statement, c.titles);
    EXPECT_EQ(existing, c.titles);
  }
}

// At the window's smallest size, with a statement's long payee names, the
// Category boxes show "Not categorized" and the categories whole beside
// their arrows (the screenshot checks every pull-down cell's text against
// the room its box leaves it).
TEST_F(ImportWindows, CategoryBoxesShowTheirCategoriesWholeAtTheSmallestSize) {
  const std::string name = "Coffee House Downtown Espresso Bar and Bakery of Springfield";
  const std::string memo = "Point of sale purchase with the card ending 1234 at terminal 0042, Main Street";
  Sql("INSERT INTO PayAccounts (ID, PayName, Notes, Category, Deleted) VALUES (3, '" + name + "; " + memo +
      "', '', 0, 0); UPDATE RecordKeys SET NextKey = 4 WHERE ListName = 'PayAccounts';");
  std::ifstream in(OfxDataPath("import-review.qfx"), std::ios::binary);
  std::string statement((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"<NAME>Coffee House", "<NAME>" + name},
                                 {"<MEMO>Card 1234", "<MEMO>" + memo}}) {
    const size_t at = statement.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    statement.replace(at, from.size(), to);
  }
  Choose(WriteFile(folder_ + "/long-names.qfx", statement));
  std::string categories;
  Command(kCmdImportOFX, {WhenWindow<LImportDialog>([&](LImportDialog* d) {
            d->ResizeWindow(1, 1, false);  // the window's minimum size
            d->WaitWhileOpen(50);
            LWindow* page = &d->statementPage;
            for (int row = 0; row < page->GetListRowCount(kIdImportStatementList); ++row)
              categories += ListCell(page, kIdImportStatementList, row, kImportColumnCategory) + "|";
            EXPECT_FALSE(SaveScreenshot(d, "import-review-smallest").empty());
            Click(Control(d, kCmdCancel));
          })});
  EXPECT_EQ(categories, "Groceries|Not categorized|Salary|");
}

// The rows sorted by a click on the Payee heading, a payee typed and a
// category picked in the sorted list, a paired row checked and unchecked
// again: the list shows each change in its row, and Import writes the rows
// as they are shown.
TEST_F(ImportWindows, RowsSortedEditedAndGivenACategoryAreImportedAsShown) {
  Choose(Fixture("import-review.qfx", "march.qfx"));
  std::string sorted, edited, rechecked;
  Command(kCmdImportOFX,
          {WhenWindow<LImportDialog>([&](LImportDialog* d) {
             LWindow* page = &d->statementPage;
             auto* view = dynamic_cast<LCocoaListViewImpl*>(page->GetListView(kIdImportStatementList));
             ASSERT_NE(view, nullptr);
             QHeaderView* header = view->header();
             const int payee = view->manager()->tableColumnOfData(kImportColumnPayee);
             QTest::mouseClick(
                 header->viewport(), Qt::LeftButton, {},
                 QPoint(header->sectionViewportPosition(payee) + header->sectionSize(payee) / 2, header->height() / 2));
             sorted = StatementRows(d);
             EditListCellText(page, kIdImportStatementList, 0, kImportColumnPayee, "Coffee Corner");
             PickListCellItem(page, kIdImportStatementList, 0,
                              view->manager()->tableColumnOfData(kImportColumnCategory), "Groceries");
             edited = StatementRows(d);
             Tick(page, kIdImportStatementList, 1);
             rechecked = StatementRows(d);
             Tick(page, kIdImportStatementList, 1);
             rechecked += "|" + StatementRows(d);
             Click(Control(d, kCmdOK));
           }),
           AnswerBox("OK")});
  EXPECT_EQ(sorted, "2024-03-06 Coffee House; Card 1234/Not categorized/" + Money(1234) + "//x;" +
                        "2024-03-05 Corner Shop/Groceries/" + Money(2500) + "//-;" + "2024-03-07 Payroll/Salary//" +
                        Money(10000) + "/x;");
  EXPECT_EQ(edited, "2024-03-06 Coffee Corner/Groceries/" + Money(1234) + "//x;" + "2024-03-05 Corner Shop/Groceries/" +
                        Money(2500) + "//-;" + "2024-03-07 Payroll/Salary//" + Money(10000) + "/x;");
  EXPECT_EQ(rechecked, "2024-03-06 Coffee Corner/Groceries/" + Money(1234) + "//x;" +
                           "2024-03-05 CORNER SHOP 0042/Not categorized/" + Money(2500) + "//x;" +
                           "2024-03-07 Payroll/Salary//" + Money(10000) + "/x;|" + edited);
  EXPECT_EQ(Imported(),
            "2024-03-05|Corner Shop|902|-2500|1|4|R-1\n"
            "2024-03-06|Coffee Corner|902|-1234|1|4|R-2\n"
            "2024-03-07|Payroll|901|10000|1|0|R-3");
  EXPECT_EQ(Sql("SELECT Category FROM PayAccounts WHERE PayName = 'Coffee Corner';"), "902");
}

// With many categories the category pick-list of a row is as long as a
// combo box's list, not the screen's height; its last item scrolls into
// view and is picked.
TEST_F(ImportWindows, CategoryPickListIsAsLongAsTheOtherPickLists) {
  Sql("WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 60) "
      "INSERT INTO Categories (ID, PayCategory, Parent, Header, Expense, Deleted) "
      "SELECT 1000 + k, printf('Spending %02d', k), 0, 0, 1, 0 FROM n;");
  Choose(Fixture("import-review.qfx", "march.qfx"));
  int menuHeight = 0, itemHeight = 0, screenHeight = 0, items = 0;
  bool lastShown = false;
  std::string picked;
  Command(kCmdImportOFX, {WhenWindow<LImportDialog>([&](LImportDialog* d) {
            LWindow* page = &d->statementPage;
            auto* view = dynamic_cast<LCocoaListViewImpl*>(page->GetListView(kIdImportStatementList));
            ASSERT_NE(view, nullptr);
            const QModelIndex cell =
                view->manager()->indexOfRow(0, view->manager()->tableColumnOfData(kImportColumnCategory));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
            QMenu* menu = LCocoaListViewCells::of(view)->_openedPDL;
            ASSERT_NE(menu, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
            items = static_cast<int>(menu->actions().size());
            menuHeight = menu->height();
            itemHeight = menu->actionGeometry(menu->actions().first()).height();
            screenHeight = menu->screen()->availableGeometry().height();
            // End goes to the last item, which the menu scrolls to.
            QTest::keyClick(menu, Qt::Key_End);
            QAction* last = menu->actions().last();
            lastShown = menu->activeAction() == last && menu->rect().contains(menu->actionGeometry(last));
            QTest::keyClick(menu, Qt::Key_Return);
            picked = ListCell(page, kIdImportStatementList, 0, kImportColumnCategory);
            EXPECT_FALSE(SaveScreenshot(d, "import-category-pick-list").empty());
            Click(Control(d, kCmdCancel));
          })});
  EXPECT_GT(items, 60);
  EXPECT_LE(menuHeight, 12 * itemHeight) << "screen " << screenHeight;
  EXPECT_GE(menuHeight, 8 * itemHeight);
  EXPECT_TRUE(lastShown);
  EXPECT_EQ(picked, "Spending 60");
}

TEST_F(ImportWindows, SameFileTwiceAddsNothingTheSecondTime) {
  Choose(Fixture("import-review-v2.ofx", "march-v2.ofx"));
  Command(kCmdImportOFX,
          {WhenWindow<LImportDialog>([](LImportDialog* d) { Click(Control(d, kCmdOK)); }), AnswerBox("OK")});
  const std::string first = Imported();
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM Transactions;"), "3");
  bool importEnabled = true;
  std::string rows, intro;
  Command(kCmdImportOFX, {WhenWindow<LImportDialog>([&](LImportDialog* d) {
            rows = StatementRows(d);
            importEnabled = Control(d, kCmdOK)->isEnabled();
            intro = Label(d, kIdImportIntroText);
            EXPECT_FALSE(SaveScreenshot(d, "import-review-again").empty());
            Click(Control(d, kCmdCancel));
          })});
  EXPECT_FALSE(importEnabled);
  // The window says why every row is unchecked.
  EXPECT_EQ(intro,
            "All the transactions of this statement are already in the account (their rows are unchecked): there is "
            "nothing new to import.\nTransactions of the statement:");
  EXPECT_EQ(rows, "2024-03-05 Corner Shop/Groceries/" + Money(2500) + "//-;" +
                      "2024-03-06 Coffee House; Card 1234/Not categorized/" + Money(1234) + "//-;" +
                      "2024-03-07 Payroll/Salary//" + Money(10000) + "/-;");
  EXPECT_EQ(Imported(), first);
}

// Both lists of the review write dates in the date format chosen on the
// Regional page; the transactions imported keep the dates of the statement.
TEST_F(ImportWindows, ReviewDatesFollowTheChosenDateFormat) {
  struct Case {
    int format, order;
    char separator;
    const char* statement;  // 2024-03-05, 2024-03-06, 2024-03-07
    const char* existing;   // 2024-03-05
  } cases[] = {{0, 1, ' ', "5 March 2024|6 March 2024|7 March 2024|", "5 March 2024"},
               {2, 0, '.', "03.05.2024|03.06.2024|03.07.2024|", "03.05.2024"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.existing);
    ChooseDateFormat(c.format, c.order, c.separator);
    Choose(Fixture("import-review.qfx", "march.qfx"));
    const bool last = &c == &cases[std::size(cases) - 1];
    std::string statement, existing;
    std::vector<Step> steps{WhenWindow<LImportDialog>([&](LImportDialog* d) {
      LWindow* page = &d->statementPage;
      for (int row = 0; row < page->GetListRowCount(kIdImportStatementList); ++row)
        statement += ListCell(page, kIdImportStatementList, row, kImportColumnDate) + "|";
      existing = ListCell(&d->existingPage, kIdImportExistingList, 0, kExistingColumnDate);
      Click(Control(d, last ? kCmdOK : kCmdCancel));
    })};
    // An import says what it added.
    if (last) steps.push_back(AnswerBox("OK"));
    Command(kCmdImportOFX, std::move(steps));
    EXPECT_EQ(statement, c.statement);
    EXPECT_EQ(existing, c.existing);
  }
  EXPECT_EQ(Imported(),
            "2024-03-05|Corner Shop|902|-2500|1|4|R-1\n"
            "2024-03-06|Coffee House; Card 1234|900|-1234|1|4|R-2\n"
            "2024-03-07|Payroll|901|10000|1|0|R-3");
}

TEST_F(ImportWindows, CancelChangesNothing) {
  Choose(Fixture("import-review.qfx", "march.qfx"));
  const std::string before = Dump();
  Command(kCmdImportOFX, {WhenWindow<LImportDialog>([](LImportDialog* d) { Click(Control(d, kCmdCancel)); })});
  EXPECT_EQ(Dump(), before);
}

TEST_F(ImportWindows, EditedAmountIsMatchedAsShownAndNeverWritten) {
  // The existing payment is 24.00 in the book; the statement says 25.00.
  Sql("UPDATE Transactions SET Amount = -2400 WHERE ID = " + payment_ + ";");
  Refresh();
  Choose(Fixture("import-review.qfx", "march.qfx"));
  std::string before, after;
  Command(kCmdImportOFX,
          {WhenWindow<LImportDialog>([&](LImportDialog* d) {
             before = StatementRows(d);
             EditListCellText(&d->existingPage, kIdImportExistingList, 0, kExistingColumnPayment, "25.00");
           }),
           // The edit ends as the editor closes.
           When(
               [] {
                 return Modal<LImportDialog>() &&
                        !Modal<LImportDialog>()->statementPage.IsListRowChecked(kIdImportStatementList, 0);
               },
               [&] {
                 LImportDialog* d = Modal<LImportDialog>();
                 after = StatementRows(d);
                 EXPECT_FALSE(SaveScreenshot(d, "import-review-edited").empty());
                 Click(Control(d, kCmdCancel));
               })});
  EXPECT_EQ(before.substr(0, before.find(';')), "2024-03-05 CORNER SHOP 0042/Not categorized/" + Money(2500) + "//x");
  EXPECT_EQ(after.substr(0, after.find(';')), "2024-03-05 Corner Shop/Groceries/" + Money(2500) + "//-");
  EXPECT_EQ(Sql("SELECT Amount, Cleared FROM Transactions WHERE ID = " + payment_ + ";"), "-2400|0");
}

// The pages tell the window of a changed box (4000) and an edited amount
// (4001) by message; the window's handler is registered while it is open.
TEST_F(ImportWindows, PagesTellTheWindowByMessages) {
  Choose(Fixture("import-review.qfx", "march.qfx"));
  std::vector<std::string> balances;
  std::string rows;
  bool registered = false, delivered = false;
  Command(kCmdImportOFX, {WhenWindow<LImportDialog>([&](LImportDialog* d) {
            registered = d->messages.pWindow == d;
            LWindow* page = &d->statementPage;
            balances.push_back(Label(d, kIdImportBalance));
            // A box set without a click sends nothing: the balance stays
            // until the window is told.
            page->SetListRowChecked(kIdImportStatementList, 2, false);
            balances.push_back(Label(d, kIdImportBalance));
            delivered = SendInterWinMessageToView(d->hView, kMsgImportRowsChecked, 0, 0);
            balances.push_back(Label(d, kIdImportBalance));
            // The existing payment shown as 24.00: told, the window matches
            // again and the paired row is a new one.
            d->review.mapShownAmounts[std::stoll(payment_)] = -2400;
            delivered = delivered && SendInterWinMessageToView(d->hView, kMsgImportAmountEdited, 0, 0);
            rows = StatementRows(d);
            Click(Control(d, kCmdCancel));
          })});
  EXPECT_TRUE(registered);
  EXPECT_TRUE(delivered);
  EXPECT_EQ(balances, (std::vector<std::string>{Money(6266), Money(6266), Money(-3734)}));
  EXPECT_EQ(rows.substr(0, rows.find(';')), "2024-03-05 CORNER SHOP 0042/Not categorized/" + Money(2500) + "//x");
}

// A row whose date or amount cannot be read is named when the window
// opens and left unchecked; checked by hand, it refuses the import, named
// as the list shows it, and nothing is written.
TEST_F(ImportWindows, UnreadableDateRefusesTheImport) {
  Choose(Fixture("import-review-bad-date.qfx", "bad.qfx"));
  const std::string before = Dump();
  std::string opening, told, rows;
  Command(kCmdImportOFX,
          {AnswerBox("OK", &opening), WhenWindow<LImportDialog>([&](LImportDialog* d) {
             rows = StatementRows(d);
             Tick(&d->statementPage, kIdImportStatementList, 0);
             Click(Control(d, kCmdOK));
           }),
           AnswerBox("OK", &told), WhenWindow<LImportDialog>([](LImportDialog* d) { Click(Control(d, kCmdCancel)); })});
  EXPECT_EQ(opening,
            "Import Transactions|One row of this statement cannot be read; it is left unchecked and is not "
            "imported:\nCoffee House; Card 1234: the date \"2024-3-6\" cannot be read.");
  EXPECT_EQ(rows.substr(0, rows.find("/-;") + 3), " Coffee House; Card 1234/Not categorized/" + Money(1234) + "//-;");
  EXPECT_EQ(told,
            "Import Transactions|The row Coffee House; Card 1234: the date \"2024-3-6\" cannot be read. "
            "Uncheck it to import the others.");
  EXPECT_EQ(Dump(), before);
}

// An amount that cannot be read (or is too large) shows as such, unchecked
// and outside the balance after import; the other rows import. Grouped
// thousands read as the user's regional symbols write them.
TEST_F(ImportWindows, UnreadableAmountIsShownUncheckedAndLeftOut) {
  std::string text = ReadFileText(OfxDataPath("import-review.qfx"));
  text.replace(text.find("<TRNAMT>-12.34"), 14, "<TRNAMT>12abc");
  text.replace(text.find("<TRNAMT>100.00"), 14, "<TRNAMT>1,100.00");
  Choose(WriteFile(folder_ + "/amounts.qfx", text));
  std::string opening, rows, balance;
  Command(kCmdImportOFX, {AnswerBox("OK", &opening), WhenWindow<LImportDialog>([&](LImportDialog* d) {
                            rows = StatementRows(d);
                            balance = Label(d, kIdImportBalance);
                            EXPECT_FALSE(SaveScreenshot(d, "import-review-unreadable").empty());
                            Click(Control(d, kCmdOK));
                          }),
                          AnswerBox("OK")});
  EXPECT_NE(opening.find("2024-03-06 Coffee House; Card 1234: the amount \"12abc\" cannot be read."), std::string::npos)
      << opening;
  EXPECT_EQ(rows, "2024-03-05 Corner Shop/Groceries/" + Money(2500) + "//-;" +
                      "2024-03-06 Coffee House; Card 1234/Not categorized/?//-;" + "2024-03-07 Payroll/Salary//" +
                      Money(110000) + "/x;");
  EXPECT_EQ(balance, Money(-2500 + 110000));
  EXPECT_EQ(Imported(), "2024-03-05|Corner Shop|902|-2500|1|4|R-1\n2024-03-07|Payroll|901|110000|1|0|R-3");
}

// Rows dated in years the book does not hold are named when the window
// opens and shown unchecked, as rows whose amount cannot be read are; the
// others import.
TEST_F(ImportWindows, RowsDatedOutsideTheBooksYearsAreShownUncheckedAndLeftOut) {
  std::string text = ReadFileText(OfxDataPath("import-review.qfx"));
  text.replace(text.find("<DTPOSTED>20240306"), 18, "<DTPOSTED>19000101");
  Choose(WriteFile(folder_ + "/years.qfx", text));
  std::string opening, rows, balance;
  Command(kCmdImportOFX, {AnswerBox("OK", &opening), WhenWindow<LImportDialog>([&](LImportDialog* d) {
                            rows = StatementRows(d);
                            balance = Label(d, kIdImportBalance);
                            Click(Control(d, kCmdOK));
                          }),
                          AnswerBox("OK")});
  EXPECT_EQ(opening,
            "Import Transactions|One row of this statement cannot be read; it is left unchecked and is not "
            "imported:\n1900-01-01 Coffee House; Card 1234: the date \"19000101\" is not between the "
            "years 1970 and 2999.");
  EXPECT_EQ(rows, "1900-01-01 Coffee House; Card 1234/Not categorized/" + Money(1234) + "//-;" +
                      "2024-03-05 Corner Shop/Groceries/" + Money(2500) + "//-;" + "2024-03-07 Payroll/Salary//" +
                      Money(10000) + "/x;");
  EXPECT_EQ(balance, Money(-2500 + 10000));
  EXPECT_EQ(Imported(), "2024-03-05|Corner Shop|902|-2500|1|4|R-1\n2024-03-07|Payroll|901|10000|1|0|R-3");
}

// A payee longer than a name holds is shortened to fit, and the window says
// so when it opens; the book holds the name's first 259 characters.
TEST_F(ImportWindows, ALongPayeeIsShortenedAndSaidSo) {
  std::string text = ReadFileText(OfxDataPath("import-review.qfx"));
  text.replace(text.find("<NAME>Payroll"), 13, "<NAME>" + std::string(10000, 'P'));
  Choose(WriteFile(folder_ + "/long.qfx", text));
  std::string opening;
  Command(kCmdImportOFX,
          {AnswerBox("OK", &opening), WhenWindow<LImportDialog>([](LImportDialog* d) { Click(Control(d, kCmdOK)); }),
           AnswerBox("OK")});
  EXPECT_EQ(opening,
            "Import Transactions|The payee of one row is longer than the 259 characters a payee's name may hold; it "
            "is shortened to fit:\n2024-03-07, transaction 3 of the statement.");
  EXPECT_EQ(Sql("SELECT p.PayName FROM Transactions t JOIN PayAccounts p ON p.ID = t.PayAccount "
                "WHERE t.FITID = 'R-3'"),
            std::string(259, 'P'));
}

// The first review of a statement that raises a message (no placement
// saved yet): the window is placed before the message shows and stays
// where it was once the message closes, so that its buttons do not move
// under the user's pointer.
TEST_F(ImportWindows, TheWindowStaysWhereItWasWhenItsMessageCloses) {
  std::string text = ReadFileText(OfxDataPath("import-review.qfx"));
  text.replace(text.find("<TRNAMT>-12.34"), 14, "<TRNAMT>12abc");
  Choose(WriteFile(folder_ + "/amounts.qfx", text));
  QPoint underMessage(-1, -1), afterMessage(-2, -2);
  QPoint importUnder(-1, -1), importAfter(-2, -2);
  bool shownUnder = false;
  std::string opening;
  Command(kCmdImportOFX, {When([] { return OpenBox() != nullptr; },
                               [&] {
                                 QWidget* window =
                                     OpenBox()->parentWidget() ? OpenBox()->parentWidget()->window() : nullptr;
                                 ASSERT_NE(window, nullptr);
                                 shownUnder = window->isVisible();
                                 underMessage = window->pos();
                                 for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
                                   if (b->text() == "Import") importUnder = b->mapToGlobal(QPoint(0, 0));
                                 opening = OpenBox()->informativeText().toStdString();
                                 for (QAbstractButton* b : OpenBox()->buttons())
                                   if (b->text() == "OK") Click(b);
                               }),
                          WhenWindow<LImportDialog>([&](LImportDialog* d) {
                            afterMessage = d->hWindow->pos();
                            importAfter = Control(d, kCmdOK)->mapToGlobal(QPoint(0, 0));
                            Click(Control(d, kCmdCancel));
                          })});
  EXPECT_NE(opening.find("cannot be read"), std::string::npos) << opening;
  EXPECT_TRUE(shownUnder);
  EXPECT_EQ(underMessage, afterMessage);
  EXPECT_EQ(importUnder, importAfter);
}

// The balance after import starts from the balance the side panel shows,
// whatever a stale stored current balance says.
TEST_F(ImportWindows, BalanceAfterImportIgnoresAStaleStoredBalance) {
  Sql("UPDATE Accounts SET AcctCurrentBal = 322825141 WHERE ID = 1;");
  Choose(Fixture("import-review.qfx", "march.qfx"));
  std::string balance;
  Command(kCmdImportOFX, {WhenWindow<LImportDialog>([&](LImportDialog* d) {
            balance = Label(d, kIdImportBalance);
            Click(Control(d, kCmdCancel));
          })});
  EXPECT_EQ(balance, Money(6266));
}

TEST_F(ImportWindows, FailingWriteDuringImportChangesNothing) {
  // The account's last-retrieved date is the import's last write.
  Sql("CREATE TRIGGER refuse BEFORE UPDATE OF LastRetrieved ON Accounts BEGIN SELECT RAISE(ABORT, 'full'); END;");
  Choose(Fixture("import-review.qfx", "march.qfx"));
  const std::string before = Dump();
  std::string told;
  Command(kCmdImportOFX,
          {WhenWindow<LImportDialog>([](LImportDialog* d) { Click(Control(d, kCmdOK)); }), AnswerBox("OK", &told),
           WhenWindow<LImportDialog>([](LImportDialog* d) { Click(Control(d, kCmdCancel)); })});
  EXPECT_EQ(told, "Import Transactions|The data file could not be written.");
  EXPECT_EQ(Dump(), before);
}

TEST_F(ImportWindows, CutShortAndEmptyStatementsAreToldAndChangeNothing) {
  // A file cut in the middle of its transaction list, one nested past the
  // readers' depth limit, and a statement without transactions.
  const std::string whole = ReadFileText(OfxDataPath("import-review.qfx"));
  const std::string cut = WriteFile(folder_ + "/cut.qfx", whole.substr(0, whole.find("<TRNAMT>100")));
  std::string nested = "OFXHEADER:100\r\n\r\n<OFX>";
  for (int i = 0; i < 300000; ++i) nested += "<A>";
  const std::string deep = WriteFile(folder_ + "/deep.ofx", nested);
  const std::string none = WriteFile(folder_ + "/none.ofx", "OFXHEADER:100\r\n\r\n<OFX>\r\n</OFX>\r\n");
  const std::string before = Dump();
  for (const std::string& path : {cut, deep, none}) {
    Choose(path);
    std::string told;
    bool importEnabled = true;
    Command(kCmdImportOFX, {AnswerBox("OK", &told), WhenWindow<LImportDialog>([&](LImportDialog* d) {
                              importEnabled = Control(d, kCmdOK)->isEnabled();
                              Click(Control(d, kCmdCancel));
                            })});
    EXPECT_FALSE(importEnabled) << path;
    if (path == cut)
      EXPECT_NE(told.find("Import Transactions|"), std::string::npos) << told;
    else if (path == deep)
      EXPECT_EQ(told, std::string("Import Transactions|") + kOFXTooDeepMessage);
    else
      EXPECT_EQ(told.substr(0, told.find('|')), "Retrieve transactions") << path;
  }
  EXPECT_EQ(Dump(), before);
}

// A file that is no statement (empty, text, a picture), that cannot be
// read, or that holds a NUL byte is told as such; no review opens and
// nothing changes.
TEST_F(ImportWindows, FilesThatAreNoStatementAreToldAsSuch) {
  std::string damaged = ReadFileText(OfxDataPath("import-review.qfx"));
  damaged.insert(damaged.find("Coffee House") + 6, std::string(1, '\0'));
  const std::string picture("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01", 20);
  const struct {
    std::string name;
    std::string bytes;  // "-": no such file
    std::string told;
  } cases[] = {
      {"missing.ofx", "-", "The file \"missing.ofx\" could not be read: No such file or directory."},
      {"empty.ofx", "", "The file \"empty.ofx\" is empty: this file is not an OFX statement."},
      // A name in markup is named as typed.
      {"<font size=7 color=red>HUGE<b>.ofx", "",
       "The file \"<font size=7 color=red>HUGE<b>.ofx\" is empty: this file is not an OFX statement."},
      {"notes.ofx", "hello", "The file \"notes.ofx\" holds no <OFX> element: this file is not an OFX statement."},
      {"picture.qfx", picture, "The file \"picture.qfx\" holds no <OFX> element: this file is not an OFX statement."},
      {"damaged.qfx", damaged,
       "The file \"damaged.qfx\" holds a NUL byte (a zero byte) on line 56, which no OFX statement holds: the "
       "file is damaged. Nothing was imported."},
  };
  const std::string before = Dump();
  for (const auto& c : cases) {
    const std::string path = folder_ + "/" + c.name;
    if (c.bytes != "-") WriteFile(path, c.bytes);
    Choose(path);
    std::string told;
    Command(kCmdImportOFX, {AnswerBox("OK", &told)});
    EXPECT_EQ(told, "Import from OFX/QFX file|" + c.told) << c.name;
    EXPECT_EQ(Modal<LImportDialog>(), nullptr) << c.name;
  }
  EXPECT_EQ(Dump(), before);
}

// The open panel itself offers a statement whose name is in capitals.
TEST_F(ImportWindows, OpenPanelOffersUpperCaseNames) {
  SetFilePanelHandlerForTesting(nullptr);
  Fixture("import-review.qfx", "STATEMENT.QFX");
  WriteFile(folder_ + "/notes.txt", "not a statement");
  std::string title, filters;
  bool listed = false, textListed = true, loaded = false;
  auto panel = [] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); };
  auto shown = [&](const char* name) {
    auto* model = panel()->findChild<QFileSystemModel*>();
    auto* view = panel()->findChild<QListView*>("listView");
    if (!model || !view) return false;
    const QModelIndex index = model->index(QString::fromStdString(folder_ + "/" + name));
    auto* proxy = view->model();
    // Listed: the row exists in the view's model and is enabled.
    return index.isValid() && proxy && (model->flags(index) & Qt::ItemIsEnabled);
  };
  Command(kCmdImportOFX, {When([&] { return panel() != nullptr; },
                               [&] {
                                 title = panel()->windowTitle().toStdString();
                                 filters = panel()->nameFilters().join("|").toStdString();
                                 // The panel's model reads the folder on a
                                 // thread of its own: the listing is taken
                                 // once it has read all of it.
                                 auto* model = panel()->findChild<QFileSystemModel*>();
                                 ASSERT_NE(model, nullptr);
                                 QObject::connect(model, &QFileSystemModel::directoryLoaded, model,
                                                  [&](const QString& path) {
                                                    if (path == QString::fromStdString(folder_)) loaded = true;
                                                  });
                                 panel()->setDirectory(QString::fromStdString(folder_));
                               }),
                          When([&] { return panel() && loaded && shown("STATEMENT.QFX"); },
                               [&] {
                                 listed = true;
                                 textListed = shown("notes.txt");
                                 EXPECT_FALSE(SaveWidgetScreenshot(panel(), "import-open-panel").empty());
                                 // The name typed, then Return.
                                 auto* name = panel()->findChild<QLineEdit*>("fileNameEdit");
                                 ASSERT_NE(name, nullptr);
                                 name->setFocus();
                                 QTest::keyClicks(name, "STATEMENT.QFX");
                                 PressReturnInFileName(name);
                               }),
                          WhenWindow<LImportDialog>([](LImportDialog* d) { Click(Control(d, kCmdCancel)); })});
  EXPECT_EQ(title, "Locate OFX file");
  EXPECT_EQ(filters, "OFX/QFX files (*.ofx *.qfx)");
  EXPECT_TRUE(listed);
  EXPECT_FALSE(textListed);
}

// Each import's open panel starts in the folder its last file came from;
// the first time, and for the other import, in the user's documents or
// home, never in the folder the program was started in.
TEST_F(ImportWindows, OpenPanelsStartWhereTheirLastFileWas) {
  const std::string statement = Fixture("import-review.qfx", "march.qfx");
  const std::string table = WriteFile(folder_ + "/bank.csv", "Date,Description,Amount\r\n2024-03-01,Shop,-1.00\r\n");
  char documents[kShortTextSize];
  GetDefaultBrowseFolder(documents);
  std::vector<std::string> starts;
  auto choose = [&starts](const std::string& path) {
    SetFilePanelHandlerForTesting([&starts, path](LFilePanelRun* run) {
      starts.push_back(run->startFolder);
      run->chosenPath = path;
      return true;
    });
  };
  auto closeAny = [](LWindow* w) { Click(Control(w, kCmdCancel)); };
  choose(statement);
  Command(kCmdImportOFX, {WhenWindow<LImportDialog>([&](LImportDialog* d) { closeAny(d); })});
  Command(kCmdImportOFX, {WhenWindow<LImportDialog>([&](LImportDialog* d) { closeAny(d); })});
  choose(table);
  Command(kCmdImportCSV, {WhenWindow<LCSVTransactionMatchDialog>([&](LCSVTransactionMatchDialog* d) { closeAny(d); })});
  EXPECT_EQ(starts, (std::vector<std::string>{documents, folder_, documents}));
}

// ---- CSV ----

class CSVImportWindows : public ImportWindows {
 protected:
  // Assigns the file's headings to the fields (row of list 106, heading),
  // types the first data row and presses OK.
  static void Assign(LCSVMatchDialog* d, std::vector<std::pair<int, const char*>> fields, const char* firstRow) {
    for (const auto& [row, heading] : fields) PickListCellItem(d, kIdCSVFieldList, row, 1, heading);
    Type(d, kIdCSVFirstRow, firstRow);
  }
};

TEST_F(CSVImportWindows, BankFileWithABadDateImportsTheOtherLines) {
  Choose(WriteFile(folder_ + "/bank.csv",
                   "Date,Description,Amount,Category\r\n"
                   "2024-03-01,\"Shop, Inc\",-25.00,Garden\r\n"
                   "yesterday,Nowhere,-1.00,Garden\r\n"
                   "2024-03-04,Employer,1500.00,Garden\r\n"
                   "2024-03-05,Market,12abc,Garden\r\n"));
  std::string title, preview, firstRow, told;
  Command(kCmdImportCSV, {WhenWindow<LCSVTransactionMatchDialog>([&](LCSVTransactionMatchDialog* d) {
                            title = d->hWindow->windowTitle().toStdString();
                            for (int row = 0; row < d->GetListRowCount(kIdCSVPreviewList); ++row)
                              preview += ListCell(d, kIdCSVPreviewList, row, 0) + ";";
                            // The first line holds headings: the data begin on row 2.
                            firstRow = Text(d, kIdCSVFirstRow);
                            Assign(d, {{0, "Amount"}, {1, "Date"}, {2, "Description"}, {4, "Category"}}, "2");
                            EXPECT_FALSE(SaveScreenshot(d, "csv-transaction-match").empty());
                            Click(Control(d, kCmdOK));
                          }),
                          AnswerBox("OK", &told)});
  EXPECT_EQ(title, "Import Transactions from CSV");
  EXPECT_EQ(preview, "Date;Description;Amount;Category;");
  EXPECT_EQ(firstRow, "2");
  // Each refused line named with why.
  EXPECT_EQ(told,
            "Import Finished With Errors|2 lines of the file were not imported:\n"
            "Line 3: the date \"yesterday\" cannot be read.\nLine 5: the amount \"12abc\" cannot be read.\n"
            "2 lines were imported.");
  const std::string garden = Sql("SELECT ID FROM Categories WHERE PayCategory = 'Garden';");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM Categories WHERE PayCategory = 'Garden';"), "1");
  EXPECT_EQ(Sql("SELECT t.TransactionDate, p.PayName, t.Amount, t.Category, t.TransactionType FROM Transactions t "
                "JOIN PayAccounts p ON p.ID = t.PayAccount WHERE t.ID != " +
                payment_ + " ORDER BY t.ID;"),
            "2024-03-01|Shop, Inc|-2500|" + garden + "|4\n2024-03-04|Employer|150000|" + garden + "|0");
  EXPECT_EQ(Balance(kChecking), std::to_string(-2500 - 2500 + 150000));
  EXPECT_EQ(main->GetListRowCount(kIdRegister), 3);
}

// A line longer than a line may hold (a note of a megabyte) is refused by
// its line of the file with its length, never imported cut short; the
// lines around it import whole.
TEST_F(CSVImportWindows, ALineTooLongToHoldIsRefusedByItsNumber) {
  Choose(WriteFile(folder_ + "/long.csv",
                   "Date,Description,Amount,Memo,Category,Check\r\n"
                   "2024-03-01,Shop,-25.00,short,Garden,101\r\n"
                   "2024-03-02,Huge,-1.00,\"a, " +
                       std::string(1000000, 'n') +
                       "\",Garden,102\r\n"
                       "2024-03-03,Cafe,-3.00,after,Garden,103\r\n"));
  std::string told;
  Command(
      kCmdImportCSV,
      {WhenWindow<LCSVTransactionMatchDialog>([&](LCSVTransactionMatchDialog* d) {
         Assign(d, {{0, "Amount"}, {1, "Date"}, {2, "Description"}, {3, "Memo"}, {4, "Category"}, {5, "Check"}}, "2");
         Click(Control(d, kCmdOK));
       }),
       AnswerBox("OK", &told)});
  EXPECT_EQ(told,
            "Import Finished With Errors|One line of the file was not imported:\n"
            "Line 3: the line is 1000038 characters long, more than the 7999 a line may hold.\n"
            "2 lines were imported.");
  EXPECT_EQ(Sql("SELECT t.TransactionDate, p.PayName, t.Amount, t.Note, c.PayCategory, t.TransactionNumber "
                "FROM Transactions t JOIN PayAccounts p ON p.ID = t.PayAccount JOIN Categories c ON "
                "c.ID = t.Category WHERE t.ID != " +
                payment_ + " ORDER BY t.ID;"),
            "2024-03-01|Shop|-2500|short|Garden|101\n2024-03-03|Cafe|-300|after|Garden|103");
}

// A US bank's file on a day/month/year desktop: every date of the file is
// read in the one order in which they all read, the first line offered as
// data since it holds a date, and the message says which order was used.
TEST_F(CSVImportWindows, AUSFileOnADayFirstDesktopIsReadMonthFirst) {
  struct OrderReadAgain {
    ~OrderReadAgain() { SetLocaleDateOrderForTesting(-1); }
  } readAgain;
  ScopedEnv env;
  env.Locale("en_GB.UTF-8");
  SetLocaleDateOrderForTesting(-1);
  ASSERT_EQ(GetLocaleDateOrder(), kDateOrderDayMonthYear);
  Choose(
      WriteFile(folder_ + "/us.csv", "04/13/2024,SHOP,-5.00\n04/01/2024,RENT,-1000.00\n04/30/2024,PAYROLL,2000.00\n"));
  std::string firstRow, told;
  Command(kCmdImportCSV, {WhenWindow<LCSVTransactionMatchDialog>([&](LCSVTransactionMatchDialog* d) {
                            firstRow = Text(d, kIdCSVFirstRow);
                            Assign(d, {{0, "-5.00"}, {1, "04/13/2024"}, {2, "SHOP"}}, firstRow.c_str());
                            Click(Control(d, kCmdOK));
                          }),
                          AnswerBox("OK", &told)});
  EXPECT_EQ(firstRow, "1");
  EXPECT_EQ(told, "Import Succeeded|" + std::string(kCSVSuccessMessage) +
                      " 3 lines were imported.\nThe dates of the file were read as month/day/year.");
  EXPECT_EQ(Sql("SELECT t.TransactionDate, p.PayName, t.Amount FROM Transactions t JOIN PayAccounts p "
                "ON p.ID = t.PayAccount WHERE t.ID != " +
                payment_ + " ORDER BY t.ID;"),
            "2024-04-13|SHOP|-500\n2024-04-01|RENT|-100000\n2024-04-30|PAYROLL|200000");
}

// While the fields are matched the file stays locked for reading: a program
// that wants to rewrite it (an exclusive lock) is refused until the dialog
// has ended. The field list tells what its cells are for.
TEST_F(CSVImportWindows, FileStaysLockedWhileTheDialogIsOpen) {
  const std::string path = WriteFile(folder_ + "/bank.csv", "Date,Description,Amount\n2024-03-01,Shop,-25.00\n");
  Choose(path);
  bool writerWhileOpen = true, readerWhileOpen = false;
  std::string tip;
  Command(kCmdImportCSV, {WhenWindow<LCSVTransactionMatchDialog>([&](LCSVTransactionMatchDialog* d) {
            writerWhileOpen = LockHolder(path, LOCK_EX | LOCK_NB).Locked();
            readerWhileOpen = LockHolder(path, LOCK_SH | LOCK_NB).Locked();
            tip = Control(d, kIdCSVFieldList)->toolTip().toStdString();
            Click(Control(d, kCmdCancel));
          })});
  EXPECT_FALSE(writerWhileOpen);
  EXPECT_TRUE(readerWhileOpen);
  EXPECT_TRUE(LockHolder(path, LOCK_EX | LOCK_NB).Locked());
  EXPECT_EQ(tip, "Click here to add or change your selection");
}

TEST_F(CSVImportWindows, AmountNotAssignedWritesNothing) {
  Choose(WriteFile(folder_ + "/bank.csv", "Date,Description,Amount\n2024-03-01,Shop,-25.00\n"));
  const std::string before = Dump();
  std::string told;
  Command(kCmdImportCSV,
          {WhenWindow<LCSVTransactionMatchDialog>([](LCSVTransactionMatchDialog* d) {
             Assign(d, {{1, "Date"}}, "1");
             Click(Control(d, kCmdOK));
           }),
           AnswerBox("OK", &told), WhenWindow<LCSVTransactionMatchDialog>([](LCSVTransactionMatchDialog* d) {
             Click(Control(d, kCmdCancel));
           })});
  EXPECT_EQ(told, "Error importing|" + std::string(kCSVRequiredTransactionFieldsMessage));
  EXPECT_EQ(Dump(), before);
}

// A Transaction Date field given a column of texts (alone, or also chosen
// for the payee, which then takes it) is told with that column's name, not
// as a field left unassigned; nothing is written and the dialog stays open.
TEST_F(CSVImportWindows, ADateFieldOnAColumnOfTextsNamesTheColumn) {
  Choose(WriteFile(folder_ + "/bank.csv", "Date,Description,Amount\n2024-03-01,Shop,-25.00\n2024-03-02,Cafe,-3.00\n"));
  const std::string before = Dump();
  const struct {
    std::vector<std::pair<int, const char*>> fields;
    const char* told;
  } cases[] = {
      {{{0, "Amount"}, {1, "Description"}, {2, "Description"}},
       "The \"Description\" column is chosen for Transaction Date and also for Payee, which takes it: choose the "
       "column of the dates for Transaction Date."},
      {{{0, "Amount"}, {1, "Description"}, {2, "Date"}},
       "No date in the \"Description\" column can be read (line 2 holds \"Shop\"): choose the column of the dates "
       "for Transaction Date. Nothing was imported."},
  };
  for (const auto& c : cases) {
    std::string told;
    bool stayed = false;
    Command(kCmdImportCSV,
            {WhenWindow<LCSVTransactionMatchDialog>([&](LCSVTransactionMatchDialog* d) {
               Assign(d, c.fields, "2");
               Click(Control(d, kCmdOK));
             }),
             AnswerBox("OK", &told), WhenWindow<LCSVTransactionMatchDialog>([&](LCSVTransactionMatchDialog* d) {
               stayed = true;
               Click(Control(d, kCmdCancel));
             })});
    EXPECT_EQ(told, std::string("Error importing|") + c.told);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(Dump(), before);
  }
}

// A file that cannot be read says why: missing, in use by another program,
// or empty (blank lines only too).
TEST_F(CSVImportWindows, UnreadableFileIsRefusedWithoutADialog) {
  const std::string locked = WriteFile(folder_ + "/locked.csv", "Date,Amount\n2024-03-01,1.00\n");
  LockHolder holder(locked, LOCK_EX);
  const std::string before = Dump();
  const struct {
    std::string path;
    std::string told;
  } cases[] = {
      {folder_ + "/missing.csv",
       "Error opening file|The file you have selected could not be opened for reading: No such file or directory."},
      {WriteFile(folder_ + "/empty.csv", ""), "Empty file|" + std::string(kCSVEmptyFileMessage)},
      {WriteFile(folder_ + "/blank.csv", "\r\n\n"), "Empty file|" + std::string(kCSVEmptyFileMessage)},
      {locked, "Error opening file|" + std::string(kCSVOpenErrorMessage)},
  };
  for (const auto& c : cases) {
    Choose(c.path);
    std::string told;
    bool dialog = false;
    Command(kCmdImportCSV, {AnswerBox("OK", &told)});
    dialog = Modal<LCSVMatchDialog>() != nullptr;
    EXPECT_EQ(told, c.told) << c.path;
    EXPECT_FALSE(dialog);
  }
  EXPECT_EQ(Dump(), before);
}

// One column given to two fields is refused at OK, naming the column and
// both fields; nothing is written and the dialog stays open until the
// column is given to one field, when the file imports and the message
// counts the lines imported and already there.
TEST_F(CSVImportWindows, OneColumnGivenToTwoFieldsIsRefusedUntilChosenAgain) {
  Sql("INSERT INTO PayAccounts (ID, PayName, Notes, Category, Deleted) VALUES (3, 'Shop', '', 902, 0);"
      "UPDATE RecordKeys SET NextKey = 4 WHERE ListName = 'PayAccounts';");
  AddWithSql(kChecking, -300, "2024-03-02", 4, 3);
  Choose(
      WriteFile(folder_ + "/bank.csv",
                "Date,Description,Amount\n2024-03-01,Cafe,-25.00\n2024-03-02,Shop,-3.00\n2024-03-03,Bakery,-4.00\n"));
  const std::string before = Dump();
  std::string refused, afterRefusal, told;
  Command(kCmdImportCSV,
          {WhenWindow<LCSVTransactionMatchDialog>([](LCSVTransactionMatchDialog* d) {
             Assign(d, {{0, "Amount"}, {1, "Date"}, {2, "Description"}, {3, "Description"}}, "2");
             Click(Control(d, kCmdOK));
           }),
           AnswerBox("OK", &refused), WhenWindow<LCSVTransactionMatchDialog>([&](LCSVTransactionMatchDialog* d) {
             afterRefusal = Dump();
             PickListCellItem(d, kIdCSVFieldList, 3, 1, kCSVUnassigned);
             Click(Control(d, kCmdOK));
           }),
           AnswerBox("OK", &told)});
  EXPECT_EQ(refused,
            "Error importing|The \"Description\" column is given to two fields, Payee and Note: a column can feed "
            "only one field. Give it to one of them.");
  EXPECT_EQ(afterRefusal, before);
  EXPECT_EQ(told, "Import Succeeded|" + std::string(kCSVSuccessMessage) +
                      " 2 lines were imported.\nOne line was already in the account and was not imported again.");
  EXPECT_EQ(Sql("SELECT t.TransactionDate, p.PayName, t.Amount, IFNULL(t.Note, '') FROM Transactions t JOIN "
                "PayAccounts p ON p.ID = t.PayAccount WHERE t.Cleared = 1 ORDER BY t.TransactionDate;"),
            "2024-03-01|Cafe|-2500|\n2024-03-03|Bakery|-400|");
}

// A file without headings: its first line is data, offered as row 1, and
// row 1 means that line. The fields chosen are offered again for the
// account's next file, and a second import of the same file adds nothing
// and says so.
TEST_F(CSVImportWindows, FirstLineIsRowOneAndTheMatchingIsKept) {
  const std::string path = WriteFile(folder_ + "/export.csv",
                                     "\"2024-03-01\",\"SHOP, INC\",\"-25.00\"\n\"2024-03-02\",\"CAFE\",\"-3.00\"\n");
  Choose(path);
  std::string firstRow, told;
  Command(kCmdImportCSV, {WhenWindow<LCSVTransactionMatchDialog>([&](LCSVTransactionMatchDialog* d) {
                            firstRow = Text(d, kIdCSVFirstRow);
                            Assign(d, {{0, "-25.00"}, {1, "2024-03-01"}, {2, "SHOP, INC"}}, "1");
                            Click(Control(d, kCmdOK));
                          }),
                          AnswerBox("OK", &told)});
  EXPECT_EQ(firstRow, "1");
  EXPECT_EQ(told, "Import Succeeded|" + std::string(kCSVSuccessMessage) + " 2 lines were imported.");
  const std::string rows =
      "SELECT t.TransactionDate, p.PayName, t.Amount FROM Transactions t JOIN PayAccounts p "
      "ON p.ID = t.PayAccount WHERE t.ID != " +
      payment_ + " ORDER BY t.ID;";
  EXPECT_EQ(Sql(rows), "2024-03-01|SHOP, INC|-2500\n2024-03-02|CAFE|-300");

  // The same file again: the fields and the row are offered as last time;
  // OK at once leaves every line out.
  std::vector<std::string> offered;
  Command(kCmdImportCSV, {WhenWindow<LCSVTransactionMatchDialog>([&](LCSVTransactionMatchDialog* d) {
                            for (int row = 0; row < 3; ++row) offered.push_back(ListCell(d, kIdCSVFieldList, row, 1));
                            offered.push_back(Text(d, kIdCSVFirstRow));
                            Click(Control(d, kCmdOK));
                          }),
                          AnswerBox("OK", &told)});
  EXPECT_EQ(offered, (std::vector<std::string>{"-25.00", "2024-03-01", "SHOP, INC", "1"}));
  EXPECT_EQ(told, "Import Succeeded|Every line of the file is already in the account: nothing was imported.");
  EXPECT_EQ(Sql(rows), "2024-03-01|SHOP, INC|-2500\n2024-03-02|CAFE|-300");
}

// In a credit card account a positive amount is a charge: the window says
// so, and the charge raises what is owed, as a statement's charge does.
TEST_F(CSVImportWindows, ACardAccountSaysHowItReadsTheSigns) {
  const std::string path = WriteFile(folder_ + "/card.csv", "Date,Description,Amount\n2024-03-01,GROCERY,54.20\n");
  std::string note, checkingNote;
  Choose(path);
  Command(kCmdImportCSV, {WhenWindow<LCSVTransactionMatchDialog>([&](LCSVTransactionMatchDialog* d) {
            checkingNote = Label(d, kIdCSVSignNote);
            Click(Control(d, kCmdCancel));
          })});
  ChooseAccount(kCard);
  std::string told;
  Command(kCmdImportCSV, {WhenWindow<LCSVTransactionMatchDialog>([&](LCSVTransactionMatchDialog* d) {
                            note = Label(d, kIdCSVSignNote);
                            Assign(d, {{0, "Amount"}, {1, "Date"}, {2, "Description"}}, "2");
                            EXPECT_FALSE(SaveScreenshot(d, "csv-card-match").empty());
                            Click(Control(d, kCmdOK));
                          }),
                          AnswerBox("OK", &told)});
  EXPECT_EQ(checkingNote, "");
  EXPECT_EQ(note, "Positive amounts are read as charges (what is owed goes up), negative ones as payments.");
  EXPECT_EQ(Sql("SELECT Amount, TransactionType FROM Transactions WHERE Account = 3;"), "-5420|4");
  EXPECT_EQ(Balance(kCard), "5420");
}

TEST_F(CSVImportWindows, InvestmentFileBuysAndRefusesUnknownTypes) {
  Sql("INSERT INTO Accounts (ID, AcctName, AcctType, AcctStartingBal, AcctCurrentBal, Deleted) VALUES "
      "(50, 'Brokerage', 4, 0, 0, 0);");
  main->RefreshAfterDataChange(kRefreshSelector);
  ChooseAccount(50);
  const std::string heading = "Date,Type,Security,Shares,Price,Fee,Total\n";
  Choose(WriteFile(folder_ + "/bonus.csv",
                   heading + "2024-03-01,Buy,ACME,10,12.50,5.00,\n2024-03-02,Bonus,ACME,1,0,0,0\n"));
  const std::string before = Dump();
  auto assign = [](LCSVInvestmentMatchDialog* d) {
    Assign(d, {{0, "Total"}, {1, "Date"}, {2, "Type"}, {3, "Security"}, {4, "Shares"}, {5, "Price"}, {6, "Fee"}}, "2");
  };
  std::string title, told;
  Command(kCmdImportCSV,
          {WhenWindow<LCSVInvestmentMatchDialog>([&](LCSVInvestmentMatchDialog* d) {
             title = d->hWindow->windowTitle().toStdString();
             assign(d);
             EXPECT_FALSE(SaveScreenshot(d, "csv-investment-match").empty());
             Click(Control(d, kCmdOK));
           }),
           AnswerBox("OK", &told),
           WhenWindow<LCSVInvestmentMatchDialog>([](LCSVInvestmentMatchDialog* d) { Click(Control(d, kCmdCancel)); })});
  EXPECT_EQ(title, "Import Investments from CSV");
  EXPECT_EQ(told, "Csv file has errors|" + std::string(kCSVInvestmentTypeMessage));
  EXPECT_EQ(Dump(), before);

  // The total empty: it is price x shares + fee.
  Choose(WriteFile(folder_ + "/buy.csv", heading + "2024-03-01,Buy,ACME,10,12.50,5.00,\n"));
  Command(kCmdImportCSV, {WhenWindow<LCSVInvestmentMatchDialog>([&](LCSVInvestmentMatchDialog* d) {
                            assign(d);
                            Click(Control(d, kCmdOK));
                          }),
                          AnswerBox("OK", &told)});
  EXPECT_EQ(told, "Import Succeeded|" + std::string(kCSVSuccessMessage) + " One line was imported.");
  EXPECT_EQ(Sql("SELECT i.NumberOfShares, i.PricePaid, i.Commission, i.TotalCost, i.InvestmentType, s.SecurityName "
                "FROM Investments i JOIN Securities s ON s.ID = i.Security WHERE i.Account = 50;"),
            "10|-1250|500|-13000|0|ACME");
}

std::vector<std::string> g_topics;

// Help in each window opens its own topic; the box of an empty statement
// offers the topic on retrieving transactions.
TEST_F(CSVImportWindows, HelpOpensEachWindowsTopic) {
  g_topics.clear();
  GetMainWindowServices().openHelpTopic = [](const char* topic) { g_topics.push_back(topic); };
  Choose(WriteFile(folder_ + "/empty.ofx", "OFXHEADER:100\r\n\r\n<OFX>\r\n</OFX>\r\n"));
  Command(kCmdImportOFX, {AnswerBox("Help"), WhenWindow<LImportDialog>([](LImportDialog* d) {
                            Click(Control(d, kCmdHelp));
                            // Help asked for in either page.
                            d->statementPage.OnHelp();
                            d->existingPage.OnHelp();
                            Click(Control(d, kCmdCancel));
                          })});
  Choose(WriteFile(folder_ + "/bank.csv", "Date,Amount\n2024-03-01,1.00\n"));
  Command(kCmdImportCSV, {WhenWindow<LCSVTransactionMatchDialog>([](LCSVTransactionMatchDialog* d) {
            Click(Control(d, kCmdHelp));
            Click(Control(d, kCmdCancel));
          })});
  Sql("INSERT INTO Accounts (ID, AcctName, AcctType, AcctStartingBal, AcctCurrentBal, Deleted) VALUES "
      "(50, 'Brokerage', 4, 0, 0, 0);");
  main->RefreshAfterDataChange(kRefreshSelector);
  ChooseAccount(50);
  Command(kCmdImportCSV, {WhenWindow<LCSVInvestmentMatchDialog>([](LCSVInvestmentMatchDialog* d) {
            Click(Control(d, kCmdHelp));
            Click(Control(d, kCmdCancel));
          })});
  GetMainWindowServices().openHelpTopic = nullptr;
  EXPECT_EQ(g_topics, (std::vector<std::string>{"retrievefromfi", "transactionimport", "transactionimport",
                                                "transactionimport", "csvmatchfields", "csvinvestmentmatchfields"}));
}

// A long statement of the lines, each a payment of its number in cents
// dated in March 2024, with the bank's id "L-<number>".
std::string LongStatement(int lines) {
  std::string text =
      "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\nCHARSET:1252\r\n"
      "COMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n<OFX>\r\n<BANKMSGSRSV1>\r\n<STMTTRNRS>\r\n"
      "<TRNUID>0\r\n<STMTRS>\r\n<CURDEF>USD\r\n<BANKTRANLIST>\r\n<DTSTART>20240301\r\n<DTEND>20240331\r\n";
  char line[256];
  for (int i = 1; i <= lines; ++i) {
    std::snprintf(line, sizeof line,
                  "<STMTTRN>\r\n<TRNTYPE>DEBIT\r\n<DTPOSTED>202403%02d\r\n<TRNAMT>-%d.%02d\r\n<FITID>L-%d\r\n"
                  "<NAME>Shop %d\r\n<MEMO>Card 1234\r\n</STMTTRN>\r\n",
                  i % 28 + 1, i / 100, i % 100, i, i % 50);
    text += line;
  }
  return text + "</BANKTRANLIST>\r\n</STMTRS>\r\n</STMTTRNRS>\r\n</BANKMSGSRSV1>\r\n</OFX>\r\n";
}

// The shown progress window of the title; null when there is none.
LWindow* ProgressWindow(const char* title) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* window = dynamic_cast<LCocoaWindowBase*>(widget);
    if (window && window->isVisible() && window->windowTitle() == title && window->delegate())
      return window->delegate()->llibWindow();
  }
  return nullptr;
}

// The count of a progress window: "<done> of <total> <what>", done below
// total.
void ExpectCount(const std::string& count, int total, const char* what) {
  int done = -1;
  char rest[64] = "";
  const std::string format = "%d of " + std::to_string(total) + " %63[a-z ]";
  ASSERT_EQ(std::sscanf(count.c_str(), format.c_str(), &done, rest), 2) << count;
  EXPECT_EQ(std::string(rest), what) << count;
  EXPECT_GE(done, 0) << count;
  EXPECT_LT(done, total) << count;
}

// True for a count of the file's megabytes read below its size ("1.0 of
// 3.5 MB read").
bool IsPartOfFileRead(const std::string& text) {
  double done = 0, size = 0;
  char unit[8] = "";
  return std::sscanf(text.c_str(), "%lf of %lf %7s read", &done, &size, unit) == 3 && std::string(unit) == "MB" &&
         done < size;
}

// What the import's progress windows show while a command runs: each new
// text of their first line, as "<title>|<text>", seen whenever the
// import lets events through; how often the line was painted while it
// said each text (a long step's window painted while SQLite works, at
// every check while it lives), and whether Cancel was offered then.
class ProgressSeen : public QObject {
 public:
  ProgressSeen() {
    SetImportStepPaintIntervalForTesting(0);
    QObject::connect(&watch, &QTimer::timeout, [this] { Look(); });
    watch.start(0);
    QApplication::instance()->installEventFilter(this);
  }
  ~ProgressSeen() override {
    QApplication::instance()->removeEventFilter(this);
    SetImportStepPaintIntervalForTesting(-1);
  }
  // The first text seen that the test holds true of, its window's Cancel
  // pressed then; empty until one was.
  std::function<bool(const std::string& titleAndText)> cancelWhen;
  std::string cancelledAt;
  std::vector<std::string> texts;
  std::map<std::string, int> paints;        // "<title>|<text>" to the paints of the line
  std::set<std::string> paintedWithCancel;  // the texts painted while Cancel could be pressed
  bool reviewShown = false;

  // The index of the first text seen after index from that the test
  // holds true of; texts.size() when none.
  size_t Find(size_t from, const std::function<bool(const std::string&)>& test) const {
    for (size_t i = from; i < texts.size(); ++i)
      if (test(texts[i])) return i;
    return texts.size();
  }

 private:
  static constexpr const char* kTitles[] = {kReadingStatementTitle, "Importing Transactions"};

  void Look() {
    for (const char* title : kTitles) {
      LWindow* progress = ProgressWindow(title);
      if (!progress) continue;
      const std::string seen = std::string(title) + "|" + Label(progress, kIdProgressStatus1);
      if (texts.empty() || texts.back() != seen) texts.push_back(seen);
      if (cancelWhen && cancelledAt.empty() && cancelWhen(seen)) {
        cancelledAt = seen;
        Click(Control(progress, kCmdCancel));
      }
    }
    if (Modal<LImportDialog>()) reviewShown = true;
  }
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::Paint) return false;
    for (const char* title : kTitles) {
      LWindow* progress = ProgressWindow(title);
      if (!progress || object != Control(progress, kIdProgressStatus1)) continue;
      const std::string seen = std::string(title) + "|" + Label(progress, kIdProgressStatus1);
      ++paints[seen];
      if (Control(progress, kCmdCancel)->isEnabled()) paintedWithCancel.insert(seen);
    }
    return false;
  }

  QTimer watch;
};

constexpr int kLongStatementLines = 30000;

}  // namespace

// A long statement's window changes through every phase from the file's
// choice to the written rows: the file's megabytes read, the transactions
// read, the steps of the review's building (those that count their rows
// from none to all) and of its window's, the rows
// imported, and each
// step after the last row, the balances' one painted again while its SQL
// runs and the saving of the data file painted again while the file is
// written, without Cancel, which the steps after the last row cannot
// heed. The book then holds every row.
TEST_F(ImportWindows, ALongImportShowsEveryPhaseMoving) {
  Choose(WriteFile(folder_ + "/long.ofx", LongStatement(kLongStatementLines)));
  int rows = 0;
  {
    ProgressSeen seen;
    Command(kCmdImportOFX, {WhenWindow<LImportDialog>([&](LImportDialog* d) {
                              rows = d->statementPage.GetListRowCount(kIdImportStatementList);
                              Click(Control(d, kCmdOK));
                            }),
                            AnswerBox("OK")});
    const std::string reading = std::string(kReadingStatementTitle) + "|";
    const std::string importing = "Importing Transactions|";
    auto phase = [&](size_t from, const std::function<bool(const std::string&)>& test, const char* what) {
      const size_t at = seen.Find(from, test);
      EXPECT_LT(at, seen.texts.size()) << what;
      return at;
    };
    auto text = [](const std::string& titleAndText) { return titleAndText.substr(titleAndText.find('|') + 1); };
    size_t at = phase(
        0, [&](const std::string& t) { return t.rfind(reading, 0) == 0 && IsPartOfFileRead(text(t)); },
        "the file's bytes");
    at = phase(
        at, [&](const std::string& t) { return t.rfind(reading, 0) == 0 && t.find("transactions read") != t.npos; },
        "the transactions read");
    if (at < seen.texts.size()) ExpectCount(text(seen.texts[at]), kLongStatementLines, "transactions read");
    // The steps that count their rows go from none to all, after their
    // words.
    const std::set<std::string> counted = {kReviewStepPayees, kReviewStepSorting, kReviewStepMatching,
                                           kReviewStepMatchingDates};
    for (const char* step : {kReviewStepPayees, kReviewStepSorting, kReviewStepMatching, kReviewStepMatchingDates,
                             kReviewStepFilling, kReviewStepSettling}) {
      at = phase(
          at, [&](const std::string& t) { return t.rfind(reading + step, 0) == 0; }, step);
      if (!counted.count(step)) continue;
      const std::string all = std::to_string(kLongStatementLines);
      for (const std::string& count : {": 0 of " + all, ": " + all + " of " + all})
        at = phase(
            at, [&](const std::string& t) { return t == reading + step + count; }, (step + count).c_str());
    }
    at = phase(
        at, [&](const std::string& t) { return t.rfind(importing, 0) == 0 && t.find(" of ") != t.npos; },
        "the rows imported");
    if (at < seen.texts.size()) ExpectCount(text(seen.texts[at]), kLongStatementLines, "transactions");
    for (const char* step : {kImportStepWriting, kImportStepBalances, kImportStepSaving})
      at = phase(
          at, [&](const std::string& t) { return t == importing + step; }, step);
    // Said and painted as the step begins, then painted while it runs.
    for (const char* step : {kImportStepBalances, kImportStepSaving}) {
      EXPECT_GT(seen.paints[importing + step], 2) << step;
      EXPECT_FALSE(seen.paintedWithCancel.count(importing + step)) << step;
    }
  }
  EXPECT_EQ(rows, kLongStatementLines);
  EXPECT_EQ(
      Sql("SELECT COUNT(*), SUM(Amount), COUNT(DISTINCT PayAccount) FROM Transactions WHERE FITID LIKE 'L-%' "
          "AND Account = 1 AND Cleared = 1 AND Deleted = 0;"),
      Sql("SELECT " + std::to_string(kLongStatementLines) + ", " +
          std::to_string(-static_cast<long long>(kLongStatementLines) * (kLongStatementLines + 1) / 2) + ", 50;"));
}

// Cancel in each phase of a long statement's import leaves the book as it
// was, without a word: while the file is read, while its transactions are
// read, at each step of the review's building and of its window's (the
// review never shows),
// and while the rows are imported (one write rolled back; the review stays
// open).
TEST_F(ImportWindows, CancelInEachPhaseOfALongImportChangesNothing) {
  Choose(WriteFile(folder_ + "/long.ofx", LongStatement(kLongStatementLines)));
  const std::string reading = std::string(kReadingStatementTitle) + "|";
  struct Phase {
    std::function<bool(const std::string&)> cancelWhen;
    bool reviewShows;
  };
  const Phase phases[] = {
      {[&](const std::string& t) { return t.rfind(reading, 0) == 0 && IsPartOfFileRead(t.substr(reading.size())); },
       false},
      {[&](const std::string& t) { return t.rfind(reading, 0) == 0 && t.find("transactions read") != t.npos; }, false},
      {[&](const std::string& t) { return t == reading + kReviewStepPayees; }, false},
      {[&](const std::string& t) { return t.rfind(reading + kReviewStepPayees + ": ", 0) == 0; }, false},
      {[&](const std::string& t) { return t == reading + kReviewStepSorting; }, false},
      {[&](const std::string& t) { return t.rfind(reading + kReviewStepSorting + ": ", 0) == 0; }, false},
      {[&](const std::string& t) { return t == reading + kReviewStepMatching; }, false},
      {[&](const std::string& t) { return t.rfind(reading + kReviewStepMatching + ": ", 0) == 0; }, false},
      {[&](const std::string& t) { return t == reading + kReviewStepMatchingDates; }, false},
      {[&](const std::string& t) { return t.rfind(reading + kReviewStepMatchingDates + ": ", 0) == 0; }, false},
      {[&](const std::string& t) { return t == reading + kReviewStepFilling; }, false},
      {[&](const std::string& t) { return t.rfind(reading + kReviewStepSettling, 0) == 0; }, false},
      {[](const std::string& t) { return t.rfind("Importing Transactions|", 0) == 0 && t.find(" of ") != t.npos; },
       true},
  };
  const std::string before = Dump();
  for (const Phase& phase : phases) {
    ProgressSeen seen;
    seen.cancelWhen = phase.cancelWhen;
    // The review, when it shows, is sent to Import the first time and
    // closed the second (after the import was cancelled).
    int reviews = 0;
    QTimer review;
    QObject::connect(&review, &QTimer::timeout, [&] {
      if (LImportDialog* d = Modal<LImportDialog>()) {
        Click(Control(d, reviews++ == 0 && phase.reviewShows ? kCmdOK : kCmdCancel));
      }
    });
    review.start(0);
    Command(kCmdImportOFX, {});
    review.stop();
    EXPECT_FALSE(seen.cancelledAt.empty()) << seen.texts.size();
    EXPECT_EQ(seen.reviewShown, phase.reviewShows) << seen.cancelledAt;
    EXPECT_EQ(Dump(), before) << seen.cancelledAt;
  }
}

// After a long import the register shows every row, yet its list keeps no
// text of its own (it asks the register's model for the cells it shows),
// and scrolled to the end it shows the balance the book holds.
TEST_F(ImportWindows, TheRegisterAfterALongImportKeepsNoTextsAndShowsTheBalances) {
  Choose(WriteFile(folder_ + "/long.ofx", LongStatement(kLongStatementLines)));
  Command(kCmdImportOFX,
          {WhenWindow<LImportDialog>([](LImportDialog* d) { Click(Control(d, kCmdOK)); }), AnswerBox("OK")});
  ASSERT_EQ(Sql("SELECT COUNT(*) FROM Transactions WHERE FITID LIKE 'L-%';"), std::to_string(kLongStatementLines));
  auto* view = dynamic_cast<LCocoaListViewImpl*>(main->GetListView(kIdRegister));
  ASSERT_NE(view, nullptr);
  const int rows = main->GetListRowCount(kIdRegister);
  EXPECT_EQ(rows, kLongStatementLines + 1);
  view->scrollToBottom();
  QCoreApplication::processEvents();
  EXPECT_EQ(view->manager()->rows.TextBytes(), 0u);
  // The last row (by date, then key) and the first, against the book.
  const std::string last =
      Sql("SELECT ID FROM Transactions WHERE Account = 1 AND Deleted = 0 ORDER BY TransactionDate DESC, ID DESC "
          "LIMIT 1;");
  EXPECT_EQ(ListCell(main.get(), kIdRegister, rows - 1, kRegisterColumnKey), last);
  EXPECT_EQ(ListCell(main.get(), kIdRegister, rows - 1, kRegisterColumnBalance),
            Money(std::stoll(Sql("SELECT SUM(Amount) FROM Transactions WHERE Account = 1 AND Deleted = 0;"))));
  // The first row's balance is its own amount (the account held nothing before).
  EXPECT_EQ(ListCell(main.get(), kIdRegister, 0, kRegisterColumnKey) + "|" +
                ListCell(main.get(), kIdRegister, 0, kRegisterColumnBalance),
            Sql("SELECT ID FROM Transactions WHERE Account = 1 AND Deleted = 0 ORDER BY TransactionDate, ID "
                "LIMIT 1;") +
                "|" +
                Money(std::stoll(Sql("SELECT Amount FROM Transactions WHERE Account = 1 AND Deleted = 0 ORDER BY "
                                     "TransactionDate, ID LIMIT 1;"))));
}

// A statement file holding a NUL byte is refused before the review opens,
// as a download's reply holding one is (the text would end at the NUL):
// nothing is imported.
TEST_F(ImportWindows, AFileHoldingANulByteIsRefused) {
  std::string text = pwtest::ReadFileText(OfxDataPath("import-review.qfx"));
  const size_t cut = text.find("</STMTTRN>");
  ASSERT_NE(cut, std::string::npos);
  text.insert(cut, std::string(1, '\0'));
  Choose(WriteFile(folder_ + "/binary.qfx", text));
  const std::string before = Dump();
  std::string told;
  Command(kCmdImportOFX, {AnswerBox("OK", &told)});
  EXPECT_EQ(told.rfind("Import from OFX/QFX file|The file \"binary.qfx\" holds a NUL byte", 0), 0u) << told;
  EXPECT_EQ(Modal<LImportDialog>(), nullptr);
  EXPECT_EQ(Dump(), before);
}

}  // namespace pwtest
