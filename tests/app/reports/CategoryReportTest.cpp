// The income and expenses report by category on the shared book: its rows
// and count equal the sqlite3 tool's grouped sums of the contributions over
// every period, the contributions read in one pass or in parts (every
// edge between two rows), and known figures of single months.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/reports/LCategoryReport.h"
#include "app/reports/LReportContributions.h"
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
