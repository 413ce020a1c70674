// The application's list, report and import windows and its wizard and
// option pages as classes: their bases, their members with their first
// values and their help topics. Each object has one owner: the command that
// runs the window keeps it on its stack (or the window that holds a page
// keeps the page as a member), and its destructor releases its own members,
// then its further bases, then the window base, which destroys the native
// window when it still exists. The windows' contents and behaviour come
// with the subsystems of the records they show.
#pragma once
#include <cstdint>

#include "app/shell/LAmountListViewSorter.h"
#include "datastore/LDocument.h"
#include "foundation/LString.h"
#include "toolkit/LEmbeddedWindow.h"
#include "toolkit/LFrameWindow.h"
#include "toolkit/LInterWinMessageHandler.h"
#include "toolkit/LKeyDialog.h"
#include "toolkit/LListView.h"
#include "toolkit/LTimerOwner.h"
#include "toolkit/frame/LPropertySheet.h"
#include "toolkit/frame/LWizard.h"
#include "toolkit/views/LGuiFont.h"
#include "toolkit/views/LListViewColumnHandlers.h"

// ---- List windows ----
// (The payees, categories and securities windows, the split transactions
// window, the reconcile window and the two scheduled lists come with their
// records: app/transactions/LPayeesWindow.h, LCategoriesWindow.h,
// LSplitTransactionsWindow.h, app/planning/LSecuritiesWindow.h,
// LReconcileWindow.h, LScheduledTransactionsWindow.h and
// LScheduledInvestmentsWindow.h.)

// The budgets; a budget is renamed in the list itself.
class LBudgetsListWindow : public LFrameWindow, public LListViewSorter, public LListViewLabelEditHandler {
 public:
  explicit LBudgetsListWindow(LProfile* document) : LListViewSorter(1), pDocument(document) {}
  LProfile* pDocument;  // not owned
};

// A report shown in a window; its timers go with it.
class LReportViewWindow : public LFrameWindow, public LTimerOwner {
 public:
  LReportViewWindow();
  void OnTimer(int id) override { (void)id; }
  LGuiFont titleFont;  // 16 pixels, weight 500
};

class LCategoryJournalWindow : public LFrameWindow, public LAmountListViewSorter {
 public:
  explicit LCategoryJournalWindow(LProfile* document);
  LGuiFont titleFont;  // 16 pixels, weight 500
};

class LPayeeJournalWindow : public LFrameWindow, public LAmountListViewSorter {
 public:
  explicit LPayeeJournalWindow(LProfile* document);
  LGuiFont titleFont;  // 16 pixels, weight 500
};

// ---- The statement import dialog and its pages ----

// The statement's transactions (list 3000).
class LImportStatementPage : public LEmbeddedWindow,
                             public LAmountListViewSorter,
                             public LListViewExtColumnHandler {
 public:
  LImportStatementPage(LProfile* document, const char* statement, int accountKey, const char* fromDate,
                       const char* toDate);
  void OnInitDialog() override {}
  // Releases the list's manager.
  void OnDestroy() override;

  LString strStatement;                 // the page's copy of the statement text
  int nAccountKey;                      // the account the statement is for
  char szFromDate[kShortTextSize] = {};
  char szToDate[kShortTextSize] = {};
};

// The account's uncleared transactions (list 3001).
class LImportExistingPage : public LEmbeddedWindow,
                            public LAmountListViewSorter,
                            public LListViewExtColumnHandler {
 public:
  LImportExistingPage(LProfile* document, int accountKey, const char* fromDate, const char* toDate);
  void OnInitDialog() override {}
  // Releases the list's manager.
  void OnDestroy() override;

  LProfile* pDocument;                  // not owned
  int nAccountKey;                      // the account the statement is for
  char szFromDate[kShortTextSize] = {};
  char szToDate[kShortTextSize] = {};
};

constexpr int kIdImportStatementList = 3000;
constexpr int kIdImportExistingList = 3001;

// Matches a statement's transactions with the account's; run under the
// placement "ImportDialog".
class LImportDialog : public LResizableDialog,
                      public LListViewSorter,
                      public LListViewExtColumnHandler,
                      public LInterWinMessageHandler {
 public:
  // The statement text from its "<OFX>" tag on.
  LImportDialog(LProfile* document, const char* statement, int accountKey, const char* fromDate,
                const char* toDate);

  LProfile* pDocument;  // not owned
  LImportStatementPage statementPage;
  LImportExistingPage existingPage;
  LString strStatement;  // the dialog's own copy of the statement text
  int nAccountKey;       // the account the statement is for
  char szFromDate[kShortTextSize] = {};
  char szToDate[kShortTextSize] = {};
};

// ---- Budget wizard pages ----

class LBudgetNamePage : public LWizardPage {};

class LBudgetAccountsPage : public LWizardPage, public LAmountListViewSorter, public LListViewExtColumnHandler {
 public:
  explicit LBudgetAccountsPage(LProfile* document) : LAmountListViewSorter(0, document) {}
  LList<LIntList> lstAccounts;  // the accounts in the budget
};

class LBudgetIncomePage : public LWizardPage, public LAmountListViewSorter, public LListViewExtColumnHandler {
 public:
  explicit LBudgetIncomePage(LProfile* document) : LAmountListViewSorter(0, document) {}
  LList<LIntList> lstCategories;  // the income categories in the budget
};

class LBudgetExpensesPage : public LWizardPage, public LAmountListViewSorter, public LListViewExtColumnHandler {
 public:
  explicit LBudgetExpensesPage(LProfile* document) : LAmountListViewSorter(0, document) {}
  LList<LIntList> lstCategories;  // the expense categories in the budget
};

// ---- Option pages (they own nothing of their own) ----

class LRegionalOptionsPage : public LPropertyPage {};
class LSecurityOptionsPage : public LPropertyPage {};
class LOtherOptionsPage : public LPropertyPage {};
