// The category operations beyond the data store's lookups: delete, update,
// lookups by name, the list order and the Add/Edit Category rules.
#include "app/transactions/LCategories.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"

namespace {

// Sorts rows by their text without regard to case; equal texts keep their
// order.
void SortRowsByText(std::vector<LCategoryRow>& rows) {
  std::stable_sort(rows.begin(), rows.end(),
                   [](const LCategoryRow& a, const LCategoryRow& b) { return strcasecmp(a.szText, b.szText) < 0; });
}

// A live category as the list reads it.
struct LiveCategory {
  LCategoryRow row;  // key, own name and type
  // Key of the parent category, 0 at the top level. A number, so that ListCategoryTree can compare
  // it with the parsed key of a header.
  int nParent = 0;
  bool bHeader = false;
};

// Reads the live categories in rowid order. The callers sort with a stable sort, so this order is
// what decides between equal names.
std::vector<LiveCategory> ReadLiveCategories(LDataStore* store) {
  std::vector<LiveCategory> categories;
  const LString sql = StringPrintf(
      "SELECT ID, PayCategory, Parent, Header, Expense FROM Categories WHERE %s ORDER BY rowid", kLiveUnlessSet);
  for (LSQLQuery q(store, sql.c_str()); q.nColumns; q.Next()) {
    LiveCategory category;
    q.GetText(0, "", category.row.szKey);
    q.GetText(1, "", category.row.szText);
    category.nParent = static_cast<int>(q.GetInt64(2, 0));
    category.bHeader = q.GetInt64(3, 0) != 0;
    char expense[kShortTextSize];
    q.GetText(4, "", expense);
    // The flag is read as text so that an empty value can be told from a zero: "" and "1" give an
    // expense category, "0" an income one. IsExpenseCategory uses the same default.
    category.row.bExpense = !expense[0] || ParseInt64(expense) != 0;
    categories.push_back(category);
  }
  return categories;
}

// The name as the dialog takes it: without leading and trailing blanks.
void TrimmedCopy(const char* text, char out[kShortTextSize]) {
  // The copy is cut to the buffer size before the blanks go, so leading blanks count towards the
  // limit. The caller's text stays as typed.
  CopyStringBounded(out, text, kShortTextSize);
  TrimBlanks(out);
}

}  // namespace

bool IsExpenseCategory(LTransaction& category) { return category.GetBool("Expense", true); }

namespace {

// The rows that name a category: a transaction's, a split line's and a
// scheduled transaction's category and a payee's default.
constexpr const char* kCategoryUsers[] = {"Transactions", "SplitTransactions", "ScheduledTransactions", "PayAccounts"};

}  // namespace

// A book without such a category gives 0, whatever non-positive value the lookup returned.
int NotCategorizedKey(LCategoriesTable& table) {
  const int key = table.FindId(kNotCategorizedName, "");
  return key > 0 ? key : 0;
}

int CategoryDeleteTarget(LCategoriesTable& table, const char* key) {
  LTransaction category;
  if (!table.GetLiveRecord(category, key)) return 0;
  const int parent = category.GetInt("Parent", 0);
  if (parent > 0) return parent;
  const int notCategorized = table.FindId(kNotCategorizedName, "");
  // "Not categorized" cannot be its own target. With that category at key 3, deleting child 12 of
  // parent 5 gives 5, deleting top-level 5 gives 3, and deleting 3 itself gives 0.
  return notCategorized > 0 && notCategorized != ParseInt64(category.szKey) ? notCategorized : 0;
}

bool IsCategoryInUse(LDataStore* store, int64_t categoryId) {
  for (const char* users : kCategoryUsers) {
    // The query selects the constant 1, so the default 0 stands for no matching row. One row in
    // one table settles the answer, and the remaining tables are not read.
    const LString sql = StringPrintf("SELECT 1 FROM %s WHERE Category = %lld AND %s LIMIT 1", users,
                                     static_cast<long long>(categoryId), kLiveUnlessSet);
    if (QueryFirstInt64(store, sql.c_str(), 0) != 0) return true;
  }
  return false;
}

bool DeleteCategory(LCategoriesTable& table, const char* key) {
  LTransaction category;
  if (!table.GetLiveRecord(category, key)) return false;
  const int64_t id = ParseInt64(category.szKey);
  // Must be worked out while the category is still live: CategoryDeleteTarget gives 0 for one
  // marked deleted, and the child's rows would miss their parent.
  const int target = CategoryDeleteTarget(table, key);
  // The early returns below leave without Commit, so a step that fails takes the earlier updates
  // back with it.
  LSQLWriteTransaction transaction(table.pStore);
  if (!transaction.IsActive()) return false;
  // The children first: once the header is marked deleted it no longer
  // counts as their live parent.
  if (category.GetBool("Header", false) &&
      !ExecFormattedSQL(table.pStore, "UPDATE Categories SET Parent = 0 WHERE Parent = %lld AND %s", id,
                        kLiveUnlessSet))
    return false;
  // What names the category moves with it: to a child's parent, else to
  // "Not categorized", so that nothing is left on a deleted key.
  for (const char* users : kCategoryUsers)
    if (!ExecFormattedSQL(table.pStore, "UPDATE %s SET Category = %d WHERE Category = %lld AND %s", users, target, id,
                          kLiveUnlessSet))
      return false;
  // Budget amounts are dropped, not moved to the target: these rows are really deleted, while the
  // category's own row stays in its table with the Deleted mark.
  if (!ExecFormattedSQL(table.pStore, "DELETE FROM BudgetCategories WHERE CategoryID = %lld", id)) return false;
  category.SetString("Deleted", "1");
  return category.Save() && transaction.Commit();
}

bool UpdateCategory(LCategoriesTable& table, const char* key, const char* name, bool header, int parent,
                    bool taxDeductible, const char* taxCode, bool expense) {
  // The category's own key is passed along so that its present name does not count as a clash when
  // only other fields change.
  if (table.NameExists(name, parent, key)) return false;
  LTransaction category;
  if (!table.GetLiveRecord(category, key)) return false;
  LCategoriesTable::SetCategoryFields(category, name, header, parent, taxDeductible, taxCode, expense);
  return category.Save();
}

// Name and parent key are bound as values, so a name with an apostrophe needs no quoting.
// SaveCategory uses this to test for a clash, the dialog to learn the key of what was saved.
void FindIdByNameUnderParent(LCategoriesTable& table, const char* name, int parent, char out[kShortTextSize]) {
  char parentKey[kShortTextSize];
  SNPrintf(parentKey, sizeof parentKey, "%d", parent);
  QueryFirstTextBound(table.pStore, kCategoryUnderParentSQL, {name, parentKey}, "", out);
}

bool NameContains(LCategoriesTable& table, const char* key, const char* text) {
  LTransaction category;
  if (!table.GetLiveRecord(category, key)) return false;
  char name[kShortTextSize], wanted[kShortTextSize];
  category.GetString("PayCategory", "", name);
  // Lower-casing works in place, so the searched text is copied first and the caller's stays
  // unchanged. An empty text is found in the name of any live category.
  CopyStringBounded(wanted, text, sizeof wanted);
  return std::strstr(MakeLowerInPlace(name), MakeLowerInPlace(wanted)) != nullptr;
}

bool FindCategoriesContaining(LCategoriesTable& table, const char* text, std::vector<int64_t>* keys) {
  // The text is bound to ?1. The ESCAPE clause lets a pattern mark a literal % or _ with a
  // backslash; the doubled backslash here is a single one in the SQL.
  const LString sql =
      StringPrintf("SELECT ID FROM Categories WHERE %s AND PayCategory LIKE ?1 ESCAPE '\\'", kLiveUnlessSet);
  return ReadMatchingKeys(table.pStore, sql.c_str(), text, keys);
}

// The order of the keys does not change where rows end up. For header 5 and its child 12, child
// first moves the rows to 5 and then on to "Not categorized"; header first makes 12 a top-level
// category, whose rows go there directly.
bool DeleteCategories(LCategoriesTable& table, const std::vector<std::string>& keys) {
  return DeleteLiveRecords(
      table.pStore, keys,
      [&](const char* key) {
        LTransaction category;
        return table.GetLiveRecord(category, key);
      },
      [&](const char* key) { return DeleteCategory(table, key); });
}

bool LoadCategoryForm(LCategoriesTable& table, const char* key, LCategoryForm* form) {
  CopyStringBounded(form->szKey, key, sizeof form->szKey);
  LTransaction category;
  if (!table.GetLiveRecord(category, key)) return false;
  category.GetString("PayCategory", "", form->szName);
  form->bHeader = category.GetBool("Header", false);
  form->nParent = category.GetInt("Parent", 0);
  form->bTaxDeductible = category.GetBool("DefaultTaxDeductible", false);
  form->bExpense = IsExpenseCategory(category);
  return true;
}

// count(*) yields a row even when nothing matches, so a category without amounts reads as 0.
bool IsCategoryBudgeted(LBudgetCategoriesTable& table, int categoryId) {
  const LString sql = StringPrintf("SELECT count(*) as Count FROM BudgetCategories WHERE CategoryID = %d", categoryId);
  return QueryFirstInt64(table.pStore, sql.c_str(), 0) > 0;
}

// Sorts by own names first and joins "Parent | Child" only afterwards, so the joined text has no
// part in the order. Headers Food and Auto, with Fuel under Auto, give "Auto", "Auto | Fuel",
// "Food".
std::vector<LCategoryRow> ListCategoryTree(LCategoriesTable& table) {
  const std::vector<LiveCategory> categories = ReadLiveCategories(table.pStore);
  std::vector<LCategoryRow> expense, income;
  for (const LiveCategory& c : categories) (c.row.bExpense ? expense : income).push_back(c.row);
  SortRowsByText(expense);
  SortRowsByText(income);
  // From here on this vector holds both groups, expense first, with the child categories still
  // among them.
  expense.insert(expense.end(), income.begin(), income.end());

  std::vector<LCategoryRow> rows;
  for (const LCategoryRow& top : expense) {
    // The sorted rows carry no parent or header flag, so the full record is found again by key.
    // Each row was copied from categories, so the search cannot come up empty.
    const auto found = std::find_if(categories.begin(), categories.end(),
                                    [&](const LiveCategory& c) { return std::strcmp(c.row.szKey, top.szKey) == 0; });
    // Children are passed over here and added below, right after their header.
    if (found->nParent != 0) continue;
    rows.push_back(top);
    if (!found->bHeader) continue;
    const int64_t headerKey = ParseInt64(top.szKey);
    std::vector<LCategoryRow> children;
    // Only the parent key is compared, so a child appears under its header even if its own type
    // differs.
    for (const LiveCategory& c : categories)
      if (c.nParent == headerKey) children.push_back(c.row);
    SortRowsByText(children);
    for (LCategoryRow& child : children) {
      char display[kShortTextSize];
      // Built in a separate buffer because child.szText is also an input, and formatting a buffer
      // into itself is undefined. Text too long for a row is cut.
      SNPrintf(display, sizeof display, "%s | %s", top.szText, child.szText);
      CopyStringBounded(child.szText, display, sizeof child.szText);
      rows.push_back(child);
    }
  }
  return rows;
}

// Leaving out the header with the typed name keeps a choice off the list that SaveCategory would
// refuse, and with it the edited category itself.
std::vector<LCategoryRow> ListParentChoices(LCategoriesTable& table, bool expense, const char* typedName) {
  std::vector<LCategoryRow> rows;
  for (const LiveCategory& c : ReadLiveCategories(table.pStore))
    if (c.bHeader && c.row.bExpense == expense && std::strcmp(c.row.szText, typedName) != 0) rows.push_back(c.row);
  SortRowsByText(rows);
  return rows;
}

// The checks run one after another and the first that fails is the one reported. Nothing is
// written before all of them have passed.
LFormResult SaveCategory(LCategoriesTable& table, const LCategoryForm& form, LFormProblem* problem) {
  char name[kShortTextSize];
  TrimmedCopy(form.szName, name);
  if (!name[0])
    return problem->Set(kCategoryNameControl, "Please enter a name for this category.", "Category name required");
  if (!form.bHeader && form.nParent != 0) {
    char parentKey[kShortTextSize], parentName[kShortTextSize] = "";
    SNPrintf(parentKey, sizeof parentKey, "%d", form.nParent);
    LTransaction parent;
    // If the parent is no longer live, parentName stays empty and cannot equal the name, which is
    // known not to be empty here.
    if (table.GetLiveRecord(parent, parentKey)) parent.GetString("PayCategory", "", parentName);
    if (std::strcmp(name, parentName) == 0)
      return problem->Set(kCategoryNameControl, "Please enter a category name different than parent category.",
                          "Category name conflict");
  }
  if (!form.bHeader && form.nParent == 0)
    return problem->Set(kCategoryParentControl, "You can`t add non-parent category without setting its parent",
                        "Select a parent");
  // A header goes to the top level whatever parent the form still carries.
  const int parent = form.bHeader ? 0 : form.nParent;
  // The name test and the write hold the write lock together; a failed
  // write leaves nothing behind, not even a used key.
  LSQLWriteTransaction transaction(table.pStore);
  if (!transaction.IsActive()) return kFormNotWritten;
  char found[kShortTextSize];
  FindIdByNameUnderParent(table, name, parent, found);
  const bool adding = IsNewRecordKey(form.szKey);
  // Finding the edited category itself is no clash: with key "12" in the form, a found "12" passes
  // and "15" is refused. For a new category, any found key is a clash. The same name under another
  // parent is not looked at.
  if (found[0] && (adding || std::strcmp(found, form.szKey) != 0))
    return problem->Set(kCategoryExpenseControl,
                        "Another category name with the same name already exists. Please enter "
                        "a different name.",
                        "Category name exists");
  const bool written =
      !adding ? UpdateCategory(table, form.szKey, name, form.bHeader, parent, form.bTaxDeductible, "", form.bExpense)
              : table.AddCategory(name, form.bHeader, parent, form.bTaxDeductible, "", form.bExpense);
  // Commit is tried only after a successful write. A category that stopped being live while the
  // dialog was open makes UpdateCategory fail and ends as kFormNotWritten.
  return written && transaction.Commit() ? kFormSaved : kFormNotWritten;
}
