// The activity report of one account (LAccountActivityReport.cpp).
#pragma once

#include "app/reports/LReport.h"

class LAccountActivityReport : public LReport {
 public:
  const LReportPeriod* pPeriod;
  int nAccount;

  LAccountActivityReport(LProfile* profile, const LReportPeriod* period, int account);
  bool GenerateRows() override;
  bool OpenRowDetail(void*, const LStringList&, const LReportRow*) override { return RebuildOnDoubleClick(); }

 private:
  bool bInvestment = false;  // the account's rows are investments
  bool bAsset = true;        // balances count amounts as they are
};

// The report's columns.
extern const LVColDynamicGlobal kAssetActivityColumns[];
extern const LVColDynamicGlobal kLiabilityActivityColumns[];
extern const LVColDynamicGlobal kInvestmentActivityColumns[];
