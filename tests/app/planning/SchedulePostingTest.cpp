// Posting of every due schedule at start-up: a book three years behind, a
// run killed at any point and started again, and schedules whose period
// would never move them on.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "app/planning/LSchedulePosting.h"
#include "app/planning/LSchedules.h"
#include "app/transactions/LTransactionCodes.h"
#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "foundation/LLogFile.h"
#include "tests/app/planning/PlanningTestUtil.h"

namespace {

constexpr int kChecking = 1, kSavings = 2, kCard = 3, kInvestment = 4;

// The months of MonthlyBalances whose balance differs from the starting
// balance plus every live, non-void amount dated before the month's end,
// computed by SQL (asset accounts count amounts as they are, liabilities
// negated).
constexpr const char* kWrongMonths =
    "SELECT COUNT(*) FROM MonthlyBalances m JOIN Accounts a ON a.ID = m.Account "
    "JOIN AccountTypes y ON y.ID = a.AcctType WHERE m.Balance != a.AcctStartingBal + "
    "(CASE y.Asset WHEN 1 THEN 1 ELSE -1 END) * (SELECT IFNULL(SUM(Amount), 0) FROM "
    "Transactions t WHERE t.Account = m.Account AND t.Deleted = 0 AND IFNULL(t.Void, 0) = 0 AND "
    "t.TransactionDate < date(printf('%04d-%02d-01', m.TimeStamp / 12, m.TimeStamp % 12 + 1), "
    "'+1 month'))";

// What a posting run leaves, without the keys: every posted row, the
// schedules' steps, the check numbers and the monthly balances.
constexpr const char* kBookContents =
    "SELECT Account, Amount, PayAccount, ReferencedAccount, Category, TransactionDate, "
    "TransactionNumber, TransactionType, SplitTransaction FROM Transactions WHERE ID < 900 "
    "ORDER BY 1, 6, 2; "
    "SELECT t.Account, t.TransactionDate, s.Amount, s.Category FROM SplitTransactions s JOIN "
    "Transactions t ON t.ID = s.TransactionID WHERE t.ID < 900 ORDER BY 1, 2, 3; "
    "SELECT Account, TransactionDate, InvestmentType, NumberOfShares, TotalCost FROM "
    "Investments ORDER BY 1, 2; "
    "SELECT ID, NextTransactionDate, NumberOfRecurringTransactionsLeft FROM "
    "ScheduledTransactions ORDER BY ID; "
    "SELECT ID, NextTransactionDate FROM ScheduledInvestments ORDER BY ID; "
    "SELECT ID, AcctCurrentCheckNum FROM Accounts ORDER BY ID; "
    "SELECT Account, TimeStamp, Balance, BalanceReconciled FROM MonthlyBalances ORDER BY 1, 2; "
    "SELECT * FROM Variables ORDER BY ID";

class StartupPosting : public pwtest::PlanningBook {
 protected:
  // A book three years behind on 2024-06-15: schedules of every period
  // type, a transfer, a split template, a check, an end date inside the
  // three years, one due tomorrow, a completed and a deleted one, and two
  // investment schedules.
  void MakeOverdueBook() {
    checking_ = AddAccount(kChecking, 100000);
    savings_ = AddAccount(kSavings, 0);
    card_ = AddAccount(kCard, 0);
    broker_ = AddAccount(kInvestment, 0);
    Query("UPDATE Accounts SET AcctCurrentCheckNum = 1000 WHERE ID = " + std::to_string(checking_));
    AddSplitTemplate(900, card_, -4500, "(900, -4000, 4, '', 0), (901, -500, 5, '', 0)");
    const struct {
      int account;
      long long amount;
      int payee, transfer, type;
      const char* next;
      const char* end;
      int count, periodType, split;
    } kSchedules[] = {
        {checking_, 250000, 3, 0, kTransactionDeposit, "2021-06-15", "", 1, 1, 0},          // weekly: 157
        {checking_, -120000, 4, 0, kTransactionPurchase, "2021-05-31", "", 31, 3, 0},       // on the 31st: 37
        {checking_, -5000, 0, savings_, kTransactionTransfer, "2021-07-01", "", 1, 2, 0},   // monthly: 36
        {checking_, -2000, 5, 0, kTransactionCheck, "2021-06-20", "", 10, 0, 0},            // 10 days: 110
        {card_, -4500, 6, 0, kTransactionPurchase, "2021-06-17", "2022-02-28", 2, 1, 900},  // ends: 19
        {card_, -100, 6, 0, kTransactionPurchase, "2024-06-16", "", 1, 0, 0},               // tomorrow
        {card_, -100, 6, 0, kTransactionPurchase, "Completed", "", 1, 0, 0},                // completed
        {card_, -100, 6, 0, kTransactionPurchase, "2021-01-01", "", 1, 0, 0},               // deleted below
    };
    LScheduledTransactionsTable schedules(store());
    for (const auto& s : kSchedules) {
      char key[kShortTextSize];
      ASSERT_TRUE(schedules.AddSchedule(key, {.nAccount = s.account,
                                              .nAmount = s.amount,
                                              .nPayee = s.payee,
                                              .nTransferAccount = s.transfer,
                                              .nType = s.type,
                                              .timing = {.szNextDate = s.next,
                                                         .szEndDate = s.end,
                                                         .nOccurrencesLeft = 400,
                                                         .nPeriodCount = s.count,
                                                         .nPeriodType = s.periodType,
                                                         .nSplitKey = s.split}}));
    }
    ASSERT_TRUE(schedules.SoftDelete("8"));
    LScheduledInvestmentsTable investments(store());
    char key[kShortTextSize];
    ASSERT_TRUE(investments.AddSchedule(
        key, {.nAccount = broker_,
              .nShares = 10,
              .nPricePaid = -2500,
              .nCommission = 500,
              .nCost = -25500,
              .nSecurity = 1,
              .timing = {.szNextDate = "2021-06-15", .nPeriodCount = 1, .nPeriodType = 2}}));  // 37
    ASSERT_TRUE(investments.AddSchedule(
        key, {.nAccount = broker_,
              .nCost = -4000,
              .nSecurity = 1,
              .nActionType = 2,
              .timing = {.szNextDate = "2024-05-18", .nPeriodCount = 1, .nPeriodType = 1}}));  // weekly: 5
    // The book's months agree with its transactions before the start.
    RebuildAllMonthlyBalances(store());
  }

  void RunStartup() {
    PostDueScheduledTransactions(&profile_);
    PostDueScheduledInvestments(&profile_);
  }

  int checking_ = 0, savings_ = 0, card_ = 0, broker_ = 0;
};

TEST_F(StartupPosting, ThreeYearsBehindPostsEveryOccurrenceOnce) {
  MakeOverdueBook();
  // Every write of a month row is counted (on this connection only).
  ASSERT_TRUE(
      store()->Exec("CREATE TEMP TABLE MonthWrites (Account INTEGER); "
                    "CREATE TEMP TRIGGER MonthInserted AFTER INSERT ON MonthlyBalances BEGIN INSERT INTO "
                    "MonthWrites VALUES (NEW.Account); END; "
                    "CREATE TEMP TRIGGER MonthUpdated AFTER UPDATE ON MonthlyBalances BEGIN INSERT INTO "
                    "MonthWrites VALUES (NEW.Account); END"));
  int begins = 0;
  {
    pwtest::StatementLog log(store());
    RunStartup();
    for (const std::string& s : log.statements) begins += s.rfind("BEGIN", 0) == 0;
  }
  // Occurrences by schedule, each date once, and the dates each period
  // gives (checked with SQLite's own date arithmetic).
  EXPECT_EQ(Query("SELECT Account, PayAccount, COUNT(*), COUNT(DISTINCT TransactionDate), "
                  "MIN(TransactionDate), MAX(TransactionDate) FROM Transactions WHERE ID < 900 "
                  "AND TransactionType != 0 OR PayAccount = 3 GROUP BY Account, PayAccount, "
                  "ReferencedAccount ORDER BY 1, 2"),
            std::to_string(checking_) + "|0|36|36|2021-07-01|2024-06-01\n" + std::to_string(checking_) +
                "|3|157|157|2021-06-15|2024-06-11\n" + std::to_string(checking_) + "|4|37|37|2021-05-31|2024-05-31\n" +
                std::to_string(checking_) + "|5|110|110|2021-06-20|2024-06-14\n" + std::to_string(card_) +
                "|6|19|19|2021-06-17|2022-02-24");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM Transactions WHERE PayAccount = 3 AND "
                  "CAST(julianday(TransactionDate) - julianday('2021-06-15') AS INTEGER) % 7 != 0 "
                  "OR PayAccount = 4 AND date(TransactionDate, '+1 day') NOT LIKE '%-01' OR "
                  "PayAccount = 5 AND CAST(julianday(TransactionDate) - julianday('2021-06-20') AS "
                  "INTEGER) % 10 != 0 OR ReferencedAccount != 0 AND TransactionDate NOT LIKE "
                  "'%-01'"),
            "0");
  // Checks numbered on from 1000 without a gap; the transfer's other side.
  EXPECT_EQ(Query("SELECT MIN(CAST(TransactionNumber AS INTEGER)), MAX(CAST(TransactionNumber AS "
                  "INTEGER)), COUNT(DISTINCT TransactionNumber) FROM Transactions WHERE "
                  "TransactionType = 3; SELECT AcctCurrentCheckNum FROM Accounts WHERE ID = " +
                  std::to_string(checking_)),
            "1001|1110|110\n1110");
  EXPECT_EQ(Query("SELECT COUNT(*), SUM(Amount) FROM Transactions WHERE Account = " + std::to_string(savings_)),
            "36|180000");
  // The split template's lines in every occurrence of its schedule.
  EXPECT_EQ(Query("SELECT COUNT(*), SUM(s.Amount) FROM SplitTransactions s JOIN Transactions t "
                  "ON t.ID = s.TransactionID WHERE t.ID < 900 AND t.SplitTransaction = 1"),
            "38|-85500");
  EXPECT_EQ(Query("SELECT NextTransactionDate FROM ScheduledTransactions ORDER BY ID"),
            "2024-06-18\n2024-06-30\n2024-07-01\n2024-06-24\nCompleted\n2024-06-16\nCompleted\n"
            "2021-01-01");
  EXPECT_EQ(Query("SELECT COUNT(*), MIN(TransactionDate), MAX(TransactionDate), SUM(TotalCost) "
                  "FROM Investments GROUP BY InvestmentType ORDER BY InvestmentType"),
            "37|2021-06-15|2024-06-15|-943500\n5|2024-05-18|2024-06-15|-20000");
  EXPECT_EQ(Query("SELECT NextTransactionDate FROM ScheduledInvestments ORDER BY ID"), "2024-07-15\n2024-06-22");
  // Balances against SQL, every month of every account posted to.
  EXPECT_EQ(Query(kWrongMonths), "0");
  EXPECT_EQ(Query("SELECT Account, COUNT(*) FROM MonthlyBalances GROUP BY Account ORDER BY 1"),
            std::to_string(checking_) + "|38\n" + std::to_string(savings_) + "|36\n" + std::to_string(card_) + "|10");
  // One SQL transaction per occurrence (plus the rebuilds'), each month of
  // each account written once (a rebuild per occurrence would write them
  // again and again), and no note left behind.
  // (The three last: the current balances brought up to date, each a write
  // of its own: the account's row and its holdings' cash together.)
  EXPECT_EQ(begins, 36 + 157 + 37 + 110 + 19 + 37 + 5 + 3 + 3);
  EXPECT_EQ(QueryFirstInt64(store(), "SELECT COUNT(*) FROM MonthWrites", -1), 38 + 36 + 9);
  EXPECT_EQ(Query("SELECT COUNT(*) FROM Variables WHERE ID LIKE 'PendingBalanceRebuild%'"), "0");

  // A second start on the same day posts nothing.
  const std::string after = Query(".dump");
  RunStartup();
  EXPECT_EQ(Query(".dump"), after);
}

// SQLite calls this from the child's crash trigger: the nth call kills the
// process as kill -9 would.
int g_crashCountdown = 0;
void CrashPoint(sqlite3_context* context, int, sqlite3_value**) {
  if (--g_crashCountdown == 0) raise(SIGKILL);
  sqlite3_result_null(context);
}

// Where a killed run dies: after the nth time the event happened.
struct KillPoint {
  const char* name;
  const char* event;
  int nth;
};

void PrintTo(const KillPoint& point, std::ostream* out) { *out << point.name; }

class KilledStartup : public StartupPosting, public ::testing::WithParamInterface<KillPoint> {};

// The start-up run dies at a chosen write: inside an occurrence (after its
// transaction, its counterpart, a split line, the check number, the step
// of the schedule, the note of the batch), or during the rebuild at the
// end. A second start then posts what is missing and nothing twice: the
// book equals that of a run that was never cut short.
TEST_P(KilledStartup, SecondStartPostsNothingTwice) {
  MakeOverdueBook();
  // Seven months of occurrences are plenty here.
  SetToday("2022-01-15");
  const std::string original = path_ + ".original";
  pwtest::WriteFileText(original, pwtest::ReadFileText(path_));
  RunStartup();
  const std::string expected = Query(kBookContents);
  ASSERT_EQ(Query(kWrongMonths), "0");
  ASSERT_EQ(Query("SELECT COUNT(*) FROM Transactions"), "91");

  delete profile_.pStore;
  profile_.pStore = nullptr;
  pwtest::WriteFileText(path_, pwtest::ReadFileText(original));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    LProfile profile;
    profile.pStore = new LDataStore(kNoOpen);
    profile.pStore->Open(path_.c_str(), false);
    profile.pStore->Exec("PRAGMA synchronous = OFF");
    g_crashCountdown = GetParam().nth;
    sqlite3_create_function(profile.pStore->hDb, "crash_point", 0, SQLITE_UTF8, nullptr, CrashPoint, nullptr, nullptr);
    const std::string trigger =
        std::string("CREATE TEMP TRIGGER Crash AFTER ") + GetParam().event + " BEGIN SELECT crash_point(); END";
    if (!profile.pStore->Exec(trigger.c_str())) _exit(3);
    PostDueScheduledTransactions(&profile);
    PostDueScheduledInvestments(&profile);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_EQ(Query("PRAGMA integrity_check"), "ok");

  // The second start.
  profile_.pStore = pwtest::OpenStore(path_).release();
  profile_.pStore->Exec("PRAGMA synchronous = OFF");
  RunStartup();
  EXPECT_EQ(Query(kBookContents), expected);
  EXPECT_EQ(Query(kWrongMonths), "0");
}

INSTANTIATE_TEST_SUITE_P(
    Writes, KilledStartup,
    ::testing::Values(KillPoint{"FirstTransaction", "INSERT ON Transactions", 1},
                      KillPoint{"TransferCounterpart", "INSERT ON Transactions WHEN NEW.ReferencedID != 0", 3},
                      KillPoint{"SplitLine", "INSERT ON SplitTransactions", 13},
                      KillPoint{"CheckNumber", "UPDATE OF AcctCurrentCheckNum ON Accounts", 12},
                      KillPoint{"ScheduleStep", "UPDATE OF NextTransactionDate ON ScheduledTransactions", 60},
                      KillPoint{"RemainingCount",
                                "UPDATE OF NumberOfRecurringTransactionsLeft ON "
                                "ScheduledTransactions",
                                70},
                      KillPoint{"BatchNote", "INSERT ON Variables", 3},
                      KillPoint{"BalanceRebuild", "INSERT ON MonthlyBalances", 10},
                      KillPoint{"Investment", "INSERT ON Investments", 5}),
    [](const ::testing::TestParamInfo<KillPoint>& info) { return std::string(info.param.name); });

// A schedule whose period does not move its date on, or whose date is no
// date, is left alone with a line in the log; the others are posted.
TEST_F(StartupPosting, BadPeriodIsDroppedWithALogLine) {
  const int account = AddAccount(kChecking);
  Query(
      "INSERT INTO ScheduledTransactions (ID, Account, Amount, PayAccount, ReferencedAccount, "
      "TransactionType, NextTransactionDate, EndTransactionDate, TimePeriod, TimePeriodType, "
      "SplitTransaction, Deleted) VALUES "
      "(501, " +
      std::to_string(account) +
      ", -100, 1, 0, 4, '2024-06-01', '', 0, 0, 0, 0), "
      "(502, " +
      std::to_string(account) +
      ", -100, 1, 0, 4, '2024-06-01', '', -2, 2, 0, 0), "
      "(503, " +
      std::to_string(account) +
      ", -100, 1, 0, 4, '2024-06-01', '', 1, 9, 0, 0), "
      "(504, " +
      std::to_string(account) +
      ", -100, 1, 0, 4, 'soon', '', 1, 0, 0, 0), "
      "(505, " +
      std::to_string(account) +
      ", -100, 1, 0, 4, '2024-06-10', '', 2, 0, 0, 0), "
      "(506, " +
      std::to_string(account) +
      ", -100, 1, 0, 4, '2024-06-14', '', 0, 1, 0, 0); "
      "INSERT INTO ScheduledInvestments (ID, Account, ActionType, NextTransactionDate, "
      "EndTransactionDate, TimePeriod, TimePeriodType, Deleted) VALUES "
      "(501, " +
      std::to_string(account) +
      ", 0, '2024-06-01', '', 0, 2, 0), "
      "(502, " +
      std::to_string(account) + ", 0, '2024-06-01', '', 1, 2, 0)");
  LLogFile log;
  g_pLogFile = &log;
  RunStartup();
  g_pLogFile = nullptr;

  EXPECT_EQ(Query("SELECT TransactionDate FROM Transactions ORDER BY ID"), "2024-06-10\n2024-06-12\n2024-06-14");
  EXPECT_EQ(Query("SELECT ID, NextTransactionDate FROM ScheduledTransactions ORDER BY ID"),
            "501|2024-06-01\n502|2024-06-01\n503|2024-06-01\n504|soon\n505|2024-06-16\n"
            "506|2024-06-14");
  EXPECT_EQ(Query("SELECT TransactionDate FROM Investments"), "2024-06-01");
  std::string lines;
  for (const auto& entry : std::filesystem::directory_iterator(log.szFolder))
    lines += pwtest::ReadFileText(entry.path().string());
  for (const char* expected :
       {"Scheduled transaction 501 is not posted: its next date \"2024-06-01\"",
        "Scheduled transaction 502 is not posted", "Scheduled transaction 503 is not posted",
        "Scheduled transaction 504 is not posted: its next date \"soon\"", "Scheduled transaction 506 is not posted",
        "Scheduled investment transaction 501 is not posted"})
    EXPECT_NE(lines.find(expected), std::string::npos) << expected << "\n" << lines;
  EXPECT_EQ(lines.find(" 505 "), std::string::npos);
}

}  // namespace
