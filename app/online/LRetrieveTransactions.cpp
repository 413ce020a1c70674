// Retrieve Transactions, the window side (LRetrieveTransactions.h).
#include "app/online/LRetrieveTransactions.h"

#include <ctime>
#include <iterator>

#include "app/import/LImportDialog.h"
#include "app/kit/LDialogLayout.h"
#include "app/kit/LQuestionPrompt.h"
#include "app/online/LInstitutionPrompts.h"
#include "datastore/LFinancialInstitutionsTable.h"
#include "foundation/LFormat.h"
#include "toolkit/LMessageBox.h"

namespace {

constexpr int kIdPasswordPromptSeparator = 9501;

const LLayoutControl kPasswordPromptControls[] = {
    {kIdPasswordPromptText, LLayoutKind::kLabel, "Put your text here:", 18, 14, 444, 21},
    {kIdPasswordPromptInput, LLayoutKind::kText, nullptr, 18, 40, 444, 21, kLayoutPassword},
    {kIdPasswordPromptSeparator, LLayoutKind::kSeparator, nullptr, 18, 72, 444, 1},
};

const LLayoutTable kPasswordPromptLayout = {
    kPasswordPromptControls, std::size(kPasswordPromptControls), {88, 18, 362, 248}};

constexpr const char* kRetrieveTitle = "Retrieve Transactions";
// The help page on setting an account up for download (its Help button of
// the bank password prompt).
constexpr const char* kOnlineSetupHelpTopic = "onlinesetup";
constexpr const char* kNotWorking = "Financial institution is not working properly";

// The label of the value that keeps the download from being asked for.
const char* SetupLabel(int setup) {
  switch (setup) {
    case kOFXSetupNoInstitution:
      return "Financial institution";
    case kOFXSetupNoUserId:
      return "User ID";
    case kOFXSetupNoAccountNumber:
      return "Account Number";
    case kOFXSetupNoRoutingNumber:
      return "Routing Number";
    default:
      return nullptr;
  }
}

// The attempt with the connection it fills; the caller wipes it. True when
// the review of the statement received imported it.
bool Retrieve(const LShellWindowArgs& args, LOFXConnection& connection) {
  char key[kShortTextSize];
  SNPrintf(key, sizeof key, "%d", args.nAccount);
  LSecretText typed;
  for (;;) {
    const int setup = PrepareOFXDownload(args.pDocument->pStore, key, typed.text, time(nullptr), connection);
    if (setup == kOFXSetupReady) break;
    if (setup == kOFXSetupInstitutionsChanged) {
      // Changed while the account dialog was open, or never offered: the
      // same restore as the command's, and nothing sent without it.
      LFinancialInstitutionsTable institutions(args.pDocument->pStore);
      if (!PromptRestoreInstitutions(institutions, args.hParent)) return false;
      continue;
    }
    if (setup == kOFXSetupNoPassword) {
      // An empty answer asks again; Cancel sends nothing.
      if (!PromptForPassword(typed.text, kRetrieveTitle, args.hParent,
                             "Enter the password to access your bank account:", kOnlineSetupHelpTopic))
        return false;
      continue;
    }
    const char* label = SetupLabel(setup);
    if (label && args.fnAskSetUpOnlineField && args.pEditAccount)
      *args.pEditAccount = args.fnAskSetUpOnlineField(label);
    return false;
  }

  LOFXDownloadProgress progress(&connection);
  progress.Run(args.hParent);
  // The request (with the password) is not needed any more.
  WipeString(connection.strRequest);
  WipeSecret(connection.info.szPassword, sizeof connection.info.szPassword);
  switch (progress.nResult) {
    case kTaskStopped:
      return false;
    case kTaskDone:
      break;
    default: {
      char text[kShortTextSize * 2];
      SNPrintf(text, sizeof text,
               "Your financial institution information is not working properly at this time.  Would you like "
               "to edit this now?%s%s",
               connection.szFailure[0] ? "\n\n" : "", connection.szFailure);
      const bool edit = AskWithStyle(args.hParent, kAlertStyleWarning, text, kNotWorking, "Yes", "No");
      if (args.pEditAccount) *args.pEditAccount = edit;
      return false;
    }
  }
  if (connection.nStatusCode != 0) {
    char text[kShortTextSize];
    GetOFXSignonErrorText(connection, text);
    LMessageBox box(args.hParent, text, kNotWorking);
    box.style = kAlertStyleCritical;
    box.Show();
    return false;
  }
  // The reply goes to the account's import review, which takes the text
  // over; the main window refreshes when the review imported. What it
  // wrote is told as a file import's is.
  LImportOutcome outcome;
  if (!RunStatementReview(args.pDocument, args.hParent, args.nAccount, connection.strResponse, &outcome)) return false;
  TellImportOutcome(args.hParent, kRetrieveTitle, outcome, args.fnShowDates);
  return true;
}

}  // namespace

void PasswordPromptDialogLayout(LWindow* w, int x, int y, bool withButtons) {
  CreateLayoutTable(w, x, y, withButtons, kPasswordPromptLayout);
}

LPasswordPromptDialog::LPasswordPromptDialog(char* password, const char* title, const char* prompt,
                                             const char* helpTopic)
    : pPassword(password), pTitle(title ? title : ""), pPrompt(prompt), pHelpTopic(helpTopic) {}

void LPasswordPromptDialog::OnInitDialog() {
  SetTitle(pTitle);
  char text[kShortTextSize];
  if (pPrompt)
    CopyStringBounded(text, pPrompt, sizeof text);
  else
    SNPrintf(text, sizeof text, "%s:", pTitle);
  SetControlText(kIdPasswordPromptText, text);
  SetControlText(kIdPasswordPromptInput, pPassword);
  FocusControl(kIdPasswordPromptInput);
  ShowControl(kCmdHelp, pHelpTopic != nullptr);
}

bool LPasswordPromptDialog::OnOK() {
  GetControlText(kIdPasswordPromptInput, pPassword, kShortTextSize);
  return true;
}

void LPasswordPromptDialog::OnHelp() { OpenWindowHelpTopic(pHelpTopic ? pHelpTopic : "index"); }

bool PromptForPassword(char password[kShortTextSize], const char* title, LNativeView owner, const char* prompt,
                       const char* helpTopic) {
  // The dialog writes a copy, so that Cancel leaves the caller's text alone.
  LSecretText typed;
  CopyStringBounded(typed.text, password, sizeof typed.text);
  LPasswordPromptDialog dialog(typed.text, title, prompt, helpTopic);
  LDialogGenData data;
  data.Init("Enter your password", 480, 125, PasswordPromptDialogLayout, true);
  if (!dialog.DoModalFromGenData(owner, &data)) return false;
  CopyStringBounded(password, typed.text, kShortTextSize);
  return true;
}

LOFXDownloadProgress::LOFXDownloadProgress(LOFXConnection* connection)
    : LProgressDialog(kRetrieveTitle), pConnection(connection) {}

bool LOFXDownloadProgress::RunOperation() {
  nResult = PostOFXRequest(*this, *pConnection);
  return true;
}

LTaskResult LOFXDownloadProgress::RunTask() {
  RunOperation();
  return nResult;
}

bool RunRetrieveTransactions(const LShellWindowArgs& args) {
  LOFXConnection connection;
  const bool changed = Retrieve(args, connection);
  WipeOFXConnection(connection);
  return changed;
}
