// The payee, category and sub-category boxes that the Add/Edit Transaction
// dialog and the Add/Edit Scheduled Transaction dialog share: what happens
// when the user leaves the payee box (the payee's default category shown,
// or a new payee created from the typed name), the category box or the
// sub-category box (a new category or child created from the typed name,
// with its bubble tip), and the check that a sub-category has a category.
// Each dialog hands in its controls and how it fills and reads them; the
// book is changed through LTransactionEntry.h only.
#pragma once

#include <functional>

#include "app/transactions/LRecordRows.h"
#include "datastore/LTransactionsTable.h"
#include "datastore/LDocument.h"
#include "toolkit/LWindow.h"

// ---- Filling the boxes ----
// Adds the rows first to end - 1 to the combo box at once.
void AddEntryChoices(LWindow* w, int id, const LKeyedTextRows& rows, size_t first, size_t end);
// The live payees by name.
void FillEntryPayees(LWindow* w, int id, LDataStore* store);
// "Not categorized", the top-level categories of the direction, a
// separator, those of the other direction (ListCategoryChoices).
void FillEntryCategories(LWindow* w, int id, LDataStore* store, bool deposit);
// The live children of the category (none for 0).
void FillEntrySubCategories(LWindow* w, int id, LDataStore* store, int parent);

struct LEntryBoxes {
  LWindow* pWindow;      // the dialog
  LDataStore* pStore;    // its book
  int nPayee;            // the payee box (the other account in a transfer)
  int nCategory;         // the category box
  int nSubCategory;      // the sub-category box
  char* szCategoryText;  // the dialog's remembered category text, kShortTextSize bytes
  bool* pCheckRunning;   // the dialog's flag: the category check runs
  std::function<void()> fillPayees;
  std::function<void()> fillCategories;
  std::function<void()> fillSubCategories;
  // The key of the box's item that the box's text names; 0 when none.
  std::function<int(int id)> chosenKey;
  // Selects the box's item of the key (and remembers the category text).
  std::function<void(int id, int key)> selectByData;
  // The category and its child shown in the two boxes (0: none).
  std::function<void(int top, int child)> showCategory;
};

// The payee box was left: in a transfer the account item of the typed
// name is selected; otherwise the live payee of the name with its default
// category, or a new payee of the name.
void OnEntryPayeeLeft(const LEntryBoxes& boxes, bool transferMode);
// The category box was left: the category of the typed name, or a new
// top-level one (an expense category unless asked otherwise).
void OnEntryCategoryLeft(const LEntryBoxes& boxes, bool expense);
// The sub-category box was left: the child of the typed name, or a new
// child of the chosen category.
void OnEntrySubCategoryLeft(const LEntryBoxes& boxes, bool expense);
// What leaving the category box and then the sub-category box does, for
// OK (reached by a key without leaving them): the boxes then name the
// category and child that are stored.
void SettleEntryCategoryBoxes(const LEntryBoxes& boxes, bool expense);
// False, with the tip at the category box and the sub-category emptied,
// when a sub-category is typed without a category.
bool CheckEntryCategoryGiven(const LEntryBoxes& boxes);

// The handlers of the boxes, shared by the entry dialogs. A dialog derives
// from LEntryBoxesOwner<itself, its payee, category and sub-category box
// ids>, names it a friend and has pProfile, szCategoryText,
// bCategoryCheckRunning, bTransferMode, SelectedType(), FillPayeeList(),
// FillCategoryList(), FillSubCategoryList(), ChosenComboKey(id),
// SelectComboByData(id, key) and ShowCategory(top, child). A new category
// is an income category for a deposit, an expense category otherwise.
template <class Dialog, int PayeeBox, int CategoryBox, int SubCategoryBox>
class LEntryBoxesOwner {
 public:
  void OnPayeeChosen() { OnEntryPayeeLeft(Boxes(), Self()->bTransferMode); }
  void OnCategoryChosen() { OnEntryCategoryLeft(Boxes(), IsExpense()); }
  void OnSubCategoryChosen() { OnEntrySubCategoryLeft(Boxes(), IsExpense()); }
  // False, with the tip at the category box and the sub-category emptied,
  // when a sub-category is typed without a category.
  bool CheckCategoryGiven() { return CheckEntryCategoryGiven(Boxes()); }
  // For OK: the boxes as leaving them leaves them.
  void SettleCategoryBoxes() { SettleEntryCategoryBoxes(Boxes(), IsExpense()); }

 private:
  Dialog* Self() { return static_cast<Dialog*>(this); }
  bool IsExpense() { return Self()->SelectedType() != kTransactionDeposit; }
  // The boxes with the dialog's ways in.
  LEntryBoxes Boxes() {
    Dialog* d = Self();
    return {d,
            d->pProfile->pStore,
            PayeeBox,
            CategoryBox,
            SubCategoryBox,
            d->szCategoryText,
            &d->bCategoryCheckRunning,
            [d] { d->FillPayeeList(); },
            [d] { d->FillCategoryList(); },
            [d] { d->FillSubCategoryList(); },
            [d](int id) { return d->ChosenComboKey(id); },
            [d](int id, int key) { d->SelectComboByData(id, key); },
            [d](int top, int child) { d->ShowCategory(top, child); }};
  }
};
