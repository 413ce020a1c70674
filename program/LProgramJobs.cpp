// The executable's one-off jobs (LProgramJobs.h).
#include "program/LProgramJobs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "foundation/LFile.h"
#include "foundation/LStandardFolders.h"
#include "foundation/LString.h"
#include "foundation/LSystemUtils.h"
#include "platform/PlatformProcess.h"
#include "services/LCrashDetection.h"
#include "services/LInstallOnDemand.h"

// Runs the jobs picked by a start switch, and keeps the user's components folder filled and
// private. A named job is looked up in a small fixed registry and run over standard input and
// output, while the script job and the repair of access rights start a child process and block
// until it ends. The crash job polls for a recent record before the notice is shown. The normal
// start installs components first and fixes their rights second, so new arrivals are covered too.
SubProgramRegistry& SubProgramRegistry::Get() {
  static SubProgramRegistry registry;
  return registry;
}

// Entries past the sixteenth are dropped without notice. Duplicate names are kept, and Find then
// answers the one added first.
void SubProgramRegistry::Add(const LSubProgram& program) {
  if (nCount < kMaxSubPrograms) arrEntries[nCount++] = program;
}

// The pointer leads into the registry's own array, so an Add after Clear can overwrite what it
// points to.
const LSubProgram* SubProgramRegistry::Find(const char* name) const {
  for (int i = 0; i < nCount; ++i)
    if (std::strcmp(arrEntries[i].szName, name) == 0) return &arrEntries[i];
  return nullptr;
}

void SubProgramRegistry::Clear() { nCount = 0; }

int RunSubProgram(const char* name) {
  // Room for four characters and the terminator: the thread of "export" can show at most "expo".
  // The lookup below uses the whole name.
  char shortName[5];
  CopyStringBounded(shortName, name, sizeof shortName);
  SetThreadName(shortName);
  // A crash of the job ends it as a plain crash, with no crash record.
  struct sigaction plain {};
  // A zeroed sigaction means the default action, which replaces the handlers InitSharedGlobals may
  // have installed.
  for (int signal : {SIGQUIT, SIGILL, SIGFPE, SIGSEGV, SIGBUS}) sigaction(signal, &plain, nullptr);
  const LSubProgram* program = SubProgramRegistry::Get().Find(name);
  if (!program || !program->run) return 2;
  // Unbuffered, so a reader at the other end of a pipe gets output at once and a crash loses
  // nothing already printed.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  LStdioTaskContext task;
  return program->run(task);
}

namespace {

// Runs the program of an argument vector (a full path) and waits for it.
void RunAndWait(const char* const argv[]) {
  const int pid = PlatformSpawn(argv[0], argv, false, kSpawnNullInput, kSpawnInherit);
  int code = 0;
  // The exit code is dropped and a failed start is not waited for, so callers learn of neither.
  if (pid > 0) PlatformWaitForExit(pid, &code);
}

// The crash record's birth time (its change time where the file system
// keeps no birth time); 0 when it cannot be read.
time_t CrashRecordTime(const char* path) {
  struct statx info {};
  if (statx(AT_FDCWD, path, 0, STATX_BTIME | STATX_CTIME, &info) != 0) return 0;
  if (info.stx_mask & STATX_BTIME) return static_cast<time_t>(info.stx_btime.tv_sec);
  return static_cast<time_t>(info.stx_ctime.tv_sec);
}

}  // namespace

int RunLaunchAgentScript(const char* path) {
  if (!FileExists(path)) return 0;
  const char* const argv[] = {"/bin/bash", path, nullptr};
  RunAndWait(argv);
  return 0;
}

bool WaitForFreshCrashRecord(int tries, int pauseMs) {
  const time_t start = std::time(nullptr);
  for (int i = 0; i < tries; ++i) {
    std::string record;
    // The start time stays fixed, so a record written during the wait gives a negative age and
    // passes. With start 100, a record of 90 or 130 is fresh and one of 89 is not; an unreadable
    // time counts as 0 and is far too old.
    if (FindLatestCrashReport(record) && start - CrashRecordTime(record.c_str()) <= 10) return true;
    if (i + 1 == tries) break;
    timespec pause{pauseMs / 1000, (pauseMs % 1000) * 1000000L};
    // An interrupted nanosleep leaves the remaining time in pause, so the loop sleeps only the
    // rest. Twelve tries at 5000 ms make eleven pauses, 55 seconds.
    while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
  }
  return false;
}

void RunCrashHandler() {
  const bool fresh = WaitForFreshCrashRecord(12, 5000);
  OfferCrashReport(fresh);
}

void InstallBundledComponents() {
  char source[kShortTextSize];
  GetBundledComponentsFolder(source);
  InstallComponentsFrom(source);
}

void InstallComponentsFrom(const char* source) {
  if (!*source || !IsFolder(source)) return;
  LDirEnumerator entries;
  for (bool more = entries.OpenPattern(source, "*"); more; more = entries.NextMatch()) {
    char path[kShortTextSize], title[kShortTextSize], extension[kShortTextSize], present[kShortTextSize];
    if (!PathJoinWhole(path, source, entries.GetName())) continue;
    PathGetFileTitle(title, path);
    if (std::strcmp(title, "arm64") == 0) continue;
    const size_t length = std::strlen(title);
    if (length > 0 && (title[length - 1] == 'a' || title[length - 1] == 'i')) title[length - 1] = '\0';
    // Tested under the shortened title, the name it is installed by. A component already there is
    // never replaced, and a title that was only "a" or "i" is now empty and skipped.
    if (!*title || FindComponent(title, present)) continue;
    if (IsFolder(path)) {
      if (!IsFolderEmpty(path)) MoveComponentFile(title, path);
    } else if (PathGetExtension(extension, path) > 0 && strcasecmp(extension, ".zip") == 0) {
      UnpackComponentArchive(title, path, false);
    } else {
      CopyComponentFile(title, path);
    }
  }
}

namespace {

// Gives the user alone every right on the tree below the folder; links are
// not followed. The number of files left without the user's execute right.
int MakeTreePrivate(const char* folder) {
  int missing = 0;
  LDirAllEntriesEnumerator entries;
  for (bool more = entries.OpenPattern(folder, "*"); more; more = entries.NextMatch()) {
    const char* name = entries.GetName();
    char path[kShortTextSize];
    if (IsSkippedDirEntry(name) || !PathJoinWhole(path, folder, name)) continue;
    struct stat st {};
    if (::lstat(path, &st) != 0 || S_ISLNK(st.st_mode)) continue;
    // Rights are set before the descent, because a folder the user cannot read or enter could not
    // be listed.
    if ((st.st_mode & 07777) != 0700) ::chmod(path, 0700);
    if (S_ISDIR(st.st_mode)) {
      missing += MakeTreePrivate(path);
    } else if (::lstat(path, &st) != 0 || (st.st_mode & S_IXUSR) == 0) {
      ++missing;
    }
  }
  return missing;
}

}  // namespace

void FixComponentPermissions() {
  // Nothing to do (and nothing made) before a component was installed.
  const std::string appData = GetAppDataFolderPath();
  char folder[kShortTextSize];
  if (appData.empty() || !PathJoinWhole(folder, appData.c_str(), "Components") || !IsFolder(folder)) return;
  if (!GetComponentsFolder(folder)) return;
  ::chmod(folder, 0700);
  if (MakeTreePrivate(folder) == 0) return;
  const char* const argv[] = {"/bin/chmod", "-R", "u+rwx,go-rwx", "--", folder, nullptr};
  RunAndWait(argv);
}
