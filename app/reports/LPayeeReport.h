// The expense report by payee (LPayeeReport.cpp).
#pragma once

#include "app/reports/LReport.h"

class LPayeeReport : public LReport {
 public:
  const LReportPeriod* pPeriod;
  bool bDataChanged = false;  // a journal opened from the report changed data
  bool bExpandByAccounts;     // list each payee's amount per account below it

  LPayeeReport(LProfile* profile, const LReportPeriod* period, bool expandByAccounts);
  bool GenerateRows() override;
  bool OpenRowDetail(void* ownerView, const LStringList& cells, const LReportRow* row) override;
};

// The report's columns.
extern const LVColDynamicGlobal kPayeeReportColumns[];
