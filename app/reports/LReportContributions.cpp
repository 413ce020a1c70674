// The reading of the period's contributions by the category report
// (LReportContributions.h): in one pass over the table, or
// over a long table in parts read side by side on connections of their own.
// The statements are those of datastore/LCategoryContributions.h.
#include "app/reports/LReportContributions.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#include "datastore/LCategoryContributions.h"
#include "datastore/LSQLDatabase.h"
#include "foundation/LThread.h"

namespace report_building {

namespace {

// The table's first and last rowid: the ranges of the parts. Two
// statements, each found at one end of the table (MIN and MAX in one
// aggregate read the whole table).
constexpr const char* kRowRange = "SELECT (SELECT MIN(rowid) FROM Transactions), (SELECT MAX(rowid) FROM Transactions)";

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

// Reads the part's rows through the connection.
void ReadPart(LAppSQLDatabase* store, const char* from, const char* to, Part* part) {
  part->sums.clear();
  part->splits.clear();
  LSQLQuery rows(store, StringPrintf(kContributingRows, from, to, static_cast<long long>(part->first),
                                     static_cast<long long>(part->last))
                            .c_str());
  for (; rows.nColumns; rows.Next()) {
    if (rows.GetType(0) == kSQLiteNull) continue;  // joins no account
    const int64_t account = rows.GetInt64(0, 0);
    const bool deposit = rows.GetInt64(2, 0) != 0;
    if (rows.GetInt64(4, 0) != 0) {
      if (rows.GetType(5) != kSQLiteNull) part->splits.emplace_back(rows.GetInt64(5, 0), SplitOwner{account, deposit});
    } else {
      Add(part->sums, ContributionKey{account, rows.GetInt64(1, 0), deposit}, rows.GetInt64(3, 0));
    }
  }
  part->read = !rows.Failed();
}

// Reads a part on a new read-only connection to the file, stopped with the
// caller's statements.
void ReadPartApart(const char* path, LTaskContext* stop, const char* from, const char* to, Part* part) {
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
  ReadPart(&store, from, to, part);
  store.StopStatementsWhen(nullptr);
}

// Holds the connection's read lock from the first read after Begin until
// the end: a read transaction.
class ReadTransaction {
 public:
  explicit ReadTransaction(LAppSQLDatabase* store) : pStore(store) {}
  ~ReadTransaction() {
    if (bBegun) pStore->Exec("COMMIT");
  }
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;
  bool Begin() { return bBegun = pStore->Exec("BEGIN"); }

 private:
  LAppSQLDatabase* pStore;  // not owned
  bool bBegun = false;
};

}  // namespace

void SetContributionPartsForTesting(int parts, bool partsApartFail) {
  g_partsForTesting = parts;
  g_partsApartFailForTesting = partsApartFail;
}

int LastContributionPartsForTesting() { return g_lastPartsForTesting; }

bool ReadContributionSums(LAppSQLDatabase* store, const char* from, const char* to, bool inParts,
                          ContributionSums* sums) {
  sums->clear();
  LString path;
  const bool apart = store->GetPathForReaders(path);
  ReadTransaction transaction(store);
  if (apart && !transaction.Begin()) return false;

  // The table's rowids and the parts they fall into.
  int64_t first = 0, last = -1;
  {
    LSQLQuery range(store, kRowRange);
    if (range.Failed()) return false;
    if (range.nColumns && range.GetType(0) != kSQLiteNull) {
      first = range.GetInt64(0, 0);
      last = range.GetInt64(1, 0);
    }
  }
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
  g_lastPartsForTesting = static_cast<int>(count);
  std::vector<Part> parts(static_cast<size_t>(count));
  for (Wide i = 0; i < count; ++i) {
    Part& part = parts[static_cast<size_t>(i)];
    part.first = static_cast<int64_t>(first + span * i / count);
    part.last = static_cast<int64_t>(first + span * (i + 1) / count - 1);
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
  if (parts.size() == 1) {
    ReadPart(store, from, to, &parts[0]);
  } else {
    // Every part on a thread of its own, over a connection of its own
    // (whose small cache takes little fresh memory), the split lines here.
    std::vector<std::jthread> workers;
    LTaskContext* stop = store->StopContext();
    for (Part& part : parts) {
      // A thread that cannot be started leaves its part unread: read below.
      try {
        workers.emplace_back([&path, stop, from, to, &part] { ReadPartApart(path.c_str(), stop, from, to, &part); });
      } catch (const std::system_error&) {
        break;
      }
    }
    readLines();
    if (!linesRead) return false;
  }
  // A part its connection could not read is read here, under the same lock.
  for (Part& part : parts) {
    if (!part.read) ReadPart(store, from, to, &part);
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
