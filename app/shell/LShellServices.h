// The shell's one service table: what the shell and the app folders ask of
// the folders built above them (transactions, planning, online banking,
// reports, options, the product services). The shell's library links none
// of them; the program's entry (program/LProgram.cpp, InitProgramServices)
// fills the table in, and before the main window shows PursewellMain
// checks with FindMissingShellServices that every entry is set: an empty
// one is a fault of the build, reported by name, and the program stops.
// The callers therefore call their entries without asking whether they are
// set; only the few hooks that merely add to what the shell does (posting
// the due schedules, closing the reports' connection, naming threads, help
// addresses, the installation check) are skipped while empty, so that the
// shell's own tests can run the main window without the folders above it.
// A few entries are empty by design in some builds and are marked so.
//
// Its first part is the toolkit's LMainWindowServices
// (toolkit/frame/LMainWindowServices.h): the product services the
// main-window frame, the dialogs' Help buttons and the start-up gate call.
// The toolkit is below the shell and cannot see this table, so
// InitProgramServices hands it to the toolkit (UseMainWindowServices), and
// GetMainWindowServices then answers from it.
//
// ---- Windows: one typed entry per window ----
// Every window that a main-window command opens from a folder above the shell has
// one entry of type LShellWindow below, named after the window
// (runPayeesWindow, runTransactionDialog, ...). The main window's command
// table (kMainCommands, MainDialogCommands.cpp) names the handler of each
// command; a handler of a window command calls its entry through
// MainDialog::RunServiceWindow, which fills LShellWindowArgs and refreshes
// the main window when the entry answers that the book changed. To build a
// window:
//   1. write the window in its own folder (e.g. app/transactions/
//      LPayeesWindow.cpp) with a function of the LShellWindow type:
//        bool RunPayeesWindow(const LShellWindowArgs& args);
//   2. add its entry here, to the list of FindMissingShellServices
//      (LShellServices.cpp; the build fails while the list is short) and
//      set it in InitProgramServices (program/LProgram.cpp):
//        g_shellServices.runPayeesWindow = RunPayeesWindow;
//   3. give its command a row of kMainCommands whose handler calls
//      RunServiceWindow(g_shellServices.runPayeesWindow), and test the
//      window through that command, as a user would (the table of
//      tests/app/shell/DataDispatchTest.cpp checks that each command
//      reaches its entry).
// A window that needs something of the main window that LShellWindowArgs
// lacks adds a field there, with a comment.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/LString.h"
#include "foundation/LTaskContext.h"
#include "toolkit/LNativeHandles.h"
#include "toolkit/frame/LMainWindowServices.h"

class LProfile;
class LFinancialInstitutionsTable;
class LTransactionsTable;

// The over-budget test of a payment's save (FindExceededBudgets of the
// budgets): the names of the budgets the payment exceeds into out; true
// when any.
using LOverBudgetTest = bool (*)(LTransactionsTable& table, const char* key, int account, int category, int64_t amount,
                                 char out[kShortTextSize]);

// What the main window hands a window of a folder above the shell.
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
  // (runImportCSVFile); null for the other windows.
  const char* pszInput = nullptr;
  // The import review's statement text (runImportDialog), which the window
  // takes over (leaving it empty), so that a long statement is kept once;
  // null for the other windows.
  LString* pStatement = nullptr;
  // Asks whether to set up the missing online-banking value named by label
  // (e.g. "User ID") now; true for "Set Up Now". The main window fills it
  // (MainDialog::AskSetUpOnlineField); the statement download asks it.
  std::function<bool(const char* label)> fnAskSetUpOnlineField;
  // The statement download sets it when the user asked to edit the
  // account (to set up a missing value, or after a failed connection).
  bool* pEditAccount = nullptr;
};
// Runs one window modally; true when it may have changed the book, so that
// the main window recomputes the balances and refills its lists.
using LShellWindow = bool (*)(const LShellWindowArgs& args);

// The product services of the toolkit's part (LMainWindowServices) come
// first; getShareAppId (no application id with the social network) and
// runSuiteDialog (only while the catalogue offers another program) are
// empty by design.
struct LShellServices : LMainWindowServices {
  // ---- Windows of the folders above the shell (command ids of LCommandIds.h) ----
  // Transactions: the Add/Edit Transaction dialog (kCmdAddTransaction,
  // kCmdEdit, kCmdTransferFunds), the split lines of the selected
  // transaction (kCmdSplitTransaction), the payees and categories.
  LShellWindow runTransactionDialog = nullptr;
  LShellWindow runSplitTransactionsWindow = nullptr;
  LShellWindow runPayeeDialog = nullptr;  // a new payee (kCmdAddPayee)
  LShellWindow runPayeesWindow = nullptr;
  LShellWindow runCategoryDialog = nullptr;  // a new category (kCmdAddCategory)
  LShellWindow runCategoriesWindow = nullptr;
  // The statement imports into the selected account: the import review of
  // statement text (MainDialog::ImportStatementText, for kCmdImportOFX) and
  // the CSV field matching of the chosen file (kCmdImportCSV).
  LShellWindow runImportDialog = nullptr;
  LShellWindow runImportCSVFile = nullptr;
  // Planning: investments, securities, schedules, budgets, reconciliation.
  LShellWindow runInvestmentDialog = nullptr;  // add or edit (kCmdAddTransaction, kCmdEdit)
  LShellWindow runSecuritiesWindow = nullptr;
  LShellWindow runScheduledTransactionsWindow = nullptr;
  LShellWindow runScheduledInvestmentsWindow = nullptr;
  // A schedule made from the selected row (kCmdScheduleTransaction,
  // kCmdScheduleInvestment).
  LShellWindow runScheduledTransactionDialog = nullptr;
  LShellWindow runScheduledInvestmentDialog = nullptr;
  LShellWindow runBudgetsWindow = nullptr;
  LShellWindow runReconcileDialog = nullptr;
  // Online banking and reports. runRetrieveTransactions is one statement
  // download for the selected account, which opens the import review itself
  // (kCmdRetrieveTransactions); it sets *pEditAccount when the user asked
  // to edit the account.
  LShellWindow runRetrieveTransactions = nullptr;
  LShellWindow runCategoryReport = nullptr;         // kCmdReportByCategory
  LShellWindow runPayeeReport = nullptr;            // kCmdReportByPayee
  LShellWindow runAccountActivityReport = nullptr;  // kCmdReportAccountActivity, kCmdPrintTransactions
  LShellWindow runBudgetReport = nullptr;           // kCmdReportBudget
  // Closes the connection the report windows keep to the book between
  // readings; called when the book closes.
  void (*closeReportConnection)() = nullptr;

  // ---- What the folders above the shell ask of each other ----
  // The transaction dialog's save asks the budgets which of them a payment
  // exceeds, to warn of them.
  LOverBudgetTest overBudget = nullptr;
  // The budget report, when there is no budget, offers the New Budget
  // wizard of the budgets over the view; true when it made a budget.
  bool (*runNewBudgetWizard)(LProfile* profile, LNativeView parent) = nullptr;
  // The budgets window's View Report: the budget report's period dialog
  // with the budget chosen, then its report.
  void (*viewBudgetReport)(LProfile* profile, LNativeView parent, int budget) = nullptr;

  // ---- Prompts and sheets with arguments of their own ----
  // The one-line text prompt over the view: true on OK with the typed text
  // in the buffer (kShortTextSize bytes, holding the text offered).
  bool (*runTextPrompt)(char text[], const char* title, LNativeView parent, const char* label, const char* helpTopic,
                        const char* greyPrompt, const char* okTitle) = nullptr;
  // The password prompt of the document over the view, starting with that
  // many wrong tries: true when the right password was given.
  bool (*runLogin)(LProfile* profile, LNativeView parent, int wrongTries) = nullptr;
  // The Settings sheet of the document over the view: true when it was
  // closed with OK.
  bool (*runSettingsSheet)(LProfile* profile, LNativeView parent) = nullptr;
  // The Change Password Settings dialog over the view; true on OK.
  bool (*runChangePasswordDialog)(LProfile* document, LNativeView parent) = nullptr;
  // The Add Financial Institution dialog over the view; true on OK with the
  // new institution's key in keyOut.
  bool (*runInstitutionDialog)(LProfile* document, LNativeView parent, char keyOut[kShortTextSize]) = nullptr;

  // ---- Work without a window ---- Replaces the institutions of the table by
  // the directory's, reporting through the task: the directory is read whole
  // first, then the old rows are discarded, the new ones added and their
  // digest stored in one write; a failure or a stop changes nothing.
  // kTaskDone, kTaskStopped or kTaskFailed. Empty by design in a copy
  // without a directory address: the windows then offer neither the
  // download nor the restore.
  LTaskResult (*downloadInstitutions)(LTaskContext& task, LFinancialInstitutionsTable& table) = nullptr;
  // Posts the due scheduled transactions and scheduled investments of the
  // document.
  void (*postDueSchedules)(LProfile* profile) = nullptr;
  // Names the calling thread in the thread-name table (at most 4 characters).
  void (*registerThreadName)(const char* name) = nullptr;
  // Renames the calling thread's entry in that table.
  void (*setThreadName)(const char* name) = nullptr;
  // The installation check before the main window exists (with the
  // "-installer" option's flag): false when the program is to quit.
  bool (*checkInstallation)(bool installerOption) = nullptr;
  // The "-uninstall" job: removes the per-user installation, one report line
  // per thing removed or not; false when something could not be removed.
  bool (*removeUserInstallation)(std::vector<std::string>* report) = nullptr;
  // The "-installrelated" run: installs the programs of the related-programs
  // mask in a wizard of its own (the application object exists). Empty by
  // design while the maker has no related programs for this system: the
  // run then installs nothing.
  void (*runRelatedProgramsInstaller)() = nullptr;
  // The web address of the knowledge-base article with the number (the
  // Help buttons of the data dialogs).
  void (*makeKnowledgeBaseURL)(char* out, int article) = nullptr;
};

extern LShellServices g_shellServices;

// The names of the table's entries that are empty, ", " between them; empty
// when every entry is set (the four empty by design in some builds,
// getShareAppId, runSuiteDialog, downloadInstitutions and
// runRelatedProgramsInstaller, are not counted).
std::string FindMissingShellServices(const LShellServices& services);
