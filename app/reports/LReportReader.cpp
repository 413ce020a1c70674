// The worker that reads a report's figures over a connection of its own
// (LReportReader.h).
#include "app/reports/LReportReader.h"

#include <mutex>
#include <utility>

#include "datastore/LSQLDatabase.h"

namespace {

std::mutex g_holdLock;
std::function<void(LTaskContext*)> g_hold;  // under g_holdLock

}  // namespace

void SetReportReadHoldForTesting(std::function<void(LTaskContext*)> hold) {
  std::lock_guard<std::mutex> guard(g_holdLock);
  g_hold = std::move(hold);
}

LReportReader::LReportReader(std::function<void()> onRead) : onReadFn(std::move(onRead)) {}

LReportReader::~LReportReader() { StopAndWait(); }

void LReportReader::StartReading(const char* path, std::unique_ptr<LReportFigures> figures) {
  Cancel();
  strPath.Assign(path);
  {
    LAutoLock guard(lock);
    pFigures = std::move(figures);
    nState = kReading;
  }
  Start(kWorkerPriority);
  // A thread that could not be started reads nothing: the caller reads.
  LAutoLock guard(lock);
  if (!bRunning && nState == kReading) nState = kFailed;
}

void LReportReader::Cancel() {
  StopAndWait();
  LAutoLock guard(lock);
  pFigures.reset();
  nState = kNotStarted;
}

bool LReportReader::WaitUntilEnded(int ms) {
  {
    LAutoLock guard(lock);
    if (nState != kReading) return true;
  }
  LSimpleTaskContext plain;
  plain.WaitForFd(finished, ms);
  LAutoLock guard(lock);
  return nState != kReading;
}

LReportReader::State LReportReader::Take(std::unique_ptr<LReportFigures>* figures) {
  LAutoLock guard(lock);
  const State state = nState;
  if (state == kRead) *figures = std::move(pFigures);
  if (state == kRead || state == kFailed) {
    pFigures.reset();
    nState = kNotStarted;
  }
  return state;
}

void LReportReader::Run() {
  std::function<void(LTaskContext*)> hold;
  {
    std::lock_guard<std::mutex> guard(g_holdLock);
    hold = g_hold;
  }
  if (hold) hold(this);
  bool read = false;
  if (!IsStopRequested()) {
    LDataStore store(kNoOpen);
    if (store.Open(strPath.c_str(), true)) {
      // The file's pages are read plainly into the connection's cache: a
      // memory map of the file costs a page fault for every page of the
      // new mapping, a third more than the reading over many years.
      store.StopStatementsWhen(this);
      read = pFigures->Read(&store);
      store.StopStatementsWhen(nullptr);
    }
  }
  {
    LAutoLock guard(lock);
    // A stopped reading leaves its state to the one who stopped it.
    if (IsStopRequested()) return;
    nState = read ? kRead : kFailed;
  }
  notice.Notify();
}

void LReportReader::EndNotice::OnNotify() {
  if (pReader->onReadFn) pReader->onReadFn();
}
