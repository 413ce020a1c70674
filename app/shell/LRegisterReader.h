// Reads the whole register of an account on a worker thread, over a
// read-only connection of its own to the book's file, while the main
// window shows the register's ends (LRegisterModel::LoadEnds): the first
// screen of a long register shows at once, and the rows between come when
// they are read (LRegisterModel::TakeRowsOf).
//
// One reading at a time: a new one stops the one running, whose rows then
// never reach the caller; so do Cancel and the reader's end. A stopped
// reading ends within a few milliseconds (its statement is stopped by the
// connection's check, LAppSQLDatabase::StopStatementsWhen). The connection
// reads without a map of the file and is closed when the reading ends, and
// its page cache goes with it.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "app/shell/LRegisterModel.h"
#include "foundation/LResultWorker.h"

// The states and the hand-over are LResultWorker's: kRead rows wait for
// Take; kFailed means the file could not be opened or read, and the caller
// reads on its own connection instead.
class LRegisterReader : public LResultWorker<LRegisterModel> {
 public:
  explicit LRegisterReader(std::function<void()> onRead) : LResultWorker(std::move(onRead)) {}
  ~LRegisterReader() override { StopAndWait(); }

  // Main thread. Starts reading the register (LRegisterModel::LoadFrom
  // with these arguments) into the model from the data file at the path;
  // a reading still running is stopped first.
  void StartReading(const char* path, std::unique_ptr<LRegisterModel> model, int account, const char* from,
                    const char* to, bool splitLines);

  void Run() override;

 private:
  LString strPath;  // the data file of the reading
  // What the reading reads: LoadFrom's arguments.
  int nAccount = 0;
  char szFrom[kShortTextSize] = {};
  char szTo[kShortTextSize] = {};
  bool bSplitLines = false;
};

// Tests only: a step the worker runs before it reads, given the reader as
// its task context (a wait there must end when it asks to stop); null for
// none.
void SetRegisterReadHoldForTesting(std::function<void(LTaskContext*)> hold);
