// The main window's statement imports (LImportCommands.h): Import from
// OFX/QFX file, the hand-over of its text to the import review, and Import
// from CSV file, each from the file to the review or the field matching
// (run over the main window by args.fnRunWindow) and the book shown again.
#include "app/import/LImportCommands.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "app/import/LCSVMatchDialogs.h"
#include "app/import/LImportDialog.h"
#include "app/import/LImportProgress.h"
#include "datastore/LAccountsTable.h"
#include "foundation/LFile.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"
#include "foundation/LPreferences.h"
#include "platform/PlatformMemory.h"
#include "toolkit/LFilePanels.h"
#include "toolkit/LMessageBox.h"

namespace {

// The selected account, when it is live.
bool SelectedAccountIsLive(const LImportCommandArgs& args) {
  char key[kShortTextSize];
  SNPrintf(key, sizeof key, "%d", args.nAccount);
  LTransaction account;
  return args.nAccount > 0 && LAccountsTable(args.pDocument->pStore).GetLiveRecord(account, key);
}

// Where each import's open panel starts: the folder its last file was
// chosen in (the user's settings, section "ImportFolders", key "OFX" or
// "CSV"); the panel itself falls back to the user's documents.
constexpr char kImportFoldersSection[] = "ImportFolders";

// The open panel with the title and the filter, in the folder last used for
// this kind of import; false on Cancel.
bool ChooseFile(LNativeView parent, const char* title, const char* filter, const char* extension, const char* kind,
                char path[kShortTextSize]) {
  char folder[kShortTextSize] = "";
  GetCurrentUserProfileString(kImportFoldersSection, kind, "", folder);
  int group = 0;
  path[0] = '\0';
  if (!ShowOpenFilePanel(parent, path, title, folder, filter, extension, nullptr, &group) || !path[0]) return false;
  // Only a convenience: a setting that cannot be written changes nothing.
  if (folder[0]) (void)SetProfileString(kImportFoldersSection, kind, folder);
  return true;
}

// Statement files: the panel offers the names of either extension in any
// letter case.
constexpr char kOFXFilter[] = "OFX/QFX files\0*.ofx;*.qfx\0";
constexpr char kCSVFilter[] = "CSV files\0*.csv\0";

// Why the file's bytes cannot be an OFX statement, into problem (empty when
// they may be one): an empty file, one without "<OFX>" (a binary file, a
// page of text), one that holds a NUL byte (never in a statement's text; the
// first one at firstNul, UINT64_MAX when none).
void FindStatementFileProblem(const char* name, const LString& bytes, uint64_t firstNul, char problem[kShortTextSize]) {
  problem[0] = '\0';
  if (bytes.nLength == 0) {
    SNPrintf(problem, kShortTextSize, "The file \"%s\" is empty: this file is not an OFX statement.", name);
    return;
  }
  if (!memmem(bytes.c_str(), bytes.nLength, "<OFX>", 5)) {
    SNPrintf(problem, kShortTextSize, "The file \"%s\" holds no <OFX> element: this file is not an OFX statement.",
             name);
    return;
  }
  if (firstNul >= bytes.nLength) return;
  const char* nul = bytes.c_str() + firstNul;
  int line = 1;
  for (const char* p = bytes.c_str(); p != nul; ++p) line += *p == '\n';
  SNPrintf(problem, kShortTextSize,
           "The file \"%s\" holds a NUL byte (a zero byte) on line %d, which no OFX statement holds: the file "
           "is damaged. Nothing was imported.",
           name, line);
}

// Why the statement text cannot go to the review of the account, into
// problem (empty when it can): an investment statement (a brokerage's),
// without a bank or credit-card statement, which is all the account takes.
void FindAccountKindProblem(const LImportCommandArgs& args, const LString& text, char problem[kShortTextSize]) {
  problem[0] = '\0';
  const std::string_view statement(text.c_str(), text.nLength);
  if (statement.find("<INVSTMTMSGSRSV") == std::string_view::npos ||
      statement.find("<BANKMSGSRSV") != std::string_view::npos ||
      statement.find("<CREDITCARDMSGSRSV") != std::string_view::npos)
    return;
  char key[kShortTextSize], name[kShortTextSize];
  SNPrintf(key, sizeof key, "%d", args.nAccount);
  LTransaction account;
  if (!LAccountsTable(args.pDocument->pStore).GetLiveRecord(account, key)) return;
  account.GetString("AcctName", "", name);
  const bool card = account.GetInt("AcctType", 0) == kAccountTypeCreditCard;
  SNPrintf(problem, kShortTextSize,
           "This file is an investment statement (the holdings and trades of a brokerage account), and \"%s\" is "
           "a %s account, which takes only a %s statement. Nothing was imported.",
           name, card ? "credit-card" : "bank", card ? "credit-card" : "bank");
}

// Tells what the review wrote, after the register has been brought to show
// the rows it added.
void TellStatementImport(const LImportCommandArgs& args, const LImportOutcome& outcome) {
  TellImportOutcome(args.hParent, "Import Transactions", outcome, args.fnShowDates);
}

// Runs the window of the import over the main window, then gives back the
// memory it took and has the main window show the book again: when the
// window answered that it changed the book, or it wrote whatever its
// answer (the book's own stamp decides). The window's answer.
bool RunImportWindow(const LImportCommandArgs& args, LShellWindow window, LShellWindowArgs& windowArgs) {
  LAppSQLDatabase* store = args.pDocument->pStore;
  const LDataChangeStamp before = store->ChangeStamp();
  const bool answer = args.fnRunWindow(window, windowArgs);
  const bool bookChanged = answer || !(store->ChangeStamp() == before);
  ReleaseImportMemory(args.pDocument);
  if (!bookChanged) return answer;
  {
    // The refill reads without the map (the count of a long register's
    // rows reads an index spread over the whole book).
    const LFileMapPause mapPause(store);
    args.fnRefresh();
  }
  // The pages the refill read go back too (the register's worker reads
  // over a connection of its own).
  ReleaseImportMemory(args.pDocument);
  return answer;
}

}  // namespace

void ImportOFXFile(const LImportCommandArgs& args) {
  if (!SelectedAccountIsLive(args)) return;
  char path[kShortTextSize];
  if (!ChooseFile(args.hParent, "Locate OFX file", kOFXFilter, "ofx", "OFX", path)) return;
  // A file that cannot be read, or that is no statement, is told as such;
  // a statement without transactions is the review's to report.
  LString text;
  char problem[kShortTextSize];
  const char* name = PathLastComponent(path);
  uint64_t firstNul = UINT64_MAX;
  if (!ReadStatementFileShowingProgress(args.hParent, path, text, &firstNul)) {
    const int error = errno;
    if (error == ECANCELED) return;
    SNPrintf(problem, sizeof problem, "The file \"%s\" could not be read: %s.", name,
             error == EWOULDBLOCK ? "another program is using it"
             : error != 0         ? std::strerror(error)
                                  : "it is not a file that can be read");
  } else {
    FindStatementFileProblem(name, text, firstNul, problem);
  }
  if (problem[0]) {
    LMessageBox box(args.hParent, problem, "Import from OFX/QFX file");
    box.style = kAlertStyleCritical;
    box.Show();
    return;
  }
  ImportStatementText(args, std::move(text));
}

bool ImportStatementText(const LImportCommandArgs& args, LString&& text) {
  if (!SelectedAccountIsLive(args)) return false;
  char problem[kShortTextSize];
  FindAccountKindProblem(args, text, problem);
  if (problem[0]) {
    LMessageBox box(args.hParent, problem, "Import from OFX/QFX file");
    box.style = kAlertStyleCritical;
    box.Show();
    return false;
  }
  // The review takes the text over, and tells what it wrote.
  LImportOutcome outcome;
  LShellWindowArgs review;
  review.pStatement = &text;
  review.pImportOutcome = &outcome;
  const bool imported = RunImportWindow(args, RunImportDialog, review);
  if (imported) TellStatementImport(args, outcome);
  return imported;
}

void ReleaseImportMemory(LProfile* document) {
  // The review of a long statement has freed its rows, and the import and
  // the balances after it read and wrote pages all over the book through
  // the connection's cache and map: what they took goes back to the system
  // rather than staying with the process.
  document->pStore->ReleaseMemory();
  PlatformReleaseFreeHeap();
}

void ImportCSVFile(const LImportCommandArgs& args) {
  if (!SelectedAccountIsLive(args)) return;
  char path[kShortTextSize];
  if (!ChooseFile(args.hParent, "Locate CSV file", kCSVFilter, "csv", "CSV", path)) return;
  LShellWindowArgs matching;
  matching.pszInput = path;
  RunImportWindow(args, RunCSVMatchDialog, matching);
}
