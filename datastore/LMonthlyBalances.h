// The month cache: the MonthlyBalances table, the balance of each account at
// the end of each month, and the MonthlyCounts table, its count of
// transactions of each month, with their rebuild, the count of a period's
// transactions, and the mark that tells whether the cache is current (kept
// over a connection's life by LMonthlyBalancesWatch).
#pragma once

#include <cstdint>
#include <ctime>

#include "datastore/LAppTable.h"

// The balance of each account at the end of each month (TimeStamp = year *
// 12 + month - 1), and the same for its reconciled transactions: a cache of
// the Transactions table that Rebuild keeps current, together with the
// count of each month's transactions (MonthlyCounts).
class LMonthlyBalancesTable : public LAppTable {
 public:
  explicit LMonthlyBalancesTable(LDataStore* store) : LAppTable(store, "MonthlyBalances") {}

  bool AddRow(int year, int month, int account, int64_t balance, int64_t reconciled);
  bool UpdateRow(const char* key, int year, int month, int account, int64_t balance, int64_t reconciled);
  // The key of the account's row of the month; the empty text when none.
  void FindRowId(int year, int month, int account, char out[kShortTextSize]);
  // The balances of the row; false (and both 0) when there is none.
  bool GetRow(int account, int year, int month, int64_t* balance, int64_t* reconciled);
  // The balances at the start of t's month: the latest row of a month
  // before it, from the month of the account's first transaction on, or the
  // account's starting balance. False when the account is missing.
  bool GetOpeningBalance(int account, time_t t, int64_t* balance, int64_t* reconciled);
  // Recomputes the account's rows from the month of the date on, in one
  // write transaction: false, and no row changed, when a read or a write
  // failed (a walk cut short by an error is never written).
  bool Rebuild(int account, const char* fromDate);
  // The same after changes of the account's transactions that all lie in
  // the months of firstDate through lastDate (plain dates), the cache
  // current before them: those months are walked from their rows and every
  // later month moves by the change of the last one's end, in one write
  // transaction. Rebuild from firstDate when it is as short (no transaction
  // after those months) or when the cache does not allow it (counts not
  // kept, a stored row not a plain integer, a sum leaving 64 bits).
  bool RebuildMonths(int account, const char* firstDate, const char* lastDate);
  // AddRow, or UpdateRow of the existing row of the month (year * 12 +
  // month - 1); the write's result.
  bool WriteMonth(int monthIndex, int account, int64_t balance, int64_t reconciled);
};

// Rebuilds the monthly balances of every live account of the store from its
// first transaction, in one write transaction: false, and no row changed,
// when a rebuild or the walk over the accounts failed.
bool RebuildAllMonthlyBalances(LDataStore* store);

// The count of the account's live transactions dated from..to ("YYYY-MM-DD",
// both included), void ones included, as COUNT(*) over Transactions gives
// it: the months the period holds whole from MonthlyCounts, the days before
// and after them from the rows. Only from the rows when the month cache
// may not be current (cacheCurrent false), when the account's counts are
// not kept or for dates that are not plain. -1 when a read failed.
int64_t CountTransactionsOfPeriod(LDataStore* store, int account, const char* from, const char* to, bool cacheCurrent);

// The month cache's mark. This program keeps MonthlyBalances current with
// each of its own writes, so the cache needs rebuilding only after writes
// it did not make (another program, an earlier version, a run that ended
// abnormally). The mark, Variables "MBCURRENT", holds the data file's change
// counter (the one of the SQLite file header, which every committed write
// moves) as it stood when the cache was last known current.

// Whether the mark matches the file: false without a mark, for a file in
// WAL mode (whose counter does not follow each commit) or when the counter
// cannot be read.
bool MonthlyBalancesMarkedCurrent(LDataStore* store);
// Sets the mark to the counter the file has once the mark's own write is
// committed; false when that write failed.
bool MarkMonthlyBalancesCurrent(LDataStore* store);
// Rebuilds every account (RebuildAllMonthlyBalances) unless the mark
// matches the file, then sets the mark; true when the cache is current.
bool RebuildMonthlyBalancesWhenStale(LDataStore* store);

// The mark over the life of a connection through which only this program's
// writers write: when the connection closes, the mark is renewed if the cache
// was current when it opened and no other connection committed a write in
// between (PRAGMA data_version).
class LMonthlyBalancesWatch {
 public:
  // Notes whether the cache is current now, and the data version.
  void Opened(LDataStore* store);
  // Renews the mark when nothing else wrote since Opened and the
  // connection's own writes moved the file on.
  void Closing(LDataStore* store);

 private:
  bool bCurrent = false;  // the mark matched when the connection opened
  int64_t nVersion = -1;  // the connection's PRAGMA data_version then
};

// The rebuild at start, after the user data file is installed or upgraded:
// rebuilds the monthly balances of every live account of the user data file
// from its first transaction, unless the month cache's mark shows them
// current (RebuildMonthlyBalancesWhenStale). A book with a password is left
// as it is: its rebuild waits for the login.
void RebuildMonthlyBalancesAtStart();
