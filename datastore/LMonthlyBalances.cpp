// Account balances and the MonthlyBalances cache: the queries on
// transaction dates, the asset/liability rule, the range cursors, the
// rebuild of an account's months, the balance at a transaction, the current
// balance of each account, and the transaction writers that keep the cache
// current.
//
// Amounts are 64-bit integers in minor units and are summed as such; the
// sums wrap instead of overflowing, so that even a damaged file cannot make
// them undefined.
#include <sqlite3.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "datastore/LTableColumns.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"

namespace {

// The earliest date of the investment cash balance.
constexpr const char* kFirstInvestmentDate = "1980-01-01";

// The amount counted with the sign of the account: as it is for an asset,
// negated for a liability.
int64_t SignedAmount(bool asset, int64_t amount) { return asset ? amount : NegateAmount(amount); }

// A month as year * 12 + month - 1 (the TimeStamp of MonthlyBalances).
int MonthIndex(int year, int month) { return year * 12 + month - 1; }

// The month of a time in local time; false for a time without a local date.
bool TimeMonth(time_t t, int* index) {
  struct tm local {};
  if (!localtime_r(&t, &local)) return false;
  *index = MonthIndex(local.tm_year + 1900, local.tm_mon + 1);
  return true;
}

// The month of a plain "YYYY-MM-DD" date of a real day (from 1900 on),
// read from its digits; false for any other text.
bool PlainDateMonth(const char* date, int* index);

// The month of a date text as the date at 00:00:00 local time has it. A
// plain date is read from its digits; anything else goes through the time
// conversion, which carries days over as it does everywhere.
bool PlainDateMonth(const char* date, int* index) {
  if (!date || std::strlen(date) != 10 || date[4] != '-' || date[7] != '-') return false;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!std::isdigit(static_cast<unsigned char>(date[i]))) return false;
  const int year =
      (date[0] - '0') * 1000 + (date[1] - '0') * 100 + (date[2] - '0') * 10 + (date[3] - '0');
  const int month = (date[5] - '0') * 10 + (date[6] - '0');
  const int day = (date[8] - '0') * 10 + (date[9] - '0');
  if (year < 1900 || day < 1 || day > DaysInMonth(year, month)) return false;
  *index = MonthIndex(year, month);
  return true;
}

bool DateMonth(const char* date, int* index) {
  if (!date || !*date) return false;
  if (PlainDateMonth(date, index)) return true;
  time_t t = 0;
  ParseDateTime(&t, date, "00:00:00");
  return t != 0 && TimeMonth(t, index);
}

void FormatMonthStart(int index, char out[kShortTextSize]) {
  SNPrintf(out, kShortTextSize, "%.4d-%.2d-%.2d", index / 12, index % 12 + 1, 1);
}

// Sets the fields of a MonthlyBalances row and writes it.
bool SaveMonthRow(LTransaction& row, int year, int month, int account, int64_t balance,
                  int64_t reconciled) {
  row.SetInt("TimeStamp", MonthIndex(year, month));
  row.SetInt("Account", account);
  row.SetInt64("Balance", balance);
  row.SetInt64("BalanceReconciled", reconciled);
  return row.Save();
}

void KeyText(int key, char out[kShortTextSize]) { SNPrintf(out, kShortTextSize, "%d", key); }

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

// The same with the account as parameter 1, and the last date with the
// highest key of the account's live transactions on it.
constexpr const char* kFirstDateBoundSQL =
    "SELECT DATE(d) FROM (SELECT MIN(TransactionDate) AS d FROM Transactions WHERE "
    "Account = ?1 AND Deleted = 0)";
constexpr const char* kLastKeyBoundSQL =
    "SELECT DATE(d), (SELECT MAX(ID) FROM Transactions WHERE TransactionDate IN (SELECT "
    "MAX(TransactionDate) FROM Transactions WHERE Account = ?1 AND TransactionDate <= DATE(d) "
    "AND Deleted = 0) AND Account = ?1 AND Deleted = 0) FROM (SELECT MAX(TransactionDate) AS d "
    "FROM Transactions WHERE Account = ?1 AND Deleted = 0)";

// AcctCurrentBal of the live accounts, in one statement: the balance at an
// account's last live transaction is its latest MonthlyBalances row (the
// rows a rebuild writes end with the last transaction's month, and later
// rows repeat that balance); an account without live transactions, or
// without rows, has its starting balance.
// A balance that is already right is not written again: with no row to
// change the statement writes nothing, and no commit waits for the disk.
#define PW_STARTING_BALANCE "IFNULL(CAST(AcctStartingBal AS INTEGER), 0)"
#define PW_CURRENT_BALANCE                                                                   \
  "CASE WHEN EXISTS (SELECT 1 FROM Transactions WHERE "                                      \
  "Account = Accounts.ID AND Deleted = 0) THEN IFNULL((SELECT Balance FROM MonthlyBalances " \
  "WHERE Account = Accounts.ID ORDER BY TimeStamp DESC LIMIT 1), " PW_STARTING_BALANCE ") "   \
  "ELSE " PW_STARTING_BALANCE " END"
// An investment account's balance is its cash (LAccountBalances::
// LatestBalance), written apart.
#define PW_UPDATE_CURRENT_BALANCES                                             \
  "UPDATE Accounts SET AcctCurrentBal = " PW_CURRENT_BALANCE " WHERE Deleted = 0 " \
  "AND IFNULL(CAST(AcctType AS INTEGER), 0) != 4 AND AcctCurrentBal IS NOT " PW_CURRENT_BALANCE
constexpr const char* kUpdateAllCurrentSQL = PW_UPDATE_CURRENT_BALANCES;
constexpr const char* kUpdateOneCurrentSQL = PW_UPDATE_CURRENT_BALANCES " AND ID = ?1";
#undef PW_UPDATE_CURRENT_BALANCES
#undef PW_CURRENT_BALANCE
#undef PW_STARTING_BALANCE

// Column 0 of the first row into out; true when it is not empty.
bool QueryDate(LDataStore* store, const LString& sql, char out[kShortTextSize]) {
  QueryFirstText(store, sql.c_str(), "", out);
  return out[0] != '\0';
}

}  // namespace

// ---- Date queries ----

bool LTransactionsTable::GetFirstTransactionDate(int account, char out[kShortTextSize]) {
  return QueryDate(pStore,
                   StringPrintf(kFirstDateSQL, account),
                   out);
}

bool LTransactionsTable::GetLastTransactionDate(int account, char out[kShortTextSize]) {
  return QueryDate(pStore,
                   StringPrintf(kLastDateSQL, account),
                   out);
}

bool LTransactionsTable::GetLastTransactionIdOnOrBefore(int account, const char* date,
                                                        char out[kShortTextSize]) {
  out[0] = '\0';
  if (!date || !*date) return false;
  return QueryDate(
      pStore,
      StringPrintf("SELECT MAX(ID) from Transactions where TransactionDate in (SELECT "
                   "MAX(TransactionDate) FROM Transactions where Account = %d and "
                   "TransactionDate <= DATE('%Q') AND Deleted = 0) AND Account = %d AND Deleted = 0",
                   account, date, account),
      out);
}

bool LInvestmentsTable::GetFirstInvestmentDate(int account, char out[kShortTextSize]) {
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

// ---- Reads of the balance routines ----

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
      LSQLStatement& q =
          Prepared(account_, "SELECT Deleted, AcctType, AcctStartingBal FROM Accounts WHERE ID = ?1");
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
        LSQLStatement& row = Prepared(
            opening_,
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
    LSQLStatement& q = Prepared(transaction_, "SELECT Deleted, Account, TransactionDate FROM "
                                              "Transactions WHERE ID = ?1");
    q.BindText(1, key);
    if (!q.Step() || TextInt(q.GetText(0), 0) != 0) return 0;
    const int account = TextInt(q.GetText(1), 0);
    char date[kShortTextSize];
    CopyStringBounded(date, q.GetText(2), sizeof date);
    time_t t = 0;
    ParseDateTime(&t, date, "00:00:00");
    int month = 0;
    if (!TimeMonth(t, &month)) return 0;

    int64_t balance = 0, reconciled = 0;
    OpeningBalance(account, t, &balance, &reconciled);
    int64_t total = reconciledOnly ? reconciled : balance;
    char accountKey[kShortTextSize], start[kShortTextSize];
    KeyText(account, accountKey);
    const bool asset = IsAsset(accountKey);
    FormatMonthStart(month, start);
    const int64_t ownKey = ParseInt64(key);
    // The order of the rows does not change the sum.
    LSQLStatement& rows = Prepared(month_,
                                   "SELECT ID, Amount, TransactionDate, Void, Deleted, Reconciled "
                                   "FROM Transactions WHERE Account = ?1 AND TransactionDate >= "
                                   "DATE(?2) AND TransactionDate <= DATE(?3) AND Deleted = 0");
    rows.BindInt64(1, account);
    rows.BindText(2, start);
    rows.BindText(3, date);
    while (rows.Step()) {
      if (rows.GetInt64(3, 0) != 0 || rows.GetInt64(4, 0) != 0) continue;
      if (reconciledOnly && rows.GetInt64(5, 0) == 0) continue;
      if (std::strcmp(rows.GetText(2), date) == 0 && rows.GetInt64(0, 0) > ownKey) continue;
      total = AddAmounts(total, SignedAmount(asset, rows.GetInt64(1, 0)));
    }
    return total;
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
    if (last.Step() && last.GetText(0)[0])
      CopyStringBounded(lastKey, last.GetText(1), sizeof lastKey);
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
  std::optional<LSQLStatement> account_, type_, first_, opening_, transaction_, month_, last_;
  std::map<std::string, AccountValues> accounts_;  // by key text
  std::map<int, bool> assets_;                     // Asset by account type
};

LAccountBalances::LAccountBalances(LDataStore* store) : pReader(std::make_unique<LBalanceReader>(store)) {}

LAccountBalances::~LAccountBalances() = default;

int64_t LAccountBalances::LatestBalance(const char* accountKey) {
  int64_t balance = 0;
  pReader->LatestBalance(accountKey, &balance);
  return balance;
}

bool LAccountBalances::IsAsset(const char* accountKey) { return pReader->IsAsset(accountKey); }

// ---- Account kind ----

bool LAccountsTable::IsAssetAccount(const char* accountKey) {
  LBalanceReader reader(pStore);
  return reader.IsAsset(accountKey);
}

bool LAccountsTable::IsInvestmentAccount(const char* accountKey) {
  LTransaction account;
  return GetLiveRecord(account, accountKey) &&
         account.GetInt("AcctType", 0) == kAccountTypeInvestment;
}

// ---- Cursors ----

LTransactionRangeCursor::LTransactionRangeCursor(LDataStore* store, int account, const char* from,
                                                 const char* to, bool ascending)
    : nAccount(account), nPayAccount(-1), bAscending(ascending), pStore(store) {
  CopyStringBounded(szFrom, from, sizeof szFrom);
  CopyStringBounded(szTo, to, sizeof szTo);
  Run(StringPrintf("Account = %d ", account).c_str());
}

LTransactionRangeCursor::LTransactionRangeCursor(LDataStore* store, int account, int payee,
                                                 const char* from, const char* to, bool ascending)
    : nAccount(account), nPayAccount(payee), bAscending(ascending), pStore(store) {
  CopyStringBounded(szFrom, from, sizeof szFrom);
  CopyStringBounded(szTo, to, sizeof szTo);
  Run(account == -1 ? StringPrintf("PayAccount = %d ", payee).c_str()
                    : StringPrintf("Account = %d AND PayAccount = %d ", account, payee).c_str());
}

void LTransactionRangeCursor::Run(const char* condition) {
  query.Execute(pStore,
                StringPrintf("SELECT %s FROM Transactions WHERE %s AND TransactionDate >= "
                             "DATE('%Q') AND TransactionDate <= DATE('%Q') AND Deleted = 0 "
                             "ORDER BY %s",
                             TransactionColumnList(), condition, szFrom, szTo,
                             bAscending ? "TransactionDate, ID" : "TransactionDate DESC, ID DESC")
                    .c_str());
  bHasRow = query.nColumns != 0;
}

void LTransactionRangeCursor::Next() {
  query.Next();
  bHasRow = query.nColumns != 0;
}

LInvestmentRangeCursor::LInvestmentRangeCursor(LDataStore* store, int account, const char* from,
                                               const char* to)
    : pStore(store), nAccount(account) {
  CopyStringBounded(szFrom, from, sizeof szFrom);
  CopyStringBounded(szTo, to, sizeof szTo);
  query.Execute(store, StringPrintf("SELECT %s FROM Investments where Account = %d AND "
                                    "TransactionDate >= DATE('%Q') AND TransactionDate <= "
                                    "DATE('%Q') AND Deleted = 0 ORDER BY TransactionDate",
                                    InvestmentColumnList(), account, szFrom, szTo)
                           .c_str());
  bHasRow = query.nColumns != 0;
}

void LInvestmentRangeCursor::Next() {
  query.Next();
  bHasRow = query.nColumns != 0;
}

// ---- MonthlyBalances ----

bool LMonthlyBalancesTable::AddRow(int year, int month, int account, int64_t balance,
                                   int64_t reconciled) {
  LTransaction row;
  return StartNewRecord(row) && SaveMonthRow(row, year, month, account, balance, reconciled);
}

bool LMonthlyBalancesTable::UpdateRow(const char* key, int year, int month, int account,
                                      int64_t balance, int64_t reconciled) {
  LTransaction row;
  return table.FindByKey(row, key) && SaveMonthRow(row, year, month, account, balance, reconciled);
}

void LMonthlyBalancesTable::FindRowId(int year, int month, int account, char out[kShortTextSize]) {
  QueryDate(pStore,
            StringPrintf("SELECT ID FROM MonthlyBalances WHERE Account = %d AND TimeStamp = %d",
                         account, MonthIndex(year, month)),
            out);
}

bool LMonthlyBalancesTable::GetRow(int account, int year, int month, int64_t* balance,
                                   int64_t* reconciled) {
  LSQLQuery query(pStore, StringPrintf("SELECT Balance, BalanceReconciled FROM MonthlyBalances "
                                       "WHERE Account = %d AND TimeStamp = %d",
                                       account, MonthIndex(year, month))
                              .c_str());
  *balance = query.nColumns ? query.GetInt64(0, 0) : 0;
  *reconciled = query.nColumns ? query.GetInt64(1, 0) : 0;
  return query.nColumns != 0;
}

bool LMonthlyBalancesTable::GetOpeningBalance(int account, time_t t, int64_t* balance,
                                              int64_t* reconciled) {
  LBalanceReader reader(pStore);
  return reader.OpeningBalance(account, t, balance, reconciled);
}

bool LMonthlyBalancesTable::WriteMonth(int index, int account, int64_t balance,
                                       int64_t reconciled) {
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
        update(store,
               "UPDATE MonthlyBalances SET Balance = ?1, BalanceReconciled = ?2 WHERE ID = ?3"),
        // What a plain UPDATE of the later months would store, written only
        // where it differs.
        later(store,
              "UPDATE MonthlyBalances SET Balance = ?1, BalanceReconciled = ?2 WHERE "
              "Account = ?3 AND TimeStamp > ?4 AND (typeof(Balance) != 'integer' OR "
              "Balance != ?1 OR typeof(BalanceReconciled) != 'integer' OR "
              "BalanceReconciled != ?2)") {}
};

// Writes the planned months of an account and gives the months after
// `last` the final balances; only rows whose stored values differ are
// written, so that the stored values end as plain writes of every month
// would leave them.
bool ApplyPlan(LMonthlyBalancesTable& table, RebuildStatements& statements, int account,
               const MonthPlan& plan, int last, int64_t balance, int64_t reconciled) {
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
      if (!table.AddRow(year, monthOfYear, account, month.nBalance, month.nReconciled))
        return false;
      continue;
    }
    char balanceText[kShortTextSize], reconciledText[kShortTextSize];
    SNPrintf(balanceText, sizeof balanceText, "%lld", static_cast<long long>(month.nBalance));
    SNPrintf(reconciledText, sizeof reconciledText, "%lld",
             static_cast<long long>(month.nReconciled));
    if (found->second.strBalance == balanceText && found->second.strReconciled == reconciledText)
      continue;
    LSQLStatement& update = statements.update;
    update.Reset();
    update.BindText(1, balanceText);
    update.BindText(2, reconciledText);
    update.BindText(3, found->second.strKey.c_str());
    if (!update.Run()) return false;
  }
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
};

// What one scan of the Transactions table gathers about an account.
struct AccountScan {
  bool bPlain = true;        // every live transaction has a plain date
  std::string strFirstDate;  // its earliest date
  std::map<int, MonthSums> months;
};

}  // namespace

bool LMonthlyBalancesTable::Rebuild(int account, const char* fromDate) {
  time_t t = 0;
  ParseDateTime(&t, fromDate, "00:00:00");
  int current = 0;
  if (!TimeMonth(t, &current)) return false;

  // One transaction: the rows change together, and quickly. Nothing is
  // kept when a read failed on the way.
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;
  const uint64_t failures = pStore->nReadFailures;
  int64_t balance = 0, reconciled = 0;
  if (!GetOpeningBalance(account, t, &balance, &reconciled)) return false;

  char start[kShortTextSize], end[kShortTextSize], accountKey[kShortTextSize];
  FormatMonthStart(current, start);
  LTransactionsTable transactions(pStore);
  if (!transactions.GetLastTransactionDate(account, end)) FormatDate(time(nullptr), end);
  KeyText(account, accountKey);
  LAccountsTable accounts(pStore);
  const bool asset = accounts.IsAssetAccount(accountKey);

  // Date order is all the walk needs: rows of one date fall in one month.
  MonthPlan plan;
  LSQLStatement rows(pStore,
                     "SELECT TransactionDate, Amount, Void, Reconciled FROM Transactions WHERE "
                     "Account = ?1 AND TransactionDate >= DATE(?2) AND TransactionDate <= "
                     "DATE(?3) AND Deleted = 0 ORDER BY TransactionDate");
  rows.BindInt64(1, account);
  rows.BindText(2, start);
  rows.BindText(3, end);
  while (rows.Step()) {
    if (rows.GetInt64(2, 0) != 0) continue;
    int month = current;
    if (DateMonth(rows.GetText(0), &month) && month != current) {
      for (; current < month; ++current) plan.Write(current, balance, reconciled);
      current = month;
    }
    const int64_t amount = SignedAmount(asset, rows.GetInt64(1, 0));
    balance = AddAmounts(balance, amount);
    if (rows.GetInt64(3, 0) != 0) reconciled = AddAmounts(reconciled, amount);
  }
  // A walk cut short by an error has summed only part of the rows.
  if (rows.Failed()) return false;
  plan.Write(current, balance, reconciled);
  RebuildStatements statements(pStore);
  // No counted transaction lies after the last month written: rows of later
  // months, left from before a transaction moved or went, hold its balance.
  return ApplyPlan(*this, statements, account, plan, current, balance, reconciled) &&
         pStore->nReadFailures == failures && transaction.Commit();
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
        live.push_back({static_cast<int>(ParseInt64(account.szKey)),
                        account.GetInt64("AcctStartingBal", 0)});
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
      if (scan.strFirstDate.empty() || std::strcmp(date, scan.strFirstDate.c_str()) < 0)
        scan.strFirstDate = date;
      MonthSums& sums = scan.months[month];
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
      if (transactions.GetFirstTransactionDate(account.nId, first) &&
          !months.Rebuild(account.nId, first))
        return false;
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
    if (!ApplyPlan(months, statements, account.nId, plan, current, balance, reconciled))
      return false;
  }
  return store->nReadFailures == failures && transaction.Commit();
}

// ---- Balances ----

int64_t LTransactionsTable::GetBalanceAtTransaction(const char* key, bool reconciledOnly) {
  LBalanceReader reader(pStore);
  return reader.BalanceAt(key, reconciledOnly);
}

namespace {

// AcctCurrentBal of each live investment account (of the one key, or of
// all when it is null) becomes its cash; a balance already right is not
// written again.
bool UpdateInvestmentCurrentBalances(LDataStore* store, const char* accountKey) {
  std::vector<std::string> keys;
  {
    LSQLStatement accounts(store, accountKey ? "SELECT ID FROM Accounts WHERE Deleted = 0 AND "
                                               "IFNULL(CAST(AcctType AS INTEGER), 0) = 4 AND ID = ?1"
                                             : "SELECT ID FROM Accounts WHERE Deleted = 0 AND "
                                               "IFNULL(CAST(AcctType AS INTEGER), 0) = 4");
    if (accountKey) accounts.BindText(1, accountKey);
    while (accounts.Step()) keys.emplace_back(accounts.GetText(0));
    if (accounts.Failed()) return false;
  }
  if (keys.empty()) return true;
  LAccountBalances balances(store);
  LSQLStatement update(store, "UPDATE Accounts SET AcctCurrentBal = ?2 WHERE ID = ?1 AND AcctCurrentBal IS NOT ?2");
  for (const std::string& key : keys) {
    update.Reset();
    update.BindText(1, key.c_str());
    update.BindInt64(2, balances.LatestBalance(key.c_str()));
    if (!update.Run()) return false;
  }
  return true;
}

}  // namespace

bool LAccountsTable::UpdateCurrentBalance(const char* accountKey) {
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;
  LSQLStatement update(pStore, kUpdateOneCurrentSQL);
  update.BindText(1, accountKey);
  return update.Run() && UpdateInvestmentCurrentBalances(pStore, accountKey) && transaction.Commit();
}

bool LAccountsTable::UpdateAllCurrentBalances() {
  // Every account's balance is written, or none.
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;
  LSQLStatement update(pStore, kUpdateAllCurrentSQL);
  return update.Run() && UpdateInvestmentCurrentBalances(pStore, nullptr) && transaction.Commit();
}

namespace {

// The cash of the account's live investments from 1980-01-01 to the date.
int64_t SumInvestmentCash(LDataStore* store, int account, const char* date) {
  int64_t total = 0;
  for (LInvestmentRangeCursor rows(store, account, kFirstInvestmentDate, date); rows.bHasRow; rows.Next()) {
    if (rows.query.GetInt64(kInvestmentColumnDeleted, 0) != 0) continue;
    total = AddAmounts(total, InvestmentCash(rows.query.GetInt64(kInvestmentColumnType, -1),
                                             rows.query.GetInt64(kInvestmentColumnTotalCost, 0)));
  }
  return total;
}

}  // namespace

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
  GetLastInvestmentDate(account, last);
  return SumInvestmentCash(pStore, account, last);
}

int64_t InvestmentCash(int64_t type, int64_t totalCost) {
  return type == kInvestmentDividend ? NegateAmount(totalCost) : totalCost;
}

bool WorkOutInvestmentTotal(int type, int64_t price, int shares, int64_t commission, int64_t* total) {
  int64_t cost = 0;
  if (__builtin_mul_overflow(price, static_cast<int64_t>(shares), &cost)) return false;
  return type == kInvestmentSell ? !__builtin_sub_overflow(cost, commission, total)
                                 : !__builtin_add_overflow(cost, commission, total);
}

// ---- Transaction writers ----

LTransactionsTable::~LTransactionsTable() { delete pBalanceBatch; }

void LTransactionsTable::AddPendingBalanceUpdate(int account, const char* date) {
  if (!pBalanceBatch) return;
  for (LBalanceBatchNode* node = pBalanceBatch->lstAccounts.pHead; node; node = node->pNext) {
    if (node->nAccount != account) continue;
    if (std::strcmp(date, node->szDate) < 0) CopyStringBounded(node->szDate, date, kShortTextSize);
    return;
  }
  auto* node = new LBalanceBatchNode;
  node->nAccount = account;
  CopyStringBounded(node->szDate, date, sizeof node->szDate);
  pBalanceBatch->lstAccounts.AddHead(node);
}

bool LTransactionsTable::RefreshBalances(int account, const char* date) {
  if (pBalanceBatch) {
    AddPendingBalanceUpdate(account, date);
    return true;
  }
  // The month rows from the date on and the account's current balance, in
  // the caller's write transaction, so a deletion leaves no stale balance.
  LMonthlyBalancesTable months(pStore);
  char key[kShortTextSize];
  KeyText(account, key);
  return months.Rebuild(account, date) && LAccountsTable(pStore).UpdateCurrentBalance(key);
}

void LTransactionsTable::SetSharedColumns(LTransaction& row, const LTransactionFields& values,
                                          int64_t amount) {
  row.SetInt64("Amount", amount);
  row.SetInt("PayAccount", values.nPayee);
  row.SetDescriptionField(values.szDescription);
  row.SetString("Note", values.szNote);
  row.SetInt("Category", values.nCategory);
  row.SetString("TransactionDate", values.szDate);
  row.SetString("TransactionNumber", values.szNumber);
  row.SetInt("TaxDeductible", values.nTaxDeductible);
}

bool LTransactionsTable::InsertTransaction(char keyOut[kShortTextSize],
                                           const LTransactionFields& values) {
  keyOut[0] = '\0';
  if (values.nPayee != 0 && values.nTransferAccount != 0) return false;
  // A transfer is written whole or not at all.
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;

  LTransaction first;
  if (!StartNewRecord(first)) return false;
  first.SetInt("Account", values.nAccount);
  SetSharedColumns(first, values, values.nAmount);
  first.SetInt("ReferencedAccount", values.nTransferAccount);
  first.SetString("ReferencedID", "0");
  first.SetString("Cleared", values.bCleared ? "1" : "0");
  first.SetInt("TransactionType", values.nType);
  first.SetString("Deleted", "0");
  first.SetString("Reconciled", values.bReconciled ? "1" : "0");
  first.SetString("SplitTransaction", values.bSplit ? "1" : "0");
  if (!first.Save()) return false;

  if (values.nTransferAccount != 0) {
    LTransaction mirror;
    if (!StartNewRecord(mirror)) return false;
    mirror.SetInt("Account", values.nTransferAccount);
    SetSharedColumns(mirror, values, NegateAmount(values.nAmount));
    mirror.SetInt("ReferencedAccount", values.nAccount);
    mirror.SetString("ReferencedID", first.szKey);
    mirror.SetString("TransactionType", "0");
    mirror.SetString("Cleared", values.bCleared ? "1" : "0");
    mirror.SetString("Deleted", "0");
    mirror.SetString("Reconciled", values.bReconciled ? "1" : "0");
    if (!mirror.Save()) return false;
    first.SetString("ReferencedID", mirror.szKey);
    if (!first.Save()) return false;
  }
  if (!transaction.Commit()) return false;
  CopyStringBounded(keyOut, first.szKey, kShortTextSize);
  return true;
}

bool LTransactionsTable::SetAmount(const char* key, int64_t amount) {
  // Both rows of a transfer and the balances of both accounts change
  // together: money never appears in one account without leaving the other.
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;
  LTransaction record;
  if (!GetLiveRecord(record, key)) return false;
  record.SetInt64("Amount", amount);
  if (!record.Save()) return false;
  char date[kShortTextSize];
  record.GetString("TransactionDate", "", date);
  const int account = record.GetInt("Account", 0);

  const int mirrorId = record.GetInt("ReferencedID", 0);
  const int mirrorAccount = record.GetInt("ReferencedAccount", 0);
  if (mirrorId != 0) {
    char mirrorKey[kShortTextSize];
    KeyText(mirrorId, mirrorKey);
    LTransaction mirror;
    if (!GetLiveRecord(mirror, mirrorKey)) return false;
    mirror.SetInt64("Amount", NegateAmount(amount));
    if (!mirror.Save()) return false;
  }
  return RefreshBalances(account, date) &&
         (mirrorId == 0 || RefreshBalances(mirrorAccount, date)) && transaction.Commit();
}

bool LTransactionsTable::DeleteTransaction(const char* key) {
  LTransaction record;
  if (!GetLiveRecord(record, key) || record.GetBool("Reconciled", false)) return false;
  const int account = record.GetInt("Account", 0);
  const int transferAccount = record.GetInt("ReferencedAccount", 0);
  char date[kShortTextSize];
  record.GetString("TransactionDate", "", date);
  {
    // The transaction, its split lines and its transfer mirror go together.
    LSQLWriteTransaction transaction(pStore);
    if (!transaction.IsActive()) return false;
    if (record.GetBool("SplitTransaction", false)) {
      const LString sql =
          StringPrintf("SELECT ID FROM SplitTransactions WHERE TransactionID = '%Q'", key);
      LSplitTransactionsTable splits(pStore);
      LSQLQuery lines(pStore, sql.c_str());
      for (; lines.nColumns; lines.Next()) {
        char line[kShortTextSize];
        lines.GetText(0, "", line);
        LTransaction split;
        if (!splits.GetLiveRecord(split, line)) continue;  // deleted before
        split.SetString("Deleted", "1");
        if (!split.Save()) return false;
      }
      if (lines.Failed()) return false;
    }
    if (transferAccount != 0) {
      char mirrorKey[kShortTextSize];
      KeyText(record.GetInt("ReferencedID", 0), mirrorKey);
      LTransaction mirror;
      if (GetLiveRecord(mirror, mirrorKey)) {
        mirror.SetString("Deleted", "1");
        if (!mirror.Save()) return false;
      }
    }
    char note[kShortTextSize];
    record.GetString("Note", "", note);
    record.SetString("Deleted", "1");
    if (!record.Save()) return false;
    if (std::strcmp(note, kBalancingEntryNote) == 0) {
      char accountKey[kShortTextSize];
      KeyText(account, accountKey);
      LAccountsTable accounts(pStore);
      if (!accounts.ResetLastReconciled(accountKey)) return false;
    }
    return RefreshBalances(account, date) &&
           (transferAccount == 0 || RefreshBalances(transferAccount, date)) &&
           transaction.Commit();
  }
}

// ---- The month cache's mark ----

namespace {

constexpr char kMonthCacheMark[] = "MBCURRENT";

// The file's change counter (bytes 24 to 27 of the header, big-endian),
// read through the connection's own file handle: a second descriptor of the
// file would drop the connection's locks when closed. The caller holds a
// lock, so no commit moves it meanwhile. False for a file in WAL mode (header
// bytes 18 and 19 are 2).
bool ReadChangeCounter(LDataStore* store, uint32_t* counter) {
  sqlite3_file* file = nullptr;
  if (!store->hDb || sqlite3_file_control(store->hDb, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
      !file || !file->pMethods)
    return false;
  unsigned char header[28];
  if (file->pMethods->xRead(file, header, sizeof header, 0) != SQLITE_OK) return false;
  if (header[18] != 1 || header[19] != 1) return false;
  *counter = (uint32_t{header[24]} << 24) | (uint32_t{header[25]} << 16) | (uint32_t{header[26]} << 8) |
             uint32_t{header[27]};
  return true;
}

}  // namespace

bool MonthlyBalancesMarkedCurrent(LDataStore* store) {
  // The transaction's lock keeps writers out between the two reads; it
  // writes nothing, so the counter stays where it is.
  LSQLWriteTransaction transaction(store);
  if (!transaction.IsActive()) return false;
  char mark[kShortTextSize];
  LVariablesTable(store).GetValue(kMonthCacheMark, "", mark);
  uint32_t counter = 0;
  if (!mark[0] || !ReadChangeCounter(store, &counter)) return false;
  char now[kShortTextSize];
  SNPrintf(now, sizeof now, "%u", counter);
  return std::strcmp(mark, now) == 0;
}

bool MarkMonthlyBalancesCurrent(LDataStore* store) {
  LSQLWriteTransaction transaction(store);
  uint32_t counter = 0;
  if (!transaction.IsActive() || !ReadChangeCounter(store, &counter)) return false;
  // The commit moves the counter by one. Should it move otherwise, the
  // mark does not match and the next start rebuilds: never a stale cache.
  char mark[kShortTextSize];
  SNPrintf(mark, sizeof mark, "%u", static_cast<uint32_t>(counter + 1));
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
