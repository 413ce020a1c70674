// The one way the program sends an e-mail: SendEmail picks, from the Email
// preferences, the desktop's mail program, the sendmail tool or the
// program's own SMTP client.
//
// The desktop's mail program (xdg-email) only opens the message for the user,
// who sends it from there: SendEmail then answers kTaskDone and marks the
// request as opened, so callers say that the message was opened in the mail
// program, never that it was sent.
#pragma once

#include <cstdint>

#include "foundation/LString.h"
#include "foundation/LTaskContext.h"
#include "net/LMailMessage.h"

// What SendEmail sends.
struct LEmailRequest {
  LString strRecipients;  // addresses separated by commas
  LString strSubject;
  LString strBody;
  const char* const* ppAttachments = nullptr;  // file paths, may be null
  uint32_t nAttachmentCount = 0;
  char szSender[kShortTextSize] = "";  // from the preference Email/ReplyToEmail
  // Set by SendEmail: the message was opened in the desktop's mail program
  // for the user to send, not sent.
  bool bOpenedInMailProgram = false;
};

// Sends the request the way the Email preferences say: kTaskDone sent (or
// opened in the mail program), kTaskStopped, kTaskFailed (the failure reported
// through the task).
LTaskResult SendEmail(LTaskContext& task, LEmailRequest& request);

// Whether the Email preferences choose a configured SMTP mail server (not
// the desktop's mail program, the sendmail tool or direct delivery).
bool IsSMTPServerMethodChosen();
// Sends the request only through that server, encrypted (implicit TLS or
// STARTTLS) with its certificate verified whatever the SSL preference, and
// never directly to the recipient's mail exchanger: for messages that carry a
// secret. kTaskFailed with a reported text when another method is chosen; else
// as SendEmail.
LTaskResult SendEmailOverVerifiedSMTP(LTaskContext& task, LEmailRequest& request);

// Opens the message in the desktop's mail program. kTaskDone when the program
// took it, else kTaskFailed with a reported text. With send set the recipients
// must not be empty; the program still only opens the message.
LTaskResult SendMailWithAppleMail(LTaskContext& task, const char* recipients, const char* subject, const char* body,
                                  const char* const* attachments, uint32_t attachmentCount, bool send);

// Hands the message to the sendmail tool found on PATH ("-f <sender> -oi -t",
// the sendmail form on its standard input). kTaskDone when the tool took it
// and ended with status 0; kTaskStopped (the tool is killed before its input
// is closed, so no partial message goes out); kTaskFailed when it could not be
// started, did not take the whole message or ended with another status.
LTaskResult SendMailWithSendmail(LTaskContext& task, const LMailMessage& message);

// Asks the user to let the program control the mail program. Nothing to ask
// on this desktop: any program may hand a message to the mail program.
void ShowAccessibilityPrompt();

// The system's Internet mail settings (SMTP host and mail account), from
// which first-run defaults are taken. The desktop holds none
// (OpenInternetConfig answers false): false, both buffers empty.
bool GetSystemMailSettings(char host[kShortTextSize], char account[kShortTextSize]);
