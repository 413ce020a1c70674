// Sending an e-mail by the way the Email preferences choose (LMailDispatch.h).
#include "net/LMailDispatch.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "foundation/LFile.h"
#include "foundation/LFormat.h"
#include "foundation/LPreferences.h"
#include "foundation/LProcess.h"
#include "foundation/LSystemUtils.h"
#include "foundation/LThread.h"
#include "net/LCocoaAppleScript.h"
#include "net/LSMTPClient.h"
#include "platform/PlatformMailClient.h"

namespace {

constexpr const char* kEmailSection = "Email";
// A stop request is noticed within about this long while the pipe stays full.
constexpr uint32_t kPipeSliceMs = 200;
constexpr const char* kSendmailAdvice = "We suggest you try selecting the SMTP email option using Email Settings.";

// A flag of the Email preferences: set when its text is not empty and does
// not start with '0'.
bool IsFlagSet(const char* key) {
  // A key that was never stored reads as empty, so it counts as off. UseAppleMail and UseSMTPHost
  // are tested elsewhere only against '0', so they count as on when unset. Any other first
  // character turns a flag on: "1" and "no" are both set, "0" is not.
  char value[kShortTextSize];
  GetCurrentUserProfileString(kEmailSection, key, "", value);
  return value[0] && value[0] != '0';
}

// SIGPIPE stays blocked on this thread while it is held; one raised by a
// write meanwhile is taken away, so a tool that ends early makes a write
// fail instead of ending the program.
class LBrokenPipeGuard {
 public:
  // Records whether a SIGPIPE was already waiting before blocking the signal. The destructor needs
  // this to tell an older signal, which it must leave alone, from one raised by a write under the
  // guard.
  LBrokenPipeGuard() {
    sigemptyset(&pipeSet_);
    sigaddset(&pipeSet_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipeSet_, &previous_);
  }
  // The pending signal has to be taken before the old mask comes back, because unblocking SIGPIPE
  // with one still pending would deliver it and by default end the program.
  ~LBrokenPipeGuard() {
    sigset_t pending;
    sigpending(&pending);
    if (!wasPending_ && sigismember(&pending, SIGPIPE) == 1) {
      // A zero timeout makes sigtimedwait collect the pending signal and return without waiting.
      const timespec none{0, 0};
      sigtimedwait(&pipeSet_, nullptr, &none);
    }
    // Putting back the saved mask, rather than just unblocking, keeps SIGPIPE blocked for a caller
    // that had it blocked already.
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  LBrokenPipeGuard(const LBrokenPipeGuard&) = delete;
  LBrokenPipeGuard& operator=(const LBrokenPipeGuard&) = delete;

 private:
  sigset_t pipeSet_;
  sigset_t previous_;
  bool wasPending_ = false;
};

// The sendmail tool's standard input. A write waits in slices for room in
// the pipe, testing for a stop between them; the budget is how long the
// tool may take nothing at all.
class LSendmailInput final : public LMailOutput {
 public:
  // Takes ownership of the descriptor. Without O_NONBLOCK a write to a full pipe would block in
  // the kernel, and neither the stop test nor the budget in Write would be reached.
  explicit LSendmailInput(int fd) : fd_(fd) { ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK); }
  ~LSendmailInput() { Close(); }
  LSendmailInput(const LSendmailInput&) = delete;
  LSendmailInput& operator=(const LSendmailInput&) = delete;

  // Returns kTaskDone only when every byte is in the pipe. After a failure or a stop, part of the
  // bytes may already have gone to the tool, so the caller must not treat the message as
  // untouched.
  LTaskResult Write(LTaskContext& task, const void* bytes, uint64_t length, uint32_t budget) override {
    if (task.IsStopRequested()) return kTaskStopped;
    LBrokenPipeGuard guard;
    const char* p = static_cast<const char*>(bytes);
    uint32_t lastProgress = TaskClockMs();
    while (length > 0) {
      const ssize_t n = ::write(fd_, p, length);
      if (n > 0) {
        p += n;
        length -= static_cast<uint64_t>(n);
        // Each accepted piece restarts the budget, so a slow but steady reader may take far longer
        // in total. With a budget of 1000 ms, a tool that takes some bytes every 900 ms never runs
        // out of time.
        lastProgress = TaskClockMs();
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN) return kTaskFailed;  // the tool has gone
      // Reached when the pipe is full. The poll ends early once there is room; otherwise it lasts
      // one slice, after which the stop and the budget are tested and the write is tried again.
      pollfd room{fd_, POLLOUT, 0};
      PollRestarting(&room, 1, static_cast<int>(kPipeSliceMs));
      if (room.revents & (POLLERR | POLLHUP)) return kTaskFailed;
      if (task.IsStopRequested()) return kTaskStopped;
      if (TaskClockMs() - lastProgress > budget) return kTaskFailed;
    }
    return kTaskDone;
  }

  // Setting the descriptor to -1 makes a second call harmless. SendMailWithSendmail closes
  // explicitly and the destructor calls this again, when the number might already belong to
  // another open file.
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// The message of a request; it points into the request.
LSMTPMessage MessageOf(const LEmailRequest& request) {
  // No text is copied, so the request must stay alive and unchanged while the message is in use.
  // The host, account and sending flags are filled in later by SendThroughSMTP.
  LSMTPMessage message;
  message.pRecipients = request.strRecipients.c_str();
  message.pSender = request.szSender;
  message.pSubject = request.strSubject.c_str();
  message.pBody = request.strBody.c_str();
  message.ppAttachments = request.ppAttachments;
  message.nAttachmentCount = request.nAttachmentCount;
  return message;
}

// Sends through the configured server (with useHost) or directly, with the
// server's account from the preferences.
LTaskResult SendThroughSMTP(LTaskContext& task, LSMTPMessage& message, bool useHost, bool sendDirectly, bool ssl) {
  // The message is pointed at these local buffers, so its host, user and password are valid only
  // during this call. Without useHost all three stay empty and no stored password is read.
  char host[kShortTextSize] = "", user[kShortTextSize] = "", password[kShortTextSize] = "";
  if (useHost) {
    GetCurrentUserProfileString(kEmailSection, "MailSMTPHost", "", host);
    GetCurrentUserProfileString(kEmailSection, "SMTPUserName", "", user);
    GetProfileSecret(kEmailSection, "SMTPPassword", password);
  }
  message.pHost = host;
  message.pUserName = user;
  message.pPassword = password;
  message.bSendDirectly = sendDirectly;
  message.bSSL = ssl;
  const LTaskResult r = SendSMTPMail(task, message);
  // The password does not outlive the send in this buffer.
  explicit_bzero(password, sizeof password);
  return r;
}

}  // namespace

LTaskResult SendMailWithAppleMail(LTaskContext& task, const char* recipients, const char* subject, const char* body,
                                  const char* const* attachments, uint32_t attachmentCount, bool send) {
  recipients = recipients ? recipients : "";
  subject = subject ? subject : "";
  body = body ? body : "";
  if (!IsAccessibilityTrusted()) {
    ShowAccessibilityPrompt();
    return kTaskFailed;
  }
  if (!subject[0]) {
    task.ReportError("Subject must not be empty");
    return kTaskFailed;
  }
  // A null array or a count of 0 selects the "create_email" handler, which takes one parameter
  // fewer.
  const bool withAttachments = attachments && attachmentCount > 0;
  LScriptParameter files(std::vector<std::string>{});
  if (withAttachments) {
    for (uint32_t i = 0; i < attachmentCount; ++i) {
      const char* path = attachments[i] ? attachments[i] : "";
      if (!FileExists(path)) {
        char text[kShortTextSize];
        SNPrintf(text, sizeof text, "The attachment \"%s\" does not exist", path);
        task.ReportError(text);
        return kTaskFailed;
      }
      files.list.emplace_back(path);
    }
    if (!recipients[0]) {
      task.ReportError("Email address must not be empty");
      return kTaskFailed;
    }
  } else if (send && !recipients[0]) {
    // Without attachments, an empty recipient is refused only when send is set; otherwise the
    // message may open with no address. With attachments it is refused either way.
    task.ReportError("Email address must not be empty when we are using the send action");
    return kTaskFailed;
  }
  if (!CheckMailAddresses(task, recipients, "")) return kTaskFailed;
  LCocoaAppleScript script;
  if (!script.initWithContentsOfURL(kPlatformMailComposer)) {
    task.ReportError("The script for sending the email was not found in the application bundle");
    return kTaskFailed;
  }
  // The handler reads its parameters by position and checks their number: these four, the file
  // list if there is one, then the send flag, making 6 with attachments and 5 without. An empty
  // body travels as one blank, which the handler turns back into an empty text.
  LScriptParameters parameters = {{recipients}, {recipients}, {subject}, {body[0] ? body : " "}};
  if (withAttachments) parameters.push_back(std::move(files));
  parameters.push_back({send ? "true" : "false"});
  const LTaskResult r =
      script.runWithEventDescriptorReturn(task, withAttachments ? "send_email_attach" : "create_email", parameters);
  if (r == kTaskStopped) return kTaskStopped;
  if (r == kTaskDone) return kTaskDone;
  task.ReportError("There was a problem running the script");
  return kTaskFailed;
}

void ShowAccessibilityPrompt() {}

LTaskResult SendMailWithSendmail(LTaskContext& task, const LMailMessage& message) {
  const char* recipients = message.pRecipients ? message.pRecipients : "";
  const char* sender = message.pSender ? message.pSender : "";
  task.SetStatusText("Sending Email", 0);
  task.SetStatusText(recipients, 1);
  if (!CheckMailAddresses(task, recipients, sender)) return kTaskFailed;
  // With -t the tool takes the recipients from the message's own headers, so none are passed here.
  // -oi keeps a line holding a single dot from ending the message early, and -f sets the envelope
  // sender.
  const char* argv[] = {"sendmail", "-f", sender, "-oi", "-t", nullptr};
  int pid = -1, inputFd = -1;
  if (!StartProgramWithInput(&pid, &inputFd, argv)) {
    task.ReportError(
        "Unable to run the unix \"sendmail\" tool to send the email. We suggest you try selecting the SMTP email "
        "option using Email Settings.");
    return kTaskFailed;
  }
  // From here the object owns the pipe's descriptor, and the early returns below close it through
  // the destructor.
  LSendmailInput input(inputFd);
  const LTaskResult r = WriteSendmailMessage(task, message, input);
  if (r != kTaskDone) {
    // Killed before its input ends, the tool never sends what it has.
    KillChildProcess(pid);
    if (r == kTaskStopped) return kTaskStopped;
    task.ReportErrorF("The unix \"sendmail\" tool did not take the whole email, so it was not sent. %s",
                      kSendmailAdvice);
    return kTaskFailed;
  }
  // The tool reads until its input ends, so the pipe must be closed before the wait; otherwise
  // both sides would wait for each other.
  input.Close();
  int exitCode = -1;
  const LTaskResult w = WaitForChildExit(&task, pid, &exitCode);
  if (w == kTaskStopped) return kTaskStopped;
  if (w != kTaskDone || exitCode != 0) {
    task.ReportErrorF("The unix \"sendmail\" tool could not send the email (exit status %d). %s", exitCode,
                      kSendmailAdvice);
    return kTaskFailed;
  }
  return kTaskDone;
}

bool GetSystemMailSettings(char host[kShortTextSize], char account[kShortTextSize]) {
  host[0] = '\0';
  account[0] = '\0';
  if (!OpenInternetConfig()) return false;
  return host[0] && account[0];
}

LTaskResult SendEmail(LTaskContext& task, LEmailRequest& request) {
  request.bOpenedInMailProgram = false;
  // Only the status line uses this bounded copy; the message is sent with the full recipient list.
  char shown[kShortTextSize];
  StrlcpyUTF8(shown, request.strRecipients.c_str(), sizeof shown);
  task.SetStatusTextF(0, "To: %s", shown);
  task.SetStatusText("Preparing message", 1);

  char value[kShortTextSize];
  GetCurrentUserProfileString(kEmailSection, "UseAppleMail", "", value);
  // The methods are tried in a fixed order: mail program, sendmail, then SMTP. An empty or unset
  // value already picks the mail program, so only a text starting with '0' gets past this test. A
  // failure is returned as it is, with no fall back to the next method.
  if (value[0] != '0') {
    const LTaskResult r =
        SendMailWithAppleMail(task, request.strRecipients.c_str(), request.strSubject.c_str(), request.strBody.c_str(),
                              request.ppAttachments, request.nAttachmentCount, true);
    if (r == kTaskDone) {
      // Success here means the composer has the message, not that it was sent; the flag lets the
      // caller tell the two apart.
      request.bOpenedInMailProgram = true;
      task.SetStatusText("The message was opened in your mail program, to be sent from there.", 1);
    }
    return r;
  }

  LSMTPMessage message = MessageOf(request);
  if (IsFlagSet("UseSendMail")) return SendMailWithSendmail(task, message);

  GetCurrentUserProfileString(kEmailSection, "UseSMTPHost", "", value);
  // Unset counts as using the server. Without the server, the message goes directly and UseSSL is
  // ignored.
  const bool useHost = value[0] != '0';
  return SendThroughSMTP(task, message, useHost, useHost ? IsFlagSet("SMTPDownSend") : true,
                         useHost && IsFlagSet("UseSSL"));
}

bool IsSMTPServerMethodChosen() {
  char value[kShortTextSize], host[kShortTextSize];
  GetCurrentUserProfileString(kEmailSection, "UseAppleMail", "", value);
  if (value[0] != '0') return false;  // the desktop's mail program (also when unset)
  GetCurrentUserProfileString(kEmailSection, "MailSMTPHost", "", host);
  // Stricter than SendEmail: UseSMTPHost must be set explicitly and a host name must be stored, so
  // unset preferences give false.
  return !IsFlagSet("UseSendMail") && !IsFlagSet("SendDirect") && IsFlagSet("UseSMTPHost") && host[0];
}

LTaskResult SendEmailOverVerifiedSMTP(LTaskContext& task, LEmailRequest& request) {
  request.bOpenedInMailProgram = false;
  if (!IsSMTPServerMethodChosen()) {
    task.ReportError("This email is sent only through an SMTP mail server, and the Email Settings choose another way.");
    return kTaskFailed;
  }
  LSMTPMessage message = MessageOf(request);
  // Server use and SSL are fixed to on and direct sending to off, whatever UseSSL and SMTPDownSend
  // say.
  return SendThroughSMTP(task, message, true, false, true);
}
