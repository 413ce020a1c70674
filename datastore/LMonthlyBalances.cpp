// The month cache (LMonthlyBalances.h): the MonthlyBalances rows of each
// account, the rebuild of an account's months and of every account's, the
// mark that tells whether the cache is current, the watch that keeps the
// mark over a connection's life, and the rebuild at start.
#include "datastore/LAccountBalances.h"
#include "datastore/LAccountsTable.h"
#include "datastore/LTransactionsTable.h"
#include "datastore/LVariablesTable.h"
#include "datastore/LMonthlyBalances.h"

#include <sqlite3.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "datastore/LBalanceReader.h"
#include "datastore/LDocument.h"
#include "datastore/LFinance.h"
#include "datastore/LPasswordStore.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"

namespace {

// Sets the fields of a MonthlyBalances row and writes it.
bool SaveMonthRow(LTransaction& row, int year, int month, int account, int64_t balance, int64_t reconciled) {
  row.SetInt("TimeStamp", MonthIndex(year, month));
  row.SetInt("Account", account);
  row.SetInt64("Balance", balance);
  row.SetInt64("BalanceReconciled", reconciled);
  return row.Save();
}

}  // namespace

// ---- MonthlyBalances ----

bool LMonthlyBalancesTable::AddRow(int year, int month, int account, int64_t balance, int64_t reconciled) {
  LTransaction row;
  return StartNewRecord(row) && SaveMonthRow(row, year, month, account, balance, reconciled);
}

bool LMonthlyBalancesTable::UpdateRow(const char* key, int year, int month, int account, int64_t balance,
                                      int64_t reconciled) {
  LTransaction row;
  return table.FindByKey(row, key) && SaveMonthRow(row, year, month, account, balance, reconciled);
}

void LMonthlyBalancesTable::FindRowId(int year, int month, int account, char out[kShortTextSize]) {
  QueryDate(pStore,
            StringPrintf("SELECT ID FROM MonthlyBalances WHERE Account = %d AND TimeStamp = %d", account,
                         MonthIndex(year, month)),
            out);
}

bool LMonthlyBalancesTable::GetRow(int account, int year, int month, int64_t* balance, int64_t* reconciled) {
  LSQLQuery query(pStore, StringPrintf("SELECT Balance, BalanceReconciled FROM MonthlyBalances "
                                       "WHERE Account = %d AND TimeStamp = %d",
                                       account, MonthIndex(year, month))
                              .c_str());
  *balance = query.nColumns ? query.GetInt64(0, 0) : 0;
  *reconciled = query.nColumns ? query.GetInt64(1, 0) : 0;
  return query.nColumns != 0;
}

bool LMonthlyBalancesTable::GetOpeningBalance(int account, time_t t, int64_t* balance, int64_t* reconciled) {
  LBalanceReader reader(pStore);
  return reader.OpeningBalance(account, t, balance, reconciled);
}

bool LMonthlyBalancesTable::WriteMonth(int index, int account, int64_t balance, int64_t reconciled) {
  const int year = index / 12, month = index % 12 + 1;
  char key[kShortTextSize];
  FindRowId(year, month, account, key);
  if (key[0]) return UpdateRow(key, year, month, account, balance, reconciled);
  return AddRow(year, month, account, balance, reconciled);
}

namespace {

// The balances at the end of one month of an account.
struct MonthTotal {
  int nMonth;
  int64_t nBalance;
  int64_t nReconciled;
};

// The months a rebuild writes, in the order it first writes each; a later
// write of a month replaces the balances of the earlier one.
class MonthPlan {
 public:
  std::vector<MonthTotal> months;

  void Write(int month, int64_t balance, int64_t reconciled) {
    const auto [at, added] = index_.emplace(month, months.size());
    if (added) {
      months.push_back({month, balance, reconciled});
    } else {
      months[at->second] = {month, balance, reconciled};
    }
  }

 private:
  std::unordered_map<int, size_t> index_;  // month -> position in months
};

// The first stored row of a month of an account, as the month lookup finds
// it, with its balances as text as a record reads them.
struct StoredMonth {
  std::string strKey;
  std::string strBalance;
  std::string strReconciled;
};

// The statements a rebuild repeats for each account and month.
struct RebuildStatements {
  LSQLStatement stored;
  LSQLStatement update;
  LSQLStatement later;

  explicit RebuildStatements(LDataStore* store)
      : stored(store,
               "SELECT ID, TimeStamp, Balance, BalanceReconciled, typeof(TimeStamp) = 'integer' "
               "AND typeof(Account) = 'integer' FROM MonthlyBalances WHERE Account = ?1 "
               "ORDER BY TimeStamp, rowid"),
        update(store, "UPDATE MonthlyBalances SET Balance = ?1, BalanceReconciled = ?2 WHERE ID = ?3"),
        // What a plain UPDATE of the later months would store, written only
        // where it differs.
        later(store,
              "UPDATE MonthlyBalances SET Balance = ?1, BalanceReconciled = ?2 WHERE "
              "Account = ?3 AND TimeStamp > ?4 AND (typeof(Balance) != 'integer' OR "
              "Balance != ?1 OR typeof(BalanceReconciled) != 'integer' OR "
              "BalanceReconciled != ?2)") {}
};

// Writes the planned months of an account; only rows whose stored values
// differ are written, so that the stored values end as plain writes of
// every month would leave them.
bool WritePlannedMonths(LMonthlyBalancesTable& table, RebuildStatements& statements, int account,
                        const MonthPlan& plan) {
  // The account's rows; a TimeStamp or Account not stored as an integer
  // (never written so by the program) takes the record path for every month.
  std::map<int, StoredMonth> stored;
  bool plain = true;
  LSQLStatement& rows = statements.stored;
  rows.Reset();
  rows.BindInt64(1, account);
  while (rows.Step()) {
    if (rows.GetInt64(4, 0) == 0) {
      plain = false;
      continue;
    }
    stored.emplace(static_cast<int>(rows.GetInt64(1, 0)),
                   StoredMonth{rows.GetText(0), rows.GetText(2), rows.GetText(3)});
  }
  if (rows.Failed()) return false;

  for (const MonthTotal& month : plan.months) {
    if (!plain) {
      if (!table.WriteMonth(month.nMonth, account, month.nBalance, month.nReconciled)) return false;
      continue;
    }
    const int year = month.nMonth / 12, monthOfYear = month.nMonth % 12 + 1;
    const auto found = stored.find(month.nMonth);
    if (found == stored.end()) {
      if (!table.AddRow(year, monthOfYear, account, month.nBalance, month.nReconciled)) return false;
      continue;
    }
    char balanceText[kShortTextSize], reconciledText[kShortTextSize];
    SNPrintf(balanceText, sizeof balanceText, "%lld", static_cast<long long>(month.nBalance));
    SNPrintf(reconciledText, sizeof reconciledText, "%lld", static_cast<long long>(month.nReconciled));
    if (found->second.strBalance == balanceText && found->second.strReconciled == reconciledText) continue;
    LSQLStatement& update = statements.update;
    update.Reset();
    update.BindText(1, balanceText);
    update.BindText(2, reconciledText);
    update.BindText(3, found->second.strKey.c_str());
    if (!update.Run()) return false;
  }
  return true;
}

// Writes the planned months of an account and gives the months after
// `last` the final balances.
bool ApplyPlan(LMonthlyBalancesTable& table, RebuildStatements& statements, int account, const MonthPlan& plan,
               int last, int64_t balance, int64_t reconciled) {
  if (!WritePlannedMonths(table, statements, account, plan)) return false;
  LSQLStatement& later = statements.later;
  later.Reset();
  later.BindInt64(1, balance);
  later.BindInt64(2, reconciled);
  later.BindInt64(3, account);
  later.BindInt64(4, last);
  return later.Run();
}

// The sums of one month of an account's live transactions.
struct MonthSums {
  int64_t nAmounts = 0;
  int64_t nReconciled = 0;
  bool bCounted = false;  // the month has a transaction that is not void
  int64_t nRows = 0;      // its live transactions, void ones included
};

// What one scan of the Transactions table gathers about an account.
struct AccountScan {
  bool bPlain = true;        // every live transaction has a plain date
  std::string strFirstDate;  // its earliest date
  std::map<int, MonthSums> months;
};

// The MonthlyCounts row of an account whose counts are not kept (a live
// transaction of it has a date that is not plain).
constexpr int kUncountedMonth = -1;

// The live transactions of each month of an account, void ones included,
// as a walk over its rows finds them.
class MonthCounts {
 public:
  std::map<int, int64_t> rows;  // month -> transactions
  bool bPlain = true;           // every date seen was a plain one

  void Add(const char* date) {
    int month = 0;
    if (!PlainDateMonth(date, &month)) {
      bPlain = false;
      return;
    }
    // A walk in date order finds the month of the row before.
    if (!pLast || month != nLast) {
      pLast = &rows[month];
      nLast = month;
    }
    ++*pLast;
  }
  // Adds `count` transactions of the month at once.
  void AddMonth(int month, int64_t count) {
    rows[month] += count;
    pLast = nullptr;
  }

 private:
  int64_t* pLast = nullptr;  // the count of month nLast in rows
  int nLast = 0;
};

// Makes the account's MonthlyCounts rows of the months from `from` through
// `through` those of `counts` (month -> transactions), writing nothing when
// they are already: a rebuild of a current cache writes no page.
bool ReplaceMonthCounts(LDataStore* store, int64_t account, int from, const std::map<int, int64_t>& counts,
                        int through = INT_MAX) {
  {
    LSQLStatement stored(store,
                         "SELECT TimeStamp, TransactionCount FROM MonthlyCounts WHERE Account = ?1 AND "
                         "TimeStamp >= ?2 AND TimeStamp <= ?3 ORDER BY TimeStamp");
    stored.BindInt64(1, account);
    stored.BindInt64(2, from);
    stored.BindInt64(3, through);
    auto wanted = counts.begin();
    bool same = true;
    while (same && stored.Step()) {
      same =
          wanted != counts.end() && stored.GetInt64(0, 0) == wanted->first && stored.GetInt64(1, -1) == wanted->second;
      if (same) ++wanted;
    }
    if (stored.Failed()) return false;
    if (same && wanted == counts.end()) return true;
  }
  LSQLStatement clear(store, "DELETE FROM MonthlyCounts WHERE Account = ?1 AND TimeStamp >= ?2 AND TimeStamp <= ?3");
  clear.BindInt64(1, account);
  clear.BindInt64(2, from);
  clear.BindInt64(3, through);
  if (!clear.Run()) return false;
  LSQLStatement add(store, "INSERT INTO MonthlyCounts (Account, TimeStamp, TransactionCount) VALUES (?1, ?2, ?3)");
  for (const auto& [month, count] : counts) {
    add.Reset();
    add.BindInt64(1, account);
    add.BindInt64(2, month);
    add.BindInt64(3, count);
    if (!add.Run()) return false;
  }
  return true;
}

// Writes the account's counts of the months from `from` on (the rows of
// earlier months kept), or, when a date seen was not plain, makes the row
// of kUncountedMonth its only one. That row stays through the rebuilds of
// the account: only a rebuild of every account, which sees every row,
// drops it.
bool WriteMonthCounts(LDataStore* store, int64_t account, int from, const MonthCounts& counts) {
  if (!counts.bPlain) return ReplaceMonthCounts(store, account, kUncountedMonth, {{kUncountedMonth, 0}});
  return ReplaceMonthCounts(store, account, from, counts.rows);
}

}  // namespace

namespace {

// A walk over an account's live transactions in date order from the start
// of a month: the balances of each month it passes, and its counts.
struct MonthWalk {
  MonthPlan plan;
  // A date the writer gave that is not plain may lie outside the walk.
  MonthCounts counts;
  int nCurrent = 0;  // the month of the last row summed (the first month before any)
  int64_t nBalance = 0;
  int64_t nReconciled = 0;
};

// What a walk reads of each row, and the rows of its range (?1 the account,
// ?2 the first date, ?3 the end, included or, when `endExcluded`, not).
constexpr const char* kWalkColumns = "SELECT TransactionDate, Amount, Void, Reconciled FROM Transactions";
const char* WalkRange(bool endExcluded) {
  return endExcluded ? "Account = ?1 AND TransactionDate >= DATE(?2) AND TransactionDate < DATE(?3) AND Deleted = 0"
                     : "Account = ?1 AND TransactionDate >= DATE(?2) AND TransactionDate <= DATE(?3) AND Deleted = 0";
}

// The same walk as WalkMonths over a range that is a large part of the
// table, its rows read in the order they are stored and summed by month,
// then the months taken in order. The sums wrap as the walk's do, so their
// order does not change them. Empty when the walk must go by date: the
// range is a small part of the table, or a row's date is not plain (the
// walk's month of such a row depends on the rows around it); walk is then
// untouched. False when a read failed.
std::optional<bool> WalkMonthsInStoredOrder(LDataStore* store, int account, bool asset, const char* start,
                                            const char* end, bool endExcluded, MonthWalk* walk) {
  if (!IsShareOfTransactions(store, account, start, end, kStoredOrderReadParts)) return std::nullopt;
  std::map<int, MonthSums> months;
  LSQLStatement rows(store, StringPrintf("%s NOT INDEXED WHERE %s", kWalkColumns, WalkRange(endExcluded)).c_str());
  rows.BindInt64(1, account);
  rows.BindText(2, start);
  rows.BindText(3, end);
  while (rows.Step()) {
    int month = 0;
    if (!PlainDateMonth(rows.GetText(0), &month)) return std::nullopt;
    MonthSums& sums = months[month];
    ++sums.nRows;
    if (rows.GetInt64(2, 0) != 0) continue;  // void: counted, not summed
    const int64_t amount = SignedAmount(asset, rows.GetInt64(1, 0));
    sums.bCounted = true;
    sums.nAmounts = AddAmounts(sums.nAmounts, amount);
    if (rows.GetInt64(3, 0) != 0) sums.nReconciled = AddAmounts(sums.nReconciled, amount);
  }
  if (rows.Failed()) return false;
  int& current = walk->nCurrent;
  for (const auto& [month, sums] : months) {
    walk->counts.AddMonth(month, sums.nRows);
    if (!sums.bCounted) continue;
    if (month != current) {
      for (; current < month; ++current) walk->plan.Write(current, walk->nBalance, walk->nReconciled);
      current = month;
    }
    walk->nBalance = AddAmounts(walk->nBalance, sums.nAmounts);
    walk->nReconciled = AddAmounts(walk->nReconciled, sums.nReconciled);
  }
  return true;
}

// Walks the account's live transactions dated from `start` (the first day
// of walk->nCurrent, whose opening balances walk holds) to `end`, included,
// or, when `endExcluded`, up to it; false when the read failed (the walk
// has then summed only part of the rows).
bool WalkMonths(LDataStore* store, int account, bool asset, const char* start, const char* end, bool endExcluded,
                MonthWalk* walk) {
  if (const std::optional<bool> walked = WalkMonthsInStoredOrder(store, account, asset, start, end, endExcluded, walk))
    return *walked;
  // Date order is all the walk needs: rows of one date fall in one month.
  LSQLStatement rows(
      store, StringPrintf("%s WHERE %s ORDER BY TransactionDate", kWalkColumns, WalkRange(endExcluded)).c_str());
  rows.BindInt64(1, account);
  rows.BindText(2, start);
  rows.BindText(3, end);
  int& current = walk->nCurrent;
  while (rows.Step()) {
    walk->counts.Add(rows.GetText(0));
    if (rows.GetInt64(2, 0) != 0) continue;
    int month = current;
    if (DateMonth(rows.GetText(0), &month) && month != current) {
      for (; current < month; ++current) walk->plan.Write(current, walk->nBalance, walk->nReconciled);
      current = month;
    }
    const int64_t amount = SignedAmount(asset, rows.GetInt64(1, 0));
    walk->nBalance = AddAmounts(walk->nBalance, amount);
    if (rows.GetInt64(3, 0) != 0) walk->nReconciled = AddAmounts(walk->nReconciled, amount);
  }
  return !rows.Failed();
}

// Whether the account is an asset account (LAccountsTable::IsAssetAccount).
bool AccountIsAsset(LDataStore* store, int account) {
  char accountKey[kShortTextSize];
  KeyText(account, accountKey);
  return LAccountsTable(store).IsAssetAccount(accountKey);
}

}  // namespace

bool LMonthlyBalancesTable::Rebuild(int account, const char* fromDate) {
  time_t t = 0;
  ParseDateTime(&t, fromDate, "00:00:00");
  MonthWalk walk;
  if (!TimeMonth(t, &walk.nCurrent)) return false;
  const int firstMonth = walk.nCurrent;

  // One transaction: the rows change together, and quickly. Nothing is
  // kept when a read failed on the way.
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;
  const uint64_t failures = pStore->nReadFailures;
  if (!GetOpeningBalance(account, t, &walk.nBalance, &walk.nReconciled)) return false;

  char start[kShortTextSize], end[kShortTextSize];
  FormatMonthStart(firstMonth, start);
  LTransactionsTable transactions(pStore);
  if (!transactions.GetLastTransactionDate(account, end)) FormatDate(time(nullptr), end);
  int givenMonth = 0;
  if (!PlainDateMonth(fromDate, &givenMonth)) walk.counts.bPlain = false;
  if (!WalkMonths(pStore, account, AccountIsAsset(pStore, account), start, end, false, &walk)) return false;
  walk.plan.Write(walk.nCurrent, walk.nBalance, walk.nReconciled);
  // A row after the last date is one whose date is not plain (the last
  // date is read as a plain one).
  LSQLStatement after(pStore,
                      "SELECT 1 FROM Transactions WHERE Account = ?1 AND Deleted = 0 AND "
                      "TransactionDate > DATE(?2) LIMIT 1");
  after.BindInt64(1, account);
  after.BindText(2, end);
  if (after.Step()) walk.counts.bPlain = false;
  if (after.Failed()) return false;
  RebuildStatements statements(pStore);
  // No counted transaction lies after the last month written: rows of later
  // months, left from before a transaction moved or went, hold its balance.
  return ApplyPlan(*this, statements, account, walk.plan, walk.nCurrent, walk.nBalance, walk.nReconciled) &&
         WriteMonthCounts(pStore, account, firstMonth, walk.counts) && pStore->nReadFailures == failures &&
         transaction.Commit();
}

namespace {

// The bounds a stored balance must keep for the sum with `change` to stay
// within 64 bits, as the walk's wrapping sums do.
void ShiftBounds(int64_t change, int64_t* low, int64_t* high) {
  *low = change < 0 ? INT64_MIN - change : INT64_MIN;
  *high = change > 0 ? INT64_MAX - change : INT64_MAX;
}

}  // namespace

bool LMonthlyBalancesTable::RebuildMonths(int account, const char* firstDate, const char* lastDate) {
  MonthWalk walk;
  int last = 0;
  if (!PlainDateMonth(firstDate, &walk.nCurrent) || !PlainDateMonth(lastDate, &last) || last < walk.nCurrent)
    return Rebuild(account, firstDate);
  const int first = walk.nCurrent;

  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;
  const uint64_t failures = pStore->nReadFailures;
  // The whole rebuild is as short when no transaction lies after the last
  // month, and the only way when the counts are not kept or that month's
  // stored row is not one plain row of integers.
  const auto wholeRebuild = [&] { return Rebuild(account, firstDate) && transaction.Commit(); };
  char end[kShortTextSize];
  int lastOfAccount = 0;
  LTransactionsTable transactions(pStore);
  if (!transactions.GetLastTransactionDate(account, end) || !PlainDateMonth(end, &lastOfAccount) ||
      lastOfAccount <= last)
    return wholeRebuild();
  LSQLStatement uncounted(pStore, "SELECT 1 FROM MonthlyCounts WHERE Account = ?1 AND TimeStamp = ?2");
  uncounted.BindInt64(1, account);
  uncounted.BindInt64(2, kUncountedMonth);
  if (uncounted.Step() || uncounted.Failed()) return wholeRebuild();
  LSQLStatement kept(pStore,
                     "SELECT Balance, BalanceReconciled, typeof(Balance) = 'integer' AND typeof(BalanceReconciled) "
                     "= 'integer' AND typeof(TimeStamp) = 'integer' FROM MonthlyBalances WHERE Account = ?1 AND "
                     "TimeStamp = ?2");
  kept.BindInt64(1, account);
  kept.BindInt64(2, last);
  if (!kept.Step() || kept.GetInt64(2, 0) == 0) return wholeRebuild();
  const int64_t keptBalance = kept.GetInt64(0, 0), keptReconciled = kept.GetInt64(1, 0);
  if (kept.Step() || kept.Failed()) return wholeRebuild();

  // The months from the first through the last, walked from their rows.
  time_t t = 0;
  char start[kShortTextSize], after[kShortTextSize];
  FormatMonthStart(first, start);
  FormatMonthStart(last + 1, after);
  ParseDateTime(&t, start, "00:00:00");
  if (!GetOpeningBalance(account, t, &walk.nBalance, &walk.nReconciled)) return false;
  if (!WalkMonths(pStore, account, AccountIsAsset(pStore, account), start, after, true, &walk)) return false;
  if (!walk.counts.bPlain) return wholeRebuild();
  for (; walk.nCurrent < last; ++walk.nCurrent) walk.plan.Write(walk.nCurrent, walk.nBalance, walk.nReconciled);
  walk.plan.Write(last, walk.nBalance, walk.nReconciled);

  // Every later month moves by the change of the last month's end, which
  // each of its rows must hold as a plain integer without leaving 64 bits.
  const int64_t change = AddAmounts(walk.nBalance, NegateAmount(keptBalance));
  const int64_t reconciledChange = AddAmounts(walk.nReconciled, NegateAmount(keptReconciled));
  if (change != 0 || reconciledChange != 0) {
    int64_t bounds[4];
    ShiftBounds(change, &bounds[0], &bounds[1]);
    ShiftBounds(reconciledChange, &bounds[2], &bounds[3]);
    LSQLStatement unfit(pStore,
                        "SELECT 1 FROM MonthlyBalances WHERE Account = ?1 AND TimeStamp > ?2 AND NOT "
                        "(typeof(TimeStamp) = 'integer' AND typeof(Balance) = 'integer' AND "
                        "typeof(BalanceReconciled) = 'integer' AND Balance BETWEEN ?3 AND ?4 AND "
                        "BalanceReconciled BETWEEN ?5 AND ?6) LIMIT 1");
    unfit.BindInt64(1, account);
    unfit.BindInt64(2, last);
    for (int i = 0; i < 4; ++i) unfit.BindInt64(3 + i, bounds[i]);
    if (unfit.Step() || unfit.Failed()) return wholeRebuild();
  }
  RebuildStatements statements(pStore);
  if (!WritePlannedMonths(*this, statements, account, walk.plan)) return false;
  if (change != 0 || reconciledChange != 0) {
    LSQLStatement shift(pStore,
                        "UPDATE MonthlyBalances SET Balance = Balance + ?1, BalanceReconciled = "
                        "BalanceReconciled + ?2 WHERE Account = ?3 AND TimeStamp > ?4");
    shift.BindInt64(1, change);
    shift.BindInt64(2, reconciledChange);
    shift.BindInt64(3, account);
    shift.BindInt64(4, last);
    if (!shift.Run()) return false;
  }
  return ReplaceMonthCounts(pStore, account, first, walk.counts.rows, last) && pStore->nReadFailures == failures &&
         transaction.Commit();
}

bool RebuildAllMonthlyBalances(LDataStore* store) {
  LSQLWriteTransaction transaction(store);
  if (!transaction.IsActive()) return false;
  const uint64_t failures = store->nReadFailures;
  struct LiveAccount {
    int nId;
    int64_t nStartingBalance;
  };
  std::vector<LiveAccount> live;
  {
    LAccountsTable accounts(store);
    LTransaction account;
    LRecordCursor cursor(&accounts.table, account);
    while (account.pStore) {
      if (!account.GetBool("Deleted", true))
        live.push_back({static_cast<int>(ParseInt64(account.szKey)), account.GetInt64("AcctStartingBal", 0)});
      cursor.Next(account);
    }
    if (cursor.query.Failed()) return false;
  }

  // One scan of the table gathers every account's month sums. An account
  // with a date that is not plain, or a row whose account is not stored as
  // an integer, is rebuilt the long way, which handles every text the way
  // a single account's rebuild does.
  std::unordered_map<int64_t, AccountScan> scans;
  bool scanned = true;
  {
    LSQLStatement rows(store,
                       "SELECT Account, TransactionDate, Amount, Void, Reconciled FROM "
                       "Transactions WHERE Deleted = 0");
    while (rows.Step()) {
      if (rows.GetType(0) != kSQLiteInteger) {
        scanned = false;
        continue;
      }
      AccountScan& scan = scans[rows.GetInt64(0, 0)];
      const char* date = rows.GetText(1);
      int month = 0;
      if (!scan.bPlain || !PlainDateMonth(date, &month)) {
        scan.bPlain = false;
        continue;
      }
      if (scan.strFirstDate.empty() || std::strcmp(date, scan.strFirstDate.c_str()) < 0) scan.strFirstDate = date;
      MonthSums& sums = scan.months[month];
      ++sums.nRows;
      if (rows.GetInt64(3, 0) != 0) continue;  // void: it only opens the month
      const int64_t amount = rows.GetInt64(2, 0);
      sums.bCounted = true;
      sums.nAmounts = AddAmounts(sums.nAmounts, amount);
      if (rows.GetInt64(4, 0) != 0) sums.nReconciled = AddAmounts(sums.nReconciled, amount);
    }
    if (rows.Failed()) return false;
  }

  LTransactionsTable transactions(store);
  LMonthlyBalancesTable months(store);
  LAccountsTable accounts(store);
  RebuildStatements statements(store);
  for (const LiveAccount& account : live) {
    const auto found = scans.find(account.nId);
    if (scanned && found == scans.end()) continue;  // no live transaction
    const AccountScan* scan = scanned && found->second.bPlain ? &found->second : nullptr;
    // The rebuild from the first date opens with the starting balance when
    // that date's month is the month the time conversion gives.
    int current = 0, firstMonth = -1;
    if (scan) {
      time_t t = 0;
      ParseDateTime(&t, scan->strFirstDate.c_str(), "00:00:00");
      if (!TimeMonth(t, &current)) return false;
      PlainDateMonth(scan->strFirstDate.c_str(), &firstMonth);
    }
    if (!scan || current != firstMonth) {
      char first[kShortTextSize];
      if (transactions.GetFirstTransactionDate(account.nId, first) && !months.Rebuild(account.nId, first)) return false;
      continue;
    }
    char accountKey[kShortTextSize];
    KeyText(account.nId, accountKey);
    const bool asset = accounts.IsAssetAccount(accountKey);
    int64_t balance = account.nStartingBalance, reconciled = account.nStartingBalance;
    MonthPlan plan;
    for (const auto& [month, sums] : scan->months) {
      if (!sums.bCounted) continue;
      for (; current < month; ++current) plan.Write(current, balance, reconciled);
      balance = AddAmounts(balance, SignedAmount(asset, sums.nAmounts));
      reconciled = AddAmounts(reconciled, SignedAmount(asset, sums.nReconciled));
    }
    plan.Write(current, balance, reconciled);
    if (!ApplyPlan(months, statements, account.nId, plan, current, balance, reconciled)) return false;
  }
  // The counts of every account with live transactions, deleted ones too,
  // from the same scan; an account without any has none.
  for (const auto& [account, scan] : scans) {
    MonthCounts counts;
    counts.bPlain = scan.bPlain;
    for (const auto& [month, sums] : scan.months) counts.rows.emplace(month, sums.nRows);
    if (!WriteMonthCounts(store, account, kUncountedMonth, counts)) return false;
  }
  {
    std::vector<int64_t> gone;
    LSQLStatement counted(store, "SELECT DISTINCT Account FROM MonthlyCounts");
    while (counted.Step())
      if (scans.find(counted.GetInt64(0, 0)) == scans.end()) gone.push_back(counted.GetInt64(0, 0));
    if (counted.Failed()) return false;
    for (int64_t account : gone)
      if (!ReplaceMonthCounts(store, account, kUncountedMonth, {})) return false;
  }
  return store->nReadFailures == failures && transaction.Commit();
}

// ---- The count of a period's transactions ----

int64_t CountTransactionsOfPeriod(LDataStore* store, int account, const char* from, const char* to, bool cacheCurrent) {
  char accountKey[kShortTextSize];
  KeyText(account, accountKey);
  // The rows of the account dated from `low` to `high`, both included.
  auto rows = [&](const char* low, const char* high) {
    return QueryFirstInt64Bound(store,
                                "SELECT COUNT(*) FROM Transactions WHERE Account = ?1 AND Deleted = 0 AND "
                                "TransactionDate >= DATE(?2) AND TransactionDate <= DATE(?3)",
                                {accountKey, low, high}, -1);
  };
  // The months whole in the period: from the first day of the first to the
  // last day of the last.
  int first = 0, last = 0;
  if (!cacheCurrent || !PlainDateMonth(from, &first) || !PlainDateMonth(to, &last)) return rows(from, to);
  if (std::strcmp(from + 8, "01") != 0) ++first;
  if (std::atoi(to + 8) != DaysInMonth(last / 12, last % 12 + 1)) --last;
  if (first > last) return rows(from, to);
  char firstText[kShortTextSize], lastText[kShortTextSize];
  KeyText(first, firstText);
  KeyText(last, lastText);
  // A month without a row has no transaction; an account with the row of
  // kUncountedMonth (-1) is counted from its rows.
  const int64_t whole = QueryFirstInt64Bound(store,
                                             "SELECT CASE WHEN EXISTS (SELECT 1 FROM MonthlyCounts WHERE "
                                             "Account = ?1 AND TimeStamp = -1) THEN -1 ELSE (SELECT "
                                             "IFNULL(SUM(TransactionCount), 0) FROM MonthlyCounts WHERE "
                                             "Account = ?1 AND TimeStamp BETWEEN ?2 AND ?3) END",
                                             {accountKey, firstText, lastText}, -1);
  if (whole < 0) return rows(from, to);
  // The days before the first month and after the last; a plain date
  // before the period's first day, or after its last, names none.
  char dayBefore[kShortTextSize], dayAfter[kShortTextSize];
  const int before = first - 1, after = last + 1;
  SNPrintf(dayBefore, sizeof dayBefore, "%.4d-%.2d-%.2d", before / 12, before % 12 + 1,
           DaysInMonth(before / 12, before % 12 + 1));
  FormatMonthStart(after, dayAfter);
  const int64_t head = std::strcmp(from, dayBefore) <= 0 ? rows(from, dayBefore) : 0;
  const int64_t tail = std::strcmp(dayAfter, to) <= 0 ? rows(dayAfter, to) : 0;
  return head < 0 || tail < 0 ? -1 : whole + head + tail;
}

// ---- The month cache's mark ----

namespace {

constexpr char kMonthCacheMark[] = "MBCURRENT";
// Follows the counter in the mark: the tables the mark vouches for. A mark
// without it was written by a version that kept no MonthlyCounts, and
// another version does not take this one's as its own: either way the
// cache is rebuilt.
constexpr char kMonthCacheTables[] = "counts";

// The mark of the counter.
void FormatMark(uint32_t counter, char out[kShortTextSize]) {
  SNPrintf(out, kShortTextSize, "%u %s", counter, kMonthCacheTables);
}

// The file's change counter (bytes 24 to 27 of the header, big-endian),
// read through the connection's own file handle: a second descriptor of the
// file would drop the connection's locks when closed. The caller holds a
// lock, so no commit moves it meanwhile. False for a file in WAL mode (header
// bytes 18 and 19 are 2).
bool ReadChangeCounter(LDataStore* store, uint32_t* counter) {
  sqlite3_file* file = nullptr;
  if (!store->hDb || sqlite3_file_control(store->hDb, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
      !file->pMethods)
    return false;
  unsigned char header[28];
  if (file->pMethods->xRead(file, header, sizeof header, 0) != SQLITE_OK) return false;
  if (header[18] != 1 || header[19] != 1) return false;
  *counter =
      (uint32_t{header[24]} << 24) | (uint32_t{header[25]} << 16) | (uint32_t{header[26]} << 8) | uint32_t{header[27]};
  return true;
}

}  // namespace

bool MonthlyBalancesMarkedCurrent(LDataStore* store) {
  if (!store || !store->hDb) return false;
  // A read transaction's shared lock keeps any writer from committing
  // between the two reads, so the counter stays where it is. It ends with a
  // commit that writes nothing: the connection's change stamp stays as it
  // was (a rolled-back write would count as an undone change, and the main
  // window would read the book again for nothing). Inside the caller's
  // transaction its lock does the same.
  const bool own = sqlite3_get_autocommit(store->hDb) != 0;
  if (own && !store->ExecKept("BEGIN")) return false;
  char mark[kShortTextSize];
  LVariablesTable(store).GetValue(kMonthCacheMark, "", mark);
  uint32_t counter = 0;
  const bool read = mark[0] && ReadChangeCounter(store, &counter);
  if (own && !store->ExecKept("COMMIT")) store->ExecKept("ROLLBACK");
  if (!read) return false;
  char now[kShortTextSize];
  FormatMark(counter, now);
  return std::strcmp(mark, now) == 0;
}

bool MarkMonthlyBalancesCurrent(LDataStore* store) {
  LSQLWriteTransaction transaction(store);
  uint32_t counter = 0;
  if (!transaction.IsActive() || !ReadChangeCounter(store, &counter)) return false;
  // The commit moves the counter by one. Should it move otherwise, the
  // mark does not match and the next start rebuilds: never a stale cache.
  char mark[kShortTextSize];
  FormatMark(static_cast<uint32_t>(counter + 1), mark);
  // A mark that already reads so (a copied file's) would not be written
  // again, and a commit that writes nothing leaves the counter: cleared
  // first, it is written and the commit moves the counter.
  LVariablesTable variables(store);
  char stored[kShortTextSize];
  variables.GetValue(kMonthCacheMark, "", stored);
  if (std::strcmp(stored, mark) == 0 && !variables.SetValue(kMonthCacheMark, "")) return false;
  return variables.SetValue(kMonthCacheMark, mark) && transaction.Commit();
}

bool RebuildMonthlyBalancesWhenStale(LDataStore* store) {
  if (MonthlyBalancesMarkedCurrent(store)) return true;
  return RebuildAllMonthlyBalances(store) && MarkMonthlyBalancesCurrent(store);
}

void LMonthlyBalancesWatch::Opened(LDataStore* store) {
  bCurrent = store && store->hDb && MonthlyBalancesMarkedCurrent(store);
  nVersion = bCurrent ? store->ChangeStamp().nVersion : -1;
}

void LMonthlyBalancesWatch::Closing(LDataStore* store) {
  // A mark that still matches the file is left as it is: a session that
  // wrote nothing closes without a write.
  if (bCurrent && store && store->hDb && store->ChangeStamp().nVersion == nVersion &&
      !MonthlyBalancesMarkedCurrent(store))
    MarkMonthlyBalancesCurrent(store);
  bCurrent = false;
}

// ---- The rebuild at start ----

void RebuildMonthlyBalancesAtStart() {
  LProfile profile;
  if (!profile.OpenDatabase("Pursewell")) return;
  // A book with a password is not written before someone has logged in:
  // the main window rebuilds its month cache after the login.
  if (HasStoredPassword(profile.pStore)) return;
  RebuildMonthlyBalancesWhenStale(profile.pStore);
}
