// The main window's command handler (MainDialog.h): every menu item,
// toolbar button, side-panel item, key and list action of the window turned
// into its operation; the enable states of menus and side panel; the
// register's context menu, the account drop-down menu, the tray menu, the
// window's key table and key translation, and the Settings sheet.
#include "app/kit/LKeyBindingTables.h"
#include "app/shell/LShellServices.h"
#include "app/shell/MainDialog.h"
#include "app/shell/MainDialogData.h"
#include "toolkit/LMessageBox.h"
#include "toolkit/frame/LPopupMenu.h"

// ---- The keys ----

LKeyToCommandMap gMainWindowKeys[kMainWindowKeyCount];

namespace {

constexpr LKeyBinding kMainWindowBindings[kMainWindowKeyCount] = {
    {kKeyCommandN, kCmdAddTransaction},  // a transaction, or an investment in an investment account
    {kKeyCommandComma, kCmdSettings},
    {kKeyCommandE, kCmdEdit},
    {kKeyCommandF, kCmdFind},
    {kKeyCommandG, kCmdFindNext},
    {kKeyValueCommandDelete, kCmdDelete},
    {kKeyCommandShiftV, kCmdVoid},  // Ctrl+V stays paste in text fields
    {kKeyCommandR, kCmdRetrieveTransactions},
    {kKeyCommandT, kCmdTransferFunds},
    {kKeyCommandI, kCmdAccountInformation},
};
// Fills the table before main runs.
const LKeyTableFiller kMainWindowKeysFiller(gMainWindowKeys, kMainWindowBindings);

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
  const bool data = (command >= kFirstDataCommand && command <= kLastDataCommand) ||
                    (command >= kFirstPanelAccountCommand && command <= kLastPanelAccountCommand);
  if (!bLoginPending || !data) return false;
  if (command != kCmdSelectionChanged) ShowMessageOk(hView, kLoginFirst, "Pursewell");
  return true;
}

void MainDialog::OnCommand(int command, int extraDetail) {
  if (RefuseWhileLocked(command)) return;
  const bool account = GetPullDownSelection(kIdAccountSelector) >= 0;
  switch (command) {
    case kCmdShowMainWindow:
      BringWindowOfViewToFront(hView);
      ActivateWindowOfView(hView);
      return;
    case kCmdSettings:
      RunSettingsSheet();
      return;
    case kCmdAddBankAccount:
      OnAddBankAccount();
      return;
    case kCmdViewAccounts:
      OnViewAccounts();
      return;
    case kCmdAddCategory:
      OnAddCategory();
      return;
    case kCmdCategories:
      OnCategories();
      return;
    case kCmdAddPayee:
      OnAddPayee();
      return;
    case kCmdPayees:
      OnPayees();
      return;
    case kCmdReportByCategory:
      OnReportByCategory();
      return;
    case kCmdReportByPayee:
      OnReportByPayee();
      return;
    case kCmdReportAccountActivity:
    case kCmdPrintTransactions:
      OnReportAccountActivity();
      return;
    case kCmdBudgets:
      OnBudgets();
      return;
    case kCmdReportBudget:
      OnBudgetReport();
      return;
    case kCmdBackUpData:
      OnBackUpData();
      return;
    case kCmdRestoreData:
      OnRestoreData();
      return;
    case kCmdSecurities:
      OnSecurities();
      return;
    case kCmdAddInvestmentAccount:
      OnAddInvestmentAccount();
      return;
    case kCmdScheduledInvestments:
    case kCmdScheduledInvestmentsPanel:
      ShowScheduledInvestments();
      return;
    case kCmdNothing:
      return;
    case kCmdReconcile:
      OnReconcileAccount();
      return;
    case kCmdScheduledTransactions:
      ShowScheduledTransactions();
      return;
    case kCmdAccountSelected:
      OnAccountChanged();
      return;
    case kCmdEdit:
    case kCmdEditFromList:
      OnEdit();
      return;
    case kCmdListRightClick:
      ShowRegisterContextMenu();
      return;
    case kCmdAddTransaction:
      OnAddTransaction();
      return;
    case kCmdFind:
      OnFind();
      return;
    case kCmdFindNext:
      OnFindNext();
      return;
    case kCmdVoid:
      OnVoid();
      return;
    // The statement download and imports work on the selected account.
    case kCmdRetrieveTransactions:
      if (account) OnRetrieveTransactions();
      return;
    case kCmdImportOFX:
      if (account) ImportOFXFile();
      return;
    case kCmdImportCSV:
      if (account) ImportCSVFile();
      return;
    case kCmdTransferFunds:
      OnTransferFunds();
      return;
    case kCmdAccountInformation:
      OnAccountInformation();
      return;
    case kCmdPeriodDatesChanged:
      SelectPullDownItem(kIdPeriodSelector, kPeriodCustom);
      RememberPeriod();
      RefreshTransactionList();
      return;
    case kCmdPeriodSelected:
      RememberPeriod();
      ApplyPeriod();
      RefreshTransactionList();
      return;
    case kCmdClearedChanged:
      OnClearedChanged();
      return;
    case kCmdDelete:
      OnDelete();
      return;
    case kCmdSelectionChanged:
      OnUpdateControls();
      return;
    case kCmdUnreconcile:
      OnUnreconcile();
      return;
    case kCmdScheduleTransaction:
      ScheduleTransaction();
      return;
    case kCmdSplitTransaction:
      OnSplitTransactions();
      return;
    case kCmdToggleSplits:
      OnToggleSplits();
      return;
    case kCmdToolbarAccount:
      ShowAccountDropDownMenu();
      return;
    case kCmdScheduleInvestment:
      ScheduleInvestment();
      return;
    default:
      break;
  }
  if (command >= kFirstPanelAccountCommand && command <= kLastPanelAccountCommand) {
    SelectAccountFromPanel(command);
    return;
  }
  if (command >= kCmdFirstHelpLink && command <= kCmdLastHelpLink && helpLinks.OpenLink(command)) return;
  LMainWindow::OnCommand(command, extraDetail);
}

// ---- Enable states ----

void MainDialog::OnUpdateControls() {
  const LSelectionState s(this);
  EnableMenuItem(kCmdEdit, s.selected == 1 && !s.reconciled && !s.balancing);
  EnableMenuItem(kCmdDelete, s.selected >= 1 && !s.reconciled);
  if (nListID == kIdRegister) EnableMenuItem(kCmdVoid, s.selected == 1 && !s.reconciled && !s.voided);
  EnableMenuItem(kCmdScheduleTransaction, s.selected == 1);
  EnableMenuItem(kCmdFindNext, s.account && bFindNext);
  for (int command : {kCmdAddTransaction, kCmdToggleSplits, kCmdImportCSV, kCmdAccountInformation, kCmdTransferFunds,
                      kCmdRetrieveTransactions, kCmdScheduledTransactions, kCmdScheduledInvestments, kCmdBudgets,
                      kCmdReportAccountActivity, kCmdPrintTransactions})
    EnableMenuItem(command, s.account);
  EnableMenuItem(kCmdFind, s.account && s.rows >= 1);
  EnableMenuItem(kCmdImportOFX, s.account && !bInvestmentAccount);
  EnableMenuItem(kCmdReconcile, s.account && !bInvestmentAccount);
  for (int command : {kCmdReportAccountActivity, kCmdPrintTransactions, kCmdRetrieveTransactions,
                      kCmdScheduledTransactions, kCmdScheduledInvestmentsPanel, kCmdFind})
    explorerBar.ShowItem(command, !s.account);
  EnableItem(kCmdEdit, s.selected == 1 && !s.reconciled && !s.balancing);
  EnableItem(kCmdDelete, s.selected >= 1 && !s.reconciled);
  EnableItem(kCmdAddTransaction, s.account);
  EnableItem(kCmdRetrieveTransactions, s.account);
  // While the login is up nothing behind it can be used, and the toolbar
  // looks so.
  for (int command : {kCmdToolbarAccount, kCmdAddCategory, kCmdAddPayee, kCmdBudgets, kCmdSettings, kCmdHelp})
    EnableItem(command, !bLoginPending);
}

// ---- Menus ----

void MainDialog::ShowRegisterContextMenu() {
  const LSelectionState s(this);
  LPopupMenu menu;
  menu.flag = true;
  menu.Create(nullptr, nullptr);
  if (bInvestmentAccount) {
    AddContextItem(menu, kCmdAddTransaction, "Add Investment");
    AddContextItem(menu, kCmdEdit, "Edit Investment");
    AddContextItem(menu, kCmdDelete, "Delete Investment");
    AddContextItem(menu, kCmdScheduleInvestment, "Make a Scheduled Investment Transaction");
    AddContextItem(menu, kCmdFind, "Find Investment");
    AddContextItem(menu, kCmdFindNext, "Find Next");
    AddContextItem(menu, kCmdAccountInformation, "Account Information");
  } else {
    AddContextItem(menu, kCmdAddTransaction, "Add Transaction");
    AddContextItem(menu, kCmdEdit, "Edit Transaction");
    AddContextItem(menu, kCmdDelete, "Delete Transaction");
    AddContextItem(menu, kCmdVoid, "Void Transaction");
    AddContextItem(menu, kCmdScheduleTransaction, "Make a Scheduled Transaction");
    AddContextItem(menu, kCmdSplitTransaction,
                   s.selected == 1 && IsSelectedTransactionSplit() ? "Edit Split Transaction" : "Split Transaction");
    if (s.selected == 1 && s.reconciled) menu.AddItem(kCmdUnreconcile, "Unreconcile Transaction");
    AddContextItem(menu, kCmdFind, "Find Transaction");
    AddContextItem(menu, kCmdFindNext, "Find Next");
    AddContextItem(menu, kCmdRetrieveTransactions, "Retrieve Transactions");
    AddContextItem(menu, kCmdTransferFunds, "Transfer Funds");
    AddContextItem(menu, kCmdAccountInformation, "Account Information");
  }
  for (int command : {kCmdAddTransaction, kCmdRetrieveTransactions, kCmdTransferFunds, kCmdAccountInformation})
    menu.EnableItem(command, s.account);
  menu.EnableItem(kCmdVoid, s.account && s.selected >= 1 && !s.reconciled && !s.voided);
  menu.EnableItem(kCmdSplitTransaction, s.account && s.selected == 1 && !s.balancing);
  menu.EnableItem(kCmdEdit, s.account && s.selected == 1 && !s.reconciled && !s.balancing);
  menu.EnableItem(kCmdDelete, s.account && s.selected >= 1 && !s.reconciled);
  menu.EnableItem(kCmdScheduleTransaction, s.account && s.selected == 1);
  menu.EnableItem(kCmdScheduleInvestment, s.account && s.selected == 1);
  menu.EnableItem(kCmdFindNext, s.account && bFindNext);
  menu.EnableItem(kCmdFind, s.account && s.rows >= 1);
  TrackPopupMenuAtCursor(this, &menu, false);
}

void MainDialog::ShowAccountDropDownMenu() {
  LPopupMenu menu;
  menu.flag = true;
  menu.Create(nullptr, nullptr);
  menu.AddItem(kCmdAddBankAccount, "Add New account");
  menu.AddItem(kCmdAccountInformation, "Edit selected account");
  TrackPopupMenuAtCursor(this, &menu, false);
}

void MainDialog::ShowTrayMenu() {
  LPopupMenu menu;
  menu.flag = true;
  menu.Create(nullptr, nullptr);
  menu.AddItem(kCmdShowMainWindow, "&Open Pursewell Personal Finance Software");
  menu.SetItemCheckMark(kCmdShowMainWindow);
  menu.AddSeparator();
  menu.AddItem(kCmdExitToTray, "Exit (Close to Tray)");
  menu.AddItem(kCmdFrameClose, "Exit (Turn Off)");
  BringWindowOfViewToFront(hView);
  ActivateWindowOfView(hView);
  TrackPopupMenuAtCursor(this, &menu, false);
}

// ---- Keys and the Settings sheet ----

bool MainDialog::OnKeyDown(const LKey& key) {
  return TranslateAccelerator(this, key, gMainWindowKeys, kMainWindowKeyCount);
}

void MainDialog::ShowSettings() {
  // The settings reach the password and the e-mail account: not before the login.
  if (!RefuseWhileLocked(2001)) RunSettingsSheet();
}

bool MainDialog::RunSettingsSheet() {
  if (!g_shellServices.runSettingsSheet) {
    ShowCommandNotAvailable(this);
    return false;
  }
  if (!g_shellServices.runSettingsSheet(&profile, hView)) return false;
  profile.LoadRegionalOptions();
  // The period's pickers take up the date format.
  for (int id : {kIdStartDate, kIdEndDate}) SetDatePickerDateOnly(id);
  RefreshTransactionList();
  RefreshAccountsPanel();
  UpdateLastReconciledText();
  return true;
}
