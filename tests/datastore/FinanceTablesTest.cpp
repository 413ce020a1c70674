// The finance routines of the per-table objects: live-record lookups,
// categories, payees, the small transaction changes, split lines,
// investments, budgets and schedules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "tests/datastore/DataStoreTestUtil.h"
#include "tests/support/ScopedEnv.h"

namespace {

using pwtest::Sql;

// Seeds small sets of rows in a new data file, runs the table objects on them through an open
// LDataStore, and compares return values and stored rows with written-out expectations. The
// fixture tests insert and read back by file path, beside the store's own connection, so what they
// see is what reached the file. The tests after them need no fixture: date stepping and comma
// replacement are checked from tables of cases. The last test writes the same rows twice, one by
// one and through LTransactionBatch, into two separate files, and requires equal dumps, down to
// value types and the next keys.
class FinanceTables : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so keys and rows never carry over. The shipped
  // categories go before the store opens; AddCategory compares the whole Categories table and
  // would fail if any were left.
  void SetUp() override {
    path_ = pwtest::NewDataFile();
    pwtest::RemoveTemplateCategories(path_);  // the tests name their own
    store_ = pwtest::OpenStore(path_);
  }

  // Works on the file by path, so it still answers after a test has given store_ away. Columns
  // come back joined by "|" and rows by a line break, the form the expected strings use.
  std::string Query(const std::string& sql) { return Sql(path_, sql); }

  std::string path_;
  // Owned by the fixture, except in SplitLines, which releases it to a profile; store_ is null
  // from then on.
  std::unique_ptr<LDataStore> store_;
};

// Which rows count as deleted, table by table: "1" always, "0" never, an
// empty or missing flag as the table's default.
TEST_F(FinanceTables, LiveRecordsHideDeletedRows) {
  struct Case {
    const char* table;
    // The expected treatment of rows 103 and 104, whose flag is empty or not given.
    bool emptyCountsAsDeleted;
    // The lambdas capture nothing, so they convert to plain function pointers, and each call
    // builds its table object anew. The last argument asks for deleted rows too.
    bool (*get)(LDataStore*, LTransaction&, const char*, bool);
  };
  static const Case kCases[] = {
      {"Accounts", true,
       [](LDataStore* s, LTransaction& r, const char* k, bool all) {
         return LAccountsTable(s).GetLiveRecord(r, k, all);
       }},
      {"Transactions", false,
       [](LDataStore* s, LTransaction& r, const char* k, bool all) {
         return LTransactionsTable(s).GetLiveRecord(r, k, all);
       }},
      {"SplitTransactions", false,
       [](LDataStore* s, LTransaction& r, const char* k, bool all) {
         // This GetLiveRecord takes no flag for deleted rows. With all set, the lambda answers
         // true without a look-up, so the shared check on row 102 at the end of the loop holds for
         // such tables as well.
         return all || LSplitTransactionsTable(s).GetLiveRecord(r, k);
       }},
      {"Categories", false,
       [](LDataStore* s, LTransaction& r, const char* k, bool all) {
         return LCategoriesTable(s).GetLiveRecord(r, k, all);
       }},
      {"Securities", true,
       [](LDataStore* s, LTransaction& r, const char* k, bool all) {
         return LSecuritiesTable(s).GetLiveRecord(r, k, all);
       }},
      {"Budgets", false,
       [](LDataStore* s, LTransaction& r, const char* k, bool all) {
         return all || LBudgetsTable(s).GetLiveRecord(r, k);
       }},
      {"FinancialInstitutions", false,
       [](LDataStore* s, LTransaction& r, const char* k, bool all) {
         return all || LFinancialInstitutionsTable(s).GetLiveRecord(r, k);
       }},
      {"PayAccounts", true,
       [](LDataStore* s, LTransaction& r, const char* k, bool all) {
         return LPayAccountsTable(s).GetLiveRecord(r, k, all);
       }},
      {"ScheduledTransactions", false,
       [](LDataStore* s, LTransaction& r, const char* k, bool all) {
         return all || LScheduledTransactionsTable(s).GetLiveRecord(r, k);
       }},
      {"ScheduledInvestments", false,
       [](LDataStore* s, LTransaction& r, const char* k, bool all) {
         return all || LScheduledInvestmentsTable(s).GetLiveRecord(r, k);
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.table);
    const std::string table = c.table;
    // Row 101 is live, 102 deleted, 103 has an empty flag and 104 names no flag, so it gets
    // whatever the column defaults to. 105 is left out on purpose and looked up below as a missing
    // key.
    Query("INSERT INTO " + table + " (ID, Deleted) VALUES (101, '0'), (102, '1'), (103, ''); " + "INSERT INTO " +
          table + " (ID) VALUES (104)");
    // One record serves all the look-ups of a table. When 102 is refused, the record still held
    // 101, so the empty key that follows proves it was cleared and not merely left unfilled.
    LTransaction record;
    EXPECT_TRUE(c.get(store_.get(), record, "101", false));
    EXPECT_STREQ(record.szKey, "101");
    EXPECT_FALSE(c.get(store_.get(), record, "102", false));
    // A hidden row leaves the record empty but linked.
    EXPECT_STREQ(record.szKey, "");
    EXPECT_EQ(record.lstFields.pHead, nullptr);
    EXPECT_NE(record.pStore, nullptr);
    // For Accounts emptyCountsAsDeleted is true, so the look-up must fail; for Transactions it is
    // false, so the same row must be found.
    EXPECT_EQ(c.get(store_.get(), record, "103", false), !c.emptyCountsAsDeleted);
    EXPECT_EQ(c.get(store_.get(), record, "104", false), !c.emptyCountsAsDeleted);
    EXPECT_FALSE(c.get(store_.get(), record, "105", false));
    EXPECT_TRUE(c.get(store_.get(), record, "102", true));
  }
}

TEST_F(FinanceTables, AccountsByNameAndLastReconciled) {
  // Both accounts have the same name and the deleted one has the lower key, so finding 11 shows
  // that the flag is part of the search.
  Query(
      "INSERT INTO Accounts (ID, AcctName, Deleted) VALUES (10, 'O''Brien''s', 1), "
      "(11, 'O''Brien''s', 0)");
  LAccountsTable accounts(store_.get());
  char key[kShortTextSize];
  accounts.FindIdByName("O'Brien's", key);
  EXPECT_STREQ(key, "11");
  // The quotes are part of the name, which is compared as one value and matches no account. The
  // key held "11" from the look-up before and must be emptied.
  accounts.FindIdByName("x' OR '1'='1", key);
  EXPECT_STREQ(key, "");

  // Only row 1 is both live and a balancing entry: row 2 is later but deleted, row 3 later still
  // but with another note. The date taken is therefore 2024-05-02.
  Query(
      "INSERT INTO Transactions (ID, Account, TransactionDate, Note, Deleted) VALUES "
      "(1, 11, '2024-05-02', 'Balancing entry for reconciliation', 0), "
      "(2, 11, '2024-06-30', 'Balancing entry for reconciliation', 1), "
      "(3, 11, '2024-07-30', 'other', 0)");
  accounts.ResetLastReconciled("11");
  EXPECT_EQ(Query("SELECT LastReconciled FROM Accounts WHERE ID = 11"), "2024-05-02");
  // With no live balancing entry left, the account goes back to "0" instead of keeping the old
  // date.
  Query("UPDATE Transactions SET Deleted = 1 WHERE ID = 1");
  accounts.ResetLastReconciled("11");
  EXPECT_EQ(Query("SELECT LastReconciled FROM Accounts WHERE ID = 11"), "0");
}

TEST_F(FinanceTables, CategoryNames) {
  // The rows cover the awkward parents: 5 hangs under the deleted 4, 6 under a key that does not
  // exist, and 7 under 3, which is no header. Groceries appears twice, under 1 and under 3, so
  // only the parent tells them apart.
  Query(
      "INSERT INTO Categories (ID, PayCategory, Parent, Header, Deleted) VALUES "
      "(1, 'Food', 0, 1, 0), (2, 'Groceries', 1, 0, 0), (3, 'Kid''s Toys', 0, 0, 0), "
      "(4, 'Old', 0, 1, 1), (5, 'Orphan', 4, 0, 0), (6, 'Lost', 99, 0, 0), "
      "(7, 'Groceries', 3, 0, 0), (8, 'Gone', 1, 0, 1)");
  LCategoriesTable categories(store_.get());
  // Keys 0 and -1 have a name without having a row. When the parent is deleted or missing, its
  // part is blank but the separator stays, as in " | Orphan".
  const struct {
    const char* key;
    bool found;
    const char* name;
  } kNames[] = {{"0", true, "Not categorized"},  {"-1", true, "Not categorized"}, {"1", true, "Food"},
                {"2", true, "Food | Groceries"}, {"3", true, "Kid's Toys"},       {"4", false, ""},
                {"5", true, " | Orphan"},        {"6", true, " | Lost"},          {"42", false, ""}};
  for (const auto& c : kNames) {
    // Filled beforehand, so that the "" expected for keys 4 and 42 means the function emptied the
    // buffer.
    char name[kShortTextSize] = "stale";
    EXPECT_EQ(categories.GetDisplayName(c.key, name), c.found) << c.key;
    EXPECT_STREQ(name, c.name) << c.key;
  }
  EXPECT_EQ(categories.FindIdByDisplayName("Food | Groceries"), 2);
  // The parent, 3, is not a header, yet its child is found: the search by name does not depend on
  // the Header flag.
  EXPECT_EQ(categories.FindIdByDisplayName("Kid's Toys | Groceries"), 7);
  EXPECT_EQ(categories.FindIdByDisplayName("Kid's Toys"), 3);
  EXPECT_EQ(categories.FindIdByDisplayName("Food | Gone"), -1);
  EXPECT_EQ(categories.FindIdByDisplayName("Old"), -1);
  EXPECT_EQ(categories.FindId("Nothing", "Groceries"), -1);
  EXPECT_TRUE(categories.NameExists("Groceries", 1, nullptr));
  // The last argument is a key to leave out. Row 2 is the only live Groceries under parent 1, so
  // leaving it out makes the name free; a null or empty key leaves nothing out.
  EXPECT_FALSE(categories.NameExists("Groceries", 1, "2"));
  EXPECT_FALSE(categories.NameExists("Gone", 1, ""));
  // The answer takes a live header as well as a live child: 3 has the child 7 and 4 has the child
  // 5, and both are still refused.
  EXPECT_TRUE(categories.HasChildCategories("1"));
  EXPECT_FALSE(categories.HasChildCategories("3"));  // not a header
  EXPECT_FALSE(categories.HasChildCategories("4"));  // deleted

  // A bare name is a top-level category: the child Groceries is no match,
  // and a top-level Groceries made after it is found.
  EXPECT_EQ(categories.FindIdByDisplayName("Groceries"), -1);
  EXPECT_EQ(categories.FindId("Groceries", ""), -1);
  // Adds a top-level Groceries and, under it, a second Food, so that each of the two names now
  // exists on both levels.
  Query(
      "INSERT INTO Categories (ID, PayCategory, Parent, Header, Deleted) VALUES (9, 'Groceries', 0, 1, 0), "
      "(10, 'Food', 9, 0, 0), (11, 'Bread', 9, 0, 0)");
  EXPECT_EQ(categories.FindIdByDisplayName("Groceries"), 9);
  EXPECT_EQ(categories.FindIdByDisplayName("Groceries | Bread"), 11);
  // The parent of "Parent | Child" is a top-level category too: Food under
  // Groceries (made after the top-level Food) is never taken for it.
  Query(
      "DELETE FROM Categories WHERE ID = 1; INSERT INTO Categories (ID, PayCategory, Parent, Header, Deleted) "
      "VALUES (12, 'Food', 0, 1, 0); UPDATE Categories SET Parent = 12 WHERE Parent = 1");
  EXPECT_EQ(categories.FindIdByDisplayName("Food"), 12);
  EXPECT_EQ(categories.FindIdByDisplayName("Food | Groceries"), 2);
  // Bread exists only under Groceries, key 9, so pairing it with the top-level Food, key 12, finds
  // nothing.
  EXPECT_EQ(categories.FindId("Food", "Bread"), -1);
}

TEST_F(FinanceTables, AddCategory) {
  LCategoriesTable categories(store_.get());
  // The arguments after the name are header, parent, tax deductible, tax code and expense; the
  // dump at the end reads them back in the order of its own column list.
  EXPECT_TRUE(categories.AddCategory("Bob's", true, 0, true, "T1", false));
  // A name counts as taken under the same parent even when all the other values differ.
  EXPECT_FALSE(categories.AddCategory("Bob's", false, 0, false, "", true));
  EXPECT_TRUE(categories.AddCategory("Bob's", false, 7, false, "", true));  // another parent
  EXPECT_EQ(Query("SELECT PayCategory, Header, Parent, DefaultTaxDeductible, TaxCode, Expense, "
                  "Deleted FROM Categories ORDER BY ID"),
            "Bob's|1|0|1|T1|0|0\nBob's|0|7|0||1|0");
}

TEST_F(FinanceTables, PayeesAreAddedOnce) {
  // For payees an empty flag counts as deleted, so 102 is no more usable than 101.
  Query("INSERT INTO PayAccounts (ID, PayName, Deleted) VALUES (101, 'Acme', 1), (102, 'Acme', '')");
  Query("INSERT INTO Transactions (ID, Account, Amount, Deleted) VALUES (5, 1, -10, 0)");
  LTransactionsTable transactions(store_.get());
  // Neither stored Acme is live: one new payee, then the same one again.
  EXPECT_TRUE(transactions.SetPayee("5", "Acme"));
  EXPECT_TRUE(transactions.SetPayee("5", "Acme"));
  // A single row in the answer shows that the second SetPayee reused the payee of the first. Its
  // key is 1 although 101 and 102 are stored, so new keys are not taken from the highest one
  // present.
  EXPECT_EQ(Query("SELECT ID FROM PayAccounts WHERE PayName = 'Acme' AND Deleted = 0"), "1");
  EXPECT_EQ(Query("SELECT PayAccount FROM Transactions WHERE ID = 5"), "1");
  EXPECT_FALSE(transactions.SetPayee("6", "Acme"));

  LPayAccountsTable payees(store_.get());
  char key[kShortTextSize] = "stale";
  // By now a live Acme exists, so the add is refused and the key is emptied; a caller cannot take
  // the old text for a new payee's key.
  EXPECT_FALSE(payees.AddPayee(key, "Acme", "", false));
  EXPECT_STREQ(key, "");
  // The last argument becomes the Deleted flag, so this payee is stored as already hidden.
  EXPECT_TRUE(payees.AddPayee(key, "O'Brien", "notes", true));
  EXPECT_EQ(Query(std::string("SELECT PayName, Notes, Deleted FROM PayAccounts WHERE ID = ") + key), "O'Brien|notes|1");
}

// The look-ups by name run for every line of an import: each binds its
// values to a statement the connection keeps, so that other names (quotes
// and all) prepare nothing new and find the right rows.
TEST_F(FinanceTables, LookUpsByNameKeepTheirStatements) {
  Query(
      "INSERT INTO Accounts (ID, AcctName, Deleted) VALUES (5, 'Kid''s', 0); "
      "INSERT INTO Categories (ID, PayCategory, Parent, Header, Deleted) VALUES "
      "(1, 'Food', 0, 1, 0), (2, 'Bob''s', 1, 0, 0)");
  LAccountsTable accounts(store_.get());
  LCategoriesTable categories(store_.get());
  char key[kShortTextSize];
  // Six texts: the account, the category and the one under it, a name
  // taken, a header's flag and its children.
  auto lookUp = [&](const std::string& suffix) {
    // The suffix changes the bound names but not the SQL text. FindId and HasChildCategories
    // account for two texts each, the other two calls for one each, which makes six.
    accounts.FindIdByName(("Kid's" + suffix).c_str(), key);
    categories.FindId(("Food" + suffix).c_str(), "Bob's");
    categories.NameExists(("Bob's" + suffix).c_str(), 1, nullptr);
    categories.HasChildCategories("1");
  };
  // Opening the store may already have left statements behind, so the test counts from here and
  // not from zero.
  const size_t kept = store_->CountKeptStatements();
  // The empty suffix goes first because it matches stored rows: Food is found, so the search for
  // the category under it runs too and its statement is among the six.
  lookUp("");
  EXPECT_EQ(store_->CountKeptStatements(), kept + 6);
  for (int i = 0; i < 20; ++i) lookUp(std::to_string(i) + "'");
  EXPECT_EQ(store_->CountKeptStatements(), kept + 6);
  // After twenty rounds of other names the kept statements must still find the right row, and a
  // near miss such as "Kid's'" must not return the result of an earlier binding.
  accounts.FindIdByName("Kid's", key);
  EXPECT_STREQ(key, "5");
  accounts.FindIdByName("Kid's'", key);
  EXPECT_STREQ(key, "");
  EXPECT_EQ(categories.FindId("Food", "Bob's"), 2);
  EXPECT_EQ(categories.FindId("Food'", "Bob's"), -1);
}

TEST_F(FinanceTables, PayeeTexts) {
  // Account 20 and payee 7 are deleted, yet their names are still expected below, since older
  // transactions go on pointing at them. Transaction 6 is itself deleted and gives no text.
  Query(
      "INSERT INTO Accounts (ID, AcctName, Deleted) VALUES (20, 'Savings', 1); "
      "INSERT INTO PayAccounts (ID, PayName, Deleted) VALUES (7, 'Grocer', 1); "
      "INSERT INTO Transactions (ID, Account, Amount, PayAccount, ReferencedAccount, Deleted) "
      "VALUES (1, 1, -5, 0, 20, 0), (2, 1, 5, 0, 20, 0), (3, 1, 0, 0, 20, 0), "
      "(4, 1, -5, 7, 0, 0), (5, 1, -5, 0, 0, 0), (6, 1, -5, 7, 0, 1), (7, 1, -5, 0, 21, 0)");
  LTransactionsTable transactions(store_.get());
  // The sign of the amount picks the wording: -5 gives "to", 5 gives "from", and 0 goes with "to".
  // Transaction 7 refers to account 21, which does not exist, so the wording stands without a
  // name.
  const struct {
    const char* key;
    const char* text;
  } kTexts[] = {{"1", "Transfer to Savings"},
                {"2", "Transfer from Savings"},
                {"3", "Transfer to Savings"},
                {"4", "Grocer"},
                {"5", ""},
                {"6", ""},
                {"7", "Transfer to "},
                {"99", ""}};
  for (const auto& c : kTexts) {
    char text[kShortTextSize] = "stale";
    transactions.GetPayeeText(c.key, text);
    EXPECT_STREQ(text, c.text) << c.key;
  }
}

TEST_F(FinanceTables, ClearedAndCategory) {
  Query(
      "INSERT INTO Categories (ID, PayCategory, Parent, Deleted) VALUES "
      "(1, 'Car', 0, 0), (2, 'Fuel', 1, 0); "
      "INSERT INTO Transactions (ID, Account, Deleted) VALUES (5, 1, 0), (6, 1, 1)");
  LTransactionsTable transactions(store_.get());
  EXPECT_TRUE(transactions.SetCleared("5", true));
  EXPECT_FALSE(transactions.SetCleared("6", true));
  EXPECT_TRUE(transactions.SetCategoryByName("5", "Car", "Fuel"));
  EXPECT_EQ(Query("SELECT Cleared, Category FROM Transactions WHERE ID = 5"), "1|2");
  // An unknown category name is no failure: the call succeeds and stores -1 over the 2 set before.
  EXPECT_TRUE(transactions.SetCategoryByName("5", "Car", "Tyres"));
  EXPECT_EQ(Query("SELECT Category FROM Transactions WHERE ID = 5"), "-1");
  // IFNULL makes a missing value visible, which shows that the refused SetCleared wrote nothing to
  // the deleted row.
  EXPECT_EQ(Query("SELECT IFNULL(Cleared, 'null') FROM Transactions WHERE ID = 6"), "null");
}

TEST_F(FinanceTables, SplitLines) {
  Query(
      "INSERT INTO SplitTransactions (ID, TransactionID, Amount, Category, Deleted) VALUES "
      "(1, 9, -10, 3, 0), (2, 9, -20, 4, 1), (3, 9, -30, 5, NULL), (4, 8, -1, 1, 0)");
  LSplitTransactionsTable splits(store_.get());
  EXPECT_TRUE(splits.MarkDeleted("3"));
  EXPECT_FALSE(splits.MarkDeleted("2"));
  EXPECT_EQ(Query("SELECT Deleted FROM SplitTransactions WHERE ID = 3"), "1");

  LProfile profile;
  // The cursor reaches the store through a profile. Releasing it keeps the fixture from deleting a
  // store that the profile now holds.
  profile.pStore = store_.release();
  std::string lines;
  for (LSplitLineCursor cursor(&profile, 9); cursor.bHasRow; cursor.Next()) {
    char id[kShortTextSize], amount[kShortTextSize], category[kShortTextSize];
    cursor.query.GetText(0, "", id);
    cursor.query.GetText(1, "", amount);
    cursor.query.GetText(2, "", category);
    lines += std::string(id) + "|" + amount + "|" + category + ";";
  }
  EXPECT_EQ(lines, "1|-10|3;");
}

TEST_F(FinanceTables, SchedulesCountDownToZero) {
  Query(
      "INSERT INTO ScheduledTransactions (ID, NumberOfRecurringTransactionsLeft, Deleted) "
      "VALUES (1, 3, 0), (2, 3, 1); "
      "INSERT INTO ScheduledInvestments (ID, Deleted) VALUES (1, 0)");
  LScheduledTransactionsTable schedules(store_.get());
  EXPECT_TRUE(schedules.DecrementRemaining("1", 2));
  // 3 less 2 leaves 1, and taking 2 more stops at 0 instead of going to -1. The deleted schedule 2
  // is refused and keeps its 3.
  EXPECT_TRUE(schedules.DecrementRemaining("1", 2));
  EXPECT_FALSE(schedules.DecrementRemaining("2", 1));
  LScheduledInvestmentsTable investments(store_.get());
  // This row was inserted without a count and must also end at 0, not below.
  EXPECT_TRUE(investments.DecrementRemaining("1", 1));
  EXPECT_EQ(Query("SELECT NumberOfRecurringTransactionsLeft FROM ScheduledTransactions ORDER BY ID"), "0\n3");
  EXPECT_EQ(Query("SELECT NumberOfRecurringTransactionsLeft FROM ScheduledInvestments"), "0");
}

TEST_F(FinanceTables, BudgetRowsGoWithTheirBudget) {
  // Budget 5 has rows in both tables; those of budgets 6 and 7 must survive, one in each table.
  Query(
      "INSERT INTO BudgetAccounts (ID, BudgetID) VALUES (1, 5), (2, 6); "
      "INSERT INTO BudgetCategories (ID, BudgetID) VALUES (1, 5), (2, 5), (3, 7)");
  EXPECT_TRUE(LBudgetAccountsTable(store_.get()).DeleteByBudget(5));
  EXPECT_TRUE(LBudgetCategoriesTable(store_.get()).DeleteByBudget(5));
  EXPECT_EQ(Query("SELECT BudgetID FROM BudgetAccounts UNION ALL SELECT BudgetID FROM "
                  "BudgetCategories"),
            "6\n7");
}

TEST(ScheduledDates, StepByPeriod) {
  // Type 0 steps by days, 1 by weeks and 2 by months, with count as the number of steps; for type
  // 3 count is the day wanted in the following month. Both month types stop at the month's last
  // day, but only type 3 recovers: from 2024-02-29, type 2 gives 2024-03-29 and type 3 with 31
  // gives 2024-03-31. An unknown type returns the date unchanged, an unreadable date gives an
  // empty text.
  const struct {
    const char* from;
    int count;
    int type;
    const char* next;
  } kSteps[] = {
      {"2024-01-31", 1, 2, "2024-02-29"},
      {"2024-01-31", 31, 3, "2024-02-29"},
      {"2024-02-29", 31, 3, "2024-03-31"},
      {"2024-03-31", 31, 3, "2024-04-30"},
      {"2024-01-30", 30, 3, "2024-02-29"},
      {"2024-02-29", 30, 3, "2024-03-30"},
      {"2023-02-28", 30, 3, "2023-03-30"},
      {"2024-03-15", 15, 3, "2024-04-15"},
      {"2024-01-31", 1, 2, "2024-02-29"},
      {"2024-02-29", 1, 2, "2024-03-29"},
      {"2023-01-31", 13, 2, "2024-02-29"},
      {"2024-12-31", 1, 0, "2025-01-01"},
      {"2024-02-28", 1, 0, "2024-02-29"},
      {"2024-02-27", 2, 1, "2024-03-12"},
      {"2024-03-31", -1, 2, "2024-02-29"},
      {"2024-05-05", 3, 9, "2024-05-05"},
      {"", 1, 0, ""},
      {"garbage", 1, 2, ""},
  };
  for (const auto& s : kSteps) {
    char next[kShortTextSize] = "stale";
    StepScheduledDate(next, s.from, s.count, s.type);
    EXPECT_STREQ(next, s.next) << s.from << " " << s.count << " " << s.type;
  }
}

// Days are calendar days: no step lands twice on a day, or skips one, when
// the clocks change.
TEST(ScheduledDates, DaylightSavingTimeNeverMovesTheDate) {
  // Each zone runs through all the dates, including the change days of the other two.
  for (const char* zone : {"America/New_York", "Europe/Berlin", "Australia/Sydney"}) {
    pwtest::ScopedEnv env;
    env.Set("TZ", zone);
    // The pairs lie around the 2024 clock changes of the three zones. On 2024-11-03 New York has
    // 25 hours, so adding 24 hours to local midnight would end at 23:00 on the same date; the step
    // has to count dates, not seconds.
    const struct {
      const char* from;
      const char* next;
    } kDays[] = {{"2024-03-09", "2024-03-10"}, {"2024-03-10", "2024-03-11"}, {"2024-03-30", "2024-03-31"},
                 {"2024-03-31", "2024-04-01"}, {"2024-04-06", "2024-04-07"}, {"2024-10-05", "2024-10-06"},
                 {"2024-10-26", "2024-10-27"}, {"2024-10-27", "2024-10-28"}, {"2024-11-02", "2024-11-03"},
                 {"2024-11-03", "2024-11-04"}};
    for (const auto& d : kDays) {
      char next[kShortTextSize];
      StepScheduledDate(next, d.from, 1, 0);
      EXPECT_STREQ(next, d.next) << zone << " " << d.from;
    }
  }
}

TEST(ReportTexts, CommasToBlanks) {
  // Each comma becomes one blank and blanks are not merged, so "x, y" keeps two. Trailing blanks
  // and tabs are dropped, which leaves nothing of ",, \t".
  const struct {
    const char* in;
    const char* out;
  } kTexts[] = {{"a,b,c", "a b c"}, {"Checking,Savings,", "Checking Savings"}, {"", ""}, {"one", "one"}, {",, \t", ""},
                {"x, y", "x  y"}};
  for (const auto& t : kTexts) {
    LString out;
    CommasToBlanks(t.in, out);
    EXPECT_STREQ(out.c_str(), t.out) << t.in;
  }
}

}  // namespace

namespace {

// One row of a batch: what the imports hand over.
struct BatchRow {
  int64_t amount;
  const char* payee;
  const char* description;
  const char* note;
  int category;
  const char* number;
  bool cleared;
  // Empty, never null, when the bank gave no id: WriteRows looks at its first character.
  const char* fitid;
};

// The same rows written one by one the way InsertTransaction and SetPayee
// write them (and the bank's id and payee category after), or in one batch:
// both books must end the same, key for key and type for type.
void WriteRows(LDataStore* store, const std::vector<BatchRow>& rows, bool batch) {
  LSQLWriteTransaction transaction(store);
  ASSERT_TRUE(transaction.IsActive());
  LTransactionsTable transactions(store);
  LTransactionBatch writer(store);
  char key[kShortTextSize];
  for (const BatchRow& r : rows) {
    int64_t payee = 0;
    if (batch) {
      // The payee comes first because the line carries its key, whereas the one-by-one way inserts
      // the row and attaches the payee afterwards.
      ASSERT_TRUE(writer.FindOrAddPayee(r.payee, &payee));
      LBatchTransaction line;
      line.nAccount = 1;
      line.nAmount = r.amount;
      line.nPayee = payee;
      line.szDescription = r.description;
      line.szNote = r.note;
      line.nCategory = r.category;
      line.szDate = "2024-03-04";
      line.szNumber = r.number;
      line.nTaxDeductible = 2;
      line.bCleared = r.cleared;
      line.nType = r.amount < 0 ? 4 : 0;
      line.szFITID = r.fitid;
      ASSERT_TRUE(writer.Insert(key, line));
      // Set again for each row, so the last one wins in both ways: Grocer gets 3 from the first
      // row and ends with 5 from the sixth.
      writer.SetPayeeCategory(payee, r.category);
      continue;
    }
    ASSERT_TRUE(transactions.InsertTransaction(key, {.nAccount = 1,
                                                     .nAmount = r.amount,
                                                     .szDescription = r.description,
                                                     .szNote = r.note,
                                                     .nCategory = r.category,
                                                     .szDate = "2024-03-04",
                                                     .szNumber = r.number,
                                                     .nTaxDeductible = 2,
                                                     .bCleared = r.cleared,
                                                     .nType = r.amount < 0 ? 4 : 0}));
    ASSERT_TRUE(transactions.SetPayee(key, r.payee));
    // Without an id the column is not touched here, so the batch, which is handed the empty text,
    // has to leave the same value and type in it.
    if (*r.fitid) {
      LTransaction record;
      ASSERT_TRUE(transactions.GetLiveRecord(record, key));
      record.SetString("FITID", r.fitid);
      ASSERT_TRUE(record.Save());
    }
    ASSERT_TRUE(ExecFormattedSQL(store,
                                 "UPDATE PayAccounts SET Category = %d WHERE ID = (SELECT PayAccount "
                                 "FROM Transactions WHERE ID = '%Q')",
                                 r.category, key));
  }
  // Comes before the commit, so that whatever the batch still writes belongs to the same
  // transaction. In the one-by-one run the writer was given nothing, and Finish must succeed then
  // too.
  ASSERT_TRUE(writer.Finish());
  ASSERT_TRUE(transaction.Commit());
}

}  // namespace

TEST(TransactionBatch, WritesRowsAsTheOneByOneWritersDo) {
  // The payees cover a stored one, a new one used twice, one that exists only as deleted, and an
  // empty name; one description holds quotes and a semicolon.
  const std::vector<BatchRow> rows = {
      {-1250, "Grocer", "Grocer", "", 3, "", true, "F1"},
      {300, "New one", "New one", "a note", 0, "101", true, ""},
      {-5, "New one", "", "", -1, "", false, "F3"},
      {7, "Gone", "Gone", "", 4, "", true, "F4"},
      {8, "", "", "", 0, "", true, ""},
      {9, "Grocer", "O'Brien; \"memo\"", "x", 5, "7", true, "F6"},
  };
  std::string dumps[2];
  for (int batch = 0; batch < 2; ++batch) {
    const std::string path = pwtest::NewDataFile();
    // Both files start from the same next keys, so the keys handed out can be compared as well.
    Sql(path,
        "INSERT INTO PayAccounts (ID, PayName, Notes, Category, Deleted) VALUES "
        "(1, 'Gone', '', 0, 1), (2, 'Grocer', 'kept', 9, 0);"
        "INSERT INTO RecordKeys (ListName, NextKey) VALUES ('PayAccounts', '3'), "
        "('Transactions', '40')");
    {
      // The inner block closes the store before the file is dumped.
      auto store = pwtest::OpenStore(path);
      WriteRows(store.get(), rows, batch == 1);
    }
    // The order by rowid also compares the order of insertion, and typeof tells apart values that
    // print alike, such as the number 5 and the text '5'.
    dumps[batch] = Sql(path,
                       "SELECT *, typeof(ID), typeof(Amount), typeof(PayAccount), typeof(Category), "
                       "typeof(FITID), typeof(Cleared) FROM Transactions ORDER BY rowid;"
                       "SELECT *, typeof(ID), typeof(Category), typeof(Deleted) FROM PayAccounts "
                       "ORDER BY rowid;"
                       "SELECT * FROM RecordKeys ORDER BY ListName");
  }
  EXPECT_EQ(dumps[1], dumps[0]);
  // Two dumps that were both empty would be equal, so these checks ask for real content. Six
  // transactions starting at key 40 use 40 to 45, which leaves 46 as the next key.
  EXPECT_NE(dumps[1].find("|New one|"), std::string::npos);
  EXPECT_NE(dumps[1].find("Transactions|46"), std::string::npos);
}
