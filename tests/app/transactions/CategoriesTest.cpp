// The category operations on temporary books: the list order, delete with
// its re-parenting and moves, update, the lookups by name and the Add/Edit
// Category rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/transactions/LCategories.h"
#include "tests/app/BookFixture.h"

namespace {

// Runs the category operations against a temporary book and checks what they leave in the
// database. Rows go in through the fixture's add helpers, which hand back the new ID as text, or
// through plain SQL where a test needs a flag or a reference that the helpers don't set. The
// operation under test then works on an LCategoriesTable over store(), and Query reads the rows
// back as text, with "|" between columns and a newline between rows. Tree() gives the list as
// ListCategoryTree orders it. The tests of failing deletes plant a trigger that aborts one step,
// then compare dumps taken before and after.
class Categories : public pwtest::BookFixture {
 protected:
  // One "text/type" line per row, in the order ListCategoryTree gives. A child's text carries its
  // header, so coffee under food reads "food | coffee/Expense". Every line ends in a newline, the
  // last one too, unlike the text that Query returns.
  std::string Tree() {
    LCategoriesTable table(store());
    std::string out;
    for (const LCategoryRow& row : ListCategoryTree(table))
      out += std::string(row.szText) + "/" + row.TypeText() + "\n";
    return out;
  }
};

// The names mix upper and lower case on purpose. In byte order "Dining" would come before "coffee"
// and "Plain" before "food", so the expected text holds only if the sort ignores case.
TEST_F(Categories, TreeOrderShowsLiveRowsExpenseFirstChildrenUnderTheirHeader) {
  const int food = std::stoi(AddCategory("food", 0, true));
  AddCategory("Dining", food, false);
  AddCategory("coffee", food, false);
  AddCategory("Old", food, false, true, "1");  // deleted child
  const int salary = std::stoi(AddCategory("Salary", 0, true, false));
  AddCategory("Bonus", salary, false, false);
  AddCategory("Auto", 0, false);
  AddCategory("Gone", 0, false, true, "1");  // deleted top-level
  const int plain = std::stoi(AddCategory("Plain", 0, false));
  AddCategory("Orphan", plain, false);   // child of a category that is no header
  AddCategory("auto", 0, false, false);  // the same name in the other type
  AddCategory("Empty flag", 0, false);
  // An empty Expense still lists as an expense and a NULL Deleted still counts as live, so this
  // row must stay in the list. Payees differ: there a NULL Deleted drops the row from the list.
  Query("UPDATE Categories SET Expense = '', Deleted = NULL WHERE PayCategory = 'Empty flag'");
  // Nine of the twelve rows show. Old and Gone are deleted, and Orphan is left out because its
  // parent Plain is no header.
  EXPECT_EQ(Tree(),
            "Auto/Expense\n"
            "Empty flag/Expense\n"
            "food/Expense\n"
            "food | coffee/Expense\n"
            "food | Dining/Expense\n"
            "Plain/Expense\n"
            "auto/Income\n"
            "Salary/Income\n"
            "Salary | Bonus/Income\n");
}

// A header's children survive it: they become top-level categories with Parent 0, while the
// header's own row stays in the table with Deleted set to 1.
TEST_F(Categories, DeletingAHeaderReparentsItsChildrenAndClearsItsBudgets) {
  const std::string food = AddCategory("Food", 0, true);
  const std::string dining = AddCategory("Dining", std::stoi(food), false);
  const std::string coffee = AddCategory("Coffee", std::stoi(food), false);
  // Filed on the header itself and not on a child. A top-level category has no parent to take its
  // transactions, so this one must end at category 0.
  const std::string spent = AddTransaction(1, -500, 4, "2024-03-01", std::stoi(food));
  // One budget line for the header and one for its child: the delete must remove the first and
  // leave the second.
  Query(
      "INSERT INTO BudgetCategories (ID, BudgetID, CategoryID, Amount) VALUES "
      "(1, 7, " +
      food + ", 100), (2, 7, " + dining + ", 50)");
  LCategoriesTable table(store());
  LBudgetCategoriesTable budgets(store());
  EXPECT_TRUE(IsCategoryBudgeted(budgets, std::stoi(food)));
  EXPECT_FALSE(IsCategoryBudgeted(budgets, std::stoi(coffee)));

  ASSERT_TRUE(DeleteCategory(table, food.c_str()));
  EXPECT_EQ(Query("SELECT ID, Parent, Deleted FROM Categories ORDER BY ID"),
            food + "|0|1\n" + dining + "|0|0\n" + coffee + "|0|0");
  // A deleted top-level category's transactions are no longer categorized.
  EXPECT_EQ(Query("SELECT Category FROM Transactions WHERE ID = " + spent), "0");
  EXPECT_EQ(Query("SELECT CategoryID FROM BudgetCategories"), dining);
  // The former children now list without the "Food | " prefix, in name order.
  EXPECT_EQ(Tree(), "Coffee/Expense\nDining/Expense\n");
  EXPECT_FALSE(DeleteCategory(table, food.c_str()));  // no longer live
}

// A child's live transactions, split lines, scheduled transactions and
// payee defaults all follow it to its parent; deleted rows stay as they
// were.
TEST_F(Categories, DeletingAChildMovesItsLiveLinesToTheParent) {
  const std::string food = AddCategory("Food", 0, true);
  const std::string dining = AddCategory("Dining", std::stoi(food), false);
  const std::string live = AddTransaction(1, -500, 4, "2024-03-01", std::stoi(dining));
  // A deleted transaction in the same category. It must still name Dining afterwards, which shows
  // that the move looks at the Deleted flag and not only at the category.
  const std::string gone = AddTransaction(1, -700, 4, "2024-03-02", std::stoi(dining), 0, "Deleted = 1");
  // The split transaction has category 0 itself; its categories are on the SplitTransactions rows
  // added next, one live and one deleted.
  const std::string split = AddTransaction(1, -900, 4, "2024-03-03", 0, 0, "SplitTransaction = 1");
  Query(
      "INSERT INTO SplitTransactions (ID, TransactionID, Amount, Category, Note, Deleted) VALUES "
      "(1, " +
      split + ", -400, " + dining + ", '', 0), (2, " + split + ", -500, " + dining +
      ", '', 1);"
      "INSERT INTO ScheduledTransactions (ID, Account, Amount, Category, NextTransactionDate, Deleted) "
      "VALUES (1, 1, -300, " +
      dining + ", '2024-04-01', 0), (2, 1, -300, " + dining +
      ", '2024-04-01', 1);"
      "INSERT INTO PayAccounts (ID, PayName, Category, Deleted) VALUES (1, 'Bistro', " +
      dining + ", 0)");
  LCategoriesTable table(store());
  ASSERT_TRUE(DeleteCategory(table, dining.c_str()));
  EXPECT_EQ(Query("SELECT Category FROM PayAccounts"), food);
  // The live transaction was added first, so it comes first by ID: its category is now Food, and
  // the deleted one's is still Dining.
  EXPECT_EQ(Query("SELECT Category FROM Transactions WHERE ID IN (" + live + ", " + gone + ") ORDER BY ID"),
            food + "\n" + dining);
  // Row 1 is live and moved to Food; row 2 is deleted and kept Dining. The scheduled transactions
  // below are laid out the same way.
  EXPECT_EQ(Query("SELECT Category FROM SplitTransactions ORDER BY ID"), food + "\n" + dining);
  EXPECT_EQ(Query("SELECT Category FROM ScheduledTransactions ORDER BY ID"), food + "\n" + dining);
  EXPECT_EQ(Query("SELECT Deleted FROM Categories WHERE ID = " + dining), "1");
}

// Whichever step fails, the delete changes nothing at all.
TEST_F(Categories, AFailedStepOfADeleteChangesNothing) {
  // Each table named in the failures below needs a row that the delete touches, because a row
  // trigger fires only for rows a statement really changes. That is why the split transaction here
  // carries Dining itself as well as on its split line.
  const std::string food = AddCategory("Food", 0, true);
  const std::string dining = AddCategory("Dining", std::stoi(food), false);
  const std::string split = AddTransaction(1, -900, 4, "2024-03-03", std::stoi(dining), 0, "SplitTransaction = 1");
  Query("INSERT INTO BudgetCategories (ID, BudgetID, CategoryID, Amount) VALUES (1, 7, " + food + ", 100), (2, 7, " +
        dining +
        ", 50);"
        "INSERT INTO SplitTransactions (ID, TransactionID, Amount, Category, Note, Deleted) VALUES (1, " +
        split + ", -900, " + dining +
        ", '', 0);"
        "INSERT INTO ScheduledTransactions (ID, Account, Amount, Category, NextTransactionDate, Deleted) "
        "VALUES (1, 1, -300, " +
        dining +
        ", '2024-04-01', 0);"
        "INSERT INTO PayAccounts (ID, PayName, Category, Deleted) VALUES (1, 'Bistro', " +
        dining + ", 0)");
  // The dump covers the rows of the six tables as text, so one string comparison catches a change
  // in any column.
  const char* const kState =
      ".dump Categories Transactions SplitTransactions ScheduledTransactions BudgetCategories PayAccounts";
  const std::string before = Query(kState);
  // Each entry breaks one statement of one delete. Deleting the header Food reaches the budget
  // lines; deleting the child Dining reaches the four tables whose lines move to the parent. Both
  // update Categories, so that table is listed for each.
  const struct {
    const char* table;
    const char* event;
    const char* key;  // the category deleted
  } failures[] = {
      {"BudgetCategories", "DELETE", "food"},
      {"Categories", "UPDATE", "food"},
      {"Transactions", "UPDATE", "dining"},
      {"SplitTransactions", "UPDATE", "dining"},
      {"ScheduledTransactions", "UPDATE", "dining"},
      {"PayAccounts", "UPDATE", "dining"},
      {"Categories", "UPDATE", "dining"},
  };
  LCategoriesTable table(store());
  for (const auto& f : failures) {
    SCOPED_TRACE(std::string(f.table) + " " + f.event + " " + f.key);
    // RAISE(ABORT) undoes only the statement that fired the trigger; what earlier statements of
    // the same transaction did would stay. An unchanged dump therefore shows that DeleteCategory
    // itself rolls back the steps before the failing one.
    Query(std::string("CREATE TRIGGER fail BEFORE ") + f.event + " ON " + f.table +
          " BEGIN SELECT RAISE(ABORT, 'injected'); END;");
    EXPECT_FALSE(DeleteCategory(table, (std::string(f.key) == "food" ? food : dining).c_str()));
    // The trigger has to go before the state is read, because a table's dump includes its triggers
    // and would differ from the one taken earlier. The next round also creates a trigger of the
    // same name.
    Query("DROP TRIGGER fail");
    EXPECT_EQ(Query(kState), before);
  }
}

// Names go into the SQL text and back exactly, whatever they hold.
TEST_F(Categories, NamesAreStoredAndFoundExactly) {
  // Quotes, the LIKE wildcards % and _, letters outside ASCII and a piece of SQL: text that would
  // break or change a statement if it were pasted in unescaped.
  static const char* const kNames[] = {"O'Brien's", "100% Fun",   "Café Müller",
                                       "a_b",       "\"quoted\"", "x'; DROP TABLE Categories; --"};
  LCategoriesTable table(store());
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(table.AddCategory(name, true, 0, false, "", true));
    char key[kShortTextSize];
    FindIdByNameUnderParent(table, name, 0, key);
    ASSERT_NE(key[0], '\0');
    EXPECT_EQ(Query("SELECT PayCategory FROM Categories WHERE ID = " + std::string(key)), name);
    EXPECT_TRUE(NameContains(table, key, name));
    // The same letters under another parent, or another name, find nothing.
    FindIdByNameUnderParent(table, name, 99, key);
    // The buffer still held the ID found above, so this also shows that a miss clears it and
    // leaves no old key behind.
    EXPECT_STREQ(key, "");
  }
  char key[kShortTextSize];
  FindIdByNameUnderParent(table, "100_ Fun", 0, key);  // '_' and '%' are no wildcards
  EXPECT_STREQ(key, "");
  // The lookup compares case exactly, unlike NameContains, so capitals don't find the stored "Café
  // Müller".
  FindIdByNameUnderParent(table, "CAFÉ MÜLLER", 0, key);
  EXPECT_STREQ(key, "");
}

TEST_F(Categories, NameContainsIgnoresAsciiCaseOfTheOwnName) {
  const std::string food = AddCategory("Food", 0, true);
  const std::string dining = AddCategory("Dining Out", std::stoi(food), false);
  LCategoriesTable table(store());
  EXPECT_TRUE(NameContains(table, dining.c_str(), "OUT"));
  EXPECT_FALSE(NameContains(table, dining.c_str(), "food"));  // not the display text
  // Only the flag changes here. The name still holds "Out", so the false that follows comes from
  // the row being deleted.
  Query("UPDATE Categories SET Deleted = 1 WHERE ID = " + dining);
  EXPECT_FALSE(NameContains(table, dining.c_str(), "out"));
}

// A name must be unique among the categories of one parent, not in the whole table: Coffee can't
// become Dining under Food, but it can at the top level.
TEST_F(Categories, UpdateRefusesANameTakenUnderTheSameParent) {
  const std::string food = AddCategory("Food", 0, true);
  const std::string dining = AddCategory("Dining", std::stoi(food), false);
  const std::string coffee = AddCategory("Coffee", std::stoi(food), false);
  LCategoriesTable table(store());
  EXPECT_FALSE(UpdateCategory(table, coffee.c_str(), "Dining", false, std::stoi(food), false, "", true));
  EXPECT_TRUE(UpdateCategory(table, coffee.c_str(), "Dining", false, 0, true, "", true));
  // The parent and the tax flag are written along with the name: 0 and 1, as passed in the call
  // that succeeded.
  EXPECT_EQ(Query("SELECT PayCategory, Parent, DefaultTaxDeductible FROM Categories WHERE ID = " + coffee),
            "Dining|0|1");
  // No row has this ID, and an update that finds no live category to change reports failure.
  EXPECT_FALSE(UpdateCategory(table, "999", "New", false, 0, false, "", true));
  (void)dining;
}

// The dialog's OK, check by check in the dialog's order.
TEST_F(Categories, SaveRulesInOrder) {
  const std::string food = AddCategory("Food", 0, true);
  const std::string dining = AddCategory("Dining", std::stoi(food), false);
  AddCategory("Salary", 0, true, false);
  // One press of OK: the form's fields, then the expected result with the control and title of the
  // problem. A saved form reports control 0 and an empty title.
  struct Case {
    const char* key;
    const char* name;
    bool header;
    int parent;
    LFormResult result;
    int control;
    const char* title;
  };
  const int foodId = std::stoi(food);
  // The cases share one book and run in order, so a saved row is there for the later ones. " Food
  // " is trimmed before it is compared with its parent's name, and a key of "0" means a new
  // category just as "" does, so "Food" meets the existing row. Dining keeps its name because the
  // row that holds it is the one being edited.
  const Case kCases[] = {
      {"", "   ", false, foodId, kFormInvalid, 102, "Category name required"},
      {"", " Food ", false, foodId, kFormInvalid, 102, "Category name conflict"},
      {"", "Tea", false, 0, kFormInvalid, 107, "Select a parent"},
      {"", "Dining", false, foodId, kFormInvalid, 104, "Category name exists"},
      {"", "Salary", true, 0, kFormInvalid, 104, "Category name exists"},  // any type
      {"0", "Food", true, 0, kFormInvalid, 104, "Category name exists"},
      {dining.c_str(), "Dining", false, foodId, kFormSaved, 0, ""},  // itself
      {"", "Tea", false, foodId, kFormSaved, 0, ""},
      {"", "Tea", true, 0, kFormSaved, 0, ""},  // the same name at the top level
  };
  LCategoriesTable table(store());
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.key) + "/" + c.name);
    LCategoryForm form;
    CopyStringBounded(form.szKey, c.key, sizeof form.szKey);
    CopyStringBounded(form.szName, c.name, sizeof form.szName);
    form.bHeader = c.header;
    form.nParent = c.parent;
    LFormProblem problem;
    EXPECT_EQ(SaveCategory(table, form, &problem), c.result);
    EXPECT_EQ(problem.nControl, c.control);
    EXPECT_STREQ(problem.szTitle, c.title);
  }
  // "Tea" was tried three times. The try without a parent was refused; the one under Food and the
  // one at the top level were saved, which makes two rows.
  EXPECT_EQ(Query("SELECT count(*) FROM Categories WHERE PayCategory = 'Tea'"), "2");
}

TEST_F(Categories, ParentChoicesAreLiveHeadersOfTheTypeByName) {
  AddCategory("food", 0, true);
  AddCategory("Auto", 0, true);
  AddCategory("Salary", 0, true, false);
  AddCategory("Plain", 0, false);
  AddCategory("Gone", 0, true, true, "1");
  LCategoriesTable table(store());
  std::string names;
  // The last argument names a category to leave out, so Auto is missing here and back in the
  // second list, where it is empty. Salary is left out by its type, Plain because it is no header
  // and Gone because it is deleted.
  for (const LCategoryRow& row : ListParentChoices(table, true, "Auto")) names += row.szText + std::string(";");
  EXPECT_EQ(names, "food;");
  names.clear();
  for (const LCategoryRow& row : ListParentChoices(table, true, "")) names += row.szText + std::string(";");
  EXPECT_EQ(names, "Auto;food;");
}

// The search of the whole list finds the categories that the one-row test
// finds, by their own names only.
TEST_F(Categories, FindOverTheListAgreesWithTheOneCategoryTest) {
  const std::string home = AddCategory("Home", 0, true);
  // The keys include an income category and a deleted one, so the two searches must also agree on
  // which rows count at all.
  const std::vector<std::string> keys = {
      home, AddCategory("Rent", std::stoi(home), false), AddCategory("Rental income", 0, true, false),
      AddCategory("Old rent", 0, false, true, "1"), AddCategory("O'Hara's", 0, false)};
  LCategoriesTable table(store());
  // "home | rent" is how the list displays Rent, but no own name holds it. "_" must match only a
  // real underscore, and the empty text must give the same answer in both searches.
  for (const char* text : {"rent", "HOME", "home | rent", "o'h", "_", ""}) {
    SCOPED_TRACE(text);
    std::vector<int64_t> found;
    ASSERT_TRUE(FindCategoriesContaining(table, text, &found));
    std::string expected, got;
    for (const std::string& key : keys) {
      if (NameContains(table, key.c_str(), text)) expected += key + ";";
      // binary_search needs ascending IDs, so the search of the whole list has to return its keys
      // sorted; unsorted keys could be missed here.
      if (std::binary_search(found.begin(), found.end(), std::stoll(key))) got += key + ";";
    }
    EXPECT_EQ(got, expected);
  }
}

// Deleting a child and its header together: one write, all or nothing; the
// child's transactions move to the header when the child goes first, and
// on to "Not categorized" when the header goes.
TEST_F(Categories, DeletingSeveralIsOneWrite) {
  const std::string home = AddCategory("Home", 0, true);
  const std::string rent = AddCategory("Rent", std::stoi(home), false);
  const std::string paid = AddTransaction(1, -500, 4, "2024-03-01", std::stoi(rent));
  LCategoriesTable table(store());
  // The trigger fires only when Home's Deleted flag is written. Rent goes first, so its delete has
  // already been carried out when Home's fails, and it must be undone too.
  Query("CREATE TRIGGER NoHome BEFORE UPDATE OF Deleted ON Categories WHEN OLD.ID = " + home +
        " BEGIN SELECT RAISE(ABORT, 'injected'); END");
  // This dump is taken with the trigger in place, and so is the one compared with it, so the
  // trigger's own text makes no difference.
  const std::string before = Query(".dump");
  EXPECT_FALSE(DeleteCategories(table, {rent, home}));
  EXPECT_EQ(Query(".dump"), before);
  Query("DROP TRIGGER NoHome");
  // "999" names no category. A key without a live row is skipped here and doesn't fail the whole
  // call, although DeleteCategory returns false for a category that is no longer live.
  EXPECT_TRUE(DeleteCategories(table, {rent, "999", home}));
  EXPECT_EQ(Query("SELECT group_concat(Deleted) FROM Categories"), "1,1");
  EXPECT_EQ(Query("SELECT Category FROM Transactions WHERE ID = " + paid), "0");
  LCategoryForm form;
  // A deleted category can't be opened for editing: loading its form fails.
  EXPECT_FALSE(LoadCategoryForm(table, rent.c_str(), &form));
}

}  // namespace
