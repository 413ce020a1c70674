// What the report dialogs and commands read of the book before a report is
// built: the live accounts and budgets their lists offer, the earliest year
// a budget report can cover, whether any budget exists, and the CSV option
// of the Misc "Options" row. Each is one small query; the dialogs and the
// report view run no SQL of their own.
#pragma once

#include <string>
#include <vector>

#include "datastore/LDocument.h"

// One entry of a list: a record's key and the name it shows.
struct LKeyedName {
  int nKey = 0;
  std::string strName;
};

// The live accounts (Deleted 0; an empty flag counts as deleted) in table
// order.
std::vector<LKeyedName> ListReportAccounts(LDataStore* store);
// The live budgets (an empty Deleted counts as live), by name without
// regard to case.
std::vector<LKeyedName> ListReportBudgets(LDataStore* store);
// Whether a live budget exists.
bool HasLiveBudget(LDataStore* store);
// The year of the earliest first transaction of the accounts of the budget
// (of every budget for key 0), but not later than the year of `now`; that
// year when none of its accounts has a transaction.
int GetBudgetReportFirstYear(LDataStore* store, int budget, time_t now);
// The Misc "Options" row asks for a UTF-8 byte-order mark at the start of
// CSV files (CSVBOMInclued; a missing value counts as no).
bool IsCSVByteOrderMarkWanted(LDataStore* store);
