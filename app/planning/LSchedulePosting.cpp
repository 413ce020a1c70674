// Posting of the due schedules at start-up, and the balance batch of a
// posting run with its note in the data file.
#include "app/planning/LSchedulePosting.h"

#include <cstring>
#include <vector>

#include "app/planning/LSchedules.h"
#include "app/transactions/LTransactionRules.h"
#include "datastore/LScheduleTable.h"
#include "datastore/LTransactionsTable.h"
#include "datastore/LVariablesTable.h"
#include "datastore/LFinance.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"
#include "foundation/LLogFile.h"

namespace {

// The Variables rows that note an account waiting for the rebuild of its
// monthly balances: the prefix and the account key; the value is the
// earliest date to rebuild from.
constexpr const char* kPendingRebuildPrefix = "PendingBalanceRebuild";

void PendingRebuildName(int account, char out[kShortTextSize]) {
  SNPrintf(out, kShortTextSize, "%s%d", kPendingRebuildPrefix, account);
}

// The schedule's stored next date; false when it is not live.
bool ReadNextDate(LScheduleTable& schedules, const char* key, char out[kShortTextSize]) {
  LTransaction row;
  if (!schedules.GetLiveRecord(row, key)) return false;
  row.GetString("NextTransactionDate", "", out);
  return true;
}

// Posts every due occurrence of one schedule, each through post (one of the
// posting routines), until its next date lies after today or it completes.
template <class Post>
void PostDueOccurrences(LScheduleTable& schedules, const char* kind, const char* key, Post post) {
  char next[kShortTextSize];
  if (!ReadNextDate(schedules, key, next)) return;
  const time_t today = ScheduleToday();
  while (std::strcmp(next, kScheduleCompleted) != 0) {
    time_t due = 0;
    if (ReadScheduleDate(next, &due) && due > today) return;
    const int status = post(next);
    if (status == kScheduleBadStep) {
      LogPrintf(
          "%s %s is not posted: its next date \"%s\" or its period does not give a later "
          "date",
          kLogError, kind, key, next);
      return;
    }
    if (status == kScheduleAccountGone) {
      LogPrintf("%s %s is not posted: its account or the account it transfers to is deleted", kLogError, kind, key);
      return;
    }
    if (status != kSchedulePosted) {
      LogPrintf("%s %s could not be posted on %s (%d)", kLogError, kind, key, next, status);
      return;
    }
    if (!ReadNextDate(schedules, key, next)) return;
  }
}

// Walks every schedule of the table in table order.
template <class Post>
void PostDueSchedulesOfTable(LDataStore* store, LScheduleTable& schedules, const char* kind, Post post) {
  const LString sql = StringPrintf("SELECT ID FROM %s ORDER BY rowid", schedules.table.szTable);
  for (const LShortString& key : QueryColumnTexts(store, sql.c_str()))
    PostDueOccurrences(schedules, kind, key, [&](const char* date) { return post(key, date); });
}

}  // namespace

void PostDueScheduledTransactions(LProfile* profile) {
  LTransactionsTable transactions(profile->pStore);
  LScheduledTransactionsTable schedules(profile->pStore);
  OpenPostingBatch(transactions);
  PostDueSchedulesOfTable(profile->pStore, schedules, "Scheduled transaction", [&](const char* key, const char* date) {
    return PostScheduledTransaction(profile, transactions, key, date);
  });
  ClosePostingBatch(transactions);
}

void PostDueScheduledInvestments(LProfile* profile) {
  LScheduledInvestmentsTable schedules(profile->pStore);
  PostDueSchedulesOfTable(
      profile->pStore, schedules, "Scheduled investment transaction",
      [&](const char* key, const char* date) { return PostScheduledInvestment(profile->pStore, key, date); });
}

void PostDueSchedules(LProfile* profile) {
  PostDueScheduledTransactions(profile);
  PostDueScheduledInvestments(profile);
}

// ---- Balance batch ----

void OpenPostingBatch(LTransactionsTable& transactions) {
  BeginBalanceBatch(transactions);
  const LString sql = StringPrintf("SELECT ID, Value FROM Variables WHERE ID LIKE '%s%%'", kPendingRebuildPrefix);
  for (LSQLQuery query(transactions.pStore, sql.c_str()); query.nColumns; query.Next()) {
    char name[kShortTextSize], date[kShortTextSize];
    query.GetText(0, "", name);
    query.GetText(1, "", date);
    const int64_t account = ParseInt64(name + std::strlen(kPendingRebuildPrefix));
    time_t from = 0;
    if (account > 0 && account <= INT32_MAX && ReadScheduleDate(date, &from))
      transactions.AddPendingBalanceUpdate(static_cast<int>(account), date);
  }
}

bool NotePostedBalance(LTransactionsTable& transactions, int account, const char* date) {
  if (!transactions.pBalanceBatch) return true;
  transactions.AddPendingBalanceUpdate(account, date);
  for (const LBalanceBatchNode& node : transactions.pBalanceBatch->lstAccounts) {
    if (node.nAccount != account) continue;
    char name[kShortTextSize];
    PendingRebuildName(account, name);
    LVariablesTable variables(transactions.pStore);
    return variables.SetValue(name, node.szDate);
  }
  return false;
}

void ClosePostingBatch(LTransactionsTable& transactions) {
  if (!transactions.pBalanceBatch) return;
  std::vector<int> accounts;
  for (const LBalanceBatchNode& node : transactions.pBalanceBatch->lstAccounts) accounts.push_back(node.nAccount);
  // A failed rebuild keeps the notes, so that the next start rebuilds the
  // accounts again.
  if (!EndBalanceBatch(transactions)) return;
  for (int account : accounts) {
    char name[kShortTextSize];
    PendingRebuildName(account, name);
    // A note left behind only costs the next start another rebuild.
    if (!ExecFormattedSQL(transactions.pStore, "DELETE FROM Variables WHERE ID = '%Q'", name))
      LogPrintf("The note of account %d's balance rebuild could not be removed", kLogError, account);
  }
}
