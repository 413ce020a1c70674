// What the Add/Edit Transaction dialog and the windows that open it ask of
// the book, besides the save rules (LTransactionRules.h): the rows of its
// lists (accounts, categories and sub-categories), the account it
// works on, the payees and categories the user creates by typing a new name,
// the check number it proposes, the split state, and the transfer line that
// stands for a transfer's counterpart. Every read is one query; every write
// is one write transaction whose result is handed back. No window code here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/transactions/LRecordRows.h"
#include "datastore/LDocument.h"

// The accounts transactions are entered in: every account that is not
// deleted (an empty Deleted counts as deleted) and not an investment
// account, in table order, with its name; the excluded account left out
// (0: none).
void ListEntryAccounts(LDataStore* store, int excludedAccount, LKeyedTextRows* out);
// (The payee box lists the payees by name: ListPayees in LPayees.h.)
// The live top-level categories: those of the direction first (expense
// categories, Expense set or empty, unless deposit; income categories for a
// deposit), then those of the other direction; each group by name, letter
// case ignored. "Not categorized" is left out. Returns the first row of the
// second group (out->Size() when there is none).
size_t ListCategoryChoices(LDataStore* store, bool deposit, LKeyedTextRows* out);
// The live children of the category by name, letter case ignored; none for
// category 0.
void ListSubCategoryChoices(LDataStore* store, int parent, LKeyedTextRows* out);

// The account a transaction is entered in, as the dialog shows it.
struct LEntryAccount {
  int nKey = 0;
  char szName[kShortTextSize] = {};
  bool bInvestment = false;  // AcctType 4
  bool bAsset = false;       // its type counts amounts as they are
  int64_t nCheckNumber = 0;  // AcctCurrentCheckNum: the highest check number used
};
// The live account; false (the record emptied) when it is not live.
bool LoadEntryAccount(LDataStore* store, int account, LEntryAccount* out);
// The first account in table order that is not deleted; 0 when none.
int FirstLiveAccount(LDataStore* store);

// The check number the dialog proposes: the account's highest one plus one,
// at least three digits ("008" after 7, "1235" after 1234).
void ProposeCheckNumber(LDataStore* store, int account, char out[kShortTextSize]);

// No live transaction of the account carries the check number (leading
// zeros ignored); an empty number is free.
bool IsEntryCheckNumberFree(LDataStore* store, int account, const char* number);

// The transaction's live row is split (a missing row is not).
bool IsTransactionSplit(LDataStore* store, const char* key);

// The text the payee box shows for the transaction's payee: the payee's name,
// also of a payee that is no longer live; empty when none.
void GetEntryPayeeText(LDataStore* store, const char* key, char out[kShortTextSize]);

// The key of the live payee of exactly that name; 0 when there is none.
int FindEntryPayee(LDataStore* store, const char* name);
// The key of the live top-level category of exactly that name; 0 when none.
int FindEntryCategory(LDataStore* store, const char* name);
// The key of the live child of exactly that name under the category; 0 when
// none.
int FindEntrySubCategory(LDataStore* store, int parent, const char* name);
// The payee's default category as the category boxes show it (a child gives
// its parent and itself); false when it has none.
bool GetPayeeDefaultCategory(LDataStore* store, int payee, int* top, int* child);
// The category as the category boxes show it (a child gives its parent and
// itself); false when it is no live category.
bool GetEntryCategoryPlace(LDataStore* store, int category, int* top, int* child);

// What creating a payee or category on the fly gave.
enum LEntryCreation : int {
  kEntryCreated = 0,
  kEntryExists = 1,     // the name was taken after all: nothing changed
  kEntryNotWritten = 2  // a write failed: nothing changed
};
// A new payee of the name with empty notes; its key goes to *key.
LEntryCreation AddEntryPayee(LDataStore* store, const char* name, int* key);
// A new category of the name: top-level (parent 0) or a child of the parent,
// which becomes a header (that change is kept even when the child exists
// already); not tax-deductible, no tax code, an expense category unless
// income is asked. Its key goes to *key.
LEntryCreation AddEntryCategory(LDataStore* store, const char* name, int parent, bool expense, int* key);

// The key the dialog opens for a transaction: the transfer line in place of
// a transfer's counterpart (a live row with ReferencedID set and a type
// other than Transfer whose other side is live), else the key itself. Every
// window that edits a stored transaction goes through it, so that both sides
// of a transfer are always rewritten together.
void GetTransferLineKey(LDataStore* store, const char* key, char out[kShortTextSize]);

// Deletes the live transaction with its split lines and transfer
// counterpart (Cancel of a new entry that Split had saved); false, nothing
// changed, when that failed.
bool DeleteEntry(LDataStore* store, const char* key);
