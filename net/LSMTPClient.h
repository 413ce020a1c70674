// The SMTP client: delivers one message through the mail server the user
// configured (port 587 falling back to 25, implicit TLS on 465, STARTTLS, AUTH
// LOGIN) or directly to the mail exchangers of each recipient's domain. Every
// failure is reported as a text through the task; the result is kTaskDone
// sent, kTaskStopped, kTaskFailed.
//
// The conversation is strictly sequential (no pipelining) and the
// connection is never reused for a second message. Addresses holding a
// control character are refused before anything connects, so no text of a
// message can add a command or a header. The session is encrypted whenever
// the server offers it (implicit TLS or STARTTLS, the certificate verified
// for the host); a certificate that does not verify ends the send. A server
// that offers no encryption, or refuses it, gets the message in clear text
// only when the SSL flag is off and no user name or password is set for
// the configured server; otherwise the session ends with QUIT and nothing of
// the message or the credentials goes out.
#pragma once

#include <cstdint>

#include "foundation/LString.h"
#include "foundation/LTaskContext.h"
#include "net/LMailMessage.h"
#include "net/LSocketConnection.h"

// Ports of the configured server and of direct delivery.
constexpr uint16_t kSMTPSubmissionPort = 587;
constexpr uint16_t kSMTPPort = 25;
constexpr uint16_t kSMTPImplicitTLSPort = 465;

// What SendSMTPMail sends: the message, then how it goes.
struct LSMTPMessage : LMailMessage {
  const char* pHost = "";      // "name[:port]" of the configured server; "" for none
  const char* pUserName = "";  // "" for no authentication
  const char* pPassword = "";  // set (even without a user name): only a secure session is used
  bool bSendDirectly = false;  // deliver directly when the configured server fails
  bool bSSL = false;           // always encrypt: no message goes out in clear text
};

// Walks the addresses of a recipients text: an address runs to the next
// blank, tab or comma; after it blanks are skipped, and a further address
// follows only after a comma (so "a@x.com, b@y.com,c@z.com" gives three and
// "a@x.com b@y.com" one). Empty addresses (as after a last comma) are
// skipped.
struct LAddressListCursor {
  const char* pCursor = "";
  char szAddress[kShortTextSize] = "";
};
// True and the first address; false when the text has none.
bool AddressListFirst(LAddressListCursor* cursor, const char* list);
// True and the next address; false at the end.
bool AddressListNext(LAddressListCursor* cursor);

// True when the address can go into a command or a header: no control
// character (CR and LF included).
bool IsSafeMailAddress(const char* address);

// True when every address of the recipients text and the sender are safe;
// otherwise reports "Invalid email address to send to: %s" with the first
// address that is not.
bool CheckMailAddresses(LTaskContext& task, const char* recipients, const char* sender);

// The text after the last '@' (at most 259 characters); false and "" when
// the address has no '@'.
bool GetAddressDomain(const char* address, char out[kShortTextSize]);

// The name this machine gives in EHLO and HELO: the name of its private
// address, else of its host name, else "127.0.0.1".
void GetLocalHostName(char out[kShortTextSize]);

// Delivers the message. The connection is its own and closed on every path.
LTaskResult SendSMTPMail(LTaskContext& task, const LSMTPMessage& message);

// Reads one reply, all its lines: kTaskDone with the code of its last line,
// kTaskStopped or kTaskFailed from the receive (the code then 0). What is not
// a mail server's reply (a line that does not start with a code, a line or
// reply longer than any server writes) gives kTaskDone with the code 0 as soon
// as it is seen. With text (260 bytes), the reply's text after its first ':'
// (else after the code), without line ends.
LTaskResult ReadSMTPReply(LTaskContext& task, LSocketConnection& connection, int* code,
                          char text[kShortTextSize] = nullptr);
// The same for the reply to EHLO, noting whether it offers STARTTLS.
LTaskResult ReadEHLOReply(LTaskContext& task, LSocketConnection& connection, bool* startTLS, int* code);

// Writes onto a connection.
class LConnectionMailOutput final : public LMailOutput {
 public:
  explicit LConnectionMailOutput(LSocketConnection& connection) : connection_(connection) {}
  LTaskResult Write(LTaskContext& task, const void* bytes, uint64_t length, uint32_t budget) override {
    return connection_.Send(task, bytes, length, budget);
  }

 private:
  LSocketConnection& connection_;
};

// The whole message in the SMTP form onto the connection, after the reply
// 354 to DATA; the caller sends the terminator.
LTaskResult SendMIMEMessage(LTaskContext& task, const LSMTPMessage& message, LSocketConnection& connection,
                            const char* envelopeSender);
