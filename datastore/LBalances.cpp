// Account balances and the MonthlyBalances cache: the queries on
// transaction dates, the asset/liability rule, the range cursors, the
// rebuild of an account's months, the balance at a transaction, the current
// balance of each account, and the transaction writers that keep the cache
// current.
//
// Amounts are 64-bit integers in minor units and are summed as such; the
// sums wrap instead of overflowing, so that even a damaged file cannot make
// them undefined.
#include <cctype>
#include <cstring>
#include <vector>

#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"

namespace {

// Positions of the "SELECT *" columns read here.
constexpr uint64_t kTransactionId = 0;
// The range cursors select every column, so these numbers must match the order of the columns in
// the table itself. A column added in front of one of them would make the sums read another field
// without any error.
constexpr uint64_t kTransactionAmount = 2;
constexpr uint64_t kTransactionDate = 9;
constexpr uint64_t kTransactionDeleted = 14;
constexpr uint64_t kTransactionVoid = 15;
constexpr uint64_t kTransactionReconciled = 17;
// Investments has its own column order: its Deleted flag is column 12, while that of Transactions
// is column 14, so the two sets cannot be exchanged.
constexpr uint64_t kInvestmentTotalCost = 11;
constexpr uint64_t kInvestmentDeleted = 12;

// The earliest date of the investment cash balance.
constexpr const char* kFirstInvestmentDate = "1980-01-01";

// The investment account type.
constexpr int kInvestmentAccountType = 4;

// The sum is formed in unsigned arithmetic, where overflow wraps by definition, while signed
// overflow would be undefined. The highest 64-bit amount plus 1 becomes the lowest one.
int64_t AddAmounts(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

// Subtracting from 0 as unsigned turns 250 into -250 and leaves the lowest 64-bit value, which has
// no positive counterpart, as it is.
int64_t NegateAmount(int64_t a) { return static_cast<int64_t>(0 - static_cast<uint64_t>(a)); }

// The amount counted with the sign of the account: as it is for an asset,
// negated for a liability.
int64_t SignedAmount(bool asset, int64_t amount) { return asset ? amount : NegateAmount(amount); }

// A month as year * 12 + month - 1 (the TimeStamp of MonthlyBalances).
int MonthIndex(int year, int month) { return year * 12 + month - 1; }

// The month of a time in local time; false for a time without a local date.
bool TimeMonth(time_t t, int* index) {
  struct tm local {};
  // On failure *index keeps the caller's value, here and in DateMonth; Rebuild relies on that for
  // a row whose date gives no month.
  if (!localtime_r(&t, &local)) return false;
  *index = MonthIndex(local.tm_year + 1900, local.tm_mon + 1);
  return true;
}

// The month of a date text as the date at 00:00:00 local time has it. A
// plain "YYYY-MM-DD" date of a real day is read from its digits; anything
// else goes through the time conversion, which carries days over as it
// does everywhere.
bool DateMonth(const char* date, int* index) {
  if (!date || !*date) return false;
  // The length is tested first, so the fixed positions read here and in the loop below lie inside
  // the text. Once plain is false, the loop reads no further character.
  bool plain = std::strlen(date) == 10 && date[4] == '-' && date[7] == '-';
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    plain = plain && std::isdigit(static_cast<unsigned char>(date[i]));
  if (plain) {
    const int year = (date[0] - '0') * 1000 + (date[1] - '0') * 100 + (date[2] - '0') * 10 +
                     (date[3] - '0');
    const int month = (date[5] - '0') * 10 + (date[6] - '0');
    const int day = (date[8] - '0') * 10 + (date[9] - '0');
    // "2026-02-30" has the plain form but fails the day test and goes on to the time conversion.
    // Carried over to 2 March it yields index 24314 (2026 * 12 + 2), not February's 24313.
    if (year >= 1900 && day >= 1 && day <= DaysInMonth(year, month)) {
      *index = MonthIndex(year, month);
      return true;
    }
  }
  time_t t = 0;
  ParseDateTime(&t, date, "00:00:00");
  // A time of 0 counts as no date. The first day of 1970 is not lost by this, since its plain form
  // was already answered from the digits above.
  return t != 0 && TimeMonth(t, index);
}

// The reverse of MonthIndex: 24323 / 12 is 2026 with remainder 11, which gives "2026-12-01".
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

// Column 0 of the first row into out; true when it is not empty.
bool QueryDate(LDataStore* store, const LString& sql, char out[kShortTextSize]) {
  // MIN and MAX return a row holding NULL when nothing matches, so an empty text stands for
  // "none". False does not tell that from a failed read; Rebuild and UpdateCurrentBalance compare
  // the store's nReadFailures for this reason.
  QueryFirstText(store, sql.c_str(), "", out);
  return out[0] != '\0';
}

}  // namespace

// ---- Date queries ----

bool LTransactionsTable::GetFirstTransactionDate(int account, char out[kShortTextSize]) {
  // DATE() brings each stored date to the same form before MIN compares them; a text it cannot
  // read becomes NULL, which MIN passes over.
  return QueryDate(pStore,
                   StringPrintf("SELECT MIN(DATE(TransactionDate)) from Transactions where "
                                "Account = %d  AND Deleted = 0",
                                account),
                   out);
}

bool LTransactionsTable::GetLastTransactionDate(int account, char out[kShortTextSize]) {
  return QueryDate(pStore,
                   StringPrintf("SELECT MAX(DATE(TransactionDate)) from Transactions where "
                                "Account = %d AND Deleted = 0",
                                account),
                   out);
}

bool LTransactionsTable::GetLastTransactionIdOnOrBefore(int account, const char* date,
                                                        char out[kShortTextSize]) {
  out[0] = '\0';
  if (!date || !*date) return false;
  // The inner query finds the account's latest live date up to the given one, the outer query the
  // highest key on that date. Keys need not follow the dates: with key 7 on 5 March and key 9 on 2
  // March the answer is 7, where MAX(ID) alone would give 9. The account is tested again outside
  // because other accounts may have rows on the same date.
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

// ---- Account kind ----

bool LAccountsTable::IsAssetAccount(const char* accountKey) {
  // False also stands for a missing or deleted account and for a type without a row in
  // AccountTypes; SignedAmount then negates the amounts as for a liability.
  LTransaction account;
  if (!GetLiveRecord(account, accountKey)) return false;
  int type = account.GetInt("AcctType", 0);
  // An account without a type is treated as one of type 1, and LBalanceReader::IsAsset applies the
  // same rule. The two must agree, or the same account would get balances of opposite sign.
  if (type == 0) type = 1;
  char typeKey[kShortTextSize];
  KeyText(type, typeKey);
  LAppTable types(pStore, "AccountTypes");
  LTransaction typeRecord;
  if (!types.table.FindByKey(typeRecord, typeKey)) return false;
  return typeRecord.GetBool("Asset", true);
}

bool LAccountsTable::IsInvestmentAccount(const char* accountKey) {
  LTransaction account;
  return GetLiveRecord(account, accountKey) &&
         account.GetInt("AcctType", 0) == kInvestmentAccountType;
}

// ---- Cursors ----

LTransactionRangeCursor::LTransactionRangeCursor(LDataStore* store, int account, const char* from,
                                                 const char* to, bool ascending)
    : nAccount(account), nPayAccount(-1), bAscending(ascending), pStore(store) {
  // The dates must be in the members before Run is called, because Run builds its query from
  // szFrom and szTo and not from the arguments.
  CopyStringBounded(szFrom, from, sizeof szFrom);
  CopyStringBounded(szTo, to, sizeof szTo);
  Run(StringPrintf("Account = %d ", account).c_str());
}

LTransactionRangeCursor::LTransactionRangeCursor(LDataStore* store, int account, int payee,
                                                 const char* from, const char* to, bool ascending)
    : nAccount(account), nPayAccount(payee), bAscending(ascending), pStore(store) {
  CopyStringBounded(szFrom, from, sizeof szFrom);
  CopyStringBounded(szTo, to, sizeof szTo);
  // An account of -1 selects the payee's transactions across all accounts; any other number
  // narrows them to that one account.
  Run(account == -1 ? StringPrintf("PayAccount = %d ", payee).c_str()
                    : StringPrintf("Account = %d AND PayAccount = %d ", account, payee).c_str());
}

// The condition goes into the SQL as it stands, so it must be built from numbers only, as both
// constructors do. Both dates are included. Sorting by ID within a date gives rows of one day a
// fixed order, and descending order reverses both columns, so the two walks are exact mirrors.
void LTransactionRangeCursor::Run(const char* condition) {
  query.Execute(pStore,
                StringPrintf("SELECT * FROM Transactions WHERE %s AND TransactionDate >= "
                             "DATE('%Q') AND TransactionDate <= DATE('%Q') AND Deleted = 0 "
                             "ORDER BY %s",
                             condition, szFrom, szTo,
                             bAscending ? "TransactionDate, ID" : "TransactionDate DESC, ID DESC")
                    .c_str());
  // No columns means no current row, whether the rows have run out or the query failed. A caller
  // whose result must be complete has to ask query.Failed() after the loop, as Rebuild does.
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
  // Rows of one date come in no fixed order here, which is enough for a sum such as that of
  // GetCashBalanceNegated but not for a running balance per row.
  query.Execute(store, StringPrintf("SELECT * FROM Investments where Account = %d AND "
                                    "TransactionDate >= DATE('%Q') AND TransactionDate <= "
                                    "DATE('%Q') AND Deleted = 0 ORDER BY TransactionDate",
                                    account, szFrom, szTo)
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

// An empty out means that the month has no row yet; WriteMonth chooses between updating and adding
// by it.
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
  // Both amounts are 0 when the row is missing, so only this result tells a stored balance of 0
  // from no row.
  return query.nColumns != 0;
}

// The balance before t's month is that of the nearest earlier month with a row, or else the
// account's starting balance. With rows for March and May, a time in June takes May's. When the
// first live transaction is itself in June, no month qualifies and the starting balance is used,
// even if rows of earlier months are still in the table. The result is only as current as those
// earlier rows.
bool LMonthlyBalancesTable::GetOpeningBalance(int account, time_t t, int64_t* balance,
                                              int64_t* reconciled) {
  *balance = 0;
  *reconciled = 0;
  LTransactionsTable transactions(pStore);
  char first[kShortTextSize];
  int month = 0, firstMonth = 0;
  if (t > 0 && TimeMonth(t, &month) && transactions.GetFirstTransactionDate(account, first) &&
      DateMonth(first, &firstMonth)) {
    // The latest month before t's month, back to the first transaction's
    // month, that has a row; of several rows of one month the first.
    LSQLQuery query(pStore, StringPrintf("SELECT Balance, BalanceReconciled FROM MonthlyBalances "
                                         "WHERE Account = %d AND TimeStamp < %d AND TimeStamp >= "
                                         "%d ORDER BY TimeStamp DESC, rowid LIMIT 1",
                                         account, month, firstMonth)
                                .c_str());
    if (query.nColumns) {
      *balance = query.GetInt64(0, 0);
      *reconciled = query.GetInt64(1, 0);
      return true;
    }
    // A failed query must not fall through to the starting balance, which would look like a valid
    // opening balance and be carried into every month written from it.
    if (query.Failed()) return false;
  }
  char key[kShortTextSize];
  KeyText(account, key);
  LAccountsTable accounts(pStore);
  LTransaction record;
  if (!accounts.GetLiveRecord(record, key)) return false;
  *balance = *reconciled = record.GetInt64("AcctStartingBal", 0);
  return true;
}

bool LMonthlyBalancesTable::WriteMonth(int index, int account, int64_t balance,
                                       int64_t reconciled) {
  const int year = index / 12, month = index % 12 + 1;
  char key[kShortTextSize];
  // Looking the row up first keeps one row for each account and month; adding without it would
  // leave several, of which the readers take just one.
  FindRowId(year, month, account, key);
  if (key[0]) return UpdateRow(key, year, month, account, balance, reconciled);
  return AddRow(year, month, account, balance, reconciled);
}

// Sums the live, non-void transactions from the month of fromDate on and writes each month's
// closing balance when the walk leaves that month. For an asset with an opening balance of 1000,
// +500 in January and -200 in March, it writes 1500 for January, 1500 for February and 1300 for
// March. Months before fromDate are taken as correct, so fromDate must not be later than the
// earliest change.
bool LMonthlyBalancesTable::Rebuild(int account, const char* fromDate) {
  time_t t = 0;
  ParseDateTime(&t, fromDate, "00:00:00");
  int current = 0;
  if (!TimeMonth(t, &current)) return false;

  // One transaction: the rows change together, and quickly. Nothing is
  // kept when a read failed on the way.
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;
  // Some helpers called below return a plain value even when their read failed, for example "no
  // date" or "not an asset". Comparing this count before the commit catches such a failure.
  const uint64_t failures = pStore->nReadFailures;
  int64_t balance = 0, reconciled = 0;
  if (!GetOpeningBalance(account, t, &balance, &reconciled)) return false;

  char start[kShortTextSize], end[kShortTextSize], accountKey[kShortTextSize];
  // The walk starts on the first of the month, not on fromDate, because the opening balance
  // reaches only to the end of the month before. For 2026-03-17 the rows from 2026-03-01 on are
  // summed again.
  FormatMonthStart(current, start);
  LTransactionsTable transactions(pStore);
  // Without a live transaction, as after the last one was deleted, the walk finds no row. The
  // starting month and any later rows then receive the opening balance, here the account's
  // starting balance.
  if (!transactions.GetLastTransactionDate(account, end)) FormatDate(time(nullptr), end);
  KeyText(account, accountKey);
  LAccountsTable accounts(pStore);
  const bool asset = accounts.IsAssetAccount(accountKey);

  char date[kShortTextSize];
  LTransactionRangeCursor rows(pStore, account, start, end, true);
  for (; rows.bHasRow; rows.Next()) {
    // A void row is skipped before its date is looked at, so it neither changes the sums nor moves
    // the walk to a new month.
    if (rows.query.GetInt64(kTransactionVoid, 0) != 0) continue;
    rows.query.GetText(kTransactionDate, "", date);
    // Preset to the current month, so that the amount of a row without a readable date still
    // counts, in the month the walk has reached.
    int month = current;
    if (DateMonth(date, &month) && month != current) {
      // The months being left are written before this row's amount is added, since it belongs to
      // the new month. Months without transactions get a row too, repeating the balance. This
      // relies on the cursor's ascending dates.
      for (; current < month; ++current)
        if (!WriteMonth(current, account, balance, reconciled)) return false;
      current = month;
    }
    const int64_t amount = SignedAmount(asset, rows.query.GetInt64(kTransactionAmount, 0));
    balance = AddAmounts(balance, amount);
    if (rows.query.GetInt64(kTransactionReconciled, 0) != 0)
      reconciled = AddAmounts(reconciled, amount);
  }
  // A walk cut short by an error has summed only part of the rows.
  if (rows.query.Failed() || !WriteMonth(current, account, balance, reconciled)) return false;
  // No counted transaction lies after the last month written: rows of later
  // months, left from before a transaction moved or went, hold its balance.
  return ExecFormattedSQL(pStore,
                          "UPDATE MonthlyBalances SET Balance = %lld, BalanceReconciled = %lld "
                          "WHERE Account = %d AND TimeStamp > %d",
                          balance, reconciled, account, current) &&
         pStore->nReadFailures == failures && transaction.Commit();
}

// Rebuilds the months of every live account from its first transaction on. One write transaction
// spans all accounts, and the first failure returns before its commit.
bool RebuildAllMonthlyBalances(LDataStore* store) {
  LSQLWriteTransaction transaction(store);
  if (!transaction.IsActive()) return false;
  const uint64_t failures = store->nReadFailures;
  // The keys are collected first and the cursor ends with the block, so no walk over the accounts
  // is open while Rebuild writes.
  std::vector<int> live;
  {
    LAccountsTable accounts(store);
    LTransaction account;
    LRecordCursor cursor(&accounts.table, account);
    while (account.pStore) {
      // With the default of true, an account whose Deleted field is empty counts as deleted and is
      // left out.
      if (!account.GetBool("Deleted", true))
        live.push_back(static_cast<int>(ParseInt64(account.szKey)));
      cursor.Next(account);
    }
    if (cursor.query.Failed()) return false;
  }
  LTransactionsTable transactions(store);
  LMonthlyBalancesTable months(store);
  for (int account : live) {
    char first[kShortTextSize];
    // An account without live transactions needs no rows: GetOpeningBalance then goes straight to
    // its starting balance.
    if (transactions.GetFirstTransactionDate(account, first) && !months.Rebuild(account, first))
      return false;
  }
  return store->nReadFailures == failures && transaction.Commit();
}

// ---- Balances ----

int64_t LTransactionsTable::GetBalanceAtTransaction(const char* key, bool reconciledOnly) {
  // The balance is the opening balance of the transaction's month plus that month's rows up to and
  // including the transaction. With an opening balance of 1000 and two rows on one day, key 7 with
  // 50 and key 9 with 20, an asset account gives 1050 at key 7 and 1070 at key 9. The cached
  // months before it must be current. A result of 0 may also mean a missing transaction.
  LTransaction record;
  if (!GetLiveRecord(record, key)) return 0;
  const int account = record.GetInt("Account", 0);
  char date[kShortTextSize];
  record.GetString("TransactionDate", "", date);
  time_t t = 0;
  ParseDateTime(&t, date, "00:00:00");
  int month = 0;
  if (!TimeMonth(t, &month)) return 0;

  LMonthlyBalancesTable months(pStore);
  int64_t balance = 0, reconciled = 0;
  months.GetOpeningBalance(account, t, &balance, &reconciled);
  int64_t total = reconciledOnly ? reconciled : balance;

  char accountKey[kShortTextSize], start[kShortTextSize], rowDate[kShortTextSize];
  KeyText(account, accountKey);
  LAccountsTable accounts(pStore);
  const bool asset = accounts.IsAssetAccount(accountKey);
  FormatMonthStart(month, start);
  const int64_t ownKey = ParseInt64(key);
  for (LTransactionRangeCursor rows(pStore, account, start, date, true); rows.bHasRow;
       rows.Next()) {
    LSQLQuery& q = rows.query;
    if (q.GetInt64(kTransactionVoid, 0) != 0 || q.GetInt64(kTransactionDeleted, 0) != 0) continue;
    if (reconciledOnly && q.GetInt64(kTransactionReconciled, 0) == 0) continue;
    q.GetText(kTransactionDate, "", rowDate);
    // Rows of the same day are ordered by key, so those entered later on that day do not count
    // yet.
    if (std::strcmp(rowDate, date) == 0 && q.GetInt64(kTransactionId, 0) > ownKey) continue;
    total = AddAmounts(total, SignedAmount(asset, q.GetInt64(kTransactionAmount, 0)));
  }
  return total;
}

bool LAccountsTable::UpdateCurrentBalance(const char* accountKey) {
  LTransaction account;
  // A missing or deleted account is no failure: UpdateAllCurrentBalances passes the key of every
  // account, deleted ones too, and would otherwise stop at the first of them.
  if (!GetLiveRecord(account, accountKey)) return true;
  const int accountNumber = static_cast<int>(ParseInt64(accountKey));
  LTransactionsTable transactions(pStore);
  char last[kShortTextSize], lastKey[kShortTextSize];
  const uint64_t failures = pStore->nReadFailures;
  // The starting balance stands when the account has no live transaction.
  int64_t balance = account.GetInt64("AcctStartingBal", 0);
  if (transactions.GetLastTransactionDate(accountNumber, last) &&
      transactions.GetLastTransactionIdOnOrBefore(accountNumber, last, lastKey))
    balance = transactions.GetBalanceAtTransaction(lastKey, false);
  // A balance from a failed read is never written.
  if (pStore->nReadFailures != failures) return false;
  account.SetInt64("AcctCurrentBal", balance);
  return account.Save();
}

bool LAccountsTable::UpdateAllCurrentBalances() {
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;
  LSQLQuery keys(pStore, "SELECT ID FROM Accounts");
  for (; keys.nColumns; keys.Next()) {
    char key[kShortTextSize];
    keys.GetText(0, "", key);
    // Leaving here skips the commit, so the accounts already updated in this run are not committed
    // without the rest.
    if (!UpdateCurrentBalance(key)) return false;
  }
  return !keys.Failed() && transaction.Commit();
}

// Adds up what the investments cost until the date and takes off the starting balance, which gives
// the cash with its sign reversed: a starting balance of 10000 and costs of 3000 give -7000 for
// 7000 in cash. Investments dated before kFirstInvestmentDate are not counted.
int64_t LInvestmentsTable::GetCashBalanceNegated(int account, const char* date) {
  int64_t total = 0;
  for (LInvestmentRangeCursor rows(pStore, account, kFirstInvestmentDate, date); rows.bHasRow;
       rows.Next()) {
    if (rows.query.GetInt64(kInvestmentDeleted, 0) != 0) continue;
    total = AddAmounts(total, rows.query.GetInt64(kInvestmentTotalCost, 0));
  }
  char key[kShortTextSize];
  KeyText(account, key);
  LAccountsTable accounts(pStore);
  LTransaction record;
  accounts.GetLiveRecord(record, key);
  return AddAmounts(total, NegateAmount(record.GetInt64("AcctStartingBal", 0)));
}

// ---- Transaction writers ----

LTransactionsTable::~LTransactionsTable() { delete pBalanceBatch; }

// Keeps one entry per account with the earliest date noted, because a rebuild from that date
// covers all later ones. Notes of 10 May, 2 March and 1 July for one account leave 2 March.
void LTransactionsTable::AddPendingBalanceUpdate(int account, const char* date) {
  if (!pBalanceBatch) return;
  for (LBalanceBatchNode* node = pBalanceBatch->lstAccounts.pHead; node; node = node->pNext) {
    if (node->nAccount != account) continue;
    // Comparing as text gives the order in time only for dates written as YYYY-MM-DD.
    if (std::strcmp(date, node->szDate) < 0) CopyStringBounded(node->szDate, date, kShortTextSize);
    return;
  }
  auto* node = new LBalanceBatchNode;
  node->nAccount = account;
  CopyStringBounded(node->szDate, date, sizeof node->szDate);
  pBalanceBatch->lstAccounts.AddHead(node);
}

// While a batch is open, true means only that the rebuild was noted; the cached months keep their
// old balances until the batch is worked off.
bool LTransactionsTable::RefreshBalances(int account, const char* date) {
  if (pBalanceBatch) {
    AddPendingBalanceUpdate(account, date);
    return true;
  }
  LMonthlyBalancesTable months(pStore);
  return months.Rebuild(account, date);
}

bool LTransactionsTable::InsertTransaction(char keyOut[kShortTextSize], int account,
                                           int64_t amount, int payee, int transferAccount,
                                           const char* description, const char* note,
                                           int category, const char* date, const char* number,
                                           int taxDeductible, bool cleared, int type,
                                           bool reconciled, bool split) {
  // The key stays empty on every failure and is filled in only after the commit, so a caller never
  // holds the key of a row that was not kept.
  keyOut[0] = '\0';
  // A transaction names either a payee or a transfer account; 0 means none, and both together are
  // refused before anything is written.
  if (payee != 0 && transferAccount != 0) return false;
  // A transfer is written whole or not at all.
  LSQLWriteTransaction transaction(pStore);
  if (!transaction.IsActive()) return false;

  LTransaction first;
  if (!StartNewRecord(first)) return false;
  first.SetInt("Account", account);
  first.SetInt64("Amount", amount);
  first.SetInt("PayAccount", payee);
  first.SetInt("ReferencedAccount", transferAccount);
  first.SetString("ReferencedID", "0");
  first.SetDescriptionField(description);
  first.SetString("Note", note);
  first.SetInt("Category", category);
  first.SetString("TransactionDate", date);
  first.SetString("TransactionNumber", number);
  first.SetInt("TaxDeductible", taxDeductible);
  first.SetString("Cleared", cleared ? "1" : "0");
  first.SetInt("TransactionType", type);
  first.SetString("Deleted", "0");
  first.SetString("Reconciled", reconciled ? "1" : "0");
  first.SetString("SplitTransaction", split ? "1" : "0");
  if (!first.Save()) return false;

  // The two rows of a transfer point at each other. The mirror takes the first row's key, and the
  // first row is saved a second time once the mirror's key is known; until then its ReferencedID
  // is "0", which SetAmount reads as no mirror.
  if (transferAccount != 0) {
    LTransaction mirror;
    if (!StartNewRecord(mirror)) return false;
    mirror.SetInt("Account", transferAccount);
    // What leaves one account enters the other: -2500 in the first row becomes 2500 in the mirror.
    mirror.SetInt64("Amount", NegateAmount(amount));
    mirror.SetInt("PayAccount", payee);
    mirror.SetInt("ReferencedAccount", account);
    mirror.SetString("ReferencedID", first.szKey);
    mirror.SetDescriptionField(description);
    mirror.SetString("Note", note);
    mirror.SetInt("Category", category);
    mirror.SetString("TransactionDate", date);
    mirror.SetString("TransactionNumber", number);
    mirror.SetInt("TaxDeductible", taxDeductible);
    mirror.SetString("TransactionType", "0");
    mirror.SetString("Cleared", cleared ? "1" : "0");
    mirror.SetString("Deleted", "0");
    mirror.SetString("Reconciled", reconciled ? "1" : "0");
    if (!mirror.Save()) return false;
    first.SetString("ReferencedID", mirror.szKey);
    if (!first.Save()) return false;
  }
  // Unlike SetAmount and DeleteTransaction, this method does not touch the month cache, so the
  // caller has to refresh the account, and the transfer account if there is one, from this date.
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
    // A transfer whose mirror is missing or deleted cannot be changed: the return skips the
    // commit, and the amount saved above is not kept on one side alone.
    if (!GetLiveRecord(mirror, mirrorKey)) return false;
    mirror.SetInt64("Amount", NegateAmount(amount));
    if (!mirror.Save()) return false;
  }
  // The balances are refreshed after both rows are saved, because Rebuild sums what the table
  // holds. One date serves both accounts, as InsertTransaction gives both rows the same one. The
  // commit comes last and is reached only when each refresh succeeded.
  return RefreshBalances(account, date) &&
         (mirrorId == 0 || RefreshBalances(mirrorAccount, date)) && transaction.Commit();
}

// Rows are marked as deleted, not removed, and the queries here leave them out by that mark. A
// reconciled transaction is refused.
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
      // The loop ends in the same way on an error as after the last line, so without this test
      // some split lines could stay live under a deleted transaction.
      if (lines.Failed()) return false;
    }
    if (transferAccount != 0) {
      char mirrorKey[kShortTextSize];
      KeyText(record.GetInt("ReferencedID", 0), mirrorKey);
      LTransaction mirror;
      // A mirror that is already gone does not stop the deletion, whereas SetAmount fails in that
      // case.
      if (GetLiveRecord(mirror, mirrorKey)) {
        mirror.SetString("Deleted", "1");
        if (!mirror.Save()) return false;
      }
    }
    char note[kShortTextSize];
    record.GetString("Note", "", note);
    record.SetString("Deleted", "1");
    if (!record.Save()) return false;
    // Balancing entries are recognised by their note alone. Deleting one also resets the account's
    // last reconciliation, within the same transaction, so neither change is committed without the
    // other.
    if (std::strcmp(note, kBalancingEntryNote) == 0) {
      char accountKey[kShortTextSize];
      KeyText(account, accountKey);
      LAccountsTable accounts(pStore);
      if (!accounts.ResetLastReconciled(accountKey)) return false;
    }
    // The refresh must follow the marking: a rebuild run earlier would still count the rows that
    // are being deleted.
    return RefreshBalances(account, date) &&
           (transferAccount == 0 || RefreshBalances(transferAccount, date)) &&
           transaction.Commit();
  }
}
