// Steps shared by the bare-descriptor functions and LSocketConnection.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>

#include <cstdint>
#include <cstring>

#include "foundation/LFormat.h"
#include "foundation/LString.h"
#include "foundation/LTaskContext.h"
#include "net/LNetAddress.h"
#include "net/LSocket.h"

namespace pwnet {

// A non-blocking, close-on-exec IPv4 stream socket with a 256 KB send
// buffer (and a 512 KB receive buffer when asked); -1 when none was had.
int OpenStreamSocket(bool largeReceiveBuffer);

// Connects the fresh socket in slices of 200 ms (see SocketConnectAddress); 0,
// kTaskStopped or kTaskFailed. The socket is left open whatever the result.
LTaskResult WaitConnected(LTaskContext& task, int fd, const sockaddr_in& address, uint32_t budget);

// The list's address i with its port.
inline sockaddr_in ListAddress(const LHostAddressList& list, uint32_t i) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(list.nPort);
  address.sin_addr.s_addr = list.arrAddresses[i];
  return address;
}

// Resolves "name[:port]" into the list, the port defaulting; the count.
inline uint32_t ResolveHostText(LTaskContext& task, const char* hostText, uint16_t defaultPort,
                                LHostAddressList* list) {
  char host[kShortTextSize];
  list->nPort = SplitHostPort(hostText, host, defaultPort);
  return ResolveHostAddresses(task, list, host);
}

// One poll of one descriptor for at most ms: the returned events, 0 when
// nothing came, -1 when the poll failed.
int PollOnce(int fd, short events, int ms);

// Consumes the bytes through the first delimiter (or all that are there, at
// most size) of a readable socket: kTaskDone with the length, kTaskFailed when
// the peer closed or on error.
LTaskResult ReceivePeekedUntil(int fd, char* buffer, uint64_t size, uint64_t* length, const char* delimiters);

// Size of one piece of a line read.
constexpr uint64_t kLinePieceSize = 48;

// Appends a piece to a bounded buffer: what does not fit is dropped, and
// the text stays NUL-terminated.
inline void AppendBounded(LFormatBuffer& out, const char* data, uint64_t count) {
  uint64_t room = out.nCapacity > out.nLength ? out.nCapacity - out.nLength : 0;
  if (count > room) count = room;
  std::memcpy(out.pBuffer + out.nLength, data, count);
  out.nLength += count;
  out.pBuffer[out.nLength] = '\0';
}

// The line-reader family: readPiece(buffer, size, &length) reads a piece
// that ends at the first LF (a status as the receives give it). The line
// goes into exactly one of heap and fixed.
template <class ReadPiece>
LTaskResult ReadLineInPieces(ReadPiece&& readPiece, LString* heap, LFormatBuffer* fixed) {
  if (heap) heap->BoundedEnd();
  if (fixed) AppendBounded(*fixed, "", 0);
  bool first = true;
  for (;;) {
    char piece[kLinePieceSize];
    uint64_t n = 0;
    LTaskResult status = readPiece(piece, kLinePieceSize, &n);
    if (status == kTaskStopped) return kTaskStopped;
    if (status != kTaskDone || n == 0) return first ? kTaskFailed : kTaskDone;
    first = false;
    bool endOfLine = false;
    if (piece[n - 1] == '\n') {
      endOfLine = true;
      --n;
      if (n > 0 && piece[n - 1] == '\r') --n;
    } else if (piece[n - 1] == '\r') {
      --n;  // the LF comes with the next piece
    }
    if (heap) {
      heap->BoundedAppend(piece, n);
      heap->BoundedEnd();
    } else {
      AppendBounded(*fixed, piece, n);
    }
    if (endOfLine) return kTaskDone;
  }
}

}  // namespace pwnet
