// Balances on a realistic book: each balance routine against the fastest
// SQL that gives the same answer, after a check that both give the answers
// plain sums give.
//
//   pw_bench_balances [--transactions=N] [--plant=months|current|at] [benchmark flags]
//
// The book (N transactions, 100,000 unless given, over 20 years and 50
// accounts, with transfers, splits and voids) is written through the data
// store into a copy of the template data file in a temporary folder.
//
// Pairs timed (routine / SQL):
// - the rebuild of every account's monthly balances / one statement that
//   computes every row the rebuild writes (starting balance, sign, months
//   without transactions) from a scan of the table;
// - the current balance of every account / one UPDATE that writes each live
//   account's latest MonthlyBalances row, else its starting balance (and,
//   for scale, a from-scratch sum by account);
// - the balance at a random transaction / one statement that computes it
//   from the cache as the routine does, prepared once and bound anew for
//   each transaction (and a from-scratch sum up to it, likewise).
//
// Before the timings a check compares every MonthlyBalances row, every
// account's current balance and a few thousand balances at random
// transactions with the starting balance + sign x SUM of the counted
// amounts, and the SQL's answers with the routines'; any difference ends
// the program with status 1. --plant adds one to a single answer of the
// routine named, to show that the check sees it. Ratios are of the medians
// of the repetitions (5 unless --benchmark_repetitions says otherwise), in
// CPU time, which other work on a shared machine disturbs least.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "datastore/LSQLDatabase.h"
#include "foundation/LFile.h"
#include "foundation/LFormat.h"
#include "foundation/LSystemUtils.h"
#include "testsupport/BookGenerator.h"

namespace {

constexpr int kDefaultTransactions = 100000;
constexpr int kAccounts = 50;
constexpr int kYears = 20;
constexpr int kCheckedBalances = 3000;
constexpr const char* kDefaultRepetitions = "--benchmark_repetitions=5";

// The starting balance and sign of every live account, as the routines read
// them (AcctType 0 reads as 1; a missing type counts as a liability, a
// missing Asset flag as an asset).
#define PW_ACCOUNT_VIEW                                                                  \
  "acct AS (SELECT a.ID AS id, IFNULL(a.AcctStartingBal, 0) AS start, "                  \
  "CASE WHEN t.ID IS NULL THEN -1 WHEN IFNULL(t.Asset, '') = '' OR t.Asset != 0 THEN 1 " \
  "ELSE -1 END AS sign FROM Accounts a LEFT JOIN AccountTypes t "                        \
  "ON t.ID = CASE WHEN IFNULL(a.AcctType, 0) = 0 THEN 1 ELSE a.AcctType END "            \
  "WHERE a.Deleted = 0)"

// The month index (year * 12 + month - 1) of a "YYYY-MM-DD" date.
#define PW_MONTH(d) "(CAST(substr(" d ", 1, 4) AS INTEGER) * 12 + CAST(substr(" d ", 6, 2) AS INTEGER) - 1)"

// Every row the rebuild of every account writes: for each live account with
// live transactions, each month from its first transaction's to its last
// counted one's, the balance and reconciled balance at the month's end. One
// scan of the table (an index would only add random reads).
constexpr const char* kMonthRowsSQL =
    "WITH " PW_ACCOUNT_VIEW ", "
    "sums AS (SELECT Account AS id, " PW_MONTH("TransactionDate") " AS m, "
    "  SUM(CASE WHEN IFNULL(Void, 0) = 0 THEN Amount ELSE 0 END) AS s, "
    "  SUM(CASE WHEN IFNULL(Void, 0) = 0 AND Reconciled != 0 THEN Amount ELSE 0 END) AS r, "
    "  MAX(IFNULL(Void, 0) = 0) AS counted "
    "  FROM Transactions NOT INDEXED WHERE Deleted = 0 GROUP BY 1, 2), "
    "span AS (SELECT id, MIN(m) AS lo, IFNULL(MAX(CASE WHEN counted THEN m END), MIN(m)) AS hi "
    "  FROM sums GROUP BY id), "
    "months(id, m, hi) AS (SELECT id, lo, hi FROM span "
    "  UNION ALL SELECT id, m + 1, hi FROM months WHERE m < hi) "
    "SELECT months.id, months.m, "
    "  acct.start + acct.sign * SUM(IFNULL(sums.s, 0)) OVER w, "
    "  acct.start + acct.sign * SUM(IFNULL(sums.r, 0)) OVER w "
    "FROM months JOIN acct ON acct.id = months.id "
    "LEFT JOIN sums ON sums.id = months.id AND sums.m = months.m "
    "WINDOW w AS (PARTITION BY months.id ORDER BY months.m) ORDER BY 1, 2";

// The current balances in one statement: each live account's latest
// MonthlyBalances row (the balance at the end of its last month with a
// transaction, which later rows repeat), else its starting balance; written
// to every live account.
constexpr const char* kCurrentLatestRowSQL =
    "UPDATE Accounts SET AcctCurrentBal = IFNULL((SELECT Balance FROM MonthlyBalances "
    "WHERE Account = Accounts.ID ORDER BY TimeStamp DESC LIMIT 1), "
    "IFNULL(AcctStartingBal, 0)) WHERE Deleted = 0";

// The current balances from scratch: every counted amount of each account.
constexpr const char* kCurrentFromScratchSQL =
    "WITH " PW_ACCOUNT_VIEW
    ", "
    "sums AS (SELECT Account AS id, SUM(Amount) AS s FROM Transactions NOT INDEXED "
    "  WHERE Deleted = 0 AND IFNULL(Void, 0) = 0 GROUP BY Account) "
    "SELECT acct.id, acct.start + acct.sign * IFNULL(sums.s, 0) FROM acct "
    "LEFT JOIN sums ON sums.id = acct.id ORDER BY 1";

// Transaction ?1 (x: key, id, d) and its account's starting balance and
// sign (a).
#define PW_TRANSACTION_VIEW                                                              \
  "WITH x AS (SELECT ID AS key, Account AS id, TransactionDate AS d FROM Transactions "  \
  "WHERE ID = ?1 AND Deleted = 0), "                                                     \
  "a AS (SELECT IFNULL(a.AcctStartingBal, 0) AS start, "                                 \
  "CASE WHEN t.ID IS NULL THEN -1 WHEN IFNULL(t.Asset, '') = '' OR t.Asset != 0 THEN 1 " \
  "ELSE -1 END AS sign FROM x JOIN Accounts a ON a.ID = x.id AND a.Deleted = 0 "         \
  "LEFT JOIN AccountTypes t "                                                            \
  "ON t.ID = CASE WHEN IFNULL(a.AcctType, 0) = 0 THEN 1 ELSE a.AcctType END) "

// The balance after transaction ?1 (%s: the balance column and an extra
// condition on the counted rows, for reconciled-only), from the cache: the
// latest month row before
// its month, from the first transaction's month on (else the starting
// balance), plus the counted rows of its month up to it.
constexpr const char* kBalanceAtFromCacheSQL =
    PW_TRANSACTION_VIEW
    "SELECT IFNULL((SELECT %s FROM MonthlyBalances WHERE Account = x.id "
    "    AND TimeStamp < " PW_MONTH("x.d") " AND TimeStamp >= " PW_MONTH(
        "(SELECT MIN(TransactionDate) FROM Transactions WHERE Account = x.id AND Deleted = 0)")
    "    ORDER BY TimeStamp DESC LIMIT 1), a.start) + "
    "  a.sign * (SELECT IFNULL(SUM(Amount), 0) FROM Transactions WHERE Account = x.id "
    "    AND Deleted = 0 AND IFNULL(Void, 0) = 0 %s AND TransactionDate >= substr(x.d, 1, 8) || '01' "
    "    AND TransactionDate <= x.d "
    "    AND (TransactionDate < x.d OR (TransactionDate = x.d AND ID <= x.key))) "
    "FROM x, a";

// The same from scratch: every counted row of the account up to it.
constexpr const char* kBalanceAtFromScratchSQL = PW_TRANSACTION_VIEW
    "SELECT a.start + a.sign * (SELECT IFNULL(SUM(Amount), 0) FROM Transactions "
    "  WHERE Account = x.id AND Deleted = 0 AND IFNULL(Void, 0) = 0 %s AND TransactionDate <= x.d "
    "  AND (TransactionDate < x.d OR (TransactionDate = x.d AND ID <= x.key))) FROM x, a";

constexpr const char* kReconciledOnly = "AND Reconciled != 0";

struct BenchBook {
  std::string folder;
  std::string path;
  LDataStore* store = nullptr;
  pwtest::Book book;
};

BenchBook g_book;

using Row = std::vector<int64_t>;

std::vector<Row> Rows(const char* sql, size_t columns) {
  std::vector<Row> rows;
  for (LSQLQuery q(g_book.store, sql); q.nColumns; q.Next()) {
    rows.emplace_back();
    for (size_t i = 0; i < columns; ++i) rows.back().push_back(q.GetInt64(i, 0));
  }
  return rows;
}

// The balance-at statements, prepared once and bound anew for each
// transaction as a routine that keeps its statements would run them.
struct BalanceAtStatements {
  LString cacheText[2], scratchText[2];  // all amounts, reconciled only
  std::unique_ptr<LSQLStatement> cache[2], scratch[2];

  BalanceAtStatements() {
    for (int reconciled = 0; reconciled < 2; ++reconciled) {
      const char* condition = reconciled ? kReconciledOnly : "";
      cacheText[reconciled] =
          StringPrintf(kBalanceAtFromCacheSQL, reconciled ? "BalanceReconciled" : "Balance", condition);
      scratchText[reconciled] = StringPrintf(kBalanceAtFromScratchSQL, condition);
      cache[reconciled] = std::make_unique<LSQLStatement>(g_book.store, cacheText[reconciled].c_str());
      scratch[reconciled] = std::make_unique<LSQLStatement>(g_book.store, scratchText[reconciled].c_str());
    }
  }

  static int64_t Run(LSQLStatement& statement, int key) {
    statement.Reset();
    statement.BindInt64(1, key);
    const int64_t value = statement.Step() ? statement.GetInt64(0, 0) : INT64_MIN;
    statement.Reset();
    return value;
  }
  int64_t FromCache(int key, bool reconciledOnly) { return Run(*cache[reconciledOnly], key); }
  int64_t FromScratch(int key, bool reconciledOnly) { return Run(*scratch[reconciledOnly], key); }
};

// One transaction picked at random each time, the same sequence for each
// benchmark.
const std::string& PickTransaction(std::mt19937& random) {
  return g_book.book.transactions[random() % g_book.book.transactions.size()];
}

// ---- Benchmarks ----

void BM_Rebuild(benchmark::State& state) {
  for (auto _ : state)
    if (!RebuildAllMonthlyBalances(g_book.store)) state.SkipWithError("rebuild failed");
}

void BM_MonthRowsSQL(benchmark::State& state) {
  for (auto _ : state) {
    int64_t total = 0;
    for (LSQLQuery q(g_book.store, kMonthRowsSQL); q.nColumns; q.Next()) total += q.GetInt64(2, 0) + q.GetInt64(3, 0);
    benchmark::DoNotOptimize(total);
  }
}

void BM_UpdateAllCurrentBalances(benchmark::State& state) {
  LAccountsTable accounts(g_book.store);
  for (auto _ : state)
    if (!accounts.UpdateAllCurrentBalances()) state.SkipWithError("update failed");
}

void BM_CurrentLatestRowSQL(benchmark::State& state) {
  LSQLStatement update(g_book.store, kCurrentLatestRowSQL);
  for (auto _ : state) {
    update.Reset();
    if (!update.Run()) state.SkipWithError("update failed");
  }
}

void BM_CurrentFromScratchSQL(benchmark::State& state) {
  for (auto _ : state) {
    int64_t total = 0;
    for (LSQLQuery q(g_book.store, kCurrentFromScratchSQL); q.nColumns; q.Next()) total += q.GetInt64(1, 0);
    benchmark::DoNotOptimize(total);
  }
}

void BM_BalanceAtTransaction(benchmark::State& state) {
  LTransactionsTable transactions(g_book.store);
  std::mt19937 random(11);
  for (auto _ : state)
    benchmark::DoNotOptimize(transactions.GetBalanceAtTransaction(PickTransaction(random).c_str(), false));
}

void BM_BalanceAtFromCacheSQL(benchmark::State& state) {
  BalanceAtStatements statements;
  std::mt19937 random(11);
  for (auto _ : state)
    benchmark::DoNotOptimize(statements.FromCache(std::atoi(PickTransaction(random).c_str()), false));
}

void BM_BalanceAtFromScratchSQL(benchmark::State& state) {
  BalanceAtStatements statements;
  std::mt19937 random(11);
  for (auto _ : state)
    benchmark::DoNotOptimize(statements.FromScratch(std::atoi(PickTransaction(random).c_str()), false));
}

// ---- An edit's refresh ----

// The row an edit changes: a counted, unreconciled row in the middle of the
// busiest account, whose amount each run moves by one unit and back.
struct EditedRow {
  int nAccount = 0;
  int64_t nKey = 0;
  std::string strDate;
  int nMonth = 0;  // its month's TimeStamp
  int nSign = 1;   // how the account counts amounts (a liability negates them)
  int nStep = 1;   // the next change of its amount
};

EditedRow g_edit;

bool PickEditedRow() {
  LDataStore* store = g_book.store;
  int account = 0;
  if (!store->QueryInt("SELECT Account FROM Transactions WHERE Deleted = 0 GROUP BY Account ORDER BY "
                       "COUNT(*) DESC LIMIT 1",
                       &account))
    return false;
  g_edit.nAccount = account;
  LSQLStatement pick(store,
                     "SELECT ID, TransactionDate, " PW_MONTH("TransactionDate") " FROM Transactions WHERE "
                     "Account = ?1 AND Deleted = 0 AND IFNULL(Void, 0) = 0 AND IFNULL(Reconciled, 0) = 0 ORDER "
                     "BY TransactionDate, ID LIMIT 1 OFFSET (SELECT COUNT(*) / 2 FROM Transactions WHERE "
                     "Account = ?1 AND Deleted = 0 AND IFNULL(Void, 0) = 0 AND IFNULL(Reconciled, 0) = 0)");
  pick.BindInt64(1, account);
  if (!pick.Step()) return false;
  g_edit.nKey = pick.GetInt64(0, 0);
  g_edit.strDate = pick.GetText(1);
  g_edit.nMonth = static_cast<int>(pick.GetInt64(2, 0));
  char key[kShortTextSize];
  KeyText(g_edit.nAccount, key);
  g_edit.nSign = LAccountsTable(store).IsAssetAccount(key) ? 1 : -1;
  return true;
}

// One edit of the row's amount and the refresh `refresh` makes of the
// month cache and the current balance, in one write transaction.
template <typename Refresh>
void TimeEdit(benchmark::State& state, Refresh refresh) {
  LSQLStatement amount(g_book.store, "UPDATE Transactions SET Amount = Amount + ?1 WHERE ID = ?2");
  for (auto _ : state) {
    LSQLWriteTransaction transaction(g_book.store);
    amount.Reset();
    amount.BindInt64(1, g_edit.nStep);
    amount.BindInt64(2, g_edit.nKey);
    if (!transaction.IsActive() || !amount.Run() || !refresh() || !transaction.Commit())
      state.SkipWithError("the edit failed");
    g_edit.nStep = -g_edit.nStep;
  }
}

// The refresh the Edit Transaction dialog's save makes: its month alone,
// the later months moved by the change.
void BM_EditRefresh(benchmark::State& state) {
  TimeEdit(state, [] {
    return LTransactionsTable(g_book.store)
        .RefreshBalances(g_edit.nAccount, g_edit.strDate.c_str(), g_edit.strDate.c_str());
  });
}

// The refresh of every month from the edited one's on, as saves made it
// before.
void BM_EditRefreshFromDateOn(benchmark::State& state) {
  TimeEdit(state,
           [] { return LTransactionsTable(g_book.store).RefreshBalances(g_edit.nAccount, g_edit.strDate.c_str()); });
}

// The plain SQL of the same change: the month rows from the row's month on
// and the current balance move by the change.
void BM_EditRefreshSQL(benchmark::State& state) {
  LSQLStatement months(g_book.store,
                       "UPDATE MonthlyBalances SET Balance = Balance + ?1 WHERE Account = ?2 AND TimeStamp >= ?3");
  LSQLStatement current(g_book.store, "UPDATE Accounts SET AcctCurrentBal = AcctCurrentBal + ?1 WHERE ID = ?2");
  TimeEdit(state, [&months, &current] {
    const int64_t change = g_edit.nSign * g_edit.nStep;
    months.Reset();
    months.BindInt64(1, change);
    months.BindInt64(2, g_edit.nAccount);
    months.BindInt64(3, g_edit.nMonth);
    current.Reset();
    current.BindInt64(1, change);
    current.BindInt64(2, g_edit.nAccount);
    return months.Run() && current.Run();
  });
}

// ---- The check ----

bool Fail(const char* what, const std::string& detail) {
  std::printf("check FAILED: %s: %s\n", what, detail.c_str());
  return false;
}

std::string RowText(const Row& row) {
  std::string text;
  for (int64_t v : row) {
    if (!text.empty()) text.push_back('|');
    text.append(std::to_string(v));
  }
  return text;
}

// Every MonthlyBalances row, as stored, equals the SQL's row of its account
// and month, and there is no other row (nor a second one of a month).
bool CheckMonths(const std::string& plant) {
  if (plant == "months")
    g_book.store->Exec(
        "UPDATE MonthlyBalances SET Balance = Balance + 1 WHERE rowid = "
        "(SELECT rowid FROM MonthlyBalances ORDER BY rowid LIMIT 1 OFFSET "
        "(SELECT COUNT(*) / 2 FROM MonthlyBalances))");
  const std::vector<Row> expected = Rows(kMonthRowsSQL, 4);
  const std::vector<Row> stored = Rows(
      "SELECT Account, TimeStamp, Balance, BalanceReconciled FROM MonthlyBalances "
      "ORDER BY 1, 2",
      4);
  if (expected.empty()) return Fail("monthly balances", "no rows to compare");
  for (size_t i = 0; i < std::max(expected.size(), stored.size()); ++i) {
    const std::string want = i < expected.size() ? RowText(expected[i]) : "(none)";
    const std::string have = i < stored.size() ? RowText(stored[i]) : "(none)";
    if (want != have) return Fail("monthly balances", "row " + have + ", expected " + want);
  }
  std::printf("check: %zu monthly balance rows match\n", stored.size());
  return true;
}

// Every live account's current balance, from the routine and from the
// cache-using statement, equals the from-scratch sum.
bool CheckCurrentBalances(const std::string& plant) {
  const std::vector<Row> expected = Rows(kCurrentFromScratchSQL, 2);
  const char* stored = "SELECT ID, AcctCurrentBal FROM Accounts WHERE Deleted = 0 ORDER BY 1";
  for (int pass = 0; pass < 2; ++pass) {
    g_book.store->Exec("UPDATE Accounts SET AcctCurrentBal = 0");
    LAccountsTable accounts(g_book.store);
    const bool ran = pass == 0 ? accounts.UpdateAllCurrentBalances() : g_book.store->Exec(kCurrentLatestRowSQL);
    const char* who = pass == 0 ? "current balances (routine)" : "current balances (SQL)";
    if (!ran) return Fail(who, "did not run");
    if (pass == 0 && plant == "current")
      g_book.store->Exec(
          "UPDATE Accounts SET AcctCurrentBal = AcctCurrentBal + 1 WHERE ID = "
          "(SELECT MAX(ID) FROM Accounts WHERE Deleted = 0)");
    const std::vector<Row> have = Rows(stored, 2);
    if (have != expected || expected.empty())
      for (size_t i = 0; i < std::max(have.size(), expected.size()); ++i)
        if (i >= have.size() || i >= expected.size() || have[i] != expected[i])
          return Fail(who, (i < have.size() ? RowText(have[i]) : "(none)") + ", expected " +
                               (i < expected.size() ? RowText(expected[i]) : "(none)"));
  }
  std::printf("check: %zu current balances match\n", expected.size());
  return true;
}

// Balances at random transactions, all amounts and reconciled only, from
// the routine and from the cache-using statement, equal the from-scratch
// sums.
bool CheckBalancesAt(const std::string& plant) {
  LTransactionsTable transactions(g_book.store);
  BalanceAtStatements statements;
  std::mt19937 random(3);
  for (int i = 0; i < kCheckedBalances; ++i) {
    const std::string& key = PickTransaction(random);
    const bool reconciledOnly = i % 2 == 1;
    const int64_t expected = statements.FromScratch(std::atoi(key.c_str()), reconciledOnly);
    int64_t routine = transactions.GetBalanceAtTransaction(key.c_str(), reconciledOnly);
    if (plant == "at" && i == kCheckedBalances / 2) ++routine;
    const int64_t sql = statements.FromCache(std::atoi(key.c_str()), reconciledOnly);
    const std::string where = "transaction " + key + (reconciledOnly ? " (reconciled)" : "");
    if (routine != expected)
      return Fail("balance at a transaction (routine)",
                  where + ": " + std::to_string(routine) + ", expected " + std::to_string(expected));
    if (sql != expected)
      return Fail("balance at a transaction (SQL)",
                  where + ": " + std::to_string(sql) + ", expected " + std::to_string(expected));
  }
  std::printf("check: %d balances at random transactions match\n", kCheckedBalances);
  return true;
}

// ---- Reporting ----

// Keeps the median CPU time of each benchmark (the single run's time when
// there is one repetition) for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> medians;

  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
      if (run.error_occurred) continue;
      const std::string name = run.run_name.function_name;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians[name] = run.GetAdjustedCPUTime();
        median_seen_.push_back(name);
      } else if (run.run_type == Run::RT_Iteration &&
                 std::find(median_seen_.begin(), median_seen_.end(), name) == median_seen_.end()) {
        medians[name] = run.GetAdjustedCPUTime();  // replaced by the median when there is one
      }
    }
  }

  void PrintRatio(const char* what, const char* routine, const char* sql) {
    const auto a = medians.find(routine), b = medians.find(sql);
    if (a == medians.end() || b == medians.end() || b->second <= 0) return;
    std::printf("ratio of medians %-44s %7.2f  (%s / %s)\n", what, a->second / b->second, routine, sql);
  }

 private:
  std::vector<std::string> median_seen_;
};

bool MakeBook(int transactions) {
  g_book.path = pwtest::CopyTemplateBook(&g_book.folder);
  if (g_book.path.empty()) return false;
  g_book.store = new LDataStore(kNoOpen);
  if (!g_book.store->OpenExisting(g_book.path.c_str())) return false;

  pwtest::BookOptions options;
  options.transactions = transactions;
  options.accounts = kAccounts;
  options.years = kYears;
  const auto start = std::chrono::steady_clock::now();
  g_book.book = pwtest::GenerateBook(g_book.store, options);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  int rows = 0;
  g_book.store->QueryInt("SELECT COUNT(*) FROM Transactions", &rows);
  std::printf(
      "book: %zu transactions written (%d rows with transfer mirrors), %d accounts, "
      "%d years, in %.1f s\n",
      g_book.book.transactions.size(), rows, kAccounts, kYears, seconds);
  return !g_book.book.transactions.empty();
}

void RemoveBook() {
  delete g_book.store;
  g_book.store = nullptr;
  if (!g_book.folder.empty()) DeleteFolderRecursive(g_book.folder.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  int transactions = kDefaultTransactions;
  std::string plant;
  bool repetitionsGiven = false;
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--transactions=", 15) == 0) {
      transactions = std::atoi(argv[i] + 15);
    } else if (std::strncmp(argv[i], "--plant=", 8) == 0) {
      plant = argv[i] + 8;
    } else {
      repetitionsGiven = repetitionsGiven || std::strstr(argv[i], "--benchmark_repetitions") == argv[i];
      args.push_back(argv[i]);
    }
  }
  std::string repetitions = kDefaultRepetitions;
  if (!repetitionsGiven) args.push_back(repetitions.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (transactions <= 0 || !MakeBook(transactions)) {
    std::fprintf(stderr, "cannot make the book\n");
    RemoveBook();
    return 1;
  }

  const bool rebuilt = RebuildAllMonthlyBalances(g_book.store);
  const bool checked = rebuilt && CheckMonths(plant) && CheckCurrentBalances(plant) && CheckBalancesAt(plant);
  if (!checked) {
    if (!rebuilt) std::printf("check FAILED: the rebuild failed\n");
    RemoveBook();
    return 1;
  }

  benchmark::RegisterBenchmark("Rebuild", BM_Rebuild)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("MonthRowsSQL", BM_MonthRowsSQL)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("UpdateAllCurrentBalances", BM_UpdateAllCurrentBalances)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("CurrentLatestRowSQL", BM_CurrentLatestRowSQL)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("CurrentFromScratchSQL", BM_CurrentFromScratchSQL)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BalanceAtTransaction", BM_BalanceAtTransaction)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BalanceAtFromCacheSQL", BM_BalanceAtFromCacheSQL)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BalanceAtFromScratchSQL", BM_BalanceAtFromScratchSQL)->Unit(benchmark::kMicrosecond);
  if (PickEditedRow()) {
    benchmark::RegisterBenchmark("EditRefresh", BM_EditRefresh)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("EditRefreshFromDateOn", BM_EditRefreshFromDateOn)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("EditRefreshSQL", BM_EditRefreshSQL)->Unit(benchmark::kMillisecond);
  }

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("rebuild of every account / month rows SQL", "Rebuild", "MonthRowsSQL");
  reporter.PrintRatio("current balances / latest-row UPDATE", "UpdateAllCurrentBalances", "CurrentLatestRowSQL");
  reporter.PrintRatio("current balances / from-scratch SUM", "UpdateAllCurrentBalances", "CurrentFromScratchSQL");
  reporter.PrintRatio("balance at a transaction / from-cache SQL", "BalanceAtTransaction", "BalanceAtFromCacheSQL");
  reporter.PrintRatio("balance at a transaction / from-scratch SUM", "BalanceAtTransaction", "BalanceAtFromScratchSQL");
  reporter.PrintRatio("an edit's month refresh / plain SQL", "EditRefresh", "EditRefreshSQL");
  reporter.PrintRatio("refresh from the date on / plain SQL", "EditRefreshFromDateOn", "EditRefreshSQL");
  // The edits leave every month row and current balance as SQL sums them.
  if (!CheckMonths("") || !CheckCurrentBalances("")) {
    RemoveBook();
    return 1;
  }
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak memory (maximum resident set): %.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  benchmark::Shutdown();
  RemoveBook();
  return 0;
}
