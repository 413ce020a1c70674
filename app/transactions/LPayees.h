// The payee operations beyond the data store's GetLiveRecord and AddPayee
// (LPayAccountsTable in datastore/LAppTables.h): lookup by name, update,
// delete, the find test, the default category, moving transactions to
// another payee, merging one payee into another, the rows of the payee list
// and the Add/Edit Payee rules.
//
// Each takes the table object first, as the data store's routines take
// their object. A payee whose Deleted flag is missing or empty counts as
// deleted. Names are unique among live payees and compare exactly.
#pragma once

#include <string>
#include <vector>

#include "app/transactions/LFormProblem.h"
#include "app/transactions/LRecordRows.h"
#include "datastore/LPayAccountsTable.h"
#include "datastore/LTransactionsTable.h"

// The name that stands for no payee: it looks up as key 0.
constexpr const char* kUnassignedPayeeName = "Unassigned";
// The payee of reconciliation's balancing entries, left out of the list.
constexpr const char* kBalancingEntryPayeeName = "Balance Adjusting Entry";
// The bytes a payee's name holds (a 260-byte text): a longer name from a
// file is cut to fit, before a character.
constexpr int kPayeeNameLength = static_cast<int>(kShortTextSize) - 1;

// The name box of the Add/Edit Payee dialog.
constexpr int kPayeeNameControl = 102;

// The key of the live payee of exactly that name (the first in table order);
// with includeDeleted, of any row of that name when no live one has it. 0
// for "Unassigned" (no query is run), -1 when there is none.
int FindIdByName(LPayAccountsTable& table, const char* name, bool includeDeleted);

// Rewrites the live payee's name, notes and Deleted flag. False when another
// live payee has the name, when the payee is not live, or when the write
// failed.
bool UpdatePayee(LPayAccountsTable& table, const char* key, const char* name, const char* notes, bool deleted);

// Marks the live payee deleted; false when it is not live or the write
// failed. Its transactions keep its key.
bool DeletePayee(LPayAccountsTable& table, const char* key);

// Whether the live payee's name, or else its notes, contains the text, all
// lower-cased (ASCII letters).
bool NameOrNotesContain(LPayAccountsTable& table, const char* text, const char* key);

// The live payee's default category as the category boxes show it: a child
// gives its parent as *top and itself as *child, a top-level category gives
// itself as *top and 0. False (both 0) when the payee is not live, has no
// default or its default is not a live category.
bool GetDefaultCategory(LPayAccountsTable& table, const char* key, int* top, int* child);

// In one statement: every transaction of the old payee that is not a
// transfer line takes the new payee.
bool MovePayee(LTransactionsTable& table, int oldKey, int newKey);

// Merges the payee into the other one, in one write transaction: the other
// payee takes the name and notes, the payee is marked deleted, and its
// transactions (not transfer lines) and its scheduled transactions move to
// the other payee. False, with nothing changed, when a step fails.
bool MergePayee(LPayAccountsTable& table, const char* key, const char* otherKey, const char* name, const char* notes);

// The rows (key and name) of the live payees in the order: in table order
// the Payees window's list, which leaves out the balancing-entry payee; by
// name the payee boxes of the entry dialogs, which list every live payee.
// The rows are replaced. False when the read failed.
bool ListPayees(LPayAccountsTable& table, LRecordOrder order, LKeyedTextRows* rows);

// The sorted keys of the live payees that NameOrNotesContain finds the text
// in, read with one statement. False when the read failed.
bool FindPayeesContaining(LPayAccountsTable& table, const char* text, std::vector<int64_t>* keys);

// Marks the live payees of the keys deleted, all in one write transaction;
// a payee no longer live is left alone. False, nothing changed, when a write
// failed.
bool DeletePayees(LPayAccountsTable& table, const std::vector<std::string>& keys);

// The name and notes of the live payee for the Add/Edit Payee dialog; false
// (both empty) when it is not live.
bool LoadPayee(LPayAccountsTable& table, const char* key, char name[kShortTextSize], char notes[kShortTextSize]);

// The Add/Edit Payee dialog's OK for the payee of the key (empty or "0": a
// new one) with the typed name and notes (trimmed here). kFormInvalid for
// an empty name; kFormNeedsConfirm when the name is another live payee's
// and replace is clear: the dialog asks "The payee exists. Do you want to
// replace the existing payee?" and calls again with replace set, which
// rewrites the other payee with the name and notes and, for an edited
// payee, merges it into the other (MergePayee). The key of the payee that
// holds the name afterwards goes to keyOut. kFormNotWritten when the table
// refused or a write failed.
LFormResult SavePayee(LPayAccountsTable& table, const char* key, const char* name, const char* notes, bool replace,
                      char keyOut[kShortTextSize], LFormProblem* problem);
