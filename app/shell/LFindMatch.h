// Find's matching of the main window and the windows with a register: the
// test of one record, by its key, against a search text. A record is read
// whole from the book, so that a text is found also where a list shows it
// cut or not at all (the whole note, the number, the amount with or
// without the currency symbol). Not for the walk over a list's rows, which
// is the window's (its rows may be sorted by any column).
#pragma once

#include "datastore/LDocument.h"

// The live transaction's number, payee text and note (letter case ignored)
// and its amount, without its sign, with or without the currency symbol.
bool TransactionMatchesText(LProfile* profile, const char* key, const char* text);
// The live investment's security name and total cost (letter case
// ignored).
bool InvestmentMatchesText(LProfile* profile, const char* key, const char* text);
