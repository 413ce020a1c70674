// The main window's command table (kMainCommands, MainDialog.h): every menu
// item, toolbar button, side-panel item, key and list action of the window
// with the handler it runs, and the handlers that only open a window of
// another app folder; the enable states of menus and side panel; the
// register's context menu, the account drop-down menu, the tray menu, the
// window's key table and key translation, and the Settings sheet. The
// product's commands (the maker's pages of the Help menu, the share links,
// the related tools, the version check, the suite and the notifications)
// call the product services by name (LProductCommands.h).
#include <iterator>

#include "app/kit/LKeyBindingTables.h"
#include "app/planning/LBudgetsWindow.h"
#include "app/planning/LScheduledTransactionsWindow.h"
#include "app/planning/LSecuritiesWindow.h"
#include "app/reports/LReportCommands.h"
#include "app/settings/LOptionsPages.h"
#include "app/transactions/LCategoriesWindow.h"
#include "app/transactions/LPayeesWindow.h"
#include "app/shell/LProductCommands.h"
#include "app/shell/MainDialog.h"
#include "app/shell/MainDialogData.h"
#include "services/LPushNotifications.h"
#include "services/LRelatedPrograms.h"
#include "services/LRelatedProgramsWindows.h"
#include "services/LServiceWindows.h"
#include "services/LSuiteCatalogue.h"
#include "services/LSuiteDialog.h"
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
      : account(window->GetPullDownSelection(kIdAccountSelector) >= 0 && !window->timers.bLoginPending),
        selected(window->GetListSelectedCount(window->ListID())),
        rows(window->GetListRowCount(window->ListID())),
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

// A command table row's mark of a command that acts on the register's rows.
constexpr bool kActsOnRows = true;

// The rows of the commands that open the maker's page on one of its hosts
// and of the push-notification info bar's commands.
template <int command>
void OpenMakerPageOf(MainDialog&) {
  OpenMakerPage(command);
}
template <int command>
void NotificationCommand(MainDialog&) {
  GetPushNotificationClient().OnCommand(command);
}

}  // namespace

// ---- The command table ----

// Every command of the main window and what handles it: the menus, the
// toolbar, the side panel, the key table (LKeyBindingTables.cpp) and the
// lists and selectors send these ids (LCommandIds.h). A window of another
// app folder is opened by its handler below the table, which names its run
// function (RunPayeesWindow, ...); the other handlers are in the files
// named at their groups.
const LMainCommand kMainCommands[] = {
    // The application (the tray menu) and the Settings sheet.
    {kCmdShowMainWindow,
     [](MainDialog& w) {
       BringWindowOfViewToFront(w.hView);
       ActivateWindowOfView(w.hView);
     }},
    {kCmdSettings, [](MainDialog& w) { w.RunSettingsSheet(); }},
    {kCmdNothing, [](MainDialog&) {}},
    // Accounts (MainDialogDataDialogs.cpp), backup and restore
    // (MainDialogData.cpp).
    {kCmdAddBankAccount, [](MainDialog& w) { w.OnAddBankAccount(); }},
    {kCmdAddInvestmentAccount, [](MainDialog& w) { w.OnAddInvestmentAccount(); }},
    {kCmdAccountInformation, [](MainDialog& w) { w.OnAccountInformation(); }},
    {kCmdViewAccounts, [](MainDialog& w) { w.OnViewAccounts(); }},
    {kCmdBackUpData, [](MainDialog& w) { w.OnBackUpData(); }},
    {kCmdRestoreData, [](MainDialog& w) { w.OnRestoreData(); }},
    // The windows of the other app folders (below the table).
    {kCmdAddCategory, [](MainDialog& w) { w.OnAddCategory(); }},
    {kCmdCategories, [](MainDialog& w) { w.OnCategories(); }},
    {kCmdAddPayee, [](MainDialog& w) { w.OnAddPayee(); }},
    {kCmdPayees, [](MainDialog& w) { w.OnPayees(); }},
    {kCmdSecurities, [](MainDialog& w) { w.OnSecurities(); }},
    {kCmdBudgets, [](MainDialog& w) { w.OnBudgets(); }},
    {kCmdReportBudget, [](MainDialog& w) { w.OnBudgetReport(); }},
    {kCmdReportByCategory, [](MainDialog& w) { w.OnReportByCategory(); }},
    {kCmdReportByPayee, [](MainDialog& w) { w.OnReportByPayee(); }},
    {kCmdReportAccountActivity, [](MainDialog& w) { w.OnReportAccountActivity(); }},
    {kCmdPrintTransactions, [](MainDialog& w) { w.OnReportAccountActivity(); }},
    {kCmdScheduledTransactions, [](MainDialog& w) { w.ShowScheduledTransactions(); }},
    // Windows of the other app folders with checks of their own first:
    // reconcile and transfer (MainDialogDataDialogs.cpp), the scheduled
    // investments (MainDialogDataEdit.cpp), the statement download
    // (app/online/LRetrieveCommand.h) and the imports
    // (app/import/LImportCommands.h); the last three work on the selected
    // account.
    {kCmdReconcile, [](MainDialog& w) { w.OnReconcileAccount(); }},
    {kCmdTransferFunds, [](MainDialog& w) { w.OnTransferFunds(); }},
    {kCmdScheduledInvestments, [](MainDialog& w) { w.ShowScheduledInvestments(); }},
    {kCmdScheduledInvestmentsPanel, [](MainDialog& w) { w.ShowScheduledInvestments(); }},
    {kCmdRetrieveTransactions,
     [](MainDialog& w) {
       if (IsAccountSelected(&w)) w.OnRetrieveTransactions();
     }},
    {kCmdImportOFX,
     [](MainDialog& w) {
       if (IsAccountSelected(&w)) w.ImportOFXFile();
     }},
    {kCmdImportCSV,
     [](MainDialog& w) {
       if (IsAccountSelected(&w)) w.ImportCSVFile();
     }},
    // The register and the investment list: add and delete
    // (MainDialogDataAdd.cpp); edit, void, unreconcile, splits and
    // schedules (MainDialogDataEdit.cpp, the split lines
    // MainDialogDataDialogs.cpp); Find (MainDialogFind.cpp).
    {kCmdAddTransaction, [](MainDialog& w) { w.OnAddTransaction(); }},
    {kCmdEdit, [](MainDialog& w) { w.OnEdit(); }, kActsOnRows},
    {kCmdEditFromList, [](MainDialog& w) { w.OnEdit(); }, kActsOnRows},
    {kCmdDelete, [](MainDialog& w) { w.OnDelete(); }, kActsOnRows},
    {kCmdVoid, [](MainDialog& w) { w.OnVoid(); }, kActsOnRows},
    {kCmdUnreconcile, [](MainDialog& w) { w.OnUnreconcile(); }, kActsOnRows},
    {kCmdSplitTransaction, [](MainDialog& w) { w.OnSplitTransactions(); }, kActsOnRows},
    {kCmdToggleSplits, [](MainDialog& w) { w.OnToggleSplits(); }},
    {kCmdScheduleTransaction, [](MainDialog& w) { w.ScheduleTransaction(); }, kActsOnRows},
    {kCmdScheduleInvestment, [](MainDialog& w) { w.ScheduleInvestment(); }},
    {kCmdClearedChanged, [](MainDialog& w) { w.OnClearedChanged(); }, kActsOnRows},
    {kCmdFind, [](MainDialog& w) { w.OnFind(); }, kActsOnRows},
    {kCmdFindNext, [](MainDialog& w) { w.OnFindNext(); }, kActsOnRows},
    // The lists' selection and menus (this file), the selectors
    // (MainDialog.cpp over LSidePanel).
    {kCmdSelectionChanged, [](MainDialog& w) { w.OnUpdateControls(); }},
    {kCmdListRightClick, [](MainDialog& w) { w.ShowRegisterContextMenu(); }, kActsOnRows},
    {kCmdToolbarAccount, [](MainDialog& w) { w.ShowAccountDropDownMenu(); }},
    {kCmdAccountSelected, [](MainDialog& w) { w.OnAccountChanged(); }},
    {kCmdPeriodDatesChanged,
     [](MainDialog& w) {
       w.SelectPullDownItem(kIdPeriodSelector, kPeriodCustom);
       w.sidePanel.RememberPeriod();
       w.RefreshTransactionList();
     }},
    {kCmdPeriodSelected,
     [](MainDialog& w) {
       w.sidePanel.RememberPeriod();
       w.ApplyPeriod();
       w.RefreshTransactionList();
     }},
    // The product's commands (LProductCommands.h): the Help menu's pages of
    // the maker, the toolbar's Share menu, the suite and the info bar's
    // notification.
    {kCmdProductPage, OpenMakerPageOf<kCmdProductPage>},
    {kCmdSupportPage, OpenMakerPageOf<kCmdSupportPage>},
    {kCmdBusinessPage, OpenMakerPageOf<kCmdBusinessPage>},
    {kCmdForumPage, OpenMakerPageOf<kCmdForumPage>},
    {kCmdLikeOnFacebook, OpenMakerPageOf<kCmdLikeOnFacebook>},
    {kCmdShareLike, OpenMakerPageOf<kCmdShareLike>},
    {kCmdFollowOnTwitter, OpenMakerPageOf<kCmdFollowOnTwitter>},
    {kCmdSendSuggestion, [](MainDialog&) { OpenSuggestionPage(""); }},
    {kCmdSendBugReport, [](MainDialog&) { OpenBugReportPage(); }},
    {kCmdCompanyHomePage, [](MainDialog&) { OpenCompanyHomePage(); }},
    {kCmdNewsletter, [](MainDialog&) { OpenNewsletterCommand(); }},
    {kCmdInstallRelatedTools,
     [](MainDialog& w) {
       if (GetRelatedProgramCount() > 0) RunRelatedToolsWizard(w.hView);
     }},
    {kCmdCheckForUpdates, [](MainDialog& w) { CheckForUpdates(w.hView); }},
    {kCmdToolbarSuite,
     [](MainDialog& w) {
       if (SuiteOffersOtherPrograms()) RunSuiteDialog(w.hView, "Business");
     }},
    {kCmdShareTwitter, [](MainDialog& w) { ShareProductPageByTweet(w); }},
    // No application id with the social network, no page of its own on the
    // professional one: nothing to share there (the menu leaves them out).
    {kCmdShareFacebook, [](MainDialog&) {}},
    {kCmdShareLinkedIn, [](MainDialog&) {}},
    {kCmdShowNotification, NotificationCommand<kCmdShowNotification>},
    {kCmdNotificationButton1, NotificationCommand<kCmdNotificationButton1>},
    {kCmdNotificationButton2, NotificationCommand<kCmdNotificationButton2>},
    {kCmdNotificationClose, NotificationCommand<kCmdNotificationClose>},
};
const int kMainCommandCount = static_cast<int>(std::size(kMainCommands));

const LMainCommand* FindMainCommand(int command) {
  for (const LMainCommand& row : kMainCommands)
    if (row.command == command) return &row;
  return nullptr;
}

// The handlers that only open a window of another app folder: each names
// its run function.
void MainDialog::OnAddCategory() { RunWindow(RunAddCategoryDialog); }
void MainDialog::OnCategories() { RunWindow(RunCategoriesWindow); }
void MainDialog::OnAddPayee() { RunWindow(RunAddPayeeDialog); }
void MainDialog::OnPayees() { RunWindow(RunPayeesWindow); }
void MainDialog::OnSecurities() { RunWindow(RunSecuritiesWindow); }
void MainDialog::OnBudgets() { RunWindow(RunBudgetsWindow); }
void MainDialog::OnBudgetReport() { RunWindow(RunBudgetReportCommand); }
void MainDialog::OnReportByCategory() { RunWindow(RunCategoryReportCommand); }
void MainDialog::OnReportByPayee() { RunWindow(RunPayeeReportCommand); }
void MainDialog::OnReportAccountActivity() { RunWindow(RunAccountActivityReportCommand); }
void MainDialog::ShowScheduledTransactions() { RunWindow(RunScheduledTransactionsWindow); }

// ---- Dispatch ----

bool MainDialog::RefuseWhileLocked(int command) {
  const bool data = (command >= kFirstDataCommand && command <= kLastDataCommand) ||
                    (command >= kFirstPanelAccountCommand && command <= kLastPanelAccountCommand);
  if (!timers.bLoginPending || !data) return false;
  if (command != kCmdSelectionChanged) ShowMessageOk(hView, kLoginFirst, "Pursewell");
  return true;
}

void MainDialog::OnCommand(int command, int extraDetail) {
  if (RefuseWhileLocked(command)) return;
  if (const LMainCommand* row = FindMainCommand(command)) {
    if (row->actsOnRows) registerController.FinishRegisterRows();
    row->handle(*this);
    return;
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
    EnableItem(command, !timers.bLoginPending);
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
  TrackPopupMenuBelowToolbarItem(this, this, kCmdToolbarAccount, &menu);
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
  if (!::RunSettingsSheet(&profile, hView)) return false;
  profile.LoadRegionalOptions();
  // The period's pickers take up the date format.
  for (int id : {kIdStartDate, kIdEndDate}) SetDatePickerDateOnly(id);
  RefreshTransactionList();
  RefreshAccountsPanel();
  UpdateLastReconciledText();
  return true;
}
