// The category report's rows kept in memory: for every live row of the
// Transactions table, what the report's pass reads of it (account and
// category, whether a deposit, amount, whether split and the key its split
// lines refer to, the date as a number), a few bytes a row in rowid order,
// so that a report sums from memory instead of reading the table
// (ReadContributionSums, LReportContributions.h). A row with a value only
// SQL reads exactly is marked and read by its statement at each report.
//
// A copy stands for exactly one committed state of the book's file: the
// header's state (LAppSQLDatabase::FileState) read inside the read
// transactions that read its rows, the same in every one of them. A report
// sums from the copy only when the state its own read transaction sees is
// that state; any commit of any connection or process moves the state, and
// the report then reads the table as it does without a copy. A copy is
// built again when the program is idle after its writes: after the start,
// after a report that read the table, and once a writing window's writes
// pause. The build runs on a worker thread at the background priority (nice
// 19) over a read-only connection of its own, a few thousand rowids at a
// time, each range in a read transaction of its own that ends at once, so
// that a write of the book never waits for more than one range; a range
// that sees another state than the first ends the build, unused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "app/reports/LReportContributions.h"

class LAppSQLDatabase;
class LTaskContext;

namespace report_building {

class ContributionCopy;

// What a reading needs of the copy, taken on the main thread: the book's
// latest copy (null: none), which the reading uses only if it stands for
// the state it reads.
struct ContributionCopyTicket {
  std::shared_ptr<const ContributionCopy> copy;
};

// Main thread, on the book's own connection: the ticket of the book's copy
// (no copy while the connection holds a transaction).
ContributionCopyTicket TakeContributionCopyTicket(LAppSQLDatabase* book);

// A split transaction met in the copy's rows: its lines count with its
// account and kind.
struct ContributionSplit {
  int64_t transaction;
  int64_t account;
  bool deposit;
};

enum class ContributionCopyRead {
  kNotUsed,  // no copy, or one of another state or file: read the table
  kRead,     // the sums and splits are the table's
  kFailed,   // a statement failed or was stopped
};

// Inside a read transaction of `store` that has read (its snapshot fixed),
// `path` its file:
// the sums of the period's contributions from the copy, as the pass over
// the table gives them (in table order), and the split transactions met, in
// table order. from/to are the period's dates as the statements take them,
// firstDay/lastDay DATE() of them (both valid).
ContributionCopyRead ReadFromContributionCopy(LAppSQLDatabase* store, std::string_view path,
                                              const ContributionCopyTicket& ticket, const char* from, const char* to,
                                              std::string_view firstDay, std::string_view lastDay,
                                              ContributionSums* sums, std::vector<ContributionSplit>* splits);

enum class ContributionCopyBuild {
  kBuilt,    // a copy of the state read is now the book's
  kCurrent,  // the book's copy already stands for that state
  kChanged,  // the file was committed to while its ranges were read: no copy
  kSparse,   // the rowids are too sparse to be kept: no copy of this state
  kFailed,   // a statement failed or was stopped, or the file's state cannot be read
};

// Main thread: builds the copy of `book` from its file as `reader` (a
// connection to the same file) reads it, range by range, and makes it the
// book's copy.
ContributionCopyBuild BuildContributionCopy(LAppSQLDatabase* reader, LAppSQLDatabase* book);

// The bytes the ticket's copy holds.
size_t ContributionCopyBytes(const ContributionCopyTicket& ticket);

// Main thread: builds the book's copy ahead of its use on a worker thread
// (when the copy ahead is on and no build runs). The window thread never
// waits for it.
void BuildContributionCopyAhead(LAppSQLDatabase* book);
// Whether BuildContributionCopyAhead builds: the program's entry turns it
// on; off, the only builds are the callers' own (as in the tests, whose
// writes through the sqlite3 tool wait for no lock, so that a read of the
// book at an unforeseen moment would refuse them).
void SetContributionCopyAhead(bool on);
// Main thread: stops a build that runs and waits until it has ended (a
// stopped build ends within a range).
void StopContributionCopyBuild();
// Main thread: stops a build and lets the copy go (the book closes).
void ForgetContributionCopies();

// Tests only: whether a build runs.
bool IsContributionCopyBuildingForTesting();
// Tests only: called by a build between its ranges (no transaction open),
// with the build's stop; empty: nothing is called.
void SetContributionCopyRangeHookForTesting(std::function<void(LTaskContext* stop)> hook);
// Tests only: how the last build ahead ended.
ContributionCopyBuild LastContributionCopyBuildForTesting();
// Tests only: whether the last ReadContributionSums took its rows from the copy.
bool LastReadFromCopyForTesting();
void NoteReadFromCopyForTesting(bool fromCopy);

}  // namespace report_building
