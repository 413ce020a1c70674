// Crash detection: the run lock file's record; a child that crashes leaves
// a crash record and its run lock file, the next start reports the abnormal
// end once; the upload of the record to a local https stand-in; thread names and system facts.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/LFile.h"
#include "foundation/LPreferences.h"
#include "foundation/LStandardFolders.h"
#include "platform/PlatformProcess.h"
#include "services/LCrashDetection.h"
#include "tests/services/ServiceTestSupport.h"
#include "tests/support/ScopedEnv.h"
#include "testsupport/TestHome.h"

namespace {

// Answers the service messages in order and keeps their headings; a
// message nobody expected fails the test.
struct Answers {
  std::vector<size_t> answers;
  std::vector<std::string> seen;

  Answers() {
    SetServiceMessageHandler([this](const LServiceMessage& m) -> size_t {
      seen.push_back(std::string(m.szHeading) + "|" + m.szText);
      if (answers.empty()) {
        ADD_FAILURE() << "unexpected message: " << m.szHeading;
        return m.buttons.size() - 1;
      }
      const size_t answer = answers.front();
      answers.erase(answers.begin());
      return answer;
    });
  }
  ~Answers() { SetServiceMessageHandler(nullptr); }
};

// The process's lock file, prepared as the program prepares it at start.
LRunLockFile& RunLock() {
  LRunLockFile& lock = GetRunLockFile();
  if (lock.strPath.empty()) InitRunLockFile(lock);
  return lock;
}

std::string RecordPath() { return GetCrashRecordPath(); }

// Runs a child that starts as the program does and then crashes.
int CrashChild(int signal) {
  const pid_t child = fork();
  if (child == 0) {
    InstallCrashHandler();
    RegisterThreadName("main");
    CheckAbnormalTermination(RunLock());
    if (signal == SIGABRT) abort();
    raise(signal);
    _exit(99);  // not reached when the crash went on
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

// Also with a caches folder deeper than a short path buffer: the record's
// and the lock file's paths are whole.
TEST(CrashDetection, CrashLeavesARecordAndTheNextStartReportsOnce) {
  std::string deep = pwtest::MakeTempDir("cache");
  while (deep.size() < 301) deep += "/" + std::string(std::min<size_t>(100, 301 - deep.size() - 1), 'c');
  for (const std::string& cache : {std::string(), deep}) {
    pwtest::ScopedEnv env;
    if (!cache.empty()) env.Set("XDG_CACHE_HOME", cache.c_str());
    InitRunLockFile(RunLock());
    for (int signal : {SIGSEGV, SIGABRT}) {
      SCOPED_TRACE(std::to_string(signal) + " " + std::to_string(cache.size()));
      unlink(RecordPath().c_str());
      RemoveRunLockFile();
      ASSERT_EQ(CrashChild(signal), signal);
      const std::string record = pwtest::ReadFileText(RecordPath());
      EXPECT_NE(record.find("Version: 7.00\nSignal: " + std::to_string(signal) + "\n"), std::string::npos) << record;
      EXPECT_NE(record.find(" main\nBacktrace:\n"), std::string::npos) << record;
      EXPECT_EQ(pwtest::PathMode(RecordPath()) & 0777, 0600u);
      std::string found;
      EXPECT_TRUE(FindLatestCrashReport(found));

      {
        Answers answers;
        answers.answers = {0, 1};  // It Crashed, then no report
        EXPECT_TRUE(CheckAbnormalTermination(RunLock()));
        ASSERT_EQ(answers.seen.size(), 2u);
        EXPECT_EQ(answers.seen[0].rfind("Abnormal Termination Detected|Did Pursewell hang", 0), 0u);
        EXPECT_EQ(answers.seen[1].rfind("Abnormal Termination Detected|Oops!", 0), 0u);
      }
      Answers none;
      EXPECT_GE(RunLock().nFd, 0);  // the run that reported holds its own lock
      RemoveRunLockFile();          // a normal exit
      EXPECT_FALSE(FileExists(RunLock().strPath.c_str()));
      EXPECT_FALSE(CheckAbnormalTermination(RunLock()));
      RemoveRunLockFile();
    }
  }
  InitRunLockFile(RunLock());
}

// The record starts without a descriptor, its path in the caches folder
// named after LOGNAME, else USER.
TEST(CrashDetection, RunLockFileIsNamedAfterTheUser) {
  const std::string logname = getenv("LOGNAME") ? getenv("LOGNAME") : "";
  const std::string user = getenv("USER") ? getenv("USER") : "";
  char caches[kShortTextSize];
  GetCachesFolder(caches);
  struct Case {
    const char* logname;
    const char* user;
    const char* name;
  };
  for (const Case& c : {Case{"ann", "bob", "_pursewell_rl_ann"}, Case{"", "bob", "_pursewell_rl_bob"},
                        Case{nullptr, "bob", "_pursewell_rl_bob"}, Case{nullptr, nullptr, "_pursewell_rl_"}}) {
    SCOPED_TRACE(c.name);
    if (c.logname)
      setenv("LOGNAME", c.logname, 1);
    else
      unsetenv("LOGNAME");
    if (c.user)
      setenv("USER", c.user, 1);
    else
      unsetenv("USER");
    LRunLockFile lock;
    lock.nFd = 7;  // whatever it held, a prepared record holds nothing
    InitRunLockFile(lock);
    EXPECT_EQ(lock.nFd, -1);
    EXPECT_EQ(lock.strPath, std::string(caches) + "/" + c.name);
  }
  setenv("LOGNAME", logname.c_str(), 1);
  setenv("USER", user.c_str(), 1);
}

// A running copy holds the lock: nothing is asked and its file stays; a
// record whose times disagree is removed without a question.
TEST(CrashDetection, LockedOrDamagedLockFiles) {
  Answers none;
  LRunLockFile& lock = RunLock();
  RemoveRunLockFile();
  ASSERT_FALSE(CheckAbnormalTermination(lock));  // this run's lock
  const std::string content = pwtest::ReadFileText(lock.strPath.c_str());
  ASSERT_EQ(content.size(), 16u);
  EXPECT_EQ(pwtest::PathMode(lock.strPath.c_str()) & 0777, 0600u);
  {
    close(lock.nFd);  // another copy of the program holds the file
    lock.nFd = -1;
    pwtest::LockHolder other(lock.strPath.c_str(), LOCK_EX);
    ASSERT_TRUE(other.Locked());
    EXPECT_FALSE(CheckAbnormalTermination(lock));
    EXPECT_EQ(pwtest::ReadFileText(lock.strPath.c_str()), content);
  }
  std::string damaged = content;
  damaged[8] = static_cast<char>(damaged[8] + 100);
  damaged[9] = static_cast<char>(damaged[9] + 100);
  ASSERT_TRUE(pwtest::WriteFileText(lock.strPath.c_str(), damaged));
  EXPECT_FALSE(CheckAbnormalTermination(lock));
  EXPECT_TRUE(none.seen.empty());
  EXPECT_GE(lock.nFd, 0);  // the run holds a lock of its own
  EXPECT_NE(pwtest::ReadFileText(lock.strPath.c_str()), damaged);
  RemoveRunLockFile();
}

// The record goes only to the configured host, after the user agreed, and
// is deleted only after a 2xx reply.
TEST(CrashDetection, UploadAfterConsentDeletesOnlyOn2xx) {
  struct Case {
    int status;
    size_t consent;  // 0 send, 1 don't
    LTaskResult result;
    bool kept;
  };
  for (const Case& c :
       {Case{200, 0, kTaskDone, false}, Case{500, 0, kTaskFailed, true}, Case{200, 1, kTaskFailed, true}}) {
    SCOPED_TRACE(c.status);
    pwtest::ServiceFixture site(c.status);
    ASSERT_NE(site.port, 0);
    pwtest::ClearServiceHosts();
    site.Serve(kServiceCrashReport);
    const std::string record = "Process: Pursewell\nVersion: 7.00\nSignal: 11\n";
    ASSERT_TRUE(pwtest::WriteFileText(RecordPath(), record));
    Answers answers;
    answers.answers = {c.consent};
    pwtest::StopContext task;
    EXPECT_EQ(SendCrashReport(task, true), c.result);
    ASSERT_EQ(answers.seen.size(), 1u);
    EXPECT_NE(answers.seen[0].find(record), std::string::npos);  // shown before sending
    EXPECT_EQ(FileExists(RecordPath().c_str()), c.kept);
    if (c.consent == 0) {
      const std::string posted = site.Posted(1);
      EXPECT_EQ(posted.rfind("POST /minidumpupload HTTP/1.0\r\n", 0), 0u);
      const std::string trailer = "\r\n--Tq7Rm3Yb4Al9Wp8Hg2Co1Bj5Nv6--\r\n";
      ASSERT_GT(posted.size(), trailer.size());
      EXPECT_EQ(posted.substr(posted.size() - trailer.size() - record.size()), record + trailer);
      EXPECT_NE(posted.find("filename=\"Linux_Pursewell_"), std::string::npos);
    } else {
      EXPECT_EQ(site.Requests(), 0u);
    }
    pwtest::ClearServiceHosts();
  }
  unlink(RecordPath().c_str());
}

// Without a crash-report host the record is offered to be saved or copied
// (the window does that); it is deleted only when that was done, and
// nothing connects anywhere.
TEST(CrashDetection, WithoutAReportHostTheRecordIsSavedOrCopied) {
  pwtest::ClearServiceHosts();
  const std::string record = "Process: Pursewell\nVersion: 7.00\nSignal: 11\n";
  struct Case {
    size_t answer;  // 0 saved, 1 copied, 2 closed
    LTaskResult result;
    bool kept;
  };
  for (const Case& c : {Case{0, kTaskDone, false}, Case{1, kTaskDone, false}, Case{2, kTaskFailed, true}}) {
    SCOPED_TRACE(c.answer);
    ASSERT_TRUE(pwtest::WriteFileText(RecordPath(), record));
    std::string text, lead, saveName;
    std::vector<std::string> buttons;
    SetServiceMessageHandler([&](const LServiceMessage& m) -> size_t {
      EXPECT_TRUE(m.bWholeText);
      text = m.szText;
      lead = m.szLead ? m.szLead : "";
      saveName = m.szSaveName ? m.szSaveName : "";
      buttons.assign(m.buttons.begin(), m.buttons.end());
      return c.answer;
    });
    pwtest::StopContext task;
    EXPECT_EQ(SendCrashReport(task, true), c.result);
    SetServiceMessageHandler(nullptr);
    EXPECT_EQ(text, record);
    EXPECT_NE(lead.find(RecordPath()), std::string::npos) << lead;
    EXPECT_EQ(saveName, "pursewell-crash.txt");
    EXPECT_EQ(buttons, (std::vector<std::string>{"Save As...", "Copy", "Close"}));
    EXPECT_EQ(FileExists(RecordPath().c_str()), c.kept);
  }
  unlink(RecordPath().c_str());
}

// An abnormal end with nothing to report (no crash record, no bug page) is
// told in one box without a question; a program the ended run had started
// (the browser of a page it opened) does not keep its lock file locked, so
// the next start sees the abnormal end.
TEST(CrashDetection, AnAbnormalEndIsToldEvenWithNothingToReport) {
  pwtest::ClearServiceHosts();
  unlink(RecordPath().c_str());
  RemoveRunLockFile();
  int helper = -1;
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    CheckAbnormalTermination(RunLock());
    // A program started by the run lives on after it.
    const char* const argv[] = {"sleep", "30", nullptr};
    const int pid = PlatformSpawn("sleep", argv, true, kSpawnNullInput, kSpawnDiscard, kSpawnDiscard);
    if (write(pipeFds[1], &pid, sizeof pid) != sizeof pid) _exit(98);
    raise(SIGKILL);
    _exit(99);
  }
  close(pipeFds[1]);
  ASSERT_EQ(read(pipeFds[0], &helper, sizeof helper), static_cast<ssize_t>(sizeof helper));
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_GT(helper, 0);
  {
    Answers answers;
    answers.answers = {0};  // OK
    EXPECT_TRUE(CheckAbnormalTermination(RunLock()));
    ASSERT_EQ(answers.seen.size(), 1u);
    EXPECT_EQ(answers.seen[0].rfind("Abnormal Termination Detected|Pursewell did not end normally", 0), 0u)
        << answers.seen[0];
  }
  kill(helper, SIGKILL);
  RemoveRunLockFile();
}

// A start in a child process as the program's, killed (SIGKILL: nothing of
// it runs at the end) once its start check is done; true when that check
// reported an abnormal end of the run before. Its questions get their last
// button.
bool StartAndKill() {
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    SetServiceMessageHandler([](const LServiceMessage& m) -> size_t { return m.buttons.size() - 1; });
    const char reported = CheckAbnormalTermination(RunLock()) ? '1' : '0';
    if (write(fds[1], &reported, 1) != 1) _exit(98);
    raise(SIGKILL);
    _exit(99);
  }
  close(fds[1]);
  char reported = '?';
  const bool got = read(fds[0], &reported, 1) == 1;
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  return got && reported == '1';
}

// Every run holds its lock, the one that reported an abnormal end too: each
// of several kills in a row is reported at the next start.
TEST(CrashDetection, EveryKilledRunIsReportedAtTheNextStart) {
  pwtest::ClearServiceHosts();
  unlink(RecordPath().c_str());
  RemoveRunLockFile();
  unlink(RunLock().strPath.c_str());
  EXPECT_FALSE(StartAndKill());  // nothing ran before
  EXPECT_TRUE(StartAndKill());
  EXPECT_TRUE(StartAndKill());
  {
    Answers answers;
    answers.answers = {0};  // OK
    EXPECT_TRUE(CheckAbnormalTermination(RunLock()));
    EXPECT_EQ(answers.seen.size(), 1u);
  }
  EXPECT_GE(RunLock().nFd, 0);
  // While it runs, another start finds its lock held and reports nothing.
  EXPECT_FALSE(StartAndKill());
  RemoveRunLockFile();
  EXPECT_FALSE(FileExists(RunLock().strPath.c_str()));
}

TEST(CrashDetection, ThreadNames) {
  RegisterThreadName(nullptr);
  char name[8];
  ASSERT_TRUE(GetThreadName(gettid(), name));
  char expected[8];
  snprintf(expected, sizeof expected, "%.4d", static_cast<int>(gettid() % 10000));
  EXPECT_STREQ(name, expected);
  SetThreadName("longname");
  ASSERT_TRUE(GetThreadName(gettid(), name));
  EXPECT_STREQ(name, "long");
  EXPECT_FALSE(GetThreadName(-5, name));
}

TEST(CrashDetection, SystemFactsAndQueries) {
  LString facts;
  AppendSystemFacts(facts);
  EXPECT_EQ(std::string(facts.c_str()).rfind("&memphys=", 0), 0u) << facts.c_str();
  EXPECT_NE(std::string(facts.c_str()).find(" CPUs)&disp="), std::string::npos);
  std::vector<char> query(8193);
  GetSystemInfoQuery(query.data());
  EXPECT_EQ(std::strpbrk(query.data(), "& ="), nullptr);

  char thread[kShortTextSize];
  DeleteProfileValue(kPreferenceCurrentUser, "RDF", "Time");
  GetBugReportThreadQuery(thread);
  EXPECT_STREQ(thread, "");
  SetProfileString("RDF", "Time", "1700000000");
  SetProfileString("RDF", "ID", "a b");
  SetProfileString("RDF", "Thread", "t&1");
  GetBugReportThreadQuery(thread);
  EXPECT_STREQ(thread, "id%3Da%2520b%26th%3Dt%25261%26cs%3D");

  LString data;
  BuildCrashReportQuery(data, "Mac_x.crash");
  EXPECT_EQ(std::string(data.c_str()).rfind("dump%3DMac_x.crash%26memfrhp%3D", 0), 0u);
}

}  // namespace
