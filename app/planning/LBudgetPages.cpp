// The budget pages (LBudgetPages.h): their layouts, their lists and the
// changes they collect.
#include "app/planning/LBudgetPages.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "app/kit/LDialogLayout.h"
#include "app/transactions/LCategoriesWindow.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"
#include "foundation/LSystemUtils.h"

namespace {

using namespace layout_kinds;

// The lists of the accounts, income and expenses pages, in points.
constexpr int kListX = 18, kListY = 59, kListWidth = 444, kListHeight = 289;
// The height serves twice: it sizes the page descriptor, and OnLayout derives the list's bottom
// margin from it, 358 - 59 - 289 = 10 points. Changing it or the list's constants moves that
// margin.
constexpr int kAccountsPageHeight = 358;  // points

// The field ends at 240 + 222 = 462 points, the right edge that the lists of the other pages have
// too (18 + 444).
constexpr LLayoutControl kNameControls[] = {
    {kIdBudgetNameLabel, kLabel, "New Budget Name:", 18, 16, 214, 21},
    {kIdBudgetName, kText, nullptr, 240, 14, 222, 21},
};

// The list is not in the table; the layout function adds it after these controls, at kListY.
constexpr LLayoutControl kAccountsControls[] = {
    {kIdBudgetAccountsPrompt, kLabel, "Please select the accounts you want to include in this budget.", 18, 14, 444,
     21},
};

// The total sits 10 points under the list, which ends at 59 + 289 = 348. The three buttons share
// the list's width: 144 points each with gaps of 6, so they start at 18, 168 and 318 and end at
// 462.
constexpr LLayoutControl kIncomeControls[] = {
    {kIdBudgetIncomePrompt, kLabel, "Please enter monthly amounts for your income categories.", 18, 14, 444, 21},
    {kIdBudgetIncomeTotal, kLabel, "Total income every month: ", 18, 358, 444, 21},
    {kIdBudgetIncomeAdd, kButton, "Add...", 18, 400, 144, 21},
    {kIdBudgetIncomeEdit, kButton, "Edit...", 168, 400, 144, 21},
    {kIdBudgetIncomeDelete, kButton, "Delete", 318, 400, 144, 21},
};

// The same places as on the income page, with the check box added below the buttons; that row is
// why this page's descriptor is taller.
constexpr LLayoutControl kExpensesControls[] = {
    {kIdBudgetExpensesPrompt, kLabel, "Please enter monthly amounts for your expense categories.", 18, 14, 444, 21},
    {kIdBudgetExpensesTotal, kLabel, "Total expenses every month: ", 18, 358, 444, 21},
    {kIdBudgetExpensesAdd, kButton, "Add...", 18, 400, 144, 21},
    {kIdBudgetExpensesEdit, kButton, "Edit...", 168, 400, 144, 21},
    {kIdBudgetExpensesDelete, kButton, "Delete", 318, 400, 144, 21},
    {kIdBudgetOverBudgetWarning, kCheck, "Display a warning for each transaction that exceeds the budget", 18, 444, 444,
     21},
};

// A null title ends the table. The position of an entry is its data column: OnInitDialog hides
// column 0, treats column 2 as money and sorts by column 1, and FillList passes its texts in this
// order.
const LVColDynamicGlobal kAccountColumns[] = {
    {"", 4, 0, false}, {"Account", 22, 0, true}, {"Balance", 10, 1, false}, {nullptr, 0, 0, false}};
// The order must match kBudgetColumnKey, kBudgetColumnCategory and kBudgetColumnAmount, through
// which the page reads and writes the cells.
const LVColDynamicGlobal kCategoryColumns[] = {
    {"", 4, 0, false}, {"Category", 31, 0, true}, {"Amount", 12, 1, false}, {nullptr, 0, 0, false}};
// The amount is typed into its cell.
const LVExtCol kCategoryCellKinds[] = {{kBudgetColumnAmount, kListCellEditableText}, {-1, 0}};

int Pixels(double value) { return static_cast<int>(value + 0.5); }

// The page's origin and the list's offsets are added in points and scaled together, so only the
// sum is rounded. With the origin at 0, 0 and a scale of 2 the list lands at 36, 118 with a size
// of 888 by 578.
void AddPageList(LWindow* page, int id, int x, int y) {
  const double s = page->GetBackingScaleFactor();
  page->AddListView(id, nullptr, Pixels((x + kListX) * s), Pixels((y + kListY) * s), Pixels(kListWidth * s),
                    Pixels(kListHeight * s));
}

void NamePageLayout(LWindow* w, int x, int y, bool) {
  CreateLayoutTable(w, x, y, false, LLayoutTable{kNameControls, std::size(kNameControls), {}});
}

void AccountsPageLayout(LWindow* w, int x, int y, bool) {
  CreateLayoutTable(w, x, y, false, LLayoutTable{kAccountsControls, std::size(kAccountsControls), {}});
  AddPageList(w, kIdBudgetAccountsList, x, y);
}

void IncomePageLayout(LWindow* w, int x, int y, bool) {
  CreateLayoutTable(w, x, y, false, LLayoutTable{kIncomeControls, std::size(kIncomeControls), {}});
  AddPageList(w, kIdBudgetIncomeList, x, y);
}

void ExpensesPageLayout(LWindow* w, int x, int y, bool) {
  CreateLayoutTable(w, x, y, false, LLayoutTable{kExpensesControls, std::size(kExpensesControls), {}});
  AddPageList(w, kIdBudgetExpensesList, x, y);
}

// A budget counts as new only for an empty key or exactly "0"; the key must not be null, because
// its first character is read at once.
bool IsNewBudgetKey(const char* key) { return !key[0] || std::strcmp(key, "0") == 0; }

}  // namespace

// The values are matched to the fields of LBudgetCategoryPageInfo by position alone, so a field
// added or moved there must be added or moved in both tables. Several neighbours are plain ints,
// and the compiler would accept them swapped.
const LBudgetCategoryPageInfo kBudgetIncomePageInfo = {false,
                                                       kIdBudgetIncomeList,
                                                       kIdBudgetIncomeTotal,
                                                       "Total income every month:  %s",
                                                       kIdBudgetIncomeAdd,
                                                       kIdBudgetIncomeEdit,
                                                       kIdBudgetIncomeDelete,
                                                       kCmdBudgetIncomeSelection,
                                                       kCategoryPresetIncome,
                                                       "budgetincome"};
const LBudgetCategoryPageInfo kBudgetExpensesPageInfo = {true,
                                                         kIdBudgetExpensesList,
                                                         kIdBudgetExpensesTotal,
                                                         "Total expenses every month:  %s",
                                                         kIdBudgetExpensesAdd,
                                                         kIdBudgetExpensesEdit,
                                                         kIdBudgetExpensesDelete,
                                                         kCmdBudgetExpensesSelection,
                                                         kCategoryPresetExpense,
                                                         "budgetexpenses"};

void InitBudgetNamePageData(LDialogGenData* data) { data->Init("New Budget", 480, 46, NamePageLayout, false); }
void InitBudgetAccountsPageData(LDialogGenData* data) {
  data->Init("Select Accounts", 480, kAccountsPageHeight, AccountsPageLayout, false);
}
void InitBudgetIncomePageData(LDialogGenData* data) { data->Init("Income Budget", 480, 432, IncomePageLayout, false); }
void InitBudgetExpensesPageData(LDialogGenData* data) {
  data->Init("Expense Budget", 480, 470, ExpensesPageLayout, false);
}

// ---- Name ----

void LBudgetNamePage::OnInitDialog() { FocusControl(kIdBudgetName); }

// The cheap test for an empty name comes before the lookup in the store. Each refusal returns
// before szName is written, so the page keeps the last name that passed both tests.
bool LBudgetNamePage::OnOK() {
  char name[kShortTextSize];
  GetTrimmedControlText(kIdBudgetName, name);
  if (!name[0]) {
    ShowBubbleTip(&bubbleTip, kIdBudgetName, "Please enter a name for the budget.", 0, "");
    return false;
  }
  LBudgetsTable budgets(pDocument->pStore);
  if (NameExists(budgets, name, nullptr)) {
    ShowBubbleTip(&bubbleTip, kIdBudgetName, "The budget name already exists. Please type a different budget name.", 0,
                  "");
    return false;
  }
  CopyStringBounded(szName, name, sizeof szName);
  return true;
}

void LBudgetNamePage::OnHelp() { OpenWindowHelpTopic("budgetname"); }

// Takes szName as it stands and does not check it again here, so OnOK must have returned true
// first.
LBudgetSaveResult LBudgetNamePage::CreateBudget(const LBudgetPlan& plan) {
  LBudgetsTable budgets(pDocument->pStore);
  return CreateBudgetWithPlan(budgets, szName, plan, szBudgetKey);
}

// ---- Accounts ----

LBudgetAccountsPage::LBudgetAccountsPage(LProfile* document, const char* budgetKey)
    : LAmountListViewSorter(0, document) {
  // A null key is stored as an empty one, so it too means a new budget.
  CopyStringBounded(szBudgetKey, budgetKey ? budgetKey : "", sizeof szBudgetKey);
}

// The list gets its columns and its sorter before any row is added, and the sort by name comes
// last, on the filled list. The rows may then stand in another order than the nodes, which is why
// OnOK matches them by key and not by index.
void LBudgetAccountsPage::OnInitDialog() {
  bPageOpened = true;
  SetListColumns(kIdBudgetAccountsList, kAccountColumns);
  AddListCheckBoxColumn(kIdBudgetAccountsList);
  // The key column is hidden but still filled: FillList finds its rows by it and OnOK reads the
  // account back from it.
  ShowListColumn(kIdBudgetAccountsList, 0, false);
  AddAmountColumn(2);
  LListViewSorter::Attach(this, kIdBudgetAccountsList);
  // A new budget is read as budget 0, for which ReadBudgetAccountNodes checks every account.
  const int budget = IsNewBudgetKey(szBudgetKey) ? 0 : static_cast<int>(ParseInt64(szBudgetKey));
  nodes = ReadBudgetAccountNodes(pDocument->pStore, budget);
  FillList();
  SortByColumnAscending(1, true);
}

void LBudgetAccountsPage::FillList() {
  DeleteAllListRows(kIdBudgetAccountsList);
  for (const LBudgetAccountNode& node : nodes) {
    char key[kShortTextSize], balance[kShortTextSize];
    SNPrintf(key, sizeof key, "%d", node.nAccount);
    FormatMoney(*pDocument, node.nBalance, balance, "", false);
    AddListRow(kIdBudgetAccountsList, key, node.strName.c_str(), balance, nullptr);
    // The new row is looked up by its key instead of being taken for the last one, so the check
    // lands on the right account wherever the list put the row.
    const int row = FindListRow(kIdBudgetAccountsList, 0, key, 0);
    if (row >= 0) SetListRowChecked(kIdBudgetAccountsList, row, node.bChecked);
  }
}

// Works in two passes: the first only looks for a checked row and stops at the first one, the
// second copies the checks into the nodes. A refusal therefore leaves the nodes untouched.
bool LBudgetAccountsPage::OnOK() {
  const int rows = GetListRowCount(kIdBudgetAccountsList);
  bool anyChecked = false;
  for (int row = 0; row < rows && !anyChecked; ++row) anyChecked = IsListRowChecked(kIdBudgetAccountsList, row);
  if (!anyChecked) {
    ShowBubbleTip(&bubbleTip, kIdBudgetAccountsList, "Please select at least one account to budget.", 0, "");
    return false;
  }
  for (int row = 0; row < rows; ++row) {
    char key[kShortTextSize];
    if (!GetListItemText(kIdBudgetAccountsList, row, 0, key)) continue;
    const int account = static_cast<int>(ParseInt64(key));
    auto node = std::find_if(nodes.begin(), nodes.end(),
                             [account](const LBudgetAccountNode& n) { return n.nAccount == account; });
    if (node == nodes.end()) continue;
    const bool checked = IsListRowChecked(kIdBudgetAccountsList, row);
    // The comparison must come before the node takes the new check, or no change would ever be
    // seen. The mark is only set here, not cleared, so it lasts through later calls of OnOK.
    if (checked != node->bChecked) node->bChanged = true;
    node->bChecked = checked;
  }
  return true;
}

void LBudgetAccountsPage::OnHelp() { OpenWindowHelpTopic("budgetaccounts"); }

void LBudgetAccountsPage::OnLayout(int x, int y, int width, int height) {
  LWizardPage::OnLayout(x, y, width, height);
  // At its place, never smaller than its own size, with the page's margins
  // at the right and at the bottom.
  const double s = GetBackingScaleFactor();
  // All sums below are in pixels, so the margins are scaled first. At a scale of 1, a page of 480
  // by 470 gives a list 480 - 36 = 444 wide and 470 - 59 - 10 = 401 high; at a height of 300 the
  // list would keep its own 289.
  const int left = Pixels(kListX * s), top = Pixels(kListY * s);
  const int bottomMargin = Pixels((kAccountsPageHeight - kListY - kListHeight) * s);
  MoveControl(kIdBudgetAccountsList, x + left, y + top, std::max(Pixels(kListWidth * s), width - 2 * left),
              std::max(Pixels(kListHeight * s), height - top - bottomMargin));
}

// The plan receives a pointer to the page's nodes, not a copy, so the page must live until the
// plan has been written. A page that was not opened has no nodes loaded and leaves the plan's
// pointer as it was, so its empty vector cannot pass for a budget without accounts.
void LBudgetAccountsPage::Save(LBudgetPlan* plan) const {
  if (bPageOpened) plan->accounts = &nodes;
}

// ---- Income and expenses ----

LBudgetCategoryPage::LBudgetCategoryPage(LProfile* document, const char* budgetKey, const LBudgetCategoryPageInfo& info)
    : LAmountListViewSorter(0, document), info(info) {
  CopyStringBounded(szBudgetKey, budgetKey ? budgetKey : "", sizeof szBudgetKey);
}

// Gives 0 for a new budget; the readers in LBudgetRows.h take that as a budget without stored
// amounts.
int LBudgetCategoryPage::BudgetId() const {
  return IsNewBudgetKey(szBudgetKey) ? 0 : static_cast<int>(ParseInt64(szBudgetKey));
}

// The owner for the category dialog: the wizard's view if there is one, then the sheet's, and the
// page's own view only when it is in neither.
LNativeView LBudgetCategoryPage::OwnerView() {
  if (pWizard) return pWizard->hView;
  return pSheet ? pSheet->hView : hView;
}

// No sort is asked for here, because the nodes already come sorted by name. The selection command
// is set last, so the first filling of the list cannot send it.
void LBudgetCategoryPage::OnInitDialog() {
  bPageOpened = true;
  // The page passes itself as the handler of the cells; ended edits of the amount come back
  // through OnCellEditEnd.
  SetListColumnsEx(info.nListId, kCategoryColumns, this, kCategoryCellKinds);
  ShowListColumn(info.nListId, kBudgetColumnKey, false);
  AddAmountColumn(kBudgetColumnAmount);
  LListViewSorter::Attach(this, info.nListId);
  nodes = ReadBudgetCategoryNodes(pDocument->pStore, BudgetId(), info.bExpense);
  FillList();
  SetListSelectionCommand(info.nListId, info.nSelectionCommand);
}

// Rebuilds the rows from the nodes, so amounts typed earlier survive as long as they reached their
// node. The old rows go, and the selection with them, so a caller with live buttons has to update
// them afterwards.
void LBudgetCategoryPage::FillList() {
  DeleteAllListRows(info.nListId);
  for (const LBudgetCategoryNode& node : nodes) {
    char key[kShortTextSize], amount[kShortTextSize];
    SNPrintf(key, sizeof key, "%d", node.nCategory);
    FormatMoney(*pDocument, node.nAmount, amount, "", false);
    AddListRow(info.nListId, key, node.strName.c_str(), amount, nullptr);
  }
  UpdateTotal();
}

// Sums the texts of the cells, not the nodes, so a changed amount must be written to its cell
// before this is called.
void LBudgetCategoryPage::UpdateTotal() {
  // The total of the amounts the list shows, summed in 128 bits and kept
  // to what a 64-bit amount holds.
  __int128 total = 0;
  const int rows = GetListRowCount(info.nListId);
  for (int row = 0; row < rows; ++row) {
    char text[kShortTextSize];
    GetListItemText(info.nListId, row, kBudgetColumnAmount, text);
    total += ParseMoney(*pDocument, text);
  }
  total = std::clamp<__int128>(total, INT64_MIN, INT64_MAX);
  char amount[kShortTextSize], label[kShortTextSize];
  FormatMoney(*pDocument, static_cast<int64_t>(total), amount, "", false);
  // The format comes from the page info and must hold exactly one %s, for the amount.
  SNPrintf(label, sizeof label, info.totalFormat, amount);
  SetStaticText(info.nTotalId, label);
}

void LBudgetCategoryPage::OnUpdateControls() {
  const int selected = GetListSelectedCount(info.nListId);
  EnableControl(info.nEditId, selected == 1);
  EnableControl(info.nDeleteId, selected >= 1);
}

// The ids come from the page info and are not constants, hence the chain of comparisons. The
// page's own commands run on to the update of the buttons at the end; the tip and the commands
// passed to the base class return before it.
void LBudgetCategoryPage::OnCommand(int command, int extraDetail) {
  if (command == info.nAddId) {
    RunCategoryDialog("");
  } else if (command == info.nEditId) {
    // The count is tested here as well, so the command does nothing without exactly one selected
    // row, whatever state the button is in.
    if (GetListSelectedCount(info.nListId) != 1) return;
    char key[kShortTextSize];
    GetListItemText(info.nListId, GetListFirstSelectedRow(info.nListId), kBudgetColumnKey, key);
    RunCategoryDialog(std::strcmp(key, "0") == 0 ? "" : key);
  } else if (command == info.nDeleteId) {
    OnDeleteAmount();
  } else if (command == kCmdBudgetAmountTip) {
    if (szPendingTip[0]) ShowBubbleTip(&bubbleTip, info.nListId, szPendingTip, 0, "");
    // Clearing the text makes a second posted command harmless: after two quick refusals the first
    // command shows the tip and the next one finds nothing to show.
    szPendingTip[0] = '\0';
    return;
  } else if (command != info.nSelectionCommand) {
    LWizardPage::OnCommand(command, extraDetail);
    return;
  }
  OnUpdateControls();
}

void LBudgetCategoryPage::OnHelp() { OpenWindowHelpTopic(info.helpTopic); }

// An edit in another list is accepted without being looked at; the result for this page's list is
// the one OnCellEdited returns.
bool LBudgetCategoryPage::OnCellEditEnd(int listId, int row, int dataColumn, const char* text, LNativeView editor) {
  (void)editor;
  if (listId != info.nListId) return true;
  return OnCellEdited(row, dataColumn, text);
}

bool LBudgetCategoryPage::OnCellEdited(int row, int column, const char* text) {
  if (column != kBudgetColumnAmount) return true;
  if (!pDocument->IsValidAmount(text)) {
    // The tip waits until the cell's editor has closed: shown now, it would
    // take the focus from the editor in the middle of its ending.
    CopyStringBounded(szPendingTip, "Please enter a valid amount.", sizeof szPendingTip);
    PostCommand(kCmdBudgetAmountTip);
    return false;
  }
  char key[kShortTextSize];
  // The key is read before anything is written, so a row without one is refused with its cell and
  // the node unchanged.
  if (!GetListItemText(info.nListId, row, kBudgetColumnKey, key) || !key[0]) return false;
  const int64_t amount = ParseMoney(*pDocument, text);
  char cell[kShortTextSize];
  FormatMoney(*pDocument, amount, cell, "", false);
  // The cell takes the amount in the same format FillList uses, not the text as typed, and it must
  // be set before UpdateTotal, which reads it back.
  SetListItemText(info.nListId, row, kBudgetColumnAmount, cell);
  const int category = static_cast<int>(ParseInt64(key));
  // An edit that ends on the amount the node holds (the cell tabbed
  // through, or typed over with the same figure) changes nothing.
  for (LBudgetCategoryNode& node : nodes)
    if (node.nCategory == category && node.nAmount != amount) {
      node.nAmount = amount;
      node.bChanged = true;
    }
  UpdateTotal();
  return true;
}

void LBudgetCategoryPage::OnDeleteAmount() {
  const int row = GetListFirstSelectedRow(info.nListId);
  if (row < 0) return;
  char key[kShortTextSize], zero[kShortTextSize];
  GetListItemText(info.nListId, row, kBudgetColumnKey, key);
  FormatMoney(*pDocument, 0, zero, "", false);
  // The category's row stays in the list and only its amount goes to zero; the node below must
  // follow the cell, since GetTotal and Save use the nodes.
  SetListItemText(info.nListId, row, kBudgetColumnAmount, zero);
  const int category = static_cast<int>(ParseInt64(key));
  for (LBudgetCategoryNode& node : nodes)
    if (node.nCategory == category) {
      node.nAmount = 0;
      node.bChanged = true;
    }
  UpdateTotal();
}

// Cancelling changes nothing. After OK the order matters: the nodes are refreshed first, the list
// is rebuilt from them, and the buttons come last because the rebuild drops the selection.
void LBudgetCategoryPage::RunCategoryDialog(const char* key) {
  LCategoryDialog dialog(pDocument, key, info.nPresetType, true);
  if (!dialog.Run(OwnerView())) return;
  bCategoriesChanged = true;
  ReloadCategories();
  FillList();
  OnUpdateControls();
}

void LBudgetCategoryPage::ReloadCategories() { ReloadBudgetCategoryNodes(pDocument->pStore, info.bExpense, &nodes); }

// Can be asked before the page was ever shown: it then reads the stored amounts, which gives 0 for
// a new budget. Once the page was opened the nodes count, with the edits not yet saved.
int64_t LBudgetCategoryPage::GetTotal() const {
  if (!bPageOpened) return GetStoredBudgetTotal(pDocument->pStore, BudgetId(), info.bExpense);
  __int128 total = 0;
  for (const LBudgetCategoryNode& node : nodes) total += node.nAmount;
  // The narrowing cast needs the clamp: two amounts of 9223372036854775807 add up to more than 64
  // bits hold and give 9223372036854775807, not a negative total.
  return static_cast<int64_t>(std::clamp<__int128>(total, INT64_MIN, INT64_MAX));
}

// As on the accounts page, the plan only points at the nodes and the page must outlive its use;
// bExpense picks which of the two pointers is set, so both pages can fill one plan.
void LBudgetCategoryPage::Save(LBudgetPlan* plan) const {
  if (!bPageOpened) return;
  (info.bExpense ? plan->expenses : plan->incomes) = &nodes;
}

LBudgetExpensesPage::LBudgetExpensesPage(LProfile* document, const char* budgetKey)
    : LBudgetCategoryPage(document, budgetKey, kBudgetExpensesPageInfo) {
  // The stored flag is read here and not in OnInitDialog, so it is right even if the page is never
  // shown. A new budget has nothing to read and starts without the warning.
  if (!IsNewBudgetKey(szBudgetKey)) {
    LBudgetsTable budgets(document->pStore);
    bOverBudgetWarning = GetOverBudgetWarning(budgets, szBudgetKey);
  }
}

void LBudgetExpensesPage::OnInitDialog() {
  LBudgetCategoryPage::OnInitDialog();
  SetCheck(kIdBudgetOverBudgetWarning, bOverBudgetWarning ? 1 : 0);
}

// The member follows the check box only here, so OnOK must run before Save for a click on the box
// to reach the plan.
bool LBudgetExpensesPage::OnOK() {
  bOverBudgetWarning = IsChecked(kIdBudgetOverBudgetWarning);
  return true;
}

void LBudgetExpensesPage::Save(LBudgetPlan* plan) const {
  LBudgetCategoryPage::Save(plan);
  // Without the test, a page that was never opened would overwrite the flag already in the plan.
  if (bPageOpened) plan->bOverBudgetWarning = bOverBudgetWarning;
}
