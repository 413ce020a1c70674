// Investment transactions: the type codes and names, the fields each type
// uses, the signs their amounts are stored with, the total worked out from
// price, shares and commission, the checks of the amount boxes that every
// investment form (and the security dialog's price) runs, and the security
// chosen by name in the investment forms.
#pragma once

#include <cstdint>

#include "app/transactions/LFormProblem.h"
#include "datastore/LDocument.h"
#include "datastore/LFinance.h"
#include "datastore/LSQLDatabase.h"

// The investment type codes (kInvestmentBuy ...) are those of LFinance.h.

// "Buy", "Sell", "Dividend", "Income", "Misc Expense", "Deposit",
// "Withdraw" for the codes 0 to 6; the empty text for any other code.
const char* InvestmentTypeName(int type);

// The amount fields of the investment forms.
enum LInvestmentField : int {
  kInvestmentShares = 0,
  kInvestmentPrice = 1,
  kInvestmentCommission = 2,
  kInvestmentTotal = 3,
};
// Whether the type uses the field: shares for Buy, Sell and Dividend, the
// price for Buy and Sell, the commission for every type but Dividend, the
// total always. A field the type does not use is shown disabled and reads
// as empty, whatever text it still holds.
bool InvestmentFieldUsed(int type, LInvestmentField field);

// The check of a shares box: blanks trimmed, digits only (an empty box is
// 0); a negative number, other characters or more than a 32-bit count are
// refused at the control. *shares receives the count.
LFormResult CheckInvestmentShares(const char* text, int control, int* shares, LFormProblem* problem);
// The check of a money box: blanks trimmed, an empty box is 0; a negative
// amount, wherever its sign stands ("-0.50", "$-5"), is refused with the
// negative message, and text that is no amount in the regional options
// (letters, a thousands symbol that does not separate groups: "12,50" where
// '.' is the decimal symbol) with the invalid one, both at the control.
// *amount receives the amount in minor units (0 when refused).
LFormResult CheckAmountBox(const LProfile& profile, const char* text, int control, const char* negative,
                           const char* invalid, int64_t* amount, LFormProblem* problem);
// The same check of a money box of the investment forms (the price,
// commission or total field), with the field's messages ("Price Paid for
// Share should be positive.", "Please enter a valid price paid." ...).
LFormResult CheckInvestmentAmountBox(const LProfile& profile, LInvestmentField field, const char* text, int control,
                                     int64_t* amount, LFormProblem* problem);

// The amounts of one investment transaction.
struct LInvestmentAmounts {
  int nShares = 0;
  int64_t nPrice = 0;       // per share, minor units
  int64_t nCommission = 0;  // minor units
  int64_t nTotal = 0;       // the money the transaction moves, minor units
};

// Turns the amounts between the form in which the user types them (every
// amount without sign) and the form in which they are stored: Buy, Misc
// Expense and Withdraw negate price and total, Sell the shares, Dividend the
// total; Income and Deposit keep every sign. Each change is a negation, so
// the same call turns stored amounts back into shown ones. Negation wraps
// instead of overflowing.
void TurnInvestmentSigns(int type, LInvestmentAmounts& amounts);

// The amounts as typed, made ready for storing: a total of 0 becomes the
// worked-out total (WorkOutInvestmentTotal, LFinance.h), then the type's signs are turned (always on the
// final total, however it was had). False, amounts unchanged, when the
// total would reach the money limit.
bool PrepareInvestmentAmounts(int type, LInvestmentAmounts& amounts);

// The key of the live security of that name (blanks trimmed), created with
// an empty symbol and the price when there is none; *created tells whether
// it was. 0 when the trimmed name is empty or the security could not be
// written.
int FindOrCreateSecurity(LDataStore* store, const char* name, int64_t price, bool* created);
