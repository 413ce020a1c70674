// Worker threads, their stop and restart, pipe signals, locks and the
// one-shot command runner.
#include "foundation/LThread.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <string>
#include <thread>

#include "platform/PlatformThread.h"
#include "tests/foundation/TestHelpers.h"
#include "tests/support/ScopedAffinity.h"
#include "testsupport/TestHome.h"

namespace {

// A worker whose work is a function; it signals `entered` just before the
// work begins.
class FunctionWorker : public LThreadOwner {
 public:
  std::function<void(FunctionWorker&)> work;
  LSignalObject entered;
  std::atomic<int> runs{0};
  std::atomic<int> threadId{0};
  std::atomic<bool> stopAtEntry{true};

  explicit FunctionWorker(std::function<void(FunctionWorker&)> w) : work(std::move(w)) {}
  ~FunctionWorker() override { StopAndWait(); }

  void Run() override {
    ++runs;
    threadId = PlatformCurrentThreadId();
    stopAtEntry = IsStopRequested();
    entered.Signal();
    if (work) work(*this);
  }
  // Blocks until Run has begun.
  void AwaitEntered() {
    LSimpleTaskContext plain;
    ASSERT_EQ(plain.WaitForFdForever(entered), kWaitReady);
  }
};

struct WaitKind {
  const char* name;
  // Runs one wait that nothing but a stop request can end; answers 1 when
  // it ended with the stop answer.
  std::function<int(LThreadOwner&, int idleFd, const std::string& fifo)> wait;
};

void PrintTo(const WaitKind& kind, std::ostream* os) { *os << kind.name; }

class StopEndsWait : public ::testing::TestWithParam<WaitKind> {};

TEST_P(StopEndsWait, StopRequestEndsTheWaitWithTheStopAnswer) {
  LSignalObject idle;  // never signalled
  std::string fifo = MakeFifo();
  std::atomic<int> result{-1};
  {
    FunctionWorker w([&](FunctionWorker& self) { result = GetParam().wait(self, idle.ReadFd(), fifo); });
    w.Start(kWorkerPriority);
    w.AwaitEntered();
    w.StopAndWait();
    EXPECT_FALSE(w.IsRunning());
  }
  EXPECT_EQ(result.load(), 1);
  if (std::string(GetParam().name) == "RunShellCommand") ReleaseFifoReader(fifo);
}

INSTANTIATE_TEST_SUITE_P(
    LThreadOwner, StopEndsWait,
    ::testing::Values(
        WaitKind{"Wait", [](LThreadOwner& t, int, const std::string&) { return t.Wait(kWaitForever) ? 1 : 0; }},
        WaitKind{"WaitForever", [](LThreadOwner& t, int, const std::string&) { return t.WaitForever() ? 1 : 0; }},
        WaitKind{"WaitForFd", [](LThreadOwner& t, int fd, const std::string&) { return t.WaitForFd(fd, -1); }},
        WaitKind{"WaitForFdForever",
                 [](LThreadOwner& t, int fd, const std::string&) { return t.WaitForFdForever(fd); }},
        WaitKind{"WaitForFds",
                 [](LThreadOwner& t, int fd, const std::string&) {
                   LPollSet set;
                   set.Add(fd);
                   return t.WaitForFds(&set, -1);
                 }},
        WaitKind{"WaitForFdsForever",
                 [](LThreadOwner& t, int, const std::string&) {
                   LPollSet set;
                   return t.WaitForFdsForever(&set);
                 }},
        WaitKind{"RunShellCommand",
                 [](LThreadOwner& t, int, const std::string& fifo) {
                   // cat blocks opening the fifo until the test releases it.
                   const char* argv[] = {"cat", fifo.c_str(), nullptr};
                   int code = 0;
                   LTaskResult r = RunShellCommand(&t, argv, -1, &code);
                   return r == kTaskStopped && code == -1 ? 1 : 100 + static_cast<int>(r);
                 }}),
    [](const ::testing::TestParamInfo<WaitKind>& info) { return std::string(info.param.name); });

TEST(LThreadOwner, StartsAgainAfterRunReturnsWithTheStopCleared) {
  FunctionWorker w([](FunctionWorker& self) { self.WaitForever(); });
  w.StopAndWait();  // a stop before the first start
  EXPECT_FALSE(w.started.IsSignalled());
  w.Start(kWorkerPriority);
  w.AwaitEntered();
  EXPECT_FALSE(w.stopAtEntry.load()) << "a stop requested before Start does not stop the new run";
  w.StopAndWait();  // waits for this run to end
  EXPECT_EQ(w.runs.load(), 1);
  EXPECT_TRUE(w.IsStopRequested());

  w.entered.Drain();
  w.stopAtEntry = true;
  w.Start(kWorkerPriority);
  w.AwaitEntered();
  EXPECT_FALSE(w.stopAtEntry.load());
  w.StopAndWait();
  EXPECT_EQ(w.runs.load(), 2);
  EXPECT_EQ(w.thread, pthread_t{});
  EXPECT_EQ(w.nPort, -1);
}

TEST(LThreadOwner, StartOnARunningOwnerStartsNoSecondThread) {
  FunctionWorker w([](FunctionWorker& self) { self.WaitForever(); });
  w.Start(kWorkerPriority);
  w.AwaitEntered();
  w.Start(kWorkerPriority);
  w.StopAndWait();
  EXPECT_EQ(w.runs.load(), 1);
}

TEST(LThreadOwner, RecordsThreadIdAndRemembersRealTimePriority) {
  FunctionWorker w([](FunctionWorker& self) { self.WaitForever(); });
  w.Start(kRealTimePriority);
  w.AwaitEntered();
  {
    LAutoLock guard(w.lock);
    EXPECT_EQ(w.nPort, w.threadId.load());
    EXPECT_EQ(w.nPriority, kRealTimePriority);
    EXPECT_EQ(GetThreadPriority(w.thread), kRealTimePriority);
  }
  w.SetPriority(kWorkerPriority);  // refused by the system for ordinary threads: ignored
  {
    LAutoLock guard(w.lock);
    EXPECT_NE(GetThreadPriority(w.thread), kRealTimePriority);
  }
  w.StopAndWait();
  EXPECT_EQ(GetThreadPriority(pthread_self()), 0);
}

// A worker started at the background priority runs at nice 19 from its
// start, under the ordinary policy (never one that may starve it while it
// holds a lock); the starting thread keeps its own nice value.
TEST(LThreadOwner, RunsABackgroundWorkerAtNiceNineteen) {
  std::atomic<int> niceSeen{-100};
  FunctionWorker w([&niceSeen](FunctionWorker& self) {
    errno = 0;
    niceSeen = getpriority(PRIO_PROCESS, 0);
    self.WaitForever();
  });
  const int before = getpriority(PRIO_PROCESS, 0);
  w.Start(kBackgroundPriority);
  w.AwaitEntered();
  {
    LAutoLock guard(w.lock);
    EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(w.nPort)), 19);
    int policy = -1;
    sched_param param{};
    ASSERT_EQ(pthread_getschedparam(w.thread, &policy, &param), 0);
    EXPECT_EQ(policy, SCHED_OTHER);
  }
  w.StopAndWait();
  EXPECT_EQ(niceSeen.load(), 19);
  EXPECT_EQ(getpriority(PRIO_PROCESS, 0), before);
}

namespace {

// The number of entries of a folder of /proc/self: open descriptors ("fd") or
// threads ("task").
int ProcEntries(const char* folder) {
  std::string path = std::string("/proc/self/") + folder;
  DIR* dir = opendir(path.c_str());
  if (!dir) return -1;
  int count = 0;
  while (dirent* entry = readdir(dir))
    if (entry->d_name[0] != '.') ++count;
  closedir(dir);
  return count - (std::string(folder) == "fd" ? 1 : 0);  // the folder's own descriptor
}

}  // namespace

TEST(LThreadOwner, WorkersStartedStoppedAndDestroyedLeaveNothingBehind) {
  // Every pipe and thread is released (records too: the leak checker of the
  // sanitizer build sees them). One worker comes and goes first, so that a
  // thread a runtime starts once beside the first worker (ThreadSanitizer's
  // own) is in the count before.
  int firstThread = 0;
  {
    FunctionWorker first(nullptr);
    first.Start(kWorkerPriority);
    first.AwaitEntered();
    firstThread = first.threadId;
  }
  const std::string firstTask = "/proc/self/task/" + std::to_string(firstThread);
  for (int tries = 0; tries < 1000 && ::access(firstTask.c_str(), F_OK) == 0; ++tries) usleep(10000);
  const int descriptors = ProcEntries("fd");
  const int threads = ProcEntries("task");
  ASSERT_GT(descriptors, 0);
  ASSERT_GT(threads, 0);
  for (int i = 0; i < 20; ++i) {
    FunctionWorker w([](FunctionWorker& self) { self.Wait(kWaitForever); });
    w.Start(kWorkerPriority);
    if (i % 2) w.AwaitEntered();
    EXPECT_GT(ProcEntries("fd"), descriptors) << "the worker's pipes are open";
  }                                   // each destructor stops the worker and waits for its thread
  { FunctionWorker never(nullptr); }  // destroyed without a start: returns at once
  EXPECT_EQ(ProcEntries("fd"), descriptors);
  // A joined thread leaves the task list as the kernel reaps it, which may
  // trail the join by a moment.
  for (int tries = 0; tries < 1000 && ProcEntries("task") != threads; ++tries) usleep(10000);
  EXPECT_EQ(ProcEntries("task"), threads);
}

TEST(LThreadOwner, WaitsSeeTheStopBeforeAReadyDescriptor) {
  FunctionWorker owner(nullptr);  // waits work from any thread
  LSignalObject ready;
  ready.Signal();
  EXPECT_EQ(owner.WaitForFd(ready, 0), kWaitReady);
  EXPECT_FALSE(owner.Wait(0));
  owner.stop.Signal();
  EXPECT_EQ(owner.WaitForFd(ready, 0), kWaitStopped);
  EXPECT_TRUE(owner.Wait(0));
  EXPECT_TRUE(owner.IsStopRequested());

  LPollSet set;
  set.Add(ready.ReadFd());
  EXPECT_EQ(owner.WaitForFds(&set, 0), kWaitStopped);
  ASSERT_EQ(set.nCount, 2u) << "the stop pipe stays in the set";
  EXPECT_EQ(set.fds[1].fd, owner.stop.ReadFd());
  EXPECT_EQ(owner.WaitForFds(&set, 0), kWaitStopped);
  EXPECT_EQ(set.nCount, 2u) << "and is not added twice";
  owner.stop.Drain();
  EXPECT_EQ(owner.WaitForFds(&set, 0), kWaitReady);

  // A full set has no room for the stop pipe, yet a stop still ends the wait.
  LSignalObject idle;
  LPollSet full;
  while (full.Add(idle.ReadFd())) {
  }
  EXPECT_EQ(owner.WaitForFds(&full, 0), kWaitTimedOut);
  owner.stop.Signal();
  EXPECT_EQ(owner.WaitForFds(&full, -1), kWaitStopped);
  EXPECT_EQ(full.nCount, kPollSetCapacity);
}

TEST(LSignalObject, StaysSignalledUntilDrained) {
  LSignalObject s;
  ASSERT_GE(s.filedes[0], 0);
  EXPECT_TRUE(fcntl(s.filedes[0], F_GETFD) & FD_CLOEXEC);
  EXPECT_TRUE(fcntl(s.filedes[1], F_GETFL) & O_NONBLOCK);
  EXPECT_FALSE(s.IsSignalled());
  for (int i = 0; i < 100000; ++i) s.Signal();  // never blocks, even when full
  EXPECT_TRUE(s.IsSignalled());
  s.Drain();
  EXPECT_FALSE(s.IsSignalled());
  LFdRecord r = s;
  EXPECT_EQ(r.fd, s.filedes[0]);
  s.Close();
  EXPECT_EQ(s.filedes[0], -1);
}

TEST(LLockObject, IsRecursive) {
  LLockObject lock;
  lock.Lock();
  lock.Lock();
  std::atomic<bool> got{true};
  std::thread t([&] { got = pthread_mutex_trylock(&lock.mutex) == 0; });
  t.join();
  EXPECT_FALSE(got.load());
  lock.Unlock();
  lock.Unlock();
  std::thread t2([&] {
    got = pthread_mutex_trylock(&lock.mutex) == 0;
    if (got) lock.Unlock();
  });
  t2.join();
  EXPECT_TRUE(got.load());
}

TEST(RunShellCommand, AnswersTheExitCodeOfAProgramThatEndsInTime) {
  LSimpleTaskContext ctx;
  int code = 0;
  const char* exit3[] = {"/bin/sh", "-c", "exit 3", nullptr};
  EXPECT_EQ(RunShellCommand(&ctx, exit3, 600000, &code), kTaskDone);
  EXPECT_EQ(code, 3);
  const char* missing[] = {"pw-no-such-program", nullptr};
  EXPECT_EQ(RunShellCommand(&ctx, missing, 600000, &code), kTaskFailed);
  EXPECT_EQ(code, -1);
}

TEST(RunShellCommand, WithoutWaitingTheProgramStillRuns) {
  LSimpleTaskContext ctx;
  std::string fifo = MakeFifo();
  std::string script = "echo ran > '" + fifo + "'";
  const char* argv[] = {"/bin/sh", "-c", script.c_str(), nullptr};
  int code = 7;
  EXPECT_EQ(RunShellCommand(&ctx, argv, 0, &code), kTaskDone);
  EXPECT_EQ(code, -1);
  // The read blocks until the program writes.
  EXPECT_EQ(pwtest::ReadFileText(fifo), "ran\n");
}

TEST(RunShellCommand, GivesUpWhenTheTimeRunsOut) {
  LSimpleTaskContext ctx;
  std::string fifo = MakeFifo();
  const char* argv[] = {"cat", fifo.c_str(), nullptr};
  int code = 0;
  EXPECT_EQ(RunShellCommand(&ctx, argv, 1, &code), kTaskFailed);
  EXPECT_EQ(code, -1);
  ReleaseFifoReader(fifo);  // the detached thread then ends and frees its record
}

// The cores a thread narrowed to one or two CPUs (as taskset narrows a
// program) may use are those CPUs, whatever the machine has; a CPU quota
// of the process's cgroup, if any, can only lower them.
TEST(UsableCoreCount, FollowsTheAffinityMask) {
  pwtest::ScopedAffinity affinity;
  const unsigned whole = UsableCoreCount();
  EXPECT_GE(whole, 1u);
  EXPECT_LE(whole, static_cast<unsigned>(affinity.Allowed()));
  for (int cpus : {1, 2}) {
    SCOPED_TRACE(cpus);
    if (cpus > affinity.Allowed()) GTEST_SKIP() << "the test runs on fewer CPUs";
    ASSERT_TRUE(affinity.Narrow(cpus));
    EXPECT_EQ(UsableCoreCount(), std::min(static_cast<unsigned>(cpus), whole));
  }
}

// cpu.max texts: a quota over its period in whole cores, rounded up; no
// quota and what is no such pair give 0.
TEST(UsableCoreCount, CoresOfACpuQuota) {
  const struct {
    const char* text;
    unsigned cores;
  } kCases[] = {
      {"max 100000", 0},   {"200000 100000", 2},   {"150000 100000", 2},
      {"50000 100000", 1}, {"100000 100000\n", 1}, {"", 0},
      {"junk", 0},         {"200000", 0},          {"200000 0", 0},
      {"-1 100000", 0},    {"200000 100000 x", 0}, {"2e5 100000", 0},
  };
  for (const auto& c : kCases) EXPECT_EQ(CoresOfCpuQuota(c.text), c.cores) << c.text;
  EXPECT_EQ(CoresOfCpuQuota(nullptr), 0u);
}

}  // namespace
