// The category report's rows kept in memory: for every live row of the
// Transactions table, what the report's pass reads of it (account and
// category, whether a deposit, amount, whether split and the key its split
// lines refer to, the date as a number), a few bytes a row in rowid order,
// so that a report sums from memory instead of reading the table
// (ReadContributionSums, LReportContributions.h). A row with a value only
// SQL reads exactly is marked and read by its statement at each report.
//
// The copy follows the writes of the book's own connection, the one the
// program writes through, by the rowids its row watcher reports
// (LAppSQLDatabase::WatchRowChanges); those rows are read again by the
// next report. Anything else (a commit of another connection, the file
// opened again, a change the watcher cannot see, too many rows written at
// once) makes the copy stale, and a stale copy is never read: the report
// reads the table as before, and the copy is built again, ahead of the
// next report, on a worker thread of its own at idle priority.
//
// Every use starts on the main thread with a ticket taken on the book's
// connection while it holds no transaction; the ticket names the file's
// state (its change counter) the copy then stands for, and a reading whose
// snapshot is another state does not use the copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "app/reports/LReportContributions.h"

class LAppSQLDatabase;

namespace report_building {

class ContributionCopy;

// What a reading needs of the copy, taken on the main thread.
struct ContributionCopyTicket {
  std::shared_ptr<ContributionCopy> copy;  // null: no copy to use
  uint32_t nCounter = 0;                   // the file's change counter when taken
  uint64_t nSettled = 0;                   // the watcher's marks then, every one committed or undone
  uint64_t nEpoch = 0;                     // the copy's epoch then (it moves each time the copy goes stale)
};

// Main thread, on the book's own connection: the ticket of the book's copy
// (made, and its watcher added, at the first call). No copy when the
// connection holds a transaction or a statement, or its file keeps a
// write-ahead log.
ContributionCopyTicket TakeContributionCopyTicket(LAppSQLDatabase* book);

// A split transaction met in the copy's rows: its lines count with its
// account and kind.
struct ContributionSplit {
  int64_t transaction;
  int64_t account;
  bool deposit;
};

enum class ContributionCopyRead {
  kNotUsed,  // the copy is not ready or stands for another state: read the table
  kRead,     // the sums and splits are the table's
  kFailed,   // a statement failed or was stopped
};

// Inside a read transaction of `store` that has read the table (its
// snapshot fixed): the sums of the period's contributions from the copy,
// as the pass over the table gives them (in table order), and the split
// transactions met, in table order. from/to are the period's dates as the
// statements take them, firstDay/lastDay DATE() of them (both valid).
ContributionCopyRead ReadFromContributionCopy(LAppSQLDatabase* store, const ContributionCopyTicket& ticket,
                                              const char* from, const char* to, std::string_view firstDay,
                                              std::string_view lastDay, ContributionSums* sums,
                                              std::vector<ContributionSplit>* splits);

// Builds the copy from the table as `store` reads it (a connection to the
// book's file), unless it is ready or went stale after the ticket. False
// when a statement failed or was stopped, or the rowids are too sparse to
// be kept.
bool BuildContributionCopy(LAppSQLDatabase* store, const ContributionCopyTicket& ticket);

// Whether the ticket's copy is ready (built and not stale).
bool IsContributionCopyReady(const ContributionCopyTicket& ticket);
// The bytes the ticket's copy holds.
size_t ContributionCopyBytes(const ContributionCopyTicket& ticket);

// Main thread: builds the book's copy ahead of its use on a worker thread
// of idle priority over a read-only connection of its own, when the copy
// is not ready and no build runs. The window thread never waits for it.
void BuildContributionCopyAhead(LAppSQLDatabase* book);
// Main thread: stops a build that runs and waits until it has ended (a
// stopped build ends within milliseconds).
void StopContributionCopyBuild();
// Main thread: stops a build and lets the copies go (the book closes).
void ForgetContributionCopies();
// Tests only: whether a build runs.
bool IsContributionCopyBuildingForTesting();
// Tests only: whether the last ReadContributionSums took its rows from the copy.
bool LastReadFromCopyForTesting();
void NoteReadFromCopyForTesting(bool fromCopy);

}  // namespace report_building
