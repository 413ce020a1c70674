// The worker that reads a whole reconcile list over a connection of its own
// (LReconcileReader.h).
#include "app/reconcile/LReconcileReader.h"

#include <utility>

#include "datastore/LSQLDatabase.h"
#include "foundation/LFormat.h"

void LReconcileReader::StartReading(const char* path, std::unique_ptr<LReconcileModel> model) {
  StopAndWait();
  strPath.Assign(path);
  Begin(std::move(model));
}

void LReconcileReader::Run() {
  HoldForTesting();
  bool read = false;
  if (!IsStopRequested()) {
    LDataStore store(kNoOpen);
    if (store.Open(strPath.c_str(), true)) {
      // As the register's reader does.
      store.ReadThroughSmallCache(4096);
      store.StopStatementsWhen(this);
      read = Made().FillListFrom(&store);
      store.StopStatementsWhen(nullptr);
    }
  }
  End(read);
}
