// The two questions the main window asks at start to choose its hint:
// whether the book holds any transaction, and whether a scheduled
// transaction with reminders is due (LAppTables.h).
#include <ctime>

#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "foundation/LDateTime.h"

int LTransactionsTable::CountLive() {
  return static_cast<int>(QueryFirstInt64(pStore, "SELECT COUNT(*) AS Cnt FROM Transactions WHERE Deleted = 0", -1));
}

bool LTransactionsTable::HasLive() {
  return QueryFirstInt64(pStore, "SELECT EXISTS (SELECT 1 FROM Transactions WHERE Deleted = 0)", -1) != 0;
}

bool LScheduledTransactionsTable::HasDueReminders() {
  char todayText[kShortTextSize];
  FormatDate(std::time(nullptr), todayText);
  time_t today = 0;
  if (!ReadScheduleDate(todayText, &today)) return false;
  LSQLQuery rows(pStore,
                 "SELECT NextTransactionDate, EndTransactionDate FROM ScheduledTransactions WHERE "
                 "IFNULL(CAST(Deleted AS INTEGER), 0) = 0 AND IFNULL(CAST(Reminders AS INTEGER), 0) <> 0");
  for (; rows.nColumns; rows.Next()) {
    char next[kShortTextSize], end[kShortTextSize];
    rows.GetText(0, "", next);
    rows.GetText(1, "", end);
    time_t nextTime = 0, endTime = 0;
    if (!ReadScheduleDate(next, &nextTime) || nextTime > today) continue;
    if (end[0] && (!ReadScheduleDate(end, &endTime) || endTime < today)) continue;
    return true;
  }
  return false;
}
