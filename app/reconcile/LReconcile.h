// Reconciling an account with a bank statement, without its windows: the
// values of the start dialog, the rows the "Reconcile with Statement" window
// lists, the opening, reconciled and closing balances with their difference,
// the rules of its amount cells, and what its OK writes (the ticked rows,
// the balancing entry, the last reconciled date). The windows show what the
// model holds and hand it the user's actions; the questions of OK go to the
// caller's message handler.
//
// Amounts are 64-bit integers in minor units, kept as integers from the
// database to the difference; the cell texts only show them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <utility>
#include <vector>

#include "app/kit/LRowTexts.h"
#include "datastore/LDocument.h"
#include "foundation/LString.h"

class LTransactionsTable;

// ---- Start dialog ----

// What the start dialog shows when it opens.
struct LReconcileStart {
  char szTitle[kShortTextSize] = {};  // "Reconcile Transactions (<account name>)"
  time_t tLastReconciled = 0;         // the last reconciled date picker
  time_t tStatementDate = 0;          // the bank statement date picker
};

// The account's LastReconciled, or the date of its first live transaction
// when it was never reconciled ("0"), as a time at 00:00:00 (0 for no
// date); the statement date is now.
void InitReconcileStart(LProfile* profile, const char* accountKey, time_t now, LReconcileStart& out);

// The statement's closing balance as typed: blanks trimmed, then an amount
// in the regional options (negative for an overdrawn account or a card's
// debt). False for text that is no amount ("abc", an empty box), which must
// never be taken as 0.
bool ParseClosingBalance(const LProfile& profile, const char* text, int64_t* amount);

// Marks the live payee of the balancing entries deleted, so that it shows
// in no payee list; false when there is none.
bool HideBalancingPayee(LDataStore* store);

// ---- The window's rows ----

// Columns of the list; the key and split columns are hidden.
enum LReconcileColumn {
  kReconcileColumnKey = 0,
  kReconcileColumnSplit = 1,
  kReconcileColumnCleared = 2,
  kReconcileColumnDate = 3,
  kReconcileColumnPayee = 4,
  kReconcileColumnDescription = 5,
  kReconcileColumnPayment = 6,  // "Charge" for an account that is not an asset
  kReconcileColumnDeposit = 7,
  kReconcileColumnCount
};

// One listed transaction. Its texts live in the model's text buffer, so a
// row is a few words however long its payee or note: a list of 50,000 rows
// is filled without a heap object per row.
struct LReconcileRow {
  int64_t nKey = 0;
  int64_t nAmount = 0;        // as shown and as OK writes it, sign as stored
  uint32_t nDate = 0;         // offsets of the texts in the model's LRowTexts
  uint32_t nPayee = 0;        // payee, or "Transfer to/from <account>"
  uint32_t nDescription = 0;  // the Note on one line
  bool bSplit = false;        // a split transaction: its amount cannot be edited
  bool bCleared = false;      // shown as "C"
  bool bPayment = false;      // the amount shows negated under Payment; else under Deposit
  bool bChecked = false;      // ticked: on the statement
  bool bEdited = false;       // the user changed the amount
};

// ---- Messages of OK ----

// A message box: heading, text, style (0 warning, 1 informational,
// 2 critical) and its buttons; the handler returns the index of the button
// chosen.
struct LReconcileMessage {
  int nStyle = 0;
  const char* szHeading = "";
  const char* szText = "";
  std::vector<const char*> buttons;
  size_t nDefault = 0;  // the index of the button that Return chooses
};
using LReconcileMessageHandler = std::function<size_t(const LReconcileMessage& message)>;

// The buttons of the balancing question, by index.
enum LReconcileAnswer {
  kReconcileAnswerReconcile = 0,
  kReconcileAnswerCancel = 1,
  kReconcileAnswerFinishLater = 2,
};

// The texts of the six balance labels.
struct LReconcileTotals {
  char szOpeningDate[kShortTextSize] = {};  // as shown (FormatLocaleDate); "-" when never reconciled
  char szOpeningBalance[kShortTextSize] = {};
  char szReconciledDate[kShortTextSize] = {};
  char szReconciledBalance[kShortTextSize] = {};
  char szClosingBalance[kShortTextSize] = {};
  char szDifference[kShortTextSize] = {};
};

// ---- The reconciliation ----

class LReconcileModel {
 public:
  LProfile* pProfile;
  char szAccountKey[kShortTextSize] = {};
  int64_t nClosingBalance = 0;     // from the statement
  int64_t nOpeningBalance = 0;     // starting balance and every reconciled amount
  int64_t nReconciledBalance = 0;  // the opening balance and the ticked rows
  char szStatementDate[kShortTextSize] = {};
  // The last reconciled date confirmed in the start dialog (shown as the
  // opening date); empty for never.
  char szLastReconciled[kShortTextSize] = {};
  bool bAsset = true;               // amounts count as they are (else negated)
  bool bShowAll = false;            // "Show all unreconciled transactions"
  bool bFilling = false;            // the list is being filled: check changes wait
  std::vector<LReconcileRow> rows;  // in date order, then by key
  LRowTexts texts;                  // the rows' texts

  LReconcileModel(LProfile* profile, const char* accountKey);

  // The start dialog's OK: the statement and last reconciled dates from its
  // pickers, the closing balance from the typed text (blanks trimmed), then
  // the list and its balances. Writes nothing. False when the account is
  // not live (no window opens) or the closing balance is no amount
  // (ParseClosingBalance). With firstRows above 0 only that many rows are
  // read (FillFirstRows): the others and the balances come with TakeRowsOf.
  bool Begin(time_t lastReconciled, time_t statementDate, const char* closingBalanceText, size_t firstRows = 0);
  // Stores the last reconciled date confirmed in the start dialog as the
  // account's LastReconciled, before the window opens (so that it stays
  // when the window is cancelled or finished later); a date left as the
  // dialog proposed it is not written. False when the write failed or the
  // account is not live.
  bool SaveLastReconciled();

  // Lists every live, non-void, unreconciled transaction of the account
  // from the last reconciled date (with show-all, from its first one) up to
  // the statement date (with show-all, up to its last one), the cleared
  // ones ticked, and reads the opening balance: the starting balance with
  // every reconciled amount and every amount dated before the list's first
  // date, so that no row is both listed and in the opening balance.
  void FillList();
  // FillList over another connection to the same book (a reader's on a
  // worker thread); false when a read failed. The opening balance, the
  // count of rows and the reconciled balance with the cleared rows ticked
  // come from SQL sums, not from the rows read.
  bool FillListFrom(LDataStore* store);
  // The first `count` rows of the list alone, read through the index of
  // dates and ended there: the list is not complete and its balances are
  // unknown until TakeRowsOf, unless the list ended within them and the
  // account has few rows (then the balances are summed at once).
  void FillFirstRows(size_t count);
  // Every row is listed and the balances are known.
  bool IsComplete() const { return bComplete; }
  // Takes the rows and balances of the same list read whole (FillListFrom
  // of a copy of this model), leaving `whole` empty; the ticks and edited
  // amounts of the rows read before, and the ticks kept by OnShowAllChanged
  // for rows not read yet, go to the same transactions. True when the rows
  // read before are the first rows still, in the same order (a list showing
  // them need only add the others).
  bool TakeRowsOf(LReconcileModel& whole);
  // The cell's text as the list shows it: the key in decimal, "1" for a
  // split, "C" for a cleared row, money in the document's regional options,
  // the empty text for a row or column out of range.
  void CellText(size_t row, int column, char out[kShortTextSize]) const;
  // The row of the key; -1 when none is listed.
  int FindKey(int64_t key) const;
  // The opening balance plus the amounts of the ticked rows.
  void ComputeReconciledBalance();
  // Closing balance minus reconciled balance.
  int64_t GetDifference() const;
  void ShowTotals(LReconcileTotals& out) const;

  // Ticks or unticks a row and, unless the list is being filled (or not
  // complete), computes the balance again.
  void OnCheckChanged(size_t row, bool checked);
  // Refills the list with or without the rows after the statement date,
  // keeping the ticks of rows that stay listed.
  void OnShowAllChanged(bool showAll);
  // An in-place edit of a cell. The payment and deposit cells of a split
  // transaction, of a transfer whose other side is reconciled (its amount
  // would change there too) and text that is no amount are refused with a
  // tip for the list; the empty cell of a row is refused silently (a payment
  // stays a payment); otherwise the text (blank: 0) is read as an amount,
  // shown formatted and kept for OK. True when the edit is accepted; the tip
  // text (empty for none) goes to tip.
  bool OnCellEdited(size_t row, int column, const char* text, char tip[kShortTextSize]);

  // OK of the window. With a difference, asks whether to reconcile with a
  // balancing entry, cancel or finish later. Then, in one write
  // transaction: the balancing entry (with its hidden payee), the ticked
  // rows marked cleared and reconciled (unless finishing later) with their
  // edited amounts, the balances rebuilt once per account, and the account's
  // LastReconciled moved forward to the statement date. True when the
  // window closes; false when the user cancelled or the writes failed (then
  // nothing is written and the user is told).
  bool OnOK(const LReconcileMessageHandler& handler);

 private:
  // rowsByKey from the rows.
  void IndexKeys();
  // The row is one side of a transfer whose other side is reconciled.
  bool IsCounterpartReconciled(const LReconcileRow& row) const;
  void FormatAmount(int64_t amount, char out[kShortTextSize]) const;
  // Writes what OK writes; false when any write failed.
  bool WriteReconciliation(bool reconcile, int64_t balancingAmount);
  // The balancing entry of the statement date, its balances recorded in
  // the open batch, with the payee kept hidden.
  bool InsertBalancingEntry(LTransactionsTable& transactions, int64_t amount);

  // The rows of the list from `from` to `to`, at most `limit` of them, read
  // over the connection into rows and texts; false when a read failed.
  bool ReadRows(LDataStore* store, const char* from, const char* to, size_t limit);
  // The dates FillList lists between (from, to) and sums over (first,
  // scanTo), read over the connection.
  void ListDates(LDataStore* store, char first[kShortTextSize], char from[kShortTextSize], char to[kShortTextSize],
                 char scanTo[kShortTextSize]) const;
  // The opening balance, the listed rows' count and the sum of the cleared
  // ones, by SQL; false when the sums could not be made.
  bool SumBalances(LDataStore* store);

  std::vector<std::pair<int64_t, int>> rowsByKey;  // (key, row), sorted by key
  bool bComplete = true;                           // every row is read and the balances are known
  size_t nFirstRows = 0;                           // Begin's firstRows: 0 reads every row at once
  // Ticks of transactions listed before a refill whose rows are not read
  // yet: (key, ticked), sorted by key; TakeRowsOf gives them to the rows.
  std::vector<std::pair<int64_t, bool>> keptTicks;
};
