// The Transactions table's reads and small changes (LTransactionsTable.h):
// the live record, the cleared mark, the category and the payee of a
// transaction and their texts, the dates of an account's transactions, the
// balance at a transaction and the counts of the whole book. The writers
// that keep the month cache current are in LTransactionsTableWrites.cpp, the
// register's edits of several rows in LTransactionsTableRegisterEdits.cpp.
#include "datastore/LAccountBalances.h"
#include "datastore/LCategoriesTable.h"
#include "datastore/LPayAccountsTable.h"
#include "datastore/LTransactionsTable.h"

#include <cstdint>

#include "datastore/LBalanceReader.h"
#include "datastore/LFinance.h"
#include "foundation/LFormat.h"

namespace {

// The first and last dates of an account's live transactions. Dates are
// stored "YYYY-MM-DD", so the earliest text is the earliest date: the
// inner MIN and MAX are answered from the (Account, Deleted,
// TransactionDate) index without reading the rows.
constexpr const char* kFirstDateSQL =
    "SELECT DATE(d) FROM (SELECT MIN(TransactionDate) AS d FROM Transactions WHERE "
    "Account = %d AND Deleted = 0)";
constexpr const char* kLastDateSQL =
    "SELECT DATE(d) FROM (SELECT MAX(TransactionDate) AS d FROM Transactions WHERE "
    "Account = %d AND Deleted = 0)";

}  // namespace

bool LTransactionsTable::GetLiveRecord(LTransaction& record, const char* key, bool includeDeleted) {
  return GetLiveRecordOf(record, key, false, includeDeleted);
}

// ---- Simple changes ----

bool LTransactionsTable::SetCleared(const char* key, bool cleared) {
  LTransaction record;
  if (!GetLiveRecord(record, key)) return false;
  record.SetString("Cleared", cleared ? "1" : "0");
  return record.Save();
}

bool LTransactionsTable::SetCategory(const char* key, int categoryId) {
  LTransaction record;
  if (!GetLiveRecord(record, key)) return false;
  record.SetInt("Category", categoryId);
  return record.Save();
}

bool LTransactionsTable::SetCategoryByName(const char* key, const char* name, const char* childName) {
  LCategoriesTable categories(pStore);
  return SetCategory(key, categories.FindId(name, childName));
}

bool LTransactionsTable::SetPayee(const char* key, const char* payeeName) {
  LTransaction record;
  if (!GetLiveRecord(record, key)) return false;
  char payeeKey[kShortTextSize];
  QueryFirstTextBound(pStore, kLivePayeeByNameSQL, {payeeName}, "", payeeKey);
  if (!payeeKey[0]) {
    LPayAccountsTable payees(pStore);
    if (!payees.AddPayee(payeeKey, payeeName, "", false)) return false;
  }
  record.SetString("PayAccount", payeeKey);
  return record.Save();
}

void LTransactionsTable::GetPayeeText(const char* key, char out[kShortTextSize]) {
  out[0] = '\0';
  LTransaction record;
  if (!GetLiveRecord(record, key)) return;
  const int payee = record.GetInt("PayAccount", 0);
  const int transferAccount = record.GetInt("ReferencedAccount", 0);
  if (transferAccount != 0) {
    char name[kShortTextSize];
    GetTransferAccountName(pStore, key, name);
    SNPrintf(out, kShortTextSize, record.GetInt64("Amount", 0) <= 0 ? "Transfer to %s" : "Transfer from %s", name);
    return;
  }
  if (payee == 0) return;
  char payeeKey[kShortTextSize];
  SNPrintf(payeeKey, sizeof payeeKey, "%d", payee);
  LPayAccountsTable payees(pStore);
  LTransaction payeeRecord;
  if (payees.GetLiveRecord(payeeRecord, payeeKey, true)) payeeRecord.GetString("PayName", "", out);
}

void LTransactionsTable::GetCategoryName(const char* key, char out[kShortTextSize]) {
  out[0] = '\0';
  LTransaction record;
  if (!GetLiveRecord(record, key)) return;
  char category[kShortTextSize];
  record.GetString("Category", "0", category);
  if (LCategoriesTable::IsNoCategoryKey(ParseInt64(category))) {
    CopyStringBounded(out, LCategoriesTable::kNotCategorized, kShortTextSize);
    return;
  }
  LCategoriesTable categories(pStore);
  LTransaction categoryRecord;
  if (categories.GetLiveRecord(categoryRecord, category)) categoryRecord.GetString("PayCategory", "", out);
}

// ---- Date queries ----

bool LTransactionsTable::GetFirstTransactionDate(int account, char out[kShortTextSize]) {
  return QueryDate(pStore, StringPrintf(kFirstDateSQL, account), out);
}

bool LTransactionsTable::GetLastTransactionDate(int account, char out[kShortTextSize]) {
  return QueryDate(pStore, StringPrintf(kLastDateSQL, account), out);
}

bool LTransactionsTable::GetLastTransactionIdOnOrBefore(int account, const char* date, char out[kShortTextSize]) {
  out[0] = '\0';
  if (!date || !*date) return false;
  return QueryDate(pStore,
                   StringPrintf("SELECT MAX(ID) from Transactions where TransactionDate in (SELECT "
                                "MAX(TransactionDate) FROM Transactions where Account = %d and "
                                "TransactionDate <= DATE('%Q') AND Deleted = 0) AND Account = %d AND Deleted = 0",
                                account, date, account),
                   out);
}

// ---- Balances ----

int64_t LTransactionsTable::GetBalanceAtTransaction(const char* key, bool reconciledOnly) {
  LBalanceReader reader(pStore);
  return reader.BalanceAt(key, reconciledOnly);
}

int64_t LTransactionsTable::GetBalanceAtTransactionOfCurrentCache(const char* key, bool reconciledOnly) {
  LBalanceReader reader(pStore);
  return reader.BalanceAtFromNearerEnd(key, reconciledOnly);
}

// ---- The whole book ----

int LTransactionsTable::CountLive() {
  return static_cast<int>(QueryFirstInt64(pStore, "SELECT COUNT(*) AS Cnt FROM Transactions WHERE Deleted = 0", -1));
}

bool LTransactionsTable::HasLive() {
  return QueryFirstInt64(pStore, "SELECT EXISTS (SELECT 1 FROM Transactions WHERE Deleted = 0)", -1) != 0;
}
