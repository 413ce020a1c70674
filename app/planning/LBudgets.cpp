// Budget records and the over-budget test.
#include "app/planning/LBudgets.h"

#include <cstring>
#include <ctime>

#include "app/transactions/LTransactionCodes.h"
#include "datastore/LFinance.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"
#include "foundation/LSystemUtils.h"

// ---- Budgets ----

bool NameExists(LBudgetsTable& table, const char* name, const char* excludedKey) {
  LString sql = StringPrintf("SELECT ID FROM Budgets WHERE BudgetName = '%Q' AND Deleted = 0", name);
  // RenameBudget passes the budget's own key here, so a save that keeps the name and changes only
  // the warning flag is not refused as a duplicate. With null or an empty key every live budget of
  // that name counts.
  if (excludedKey && *excludedKey) AppendFormat(sql, " AND ID != '%Q'", excludedKey);
  LSQLQuery query(table.pStore, sql.c_str());
  return query.nColumns != 0;
}

bool AddBudget(LBudgetsTable& table, const char* name, bool overBudgetWarning, char keyOut[kShortTextSize]) {
  // Cleared before the first check, so each early return leaves an empty key; the real key is
  // copied only after Save succeeded.
  keyOut[0] = '\0';
  if (NameExists(table, name, nullptr)) return false;
  LTransaction budget;
  table.table.NewRecord(budget);
  if (!budget.szKey[0]) return false;
  budget.SetString("BudgetName", name);
  budget.SetString("OverBudgetWarning", overBudgetWarning ? "1" : "0");
  budget.SetString("Deleted", "0");
  if (!budget.Save()) return false;
  CopyStringBounded(keyOut, budget.szKey, kShortTextSize);
  return true;
}

bool RenameBudget(LBudgetsTable& table, const char* key, const char* name, bool overBudgetWarning) {
  LTransaction budget;
  // The order matters: GetLiveRecord loads the record first, and its szKey is then the key that
  // NameExists leaves out.
  if (!table.GetLiveRecord(budget, key) || NameExists(table, name, budget.szKey)) return false;
  budget.SetString("BudgetName", name);
  budget.SetString("OverBudgetWarning", overBudgetWarning ? "1" : "0");
  return budget.Save();
}

bool GetOverBudgetWarning(LBudgetsTable& table, const char* key) {
  LTransaction budget;
  return table.GetLiveRecord(budget, key) && budget.GetBool("OverBudgetWarning", false);
}

bool SetOverBudgetWarning(LBudgetsTable& table, const char* key, bool warning) {
  LTransaction budget;
  if (!table.GetLiveRecord(budget, key)) return false;
  budget.SetString("OverBudgetWarning", warning ? "1" : "0");
  return budget.Save();
}

bool DeleteBudget(LBudgetsTable& table, const char* key) {
  LTransaction budget;
  if (!table.GetLiveRecord(budget, key)) return false;
  // The record's key is text, while the account and category rows refer to the budget by an
  // integer BudgetID.
  const int id = static_cast<int>(ParseInt64(budget.szKey));
  LSQLWriteTransaction transaction(table.pStore);
  if (!transaction.IsActive()) return false;
  budget.SetString("Deleted", "1");
  LBudgetAccountsTable accounts(table.pStore);
  LBudgetCategoriesTable categories(table.pStore);
  // The chain stops at the first failure, so Commit is reached only when the flag and both sets of
  // rows were written. Leaving without Commit is what keeps the budget whole.
  return budget.Save() && accounts.DeleteByBudget(id) && categories.DeleteByBudget(id) && transaction.Commit();
}

// ---- The accounts of a budget ----

bool HasRow(LBudgetAccountsTable& table, int budget, int account) {
  const LString sql = StringPrintf(
      "SELECT count(*) as Count FROM BudgetAccounts WHERE BudgetID = %d AND AccountID = %d", budget, account);
  return QueryFirstInt64(table.pStore, sql.c_str(), 0) > 0;
}

bool AddRow(LBudgetAccountsTable& table, int budget, int account) {
  // An account already in the budget counts as success, which keeps one row per pair however often
  // it is added.
  if (HasRow(table, budget, account)) return true;
  LTransaction row;
  table.table.NewRecord(row);
  if (!row.szKey[0]) return false;
  row.SetInt("BudgetID", budget);
  row.SetInt("AccountID", account);
  return row.Save();
}

bool DeleteRow(LBudgetAccountsTable& table, int budget, int account) {
  return ExecFormattedSQL(table.pStore, "DELETE FROM BudgetAccounts WHERE BudgetID = %d AND AccountID = %d", budget,
                          account);
}

// ---- The monthly amounts of a budget ----

bool HasRow(LBudgetCategoriesTable& table, int budget, int category) {
  const LString sql = StringPrintf(
      "SELECT count(*) as Count FROM BudgetCategories WHERE BudgetID = %d AND CategoryID = %d", budget, category);
  return QueryFirstInt64(table.pStore, sql.c_str(), 0) > 0;
}

int64_t GetAmount(LBudgetCategoriesTable& table, int budget, int category) {
  const LString sql =
      StringPrintf("SELECT Amount FROM BudgetCategories WHERE BudgetID = %d AND CategoryID = %d", budget, category);
  // A result of 0 does not tell a missing row from a stored 0; callers that need the difference
  // ask HasRow first.
  return QueryFirstInt64(table.pStore, sql.c_str(), 0);
}

bool AddRow(LBudgetCategoriesTable& table, int budget, int category, int64_t amount) {
  // An existing row keeps its old amount and the result is still true, so a new amount for it has
  // to go through UpdateAmount.
  if (HasRow(table, budget, category)) return true;
  LTransaction row;
  table.table.NewRecord(row);
  if (!row.szKey[0]) return false;
  row.SetInt("BudgetID", budget);
  row.SetInt("CategoryID", category);
  row.SetInt64("Amount", amount);
  return row.Save();
}

bool UpdateAmount(LBudgetCategoriesTable& table, int budget, int category, int64_t amount) {
  // An UPDATE that matches no row stores nothing, so WritePlan checks HasRow before it comes here.
  return ExecFormattedSQL(table.pStore,
                          "UPDATE BudgetCategories SET Amount = %lld WHERE BudgetID = %d AND CategoryID = %d", amount,
                          budget, category);
}

bool DeleteRow(LBudgetCategoriesTable& table, int budget, int category) {
  return ExecFormattedSQL(table.pStore, "DELETE FROM BudgetCategories WHERE BudgetID = %d AND CategoryID = %d", budget,
                          category);
}

bool IsExpense(LCategoriesTable& table, const char* key) {
  const LString sql = StringPrintf("SELECT Expense FROM Categories WHERE ID = '%Q'", key);
  char expense[kShortTextSize];
  // The default "1" makes an unknown category an expense; the test for an empty string below does
  // the same for a category with a blank value.
  QueryFirstText(table.pStore, sql.c_str(), "1", expense);
  return std::strcmp(expense, "1") == 0 || !expense[0];
}

// ---- Writing the pages ----

namespace {

// The plan's writes to the budget, inside the caller's transaction.
bool WritePlan(LBudgetsTable& table, int budget, const LBudgetPlan& plan) {
  LBudgetAccountsTable accounts(table.pStore);
  if (plan.accounts) {
    for (const LBudgetAccountNode& node : *plan.accounts) {
      // Only the changed flag leads to a write; a checked but unchanged account is left as stored.
      if (!node.bChanged) continue;
      const bool written =
          node.bChecked ? AddRow(accounts, budget, node.nAccount) : DeleteRow(accounts, budget, node.nAccount);
      if (!written) return false;
    }
  }
  LBudgetCategoriesTable amounts(table.pStore);
  // Incomes and expenses share one table and are written by the same rules; a null list is skipped
  // on its own.
  for (const auto* nodes : {plan.incomes, plan.expenses}) {
    if (!nodes) continue;
    for (const LBudgetCategoryNode& node : *nodes) {
      if (!node.bChanged) continue;
      bool written = true;
      // With no row, an amount of 0 is still added as a row. With a stored 5000, entering 7000
      // updates the row and entering 0 deletes it.
      if (!HasRow(amounts, budget, node.nCategory))
        written = AddRow(amounts, budget, node.nCategory, node.nAmount);
      else if (node.nAmount != 0)
        written = UpdateAmount(amounts, budget, node.nCategory, node.nAmount);
      else
        written = DeleteRow(amounts, budget, node.nCategory);
      if (!written) return false;
    }
  }
  // The warning flag goes with the expenses page, so without that page the stored flag stays as it
  // is.
  if (!plan.expenses) return true;
  char key[kShortTextSize];
  SNPrintf(key, sizeof key, "%d", budget);
  return SetOverBudgetWarning(table, key, plan.bOverBudgetWarning);
}

}  // namespace

LBudgetSaveResult CreateBudgetWithPlan(LBudgetsTable& table, const char* name, const LBudgetPlan& plan,
                                       char keyOut[kShortTextSize]) {
  keyOut[0] = '\0';
  // Asked before the transaction so that a taken name gets its own result; AddBudget repeats the
  // test but can only answer false, which becomes kFailed.
  if (NameExists(table, name, nullptr)) return LBudgetSaveResult::kNameTaken;
  char key[kShortTextSize];
  LSQLWriteTransaction transaction(table.pStore);
  // The flag starts as false; WritePlan sets the wanted value later if the plan has an expenses
  // list.
  if (!transaction.IsActive() || !AddBudget(table, name, false, key)) return LBudgetSaveResult::kFailed;
  // A new budget has no rows: every checked account is a change.
  LBudgetPlan all = plan;
  // Declared outside the block below because all.accounts points to it until WritePlan has
  // returned.
  std::vector<LBudgetAccountNode> checked;
  if (plan.accounts) {
    // Each node is copied, so the caller's plan stays untouched. Unchecked accounts become
    // unchanged, and WritePlan passes over them instead of deleting rows that a new budget cannot
    // have.
    for (LBudgetAccountNode node : *plan.accounts) {
      node.bChanged = node.bChecked;
      checked.push_back(std::move(node));
    }
    all.accounts = &checked;
  }
  if (!WritePlan(table, static_cast<int>(ParseInt64(key)), all) || !transaction.Commit())
    return LBudgetSaveResult::kFailed;
  // Filled only after the commit, so the caller never gets the key of a budget that was not
  // stored.
  CopyStringBounded(keyOut, key, kShortTextSize);
  return LBudgetSaveResult::kSaved;
}

bool SaveBudgetPlan(LBudgetsTable& table, int budget, const LBudgetPlan& plan) {
  char key[kShortTextSize];
  SNPrintf(key, sizeof key, "%d", budget);
  LTransaction record;
  if (!table.GetLiveRecord(record, key)) return false;
  LSQLWriteTransaction transaction(table.pStore);
  return transaction.IsActive() && WritePlan(table, budget, plan) && transaction.Commit();
}

// ---- Over-budget test ----

bool FindExceededBudgets(LTransactionsTable& table, const char* key, int account, int category, int64_t amount,
                         char out[kShortTextSize]) {
  out[0] = '\0';
  const time_t now = time(nullptr);
  struct tm local {};
  if (!localtime_r(&now, &local)) return false;
  time_t monthStart = 0;
  // tm_year counts from 1900 and tm_mon from 0: March 2024 is held as 124 and 2 and passed as 2024
  // and 3.
  MakeTime(&monthStart, local.tm_year + 1900, local.tm_mon + 1, 1, 0, 0, 0);
  char from[kShortTextSize], to[kShortTextSize];
  FormatDate(monthStart, from);
  // The range ends today, not at the end of the month.
  FormatDate(now, to);

  // Summed in 128 bits: no book of 64-bit amounts can overflow it.
  __int128 total = 0;
  bool counted = false;
  // -1 stands for no key. The ownKey >= 0 test below then keeps a row whose ID reads as the
  // default -1 from being taken for the edited transaction.
  const int64_t ownKey = key && *key ? ParseInt64(key) : -1;
  for (LTransactionRangeCursor rows(table.pStore, account, from, to, true); rows.bHasRow; rows.Next()) {
    LSQLQuery& row = rows.query;
    if (row.GetInt64(kTransactionColumnCategory, 0) != category) continue;
    if (row.GetInt64(kTransactionColumnType, -1) == kTransactionDeposit) continue;
    // A void transaction spends nothing.
    if (row.GetInt64(kTransactionColumnVoid, 0) != 0) continue;
    // Stored amounts are subtracted, the given one is added. Rows of -3000 and -2000 with a new
    // amount of 1500 make 6500; if the -2000 row is the edited one, the sum is 3000 + 1500 = 4500.
    if (ownKey >= 0 && row.GetInt64(kTransactionColumnID, -1) == ownKey) {
      total += amount;
      counted = true;
    } else {
      total -= row.GetInt64(kTransactionColumnAmount, 0);
    }
  }
  // Reached for a new transaction, and also for a stored one that the loop did not count, for
  // example because it was in another category.
  if (!counted) total += amount;

  LString names;
  LBudgetsTable budgets(table.pStore);
  LBudgetCategoriesTable amounts(table.pStore);
  LTransaction budget;
  for (LRecordCursor cursor(&budgets.table, budget); budget.pStore; cursor.Next(budget)) {
    if (budget.GetBool("Deleted", false) || !budget.GetBool("OverBudgetWarning", false)) continue;
    const int id = static_cast<int>(ParseInt64(budget.szKey));
    if (!HasRow(amounts, id, category)) continue;
    const int64_t budgeted = GetAmount(amounts, id, category);
    // An amount of 0 sets no limit, and reaching the amount exactly is not over it: with a total
    // of 6500, a budget of 6500 is passed over and one of 6499 is listed.
    if (budgeted == 0 || budgeted >= total) continue;
    char name[kShortTextSize];
    budget.GetString("BudgetName", "", name);
    AppendFormat(names, "%s\"%s\"", names.IsEmpty() ? "" : ", ", name);
  }
  // The list is built in full and cut only here, so the number of budgets found cannot overrun
  // out.
  StrlcpyUTF8(out, names.c_str(), kShortTextSize);
  return out[0] != '\0';
}
