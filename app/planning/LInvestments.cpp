// Investment type names, the fields each type uses, the checks of the
// amount boxes, stored signs and totals, and securities by name.
#include "app/planning/LInvestments.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "datastore/LSecuritiesTable.h"
#include "datastore/LDocument.h"
#include "foundation/LLocaleFormat.h"

namespace {

// InvestmentTypeName indexes this table by the type code, so the names must stand in the order of
// the codes 0 to 6.
constexpr const char* kInvestmentTypeNames[kInvestmentTypeCount] = {"Buy",          "Sell",    "Dividend", "Income",
                                                                    "Misc Expense", "Deposit", "Withdraw"};

// Subtracting as unsigned is defined for every value, where a plain minus would overflow on
// INT64_MIN; that one value comes back unchanged.
int64_t Negate(int64_t value) { return static_cast<int64_t>(0 - static_cast<uint64_t>(value)); }

}  // namespace

const char* InvestmentTypeName(int type) {
  return type >= 0 && type < kInvestmentTypeCount ? kInvestmentTypeNames[type] : "";
}

bool InvestmentFieldUsed(int type, LInvestmentField field) {
  switch (field) {
    case kInvestmentShares:
      // Leans on the order of the codes: Buy, Sell and Dividend come before Income. A new type
      // placed among them changes this answer and the price rule below.
      return type < kInvestmentIncome;
    case kInvestmentPrice:
      return type < kInvestmentDividend;
    case kInvestmentCommission:
      return type != kInvestmentDividend;
    case kInvestmentTotal:
      return true;
  }
  return true;
}

LFormResult CheckInvestmentShares(const char* text, int control, int* shares, LFormProblem* problem) {
  *shares = 0;
  char trimmed[kShortTextSize];
  CopyStringBounded(trimmed, text, sizeof trimmed);
  TrimBlanks(trimmed);
  // Tested before the digit loop, because the loop would also refuse the minus sign of "-5", but
  // with the message about numbers only.
  if (ParseInt64(trimmed) < 0) return problem->Set(control, "Number of Shares should be positive.");
  for (const char* c = trimmed; *c; ++c)
    if (!std::isdigit(static_cast<unsigned char>(*c)))
      return problem->Set(control, "Please enter only numbers for shares.");
  // Ten digits always fit in 64 bits, so the length test keeps the parse below in range.
  // "2147483648" has ten digits and is refused by INT_MAX instead. Leading zeros count towards the
  // length.
  if (std::strlen(trimmed) > 10 || ParseInt64(trimmed) > INT_MAX)
    return problem->Set(control, "Please enter a smaller number of shares.");
  *shares = static_cast<int>(ParseInt64(trimmed));
  return kFormSaved;
}

LFormResult CheckAmountBox(const LProfile& profile, const char* text, int control, const char* negative,
                           const char* invalid, int64_t* amount, LFormProblem* problem) {
  *amount = 0;
  char trimmed[kShortTextSize];
  CopyStringBounded(trimmed, text, sizeof trimmed);
  TrimBlanks(trimmed);
  if (!trimmed[0]) return kFormSaved;
  const bool readable = profile.IsValidAmount(trimmed);
  // Two tests for one sign: in "-0.50" the whole part is 0, so only ParseMoney sees that it is
  // negative, while the first test also catches negative text that is not a valid amount.
  // ParseMoney is asked only about readable text.
  if (ParseInt64(trimmed) < 0 || (readable && ParseMoney(profile, trimmed) < 0)) return problem->Set(control, negative);
  if (!readable) return problem->Set(control, invalid);
  *amount = ParseMoney(profile, trimmed);
  return kFormSaved;
}

LFormResult CheckInvestmentAmountBox(const LProfile& profile, LInvestmentField field, const char* text, int control,
                                     int64_t* amount, LFormProblem* problem) {
  // The messages of the price, commission and total boxes.
  static constexpr const char* kNegative[] = {"", "Price Paid for Share should be positive.",
                                              "Commission should be positive.", "Total Cost should be positive."};
  static constexpr const char* kInvalid[] = {"", "Please enter a valid price paid.",
                                             "Please enter a valid commission price.",
                                             "Please enter a valid total cost."};
  // The field is the index into both message tables. Entry 0, the shares field, is empty there
  // because shares go through CheckInvestmentShares.
  return CheckAmountBox(profile, text, control, kNegative[field], kInvalid[field], amount, problem);
}

void TurnInvestmentSigns(int type, LInvestmentAmounts& amounts) {
  switch (type) {
    case kInvestmentBuy:
    case kInvestmentMiscExpense:
    case kInvestmentWithdraw:
      amounts.nPrice = Negate(amounts.nPrice);
      amounts.nTotal = Negate(amounts.nTotal);
      break;
    case kInvestmentSell:
      amounts.nShares = static_cast<int>(Negate(amounts.nShares));
      break;
    case kInvestmentDividend:
      amounts.nTotal = Negate(amounts.nTotal);
      break;
    default:
      break;
  }
}

bool PrepareInvestmentAmounts(int type, LInvestmentAmounts& amounts) {
  // Worked out on a copy, so that a refusal leaves the caller's amounts as typed.
  LInvestmentAmounts ready = amounts;
  // Only a total of 0 is worked out; a total the user typed stands even when it differs from price
  // times shares.
  if (ready.nTotal == 0 && !WorkOutInvestmentTotal(type, ready.nPrice, ready.nShares, ready.nCommission, &ready.nTotal))
    return false;
  if (ready.nTotal >= kMoneyLimit || ready.nTotal <= -kMoneyLimit) return false;
  // Turned last, so the total is worked out from unsigned amounts. A Buy with price 1000 and total
  // 5000 leaves here as -1000 and -5000, its shares unchanged.
  TurnInvestmentSigns(type, ready);
  amounts = ready;
  return true;
}

int FindOrCreateSecurity(LDataStore* store, const char* name, int64_t price, bool* created) {
  *created = false;
  char trimmed[kShortTextSize];
  CopyStringBounded(trimmed, name, sizeof trimmed);
  TrimBlanks(trimmed);
  if (!trimmed[0]) return 0;
  LSecuritiesTable securities(store);
  // A security found by name is returned as it is; the price is used only when a new one is added.
  if (const int key = securities.FindIdByName(trimmed)) return key;
  char key[kShortTextSize];
  if (!securities.AddSecurity(key, trimmed, "", price)) return 0;
  *created = true;
  return static_cast<int>(ParseInt64(key));
}
