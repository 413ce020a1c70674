// The main window's statement imports (LImportCommands.h): Import from
// OFX/QFX file, the hand-over of its text to the import review, and Import
// from CSV file. The windows themselves (the review and the CSV field
// matching) are the caller's to run.
#include "app/import/LImportCommands.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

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
// page of text), one that holds a NUL byte (never in a statement's text).
void FindStatementFileProblem(const char* name, const LString& bytes, char problem[kShortTextSize]) {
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
  const void* nul = std::memchr(bytes.c_str(), 0, bytes.nLength);
  if (!nul) return;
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
  LString text = outcome.nImported == 1 ? LString("One transaction was added to the account.")
                                        : StringPrintf("%d transactions were added to the account.", outcome.nImported);
  if (outcome.nAlreadyThere == 1)
    text.Append(" One transaction of the statement was already in the account and was not added again.");
  else if (outcome.nAlreadyThere > 1)
    AppendFormat(text, " %d transactions of the statement were already in the account and were not added again.",
                 outcome.nAlreadyThere);
  char from[kShortTextSize], to[kShortTextSize];
  if (outcome.nImported > 0 && args.fnShowDates &&
      args.fnShowDates(outcome.szFirstDate, outcome.szLastDate, from, to)) {
    char shownFrom[kShortTextSize], shownTo[kShortTextSize];
    FormatLocaleDate(from, shownFrom);
    FormatLocaleDate(to, shownTo);
    AppendFormat(text, "\nThe register now shows the period from %s to %s, which holds them.", shownFrom, shownTo);
  }
  LMessageBox box(args.hParent, text.c_str(), "Import Transactions");
  box.style = kAlertStyleInformational;
  box.Show();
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
  if (!ReadStatementFileShowingProgress(args.hParent, path, text)) {
    const int error = errno;
    if (error == ECANCELED) return;
    SNPrintf(problem, sizeof problem, "The file \"%s\" could not be read: %s.", name,
             error == EWOULDBLOCK ? "another program is using it"
             : error != 0         ? std::strerror(error)
                                  : "it is not a file that can be read");
  } else {
    FindStatementFileProblem(name, text, problem);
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
  if (args.pOutcome) *args.pOutcome = LImportOutcome();
  if (!args.fnReviewStatement(&text)) return false;
  if (args.pOutcome) TellStatementImport(args, *args.pOutcome);
  return true;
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
  if (!args.fnImportCSV(path)) args.fnRefresh();
  ReleaseImportMemory(args.pDocument);
}
