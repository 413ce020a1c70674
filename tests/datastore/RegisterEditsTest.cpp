// Voiding a transaction and deleting an investment, checked with the sqlite3
// tool, with a write failure injected by a trigger.
#include <gtest/gtest.h>

#include <string>

#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "tests/datastore/DataStoreTestUtil.h"

namespace {

using pwtest::Sql;

TEST(RegisterEdits, VoidRebuildsBalancesAndRefusesReconciledOrMissing) {
  const std::string path = pwtest::NewDataFile();
  auto store = pwtest::OpenStore(path);
  // A known opening balance makes the sums below exact: 10000 - 1000 - 400 - 50 = 8550 before the
  // void and 9550 after it.
  ASSERT_TRUE(store->Exec("UPDATE Accounts SET AcctStartingBal = 10000 WHERE ID = 1"));
  LTransactionsTable transactions(store.get());
  char plain[kShortTextSize], done[kShortTextSize];
  ASSERT_TRUE(
      transactions.InsertTransaction(plain, {.nAccount = 1, .nAmount = -1000, .szDate = "2026-11-03", .nType = 4}));
  // This one is already reconciled, which is the only reason its void is refused further down.
  ASSERT_TRUE(transactions.InsertTransaction(
      done, {.nAccount = 1, .nAmount = -400, .szDate = "2026-11-04", .nType = 4, .bReconciled = true}));
  char later[kShortTextSize];
  // Dated a month after the other two, so its balance shows whether a change in November carries
  // forward into December.
  ASSERT_TRUE(
      transactions.InsertTransaction(later, {.nAccount = 1, .nAmount = -50, .szDate = "2026-12-20", .nType = 4}));
  ASSERT_TRUE(RebuildAllMonthlyBalances(store.get()));
  EXPECT_EQ(transactions.GetBalanceAtTransaction(later, false), 10000 - 1000 - 400 - 50);
  EXPECT_FALSE(transactions.Void(done));
  // No row was inserted under this key, so the void reports failure instead of counting an update
  // of nothing as success.
  EXPECT_FALSE(transactions.Void("999999"));
  // A failed write leaves the transaction and the balances as they were.
  ASSERT_TRUE(
      store->Exec("CREATE TRIGGER no_void BEFORE UPDATE OF Void ON Transactions "
                  "BEGIN SELECT RAISE(ABORT, 'injected'); END;"));
  EXPECT_FALSE(transactions.Void(plain));
  // IFNULL reads an unset flag and a stored 0 alike, since both mean that the transaction is not
  // voided.
  EXPECT_EQ(Sql(path, "SELECT IFNULL(Void, 0) FROM Transactions WHERE ID = " + std::string(plain)), "0");
  // The trigger aborts each update of the Void column, so it has to go before the same transaction
  // can be voided successfully.
  ASSERT_TRUE(store->Exec("DROP TRIGGER no_void"));
  EXPECT_TRUE(transactions.Void(plain));
  EXPECT_EQ(Sql(path, "SELECT Void FROM Transactions WHERE ID = " + std::string(plain)), "1");
  // The monthly balances were rebuilt from the voided transaction's month.
  EXPECT_EQ(transactions.GetBalanceAtTransaction(later, false), 10000 - 400 - 50);
}

TEST(RegisterEdits, MarkDeletedTakesOnlyLiveInvestments) {
  const std::string path = pwtest::NewDataFile();
  auto store = pwtest::OpenStore(path);
  LInvestmentsTable investments(store.get());
  char key[kShortTextSize];
  // The total cost agrees with the other figures: 10 shares at 100 plus a commission of 5 make
  // 1005.
  ASSERT_TRUE(investments.AddInvestment(key, {.nAccount = 1,
                                              .szNote = "buy",
                                              .szDate = "2026-01-10",
                                              .nType = 1,
                                              .nSecurity = 1,
                                              .nShares = 10,
                                              .nPricePaid = 100,
                                              .nCommission = 5,
                                              .nTotalCost = 1005}));
  EXPECT_TRUE(investments.MarkDeleted(key));
  EXPECT_EQ(Sql(path, "SELECT Deleted FROM Investments WHERE ID = " + std::string(key)), "1");
  // The row stays in the table with its flag set, so a second call still finds the key but must
  // refuse it as no longer live.
  EXPECT_FALSE(investments.MarkDeleted(key));
  EXPECT_FALSE(investments.MarkDeleted("999999"));
}

}  // namespace
