// The first-run account set-up (LFirstRunSetup.h).
#include "app/shell/LFirstRunSetup.h"

#include <cstring>

#include "app/kit/LQuestionPrompt.h"
#include "app/settings/LPasswordDialogs.h"
#include "app/shell/LAccountDialog.h"
#include "datastore/LAccountsTable.h"
#include "datastore/LFinancialInstitutionsTable.h"
#include "toolkit/LMessageBox.h"
#include "toolkit/LOptionDialog.h"

namespace {

// Takes a new user through three steps in a fixed order: drop the built-in institutions outside
// the United States, set up accounts, recommend a password. RunFirstRunSetup drives them. Its
// account step runs only when AskFirstRunSetupChoice returns kSetupChoiceAccounts, and then hands
// each default name to OfferDefaultAccountSetup before offering further accounts. A declined or
// failed step does not stop the later ones, and only an account dialog that returned true makes
// the result true.
constexpr const char* kSetupHeading = "Set Up Pursewell";

// The table is handed to the dialog without a count, so the row of null texts must stay last to
// mark its end.
const LOptionDialogOption kSetupChoices[] = {
    {kSetupChoiceAccounts, "Set Up Accounts",
     "Enter the starting balance and other details for your existing accounts."},
    {kSetupChoiceDefaults, "Use Default Accounts",
     "You can edit the account details later in the Account Information screen for each account."},
    {0, nullptr, nullptr},
};

// The template's accounts, in the order they are offered.
constexpr const char* kDefaultAccounts[] = {"Checking Account", "Savings Account", "Credit Card"};

}  // namespace

int AskFirstRunSetupChoice(LNativeView parentView) {
  LOptionDialog dialog(parentView, kSetupHeading, "", "", kSetupChoices, 0, 0);
  return dialog.Run();
}

bool OfferDefaultAccountSetup(LProfile* document, LNativeView parentView, const char* accountName) {
  char question[kShortTextSize];
  // The same name fills the question and finds the account below, so rewording an entry of
  // kDefaultAccounts changes the lookup too.
  SNPrintf(question, sizeof question, "Do you have a %s that you would like to manage?", accountName);
  if (!AskTwoButtonsFirst(parentView, question, kSetupHeading, "Set Up Account", "Use Default Account")) return false;
  // A template account renamed or deleted before is not found: the dialog
  // then adds a new one.
  char key[kShortTextSize];
  LAccountsTable(document->pStore).FindIdByName(accountName, key);
  LAccountDialog dialog(document, key[0] ? key : "0", kAccountTypeChecking);
  return dialog.Run(parentView);
}

bool RunFirstRunSetup(LProfile* document, LNativeView parentView) {
  // 1. The built-in institutions serve the United States only.
  char country[kShortTextSize];
  GetLocaleCountryCode(country);
  // Only the first two characters are compared, and an empty code differs from US, so it discards
  // the institutions as well. For US the test stops early and DiscardAll is not called.
  if (std::strncmp(country, "US", 2) != 0 && !LFinancialInstitutionsTable(document->pStore).DiscardAll())
    ShowMessageOk(parentView, "The financial institutions could not be changed.", kSetupHeading);

  bool result = false;
  // 2. The accounts.
  if (AskFirstRunSetupChoice(parentView) == kSetupChoiceAccounts) {
    for (const char* name : kDefaultAccounts)
      if (OfferDefaultAccountSetup(document, parentView, name)) result = true;
    const char* question = "Do you want to add an additional account?";
    // A cancelled account dialog comes back to this question; only declining the question ends the
    // loop.
    while (AskTwoButtonsFirst(parentView, question, kSetupHeading, "Set Up Account", "No Thanks")) {
      LAccountDialog dialog(document, "0", kAccountTypeChecking);
      if (dialog.Run(parentView)) result = true;
      question = "Do you want to add another additional account?";
    }
  }

  // 3. The password recommendation, in every case.
  if (AskWithStyle(parentView, kAlertStyleWarning,
                   "To protect your financial information from unauthorized access, we strongly "
                   "recommend you set up a password for Pursewell.\nYou can always remove or "
                   "change the password later.",
                   "Pursewell Security - Password", "Secure Pursewell", "No Thanks"))
    RunChangePasswordDialog(document, parentView);
  return result;
}
