// Schedule rules: stepping with completion at the end date, the overdue
// test, skipping, and posting one occurrence in one SQL transaction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/planning/LSchedules.h"
#include "app/transactions/LTransactionCodes.h"
#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "tests/app/planning/PlanningTestUtil.h"

namespace {

// Exercises scheduled transactions and investments against a real SQLite store. A schedule is
// added through its table class, then stepped, skipped or posted, and the outcome is read back
// with plain SQL rather than through the same classes. Refusals and failed writes are checked by
// comparing dumps of the whole database, so a single changed row or counter is enough to fail.
// Several expectations name fixed row IDs or count whole tables, so each test depends on starting
// with an empty book.
constexpr int kChecking = 1;
constexpr int kInvestment = 4;

// The helpers build their table objects afresh on each call, so tests share state only through the
// database, not through values kept in an object.
class Schedules : public pwtest::PlanningBook {
 protected:
  // Saves the row without judging it: tests also pass "garbage" as the date or -3 as the count,
  // and the add must still succeed. The refusal is expected later, on stepping.
  std::string AddTransactionSchedule(int account, long long amount, int type, const char* next, int count,
                                     int periodType, const char* end = "", int payee = 0, int transferAccount = 0,
                                     int split = 0) {
    LScheduledTransactionsTable schedules(store());
    char key[kShortTextSize];
    // The occurrences left are always 5, a number the stepping test relies on. Members not named
    // in the braces, such as the category, keep their defaults.
    EXPECT_TRUE(schedules.AddSchedule(key, {.nAccount = account,
                                            .nAmount = amount,
                                            .nPayee = payee,
                                            .nTransferAccount = transferAccount,
                                            .nType = type,
                                            .timing = {.szNextDate = next,
                                                       .szEndDate = end,
                                                       .nOccurrencesLeft = 5,
                                                       .nPeriodCount = count,
                                                       .nPeriodType = periodType,
                                                       .nSplitKey = split}}));
    // The array is copied into the returned string, so the key outlives this local buffer.
    return key;
  }
  std::string Next(const std::string& key) {
    char next[kShortTextSize];
    // The joined SQL is a temporary that lives until the call ends, so c_str() stays valid for it.
    // The key goes in unquoted, as a number.
    QueryFirstText(store(), ("SELECT NextTransactionDate FROM ScheduledTransactions WHERE ID = " + key).c_str(), "",
                   next);
    return next;
  }
  // The dump holds the schema as well as the rows, so a trigger created between two dumps would
  // make them differ.
  std::string Dump() { return Query(".dump"); }
  // Uses a table object with no balance batch opened. A test that needs a batch must build its own
  // and call PostScheduledTransaction directly.
  int Post(const std::string& key, const char* date) {
    LTransactionsTable transactions(store());
    return PostScheduledTransaction(&profile_, transactions, key.c_str(), date);
  }
};

// Each case steps one schedule until it refuses or completes, in zones with
// and without daylight saving time: monthly on the 31st and the 30th, every
// month from the 31st (the clamp sticks), yearly from a leap day, weekly
// across leap days and clock changes, and end dates.
TEST_F(Schedules, AdvanceStepsAndCompletes) {
  const struct {
    const char* from;
    // For types 0 to 2 this is how many periods to add; for type 3 it is the day of the month to
    // land on. So 31 with type 3 goes from 2024-02-29 back up to 2024-03-31, while 1 with type 2
    // stays on the 29th.
    int count;
    // As the expected dates show, 0 steps by days, 1 by weeks, 2 by months and 3 to a fixed day of
    // the next month, clamped to that month's length.
    int type;
    // Empty means no end. The end date itself still counts: weekly steps up to 2024-01-15 reach
    // that day and complete on the next step, while 2024-01-11 plus 10 days is past it and
    // completes at once.
    const char* end;
    std::vector<std::string> steps;
  } kCases[] = {
      {"2024-01-31", 31, 3, "", {"2024-02-29", "2024-03-31", "2024-04-30", "2024-05-31", "2024-06-30", "2024-07-31"}},
      {"2023-01-30", 30, 3, "", {"2023-02-28", "2023-03-30", "2023-04-30"}},
      {"2024-01-31", 1, 2, "", {"2024-02-29", "2024-03-29", "2024-04-29"}},
      {"2024-02-29", 12, 2, "", {"2025-02-28", "2026-02-28", "2027-02-28", "2028-02-28"}},
      {"2024-02-22", 1, 1, "", {"2024-02-29", "2024-03-07", "2024-03-14", "2024-03-21"}},
      {"2024-03-28", 1, 1, "", {"2024-04-04", "2024-04-11"}},
      {"2024-10-24", 1, 1, "", {"2024-10-31", "2024-11-07"}},
      {"2024-03-09", 1, 0, "", {"2024-03-10", "2024-03-11"}},
      {"2024-03-10", 12, 2, "", {"2025-03-10", "2026-03-10"}},
      {"2024-01-01", 1, 1, "2024-01-15", {"2024-01-08", "2024-01-15", "Completed"}},
      {"2024-01-01", 10, 0, "2024-01-15", {"2024-01-11", "Completed"}},
      {"2024-12-15", 15, 3, "2025-01-14", {"Completed"}},
  };
  // The dates straddle the 2024 clock changes of these zones, for example 10 March in New York, 31
  // March in Berlin and 7 April in Sydney. Arithmetic in blocks of 24 hours from local midnight
  // could slip by a day there.
  for (const char* zone : {"UTC", "America/New_York", "Europe/Berlin", "Australia/Sydney"}) {
    pwtest::ScopedEnv env;
    env.Set("TZ", zone);
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(zone) + " " + c.from + " " + std::to_string(c.count) + "/" + std::to_string(c.type));
      // Every case in every zone adds its own row, so rows 1 and 2 are the first two cases in UTC.
      // They take 6 and 3 steps from 5 occurrences, which gives the 0 and 2 checked at the end.
      const std::string key = AddTransactionSchedule(1, -100, kTransactionPurchase, c.from, c.count, c.type, c.end);
      LScheduledTransactionsTable schedules(store());
      std::string current = c.from;
      for (const std::string& expected : c.steps) {
        char next[kShortTextSize];
        // An assertion that stops the test, because the date returned here is the starting point
        // of the following step.
        ASSERT_TRUE(schedules.AdvanceSchedule(next, key.c_str(), current.c_str(), c.count, c.type));
        EXPECT_EQ(next, expected);
        // The returned date and the stored one are checked separately, since either could be wrong
        // alone.
        EXPECT_EQ(Next(key), expected);
        // Stepping from the last result, not from the first date, is what lets a clamped day carry
        // over. "Completed" comes last in its lists, so it is never stepped from.
        current = next;
      }
    }
  }
  // Every step counts one occurrence off, never below 0.
  EXPECT_EQ(Query("SELECT NumberOfRecurringTransactionsLeft FROM ScheduledTransactions WHERE "
                  "ID IN (1, 2) ORDER BY ID"),
            "0\n2");
}

// A count of 0 or below, an unknown period type or a date that is no date
// would keep a schedule on one date or send it back: refused, nothing
// written.
TEST_F(Schedules, StepsThatDoNotMoveForwardAreRefused) {
  // The last two rows are limits of the calendar: 30 February is refused rather than rolled into
  // March, and a step from 2999-12-31 into the year 3000 is refused too.
  const struct {
    const char* from;
    int count;
    int type;
  } kCases[] = {{"2024-05-01", 0, 0},  {"2024-05-01", 0, 1},  {"2024-05-01", 0, 2},
                {"2024-05-01", -3, 0}, {"2024-05-01", -1, 2}, {"2024-05-01", 1, 4},
                {"2024-05-01", 1, -1}, {"Completed", 1, 0},   {"", 1, 1},
                {"garbage", 1, 2},     {"2024-02-30", 1, 0},  {"2999-12-31", 1, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.from) + " " + std::to_string(c.count) + "/" + std::to_string(c.type));
    const std::string key = AddTransactionSchedule(1, -100, kTransactionPurchase, c.from, c.count, c.type);
    // Taken after the add, so the new schedule is part of the state that must survive.
    const std::string before = Dump();
    LScheduledTransactionsTable schedules(store());
    // Filled beforehand so that the check for an empty string proves a refused step clears the
    // buffer.
    char next[kShortTextSize] = "stale";
    EXPECT_FALSE(schedules.AdvanceSchedule(next, key.c_str(), c.from, c.count, c.type));
    EXPECT_STREQ(next, "");
    // Only the key is passed, so the skip has to find the bad count, type or date in the stored
    // row. That is why the case was saved with them.
    EXPECT_FALSE(SkipSchedule(schedules, key.c_str()));
    // The posting date is good in every case, so with "garbage" and one month the refusal must
    // come from the stored date. A finished schedule has a result code of its own.
    EXPECT_EQ(Post(key, "2024-05-01"), std::string(c.from) == "Completed" ? kScheduleFinished : kScheduleBadStep);
    EXPECT_EQ(Dump(), before);
  }
}

TEST_F(Schedules, OverdueTest) {
  SetToday("2024-06-15");
  // A schedule is overdue when its next date is today or earlier and its end date, if there is
  // one, is today or later. With today at 2024-06-15, an end of 06-14 rules it out and 06-15 does
  // not. A date without zero padding still counts.
  const struct {
    const char* next;
    const char* end;
    bool overdue;
  } kCases[] = {{"2024-06-15", "", true},
                {"2024-06-16", "", false},
                {"2021-01-01", "", true},
                {"2024-06-01", "2024-06-14", false},
                {"2024-06-01", "2024-06-15", true},
                {"Completed", "", false},
                {"", "", false},
                {"2024-6-15", "", true}};
  for (const auto& c : kCases) EXPECT_EQ(IsScheduleOverdue(c.next, c.end), c.overdue) << c.next << " " << c.end;
  // The test follows the clock, at any hour of the day.
  pwtest::g_planningNow = pwtest::NoonOf("2024-06-16") - 12 * 3600;
  // Noon less 12 hours is midnight, the first second of the 16th, and the schedule is already due.
  EXPECT_TRUE(IsScheduleOverdue("2024-06-16", ""));
  // One second earlier it is still 23:59:59 on the 15th, so the same date is not yet due.
  pwtest::g_planningNow -= 1;
  EXPECT_FALSE(IsScheduleOverdue("2024-06-16", ""));
}

TEST_F(Schedules, SkipStepsWithoutPostingAndCompletes) {
  // One week from 2024-01-01 lands exactly on the end date, which is allowed. The second skip
  // would reach 01-15 and completes the schedule instead.
  const std::string key = AddTransactionSchedule(1, -100, kTransactionPurchase, "2024-01-01", 1, 1, "2024-01-08");
  LScheduledTransactionsTable schedules(store());
  EXPECT_TRUE(SkipSchedule(schedules, key.c_str()));
  EXPECT_EQ(Next(key), "2024-01-08");
  EXPECT_TRUE(SkipSchedule(schedules, key.c_str()));
  EXPECT_EQ(Next(key), "Completed");
  EXPECT_FALSE(SkipSchedule(schedules, key.c_str()));
  // A completed schedule can still be deleted, but a second delete finds no live row and returns
  // false.
  EXPECT_TRUE(schedules.SoftDelete(key.c_str()));
  EXPECT_FALSE(schedules.SoftDelete(key.c_str()));
  EXPECT_FALSE(SkipSchedule(schedules, key.c_str()));
  // The row is both completed and deleted, and the result is "missing", not "finished": deletion
  // takes precedence.
  EXPECT_EQ(Post(key, "2024-01-15"), kScheduleMissing);
  EXPECT_EQ(Query("SELECT COUNT(*) FROM Transactions"), "0");
}

TEST_F(Schedules, ChecksUseConsecutiveNumbers) {
  const int account = AddAccount(kChecking);
  // The column holds the last number used, not the next one, so 100 makes the first check 101.
  Query("UPDATE Accounts SET AcctCurrentCheckNum = 100 WHERE ID = " + std::to_string(account));
  const std::string key = AddTransactionSchedule(account, -2500, kTransactionCheck, "2024-01-05", 1, 2);
  EXPECT_EQ(Post(key, "2024-01-05"), kSchedulePosted);
  EXPECT_EQ(Post(key, "2024-02-05"), kSchedulePosted);
  EXPECT_EQ(Query("SELECT TransactionNumber, TransactionDate, Amount, TransactionType, Cleared, "
                  "Reconciled, SplitTransaction FROM Transactions ORDER BY ID"),
            "101|2024-01-05|-2500|3|0|0|0\n102|2024-02-05|-2500|3|0|0|0");
  // Two posted checks move the counter from 100 to 102, in step with the numbers on the
  // transactions.
  EXPECT_EQ(Query("SELECT AcctCurrentCheckNum FROM Accounts WHERE ID = " + std::to_string(account)), "102");
  EXPECT_EQ(Next(key), "2024-03-05");
}

TEST_F(Schedules, TransferPostsBothSidesAndRebuildsTheirMonths) {
  // The second argument is the opening balance. Moving 5000 out of 10000 leaves 5000 in x and puts
  // 5000 in y, the two balances expected below.
  const int x = AddAccount(kChecking, 10000), y = AddAccount(kChecking, 0);
  const std::string key = AddTransactionSchedule(x, -5000, kTransactionTransfer, "2024-03-10", 1, 2, "", 0, y);
  EXPECT_EQ(Post(key, "2024-03-10"), kSchedulePosted);
  EXPECT_EQ(
      Query("SELECT Account, Amount, TransactionType, ReferencedAccount FROM Transactions "
            "ORDER BY ID"),
      std::to_string(x) + "|-5000|5|" + std::to_string(y) + "\n" + std::to_string(y) + "|5000|0|" + std::to_string(x));
  // Each side must refer to the other. The join meets a linked pair once from either side, so one
  // transfer counts as 2.
  EXPECT_EQ(Query("SELECT COUNT(*) FROM Transactions a JOIN Transactions b ON a.ReferencedID = "
                  "b.ID AND b.ReferencedID = a.ID"),
            "2");
  // The month stamp is the year times 12 plus the month counted from 0, so March 2024 is 24288 + 2
  // = 24290.
  EXPECT_EQ(Query("SELECT Account, TimeStamp, Balance FROM MonthlyBalances ORDER BY Account"),
            std::to_string(x) + "|" + std::to_string(2024 * 12 + 2) + "|5000\n" + std::to_string(y) + "|" +
                std::to_string(2024 * 12 + 2) + "|5000");
}

TEST_F(Schedules, RefusedTransactionLeavesEverything) {
  const int x = AddAccount(kChecking), y = AddAccount(kChecking);
  // The schedule carries payee 7 as well as transfer account y. It is saved without complaint; the
  // refusal comes on posting, with a code distinct from that of a failed write.
  const std::string key = AddTransactionSchedule(x, -5000, kTransactionTransfer, "2024-03-10", 1, 2, "", 7, y);
  const std::string before = Dump();
  EXPECT_EQ(Post(key, "2024-03-10"), kScheduleRefused);
  EXPECT_EQ(Dump(), before);
}

// The live lines of the template are copied when they add up to the amount;
// otherwise the occurrence is posted without a split.
TEST_F(Schedules, SplitLinesAreCopiedOnlyWhenTheyAddUp) {
  const int account = AddAccount(kChecking);
  // The live lines give -1000 - 2000 = -3000, the full amount. The deleted -999 line would make it
  // -3999 if it were counted. The apostrophe in the note checks that text is copied intact.
  AddSplitTemplate(900, account, -3000,
                   "(900, -1000, 4, 'food', 0), (901, -2000, 5, 'it''s fuel', 0), "
                   "(902, -999, 6, 'gone', 1)");
  // A single line of -1000 against -3000 leaves the template short, so its schedule posts with the
  // split flag at 0.
  AddSplitTemplate(901, account, -3000, "(903, -1000, 4, 'short', 0)");
  const std::string whole =
      AddTransactionSchedule(account, -3000, kTransactionPurchase, "2024-02-01", 1, 2, "", 0, 0, 900);
  const std::string partial =
      AddTransactionSchedule(account, -3000, kTransactionPurchase, "2024-02-01", 1, 2, "", 0, 0, 901);
  EXPECT_EQ(Post(whole, "2024-02-01"), kSchedulePosted);
  EXPECT_EQ(Post(partial, "2024-02-01"), kSchedulePosted);
  // The templates are transactions 900 and 901 themselves, so the ID limit leaves only the posted
  // occurrences.
  EXPECT_EQ(Query("SELECT SplitTransaction FROM Transactions WHERE ID < 900 ORDER BY ID"), "1\n0");
  EXPECT_EQ(Query("SELECT t.ID, s.Amount, s.Category, s.Note, s.Deleted FROM SplitTransactions s "
                  "JOIN Transactions t ON t.ID = s.TransactionID WHERE t.ID < 900 ORDER BY s.ID"),
            "1|-1000|4|food|0\n1|-2000|5|it's fuel|0");
}

// A write that fails in the middle of an occurrence undoes all of it: the
// transaction, its counterpart, the split lines, the check number and the
// step of the schedule.
TEST_F(Schedules, FailedWriteUndoesTheWholeOccurrence) {
  const int x = AddAccount(kChecking), y = AddAccount(kChecking);
  // There is no WHERE, so both accounts start from number 7.
  Query("UPDATE Accounts SET AcctCurrentCheckNum = 7");
  AddSplitTemplate(900, x, -3000, "(900, -1000, 4, '', 0), (901, -2000, 5, '', 0)");
  const std::string check = AddTransactionSchedule(x, -3000, kTransactionCheck, "2024-02-01", 1, 2, "", 0, 0, 900);
  const std::string transfer = AddTransactionSchedule(x, -3000, kTransactionTransfer, "2024-02-01", 1, 2, "", 0, y);
  const struct {
    // The part of CREATE TRIGGER that says when to fail. An amount of -2000 picks the second split
    // line, so the first has already been written when the failure strikes.
    const char* trigger;
    // A tag, not a key: "1" selects the check schedule and anything else the transfer.
    const char* schedule;
  } kFailures[] = {
      {"AFTER INSERT ON SplitTransactions WHEN NEW.Amount = -2000", "1"},
      {"AFTER UPDATE OF NumberOfRecurringTransactionsLeft ON ScheduledTransactions", "1"},
      {"AFTER UPDATE OF NextTransactionDate ON ScheduledTransactions", "1"},
      {"AFTER UPDATE OF AcctCurrentCheckNum ON Accounts", "1"},
      {"AFTER INSERT ON Transactions WHEN NEW.ReferencedID != 0", "2"},
      {"AFTER INSERT ON Variables", "2"},
  };
  for (const auto& f : kFailures) {
    SCOPED_TRACE(f.trigger);
    // In SQLite, ABORT undoes only the statement that fired the trigger and leaves the transaction
    // open. The earlier writes therefore vanish only if the posting code rolls back.
    Query(std::string("CREATE TRIGGER Fail ") + f.trigger + " BEGIN SELECT RAISE(ABORT, 'injected'); END");
    // Must follow CREATE TRIGGER, as the trigger appears in the dump.
    const std::string before = Dump();
    const std::string& key = std::string(f.schedule) == "1" ? check : transfer;
    // Built here rather than in Post, because the batch has to be opened on the same object that
    // does the posting.
    LTransactionsTable transactions(store());
    // The last case fails on the note of the batch.
    if (std::string(f.trigger).find("Variables") != std::string::npos) transactions.OpenBalanceBatch();
    EXPECT_EQ(PostScheduledTransaction(&profile_, transactions, key.c_str(), "2024-02-01"), kScheduleWriteFailed);
    EXPECT_EQ(Dump(), before);
    // The name is reused by the next case, and the final post needs a book without the trigger.
    Query("DROP TRIGGER Fail");
  }
  // The same schedule posts normally after all the failures, so none of them used it up or left a
  // transaction open.
  EXPECT_EQ(Post(check, "2024-02-01"), kSchedulePosted);
  EXPECT_EQ(Query("SELECT COUNT(*) FROM SplitTransactions WHERE TransactionID < 900"), "2");
}

// Each value of a written schedule lands in its own column: every field
// holds a value no other field holds, so two fields swapped on the way to
// the row show here, for a new schedule and for an edit.
TEST_F(Schedules, EachWrittenFieldLandsInItsOwnColumn) {
  // Both schedule tables have these columns, so one list serves both queries. Its order fixes the
  // tail of each expected row.
  constexpr const char* kTiming =
      "NextTransactionDate, EndTransactionDate, NumberOfRecurringTransactionsLeft, Reminders, "
      "TimePeriod, TimePeriodType, SplitTransaction";
  // Two timings, each value distinct.
  const LScheduleTiming kFirst{.szNextDate = "2024-03-09",
                               .szEndDate = "2025-06-30",
                               .nOccurrencesLeft = 12,
                               .bReminders = true,
                               .nPeriodCount = 2,
                               .nPeriodType = 5,
                               .nSplitKey = 41};
  // Differs from the first timing in every field, so an edit that leaves one out shows up as an
  // old value. The empty end date appears as nothing between two bars.
  const LScheduleTiming kSecond{.szNextDate = "2024-04-01",
                                .szEndDate = "",
                                .nOccurrencesLeft = 3,
                                .bReminders = false,
                                .nPeriodCount = 7,
                                .nPeriodType = 4,
                                .nSplitKey = 0};
  LScheduledTransactionsTable schedules(store());
  char key[kShortTextSize];
  // Period type 5 is accepted here although stepping refuses type 4: saving does not check whether
  // a schedule can advance.
  ASSERT_TRUE(schedules.AddSchedule(key, {.nAccount = 1,
                                          .nAmount = -4321,
                                          .nPayee = 7,
                                          .nTransferAccount = 0,
                                          .nCategory = 8,
                                          .nTaxDeductible = 3,
                                          .nType = 4,
                                          .timing = kFirst}));
  // The key is already part of the text, so the same query can read the row again after the edit.
  const std::string transactionColumns =
      "SELECT Account, Amount, PayAccount, ReferencedAccount, Category, TaxDeductible, "
      "TransactionType, " +
      std::string(kTiming) + " FROM ScheduledTransactions WHERE ID = " + key;
  EXPECT_EQ(Query(transactionColumns), "1|-4321|7|0|8|3|4|2024-03-09|2025-06-30|12|1|2|5|41");
  ASSERT_TRUE(schedules.UpdateSchedule(key, {.nAccount = 2,
                                             .nAmount = 650,
                                             .nPayee = 0,
                                             .nTransferAccount = 6,
                                             .nCategory = 9,
                                             .nTaxDeductible = 1,
                                             .nType = 5,
                                             .timing = kSecond}));
  // An update must also write zeros and empty text: the payee goes from 7 to 0, the reminder flag
  // from 1 to 0, and the end date is cleared.
  EXPECT_EQ(Query(transactionColumns), "2|650|0|6|9|1|5|2024-04-01||3|0|7|4|0");

  LScheduledInvestmentsTable investments(store());
  // Overwrites the key buffer with the investment's key, so the transaction row can no longer be
  // reached through it.
  ASSERT_TRUE(investments.AddSchedule(key, {.nAccount = 4,
                                            .nShares = 10,
                                            .nPricePaid = -2500,
                                            .nCommission = 500,
                                            .nCost = -25500,
                                            .nSecurity = 3,
                                            .nActionType = 2,
                                            .nReferencedAccount = 6,
                                            .timing = kFirst}));
  const std::string investmentColumns =
      "SELECT Account, Shares, PricePaid, Commission, Cost, SecurityAccount, ActionType, "
      "ReferencedAccount, " +
      std::string(kTiming) + " FROM ScheduledInvestments WHERE ID = " + key;
  EXPECT_EQ(Query(investmentColumns), "4|10|-2500|500|-25500|3|2|6|2024-03-09|2025-06-30|12|1|2|5|41");
  ASSERT_TRUE(investments.UpdateSchedule(key, {.nAccount = 5,
                                               .nShares = 20,
                                               .nPricePaid = -1100,
                                               .nCommission = 700,
                                               .nCost = -22700,
                                               .nSecurity = 8,
                                               .nActionType = 1,
                                               .nReferencedAccount = 9,
                                               .timing = kSecond}));
  EXPECT_EQ(Query(investmentColumns), "5|20|-1100|700|-22700|8|1|9|2024-04-01||3|0|7|4|0");
}

TEST_F(Schedules, InvestmentOccurrenceCopiesTheStoredValues) {
  const int account = AddAccount(kInvestment, 1000);
  LScheduledInvestmentsTable schedules(store());
  char key[kShortTextSize];
  // The end date and action type are left at their defaults, so this schedule has no end and its
  // posted row shows investment type 0.
  ASSERT_TRUE(
      schedules.AddSchedule(key, {.nAccount = account,
                                  .nShares = 10,
                                  .nPricePaid = -2500,
                                  .nCommission = 500,
                                  .nCost = -25500,
                                  .nSecurity = 3,
                                  .timing = {.szNextDate = "2024-04-30", .nPeriodCount = 1, .nPeriodType = 2}}));
  EXPECT_EQ(PostScheduledInvestment(store(), key, "2024-04-30"), kSchedulePosted);
  EXPECT_EQ(Query("SELECT Account, Amount, Note, TransactionDate, Cleared, InvestmentType, "
                  "Security, NumberOfShares, PricePaid, Commission, TotalCost, Deleted FROM "
                  "Investments"),
            std::to_string(account) + "|0||2024-04-30|0|0|3|10|-2500|500|-25500|0");
  EXPECT_EQ(Query("SELECT NextTransactionDate FROM ScheduledInvestments"), "2024-05-30");
  // Unlike the transfer above, posting an investment writes no monthly balance rows.
  EXPECT_EQ(Query("SELECT COUNT(*) FROM MonthlyBalances"), "0");
  // The account's cash written with the occurrence.
  EXPECT_EQ(Query("SELECT AcctCurrentBal FROM Accounts WHERE ID = " + std::to_string(account)), "-24500");
  // The same skip function works on the investment table. It moves 05-30 to 06-30, and the count
  // that follows shows it posted nothing.
  EXPECT_TRUE(SkipSchedule(schedules, key));
  EXPECT_EQ(Query("SELECT NextTransactionDate FROM ScheduledInvestments"), "2024-06-30");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM Investments"), "1");
}

}  // namespace
