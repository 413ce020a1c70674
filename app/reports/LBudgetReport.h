// The budget against actual report (LBudgetReport.cpp).
#pragma once

#include <ctime>

#include "app/reports/LReport.h"

// Sections of the budget report.
constexpr int kBudgetSectionsAll = 0;
constexpr int kBudgetSectionsExpenses = 1;
constexpr int kBudgetSectionsIncomes = 2;
// Period types of the budget report.
constexpr int kBudgetPeriodMonthly = 0;
constexpr int kBudgetPeriodYearly = 1;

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
  void GenerateRows() override;
  bool OpenRowDetail(void*, const LStringList&, const LReportRow*) override { return RebuildOnDoubleClick(); }
};

// The report's columns.
extern const LVColDynamicGlobal kBudgetReportColumns[];
