// The template data file made at build time from schema.sql, read with the
// sqlite3 tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/datastore/DataStoreTestUtil.h"

namespace {

using pwtest::Sql;
using pwtest::TemplatePath;

// The column names of a table in their order, one per line.
std::string Columns(const std::string& table) {
  // The name is pasted into the SQL text, so pass only plain table names without quotes. A table
  // that does not exist gives no rows and so an empty text, which makes the callers' checks fail.
  return Sql(TemplatePath(), "SELECT name FROM pragma_table_info('" + table + "')");
}

// An empty text gives no lines, and a newline at the end adds no empty last line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Schema, TemplateOpensWhole) {
  EXPECT_EQ(Sql(TemplatePath(), "PRAGMA integrity_check"), "ok");
  // The 19 are the 17 tables listed in the next test plus Transactions and Investments, which
  // PositionalColumns checks. A table added to the schema has to raise this number.
  EXPECT_EQ(Sql(TemplatePath(), "SELECT count(*) FROM sqlite_master WHERE type = 'table'"), "19");
}

// Only presence is checked here: the order of the columns is free, and a column missing from the
// list does not fail the test.
TEST(Schema, EveryNamedColumnExists) {
  const struct {
    const char* table;
    std::vector<const char*> columns;
  } kTables[] = {
      {"Accounts",
       {"ID", "AcctName", "AcctType", "AcctStartingBal", "AcctCurrentBal", "AcctDescription", "AcctNotes", "AcctNumber",
        "AcctUserID", "AcctUserPass", "RoutingNumber", "FinancialInstitution", "AcctCurrentCheckNum", "LastReconciled",
        "LastRetrieved", "EnableOnlineAccess", "Deleted"}},
      {"AccountTypes", {"ID", "AccountTypeName", "Asset"}},
      {"SplitTransactions", {"ID", "TransactionID", "Amount", "Category", "Note", "Deleted"}},
      {"Categories",
       {"ID", "PayCategory", "Parent", "Header", "Expense", "DefaultTaxDeductible", "TaxCode", "Deleted"}},
      {"PayAccounts", {"ID", "PayName", "Notes", "Category", "Deleted"}},
      {"Securities", {"ID", "SecurityName", "Symbol", "Price", "Deleted"}},
      {"ScheduledTransactions",
       {"ID", "Account", "Amount", "PayAccount", "ReferencedAccount", "Category", "TaxDeductible", "TransactionType",
        "NextTransactionDate", "EndTransactionDate", "TimePeriod", "TimePeriodType",
        "NumberOfRecurringTransactionsLeft", "Reminders", "SplitTransaction", "Deleted"}},
      {"ScheduledInvestments",
       {"ID", "Account", "ActionType", "SecurityAccount", "Shares", "PricePaid", "Commission", "Cost",
        "ReferencedAccount", "NextTransactionDate", "EndTransactionDate", "TimePeriod", "TimePeriodType",
        "NumberOfRecurringTransactionsLeft", "Reminders", "SplitTransaction", "Deleted"}},
      {"Budgets", {"ID", "BudgetName", "OverBudgetWarning", "Deleted"}},
      {"BudgetAccounts", {"ID", "BudgetID", "AccountID"}},
      {"BudgetCategories", {"ID", "BudgetID", "CategoryID", "Amount"}},
      {"MonthlyBalances", {"ID", "Account", "TimeStamp", "Balance", "BalanceReconciled"}},
      {"MonthlyCounts", {"Account", "TimeStamp", "TransactionCount"}},
      {"FinancialInstitutions",
       {"ID", "FIName", "FIId", "FIOrg", "FIUrl", "BankID", "FIPort", "OFXVersion", "Deleted"}},
      {"Misc",
       {"ID", "Init", "CurrencyOrder", "CurrencyDigits", "DecimalSymbol", "ThousandsSymbol", "CurrencySymbol",
        "CurrencyName", "PaperSize", "Password", "Email", "PasswordHint", "ReplyToEmail", "PrintedDateFormat",
        "PrintedDateOrder", "PrintedDateSeparator", "MarginTopBottom", "MarginSides", "CSVBOMInclued"}},
      {"Variables", {"ID", "Value"}},
      {"RecordKeys", {"ListName", "NextKey"}},
  };
  for (const auto& t : kTables) {
    const std::vector<std::string> have = Lines(Columns(t.table));
    // EXPECT rather than ASSERT lets the loop go on, so one run names every missing column with
    // its table.
    for (const char* column : t.columns)
      EXPECT_NE(std::find(have.begin(), have.end(), column), have.end()) << t.table << "." << column;
  }
}

// Readers of "SELECT *" rows take these columns by position.
TEST(Schema, PositionalColumns) {
  const std::vector<std::string> transactions = Lines(Columns("Transactions"));
  // Later columns (FITID) follow the positional ones.
  ASSERT_EQ(transactions.size(), 20u);
  // The size was asserted just before, so index 19 and the positions below stay inside the vector.
  // A new column in the middle would shift the later ones and fail here.
  EXPECT_EQ(transactions[19], "FITID");
  const std::pair<int, const char*> kTransactionPositions[] = {
      {0, "ID"},       {2, "Amount"},           {4, "ReferencedAccount"},  {7, "Note"},
      {8, "Category"}, {9, "TransactionDate"},  {10, "TransactionNumber"}, {13, "Cleared"},
      {15, "Void"},    {16, "TransactionType"}, {17, "Reconciled"},        {18, "SplitTransaction"},
      {14, "Deleted"}};
  for (const auto& [position, name] : kTransactionPositions) EXPECT_EQ(transactions[position], name) << position;
  // These are looked up by name alone, so their positions are not fixed by this test.
  for (const char* name : {"Account", "PayAccount", "ReferencedID", "Description", "TaxDeductible"})
    EXPECT_NE(std::find(transactions.begin(), transactions.end(), name), transactions.end());

  // The whole list is compared as one text, so an added, renamed or moved column fails, even one
  // at the end.
  EXPECT_EQ(Columns("Investments"),
            "ID\nAccount\nAmount\nNote\nTransactionDate\nCleared\nInvestmentType\nSecurity\n"
            "NumberOfShares\nPricePaid\nCommission\nTotalCost\nDeleted");
}

// IDs compare as numbers and are unique; flags match the number 0.
TEST(Schema, KeysAndFlagsCompareAsNumbers) {
  // The test writes rows, so it works on a data file of its own and leaves the shared template as
  // built.
  const std::string path = pwtest::NewDataFile();
  // The values are given as quoted texts on purpose, so that the column types have to turn them
  // into numbers.
  Sql(path,
      "INSERT INTO Transactions (ID, Deleted) VALUES ('9', '0'); "
      "INSERT INTO Transactions (ID, Deleted) VALUES ('10', '1');");
  // Compared as texts, '9' would be greater than '10' and the maximum would be 9.
  EXPECT_EQ(Sql(path, "SELECT MAX(ID) FROM Transactions"), "10");
  EXPECT_EQ(Sql(path, "SELECT ID FROM Transactions WHERE Deleted = 0"), "9");
  int status = 0;
  // ID 9 is already taken, so the insert must fail, which the tool reports by a status other than
  // 0.
  Sql(path, "INSERT INTO Transactions (ID) VALUES ('9')", &status);
  EXPECT_NE(status, 0);
}

TEST(Schema, ShipsItsRows) {
  // The tool puts a bar between columns. quote() prints the word NULL, while a bare NULL would
  // look the same as an empty text.
  EXPECT_EQ(Sql(TemplatePath(), "SELECT ID, quote(Init) FROM Misc"), "Options|NULL");
  EXPECT_EQ(Sql(TemplatePath(), "SELECT Asset FROM AccountTypes WHERE ID = 4"), "1");
  EXPECT_EQ(Sql(TemplatePath(), "SELECT count(*) FROM AccountTypes WHERE Asset = 0"), "2");
  EXPECT_EQ(Sql(TemplatePath(), "SELECT AcctName FROM Accounts WHERE Deleted = 0 ORDER BY ID"),
            "Checking Account\nSavings Account\nCredit Card");
  EXPECT_EQ(Sql(TemplatePath(), "SELECT count(*) FROM FinancialInstitutions"), "0");
  // Three accounts are shipped, so the first one the user adds gets key 4.
  EXPECT_EQ(Sql(TemplatePath(), "SELECT NextKey FROM RecordKeys WHERE ListName = 'Accounts'"), "4");
}

// The category tree of a new book: income and expense headers at the top,
// each with sub-categories of its own kind, every name once under its
// parent, and the next key past them all.
TEST(Schema, ShipsACategoryTree) {
  const std::string path = TemplatePath();
  // The comparison prints 1 for a kind with at least three live top headers. Both lines must
  // appear, so a kind without any headers fails as well, while the exact number of headers may
  // change freely.
  EXPECT_EQ(Sql(path,
                "SELECT Expense, count(*) > 2 FROM Categories WHERE Header = 1 AND Parent = 0 "
                "AND Deleted = 0 GROUP BY Expense ORDER BY Expense"),
            "0|1\n1|1");
  // Counts the headers that no category names as its parent; a header without sub-categories would
  // be an empty group.
  EXPECT_EQ(Sql(path,
                "SELECT count(*) FROM Categories c WHERE Header = 1 AND NOT EXISTS "
                "(SELECT 1 FROM Categories k WHERE k.Parent = c.ID)"),
            "0");
  // Every sub-category hangs under a live header of the same kind.
  EXPECT_EQ(Sql(path,
                "SELECT count(*) FROM Categories c WHERE Parent <> 0 AND (Header <> 0 OR NOT EXISTS "
                "(SELECT 1 FROM Categories p WHERE p.ID = c.Parent AND p.Header = 1 AND p.Parent = 0 "
                "AND p.Deleted = 0 AND p.Expense = c.Expense))"),
            "0");
  // Together with the query above this keeps the tree two levels deep: a category at the top is a
  // header, and one with a parent is not.
  EXPECT_EQ(Sql(path, "SELECT count(*) FROM Categories c WHERE Parent = 0 AND Header <> 1"), "0");
  // lower() makes names that differ only in case count as duplicates, for example "Food" and
  // "food" under one parent. The same name under two different parents is allowed.
  EXPECT_EQ(Sql(path,
                "SELECT count(*) FROM (SELECT 1 FROM Categories GROUP BY Parent, lower(PayCategory) "
                "HAVING count(*) > 1)"),
            "0");
  // Shipped categories start live, not tax deductible and without a tax code, and their names are
  // neither empty nor padded with spaces.
  EXPECT_EQ(Sql(path,
                "SELECT count(*) FROM Categories WHERE Deleted <> 0 OR DefaultTaxDeductible <> 0 OR "
                "TaxCode <> '' OR trim(PayCategory) <> PayCategory OR PayCategory = ''"),
            "0");
  // The comparison is done in SQL and prints 1 when it holds: with a highest ID of 40 the next key
  // must be 41. A missing Categories row in RecordKeys would print nothing and fail too.
  EXPECT_EQ(Sql(path,
                "SELECT NextKey = (SELECT MAX(ID) + 1 FROM Categories) FROM RecordKeys "
                "WHERE ListName = 'Categories'"),
            "1");
}

// The schema upgrade reads the CREATE statements back column by column.
TEST(Schema, StatementsHoldNoComments) {
  // SQLite keeps the text of a CREATE statement as it was written, comments inside it included, so
  // a comment within a statement of schema.sql would end up in this column. Comments between
  // statements are not stored.
  EXPECT_EQ(Sql(TemplatePath(), "SELECT count(*) FROM sqlite_master WHERE sql LIKE '%--%'"), "0");
}

}  // namespace
