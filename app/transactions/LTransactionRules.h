// The rules by which entered values become Transactions rows: the balance
// batch and the refresh of the monthly balances after a change, the insert
// and the rewrite of a transaction with its transfer counterpart, the
// check-number test, and the save rules of the Add/Edit Transaction dialog
// as functions over the values the dialog collects (LTransactionForm): the
// dialog fills the form (LoadTransactionForm for a stored transaction),
// calls SaveTransaction and shows what it hands back.
//
// Each operation takes the table object first, as the data store's routines
// take their object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/kit/LAppServices.h"
#include "app/transactions/LFormProblem.h"
#include "datastore/LTransactionsTable.h"
#include "datastore/LDocument.h"

// ---- Balance refresh ----

// LTransactionsTable::OpenBalanceBatch: opens a balance batch on the table
// object; nothing when one is open. While it is open, the writers of this
// object record (account, earliest date) instead of rebuilding the monthly
// balances at once. A caller that opens and closes in one scope takes
// LBalanceBatchScope.
void BeginBalanceBatch(LTransactionsTable& table);
// LTransactionsTable::CloseBalanceBatch: rebuilds each recorded account once
// from its earliest date (the account recorded last first) and closes the
// batch; nothing when none is open. False (each failure logged) when a
// rebuild failed: run it inside the write transaction of the change, so
// that the change goes back with it.
bool EndBalanceBatch(LTransactionsTable& table);

// LTransactionsTable::InsertTransaction with the same arguments; then, with
// a batch open, records the account and the transfer account with the
// date, and without one rebuilds their monthly balances from the date (also
// when the insert was refused). True when the row was inserted and the
// balances recorded or rebuilt.
bool InsertTransactionAndRefresh(LTransactionsTable& table, char keyOut[kShortTextSize],
                                 const LTransactionFields& values);

// ---- Stored transactions ----

// LTransactionsTable::RewriteTransaction (the row rewritten with its
// transfer counterpart made, moved, kept in step or deleted, and the
// balances refreshed), refused in the same write transaction when the
// change would alter the amount, date or account of a reconciled
// counterpart or delete it. False, with nothing written, when refused, when
// the transaction or its counterpart is not live, or when a write failed.
bool UpdateTransaction(LTransactionsTable& table, const char* key, const LTransactionFields& values);

// Whether no live transaction of the account carries the check number,
// leading zeros ignored on both sides (rows without a number do not
// count).
bool IsCheckNumberFree(LTransactionsTable& table, int account, const char* number);

// ---- The Add/Edit Transaction dialog's save rules ----

// Controls of the dialog that the rules name; 0 stands for a message box.
constexpr int kTransactionAccountControl = 102;
constexpr int kTransactionDateControl = 104;
constexpr int kTransactionCheckNumberControl = 109;
constexpr int kTransactionPayeeControl = 111;
constexpr int kTransactionCategoryControl = 118;
constexpr int kTransactionAmountControl = 123;

// What the dialog collected.
struct LTransactionForm {
  char szKey[kShortTextSize] = {};          // the stored transaction; empty for a new one (gets its key)
  int nAccount = 0;                         // the chosen account
  int nType = 4;                            // the chosen type code (LTransactionType)
  char szDate[kShortTextSize] = {};         // the chosen date, "YYYY-MM-DD"
  char szCheckNumber[kShortTextSize] = {};  // the check-number box
  // The number the transaction had when the form was filled, then the one
  // last accepted by a save.
  char szAcceptedCheckNumber[kShortTextSize] = {};
  int nPayeeOrAccount = 0;                      // the chosen payee, or the other account of a transfer; 0 none
  char szCategoryText[kShortTextSize] = {};     // the category box's text
  char szSubCategoryText[kShortTextSize] = {};  // the sub-category box's text
  int nCategory = 0;                            // key of the chosen category item; 0 none
  int nSubCategory = 0;                         // key of the chosen sub-category item; 0 none
  std::string strNote;                          // the note box
  char szAmountText[kShortTextSize] = {};       // the amount box
  char szTaxText[kShortTextSize] = {};          // the chosen tax option's name
  bool bReconciled = false;                     // the stored transaction is reconciled
  bool bReconciledEntry = false;                // the transaction is entered as reconciled (journals)
  // A reconciled transaction opened by key (the journals): its amount,
  // account and date must stay as they are; its texts and category may
  // change.
  bool bKeepReconciledFigures = false;
  int64_t nOpenedAmount = 0;  // the amount the form showed when it was filled
};

// Fills the form from the live stored transaction: its values, the amount
// shown as Amount for a Deposit and minus Amount for the other types (so
// that saving unchanged values stores the same amount), a child category as
// category and sub-category. False (form untouched) when it is not live.
bool LoadTransactionForm(LProfile* profile, const char* key, LTransactionForm* form);

// The over-budget test the save asks is LOverBudgetTest (the application's
// service table, LAppServices.h, holds the budgets' one, overBudget).

// The dialog's OK and Split: checks the form in the dialog's order, then
// writes the transaction (insert or rewrite with its counterpart, the
// account's check counter, the payee's default category) in one write
// transaction and refreshes the monthly balances. kFormSaved (the form's
// key and accepted check number updated), kFormInvalid with the problem
// (control 0: a message box titled by the problem's title), or
// kFormNotWritten when a write failed. When overBudget is given and the
// payment exceeds budgets, *warning receives the warning the dialog shows
// (cut at 519 bytes) before it closes; otherwise it is emptied.
LFormResult SaveTransaction(LProfile* profile, LTransactionForm* form, LOverBudgetTest overBudget,
                            LFormProblem* problem, std::string* warning);

// ---- The journals' Delete ----

// What DeleteJournalTransactions did.
struct LJournalDeletion {
  int nDeleted = 0;  // transactions deleted (with their split lines and counterparts)
  // Transactions kept because they, or the other side of their transfer,
  // are reconciled.
  int nKeptReconciled = 0;
};

// Deletes the transactions of the keys (a key given twice counts once), in
// one write transaction: one that is no longer live is passed over; one that
// is reconciled, or whose transfer counterpart is, is kept and counted;
// every other one goes with its split lines and its counterpart, the
// balances refreshed. False, with nothing deleted, when a write failed.
bool DeleteJournalTransactions(LProfile* profile, const std::vector<int64_t>& keys, LJournalDeletion* result);
// Whether one of the transactions of the keys that Delete would delete
// (live and not reconciled) is split.
bool HasDeletableSplitTransaction(LProfile* profile, const std::vector<int64_t>& keys);
