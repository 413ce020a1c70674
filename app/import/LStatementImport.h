// The import review of one bank or credit-card statement, without its
// windows: the statement's rows as the user checks and edits them, the
// account's existing uncleared transactions beside them, the matching that
// pairs statement rows with transactions already in the account (one row
// with one transaction), the balance after import, and the import that
// writes every checked row as a new cleared transaction, all or nothing.
//
// The program's way in: the Import command (ImportOFXFile, LImportCommands.h)
// reads the chosen file whole (a long one in pieces under its progress
// window, LImportProgress.h) and hands its text to the import window
// (LImportDialog), which runs the review (a long statement's reading and
// matching under the progress window):
//
//   PrepareStatementTextInPlace(text);                  // LOFXStatement.h
//   GetStatementImportRange(store, accountKey, start, end);
//   LStatementImport review(profile, accountKey, start, end);
//   review.FillFromStatementText(text);
//   review.FillExisting();
//   review.MatchExisting();
//   ... the user checks rows, edits payees and categories ...
//   if (!ImportStatementReview(review, error)) ...     // one write, all or nothing
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "datastore/LDocument.h"
#include "foundation/LDateTime.h"
#include "foundation/LString.h"

// A text of a statement row in eight bytes: empty, a text the review keeps
// in its pool (what reading and matching put there), or a copy of its own
// (what is set from outside the review, such as the user's edits). A long
// statement's rows are its memory: a row costs its texts' bytes, not a
// string object and an allocation per text.
class LImportText {
 public:
  LImportText() = default;
  LImportText(const LImportText& other) { *this = other.c_str(); }
  LImportText(LImportText&& other) noexcept : nText(other.nText) { other.nText = 0; }
  ~LImportText() { Free(); }
  LImportText& operator=(const LImportText& other);
  LImportText& operator=(LImportText&& other) noexcept;
  // An own copy of the text (a null text counts as empty).
  LImportText& operator=(const char* text);
  LImportText& operator=(const LString& text) { return *this = text.c_str(); }
  // Refers to a text the review's pool keeps (at an even address).
  void Refer(const char* pooled);
  // The same text as other's without copying a pooled one: refers to it
  // when other does, copies other's own copy otherwise.
  void Share(const LImportText& other);
  const char* c_str() const { return nText ? reinterpret_cast<const char*>(nText & ~kOwned) : ""; }
  operator const char*() const { return c_str(); }  // NOLINT: reads as the text it holds
  bool IsEmpty() const { return *c_str() == '\0'; }

 private:
  static constexpr uintptr_t kOwned = 1;  // the low bit: the text is an own copy
  void Free();
  uintptr_t nText = 0;  // the text's address, kOwned set for an own copy; 0 for empty
};

// Texts kept for the review's rows in large blocks, each at an even address;
// a text stays put until Clear. Texts given again (payee and category
// names) are kept once when kept through KeepOnce, up to kOnceTexts
// different ones (past them KeepOnce keeps each text as Keep does, so that
// a statement of texts that never repeat costs no more than their bytes).
class LImportTextPool {
 public:
  static constexpr size_t kOnceTexts = 1 << 16;

  const char* Keep(const char* text);
  const char* KeepOnce(const char* text);
  void Clear();

 private:
  static constexpr size_t kBlockSize = 1 << 20;
  std::vector<std::unique_ptr<char[]>> arrBlocks;  // full blocks, then the one being filled
  size_t nUsed = kBlockSize;                       // bytes used of the last block
  std::unordered_set<std::string_view> setOnce;    // texts kept through KeepOnce
};

// One statement row of the review.
struct LImportRow {
  bool bChecked = true;             // written by the import
  char szDate[kDateTextSize] = {};  // "YYYY-MM-DD"; empty when the statement's date is unreadable
  int nNumber = 0;                  // place of the transaction in the statement text, from 1
  LImportText strPayee;             // the statement text; the user may edit it
  // "Not categorized", a category or "Parent | Child": what the import
  // stores (a new payee's row, or one whose payee's category is gone, shows
  // "Not categorized"); empty only for a row set from outside the review.
  LImportText strCategory;
  int64_t nAmount = 0;    // minor units; negative: a payment
  LImportText strFITID;   // the bank's id of the transaction, or empty
  LImportText strNumber;  // the check's number (CHECKNUM), or empty
  // Why the row's amount or date could not be read ("the amount \"12abc\"
  // cannot be read"); empty when sound. Such a row starts unchecked.
  LImportText strError;
  // Key of the existing transaction the row was paired with; 0 when none.
  int64_t nMatchedKey = 0;
};

// One existing uncleared transaction shown beside the statement.
struct LExistingTransaction {
  int64_t nKey = 0;
  char szDate[kDateTextSize] = {};
  LString strPayee;        // payee name, or "Transfer to %s" / "Transfer from %s"
  LString strDescription;  // the Note, line feeds removed, carriage returns made blanks
  int64_t nAmount = 0;
};

// One transaction of the account as the matching and the existing list see
// it.
struct LAccountTransaction {
  int64_t nKey = 0;
  int64_t nAmount = 0;
  std::string strDate;
  bool bCleared = false;
  bool bVoid = false;
  bool bInRange = false;  // dated within the review's range
  LString strFITID;
  LString strPayee;     // as LTransactionsTable::GetPayeeText gives it
  LString strCategory;  // as LTransactionsTable::GetCategoryName gives it
  LString strNote;
};

// The steps of a long statement's reading after its last transaction, as
// its progress window says them.
constexpr const char* kReviewStepPayees = "Looking up the payees' categories";
constexpr const char* kReviewStepSorting = "Sorting the transactions by date";
constexpr const char* kReviewStepMatching = "Matching them with the account's transactions";
constexpr const char* kReviewStepMatchingDates = "Matching them by date and amount";
// The steps of an import after its last row, as its progress window says
// them.
constexpr const char* kImportStepWriting = "Writing the transactions";
constexpr const char* kImportStepBalances = "Working out the balances";
constexpr const char* kImportStepSaving = "Saving the data file";

class LStatementImport {
 public:
  LProfile* pProfile;
  int nAccount;
  char szAccountKey[kShortTextSize];
  char szStartDate[kShortTextSize];  // the range of existing transactions shown and matched
  char szEndDate[kShortTextSize];
  std::vector<LImportRow> arrRows;  // by date, ascending
  LImportTextPool texts;            // the rows' texts read from the statement or paired
  std::vector<LExistingTransaction> arrExisting;
  char szReadError[kShortTextSize] = {};  // first parse error of the statement text (not shown)
  // Why the statement cannot be imported at all (a file cut short), to be
  // shown; empty when it can. A refused statement gives no rows.
  char szRefusal[kShortTextSize] = {};
  // The rows (their nNumber) whose statement text is longer than a payee's
  // name holds: their payee is its start, cut to fit before a character.
  std::vector<int> arrShortenedPayees;
  // The amounts the review shows for existing transactions where the user
  // edited them (key to minor units): the matching compares these in place
  // of the stored amounts, and nothing writes them.
  std::unordered_map<int64_t, int64_t> mapShownAmounts;
  // Told of the progress of the long steps: while the statement is read,
  // its transactions read so far and those its text holds (a text taken,
  // FillFromStatementText), then the rows made of them and the same total
  // (kReviewStepPayees), then the rows moved to their places by date and
  // all rows (kReviewStepSorting); while the rows are matched
  // (MatchExisting) or imported, the rows looked at so far and all rows.
  // Answering false stops the step: the reading then gives no rows (the
  // making and the sorting are the reading's), the matching leaves every row
  // unpaired, the import writes nothing (bStopped is set). Set by the
  // window that shows the progress; may be empty.
  std::function<bool(size_t done, size_t total)> fnProgress;
  // Told when a step of the import after its last row begins, with the
  // step's words (kImportStepWriting, kImportStepBalances, kImportStepSaving),
  // when the rows are made of a taken text's transactions read
  // (kReviewStepPayees), when they are sorted (kReviewStepSorting) and when
  // the matching turns to dates and amounts (kReviewStepMatchingDates).
  // The import's steps cannot be stopped. May be empty.
  std::function<void(const char* step)> fnStep;
  // Called while the data file is saved at the end of an import (the
  // write's commit, made on another thread then): as the saving begins,
  // then about every 10 ms until it has ended. It must not use the book
  // (a window that paints itself; no event handled). Empty: the file is
  // saved on this thread.
  std::function<void()> fnWhileSaving;
  bool bStopped = false;  // the last reading, matching or import was stopped through fnProgress
  // What the last import wrote (set when ImportCheckedRows succeeds): the
  // rows written as new transactions, the rows left out because they are
  // paired with transactions the account held, and the dates the new ones
  // span ("YYYY-MM-DD"; empty when none was written).
  int nImported = 0;
  int nAlreadyThere = 0;
  char szFirstImported[kDateTextSize] = {};
  char szLastImported[kDateTextSize] = {};

  LStatementImport(LProfile* profile, const char* accountKey, const char* startDate, const char* endDate);
  // Tells fnStep of a step, when it is set.
  void TellStep(const char* step) const {
    if (fnStep) fnStep(step);
  }

  // Reads the statement and fills the rows, each checked (a row whose
  // amount or date cannot be read unchecked), with the default category of
  // the payee of the same name proposed ("Not categorized" for a new payee);
  // sorts them by date.
  // From a text of several statements the rows are those of the statement
  // for the account's number (ReadOFXStatement). The number of rows; a text
  // cut short gives none and szRefusal.
  int FillFromStatement(const char* text);
  // The same, freeing the text once it has been read (ReadOFXStatementLines):
  // a long statement's text and its rows are not held at once.
  int FillFromStatementText(LString& text);
  // The account's live uncleared transactions of the date range, void
  // ones left out.
  void FillExisting();
  // Pairs rows with the account's live transactions, each row with at most
  // one transaction and each transaction with at most one row: first by the
  // bank's id of the transaction, then (within the date range) by equal
  // date and amount, each transaction with the first row not yet paired. An
  // id that repeats among the rows or among the transactions (some banks
  // send placeholders such as "0") pairs only a row and a transaction of
  // equal date and amount; a unique id pairs a row and a transaction of
  // equal amount (and so sign) when the transaction lies in the date range
  // or on the row's date: banks reuse ids, and a reused one names another
  // transaction. A row that cannot be read pairs with nothing. A paired
  // row is unchecked and shows the transaction's payee and category (its
  // own are kept); the rows paired before are first given their own back
  // and checked again.
  void MatchExisting();
  // A paired row checked again stands for a new transaction: it shows the
  // statement's own payee and category again.
  void ShowOwnTexts(size_t row);
  // The account's balance as its transactions give it (whatever the stored
  // current balance says) with every checked row added (asset accounts)
  // or subtracted (liabilities).
  int64_t GetBalanceAfterImport();
  // The row as the list shows it, for messages: its date and payee.
  static void DescribeRow(const LImportRow& row, char out[kShortTextSize]);
  // What the user is told of the rows whose payee was shortened to fit
  // (each by its date and its place in the statement, the first ones of
  // many); empty when none was.
  LString DescribeShortenedPayees() const;
  // Checks every checked row, then writes them in one write transaction:
  // each as a cleared transaction with its payee (created when new; a row
  // without a payee text gets none), its category (or "Not categorized",
  // else no category), made its payee's default category, the check's
  // number and the bank's id; paired rows mark their transaction cleared. Rebuilds the
  // account's monthly balances in the same transaction. False with the
  // reason in error when the statement or a row is refused or a write
  // failed: then nothing is written.
  bool ImportCheckedRows(char error[kShortTextSize]);

 private:
  // FillFromStatement over the text, or over the owned text when given.
  int FillRows(const char* text, LString* owned);
  // Every paired row unpaired: checked again, with its own texts.
  void ForgetPairs();

  // The account's transactions the matching pairs rows with (the range's
  // and those with a bank id), as last read, and where the book stood
  // then; unset when they must be read again.
  std::vector<LAccountTransaction> arrMatchable;
  std::optional<LDataChangeStamp> stampOfMatchable;
  // The statement's own payee and category of each row (by its place) that
  // shows a paired transaction's: only the paired rows keep a second pair
  // of texts.
  std::unordered_map<size_t, std::pair<LImportText, LImportText>> mapOwnTexts;
};

// The dates the review covers for an account: its earliest live
// transaction (today when it has none) to today, "YYYY-MM-DD".
void GetStatementImportRange(LDataStore* store, const char* accountKey, char start[kShortTextSize],
                             char end[kShortTextSize]);
// After an import: the account's LastRetrieved becomes today and every
// account's current balance is recomputed, in one write transaction. False
// when the account is not live or a write failed: then nothing changed.
bool FinishStatementImport(LDataStore* store, const char* accountKey);
// The review's Import as one write: ImportCheckedRows, then
// FinishStatementImport, in one write transaction with one result. False
// with the reason in error when either refuses or fails: then nothing is
// written.
bool ImportStatementReview(LStatementImport& review, char error[kShortTextSize]);
// Reads an OFX or QFX file (shared lock) into statement text as
// PrepareStatementText makes it; false (and the empty text) when the file
// cannot be read. For the tests and benchmarks: the program reads its files
// in ImportOFXFile, which tells the user why a file cannot be read.
bool ReadStatementFile(const char* path, LString& out);
