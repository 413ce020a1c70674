// The finance helpers beside the per-table routines (LAppTables.h): the
// cursors over an account's transactions, investments and split lines, and
// small helpers of the schedules and the reports (the balance batch is in
// LTransactionsTable.h).
// Bodies in LFinance.cpp.
//
// Amounts are 64-bit integers in minor units everywhere; dates are
// "YYYY-MM-DD" texts.
#pragma once

#include <cstdint>
#include <ctime>

#include "datastore/LTransactionsTable.h"
#include "datastore/LDocument.h"
#include "datastore/LSQLDatabase.h"
#include "datastore/LTableColumns.h"

// ---- Amounts ----

// Sums and negations of amounts wrap instead of overflowing, so that even a
// damaged file cannot make them undefined.
inline int64_t AddAmounts(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
inline int64_t NegateAmount(int64_t a) { return static_cast<int64_t>(0 - static_cast<uint64_t>(a)); }

// ---- Investments ----

// Investment type codes (Investments.InvestmentType,
// ScheduledInvestments.ActionType).
constexpr int kInvestmentBuy = 0;
constexpr int kInvestmentSell = 1;
constexpr int kInvestmentDividend = 2;
constexpr int kInvestmentIncome = 3;
constexpr int kInvestmentMiscExpense = 4;
constexpr int kInvestmentDeposit = 5;
constexpr int kInvestmentWithdraw = 6;
constexpr int kInvestmentTypeCount = 7;

// The cash a stored investment row brings into its account (negative when
// it takes cash out). Every type stores its total with the sign of the
// cash it moves (Buy, Misc Expense and Withdraw negative; Sell, Income and
// Deposit positive) but the Dividend, whose total is stored negated while it
// pays cash in. The side panel, the Assets total and the investment list's
// cash columns all count a row's cash through this one rule.
int64_t InvestmentCash(int64_t type, int64_t totalCost);

// The total of an investment whose total was left empty, from the amounts as
// the user types them (without signs): price x shares + commission, and for a
// Sell price x shares - commission (the proceeds the sale leaves). False when
// the product or the sum leaves the 64-bit range.
bool WorkOutInvestmentTotal(int type, int64_t price, int shares, int64_t commission, int64_t* total);

// ---- Cursors ----
//
// Each runs its statement when it is made; a row is current while bHasRow
// is set, its columns read from query at the positions of LTableColumns.h
// (kTransactionColumn..., kInvestmentColumn...). Next steps on.

// The live transactions of one account (or of one account and payee, or of
// one payee in every account) dated from `from` to `to`, by date and key.
class LTransactionRangeCursor {
 public:
  int nAccount;     // -1: any account
  int nPayAccount;  // -1: any payee
  bool bHasRow = false;
  bool bAscending;
  char szFrom[kShortTextSize];
  char szTo[kShortTextSize];
  LDataStore* pStore;
  LSQLQuery query;

  LTransactionRangeCursor(LDataStore* store, int account, const char* from, const char* to, bool ascending);
  LTransactionRangeCursor(LDataStore* store, int account, int payee, const char* from, const char* to, bool ascending);
  void Next();

 private:
  void Run(const char* condition);
};

// The same rows as LTransactionRangeCursor of one account, in the order
// they are stored (rowid), not by date: one walk over the table's pages
// instead of a seek into the table for every entry of the index of dates
// and a sort of each day's rows by key. For a reader that reads most of the
// table (IsMostOfTransactions) and orders the rows itself.
class LTransactionStoredOrderCursor {
 public:
  bool bHasRow = false;
  LSQLQuery query;

  LTransactionStoredOrderCursor(LDataStore* store, int account, const char* from, const char* to);
  void Next();
};

// The same rows as LTransactionRangeCursor of one account, by date, but the
// rows of one day in the order they are stored (rowid), not by key: the
// order the index of dates holds them in, so that the statement hands out
// each row as it finds it instead of sorting the whole range by date and
// key before its first row. For a reader that orders each day's rows by
// key itself.
class LTransactionDateOrderCursor {
 public:
  bool bHasRow = false;
  LSQLQuery query;

  LTransactionDateOrderCursor(LDataStore* store, int account, const char* from, const char* to);
  void Next();
};

// Whether the live transactions of the account dated from `from` to `to`
// are at least half of the table's rows, counted through the index of
// dates no further than that half: the range a walk in stored order
// (LTransactionStoredOrderCursor) reads faster than the index.
bool IsMostOfTransactions(LDataStore* store, int account, const char* from, const char* to);

// Whether those transactions are at least one in `parts` of the table's
// rows, counted the same way no further than that share.
bool IsShareOfTransactions(LDataStore* store, int account, const char* from, const char* to, int64_t parts);

// The share of the table (one in this many rows) from which a reader that
// takes a few columns of each row and sums or sorts them itself reads an
// account's range faster in stored order than through the index of dates:
// the index costs a seek into the table for each of its rows, several
// times the cost of passing a row in stored order.
constexpr int64_t kStoredOrderReadParts = 4;

// The live investment rows of one account dated from `from` to `to`, by
// date, rows of one day in the order they were added.
class LInvestmentRangeCursor {
 public:
  bool bHasRow = false;
  LDataStore* pStore;
  int nAccount;
  char szFrom[kShortTextSize];
  char szTo[kShortTextSize];
  LSQLQuery query;

  LInvestmentRangeCursor(LProfile* profile, int account, const char* from, const char* to)
      : LInvestmentRangeCursor(profile->pStore, account, from, to) {}
  LInvestmentRangeCursor(LDataStore* store, int account, const char* from, const char* to);
  void Next();
};

// The live split lines of one transaction: columns 0 ID, 1 Amount,
// 2 Category.
class LSplitLineCursor {
 public:
  bool bHasRow = false;
  LProfile* pProfile;
  int nTransactionID;
  LTransaction record;
  LSQLQuery query;

  LSplitLineCursor(LProfile* profile, int transactionId);
  void Next();
};

// ---- Helpers ----

// The name of the account at the other end of a live transfer (deleted
// accounts included); the empty text when the transaction or the account is
// missing.
void GetTransferAccountName(LDataStore* store, const char* transactionKey, char out[kShortTextSize]);

// The next date of a schedule from a "YYYY-MM-DD" date: period type 0 count
// days later, 1 count weeks later, 2 count months later (the day cut to the
// month's length), 3 one month later on day `count` of the month (or its
// last day when the month is shorter); any other type keeps the date.
// Steps are calendar days, so a change of daylight saving time never moves
// the date. An unreadable date gives the empty text.
void StepScheduledDate(char out[kShortTextSize], const char* from, int count, int periodType);
// A schedule's "Y-M-D" date at 00:00:00 local time, the moment every
// comparison of schedule dates uses; false for the empty text, "Completed"
// and anything else that is not a real date from 1970 to 2999.
bool ReadScheduleDate(const char* text, time_t* out);
// StepScheduledDate when it gives a date after `from`; otherwise false and
// the empty text: an unreadable date, a count that does not move the date
// on (below 1 for the first three period types) or an unknown period type.
// Every step a schedule takes goes through this test, so that no schedule
// can stay on one date or go back.
bool StepScheduledDateForward(char out[kShortTextSize], const char* from, int count, int periodType);

// The text with its commas turned into blanks and its trailing blanks
// removed: how a list of report settings is shown.
void CommasToBlanks(const char* text, LString& out);
