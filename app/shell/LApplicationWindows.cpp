// Construction of the application's list and report windows and
// their help topics.
#include "app/shell/LApplicationWindows.h"

#include "app/shell/LDialogLayout.h"

namespace {

// The journal and report windows' title font: 16 pixels, weight 500.
void InitTitleFont(LGuiFont& font) { font.InitWithWeight(16, 500, 0, false, false, nullptr, false); }

}  // namespace

LReportViewWindow::LReportViewWindow() { InitTitleFont(titleFont); }

LCategoryJournalWindow::LCategoryJournalWindow(LProfile* document) : LAmountListViewSorter(0, document) {
  InitTitleFont(titleFont);
}

LPayeeJournalWindow::LPayeeJournalWindow(LProfile* document) : LAmountListViewSorter(0, document) {
  InitTitleFont(titleFont);
}

