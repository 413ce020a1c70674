// The rows the budget windows show, read from the book: the live budgets of
// the Budgets window, the accounts of a budget's accounts page and the
// categories with their monthly amounts of its income and expenses pages,
// and the stored monthly totals. Reading only; the writes are LBudgets.h's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/planning/LBudgets.h"

// One live budget of the Budgets window.
struct LBudgetListRow {
  int64_t nKey = 0;
  std::string strName;
};

// The live budgets (a missing or empty Deleted counts as live) in table
// order; false when they could not all be read.
bool ReadBudgetListRows(LDataStore* store, std::vector<LBudgetListRow>* rows);

// The live accounts (a missing or empty Deleted counts as deleted) in table
// order with their names and current balances; each checked when the
// budget covers it, every one for a new budget (key 0). None changed.
std::vector<LBudgetAccountNode> ReadBudgetAccountNodes(LDataStore* store, int budget);

// The live categories of the kind (expense: an Expense flag that is "1",
// missing or empty; income: one that reads 0) with their display names and
// the budget's monthly amounts (0 without a row), by name without regard to
// case. None changed.
std::vector<LBudgetCategoryNode> ReadBudgetCategoryNodes(LDataStore* store, int budget, bool expense);

// Refreshes the nodes from the book after a category was added or edited:
// a node's display name follows its category, a new live category of the
// kind gets a node with amount 0; amounts and changes are kept, and nodes
// of categories deleted meanwhile stay. Sorted as ReadBudgetCategoryNodes.
void ReloadBudgetCategoryNodes(LDataStore* store, bool expense, std::vector<LBudgetCategoryNode>* nodes);

// The sum of the budget's stored monthly amounts over the categories of the
// kind (a category without a row counts as expense).
int64_t GetStoredBudgetTotal(LDataStore* store, int budget, bool expense);
