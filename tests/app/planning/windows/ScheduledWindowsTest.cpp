// The scheduled lists and their Add/Edit dialogs through the main window's
// commands, driven as a user does (keys, clicks, typed text, chosen items):
// a monthly purchase added and posted, a last occurrence skipped into the
// old schedules, a schedule made from either side of a transfer and posted
// as both sides, refused periods, a monthly buy of a security posted with
// its signs, the boxes a dividend does not use, a security deleted since
// kept by its schedules, schedules into a deleted account refused at Post
// and passed over at start-up, writes that fail, and the day of the month
// following a typed next date. The book is read
// with the sqlite3 tool. Screenshots of the two windows and the two
// dialogs.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include "app/planning/LScheduledInvestmentsWindow.h"
#include "app/planning/LScheduledTransactionsWindow.h"
#include "app/transactions/LTransactionCodes.h"
#include "foundation/LDateTime.h"
#include "foundation/LLocaleFormat.h"
#include "tests/app/transactions/windows/EntryWindowsTest.h"

namespace pwtest {
namespace {

// The keys 1, 2 and 9 are also written out in the SQL and in the expected strings below, so a
// change here must be made there too. The Brokerage account exists once AddBrokerage has run, and
// a test that uses kBrokerage calls that first.
constexpr int kChecking = 1, kSavings = 2, kBrokerage = 9;

// Clicks the list row, as the user does.
void ClickRow(LWindow* w, int row) {
  // A failed ASSERT returns from ClickRow alone. The step that called it goes on, so a later
  // failure in the same test may be a mere consequence of this one.
  auto* view = dynamic_cast<LCocoaListViewImpl*>(w->GetListView(kIdScheduleList));
  ASSERT_NE(view, nullptr);
  ASSERT_LT(row, w->GetListRowCount(kIdScheduleList));
  const QModelIndex cell = view->manager()->indexOfRow(row, 1);
  // visualRect gives the cell's place in the viewport at the present scroll position. A row below
  // the visible part would put the click outside the viewport, so the scrolling comes first.
  view->scrollTo(cell);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
  // Post, Skip, Return and Delete act on the selected row, so the click is checked here before a
  // caller relies on it.
  ASSERT_EQ(w->GetListFirstSelectedRow(kIdScheduleList), row);
}

// Ctrl+N, Return and Delete on the list.
void Press(LWindow* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // The key goes to the list widget and not to the window, as it would with the focus in the list.
  PressKey(static_cast<QWidget*>(w->GetListView(kIdScheduleList)), key, modifiers);
}

bool Enabled(LWindow* w, int id) { return Control(w, id)->isEnabled(); }

// Puts the date in from code at midnight, without keys or a change of focus. Where the typing
// itself is under test, TypeDate is used instead. The date is written year-month-day, as in
// 2025-04-30.
void SetDate(LWindow* d, int id, const std::string& date) {
  time_t t = 0;
  ParseDateTime(&t, date.c_str(), "00:00:00");
  d->SetDateTime(id, &t);
}

// "Every" N of a unit.
void Every(LWindow* d, int radio, int count, const char* n, int unit, const char* name) {
  // The radio button comes first because the count box is disabled until "Every" is chosen: the
  // first test sees "count off" in a fresh dialog and the box enabled after this call.
  Click(Control(d, radio));
  Type(d, count, n);
  Choose(d, unit, name);
}

// Shared ground for the tests. They write to the book with the sqlite3 tool while the program has
// it open, so rows the main window must know of need a RefreshAfterDataChange. Schedules are
// inserted before their window is opened and need none.
class ScheduleWindows : public EntryWindows {
 protected:
  // SQLite's 'now' is UTC. Without 'localtime' the day would differ from the local one for some
  // hours around midnight.
  static std::string Today() { return Sql("SELECT date('now', 'localtime');"); }
  // The date as the lists show dates.
  static std::string Shown(const std::string& date) {
    // The text follows the date format in force, so expected values are built with this call and
    // not written out, except where a test sets the format itself.
    char text[kShortTextSize];
    FormatLocaleDate(date.c_str(), text);
    return text;
  }
  // The date a month after today, the day clamped to the month's length.
  static std::string NextMonth() {
    // SQLite lets a day that the next month lacks run over: 2025-01-31 plus one month is
    // 2025-03-03. Its day 03 is not 31, so the ELSE branch goes to 2025-01-01, two months on to
    // 2025-03-01 and one day back to 2025-02-28. For 2025-01-15 the days agree and 2025-02-15 is
    // used.
    return Sql(
        "SELECT CASE WHEN strftime('%d', t, '+1 month') = strftime('%d', t) THEN date(t, '+1 month') "
        "ELSE date(t, 'start of month', '+2 month', '-1 day') END FROM (SELECT date('now', 'localtime') AS t);");
  }
  // A live schedule with plain SQL; its key.
  static std::string AddSchedule(int account, long long amount, int payee, int target, int type,
                                 const std::string& next, const std::string& end, int count, int periodType) {
    // One above the highest key, deleted rows included, or 1 in an empty table. It is kept as text
    // because it is spliced into the SQL and compared with list cells.
    const std::string key = Sql("SELECT COALESCE(MAX(ID), 0) + 1 FROM ScheduledTransactions;");
    // The amount is in cents, negative for a payment; an empty end date means no end. The period
    // type is 1 for weeks, 2 for months and 3 for a day of the month, which count then holds. The
    // values are spliced in without escaping, so they must hold no quotes. RecordKeys is moved
    // past the new key so that a schedule the program adds afterwards does not collide with it.
    Sql("INSERT INTO ScheduledTransactions (ID, Account, Amount, PayAccount, ReferencedAccount, Category, "
        "TaxDeductible, TransactionType, NextTransactionDate, EndTransactionDate, TimePeriod, TimePeriodType, "
        "NumberOfRecurringTransactionsLeft, Reminders, SplitTransaction, Deleted) VALUES (" +
        key + ", " + std::to_string(account) + ", " + std::to_string(amount) + ", " + std::to_string(payee) + ", " +
        std::to_string(target) + ", 0, 0, " + std::to_string(type) + ", '" + next + "', '" + end + "', " +
        std::to_string(count) + ", " + std::to_string(periodType) +
        ", 0, 0, 0, 0);"
        "DELETE FROM RecordKeys WHERE ListName = 'ScheduledTransactions';"
        "INSERT INTO RecordKeys (ListName, NextKey) VALUES ('ScheduledTransactions', " +
        key + " + 1);");
    return key;
  }
  // Gives the two columns as the tool prints them, parted by a bar: "2024-04-09|0" for a live
  // schedule, "Completed|0" for one that has run out.
  static std::string Schedule(const std::string& key) {
    return Sql("SELECT NextTransactionDate, Deleted FROM ScheduledTransactions WHERE ID = " + key + ";");
  }
  // The whole book as SQL text. Two equal dumps show that no row, key counter or table changed,
  // which a query on one table could not.
  static std::string Dump() { return Sql(".dump"); }

  // The register of the account over every date.
  void ShowAll(int account) {
    // The rows may have been written from outside, so the main window reads its data again before
    // the account is chosen. The period is then set to all dates, since a row dated in 2024 could
    // lie outside a shorter one.
    main->RefreshAfterDataChange(kRefreshBalances | kRefreshSelector | kRefreshList | kRefreshPanel);
    ChooseAccount(account);
    main->SelectPullDownItem(kIdPeriodSelector, 0);  // All
    main->SendCommand(kCmdPeriodSelected);
  }

  void AddBrokerage() {
    // The ID must stay equal to kBrokerage. The refresh below lets the main window take up the new
    // account before a test opens an investment window or chooses the account.
    Sql("INSERT INTO Accounts (ID, AcctName, AcctType, AcctStartingBal, AcctCurrentBal, AcctCurrentCheckNum, "
        "LastReconciled, Deleted) VALUES (9, 'Brokerage', 4, 0, 0, 0, '0', 0);");
    main->RefreshAfterDataChange(kRefreshSelector | kRefreshPanel);
  }
};

// The pattern of most tests here: Command is given a list of steps, each waiting for its window or
// box, in the order the user would meet them. The steps store what they see in locals captured by
// reference, and the comparisons follow once Command has returned.
TEST_F(ScheduleWindows, MonthlyPurchaseAddedWithANewPayeeAndPosted) {
  const std::string before = Balance(kChecking);
  // The starting values are ones the test does not expect (-1 rows, Post enabled), so a step that
  // never ran shows up as a failure instead of passing by chance.
  int rowsAtStart = -1;
  std::string listed, after, tips;
  bool postEnabled = true;
  Command(kCmdScheduledTransactions, {WhenWindow<LScheduledTransactionsWindow>([&](LScheduledTransactionsWindow* w) {
                                        rowsAtStart = w->GetListRowCount(kIdScheduleList);
                                        postEnabled = Enabled(w, kIdSchedulePost);
                                        Press(w, Qt::Key_N, Qt::ControlModifier);
                                      }),
                                      WhenWindow<LScheduledTransactionDialog>([&](LScheduledTransactionDialog* d) {
                                        // A new schedule: a deposit on today's day of the month.
                                        tips = PullDownText(d, kIdSchedType) + "|" + PullDownText(d, kIdSchedDay) +
                                               "|" + (Enabled(d, kIdSchedCount) ? "count on" : "count off");
                                        Choose(d, kIdSchedType, "Purchase");
                                        // No such payee is in the book yet. The dialog has to
                                        // create it, and the key it got is looked up further down.
                                        Type(d, kIdSchedParty, "Gym Club");
                                        // The focus moves on to the amount box, so the payee box
                                        // is left and its text taken up, as when a user tabs
                                        // along.
                                        Leave(d, kIdSchedAmount);
                                        Type(d, kIdSchedAmount, "50.00");
                                        Every(d, kIdSchedEvery, kIdSchedCount, "1", kIdSchedUnit, "Months");
                                        // The two ways to give a period exclude each other: with
                                        // "Every" chosen its count box opens and the day of the
                                        // month closes.
                                        EXPECT_TRUE(Enabled(d, kIdSchedCount));
                                        EXPECT_FALSE(Enabled(d, kIdSchedDay));
                                        EXPECT_FALSE(SaveScreenshot(d, "scheduled-transaction-dialog").empty());
                                        Click(Control(d, kCmdOK));
                                      }),
                                      WhenWindow<LScheduledTransactionsWindow>([&](LScheduledTransactionsWindow* w) {
                                        ASSERT_EQ(w->GetListRowCount(kIdScheduleList), 1);
                                        // Starts at column 1, so the collected text begins with
                                        // the account name and column 0 stays out of the
                                        // comparison.
                                        for (int column = 1; column < kScheduleColumnCount; ++column)
                                          listed += ListCell(w, kIdScheduleList, 0, column) + "|";
                                        // Post was disabled while the list was empty, so a row has
                                        // to be selected before the button is clicked.
                                        ClickRow(w, 0);
                                        // The rows lie on grey.
                                        EXPECT_EQ(w->GetListView(kIdScheduleList)->palette().color(QPalette::Base),
                                                  QColor(192, 192, 192));
                                        EXPECT_FALSE(SaveScreenshot(w, "scheduled-transactions-window").empty());
                                        Click(Control(w, kIdSchedulePost));
                                      }),
                                      WhenWindow<LScheduledTransactionsWindow>([&](LScheduledTransactionsWindow* w) {
                                        after = ListCell(w, kIdScheduleList, 0, kScheduleColumnNext);
                                        w->hWindow->close();
                                      })});
  EXPECT_EQ(rowsAtStart, 0);
  EXPECT_FALSE(postEnabled);
  // Takes the day from the date and drops a leading zero, as the pull-down shows it: "2025-03-09"
  // gives "09", then 9, then "9".
  const std::string day = std::to_string(std::stoi(Today().substr(8)));
  EXPECT_EQ(tips, "Deposit|" + day + "|count off");
  const std::string payee = Sql("SELECT ID FROM PayAccounts WHERE PayName = 'Gym Club';");
  ASSERT_FALSE(payee.empty());
  // The two empty cells are the deposit and the end date. A purchase is stored as -5000 but listed
  // without its sign in the payment column.
  EXPECT_EQ(listed, "Checking Account|Gym Club|Not categorized|" + Money(5000) + "||" + Shown(Today()) + "||");
  // Posted: the row in the account, the next date a month on, the balance 50.00 down.
  EXPECT_EQ(Sql("SELECT Account, Amount, PayAccount, ReferencedAccount, TransactionType, TransactionDate, Cleared "
                "FROM Transactions WHERE Deleted = 0;"),
            "1|-5000|" + payee + "|0|4|" + Today() + "|0");
  // The schedule keeps its amount and payee, and its next date alone moves on. The "1|2" after
  // that date is one unit of months; the empty text at the end is the missing end date.
  EXPECT_EQ(Sql("SELECT Account, Amount, PayAccount, TransactionType, NextTransactionDate, TimePeriod, "
                "TimePeriodType, EndTransactionDate FROM ScheduledTransactions;"),
            "1|-5000|" + payee + "|4|" + NextMonth() + "|1|2|");
  EXPECT_EQ(after, Shown(NextMonth()));
  EXPECT_EQ(std::stoll(Balance(kChecking)), std::stoll(before) - 5000);
  // The register shows the posted row.
  ShowAll(kChecking);
  // One row was posted into a book without transactions, so the query gives a single key.
  const std::string key = Sql("SELECT ID FROM Transactions WHERE Deleted = 0;");
  EXPECT_EQ(Cell(key, kRegisterColumnDate), Shown(Today()));  // as the register shows dates
}

// The list writes the next and end dates in the date format chosen on the
// Regional page, sorts them as dates, and Post dates the transaction on the
// stored next date whatever the list shows.
TEST_F(ScheduleWindows, DatesFollowTheChosenDateFormatAndPostOnTheStoredDate) {
  ChooseDateFormat(0, 1, ' ');
  // The March schedule is added first and so gets the lower key. The expected list has the
  // December one at the top, which an order by key would not give.
  const std::string march = AddSchedule(kChecking, -1200, 0, 0, kTransactionPurchase, "2024-03-09", "2024-12-31", 1, 2);
  AddSchedule(kChecking, -700, 0, 0, kTransactionPurchase, "2023-12-28", "", 1, 2);
  std::string rows, after;
  Command(kCmdScheduledTransactions,
          {WhenWindow<LScheduledTransactionsWindow>([&](LScheduledTransactionsWindow* w) {
             for (int row = 0; row < w->GetListRowCount(kIdScheduleList); ++row)
               rows += ListCell(w, kIdScheduleList, row, kScheduleColumnNext) + "/" +
                       ListCell(w, kIdScheduleList, row, kScheduleColumnEnd) + "|";
             // The row is found by its key because the March schedule is the second in the list,
             // not the first one added.
             ClickRow(w, w->FindListRow(kIdScheduleList, kScheduleColumnKey, march.c_str(), 0));
             Click(Control(w, kIdSchedulePost));
           }),
           WhenWindow<LScheduledTransactionsWindow>([&](LScheduledTransactionsWindow* w) {
             // Looked up by key again and not by the row clicked before, so the check holds
             // wherever the list puts the schedule after its date has moved.
             after = ListCell(w, kIdScheduleList, w->FindListRow(kIdScheduleList, kScheduleColumnKey, march.c_str(), 0),
                              kScheduleColumnNext);
             w->hWindow->close();
           })});
  // In the order of their dates, not of their texts.
  EXPECT_EQ(rows, "28 December 2023/|9 March 2024/31 December 2024|");
  // The row carries the date it was due, 2024-03-09, and not the day on which Post was clicked.
  EXPECT_EQ(Sql("SELECT Amount, TransactionDate FROM Transactions WHERE Deleted = 0;"), "-1200|2024-03-09");
  // One month on from 9 March is 9 April, and that is before the end date of 31 December, so the
  // schedule stays live and does not become "Completed".
  EXPECT_EQ(Schedule(march), "2024-04-09|0");
  EXPECT_EQ(after, "9 April 2024");
  ShowAll(kChecking);
  const std::string key = Sql("SELECT ID FROM Transactions WHERE Deleted = 0;");
  EXPECT_EQ(Cell(key, kRegisterColumnDate), "9 March 2024");
}

// The payee proposes "Food | Dining Out"; the category typed again over it
// and Return pressed in its box (OK without leaving it): the schedule gets
// the child the boxes show, not its parent.
TEST_F(ScheduleWindows, StoredCategoryIsTheOneShown) {
  // "Food" is a parent category and "Dining Out" its child, which the payee "Bistro" carries. The
  // RecordKeys rows set the next free keys past 702 and 801, so that anything the program creates
  // does not run into these rows.
  Sql("INSERT INTO Categories (ID, PayCategory, Parent, Header, Expense, Deleted) VALUES "
      "(701, 'Food', 0, 1, 1, 0), (702, 'Dining Out', 701, 0, 1, 0);"
      "INSERT INTO PayAccounts (ID, PayName, Notes, Category, Deleted) VALUES (801, 'Bistro', '', 702, 0);"
      "INSERT INTO RecordKeys (ListName, NextKey) VALUES ('Categories', 703), ('PayAccounts', 802);");
  std::string shown;
  Command(kCmdScheduledTransactions,
          {WhenWindow<LScheduledTransactionsWindow>(
               [&](LScheduledTransactionsWindow* w) { Press(w, Qt::Key_N, Qt::ControlModifier); }),
           WhenWindow<LScheduledTransactionDialog>([&](LScheduledTransactionDialog* d) {
             Choose(d, kIdSchedType, "Purchase");
             Type(d, kIdSchedAmount, "30.00");
             Type(d, kIdSchedParty, "Bistro");
             // Leaving the payee box is what brings up the payee's category. It has to happen
             // before the category is typed, or there would be no proposal to type over.
             Leave(d, kIdSchedAmount);
             Type(d, kIdSchedCategory, "Food");
             // Read before Return is pressed: the subcategory must still show the child though its
             // parent was typed again.
             shown = ComboText(d, kIdSchedCategory) + "|" + ComboText(d, kIdSchedSubCategory);
             // Return acts as OK while the focus is still in the category box, so nothing that
             // depends on leaving the box has run beforehand.
             PressKey(Control(d, kIdSchedCategory), Qt::Key_Return);
           }),
           WhenWindow<LScheduledTransactionsWindow>([&](LScheduledTransactionsWindow* w) { w->hWindow->close(); })});
  EXPECT_EQ(shown, "Food|Dining Out");
  EXPECT_EQ(Sql("SELECT PayAccount, Category FROM ScheduledTransactions WHERE Deleted = 0;"), "801|702");
}

// With the next date and the end date both today, the occurrence a month later would lie past the
// end. Skipping this one therefore leaves none, and the schedule moves from the active list to the
// old ones without a transaction being written.
TEST_F(ScheduleWindows, SkippingTheLastOccurrenceCompletesTheSchedule) {
  const std::string key = AddSchedule(kChecking, -1200, 0, 0, kTransactionPurchase, Today(), Today(), 1, 2);
  std::string menu;
  int activeRows = -1;
  bool post = true, skip = true, edit = true;
  std::string old;
  Command(kCmdScheduledTransactions,
          {WhenWindow<LScheduledTransactionsWindow>([&](LScheduledTransactionsWindow* w) {
             ClickRow(w, 0);
             Click(Control(w, kIdScheduleSkip));
           }),
           WhenWindow<LScheduledTransactionsWindow>([&](LScheduledTransactionsWindow* w) {
             activeRows = w->GetListRowCount(kIdScheduleList);
             // The command is posted and not sent, so this step can finish and the next one finds
             // the menu open.
             w->PostCommand(kCmdScheduleContextMenu);
           }),
           ChooseMenuItem("Show Old Schedules"),
           WhenWindow<LScheduledTransactionsWindow>([&](LScheduledTransactionsWindow* w) {
             ASSERT_EQ(w->GetListRowCount(kIdScheduleList), 1);
             ClickRow(w, 0);
             old = ListCell(w, kIdScheduleList, 0, kScheduleColumnNext);
             post = Enabled(w, kIdSchedulePost);
             skip = Enabled(w, kIdScheduleSkip);
             EXPECT_FALSE(SaveScreenshot(w, "scheduled-transactions-old").empty());
             w->PostCommand(kCmdScheduleContextMenu);
           }),
           When([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
                [&] {
                  // The menu is not a window of the program's own kind, so it is fetched as Qt's
                  // active popup. Its entries are read but none is chosen.
                  auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                  for (QAction* action : popup->actions()) {
                    if (action->text() == "Edit") edit = action->isEnabled();
                    // Separators have no text and would add empty entries to the collected string.
                    if (!action->isSeparator()) menu += action->text().toStdString() + "|";
                  }
                  // The popup has to be closed before the last step can close the window beneath
                  // it.
                  popup->close();
                }),
           WhenWindow<LScheduledTransactionsWindow>([](LScheduledTransactionsWindow* w) { w->hWindow->close(); })});
  EXPECT_EQ(activeRows, 0);
  EXPECT_EQ(old, "Completed");
  EXPECT_FALSE(post);
  EXPECT_FALSE(skip);
  EXPECT_FALSE(edit);
  // The entry chosen earlier as "Show Old Schedules" now offers the way back, which shows that the
  // list is in its other state.
  EXPECT_EQ(menu, "Add|Delete|Edit|Show Active Schedules|");
  // The word "Completed" is stored in the date column in place of a date. Deleted stays 0: a
  // schedule that has run out is kept apart from one the user removed.
  EXPECT_EQ(Schedule(key), "Completed|0");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM Transactions;"), "0");
}

// One schedule is due today and the other tomorrow, which fixes their order in the list. The test
// then edits the second with Return and removes the first with Delete.
TEST_F(ScheduleWindows, OverdueBoxEditAndDeleteKeys) {
  const std::string due = AddSchedule(kChecking, 4200, 0, 0, kTransactionDeposit, Today(), "", 1, 1);
  const std::string later =
      AddSchedule(kChecking, -900, 0, 0, kTransactionATM, Sql("SELECT date('now', 'localtime', '+1 day');"), "", 1, 1);
  std::string order, overdue, shown, question;
  int left = -1;
  Command(kCmdScheduledTransactions, {WhenWindow<LScheduledTransactionsWindow>([&](LScheduledTransactionsWindow* w) {
                                        // The schedule due soonest at the top.
                                        for (int row = 0; row < w->GetListRowCount(kIdScheduleList); ++row)
                                          order += ListCell(w, kIdScheduleList, row, kScheduleColumnKey) + " " +
                                                   ListCell(w, kIdScheduleList, row, kScheduleColumnDeposit) + "/" +
                                                   ListCell(w, kIdScheduleList, row, kScheduleColumnPayment) + ";";
                                        // A schedule due today already counts as overdue here,
                                        // while tomorrow's is hidden.
                                        Click(Control(w, kIdScheduleOverdueOnly));
                                        for (int row = 0; row < w->GetListRowCount(kIdScheduleList); ++row)
                                          overdue += ListCell(w, kIdScheduleList, row, kScheduleColumnKey) + ";";
                                        // The second click takes the filter off again. With it on,
                                        // the list has one row and there would be no row 1 to
                                        // click.
                                        Click(Control(w, kIdScheduleOverdueOnly));
                                        ClickRow(w, 1);
                                        Press(w, Qt::Key_Return);
                                      }),
                                      WhenWindow<LScheduledTransactionDialog>([&](LScheduledTransactionDialog* d) {
                                        shown = PullDownText(d, kIdSchedType) + "|" + Text(d, kIdSchedAmount) + "|" +
                                                (d->IsChecked(kIdSchedEvery) ? "every " : "day ") +
                                                Text(d, kIdSchedCount) + " " + PullDownText(d, kIdSchedUnit);
                                        // The amount is typed without a sign. The type gives it
                                        // one: 12.00 on an ATM schedule is stored as -1200.
                                        Type(d, kIdSchedAmount, "12.00");
                                        Click(Control(d, kCmdOK));
                                      }),
                                      WhenWindow<LScheduledTransactionsWindow>([](LScheduledTransactionsWindow* w) {
                                        // The edit left the dates alone, so the schedule due today
                                        // is still at the top.
                                        ClickRow(w, 0);
                                        Press(w, Qt::Key_Delete);
                                      }),
                                      AnswerBox("Delete", &question),
                                      WhenWindow<LScheduledTransactionsWindow>([&](LScheduledTransactionsWindow* w) {
                                        left = w->GetListRowCount(kIdScheduleList);
                                        w->hWindow->close();
                                      })});
  EXPECT_EQ(order, due + " " + Money(4200) + "/;" + later + " /" + Money(900) + ";");
  EXPECT_EQ(overdue, due + ";");
  EXPECT_EQ(shown, "ATM|" + Money(900) + "|every 1 Weeks");
  EXPECT_EQ(question,
            "Delete scheduled transaction|Are you sure that you would like to delete the selected scheduled "
            "transaction?");
  EXPECT_EQ(left, 1);
  // Deleting marks the row and leaves it in the table with its amount: the first has Deleted 1 and
  // still 4200. The line break parts the two rows as the tool prints them.
  EXPECT_EQ(Sql("SELECT ID, Amount, Deleted FROM ScheduledTransactions ORDER BY ID;"),
            due + "|4200|1\n" + later + "|-1200|0");
}

// A transfer is stored as two rows that name each other. The test starts from the paying row and
// then from the receiving one, and expects the same schedule and the same postings both times.
TEST_F(ScheduleWindows, ScheduleFromEitherSideOfATransferPostsBothSides) {
  // A transfer of 30.00 from Checking to Savings, both sides linked.
  Sql("INSERT INTO Transactions (ID, Account, Amount, PayAccount, ReferencedAccount, ReferencedID, Category, "
      "TransactionDate, TransactionNumber, Cleared, Deleted, Void, TransactionType, Reconciled, SplitTransaction) "
      "VALUES (1, 1, -3000, 0, 2, 2, 0, '2024-03-01', '', 0, 0, 0, 5, 0, 0), "
      "(2, 2, 3000, 0, 1, 1, 0, '2024-03-01', '', 0, 0, 0, 0, 0, 0);"
      "DELETE FROM RecordKeys WHERE ListName = 'Transactions';"
      "INSERT INTO RecordKeys (ListName, NextKey) VALUES ('Transactions', 3);");
  struct Side {
    int account;
    const char* key;
  };
  for (const Side side : {Side{kChecking, "1"}, Side{kSavings, "2"}}) {
    SCOPED_TRACE(side.key);
    // Each round starts without schedules or posted rows, but the linked pair 1 and 2 stays
    // because the dialog is opened from it.
    Sql("DELETE FROM ScheduledTransactions; DELETE FROM Transactions WHERE ID > 2;");
    // The rows are dated 2024-03-01, so the register must show all dates before one of them can be
    // selected.
    ShowAll(side.account);
    SelectRow(side.key);
    std::string preset;
    Command(kCmdScheduleTransaction, {WhenWindow<LScheduledTransactionDialog>([&](LScheduledTransactionDialog* d) {
              preset = PullDownText(d, kIdSchedAccount) + "|" + PullDownText(d, kIdSchedType) + "|" +
                       ComboText(d, kIdSchedParty) + "|" + Text(d, kIdSchedAmount);
              char label[kShortTextSize];
              // The label is read as well because a transfer has an account where other types have
              // a payee, and the dialog renames the box to match.
              d->GetStaticText(kIdSchedPartyLabel, label);
              preset += std::string("|") + label;
              if (side.account == kSavings) {
                EXPECT_FALSE(SaveScreenshot(d, "scheduled-transaction-transfer").empty());
              }
              Every(d, kIdSchedEvery, kIdSchedCount, "2", kIdSchedUnit, "Weeks");
              Click(Control(d, kCmdOK));
            })});
    // Either side is the transfer from Checking to Savings.
    EXPECT_EQ(preset, "Checking Account|Transfer|Savings Account|" + Money(3000) + "|Account:");
    // The Savings row holds +3000 on account 2. Scheduled from there it must still be stored from
    // the paying side, as -3000 on account 1 with account 2 as the target.
    EXPECT_EQ(Sql("SELECT Account, Amount, PayAccount, ReferencedAccount, TransactionType FROM ScheduledTransactions;"),
              "1|-3000|0|2|5");
    Command(kCmdScheduledTransactions,
            {WhenWindow<LScheduledTransactionsWindow>([&](LScheduledTransactionsWindow* w) {
               EXPECT_EQ(ListCell(w, kIdScheduleList, 0, kScheduleColumnPayee), "Savings Account");
               ClickRow(w, 0);
               Click(Control(w, kIdSchedulePost));
             }),
             WhenWindow<LScheduledTransactionsWindow>([](LScheduledTransactionsWindow* w) { w->hWindow->close(); })});
    // Both sides, each pointing at the other; no money from nowhere.
    EXPECT_EQ(Sql("SELECT a.Account, a.Amount, a.TransactionType, a.ReferencedAccount, b.Account, b.Amount, "
                  "b.TransactionType, b.ReferencedAccount FROM Transactions a JOIN Transactions b "
                  "ON b.ID = a.ReferencedID AND a.ID = b.ReferencedID WHERE a.ID > 2 AND a.TransactionType = 5;"),
              "1|-3000|5|2|2|3000|0|1");
    // Exactly two rows, -3000 and 3000, whose sum is 0. This would catch a posting that the join
    // above passes over.
    EXPECT_EQ(Sql("SELECT COUNT(*), SUM(Amount) FROM Transactions WHERE ID > 2;"), "2|0");
  }
}

TEST_F(ScheduleWindows, RefusedPeriodsWriteNothing) {
  // Taken before the dialog opens and compared at the end, so anything left behind by the refused
  // attempts would show.
  const std::string before = Dump();
  std::string countTip, dayTip;
  Command(kCmdScheduledTransactions, {WhenWindow<LScheduledTransactionsWindow>([](LScheduledTransactionsWindow* w) {
                                        Press(w, Qt::Key_N, Qt::ControlModifier);
                                      }),
                                      WhenWindow<LScheduledTransactionDialog>([&](LScheduledTransactionDialog* d) {
                                        Type(d, kIdSchedAmount, "10.00");
                                        // The count must be from 1 to 999, so 0 is just below the
                                        // range.
                                        Every(d, kIdSchedEvery, kIdSchedCount, "0", kIdSchedUnit, "Days");
                                        Click(Control(d, kCmdOK));
                                        // The refusal is a tip in the dialog and not a box, so the
                                        // same step can read it and carry on with the next
                                        // attempt.
                                        countTip = TipText(d);
                                        // Day 31 with a next date on the 30th.
                                        Click(Control(d, kIdSchedDayOfMonth));
                                        Choose(d, kIdSchedDay, "31");
                                        // Set after the day has been chosen. 30 April is the last
                                        // day of its month, yet it is refused for day 31: the two
                                        // must be equal, not merely the nearest possible.
                                        SetDate(d, kIdSchedNextDate, "2025-04-30");
                                        Click(Control(d, kCmdOK));
                                        dayTip = TipText(d);
                                        Click(Control(d, kCmdCancel));
                                      }),
                                      WhenWindow<LScheduledTransactionsWindow>([](LScheduledTransactionsWindow* w) {
                                        EXPECT_EQ(w->GetListRowCount(kIdScheduleList), 0);
                                        w->hWindow->close();
                                      })});
  EXPECT_EQ(countTip, "Please enter a whole number from 1 to 999 for the period.");
  EXPECT_EQ(dayTip, "Next Date should be the same as Schedule day of month.");
  EXPECT_EQ(Dump(), before);
}

// "Occurs once a month on" follows the next date the user types (the 20th
// gives day 20), until the user chooses a day: then the chosen day stays,
// and a next date on another day is refused.
TEST_F(ScheduleWindows, TheDayOfTheMonthFollowsTheNextDateUntilChosen) {
  std::string followed, kept, tip;
  Command(kCmdScheduledTransactions,
          {WhenWindow<LScheduledTransactionsWindow>(
               [](LScheduledTransactionsWindow* w) { Press(w, Qt::Key_N, Qt::ControlModifier); }),
           WhenWindow<LScheduledTransactionDialog>([&](LScheduledTransactionDialog* d) {
             Type(d, kIdSchedAmount, "10.00");
             // The parts of the date are put in the order the box shows them, so the typing does
             // not depend on the date format in force.
             TypeDate(d, kIdSchedNextDate, DateAsShownOrder(d, kIdSchedNextDate, 2031, 6, 20));
             // The day is read after the date box has been left, when the typed date has been
             // taken up.
             Leave(d, kIdSchedAmount);
             followed = PullDownText(d, kIdSchedDay);
             Click(Control(d, kCmdOK));
           }),
           WhenWindow<LScheduledTransactionsWindow>(
               [](LScheduledTransactionsWindow* w) { Press(w, Qt::Key_N, Qt::ControlModifier); }),
           WhenWindow<LScheduledTransactionDialog>([&](LScheduledTransactionDialog* d) {
             Type(d, kIdSchedAmount, "10.00");
             // Choosing the day by hand ends the following, so the typed 20 July below no longer
             // changes it and OK finds 5 against 20.
             Choose(d, kIdSchedDay, "5");
             TypeDate(d, kIdSchedNextDate, DateAsShownOrder(d, kIdSchedNextDate, 2031, 7, 20));
             Leave(d, kIdSchedAmount);
             kept = PullDownText(d, kIdSchedDay);
             Click(Control(d, kCmdOK));
             tip = TipText(d);
             Click(Control(d, kCmdCancel));
           }),
           WhenWindow<LScheduledTransactionsWindow>([](LScheduledTransactionsWindow* w) { w->hWindow->close(); })});
  EXPECT_EQ(followed, "20");
  // A single row comes back, the one from the first dialog: day 20 in TimePeriod with type 3. Had
  // the second dialog saved, there would be another line.
  EXPECT_EQ(Sql("SELECT NextTransactionDate, TimePeriod, TimePeriodType FROM ScheduledTransactions;"),
            "2031-06-20|20|3");
  EXPECT_EQ(kept, "5");
  EXPECT_EQ(tip, "Next Date should be the same as Schedule day of month.");
}

// Follows one schedule through adding, posting and a cancelled edit. The edit turns the buy into a
// dividend to see which boxes close and which share counts are refused.
TEST_F(ScheduleWindows, MonthlyBuyPostedWithItsSignsAndDividendBoxes) {
  AddBrokerage();
  std::string listed, securityTip, dividend, sharesTips;
  Command(kCmdScheduledInvestmentsPanel,
          {WhenWindow<LScheduledInvestmentsWindow>(
               [](LScheduledInvestmentsWindow* w) { Press(w, Qt::Key_N, Qt::ControlModifier); }),
           WhenWindow<LScheduledInvestmentDialog>([&](LScheduledInvestmentDialog* d) {
             EXPECT_EQ(PullDownText(d, kIdInvSchedAccount), "Brokerage");
             EXPECT_EQ(PullDownText(d, kIdInvSchedAction), "Buy");
             Type(d, kIdInvSchedShares, "10");
             Type(d, kIdInvSchedPrice, "25.00");
             Type(d, kIdInvSchedCommission, "5.00");
             Type(d, kIdInvSchedSecurity, "Acme Corp");
             // The security is created when its box is left, not at OK, so the tip is read
             // straight afterwards.
             Leave(d, kIdInvSchedTotal);
             securityTip = TipText(d);
             Every(d, kIdInvSchedEvery, kIdInvSchedCount, "1", kIdInvSchedUnit, "Months");
             EXPECT_FALSE(SaveScreenshot(d, "scheduled-investment-dialog").empty());
             Click(Control(d, kCmdOK));
           }),
           WhenWindow<LScheduledInvestmentsWindow>([&](LScheduledInvestmentsWindow* w) {
             ASSERT_EQ(w->GetListRowCount(kIdScheduleList), 1);
             // The last column is left out too, so the collected text ends with the next date.
             for (int column = 1; column < kInvestmentScheduleColumnCount - 1; ++column)
               listed += ListCell(w, kIdScheduleList, 0, column) + "|";
             ClickRow(w, 0);
             EXPECT_FALSE(SaveScreenshot(w, "scheduled-investments-window").empty());
             Click(Control(w, kIdSchedulePost));
           }),
           WhenWindow<LScheduledInvestmentsWindow>([](LScheduledInvestmentsWindow* w) {
             // The row is clicked afresh after the posting, so that Return does not depend on the
             // selection having survived it.
             ClickRow(w, 0);
             Press(w, Qt::Key_Return);
           }),
           WhenWindow<LScheduledInvestmentDialog>([&](LScheduledInvestmentDialog* d) {
             // A dividend has no price or commission: both boxes are emptied and disabled, while
             // the 10 shares stay and can still be edited.
             Choose(d, kIdInvSchedAction, "Dividend");
             dividend = Text(d, kIdInvSchedPrice) + "|" + Text(d, kIdInvSchedCommission) + "|" +
                        (Enabled(d, kIdInvSchedPrice) ? "on" : "off") + "|" +
                        (Enabled(d, kIdInvSchedCommission) ? "on" : "off") + "|" +
                        (Enabled(d, kIdInvSchedShares) ? "on" : "off") + "|" + Text(d, kIdInvSchedShares);
             // The two values meet different checks. "1.5" is refused for its point, as not being
             // made of digits alone; "-3" passes that check and is refused for its sign.
             for (const char* shares : {"1.5", "-3"}) {
               Type(d, kIdInvSchedShares, shares);
               Click(Control(d, kCmdOK));
               sharesTips += TipText(d) + "|";
             }
             Click(Control(d, kCmdCancel));
           }),
           WhenWindow<LScheduledInvestmentsWindow>([](LScheduledInvestmentsWindow* w) { w->hWindow->close(); })});
  EXPECT_EQ(securityTip, "A new security was created");
  const std::string security = Sql("SELECT ID FROM Securities WHERE SecurityName = 'Acme Corp';");
  ASSERT_FALSE(security.empty());
  // The total was never typed. It is worked out as 10 x 25.00 + 5.00 = 255.00, the commission
  // adding to what a buy costs.
  EXPECT_EQ(listed, "Brokerage|Buy|Acme Corp|10|" + Money(2500) + "|" + Money(500) + "|" + Money(25500) + "|" +
                        Shown(Today()) + "|");
  // Shares as typed, price and total negated; the posted row carries them.
  EXPECT_EQ(Sql("SELECT Account, ActionType, SecurityAccount, Shares, PricePaid, Commission, Cost, "
                "NextTransactionDate FROM ScheduledInvestments;"),
            "9|0|" + security + "|10|-2500|500|-25500|" + NextMonth());
  // The posted row has Amount 0 and carries the money in TotalCost. It is dated today, the date
  // that was due, while the schedule itself has moved a month on.
  EXPECT_EQ(Sql("SELECT Account, Amount, TransactionDate, InvestmentType, Security, NumberOfShares, PricePaid, "
                "Commission, TotalCost FROM Investments WHERE Deleted = 0;"),
            "9|0|" + Today() + "|0|" + security + "|10|-2500|500|-25500");
  EXPECT_EQ(dividend, "||off|off|on|10");
  EXPECT_EQ(sharesTips, "Please enter only numbers for shares.|Number of Shares should be positive.|");
  // Cancelled: the schedule is still the buy.
  EXPECT_EQ(Sql("SELECT ActionType, Shares FROM ScheduledInvestments;"), "0|10");
}

// A scheduled sell without a total leaves the proceeds less the commission
// (10 x 25.00 - 5.00 = 245.00), stored with the sell's sign and listed so;
// a stored sell without a total lists the same worked-out total.
TEST_F(ScheduleWindows, ScheduledSellLeavesTheProceedsLessTheCommission) {
  AddBrokerage();
  std::string listed, listedWithoutTotal;
  Command(kCmdScheduledInvestmentsPanel, {WhenWindow<LScheduledInvestmentsWindow>([](LScheduledInvestmentsWindow* w) {
                                            Press(w, Qt::Key_N, Qt::ControlModifier);
                                          }),
                                          WhenWindow<LScheduledInvestmentDialog>([&](LScheduledInvestmentDialog* d) {
                                            Choose(d, kIdInvSchedAction, "Sell");
                                            Type(d, kIdInvSchedShares, "10");
                                            Type(d, kIdInvSchedPrice, "25.00");
                                            Type(d, kIdInvSchedCommission, "5.00");
                                            // OK is clicked with no total and no security entered,
                                            // so the total has to be worked out while saving.
                                            Click(Control(d, kCmdOK));
                                          }),
                                          WhenWindow<LScheduledInvestmentsWindow>([&](LScheduledInvestmentsWindow* w) {
                                            listed = ListCell(w, kIdScheduleList, 0, kInvestmentScheduleColumnCost);
                                            w->hWindow->close();
                                          })});
  EXPECT_EQ(listed, Money(24500));
  // The signs are the reverse of a buy's: shares negative, price and total positive. The
  // commission is positive in both.
  EXPECT_EQ(Sql("SELECT ActionType, Shares, PricePaid, Commission, Cost FROM ScheduledInvestments;"),
            "1|-10|2500|500|24500");
  // A cost of 0 stands for a missing total. The window is opened again below, so the list is
  // filled from the changed row.
  Sql("UPDATE ScheduledInvestments SET Cost = 0;");
  Command(kCmdScheduledInvestmentsPanel, {WhenWindow<LScheduledInvestmentsWindow>([&](LScheduledInvestmentsWindow* w) {
            listedWithoutTotal = ListCell(w, kIdScheduleList, 0, kInvestmentScheduleColumnCost);
            w->hWindow->close();
          })});
  EXPECT_EQ(listedWithoutTotal, Money(24500));
}

// A schedule of a security deleted since ("Zeta Fund", with "Acme Bond"
// added after), edited and OK'd after the security box was left, and a
// schedule made from an investment row of it: the box shows its name,
// nothing is created and both keep its key, as the sqlite3 tool reads it.
TEST_F(ScheduleWindows, ASecurityDeletedSinceIsShownAndKept) {
  AddBrokerage();
  // Security 1 is deleted and security 2 is live. The schedule and the investment row both refer
  // to key 1. The next schedule key is set to 2, which is the key expected for the schedule made
  // from the row.
  Sql("INSERT INTO Securities (ID, SecurityName, Symbol, Price, Deleted) VALUES (1, 'Zeta Fund', '', 0, 1), "
      "(2, 'Acme Bond', '', 0, 0);"
      "INSERT INTO ScheduledInvestments (ID, Account, ActionType, SecurityAccount, Shares, PricePaid, Commission, "
      "Cost, ReferencedAccount, NextTransactionDate, EndTransactionDate, TimePeriod, TimePeriodType, "
      "NumberOfRecurringTransactionsLeft, Reminders, SplitTransaction, Deleted) VALUES (1, 9, 0, 1, 10, -2500, 0, "
      "-25000, 0, '" +
      NextMonth() + "', '', 1, 2, 0, 0, 0, 0);" +
      "INSERT INTO Investments (ID, Account, Amount, Note, TransactionDate, Cleared, InvestmentType, Security, "
      "NumberOfShares, PricePaid, Commission, TotalCost, Deleted) VALUES (1, 9, 0, '', '" +
      Today() +
      "', 0, 0, 1, 4, -1250, 0, -5000, 0);"
      "DELETE FROM RecordKeys WHERE ListName = 'ScheduledInvestments';"
      "INSERT INTO RecordKeys (ListName, NextKey) VALUES ('ScheduledInvestments', 2);");
  std::string edited, preset;
  Command(kCmdScheduledInvestmentsPanel,
          {WhenWindow<LScheduledInvestmentsWindow>([](LScheduledInvestmentsWindow* w) {
             ClickRow(w, 0);
             Press(w, Qt::Key_Return);
           }),
           WhenWindow<LScheduledInvestmentDialog>([&](LScheduledInvestmentDialog* d) {
             edited = ComboText(d, kIdInvSchedSecurity);
             // The focus goes into the box and out again without a change to the text. Leaving it
             // is what creates an unknown security in the buy test, so a deleted one must be
             // recognised here and not made anew.
             Control(d, kIdInvSchedSecurity)->setFocus(Qt::MouseFocusReason);
             Leave(d, kIdInvSchedShares);
             Click(Control(d, kCmdOK));
           }),
           WhenWindow<LScheduledInvestmentsWindow>([](LScheduledInvestmentsWindow* w) { w->hWindow->close(); })});
  ChooseAccount(kBrokerage);
  SelectRow("1");
  Command(kCmdScheduleInvestment, {WhenWindow<LScheduledInvestmentDialog>([&](LScheduledInvestmentDialog* d) {
            preset = ComboText(d, kIdInvSchedSecurity);
            Click(Control(d, kCmdOK));
          })});
  EXPECT_EQ(edited, "Zeta Fund");
  EXPECT_EQ(preset, "Zeta Fund");
  EXPECT_EQ(Sql("SELECT ID, SecurityAccount FROM ScheduledInvestments WHERE Deleted = 0 ORDER BY ID;"), "1|1\n2|1");
  // Deleted rows are counted too, so a second "Zeta Fund" would make this 3.
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM Securities;"), "2");
}

TEST_F(ScheduleWindows, ScheduleFromAnInvestmentRowTakesItsValues) {
  AddBrokerage();
  // A sell of 4 shares at 12.50 with 5.00 commission would work out at 45.00, but the row holds
  // 55.00. The dialog showing 55.00 therefore proves that the total was taken from the row and not
  // calculated.
  Sql("INSERT INTO Securities (ID, SecurityName, Symbol, Price, Deleted) VALUES (1, 'Acme Corp', '', 0, 0);"
      "INSERT INTO Investments (ID, Account, Amount, Note, TransactionDate, Cleared, InvestmentType, Security, "
      "NumberOfShares, PricePaid, Commission, TotalCost, Deleted) VALUES (1, 9, 0, '', '" +
      Today() +
      "', 0, 1, 1, "
      "-4, 1250, 500, 5500, 0);");
  ChooseAccount(kBrokerage);
  SelectRow("1");
  std::string preset;
  Command(kCmdScheduleInvestment, {WhenWindow<LScheduledInvestmentDialog>([&](LScheduledInvestmentDialog* d) {
            preset = PullDownText(d, kIdInvSchedAccount) + "|" + PullDownText(d, kIdInvSchedAction) + "|" +
                     ComboText(d, kIdInvSchedSecurity) + "|" + Text(d, kIdInvSchedShares) + "|" +
                     Text(d, kIdInvSchedPrice) + "|" + Text(d, kIdInvSchedTotal);
            Click(Control(d, kCmdOK));
          })});
  // The row's -4 shares appear as 4, since the action already says "Sell". The sign comes back on
  // saving, as the stored values below show.
  EXPECT_EQ(preset, "Brokerage|Sell|Acme Corp|4|" + Money(1250) + "|" + Money(5500));
  // Type 3, the day of the month, is what a dialog stores when its period is left as it opened.
  EXPECT_EQ(Sql("SELECT Account, ActionType, SecurityAccount, Shares, PricePaid, Commission, Cost, TimePeriodType "
                "FROM ScheduledInvestments;"),
            "9|1|1|-4|1250|500|5500|3");
}

// Account 2 is deleted in both rounds, once as the schedule's own account and once as the target
// of a transfer. Neither may be posted, by hand or at start-up, and the schedule must stay due.
TEST_F(ScheduleWindows, DeletedAccountIsRefusedAtPostAndPassedOverAtStart) {
  struct Case {
    const char* name;
    int account;
    int target;
  };
  for (const Case c : {Case{"account", kSavings, 0}, Case{"transfer account", kChecking, kSavings}}) {
    SCOPED_TRACE(c.name);
    // The first round leaves a deleted account and a posted row behind, so all three tables are
    // put back before the next.
    Sql("DELETE FROM ScheduledTransactions; DELETE FROM Transactions; UPDATE Accounts SET Deleted = 0;");
    // A schedule with a target is a transfer, type 5; without one it is a purchase, type 4. The
    // account is deleted after the schedule has been stored, as it would happen in use.
    const std::string gone = AddSchedule(c.account, -700, 0, c.target, c.target ? 5 : 4, Today(), "", 1, 1);
    Sql("UPDATE Accounts SET Deleted = 1 WHERE ID = 2;");
    std::string told;
    Command(kCmdScheduledTransactions,
            {WhenWindow<LScheduledTransactionsWindow>([&](LScheduledTransactionsWindow* w) {
               ClickRow(w, 0);
               Click(Control(w, kIdSchedulePost));
             }),
             AnswerBox("OK", &told),
             WhenWindow<LScheduledTransactionsWindow>([](LScheduledTransactionsWindow* w) { w->hWindow->close(); })});
    EXPECT_NE(told.find("has been deleted"), std::string::npos) << told;
    EXPECT_EQ(Schedule(gone), Today() + "|0");
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM Transactions;"), "0");

    // At the next start the due schedule beside it is posted, this one not.
    const std::string live = AddSchedule(kChecking, -100, 0, 0, 4, Today(), "", 1, 1);
    // The old window is destroyed before its object is replaced. Creating the new one stands for
    // the next start, when due schedules are posted. The new main also serves the second round.
    main->Destroy();
    main = std::make_unique<MainDialog>();
    main->CreateAndShow();
    EXPECT_EQ(Schedule(gone), Today() + "|0");
    EXPECT_EQ(Sql("SELECT Account, Amount FROM Transactions;"), "1|-100");
    // The date has moved on from today, so the posting at start-up advanced the live schedule as
    // well as writing its row.
    EXPECT_NE(Schedule(live), Today() + "|0");
  }
}

// The triggers make the database itself refuse the inserts, so the program meets a real write
// error. Both failures must be told to the user and leave the book as it was.
TEST_F(ScheduleWindows, FailedWritesChangeNothing) {
  const std::string key = AddSchedule(kChecking, -2500, 0, 0, kTransactionPurchase, Today(), "", 1, 2);
  // The schedule is added before the triggers exist, since refuse_schedule would stop that insert
  // too. They refuse inserts but not updates, so a next date moved on despite the failed posting
  // would still be stored and show below.
  Sql("CREATE TRIGGER refuse_post BEFORE INSERT ON Transactions BEGIN SELECT RAISE(ABORT, 'refused'); END;"
      "CREATE TRIGGER refuse_schedule BEFORE INSERT ON ScheduledTransactions BEGIN SELECT RAISE(ABORT, 'refused'); "
      "END;");
  // A dump contains the triggers as well, so it is taken after they have been created; otherwise
  // the final comparison would differ because of them.
  const std::string before = Dump();
  std::string postFailure, saveFailure;
  bool stayed = false;
  Command(kCmdScheduledTransactions,
          {WhenWindow<LScheduledTransactionsWindow>([&](LScheduledTransactionsWindow* w) {
             ClickRow(w, 0);
             Click(Control(w, kIdSchedulePost));
           }),
           AnswerBox("OK", &postFailure), WhenWindow<LScheduledTransactionsWindow>([](LScheduledTransactionsWindow* w) {
             Press(w, Qt::Key_N, Qt::ControlModifier);
           }),
           WhenWindow<LScheduledTransactionDialog>([](LScheduledTransactionDialog* d) {
             Type(d, kIdSchedAmount, "10.00");
             Click(Control(d, kCmdOK));
           }),
           AnswerBox("OK", &saveFailure), WhenWindow<LScheduledTransactionDialog>([&](LScheduledTransactionDialog* d) {
             // Reached when the dialog is still open after the failure box has been answered, so
             // the user's entries are not lost with the failed save.
             stayed = true;
             Click(Control(d, kCmdCancel));
           }),
           WhenWindow<LScheduledTransactionsWindow>([](LScheduledTransactionsWindow* w) {
             // The list must show the old date too, not one advanced in memory for a posting that
             // did not take place.
             EXPECT_EQ(ListCell(w, kIdScheduleList, 0, kScheduleColumnNext), Shown(Today()));
             w->hWindow->close();
           })});
  // Part of the message is searched for, and the whole text is printed if it is not found.
  EXPECT_NE(postFailure.find("could not be changed"), std::string::npos) << postFailure;
  EXPECT_NE(saveFailure.find("Nothing was saved"), std::string::npos) << saveFailure;
  EXPECT_TRUE(stayed);
  EXPECT_EQ(Schedule(key), Today() + "|0");
  EXPECT_EQ(Dump(), before);
}

}  // namespace
}  // namespace pwtest
