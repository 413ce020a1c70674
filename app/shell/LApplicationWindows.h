// The application's list and report windows and its wizard and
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
#include "toolkit/LFrameWindow.h"
#include "toolkit/LListView.h"
#include "toolkit/frame/LPropertySheet.h"
#include "toolkit/frame/LWizard.h"
#include "toolkit/views/LListViewColumnHandlers.h"

// ---- List windows ----
// (The payees, categories and securities windows, the split transactions
// window, the reconcile window, the two scheduled lists, the journals and
// the report view come with their records: app/transactions/LPayeesWindow.h,
// LCategoriesWindow.h, LSplitTransactionsWindow.h, LJournalWindows.h,
// app/planning/LSecuritiesWindow.h, LReconcileWindow.h,
// LScheduledTransactionsWindow.h, LScheduledInvestmentsWindow.h and
// app/reports/LReportView.h; the statement import dialog and its pages:
// app/transactions/LImportDialog.h; the budgets window and the budget
// wizard's pages: app/planning/LBudgetsWindow.h, LBudgetPages.h.)

// (The option pages come with the settings: app/settings/LOptionsPages.h.)
