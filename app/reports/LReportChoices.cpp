// The report dialogs' reads of the book (LReportChoices.h).
#include "app/reports/LReportChoices.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "datastore/LAppTable.h"
#include "foundation/LFormat.h"

namespace {

// Runs the small queries behind the report dialogs and hands back plain values. Both list
// functions go through one row reader, which expects the key in column 0 and the name in column 1.
// The budget list and the budget check share the condition kLiveUnlessSet, so they agree on which
// budgets count. Nothing is kept between calls: each call queries the store it is given again.
std::vector<LKeyedName> ReadKeyedNames(LDataStore* store, const char* sql) {
  std::vector<LKeyedName> names;
  LString text;
  for (LSQLQuery q(store, sql); q.nColumns; q.Next()) {
    q.GetString(1, "", text);
    // The name is copied into the entry's own string, so the text buffer can be reused for the
    // next row.
    names.push_back({static_cast<int>(q.GetInt64(0, 0)), text.c_str()});
  }
  return names;
}

int YearOf(time_t t) {
  struct tm local {};
  localtime_r(&t, &local);
  // tm_year counts from 1900, so 124 gives 2024. The year is that of local time, which near New
  // Year can differ from the UTC year.
  return local.tm_year + 1900;
}

}  // namespace

std::vector<LKeyedName> ListReportAccounts(LDataStore* store) {
  return ReadKeyedNames(store, "SELECT ID, AcctName FROM Accounts WHERE Deleted = 0 ORDER BY rowid");
}

std::vector<LKeyedName> ListReportBudgets(LDataStore* store) {
  std::vector<LKeyedName> budgets = ReadKeyedNames(
      store, StringPrintf("SELECT ID, BudgetName FROM Budgets WHERE %s ORDER BY rowid", kLiveUnlessSet).c_str());
  // Stable, so names that differ only in case, such as "Home" and "HOME", stay in the rowid order
  // of the query.
  std::stable_sort(budgets.begin(), budgets.end(), [](const LKeyedName& a, const LKeyedName& b) {
    return strcasecmp(a.strName.c_str(), b.strName.c_str()) < 0;
  });
  return budgets;
}

bool HasLiveBudget(LDataStore* store) {
  return QueryFirstInt64(store, StringPrintf("SELECT COUNT(*) FROM Budgets WHERE %s", kLiveUnlessSet).c_str(), 0) > 0;
}

int GetBudgetReportFirstYear(LDataStore* store, int budget, time_t now) {
  const int thisYear = YearOf(now);
  // The first transaction of the accounts of the budget, as the data
  // store's GetFirstTransactionDate finds it for each account.
  const LString sql = StringPrintf(
      "SELECT DATE(MIN(TransactionDate)) FROM Transactions WHERE Deleted = 0 AND TransactionDate != '' AND "
      "Account IN (SELECT AccountID FROM BudgetAccounts WHERE %d = 0 OR BudgetID = %d)",
      budget, budget);
  char first[kShortTextSize] = "";
  LSQLQuery q(store, sql.c_str());
  if (q.nColumns) q.GetText(0, "", first);
  int year = 0;
  // The scan stops at the first hyphen: "2019-03-05" gives 2019. With no transaction the text
  // stays empty, nothing is scanned and this year is returned.
  if (std::sscanf(first, "%d", &year) != 1 || year <= 0) return thisYear;
  // A first transaction dated ahead, say 2031 when this year is 2024, gives 2024, so the range
  // never starts after the current year.
  return std::min(year, thisYear);
}

bool IsCSVByteOrderMarkWanted(LDataStore* store) {
  LAppTable misc(store, "Misc");
  LTransaction options;
  if (!misc.table.FindByKey(options, "Options")) return false;
  return options.GetBool("CSVBOMInclued", false);
}
