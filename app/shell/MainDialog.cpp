// The main window's construction, initialisation and layout (MainDialog.h).
#include "app/shell/MainDialog.h"

#include <cstring>

#include "app/shell/LAppDelegate.h"
#include "app/shell/LProgramEntry.h"
#include "app/shell/LShellServices.h"
#include "datastore/LAppTables.h"
#include "foundation/LFormat.h"
#include "foundation/LPreferences.h"
#include "foundation/LSystemUtils.h"
#include "foundation/LThread.h"
#include "toolkit/cocoa/LMacWindowServices.h"

const LVColDynamicGlobal kRegisterColumns[] = {
    {"", 0, 2, false},         {"R", 3, 2, false},        {"Date", 9, 0, false},     {"Number", 10, 0, false},
    {"Payee", 12, 0, false},   {"Category", 13, 0, false}, {"Payment", 11, 1, false}, {"Deposit", 10, 1, false},
    {"Balance", 10, 1, false}, {"Note", 17, 0, false},    {nullptr, -1, 4, false}};

const LVColDynamicGlobal kInvestmentColumns[] = {
    {"", 1, 2, false},           {"Date", 12, 0, false},        {"Action", 15, 0, false},
    {"Security", 25, 0, false},  {"Share Balance", 15, 1, false}, {"Inv Amount", 15, 1, false},
    {"Cash Amount", 15, 1, false}, {"Cash Balance", 25, 1, false}, {"Note", 20, 0, false},
    {nullptr, -1, 4, false}};

const char* const kPeriodNames[12] = {"All",       "Custom Period", "Today",        "Yesterday",
                                      "This Week", "Last Week",     "This Month",   "Last Month",
                                      "This Quarter", "Last Quarter", "This Year", "Last Year"};

const char* const kSidePanelTopics[6] = {"Banking Accounts", "Investment Accounts", "Reports", "Actions",
                                         "Assets/Liabilities", nullptr};

const LExplorerBarItemDef kSidePanelItems[] = {
    {2, 2008, "Income/Expenses By Category", "Income/Expenses By Category"},
    {2, 2009, "Expenses by Payee", "Expenses by Payee"},
    {2, 2010, "Account Activity", "Account Activity"},
    {2, 2015, "Budget", "Budget"},
    {3, 3009, "Retrieve Transactions", "Retrieve Transactions"},
    {3, 2085, "Manage Scheduled Transactions", "Scheduled Transactions"},
    {3, 2086, "Manage Scheduled Investment Transactions", "Scheduled Transactions"},
    {3, 2082, "Reconcile Account", "Reconcile Account"},
    {3, 2018, "Print Transactions", "Print Transactions"},
    {3, 3006, "Find Transaction", "Find Transaction"},
    {-1, 0, nullptr, nullptr}};

const LHelpLink kMainHelpLinks[1] = {{"Video Tutorials", "+personalfinance/tutorial"}};

namespace {

int Round(double x) { return static_cast<int>(x + 0.5); }

// Timers of the main window.
constexpr int kTimerFirstRun = 0;

// The window's first size in character cells when no placement is saved.
constexpr double kDefaultColumns = 140;
constexpr double kDefaultRows = 42;

// Commands of the lists.
constexpr int kCmdCheckChanged = 3015;
constexpr int kCmdEditTransaction = 3002;
constexpr int kCmdListRightClick = 3003;
constexpr int kCmdListSelection = 3019;

}  // namespace

MainDialog::MainDialog() : LListViewSorter(0) {
  profile.OpenDatabase("Pursewell");
}

MainDialog::~MainDialog() {
  if (hView) Destroy();
}

void MainDialog::CreateAndShow() {
  CreateNativeWindow(Round(kDefaultColumns * fCharWidthPixels), Round(kDefaultRows * fCharHeightPixels),
                     kWindowStyleTitled | kWindowStyleClosable | kWindowStyleMiniaturizable | kWindowStyleResizable,
                     false, nullptr);
  SetTitle("Pursewell");
  statusBar.Create(hView);
  infoBar.Create();
  RestoreWindowPlacement("MainWindow", Round(kDefaultColumns * fCharWidthPixels),
                         Round(kDefaultRows * fCharHeightPixels), Round(80 * fCharWidthPixels),
                         Round(25 * fCharHeightPixels), false);
  ShowWindow(kPlacementExplicit, true);
  SetProfileString("Settings", "FirstRun", "1");
  OnUpdateControls();
}

void MainDialog::OnInitDialog() {
  // 1. Due scheduled transactions and investments are posted first.
  if (g_shellServices.postDueSchedules) g_shellServices.postDueSchedules(&profile);
  // 2. The background of the client area.
  LStaticStyle plain;
  CreateStaticTextWithStyle(kIdMainBackground, "", &plain);
  // 3. The user's data file was installed from the template before it was
  // opened: nothing is copied over the open file here.
  // 4. Old plain text fields into protected form, once.
  if (GetProfileInt("Settings", "UpdatePack", 0) <= 3) {
    LAccountsTable(profile.pStore).ProtectAccountTextFields();
    LFinancialInstitutionsTable(profile.pStore).ProtectInstitutionTextFields();
    SetProfileString("Settings", "UpdatePack", "4");
  }
  // 5.-7. Toolbar, menu bar and Help links come with the main-window shell
  // and its menus.
  helpLinks = {kMainHelpLinks, 1};
  // 8. The side panel with its topics, items and the two totals.
  explorerBar.Create(this, kIdSidePanel, kSidePanelTopics, kSidePanelItems);
  explorerBar.AddItem({4, 2083, "", "Assets"});
  explorerBar.AddItem({4, 2084, "", "Liabilities"});
  // 9. The product line in the status bar.
  char title[kShortTextSize];
  SNPrintf(title, kShortTextSize, "Pursewell Personal Finance Software v %s", GetMainBundle()->strVersion.c_str());
  statusBar.SetText(title, 0);
  // 10. The selector row's labels.
  LStaticStyle label;
  label.nAlignment = 2;
  CreateStaticTextWithStyle(kIdAccountLabel, "Accounts:", &label);
  CreateStaticTextWithStyle(kIdPeriodLabel, "Period:", &label);
  CreateStaticTextWithStyle(kIdStartDateLabel, "Start Date:", &label);
  CreateStaticTextWithStyle(kIdEndDateLabel, "End Date:", &label);
  // 11. The register, hidden until an account needs it.
  CreateListViewWithDefaults(kIdRegister);
  SetListColumns(kIdRegister, kRegisterColumns);
  AddListCheckBoxColumn(kIdRegister);
  SetListCheckBoxColumnTitle(kIdRegister, "C   ");
  SetListCheckCommand(kIdRegister, kCmdCheckChanged);
  SetListDoubleClickCommand(kIdRegister, kCmdEditTransaction);
  SetListSelectionCommand(kIdRegister, kCmdListSelection);
  nListID = kIdRegister;
  ShowControl(kIdRegister, false);
  // 12. The investment list, shown.
  CreateListViewWithDefaults(kIdInvestmentList);
  SetListColumns(kIdInvestmentList, kInvestmentColumns);
  AddListCheckBoxColumn(kIdInvestmentList);
  SetListCheckBoxColumnTitle(kIdInvestmentList, "C   ");
  SetListDoubleClickCommand(kIdInvestmentList, kCmdEditTransaction);
  SetListSelectionCommand(kIdInvestmentList, kCmdListSelection);
  ShowControl(kIdInvestmentList, true);
  nListID = kIdInvestmentList;
  (void)kCmdListRightClick;
  // 13. First run: the set-up timer; later runs: the start hints.
  char firstRun[kShortTextSize];
  GetCurrentUserProfileString("Settings", "FirstRun", "", firstRun);
  if (!firstRun[0] || std::strcmp(firstRun, "0") == 0) SetTimer(kTimerFirstRun, 0);
  Relayout();
}

void MainDialog::OnTimer(int) {}

void MainDialog::OnDestroy() {
  explorerBar.SaveStateAndClose();
  KillAllTimers();
  DetachWindow(this);
  statusBar.painter.Detach();
  infoBar.Detach();
  if (g_pQuitSignal) g_pQuitSignal->Signal();
  if (g_pAppDelegate && g_pAppDelegate->pMainDialog == this) {
    bDestroying = true;
    g_pAppDelegate->MainWindowClosed();
  }
}

void MainDialog::OnLayout(int, int, int width, int height) { Relayout(width, height); }

void MainDialog::Relayout() {
  int width = 0, height = 0;
  GetClientSize(&width, &height);
  Relayout(width, height);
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
  int accountWidth = Round(21.25 * cw), periodWidth = Round(17.5 * cw), pickerWidth = Round(24 * cw);
  int x = Round(2 * cw);
  int y = top + Round(0.59 * ch);
  auto label = [&](int id) {
    char text[kShortTextSize];
    GetStaticText(id, text);
    int w = MeasureTextWidth(id, text);
    MoveControl(id, x, y, w, h);
    x += w + 5;
  };
  label(kIdAccountLabel);
  MoveControl(kIdAccountSelector, x, y, accountWidth, h);
  x += accountWidth + gap;
  label(kIdPeriodLabel);
  MoveControl(kIdPeriodSelector, x, y, periodWidth, h);
  x += periodWidth + gap;
  label(kIdStartDateLabel);
  MoveControl(kIdStartDate, x, y + (h - hp) / 2, pickerWidth, hp);
  x += pickerWidth + gap;
  label(kIdEndDateLabel);
  MoveControl(kIdEndDate, x, y + (h - hp) / 2, pickerWidth, hp);
  int t = y + h + Round(0.59 * ch);
  int bottom = H - Round(0.59 * ch);
  MoveControl(kIdSidePanel, Round(2 * cw) - 10, t, Round(40 * cw) + 20, bottom - t);
  explorerBar.ApplyContentSize();
  int lx = Round(1.25 * cw) + Round(2 * cw) + Round(40 * cw) + 10;
  ResizeListView(nListID, lx, t, W - 10 - lx, bottom - t);
}
