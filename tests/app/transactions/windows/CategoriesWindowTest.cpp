// The Categories window and the Add/Edit Category dialog driven as a user
// does on a temporary book, checked with the sqlite3 tool: a header and its
// child added, the tree order, deleting a child with transactions and
// budget amounts, deleting a used top-level category, a parent named with
// an ampersand, the dialog's checks and enabling rules (also as the budget
// pages open it), finding by a category's own name, and a write that fails.
// Screenshots of the window and the dialog.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <string>
#include <vector>

#include "app/transactions/LCategories.h"
#include "app/transactions/LCategoriesWindow.h"
#include "tests/app/RecordWindowTest.h"
#include "toolkit/cocoa/LCocoaPullDownListImpl.h"

namespace pwtest {
namespace {

// An empty subclass, so these tests run under their own suite name while the book, the profile and
// the window helpers come from the shared fixture. Each test follows one pattern: fill the book by
// SQL, hand a list of user steps to a modal run, and check what the steps collected once the run
// has returned.
class CategoriesWindow : public RecordWindowFixture {};

// Types the name, sets the header box and picks the parent by its name (""
// for none).
void FillCategory(LCategoryDialog* dialog, const char* name, bool header, const char* parent = "") {
  Type(dialog, kCategoryNameControl, name);
  // A click toggles the box, so it is sent only when the box differs from the wanted state; an
  // unconditional click would untick a box that is already right.
  if (dialog->GetCheck(kCategoryHeaderControl) != header) Click(Control(dialog, kCategoryHeaderControl));
  // An empty name leaves the pull-down as the dialog set it up; it doesn't clear an earlier
  // choice. The pointer is read here, so it must not be null.
  if (*parent) dialog->SelectPullDownItemByTitle(kCategoryParentControl, parent);
}

// Home has to be saved by the first dialog before the second can offer it as Rent's parent, so the
// order of the steps matters.
TEST_F(CategoriesWindow, AddsAHeaderAndAChildShownUnderIt) {
  // The last argument false makes Salary an income category; Auto leaves it out and is an expense.
  // They are added against the alphabet, so the order expected below can't come from the order of
  // insertion.
  AddCategory("Salary", 0, true, false);
  AddCategory("Auto", 0, true);
  LCategoriesWindow window(&profile_);
  std::vector<std::string> rows;
  std::string title, selected;
  RunWindow(&window, {WhenUp(&window, [&] { ListKey(&window, Qt::Key_N, Qt::ControlModifier); }),
                      WhenWindow<LCategoryDialog>([&](LCategoryDialog* dialog) {
                        title = dialog->hWindow->windowTitle().toStdString();
                        FillCategory(dialog, "Home", true);
                        Click(Control(dialog, kCmdOK));
                      }),
                      WhenUp(&window, [&] { ListKey(&window, Qt::Key_N, Qt::ControlModifier); }),
                      WhenWindow<LCategoryDialog>([&](LCategoryDialog* dialog) {
                        Type(dialog, kCategoryNameControl, "Rent");
                        // The header box is not touched here, so the 0 expected in Rent's Header
                        // column also shows that a new category starts as a non-header.
                        dialog->SelectPullDownItemByTitle(kCategoryParentControl, "Home");
                        EXPECT_FALSE(SaveScreenshot(dialog, "category-dialog-add").empty());
                        Click(Control(dialog, kCmdOK));
                      }),
                      WhenUp(&window, [&] {
                        // The list and its selection are read while the window is still open; the
                        // comparisons wait until the run is over.
                        rows = ListRows(&window, 2);
                        selected = SelectedText(&window);
                        EXPECT_FALSE(SaveScreenshot(&window, "categories-window").empty());
                        window.hWindow->close();
                      })});
  EXPECT_EQ(title, "Add Category");
  // Each entry joins two cells with "|", and a child's name cell itself reads "Header | Child". So
  // "Home | Rent|Expense" is the name "Home | Rent" followed by the type "Expense".
  EXPECT_EQ(rows, (std::vector<std::string>{"Auto|Expense", "Home|Expense", "Home | Rent|Expense", "Salary|Income"}));
  EXPECT_EQ(selected, "Home | Rent");
  const std::string home = Query("SELECT ID FROM Categories WHERE PayCategory = 'Home'");
  // Home was added first, so ordering by ID puts it before Rent. Rent's Parent is compared with
  // the key read from the book, not with a fixed number.
  EXPECT_EQ(Query("SELECT PayCategory, Parent, Header, Expense, DefaultTaxDeductible, Deleted FROM Categories "
                  "WHERE PayCategory IN ('Home', 'Rent') ORDER BY ID"),
            "Home|0|1|1|0|0\nRent|" + home + "|0|1|0|0");
}

// Deleting "Home | Rent": the question warns of the budget, its transactions
// move to Home, its budget rows go, the other budget rows stay.
TEST_F(CategoriesWindow, DeletingAChildMovesItsTransactionsAndDropsItsBudgetAmounts) {
  // Keys come back as text, ready to be joined into SQL; std::stoi turns them into numbers where a
  // helper takes a parent or a category.
  const std::string home = AddCategory("Home", 0, true);
  const std::string rent = AddCategory("Rent", std::stoi(home), false);
  const std::string food = AddCategory("Food", 0, false);
  const std::string paid = AddTransaction(1, -90000, 4, "2024-05-01", std::stoi(rent));
  // A transaction in an unrelated category, there to show that the deletion moves Rent's rows and
  // no others.
  const std::string other = AddTransaction(1, -1500, 4, "2024-05-02", std::stoi(food));
  // One budget amount for each of the three categories. Row 1 is Rent's and must go; rows 2 and 3
  // must survive, including the one of the parent that takes over the transactions.
  Query("INSERT INTO BudgetCategories (ID, BudgetID, CategoryID, Amount) VALUES (1, 1, " + rent + ", 90000), (2, 1, " +
        food + ", 20000), (3, 1, " + home + ", 5000)");
  LCategoriesWindow window(&profile_);
  std::string question;
  std::vector<std::string> rows;
  RunWindow(&window, {WhenUp(&window,
                             [&] {
                               SelectRows(&window, {"Home | Rent"});
                               ListKey(&window, Qt::Key_Delete);
                             }),
                      AnswerBox("Delete", &question), WhenUp(&window, [&] {
                        rows = ListRows(&window, 1);
                        window.hWindow->close();
                      })});
  // The text before the first "|" is the box's title. The last paragraph appears because Rent has
  // a budget amount; the top-level test below adds none and expects the question without it.
  EXPECT_EQ(question,
            "Delete Categories|Are you sure that you would like to delete the selected categories?\r\n\r\n"
            "The transactions, split lines, schedules and payee defaults of \"Home | Rent\" will move to "
            "\"Home\".\r\n\r\n"
            "Deleting the selected categories will remove them from associated budgets.");
  EXPECT_EQ(rows, (std::vector<std::string>{"Food", "Home"}));
  // The category is only marked as deleted and its row stays, whereas its budget row is really
  // removed from the table.
  EXPECT_EQ(Query("SELECT Deleted FROM Categories WHERE ID = " + rent), "1");
  // The first transaction has gone from Rent's key to Home's, and the second still carries Food's.
  EXPECT_EQ(Query("SELECT ID, Category FROM Transactions ORDER BY ID"), paid + "|" + home + "\n" + other + "|" + food);
  EXPECT_EQ(Query("SELECT CategoryID FROM BudgetCategories ORDER BY ID"), food + "\n" + home);
}

// Deleting a used top-level category: the question says where its rows go,
// and its transactions, split lines, schedules and payee defaults are no
// longer categorized, all in one write; an unused one is deleted without
// the extra line. Cancel changes nothing.
TEST_F(CategoriesWindow, DeletingAUsedTopLevelCategoryLeavesNothingOnItsKey) {
  // Gifts is used in four tables and Spare in none, so one run covers both forms of the question.
  const std::string gifts = AddCategory("Gifts", 0, false);
  const std::string spare = AddCategory("Spare", 0, false);
  const std::string paid = AddTransaction(1, -2500, 4, "2024-05-01", std::stoi(gifts));
  // The split transaction has category 0 itself; Gifts is reached only through its split line,
  // inserted next.
  const std::string split = AddTransaction(1, -900, 4, "2024-05-03", 0, 0, "SplitTransaction = 1");
  Query(
      "INSERT INTO SplitTransactions (ID, TransactionID, Amount, Category, Note, Deleted) VALUES "
      "(1, " +
      split + ", -900, " + gifts +
      ", '', 0);"
      "INSERT INTO ScheduledTransactions (ID, Account, Amount, Category, NextTransactionDate, Deleted) "
      "VALUES (1, 1, -300, " +
      gifts +
      ", '2024-06-01', 0);"
      "INSERT INTO PayAccounts (ID, PayName, Category, Deleted) VALUES (1, 'Toy Shop', " +
      gifts + ", 0)");
  // A dump of the five tables a deletion may touch, taken as text, so a change in any of their
  // cells shows up as a different string.
  const char* const kState = ".dump Categories Transactions SplitTransactions ScheduledTransactions PayAccounts";
  const std::string before = Query(kState);
  LCategoriesWindow window(&profile_);
  std::string cancelled, question, unused, afterCancel;
  RunWindow(&window, {WhenUp(&window,
                             [&] {
                               SelectRows(&window, {"Gifts"});
                               ListKey(&window, Qt::Key_Delete);
                             }),
                      AnswerBox("Cancel", &cancelled),
                      WhenUp(&window,
                             [&] {
                               // The state is captured before Delete is pressed again. Gifts is
                               // not selected a second time, so this step also relies on Cancel
                               // leaving the selection alone.
                               afterCancel = Query(kState);
                               ListKey(&window, Qt::Key_Delete);
                             }),
                      AnswerBox("Delete", &question),
                      WhenUp(&window,
                             [&] {
                               // Gifts is gone from the list by now, so Spare has to be selected
                               // explicitly.
                               SelectRows(&window, {"Spare"});
                               ListKey(&window, Qt::Key_Delete);
                             }),
                      AnswerBox("Delete", &unused), WhenUp(&window, [&] { window.hWindow->close(); })});
  const std::string asked = "Delete Categories|Are you sure that you would like to delete the selected categories?";
  // Cancelling must leave nothing behind that alters the question, so the second one has to read
  // exactly like the first.
  EXPECT_EQ(cancelled, question);
  EXPECT_EQ(question, asked +
                          "\r\n\r\nThe transactions, split lines, schedules and payee defaults of \"Gifts\" "
                          "will move to \"Not categorized\".");
  EXPECT_EQ(unused, asked);
  EXPECT_EQ(afterCancel, before);
  EXPECT_EQ(Query("SELECT group_concat(Deleted) FROM Categories WHERE ID IN (" + gifts + ", " + spare + ")"), "1,1");
  // The first transaction drops from Gifts to 0; the split one was at 0 from the start and must
  // stay there.
  EXPECT_EQ(Query("SELECT ID, Category FROM Transactions ORDER BY ID"), paid + "|0\n" + split + "|0");
  // UNION ALL keeps equal rows, giving one 0 per table. A plain UNION would fold them into a
  // single 0 and no longer show that all three tables were read.
  EXPECT_EQ(Query("SELECT Category FROM SplitTransactions UNION ALL SELECT Category FROM ScheduledTransactions "
                  "UNION ALL SELECT Category FROM PayAccounts"),
            "0\n0\n0");
}

// A parent whose name holds "&" shows in the parent pull-down as it is
// written, and choosing it by what the user reads files the new child
// under it.
TEST_F(CategoriesWindow, AParentNamedWithAnAmpersandShowsAndIsChosen) {
  const std::string wages = AddCategory("Wages & Salary", 0, true);
  LCategoriesWindow window(&profile_);
  QStringList shown;
  std::string selected;
  RunWindow(&window, {WhenUp(&window, [&] { ListKey(&window, Qt::Key_N, Qt::ControlModifier); }),
                      WhenWindow<LCategoryDialog>([&](LCategoryDialog* dialog) {
                        Type(dialog, kCategoryNameControl, "Bonus");
                        // The control's own menu is used, because the test is about the text a
                        // user reads there and not about the dialog's lookup by title.
                        auto* parents = ControlAs<LCocoaPullDownListImpl>(dialog, kCategoryParentControl);
                        ASSERT_NE(parents, nullptr);
                        // Unless set separately, Qt's iconText is the item's text without its
                        // mnemonic marks: "Wages && Salary" gives "Wages & Salary", while an
                        // unescaped "Wages & Salary" would lose its ampersand. Hidden items are
                        // left out, as the user doesn't see them.
                        for (QAction* item : parents->itemMenu()->actions())
                          if (item->isVisible()) shown << item->iconText();
                        // Triggering the action stands for the user's choice from the menu; the
                        // dialog must then report the plain name, without a doubled ampersand.
                        for (QAction* item : parents->itemMenu()->actions())
                          if (item->iconText() == QStringLiteral("Wages & Salary")) item->trigger();
                        char text[kShortTextSize];
                        dialog->GetPullDownSelectedText(kCategoryParentControl, text);
                        selected = text;
                        EXPECT_FALSE(SaveScreenshot(dialog, "category-dialog-ampersand").empty());
                        Click(Control(dialog, kCmdOK));
                      }),
                      WhenUp(&window, [&] { window.hWindow->close(); })});
  // The whole list is compared, so an extra visible item, such as a blank one, would fail as well.
  EXPECT_EQ(shown, QStringList{QStringLiteral("Wages & Salary")});
  EXPECT_EQ(selected, "Wages & Salary");
  EXPECT_EQ(Query("SELECT Parent FROM Categories WHERE PayCategory = 'Bonus'"), wages);
}

// The checks of OK, each a bubble tip at its control; nothing is written.
TEST_F(CategoriesWindow, RefusesWhatTheTreeRulesForbid) {
  // Gifts is added as an expense header, which is what the last case collides with when it tries
  // an income header of the same name.
  const std::string gifts = AddCategory("Gifts", 0, true);
  AddCategory("Home", 0, true);
  // The first four fields are what is entered; the last two are the control the tip must point at
  // and its text.
  struct Case {
    const char* name;
    bool income;
    bool header;
    const char* parent;
    int control;
    const char* tip;
  };
  // Each case breaks one rule: a name of spaces only counts as missing, Home can't sit under Home,
  // and a non-header needs a parent. The name clash between types is reported at the expense
  // button, not at the name.
  const Case cases[] = {
      {"  ", false, true, "", kCategoryNameControl, "Please enter a name for this category."},
      {"Home", false, false, "Home", kCategoryNameControl,
       "Please enter a category name different than parent category."},
      {"Rent", false, false, "", kCategoryParentControl,
       "You can`t add non-parent category without setting its parent"},
      // An income header named like an expense header.
      {"Gifts", true, true, "", kCategoryExpenseControl,
       "Another category name with the same name already exists. Please enter a different name."},
  };
  // Taken once before the loop, so the comparison at the end covers all the refused attempts
  // together.
  const std::string before = Dump();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty key opens the dialog for a new category. Each case gets its own dialog, so no text
    // or tip carries over from the case before.
    LCategoryDialog dialog(&profile_, "");
    std::string tip;
    bool atControl = false;
    const bool ok = RunModalWith([&] { return dialog.Run(nullptr); },
                                 {WhenUp(&dialog,
                                         [&] {
                                           // The type is set before the parent because the parents
                                           // on offer depend on it, as the next test's table
                                           // shows.
                                           if (c.income) Click(Control(&dialog, kCategoryIncomeControl));
                                           FillCategory(&dialog, c.name, c.header, c.parent);
                                           Click(Control(&dialog, kCmdOK));
                                         }),
                                  Do([&] {
                                    // A refused OK leaves the dialog open, so the tip can still be
                                    // read; Cancel then ends the run, which is why it returns
                                    // false.
                                    tip = TipText(&dialog);
                                    atControl = dialog.bubbleTip.hTarget == Control(&dialog, c.control);
                                    Click(Control(&dialog, kCmdCancel));
                                  })});
    EXPECT_FALSE(ok);
    EXPECT_EQ(tip, c.tip);
    EXPECT_TRUE(atControl);
  }
  EXPECT_EQ(Dump(), before);
  (void)gifts;
}

// Editing: a header with children keeps its header box and type; a child
// shows its parent. The budget pages open the dialog with their type locked.
TEST_F(CategoriesWindow, DialogEnablesItsControlsByTheCategory) {
  const std::string home = AddCategory("Home", 0, true);
  const std::string rent = AddCategory("Rent", std::stoi(home), false);
  // The income headers are added in reverse alphabetical order, so the expected "Gifts;Salary"
  // shows that the parent list is sorted.
  AddCategory("Salary", 0, true, false);
  AddCategory("Gifts", 0, true, false);
  // The key, preset and lock are passed to the dialog; the rest is what it must show.
  struct Case {
    std::string key;
    int preset;
    bool lock;
    const char* title;
    // The fields ending in On say whether a control is enabled; header and income say whether a
    // box or button is set. A control can be set and disabled at once, like the header box of
    // Home.
    bool header, headerOn, typeOn, parentOn, income;
    const char* parent;   // the parent selected
    const char* parents;  // the parents offered
  };
  // Home has a child, so its header box, type and parent are all fixed. Rent may change its header
  // box and parent but not its type. The key "0" opens an Add dialog just as the empty key does,
  // here with income preset and the type locked.
  const Case cases[] = {
      {home, 0, false, "Edit Category", true, false, false, false, false, "", ""},
      {rent, 0, false, "Edit Category", false, true, false, true, false, "Home", "Home"},
      {"0", kCategoryPresetIncome, true, "Add Category", false, true, false, true, true, "", "Gifts;Salary"},
      {"", 0, false, "Add Category", false, true, true, true, false, "", "Home"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    LCategoryDialog dialog(&profile_, c.key.c_str(), c.preset, c.lock);
    std::string title, parent, parents;
    bool header = false, headerOn = false, typeOn = false, parentOn = false, income = false;
    RunModalWith([&] { return dialog.Run(nullptr); }, {WhenUp(&dialog, [&] {
                   title = dialog.hWindow->windowTitle().toStdString();
                   header = dialog.GetCheck(kCategoryHeaderControl);
                   headerOn = Control(&dialog, kCategoryHeaderControl)->isEnabled();
                   typeOn = Control(&dialog, kCategoryExpenseControl)->isEnabled();
                   parentOn = Control(&dialog, kCategoryParentControl)->isEnabled();
                   income = dialog.GetCheck(kCategoryIncomeControl);
                   // The text starts out empty and is filled only if something is selected, so ""
                   // stands for no parent chosen.
                   char text[kShortTextSize] = "";
                   if (dialog.GetPullDownSelection(kCategoryParentControl) >= 0)
                     dialog.GetPullDownSelectedText(kCategoryParentControl, text);
                   parent = text;
                   // Reading each item's text means selecting it, so this loop must come after the
                   // chosen parent has been read. The separator goes before every item but the
                   // first, giving "Gifts;Salary".
                   for (int i = 0; i < dialog.GetPullDownItemCount(kCategoryParentControl); ++i) {
                     dialog.SelectPullDownItem(kCategoryParentControl, i);
                     dialog.GetPullDownSelectedText(kCategoryParentControl, text);
                     parents += std::string(i ? ";" : "") + text;
                   }
                   if (c.key == rent) {
                     EXPECT_FALSE(SaveScreenshot(&dialog, "category-dialog-edit").empty());
                   }
                   // Leaving by Cancel keeps the book unchanged for the cases that follow.
                   Click(Control(&dialog, kCmdCancel));
                 })});
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(header, c.header);
    EXPECT_EQ(headerOn, c.headerOn);
    EXPECT_EQ(typeOn, c.typeOn);
    EXPECT_EQ(parentOn, c.parentOn);
    EXPECT_EQ(income, c.income);
    EXPECT_EQ(parent, c.parent);
    EXPECT_EQ(parents, c.parents);
  }
}

// Find searches a category's own name, not the header's part of a child's
// text; Find Next moves on and wraps.
TEST_F(CategoriesWindow, FindLooksAtTheCategorysOwnName) {
  // The list reads Home, Home | Rent, Rental, Rental | Repairs. The last row contains the searched
  // text only in its header's part, so it must not be found.
  const std::string rental = AddCategory("Rental", 0, true);
  AddCategory("Repairs", std::stoi(rental), false);
  AddCategory("Home", 0, true);
  AddCategory("Rent", std::stoi(Query("SELECT ID FROM Categories WHERE PayCategory = 'Home'")), false);
  LCategoriesWindow window(&profile_);
  std::vector<std::string> found;
  std::string none;
  // Find is posted, not sent, because it opens a prompt that the next step has to answer.
  RunWindow(&window, {WhenUp(&window, [&] { window.PostCommand(kCmdListFind); }), AnswerPrompt("RENT"),
                      WhenUp(&window,
                             [&] {
                               found.push_back(SelectedText(&window));
                               // This search ends on a row without opening a box, so it can be
                               // sent and its result read straight after. The next one is posted,
                               // since it ends in the Search Complete box.
                               window.SendCommand(kCmdListFindNext);
                               found.push_back(SelectedText(&window));
                               window.PostCommand(kCmdListFindNext);
                             }),
                      AnswerBox("OK", &none), CloseWhenUp(&window)});
  // "RENT" matches regardless of case, both as the whole name Rent and as the start of Rental.
  EXPECT_EQ(found, (std::vector<std::string>{"Home | Rent", "Rental"}));
  EXPECT_EQ(none, "Search Complete|No more categories matching \"RENT\" could be found.");
}

// An edit, an addition and a deletion are each refused by the book; each must show its message,
// and the book must end as it began.
TEST_F(CategoriesWindow, AFailedWriteIsReportedAndChangesNothing) {
  const std::string home = AddCategory("Home", 0, true);
  const std::string rent = AddCategory("Rent", std::stoi(home), false);
  // Gives Rent a transaction that deleting it would move to Home. Only writes to Categories are
  // refused, so the move must not be left standing without the deletion.
  AddTransaction(1, -100, 4, "2024-01-01", std::stoi(rent));
  Query(RefuseWritesSQL("Categories"));
  // Dumped after the refusal is set up, so whatever that adds to the book is on both sides of the
  // comparison.
  const std::string before = Dump();
  LCategoriesWindow window(&profile_);
  bool stayed = false;
  // The first function changes the existing category in its dialog, and the second fills in a new
  // one. Both values would be accepted by the dialog's own checks, so the failure comes from the
  // write.
  const std::vector<std::string> messages = RunRefusedWrites<LCategoryDialog>(
      &window, "Home | Rent", [](LCategoryDialog* d) { Type(d, kCategoryNameControl, "Rent and rates"); },
      [](LCategoryDialog* d) { FillCategory(d, "Garden", true); }, &stayed);
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "Pursewell|The category could not be saved.", "Pursewell|The category could not be saved.",
                          "Pursewell|The selected categories could not be deleted; nothing was changed."}));
  EXPECT_TRUE(stayed);
  EXPECT_EQ(Dump(), before);
}

}  // namespace
}  // namespace pwtest
