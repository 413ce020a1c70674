// Find's matching of the main window and the windows with a register: the
// test of one record, by its key, against a search text. A record is read
// whole from the book, so that a text is found also where a list shows it
// cut or not at all (the whole note, the number, the amount with or
// without the currency symbol). Not for the walk over a list's rows, which
// is the window's (its rows may be sorted by any column).
#pragma once

#include <cstdint>
#include <vector>

#include "datastore/LDocument.h"

// The live transaction's number, payee text and note (letter case ignored)
// and its amount, without its sign, with or without the currency symbol.
bool TransactionMatchesText(LProfile* profile, const char* key, const char* text);
// The live investment's security name and total cost (letter case
// ignored).
bool InvestmentMatchesText(LProfile* profile, const char* key, const char* text);

// The keys of the account's live transactions that TransactionMatchesText
// accepts for the text, read in one pass over the account's rows (one
// statement, the payee and transfer names looked up once per key): Find
// over a whole register tests each row by its key without reading the
// book again per row.
class LTransactionTextMatches {
 public:
  LTransactionTextMatches(LProfile* profile, int account, const char* text);
  // The transaction of the key is one of the account's and matches.
  bool Contains(int64_t key) const;
  // No transaction of the account matches.
  bool Empty() const { return arrKeys.empty(); }

 private:
  std::vector<int64_t> arrKeys;  // the matching keys, ascending
};
