// The main window's construction, initialisation and layout, the start's
// held writes, the following of a writing window's writes, the methods
// that tie its parts together, and the calls of the import and download
// commands, whose work is in app/import and app/online (MainDialog.h).
#include "app/shell/MainDialog.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <iterator>

#include "app/import/LImportCommands.h"
#include "app/kit/LAmountColumnTitles.h"
#include "app/kit/LKeyBindingTables.h"
#include "app/online/LRetrieveCommand.h"
#include "app/online/LRetrieveTransactions.h"
#include "app/planning/LSchedulePosting.h"
#include "app/reports/LContributionCopy.h"
#include "app/reports/LReportReader.h"
#include "app/shell/LAppDelegate.h"
#include "app/shell/LProductCommands.h"
#include "app/shell/MainDialogData.h"
#include "datastore/LAppTables.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"
#include "foundation/LPreferences.h"
#include "foundation/LSystemUtils.h"
#include "foundation/LThread.h"
#include "services/LUsageCounts.h"
#include "toolkit/cocoa/LMacWindowServices.h"
#include "toolkit/frame/LCocoaMenuImpl.h"

LSignalObject* g_pQuitSignal = nullptr;

const LHelpLink kMainHelpLinks[1] = {{"Video Tutorials", "+personalfinance/tutorial"}};

const LToolBar::ToolBarItem kMainToolBarItems[kMainToolBarItemCount] = {
    {kToolBarButton, kCmdAddTransaction, 336, "Transaction", "Transaction", "Add a new transaction"},
    {kToolBarButton, kCmdEdit, 335, "Edit", "Edit", "Edit transaction"},
    {kToolBarButton, kCmdDelete, 334, "Delete", "Delete", "Delete transaction"},
    {kToolBarButton, kCmdRetrieveTransactions, 337, "Retrieve", "Retrieve", "Retrieve transactions"},
    {kToolBarDropDown, kCmdToolbarAccount, 348, "Account", "Account", "Manage Accounts"},
    {kToolBarButton, kCmdAddCategory, 345, "Category", "Category", "Add Category"},
    {kToolBarButton, kCmdAddPayee, 346, "Payee", "Payee", "Add Payee"},
    {kToolBarSeparator, 0, 0, nullptr, nullptr, nullptr},
    {kToolBarButton, kCmdBudgets, 347, "Budget", "Budget", "View Budgets"},
    {kToolBarSeparator, 0, 0, nullptr, nullptr, nullptr},
    {kToolBarButton, kCmdSettings, 324, "Settings", "Settings", "Adjust settings and options"},
};

const LMenuTableRow kMainMenuRows[kMainMenuRowCount] = {
    {-1, "File", -1},
    {kCmdAddTransaction, "Add Transaction", -1},
    {kCmdEdit, "Edit Transaction", -1},
    {kCmdDelete, "Delete Transaction", -1},
    {kCmdVoid, "Void Transaction", -1},
    {kCmdToggleSplits, "Show Split Transactions", -1},
    {kCmdFind, "Find Transaction", -1},
    {kCmdFindNext, "Find Next", -1},
    {kCmdImportOFX, "Import from OFX/QFX file", -1},
    {kCmdImportCSV, "Import from CSV file", -1},
    {kCmdAccountInformation, "Account Information", -1},
    {-1, nullptr, -1},
    {-1, "Accounts", -1},
    {kCmdAddBankAccount, "Add Account", -1},
    {kCmdViewAccounts, "View Accounts", -1},
    {kCmdTransferFunds, "Transfer Funds", -1},
    {kCmdRetrieveTransactions, "Retrieve Transactions", -1},
    {kCmdReconcile, "Reconcile Account", -1},
    {-1, nullptr, -1},
    {-1, "Manage", -1},
    {kCmdCategories, "Categories", -1},
    {kCmdPayees, "Payees", -1},
    {kCmdScheduledTransactions, "Scheduled Transactions", -1},
    {kCmdScheduledInvestments, "Scheduled Investment Transactions", -1},
    {kCmdBudgets, "Budgets", -1},
    {kCmdSecurities, "Securities", -1},
    {-1, nullptr, -1},
    {-1, "Reports", -1},
    {kCmdReportByCategory, "Income/Expenses by Category", -1},
    {kCmdReportByPayee, "Expenses by Payee", -1},
    {kCmdReportAccountActivity, "Account Activity", -1},
    {kCmdReportBudget, "Budget", -1},
    {-1, nullptr, -1},
    {-1, "Tools", -1},
    {kCmdSettings, "Settings...", -1},
    {0, nullptr, -1},
    {kCmdBackUpData, "&Back Up Data...", -1},
    {kCmdRestoreData, "&Restore Data...", -1},
    {-1, nullptr, -1},
};

namespace {

int Round(double x) { return static_cast<int>(x + 0.5); }

// The register's width at its narrowest, in character cells: the check
// boxes, the date, the number's title, three figures of ten digits, and the
// payee, category and note cut to a few letters.
constexpr double kListFloorCells = 62;
// The side panel's narrowest, in character cells: a balance of ten digits
// after the first letters of its account's name.
constexpr double kPanelFloorCells = 28;

}  // namespace

MainDialog::MainDialog() : LAmountListViewSorter(0, &profile) {
  FillProductPage(*this);
  LoadUsageCounts();
  profile.OpenDatabase("Pursewell");
  balances.Opened();
  WatchBookWrites();
}

MainDialog::~MainDialog() {
  timers.WritePendingAccountPreference();
  if (profile.pStore) profile.pStore->fnWriteCommitting = nullptr;
  if (hView) Destroy();
  CloseKeptReportConnection();
  report_building::ForgetContributionCopies();
  balances.Closing();
}

void MainDialog::OnInitDialog() {
  // 1. Due scheduled transactions and investments are posted first; in a
  // book with a password, after the login (RunLogin), since nothing writes
  // the book before someone has logged in.
  if (!IsPasswordEnabled() && !bStartWritesHeld) PostDueSchedules(&profile);
  // 2. The background of the client area.
  LStaticStyle plain;
  CreateStaticTextWithStyle(kIdMainBackground, "", &plain);
  // 3. The user's data file was installed from the template before it was
  // opened: nothing is copied over the open file here.
  // 4. Old plain text fields into protected form, once.
  if (!bStartWritesHeld) ProtectOldTextFieldsOnce();
  // 5. The toolbar, with the shortcuts of the main key table in its tips.
  CreateToolBar(this, kMainToolBarItems, kMainToolBarItemCount, gMainWindowKeys, kMainWindowKeyCount);
  SetDropDownCommand(kCmdToolbarAccount, kCmdToolbarAccount);
  // 6. The menu bar, then 7. the Help menu's extra links.
  BuildMainMenu(kMainMenuRows, kMainMenuRowCount, gMainWindowKeys, kMainWindowKeyCount);
  helpLinks.AddToHelpMenu(this, kMainHelpLinks, 1);
  // 8. The side panel with its topics, items and the two totals.
  sidePanel.CreatePanel();
  // 9. The product line in the status bar.
  statusBar.ShowProgramBanner();
  // 10. The selector row: accounts, the period, and its dates (from a
  // month ago up to now).
  sidePanel.CreateSelectors();
  // 11. The register, hidden until an account needs it, and 12. the
  // investment list, shown.
  registerController.CreateLists();
  nListID = kIdInvestmentList;
  // 13. The login, or the first data and the first-run timer or the hints,
  // on the account chosen last (the first by name when it is gone).
  SetCurrentAccount(GetProfileInt("Settings", kAccountPreference, 0));
  Relayout();
  ShowFirstData();
}

void MainDialog::ProtectOldTextFieldsOnce() {
  if (GetProfileInt("Settings", "UpdatePack", 0) > 3) return;
  LAccountsTable(profile.pStore).ProtectAccountTextFields();
  LFinancialInstitutionsTable(profile.pStore).ProtectInstitutionTextFields();
  SetProfileString("Settings", "UpdatePack", "4");
}

void MainDialog::RunHeldStartWrites() {
  if (!bStartWritesHeld) return;
  bStartWritesHeld = false;
  const bool balancesWithheld = !balances.bMonthCacheWhole;
  // The install's data steps, on a connection of their own, have rebuilt a
  // stale month cache by now; one they left stale is rebuilt here, before
  // the schedules' writes, which keep it current. A protected book's waits
  // for the login (RunLogin).
  if (!IsPasswordEnabled()) {
    // The cache's mark as it now stands is renewed at the close.
    if (!balances.RebuildWhenStale()) arrHeldMessages.emplace_back(kMonthCacheNotRebuilt);
  }
  // The writes OnInitDialog left, in its order.
  if (!IsPasswordEnabled()) PostDueSchedules(&profile);
  ProtectOldTextFieldsOnce();
  const std::vector<std::string> messages = std::move(arrHeldMessages);
  arrHeldMessages.clear();
  for (const std::string& message : messages) ShowErrorMessage(message.c_str());
  // The schedules posted or the month cache rebuilt since the window read
  // the book, or its balances withheld until now: the window reads the
  // book again (before the login it shows no data).
  if (hView && !timers.bLoginPending &&
      (balancesWithheld || !balances.bMonthCacheWhole || !(profile.pStore->ChangeStamp() == stampOfFirstData))) {
    RefreshAccountSelector();
    RefreshTransactionList();
    RefreshAccountsPanel();
    UpdateLastReconciledText();
  }
  // The start's writes are done: the category report's rows are read
  // ahead in the background (a protected book's after its login).
  if (hView && !timers.bLoginPending) report_building::BuildContributionCopyAhead(profile.pStore);
}

void MainDialog::ShowErrorMessage(const char* text) {
  if (bStartWritesHeld) {
    arrHeldMessages.emplace_back(text);
    return;
  }
  LWindow::ShowErrorMessage(text);
}

void MainDialog::OnDestroy() {
  registerController.Cancel();
  explorerBar.SaveStateAndClose();
  // The account chosen last comes back at the next start.
  timers.WritePendingAccountPreference();
  KillAllTimers();
  DetachWindow(this);
  statusBar.painter.Detach();
  infoBar.Detach();
  LMainWindow::OnDestroy();
  if (g_pQuitSignal) g_pQuitSignal->Signal();
  if (g_pAppDelegate && g_pAppDelegate->pMainDialog == this) {
    bDestroying = true;
    g_pAppDelegate->MainWindowClosed();
  }
}

void MainDialog::Relayout(int W, int H) {
  if (!hView) return;
  double cw = fCharWidthPixels, ch = fCharHeightPixels;
  int top = GetToolbarHeight(hView);
  int toolbar = top;
  PositionStatusBar(hView, &W, &H);
  infoBar.Layout(0, 0, W, &H);
  int edges[2] = {static_cast<int>(W * 0.6), -1};
  statusBar.SetParts(2, edges);
  MoveControl(kIdMainBackground, 0, top, W, H - toolbar);
  int gap = 3 * Round(1.25 * cw);
  int h = Round(1.23 * ch);
  int hp = Round(1.41 * ch);
  // The account selector as wide as its longest name, within reason.
  int accountWidth = std::clamp(GetPullDownIdealWidth(kIdAccountSelector), Round(21.25 * cw), Round(36 * cw));
  // The period's pull-down as wide as its longest period's name.
  int periodWidth = std::clamp(GetPullDownIdealWidth(kIdPeriodSelector), Round(17.5 * cw), Round(30 * cw));
  // The pickers as wide as a date of the chosen format needs.
  int pickerWidth = std::max(GetDatePickerIdealWidth(kIdStartDate), GetDatePickerIdealWidth(kIdEndDate));
  if (pickerWidth <= 0) pickerWidth = GetDatePickerWidth();
  int left = Round(2 * cw);
  // Space between a label and its control: 5 points.
  int space = Round(5 * GetBackingScaleFactor());
  int x = left;
  int y = top + Round(0.59 * ch);
  auto labelWidth = [&](int id) {
    char text[kShortTextSize];
    GetStaticText(id, text);
    return MeasureTextWidth(id, text);
  };
  auto label = [&](int id) {
    int w = labelWidth(id);
    MoveControl(id, x, y, w, h);
    x += w + space;
  };
  // The row keeps to one line: what the window leaves the account selector
  // it takes, down to a floor, and a longer name is cut with an ellipsis
  // (its list shows the names whole). The gaps between the pairs narrow
  // first.
  const int labels = labelWidth(kIdAccountLabel) + labelWidth(kIdPeriodLabel) + labelWidth(kIdStartDateLabel) +
                     labelWidth(kIdEndDateLabel) + 4 * space;
  auto rowWidth = [&](int accounts) {
    return left + labels + accounts + periodWidth + 2 * pickerWidth + 3 * gap + left;
  };
  const int narrowestGap = Round(1.25 * cw);
  if (rowWidth(accountWidth) > W) gap = std::max(narrowestGap, gap - (rowWidth(accountWidth) - W + 2) / 3);
  const int accountFloor = Round(12 * cw);
  if (rowWidth(accountWidth) > W) accountWidth = std::max(accountFloor, accountWidth - (rowWidth(accountWidth) - W));
  // On a window narrower than even that (a small screen) the dates go on a
  // second row under the selectors instead of being cut off, the two
  // together while they fit; what does not fit even so goes on a row of its
  // own.
  auto newRow = [&] {
    x = left;
    y += std::max(h, hp) + Round(0.35 * ch);
  };
  auto place = [&](int labelId, int id, int width, bool picker) {
    if (x > left && x + labelWidth(labelId) + space + width + left > W) newRow();
    label(labelId);
    if (picker)
      MoveControl(id, x, y + (h - hp) / 2, width, hp);
    else
      MoveControl(id, x, y, width, h);
    x += width + gap;
  };
  place(kIdAccountLabel, kIdAccountSelector, accountWidth, false);
  place(kIdPeriodLabel, kIdPeriodSelector, periodWidth, false);
  const int datesWidth =
      labelWidth(kIdStartDateLabel) + space + pickerWidth + gap + labelWidth(kIdEndDateLabel) + space + pickerWidth;
  if (x > left && x + datesWidth + left > W) newRow();
  place(kIdStartDateLabel, kIdStartDate, pickerWidth, true);
  place(kIdEndDateLabel, kIdEndDate, pickerWidth, true);
  int t = y + h + Round(0.59 * ch);
  int bottom = H - Round(0.59 * ch);
  // The side panel wide enough for its titles and actions, but never more
  // than half the window. On a narrow window (a small screen, a large
  // scale) it leaves the list the room its columns take at their narrowest
  // (the dates, the number, three figures, the texts cut), down to a width
  // at which its items still show their balances after the start of their
  // names (the panel cuts names and long actions first).
  int panelLeft = Round(2 * cw) - 10;
  int panelWidth = std::max(Round(40 * cw) + 20, std::min(explorerBar.nIdealWidth, W / 2));
  const int listGap = Round(1.25 * cw);
  const int panelRoom = W - 10 - panelLeft - listGap - Round(kListFloorCells * cw);
  if (panelWidth > panelRoom) panelWidth = std::max(Round(kPanelFloorCells * cw) + 20, panelRoom);
  MoveControl(kIdSidePanel, panelLeft, t, panelWidth, bottom - t);
  explorerBar.ApplyContentSize();
  int lx = panelLeft + panelWidth + listGap;
  ResizeListView(nListID, lx, t, W - 10 - lx, bottom - t);
}

// ---- What the parts ask of the window ----

LRegisterHooks MainDialog::RegisterHooks() {
  LRegisterHooks hooks;
  hooks.fnPeriodDates = [this](char from[kShortTextSize], char to[kShortTextSize]) {
    ApplyPeriod();
    FormatDate(GetDateTime(kIdStartDate), from);
    FormatDate(GetDateTime(kIdEndDate), to);
  };
  hooks.fnQueueReading = [this] { timers.QueueRegisterReading(); };
  hooks.fnShowError = [this](const char* text) { ShowErrorMessage(text); };
  return hooks;
}

LSidePanelHooks MainDialog::SidePanelHooks() {
  LSidePanelHooks hooks;
  hooks.fnShowError = [this](const char* text) { ShowErrorMessage(text); };
  return hooks;
}

LMainTimersHooks MainDialog::TimersHooks() {
  LMainTimersHooks hooks;
  hooks.fnShowBook = [this] {
    RefreshAccountSelector();
    RefreshTransactionList();
    RefreshAccountsPanel();
    UpdateLastReconciledText();
    // The category report's rows, read ahead in the background.
    report_building::BuildContributionCopyAhead(profile.pStore);
  };
  hooks.fnAccountsSetUp = [this] {
    RefreshAfterDataChange(kRefreshSelector | kRefreshBalances | kRefreshPanel | kRefreshReconciled);
  };
  hooks.fnReadRegisterRest = [this] { registerController.StartRegisterReading(); };
  hooks.fnFollowBookWrites = [this] { FollowBookWrites(); };
  return hooks;
}

// ---- The selected account and its list ----

void MainDialog::RefreshTransactionList() {
  nListID = bInvestmentAccount ? kIdInvestmentList : kIdRegister;
  LRegisterChoice choice;
  choice.nAccount = nAccountID;
  choice.bInvestment = bInvestmentAccount;
  choice.bSplitLines = bShowSplits;
  choice.bBalancesShown = balances.bMonthCacheWhole;
  registerController.RefreshTransactionList(choice);
}

void MainDialog::RefreshAccountSelector() {
  SetCurrentAccount(sidePanel.FillAccountSelector(nAccountID));
  // The selector widens to show the longest name.
  LMainWindow::Relayout();
}

void MainDialog::SetCurrentAccount(int key) {
  nAccountID = key;
  const LAccountEntry* account = sidePanel.accountsModel.Find(key);
  bOnlineAccess = account && account->bOnlineAccess;
  bInvestmentAccount = account && account->IsInvestment();
}

void MainDialog::OnAccountChanged() {
  const LAccountEntry* account = sidePanel.ChosenAccount();
  if (!account) return;
  const int key = account->nKey;
  DeleteAllListRows(kIdRegister);
  SetAmountColumnTitles(this, kIdRegister, kRegisterColumnPayment, kRegisterColumnDeposit, account->bAsset);
  SetCurrentAccount(key);
  timers.QueueAccountPreference(key);
  RefreshTransactionList();
  RefreshAccountsPanel();
  UpdateLastReconciledText();
  FocusControl(nListID);
}

void MainDialog::SelectAccountFromPanel(int command) {
  // The item names its account by key, so that of two accounts with the
  // same name the one clicked is shown.
  sidePanel.ChooseAccount(sidePanel.AccountOfPanelCommand(command));
  OnAccountChanged();
  LAmountListViewSorter::Attach(this, nListID);
}

void MainDialog::ApplyPeriod() {
  if (sidePanel.ApplyPeriod(nAccountID, bInvestmentAccount)) FocusControl(nListID);
}

bool MainDialog::ShowDatesInRegister(const char* first, const char* last, char from[kShortTextSize],
                                     char to[kShortTextSize]) {
  if (!sidePanel.WidenPeriod(first, last, from, to)) return false;
  RefreshTransactionList();
  return true;
}

// ---- The first data and the book's writes ----

void MainDialog::ShowFirstData() {
  if (IsPasswordEnabled()) {
    timers.AskLoginFirst();
    return;
  }
  // A book opened before its check may hold a month cache that is not
  // whole; its rebuild waits for the check (RunHeldStartWrites), and no
  // balance is read from it meanwhile.
  balances.bMonthCacheWhole = !bStartWritesHeld || MonthlyBalancesMarkedCurrent(profile.pStore);
  RefreshAccountSelector();
  RefreshTransactionList();
  RefreshAccountsPanel();
  UpdateLastReconciledText();
  stampOfFirstData = profile.pStore->ChangeStamp();
  timers.ScheduleFirstRunOrHints();
  // A book opened after its check: the category report's rows are read
  // ahead in the background now (else once the start's writes are done).
  if (!bStartWritesHeld) report_building::BuildContributionCopyAhead(profile.pStore);
}

void MainDialog::WatchBookWrites() {
  // The commit's own moment is no time to read the book: the window reads
  // it when the event loop turns, inside the writing window's loop, once
  // the writes pause.
  if (profile.pStore)
    profile.pStore->fnWriteCommitting = [this] {
      if (nWritingWindowsRunning > 0) timers.NoteBookWritten();
    };
}

void MainDialog::FollowBookWrites() {
  if (nWritingWindowsRunning == 0 || !hView || timers.bLoginPending || bStartWritesHeld) return;
  const LDataChangeStamp now = profile.pStore->ChangeStamp();
  if (now == stampFollowed) return;
  stampFollowed = now;
  // Reads only: a write here would come back as another commit.
  RefreshAfterDataChange(kRefreshList | kRefreshPanel | kRefreshReconciled);
  report_building::BuildContributionCopyAhead(profile.pStore);
}

void MainDialog::RecalculateAccountBalances() {
  if (!balances.RecalculateAccountBalances()) ShowErrorMessage("The account balances could not be updated.");
}

// ---- The commands whose work is in app/import and app/online ----

LImportCommandArgs MainDialog::ImportArgs() {
  LImportCommandArgs args;
  args.pDocument = &profile;
  args.hParent = hView;
  args.nAccount = nAccountID;
  args.fnRunWindow = [this](LShellWindow window, LShellWindowArgs& windowArgs) {
    const bool answer = RunWritingWindow(window, windowArgs);
    // The window paints itself over the closed window at once, before the
    // import gives its memory back and the book is read again.
    PaintNow();
    return answer;
  };
  // The import wrote the current balances of its accounts with its rows.
  args.fnRefresh = [this] { RefreshAfterDataChange(kRefreshList | kRefreshPanel | kRefreshReconciled); };
  args.fnShowDates = [this](const char* first, const char* last, char from[kShortTextSize], char to[kShortTextSize]) {
    return ShowDatesInRegister(first, last, from, to);
  };
  return args;
}

void MainDialog::ImportOFXFile() { ::ImportOFXFile(ImportArgs()); }

bool MainDialog::ImportStatementText(LString&& text) { return ::ImportStatementText(ImportArgs(), std::move(text)); }

void MainDialog::ImportCSVFile() { ::ImportCSVFile(ImportArgs()); }

void MainDialog::OnRetrieveTransactions() {
  if (!IsAccountSelected(this)) return;
  LRetrieveCommandArgs args;
  args.pDocument = &profile;
  args.hParent = hView;
  args.nAccount = nAccountID;
  args.fnRetrieve = [this](const char* accountKey) { return RetrieveTransactions(accountKey); };
  args.fnEditAccount = [this] { return OnAccountInformation(); };
  RunRetrieveTransactionsCommand(args);
}

bool MainDialog::RetrieveTransactions(const char* accountKey) {
  if (ParseInt64(accountKey) != nAccountID) return false;
  bool editAccount = false;
  LShellWindowArgs args;
  args.pEditAccount = &editAccount;
  RunWindowAndRefresh(RunRetrieveTransactions, args);
  return editAccount;
}

bool MainDialog::AskSetUpOnlineField(const char* label) { return ::AskSetUpOnlineField(hView, label); }
