// Investment type names, stored signs and totals, and securities by name.
#include "app/planning/LInvestments.h"

#include "datastore/LAppTables.h"
#include "datastore/LDocument.h"
#include "foundation/LLocaleFormat.h"

namespace {

constexpr const char* kInvestmentTypeNames[kInvestmentTypeCount] = {
    "Buy", "Sell", "Dividend", "Income", "Misc Expense", "Deposit", "Withdraw"};

int64_t Negate(int64_t value) { return static_cast<int64_t>(0 - static_cast<uint64_t>(value)); }

}  // namespace

const char* InvestmentTypeName(int type) {
  return type >= 0 && type < kInvestmentTypeCount ? kInvestmentTypeNames[type] : "";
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

LFormResult CheckAmountBox(const LProfile& profile, const char* text, int control,
                           const char* negative, const char* invalid, LFormProblem* problem) {
  const bool valid = profile.IsValidAmount(text);
  if (ParseInt64(text) < 0 || (valid && ParseMoney(profile, text) < 0))
    return problem->Set(control, negative);
  if (text[0] && !valid) return problem->Set(control, invalid);
  return kFormSaved;
}
