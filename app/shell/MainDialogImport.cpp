// The main window's statement imports: Import from OFX/QFX file, the
// hand-over of statement text to the import review (also the online
// download's), and Import from CSV file. The windows themselves (the review
// and the CSV field matching) come through the shell's service table.
#include <cstring>
#include <utility>

#include "app/shell/MainDialog.h"
#include "app/shell/MainDialogData.h"
#include "datastore/LAppTables.h"
#include "foundation/LFile.h"
#include "toolkit/LFilePanels.h"
#include "toolkit/LMessageBox.h"

namespace {

// The selected account, when it is live.
bool SelectedAccountIsLive(MainDialog* window) {
  char key[kShortTextSize];
  SNPrintf(key, sizeof key, "%d", window->nAccountID);
  LTransaction account;
  return window->nAccountID > 0 && LAccountsTable(window->profile.pStore).GetLiveRecord(account, key);
}

// The open panel with the title and the filter; false on Cancel.
bool ChooseFile(MainDialog* window, const char* title, const char* filter, const char* extension,
                char path[kShortTextSize]) {
  char folder[kShortTextSize] = "";
  int group = 0;
  path[0] = '\0';
  return ShowOpenFilePanel(window->hView, path, title, folder, filter, extension, nullptr, &group) && path[0];
}

// Statement files: the panel offers the names of either extension in any
// letter case.
constexpr char kOFXFilter[] = "OFX/QFX files\0*.ofx;*.qfx\0";
constexpr char kCSVFilter[] = "CSV files\0*.csv\0";
constexpr char kNotAStatementMessage[] =
    "\"%s\" is not an OFX or QFX statement: it holds binary data (a NUL byte), and a statement is text.";

}  // namespace

void MainDialog::ImportOFXFile() {
  if (!SelectedAccountIsLive(this)) return;
  char path[kShortTextSize];
  if (!ChooseFile(this, "Locate OFX file", kOFXFilter, "ofx", path)) return;
  // A file that cannot be read gives an empty text, which the review
  // reports as a statement without transactions.
  LString text;
  if (!ReadWholeFile(path, text)) text.Clear();
  // A statement is text: a file holding a NUL byte is refused, as a
  // download's reply is, since the readers would take its text to end there.
  if (std::memchr(text.c_str(), '\0', text.Length())) {
    char message[kShortTextSize * 2];
    const char* slash = std::strrchr(path, '/');
    SNPrintf(message, sizeof message, kNotAStatementMessage, slash ? slash + 1 : path);
    LMessageBox box(hView, message, "Import Transactions");
    box.style = kAlertStyleCritical;
    box.Show();
    return;
  }
  ImportStatementText(std::move(text));
}

bool MainDialog::ImportStatementText(LString&& text) {
  if (!SelectedAccountIsLive(this)) return false;
  return RunServiceWindow(g_shellServices.runImportDialog, 0, -1, nullptr, nullptr, &text);
}

void MainDialog::ImportCSVFile() {
  if (!SelectedAccountIsLive(this)) return;
  char path[kShortTextSize];
  if (!ChooseFile(this, "Locate CSV file", kCSVFilter, "csv", path)) return;
  if (!RunServiceWindow(g_shellServices.runImportCSVFile, 0, -1, path) && g_shellServices.runImportCSVFile)
    RefreshAfterDataChange(kRefreshBalances | kRefreshList | kRefreshPanel | kRefreshReconciled);
}
