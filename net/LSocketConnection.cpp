// One client connection, plain TCP or TLS over TCP (LSocketConnection.h).
#include "net/LSocketConnection.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "net/LSocketInternal.h"
#include "net/LTLSClient.h"

using namespace pwnet;

namespace {

// The largest piece handed to one TLS call (its lengths are int).
constexpr uint64_t kMaxTLSPiece = INT_MAX;

// Only a time above the budget counts as spent: with a budget of 200, 200 ms elapsed gives false
// and 201 ms gives true. kWaitForever is tested first, so it never runs out.
bool BudgetSpent(uint32_t start, uint32_t budget) { return budget != kWaitForever && TaskClockMs() - start > budget; }

}  // namespace

void LSocketConnection::SetPeerHost(const char* hostText) { SplitHostPort(hostText, szPeerHost, 0); }

// The host text must not point into szPeerHost. A reset between attempts empties that array before
// the name is read again.
LTaskResult LSocketConnection::Connect(LTaskContext& task, const char* hostText, const LHostAddressList& list,
                                       uint32_t budget) {
  if (!IsOpen()) SetPeerHost(hostText);
  // The second bound keeps the index below kMaxHostAddresses even when nCount is larger.
  for (uint32_t i = 0; i < list.nCount && i < kMaxHostAddresses; ++i) {
    if (task.IsStopRequested()) return kTaskStopped;
    // Budgets add up across addresses: three that never answer, at 22000 ms each, can take about
    // 66 seconds.
    LTaskResult r = ConnectAddress(task, hostText, ListAddress(list, i), budget);
    if (r != kTaskFailed) return r;
  }
  return kTaskFailed;
}

LTaskResult LSocketConnection::ConnectAddress(LTaskContext& task, const char* hostText, const sockaddr_in& address,
                                              uint32_t budget) {
  // Reset comes before SetPeerHost because it clears the name. Testing pTLS as well frees a
  // session whose socket is already gone.
  if (IsOpen() || pTLS) Reset();
  SetPeerHost(hostText);
  nSocket = OpenStreamSocket(false);
  if (nSocket < 0) return kTaskFailed;
  LTaskResult r = WaitConnected(task, nSocket, address, budget);
  // WaitConnected leaves the socket open whatever its result, so a failed attempt is closed here.
  // This also clears the peer host name.
  if (r != kTaskDone) Reset();
  return r;
}

// Refuses a connection that already has a session, even one whose handshake failed: a new try
// needs a Reset and a new connect first. A refused call leaves nCertificateError as it was.
bool LSocketConnection::CreateTLSContext() {
  if (!IsOpen() || pTLS) return false;
  nCertificateError = 0;
  // Without a name there is nothing to check the certificate against.
  pTLS = NewTLSClientSession(nSocket, szPeerHost);
  return pTLS != nullptr;
}

// Repeats SSL_connect on the non-blocking socket, polling between calls for the direction OpenSSL
// asks for. A failed or stopped handshake leaves pTLS set and bTLSConnected false, so the later
// Reset frees the session without a close notice.
LTaskResult LSocketConnection::Handshake(uint32_t budget, LTaskContext* task) {
  if (!pTLS) return kTaskFailed;
  const uint32_t start = TaskClockMs();
  for (;;) {
    int r = SSL_connect(pTLS);
    if (r == 1) {
      const long verified = SSL_get_verify_result(pTLS);
      // The verify result is also X509_V_OK when the peer sent no certificate, so its presence is
      // tested separately. X509_V_ERR_UNSPECIFIED then keeps nCertificateError from reading as no
      // refusal.
      if (verified != X509_V_OK || !SSL_get0_peer_certificate(pTLS)) {
        nCertificateError = verified != X509_V_OK ? verified : X509_V_ERR_UNSPECIFIED;
        return kTaskFailed;
      }
      bTLSConnected = true;
      return kTaskDone;
    }
    short events;
    switch (SSL_get_error(pTLS, r)) {
      case SSL_ERROR_WANT_READ:
        events = POLLIN;
        break;
      case SSL_ERROR_WANT_WRITE:
        events = POLLOUT;
        break;
      default:
        // A refused certificate ends the handshake here, with its reason.
        nCertificateError = SSL_get_verify_result(pTLS);
        // SSL_get_error also looks at the thread's error queue. An entry left here could make a
        // later TLS call look failed.
        ERR_clear_error();
        return kTaskFailed;
    }
    const uint32_t elapsed = TaskClockMs() - start;
    // This test also keeps the subtraction below from wrapping. With a budget of 30000 and 29900
    // elapsed, the next poll lasts at most 100 ms.
    if (elapsed >= budget) return kTaskFailed;
    const int slice = static_cast<int>(std::min(kSocketSliceMs, budget - elapsed));
    if (PollOnce(nSocket, events, slice) < 0) return kTaskFailed;
    if (task && task->IsStopRequested()) return kTaskStopped;
  }
}

const char* LSocketConnection::CertificateErrorText() const {
  // The text belongs to OpenSSL and must not be freed.
  return nCertificateError != X509_V_OK ? X509_verify_cert_error_string(nCertificateError) : "";
}

LTaskResult LSocketConnection::StartTLSStatus(uint32_t budget, LTaskContext* task) {
  if (budget == kWaitForever) budget = kTLSHandshakeLimitMs;
  const uint32_t start = TaskClockMs();
  if (!CreateTLSContext()) return kTaskFailed;
  // Making the session can include loading the trust store, so that time comes off the handshake:
  // 50 ms of 30000 leaves 29950.
  const uint32_t elapsed = TaskClockMs() - start;
  if (elapsed >= budget) return kTaskFailed;
  return Handshake(budget - elapsed, task);
}

bool LSocketConnection::StartTLS(uint32_t budget, LTaskContext* task) {
  return StartTLSStatus(budget, task) == kTaskDone;
}

// Takes the result of the TLS call just made on this thread, before any other OpenSSL call. Every
// outcome except would-block clears bTLSConnected; Receive and ReadUntil use that flag to tell
// waiting from the end, and Reset uses it to skip SSL_shutdown.
int LSocketConnection::TLSStatusFor(int result) {
  switch (SSL_get_error(pTLS, result)) {
    case SSL_ERROR_WANT_READ:
    case SSL_ERROR_WANT_WRITE:
      return kTLSWouldBlock;
    case SSL_ERROR_ZERO_RETURN:
      bTLSConnected = false;
      return kTLSClosedGraceful;
    case SSL_ERROR_SYSCALL:
      bTLSConnected = false;
      ERR_clear_error();
      return kTLSClosedAbort;
    default:
      bTLSConnected = false;
      ERR_clear_error();
      return kTLSIOError;
  }
}

int LSocketConnection::TLSRead(void* bytes, uint64_t length) {
  if (!pTLS) return kTLSIOError;
  int r = SSL_read(pTLS, bytes, static_cast<int>(std::min(length, kMaxTLSPiece)));
  return r > 0 ? r : TLSStatusFor(r);
}

// After kTLSWouldBlock the caller must repeat the call with the same bytes and length, as OpenSSL
// requires.
int LSocketConnection::TLSWrite(const void* bytes, uint64_t length) {
  if (!pTLS) return kTLSIOError;
  int r = SSL_write(pTLS, bytes, static_cast<int>(std::min(length, kMaxTLSPiece)));
  return r > 0 ? r : TLSStatusFor(r);
}

// Budget and stop request are looked at only after a poll, so while the socket keeps taking bytes
// the loop runs on regardless of either.
LTaskResult LSocketConnection::Send(LTaskContext& task, const void* bytes, uint64_t length, uint32_t budget) {
  const uint32_t start = TaskClockMs();
  if (task.IsStopRequested()) return kTaskStopped;
  // The slice is not shortened near the end: with a budget of 500, polls ending at about 200, 400
  // and 600 ms fail the send at 600.
  const int slice = static_cast<int>(std::min(budget, kSocketSliceMs));
  const char* p = static_cast<const char*>(bytes);
  while (length > 0) {
    short events = POLLOUT;
    if (pTLS) {
      int n = SSL_write(pTLS, p, static_cast<int>(std::min(length, kMaxTLSPiece)));
      if (n > 0) {
        p += n;
        length -= static_cast<uint64_t>(n);
        continue;
      }
      // A write that must wait is repeated with the same bytes.
      int error = SSL_get_error(pTLS, n);
      // A TLS write may first need bytes from the peer. Polling for POLLOUT would then return at
      // once, again and again.
      if (error == SSL_ERROR_WANT_READ) {
        events = POLLIN;
      } else if (error != SSL_ERROR_WANT_WRITE) {
        // Called for its effects only: it marks the session as down and empties the error queue.
        TLSStatusFor(n);
        return kTaskFailed;
      }
    } else {
      ssize_t n = ::send(nSocket, p, length, MSG_NOSIGNAL);
      if (n > 0) {
        p += n;
        length -= static_cast<uint64_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return kTaskFailed;
    }
    if (PollOnce(nSocket, events, slice) < 0) return kTaskFailed;
    if (BudgetSpent(start, budget)) return kTaskFailed;
    if (task.IsStopRequested()) return kTaskStopped;
  }
  return kTaskDone;
}

uint64_t LSocketConnection::GetBufferedSize() const {
  if (pTLS) {
    if (!bTLSConnected) return 0;
    int pending = SSL_pending(pTLS);
    if (pending > 0) return static_cast<uint64_t>(pending);
  }
  // With TLS this counts encrypted bytes still in the socket, so a nonzero answer does not promise
  // any data to read.
  if (nSocket < 0) return 0;
  int count = 0;
  if (::ioctl(nSocket, FIONREAD, &count) != 0 || count < 0) return 0;
  return static_cast<uint64_t>(count);
}

bool LSocketConnection::IsClosedByPeer() const {
  if (nSocket < 0) return true;
  if (PollOnce(nSocket, POLLIN, 0) <= 0) return false;
  char byte;
  ssize_t n;
  do {
    // The peek leaves the byte for the next read. Under TLS it sees only the end of the TCP
    // stream; an unread close notice counts as data.
    n = ::recv(nSocket, &byte, 1, MSG_PEEK);
  } while (n < 0 && errno == EINTR);
  return n == 0;
}

LTaskResult LSocketConnection::WaitReadable(LTaskContext& task, uint32_t budget) {
  // Decrypted bytes have already left the socket, so a poll could wait although data is at hand:
  // after reading 1 byte of a 100-byte record, 99 are pending here.
  if (pTLS && SSL_pending(pTLS) > 0) return kTaskDone;
  if (nSocket < 0) return kTaskFailed;
  return WaitSocketReadable(task, nSocket, budget);
}

LTaskResult LSocketConnection::Receive(LTaskContext& task, void* buffer, uint64_t size, uint64_t* length,
                                       uint32_t budget) {
  *length = 0;
  if (size == 0) return kTaskDone;
  for (;;) {
    // Each pass waits with the whole budget again, so a record arriving in parts can take longer
    // than one budget.
    LTaskResult r = WaitReadable(task, budget);
    if (r != kTaskDone) return r;
    // Readable with nothing to read: the peer has closed.
    const uint64_t ready = GetBufferedSize();
    if (ready == 0) return kTaskFailed;
    const uint64_t want = std::min(ready, size);
    if (pTLS) {
      int n = TLSRead(buffer, want);
      if (n > 0) {
        *length = static_cast<uint64_t>(n);
        return kTaskDone;
      }
      // Only part of a record, or a record without data: wait for more.
      if (!bTLSConnected) return kTaskFailed;
      continue;
    }
    ssize_t n = ::recv(nSocket, buffer, want, 0);
    if (n > 0) {
      *length = static_cast<uint64_t>(n);
      return kTaskDone;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    return kTaskFailed;
  }
}

// The budget limits each wait, not the total: 1000 bytes arriving in ten pieces may use nearly ten
// budgets. On failure, length tells how many bytes did arrive.
LTaskResult LSocketConnection::ReceiveExact(LTaskContext& task, void* buffer, uint64_t size, uint64_t* length,
                                            uint32_t budget) {
  *length = 0;
  char* p = static_cast<char*>(buffer);
  while (*length < size) {
    uint64_t n = 0;
    LTaskResult r = Receive(task, p + *length, size - *length, &n, budget);
    *length += n;
    if (r != kTaskDone) return r;
  }
  return kTaskDone;
}

// Reading one byte at a time leaves everything after the delimiter in the session for the next
// read. The delimiter itself is stored and counted.
int64_t LSocketConnection::ReadUntilAny(char* buffer, uint64_t size, const char* delimiters) {
  uint64_t got = 0;
  int status = kTLSWouldBlock;
  while (got < size) {
    int n = TLSRead(buffer + got, 1);
    if (n == 1) {
      ++got;
      const char c = buffer[got - 1];
      // strchr also finds the terminating NUL of the set, so without the first test a zero byte in
      // the data would end the read.
      if (c != '\0' && std::strchr(delimiters, c)) break;
      continue;
    }
    status = n;
    // Bytes still waiting in the socket: the record is being completed.
    if (n == kTLSWouldBlock && GetBufferedSize() != 0) continue;
    break;
  }
  // Bytes already read win over a failure: 12 bytes followed by a close return 12, and the next
  // call meets the closed session.
  return got > 0 ? static_cast<int64_t>(got) : status;
}

// kTaskDone does not promise a delimiter: a full buffer or a pause in the data also ends the read,
// so callers must look at the last byte.
LTaskResult LSocketConnection::ReadUntil(LTaskContext& task, char* buffer, uint64_t size, uint64_t* length,
                                         const char* delimiters, uint32_t budget) {
  *length = 0;
  if (size == 0) return kTaskDone;
  for (;;) {
    LTaskResult r = WaitReadable(task, budget);
    if (r != kTaskDone) return r;
    if (!pTLS) return ReceivePeekedUntil(nSocket, buffer, size, length, delimiters);
    int64_t n = ReadUntilAny(buffer, size, delimiters);
    if (n > 0) {
      *length = static_cast<uint64_t>(n);
      return kTaskDone;
    }
    if (!bTLSConnected) return kTaskFailed;
  }
}

// A line of 100 characters plus LF arrives in pieces of at most 48 bytes, for instance 48, 48 and
// 5, each with its own budget. If the peer closes after the first piece, the text so far is
// returned as kTaskDone.
LTaskResult LSocketConnection::ReadHeaderLine(LTaskContext& task, LString& line, uint32_t budget) {
  return ReadLineInPieces(
      [&](char* piece, uint64_t size, uint64_t* n) { return ReadUntil(task, piece, size, n, "\n", budget); }, &line,
      nullptr);
}

// Text beyond the buffer's capacity is dropped but still read up to the LF, so the next call
// starts on the next line.
LTaskResult LSocketConnection::ReadHeaderLineFixed(LTaskContext& task, LFormatBuffer& line, uint32_t budget) {
  return ReadLineInPieces(
      [&](char* piece, uint64_t size, uint64_t* n) { return ReadUntil(task, piece, size, n, "\n", budget); }, nullptr,
      &line);
}

// The session goes before the socket because SSL_shutdown still sends through the descriptor.
// nCertificateError is kept, so the reason for a refusal can be read after the reset.
void LSocketConnection::Reset() {
  if (pTLS) {
    // A close notice when the session is up; the socket is non-blocking, so
    // this never waits for the peer.
    if (bTLSConnected) SSL_shutdown(pTLS);
    SSL_free(pTLS);
    ERR_clear_error();
    pTLS = nullptr;
  }
  bTLSConnected = false;
  CloseSocket(&nSocket);
  szPeerHost[0] = '\0';
}

void LSocketConnection::Close() {
  Reset();
  CloseSocket(&nSocket);
}

LTaskResult ConnectTLS(LTaskContext& task, LSocketConnection& connection, const char* hostText, uint32_t budget) {
  if (!connection.IsOpen()) SplitHostPort(hostText, connection.szPeerHost, 0);
  LHostAddressList list;
  if (ResolveHostText(task, hostText, 443, &list) == 0) return task.IsStopRequested() ? kTaskStopped : kTaskFailed;
  LTaskResult r = connection.Connect(task, hostText, list, budget);
  if (r != kTaskDone) return r;
  // The handshake has its own 30000 ms limit on top of the connect budget. If it fails, the socket
  // and session stay until the caller resets or closes the connection.
  return connection.StartTLSStatus(kWaitForever, &task);
}
