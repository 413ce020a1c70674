// The reads behind the balance routines, shared by the sources of the table
// classes and the month cache (datastore/ only, not for use outside it): the
// month numbering of dates, small helpers of the balance queries, and
// LBalanceReader, whose prepared statements answer the balance at a
// transaction, an account's opening balance of a month and the latest
// balances of the side panel.
//
// Amounts are 64-bit integers in minor units and are summed as such; the
// sums wrap instead of overflowing, so that even a damaged file cannot make
// them undefined.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <string>

#include "datastore/LAccountsTable.h"
#include "datastore/LFinance.h"
#include "datastore/LInvestmentsTable.h"
#include "datastore/LTransactionsTable.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"

// The amount counted with the sign of the account: as it is for an asset,
// negated for a liability.
inline int64_t SignedAmount(bool asset, int64_t amount) { return asset ? amount : NegateAmount(amount); }

// A month as year * 12 + month - 1 (the TimeStamp of MonthlyBalances).
inline int MonthIndex(int year, int month) { return year * 12 + month - 1; }

// The month of a time in local time; false for a time without a local date.
inline bool TimeMonth(time_t t, int* index) {
  struct tm local {};
  if (!localtime_r(&t, &local)) return false;
  *index = MonthIndex(local.tm_year + 1900, local.tm_mon + 1);
  return true;
}

// The month of a plain "YYYY-MM-DD" date of a real day (from 1900 on),
// read from its digits; false for any other text.
inline bool PlainDateMonth(const char* date, int* index);

// The month of a date text as the date at 00:00:00 local time has it. A
// plain date is read from its digits; anything else goes through the time
// conversion, which carries days over as it does everywhere.
inline bool PlainDateMonth(const char* date, int* index) {
  if (!date || std::strlen(date) != 10 || date[4] != '-' || date[7] != '-') return false;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!std::isdigit(static_cast<unsigned char>(date[i]))) return false;
  const int year = (date[0] - '0') * 1000 + (date[1] - '0') * 100 + (date[2] - '0') * 10 + (date[3] - '0');
  const int month = (date[5] - '0') * 10 + (date[6] - '0');
  const int day = (date[8] - '0') * 10 + (date[9] - '0');
  if (year < 1900 || day < 1 || day > DaysInMonth(year, month)) return false;
  *index = MonthIndex(year, month);
  return true;
}

inline bool DateMonth(const char* date, int* index) {
  if (!date || !*date) return false;
  if (PlainDateMonth(date, index)) return true;
  time_t t = 0;
  ParseDateTime(&t, date, "00:00:00");
  return t != 0 && TimeMonth(t, index);
}

inline void FormatMonthStart(int index, char out[kShortTextSize]) {
  SNPrintf(out, kShortTextSize, "%.4d-%.2d-%.2d", index / 12, index % 12 + 1, 1);
}

// The same with the account as parameter 1, and the last date with the
// highest key of the account's live transactions on it.
inline constexpr const char* kFirstDateBoundSQL =
    "SELECT DATE(d) FROM (SELECT MIN(TransactionDate) AS d FROM Transactions WHERE "
    "Account = ?1 AND Deleted = 0)";
inline constexpr const char* kLastKeyBoundSQL =
    "SELECT DATE(d), (SELECT MAX(ID) FROM Transactions WHERE TransactionDate IN (SELECT "
    "MAX(TransactionDate) FROM Transactions WHERE Account = ?1 AND TransactionDate <= DATE(d) "
    "AND Deleted = 0) AND Account = ?1 AND Deleted = 0) FROM (SELECT MAX(TransactionDate) AS d "
    "FROM Transactions WHERE Account = ?1 AND Deleted = 0)";

// Column 0 of the first row into out; true when it is not empty.
inline bool QueryDate(LDataStore* store, const LString& sql, char out[kShortTextSize]) {
  QueryFirstText(store, sql.c_str(), "", out);
  return out[0] != '\0';
}

// The statements behind the balance at a transaction and the latest
// balances of the side panel, each taken on first use from the statements
// the connection keeps and held for the life of the reader.
// Values are read as the record objects read them: a number from its text
// (NULL reads as the empty text), flags as numbers.
class LBalanceReader {
 public:
  explicit LBalanceReader(LDataStore* store) : pStore(store) {}

  // The live account's AcctType and AcctStartingBal; false when it is
  // missing or deleted (an empty Deleted counts as deleted). Kept for the
  // life of the reader, which changes no account.
  bool ReadAccount(const char* accountKey, int* type, int64_t* startingBalance) {
    auto known = accounts_.find(accountKey);
    if (known == accounts_.end()) {
      LSQLStatement& q = Prepared(account_, "SELECT Deleted, AcctType, AcctStartingBal FROM Accounts WHERE ID = ?1");
      q.BindText(1, accountKey);
      AccountValues values;
      if (q.Step() && TextInt(q.GetText(0), 1) == 0) {
        values.bLive = true;
        values.nType = TextInt(q.GetText(1), 0);
        const char* start = q.GetText(2);
        values.nStartingBalance = *start ? ParseInt64(start) : 0;
      }
      const bool failed = q.Failed();
      q.Reset();
      if (failed) return false;
      known = accounts_.emplace(accountKey, values).first;
    }
    *type = known->second.nType;
    *startingBalance = known->second.nStartingBalance;
    return known->second.bLive;
  }

  // LAccountsTable::IsAssetAccount.
  bool IsAsset(const char* accountKey) {
    int type = 0;
    int64_t start = 0;
    if (!ReadAccount(accountKey, &type, &start)) return false;
    if (type == 0) type = 1;
    const auto known = assets_.find(type);
    if (known != assets_.end()) return known->second;
    char typeKey[kShortTextSize];
    KeyText(type, typeKey);
    LSQLStatement& q = Prepared(type_, "SELECT Asset FROM AccountTypes WHERE ID = ?1");
    q.BindText(1, typeKey);
    const bool asset = q.Step() && TextInt(q.GetText(0), 1) != 0;
    if (!q.Failed()) assets_.emplace(type, asset);
    return asset;
  }

  // LMonthlyBalancesTable::GetOpeningBalance.
  bool OpeningBalance(int account, time_t t, int64_t* balance, int64_t* reconciled) {
    *balance = 0;
    *reconciled = 0;
    int month = 0, firstMonth = 0;
    if (t > 0 && TimeMonth(t, &month)) {
      LSQLStatement& first = Prepared(first_, kFirstDateBoundSQL);
      first.BindInt64(1, account);
      if (first.Step() && DateMonth(first.GetText(0), &firstMonth)) {
        // The latest month before t's month, back to the first transaction's
        // month, that has a row; of several rows of one month the first.
        // Both come from the (Account, TimeStamp) index without a sort.
        LSQLStatement& row = Prepared(opening_,
                                      "SELECT Balance, BalanceReconciled FROM MonthlyBalances WHERE Account = ?1 AND "
                                      "TimeStamp = (SELECT MAX(TimeStamp) FROM MonthlyBalances WHERE Account = ?1 AND "
                                      "TimeStamp < ?2 AND TimeStamp >= ?3) ORDER BY rowid LIMIT 1");
        row.BindInt64(1, account);
        row.BindInt64(2, month);
        row.BindInt64(3, firstMonth);
        if (row.Step()) {
          *balance = row.GetInt64(0, 0);
          *reconciled = row.GetInt64(1, 0);
          return true;
        }
        if (row.Failed()) return false;
      }
    }
    char key[kShortTextSize];
    KeyText(account, key);
    int type = 0;
    int64_t start = 0;
    if (!ReadAccount(key, &type, &start)) return false;
    *balance = *reconciled = start;
    return true;
  }

  // LTransactionsTable::GetBalanceAtTransaction.
  int64_t BalanceAt(const char* key, bool reconciledOnly) {
    int account = 0;
    char date[kShortTextSize];
    return ReadTransaction(key, &account, date) ? BalanceFromMonthStart(key, account, date, reconciledOnly) : 0;
  }

  // The balance after the transaction of the key, account and date, from
  // the month cache's opening balance of its month and the month's rows up
  // to it.
  int64_t BalanceFromMonthStart(const char* key, int account, const char* date, bool reconciledOnly) {
    time_t t = 0;
    ParseDateTime(&t, date, "00:00:00");
    int month = 0;
    if (!TimeMonth(t, &month)) return 0;

    int64_t balance = 0, reconciled = 0;
    OpeningBalance(account, t, &balance, &reconciled);
    char start[kShortTextSize];
    FormatMonthStart(month, start);
    const int64_t rows = SumRowsBeside(account, start, date, date, ParseInt64(key), false, reconciledOnly);
    return AddAmounts(reconciledOnly ? reconciled : balance, rows);
  }

  // LTransactionsTable::GetBalanceAtTransactionOfCurrentCache: for a plain
  // date in the second half of its month, the month's closing balance less
  // the rows after the transaction, when the month cache holds the month's
  // balance and count; otherwise BalanceAt.
  int64_t BalanceAtFromNearerEnd(const char* key, bool reconciledOnly) {
    int account = 0;
    char date[kShortTextSize];
    if (!ReadTransaction(key, &account, date)) return 0;
    int month = 0;
    if (!PlainDateMonth(date, &month) || std::atoi(date + 8) <= 15)
      return BalanceFromMonthStart(key, account, date, reconciledOnly);
    // The month's row of each table; none while the account's dates are
    // not all plain (its counts are then kept as the one row of month -1).
    LSQLStatement& closing =
        Prepared(closing_,
                 "SELECT Balance, BalanceReconciled FROM MonthlyBalances WHERE Account = ?1 AND TimeStamp = ?2 AND "
                 "EXISTS (SELECT 1 FROM MonthlyCounts WHERE Account = ?1 AND TimeStamp = ?2) AND NOT EXISTS "
                 "(SELECT 1 FROM MonthlyCounts WHERE Account = ?1 AND TimeStamp = -1) ORDER BY rowid LIMIT 1");
    closing.BindInt64(1, account);
    closing.BindInt64(2, month);
    if (!closing.Step()) return BalanceFromMonthStart(key, account, date, reconciledOnly);
    const int64_t total = closing.GetInt64(reconciledOnly ? 1 : 0, 0);
    closing.Reset();
    char end[kShortTextSize];
    SNPrintf(end, sizeof end, "%.4d-%.2d-%.2d", month / 12, month % 12 + 1, DaysInMonth(month / 12, month % 12 + 1));
    const int64_t rows = SumRowsBeside(account, date, end, date, ParseInt64(key), true, reconciledOnly);
    return AddAmounts(total, NegateAmount(rows));
  }

  // The balance at the live account's last transaction, or its starting
  // balance without one; false for a missing or deleted account.
  bool LatestBalance(const char* accountKey, int64_t* balance) {
    int type = 0;
    *balance = 0;
    if (!ReadAccount(accountKey, &type, balance)) return false;
    const int account = static_cast<int>(ParseInt64(accountKey));
    // The last date and the last key on it, in one step.
    LSQLStatement& last = Prepared(last_, kLastKeyBoundSQL);
    last.BindInt64(1, account);
    char lastKey[kShortTextSize] = {};
    if (last.Step() && last.GetText(0)[0]) CopyStringBounded(lastKey, last.GetText(1), sizeof lastKey);
    last.Reset();
    if (lastKey[0]) *balance = BalanceAt(lastKey, false);
    // An investment account's cash: its own transactions' balance (its
    // starting balance when it has none, as the dialogs write none) with
    // the cash its investments moved.
    if (type == kAccountTypeInvestment)
      *balance = AddAmounts(*balance, LInvestmentsTable(pStore).GetInvestmentsCash(account));
    return true;
  }

 private:
  // The live transaction's account and date; false for a missing or
  // deleted one.
  bool ReadTransaction(const char* key, int* account, char date[kShortTextSize]) {
    LSQLStatement& q =
        Prepared(transaction_, "SELECT Deleted, Account, TransactionDate FROM Transactions WHERE ID = ?1");
    q.BindText(1, key);
    if (!q.Step() || TextInt(q.GetText(0), 0) != 0) return false;
    *account = TextInt(q.GetText(1), 0);
    CopyStringBounded(date, q.GetText(2), kShortTextSize);
    q.Reset();
    return true;
  }

  // The sum, with the account's sign, of its live non-void rows dated from
  // `from` to `to` (both included) that come before the transaction of
  // the date and key (on its date, the keys not above its own), or after
  // it; with reconciledOnly only reconciled amounts. The order of the rows
  // does not change the sum. One SUM picks and adds the rows inside SQLite
  // (each value read as the rows' reader reads it); only a sum past 64 bits,
  // which SQLite refuses, is added again here, wrapping as everywhere.
  int64_t SumRowsBeside(int account, const char* from, const char* to, const char* date, int64_t ownKey, bool after,
                        bool reconciledOnly) {
    char accountKey[kShortTextSize];
    KeyText(account, accountKey);
    const bool asset = IsAsset(accountKey);
    LSQLStatement& sum = Prepared(monthSum_,
                                  "SELECT SUM(CAST(Amount AS INTEGER)) FROM Transactions WHERE Account = ?1 AND "
                                  "TransactionDate >= DATE(?2) AND TransactionDate <= DATE(?3) AND Deleted = 0 AND "
                                  "CAST(IFNULL(Void, 0) AS INTEGER) = 0 AND "
                                  "(?4 = 0 OR CAST(IFNULL(Reconciled, 0) AS INTEGER) != 0) AND "
                                  "(TransactionDate != ?5 OR (CAST(IFNULL(ID, 0) AS INTEGER) > ?6) = ?7)");
    sum.BindInt64(1, account);
    sum.BindText(2, from);
    sum.BindText(3, to);
    sum.BindInt64(4, reconciledOnly ? 1 : 0);
    sum.BindText(5, date);
    sum.BindInt64(6, ownKey);
    sum.BindInt64(7, after ? 1 : 0);
    if (sum.Step()) {
      const int64_t total = sum.GetInt64(0, 0);
      sum.Reset();
      return SignedAmount(asset, total);
    }
    LSQLStatement& rows = Prepared(month_,
                                   "SELECT ID, Amount, TransactionDate, Void, Deleted, Reconciled "
                                   "FROM Transactions WHERE Account = ?1 AND TransactionDate >= "
                                   "DATE(?2) AND TransactionDate <= DATE(?3) AND Deleted = 0");
    rows.BindInt64(1, account);
    rows.BindText(2, from);
    rows.BindText(3, to);
    int64_t total = 0;
    while (rows.Step()) {
      if (rows.GetInt64(3, 0) != 0 || rows.GetInt64(4, 0) != 0) continue;
      if (reconciledOnly && rows.GetInt64(5, 0) == 0) continue;
      if (std::strcmp(rows.GetText(2), date) == 0 && (rows.GetInt64(0, 0) > ownKey) != after) continue;
      total = AddAmounts(total, SignedAmount(asset, rows.GetInt64(1, 0)));
    }
    return total;
  }

  // The statement, prepared on first use and reset for a new run.
  LSQLStatement& Prepared(std::optional<LSQLStatement>& statement, const char* sql) {
    if (!statement) statement.emplace(pStore, sql);
    statement->Reset();
    return *statement;
  }

  // A number field as a record reads it: the default for the empty text.
  static int TextInt(const char* text, int defaultValue) {
    return *text ? static_cast<int>(std::strtol(text, nullptr, 10)) : defaultValue;
  }

  // What ReadAccount read of an account.
  struct AccountValues {
    bool bLive = false;
    int nType = 0;
    int64_t nStartingBalance = 0;
  };

  LDataStore* pStore;
  std::optional<LSQLStatement> account_, type_, first_, opening_, transaction_, month_, monthSum_, last_, closing_;
  std::map<std::string, AccountValues> accounts_;  // by key text
  std::map<int, bool> assets_;                     // Asset by account type
};
