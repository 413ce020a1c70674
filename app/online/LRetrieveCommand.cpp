// The main window's Retrieve Transactions command (LRetrieveCommand.h): the
// institutions' integrity check, and the downloads (run by the caller) while
// the user goes to the account dialog to set up what was missing.
#include "app/online/LRetrieveCommand.h"

#include "app/kit/LQuestionPrompt.h"
#include "app/online/LInstitutionPrompts.h"
#include "datastore/LFinancialInstitutionsTable.h"
#include "foundation/LFormat.h"
#include "foundation/LPreferences.h"
#include "toolkit/LMessageBox.h"

void RunRetrieveTransactionsCommand(const LRetrieveCommandArgs& args) {
  SetProfileString("Settings", "BubbleTipImportCount", "0");
  // Connection data changed outside the program is never used: the user
  // restores the institutions or the command ends; a restore that failed
  // ends it too.
  LFinancialInstitutionsTable institutions(args.pDocument->pStore);
  if (institutions.IsUrlDigestChanged() && !PromptRestoreInstitutions(institutions, args.hParent)) return;
  char key[kShortTextSize];
  SNPrintf(key, sizeof key, "%d", args.nAccount);
  while (args.fnRetrieve(key) && args.fnEditAccount()) {
  }
}

bool AskSetUpOnlineField(LNativeView parent, const char* label) {
  char text[kShortTextSize];
  SNPrintf(text, sizeof text,
           "%s information has not been properly set up for this account.  Would you like to set this up now?", label);
  return AskWithStyle(parent, kAlertStyleWarning, text, "Financial institution needs to be set up", "Set Up Now", "No");
}
