// A transfer's two rows read back by SQL after each way of writing them:
// inserted, edited through the dialog's rules (amount, date, accounts, to
// and from a plain payment), changed in amount by the register and the
// reconciliation, and deleted. Each state must carry exactly the columns a
// fresh insert of the same values writes.
#include <gtest/gtest.h>

#include <string>

#include "app/transactions/LTransactionRules.h"
#include "tests/app/BookFixture.h"

namespace {

class TransferPair : public pwtest::BookFixture {
 protected:
  // Every column of the row but its key and ReferencedID, as SQL quotes
  // them (so a NULL differs from a 0).
  std::string Row(const std::string& key) {
    return Query(
        "SELECT quote(Account), quote(Amount), quote(PayAccount), quote(ReferencedAccount), "
        "quote(Description), quote(Note), quote(Category), quote(TransactionDate), "
        "quote(TransactionNumber), quote(TaxDeductible), quote(Reserved), quote(Cleared), quote(Deleted), "
        "quote(Void), quote(TransactionType), quote(Reconciled), quote(SplitTransaction), quote(FITID) "
        "FROM Transactions WHERE ID = " +
        key);
  }

  // The key of the row's other side; empty for none.
  std::string Other(const std::string& key) {
    return Query("SELECT ReferencedID FROM Transactions WHERE ID = " + key + " AND ReferencedID != 0");
  }

  // The row and its other side, and whether each points at the other.
  std::string Pair(const std::string& key, const std::string& other) {
    return Row(key) + " / " + Row(other) + " / " +
           Query("SELECT (SELECT ReferencedID FROM Transactions WHERE ID = " + key + ") = " + other +
                 " AND (SELECT ReferencedID FROM Transactions WHERE ID = " + other + ") = " + key);
  }

  // What a fresh insert of the values writes (read, then taken out of the
  // book again); deleted, as marked by SQL.
  std::string FreshInsert(const LTransactionFields& values, bool deleted = false) {
    LTransactionsTable table(store());
    char key[kShortTextSize];
    EXPECT_TRUE(table.InsertTransaction(key, values));
    const std::string other = Other(key);
    const std::string keys = std::string(key) + (other.empty() ? "" : ", " + other);
    if (deleted) Query("UPDATE Transactions SET Deleted = 1 WHERE ID IN (" + keys + ")");
    const std::string columns = other.empty() ? Row(key) : Pair(key, other);
    Query("DELETE FROM Transactions WHERE ID IN (" + keys + ")");
    return columns;
  }
};

TEST_F(TransferPair, EveryWayOfWritingLeavesTheColumnsOfAFreshInsert) {
  // The values of each state: the columns a transfer carries hold values
  // other than the empty ones a missed write would leave.
  LTransactionFields values{.nAccount = 1,
                            .nAmount = -2500,
                            .nTransferAccount = 2,
                            .szDescription = "Rent",
                            .szNote = "March",
                            .nCategory = 7,
                            .szDate = "2024-03-10",
                            .szNumber = "12",
                            .nTaxDeductible = 1,
                            .bCleared = true,
                            .nType = kTransactionTransfer};
  LTransactionsTable table(store());
  char inserted[kShortTextSize];
  ASSERT_TRUE(InsertTransactionAndRefresh(table, inserted, values));
  const std::string key = inserted;
  std::string other = Other(key);
  ASSERT_FALSE(other.empty());
  // The pair as the book's rules describe it, written out once: the
  // counterpart in the other account, with the negated amount, a deposit,
  // never split.
  EXPECT_EQ(Pair(key, other),
            "1|-2500|0|2|'.tqCoFUGAisk='|'March'|7|'2024-03-10'|'12'|1|NULL|1|0|NULL|5|0|0|NULL / "
            "2|2500|0|1|'.tqCoFUGAisk='|'March'|7|'2024-03-10'|'12'|1|NULL|1|0|NULL|0|0|0|NULL / 1");

  struct Step {
    const char* name;
    void (*change)(LTransactionFields&);
  };
  const Step kSteps[] = {
      {"amount", [](LTransactionFields& v) { v.nAmount = -4000; }},
      {"date in another month", [](LTransactionFields& v) { v.szDate = "2024-05-02"; }},
      {"both accounts",
       [](LTransactionFields& v) {
         v.nAccount = 2;
         v.nTransferAccount = 3;
       }},
      {"to a payment",
       [](LTransactionFields& v) {
         v.nType = kTransactionPurchase;
         v.nTransferAccount = 0;
         v.nPayee = 9;
       }},
      {"back to a transfer",
       [](LTransactionFields& v) {
         v.nType = kTransactionTransfer;
         v.nTransferAccount = 1;
         v.nPayee = 0;
       }},
  };
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.name);
    step.change(values);
    ASSERT_TRUE(UpdateTransaction(table, key.c_str(), values));
    const std::string expected = FreshInsert(values);
    if (values.nTransferAccount == 0) {
      EXPECT_EQ(Row(key), expected);
      EXPECT_EQ(Other(key), "");
      EXPECT_EQ(Query("SELECT Deleted FROM Transactions WHERE ID = " + other), "1");
      continue;
    }
    other = Other(key);
    EXPECT_EQ(Pair(key, other), expected);
  }

  // The register's and the reconciliation's amount change, from either
  // side.
  ASSERT_TRUE(table.SetAmount(other.c_str(), 700));
  values.nAmount = -700;
  EXPECT_EQ(Pair(key, other), FreshInsert(values));

  ASSERT_TRUE(table.DeleteTransaction(other.c_str()));
  EXPECT_EQ(Pair(key, other), FreshInsert(values, true));
  EXPECT_EQ(Query("SELECT count(*) FROM Transactions WHERE Deleted = 0"), "0");
}

}  // namespace
