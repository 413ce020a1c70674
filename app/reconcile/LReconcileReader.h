// Reads the whole "Reconcile with Statement" list of an account on a worker
// thread, over a read-only connection of its own to the book's file, while
// the window shows the list's first rows (LReconcileModel::FillFirstRows):
// the window shows at once however long the list, and the other rows and
// the balances come when they are read (LReconcileModel::TakeRowsOf).
//
// One reading at a time: a new one stops the one running, whose rows then
// never reach the caller; so do Cancel and the reader's end.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "app/reconcile/LReconcile.h"
#include "foundation/LResultWorker.h"

// The states and the hand-over are LResultWorker's: kRead rows wait for
// Take; kFailed means the file could not be opened or read, and the caller
// reads on its own connection instead.
class LReconcileReader : public LResultWorker<LReconcileModel> {
 public:
  explicit LReconcileReader(std::function<void()> onRead) : LResultWorker(std::move(onRead)) {}
  ~LReconcileReader() override { StopAndWait(); }

  // Main thread. Starts reading the list (LReconcileModel::FillListFrom of
  // the model given, a copy of the window's) from the data file at the
  // path; a reading still running is stopped first.
  void StartReading(const char* path, std::unique_ptr<LReconcileModel> model);

  void Run() override;

 private:
  LString strPath;  // the data file of the reading
};
