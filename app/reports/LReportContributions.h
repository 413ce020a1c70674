// What the report builders share: the reading of the period's
// contributions over the whole table (the rows that count in the category
// sums, a split transaction by its live lines; the budget report reads
// those of its accounts alone, through the index), the period's dates as the
// statements take them, the checked sums, and the name and key of a
// drilled-down row. Each report's own statements and layout are in its
// file (LCategoryReport.cpp, LPayeeReport.cpp, LAccountActivityReport.cpp,
// LBudgetReport.cpp); the rows themselves in LReport.h.
//
// Rules shared by the statements: a transaction reaches a report when its
// Deleted is 0 and its date lies in the period; a void one (Void set) counts
// in no sum; a split transaction counts by its live split lines.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "app/reports/LReport.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"

namespace report_building {

struct ContributionCopyTicket;

// The indent of a report's item rows under their heading.
constexpr int kIndentItem = 5;

// The period's first and last dates as "YYYY-MM-DD".
struct PeriodDates {
  char szFrom[kShortTextSize];
  char szTo[kShortTextSize];
  explicit PeriodDates(const LReportPeriod& period) {
    FormatDate(period.tStart, szFrom);
    FormatDate(period.tEnd, szTo);
  }
};

// The name of a drilled-down row: its first cell must begin with a blank;
// the characters below '!' are skipped and at most 259 kept. False for no
// name and for the totals rows.
inline bool GetDetailName(const LStringList& cells, char out[kShortTextSize]) {
  out[0] = '\0';
  if (cells.Count() == 0 || !cells[0] || cells[0][0] != ' ') return false;
  const char* text = cells[0];
  while (*text && static_cast<unsigned char>(*text) < '!') ++text;
  CopyStringBounded(out, text, kShortTextSize);
  return out[0] && std::strcmp(out, "Income Total:") != 0 && std::strcmp(out, "Expense Total:") != 0;
}

// The key a double-clicked row opens: the row's own (rows of the same name
// stand for different keys), -1 for a row without one; by its name
// (byName) only for a caller without the row.
template <typename NameLookup>
int DetailKey(const LReportRow* row, NameLookup byName) {
  if (!row) return byName();
  return row->nKey == kNoRowKey ? -1 : static_cast<int>(row->nKey);
}

// Adds to a sum; false when it would leave the 64-bit range (as SQL's SUM
// fails then).
inline bool AddTo(int64_t& sum, int64_t amount) { return !__builtin_add_overflow(sum, amount, &sum); }

// The sum of the contributions of one account, category and kind.
struct ContributionKey {
  int64_t account;
  int64_t category;
  bool deposit;
  bool operator==(const ContributionKey&) const = default;
};
struct ContributionKeyHash {
  size_t operator()(const ContributionKey& key) const {
    return std::hash<int64_t>()(key.account * 1000003 + key.category * 2 + (key.deposit ? 1 : 0));
  }
};
struct ContributionSum {
  int64_t amount = 0;
  int64_t lines = 0;      // the contributions summed
  bool overflow = false;  // the sum left the 64-bit range (as SQL's SUM fails then): no figure
};
using ContributionSums = std::unordered_map<ContributionKey, ContributionSum, ContributionKeyHash>;

// Sums every contribution of the period from..to ("YYYY-MM-DD") by its
// account, category and kind: the rows of the period that count, a split
// transaction by its live lines, with its account and kind. False when a
// statement fails or was stopped (the connection's StopStatementsWhen);
// the sums are then not the book's.
//
// With inParts a long table is read in parts (at most four, and no more
// than the cores the process may use, UsableCoreCount) (for a caller whose
// connection is new to the book's pages: the report window's reader;
// a connection whose cache holds them reads faster alone), each a range of its rows read on a
// connection of its own on a worker thread, while the caller's connection
// reads the split lines; the caller's connection holds its read lock from
// before the first part starts until the last has ended, so that no commit
// comes between the parts (the file keeps a rollback journal: a writer
// cannot commit while a reader holds its lock). A part whose connection
// cannot read is read on the caller's connection instead. The parts are
// read only when the connection has a file other connections can read
// (LAppSQLDatabase::GetPathForReaders); otherwise, and for a short table,
// in one pass on the caller's connection.
//
// With a ticket of the book's copy of its rows (LContributionCopy.h) taken
// on the main thread, the rows are summed from the copy instead when it is
// ready and stands for the snapshot the connection reads (and the
// connection's file can be read by others, as for the parts).
bool ReadContributionSums(LAppSQLDatabase* store, const char* from, const char* to, bool inParts,
                          ContributionSums* sums, const ContributionCopyTicket* ticket = nullptr);

// The Transactions table's first and last rowid (0 and -1 when it is
// empty); false when the statement fails.
bool ReadContributionRowRange(LAppSQLDatabase* store, int64_t* first, int64_t* last);

// Tests only: read in `parts` parts (1: one pass) whatever the table's
// length, 0 going back to the program's own choice; with partsApartFail
// the connections of the parts read apart fail to open.
void SetContributionPartsForTesting(int parts, bool partsApartFail = false);
// Tests only: the parts the last ReadContributionSums that got as far as
// the table's rowids read the table in (1: one pass).
int LastContributionPartsForTesting();

}  // namespace report_building
