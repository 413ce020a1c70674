// The titles of the two amount columns of the lists of one account's
// transactions, one pair per kind of account, so that the register, the
// statement import's review and the reconciliation window name them alike.
// Not for the reports, whose column sets are their own.
#pragma once

#include "toolkit/LWindow.h"

struct LAmountColumnTitles {
  const char* szOut;  // the column of money going out (a card's charges)
  const char* szIn;   // the column of money coming in
};

// An asset account (checking, savings, cash): "Payment" and "Deposit"; any
// other (a credit card): "Charge" and "Deposit".
constexpr LAmountColumnTitles AmountColumnTitles(bool asset) {
  return asset ? LAmountColumnTitles{"Payment", "Deposit"} : LAmountColumnTitles{"Charge", "Deposit"};
}

// Titles the list's two amount columns (data columns) for the kind of
// account.
inline void SetAmountColumnTitles(LWindow* window, int list, int outColumn, int inColumn, bool asset) {
  const LAmountColumnTitles titles = AmountColumnTitles(asset);
  window->SetListColumnTitle(list, outColumn, titles.szOut);
  window->SetListColumnTitle(list, inColumn, titles.szIn);
}
