// The payee and category boxes of the entry dialogs (LEntryBoxes.h).
#include "app/transactions/LEntryBoxes.h"

#include <cstring>

#include <vector>

#include "app/transactions/LCategories.h"
#include "app/transactions/LPayees.h"
#include "app/transactions/LTransactionEntry.h"
#include "foundation/LFormat.h"

namespace {

// Fills the combo boxes from the store and turns text typed into them into record keys. A leave
// handler trims the text, looks for a matching item or record, and creates a record only when
// nothing matches; it then refills the list and selects the new key. The handlers hold no state of
// their own: they work through the callbacks of LEntryBoxes and share the dialog's remembered
// category text and its check flag. The category has to be settled before the sub-category, whose
// list and parent key depend on it.
void TrimmedComboText(LWindow* w, int id, char out[kShortTextSize]) {
  w->GetComboText(id, out);
  TrimBlanks(out);
}

// After creating a record from a typed name: on success the tip (when
// any) and the refill; on a failed write the tip that says so.
bool Created(LWindow* w, int id, LEntryCreation result, const char* createdTip, const char* notWrittenTip) {
  if (result == kEntryCreated) {
    if (createdTip) w->ShowBubbleTip(&w->bubbleTip, id, createdTip, 0, "");
    return true;
  }
  // Other results give false without a tip, and the callers then leave the box as typed.
  if (result == kEntryNotWritten) w->ShowBubbleTip(&w->bubbleTip, id, notWrittenTip, 0, "");
  return false;
}

}  // namespace

void AddEntryChoices(LWindow* w, int id, const LKeyedTextRows& rows, size_t first, size_t end) {
  // Also keeps the unsigned end - first from wrapping around to a huge count.
  if (end <= first) return;
  const std::vector<const char*> texts = rows.Texts();
  const std::vector<uint64_t> data = rows.Data();
  w->AddComboItemsWithData(id, texts.data() + first, data.data() + first, end - first);
}

void FillEntryPayees(LWindow* w, int id, LDataStore* store) {
  w->ClearCombo(id);
  LKeyedTextRows payees;
  LPayAccountsTable table(store);
  ListPayees(table, kRecordsByName, &payees);
  AddEntryChoices(w, id, payees, 0, payees.Size());
}

void FillEntryCategories(LWindow* w, int id, LDataStore* store, bool deposit) {
  w->ClearCombo(id);
  w->AddComboItemWithData(id, kNotCategorizedName, 0, 0, 0);
  LKeyedTextRows categories;
  // The result is the index where the other direction starts: with 5 rows and second = 3, rows 0
  // to 2 come before the separator and rows 3 and 4 after it.
  const size_t second = ListCategoryChoices(store, deposit, &categories);
  AddEntryChoices(w, id, categories, 0, second);
  if (second < categories.Size()) {
    w->AddComboSeparator(id);
    AddEntryChoices(w, id, categories, second, categories.Size());
  }
}

void FillEntrySubCategories(LWindow* w, int id, LDataStore* store, int parent) {
  w->ClearCombo(id);
  if (parent == 0) return;
  LKeyedTextRows children;
  ListSubCategoryChoices(store, parent, &children);
  AddEntryChoices(w, id, children, 0, children.Size());
}

void OnEntryPayeeLeft(const LEntryBoxes& b, bool transferMode) {
  LWindow* w = b.pWindow;
  char name[kShortTextSize];
  TrimmedComboText(w, b.nPayee, name);
  if (!name[0]) return;
  // The box names an account here, so an unknown name stays as typed and must not become a payee.
  if (transferMode) {
    const int index = w->FindComboItemByText(b.nPayee, name);
    if (index >= 0) w->SelectComboItem(b.nPayee, index);
    return;
  }
  const int payee = FindEntryPayee(b.pStore, name);
  if (payee > 0) b.selectByData(b.nPayee, payee);
  // Read only after the selection above; 0 means that the text still names no item, and only then
  // is a payee created.
  const int chosen = b.chosenKey(b.nPayee);
  if (chosen != 0) {
    int top = 0, child = 0;
    if (GetPayeeDefaultCategory(b.pStore, chosen, &top, &child)) b.showCategory(top, child);
    return;
  }
  int added = 0;
  if (Created(w, b.nPayee, AddEntryPayee(b.pStore, name, &added), nullptr,
              "The new payee could not be written to the data file.")) {
    // The refill comes first, because the old list has no item with the new key to select.
    b.fillPayees();
    b.selectByData(b.nPayee, added);
  }
}

void OnEntryCategoryLeft(const LEntryBoxes& b, bool expense) {
  LWindow* w = b.pWindow;
  char name[kShortTextSize];
  TrimmedComboText(w, b.nCategory, name);
  if (!name[0]) return;
  if (std::strcmp(name, b.szCategoryText) == 0) {
    // The same category typed again: its children come back (typing emptied
    // the list), and the sub-category shown stays the one chosen, so that
    // the child shown is the child stored.
    char child[kShortTextSize];
    // Read before the refill, which replaces the list.
    w->GetComboText(b.nSubCategory, child);
    b.fillSubCategories();
    const int shown = w->FindComboItemByText(b.nSubCategory, child);
    if (shown >= 0) w->SelectComboItem(b.nSubCategory, shown);
    // Puts back a child that matches no item, so that leaving the sub-category box can still
    // create it.
    w->SetComboText(b.nSubCategory, child);
    return;
  }
  const int index = w->FindComboItemByText(b.nCategory, name);
  if (index >= 0) {
    w->SelectComboItem(b.nCategory, index);
    // Remembered so that leaving the box again unchanged takes the branch above and keeps the
    // child.
    w->GetComboText(b.nCategory, b.szCategoryText);
    b.fillSubCategories();
    return;
  }
  int added = 0;
  if (Created(w, b.nCategory, AddEntryCategory(b.pStore, name, 0, expense, &added), "A new category was created",
              "The new category could not be written to the data file.")) {
    b.fillCategories();
    b.selectByData(b.nCategory, added);
    b.fillSubCategories();
  }
}

void OnEntrySubCategoryLeft(const LEntryBoxes& b, bool expense) {
  // Keeps the category check from creating a child out of the text it is about to clear.
  if (*b.pCheckRunning) return;
  LWindow* w = b.pWindow;
  char name[kShortTextSize];
  TrimmedComboText(w, b.nSubCategory, name);
  if (!name[0]) return;
  const int index = w->FindComboItemByText(b.nSubCategory, name);
  if (index >= 0) {
    w->SelectComboItem(b.nSubCategory, index);
    return;
  }
  const int parent = b.chosenKey(b.nCategory);
  // Parent 0 would create a top-level category instead of a child.
  if (parent == 0) return;
  int added = 0;
  if (Created(w, b.nSubCategory, AddEntryCategory(b.pStore, name, parent, expense, &added),
              "A new subcategory was created", "The new subcategory could not be written to the data file.")) {
    b.fillSubCategories();
    b.selectByData(b.nSubCategory, added);
  }
}

void SettleEntryCategoryBoxes(const LEntryBoxes& b, bool expense) {
  OnEntryCategoryLeft(b, expense);
  OnEntrySubCategoryLeft(b, expense);
}

bool CheckEntryCategoryGiven(const LEntryBoxes& b) {
  LWindow* w = b.pWindow;
  *b.pCheckRunning = true;
  char category[kShortTextSize], child[kShortTextSize];
  TrimmedComboText(w, b.nCategory, category);
  TrimmedComboText(w, b.nSubCategory, child);
  bool given = true;
  // "Not categorized" counts as no category, so a child typed beside it is refused, while two
  // empty boxes pass.
  if ((!category[0] || std::strcmp(category, kNotCategorizedName) == 0) && child[0]) {
    w->ShowBubbleTip(&w->bubbleTip, b.nCategory, "Please provide a valid name for Category.", 0, "");
    // With the child emptied, a second check passes unless a new one is typed.
    w->SetComboText(b.nSubCategory, "");
    given = false;
  }
  *b.pCheckRunning = false;
  return given;
}
