// What the main-window shell asks of the product services: web addresses of
// the maker's hosts, the query parameters of its pages, the version check,
// the closing prompts, usage counts, crash markers, scheduled launches and
// the push-notification client. The product services come later in the
// build than the toolkit, so the program hands them in at start-up: this
// table is the first part of the application's one service table
// (app/kit/LAppServices.h), which the program fills and checks whole.
// The toolkit still does without an empty entry (its own tests run without
// the program). A host that is not configured gives no address, so no page
// of that host is opened.
#pragma once
#include <ctime>

#include "foundation/LString.h"
#include "foundation/LTaskContext.h"
#include "toolkit/LNativeHandles.h"

class LMainWindow;

// The hosts the shell opens pages on.
enum LShellHost : int {
  kShellHostProduct = 0,   // the maker's web host (product, support, thanks pages)
  kShellHostCompany = 1,   // the company host (bug report, suggestions)
  kShellHostForum = 2,     // the forum host
  kShellHostThanks = 3,    // the host of the thanks page
  kShellHostFacebook = 4,  // the social and professional networks
  kShellHostTwitter = 5,
  kShellHostLinkedIn = 6,
  kShellHostVersion = 7,  // the version file (Check for New Version)
  kShellHostShare = 8,    // the social network's status-update page
};

struct LMainWindowServices {
  // The host name (no scheme, no path); false when it is not configured.
  bool (*getHost)(LShellHost host, char out[kShortTextSize]) = nullptr;
  // The program's application id with the social network; false when none.
  bool (*getShareAppId)(char out[kShortTextSize]) = nullptr;
  // Query parameters appended to the maker's pages.
  void (*appendProductQuery)(LString& text) = nullptr;
  void (*appendUsageParameters)(LString& text) = nullptr;
  void (*appendRefDataParameter)(LString& text) = nullptr;
  void (*getInstallationId)(char out[kShortTextSize]) = nullptr;
  void (*getSystemInfoQuery)(char* out) = nullptr;  // at least 4096 bytes
  void (*getBugReportThreadQuery)(char out[kShortTextSize]) = nullptr;
  // The maker's page named ("+index" and the like); false when none.
  bool (*makeWebPageURL)(char out[kShortTextSize], const char* pageName) = nullptr;
  void (*openNewsletterPage)() = nullptr;
  void (*openHelpTopic)(const char* topic) = nullptr;
  void (*shareByTweet)(const char* productPage) = nullptr;
  // Windows of the product services over the view.
  void (*runSuiteDialog)(LNativeView parentView) = nullptr;
  void (*runRelatedToolsWizard)(LNativeView parentView) = nullptr;
  // Whether the maker has related programs for this system at all: the
  // Help menu's "Install Related Tools..." is shown only then.
  bool (*hasRelatedTools)() = nullptr;
  void (*checkForUpdates)(LNativeView parentView) = nullptr;
  // The rate survey; true when the user asked to run the program now.
  bool (*runRateSurvey)() = nullptr;
  // Whether the survey's answers lead somewhere (its pages and its report
  // script are configured): only then is it scheduled or shown.
  bool (*isSurveyAvailable)() = nullptr;
  // The newest version: kTaskDone found, kTaskStopped cancelled,
  // kTaskFailed unusable.
  LTaskResult (*getLatestVersion)(double* version) = nullptr;
  bool (*isSplitTestOn)(const char* code) = nullptr;
  void (*scheduleLaunch)(const char* name, const char* argument, time_t when) = nullptr;
  void (*removeScheduledLaunch)(const char* name) = nullptr;
  // The launch-at-login entry: whether it starts this program, writing it,
  // removing it (true when done).
  bool (*isLaunchAtLoginCurrent)() = nullptr;
  bool (*installLaunchAtLogin)() = nullptr;
  bool (*removeLaunchAtLogin)() = nullptr;
  // Run statistics and the end of a run.
  void (*loadUsageCounts)() = nullptr;
  void (*saveUsageCounts)() = nullptr;
  void (*runClosingPrompts)(LMainWindow* window) = nullptr;
  // Crash detection at start (the crash-report offer after an abnormal
  // end) and the removal of its markers at a normal end.
  void (*startCrashDetection)(LMainWindow* window) = nullptr;
  void (*removeCrashMarkers)() = nullptr;
  // The push-notification client: started for the window, told to stop
  // without waiting, and its info-bar commands (true when handled).
  void (*startPushClient)(LMainWindow* window) = nullptr;
  void (*stopPushClient)() = nullptr;
  bool (*pushClientCommand)(int command) = nullptr;
};

// The services the toolkit reads: the table handed to UseMainWindowServices,
// else one of the toolkit's own (all null until filled), which the
// toolkit's own tests fill.
LMainWindowServices& GetMainWindowServices();
// Makes the table the one GetMainWindowServices answers from now on. The
// program hands in its one service table (app/kit/LAppServices.h),
// whose first part this is; the table must outlive every reader.
void UseMainWindowServices(LMainWindowServices& table);
