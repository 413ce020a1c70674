// Edits the main window's register makes on single rows: voiding a
// transaction and deleting an investment (LAppTables.h).
#include "datastore/LAppTables.h"
#include "datastore/LSQLDatabase.h"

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

bool LInvestmentsTable::MarkDeleted(const char* key) {
  LTransaction record;
  if (!GetLiveRecord(record, key)) return false;
  record.SetString("Deleted", "1");
  return record.Save();
}
