// The product's commands of the main window and its product part around the
// window's life (LProductCommands.h).
#include "app/shell/LProductCommands.h"

#include <cstdio>
#include <string>

#include "app/shell/MainDialog.h"
#include "foundation/LPreferences.h"
#include "foundation/LSystemUtils.h"
#include "foundation/LThread.h"
#include "services/LClosingPrompts.h"
#include "services/LCrashDetection.h"
#include "services/LHelpTopics.h"
#include "services/LPushNotifications.h"
#include "services/LRelatedPrograms.h"
#include "services/LServiceEndpoints.h"
#include "services/LStartupGate.h"
#include "services/LSuiteCatalogue.h"
#include "services/LUsageCounts.h"
#include "services/LWebLinks.h"
#include "toolkit/LMessageBox.h"

namespace {

constexpr const char* kProductPagePath = "/personalfinance/index.html";
// The social and professional networks have no configured page.
constexpr int kNoHost = -1;

// A Help or Share menu command that opens the maker's page on one of its
// hosts: https://<host><path>.
struct LMakerPage {
  int command;
  int host;  // an LServiceHost, or kNoHost
  const char* path;
};
constexpr LMakerPage kMakerPages[] = {
    {kCmdProductPage, kServiceProductWeb, kProductPagePath},
    {kCmdSupportPage, kServiceProductWeb, "/personalfinance/support.html"},
    {kCmdBusinessPage, kServiceProductWeb, "/software/business.html"},
    {kCmdForumPage, kServiceForum, "/t/pursewell-167"},
    {kCmdLikeOnFacebook, kNoHost, ""},
    {kCmdShareLike, kNoHost, ""},
    {kCmdFollowOnTwitter, kNoHost, ""},
};

const LMakerPage* FindMakerPage(int command) {
  for (const LMakerPage& page : kMakerPages)
    if (page.command == command) return &page;
  return nullptr;
}

// The host's name; false (and nothing written) when it is not configured.
bool GetHost(int host, char out[kShortTextSize]) {
  out[0] = '\0';
  return host != kNoHost && GetServiceHost(static_cast<LServiceHost>(host), out) && out[0];
}

bool HasHost(int host) {
  char name[kShortTextSize];
  return GetHost(host, name);
}

bool HasCompanyHomePage() {
  char url[kShortTextSize] = {};
  MakeWebPageURL(url, "+index");
  return url[0] != '\0';
}

// What a support command says when the program has no address for its page.
void ShowPageNotAvailable() {
  ShowMessageOk(GetMainWindow() ? GetMainWindow()->hView : nullptr,
                "The program has no web address for this page. The addresses of the maker's web services are "
                "set in the section [Services] of the program's settings file.",
                "Page Not Available");
}

}  // namespace

void OpenMakerPage(int command) {
  const LMakerPage* page = FindMakerPage(command);
  char host[kShortTextSize];
  if (!page || !GetHost(page->host, host)) {
    ShowPageNotAvailable();
    return;
  }
  char url[kShortTextSize];
  FormatCut(url, sizeof(url), "https://%s%s", host, page->path);
  OpenURL(url);
}

void OpenSuggestionPage(const char* text) {
  char host[kShortTextSize];
  if (!GetHost(kServiceCompanyWeb, host)) {
    ShowPageNotAvailable();
    return;
  }
  LString url("https://");
  url.Append(host);
  url.Append("/suggestions/index.html?software=Pursewell&version=");
  url.Append(kProductVersion);
  url.Append("MAC");
  if (text && *text) {
    char encoded[kShortTextSize];
    EncodeQueryText(text, encoded);
    url.Append("&suggestion=");
    url.Append(encoded);
  }
  OpenURL(url.c_str());
}

void OpenBugReportPage() {
  char host[kShortTextSize];
  if (!GetHost(kServiceCompanyWeb, host)) {
    ShowPageNotAvailable();
    return;
  }
  // The installation id only when there is one, percent-encoded as every
  // other value (the system facts and the thread query come encoded).
  char iid[kShortTextSize] = {}, encodedId[kShortTextSize], rdf[kShortTextSize] = {};
  GetCurrentUserProfileString("Software", "IID", "", iid);
  EncodeQueryText(iid, encodedId);
  std::string data(8192, '\0');
  GetSystemInfoQuery(data.data());
  GetBugReportThreadQuery(rdf);
  std::string url(8192, '\0');
  FormatCut(url.data(), url.size(), "https://%s%s?software=Pursewell&version=%s&iid=%s&data=%s&rdf=%s&appbits=64", host,
            kBugPagePath, kProductVersion, encodedId, data.c_str(), rdf);
  OpenURL(url.c_str());
}

void OpenCompanyHomePage() {
  char url[kShortTextSize] = {};
  MakeWebPageURL(url, "+index");
  if (url[0])
    OpenURL(url);
  else
    ShowPageNotAvailable();
}

void OpenNewsletterCommand() {
  if (HasHost(kServiceProductWeb))
    OpenNewsletterPage();
  else
    ShowPageNotAvailable();
}

void ShareProductPageByTweet(const LMainWindow& window) {
  if (window.szProductPage[0]) ShareByTweet(window.szProductPage);
}

bool IsProductCommandAvailable(int command, const char* productPage) {
  if (const LMakerPage* page = FindMakerPage(command)) return HasHost(page->host);
  switch (command) {
    case kCmdNewsletter:
      return HasHost(kServiceProductWeb);
    case kCmdSendSuggestion:
    case kCmdSendBugReport:
      return HasHost(kServiceCompanyWeb);
    case kCmdCompanyHomePage:
      return HasCompanyHomePage();
    case kCmdInstallRelatedTools:
      return GetRelatedProgramCount() > 0;
    case kCmdCheckForUpdates:
      return HasHost(kServiceVersion);
    case kCmdToolbarSuite:
      return SuiteOffersOtherPrograms();
    case kCmdShareTwitter:
      return productPage && productPage[0] && HasHost(kServiceShare);
    case kCmdShareFacebook:  // the program has no application id with the network
    case kCmdShareLinkedIn:  // nor a page of its own on this one
      return false;
    default:
      return true;
  }
}

bool MakeProductPageURL(char out[kShortTextSize]) { return MakeServiceURL(kServiceProductWeb, kProductPagePath, out); }

void FillProductPage(LMainWindow& window) {
  char host[kShortTextSize];
  window.szProductPage[0] = '\0';
  if (GetHost(kServiceProductWeb, host))
    FormatCut(window.szProductPage, sizeof(window.szProductPage), "%s%s", host, kProductPagePath);
  EncodeQueryText(window.szProductPage, window.szEncodedProductPage);
}

// ---- The main window's product part around its life ----

bool MainDialog::IsPageCommandAvailable(int command) const { return IsProductCommandAvailable(command, szProductPage); }

void MainDialog::OnFrameCreated() {
  // The maker's notifications in the info bar, from the second run on.
  if (GetProfileInt("Settings", "Runs", 0) > 1) {
    LPushNotificationClient& client = GetPushNotificationClient();
    client.Attach(this);
    client.Start(kWorkerPriority);
  }
  // The start check of the run lock file (the crash-report offer).
  CheckAbnormalTermination(GetRunLockFile());
}

void MainDialog::OnFrameShown() {
  // The entry that reopened the program after the last session's end is
  // used up: it never stays behind to start the program at every login.
  if (IsProfileFlagSet("Settings", "MacLaunchAtLogin") || LaunchAtLoginAgentIsCurrent()) {
    if (!IsProfileFlagSet("Settings", "Thanks") && LaunchAtLoginAgentIsCurrent()) ShowThanksPage();
    RemoveLaunchAtLoginAgent();
    SetProfileString("Settings", "MacLaunchAtLogin", "0");
  }
  // The later thanks page for users of one particular web browser has no
  // counterpart here: the desktop's browser is not asked.
}

void MainDialog::OnThanksTimer() { OpenThanksForTheWeekPage(); }

void MainDialog::OnClosing() {
  // The notification client ends before the closing prompts.
  LPushNotificationClient& client = GetPushNotificationClient();
  client.StopAndWait();
  client.Attach(nullptr);
  RecordRunStatistics(this);
}

void MainDialog::OnFrameClosed() {
  // The desktop session ends while the program runs: it opens again at the
  // next login only when the user asked for that (Settings, Other page);
  // that start removes the entry again.
  if (bLoginEnding && IsProfileFlagSet("Settings", kReopenAtLoginKey) && InstallLaunchAtLoginAgent())
    SetProfileString("Settings", "MacLaunchAtLogin", "1");
  RemoveCrashMarkers();
}
