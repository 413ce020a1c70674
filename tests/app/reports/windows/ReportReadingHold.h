// Holds the report window's readings of figures on their worker, as a large
// book would keep them busy, until the test releases them or the window
// stops them; for the tests of what the window does meanwhile.
#pragma once

#include <atomic>

#include "app/reports/LReportReader.h"

namespace pwtest {

class ReportReadingHold {
 public:
  // Every reading started while the object lives is held.
  ReportReadingHold() {
    SetReportReadHoldForTesting([this](LTaskContext* task) {
      ++held;
      if (task->WaitForFd(release, -1) == kWaitStopped) ++stopped;
    });
  }
  ~ReportReadingHold() { SetReportReadHoldForTesting(nullptr); }
  ReportReadingHold(const ReportReadingHold&) = delete;
  ReportReadingHold& operator=(const ReportReadingHold&) = delete;

  void Release() { release.Signal(); }

  LSignalObject release;        // signalled: held readings go on
  std::atomic<int> held{0};     // readings that reached the hold
  std::atomic<int> stopped{0};  // readings stopped while held
};

}  // namespace pwtest
