// The Categories window and the Add/Edit Category dialog with its layout
// (LCategoriesWindow.h).
#include "app/transactions/LCategoriesWindow.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "app/transactions/LCategories.h"
#include "app/transactions/LFormOutcome.h"
#include "foundation/LLocaleFormat.h"

// ---- The layout ----

namespace {

using namespace layout_kinds;

// The radio buttons form the window's first radio group; 106 marks a parent
// (header) category, 107 chooses the parent of a child category.
constexpr LLayoutControl kCategoryControls[] = {
    {103, kLabel, "Name:", 18, 16, 214, 21},
    {102, kText, nullptr, 240, 14, 222, 0},
    {104, kRadio, "Expense", 240, 46, 222, 21},
    {105, kRadio, "Income", 240, 72, 222, 21},
    {106, kCheck, "Parent Category", 240, 98, 222, 21},
    {107, kPullDown, nullptr, 240, 124, 222, 21},
    {108, kLabel, "Parent Category:", 18, 126, 221, 21},
    {109, kCheck, "Tax Deductible Category", 240, 154, 222, 21},
    {kIdButtonSeparator, kSeparator, nullptr, 18, 180, 444, 1},
};

}  // namespace

const LLayoutTable kCategoryDialogTable{kCategoryControls, std::size(kCategoryControls), {196, 18, 362, 248}};

// Has the signature that kCategoryDialogInfo needs for its layout entry, and does no more than
// pass the table on.
void CategoryDialogLayout(LWindow* w, int x, int y, bool withButtons) {
  CreateLayoutTable(w, x, y, withButtons, kCategoryDialogTable);
}

const LRecordDialogInfo kCategoryDialogInfo{"Add/Edit Category", 480,    233, CategoryDialogLayout,
                                            "dlgaddcategory",    nullptr};

namespace {

// The columns must stay in step with the cells that FillList adds: the unnamed first one takes the
// category key, then come the name and the type. The null entry ends the list.
const LVColDynamicGlobal kCategoryColumns[] = {
    {"", 0, 0, false},
    {"Category", 34, 0, true},
    {"Type", 9, 0, false},
    {nullptr, 0, 0, false},
};

// The texts and icons for the shared list window. deleteQuestion is only the opening of the
// question, to which DeleteQuestion adds its lines, and each text with %s needs to keep that one
// placeholder for the searched text.
const LRecordListInfo kCategoriesInfo = {
    .title = "Categories",
    .placementName = "CategoriesList",
    .helpTopic = "categorydlg",
    .columns = kCategoryColumns,
    .sortColumn = 2,
    .addTip = "Add a new Category",
    .deleteTip = "Delete this Category",
    .editTip = "Edit the Category",
    .addIcon = kIconAddCategory,
    .editIcon = kIconEditCategory,
    .deleteQuestion = "Are you sure that you would like to delete the selected categories?",
    .deleteHeading = "Delete Categories",
    .deleteFailed = "The selected categories could not be deleted; nothing was changed.",
    .findTitle = "Find the Category",
    .notFoundFormat = "The string \"%s\" cannot be found in Categories.",
    .notFoundHeading = "Find the Category",
    .noMoreFormat = "No more categories matching \"%s\" could be found.",
};

}  // namespace

// ---- The dialog ----

LCategoryDialog::LCategoryDialog(LProfile* document, const char* key, int presetType, bool lockType)
    : LRecordDialog(kCategoryDialogInfo), bTypeLocked(lockType), nPresetType(presetType), pDocument(document) {
  // A new category keeps the type and the lock that the caller passed, and nothing is read from
  // the store.
  if (IsNewRecordKey(key)) return;
  CopyStringBounded(szCategoryKey, key, sizeof szCategoryKey);
  LCategoriesTable table(document->pStore);
  LCategoryForm form;
  const bool found = LoadCategoryForm(table, key, &form);
  // The stored type wins over the caller's preset when an existing category is edited.
  if (found) nPresetType = form.bExpense ? kCategoryPresetExpense : kCategoryPresetIncome;
  bHasChildren = table.HasChildCategories(key);
  // An existing category cannot change its type here. A child has to match the type of its header,
  // and switching one of them alone would break that.
  bTypeLocked = bTypeLocked || found || bHasChildren;
}

// The order counts: the name and the type button are set before FillParentList, which reads both,
// and the parent is selected after it, because filling clears the selection.
void LCategoryDialog::OnInitDialog() {
  SetTitle(szCategoryKey[0] ? "Edit Category" : "Add Category");
  LCategoryForm form;
  // Any preset other than income starts as expense. For an existing category, LoadCategoryForm
  // then puts the stored type in its place.
  form.bExpense = nPresetType != kCategoryPresetIncome;
  LCategoriesTable table(pDocument->pStore);
  const bool found = szCategoryKey[0] && LoadCategoryForm(table, szCategoryKey, &form);
  if (found) {
    SetControlText(kCategoryNameControl, form.szName);
    SetCheck(kCategoryHeaderControl, form.bHeader);
    SetCheck(kCategoryTaxControl, form.bTaxDeductible);
  }
  SetCheck(form.bExpense ? kCategoryExpenseControl : kCategoryIncomeControl, 1);
  FillParentList();
  // The parent is looked up by the key stored with each item, not by its text. A header has no
  // parent, so its pull-down stays without a selection.
  if (found && !form.bHeader)
    SelectPullDownItem(kCategoryParentControl,
                       FindPullDownItemByData(kCategoryParentControl, static_cast<uint64_t>(form.nParent)));
  OnUpdateControls();
}

// Rebuilds the choices from the type button and the name as they stand in the dialog now. Each
// item carries the key of its header, which OnOK reads back.
void LCategoryDialog::FillParentList() {
  char name[kShortTextSize];
  GetTrimmedControlText(kCategoryNameControl, name);
  ClearPullDown(kCategoryParentControl);
  LCategoriesTable table(pDocument->pStore);
  for (const LCategoryRow& row : ListParentChoices(table, GetCheck(kCategoryExpenseControl), name))
    AddPullDownItemWithData(kCategoryParentControl, row.szText, static_cast<uint64_t>(ParseInt64(row.szKey)));
  // Nothing is chosen after a refill, so a child category without a newly picked parent reaches
  // SaveCategory with parent 0 and is refused there.
  SelectPullDownItem(kCategoryParentControl, -1);
}

void LCategoryDialog::OnCommand(int command, int extraDetail) {
  // Headers of the other type are no valid parents, so a switch of type rebuilds the list and
  // drops the chosen parent. The base class gets the command in either case.
  if (command == kCategoryExpenseControl || command == kCategoryIncomeControl) FillParentList();
  LRecordDialog::OnCommand(command, extraDetail);
}

void LCategoryDialog::OnUpdateControls() {
  const bool child = !GetCheck(kCategoryHeaderControl);
  EnableControl(kCategoryParentControl, child);
  EnableControl(kCategoryParentLabelControl, child);
  // A category with children has to stay a header: ListCategoryTree does not show children of a
  // category without the header flag, so clearing the box would make them vanish from the list.
  EnableControl(kCategoryHeaderControl, !bHasChildren);
  EnableControl(kCategoryExpenseControl, !bTypeLocked);
  EnableControl(kCategoryIncomeControl, !bTypeLocked);
}

bool LCategoryDialog::OnOK() {
  LCategoryForm form;
  CopyStringBounded(form.szKey, szCategoryKey, sizeof form.szKey);
  GetControlText(kCategoryNameControl, form.szName, sizeof form.szName);
  form.bHeader = GetCheck(kCategoryHeaderControl);
  const int parent = GetPullDownSelection(kCategoryParentControl);
  // A negative index means that no item is selected and becomes parent 0, the form's value for
  // none chosen.
  form.nParent = parent >= 0 ? static_cast<int>(GetPullDownItemData(kCategoryParentControl, parent)) : 0;
  form.bTaxDeductible = GetCheck(kCategoryTaxControl);
  form.bExpense = GetCheck(kCategoryExpenseControl);
  LCategoriesTable table(pDocument->pStore);
  LFormProblem problem;
  const LFormResult result = SaveCategory(table, form, &problem);
  if (!ShowFormOutcome(this, result, problem, "The category could not be saved.")) return false;
  char name[kShortTextSize];
  GetTrimmedControlText(kCategoryNameControl, name);
  // SaveCategory does not hand back a key, so the saved category is looked up again. Name and
  // parent must be the ones it stored, that is the trimmed name, and 0 for a header; names are
  // unique under a parent, so the match is the right one.
  FindIdByNameUnderParent(table, name, form.bHeader ? 0 : form.nParent, szSavedKey);
  return true;
}

// ---- The window ----

LCategoriesWindow::LCategoriesWindow(LProfile* document) : LRecordListWindow(document, kCategoriesInfo) {}

// The rows are read before the list is emptied. A child's row shows "Parent | Child" but carries
// the child's own key, so the key taken from a row names that child and not its header.
void LCategoriesWindow::FillList() {
  LCategoriesTable table(pDocument->pStore);
  const std::vector<LCategoryRow> rows = ListCategoryTree(table);
  DeleteAllListRows(kIdRecordList);
  for (const LCategoryRow& row : rows) AddListRow(kIdRecordList, row.szKey, row.szText, row.TypeText(), nullptr);
  Sort();
}

bool LCategoriesWindow::RunDialog(const char* key, char keyOut[kShortTextSize]) {
  LCategoryDialog dialog(pDocument, key);
  if (!dialog.Run(hView)) return false;
  // The key is handed over only after the dialog ended with OK; otherwise keyOut is left as it
  // was.
  CopyStringBounded(keyOut, dialog.szSavedKey, kShortTextSize);
  return true;
}

bool LCategoriesWindow::DeleteRecords(const std::vector<std::string>& keys) {
  LCategoriesTable table(pDocument->pStore);
  return DeleteCategories(table, keys);
}

bool LCategoriesWindow::FindMatches(const char* text, std::vector<int64_t>* keys) {
  LCategoriesTable table(pDocument->pStore);
  return FindCategoriesContaining(table, text, keys);
}

// Builds the question in steps: the fixed opening, one line for each used category up to the
// limit, a count of the rest, and the budget notice when it applies. It only reads; the move
// itself happens in DeleteCategory, so the two must agree on the target.
std::string LCategoriesWindow::DeleteQuestion(const std::vector<std::string>& keys) {
  // The lines that say where the rows of used categories go, at most this
  // many; the rest are counted.
  constexpr int kMostMoves = 8;
  LBudgetCategoriesTable budgets(pDocument->pStore);
  LCategoriesTable categories(pDocument->pStore);
  std::string question = info.deleteQuestion;
  std::string moves;
  int used = 0;
  for (const std::string& key : keys) {
    // A category that no row names has nothing to move and gets no line.
    if (!IsCategoryInUse(pDocument->pStore, ParseInt64(key.c_str()))) continue;
    // The count goes on past the limit while the lines stop: ten used categories give eight lines
    // and "2 more".
    if (++used > kMostMoves) continue;
    char name[kShortTextSize], target[kShortTextSize] = "";
    categories.GetDisplayName(key.c_str(), name);
    // Turned into text for comparison with the keys. Without a "Not categorized" category the
    // target may be key 0, and a target without a display name falls back to that fixed name
    // below.
    const std::string targetKey = std::to_string(CategoryDeleteTarget(categories, key.c_str()));
    // A parent deleted with its child hands the child's rows on to "Not
    // categorized" in turn.
    if (std::find(keys.begin(), keys.end(), targetKey) != keys.end() ||
        !categories.GetDisplayName(targetKey.c_str(), target))
      CopyStringBounded(target, kNotCategorizedName, sizeof target);
    moves += "\r\nThe transactions, split lines, schedules and payee defaults of \"" + std::string(name) +
             "\" will move to \"" + target + "\".";
  }
  if (used > kMostMoves) moves += "\r\nThe same holds for " + std::to_string(used - kMostMoves) + " more.";
  if (!moves.empty()) question += "\r\n" + moves;
  // One budgeted category is enough for the notice, which speaks of the whole selection, so the
  // loop stops at the first.
  for (const std::string& key : keys) {
    if (IsCategoryBudgeted(budgets, static_cast<int>(ParseInt64(key.c_str())))) {
      question += "\r\n\r\nDeleting the selected categories will remove them from associated budgets.";
      break;
    }
  }
  return question;
}

bool RunCategoriesWindow(const LShellWindowArgs& args) { return RunListWindow<LCategoriesWindow>(args); }

bool RunAddCategoryDialog(const LShellWindowArgs& args) {
  // The empty key makes the dialog add a category instead of editing one.
  return LCategoryDialog(args.pDocument, "").Run(args.hParent);
}
