// The budget against actual report (LBudgetReport.cpp): its figures, read
// through any connection (the report window's reader reads them on a
// worker), and the report laid out from them.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

#include "app/reports/LReport.h"

// Sections of the budget report.
constexpr int kBudgetSectionsAll = 0;
constexpr int kBudgetSectionsExpenses = 1;
constexpr int kBudgetSectionsIncomes = 2;
// Period types of the budget report.
constexpr int kBudgetPeriodMonthly = 0;
constexpr int kBudgetPeriodYearly = 1;

// One category row of the budget with its actual sum over the period.
struct LBudgetLine {
  bool bExpense = true;              // an expense category (or one the book lacks)
  char szName[kShortTextSize] = {};  // the category's own name, deleted ones too; empty when the book lacks it
  int64_t nBudget = 0;               // the planned amount of one month, as stored
  int64_t nSum = 0;                  // the sum of the period's contributions of the category in the budget's accounts
};

// The budget report's figures: the budget's category rows in table order
// with their sums over the period, read from the period's rows of the
// budget's accounts alone (through the account and date index).
class LBudgetFigures : public LReportFigures {
 public:
  LBudgetFigures(int budget, const char* from, const char* to);
  bool Read(LAppSQLDatabase* store) override;

  int nBudget;
  char szFrom[kShortTextSize] = {};  // the period's first date, "YYYY-MM-DD"
  char szTo[kShortTextSize] = {};    // its last date
  std::vector<LBudgetLine> lines;
};

class LBudgetReport : public LReport {
 public:
  int nBudget;
  time_t tStart;
  time_t tEnd;
  int nSections;                          // kBudgetSections...
  int nPeriodType;                        // kBudgetPeriod...: a yearly budget is twelve monthly ones
  char szStartDate[kShortTextSize] = {};  // "YYYY-MM-DD"
  char szEndDate[kShortTextSize] = {};

  LBudgetReport(LProfile* profile, int budget, const LReportPeriod* period, int sections, int periodType);
  bool GenerateRows() override;
  std::unique_ptr<LReportFigures> MakeFigures() const override;
  bool GenerateRowsFrom(const LReportFigures& figures) override;
  bool OpenRowDetail(void*, const LStringList&, const LReportRow*) override { return RebuildOnDoubleClick(); }
};

// The report's columns.
extern const LVColDynamicGlobal kBudgetReportColumns[];
