// Task contexts: the one interface through which every long operation tests
// for a stop request, waits for a time or a readable descriptor, and reports
// errors, status lines and progress. An operation never sleeps or polls by
// itself; the context it is handed decides what waiting means:
//
//   LSimpleTaskContext     never stopped; sleeps and polls plainly
//   LSubRangeTaskContext   forwards to an outer context, progress mapped into
//                          a sub-range of it
//   LStdioTaskContext      a sub-program reporting to its parent over standard
//                          output, stopped by input on standard input
//   LThreadOwner           a worker thread, stopped through its stop pipe
//                          (foundation/LThread.h)
//   LModalTaskContext      a progress dialog that keeps its window live while
//                          the operation waits on the main thread; it belongs
//                          to the toolkit's progress dialog and is built there,
//                          over the main-loop pump of platform/PlatformMainLoop.h
//                          (PlatformRunMainLoopOnce with the descriptors to
//                          watch).
//
// Wait answers: 0 ready, 1 stop requested, 2 timed out (or failed). Times are
// milliseconds; -1 (the largest unsigned value where the time is unsigned)
// means no limit.
#pragma once

#include <poll.h>

#include <cstdint>
#include <cstdio>

#include "foundation/LFormat.h"

constexpr uint32_t kWaitForever = 0xFFFFFFFFu;

enum LWaitResult : int {
  kWaitReady = 0,
  kWaitStopped = 1,
  kWaitTimedOut = 2,
};

// The result of every task the program runs under a task context (network
// transfers, mail, installers, copies): done, stopped by the user, or failed
// (the failure reported through the context). The values are the status
// codes 0, 1 and 2 that callers and sub-programs exchange; a scoped type, so
// that a task result never mixes with a plain number unseen, whose names are
// used unqualified.
enum class LTaskResult : int {
  kTaskDone = 0,
  kTaskStopped = 1,
  kTaskFailed = 2,
};
using enum LTaskResult;

// The task result a wait answer amounts to: ready is done, a stop is a stop,
// and a wait that timed out or failed is a failure.
constexpr LTaskResult TaskResultOfWait(int wait) {
  return wait == kWaitReady ? kTaskDone : wait == kWaitStopped ? kTaskStopped : kTaskFailed;
}

// The record a descriptor wait is given: 8 bytes whose first field is the
// descriptor watched for input; the waits read only that field. A signal
// object (its read end first) and a bare socket descriptor both convert to it.
struct LFdRecord {
  int32_t fd = -1;
  int32_t other = -1;
  LFdRecord() = default;
  LFdRecord(int descriptor, int second = -1) : fd(descriptor), other(second) {}  // NOLINT: implicit
};
static_assert(sizeof(LFdRecord) == 8, "descriptor records are 8 bytes");

// Up to 256 descriptors waited on together, for input readiness.
constexpr uint64_t kPollSetCapacity = 256;
struct LPollSet {
  pollfd fds[kPollSetCapacity];
  uint64_t nCount = 0;

  // Appends a descriptor to watch for input; false when the set is full.
  bool Add(int fd) {
    if (nCount >= kPollSetCapacity) return false;
    fds[nCount].fd = fd;
    fds[nCount].events = POLLIN;
    fds[nCount].revents = 0;
    ++nCount;
    return true;
  }
};

// Size of the buffer the formatting report helpers format into.
constexpr int kTaskReportBufferSize = 8192;

class LTaskContext {
 public:
  int32_t nReserved = 0;

  LTaskContext() = default;
  LTaskContext(const LTaskContext&) = delete;
  LTaskContext& operator=(const LTaskContext&) = delete;

  // True when the task should stop.
  virtual bool IsStopRequested() = 0;
  // True when the wait was cut short by a stop, false when the time ran out.
  virtual bool Wait(uint32_t ms) = 0;
  // 0 the descriptor is readable, 1 stop requested, 2 timed out or failed.
  virtual int WaitForFd(LFdRecord d, int32_t ms) = 0;
  // 0 a descriptor of the set is readable, 1 stop, 2 timed out.
  virtual int WaitForFds(LPollSet* set, int32_t ms) = 0;
  virtual bool WaitForever() { return Wait(kWaitForever); }
  virtual int WaitForFdForever(LFdRecord d) {
    LFdRecord copy = d;
    return WaitForFd(copy, -1);
  }
  virtual int WaitForFdsForever(LPollSet* set) { return WaitForFds(set, -1); }
  virtual void ReportError(const char* /*text*/) {}
  // Line 0 is the first status line, 1 the second.
  virtual void SetStatusText(const char* /*text*/, int /*line*/) {}
  // Fraction done, 0.0 to 1.0.
  virtual void SetProgress(double /*fraction*/) {}
  virtual void BeginIndeterminate() {}
  virtual void EndIndeterminate() {}

  // Format with the typed formatter (at most 8191 characters) and report.
  template <LFormatValue... A>
  void ReportErrorF(const char* format, const A&... args) {
    auto a = MakeFormatArgs(args...);
    ReportErrorArgs(format, a.data());
  }
  template <LFormatValue... A>
  void SetStatusTextF(int line, const char* format, const A&... args) {
    auto a = MakeFormatArgs(args...);
    SetStatusTextArgs(line, format, a.data());
  }
  void ReportErrorArgs(const char* format, const LFormatArg* args);
  void SetStatusTextArgs(int line, const char* format, const LFormatArg* args);

 protected:
  // Not virtual: stack contexts are destroyed through their own type; a
  // context deleted through a base pointer adds a virtual destructor.
  ~LTaskContext() = default;
};

// Never stopped: waits sleep or poll once.
class LSimpleTaskContext : public LTaskContext {
 public:
  bool IsStopRequested() override { return false; }
  bool Wait(uint32_t ms) override;
  int WaitForFd(LFdRecord d, int32_t ms) override;
  int WaitForFds(LPollSet* set, int32_t ms) override;
};

// Passes everything to an outer context (not owned); progress x becomes
// x * scale + offset there and status lines move one line down.
class LSubRangeTaskContext : public LTaskContext {
 public:
  LTaskContext* pOuter;
  double dOffset;
  double dScale;

  LSubRangeTaskContext(LTaskContext* outer, double offset, double scale)
      : pOuter(outer), dOffset(offset), dScale(scale) {}

  bool IsStopRequested() override { return pOuter->IsStopRequested(); }
  bool Wait(uint32_t ms) override { return pOuter->Wait(ms); }
  int WaitForFd(LFdRecord d, int32_t ms) override { return pOuter->WaitForFd(d, ms); }
  int WaitForFds(LPollSet* set, int32_t ms) override { return pOuter->WaitForFds(set, ms); }
  bool WaitForever() override { return pOuter->WaitForever(); }
  int WaitForFdForever(LFdRecord d) override { return pOuter->WaitForFdForever(d); }
  int WaitForFdsForever(LPollSet* set) override { return pOuter->WaitForFdsForever(set); }
  void ReportError(const char* text) override { pOuter->ReportError(text); }
  void SetStatusText(const char* text, int line) override { pOuter->SetStatusText(text, line + 1); }
  void SetProgress(double fraction) override { pOuter->SetProgress(fraction * dScale + dOffset); }
  void BeginIndeterminate() override {}
  void EndIndeterminate() override {}
};

// Record types of the report channel a sub-program writes to its parent.
enum LStdioRecordType : uint8_t {
  kStdioDataBlock = 0x00,
  kStdioDataBlockFirst = 0x01,
  kStdioDataEnd = 0x02,
  kStdioProgress = 0x10,
  kStdioBeginIndeterminate = 0x11,
  kStdioEndIndeterminate = 0x12,
  kStdioKeepAlive = 0x13,
  kStdioError = 0x80,
  kStdioStatusLine0 = 0x81,  // lines 1 and 2 follow as 0x82 and 0x83
};

// The child side of a report channel to a parent process: records go to the
// output stream (made unbuffered), and anything readable on the input stream
// (data or its end) is a stop request. Waits are cut into 300 ms slices so a
// stop is seen within 300 ms; progress is sent at most every 250 ms.
class LStdioTaskContext : public LTaskContext {
 public:
  FILE* pOutput;
  FILE* pInput;
  uint32_t nLastKeepAlive = 0;
  uint32_t nNextProgress = 0;

  // Over the process's standard output and input.
  LStdioTaskContext() : LStdioTaskContext(stdout, stdin) {}
  LStdioTaskContext(FILE* output, FILE* input);
  virtual ~LStdioTaskContext() = default;

  bool IsStopRequested() override;
  bool Wait(uint32_t ms) override;
  int WaitForFd(LFdRecord d, int32_t ms) override;
  int WaitForFds(LPollSet* set, int32_t ms) override;
  void ReportError(const char* text) override;
  void SetStatusText(const char* text, int line) override;
  void SetProgress(double fraction) override;
  void BeginIndeterminate() override;
  void EndIndeterminate() override;

  // Reads exactly length bytes of the input stream; true when all were read.
  virtual bool ReadBytes(void* buffer, uint64_t length);
  // Kind 1: the lone byte 0x02; kind 0: 0x01 and the data; any other kind:
  // 0x00 and the data.
  virtual void WriteBlock(int kind, const void* data, uint64_t length);

 private:
  void WriteRecord(const void* bytes, size_t length);
  void WriteTextRecord(uint8_t type, const char* text);
  // Polls the descriptors for input in 300 ms slices, asking for a stop
  // before each slice, until one is readable or ms have passed.
  int PollInSlices(pollfd* fds, nfds_t count, int32_t ms);
};

// ---- Time and poll helpers shared by the contexts ----

// Milliseconds of a steady clock, as unsigned 32-bit (wraps; differences of
// two readings are exact while below 49 days).
uint32_t TaskClockMs();
// A poll that resumes after an interruption by a signal with the time that
// is left; ms < 0 waits without limit. Returns poll's answer.
int PollRestarting(pollfd* fds, nfds_t count, int ms);
// True when the descriptor has input pending (data, its end or an error)
// within ms milliseconds (ms < 0: no limit; 0: without waiting).
bool PollReadable(int fd, int ms);
// The poll timeout for a limit in milliseconds: -1 (or the unsigned -1) for
// no limit, else the value capped to what poll accepts.
int PollTimeout(int64_t ms);
