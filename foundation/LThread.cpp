// Worker threads, pipe signals, recursive locks and the one-shot command
// runner (LThread.h).
#include "foundation/LThread.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/LPipeHandOff.h"
#include "platform/PlatformProcess.h"
#include "platform/PlatformThread.h"

void DrainPipe(int readFd) {
  if (readFd < 0) return;
  char buf[64];
  for (;;) {
    ssize_t n = ::read(readFd, buf, sizeof buf);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    return;
  }
}

void SignalPipe(int writeFd) {
  if (writeFd < 0) return;
  const char byte = 1;
  NoteSignalPipeWriting(writeFd);
  while (::write(writeFd, &byte, 1) < 0 && errno == EINTR) {
  }
}

namespace {

// The CPUs of the calling thread's affinity mask; 0 when it cannot be read.
unsigned AffinityCoreCount() {
  // The mask is sized for more CPUs while the kernel's is larger.
  for (int cpus = CPU_SETSIZE; cpus <= (1 << 16); cpus *= 2) {
    cpu_set_t* set = CPU_ALLOC(cpus);
    if (!set) return 0;
    const size_t size = CPU_ALLOC_SIZE(cpus);
    CPU_ZERO_S(size, set);
    const int got = sched_getaffinity(0, size, set);
    const int count = got == 0 ? CPU_COUNT_S(size, set) : 0;
    CPU_FREE(set);
    if (got == 0) return static_cast<unsigned>(count);
    if (errno != EINVAL) return 0;
  }
  return 0;
}

// The fewest whole cores a cpu.max of the process's cgroup v2 or of one of
// the cgroups above it allows; 0 when none sets a quota.
unsigned CgroupQuotaCores() {
  std::ifstream membership("/proc/self/cgroup");
  std::string line, path;
  while (std::getline(membership, line))
    if (line.rfind("0::", 0) == 0) path = line.substr(3);
  if (path.empty() || path[0] != '/') return 0;
  unsigned fewest = 0;
  for (std::string folder = "/sys/fs/cgroup" + (path == "/" ? std::string() : path);;) {
    std::ifstream file(folder + "/cpu.max");
    std::string text;
    if (file && std::getline(file, text)) {
      const unsigned cores = CoresOfCpuQuota(text.c_str());
      if (cores > 0 && (fewest == 0 || cores < fewest)) fewest = cores;
    }
    if (folder == "/sys/fs/cgroup") break;
    folder.erase(folder.rfind('/'));
  }
  return fewest;
}

}  // namespace

unsigned CoresOfCpuQuota(const char* cpuMax) {
  long long quota = 0, period = 0;
  int end = 0;
  if (!cpuMax || std::sscanf(cpuMax, "%lld %lld %n", &quota, &period, &end) != 2 || cpuMax[end] != '\0' || quota <= 0 ||
      period <= 0)
    return 0;
  const long long cores = quota / period + (quota % period != 0);
  return static_cast<unsigned>(std::min<long long>(cores, 1 << 16));
}

unsigned UsableCoreCount() {
  unsigned cores = AffinityCoreCount();
  if (cores == 0) {
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    cores = online > 0 ? static_cast<unsigned>(online) : 1;
  }
  const unsigned quota = CgroupQuotaCores();
  if (quota > 0) cores = std::min(cores, quota);
  return std::max(cores, 1u);
}

namespace {

// Input pending on a polled descriptor: data, its end or an error.
bool Readable(short revents) { return (revents & (POLLIN | POLLHUP | POLLERR)) != 0; }

}  // namespace

// ---- LSignalObject ----

LSignalObject::LSignalObject() {
  if (::pipe2(filedes, O_NONBLOCK | O_CLOEXEC) != 0)
    filedes[0] = filedes[1] = -1;
  else
    NoteSignalPipeMade(filedes);
}

void LSignalObject::Signal() const { SignalPipe(filedes[1]); }

bool LSignalObject::IsSignalled() const { return filedes[0] >= 0 && PollReadable(filedes[0], 0); }

void LSignalObject::Close() {
  if (filedes[0] >= 0 && filedes[1] >= 0) NoteSignalPipeClosing(filedes);
  for (int& fd : filedes) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

// ---- LLockObject ----

LLockObject::LLockObject() {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&mutex, &attr);
  pthread_mutexattr_destroy(&attr);
}

LLockObject::~LLockObject() { pthread_mutex_destroy(&mutex); }

// ---- Priorities ----

int GetThreadPriority(pthread_t thread) {
  if (PlatformHasRealTimeScheduling(thread)) return kRealTimePriority;
  int policy = 0;
  sched_param param{};
  if (pthread_getschedparam(thread, &policy, &param) != 0) return 20;
  return param.sched_priority;
}

// ---- LThreadOwner ----

LThreadOwner::~LThreadOwner() { StopAndWait(); }

void LThreadOwner::Start(int priority) {
  {
    LAutoLock guard(lock);
    if (thread != pthread_t{}) {
      if (bRunning) return;
      pthread_join(thread, nullptr);
      thread = pthread_t{};
      nPort = -1;
    }
    stop.Drain();
    finished.Drain();
    started.Drain();
    bRunning = true;
    nPriority = priority;
    pthread_t t{};
    if (pthread_create(&t, nullptr, ThreadStartRoutine, this) == 0) {
      thread = t;
      // A stop request ends this wait early; the thread still signals its
      // start at once, and StopAndWait relies on that signal, so it is
      // awaited in any case.
      if (WaitForFdForever(started) != kWaitReady) PollReadable(started.ReadFd(), -1);
    } else {
      bRunning = false;
    }
  }
  SetPriority(priority);
}

void LThreadOwner::SetPriority(int priority) {
  LAutoLock guard(lock);
  if (thread == pthread_t{}) return;
  if (priority == kRealTimePriority) {
    PlatformSetRealTimeScheduling(thread, true);
    return;
  }
  if (priority == kBackgroundPriority) {
    if (nPort > 0) setpriority(PRIO_PROCESS, static_cast<id_t>(nPort), 19);  // a refusal is ignored
    return;
  }
  PlatformSetRealTimeScheduling(thread, false);
  sched_param param{};
  param.sched_priority = priority;
  pthread_setschedparam(thread, SCHED_OTHER, &param);  // a refusal is ignored
}

void LThreadOwner::StopAndWait() {
  stop.Signal();
  if (started.IsSignalled()) PollReadable(finished.ReadFd(), -1);
}

bool LThreadOwner::IsRunning() {
  LAutoLock guard(lock);
  return bRunning;
}

void* LThreadOwner::ThreadStartRoutine(void* owner) {
  LThreadOwner* self = static_cast<LThreadOwner*>(owner);
  self->ThreadEntry();
  // The owner may be destroyed as soon as this byte is written.
  NoteFinalSignalBegin();
  SignalPipe(self->finished.filedes[1]);
  NoteFinalSignalEnd();
  return nullptr;
}

void LThreadOwner::ThreadEntry() {
  nPort = PlatformCurrentThreadId();
  // Before any of its work: the thread's own nice value (0 names the
  // calling thread on Linux).
  if (nPriority == kBackgroundPriority) setpriority(PRIO_PROCESS, 0, 19);
  started.Signal();
  Run();
  LAutoLock guard(lock);
  PlatformSetRealTimeScheduling(pthread_self(), false);
  pthread_detach(pthread_self());
  bRunning = false;
  thread = pthread_t{};
  nPort = -1;
}

bool LThreadOwner::IsStopRequested() { return PollReadable(stop.ReadFd(), 0); }

bool LThreadOwner::Wait(uint32_t ms) { return PollReadable(stop.ReadFd(), PollTimeout(ms)); }

int LThreadOwner::WaitForFd(LFdRecord d, int32_t ms) {
  pollfd p[2] = {{stop.ReadFd(), POLLIN, 0}, {d.fd, POLLIN, 0}};
  if (PollRestarting(p, 2, PollTimeout(ms)) <= 0) return kWaitTimedOut;
  if (Readable(p[0].revents)) return kWaitStopped;
  return Readable(p[1].revents) ? kWaitReady : kWaitTimedOut;
}

int LThreadOwner::WaitForFds(LPollSet* set, int32_t ms) {
  LPollSet empty;
  if (!set) set = &empty;
  const int stopFd = stop.ReadFd();
  for (uint64_t i = 0; i < set->nCount; ++i) set->fds[i].events = POLLIN;
  if (set->nCount == 0 || set->fds[set->nCount - 1].fd != stopFd) {
    if (set->nCount < kPollSetCapacity) {
      set->Add(stopFd);
    } else {
      // A full set has no room for the stop pipe: wait on a copy that has it.
      std::vector<pollfd> all(set->fds, set->fds + set->nCount);
      all.push_back({stopFd, POLLIN, 0});
      if (PollRestarting(all.data(), all.size(), PollTimeout(ms)) <= 0) return kWaitTimedOut;
      for (uint64_t i = 0; i < set->nCount; ++i) set->fds[i].revents = all[i].revents;
      if (Readable(all.back().revents)) return kWaitStopped;
      for (uint64_t i = 0; i < set->nCount; ++i)
        if (Readable(all[i].revents)) return kWaitReady;
      return kWaitTimedOut;
    }
  }
  if (PollRestarting(set->fds, static_cast<nfds_t>(set->nCount), PollTimeout(ms)) <= 0) return kWaitTimedOut;
  if (Readable(set->fds[set->nCount - 1].revents)) return kWaitStopped;
  for (uint64_t i = 0; i + 1 < set->nCount; ++i)
    if (Readable(set->fds[i].revents)) return kWaitReady;
  return kWaitTimedOut;
}

// ---- Detached commands ----

LDetachedCommand::LDetachedCommand() {
  finished.Drain();
  acknowledged.Drain();
}

void* DetachedCommandThread(void* record) {
  LDetachedCommand* cmd = static_cast<LDetachedCommand*>(record);
  cmd->nStatus = static_cast<int32_t>(kTaskDone);
  cmd->nExitCode = -1;
  const char* const* argv = cmd->arguments.ppItems;
  int pid = PlatformSpawn(argv ? argv[0] : nullptr, argv, true, kSpawnNullInput, kSpawnInherit);
  if (pid < 0) {
    cmd->nStatus = static_cast<int32_t>(kTaskFailed);
  } else {
    int code = -1;
    if (PlatformWaitForExit(pid, &code))
      cmd->nExitCode = code;
    else if (errno != ECHILD)
      cmd->nStatus = static_cast<int32_t>(kTaskFailed);
  }
  cmd->finished.Signal();
  PollReadable(cmd->acknowledged.ReadFd(), -1);
  delete cmd;
  return nullptr;
}

LTaskResult RunShellCommand(LTaskContext* ctx, const char* const argv[], int32_t ms, int* exitCode) {
  if (exitCode) *exitCode = -1;
  LDetachedCommand* cmd = new LDetachedCommand;
  for (const char* const* a = argv; a && *a; ++a) cmd->arguments.Add(*a);

  pthread_t thread;
  if (pthread_create(&thread, nullptr, DetachedCommandThread, cmd) != 0) {
    delete cmd;
    return kTaskFailed;
  }
  LTaskResult r = kTaskDone;
  if (ms != 0) {
    const int wait = ctx->WaitForFd(cmd->finished, ms);
    r = TaskResultOfWait(wait);
    if (wait == kWaitReady) {
      r = cmd->nStatus == static_cast<int32_t>(kTaskDone) ? kTaskDone : kTaskFailed;
      if (exitCode && r == kTaskDone) *exitCode = cmd->nExitCode;
    }
  }
  // From here on the thread owns the record, and may free it as soon as
  // this byte arrives.
  NoteFinalSignalBegin();
  cmd->acknowledged.Signal();
  NoteFinalSignalEnd();
  pthread_detach(thread);
  return r;
}
