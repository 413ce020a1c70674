// The shell's one service table (LShellServices.h): every entry empty until
// the program fills it in, and the start-up check that it did.
#include "app/shell/LShellServices.h"

#include <utility>

// Holds the single global table of function pointers through which the shell calls code it does
// not link, and works out which of those pointers are still null. The table is plain shared state:
// the program's start-up code writes the entries, and callers later read them straight from the
// global. The check takes a table by reference and neither reads the global nor changes anything,
// so it can be run on any table. It has to run after the entries are set and before the first call
// through one, since calling a null function pointer is undefined behaviour.
LShellServices g_shellServices;

// Each row pairs an entry's name with the result of its null test, taken when the function is
// called, so an entry set afterwards shows only in a new call. Rows follow the order of the table,
// toolkit part first, and that is also the order of the names returned. An optional entry left
// null is not reported, so its callers must test it themselves.
std::string FindMissingShellServices(const LShellServices& s) {
  // Every entry of the table but the four empty by design. Each entry is one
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
      // The shell's own.
      {"runTransactionDialog", s.runTransactionDialog != nullptr},
      {"runSplitTransactionsWindow", s.runSplitTransactionsWindow != nullptr},
      {"runPayeeDialog", s.runPayeeDialog != nullptr},
      {"runPayeesWindow", s.runPayeesWindow != nullptr},
      {"runCategoryDialog", s.runCategoryDialog != nullptr},
      {"runCategoriesWindow", s.runCategoriesWindow != nullptr},
      {"runImportDialog", s.runImportDialog != nullptr},
      {"runImportCSVFile", s.runImportCSVFile != nullptr},
      {"runInvestmentDialog", s.runInvestmentDialog != nullptr},
      {"runSecuritiesWindow", s.runSecuritiesWindow != nullptr},
      {"runScheduledTransactionsWindow", s.runScheduledTransactionsWindow != nullptr},
      {"runScheduledInvestmentsWindow", s.runScheduledInvestmentsWindow != nullptr},
      {"runScheduledTransactionDialog", s.runScheduledTransactionDialog != nullptr},
      {"runScheduledInvestmentDialog", s.runScheduledInvestmentDialog != nullptr},
      {"runBudgetsWindow", s.runBudgetsWindow != nullptr},
      {"runReconcileDialog", s.runReconcileDialog != nullptr},
      {"runRetrieveTransactions", s.runRetrieveTransactions != nullptr},
      {"runCategoryReport", s.runCategoryReport != nullptr},
      {"runPayeeReport", s.runPayeeReport != nullptr},
      {"runAccountActivityReport", s.runAccountActivityReport != nullptr},
      {"runBudgetReport", s.runBudgetReport != nullptr},
      {"closeReportConnection", s.closeReportConnection != nullptr},
      {"overBudget", s.overBudget != nullptr},
      {"runNewBudgetWizard", s.runNewBudgetWizard != nullptr},
      {"viewBudgetReport", s.viewBudgetReport != nullptr},
      {"runTextPrompt", s.runTextPrompt != nullptr},
      {"runLogin", s.runLogin != nullptr},
      {"runSettingsSheet", s.runSettingsSheet != nullptr},
      {"runChangePasswordDialog", s.runChangePasswordDialog != nullptr},
      {"runInstitutionDialog", s.runInstitutionDialog != nullptr},
      {"postDueSchedules", s.postDueSchedules != nullptr},
      {"registerThreadName", s.registerThreadName != nullptr},
      {"setThreadName", s.setThreadName != nullptr},
      {"checkInstallation", s.checkInstallation != nullptr},
      {"removeUserInstallation", s.removeUserInstallation != nullptr},
      {"makeKnowledgeBaseURL", s.makeKnowledgeBaseURL != nullptr},
  };
  // getShareAppId, runSuiteDialog, downloadInstitutions, runRelatedProgramsInstaller
  constexpr size_t kEmptyByDesign = 4;
  // With the 67 rows above and the 4 optional entries, the table must be exactly 71 pointers in
  // size. This holds only while the struct and its base contain nothing but function pointers: a
  // flag, a string or a virtual function would upset the division. Only the number is compared, so
  // each row must name and test the same member. To make an entry optional, remove its row and
  // raise kEmptyByDesign together.
  static_assert(sizeof(entries) / sizeof(entries[0]) + kEmptyByDesign == sizeof(LShellServices) / sizeof(void (*)()),
                "every entry of LShellServices is checked");
  std::string missing;
  // The loop does not stop at the first null entry, so one run reports all that are missing.
  for (const auto& [name, set] : entries) {
    if (set) continue;
    // The separator goes in before every name but the first: with getHost and runLogin null, the
    // result is "getHost, runLogin", with no comma at either end.
    if (!missing.empty()) missing += ", ";
    missing += name;
  }
  return missing;
}
