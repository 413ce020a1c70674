// Investment type names, stored signs and totals, and securities by name.
#include "app/planning/LInvestments.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "datastore/LAppTables.h"
#include "foundation/LLocaleFormat.h"

namespace {

constexpr const char* kInvestmentTypeNames[kInvestmentTypeCount] = {
    "Buy", "Sell", "Dividend", "Income", "Misc Expense", "Deposit", "Withdraw"};

int64_t Negate(int64_t value) { return static_cast<int64_t>(0 - static_cast<uint64_t>(value)); }

// Whether every thousands symbol of the whole part stands between groups of
// three digits (the first group one to three digits): "1,250.00" does,
// "12,50" does not.
bool HasGroupsOfThree(const LRegionalOptions& options, const char* text) {
  const char* thousands = options.szThousandsSymbol;
  const char* decimal = options.szDecimalSymbol;
  const size_t thousandsLength = std::strlen(thousands), decimalLength = std::strlen(decimal);
  if (thousandsLength == 0) return true;
  int digits = 0;
  bool grouped = false;
  for (const char* p = text; *p;) {
    if (decimalLength && std::strncmp(p, decimal, decimalLength) == 0) break;
    if (std::strncmp(p, thousands, thousandsLength) == 0) {
      if (grouped ? digits != 3 : (digits < 1 || digits > 3)) return false;
      grouped = true;
      digits = 0;
      p += thousandsLength;
      continue;
    }
    if (std::isdigit(static_cast<unsigned char>(*p))) ++digits;
    ++p;
  }
  return !grouped || digits == 3;
}

}  // namespace

const char* InvestmentTypeName(int type) {
  return type >= 0 && type < kInvestmentTypeCount ? kInvestmentTypeNames[type] : "";
}

bool InvestmentFieldUsed(int type, LInvestmentField field) {
  switch (field) {
    case kInvestmentShares:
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
  if (ParseInt64(trimmed) < 0) return problem->Set(control, "Number of Shares should be positive.");
  for (const char* c = trimmed; *c; ++c)
    if (!std::isdigit(static_cast<unsigned char>(*c)))
      return problem->Set(control, "Please enter only numbers for shares.");
  if (std::strlen(trimmed) > 10 || ParseInt64(trimmed) > INT_MAX)
    return problem->Set(control, "Please enter a smaller number of shares.");
  *shares = static_cast<int>(ParseInt64(trimmed));
  return kFormSaved;
}

LFormResult CheckInvestmentAmountBox(const LProfile& profile, LInvestmentField field, const char* text,
                                     int control, int64_t* amount, LFormProblem* problem) {
  // The messages of the price, commission and total boxes.
  static constexpr const char* kNegative[] = {"", "Price Paid for Share should be positive.",
                                              "Commission should be positive.", "Total Cost should be positive."};
  static constexpr const char* kInvalid[] = {"", "Please enter a valid price paid.",
                                             "Please enter a valid commission price.",
                                             "Please enter a valid total cost."};
  const char* negative = kNegative[field];
  const char* invalid = kInvalid[field];
  *amount = 0;
  char trimmed[kShortTextSize];
  CopyStringBounded(trimmed, text, sizeof trimmed);
  TrimBlanks(trimmed);
  if (!trimmed[0]) return kFormSaved;
  const bool readable = profile.IsValidAmount(trimmed);
  if (ParseInt64(trimmed) < 0 || (readable && ParseMoney(profile, trimmed) < 0))
    return problem->Set(control, negative);
  if (!readable || !HasGroupsOfThree(profile, trimmed)) return problem->Set(control, invalid);
  *amount = ParseMoney(profile, trimmed);
  return kFormSaved;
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
  LInvestmentAmounts ready = amounts;
  if (ready.nTotal == 0) {
    int64_t cost = 0;
    if (__builtin_mul_overflow(ready.nPrice, static_cast<int64_t>(ready.nShares), &cost) ||
        __builtin_add_overflow(cost, ready.nCommission, &ready.nTotal))
      return false;
  }
  if (ready.nTotal >= kMoneyLimit || ready.nTotal <= -kMoneyLimit) return false;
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
  if (const int key = securities.FindIdByName(trimmed)) return key;
  char key[kShortTextSize];
  if (!securities.AddSecurity(key, trimmed, "", price)) return 0;
  *created = true;
  return static_cast<int>(ParseInt64(key));
}
