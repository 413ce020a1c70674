// The codes of the Transactions table and the check of its column order,
// on the template and on an upgraded data file.
#include <gtest/gtest.h>

#include <string>

#include "app/transactions/LTransactionCodes.h"
#include "datastore/LInstall.h"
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

// A data file of an earlier version, upgraded to the template's schema,
// has its columns where the readers take them, as the template does, with
// its rows and indexes (the user's own too): also when it lacks a column but
// has a later one, so that the missing one cannot simply be added at the
// end.
TEST(TransactionCodes, AnUpgradedFileHasTheColumnsWhereReadersTakeThem) {
  const std::string columns = "SELECT group_concat(name, ',') FROM pragma_table_info('Transactions')";
  const char* const kRows = "SELECT ID, Amount, Note, FITID FROM Transactions ORDER BY ID";
  for (const char* dropped : {"FITID", "SplitTransaction,FITID", "SplitTransaction", "Reconciled,FITID"}) {
    SCOPED_TRACE(dropped);
    const std::string path = pwtest::NewDataFile();
    std::string drops;
    for (const std::string& name : {std::string("FITID"), std::string("SplitTransaction"), std::string("Reconciled")})
      if (std::string(dropped).find(name) != std::string::npos)
        drops += "ALTER TABLE Transactions DROP COLUMN " + name + ";";
    pwtest::Sql(path, drops +
                          "INSERT INTO Transactions (ID, Amount, Note) VALUES (1, -250, 'coffee'), (2, 900, 'pay');"
                          "CREATE INDEX Mine ON Transactions (Note);");
    LSchemaList user;
    CopyStringBounded(user.szPath, path.c_str(), sizeof user.szPath);
    ASSERT_TRUE(ReadSchema(user));
    ASSERT_TRUE(UpgradeDataFile(user, pwtest::TemplatePath().c_str()));
    EXPECT_EQ(pwtest::Sql(path, columns), pwtest::Sql(pwtest::TemplatePath(), columns));
    auto store = pwtest::OpenStore(path);
    EXPECT_TRUE(CheckTransactionColumnOrder(store.get()));
    EXPECT_EQ(pwtest::Sql(path, kRows), "1|-250|coffee|\n2|900|pay|");
    EXPECT_EQ(pwtest::Sql(path,
                          "SELECT name FROM sqlite_master WHERE tbl_name = 'Transactions' AND "
                          "type != 'table' ORDER BY name"),
              "Mine\nTransactionsByAccountDate\nTransactionsByAccountText\nsqlite_autoindex_Transactions_1");
    EXPECT_EQ(pwtest::Sql(path, "PRAGMA integrity_check"), "ok");
  }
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
