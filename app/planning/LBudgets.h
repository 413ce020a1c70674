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

#include "datastore/LAppTables.h"

// ---- Budgets ----

// Whether a live budget (Deleted = 0) has exactly that name, other than the
// budget of the excluded key (none when null or empty).
bool NameExists(LBudgetsTable& table, const char* name, const char* excludedKey);
// Adds a live budget unless the name is taken; its key goes to keyOut
// (empty on failure).
bool AddBudget(LBudgetsTable& table, const char* name, bool overBudgetWarning,
               char keyOut[kShortTextSize]);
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

// ---- Over-budget test ----

// Sums this calendar month's spending in the category in the account (live,
// not void transactions of every type but Deposit, each counted as minus
// its amount), the transaction of the key counted with the given amount
// instead of its stored one, or the amount added once when the key is
// empty or not among them. Every live budget with the warning flag whose
// non-zero monthly amount for the category is below that sum is listed in
// out as "\"Name\"" joined by ", " (cut at 259 bytes). True when any is.
bool FindExceededBudgets(LTransactionsTable& table, const char* key, int account, int category,
                         int64_t amount, char out[kShortTextSize]);
