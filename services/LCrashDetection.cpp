// The run lock file, the crash record written from the signal handlers, the
// thread-name table, the system facts and the crash report (see
// LCrashDetection.h).
#include "services/LCrashDetection.h"

#include <execinfo.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <utility>

#include "foundation/LCodecs.h"
#include "foundation/LFile.h"
#include "foundation/LFormat.h"
#include "foundation/LPreferences.h"
#include "foundation/LStandardFolders.h"
#include "foundation/LSystemUtils.h"
#include "net/LSocket.h"
#include "net/LSocketConnection.h"
#include "platform/PlatformMemory.h"
#include "services/LServiceEndpoints.h"
#include "services/LWebLinks.h"

namespace {

constexpr const char* kAbnormalHeading = "Abnormal Termination Detected";
constexpr const char* kCrashRecordName = "pursewell-crash.txt";
// Its 27 characters are counted in the fixed 35 that PostMultipartFile adds for the closing
// boundary line, so a boundary of another length needs that number changed too.
constexpr const char* kBoundary = "Tq7Rm3Yb4Al9Wp8Hg2Co1Bj5Nv6";
constexpr uint32_t kUploadTimeLimitMs = 60000;
constexpr uint32_t kStatusLineMs = 30000;
constexpr size_t kUploadPiece = 4096;
// Counts characters after percent-encoding and without the terminator, which is why
// GetSystemInfoQuery passes one more than this as the size of its buffer.
constexpr size_t kMaxQueryLength = 8192;

// A static inside the function exists from the first call on, so a handler can be set or asked for
// whatever the order in which the program's globals are built.
LServiceMessageHandler& MessageHandler() {
  static LServiceMessageHandler handler;
  return handler;
}

LServiceTaskRunner& TaskRunner() {
  static LServiceTaskRunner runner;
  return runner;
}

// The start time: seconds, and the low 32 bits of the milliseconds.
void Now(int64_t* seconds, uint32_t* milliseconds) {
  // The milliseconds are cut to 32 bits by unsigned arithmetic and wrap about every 49.7 days.
  // CheckAbnormalTermination calculates modulo 2^32 as well, so a wrap between two runs does no
  // harm.
  timeval tv{};
  gettimeofday(&tv, nullptr);
  *seconds = tv.tv_sec;
  *milliseconds = static_cast<uint32_t>(tv.tv_sec) * 1000u + static_cast<uint32_t>(tv.tv_usec / 1000);
}

void AppendEncoded(LString& out, const char* text) {
  for (const char* p = text; *p; ++p) AppendURLEncodedChar(out, *p);
}

// ---- Crash handler state: set up before any crash, read in the handler ----

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t kSignalCount = sizeof kCrashSignals / sizeof kCrashSignals[0];
constexpr size_t kAltStackSize = 64 * 1024;
// Static, because the kernel switches to this memory at the moment of a crash, when the thread's
// own stack may be used up and nothing can be allocated any more.
alignas(16) char g_altStack[kAltStackSize];
// Whole: a path the system can open at all fits.
char g_crashRecordPath[kPathSize];
// Entry i belongs to kCrashSignals[i]; installing fills the array and uninstalling reads it by
// that same index.
struct sigaction g_previousActions[kSignalCount];
bool g_crashHandlerInstalled = false;

// The thread-name table.
struct LThreadNameEntry {
  volatile pid_t nThread = -1;  // -1 free, -2 while being filled
  char szText[32] = {};
  char szName[8] = {};
};
LThreadNameEntry g_threadNames[kMaxThreadNames];
int g_threadNameCount = 0;
// Held by RegisterThreadName and GetThreadName. The crash handler reads the table without it: if
// the crashing thread held the mutex at that moment, waiting for it would hang the process instead
// of recording the crash.
std::mutex g_threadNamesMutex;

// Signal-safe writers.
void SafeWrite(int fd, const char* text) {
  size_t length = 0;
  while (text[length]) ++length;
  while (length > 0) {
    // write may take only part of the text, so the loop moves on by what was accepted. An
    // interrupted call is repeated; any other failure ends the output quietly, since a crashing
    // process has nobody to tell.
    const ssize_t n = ::write(fd, text, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    length -= static_cast<size_t>(n);
  }
}

void SafeWriteNumber(int fd, int64_t value) {
  char digits[24];
  int i = sizeof digits - 1;
  digits[i] = '\0';
  // Negating in unsigned arithmetic also works for the smallest int64_t, whose positive
  // counterpart does not fit the signed type.
  uint64_t v = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  // The digits are filled in from the end of the buffer: 507 stores '7', '0', '5' and is written
  // from the '5' on. The do loop makes 0 come out as "0", and stopping at index 1 leaves a place
  // for the minus sign.
  do {
    digits[--i] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v && i > 1);
  if (value < 0) digits[--i] = '-';
  SafeWrite(fd, digits + i);
}

// Runs in the middle of a crash, so it may use only calls that neither allocate nor lock: open,
// write, clock_gettime and the two writers above. O_TRUNC means the record describes the latest
// crash only. FindLatestCrashReport searches for the "Version:" line exactly as written here,
// between two newlines, so both places must change together.
void CrashSignalHandler(int signal, siginfo_t*, void*) {
  const int saved = errno;
  const int fd = ::open(g_crashRecordPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kPrivateFileMode);
  if (fd >= 0) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    SafeWrite(fd, "Process: Pursewell\nIdentifier: com.qxvsoftware.pursewell\nVersion: ");
    SafeWrite(fd, kProductVersion);
    SafeWrite(fd, "\nSignal: ");
    SafeWriteNumber(fd, signal);
    SafeWrite(fd, "\nTime: ");
    SafeWriteNumber(fd, now.tv_sec);
    SafeWrite(fd, "\nProcess id: ");
    SafeWriteNumber(fd, getpid());
    const pid_t thread = gettid();
    SafeWrite(fd, "\nThread: ");
    SafeWriteNumber(fd, thread);
    for (const LThreadNameEntry& entry : g_threadNames) {
      // An entry being filled holds -2 and a free one -1, neither of which is a thread id, so a
      // half-written name is not picked up here.
      if (entry.nThread != thread) continue;
      SafeWrite(fd, " ");
      SafeWrite(fd, entry.szName);
      break;
    }
    SafeWrite(fd, "\nBacktrace:\n");
    void* frames[64];
    // Writes the symbol lines straight to the descriptor; backtrace_symbols would allocate its
    // result with malloc, which may be what just crashed.
    backtrace_symbols_fd(frames, backtrace(frames, 64), fd);
    ::close(fd);
  }
  errno = saved;
  // The handler was reset to the default: the crash goes on once this
  // returns (a fault repeats, a raised signal is delivered again).
  raise(signal);
}

// The kernel's major and minor version (uname's release); 0 when unknown.
void GetKernelVersion(int* major, int* minor) {
  *major = *minor = 0;
  utsname names{};
  // A release such as "6.8.0-45-generic" gives 6 and 8. Whatever sscanf cannot read keeps the 0
  // set above.
  if (uname(&names) == 0) std::sscanf(names.release, "%d.%d", major, minor);
}

// Without a crash-report host: the record with where it is kept, to be
// saved or copied; it is deleted once that was done.
LTaskResult OfferCrashRecord(const char* record, const LString& text) {
  const LString lead = StringPrintf(
      "Pursewell keeps this record of the crash in %s. No crash report is sent from this computer: save "
      "it to a file or copy it, for example into a bug report. It is removed from there once saved or "
      "copied.",
      record);
  const size_t chosen = ShowServiceMessage(LServiceMessage{
      1, "Crash Report", text.c_str(), {"Save As...", "Copy", "Close"}, true, lead.c_str(), kCrashRecordName});
  // 0 is "Save As..." and 1 is "Copy"; both let the record be deleted. "Close" is 2 and keeps it,
  // and so does a run without a message handler, because ShowServiceMessage then answers with the
  // last button.
  if (chosen > 1) return kTaskFailed;
  ::unlink(record);
  return kTaskDone;
}

// Creates the run lock file with this run's start time and keeps it
// exclusively locked in lock.nFd; false when the file exists already (or
// cannot be made). Close-on-exec: a program started from here (the
// browser) must not keep the lock after this run ended.
bool TakeRunLock(LRunLockFile& lock, int64_t seconds, uint32_t milliseconds) {
  // O_EXCL makes the call fail when the file is there already, so success proves that this run
  // created it. CheckAbnormalTermination rests on that difference.
  const int fd =
      OpenWithLock(lock.strPath.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NONBLOCK | O_CLOEXEC, kPrivateFileMode, true);
  if (fd < 0) return false;
  lock.nFd = fd;
  // 16 bytes: the seconds at offset 0 and the milliseconds, widened to 64 bits, at offset 8.
  // CheckAbnormalTermination reads the same layout back, possibly from a file left by an earlier
  // build.
  unsigned char record[16];
  const auto ms = static_cast<uint64_t>(milliseconds);
  std::memcpy(record, &seconds, 8);
  std::memcpy(record + 8, &ms, 8);
  WriteAllToFd(fd, record, sizeof record);
  return true;
}

}  // namespace

// ---- Messages ----

void SetServiceMessageHandler(LServiceMessageHandler handler) { MessageHandler() = std::move(handler); }

size_t ShowServiceMessage(const LServiceMessage& message) {
  if (MessageHandler()) return MessageHandler()(message);
  std::fprintf(stderr, "%s: %s\n", message.szHeading, message.szText);
  // The last button must therefore stay the harmless one in every message: {"It Crashed",
  // "Something Else"} answers 1, and nothing is sent.
  return message.buttons.empty() ? 0 : message.buttons.size() - 1;
}

// ---- Run lock file ----

void SetServiceTaskRunner(LServiceTaskRunner runner) { TaskRunner() = std::move(runner); }

// With a runner set, the caller's task is not passed on. The work has to report progress and check
// for a stop on the context it is given, not on one it captured.
LTaskResult RunServiceTask(LTaskContext& task, const char* title, const LServiceWork& work) {
  return TaskRunner() ? TaskRunner()(title, work) : work(task);
}

// The file is unlinked while its lock is still held, so another start cannot find it present but
// unlocked and take this normal exit for a crash. Setting nFd to -1 makes a second call harmless,
// such as the one from the destructor after RemoveRunLockFile.
void LRunLockFile::Remove() {
  if (nFd < 0) return;
  ::unlink(strPath.c_str());
  ::close(nFd);
  nFd = -1;
}

void InitRunLockFile(LRunLockFile& lock) {
  // Overwrites the descriptor without closing it, so this must run before CheckAbnormalTermination
  // takes the lock. The file itself is not created here.
  lock.nFd = -1;
  const char* user = std::getenv("LOGNAME");
  if (!user || !*user) user = std::getenv("USER");
  // The path whole, as long as the caches folder's is.
  lock.strPath = GetCachesFolderPath() + "/_pursewell_rl_" + (user ? user : "");
}

LRunLockFile& GetRunLockFile() {
  // As a static it is destroyed in an orderly exit, and its destructor removes the file then too.
  // A process killed by a signal runs no destructors, which is what leaves the file behind as
  // evidence.
  static LRunLockFile lock;
  return lock;
}

void RemoveRunLockFile() { GetRunLockFile().Remove(); }

bool CheckAbnormalTermination(LRunLockFile& lock) {
  int64_t seconds = 0;
  uint32_t milliseconds = 0;
  Now(&seconds, &milliseconds);
  if (lock.nFd >= 0) {
    ::close(lock.nFd);
    lock.nFd = -1;
  }
  // Creating the file succeeds only when no earlier one is left, that is, when the last run
  // removed its own: nothing to report.
  if (TakeRunLock(lock, seconds, milliseconds)) return false;
  // The file of an earlier run; a copy that runs now holds its lock.
  const int old = OpenWithLock(lock.strPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0, false);
  if (old < 0) return false;
  unsigned char record[16] = {};
  const ssize_t got = ::read(old, record, sizeof record);
  ::close(old);
  ::unlink(lock.strPath.c_str());
  // This run is watched as every other: its own file replaces the old one
  // before anything is asked, so that its end is judged at the next start.
  TakeRunLock(lock, seconds, milliseconds);
  int64_t storedSeconds = 0;
  uint64_t storedMs = 0;
  std::memcpy(&storedSeconds, record, 8);
  std::memcpy(&storedMs, record + 8, 8);
  // The record is sound when its two values fit together: milliseconds now should equal the stored
  // ones plus 1000 for each second passed. Stored 100 s and 100250, now 160 s and 160900: expected
  // 160250, drift 650. Two sound times differ only by their fractions of a second, so the drift
  // stays below 1000 either way, well within the 2000 allowed.
  const uint32_t expected =
      static_cast<uint32_t>(storedMs) + 1000u * static_cast<uint32_t>(static_cast<uint64_t>(seconds - storedSeconds));
  const auto drift = static_cast<int32_t>(milliseconds - expected);
  // The length is checked as well because an empty file leaves the record all zero, and zeros pass
  // the drift test. An unsound record is dropped in silence, but this run's own lock file is
  // already in place.
  if (got != sizeof record || drift <= -2000 || drift >= 2000) return false;

  // Nothing to report (no crash record, no bug page): the user is only
  // told, as a question would lead nowhere.
  std::string crashRecord;
  char bugPage[kShortTextSize];
  const bool hasRecord = FindLatestCrashReport(crashRecord);
  const bool hasBugPage = MakeServiceURL(kServiceCompanyWeb, kBugPagePath, bugPage);
  if (!hasRecord && !hasBugPage) {
    ShowServiceMessage(LServiceMessage{
        1,
        kAbnormalHeading,
        "Pursewell did not end normally when it last ran: it may have stopped responding and been ended, "
        "or the computer may have been turned off while it ran.\r\n\r\nEvery change that was completed "
        "before then is kept in your data file.",
        {"OK"}});
    return true;
  }
  if (ShowServiceMessage(
          LServiceMessage{0,
                          kAbnormalHeading,
                          "Did Pursewell hang or crash when last run?\r\n\r\nClick 'It Crashed' if Pursewell "
                          "failed. Click 'Something Else' if it was because of something else (a hard logoff for "
                          "example) or if you did not notice anything wrong or don't remember.",
                          {"It Crashed", "Something Else"}}) != 0)
    return true;
  // Waits 0.6 seconds between the two questions. nanosleep puts the time left back into the same
  // variable, so after an interrupting signal the loop sleeps only the remainder.
  timespec pause{0, 600000000};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
  OfferCrashReport(true);
  return true;
}

// The result tells only that the user chose "Report Bug"; whether the report was then sent, saved
// or given up in SendCrashReport is not passed on.
bool OfferCrashReport(bool withDump) {
  char bugPage[kShortTextSize];
  const bool hasBugPage = MakeServiceURL(kServiceCompanyWeb, kBugPagePath, bugPage);
  if (ShowServiceMessage(LServiceMessage{
          0,
          kAbnormalHeading,
          hasBugPage ? "Oops! Pursewell had an abnormal termination. Help us fix this problem by clicking "
                       "'Report Bug' below and entering a bug report for our developers.\r\n\r\nWe "
                       "appreciate your help!"
                     : "Oops! Pursewell had an abnormal termination. Click 'Report Bug' below to see the "
                       "record of the crash and to save or copy it for a bug report to our developers."
                       "\r\n\r\nWe appreciate your help!",
          {"Report Bug", "No"}}) == 0) {
    LSimpleTaskContext task;
    SendCrashReport(task, withDump);
    return true;
  }
  return false;
}

// ---- Crash records ----

std::string GetCrashRecordPath() { return GetCachesFolderPath() + "/" + kCrashRecordName; }

bool InstallCrashHandler() {
  if (g_crashHandlerInstalled) return true;
  // A path that does not fit names no file the handler could make.
  const std::string record = GetCrashRecordPath();
  CopyStringBounded(g_crashRecordPath, record.size() < sizeof g_crashRecordPath ? record.c_str() : "",
                    sizeof g_crashRecordPath);
  // The first backtrace loads what it needs; in the handler it must not.
  void* frame[1];
  backtrace(frame, 1);
  stack_t stack{};
  stack.ss_sp = g_altStack;
  stack.ss_size = sizeof g_altStack;
  // Nothing has been replaced yet at this point and the flag is still false, so a failure leaves
  // the old handlers in force and a later call can try again.
  if (sigaltstack(&stack, nullptr) != 0) return false;
  struct sigaction action {};
  action.sa_sigaction = CrashSignalHandler;
  // SA_ONSTACK lets a stack overflow on this thread be recorded. SA_RESETHAND restores the default
  // action on entry, and the signal stays blocked while the handler runs, so its closing raise
  // takes effect after the return and ends the process instead of entering the handler again.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < kSignalCount; ++i) sigaction(kCrashSignals[i], &action, &g_previousActions[i]);
  g_crashHandlerInstalled = true;
  return true;
}

void UninstallCrashHandler() {
  // Without this check, a call before any installation would write the still empty saved actions
  // over whatever handlers are in force.
  if (!g_crashHandlerInstalled) return;
  for (size_t i = 0; i < kSignalCount; ++i) sigaction(kCrashSignals[i], &g_previousActions[i], nullptr);
  g_crashHandlerInstalled = false;
}

bool FindLatestCrashReport(std::string& out) {
  out = GetCrashRecordPath();
  LString text;
  // The newlines on both sides make the version match as a whole: "1.2" is not found in a record
  // of "1.20". A record left by another version counts as none, and out is emptied.
  const std::string version = std::string("\nVersion: ") + kProductVersion + "\n";
  if (ReadWholeFile(out.c_str(), text) && std::strstr(text.c_str(), version.c_str())) return true;
  out.clear();
  return false;
}

// The steps pass their outcome along in r, each running only while it is kTaskDone, so that every
// path after the open reaches the close at the end. kTaskDone means that a reply with a status was
// read, not that the server accepted the file; the caller has to check *status.
LTaskResult PostMultipartFile(LTaskContext& task, const char* url, const char* path, const char* uploadName,
                              const char* contentType, int* status, uint32_t timeLimit) {
  *status = 0;
  if (task.IsStopRequested()) return kTaskStopped;
  const int fd = OpenWithLock(path, O_RDONLY | O_NONBLOCK, 0, false);
  if (fd < 0) return kTaskFailed;
  struct stat st {};
  LSocketConnection connection;
  char host[kShortTextSize], target[kShortTextSize];
  LTaskResult r =
      ::fstat(fd, &st) == 0 ? ConnectToService(task, url, connection, host, target, timeLimit) : kTaskFailed;
  const LString part = StringPrintf(
      "--%s\r\nContent-Disposition: form-data; name=\"file\"; filename=\"%s\"\r\nContent-Type: "
      "%s\r\n\r\n",
      kBoundary, uploadName, contentType);
  const auto size = static_cast<uint64_t>(st.st_size);
  // The 35 is the closing line sent at the end: 4 characters of "\r\n--", 27 of the boundary and 4
  // of "--\r\n". A file of 1000 bytes with a part header of 150 gives 1185. If the sum differed
  // from what is sent, the server would wait for more or cut the body short.
  const uint64_t length = size + part.Length() + 35;
  // The length is printed below as a 32-bit unsigned number, so a larger one is refused rather
  // than sent wrapped.
  if (r == kTaskDone && length > 4294967294ULL) r = kTaskFailed;
  if (r == kTaskDone) {
    const LString head = StringPrintf(
        "POST %s HTTP/1.0\r\nHost: %s\r\nContent-Type: multipart/form-data; boundary=%s\r\n"
        "Content-Length: %u\r\n\r\n",
        target, host, kBoundary, static_cast<unsigned>(length));
    r = connection.Send(task, head.c_str(), head.Length(), timeLimit);
    if (r == kTaskDone) r = connection.Send(task, part.c_str(), part.Length(), timeLimit);
  }
  uint64_t sent = 0;
  char piece[kUploadPiece];
  while (r == kTaskDone && sent < size) {
    if (task.IsStopRequested()) {
      r = kTaskStopped;
      break;
    }
    // Reads no more than the size announced, even if the file has grown since: 10000 bytes go out
    // as 4096, 4096 and 1808. A file that has shrunk yields 0 too early and fails the upload, as
    // the promised length can no longer be met. An empty file skips the loop, and with it the
    // division by size.
    const ssize_t n = ::read(fd, piece, size - sent < sizeof piece ? size - sent : sizeof piece);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      r = kTaskFailed;
      break;
    }
    r = connection.Send(task, piece, static_cast<uint64_t>(n), timeLimit);
    sent += static_cast<uint64_t>(n);
    task.SetProgress(static_cast<double>(sent) / static_cast<double>(size));
  }
  if (r == kTaskDone) {
    const LString trailer = StringPrintf("\r\n--%s--\r\n", kBoundary);
    r = connection.Send(task, trailer.c_str(), trailer.Length(), timeLimit);
  }
  if (r == kTaskDone) r = ReadServiceStatus(task, connection, status, kStatusLineMs);
  ::close(fd);
  return r;
}

// The upload name is made first because the bug page's query carries it and the upload uses the
// same one. The bug page opens whether or not there is a record; without a record the result is
// kTaskFailed even so.
LTaskResult SendCrashReport(LTaskContext& task, bool withDump) {
  std::string record;
  char uploadName[kShortTextSize] = "";
  if (withDump && FindLatestCrashReport(record)) {
    const time_t now = time(nullptr);
    struct tm utc {};
    gmtime_r(&now, &utc);
    if (!g_bRandomSeeded) SeedRandom();
    // tm_year counts from 1900 and tm_mon from 0, hence the additions. The random four digits keep
    // apart names made within the same second.
    SNPrintf(uploadName, sizeof uploadName, "Linux_%s_%.4d-%.2d-%.2d-%.2d-%.2d-%.2d-%04d.crash", kProductName,
             utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, std::rand() % 10000);
  }
  char bugPage[kShortTextSize];
  if (MakeServiceURL(kServiceCompanyWeb, kBugPagePath, bugPage)) {
    char id[kShortTextSize], thread[kShortTextSize];
    GetInstallationId(id);
    GetBugReportThreadQuery(thread);
    LString data;
    BuildCrashReportQuery(data, uploadName);
    int major = 0, minor = 0;
    GetKernelVersion(&major, &minor);
    LString url(bugPage);
    // The minor version is padded to two digits, so kernel 6.8 gives "Linux608" and 5.15 gives
    // "Linux515".
    AppendFormat(url, "?software=%s&version=%s&xi=AbTermOrHang-Linux%d%02d", kProductName, kProductVersion, major,
                 minor);
    AppendQueryValue(url, "iid", id);
    // Both values arrive percent-encoded from their builders and are inserted as they are;
    // encoding them once more would spoil every escape in them.
    AppendFormat(url, "&data=%s&rdf=%s", data.c_str(), thread);
    OpenURL(url.c_str());
  }
  if (record.empty()) return kTaskFailed;

  // The user sees what would be sent before anything leaves the machine.
  LString text;
  ReadWholeFile(record.c_str(), text);
  char url[kShortTextSize];
  if (!MakeServiceURL(kServiceCrashReport, kCrashUploadPath, url)) return OfferCrashRecord(record.c_str(), text);
  const LString question =
      StringPrintf("Pursewell can send this crash report to help fix the problem:\r\n\r\n%s", text.c_str());
  if (ShowServiceMessage(
          LServiceMessage{1, "Send Crash Report", question.c_str(), {"Send Report", "Don't Send"}, true}) != 0)
    return kTaskFailed;
  int status = 0;
  // The work captures url, record, uploadName and status by reference, so a runner has to finish
  // it before returning.
  const LTaskResult r = RunServiceTask(task, "Uploading Crash Dump File", [&](LTaskContext& upload) {
    upload.SetStatusText("Uploading crash dump file", 0);
    return PostMultipartFile(upload, url, record.c_str(), uploadName, "application/octet-stream", &status,
                             kUploadTimeLimitMs);
  });
  if (r != kTaskDone) return r;
  // An answer such as 404 or 500 also arrives with kTaskDone. The record is then kept, so the
  // report can be offered again.
  if (status < 200 || status > 299) return kTaskFailed;
  ::unlink(record.c_str());
  return kTaskDone;
}

// ---- Thread names ----

void RegisterThreadName(const char* name) {
  const pid_t thread = gettid();
  std::lock_guard<std::mutex> hold(g_threadNamesMutex);
  LThreadNameEntry* entry = nullptr;
  // A free entry among those already used is taken before the table grows. When all 64 are in use
  // the thread simply stays unnamed, and GetThreadName returns false for it.
  for (int i = 0; i < g_threadNameCount && !entry; ++i)
    if (g_threadNames[i].nThread == -1) entry = &g_threadNames[i];
  if (!entry && g_threadNameCount < kMaxThreadNames) entry = &g_threadNames[g_threadNameCount++];
  if (!entry) return;
  // Marks the entry as being filled; the thread id is stored last, once the name is complete,
  // because the crash handler may read the table at any moment without the mutex.
  entry->nThread = -2;
  entry->szText[0] = '\0';
  if (name) {
    CopyStringBounded(entry->szName, name, 5);
  } else {
    // Thread 70012 becomes "0012". As with a given name, that is four characters and the
    // terminator.
    SNPrintf(entry->szName, sizeof entry->szName, "%.4d", static_cast<int>(thread % 10000));
  }
  entry->nThread = thread;
}

void SetThreadName(const char* name) {
  const pid_t thread = gettid();
  for (int i = 0; i < g_threadNameCount; ++i)
    if (g_threadNames[i].nThread == thread) CopyStringBounded(g_threadNames[i].szName, name, 5);
}

bool GetThreadName(pid_t thread, char out[8]) {
  std::lock_guard<std::mutex> hold(g_threadNamesMutex);
  for (int i = 0; i < g_threadNameCount; ++i) {
    if (g_threadNames[i].nThread != thread) continue;
    CopyStringBounded(out, g_threadNames[i].szName, 8);
    return true;
  }
  out[0] = '\0';
  return false;
}

// ---- System facts and queries ----

uint64_t GetFreeAndInactiveMemory() {
  return PlatformProcKilobytes("/proc/meminfo", "MemFree") + PlatformProcKilobytes("/proc/meminfo", "Inactive");
}

// The text begins with '&', so callers can put their own values in front of it, as
// BuildCrashReportQuery does. The values are left unencoded; the callers encode the whole
// afterwards.
void AppendSystemFacts(LString& out) {
  char cpu[kShortTextSize] = "";
  if (FILE* f = std::fopen("/proc/cpuinfo", "re")) {
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
      // The file repeats this line for each logical processor; the first one is enough, and the
      // number of processors comes from sysconf below.
      if (std::strncmp(line, "model name", 10) != 0) continue;
      const char* value = std::strchr(line, ':');
      // Steps over the colon and, when there is one, the single space after it: the comparison
      // adds 1 or 0.
      if (value) CopyStringBounded(cpu, value + 1 + (value[1] == ' '), sizeof cpu);
      cpu[std::strcspn(cpu, "\n")] = '\0';
      break;
    }
    std::fclose(f);
  }
  LString displays;
  LStringList adapters;
  ListDisplayAdapters(adapters);
  for (uint64_t i = 0; i < adapters.Count(); ++i)
    AppendFormat(displays, "GPU%llu:%s", static_cast<unsigned long long>(i), adapters[i]);
  AppendFormat(out, "&memphys=%lu&cpu=%s (%d CPUs)&disp=%s",
               static_cast<unsigned long>(PlatformProcKilobytes("/proc/meminfo", "MemTotal") >> 20), cpu,
               static_cast<int>(sysconf(_SC_NPROCESSORS_CONF)), displays.c_str());
}

void GetSystemInfoQuery(char* out) {
  LString facts, encoded;
  AppendSystemFacts(facts);
  AppendEncoded(encoded, facts.c_str());
  CopyStringBounded(out, encoded.c_str(), kMaxQueryLength + 1);
}

void GetBugReportThreadQuery(char out[kShortTextSize]) {
  out[0] = '\0';
  if (GetProfileInt64("RDF", "Time", 0) == 0) return;
  char id[kShortTextSize], thread[kShortTextSize];
  GetCurrentUserProfileString("RDF", "ID", "", id);
  GetCurrentUserProfileString("RDF", "Thread", "", thread);
  LString inner("id=");
  AppendEncoded(inner, id);
  inner.Append("&th=");
  AppendEncoded(inner, thread);
  inner.Append("&cs=");
  LString encoded;
  // The values are encoded on their own and then again with the whole: an '&' in the id becomes
  // %26 and then %2526. Decoding the parameter once gives back the inner query with its separators
  // still distinct from the characters of the values.
  AppendEncoded(encoded, inner.c_str());
  CopyStringBounded(out, encoded.c_str(), kShortTextSize);
}

void BuildCrashReportQuery(LString& out, const char* uploadName) {
  LString data;
  if (uploadName && *uploadName) AppendFormat(data, "dump=%s&", uploadName);
  AppendFormat(data, "memfrhp=%d&memfrlg=%d", static_cast<int>(GetAvailableMemory() >> 20),
               static_cast<int>(GetFreeMemory() >> 20));
  AppendSystemFacts(data);
  out.Clear();
  // The collected data travels as the single parameter "data" of the bug page's address, so its
  // own '&' and '=' have to be encoded or they would start new parameters there.
  AppendEncoded(out, data.c_str());
  if (out.Length() > kMaxQueryLength) {
    // The terminator and nLength are set together so that c_str() and Length() agree on the
    // shortened text.
    out.pBuffer[kMaxQueryLength] = '\0';
    out.nLength = kMaxQueryLength;
  }
}
