// What the two scheduled lists and their Add/Edit dialogs read of the book:
// the list rows (scheduled transactions and scheduled investment
// transactions, active or old, optionally only the overdue ones) with their
// cells formatted, the values of one stored schedule as its dialog shows
// them, the values a new schedule takes over from a stored transaction or
// investment, and the selected schedules deleted together. Reads are one
// query each; the delete is one write transaction. No window code here; the
// rules of posting and skipping are LSchedules.h, the OK rules
// LScheduleForms.h.
#pragma once

#include <string>
#include <vector>

#include "app/transactions/LRecordRows.h"
#include "datastore/LScheduleTable.h"
#include "datastore/LDocument.h"

// Column positions of the scheduled transactions list (column 0, the key,
// and column 7, the end date, are hidden).
constexpr int kScheduleColumnKey = 0;
constexpr int kScheduleColumnAccount = 1;
constexpr int kScheduleColumnPayee = 2;
constexpr int kScheduleColumnCategory = 3;
constexpr int kScheduleColumnPayment = 4;
constexpr int kScheduleColumnDeposit = 5;
constexpr int kScheduleColumnNext = 6;
constexpr int kScheduleColumnEnd = 7;
constexpr int kScheduleColumnCount = 8;

// Column positions of the scheduled investments list (key and end date
// hidden).
constexpr int kInvestmentScheduleColumnKey = 0;
constexpr int kInvestmentScheduleColumnAccount = 1;
constexpr int kInvestmentScheduleColumnAction = 2;
constexpr int kInvestmentScheduleColumnSecurity = 3;
constexpr int kInvestmentScheduleColumnShares = 4;
constexpr int kInvestmentScheduleColumnPrice = 5;
constexpr int kInvestmentScheduleColumnCommission = 6;
constexpr int kInvestmentScheduleColumnCost = 7;
constexpr int kInvestmentScheduleColumnNext = 8;
constexpr int kInvestmentScheduleColumnEnd = 9;
constexpr int kInvestmentScheduleColumnCount = 10;

// One list row: its cells in column order, each at most kShortTextSize - 1
// bytes.
struct LScheduleListRow {
  char cells[kInvestmentScheduleColumnCount][kShortTextSize] = {};
};

// Which schedules a list shows: the active ones (next date not
// "Completed") or the old ones; with overdueOnly only active ones that are
// due (IsScheduleOverdue).
struct LScheduleFilter {
  bool bShowOld = false;
  bool bOverdueOnly = false;
};

// The live scheduled transactions the filter lets through, in table order:
// key, the account's name, the payee's name (a transfer: the other
// account's), the category as "Parent | Child" ("Not categorized" for
// none), the payment (every type but Deposit, without sign) or the deposit,
// next and end date. False when the query failed (the rows are then not
// all of them).
bool ListScheduledTransactionRows(LProfile* profile, const LScheduleFilter& filter,
                                  std::vector<LScheduleListRow>* rows);
// The live scheduled investment transactions likewise: key, account,
// action, security, shares, price, commission and total as the user typed
// them (the stored signs turned back; a total of 0 shows the worked-out
// total, WorkOutInvestmentTotal), next and end date.
bool ListScheduledInvestmentRows(LProfile* profile, const LScheduleFilter& filter, std::vector<LScheduleListRow>* rows);

// Soft-deletes the live schedules of the keys in one write transaction; a
// schedule no longer live is passed over. False, nothing changed, when a
// write failed.
bool DeleteSchedules(LScheduleTable& table, const std::vector<std::string>& keys);

// The accounts a transfer schedule may go to: every account that is not
// deleted except the excluded one, investment accounts included, in table
// order.
void ListScheduleTransferAccounts(LDataStore* store, int excludedAccount, LKeyedTextRows* out);

// A category key as the two category boxes show it: a child gives its
// parent and itself, a top-level category itself and 0. False when the
// category is 0 or not live.
bool SplitScheduleCategory(LDataStore* store, int category, int* top, int* child);

// The values of a scheduled transaction as its dialog shows them.
struct LScheduledTransactionValues {
  int nAccount = 0;
  int nType = 0;
  int nParty = 0;                          // the payee, or the account a transfer goes to; 0 none
  int nCategory = 0;                       // the stored category (a child or a top-level one); 0 none
  char szAmountText[kShortTextSize] = {};  // without the stored sign (a Deposit keeps its own)
  char szNextDate[kShortTextSize] = {};
  char szEndDate[kShortTextSize] = {};  // empty: no end date
  int nCount = 0;
  int nPeriodType = 0;
  bool bReminders = false;
};
// The live schedule; false when it is not live.
bool LoadScheduledTransactionValues(LProfile* profile, const char* key, LScheduledTransactionValues* out);
// What a new schedule takes over from the live transaction: account, type,
// payee or transfer account and amount (dates and period stay the
// dialog's). A transfer's counterpart stands for its transfer line, so that
// a schedule made from either side is the transfer; that line's key goes
// to lineKey. False when the transaction or its account is not live.
bool LoadScheduledTransactionPreset(LProfile* profile, const char* transactionKey, char lineKey[kShortTextSize],
                                    LScheduledTransactionValues* out);

// The values of a scheduled investment transaction as its dialog shows
// them (amounts without their stored signs).
struct LScheduledInvestmentValues {
  int nAccount = 0;
  int nAction = 0;
  int nSecurity = 0;
  char szSharesText[kShortTextSize] = {};
  char szPriceText[kShortTextSize] = {};
  char szCommissionText[kShortTextSize] = {};
  char szTotalText[kShortTextSize] = {};
  char szNextDate[kShortTextSize] = {};
  char szEndDate[kShortTextSize] = {};
  int nCount = 0;
  int nPeriodType = 0;
  bool bReminders = false;
};
bool LoadScheduledInvestmentValues(LProfile* profile, const char* key, LScheduledInvestmentValues* out);
// What a new investment schedule takes over from the live investment:
// account, action, security and the amounts. False when the investment or
// its account is not live.
bool LoadScheduledInvestmentPreset(LProfile* profile, const char* investmentKey, LScheduledInvestmentValues* out);
