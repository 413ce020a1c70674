// The financial-institution operations that show windows: replacing the
// stored institutions by the directory's under a progress window, and the
// question that offers it when their connection data was changed outside the
// program.
#include "app/shell/LAccountServices.h"
#include "toolkit/LMessageBox.h"
#include "toolkit/LProgressDialog.h"

bool LFinancialInstitutionsTable::DownloadAndImport(LNativeView parentView) {
  auto download = GetAccountServices().downloadInstitutions;
  if (!download) {
    ShowMessageOk(parentView, kServiceNotAvailable, "Download Financial Institutions");
    return false;
  }
  if (!DiscardAll()) {
    ShowMessageOk(parentView, "The financial institutions could not be changed.",
                  "Download Financial Institutions");
    return false;
  }
  LProgressDialog progress("Download and Import Financial Institution Data");
  const bool shown = progress.Show(parentView);
  const int status = download(progress, *this);
  // The digest is stored whatever the download gave, so that what the table
  // now holds is what the program trusts.
  const bool stored = StoreUrlDigest();
  if (shown) progress.EndModal();
  return status == 0 && stored;
}

bool LFinancialInstitutionsTable::PromptRestore(LNativeView parentView) {
  if (!AskWithStyle(parentView, kAlertStyleWarning,
                    "The data required to connect to financial institutions was changed outside "
                    "Pursewell. This is a security risk.\nClick \"Restore Financial Institutions\" "
                    "to download the required connection data.",
                    "Financial Institution data corrupted", "Restore Financial Institutions", "Cancel"))
    return false;
  DownloadAndImport(parentView);
  return true;
}
