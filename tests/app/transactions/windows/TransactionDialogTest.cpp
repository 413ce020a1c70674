// The Add/Edit Transaction dialog through the main window's commands: a
// payment to a new payee in a new category, the check numbers it proposes
// and refuses, a transfer edited from its counterpart's row, a transfer
// whose other side is reconciled, amounts that would be cut or are empty,
// long notes and payees, Tab out of the note, an amount typed after a click
// into the amount or Tab, typed dates (over the whole
// date, or after a click on any part, month first and day first, and Tab
// out after them), and a write that fails. Every result is read from the book with the sqlite3 tool.
// Screenshots of the dialog.
#include <QApplication>

#include "app/transactions/LTransactionDialog.h"
#include "datastore/LDatePresets.h"
#include "foundation/LDateTime.h"
#include "tests/app/transactions/windows/EntryWindowsTest.h"
#include "toolkit/frame/LCocoaToolbarImpl.h"

namespace pwtest {
namespace {

constexpr int kChecking = 1;
constexpr int kSavings = 2;

TEST_F(EntryWindows, AddPaymentToNewPayeeInNewCategory) {
  ChooseAccount(kChecking);
  ASSERT_EQ(Balance(kChecking), "0");
  std::string title, payeeTip, categoryTip;
  Command(3004, {WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
            title = d->hWindow->windowTitle().toStdString();
            EXPECT_EQ(PullDownText(d, kIdEntryType), "Purchase");
            Type(d, kIdEntryPayee, "Corner Shop");
            Type(d, kIdEntryCategory, "Snacks");
            payeeTip = TipText(d);
            Leave(d, kIdEntryAmount);
            categoryTip = TipText(d);
            Type(d, kIdEntryAmount, "12.50");
            EXPECT_FALSE(SaveScreenshot(d, "transaction-dialog-add").empty());
            Click(Control(d, kCmdOK));
          })});
  EXPECT_EQ(title, "Add Transaction (Checking Account)");
  // Leaving the payee box made the payee and gave no tip; leaving the
  // category box made the category and said so.
  EXPECT_EQ(payeeTip, "");
  EXPECT_EQ(categoryTip, "A new category was created");
  const std::string payee = Sql("SELECT ID FROM PayAccounts WHERE PayName = 'Corner Shop' AND Deleted = 0;");
  const std::string category = Sql("SELECT ID FROM Categories WHERE PayCategory = 'Snacks' AND Parent = 0;");
  ASSERT_FALSE(payee.empty());
  ASSERT_FALSE(category.empty());
  EXPECT_EQ(Sql("SELECT Expense FROM Categories WHERE ID = " + category + ";"), "1");
  const std::string key = Sql("SELECT ID FROM Transactions WHERE Deleted = 0;");
  EXPECT_EQ(Sql("SELECT Account, Amount, PayAccount, Category, TransactionType, ReferencedAccount FROM Transactions "
                "WHERE ID = " +
                key + ";"),
            "1|-1250|" + payee + "|" + category + "|4|0");
  // The payee proposes the category next time; the balance went down.
  EXPECT_EQ(Sql("SELECT Category FROM PayAccounts WHERE ID = " + payee + ";"), category);
  EXPECT_EQ(Balance(kChecking), "-1250");
  EXPECT_EQ(Cell(key, kRegisterColumnPayee), "Corner Shop");
  EXPECT_EQ(Cell(key, 5), "Snacks");

  // A second payment to the payee proposes its category.
  std::string proposed;
  Command(3004, {WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
            Type(d, kIdEntryPayee, "Corner Shop");
            Leave(d, kIdEntryAmount);
            proposed = ComboText(d, kIdEntryCategory);
            Click(Control(d, kCmdCancel));
          })});
  EXPECT_EQ(proposed, "Snacks");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM PayAccounts WHERE PayName = 'Corner Shop';"), "1");
}

// A payee whose default is "Food | Dining Out"; the user retypes the
// category over it and leaves the box with Tab, or presses Return in it
// (OK without leaving it), or types another category. What the two boxes
// show at OK is what the book gets, and what the payee proposes next.
TEST_F(EntryWindows, StoredCategoryIsTheOneShown) {
  ChooseAccount(kChecking);
  Sql("INSERT INTO Categories (ID, PayCategory, Parent, Header, Expense, Deleted) VALUES "
      "(701, 'Food', 0, 1, 1, 0), (702, 'Dining Out', 701, 0, 1, 0), (703, 'Car', 0, 0, 1, 0);"
      "INSERT INTO PayAccounts (ID, PayName, Notes, Category, Deleted) VALUES (801, 'Bistro', '', 702, 0);"
      "INSERT INTO RecordKeys (ListName, NextKey) VALUES ('Categories', 704), ('PayAccounts', 802);");
  struct Case {
    const char* typed;  // over the category box
    int key;            // how the category box is left: Tab, or Return (OK at once)
    const char* shown;  // "category|sub-category" at OK
    const char* stored;
  };
  for (const Case& c :
       {Case{"Food", Qt::Key_Tab, "Food|Dining Out", "702"}, Case{"Food", Qt::Key_Return, "Food|Dining Out", "702"},
        Case{"Car", Qt::Key_Tab, "Car|", "703"}}) {
    std::string shown;
    Command(3004, {WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
              Type(d, kIdEntryAmount, "9.00");
              Type(d, kIdEntryPayee, "Bistro");
              Leave(d, kIdEntryNote);
              EXPECT_EQ(ComboText(d, kIdEntryCategory) + "|" + ComboText(d, kIdEntrySubCategory), "Food|Dining Out");
              Type(d, kIdEntryCategory, c.typed);
              if (c.key == Qt::Key_Return) {
                shown = ComboText(d, kIdEntryCategory) + "|" + ComboText(d, kIdEntrySubCategory);
                PressKey(Control(d, kIdEntryCategory), Qt::Key_Return);
                return;
              }
              PressKey(Control(d, kIdEntryCategory), Qt::Key_Tab);
              shown = ComboText(d, kIdEntryCategory) + "|" + ComboText(d, kIdEntrySubCategory);
              EXPECT_FALSE(SaveScreenshot(d, "transaction-dialog-category-retyped").empty());
              Click(Control(d, kCmdOK));
            })});
    EXPECT_EQ(shown, c.shown) << c.typed << " " << c.key;
    EXPECT_EQ(Sql("SELECT Category FROM Transactions WHERE Deleted = 0 ORDER BY CAST(ID AS INTEGER) DESC LIMIT 1;"),
              c.stored)
        << c.typed << " " << c.key;
    EXPECT_EQ(Sql("SELECT Category FROM PayAccounts WHERE ID = 801;"), c.stored) << c.typed << " " << c.key;
    Sql("UPDATE PayAccounts SET Category = 702 WHERE ID = 801;");
  }
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM Transactions WHERE Deleted = 0;"), "3");
}

TEST_F(EntryWindows, CheckNumbersAreProposedAndChecked) {
  ChooseAccount(kChecking);
  for (auto [last, proposal] : {std::pair{"7", "008"}, std::pair{"1234", "1235"}}) {
    Sql(std::string("UPDATE Accounts SET AcctCurrentCheckNum = ") + last + " WHERE ID = 1;");
    std::string shown;
    bool enabledBefore = true, enabledAfter = false;
    Command(3004, {WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
              enabledBefore = Control(d, kIdEntryCheckNumber)->isEnabled();
              Choose(d, kIdEntryType, "Check");
              shown = Text(d, kIdEntryCheckNumber);
              enabledAfter = Control(d, kIdEntryCheckNumber)->isEnabled();
              Click(Control(d, kCmdCancel));
            })});
    EXPECT_EQ(shown, proposal) << last;
    EXPECT_FALSE(enabledBefore);
    EXPECT_TRUE(enabledAfter);
  }

  // A check with number 1235 is saved, and the counter follows.
  Command(3004, {WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
            Choose(d, kIdEntryType, "Check");
            Type(d, kIdEntryAmount, "20.00");
            Click(Control(d, kCmdOK));
          })});
  EXPECT_EQ(Sql("SELECT TransactionNumber, Amount, TransactionType FROM Transactions WHERE Deleted = 0;"),
            "1235|-2000|3");
  EXPECT_EQ(Sql("SELECT AcctCurrentCheckNum FROM Accounts WHERE ID = 1;"), "1235");

  // The number in use is refused with the tip; the dialog stays open.
  std::string tip;
  Command(3004, {WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
                   Choose(d, kIdEntryType, "Check");
                   Type(d, kIdEntryCheckNumber, "01235");
                   Type(d, kIdEntryAmount, "5.00");
                   Click(Control(d, kCmdOK));
                 }),
                 WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
                   tip = TipText(d);
                   EXPECT_FALSE(SaveScreenshot(d, "transaction-dialog-check-used").empty());
                   Click(Control(d, kCmdCancel));
                 })});
  EXPECT_EQ(tip, "This check number has already been used.");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM Transactions WHERE Deleted = 0;"), "1");

  // Editing another check: the number in use is told as it is typed.
  Sql("INSERT INTO Transactions (ID, Account, Amount, PayAccount, ReferencedAccount, ReferencedID, Category, "
      "TransactionDate, TransactionNumber, Cleared, Deleted, Void, TransactionType, Reconciled, SplitTransaction) "
      "VALUES (900, 1, -700, 0, 0, 0, 0, date('now'), '1300', 0, 0, 0, 3, 0, 0);");
  main->RefreshAfterDataChange(kRefreshList);
  SelectRow("900");
  std::string typed, kept;
  Command(3002, {WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
            kept = Text(d, kIdEntryCheckNumber);
            Type(d, kIdEntryCheckNumber, "1235");
            typed = TipText(d);
            Click(Control(d, kCmdCancel));
          })});
  EXPECT_EQ(kept, "1300");
  EXPECT_EQ(typed, "This check number has already been used.");
  EXPECT_EQ(Sql("SELECT TransactionNumber FROM Transactions WHERE ID = 900;"), "1300");
}

TEST_F(EntryWindows, TransferEditedFromItsCounterpartMovesBothSides) {
  ChooseAccount(kChecking);
  std::string label;
  Command(3010, {WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
            EXPECT_EQ(PullDownText(d, kIdEntryType), "Transfer");
            char text[kShortTextSize];
            d->GetStaticText(kIdEntryPayeeLabel, text);
            label = text;
            // The other accounts only.
            EXPECT_EQ(d->FindComboItemByText(kIdEntryPayee, "Checking Account"), -1);
            Type(d, kIdEntryPayee, "Savings Account");
            Type(d, kIdEntryAmount, "50.00");
            Click(Control(d, kCmdOK));
          })});
  EXPECT_EQ(label, "Account:");
  const std::string line = Sql("SELECT ID FROM Transactions WHERE Account = 1 AND Deleted = 0;");
  const std::string other = Sql("SELECT ID FROM Transactions WHERE Account = 2 AND Deleted = 0;");
  ASSERT_FALSE(line.empty());
  ASSERT_FALSE(other.empty());
  auto sides = [&] {
    return Sql("SELECT Amount, TransactionType, ReferencedAccount, ReferencedID FROM Transactions WHERE ID IN (" +
               line + ", " + other + ") ORDER BY Account;");
  };
  EXPECT_EQ(sides(), "-5000|5|2|" + other + "\n5000|0|1|" + line);
  EXPECT_EQ(Balance(kChecking), "-5000");
  EXPECT_EQ(Balance(kSavings), "5000");

  // Edited from the deposit row in Savings: the dialog opens the transfer
  // line, and both sides take the new amount.
  ChooseAccount(kSavings);
  SelectRow(other);
  std::string title, type;
  Command(3002, {WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
            title = d->hWindow->windowTitle().toStdString();
            type = PullDownText(d, kIdEntryType);
            EXPECT_EQ(ComboText(d, kIdEntryPayee), "Savings Account");
            EXPECT_EQ(Text(d, kIdEntryAmount), Money(5000));
            Type(d, kIdEntryAmount, "60.00");
            EXPECT_FALSE(SaveScreenshot(d, "transaction-dialog-transfer").empty());
            Click(Control(d, kCmdOK));
          })});
  EXPECT_EQ(title, "Edit Transaction (Checking Account)");
  EXPECT_EQ(type, "Transfer");
  EXPECT_EQ(sides(), "-6000|5|2|" + other + "\n6000|0|1|" + line);
  EXPECT_EQ(Balance(kChecking), "-6000");
  EXPECT_EQ(Balance(kSavings), "6000");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM Transactions WHERE Deleted = 0;"), "2");

  // The windows that open a stored transaction by its key (the journals)
  // open the counterpart as its transfer line too.
  std::string byKey;
  EXPECT_TRUE(RunModalWith([&] { return !RunTransactionDialogForKey(&main->profile, main->hView, other.c_str()); },
                           {WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
                             byKey = d->hWindow->windowTitle().toStdString() + "|" + PullDownText(d, kIdEntryType) +
                                     "|" + d->szTransactionKey;
                             Click(Control(d, kCmdCancel));
                           })}));
  EXPECT_EQ(byKey, "Edit Transaction (Checking Account)|Transfer|" + line);

  // The other side reconciled: its amount and date stay.
  Sql("UPDATE Transactions SET Reconciled = 1 WHERE ID = " + other + ";");
  ChooseAccount(kChecking);
  SelectRow(line);
  std::string amountTip, dateTip;
  Command(3002, {WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
                   Type(d, kIdEntryAmount, "70.00");
                   Click(Control(d, kCmdOK));
                 }),
                 WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
                   amountTip = TipText(d);
                   Type(d, kIdEntryAmount, "60.00");
                   const time_t later = d->GetDateTime(kIdEntryDate) - 3 * 86400;
                   d->SetDateTime(kIdEntryDate, &later);
                   Click(Control(d, kCmdOK));
                 }),
                 WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
                   dateTip = TipText(d);
                   Click(Control(d, kCmdCancel));
                 })});
  const char* refused =
      "The other side of this transfer is reconciled. Its account, amount and date cannot be changed.";
  EXPECT_EQ(amountTip, refused);
  EXPECT_EQ(dateTip, refused);
  EXPECT_EQ(sides(), "-6000|5|2|" + other + "\n6000|0|1|" + line);
}

// A payment past a budget that warns shows the warning, and is saved.
TEST_F(EntryWindows, OverBudgetPaymentWarnsAndIsSaved) {
  Sql("INSERT INTO Categories (ID, PayCategory, Parent, Header, Expense, Deleted) VALUES (901, 'Food', 0, 0, 1, 0);"
      "INSERT INTO Budgets (ID, BudgetName, OverBudgetWarning, Deleted) VALUES (1, 'Household', 1, 0);"
      "INSERT INTO BudgetAccounts (ID, BudgetID, AccountID) VALUES (1, 1, 1);"
      "INSERT INTO BudgetCategories (ID, BudgetID, CategoryID, Amount) VALUES (1, 1, 901, 5000);");
  ChooseAccount(kChecking);
  std::string warning;
  Command(3004, {WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
                   Type(d, kIdEntryCategory, "Food");
                   Type(d, kIdEntryAmount, "60.00");
                   Click(Control(d, kCmdOK));
                 }),
                 AnswerBox("OK", &warning)});
  EXPECT_EQ(warning,
            "Transaction Over Budget|Warning: This transaction exceeds the monthly budgeted spending amount for "
            "category \"Food\" in the following budgets: \"Household\"");
  EXPECT_EQ(Sql("SELECT Amount, Category FROM Transactions WHERE Deleted = 0;"), "-6000|901");
}

// An amount with more decimals than the currency has would be cut when it
// is read (12.999 as 12.99), and an empty box is no amount: both are refused
// with the tip of every bad amount and nothing is stored; zeros past the
// currency's digits lose nothing and are taken.
TEST_F(EntryWindows, AmountsThatWouldBeCutOrAreEmptyAreRefused) {
  ChooseAccount(kChecking);
  for (const char* typed : {"12.999", "12.345", "0.001", "", "   "}) {
    std::string tip;
    Command(3004, {WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
                     Type(d, kIdEntryAmount, typed);
                     Click(Control(d, kCmdOK));
                   }),
                   WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
                     tip = TipText(d);
                     Click(Control(d, kCmdCancel));
                   })});
    EXPECT_EQ(tip, "Please enter a valid transaction amount.") << "'" << typed << "'";
  }
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM Transactions;"), "0");
  Command(3004, {WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
            Type(d, kIdEntryAmount, "12.990");
            Click(Control(d, kCmdOK));
          })});
  EXPECT_EQ(Sql("SELECT Amount FROM Transactions WHERE Deleted = 0;"), "-1299");
}

// A long note is kept whole (the column keeps any length); the payee box
// takes no more than the 259 bytes a payee's name keeps, so nothing typed
// is cut off without a word.
TEST_F(EntryWindows, LongNotesAreKeptWholeAndThePayeeBoxTakesWhatIsKept) {
  ChooseAccount(kChecking);
  std::string note;
  for (int i = 0; note.size() < 603; ++i) note += "line " + std::to_string(i) + " of a long note. ";
  note.resize(602);
  note += '.';
  const std::string payee(300, 'p');
  std::string shownPayee;
  Command(3004, {WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
            QTest::keyClicks(Control(d, kIdEntryNote), QString::fromStdString(note));
            Type(d, kIdEntryPayee, payee.c_str());
            shownPayee = ComboText(d, kIdEntryPayee);
            Type(d, kIdEntryAmount, "5.00");
            Click(Control(d, kCmdOK));
          })});
  EXPECT_EQ(shownPayee, std::string(259, 'p'));
  EXPECT_EQ(Sql("SELECT Note FROM Transactions WHERE Deleted = 0;"), note);
  EXPECT_EQ(Sql("SELECT length(p.PayName) FROM Transactions t JOIN PayAccounts p ON p.ID = t.PayAccount;"), "259");
}

// Tab leaves the note for the next box and Shift+Tab comes back: the note
// the book gets holds no tab character.
TEST_F(EntryWindows, TabMovesOutOfTheNote) {
  ChooseAccount(kChecking);
  bool left = false, back = false;
  Command(3004, {WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
            QWidget* note = Control(d, kIdEntryNote);
            note->setFocus();
            QTest::keyClicks(note, "Lunch");
            PressKey(note, Qt::Key_Tab);
            left = !note->hasFocus();
            QWidget* next = QApplication::focusWidget();
            if (next) PressKey(next, Qt::Key_Backtab, Qt::ShiftModifier);
            back = note->hasFocus();
            QTest::keyClicks(note, " out");
            Type(d, kIdEntryAmount, "5.00");
            Click(Control(d, kCmdOK));
          })});
  EXPECT_TRUE(left);
  EXPECT_TRUE(back);
  EXPECT_EQ(Sql("SELECT Note FROM Transactions WHERE Deleted = 0;"), "Lunch out");
}

// A date typed over the whole selected date replaces all of it, read in the
// order the picker shows (over a December date, January 1 stays January 1);
// a text that is no date is refused with a tip and the dialog stays open.
TEST_F(EntryWindows, ATypedDateReplacesTheWholeDate) {
  ChooseAccount(kChecking);
  const struct {
    int year, month, day;
    const char* stored;
  } dates[] = {{2025, 3, 7, "2025-03-07"}, {2005, 1, 1, "2005-01-01"}};
  for (const auto& date : dates) {
    Command(3004, {WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
              time_t december = 0;
              ParseDateTime(&december, "2024-12-15", "00:00:00");
              d->SetDateTime(kIdEntryDate, &december);
              TypeDate(d, kIdEntryDate, DateAsShownOrder(d, kIdEntryDate, date.year, date.month, date.day));
              Type(d, kIdEntryAmount, "5.00");
              Click(Control(d, kCmdOK));
            })});
    EXPECT_EQ(Sql("SELECT TransactionDate FROM Transactions WHERE Deleted = 0 ORDER BY ID DESC LIMIT 1;"), date.stored);
  }
  std::string tip;
  bool open = false;
  Command(3004, {WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
                   TypeDate(d, kIdEntryDate, "45/45/2025");
                   Type(d, kIdEntryAmount, "5.00");
                   TypeDate(d, kIdEntryDate, "45/45/2025");
                   Click(Control(d, kCmdOK));
                 }),
                 WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
                   tip = TipText(d);
                   open = true;
                   EXPECT_FALSE(SaveScreenshot(d, "transaction-dialog-invalid-date").empty());
                   Click(Control(d, kCmdCancel));
                 })});
  EXPECT_TRUE(open);
  EXPECT_EQ(tip, "Please enter a valid date.");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM Transactions WHERE Deleted = 0;"), "2");
}

// A click on any part of the date shown (December 17, 2026), then a whole
// date typed, month first or day first, and Return: the book holds the
// typed date (a click on the day and "12/05/2026" stored 2026-12-12; on a
// day-first desktop a click on the month and "05/12/2026" gave May 17). A
// part typed alone changes that part only.
TEST_F(EntryWindows, ADateTypedAfterAClickOnAnyPartIsTheDateSaved) {
  ChooseAccount(kChecking);
  struct Case {
    int order;
    QDateTimeEdit::Section part;
    const char* typed;
    const char* stored;
  };
  const Case cases[] = {{kDateOrderMonthDayYear, QDateTimeEdit::DaySection, "12/05/2026", "2026-12-05"},
                        {kDateOrderMonthDayYear, QDateTimeEdit::MonthSection, "12/05/2026", "2026-12-05"},
                        {kDateOrderMonthDayYear, QDateTimeEdit::YearSection, "11/30/2026", "2026-11-30"},
                        {kDateOrderDayMonthYear, QDateTimeEdit::MonthSection, "05/12/2026", "2026-12-05"},
                        {kDateOrderDayMonthYear, QDateTimeEdit::DaySection, "05/12/2026", "2026-12-05"},
                        {kDateOrderDayMonthYear, QDateTimeEdit::YearSection, "30/11/2026", "2026-11-30"},
                        {kDateOrderMonthDayYear, QDateTimeEdit::DaySection, "5", "2026-12-05"},
                        {kDateOrderDayMonthYear, QDateTimeEdit::MonthSection, "3", "2026-03-17"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " after a click on part " + std::to_string(c.part));
    ChooseDateFormat(kPrintedDateNumeric, c.order, '/');
    Command(3004, {WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
              ShowDate(d, kIdEntryDate, "2026-12-17");
              Type(d, kIdEntryAmount, "5.00");
              ClickPartAndTypeDate(d, kIdEntryDate, c.part, c.typed);
              if (c.part == QDateTimeEdit::DaySection && c.order == kDateOrderMonthDayYear && c.typed[1]) {
                EXPECT_FALSE(SaveScreenshot(d, "transaction-dialog-date-typed-after-day").empty());
              }
              PressKey(Control(d, kIdEntryDate), Qt::Key_Return);
            })});
    EXPECT_EQ(Sql("SELECT TransactionDate, Amount FROM Transactions WHERE Deleted = 0 ORDER BY ID DESC LIMIT 1;"),
              std::string(c.stored) + "|-500");
  }
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM Transactions WHERE Deleted = 0;"), std::to_string(std::size(cases)));
}

// Tab after a date typed into a clicked part leaves the date for the next
// box with the date kept, so that what is typed next reaches the boxes it
// is meant for (Tab used to walk the date's parts: the payee's letters
// were lost, the amount's digits went into the date, and the old date came
// back with Escape).
TEST_F(EntryWindows, TabAfterATypedDateLeavesTheDateWithTheDateKept) {
  ChooseAccount(kChecking);
  ChooseDateFormat(kPrintedDateNumeric, kDateOrderMonthDayYear, '/');
  bool leftAtOnce = false, payeeReached = false, amountReached = false;
  Command(3004, {WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
            ShowDate(d, kIdEntryDate, "2026-12-17");
            ClickPartAndTypeDate(d, kIdEntryDate, QDateTimeEdit::DaySection, "12/05/2026");
            QWidget* picker = Control(d, kIdEntryDate);
            PressKey(picker, Qt::Key_Tab);
            leftAtOnce = !picker->hasFocus();
            // On with Tab to the box, as the user goes; true once it has the
            // focus.
            auto tabTo = [&](int id) {
              QWidget* box = Control(d, id);
              for (int i = 0; i < 12; ++i) {
                QWidget* focus = QApplication::focusWidget();
                if (focus && (focus == box || box->isAncestorOf(focus))) return true;
                PressKey(focus, Qt::Key_Tab);
              }
              return false;
            };
            payeeReached = tabTo(kIdEntryPayee);
            QTest::keyClicks(QApplication::focusWidget(), "Cafe");
            amountReached = tabTo(kIdEntryAmount);
            QTest::keyClicks(QApplication::focusWidget(), "12.50");
            PressKey(QApplication::focusWidget(), Qt::Key_Return);
          })});
  EXPECT_TRUE(leftAtOnce);
  EXPECT_TRUE(payeeReached);
  EXPECT_TRUE(amountReached);
  EXPECT_EQ(Sql("SELECT t.TransactionDate, p.PayName, t.Amount FROM Transactions t JOIN PayAccounts p ON "
                "p.ID = t.PayAccount WHERE t.Deleted = 0;"),
            "2026-12-05|Cafe|-1250");
}

// With a date format chosen on the Regional page, a month typed as its name
// (in full or abbreviated, any case) over the whole date or over the month
// alone, then Tab and OK: the book holds the typed date (the letters were
// dropped: "24 December 2026" was refused, and "Jan" over the month of
// 17 December 2026 went back to December at Tab). In a numeric format a
// month's name is taken too.
TEST_F(EntryWindows, AMonthTypedByItsNameIsTheDateSaved) {
  ChooseAccount(kChecking);
  struct Case {
    int format, order;
    char separator;
    QDateTimeEdit::Section part;  // NoSection: the whole date typed over
    const char* typed;
    const char* stored;
  };
  constexpr auto kWhole = QDateTimeEdit::NoSection, kMonth = QDateTimeEdit::MonthSection;
  const Case cases[] = {{0, kDateOrderDayMonthYear, ' ', kWhole, "24 December 2026", "2026-12-24"},
                        {1, kDateOrderDayMonthYear, ' ', kWhole, "24 dec 2026", "2026-12-24"},
                        {0, kDateOrderMonthDayYear, ' ', kWhole, "MARCH 5 2025", "2025-03-05"},
                        {1, kDateOrderYearMonthDay, '-', kWhole, "2025-Feb-28", "2025-02-28"},
                        {0, kDateOrderDayMonthYear, ' ', kMonth, "Jan", "2026-01-17"},
                        {1, kDateOrderDayMonthYear, ' ', kMonth, "august", "2026-08-17"},
                        {kPrintedDateNumeric, kDateOrderDayMonthYear, '/', kWhole, "4 Jul 2026", "2026-07-04"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " in format " + std::to_string(c.format));
    ChooseDateFormat(c.format, c.order, c.separator);
    Command(kCmdAddTransaction, {WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
              ShowDate(d, kIdEntryDate, "2026-12-17");
              Type(d, kIdEntryAmount, "5.00");
              if (c.part == kWhole)
                TypeDate(d, kIdEntryDate, c.typed);
              else
                ClickPartAndTypeDate(d, kIdEntryDate, c.part, c.typed);
              PressKey(Control(d, kIdEntryDate), Qt::Key_Tab);
              // A refused date keeps the focus: nothing to save then.
              Click(Control(d, Control(d, kIdEntryDate)->hasFocus() ? kCmdCancel : kCmdOK));
            })});
    EXPECT_EQ(Sql("SELECT TransactionDate, Amount FROM Transactions WHERE Deleted = 0 ORDER BY ID DESC LIMIT 1;"),
              std::string(c.stored) + "|-500");
  }
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM Transactions WHERE Deleted = 0;"), std::to_string(std::size(cases)));
}

// A word that names no month, then Tab: the date keeps the focus with the
// tip, OK goes no further and nothing is stored; Escape puts the shown date
// back and the tip goes.
TEST_F(EntryWindows, AWordThatNamesNoMonthIsRefusedUntilEscape) {
  ChooseAccount(kChecking);
  ChooseDateFormat(0, kDateOrderDayMonthYear, ' ');
  bool keptFocus = false, stillOpen = false;
  std::string shown, tip, tipAfterEscape, shownAfterEscape;
  auto dialogTip = [] { return Modal<LTransactionDialog>() ? TipText(Modal<LTransactionDialog>()) : std::string(); };
  auto shownDate = [](LWindow* d) { return ControlAs<QDateTimeEdit>(d, kIdEntryDate)->text().toStdString(); };
  Command(kCmdAddTransaction, {WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
                                 ShowDate(d, kIdEntryDate, "2026-12-17");
                                 shown = shownDate(d);
                                 Type(d, kIdEntryAmount, "5.00");
                                 TypeDate(d, kIdEntryDate, "24 Decembre 2026");
                                 PressKey(Control(d, kIdEntryDate), Qt::Key_Tab);
                                 keptFocus = Control(d, kIdEntryDate)->hasFocus();
                                 Click(Control(d, kCmdOK));
                               }),
                               When([&] { return !dialogTip().empty(); },
                                    [&] {
                                      LTransactionDialog* d = Modal<LTransactionDialog>();
                                      tip = dialogTip();
                                      stillOpen = Control(d, kIdEntryDate)->isVisible();
                                      PressKey(Control(d, kIdEntryDate), Qt::Key_Escape);
                                      QCoreApplication::processEvents();
                                      tipAfterEscape = dialogTip();
                                      shownAfterEscape = shownDate(d);
                                      Click(Control(d, kCmdCancel));
                                    })});
  EXPECT_TRUE(keptFocus);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(tip, "Please enter a valid date.");
  EXPECT_EQ(tipAfterEscape, "");
  EXPECT_EQ(shownAfterEscape, shown);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM Transactions;"), "0");
}

// The amount "$0.00" shown, reached by one click at its end, by a click
// then a second one at the end of what was typed, or by Tab: the keys typed
// then make the amount the book gets. One click selects the whole amount
// ("42.50" used to follow "$0.00" and be refused), a second click places the
// caret, Tab selects all. The check number, a plain text, keeps a click's
// caret.
TEST_F(EntryWindows, AClickIntoTheAmountSelectsItForTheTypedAmount) {
  ChooseAccount(kChecking);
  struct Case {
    bool byTab;
    const char* typedFirst;   // after Tab or the first click
    const char* typedSecond;  // after a second click at the end; null for none
    const char* typed;        // the amount's text then
    const char* stored;
  };
  const Case cases[] = {{false, "42.50", nullptr, "42.50", "-4250"},
                        {false, "42", ".50", "42.50", "-4250"},
                        {false, "7", "5", "75", "-7500"},
                        {true, "42.50", nullptr, "42.50", "-4250"}};
  int saved = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.byTab ? "Tab, " : "click, ") + c.typedFirst + (c.typedSecond ? "|" : "") +
                 (c.typedSecond ? c.typedSecond : ""));
    std::string shown, typed, checkSelected = "unset";
    Command(3004, {WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
              auto* amount = qobject_cast<QLineEdit*>(Control(d, kIdEntryAmount));
              ASSERT_NE(amount, nullptr);
              shown = amount->text().toStdString();
              auto clickAtEnd = [](QLineEdit* edit) {
                QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
              };
              auto* check = qobject_cast<QLineEdit*>(Control(d, kIdEntryCheckNumber));
              ASSERT_NE(check, nullptr);
              check->setText("1001");
              clickAtEnd(check);
              checkSelected = check->selectedText().toStdString();
              if (c.byTab) {
                Control(d, kIdEntrySubCategory)->setFocus(Qt::MouseFocusReason);
                PressKey(QApplication::focusWidget(), Qt::Key_Tab);
                ASSERT_EQ(QApplication::focusWidget(), amount);
              } else {
                clickAtEnd(amount);
              }
              QTest::keyClicks(amount, c.typedFirst);
              if (c.typedSecond) {
                clickAtEnd(amount);
                QTest::keyClicks(amount, c.typedSecond);
              }
              // A text that is no amount would keep the dialog open.
              typed = amount->text().toStdString();
              Click(Control(d, typed == c.typed ? kCmdOK : kCmdCancel));
            })});
    EXPECT_EQ(shown, "$0.00");
    EXPECT_EQ(typed, c.typed);
    EXPECT_EQ(checkSelected, "");
    if (typed == c.typed) ++saved;
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM Transactions WHERE Deleted = 0;"), std::to_string(saved));
    EXPECT_EQ(Sql("SELECT Amount FROM Transactions WHERE Deleted = 0 ORDER BY ID DESC LIMIT 1;"), c.stored);
  }
}

// After an edit is saved, the saved row is still the selected one and
// Edit and Delete stay available for it, also when the edit moved the row.
TEST_F(EntryWindows, TheSavedRowStaysSelectedAfterAnEdit) {
  AddWithSql(kChecking, -1000, "2024-03-01", 1);
  const std::string edited = AddWithSql(kChecking, -2000, "2024-03-02", 1);
  AddWithSql(kChecking, -3000, "2024-03-03", 1);
  ChooseAccount(kChecking);
  main->SelectPullDownItem(kIdPeriodSelector, 0);  // All
  main->SendCommand(kCmdPeriodSelected);
  SelectRow(edited);
  for (const char* amount : {"25.00", "99.00"}) {
    SCOPED_TRACE(amount);
    Command(kCmdEdit, {WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
              Type(d, kIdEntryAmount, amount);
              Click(Control(d, kCmdOK));
            })});
    EXPECT_EQ(Sql("SELECT printf('%.2f', -Amount / 100.0) FROM Transactions WHERE ID = " + edited + ";"), amount);
    EXPECT_EQ(main->GetListSelectedCount(kIdRegister), 1);
    char key[kShortTextSize] = "";
    main->GetListItemText(kIdRegister, main->GetListFirstSelectedRow(kIdRegister), 0, key);
    EXPECT_EQ(key, edited);
    main->WaitWhileOpen(20);
    for (int command : {kCmdEdit, kCmdDelete}) {
      EXPECT_TRUE(main->IsMenuItemEnabled(command)) << command;
      EXPECT_TRUE(main->LToolBar::impl->isItemEnabled(command)) << command;
    }
  }
}

TEST_F(EntryWindows, FailedWriteSaysNotWrittenAndChangesNothing) {
  ChooseAccount(kChecking);
  Sql("CREATE TRIGGER refuse BEFORE INSERT ON Transactions BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  const std::string before = Sql(".dump");
  std::string message;
  Command(3004, {WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) {
                   Type(d, kIdEntryAmount, "5.00");
                   Click(Control(d, kCmdOK));
                 }),
                 AnswerBox("OK", &message),
                 WhenWindow<LTransactionDialog>([&](LTransactionDialog* d) { Click(Control(d, kCmdCancel)); })});
  EXPECT_NE(message.find("not written"), std::string::npos) << message;
  EXPECT_EQ(Sql(".dump"), before);
}

}  // namespace
}  // namespace pwtest
