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
void SetScheduleColumns(LTransaction& row, const char* nextDate, const char* endDate,
                        int occurrencesLeft, bool reminders, int periodCount, int periodType,
                        int splitKey) {
  // Changes the record in memory only; the caller saves it. The dates are stored as given, without
  // a check.
  row.SetString("NextTransactionDate", nextDate);
  row.SetString("EndTransactionDate", endDate);
  row.SetInt("TimePeriod", periodCount);
  row.SetInt("TimePeriodType", periodType);
  row.SetInt("NumberOfRecurringTransactionsLeft", occurrencesLeft);
  row.SetString("Reminders", reminders ? "1" : "0");
  row.SetInt("SplitTransaction", splitKey);
}

}  // namespace

// ---- Securities ----

int LSecuritiesTable::FindIdByName(const char* name) {
  const LString sql = StringPrintf(
      "SELECT ID FROM Securities WHERE SecurityName = '%Q' AND Deleted = 0 LIMIT 1", name);
  const int64_t id = QueryFirstInt64(pStore, sql.c_str(), 0);
  // An ID that doesn't fit a positive int gives 0, the same answer as no match, so callers never
  // see a negative or cut number.
  return id > 0 && id <= INT32_MAX ? static_cast<int>(id) : 0;
}

bool LSecuritiesTable::AddSecurity(char keyOut[kShortTextSize], const char* name,
                                   const char* symbol, int64_t price) {
  // Emptied first and filled only after the commit, so the caller never holds the key of a row
  // that was rolled back.
  keyOut[0] = '\0';
  // The name test and the insert hold the write lock together.
  LSQLWriteTransaction transaction(pStore);
  // Without the lock, another connection could add the same name between the test and the insert.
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
  // Taken before the name test, so the name can't be claimed by another connection before this row
  // is saved.
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;
  // The security's own row is left out of the count; otherwise a change of price alone would be
  // refused because the name is already there.
  const LString sql = StringPrintf(
      "SELECT COUNT(*) FROM Securities WHERE SecurityName = '%Q' AND Deleted = 0 AND ID != '%Q'",
      name, key);
  // Any count but 0 refuses the change, and the fallback of 1 makes a count that couldn't be read
  // refuse it too.
  if (QueryFirstInt64(pStore, sql.c_str(), 1) != 0) return false;
  LTransaction row;
  if (!GetLiveRecord(row, key)) return false;
  row.SetString("SecurityName", name);
  row.SetString("Symbol", symbol);
  row.SetInt64("Price", price);
  return row.Save() && transaction.Commit();
}

// The row stays in the table with its mark set. FindIdByName then passes over it, so the name can
// be given to a new security.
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
  // Works on a copy because the lower-casing changes the text in place. A search text longer than
  // the buffer is cut.
  CopyStringBounded(wanted, text, sizeof wanted);
  MakeLowerInPlace(wanted);
  for (const char* column : {"SecurityName", "Symbol"}) {
    row.GetString(column, "", value);
    // Both sides are in lower case, so "usd" finds "EURUSD". An empty search text is found in any
    // value and so matches each security that could be read.
    if (std::strstr(MakeLowerInPlace(value), wanted)) return true;
  }
  return false;
}

// ---- Schedules ----

bool ReadScheduleDate(const char* text, time_t* out) {
  // On this path out isn't touched, so callers set their variables beforehand.
  if (!text || !*text || !IsValidDateString(text)) return false;
  *out = 0;
  // Read at midnight, so two dates compare as whole days. The 0 stored before the call shows a
  // failed parse; a date whose time value is itself 0 counts as unreadable too.
  ParseDateTime(out, text, "00:00:00");
  return *out != 0;
}

// A step that lands on the same day or an earlier one is refused: from 2024-03-10 to 2024-03-10
// gives false and an empty out. This keeps a schedule from standing still or running backwards.
bool StepScheduledDateForward(char out[kShortTextSize], const char* from, int count,
                              int periodType) {
  time_t start = 0, next = 0;
  char stepped[kShortTextSize];
  StepScheduledDate(stepped, from, count, periodType);
  const bool forward =
      ReadScheduleDate(from, &start) && ReadScheduleDate(stepped, &next) && next > start;
  // out is written last, from the local buffer, so it may be the same buffer as from.
  CopyStringBounded(out, forward ? stepped : "", kShortTextSize);
  return forward;
}

// Only the mark changes; the dates and the remaining count stay in the row.
bool LScheduleTable::SoftDelete(const char* key) {
  LTransaction row;
  if (!GetLiveRecord(row, key)) return false;
  row.SetString("Deleted", "1");
  return row.Save();
}

// The step starts from the date the caller passes in, not from the one stored in the row. An end
// date that is empty or can't be read means the schedule has no end.
bool LScheduleTable::AdvanceSchedule(char nextOut[kShortTextSize], const char* key,
                                     const char* current, int count, int periodType) {
  nextOut[0] = '\0';
  char next[kShortTextSize], end[kShortTextSize];
  // Done before the transaction opens, so a step that can't be made takes no write lock.
  if (!StepScheduledDateForward(next, current, count, periodType)) return false;
  // The date and the count change together.
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;
  LTransaction row;
  if (!GetLiveRecord(row, key)) return false;
  row.GetString("EndTransactionDate", "", end);
  time_t endTime = 0, nextTime = 0;
  // The end date itself still belongs to the schedule. With an end of 2024-06-30, a next date of
  // 2024-06-30 is kept, while 2024-07-01 is replaced by the completed mark.
  if (end[0] && ReadScheduleDate(end, &endTime) && ReadScheduleDate(next, &nextTime) &&
      endTime < nextTime)
    CopyStringBounded(next, kScheduleCompleted, sizeof next);
  row.SetString("NextTransactionDate", next);
  // The count goes down even when the schedule has just been completed. A failure in any of the
  // three calls leaves the transaction uncommitted, so the old date and count stand.
  if (!row.Save() || !DecrementRemaining(key, 1) || !transaction.Commit()) return false;
  // The caller may receive kScheduleCompleted here instead of a date and must test for it before
  // reading the text as one.
  CopyStringBounded(nextOut, next, kShortTextSize);
  return true;
}

// Replaces the whole set of columns, so the caller must pass the values that stay the same too.
// Deleted isn't touched.
bool LScheduledTransactionsTable::UpdateSchedule(const char* key, int account, int64_t amount,
                                                 int payee, int transferAccount, int category,
                                                 int taxCode, int type, const char* nextDate,
                                                 const char* endDate, int occurrencesLeft,
                                                 bool reminders, int periodCount, int periodType,
                                                 int splitKey) {
  LTransaction row;
  if (!GetLiveRecord(row, key)) return false;
  SetColumns(row, account, amount, payee, transferAccount, category, taxCode, type, nextDate,
             endDate, occurrencesLeft, reminders, periodCount, periodType, splitKey);
  return row.Save();
}

bool LScheduledTransactionsTable::AddSchedule(char keyOut[kShortTextSize], int account,
                                              int64_t amount, int payee, int transferAccount,
                                              int category, int taxCode, int type,
                                              const char* nextDate, const char* endDate,
                                              int occurrencesLeft, bool reminders, int periodCount,
                                              int periodType, int splitKey) {
  keyOut[0] = '\0';
  LTransaction row;
  if (!StartNewRecord(row)) return false;
  SetColumns(row, account, amount, payee, transferAccount, category, taxCode, type, nextDate,
             endDate, occurrencesLeft, reminders, periodCount, periodType, splitKey);
  // SetColumns serves updates as well and leaves this column alone, so a new row gets its live
  // mark here.
  row.SetString("Deleted", "0");
  return SaveNewRecord(row, keyOut);
}

// The one place that ties these values to their columns, for new and changed rows alike. Many
// neighbouring parameters are plain ints, so two swapped arguments would compile and land in the
// wrong columns; keep the order the same in both callers.
void LScheduledTransactionsTable::SetColumns(LTransaction& row, int account, int64_t amount,
                                             int payee, int transferAccount, int category,
                                             int taxCode, int type, const char* nextDate,
                                             const char* endDate, int occurrencesLeft,
                                             bool reminders, int periodCount, int periodType,
                                             int splitKey) {
  row.SetInt("Account", account);
  row.SetInt64("Amount", amount);
  row.SetInt("PayAccount", payee);
  row.SetInt("ReferencedAccount", transferAccount);
  row.SetInt("Category", category);
  row.SetInt("TaxDeductible", taxCode);
  row.SetInt("TransactionType", type);
  SetScheduleColumns(row, nextDate, endDate, occurrencesLeft, reminders, periodCount, periodType,
                     splitKey);
}

// Works as the update of scheduled transactions does: a value the caller leaves at 0 is written as
// 0, not kept from the row.
bool LScheduledInvestmentsTable::UpdateSchedule(const char* key, int account, int shares,
                                                int64_t pricePaid, int64_t commission, int64_t cost,
                                                int security, int actionType, int referencedAccount,
                                                const char* nextDate, const char* endDate,
                                                int occurrencesLeft, bool reminders,
                                                int periodCount, int periodType, int splitKey) {
  LTransaction row;
  if (!GetLiveRecord(row, key)) return false;
  SetColumns(row, account, shares, pricePaid, commission, cost, security, actionType,
             referencedAccount, nextDate, endDate, occurrencesLeft, reminders, periodCount,
             periodType, splitKey);
  return row.Save();
}

bool LScheduledInvestmentsTable::AddSchedule(char keyOut[kShortTextSize], int account, int shares,
                                             int64_t pricePaid, int64_t commission, int64_t cost,
                                             int security, int actionType, int referencedAccount,
                                             const char* nextDate, const char* endDate,
                                             int occurrencesLeft, bool reminders, int periodCount,
                                             int periodType, int splitKey) {
  // Emptied before the first step that can fail, so a false return from StartNewRecord leaves no
  // old key behind.
  keyOut[0] = '\0';
  LTransaction row;
  if (!StartNewRecord(row)) return false;
  SetColumns(row, account, shares, pricePaid, commission, cost, security, actionType,
             referencedAccount, nextDate, endDate, occurrencesLeft, reminders, periodCount,
             periodType, splitKey);
  row.SetString("Deleted", "0");
  return SaveNewRecord(row, keyOut);
}

// The cost is stored as passed in, not worked out from shares, price and commission, so a caller
// that changes one of those must supply the matching cost. The parameter order differs from the
// order of the writes below: security comes before actionType.
void LScheduledInvestmentsTable::SetColumns(LTransaction& row, int account, int shares,
                                            int64_t pricePaid, int64_t commission, int64_t cost,
                                            int security, int actionType, int referencedAccount,
                                            const char* nextDate, const char* endDate,
                                            int occurrencesLeft, bool reminders, int periodCount,
                                            int periodType, int splitKey) {
  row.SetInt("Account", account);
  row.SetInt("ActionType", actionType);
  row.SetInt("SecurityAccount", security);
  row.SetInt("Shares", shares);
  row.SetInt64("PricePaid", pricePaid);
  row.SetInt64("Commission", commission);
  row.SetInt64("Cost", cost);
  row.SetInt("ReferencedAccount", referencedAccount);
  SetScheduleColumns(row, nextDate, endDate, occurrencesLeft, reminders, periodCount, periodType,
                     splitKey);
}
