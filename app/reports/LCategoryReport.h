// The income and expenses report by category: its figures (the sums of
// the period's contributions by category, kind and asset flag), the
// totals of each category and the report laid out from them
// (LCategoryReport.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/reports/LContributionCopy.h"
#include "app/reports/LReport.h"

// The total of one category in the by-category report, kept in a list in
// name order.
struct LCategoryTotal {
  LCategoryTotal* pNext = nullptr;
  int nCategory = 0;
  char szName[kShortTextSize] = {};  // the category's display name
  int64_t nExpense = 0;
  int64_t nIncome = 0;
  const char* GetListName() const { return szName; }
};

// Inserts the total in case-insensitive name order, after equal names.
void InsertCategoryTotal(LList<LCategoryTotal>& list, LCategoryTotal* total);

// One sum of the by-category report's statement: the contributions of a
// category of one kind (deposit or not) in accounts of one asset flag.
struct LCategorySum {
  int nCategory = 0;
  bool bDeposit = false;
  bool bAssetAccount = false;
  int64_t nAmount = 0;
  int64_t nLines = 0;                // the contributions summed
  char szName[kShortTextSize] = {};  // the category's display name; empty: not live
};

// The by-category report's figures: its sums over the period, in category
// key order.
class LCategoryFigures : public LReportFigures {
 public:
  explicit LCategoryFigures(const LReportPeriod& period);
  bool Read(LAppSQLDatabase* store) override;

  char szFrom[kShortTextSize] = {};  // the period's first date, "YYYY-MM-DD"
  char szTo[kShortTextSize] = {};    // its last date
  // Read the period's rows in parts side by side, each over a connection
  // of its own (LReportContributions.h): for a reading over a connection
  // new to the book's pages; false reads them in one pass.
  bool bInParts = false;
  // The book's copy of its rows as it stood when the figures were made
  // (LContributionCopy.h): the rows are summed from it when it fits.
  report_building::ContributionCopyTicket copyTicket;
  std::vector<LCategorySum> sums;
};

class LCategoryReport : public LReport {
 public:
  const LReportPeriod* pPeriod;
  bool bDataChanged = false;  // a journal opened from the report changed data
  LList<LCategoryTotal> lstTotals;

  LCategoryReport(LProfile* profile, const LReportPeriod* period);
  bool GenerateRows() override;
  std::unique_ptr<LReportFigures> MakeFigures() const override;
  bool GenerateRowsFrom(const LReportFigures& figures) override;
  bool OpenRowDetail(void* ownerView, const LStringList& cells, const LReportRow* row) override;

  // Adds an amount of the category (a sum of contributions of one kind) to
  // its total, making the total under the display name when it is new (an
  // empty name: "Not categorized", at the end of the list). False when the
  // total would leave the 64-bit range (it is then as it was).
  bool AddAmount(int category, const char* displayName, bool deposit, bool assetAccount, int64_t amount);
  // A deposit into an asset account is income; any other kind is expense,
  // negated; a deposit into a liability account counts nowhere. False, the
  // total as it was, when it would leave the 64-bit range.
  static bool ClassifyAmount(LCategoryTotal& total, bool deposit, bool assetAccount, int64_t amount);
  void FreeTotals() { lstTotals.RemoveAll(); }
};

// The report's columns.
extern const LVColDynamicGlobal kCategoryReportColumns[];
