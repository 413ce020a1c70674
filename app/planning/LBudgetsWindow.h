// The "Budgets" window: the live budgets by name, with Add (the New Budget
// wizard), Edit (the Budget Properties sheet), Delete, Rename in the list
// itself and View Report, from its own "Budgets" menu bar, toolbar, keys and
// context menu. Its rows come from LBudgetRows.h, its writes go through
// LBudgets.h; it runs no SQL. The budget report itself belongs to the
// reports, which stand above this folder: the program hands it in through
// the application's service table (LAppServices.h, viewBudgetReport).
#pragma once

#include <string>

#include "app/kit/LCommandIds.h"
#include "app/kit/LListFrameWindow.h"
#include "app/planning/LBudgetPages.h"
#include "app/kit/LShellWindowArgs.h"
#include "datastore/LDocument.h"
#include "toolkit/LListView.h"
#include "toolkit/frame/LPopupMenu.h"

// The list and the window's commands (Add, Edit and Delete are
// kCmdBudgetNew, kCmdBudgetEdit and kCmdBudgetDelete of LCommandIds.h, with
// their keys in gBudgetsListKeys).
constexpr int kIdBudgetList = kIdFrameList;
constexpr int kCmdBudgetRename = 1003;
constexpr int kCmdBudgetViewReport = 1004;
constexpr int kCmdBudgetSelection = 1020;
constexpr int kCmdBudgetContextMenu = 1021;
constexpr int kCmdBudgetNameEdited = 1022;  // posted: a name edited in place, once its editor closed

// The window's keys: its key translation, menu and context menu shortcuts
// and toolbar tool tips.
constexpr int kBudgetsListKeyCount = 4;
extern LKeyToCommandMap gBudgetsListKeys[kBudgetsListKeyCount];

// Run opens it at its saved placement "BudgetsList" (50 x 25 character
// cells, at least 50 x 15).
class LBudgetsWindow : public LListFrameWindow, public LListViewSorter, public LListViewLabelEditHandler {
 public:
  explicit LBudgetsWindow(LProfile* document);

  void OnInitDialog() override;
  // The window's menu bar goes too.
  void OnDestroy() override;
  // View Report and the menu bar's items besides the frame's.
  void OnUpdateControls() override;
  // Rename, View Report and a name edited in place besides the frame's.
  void OnCommand(int command, int extraDetail) override;
  // The list's in-place edit ended; the rename waits until the editor has
  // closed (OnLabelEdited).
  void OnEndLabelEdit(int listId, const char* text) override;
  void OnLabelEdited(int listId, const char* text);

  // The New Budget wizard over the view; true when it made a budget.
  bool RunNewBudgetWizard(LNativeView parentView);
  // The Budget Properties sheet of the budget over this window; true when
  // its changes were written.
  bool RunBudgetPropertySheet(const char* key);

  void FillList();
  // The New Budget wizard; once it finished the list refilled and the new
  // budget selected, in sight.
  void OnAdd() override;
  void OnEdit() override;
  void OnDelete() override;
  void OnRename();
  void OnViewReport();

  LProfile* pDocument;        // the main window's document; not owned
  LPopupMenu menuBar;         // the window's "Budgets" menu bar; owned
  std::string strEditedName;  // the text of the last in-place edit, until it is handled
  bool bChanged = false;      // the book changed while the window was open (categories too)

 private:
  // The key of the one selected row; false unless exactly one is selected.
  bool GetSelectedKey(char key[kShortTextSize]);
};

// The shell's entry of the Budgets command (kCmdBudgets).
bool RunBudgetsWindow(const LShellWindowArgs& args);
// The New Budget wizard over the view, as the budget report runs it when
// there is no budget yet; true when it made one.
bool RunNewBudgetWizardOver(LProfile* profile, LNativeView parentView);
