// The income and expenses report by category on the shared book: its rows
// and count equal the sqlite3 tool's grouped sums of the contributions over
// every period, the contributions read in one pass or in parts (every
// edge between two rows), the same figures as the category journal and the
// report's statements in SQL where the book holds odd values, and known
// figures of single months.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/reports/LCategoryReport.h"
#include "app/reports/LReportContributions.h"
#include "app/transactions/LJournalModel.h"
#include "datastore/LCategoryContributions.h"
#include "foundation/LThread.h"
#include "tests/app/reports/ReportBook.h"
#include "tests/support/ScopedAffinity.h"

namespace {

using namespace pwtest::reports;

TEST_F(Reports, ByCategoryEqualsTheSumsOfTheContributions) {
  for (const Period& p : kPeriods) {
    SCOPED_TRACE(p.from);
    // Name, income, expense of every category with a contribution, in name
    // order; categories without a name last.
    const auto sums = SplitLines(
        Sql(path, Fill(std::string(kContributions) +
                           "SELECT SUM(CASE WHEN TransactionType = 0 AND asset = 1 THEN Amount ELSE 0 END), "
                           "SUM(CASE WHEN IFNULL(TransactionType, -1) != 0 THEN -Amount ELSE 0 END), "
                           "CASE WHEN k.Category = 0 THEN 'Not categorized' WHEN c.Parent > 0 THEN "
                           "(SELECT PayCategory FROM Categories WHERE ID = c.Parent) || ' | ' || c.PayCategory "
                           "ELSE c.PayCategory END AS name FROM k "
                           "LEFT JOIN Categories c ON c.ID = k.Category AND c.Deleted = 0 WHERE accountDeleted = 0 "
                           "AND IFNULL(ReferencedAccount, 0) = 0 "
                           "GROUP BY k.Category ORDER BY name IS NULL, name COLLATE NOCASE, k.Category;",
                       p)),
        3);
    const int count = std::stoi(
        Sql(path, Fill(std::string(kContributions) +
                           "SELECT COUNT(*) FROM k WHERE accountDeleted = 0 AND IFNULL(ReferencedAccount, 0) = 0;",
                       p)));

    std::vector<std::string> income{"0|0|Income|"}, expense{"0|0|Expense|"};
    int64_t incomeTotal = 0, expenseTotal = 0;
    for (const auto& row : sums) {
      const std::string name = row[2].empty() ? "Not categorized" : row[2];
      const int64_t in = std::stoll(row[0]), out = std::stoll(row[1]);
      if (in) income.push_back("5|0|" + name + "||" + Money(in));
      if (out) expense.push_back("5|0|" + name + "|" + Money(out) + "|");
      incomeTotal += in;
      expenseTotal += out;
    }
    income.push_back("5|0|Income Total:||" + Money(incomeTotal));
    expense.push_back("5|0|Expense Total:|" + Money(expenseTotal) + "|");
    income.insert(income.end(), expense.begin(), expense.end());

    const LReportPeriod period = MakePeriod(p);
    for (const PartsCase& parts : PartsCases()) {
      SCOPED_TRACE(std::to_string(parts.parts) + (parts.apartFail ? " parts, apart failing" : " parts"));
      report_building::SetContributionPartsForTesting(parts.parts, parts.apartFail);
      LCategoryReport report(&profile, &period);
      EXPECT_TRUE(report.GenerateRows());
      EXPECT_EQ(RowTexts(report), income);
      EXPECT_EQ(report.nCount, count);
      // The totals carry the rule above their amount.
      int styled = 0;
      for (const LReportRow* row = report.lstRows.pHead; row; row = row->pNext)
        for (const LReportCell* cell = row->lstCells.pHead; cell; cell = cell->pNext)
          styled += cell->nStyle == kCellRuleAbove;
      EXPECT_EQ(styled, 2);
    }
  }
}

// A category's figures: the deposits into asset accounts, the other
// types' negated amounts and the rows summed.
struct CategoryFigures {
  int64_t income = 0;
  int64_t expense = 0;
  int64_t lines = 0;
  bool operator==(const CategoryFigures&) const = default;
};
using FiguresByCategory = std::map<int64_t, CategoryFigures>;

void PrintTo(const CategoryFigures& f, std::ostream* out) { *out << f.income << "/" << f.expense << "/" << f.lines; }

// The contributions summed by category key in one grouped statement made
// of the report's own conditions (two %Q, the period's dates, twice over).
constexpr const char* kGroupedContributions =
    "SELECT c, SUM(CASE WHEN d = 1 AND asset THEN amount ELSE 0 END), SUM(CASE WHEN d = 0 THEN -amount ELSE 0 END), "
    "SUM(CASE WHEN d = 1 AND NOT asset THEN 0 ELSE 1 END) AS lines FROM (SELECT "
    PW_CONTRIBUTION_CATEGORY("t.Category") " AS c, IFNULL(t.TransactionType = 0, 0) AS d, t.Amount AS amount, "
    PW_CONTRIBUTION_ASSET " AS asset FROM Transactions t " PW_CONTRIBUTION_ACCOUNT("t") " WHERE "
    PW_CONTRIBUTING_TRANSACTION " AND " PW_CONTRIBUTION_FLAG("t.SplitTransaction") " = 0 UNION ALL SELECT "
    PW_CONTRIBUTION_CATEGORY("s.Category") ", IFNULL(t.TransactionType = 0, 0), s.Amount, " PW_CONTRIBUTION_ASSET
    " FROM Transactions t JOIN SplitTransactions s ON s.TransactionID = t.ID " PW_CONTRIBUTION_ACCOUNT("t") " WHERE "
    PW_CONTRIBUTING_TRANSACTION " AND " PW_CONTRIBUTION_FLAG("t.SplitTransaction") " != 0 AND "
    PW_CONTRIBUTION_FLAG("s.Deleted") " = 0) GROUP BY c HAVING lines > 0 ORDER BY c;";

// Values of another kind than their columns are meant to hold (text, real
// numbers and blobs in the flag and key columns, dates that are no plain
// date text): the report sums exactly the rows its journals list and the
// statements in SQL count, read in one pass or in parts.
TEST_F(Reports, ByCategoryReadsOddValuesAsItsJournalsAndStatementsDo) {
  const std::string split = Add(kChecking, -4400, 0, 0, fuel, "2024-03-12", 4, true);
  AddLine(split, -4000, groceries, false);
  AddLine(split, -400, fuel, false);
  const std::string fuelText = " " + std::to_string(fuel) + "x";
  struct Odd {
    const char* column;
    std::string value;   // an SQL expression
    const char* stored;  // its type as stored
  };
  for (const Odd& odd : std::vector<Odd>{{"Void", "'1x'", "text"},
                                         {"Void", "'x'", "text"},
                                         {"Void", "0.5", "real"},
                                         {"Void", "x'31'", "blob"},
                                         {"ReferencedAccount", "''", "text"},
                                         {"ReferencedAccount", "3.5", "real"},
                                         {"Category", "'" + fuelText + "'", "text"},
                                         {"Category", "-2.5", "real"},
                                         {"Category", "CAST('" + std::to_string(salary) + "' AS BLOB)", "blob"},
                                         {"TransactionType", "'0x'", "text"},
                                         {"TransactionType", "0.25", "real"},
                                         {"SplitTransaction", "0.5", "real"},
                                         {"Deleted", "2.0", "integer"},
                                         {"Deleted", "0.0", "integer"},
                                         {"Deleted", "'0x'", "text"},
                                         {"TransactionDate", "NULL", "null"},
                                         {"TransactionDate", "CAST('2024-03-10' AS BLOB)", "blob"},
                                         {"TransactionDate", "20240310", "text"},
                                         {"TransactionDate", "'2024-03-31 12:00'", "text"},
                                         {"TransactionDate", "'2024-12-31' || char(0)", "text"}}) {
    SCOPED_TRACE(std::string(odd.column) + " " + odd.value);
    const std::string key = Add(kChecking, 1000 + static_cast<int64_t>(odd.value.size()), 0, 0, groceries, "2024-03-15",
                                odd.column == std::string("TransactionType") ? 0 : 4);
    const std::string where = " WHERE ID = " + key;
    ASSERT_TRUE(
        store()->Exec(("UPDATE Transactions SET " + std::string(odd.column) + " = " + odd.value + where).c_str()));
    EXPECT_EQ(Sql(path, "SELECT typeof(" + std::string(odd.column) + ") FROM Transactions" + where + ";"), odd.stored);
  }
  // A split transaction by a text flag; a split line by a text category.
  ASSERT_TRUE(store()->Exec(("UPDATE Transactions SET SplitTransaction = '1x' WHERE ID = " + split).c_str()));
  ASSERT_TRUE(store()->Exec(("UPDATE SplitTransactions SET Category = '" + fuelText +
                             "' WHERE TransactionID = " + split + " AND Amount = -400")
                                .c_str()));

  for (const Period& p : kPeriods) {
    SCOPED_TRACE(p.from);
    FiguresByCategory statement;
    for (const auto& row :
         SplitLines(Sql(path, StringPrintf(kGroupedContributions, p.from, p.to, p.from, p.to).c_str())))
      statement[std::stoll(row[0])] = {std::stoll(row[1]), std::stoll(row[2]), std::stoll(row[3])};
    FiguresByCategory journals;
    for (const auto& [category, figures] : statement) {
      LJournalModel journal(&profile);
      ASSERT_TRUE(journal.LoadCategory(static_cast<int>(category), p.from, p.to, kJournalBoth));
      for (int i = 0; i < journal.RowCount(); ++i) {
        CategoryFigures& f = journals[category];
        (journal.Row(i).bPayment ? f.expense : f.income) += journal.Row(i).nAmount;
        ++f.lines;
      }
    }
    EXPECT_EQ(journals, statement);

    const LReportPeriod period = MakePeriod(p);
    for (const PartsCase& parts : PartsCases()) {
      SCOPED_TRACE(std::to_string(parts.parts) + (parts.apartFail ? " parts, apart failing" : " parts"));
      report_building::SetContributionPartsForTesting(parts.parts, parts.apartFail);
      LCategoryFigures figures(period);
      figures.bInParts = true;
      ASSERT_TRUE(figures.Read(store()));
      FiguresByCategory report;
      for (const LCategorySum& sum : figures.sums) {
        if (sum.bDeposit && !sum.bAssetAccount) continue;  // no income of the book
        CategoryFigures& f = report[sum.nCategory];
        (sum.bDeposit ? f.income : f.expense) += sum.bDeposit ? sum.nAmount : -sum.nAmount;
        f.lines += sum.nLines;
      }
      EXPECT_EQ(report, statement);
    }
  }
}

// Rows keyed at both ends of the 64-bit rowids count once, read in one
// pass or in parts.
TEST_F(Reports, ByCategoryCountsRowsKeyedAtBothEndsOfTheRowids) {
  const std::string low = Add(kChecking, 700, 0, 0, fuel, "2024-03-10", 0);
  const std::string high = Add(kChecking, -300, 0, 0, fuel, "2024-03-11", 4);
  const LReportPeriod march = MakePeriod({"2024-03-01", "2024-03-31"});
  LCategoryReport before(&profile, &march);
  EXPECT_TRUE(before.GenerateRows());
  ASSERT_TRUE(store()->Exec(("UPDATE Transactions SET rowid = -9223372036854775808 WHERE rowid = " + low).c_str()));
  ASSERT_TRUE(store()->Exec(("UPDATE Transactions SET rowid = 9223372036854775807 WHERE rowid = " + high).c_str()));
  for (int parts : {0, 1, 2, 3, 4}) {
    SCOPED_TRACE(std::to_string(parts) + " parts");
    report_building::SetContributionPartsForTesting(parts, false);
    LCategoryReport report(&profile, &march);
    EXPECT_TRUE(report.GenerateRows());
    EXPECT_EQ(RowTexts(report), RowTexts(before));
    EXPECT_EQ(report.nCount, before.nCount);
  }
}

// A table long enough for four parts is read in no more parts than the
// cores the program may use: one or two when taskset (here the thread's own
// affinity) allows one or two CPUs of a larger machine.
TEST_F(Reports, ByCategoryReadsInNoMorePartsThanUsableCores) {
  ASSERT_TRUE(
      store()->Exec("UPDATE Transactions SET rowid = 400000 WHERE rowid = (SELECT MAX(rowid) FROM "
                    "Transactions)"));
  report_building::ContributionSums whole;
  ASSERT_TRUE(report_building::ReadContributionSums(store(), "2024-01-01", "2024-12-31", false, &whole));
  pwtest::ScopedAffinity affinity;
  for (int cpus : {1, 2}) {
    SCOPED_TRACE(cpus);
    if (cpus > affinity.Allowed()) GTEST_SKIP() << "the test runs on fewer CPUs";
    ASSERT_TRUE(affinity.Narrow(cpus));
    report_building::ContributionSums sums;
    ASSERT_TRUE(report_building::ReadContributionSums(store(), "2024-01-01", "2024-12-31", true, &sums));
    EXPECT_EQ(report_building::LastContributionPartsForTesting(), static_cast<int>(UsableCoreCount()));
    EXPECT_LE(report_building::LastContributionPartsForTesting(), cpus);
    EXPECT_EQ(sums.size(), whole.size());
  }
}

TEST_F(Reports, ByCategoryKnownFigures) {
  const LReportPeriod january = MakePeriod({"2024-01-01", "2024-01-31"});
  LCategoryReport report(&profile, &january);
  EXPECT_TRUE(report.GenerateRows());
  // A deposit of 100.00 and purchases of 40.00 and 12.00 (the card) in one
  // category; the salary; nothing from December or February.
  EXPECT_EQ(RowTexts(report),
            (std::vector<std::string>{"0|0|Income|", "5|0|Groceries||$100.00", "5|0|Salary||$1,000.00",
                                      "5|0|Income Total:||$1,100.00", "0|0|Expense|", "5|0|Groceries|$52.00|",
                                      "5|0|Expense Total:|$52.00|"}));
  EXPECT_EQ(report.nCount, 4);
  EXPECT_STREQ(report.szTitle, "Income/Expenses Report By Category");
  EXPECT_EQ(report.pColumns, kCategoryReportColumns);

  // The split purchase counts by its two live lines; its own category and
  // the deleted line do not.
  const LReportPeriod february = MakePeriod({"2024-02-01", "2024-02-29"});
  LCategoryReport split(&profile, &february);
  EXPECT_TRUE(split.GenerateRows());
  EXPECT_EQ(RowTexts(split),
            (std::vector<std::string>{"0|0|Income|", "5|0|Income Total:||$0.00", "0|0|Expense|", "5|0|Fuel|$30.00|",
                                      "5|0|Groceries|$60.00|", "5|0|Expense Total:|$90.00|"}));
  EXPECT_EQ(split.nCount, 2);

  // The transfer of 200.00 from checking to the card in June moves money
  // within the book: no income and no expense, in its category or any other.
  const LReportPeriod june = MakePeriod({"2024-06-01", "2024-06-30"});
  LCategoryReport transfer(&profile, &june);
  EXPECT_TRUE(transfer.GenerateRows());
  EXPECT_EQ(RowTexts(transfer), (std::vector<std::string>{"0|0|Income|", "5|0|Income Total:||$0.00", "0|0|Expense|",
                                                          "5|0|Expense Total:|$0.00|"}));
  EXPECT_EQ(transfer.nCount, 0);
}

}  // namespace
