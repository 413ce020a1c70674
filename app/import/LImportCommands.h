// The main window's statement import commands: Import from OFX/QFX file
// (the open panel, the file's text checked and handed to the import
// review) and Import from CSV file (the open panel, then the field matching
// of the account's kind), each from the file to the write and the message
// after it. The main window calls one of them per command, with its
// document, its view, the selected account, and how to run a window over
// it and show the book again.
#pragma once

#include <functional>

#include "app/kit/LShellWindowArgs.h"
#include "datastore/LDocument.h"
#include "foundation/LString.h"
#include "toolkit/LNativeHandles.h"

// What an import command needs of the main window. The import owns its
// path: the file, the review or the field matching, the memory given back,
// the main window shown again and the user told; the main window only runs
// the import's windows over itself and shows the book again when asked.
struct LImportCommandArgs {
  LProfile* pDocument = nullptr;  // the open book
  LNativeView hParent = nullptr;  // the main window's view, owner of the panels and messages
  int nAccount = 0;               // key of the selected account; 0 none
  // Runs a window of the import (RunImportDialog, RunCSVMatchDialog) over
  // the main window with args, whose import fields (the statement, the
  // file, the outcome) the import has set and whose other fields (the book,
  // the view, the account, the period) the main window fills. The main
  // window follows the window's writes while it runs and paints itself over
  // the closed window at once. The window's answer.
  std::function<bool(LShellWindow window, LShellWindowArgs& args)> fnRunWindow;
  // Shows the book again after an import changed it: the balances, the
  // list, the side panel and the last-reconciled text.
  std::function<void()> fnRefresh;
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
// to show the added ones (fnShowDates), which the message says. Whatever
// the answer, the review's memory goes back to the system and the main
// window shows the book again when it changed.
bool ImportStatementText(const LImportCommandArgs& args, LString&& text);
// Import from CSV file: the open panel, then the field matching of the
// account's kind; its memory goes back to the system and the main window
// shows the book again when it changed, whatever the matching answered.
void ImportCSVFile(const LImportCommandArgs& args);
// After an import: the memory the review and the writes took goes back to
// the system (the connection's unused cache, its map of the file, the
// allocator's free room).
void ReleaseImportMemory(LProfile* document);
