// Retrieve Transactions, the window side: the bank-password prompt, the
// progress window that posts the statement request, the answers to a
// refused sign-on or a failed connection, and the hand-over of an accepted
// statement to the import review (app/import). What is sent and read is
// LOFXDownload.h; the command's loop over the account dialog is the main
// window's (MainDialog::OnRetrieveTransactions).
#pragma once

#include "app/online/LOFXDownload.h"
#include "app/kit/LShellWindowArgs.h"
#include "toolkit/LDialog.h"
#include "toolkit/LProgressDialog.h"

// Controls of the password prompt.
constexpr int kIdPasswordPromptText = 101;
constexpr int kIdPasswordPromptInput = 102;

class LPasswordPromptDialog : public LDialog {
 public:
  // The texts are kept as pointers: they must live as long as the dialog.
  LPasswordPromptDialog(char* password, const char* title, const char* prompt, const char* helpTopic);

  void OnInitDialog() override;
  bool OnOK() override;
  void OnHelp() override;

  char* pPassword;         // 260 bytes: the text offered, then the password typed
  const char* pTitle;      // the window title
  const char* pPrompt;     // null: the title followed by ':'
  const char* pHelpTopic;  // null: no Help button
};

// The prompt's controls at the layout origin.
void PasswordPromptDialogLayout(LWindow* dialog, int x, int y, bool withButtons);

// Runs the prompt over the owner view: true on OK with the typed password
// (at most 259 bytes) in the buffer; Cancel leaves the buffer as it was.
bool PromptForPassword(char password[kShortTextSize], const char* title, LNativeView owner, const char* prompt,
                       const char* helpTopic);

// The progress window of one download: stoppable, it posts the connection's
// request with itself as the task context.
class LOFXDownloadProgress : public LProgressDialog {
 public:
  explicit LOFXDownloadProgress(LOFXConnection* connection);

  // Posts the request; the transport's status goes to nResult.
  bool RunOperation();
  LTaskResult RunTask() override;

  LTaskResult nResult = kTaskFailed;  // a window that never ran counts as a failure
  LOFXConnection* pConnection;        // the caller's
};

// One statement download for the main window's selected account (its
// Retrieve Transactions command): the missing values asked for (*args.pEditAccount
// set when the user wants to set them up), the password asked for when none
// is stored (used for this download only), the request posted under the
// progress window, and an accepted reply handed to the import review of
// the account (RunStatementReview), whose import is then told as a file
// import's is (TellImportOutcome: the counts, the period widened through
// args.fnShowDates). The password and the request are wiped when the
// attempt ends. True when the review imported, so that the main window
// refreshes.
bool RunRetrieveTransactions(const LShellWindowArgs& args);
