// Construction of the application's list, report and import windows and
// their help topics.
#include "app/shell/LApplicationWindows.h"

#include <cstdio>

#include "app/shell/LDialogLayout.h"
#include "datastore/LAppTables.h"

namespace {

// The journal and report windows' title font: 16 pixels, weight 500.
void InitTitleFont(LGuiFont& font) { font.InitWithWeight(16, 500, 0, false, false, nullptr, false); }

}  // namespace

LSplitTransactionsWindow::LSplitTransactionsWindow(LProfile* document, const char* transactionKey)
    : LAmountListViewSorter(0, document) {
  CopyStringBounded(szTransactionKey, transactionKey ? transactionKey : "", sizeof szTransactionKey);
  int category = 0;
  if (document && document->pStore) {
    LTransactionsTable transactions(document->pStore);
    LTransaction record;
    if (transactions.GetLiveRecord(record, szTransactionKey)) {
      nAmount = record.GetInt64("Amount", 0);
      category = record.GetInt("Category", 0);
    }
  }
  char key[kShortTextSize];
  std::snprintf(key, sizeof key, "%d", category);
  // "Not categorized" for 0; a category that is gone reads the same.
  bool named = false;
  if (document && document->pStore) {
    LCategoriesTable categories(document->pStore);
    named = categories.GetDisplayName(key, szCategoryName);
  }
  if (!named || category == 0) CopyStringBounded(szCategoryName, "Not categorized", sizeof szCategoryName);
}

LScheduledTransactionsWindow::LScheduledTransactionsWindow(LProfile* document, const char* accountKey)
    : LAmountListViewSorter(0, document) {
  CopyStringBounded(szAccountKey, accountKey ? accountKey : "", sizeof szAccountKey);
}

LScheduledInvestmentsWindow::LScheduledInvestmentsWindow(LProfile* document, const char* accountKey)
    : LAmountListViewSorter(0, document) {
  CopyStringBounded(szAccountKey, accountKey ? accountKey : "", sizeof szAccountKey);
}

LReportViewWindow::LReportViewWindow() { InitTitleFont(titleFont); }

LCategoryJournalWindow::LCategoryJournalWindow(LProfile* document) : LAmountListViewSorter(0, document) {
  InitTitleFont(titleFont);
}

LPayeeJournalWindow::LPayeeJournalWindow(LProfile* document) : LAmountListViewSorter(0, document) {
  InitTitleFont(titleFont);
}

LImportStatementPage::LImportStatementPage(LProfile* document, const char* statement, int accountKey,
                                           const char* fromDate, const char* toDate)
    : LEmbeddedWindow(false, false, false), LAmountListViewSorter(0, document), nAccountKey(accountKey) {
  strStatement.Assign(statement ? statement : "");
  CopyStringBounded(szFromDate, fromDate ? fromDate : "", sizeof szFromDate);
  CopyStringBounded(szToDate, toDate ? toDate : "", sizeof szToDate);
}

void LImportStatementPage::OnDestroy() {
  ReleaseListManager(kIdImportStatementList);
  LEmbeddedWindow::OnDestroy();
}

LImportExistingPage::LImportExistingPage(LProfile* document, int accountKey, const char* fromDate,
                                         const char* toDate)
    : LEmbeddedWindow(false, false, false),
      LAmountListViewSorter(0, document),
      pDocument(document),
      nAccountKey(accountKey) {
  CopyStringBounded(szFromDate, fromDate ? fromDate : "", sizeof szFromDate);
  CopyStringBounded(szToDate, toDate ? toDate : "", sizeof szToDate);
}

void LImportExistingPage::OnDestroy() {
  ReleaseListManager(kIdImportExistingList);
  LEmbeddedWindow::OnDestroy();
}

LImportDialog::LImportDialog(LProfile* document, const char* statement, int accountKey, const char* fromDate,
                             const char* toDate)
    : LListViewSorter(0),
      pDocument(document),
      statementPage(document, statement, accountKey, fromDate, toDate),
      existingPage(document, accountKey, fromDate, toDate),
      nAccountKey(accountKey) {
  strStatement.Assign(statement ? statement : "");
  CopyStringBounded(szFromDate, fromDate ? fromDate : "", sizeof szFromDate);
  CopyStringBounded(szToDate, toDate ? toDate : "", sizeof szToDate);
}
