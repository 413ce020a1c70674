// Worker threads, pipe signals, recursive locks and the one-shot command
// runner.
//
// A worker is an object of a class derived from LThreadOwner that supplies
// Run(). The owner is itself the task context of the code on its thread:
// every wait of that code ends at once with the stop answer when another
// thread calls StopAndWait(). Stop, start and finish are pipes, so a stop
// request can be waited for together with sockets in one poll.
//
//   class LFetcher : public LThreadOwner {
//    public:
//     ~LFetcher() override { StopAndWait(); }  // before the members go away
//     void Run() override { while (!Wait(1000)) { ... } }
//   };
#pragma once

#include <pthread.h>

#include <cstdint>

#include "foundation/LString.h"
#include "foundation/LTaskContext.h"

// Empties a signalled non-blocking pipe by reading what is pending.
void DrainPipe(int readFd);
// Signals a pipe by writing one byte to its write end (nothing for -1); a
// full pipe is signalled already.
void SignalPipe(int writeFd);

// A pipe used as an event: signalled by one byte written, it stays set (its
// read end readable) until drained, and can be waited on through a task
// context like any descriptor. Both ends are non-blocking and close-on-exec.
class LSignalObject {
 public:
  int filedes[2] = {-1, -1};  // read end, write end

  LSignalObject();
  ~LSignalObject() { Close(); }
  LSignalObject(const LSignalObject&) = delete;
  LSignalObject& operator=(const LSignalObject&) = delete;

  void Signal() const;
  void Drain() const { DrainPipe(filedes[0]); }
  // True when signalled, without waiting.
  bool IsSignalled() const;
  void Close();
  int ReadFd() const { return filedes[0]; }
  operator LFdRecord() const { return LFdRecord(filedes[0], filedes[1]); }  // NOLINT
};

// The program's recursive mutex.
class LLockObject {
 public:
  pthread_mutex_t mutex;

  LLockObject();
  ~LLockObject();
  LLockObject(const LLockObject&) = delete;
  LLockObject& operator=(const LLockObject&) = delete;

  void Lock() { pthread_mutex_lock(&mutex); }
  void Unlock() { pthread_mutex_unlock(&mutex); }
};

// Holds an LLockObject for the life of a scope.
class LAutoLock {
 public:
  explicit LAutoLock(LLockObject& lock) : lock_(lock) { lock_.Lock(); }
  ~LAutoLock() { lock_.Unlock(); }
  LAutoLock(const LAutoLock&) = delete;
  LAutoLock& operator=(const LAutoLock&) = delete;

 private:
  LLockObject& lock_;
};

// The cores the process may run on: the CPUs of its affinity mask
// (sched_getaffinity, which taskset and container CPU sets narrow), fewer
// when a cgroup v2 CPU quota of its cgroup or one above it allows less
// (cpu.max, rounded up to whole cores); at least 1. Every count of threads
// or parts of work is taken from this, never from the machine's CPUs.
unsigned UsableCoreCount();
// The whole cores a cgroup v2 cpu.max text ("<quota> <period>" in
// microseconds, or "max <period>") allows: the quota over the period,
// rounded up; 0 for "max" (no quota) and for a text that is no such pair.
unsigned CoresOfCpuQuota(const char* cpuMax);

// The priority that asks for real-time (time-constraint) scheduling. It is
// remembered for the thread and reported back, but not applied: real-time
// scheduling needs privileges a desktop program does not have.
constexpr int kRealTimePriority = 91;
// The priority the program's workers are started with.
constexpr int kWorkerPriority = 4;
// The priority of work done ahead of its use, which gives way to any other
// work of the machine: the thread runs at nice 19 (the lowest share of the
// cores a thread of the ordinary policy gets; it still runs, so a lock it
// takes is let go within a few time slices). Applied as the thread starts.
constexpr int kBackgroundPriority = -19;

// The priority of a thread in the terms of LThreadOwner::Start: 91 for a
// thread given real-time scheduling, else its scheduling priority, or 20 when
// it cannot be read.
int GetThreadPriority(pthread_t thread);

class LThreadOwner : public LTaskContext {
 public:
  pthread_t thread{};  // the running thread; zero when none
  int32_t nPort = -1;  // the thread's system id (gettid); -1 when none
  int32_t nPriority = 0;
  bool bRunning = false;  // under lock: read it through IsRunning() from other threads
  LSignalObject stop;
  LSignalObject finished;
  LSignalObject started;
  LLockObject lock;

  LThreadOwner() = default;
  // Stops the thread and waits until Run has returned. A subclass whose Run
  // uses members of its own calls StopAndWait in its own destructor, before
  // those members are destroyed.
  virtual ~LThreadOwner();

  // Starts the thread unless it is running, then applies the priority. A
  // stop request left from an earlier run is cleared first.
  void Start(int priority);
  void SetPriority(int priority);
  // Requests a stop and, when the thread has started, waits until it has
  // finished.
  void StopAndWait();
  // True while the thread started by Start has not finished its Run
  // (bRunning read under the lock).
  bool IsRunning();

  bool IsStopRequested() override;
  bool Wait(uint32_t ms) override;
  int WaitForFd(LFdRecord d, int32_t ms) override;
  // The stop pipe's read end is appended to the set as its last entry (when
  // it is not already there) and stays in it.
  int WaitForFds(LPollSet* set, int32_t ms) override;

  // The thread's work.
  virtual void Run() = 0;

 private:
  static void* ThreadStartRoutine(void* owner);
  void ThreadEntry();
};

// One command on a detached thread of its own. The record is shared by the
// caller and the thread through its two pipes and freed by the thread once
// the caller has acknowledged, so a caller that gives up waiting never leaves
// the thread with freed memory.
struct LDetachedCommand {
  LStringList arguments;  // the argument vector; the program is found on PATH
  LSignalObject finished;
  LSignalObject acknowledged;
  // 1 while pending; then an LTaskResult value: kTaskDone (0) ran,
  // kTaskFailed (2) could not be started or waited for.
  int32_t nStatus = 1;
  int32_t nExitCode = -1;  // -1 until a normal exit has been seen

  LDetachedCommand();
};

// The body of a detached command's thread.
void* DetachedCommandThread(void* record);

// Runs a program from an argument vector (null-terminated; argv[0] is looked
// up on PATH) on a detached thread, its standard input at its end. ms is how
// long to wait through the context; 0 does not wait. Answers kTaskDone
// finished (the exit code stored; -1 when it did not exit normally),
// kTaskStopped stop requested while waiting, kTaskFailed timed out or failed
// (the exit code left at -1). No shell is involved: the arguments reach the
// program exactly as given.
LTaskResult RunShellCommand(LTaskContext* ctx, const char* const argv[], int32_t ms, int* exitCode);
