// What the reports share: an empty period gives zero totals and no count in
// each report over the shared book; a report whose statement fails or
// whose sum leaves the 64-bit range says so and keeps no rows; and the
// report rows' cells and styles.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/reports/LReport.h"
#include "app/reports/LCategoryReport.h"
#include "app/reports/LPayeeReport.h"
#include "app/reports/LAccountActivityReport.h"
#include "app/reports/LBudgetReport.h"
#include "tests/app/reports/ReportBook.h"

namespace {

using namespace pwtest::reports;

// The reports over the shared book: the four, and the budget report of a
// yearly budget.
enum class Kind { kCategory, kPayee, kActivity, kBudget, kYearlyBudget };

class CutReports : public Reports {
 protected:
  std::unique_ptr<LReport> Make(Kind kind, const LReportPeriod* period) {
    switch (kind) {
      case Kind::kCategory:
        return std::make_unique<LCategoryReport>(&profile, period);
      case Kind::kPayee:
        return std::make_unique<LPayeeReport>(&profile, period, true);
      case Kind::kActivity:
        return std::make_unique<LAccountActivityReport>(&profile, period, kChecking);
      case Kind::kBudget:
      case Kind::kYearlyBudget:
        break;
    }
    return std::make_unique<LBudgetReport>(&profile, budget, period, kBudgetSectionsAll,
                                           kind == Kind::kBudget ? kBudgetPeriodMonthly : kBudgetPeriodYearly);
  }
  // The report is cut short for the fault: no rows, no count.
  void ExpectCut(Kind kind, const LReportPeriod& period, LReportFault fault) {
    SCOPED_TRACE(static_cast<int>(kind));
    const std::unique_ptr<LReport> report = Make(kind, &period);
    EXPECT_FALSE(report->GenerateRows());
    EXPECT_EQ(report->nFault, fault);
    EXPECT_EQ(report->lstRows.pHead, nullptr);
    EXPECT_EQ(report->nCount, 0);
  }
  void ExpectWhole(Kind kind, const LReportPeriod& period) {
    SCOPED_TRACE(static_cast<int>(kind));
    const std::unique_ptr<LReport> report = Make(kind, &period);
    EXPECT_TRUE(report->GenerateRows());
    EXPECT_EQ(report->nFault, LReportFault::kNone);
    EXPECT_NE(report->lstRows.pHead, nullptr);
    EXPECT_GT(report->nCount, 0);
  }
};

// A table a report reads after it has read part of its figures is gone (a
// statement fails half-way): each report says the book could not be read
// and keeps no rows; with the table back it is whole again.
TEST_F(CutReports, AFailingStatementCutsTheReportShort) {
  const LReportPeriod year = MakePeriod({"2024-01-01", "2024-12-31"});
  struct Case {
    Kind kind;
    const char* table;  // read after the sums (the category names, payee names, split lines)
  };
  for (const Case& c : {Case{Kind::kCategory, "Categories"}, Case{Kind::kPayee, "PayAccounts"},
                        Case{Kind::kActivity, "Categories"}, Case{Kind::kBudget, "SplitTransactions"}}) {
    SCOPED_TRACE(c.table);
    ASSERT_TRUE(store()->Exec((std::string("ALTER TABLE ") + c.table + " RENAME TO Gone").c_str()));
    ExpectCut(c.kind, year, LReportFault::kUnreadable);
    ASSERT_TRUE(store()->Exec((std::string("ALTER TABLE Gone RENAME TO ") + c.table).c_str()));
    ExpectWhole(c.kind, year);
  }
}

// Amounts near the 64-bit limit: a report whose sum (in SQL too) or whose
// total, balance or yearly plan leaves the range says the figure is too
// large and keeps no rows; the others stay whole.
TEST_F(CutReports, ASumOutOfRangeCutsTheReportShort) {
  const LReportPeriod march = MakePeriod({"2026-03-01", "2026-03-31"});
  const int acme = Payee("Acme"), bob = Payee("bob");
  struct Case {
    const char* what;
    std::function<void()> write;
    std::vector<Kind> cut, whole;
  };
  const std::vector<Case> cases = {
      {"two salaries out of range together",
       [&] {
         Add(kChecking, 5000000000000000000, acme, 0, salary, "2026-03-01", 0);
         Add(kChecking, 5000000000000000000, acme, 0, salary, "2026-03-02", 0);
       },
       {Kind::kCategory, Kind::kPayee, Kind::kActivity, Kind::kBudget},
       {}},
      {"two categories whose income total and balance are out of range",
       [&] {
         Add(kChecking, 5000000000000000000, acme, 0, salary, "2026-03-01", 0);
         Add(kChecking, 5000000000000000000, bob, 0, groceries, "2026-03-02", 0);
       },
       {Kind::kCategory, Kind::kActivity},
       {Kind::kPayee, Kind::kBudget}},
      {"a yearly plan out of range",
       [&] {
         Add(kChecking, 100, acme, 0, salary, "2026-03-01", 0);
         ASSERT_TRUE(store()->Exec(
             ("UPDATE BudgetCategories SET Amount = 1000000000000000000 WHERE CategoryID = " + std::to_string(salary))
                 .c_str()));
       },
       {Kind::kYearlyBudget},
       {Kind::kBudget, Kind::kCategory, Kind::kPayee, Kind::kActivity}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(store()->Exec("DELETE FROM Transactions WHERE TransactionDate >= '2026-01-01'"));
    c.write();
    for (Kind kind : c.cut) ExpectCut(kind, march, LReportFault::kTooLarge);
    for (Kind kind : c.whole) ExpectWhole(kind, march);
  }
  // The sqlite3 tool's sum of the first case's salaries fails as well.
  ASSERT_TRUE(store()->Exec("DELETE FROM Transactions WHERE TransactionDate >= '2026-01-01'"));
  cases[0].write();
  int status = 0;
  pwtest::SqlTool(path, "SELECT SUM(Amount) FROM Transactions WHERE TransactionDate >= '2026-03-01';", &status);
  EXPECT_NE(status, 0);
}

TEST_F(Reports, EmptyPeriodGivesZeroTotalsAndNoCount) {
  const LReportPeriod empty = MakePeriod({"2030-01-01", "2030-01-31"});
  LCategoryReport category(&profile, &empty);
  EXPECT_TRUE(category.GenerateRows());
  EXPECT_EQ(RowTexts(category), (std::vector<std::string>{"0|0|Income|", "5|0|Income Total:||$0.00", "0|0|Expense|",
                                                          "5|0|Expense Total:|$0.00|"}));
  LPayeeReport payee(&profile, &empty, true);
  EXPECT_TRUE(payee.GenerateRows());
  EXPECT_EQ(RowTexts(payee), (std::vector<std::string>{"0|0|Income Payees||", "0|0|||", "0|0|Expense Payees||"}));
  LAccountActivityReport activity(&profile, &empty, kChecking);
  EXPECT_TRUE(activity.GenerateRows());
  EXPECT_EQ(activity.lstRows.pHead, nullptr);
  EXPECT_EQ(category.nCount + payee.nCount + activity.nCount, 0);
  EXPECT_EQ(std::string(category.szSubtitle).rfind("Period: ", 0), 0u);
}

TEST(ReportRows, AddRowStylesAndFree) {
  LProfile profile;
  LReportPeriod period;
  struct Plain : LReport {
    explicit Plain(LProfile* p) : LReport(p, kPayeeReportColumns) {}
    bool GenerateRows() override { return true; }
  } report(&profile);
  (void)period;
  LReportRow* row = report.AddRow(3, kReportRowPlain, 1, 0, false, {"a", "b"});
  report.AddRow(1, kReportRowActivity, 0, 0, true, {"c", "ignored"});
  row->SetCellStyle(1, kCellRuleAbove);
  row->SetCellStyle(3, kCellUnderline);  // past the last cell: no change
  EXPECT_EQ(RowTexts(report), (std::vector<std::string>{"1|0|a|b|", "0|5|c"}));
  EXPECT_EQ(row->lstCells.pHead->pNext->nStyle, kCellRuleAbove);
  EXPECT_EQ(row->lstCells.pHead->pNext->pNext->nStyle, 0);
  EXPECT_EQ(row->pOwner, &report.lstRows);
  FreeReportRows(report.lstRows);
  EXPECT_EQ(report.lstRows.pHead, nullptr);
  report.AddRow(1, kReportRowPlain, 0, 0, false, {"again"});
  EXPECT_EQ(RowTexts(report), std::vector<std::string>{"0|0|again"});
  EXPECT_TRUE(report.OpenRowDetail(nullptr, LStringList(), nullptr));
}

}  // namespace
