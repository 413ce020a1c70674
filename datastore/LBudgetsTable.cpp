// The Budgets table and the two tables of each budget's rows
// (LBudgetsTable.h).
#include "datastore/LBudgetsTable.h"

#include "datastore/LSQLDatabase.h"

bool LBudgetsTable::GetLiveRecord(LTransaction& record, const char* key) {
  return GetLiveRecordOf(record, key, false, false);
}

bool LBudgetAccountsTable::DeleteByBudget(int budgetId) {
  return ExecFormattedSQL(pStore, "DELETE FROM BudgetAccounts WHERE BudgetID = %d", budgetId);
}

bool LBudgetCategoriesTable::DeleteByBudget(int budgetId) {
  return ExecFormattedSQL(pStore, "DELETE FROM BudgetCategories WHERE BudgetID = %d", budgetId);
}
