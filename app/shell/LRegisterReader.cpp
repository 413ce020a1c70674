// The worker that reads a whole register over a connection of its own
// (LRegisterReader.h).
#include "app/shell/LRegisterReader.h"

#include <utility>

#include "datastore/LSQLDatabase.h"
#include "foundation/LFormat.h"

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
      // The rows are read through the connection's map of the file (by
      // date they lie all over it: a read call per row would take many
      // times as long); the map and the cache go when the connection
      // closes, so their pages leave the resident set.
      store.StopStatementsWhen(this);
      read = Made().LoadFrom(&store, nAccount, szFrom, szTo, bSplitLines);
      store.StopStatementsWhen(nullptr);
    }
  }
  End(read);
}
