// The main window's Retrieve Transactions command: the institutions'
// integrity check, and the downloads (RunRetrieveTransactions) while the
// user goes to the account dialog to set up what was missing.
#include "app/kit/LQuestionPrompt.h"
#include "app/online/LInstitutionPrompts.h"
#include "app/online/LRetrieveTransactions.h"
#include "app/shell/MainDialogData.h"
#include "datastore/LAppTables.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"
#include "foundation/LPreferences.h"
#include "toolkit/LMessageBox.h"

void MainDialog::OnRetrieveTransactions() {
  if (!IsAccountSelected(this)) return;
  SetProfileString("Settings", "BubbleTipImportCount", "0");
  // Connection data changed outside the program is never used: the user
  // restores the institutions or the command ends; a restore that failed
  // ends it too.
  LFinancialInstitutionsTable institutions(profile.pStore);
  if (institutions.IsUrlDigestChanged() && !PromptRestoreInstitutions(institutions, hView)) return;
  char key[kShortTextSize];
  SNPrintf(key, sizeof key, "%d", nAccountID);
  while (RetrieveTransactions(key) && OnAccountInformation()) {
  }
}

bool MainDialog::RetrieveTransactions(const char* accountKey) {
  if (ParseInt64(accountKey) != nAccountID) return false;
  bool editAccount = false;
  RunWindow(RunRetrieveTransactions, 0, -1, nullptr, &editAccount);
  return editAccount;
}

bool MainDialog::AskSetUpOnlineField(const char* label) {
  char text[kShortTextSize];
  SNPrintf(text, sizeof text,
           "%s information has not been properly set up for this account.  Would you like to set this up now?", label);
  return AskWithStyle(hView, kAlertStyleWarning, text, "Financial institution needs to be set up", "Set Up Now", "No");
}
