// The main window's models without a window: the register's rows and
// running balances and the investment list's cash balance checked against
// plain SQL sums by the sqlite3 tool, their cells, split lines, the last
// rows of a long register, a read that fails and the register read again
// after one transaction changed; the accounts of the side panel in natural
// order with their balances and totals.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/LAccountsModel.h"
#include "app/shell/LInvestmentListModel.h"
#include "app/shell/LRegisterModel.h"
#include "app/transactions/LTransactionRules.h"
#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "foundation/LLocaleFormat.h"
#include "tests/app/BookFixture.h"

namespace pwtest {
namespace {

// The template's accounts: 1 Checking (an asset), 2 Savings, 3 Credit Card
// (a liability).
class Models : public BookFixture {
 protected:
  void SetUp() override {
    BookFixture::SetUp();
    Query(
        "UPDATE Accounts SET AcctStartingBal = 100000 WHERE ID = 1; "
        "UPDATE Accounts SET AcctStartingBal = 20000 WHERE ID = 3;");
  }
  void Rebuild() { ASSERT_TRUE(RebuildAllMonthlyBalances(store())); }

  // "key|balance" of every row of the model.
  static std::string Balances(const LRegisterModel& model) {
    std::string out;
    for (int row = 0; row < model.RowCount(); ++row)
      out += (row ? "\n" : "") + std::to_string(model.Row(row).nKey) + "|" + std::to_string(model.Row(row).nBalance);
    return out;
  }
  // The same from the book: the starting balance and every live, non-void
  // amount up to the row (by date, then key), negated for a liability.
  std::string ExpectedBalances(int account, const std::string& from, const std::string& to) {
    const std::string id = std::to_string(account);
    return Query(
        "SELECT t.ID, a.AcctStartingBal + (CASE WHEN y.Asset = 0 THEN -1 ELSE 1 END) * "
        "(SELECT IFNULL(SUM(u.Amount), 0) FROM Transactions u WHERE u.Account = t.Account AND u.Deleted = 0 "
        "AND IFNULL(u.Void, 0) = 0 AND (u.TransactionDate < t.TransactionDate OR "
        "(u.TransactionDate = t.TransactionDate AND u.ID <= t.ID))) "
        "FROM Transactions t JOIN Accounts a ON a.ID = t.Account JOIN AccountTypes y ON y.ID = a.AcctType "
        "WHERE t.Account = " +
        id + " AND t.Deleted = 0 AND t.TransactionDate BETWEEN '" + from + "' AND '" + to +
        "' ORDER BY t.TransactionDate, t.ID");
  }
  std::string Cells(const LRegisterModel& model, int row) {
    std::string out;
    char cell[kShortTextSize];
    for (int column = 0; column < kRegisterColumnCount; ++column) {
      model.CellText(row, column, cell);
      if (column == kRegisterColumnDate) {
        // The date the cell shows in the locale's format, as "YYYY-MM-DD".
        const int32_t key = LocaleDateSortKey(cell);
        std::snprintf(cell, sizeof cell, "%04d-%02d-%02d", key / 10000, key / 100 % 100, key % 100);
      }
      out += (column ? "|" : "") + std::string(cell);
    }
    return out;
  }
};

TEST_F(Models, RegisterBalancesAreThoseOfThePlainSum) {
  // Rows before the period, on one date in key order, a void one, a deleted
  // one and a transfer, in an asset and a liability account.
  AddTransaction(1, -5000, kTransactionCheck, "2026-01-05");
  AddTransaction(1, 250000, kTransactionDeposit, "2026-02-01");
  AddTransaction(1, -1999, kTransactionPurchase, "2026-02-03");
  AddTransaction(1, -700, kTransactionPurchase, "2026-02-03");
  AddTransaction(1, -12345, kTransactionCheck, "2026-02-10", 0, 0, "Void = 1");
  AddTransaction(1, -1, kTransactionCheck, "2026-02-11", 0, 0, "Deleted = 1");
  AddTransaction(1, -30000, kTransactionTransfer, "2026-03-01", 0, 0, "ReferencedAccount = 2");
  AddTransaction(1, 99, kTransactionDeposit, "2026-04-01");
  AddTransaction(3, -4500, kTransactionPurchase, "2026-01-20");
  AddTransaction(3, 1500, kTransactionDeposit, "2026-02-20");
  AddTransaction(3, -800, kTransactionPurchase, "2026-03-20");
  Rebuild();
  const struct {
    int account;
    const char* from;
    const char* to;
  } kCases[] = {{1, "2026-01-01", "2026-12-31"}, {1, "2026-02-03", "2026-03-31"}, {1, "2026-02-04", "2026-02-10"},
                {3, "2026-01-01", "2026-12-31"}, {3, "2026-02-01", "2026-03-31"}, {2, "2026-01-01", "2026-12-31"}};
  for (const auto& c : kCases) {
    LRegisterModel model(&profile_);
    ASSERT_TRUE(model.Load(c.account, c.from, c.to, false));
    EXPECT_EQ(Balances(model), ExpectedBalances(c.account, c.from, c.to)) << c.account << " " << c.from;
  }
  LRegisterModel none(&profile_);
  EXPECT_TRUE(none.Load(999, "2026-01-01", "2026-12-31", false));
  EXPECT_EQ(none.RowCount(), 0);
}

// A register of most of the table is read in the order the rows are
// stored, then put in date and key order: the same rows and running
// balances as the plain sum, whatever order the rows were stored in.
TEST_F(Models, MostOfTheTableReadInStoredOrderKeepsDatesKeysAndBalances) {
  Query(
      "INSERT INTO Transactions (ID, Account, Amount, TransactionDate, Deleted, Void, TransactionType) VALUES "
      "(950, 1, -300, '2026-03-10', 0, 0, 1), (910, 1, 5000, '2026-02-01', 0, 0, 0), "
      "(940, 1, -200, '2026-02-20', 0, 0, 1), (930, 1, -100, '2026-02-20', 0, 0, 1), "
      "(920, 1, -50, '2026-02-20', 0, 1, 1), (960, 1, 70, '2026-01-15', 0, 0, 0), "
      "(970, 3, -800, '2026-03-20', 0, 0, 1)");
  Rebuild();
  ASSERT_TRUE(IsMostOfTransactions(store(), 1, "2026-01-01", "2026-12-31"));
  ASSERT_FALSE(IsMostOfTransactions(store(), 3, "2026-01-01", "2026-12-31"));
  for (int account : {1, 3}) {
    LRegisterModel model(&profile_);
    ASSERT_TRUE(model.Load(account, "2026-01-01", "2026-12-31", false));
    EXPECT_EQ(Balances(model), ExpectedBalances(account, "2026-01-01", "2026-12-31")) << account;
  }
  // A date with a time of day sorts by its text, and the others with it.
  Query(
      "INSERT INTO Transactions (ID, Account, Amount, TransactionDate, Deleted, Void, TransactionType) VALUES "
      "(915, 1, -20, '2026-02-20 10:00', 0, 0, 1)");
  Rebuild();
  LRegisterModel model(&profile_);
  ASSERT_TRUE(model.Load(1, "2026-01-01", "2026-12-31", false));
  EXPECT_EQ(Balances(model), ExpectedBalances(1, "2026-01-01", "2026-12-31"));
}

// A register of a small share of the table comes by date from the index,
// each day's rows in the order they are stored; they show by key all the
// same, a split transaction's lines in their order, and the balance before
// the first row is that of the first transaction by key, not the first
// stored.
TEST_F(Models, RowsOfADayStoredOutOfKeyOrderShowByKey) {
  const std::string food = AddCategory("Food", 0, false);
  Query(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
      "INSERT INTO Transactions (ID, Account, Amount, TransactionDate, Deleted, Void, TransactionType) "
      "SELECT 2000 + i, 3, -i, '2026-05-01', 0, 0, 1 FROM n; "
      "INSERT INTO Transactions (ID, Account, Amount, TransactionDate, Deleted, Void, TransactionType, "
      "SplitTransaction) VALUES (980, 1, -300, '2026-03-10', 0, 0, 1, 0), (960, 1, -4000, '2026-03-10', 0, 0, 1, 1), "
      "(990, 1, 5000, '2026-03-10', 0, 0, 0, 0), (940, 1, -200, '2026-03-10', 0, 1, 1, 0), "
      "(970, 1, -50, '2026-03-11', 0, 0, 1, 0), (930, 1, 70, '2026-03-11', 0, 0, 0, 0), "
      "(950, 1, -10, '2026-03-09', 0, 0, 1, 0); "
      "INSERT INTO SplitTransactions (ID, TransactionID, Amount, Category, Note, Deleted) VALUES "
      "(3, 960, -2500, " +
      food + ", 'second', 0), (1, 960, -1500, " + food + ", 'first', 0)");
  Rebuild();
  ASSERT_FALSE(IsShareOfTransactions(store(), 1, "2026-01-01", "2026-12-31", 2));
  const struct {
    const char* from;
    const char* to;
  } kPeriods[] = {{"2026-01-01", "2026-12-31"}, {"2026-03-10", "2026-12-31"}, {"2026-03-11", "2026-03-11"}};
  for (const auto& period : kPeriods) {
    LRegisterModel model(&profile_);
    ASSERT_TRUE(model.Load(1, period.from, period.to, false));
    EXPECT_EQ(Balances(model), ExpectedBalances(1, period.from, period.to)) << period.from;
  }
  LRegisterModel lines(&profile_);
  ASSERT_TRUE(lines.Load(1, "2026-03-10", "2026-03-10", true));
  std::string shown;
  for (int row = 0; row < lines.RowCount(); ++row)
    shown += std::to_string(lines.Row(row).nKey) + " " + std::to_string(lines.Row(row).nBalance) + "; ";
  // Before the day: 100,000 less the 9 March row's 10; the void 940, then
  // 960's lines as they are stored.
  EXPECT_EQ(shown, "940 99990; 960 97490; 960 95990; 980 95690; 990 100690; ");
}

// The register reads its rows through the map of the book's file: the
// first register of a new connection (the start's) takes no page from the
// file into the connection's cache, no more than the switch to another
// account after it does.
TEST_F(Models, TheFirstRegisterReadsTheBookAsLaterOnesDo) {
  Query(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
      "INSERT INTO Transactions (ID, Account, Amount, TransactionDate, TransactionType, Deleted, Note) "
      "SELECT 1000 + i, 1 + i % 3, -i, date('2020-01-01', '+' || (i / 3) || ' days'), 1, 0, "
      "'a note long enough to fill pages ' || i FROM n;");
  Rebuild();
  LProfile fresh;
  fresh.pStore = OpenStore(path_).release();
  fresh.LoadRegionalOptions();
  // The pages the connection read from the file into its cache.
  auto misses = [&] {
    int now = 0, highest = 0;
    sqlite3_db_status(fresh.pStore->hDb, SQLITE_DBSTATUS_CACHE_MISS, &now, &highest, 0);
    return now;
  };
  LRegisterModel model(&fresh);
  const struct {
    const char* when;
    int account;
  } kReads[] = {{"the first register", 1}, {"a switch", 3}, {"a switch back", 1}};
  for (const auto& read : kReads) {
    const int before = misses();
    ASSERT_TRUE(model.Load(read.account, "2020-01-01", "2030-12-31", false));
    EXPECT_EQ(model.RowCount(), 1000);
    EXPECT_EQ(misses() - before, 0) << read.when;
  }
}

// A long register shows its ends first: the first and last transactions
// of the period with the balances of the plain sum, the rows between
// counted but unread (empty cells); the whole register read over another
// connection then takes their place, and tells when the book changed
// between the two readings.
TEST_F(Models, RegisterEndsFirstThenTheWholeRegisterInTheirPlace) {
  // 1,500 rows in each of an asset and a liability account, three on a
  // date, some void, and rows before and after the period.
  Query(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
      "INSERT INTO Transactions (ID, Account, Amount, TransactionDate, TransactionType, Deleted, Void, Note) "
      "SELECT 5000 - i, CASE WHEN i % 2 = 0 THEN 1 ELSE 3 END, (i % 7 - 3) * 1001 + i, "
      "date('2020-01-01', '+' || (i / 6) || ' days'), CASE WHEN i % 7 >= 3 THEN 0 ELSE 1 END, 0, "
      "CASE WHEN i % 41 = 0 THEN 1 ELSE 0 END, 'row ' || i FROM n;");
  Rebuild();
  const struct {
    int account;
    const char* from;
    const char* to;
    int atEachEnd;
    int readWhole;  // the most transactions read in one pass
    bool complete;  // the period is short enough to be read whole
  } kCases[] = {{1, "2019-01-01", "2030-12-31", 100, 0, false},
                {3, "2020-02-01", "2021-02-01", 50, 0, false},
                {1, "2020-02-01", "2020-03-01", 100, 0, true},
                {3, "2019-01-01", "2030-12-31", 750, 0, true},
                {1, "2019-01-01", "2030-12-31", 100, 1500, true},
                {3, "2019-01-01", "2030-12-31", 100, 1499, false},
                // Ends in the second halves of their months, whose balances
                // are worked back from the month's end.
                {3, "2020-03-18", "2020-08-20", 50, 0, false},
                {1, "2020-01-17", "2020-06-20", 20, 0, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.account) + " " + c.from + " " + std::to_string(c.atEachEnd));
    // "key|balance" lines of the whole register from the book.
    std::vector<std::string> expected;
    std::stringstream lines(ExpectedBalances(c.account, c.from, c.to));
    for (std::string line; std::getline(lines, line);) expected.push_back(line);
    LRegisterModel ends(&profile_);
    ASSERT_TRUE(ends.LoadEnds(c.account, c.from, c.to, false, c.atEachEnd, c.readWhole));
    ASSERT_EQ(ends.RowCount(), static_cast<int>(expected.size()));
    EXPECT_EQ(ends.IsComplete(), c.complete);
    if (c.complete) {
      EXPECT_EQ(Balances(ends), ExpectedBalances(c.account, c.from, c.to));
      continue;
    }
    EXPECT_EQ(ends.FirstUnreadRow(), c.atEachEnd);
    EXPECT_EQ(ends.UnreadRowCount(), static_cast<int>(expected.size()) - 2 * c.atEachEnd);
    for (int row = 0; row < ends.RowCount(); ++row) {
      const LRegisterRow& r = ends.Row(row);
      if (ends.IsRowRead(row)) {
        EXPECT_EQ(std::to_string(r.nKey) + "|" + std::to_string(r.nBalance), expected[static_cast<size_t>(row)]) << row;
        EXPECT_EQ(ends.FindKey(r.nKey), row);
      } else {
        EXPECT_EQ(r.nKey, 0) << row;
        char cell[kShortTextSize];
        for (int column = 0; column < kRegisterColumnCount; ++column) {
          ends.CellText(row, column, cell);
          EXPECT_STREQ(cell, "") << row << " " << column;
        }
      }
    }
    // The whole register, read over a connection of its own.
    LProfile other;
    other.pStore = OpenStore(path_).release();
    LRegisterModel whole(&profile_);
    ASSERT_TRUE(whole.LoadFrom(other.pStore, c.account, c.from, c.to, false));
    EXPECT_TRUE(ends.TakeRowsOf(whole));
    EXPECT_TRUE(ends.IsComplete());
    EXPECT_EQ(whole.RowCount(), 0);
    EXPECT_EQ(Balances(ends), ExpectedBalances(c.account, c.from, c.to));
    const int64_t middle = ends.Row(ends.RowCount() / 2).nKey;
    EXPECT_EQ(ends.FindKey(middle), ends.RowCount() / 2);

    // A row written between the two readings: the rows read before are not
    // where they were.
    ASSERT_TRUE(ends.LoadEnds(c.account, c.from, c.to, false, c.atEachEnd, c.readWhole));
    AddTransaction(c.account, -1, kTransactionCheck, "2020-06-01");
    Rebuild();
    ASSERT_TRUE(whole.LoadFrom(other.pStore, c.account, c.from, c.to, false));
    EXPECT_FALSE(ends.TakeRowsOf(whole));
    EXPECT_EQ(Balances(ends), ExpectedBalances(c.account, c.from, c.to));
    Query("DELETE FROM Transactions WHERE Amount = -1 AND TransactionDate = '2020-06-01'");
    Rebuild();
  }
}

// A long register counts its rows from the month cache's counts of whole
// months and the rows of the months it cuts: after each kind of write
// through the program's writers, and after another program's write with the
// cache stale until its rebuild, it shows as many rows as COUNT(*) over the
// book, in every account and period, as the rows are when read whole.
TEST_F(Models, ALongRegisterCountsItsRowsAsTheBookHoldsThem) {
  // 900 rows of account 1 and 300 of account 3 over two years, some void.
  Query(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
      "INSERT INTO Transactions (ID, Account, Amount, TransactionDate, TransactionType, Deleted, Void) "
      "SELECT 5000 + i, CASE WHEN i % 4 = 0 THEN 3 ELSE 1 END, i - 600, "
      "date('2020-01-01', '+' || (i * 7 / 12) || ' days'), 1, 0, CASE WHEN i % 13 = 0 THEN 1 ELSE 0 END FROM n;");
  Rebuild();
  constexpr const char* kPeriods[][2] = {{"1900-01-01", "2999-12-31"}, {"2020-01-01", "2020-12-31"},
                                         {"2020-02-15", "2021-03-14"}, {"2020-06-01", "2020-06-30"},
                                         {"2020-06-02", "2020-07-30"}, {"2021-01-31", "2021-02-01"}};
  // "account period rows" of every account and period, as the register
  // counts them (ends of 5 rows) and as COUNT(*) does.
  auto counted = [&](bool cacheCurrent) {
    std::string out;
    for (int account : {1, 2, 3})
      for (const auto& period : kPeriods) {
        LRegisterModel model(&profile_);
        model.bShowBalances = cacheCurrent;
        EXPECT_TRUE(model.LoadEnds(account, period[0], period[1], false, 5, 0));
        out += std::to_string(account) + " " + period[0] + " " + std::to_string(model.RowCount()) + "\n";
        LRegisterModel whole(&profile_);
        EXPECT_TRUE(whole.Load(account, period[0], period[1], false));
        EXPECT_EQ(whole.RowCount(), model.RowCount());
      }
    return out;
  };
  auto expected = [&] {
    std::string out;
    for (int account : {1, 2, 3})
      for (const auto& period : kPeriods)
        out += std::to_string(account) + " " + period[0] + " " +
               Query("SELECT COUNT(*) FROM Transactions WHERE Account = " + std::to_string(account) +
                     " AND Deleted = 0 AND TransactionDate BETWEEN '" + period[0] + "' AND '" + period[1] + "'") +
               "\n";
    return out;
  };
  LTransactionsTable transactions(store());
  char key[kShortTextSize], transfer[kShortTextSize], split[kShortTextSize];
  auto fields = [](int account, const char* date) {
    return LTransactionFields{.nAccount = account, .nAmount = -25, .szDate = date, .nType = kTransactionCheck};
  };
  // A transfer from account 1 to the account.
  auto transferTo = [&](int account) {
    LTransactionFields values = fields(1, "2020-06-30");
    values.nTransferAccount = account;
    values.nType = kTransactionTransfer;
    return values;
  };
  const struct {
    const char* what;
    std::function<bool()> write;
    bool cacheCurrent = true;  // false: the register counts while the cache is stale
  } kCases[] = {
      {"a new transaction", [&] { return InsertTransactionAndRefresh(transactions, key, fields(1, "2020-06-01")); }},
      {"a transfer", [&] { return InsertTransactionAndRefresh(transactions, transfer, transferTo(2)); }},
      {"a split transaction",
       [&] {
         LTransactionFields values = fields(3, "2021-01-31");
         values.bSplit = true;
         return InsertTransactionAndRefresh(transactions, split, values);
       }},
      {"moved to another month", [&] { return UpdateTransaction(transactions, key, fields(1, "2021-02-01")); }},
      {"moved to another account", [&] { return UpdateTransaction(transactions, key, fields(3, "2021-02-01")); }},
      {"a transfer moved to another account", [&] { return UpdateTransaction(transactions, transfer, transferTo(3)); }},
      {"deleted", [&] { return transactions.DeleteTransaction(key); }},
      {"a transfer deleted", [&] { return transactions.DeleteTransaction(transfer); }},
      {"many deleted",
       [&] {
         int deleted = 0, kept = 0;
         // The split transaction is kept for the split window.
         return transactions.DeleteTransactions({"5002", "5003", "5400", "5401", split}, &deleted, &kept) &&
                deleted == 4 && kept == 1;
       }},
      {"many written at once",
       [&] {
         LSQLWriteTransaction transaction(store());
         LTransactionBatch batch(store());
         char added[kShortTextSize];
         for (const char* date : {"2020-03-01", "2020-03-31", "2020-04-15", "2021-12-31"})
           if (!batch.Insert(added, {.nAccount = 2, .nAmount = 10, .szDate = date})) return false;
         return batch.Finish() && LMonthlyBalancesTable(store()).Rebuild(2, "2020-03-01") && transaction.Commit();
       }},
      {"another program's write, the cache not rebuilt yet",
       [&] {
         Query("UPDATE Transactions SET TransactionDate = '2020-09-09' WHERE ID IN (5100, 5101, 5102)");
         return true;
       },
       false},
      {"the cache rebuilt", [&] { return RebuildAllMonthlyBalances(store()); }},
  };
  EXPECT_EQ(counted(true), expected());
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.write());
    EXPECT_EQ(counted(c.cacheCurrent), expected());
  }
}

TEST_F(Models, RegisterCellsAsTheWindowShowsThem) {
  const std::string food = AddCategory("Food", 0, true);
  const std::string grocery = AddCategory("Grocery", std::stoi(food), false);
  const std::string grocer = AddPayee("Corner Grocer");
  const std::string adjust = AddPayee("Balance Adjusting Entry");
  const std::string paid =
      AddTransaction(1, -1250, kTransactionPurchase, "2026-05-02", std::stoi(grocery), std::stoi(grocer),
                     "TransactionNumber = '104', Note = 'two' || char(10) || "
                     "'lines' || char(13) || 'here', Cleared = 1, Reconciled = 1");
  const std::string transfer =
      AddTransaction(1, -30000, kTransactionTransfer, "2026-05-03", 0, 0, "ReferencedAccount = 2");
  const std::string back = AddTransaction(1, 500, kTransactionDeposit, "2026-05-04", 0, 0, "ReferencedAccount = 3");
  const std::string voided = AddTransaction(1, -100, kTransactionCheck, "2026-05-05", 0, std::stoi(grocer), "Void = 1");
  const std::string adjusted = AddTransaction(1, 100, kTransactionDeposit, "2026-05-06", 0, std::stoi(adjust),
                                              "Note = 'Balancing entry for reconciliation'");
  Rebuild();
  LRegisterModel model(&profile_);
  ASSERT_TRUE(model.Load(1, "2026-05-01", "2026-05-31", false));
  ASSERT_EQ(model.RowCount(), 5);
  EXPECT_EQ(Cells(model, 0), paid + "|R|2026-05-02|104|Corner Grocer|Food | Grocery|$12.50||$987.50|twolines here");
  EXPECT_EQ(Cells(model, 1), transfer + "||2026-05-03||Transfer to Savings Account|Not categorized|$300.00||$687.50|");
  EXPECT_EQ(Cells(model, 2), back + "||2026-05-04||Transfer from Credit Card|Not categorized||$5.00|$692.50|");
  EXPECT_EQ(Cells(model, 3), voided + "||2026-05-05||VOID*VOID*VOID|Not categorized|$1.00||$692.50|");
  EXPECT_EQ(Cells(model, 4), adjusted +
                                 "||2026-05-06|||Not categorized||$1.00|$693.50|"
                                 "Balancing entry for reconciliation");
  EXPECT_TRUE(model.Row(0).bCleared && model.Row(0).bReconciled && !model.Row(0).bVoid);
  EXPECT_TRUE(model.Row(3).bVoid);
  EXPECT_TRUE(model.Row(4).bBalancingEntry);
  EXPECT_EQ(model.FindKey(std::stoll(voided)), 3);
  EXPECT_EQ(model.FindKey(999999), -1);
  char cell[kShortTextSize] = "x";
  model.CellText(5, kRegisterColumnKey, cell);
  EXPECT_STREQ(cell, "");
}

TEST_F(Models, SplitLinesAreRowsOfTheirOwnWithTheBalanceAfterEach) {
  const std::string food = AddCategory("Food", 0, false);
  const std::string fuel = AddCategory("Fuel", 0, false);
  AddTransaction(1, -1000, kTransactionPurchase, "2026-06-01");
  const std::string split =
      AddTransaction(1, -3000, kTransactionPurchase, "2026-06-02", 0, 0, "SplitTransaction = 1, Cleared = 1");
  AddTransaction(1, 200, kTransactionDeposit, "2026-06-03");
  Query(
      "INSERT INTO SplitTransactions (ID, TransactionID, Amount, Category, Note, Deleted) VALUES "
      "(1, " +
      split + ", -1200, " + food + ", 'bread', 0), (2, " + split + ", -1800, " + fuel +
      ", 'diesel', 0), "
      "(3, " +
      split + ", -999, " + food + ", 'gone', 1)");
  Rebuild();
  LRegisterModel whole(&profile_);
  ASSERT_TRUE(whole.Load(1, "2026-06-02", "2026-06-30", false));
  ASSERT_EQ(whole.RowCount(), 2);
  EXPECT_EQ(Cells(whole, 0), split + "||2026-06-02|||-split-|$30.00||$960.00|");
  EXPECT_TRUE(whole.Row(0).bSplit);

  LRegisterModel lines(&profile_);
  ASSERT_TRUE(lines.Load(1, "2026-06-02", "2026-06-30", true));
  ASSERT_EQ(lines.RowCount(), 3);
  EXPECT_EQ(Cells(lines, 0), split + "||2026-06-02|||-split-  Food|$12.00||$978.00|bread");
  EXPECT_EQ(Cells(lines, 1), split + "||2026-06-02|||-split-  Fuel|$18.00||$960.00|diesel");
  EXPECT_EQ(lines.Row(2).nBalance, 96200);
  // One mark for the transaction's every line.
  EXPECT_EQ(lines.FindKey(std::stoll(split)), 0);
  lines.SetCleared(std::stoll(split), false);
  EXPECT_FALSE(lines.Row(0).bCleared || lines.Row(1).bCleared);
}

// After a write to one transaction, Reload shows what a whole Load shows.
// A new amount, note, payee, void mark or split line is read in place (a
// few rows, not the register's); a transaction that moved or left, rows
// added or changed beside it, or a write by another connection make it read
// the whole register.
TEST_F(Models, ReloadAfterOneTransactionChangedShowsWhatALoadShows) {
  const std::string food = AddCategory("Food", 0, false);
  const std::string fuel = AddCategory("Fuel", 0, false);
  const std::string grocer = AddPayee("Corner Grocer");
  const std::string baker = AddPayee("Baker");
  // One payment a month over five years, keys 1000 to 1059.
  std::vector<std::string> keys;
  std::string rows;
  for (int month = 0; month < 60; ++month) {
    char row[160];
    std::snprintf(row, sizeof row, "%s(%d, 1, %d, %s, 0, 0, %s, '%04d-%02d-15', '', 0, 0, 0, %d, 0, 0)",
                  month ? ", " : "", 1000 + month, -100 * (month + 1), grocer.c_str(), food.c_str(), 2022 + month / 12,
                  month % 12 + 1, kTransactionPurchase);
    rows += row;
    keys.push_back(std::to_string(1000 + month));
  }
  Query(
      "INSERT INTO Transactions (ID, Account, Amount, PayAccount, ReferencedAccount, ReferencedID, Category, "
      "TransactionDate, TransactionNumber, Cleared, Deleted, Void, TransactionType, Reconciled, SplitTransaction) "
      "VALUES " +
      rows);
  const std::string& first = keys[0];
  const std::string& middle = keys[29];
  const std::string& split = keys[44];
  Query("UPDATE Transactions SET SplitTransaction = 1 WHERE ID = " + split +
        ";"
        "INSERT INTO SplitTransactions (ID, TransactionID, Amount, Category, Note, Deleted) VALUES "
        "(1, " +
        split + ", -600, " + food + ", 'bread', 0), (2, " + split + ", -900, " + fuel + ", 'diesel', 0)");
  Rebuild();
  // Every row's cells (balance included) and marks.
  auto shown = [&](const LRegisterModel& model) {
    std::string out;
    for (int row = 0; row < model.RowCount(); ++row)
      out += Cells(model, row) + (model.Row(row).bVoid ? "|void" : "") + (model.Row(row).bSplit ? "|split" : "") + "\n";
    return out;
  };
  // Result rows the connection steps through while the model reads.
  int rowsRead = 0;
  sqlite3_trace_v2(
      store()->hDb, SQLITE_TRACE_ROW,
      [](unsigned, void* count, void*, void*) {
        ++*static_cast<int*>(count);
        return 0;
      },
      &rowsRead);
  const struct {
    const char* what;
    std::string sql;  // through the model's own connection unless byOther
    std::string key;
    bool splitLines;
    bool inPlace;  // read in place: a few rows
    bool byOther = false;
  } kCases[] = {
      {"amount", "UPDATE Transactions SET Amount = -4321 WHERE ID = " + middle, middle, false, true},
      {"first row's amount", "UPDATE Transactions SET Amount = 5000, TransactionType = 0 WHERE ID = " + first, first,
       false, true},
      {"note and payee", "UPDATE Transactions SET Note = 'gift', PayAccount = " + baker + " WHERE ID = " + middle,
       middle, false, true},
      {"void", "UPDATE Transactions SET Void = 1 WHERE ID = " + middle, middle, false, true},
      {"split line",
       "UPDATE SplitTransactions SET Amount = -700 WHERE ID = 2; UPDATE Transactions SET Amount = -1300 "
       "WHERE ID = " +
           split,
       split, true, true},
      {"split line shown whole",
       "UPDATE SplitTransactions SET Amount = -800 WHERE ID = 2; UPDATE Transactions SET "
       "Amount = -1400 WHERE ID = " +
           split,
       split, false, true},
      {"date", "UPDATE Transactions SET TransactionDate = '2026-12-30' WHERE ID = " + middle, middle, false, false},
      {"other account", "UPDATE Transactions SET Account = 2 WHERE ID = " + first, first, false, false},
      {"split line added",
       "INSERT INTO SplitTransactions (ID, TransactionID, Amount, Category, Note, Deleted) VALUES "
       "(3, " +
           split + ", -100, " + food +
           ", 'salt', 0); UPDATE Transactions SET Amount = -1500 "
           "WHERE ID = " +
           split,
       split, true, false},
      {"another amount too", "UPDATE Transactions SET Amount = -1 WHERE ID IN (" + keys[3] + ", " + keys[20] + ")",
       keys[3], false, false},
      {"a row added",
       "INSERT INTO Transactions (ID, Account, Amount, Category, TransactionDate, Deleted, Void, "
       "TransactionType, SplitTransaction) VALUES (9001, 1, 0, 0, '2026-12-31', 0, 0, 1, 0); "
       "UPDATE Transactions SET Amount = -2 WHERE ID = " +
           keys[4],
       keys[4], false, false},
      {"another connection", "UPDATE PayAccounts SET PayName = 'Grocer' WHERE ID = " + grocer, keys[5], false, false,
       true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    LRegisterModel model(&profile_);
    ASSERT_TRUE(model.Load(1, "2022-01-01", "2026-12-31", c.splitLines));
    if (c.byOther) {
      Query(c.sql);
    } else {
      ASSERT_TRUE(store()->Exec(c.sql.c_str()));
    }
    Rebuild();
    rowsRead = 0;
    ASSERT_TRUE(model.Reload(1, "2022-01-01", "2026-12-31", c.splitLines, std::stoll(c.key)));
    const int reloadRows = rowsRead;
    LRegisterModel loaded(&profile_);
    ASSERT_TRUE(loaded.Load(1, "2022-01-01", "2026-12-31", c.splitLines));
    EXPECT_EQ(shown(model), shown(loaded));
    EXPECT_EQ(model.FindKey(std::stoll(c.key)), loaded.FindKey(std::stoll(c.key)));
    if (c.inPlace)
      EXPECT_LT(reloadRows, 30);
    else
      EXPECT_GE(reloadRows, loaded.RowCount());
  }
  // Another period or the split lines shown: the whole register.
  LRegisterModel model(&profile_);
  ASSERT_TRUE(model.Load(1, "2022-01-01", "2026-12-31", false));
  rowsRead = 0;
  ASSERT_TRUE(model.Reload(1, "2022-01-02", "2026-12-31", false, std::stoll(middle)));
  EXPECT_GE(rowsRead, model.RowCount());
  rowsRead = 0;
  ASSERT_TRUE(model.Reload(1, "2022-01-02", "2026-12-31", true, std::stoll(middle)));
  EXPECT_GE(rowsRead, model.RowCount());
  sqlite3_trace_v2(store()->hDb, 0, nullptr, nullptr);
}

// A read that fails is reported, not taken for an empty book.
TEST_F(Models, AFailedReadIsReported) {
  const std::string payee = AddPayee("Corner Grocer");
  AddTransaction(1, -100, kTransactionCheck, "2026-08-01", 0, std::stoi(payee));
  Rebuild();
  Query("ALTER TABLE PayAccounts RENAME TO Gone");
  LRegisterModel model(&profile_);
  EXPECT_FALSE(model.Load(1, "2026-08-01", "2026-08-31", false));
}

// The list starts from the account's cash and shares before the period:
// its starting balance and the rows before it. A row's cash is its total,
// but a dividend's, stored negated (5,000.00 to start: a buy of 50.00 before
// the period, then -130.00, +4.50, +1,000.00 and -20.00).
TEST_F(Models, InvestmentListRunsTheCashBalance) {
  Query(
      "UPDATE Accounts SET AcctType = 4, AcctStartingBal = 500000 WHERE ID = 2; INSERT INTO Securities (ID, "
      "SecurityName, Symbol, Price, Deleted) VALUES (7, 'Acme Corp', 'ACME', 1000, 0), (8, 'Bolt', 'B', 1, 0)");
  LInvestmentsTable investments(store());
  char key[kShortTextSize];
  ASSERT_TRUE(investments.AddInvestment(key, {.nAccount = 2,
                                              .szNote = "early",
                                              .szDate = "2025-12-20",
                                              .nSecurity = 7,
                                              .nShares = 5,
                                              .nPricePaid = -1000,
                                              .nTotalCost = -5000}));
  ASSERT_TRUE(investments.AddInvestment(
      key, {.nAccount = 2, .szNote = "other", .szDate = "2025-12-21", .nSecurity = 8, .nShares = 2, .nPricePaid = -1}));
  ASSERT_TRUE(investments.AddInvestment(key, {.nAccount = 2,
                                              .szNote = "buy",
                                              .szDate = "2026-01-10",
                                              .bCleared = true,
                                              .nSecurity = 7,
                                              .nShares = 10,
                                              .nPricePaid = -1250,
                                              .nCommission = 500,
                                              .nTotalCost = -13000}));
  ASSERT_TRUE(investments.AddInvestment(key, {.nAccount = 2,
                                              .szNote = "div",
                                              .szDate = "2026-02-10",
                                              .nType = 2,
                                              .nSecurity = 7,
                                              .nShares = 3,
                                              .nTotalCost = -450}));
  ASSERT_TRUE(investments.AddInvestment(
      key, {.nAccount = 2, .szNote = "in", .szDate = "2026-03-10", .nType = 5, .nTotalCost = 100000}));
  ASSERT_TRUE(investments.AddInvestment(
      key, {.nAccount = 2, .szNote = "out", .szDate = "2026-03-11", .nType = 6, .nTotalCost = -2000}));
  ASSERT_TRUE(investments.AddInvestment(key, {.nAccount = 2,
                                              .szNote = "late",
                                              .szDate = "2027-01-01",
                                              .nType = 1,
                                              .nSecurity = 7,
                                              .nShares = 1,
                                              .nPricePaid = 1,
                                              .nTotalCost = 1}));
  LInvestmentListModel model(&profile_);
  ASSERT_TRUE(model.Load(2, "2026-01-01", "2026-12-31"));
  ASSERT_EQ(model.RowCount(), 4);
  std::string balances;
  for (int row = 0; row < model.RowCount(); ++row) balances += std::to_string(model.Row(row).nBalance) + "\n";
  EXPECT_EQ(balances, "482000\n482450\n582450\n580450\n");
  EXPECT_EQ(balances, Query("SELECT b FROM (SELECT TransactionDate AS d, 500000 + SUM(CASE InvestmentType WHEN 2 "
                            "THEN -TotalCost ELSE TotalCost END) OVER (ORDER BY TransactionDate) AS b FROM "
                            "Investments WHERE Account = 2 AND Deleted = 0 AND TransactionDate <= '2026-12-31') "
                            "WHERE d >= '2026-01-01' ORDER BY d") +
                          "\n");
  std::string cells;
  char cell[kShortTextSize];
  for (int column = 1; column < kInvestmentListColumnCount; ++column) {
    model.CellText(0, column, cell);
    cells += std::string(cell) + "|";
  }
  char date[kShortTextSize];
  FormatLocaleDate("2026-01-10", date);
  // The shares of Acme after the buy: 5 before the period and 10.
  EXPECT_EQ(cells, std::string(date) + "|Buy|Acme Corp|15|$125.00|-$130.00|$4,820.00|buy|");
  model.CellText(1, kInvestmentListColumnShares, cell);
  EXPECT_STREQ(cell, "18");
  model.CellText(1, kInvestmentListColumnCash, cell);
  EXPECT_STREQ(cell, "$4.50");
  model.CellText(1, kInvestmentListColumnInvested, cell);
  EXPECT_STREQ(cell, "");
  model.CellText(2, kInvestmentListColumnShares, cell);
  EXPECT_STREQ(cell, "");
  model.CellText(3, kInvestmentListColumnAction, cell);
  EXPECT_STREQ(cell, "Withdraw");
  EXPECT_TRUE(model.Row(0).bCleared);
  // The last balance is the side panel's cash.
  EXPECT_EQ(model.Row(3).nBalance, -investments.GetCashBalanceNegated(2, "2026-12-31"));
}

TEST_F(Models, AccountsInNaturalOrderWithTheirBalances) {
  Query(
      "UPDATE Accounts SET AcctName = 'Account 19' WHERE ID = 1; UPDATE Accounts SET AcctName = 'account 2' "
      "WHERE ID = 2; INSERT INTO Accounts (ID, AcctName, AcctType, AcctStartingBal, LastReconciled, "
      "EnableOnlineAccess, Deleted) VALUES (10, 'Brokerage', 4, 50000, '2026-03-31', 1, 0), "
      "(11, 'Old', 1, 0, '0', 0, 1), (12, 'Account 19', 2, 0, '', 2, 0)");
  AddTransaction(1, -5000, kTransactionCheck, "2026-01-05");
  AddTransaction(1, 1000, kTransactionDeposit, "2026-01-06", 0, 0, "Void = 1");
  AddTransaction(3, -2500, kTransactionPurchase, "2026-01-07");
  LInvestmentsTable investments(store());
  char key[kShortTextSize];
  ASSERT_TRUE(investments.AddInvestment(
      key, {.nAccount = 10, .szDate = "2026-02-01", .nShares = 1, .nPricePaid = -100, .nTotalCost = -7000}));
  Rebuild();
  LAccountsModel model(&profile_);
  ASSERT_TRUE(model.Load(true));
  std::string order;
  for (const LAccountEntry& account : model.Accounts())
    order += account.strName + "=" + std::to_string(account.nKey) + ";";
  EXPECT_EQ(order, "account 2=2;Account 19=1;Account 19=12;Brokerage=10;Credit Card=3;");
  EXPECT_EQ(model.arrGoneKeys, std::vector<int>{11});
  // Each balance is the plain sum, a liability's negated.
  for (const LAccountEntry& account : model.Accounts()) {
    const std::string id = std::to_string(account.nKey);
    const std::string expected =
        account.IsInvestment()
            ? Query("SELECT AcctStartingBal + (SELECT SUM(TotalCost) FROM Investments WHERE Account = " + id +
                    " AND Deleted = 0) FROM Accounts WHERE ID = " + id)
            : Query(
                  "SELECT a.AcctStartingBal + (CASE WHEN y.Asset = 0 THEN -1 ELSE 1 END) * (SELECT "
                  "IFNULL(SUM(Amount), 0) FROM Transactions WHERE Account = a.ID AND Deleted = 0 AND "
                  "IFNULL(Void, 0) = 0) FROM Accounts a JOIN AccountTypes y ON y.ID = a.AcctType WHERE a.ID = " +
                  id);
    EXPECT_EQ(std::to_string(account.nBalance), expected) << account.strName;
  }
  EXPECT_EQ(model.nAssets, 100000 - 5000 + 0 + 0 + 50000 - 7000);
  EXPECT_EQ(model.nLiabilities, 20000 + 2500);
  const LAccountEntry* brokerage = model.Find(10);
  ASSERT_NE(brokerage, nullptr);
  EXPECT_TRUE(brokerage->IsInvestment() && brokerage->bAsset && brokerage->bOnlineAccess);
  EXPECT_EQ(brokerage->strLastReconciled, "2026-03-31");
  EXPECT_FALSE(model.Find(12)->bOnlineAccess);  // 2 is off
  EXPECT_EQ(model.Find(11), nullptr);
  EXPECT_TRUE(model.HasInvestmentAccount());
  char text[kShortTextSize];
  model.PanelText(*brokerage, text);
  EXPECT_STREQ(text, "Brokerage: $430.00");
}

}  // namespace
}  // namespace pwtest
