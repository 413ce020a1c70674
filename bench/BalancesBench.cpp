// Balances on a realistic book: the MonthlyBalances rebuild of every account
// against the plain SQL that computes the same month sums in one pass, and
// the account-balance routines against a plain SUM.
//
//   pw_bench_balances [--transactions=N] [benchmark flags]
//
// The book (N transactions, 100,000 unless given, over 20 years and 50
// accounts, with transfers, splits and voids) is written through the data
// store into a copy of the template data file in a temporary folder. After
// the runs the ratios of the routines' times to the plain SQL's are
// printed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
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

// The month sums of every account, cumulated, in one statement.
constexpr const char* kRawMonthSums =
    "SELECT Account, m, SUM(s) OVER (PARTITION BY Account ORDER BY m), "
    "SUM(r) OVER (PARTITION BY Account ORDER BY m) FROM ("
    "SELECT Account, CAST(substr(TransactionDate, 1, 4) AS INTEGER) * 12 + "
    "CAST(substr(TransactionDate, 6, 2) AS INTEGER) - 1 AS m, SUM(Amount) AS s, "
    "SUM(CASE WHEN Reconciled != 0 THEN Amount ELSE 0 END) AS r "
    "FROM Transactions WHERE Deleted = 0 AND IFNULL(Void, 0) = 0 GROUP BY Account, m) "
    "ORDER BY Account, m";

constexpr const char* kRawAccountSums =
    "SELECT Account, SUM(Amount) FROM Transactions WHERE Deleted = 0 AND IFNULL(Void, 0) = 0 "
    "GROUP BY Account";

struct BenchBook {
  std::string folder;
  std::string path;
  LDataStore* store = nullptr;
  pwtest::Book book;
};

BenchBook g_book;

void BM_RebuildMonthlyBalances(benchmark::State& state) {
  for (auto _ : state) RebuildAllMonthlyBalances(g_book.store);
}

void BM_RawMonthSums(benchmark::State& state) {
  for (auto _ : state) {
    int64_t total = 0;
    for (LSQLQuery q(g_book.store, kRawMonthSums); q.nColumns; q.Next())
      total += q.GetInt64(2, 0) + q.GetInt64(3, 0);
    benchmark::DoNotOptimize(total);
  }
}

void BM_UpdateAllCurrentBalances(benchmark::State& state) {
  LAccountsTable accounts(g_book.store);
  for (auto _ : state) accounts.UpdateAllCurrentBalances();
}

void BM_RawAccountSums(benchmark::State& state) {
  for (auto _ : state) {
    int64_t total = 0;
    for (LSQLQuery q(g_book.store, kRawAccountSums); q.nColumns; q.Next())
      total += q.GetInt64(1, 0);
    benchmark::DoNotOptimize(total);
  }
}

// One transaction picked at random each time, the same sequence for both.
const std::string& PickTransaction(std::mt19937& random) {
  return g_book.book.transactions[random() % g_book.book.transactions.size()];
}

void BM_BalanceAtTransaction(benchmark::State& state) {
  LTransactionsTable transactions(g_book.store);
  std::mt19937 random(11);
  for (auto _ : state)
    benchmark::DoNotOptimize(
        transactions.GetBalanceAtTransaction(PickTransaction(random).c_str(), false));
}

void BM_RawSumToTransaction(benchmark::State& state) {
  std::mt19937 random(11);
  for (auto _ : state) {
    const LString sql = StringPrintf(
        "SELECT SUM(t.Amount) FROM Transactions t, Transactions x WHERE x.ID = %d AND "
        "t.Account = x.Account AND t.Deleted = 0 AND IFNULL(t.Void, 0) = 0 AND "
        "(t.TransactionDate < x.TransactionDate OR (t.TransactionDate = x.TransactionDate AND "
        "t.ID <= x.ID))",
        std::atoi(PickTransaction(random).c_str()));
    LSQLQuery q(g_book.store, sql.c_str());
    benchmark::DoNotOptimize(q.GetInt64(0, 0));
  }
}

// Every month sum of the plain SQL equals the rebuilt row of its month.
bool RebuiltRowsMatchTheSums() {
  std::map<int, std::pair<int64_t, bool>> accounts;  // starting balance, asset
  LAccountsTable accountTable(g_book.store);
  for (int account : g_book.book.accounts) {
    const std::string key = std::to_string(account);
    LTransaction record;
    accountTable.GetLiveRecord(record, key.c_str());
    accounts[account] = {record.GetInt64("AcctStartingBal", 0),
                         accountTable.IsAssetAccount(key.c_str())};
  }
  LMonthlyBalancesTable months(g_book.store);
  size_t checked = 0;
  for (LSQLQuery q(g_book.store, kRawMonthSums); q.nColumns; q.Next(), ++checked) {
    const int account = static_cast<int>(q.GetInt64(0, 0));
    const int month = static_cast<int>(q.GetInt64(1, 0));
    const auto [start, asset] = accounts[account];
    int64_t balance = 0, reconciled = 0;
    if (!months.GetRow(account, month / 12, month % 12 + 1, &balance, &reconciled)) return false;
    const int64_t sign = asset ? 1 : -1;
    if (balance != start + sign * q.GetInt64(2, 0) || reconciled != start + sign * q.GetInt64(3, 0))
      return false;
  }
  return checked > 0;
}

// Keeps the mean real time of each benchmark for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> times;

  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports)
      if (!run.error_occurred && run.run_type == Run::RT_Iteration)
        times[run.benchmark_name()] = run.GetAdjustedRealTime();
  }

  void PrintRatio(const char* what, const char* routine, const char* raw) {
    const auto a = times.find(routine), b = times.find(raw);
    if (a == times.end() || b == times.end() || b->second <= 0) return;
    std::printf("ratio %-46s %10.1f  (%s / %s)\n", what, a->second / b->second, routine, raw);
  }
};

bool MakeBook(int transactions) {
  char resources[kShortTextSize], templatePath[kShortTextSize];
  GetResourcesFolder(resources, sizeof resources);
  PathJoin(templatePath, resources, "pursewell-0.vdb");
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pw-bench-XXXXXX";
  if (!mkdtemp(pattern.data())) return false;
  g_book.folder = pattern;
  g_book.path = pattern + "/book.vdb";
  if (!CopyFileSafely(templatePath, g_book.path.c_str())) {
    std::fprintf(stderr, "cannot copy the template data file %s\n", templatePath);
    return false;
  }
  g_book.store = new LDataStore(kNoOpen);
  if (!g_book.store->OpenExisting(g_book.path.c_str())) return false;

  pwtest::BookOptions options;
  options.transactions = transactions;
  options.accounts = kAccounts;
  options.years = kYears;
  const auto start = std::chrono::steady_clock::now();
  g_book.book = pwtest::GenerateBook(g_book.store, options);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  int rows = 0;
  g_book.store->QueryInt("SELECT COUNT(*) FROM Transactions", &rows);
  std::printf("book: %zu transactions written (%d rows with transfer mirrors), %d accounts, "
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
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--transactions=", 15) == 0) {
      transactions = std::atoi(argv[i] + 15);
    } else {
      args.push_back(argv[i]);
    }
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (transactions <= 0 || !MakeBook(transactions)) {
    std::fprintf(stderr, "cannot make the book\n");
    RemoveBook();
    return 1;
  }

  RebuildAllMonthlyBalances(g_book.store);
  const bool matches = RebuiltRowsMatchTheSums();
  std::printf("rebuilt monthly balances %s the plain SQL's month sums\n",
              matches ? "match" : "DO NOT MATCH");

  benchmark::RegisterBenchmark("RebuildMonthlyBalances/all accounts", BM_RebuildMonthlyBalances)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("RawMonthSums/one pass", BM_RawMonthSums)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("UpdateAllCurrentBalances", BM_UpdateAllCurrentBalances)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("RawAccountSums/one pass", BM_RawAccountSums)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BalanceAtTransaction/random", BM_BalanceAtTransaction)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("RawSumToTransaction/random", BM_RawSumToTransaction)
      ->Unit(benchmark::kMicrosecond);

  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("rebuild of every account / one-pass month sums",
                      "RebuildMonthlyBalances/all accounts", "RawMonthSums/one pass");
  reporter.PrintRatio("current balance of every account / SUM by account",
                      "UpdateAllCurrentBalances", "RawAccountSums/one pass");
  reporter.PrintRatio("balance at a transaction / SUM up to it",
                      "BalanceAtTransaction/random", "RawSumToTransaction/random");
  benchmark::Shutdown();
  RemoveBook();
  return matches ? 0 : 1;
}
