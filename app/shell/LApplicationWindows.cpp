// Construction of the application's list, report and import windows and
// their help topics.
#include "app/shell/LApplicationWindows.h"

#include "app/shell/LDialogLayout.h"

namespace {

// The journal and report windows' title font: 16 pixels, weight 500.
void InitTitleFont(LGuiFont& font) { font.InitWithWeight(16, 500, 0, false, false, nullptr, false); }

}  // namespace

// Shares its title font with the two journal windows below: a change in the helper reaches all
// three.
LReportViewWindow::LReportViewWindow() { InitTitleFont(titleFont); }

// The document goes to the sorter base, which is built before the font is set.
LCategoryJournalWindow::LCategoryJournalWindow(LProfile* document) : LAmountListViewSorter(0, document) {
  InitTitleFont(titleFont);
}

LPayeeJournalWindow::LPayeeJournalWindow(LProfile* document) : LAmountListViewSorter(0, document) {
  InitTitleFont(titleFont);
}

// The page keeps its own copies of the statement and dates, so the caller's buffers need not
// outlive the constructor. A null text becomes an empty one.
LImportStatementPage::LImportStatementPage(LProfile* document, const char* statement, int accountKey,
                                           const char* fromDate, const char* toDate)
    : LEmbeddedWindow(false, false, false), LAmountListViewSorter(0, document), nAccountKey(accountKey) {
  strStatement.Assign(statement ? statement : "");
  CopyStringBounded(szFromDate, fromDate ? fromDate : "", sizeof szFromDate);
  CopyStringBounded(szToDate, toDate ? toDate : "", sizeof szToDate);
}

// The list's manager is released first, before the base class handles the destruction.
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
  // Each date is bounded by the size of its own field.
  CopyStringBounded(szFromDate, fromDate ? fromDate : "", sizeof szFromDate);
  CopyStringBounded(szToDate, toDate ? toDate : "", sizeof szToDate);
}

// Keeps the same order as the statement page, with this page's own list id.
void LImportExistingPage::OnDestroy() {
  ReleaseListManager(kIdImportExistingList);
  LEmbeddedWindow::OnDestroy();
}

// Both pages are members, built before the constructor's body runs. They are therefore given the
// raw arguments: strStatement and the date fields are not filled yet at that point. Nulls may pass
// through, since each page turns them into empty texts itself.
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
