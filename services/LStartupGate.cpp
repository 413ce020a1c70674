// The start-up gate, the thanks pages, the run statistics and the crash
// markers around the main window (LStartupGate.h).
#include "services/LStartupGate.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/LClock.h"
#include "foundation/LDateTime.h"
#include "foundation/LPreferences.h"
#include "foundation/LProcess.h"
#include "foundation/LSystemUtils.h"
#include "platform/PlatformFolders.h"
#include "services/LClosingPrompts.h"
#include "services/LCrashDetection.h"
#include "services/LLaunchAgents.h"
#include "services/LServiceEndpoints.h"
#include "services/LServiceWindows.h"
#include "services/LUsageCounts.h"
#include "services/LVersionCheck.h"
#include "services/LWebLinks.h"
#include "toolkit/LMessageBox.h"
#include "toolkit/frame/LMainWindow.h"

namespace {

// Decides at start-up whether the program may run, then opens the thanks pages, schedules a survey
// start and records run times at later points of the window's life. RunStartupGate goes from the
// system version to the update check to the survey schedule, and the first refusal ends the start.
// What has to last between runs is kept as text in the user's preferences, mostly as flags that
// make a step happen once. ShowThanksPage and HandleSurveySchedule work as a pair across two
// starts: one schedules a "-surveysched" launch, the other recognises it.
bool gScheduledLaunch = false;  // set by the gate for a scheduled launch

time_t Now() { return StartupGateNow(); }

// Goes through text, so times and totals are not limited to an int. A missing or non-numeric value
// reads as 0, which the callers take as "long ago" or "nothing yet".
long long GetProfileInt64(const char* section, const char* key) {
  char text[kShortTextSize];
  GetCurrentUserProfileString(section, key, "", text);
  return std::strtoll(text, nullptr, 10);
}

void SetProfileInt64(const char* section, const char* key, long long value) {
  // The longest 64-bit value takes 20 characters with its sign, so nothing is cut here.
  char text[32];
  FormatCut(text, sizeof(text), "%lld", value);
  SetProfileString(section, key, text);
}

// Matches the whole argument exactly. An index past the end or a null entry gives false, so
// callers need not check the count first.
bool StoredArgumentIs(int index, const char* text) {
  return GetStoredArgumentCount() > index && GetStoredArguments()[index] &&
         std::strcmp(GetStoredArguments()[index], text) == 0;
}

// The maker's page on a host with the query parameters; false when the host
// is not configured (then nothing is opened and nothing connects).
bool MakeQueryPage(LServiceHost host, const char* path, LString* url) {
  char name[kShortTextSize] = {};
  // An empty name counts as not configured too. The caller's url is untouched in both cases.
  if (!GetServiceHost(host, name) || !name[0]) return false;
  url->Assign("https://");
  url->Append(name);
  url->Append(path);
  // The query is started here because ShowThanksPage appends further "&name=value" parts to the
  // result.
  AppendProductQuery(*url);
  AppendUsageParameters(*url);
  return true;
}

}  // namespace

time_t StartupGateNow() { return ClockNow(); }

void FormatCut(char* out, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // Terminates the text for any size above zero. The length is not reported, so a caller cannot
  // tell that its text was cut.
  std::vsnprintf(out, size, format, args);
  va_end(args);
}

bool IsProfileFlagSet(const char* section, const char* key) {
  char text[kShortTextSize];
  GetCurrentUserProfileString(section, key, "", text);
  // Only the first character counts: "0" and "0.5" read as unset, while "no" reads as set.
  return text[0] != '\0' && text[0] != '0';
}

void DeleteProfileValueAndSecret(const char* section, const char* key) {
  DeleteProfileValue(kPreferenceCurrentUser, section, key);
  std::string twin = std::string("__") + (key ? key : "");
  DeleteProfileValue(kPreferenceCurrentUser, section, twin.c_str());
}

bool IsScheduledLaunch() { return gScheduledLaunch; }

// Looks only at the argument right after the program's path, whereas HandleSurveySchedule finds
// "-surveysched" at any later position.
bool IsScheduledPromptLaunch() { return StoredArgumentIs(1, "-sevendays") || StoredArgumentIs(1, "-surveysched"); }

bool RunStartupGate(LMainWindow*) {
  if (StoredArgumentIs(1, "-scheduled_launch")) gScheduledLaunch = true;
  uint8_t major = 0, minor = 0, patch = 0;
  GetOSVersion(&major, &minor, &patch);
  // 10.8 and older are refused; 10.9 passes by its minor number, and 11.0 by its major number. The
  // message below names the same limit, so the two change together.
  if (major < 10 || (major == 10 && minor <= 8)) {
    char text[kShortTextSize];
    FormatCut(text, sizeof(text), "%s requires OS X version %d.%d or later.", "Pursewell", 10, 9);
    LMessageBox box(nullptr, text, "Unsupported macOS version");
    box.style = kAlertStyleCritical;
    CopyStringBounded(box.button1, "Quit", sizeof(box.button1));
    box.Show();
    return false;
  }
  // The flag is deleted only after the check has passed. A refused start keeps it, so the next
  // start meets the same requirement.
  if (!CheckVersionAndPromptUpdate(IsProfileFlagSet("Settings", "OSCheckRequired"))) return false;
  DeleteProfileValueAndSecret("Settings", "OSCheckRequired");
  BringApplicationToFront();
  bool surveyShown = false;
  // The answer is inverted: HandleSurveySchedule returns true to end the program, the gate returns
  // false for that.
  return !HandleSurveySchedule(&surveyShown);
}

bool CheckVersionAndPromptUpdate(bool osCheckRequired) {
  uint8_t major = 0, minor = 0, patch = 0;
  GetOSVersion(&major, &minor, &patch);
  // One number for each system version: 15.1 gives 1501 and 10.15 gives 1015. "OSCheck" stores it
  // to remember which system was last checked.
  const int code = major * 100 + minor;
  const time_t now = Now();
  const time_t build = GetBuildDate();
  // Read before it is deleted, so one crash leads to at most one extra check.
  const bool afterCrash = IsProfileFlagSet("Settings", "VersionCheckAfterCrash");
  DeleteProfileValueAndSecret("Settings", "VersionCheckAfterCrash");
  bool check = false;
  // 2419200 seconds are 28 days. After a crash the check is made if the build is over six months
  // old or the last crash check over 28 days ago; with none stored, the time reads 0 and
  // qualifies.
  if (afterCrash && (now > AddMonths(&build, 6) || GetProfileInt64("Settings", "LastCrashCheck") < now - 2419200)) {
    SetProfileInt64("Settings", "LastCrashCheck", now);
    check = true;
  }
  if (!check) {
    // Without a crash, a build younger than 18 months is never checked, and an older one only
    // until "OSCheck" holds the current system's code.
    if (now < AddMonths(&build, 18)) return true;
    if (GetProfileInt("Settings", "OSCheck", -1) == code) return true;
  }
  // The flag alone is not enough: on 15.x the update stays optional, from 16 on it is required.
  const bool required = osCheckRequired && major > 15;
  const time_t release = GetSystemReleaseDate();
  if (!required && now >= AddMonths(&release, 60)) return true;
  double newest = 0;
  const LTaskResult result = GetLatestVersionSilently(&newest);
  // A stopped fetch ends the program, a failed one lets it start, so a missing connection does not
  // lock the user out. Neither writes "OSCheck".
  if (result == kTaskStopped) return false;
  if (result == kTaskFailed) return true;
  // An equal version counts as current. Storing the code silences the routine check until the
  // system version changes.
  if (!(kOwnVersionNumber < newest)) {
    SetProfileInt("Settings", "OSCheck", code);
    return true;
  }
  char host[kShortTextSize] = {};
  GetServiceHost(kServiceProductWeb, host);
  auto openProductPage = [&] {
    char url[kShortTextSize];
    if (!host[0]) return;
    FormatCut(url, sizeof(url), "https://%s/personalfinance/index.html", host);
    OpenURL(url);
  };
  if (required) {
    char text[1024];
    FormatCut(text, sizeof(text),
              "This version of %s (v %s) will only work on macOS %s or earlier. A newer version is available "
              "for download on %s.",
              "Pursewell Personal Finance Software", kProductVersion, "15.1", host);
    if (AskTwoButtonsFirst(nullptr, text, "Updated Version Required", "Get New Version", "Cancel")) openProductPage();
    // Ends the program whichever button was chosen, and leaves "OSCheck" unwritten.
    return false;
  }
  // Stored before the question, so after "Maybe later" the routine check does not ask again on
  // this system version. The disabled flag below silences only this optional prompt.
  SetProfileInt("Settings", "OSCheck", code);
  if (IsProfileFlagSet("Settings", "PromptUpdateDisabled")) return true;
  LString text("New features and bug fixes have been added to Pursewell.\n\nDownload the new version from ");
  text.Append(host);
  text.Append(".");
  if (AskTwoButtonsFirst(nullptr, text.c_str(), "Updated Version Available", "Get New Version", "Maybe later")) {
    openProductPage();
    return false;
  }
  return true;
}

bool HandleSurveySchedule(bool* surveyShown) {
  *surveyShown = false;
  bool asked = false;
  for (int i = 1; i < GetStoredArgumentCount(); ++i) asked = asked || StoredArgumentIs(i, "-surveysched");
  if (GetStoredArgumentCount() < 2 || !asked) return false;
  // Set here as well, so IsScheduledLaunch is also true for a survey start.
  gScheduledLaunch = true;
  // The timer has done its work: it never starts the program again.
  RemoveScheduledLaunch("LikeSurvey");
  if (!IsSurveyAvailable()) {
    // Its hosts were turned off since: nothing to show, and the start ends.
    DeleteProfileValueAndSecret("Software", "ShowSurveyNow");
    return true;
  }
  if (IsProfileFlagSet("Software", "ShowSurveyNow")) {
    // Passes the request on through "ShowSurvey" and ends this start without running the survey
    // itself.
    SetProfileString("Software", "ShowSurvey", "1");
    return true;
  }
  *surveyShown = true;
  if (RunRateSurvey()) {
    // The program runs as if started normally: the first argument goes.
    std::vector<char*> rest(GetStoredArguments() + 1, GetStoredArguments() + GetStoredArgumentCount());
    // {program, "-surveysched"} becomes {"-surveysched"}. At index 0 the argument is no longer
    // seen by IsScheduledPromptLaunch or by the loop above, which both begin at 1.
    StoreProgramArguments(static_cast<int>(rest.size()), rest.data());
    return false;
  }
  SetProfileString("Software", "ShowSurvey", "0");
  return true;
}

bool RunRateSurvey() {
  // Cancels a pending start here too, so a survey opened by another route is not followed by the
  // scheduled one.
  RemoveScheduledLaunch("LikeSurvey");
  return RunSurveyWizard();
}

void OpenThanksForTheWeekPage() {
  if (IsProfileFlagSet("Settings", "ThanksWeekShown")) return;
  const long long now = Now();
  const long long installed = GetProfileInt64("Settings", "InstallDate");
  // Open only from 7 days (604800 seconds) up to 14 days (1209600) after the install. A missing
  // install date reads 0 and falls past the end, so no page opens.
  if (now < installed + 604800 || now >= installed + 1209600 || IsScheduledPromptLaunch()) return;
  // Marked before the address is built, so the one chance is used up even when the host is not
  // configured.
  SetProfileString("Settings", "ThanksWeekShown", "1");
  LString url;
  if (!MakeQueryPage(kServiceProductWeb, "/software/thanksfortheweek.html", &url)) return;
  AppendRefDataParameter(url);
  OpenURL(url.c_str());
}

void ShowThanksPage() {
  if (IsProfileFlagSet("Settings", "Thanks")) return;
  SetProfileString("Settings", "Thanks", "1");
  LString url;
  if (MakeQueryPage(kServiceCompanyWeb, "/software/thanks.html", &url)) {
    char text[64];
    int firstRun = GetProfileInt("Settings", "FirstRunDurationSeconds", 0);
    // Zero means no first run was recorded, and the parameter is left out; "active10s" below is
    // sent even when it is 0.
    if (firstRun > 0) {
      FormatCut(text, sizeof(text), "&secsfr=%d", firstRun);
      url.Append(text);
    }
    FormatCut(text, sizeof(text), "&active10s=%d", GetProfileInt("Settings", "FirstRunActive10sec", 0));
    url.Append(text);
    AppendRefDataParameter(url);
    OpenURL(url.c_str());
  }
  // The survey start is scheduled only when the survey can do its job.
  if (!IsSurveyAvailable() || !IsSplitTestOn("FG5h")) return;
  const time_t now = Now();
  // A build up to 21 days old draws with 2, an older one with 10.
  const time_t d = GetBuildDate() >= now - 1814399 ? 2 : 10;
  // The clock serves as the dice: one second in d goes on. With d = 10, 1005 stops here; 1000
  // gives q = 100, even, a start in 45 seconds; 1010 gives q = 101, odd, a start in two days.
  if (now % d != 0) return;
  const time_t q = now / d;
  time_t when = now + 45;
  if (q % 2 != 0)
    when = now + 172800;
  else
    SetProfileString("Software", "ShowSurveyNow", "1");
  // The prompt's scheduled start is a one-off timer.
  LLaunchSchedule once;
  once.bOnce = true;
  // The name must stay the one RemoveScheduledLaunch is given, and the argument the one
  // HandleSurveySchedule looks for.
  ScheduleLaunch(once, "LikeSurvey", PlatformExecutablePath().c_str(), "-surveysched", when);
}

bool LaunchAtLoginAgentIsCurrent() {
  char path[kShortTextSize];
  GetLaunchAtLoginPath(path);
  return IsLaunchAgentPlistCurrent(path);
}

bool InstallLaunchAtLoginAgent() {
  char folder[kShortTextSize], path[kShortTextSize];
  GetLaunchAgentsFolder(folder);
  GetLaunchAtLoginPath(path);
  return WriteLaunchAgentPlist(folder, path);
}

bool RemoveLaunchAtLoginAgent() { return RemoveLaunchAtLogin(); }

void RecordRunStatistics(LMainWindow* window) {
  // Without a window or a start time the durations are skipped, but the usage counts are still
  // saved at the end.
  if (window && window->tStartTime > 0) {
    double elapsed = difftime(Now(), window->tStartTime);
    // A clock set back during the run would otherwise take minutes off the total.
    if (elapsed < 0) elapsed = 0;
    if (GetProfileInt("Settings", "FirstRunDurationSeconds", 0) == 0)
      SetProfileInt64("Settings", "FirstRunDurationSeconds", static_cast<long long>(elapsed));
    long long minutes = GetProfileInt64("Settings", "MinutesRunSinceLastInstall");
    // Rounds to the nearest minute: 29 seconds add 0, 30 add 1 and 90 add 2.
    SetProfileInt64("Settings", "MinutesRunSinceLastInstall", minutes + static_cast<long long>((elapsed + 30) / 60));
  }
  if (window && !window->bSkipClosingPrompts) RunClosingPrompts(window, window->hView);
  SaveUsageCounts();
}

void RemoveCrashMarkers() { RemoveRunLockFile(); }
