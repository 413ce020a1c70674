// Find's matching of the main window and the windows with a register: the
// test of one record, by its key, against a search text. A record is read
// whole from the book, so that a text is found also where a list shows it
// cut or not at all (the whole note, the number, the amount with or
// without the currency symbol). Not for the walk over a list's rows, which
// is the window's (its rows may be sorted by any column).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "datastore/LDocument.h"

// The live transaction's number, payee text and note (letter case ignored)
// and its amount, without its sign, with or without the currency symbol.
bool TransactionMatchesText(LProfile* profile, const char* key, const char* text);
// The live investment's security name and total cost (letter case
// ignored).
bool InvestmentMatchesText(LProfile* profile, const char* key, const char* text);

// The keys of the account's live transactions that TransactionMatchesText
// accepts for the text. The rows that may match are found in one pass over
// the account's rows (one statement, the payee and transfer names looked up
// once per key); Find over a whole register then tests each row by its key
// without reading the book again per row. A few such rows are tested whole
// at once; many are tested one by one as the walk asks for them, so a Find
// whose first rows match stops there.
class LTransactionTextMatches {
 public:
  // Rows that may match beyond `testedAtOnce` are tested as the walk asks.
  LTransactionTextMatches(LProfile* profile, int account, const char* text, size_t testedAtOnce = kTestedAtOnce);
  ~LTransactionTextMatches();
  LTransactionTextMatches(const LTransactionTextMatches&) = delete;
  LTransactionTextMatches& operator=(const LTransactionTextMatches&) = delete;
  // The transaction of the key is one of the account's and matches.
  bool Contains(int64_t key) const;
  // No transaction of the account can match.
  bool Empty() const { return arrKeys.empty() && !pLater; }

  // The most rows that may match that are tested whole at once.
  static constexpr size_t kTestedAtOnce = 256;

 private:
  class LLaterTest;
  std::vector<int64_t> arrKeys;        // the matching keys, ascending, when tested at once
  std::unique_ptr<LLaterTest> pLater;  // the test one key at a time, when there are many
};
