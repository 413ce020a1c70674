// The financial-institution operations that show windows
// (LInstitutionPrompts.h).
#include "app/online/LInstitutionPrompts.h"

#include <string>

#include "app/kit/LQuestionPrompt.h"
#include "app/online/LInstitutionDirectory.h"
#include "toolkit/LMessageBox.h"
#include "toolkit/LProgressDialog.h"

namespace {

constexpr const char* kChangedHeading = "Financial Institution data corrupted";
// Why a book the user trusts may ask too: the addresses are checked with a
// key of this computer's user account (LInstitutionKey.h).
constexpr const char* kKeyNote =
    "\nPursewell checks these addresses with a key kept on this computer, outside the data file: a backup of "
    "your own data restored on another computer (or data last used by an earlier version of Pursewell) asks this "
    "once.";

LInstitutionDownload g_testDownload = nullptr;  // SetInstitutionDownloadForTesting's

// The download of this copy: a test's, the directory's when the build names
// one, else none.
LInstitutionDownload InstitutionDownload() {
  if (g_testDownload) return g_testDownload;
  return *GetInstitutionDirectoryURL() ? RestoreFinancialInstitutions : nullptr;
}

}  // namespace

void SetInstitutionDownloadForTesting(LInstitutionDownload download) { g_testDownload = download; }

bool CanDownloadInstitutions() { return InstitutionDownload() != nullptr; }

bool DownloadAndImportInstitutions(LFinancialInstitutionsTable& institutions, LNativeView parentView) {
  // Empty by design in a copy without a directory address, which offers
  // no download.
  const LInstitutionDownload download = InstitutionDownload();
  if (!download) return false;
  // The service reads the whole directory before it replaces anything, so
  // that a failed or stopped download leaves the institutions as they were.
  LProgressDialog progress("Download and Import Financial Institution Data");
  const bool shown = progress.Show(parentView);
  const LTaskResult status = download(progress, institutions);
  if (shown) progress.EndModal();
  return status == kTaskDone;
}

bool PromptRestoreInstitutions(LFinancialInstitutionsTable& institutions, LNativeView parentView) {
  if (!CanDownloadInstitutions()) {
    const std::string text =
        std::string(
            "The data required to connect to financial institutions was changed outside Pursewell. This is "
            "a security risk, so Pursewell connects to none of them.\nTo go on, choose \"Add new Financial "
            "Institution\" in the account's online access settings (File > Account Information) and enter "
            "your bank's connection details again: the changed institutions are then removed.") +
        kKeyNote;
    LMessageBox box(parentView, text.c_str(), kChangedHeading);
    box.style = kAlertStyleWarning;
    box.Show();
    return false;
  }
  const std::string question = std::string(
                                   "The data required to connect to financial institutions was changed outside "
                                   "Pursewell. This is a security risk.\nClick \"Restore Financial Institutions\" "
                                   "to download the required connection data.") +
                               kKeyNote;
  if (!AskWithStyle(parentView, kAlertStyleWarning, question.c_str(), kChangedHeading, "Restore Financial Institutions",
                    "Cancel"))
    return false;
  // Only a restore that took leaves data fit to connect with.
  return DownloadAndImportInstitutions(institutions, parentView) && !institutions.IsUrlDigestChanged();
}
