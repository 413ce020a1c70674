// The shell's one service table (LShellServices.h): every entry empty until
// the program fills it in, and the start-up check that it did.
#include "app/shell/LShellServices.h"

#include <utility>

LShellServices g_shellServices;

std::string FindMissingShellServices(const LShellServices& s) {
  // Every entry of the table but the two empty by design. Each entry is one
  // function pointer, so the count keeps this list whole: an entry added to
  // the table and not here fails the build.
  const std::pair<const char*, bool> entries[] = {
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
  constexpr size_t kEmptyByDesign = 2;  // downloadInstitutions, runRelatedProgramsInstaller
  static_assert(sizeof(entries) / sizeof(entries[0]) + kEmptyByDesign == sizeof(LShellServices) / sizeof(void (*)()),
                "every entry of LShellServices is checked");
  std::string missing;
  for (const auto& [name, set] : entries) {
    if (set) continue;
    if (!missing.empty()) missing += ", ";
    missing += name;
  }
  return missing;
}
