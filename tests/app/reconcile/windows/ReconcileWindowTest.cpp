// Reconciling through the main window's Reconcile command: the start dialog
// and the "Reconcile with Statement" window driven as a user does (typed
// closing balance, ticked boxes, edited amount cells, the questions of OK
// answered), the book read with the sqlite3 tool afterwards: a matching
// statement reconciled, a balancing entry, Finish Later keeping the ticks,
// Return in the balancing question, the last reconciled date stored and
// starting the list, Cancel, refused
// closing balances and cells, a transfer whose other side is reconciled,
// and a write that fails. Screenshots of the dialog and the window.
#include <QDateTimeEdit>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <atomic>

#include "app/reconcile/LReconcileWindow.h"
#include "app/shell/LRegisterModel.h"
#include "tests/app/transactions/windows/EntryWindowsTest.h"
#include "toolkit/views/LCocoaListView.h"

namespace pwtest {
namespace {

constexpr int kChecking = 1, kSavings = 2;

LCocoaListViewImpl* ListOf(LWindow* w) { return dynamic_cast<LCocoaListViewImpl*>(w->GetListView(kIdReconcileList)); }

// The list row of the transaction key.
int RowOf(LWindow* w, const std::string& key) {
  return w->FindListRow(kIdReconcileList, kReconcileColumnKey, key.c_str(), 0);
}

// Clicks the row's box in the check column, as the user does.
void Tick(LWindow* w, const std::string& key) {
  LCocoaListViewImpl* view = ListOf(w);
  ASSERT_NE(view, nullptr);
  const int row = RowOf(w, key);
  ASSERT_GE(row, 0) << key;
  LCocoaListViewManager* m = view->manager();
  const QModelIndex cell = m->indexOfRow(row, 0);
  const bool before = w->IsListRowChecked(kIdReconcileList, row);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
  ASSERT_NE(w->IsListRowChecked(kIdReconcileList, row), before) << key;
}

// Types the text into the transaction's amount cell.
void EditCell(LWindow* w, const std::string& key, int column, const char* text) {
  const int row = RowOf(w, key);
  ASSERT_GE(row, 0) << key;
  EditListCellText(w, kIdReconcileList, row, column, text);
}

// A picture of the window at a size that shows every column and balance,
// at either scale (the headless screen is smaller than a real one).
void Screenshot(LReconcileWindow* w, const char* name) {
  w->ResizeWindow(static_cast<int>(900 * Scale()), static_cast<int>(520 * Scale()), false);
  w->WaitWhileOpen(50);
  EXPECT_FALSE(SaveScreenshot(w, name).empty());
}

class ReconcileWindow : public EntryWindows {
 protected:
  void SetUp() override {
    EntryWindows::SetUp();
    Sql("UPDATE Accounts SET AcctStartingBal = 100000 WHERE ID = 1;");
    payment_ = Add(kChecking, -10000, "2024-03-01", 4);
    deposit_ = Add(kChecking, 5000, "2024-03-05", 0);
    // The window's dates are read as the book stores them.
    ChooseDateFormat(2, 2, '-');
    Refresh();
  }

  static std::string Add(int account, long long amount, const char* date, int type) {
    return AddWithSql(account, amount, date, type);
  }

  // The register of the account over every date.
  void Refresh() {
    main->RefreshAfterDataChange(kRefreshBalances | kRefreshSelector | kRefreshList | kRefreshPanel |
                                 kRefreshReconciled);
    ChooseAccount(kChecking);
    main->SelectPullDownItem(kIdPeriodSelector, 0);  // All
    main->SendCommand(kCmdPeriodSelected);
  }

  // Reconcile with the closing balance typed; the window steps follow.
  void Reconcile(const char* closing, std::vector<Step> windowSteps) {
    std::vector<Step> steps{WhenWindow<LReconcileDialog>([=](LReconcileDialog* d) {
      Type(d, kIdReconcileClosingBalance, closing);
      Click(Control(d, kCmdOK));
    })};
    steps.insert(steps.end(), windowSteps.begin(), windowSteps.end());
    Command(kCmdReconcile, std::move(steps));
  }

  static std::string Today() { return Sql("SELECT date('now', 'localtime');"); }
  static std::string Marks(const std::string& key) {
    return Sql("SELECT Cleared, Reconciled, Amount FROM Transactions WHERE ID = " + key + ";");
  }
  static std::string LastReconciled() { return Sql("SELECT LastReconciled FROM Accounts WHERE ID = 1;"); }
  // The book without its running balances' cache rows, for comparing.
  static std::string Dump() { return Sql(".dump"); }

  std::string payment_, deposit_;
};

TEST_F(ReconcileWindow, MatchingStatementReconcilesTheTickedRows) {
  std::string title, rows, before, after, difference;
  Command(kCmdReconcile, {WhenWindow<LReconcileDialog>([&](LReconcileDialog* d) {
                            title = d->hWindow->windowTitle().toStdString();
                            Type(d, kIdReconcileClosingBalance, "950.00");
                            EXPECT_FALSE(SaveScreenshot(d, "reconcile-start-dialog").empty());
                            Click(Control(d, kCmdOK));
                          }),
                          WhenWindow<LReconcileWindow>([&](LReconcileWindow* w) {
                            title += '|';
                            title += w->hWindow->windowTitle().toStdString();
                            for (int row = 0; row < w->GetListRowCount(kIdReconcileList); ++row)
                              rows += ListCell(w, kIdReconcileList, row, kReconcileColumnDate) + " " +
                                      ListCell(w, kIdReconcileList, row, kReconcileColumnPayment) + "/" +
                                      ListCell(w, kIdReconcileList, row, kReconcileColumnDeposit) + ";";
                            before = Label(w, kIdReconcileOpeningBalance) + "|" + Label(w, kIdReconcileDifference);
                            Tick(w, payment_);
                            Tick(w, deposit_);
                            after = Label(w, kIdReconcileReconciledBalance) + "|" + Label(w, kIdReconcileClosing) +
                                    "|" + Label(w, kIdReconcileOpeningDate);
                            difference = Label(w, kIdReconcileDifference);
                            Screenshot(w, "reconcile-window");
                            Click(Control(w, kCmdOK));
                          })});
  EXPECT_EQ(title, "Reconcile Transactions (Checking Account)|Reconcile with Statement");
  EXPECT_EQ(rows, "2024-03-01 " + Money(10000) + "/;2024-03-05 /" + Money(5000) + ";");
  EXPECT_EQ(before, Money(100000) + "|" + Money(-5000));
  // The opening date is the last reconciled date confirmed in the dialog:
  // for an account never reconciled, its first transaction's.
  EXPECT_EQ(after, Money(95000) + "|" + Money(95000) + "|2024-03-01");
  EXPECT_EQ(difference, Money(0));
  EXPECT_EQ(Marks(payment_), "1|1|-10000");
  EXPECT_EQ(Marks(deposit_), "1|1|5000");
  EXPECT_EQ(LastReconciled(), Today());
  // No balancing entry without a difference.
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM Transactions;"), "2");
  // The register shows the marks, the status bar the date.
  EXPECT_EQ(Cell(payment_, kRegisterColumnReconciled), kReconciledMark);
  EXPECT_EQ(Cell(deposit_, kRegisterColumnReconciled), kReconciledMark);
  EXPECT_EQ(std::string(main->statusBar.parts[1].szText), "Last reconciled: " + Today());
}

TEST_F(ReconcileWindow, DifferenceAnsweredWithReconcileMakesABalancingEntry) {
  std::string question;
  Reconcile("940.00", {WhenWindow<LReconcileWindow>([&](LReconcileWindow* w) {
                         Tick(w, payment_);
                         Tick(w, deposit_);
                         Click(Control(w, kCmdOK));
                       }),
                       AnswerBox("Reconcile", &question)});
  EXPECT_NE(question.find("Would you like to make a balancing entry?"), std::string::npos) << question;
  EXPECT_NE(question.find("Difference: " + Money(-1000)), std::string::npos) << question;
  EXPECT_EQ(Sql("SELECT t.Amount, t.TransactionType, t.Note, t.Cleared, t.Reconciled, t.TransactionDate, "
                "p.PayName, p.Deleted FROM Transactions t JOIN PayAccounts p ON p.ID = t.PayAccount "
                "WHERE t.ID NOT IN (" +
                payment_ + ", " + deposit_ + ");"),
            "-1000|4|Balancing entry for reconciliation|1|1|" + Today() + "|Balance Adjusting Entry|1");
  EXPECT_EQ(Marks(payment_), "1|1|-10000");
  EXPECT_EQ(LastReconciled(), Today());
  EXPECT_EQ(Balance(kChecking), "94000");
}

TEST_F(ReconcileWindow, FinishLaterWritesOnlyEditedAmountsOfTickedRows) {
  std::string told;
  Reconcile("940.00", {WhenWindow<LReconcileWindow>([&](LReconcileWindow* w) {
                         Tick(w, payment_);
                         EditCell(w, payment_, kReconcileColumnPayment, "110.00");
                         // Edited but not ticked: stays as it is.
                         EditCell(w, deposit_, kReconcileColumnDeposit, "60.00");
                         Click(Control(w, kCmdOK));
                       }),
                       AnswerBox("Finish Later"), AnswerBox("OK", &told)});
  EXPECT_EQ(told, "Finish Later|Changed amounts will be saved but no transactions will be reconciled at this time.");
  // The tick is kept as the row's cleared mark; nothing is reconciled.
  EXPECT_EQ(Marks(payment_), "1|0|-11000");
  EXPECT_EQ(Marks(deposit_), "0|0|5000");
  EXPECT_EQ(LastReconciled(), "0");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM Transactions;"), "2");

  // Reconciling again shows the row ticked, in the reconciled balance
  // (1,000.00 - 110.00); unticked there, finishing later again clears it.
  bool paymentTicked = false, depositTicked = true;
  std::string reconciled;
  Reconcile("940.00", {WhenWindow<LReconcileWindow>([&](LReconcileWindow* w) {
                         paymentTicked = w->IsListRowChecked(kIdReconcileList, RowOf(w, payment_));
                         depositTicked = w->IsListRowChecked(kIdReconcileList, RowOf(w, deposit_));
                         reconciled = Label(w, kIdReconcileReconciledBalance);
                         Tick(w, payment_);
                         Click(Control(w, kCmdOK));
                       }),
                       AnswerBox("Finish Later"), AnswerBox("OK")});
  EXPECT_TRUE(paymentTicked);
  EXPECT_FALSE(depositTicked);
  EXPECT_EQ(reconciled, Money(89000));
  EXPECT_EQ(Marks(payment_), "0|0|-11000");
}

// Return, Escape and the close box in the balancing question answer
// Cancel, the choice that writes nothing: the window stays open with its
// ticks.
TEST_F(ReconcileWindow, ReturnEscapeOrTheCloseBoxInTheBalancingQuestionWritesNothing) {
  const std::string before = Dump();
  enum Reply { kReturn, kEscape, kCloseBox };
  for (Reply reply : {kReturn, kEscape, kCloseBox}) {
    SCOPED_TRACE(reply);
    std::string defaultButton;
    bool stillTicked = false;
    Reconcile("940.00", {WhenWindow<LReconcileWindow>([&](LReconcileWindow* w) {
                           Tick(w, payment_);
                           Tick(w, deposit_);
                           Click(Control(w, kCmdOK));
                         }),
                         When([] { return OpenBox() != nullptr && OpenBox()->isVisible(); },
                              [&] {
                                QMessageBox* box = OpenBox();
                                if (box->defaultButton()) defaultButton = box->defaultButton()->text().toStdString();
                                if (reply == kCloseBox)
                                  box->close();
                                else
                                  QTest::keyClick(box, reply == kReturn ? Qt::Key_Return : Qt::Key_Escape);
                              }),
                         WhenWindow<LReconcileWindow>([&](LReconcileWindow* w) {
                           stillTicked = w->IsListRowChecked(kIdReconcileList, RowOf(w, payment_));
                           Click(Control(w, kCmdCancel));
                         })});
    EXPECT_EQ(defaultButton, "Cancel");
    EXPECT_TRUE(stillTicked);
    EXPECT_EQ(Dump(), before);
  }
}

// The last reconciled date typed in the start dialog is stored at once and
// starts the list: the payment of March 1 is inside the opening balance
// (1,000.00 - 100.00), the deposit of March 5, the date itself, is listed
// and not counted twice.
TEST_F(ReconcileWindow, TheLastReconciledDateIsStoredAndStartsTheList) {
  const std::string later = Add(kChecking, -2000, "2024-03-10", 4);
  Refresh();
  std::string rows, opening, openingDate, difference;
  Command(kCmdReconcile, {WhenWindow<LReconcileDialog>([&](LReconcileDialog* d) {
                            TypeDate(d, kIdReconcileLastDate, DateAsShownOrder(d, kIdReconcileLastDate, 2024, 3, 5));
                            Type(d, kIdReconcileClosingBalance, "930.00");
                            Click(Control(d, kCmdOK));
                          }),
                          WhenWindow<LReconcileWindow>([&](LReconcileWindow* w) {
                            for (int row = 0; row < w->GetListRowCount(kIdReconcileList); ++row)
                              rows += ListCell(w, kIdReconcileList, row, kReconcileColumnDate) + ";";
                            opening = Label(w, kIdReconcileOpeningBalance);
                            openingDate = Label(w, kIdReconcileOpeningDate);
                            Tick(w, deposit_);
                            Tick(w, later);
                            difference = Label(w, kIdReconcileDifference);
                            Click(Control(w, kCmdCancel));
                          })});
  EXPECT_EQ(rows, "2024-03-05;2024-03-10;");
  EXPECT_EQ(opening, Money(90000));
  EXPECT_EQ(openingDate, "2024-03-05");
  EXPECT_EQ(difference, Money(0));
  // Stored before the window opened: cancelling the window keeps it.
  EXPECT_EQ(LastReconciled(), "2024-03-05");
}

// An account never reconciled and without transactions: the start dialog
// shows no last reconciled date (not the first day of 1970), the window
// shows none either, and none is stored.
TEST_F(ReconcileWindow, AnAccountNeverReconciledShowsNoLastReconciledDate) {
  ChooseAccount(kSavings);
  std::string shown = "?", openingDate;
  Command(kCmdReconcile, {WhenWindow<LReconcileDialog>([&](LReconcileDialog* d) {
                            auto* picker = ControlAs<QDateTimeEdit>(d, kIdReconcileLastDate);
                            ASSERT_NE(picker, nullptr);
                            shown = picker->text().trimmed().toStdString();
                            EXPECT_EQ(d->GetDateTime(kIdReconcileLastDate), 0);
                            Type(d, kIdReconcileClosingBalance, "0.00");
                            Click(Control(d, kCmdOK));
                          }),
                          WhenWindow<LReconcileWindow>([&](LReconcileWindow* w) {
                            openingDate = Label(w, kIdReconcileOpeningDate);
                            Click(Control(w, kCmdCancel));
                          })});
  EXPECT_EQ(shown, "");
  EXPECT_EQ(openingDate, "-");
  EXPECT_EQ(Sql("SELECT LastReconciled FROM Accounts WHERE ID = 2;"), "0");
}

TEST_F(ReconcileWindow, CancelChangesNothing) {
  const std::string before = Dump();
  // Cancel of the balancing question keeps the window open with its marks;
  // then Cancel of the window.
  bool stillTicked = false;
  Reconcile("940.00", {WhenWindow<LReconcileWindow>([&](LReconcileWindow* w) {
                         Tick(w, payment_);
                         EditCell(w, payment_, kReconcileColumnPayment, "110.00");
                         Click(Control(w, kCmdOK));
                       }),
                       AnswerBox("Cancel"), WhenWindow<LReconcileWindow>([&](LReconcileWindow* w) {
                         stillTicked = w->IsListRowChecked(kIdReconcileList, RowOf(w, payment_));
                         Click(Control(w, kCmdCancel));
                       })});
  EXPECT_TRUE(stillTicked);
  EXPECT_EQ(Dump(), before);
  // And the start dialog's Cancel.
  Command(kCmdReconcile, {WhenWindow<LReconcileDialog>([](LReconcileDialog* d) { Click(Control(d, kCmdCancel)); })});
  EXPECT_EQ(Dump(), before);
}

TEST_F(ReconcileWindow, UnreadableClosingBalanceAndCellsAreRefused) {
  const std::string before = Dump();
  std::string balanceTip, cellTip, cell, difference;
  bool ran = false;
  Command(kCmdReconcile, {WhenWindow<LReconcileDialog>([&](LReconcileDialog* d) {
                            Type(d, kIdReconcileClosingBalance, "abc");
                            Click(Control(d, kCmdOK));
                          }),
                          WhenWindow<LReconcileDialog>([&](LReconcileDialog* d) {
                            balanceTip = TipText(d);
                            EXPECT_FALSE(SaveScreenshot(d, "reconcile-start-dialog-refused").empty());
                            Type(d, kIdReconcileClosingBalance, "950.00");
                            Click(Control(d, kCmdOK));
                          }),
                          WhenWindow<LReconcileWindow>([&](LReconcileWindow* w) {
                            ran = true;
                            Tick(w, payment_);
                            EditCell(w, payment_, kReconcileColumnPayment, "1O.00");
                          }),
                          When([] { return Modal<LReconcileWindow>() && !TipText(Modal<LReconcileWindow>()).empty(); },
                               [&] {
                                 LReconcileWindow* w = Modal<LReconcileWindow>();
                                 cellTip = TipText(w);
                                 cell = ListCell(w, kIdReconcileList, RowOf(w, payment_), kReconcileColumnPayment);
                                 difference = Label(w, kIdReconcileDifference);
                                 Click(Control(w, kCmdCancel));
                               })});
  EXPECT_EQ(balanceTip, "Please enter a valid closing balance.");
  EXPECT_TRUE(ran);
  EXPECT_EQ(cellTip, "Please enter a valid payment amount.");
  EXPECT_EQ(cell, Money(10000));
  EXPECT_EQ(difference, Money(5000));
  EXPECT_EQ(Dump(), before);
}

TEST_F(ReconcileWindow, TransferWhoseOtherSideIsReconciledCannotBeEdited) {
  // 50.00 from savings into checking; the savings side is reconciled.
  const std::string in = Add(kChecking, 5000, "2024-03-07", 5);
  const std::string out = Add(kSavings, -5000, "2024-03-07", 5);
  Sql("UPDATE Transactions SET ReferencedAccount = 2, ReferencedID = " + out + " WHERE ID = " + in +
      "; UPDATE Transactions SET ReferencedAccount = 1, ReferencedID = " + in +
      ", Reconciled = 1, Cleared = 1 "
      "WHERE ID = " +
      out + ";");
  Refresh();
  const std::string before = Dump();
  std::string payee, tip, cell;
  Reconcile("1000.00", {WhenWindow<LReconcileWindow>([&](LReconcileWindow* w) {
                          payee = ListCell(w, kIdReconcileList, RowOf(w, in), kReconcileColumnPayee);
                          Tick(w, in);
                          EditCell(w, in, kReconcileColumnDeposit, "60.00");
                        }),
                        When([] { return Modal<LReconcileWindow>() && !TipText(Modal<LReconcileWindow>()).empty(); },
                             [&] {
                               LReconcileWindow* w = Modal<LReconcileWindow>();
                               tip = TipText(w);
                               Screenshot(w, "reconcile-window-refused-cell");
                               cell = ListCell(w, kIdReconcileList, RowOf(w, in), kReconcileColumnDeposit);
                               Click(Control(w, kCmdCancel));
                             })});
  EXPECT_EQ(payee, "Transfer from Savings Account");
  EXPECT_EQ(tip, "Cannot change the amount of this transfer: its other side is already reconciled.");
  EXPECT_EQ(cell, Money(5000));
  EXPECT_EQ(Dump(), before);
}

// The window and the status bar write dates in the date format chosen on
// the Regional page, and the list keeps its rows in the order of their
// dates whatever the format makes of their texts.
TEST_F(ReconcileWindow, DatesFollowTheChosenDateFormat) {
  const std::string early = Add(kChecking, -2000, "2023-12-28", 4);
  struct Case {
    int format, order;
    char separator;
    const char* rows;  // 2023-12-28, 2024-03-01, 2024-03-05
  } cases[] = {{0, 1, ' ', "28 December 2023|1 March 2024|5 March 2024|"}, {3, 0, '/', "12/28/23|03/01/24|03/05/24|"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    Sql("UPDATE Transactions SET Cleared = 0, Reconciled = 0; UPDATE Accounts SET LastReconciled = '0';");
    ChooseDateFormat(c.format, c.order, c.separator);
    std::string rows, opening, reconciled;
    Reconcile("930.00", {WhenWindow<LReconcileWindow>([&](LReconcileWindow* w) {
                for (int row = 0; row < w->GetListRowCount(kIdReconcileList); ++row)
                  rows += ListCell(w, kIdReconcileList, row, kReconcileColumnDate) + "|";
                opening = Label(w, kIdReconcileOpeningDate);
                reconciled = Label(w, kIdReconcileReconciledDate);
                for (const std::string& key : {early, payment_, deposit_}) Tick(w, key);
                Click(Control(w, kCmdOK));
              })});
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(opening, DateIn(c.format, c.order, c.separator, "2023-12-28"));
    EXPECT_EQ(reconciled, DateIn(c.format, c.order, c.separator, Today()));
    EXPECT_EQ(LastReconciled(), Today());  // stored as ever
    EXPECT_EQ(std::string(main->statusBar.parts[1].szText),
              "Last reconciled: " + DateIn(c.format, c.order, c.separator, Today()));
  }
}

// The list has the standard look of the register's: the rows not selected
// show the list's own base colours (a list coloured all over looks selected
// everywhere), and a row the user selects (by a click on its date) stands
// out from them: its painted colour, read from a picture of the list, is the
// list's selection colour, far from the others, and its text keeps a strong
// contrast with it.
TEST_F(ReconcileWindow, SelectedRowsStandOutFromTheOthers) {
  QColor selected, unselected, text, highlight, base, alternate;
  Reconcile("950.00", {WhenWindow<LReconcileWindow>([&](LReconcileWindow* w) {
              LCocoaListViewImpl* view = ListOf(w);
              ASSERT_NE(view, nullptr);
              w->ResizeWindow(static_cast<int>(900 * Scale()), static_cast<int>(520 * Scale()), false);
              const QModelIndex date = view->manager()->indexOfRow(RowOf(w, payment_), 3);
              QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(date).center());
              ASSERT_EQ(w->GetListSelectedCount(kIdReconcileList), 1);
              ASSERT_EQ(w->GetListFirstSelectedRow(kIdReconcileList), RowOf(w, payment_));
              // The list loses the keyboard focus to the closing balance: a
              // selection must show in a list that does not hold it, too.
              view->clearFocus();
              w->WaitWhileOpen(50);
              const QImage image = view->viewport()->grab().toImage();
              // A point of each row past its texts, at the row's middle.
              auto colourAt = [&](const std::string& key) {
                const QRect row = view->visualRect(view->manager()->indexOfRow(RowOf(w, key), 3));
                return image.pixelColor(QPoint(row.left() + 2, row.center().y()) * image.devicePixelRatio());
              };
              selected = colourAt(payment_);
              unselected = colourAt(deposit_);
              text = view->palette().color(QPalette::Inactive, QPalette::HighlightedText);
              highlight = view->palette().color(QPalette::Inactive, QPalette::Highlight);
              base = view->palette().color(QPalette::Inactive, QPalette::Base);
              alternate = view->palette().color(QPalette::Inactive, QPalette::AlternateBase);
              EXPECT_FALSE(SaveWidgetScreenshot(w->hWindow, "reconcile-window-selected-row").empty());
              Click(Control(w, kCmdCancel));
            })});
  auto distance = [](const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
  };
  // The rows not selected show the list's base colours, as the register's.
  EXPECT_TRUE(unselected == base || unselected == alternate) << unselected.name().toStdString();
  // The selected row shows the selection colour, far from the others.
  EXPECT_LE(distance(selected, highlight), 6) << selected.name().toStdString();
  EXPECT_GE(distance(selected, unselected), 200) << selected.name().toStdString();
  // Its text reads well on it.
  EXPECT_GE(distance(text, selected), 300) << text.name().toStdString() << " on " << selected.name().toStdString();
}

TEST_F(ReconcileWindow, FailedWriteAtOKChangesNothing) {
  Sql("CREATE TRIGGER refuse BEFORE UPDATE OF LastReconciled ON Accounts BEGIN SELECT RAISE(ABORT, 'refused'); "
      "END;");
  const std::string before = Dump();
  std::string failure;
  Reconcile("940.00", {WhenWindow<LReconcileWindow>([&](LReconcileWindow* w) {
                         Tick(w, payment_);
                         Tick(w, deposit_);
                         Click(Control(w, kCmdOK));
                       }),
                       AnswerBox("Reconcile"), AnswerBox("OK", &failure),
                       WhenWindow<LReconcileWindow>([](LReconcileWindow* w) { Click(Control(w, kCmdCancel)); })});
  EXPECT_EQ(failure, "Reconcile Transactions|The reconciliation could not be saved. Nothing was changed.");
  EXPECT_EQ(Dump(), before);
}

// A long list shows its first rows at once and reads the others on a
// worker while the window shows (held here until the first screen is
// checked); then every row is listed, the balances are the book's by SQL,
// and a row ticked far down is reconciled by OK with the cleared ones.
TEST_F(ReconcileWindow, LongListShowsItsFirstRowsThenEveryRowWithTheBalancesOfSql) {
  // 20,000 rows after the fixture's two, one in ten cleared, one in seven
  // reconciled, one in 97 void.
  Sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) INSERT INTO Transactions "
      "(ID, Account, Amount, PayAccount, ReferencedAccount, ReferencedID, Note, TransactionDate, Cleared, Deleted, "
      "Void, TransactionType, Reconciled, SplitTransaction) SELECT 1000 + i, 1, (i * 7919) % 20000 - 10000, 0, 0, 0, "
      "'row ' || i, date('2024-04-01', '+' || (i / 40) || ' days'), i % 10 = 0, 0, i % 97 = 0, 1, i % 7 = 0, 0 "
      "FROM n;");
  const std::string live = "Account = 1 AND Deleted = 0 AND IFNULL(Void, 0) = 0";
  const std::string listed = Sql("SELECT COUNT(*) FROM Transactions WHERE " + live + " AND Reconciled = 0;");
  const int64_t opening =
      100000 + std::stoll(Sql("SELECT TOTAL(Amount) FROM Transactions WHERE " + live + " AND Reconciled != 0;"));
  const int64_t cleared =
      std::stoll(Sql("SELECT TOTAL(Amount) FROM Transactions WHERE " + live + " AND Reconciled = 0 AND Cleared != 0;"));
  const int reconciledCount =
      std::stoi(Sql("SELECT COUNT(*) FROM Transactions WHERE " + live + " AND Reconciled != 0;"));
  const int clearedCount =
      std::stoi(Sql("SELECT COUNT(*) FROM Transactions WHERE " + live + " AND Reconciled = 0 AND Cleared != 0;"));
  // The row far down to tick: the last but one listed, not cleared.
  const std::string far = Sql("SELECT ID FROM Transactions WHERE " + live +
                              " AND Reconciled = 0 AND Cleared = 0 ORDER BY TransactionDate DESC, ID DESC LIMIT 1 "
                              "OFFSET 1;");
  std::atomic<bool> release{false};
  LReconcileReader::SetHoldForTesting([&release](LTaskContext* task) {
    while (!release.load() && !task->Wait(5)) {
    }
  });
  struct Unhold {
    std::atomic<bool>* released;
    ~Unhold() {
      *released = true;
      LReconcileReader::SetHoldForTesting(nullptr);
    }
  } unhold{&release};
  size_t firstRead = 0;
  int firstListed = 0;
  bool completeAtFirst = true;
  std::string firstOpening, openingShown, reconciledShown, difference;
  int64_t reconciledBefore = 0;
  int listedRows = 0;
  Reconcile("0.00", {WhenWindow<LReconcileWindow>([&](LReconcileWindow* w) {
                       firstRead = w->pModel->rows.size();
                       firstListed = w->GetListRowCount(kIdReconcileList);
                       completeAtFirst = w->pModel->IsComplete();
                       firstOpening = Label(w, kIdReconcileOpeningBalance);
                       release = true;
                       EXPECT_TRUE(WaitFor([&] { return w->pModel->IsComplete(); }, 60000,
                                           [] { QApplication::processEvents(); }));
                       listedRows = w->GetListRowCount(kIdReconcileList);
                       openingShown = Label(w, kIdReconcileOpeningBalance);
                       reconciledBefore = w->pModel->nReconciledBalance;
                       // Sorted by the note, the row far down is elsewhere.
                       w->SortByColumnAscending(kReconcileColumnDescription, false);
                       const int row = RowOf(w, far);
                       ASSERT_GE(row, 0);
                       w->EnsureListRowVisible(kIdReconcileList, row);
                       Tick(w, far);
                       reconciledShown = Label(w, kIdReconcileReconciledBalance);
                       difference = Label(w, kIdReconcileDifference);
                       Click(Control(w, kCmdOK));
                     }),
                     AnswerBox("Reconcile")});
  // The first screen: only the first rows read, the balances not yet shown.
  EXPECT_EQ(firstRead, kReconcileFirstRows);
  EXPECT_EQ(firstListed, static_cast<int>(kReconcileFirstRows));
  EXPECT_FALSE(completeAtFirst);
  EXPECT_EQ(firstOpening, "");
  // Then every row, the balances by SQL.
  EXPECT_EQ(std::to_string(listedRows), listed);
  EXPECT_EQ(openingShown, Money(opening));
  EXPECT_EQ(reconciledBefore, opening + cleared);
  const int64_t farAmount = std::stoll(Sql("SELECT Amount FROM Transactions WHERE ID = " + far + ";"));
  EXPECT_EQ(reconciledShown, Money(opening + cleared + farAmount));
  EXPECT_EQ(difference, Money(-(opening + cleared + farAmount)));
  // OK reconciled the ticked row and the cleared ones, nothing else, and
  // the balancing entry.
  EXPECT_EQ(Marks(far), "1|1|" + std::to_string(farAmount));
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM Transactions WHERE " + live + " AND Reconciled != 0;"),
            std::to_string(reconciledCount + clearedCount + 2));
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM Transactions WHERE " + live +
                " AND Reconciled = 0 AND (Cleared != 0 OR ID = " + far + ");"),
            "0");
}

}  // namespace
}  // namespace pwtest
