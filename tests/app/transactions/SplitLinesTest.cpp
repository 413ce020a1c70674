// The split lines of a transaction on temporary books: the rows the window
// opens with, the remainder of a new row, the exact-sum test and the
// writing of the rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/transactions/LSplitLines.h"
#include "tests/app/BookFixture.h"

namespace {

// Checks the split lines of a transaction at two levels: the remainder, the row amount and the
// exact sum are tested as plain functions, reading and saving on temporary books. A typical
// fixture test adds a transaction, takes its rows from ReadSplitRows, edits them in memory, passes
// them to SaveSplitRows together with the keys of the removed lines, and compares the tables by
// SQL. Amounts are whole cents, negative for money going out. A row with an empty key becomes a
// new line, and problem_ receives what a refused save reports.
class SplitLines : public pwtest::BookFixture {
 protected:
  // Leaves nCategory at its default, so a save finds the category of such a row by its displayed
  // name.
  static LSplitRow Row(const char* key, const char* category, long long amount, const char* note = "") {
    LSplitRow row;
    CopyStringBounded(row.szKey, key, sizeof row.szKey);
    CopyStringBounded(row.szCategory, category, sizeof row.szCategory);
    row.strNote = note;
    row.nAmount = amount;
    return row;
  }
  LFormProblem problem_;
};

TEST(SplitRemainder, ProposesWhatTheOtherRowsLeave) {
  struct Case {
    long long transaction, others;
    bool payment;
    long long shown;
  };
  // The remainder is the transaction less the other rows. 10000 - 12000 = -2000 turns a deposit's
  // next row into a payment of 2000, but -10000 + 12000 = 2000 does not turn a payment's next row
  // into a deposit: it stays a payment row showing 0.
  const Case kCases[] = {
      {-10000, -6000, true, 4000},  // a payment of 100.00 with 60.00 split
      {-10000, -12000, true, 0},    // more than the payment split
      {10000, 12000, true, 2000},   // more than the deposit split
      {10000, 6000, false, 4000},   // a deposit with 60.00 split
      {10000, 10000, false, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.transaction) + " less " + std::to_string(c.others));
    const LSplitRemainder r = GetSplitRemainder(c.transaction, c.others);
    EXPECT_EQ(r.bPayment, c.payment);
    EXPECT_EQ(r.nAmount, c.shown);
  }
}

TEST(SplitRowAmount, PaymentCellFirstThenDeposit) {
  LRegionalOptions options;
  // The payment cell counts negative and the deposit cell positive, so the two cells give one
  // signed amount.
  EXPECT_EQ(GetSplitRowAmount(options, "12.50", ""), -1250);
  EXPECT_EQ(GetSplitRowAmount(options, "", "12.5"), 1250);
  EXPECT_EQ(GetSplitRowAmount(options, "", ""), 0);
  // Amounts beyond 32 bits stay whole.
  EXPECT_EQ(GetSplitRowAmount(options, "", "21,474,836.48"), 2147483648LL);
}

TEST(SplitRowsAddUp, ExactlyOrNotAtAll) {
  auto rows = [](std::vector<long long> amounts) {
    std::vector<LSplitRow> out;
    for (long long a : amounts) {
      LSplitRow row;
      row.nAmount = a;
      out.push_back(row);
    }
    return out;
  };
  EXPECT_TRUE(SplitRowsAddUp(-10000, rows({-6000, -4000})));
  EXPECT_FALSE(SplitRowsAddUp(-10000, rows({-6000, -3999})));
  EXPECT_TRUE(SplitRowsAddUp(-10000, rows({-12000, 2000})));
  // No rows pass whatever the amount is, because removing all lines is a valid save that leaves
  // the transaction unsplit.
  EXPECT_TRUE(SplitRowsAddUp(5, rows({})));
  // Twice 2^31 is 2^32; a sum kept in 32 bits would come to 0 and miss the match.
  EXPECT_TRUE(SplitRowsAddUp(4294967296LL, rows({2147483648LL, 2147483648LL})));
  // INT64_MAX twice wraps to exactly -2 in 64 bits, so a sum that wrapped would match this
  // transaction.
  EXPECT_FALSE(SplitRowsAddUp(-2, rows({INT64_MAX, INT64_MAX})));  // no wrap-around
}

TEST_F(SplitLines, AnUnsplitTransactionOpensAsOneRowAndSavesAsOneLine) {
  const std::string food = AddCategory("Food", 0, true);
  const std::string dining = AddCategory("Dining", std::stoi(food), false);
  const std::string key = AddTransaction(1, -10000, 4, "2024-03-01", std::stoi(dining), 0,
                                         "Note = 'two' || char(13) || char(10) || 'lines'");
  // No line is stored yet, so the one row is made from the transaction: an empty key, the full
  // amount, the category as "parent | child", and the note with its line break turned into a
  // space.
  std::vector<LSplitRow> rows = ReadSplitRows(&profile_, key.c_str());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_STREQ(rows[0].szKey, "");
  EXPECT_STREQ(rows[0].szCategory, "Food | Dining");
  EXPECT_EQ(rows[0].strNote, "two lines");
  EXPECT_EQ(rows[0].nAmount, -10000);
  // The empty key makes this an insert, and even a single line marks the transaction as split.
  ASSERT_EQ(SaveSplitRows(&profile_, key.c_str(), rows, {}, &problem_), kFormSaved);
  EXPECT_EQ(Query("SELECT TransactionID, Amount, Category, Note, Deleted FROM SplitTransactions"),
            key + "|-10000|" + dining + "|two lines|0");
  EXPECT_EQ(Query("SELECT SplitTransaction, Amount, Category FROM Transactions"), "1|-10000|" + dining);
}

TEST_F(SplitLines, RowsMustAddUpBeforeAnythingIsWritten) {
  const std::string key = AddTransaction(1, -10000, 4, "2024-03-01");
  // -6000 and -3000 come to -9000, which leaves 1000 of the payment unaccounted for.
  const std::vector<LSplitRow> rows = {Row("", "Not categorized", -6000), Row("", "Not categorized", -3000)};
  EXPECT_EQ(SaveSplitRows(&profile_, key.c_str(), rows, {}, &problem_), kFormInvalid);
  EXPECT_EQ(problem_.nControl, 100);
  EXPECT_STREQ(problem_.szMessage, "The split transactions must sum to the original transaction amount of $100.00.");
  EXPECT_EQ(Query("SELECT count(*) FROM SplitTransactions"), "0");
}

TEST_F(SplitLines, UpdatesRemovesAndAddsInOneTransaction) {
  const std::string food = AddCategory("Food", 0, true);
  const std::string dining = AddCategory("Dining", std::stoi(food), false);
  // The flag is set by hand because the lines below are added directly and not through
  // SaveSplitRows.
  const std::string key = AddTransaction(1, -10000, 4, "2024-03-01", 0, 0, "SplitTransaction = 1");
  LSplitTransactionsTable lines(store());
  char first[kShortTextSize], second[kShortTextSize];
  ASSERT_TRUE(AddSplitLine(lines, first, key.c_str(), -7000, 0, "a"));
  ASSERT_TRUE(AddSplitLine(lines, second, key.c_str(), -3000, 0, "b"));
  std::vector<LSplitRow> rows = ReadSplitRows(&profile_, key.c_str());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_STREQ(rows[1].szKey, second);

  // The first line changes (its category chosen anew, so its stored key no
  // longer counts), the second goes, a new one names a category.
  EXPECT_EQ(rows[0].nCategory, 0);
  rows[0].nAmount = -4000;
  CopyStringBounded(rows[0].szCategory, "Food | Dining", kShortTextSize);
  rows[0].nCategory = -1;
  // The three amounts still come to -10000: -4000 - 5000 - 1000. The old second line is absent
  // here and its key goes in as removed. A name that matches no category is stored as 0.
  std::vector<LSplitRow> edited = {rows[0], Row("", "Food", -5000, "new"), Row("", "No such | thing", -1000)};
  // A failing insert undoes the whole OK.
  Query(
      "CREATE TRIGGER NoSplitInsert BEFORE INSERT ON SplitTransactions WHEN NEW.Note = 'new' "
      "BEGIN SELECT RAISE(ABORT, 'injected'); END");
  // The whole file is compared, so the change of the first line and the removal of the second must
  // go back too, not just the refused insert.
  const std::string before = Query(".dump");
  EXPECT_EQ(SaveSplitRows(&profile_, key.c_str(), edited, {second}, &problem_), kFormNotWritten);
  EXPECT_EQ(Query(".dump"), before);
  Query("DROP TRIGGER NoSplitInsert");

  ASSERT_EQ(SaveSplitRows(&profile_, key.c_str(), edited, {second}, &problem_), kFormSaved);
  // A removed line stays in the table with its amount and note and gets Deleted = 1.
  EXPECT_EQ(Query("SELECT Amount, Category, Note, Deleted FROM SplitTransactions ORDER BY ID"),
            "-4000|" + dining + "|a|0\n-3000|0|b|1\n-5000|" + food + "|new|0\n-1000|0||0");

  // Removing every row clears the flag.
  rows = ReadSplitRows(&profile_, key.c_str());
  std::vector<std::string> removed;
  for (const LSplitRow& row : rows) removed.push_back(row.szKey);
  ASSERT_EQ(SaveSplitRows(&profile_, key.c_str(), {}, removed, &problem_), kFormSaved);
  EXPECT_EQ(Query("SELECT count(*) FROM SplitTransactions WHERE Deleted = 0"), "0");
  EXPECT_EQ(Query("SELECT SplitTransaction FROM Transactions"), "0");
}

// A line whose category is no longer live shows no name, and keeps the
// stored key when it is written again.
TEST_F(SplitLines, StoredCategoryKeyIsKeptAsItIs) {
  const std::string rent = AddCategory("Rent", 0, false);
  // The last argument marks the category as deleted while its key stays valid in stored lines.
  const std::string gone = AddCategory("Gone", 0, false, true, "1");
  const std::string key = AddTransaction(1, -10000, 4, "2024-03-01", std::stoi(rent), 0, "SplitTransaction = 1");
  LSplitTransactionsTable lines(store());
  char first[kShortTextSize], second[kShortTextSize];
  ASSERT_TRUE(AddSplitLine(lines, first, key.c_str(), -6000, std::stoi(rent), "a"));
  ASSERT_TRUE(AddSplitLine(lines, second, key.c_str(), -4000, std::stoi(gone), "b"));
  std::vector<LSplitRow> rows = ReadSplitRows(&profile_, key.c_str());
  ASSERT_EQ(rows.size(), 2u);
  // With the name empty, nCategory alone ties the line to its category; a save that looked up the
  // name instead would lose it.
  EXPECT_STREQ(rows[1].szCategory, "");
  EXPECT_EQ(rows[1].nCategory, std::stoi(gone));
  rows[0].strNote = "changed";
  ASSERT_EQ(SaveSplitRows(&profile_, key.c_str(), rows, {}, &problem_), kFormSaved);
  EXPECT_EQ(Query("SELECT Category, Note FROM SplitTransactions ORDER BY ID"), rent + "|changed\n" + gone + "|b");
}

TEST_F(SplitLines, CategoryChoicesByDisplayName) {
  const std::string food = AddCategory("food", 0, true);
  AddCategory("Dining", std::stoi(food), false);
  AddCategory("Rent", 0, false, false);
  AddCategory("Apples", 0, false);
  AddCategory("NOT categorized", 0, false);
  AddCategory("Gone", 0, false, true, "1");
  const std::vector<std::string> names = ListSplitCategoryNames(store());
  std::string joined;
  for (const std::string& name : names) joined += name + ";";
  // "Not categorized" leads the list once and the stored category of that name in other letters is
  // dropped. The rest sort without regard to case, income categories included, and deleted ones
  // are left out.
  EXPECT_EQ(joined, "Not categorized;Apples;food;food | Dining;Rent;");
}

TEST_F(SplitLines, WritersRefuseLinesThatAreNotLive) {
  const std::string key = AddTransaction(1, -100, 4, "2024-03-01");
  LSplitTransactionsTable lines(store());
  char line[kShortTextSize];
  ASSERT_TRUE(AddSplitLine(lines, line, key.c_str(), -100, 0, ""));
  EXPECT_TRUE(DeleteSplitLine(lines, line));
  // The first delete left the row in place but no longer live, so a second delete or an update
  // finds nothing to change.
  EXPECT_FALSE(DeleteSplitLine(lines, line));
  EXPECT_FALSE(UpdateSplitLine(lines, line, key.c_str(), -50, 0, ""));
  LTransactionsTable transactions(store());
  EXPECT_TRUE(SetSplitFlag(transactions, key.c_str(), true));
  EXPECT_FALSE(SetSplitFlag(transactions, "999", true));
  Query(
      "CREATE TRIGGER NoSplitInsert BEFORE INSERT ON SplitTransactions BEGIN "
      "SELECT RAISE(ABORT, 'injected'); END");
  EXPECT_FALSE(AddSplitLine(lines, line, key.c_str(), -100, 0, ""));  // never reported as done
  // The buffer still held the key of the first line; a failed add empties it, so the old key
  // cannot pass for a new one.
  EXPECT_STREQ(line, "");
}

}  // namespace
