// The main window's statement import commands: Import from OFX/QFX file
// (the open panel, the file's text checked and handed to the import
// review) and Import from CSV file (the open panel, then the field matching
// of the account's kind). The main window calls them with its document,
// its view, the selected account and the windows to run.
#pragma once

#include <functional>

#include "app/kit/LShellWindowArgs.h"
#include "datastore/LDocument.h"
#include "foundation/LString.h"
#include "toolkit/LNativeHandles.h"

// What an import command needs of the main window.
struct LImportCommandArgs {
  LProfile* pDocument = nullptr;  // the open book
  LNativeView hParent = nullptr;  // the main window's view, owner of the panels and messages
  int nAccount = 0;               // key of the selected account; 0 none
  // Runs the import review of the statement text over the account, which
  // takes the text over; true when the user imported.
  std::function<bool(LString* statement)> fnReviewStatement;
  // Runs the CSV field matching and import of the file over the account;
  // true when the book changed and the window was brought up to date.
  std::function<bool(const char* path)> fnImportCSV;
  // Brings the window up to date after a CSV import that reported no change.
  std::function<void()> fnRefresh;
  // Where the review run by fnReviewStatement tells what it wrote (the main
  // window's, handed to the review); null when nobody keeps it.
  LImportOutcome* pOutcome = nullptr;
  // Shows the dates first to last ("YYYY-MM-DD") in the register: when its
  // period does not cover them, the period widens to do so; true then,
  // with the period's new dates in from and to. May be empty.
  std::function<bool(const char* first, const char* last, char from[kShortTextSize], char to[kShortTextSize])>
      fnShowDates;
};

// Import from OFX/QFX file: the open panel (".ofx" and ".qfx" in any letter
// case), the file's text to ImportStatementText. A file that cannot be read,
// or is no statement, is told as such. A long file is read under a progress
// window whose Cancel ends the command without a word.
void ImportOFXFile(const LImportCommandArgs& args);
// The import review of OFX statement text (a file's) over the selected
// account; true when the user imported. The review stores the account's
// LastRetrieved with the rows. The review takes the text over: it is left
// empty. An investment statement is refused before any review, with the
// reason. After an import the user is told how many rows were added and
// how many were already in the account, and the register's period widens
// to show the added ones (fnShowDates), which the message says.
bool ImportStatementText(const LImportCommandArgs& args, LString&& text);
// Import from CSV file: the open panel, then the field matching of the
// account's kind; the window is brought up to date whatever it did.
void ImportCSVFile(const LImportCommandArgs& args);
// After an import: the memory the review and the writes took goes back to
// the system (the connection's unused cache, its map of the file, the
// allocator's free room).
void ReleaseImportMemory(LProfile* document);
