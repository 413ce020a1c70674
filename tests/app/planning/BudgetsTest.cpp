// Budget records and the over-budget test on temporary books, and the test
// wired into the transaction save rules.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "app/planning/LBudgets.h"
#include "app/transactions/LTransactionRules.h"
#include "foundation/LDateTime.h"
#include "tests/app/BookFixture.h"

namespace {

// Shares one temporary book per test, with a Food category and today's date ready. Budget() writes
// a budget and its Food amount, and Exceeded() asks the over-budget test about a planned payment.
// Amounts are whole cents, so 10000 is 100.00.
class Budgets : public pwtest::BookFixture {
 protected:
  void SetUp() override {
    BookFixture::SetUp();
    // The date is taken from the clock because the test under check looks at the current month
    // only; a fixed date would drop out of it.
    FormatDate(time(nullptr), today_);
    food_ = std::stoi(AddCategory("Food", 0, false));
  }

  // A budget with the warning flag and a monthly amount for Food.
  std::string Budget(const std::string& name, long long amount, bool warning = true) {
    LBudgetsTable budgets(store());
    char key[kShortTextSize];
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and so do not
    // compile in a function that returns a string.
    EXPECT_TRUE(AddBudget(budgets, name.c_str(), warning, key));
    LBudgetCategoriesTable amounts(store());
    EXPECT_TRUE(AddRow(amounts, std::stoi(key), food_, amount));
    return key;
  }

  // Returns the quoted list of budgets that a payment of amount on account 1 would exceed. An
  // empty key stands for a payment not yet stored; a negative category means Food.
  std::string Exceeded(const char* key, long long amount, int category = -1) {
    LTransactionsTable table(store());
    // Filled beforehand so that an empty result proves the function cleared the buffer itself. The
    // check below then ties its return value to whether a list was written.
    char out[kShortTextSize] = "unchanged";
    const bool any = FindExceededBudgets(table, key, 1, category < 0 ? food_ : category, amount, out);
    EXPECT_EQ(any, out[0] != '\0');
    return out;
  }

  char today_[kShortTextSize];
  int food_ = 0;
};

TEST_F(Budgets, NamesAreUniqueAmongLiveBudgetsAndQuotedExactly) {
  LBudgetsTable budgets(store());
  char first[kShortTextSize], second[kShortTextSize];
  ASSERT_TRUE(AddBudget(budgets, "Bob's 100% plan", true, first));
  EXPECT_FALSE(AddBudget(budgets, "Bob's 100% plan", false, second));
  // A refused add leaves an empty key, not leftover bytes.
  EXPECT_STREQ(second, "");
  EXPECT_TRUE(NameExists(budgets, "Bob's 100% plan", nullptr));
  // Passing a budget's own key leaves it out of the search, so a budget may keep its name when it
  // is edited.
  EXPECT_FALSE(NameExists(budgets, "Bob's 100% plan", first));
  // The underscore would match the percent sign if names were compared with LIKE; the comparison
  // has to be exact.
  EXPECT_FALSE(NameExists(budgets, "Bob's 100_ plan", nullptr));
  ASSERT_TRUE(AddBudget(budgets, "Trip", false, second));
  EXPECT_FALSE(RenameBudget(budgets, second, "Bob's 100% plan", true));
  EXPECT_TRUE(RenameBudget(budgets, second, "Trip 2", true));
  // Trip was added without the warning, so its 1 here comes from the successful rename, which sets
  // name and flag together.
  EXPECT_EQ(Query("SELECT BudgetName, OverBudgetWarning, Deleted FROM Budgets ORDER BY ID"),
            "Bob's 100% plan|1|0\nTrip 2|1|0");
  EXPECT_TRUE(SetOverBudgetWarning(budgets, second, false));
  EXPECT_FALSE(GetOverBudgetWarning(budgets, second));
  EXPECT_TRUE(GetOverBudgetWarning(budgets, first));
}

TEST_F(Budgets, DeletingABudgetRemovesItsRowsForGood) {
  const std::string home = Budget("Home", 100);
  const std::string trip = Budget("Trip", 200);
  LBudgetAccountsTable accounts(store());
  for (const std::string& b : {home, trip}) {
    EXPECT_TRUE(AddRow(accounts, std::stoi(b), 1));
    EXPECT_TRUE(AddRow(accounts, std::stoi(b), 1));  // kept once
  }
  EXPECT_EQ(Query("SELECT count(*) FROM BudgetAccounts"), "2");
  LBudgetsTable budgets(store());
  ASSERT_TRUE(DeleteBudget(budgets, home.c_str()));
  EXPECT_FALSE(DeleteBudget(budgets, home.c_str()));
  // UNION ALL keeps duplicates, so the two expected lines are Trip's account row and its category
  // row. A plain UNION would merge them and hide a missing one.
  EXPECT_EQ(Query("SELECT BudgetID FROM BudgetAccounts UNION ALL SELECT BudgetID FROM "
                  "BudgetCategories"),
            trip + "\n" + trip);
  // The budget itself is only marked as deleted, while its account and category rows are really
  // removed.
  EXPECT_EQ(Query("SELECT Deleted FROM Budgets WHERE ID = " + home), "1");
  // The name is free again.
  char key[kShortTextSize];
  EXPECT_TRUE(AddBudget(budgets, "Home", true, key));
}

TEST_F(Budgets, RowOperations) {
  LBudgetAccountsTable accounts(store());
  LBudgetCategoriesTable amounts(store());
  EXPECT_FALSE(HasRow(accounts, 5, 1));
  EXPECT_TRUE(AddRow(accounts, 5, 1));
  EXPECT_TRUE(HasRow(accounts, 5, 1));
  EXPECT_TRUE(DeleteRow(accounts, 5, 1));
  EXPECT_FALSE(HasRow(accounts, 5, 1));
  // A missing row reads as amount 0, the same as a stored zero; HasRow tells the two apart.
  EXPECT_EQ(GetAmount(amounts, 5, food_), 0);
  // Too large for 32 bits, so the amount must stay 64-bit on the way in and out.
  EXPECT_TRUE(AddRow(amounts, 5, food_, 5000000000000LL));
  EXPECT_EQ(GetAmount(amounts, 5, food_), 5000000000000LL);
  EXPECT_TRUE(UpdateAmount(amounts, 5, food_, 7));
  EXPECT_EQ(GetAmount(amounts, 5, food_), 7);
  EXPECT_TRUE(DeleteRow(amounts, 5, food_));
  EXPECT_FALSE(HasRow(amounts, 5, food_));
  LCategoriesTable categories(store());
  const std::string salary = AddCategory("Salary", 0, false, false);
  // A category counts as an expense unless it is marked otherwise: both a NULL flag and an unknown
  // key give true.
  Query("UPDATE Categories SET Expense = NULL WHERE ID = " + std::to_string(food_));
  EXPECT_TRUE(IsExpense(categories, std::to_string(food_).c_str()));
  EXPECT_FALSE(IsExpense(categories, salary.c_str()));
  EXPECT_TRUE(IsExpense(categories, "999"));
  EXPECT_TRUE(IsExpense(categories, "1 OR 1=1"));  // a key, never SQL
}

TEST_F(Budgets, OverBudgetCountsThisMonthsLiveSpendingOnly) {
  Budget("Home", 10000);
  // 100.00 budgeted; what is already spent decides.
  struct Case {
    const char* name;
    // Signed as stored: money spent is negative, so the loop below subtracts it to get spending.
    long long stored;
    int type;
    // A column assignment that changes the one property the case is about; empty leaves the row as
    // added.
    const char* extra;
    bool counts;
  };
  const Case kCases[] = {
      {"payment", -3000, 4, "", true},
      {"deposit", 5000, 0, "", false},
      {"refund as positive purchase", 1000, 4, "", true},  // lowers the sum
      {"void payment", -9000, 4, "Void = 1", false},
      {"deleted payment", -9000, 4, "Deleted = 1", false},
      {"last month", -9000, 4, "TransactionDate = DATE('now', 'localtime', 'start of month', '-1 day')", false},
      {"other account", -9000, 4, "Account = 2", false},
      {"null type", -500, 4, "TransactionType = NULL", true},
  };
  long long spent = 0;
  for (const Case& c : kCases) {
    AddTransaction(1, c.stored, c.type, today_, food_, 0, c.extra);
    if (c.counts) spent -= c.stored;
  }
  // The counting rows give 3000 - 1000 + 500 = 2500, which leaves 7500 before the budget of 10000
  // is exceeded.
  ASSERT_EQ(spent, 2500);
  // Spending equal to the budget is no excess; one cent more is.
  EXPECT_EQ(Exceeded("", 10000 - spent), "");
  EXPECT_EQ(Exceeded("", 10000 - spent + 1), "\"Home\"");
}

TEST_F(Budgets, AStoredPaymentCountsOnceWithItsNewAmount) {
  Budget("Home", 10000);
  const std::string key = AddTransaction(1, -8000, 4, today_, food_);
  EXPECT_EQ(Exceeded(key.c_str(), 10000), "");  // 100, not 80 + 100
  EXPECT_EQ(Exceeded(key.c_str(), 12000), "\"Home\"");
  // Moved in from another category, it counts once in the new one.
  const int other = std::stoi(AddCategory("Other", 0, false));
  const std::string moved = AddTransaction(1, -9000, 4, today_, other);
  EXPECT_EQ(Exceeded(moved.c_str(), 2000), "");  // 80 + 20
  EXPECT_EQ(Exceeded(moved.c_str(), 2001), "\"Home\"");
}

TEST_F(Budgets, OnlyLiveBudgetsWithTheWarningAndANonZeroAmountAreListed) {
  Budget("Home", 100);
  Budget("Quiet", 100, false);
  // Any payment is more than zero, yet a zero amount means no limit here, so this budget must stay
  // out of the list.
  Budget("Nothing", 0);
  const std::string gone = Budget("Gone", 100);
  Budget("Trip", 50);
  Budget("Roomy", 1000);
  LBudgetsTable budgets(store());
  ASSERT_TRUE(DeleteBudget(budgets, gone.c_str()));
  // Inserted directly to get a NULL Deleted flag, which must count as live.
  Query(
      "INSERT INTO Budgets (ID, BudgetName, OverBudgetWarning, Deleted) VALUES "
      "(90, 'Empty flag', 1, NULL); INSERT INTO BudgetCategories (ID, BudgetID, CategoryID, "
      "Amount) VALUES (90, 90, " +
      std::to_string(food_) + ", 1)");
  EXPECT_EQ(Exceeded("", 101), "\"Home\", \"Trip\", \"Empty flag\"");
  EXPECT_EQ(Exceeded("", 101, food_ + 100), "");  // no budget has that category
}

TEST_F(Budgets, AVeryLongListStopsAt259Bytes) {
  for (int i = 0; i < 30; ++i) Budget("Budget number " + std::to_string(i), 1);
  const std::string list = Exceeded("", 2);
  // Thirty names with quotes and separators would need 588 bytes, so the list is cut, even in the
  // middle of a name, and must not overrun the buffer.
  EXPECT_EQ(list.size(), 259u);
  EXPECT_EQ(list.substr(0, 35), "\"Budget number 0\", \"Budget number 1");
}

// The save rules ask the test for payments and show its answer.
TEST_F(Budgets, SavingAPaymentOverBudgetWarnsAndSaves) {
  Budget("Home", 10000);
  AddTransaction(1, -9000, 4, today_, food_);
  LTransactionForm form;
  form.nAccount = 1;
  form.nType = 4;
  CopyStringBounded(form.szDate, today_, sizeof form.szDate);
  CopyStringBounded(form.szAmountText, "20.00", sizeof form.szAmountText);
  form.nCategory = food_;
  LFormProblem problem;
  std::string warning;
  // The over-budget test is passed in as a function. Its warning does not block the save: 90 + 20
  // is over 100, and the result is still kFormSaved.
  ASSERT_EQ(SaveTransaction(&profile_, &form, FindExceededBudgets, &problem, &warning), kFormSaved);
  EXPECT_EQ(warning,
            "Warning: This transaction exceeds the monthly budgeted spending amount for category "
            "\"Food\" in the following budgets: \"Home\"");
  // Saved again unchanged, it is not counted twice: 90 + 20 still exceeds,
  // 90 + 10 does not.
  CopyStringBounded(form.szAmountText, "10.00", sizeof form.szAmountText);
  // The same form now updates its own row. Counting the stored 20 as well would give 120 and a
  // false warning; the old warning text must also be cleared.
  ASSERT_EQ(SaveTransaction(&profile_, &form, FindExceededBudgets, &problem, &warning), kFormSaved);
  EXPECT_EQ(warning, "");
  // The earlier payment and one row for the form: the second save added nothing.
  EXPECT_EQ(Query("SELECT count(*) FROM Transactions"), "2");
}

}  // namespace
