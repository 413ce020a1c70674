// Reads a report's figures on a worker thread, over a read-only connection
// of its own to the book's file, and tells the main thread when they are
// read: the report window shows at once and fills its list when the
// figures come, while the user can still act on it.
//
// The connection of a reading is kept for the next reading of the same
// file (its cache holds the pages read) until CloseKeptReportConnection.
//
// One reading at a time: a new one stops the one running, whose figures
// then never reach the caller; so do Cancel and the reader's end. A
// stopped reading ends within a few milliseconds (its statement is
// stopped by the connection's check, LAppSQLDatabase::StopStatementsWhen).
//
// Not for laying out rows (LReport.h) nor for showing them (LReportView.h).
#pragma once

#include <functional>
#include <memory>

#include "app/reports/LReport.h"
#include "foundation/LQueuedNotify.h"
#include "foundation/LThread.h"

class LReportReader : public LThreadOwner {
 public:
  // What became of the last reading.
  enum State {
    kNotStarted,  // none started since the last Take or Cancel
    kReading,
    kRead,    // its figures wait for Take
    kFailed,  // the file could not be opened or read: read on the caller's connection instead
  };

  // onRead runs on the main thread after a reading has ended (read or
  // failed); it may find the figures already taken (Take answers nothing
  // then).
  explicit LReportReader(std::function<void()> onRead);
  // Stops a reading and waits for its thread.
  ~LReportReader() override;

  // Main thread. Starts reading the figures from the data file at the
  // path; a reading still running is stopped first.
  void StartReading(const char* path, std::unique_ptr<LReportFigures> figures);
  // Main thread. Stops a reading and forgets its figures.
  void Cancel();
  // Main thread. Waits up to ms for the reading to end; true when none
  // runs any more.
  bool WaitUntilEnded(int ms);
  // Main thread. The state; with kRead the figures are handed over (and
  // the state goes back to kNotStarted), as is kFailed.
  State Take(std::unique_ptr<LReportFigures>* figures);

  void Run() override;

 private:
  // Tells the main thread that a reading has ended.
  class EndNotice : public LThreadQueuedNotify {
   public:
    explicit EndNotice(LReportReader* reader) : pReader(reader) {}
    void OnNotify() override;
    LReportReader* pReader;  // the owner
  };

  std::function<void()> onReadFn;         // the caller's, run on the main thread
  LString strPath;                        // the data file of the reading
  std::unique_ptr<LReportFigures> pFigures;  // the worker's while kReading; under `lock` after
  State nState = kNotStarted;             // under `lock`
  EndNotice notice{this};                 // destroyed after the thread has ended
};

// Tests only: a step the worker runs before it reads, given the reader as
// its task context (a wait there must end when it asks to stop); null for
// none.
void SetReportReadHoldForTesting(std::function<void(LTaskContext*)> hold);

// Main thread. Closes the connection kept for the next reading; one that a
// reading uses now is closed when that reading ends. Called when the book
// closes (at quit, before a restore); a later reading opens a new one.
void CloseKeptReportConnection();

// Tests only: how many connections the readings have opened so far.
int ReportConnectionsOpenedForTesting();
