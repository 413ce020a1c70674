// Helpers shared by the foundation tests.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/LTaskContext.h"
#include "testsupport/TestHome.h"

// A task context that records every report and stops when told.
class RecordingContext : public LSimpleTaskContext {
 public:
  std::vector<std::string> errors;
  std::vector<std::pair<std::string, int>> status;
  std::vector<double> progress;
  int indeterminate = 0;
  bool stop = false;

  bool IsStopRequested() override { return stop; }
  void ReportError(const char* text) override { errors.push_back(text); }
  void SetStatusText(const char* text, int line) override { status.emplace_back(text, line); }
  void SetProgress(double fraction) override { progress.push_back(fraction); }
  void BeginIndeterminate() override { ++indeterminate; }
  void EndIndeterminate() override { --indeterminate; }
};

// A new named pipe in the test home. Opening it blocks until the other side
// opens it too, so a test can wait for a program without timing.
inline std::string MakeFifo() {
  std::string path = pwtest::MakeTempDir("fifo") + "/f";
  EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
  return path;
}

// Lets a reader blocked on the fifo go on: opens it for writing and closes.
inline void ReleaseFifoReader(const std::string& fifo) {
  int fd = ::open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ::close(fd);
}
