// The Budgets table and the two tables of each budget's accounts and
// categories.
#pragma once

#include "datastore/LAppTable.h"

class LBudgetsTable : public LAppTable {
 public:
  explicit LBudgetsTable(LDataStore* store) : LAppTable(store, "Budgets") {}

  // A budget counts as live unless its Deleted flag is set.
  bool GetLiveRecord(LTransaction& record, const char* key);
};

// The rows of these two tables belong to one budget each and are removed
// with it.
class LBudgetAccountsTable : public LAppTable {
 public:
  explicit LBudgetAccountsTable(LDataStore* store) : LAppTable(store, "BudgetAccounts") {}
  bool DeleteByBudget(int budgetId);
};

class LBudgetCategoriesTable : public LAppTable {
 public:
  explicit LBudgetCategoriesTable(LDataStore* store) : LAppTable(store, "BudgetCategories") {}
  bool DeleteByBudget(int budgetId);
};
