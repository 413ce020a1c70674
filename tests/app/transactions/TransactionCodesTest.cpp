// The codes of the Transactions table and the check of its column order.
#include <gtest/gtest.h>

#include <string>

#include "app/transactions/LTransactionCodes.h"
#include "tests/datastore/DataStoreTestUtil.h"

namespace {

TEST(TransactionCodes, TheTemplateHasTheColumnsWhereReadersTakeThem) {
  const std::string path = pwtest::NewDataFile();
  auto store = pwtest::OpenStore(path);
  EXPECT_TRUE(CheckTransactionColumnOrder(store.get()));
}

TEST(TransactionCodes, AnotherColumnOrderOrAMissingTableFailsTheCheck) {
  const std::string path = pwtest::MakeTempDir("cols") + "/other.db";
  pwtest::Sql(path,
              "CREATE TABLE Transactions (ID, Amount, Account, PayAccount, ReferencedAccount, "
              "ReferencedID, Description, Note, Category, TransactionDate, TransactionNumber, "
              "TaxDeductible, Reserved, Cleared, Deleted, Void, TransactionType, Reconciled, "
              "SplitTransaction)");
  auto store = pwtest::OpenStore(path);
  EXPECT_FALSE(CheckTransactionColumnOrder(store.get()));
  pwtest::Sql(path, "DROP TABLE Transactions");
  EXPECT_FALSE(CheckTransactionColumnOrder(store.get()));
}

TEST(TransactionCodes, NamesAndCodes) {
  const char* const kTypes[] = {"Deposit", "ATM", "EFT", "Check", "Purchase", "Transfer"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(kTransactionTypeNames[i].nCode, i);
    EXPECT_STREQ(kTransactionTypeNames[i].szName, kTypes[i]);
  }
  for (const LCodeName& tax : kTaxCodeNames) EXPECT_EQ(TaxCodeFromName(tax.szName), tax.nCode);
  EXPECT_EQ(TaxCodeFromName("anything"), kTaxUseCategory);
}

}  // namespace
