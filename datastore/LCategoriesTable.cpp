// The Categories table's routines (LCategoriesTable.h): categories by name
// and display name, new ones, and whether a header has children.
#include "datastore/LCategoriesTable.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/LFormat.h"

namespace {

// A key number as an int, or -1 when it does not fit.
int KeyToInt(int64_t key) { return key > INT_MAX || key < INT_MIN ? -1 : static_cast<int>(key); }

}  // namespace

bool LCategoriesTable::GetLiveRecord(LTransaction& record, const char* key, bool includeDeleted) {
  return GetLiveRecordOf(record, key, false, includeDeleted);
}

// Reads the key as a number first, so that a key meaning no category gets its fixed text without a
// look-up. Any other key is looked up, and its parent too if it has one. The key must not be null,
// since strtoll reads it at once.
bool LCategoriesTable::GetDisplayName(const char* key, char out[kShortTextSize]) {
  char* end = nullptr;
  const long long number = std::strtoll(key, &end, 10);
  // The whole text has to be a number: "0" and "-1" pass, while "" (end stays at key) and "0x"
  // (end stops at the x) go on to the look-up.
  if (end != key && !*end && IsNoCategoryKey(number)) {
    CopyStringBounded(out, kNotCategorized, kShortTextSize);
    return true;
  }
  // Emptied before the look-up, so that the early return below leaves no old text in the caller's
  // buffer.
  out[0] = '\0';
  LTransaction category;
  if (!GetLiveRecord(category, key)) return false;
  char name[kShortTextSize];
  category.GetString("PayCategory", "", name);
  const int parent = category.GetInt("Parent", 0);
  if (parent == 0) {
    CopyStringBounded(out, name, kShortTextSize);
    return true;
  }
  char parentKey[kShortTextSize], parentName[kShortTextSize] = "";
  SNPrintf(parentKey, sizeof parentKey, "%d", parent);
  LTransaction parentRecord;
  // A parent that is not live leaves parentName empty, so a child "Fuel" then shows as " | Fuel"
  // and the call still succeeds.
  if (GetLiveRecord(parentRecord, parentKey)) parentRecord.GetString("PayCategory", "", parentName);
  SNPrintf(out, kShortTextSize, "%s | %s", parentName, name);
  return true;
}

// Works in two steps: the top-level category is found by name, then its key, as text, is bound as
// the parent in the child look-up. If the first step finds nothing, the second is not run.
int LCategoriesTable::FindId(const char* name, const char* childName) {
  const int64_t id = QueryFirstInt64Bound(
      pStore,
      "SELECT ID FROM Categories WHERE PayCategory = ?1 AND IFNULL(CAST(Parent AS INTEGER), 0) = 0 "
      "AND IFNULL(CAST(Deleted AS INTEGER), 0) = 0 LIMIT 1",
      {name}, -1);
  if (id < 0 || !childName || !*childName) return KeyToInt(id);
  char parent[kShortTextSize];
  SNPrintf(parent, sizeof parent, "%lld", static_cast<long long>(id));
  // A key too large for an int, such as 3000000000, comes back as -1, the same as no match.
  return KeyToInt(QueryFirstInt64Bound(pStore, kCategoryUnderParentSQL, {childName, parent}, -1));
}

int LCategoriesTable::FindIdByDisplayName(const char* displayName) {
  const char* cursor = displayName;
  char name[kShortTextSize], childName[kShortTextSize];
  TakeUntilPattern(&cursor, " | ", name);
  // An empty rest makes FindId stop at the top-level category.
  CopyStringBounded(childName, cursor, sizeof childName);
  return FindId(name, childName);
}

// Passing a category's own key keeps its row from counting as a clash with itself.
bool LCategoriesTable::NameExists(const char* name, int parent, const char* excludedKey) {
  char parentKey[kShortTextSize];
  SNPrintf(parentKey, sizeof parentKey, "%d", parent);
  // Without a key to leave out, ?3 is NULL and no row is left out.
  return QueryFirstInt64Bound(pStore,
                              "SELECT COUNT(*) FROM Categories WHERE PayCategory = ?1 AND Parent "
                              "= ?2 AND IFNULL(CAST(Deleted AS INTEGER), 0) = 0 AND (?3 IS NULL "
                              "OR ID != ?3)",
                              {name, parentKey, excludedKey && *excludedKey ? excludedKey : nullptr}, 0) > 0;
}

// False can mean a name already taken, a record that could not be started or a failed save.
bool LCategoriesTable::AddCategory(const char* name, bool header, int parent, bool defaultTaxDeductible,
                                   const char* taxCode, bool expense) {
  if (NameExists(name, parent, nullptr)) return false;
  LTransaction category;
  if (!StartNewRecord(category)) return false;
  SetCategoryFields(category, name, header, parent, defaultTaxDeductible, taxCode, expense);
  // Stored as an explicit 0 because HasChildCategories tests Deleted = 0 directly, which a NULL
  // would not meet.
  category.SetString("Deleted", "0");
  return category.Save();
}

// Only fills the record: the caller checks the name and saves. Deleted is left as it was.
void LCategoriesTable::SetCategoryFields(LTransaction& category, const char* name, bool header, int parent,
                                         bool defaultTaxDeductible, const char* taxCode, bool expense) {
  category.SetString("PayCategory", name);
  category.SetString("Header", header ? "1" : "0");
  category.SetInt("Parent", parent);
  category.SetString("DefaultTaxDeductible", defaultTaxDeductible ? "1" : "0");
  category.SetString("TaxCode", taxCode);
  category.SetString("Expense", expense ? "1" : "0");
}

bool LCategoriesTable::HasChildCategories(const char* key) {
  char header[kShortTextSize];
  QueryFirstTextBound(pStore, "SELECT Header FROM Categories WHERE ID = ?1 AND Deleted = 0", {key}, "", header);
  // A missing, deleted or non-header category ends here, before its children are counted.
  if (std::strcmp(header, "1") != 0) return false;
  return QueryFirstInt64Bound(pStore, "SELECT COUNT(*) FROM Categories WHERE Parent = ?1 AND Deleted = 0", {key}, 0) >
         0;
}
