// Budget records and the over-budget test. A budget is a named monthly plan
// over a set of accounts (BudgetAccounts) with one monthly amount per
// category (BudgetCategories) and a flag that asks for a warning when a
// payment takes a category of the budget over its amount.
//
// Each operation takes the table object first, as the data store's routines
// take their object. A budget whose Deleted flag is missing or empty counts
// as live; a deleted budget keeps its row and loses its account and
// category rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datastore/LBudgetsTable.h"
#include "datastore/LCategoriesTable.h"
#include "datastore/LTransactionsTable.h"

// ---- Budgets ----

// Whether a live budget (Deleted = 0) has exactly that name, other than the
// budget of the excluded key (none when null or empty).
bool NameExists(LBudgetsTable& table, const char* name, const char* excludedKey);
// Adds a live budget unless the name is taken; its key goes to keyOut
// (empty on failure).
bool AddBudget(LBudgetsTable& table, const char* name, bool overBudgetWarning, char keyOut[kShortTextSize]);
// Renames the live budget and sets its warning flag; false when another
// live budget has the name, the budget is not live or the write failed.
bool RenameBudget(LBudgetsTable& table, const char* key, const char* name, bool overBudgetWarning);
// The live budget's warning flag; false when it is not live.
bool GetOverBudgetWarning(LBudgetsTable& table, const char* key);
// Sets the live budget's warning flag; false when it is not live or the
// write failed.
bool SetOverBudgetWarning(LBudgetsTable& table, const char* key, bool warning);
// Marks the live budget deleted and removes its account and category rows,
// in one write transaction; false (nothing changed) when it is not live or
// a write failed.
bool DeleteBudget(LBudgetsTable& table, const char* key);

// ---- The accounts of a budget ----

bool HasRow(LBudgetAccountsTable& table, int budget, int account);
// Adds the account to the budget unless it is there already.
bool AddRow(LBudgetAccountsTable& table, int budget, int account);
bool DeleteRow(LBudgetAccountsTable& table, int budget, int account);

// ---- The monthly amounts of a budget ----

bool HasRow(LBudgetCategoriesTable& table, int budget, int category);
// The monthly amount; 0 when there is no row or no value.
int64_t GetAmount(LBudgetCategoriesTable& table, int budget, int category);
// Adds the category's amount to the budget unless it has one already.
bool AddRow(LBudgetCategoriesTable& table, int budget, int category, int64_t amount);
bool UpdateAmount(LBudgetCategoriesTable& table, int budget, int category, int64_t amount);
bool DeleteRow(LBudgetCategoriesTable& table, int budget, int category);

// Whether the category is an expense category: its Expense is "1" or
// empty, or the category does not exist.
bool IsExpense(LCategoriesTable& table, const char* key);

// ---- What the budget pages collect ----

// One account the accounts page offers.
struct LBudgetAccountNode {
  int nAccount = 0;
  std::string strName;
  int64_t nBalance = 0;   // the account's current balance, minor units
  bool bChecked = false;  // the budget covers the account
  bool bChanged = false;  // the check differs from what is stored
};

// One category an income or expenses page offers.
struct LBudgetCategoryNode {
  int nCategory = 0;
  std::string strName;    // the display name, "Parent | Child" for a child
  int64_t nAmount = 0;    // the monthly amount, minor units
  bool bChanged = false;  // another amount was entered, or the amount deleted, on the page
};

// The changes of a budget's pages. A null list is a page that was not
// shown: nothing of it is written.
struct LBudgetPlan {
  const std::vector<LBudgetAccountNode>* accounts = nullptr;
  const std::vector<LBudgetCategoryNode>* incomes = nullptr;
  const std::vector<LBudgetCategoryNode>* expenses = nullptr;
  bool bOverBudgetWarning = false;  // written with the expenses
};

enum class LBudgetSaveResult {
  kSaved,
  kNameTaken,  // a live budget has the name: nothing written
  kFailed,     // a write failed: nothing written
};

// A new budget of the name with the pages' accounts (every checked one),
// amounts (every entered one, 0 too) and warning flag, in one write
// transaction; its key goes to keyOut (empty unless saved).
LBudgetSaveResult CreateBudgetWithPlan(LBudgetsTable& table, const char* name, const LBudgetPlan& plan,
                                       char keyOut[kShortTextSize]);
// The pages' changes to the live budget, in one write transaction: changed
// accounts added or taken out; changed amounts updated, or their rows
// removed when 0 (added, 0 too, when the category had no row); the warning
// flag with the expenses. False, with nothing written, when a write failed
// or the budget is not live.
bool SaveBudgetPlan(LBudgetsTable& table, int budget, const LBudgetPlan& plan);

// ---- Over-budget test ----

// Sums this calendar month's spending in the category in the account (live,
// not void transactions of every type but Deposit, each counted as minus
// its amount), the transaction of the key counted with the given amount
// instead of its stored one, or the amount added once when the key is
// empty or not among them. Every live budget with the warning flag whose
// non-zero monthly amount for the category is below that sum is listed in
// out as "\"Name\"" joined by ", " (cut at 259 bytes). True when any is.
bool FindExceededBudgets(LTransactionsTable& table, const char* key, int account, int category, int64_t amount,
                         char out[kShortTextSize]);
