// Starting and watching other programs from argument vectors
// (PlatformProcess.h).
#include "platform/PlatformProcess.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>

// Starts child programs with posix_spawn and follows them by process id. A started child must be
// reaped once, either by a caller that blocks for its exit status or by a detached thread that
// throws the status away. The exit descriptor only signals the end and reaps nothing. The search
// by executable is separate: it walks /proc and also finds programs that were not started here.
extern char** environ;

int PlatformSpawn(const char* path, const char* const argv[], bool searchPath, int stdinFd, int stdoutFd,
                  int stderrFd) {
  if (!path || !argv || !argv[0]) {
    errno = EINVAL;
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  if (stdinFd == kSpawnNullInput)
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  else if (stdinFd >= 0)
    posix_spawn_file_actions_adddup2(&actions, stdinFd, STDIN_FILENO);
  // The child carries out these actions in the order they are added, so standard error is set up
  // after standard output. A descriptor of kSpawnInherit matches neither branch and stays as it
  // is.
  for (const auto& [fd, target] : {std::pair{stdoutFd, STDOUT_FILENO}, std::pair{stderrFd, STDERR_FILENO}}) {
    if (fd == kSpawnDiscard)
      posix_spawn_file_actions_addopen(&actions, target, "/dev/null", O_WRONLY, 0);
    else if (fd >= 0)
      posix_spawn_file_actions_adddup2(&actions, fd, target);
  }

  // Signals this program ignores or handles start out with their default
  // action in the new program, and none is blocked.
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig :
       {SIGPIPE, SIGCHLD, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGTSTP, SIGTTIN, SIGTTOU})
    sigaddset(&defaults, sig);
  sigset_t mask;
  sigemptyset(&mask);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &mask);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = -1;
  char* const* args = const_cast<char* const*>(argv);
  int r = searchPath ? posix_spawnp(&pid, path, &actions, &attr, args, environ)
                     : posix_spawn(&pid, path, &actions, &attr, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // The posix_spawn functions return their error number instead of setting errno, so it is copied
  // there for the caller.
  if (r != 0) {
    errno = r;
    return -1;
  }
  return pid;
}

bool PlatformWaitForExit(int pid, int* exitCode) {
  // Set before waiting, so that a failed wait and a child killed by a signal both leave -1; only
  // the latter returns true.
  if (exitCode) *exitCode = -1;
  int status = 0;
  pid_t r;
  while ((r = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  if (r < 0) return false;
  if (exitCode && WIFEXITED(status)) *exitCode = WEXITSTATUS(status);
  return true;
}

namespace {

void* ReapChild(void* arg) {
  // The process id travels inside the pointer argument itself, so there is no allocation for the
  // thread to free.
  PlatformWaitForExit(static_cast<int>(reinterpret_cast<intptr_t>(arg)), nullptr);
  return nullptr;
}

}  // namespace

void PlatformReapInBackground(int pid) {
  if (pid <= 0) return;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  pthread_create(&thread, &attr, ReapChild, reinterpret_cast<void*>(static_cast<intptr_t>(pid)));
  pthread_attr_destroy(&attr);
}

int PlatformOpenProcessExitFd(int pid) {
  if (pid <= 0) {
    errno = ESRCH;
    return -1;
  }
  // The raw system call already answers -1 with errno set on failure. On success the caller owns
  // the descriptor and closes it.
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

int PlatformFindProcessByExecutable(const char* path) {
  if (!path || !*path) return 0;
  char wanted[PATH_MAX];
  if (!::realpath(path, wanted)) return 0;
  DIR* dir = ::opendir("/proc");
  if (!dir) return 0;
  int found = 0;
  while (dirent* e = ::readdir(dir)) {
    char* end = nullptr;
    long pid = std::strtol(e->d_name, &end, 10);
    // Only names that are numbers throughout are processes: "self" parses as 0 and is skipped.
    if (pid <= 0 || *end != '\0') continue;
    // The directory order is not relied on: a higher id than the one found cannot win, so its link
    // is not read.
    if (found && pid >= found) continue;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/%ld/exe", pid);
    char target[PATH_MAX];
    // readlink adds no terminating zero, hence the byte kept free for it. It fails for processes
    // whose link this user may not read, and those are passed over.
    ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0) continue;
    target[n] = '\0';
    if (std::strcmp(target, wanted) == 0) found = static_cast<int>(pid);
  }
  ::closedir(dir);
  return found;
}
