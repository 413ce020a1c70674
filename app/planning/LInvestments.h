// Investment transactions: the type codes and names, the signs their amounts
// are stored with, the total worked out from price, shares and commission,
// the security chosen by name in the investment forms, and the check of
// their amount boxes.
#pragma once

#include <cstdint>

#include "app/transactions/LFormProblem.h"
#include "datastore/LSQLDatabase.h"

class LProfile;

// Investment type codes (Investments.InvestmentType,
// ScheduledInvestments.ActionType).
constexpr int kInvestmentBuy = 0;
constexpr int kInvestmentSell = 1;
constexpr int kInvestmentDividend = 2;
constexpr int kInvestmentIncome = 3;
constexpr int kInvestmentMiscExpense = 4;
constexpr int kInvestmentDeposit = 5;
constexpr int kInvestmentWithdraw = 6;
constexpr int kInvestmentTypeCount = 7;

// "Buy", "Sell", "Dividend", "Income", "Misc Expense", "Deposit",
// "Withdraw" for the codes 0 to 6; the empty text for any other code.
const char* InvestmentTypeName(int type);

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

// The amounts as typed, made ready for storing: a total of 0 becomes price
// x shares + commission, then the type's signs are turned (always on the
// final total, however it was had). False, amounts unchanged, when the
// total would reach the money limit.
bool PrepareInvestmentAmounts(int type, LInvestmentAmounts& amounts);

// The key of the live security of that name (blanks trimmed), created with
// an empty symbol and the price when there is none; *created tells whether
// it was. 0 when the trimmed name is empty or the security could not be
// written.
int FindOrCreateSecurity(LDataStore* store, const char* name, int64_t price, bool* created);

// The check of an amount box of the investment forms (prices, commission,
// total): an empty box passes (it reads as 0); a negative value (read as a
// whole number, or as the amount it parses to) is refused with the negative
// message, a text that is no amount of the regional options (letters, a
// misplaced thousands symbol) with the invalid one, both at the control.
LFormResult CheckAmountBox(const LProfile& profile, const char* text, int control,
                           const char* negative, const char* invalid, LFormProblem* problem);
