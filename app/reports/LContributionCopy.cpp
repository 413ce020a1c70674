// The category report's rows kept in memory and kept current
// (LContributionCopy.h).
//
// Why the copy is never older than the book a reading sees. The watcher
// notes a row when the book's connection writes it, before that write
// commits, and a reading on another connection may still read the state
// before it. So a noted row stays pending (read again at every report)
// until a ticket has settled it: a ticket is taken while the book's
// connection holds no transaction, so every row noted before it (marks up
// to nSettled) was committed or undone by then. A reading uses the copy
// only when its snapshot is the state of the ticket (the file's change
// counter, which every commit of a rollback journal moves, is the ticket's
// inside the reading's transaction); it reads the pending rows in that
// snapshot and lets go of those the ticket settled. A row written after
// the ticket has a later mark and stays pending, whether its write is
// committed or not. Commits of other connections, a new open, rows the
// watcher cannot see (sqlite3_total_changes64 moves apart from its count)
// and changes of the schema (VACUUM, which may renumber the rowids, among
// them) are found by the next ticket, which makes the copy stale; a build
// whose ticket is older than the last stale copy is thrown away.
#include "app/reports/LContributionCopy.h"

#include <strings.h>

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

// Past this many rows pending, the copy goes stale instead (an import of
// many rows): reading them again would cost as much as a new build.
constexpr size_t kMostPending = 20000;
// Rowids are kept sparse this far at most: a table whose rowids span more
// than this many times its live rows (and this slack) is read as before.
constexpr int64_t kMostSpanPerRow = 4;
constexpr int64_t kSpanSlack = 65536;
// A build reads this many rowids in each of its read transactions (some
// milliseconds each).
constexpr int64_t kBuildRange = 8192;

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
enum Candidate { kAccount, kCategory, kType, kAmount, kSplitFlag, kDate, kVoid, kTransfer, kId, kRowid };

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
  // The slot of the rowid, the rows grown to it; false when the rowid lies
  // before the first or far beyond the last (the copy would grow sparse).
  bool Slot(int64_t rowid, size_t* index) {
    if (Count() == 0 && first == 0) first = rowid;
    if (rowid < first) return false;
    const auto offset = static_cast<uint64_t>(rowid) - static_cast<uint64_t>(first);
    if (offset >= Count()) {
      if (offset > Count() + Count() / 2 + static_cast<uint64_t>(kSpanSlack)) return false;
      const size_t size = static_cast<size_t>(offset) + 1;
      value.resize(size);
      key.resize(size);
      date.resize(size);
      kind.resize(size, kAbsent);
    }
    *index = static_cast<size_t>(offset);
    return true;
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

// As the pass over the table reads a column of a number: an integer or
// NULL read plainly, any other value only SQL reads exactly.
bool Plain(const LSQLValue& value) { return value.nType == kSQLiteInteger || value.nType == kSQLiteNull; }

// The current candidate row of `rows` (an LSQLQuery or LSQLStatement of
// kContributionCandidates' columns) into the slot: what the pass decides of
// it whatever the period.
template <typename Statement>
void Keep(Statement& rows, Rows* kept, size_t index) {
  LSQLValue values[kId];
  rows.GetValues(0, kId, values);
  uint8_t kind = kAbsent;
  const LSQLValue& date = values[kDate];
  int32_t day = 0;
  // A NULL date, a void row or a transfer never counts; a row whose values
  // the pass reads plainly counts by them; any other is read by SQL.
  if (date.nType == kSQLiteNull || values[kVoid].nInteger != 0 || values[kTransfer].nInteger != 0) {
    kind = kAbsent;
  } else if (date.nType != kSQLiteText || !DateNumber(date.text, &day) || !Plain(values[kVoid]) ||
             !Plain(values[kTransfer]) || !Plain(values[kCategory]) || !Plain(values[kType]) ||
             !Plain(values[kSplitFlag])) {
    kind = kByStatement;
  } else if (values[kAccount].nType != kSQLiteNull) {
    const int64_t account =
        values[kAccount].nType == kSQLiteInteger ? values[kAccount].nInteger : rows.GetInt64(kAccount, 0);
    const bool deposit = values[kType].nType == kSQLiteInteger && values[kType].nInteger == 0;
    if (values[kSplitFlag].nInteger != 0) {
      if (rows.GetType(kId) != kSQLiteNull) {
        kind = kSplit | (deposit ? kDepositBit : 0);
        kept->value[index] = rows.GetInt64(kId, 0);
        kept->key[index] = kept->KeyOf({account, 0});
      }
    } else {
      kind = kPlain | (deposit ? kDepositBit : 0);
      kept->value[index] =
          values[kAmount].nType == kSQLiteInteger ? values[kAmount].nInteger : rows.GetInt64(kAmount, 0);
      kept->key[index] = kept->KeyOf({account, std::max<int64_t>(values[kCategory].nInteger, 0)});
    }
  }
  kept->kind[index] = kind;
  kept->date[index] = day;
}

std::atomic<bool> g_lastReadFromCopy{false};

}  // namespace kept_rows

using namespace kept_rows;  // NOLINT(google-build-using-namespace)

class ContributionCopy {
 public:
  std::mutex lock;
  // Under `lock`:
  bool bReady = false;                 // built and not stale
  uint64_t nEpoch = 0;                 // moves each time the copy goes stale
  uint64_t nSparseEpoch = UINT64_MAX;  // the epoch whose build found the rowids too sparse
  uint64_t nMarks = 0;                 // rows noted by the watcher so far
  // The rows noted and not yet settled, by rowid and mark, in mark order.
  std::vector<std::pair<int64_t, uint64_t>> pending;
  // Where the book's connection stood at the last ticket.
  bool bBaseSet = false;
  uint64_t nBaseOpen = 0;
  int64_t nBaseVersion = -1, nBaseChanges = 0, nBaseSeen = 0, nBaseSchema = -1;
  Rows rows;
  // Set when too many rows were noted: the watcher notes nothing more
  // until the next ticket (the copy is stale meanwhile).
  std::atomic<bool> bOverflowed{false};

  // Under `lock`.
  void MarkStale() {
    bReady = false;
    ++nEpoch;
    pending.clear();
    pending.shrink_to_fit();
    rows = Rows{};
  }
  // The watcher: a Transactions row written through the book's connection.
  void Note(int64_t rowid) {
    if (bOverflowed.load(std::memory_order_relaxed)) return;
    std::lock_guard<std::mutex> guard(lock);
    ++nMarks;
    if (pending.size() >= kMostPending) {
      MarkStale();
      bOverflowed = true;
      return;
    }
    pending.emplace_back(rowid, nMarks);
  }
};

namespace kept_rows {

// The book whose copy is kept (main thread only).
struct Registry {
  LAppSQLDatabase* book = nullptr;  // not owned
  uint64_t watch = 0;               // the watcher added to it
  std::shared_ptr<ContributionCopy> copy;
};
Registry& Kept() {
  static Registry registry;
  return registry;
}

// Builds the copy ahead on a worker of idle priority.
class CopyBuilder : public LThreadOwner {
 public:
  CopyBuilder(std::string path, ContributionCopyTicket ticket) : strPath(std::move(path)), ticket(std::move(ticket)) {}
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
    BuildContributionCopy(&store, ticket);
    store.StopStatementsWhen(nullptr);
  }

 private:
  std::string strPath;
  ContributionCopyTicket ticket;
};

std::unique_ptr<CopyBuilder>& Builder() {
  static std::unique_ptr<CopyBuilder> builder;
  return builder;
}

}  // namespace kept_rows

ContributionCopyTicket TakeContributionCopyTicket(LAppSQLDatabase* book) {
  if (!book || !book->hDb) return {};
  Registry& kept = Kept();
  if (kept.book != book || !kept.copy || !book->IsWatchingRowChanges(kept.watch)) {
    kept.book = book;
    kept.copy = std::make_shared<ContributionCopy>();
    kept.watch = book->WatchRowChanges(
        [copy = std::weak_ptr<ContributionCopy>(kept.copy)](int, const char* table, int64_t rowid) {
          if (strcasecmp(table, "Transactions") != 0) return;
          if (const std::shared_ptr<ContributionCopy> held = copy.lock()) held->Note(rowid);
        });
  }
  if (!book->IsIdle()) return {};
  uint32_t counter = 0;
  if (!book->FileChangeCounter(&counter)) return {};
  const LDataChangeStamp stamp = book->ChangeStamp();
  const int64_t schema = book->SchemaVersion();
  ContributionCopy& copy = *kept.copy;
  std::lock_guard<std::mutex> guard(copy.lock);
  copy.bOverflowed = false;
  if (stamp.nVersion < 0 || schema < 0) {
    copy.MarkStale();
    copy.bBaseSet = false;
    return {};
  }
  if (!copy.bBaseSet || copy.nBaseOpen != stamp.nOpenSerial || copy.nBaseVersion != stamp.nVersion ||
      copy.nBaseSchema != schema || stamp.nChanges - copy.nBaseChanges != book->nRowChangesSeen - copy.nBaseSeen)
    copy.MarkStale();
  copy.bBaseSet = true;
  copy.nBaseOpen = stamp.nOpenSerial;
  copy.nBaseVersion = stamp.nVersion;
  copy.nBaseChanges = stamp.nChanges;
  copy.nBaseSeen = book->nRowChangesSeen;
  copy.nBaseSchema = schema;
  return {.copy = kept.copy, .nCounter = counter, .nSettled = copy.nMarks, .nEpoch = copy.nEpoch};
}

ContributionCopyRead ReadFromContributionCopy(LAppSQLDatabase* store, const ContributionCopyTicket& ticket,
                                              const char* from, const char* to, std::string_view firstDay,
                                              std::string_view lastDay, ContributionSums* sums,
                                              std::vector<ContributionSplit>* splits) {
  if (!ticket.copy) return ContributionCopyRead::kNotUsed;
  int32_t low = 0, high = 0;
  if (!DateNumber(firstDay, &low) || !DateNumber(lastDay, &high)) return ContributionCopyRead::kNotUsed;
  uint32_t counter = 0;
  if (!store->FileChangeCounter(&counter) || counter != ticket.nCounter) return ContributionCopyRead::kNotUsed;
  ContributionCopy& copy = *ticket.copy;
  std::lock_guard<std::mutex> guard(copy.lock);
  if (!copy.bReady || copy.nEpoch != ticket.nEpoch) return ContributionCopyRead::kNotUsed;
  Rows& rows = copy.rows;

  // The rows written since: read again in this snapshot.
  if (!copy.pending.empty()) {
    std::vector<int64_t> rowids;
    rowids.reserve(copy.pending.size());
    for (const auto& entry : copy.pending) rowids.push_back(entry.first);
    std::sort(rowids.begin(), rowids.end());
    rowids.erase(std::unique(rowids.begin(), rowids.end()), rowids.end());
    LSQLStatement at(store, kContributionCandidateAt);
    for (const int64_t rowid : rowids) {
      size_t index = 0;
      if (!rows.Slot(rowid, &index)) {
        copy.MarkStale();
        return ContributionCopyRead::kNotUsed;
      }
      at.Reset();
      at.BindInt64(1, rowid);
      if (at.Step()) {
        Keep(at, &rows, index);
      } else {
        if (at.Failed()) return ContributionCopyRead::kFailed;
        rows.kind[index] = kAbsent;
      }
    }
    std::erase_if(copy.pending, [&ticket](const auto& entry) { return entry.second <= ticket.nSettled; });
  }

  // The sums by account and category in one array, in table order; the
  // rows SQL reads in their places.
  struct Sum {
    int64_t amount = 0;
    int64_t lines = 0;
    bool overflow = false;
  };
  std::vector<Sum> dense(rows.keys.size() * 2);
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
          // As kContributingRows gives it: account, category key, deposit,
          // amount, split, the transaction's key.
          if (byStatement->GetType(0) == kSQLiteNull) continue;
          const int64_t account = byStatement->GetInt64(0, 0);
          const bool deposit = byStatement->GetInt64(2, 0) != 0;
          if (byStatement->GetInt64(4, 0) != 0) {
            if (byStatement->GetType(5) != kSQLiteNull)
              splits->push_back({byStatement->GetInt64(5, 0), account, deposit});
          } else {
            add(rows.KeyOf({account, byStatement->GetInt64(1, 0)}), deposit, byStatement->GetInt64(3, 0));
          }
        }
        if (byStatement->Failed()) return ContributionCopyRead::kFailed;
      }
    }
  }
  for (size_t slot = 0; slot < dense.size(); ++slot) {
    if (dense[slot].lines == 0) continue;
    const AccountCategory& pair = rows.keys[slot / 2];
    (*sums)[ContributionKey{pair.account, pair.category, slot % 2 != 0}] =
        ContributionSum{.amount = dense[slot].amount, .lines = dense[slot].lines, .overflow = dense[slot].overflow};
  }
  return ContributionCopyRead::kRead;
}

namespace kept_rows {

// Reads the rows of rowids from..to into the rows being built; false when
// the statement failed or the rowids are too sparse to be kept (noted on
// the copy for the ticket's epoch).
bool BuildRange(LAppSQLDatabase* store, const ContributionCopyTicket& ticket, int64_t from, int64_t to, Rows* rows,
                int64_t* live) {
  LSQLQuery candidates(
      store, StringPrintf(kContributionCandidates, static_cast<long long>(from), static_cast<long long>(to)).c_str());
  for (; candidates.nColumns; candidates.Next()) {
    const int64_t rowid = candidates.GetInt64(kRowid, 0);
    ++*live;
    const auto offset = static_cast<uint64_t>(rowid) - static_cast<uint64_t>(rows->first);
    if (offset > static_cast<uint64_t>(kMostSpanPerRow * *live + kSpanSlack)) {
      // Too sparse to be kept: the table is read as before.
      std::lock_guard<std::mutex> guard(ticket.copy->lock);
      if (ticket.copy->nEpoch == ticket.nEpoch) ticket.copy->nSparseEpoch = ticket.nEpoch;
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

}  // namespace kept_rows

bool BuildContributionCopy(LAppSQLDatabase* store, const ContributionCopyTicket& ticket) {
  if (!ticket.copy) return false;
  ContributionCopy& copy = *ticket.copy;
  {
    std::lock_guard<std::mutex> guard(copy.lock);
    if (copy.bReady || copy.nEpoch != ticket.nEpoch || copy.nSparseEpoch == ticket.nEpoch) return true;
  }
  // Read a range of rows at a time, each in a read transaction of its own,
  // so that a write of the book waits for one range at most (a rollback
  // journal commits only when no reader holds the file). The ranges may
  // see different states of the book: every row the book's connection
  // writes after the ticket stays pending, and every other commit after it
  // makes the copy stale at the next ticket, so a row is kept as the
  // ticket's state has it or is read again.
  int64_t first = 0, last = -1;
  if (!ReadContributionRowRange(store, &first, &last)) return false;
  Rows rows;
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
  int64_t live = 0;
  for (int64_t from = first; from <= last;) {
    const int64_t to = static_cast<uint64_t>(last) - static_cast<uint64_t>(from) < static_cast<uint64_t>(kBuildRange)
                           ? last
                           : from + kBuildRange - 1;
    if (!BuildRange(store, ticket, from, to, &rows, &live)) return false;
    if (to == last) break;
    from = to + 1;
  }
  rows.value.shrink_to_fit();
  rows.key.shrink_to_fit();
  rows.date.shrink_to_fit();
  rows.kind.shrink_to_fit();
  if (rows.Count() == 0) rows.first = 0;

  std::lock_guard<std::mutex> guard(copy.lock);
  if (copy.nEpoch != ticket.nEpoch || copy.bReady) return true;
  copy.rows = std::move(rows);
  std::erase_if(copy.pending, [&ticket](const auto& entry) { return entry.second <= ticket.nSettled; });
  copy.bReady = true;
  return true;
}

bool IsContributionCopyReady(const ContributionCopyTicket& ticket) {
  if (!ticket.copy) return false;
  std::lock_guard<std::mutex> guard(ticket.copy->lock);
  return ticket.copy->bReady;
}

size_t ContributionCopyBytes(const ContributionCopyTicket& ticket) {
  if (!ticket.copy) return 0;
  std::lock_guard<std::mutex> guard(ticket.copy->lock);
  return ticket.copy->rows.Bytes() + ticket.copy->pending.capacity() * sizeof(std::pair<int64_t, uint64_t>);
}

void BuildContributionCopyAhead(LAppSQLDatabase* book) {
  std::unique_ptr<CopyBuilder>& builder = Builder();
  if (builder && builder->IsRunning()) return;
  LString path;
  if (!book || !book->GetPathForReaders(path)) return;
  ContributionCopyTicket ticket = TakeContributionCopyTicket(book);
  if (!ticket.copy || IsContributionCopyReady(ticket)) return;
  {
    std::lock_guard<std::mutex> guard(ticket.copy->lock);
    if (ticket.copy->nSparseEpoch == ticket.nEpoch) return;
  }
  builder.reset();
  builder = std::make_unique<CopyBuilder>(path.c_str(), std::move(ticket));
  builder->Start(kIdlePriority);
}

void StopContributionCopyBuild() { Builder().reset(); }

void ForgetContributionCopies() {
  StopContributionCopyBuild();
  Registry& kept = Kept();
  kept.copy.reset();
  kept.book = nullptr;
  kept.watch = 0;
}

bool IsContributionCopyBuildingForTesting() { return Builder() && Builder()->IsRunning(); }

bool LastReadFromCopyForTesting() { return g_lastReadFromCopy; }
void NoteReadFromCopyForTesting(bool fromCopy) { g_lastReadFromCopy = fromCopy; }

}  // namespace report_building
