// The scheduled tables: ScheduledTransactions and ScheduledInvestments over
// the operations they share (LScheduleTable), with the values each writes.
#pragma once

#include <cstdint>
#include <functional>

#include "datastore/LAppTable.h"

// The operations both scheduled tables share.
class LScheduleTable : public LAppTable {
 public:
  LScheduleTable(LDataStore* store, const char* tableName) : LAppTable(store, tableName) {}

  // A schedule counts as live unless its Deleted flag is set.
  bool GetLiveRecord(LTransaction& record, const char* key);
  // NumberOfRecurringTransactionsLeft of the live schedule less n, never
  // below 0; false when the schedule is missing or the write fails.
  bool DecrementRemaining(const char* key, int n);
  // Sets Deleted on the live schedule; false when there is none.
  bool SoftDelete(const char* key);
  // Steps the live schedule from its next date `current` by its period
  // (StepScheduledDate) and stores the new date, or "Completed" when the
  // new date lies after EndTransactionDate (a step onto the end date stays
  // active); counts one occurrence off the remaining ones. The new next
  // date also goes to nextOut. False, and nothing written, when the
  // schedule is missing, the step gives no date later than `current` (an
  // unreadable date, a count below 1, an unknown period type) or a write
  // fails.
  bool AdvanceSchedule(char nextOut[kShortTextSize], const char* key, const char* current, int count, int periodType);

 protected:
  // Loads the live schedule, lets setColumns set its columns and writes it
  // back; false when it is missing or the write fails.
  bool RewriteLive(const char* key, const std::function<void(LTransaction&)>& setColumns);
  // Inserts a live schedule whose columns setColumns sets; the new key goes
  // to keyOut. False when nothing was written.
  bool InsertLive(char keyOut[kShortTextSize], const std::function<void(LTransaction&)>& setColumns);
};

// A schedule's next date once its last occurrence has passed.
constexpr const char* kScheduleCompleted = "Completed";

// When a schedule posts: the columns both scheduled tables share. Texts are
// not copied.
struct LScheduleTiming {
  const char* szNextDate = "";  // "YYYY-MM-DD"
  const char* szEndDate = "";   // "YYYY-MM-DD", empty for none
  int nOccurrencesLeft = 0;
  bool bReminders = false;
  int nPeriodCount = 1;  // the period repeats every so many units
  int nPeriodType = 0;   // the unit (StepScheduledDate)
  int nSplitKey = 0;     // the transaction whose split lines each posting copies, or 0
};

// The values of a scheduled transaction (amount with the sign the posted
// transaction gets).
struct LScheduledTransactionFields {
  int nAccount = 0;
  int64_t nAmount = 0;  // minor units
  int nPayee = 0;
  int nTransferAccount = 0;
  int nCategory = 0;
  int nTaxDeductible = 0;  // the tax code
  int nType = 0;           // a kTransaction* type
  LScheduleTiming timing;
};

// The values of a scheduled investment (shares, price and total with their
// stored signs).
struct LScheduledInvestmentFields {
  int nAccount = 0;
  int nShares = 0;
  int64_t nPricePaid = 0;   // minor units
  int64_t nCommission = 0;  // minor units
  int64_t nCost = 0;        // the total, minor units
  int nSecurity = 0;
  int nActionType = 0;
  int nReferencedAccount = 0;
  LScheduleTiming timing;
};

class LScheduledTransactionsTable : public LScheduleTable {
 public:
  explicit LScheduledTransactionsTable(LDataStore* store) : LScheduleTable(store, "ScheduledTransactions") {}

  // Whether a live schedule with reminders is due: its next date (at
  // 00:00:00) is not after today and it has no end date before today.
  bool HasDueReminders();

  // Sets the columns of the live schedule; false when it is missing or the
  // write fails.
  bool UpdateSchedule(const char* key, const LScheduledTransactionFields& values);
  // Inserts a live schedule with the values; the new key goes to keyOut.
  // False when nothing was written.
  bool AddSchedule(char keyOut[kShortTextSize], const LScheduledTransactionFields& values);

 private:
  static void SetColumns(LTransaction& row, const LScheduledTransactionFields& values);
};

class LScheduledInvestmentsTable : public LScheduleTable {
 public:
  explicit LScheduledInvestmentsTable(LDataStore* store) : LScheduleTable(store, "ScheduledInvestments") {}

  // Sets the columns of the live schedule; false when it is missing or the
  // write fails.
  bool UpdateSchedule(const char* key, const LScheduledInvestmentFields& values);
  // Inserts a live schedule with the values; the new key goes to keyOut.
  // False when nothing was written.
  bool AddSchedule(char keyOut[kShortTextSize], const LScheduledInvestmentFields& values);

 private:
  static void SetColumns(LTransaction& row, const LScheduledInvestmentFields& values);
};
