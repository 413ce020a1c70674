// The main window's command handler (MainDialog.h): every menu item,
// toolbar button, side-panel item, key and list action of the window turned
// into its operation; the enable states of menus and side panel; the
// register's context menu, the account drop-down menu, the tray menu, the
// key translation and the Settings sheet.
#include "app/shell/LKeyBindingTables.h"
#include "app/shell/LShellServices.h"
#include "app/shell/MainDialog.h"
#include "toolkit/LMessageBox.h"
#include "toolkit/frame/LPopupMenu.h"

const char kCommandNotAvailable[] = "This command is not available yet.";

namespace {

constexpr int kLastHelpLinkCommand = 9039;
constexpr int kPeriodCustom = 1;
constexpr const char kLoginFirst[] = "Please log in to Pursewell before you use this command.";

// The inputs of the enable states, read from the lists when asked.
struct LSelectionState {
  explicit LSelectionState(MainDialog* window)
      : account(window->GetPullDownSelection(kIdAccountSelector) >= 0 && !window->bLoginPending),
        selected(window->GetListSelectedCount(window->nListID)),
        rows(window->GetListRowCount(window->nListID)),
        reconciled(window->SelectionHasReconciled()),
        balancing(window->SelectionHasBalancingEntry()),
        voided(window->SelectionHasVoided()) {}

  bool account;
  int selected;
  int rows;
  bool reconciled;
  bool balancing;
  bool voided;
};

// A context-menu item with the shortcut of the main key table.
void AddContextItem(LPopupMenu& menu, int command, const char* title) {
  menu.AddItemWithShortcut(command, title, FindKeyForCommand(command, gMainWindowKeys, kMainWindowKeyCount));
}

}  // namespace

// ---- Dispatch ----

bool MainDialog::RefuseWhileLocked(int command) {
  const bool data = (command >= 2000 && command < 3100) ||
                    (command >= kFirstPanelAccountCommand && command <= kLastPanelAccountCommand);
  if (!bLoginPending || !data) return false;
  if (command != 3019) ShowMessageOk(hView, kLoginFirst, "Pursewell");
  return true;
}

void MainDialog::OnCommand(int command, int extraDetail) {
  if (RefuseWhileLocked(command)) return;
  // Every command sees the whole register, but for those that fill it anew
  // (another account or period) and the list's own reports of a changed
  // selection or check box, which concern the rows shown.
  const bool refills = command == 3001 || command == 3013 || command == 3014 ||
                       (command >= kFirstPanelAccountCommand && command <= kLastPanelAccountCommand);
  const bool listReport = command == 3015 || command == 3019;
  if (!refills && !listReport) CompleteRegisterFill();
  const bool account = GetPullDownSelection(kIdAccountSelector) >= 0;
  switch (command) {
    case 1007:
      BringWindowOfViewToFront(hView);
      ActivateWindowOfView(hView);
      return;
    case 2001:
      RunSettingsSheet();
      return;
    case 2002:
      OnAddBankAccount();
      return;
    case 2003:
      OnViewAccounts();
      return;
    case 2004:
      OnAddCategory();
      return;
    case 2005:
      OnCategories();
      return;
    case 2006:
      OnAddPayee();
      return;
    case 2007:
      OnPayees();
      return;
    case 2008:
      OnReportByCategory();
      return;
    case 2009:
      OnReportByPayee();
      return;
    case 2010:
    case 2018:
      OnReportAccountActivity();
      return;
    case 2014:
      OnBudgets();
      return;
    case 2016:
      OnBackUpData();
      return;
    case 2017:
      OnRestoreData();
      return;
    case 2020:
      OnSecurities();
      return;
    case 2021:
      OnAddInvestmentAccount();
      return;
    case 2022:
    case 2086:
      ShowScheduledInvestments();
      return;
    case 2080:
      return;
    case 2082:
      OnReconcileAccount();
      return;
    case 2085:
      ShowScheduledTransactions();
      return;
    case 3001:
      OnAccountChanged();
      return;
    case 3002:
    case 3016:
      OnEdit();
      return;
    case 3003:
      ShowRegisterContextMenu();
      return;
    case 3004:
      OnAddTransaction();
      return;
    case 3006:
      OnFind();
      return;
    case 3007:
      OnFindNext();
      return;
    case 3008:
      OnVoid();
      return;
    case 2015:
      OnBudgetReport();
      return;
    // The statement download and the statement imports come with their own
    // windows.
    case 3009:
    case 3018:
    case 3024:
      if (account) ShowMessageOk(hView, kCommandNotAvailable, "Pursewell");
      return;
    case 3010:
      OnTransferFunds();
      return;
    case 3011:
      OnAccountInformation();
      return;
    case 3013:
      SelectPullDownItem(kIdPeriodSelector, kPeriodCustom);
      RefreshTransactionList();
      return;
    case 3014:
      ApplyPeriod();
      RefreshTransactionList();
      return;
    case 3015:
      OnClearedChanged();
      return;
    case 3017:
      OnDelete();
      return;
    case 3019:
      OnUpdateControls();
      return;
    case 3020:
      OnUnreconcile();
      return;
    case 3021:
      ScheduleTransaction();
      return;
    case 3022:
      OnSplitTransactions();
      return;
    case 3023:
      OnToggleSplits();
      return;
    case 3025:
      ShowAccountDropDownMenu();
      return;
    case 3028:
      ScheduleInvestment();
      return;
    default:
      break;
  }
  if (command >= kFirstPanelAccountCommand && command <= kLastPanelAccountCommand) {
    SelectAccountFromPanel(command);
    return;
  }
  if (command >= kCmdFirstHelpLink && command <= kLastHelpLinkCommand && helpLinks.OpenLink(command)) return;
  LMainWindow::OnCommand(command, extraDetail);
}

// ---- Enable states ----

void MainDialog::OnUpdateControls() {
  const LSelectionState s(this);
  EnableMenuItem(3002, s.selected == 1 && !s.reconciled && !s.balancing);
  EnableMenuItem(3017, s.selected >= 1 && !s.reconciled);
  if (nListID == kIdRegister) EnableMenuItem(3008, s.selected == 1 && !s.reconciled && !s.voided);
  EnableMenuItem(3021, s.selected == 1);
  EnableMenuItem(3007, s.account && bFindNext);
  for (int command : {3004, 3023, 3024, 3011, 3010, 3009, 2085, 2022, 2014, 2010, 2018})
    EnableMenuItem(command, s.account);
  EnableMenuItem(3006, s.account && s.rows >= 1);
  EnableMenuItem(3018, s.account && !bInvestmentAccount);
  EnableMenuItem(2082, s.account && !bInvestmentAccount);
  for (int command : {2010, 2018, 3009, 2085, 2086, 3006}) explorerBar.ShowItem(command, !s.account);
  EnableItem(3002, s.selected == 1 && !s.reconciled && !s.balancing);
  EnableItem(3017, s.selected >= 1 && !s.reconciled);
  EnableItem(3004, s.account);
  EnableItem(3009, s.account);
}

// ---- Menus ----

void MainDialog::ShowRegisterContextMenu() {
  const LSelectionState s(this);
  LPopupMenu menu;
  menu.flag = true;
  menu.Create(nullptr, nullptr);
  if (bInvestmentAccount) {
    AddContextItem(menu, 3004, "Add Investment");
    AddContextItem(menu, 3002, "Edit Investment");
    AddContextItem(menu, 3017, "Delete Investment");
    AddContextItem(menu, 3028, "Make a Scheduled Investment Transaction");
    AddContextItem(menu, 3006, "Find Investment");
    AddContextItem(menu, 3007, "Find Next");
    AddContextItem(menu, 3011, "Account Information");
  } else {
    AddContextItem(menu, 3004, "Add Transaction");
    AddContextItem(menu, 3002, "Edit Transaction");
    AddContextItem(menu, 3017, "Delete Transaction");
    AddContextItem(menu, 3008, "Void Transaction");
    AddContextItem(menu, 3021, "Make a Scheduled Transaction");
    AddContextItem(menu, 3022,
                   s.selected == 1 && IsSelectedTransactionSplit() ? "Edit Split Transaction" : "Split Transaction");
    if (s.selected == 1 && s.reconciled) menu.AddItem(3020, "Unreconcile Transaction");
    AddContextItem(menu, 3006, "Find Transaction");
    AddContextItem(menu, 3007, "Find Next");
    AddContextItem(menu, 3009, "Retrieve Transactions");
    AddContextItem(menu, 3010, "Transfer Funds");
    AddContextItem(menu, 3011, "Account Information");
  }
  for (int command : {3004, 3009, 3010, 3011}) menu.EnableItem(command, s.account);
  menu.EnableItem(3008, s.account && s.selected >= 1 && !s.reconciled && !s.voided);
  menu.EnableItem(3022, s.account && s.selected == 1 && !s.balancing);
  menu.EnableItem(3002, s.account && s.selected == 1 && !s.reconciled && !s.balancing);
  menu.EnableItem(3017, s.account && s.selected >= 1 && !s.reconciled);
  menu.EnableItem(3021, s.account && s.selected == 1);
  menu.EnableItem(3028, s.account && s.selected == 1);
  menu.EnableItem(3007, s.account && bFindNext);
  menu.EnableItem(3006, s.account && s.rows >= 1);
  TrackPopupMenuAtCursor(this, &menu, false);
}

void MainDialog::ShowAccountDropDownMenu() {
  LPopupMenu menu;
  menu.flag = true;
  menu.Create(nullptr, nullptr);
  menu.AddItem(2002, "Add New account");
  menu.AddItem(3011, "Edit selected account");
  TrackPopupMenuAtCursor(this, &menu, false);
}

void MainDialog::ShowTrayMenu() {
  LPopupMenu menu;
  menu.flag = true;
  menu.Create(nullptr, nullptr);
  menu.AddItem(1007, "&Open Pursewell Personal Finance Software");
  menu.SetItemCheckMark(1007);
  menu.AddSeparator();
  menu.AddItem(802, "Exit (Close to Tray)");
  menu.AddItem(801, "Exit (Turn Off)");
  BringWindowOfViewToFront(hView);
  ActivateWindowOfView(hView);
  TrackPopupMenuAtCursor(this, &menu, false);
}

// ---- Keys and the Settings sheet ----

bool MainDialog::OnKeyDown(const LKey& key) {
  return TranslateAccelerator(this, key, gMainWindowKeys, kMainWindowKeyCount);
}

void MainDialog::ShowSettings() { RunSettingsSheet(); }

bool MainDialog::RunSettingsSheet() {
  if (!g_shellServices.runSettingsSheet) {
    ShowMessageOk(hView, kCommandNotAvailable, "Pursewell");
    return false;
  }
  if (!g_shellServices.runSettingsSheet(&profile, hView)) return false;
  profile.LoadRegionalOptions();
  RefreshTransactionList();
  RefreshAccountsPanel();
  UpdateLastReconciledText();
  return true;
}
