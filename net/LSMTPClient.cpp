// The SMTP client: the user's mail server or direct delivery (LSMTPClient.h).
#include "net/LSMTPClient.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "foundation/LCodecs.h"
#include "foundation/LFormat.h"
#include "foundation/LSystemUtils.h"
#include "net/LMailExchanger.h"
#include "net/LNetAddress.h"

namespace {

constexpr uint32_t kConnectBudgetMs = 60000;
constexpr uint32_t kCommandBudgetMs = 20000;
constexpr uint32_t kReplyBudgetMs = 90000;
constexpr uint32_t kEHLOReplyBudgetMs = 40000;
constexpr uint32_t kDirectRetryPauseMs = 5000;
constexpr uint64_t kReplyChunk = 512;
constexpr uint64_t kReplyLineKept = 258;
constexpr uint64_t kReplyTextKept = 8192;
// A reply line is at most 512 bytes (RFC 5321); one much longer, or a reply
// of more than this in all, comes from something that is not a mail server.
constexpr uint64_t kReplyLineMax = 2048;
constexpr uint64_t kReplyMax = 65536;
// How long the goodbye of a session that is given up waits for its answer.
constexpr uint32_t kQuitReplyBudgetMs = 5000;

constexpr const char* kProductName = "Pursewell";
constexpr const char* kSecureConnectionFailed = "Could not create secure connection to server.";
constexpr const char* kInvalidAddress = "Invalid email address to send to: %s";

bool IsAddressEnd(char c) { return c == '\0' || c == ' ' || c == '\t' || c == ','; }
bool IsSkippedBlank(char c) { return c != '\0' && static_cast<unsigned char>(c) <= 32; }

// Copies the address at the cursor and moves past it and the blanks after it.
void TakeAddress(LAddressListCursor* cursor) {
  const char* p = cursor->pCursor;
  uint64_t n = 0;
  while (!IsAddressEnd(p[n])) ++n;
  const uint64_t kept = n < kShortTextSize - 1 ? n : kShortTextSize - 1;
  std::memcpy(cursor->szAddress, p, kept);
  cursor->szAddress[kept] = '\0';
  p += n;
  while (IsSkippedBlank(*p)) ++p;
  cursor->pCursor = p;
}

// A reply line as mail servers write them: three digits (the first 2 to 5)
// and then the end, a blank or a hyphen.
bool IsReplyLine(const char* line, uint64_t length) {
  if (length < 3 || line[0] < '2' || line[0] > '5') return false;
  if (line[1] < '0' || line[1] > '9' || line[2] < '0' || line[2] > '9') return false;
  return length == 3 || line[3] == ' ' || line[3] == '-';
}

// Reads a reply line by line. Everything after the reply's last line is
// dropped, so nothing a server sends ahead (before TLS starts, say) is ever
// taken for a later reply. Anything that is not a reply (a line without a
// code, one longer than any server writes, no end of the reply in sight)
// ends the read at once with the code 0.
LTaskResult ReadReply(LTaskContext& task, LSocketConnection& connection, uint32_t budget, int* code, char* text,
                      bool* startTLS) {
  *code = 0;
  if (text) text[0] = '\0';
  if (startTLS) *startTLS = false;
  char line[kReplyLineKept + 1];
  uint64_t lineLength = 0;  // characters of the line kept in line
  uint64_t lineTotal = 0;   // characters of the line received, CR left out
  uint64_t replyTotal = 0;  // bytes of the reply received
  LString all;              // every line's text, for the reply text
  char chunk[kReplyChunk];
  for (;;) {
    uint64_t got = 0;
    const LTaskResult r = connection.Receive(task, chunk, sizeof chunk, &got, budget);
    if (r != kTaskDone) return r;
    replyTotal += got;
    for (uint64_t i = 0; i < got; ++i) {
      const char c = chunk[i];
      if (c != '\n') {
        if (c == '\r') continue;
        if (lineLength < kReplyLineKept) line[lineLength++] = c;
        if (++lineTotal > kReplyLineMax) return kTaskDone;  // not a reply
        continue;
      }
      line[lineLength] = '\0';
      if (!IsReplyLine(line, lineLength)) return kTaskDone;
      if (all.Length() < kReplyTextKept) all.Append(line);
      if (startTLS && lineLength >= 12 && std::strncmp(line, "250", 3) == 0 &&
          std::strncmp(line + 4, "STARTTLS", 8) == 0 && (line[12] == '\0' || line[12] == ' '))
        *startTLS = true;
      if (lineLength == 3 || line[3] != '-') {
        *code = std::atoi(line);
        if (text) {
          const char* colon = std::strchr(all.c_str(), ':');
          const char* from = colon ? colon + 1 : all.c_str() + (all.Length() > 4 ? 4 : all.Length());
          CopyStringBounded(text, from, kShortTextSize);
        }
        return kTaskDone;
      }
      lineLength = 0;
      lineTotal = 0;
    }
    if (replyTotal > kReplyMax) return kTaskDone;  // a reply without end
  }
}

// The envelope sender: the message's, else "Pursewell@" with the configured
// host text or the recipient's domain. False when there is neither.
bool GetEnvelopeSender(const LSMTPMessage& message, char out[kShortTextSize]) {
  if (message.pSender && message.pSender[0]) {
    CopyStringBounded(out, message.pSender, kShortTextSize);
    return true;
  }
  char domain[kShortTextSize];
  if (message.pHost && message.pHost[0])
    CopyStringBounded(domain, message.pHost, sizeof domain);
  else if (!GetAddressDomain(message.pRecipients, domain))
    return false;
  SNPrintf(out, kShortTextSize, "%s@%s", kProductName, domain);
  return true;
}

// Holds the task in its indeterminate state until the message goes out or
// the send ends.
class LIndeterminateScope {
 public:
  explicit LIndeterminateScope(LTaskContext& task) : task_(task) { task_.BeginIndeterminate(); }
  ~LIndeterminateScope() { End(); }
  LIndeterminateScope(const LIndeterminateScope&) = delete;
  LIndeterminateScope& operator=(const LIndeterminateScope&) = delete;
  void End() {
    if (active_) task_.EndIndeterminate();
    active_ = false;
  }

 private:
  LTaskContext& task_;
  bool active_ = true;
};

// One conversation on a connected session.
class LSMTPConversation {
 public:
  // serverName: the message's host text when the configured server was
  // reached, else the domain that direct delivery reached, for the texts
  // that name it.
  LSMTPConversation(LTaskContext& task, const LSMTPMessage& message, LSocketConnection& connection,
                    const char* serverName, const char* envelopeSender, LIndeterminateScope& indeterminate)
      : task_(task),
        message_(message),
        connection_(connection),
        server_(serverName),
        sender_(envelopeSender),
        indeterminate_(indeterminate) {}

  LTaskResult Run(bool implicitTLS, bool authAllowed);

 private:
  LTaskResult Send(const char* command) {
    return connection_.Send(task_, command, std::strlen(command), kCommandBudgetMs);
  }
  // Sends the command and reads the reply: 0 with the code, else the status.
  LTaskResult Exchange(const char* command, int* code, char* text = nullptr) {
    const LTaskResult r = Send(command);
    return r != kTaskDone ? r : ReadSMTPReply(task_, connection_, code, text);
  }
  LTaskResult Fail(const char* text) {
    task_.ReportError(text);
    return kTaskFailed;
  }
  LTaskResult StartTLS() {
    const LTaskResult r = connection_.StartTLSStatus(kWaitForever, &task_);
    if (r == kTaskFailed && connection_.nCertificateError != 0) {
      // The certificate was refused: say so, with the host it was checked
      // for and why.
      task_.ReportErrorF(
          "The certificate of the mail server \"%s\" could not be verified (%s), so no secure connection was "
          "made. Nothing was sent.",
          connection_.szPeerHost[0] ? connection_.szPeerHost : server_, connection_.CertificateErrorText());
      return kTaskFailed;
    }
    return r == kTaskFailed ? Fail(kSecureConnectionFailed) : r;
  }
  // What came back was no mail server's reply.
  LTaskResult NotAMailServer() {
    if (server_ == message_.pHost)
      task_.ReportErrorF(
          "The server \"%s\" did not answer as a mail server. Please check the SMTP mail host and its port in "
          "Email Settings.",
          server_);
    else
      task_.ReportErrorF("The server of \"%s\" did not answer as a mail server.", server_);
    return kTaskFailed;
  }
  // Says goodbye to a server the session gives up on, waiting only briefly
  // for its answer.
  void Quit() {
    if (Send("QUIT\r\n") != kTaskDone) return;
    int code = 0;
    ReadReply(task_, connection_, kQuitReplyBudgetMs, &code, nullptr, nullptr);
  }
  // EHLO, or HELO for a server that does not know EHLO; notes whether the
  // server offers STARTTLS.
  LTaskResult Greet(bool* startTLSOffered);
  // Sends the text base64-encoded on one line (AUTH LOGIN); an empty text
  // gives an empty line.
  LTaskResult SendCredential(const char* text);
  LTaskResult Authenticate();
  LTaskResult Deliver();

  LTaskContext& task_;
  const LSMTPMessage& message_;
  LSocketConnection& connection_;
  const char* server_;
  const char* sender_;
  LIndeterminateScope& indeterminate_;
  char greeting_[kShortTextSize + 8] = "";
};

LTaskResult LSMTPConversation::Run(bool implicitTLS, bool authAllowed) {
  task_.SetProgress(0.1);
  task_.SetStatusText("Connected to server", 1);
  if (implicitTLS) {
    const LTaskResult r = StartTLS();
    if (r != kTaskDone) return r;
  }
  int code = 0;
  LTaskResult r = ReadSMTPReply(task_, connection_, &code);
  if (r == kTaskStopped) return kTaskStopped;
  if (r == kTaskDone && code == 0) return NotAMailServer();
  if (code != 220) {
    task_.ReportErrorF("Mail server not responding: %s (%d)", message_.pRecipients, code);
    return kTaskFailed;
  }

  bool startTLSOffered = false;
  r = Greet(&startTLSOffered);
  if (r != kTaskDone) return r;

  // Encrypted whenever the server offers it. A session that is not goes on
  // only when the user did not ask for encryption and no password is saved
  // for the server: with a password (whatever the user name) nothing at all
  // goes out in the clear, the message included.
  bool encrypted = implicitTLS;
  if (!encrypted && startTLSOffered) {
    r = Exchange("STARTTLS\r\n", &code);
    if (r == kTaskStopped) return kTaskStopped;
    if (r != kTaskDone) return Fail(kSecureConnectionFailed);
    if (code == 220) {
      r = StartTLS();
      if (r == kTaskDone) r = Exchange(greeting_, &code);
      if (r != kTaskDone) return r;
      encrypted = true;
    }
  }
  const bool sendsCredentials = authAllowed && message_.pUserName[0];
  const bool hasPassword = authAllowed && message_.pPassword && message_.pPassword[0];
  if (!encrypted && (message_.bSSL || sendsCredentials || hasPassword)) {
    Quit();
    if (sendsCredentials || hasPassword)
      task_.ReportErrorF(
          "The mail server \"%s\" does not offer a secure connection, and Pursewell never sends a password "
          "without one. Nothing was sent. Please ask your email provider for the mail host and port that offer "
          "a secure connection (SSL/TLS).",
          server_);
    else
      task_.ReportErrorF(
          "The mail server \"%s\" does not offer a secure connection, and Email Settings ask to always use "
          "one. Nothing was sent.",
          server_);
    return kTaskFailed;
  }

  if (sendsCredentials) {
    r = Authenticate();
    if (r != kTaskDone) return r;
  }
  return Deliver();
}

LTaskResult LSMTPConversation::Greet(bool* startTLSOffered) {
  char hostName[kShortTextSize];
  GetLocalHostName(hostName);
  SNPrintf(greeting_, sizeof greeting_, "EHLO %s\r\n", hostName);
  int code = 0;
  LTaskResult r = Send(greeting_);
  if (r != kTaskDone) return r;
  r = ReadEHLOReply(task_, connection_, startTLSOffered, &code);
  if (r == kTaskStopped) return kTaskStopped;
  if (r == kTaskDone && (code == 500 || code == 502)) {
    // A server from before EHLO: HELO, and no STARTTLS.
    *startTLSOffered = false;
    SNPrintf(greeting_, sizeof greeting_, "HELO %s\r\n", hostName);
    r = Exchange(greeting_, &code);
    if (r == kTaskStopped) return kTaskStopped;
  }
  if (r == kTaskDone && code == 0) return NotAMailServer();
  const char* recipients = message_.pRecipients;
  if (code == 504) {
    task_.ReportErrorF(
        "Mail host server error (HELO not accepted, error code 504) for destination email %s - usually this "
        "means the email address is not valid.",
        recipients);
    return kTaskFailed;
  }
  if (code != 250) {
    task_.ReportErrorF("Mail host server error (HELO not accepted): %d emailto: %s", code, recipients);
    return kTaskFailed;
  }
  return kTaskDone;
}

LTaskResult LSMTPConversation::SendCredential(const char* text) {
  LString line;
  Base64EncodeToString(text, std::strlen(text), line, kBase64NoLineBreaks);
  line.Append("\r\n");
  const LTaskResult r = Send(line.c_str());
  // The encoded password does not outlive the send.
  if (line.pBuffer) explicit_bzero(line.pBuffer, line.nLength);
  return r;
}

LTaskResult LSMTPConversation::Authenticate() {
  int code = 0;
  LTaskResult r = Exchange("AUTH LOGIN\r\n", &code);
  if (r == kTaskStopped) return kTaskStopped;
  if (code == 503) {
    r = Exchange(greeting_, &code);
    if (r == kTaskStopped) return kTaskStopped;
    if (code == 250) {
      r = Exchange("AUTH LOGIN\r\n", &code);
      if (r == kTaskStopped) return kTaskStopped;
    }
  }
  if (code == 530) return Fail("Encryption required for requested Email server. Please check your Email Settings.");
  if (code != 334) return kTaskDone;  // go on without authentication
  r = SendCredential(message_.pUserName);
  if (r == kTaskDone) r = ReadSMTPReply(task_, connection_, &code);
  if (r == kTaskStopped) return kTaskStopped;
  if (code != 334) return kTaskDone;
  // An empty password goes as the empty line, so the server answers at once.
  r = SendCredential(message_.pPassword ? message_.pPassword : "");
  if (r == kTaskDone) r = ReadSMTPReply(task_, connection_, &code);
  if (r == kTaskStopped) return kTaskStopped;
  if (code != 235) {
    task_.ReportErrorF("Email authentication username or password not accepted (%d): %s", code, message_.pRecipients);
    return kTaskFailed;
  }
  return kTaskDone;
}

LTaskResult LSMTPConversation::Deliver() {
  const char* recipients = message_.pRecipients;
  int code = 0;
  char text[kShortTextSize];
  LString command;
  FormatString(command, "MAIL FROM:<%s>\r\n", sender_);
  LTaskResult r = Exchange(command.c_str(), &code, text);
  if (r == kTaskStopped) return kTaskStopped;
  if (code != 250) {
    task_.ReportErrorF(
        "Mail host server error (MAIL FROM not accepted). Please check your Email Settings. %s - (%d - %s)", sender_,
        code, text);
    return kTaskFailed;
  }

  int accepted = 0;
  LString refused;  // the addresses the server would not take
  int refusedCode = 0;
  char refusedText[kShortTextSize] = "";
  LAddressListCursor cursor;
  for (bool more = AddressListFirst(&cursor, recipients); more; more = AddressListNext(&cursor)) {
    FormatString(command, "RCPT TO:<%s>\r\n", cursor.szAddress);
    r = Exchange(command.c_str(), &code, text);
    if (r != kTaskDone) return r;
    if (code == 250 || code == 251) {
      ++accepted;
      continue;
    }
    if (!refused.IsEmpty()) refused.Append(", ");
    refused.Append(cursor.szAddress);
    refusedCode = code;
    CopyStringBounded(refusedText, text, sizeof refusedText);
  }
  if (accepted == 0) {
    if (task_.IsStopRequested()) return kTaskStopped;
    task_.ReportErrorF(
        "Error while trying to send email. Email address may be wrong or your SMTP server may require a username "
        "or password. Please check address again and see Email Settings. (%d): %s",
        code, recipients);
    return kTaskFailed;
  }

  indeterminate_.End();
  r = Exchange("DATA\r\n", &code);
  if (r == kTaskStopped) return kTaskStopped;
  if (code != 354) return Fail("Mail host server error (DATA not accepted)");
  r = SendMIMEMessage(task_, message_, connection_, sender_);
  if (r != kTaskDone) return r;
  // Stopped: the message is left without its end, so the server drops it.
  if (task_.IsStopRequested()) return kTaskStopped;
  r = Exchange("\r\n.\r\n", &code, text);
  if (r == kTaskStopped) return kTaskStopped;
  if (code == 250) {
    task_.SetProgress(0.95);
    task_.SetStatusText("Email sent", 1);
    r = Send("QUIT\r\n");
    if (r != kTaskDone) return r;
    int quitCode = 0;
    if (ReadSMTPReply(task_, connection_, &quitCode) == kTaskStopped) return kTaskStopped;
    if (!refused.IsEmpty()) {
      task_.ReportErrorF("The email was sent, but the mail server did not accept these addresses: %s (%d - %s)",
                         refused, refusedCode, refusedText);
      return kTaskFailed;
    }
    return kTaskDone;
  }
  if (task_.IsStopRequested()) return kTaskStopped;
  const char* host = message_.pHost;
  if (code == 554)
    task_.ReportError(
        "The recipient's email server rejected this email because of an unspecified reason.  Try using an SMTP "
        "account for sending email to this address.");
  else if (code == 552)
    task_.ReportErrorF("The email exceeds the size limits set for this account. (Subject %s)", message_.pSubject);
  else if (code == 550)
    task_.ReportErrorF(
        "The recipient's email server does not allow email to be received in this manner.  Please use an SMTP "
        "account for sending email to this address. emailto: %s mailhost: %s error: %s",
        recipients, host, text);
  else
    task_.ReportErrorF("Mail host server error (data terminator not accepted) emailto: %s mailhost: %s error: %d",
                       recipients, host, code);
  return kTaskFailed;
}

// Connects to the configured server: kTaskDone connected, kTaskStopped
// stopped, kTaskFailed no connection.
LTaskResult ConnectConfiguredHost(LTaskContext& task, const char* hostText, LSocketConnection& connection,
                                  bool* implicitTLS) {
  char host[kShortTextSize];
  LHostAddressList list;
  list.nPort = SplitHostPort(hostText, host, kSMTPSubmissionPort);
  *implicitTLS = list.nPort == kSMTPImplicitTLSPort;
  ResolveHostAddresses(task, &list, host);
  if (task.IsStopRequested()) return kTaskStopped;
  LTaskResult r = connection.Connect(task, hostText, list, kConnectBudgetMs);
  if (r == kTaskFailed && list.nPort == kSMTPSubmissionPort) {
    list.nPort = SplitHostPort(hostText, host, kSMTPPort);
    *implicitTLS = false;
    r = connection.Connect(task, hostText, list, kConnectBudgetMs);
  }
  return r;
}

// Connects to the mail exchangers of the domain, a second time after a
// pause: kTaskDone connected, kTaskStopped stopped, kTaskFailed no connection.
LTaskResult ConnectMailExchanger(LTaskContext& task, const char* domain, LSocketConnection& connection) {
  LHostAddressList list;
  ResolveMailExchangers(task, &list, domain);
  if (task.IsStopRequested()) return kTaskStopped;
  LTaskResult r = connection.Connect(task, domain, list, kConnectBudgetMs);
  if (r != kTaskFailed) return r;
  if (task.Wait(kDirectRetryPauseMs)) return kTaskStopped;
  return connection.Connect(task, domain, list, kConnectBudgetMs);
}

// Direct delivery to each of several recipients alone. Any failure makes the
// result a failure.
LTaskResult SendToEachRecipient(LTaskContext& task, const LSMTPMessage& message) {
  LTaskResult result = kTaskDone;
  LAddressListCursor cursor;
  for (bool more = AddressListFirst(&cursor, message.pRecipients); more; more = AddressListNext(&cursor)) {
    LSMTPMessage single = message;
    single.pRecipients = cursor.szAddress;
    const LTaskResult r = SendSMTPMail(task, single);
    if (r == kTaskStopped) return kTaskStopped;
    if (r != kTaskDone) result = kTaskFailed;
  }
  return result;
}

}  // namespace

bool AddressListFirst(LAddressListCursor* cursor, const char* list) {
  cursor->pCursor = list ? list : "";
  while (IsSkippedBlank(*cursor->pCursor)) ++cursor->pCursor;
  cursor->szAddress[0] = '\0';
  if (!*cursor->pCursor) return false;
  TakeAddress(cursor);
  return cursor->szAddress[0] ? true : AddressListNext(cursor);
}

bool AddressListNext(LAddressListCursor* cursor) {
  while (*cursor->pCursor == ',') {
    ++cursor->pCursor;
    while (IsSkippedBlank(*cursor->pCursor)) ++cursor->pCursor;
    TakeAddress(cursor);
    if (cursor->szAddress[0]) return true;
  }
  cursor->szAddress[0] = '\0';
  return false;
}

bool IsSafeMailAddress(const char* address) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(address ? address : ""); *p; ++p)
    if (*p < 32 || *p == 127) return false;
  return true;
}

bool CheckMailAddresses(LTaskContext& task, const char* recipients, const char* sender) {
  LAddressListCursor cursor;
  for (bool more = AddressListFirst(&cursor, recipients); more; more = AddressListNext(&cursor))
    if (!IsSafeMailAddress(cursor.szAddress)) {
      task.ReportErrorF(kInvalidAddress, cursor.szAddress);
      return false;
    }
  if (IsSafeMailAddress(sender)) return true;
  task.ReportErrorF(kInvalidAddress, sender);
  return false;
}

bool GetAddressDomain(const char* address, char out[kShortTextSize]) {
  out[0] = '\0';
  const char* at = address ? std::strrchr(address, '@') : nullptr;
  if (!at) return false;
  CopyStringBounded(out, at + 1, kShortTextSize);
  return true;
}

void GetLocalHostName(char out[kShortTextSize]) {
  uint32_t address = 0;
  if (GetPrivateIPv4Address(&address)) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = address;
    char name[NI_MAXHOST];
    if (getnameinfo(reinterpret_cast<sockaddr*>(&sa), sizeof sa, name, sizeof name, nullptr, 0, NI_NAMEREQD) == 0) {
      CopyStringBounded(out, name, kShortTextSize);
      return;
    }
  }
  char host[kShortTextSize];
  if (gethostname(host, sizeof host) == 0) {
    host[sizeof host - 1] = '\0';
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* result = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &result) == 0) {
      const bool named = result && result->ai_canonname && result->ai_canonname[0];
      if (named) CopyStringBounded(out, result->ai_canonname, kShortTextSize);
      freeaddrinfo(result);
      if (named) return;
    }
  }
  CopyStringBounded(out, "127.0.0.1", kShortTextSize);
}

LTaskResult ReadSMTPReply(LTaskContext& task, LSocketConnection& connection, int* code, char text[kShortTextSize]) {
  return ReadReply(task, connection, kReplyBudgetMs, code, text, nullptr);
}

LTaskResult ReadEHLOReply(LTaskContext& task, LSocketConnection& connection, bool* startTLS, int* code) {
  return ReadReply(task, connection, kEHLOReplyBudgetMs, code, nullptr, startTLS);
}

LTaskResult SendMIMEMessage(LTaskContext& task, const LSMTPMessage& message, LSocketConnection& connection,
                            const char* envelopeSender) {
  LConnectionMailOutput out(connection);
  return WriteSMTPMessage(task, message, out, envelopeSender);
}

LTaskResult SendSMTPMail(LTaskContext& task, const LSMTPMessage& message) {
  LIndeterminateScope indeterminate(task);
  const char* recipients = message.pRecipients ? message.pRecipients : "";
  if (!recipients[0]) {
    task.ReportError("No recipients listed to receive email.");
    return kTaskFailed;
  }
  const char* host = message.pHost ? message.pHost : "";
  char sender[kShortTextSize];
  if (!GetEnvelopeSender(message, sender)) {
    task.ReportErrorF(kInvalidAddress, recipients);
    return kTaskFailed;
  }
  if (!CheckMailAddresses(task, recipients, sender)) return kTaskFailed;
  char shown[kShortTextSize];
  StrlcpyUTF8(shown, recipients, sizeof shown);
  task.SetStatusTextF(0, "To: %s", shown);
  task.SetStatusText("Connecting to server", 1);
  task.SetProgress(0);

  LSocketConnection connection;
  bool implicitTLS = false;
  bool authAllowed = false;
  char domain[kShortTextSize] = "";  // the recipient's domain of direct delivery
  if (host[0]) {
    const LTaskResult r = ConnectConfiguredHost(task, host, connection, &implicitTLS);
    if (r == kTaskStopped) return kTaskStopped;
    if (r == kTaskDone) {
      authAllowed = true;
    } else if (!message.bSendDirectly) {
      task.ReportErrorF("Unable to connect to mail server \"%s\" when sending an email to \"%s\".", host, recipients);
      return kTaskFailed;
    }
  }
  if (!authAllowed) {
    // Direct delivery: several recipients are sent to one at a time.
    LAddressListCursor cursor;
    AddressListFirst(&cursor, recipients);
    char address[kShortTextSize];
    CopyStringBounded(address, cursor.szAddress, sizeof address);
    if (AddressListNext(&cursor)) {
      indeterminate.End();
      return SendToEachRecipient(task, message);
    }
    if (!GetAddressDomain(address, domain)) {
      task.ReportErrorF(kInvalidAddress, address);
      return kTaskFailed;
    }
    implicitTLS = false;
    const LTaskResult r = ConnectMailExchanger(task, domain, connection);
    if (r == kTaskStopped) return kTaskStopped;
    if (r != kTaskDone) {
      if (host[0])
        task.ReportErrorF("Unable to connect to either mail server \"%s\" or the mail server at \"%s\".", host, domain);
      else
        task.ReportErrorF("Unable to connect to mail server \"%s\".", domain);
      return kTaskFailed;
    }
  }
  LSMTPConversation conversation(task, message, connection, authAllowed ? host : domain, sender, indeterminate);
  const LTaskResult r = conversation.Run(implicitTLS, authAllowed);
  connection.Close();
  return r;
}
