// Task contexts: stop requests, waits, errors and progress of long
// operations (LTaskContext.h).
#include "foundation/LTaskContext.h"

#include "foundation/LPipeHandOff.h"

#include <climits>
#include <cstring>
#include <ctime>

#include <algorithm>
#include <cerrno>
#include <vector>

// Measures time and waits on descriptors for two kinds of task context: one that cannot be stopped
// and one that talks over a pair of stdio streams. The stdio context writes records that begin
// with a type byte and takes readable or closed input as a stop request. Its waits therefore run
// in slices with IsStopRequested between them, which also sends the keep-alives. The 32-bit clock
// wraps after about 49.7 days, so times must be compared by their difference.
uint32_t TaskClockMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

int PollTimeout(int64_t ms) {
  if (ms < 0 || ms == kWaitForever) return -1;
  // poll takes an int, so a longer wait is shortened to INT_MAX milliseconds.
  return static_cast<int>(std::min<int64_t>(ms, INT_MAX));
}

int PollRestarting(pollfd* fds, nfds_t count, int ms) {
  const uint32_t start = TaskClockMs();
  int timeout = ms;
  for (;;) {
    int r = ::poll(fds, count, timeout);
    if (r > 0) NotePollResults(fds, count);
    if (r >= 0 || errno != EINTR) return r;
    if (ms >= 0) {
      uint32_t elapsed = TaskClockMs() - start;
      if (elapsed >= static_cast<uint32_t>(ms)) return 0;
      // An interrupted poll goes on with the time that is left: 1000 ms broken off after 300
      // continues with 700. Starting over in full would let repeated signals put off the timeout
      // for ever.
      timeout = ms - static_cast<int>(elapsed);
    }
  }
}

bool PollReadable(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  // A hang-up or an error counts as readable, since a read would then return without waiting.
  return PollRestarting(&p, 1, ms) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

// ---- LTaskContext ----

void LTaskContext::ReportErrorArgs(const char* format, const LFormatArg* args) {
  char text[kTaskReportBufferSize];
  SNPrintf(text, sizeof text, format, args);
  ReportError(text);
}

void LTaskContext::SetStatusTextArgs(int line, const char* format, const LFormatArg* args) {
  char text[kTaskReportBufferSize];
  SNPrintf(text, sizeof text, format, args);
  SetStatusText(text, line);
}

// ---- LSimpleTaskContext ----

bool LSimpleTaskContext::Wait(uint32_t ms) {
  timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // nanosleep stores the unslept time in left, so a signal does not shorten the wait.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
  return false;
}

int LSimpleTaskContext::WaitForFd(LFdRecord d, int32_t ms) {
  pollfd p{d.fd, POLLIN, 0};
  int r = PollRestarting(&p, 1, PollTimeout(ms));
  return r > 0 ? kWaitReady : kWaitTimedOut;
}

int LSimpleTaskContext::WaitForFds(LPollSet* set, int32_t ms) {
  if (!set || set->nCount == 0) return kWaitTimedOut;
  for (uint64_t i = 0; i < set->nCount; ++i) set->fds[i].events = POLLIN;
  int r = PollRestarting(set->fds, static_cast<nfds_t>(set->nCount), PollTimeout(ms));
  return r > 0 ? kWaitReady : kWaitTimedOut;
}

// ---- LStdioTaskContext ----

namespace {

constexpr uint32_t kKeepAliveInterval = 1000;
constexpr uint32_t kProgressInterval = 250;
constexpr uint32_t kStdioSlice = 300;
constexpr size_t kMaxRecordText = 65535;

}  // namespace

LStdioTaskContext::LStdioTaskContext(FILE* output, FILE* input) : pOutput(output), pInput(input) {
  // Without buffering each record reaches the reader at once. setvbuf has to come before any other
  // use of the stream.
  if (pOutput) setvbuf(pOutput, nullptr, _IONBF, 0);
}

void LStdioTaskContext::WriteRecord(const void* bytes, size_t length) {
  if (pOutput && length) fwrite(bytes, 1, length, pOutput);
}

void LStdioTaskContext::WriteTextRecord(uint8_t type, const char* text) {
  // The length field has two bytes, so a longer text is cut to 65535.
  const size_t n = std::min(StringLength(text), kMaxRecordText);
  const uint16_t len16 = static_cast<uint16_t>(n);
  std::vector<unsigned char> record(3 + n);
  record[0] = type;
  // The length is in the machine's byte order and the text has no NUL: "abc" makes a record of 6
  // bytes.
  std::memcpy(&record[1], &len16, 2);
  if (n) std::memcpy(&record[3], text, n);
  WriteRecord(record.data(), record.size());
}

bool LStdioTaskContext::IsStopRequested() {
  const uint32_t now = TaskClockMs();
  if (now - nLastKeepAlive >= kKeepAliveInterval) {
    const uint8_t keepAlive = kStdioKeepAlive;
    WriteRecord(&keepAlive, 1);
    nLastKeepAlive = now;
  }
  // The input is only polled, not read, so a stop request stays visible to later calls.
  return pInput && PollReadable(fileno(pInput), 0);
}

bool LStdioTaskContext::Wait(uint32_t ms) {
  const uint32_t start = TaskClockMs();
  for (;;) {
    if (IsStopRequested()) return true;
    const uint32_t elapsed = TaskClockMs() - start;
    if (elapsed >= ms) return false;
    const uint32_t slice = std::min(ms - elapsed, kStdioSlice);
    // A slice is at most 300 ms and so fits the nanosecond field, which must stay below one
    // second. A wait of 700 ms sleeps about 300, 300 and 100.
    timespec t{0, static_cast<long>(slice) * 1000000L};
    nanosleep(&t, nullptr);
  }
}

int LStdioTaskContext::PollInSlices(pollfd* fds, nfds_t count, int32_t ms) {
  // A negative ms becomes a very long limit: -1 gives 4294967295.
  const uint32_t limit = static_cast<uint32_t>(ms);
  const uint32_t start = TaskClockMs();
  for (;;) {
    if (IsStopRequested()) return kWaitStopped;
    const uint32_t elapsed = TaskClockMs() - start;
    // When the time is up the slice is 0, so even a wait of 0 ms polls the descriptors once.
    const uint32_t slice = elapsed >= limit ? 0 : std::min(limit - elapsed, kStdioSlice);
    if (PollRestarting(fds, count, static_cast<int>(slice)) > 0) return kWaitReady;
    if (TaskClockMs() - start >= limit) return kWaitTimedOut;
  }
}

int LStdioTaskContext::WaitForFd(LFdRecord d, int32_t ms) {
  pollfd p{d.fd, POLLIN, 0};
  return PollInSlices(&p, 1, ms);
}

int LStdioTaskContext::WaitForFds(LPollSet* set, int32_t ms) {
  if (!set || set->nCount == 0) {
    // Nothing to watch: the time runs out at once, without sleeping.
    return IsStopRequested() ? kWaitStopped : kWaitTimedOut;
  }
  for (uint64_t i = 0; i < set->nCount; ++i) set->fds[i].events = POLLIN;
  return PollInSlices(set->fds, static_cast<nfds_t>(set->nCount), ms);
}

void LStdioTaskContext::ReportError(const char* text) { WriteTextRecord(kStdioError, text); }

void LStdioTaskContext::SetStatusText(const char* text, int line) {
  if (line < 0 || line > 2) return;
  WriteTextRecord(static_cast<uint8_t>(kStdioStatusLine0 + line), text);
}

void LStdioTaskContext::SetProgress(double fraction) {
  const uint32_t now = TaskClockMs();
  // Within 250 ms of the last record only a final 1.0 goes out.
  if (fraction < 1.0 && nNextProgress != 0 && static_cast<int32_t>(now - nNextProgress) < 0) return;
  unsigned char record[1 + sizeof(double)];
  record[0] = kStdioProgress;
  std::memcpy(&record[1], &fraction, sizeof(double));
  WriteRecord(record, sizeof record);
  // The signed difference in the test above stays right when the clock wraps.
  nNextProgress = now + kProgressInterval;
}

void LStdioTaskContext::BeginIndeterminate() {
  const uint8_t b = kStdioBeginIndeterminate;
  WriteRecord(&b, 1);
}

void LStdioTaskContext::EndIndeterminate() {
  const uint8_t b = kStdioEndIndeterminate;
  WriteRecord(&b, 1);
}

bool LStdioTaskContext::ReadBytes(void* buffer, uint64_t length) {
  if (length == 0) return true;
  return pInput && fread(buffer, 1, length, pInput) == length;
}

void LStdioTaskContext::WriteBlock(int kind, const void* data, uint64_t length) {
  // Kind 1 ends the data and ignores data and length; 0 marks the first block and any other kind a
  // later one.
  if (kind == 1) {
    const uint8_t end = kStdioDataEnd;
    WriteRecord(&end, 1);
    return;
  }
  const uint8_t type = kind == 0 ? kStdioDataBlockFirst : kStdioDataBlock;
  // No length is written, so the reader has to know the block's size by other means.
  WriteRecord(&type, 1);
  if (data && length) WriteRecord(data, length);
}
