// The document: opening the data file, the regional options of the Misc row
// "Options", and the check of typed money amounts.
#include <gtest/gtest.h>

#include <string>

#include "datastore/LDocument.h"
#include "foundation/LFile.h"
#include "tests/datastore/DataStoreTestUtil.h"
#include "tests/support/ScopedEnv.h"

namespace {

using pwtest::Sql;

// Tests how LProfile opens the user's data file, fills and reads its regional options, and judges
// typed amounts. The Document tests share one real path, so the fixture sets a known locale and
// deletes the file before and after each test; a test that needs a good file installs the template
// and may alter it with Sql before opening it. The RegionalOptions tests open no file and set the
// profile's fields directly, or pass a currency symbol under a chosen locale.
std::string UserDataFile() {
  char path[kPathSize];
  GetUserDatabasePath(path);
  return path;
}

class Document : public ::testing::Test {
 protected:
  void SetUp() override {
    env.Locale("en_US.UTF-8");
    char shared[kPathSize];
    GetSharedDataFolder(shared);
    unlink(UserDataFile().c_str());
  }
  void TearDown() override { unlink(UserDataFile().c_str()); }
  // Call this before OpenDatabase, which does not create a missing file. A failed ASSERT here
  // returns from this helper only, so the calling test goes on without its file.
  void InstallTemplate() {
    ASSERT_TRUE(pwtest::WriteFileText(UserDataFile(), pwtest::ReadFileText(pwtest::TemplatePath())));
  }
  pwtest::ScopedEnv env;
};

TEST_F(Document, NeverCreatesAnEmptyDataFile) {
  LProfile profile;
  EXPECT_FALSE(profile.OpenDatabase("Pursewell"));
  EXPECT_NE(std::string(profile.szOpenError).find("does not exist"), std::string::npos);
  EXPECT_FALSE(FileExists(UserDataFile().c_str()));
  // After a failed open the store object still exists but its database handle is null, so testing
  // pStore alone does not tell whether a file is open.
  ASSERT_NE(profile.pStore, nullptr);
  EXPECT_EQ(profile.pStore->hDb, nullptr);
  EXPECT_STREQ(profile.szCurrencySymbol, "$");  // the defaults apply
}

TEST_F(Document, RefusesADamagedFileAndLeavesItAlone) {
  // SQLite files begin with a fixed header text, which this run of one letter lacks.
  const std::string garbage(4096, 'g');
  ASSERT_TRUE(pwtest::WriteFileText(UserDataFile(), garbage));
  LProfile profile;
  EXPECT_FALSE(profile.OpenDatabase("Pursewell"));
  EXPECT_NE(std::string(profile.szOpenError).find("damaged"), std::string::npos);
  EXPECT_EQ(pwtest::ReadFileText(UserDataFile()), garbage);

  // SQLite itself takes a file of zero bytes as a valid empty database, so this refusal has to
  // come from the program's own check. The same profile is used again to show that a failed open
  // does not spoil the next attempt.
  ASSERT_TRUE(pwtest::WriteFileText(UserDataFile(), ""));
  EXPECT_FALSE(profile.OpenDatabase("Pursewell"));
  EXPECT_NE(std::string(profile.szOpenError).find("holds no data"), std::string::npos);
  EXPECT_EQ(pwtest::ReadFileText(UserDataFile()), "");
}

// Every reader of whole transaction rows takes its columns by position: a
// file that lacks one is refused at once, not read wrongly later.
TEST_F(Document, RefusesAFileWithoutAColumnTheReadersTake) {
  InstallTemplate();
  // The file remains a sound SQLite database, so only a check of its columns can refuse it; the
  // message must name the table and the column.
  Sql(UserDataFile(), "ALTER TABLE Transactions DROP COLUMN Reconciled");
  LProfile profile;
  EXPECT_FALSE(profile.OpenDatabase("Pursewell"));
  EXPECT_NE(std::string(profile.szOpenError).find("no column Transactions.Reconciled"), std::string::npos)
      << profile.szOpenError;
}

TEST_F(Document, FirstLoadStoresTheLocaleOptions) {
  InstallTemplate();
  LProfile profile;
  // These values differ from what en_US would give, so the row read below shows that the options
  // come from the profile's fields as they stand at the first open.
  CopyStringBounded(profile.szDecimalSymbol, ",", kShortTextSize);
  CopyStringBounded(profile.szThousandsSymbol, ".", kShortTextSize);
  CopyStringBounded(profile.szCurrencySymbol, "\xE2\x82\xAC", kShortTextSize);
  profile.nCurrencyOrder = 1;
  ASSERT_TRUE(profile.OpenDatabase("Pursewell")) << profile.szOpenError;
  // The currency name follows the symbol and not the locale: the euro sign gives Euro even under
  // en_US.
  EXPECT_EQ(Sql(UserDataFile(),
                "SELECT Init, CurrencyOrder, CurrencyDigits, DecimalSymbol, ThousandsSymbol, "
                "CurrencySymbol, CurrencyName, PaperSize FROM Misc WHERE ID = 'Options'"),
            "1|1|2|,|.|\xE2\x82\xAC|Euro|1");
  EXPECT_STREQ(profile.szDecimalSymbol, ",");

  // Later loads only read the stored options.
  Sql(UserDataFile(), "UPDATE Misc SET ThousandsSymbol = 'abcdefghijklmno'");
  // A fresh profile never had the comma set by this test, so it can only have come from the file.
  LProfile other;
  ASSERT_TRUE(other.OpenDatabase("Pursewell"));
  EXPECT_STREQ(other.szDecimalSymbol, ",");
  EXPECT_STREQ(other.szThousandsSymbol, "abcdefghij");  // cut at 10
  EXPECT_EQ(other.nCurrencyOrder, 1);
}

TEST_F(Document, LocaleWithoutCurrencySymbolStoresDollar) {
  env.Locale("de_DE.UTF-8");
  InstallTemplate();
  LProfile profile;
  // An empty symbol is stored as the dollar sign with its name, even under a German locale. The
  // paper size does follow the locale: 0 here, 1 under en_US above.
  profile.szCurrencySymbol[0] = '\0';
  ASSERT_TRUE(profile.OpenDatabase("Pursewell"));
  EXPECT_EQ(Sql(UserDataFile(), "SELECT CurrencySymbol, CurrencyName, PaperSize FROM Misc"), "$|Dollar|0");
}

TEST(RegionalOptions, ValidAmounts) {
  LProfile profile;
  CopyStringBounded(profile.szCurrencySymbol, "$", kShortTextSize);
  CopyStringBounded(profile.szDecimalSymbol, ".", kShortTextSize);
  CopyStringBounded(profile.szThousandsSymbol, ",", kShortTextSize);
  // The sign may stand before or after a leading symbol, the symbol on either side of the number,
  // and spaces in front. Groups of two digits are accepted when the last group has three, as in
  // 12,34,567.00.
  for (const char* text :
       {"$1,234.56", "-$5", "$-5", "5$", "5 $", "$ 5", "   12", "1,234", "0.5", "1,234,567.89", "12,34,567.00"})
    EXPECT_TRUE(profile.IsValidAmount(text)) << text;
  // A thousands symbol that cannot be one ("12,50" would read as 1,250.00).
  for (const char* text : {"",  "$", "-",     "1.2.3",  "1,,000",   "--5",     "5-",  "$5$",      "12a",  "12 ",
                           ".", ",", "12,50", "1,2345", "12,50.00", "1.234,5", "abc", "1234,567", ",123", "1,2,345"})
    EXPECT_FALSE(profile.IsValidAmount(text)) << text;
  // No digit is cut off when the amount is read: past the currency's digits
  // only zeros may stand.
  profile.nCurrencyDigits = 2;
  for (const char* text : {"12.99", "12.990", "0.10", "$1,234.5600"}) EXPECT_TRUE(profile.IsValidAmount(text)) << text;
  // The place of the digit decides, not its size: 0.001 fails for its third decimal, and
  // $1,234.5601 fails for the 1 in the fourth although 1,234.5600 passes.
  for (const char* text : {"12.999", "12.345", "0.001", "$1,234.5601"})
    EXPECT_FALSE(profile.IsValidAmount(text)) << text;
  // With no currency digits the same rule lets only zeros follow the decimal symbol.
  profile.nCurrencyDigits = 0;
  EXPECT_TRUE(profile.IsValidAmount("12.0"));
  EXPECT_FALSE(profile.IsValidAmount("12.5"));
  // Two digits again, or 1234.5 below would fail for its decimal and not test the missing
  // thousands symbol.
  profile.nCurrencyDigits = 2;
  profile.szThousandsSymbol[0] = '\0';
  EXPECT_FALSE(profile.IsValidAmount("1,234"));
  EXPECT_FALSE(profile.IsValidAmount("1 234"));
  EXPECT_TRUE(profile.IsValidAmount("1234.5"));
}

// One symbol can belong to several currencies, and then the locale decides: the same sign gives
// Yuan under zh_CN and Yen under ja_JP. CHF and R are recognised under en_US too. A minor name may
// be empty, as for Yuan.
TEST(RegionalOptions, CurrencyUnitNames) {
  const struct {
    const char* locale;
    const char* symbol;
    const char* mainName;
    const char* minorName;
  } kCases[] = {
      {"en_US.UTF-8", "CHF", "Franc", "Centimes"},        {"en_US.UTF-8", "R", "Rand", "Cent"},
      {"en_GB.UTF-8", "\xC2\xA3", "Pound", "Pence"},      {"de_DE.UTF-8", "\xE2\x82\xAC", "Euro", "Cent"},
      {"en_IN.UTF-8", "\xE2\x82\xB9", "Rupee", "Paisa"},  {"zh_CN.UTF-8", "\xC2\xA5", "Yuan", ""},
      {"ja_JP.UTF-8", "\xC2\xA5", "Yen", "Sen"},          {"he_IL.UTF-8", "\xE2\x82\xAA", "Shekel", "Agora"},
      {"en_PH.UTF-8", "\xE2\x82\xB1", "Peso", "Sentimo"}, {"en_US.UTF-8", "$", "Dollar", "Cent"},
  };
  for (const auto& c : kCases) {
    pwtest::ScopedEnv env;
    env.Locale(c.locale);
    char mainName[kShortTextSize], minorName[kShortTextSize];
    GetCurrencyUnitNames(c.symbol, mainName, minorName);
    EXPECT_STREQ(mainName, c.mainName) << c.locale;
    EXPECT_STREQ(minorName, c.minorName) << c.locale;
  }
  pwtest::ScopedEnv env;
  // With no locale to go by, the country code falls back to US.
  env.Locale(nullptr);
  char country[kShortTextSize];
  GetLocaleCountryCode(country);
  EXPECT_STREQ(country, "US");
}

}  // namespace
