// The Transactions table: live transactions, their small changes, their
// dates and balances, the writers that keep the month cache current and
// the register's edits of several rows, and the one writer of a transfer's
// two rows. Bodies in LTransactionsTable.cpp, LTransactionsTableWrites.cpp,
// LTransactionsTableTransfers.cpp and LTransactionsTableRegisterEdits.cpp.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datastore/LAppTable.h"

// One account to rebuild when a balance batch closes, from its earliest
// date.
struct LBalanceBatchNode {
  int nAccount = 0;
  char szDate[kShortTextSize] = {};
};

// The refreshes collected while a batch is open on an LTransactionsTable;
// each account at most once, the account recorded last at the front.
struct LBalanceBatch {
  std::deque<LBalanceBatchNode> lstAccounts;
};

// Transactions.TransactionType (app/transactions/LTransactionCodes.h has the
// names the entry dialog lists).
enum LTransactionType : int {
  kTransactionDeposit = 0,
  kTransactionATM = 1,
  kTransactionEFT = 2,
  kTransactionCheck = 3,
  kTransactionPurchase = 4,
  kTransactionTransfer = 5,
};

// The Note of the balancing entries a reconciliation writes.
constexpr const char* kBalancingEntryNote = "Balancing entry for reconciliation";

// The values of one transaction row as a dialog, a schedule or the
// reconciliation writes it (InsertTransaction, InsertTransactionAndRefresh,
// UpdateTransaction). Texts are not copied.
struct LTransactionFields {
  int nAccount = 0;
  int64_t nAmount = 0;             // minor units, with the sign the row is stored with
  int nPayee = 0;                  // a payee key, or 0; never together with a transfer account
  int nTransferAccount = 0;        // the other account of a transfer, or 0
  const char* szDescription = "";  // stored protected
  const char* szNote = "";
  int nCategory = 0;
  const char* szDate = "";    // "YYYY-MM-DD"
  const char* szNumber = "";  // the check number, or empty
  int nTaxDeductible = 0;     // the tax code
  bool bCleared = false;
  int nType = 0;             // a kTransaction* type
  // New rows only (a rewritten row keeps its own): Reconciled of the row and
  // of a transfer counterpart inserted with it.
  bool bReconciled = false;
  bool bSplit = false;  // new rows only: an update keeps the row's own; a counterpart is never split
};

class LTransactionsTable : public LAppTable {
 public:
  // The open balance batch; null when none. While one is open, the writers
  // below record the accounts to rebuild in it instead of rebuilding at
  // once; its opener rebuilds them when it closes the batch
  // (LBalanceBatchScope, or OpenBalanceBatch and CloseBalanceBatch).
  std::unique_ptr<LBalanceBatch> pBalanceBatch;

  explicit LTransactionsTable(LDataStore* store);
  // A batch still open goes with the object (nothing is rebuilt).
  ~LTransactionsTable();
  LTransactionsTable(const LTransactionsTable&) = delete;
  LTransactionsTable& operator=(const LTransactionsTable&) = delete;

  // A transaction counts as live unless its Deleted flag is set (an empty
  // Deleted counts as live).
  bool GetLiveRecord(LTransaction& record, const char* key, bool includeDeleted = false);

  // ---- Simple changes of a live transaction (false when it is missing) ----

  bool SetCleared(const char* key, bool cleared);
  bool SetCategory(const char* key, int categoryId);
  // The category that LCategoriesTable::FindId gives for the names (-1 when
  // there is none).
  bool SetCategoryByName(const char* key, const char* name, const char* childName);
  // PayAccount becomes the first live payee of exactly that name, added
  // when there is none.
  bool SetPayee(const char* key, const char* payeeName);
  // "Transfer to %s" / "Transfer from %s" with the other account's name for
  // a transfer, else the payee's name (deleted payees included); empty when
  // the transaction is missing or has neither.
  void GetPayeeText(const char* key, char out[kShortTextSize]);
  // "Not categorized" when the live transaction's Category is 0, else the
  // live category's own name (not the "Parent | Child" display name); empty
  // when the transaction or the category is missing.
  void GetCategoryName(const char* key, char out[kShortTextSize]);

  // ---- Dates (true when a date was found) ----

  bool GetFirstTransactionDate(int account, char out[kShortTextSize]);
  bool GetLastTransactionDate(int account, char out[kShortTextSize]);
  // The highest key of the account's live transactions on the latest date
  // not after the date; false for an empty date or none.
  bool GetLastTransactionIdOnOrBefore(int account, const char* date, char out[kShortTextSize]);

  // ---- Balances and the writers that keep them current ----

  // The account's balance after the transaction (its live, non-void
  // transactions up to its date, and those of its date with a key not
  // above its own); with reconciledOnly only reconciled amounts. 0 when the
  // transaction is missing.
  int64_t GetBalanceAtTransaction(const char* key, bool reconciledOnly);
  // The same figure for a caller that knows the month cache current (a
  // register showing balances): a transaction in the second half of its
  // month is worked back from the month's closing balance over the rows
  // after it, instead of forward over the rows before it.
  int64_t GetBalanceAtTransactionOfCurrentCache(const char* key, bool reconciledOnly);
  // Writes a new transaction (amount in minor units; a payee and a transfer
  // account together are refused) and, for a transfer, its mirrored row in
  // the other account with the negated amount, both or neither. The new key
  // goes to keyOut. Balances are the caller's to refresh.
  bool InsertTransaction(char keyOut[kShortTextSize], const LTransactionFields& values);
  // Sets the columns both rows of a transfer share (Amount, PayAccount,
  // Description, Note, Category, TransactionDate, TransactionNumber,
  // TaxDeductible) from the values, with the amount given.
  static void SetSharedColumns(LTransaction& row, const LTransactionFields& values, int64_t amount);
  // Changes the amount (a transfer's mirror gets the negated amount) and
  // refreshes the balances of the accounts concerned, in one write
  // transaction: on any failure (a missing mirror, a failed write or
  // refresh) nothing changes and the result is false.
  bool SetAmount(const char* key, int64_t amount);
  // Marks a live, unreconciled transaction deleted with its split lines and
  // its transfer mirror, and refreshes the balances of the accounts
  // concerned, in one write transaction: all of it or nothing (false).
  bool DeleteTransaction(const char* key);
  // Records (account, date) in the open batch, keeping the earliest date of
  // an account; nothing without a batch.
  void AddPendingBalanceUpdate(int account, const char* date);
  // Opens a balance batch; nothing when one is open. True when this call
  // opened it.
  bool OpenBalanceBatch();
  // Closes the open batch and rebuilds each recorded account once from its
  // earliest date (the account recorded last first), every one even when
  // one fails; true without a batch. False (each failure logged) when a
  // rebuild failed: run it inside the write transaction of the change, so
  // that the change goes back with it.
  bool CloseBalanceBatch();

  // ---- A transfer's two rows (LTransactionsTableTransfers.cpp) ----
  // A transfer is the transfer line (the row entered as a transfer) and
  // its counterpart in the other account, each row's ReferencedAccount the
  // other's account and ReferencedID the other's key. Only these members
  // write a counterpart, the same columns the same way for a new transfer,
  // an edited one and a deleted one: Account, the shared columns
  // (SetSharedColumns) with the negated amount, ReferencedAccount,
  // ReferencedID and TransactionType Deposit. A counterpart written new
  // also gets Deleted "0", Cleared and Reconciled from the values
  // (Reconciled "0" when an edit makes it) and SplitTransaction "0" (its
  // amount is never split); a counterpart kept keeps its own Cleared,
  // Reconciled, Void and SplitTransaction (its account's statement marks
  // it).

  // The live other row of a transfer row (either side); false when the
  // row is no transfer row or its other row is missing.
  bool LoadTransferCounterpart(LTransaction& row, LTransaction& counterpart);
  // Writes the counterpart of the transfer line from the values (their
  // nTransferAccount not 0) and sets the line's ReferencedID to it; the line
  // is not saved. The counterpart the line's ReferencedID names is kept in
  // step when the line is a stored transfer line, else one is made new.
  // False when that counterpart is missing or a write failed.
  bool WriteTransferCounterpart(LTransaction& line, const LTransactionFields& values);
  // Marks the counterpart of the transfer row (either side) deleted; one
  // already missing is passed over. The row itself is not changed. False
  // when the write failed.
  bool DeleteTransferCounterpart(LTransaction& row);
  // Rewrites the live transaction with the values, in one write
  // transaction with its counterpart: a transfer account given makes,
  // moves or rewrites the counterpart there; none given deletes the
  // counterpart of a former transfer line. The row's own columns are those
  // InsertTransaction writes but Deleted, Reconciled, Void and
  // SplitTransaction, which it keeps. The monthly balances and current
  // balances of the accounts concerned are refreshed (or recorded in an
  // open batch) unless only texts, flags or the day within the month
  // changed. False, with nothing written, when the transaction or its
  // counterpart is not live, a payee and a transfer account are given
  // together, or a write or a refresh failed. A row that is the
  // counterpart of a transfer is rewritten alone: the transfer line owns
  // the pair.
  bool RewriteTransaction(const char* key, const LTransactionFields& values);
  // Marks a live, unreconciled transaction void and rebuilds its account's
  // monthly balances from its date, in one write transaction; false, with
  // nothing changed, when it is missing or reconciled or a write fails.
  bool Void(const char* key);

  // The number of live transactions of the whole book; -1 when the count
  // could not be read.
  int CountLive();
  // Whether the book holds a live transaction, without counting them all;
  // true when that could not be read.
  bool HasLive();

  // ---- The register's edits of several rows ----
  // (LTransactionsTableRegisterEdits.cpp)
  // Each is one write transaction: all of its changes or, when one write
  // fails, none (false). A key whose transaction is no longer live is
  // passed over.

  // Sets the Cleared mark of each transaction (key, mark) whose stored mark
  // differs.
  bool SetClearedMarks(const std::vector<std::pair<std::string, bool>>& marks);
  // Deletes each transaction with DeleteTransaction, except split
  // transactions, which the split window deletes so that their amounts can
  // be reallocated: those are counted in splitsKept, the deleted ones in
  // deleted. A reconciled transaction stays, as the register keeps it; a
  // row that fails to delete fails the whole, and nothing is deleted.
  bool DeleteTransactions(const std::vector<std::string>& keys, int* deleted, int* splitsKept);
  // Whether a live transaction of the keys, or the other side of a live
  // transfer among them, is reconciled: voiding must refuse them all.
  bool AnySideReconciled(const std::vector<std::string>& keys);
  // Voids each transaction and the other side of a transfer (Void).
  bool VoidTransactions(const std::vector<std::string>& keys);
  // Takes the Reconciled mark off the live transaction; false when the
  // write failed.
  bool Unreconcile(const char* key);
  // Rebuilds the account's monthly balances from the date and its current
  // balance, in the caller's write transaction, or records it in the open
  // batch; false when the rebuild failed.
  bool RefreshBalances(int account, const char* date);
};

// A balance batch open on a table object for a scope: made, it opens one
// unless one is open (a batch opened by an outer caller stays that
// caller's); Close rebuilds the accounts it collected; left without Close
// (a write failed), the batch it opened goes unrebuilt, so that nothing is
// rebuilt outside the rolled back transaction.
class LBalanceBatchScope {
 public:
  explicit LBalanceBatchScope(LTransactionsTable& table) : pTable(&table), bOpened(table.OpenBalanceBatch()) {}
  ~LBalanceBatchScope() {
    if (bOpened) pTable->pBalanceBatch.reset();
  }
  LBalanceBatchScope(const LBalanceBatchScope&) = delete;
  LBalanceBatchScope& operator=(const LBalanceBatchScope&) = delete;

  // CloseBalanceBatch when this scope opened the batch; true otherwise.
  bool Close() {
    if (!bOpened) return true;
    bOpened = false;
    return pTable->CloseBalanceBatch();
  }

 private:
  LTransactionsTable* pTable;
  bool bOpened;  // this scope opened the batch and has not closed it
};
