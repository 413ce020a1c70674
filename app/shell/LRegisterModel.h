// The register of one bank, cash or card account as rows for a window: the
// account's live transactions over a period, by date and key, each with the
// account's running balance after it; with split lines shown, one row per
// live split line of a split transaction. The main window's register asks
// it for its rows and cells, and so do the windows that show a register of
// their own (journals, reconciliation).
//
// One fill reads the book in one pass (one statement for the rows, prepared
// look-ups for the names, the balance read once for the first row) and
// keeps the rows compact: no heap object per row, the texts live in one
// buffer. A list can therefore ask for the cells it paints only.
//
// Not for writes: the window sends those to the engine (LAppTables.h) and
// loads the model again, or after an edit of one transaction reads that
// transaction's rows alone when it kept its place (Reload).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/kit/LRowTexts.h"
#include "datastore/LDocument.h"
#include "toolkit/LListView.h"

// The register's columns in the order the window shows them (the list's
// check box of Cleared comes before them and is not counted).
enum LRegisterColumn : int {
  kRegisterColumnKey = 0,     // the transaction's key
  kRegisterColumnReconciled,  // kReconciledMark for a reconciled transaction
  kRegisterColumnDate,        // as the date pickers write it (FormatLocaleDate)
  kRegisterColumnNumber,
  kRegisterColumnPayee,     // the payee, "Transfer to/from <account>" or kVoidMark
  kRegisterColumnCategory,  // its display name, "-split-" or "-split-  <line's category>"
  kRegisterColumnPayment,   // money going out, as a positive amount
  kRegisterColumnDeposit,   // money coming in
  kRegisterColumnBalance,   // the account's balance after the row
  kRegisterColumnNote,      // the note on one line
  kRegisterColumnCount
};

// What the Reconciled column shows for a reconciled transaction and the
// Payee column for a void one.
constexpr const char* kReconciledMark = "R";
constexpr const char* kVoidMark = "VOID*VOID*VOID";

// One row: a transaction, or one split line of it.
struct LRegisterRow {
  int64_t nKey = 0;      // the transaction's key; the split lines of one transaction share it
  int64_t nAmount = 0;   // the row's amount as stored (a split line's own), minor units
  int64_t nBalance = 0;  // the account's balance after the row, minor units
  // Offsets of the row's texts in the model's LRowTexts.
  uint32_t nDate = 0;
  uint32_t nNumber = 0;
  uint32_t nPayee = 0;
  uint32_t nCategory = 0;
  uint32_t nNote = 0;
  bool bPayment = false;  // the amount shows as a payment (negated); else as a deposit
  bool bCleared = false;
  bool bReconciled = false;
  bool bVoid = false;
  bool bSplit = false;           // the transaction is split
  bool bBalancingEntry = false;  // its note is kBalancingEntryNote: a reconciliation's entry
};

class LRegisterModel {
 public:
  explicit LRegisterModel(LProfile* document) : pDocument(document) {}

  // Reads the register of the account over the dates from..to
  // ("YYYY-MM-DD", both included); with splitLines a split transaction
  // gives one row per live split line. An account that is missing gives no
  // rows. False when a read failed (the rows are those read before).
  bool Load(int account, const char* from, const char* to, bool splitLines);
  // Load over another connection to the same book (a reader's on a worker
  // thread); the rows are then handed over with TakeRowsOf.
  bool LoadFrom(LDataStore* store, int account, const char* from, const char* to, bool splitLines);
  // Reads the register's ends only: the first and the last rowsAtEachEnd
  // transactions of the period, with their right running balances, and
  // counts the rows between without reading them (IsRowRead answers false
  // for those, whose cells read empty). A period of at most readWholeUpTo
  // transactions (at least twice rowsAtEachEnd), and a register of split
  // lines, is read whole (Load). The rest comes with TakeRowsOf. Returns
  // what Load returns.
  bool LoadEnds(int account, const char* from, const char* to, bool splitLines, int rowsAtEachEnd, int readWholeUpTo);
  // Reads the same register again after a write that changed one
  // transaction (key): when the rows were loaded with these arguments and
  // the transaction kept its place (still listed, same date, as many rows),
  // only its rows are read again and the balances from it on follow from
  // the amounts; otherwise (also when only this connection wrote since, or
  // when the period's count of transactions or the balance after the last
  // row then differs from the book's) the whole register is loaded (Load).
  // Returns what Load returns.
  bool Reload(int account, const char* from, const char* to, bool splitLines, int64_t key);
  // Forgets the rows.
  void Clear();
  // Takes every row of the same register read whole (LoadFrom) in place of
  // the ends LoadEnds read, leaving `whole` empty; what the rows were
  // loaded with and when stays as LoadEnds left it. True when the rows
  // read before are where they were (as many rows, the same transactions
  // at both ends); false when the book changed between the two readings.
  bool TakeRowsOf(LRegisterModel& whole);

  int RowCount() const { return static_cast<int>(arrRows.size() + nUnreadRows); }
  // What the rows were loaded with: the period's dates and whether split
  // transactions show their lines.
  const char* From() const { return szFrom; }
  const char* To() const { return szTo; }
  bool SplitLines() const { return bSplitLines; }
  // Every row is read (LoadEnds leaves those between the ends unread).
  bool IsComplete() const { return nUnreadRows == 0; }
  bool IsRowRead(int row) const { return row >= 0 && row < RowCount() && !IsBetweenEnds(row); }
  // The rows between the ends that LoadEnds left unread: [first, first + count).
  int FirstUnreadRow() const { return static_cast<int>(nHeadRows); }
  int UnreadRowCount() const { return static_cast<int>(nUnreadRows); }
  // A row not read yet reads as an empty row (key 0).
  const LRegisterRow& Row(int row) const;
  // The cell's text as the register shows it: money in the document's
  // regional options, the empty text for a column or row out of range.
  void CellText(int row, int column, char out[kShortTextSize]) const;
  // The first row of the transaction; -1 when the register has none.
  int FindKey(int64_t key) const;
  // The Cleared mark of every row of the transaction (after the engine
  // stored it).
  void SetCleared(int64_t key, bool cleared);

  LProfile* pDocument;  // not owned
  int nAccount = 0;     // the account of the rows; 0 none
  // The Balance column shows the running balances; while false (the month
  // cache they start from is not whole yet) its cells read empty, and the
  // period's transactions are counted from the rows, not from the cache's
  // months.
  bool bShowBalances = true;

 private:
  // Forgets the rows and takes the arguments of a reading and the
  // account's kind.
  void Begin(LDataStore* store, int account, const char* from, const char* to, bool splitLines);
  // The transaction's rows read again in place; false when it moved or a
  // read failed (the rows are then as before or must be loaded again).
  bool ReadTransactionAgain(int64_t key);
  // nOpeningBalance from the book's balance after the first row's
  // transaction, whose amount as stored is given.
  void ReadOpeningBalance(LDataStore* store, int64_t firstAmount);
  // The running balances of the rows from the row on (nOpeningBalance
  // before the first row).
  void ComputeBalances(size_t from);
  bool IsBetweenEnds(int row) const {
    return static_cast<size_t>(row) >= nHeadRows && static_cast<size_t>(row) < nHeadRows + nUnreadRows;
  }
  // The register's row of arrRows[index] (the rows between the ends come
  // before the last ones).
  int RowOfRead(size_t index) const { return static_cast<int>(index < nHeadRows ? index : index + nUnreadRows); }
  // The rows' keys by key (arrByKey) from the rows read.
  void IndexKeys();

  // The rows read; after LoadEnds the first nHeadRows are the register's
  // first rows and the others its last, with nUnreadRows rows between.
  std::vector<LRegisterRow> arrRows;
  size_t nHeadRows = 0;
  size_t nUnreadRows = 0;
  LRowTexts texts;                                // the rows' texts
  std::vector<std::pair<int64_t, int>> arrByKey;  // (key, first row of the register), sorted by key
  // What the rows were loaded with (Load's arguments).
  char szFrom[kShortTextSize] = {};
  char szTo[kShortTextSize] = {};
  bool bSplitLines = false;
  bool bAsset = true;           // amounts count as stored (else negated)
  int64_t nOpeningBalance = 0;  // the account's balance before the first row
  // Where the book stood when the rows were read: another connection's
  // commit or a rollback since then makes Reload read them all.
  LDataChangeStamp stamp;
};

// The register's cells as a list asks for them (LWindow::SetListCellSource):
// the list's rows are the model's in its order, and the list keeps no text
// of its own, so that a long register costs the model's compact rows and
// the cells the list paints, sorts or finds, not a copy of every text.
class LRegisterCellSource : public LListCellSource {
 public:
  explicit LRegisterCellSource(const LRegisterModel* model) : pModel(model) {}
  const char* ListCellText(uint32_t addedRow, int column, size_t* length) override;
  // The rows are by date and key: in the order of the Date column.
  bool ListRowsInOrderOf(int column, bool ascending) override;
  void ListWillReadAllRows() override {
    if (fnBeforeReadingAll) fnBeforeReadingAll();
  }
  bool ListRowHasTexts(uint32_t addedRow) override { return pModel->IsRowRead(static_cast<int>(addedRow)); }

  const LRegisterModel* pModel;  // not owned
  // Makes the model complete before the list reads every row (the window
  // waits for the rows read in the background); null for none.
  std::function<void()> fnBeforeReadingAll;
  char szCell[kShortTextSize] = {};  // the text of the last cell given
};
