// One client connection, plain TCP or TLS over TCP: HTTPS, SMTP (plain,
// STARTTLS and implicit TLS) and the OFX transport use it. The statuses,
// budgets and 200 ms slices are those of net/LSocket.h.
//
//   LSocketConnection c;
//   if (ConnectTLS(task, c, "bank.example:443", 22000) == kTaskDone)
//     c.Send(task, request, length, 120000);
//   c.Close();
//
// TLS verifies the server's certificate against the trusted certificates
// and checks that it names the peer host; a connection whose certificate
// fails either test ends in the handshake, before any byte of a request.
#pragma once

#include <netinet/in.h>

#include <cstdint>

#include "foundation/LFormat.h"
#include "foundation/LString.h"
#include "foundation/LTaskContext.h"
#include "net/LNetAddress.h"
#include "net/LSocket.h"

struct ssl_st;

// Negative answers of TLSRead and TLSWrite.
enum LTLSStatus : int {
  kTLSIOError = -36,
  kTLSWouldBlock = -9803,
  kTLSClosedGraceful = -9805,
  kTLSClosedAbort = -9806,
};

// A handshake given no limit of its own is abandoned after this long.
constexpr uint32_t kTLSHandshakeLimitMs = 30000;

class LSocketConnection {
 public:
  int nSocket = -1;
  ssl_st* pTLS = nullptr;  // the TLS session; null on a plain connection
  // Host name given to TLS for server-name indication and the certificate
  // check; empty for none.
  char szPeerHost[kShortTextSize] = "";
  bool bTLSConnected = false;  // handshake done, session not yet closed
  // Why the last handshake refused the server's certificate (an X509_V_ERR
  // code of OpenSSL); 0 when no handshake since the session was made
  // refused one.
  long nCertificateError = 0;

  LSocketConnection() = default;
  ~LSocketConnection() { Close(); }
  LSocketConnection(const LSocketConnection&) = delete;
  LSocketConnection& operator=(const LSocketConnection&) = delete;

  // When closed, takes the peer host name from the host text ("name[:port]").
  // Then tries each address of the list (stop test before each) with the whole
  // budget; the first result that is not kTaskFailed, else kTaskFailed.
  LTaskResult Connect(LTaskContext& task, const char* hostText, const LHostAddressList& list, uint32_t budget);
  // Resets an open connection, takes the peer host name from the host text and
  // connects to the address; on kTaskStopped and kTaskFailed the connection is
  // reset.
  LTaskResult ConnectAddress(LTaskContext& task, const char* hostText, const sockaddr_in& address, uint32_t budget);

  // Makes the TLS session on the open plain socket and completes the
  // handshake within the budget (kWaitForever: kTLSHandshakeLimitMs). With a
  // task, the handshake also stops when the task asks it to. True when the
  // session is up.
  bool StartTLS(uint32_t budget, LTaskContext* task = nullptr);
  // The same with the status: kTaskDone up, kTaskStopped, kTaskFailed.
  LTaskResult StartTLSStatus(uint32_t budget, LTaskContext* task);
  bool CreateTLSContext();
  LTaskResult Handshake(uint32_t budget, LTaskContext* task);
  // What nCertificateError says, in OpenSSL's words ("self-signed
  // certificate"); empty when the certificate was not refused.
  const char* CertificateErrorText() const;

  // Sends every byte; kTaskFailed when it fails or the budget is spent.
  LTaskResult Send(LTaskContext& task, const void* bytes, uint64_t length, uint32_t budget);
  // 0 at once when TLS holds decrypted bytes, else a wait for the socket.
  LTaskResult WaitReadable(LTaskContext& task, uint32_t budget);
  // Waits, then reads what is there, at most size bytes (kTaskDone with the
  // length).
  LTaskResult Receive(LTaskContext& task, void* buffer, uint64_t size, uint64_t* length, uint32_t budget);
  // Receives until size bytes have arrived, or the first failure.
  LTaskResult ReceiveExact(LTaskContext& task, void* buffer, uint64_t size, uint64_t* length, uint32_t budget);
  // The same when only the whole count matters: kTaskDone when every byte
  // arrived, else the failing receive's status.
  LTaskResult ReceiveAll(LTaskContext& task, void* buffer, uint64_t size, uint32_t budget) {
    uint64_t length = 0;
    return ReceiveExact(task, buffer, size, &length, budget);
  }
  // Reads up to size bytes ending with the first byte of the delimiter set.
  LTaskResult ReadUntil(LTaskContext& task, char* buffer, uint64_t size, uint64_t* length, const char* delimiters,
                        uint32_t budget);
  // Line readers of the family in net/LSocket.h.
  LTaskResult ReadHeaderLine(LTaskContext& task, LString& line, uint32_t budget);
  LTaskResult ReadHeaderLineFixed(LTaskContext& task, LFormatBuffer& line, uint32_t budget);

  // Bytes ready to read: TLS's decrypted bytes when there are any, else the
  // socket's pending byte count; 0 when a TLS session is not connected.
  uint64_t GetBufferedSize() const;
  // True when the socket is readable at once and a peek finds its end.
  bool IsClosedByPeer() const;
  // One TLS read or write: the bytes processed, or a negative LTLSStatus.
  int TLSRead(void* bytes, uint64_t length);
  int TLSWrite(const void* bytes, uint64_t length);

  // Ends the TLS session, closes the socket and clears the peer host name.
  void Reset();
  void Close();

  bool IsOpen() const { return nSocket >= 0; }

 private:
  // Reads single bytes from the TLS session up to a delimiter; the bytes
  // read, or a negative status when none came.
  int64_t ReadUntilAny(char* buffer, uint64_t size, const char* delimiters);
  void SetPeerHost(const char* hostText);
  int TLSStatusFor(int result);
};

// "name[:port]" (default port 443): resolves the name, connects within the
// budget and completes the TLS handshake. kTaskStopped when stopped,
// kTaskFailed when the connect or the handshake fails.
LTaskResult ConnectTLS(LTaskContext& task, LSocketConnection& connection, const char* hostText, uint32_t budget);
