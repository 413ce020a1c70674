// Edits the main window's register makes of several transactions
// (LTransactionsTable.h): voiding, deleting and clearing the selected
// transactions, and unreconciling one. Each edit of several rows is one
// write transaction.
#include "datastore/LTransactionsTable.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "datastore/LSQLDatabase.h"
#include "foundation/LFormat.h"

namespace {

// The key of the other side of a transfer; the empty text for none.
void OtherSideKey(LTransaction& record, char out[kShortTextSize]) {
  const int other = record.GetInt("ReferencedID", 0);
  out[0] = '\0';
  if (other != 0) SNPrintf(out, kShortTextSize, "%d", other);
}

}  // namespace

bool LTransactionsTable::Void(const char* key) {
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;
  LTransaction record;
  if (!GetLiveRecord(record, key) || record.GetBool("Reconciled", false)) return false;
  char date[kShortTextSize];
  record.GetString("TransactionDate", "", date);
  const int account = record.GetInt("Account", 0);
  record.SetString("Void", "1");
  return record.Save() && RefreshBalances(account, date) && transaction.Commit();
}

bool LTransactionsTable::SetClearedMarks(const std::vector<std::pair<std::string, bool>>& marks) {
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;
  for (const auto& [key, cleared] : marks) {
    LTransaction record;
    if (!GetLiveRecord(record, key.c_str())) continue;  // gone since the list was filled
    if (record.GetBool("Cleared", false) == cleared) continue;
    if (!SetCleared(key.c_str(), cleared)) return false;
  }
  return transaction.Commit();
}

bool LTransactionsTable::DeleteTransactions(const std::vector<std::string>& keys, int* deleted, int* splitsKept) {
  *deleted = *splitsKept = 0;
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;
  int gone = 0, kept = 0;
  for (const std::string& key : keys) {
    LTransaction record;
    if (!GetLiveRecord(record, key.c_str())) continue;  // gone, perhaps as the other side of a transfer
    if (record.GetBool("SplitTransaction", false)) {
      ++kept;
      continue;
    }
    if (record.GetBool("Reconciled", false)) continue;  // reconciled since the list was filled: it stays
    if (!DeleteTransaction(key.c_str())) return false;
    ++gone;
  }
  if (!transaction.Commit()) return false;
  *deleted = gone;
  *splitsKept = kept;
  return true;
}

bool LTransactionsTable::AnySideReconciled(const std::vector<std::string>& keys) {
  for (const std::string& key : keys) {
    LTransaction record;
    if (!GetLiveRecord(record, key.c_str())) continue;
    if (record.GetBool("Reconciled", false)) return true;
    char otherKey[kShortTextSize];
    OtherSideKey(record, otherKey);
    LTransaction counterpart;
    if (otherKey[0] && GetLiveRecord(counterpart, otherKey) && counterpart.GetBool("Reconciled", false)) return true;
  }
  return false;
}

bool LTransactionsTable::VoidTransactions(const std::vector<std::string>& keys) {
  // Both sides of a transfer change together: voiding one side alone would
  // make the money vanish from one account.
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;
  for (const std::string& key : keys) {
    LTransaction record;
    if (!GetLiveRecord(record, key.c_str())) continue;  // gone since the list was filled
    char otherKey[kShortTextSize];
    OtherSideKey(record, otherKey);
    if (!Void(key.c_str())) return false;
    LTransaction counterpart;
    if (otherKey[0] && GetLiveRecord(counterpart, otherKey) && !Void(otherKey)) return false;
  }
  return transaction.Commit();
}

bool LTransactionsTable::Unreconcile(const char* key) {
  LTransaction record;
  if (!GetLiveRecord(record, key)) return true;  // nothing to change
  record.SetString("Reconciled", "0");
  return record.Save();
}
