// The main window's construction, initialisation and layout (MainDialog.h).
#include "app/shell/MainDialog.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <iterator>

#include "app/kit/LKeyBindingTables.h"
#include "app/planning/LSchedulePosting.h"
#include "app/reports/LReportReader.h"
#include "app/shell/LAppDelegate.h"
#include "datastore/LAppTables.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"
#include "foundation/LPreferences.h"
#include "foundation/LSystemUtils.h"
#include "foundation/LThread.h"
#include "toolkit/cocoa/LMacWindowServices.h"
#include "toolkit/frame/LCocoaMenuImpl.h"
#include "toolkit/frame/LMainWindowServices.h"

LSignalObject* g_pQuitSignal = nullptr;

// The payee, category, security and note columns share the width the others
// leave by what their texts need; the dates and the money columns are as
// wide as their widest text.
const LVColDynamicGlobal kRegisterColumns[] = {
    {"", 0, 2, false},         {"R", 3, 2, false},        {"Date", 11, 0, false},    {"Number", 10, 0, false},
    {"Payee", 16, 0, true},    {"Category", 13, 0, true}, {"Payment", 11, 1, false}, {"Deposit", 10, 1, false},
    {"Balance", 10, 1, false}, {"Note", 10, 0, true},     {nullptr, -1, 4, false}};

const LVColDynamicGlobal kInvestmentColumns[] = {{"", 1, 2, false},
                                                 {"Date", 12, 0, false},
                                                 {"Action", 15, 0, false},
                                                 {"Security", 16, 0, true},
                                                 {"Share Balance", 13, 1, false},
                                                 {"Inv Amount", 11, 1, false},
                                                 {"Cash Amount", 12, 1, false},
                                                 {"Cash Balance", 13, 1, false},
                                                 {"Note", 10, 0, true},
                                                 {nullptr, -1, 4, false}};
// One header per column of the models' rows, and the closing entry.
static_assert(std::size(kRegisterColumns) == kRegisterColumnCount + 1);
static_assert(std::size(kInvestmentColumns) == kInvestmentListColumnCount + 1);

const char* const kPeriodNames[12] = {"All",          "Custom Period", "Today",      "Yesterday",
                                      "This Week",    "Last Week",     "This Month", "Last Month",
                                      "This Quarter", "Last Quarter",  "This Year",  "Last Year"};

const char* const kSidePanelTopics[6] = {"Banking Accounts", "Investment Accounts", "Reports",
                                         "Actions",          "Assets/Liabilities",  nullptr};

const LExplorerBarItemDef kSidePanelItems[] = {
    {kTopicReports, kCmdReportByCategory, "Income/Expenses By Category", "Income/Expenses By Category"},
    {kTopicReports, kCmdReportByPayee, "Expenses by Payee", "Expenses by Payee"},
    {kTopicReports, kCmdReportAccountActivity, "Account Activity", "Account Activity"},
    {kTopicReports, kCmdReportBudget, "Budget", "Budget"},
    {kTopicActions, kCmdRetrieveTransactions, "Retrieve Transactions", "Retrieve Transactions"},
    {kTopicActions, kCmdScheduledTransactions, "Manage Scheduled Transactions", "Scheduled Transactions"},
    {kTopicActions, kCmdScheduledInvestmentsPanel, "Manage Scheduled Investment Transactions",
     "Scheduled Transactions"},
    {kTopicActions, kCmdReconcile, "Reconcile Account", "Reconcile Account"},
    {kTopicActions, kCmdPrintTransactions, "Print Transactions", "Print Transactions"},
    {kTopicActions, kCmdFind, "Find Transaction", "Find Transaction"},
    {-1, 0, nullptr, nullptr}};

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

void LHelpLinks::AddToHelpMenu(LWindow* window, const LHelpLink* links, int count) {
  pLinks = links;
  nCount = links ? count : 0;
  LNativeMenu help = LCocoaMenuImpl::helpMenu();
  if (!help || !window) return;
  // A separator after the shell's items, then the links whose pages are
  // configured (a link that would open nothing is left out).
  bool separatorDue = LCocoaMenuImpl::getItemCount(help) > 0;
  auto make = GetMainWindowServices().makeWebPageURL;
  for (int i = 0; i < nCount; ++i) {
    char url[kShortTextSize] = {};
    if (!pLinks[i].szTitle || !pLinks[i].szTitle[0] || !make || !make(url, pLinks[i].szTopic) || !url[0]) continue;
    if (separatorDue) LCocoaMenuImpl::addSeparator(help);
    separatorDue = false;
    LCocoaMenuImpl::addItem(help, kCmdFirstHelpLink + i, pLinks[i].szTitle);
  }
}

bool LHelpLinks::OpenLink(int command) const {
  int index = command - kCmdFirstHelpLink;
  if (!pLinks || index < 0 || index >= nCount) return false;
  // A page of the maker's web host; nothing opens while no host is set up.
  char url[kShortTextSize] = {};
  auto make = GetMainWindowServices().makeWebPageURL;
  if (make && make(url, pLinks[index].szTopic) && url[0]) OpenURL(url);
  return true;
}

namespace {

int Round(double x) { return static_cast<int>(x + 0.5); }

}  // namespace

MainDialog::MainDialog() : LAmountListViewSorter(0, &profile) {
  profile.OpenDatabase("Pursewell");
  monthCache.Opened(profile.pStore);
  WatchBookWrites();
}

MainDialog::~MainDialog() {
  if (profile.pStore) profile.pStore->fnWriteCommitting = nullptr;
  if (hView) Destroy();
  CloseKeptReportConnection();
  monthCache.Closing(profile.pStore);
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
  explorerBar.Create(this, kIdSidePanel, kSidePanelTopics, kSidePanelItems);
  explorerBar.AddItem({kTopicTotals, kCmdAssets, "", "Assets"});
  explorerBar.AddItem({kTopicTotals, kCmdLiabilities, "", "Liabilities"});
  // 9. The product line in the status bar.
  statusBar.ShowProgramBanner();
  // 10. The selector row: accounts, the period, and its dates (from a
  // month ago up to now).
  LStaticStyle label;
  label.nAlignment = 2;
  CreateStaticTextWithStyle(kIdAccountLabel, "Accounts:", &label);
  CreatePullDownList(kIdAccountSelector);
  SetPullDownSelectionCommand(kIdAccountSelector, kCmdAccountSelected);
  CreateStaticTextWithStyle(kIdPeriodLabel, "Period:", &label);
  CreatePullDownList(kIdPeriodSelector);
  for (const char* name : kPeriodNames) AddPullDownItem(kIdPeriodSelector, name);
  // The period chosen last; "Custom Period" (the last month) at first.
  const int period = GetProfileInt("Settings", kPeriodPreference, kPeriodCustom);
  SelectPullDownItem(kIdPeriodSelector, period >= 0 && period < 12 ? period : kPeriodCustom);
  SetPullDownSelectionCommand(kIdPeriodSelector, kCmdPeriodSelected);
  CreateStaticTextWithStyle(kIdStartDateLabel, "Start Date:", &label);
  const time_t now = std::time(nullptr);
  const time_t monthAgo = AddMonths(&now, -1);
  for (int id : {kIdStartDate, kIdEndDate}) {
    if (id == kIdEndDate) CreateStaticTextWithStyle(kIdEndDateLabel, "End Date:", &label);
    CreateDateTimePicker(id);
    SetDatePickerDateOnly(id);
    SetDateTime(id, id == kIdStartDate ? &monthAgo : &now);
    SetDateTimeChangedCommand(id, kCmdPeriodDatesChanged);
  }
  // 11. The register, hidden until an account needs it.
  CreateListViewWithDefaults(kIdRegister);
  SetListColumns(kIdRegister, kRegisterColumns);
  AddListCheckBoxColumn(kIdRegister);
  SetListCellSource(kIdRegister, &registerCells);
  registerCells.fnBeforeReadingAll = [this] { FinishRegisterRows(); };
  SetListCheckBoxColumnTitle(kIdRegister, "C   ");
  SetListCheckCommand(kIdRegister, kCmdClearedChanged);
  SetListDoubleClickCommand(kIdRegister, kCmdEdit);
  SetRightClickCommand(kIdRegister, kCmdListRightClick);
  SetListSelectionCommand(kIdRegister, kCmdSelectionChanged);
  nListID = kIdRegister;
  ShowControl(kIdRegister, false);
  // 12. The investment list, shown.
  CreateListViewWithDefaults(kIdInvestmentList);
  SetListColumns(kIdInvestmentList, kInvestmentColumns);
  AddListCheckBoxColumn(kIdInvestmentList);
  SetListCheckBoxColumnTitle(kIdInvestmentList, "C   ");
  SetListDoubleClickCommand(kIdInvestmentList, kCmdEdit);
  SetRightClickCommand(kIdInvestmentList, kCmdListRightClick);
  SetListSelectionCommand(kIdInvestmentList, kCmdSelectionChanged);
  ShowControl(kIdInvestmentList, true);
  nListID = kIdInvestmentList;
  SetFittedColumnWidths();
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
  const bool balancesWithheld = !bMonthCacheWhole;
  // The install's data steps, on a connection of their own, have rebuilt a
  // stale month cache by now; one they left stale is rebuilt here, before
  // the schedules' writes, which keep it current. A protected book's waits
  // for the login (RunLogin).
  if (!IsPasswordEnabled()) {
    bMonthCacheWhole = RebuildMonthlyBalancesWhenStale(profile.pStore);
    if (!bMonthCacheWhole) arrHeldMessages.emplace_back(kMonthCacheNotRebuilt);
    // The cache's mark as it now stands, renewed at the close.
    monthCache.Opened(profile.pStore);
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
  if (hView && !bLoginPending &&
      (balancesWithheld || !bMonthCacheWhole || !(profile.pStore->ChangeStamp() == stampOfFirstData))) {
    RefreshAccountSelector();
    RefreshTransactionList();
    RefreshAccountsPanel();
    UpdateLastReconciledText();
  }
}

void MainDialog::ShowErrorMessage(const char* text) {
  if (bStartWritesHeld) {
    arrHeldMessages.emplace_back(text);
    return;
  }
  LWindow::ShowErrorMessage(text);
}

void MainDialog::SetFittedColumnWidths() {
  for (LRegisterColumn column :
       {kRegisterColumnDate, kRegisterColumnPayment, kRegisterColumnDeposit, kRegisterColumnBalance})
    SetListColumnFitsContent(kIdRegister, column);
  for (LInvestmentColumn column : {kInvestmentListColumnDate, kInvestmentListColumnInvested, kInvestmentListColumnCash,
                                   kInvestmentListColumnBalance})
    SetListColumnFitsContent(kIdInvestmentList, column);
}

void MainDialog::OnDestroy() {
  registerReader.Cancel();
  explorerBar.SaveStateAndClose();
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
  int pickerWidth = GetDatePickerWidth();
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
  // On a window narrower than the row (a small screen) the dates go on a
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
  // than half the window.
  int panelLeft = Round(2 * cw) - 10;
  int panelWidth = std::max(Round(40 * cw) + 20, std::min(explorerBar.nIdealWidth, W / 2));
  MoveControl(kIdSidePanel, panelLeft, t, panelWidth, bottom - t);
  explorerBar.ApplyContentSize();
  int lx = panelLeft + panelWidth + Round(1.25 * cw);
  ResizeListView(nListID, lx, t, W - 10 - lx, bottom - t);
}
