// The Investments table's routines (LInvestmentsTable.h): the live row,
// new, changed and deleted rows, their security by name, their dates and
// the cash they moved.
#include "datastore/LAccountBalances.h"
#include "datastore/LAccountsTable.h"
#include "datastore/LSecuritiesTable.h"
#include "datastore/LInvestmentsTable.h"

#include <string>
#include <vector>

#include "datastore/LBalanceReader.h"
#include "datastore/LFinance.h"
#include "datastore/LTableColumns.h"
#include "foundation/LFormat.h"

// Keeps investment rows live until they are marked deleted, and works out the cash they moved.
// Changes go through the same path: fetch the live row by key, set columns on the record, then
// save it. A missing or deleted row therefore stops a change before anything is written. The date
// and cash queries read the table directly, so each applies its own test of Deleted.
bool LInvestmentsTable::GetLiveRecord(LTransaction& record, const char* key, bool includeDeleted) {
  return GetLiveRecordOf(record, key, true, includeDeleted);
}

namespace {

// Sets every column of an investment row (Deleted "0").
void SetInvestmentColumns(LTransaction& row, const LInvestmentFields& fields) {
  // Shared by add and update, so both write the same full set of columns.
  row.SetInt("Account", fields.nAccount);
  row.SetInt64("Amount", fields.nAmount);
  row.SetString("Note", fields.szNote);
  row.SetString("TransactionDate", fields.szDate);
  row.SetString("Cleared", fields.bCleared ? "1" : "0");
  row.SetInt("InvestmentType", fields.nType);
  row.SetInt("Security", fields.nSecurity);
  row.SetInt("NumberOfShares", fields.nShares);
  row.SetInt64("PricePaid", fields.nPricePaid);
  row.SetInt64("Commission", fields.nCommission);
  row.SetInt64("TotalCost", fields.nTotalCost);
  row.SetString("Deleted", "0");
}

}  // namespace

bool LInvestmentsTable::AddInvestment(char keyOut[kShortTextSize], const LInvestmentFields& fields) {
  // Emptied first, so a caller never reads an old key when no record could be started.
  keyOut[0] = '\0';
  LTransaction row;
  if (!StartNewRecord(row)) return false;
  SetInvestmentColumns(row, fields);
  return SaveNewRecord(row, keyOut);
}

// Nothing is merged with the stored row: a field the caller leaves at its default overwrites the
// column, so an unset nCommission stores 0.
bool LInvestmentsTable::UpdateInvestment(const char* key, const LInvestmentFields& fields) {
  LTransaction row;
  if (!GetLiveRecord(row, key)) return false;
  SetInvestmentColumns(row, fields);
  return row.Save();
}

bool LInvestmentsTable::SetSecurityByName(const char* investmentKey, const char* securityName) {
  LTransaction investment;
  // Looked up before the security, so that an unknown investment key does not create one.
  if (!GetLiveRecord(investment, investmentKey)) return false;
  LSecuritiesTable securities(pStore);
  int security = securities.FindIdByName(securityName);
  if (security == 0) {
    char key[kShortTextSize];
    if (!securities.AddSecurity(key, securityName, "", 0)) return false;
    // AddSecurity hands the new key back as text, while the Security column takes the number.
    security = static_cast<int>(ParseInt64(key));
  }
  investment.SetInt("Security", security);
  return investment.Save();
}

// ---- Dates ----

bool LInvestmentsTable::GetFirstInvestmentDate(int account, char out[kShortTextSize]) {
  // DATE() gives NULL for text SQLite cannot read as a date, and MIN passes over NULLs, so such a
  // row cannot become the first date.
  return QueryDate(pStore,
                   StringPrintf("SELECT MIN(DATE(TransactionDate)) from Investments where "
                                "Account = %d AND Deleted = 0",
                                account),
                   out);
}

bool LInvestmentsTable::GetLastInvestmentDate(int account, char out[kShortTextSize]) {
  return QueryDate(pStore,
                   StringPrintf("SELECT MAX(DATE(TransactionDate)) from Investments where "
                                "Account = %d AND Deleted = 0",
                                account),
                   out);
}

// ---- Cash ----

namespace {

// The earliest date of the investment cash balance.
constexpr const char* kFirstInvestmentDate = "1980-01-01";

// The cash of the account's live investments from 1980-01-01 to the date.
int64_t SumInvestmentCash(LDataStore* store, int account, const char* date) {
  int64_t total = 0;
  for (LInvestmentRangeCursor rows(store, account, kFirstInvestmentDate, date); rows.bHasRow; rows.Next()) {
    // The cursor is bounded by account and dates only, so deleted rows are dropped here.
    if (rows.query.GetInt64(kInvestmentColumnDeleted, 0) != 0) continue;
    total = AddAmounts(total, InvestmentCash(rows.query.GetInt64(kInvestmentColumnType, -1),
                                             rows.query.GetInt64(kInvestmentColumnTotalCost, 0)));
  }
  return total;
}

}  // namespace

// With a starting balance of 10000 and investment cash of -2500, the sum is negated to 2500 and
// -10000 is added, giving -7500: minus the 7500 held.
int64_t LInvestmentsTable::GetCashBalanceNegated(int account, const char* date) {
  const int64_t total = NegateAmount(SumInvestmentCash(pStore, account, date));
  char key[kShortTextSize];
  KeyText(account, key);
  LAccountsTable accounts(pStore);
  LTransaction record;
  accounts.GetLiveRecord(record, key);
  return AddAmounts(total, NegateAmount(record.GetInt64("AcctStartingBal", 0)));
}

int64_t LInvestmentsTable::GetInvestmentsCash(int account) {
  char last[kShortTextSize] = "";
  // The range ends at the last live investment instead of today, so rows dated in the future count
  // too.
  GetLastInvestmentDate(account, last);
  return SumInvestmentCash(pStore, account, last);
}

// ---- Deleting ----

bool LInvestmentsTable::MarkDeleted(const char* key) {
  LTransaction record;
  if (!GetLiveRecord(record, key)) return false;
  // The row stays in the table; a second call no longer finds it live and returns false.
  record.SetString("Deleted", "1");
  return record.Save();
}

bool LInvestmentsTable::DeleteInvestments(const std::vector<std::string>& keys) {
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;
  for (const std::string& key : keys) {
    LTransaction record;
    // MarkDeleted returns false both for a missing row and for a failed write, so this lookup
    // tells them apart. A key listed twice is also passed over the second time.
    if (!GetLiveRecord(record, key.c_str())) continue;  // gone since the list was filled
    // Leaving before Commit drops the marks already made in this transaction.
    if (!MarkDeleted(key.c_str())) return false;
  }
  return transaction.Commit();
}
