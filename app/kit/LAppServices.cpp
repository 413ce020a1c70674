// The application's one service table (LAppServices.h): every entry empty
// until the program fills it in, and the start-up check that it did.
#include "app/kit/LAppServices.h"

#include <utility>

LAppServices g_appServices;

std::string FindMissingAppServices(const LAppServices& s) {
  // Every entry of the table but the two empty by design. Each entry is one
  // function pointer, so the count keeps this list whole: an entry added to
  // the table and not here fails the build.
  const std::pair<const char*, bool> entries[] = {
      // The toolkit's part, the product services.
      {"getHost", s.getHost != nullptr},
      {"appendProductQuery", s.appendProductQuery != nullptr},
      {"appendUsageParameters", s.appendUsageParameters != nullptr},
      {"appendRefDataParameter", s.appendRefDataParameter != nullptr},
      {"getInstallationId", s.getInstallationId != nullptr},
      {"getSystemInfoQuery", s.getSystemInfoQuery != nullptr},
      {"getBugReportThreadQuery", s.getBugReportThreadQuery != nullptr},
      {"makeWebPageURL", s.makeWebPageURL != nullptr},
      {"openNewsletterPage", s.openNewsletterPage != nullptr},
      {"openHelpTopic", s.openHelpTopic != nullptr},
      {"shareByTweet", s.shareByTweet != nullptr},
      {"runRelatedToolsWizard", s.runRelatedToolsWizard != nullptr},
      {"hasRelatedTools", s.hasRelatedTools != nullptr},
      {"checkForUpdates", s.checkForUpdates != nullptr},
      {"runRateSurvey", s.runRateSurvey != nullptr},
      {"isSurveyAvailable", s.isSurveyAvailable != nullptr},
      {"getLatestVersion", s.getLatestVersion != nullptr},
      {"isSplitTestOn", s.isSplitTestOn != nullptr},
      {"scheduleLaunch", s.scheduleLaunch != nullptr},
      {"removeScheduledLaunch", s.removeScheduledLaunch != nullptr},
      {"isLaunchAtLoginCurrent", s.isLaunchAtLoginCurrent != nullptr},
      {"installLaunchAtLogin", s.installLaunchAtLogin != nullptr},
      {"removeLaunchAtLogin", s.removeLaunchAtLogin != nullptr},
      {"loadUsageCounts", s.loadUsageCounts != nullptr},
      {"saveUsageCounts", s.saveUsageCounts != nullptr},
      {"runClosingPrompts", s.runClosingPrompts != nullptr},
      {"startCrashDetection", s.startCrashDetection != nullptr},
      {"removeCrashMarkers", s.removeCrashMarkers != nullptr},
      {"startPushClient", s.startPushClient != nullptr},
      {"stopPushClient", s.stopPushClient != nullptr},
      {"pushClientCommand", s.pushClientCommand != nullptr},
      // What the application's folders ask of those above them.
      {"overBudget", s.overBudget != nullptr},
      {"viewBudgetReport", s.viewBudgetReport != nullptr},
  };
  // getShareAppId, runSuiteDialog
  constexpr size_t kEmptyByDesign = 2;
  static_assert(sizeof(entries) / sizeof(entries[0]) + kEmptyByDesign == sizeof(LAppServices) / sizeof(void (*)()),
                "every entry of LAppServices is checked");
  std::string missing;
  for (const auto& [name, set] : entries) {
    if (set) continue;
    if (!missing.empty()) missing += ", ";
    missing += name;
  }
  return missing;
}
