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
#include <utility>

#include "app/reports/LReport.h"
#include "foundation/LResultWorker.h"

// The states and the hand-over are LResultWorker's: kRead figures wait
// for Take; kFailed means the file could not be opened or read, and the
// caller reads on its own connection instead.
class LReportReader : public LResultWorker<LReportFigures> {
 public:
  explicit LReportReader(std::function<void()> onRead) : LResultWorker(std::move(onRead)) {}
  ~LReportReader() override { StopAndWait(); }

  // Main thread. Starts reading the figures from the data file at the
  // path; a reading still running is stopped first.
  void StartReading(const char* path, std::unique_ptr<LReportFigures> figures);

  void Run() override;

 private:
  LString strPath;  // the data file of the reading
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
