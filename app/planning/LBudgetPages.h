// The pages of a budget, shared by the New Budget wizard and the Budget
// Properties sheet: the name page (wizard only), the accounts page and the
// income and expenses pages with their monthly amounts per category. The
// pages collect their changes in memory; the wizard's Finish and the
// sheet's OK hand them to LBudgets.h, which writes them in one write
// transaction. Their rows come from LBudgetRows.h; no page runs SQL.
#pragma once

#include <cstdint>
#include <vector>

#include "app/kit/LAmountListViewSorter.h"
#include "app/planning/LBudgetRows.h"
#include "app/planning/LBudgets.h"
#include "datastore/LDocument.h"
#include "toolkit/frame/LWizard.h"
#include "toolkit/views/LListViewColumnHandlers.h"

// Controls of the name page.
constexpr int kIdBudgetName = 18601;
constexpr int kIdBudgetNameLabel = 18602;
// Controls of the accounts page.
constexpr int kIdBudgetAccountsPrompt = 19601;
constexpr int kIdBudgetAccountsList = 19603;
// Controls of the income and expenses pages.
constexpr int kIdBudgetIncomePrompt = 20601;
constexpr int kIdBudgetIncomeList = 20603;
constexpr int kIdBudgetIncomeTotal = 20604;
constexpr int kIdBudgetIncomeAdd = 20607;
constexpr int kIdBudgetIncomeEdit = 20608;
constexpr int kIdBudgetIncomeDelete = 20609;
constexpr int kIdBudgetExpensesPrompt = 21601;
constexpr int kIdBudgetExpensesList = 21603;
constexpr int kIdBudgetExpensesTotal = 21604;
constexpr int kIdBudgetExpensesAdd = 21607;
constexpr int kIdBudgetExpensesEdit = 21608;
constexpr int kIdBudgetExpensesDelete = 21609;
constexpr int kIdBudgetOverBudgetWarning = 21611;
// The selection commands of the two category lists, and the posted
// command that shows the tip of a refused amount once its editor closed.
constexpr int kCmdBudgetIncomeSelection = 2002;
constexpr int kCmdBudgetExpensesSelection = 2003;
constexpr int kCmdBudgetAmountTip = 2004;

// The columns of the category lists: the hidden key, the name, the amount.
constexpr int kBudgetColumnKey = 0;
constexpr int kBudgetColumnCategory = 1;
constexpr int kBudgetColumnAmount = 2;

class LBudgetNamePage : public LWizardPage {
 public:
  explicit LBudgetNamePage(LProfile* document) : pDocument(document) {}

  void OnInitDialog() override;
  // The trimmed name, not empty and not a live budget's.
  bool OnOK() override;
  void OnHelp() override;
  // Makes the budget of the page's name with the other pages' changes; its
  // key goes to szBudgetKey.
  LBudgetSaveResult CreateBudget(const LBudgetPlan& plan);

  LProfile* pDocument;                    // not owned
  char szBudgetKey[kShortTextSize] = {};  // the new budget's key; empty until created
  char szName[kShortTextSize] = {};       // the name the page accepted
};

class LBudgetAccountsPage : public LWizardPage, public LAmountListViewSorter {
 public:
  // budgetKey: the budget edited; empty or "0" for a new one.
  LBudgetAccountsPage(LProfile* document, const char* budgetKey);

  void OnInitDialog() override;
  // At least one account checked; the nodes take the list's checks.
  bool OnOK() override;
  void OnHelp() override;
  // The list fills the page under its prompt: a sheet is as large as its
  // largest page, and this page is smaller.
  void OnLayout(int x, int y, int width, int height) override;
  void FillList();
  // The page's changes go into the plan, when the page was shown.
  void Save(LBudgetPlan* plan) const;

  // The document is the sorter's (LAmountListViewSorter::pDocument).
  char szBudgetKey[kShortTextSize] = {};  // empty for a new budget
  bool bPageOpened = false;               // OnInitDialog has run (the wizard's bShown is while it shows)
  std::vector<LBudgetAccountNode> nodes;  // every live account, in table order
};

// What tells the income page from the expenses page.
struct LBudgetCategoryPageInfo {
  bool bExpense;
  int nListId;
  int nTotalId;
  const char* totalFormat;  // the total's live text, "%s": the total
  int nAddId;
  int nEditId;
  int nDeleteId;
  int nSelectionCommand;
  int nPresetType;  // the category dialog's preset type
  const char* helpTopic;
};
extern const LBudgetCategoryPageInfo kBudgetIncomePageInfo;
extern const LBudgetCategoryPageInfo kBudgetExpensesPageInfo;

// The income and expenses pages are one page on two kinds of category.
class LBudgetCategoryPage : public LWizardPage, public LAmountListViewSorter, public LListViewExtColumnHandler {
 public:
  LBudgetCategoryPage(LProfile* document, const char* budgetKey, const LBudgetCategoryPageInfo& info);

  void OnInitDialog() override;
  bool OnOK() override { return true; }
  void OnUpdateControls() override;
  void OnCommand(int command, int extraDetail) override;
  void OnHelp() override;
  bool OnCellEditEnd(int listId, int row, int dataColumn, const char* text, LNativeView editor) override;
  // An edit of the amount cell: a valid amount is kept in the cell and its
  // node (marked changed); otherwise the old amount stays and a tip says so.
  bool OnCellEdited(int row, int column, const char* text);
  void FillList();
  void UpdateTotal();
  void ReloadCategories();
  // The monthly total: the nodes' amounts once the page was shown, else the
  // stored amounts of the budget.
  int64_t GetTotal() const;
  void Save(LBudgetPlan* plan) const;

  // The document is the sorter's (LAmountListViewSorter::pDocument).
  const LBudgetCategoryPageInfo& info;     // static
  char szBudgetKey[kShortTextSize] = {};   // empty for a new budget
  bool bPageOpened = false;                // OnInitDialog has run (the wizard's bShown is while it shows)
  bool bCategoriesChanged = false;         // a category was added or edited through the dialog
  std::vector<LBudgetCategoryNode> nodes;  // the categories of the kind, by name
  char szPendingTip[kShortTextSize] = {};  // the tip of a refused amount, shown once the editor closed

 private:
  int BudgetId() const;
  LNativeView OwnerView();
  // The category dialog for the key (empty: a new category); the nodes and
  // the list follow it on OK.
  void RunCategoryDialog(const char* key);
  void OnDeleteAmount();
};

class LBudgetIncomePage : public LBudgetCategoryPage {
 public:
  LBudgetIncomePage(LProfile* document, const char* budgetKey)
      : LBudgetCategoryPage(document, budgetKey, kBudgetIncomePageInfo) {}
};

class LBudgetExpensesPage : public LBudgetCategoryPage {
 public:
  // The warning flag starts as the stored budget's.
  LBudgetExpensesPage(LProfile* document, const char* budgetKey);

  void OnInitDialog() override;
  // The warning flag takes the check box's state.
  bool OnOK() override;
  // The amounts and, with them, the warning flag.
  void Save(LBudgetPlan* plan) const;

  bool bOverBudgetWarning = false;  // warn when a payment takes a category over its amount
};

// The page descriptors (title and size in points, layout).
void InitBudgetNamePageData(LDialogGenData* data);
void InitBudgetAccountsPageData(LDialogGenData* data);
void InitBudgetIncomePageData(LDialogGenData* data);
void InitBudgetExpensesPageData(LDialogGenData* data);
