// The e-mail thread objects: built without a thread, the background
// sender's signals and queues as they start, its reports in the log, and a
// clean teardown also after a start.
#include "net/LEmailThreads.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/LLogFile.h"
#include "testsupport/TestHome.h"

namespace {

struct Lines final : LLogLineSink {
  std::vector<std::pair<std::string, uint8_t>> lines;
  void AppendLine(const char*, const char* text, uint8_t level) override { lines.emplace_back(text, level); }
};

TEST(EmailThreads, BuiltNotStarted) {
  LBackgroundEmailThread background;
  EXPECT_FALSE(background.IsRunning());
  EXPECT_TRUE(background.idleSignal.IsSignalled());
  EXPECT_FALSE(background.workSignal.IsSignalled());
  EXPECT_TRUE(background.arrQueued.empty());
  EXPECT_TRUE(background.arrSent.empty());

  LErrorEmailThread error;
  EXPECT_FALSE(error.IsRunning());
  EXPECT_TRUE(error.strErrorText.IsEmpty());
  EXPECT_EQ(error.nNextAllowedSend, 0);
}

TEST(EmailThreads, BackgroundReportsGoToTheLog) {
  ::setenv("XDG_DATA_HOME", pwtest::MakeTempDir("data").c_str(), 1);
  LLogFile log;
  Lines seen;
  log.SetView(&seen);
  g_pLogFile = &log;
  LBackgroundEmailThread background;
  background.ReportError("no server");
  background.SetStatusText("Preparing message", 1);
  g_pLogFile = nullptr;
  log.SetView(nullptr);
  ASSERT_EQ(seen.lines.size(), 2u);
  EXPECT_EQ(seen.lines[0], std::make_pair(std::string("Sending Email: no server"), kLogError));
  EXPECT_EQ(seen.lines[1], std::make_pair(std::string("Sending Email: Preparing message"), kLogNormal));
}

// Started after all, each ends at its destruction without being asked.
TEST(EmailThreads, TeardownStopsAStartedThread) {
  auto background = std::make_unique<LBackgroundEmailThread>();
  auto error = std::make_unique<LErrorEmailThread>();
  background->Start(kWorkerPriority);
  error->Start(kWorkerPriority);
  EXPECT_TRUE(background->IsRunning());
  background.reset();
  error.reset();
}

}  // namespace
