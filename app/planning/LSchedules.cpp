// The rules of the scheduled transactions and scheduled investment
// transactions: the schedules' clock, the overdue test, posting one
// occurrence and skipping one.
#include "app/planning/LSchedules.h"

#include <cstring>
#include <vector>

#include "app/planning/LSchedulePosting.h"
#include "app/transactions/LSplitLines.h"
#include "app/transactions/LTransactionCodes.h"
#include "app/transactions/LTransactionRules.h"
#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "foundation/LClock.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"
#include "foundation/LLogFile.h"

namespace {

// A schedule's values that posting needs.
struct LScheduleValues {
  int nAccount = 0;
  int64_t nAmount = 0;
  // Here and in nTransferAccount and nSplitKey, 0 means none; posting tests for it before it
  // follows the key.
  int nPayee = 0;
  int nTransferAccount = 0;
  int nCategory = 0;
  int nTaxCode = 0;
  int nType = 0;
  // Kept exactly as stored, because it is compared with kScheduleCompleted and is also the date
  // the schedule is stepped from.
  char szNext[kShortTextSize] = {};
  int nCount = 0;
  int nPeriodType = 0;
  int nSplitKey = 0;
};

// A split line of the template transaction, to be copied.
struct LSplitCopy {
  int64_t nAmount;
  int nCategory;
  LString strNote;
};

// The live split lines of the transaction when their amounts add up to the
// amount exactly; otherwise none.
std::vector<LSplitCopy> SplitLinesToCopy(LProfile* profile, int transactionKey, int64_t amount) {
  std::vector<LSplitCopy> lines;
  int64_t sum = 0;
  bool overflow = false;
  LSplitTransactionsTable splits(profile->pStore);
  // The cursor supplies only keys; each line is read again through the table, so a deleted line
  // neither counts towards the sum nor gets copied.
  for (LSplitLineCursor cursor(profile, transactionKey); cursor.bHasRow; cursor.Next()) {
    char key[kShortTextSize];
    cursor.query.GetText(0, "", key);
    LTransaction line;
    if (!splits.GetLiveRecord(line, key)) continue;
    LSplitCopy copy{line.GetInt64("Amount", 0), line.GetInt("Category", 0), {}};
    line.GetLongString("Note", "", copy.strNote);
    // Once a sum has overflowed, the short circuit stops further adding and the flag stays set, so
    // a wrapped sum cannot match the amount by chance.
    overflow = overflow || __builtin_add_overflow(sum, copy.nAmount, &sum);
    lines.push_back(std::move(copy));
  }
  // For an amount of 10000, lines of 6000 and 4000 are returned, while 6000 and 3999 sum to 9999
  // and return nothing. An empty result therefore means either no live lines or lines that do not
  // add up.
  if (overflow || sum != amount) lines.clear();
  return lines;
}

// Uses the account's next check number: AcctCurrentCheckNum + 1 as text into
// number, stored back in the live account. An account that is not live
// counts from 0 and keeps nothing.
bool UseNextCheckNumber(LDataStore* store, int account, char number[kShortTextSize]) {
  char key[kShortTextSize];
  SNPrintf(key, sizeof key, "%d", account);
  LAccountsTable accounts(store);
  LTransaction record;
  const bool live = accounts.GetLiveRecord(record, key);
  // A stored 1041 gives 1042, which goes both into number and back into the account; an account
  // without a stored number starts at 1.
  const int64_t next = (live ? record.GetInt64("AcctCurrentCheckNum", 0) : 0) + 1;
  SNPrintf(number, kShortTextSize, "%lld", static_cast<long long>(next));
  // PostScheduledTransaction checks that the account is live before it calls this, so from there
  // the number is always stored as well.
  if (!live) return true;
  record.SetInt64("AcctCurrentCheckNum", next);
  return record.Save();
}

// Whether the account of the key is live (a deleted one counts as gone).
bool IsLiveAccount(LDataStore* store, int account) {
  char key[kShortTextSize];
  SNPrintf(key, sizeof key, "%d", account);
  LAccountsTable accounts(store);
  LTransaction record;
  return accounts.GetLiveRecord(record, key);
}

// Whether the stored next date of a schedule can be posted from: not
// completed, and stepping from it moves forward.
int CheckStep(const char* next, int count, int periodType) {
  // Tested before the trial step, so that a completed schedule reports kScheduleFinished and not
  // the result of stepping a word that is no date.
  if (std::strcmp(next, kScheduleCompleted) == 0) return kScheduleFinished;
  char stepped[kShortTextSize];
  // This is only a trial: the stepped date is thrown away, and AdvanceSchedule later makes the
  // real step from the same values. Here kSchedulePosted means that posting may go ahead, and
  // callers return any other result unchanged.
  return StepScheduledDateForward(stepped, next, count, periodType) ? kSchedulePosted : kScheduleBadStep;
}

// The occurrence date written "YYYY-MM-DD" (a stored "2024-3-5" included);
// false when it is no date.
bool NormalizeDate(const char* text, char out[kShortTextSize]) {
  time_t t = 0;
  if (!ReadScheduleDate(text, &t)) return false;
  FormatDate(t, out);
  return true;
}

}  // namespace

time_t ScheduleToday() {
  const time_t now = ClockNow();
  char date[kDateTextSize];
  // Going through the date text drops the time of day: 15:42 on 2024-03-05 becomes 00:00:00 of
  // that day. Rounding the seconds down to whole days would give midnight UTC instead of local
  // midnight.
  FormatDate(now, date);
  time_t today = 0;
  ParseDateTime(&today, date, "00:00:00");
  return today;
}

bool IsScheduleOverdue(const char* next, const char* end) {
  const time_t today = ScheduleToday();
  time_t nextTime = 0, endTime = 0;
  if (!ReadScheduleDate(next, &nextTime)) return false;
  // A null, empty or unreadable end date counts as no end. The end day itself still counts: a
  // schedule ending 2024-03-05 can be overdue on that day but not on 2024-03-06.
  if (end && *end && ReadScheduleDate(end, &endTime) && endTime < today) return false;
  return today >= nextTime;
}

// All refusals come before the first write, which is storing the check number. From there on, a
// failed step returns before Commit succeeds, so a new check belongs above the check number and a
// new write above Commit.
int PostScheduledTransaction(LProfile* profile, LTransactionsTable& transactions, const char* key,
                             const char* occurrence) {
  LDataStore* store = profile->pStore;
  char date[kShortTextSize];
  // The date is settled before the write transaction opens; the normalized form is what the posted
  // row and the balance updates receive.
  if (!NormalizeDate(occurrence, date)) return kScheduleBadStep;
  LScheduleValues s;
  {
    // Everything below is one step for every connection: the schedule and
    // the check number cannot change between reading and writing them.
    LSQLWriteTransaction transaction(store);
    if (!transaction.IsActive()) return kScheduleWriteFailed;
    LScheduledTransactionsTable schedules(store);
    {
      // The values are copied into s and the record is gone at the end of this scope; everything
      // after it works from s alone.
      LTransaction row;
      if (!schedules.GetLiveRecord(row, key)) return kScheduleMissing;
      s.nAccount = row.GetInt("Account", 0);
      s.nAmount = row.GetInt64("Amount", 0);
      s.nPayee = row.GetInt("PayAccount", 0);
      s.nTransferAccount = row.GetInt("ReferencedAccount", 0);
      s.nCategory = row.GetInt("Category", 0);
      s.nTaxCode = row.GetInt("TaxDeductible", 0);
      s.nType = row.GetInt("TransactionType", 0);
      row.GetString("NextTransactionDate", "", s.szNext);
      s.nCount = row.GetInt("TimePeriod", 0);
      s.nPeriodType = row.GetInt("TimePeriodType", 0);
      s.nSplitKey = row.GetInt("SplitTransaction", 0);
    }
    // Must pass before anything is written: posting from a schedule that cannot move forward would
    // leave the same occurrence due again.
    if (const int step = CheckStep(s.szNext, s.nCount, s.nPeriodType); step != kSchedulePosted) return step;
    if (s.nPayee != 0 && s.nTransferAccount != 0) return kScheduleRefused;
    if (!IsLiveAccount(store, s.nAccount) || (s.nTransferAccount != 0 && !IsLiveAccount(store, s.nTransferAccount)))
      return kScheduleAccountGone;

    // The lines are measured against the schedule's amount, not the template transaction's own. If
    // the schedule says 12000 and the lines still add up to 10000, none are copied.
    const std::vector<LSplitCopy> lines =
        s.nSplitKey != 0 ? SplitLinesToCopy(profile, s.nSplitKey, s.nAmount) : std::vector<LSplitCopy>();
    // A split that cannot be copied does not stop the posting; it only leaves this log entry.
    if (s.nSplitKey != 0 && lines.empty())
      LogPrintf(
          "Scheduled transaction %s is posted unsplit: the split lines of transaction %d "
          "do not add up to its amount",
          kLogNormal, key, s.nSplitKey);
    // Stays empty for types other than kTransactionCheck, and their account's check number is not
    // touched.
    char number[kShortTextSize] = "";
    if (s.nType == kTransactionCheck && !UseNextCheckNumber(store, s.nAccount, number)) return kScheduleWriteFailed;
    char posted[kShortTextSize], next[kShortTextSize];
    // bSplit follows the copied lines and not nSplitKey, so a transaction is marked split only
    // when lines will be added to it.
    LTransactionFields values{.nAccount = s.nAccount,
                              .nAmount = s.nAmount,
                              .nPayee = s.nPayee,
                              .nTransferAccount = s.nTransferAccount,
                              .nCategory = s.nCategory,
                              .szDate = date,
                              .szNumber = number,
                              .nTaxDeductible = s.nTaxCode,
                              .nType = s.nType,
                              .bSplit = !lines.empty()};
    // Fills posted with the new transaction's key, which the split lines below need as their
    // parent.
    if (!InsertTransactionAndRefresh(transactions, posted, values)) return kScheduleWriteFailed;
    LSplitTransactionsTable splits(store);
    for (const LSplitCopy& line : lines) {
      char lineKey[kShortTextSize];
      if (!AddSplitLine(splits, lineKey, posted, line.nAmount, line.nCategory, line.strNote.c_str()))
        return kScheduleWriteFailed;
    }
    // The chain stops at the first failure, so Commit runs only when all the writes before it
    // succeeded. The step starts from s.szNext, not from date: a monthly schedule due 2024-03-01
    // but posted on 2024-03-05 moves on to 2024-04-01.
    if (!schedules.AdvanceSchedule(next, key, s.szNext, s.nCount, s.nPeriodType) ||
        !NotePostedBalance(transactions, s.nAccount, date) ||
        (s.nTransferAccount != 0 && !NotePostedBalance(transactions, s.nTransferAccount, date)) ||
        !transaction.Commit())
      return kScheduleWriteFailed;
  }
  return kSchedulePosted;
}

int PostScheduledInvestment(LDataStore* store, const char* key, const char* occurrence) {
  char date[kShortTextSize];
  if (!NormalizeDate(occurrence, date)) return kScheduleBadStep;
  // Opened before the schedule is read, so the values posted and the date stepped from belong to
  // the same state of the book.
  LSQLWriteTransaction transaction(store);
  if (!transaction.IsActive()) return kScheduleWriteFailed;
  LScheduledInvestmentsTable schedules(store);
  LTransaction row;
  if (!schedules.GetLiveRecord(row, key)) return kScheduleMissing;
  char stored[kShortTextSize], next[kShortTextSize], posted[kShortTextSize];
  row.GetString("NextTransactionDate", "", stored);
  const int count = row.GetInt("TimePeriod", 0), periodType = row.GetInt("TimePeriodType", 0);
  // The same gate as for scheduled transactions: without a later next date, no investment is
  // added.
  if (const int step = CheckStep(stored, count, periodType); step != kSchedulePosted) return step;
  if (!IsLiveAccount(store, row.GetInt("Account", 0))) return kScheduleAccountGone;
  LInvestmentsTable investments(store);
  char accountKey[kShortTextSize];
  // The account is read again as text because UpdateCurrentBalance is given a text key, while the
  // row takes the number.
  row.GetString("Account", "", accountKey);
  // Each part runs only if the one before it succeeded, with Commit last. The row gets the
  // requested date, while the schedule steps from its stored one, so posting early or late does
  // not shift later occurrences.
  if (!investments.AddInvestment(posted, {.nAccount = row.GetInt("Account", 0),
                                          .szDate = date,
                                          .nType = row.GetInt("ActionType", 0),
                                          .nSecurity = row.GetInt("SecurityAccount", 0),
                                          .nShares = row.GetInt("Shares", 0),
                                          .nPricePaid = row.GetInt64("PricePaid", 0),
                                          .nCommission = row.GetInt64("Commission", 0),
                                          .nTotalCost = row.GetInt64("Cost", 0)}) ||
      !LAccountsTable(store).UpdateCurrentBalance(accountKey) ||
      !schedules.AdvanceSchedule(next, key, stored, count, periodType) || !transaction.Commit())
    return kScheduleWriteFailed;
  return kSchedulePosted;
}

bool SkipSchedule(LScheduleTable& schedules, const char* key) {
  LTransaction row;
  if (!schedules.GetLiveRecord(row, key)) return false;
  char stored[kShortTextSize], next[kShortTextSize];
  row.GetString("NextTransactionDate", "", stored);
  const int count = row.GetInt("TimePeriod", 0), periodType = row.GetInt("TimePeriodType", 0);
  // The date, count and period are already copied, so the record can be let go before the schedule
  // is written.
  row.Reset();
  // AdvanceSchedule is reached only after the trial step succeeds; a completed or stuck schedule
  // is left as it was. The schedule's end date plays no part here.
  return CheckStep(stored, count, periodType) == kSchedulePosted &&
         schedules.AdvanceSchedule(next, key, stored, count, periodType);
}
