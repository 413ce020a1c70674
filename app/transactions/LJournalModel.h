// The rows of the journals: the transactions behind one row of a report, as
// the category journal and the payee journal show them. The category
// journal lists the transactions of one category over a period that the
// category report sums (a split transaction by its lines of that
// category), the payee journal the
// payments and deposits of one payee (transfers left out); void and deleted
// rows never show. Each load is one statement over the period, ordered by
// date and table order, and the rows keep their texts in one buffer, so a
// list asks for the cells it paints only.
//
// Not for writes: the journal windows send those to the engine
// (LTransactionRules.h) and load the model again.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "datastore/LDocument.h"

// What a journal lists.
constexpr int kJournalPayments = 0;  // payments only
constexpr int kJournalDeposits = 1;  // deposits only
constexpr int kJournalBoth = 2;      // both; a row's other amount column shows zero

// The columns of both journals, in the order the windows show them.
enum LJournalColumn : int {
  kJournalColumnKey = 0,  // the transaction's key (also for a split line: editing edits the whole)
  kJournalColumnDate,     // as the date pickers write it (FormatLocaleDate)
  kJournalColumnNumber,
  // The category journal: the payee ("Transfer to/from <account>" for a
  // transfer). The payee journal: the note.
  kJournalColumnThird,
  // The category journal: the note. The payee journal: the category's
  // display name.
  kJournalColumnFourth,
  kJournalColumnPayment,
  kJournalColumnDeposit,
  kJournalColumnCount
};

// One row: a transaction, or one split line of it.
struct LJournalRow {
  int64_t nKey = 0;     // the transaction's key
  int64_t nAmount = 0;  // what the row shows, always from the money's point of view: > 0
  // Offsets of the texts in the model's buffer.
  uint32_t nDate = 0;
  uint32_t nNumber = 0;
  uint32_t nThird = 0;
  uint32_t nFourth = 0;
  bool bPayment = false;     // the amount shows in Payment; else in Deposit
  bool bReconciled = false;  // the transaction is reconciled
};

class LJournalModel {
 public:
  explicit LJournalModel(LProfile* document) : pDocument(document) {}

  // The category journal of the category (0: not categorized) over the
  // dates from..to ("YYYY-MM-DD", both included): the rows that the
  // category report's row of that category and kind sums
  // (LCategoryContributions.h; transfers and the rows of deleted accounts
  // left out). A deposit into an asset account shows in Deposit unless the
  // kind is payments only, any other type negated in Payment unless it is
  // deposits only; a deposit into any other account is left out. False
  // when the read failed (the rows are those read before).
  bool LoadCategory(int category, const char* from, const char* to, int kind);
  // The payee journal of the payee (0: unassigned): a positive amount in
  // Deposit unless the kind is payments only, a negative one negated in
  // Payment unless it is deposits only, zero amounts left out; the other
  // amount column stays empty, as in the register.
  bool LoadPayee(int payee, const char* from, const char* to, int kind);
  void Clear();

  int RowCount() const { return static_cast<int>(arrRows.size()); }
  const LJournalRow& Row(int row) const { return arrRows[static_cast<size_t>(row)]; }
  // The cell's text as the journal shows it; the empty text out of range.
  void CellText(int row, int column, char out[kShortTextSize]) const;
  // The first row of the transaction; -1 when none.
  int FindKey(int64_t key) const;

  LProfile* pDocument;  // not owned
  int nKind = kJournalBoth;
  // With both kinds, the amount column a row does not use shows zero (the
  // category journal) rather than nothing (the payee journal).
  bool bZeroInOtherColumn = true;

 private:
  uint32_t AddText(const char* text);
  bool Load(const char* sql, bool categoryJournal);

  std::vector<LJournalRow> arrRows;
  std::string strTexts = std::string(1, '\0');  // the rows' texts, each ended by NUL; offset 0 is ""
};

// The heading of a journal: "Transactions Report for Category: %s" with the
// category's display name ("Not categorized" also for one that is gone), or "Transactions Report for Payee: %s" with
// the payee's name (deleted payees too; "Unassigned" for 0).
void GetCategoryJournalHeading(LProfile* document, int category, char out[kShortTextSize]);
void GetPayeeJournalHeading(LProfile* document, int payee, char out[kShortTextSize]);
// "Period: %s to %s" with the dates of the period in the printed-date
// format of the document's options.
void GetJournalPeriodText(LProfile* document, time_t start, time_t end, char out[kShortTextSize]);
// The first and last dates ("YYYY-MM-DD") of a period given by its first
// and last moments.
void GetPeriodDates(time_t start, time_t end, char from[kShortTextSize], char to[kShortTextSize]);
