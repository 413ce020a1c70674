// The regional settings of the data file: the date items of the Regional
// page and the values stored for them, defaults, values the page cannot
// show kept, and the currency digits that change only while no amount is
// stored (each kind of amount in turn), checked with the sqlite3 tool.
#include <gtest/gtest.h>

#include <string>

#include "app/settings/LRegionalSettings.h"
#include "tests/datastore/DataStoreTestUtil.h"

namespace {

using pwtest::Sql;

class RegionalSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    path = pwtest::NewDataFile();
    store = pwtest::OpenStore(path);
  }
  std::string Options(const char* columns) {
    return Sql(path, std::string("SELECT ") + columns + " FROM Misc WHERE ID = 'Options'");
  }
  std::string path;
  std::unique_ptr<LDataStore> store;
};

TEST(PrintedDateItems, EachItemStoresItsValuesAndReadsBack) {
  struct Case {
    int item;
    const char* text;
    int format, order;
    char separator;
  } cases[] = {{0, "26 July 2000", 0, 1, ' '}, {1, "26 Jul 2000", 1, 1, ' '}, {2, "07/26/2000", 2, 0, '/'},
               {4, "2000/07/26", 2, 2, '/'},   {5, "07/26/00", 3, 0, '/'},    {9, "2000-07-26", 2, 2, '-'},
               {11, "26-07-00", 3, 1, '-'},    {13, "26.07.2000", 2, 1, '.'}, {16, "26.07.00", 3, 1, '.'}};
  for (const Case& c : cases) {
    EXPECT_STREQ(kPrintedDateItems[c.item], c.text);
    int format = -1, order = -1;
    char separator = 0;
    PrintedDateOfItem(c.item, &format, &order, &separator);
    EXPECT_EQ(format, c.format) << c.item;
    EXPECT_EQ(order, c.order) << c.item;
    EXPECT_EQ(separator, c.separator) << c.item;
    EXPECT_EQ(PrintedDateItemOf(format, order, separator), c.item);
  }
  // Every item reads back to itself.
  for (int item = 0; item < kPrintedDateItemCount; ++item) {
    int format = 0, order = 0;
    char separator = 0;
    PrintedDateOfItem(item, &format, &order, &separator);
    EXPECT_EQ(PrintedDateItemOf(format, order, separator), item);
  }
  // Stored values no item offers: format 3 with order 2 reads as item 7,
  // another separator adds nothing, and a value past the list falls back.
  EXPECT_EQ(PrintedDateItemOf(3, 2, '/'), 7);
  EXPECT_EQ(PrintedDateItemOf(2, 1, ','), 3);
  EXPECT_EQ(PrintedDateItemOf(3, 2, '.'), 2);
}

TEST_F(RegionalSettings, DefaultsThenStoredValuesAndKeptOddOnes) {
  // The date columns start absent; the others as the first open of the
  // data file stores them.
  Sql(path,
      "UPDATE Misc SET Init = 1, CurrencySymbol = '$', CurrencyName = 'Dollars', CurrencyOrder = 0, "
      "CurrencyDigits = 2, DecimalSymbol = '.', ThousandsSymbol = ',', PaperSize = 1 WHERE ID = 'Options'");
  LRegionalSettings s;
  ASSERT_TRUE(LoadRegionalSettings(store.get(), &s));
  EXPECT_STREQ(s.szCurrencySymbol, "$");
  EXPECT_STREQ(s.szThousandsSymbol, ",");
  EXPECT_EQ(s.nCurrencyDigits, 2);
  EXPECT_EQ(s.nPaperSize, 1);
  EXPECT_EQ(s.nPrintedDateFormat, 2);
  EXPECT_EQ(s.cPrintedDateSeparator, '/');

  CopyStringBounded(s.szCurrencySymbol, "\xE2\x82\xAC", sizeof s.szCurrencySymbol);
  CopyStringBounded(s.szCurrencyName, "Euros", sizeof s.szCurrencyName);
  s.nCurrencyOrder = 1;
  s.szDecimalSymbol[0] = '\0';    // stored as "."
  s.szThousandsSymbol[0] = '\0';  // stored empty
  s.nPaperSize = 2;
  PrintedDateOfItem(13, &s.nPrintedDateFormat, &s.nPrintedDateOrder, &s.cPrintedDateSeparator);
  EXPECT_EQ(SaveRegionalSettings(store.get(), s), LRegionalSave::kSaved);
  EXPECT_EQ(Options("CurrencySymbol, CurrencyName, CurrencyOrder, DecimalSymbol, quote(ThousandsSymbol), PaperSize, "
                    "PrintedDateFormat, PrintedDateOrder, PrintedDateSeparator"),
            "\xE2\x82\xAC|Euros|1|.|''|2|2|1|.");

  // A paper size and a date format the page cannot show stay as they are
  // when the page hands back what it read.
  Sql(path,
      "UPDATE Misc SET PaperSize = 23, PrintedDateFormat = 3, PrintedDateOrder = 2, "
      "PrintedDateSeparator = '/' WHERE ID = 'Options'");
  ASSERT_TRUE(LoadRegionalSettings(store.get(), &s));
  EXPECT_EQ(SaveRegionalSettings(store.get(), s), LRegionalSave::kSaved);
  EXPECT_EQ(Options("PaperSize, PrintedDateFormat, PrintedDateOrder, PrintedDateSeparator"), "23|3|2|/");

  // Without the row nothing is stored.
  Sql(path, "DELETE FROM Misc");
  EXPECT_EQ(SaveRegionalSettings(store.get(), s), LRegionalSave::kNoOptionsRow);
  EXPECT_EQ(Sql(path, "SELECT count(*) FROM Misc"), "0");
}

// Any stored amount keeps the currency digits: each kind of amount alone.
TEST_F(RegionalSettings, DigitsChangeOnlyWhileNoAmountIsStored) {
  const char* const kAmounts[] = {
      "UPDATE Accounts SET AcctStartingBal = 5 WHERE ID = 1",
      "INSERT INTO Transactions (ID, Account, Amount, Deleted) VALUES (1, 1, -1234, 0)",
      "INSERT INTO Transactions (ID, Account, Amount, Deleted) VALUES (1, 1, 99, 1)",
      "INSERT INTO SplitTransactions (ID, TransactionID, Amount) VALUES (1, 1, 10)",
      "INSERT INTO Securities (ID, Price) VALUES (1, 1500)",
      "INSERT INTO Investments (ID, Account, Amount) VALUES (1, 1, 7)",
      "INSERT INTO Investments (ID, Account, TotalCost) VALUES (1, 1, 7)",
      "INSERT INTO ScheduledTransactions (ID, Amount) VALUES (1, 7)",
      "INSERT INTO ScheduledInvestments (ID, Cost) VALUES (1, 7)",
      "INSERT INTO BudgetCategories (Amount) VALUES ('7')",
  };
  const std::string clean = pwtest::ReadFileText(path);
  for (const char* amount : kAmounts) {
    SCOPED_TRACE(amount);
    store.reset();
    ASSERT_TRUE(pwtest::WriteFileText(path, clean));
    store = pwtest::OpenStore(path);
    EXPECT_FALSE(HasStoredAmounts(store.get()));
    Sql(path, amount);
    EXPECT_TRUE(HasStoredAmounts(store.get()));
    const std::string amounts = Sql(path, "SELECT group_concat(Amount) FROM Transactions");
    LRegionalSettings s;
    ASSERT_TRUE(LoadRegionalSettings(store.get(), &s));
    s.nCurrencyDigits = 0;
    CopyStringBounded(s.szCurrencyName, "Yen", sizeof s.szCurrencyName);
    EXPECT_EQ(SaveRegionalSettings(store.get(), s), LRegionalSave::kDigitsRefused);
    EXPECT_EQ(Options("IFNULL(CurrencyDigits, 2), CurrencyName"), "2|Yen");
    EXPECT_EQ(Sql(path, "SELECT group_concat(Amount) FROM Transactions"), amounts);
  }
  // Nothing stored: the digits change.
  store.reset();
  ASSERT_TRUE(pwtest::WriteFileText(path, clean));
  store = pwtest::OpenStore(path);
  LRegionalSettings s;
  ASSERT_TRUE(LoadRegionalSettings(store.get(), &s));
  s.nCurrencyDigits = 3;
  EXPECT_EQ(SaveRegionalSettings(store.get(), s), LRegionalSave::kSaved);
  EXPECT_EQ(Options("CurrencyDigits"), "3");
}

TEST_F(RegionalSettings, FailedWriteStoresNothing) {
  Sql(path, "CREATE TRIGGER NoOptions BEFORE UPDATE ON Misc BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
  const std::string before = Sql(path, "SELECT * FROM Misc");
  LRegionalSettings s;
  ASSERT_TRUE(LoadRegionalSettings(store.get(), &s));
  CopyStringBounded(s.szCurrencyName, "Pounds", sizeof s.szCurrencyName);
  EXPECT_EQ(SaveRegionalSettings(store.get(), s), LRegionalSave::kWriteFailed);
  EXPECT_EQ(Sql(path, "SELECT * FROM Misc"), before);
}

}  // namespace
