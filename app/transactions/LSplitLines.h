// The split lines of a transaction (SplitTransactions): the writers of one
// line, the transaction's split flag, and what the Split Transactions window
// works out and writes as functions over its rows: the rows of a
// transaction, the amount of a row, the remainder a new row proposes, the
// exact-sum test and the writing of the rows on OK.
//
// A line's Amount has the sign of Transactions.Amount: negative for a
// payment part, positive for a deposit part. Each writer takes the table
// object first, as the data store's routines take their object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/transactions/LFormProblem.h"
#include "datastore/LSplitTransactionsTable.h"
#include "datastore/LTransactionsTable.h"
#include "datastore/LDocument.h"

// The list of the Split Transactions window, where its messages are shown.
constexpr int kSplitListControl = 100;

// Writes a new live line under a new key (copied to keyOut); false (and the
// empty key) when the write failed.
bool AddSplitLine(LSplitTransactionsTable& table, char keyOut[kShortTextSize], const char* transactionKey,
                  int64_t amount, int category, const char* note);
// Rewrites the live line's transaction, amount, category and note; false
// when it is not live or the write failed.
bool UpdateSplitLine(LSplitTransactionsTable& table, const char* key, const char* transactionKey, int64_t amount,
                     int category, const char* note);
// Marks the live line deleted; false when it is not live or the write
// failed.
bool DeleteSplitLine(LSplitTransactionsTable& table, const char* key);
// The live transaction's SplitTransaction becomes "1" or "0"; false when it
// is not live or the write failed.
bool SetSplitFlag(LTransactionsTable& table, const char* transactionKey, bool split);

// One row of the Split Transactions window.
struct LSplitRow {
  char szKey[kShortTextSize] = {};       // the stored line; empty for a new row
  char szCategory[kShortTextSize] = {};  // the category's display text
  // The category key kept as it is stored (also when that category is no
  // longer live); -1: the key is found by szCategory. The window keeps it
  // until the user picks another category for the row.
  int nCategory = -1;
  std::string strNote;
  int64_t nAmount = 0;  // minor units, negative for a payment
};

// The rows the window opens with: the transaction's live lines in table
// order, or, when it has none, one new row holding the transaction's whole
// amount, category and note (line feeds removed, carriage returns made
// blanks), each with its stored category key. Empty when the transaction is
// not live.
std::vector<LSplitRow> ReadSplitRows(LProfile* profile, const char* transactionKey);

// The amount of a row from its cells: minus the Payment cell when it is not
// empty, else the Deposit cell.
int64_t GetSplitRowAmount(const LRegionalOptions& options, const char* payment, const char* deposit);

// What a new row proposes: the part of the transaction amount the other
// rows leave, in the Payment cell (bPayment) or the Deposit cell, without
// sign.
struct LSplitRemainder {
  bool bPayment = true;
  int64_t nAmount = 0;
};
LSplitRemainder GetSplitRemainder(int64_t transactionAmount, int64_t otherRowsSum);

// Whether the rows add up to the transaction amount exactly (no rows: true).
// A sum beyond 64 bits never does.
bool SplitRowsAddUp(int64_t transactionAmount, const std::vector<LSplitRow>& rows);

// The transaction's amount and category as the window shows them: the
// amount in minor units and the category's display name ("Not categorized"
// for none or one that is no longer live), with its key. False (0, "Not
// categorized", 0) when the transaction is not live.
bool ReadSplitTransaction(LProfile* profile, const char* transactionKey, int64_t* amount,
                          char categoryName[kShortTextSize], int* category);

// The choices of the category cells: "Not categorized", then the display
// name of every live category ("Parent | Child" for a child) by name, letter
// case ignored, leaving out any that reads "Not categorized" in any case.
std::vector<std::string> ListSplitCategoryNames(LDataStore* store);

// The window's OK: refuses rows that do not add up exactly (kFormInvalid, at
// the list); otherwise, in one write transaction, deletes the removed lines,
// updates the rows that have a key and adds the others (the category kept as
// stored, else found by its display text, 0 when none), and sets the
// transaction's split flag
// when there are rows and clears it when there are none. kFormNotWritten
// (nothing changed) when the transaction is not live or a write failed.
LFormResult SaveSplitRows(LProfile* profile, const char* transactionKey, const std::vector<LSplitRow>& rows,
                          const std::vector<std::string>& removedKeys, LFormProblem* problem);
