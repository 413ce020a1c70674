// Deleting accounts from the Accounts window on a realistic book: the data
// store's DeleteAccounts against the plain SQL that deletes the same rows,
// after a check that both leave the same book.
//
//   pw_bench_delete_accounts [--transactions=N] [--deleted=K] [benchmark flags]
//
// The book (N transactions, 200,000 unless given, over 20 years and 50
// accounts, with transfers, splits, voids and reconciled rows, its month
// rows and current balances, a schedule and an investment line and schedule
// for every account and a budget over all of them) is written through the
// data store into a copy of the template data file. K accounts (10 unless
// given: about 45,000 transactions at the default size) are deleted in one
// write, each run on a fresh copy of the book, and only the delete is timed.
//
// The plain SQL does in one transaction what the delete must: it marks the
// accounts' live, unreconciled transactions deleted (except transfers whose
// other side is reconciled in another account) with their split lines and
// the other sides of their transfers, their schedules, investment lines and
// investment schedules, takes them out of the budget, computes the month
// rows of every account that lost a row again from the first month that
// changed, writes the current balances, and marks the account rows.
//
// The check compares the two books: every row's Deleted flag in the tables
// the delete touches, the budget's accounts, each live account's current
// balance, and each live account's month rows from its first to its last
// live transaction (the plain SQL computes them from the transactions, so
// the delete's must equal those sums). A difference ends the program with
// status 1. The ratio of the medians (real and CPU time) is printed after
// the runs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "datastore/LSQLDatabase.h"
#include "foundation/LFile.h"
#include "foundation/LFormat.h"
#include "testsupport/BookGenerator.h"

namespace {

constexpr int kDefaultTransactions = 200000;
constexpr int kDefaultDeleted = 10;
constexpr int kAccounts = 50;

// The month index (year * 12 + month - 1) of a "YYYY-MM-DD" date.
#define PW_MONTH_OF(d) "(CAST(substr(" d ", 1, 4) AS INTEGER) * 12 + CAST(substr(" d ", 6, 2) AS INTEGER) - 1)"
// +1 for an asset account, -1 for a liability (the book's accounts all have
// a type with its Asset flag).
#define PW_SIGN_OF(account)                                                                                  \
  "(CASE WHEN (SELECT Asset FROM AccountTypes WHERE ID = (SELECT AcctType FROM Accounts WHERE ID = " account \
  ")) = 0 THEN -1 ELSE 1 END)"

// The plain delete; the accounts are in temp.plain_accounts.
constexpr const char* kPlainDeleteSQL =
    "CREATE TEMP TABLE plain_rows AS SELECT t.ID AS id, t.Account AS account, t.TransactionDate AS d, "
    "  t.SplitTransaction AS split, t.ReferencedAccount AS other, t.ReferencedID AS otherId "
    "  FROM Transactions t LEFT JOIN Transactions m ON m.ID = t.ReferencedID AND t.ReferencedAccount <> 0 "
    "  AND m.Account <> t.Account AND m.Deleted = 0 "
    "  WHERE t.Account IN (SELECT id FROM temp.plain_accounts) AND t.Deleted = 0 AND t.Reconciled = 0 "
    "  AND IFNULL(m.Reconciled, 0) = 0;"
    "UPDATE SplitTransactions SET Deleted = 1 WHERE TransactionID IN (SELECT id FROM temp.plain_rows "
    "  WHERE split <> 0) AND Deleted = 0;"
    "UPDATE Transactions SET Deleted = 1 WHERE (ID IN (SELECT id FROM temp.plain_rows) OR ID IN "
    "  (SELECT otherId FROM temp.plain_rows WHERE other <> 0)) AND Deleted = 0;"
    "UPDATE ScheduledTransactions SET Deleted = 1 WHERE Account IN (SELECT id FROM temp.plain_accounts) "
    "  AND Deleted = 0;"
    "UPDATE ScheduledInvestments SET Deleted = 1 WHERE Account IN (SELECT id FROM temp.plain_accounts) "
    "  AND Deleted = 0;"
    "UPDATE Investments SET Deleted = 1 WHERE Account IN (SELECT id FROM temp.plain_accounts) AND Deleted = 0;"
    "DELETE FROM BudgetAccounts WHERE AccountID IN (SELECT id FROM temp.plain_accounts);"
    // The live accounts that lost a row, each with the first month that
    // changed, and their months from it to their last live transaction's.
    "CREATE TEMP TABLE plain_changed AS SELECT account AS id, MIN(" PW_MONTH_OF("d") ") AS lo FROM "
    "  (SELECT account, d FROM temp.plain_rows UNION ALL SELECT other, d FROM temp.plain_rows WHERE other <> 0) "
    "  WHERE account NOT IN (SELECT id FROM temp.plain_accounts) GROUP BY account;"
    "DELETE FROM MonthlyBalances WHERE Account IN (SELECT id FROM temp.plain_changed) AND TimeStamp >= "
    "  (SELECT lo FROM temp.plain_changed WHERE id = Account);"
    "INSERT INTO MonthlyBalances (Account, TimeStamp, Balance, BalanceReconciled) "
    "  WITH RECURSIVE sums AS (SELECT Account AS id, " PW_MONTH_OF("TransactionDate") " AS m, "
    "    SUM(CASE WHEN IFNULL(CAST(Void AS INTEGER), 0) = 0 THEN Amount ELSE 0 END) AS s, "
    "    SUM(CASE WHEN IFNULL(CAST(Void AS INTEGER), 0) = 0 AND Reconciled <> 0 THEN Amount ELSE 0 END) AS r "
    "    FROM Transactions WHERE Account IN (SELECT id FROM temp.plain_changed) AND Deleted = 0 GROUP BY 1, 2), "
    "  span AS (SELECT c.id, MIN(sums.m) AS first, c.lo, MAX(sums.m) AS hi FROM temp.plain_changed c "
    "    JOIN sums ON sums.id = c.id GROUP BY c.id), "
    "  months(id, m, lo, hi) AS (SELECT id, first, lo, hi FROM span UNION ALL "
    "    SELECT id, m + 1, lo, hi FROM months WHERE m < hi), "
    "  running AS (SELECT months.id, months.m, months.lo, "
    "    a.AcctStartingBal + " PW_SIGN_OF("months.id") " * SUM(IFNULL(sums.s, 0)) OVER w AS b, "
    "    a.AcctStartingBal + " PW_SIGN_OF("months.id") " * SUM(IFNULL(sums.r, 0)) OVER w AS br "
    "    FROM months JOIN Accounts a ON a.ID = months.id "
    "    LEFT JOIN sums ON sums.id = months.id AND sums.m = months.m "
    "    WINDOW w AS (PARTITION BY months.id ORDER BY months.m)) "
    "  SELECT id, m, b, br FROM running WHERE m >= lo;"
    "UPDATE Accounts SET AcctCurrentBal = IFNULL((SELECT Balance FROM MonthlyBalances WHERE Account = "
    "  Accounts.ID ORDER BY TimeStamp DESC LIMIT 1), AcctStartingBal) WHERE ID IN (SELECT id FROM "
    "  temp.plain_changed);"
    "DELETE FROM Variables WHERE ID IN (SELECT p || a.id FROM temp.plain_accounts a, (SELECT 'SSACFI' AS p "
    "  UNION ALL SELECT 'SSACRN' UNION ALL SELECT 'SSACAN' UNION ALL SELECT 'SSACUI' UNION ALL "
    "  SELECT 'SSACUP'));"
    "UPDATE Accounts SET Deleted = 1, AcctDescription = '', AcctNotes = '', AcctNumber = '', "
    "  AcctCurrentBal = 0, AcctStartingBal = 0, AcctUserID = '', AcctUserPass = '', "
    "  FinancialInstitution = '', RoutingNumber = '' WHERE ID IN (SELECT id FROM temp.plain_accounts);"
    "DROP TABLE temp.plain_rows; DROP TABLE temp.plain_changed; DROP TABLE temp.plain_accounts;";

// What both deletes must leave, as text: the flags, the budget's accounts,
// the live accounts' balances and their month rows over their live
// transactions' months.
constexpr const char* kBookSQL[] = {
    "SELECT 'T', ID, Deleted FROM Transactions ORDER BY ID",
    "SELECT 'S', ID, Deleted FROM SplitTransactions ORDER BY ID",
    "SELECT 'ST', ID, Deleted FROM ScheduledTransactions ORDER BY ID",
    "SELECT 'I', ID, Deleted FROM Investments ORDER BY ID",
    "SELECT 'SI', ID, Deleted FROM ScheduledInvestments ORDER BY ID",
    "SELECT 'B', ID, AccountID FROM BudgetAccounts ORDER BY ID",
    "SELECT 'A', ID, Deleted, CASE WHEN Deleted = 0 THEN AcctCurrentBal END FROM Accounts ORDER BY ID",
    "SELECT 'M', mb.Account, mb.TimeStamp, mb.Balance, mb.BalanceReconciled FROM MonthlyBalances mb "
    "  JOIN (SELECT Account AS id, MIN(" PW_MONTH_OF("TransactionDate") ") AS lo, "
    "  MAX(" PW_MONTH_OF("TransactionDate") ") AS hi FROM Transactions WHERE Deleted = 0 GROUP BY Account) s "
    "  ON s.id = mb.Account JOIN Accounts a ON a.ID = mb.Account AND a.Deleted = 0 "
    "  WHERE mb.TimeStamp BETWEEN s.lo AND s.hi ORDER BY 2, 3, 4",
};
#undef PW_SIGN_OF
#undef PW_MONTH_OF

struct BenchBook {
  std::string folder;                // the temporary folder of the book and its copies
  std::string path;                  // the book before any delete
  std::vector<std::string> deleted;  // the keys of the accounts deleted
};
BenchBook* g_book = nullptr;

// Opens a fresh copy of the book; null when it cannot be made.
std::unique_ptr<LDataStore> OpenCopy() {
  const std::string copy = g_book->folder + "/copy.vdb";
  ::unlink(copy.c_str());
  if (!CopyFileSafely(g_book->path.c_str(), copy.c_str())) return nullptr;
  auto store = std::make_unique<LDataStore>(kNoOpen);
  if (!store->OpenExisting(copy.c_str())) return nullptr;
  return store;
}

// The data store's delete, as the Accounts window runs it.
bool DeleteWithTheStore(LDataStore* store) { return LAccountsTable(store).DeleteAccounts(g_book->deleted, {}); }

// The plain SQL's delete, in one transaction.
bool DeleteWithPlainSQL(LDataStore* store) {
  std::string sql = "BEGIN IMMEDIATE; CREATE TEMP TABLE plain_accounts (id INTEGER PRIMARY KEY);";
  for (const std::string& key : g_book->deleted) sql += "INSERT INTO temp.plain_accounts VALUES (" + key + ");";
  sql += kPlainDeleteSQL;
  sql += "COMMIT;";
  if (store->Exec(sql.c_str())) return true;
  store->Exec("ROLLBACK");
  return false;
}

// The book as kBookSQL reads it.
std::string BookText(LDataStore* store) {
  std::string text;
  for (const char* sql : kBookSQL) {
    for (LSQLQuery q(store, sql); q.nColumns; q.Next()) {
      for (uint64_t i = 0; i < q.nColumns; ++i) {
        char cell[kShortTextSize];
        q.GetText(i, "", cell);
        text += cell;
        text += '|';
      }
      text += '\n';
    }
  }
  return text;
}

// One delete on a fresh copy of the book, its time alone (the copy and
// closing it are not counted).
void BM_Delete(benchmark::State& state, bool (*remove)(LDataStore*)) {
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<LDataStore> store = OpenCopy();
    if (!store) {
      state.SkipWithError("cannot copy the book");
      return;
    }
    state.ResumeTiming();
    const bool deleted = remove(store.get());
    state.PauseTiming();
    store.reset();
    state.ResumeTiming();
    if (!deleted) {
      state.SkipWithError("the delete failed");
      return;
    }
  }
}

// A schedule, an investment line and an investment schedule of every
// account, and a budget over all of them.
bool AddOtherRows(LDataStore* store, const std::vector<int>& accounts) {
  std::string sql = "BEGIN; INSERT INTO Budgets (ID, BudgetName, OverBudgetWarning, Deleted) VALUES (1, 'All', 0, 0);";
  for (size_t i = 0; i < accounts.size(); ++i) {
    const std::string id = std::to_string(900000 + i), account = std::to_string(accounts[i]);
    sql += "INSERT INTO ScheduledTransactions (ID, Account, Amount, NextTransactionDate, Deleted) VALUES (" + id +
           ", " + account +
           ", -1000, '2030-01-01', 0);"
           "INSERT INTO Investments (ID, Account, Amount, TransactionDate, InvestmentType, Security, "
           "NumberOfShares, PricePaid, Commission, TotalCost, Deleted) VALUES (" +
           id + ", " + account +
           ", 0, '2020-01-02', 0, 1, 10, 100, 0, 1000, 0);"
           "INSERT INTO ScheduledInvestments (ID, Account, ActionType, SecurityAccount, Deleted) VALUES (" +
           id + ", " + account +
           ", 0, 1, 0);"
           "INSERT INTO BudgetAccounts (ID, BudgetID, AccountID) VALUES (" +
           id + ", 1, " + account + ");";
  }
  sql += "COMMIT;";
  return store->Exec(sql.c_str());
}

bool MakeBook(int transactions, int deleted) {
  g_book->path = pwtest::CopyTemplateBook(&g_book->folder);
  if (g_book->path.empty()) return false;
  LDataStore store(kNoOpen);
  if (!store.OpenExisting(g_book->path.c_str())) return false;
  pwtest::BookOptions options;
  options.transactions = transactions;
  options.accounts = kAccounts;
  const time_t start = time(nullptr);
  const pwtest::Book book = pwtest::GenerateBook(&store, options);
  if (book.transactions.empty() || !AddOtherRows(&store, book.accounts) || !RebuildAllMonthlyBalances(&store) ||
      !LAccountsTable(&store).UpdateAllCurrentBalances())
    return false;
  for (int i = 0; i < deleted && i < static_cast<int>(book.accounts.size()); ++i)
    g_book->deleted.push_back(std::to_string(book.accounts[static_cast<size_t>(i)]));
  std::string list;
  for (const std::string& key : g_book->deleted) list += (list.empty() ? "" : ", ") + key;
  int rows = 0, theirs = 0;
  store.QueryInt("SELECT COUNT(*) FROM Transactions", &rows);
  store.QueryInt(("SELECT COUNT(*) FROM Transactions WHERE Account IN (" + list + ")").c_str(), &theirs);
  std::printf(
      "book: %d transactions rows, %d accounts, written in %lld s; deleting %zu accounts holding %d of "
      "them\n",
      rows, kAccounts, static_cast<long long>(time(nullptr) - start), g_book->deleted.size(), theirs);
  return true;
}

// Both deletes on copies of the book; true when they leave the same book.
bool SameBooks() {
  std::unique_ptr<LDataStore> withStore = OpenCopy();
  if (!withStore || !DeleteWithTheStore(withStore.get())) return false;
  const std::string a = BookText(withStore.get());
  withStore.reset();
  std::unique_ptr<LDataStore> withSQL = OpenCopy();
  if (!withSQL || !DeleteWithPlainSQL(withSQL.get())) return false;
  const std::string b = BookText(withSQL.get());
  const bool same = a == b;
  std::printf("the delete's book (%zu bytes of rows) is %s the plain SQL's\n", a.size(),
              same ? "the same as" : "NOT THE SAME AS");
  return same;
}

}  // namespace

int main(int argc, char** argv) {
  int transactions = kDefaultTransactions, deleted = kDefaultDeleted;
  char repetitions[] = "--benchmark_repetitions=5";
  char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
  std::vector<char*> args{argv[0], repetitions, aggregatesOnly};
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--transactions=", 15) == 0)
      transactions = std::atoi(argv[i] + 15);
    else if (std::strncmp(argv[i], "--deleted=", 10) == 0)
      deleted = std::atoi(argv[i] + 10);
    else
      args.push_back(argv[i]);
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  BenchBook book;
  g_book = &book;
  const bool made = transactions > 0 && deleted > 0 && MakeBook(transactions, deleted);
  if (!made) std::fprintf(stderr, "cannot make the book\n");
  const bool same = made && SameBooks();
  if (same) {
    benchmark::RegisterBenchmark("DeleteAccounts", BM_Delete, DeleteWithTheStore)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("PlainDelete", BM_Delete, DeleteWithPlainSQL)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("DeleteAccounts / plain SQL", "DeleteAccounts", "PlainDelete");
  }
  benchmark::Shutdown();
  if (!book.folder.empty()) DeleteFolderRecursive(book.folder.c_str());
  return same ? 0 : 1;
}
