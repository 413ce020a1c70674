// The budget against actual report on the shared book: its rows equal the
// sqlite3 tool's sums of the contributions in the budget's accounts over
// every period (a month without rows and one with rows on either side among
// them), section and period type, its figures read by the report itself or
// on a connection of their own (as the report window's reader reads them);
// a month's report reads no row outside the month; and the known figures
// of a year.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/reports/LBudgetReport.h"
#include "foundation/LTaskContext.h"
#include "tests/app/reports/ReportBook.h"

namespace {

using namespace pwtest::reports;

TEST_F(Reports, BudgetAgainstActualSkipsVoidsAndTransfersAndCountsSplitLines) {
  // A connection of its own, read-only, as the report window's reader opens.
  LDataStore apart(kNoOpen);
  ASSERT_TRUE(apart.Open(path.c_str(), true));
  std::vector<Period> periods(std::begin(kPeriods), std::end(kPeriods));
  // A month without rows amid the book's, and a month of one row with rows
  // before and after it.
  periods.push_back({"2024-04-01", "2024-04-30"});
  periods.push_back({"2024-08-01", "2024-08-31"});
  for (const Period& p : periods) {
    for (int type : {kBudgetPeriodMonthly, kBudgetPeriodYearly}) {
      for (int sections : {kBudgetSectionsAll, kBudgetSectionsExpenses, kBudgetSectionsIncomes}) {
        SCOPED_TRACE(std::string(p.from) + " " + std::to_string(type) + std::to_string(sections));
        const auto rows = SplitLines(
            Sql(path, Fill(std::string(kContributions) +
                               "SELECT IFNULL(c.PayCategory, ''), IFNULL(c.Expense, 1), b.Amount, IFNULL((SELECT "
                               "SUM(Amount) FROM k WHERE k.Category = b.CategoryID AND k.ReferencedAccount = 0 AND "
                               "k.Account IN (SELECT AccountID FROM BudgetAccounts WHERE BudgetID = b.BudgetID)), 0) "
                               "FROM BudgetCategories b LEFT JOIN Categories c ON c.ID = b.CategoryID WHERE "
                               "b.BudgetID = " +
                               std::to_string(budget) + " ORDER BY b.ID;",
                           p)));
        std::vector<std::string> expected;
        int count = 0;
        for (int expense = 1; expense >= 0; --expense) {
          if (sections == (expense ? kBudgetSectionsIncomes : kBudgetSectionsExpenses)) continue;
          expected.push_back(expense ? "0|0|Expenses||||" : "0|0|Income||||");
          for (const auto& row : rows) {
            if ((row[1] != "0") != (expense == 1)) continue;
            const int64_t planned = std::stoll(row[2]) * (type == kBudgetPeriodYearly ? 12 : 1);
            const int64_t sum = std::stoll(row[3]);
            const int64_t actual = expense ? -sum : sum;
            char percent[kShortTextSize] = "+";
            if (planned) {
              char number[kShortTextSize];
              FormatNumberDouble(profile, number, false,
                                 (static_cast<double>(actual) / static_cast<double>(planned) - 1) * 100);
              SNPrintf(percent, sizeof percent, "%s%%", number);
            }
            expected.push_back("5|0|" + row[0] + "|" + Money(planned) + "|" + Money(actual) + "|" +
                               Money(expense ? planned + sum : sum - planned) + "|" + percent);
            ++count;
          }
        }
        const LReportPeriod period = MakePeriod(p);
        for (const bool ownConnection : {false, true}) {
          SCOPED_TRACE(ownConnection ? "read apart" : "read by the report");
          LBudgetReport report(&profile, budget, &period, sections, type);
          if (ownConnection) {
            const std::unique_ptr<LReportFigures> figures = report.MakeFigures();
            ASSERT_NE(figures, nullptr);
            ASSERT_TRUE(figures->Read(&apart));
            EXPECT_TRUE(report.GenerateRowsFrom(*figures));
          } else {
            EXPECT_TRUE(report.GenerateRows());
          }
          EXPECT_EQ(RowTexts(report), expected);
          EXPECT_EQ(report.nCount, count);
        }
      }
    }
  }
}

// The budget report of a month reads that month's rows and no others: the
// work its statements do (counted by the connection's progress checks, one
// per 20,000 steps of SQLite's machine) is the same after 30,000 rows of
// another year were added to a budget account as before, and so are its
// rows.
TEST_F(Reports, BudgetOfAMonthReadsOnlyThatMonthsRows) {
  struct CountingChecks : LSimpleTaskContext {
    int checks = 0;
    bool IsStopRequested() override {
      ++checks;
      return false;
    }
  };
  const LReportPeriod january = MakePeriod({"2024-01-01", "2024-01-31"});
  auto readJanuary = [&](int* checks) {
    LBudgetReport report(&profile, budget, &january, kBudgetSectionsAll, kBudgetPeriodMonthly);
    CountingChecks counting;
    store()->StopStatementsWhen(&counting);
    EXPECT_TRUE(report.GenerateRows());
    store()->StopStatementsWhen(nullptr);
    *checks = counting.checks;
    return RowTexts(report);
  };
  int before = 0, after = 0;
  const std::vector<std::string> rows = readJanuary(&before);
  ASSERT_TRUE(store()->Exec(
      ("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) INSERT INTO Transactions "
       "(ID, Account, Amount, PayAccount, Category, TransactionDate, TransactionType, Deleted, Void, "
       "ReferencedAccount, SplitTransaction) SELECT 100000 + i, " +
       std::to_string(kChecking) + ", -100, 0, " + std::to_string(groceries) + ", '2019-06-15', 4, 0, 0, 0, 0 FROM n")
          .c_str()));
  EXPECT_EQ(readJanuary(&after), rows);
  EXPECT_EQ(after, before);
  // The rows of 2019 do count in their own year.
  const LReportPeriod year2019 = MakePeriod({"2019-01-01", "2019-12-31"});
  LBudgetReport report(&profile, budget, &year2019, kBudgetSectionsAll, kBudgetPeriodMonthly);
  EXPECT_TRUE(report.GenerateRows());
  const std::vector<std::string> year = RowTexts(report);
  ASSERT_GT(year.size(), 1u);
  EXPECT_EQ(year[1].rfind("5|0|Groceries|$50.00|" + Money(3000000) + "|", 0), 0u) << year[1];
}

TEST_F(Reports, BudgetKnownFigures) {
  const LReportPeriod year = MakePeriod({"2024-01-01", "2024-12-31"});
  LBudgetReport report(&profile, budget, &year, kBudgetSectionsAll, kBudgetPeriodMonthly);
  EXPECT_STREQ(report.szTitle, "Home Report");
  EXPECT_TRUE(report.GenerateRows());
  // Groceries: purchases 40.00 + 12.00 and the split line 60.00, less the
  // deposits 100.00 and 50.00; not the void 70.00, the deleted 80.00 or the
  // transfer 200.00. Fuel: the split line 30.00 less a refund of 30.00. The
  // deleted category keeps its name; a missing one is an expense without
  // one.
  EXPECT_EQ(RowTexts(report),
            (std::vector<std::string>{"0|0|Expenses||||", "5|0|Groceries|$50.00|-$38.00|$88.00|-176%",
                                      "5|0|Fuel|$0.00|$0.00|$0.00|+", "5|0|Repairs|$20.00|$0.00|$20.00|-100%",
                                      "5|0||$1.00|$0.00|$1.00|-100%", "5|0|Gone|$7.00|$0.00|$7.00|-100%",
                                      "0|0|Income||||", "5|0|Salary|$900.00|$1,000.00|$100.00|11.11%"}));
  EXPECT_EQ(report.nCount, 6);
}

}  // namespace
