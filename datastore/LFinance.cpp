// The finance helpers of LFinance.h: the cursors over an account's
// transactions, investments and split lines, the cash of an investment
// row, the name of a transfer's other account, the steps of a schedule's
// dates and the text of a list of report settings.
#include "datastore/LAccountsTable.h"
#include "datastore/LTransactionsTable.h"
#include "datastore/LFinance.h"

#include <climits>
#include <cstdint>
#include <ctime>

#include "datastore/LDocument.h"
#include "datastore/LTableColumns.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"

// ---- Amounts of investments ----

int64_t InvestmentCash(int64_t type, int64_t totalCost) {
  // A dividend stored as -2500 counts as 2500 of cash coming in. The negation wraps, so the lowest
  // 64-bit value comes back unchanged.
  return type == kInvestmentDividend ? NegateAmount(totalCost) : totalCost;
}

// With price 1050, 10 shares and commission 500 the cost is 10500, so a Sell gives 10000 and every
// other type 11000. Use the total only after a true result: a product that overflows leaves it
// untouched, but an overflow in the last step still stores the wrapped value there.
bool WorkOutInvestmentTotal(int type, int64_t price, int shares, int64_t commission, int64_t* total) {
  int64_t cost = 0;
  if (__builtin_mul_overflow(price, static_cast<int64_t>(shares), &cost)) return false;
  return type == kInvestmentSell ? !__builtin_sub_overflow(cost, commission, total)
                                 : !__builtin_add_overflow(cost, commission, total);
}

// ---- Cursors ----

LTransactionRangeCursor::LTransactionRangeCursor(LDataStore* store, int account, const char* from, const char* to,
                                                 bool ascending)
    : nAccount(account), nPayAccount(-1), bAscending(ascending), pStore(store) {
  // The bounds must be in the members before Run is called, as Run builds its statement from
  // szFrom, szTo and bAscending.
  CopyStringBounded(szFrom, from, sizeof szFrom);
  CopyStringBounded(szTo, to, sizeof szTo);
  Run(StringPrintf("Account = %d ", account).c_str());
}

LTransactionRangeCursor::LTransactionRangeCursor(LDataStore* store, int account, int payee, const char* from,
                                                 const char* to, bool ascending)
    : nAccount(account), nPayAccount(payee), bAscending(ascending), pStore(store) {
  CopyStringBounded(szFrom, from, sizeof szFrom);
  CopyStringBounded(szTo, to, sizeof szTo);
  // Each temporary text lives until the end of this full statement, so the pointer stays valid for
  // the whole of Run.
  Run(account == -1 ? StringPrintf("PayAccount = %d ", payee).c_str()
                    : StringPrintf("Account = %d AND PayAccount = %d ", account, payee).c_str());
}

// The condition goes into the statement as SQL, so it must be a complete condition; both
// constructors build it from integers alone. Both dates are inclusive, and a bound that SQLite
// cannot read as a date makes DATE() NULL, which selects no row.
void LTransactionRangeCursor::Run(const char* condition) {
  query.Execute(pStore, StringPrintf("SELECT %s FROM Transactions WHERE %s AND TransactionDate >= "
                                     "DATE('%Q') AND TransactionDate <= DATE('%Q') AND Deleted = 0 "
                                     "ORDER BY %s",
                                     TransactionColumnList(), condition, szFrom, szTo,
                                     bAscending ? "TransactionDate, ID" : "TransactionDate DESC, ID DESC")
                            .c_str());
  // No columns means no current row. That alone does not tell the end of the rows from a failed
  // read; query.Failed() does.
  bHasRow = query.nColumns != 0;
}

void LTransactionRangeCursor::Next() {
  query.Next();
  bHasRow = query.nColumns != 0;
}

LTransactionStoredOrderCursor::LTransactionStoredOrderCursor(LDataStore* store, int account, const char* from,
                                                             const char* to) {
  // NOT INDEXED keeps SQLite from choosing an index, whose order the rows would then follow. There
  // is no ORDER BY, so the stored order rests on this table walk.
  query.Execute(store, StringPrintf("SELECT %s FROM Transactions NOT INDEXED WHERE Account = %d AND TransactionDate >= "
                                    "DATE('%Q') AND TransactionDate <= DATE('%Q') AND Deleted = 0",
                                    TransactionColumnList(), account, from, to)
                           .c_str());
  bHasRow = query.nColumns != 0;
}

void LTransactionStoredOrderCursor::Next() {
  query.Next();
  bHasRow = query.nColumns != 0;
}

LTransactionDateOrderCursor::LTransactionDateOrderCursor(LDataStore* store, int account, const char* from,
                                                         const char* to) {
  query.Execute(store, StringPrintf("SELECT %s FROM Transactions WHERE Account = %d AND TransactionDate >= "
                                    "DATE('%Q') AND TransactionDate <= DATE('%Q') AND Deleted = 0 "
                                    "ORDER BY TransactionDate, rowid",
                                    TransactionColumnList(), account, from, to)
                           .c_str());
  bHasRow = query.nColumns != 0;
}

void LTransactionDateOrderCursor::Next() {
  query.Next();
  bHasRow = query.nColumns != 0;
}

bool IsMostOfTransactions(LDataStore* store, int account, const char* from, const char* to) {
  return IsShareOfTransactions(store, account, from, to, 2);
}

// With a last rowid of 1000 and 4 parts the share is 250, and the answer is true once 250 matching
// rows are found.
bool IsShareOfTransactions(LDataStore* store, int account, const char* from, const char* to, int64_t parts) {
  // The table's rows, from its last rowid (rows deleted for good leave
  // gaps, which only make the share smaller).
  const int64_t share = parts > 0 ? QueryFirstInt64(store, "SELECT MAX(rowid) FROM Transactions", 0) / parts : 0;
  // The division rounds down, so a last rowid of 3 with 4 parts gives 0. Without this test a share
  // of 0 would be met by no rows at all.
  if (share <= 0) return false;
  // The LIMIT has to stand in the inner SELECT, where it stops the scan; on the outer one it would
  // only limit the single row that holds the count.
  const int64_t counted = QueryFirstInt64(
      store,
      StringPrintf("SELECT COUNT(*) FROM (SELECT 1 FROM Transactions WHERE Account = %d AND TransactionDate >= "
                   "DATE('%Q') AND TransactionDate <= DATE('%Q') AND Deleted = 0 LIMIT %lld)",
                   account, from, to, static_cast<long long>(share))
          .c_str(),
      0);
  return counted >= share;
}

LInvestmentRangeCursor::LInvestmentRangeCursor(LDataStore* store, int account, const char* from, const char* to)
    : pStore(store), nAccount(account) {
  CopyStringBounded(szFrom, from, sizeof szFrom);
  CopyStringBounded(szTo, to, sizeof szTo);
  query.Execute(store, StringPrintf("SELECT %s FROM Investments where Account = %d AND "
                                    "TransactionDate >= DATE('%Q') AND TransactionDate <= "
                                    "DATE('%Q') AND Deleted = 0 ORDER BY TransactionDate, rowid",
                                    InvestmentColumnList(), account, szFrom, szTo)
                           .c_str());
  bHasRow = query.nColumns != 0;
}

void LInvestmentRangeCursor::Next() {
  query.Next();
  bHasRow = query.nColumns != 0;
}

LSplitLineCursor::LSplitLineCursor(LProfile* profile, int transactionId)
    : pProfile(profile), nTransactionID(transactionId) {
  // Any flag value but 1 counts as live here, while the range cursors take only 0; a NULL flag is
  // left out by both. Without an ORDER BY the order of the lines is not promised.
  query.Execute(profile->pStore, StringPrintf("SELECT ID, Amount, Category FROM SplitTransactions where "
                                              "TransactionID = %d AND Deleted != 1",
                                              transactionId)
                                     .c_str());
  bHasRow = query.nColumns != 0;
}

void LSplitLineCursor::Next() {
  query.Next();
  bHasRow = query.nColumns != 0;
}

// ---- Transfers ----

void GetTransferAccountName(LDataStore* store, const char* transactionKey, char out[kShortTextSize]) {
  // Emptied first, so that every way out that finds no name leaves the empty text.
  out[0] = '\0';
  LTransactionsTable transactions(store);
  LTransaction record;
  if (!transactions.GetLiveRecord(record, transactionKey)) return;
  char accountKey[kShortTextSize];
  record.GetString("ReferencedAccount", "", accountKey);
  LAccountsTable accounts(store);
  LTransaction account;
  if (accountKey[0] && accounts.GetLiveRecord(account, accountKey, true)) account.GetString("AcctName", "", out);
}

// ---- Schedule dates ----

void StepScheduledDate(char out[kShortTextSize], const char* from, int count, int periodType) {
  // This clears the result before the date is read, so out and from must not be the same buffer.
  out[0] = '\0';
  if (periodType < 0 || periodType > 3) {
    CopyStringBounded(out, from, kShortTextSize);
    return;
  }
  if (!from || !*from || !IsValidDateString(from)) return;
  time_t t = 0;
  ParseDateTime(&t, from, "00:00:00");
  struct tm day {};
  if (t == 0 || !localtime_r(&t, &day)) return;

  time_t next = -1;
  if (periodType == 0 || periodType == 1) {
    // Worked out in 64 bits, as count times 7 can leave the range of int. The day may run past the
    // month: 28 January and 2 weeks give day 42, which MakeTime has to carry to 11 February.
    const int64_t days = static_cast<int64_t>(count) * (periodType == 0 ? 1 : 7) + day.tm_mday;
    if (days < INT_MIN || days > INT_MAX) return;
    next = MakeTime(&next, day.tm_year + 1900, day.tm_mon + 1, static_cast<int>(days), 0, 0, 0);
  } else if (periodType == 2) {
    next = AddMonths(&t, count);
  } else {
    // From 31 January with count 31 the month step gives 28 February in a common year, already
    // that month's last day. The next step reaches 28 March, and the test below moves it on to the
    // 31st, so a short month does not shift the schedule for good.
    next = AddMonths(&t, 1);
    struct tm stepped {};
    if (localtime_r(&next, &stepped) && stepped.tm_mday < count) {
      const int last = DaysInMonth(stepped.tm_year + 1900, stepped.tm_mon + 1);
      MakeTime(&next, stepped.tm_year + 1900, stepped.tm_mon + 1, count < last ? count : last, 0, 0, 0);
    }
  }
  // A step that failed leaves next at -1 and the result empty.
  if (next > 0) FormatDate(next, out);
}

// A text that fails the first test leaves the output unchanged, so read it only after a true
// result.
bool ReadScheduleDate(const char* text, time_t* out) {
  if (!text || !*text || !IsValidDateString(text)) return false;
  *out = 0;
  ParseDateTime(out, text, "00:00:00");
  return *out != 0;
}

// The step goes into a local buffer and from is read before out is written, so here both may be
// the same buffer. An unknown period type gives the same date back, which fails the test for a
// later one.
bool StepScheduledDateForward(char out[kShortTextSize], const char* from, int count, int periodType) {
  time_t start = 0, next = 0;
  char stepped[kShortTextSize];
  StepScheduledDate(stepped, from, count, periodType);
  const bool forward = ReadScheduleDate(from, &start) && ReadScheduleDate(stepped, &next) && next > start;
  CopyStringBounded(out, forward ? stepped : "", kShortTextSize);
  return forward;
}

// ---- Text ----

void CommasToBlanks(const char* text, LString& out) {
  out.Assign(text);
  if (out.IsEmpty()) return;
  for (uint64_t i = 0; i < out.nLength; ++i)
    if (out.pBuffer[i] == ',') out.pBuffer[i] = ' ';
  // This runs after the commas are replaced, so a comma at the end goes too: "Food,Rent," becomes
  // "Food Rent". Control characters count as blanks, and the unsigned cast keeps bytes above 127
  // from comparing as negative and being cut off.
  while (out.nLength > 0 && static_cast<unsigned char>(out.pBuffer[out.nLength - 1]) < '!')
    out.pBuffer[--out.nLength] = '\0';
}
