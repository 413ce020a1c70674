// Noticing that the previous run ended abnormally and helping the user
// report it.
//
// The run lock file "_pursewell_rl_<user>" in the caches folder exists,
// exclusively locked, while the program runs and is removed at a normal
// exit; finding it unlocked at the next start means the last run did not
// end normally. A crash (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) is caught
// on an alternate stack, where only signal-safe calls write the crash
// record "pursewell-crash.txt" in the caches folder before the crash goes
// on; the next start finds the record and offers it.
//
// A report opens the maker's bug page with the product, installation and
// system facts (when the company web host is configured), and uploads the
// crash record over https to the configured crash-report host only after
// the user saw it and agreed; the record is deleted only after a 2xx reply.
// Without a crash-report host the record is shown with where it is kept, to
// be saved to a file or copied; it is deleted once that was done. Questions
// go to the service message handler.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/LString.h"
#include "foundation/LTaskContext.h"

// ---- Messages ----

// A message box: style (0 warning, 1 informational, 2 critical), heading,
// text and buttons; the handler returns the index of the button chosen.
struct LServiceMessage {
  int nStyle = 0;
  const char* szHeading = "";
  const char* szText = "";
  std::vector<const char*> buttons;
  // The text is a record the user reads whole before deciding (a window
  // with a scrolling text rather than a message box).
  bool bWholeText = false;
  // For a whole text: the line above it; null for "Please read what would
  // be sent:".
  const char* szLead = nullptr;
  // For a whole text: with a file name, the first button saves the text to
  // a file the user chooses (the name proposed) and the second copies it to
  // the clipboard; the window ends with either only once that was done.
  const char* szSaveName = nullptr;
};
using LServiceMessageHandler = std::function<size_t(const LServiceMessage& message)>;

// Who shows the messages of the product services. Without a handler the
// text goes to standard error and the last button (the one that does
// nothing) is taken.
void SetServiceMessageHandler(LServiceMessageHandler handler);
size_t ShowServiceMessage(const LServiceMessage& message);

// Who runs a service's long work (an upload): the runner shows a progress
// window titled as given and runs the work on its task context. Without a
// runner the work runs on the caller's task.
using LServiceWork = std::function<LTaskResult(LTaskContext& task)>;
using LServiceTaskRunner = std::function<LTaskResult(const char* title, const LServiceWork& work)>;
void SetServiceTaskRunner(LServiceTaskRunner runner);
LTaskResult RunServiceTask(LTaskContext& task, const char* title, const LServiceWork& work);

// ---- Run lock file ----

struct LRunLockFile {
  std::string strPath;  // in the caches folder, whole
  int nFd = -1;         // held with an exclusive lock; -1 when none
  // Closes and removes the file when this run holds it.
  void Remove();
  ~LRunLockFile() { Remove(); }
};

// Prepares the record: no descriptor yet; the path is the caches folder
// joined with "_pursewell_rl_<user>" (LOGNAME, else USER). The program
// does it once before main runs.
void InitRunLockFile(LRunLockFile& lock);
// The process's lock file (prepared by InitRunLockFile).
LRunLockFile& GetRunLockFile();
// At a normal exit: closes and removes the file this run holds.
void RemoveRunLockFile();
// The start check: creates and holds the lock file (not inherited by the
// programs this one starts), or finds the file of a run that ended
// abnormally (not held by a running copy), replaces it with this run's own,
// held as above, and, when the old record is sound, tells the user: with a
// crash record or a bug page it asks and offers a report, with neither it
// only says so. True when an abnormal end was found and reported to the
// user.
bool CheckAbnormalTermination(LRunLockFile& lock);
// The notice of an abnormal end with its offer: "Report Bug" sends the
// report (with the crash record when withDump and there is one). True when
// the user chose to report.
bool OfferCrashReport(bool withDump);

// ---- Crash records ----

// The crash record's path, whole (the caches folder is created when
// missing).
std::string GetCrashRecordPath();
// Catches crashes: an alternate signal stack and handlers that write the
// crash record and let the crash proceed. True when installed.
bool InstallCrashHandler();
// Puts the previous handlers back.
void UninstallCrashHandler();
// True and the record's path when a crash record of this version exists.
bool FindLatestCrashReport(std::string& out);
// Opens the bug page (when the company web host is configured) and, with a
// dump and a crash record, shows the record: with a crash-report host it asks
// and uploads it (kTaskDone when uploaded and deleted, kTaskStopped,
// kTaskFailed when nothing was uploaded); without one it offers to save or
// copy it (kTaskDone when that was done and the record deleted, kTaskFailed
// when the user kept it there).
LTaskResult SendCrashReport(LTaskContext& task, bool withDump);
// Uploads the file as multipart/form-data over TLS to a configured service
// address; *status gets the HTTP status code. kTaskDone, kTaskStopped or
// kTaskFailed.
LTaskResult PostMultipartFile(LTaskContext& task, const char* url, const char* path, const char* uploadName,
                              const char* contentType, int* status, uint32_t timeLimit);

// ---- Thread names ----

constexpr int kMaxThreadNames = 64;
// Names the calling thread (at most 4 characters; without a name its
// number "%.4d" of its id modulo 10000) in the first free entry.
void RegisterThreadName(const char* name);
// Renames the calling thread's entry when it has one.
void SetThreadName(const char* name);
// The name of the thread with this id; false when it is not registered.
bool GetThreadName(pid_t thread, char out[8]);

// ---- System facts and queries ----

// Bytes of free memory, and of free and inactive memory (0 when unknown).
uint64_t GetFreeAndInactiveMemory();
// "&memphys=%lu&cpu=%s&disp=%s": physical memory in MB, the processor's
// model with " (%d CPUs)", the display adapters as "GPU%zu:%s".
void AppendSystemFacts(LString& out);
// The system facts percent-encoded, cut at 8192 characters; out holds at
// least 8193 bytes.
void GetSystemInfoQuery(char* out);
// The percent-encoded "id=..&th=..&cs=" of the preferences RDF/ID and
// RDF/Thread when RDF/Time is set; else empty.
void GetBugReportThreadQuery(char out[kShortTextSize]);
// The data of the bug page: "dump=<name>&" (with an upload name), the
// available and free memory in MB and the system facts, percent-encoded.
void BuildCrashReportQuery(LString& out, const char* uploadName);
