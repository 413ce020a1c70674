// Plain TCP on a socket descriptor (LSocket.h).
#include "net/LSocket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "net/LSocketInternal.h"

namespace pwnet {

namespace {

constexpr int kSendBufferSize = 262144;
constexpr int kLargeReceiveBufferSize = 524288;

}  // namespace

// The descriptor is non-blocking, so connect and send return at once and the waiting happens in
// PollOnce, one slice at a time. The caller owns the descriptor and must close it. A buffer size
// the system refuses is ignored and leaves the default in place. The sizes are set before
// connecting because TCP settles its window scaling in the handshake.
int OpenStreamSocket(bool largeReceiveBuffer) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int size = kSendBufferSize;
  ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  if (largeReceiveBuffer) {
    size = kLargeReceiveBufferSize;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  }
  return fd;
}

// -1 when the poll fails, 0 when the time runs out, else the event bits, which may hold POLLERR or
// POLLHUP besides the event asked for.
int PollOnce(int fd, short events, int ms) {
  pollfd p{fd, events, 0};
  int r = PollRestarting(&p, 1, ms);
  if (r < 0) return -1;
  return r == 0 ? 0 : p.revents;
}

// Leaves the descriptor open on every result; SocketConnectAddress closes it when this fails.
LTaskResult WaitConnected(LTaskContext& task, int fd, const sockaddr_in& address, uint32_t budget) {
  // What a failed dotted-text conversion gives: never a server.
  if (address.sin_addr.s_addr == INADDR_BROADCAST) return kTaskFailed;
  int r;
  do {
    r = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (r != 0 && errno == EINTR);
  if (r == 0) return kTaskDone;
  // EINPROGRESS is the normal answer of a non-blocking connect still under way; other errors are
  // final.
  if (errno != EINPROGRESS) return kTaskFailed;
  for (;;) {
    int events = PollOnce(fd, POLLOUT, static_cast<int>(kSocketSliceMs));
    if (events < 0) return kTaskFailed;
    if (events != 0) {
      // A refused connection sets POLLERR or POLLHUP beside POLLOUT, so only POLLOUT alone goes
      // on.
      if (events != POLLOUT) return kTaskFailed;
      // Writable means only that the attempt has ended; SO_ERROR tells how.
      int error = 0;
      socklen_t length = sizeof error;
      if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return kTaskFailed;
      return kTaskDone;
    }
    if (task.IsStopRequested()) return kTaskStopped;
    // With a budget of 500 the slices leave 300, then 100, and the third ends the wait.
    if (budget <= kSocketSliceMs) return kTaskFailed;
    budget -= kSocketSliceMs;
  }
}

// Peeks first and then consumes only up to the delimiter, so what follows stays in the socket for
// the next call: with "\n", "OK\r\nNext" gives 4 bytes and leaves "Next". Call it only once the
// socket is readable, since an empty one counts as a failure. The buffer may hold peeked bytes
// beyond the returned length.
LTaskResult ReceivePeekedUntil(int fd, char* buffer, uint64_t size, uint64_t* length, const char* delimiters) {
  *length = 0;
  for (;;) {
    ssize_t n = ::recv(fd, buffer, size, MSG_PEEK);
    if (n > 0) {
      uint64_t take = static_cast<uint64_t>(n);
      for (uint64_t i = 0; i < take; ++i) {
        // strchr also finds the terminating NUL of the set, so without the first test a zero byte
        // in the data would count as a delimiter.
        if (buffer[i] != '\0' && std::strchr(delimiters, buffer[i])) {
          take = i + 1;
          break;
        }
      }
      ssize_t got;
      do {
        got = ::recv(fd, buffer, take, 0);
      } while (got < 0 && errno == EINTR);
      if (got <= 0) return kTaskFailed;
      *length = static_cast<uint64_t>(got);
      return kTaskDone;
    }
    if (n < 0 && errno == EINTR) continue;
    return kTaskFailed;
  }
}

}  // namespace pwnet

using namespace pwnet;

void CloseSocket(int* fd) {
  if (*fd >= 0) ::close(*fd);
  *fd = -1;
}

LTaskResult SocketConnectAddress(LTaskContext& task, int* fd, const sockaddr_in& address, uint32_t budget) {
  CloseSocket(fd);
  if (task.IsStopRequested()) return kTaskStopped;
  int s = OpenStreamSocket(true);
  if (s < 0) return kTaskFailed;
  // The new descriptor stays local until it is connected, so the caller's remains -1 on every
  // other path.
  LTaskResult r = WaitConnected(task, s, address, budget);
  if (r != kTaskDone) {
    ::close(s);
    return r;
  }
  *fd = s;
  return kTaskDone;
}

LTaskResult SocketConnectResolved(LTaskContext& task, int* fd, const LHostAddressList& list, uint32_t budget) {
  for (uint32_t i = 0; i < list.nCount && i < kMaxHostAddresses; ++i) {
    LTaskResult r = SocketConnectAddress(task, fd, ListAddress(list, i), budget);
    if (r != kTaskFailed) return r;
  }
  return kTaskFailed;
}

LTaskResult SocketConnect(LTaskContext& task, int* fd, const char* hostText, uint32_t budget) {
  LHostAddressList list;
  if (ResolveHostText(task, hostText, 80, &list) == 0) {
    // No connect runs on this path, so the old descriptor has to be closed here.
    CloseSocket(fd);
    // A count of 0 does not tell a cancelled lookup from a failed one, so the task is asked.
    return task.IsStopRequested() ? kTaskStopped : kTaskFailed;
  }
  return SocketConnectResolved(task, fd, list, budget);
}

// Sends first and polls only when the socket's buffer is full. The budget pays only for slices in
// which nothing became writable, so it limits the idle time and not the whole transfer: 1000
// allows five such slices.
LTaskResult SocketSendAll(LTaskContext& task, int fd, const void* bytes, uint64_t length, uint32_t budget) {
  if (task.IsStopRequested()) return kTaskStopped;
  const char* p = static_cast<const char*>(bytes);
  for (;;) {
    while (length > 0) {
      // Without MSG_NOSIGNAL, a peer that has closed would raise SIGPIPE, which by default ends
      // the process.
      ssize_t n = ::send(fd, p, length, MSG_NOSIGNAL);
      if (n > 0) {
        p += n;
        length -= static_cast<uint64_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      return kTaskFailed;
    }
    if (length == 0) return kTaskDone;
    int events = PollOnce(fd, POLLOUT, static_cast<int>(kSocketSliceMs));
    if (events <= 0) {
      if (events < 0 || budget <= kSocketSliceMs) return kTaskFailed;
      budget -= kSocketSliceMs;
    }
    if (task.IsStopRequested()) return kTaskStopped;
  }
}

LTaskResult WaitSocketReadable(LTaskContext& task, int fd, uint32_t budget) {
  if (task.IsStopRequested()) return kTaskStopped;
  for (;;) {
    if (fd < 0) return kTaskFailed;
    // A poll failure (-1) also counts as readable: the receive that follows meets the error and
    // reports it.
    if (PollOnce(fd, POLLIN, static_cast<int>(kSocketSliceMs)) != 0) return kTaskDone;
    if (budget <= kSocketSliceMs) return kTaskFailed;
    if (task.IsStopRequested()) return kTaskStopped;
    budget -= kSocketSliceMs;
  }
}

LTaskResult SocketReceive(LTaskContext& task, int fd, void* buffer, uint64_t size, uint64_t* received,
                          uint32_t budget) {
  *received = 0;
  if (size == 0) return kTaskDone;
  for (;;) {
    LTaskResult r = WaitSocketReadable(task, fd, budget);
    if (r != kTaskDone) return r;
    ssize_t n = ::recv(fd, buffer, size, 0);
    if (n > 0) {
      *received = static_cast<uint64_t>(n);
      return kTaskDone;
    }
    // Readable with nothing to read is a spurious wake-up: wait again.
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    // A receive of 0 bytes, the peer's orderly close, ends here too.
    return kTaskFailed;
  }
}

LTaskResult SocketReceiveExact(LTaskContext& task, int fd, void* buffer, uint64_t size, uint64_t* received,
                               uint32_t budget) {
  *received = 0;
  char* p = static_cast<char*>(buffer);
  while (*received < size) {
    uint64_t n = 0;
    // Each receive gets the whole budget again, so the total wait can be longer than one budget.
    LTaskResult r = SocketReceive(task, fd, p + *received, size - *received, &n, budget);
    *received += n;
    if (r != kTaskDone) return r;
  }
  return kTaskDone;
}

LTaskResult SocketReceiveUntil(LTaskContext& task, int fd, char* buffer, uint64_t size, uint64_t* length,
                               const char* delimiters, uint32_t budget) {
  *length = 0;
  // A peek of 0 bytes would return 0 and look like a closed peer.
  if (size == 0) return kTaskDone;
  LTaskResult r = WaitSocketReadable(task, fd, budget);
  if (r != kTaskDone) return r;
  return ReceivePeekedUntil(fd, buffer, size, length, delimiters);
}

LTaskResult ReadHTTPHeaderLinePlain(LTaskContext& task, int fd, LString& line, uint32_t budget) {
  return ReadLineInPieces([&](char* piece, uint64_t size,
                              uint64_t* n) { return SocketReceiveUntil(task, fd, piece, size, n, "\n", budget); },
                          &line, nullptr);
}

LTaskResult ReadHTTPHeaderLineFixedPlain(LTaskContext& task, int fd, LFormatBuffer& line, uint32_t budget) {
  return ReadLineInPieces([&](char* piece, uint64_t size,
                              uint64_t* n) { return SocketReceiveUntil(task, fd, piece, size, n, "\n", budget); },
                          nullptr, &line);
}
