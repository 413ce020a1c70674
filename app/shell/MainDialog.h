// The main window: the finance document, the selector row of accounts and
// periods, the transaction register (list 1001) and the investment list
// (list 1011) and the side panel, on the main-window shell (menus, toolbar,
// status bar, info bar). Exactly one object exists; the application delegate
// builds it (which opens the data file), has the shell create and show its
// window, and deletes it at the end.
//
// The window holds no data logic: it asks its models (LAccountsModel,
// LRegisterModel, LInvestmentListModel) for its rows, sends every write to
// the engine (the table classes of datastore/LAppTables.h), and opens the
// windows of the app folders (transactions, planning, reports, ...) by
// calling them (RunWindow). It runs no statements of its own.
//
// It is made of parts, one class a file, each reaching back through hooks
// the window fills: the transaction lists (LRegisterController.h), the side
// panel and selectors (LSidePanel.h), the month cache and balances
// (LMainBalances.h), and the timers, start hints and login
// (LMainTimers.h); callers use the parts directly, and the window's own
// state is private, read through its accessors. Its own files: this header and MainDialog.cpp
// (construction, layout, the start's held writes, following a writing
// window, and the methods that tie the parts together), the command table
// and menus (MainDialogCommands.cpp), the data commands
// (MainDialogData*.cpp) and Find (MainDialogFind.cpp). A statement import
// is one call of app/import/LImportCommands.h, which runs from the file to
// the write; Retrieve Transactions calls app/online/LRetrieveCommand.h
// (MainDialog.cpp).
#pragma once
#include <string>
#include <vector>

#include "app/kit/LAmountListViewSorter.h"
#include "app/kit/LCommandIds.h"
#include "app/kit/LKeyBindingTables.h"
#include "app/kit/LShellWindowArgs.h"
#include "app/shell/LHelpLinks.h"
#include "app/shell/LMainBalances.h"
#include "app/shell/LMainTimers.h"
#include "app/shell/LRegisterController.h"
#include "app/shell/LSidePanel.h"
#include "datastore/LDocument.h"
#include "datastore/LFinance.h"
#include "foundation/LString.h"
#include "toolkit/LKey.h"
#include "toolkit/LListView.h"
#include "toolkit/LTimerOwner.h"
#include "toolkit/frame/LExplorerBar.h"
#include "toolkit/frame/LMainWindow.h"
#include "toolkit/frame/LPopupMenu.h"
#include "toolkit/frame/LToolBar.h"

// The main window's keys: its menu bar, toolbar tool tips, context menu and
// key translation (filled in MainDialogCommands.cpp).
constexpr int kMainWindowKeyCount = 10;
extern LKeyToCommandMap gMainWindowKeys[kMainWindowKeyCount];

// The background of the client area (the other controls' ids are their
// parts': LRegisterController.h, LSidePanel.h).
constexpr int kIdMainBackground = 4445;

class LSignalObject;
// The quit signal: the main window writes one byte to it when it closes.
// Built by the program's process-wide objects before main runs; null before.
extern LSignalObject* g_pQuitSignal;

// The static tables the window is built from (the lists' columns and the
// side panel's items are their parts').
extern const LHelpLink kMainHelpLinks[1];
constexpr int kMainToolBarItemCount = 11;
extern const LToolBar::ToolBarItem kMainToolBarItems[kMainToolBarItemCount];
constexpr int kMainMenuRowCount = 39;
extern const LMenuTableRow kMainMenuRows[kMainMenuRowCount];

class MainDialog;
// One row of the main window's command table: a command id of
// LCommandIds.h and the handler it runs.
struct LMainCommand {
  int command;
  void (*handle)(MainDialog& window);
  // The command acts on the register's rows (the selected ones, or any of
  // them): it waits for the rows still being read.
  bool actsOnRows = false;
};
// The command table (MainDialogCommands.cpp): one row per command the
// window's menus, toolbar, side panel, keys, lists and selectors send.
// MainDialog::OnCommand runs the row of its command; the side panel's
// account items and the Help menu's links are ranges handled after it, and
// the frame's own commands go to LMainWindow.
extern const LMainCommand kMainCommands[];
extern const int kMainCommandCount;
// The row of the command; null when the table has none.
const LMainCommand* FindMainCommand(int command);

struct LImportCommandArgs;

class MainDialog : public LMainWindow, public LAmountListViewSorter, public LTimerOwner {
 public:
  MainDialog();
  ~MainDialog() override;

  bool IsDataFileOpen() const { return profile.pStore && profile.pStore->hDb; }

  void OnInitDialog() override;
  void OnDestroy() override;
  bool OnCancel() override { return true; }
  // Hands the timer to the part that armed it (LMainTimers).
  void OnTimer(int id) override { timers.OnTimer(id); }
  // Lays the client area out at the size in pixels (toolbar included); the
  // selector row wraps its dates under the selectors when it does not fit.
  void Relayout(int width, int height) override;
  using LMainWindow::Relayout;

  // ---- What the window shows, read by its commands' helpers and the
  // program; the window alone changes it ----
  int AccountID() const { return nAccountID; }
  bool IsInvestmentAccount() const { return bInvestmentAccount; }
  int ListID() const { return nListID; }
  bool ShowsSplitLines() const { return bShowSplits; }
  // Find's last text, the row of its last match (-1 none) and whether Find
  // Next may go on.
  const char* FindText() const { return szFindText; }
  int FindRow() const { return nFindRow; }
  bool CanFindNext() const { return bFindNext; }
  // The window was opened on the book before its check answered (the
  // application delegate holds the start's writes until then).
  bool StartWritesHeld() const { return bStartWritesHeld; }
  void HoldStartWrites() { bStartWritesHeld = true; }

 private:
  LHelpLinks helpLinks;                  // the Help menu's extra links
  int nAccountID = 0;                    // key of the selected account; 0 none
  bool bInvestmentAccount = false;       // the selected account is an investment account
  int nFindRow = 0;                      // row of the last match of Find
  char szFindText[kShortTextSize] = {};  // text of the last Find
  bool bFindNext = false;                // Find Next is possible
  bool bOnlineAccess = false;            // online access of the selected account
  bool bShowSplits = false;              // the register shows one row per split line
  int nListID = kIdRegister;             // the visible transaction list
  // The window was opened on the book before its check answered: the
  // start's writes (the due schedules, the protection of old text fields)
  // and the messages of failed reads wait for RunHeldStartWrites.
  bool bStartWritesHeld = false;
  std::vector<std::string> arrHeldMessages;  // failed reads' messages while held
  // Where the book stood when the window read it at the start: the start's
  // writes and the install's data steps that come after the check are
  // seen against it.
  LDataChangeStamp stampOfFirstData;
  // The windows running over the main window that may write the book (the
  // windows of RunWindow, the import's, the accounts list): while any runs,
  // each write committed on the book's connection, also one of a window
  // opened from another (a journal opened from a report), has the main
  // window read the book again once the writes pause (FollowBookWrites),
  // so that its balances never wait for the windows to close.
  int nWritingWindowsRunning = 0;
  // Where the book stood when FollowBookWrites last read it.
  LDataChangeStamp stampFollowed;

 public:
  // ---- The window's parts, which callers use directly ----
  LProfile profile;          // the document with the open data file
  LExplorerBar explorerBar;  // the side panel, control 101
  // The month cache and the accounts' current balances.
  LMainBalances balances{profile};
  // The register and the investment list.
  LRegisterController registerController{*this, *this, profile, RegisterHooks()};
  // The side panel, the account and period selectors and the
  // last-reconciled text.
  LSidePanel sidePanel{*this, explorerBar, profile, SidePanelHooks()};
  // The start's timers, the start hints and the login.
  LMainTimers timers{*this, *this, explorerBar, profile, balances, TimersHooks()};

  // ---- The command table's dispatch, menus and Settings
  // (MainDialogCommands.cpp) ----
  void OnCommand(int command, int extraDetail) override;
  void OnUpdateControls() override;
  // The main key table, then the standard shortcuts; true when the key
  // became a command.
  bool OnKeyDown(const LKey& key) override;
  void ShowRegisterContextMenu();
  void ShowAccountDropDownMenu();
  void ShowTrayMenu() override;
  // The Settings sheet ('pref' and 2001); RunSettingsSheet answers true
  // when it was closed with OK.
  void ShowSettings() override;
  bool RunSettingsSheet();
  // Data commands wait for the login: true (and a message) while they must.
  bool RefuseWhileLocked(int command);

  // ---- The product's part around the window's life and its pages
  // (LProductCommands.cpp) ----
  bool IsPageCommandAvailable(int command) const override;
  void OnFrameCreated() override;
  void OnFrameShown() override;
  void OnThanksTimer() override;
  void OnClosing() override;
  void OnFrameClosed() override;

  // ---- The transaction lists (LRegisterController) ----
  // Shows the list that fits the selected account and fills it, the whole
  // register at once.
  void RefreshTransactionList();
  void FillInvestmentList() { registerController.FillInvestmentList(nAccountID); }
  // Tests on the transactions of the selected register rows.
  bool SelectionHasReconciled() { return registerController.SelectionHasReconciled(); }
  bool SelectionHasBalancingEntry() { return registerController.SelectionHasBalancingEntry(); }
  bool SelectionHasVoided() { return registerController.SelectionHasVoided(); }
  bool IsSelectedTransactionSplit() { return !bInvestmentAccount && registerController.IsSelectedTransactionSplit(); }

  // ---- The selectors and the side panel (LSidePanel) ----
  // Fills the account selector and keeps its account selected (the first
  // when it is gone).
  void RefreshAccountSelector();
  // Makes the account the selected one (its kind and online access noted).
  void SetCurrentAccount(int key);
  // The account selector's choice changed: its rows, the side panel and
  // the last-reconciled text are shown.
  void OnAccountChanged();
  // A side-panel account item (kFirstPanelAccountCommand and up) was clicked.
  void SelectAccountFromPanel(int command);
  void RefreshAccountsPanel() { sidePanel.RefreshAccountsPanel(balances.bMonthCacheWhole, bInvestmentAccount); }
  void UpdateLastReconciledText() { sidePanel.UpdateLastReconciledText(nAccountID); }
  // Sets the date pickers from the period selector.
  void ApplyPeriod();
  // The register shows the dates first to last ("YYYY-MM-DD"): when its
  // period does not cover them it widens to (a custom period) and the list
  // is read again; true then, with the new dates in from and to.
  bool ShowDatesInRegister(const char* first, const char* last, char from[kShortTextSize], char to[kShortTextSize]);

  // ---- The start (MainDialog.cpp) and its timers (LMainTimers) ----
  bool IsPasswordEnabled() { return timers.IsPasswordEnabled(); }
  void ScheduleStartHints() { timers.ScheduleStartHints(); }
  void RunLogin() { timers.RunLogin(); }
  void RunFirstRunStart() { timers.RunFirstRunStart(); }

  void OnFind();
  void FindTransaction();
  void FindInvestment();
  void OnFindNext();

  // The check of the book answered that it is sound: the month cache is
  // made whole when the install's data steps left it stale, the start's
  // writes run, the held messages show and the window shows what the
  // writes and the install's data steps changed.
  void RunHeldStartWrites();
  // LWindow's message, held while the start's writes are.
  void ShowErrorMessage(const char* text);
  // ---- Data commands (MainDialogData*.cpp): backup and restore, register
  // edits, the dialogs, lists and reports, adding, deleting and clearing.
  // Back Up Data (2016) and Restore Data (2017).
  void OnBackUpData();
  void OnRestoreData();
  // Add (3004), Delete (3017) and the register's check boxes (3015).
  void OnAddTransaction();
  void AddTransaction();
  void AddInvestment();
  void OnDelete();
  void DeleteSelectedTransactions();
  void DeleteSelectedInvestments();
  // Stores the register's check boxes that differ from the transactions'
  // Cleared marks, in one write; a failure is shown and the boxes show the
  // stored marks again.
  void OnClearedChanged();
  // Register editing (3002/3016, 3008, 3020, 3023, 3021, 3028) and the
  // scheduled lists (2085, 2022/2086).
  void OnEdit();
  void EditInvestment();
  void EditTransaction();
  void OnVoid();
  void OnUnreconcile();
  void OnToggleSplits();
  void ScheduleTransaction();
  void ScheduleInvestment();
  void ShowScheduledTransactions();
  void ShowScheduledInvestments();
  // The commands that open a dialog, a list window or a report.
  void OnAddBankAccount();
  void OnAddInvestmentAccount();
  bool OnAccountInformation();
  void OnViewAccounts();
  void OnAddCategory();
  void OnCategories();
  void OnAddPayee();
  void OnPayees();
  void OnBudgets();
  // The budget report: its period dialog, or first the New Budget wizard
  // when there is no budget.
  void OnBudgetReport();
  void OnSecurities();
  void OnReconcileAccount();
  void OnTransferFunds();
  bool OnSplitTransactions();
  void OnReportByCategory();
  void OnReportByPayee();
  void OnReportAccountActivity();
  // Every account's current balance computed again (LMainBalances); a
  // failure is shown.
  void RecalculateAccountBalances();
  // Brings the window up to date after a data command (kRefresh* bits of
  // MainDialogData.h).
  void RefreshAfterDataChange(unsigned parts);
  // Runs a window of an app folder (RunPayeesWindow, RunBudgetsWindow, ...)
  // with the selected account, the record and the period. When the window
  // answers that the book changed, or the book changed while it ran
  // whatever its answer (a row written, then removed again by Cancel), the
  // balances, the list and the side panel are brought up to date. The
  // window's answer.
  bool RunWindow(LShellWindow window, int record = 0, int presetType = -1);
  // ---- Retrieve Transactions (LRetrieveCommand.h; MainDialog.cpp) ----
  // Command 3009 over the selected account: the institutions' digest
  // checked (a restore offered when it changed), then downloads while the
  // user asks to set up the account and closes its dialog with OK.
  void OnRetrieveTransactions();
  // One download for the account (RunRetrieveTransactions);
  // true when the user asked to edit the account afterwards.
  bool RetrieveTransactions(const char* accountKey);
  // Asks whether to set up the missing online-banking value now; true for
  // "Set Up Now".
  bool AskSetUpOnlineField(const char* label);
  // ---- Statement imports (LImportCommands.h; MainDialog.cpp): each a
  // single call of the import, which runs its path to the end ----
  // Import from OFX/QFX file: the open panel (".ofx" and ".qfx" in any
  // letter case), the file's text to the import review.
  void ImportOFXFile();
  // The import review of OFX statement text (a file's) over the selected
  // account; true when the user imported. The review stores the account's
  // LastRetrieved with the rows. The review takes the text over: it is left
  // empty.
  bool ImportStatementText(LString&& text);
  // Import from CSV file: the open panel, then the field matching of the
  // account's kind; the window shows the book again when it changed.
  void ImportCSVFile();
  // ---- End of the data commands.

 private:
  // What each part asks of the window (MainDialog.cpp).
  LRegisterHooks RegisterHooks();
  LSidePanelHooks SidePanelHooks();
  LMainTimersHooks TimersHooks();
  // What the import commands need: the document, the view, the selected
  // account, how their windows run over this one and what shows the book
  // again.
  LImportCommandArgs ImportArgs();
  // Runs the window over this one with args, after filling in what every
  // such window gets (the book, the view, the selected account, the period
  // shown, the online set-up question); the window's writes are followed
  // while it runs (FollowBookWrites). The window's answer; nothing is shown
  // again here.
  bool RunWritingWindow(LShellWindow window, LShellWindowArgs& args);
  // RunWritingWindow, then the book shown again when it changed (RunWindow's
  // rule). The window's answer.
  bool RunWindowAndRefresh(LShellWindow window, LShellWindowArgs& args);

  // The end of OnInitDialog: the login timer when the data file holds a
  // password; otherwise the first data, then the first-run timer or the
  // start hints.
  void ShowFirstData();
  // The prompt and the first search of Find over the list. A failure names
  // the account searched in a sentence of its own when one is given.
  void RunFind(int list, const char* title, const char* failure, const char* account = nullptr);
  // The one-time protection of old plain text fields (UpdatePack).
  void ProtectOldTextFieldsOnce();
  // After the database is opened again: the month cache of the book, which
  // may be a restored one, made whole or its balances withheld.
  void TakeUpRestoredMonthCache();
  // Has the book's connection tell the window of its writes (after each
  // open of the data file).
  void WatchBookWrites();
  // The list, the side panel and the last-reconciled text read again while
  // a writing window runs, when the book changed since they were read.
  void FollowBookWrites();
};
