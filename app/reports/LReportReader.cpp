// The worker that reads a report's figures over a connection of its own
// (LReportReader.h).
#include "app/reports/LReportReader.h"

#include <sys/stat.h>

#include <mutex>
#include <string>
#include <utility>

#include "datastore/LFinance.h"
#include "datastore/LSQLDatabase.h"

namespace {

// The connection of the last reading, kept for the next one: the pages it
// read stay in its cache, and a report read again (another report, another
// period) reads only the pages that changed. SQLite empties that cache
// when another connection has committed since, so a kept connection reads
// the book as it is. Kept while no statement of it runs, i.e. it holds no
// lock on the file between readings.
struct KeptConnection {
  std::mutex lock;
  std::unique_ptr<LDataStore> store;  // under `lock`; null when none is kept
  std::string path;                   // the file the kept connection opened
  dev_t device = 0;                   // and that file's identity when it was opened
  ino_t inode = 0;
  // Moves with each CloseKeptReportConnection: a connection taken before
  // is closed when given back.
  uint64_t generation = 0;
  int opened = 0;  // connections opened for readings, for tests
};

KeptConnection& Kept() {
  static KeptConnection kept;
  return kept;
}

bool FileIdentity(const char* path, dev_t* device, ino_t* inode) {
  struct stat st;
  if (::stat(path, &st) != 0) return false;
  *device = st.st_dev;
  *inode = st.st_ino;
  return true;
}

// A connection to the file for one reading: the kept one when it opened
// the same file (not one put in its place since), else a new one; null
// when the file cannot be opened.
std::unique_ptr<LDataStore> TakeConnection(const char* path, uint64_t* generation, dev_t* device, ino_t* inode) {
  const bool known = FileIdentity(path, device, inode);
  std::unique_ptr<LDataStore> store;
  {
    KeptConnection& kept = Kept();
    std::lock_guard<std::mutex> guard(kept.lock);
    *generation = kept.generation;
    store = std::move(kept.store);
    if (store && (!known || kept.path != path || kept.device != *device || kept.inode != *inode)) store.reset();
    if (!store) ++kept.opened;
  }
  if (store) return store;
  store = std::make_unique<LDataStore>(kNoOpen);
  if (!store->Open(path, true)) return nullptr;
  // Read plainly into the connection's cache, not through a map of the
  // file: a new mapping costs a page fault per page, a third more than the
  // reading itself over many years.
  store->Exec("PRAGMA mmap_size = 0");
  return store;
}

// Keeps the connection of a reading for the next one, unless it is busy
// (a statement not reset holds a read lock on the file), the kept
// connections were closed since it was taken, or another is kept.
void GiveBackConnection(std::unique_ptr<LDataStore> store, const char* path, uint64_t generation, dev_t device,
                        ino_t inode) {
  if (!store->IsIdle()) return;
  KeptConnection& kept = Kept();
  std::lock_guard<std::mutex> guard(kept.lock);
  if (kept.generation != generation || kept.store) return;
  kept.store = std::move(store);
  kept.path = path;
  kept.device = device;
  kept.inode = inode;
}

}  // namespace

void CloseKeptReportConnection() {
  std::unique_ptr<LDataStore> closing;
  KeptConnection& kept = Kept();
  std::lock_guard<std::mutex> guard(kept.lock);
  ++kept.generation;
  closing = std::move(kept.store);
}

int ReportConnectionsOpenedForTesting() {
  KeptConnection& kept = Kept();
  std::lock_guard<std::mutex> guard(kept.lock);
  return kept.opened;
}

void SetReportReadHoldForTesting(std::function<void(LTaskContext*)> hold) {
  LReportReader::SetHoldForTesting(std::move(hold));
}

void LReportReader::StartReading(const char* path, std::unique_ptr<LReportFigures> figures) {
  StopAndWait();
  strPath.Assign(path);
  Begin(std::move(figures));
}

void LReportReader::Run() {
  HoldForTesting();
  bool read = false;
  if (!IsStopRequested()) {
    uint64_t generation = 0;
    dev_t device = 0;
    ino_t inode = 0;
    if (std::unique_ptr<LDataStore> store = TakeConnection(strPath.c_str(), &generation, &device, &inode)) {
      store->StopStatementsWhen(this);
      read = Made().Read(store.get());
      store->StopStatementsWhen(nullptr);
      if (read) GiveBackConnection(std::move(store), strPath.c_str(), generation, device, inode);
    }
  }
  End(read);
}
