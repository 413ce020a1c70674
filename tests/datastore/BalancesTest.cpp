// Account balances and monthly balances, checked against the same sums
// computed by the sqlite3 tool on random books, and the writers that keep
// them current.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "datastore/LAccountBalances.h"
#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "testsupport/BookGenerator.h"
#include "tests/datastore/DataStoreTestUtil.h"

namespace {

using pwtest::Sql;

// The sign and starting balance of every live account, as the balance
// routines read them, and the counted transactions with their months.
const char* const kOracleViews =
    "WITH acct AS (SELECT a.ID AS id, IFNULL(a.AcctStartingBal, 0) AS start, "
    "  CASE WHEN t.ID IS NULL THEN -1 WHEN IFNULL(t.Asset, '') = '' OR t.Asset != 0 THEN 1 "
    "  ELSE -1 END AS sign "
    "  FROM Accounts a LEFT JOIN AccountTypes t "
    "  ON t.ID = CASE WHEN IFNULL(a.AcctType, 0) = 0 THEN 1 ELSE a.AcctType END "
    "  WHERE a.Deleted = 0), "
    "tx AS (SELECT ID AS key, Account AS id, Amount AS amount, TransactionDate AS date, "
    "  IFNULL(Reconciled, 0) != 0 AS rec, "
    "  CAST(substr(TransactionDate, 1, 4) AS INTEGER) * 12 + "
    "  CAST(substr(TransactionDate, 6, 2) AS INTEGER) - 1 AS m "
    "  FROM Transactions WHERE Deleted = 0 AND IFNULL(Void, 0) = 0) ";

// Every MonthlyBalances row of a live account with the balances the oracle
// gives for its month.
std::string OracleMonths(const std::string& path) {
  return Sql(path, std::string(kOracleViews) +
                       "SELECT mb.Account, mb.TimeStamp, "
                       "acct.start + acct.sign * (SELECT IFNULL(SUM(amount), 0) FROM tx "
                       "  WHERE tx.id = mb.Account AND tx.m <= mb.TimeStamp), "
                       "acct.start + acct.sign * (SELECT IFNULL(SUM(amount), 0) FROM tx "
                       "  WHERE tx.id = mb.Account AND rec AND tx.m <= mb.TimeStamp) "
                       "FROM MonthlyBalances mb JOIN acct ON acct.id = mb.Account ORDER BY 1, 2");
}

std::string StoredMonths(const std::string& path) {
  return Sql(path,
             "SELECT Account, TimeStamp, Balance, BalanceReconciled FROM MonthlyBalances "
             "WHERE Account IN (SELECT ID FROM Accounts WHERE Deleted = 0) ORDER BY 1, 2");
}

// Months from each live account's first to its last live transaction that
// do not have exactly one row.
std::string MissingMonths(const std::string& path) {
  return Sql(path,
             "WITH RECURSIVE span AS (SELECT Account AS id, "
             "  MIN(CAST(substr(TransactionDate, 1, 4) AS INTEGER) * 12 + "
             "      CAST(substr(TransactionDate, 6, 2) AS INTEGER) - 1) AS lo, "
             "  MAX(CAST(substr(TransactionDate, 1, 4) AS INTEGER) * 12 + "
             "      CAST(substr(TransactionDate, 6, 2) AS INTEGER) - 1) AS hi "
             "  FROM Transactions WHERE Deleted = 0 AND Account IN "
             "  (SELECT ID FROM Accounts WHERE Deleted = 0) GROUP BY Account), "
             "months(id, m, hi) AS (SELECT id, lo, hi FROM span "
             "  UNION ALL SELECT id, m + 1, hi FROM months WHERE m < hi) "
             "SELECT id, m FROM months WHERE (SELECT COUNT(*) FROM MonthlyBalances "
             "  WHERE Account = months.id AND TimeStamp = months.m) != 1");
}

// The balance after each live transaction: all counted rows of its account
// dated before it, and those of its date with a key not above its own.
std::string OracleBalanceAt(const std::string& path, bool reconciledOnly) {
  return Sql(path, std::string(kOracleViews) +
                       "SELECT t.ID, acct.start + acct.sign * (SELECT IFNULL(SUM(amount), 0) "
                       "FROM tx WHERE tx.id = t.Account " +
                       (reconciledOnly ? "AND rec " : "") +
                       "AND (tx.date < t.TransactionDate OR (tx.date = t.TransactionDate AND "
                       "tx.key <= t.ID))) FROM Transactions t JOIN acct ON acct.id = t.Account "
                       "WHERE t.Deleted = 0 ORDER BY t.ID");
}

std::string OracleCurrentBalances(const std::string& path) {
  return Sql(path, std::string(kOracleViews) +
                       "SELECT acct.id, acct.start + acct.sign * (SELECT IFNULL(SUM(amount), 0) "
                       "FROM tx WHERE tx.id = acct.id) FROM acct ORDER BY 1");
}

// The balance after each live transaction of a live account; ofCurrentCache
// asks the routine for callers that know the month cache current.
std::string BalanceAtEachTransaction(LDataStore* store, bool reconciledOnly, bool ofCurrentCache = false) {
  const std::vector<LShortString> keys =
      QueryColumnTexts(store,
                       "SELECT Transactions.ID FROM Transactions JOIN Accounts ON Accounts.ID = "
                       "Transactions.Account WHERE Transactions.Deleted = 0 AND Accounts.Deleted = 0 "
                       "ORDER BY Transactions.ID");
  LTransactionsTable transactions(store);
  std::ostringstream out;
  for (const LShortString& key : keys)
    out << (out.tellp() ? "\n" : "") << key.c_str() << "|"
        << (ofCurrentCache ? transactions.GetBalanceAtTransactionOfCurrentCache(key, reconciledOnly)
                           : transactions.GetBalanceAtTransaction(key, reconciledOnly));
  return out.str();
}

// The month counts of every live account as MonthlyCounts holds them, and
// as the rows give them: each month's live transactions, void ones
// included.
std::string StoredCounts(const std::string& path) {
  return Sql(path,
             "SELECT Account, TimeStamp, TransactionCount FROM MonthlyCounts WHERE Account IN "
             "(SELECT ID FROM Accounts WHERE Deleted = 0) ORDER BY 1, 2");
}

std::string OracleCounts(const std::string& path) {
  return Sql(path,
             "SELECT Account, CAST(substr(TransactionDate, 1, 4) AS INTEGER) * 12 + "
             "CAST(substr(TransactionDate, 6, 2) AS INTEGER) - 1 AS m, COUNT(*) FROM Transactions "
             "WHERE Deleted = 0 AND Account IN (SELECT ID FROM Accounts WHERE Deleted = 0) "
             "GROUP BY 1, 2 ORDER BY 1, 2");
}

// Periods a register shows: all of time, whole years and months, months
// cut at either end, a few days, one day, none (the ends crossed).
constexpr const char* kPeriods[][2] = {
    {"1900-01-01", "2999-12-31"}, {"2005-01-01", "2005-12-31"}, {"2006-02-01", "2006-02-28"},
    {"2005-02-15", "2007-07-14"}, {"2006-03-10", "2006-03-20"}, {"2006-04-30", "2006-05-01"},
    {"2007-06-02", "2007-06-30"}, {"2007-06-01", "2007-06-29"}, {"2005-07-04", "2005-07-04"},
    {"2007-12-31", "2007-01-01"}, {"2004-12-31", "2008-12-01"}, {"2005-01-31", "2005-03-01"},
};

// The count of each live account's transactions in each period, as
// CountTransactionsOfPeriod gives it with the month cache current (or not),
// and as COUNT(*) over the rows gives it.
std::string PeriodCounts(LDataStore* store, bool cacheCurrent) {
  std::ostringstream out;
  for (const LShortString& key : QueryColumnTexts(store, "SELECT ID FROM Accounts WHERE Deleted = 0 ORDER BY ID"))
    for (size_t i = 0; i < std::size(kPeriods); ++i)
      out << (out.tellp() ? "\n" : "") << key.c_str() << "|" << i << "|"
          << CountTransactionsOfPeriod(store, static_cast<int>(ParseInt64(key.c_str())), kPeriods[i][0], kPeriods[i][1],
                                       cacheCurrent);
  return out.str();
}

std::string OraclePeriodCounts(const std::string& path) {
  std::string periods;
  for (size_t i = 0; i < std::size(kPeriods); ++i)
    periods += (i ? ", (" : "(") + std::to_string(i) + ", '" + kPeriods[i][0] + "', '" + kPeriods[i][1] + "')";
  return Sql(path, "WITH p(i, lo, hi) AS (VALUES " + periods +
                       ") SELECT a.ID, p.i, (SELECT COUNT(*) FROM Transactions WHERE Account = a.ID AND "
                       "Deleted = 0 AND TransactionDate >= p.lo AND TransactionDate <= p.hi) FROM Accounts a, p "
                       "WHERE a.Deleted = 0 ORDER BY a.ID, p.i");
}

// The month counts, and every period's count from them, equal the rows'.
void ExpectCountsMatchRows(LDataStore* store, const std::string& path) {
  EXPECT_EQ(StoredCounts(path), OracleCounts(path));
  const std::string rows = OraclePeriodCounts(path);
  EXPECT_EQ(PeriodCounts(store, true), rows);
  EXPECT_EQ(PeriodCounts(store, false), rows);
}

// Every balance the routines give equals the oracle's.
void ExpectBalancesMatchOracle(LDataStore* store, const std::string& path) {
  ExpectCountsMatchRows(store, path);
  EXPECT_EQ(MissingMonths(path), "");
  const std::string stored = StoredMonths(path);
  EXPECT_FALSE(stored.empty());
  EXPECT_EQ(stored, OracleMonths(path));
  EXPECT_EQ(BalanceAtEachTransaction(store, false), OracleBalanceAt(path, false));
  EXPECT_EQ(BalanceAtEachTransaction(store, true), OracleBalanceAt(path, true));
  // Worked back from the month's end for the second half of each month.
  EXPECT_EQ(BalanceAtEachTransaction(store, false, true), OracleBalanceAt(path, false));
  EXPECT_EQ(BalanceAtEachTransaction(store, true, true), OracleBalanceAt(path, true));
  // The many-account reader gives the same balances before any is stored.
  LAccountBalances balances(store);
  std::ostringstream latest;
  for (const LShortString& key : QueryColumnTexts(store, "SELECT ID FROM Accounts WHERE Deleted = 0 ORDER BY ID"))
    latest << (latest.tellp() ? "\n" : "") << key.c_str() << "|" << balances.LatestBalance(key);
  EXPECT_EQ(latest.str(), OracleCurrentBalances(path));
  LAccountsTable accounts(store);
  accounts.UpdateAllCurrentBalances();
  EXPECT_EQ(Sql(path, "SELECT ID, AcctCurrentBal FROM Accounts WHERE Deleted = 0 ORDER BY 1"),
            OracleCurrentBalances(path));
}

// A random book of 250 transactions over three years in `accounts` accounts.
pwtest::Book RandomBook(LDataStore* store, uint32_t seed, int accounts) {
  pwtest::BookOptions options;
  options.transactions = 250;
  options.accounts = accounts;
  options.years = 3;
  options.seed = seed;
  return pwtest::GenerateBook(store, options);
}

TEST(Balances, RandomBooksMatchTheOracle) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    const std::string path = pwtest::NewDataFile();
    auto store = pwtest::OpenStore(path);
    const pwtest::Book book = RandomBook(store.get(), seed, 6);
    ASSERT_GT(book.transactions.size(), 200u);
    RebuildAllMonthlyBalances(store.get());
    ExpectBalancesMatchOracle(store.get(), path);

    // Changes through the writers, which refresh the balances themselves,
    // and by hand followed by a rebuild from the earliest date touched: new
    // amounts, deletions, voids, dates moved to other months and rows moved
    // to other accounts.
    std::mt19937 random(seed);
    LTransactionsTable transactions(store.get());
    LMonthlyBalancesTable months(store.get());
    for (int i = 0; i < 50; ++i) {
      const std::string& key = book.transactions[random() % book.transactions.size()];
      LTransaction record;
      if (!transactions.GetLiveRecord(record, key.c_str())) continue;
      const int account = record.GetInt("Account", 0);
      char date[kShortTextSize];
      record.GetString("TransactionDate", "", date);
      switch (i % 5) {
        case 0:
          record.Reset();
          EXPECT_TRUE(transactions.SetAmount(key.c_str(), static_cast<int64_t>(random() % 90000) - 45000));
          break;
        case 1: {
          const bool reconciled = record.GetBool("Reconciled", false);
          record.Reset();
          EXPECT_EQ(transactions.DeleteTransaction(key.c_str()), !reconciled);
          break;
        }
        case 2:
          record.SetString("Void", record.GetBool("Void", false) ? "0" : "1");
          EXPECT_TRUE(record.Save());
          months.Rebuild(account, date);
          break;
        case 3: {
          const int other = book.accounts[random() % book.accounts.size()];
          record.SetInt("Account", other);
          EXPECT_TRUE(record.Save());
          EXPECT_TRUE(months.Rebuild(account, date));
          EXPECT_TRUE(months.Rebuild(other, date));
          break;
        }
        default: {
          // Earlier or later, often out of the last month of the account.
          char moved[32];
          std::snprintf(moved, sizeof moved, "%.4d-%.2d-%.2d", 2004 + static_cast<int>(random() % 5),
                        1 + static_cast<int>(random() % 12), 1 + static_cast<int>(random() % 28));
          record.SetString("TransactionDate", moved);
          EXPECT_TRUE(record.Save());
          months.Rebuild(account, std::string(moved) < date ? moved : date);
          break;
        }
      }
    }
    ExpectBalancesMatchOracle(store.get(), path);
  }
}

// Changes by hand to one row, each followed by the rebuild of the months it
// touched alone (RebuildMonths, later months moved by the change), as the
// Edit Transaction dialog's save refreshes them: the cache stays what the
// oracle sums, counts included.
TEST(Balances, RebuildOfTheChangedMonthsMatchesTheOracle) {
  enum Change { kAmount, kDate, kAccount, kDelete, kVoid, kReconciled, kChanges };
  for (uint32_t seed : {4u, 5u}) {
    SCOPED_TRACE(seed);
    const std::string path = pwtest::NewDataFile();
    auto store = pwtest::OpenStore(path);
    const pwtest::Book book = RandomBook(store.get(), seed, 4);
    ASSERT_TRUE(RebuildAllMonthlyBalances(store.get()));
    std::mt19937 random(seed);
    LTransactionsTable transactions(store.get());
    LMonthlyBalancesTable months(store.get());
    for (int i = 0; i < 60; ++i) {
      const std::string& key = book.transactions[random() % book.transactions.size()];
      LTransaction record;
      if (!transactions.GetLiveRecord(record, key.c_str())) continue;
      const int account = record.GetInt("Account", 0);
      int newAccount = account;
      char date[kShortTextSize];
      record.GetString("TransactionDate", "", date);
      std::string newDate = date;
      switch (static_cast<Change>(i % kChanges)) {
        case kAmount:
          record.SetInt64("Amount", static_cast<int64_t>(random() % 90000) - 45000);
          break;
        case kDate: {
          char moved[32];
          std::snprintf(moved, sizeof moved, "%.4d-%.2d-%.2d", 2004 + static_cast<int>(random() % 3),
                        1 + static_cast<int>(random() % 12), 1 + static_cast<int>(random() % 28));
          newDate = moved;
          record.SetString("TransactionDate", moved);
          break;
        }
        case kAccount:
          newAccount = book.accounts[random() % book.accounts.size()];
          record.SetInt("Account", newAccount);
          break;
        case kDelete:
          record.SetString("Deleted", "1");
          break;
        case kVoid:
          record.SetString("Void", record.GetBool("Void", false) ? "0" : "1");
          break;
        default:
          record.SetString("Reconciled", record.GetBool("Reconciled", false) ? "0" : "1");
          break;
      }
      ASSERT_TRUE(record.Save());
      const std::string first = std::min<std::string>(date, newDate), last = std::max<std::string>(date, newDate);
      EXPECT_TRUE(months.RebuildMonths(account, first.c_str(), last.c_str()));
      if (newAccount != account) {
        EXPECT_TRUE(months.RebuildMonths(newAccount, first.c_str(), last.c_str()));
      }
    }
    ExpectBalancesMatchOracle(store.get(), path);
  }
}

// An account that is a large part of the table has its rows summed in the
// order the table stores them; one that is a small part, by the index of
// dates. Changes by hand (amounts, voids, reconciled marks, dates moved
// across months and years), then a rebuild of each account from its first
// date: either way the months, their counts and every balance are the
// oracle's.
TEST(Balances, RebuildsInStoredOrderAndByDateMatchTheOracle) {
  const char* const kChanges =
      "UPDATE Transactions SET Amount = Amount * 3 - 7 WHERE ID % 7 = 0; "
      "UPDATE Transactions SET Void = 1 - IFNULL(Void, 0) WHERE ID % 11 = 0; "
      "UPDATE Transactions SET Reconciled = 1 - IFNULL(Reconciled, 0) WHERE ID % 13 = 0; "
      "UPDATE Transactions SET TransactionDate = printf('%.4d-%.2d-%.2d', 2003 + ID % 6, 1 + ID % 12, 1 + ID % 28) "
      "WHERE ID % 17 = 0";
  for (uint32_t seed : {8u, 9u}) {
    SCOPED_TRACE(seed);
    const std::string path = pwtest::NewDataFile();
    auto store = pwtest::OpenStore(path);
    const pwtest::Book book = RandomBook(store.get(), seed, 2);
    ASSERT_TRUE(RebuildAllMonthlyBalances(store.get()));
    LTransactionsTable transactions(store.get());
    LMonthlyBalancesTable months(store.get());
    for (bool storedOrder : {true, false}) {
      SCOPED_TRACE(storedOrder);
      if (!storedOrder) {
        // Deleted rows of another account make each account a small part.
        Sql(path,
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
            "INSERT INTO Transactions (Account, Amount, TransactionDate, Deleted) SELECT 999, i, '2005-01-01', 1 FROM "
            "n");
      }
      for (int account : book.accounts) {
        const std::string share = Sql(path,
                                      "SELECT COUNT(*) * 4 >= (SELECT MAX(rowid) FROM Transactions) FROM "
                                      "Transactions WHERE Deleted = 0 AND Account = " +
                                          std::to_string(account));
        ASSERT_EQ(share, storedOrder ? "1" : "0") << account;
      }
      Sql(path, kChanges);
      for (int account : book.accounts) {
        char first[kShortTextSize];
        ASSERT_TRUE(transactions.GetFirstTransactionDate(account, first));
        EXPECT_TRUE(months.Rebuild(account, first));
      }
      ExpectBalancesMatchOracle(store.get(), path);
    }
  }
}

// A small book on a fresh data file, with accounts of the given types.
class SmallBook : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = pwtest::NewDataFile();
    store_ = pwtest::OpenStore(path_);
  }

  int AddAccount(int type, int64_t startingBalance) {
    LAccountsTable accounts(store_.get());
    LTransaction account;
    accounts.table.NewRecord(account);
    account.SetString("AcctName", "Account");
    account.SetInt("AcctType", type);
    account.SetInt64("AcctStartingBal", startingBalance);
    account.SetString("Deleted", "0");
    account.Save();
    return std::stoi(account.szKey);
  }

  std::string Insert(int account, int64_t amount, const char* date, int transfer = 0, bool reconciled = false,
                     const char* note = "") {
    LTransactionsTable transactions(store_.get());
    char key[kShortTextSize];
    EXPECT_TRUE(transactions.InsertTransaction(key, {.nAccount = account,
                                                     .nAmount = amount,
                                                     .nTransferAccount = transfer,
                                                     .szNote = note,
                                                     .szDate = date,
                                                     .nType = transfer ? 5 : 0,
                                                     .bReconciled = reconciled}));
    return key;
  }

  std::string Months(int account) {
    return Sql(path_,
               "SELECT TimeStamp, Balance, BalanceReconciled FROM MonthlyBalances WHERE "
               "Account = " +
                   std::to_string(account) + " ORDER BY TimeStamp");
  }

  std::string Column(const std::string& key, const char* column) {
    return Sql(path_, std::string("SELECT ") + column + " FROM Transactions WHERE ID = " + key);
  }

  static constexpr int kChecking = 1, kCreditCard = 3, kInvestment = 4;
  std::string path_;
  std::unique_ptr<LDataStore> store_;
};

TEST_F(SmallBook, AccountWithoutTransactions) {
  const int account = AddAccount(kChecking, 1234);
  LMonthlyBalancesTable months(store_.get());
  months.Rebuild(account, "2024-05-17");
  EXPECT_EQ(Months(account), std::to_string(2024 * 12 + 4) + "|1234|1234");
  LAccountsTable accounts(store_.get());
  accounts.UpdateCurrentBalance(std::to_string(account).c_str());
  EXPECT_EQ(Sql(path_, "SELECT AcctCurrentBal FROM Accounts WHERE ID = " + std::to_string(account)), "1234");
}

// The current balance follows the account's last transaction as it goes:
// later months keep the balance of the last one left, and an account with
// none left has its starting balance, whatever its old rows say.
TEST_F(SmallBook, CurrentBalanceFollowsTheLastTransactionLeft) {
  const int account = AddAccount(kChecking, 100);
  const std::string january = Insert(account, 10, "2024-01-15");
  const std::string march = Insert(account, 5, "2024-03-02");
  ASSERT_TRUE(LMonthlyBalancesTable(store_.get()).Rebuild(account, "2024-01-15"));
  LAccountsTable accounts(store_.get());
  LTransactionsTable transactions(store_.get());
  const std::string current = "SELECT AcctCurrentBal FROM Accounts WHERE ID = " + std::to_string(account);
  ASSERT_TRUE(accounts.UpdateAllCurrentBalances());
  EXPECT_EQ(Sql(path_, current), "115");
  ASSERT_TRUE(transactions.DeleteTransaction(march.c_str()));
  ASSERT_TRUE(accounts.UpdateAllCurrentBalances());
  EXPECT_EQ(Sql(path_, current), "110");
  ASSERT_TRUE(transactions.DeleteTransaction(january.c_str()));
  Sql(path_, "UPDATE Accounts SET AcctStartingBal = 300 WHERE ID = " + std::to_string(account));
  ASSERT_TRUE(accounts.UpdateCurrentBalance(std::to_string(account).c_str()));
  EXPECT_EQ(Sql(path_, current), "300");
}

// Balances that are already right are not written again, so that a
// refresh after a change that wrote them waits for no commit: an update
// of Accounts would be refused here.
TEST_F(SmallBook, CurrentBalancesThatAreRightAreNotWrittenAgain) {
  const int account = AddAccount(kChecking, 100);
  Insert(account, 10, "2024-01-15");
  ASSERT_TRUE(LMonthlyBalancesTable(store_.get()).Rebuild(account, "2024-01-15"));
  LAccountsTable accounts(store_.get());
  ASSERT_TRUE(accounts.UpdateAllCurrentBalances());
  Sql(path_, "CREATE TRIGGER NoWrite BEFORE UPDATE ON Accounts BEGIN SELECT RAISE(ABORT, 'written'); END;");
  EXPECT_TRUE(accounts.UpdateAllCurrentBalances());
  EXPECT_TRUE(accounts.UpdateCurrentBalance(std::to_string(account).c_str()));
  // A balance that changed is written.
  Insert(account, 5, "2024-02-15");
  ASSERT_TRUE(LMonthlyBalancesTable(store_.get()).Rebuild(account, "2024-02-15"));
  EXPECT_FALSE(accounts.UpdateAllCurrentBalances());
  Sql(path_, "DROP TRIGGER NoWrite;");
  ASSERT_TRUE(accounts.UpdateAllCurrentBalances());
  EXPECT_EQ(Sql(path_, "SELECT AcctCurrentBal FROM Accounts WHERE ID = " + std::to_string(account)), "115");
}

// An investment account's current balance is its cash: its transactions'
// balance with the cash its investments moved. Accounts with no
// Investments rows get it from the month cache like any account, those
// with rows (live or deleted) from their rows; every figure is the one
// LatestBalance works out row by row, by either update.
TEST_F(SmallBook, InvestmentAccountsCurrentBalancesWithAndWithoutInvestmentRows) {
  const struct {
    int64_t start;
    const char* transaction;  // the date of one transaction of 40; none when null
    int64_t cost;             // TotalCost of one investment row; none when 0
    bool deleted;             // that row is deleted
  } kCases[] = {{500, nullptr, 0, false},    {500, "2024-02-10", 0, false},   {500, "2024-02-10", -120, false},
                {500, nullptr, -120, false}, {500, "2024-02-10", -120, true}, {0, "2024-03-05", 75, false}};
  std::vector<int> keys;
  int investment = 900;
  for (const auto& c : kCases) {
    const int account = AddAccount(kInvestment, c.start);
    keys.push_back(account);
    if (c.transaction) Insert(account, 40, c.transaction);
    if (c.cost != 0)
      Sql(path_, "INSERT INTO Investments (ID, Account, TransactionDate, InvestmentType, TotalCost, Deleted) VALUES (" +
                     std::to_string(++investment) + ", " + std::to_string(account) + ", '2024-02-01', 0, " +
                     std::to_string(c.cost) + ", " + (c.deleted ? "1" : "0") + ")");
  }
  ASSERT_TRUE(RebuildAllMonthlyBalances(store_.get()));
  LAccountsTable accounts(store_.get());
  LAccountBalances reference(store_.get());
  for (bool all : {true, false}) {
    Sql(path_, "UPDATE Accounts SET AcctCurrentBal = -1");
    if (all) {
      ASSERT_TRUE(accounts.UpdateAllCurrentBalances());
    } else {
      for (int account : keys) ASSERT_TRUE(accounts.UpdateCurrentBalance(std::to_string(account).c_str()));
    }
    for (size_t i = 0; i < keys.size(); ++i) {
      const std::string key = std::to_string(keys[i]);
      EXPECT_EQ(Sql(path_, "SELECT AcctCurrentBal FROM Accounts WHERE ID = " + key),
                std::to_string(reference.LatestBalance(key.c_str())))
          << i << (all ? " all" : " one");
    }
  }
  // The figures themselves: the starting balance and the transaction, with
  // the cash of a live investment only.
  EXPECT_EQ(reference.LatestBalance(std::to_string(keys[1]).c_str()), 500 + 40);
  EXPECT_EQ(reference.LatestBalance(std::to_string(keys[4]).c_str()), 500 + 40);
  EXPECT_NE(reference.LatestBalance(std::to_string(keys[2]).c_str()), 500 + 40);
}

TEST_F(SmallBook, LiabilityCountsAmountsNegated) {
  const int card = AddAccount(kCreditCard, 10000);
  Insert(card, 5000, "2024-03-02");
  const std::string last = Insert(card, -2000, "2024-03-09");
  LTransactionsTable transactions(store_.get());
  EXPECT_EQ(transactions.GetBalanceAtTransaction(last.c_str(), false), 10000 - 3000);
}

TEST_F(SmallBook, QuietMonthsCarryTheBalanceAndSameDayRowsFollowTheirKeys) {
  const int account = AddAccount(kChecking, 0);
  const std::string first = Insert(account, 100, "2024-01-15", 0, true);
  const std::string second = Insert(account, 20, "2024-01-15");
  Insert(account, 3, "2024-04-01");
  LMonthlyBalancesTable months(store_.get());
  months.Rebuild(account, "2024-01-15");
  const int january = 2024 * 12;
  std::ostringstream expected;
  expected << january << "|120|100\n"
           << january + 1 << "|120|100\n"
           << january + 2 << "|120|100\n"
           << january + 3 << "|123|100";
  EXPECT_EQ(Months(account), expected.str());
  LTransactionsTable transactions(store_.get());
  EXPECT_EQ(transactions.GetBalanceAtTransaction(first.c_str(), false), 100);
  EXPECT_EQ(transactions.GetBalanceAtTransaction(second.c_str(), false), 120);
  EXPECT_EQ(transactions.GetBalanceAtTransaction(second.c_str(), true), 100);
}

TEST_F(SmallBook, AmountsBeyondThirtyTwoBitsAddUpExactly) {
  const int account = AddAccount(kChecking, INT64_C(1) << 40);
  Insert(account, INT64_C(2147483648), "2024-01-01");
  const std::string last = Insert(account, INT64_C(2147483649), "2024-01-02");
  LTransactionsTable transactions(store_.get());
  EXPECT_EQ(transactions.GetBalanceAtTransaction(last.c_str(), false), (INT64_C(1) << 40) + INT64_C(4294967297));
  LMonthlyBalancesTable months(store_.get());
  months.Rebuild(account, "2024-01-01");
  EXPECT_EQ(Months(account), std::to_string(2024 * 12) + "|1103806595073|1099511627776");
}

// A month whose amounts add up past 64 bits, which an SQL SUM refuses,
// gives the balance every other sum gives: the amounts added wrapping.
TEST_F(SmallBook, AMonthAddingUpPast64BitsWrapsAsEveryBalance) {
  const int account = AddAccount(kChecking, 0);
  Insert(account, INT64_MAX, "2024-01-01");
  const std::string last = Insert(account, INT64_MAX, "2024-01-20");
  LTransactionsTable transactions(store_.get());
  const int64_t wrapped = AddAmounts(INT64_MAX, INT64_MAX);
  EXPECT_EQ(transactions.GetBalanceAtTransaction(last.c_str(), false), wrapped);
  EXPECT_EQ(transactions.GetBalanceAtTransactionOfCurrentCache(last.c_str(), false), wrapped);
}

TEST_F(SmallBook, VoidRowsStayButDoNotCount) {
  const int account = AddAccount(kChecking, 0);
  Insert(account, 50, "2024-02-01");
  const std::string voided = Insert(account, 7, "2024-02-02");
  Sql(path_, "UPDATE Transactions SET Void = 1 WHERE ID = " + voided);
  LMonthlyBalancesTable months(store_.get());
  months.Rebuild(account, "2024-02-01");
  EXPECT_EQ(Months(account), std::to_string(2024 * 12 + 1) + "|50|0");
  LTransactionsTable transactions(store_.get());
  EXPECT_EQ(transactions.GetBalanceAtTransaction(voided.c_str(), false), 50);
  EXPECT_EQ(Column(voided, "Deleted"), "0");
}

TEST_F(SmallBook, TransfersAreWrittenAndChangedAndDeletedInPairs) {
  const int checking = AddAccount(kChecking, 0);
  const int card = AddAccount(kCreditCard, 0);
  LTransactionsTable transactions(store_.get());
  char key[kShortTextSize];
  EXPECT_FALSE(transactions.InsertTransaction(key, {.nAccount = checking,
                                                    .nAmount = -100,
                                                    .nPayee = 9,
                                                    .nTransferAccount = card,
                                                    .szDate = "2024-01-05",
                                                    .nType = 5}));
  EXPECT_STREQ(key, "");

  const std::string paid = Insert(checking, -5000, "2024-01-05", card);
  const std::string mirror = Column(paid, "ReferencedID");
  EXPECT_EQ(Column(mirror,
                   "Account || '|' || Amount || '|' || ReferencedAccount || '|' || "
                   "ReferencedID || '|' || TransactionType"),
            std::to_string(card) + "|5000|" + std::to_string(checking) + "|" + paid + "|0");

  EXPECT_TRUE(transactions.SetAmount(paid.c_str(), -7000));
  EXPECT_EQ(Column(mirror, "Amount"), "7000");
  const int january = 2024 * 12;
  EXPECT_EQ(Months(checking), std::to_string(january) + "|-7000|0");
  EXPECT_EQ(Months(card), std::to_string(january) + "|-7000|0");  // the debt went down

  EXPECT_TRUE(transactions.DeleteTransaction(mirror.c_str()));
  EXPECT_EQ(Column(paid, "Deleted") + Column(mirror, "Deleted"), "11");
  EXPECT_EQ(Months(checking), std::to_string(january) + "|0|0");
  EXPECT_EQ(Months(card), std::to_string(january) + "|0|0");
  EXPECT_FALSE(transactions.DeleteTransaction(paid.c_str()));  // already gone
}

TEST_F(SmallBook, DeletingMarksSplitLinesAndKeepsReconciledRows) {
  const int account = AddAccount(kChecking, 0);
  const std::string reconciled = Insert(account, 10, "2024-06-01", 0, true);
  LTransactionsTable transactions(store_.get());
  EXPECT_FALSE(transactions.DeleteTransaction(reconciled.c_str()));
  EXPECT_EQ(Column(reconciled, "Deleted"), "0");

  char key[kShortTextSize];
  ASSERT_TRUE(transactions.InsertTransaction(
      key, {.nAccount = account, .nAmount = -30, .szDate = "2024-06-02", .nType = 4, .bSplit = true}));
  ASSERT_TRUE(LMonthlyBalancesTable(store_.get()).Rebuild(account, "2024-06-02"));
  Sql(path_, std::string("INSERT INTO SplitTransactions (ID, TransactionID, Amount, Deleted) "
                         "VALUES (1, ") +
                 key + ", -10, 0), (2, " + key + ", -20, 0), (3, 999, -5, 0)");
  EXPECT_TRUE(transactions.DeleteTransaction(key));
  EXPECT_EQ(Sql(path_, "SELECT ID, Deleted FROM SplitTransactions ORDER BY ID"), "1|1\n2|1\n3|0");
}

TEST_F(SmallBook, DeletingABalancingEntryResetsLastReconciled) {
  const int account = AddAccount(kChecking, 0);
  Insert(account, 1, "2024-01-31", 0, false, kBalancingEntryNote);
  const std::string latest = Insert(account, 1, "2024-02-29", 0, false, kBalancingEntryNote);
  LTransactionsTable transactions(store_.get());
  EXPECT_TRUE(transactions.DeleteTransaction(latest.c_str()));
  const std::string where = " FROM Accounts WHERE ID = " + std::to_string(account);
  EXPECT_EQ(Sql(path_, "SELECT LastReconciled" + where), "2024-01-31");
}

TEST_F(SmallBook, BatchCollectsTheEarliestDatePerAccount) {
  const int account = AddAccount(kChecking, 0);
  const int other = AddAccount(kChecking, 0);
  const std::string a = Insert(account, 1, "2024-03-10");
  const std::string b = Insert(account, 1, "2024-01-05");
  const std::string c = Insert(account, 1, "2024-02-20");
  LTransactionsTable transactions(store_.get());
  ASSERT_TRUE(transactions.OpenBalanceBatch());
  for (const std::string& key : {a, b, c}) EXPECT_TRUE(transactions.SetAmount(key.c_str(), 2));
  transactions.AddPendingBalanceUpdate(other, "2024-05-01");
  // Nothing was rebuilt; the accounts wait in the batch, the latest first.
  EXPECT_EQ(Months(account), "");
  const auto& pending = transactions.pBalanceBatch->lstAccounts;
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0].nAccount, other);
  EXPECT_EQ(pending[1].nAccount, account);
  EXPECT_STREQ(pending[1].szDate, "2024-01-05");
}

// A batch scope: one opened inside an open batch leaves it to its opener;
// one left without Close drops its batch unrebuilt; Close rebuilds.
TEST_F(SmallBook, ABatchScopeClosesOnlyTheBatchItOpened) {
  const int account = AddAccount(kChecking, 0);
  const std::string key = Insert(account, 1, "2024-03-10");
  LTransactionsTable transactions(store_.get());
  {
    LBalanceBatchScope outer(transactions);
    {
      LBalanceBatchScope inner(transactions);
      EXPECT_TRUE(transactions.SetAmount(key.c_str(), 2));
      EXPECT_TRUE(inner.Close());
    }
    ASSERT_NE(transactions.pBalanceBatch, nullptr);
    EXPECT_EQ(Months(account), "");
  }
  EXPECT_EQ(transactions.pBalanceBatch, nullptr);  // dropped, nothing rebuilt
  EXPECT_EQ(Months(account), "");

  LBalanceBatchScope batch(transactions);
  EXPECT_TRUE(transactions.SetAmount(key.c_str(), 3));
  EXPECT_TRUE(batch.Close());
  EXPECT_EQ(transactions.pBalanceBatch, nullptr);
  EXPECT_NE(Months(account), "");
}

TEST_F(SmallBook, AccountKinds) {
  LAccountsTable accounts(store_.get());
  const int untyped = AddAccount(0, 0);   // type 0 reads as checking
  const int unknown = AddAccount(77, 0);  // no such type
  const int investment = AddAccount(kInvestment, 0);
  const int card = AddAccount(kCreditCard, 0);
  EXPECT_TRUE(accounts.IsAssetAccount(std::to_string(untyped).c_str()));
  EXPECT_FALSE(accounts.IsAssetAccount(std::to_string(unknown).c_str()));
  EXPECT_FALSE(accounts.IsAssetAccount(std::to_string(card).c_str()));
  EXPECT_FALSE(accounts.IsAssetAccount("9999"));
  EXPECT_TRUE(accounts.IsInvestmentAccount(std::to_string(investment).c_str()));
  EXPECT_FALSE(accounts.IsInvestmentAccount(std::to_string(card).c_str()));
  // The many-account reader answers as the table does; a missing or deleted
  // account has no balance.
  const int gone = AddAccount(kChecking, 500);
  Sql(path_, "UPDATE Accounts SET Deleted = 1 WHERE ID = " + std::to_string(gone));
  const int kept = AddAccount(kChecking, 700);
  LAccountBalances balances(store_.get());
  for (int key : {untyped, unknown, investment, card, gone, 9999})
    EXPECT_EQ(balances.IsAsset(std::to_string(key).c_str()), accounts.IsAssetAccount(std::to_string(key).c_str()))
        << key;
  EXPECT_EQ(balances.LatestBalance(std::to_string(gone).c_str()), 0);
  EXPECT_EQ(balances.LatestBalance("9999"), 0);
  EXPECT_EQ(balances.LatestBalance(std::to_string(kept).c_str()), 700);
}

TEST_F(SmallBook, DateQueries) {
  const int account = AddAccount(kChecking, 0);
  LTransactionsTable transactions(store_.get());
  char out[kShortTextSize];
  EXPECT_FALSE(transactions.GetFirstTransactionDate(account, out));
  Insert(account, 1, "2023-12-31");
  const std::string a = Insert(account, 1, "2024-02-10");
  const std::string b = Insert(account, 1, "2024-02-10");
  Insert(account, 1, "2024-03-01");
  EXPECT_TRUE(transactions.GetFirstTransactionDate(account, out));
  EXPECT_STREQ(out, "2023-12-31");
  EXPECT_TRUE(transactions.GetLastTransactionDate(account, out));
  EXPECT_STREQ(out, "2024-03-01");
  EXPECT_TRUE(transactions.GetLastTransactionIdOnOrBefore(account, "2024-02-28", out));
  EXPECT_EQ(out, b);
  EXPECT_FALSE(transactions.GetLastTransactionIdOnOrBefore(account, "", out));
  // A date is a quoted value, never a part of the statement.
  EXPECT_FALSE(transactions.GetLastTransactionIdOnOrBefore(account, "2024-02-28') OR ('1'='1", out));
}

// The cash of an investment account: its starting balance with each row's
// cash, the totals stored with the sign of the cash they move but a
// dividend's, which is stored negated; rows before 1980 and after the date
// left out.
TEST_F(SmallBook, InvestmentCash) {
  const int account = AddAccount(kInvestment, 300);
  LInvestmentsTable investments(store_.get());
  char key[kShortTextSize];
  ASSERT_TRUE(investments.AddInvestment(key, {.nAccount = account,
                                              .szNote = "buy",
                                              .szDate = "2024-01-10",
                                              .nType = kInvestmentBuy,
                                              .nSecurity = 1,
                                              .nShares = 10,
                                              .nPricePaid = -100,
                                              .nCommission = 5,
                                              .nTotalCost = -1005}));
  ASSERT_TRUE(investments.AddInvestment(key, {.nAccount = account,
                                              .szNote = "sell",
                                              .szDate = "2024-03-10",
                                              .nType = kInvestmentSell,
                                              .nSecurity = 1,
                                              .nShares = -5,
                                              .nPricePaid = 120,
                                              .nCommission = 5,
                                              .nTotalCost = 595}));
  ASSERT_TRUE(investments.AddInvestment(key, {.nAccount = account,
                                              .szNote = "dividend",
                                              .szDate = "2024-03-11",
                                              .nType = kInvestmentDividend,
                                              .nSecurity = 1,
                                              .nTotalCost = -40}));
  ASSERT_TRUE(investments.AddInvestment(key, {.nAccount = account,
                                              .szNote = "old",
                                              .szDate = "1979-12-31",
                                              .nType = kInvestmentDeposit,
                                              .nSecurity = 1,
                                              .nShares = 1,
                                              .nPricePaid = 1,
                                              .nTotalCost = 1}));
  EXPECT_EQ(investments.GetCashBalanceNegated(account, "2024-02-01"), -(300 - 1005));
  EXPECT_EQ(investments.GetCashBalanceNegated(account, "2024-12-31"), -(300 - 1005 + 595 + 40));
  EXPECT_EQ(investments.GetCashBalanceNegated(account, "2024-12-31"),
            -std::stoll(Sql(path_,
                            "SELECT a.AcctStartingBal + SUM(CASE i.InvestmentType WHEN 2 THEN -i.TotalCost "
                            "ELSE i.TotalCost END) FROM Investments i JOIN Accounts a ON a.ID = i.Account "
                            "WHERE i.Deleted = 0 AND i.TransactionDate >= '1980-01-01'")));
  EXPECT_TRUE(investments.GetFirstInvestmentDate(account, key));
  EXPECT_STREQ(key, "1979-12-31");
  EXPECT_TRUE(investments.GetLastInvestmentDate(account, key));
  EXPECT_STREQ(key, "2024-03-11");
  EXPECT_EQ(Sql(path_,
                "SELECT Amount, Cleared, NumberOfShares, TotalCost, Deleted FROM "
                "Investments WHERE Note = 'sell'"),
            "0|0|-5|595|0");
}

// The sum worked out for an investment typed without a total: a sell's
// proceeds are less its commission, every other total includes it.
TEST(InvestmentTotal, ASellLeavesItsProceedsLessTheCommission) {
  struct Case {
    int type;
    int64_t price, commission;
    int shares;
    int64_t total;
  };
  const Case cases[] = {{kInvestmentBuy, 2000, 999, 100, 200999},
                        {kInvestmentSell, 2200, 999, 30, 65001},
                        {kInvestmentSell, 100, 999, 1, -899},
                        {kInvestmentMiscExpense, 0, 500, 0, 500}};
  for (const Case& c : cases) {
    int64_t total = 0;
    EXPECT_TRUE(WorkOutInvestmentTotal(c.type, c.price, c.shares, c.commission, &total));
    EXPECT_EQ(total, c.total) << c.type;
  }
  int64_t total = 0;
  EXPECT_FALSE(WorkOutInvestmentTotal(kInvestmentBuy, INT64_MAX, 2, 0, &total));
  EXPECT_FALSE(WorkOutInvestmentTotal(kInvestmentSell, INT64_MIN, 1, 1, &total));
  EXPECT_EQ(InvestmentCash(kInvestmentDividend, -1500), 1500);
  EXPECT_EQ(InvestmentCash(kInvestmentBuy, -1500), -1500);
}

// ---- Failures of the writers ----

// A write that fails inside a writer (a trigger aborts it) leaves every row
// and every cached balance as it was, and the writer says so.
TEST_F(SmallBook, AFailedWriteChangesNothing) {
  struct Case {
    const char* name;
    const char* trigger;  // %s: the key of the mirror row
  };
  const Case cases[] = {
      {"mirror row",
       "CREATE TRIGGER Fail BEFORE UPDATE ON Transactions WHEN NEW.ID = %s "
       "BEGIN SELECT RAISE(ABORT, 'full'); END"},
      {"monthly balance update",
       "CREATE TRIGGER Fail BEFORE UPDATE ON MonthlyBalances "
       "BEGIN SELECT RAISE(ABORT, 'full'); END"},
      {"new monthly balance",
       "CREATE TRIGGER Fail BEFORE INSERT ON MonthlyBalances "
       "BEGIN SELECT RAISE(ABORT, 'full'); END"},
      {"month count",
       "CREATE TRIGGER Fail BEFORE INSERT ON MonthlyCounts "
       "BEGIN SELECT RAISE(ABORT, 'full'); END"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const int checking = AddAccount(kChecking, 0);
    const int card = AddAccount(kCreditCard, 0);
    const std::string paid = Insert(checking, -5000, "2024-01-05", card);
    Insert(checking, 10, "2024-03-05");
    const std::string mirror = Column(paid, "ReferencedID");
    ASSERT_TRUE(RebuildAllMonthlyBalances(store_.get()));
    // Stale rows, which a rebuild would have to write.
    Sql(path_, "UPDATE MonthlyBalances SET Balance = Balance + 1");
    char trigger[512];
    std::snprintf(trigger, sizeof trigger, c.trigger, mirror.c_str());
    Sql(path_, trigger);
    if (std::string(c.name) == "new monthly balance")  // a month without a row yet
      Sql(path_, "DELETE FROM MonthlyBalances WHERE TimeStamp = " + std::to_string(2024 * 12 + 1));
    // Counts a rebuild would have to write.
    Sql(path_, "UPDATE MonthlyCounts SET TransactionCount = TransactionCount + 1");
    auto rows = [this] {
      return Sql(path_, "SELECT Amount FROM Transactions ORDER BY ID") + "\n" +
             Sql(path_, "SELECT * FROM MonthlyBalances ORDER BY ID") + "\n" +
             Sql(path_, "SELECT * FROM MonthlyCounts ORDER BY Account, TimeStamp");
    };
    const std::string before = rows();

    LTransactionsTable transactions(store_.get());
    EXPECT_FALSE(transactions.SetAmount(paid.c_str(), -7000));
    EXPECT_FALSE(transactions.DeleteTransaction(paid.c_str()));
    LMonthlyBalancesTable months(store_.get());
    if (std::string(c.name) != "mirror row") {
      EXPECT_FALSE(months.Rebuild(checking, "2024-01-05"));
      EXPECT_FALSE(RebuildAllMonthlyBalances(store_.get()));
    }
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(Column(paid, "Deleted") + Column(mirror, "Deleted"), "00");
  }
}

// An account with a live transaction whose date is not a plain one keeps
// no month counts (one row of month -1 says so) and its periods are
// counted from the rows; a rebuild of every account that finds its dates
// plain again counts its months once more. Whichever rebuild saw the date.
TEST_F(SmallBook, DatesThatAreNotPlainAreCountedFromTheRows) {
  struct Case {
    const char* name;
    const char* date;  // the date written
    // Rebuilt from this date (the way a writer rebuilds), else every
    // account is rebuilt.
    const char* rebuildFrom;
  };
  const Case cases[] = {
      {"time of day, every account", "2006-03-05 10:00:00", nullptr},
      {"time of day, in the rows walked", "2006-03-05 10:00:00", "2006-01-01"},
      {"time of day, the date given", "2006-03-05 10:00:00", "2006-03-05 10:00:00"},
      {"after the last plain date", "2007-12-31 23:59", "2007-12-01"},
      {"no leading zeros", "2006-3-5", "2006-01-01"},
      {"no leading zeros, every account", "2006-3-5", nullptr},
      {"a day the month lacks", "2006-02-30", "2006-02-30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const int account = AddAccount(kChecking, 0);
    const int other = AddAccount(kChecking, 0);
    for (const char* date : {"2005-01-05", "2006-03-05", "2006-03-20", "2007-12-31"}) {
      Insert(account, 10, date);
      Insert(other, 10, date);
    }
    ASSERT_TRUE(RebuildAllMonthlyBalances(store_.get()));
    ExpectCountsMatchRows(store_.get(), path_);
    const std::string odd = Insert(account, 5, c.date);
    LMonthlyBalancesTable months(store_.get());
    ASSERT_TRUE(c.rebuildFrom ? months.Rebuild(account, c.rebuildFrom) : RebuildAllMonthlyBalances(store_.get()));
    EXPECT_EQ(Sql(path_, "SELECT Account, TransactionCount FROM MonthlyCounts WHERE TimeStamp = -1"),
              std::to_string(account) + "|0");
    EXPECT_EQ(OraclePeriodCounts(path_), PeriodCounts(store_.get(), true));
    // Its balances are never worked back from a month's end.
    for (bool reconciledOnly : {false, true})
      EXPECT_EQ(BalanceAtEachTransaction(store_.get(), reconciledOnly, true),
                BalanceAtEachTransaction(store_.get(), reconciledOnly));
    // Another write to the account keeps its counts off.
    Insert(account, 7, "2007-06-10");
    ASSERT_TRUE(months.Rebuild(account, "2007-06-10"));
    EXPECT_EQ(OraclePeriodCounts(path_), PeriodCounts(store_.get(), true));
    EXPECT_EQ(Sql(path_, "SELECT COUNT(*) FROM MonthlyCounts WHERE TimeStamp = -1"), "1");
    // The date made plain: the next rebuild of every account counts it.
    Sql(path_, "UPDATE Transactions SET TransactionDate = '2006-03-06' WHERE ID = " + odd);
    ASSERT_TRUE(RebuildAllMonthlyBalances(store_.get()));
    EXPECT_EQ(Sql(path_, "SELECT COUNT(*) FROM MonthlyCounts WHERE TimeStamp = -1"), "0");
    ExpectCountsMatchRows(store_.get(), path_);
  }
}

TEST_F(SmallBook, AFailedSplitLineOrAccountWriteChangesNothing) {
  const int account = AddAccount(kChecking, 100);
  LTransactionsTable transactions(store_.get());
  char key[kShortTextSize];
  ASSERT_TRUE(transactions.InsertTransaction(
      key, {.nAccount = account, .nAmount = -30, .szDate = "2024-06-02", .nType = 4, .bSplit = true}));
  ASSERT_TRUE(LMonthlyBalancesTable(store_.get()).Rebuild(account, "2024-06-02"));
  Sql(path_, std::string("INSERT INTO SplitTransactions (ID, TransactionID, Amount, Deleted) "
                         "VALUES (1, ") +
                 key + ", -10, 0), (2, " + key +
                 ", -20, 0);"
                 "CREATE TRIGGER Fail BEFORE UPDATE ON SplitTransactions WHEN NEW.ID = 2 "
                 "BEGIN SELECT RAISE(ABORT, 'full'); END;");
  EXPECT_FALSE(transactions.DeleteTransaction(key));
  EXPECT_EQ(Sql(path_, "SELECT group_concat(Deleted) FROM SplitTransactions"), "0,0");
  EXPECT_EQ(Column(key, "Deleted"), "0");

  const std::string keyText = std::to_string(account);
  const std::string other = std::to_string(AddAccount(kChecking, 5));
  Sql(path_,
      "UPDATE Accounts SET AcctCurrentBal = 0;"
      "CREATE TRIGGER NoBalance BEFORE UPDATE OF AcctCurrentBal ON Accounts WHEN NEW.ID = " +
          other + " BEGIN SELECT RAISE(ABORT, 'full'); END;");
  LAccountsTable accounts(store_.get());
  EXPECT_FALSE(accounts.UpdateCurrentBalance(other.c_str()));
  EXPECT_FALSE(accounts.UpdateAllCurrentBalances());
  EXPECT_EQ(Sql(path_, "SELECT group_concat(AcctCurrentBal) FROM Accounts"), "0,0,0,0,0");
  EXPECT_TRUE(accounts.UpdateCurrentBalance(keyText.c_str()));
  EXPECT_EQ(Sql(path_, "SELECT AcctCurrentBal FROM Accounts WHERE ID = " + keyText), "70");
  EXPECT_TRUE(accounts.UpdateCurrentBalance("9999"));  // no such account: nothing to write
}

// A walk over the transactions cut short by an error is not written: the
// rows keep the balances of the last whole rebuild.
TEST_F(SmallBook, ARebuildCutShortWritesNothing) {
  const int account = AddAccount(kChecking, 0);
  Sql(path_,
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
      "INSERT INTO Transactions (ID, Account, Amount, TransactionDate, Deleted, Void, "
      "Reconciled) SELECT i, " +
          std::to_string(account) + ", 1, '2024-03-' || printf('%02d', 1 + i % 28), 0, 0, 0 FROM n");
  LMonthlyBalancesTable months(store_.get());
  ASSERT_TRUE(months.Rebuild(account, "2024-03-01"));
  ASSERT_EQ(Months(account), std::to_string(2024 * 12 + 2) + "|3000|0");
  Sql(path_, "UPDATE Transactions SET Amount = 2");
  {
    pwtest::WalkInterrupter interrupter(store_.get(), "Transactions", 200);
    EXPECT_FALSE(months.Rebuild(account, "2024-03-01"));
    EXPECT_TRUE(interrupter.fired);
  }
  EXPECT_EQ(Months(account), std::to_string(2024 * 12 + 2) + "|3000|0");
  {
    pwtest::WalkInterrupter interrupter(store_.get(), "Accounts", 1);
    EXPECT_FALSE(RebuildAllMonthlyBalances(store_.get()));
  }
  EXPECT_EQ(Months(account), std::to_string(2024 * 12 + 2) + "|3000|0");
  EXPECT_TRUE(months.Rebuild(account, "2024-03-01"));
  EXPECT_EQ(Months(account), std::to_string(2024 * 12 + 2) + "|6000|0");
}

// A process changing the amounts of transfers is killed at random moments:
// the two rows of every transfer always agree, and so do the cached
// balances.
TEST(Balances, KilledAmountChangesLeaveTransfersWhole) {
  const std::string path = pwtest::NewDataFile();
  std::vector<std::string> transfers;
  {
    auto store = pwtest::OpenStore(path);
    pwtest::BookOptions options;
    options.transactions = 300;
    options.accounts = 4;
    options.years = 2;
    const pwtest::Book book = pwtest::GenerateBook(store.get(), options);
    ASSERT_TRUE(RebuildAllMonthlyBalances(store.get()));
    for (const LShortString& key :
         QueryColumnTexts(store.get(), "SELECT ID FROM Transactions WHERE ReferencedID != 0 AND Deleted = 0"))
      transfers.emplace_back(key.c_str());
    ASSERT_GT(transfers.size(), 20u);
  }
  std::mt19937 random(5);
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
      auto store = pwtest::OpenStore(path);
      LTransactionsTable transactions(store.get());
      for (uint32_t i = 0;; ++i) {
        transactions.SetAmount(transfers[i % transfers.size()].c_str(), static_cast<int64_t>(i % 1000) * 7 - 3000);
        if (i == 0 && write(ready[1], "r", 1) != 1) _exit(1);
      }
    }
    // Once the writes are going on, killed at a random moment.
    close(ready[1]);
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 80));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(Sql(path, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(Sql(path,
                  "SELECT COUNT(*) FROM Transactions a JOIN Transactions b ON "
                  "b.ID = a.ReferencedID WHERE a.ReferencedID != 0 AND "
                  "a.Amount != -b.Amount"),
              "0");
    EXPECT_EQ(StoredMonths(path), OracleMonths(path));
  }
}

}  // namespace
