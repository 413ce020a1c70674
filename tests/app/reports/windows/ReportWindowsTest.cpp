// The report windows through the main window's report commands: the period
// dialogs (a date typed over the whole date), the report view and its CSV file, and the category and payee
// journals opened from a report's rows, with their edits and deletions, and
// every row of the category report over a generated book against the rows
// its journal lists.
// Figures are checked against the report builders and against sums the
// sqlite3 tool computes; screenshots of every window.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <ctime>
#include <filesystem>

#include "app/import/LCSVImport.h"
#include "app/reports/LCategoryReport.h"
#include "app/reports/LPayeeReport.h"
#include "app/reports/LAccountActivityReport.h"
#include "app/reports/LBudgetReport.h"
#include "app/reports/LReportPeriodDialogs.h"
#include "app/reports/LReportView.h"
#include "app/transactions/LJournalWindows.h"
#include "app/shell/LRegisterModel.h"
#include "app/transactions/LJournalModel.h"
#include "app/transactions/LTransactionDialog.h"
#include "datastore/LDatePresets.h"
#include "foundation/LDateTime.h"
#include "foundation/LQueuedNotify.h"
#include "tests/app/reports/windows/ReportReadingHold.h"
#include "tests/app/transactions/windows/EntryWindowsTest.h"
#include "testsupport/BookGenerator.h"

namespace pwtest {
namespace {

constexpr int kChecking = 1;
constexpr int kSavings = 2;
constexpr int kGroceries = 501;
constexpr int kHousehold = 502;
constexpr int kSalary = 503;
constexpr int kShop = 601;
constexpr int kEmployer = 602;

// "YYYY-MM-DD" of a day of this month, as the sqlite3 tool computes it.
std::string ThisMonthDay(int day) {
  return "date('now', 'localtime', 'start of month', '+" + std::to_string(day - 1) + " days')";
}

std::string Row(int key, int account, long long amount, int type, int day, int category, int payee,
                const std::string& extra = "0, 0, 0, 0, 0") {
  // extra: ReferencedAccount, ReferencedID, Reconciled, Void, SplitTransaction.
  return "(" + std::to_string(key) + ", " + std::to_string(account) + ", " + std::to_string(amount) + ", " +
         std::to_string(payee) + ", " + std::to_string(category) + ", " + ThisMonthDay(day) + ", '', " +
         std::to_string(type) + ", 0, 0, " + extra + ")";
}

// Clicks a list row (with the modifiers) as the user does.
void ClickRow(LWindow* w, int id, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QAbstractItemView* view = ListOf(w, id);
  ASSERT_NE(view, nullptr);
  const QRect r = view->visualRect(view->model()->index(row, 1));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, r.center());
}

// Scrolled to first, as the user does with a row below the visible ones.
void DoubleClickRow(LWindow* w, int id, int row) {
  QAbstractItemView* view = ListOf(w, id);
  ASSERT_NE(view, nullptr);
  view->scrollTo(view->model()->index(row, 1));
  const QRect r = view->visualRect(view->model()->index(row, 1));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, r.center());
}

// The rows of a list, cells joined by "|", rows by "\n".
std::string ListRows(LWindow* w, int id, int columns, int firstColumn = 0) {
  std::string out;
  for (int row = 0; row < w->GetListRowCount(id); ++row) {
    if (row) out += "\n";
    for (int column = firstColumn; column < columns; ++column) {
      if (column > firstColumn) out += "|";
      out += ListCell(w, id, row, column);
    }
  }
  return out;
}

// The first row whose cell reads the text after its indentation.
int FindRow(LWindow* w, int id, int column, const std::string& text) {
  for (int row = 0; row < w->GetListRowCount(id); ++row) {
    const std::string cell = ListCell(w, id, row, column);
    if (cell.substr(std::min(cell.find_first_not_of(' '), cell.size())) == text) return row;
  }
  return -1;
}

// The report's rows as the window shows them in its columns (indentation
// included).
std::string ReportRows(LReport& report, int columns) {
  std::string out;
  for (const LReportRow* row = report.lstRows.pHead; row; row = row->pNext) {
    if (!out.empty()) out += "\n";
    out += std::string(static_cast<size_t>(row->nIndent) * 3, ' ');
    for (int index = 0; index < columns; ++index) {
      if (index) out += "|";
      if (const char* text = row->CellText(index)) out += text;
    }
  }
  return out;
}

// Once the report view runs modally with its rows in the list.
Step WhenReport(std::function<void(LReportViewWindow*)> action) {
  return When(
      [] {
        auto* w = Modal<LReportViewWindow>();
        return w && w->GetListRowCount(kIdReportList) > 0;
      },
      [action] { action(Modal<LReportViewWindow>()); });
}

void Close(LWindow* w) { PressKey(w->GetListView(kIdReportList), Qt::Key_Escape); }

// Once the report view is shown while its figures are still being read.
Step WhenCalculating(std::function<void(LReportViewWindow*)> action) {
  return When(
      [] {
        auto* w = Modal<LReportViewWindow>();
        return w && w->hWindow->isVisible() && !w->HasRows();
      },
      [action] { action(Modal<LReportViewWindow>()); });
}

// The "key|amount" lines the sqlite3 tool printed as "key|money" with the
// amount as the lists show it (money), sorted; their sum in *sum.
template <class Money>
std::vector<std::string> KeyedAmounts(const std::string& rows, int64_t* sum, Money money) {
  std::vector<std::string> out;
  *sum = 0;
  for (size_t start = 0; start < rows.size();) {
    const size_t end = std::min(rows.find('\n', start), rows.size());
    const std::string line = rows.substr(start, end - start);
    const size_t bar = line.find('|');
    const int64_t amount = std::stoll(line.substr(bar + 1));
    *sum += amount;
    out.push_back(line.substr(0, bar) + "|" + money(amount));
    start = end + 1;
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A book of this month: groceries paid three times (one reconciled), a split
// purchase of groceries and household goods, a voided purchase, a transfer
// to savings filed under groceries whose deposit is reconciled, and a salary.
class ReportWindows : public EntryWindows {
 protected:
  void SetUp() override {
    EntryWindows::SetUp();
    Sql("INSERT INTO Categories (ID, PayCategory, Parent, Header, Expense, Deleted) VALUES "
        "(501, 'Groceries', 0, 0, 1, 0), (502, 'Household', 0, 0, 1, 0), (503, 'Salary', 0, 0, 0, 0);"
        "INSERT INTO PayAccounts (ID, PayName, Notes, Category, Deleted) VALUES "
        "(601, 'Corner Shop', '', 0, 0), (602, 'Acme Works', '', 0, 0);"
        "INSERT INTO Transactions (ID, Account, Amount, PayAccount, Category, TransactionDate, TransactionNumber, "
        "TransactionType, Cleared, Deleted, ReferencedAccount, ReferencedID, Reconciled, Void, SplitTransaction) "
        "VALUES " +
        Row(901, kChecking, -4000, 4, 1, kGroceries, kShop, "0, 0, 1, 0, 0") + ", " +
        Row(902, kChecking, -2550, 4, 2, kGroceries, kShop) + ", " +
        Row(903, kChecking, -10000, 4, 2, 0, kShop, "0, 0, 0, 0, 1") + ", " +
        Row(904, kChecking, -999, 4, 3, kGroceries, kShop, "0, 0, 0, 1, 0") + ", " +
        Row(905, kChecking, -5000, 5, 3, kGroceries, 0, "2, 906, 0, 0, 0") + ", " +
        Row(906, kSavings, 5000, 0, 3, 0, 0, "1, 905, 1, 0, 0") + ", " +
        Row(907, kChecking, 300000, 0, 1, kSalary, kEmployer) +
        ";"
        "INSERT INTO SplitTransactions (ID, TransactionID, Amount, Category, Deleted) VALUES "
        "(951, 903, -3000, 501, 0), (952, 903, -7000, 502, 0);"
        "UPDATE Transactions SET Note = 'weekly shop' WHERE ID = 902;"
        "UPDATE Transactions SET Note = 'big shop' WHERE ID = 903;");
    main->RefreshAfterDataChange(kRefreshBalances | kRefreshList | kRefreshPanel);
  }

  // The payments of the period as the sqlite3 tool sums the book: split
  // lines for a split transaction, void rows and transfers (money moved
  // within the book) left out. From and to are SQL expressions of days.
  static std::string ExpensesBetween(const std::string& from, const std::string& to) {
    const std::string live =
        "Deleted = 0 AND Void = 0 AND ReferencedAccount = 0 AND TransactionDate BETWEEN " + from + " AND " + to;
    return Sql("SELECT -SUM(a) FROM (SELECT Amount a FROM Transactions WHERE " + live +
               " AND SplitTransaction = 0 AND TransactionType != 0 UNION ALL SELECT s.Amount FROM SplitTransactions s "
               "JOIN Transactions t ON t.ID = s.TransactionID WHERE t." +
               live + " AND s.Deleted = 0);");
  }

  // This month's first and last moments, as the period dialogs give them.
  static LReportPeriod ThisMonth() {
    LReportPeriod period;
    GetThisMonthRange(&period.tStart, &period.tEnd);
    return period;
  }

  // Opens the category report over this month (the first opening's
  // period) and runs the steps in its window.
  void OpenCategoryReport(std::vector<Step> steps) {
    steps.insert(steps.begin(), WhenWindow<LReportPeriodDialog>([](LReportPeriodDialog* d) {
                   EXPECT_EQ(PullDownText(d, kIdReportPreset), "Select");
                   Click(Control(d, kCmdOK));
                 }));
    Command(kCmdReportByCategory, std::move(steps));
  }
};

TEST_F(ReportWindows, CategoryReportShowsTheBuildersRowsAndTheBooksTotals) {
  std::string shown, title, subtitle;
  bool headingBold = false, totalBold = false;
  OpenCategoryReport({WhenReport([&](LReportViewWindow* w) {
    title = w->hWindow->windowTitle().toStdString();
    char text[kShortTextSize];
    w->GetStaticText(kIdReportSubtitle, text);
    subtitle = text;
    shown = ListRows(w, kIdReportList, 3);
    QAbstractItemView* view = ListOf(w, kIdReportList);
    headingBold = view->model()->index(0, 0).data(Qt::FontRole).value<QFont>().bold();
    const int total = FindRow(w, kIdReportList, 0, "Expense Total:");
    totalBold = total >= 0 && view->model()->index(total, 1).data(Qt::FontRole).value<QFont>().bold() &&
                view->model()->index(total, 1).data(Qt::BackgroundRole).isValid();
    EXPECT_FALSE(SaveScreenshot(w, "report-view-category").empty());
    Close(w);
  })});
  EXPECT_EQ(title, "Report: Income/Expenses Report By Category");
  EXPECT_EQ(subtitle.rfind("Period: ", 0), 0u) << subtitle;
  EXPECT_TRUE(headingBold);
  EXPECT_TRUE(totalBold);

  // The same rows as the builder makes over the same period.
  const LReportPeriod period = ThisMonth();
  LCategoryReport report(&main->profile, &period);
  EXPECT_TRUE(report.GenerateRows());
  EXPECT_EQ(shown, ReportRows(report, 3));

  // Totals as the sqlite3 tool sums the book: payments (split lines for a
  // split transaction) and deposits into asset accounts, void rows and
  // transfers (money moved within the book) left out.
  const std::string monthEnd = "date('now', 'localtime', 'start of month', '+1 month', '-1 day')";
  const std::string live = "Deleted = 0 AND Void = 0 AND ReferencedAccount = 0 AND TransactionDate BETWEEN " +
                           ThisMonthDay(1) + " AND " + monthEnd;
  const std::string expense = ExpensesBetween(ThisMonthDay(1), monthEnd);
  const std::string income =
      Sql("SELECT SUM(Amount) FROM Transactions WHERE " + live + " AND TransactionType = 0 AND Account IN (1, 2);");
  EXPECT_EQ(expense, "16550");
  EXPECT_EQ(income, "300000");
  EXPECT_NE(shown.find(" Expense Total:|" + Money(std::stoll(expense)) + "|"), std::string::npos) << shown;
  EXPECT_NE(shown.find(" Income Total:||" + Money(std::stoll(income))), std::string::npos) << shown;
  // The split purchase counts its groceries line only; the void row and the
  // transfer of 50.00 not at all.
  EXPECT_NE(shown.find(" Groceries|" + Money(4000 + 2550 + 3000) + "|"), std::string::npos) << shown;
  EXPECT_NE(shown.find(" Household|" + Money(7000) + "|"), std::string::npos) << shown;
}

// With amounts in the hundreds of billions (a book of 400k transactions
// sums to such figures) the report at its first size shows every amount
// and total whole, a bold total in the bold font it is drawn in: the
// money columns widen to their widest figure.
TEST_F(ReportWindows, CategoryReportShowsHugeAmountsAndTotalsWhole) {
  Sql("UPDATE Transactions SET Amount = -14236075826635 WHERE ID = 902;"
      "UPDATE Transactions SET Amount = 98765432109876 WHERE ID = 907;");
  std::vector<std::string> cut;
  std::string total;
  OpenCategoryReport({WhenReport([&](LReportViewWindow* w) {
    auto* view = dynamic_cast<QTableView*>(ListOf(w, kIdReportList));
    ASSERT_NE(view, nullptr);
    const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
      for (int column : {1, 2}) {
        const QModelIndex cell = model->index(row, column);
        const QString text = cell.data(Qt::DisplayRole).toString().trimmed();
        if (text.isEmpty()) continue;
        const QVariant font = cell.data(Qt::FontRole);
        const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : view->font());
        const int room = view->columnWidth(column) - margin;
        if (metrics.elidedText(text, Qt::ElideRight, room) != text)
          cut.push_back(text.toStdString() + " in " + std::to_string(room) + " px, needs " +
                        std::to_string(metrics.horizontalAdvance(text)) + (font.isValid() ? " bold" : ""));
        if (model->index(row, 0).data(Qt::DisplayRole).toString().contains(QStringLiteral("Expense Total")) &&
            column == 1)
          total = text.toStdString();
      }
    }
    EXPECT_FALSE(SaveScreenshot(w, "report-view-category-huge-amounts").empty());
    Close(w);
  })});
  EXPECT_TRUE(cut.empty()) << testing::PrintToString(cut);
  EXPECT_EQ(total, Money(std::stoll(ExpensesBetween(
                       ThisMonthDay(1), "date('now', 'localtime', 'start of month', '+1 month', '-1 day')"))));
  EXPECT_EQ(total.size(), std::string("$142,360,758,301.85").size()) << total;
}

// While the figures are read the window is up at once with its title and
// "Calculating..." over the empty list; it fills with the builder's rows
// when they come.
TEST_F(ReportWindows, CategoryReportShowsAtOnceAndFillsWhenItsFiguresAreRead) {
  ReportReadingHold hold;
  std::string title, shown;
  int rowsWhileReading = -1;
  bool calculatingShown = false, calculatingAfter = true;
  OpenCategoryReport({WhenCalculating([&](LReportViewWindow* w) {
                        title = w->hWindow->windowTitle().toStdString();
                        rowsWhileReading = w->GetListRowCount(kIdReportList);
                        calculatingShown = Control(w, kIdReportCalculating)->isVisible();
                        EXPECT_FALSE(SaveScreenshot(w, "report-view-calculating").empty());
                        hold.Release();
                      }),
                      WhenReport([&](LReportViewWindow* w) {
                        shown = ListRows(w, kIdReportList, 3);
                        calculatingAfter = Control(w, kIdReportCalculating)->isVisible();
                        EXPECT_FALSE(SaveScreenshot(w, "report-view-filled").empty());
                        Close(w);
                      })});
  EXPECT_EQ(hold.held, 1);
  EXPECT_EQ(title, "Report: Income/Expenses Report By Category");
  EXPECT_EQ(rowsWhileReading, 0);
  EXPECT_TRUE(calculatingShown);
  EXPECT_FALSE(calculatingAfter);
  const LReportPeriod period = ThisMonth();
  LCategoryReport report(&main->profile, &period);
  EXPECT_TRUE(report.GenerateRows());
  EXPECT_EQ(shown, ReportRows(report, 3));
  EXPECT_NE(shown.find(" Groceries|" + Money(4000 + 2550 + 3000) + "|"), std::string::npos) << shown;
}

// Closed while its figures are read, the window goes at once: the reading is
// stopped, not waited for, and nothing more is shown.
TEST_F(ReportWindows, CategoryReportClosesWhileItsFiguresAreRead) {
  ReportReadingHold hold;
  OpenCategoryReport({WhenCalculating(Close)});
  EXPECT_EQ(hold.held, 1);
  EXPECT_EQ(hold.stopped, 1);
  EXPECT_EQ(OpenBox(), nullptr);
  // Opened again it reads and shows the rows.
  hold.Release();
  std::string shown;
  OpenCategoryReport({WhenReport([&](LReportViewWindow* w) {
    shown = ListRows(w, kIdReportList, 3);
    Close(w);
  })});
  EXPECT_NE(shown.find(" Household|" + Money(7000) + "|"), std::string::npos) << shown;
}

// A period without transactions found empty only after the window opened:
// the window goes and says so, as it does when the figures come at once.
TEST_F(ReportWindows, CategoryReportWithNothingToShowSaysSoOnceRead) {
  Sql("UPDATE Transactions SET TransactionDate = '2001-01-01';");
  for (bool held : {true, false}) {
    SCOPED_TRACE(held ? "read after the window opened" : "read at once");
    ReportReadingHold hold;
    if (!held) hold.Release();
    std::string box;
    bool windowShown = false;
    std::vector<Step> steps;
    if (held)
      steps.push_back(WhenCalculating([&](LReportViewWindow*) {
        windowShown = true;
        hold.Release();
      }));
    steps.push_back(AnswerBox("OK", &box));
    OpenCategoryReport(std::move(steps));
    EXPECT_EQ(windowShown, held);
    EXPECT_EQ(box, "Reports|There is no information available for this report.");
    EXPECT_EQ(Modal<LReportViewWindow>(), nullptr);
  }
}

// Once the report view shows, over its empty list, why its report was cut
// short.
Step WhenCutShort(std::function<void(LReportViewWindow*)> action) {
  return When(
      [] {
        auto* w = Modal<LReportViewWindow>();
        return w && w->hWindow->isVisible() && !OpenBox() && w->HasRows() && !w->HasWholeRows() &&
               Control(w, kIdReportCalculating)->isVisible();
      },
      [action] { action(Modal<LReportViewWindow>()); });
}

// A report cut short opens its window with no rows and the reason over the
// list: a table it reads gone (the window's reader fails, and so does its
// reading on the window's own connection), or a sum out of the 64-bit range
// (which the sqlite3 tool's SUM refuses too). Print, preview, PDF, CSV,
// e-mail and fax each refuse with the reason; no file panel opens and no
// file is written.
TEST_F(ReportWindows, AReportCutShortSaysWhyAndIsNotPutOut) {
  struct Case {
    const char* what;
    const char* write;
    const char* undo;
    const char* reason;
  };
  const Case cases[] = {
      {"a table gone", "ALTER TABLE SplitTransactions RENAME TO Gone;", "ALTER TABLE Gone RENAME TO SplitTransactions;",
       "This report could not be made: its figures could not be read from the data file."},
      {"a sum out of range", "UPDATE Transactions SET Amount = -6000000000000000000 WHERE ID IN (901, 902);", "",
       "This report could not be made: a sum is too large to show."},
  };
  const std::string path = SharedFolder() + "/cut-short.pdf";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sql(c.write);
    FolderAnswers answers({path});
    std::string reason;
    std::vector<std::string> refusals(6);
    std::vector<Step> steps{WhenCutShort([&](LReportViewWindow* w) {
      char text[kShortTextSize];
      w->GetStaticText(kIdReportCalculating, text);
      reason = text;
      EXPECT_EQ(w->GetListRowCount(kIdReportList), 0);
      EXPECT_FALSE(SaveScreenshot(w, "report-view-cut-short").empty());
    })};
    struct Output {
      int command;
      const char* menuItem;  // of the Save menu; null for a button of its own
    };
    const Output outputs[] = {{kCmdReportPrint, nullptr},          {kCmdReportPreview, nullptr},
                              {kCmdReportSaveMenu, "Save as PDF"}, {kCmdReportSaveMenu, "Save as CSV"},
                              {kCmdReportEmail, nullptr},          {kCmdReportFax, nullptr}};
    for (size_t i = 0; i < std::size(outputs); ++i) {
      const int command = outputs[i].command;
      steps.push_back(WhenCutShort([command](LReportViewWindow* w) { Click(ToolButton(w, command)); }));
      if (outputs[i].menuItem) steps.push_back(ChooseMenuItem(outputs[i].menuItem));
      steps.push_back(AnswerBox("OK", &refusals[i]));
    }
    steps.push_back(WhenCutShort(Close));
    OpenCategoryReport(std::move(steps));
    EXPECT_EQ(reason, c.reason);
    for (const std::string& refusal : refusals) EXPECT_EQ(refusal, std::string("Reports|") + c.reason);
    EXPECT_TRUE(answers.shown.empty());
    EXPECT_FALSE(FileExists(path.c_str()));
    if (c.undo[0]) {
      Sql(c.undo);
    } else {
      int status = 0;
      SqliteToolOutput(UserDataFile(), "SELECT SUM(Amount) FROM Transactions WHERE ID IN (901, 902);", &status);
      EXPECT_NE(status, 0);
    }
  }
}

// The connection of a reading is kept for the next one, which still shows
// the book as it is: an edit committed since, by the program's own
// connection or by another program, is in the next window's figures. Once
// closed (as when the book closes), the next reading opens a new one.
TEST_F(ReportWindows, AReportOpenedAgainShowsTheEditsMadeSince) {
  auto shownRows = [&] {
    std::string shown;
    OpenCategoryReport({WhenReport([&](LReportViewWindow* w) {
      shown = ListRows(w, kIdReportList, 3);
      Close(w);
    })});
    return shown;
  };
  CloseKeptReportConnection();
  const int opened = ReportConnectionsOpenedForTesting();
  EXPECT_NE(shownRows().find(" Household|" + Money(7000) + "|"), std::string::npos);
  EXPECT_EQ(ReportConnectionsOpenedForTesting(), opened + 1);
  struct Case {
    const char* how;
    long long household;  // the split line's payment after the edit
    bool ownConnection;
  };
  for (const Case& c : {Case{"the program's connection", 7500, true}, Case{"the sqlite3 tool", 8250, false}}) {
    SCOPED_TRACE(c.how);
    const std::string edit =
        "UPDATE SplitTransactions SET Amount = " + std::to_string(-c.household) + " WHERE ID = 952;";
    if (c.ownConnection)
      ASSERT_TRUE(main->profile.pStore->Exec(edit.c_str()));
    else
      Sql(edit);
    const std::string shown = shownRows();
    EXPECT_NE(shown.find(" Household|" + Money(c.household) + "|"), std::string::npos) << shown;
    EXPECT_EQ(ReportConnectionsOpenedForTesting(), opened + 1);
  }
  CloseKeptReportConnection();
  EXPECT_NE(shownRows().find(" Household|" + Money(8250) + "|"), std::string::npos);
  EXPECT_EQ(ReportConnectionsOpenedForTesting(), opened + 2);
}

// A second reading stops the first: only the second's figures reach the
// caller, who is told once.
TEST_F(ReportWindows, ASecondReadingTakesThePlaceOfTheFirst) {
  std::atomic<int> readings{0};
  std::atomic<bool> firstStopped{false};
  SetReportReadHoldForTesting([&](LTaskContext* task) {
    if (readings++ > 0) return;
    LSignalObject never;
    firstStopped = task->WaitForFd(never, -1) == kWaitStopped;
  });
  int told = 0;
  LReportReader reader([&] { ++told; });
  LString path;
  ASSERT_TRUE(main->profile.pStore->GetPathForReaders(path));
  const LReportPeriod month = ThisMonth();
  LReportPeriod before;
  ParseDateTime(&before.tStart, "2001-01-01", "00:00:00");
  ParseDateTime(&before.tEnd, "2001-12-31", "23:59:59");
  reader.StartReading(path.c_str(), std::make_unique<LCategoryFigures>(before));
  reader.StartReading(path.c_str(), std::make_unique<LCategoryFigures>(month));
  EXPECT_TRUE(firstStopped);
  EXPECT_EQ(RunLoopUntil([&] { return told > 0; }, true, 20000), 1);
  DispatchPendingEvents();
  SetReportReadHoldForTesting(nullptr);
  EXPECT_EQ(told, 1);
  std::unique_ptr<LReportFigures> figures;
  ASSERT_EQ(reader.Take(&figures), LReportReader::kRead);
  ASSERT_NE(figures, nullptr);
  LCategoryReport fromFigures(&main->profile, &month), built(&main->profile, &month);
  EXPECT_TRUE(fromFigures.GenerateRowsFrom(*figures));
  EXPECT_TRUE(built.GenerateRows());
  EXPECT_EQ(ReportRows(fromFigures, 3), ReportRows(built, 3));
  EXPECT_EQ(fromFigures.nCount, built.nCount);
  EXPECT_GT(fromFigures.nCount, 0);
  // Taken once.
  EXPECT_EQ(reader.Take(&figures), LReportReader::kNotStarted);
}

TEST_F(ReportWindows, PeriodDialogRemembersItsPresetAndRefusesAnEndBeforeTheStart) {
  // The first opening: "Select" with this month; This Year is chosen, and
  // the dialog cancelled.
  const LReportPeriod month = ThisMonth();
  time_t shownStart = 0, shownEnd = 0;
  Command(kCmdReportByCategory, {WhenWindow<LReportPeriodDialog>([&](LReportPeriodDialog* d) {
            EXPECT_EQ(PullDownText(d, kIdReportPreset), "Select");
            shownStart = d->GetDateTime(kIdReportStartDate);
            shownEnd = d->GetDateTime(kIdReportEndDate);
            EXPECT_FALSE(SaveScreenshot(d, "report-period").empty());
            Choose(d, kIdReportPreset, "This Year");
            Click(Control(d, kCmdCancel));
          })});
  char text[kShortTextSize], expected[kShortTextSize];
  FormatDate(shownStart, text);
  FormatDate(month.tStart, expected);
  EXPECT_STREQ(text, expected);
  FormatDate(shownEnd, text);
  FormatDate(month.tEnd, expected);
  EXPECT_STREQ(text, expected);

  // Opened again it shows This Year; the end date stepped a year back is
  // before the start: the tip, and no report.
  LReportPeriod year;
  GetThisYearRange(&year.tStart, &year.tEnd);
  std::string preset, tip;
  bool reportOpened = false;
  Command(kCmdReportByCategory, {WhenWindow<LReportPeriodDialog>([&](LReportPeriodDialog* d) {
                                   preset = PullDownText(d, kIdReportPreset);
                                   FormatDate(d->GetDateTime(kIdReportStartDate), text);
                                   FormatDate(year.tStart, expected);
                                   EXPECT_STREQ(text, expected);
                                   auto* picker = qobject_cast<QDateTimeEdit*>(Control(d, kIdReportEndDate));
                                   ASSERT_NE(picker, nullptr);
                                   picker->setFocus();
                                   picker->setCurrentSection(QDateTimeEdit::YearSection);
                                   PressKey(picker, Qt::Key_Down);
                                   Click(Control(d, kCmdOK));
                                 }),
                                 WhenWindow<LReportPeriodDialog>([&](LReportPeriodDialog* d) {
                                   tip = TipText(d);
                                   // Editing a date made the period the user's own.
                                   EXPECT_EQ(PullDownText(d, kIdReportPreset), "Select");
                                   EXPECT_FALSE(SaveScreenshot(d, "report-period-invalid-end").empty());
                                   reportOpened = Modal<LReportViewWindow>() != nullptr;
                                   Click(Control(d, kCmdCancel));
                                 })});
  EXPECT_EQ(preset, "This Year");
  EXPECT_EQ(tip, "Invalid End Date");
  EXPECT_FALSE(reportOpened);
}

// A start date typed over the whole December date it shows replaces all of
// it: 1/1/2005 (in the order the picker shows) is January 1, 2005.
TEST_F(ReportWindows, ATypedPeriodDateReplacesTheWholeDate) {
  std::string shown;
  Command(kCmdReportByCategory, {WhenWindow<LReportPeriodDialog>([&](LReportPeriodDialog* d) {
            time_t december = 0;
            ParseDateTime(&december, "2024-12-15", "00:00:00");
            d->SetDateTime(kIdReportStartDate, &december);
            TypeDate(d, kIdReportStartDate, DateAsShownOrder(d, kIdReportStartDate, 2005, 1, 1));
            Control(d, kIdReportEndDate)->setFocus(Qt::TabFocusReason);
            char text[kShortTextSize];
            FormatDate(d->GetDateTime(kIdReportStartDate), text);
            shown = text;
            Click(Control(d, kCmdCancel));
          })});
  EXPECT_EQ(shown, "2005-01-01");
}

// The End Date clicked on its day (month first) or on its month (day
// first) and a whole date typed: the report covers the period typed, its
// expense total the book's ("12/30/2026" typed after a click on the day
// became 12/12/3020).
TEST_F(ReportWindows, AnEndDateTypedAfterAClickOnAPartIsThePeriodsEnd) {
  Sql("INSERT INTO Transactions (ID, Account, Amount, PayAccount, Category, TransactionDate, TransactionNumber, "
      "TransactionType, Cleared, Deleted, ReferencedAccount, ReferencedID, Reconciled, Void, SplitTransaction) "
      "VALUES (921, 1, -1000, 601, 501, '2026-11-30', '', 4, 0, 0, 0, 0, 0, 0, 0), "
      "(922, 1, -2000, 601, 501, '2026-12-29', '', 4, 0, 0, 0, 0, 0, 0, 0), "
      "(923, 1, -4000, 601, 501, '2026-12-31', '', 4, 0, 0, 0, 0, 0, 0, 0);");
  struct Case {
    int order;
    QDateTimeEdit::Section part;
    const char* typed;
  };
  const Case cases[] = {{kDateOrderMonthDayYear, QDateTimeEdit::DaySection, "12/30/2026"},
                        {kDateOrderDayMonthYear, QDateTimeEdit::MonthSection, "30/12/2026"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ChooseDateFormat(kPrintedDateNumeric, c.order, '/');
    GetReportPeriodMemory() = LReportPeriodMemory();
    std::string total;
    Command(kCmdReportByCategory, {WhenWindow<LReportPeriodDialog>([&](LReportPeriodDialog* d) {
                                     ShowDate(d, kIdReportStartDate, "2026-12-01");
                                     ShowDate(d, kIdReportEndDate, "2026-12-17");
                                     ClickPartAndTypeDate(d, kIdReportEndDate, c.part, c.typed);
                                     Click(Control(d, kCmdOK));
                                   }),
                                   WhenReport([&](LReportViewWindow* w) {
                                     const int row = FindRow(w, kIdReportList, 0, "Expense Total:");
                                     if (row >= 0) total = ListCell(w, kIdReportList, row, 1);
                                     Close(w);
                                   })});
    EXPECT_STREQ(GetReportPeriodMemory().szCustomEnd, "2026-12-30");
    EXPECT_EQ(total, Money(std::stoll(ExpensesBetween("'2026-12-01'", "'2026-12-30'"))));
  }
}

TEST_F(ReportWindows, CSVFileOfTheReport) {
  const std::string folder = SharedFolder() + "/csv";
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/Report.csv";
  const std::string locked = folder + "/Locked.csv";
  ASSERT_TRUE(WriteFileSafely(locked.c_str(), "old", 3));
  Sql("UPDATE Misc SET CSVBOMInclued = 1 WHERE ID = 'Options';");
  FolderAnswers answers({path, locked, folder + "/missing/Report.csv"});
  std::string lockedMessage, missingMessage;
  int lockFd = -1;
  auto save = [](LReportViewWindow* w) { Click(ToolButton(w, kCmdReportSaveMenu)); };
  OpenCategoryReport({WhenReport(save), ChooseMenuItem("Save as CSV"),
                      // A target another program holds locked.
                      WhenReport([&](LReportViewWindow* w) {
                        lockFd = ::open(locked.c_str(), O_RDWR | O_CLOEXEC);
                        ASSERT_GE(lockFd, 0);
                        ASSERT_EQ(::flock(lockFd, LOCK_EX | LOCK_NB), 0);
                        save(w);
                      }),
                      ChooseMenuItem("Save as CSV"), AnswerBox("OK", &lockedMessage),
                      // A folder that is not there.
                      WhenReport(save), ChooseMenuItem("Save as CSV"), AnswerBox("OK", &missingMessage),
                      WhenReport(Close)});
  if (lockFd >= 0) ::close(lockFd);
  ASSERT_EQ(answers.shown.size(), 3u);
  EXPECT_EQ(answers.shown[0].title, "Save to CSV");
  EXPECT_EQ(answers.shown[0].nameField, "Report.csv");

  LString csv;
  ASSERT_TRUE(ReadWholeFile(path.c_str(), csv));
  const std::string text(csv.c_str(), csv.nLength);
  // The byte-order mark, the titles, a heading row of two fields, money as
  // it is shown, its thousands comma kept inside the quotes.
  EXPECT_EQ(text.rfind("\xEF\xBB\xBF\"Category\",\"Expense\",\"Income\"\r\n\"Income\",\"\"\r\n", 0), 0u) << text;
  const std::string salary = Money(300000);
  EXPECT_NE(salary.find(','), std::string::npos) << salary;
  EXPECT_NE(text.find("\"Salary\",\"\",\"" + salary + "\"\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"Expense\",\"\"\r\n"), std::string::npos) << text;

  EXPECT_EQ(lockedMessage, "Save to CSV|The document is in use by another application and cannot be accessed");
  LString old;
  ASSERT_TRUE(ReadWholeFile(locked.c_str(), old));
  EXPECT_STREQ(old.c_str(), "old");
  EXPECT_NE(missingMessage.find("could not be saved"), std::string::npos) << missingMessage;
  EXPECT_FALSE(FileExists((folder + "/missing/Report.csv").c_str()));

  // Without the option the file starts with the titles.
  Sql("UPDATE Misc SET CSVBOMInclued = 0 WHERE ID = 'Options';");
  FolderAnswers again({path});
  OpenCategoryReport({WhenReport(save), ChooseMenuItem("Save as CSV"), WhenReport(Close)});
  ASSERT_TRUE(ReadWholeFile(path.c_str(), csv));
  EXPECT_EQ(std::string(csv.c_str(), csv.nLength).rfind("\"Category\",", 0), 0u);
}

// Ctrl+N in a journal opens a new transaction; Cancel adds nothing.
TEST_F(ReportWindows, ControlNInTheJournalOpensANewTransaction) {
  const std::string before = Sql("SELECT count(*) FROM Transactions;");
  std::string title;
  OpenCategoryReport({
      WhenReport(
          [](LReportViewWindow* w) { DoubleClickRow(w, kIdReportList, FindRow(w, kIdReportList, 0, "Groceries")); }),
      When(
          [] {
            return Modal<LCategoryJournalWindow>() &&
                   Modal<LCategoryJournalWindow>()->GetListRowCount(kIdJournalList) > 0;
          },
          [] {
            LCategoryJournalWindow* j = Modal<LCategoryJournalWindow>();
            PressKey(j->GetListView(kIdJournalList), Qt::Key_N, Qt::ControlModifier);
          }),
      WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
        title = d->hWindow->windowTitle().toStdString();
        Click(Control(d, kCmdCancel));
      }),
      WhenWindow<LCategoryJournalWindow>(
          [](LCategoryJournalWindow* j) { PressKey(j->GetListView(kIdJournalList), Qt::Key_Escape); }),
      WhenReport(Close),
  });
  EXPECT_EQ(title, "Add Transaction (Checking Account)");
  EXPECT_EQ(Sql("SELECT count(*) FROM Transactions;"), before);
}

// Add in a payee's journal presets that payee, in a category's journal that
// category (a journal of deposits adds a deposit): the row saved after only
// an amount was typed has them.
TEST_F(ReportWindows, AddInAJournalPresetsItsPayeeOrCategory) {
  struct Case {
    bool payee;            // a payee's journal, else a category's
    int key;               // the journal's payee or category
    int kind;              // kJournalPayments or kJournalDeposits
    const char* expected;  // PayAccount|Category|TransactionType|Amount of the new row
  };
  const LReportPeriod month = ThisMonth();
  for (const Case& c : {Case{true, kShop, kJournalPayments, "601|0|4|-1234"},
                        Case{false, kGroceries, kJournalPayments, "0|501|4|-1234"},
                        Case{false, kSalary, kJournalDeposits, "0|503|0|1234"}}) {
    SCOPED_TRACE(c.key);
    std::unique_ptr<LJournalWindow> journal;
    if (c.payee)
      journal = std::make_unique<LPayeeJournalWindow>(&main->profile, month.tStart, month.tEnd, c.key, c.kind);
    else
      journal = std::make_unique<LCategoryJournalWindow>(&main->profile, month.tStart, month.tEnd, c.key, c.kind);
    EXPECT_TRUE(RunModalWith(
        [&] {
          journal->Run(main->hView);
          return true;
        },
        {WhenWindow<LJournalWindow>([](LJournalWindow* j) { Click(ToolButton(j, kCmdJournalAdd)); }),
         WhenWindow<LTransactionDialog>([](LTransactionDialog* d) {
           Type(d, kIdEntryAmount, "12.34");
           Click(Control(d, kCmdOK));
         }),
         WhenWindow<LJournalWindow>(
             [](LJournalWindow* j) { PressKey(j->GetListView(kIdJournalList), Qt::Key_Escape); })}));
    EXPECT_EQ(Sql("SELECT PayAccount, Category, TransactionType, Amount FROM Transactions WHERE ABS(Amount) = 1234;"),
              c.expected);
    Sql("DELETE FROM Transactions WHERE ABS(Amount) = 1234;");
  }
}

// The category journal, taller by default than the screen, opens whole on
// it with no saved place: its frame, status bar and all, inside the work
// area.
TEST_F(ReportWindows, CategoryJournalFitsTheScreenItOpensOn) {
  for (const char* key : {"X", "Y", "Width", "Height", "Maximized"})
    DeleteProfileValue(kPreferenceCurrentUser, "JournalReport", key);
  QRect frame, area;
  OpenCategoryReport({WhenReport([&](LReportViewWindow* w) {
                        DoubleClickRow(w, kIdReportList, FindRow(w, kIdReportList, 0, "Groceries"));
                      }),
                      WhenWindow<LCategoryJournalWindow>([&](LCategoryJournalWindow* j) {
                        QCoreApplication::processEvents();
                        frame = j->hWindow->frameGeometry();
                        area = j->hWindow->screen()->availableGeometry();
                        EXPECT_FALSE(SaveScreenshot(j, "journal-category-fits").empty());
                        PressKey(j->GetListView(kIdJournalList), Qt::Key_Escape);
                      }),
                      WhenReport(Close)});
  EXPECT_TRUE(area.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
                                    << " in " << area.width() << "x" << area.height();
}

TEST_F(ReportWindows, CategoryJournalEditsAndDeletesFromTheReport) {
  int selectedBefore = -1, selectedAfter = -1;
  std::string journalRows, heading, afterEdit, reconciledTip, notAll;
  OpenCategoryReport({
      WhenReport([&](LReportViewWindow* w) {
        selectedBefore = FindRow(w, kIdReportList, 0, "Groceries");
        ASSERT_GE(selectedBefore, 0);
        DoubleClickRow(w, kIdReportList, selectedBefore);
      }),
      When(
          [] {
            return Modal<LCategoryJournalWindow>() &&
                   Modal<LCategoryJournalWindow>()->GetListRowCount(kIdJournalList) > 0;
          },
          [&] {
            LCategoryJournalWindow* j = Modal<LCategoryJournalWindow>();
            journalRows = ListRows(j, kIdJournalList, kJournalColumnCount);
            char text[kShortTextSize];
            j->GetStaticText(kIdJournalHeading, text);
            heading = text;
            EXPECT_FALSE(SaveScreenshot(j, "journal-category").empty());
            // The reconciled payment: its amount stays.
            ClickRow(j, kIdJournalList, FindRow(j, kIdJournalList, kJournalColumnKey, "901"));
            PressKey(j->GetListView(kIdJournalList), Qt::Key_Return);
          }),
      WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
        Type(d, kIdEntryAmount, "41.00");
        Click(Control(d, kCmdOK));
      }),
      WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
        reconciledTip = TipText(d);
        Click(Control(d, kCmdCancel));
      }),
      // The note of a payment changes.
      WhenWindow<LCategoryJournalWindow>([&](LCategoryJournalWindow* j) {
        DoubleClickRow(j, kIdJournalList, FindRow(j, kIdJournalList, kJournalColumnKey, "902"));
      }),
      WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
        // The note box: all of its text chosen and typed over.
        Control(d, kIdEntryNote)->setFocus(Qt::MouseFocusReason);
        QWidget* note = QApplication::focusWidget();
        ASSERT_NE(note, nullptr);
        PressKey(note, Qt::Key_A, Qt::ControlModifier);
        TypeText(note, "market day");
        Click(Control(d, kCmdOK));
      }),
      // Delete over the reconciled payment and the changed one.
      WhenWindow<LCategoryJournalWindow>([&](LCategoryJournalWindow* j) {
        afterEdit = ListRows(j, kIdJournalList, kJournalColumnCount);
        ClickRow(j, kIdJournalList, FindRow(j, kIdJournalList, kJournalColumnKey, "901"));
        ClickRow(j, kIdJournalList, FindRow(j, kIdJournalList, kJournalColumnKey, "902"), Qt::ControlModifier);
        PressKey(j->GetListView(kIdJournalList), Qt::Key_Delete);
      }),
      Answer("Delete Transactions", "Delete"),
      AnswerBox("OK", &notAll),
      WhenWindow<LCategoryJournalWindow>([&](LCategoryJournalWindow* j) {
        EXPECT_EQ(FindRow(j, kIdJournalList, kJournalColumnKey, "902"), -1);
        PressKey(j->GetListView(kIdJournalList), Qt::Key_Escape);
      }),
      // The report is built again with the same row selected.
      WhenReport([&](LReportViewWindow* w) {
        selectedAfter = w->GetListFirstSelectedRow(kIdReportList);
        Close(w);
      }),
  });
  EXPECT_EQ(heading, "Transactions Report for Category: Groceries");
  // Date order; the split purchase by its groceries line with its own note;
  // what the report's row sums: the transfer filed under groceries, the void
  // purchase and the deposit side not at all.
  // The dates as every list shows them.
  auto shown = [](const std::string& date) {
    char text[kShortTextSize];
    FormatLocaleDate(date.c_str(), text);
    return std::string(text);
  };
  const std::string d1 = shown(Sql("SELECT " + ThisMonthDay(1) + ";")),
                    d2 = shown(Sql("SELECT " + ThisMonthDay(2) + ";"));
  EXPECT_EQ(journalRows, "901|" + d1 + "||Corner Shop||" + Money(4000) + "|\n" + "902|" + d2 +
                             "||Corner Shop|weekly shop|" + Money(2550) + "|\n" + "903|" + d2 +
                             "||Corner Shop|big shop|" + Money(3000) + "|");
  EXPECT_EQ(reconciledTip, "This transaction is reconciled. Its account, amount and date cannot be changed.");
  EXPECT_NE(afterEdit.find("902|" + d2 + "||Corner Shop|market day|"), std::string::npos) << afterEdit;
  EXPECT_EQ(notAll,
            "Delete transactions|Not all transactions were deleted.  Reconciled transactions, should reconciled "
            "prior to deletion.");
  EXPECT_EQ(selectedAfter, selectedBefore);
  // Only the unreconciled payment went; the transfer is untouched.
  EXPECT_EQ(Sql("SELECT ID, Amount, Deleted FROM Transactions WHERE ID IN (901, 902, 905, 906) ORDER BY ID;"),
            "901|-4000|0\n902|-2550|1\n905|-5000|0\n906|5000|0");
}

// An amount changed in a journal opened from the report shows in the main
// window's side panel at once, while the journal and then the report are
// still open: the account's balance and the assets are those the book holds.
TEST_F(ReportWindows, TheSidePanelFollowsAnEditInAJournalOpenedFromTheReport) {
  // What the panel shows of the checking account and the assets, and the
  // same by a plain sum over the data file.
  auto panel = [this] {
    return std::string(main->explorerBar.FindItem(main->sidePanel.PanelCommandOfAccount(kChecking))->szText) + "|" +
           main->explorerBar.FindItem(2083)->szText;
  };
  auto bySql = [this] {
    const std::string sum =
        "IFNULL((SELECT SUM(o.Amount) FROM Transactions o WHERE o.Account = a.ID AND "
        "o.Deleted = 0 AND IFNULL(CAST(o.Void AS INTEGER), 0) = 0), 0) + a.AcctStartingBal";
    const int64_t checking = std::stoll(Sql("SELECT " + sum + " FROM Accounts a WHERE a.ID = 1;"));
    const int64_t assets = std::stoll(Sql("SELECT SUM(" + sum +
                                          ") FROM Accounts a JOIN AccountTypes t ON t.ID = a.AcctType "
                                          "WHERE a.Deleted = 0 AND t.Asset = '1';"));
    return "Checking Account: " + Money(checking) + "|Assets: " + Money(assets);
  };
  const std::string before = bySql();
  EXPECT_EQ(panel(), before);
  std::string expected, inJournal, inReport;
  OpenCategoryReport({
      WhenReport(
          [&](LReportViewWindow* w) { DoubleClickRow(w, kIdReportList, FindRow(w, kIdReportList, 0, "Groceries")); }),
      When(
          [] {
            return Modal<LCategoryJournalWindow>() &&
                   Modal<LCategoryJournalWindow>()->GetListRowCount(kIdJournalList) > 0;
          },
          [&] {
            LCategoryJournalWindow* j = Modal<LCategoryJournalWindow>();
            DoubleClickRow(j, kIdJournalList, FindRow(j, kIdJournalList, kJournalColumnKey, "902"));
          }),
      WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
        Type(d, kIdEntryAmount, "125.50");
        Click(Control(d, kCmdOK));
        expected = bySql();
      }),
      // The journal is open again over the report: the panel shows the
      // book's balance once the writes have paused.
      When([&] { return Modal<LCategoryJournalWindow>() && panel() == expected; },
           [&] {
             inJournal = panel();
             PressKey(Modal<LCategoryJournalWindow>()->GetListView(kIdJournalList), Qt::Key_Escape);
           }),
      WhenReport([&](LReportViewWindow* w) {
        inReport = panel();
        EXPECT_FALSE(SaveScreenshot(main.get(), "main-window-behind-report-after-journal-edit").empty());
        Close(w);
      }),
  });
  EXPECT_EQ(Sql("SELECT Amount FROM Transactions WHERE ID = 902;"), "-12550");
  EXPECT_NE(expected, before);
  EXPECT_EQ(inJournal, expected);
  EXPECT_EQ(inReport, expected);
  EXPECT_EQ(panel(), bySql());
}

// Rows without a category are one "Not categorized" line of the report in
// each section and one journal, however they were stored: typed (key 0),
// imported from the lines of a CSV file without a category, or stored with
// key -1 by an earlier import. The lines of the file are stored as the
// typed row is; the figures and the journals are the rows the sqlite3 tool
// finds; the register names the category of every such row alike.
TEST_F(ReportWindows, RowsWithoutACategoryAreOneRowAndOneJournal) {
  Sql("INSERT INTO Transactions (ID, Account, Amount, PayAccount, Category, TransactionDate, TransactionNumber, "
      "TransactionType, Cleared, Deleted, ReferencedAccount, ReferencedID, Reconciled, Void, SplitTransaction) "
      "VALUES " +
      Row(908, kChecking, -1250, 4, 4, 0, kShop) + ", " + Row(909, kChecking, -700, 4, 5, -1, kShop) + ", " +
      Row(910, kChecking, 2500, 0, 5, -1, kEmployer) + ";");
  const std::string day6 = Sql("SELECT " + ThisMonthDay(6) + ";"), day7 = Sql("SELECT " + ThisMonthDay(7) + ";");
  const std::string path = MakeTempDir("csv") + "/statement.csv";
  ASSERT_TRUE(WriteFileText(path, "Date,Payee,Amount,Category,Memo\n" + day6 + ",Kiosk,-3.15,,csv\n" + day7 +
                                      ",Refund,4.00,,csv\n" + day7 + ",Bakery,-2.40,,csv\n"));
  LStringList headings;
  ASSERT_TRUE(ReadCSVFirstRecord(path.c_str(), headings));
  const char* assigned[] = {"Amount", "Date", "Payee", "Memo", "Category"};
  LCSVFieldMap map;
  BuildCSVFieldMap(headings, assigned, 5, map);
  LCSVImportResult result;
  ASSERT_TRUE(ImportCSVTransactions(&main->profile, "1", path.c_str(), map, 1, result)) << result.szError;
  ASSERT_EQ(result.nImported, 3);
  // The file's lines: the key the typed row has.
  EXPECT_EQ(Sql("SELECT DISTINCT Category FROM Transactions WHERE Note = 'csv' OR ID = 908;"), "0");
  main->RefreshAfterDataChange(kRefreshBalances | kRefreshList | kRefreshPanel);

  // "key|amount" of the uncategorized rows of a section (payments or
  // deposits into an asset account), as the tool finds them, and their sum.
  auto expected = [this](bool income, int64_t* sum) {
    return KeyedAmounts(
        Sql("SELECT ID || '|' || (Amount * " + std::string(income ? "1" : "-1") +
            ") FROM Transactions WHERE Deleted = 0 AND IFNULL(Void, 0) = 0 AND IFNULL(ReferencedAccount, 0) = 0 AND "
            "IFNULL(SplitTransaction, 0) = 0 AND CAST(Category AS INTEGER) <= 0 AND Account = 1 AND "
            "TransactionType " +
            (income ? "= 0" : "!= 0") + ";"),
        sum, [this](int64_t amount) { return Money(amount); });
  };
  std::vector<int> rows;
  std::vector<std::string> figures;
  std::vector<std::vector<std::string>> journals(2);
  std::vector<Step> steps = {WhenReport([&](LReportViewWindow* w) {
    for (int row = 0; row < w->GetListRowCount(kIdReportList); ++row) {
      const std::string name = ListCell(w, kIdReportList, row, 0);
      if (name.find("Not categorized") == std::string::npos) continue;
      rows.push_back(row);
      const std::string expense = ListCell(w, kIdReportList, row, 1);
      figures.push_back(expense.empty() ? ListCell(w, kIdReportList, row, 2) : expense);
    }
    ASSERT_EQ(rows.size(), 2u);
  })};
  for (size_t i = 0; i < 2; ++i) {
    steps.push_back(WhenReport([&, i](LReportViewWindow* w) { DoubleClickRow(w, kIdReportList, rows.at(i)); }));
    steps.push_back(When(
        [] {
          auto* j = Modal<LCategoryJournalWindow>();
          return j && j->GetListRowCount(kIdJournalList) > 0;
        },
        [&, i] {
          LCategoryJournalWindow* j = Modal<LCategoryJournalWindow>();
          // The income row (the first) lists deposits, the expense row payments.
          const int amountColumn = i == 0 ? kJournalColumnDeposit : kJournalColumnPayment;
          for (int row = 0; row < j->GetListRowCount(kIdJournalList); ++row)
            journals[i].push_back(ListCell(j, kIdJournalList, row, kJournalColumnKey) + "|" +
                                  ListCell(j, kIdJournalList, row, amountColumn));
          std::sort(journals[i].begin(), journals[i].end());
          PressKey(j->GetListView(kIdJournalList), Qt::Key_Escape);
        }));
  }
  steps.push_back(WhenReport(Close));
  OpenCategoryReport(std::move(steps));

  ASSERT_EQ(figures.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    int64_t sum = 0;
    const std::vector<std::string> rowsOfTool = expected(i == 0, &sum);
    EXPECT_EQ(figures[i], Money(sum)) << i;
    EXPECT_EQ(journals[i], rowsOfTool) << i;
  }
  // The register, the payee journal and the account's activity report:
  // the typed row, the file's and the earlier import's alike.
  LJournalModel payee(&main->profile);
  const LReportPeriod period = ThisMonth();
  char from[kShortTextSize], to[kShortTextSize], cell[kShortTextSize];
  FormatDate(period.tStart, from);
  FormatDate(period.tEnd, to);
  ASSERT_TRUE(payee.LoadPayee(kShop, from, to, kJournalBoth));
  for (const char* key : {"908", "909", "910"}) {
    const int row = FindRow(main.get(), kIdRegister, kRegisterColumnKey, key);
    ASSERT_GE(row, 0) << key;
    EXPECT_EQ(ListCell(main.get(), kIdRegister, row, kRegisterColumnCategory), "Not categorized") << key;
    if (std::string(key) == "910") continue;  // the employer's
    payee.CellText(payee.FindKey(std::stoll(key)), kJournalColumnFourth, cell);
    EXPECT_STREQ(cell, "Not categorized") << key;
  }
  LAccountActivityReport activity(&main->profile, &period, kChecking);
  EXPECT_TRUE(activity.GenerateRows());
  int uncategorized = 0;
  for (const LReportRow* row = activity.lstRows.pHead; row; row = row->pNext) {
    const char* category = row->CellText(3);
    uncategorized += category && std::string(category) == "Not categorized";
  }
  EXPECT_EQ(uncategorized, 6);  // 908 to 910 and the file's three lines
}

// A random book of this year (testsupport/BookGenerator.h: transfers
// filed under categories, split and void transactions) with one of its
// accounts deleted afterwards, its categories named, one of them deleted.
class ReportOfGeneratedBook : public EntryWindows {
 protected:
  void SetUp() override {
    EntryWindows::SetUp();
    time_t now = std::time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    nYear = local.tm_year + 1900;
    Book book = GenerateBook(main->profile.pStore,
                             {.transactions = 400, .accounts = 6, .firstYear = nYear, .years = 1, .seed = 7});
    nDeletedAccount = book.accounts[1];
    // Named categories for the generator's keys, one of them deleted.
    Sql("UPDATE Accounts SET Deleted = 1 WHERE ID = " + std::to_string(nDeletedAccount) +
        ";"
        "DELETE FROM Categories; DELETE FROM RecordKeys WHERE ListName = 'Categories';"
        "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 29) "
        "INSERT INTO Categories (ID, PayCategory, Parent, Header, Expense, Deleted) "
        "SELECT k, 'Category ' || k, 0, 0, k % 4 != 0, k = 7 FROM n;");
    main->RefreshAfterDataChange(kRefreshBalances | kRefreshList | kRefreshPanel | kRefreshSelector);
  }

  // "key|amount" of every row the category (0: not categorized) sums in
  // this year, as the sqlite3 tool finds them: live, not void, no transfer,
  // in a live account; a split transaction by its live lines; payments
  // (negated), or deposits into asset accounts. Sorted; their sum in *sum.
  std::vector<std::string> ExpectedRows(int64_t category, bool income, int64_t* sum) {
    *sum = 0;
    const std::string year = std::to_string(nYear);
    const std::string rows =
        Sql("SELECT t.ID || '|' || ((CASE WHEN t.SplitTransaction = 1 THEN s.Amount ELSE t.Amount END) * " +
            std::string(income ? "1" : "-1") +
            ") FROM Transactions t LEFT JOIN SplitTransactions s ON t.SplitTransaction = 1 AND s.TransactionID = t.ID "
            "AND s.Deleted = 0 JOIN Accounts a ON a.ID = t.Account AND a.Deleted = 0 WHERE t.Deleted = 0 AND "
            "IFNULL(t.Void, 0) = 0 AND IFNULL(t.ReferencedAccount, 0) = 0 AND t.TransactionDate BETWEEN '" +
            year + "-01-01' AND '" + year +
            "-12-31' AND (t.SplitTransaction = 0 OR s.ID IS NOT NULL) AND IFNULL(CASE WHEN "
            "t.SplitTransaction = 1 THEN s.Category ELSE t.Category END, 0) = " +
            std::to_string(category) + " AND " +
            (income ? "t.TransactionType = 0 AND a.AcctType IN (SELECT ID FROM AccountTypes WHERE Asset = 1)"
                    : "t.TransactionType != 0") +
            ";");
    return KeyedAmounts(rows, sum, [this](int64_t amount) { return Money(amount); });
  }

  int nYear = 0;
  int nDeletedAccount = 0;
};

// Every row of the category report opens its journal, "Not categorized" ones
// too, and the journal lists exactly the rows the row sums: the ones the
// sqlite3 tool finds for the row's category and kind, adding up to the
// row's figure.
TEST_F(ReportOfGeneratedBook, EveryCategoryRowOpensTheRowsItSums) {
  LReportPeriod period;
  GetThisYearRange(&period.tStart, &period.tEnd);
  LCategoryReport report(&main->profile, &period);
  EXPECT_TRUE(report.GenerateRows());
  struct Item {
    int row;             // in the list
    int64_t category;    // the key the row stands for
    bool income;         // a row of the Income section
    std::string name;    // as the row reads
    std::string figure;  // the row's amount
  };
  std::vector<Item> items;
  int index = 0;
  bool income = true;
  for (const LReportRow* row = report.lstRows.pHead; row; row = row->pNext, ++index) {
    const std::string name = row->CellText(0);
    if (row->nIndent == 0) income = name == "Income";
    if (row->nIndent == 0 || name == "Income Total:" || name == "Expense Total:") continue;
    items.push_back({index, row->nKey, income, name, row->CellText(income ? 2 : 1)});
  }
  const auto unnamed =
      std::count_if(items.begin(), items.end(), [](const Item& i) { return i.name == "Not categorized"; });
  ASSERT_GE(unnamed, 3) << "the book has no category that is gone";

  std::vector<std::vector<std::string>> journals(items.size());
  std::vector<std::string> headings(items.size());
  std::string shown;
  std::vector<Step> steps = {WhenWindow<LReportPeriodDialog>([](LReportPeriodDialog* d) {
                               Choose(d, kIdReportPreset, "This Year");
                               Click(Control(d, kCmdOK));
                             }),
                             WhenReport([&](LReportViewWindow* w) { shown = ListRows(w, kIdReportList, 3); })};
  for (size_t i = 0; i < items.size(); ++i) {
    steps.push_back(WhenReport([&, i](LReportViewWindow* w) { DoubleClickRow(w, kIdReportList, items[i].row); }));
    steps.push_back(When(
        [] {
          auto* j = Modal<LCategoryJournalWindow>();
          return j && j->GetListRowCount(kIdJournalList) > 0;
        },
        [&, i] {
          LCategoryJournalWindow* j = Modal<LCategoryJournalWindow>();
          const int amountColumn = items[i].income ? kJournalColumnDeposit : kJournalColumnPayment;
          for (int row = 0; row < j->GetListRowCount(kIdJournalList); ++row)
            journals[i].push_back(ListCell(j, kIdJournalList, row, kJournalColumnKey) + "|" +
                                  ListCell(j, kIdJournalList, row, amountColumn));
          std::sort(journals[i].begin(), journals[i].end());
          char text[kShortTextSize];
          j->GetStaticText(kIdJournalHeading, text);
          headings[i] = text;
          PressKey(j->GetListView(kIdJournalList), Qt::Key_Escape);
        }));
  }
  steps.push_back(WhenReport(Close));
  Command(kCmdReportByCategory, std::move(steps));

  EXPECT_EQ(shown, ReportRows(report, 3));
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& item = items[i];
    int64_t sum = 0;
    const std::vector<std::string> expected = ExpectedRows(item.category, item.income, &sum);
    EXPECT_EQ(Money(sum), item.figure) << item.name << " (" << item.category << ")";
    EXPECT_EQ(journals[i], expected) << item.name << " (" << item.category << ")";
    EXPECT_EQ(headings[i], "Transactions Report for Category: " + item.name);
  }
}

TEST_F(ReportWindows, PayeeReportOpensThePayeeJournal) {
  // A refund from the shop: a deposit of the payee.
  Sql("INSERT INTO Transactions (ID, Account, Amount, PayAccount, Category, TransactionDate, TransactionNumber, "
      "TransactionType, Cleared, Deleted, ReferencedAccount, ReferencedID, Reconciled, Void, SplitTransaction) "
      "VALUES " +
      Row(908, kChecking, 1200, 0, 3, kGroceries, kShop) + ";");
  std::string journalRows, heading;
  bool expandShown = true;
  Command(kCmdReportByPayee, {WhenWindow<LPayeeReportPeriodDialog>([&](LPayeeReportPeriodDialog* d) {
                                expandShown = d->GetCheck(kIdReportExpandByAccounts);
                                EXPECT_FALSE(SaveScreenshot(d, "report-period-payee").empty());
                                Click(Control(d, kCmdOK));
                              }),
                              WhenReport([&](LReportViewWindow* w) {
                                EXPECT_FALSE(SaveScreenshot(w, "report-view-payee").empty());
                                const int row = FindRow(w, kIdReportList, 0, "Corner Shop");
                                ASSERT_GE(row, 0) << ListRows(w, kIdReportList, 2);
                                DoubleClickRow(w, kIdReportList, row);
                              }),
                              When(
                                  [] {
                                    return Modal<LPayeeJournalWindow>() &&
                                           Modal<LPayeeJournalWindow>()->GetListRowCount(kIdJournalList) > 0;
                                  },
                                  [&] {
                                    LPayeeJournalWindow* j = Modal<LPayeeJournalWindow>();
                                    journalRows = ListRows(j, kIdJournalList, kJournalColumnCount);
                                    char text[kShortTextSize];
                                    j->GetStaticText(kIdJournalHeading, text);
                                    heading = text;
                                    EXPECT_FALSE(SaveScreenshot(j, "journal-payee").empty());
                                    PressKey(j->GetListView(kIdJournalList), Qt::Key_Escape);
                                  }),
                              WhenReport(Close)});
  EXPECT_FALSE(expandShown);
  EXPECT_EQ(heading, "Transactions Report for Payee: Corner Shop");
  // The dates as every list shows them.
  auto shown = [](const std::string& date) {
    char text[kShortTextSize];
    FormatLocaleDate(date.c_str(), text);
    return std::string(text);
  };
  const std::string d1 = shown(Sql("SELECT " + ThisMonthDay(1) + ";")),
                    d2 = shown(Sql("SELECT " + ThisMonthDay(2) + ";")),
                    d3 = shown(Sql("SELECT " + ThisMonthDay(3) + ";"));
  // Payments and deposits of the payee (both columns, the other one empty
  // as in the register), the void one left out.
  EXPECT_EQ(journalRows, "901|" + d1 + "|||Groceries|" + Money(4000) + "|\n" + "902|" + d2 +
                             "||weekly shop|Groceries|" + Money(2550) + "|\n" + "903|" + d2 +
                             "||big shop|Not categorized|" + Money(10000) + "|\n" + "908|" + d3 + "|||Groceries||" +
                             Money(1200));
}

// Expanded by accounts, the payee report has a level more: each payee's
// accounts under it. The window shows the builder's rows.
TEST_F(ReportWindows, PayeeReportExpandedByAccountsShowsEachPayeesAccounts) {
  std::string shown;
  Command(kCmdReportByPayee, {WhenWindow<LPayeeReportPeriodDialog>([&](LPayeeReportPeriodDialog* d) {
                                Click(Control(d, kIdReportExpandByAccounts));
                                Click(Control(d, kCmdOK));
                              }),
                              WhenReport([&](LReportViewWindow* w) {
                                shown = ListRows(w, kIdReportList, 3);
                                EXPECT_FALSE(SaveScreenshot(w, "report-view-payee-accounts").empty());
                                Close(w);
                              })});
  const LReportPeriod period = ThisMonth();
  LPayeeReport report(&main->profile, &period, true);
  EXPECT_TRUE(report.GenerateRows());
  EXPECT_EQ(shown, ReportRows(report, 3));
  // Corner Shop's payments all come from the checking account: the
  // account's row follows the payee's, in the account column.
  const size_t payee = shown.find("Corner Shop||\n");
  ASSERT_NE(payee, std::string::npos) << shown;
  EXPECT_EQ(shown.compare(shown.find('\n', payee) + 1, std::string::npos, "|Checking Account|" + Money(16550)), 0)
      << shown;
}

TEST_F(ReportWindows, AccountActivityReportOfTheChosenAccount) {
  ChooseAccount(kSavings);
  std::string account, title;
  Command(kCmdReportAccountActivity, {WhenWindow<LAccountReportPeriodDialog>([&](LAccountReportPeriodDialog* d) {
                                        account = PullDownText(d, kIdReportAccount);
                                        EXPECT_FALSE(SaveScreenshot(d, "report-period-account").empty());
                                        Choose(d, kIdReportAccount, "Checking Account");
                                        Click(Control(d, kCmdOK));
                                      }),
                                      WhenReport([&](LReportViewWindow* w) {
                                        title = w->hWindow->windowTitle().toStdString();
                                        EXPECT_FALSE(SaveScreenshot(w, "report-view-account").empty());
                                        PressKey(w->GetListView(kIdReportList), Qt::Key_W, Qt::ControlModifier);
                                      })});
  EXPECT_EQ(account, "Savings Account");
  EXPECT_NE(title.find("Checking Account"), std::string::npos) << title;
}

TEST_F(ReportWindows, BudgetReportPeriodDialog) {
  // A budget over savings, which has no transaction before this year.
  Sql("INSERT INTO Budgets (ID, BudgetName, Deleted) VALUES (1, 'Household plan', 0);"
      "INSERT INTO BudgetAccounts (ID, BudgetID, AccountID) VALUES (1, 1, 2);"
      "UPDATE Transactions SET TransactionDate = '2019-05-01' WHERE ID = 907;");
  std::string years, budget;
  bool monthEnabledYearly = true, monthEnabledMonthly = false;
  Command(kCmdReportBudget, {WhenWindow<LBudgetReportPeriodDialog>([&](LBudgetReportPeriodDialog* d) {
            budget = PullDownText(d, kIdReportBudget);
            for (QAction* item : ControlAs<LCocoaPullDownListImpl>(d, kIdReportBudgetYear)->itemMenu()->actions()) {
              if (!years.empty()) years += ',';
              years += item->text().toStdString();
            }
            Choose(d, kIdReportBudgetPeriodType, "Yearly");
            monthEnabledYearly = Control(d, kIdReportBudgetMonth)->isEnabled();
            EXPECT_FALSE(SaveScreenshot(d, "report-period-budget").empty());
            Choose(d, kIdReportBudgetPeriodType, "Monthly");
            monthEnabledMonthly = Control(d, kIdReportBudgetMonth)->isEnabled();
            Click(Control(d, kCmdCancel));
          })});
  EXPECT_EQ(budget, "Household plan");
  EXPECT_EQ(years, "Select," + Sql("SELECT strftime('%Y', 'now', 'localtime');"));
  EXPECT_FALSE(monthEnabledYearly);
  EXPECT_TRUE(monthEnabledMonthly);

  // With checking in the budget and a plan for groceries, OK shows this
  // month's budget report.
  Sql("INSERT INTO BudgetAccounts (ID, BudgetID, AccountID) VALUES (2, 1, 1);"
      "INSERT INTO BudgetCategories (ID, BudgetID, CategoryID, Amount) VALUES (1, 1, 501, 20000);");
  std::string title, rows;
  Command(kCmdReportBudget,
          {WhenWindow<LBudgetReportPeriodDialog>([](LBudgetReportPeriodDialog* d) { Click(Control(d, kCmdOK)); }),
           WhenReport([&](LReportViewWindow* w) {
             title = w->hWindow->windowTitle().toStdString();
             rows = ListRows(w, kIdReportList, 2);
             EXPECT_FALSE(SaveScreenshot(w, "report-view-budget").empty());
             Close(w);
           })});
  EXPECT_EQ(title, "Report: Household plan Report");
  EXPECT_NE(rows.find("Groceries|" + Money(20000)), std::string::npos) << rows;

  // Its figures are read on the window's reader, as the category report's
  // are: held there, the window shows at once with "Calculating..." and
  // fills when they come, with the builder's rows; the actual amount is the
  // month's groceries as the sqlite3 tool sums them (the split line, not
  // the void row or the transfer).
  ReportReadingHold hold;
  std::string shown;
  bool calculatingShown = false;
  Command(kCmdReportBudget,
          {WhenWindow<LBudgetReportPeriodDialog>([](LBudgetReportPeriodDialog* d) { Click(Control(d, kCmdOK)); }),
           WhenCalculating([&](LReportViewWindow* w) {
             calculatingShown = Control(w, kIdReportCalculating)->isVisible();
             hold.Release();
           }),
           WhenReport([&](LReportViewWindow* w) {
             shown = ListRows(w, kIdReportList, 5);
             Close(w);
           })});
  EXPECT_EQ(hold.held, 1);
  EXPECT_TRUE(calculatingShown);
  const LReportPeriod month = ThisMonth();
  LBudgetReport built(&main->profile, 1, &month, kBudgetSectionsAll, kBudgetPeriodMonthly);
  EXPECT_TRUE(built.GenerateRows());
  EXPECT_EQ(shown, ReportRows(built, 5));
  const std::string groceries = Sql(
      "SELECT -SUM(a) FROM (SELECT Amount a FROM Transactions WHERE Deleted = 0 AND Void = 0 AND ReferencedAccount = 0 "
      "AND SplitTransaction = 0 AND Category = 501 AND Account IN (1, 2) UNION ALL SELECT s.Amount FROM "
      "SplitTransactions s JOIN Transactions t ON t.ID = s.TransactionID WHERE t.Deleted = 0 AND t.Void = 0 AND "
      "s.Deleted = 0 AND s.Category = 501);");
  EXPECT_EQ(groceries, "9550");
  EXPECT_NE(shown.find("Groceries|" + Money(20000) + "|" + Money(9550) + "|"), std::string::npos) << shown;
}

}  // namespace
}  // namespace pwtest
