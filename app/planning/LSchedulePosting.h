// Posting of every due schedule at start-up, before the main window shows:
// each scheduled transaction, then each scheduled investment transaction,
// is posted once for every occurrence from its next date up to today, each
// occurrence with its own date and in its own SQL transaction.
//
// The monthly balances of the accounts posted to are rebuilt once, at the
// end of the run (the balance batch). The accounts waiting for that rebuild
// are also noted in the data file, inside each occurrence's transaction, so
// that when a run is cut short the next one rebuilds them.
#pragma once

#include "datastore/LTransactionsTable.h"
#include "datastore/LDocument.h"

// Posts the due occurrences of every live scheduled transaction. A schedule
// whose date or period does not step forward, or whose occurrence is
// refused, is left as it is and logged; the others go on.
void PostDueScheduledTransactions(LProfile* profile);
// The same for the scheduled investment transactions.
void PostDueScheduledInvestments(LProfile* profile);
// Both: the due scheduled transactions, then the due scheduled investments
// (the main window's start and its login).
void PostDueSchedules(LProfile* profile);

// ---- The posting run's balance batch ----

// Opens a batch on the table, holding the accounts an earlier run left
// waiting for their rebuild.
void OpenPostingBatch(LTransactionsTable& transactions);
// Records that the account changed from the date: in the open batch and in
// the data file's note of it (nothing without a batch). Meant for the SQL
// transaction of the change; false when the note could not be written.
bool NotePostedBalance(LTransactionsTable& transactions, int account, const char* date);
// Rebuilds the monthly balances of every account of the batch, removes the
// notes of those rebuilt and closes the batch.
void ClosePostingBatch(LTransactionsTable& transactions);
