// The daily log file: timed lines, the change of day, locked files and two
// writing processes.
#include "foundation/LClock.h"
#include "foundation/LLogFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/LFile.h"
#include "testsupport/TestHome.h"

namespace {

using pwtest::MakeTempDir;
using pwtest::ReadFileText;

// 2024-03-07 12:34:56 and 23:59:59 UTC; the tests run with TZ=UTC.
constexpr time_t kMorning = 1709814896;
constexpr time_t kLastSecond = 1709855999;

// Atomic because the writer threads of the last test read it through FakeNow at the same time.
std::atomic<time_t> g_fakeNow{kMorning};
time_t FakeNow() { return g_fakeNow.load(); }

// Every test gets its own data folder and a fixed clock.
class LogFile : public testing::Test {
 protected:
  // tzset has to follow the change of TZ for local times to use it. XDG_DATA_HOME is set before a
  // test body makes its LLogFile, whose folder is already fixed after construction. The clock is
  // put back to the morning because some tests move it.
  void SetUp() override {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    data_ = MakeTempDir("data");
    ::setenv("XDG_DATA_HOME", data_.c_str(), 1);
    logs_ = data_ + "/Pursewell/Logs";
    g_fakeNow = kMorning;
    SetClockForTesting(FakeNow);
  }
  void TearDown() override {
    SetClockForTesting(nullptr);
    g_pLogFile = nullptr;
  }
  std::string DayFile(const char* date) const { return logs_ + "/" + date + " Pursewell Log.txt"; }

  std::string data_, logs_;
};

TEST_F(LogFile, WritesTimedLinesIntoAPrivateDayFile) {
  LLogFile log;
  EXPECT_TRUE(log.bEnabled);
  EXPECT_STREQ(log.szFolder, logs_.c_str());
  // The folder is made by the first entry, not before.
  EXPECT_FALSE(FileExists((data_ + "/Pursewell").c_str()));

  WriteLogLine(&log, "", kLogNormal);  // nothing, not even a file
  EXPECT_FALSE(FileExists((data_ + "/Pursewell").c_str()));

  WriteLogLine(&log, "Sending Email: started", kLogNormal);
  EXPECT_EQ(pwtest::PathMode(logs_) & 07777, 0700u);
  g_fakeNow = kMorning + 61;
  WriteLogLine(&log, "Sending Email: 554 refused", kLogError);
  EXPECT_EQ(ReadFileText(DayFile("2024-03-07")),
            "12:34:56 Sending Email: started\r\n12:35:57 Sending Email: 554 refused\r\n");
  EXPECT_EQ(pwtest::PathMode(DayFile("2024-03-07")) & 07777, 0600u);

  // A later run appends to the same day's file.
  LLogFile again;
  WriteLogLine(&again, "second run", kLogNormal);
  // The first entry takes 33 bytes and the second 37, line ends included, so the text from byte 70
  // on is what the second object added.
  EXPECT_EQ(ReadFileText(DayFile("2024-03-07")).substr(70), "12:35:57 second run\r\n");
}

TEST_F(LogFile, MidnightStartsTheNextDaysFile) {
  LLogFile log;
  g_fakeNow = kLastSecond;
  WriteLogLine(&log, "before", kLogNormal);
  g_fakeNow = kLastSecond + 2;
  WriteLogLine(&log, "after", kLogNormal);
  EXPECT_EQ(ReadFileText(DayFile("2024-03-07")), "23:59:59 before\r\n");
  EXPECT_EQ(ReadFileText(DayFile("2024-03-08")), "00:00:01 after\r\n");
  // The day is kept as year * 10000 + month * 100 + day, so 8 March and 8 April 2024 differ:
  // 20240308 and 20240408.
  EXPECT_EQ(log.nDay, 20240308);

  // The same day of the next month is another day too.
  g_fakeNow = kLastSecond + 2 + 31 * 86400;
  WriteLogLine(&log, "a month on", kLogNormal);
  EXPECT_EQ(ReadFileText(DayFile("2024-04-08")), "00:00:01 a month on\r\n");
}

// The limit of 511 characters holds for the formatted text alone: "Sending Email: " takes 15,
// which leaves 496 of the 600 x. The time in front and the line break behind come on top.
TEST_F(LogFile, LogPrintfCutsAt511AndNeedsTheGlobalLog) {
  LogPrintf("%s", kLogNormal, "no log yet");  // nothing happens
  LLogFile log;
  g_pLogFile = &log;
  const std::string longText(600, 'x');
  LogPrintf("Sending Email: %s", kLogError, longText.c_str());
  LogPrintf("%d%%", kLogNormal, 50);
  log.bEnabled = false;
  LogPrintf("disabled", kLogNormal);
  EXPECT_EQ(ReadFileText(DayFile("2024-03-07")),
            "12:34:56 Sending Email: " + std::string(511 - 15, 'x') + "\r\n12:34:56 50%\r\n");
}

struct RecordingView : LLogLineSink {
  std::vector<std::string> lines;
  void AppendLine(const char* timeText, const char* text, uint8_t level) override {
    lines.push_back(std::string(timeText) + "|" + text + "|" + std::to_string(level));
  }
};

TEST_F(LogFile, AttachedViewSeesEveryEntry) {
  LLogFile log;
  RecordingView view;
  log.SetView(&view);
  WriteLogLine(&log, "shown", kLogError);
  log.SetView(nullptr);
  WriteLogLine(&log, "not shown", kLogNormal);
  EXPECT_EQ(view.lines, (std::vector<std::string>{"12:34:56|shown|1"}));
}

TEST_F(LogFile, AFileLockedByAnotherProgramDropsTheEntryAfterHalfASecond) {
  LLogFile log;
  WriteLogLine(&log, "first", kLogNormal);
  const std::string path = DayFile("2024-03-07");
  pwtest::LockHolder holder(path, LOCK_EX);
  ASSERT_TRUE(holder.Locked());
  RecordingView view;
  log.SetView(&view);
  // Real time, not the fixed clock, since the wait for the lock is measured. Only a lower bound is
  // checked, so a slow machine does not fail the test.
  const auto start = std::chrono::steady_clock::now();
  WriteLogLine(&log, "lost", kLogNormal);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(496));
  EXPECT_EQ(log.fd, -1);
  EXPECT_EQ(view.lines.size(), 1u);  // the live window still gets it
  holder.Release();
  // Follows "first" directly in the file: the lost entry was not kept back for a later try.
  WriteLogLine(&log, "next", kLogNormal);
  EXPECT_EQ(ReadFileText(path), "12:34:56 first\r\n12:34:56 next\r\n");
}

TEST_F(LogFile, TwoProcessesWritingAtOnceLoseAndMixNoLine) {
  constexpr int kThreads = 2, kLines = 300;
  const std::string padding(300, '.');
  // A pipe as a starting gate: nothing is written to it, and a read returns end of file once the
  // last write end is closed. That is why each child closes its own copy before reading.
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  std::vector<pid_t> children;
  for (char writer : {'A', 'B'}) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(start[1]);
      char c;
      (void)!::read(start[0], &c, 1);  // returns when the parent closes its end: all start together
      {
        // Made after the fork, so that each process has a log object of its own, shared by its two
        // threads. The block ends its life before _exit, which runs no destructors.
        LLogFile log;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
          threads.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i) {
              const std::string text =
                  std::string(1, writer) + " " + std::to_string(t) + " " + std::to_string(i) + " " + padding;
              WriteLogLine(&log, text.c_str(), kLogNormal);
            }
          });
        }
        for (auto& th : threads) th.join();
      }
      ::_exit(0);
    }
    children.push_back(pid);
  }
  ::close(start[0]);
  ::close(start[1]);
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  const std::string content = ReadFileText(DayFile("2024-03-07"));
  // getline takes off the \n only, so the \r is part of the pattern. Exactly 300 dots must follow
  // the numbers, so a line cut short or mixed with another does not match.
  const std::regex whole("12:34:56 ([AB]) ([0-9]+) ([0-9]+) \\.{300}\r");
  std::map<std::string, int> next;  // per writer and thread: the next line number expected
  std::istringstream in(content);
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, whole)) << "torn line: " << line.substr(0, 80);
    const std::string key = m[1].str() + m[2].str();
    // Threads may interleave freely, but the numbers of each must run 0, 1, 2 and so on, since the
    // map starts a new key at 0; a doubled or swapped line, or a gap, breaks the run.
    EXPECT_EQ(std::stoi(m[3].str()), next[key]++) << key;
    ++count;
  }
  // 2 processes of 2 threads with 300 lines make 1200. The count catches lines lost at the end of
  // a run, which leave no gap in the numbers.
  EXPECT_EQ(count, 2 * kThreads * kLines);
  EXPECT_EQ(content.back(), '\n');
}

}  // namespace
