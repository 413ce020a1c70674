// The budget against actual report: each category row of the budget with
// its planned amount beside the sum of the period's contributions
// (LReportContributions.h) in the budget's accounts, the variance and the
// percentage, expenses and incomes apart. The sums read only the period's
// rows of the budget's accounts, found through the account and date index,
// so that a month costs what its rows cost whatever the book holds.
#include <cstdint>
#include <unordered_map>

#include "app/reports/LBudgetReport.h"
#include "app/planning/LBudgets.h"
#include "app/reports/LReportContributions.h"
#include "datastore/LCategoryContributions.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"

using namespace report_building;

const LVColDynamicGlobal kBudgetReportColumns[] = {
    {"Category", 15, kColumnLeft, true},  {"Budget", 13, kColumnRight, false},    {"Actual", 13, kColumnRight, false},
    {"Variance", 10, kColumnRight, true}, {"Variance %", 10, kColumnRight, true}, {nullptr, 0, 0, false}};

namespace {

// Each category row of the budget (%d) in table order with its category
// (deleted ones included): key, planned amount, whether the book holds the
// category, its name, and whether it is an expense (as the budget pages
// tell: its Expense flag is 1 or empty, or it is missing).
constexpr const char* kBudgetRows =
    "SELECT b.CategoryID, b.Amount, c.ID IS NOT NULL, c.PayCategory, c.ID IS NULL OR "
    "IFNULL(CAST(c.Expense AS TEXT), '') IN ('1', '') FROM BudgetCategories b "
    "LEFT JOIN Categories c ON c.ID = b.CategoryID WHERE b.BudgetID = %d ORDER BY b.rowid";

// The contributions of the period in the budget's accounts, in one pass
// over the period's rows of each account, found through the account and
// date index (Account, Deleted, TransactionDate); a split transaction's
// live lines through their transaction's index. Each row: the category key
// and amount of a row that is no split transaction, or of one live line of
// a split one; a split transaction without live lines comes once, with
// NULL for both. Parameters: the budget (%d) and the period's dates (%Q,
// %Q); no other row of the table is read.
#define PW_BUDGET_SPLIT PW_CONTRIBUTION_FLAG("t.SplitTransaction") " != 0"
constexpr const char* kBudgetContributions =
    "SELECT CASE WHEN " PW_BUDGET_SPLIT " THEN CASE WHEN s.rowid IS NULL THEN NULL ELSE "
    PW_CONTRIBUTION_CATEGORY("s.Category") " END ELSE " PW_CONTRIBUTION_CATEGORY("t.Category") " END, "
    "CASE WHEN " PW_BUDGET_SPLIT " THEN s.Amount ELSE t.Amount END FROM Transactions t "
    "LEFT JOIN SplitTransactions s ON " PW_BUDGET_SPLIT " AND s.TransactionID = t.ID AND "
    PW_CONTRIBUTION_FLAG("s.Deleted") " = 0 "
    "WHERE t.Account IN (SELECT AccountID FROM BudgetAccounts WHERE BudgetID = %d) AND " PW_CONTRIBUTING_TRANSACTION;
#undef PW_BUDGET_SPLIT

}  // namespace

LBudgetFigures::LBudgetFigures(int budget, const char* from, const char* to) : nBudget(budget) {
  CopyStringBounded(szFrom, from, sizeof szFrom);
  CopyStringBounded(szTo, to, sizeof szTo);
}

bool LBudgetFigures::Read(LAppSQLDatabase* store) {
  lines.clear();
  bTooLarge = false;
  // The budget's rows, and the sums of their categories (several rows may
  // name one).
  std::vector<int64_t> keys;
  std::unordered_map<int64_t, int64_t> sums;
  {
    LSQLQuery q(store, StringPrintf(kBudgetRows, nBudget).c_str());
    for (; q.nColumns; q.Next()) {
      LBudgetLine& line = lines.emplace_back();
      keys.push_back(q.GetInt64(0, 0));
      sums.emplace(keys.back(), 0);
      line.nBudget = q.GetInt64(1, 0);
      if (q.GetInt64(2, 0) != 0) q.GetText(3, "", line.szName);
      line.bExpense = q.GetInt64(4, 1) != 0;
    }
    if (q.Failed()) return false;
  }
  if (lines.empty()) return true;

  LSQLQuery q(store, StringPrintf(kBudgetContributions, nBudget, szFrom, szTo).c_str());
  for (; q.nColumns; q.Next()) {
    if (q.GetType(0) == kSQLiteNull) continue;  // a split transaction without live lines
    const auto sum = sums.find(q.GetInt64(0, 0));
    if (sum == sums.end()) continue;
    // A sum out of the 64-bit range, as SQL's SUM fails on it: no figures.
    if (!AddTo(sum->second, q.GetInt64(1, 0))) {
      lines.clear();
      bTooLarge = true;
      return true;
    }
  }
  if (q.Failed()) return false;
  for (size_t i = 0; i < lines.size(); ++i) lines[i].nSum = sums[keys[i]];
  return true;
}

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

std::unique_ptr<LReportFigures> LBudgetReport::MakeFigures() const {
  return std::make_unique<LBudgetFigures>(nBudget, szStartDate, szEndDate);
}

bool LBudgetReport::GenerateRows() {
  LBudgetFigures figures(nBudget, szStartDate, szEndDate);
  return GenerateRowsReading(figures);
}

bool LBudgetReport::GenerateRowsFrom(const LReportFigures& read) {
  const auto& figures = static_cast<const LBudgetFigures&>(read);
  StartRows();
  if (figures.bTooLarge) return FailRows(LReportFault::kTooLarge);
  // Each row's figures, checked before any row is laid out: one out of the
  // 64-bit range leaves no rows.
  struct Shown {
    const LBudgetLine* line;
    int64_t budget, actual, variance;
  };
  std::vector<Shown> shown;
  for (const bool expense : {true, false}) {
    if (nSections == (expense ? kBudgetSectionsIncomes : kBudgetSectionsExpenses)) continue;
    for (const LBudgetLine& line : figures.lines) {
      if (line.bExpense != expense) continue;
      Shown row{&line, line.nBudget, line.nSum, 0};
      const bool fits =
          (nPeriodType != kBudgetPeriodYearly || !__builtin_mul_overflow(line.nBudget, 12, &row.budget)) &&
          (!expense || !__builtin_sub_overflow(0, line.nSum, &row.actual)) &&
          !(expense ? __builtin_add_overflow(row.budget, line.nSum, &row.variance)
                    : __builtin_sub_overflow(line.nSum, row.budget, &row.variance));
      if (!fits) return FailRows(LReportFault::kTooLarge);
      shown.push_back(row);
    }
  }

  char budget[kShortTextSize], actual[kShortTextSize], variance[kShortTextSize], percent[kShortTextSize];
  auto next = shown.begin();
  for (const bool expense : {true, false}) {
    if (nSections == (expense ? kBudgetSectionsIncomes : kBudgetSectionsExpenses)) continue;
    AddRow(5, kReportRowPlain, 0, 0, false, {expense ? "Expenses" : "Income", "", "", "", ""});
    for (; next != shown.end() && next->line->bExpense == expense; ++next) {
      Money(next->budget, budget);
      Money(next->actual, actual);
      Money(next->variance, variance);
      if (next->budget != 0) {
        char number[kShortTextSize];
        FormatNumberDouble(*pProfile, number, false,
                           (static_cast<double>(next->actual) / static_cast<double>(next->budget) - 1.0) * 100.0);
        SNPrintf(percent, sizeof percent, "%s%%", number);
      } else {
        CopyStringBounded(percent, "+", sizeof percent);
      }
      AddRow(5, kReportRowPlain, kIndentItem, 0, false, {next->line->szName, budget, actual, variance, percent});
      ++nCount;
    }
  }
  return true;
}
