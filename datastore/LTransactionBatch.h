// Many new transactions written in one go, as the statement and CSV imports
// write them.
#pragma once

#include <cstdint>
#include <memory>

#include "datastore/LRecord.h"
#include "datastore/LSQLDatabase.h"

// One new transaction of a batch (see LTransactionBatch): no transfer, no
// split, not reconciled. Texts are not copied.
struct LBatchTransaction {
  int nAccount = 0;
  int64_t nAmount = 0;             // minor units
  int64_t nPayee = 0;              // a payee key (FindOrAddPayee), or 0
  const char* szDescription = "";  // stored protected
  const char* szNote = "";
  int nCategory = 0;
  const char* szDate = "";  // "YYYY-MM-DD"
  const char* szNumber = "";
  int nTaxDeductible = 0;
  bool bCleared = false;
  int nType = 0;
  const char* szFITID = "";  // the bank's id of the line; empty for none (NULL)
};

// Many new transactions written in one go, as the statement and CSV imports
// write them: each row as InsertTransaction and SetPayee together write it,
// through one kept statement; payees found by name through one map per
// batch and added when new; keys handed out in runs. The caller holds the
// write transaction and calls Finish before it commits. The batch keeps
// one entry per payee name, never one per row, and at most some 65,000
// names at once (a payee found again past them is looked up by its indexed
// name).
class LTransactionBatch {
 public:
  explicit LTransactionBatch(LDataStore* store);
  ~LTransactionBatch();
  LTransactionBatch(const LTransactionBatch&) = delete;
  LTransactionBatch& operator=(const LTransactionBatch&) = delete;

  // The key of the first live payee of exactly that name in table order
  // (the payee SetPayee takes), added live with empty notes when there is
  // none. False when a read or a write failed.
  bool FindOrAddPayee(const char* name, int64_t* key);
  // Writes the transaction; its key goes to keyOut. False when no key could
  // be had or the write failed.
  bool Insert(char keyOut[kShortTextSize], const LBatchTransaction& row);
  // The payee's default category becomes the category (the last one given
  // for a payee), written by Finish.
  void SetPayeeCategory(int64_t payee, int category);
  // Writes the payees' default categories and RecordKeys past the keys
  // handed out; false when a write failed.
  bool Finish();

 private:
  struct State;
  std::unique_ptr<State> pState;
};
