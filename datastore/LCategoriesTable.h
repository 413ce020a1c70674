// The Categories table: categories by name and display name, and new ones.
#pragma once

#include "datastore/LAppTable.h"

// A look-up by name that runs for every line of an import, with the name
// bound to ?1 and the parent's key to ?2, a fixed text the connection keeps
// prepared: the first live category of the name under the parent.
constexpr const char* kCategoryUnderParentSQL =
    "SELECT ID FROM Categories WHERE PayCategory = ?1 AND Parent = ?2 AND "
    "IFNULL(CAST(Deleted AS INTEGER), 0) = 0 LIMIT 1";

// A Category column as the key it is read by, in SQL: a whole number, 0 for
// no category (a missing or empty value, and a key below 0: earlier imports
// stored -1 for a line without a category).
#define PW_CATEGORY_KEY(column) "MAX(CAST(IFNULL(" column ", 0) AS INTEGER), 0)"

class LCategoriesTable : public LAppTable {
 public:
  // The text of a category of no category.
  static constexpr const char* kNotCategorized = "Not categorized";
  // Whether a stored category key means no category (PW_CATEGORY_KEY's 0).
  static constexpr bool IsNoCategoryKey(int64_t key) { return key <= 0; }

  explicit LCategoriesTable(LDataStore* store) : LAppTable(store, "Categories") {}

  // A category counts as live unless its Deleted flag is set.
  bool GetLiveRecord(LTransaction& record, const char* key, bool includeDeleted = false);
  // "Not categorized" for "0" (and any key that means no category,
  // IsNoCategoryKey), "Parent | Child" for a child category, else its name;
  // false (and the empty text) when the category is not live.
  bool GetDisplayName(const char* key, char out[kShortTextSize]);
  // The key of the first live top-level category of that name (a child of
  // the same name is no match: the lists show a child as "Parent | Child"),
  // or with a child name of its live child of that name; -1 when there is
  // none.
  int FindId(const char* name, const char* childName);
  // FindId of "Name | Child" or of "Name".
  int FindIdByDisplayName(const char* displayName);
  // Whether a live category of that name exists under that parent, other
  // than the excluded key (none when null or empty).
  bool NameExists(const char* name, int parent, const char* excludedKey);
  // Adds a live category unless NameExists(name, parent).
  bool AddCategory(const char* name, bool header, int parent, bool defaultTaxDeductible, const char* taxCode,
                   bool expense);
  // Sets a category record's name, header flag ("1"/"0"), parent, tax flag,
  // tax code and type: the columns the category dialog edits.
  static void SetCategoryFields(LTransaction& category, const char* name, bool header, int parent,
                                bool defaultTaxDeductible, const char* taxCode, bool expense);
  // Whether the live header category has live children.
  bool HasChildCategories(const char* key);
};
