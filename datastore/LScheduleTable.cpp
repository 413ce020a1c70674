// The routines of the securities and schedule tables: securities by name,
// and the schedules' writes (the step to the next date with completion at
// the end date, soft delete, new and changed rows).
#include <cstdint>
#include <cstring>

#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"

namespace {

// Sets the columns the two schedule tables share.
void SetScheduleColumns(LTransaction& row, const LScheduleTiming& timing) {
  row.SetString("NextTransactionDate", timing.szNextDate);
  row.SetString("EndTransactionDate", timing.szEndDate);
  row.SetInt("TimePeriod", timing.nPeriodCount);
  row.SetInt("TimePeriodType", timing.nPeriodType);
  row.SetInt("NumberOfRecurringTransactionsLeft", timing.nOccurrencesLeft);
  row.SetString("Reminders", timing.bReminders ? "1" : "0");
  row.SetInt("SplitTransaction", timing.nSplitKey);
}

}  // namespace

// ---- Securities ----

int LSecuritiesTable::FindIdByName(const char* name) {
  const LString sql = StringPrintf(
      "SELECT ID FROM Securities WHERE SecurityName = '%Q' AND Deleted = 0 LIMIT 1", name);
  const int64_t id = QueryFirstInt64(pStore, sql.c_str(), 0);
  return id > 0 && id <= INT32_MAX ? static_cast<int>(id) : 0;
}

bool LSecuritiesTable::AddSecurity(char keyOut[kShortTextSize], const char* name,
                                   const char* symbol, int64_t price) {
  keyOut[0] = '\0';
  // The name test and the insert hold the write lock together.
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive() || FindIdByName(name) != 0) return false;
  LTransaction row;
  if (!StartNewRecord(row)) return false;
  row.SetString("SecurityName", name);
  row.SetString("Symbol", symbol);
  row.SetInt64("Price", price);
  row.SetString("Deleted", "0");
  char key[kShortTextSize];
  if (!SaveNewRecord(row, key) || !transaction.Commit()) return false;
  CopyStringBounded(keyOut, key, kShortTextSize);
  return true;
}

bool LSecuritiesTable::UpdateSecurity(const char* key, const char* name, const char* symbol,
                                      int64_t price) {
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;
  const LString sql = StringPrintf(
      "SELECT COUNT(*) FROM Securities WHERE SecurityName = '%Q' AND Deleted = 0 AND ID != '%Q'",
      name, key);
  if (QueryFirstInt64(pStore, sql.c_str(), 1) != 0) return false;
  LTransaction row;
  if (!GetLiveRecord(row, key)) return false;
  row.SetString("SecurityName", name);
  row.SetString("Symbol", symbol);
  row.SetInt64("Price", price);
  return row.Save() && transaction.Commit();
}

bool LSecuritiesTable::DeleteSecurity(const char* key) {
  LTransaction row;
  if (!GetLiveRecord(row, key)) return false;
  row.SetString("Deleted", "1");
  return row.Save();
}

bool LSecuritiesTable::NameOrSymbolContains(const char* key, const char* text) {
  LTransaction row;
  if (!GetLiveRecord(row, key)) return false;
  char wanted[kShortTextSize], value[kShortTextSize];
  CopyStringBounded(wanted, text, sizeof wanted);
  MakeLowerInPlace(wanted);
  for (const char* column : {"SecurityName", "Symbol"}) {
    row.GetString(column, "", value);
    if (std::strstr(MakeLowerInPlace(value), wanted)) return true;
  }
  return false;
}

// ---- Schedules ----

bool ReadScheduleDate(const char* text, time_t* out) {
  if (!text || !*text || !IsValidDateString(text)) return false;
  *out = 0;
  ParseDateTime(out, text, "00:00:00");
  return *out != 0;
}

bool StepScheduledDateForward(char out[kShortTextSize], const char* from, int count,
                              int periodType) {
  time_t start = 0, next = 0;
  char stepped[kShortTextSize];
  StepScheduledDate(stepped, from, count, periodType);
  const bool forward =
      ReadScheduleDate(from, &start) && ReadScheduleDate(stepped, &next) && next > start;
  CopyStringBounded(out, forward ? stepped : "", kShortTextSize);
  return forward;
}

bool LScheduleTable::SoftDelete(const char* key) {
  LTransaction row;
  if (!GetLiveRecord(row, key)) return false;
  row.SetString("Deleted", "1");
  return row.Save();
}

bool LScheduleTable::RewriteLive(const char* key,
                                 const std::function<void(LTransaction&)>& setColumns) {
  LTransaction row;
  if (!GetLiveRecord(row, key)) return false;
  setColumns(row);
  return row.Save();
}

bool LScheduleTable::InsertLive(char keyOut[kShortTextSize],
                                const std::function<void(LTransaction&)>& setColumns) {
  keyOut[0] = '\0';
  LTransaction row;
  if (!StartNewRecord(row)) return false;
  setColumns(row);
  row.SetString("Deleted", "0");
  return SaveNewRecord(row, keyOut);
}

bool LScheduleTable::AdvanceSchedule(char nextOut[kShortTextSize], const char* key,
                                     const char* current, int count, int periodType) {
  nextOut[0] = '\0';
  char next[kShortTextSize], end[kShortTextSize];
  if (!StepScheduledDateForward(next, current, count, periodType)) return false;
  // The date and the count change together.
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;
  LTransaction row;
  if (!GetLiveRecord(row, key)) return false;
  row.GetString("EndTransactionDate", "", end);
  time_t endTime = 0, nextTime = 0;
  if (end[0] && ReadScheduleDate(end, &endTime) && ReadScheduleDate(next, &nextTime) &&
      endTime < nextTime)
    CopyStringBounded(next, kScheduleCompleted, sizeof next);
  row.SetString("NextTransactionDate", next);
  if (!row.Save() || !DecrementRemaining(key, 1) || !transaction.Commit()) return false;
  CopyStringBounded(nextOut, next, kShortTextSize);
  return true;
}

bool LScheduledTransactionsTable::UpdateSchedule(const char* key,
                                                 const LScheduledTransactionFields& values) {
  return RewriteLive(key, [&values](LTransaction& row) { SetColumns(row, values); });
}

bool LScheduledTransactionsTable::AddSchedule(char keyOut[kShortTextSize],
                                              const LScheduledTransactionFields& values) {
  return InsertLive(keyOut, [&values](LTransaction& row) { SetColumns(row, values); });
}

void LScheduledTransactionsTable::SetColumns(LTransaction& row,
                                             const LScheduledTransactionFields& values) {
  row.SetInt("Account", values.nAccount);
  row.SetInt64("Amount", values.nAmount);
  row.SetInt("PayAccount", values.nPayee);
  row.SetInt("ReferencedAccount", values.nTransferAccount);
  row.SetInt("Category", values.nCategory);
  row.SetInt("TaxDeductible", values.nTaxDeductible);
  row.SetInt("TransactionType", values.nType);
  SetScheduleColumns(row, values.timing);
}

bool LScheduledInvestmentsTable::UpdateSchedule(const char* key,
                                                const LScheduledInvestmentFields& values) {
  return RewriteLive(key, [&values](LTransaction& row) { SetColumns(row, values); });
}

bool LScheduledInvestmentsTable::AddSchedule(char keyOut[kShortTextSize],
                                             const LScheduledInvestmentFields& values) {
  return InsertLive(keyOut, [&values](LTransaction& row) { SetColumns(row, values); });
}

void LScheduledInvestmentsTable::SetColumns(LTransaction& row,
                                            const LScheduledInvestmentFields& values) {
  row.SetInt("Account", values.nAccount);
  row.SetInt("ActionType", values.nActionType);
  row.SetInt("SecurityAccount", values.nSecurity);
  row.SetInt("Shares", values.nShares);
  row.SetInt64("PricePaid", values.nPricePaid);
  row.SetInt64("Commission", values.nCommission);
  row.SetInt64("Cost", values.nCost);
  row.SetInt("ReferencedAccount", values.nReferencedAccount);
  SetScheduleColumns(row, values.timing);
}
