// The worker that reads a report's figures over a connection of its own
// (LReportReader.h).
#include "app/reports/LReportReader.h"

#include <mutex>
#include <utility>

#include "datastore/LSQLDatabase.h"

namespace {

// The most of the file mapped: 256 MiB.
constexpr const char* kMapPagesSQL = "PRAGMA mmap_size = 268435456";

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
      // The file's pages read through a memory map: the new connection
      // reads the whole book at about the cost of one whose pages are
      // already in its cache.
      // (Refused, the pages are read plainly: the same rows.)
      static_cast<void>(store.Exec(kMapPagesSQL));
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
