// The routines of the two scheduled tables (LScheduleTable.h): the live
// schedule, the step to the next date with completion at the end date, the
// remaining count, soft delete, new and changed rows, and whether a
// reminder is due.
#include "datastore/LScheduleTable.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>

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
  // Stored as "1" or "0", which HasDueReminders casts back to a number.
  row.SetString("Reminders", timing.bReminders ? "1" : "0");
  row.SetInt("SplitTransaction", timing.nSplitKey);
}

}  // namespace

bool LScheduleTable::GetLiveRecord(LTransaction& record, const char* key) {
  return GetLiveRecordOf(record, key, false, false);
}

// The subtraction is done in 64 bits, so no n can overflow it, and the result is clamped to 0
// through INT_MAX: 2 left less 3 stores 0. A count of 0 does not end the schedule here; only the
// date does that, in AdvanceSchedule.
bool LScheduleTable::DecrementRemaining(const char* key, int n) {
  LTransaction schedule;
  if (!GetLiveRecord(schedule, key)) return false;
  const int64_t left = static_cast<int64_t>(schedule.GetInt("NumberOfRecurringTransactionsLeft", 0)) - n;
  schedule.SetInt("NumberOfRecurringTransactionsLeft",
                  left < 0 ? 0 : static_cast<int>(left > INT_MAX ? INT_MAX : left));
  return schedule.Save();
}

// The row stays in the table. A second call returns false, because the schedule no longer counts
// as live.
bool LScheduleTable::SoftDelete(const char* key) {
  LTransaction row;
  if (!GetLiveRecord(row, key)) return false;
  row.SetString("Deleted", "1");
  return row.Save();
}

// setColumns is called only once the live row is loaded, so a missing schedule has no side
// effects.
bool LScheduleTable::RewriteLive(const char* key, const std::function<void(LTransaction&)>& setColumns) {
  LTransaction row;
  if (!GetLiveRecord(row, key)) return false;
  setColumns(row);
  return row.Save();
}

bool LScheduleTable::InsertLive(char keyOut[kShortTextSize], const std::function<void(LTransaction&)>& setColumns) {
  keyOut[0] = '\0';
  LTransaction row;
  if (!StartNewRecord(row)) return false;
  setColumns(row);
  // Set after setColumns, so the callback cannot insert a row that is already deleted.
  row.SetString("Deleted", "0");
  return SaveNewRecord(row, keyOut);
}

// The step starts from the caller's date, which is not compared with the stored one. Calling twice
// with the same current stores the same next date but takes two off the remaining count, so pass
// the date the row holds now.
bool LScheduleTable::AdvanceSchedule(char nextOut[kShortTextSize], const char* key, const char* current, int count,
                                     int periodType) {
  nextOut[0] = '\0';
  char next[kShortTextSize], end[kShortTextSize];
  // Done before the transaction opens, so a step that gives no date never takes the write lock.
  if (!StepScheduledDateForward(next, current, count, periodType)) return false;
  // The date and the count change together.
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;
  LTransaction row;
  if (!GetLiveRecord(row, key)) return false;
  row.GetString("EndTransactionDate", "", end);
  time_t endTime = 0, nextTime = 0;
  // The comparison is strict: with an end on the 10th, a step onto the 10th stays and one onto the
  // 11th becomes "Completed". An end date that cannot be read counts as none.
  if (end[0] && ReadScheduleDate(end, &endTime) && ReadScheduleDate(next, &nextTime) && endTime < nextTime)
    CopyStringBounded(next, kScheduleCompleted, sizeof next);
  row.SetString("NextTransactionDate", next);
  // DecrementRemaining loads its own copy of the row by key, so the new date is saved first. The
  // two saves touch different columns, and nextOut is filled only after the commit.
  if (!row.Save() || !DecrementRemaining(key, 1) || !transaction.Commit()) return false;
  CopyStringBounded(nextOut, next, kShortTextSize);
  return true;
}

bool LScheduledTransactionsTable::UpdateSchedule(const char* key, const LScheduledTransactionFields& values) {
  return RewriteLive(key, [&values](LTransaction& row) { SetColumns(row, values); });
}

bool LScheduledTransactionsTable::AddSchedule(char keyOut[kShortTextSize], const LScheduledTransactionFields& values) {
  return InsertLive(keyOut, [&values](LTransaction& row) { SetColumns(row, values); });
}

// Every column is set, so UpdateSchedule replaces the whole schedule: a value left at its default
// overwrites the stored one with 0 or empty text.
void LScheduledTransactionsTable::SetColumns(LTransaction& row, const LScheduledTransactionFields& values) {
  row.SetInt("Account", values.nAccount);
  row.SetInt64("Amount", values.nAmount);
  row.SetInt("PayAccount", values.nPayee);
  row.SetInt("ReferencedAccount", values.nTransferAccount);
  row.SetInt("Category", values.nCategory);
  row.SetInt("TaxDeductible", values.nTaxDeductible);
  row.SetInt("TransactionType", values.nType);
  SetScheduleColumns(row, values.timing);
}

bool LScheduledInvestmentsTable::UpdateSchedule(const char* key, const LScheduledInvestmentFields& values) {
  return RewriteLive(key, [&values](LTransaction& row) { SetColumns(row, values); });
}

bool LScheduledInvestmentsTable::AddSchedule(char keyOut[kShortTextSize], const LScheduledInvestmentFields& values) {
  return InsertLive(keyOut, [&values](LTransaction& row) { SetColumns(row, values); });
}

void LScheduledInvestmentsTable::SetColumns(LTransaction& row, const LScheduledInvestmentFields& values) {
  row.SetInt("Account", values.nAccount);
  row.SetInt("ActionType", values.nActionType);
  row.SetInt("SecurityAccount", values.nSecurity);
  row.SetInt("Shares", values.nShares);
  row.SetInt64("PricePaid", values.nPricePaid);
  row.SetInt64("Commission", values.nCommission);
  // The total is stored as given; nothing here checks it against shares, price and commission.
  row.SetInt64("Cost", values.nCost);
  row.SetInt("ReferencedAccount", values.nReferencedAccount);
  SetScheduleColumns(row, values.timing);
}

bool LScheduledTransactionsTable::HasDueReminders() {
  char todayText[kShortTextSize];
  // Turning the present time into a date text and reading it back drops the time of day, so today
  // compares equal to a schedule date of the same day. With the raw time, an end date of today
  // would already look past.
  FormatDate(std::time(nullptr), todayText);
  time_t today = 0;
  if (!ReadScheduleDate(todayText, &today)) return false;
  // A NULL Deleted counts as live and a NULL Reminders as off.
  LSQLQuery rows(pStore,
                 "SELECT NextTransactionDate, EndTransactionDate FROM ScheduledTransactions WHERE "
                 "IFNULL(CAST(Deleted AS INTEGER), 0) = 0 AND IFNULL(CAST(Reminders AS INTEGER), 0) <> 0");
  for (; rows.nColumns; rows.Next()) {
    char next[kShortTextSize], end[kShortTextSize];
    rows.GetText(0, "", next);
    rows.GetText(1, "", end);
    time_t nextTime = 0, endTime = 0;
    // A next date of today is due. Text that does not read as a date is passed over.
    if (!ReadScheduleDate(next, &nextTime) || nextTime > today) continue;
    // An end date of today still allows the reminder. Unlike in AdvanceSchedule, an unreadable end
    // date rules the row out.
    if (end[0] && (!ReadScheduleDate(end, &endTime) || endTime < today)) continue;
    return true;
  }
  return false;
}
