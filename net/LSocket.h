// Plain TCP on a bare socket descriptor (an int held by the caller, -1 when
// closed): connect, send, receive and line reading.
//
// Every blocking step runs on the caller's thread under a task context and a
// time budget in milliseconds (kWaitForever: no limit). No step blocks for
// more than one 200 ms slice; between slices the task is asked whether it
// should stop, so a stop request is seen within about 200 ms.
//
// Every operation answers kTaskDone, kTaskStopped (the task asked to stop),
// kTaskFailed (error, time-out, refused or closed connection). Callers pass
// kTaskStopped on unchanged, so that a cancellation is never reported as an
// error.
#pragma once

#include <netinet/in.h>

#include <cstdint>

#include "foundation/LFormat.h"
#include "foundation/LString.h"
#include "foundation/LTaskContext.h"
#include "net/LNetAddress.h"

// Longest single blocking step.
constexpr uint32_t kSocketSliceMs = 200;

// Connects to the IPv4 address without blocking for more than one slice at a
// time; a budget B allows ceil(B / 200) slices. Any descriptor given is closed
// first; on kTaskStopped and kTaskFailed the descriptor is closed and set to
// -1.
LTaskResult SocketConnectAddress(LTaskContext& task, int* fd, const sockaddr_in& address, uint32_t budget);
// Tries each address of the list in order, each with the whole budget; the
// first result that is not kTaskFailed, else kTaskFailed (also for an empty
// list).
LTaskResult SocketConnectResolved(LTaskContext& task, int* fd, const LHostAddressList& list, uint32_t budget);
// "name[:port]" (default port 80): resolves the name and connects.
LTaskResult SocketConnect(LTaskContext& task, int* fd, const char* hostText, uint32_t budget);

// Sends every byte; kTaskFailed when the peer fails or the budget is spent.
LTaskResult SocketSendAll(LTaskContext& task, int fd, const void* bytes, uint64_t length, uint32_t budget);
// kTaskDone readable (or the wait itself failed), kTaskStopped, kTaskFailed
// descriptor closed (-1) or budget spent.
LTaskResult WaitSocketReadable(LTaskContext& task, int fd, uint32_t budget);
// Waits until readable, then one receive of at most size bytes: kTaskDone with
// the length, kTaskFailed when the peer closed or on error. A size of 0
// answers kTaskDone at once.
LTaskResult SocketReceive(LTaskContext& task, int fd, void* buffer, uint64_t size, uint64_t* received, uint32_t budget);
// Receives until size bytes have arrived; on a failure its status, with the
// length received so far.
LTaskResult SocketReceiveExact(LTaskContext& task, int fd, void* buffer, uint64_t size, uint64_t* received,
                               uint32_t budget);
// Waits until readable and consumes the bytes up to and including the first
// byte of the delimiter set, at most size bytes (all that is there when no
// delimiter has come yet). kTaskFailed when the peer closed.
LTaskResult SocketReceiveUntil(LTaskContext& task, int fd, char* buffer, uint64_t size, uint64_t* length,
                               const char* delimiters, uint32_t budget);

// Line readers: a line ends at LF, and a CR before it is dropped. The line is
// read in pieces of at most 48 bytes, each with the whole budget. A failure
// after part of a line arrived ends the line (kTaskDone); a failure before any
// byte gives its status.
//
// Into a heap string the caller has emptied (it grows by the bounded growth
// rule and drops what no longer fits once it passed 512 MB):
LTaskResult ReadHTTPHeaderLinePlain(LTaskContext& task, int fd, LString& line, uint32_t budget);
// Into a bounded buffer: pBuffer holds nCapacity characters and a NUL;
// what does not fit is dropped.
LTaskResult ReadHTTPHeaderLineFixedPlain(LTaskContext& task, int fd, LFormatBuffer& line, uint32_t budget);

// Closes the descriptor (when open) and sets it to -1.
void CloseSocket(int* fd);
