// What the main window hands each window it opens from the folders of the
// application (the transaction dialog, the payees, the budgets, the reports,
// the statement import and download, ...): the open book, the view to run
// over, the selected account and row, the period shown. Each such window
// has a function of the LShellWindow type beside it in its own folder
// (e.g. RunPayeesWindow in app/transactions/LPayeesWindow.h), which the
// main window calls by name through MainDialog::RunWindow.
#pragma once
#include <functional>

#include "datastore/LDocument.h"
#include "datastore/LSQLDatabase.h"
#include "foundation/LString.h"
#include "toolkit/LNativeHandles.h"

// What a statement import wrote, for the main window to tell the user and
// to show in its register.
struct LImportOutcome {
  int nImported = 0;      // statement rows written as new transactions
  int nAlreadyThere = 0;  // statement rows left out: the account held them already
  // The dates the written rows span, "YYYY-MM-DD"; empty when none was written.
  char szFirstDate[kShortTextSize] = {};
  char szLastDate[kShortTextSize] = {};
};

// What the main window hands a window it opens.
struct LShellWindowArgs {
  LProfile* pDocument = nullptr;  // the open book
  LNativeView hParent = nullptr;  // the main window's view: the window runs modally over it
  int nAccount = 0;               // the selected account's key; 0 none
  // The selected row's key (a transaction, or an investment while an
  // investment account is selected); 0: none, or a new record.
  int nRecord = 0;
  // The TransactionType to preset in a new transaction (kTransactionTransfer
  // for Transfer Funds); -1 the dialog's default.
  int nPresetType = -1;
  // The period the main window shows ("YYYY-MM-DD", both included).
  char szFrom[kShortTextSize] = {};
  char szTo[kShortTextSize] = {};
  // The CSV field matching's input: the chosen file's path
  // (RunCSVMatchDialog); null for the other windows.
  const char* pszInput = nullptr;
  // The import review's statement text (RunImportDialog), which the window
  // takes over (leaving it empty), so that a long statement is kept once;
  // null for the other windows.
  LString* pStatement = nullptr;
  // Where the import review (RunImportDialog) tells what it wrote; null
  // when nobody asks.
  LImportOutcome* pImportOutcome = nullptr;
  // Asks whether to set up the missing online-banking value named by label
  // (e.g. "User ID") now; true for "Set Up Now". The main window fills it
  // (MainDialog::AskSetUpOnlineField); the statement download asks it.
  std::function<bool(const char* label)> fnAskSetUpOnlineField;
  // The statement download sets it when the user asked to edit the
  // account (to set up a missing value, or after a failed connection).
  bool* pEditAccount = nullptr;
  // Shows the dates first to last ("YYYY-MM-DD") in the main window's
  // register: when its period does not cover them, the period widens to do
  // so; true then, with the period's new dates in from and to. The
  // statement download calls it for the rows it imported; may be empty.
  std::function<bool(const char* first, const char* last, char from[kShortTextSize], char to[kShortTextSize])>
      fnShowDates;
};
// Runs one window modally; true when it may have changed the book, so that
// the main window refills its lists (the window's writes wrote the balances).
using LShellWindow = bool (*)(const LShellWindowArgs& args);

// Runs a list window (payees, categories, securities) as an LShellWindow:
// true when the book changed while the window was open, so that a window
// closed without a change leaves the main window as it stands instead of
// reading the whole register, the balances and the side panel again.
template <typename Window>
bool RunListWindow(const LShellWindowArgs& args) {
  const LDataChangeStamp before = args.pDocument->pStore->ChangeStamp();
  Window(args.pDocument).Run(args.hParent);
  return !(args.pDocument->pStore->ChangeStamp() == before);
}
