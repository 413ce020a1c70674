// The program's process-wide objects and the shell's services (LProgram.h).
#include "program/LProgram.h"

#include <cstdlib>
#include <string>

#include "app/import/LCSVMatchDialogs.h"
#include "app/import/LImportDialog.h"
#include "app/kit/LTextPrompt.h"
#include "app/online/LInstitutionDialog.h"
#include "app/online/LInstitutionDirectory.h"
#include "app/online/LRetrieveTransactions.h"
#include "app/planning/LBudgets.h"
#include "app/planning/LBudgetsWindow.h"
#include "app/planning/LInvestmentDialog.h"
#include "app/planning/LSchedulePosting.h"
#include "app/planning/LScheduledInvestmentsWindow.h"
#include "app/planning/LScheduledTransactionsWindow.h"
#include "app/planning/LSecuritiesWindow.h"
#include "app/reconcile/LReconcileWindow.h"
#include "app/reports/LReportCommands.h"
#include "app/reports/LReportReader.h"
#include "app/settings/LOptionsPages.h"
#include "app/settings/LPasswordDialogs.h"
#include "app/shell/LShellServices.h"
#include "app/shell/MainDialog.h"
#include "app/transactions/LCategoriesWindow.h"
#include "app/transactions/LPayeesWindow.h"
#include "app/transactions/LSplitTransactionsWindow.h"
#include "app/transactions/LTransactionDialog.h"
#include "foundation/LLogFile.h"
#include "foundation/LPreferences.h"
#include "foundation/LThread.h"
#include "net/LEmailThreads.h"
#include "platform/PlatformFolders.h"
#include "services/LClosingPrompts.h"
#include "services/LCrashDetection.h"
#include "services/LHelpTopics.h"
#include "services/LInstallation.h"
#include "services/LLaunchAgents.h"
#include "services/LPushNotifications.h"
#include "services/LRelatedPrograms.h"
#include "services/LRelatedProgramsWindows.h"
#include "services/LServiceEndpoints.h"
#include "services/LServiceWindows.h"
#include "services/LSuiteCatalogue.h"
#include "services/LSuiteDialog.h"
#include "services/LUsageCounts.h"
#include "services/LWebLinks.h"
#include "toolkit/frame/LMainWindowServices.h"
#include "toolkit/views/LPrintPreviewKeys.h"

namespace {

void PostDueSchedules(LProfile* profile) {
  PostDueScheduledTransactions(profile);
  PostDueScheduledInvestments(profile);
}

// The record's key as its text; "0" for none (a new record).
std::string KeyText(int key) { return std::to_string(key); }

bool RunTransactionDialogWindow(const LShellWindowArgs& args) {
  LTransactionDialog dialog(args.pDocument, KeyText(args.nRecord).c_str(), args.nAccount, args.nPresetType, 0, false);
  return dialog.Run(args.hParent);
}

bool RunSplitTransactionsWindow(const LShellWindowArgs& args) {
  LSplitTransactionsWindow window(args.pDocument, KeyText(args.nRecord).c_str());
  return window.Run(args.hParent);
}

bool RunInvestmentDialogWindow(const LShellWindowArgs& args) {
  return RunInvestmentDialog(args.pDocument, args.hParent, KeyText(args.nAccount).c_str(),
                             KeyText(args.nRecord).c_str());
}

bool RunPayeesWindow(const LShellWindowArgs& args) { return RunListWindow<LPayeesWindow>(args); }

bool RunAddPayeeDialog(const LShellWindowArgs& args) { return LPayeeDialog(args.pDocument, "").Run(args.hParent); }

bool RunCategoriesWindow(const LShellWindowArgs& args) { return RunListWindow<LCategoriesWindow>(args); }

bool RunAddCategoryDialog(const LShellWindowArgs& args) {
  return LCategoryDialog(args.pDocument, "").Run(args.hParent);
}

bool RunSecuritiesWindow(const LShellWindowArgs& args) { return RunListWindow<LSecuritiesWindow>(args); }

// The start dialog on the selected account, then the reconcile window.
bool RunReconcileDialog(const LShellWindowArgs& args) {
  LReconcileDialog dialog(args.pDocument, KeyText(args.nAccount).c_str());
  dialog.Run(args.hParent);
  return dialog.bWindowRan;
}

// The hosts the main-window shell opens pages on; the social networks have
// no configured page.
bool GetShellHost(LShellHost host, char out[kShortTextSize]) {
  out[0] = '\0';
  switch (host) {
    case kShellHostProduct:
      return GetServiceHost(kServiceProductWeb, out);
    case kShellHostCompany:
    case kShellHostThanks:
      return GetServiceHost(kServiceCompanyWeb, out);
    case kShellHostForum:
      return GetServiceHost(kServiceForum, out);
    case kShellHostVersion:
      return GetServiceHost(kServiceVersion, out);
    case kShellHostShare:
      return GetServiceHost(kServiceShare, out);
    default:
      return false;
  }
}

// The bug report sends the installation id only when there is one.
void ReadInstallationId(char out[kShortTextSize]) { GetCurrentUserProfileString("Software", "IID", "", out); }

void OpenHelpTopicPage(const char* topic) { OpenHelpTopic(topic); }

// The start check of the run lock file (its questions in windows).
void StartCrashDetection(LMainWindow*) { CheckAbnormalTermination(GetRunLockFile()); }

// The product services the main-window shell calls: the toolkit's part of
// the one table (LMainWindowServices.h).
void InitMainWindowServices() {
  // The services' questions and progress show in windows from the start
  // (the installation's messages come before the main window).
  InstallServiceWindows();
  LMainWindowServices& s = g_shellServices;
  s.getHost = GetShellHost;
  s.appendProductQuery = AppendProductQuery;
  s.appendUsageParameters = AppendUsageParameters;
  s.appendRefDataParameter = AppendRefDataParameter;
  s.getInstallationId = ReadInstallationId;
  s.getSystemInfoQuery = GetSystemInfoQuery;
  s.getBugReportThreadQuery = GetBugReportThreadQuery;
  s.makeWebPageURL = [](char out[kShortTextSize], const char* page) {
    MakeWebPageURL(out, page);
    return out[0] != '\0';
  };
  s.openNewsletterPage = [] { OpenNewsletterPage(); };
  s.openHelpTopic = OpenHelpTopicPage;
  s.shareByTweet = [](const char* page) { ShareByTweet(page); };
  s.checkForUpdates = CheckForUpdates;
  s.getLatestVersion = GetLatestVersionSilently;
  s.isSplitTestOn = IsSplitTestOn;
  s.loadUsageCounts = LoadUsageCounts;
  s.saveUsageCounts = [] { SaveUsageCounts(); };
  s.startCrashDetection = StartCrashDetection;
  s.removeCrashMarkers = RemoveRunLockFile;
  // A prompt's scheduled start is a one-off timer; launch at login is an
  // autostart entry.
  s.scheduleLaunch = [](const char* name, const char* argument, time_t when) {
    LLaunchSchedule once;
    once.bOnce = true;
    ScheduleLaunch(once, name, PlatformExecutablePath().c_str(), argument, when);
  };
  s.removeScheduledLaunch = [](const char* name) { RemoveScheduledLaunch(name); };
  s.isLaunchAtLoginCurrent = [] {
    char path[kShortTextSize];
    GetLaunchAtLoginPath(path);
    return IsLaunchAgentPlistCurrent(path);
  };
  s.installLaunchAtLogin = [] {
    char folder[kShortTextSize], path[kShortTextSize];
    GetLaunchAgentsFolder(folder);
    GetLaunchAtLoginPath(path);
    return WriteLaunchAgentPlist(folder, path);
  };
  s.removeLaunchAtLogin = RemoveLaunchAtLogin;
  // The maker's notifications in the main window's info bar, and the
  // prompts of its closing.
  s.startPushClient = [](LMainWindow* window) {
    LPushNotificationClient& client = GetPushNotificationClient();
    client.Attach(window);
    client.Start(kWorkerPriority);
  };
  s.stopPushClient = [] {
    LPushNotificationClient& client = GetPushNotificationClient();
    client.StopAndWait();
    client.Attach(nullptr);
  };
  s.pushClientCommand = [](int command) { return GetPushNotificationClient().OnCommand(command); };
  InstallClosingPrompts();
  // The suite launcher, only while the catalogue offers another program.
  s.runSuiteDialog = nullptr;
  if (SuiteOffersOtherPrograms()) s.runSuiteDialog = [](LNativeView parent) { RunSuiteDialog(parent, "Business"); };
  // The Help menu's "Install Related Tools..." while the maker has related
  // programs for this system.
  s.runRelatedToolsWizard = RunRelatedToolsWizard;
  s.hasRelatedTools = [] { return GetRelatedProgramCount() > 0; };
}

}  // namespace

bool InitSharedGlobals() {
  static bool done = false;
  if (done) return true;
  done = true;
  // In this order; each teardown is registered right after its object, so
  // the exit handlers run them in reverse.
  // The paper-size table is constant (foundation/LPaperSizes.h): nothing to fill.
  g_pQuitSignal = new LSignalObject();
  std::atexit([] {
    delete g_pQuitSignal;
    g_pQuitSignal = nullptr;
  });
  FillPrintPreviewAccelerators();
  g_pLogFile = new LLogFile();
  std::atexit([] {
    delete g_pLogFile;
    g_pLogFile = nullptr;
  });
  InitRunLockFile(GetRunLockFile());
  std::atexit([] { RemoveRunLockFile(); });
  if (InstallCrashHandler()) std::atexit([] { UninstallCrashHandler(); });
  GetUsageCounts();
  // The two e-mail threads are built, never started.
  g_pErrorEmailThread = new LErrorEmailThread();
  std::atexit([] {
    delete g_pErrorEmailThread;
    g_pErrorEmailThread = nullptr;
  });
  g_pBackgroundEmailThread = new LBackgroundEmailThread();
  std::atexit([] {
    delete g_pBackgroundEmailThread;
    g_pBackgroundEmailThread = nullptr;
  });
  return true;
}

void InitProgramServices() {
  // The toolkit reads its product services from the one table.
  UseMainWindowServices(g_shellServices);
  g_shellServices.registerThreadName = RegisterThreadName;
  g_shellServices.setThreadName = SetThreadName;
  g_shellServices.postDueSchedules = PostDueSchedules;
  // The entry windows of transactions and investments; a payment's save
  // warns of the budgets it exceeds.
  g_shellServices.runTransactionDialog = RunTransactionDialogWindow;
  g_shellServices.runSplitTransactionsWindow = RunSplitTransactionsWindow;
  g_shellServices.runInvestmentDialog = RunInvestmentDialogWindow;
  // The statement imports: the review of OFX text and the CSV field matching.
  g_shellServices.runImportDialog = RunImportDialog;
  g_shellServices.runImportCSVFile = RunCSVMatchDialog;
  g_shellServices.overBudget = FindExceededBudgets;
  // Online banking: the statement download, and the account windows'
  // institutions (added by hand, or replaced by the directory's where the
  // build names a directory: without one the windows offer no download).
  g_shellServices.runRetrieveTransactions = RunRetrieveTransactions;
  g_shellServices.runInstitutionDialog = RunInstitutionDialog;
  g_shellServices.downloadInstitutions = *GetInstitutionDirectoryURL() ? RestoreFinancialInstitutions : nullptr;
  // The one-line text prompt of Find.
  g_shellServices.runTextPrompt = RunTextPromptDialog;
  // The windows of payees, categories and securities.
  g_shellServices.runPayeesWindow = RunPayeesWindow;
  g_shellServices.runPayeeDialog = RunAddPayeeDialog;
  g_shellServices.runCategoriesWindow = RunCategoriesWindow;
  g_shellServices.runCategoryDialog = RunAddCategoryDialog;
  g_shellServices.runSecuritiesWindow = RunSecuritiesWindow;
  // The password over the data, the Settings sheet and Change Password.
  g_shellServices.runLogin = RunLoginDialog;
  g_shellServices.runSettingsSheet = RunSettingsSheet;
  g_shellServices.runChangePasswordDialog = RunChangePasswordDialog;
  // Reconciling the selected account with its statement.
  g_shellServices.runReconcileDialog = RunReconcileDialog;
  // The product services: help topics, support pages, the version check and
  // crash detection.
  InitMainWindowServices();
  g_shellServices.makeKnowledgeBaseURL = MakeKnowledgeBaseOrLocalURL;
  g_shellServices.checkInstallation = CheckInstallation;
  g_shellServices.removeUserInstallation = RemoveUserInstallation;
  // "-installrelated" has something to install only when the maker has
  // related programs for this system.
  if (GetRelatedProgramCount() > 0) g_shellServices.runRelatedProgramsInstaller = RunRelatedProgramsInstaller;
  // The scheduled lists and the schedules made from a register row.
  g_shellServices.runScheduledTransactionsWindow = RunScheduledTransactionsWindow;
  g_shellServices.runScheduledTransactionDialog = RunScheduledTransactionDialog;
  g_shellServices.runScheduledInvestmentsWindow = RunScheduledInvestmentsWindow;
  g_shellServices.runScheduledInvestmentDialog = RunScheduledInvestmentDialog;
  // The reports, each through its period dialog; the category and payee
  // reports open their journals.
  g_shellServices.runCategoryReport = RunCategoryReportCommand;
  g_shellServices.runPayeeReport = RunPayeeReportCommand;
  g_shellServices.runAccountActivityReport = RunAccountActivityReportCommand;
  g_shellServices.runBudgetReport = RunBudgetReportCommand;
  g_shellServices.closeReportConnection = CloseKeptReportConnection;
  // The budgets window, its wizard (also offered by the budget report when
  // there is no budget) and its View Report.
  g_shellServices.runBudgetsWindow = RunBudgetsWindow;
  g_shellServices.runNewBudgetWizard = RunNewBudgetWizardOver;
  g_shellServices.viewBudgetReport = RunBudgetReportOfBudget;
  // Every entry of the table is set here (PursewellMain checks it before
  // anything runs, FindMissingShellServices); only runSuiteDialog,
  // downloadInstitutions and runRelatedProgramsInstaller may stay empty, as
  // said above, and getShareAppId is (no application id).
}
