// Construction of the application's list, report and import windows and
// their help topics.
#include "app/shell/LApplicationWindows.h"

#include "app/shell/LDialogLayout.h"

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
