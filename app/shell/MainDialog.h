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
#pragma once
#include <string>
#include <vector>

#include "app/kit/LAmountListViewSorter.h"
#include "app/kit/LCommandIds.h"
#include "app/kit/LKeyBindingTables.h"
#include "app/kit/LShellWindowArgs.h"
#include "app/shell/LAccountsModel.h"
#include "app/shell/LInvestmentListModel.h"
#include "app/shell/LRegisterModel.h"
#include "app/shell/LRegisterReader.h"
#include "datastore/LDocument.h"
#include "datastore/LFinance.h"
#include "datastore/LMonthlyBalances.h"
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

// The most transactions of a register read in one pass when its account is
// chosen; a longer register shows its ends first. Up to this size the one
// pass (about 4 microseconds a row, 40 ms at this size) shows every row
// sooner than the two-step path shows its second fill, and the screen
// changes once (bench/README.md).
constexpr int kRegisterRowsReadWhole = 10000;

// Control ids.
constexpr int kIdMainBackground = 4445;
constexpr int kIdRegister = 1001;
constexpr int kIdAccountSelector = 1002;
constexpr int kIdAccountLabel = 1003;
constexpr int kIdStartDate = 1004;
constexpr int kIdStartDateLabel = 1005;
constexpr int kIdEndDate = 1006;
constexpr int kIdEndDateLabel = 1007;
constexpr int kIdPeriodSelector = 1008;
constexpr int kIdPeriodLabel = 1009;
constexpr int kIdInvestmentList = 1011;
constexpr int kIdSidePanel = 101;

// The side panel's topics, in the order of kSidePanelTopics.
constexpr int kTopicBanking = 0;     // the accounts but investment accounts
constexpr int kTopicInvestment = 1;  // the investment accounts
constexpr int kTopicReports = 2;
constexpr int kTopicActions = 3;
constexpr int kTopicTotals = 4;  // the assets and liabilities

// Extra links of the Help menu.
struct LHelpLink {
  const char* szTitle;
  const char* szTopic;  // "+" and a path: a page of the maker's web host
};
struct LHelpLinks {
  // Adds one Help menu item per link (kCmdFirstHelpLink + index) to the window's
  // main menu and keeps the table.
  void AddToHelpMenu(LWindow* window, const LHelpLink* links, int count);
  // Opens the link of the command; false when the command names none.
  bool OpenLink(int command) const;

  const LHelpLink* pLinks = nullptr;
  int nCount = 0;
};

class LSignalObject;
// The quit signal: the main window writes one byte to it when it closes.
// Built by the program's process-wide objects before main runs; null before.
extern LSignalObject* g_pQuitSignal;

// The static tables the window is built from.
extern const LVColDynamicGlobal kRegisterColumns[];
extern const LVColDynamicGlobal kInvestmentColumns[];
extern const char* const kPeriodNames[12];
// Positions in kPeriodNames the window itself chooses.
constexpr int kPeriodAll = 0;
constexpr int kPeriodCustom = 1;
// Said when the month cache could not be rebuilt at the start.
constexpr const char* kMonthCacheNotRebuilt =
    "The monthly balances could not be brought up to date, so no balance is shown; the next start tries again.";
// The period the user chose last (its position in kPeriodNames) is kept
// under this preference of the Settings section.
constexpr const char* kPeriodPreference = "Period";
// The key of the account the user chose last, shown again at the next
// start while it is live, under this preference of the Settings section.
constexpr const char* kAccountPreference = "Account";
extern const char* const kSidePanelTopics[6];  // ended by a null title
extern const LExplorerBarItemDef kSidePanelItems[];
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

class MainDialog : public LMainWindow, public LAmountListViewSorter, public LTimerOwner {
 public:
  MainDialog();
  ~MainDialog() override;

  bool IsDataFileOpen() const { return profile.pStore && profile.pStore->hDb; }

  void OnInitDialog() override;
  void OnDestroy() override;
  bool OnCancel() override { return true; }
  void OnTimer(int id) override;
  // Lays the client area out at the size in pixels (toolbar included); the
  // selector row wraps its dates under the selectors when it does not fit.
  void Relayout(int width, int height) override;
  using LMainWindow::Relayout;

  LHelpLinks helpLinks;
  int nAccountID = 0;               // key of the selected account; 0 none
  bool bInvestmentAccount = false;  // the selected account is an investment account
  LProfile profile;                 // the document with the open data file
  // Renews the month cache's mark when the data file closes.
  LMonthlyBalancesWatch monthCache;
  // The window's rows: the accounts of the selector and the side panel, the
  // register and the investment list as last filled.
  LAccountsModel accountsModel{&profile};
  LRegisterModel registerModel{&profile};
  // The register list's texts: the list asks the model for the cells it shows.
  LRegisterCellSource registerCells{&registerModel};
  // Reads the rows of a long register between its ends in the background
  // (FillRegisterRows); OnRegisterRowsRead takes them.
  LRegisterReader registerReader{[this] { OnRegisterRowsRead(); }};
  // A register of more transactions shows its ends first and reads the
  // rest in the background; tests lower it to see that path on a small
  // book.
  int nRegisterRowsReadWhole = kRegisterRowsReadWhole;
  LInvestmentListModel investmentModel{&profile};
  int nFindRow = 0;                      // row of the last match of Find
  char szFindText[kShortTextSize] = {};  // text of the last Find
  bool bFindNext = false;                // Find Next is possible
  LExplorerBar explorerBar;              // the side panel, control 101
  bool bOnlineAccess = false;            // online access of the selected account
  bool bShowSplits = false;              // the register shows one row per split line
  int nListID = kIdRegister;             // the visible transaction list

  // ---- The register, the side panel and selectors, the command table's
  // dispatch, the timers and login, and Find (MainDialogRegister.cpp,
  // MainDialogPanel.cpp, MainDialogCommands.cpp, MainDialogTimers.cpp,
  // MainDialogFind.cpp) ----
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

  // Shows the list that fits the selected account and fills it, the whole
  // register at once.
  void RefreshTransactionList();
  // The date and money columns of both lists are always wide enough for the
  // dates (in any date format) and amounts they show.
  void SetFittedColumnWidths();
  // The register's rows of the dates from..to ("YYYY-MM-DD").
  void FillRegisterRows(const char* from, const char* to);
  // Adds a list row (without texts: the list asks registerCells) for each
  // of the model's rows, checked as the model holds them; the last row.
  int ShowRegisterRows();
  // The rows of the register read in the background take the place of
  // the unread rows; read on this connection when the reading failed.
  void OnRegisterRowsRead();
  // Waits for the register's rows still being read and shows them: before
  // a command, a sort or a find that needs every row.
  void FinishRegisterRows();
  // Starts reading the rest of a register shown by its ends, once its first
  // screen is painted (a timer of no delay, which fires after the paint);
  // StartRegisterReading is the timer's work.
  void QueueRegisterReading();
  void StartRegisterReading();
  void FillInvestmentList();
  // Tests on the transactions of the selected register rows.
  bool SelectionHasReconciled();
  bool SelectionHasBalancingEntry();
  bool SelectionHasVoided();
  bool IsSelectedTransactionSplit();
  // The register row of the model that the list's row shows; null when
  // none (the list may be sorted otherwise than the model).
  const LRegisterRow* RegisterRowOfListRow(int listRow);
  // The keys in column 0 of the list's selected rows, in selection order.
  std::vector<std::string> SelectedKeys(int list);

  void RefreshAccountSelector();
  void SetCurrentAccount(int key);
  void OnAccountChanged();
  // A side-panel account item (kFirstPanelAccountCommand and up) was clicked.
  void SelectAccountFromPanel(int command);
  void RefreshAccountsPanel();
  void UpdateLastReconciledText();
  // Sets the date pickers from the period selector.
  void ApplyPeriod();
  // The period selector's choice is kept for the next start.
  void RememberPeriod();
  // The side-panel command of the account, given one the first time; 0
  // when the reserved range is full.
  int PanelCommandOfAccount(int key);
  // The account of a side-panel command; 0 when the command names none.
  int AccountOfPanelCommand(int command);

  // The end of OnInitDialog: the login timer when the data file holds a
  // password; otherwise the first data, then the first-run timer or the
  // start hints.
  void ShowFirstData();
  // Locks the window's data commands and arms the login timer (RunLogin).
  void AskLoginFirst();
  bool IsPasswordEnabled();
  void ScheduleStartHints();
  void RunLogin();
  void RunFirstRunStart();
  // Data commands wait for the login: true (and a message) while they must.
  bool RefuseWhileLocked(int command);

  void OnFind();
  void FindTransaction();
  void FindInvestment();
  void OnFindNext();

  // The account key of each side-panel account item: the item of index i
  // sends kFirstPanelAccountCommand + i.
  std::vector<int> arrPanelAccountKeys;
  bool bLoginPending = false;  // a password guards the data and no login has succeeded yet
  // The window was opened on the book before its check answered: the
  // start's writes (the due schedules, the protection of old text fields)
  // and the messages of failed reads wait for RunHeldStartWrites.
  bool bStartWritesHeld = false;
  std::vector<std::string> arrHeldMessages;  // failed reads' messages while held
  // The month cache is whole, so the balances read from it are shown. False
  // while a book opened before its check has a cache that is not known
  // current (restored, upgraded, written by another program): its rebuild
  // waits for the check, and until then the side panel shows the accounts'
  // names alone and the register no balance. Also false after a rebuild
  // that failed.
  bool bMonthCacheWhole = true;
  // Where the book stood when the window read it at the start: the start's
  // writes and the install's data steps that come after the check are
  // seen against it.
  LDataChangeStamp stampOfFirstData;
  // The check of the book answered that it is sound: the month cache is
  // made whole when the install's data steps left it stale, the start's
  // writes run, the held messages show and the window shows what the
  // writes and the install's data steps changed.
  void RunHeldStartWrites();
  // The one-time protection of old plain text fields (UpdatePack).
  void ProtectOldTextFieldsOnce();
  // LWindow's message, held while the start's writes are.
  void ShowErrorMessage(const char* text);
  // The windows running over the main window that may write the book (the
  // windows of RunWindow, the accounts list): while any runs, each
  // write committed on the book's connection, also one of a window opened
  // from another (a journal opened from a report), has the main window
  // read the book again once the writes pause (FollowBookWrites), so
  // that its balances never wait for the windows to close.
  int nWritingWindowsRunning = 0;
  // Where the book stood when FollowBookWrites last read it.
  LDataChangeStamp stampFollowed;
  // Has the book's connection tell the window of its writes (after each
  // open of the data file).
  void WatchBookWrites();
  // The list, the side panel and the last-reconciled text read again while
  // a writing window runs, when the book changed since they were read.
  void FollowBookWrites();
  int nShownListID = 0;  // the list RefreshTransactionList last showed, 0 before the first
  // The transaction the running Edit command may change: the register's
  // refresh then reads that transaction's rows alone when it kept its place
  // (LRegisterModel::Reload). 0 for any other refresh.
  int64_t nChangedKey = 0;
  // ---- end of the register block ----
  // ---- Data commands (MainDialogData*.cpp): backup and restore, register
  // edits, the dialogs, lists and reports, adding, deleting and clearing.
  // Back Up Data (2016) and Restore Data (2017).
  void OnBackUpData();
  void OnRestoreData();
  // After the database is opened again: the month cache of the book, which
  // may be a restored one, made whole or its balances withheld.
  void TakeUpRestoredMonthCache();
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
  void RecalculateAccountBalances();
  // Brings the window up to date after a data command (kRefresh* bits of
  // MainDialogData.h).
  void RefreshAfterDataChange(unsigned parts);
  // Runs a window of an app folder (RunPayeesWindow, RunBudgetsWindow, ...)
  // with the selected account, the record and the period. When the window answers that the
  // book changed, the balances, the list and the side panel are brought up
  // to date. The window's answer.
  // editAccount, when given, is set by a window that asks for the account
  // dialog afterwards (the statement download).
  // statement, when given, goes to the import review, which takes it over.
  // With releaseImportMemory, the window paints itself over the closed
  // windows at once, then gives the import's memory back
  // (ReleaseImportMemory), then shows the book again.
  bool RunWindow(LShellWindow window, int record = 0, int presetType = -1, const char* input = nullptr,
                 bool* editAccount = nullptr, LString* statement = nullptr, bool releaseImportMemory = false);
  // ---- Retrieve Transactions (MainDialogRetrieve.cpp) ----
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
  // ---- Statement imports (MainDialogImport.cpp) ----
  // Import from OFX/QFX file: the open panel (".ofx" and ".qfx" in any
  // letter case), the file's text to ImportStatementText.
  void ImportOFXFile();
  // The import review of OFX statement text (a file's) over the selected
  // account; true when the user imported. The review stores the account's
  // LastRetrieved with the rows. The review takes the text over: it is left
  // empty.
  bool ImportStatementText(LString&& text);
  // Import from CSV file: the open panel, then the field matching of the
  // account's kind; the window is brought up to date whatever it did.
  void ImportCSVFile();
  // After an import: the memory the review and the writes took goes back to
  // the system (the connection's unused cache, its map of the file, the
  // allocator's free room).
  void ReleaseImportMemory();
  // ---- End of the data commands.
};
