// The reading of the period's contributions by the category report
// (LReportContributions.h): in one pass over the table, or
// over a long table in parts read side by side on connections of their own,
// each row decided in the program from its stored values as the statement
// of its rows would decide it. The statements are those of
// datastore/LCategoryContributions.h.
#include "app/reports/LReportContributions.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "app/reports/LContributionCopy.h"
#include "datastore/LCategoryContributions.h"
#include "datastore/LSQLDatabase.h"
#include "foundation/LThread.h"

namespace report_building {

namespace {

// DATE() of the period's first and last dates (%Q, %Q) and the text
// encoding of the file.
constexpr const char* kPeriodBounds = "SELECT DATE('%Q'), DATE('%Q'), (SELECT encoding FROM pragma_encoding)";

// A table shorter than twice this (in rowids) is read in one pass, a
// longer one in parts of at least this many rows: a part's thread and
// connection cost about a millisecond, as much as reading some tens of
// thousands of rows.
constexpr int64_t kRowsPerPart = 50000;
// At most this many parts, and no more than the cores the process may use
// (UsableCoreCount: its CPU affinity and CPU quota): more
// threads cost more in all (each connection's own reads and memory) than
// they save on a machine with other work.
constexpr unsigned kMostParts = 4;

std::atomic<int> g_partsForTesting{0};
std::atomic<bool> g_partsApartFailForTesting{false};
std::atomic<int> g_lastPartsForTesting{0};

// The account and kind of a split transaction, for its lines.
struct SplitOwner {
  int64_t account;
  bool deposit;
};

// What one part of the table read.
struct Part {
  int64_t first = 0;  // its rowids, first..last, both included
  int64_t last = -1;
  bool read = false;  // all its rows were read
  ContributionSums sums;
  // Its split transactions by key, in table order (the first of a key
  // counts, as a map filled in table order keeps it).
  std::vector<std::pair<int64_t, SplitOwner>> splits;
};

void Add(ContributionSums& sums, const ContributionKey& key, int64_t amount) {
  ContributionSum& sum = sums[key];
  ++sum.lines;
  if (!sum.overflow && __builtin_add_overflow(sum.amount, amount, &sum.amount)) sum.overflow = true;
}

// The period as the statements compare a stored date with it.
struct PeriodBounds {
  const char* from;  // the period's dates as the statements take them
  const char* to;
  // DATE() of each: a TEXT-affinity date compares with them by its bytes
  // (memcmp, then the length), a NULL never passes.
  std::string firstDay, lastDay;
  // The rows may be decided in the program: both dates are valid and the
  // file's text is UTF-8 (the bytes compared are the file's own).
  bool decidable = false;
};

// Counts the row into the part: its amount, or, for a split transaction,
// its key, whose lines count later.
void Count(Part* part, const ContributingRow& row) {
  if (!row.hasAccount) return;
  if (row.split) {
    if (row.hasId) part->splits.emplace_back(row.id, SplitOwner{row.account, row.deposit});
  } else {
    Add(part->sums, ContributionKey{row.account, row.category, row.deposit}, row.amount);
  }
}

// The columns of kContributionCandidates; those before kId are read from
// every row, the key and rowid only from a row that needs them.
using namespace contribution_candidate;  // NOLINT(google-build-using-namespace)

// Reads the part's rows through the connection, each row decided as
// kContributingRows decides it: the stored values read plainly, and a row
// with a value only SQL reads exactly (text or a real number where a number
// is kept, a date that is no text) through that statement, in its place.
void ReadPart(LAppSQLDatabase* store, const PeriodBounds& period, Part* part) {
  part->read = false;
  part->sums.clear();
  part->splits.clear();
  const auto first = static_cast<long long>(part->first), last = static_cast<long long>(part->last);
  if (!period.decidable) {
    LSQLQuery rows(store, StringPrintf(kContributingRows, period.from, period.to, first, last).c_str());
    for (; rows.nColumns; rows.Next()) Count(part, ReadContributingRow(rows));
    part->read = !rows.Failed();
    return;
  }
  std::optional<LSQLStatement> byStatement;  // kContributingRowAt, made at the first such row
  LSQLQuery rows(store, StringPrintf(kContributionCandidates, first, last).c_str());
  LSQLValue values[kId];
  for (; rows.nColumns; rows.Next()) {
    rows.GetValues(0, kId, values);
    // A term that is false (or NULL) leaves the row out whatever the others
    // hold; a row whose terms are all true or undecided and that has a
    // value only SQL reads is read by the statement.
    if (CandidateNeverCounts(values)) continue;
    const LSQLValue& date = values[kDate];
    if (date.nType == kSQLiteText && (date.text < period.firstDay || date.text > period.lastDay)) continue;
    if (CandidateDecidedPlainly(values)) {
      Count(part, PlainContributingRow(rows, values));
      continue;
    }
    if (!byStatement) byStatement.emplace(store, StringPrintf(kContributingRowAt, period.from, period.to).c_str());
    byStatement->Reset();
    byStatement->BindInt64(1, rows.GetInt64(kRowid, 0));
    while (byStatement->Step()) Count(part, ReadContributingRow(*byStatement));
    if (byStatement->Failed()) return;
  }
  part->read = !rows.Failed();
}

// Reads a part on a new read-only connection to the file, stopped with the
// caller's statements.
void ReadPartApart(const char* path, LTaskContext* stop, const PeriodBounds& period, Part* part) {
  LDataStore store(kNoOpen);
  if (g_partsApartFailForTesting || !store.Open(path, true)) return;
  // Never wait for a lock: a writer waiting to commit blocks new readers
  // while the caller's lock blocks the writer. The caller reads the part.
  store.Exec("PRAGMA busy_timeout = 0");
  // Plain reads, as the report's own connection reads (LReportReader.cpp),
  // into a small cache: the part reads each page once, and a cache that
  // grew with the part would take fresh memory for every page.
  store.ReadThroughSmallCache(2048);
  store.StopStatementsWhen(stop);
  ReadPart(&store, period, part);
  store.StopStatementsWhen(nullptr);
}

}  // namespace

bool ReadContributionRowRange(LAppSQLDatabase* store, int64_t* first, int64_t* last) {
  *first = 0;
  *last = -1;
  LSQLQuery range(store, kContributionRowRange);
  if (range.Failed()) return false;
  if (range.nColumns && range.GetType(0) != kSQLiteNull) {
    *first = range.GetInt64(0, 0);
    *last = range.GetInt64(1, 0);
  }
  return true;
}

void SetContributionPartsForTesting(int parts, bool partsApartFail) {
  g_partsForTesting = parts;
  g_partsApartFailForTesting = partsApartFail;
}

int LastContributionPartsForTesting() { return g_lastPartsForTesting; }

bool ReadContributionSums(LAppSQLDatabase* store, const char* from, const char* to, bool inParts,
                          ContributionSums* sums, const ContributionCopyTicket* ticket) {
  sums->clear();
  LString path;
  const bool apart = store->GetPathForReaders(path);
  LSQLReadTransaction transaction(store);
  if (apart && !transaction.Begin()) return false;

  // The period's dates as SQL compares a stored date with them.
  PeriodBounds period{.from = from, .to = to, .firstDay = {}, .lastDay = {}, .decidable = false};
  {
    LSQLQuery bounds(store, StringPrintf(kPeriodBounds, from, to).c_str());
    if (bounds.Failed()) return false;
    LSQLValue values[3];
    bounds.GetValues(0, 3, values);
    period.decidable = values[0].nType == kSQLiteText && values[1].nType == kSQLiteText && values[2].text == "UTF-8";
    period.firstDay = values[0].text;
    period.lastDay = values[1].text;
  }

  // The table's rowids and the parts they fall into.
  int64_t first = 0, last = -1;
  if (!ReadContributionRowRange(store, &first, &last)) return false;
  // Rowids may lie anywhere from -2^63 to 2^63-1: the span and the edges
  // are worked out in 128 bits, and each part names its last rowid, so no
  // sum passes the ends of a 64-bit rowid.
  using Wide = __int128;
  const Wide span = last >= first ? Wide(last) - first + 1 : 0;
  Wide count = 1;
  if (apart && span > 0) {
    const int testing = g_partsForTesting.load();
    const unsigned cores = UsableCoreCount();
    count = testing > 0 ? testing
            : !inParts  ? 1
                        : std::clamp<Wide>(span / kRowsPerPart, 1, std::min(kMostParts, cores));
    count = std::min(count, span);
  }
  // The rows kept in memory, when they stand for this snapshot.
  std::vector<Part> parts;
  if (ticket && apart && period.decidable) {
    Part& whole = parts.emplace_back();
    std::vector<ContributionSplit> met;
    switch (ReadFromContributionCopy(store, path.c_str(), *ticket, from, to, period.firstDay, period.lastDay,
                                     &whole.sums, &met)) {
      case ContributionCopyRead::kFailed:
        return false;
      case ContributionCopyRead::kRead:
        whole.read = true;
        whole.splits.reserve(met.size());
        for (const ContributionSplit& split : met)
          whole.splits.emplace_back(split.transaction, SplitOwner{split.account, split.deposit});
        count = 1;
        break;
      case ContributionCopyRead::kNotUsed:
        parts.clear();
        break;
    }
  }
  const bool fromCopy = !parts.empty();
  NoteReadFromCopyForTesting(fromCopy);
  g_lastPartsForTesting = static_cast<int>(count);
  if (!fromCopy) {
    parts.resize(static_cast<size_t>(count));
    for (Wide i = 0; i < count; ++i) {
      Part& part = parts[static_cast<size_t>(i)];
      part.first = static_cast<int64_t>(first + span * i / count);
      part.last = static_cast<int64_t>(first + span * (i + 1) / count - 1);
    }
  }

  // The live split lines: read here while the parts are read apart, or
  // after the one pass when it met a split transaction.
  struct Line {
    int64_t transaction;
    int64_t category;
    int64_t amount;
  };
  std::vector<Line> lines;
  bool linesRead = false;
  auto readLines = [&] {
    LSQLQuery q(store, kLiveSplitLines);
    for (; q.nColumns; q.Next()) lines.push_back({q.GetInt64(0, 0), q.GetInt64(1, 0), q.GetInt64(2, 0)});
    linesRead = !q.Failed();
  };
  if (fromCopy) {
    // Read already.
  } else if (parts.size() == 1) {
    ReadPart(store, period, &parts[0]);
  } else {
    // Every part on a thread of its own, over a connection of its own
    // (whose small cache takes little fresh memory), the split lines here.
    std::vector<std::jthread> workers;
    LTaskContext* stop = store->StopContext();
    for (Part& part : parts) {
      // A thread that cannot be started leaves its part unread: read below.
      try {
        workers.emplace_back([&path, stop, &period, &part] { ReadPartApart(path.c_str(), stop, period, &part); });
      } catch (const std::system_error&) {
        break;
      }
    }
    readLines();
    if (!linesRead) return false;
  }
  // A part its connection could not read is read here, under the same lock.
  for (Part& part : parts) {
    if (!part.read) ReadPart(store, period, &part);
    if (!part.read) return false;
  }

  std::unordered_map<int64_t, SplitOwner> splits;
  size_t splitCount = 0;
  for (const Part& part : parts) splitCount += part.splits.size();
  splits.reserve(splitCount);
  for (Part& part : parts) {
    for (const auto& [key, owner] : part.splits) splits.emplace(key, owner);
    for (const auto& [key, sum] : part.sums) {
      ContributionSum& total = (*sums)[key];
      total.lines += sum.lines;
      total.overflow =
          total.overflow || sum.overflow || __builtin_add_overflow(total.amount, sum.amount, &total.amount);
    }
  }
  if (splits.empty()) return true;
  if (!linesRead) readLines();
  if (!linesRead) return false;
  for (const Line& line : lines) {
    const auto owner = splits.find(line.transaction);
    if (owner != splits.end())
      Add(*sums, ContributionKey{owner->second.account, line.category, owner->second.deposit}, line.amount);
  }
  return true;
}

}  // namespace report_building
