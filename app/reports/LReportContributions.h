// What the report builders share: the reading of the period's
// contributions (the rows that count in the category and budget sums, a
// split transaction by its live lines), the period's dates as the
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
#include <unordered_map>

#include "app/reports/LReport.h"
#include "app/transactions/LCategoryContributions.h"
#include "datastore/LAppTables.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"

// A flag column read as the record readers read it: NULL and empty are 0.
#define PW_REPORT_FLAG(column) "IFNULL(CAST(" column " AS INTEGER), 0)"

namespace report_building {

// The indent of a report's item rows under their heading.
constexpr int kIndentItem = 5;

// The rows of the period that count in the category and budget sums
// (LCategoryContributions.h), read in table order (NOT INDEXED: through the
// account index SQLite would fetch each row apart, which costs half as much
// again over many years and gains nothing over a short period): account,
// category key, whether a deposit, amount, whether split, and the key a
// split transaction's lines refer to.
inline constexpr const char* kContributingRows =
    "SELECT t.Account, " PW_CONTRIBUTION_CATEGORY("t.Category") ", t.TransactionType = 0, t.Amount, "
    PW_REPORT_FLAG("t.SplitTransaction") " != 0, t.ID FROM Transactions t NOT INDEXED WHERE "
    PW_CONTRIBUTING_TRANSACTION;

// The live split lines: the key of their transaction, category key, amount.
inline constexpr const char* kLiveSplitLines =
    "SELECT s.TransactionID, " PW_CONTRIBUTION_CATEGORY("s.Category") ", s.Amount FROM "
    "SplitTransactions s WHERE " PW_REPORT_FLAG("s.Deleted") " = 0 AND s.TransactionID IS NOT NULL";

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

// Calls each(account, category, deposit, amount) for every contribution of
// the period from..to ("YYYY-MM-DD"): the rows of the period that count, a
// split transaction by its live lines, with its account and kind. False
// when a statement fails or `each` answers false (nothing more is read).
template <typename Each>
bool ForEachContribution(LAppSQLDatabase* store, const char* from, const char* to, Each each) {
  // The account and kind of each split transaction, by key, for its lines.
  struct Owner {
    int64_t account;
    bool deposit;
  };
  std::unordered_map<int64_t, Owner> splits;
  LSQLQuery rows(store, StringPrintf(kContributingRows, from, to).c_str());
  for (; rows.nColumns; rows.Next()) {
    if (rows.GetType(0) == kSQLiteNull) continue;  // joins no account
    const int64_t account = rows.GetInt64(0, 0);
    const bool deposit = rows.GetInt64(2, 0) != 0;
    if (rows.GetInt64(4, 0) != 0) {
      if (rows.GetType(5) != kSQLiteNull) splits.emplace(rows.GetInt64(5, 0), Owner{account, deposit});
    } else if (!each(account, rows.GetInt64(1, 0), deposit, rows.GetInt64(3, 0))) {
      return false;
    }
  }
  if (rows.Failed()) return false;
  if (splits.empty()) return true;
  LSQLQuery lines(store, kLiveSplitLines);
  for (; lines.nColumns; lines.Next()) {
    const auto owner = splits.find(lines.GetInt64(0, 0));
    if (owner != splits.end() && !each(owner->second.account, lines.GetInt64(1, 0), owner->second.deposit,
                                       lines.GetInt64(2, 0)))
      return false;
  }
  return !lines.Failed();
}


}  // namespace report_building
