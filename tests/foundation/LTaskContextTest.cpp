// Task contexts: waits, cut reports, sub-ranges of progress and the stdio
// report channel.
#include "foundation/LTaskContext.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "tests/foundation/TestHelpers.h"

namespace {

// Runs the task contexts against real pipes and checks their waits, stop requests and reports.
// Pipe supplies the descriptors and closes whatever is still open, while RecordingContext collects
// reports as plain values. For the stdio context, StdioFixture joins a temporary output file to an
// input pipe, and the tests compare the bytes written with records they build themselves. Several
// tests depend on the order of their steps, since an unread byte keeps a pipe ready for each later
// wait.
struct Pipe {
  int fd[2] = {-1, -1};
  Pipe() { EXPECT_EQ(::pipe(fd), 0); }
  ~Pipe() {
    for (int f : fd)
      if (f >= 0) ::close(f);
  }
  void CloseWrite() {
    ::close(fd[1]);
    // Marks the end as closed; otherwise the destructor would close the same number again, which
    // may by then belong to another descriptor.
    fd[1] = -1;
  }
  void Put(const char* s) { ASSERT_EQ(::write(fd[1], s, std::strlen(s)), (ssize_t)std::strlen(s)); }
};

TEST(LSimpleTaskContext, WaitsAnswerReadyOrTimeout) {
  LSimpleTaskContext ctx;
  Pipe p;
  EXPECT_FALSE(ctx.IsStopRequested());
  EXPECT_FALSE(ctx.Wait(0));
  EXPECT_EQ(ctx.WaitForFd(p.fd[0], 0), kWaitTimedOut);
  // Nothing reads this byte, so the pipe stays readable until the test ends.
  p.Put("x");
  // Pending data: ready without sleeping, even with no limit.
  EXPECT_EQ(ctx.WaitForFd(p.fd[0], -1), kWaitReady);
  EXPECT_EQ(ctx.WaitForFdForever(p.fd[0]), kWaitReady);

  LPollSet set;
  EXPECT_EQ(ctx.WaitForFds(&set, -1), kWaitTimedOut) << "an empty set is never polled";
  Pipe idle;
  set.Add(idle.fd[0]);
  EXPECT_EQ(ctx.WaitForFds(&set, 0), kWaitTimedOut);
  set.Add(p.fd[0]);
  EXPECT_EQ(ctx.WaitForFdsForever(&set), kWaitReady);
  // p was added second, so its answer is at index 1.
  EXPECT_TRUE(set.fds[1].revents & POLLIN);
}

// Task results keep the status codes 0, 1 and 2 that callers and
// sub-programs exchange, never pass for a plain number, and a wait's answer
// becomes the result it amounts to.
static_assert(static_cast<int>(kTaskDone) == 0 && static_cast<int>(kTaskStopped) == 1 &&
              static_cast<int>(kTaskFailed) == 2);
static_assert(!std::is_convertible_v<LTaskResult, int> && !std::is_convertible_v<int, LTaskResult>);

TEST(LTaskResult, AWaitAnswerBecomesTheResultItAmountsTo) {
  // A time-out counts as a failure, and so does -1, the value poll returns on an error.
  const struct {
    int wait;
    LTaskResult result;
  } cases[] = {{kWaitReady, kTaskDone}, {kWaitStopped, kTaskStopped}, {kWaitTimedOut, kTaskFailed}, {-1, kTaskFailed}};
  for (const auto& c : cases) EXPECT_EQ(TaskResultOfWait(c.wait), c.result) << c.wait;

  // Real waits: a readable pipe is done, an idle one times out into a failure.
  LSimpleTaskContext ctx;
  Pipe p;
  EXPECT_EQ(TaskResultOfWait(ctx.WaitForFd(p.fd[0], 0)), kTaskFailed);
  p.Put("x");
  EXPECT_EQ(TaskResultOfWait(ctx.WaitForFd(p.fd[0], 0)), kTaskDone);
}

TEST(LTaskContext, FormattedReportsAreCutAt8191Characters) {
  RecordingContext ctx;
  ctx.ReportErrorF("%s doesn't exist", "/x/y");
  // The formatted call takes the line number first, whereas SetStatusText takes it last.
  ctx.SetStatusTextF(1, "Waiting for %s (%d)", "Tool", 3);
  std::string big(9000, 'a');
  ctx.SetStatusTextF(0, "%s", big.c_str());
  ASSERT_EQ(ctx.errors.size(), 1u);
  EXPECT_EQ(ctx.errors[0], "/x/y doesn't exist");
  ASSERT_EQ(ctx.status.size(), 2u);
  EXPECT_EQ(ctx.status[0], std::make_pair(std::string("Waiting for Tool (3)"), 1));
  EXPECT_EQ(ctx.status[1].first, big.substr(0, 8191));
}

TEST(LSubRangeTaskContext, MapsProgressAndStatusLinesAndForwardsTheRest) {
  RecordingContext outer;
  // The sub-task covers 0.25 of the whole from 0.5 on: 1.0 becomes 0.5 + 1.0 * 0.25 = 0.75 and 0.0
  // becomes 0.5. These values are exact in binary, so comparing with == is sound. Status lines
  // move down by one.
  LSubRangeTaskContext sub(&outer, 0.5, 0.25);
  sub.SetProgress(1.0);
  sub.SetProgress(0.0);
  sub.SetStatusText("copying", 0);
  sub.ReportError("failed");
  sub.BeginIndeterminate();
  EXPECT_EQ(outer.progress, (std::vector<double>{0.75, 0.5}));
  EXPECT_EQ(outer.status[0], std::make_pair(std::string("copying"), 1));
  EXPECT_EQ(outer.errors, std::vector<std::string>{"failed"});
  EXPECT_EQ(outer.indeterminate, 0) << "indeterminate phases stay with the sub-task";
  EXPECT_FALSE(sub.IsStopRequested());
  // The sub-context holds no copy of the flag; it asks the outer one at each call.
  outer.stop = true;
  EXPECT_TRUE(sub.IsStopRequested());
  Pipe p;
  p.Put("x");
  EXPECT_EQ(sub.WaitForFd(p.fd[0], 0), kWaitReady);
}

// A stdio context writing into a temporary file and reading a pipe.
struct StdioFixture {
  FILE* out = std::tmpfile();
  Pipe in;
  // The stream gets its own duplicate, so fclose and the destructor of Pipe each close a different
  // descriptor.
  FILE* inStream = ::fdopen(::dup(in.fd[0]), "r");
  LStdioTaskContext ctx{out, inStream};

  ~StdioFixture() {
    std::fclose(out);
    std::fclose(inStream);
  }
  // Everything written so far.
  std::string Output() {
    std::fflush(out);
    // The position equals the size only because writing always continues at the end.
    long n = std::ftell(out);
    std::string s(static_cast<size_t>(n), '\0');
    std::rewind(out);
    EXPECT_EQ(std::fread(s.data(), 1, s.size(), out), s.size());
    // Returns to the end so that later records are appended; C streams also need a repositioning
    // between reading and writing.
    std::fseek(out, 0, SEEK_END);
    return s;
  }
};

// A text record is a type byte, a two-byte length in the machine's byte order and the bytes
// without a terminator, so "bad" takes 1 + 2 + 3 = 6 bytes.
std::string Text(uint8_t type, const std::string& text) {
  uint16_t n = static_cast<uint16_t>(text.size());
  std::string r(1, static_cast<char>(type));
  r.append(reinterpret_cast<const char*>(&n), 2);
  return r + text;
}

TEST(LStdioTaskContext, WritesTheRecordsOfTheReportChannel) {
  StdioFixture f;
  f.ctx.ReportError("bad");
  f.ctx.SetStatusText("one", 0);
  f.ctx.SetStatusText("three", 2);
  f.ctx.SetStatusText("four", 3);  // not sent
  f.ctx.BeginIndeterminate();
  f.ctx.EndIndeterminate();
  f.ctx.WriteBlock(0, "ab", 2);
  f.ctx.WriteBlock(5, "c", 1);
  f.ctx.WriteBlock(1, "ignored", 7);
  // The blocks carry no length: first argument 0 gives byte 01 and the data, 5 gives 00 and the
  // data, and 1 gives 02 alone. The explicit sizes keep the zero byte, and the split literals stop
  // the hex escapes from swallowing the letters after them.
  std::string want = Text(0x80, "bad") + Text(0x81, "one") + Text(0x83, "three") +
                     std::string(
                         "\x11\x12\x01"
                         "ab",
                         5) +
                     std::string(
                         "\x00"
                         "c",
                         2) +
                     "\x02";
  EXPECT_EQ(f.Output(), want);
}

TEST(LStdioTaskContext, TextsAreCutTo65535Bytes) {
  StdioFixture f;
  f.ctx.ReportError(std::string(70000, 'e').c_str());
  std::string out = f.Output();
  ASSERT_EQ(out.size(), 3u + 65535u);
  EXPECT_EQ(out, Text(0x80, std::string(65535, 'e')));
}

TEST(LStdioTaskContext, ProgressIsThrottledButTheFinalValueAlwaysGoesOut) {
  StdioFixture f;
  f.ctx.SetProgress(0.3);
  // Pretend the last record was just sent: the next one is due later.
  f.ctx.nNextProgress = TaskClockMs() + 100000;
  f.ctx.SetProgress(0.3);
  // The value 1.0 goes out although the next record is not yet due, while the repeated 0.3 is
  // dropped.
  f.ctx.SetProgress(1.0);
  auto record = [](double x) {
    std::string r("\x10");
    r.append(reinterpret_cast<const char*>(&x), sizeof x);
    return r;
  };
  EXPECT_EQ(f.Output(), record(0.3) + record(1.0));
}

TEST(LStdioTaskContext, InputOrItsEndIsAStopRequest) {
  StdioFixture f;
  EXPECT_FALSE(f.ctx.IsStopRequested());
  EXPECT_EQ(f.Output(), "\x13") << "the first test sends a keep-alive";
  // Setting the time to now keeps a slow run from reaching the next keep-alive.
  f.ctx.nLastKeepAlive = TaskClockMs();
  EXPECT_FALSE(f.ctx.IsStopRequested());
  EXPECT_EQ(f.Output(), "\x13") << "at most one keep-alive a second";

  Pipe watched;
  EXPECT_EQ(f.ctx.WaitForFd(watched.fd[0], 0), kWaitTimedOut);
  LPollSet empty;
  EXPECT_EQ(f.ctx.WaitForFds(&empty, -1), kWaitTimedOut);
  watched.Put("r");
  EXPECT_EQ(f.ctx.WaitForFd(watched.fd[0], -1), kWaitReady);

  // Testing for a stop does not consume the byte, so each wait below sees it too, and it wins over
  // the readable watched pipe. ReadBytes then still receives it.
  f.in.Put("q");
  EXPECT_TRUE(f.ctx.IsStopRequested());
  EXPECT_TRUE(f.ctx.Wait(kWaitForever));
  EXPECT_EQ(f.ctx.WaitForFdForever(LFdRecord(watched.fd[0])), kWaitStopped);
  LPollSet set;
  set.Add(watched.fd[0]);
  EXPECT_EQ(f.ctx.WaitForFdsForever(&set), kWaitStopped);
  char c = 0;
  EXPECT_TRUE(f.ctx.ReadBytes(&c, 1));
  EXPECT_EQ(c, 'q');
  EXPECT_TRUE(f.ctx.ReadBytes(nullptr, 0));

  // The "q" has been read by now, so only the end of the input can cause this stop.
  f.in.CloseWrite();
  EXPECT_TRUE(f.ctx.IsStopRequested()) << "the end of the input stops the task too";
  EXPECT_FALSE(f.ctx.ReadBytes(&c, 1));
}

}  // namespace
