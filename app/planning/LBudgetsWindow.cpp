// The Budgets window, the New Budget wizard and the Budget Properties sheet
// (LBudgetsWindow.h).
#include "app/planning/LBudgetsWindow.h"

#include <cstring>
#include <iterator>
#include <vector>

#include "app/kit/LAppServices.h"
#include "app/kit/LDialogLayout.h"
#include "app/kit/LKeyBindingTables.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"
#include "foundation/LSystemUtils.h"
#include "toolkit/LMessageBox.h"
#include "toolkit/frame/LCocoaMenuImpl.h"
#include "toolkit/frame/LPropertySheet.h"

// ---- The keys ----

LKeyToCommandMap gBudgetsListKeys[kBudgetsListKeyCount];

namespace {

// Both Command-O and Return open the selected budget. The number of entries has to agree with
// kBudgetsListKeyCount, which also sizes gBudgetsListKeys and is passed on to the frame, menu and
// toolbar.
constexpr LKeyBinding kBudgetsListBindings[kBudgetsListKeyCount] = {
    {kKeyCommandN, kCmdBudgetNew},
    {kKeyCommandO, kCmdBudgetEdit},
    {kKeyValueForwardDelete, kCmdBudgetDelete},
    {kKeyValueReturn, kCmdBudgetEdit},
};
// Fills the table before main runs.
const LKeyTableFiller kBudgetsListKeysFiller(gBudgetsListKeys, kBudgetsListBindings);

// Rename and View Report have no entry in kBudgetsListBindings. Their commands are handled in this
// class's OnCommand, while Add, Edit and Delete go on to the frame.
const LMenuTableRow kBudgetMenu[] = {
    {-1, "Budgets", 0},
    {kCmdBudgetNew, "Add", 0},
    {kCmdBudgetEdit, "Edit", 0},
    {kCmdBudgetDelete, "Delete", 0},
    {kCmdBudgetRename, "Rename", 0},
    {0, nullptr, 0},
    {kCmdBudgetViewReport, "View Report", 0},
    {-1, nullptr, 0},
};

// The name in data column 0 (edited in place), the key hidden in column 1.
const LVColDynamicGlobal kBudgetColumns[] = {{"Name", 25, 0, true}, {"", 4, 0, false}, {nullptr, 0, 0, false}};
// These indexes follow the order of kBudgetColumns and of the texts FillList gives to AddListRow;
// a change to one needs the same change in the others.
constexpr int kBudgetColumnName = 0;
constexpr int kBudgetColumnListKey = 1;

constexpr char kNotWritten[] = "The budget could not be written to the data file. Nothing was changed.";

void ShowBox(LNativeView owner, const char* text, const char* heading, int style) {
  LMessageBox box(owner, text, heading);
  box.style = style;
  box.Show();
}

// The pages' totals compared: expenses above income only warn.
void WarnWhenOverIncome(LNativeView owner, const LBudgetIncomePage& income, const LBudgetExpensesPage& expenses,
                        const char* heading) {
  // Equal totals stay silent: 3000 against 3000 shows nothing, 3001 of expenses against 3000 of
  // income warns. The callers go on to save either way.
  if (income.GetTotal() < expenses.GetTotal())
    ShowBox(owner, "Warning - your monthly expenses have exceeded your monthly income.", heading, kAlertStyleWarning);
}

// Its toolbar is its own (Add, Edit, Delete and Report).
const LListFrameInfo kBudgetsFrame = {.title = "Budgets",
                                      .placementName = "BudgetsList",
                                      .toolBarName = "Budgets",
                                      .helpTopic = "budgetlistdlg",
                                      .widthCells = 50,
                                      .addTip = "Add a new budget",
                                      .deleteTip = "Delete this budget",
                                      .editTip = "Edit the budget",
                                      .addIcon = kIconAddBudget,
                                      .editIcon = kIconEditBudget,
                                      .commands = {.add = kCmdBudgetNew,
                                                   .del = kCmdBudgetDelete,
                                                   .edit = kCmdBudgetEdit,
                                                   .contextMenu = kCmdBudgetContextMenu,
                                                   .selection = kCmdBudgetSelection,
                                                   .keys = gBudgetsListKeys,
                                                   .keyCount = kBudgetsListKeyCount}};

}  // namespace

LBudgetsWindow::LBudgetsWindow(LProfile* document)
    : LListFrameWindow(kBudgetsFrame), LListViewSorter(1), pDocument(document) {}

void LBudgetsWindow::OnInitDialog() {
  CreateFrameBars();
  // The menu bar is the window's own: the main window keeps the main menu,
  // and the keys are the window's (its shortcuts are only shown).
  const LNativeView mainMenu = LCocoaMenuImpl::mainMenu();
  menuBar.menu = LCocoaMenuImpl::createMainMenuBar(this);
  menuBar.pWindow = this;
  LCocoaMenuImpl::setMainMenu(mainMenu);
  AddMenuTable(&menuBar, kBudgetMenu, static_cast<int>(std::size(kBudgetMenu)), gBudgetsListKeys, kBudgetsListKeyCount);
  const LToolBar::ToolBarItem items[] = {
      {.kind = kToolBarButton,
       .command = kCmdBudgetNew,
       .iconId = frame.addIcon,
       .name = "Add",
       .label = "Add",
       .toolTip = frame.addTip},
      {.kind = kToolBarButton,
       .command = kCmdBudgetEdit,
       .iconId = frame.editIcon,
       .name = "Edit",
       .label = "Edit",
       .toolTip = frame.editTip},
      {.kind = kToolBarButton,
       .command = kCmdBudgetDelete,
       .iconId = kIconDelete,
       .name = "Delete",
       .label = "Delete",
       .toolTip = frame.deleteTip},
      {.kind = kToolBarSeparator},
      {.kind = kToolBarButton,
       .command = kCmdBudgetViewReport,
       .iconId = kIconReport,
       .name = "Report",
       .label = "Report",
       .toolTip = "View budget report"},
  };
  // The 5 is the length of items, four buttons and the separator, and has to change with the
  // array.
  PositionToolBar(this, items, 5, gBudgetsListKeys, kBudgetsListKeyCount);
  LListFlags flags;
  flags.bytes[1] = 1;
  flags.bytes[3] = 1;  // the name cell is edited in place
  CreateFrameList(this, kBudgetColumns, kBudgetColumnListKey, &flags);
  // Attached after CreateFrameList because the list has to exist by then; from here on a finished
  // edit arrives in OnEndLabelEdit.
  LListViewLabelEditHandler::Attach(this, kIdBudgetList);
  FillList();
  LayOutClientArea();
}

void LBudgetsWindow::OnDestroy() {
  // The menu bar belongs to this window and not to the frame, so it is destroyed here before the
  // frame's own teardown.
  menuBar.Destroy();
  LListFrameWindow::OnDestroy();
}

void LBudgetsWindow::OnUpdateControls() {
  LListFrameWindow::OnUpdateControls();
  const int selected = GetListSelectedCount(kIdBudgetList);
  LToolBar::EnableItem(kCmdBudgetViewReport, selected == 1);
  // These commands act on a single budget, while Delete takes any number: with three rows selected
  // only Delete stays enabled among them.
  for (int command : {kCmdBudgetEdit, kCmdBudgetRename, kCmdBudgetViewReport})
    menuBar.EnableItem(command, selected == 1);
  menuBar.EnableItem(kCmdBudgetDelete, selected > 0);
}

void LBudgetsWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    case kCmdBudgetRename:
      OnRename();
      break;
    case kCmdBudgetViewReport:
      OnViewReport();
      break;
    case kCmdBudgetNameEdited: {
      // The text is moved to a local before it is handled, so a later edit that sets strEditedName
      // cannot change it under OnLabelEdited. The clear is needed because a moved-from string has
      // no defined content.
      const std::string text = std::move(strEditedName);
      strEditedName.clear();
      OnLabelEdited(kIdBudgetList, text.c_str());
      break;
    }
    default:
      LListFrameWindow::OnCommand(command, extraDetail);
      // The frame's commands return here and skip the OnUpdateControls call below, which serves
      // only the three cases above.
      return;
  }
  OnUpdateControls();
}

void LBudgetsWindow::FillList() {
  std::vector<LBudgetListRow> rows;
  // The rows are read before the list is emptied, and the list is sorted once after the last row
  // is in.
  ReadBudgetListRows(pDocument->pStore, &rows);
  DeleteAllListRows(kIdBudgetList);
  for (const LBudgetListRow& row : rows) {
    char key[kShortTextSize];
    // The key is kept as the text of the hidden column; GetSelectedKey, OnDelete and OnLabelEdited
    // read it back from there.
    SNPrintf(key, sizeof key, "%lld", static_cast<long long>(row.nKey));
    AddListRow(kIdBudgetList, row.strName.c_str(), key, nullptr);
  }
  Sort();
}

bool LBudgetsWindow::GetSelectedKey(char key[kShortTextSize]) {
  // The key is emptied first, so a selection of none or several leaves an empty string along with
  // false. A row with an empty key also counts as no selection.
  key[0] = '\0';
  if (GetListSelectedCount(kIdBudgetList) != 1) return false;
  return GetListItemText(kIdBudgetList, GetListFirstSelectedRow(kIdBudgetList), kBudgetColumnListKey, key) && key[0];
}

void LBudgetsWindow::OnAdd() {
  // The wizard reports only whether a budget was made, not which one. The keys are therefore noted
  // before it runs, so that SelectAddedRow can find the new one in the refilled list.
  const std::vector<std::string> before = GetListKeys();
  if (!RunNewBudgetWizard(hView)) return;
  FillList();
  SelectAddedRow(before);
}

void LBudgetsWindow::OnEdit() {
  char key[kShortTextSize];
  // The list is refilled only when the sheet's changes were written; a cancelled sheet leaves it
  // as it is.
  if (GetSelectedKey(key) && RunBudgetPropertySheet(key)) FillList();
}

void LBudgetsWindow::OnDelete() {
  // The keys are collected before the question is asked, so the deletes work from keys and do not
  // depend on row positions or on the selection.
  std::vector<std::string> keys;
  for (LVSelectedRowsIterator rows(this, kIdBudgetList); rows.IsValid(); rows.Next()) {
    char key[kShortTextSize];
    if (GetListItemText(kIdBudgetList, rows.GetRow(), kBudgetColumnListKey, key) && key[0]) keys.emplace_back(key);
  }
  if (keys.empty()) return;
  if (!AskTwoButtonsFirst(hView, "Are you sure that you would like to delete the selected budget?", "Delete budget",
                          "Delete", "Cancel"))
    return;
  LBudgetsTable budgets(pDocument->pStore);
  // Each budget is deleted in a write transaction of its own, so one that fails does not bring
  // back those already deleted. One success is enough to mark the book as changed.
  for (const std::string& key : keys)
    if (DeleteBudget(budgets, key.c_str())) bChanged = true;
  FillList();
}

void LBudgetsWindow::OnRename() {
  // This only opens the editor. The new name comes back through OnEndLabelEdit, which posts
  // kCmdBudgetNameEdited, and OnCommand then passes it to OnLabelEdited.
  if (GetListSelectedCount(kIdBudgetList) == 1) EditListCell(kIdBudgetList, kBudgetColumnName);
}

void LBudgetsWindow::OnEndLabelEdit(int listId, const char* text) {
  if (listId != kIdBudgetList) return;
  // The editor is still closing: the message boxes of a refused name wait
  // for it.
  strEditedName = text ? text : "";
  PostCommand(kCmdBudgetNameEdited);
}

void LBudgetsWindow::OnLabelEdited(int listId, const char* text) {
  char key[kShortTextSize];
  if (listId != kIdBudgetList || GetListSelectedCount(kIdBudgetList) < 1) return;
  GetListItemText(kIdBudgetList, GetListFirstSelectedRow(kIdBudgetList), kBudgetColumnListKey, key);
  char name[kShortTextSize];
  StrlcpyUTF8(name, text, sizeof name);
  // Trimmed before the tests, so a name of blanks alone is refused as empty and "  Home " is
  // compared and stored as "Home".
  TrimBlanks(name);
  LBudgetsTable budgets(pDocument->pStore);
  // The tests run in order and the last one does the writing, so refusal stays null only when the
  // rename was stored. RenameBudget writes the flag as well as the name, so the current flag is
  // read and handed back unchanged.
  const char* refusal = nullptr;
  if (!name[0])
    refusal = "Please enter a name for the Budget.";
  else if (NameExists(budgets, name, nullptr))
    refusal = "Budget name already exists. Please enter a different budget name.";
  else if (!RenameBudget(budgets, key, name, GetOverBudgetWarning(budgets, key)))
    refusal = kNotWritten;
  if (refusal) {
    // The list shows the stored name again.
    FillList();
    ShowBox(hView, refusal, "Rename budget", kAlertStyleWarning);
    return;
  }
  bChanged = true;
  FillList();
}

void LBudgetsWindow::OnViewReport() {
  char key[kShortTextSize];
  if (!GetSelectedKey(key)) return;
  // The report is reached through the service table, which keeps this folder free of a dependency
  // on the reports; the key goes over as a number.
  g_appServices.viewBudgetReport(pDocument, hView, static_cast<int>(ParseInt64(key)));
}

// ---- The wizard and the sheet ----

bool LBudgetsWindow::RunNewBudgetWizard(LNativeView parentView) {
  LBudgetNamePage name(pDocument);
  // The empty key stands for a budget that does not exist yet; RunBudgetPropertySheet gives the
  // same pages a real key.
  LBudgetAccountsPage accounts(pDocument, "");
  LBudgetIncomePage income(pDocument, "");
  LBudgetExpensesPage expenses(pDocument, "");
  LDialogGenData nameData, accountsData, incomeData, expensesData;
  InitBudgetNamePageData(&nameData);
  InitBudgetAccountsPageData(&accountsData);
  InitBudgetIncomePageData(&incomeData);
  InitBudgetExpensesPageData(&expensesData);
  LWizard wizard;
  wizard.AddPageFromTemplate(&name, &nameData, "Set Up New Budget", "Enter a name for the new budget.", true);
  wizard.AddPageFromTemplate(&accounts, &accountsData, "Select Accounts to Budget",
                             "Select accounts you would like to budget.", true);
  wizard.AddPageFromTemplate(&income, &incomeData, "Plan Your Income", "Select income categories and amount.", true);
  wizard.AddPageFromTemplate(&expenses, &expensesData, "Plan Your Expenses", "Select expense categories and amount.",
                             true);
  const bool finished = wizard.Run(parentView, "New Budget");
  // Looked at before the finished test, because categories changed from within the pages count as
  // a change to the book even when the wizard is cancelled.
  if (income.bCategoriesChanged || expenses.bCategoriesChanged) bChanged = true;
  if (!finished) return false;
  WarnWhenOverIncome(parentView, income, expenses, "New Budget");
  LBudgetPlan plan;
  // Each page adds its part to the plan. The plan holds pointers to lists, not copies, so the
  // pages have to stay alive until CreateBudget has returned.
  accounts.Save(&plan);
  income.Save(&plan);
  expenses.Save(&plan);
  // The first two results return from inside the switch; kFailed leaves it and reaches the
  // critical message below.
  switch (name.CreateBudget(plan)) {
    case LBudgetSaveResult::kSaved:
      bChanged = true;
      return true;
    case LBudgetSaveResult::kNameTaken:
      ShowBox(parentView, "A new budget can not be created at this time.", "New Budget", kAlertStyleInformational);
      return false;
    case LBudgetSaveResult::kFailed:
      break;
  }
  ShowBox(parentView, "The new budget could not be written to the data file. Nothing was saved.", "New Budget",
          kAlertStyleCritical);
  return false;
}

bool LBudgetsWindow::RunBudgetPropertySheet(const char* key) {
  // The sheet has no name page: an existing budget is renamed in the list, and these three pages
  // cover the rest of the plan.
  LBudgetAccountsPage accounts(pDocument, key);
  LBudgetIncomePage income(pDocument, key);
  LBudgetExpensesPage expenses(pDocument, key);
  LDialogGenData accountsData, incomeData, expensesData;
  InitBudgetAccountsPageData(&accountsData);
  InitBudgetIncomePageData(&incomeData);
  InitBudgetExpensesPageData(&expensesData);
  LPropertySheet sheet;
  sheet.AddPage(&accounts, &accountsData, "Accounts");
  sheet.AddPage(&income, &incomeData, "Incomes");
  sheet.AddPage(&expenses, &expensesData, "Expenses");
  const bool confirmed = sheet.Run(hView, "Budget Properties", 0);
  // As in the wizard, this comes before the test for a cancelled sheet so that changed categories
  // are still reported.
  if (income.bCategoriesChanged || expenses.bCategoriesChanged) bChanged = true;
  if (!confirmed) return false;
  WarnWhenOverIncome(hView, income, expenses, "Edit Budget");
  LBudgetPlan plan;
  accounts.Save(&plan);
  income.Save(&plan);
  expenses.Save(&plan);
  LBudgetsTable budgets(pDocument->pStore);
  // False means either that the budget is no longer live or that a write failed. Nothing was
  // written in both cases, so one message serves for them.
  if (!SaveBudgetPlan(budgets, static_cast<int>(ParseInt64(key)), plan)) {
    ShowBox(hView, kNotWritten, "Edit Budget", kAlertStyleCritical);
    return false;
  }
  bChanged = true;
  return true;
}

bool RunBudgetsWindow(const LShellWindowArgs& args) {
  LBudgetsWindow window(args.pDocument);
  window.Run(args.hParent);
  // Read only after Run has returned, when the changes made while the window was open have been
  // gathered in the flag.
  return window.bChanged;
}

bool RunNewBudgetWizardOver(LProfile* profile, LNativeView parentView) {
  // This window is never run; it only carries the document for the wizard, which is why the wizard
  // takes its parent view as an argument instead of using hView.
  LBudgetsWindow window(profile);
  return window.RunNewBudgetWizard(parentView);
}
