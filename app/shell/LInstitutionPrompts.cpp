// The financial-institution operations that show windows
// (LInstitutionPrompts.h).
#include "app/shell/LInstitutionPrompts.h"

#include "app/shell/LShellPrompts.h"
#include "app/shell/LShellServices.h"
#include "toolkit/LMessageBox.h"
#include "toolkit/LProgressDialog.h"

// Swaps the stored institutions for downloaded ones; PromptRestoreInstitutions puts a warning
// question in front of the same path. The service is checked before anything is discarded, so
// without one the table is left alone. After that the order is discard, download, store the
// digest, close the progress window. Success needs both a download status of 0 and a stored
// digest.
bool DownloadAndImportInstitutions(LFinancialInstitutionsTable& institutions, LNativeView parentView) {
  auto download = g_shellServices.downloadInstitutions;
  if (!download) {
    ShowMessageOk(parentView, kCommandNotAvailable, "Download Financial Institutions");
    return false;
  }
  if (!institutions.DiscardAll()) {
    ShowMessageOk(parentView, "The financial institutions could not be changed.",
                  "Download Financial Institutions");
    return false;
  }
  LProgressDialog progress("Download and Import Financial Institution Data");
  const bool shown = progress.Show(parentView);
  const int status = download(progress, institutions);
  // The digest is stored whatever the download gave, so that what the table
  // now holds is what the program trusts.
  const bool stored = institutions.StoreUrlDigest();
  // The download runs even when Show returned false, and then there is no window to end.
  if (shown) progress.EndModal();
  return status == 0 && stored;
}

bool PromptRestoreInstitutions(LFinancialInstitutionsTable& institutions, LNativeView parentView) {
  if (!AskWithStyle(parentView, kAlertStyleWarning,
                    "The data required to connect to financial institutions was changed outside "
                    "Pursewell. This is a security risk.\nClick \"Restore Financial Institutions\" "
                    "to download the required connection data.",
                    "Financial Institution data corrupted", "Restore Financial Institutions", "Cancel"))
    return false;
  // The outcome is dropped: true tells the caller only that the user agreed, not that the download
  // worked.
  DownloadAndImportInstitutions(institutions, parentView);
  return true;
}
