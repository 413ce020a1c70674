// The budget against actual report: each category row of the budget with
// its planned amount beside the sum of the period's contributions
// (LReportContributions.h) in the budget's accounts, the variance and the
// percentage, expenses and incomes apart.
#include <algorithm>
#include <cstdint>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/planning/LBudgets.h"
#include "app/reports/LBudgetReport.h"
#include "app/reports/LReportContributions.h"
#include "app/transactions/LCategories.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"

using namespace report_building;

const LVColDynamicGlobal kBudgetReportColumns[] = {
    {"Category", 15, kColumnLeft, true},  {"Budget", 13, kColumnRight, false},    {"Actual", 13, kColumnRight, false},
    {"Variance", 10, kColumnRight, true}, {"Variance %", 10, kColumnRight, true}, {nullptr, 0, 0, false}};

namespace {

// Budget against actual: the accounts of the budget (its sums are those of
// the contributions in them, read as the category report reads them); then
// each category row of the budget in table order with its category
// (deleted ones included).
constexpr const char* kBudgetAccounts = "SELECT AccountID FROM BudgetAccounts WHERE BudgetID = %d";
constexpr const char* kBudgetRows =
    "SELECT b.CategoryID, b.Amount, c.ID IS NOT NULL, c.PayCategory FROM BudgetCategories b "
    "LEFT JOIN Categories c ON c.ID = b.CategoryID WHERE b.BudgetID = %d ORDER BY b.rowid";

}  // namespace

LBudgetReport::LBudgetReport(LProfile* profile, int budget, const LReportPeriod* period, int sections, int periodType)
    : LReport(profile, kBudgetReportColumns),
      nBudget(budget),
      tStart(period->tStart),
      tEnd(period->tEnd),
      nSections(sections),
      nPeriodType(periodType) {
  char key[kShortTextSize], name[kShortTextSize] = "";
  SNPrintf(key, sizeof key, "%d", budget);
  LBudgetsTable budgets(profile->pStore);
  LTransaction record;
  if (budgets.GetLiveRecord(record, key)) record.GetString("BudgetName", "", name);
  SNPrintf(szTitle, sizeof szTitle, "%s Report", name);
  FormatDate(tStart, szStartDate);
  FormatDate(tEnd, szEndDate);
  SetPeriodSubtitle(szStartDate, szEndDate);
}

void LBudgetReport::GenerateRows() {
  nCount = 0;
  struct Line {
    bool expense;
    LShortString name;
    int64_t budget;
    int64_t sum;
  };
  // The sum of each category over the contributions in the budget's
  // accounts.
  std::unordered_set<int64_t> accounts;
  for (LSQLQuery q(pProfile->pStore, StringPrintf(kBudgetAccounts, nBudget).c_str()); q.nColumns; q.Next())
    if (q.GetType(0) != kSQLiteNull) accounts.insert(q.GetInt64(0, 0));
  std::unordered_map<int64_t, int64_t> sums;
  ContributionSums contributions;
  if (!accounts.empty() && ReadContributionSums(pProfile->pStore, szStartDate, szEndDate, false, &contributions)) {
    // Read in key order, so that a sum that leaves the 64-bit range stops
    // at the same place every time.
    std::vector<std::pair<ContributionKey, ContributionSum>> ordered;
    for (const auto& entry : contributions)
      if (accounts.count(entry.first.account)) ordered.push_back(entry);
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) {
      return std::tie(a.first.account, a.first.category, a.first.deposit) <
             std::tie(b.first.account, b.first.category, b.first.deposit);
    });
    for (const auto& [key, contribution] : ordered)
      if (contribution.overflow || !AddTo(sums[key.category], contribution.amount)) break;
  }

  std::vector<Line> lines;
  LCategoriesTable categories(pProfile->pStore);
  for (LSQLQuery q(pProfile->pStore, StringPrintf(kBudgetRows, nBudget).c_str()); q.nColumns; q.Next()) {
    const auto sum = sums.find(q.GetInt64(0, 0));
    Line line{true, {}, q.GetInt64(1, 0), sum == sums.end() ? 0 : sum->second};
    if (q.GetInt64(2, 0) != 0) {
      q.GetText(3, "", line.name.szBuffer);
      char key[kShortTextSize];
      q.GetText(0, "", key);
      line.expense = IsExpense(categories, key);
    }
    if (nPeriodType == kBudgetPeriodYearly) line.budget *= 12;
    lines.push_back(line);
  }

  char budget[kShortTextSize], actual[kShortTextSize], variance[kShortTextSize], percent[kShortTextSize];
  for (const bool expense : {true, false}) {
    if (nSections == (expense ? kBudgetSectionsIncomes : kBudgetSectionsExpenses)) continue;
    AddRow(5, kReportRowPlain, 0, 0, false, {expense ? "Expenses" : "Income", "", "", "", ""});
    for (const Line& line : lines) {
      if (line.expense != expense) continue;
      const int64_t actualAmount = expense ? -line.sum : line.sum;
      const int64_t varianceAmount = expense ? line.budget + line.sum : line.sum - line.budget;
      Money(line.budget, budget);
      Money(actualAmount, actual);
      Money(varianceAmount, variance);
      if (line.budget != 0) {
        char number[kShortTextSize];
        FormatNumberDouble(*pProfile, number, false,
                           (static_cast<double>(actualAmount) / static_cast<double>(line.budget) - 1.0) * 100.0);
        SNPrintf(percent, sizeof percent, "%s%%", number);
      } else {
        CopyStringBounded(percent, "+", sizeof percent);
      }
      AddRow(5, kReportRowPlain, kIndentItem, 0, false, {line.name.szBuffer, budget, actual, variance, percent});
      ++nCount;
    }
  }
}
