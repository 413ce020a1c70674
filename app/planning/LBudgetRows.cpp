// The rows of the budget windows (LBudgetRows.h).
#include "app/planning/LBudgetRows.h"

#include <strings.h>

#include <algorithm>
#include <map>
#include <string>
#include <unordered_set>

#include "datastore/LAccountBalances.h"
#include "datastore/LCategoriesTable.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"
#include "foundation/LSystemUtils.h"

namespace {

// Whether a category's Expense text makes it an expense category.
bool ReadsExpense(const char* text) { return !text[0] || ParseInt64(text) != 0; }

// The sort is stable, so names that differ only in case, such as "food" and "Food", keep the order
// they came in and do not swap places between two readings.
void SortByName(std::vector<LBudgetCategoryNode>* nodes) {
  std::stable_sort(nodes->begin(), nodes->end(), [](const LBudgetCategoryNode& a, const LBudgetCategoryNode& b) {
    return strcasecmp(a.strName.c_str(), b.strName.c_str()) < 0;
  });
}

// The live categories of the kind in table order: key and display name.
std::vector<LBudgetCategoryNode> ReadCategoriesOfKind(LDataStore* store, bool expense) {
  std::vector<LBudgetCategoryNode> nodes;
  LCategoriesTable categories(store);
  const LString sql = StringPrintf("SELECT ID, Expense FROM Categories WHERE %s ORDER BY rowid", kLiveUnlessSet);
  for (LSQLQuery q(store, sql.c_str()); q.nResult == kSQLiteRow; q.Next()) {
    char key[kShortTextSize], kind[kShortTextSize];
    // A missing Expense value is read as empty text, which ReadsExpense takes as expense: "" and
    // "1" go to the expenses page, "0" to the income page.
    q.GetText(0, "", key);
    q.GetText(1, "", kind);
    if (ReadsExpense(kind) != expense) continue;
    char name[kShortTextSize];
    // A category whose display name cannot be had is left out altogether, so it gets no row on
    // either page.
    if (!categories.GetDisplayName(key, name)) continue;
    LBudgetCategoryNode node;
    node.nCategory = static_cast<int>(ParseInt64(key));
    node.strName = name;
    nodes.push_back(std::move(node));
  }
  return nodes;
}

}  // namespace

bool ReadBudgetListRows(LDataStore* store, std::vector<LBudgetListRow>* rows) {
  rows->clear();
  const LString sql = StringPrintf("SELECT ID, BudgetName FROM Budgets WHERE %s ORDER BY rowid", kLiveUnlessSet);
  // The query is declared outside the loop because its state is needed afterwards: the loop ends
  // both at the last row and on an error, and only Failed tells them apart. On an error the rows
  // read so far stay in the vector.
  LSQLQuery q(store, sql.c_str());
  for (; q.nResult == kSQLiteRow; q.Next()) {
    LString name;
    q.GetString(1, "", name);
    rows->push_back({q.GetInt64(0, 0), name.c_str()});
  }
  return !q.Failed();
}

std::vector<LBudgetAccountNode> ReadBudgetAccountNodes(LDataStore* store, int budget) {
  // The covered accounts are collected first, so each account below needs only a lookup in the set
  // and no query of its own.
  std::unordered_set<int64_t> covered;
  const LString coveredSql = StringPrintf("SELECT AccountID FROM BudgetAccounts WHERE BudgetID = %d", budget);
  for (LSQLQuery q(store, coveredSql.c_str()); q.nResult == kSQLiteRow; q.Next()) covered.insert(q.GetInt64(0, 0));
  std::vector<LBudgetAccountNode> nodes;
  LAccountBalances balances(store);
  for (LSQLQuery q(store,
                   "SELECT ID, AcctName FROM Accounts "
                   "WHERE IFNULL(Deleted, '') != '' AND CAST(Deleted AS INTEGER) = 0 ORDER BY rowid");
       q.nResult == kSQLiteRow; q.Next()) {
    LBudgetAccountNode node;
    node.nAccount = static_cast<int>(q.GetInt64(0, 0));
    LString name;
    q.GetString(1, "", name);
    node.strName = name.c_str();
    // The balance every window shows (for a current one, AcctCurrentBal).
    node.nBalance = balances.LatestBalance(std::to_string(node.nAccount).c_str());
    // For budget 0 the set is not consulted, so a new budget starts with every account checked.
    node.bChecked = budget == 0 || covered.count(node.nAccount) > 0;
    nodes.push_back(std::move(node));
  }
  return nodes;
}

std::vector<LBudgetCategoryNode> ReadBudgetCategoryNodes(LDataStore* store, int budget, bool expense) {
  std::map<int64_t, int64_t> amounts;
  if (budget != 0) {
    const LString sql = StringPrintf("SELECT CategoryID, Amount FROM BudgetCategories WHERE BudgetID = %d", budget);
    // emplace keeps the first amount it meets for a category; of two rows with 100 and 250 for the
    // same one, the 100 is shown.
    for (LSQLQuery q(store, sql.c_str()); q.nResult == kSQLiteRow; q.Next())
      amounts.emplace(q.GetInt64(0, 0), q.GetInt64(1, 0));
  }
  std::vector<LBudgetCategoryNode> nodes = ReadCategoriesOfKind(store, expense);
  // The categories lead, not the stored amounts: one without a row keeps the node's initial
  // amount, and a row whose category is not among the nodes is passed over.
  for (LBudgetCategoryNode& node : nodes)
    if (auto found = amounts.find(node.nCategory); found != amounts.end()) node.nAmount = found->second;
  SortByName(&nodes);
  return nodes;
}

void ReloadBudgetCategoryNodes(LDataStore* store, bool expense, std::vector<LBudgetCategoryNode>* nodes) {
  for (LBudgetCategoryNode& fresh : ReadCategoriesOfKind(store, expense)) {
    // The match is by category number, so a renamed category finds its old node. Only the name is
    // copied then; taking the whole fresh node would lose the amount typed and its change mark.
    auto known = std::find_if(nodes->begin(), nodes->end(),
                              [&](const LBudgetCategoryNode& node) { return node.nCategory == fresh.nCategory; });
    if (known != nodes->end())
      known->strName = fresh.strName;
    else
      nodes->push_back(std::move(fresh));
  }
  // Needed even when no node was added, because a new name can belong elsewhere in the order.
  SortByName(nodes);
}

int64_t GetStoredBudgetTotal(LDataStore* store, int budget, bool expense) {
  if (budget == 0) return 0;
  LCategoriesTable categories(store);
  int64_t total = 0;
  const LString sql =
      StringPrintf("SELECT CategoryID, Amount FROM BudgetCategories WHERE BudgetID = %d ORDER BY rowid", budget);
  for (LSQLQuery q(store, sql.c_str()); q.nResult == kSQLiteRow; q.Next()) {
    char key[kShortTextSize];
    q.GetText(0, "", key);
    // The stored rows do not carry their kind, so each category is looked up and only amounts of
    // the wanted kind are added: with 500 on an income category and 200 on an expense one, the
    // expense total is 200.
    if (IsExpense(categories, key) == expense) total += q.GetInt64(1, 0);
  }
  return total;
}
