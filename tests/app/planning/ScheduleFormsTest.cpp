// The OK rules of the two schedule dialogs: every refusal in the dialogs'
// order, the values written, and writes that fail as a whole.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/planning/LInvestments.h"
#include "app/planning/LScheduleForms.h"
#include "app/transactions/LTransactionCodes.h"
#include "datastore/LAppTables.h"
#include "tests/app/planning/PlanningTestUtil.h"

namespace {

// Shared by the count and the unit of both dialogs, so the message can't tell which field was
// refused. The control number does: 124 or 125 for transactions, 126 or 127 for investments.
constexpr const char* kCountMessage = "Please enter a whole number from 1 to 999 for the period.";
// The limit itself is refused: 100000000000.00 fails, and so does the same amount with a minus
// sign. The investment dialog gives this message for a total it works out too.
constexpr const char* kLimitMessage = "The amount must be less than $100,000,000,000.00.";

// The bound is a constant and not taken from the field, so pass only fields that hold at least
// kShortTextSize characters.
void Set(char* field, const char* text) { CopyStringBounded(field, text, kShortTextSize); }

// The two form builders give input that saves as it stands, so a test changes just what it is
// about. The two dump methods turn a table into text, one row per line with "|" between the
// columns, and an empty string means no rows.
class ScheduleForms : public pwtest::PlanningBook {
 protected:
  // A purchase of 12.34 from the checking account, weekly from 2024-06-15.
  static LScheduledTransactionForm PurchaseForm() {
    // The party is left unset. The refusal test and most of the saves fill it in, while the
    // deposit is saved without one.
    LScheduledTransactionForm form;
    form.nAccount = 1;
    form.nType = kTransactionPurchase;
    Set(form.szAmountText, "12.34");
    Set(form.szNextDate, "2024-06-15");
    form.bEvery = true;
    Set(form.szCountText, "1");
    form.nUnit = 1;
    return form;
  }
  // A buy of 10 shares at 25.00 with 5.00 commission, monthly on the 15th.
  static LScheduledInvestmentForm BuyForm() {
    // The total stays empty, so saving works it out from shares, price and commission. The count
    // and unit aren't set either: this schedule goes by the day of the month, and that day has to
    // agree with the next date.
    LScheduledInvestmentForm form;
    form.nAccount = 60;
    form.nAction = kInvestmentBuy;
    Set(form.szSharesText, "10");
    Set(form.szPriceText, "25.00");
    Set(form.szCommissionText, "5.00");
    form.nSecurityItem = 3;
    Set(form.szNextDate, "2024-06-15");
    Set(form.szDayText, "15");
    return form;
  }
  // Deleted is a column here and not a filter, so a soft-deleted schedule still shows up. The
  // order by key lets the expected text list the rows as they were saved.
  std::string Schedules() {
    return Query(
        "SELECT Account, Amount, PayAccount, ReferencedAccount, Category, TaxDeductible, "
        "TransactionType, NextTransactionDate, EndTransactionDate, TimePeriod, TimePeriodType, "
        "NumberOfRecurringTransactionsLeft, Reminders, SplitTransaction, Deleted FROM "
        "ScheduledTransactions ORDER BY ID");
  }
  std::string InvestmentSchedules() {
    return Query(
        "SELECT Account, ActionType, SecurityAccount, Shares, PricePaid, Commission, Cost, "
        "ReferencedAccount, NextTransactionDate, EndTransactionDate, TimePeriod, TimePeriodType, "
        "Reminders, SplitTransaction, Deleted FROM ScheduledInvestments ORDER BY ID");
  }
};

TEST_F(ScheduleForms, TransactionRefusals) {
  // A second account exists, so a transfer could succeed. The two transfer cases are refused for
  // the name they give, not for want of a target.
  Query(
      "INSERT INTO Accounts (ID, AcctName, AcctType, Deleted) VALUES (60, 'Savings ''60''', 2, "
      "0)");
  // Each case starts from a form that would save and breaks one rule, so the expected control and
  // message belong to that rule.
  const struct {
    const char* what;
    std::function<void(LScheduledTransactionForm&)> change;
    int control;
    const char* message;
  } kCases[] = {
      {"transfer to nothing",
       [](auto& f) {
         f.nType = kTransactionTransfer;
         Set(f.szPartyText, "Nowhere");
       },
       106, "Select a valid account for this transfer."},
      {"transfer to itself",
       [](auto& f) {
         // The name is that of the form's own account with spaces around it. The refusal is the
         // same as for an unknown name.
         f.nType = kTransactionTransfer;
         Set(f.szPartyText, " Checking Account ");
       },
       106, "Select a valid account for this transfer."},
      {"no amount", [](auto& f) { Set(f.szAmountText, "twelve"); }, 108, "Please enter a valid transaction amount."},
      {"too much", [](auto& f) { Set(f.szAmountText, "100000000000.00"); }, 108, kLimitMessage},
      {"too much, negative", [](auto& f) { Set(f.szAmountText, "-100000000000"); }, 108, kLimitMessage},
      {"sub-category alone",
       [](auto& f) {
         Set(f.szCategoryText, "Not categorized");
         Set(f.szSubCategoryText, "Fuel");
       },
       110, "Please provide a valid name for Category."},
      {"end before next",
       [](auto& f) {
         // One day before the next date of 2024-06-15. An end on the next date itself is accepted,
         // as TransactionValuesWritten shows.
         f.bNoEndDate = false;
         Set(f.szEndDate, "2024-06-14");
       },
       116, "End date must be after next date."},
      {"count 0", [](auto& f) { Set(f.szCountText, "0"); }, 124, kCountMessage},
      {"count -1", [](auto& f) { Set(f.szCountText, "-1"); }, 124, kCountMessage},
      {"count letters", [](auto& f) { Set(f.szCountText, "two"); }, 124, kCountMessage},
      {"count empty", [](auto& f) { Set(f.szCountText, ""); }, 124, kCountMessage},
      {"count 1000", [](auto& f) { Set(f.szCountText, "1000"); }, 124, kCountMessage},
      {"count 1.5", [](auto& f) { Set(f.szCountText, "1.5"); }, 124, kCountMessage},
      {"count 2x", [](auto& f) { Set(f.szCountText, "2x"); }, 124, kCountMessage},
      {"unit 3", [](auto& f) { f.nUnit = 3; }, 125, kCountMessage},
      {"day of another date",
       [](auto& f) {
         // May has a 31st, so the 30th can't stand in for day 31. With 2024-05-31 the same day is
         // accepted in TransactionValuesWritten.
         f.bEvery = false;
         Set(f.szDayText, "31");
         Set(f.szNextDate, "2024-05-30");
       },
       114, "Next Date should be the same as Schedule day of month."},
  };
  for (const auto& c : kCases) {
    // A fresh form for each case keeps one case's change from reaching the next.
    LScheduledTransactionForm form = PurchaseForm();
    // Set before the case's change, so that the transfer cases can replace it. For the others it
    // is a payee that a save would create, which gives the count of payees at the end its meaning.
    Set(form.szPartyText, "New Payee");
    c.change(form);
    LFormProblem problem;
    EXPECT_EQ(SaveScheduledTransactionForm(&profile_, form, &problem), kFormInvalid) << c.what;
    EXPECT_EQ(problem.nControl, c.control) << c.what;
    EXPECT_STREQ(problem.szMessage, c.message) << c.what;
  }
  // Nothing was written, the typed payee not either.
  EXPECT_EQ(Schedules(), "");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM PayAccounts"), "0");
}

TEST_F(ScheduleForms, TransactionValuesWritten) {
  // Transaction 900 is the split source named by the purchase below. The account's name holds
  // quotes, doubled here for SQL, so that finding it by name is tested with them.
  Query(
      "INSERT INTO Accounts (ID, AcctName, AcctType, Deleted) VALUES (60, 'Savings ''60''', 2, "
      "0); INSERT INTO Transactions (ID, Account, Amount, TransactionDate, Deleted, "
      "SplitTransaction) VALUES (900, 1, -1234, '2024-01-01', 0, 1)");
  LFormProblem problem;
  // A purchase to a typed new payee: stored negative, the payee created
  // with the category as its default; " 12 " days; the end date on the
  // next date is allowed; made from a split transaction.
  LScheduledTransactionForm purchase = PurchaseForm();
  // The outer spaces are dropped and the apostrophe has to reach the table intact.
  Set(purchase.szPartyText, "  Joe's Garage ");
  // With both chosen, the sub-category wins: 8 is stored for the schedule and the payee, not 7.
  // The transfer below has no sub-category and stores 7.
  purchase.nCategoryItem = 7;
  purchase.nSubCategoryItem = 8;
  Set(purchase.szCountText, " 12 ");
  purchase.nUnit = 0;
  purchase.bNoEndDate = false;
  Set(purchase.szEndDate, "2024-06-15");
  purchase.bReminders = true;
  Set(purchase.szSourceKey, "900");
  ASSERT_EQ(SaveScheduledTransactionForm(&profile_, purchase, &problem), kFormSaved) << problem.szMessage;
  EXPECT_EQ(Query("SELECT ID, PayName, Category FROM PayAccounts"), "1|Joe's Garage|8");
  // A deposit typed negative stays negative; monthly on day 31.
  LScheduledTransactionForm deposit = PurchaseForm();
  deposit.nType = kTransactionDeposit;
  Set(deposit.szAmountText, "-5.00");
  deposit.bEvery = false;
  Set(deposit.szDayText, "31");
  Set(deposit.szNextDate, "2024-05-31");
  ASSERT_EQ(SaveScheduledTransactionForm(&profile_, deposit, &problem), kFormSaved) << problem.szMessage;
  // A transfer by the other account's name leaves the payees alone.
  LScheduledTransactionForm transfer = PurchaseForm();
  transfer.nType = kTransactionTransfer;
  Set(transfer.szPartyText, "Savings '60'");
  transfer.nCategoryItem = 7;
  ASSERT_EQ(SaveScheduledTransactionForm(&profile_, transfer, &problem), kFormSaved) << problem.szMessage;
  // Amounts are in cents, so 12.34 becomes -1234. Every 12 days is stored as 12|0, day 31 of the
  // month as 31|3 and each week as 1|1. The transfer has 0 as its payee and 60 as its referenced
  // account.
  EXPECT_EQ(Schedules(),
            "1|-1234|1|0|8|0|4|2024-06-15|2024-06-15|12|0|0|1|900|0\n"
            "1|-500|0|0|0|0|0|2024-05-31||31|3|0|0|0|0\n"
            "1|-1234|0|60|7|0|5|2024-06-15||1|1|0|0|0|0");
  // The category is still 8, so the transfer's 7 did not replace the payee's default.
  EXPECT_EQ(Query("SELECT COUNT(*), MAX(Category) FROM PayAccounts"), "1|8");

  // Editing: the schedule is rewritten and no longer split; a schedule that
  // is gone fails without a refusal and keeps nothing (the payee neither).
  LScheduledTransactionForm edit = PurchaseForm();
  // A schedule key makes the save rewrite that row instead of adding one. No source key is set,
  // which is why the row's split value goes from 900 to 0.
  Set(edit.szScheduleKey, "1");
  Set(edit.szAmountText, "1.00");
  edit.nPartyItem = 1;
  ASSERT_EQ(SaveScheduledTransactionForm(&profile_, edit, &problem), kFormSaved) << problem.szMessage;
  EXPECT_EQ(Query("SELECT Amount, PayAccount, SplitTransaction FROM ScheduledTransactions WHERE "
                  "ID = 1"),
            "-100|1|0");
  Query("UPDATE ScheduledTransactions SET Deleted = 1 WHERE ID = 2");
  // Taken after the row is marked deleted, so any later difference comes from the failed save. The
  // dump covers the whole database, and a leftover payee would show in it.
  const std::string before = Query(".dump");
  Set(edit.szScheduleKey, "2");
  // With no list item chosen, the typed name counts, so this save has a new payee to create as
  // well as a schedule to rewrite.
  edit.nPartyItem = -1;
  Set(edit.szPartyText, "Brand New");
  EXPECT_EQ(SaveScheduledTransactionForm(&profile_, edit, &problem), kFormNotWritten);
  // No field is at fault, so no control is named. This sets a failed write apart from a refusal.
  EXPECT_EQ(problem.nControl, 0);
  EXPECT_EQ(Query(".dump"), before);
}

TEST_F(ScheduleForms, InvestmentRefusals) {
  // The signs are tested where they are easy to miss: -0.50 has a whole part of 0, and "$-5" has
  // its minus after the symbol. Both must be refused as negative, not as unreadable.
  const struct {
    const char* what;
    std::function<void(LScheduledInvestmentForm&)> change;
    int control;
    const char* message;
  } kCases[] = {
      {"negative shares", [](auto& f) { Set(f.szSharesText, "-3"); }, 106, "Number of Shares should be positive."},
      {"part shares", [](auto& f) { Set(f.szSharesText, "1.5"); }, 106, "Please enter only numbers for shares."},
      {"too many shares", [](auto& f) { Set(f.szSharesText, "3000000000"); }, 106,
       "Please enter a smaller number of shares."},
      {"negative price", [](auto& f) { Set(f.szPriceText, "-1.00"); }, 108, "Price Paid for Share should be positive."},
      {"negative price below one", [](auto& f) { Set(f.szPriceText, "-0.50"); }, 108,
       "Price Paid for Share should be positive."},
      {"no price", [](auto& f) { Set(f.szPriceText, "a lot"); }, 108, "Please enter a valid price paid."},
      {"negative commission", [](auto& f) { Set(f.szCommissionText, "-2"); }, 110, "Commission should be positive."},
      {"no commission", [](auto& f) { Set(f.szCommissionText, "1..2"); }, 110,
       "Please enter a valid commission price."},
      {"negative total", [](auto& f) { Set(f.szTotalText, "-5"); }, 112, "Total Cost should be positive."},
      {"negative total after the symbol", [](auto& f) { Set(f.szTotalText, "$-5"); }, 112,
       "Total Cost should be positive."},
      {"no total", [](auto& f) { Set(f.szTotalText, "x"); }, 112, "Please enter a valid total cost."},
      {"total too large",
       [](auto& f) {
         // Each value passes its own check, but the product is about 2 x 10^19 cents, more than a
         // signed 64-bit integer holds (about 9.2 x 10^18). The limit has to catch it without
         // relying on a wrapped result.
         Set(f.szSharesText, "2000000000");
         Set(f.szPriceText, "99999999.99");
       },
       112, kLimitMessage},
      {"end before next",
       [](auto& f) {
         f.bNoEndDate = false;
         Set(f.szEndDate, "2024-06-01");
       },
       118, "End date must be after next date."},
      {"day of another date", [](auto& f) { Set(f.szDayText, "16"); }, 116,
       "Next Date should be the same as Schedule day of month."},
      {"count 0",
       [](auto& f) {
         // BuyForm goes by the day of the month and saves without a count, so the period must be
         // switched on for the count to be checked.
         f.bEvery = true;
         Set(f.szCountText, "0");
       },
       126, kCountMessage},
      {"unit -1",
       [](auto& f) {
         f.bEvery = true;
         // A valid count, so that the refusal falls on the unit, control 127, and not on the
         // count, 126.
         Set(f.szCountText, "3");
         f.nUnit = -1;
       },
       127, kCountMessage},
  };
  for (const auto& c : kCases) {
    LScheduledInvestmentForm form = BuyForm();
    c.change(form);
    LFormProblem problem;
    EXPECT_EQ(SaveScheduledInvestmentForm(&profile_, form, &problem), kFormInvalid) << c.what;
    EXPECT_EQ(problem.nControl, c.control) << c.what;
    EXPECT_STREQ(problem.szMessage, c.message) << c.what;
  }
  EXPECT_EQ(InvestmentSchedules(), "");
}

TEST_F(ScheduleForms, InvestmentValuesWritten) {
  LFormProblem problem;
  // A buy with an empty total: price x shares + commission, negated.
  ASSERT_EQ(SaveScheduledInvestmentForm(&profile_, BuyForm(), &problem), kFormSaved) << problem.szMessage;
  // A sell of 10 shares; a dividend typed and one worked out; empty shares.
  LScheduledInvestmentForm sell = BuyForm();
  sell.nAction = kInvestmentSell;
  // A typed total is kept as it is: 30000 is stored, though 10 x 25.00 less the commission would
  // give 245.00.
  Set(sell.szTotalText, "300.00");
  LScheduledInvestmentForm typed = BuyForm();
  typed.nAction = kInvestmentDividend;
  Set(typed.szPriceText, "");
  Set(typed.szCommissionText, "");
  Set(typed.szTotalText, "40.00");
  // The copy carries over the dividend action and the empty price. With no shares and no total,
  // the commission alone makes the cost: 0 x 0 + 4000, stored as -4000.
  LScheduledInvestmentForm computed = typed;
  Set(computed.szSharesText, "");
  Set(computed.szTotalText, "");
  Set(computed.szCommissionText, "40.00");
  computed.bEvery = true;
  Set(computed.szCountText, "3");
  computed.nUnit = 2;
  computed.bNoEndDate = false;
  Set(computed.szEndDate, "2025-06-15");
  computed.nSecurityItem = -1;
  // The order matters: after the buy these get keys 2, 3 and 4, and the edit below counts on key 2
  // being the sell.
  for (const auto* form : {&sell, &typed, &computed})
    ASSERT_EQ(SaveScheduledInvestmentForm(&profile_, *form, &problem), kFormSaved) << problem.szMessage;
  // The buy costs 10 x 2500 + 500 = 25500, stored negative like its price. The sell turns the
  // signs round, with -10 shares and a positive price and cost, while the commission stays
  // positive in both. No chosen security is stored as 0.
  EXPECT_EQ(InvestmentSchedules(),
            "60|0|3|10|-2500|500|-25500|0|2024-06-15||15|3|0|0|0\n"
            "60|1|3|-10|2500|500|30000|0|2024-06-15||15|3|0|0|0\n"
            "60|2|3|10|0|0|-4000|0|2024-06-15||15|3|0|0|0\n"
            "60|2|0|0|0|4000|-4000|0|2024-06-15|2025-06-15|3|2|0|0|0");

  LScheduledInvestmentForm edit = BuyForm();
  Set(edit.szScheduleKey, "2");
  Set(edit.szSharesText, "4");
  ASSERT_EQ(SaveScheduledInvestmentForm(&profile_, edit, &problem), kFormSaved);
  // The sell has become a buy, and its typed total is gone: 4 x 2500 + 500 = 10500, negated.
  EXPECT_EQ(Query("SELECT ActionType, Shares, Cost FROM ScheduledInvestments WHERE ID = 2"), "0|4|-10500");
  // Four schedules exist, so key 9 matches no row and the save must report a failed write instead
  // of adding one.
  Set(edit.szScheduleKey, "9");
  EXPECT_EQ(SaveScheduledInvestmentForm(&profile_, edit, &problem), kFormNotWritten);
  EXPECT_EQ(problem.nControl, 0);
}

TEST(PeriodCount, WholeNumbersFromOneTo999) {
  // A count of 0 marks a text that must be refused, which works because 0 is itself out of range.
  // Spaces around the digits and leading zeros are accepted; a sign, a point, an exponent, a hex
  // prefix or a space between digits is not.
  const struct {
    const char* text;
    int count;
  } kTexts[] = {{"1", 1},  {"999", 999}, {" 7 ", 7}, {"007", 7}, {"0", 0},    {"1000", 0}, {"", 0},
                {"-1", 0}, {"+2", 0},    {"1.0", 0}, {"1e2", 0}, {"0x10", 0}, {"2 3", 0},  {"  ", 0}};
  for (const auto& t : kTexts) {
    int count = 0;
    EXPECT_EQ(ReadPeriodCount(t.text, &count), t.count != 0) << t.text;
    EXPECT_EQ(count, t.count) << t.text;
  }
}

}  // namespace
