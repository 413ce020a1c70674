// The one set of column positions of the Transactions and Investments
// readers: the select lists against the template's tables (sqlite3 tool),
// the cursors over a table whose columns lie in another order, and the
// checks the document runs when it opens a data file.
#include <gtest/gtest.h>

#include <string>

#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "datastore/LTableColumns.h"
#include "tests/datastore/DataStoreTestUtil.h"

namespace {

using pwtest::Sql;

// The template's columns of a table joined as the select lists join theirs.
std::string TemplateColumns(const std::string& path, const std::string& table, const std::string& except) {
  return Sql(path, "SELECT group_concat(name, ', ') FROM (SELECT name FROM pragma_table_info('" + table +
                       "') WHERE name NOT IN ('" + except + "') ORDER BY cid)");
}

TEST(TableColumns, SelectListsAreTheTemplatesColumnsInOrder) {
  const std::string path = pwtest::NewDataFile();
  // Columns after the positional ones (FITID) are read by name only.
  EXPECT_EQ(TransactionColumnList(), TemplateColumns(path, "Transactions", "FITID"));
  EXPECT_EQ(InvestmentColumnList(), TemplateColumns(path, "Investments", ""));
  auto store = pwtest::OpenStore(path);
  char missing[kShortTextSize] = "x";
  EXPECT_TRUE(CheckReadColumns(store.get(), missing));
  EXPECT_STREQ(missing, "");
  EXPECT_TRUE(CheckTransactionColumnOrder(store.get()));
}

// A table whose columns lie in another order (as an upgrade may leave it)
// is still read at the readers' positions.
TEST(TableColumns, CursorsReadAnyColumnOrder) {
  const std::string path = pwtest::NewDataFile();
  Sql(path,
      "DROP TABLE Transactions; CREATE TABLE Transactions (FITID, SplitTransaction, Reconciled, TransactionType, "
      "Void, Deleted, Cleared, Reserved, TaxDeductible, TransactionNumber, TransactionDate, Category, Note, "
      "Description, ReferencedID, ReferencedAccount, PayAccount, Amount, Account, ID INTEGER UNIQUE); "
      "INSERT INTO Transactions (ID, Account, Amount, PayAccount, Note, Category, TransactionDate, TransactionNumber, "
      "Cleared, Deleted, Void, TransactionType, Reconciled, SplitTransaction) VALUES "
      "(7, 1, -1234, 5, 'rent', 9, '2026-03-04', '101', 1, 0, 0, 3, 1, 0);"
      "DROP TABLE Investments; CREATE TABLE Investments (Deleted, TotalCost, Commission, PricePaid, NumberOfShares, "
      "Security, InvestmentType, Cleared, TransactionDate, Note, Amount, Account, ID INTEGER UNIQUE); "
      "INSERT INTO Investments (ID, Account, TransactionDate, InvestmentType, Security, NumberOfShares, PricePaid, "
      "TotalCost, Deleted) VALUES (8, 4, '2026-03-05', 0, 2, 10, 150, 1505, 0);");
  auto store = pwtest::OpenStore(path);
  EXPECT_FALSE(CheckTransactionColumnOrder(store.get()));
  char missing[kShortTextSize];
  EXPECT_TRUE(CheckReadColumns(store.get(), missing));

  LTransactionRangeCursor rows(store.get(), 1, "2026-01-01", "2026-12-31", true);
  ASSERT_TRUE(rows.bHasRow);
  LSQLQuery& q = rows.query;
  EXPECT_EQ(q.GetInt64(kTransactionColumnID, 0), 7);
  EXPECT_EQ(q.GetInt64(kTransactionColumnAmount, 0), -1234);
  EXPECT_EQ(q.GetInt64(kTransactionColumnPayAccount, 0), 5);
  EXPECT_EQ(q.GetInt64(kTransactionColumnCategory, 0), 9);
  EXPECT_EQ(q.GetInt64(kTransactionColumnType, -1), 3);
  EXPECT_EQ(q.GetInt64(kTransactionColumnReconciled, 0), 1);
  char text[kShortTextSize];
  q.GetText(kTransactionColumnDate, "", text);
  EXPECT_STREQ(text, "2026-03-04");
  q.GetText(kTransactionColumnNote, "", text);
  EXPECT_STREQ(text, "rent");

  LInvestmentRangeCursor investments(store.get(), 4, "2026-01-01", "2026-12-31");
  ASSERT_TRUE(investments.bHasRow);
  EXPECT_EQ(investments.query.GetInt64(kInvestmentColumnID, 0), 8);
  EXPECT_EQ(investments.query.GetInt64(kInvestmentColumnShares, 0), 10);
  EXPECT_EQ(investments.query.GetInt64(kInvestmentColumnPricePaid, 0), 150);
  EXPECT_EQ(investments.query.GetInt64(kInvestmentColumnTotalCost, 0), 1505);
}

TEST(TableColumns, AMissingColumnIsNamed) {
  const std::string path = pwtest::NewDataFile();
  auto store = pwtest::OpenStore(path);
  Sql(path, "ALTER TABLE Investments DROP COLUMN PricePaid");
  char missing[kShortTextSize];
  EXPECT_FALSE(CheckReadColumns(store.get(), missing));
  EXPECT_STREQ(missing, "Investments.PricePaid");
  Sql(path, "DROP TABLE Transactions");
  EXPECT_FALSE(CheckReadColumns(store.get(), missing));
  EXPECT_STREQ(missing, "Transactions.ID");
}

}  // namespace
