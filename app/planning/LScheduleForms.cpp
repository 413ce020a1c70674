// The OK rules of the schedule dialogs over their form values.
#include "app/planning/LScheduleForms.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "app/planning/LInvestments.h"
#include "app/planning/LSchedules.h"
#include "app/transactions/LPayees.h"
#include "app/transactions/LTransactionCodes.h"
#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"

namespace {

constexpr const char* kNotCategorized = "Not categorized";
constexpr const char* kPeriodCountMessage = "Please enter a whole number from 1 to 999 for the period.";

// The controls of the date and period part of a schedule dialog.
struct LPeriodControls {
  // Both save functions fill this struct by position, as in {114, 116, 124, 125}, so the order of
  // the fields must not change.
  int nNextDate;
  int nEndDate;
  int nCount;
  int nUnit;
};

// The dates and period the form holds.
struct LSchedulePeriod {
  char szNextDate[kShortTextSize] = {};
  // Stays empty when the schedule has no end date.
  char szEndDate[kShortTextSize] = {};
  // The number of units between dates or, for kPeriodDayOfMonth, the day of the month itself.
  int nCount = 0;
  int nType = 0;
};

// The limit is shown in the user's own money format. The control is passed in because each dialog
// has its amount box elsewhere.
LFormResult RefuseAmountLimit(const LProfile& profile, LFormProblem* problem, int control) {
  char limit[kShortTextSize];
  FormatMoney(profile, kMoneyLimit, limit, "", false);
  char message[kShortTextSize];
  SNPrintf(message, sizeof message, "The amount must be less than %s.", limit);
  return problem->Set(control, message);
}

void Trimmed(const char* text, char out[kShortTextSize]) {
  CopyStringBounded(out, text, kShortTextSize);
  TrimBlanks(out);
}

// Next date, end date and period, in the dialogs' order: the end date not
// before the next date, then the period ("Every" count and unit, or the
// day of the month, which must be the next date's day). kFormSaved when
// they pass.
LFormResult ReadPeriod(const char* nextDate, bool noEndDate, const char* endDate, bool every, const char* countText,
                       int unit, const char* dayText, const LPeriodControls& controls, LSchedulePeriod* period,
                       LFormProblem* problem) {
  time_t next = 0, end = 0;
  if (!ReadScheduleDate(nextDate, &next)) return problem->Set(controls.nNextDate, "Please choose a valid next date.");
  FormatDate(next, period->szNextDate);
  if (!noEndDate) {
    // An end on the next date itself passes, one day earlier does not. A date that cannot be read
    // gets the same message.
    if (!ReadScheduleDate(endDate, &end) || end < next)
      return problem->Set(controls.nEndDate, "End date must be after next date.");
    FormatDate(end, period->szEndDate);
  }
  if (every) {
    if (!ReadPeriodCount(countText, &period->nCount)) return problem->Set(controls.nCount, kPeriodCountMessage);
    // Relies on the unit codes running without a gap from kPeriodDays to kPeriodMonths.
    if (unit < kPeriodDays || unit > kPeriodMonths) return problem->Set(controls.nUnit, kPeriodCountMessage);
    period->nType = unit;
    return kFormSaved;
  }
  const int day = static_cast<int>(ParseInt64(dayText));
  struct tm local {};
  // The day is compared in local time: with a next date on the 14th, a schedule day of 15 is
  // refused at the date control. A failed conversion is refused as well.
  if (day < 1 || day > 31 || !localtime_r(&next, &local) || local.tm_mday != day)
    return problem->Set(controls.nNextDate, "Next Date should be the same as Schedule day of month.");
  period->nCount = day;
  period->nType = kPeriodDayOfMonth;
  return kFormSaved;
}

// The stored timing of the period read, with no occurrence count and no
// split lines; it points into the period.
LScheduleTiming TimingOf(const LSchedulePeriod& period, bool reminders) {
  // The two dates are pointers, so the period must stay alive until the schedule is written; both
  // callers keep it as a local variable for that.
  return {.szNextDate = period.szNextDate,
          .szEndDate = period.szEndDate,
          .nOccurrencesLeft = 0,
          .bReminders = reminders,
          .nPeriodCount = period.nCount,
          .nPeriodType = period.nType,
          .nSplitKey = 0};
}

int KeyNumber(const char* key) {
  const int64_t n = ParseInt64(key);
  // Anything that is not a positive int becomes 0, which the callers read as no record, so a large
  // key is never cut down to a wrong one.
  return n > 0 && n <= INT_MAX ? static_cast<int>(n) : 0;
}

}  // namespace

bool ReadPeriodCount(const char* text, int* count) {
  char trimmed[kShortTextSize];
  Trimmed(text, trimmed);
  const size_t length = std::strlen(trimmed);
  // The length is tested on the text, not the value: "007" gives 7, while "0012" is refused.
  if (length == 0 || length > 3) return false;
  for (size_t i = 0; i < length; ++i)
    if (!std::isdigit(static_cast<unsigned char>(trimmed[i]))) return false;
  const int value = static_cast<int>(ParseInt64(trimmed));
  // "0" and "000" get through the digit test and stop here. The caller's count is written only on
  // success.
  if (value < 1 || value > kMaxPeriodCount) return false;
  *count = value;
  return true;
}

LFormResult SaveScheduledTransactionForm(LProfile* profile, const LScheduledTransactionForm& form,
                                         LFormProblem* problem) {
  *problem = LFormProblem();
  LDataStore* store = profile->pStore;
  const bool transfer = form.nType == kTransactionTransfer;
  char party[kShortTextSize], amountText[kShortTextSize];
  Trimmed(form.szPartyText, party);

  // The payee, or the account a transfer goes to.
  int payee = 0, target = 0;
  bool newPayee = false;
  if (transfer) {
    target = form.nPartyItem;
    // A negative item means the user typed a name instead of picking from the list, so the account
    // is looked up by that name.
    if (target < 0) {
      char key[kShortTextSize];
      LAccountsTable accounts(store);
      accounts.FindIdByName(party, key);
      target = KeyNumber(key);
    }
    // Also stops a transfer from an account to itself.
    if (target <= 0 || target == form.nAccount) return problem->Set(106, "Select a valid account for this transfer.");
  } else if (form.nPartyItem >= 0) {
    payee = form.nPartyItem;
  } else if (party[0]) {
    // A name without a live payee is added below; "Unassigned" means none.
    LPayAccountsTable payees(store);
    // Three outcomes: a positive key is used, 0 means no payee, and a negative result marks the
    // name as new. Nothing is added yet, since a later check may still refuse the form.
    const int found = FindIdByName(payees, party, false);
    payee = found > 0 ? found : 0;
    newPayee = found < 0;
  }

  Trimmed(form.szAmountText, amountText);
  if (!profile->IsValidAmount(amountText)) return problem->Set(108, "Please enter a valid transaction amount.");
  const int64_t amount = ParseMoney(*profile, amountText);
  // Holding the amount inside the limit on both sides also means that the negation below cannot
  // overflow.
  if (amount >= kMoneyLimit || amount <= -kMoneyLimit) return RefuseAmountLimit(*profile, problem, 108);

  char category[kShortTextSize], subCategory[kShortTextSize];
  Trimmed(form.szCategoryText, category);
  Trimmed(form.szSubCategoryText, subCategory);
  // The "Not categorized" entry counts as an empty box, so a subcategory typed beside it is
  // refused.
  const bool categoryGiven = category[0] && std::strcmp(category, kNotCategorized) != 0;
  if (!categoryGiven && subCategory[0]) return problem->Set(110, "Please provide a valid name for Category.");
  // A chosen subcategory wins over its category; 0 remains when neither was picked from its list.
  int categoryKey = form.nSubCategoryItem > 0 ? form.nSubCategoryItem : 0;
  if (categoryKey == 0 && form.nCategoryItem > 0) categoryKey = form.nCategoryItem;
  // 2500 typed for a payment or a transfer is stored as -2500, for a deposit as 2500.
  const int64_t stored = form.nType == kTransactionDeposit ? amount : -amount;

  LSchedulePeriod period;
  // The last of the checks, so a refused form has not yet opened a write transaction.
  if (ReadPeriod(form.szNextDate, form.bNoEndDate, form.szEndDate, form.bEvery, form.szCountText, form.nUnit,
                 form.szDayText, {114, 116, 124, 125}, &period, problem) != kFormSaved)
    return kFormInvalid;

  // The writes: a new payee, the schedule and the payee's default category.
  LSQLWriteTransaction transaction(store);
  if (!transaction.IsActive()) return kFormNotWritten;
  LPayAccountsTable payees(store);
  if (newPayee) {
    char key[kShortTextSize];
    // Added inside the transaction, so a schedule that then cannot be written does not leave a
    // stray payee behind.
    if (!payees.AddPayee(key, party, "", false)) return kFormNotWritten;
    payee = KeyNumber(key);
  }
  LScheduledTransactionsTable schedules(store);
  LScheduledTransactionFields values{.nAccount = form.nAccount,
                                     .nAmount = stored,
                                     .nPayee = payee,
                                     .nTransferAccount = target,
                                     .nCategory = categoryKey,
                                     .nType = form.nType,
                                     .timing = TimingOf(period, form.bReminders)};
  // Only the new-record branch looks at the source transaction; an update passes a split key of 0.
  if (!IsNewRecordKey(form.szScheduleKey)) {
    if (!schedules.UpdateSchedule(form.szScheduleKey, values)) return kFormNotWritten;
  } else {
    LTransactionsTable transactions(store);
    LTransaction source;
    // The key of the source is kept only when that transaction is live and split, so the new
    // schedule can refer to its split lines.
    if (form.szSourceKey[0] && transactions.GetLiveRecord(source, form.szSourceKey) &&
        source.GetBool("SplitTransaction", false))
      values.timing.nSplitKey = KeyNumber(form.szSourceKey);
    char key[kShortTextSize];
    if (!schedules.AddSchedule(key, values)) return kFormNotWritten;
  }
  // The payee takes over the category of this schedule, including 0 when none was chosen. A
  // transfer has no payee to update.
  if (payee != 0 && !transfer) {
    char key[kShortTextSize];
    SNPrintf(key, sizeof key, "%d", payee);
    LTransaction record;
    // A payee that is no longer live is passed over without failing the save.
    if (payees.GetLiveRecord(record, key)) {
      record.SetInt("Category", categoryKey);
      if (!record.Save()) return kFormNotWritten;
    }
  }
  return transaction.Commit() ? kFormSaved : kFormNotWritten;
}

LFormResult SaveScheduledInvestmentForm(LProfile* profile, const LScheduledInvestmentForm& form,
                                        LFormProblem* problem) {
  *problem = LFormProblem();
  LInvestmentAmounts amounts;
  // The chain stops at the first refusal, so the problem describes the topmost wrong box. Each
  // check fills its amount without a sign, as PrepareInvestmentAmounts expects.
  if (CheckInvestmentShares(form.szSharesText, 106, &amounts.nShares, problem) != kFormSaved ||
      CheckInvestmentAmountBox(*profile, kInvestmentPrice, form.szPriceText, 108, &amounts.nPrice, problem) !=
          kFormSaved ||
      CheckInvestmentAmountBox(*profile, kInvestmentCommission, form.szCommissionText, 110, &amounts.nCommission,
                               problem) != kFormSaved ||
      CheckInvestmentAmountBox(*profile, kInvestmentTotal, form.szTotalText, 112, &amounts.nTotal, problem) !=
          kFormSaved)
    return kFormInvalid;
  // From here the amounts carry their stored signs: 10 shares sold are now -10. The limit is
  // reported at the total box even when the total was worked out and not typed.
  if (!PrepareInvestmentAmounts(form.nAction, amounts)) return RefuseAmountLimit(*profile, problem, 112);
  // A negative item, like 0, means that no security is chosen; typed names are not looked up here.
  const int security = form.nSecurityItem > 0 ? form.nSecurityItem : 0;

  LSchedulePeriod period;
  if (ReadPeriod(form.szNextDate, form.bNoEndDate, form.szEndDate, form.bEvery, form.szCountText, form.nUnit,
                 form.szDayText, {116, 118, 126, 127}, &period, problem) != kFormSaved)
    return kFormInvalid;

  // One row is all this form writes, so it opens no write transaction of its own.
  LScheduledInvestmentsTable schedules(profile->pStore);
  LScheduledInvestmentFields values{.nAccount = form.nAccount,
                                    .nShares = amounts.nShares,
                                    .nPricePaid = amounts.nPrice,
                                    .nCommission = amounts.nCommission,
                                    .nCost = amounts.nTotal,
                                    .nSecurity = security,
                                    .nActionType = form.nAction,
                                    .timing = TimingOf(period, form.bReminders)};
  // Receives the new key from AddSchedule and is not needed afterwards.
  char key[kShortTextSize];
  const bool written = !IsNewRecordKey(form.szScheduleKey) ? schedules.UpdateSchedule(form.szScheduleKey, values)
                                                           : schedules.AddSchedule(key, values);
  return written ? kFormSaved : kFormNotWritten;
}
