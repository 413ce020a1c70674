// What the reports share: an empty period gives zero totals and no count in
// each report over the shared book, and the report rows' cells and styles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/reports/LReport.h"
#include "app/reports/LCategoryReport.h"
#include "app/reports/LPayeeReport.h"
#include "app/reports/LAccountActivityReport.h"
#include "tests/app/reports/ReportBook.h"

namespace {

using namespace pwtest::reports;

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
