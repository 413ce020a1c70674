// The category report's rows kept in memory (LContributionCopy.h).
//
// Why a report never sums from a copy older than what it reads. A copy is
// made of the rows of one state of the file: every range of its build
// reads the header's state inside the read transaction that read the range
// (the shared lock held, so no commit can come between), and a build whose
// ranges saw more than one state is thrown away. A report reads the state
// inside its own read transaction, after its first read, and sums from the
// copy only when the states are equal. In a rollback journal every commit
// that writes the file moves the change counter (a connection in exclusive
// locking mode moves it once for all the commits it makes while it keeps
// its lock, and no other connection reads meanwhile); a file that keeps a
// write-ahead log gives no state, so no copy is made or used for it. The
// state also holds the page count, free list and schema cookie, and the
// copy names its file.
#include "app/reports/LContributionCopy.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "datastore/LCategoryContributions.h"
#include "datastore/LSQLDatabase.h"
#include "foundation/LFormat.h"
#include "foundation/LThread.h"

namespace report_building {

// The copy's own pieces (named apart from the pass's in LReportContributions.cpp).
namespace kept_rows {

// Rowids are kept sparse this far at most: a table whose rowids span more
// than this many times its live rows (and this slack) is read as before.
constexpr int64_t kMostSpanPerRow = 4;
constexpr int64_t kSpanSlack = 65536;
// A build reads this many rowids in each of its read transactions (a
// fraction of a millisecond of work).
constexpr int64_t kBuildRange = 2048;

// What a kept row is (the low two bits of its kind).
enum RowKind : uint8_t {
  kAbsent = 0,       // no live row, or one that never counts
  kByStatement = 1,  // a value only SQL reads exactly: read by kContributingRowAt
  kPlain = 2,        // counts its amount when its date is in the period
  kSplit = 3,        // a split transaction: its lines count when its date is in the period
};
constexpr uint8_t kKindMask = 3;
constexpr uint8_t kDepositBit = 4;  // a deposit (TransactionType 0)

// The columns of kContributionCandidates.
namespace column = contribution_candidate;

struct AccountCategory {
  int64_t account;
  int64_t category;
  bool operator==(const AccountCategory&) const = default;
};
struct AccountCategoryHash {
  size_t operator()(const AccountCategory& key) const {
    return std::hash<int64_t>()(key.account * 1000003 + key.category);
  }
};

// The rows in rowid order from rowid `first`, a column a vector (no
// object per row).
struct Rows {
  int64_t first = 0;
  std::vector<int64_t> value;  // the amount; a split transaction's key
  std::vector<uint32_t> key;   // the index of its account and category in `keys`
  std::vector<int32_t> date;   // YYYYMMDD
  std::vector<uint8_t> kind;   // RowKind and kDepositBit
  std::vector<AccountCategory> keys;
  std::unordered_map<AccountCategory, uint32_t, AccountCategoryHash> keyIndex;

  size_t Count() const { return kind.size(); }
  uint32_t KeyOf(const AccountCategory& pair) {
    const auto [found, added] = keyIndex.emplace(pair, static_cast<uint32_t>(keys.size()));
    if (added) keys.push_back(pair);
    return found->second;
  }
  size_t Bytes() const {
    return value.capacity() * sizeof(int64_t) + key.capacity() * sizeof(uint32_t) + date.capacity() * sizeof(int32_t) +
           kind.capacity() + keys.capacity() * sizeof(AccountCategory) +
           keyIndex.size() * (sizeof(AccountCategory) + sizeof(uint32_t) + 2 * sizeof(void*));
  }
};

// "YYYY-MM-DD" as YYYYMMDD: a text of that form compares with another by
// its bytes as the numbers compare. False for any other text.
bool DateNumber(std::string_view text, int32_t* number) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int32_t n = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i == 4 || i == 7) continue;
    if (text[i] < '0' || text[i] > '9') return false;
    n = n * 10 + (text[i] - '0');
  }
  *number = n;
  return true;
}

// The current candidate row of `rows` (kContributionCandidates' columns)
// into the slot: what the pass decides of it whatever the period.
void Keep(LSQLQuery& rows, Rows* kept, size_t index) {
  LSQLValue values[column::kId];
  rows.GetValues(0, column::kId, values);
  uint8_t kind = kAbsent;
  int32_t day = 0;
  // A row that never counts is absent; one the pass decides by its values
  // is kept as they decide it; any other is read by SQL at each report.
  if (CandidateNeverCounts(values)) {
    kind = kAbsent;
  } else if (!CandidateDecidedPlainly(values) || !DateNumber(values[column::kDate].text, &day)) {
    kind = kByStatement;
  } else if (const ContributingRow row = PlainContributingRow(rows, values); row.hasAccount) {
    const uint8_t deposit = row.deposit ? kDepositBit : 0;
    if (!row.split) {
      kind = kPlain | deposit;
      kept->value[index] = row.amount;
      kept->key[index] = kept->KeyOf({row.account, row.category});
    } else if (row.hasId) {
      kind = kSplit | deposit;
      kept->value[index] = row.id;
      kept->key[index] = kept->KeyOf({row.account, 0});
    }
  }
  kept->kind[index] = kind;
  kept->date[index] = day;
}

std::atomic<bool> g_lastReadFromCopy{false};
std::atomic<ContributionCopyBuild> g_lastBuild{ContributionCopyBuild::kFailed};

}  // namespace kept_rows

using namespace kept_rows;  // NOLINT(google-build-using-namespace)

// A copy as built: never changed once made (readers on any thread share it).
class ContributionCopy {
 public:
  std::string strPath;               // the file it was read from
  LAppSQLDatabase::FileState state;  // the file's state it stands for
  Rows rows;
};

namespace kept_rows {

// The book whose copy is kept: the main thread sets the file, a build on
// its worker gives the copy.
struct Registry {
  std::mutex lock;
  // Under `lock`:
  std::string strPath;                            // the book's file; empty: none
  uint64_t nGeneration = 0;                       // moves each time the book is let go
  std::shared_ptr<const ContributionCopy> ready;  // the latest copy built
  // The state whose rowids were found too sparse to be kept.
  std::optional<LAppSQLDatabase::FileState> sparse;
};
Registry& Kept() {
  static Registry registry;
  return registry;
}

std::atomic<bool> g_ahead{false};
std::mutex g_hookLock;
std::function<void(LTaskContext*)> g_rangeHook;  // under g_hookLock

// Reads the rows of rowids from..to into the rows being built; false when
// the statement failed or the rowids are too sparse to be kept (*sparse).
bool BuildRange(LAppSQLDatabase* store, int64_t from, int64_t to, Rows* rows, int64_t* live, bool* sparse) {
  LSQLQuery candidates(
      store, StringPrintf(kContributionCandidates, static_cast<long long>(from), static_cast<long long>(to)).c_str());
  for (; candidates.nColumns; candidates.Next()) {
    const int64_t rowid = candidates.GetInt64(column::kRowid, 0);
    ++*live;
    const auto offset = static_cast<uint64_t>(rowid) - static_cast<uint64_t>(rows->first);
    if (offset > static_cast<uint64_t>(kMostSpanPerRow * *live + kSpanSlack)) {
      *sparse = true;
      return false;
    }
    if (offset >= rows->Count()) {
      const size_t size = static_cast<size_t>(offset) + 1;
      rows->value.resize(size);
      rows->key.resize(size);
      rows->date.resize(size);
      rows->kind.resize(size, kAbsent);
    }
    Keep(candidates, rows, static_cast<size_t>(offset));
  }
  return !candidates.Failed();
}

// Builds the copy of the file `path` as `store` reads it, for the book's
// generation `generation`, and gives it to the registry. `stop`, when
// given, ends the build between ranges.
ContributionCopyBuild BuildInto(LAppSQLDatabase* store, const std::string& path, uint64_t generation,
                                LTaskContext* stop) {
  Registry& kept = Kept();
  auto result = std::make_shared<ContributionCopy>();
  result->strPath = path;
  Rows& rows = result->rows;
  int64_t first = 0, last = -1, live = 0;
  bool sparse = false;
  // The first range's transaction also reads the rowids and the state.
  {
    LSQLReadTransaction transaction(store);
    if (!transaction.Begin() || !ReadContributionRowRange(store, &first, &last) ||
        !store->ReadFileState(&result->state))
      return ContributionCopyBuild::kFailed;
    {
      std::lock_guard<std::mutex> guard(kept.lock);
      if (kept.nGeneration != generation || kept.strPath != path) return ContributionCopyBuild::kFailed;
      if (kept.ready && kept.ready->state == result->state) return ContributionCopyBuild::kCurrent;
      if (kept.sparse == result->state) return ContributionCopyBuild::kSparse;
    }
    rows.first = first;
    if (last >= first) {
      const auto span = static_cast<uint64_t>(last) - static_cast<uint64_t>(first) + 1;
      if (span <= static_cast<uint64_t>(INT32_MAX)) {
        rows.value.reserve(span);
        rows.key.reserve(span);
        rows.date.reserve(span);
        rows.kind.reserve(span);
      }
    }
  }
  for (int64_t from = first; from <= last;) {
    const int64_t to = static_cast<uint64_t>(last) - static_cast<uint64_t>(from) < static_cast<uint64_t>(kBuildRange)
                           ? last
                           : from + kBuildRange - 1;
    {
      std::function<void(LTaskContext*)> hook;
      {
        std::lock_guard<std::mutex> guard(g_hookLock);
        hook = g_rangeHook;
      }
      if (hook) hook(stop);
    }
    if (stop && stop->IsStopRequested()) return ContributionCopyBuild::kFailed;
    LSQLReadTransaction transaction(store);
    LAppSQLDatabase::FileState now;
    if (!transaction.Begin()) return ContributionCopyBuild::kFailed;
    const int64_t liveBefore = live;
    const bool read = BuildRange(store, from, to, &rows, &live, &sparse);
    if (!store->ReadFileState(&now)) return ContributionCopyBuild::kFailed;
    if (!(now == result->state)) return ContributionCopyBuild::kChanged;
    if (sparse) {
      std::lock_guard<std::mutex> guard(kept.lock);
      if (kept.nGeneration == generation) kept.sparse = result->state;
      return ContributionCopyBuild::kSparse;
    }
    if (!read) return ContributionCopyBuild::kFailed;
    if (to == last) break;
    from = to + 1;
    if (live == liveBefore) {
      // Nothing live in the range: on from the next rowid there is (a
      // table of far-apart rowids is found too sparse at its next row).
      LSQLQuery next(store, StringPrintf(kContributionNextRowid, static_cast<long long>(to)).c_str());
      if (next.Failed()) return ContributionCopyBuild::kFailed;
      if (!next.nColumns || next.GetType(0) == kSQLiteNull) break;
      from = next.GetInt64(0, 0);
    }
  }
  rows.value.shrink_to_fit();
  rows.key.shrink_to_fit();
  rows.date.shrink_to_fit();
  rows.kind.shrink_to_fit();
  if (rows.Count() == 0) rows.first = 0;

  std::lock_guard<std::mutex> guard(kept.lock);
  if (kept.nGeneration != generation || kept.strPath != path) return ContributionCopyBuild::kFailed;
  kept.ready = std::move(result);
  return ContributionCopyBuild::kBuilt;
}

// Main thread: the registry set to the book's file (the copy let go when
// the file is another); the file and the generation, or false when the
// book has no file other connections can read.
bool RegisterBook(LAppSQLDatabase* book, std::string* path, uint64_t* generation) {
  LString file;
  if (!book || !book->GetPathForReaders(file)) return false;
  Registry& kept = Kept();
  std::lock_guard<std::mutex> guard(kept.lock);
  if (kept.strPath != file.c_str()) {
    ++kept.nGeneration;
    kept.strPath = file.c_str();
    kept.ready.reset();
    kept.sparse.reset();
  }
  *path = kept.strPath;
  *generation = kept.nGeneration;
  return true;
}

// Builds the copy ahead on a worker at the background priority.
class CopyBuilder : public LThreadOwner {
 public:
  CopyBuilder(std::string path, uint64_t generation) : strPath(std::move(path)), nGeneration(generation) {}
  ~CopyBuilder() override { StopAndWait(); }
  CopyBuilder(const CopyBuilder&) = delete;
  CopyBuilder& operator=(const CopyBuilder&) = delete;

  void Run() override {
    if (IsStopRequested()) return;
    LDataStore store(kNoOpen);
    if (!store.Open(strPath.c_str(), true)) return;
    // One pass over the table: pages read once, into a small cache.
    store.ReadThroughSmallCache(2048);
    store.StopStatementsWhen(this);
    g_lastBuild = BuildInto(&store, strPath, nGeneration, this);
    store.StopStatementsWhen(nullptr);
  }

 private:
  std::string strPath;
  uint64_t nGeneration;
};

std::unique_ptr<CopyBuilder>& Builder() {
  static std::unique_ptr<CopyBuilder> builder;
  return builder;
}

}  // namespace kept_rows

ContributionCopyTicket TakeContributionCopyTicket(LAppSQLDatabase* book) {
  LString file;
  if (!book || !book->GetPathForReaders(file)) return {};
  Registry& kept = Kept();
  std::lock_guard<std::mutex> guard(kept.lock);
  if (kept.strPath != file.c_str()) return {};
  return {.copy = kept.ready};
}

ContributionCopyRead ReadFromContributionCopy(LAppSQLDatabase* store, std::string_view path,
                                              const ContributionCopyTicket& ticket, const char* from, const char* to,
                                              std::string_view firstDay, std::string_view lastDay,
                                              ContributionSums* sums, std::vector<ContributionSplit>* splits) {
  if (!ticket.copy) return ContributionCopyRead::kNotUsed;
  const ContributionCopy& copy = *ticket.copy;
  int32_t low = 0, high = 0;
  if (!DateNumber(firstDay, &low) || !DateNumber(lastDay, &high)) return ContributionCopyRead::kNotUsed;
  LAppSQLDatabase::FileState state;
  if (copy.strPath != path || !store->ReadFileState(&state) || !(state == copy.state))
    return ContributionCopyRead::kNotUsed;
  const Rows& rows = copy.rows;

  // The sums by account and category in one array, in table order; the
  // rows SQL reads in their places, with pairs the copy lacks after its own.
  struct Sum {
    int64_t amount = 0;
    int64_t lines = 0;
    bool overflow = false;
  };
  std::vector<Sum> dense(rows.keys.size() * 2);
  std::vector<AccountCategory> moreKeys;
  std::unordered_map<AccountCategory, uint32_t, AccountCategoryHash> moreIndex;
  auto keyOf = [&](const AccountCategory& pair) {
    if (const auto found = rows.keyIndex.find(pair); found != rows.keyIndex.end()) return found->second;
    const auto [found, added] = moreIndex.emplace(pair, static_cast<uint32_t>(rows.keys.size() + moreKeys.size()));
    if (added) moreKeys.push_back(pair);
    return found->second;
  };
  auto add = [&dense](uint32_t key, bool deposit, int64_t amount) {
    const size_t slot = size_t{key} * 2 + (deposit ? 1 : 0);
    if (slot >= dense.size()) dense.resize(slot + 2);
    Sum& sum = dense[slot];
    ++sum.lines;
    if (!sum.overflow && __builtin_add_overflow(sum.amount, amount, &sum.amount)) sum.overflow = true;
  };
  std::optional<LSQLStatement> byStatement;
  const size_t count = rows.Count();
  for (size_t i = 0; i < count; ++i) {
    const uint8_t kind = rows.kind[i];
    switch (kind & kKindMask) {
      case kAbsent:
        break;
      case kPlain:
        if (rows.date[i] >= low && rows.date[i] <= high) add(rows.key[i], (kind & kDepositBit) != 0, rows.value[i]);
        break;
      case kSplit:
        if (rows.date[i] >= low && rows.date[i] <= high)
          splits->push_back({rows.value[i], rows.keys[rows.key[i]].account, (kind & kDepositBit) != 0});
        break;
      default: {
        if (!byStatement) byStatement.emplace(store, StringPrintf(kContributingRowAt, from, to).c_str());
        byStatement->Reset();
        byStatement->BindInt64(1, rows.first + static_cast<int64_t>(i));
        while (byStatement->Step()) {
          const ContributingRow row = ReadContributingRow(*byStatement);
          if (!row.hasAccount) continue;
          if (!row.split)
            add(keyOf({row.account, row.category}), row.deposit, row.amount);
          else if (row.hasId)
            splits->push_back({row.id, row.account, row.deposit});
        }
        if (byStatement->Failed()) return ContributionCopyRead::kFailed;
      }
    }
  }
  for (size_t slot = 0; slot < dense.size(); ++slot) {
    if (dense[slot].lines == 0) continue;
    const size_t index = slot / 2;
    const AccountCategory& pair = index < rows.keys.size() ? rows.keys[index] : moreKeys[index - rows.keys.size()];
    (*sums)[ContributionKey{pair.account, pair.category, slot % 2 != 0}] =
        ContributionSum{.amount = dense[slot].amount, .lines = dense[slot].lines, .overflow = dense[slot].overflow};
  }
  return ContributionCopyRead::kRead;
}

ContributionCopyBuild BuildContributionCopy(LAppSQLDatabase* reader, LAppSQLDatabase* book) {
  std::string path;
  uint64_t generation = 0;
  if (!reader || !RegisterBook(book, &path, &generation)) return ContributionCopyBuild::kFailed;
  return BuildInto(reader, path, generation, nullptr);
}

size_t ContributionCopyBytes(const ContributionCopyTicket& ticket) {
  return ticket.copy ? ticket.copy->rows.Bytes() : 0;
}

void BuildContributionCopyAhead(LAppSQLDatabase* book) {
  if (!g_ahead) return;
  std::unique_ptr<CopyBuilder>& builder = Builder();
  if (builder && builder->IsRunning()) return;
  std::string path;
  uint64_t generation = 0;
  if (!RegisterBook(book, &path, &generation)) return;
  builder.reset();
  builder = std::make_unique<CopyBuilder>(std::move(path), generation);
  builder->Start(kBackgroundPriority);
}

void SetContributionCopyAhead(bool on) { g_ahead = on; }

void StopContributionCopyBuild() { Builder().reset(); }

void ForgetContributionCopies() {
  StopContributionCopyBuild();
  Registry& kept = Kept();
  std::lock_guard<std::mutex> guard(kept.lock);
  ++kept.nGeneration;
  kept.strPath.clear();
  kept.ready.reset();
  kept.sparse.reset();
}

bool IsContributionCopyBuildingForTesting() { return Builder() && Builder()->IsRunning(); }

void SetContributionCopyRangeHookForTesting(std::function<void(LTaskContext* stop)> hook) {
  std::lock_guard<std::mutex> guard(g_hookLock);
  g_rangeHook = std::move(hook);
}

ContributionCopyBuild LastContributionCopyBuildForTesting() { return g_lastBuild; }

bool LastReadFromCopyForTesting() { return g_lastReadFromCopy; }
void NoteReadFromCopyForTesting(bool fromCopy) { g_lastReadFromCopy = fromCopy; }

}  // namespace report_building
