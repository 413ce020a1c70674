// Scheduled transactions and scheduled investment transactions: the overdue
// test, posting one occurrence and skipping one. Posting an occurrence writes
// everything it changes in one SQL transaction (the posted rows, the copied
// split lines, the check number and the step of the schedule), so that no
// occurrence is ever half written or posted twice.
#pragma once

#include <ctime>

#include "datastore/LScheduleTable.h"
#include "datastore/LTransactionsTable.h"
#include "datastore/LDocument.h"

// Period types of a schedule (TimePeriodType).
constexpr int kPeriodDays = 0;
constexpr int kPeriodWeeks = 1;
constexpr int kPeriodMonths = 2;
constexpr int kPeriodDayOfMonth = 3;  // TimePeriod is the day of the month

// Results of posting one occurrence.
constexpr int kSchedulePosted = 0;
constexpr int kScheduleMissing = 1;      // no live schedule has the key
constexpr int kScheduleFinished = 2;     // its next date is "Completed"
constexpr int kScheduleBadStep = 3;      // its date or period gives no later next date
constexpr int kScheduleRefused = 4;      // a payee and a transfer account together
constexpr int kScheduleWriteFailed = 5;  // a write failed; nothing was kept
// Its account, or the account a transfer goes to, is deleted: the rows
// would be kept where no register shows them, so nothing is posted.
constexpr int kScheduleAccountGone = 6;

// Today at 00:00:00 local time, by the program's clock
// (foundation/LClock.h, which tests set).
time_t ScheduleToday();

// Whether a schedule is due: today is on or after its next date and its end
// date, when it has one, is not before today. A next date that is no date
// ("Completed" among them) is never overdue.
bool IsScheduleOverdue(const char* next, const char* end);

// Posts one occurrence of the scheduled transaction on the date (not
// checked against the schedule's own date), when its account and a
// transfer's other account are live: a transaction in its account
// (and a transfer's counterpart), copies of the live split lines of its
// template transaction when they add up to its amount exactly (otherwise
// the occurrence is posted unsplit), the account's next check number for a
// Check, and the step of the schedule from its stored next date. The
// monthly balances of the accounts concerned are rebuilt at once, or left
// to the balance batch open on `transactions`.
int PostScheduledTransaction(LProfile* profile, LTransactionsTable& transactions, const char* key, const char* date);

// Posts one occurrence of the scheduled investment transaction on the date:
// an Investments row with the schedule's stored amounts and the step of the
// schedule, when its account is live. No balance changes.
int PostScheduledInvestment(LDataStore* store, const char* key, const char* date);

// Skips the schedule's next occurrence: steps it from its stored next date
// without posting. False when it is missing, completed or its step gives no
// later date.
bool SkipSchedule(LScheduleTable& schedules, const char* key);
