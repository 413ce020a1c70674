// The user's side of e-mail: the progress dialog in which one message is
// sent while the window stays live, the first-run defaults of the Email
// preferences, and the "Email Settings" dialog in which the user picks how
// mail leaves the machine (the desktop's mail program, the sendmail tool,
// direct delivery, or an SMTP server with its account) and the default
// reply address. The transport is net/LMailDispatch.h.
#pragma once

#include "app/kit/LDialogLayout.h"
#include "net/LMailDispatch.h"
#include "toolkit/LProgressDialog.h"

// Controls of the Email Settings dialog.
constexpr int kIdMailMethodGroup = 101;
constexpr int kIdUseMailProgram = 104;
constexpr int kIdUseSendmail = 105;
constexpr int kIdSendDirectly = 106;
constexpr int kIdUseSMTPServer = 108;
constexpr int kIdSMTPHost = 110;
constexpr int kIdSMTPHostLabel = 111;
constexpr int kIdSMTPUserName = 113;
constexpr int kIdSMTPUserNameLabel = 114;
constexpr int kIdSMTPPassword = 115;
constexpr int kIdSMTPPasswordLabel = 116;
constexpr int kIdUseSecureConnection = 117;
constexpr int kIdSendDirectlyWhenDown = 118;
constexpr int kIdSMTPPasswordNote = 119;  // who can read a saved password
constexpr int kIdReplyGroup = 122;
constexpr int kIdReplyAddress = 123;
constexpr int kIdReplyAddressLabel = 124;
// Sent by the host combo box when its selection changes.
constexpr int kCmdSMTPPresetChosen = 9000;

// The "Sending Email" progress dialog: runs one send over its parent view.
class LSendEmailProgressDialog : public LProgressDialog {
 public:
  // The request is the caller's and must outlive the run. With
  // verifiedSMTPOnly the message goes only through the configured SMTP
  // server over a verified encrypted connection (SendEmailOverVerifiedSMTP):
  // for messages that carry a secret.
  LSendEmailProgressDialog(const char* title, LEmailRequest* request, bool verifiedSMTPOnly = false);

  // Sends; nResult and the run's result: kTaskDone sent (or opened in the
  // mail program), kTaskStopped by the user, kTaskFailed (the progress
  // dialog showed why).
  LTaskResult RunTask() override;

  LTaskResult nResult = kTaskFailed;  // preset to "failed" until the send answers
  LEmailRequest* pRequest;
  bool bVerifiedSMTPOnly;
};

// Applies the first-run defaults of the Email preferences once: sets
// Email/DefaultsSet and takes the system's SMTP host and mail account when
// it knows both (this system keeps none).
void SetDefaultEmailSettings();
// Email/SetViewed: the Email Settings dialog was confirmed once.
bool WasEmailSettingsDialogConfirmed();
// Sends a message of the program (no attachments, sender Email/ReplyToEmail)
// in a "Sending Email" progress dialog over the view; its result as
// LSendEmailProgressDialog gives it.
LTaskResult SendProgramEmail(LNativeView parentView, const char* recipient, const char* subject, const char* body,
                             bool verifiedSMTPOnly = false);

// The provider presets of the host combo box: "--Most Popular--", nine
// popular providers, a separator, then providers in alphabetical order;
// each "<name> [<host>]". Ended by a null text; a "-" stands for the
// separator.
extern const char* const kSMTPProviderPresets[];
constexpr const char* kSMTPPresetHeading = "--Most Popular--";

class LEmailSettingsDialog : public LRecordDialog {
 public:
  LEmailSettingsDialog();

  void OnInitDialog() override;
  void OnUpdateControls() override;
  void OnCommand(int command, int extraDetail) override;
  bool OnOK() override;
  // The knowledge-base article on e-mail settings, when the help host is
  // set up (the Help button is hidden otherwise).
  void OnHelp() override;
};

void EmailSettingsLayout(LWindow* dialog, int x, int y, bool withButtons);
extern const LLayoutTable kEmailSettingsTable;
extern const LRecordDialogInfo kEmailSettingsDialogInfo;

// Runs the Email Settings dialog over the view; true when it was closed
// with OK (the preferences then hold the choice).
bool RunEmailSettingsDialog(LNativeView parentView);
