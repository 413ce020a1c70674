// The worker that reads a whole register over a connection of its own
// (LRegisterReader.h).
#include "app/shell/LRegisterReader.h"

#include <utility>

#include "datastore/LSQLDatabase.h"
#include "foundation/LFormat.h"

namespace {
// The page cache of the reader's connection: 4 MiB.
constexpr int kReaderCacheKiB = 4096;
}  // namespace

void SetRegisterReadHoldForTesting(std::function<void(LTaskContext*)> hold) {
  LRegisterReader::SetHoldForTesting(std::move(hold));
}

void LRegisterReader::StartReading(const char* path, std::unique_ptr<LRegisterModel> model, int account,
                                   const char* from, const char* to, bool splitLines) {
  StopAndWait();
  strPath.Assign(path);
  nAccount = account;
  CopyStringBounded(szFrom, from, sizeof szFrom);
  CopyStringBounded(szTo, to, sizeof szTo);
  bSplitLines = splitLines;
  Begin(std::move(model));
}

void LRegisterReader::Run() {
  HoldForTesting();
  bool read = false;
  if (!IsStopRequested()) {
    LDataStore store(kNoOpen);
    if (store.Open(strPath.c_str(), true)) {
      // Read plainly into the connection's cache, not through a map of the
      // file: every page of a map stays in the process's resident set while
      // the connection lives, and a long register's pages lie all over the
      // book, so the map would hold most of the book. The reading passes
      // over the rows once, in the order of the index of dates: a small
      // cache keeps the pages read again (the index's upper levels, the
      // names), where a full one would hold the last 64 MiB of rows for
      // nothing while they are kept a second time in the model. The cache
      // goes when the connection closes.
      store.ReadThroughSmallCache(kReaderCacheKiB);
      store.StopStatementsWhen(this);
      read = Made().LoadFrom(&store, nAccount, szFrom, szTo, bSplitLines);
      store.StopStatementsWhen(nullptr);
    }
  }
  End(read);
}
