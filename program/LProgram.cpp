// The program's process-wide objects and the application's services
// (LProgram.h).
#include "program/LProgram.h"

#include <cstdlib>
#include <string>

#include "app/planning/LBudgets.h"
#include "app/reports/LReportCommands.h"
#include "app/shell/MainDialog.h"
#include "app/kit/LAppServices.h"
#include "foundation/LLogFile.h"
#include "foundation/LPreferences.h"
#include "foundation/LThread.h"
#include "net/LEmailThreads.h"
#include "platform/PlatformFolders.h"
#include "services/LClosingPrompts.h"
#include "services/LCrashDetection.h"
#include "services/LHelpTopics.h"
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
// the application's table (LMainWindowServices.h).
void InitMainWindowServices() {
  // The services' questions and progress show in windows from the start
  // (the installation's messages come before the main window).
  InstallServiceWindows();
  LMainWindowServices& s = g_appServices;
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
  UseMainWindowServices(g_appServices);
  // The product services: help topics, support pages, the version check and
  // crash detection.
  InitMainWindowServices();
  // A payment's save warns of the budgets it exceeds; the budgets window's
  // View Report opens the budget report of the chosen budget.
  g_appServices.overBudget = FindExceededBudgets;
  g_appServices.viewBudgetReport = RunBudgetReportOfBudget;
  // Every entry of the table is set here (PursewellMain checks it before
  // anything runs, FindMissingAppServices); only runSuiteDialog may stay
  // empty, as said above, and getShareAppId is (no application id).
}
