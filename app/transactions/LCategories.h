// The operations on the two-level category tree that the category windows,
// the entry dialogs and the budgets use beyond the data store's own lookups
// (LCategoriesTable in datastore/LAppTables.h): delete, update, lookups by
// name, the find test, whether a budget uses a category, the order of the
// category list, the parent choices and the Add/Edit Category rules.
//
// Each takes the table object first, as the data store's routines take
// their object. A header category sits at the top level (Parent 0) and can
// hold children; a child names a header of the same type. Names are unique
// among the live categories under one parent and compare exactly.
#pragma once

#include <string>
#include <vector>

#include "app/transactions/LFormProblem.h"
#include "app/transactions/LRecordRows.h"
#include "datastore/LBudgetsTable.h"
#include "datastore/LCategoriesTable.h"

// The text of category key 0.
constexpr const char* kNotCategorizedName = "Not categorized";

// Controls of the Add/Edit Category dialog that the rules name.
constexpr int kCategoryNameControl = 102;
constexpr int kCategoryExpenseControl = 104;
constexpr int kCategoryParentControl = 107;

// The key a row without a category is stored with: the live category named
// "Not categorized" when the book has one, else 0 (no category). Never -1.
int NotCategorizedKey(LCategoriesTable& table);

// Marks the live category deleted, in one write transaction with what goes
// with it: a header's live children become top-level categories; the live
// transactions, split lines, scheduled transactions and payee defaults that
// name it move to CategoryDeleteTarget; its budget amounts are removed.
// False (nothing changed) when the category is not live or a write failed.
bool DeleteCategory(LCategoriesTable& table, const char* key);
// Where what names the live category goes when it is deleted: a child's
// parent; for a top-level category "Not categorized" (the live category of
// that name when the book has one, else key 0). 0 when it is not live.
int CategoryDeleteTarget(LCategoriesTable& table, const char* key);
// Whether a live transaction, split line, scheduled transaction or payee
// names the category.
bool IsCategoryInUse(LDataStore* store, int64_t categoryId);

// Rewrites the live category's name, header flag, parent, tax flag, tax code
// and type. False when another live category of that name has that parent,
// when the category is not live, or when the write failed.
bool UpdateCategory(LCategoriesTable& table, const char* key, const char* name, bool header, int parent,
                    bool taxDeductible, const char* taxCode, bool expense);

// The key of the live category of exactly that name under that parent; the
// empty text when there is none.
void FindIdByNameUnderParent(LCategoriesTable& table, const char* name, int parent, char out[kShortTextSize]);

// Whether the live category's own name contains the text, both lower-cased
// (ASCII letters).
bool NameContains(LCategoriesTable& table, const char* key, const char* text);

// Whether any budget holds an amount for the category.
bool IsCategoryBudgeted(LBudgetCategoriesTable& table, int categoryId);

// Whether the live category counts as an expense category (a missing or
// empty Expense flag does).
bool IsExpenseCategory(LTransaction& category);

// One row of the category list.
struct LCategoryRow {
  char szKey[kShortTextSize] = {};
  char szText[kShortTextSize] = {};  // the name; "Parent | Child" for a child
  bool bExpense = true;
  const char* TypeText() const { return bExpense ? "Expense" : "Income"; }
};

// The live categories in list order: expense categories before income ones,
// each group by name without regard to case (equal names in table order);
// each top-level category followed, when it is a header, by its live
// children sorted by their own names. Children of a category that is not a
// header never show.
std::vector<LCategoryRow> ListCategoryTree(LCategoriesTable& table);

// The choices of the parent pull-down: the live headers of that type whose
// name differs from the name being typed, sorted by name without regard to
// case (szText is the header's name).
std::vector<LCategoryRow> ListParentChoices(LCategoriesTable& table, bool expense, const char* typedName);

// The sorted keys of the live categories whose own name holds the text,
// letter case ignored (NameContains over every row), read with one
// statement. False when the read failed.
bool FindCategoriesContaining(LCategoriesTable& table, const char* text, std::vector<int64_t>* keys);

// DeleteCategory of each live category of the keys, in the order given, all
// in one write transaction; a category no longer live is left alone. False,
// nothing changed, when a write failed.
bool DeleteCategories(LCategoriesTable& table, const std::vector<std::string>& keys);

// What the Add/Edit Category dialog collected.
struct LCategoryForm {
  char szKey[kShortTextSize] = {};   // the edited category; empty for a new one
  char szName[kShortTextSize] = {};  // as typed
  bool bHeader = false;              // the "Parent Category" box
  int nParent = 0;                   // key of the chosen parent; 0 when none is chosen
  bool bTaxDeductible = false;
  bool bExpense = true;
};

// The live category's values as the dialog shows them (szName its own
// name); false, the form left as it was but for the key, when it is not
// live.
bool LoadCategoryForm(LCategoriesTable& table, const char* key, LCategoryForm* form);

// The dialog's OK: checks the values in the dialog's order and adds or
// updates the category. kFormInvalid with the problem filled, kFormSaved,
// or kFormNotWritten when the table refused or the write failed (the
// dialog closes then too).
LFormResult SaveCategory(LCategoriesTable& table, const LCategoryForm& form, LFormProblem* problem);
