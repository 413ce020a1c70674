// What the Income/Expenses by Category report counts, as SQL text shared by
// the report's sums (app/reports: LCategoryReport.cpp and the reading of
// LReportContributions.cpp) and the category journal opened from one of its
// rows (app/transactions/LJournalModel.cpp), so that a journal lists exactly
// the rows its report row sums. Every statement of those sums and of that
// journal is here.
//
// A contribution is a transaction (t) that is live (Deleted 0), not void,
// no transfer (money moved between two accounts of the book is no income
// or expense of it) and dated in the period, by its own category and
// amount, or, for a split transaction, by each of its live split lines. It
// counts when its account is live: a deposit (TransactionType 0) into an
// asset account as income, a deposit into any other account nowhere, any
// other type negated as expense. A category is compared as a number
// (CAST ... AS INTEGER, as the readers read it), a missing one as 0.
//
// Not for the other reports' rules (the payee and budget sums keep their
// own, in app/reports/LReportContributions.h).
#pragma once

#include <algorithm>
#include <cstdint>

#include "datastore/LCategoriesTable.h"
#include "datastore/LSQLDatabase.h"

// A flag column as the record readers read it: NULL and empty are 0.
#define PW_CONTRIBUTION_FLAG(column) "IFNULL(CAST(" column " AS INTEGER), 0)"

// A category column as the key it is compared by: a number, 0 for no
// category (PW_CATEGORY_KEY), so that every row without one sums into one
// "Not categorized" line and its journal.
#define PW_CONTRIBUTION_CATEGORY(column) PW_CATEGORY_KEY(column)

// The condition on the transaction t: two %Q, the period's first and last
// dates ("YYYY-MM-DD"); split and unsplit ones alike.
#define PW_CONTRIBUTING_TRANSACTION                                                                                  \
  "t.Deleted = 0 AND t.TransactionDate >= DATE('%Q') AND t.TransactionDate <= DATE('%Q') AND " PW_CONTRIBUTION_FLAG( \
      "t.Void") " = 0 AND " PW_CONTRIBUTION_FLAG("t.ReferencedAccount") " = 0"

// Whether the account (a) is live.
#define PW_CONTRIBUTION_LIVE_ACCOUNT "a.Deleted = 0"

// Joins the AccountTypes row (y) of the account (a): AcctType 0 reads as 1.
#define PW_CONTRIBUTION_ACCOUNT_TYPE \
  "LEFT JOIN AccountTypes y ON y.ID = CASE WHEN " PW_CONTRIBUTION_FLAG("a.AcctType") " = 0 THEN 1 ELSE a.AcctType END"

// Joins the live account (a) of the contributions `rows` (a column Account)
// and its AccountTypes row (y).
#define PW_CONTRIBUTION_ACCOUNT(rows) \
  "JOIN Accounts a ON a.ID = " rows ".Account AND " PW_CONTRIBUTION_LIVE_ACCOUNT " " PW_CONTRIBUTION_ACCOUNT_TYPE

// Whether that account is an asset: a type row whose Asset flag is set or
// empty; a missing type is no asset.
#define PW_CONTRIBUTION_ASSET \
  "(y.ID IS NOT NULL AND (y.Asset IS NULL OR y.Asset = '' OR CAST(y.Asset AS INTEGER) != 0))"

// ---- The statements ----

// The live accounts and whether each is an asset account.
inline constexpr const char* kContributionAccounts =
    "SELECT a.ID, " PW_CONTRIBUTION_ASSET " FROM Accounts a " PW_CONTRIBUTION_ACCOUNT_TYPE
    " WHERE " PW_CONTRIBUTION_LIVE_ACCOUNT " AND a.ID IS NOT NULL";

// The display name of every live category: "Parent | Child" for a child.
inline constexpr const char* kContributionCategoryNames =
    "SELECT k.ID, CASE WHEN " PW_CONTRIBUTION_FLAG("k.Parent") " = 0 THEN k.PayCategory ELSE "
    "IFNULL(p.PayCategory, '') || ' | ' || k.PayCategory END FROM Categories k "
    "LEFT JOIN Categories p ON p.ID = k.Parent AND " PW_CONTRIBUTION_FLAG("p.Deleted") " = 0 WHERE "
    PW_CONTRIBUTION_FLAG("k.Deleted") " = 0 AND k.ID IS NOT NULL";

// The contributing rows of a range of the table (two %Q, the period's dates,
// then two %lld, rowid first..last), read in table order (NOT INDEXED:
// through the account index SQLite would fetch each row apart, which costs
// half as much again over many years and gains nothing over a short period;
// the range is still found by rowid): account, category key, whether a
// deposit, amount, whether split, and the key a split transaction's lines
// refer to.
#define PW_CONTRIBUTING_ROWS \
  "SELECT t.Account, " PW_CONTRIBUTION_CATEGORY("t.Category") ", t.TransactionType = 0, t.Amount, " \
  PW_CONTRIBUTION_FLAG("t.SplitTransaction") " != 0, t.ID FROM Transactions t NOT INDEXED WHERE "   \
  PW_CONTRIBUTING_TRANSACTION
inline constexpr const char* kContributingRows = PW_CONTRIBUTING_ROWS " AND t.rowid BETWEEN %lld AND %lld";

// The same for the one row whose rowid is bound to ?1 (two %Q, the
// period's dates): no row, or the row as kContributingRows gives it.
inline constexpr const char* kContributingRowAt = PW_CONTRIBUTING_ROWS " AND t.rowid = ?1";

// The live rows of a range of the table (two %lld, rowid first..last), in
// table order as kContributingRows reads them, with the stored values its
// conditions and columns are made of, for a reader that decides in the
// program what that statement decides in SQL: Account, Category,
// TransactionType, Amount, SplitTransaction, TransactionDate, Void,
// ReferencedAccount, ID and rowid. A reader that cannot decide a row as SQL
// would (a value of another kind than the columns are meant to hold) reads
// that row through kContributingRowAt.
inline constexpr const char* kContributionCandidates =
    "SELECT t.Account, t.Category, t.TransactionType, t.Amount, t.SplitTransaction, t.TransactionDate, t.Void, "
    "t.ReferencedAccount, t.ID, t.rowid FROM Transactions t NOT INDEXED WHERE t.Deleted = 0 AND "
    "t.rowid BETWEEN %lld AND %lld";

// The columns of kContributionCandidates, in their order.
namespace contribution_candidate {
enum Column { kAccount, kCategory, kType, kAmount, kSplit, kDate, kVoid, kTransfer, kId, kRowid };
}  // namespace contribution_candidate

// Whether a stored value of a column the statements read as a number
// (IFNULL(CAST(x AS INTEGER), 0), the category key, TransactionType = 0)
// reads plainly: an integer or NULL. Any other value only SQL reads
// exactly.
inline bool ReadsPlainly(const LSQLValue& value) { return value.nType == kSQLiteInteger || value.nType == kSQLiteNull; }

// A column of a candidate row, of the values read from it by GetValues, as
// LSQLQuery::GetInt64 reads it (an integer as it is, any other value from
// its text).
inline int64_t CandidateInt64(LSQLQuery& rows, const LSQLValue* values, contribution_candidate::Column column) {
  return values[column].nType == kSQLiteInteger ? values[column].nInteger : rows.GetInt64(column, 0);
}

// One row as kContributingRows gives it.
struct ContributingRow {
  bool hasAccount;  // the account is not NULL (a NULL one joins no account)
  int64_t account;
  int64_t category;  // the category key
  bool deposit;
  int64_t amount;
  bool split;
  bool hasId;  // the transaction's key is not NULL (a split transaction's lines refer to it)
  int64_t id;
};

// The current row of a statement of kContributingRows' columns (an
// LSQLQuery or an LSQLStatement).
template <typename Statement>
ContributingRow ReadContributingRow(Statement& rows) {
  return {.hasAccount = rows.GetType(0) != kSQLiteNull,
          .account = rows.GetInt64(0, 0),
          .category = rows.GetInt64(1, 0),
          .deposit = rows.GetInt64(2, 0) != 0,
          .amount = rows.GetInt64(3, 0),
          .split = rows.GetInt64(4, 0) != 0,
          .hasId = rows.GetType(5) != kSQLiteNull,
          .id = rows.GetInt64(5, 0)};
}

// Of a candidate row, by its values before kId (read by GetValues): whether
// it never counts, whatever the period: a NULL date, a void row or a
// transfer.
inline bool CandidateNeverCounts(const LSQLValue* values) {
  namespace column = contribution_candidate;
  return values[column::kDate].nType == kSQLiteNull || values[column::kVoid].nInteger != 0 ||
         values[column::kTransfer].nInteger != 0;
}

// Whether a candidate row that may count is decided from its stored values
// as kContributingRows decides it: a text date and every column read as a
// number read plainly. Any other row only kContributingRowAt reads exactly.
inline bool CandidateDecidedPlainly(const LSQLValue* values) {
  namespace column = contribution_candidate;
  return values[column::kDate].nType == kSQLiteText && ReadsPlainly(values[column::kVoid]) &&
         ReadsPlainly(values[column::kTransfer]) && ReadsPlainly(values[column::kCategory]) &&
         ReadsPlainly(values[column::kType]) && ReadsPlainly(values[column::kSplit]);
}

// A candidate row decided plainly (CandidateDecidedPlainly), as
// kContributingRows gives it.
inline ContributingRow PlainContributingRow(LSQLQuery& rows, const LSQLValue* values) {
  namespace column = contribution_candidate;
  const bool split = values[column::kSplit].nInteger != 0;
  return {.hasAccount = values[column::kAccount].nType != kSQLiteNull,
          .account = CandidateInt64(rows, values, column::kAccount),
          .category = std::max<int64_t>(values[column::kCategory].nInteger, 0),
          .deposit = values[column::kType].nType == kSQLiteInteger && values[column::kType].nInteger == 0,
          .amount = CandidateInt64(rows, values, column::kAmount),
          .split = split,
          .hasId = split && rows.GetType(column::kId) != kSQLiteNull,
          .id = split ? rows.GetInt64(column::kId, 0) : 0};
}

// The table's first and last rowid: two statements, each found at one end
// of the table (MIN and MAX in one aggregate read the whole table).
inline constexpr const char* kContributionRowRange =
    "SELECT (SELECT MIN(rowid) FROM Transactions), (SELECT MAX(rowid) FROM Transactions)";

// The table's first rowid after %lld (NULL when none): found in its index.
inline constexpr const char* kContributionNextRowid = "SELECT MIN(rowid) FROM Transactions WHERE rowid > %lld";

// The live split lines: the key of their transaction, category key, amount.
inline constexpr const char* kLiveSplitLines =
    "SELECT s.TransactionID, " PW_CONTRIBUTION_CATEGORY("s.Category") ", s.Amount FROM "
    "SplitTransactions s WHERE " PW_CONTRIBUTION_FLAG("s.Deleted") " = 0 AND s.TransactionID IS NOT NULL";

// The category journal's rows: the contributions of one category of the
// period (%Q, %Q the period's dates and %d the category key, twice over):
// the transactions of the category and the live split lines of the category
// of split transactions, each with the transaction's own texts, the row's
// amount, whether it is a deposit into an asset account, and the names a
// payee shows.
inline constexpr const char* kCategoryJournalRows =
    "SELECT r.ID, r.TransactionDate, r.TransactionNumber, r.Note, r.LineAmount, r.Deposit, "
    PW_CONTRIBUTION_ASSET ", " PW_CONTRIBUTION_FLAG("r.ReferencedAccount") ", r.Amount, "
    "IFNULL(x.AcctName, ''), CASE WHEN " PW_CONTRIBUTION_FLAG("r.PayAccount") " = 0 THEN '' ELSE "
    "IFNULL(p.PayName, '') END, " PW_CONTRIBUTION_FLAG("r.Reconciled") " FROM ("
    "SELECT t.*, t.Amount AS LineAmount, t.TransactionType = 0 AS Deposit, t.rowid AS Row, 0 AS "
    "LineRow FROM Transactions t WHERE " PW_CONTRIBUTING_TRANSACTION " AND " PW_CONTRIBUTION_FLAG(
        "t.SplitTransaction") " = 0 AND " PW_CONTRIBUTION_CATEGORY("t.Category") " = %d UNION ALL "
    "SELECT t.*, s.Amount, t.TransactionType = 0, t.rowid, s.rowid FROM Transactions t JOIN "
    "SplitTransactions s ON s.TransactionID = t.ID WHERE " PW_CONTRIBUTING_TRANSACTION " AND "
    PW_CONTRIBUTION_FLAG("t.SplitTransaction") " != 0 AND " PW_CONTRIBUTION_FLAG("s.Deleted") " = 0 AND "
    PW_CONTRIBUTION_CATEGORY("s.Category") " = %d) r " PW_CONTRIBUTION_ACCOUNT("r") " "
    "LEFT JOIN Accounts x ON x.ID = r.ReferencedAccount "
    "LEFT JOIN PayAccounts p ON p.ID = r.PayAccount "
    "ORDER BY r.TransactionDate, r.Row, r.LineRow";
