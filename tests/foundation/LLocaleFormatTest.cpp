// Money and numbers formatted and read back in several locales.
#include <gtest/gtest.h>

#include <locale.h>
#include <stdlib.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "foundation/LDateTime.h"
#include "foundation/LDisplayDatePattern.h"
#include "foundation/LLocaleFormat.h"
#include "tests/support/ScopedEnv.h"

namespace {

// Checks money, number and date conversions in two ways: against tables of expected texts and
// values, and by reading formatted text back. Money settings come from Options, filled by hand, or
// from LocaleOptions, which reads the separators under a chosen locale; the Money helper formats
// with them and ParseMoney must return the same amount. ParseDouble is held to strtod_l bit by
// bit, under a point locale and a comma locale. The tests share process-wide state: environment
// variables, the C library's numeric locale, and a remembered date order and date pattern. Tests
// that change the numeric locale, the order or the pattern reset it at the end, because later
// tests start from the default.
LRegionalOptions Options(const char* decimal, const char* thousands, const char* symbol, int order, int digits) {
  LRegionalOptions o;
  std::strcpy(o.szDecimalSymbol, decimal);
  std::strcpy(o.szThousandsSymbol, thousands);
  std::strcpy(o.szCurrencySymbol, symbol);
  o.nCurrencyOrder = order;
  o.nCurrencyDigits = digits;
  return o;
}

// The amount is in minor units: its last nCurrencyDigits digits become the fraction, so 123456789
// with two digits reads 1,234,567.89 and with none 123,456,789.
std::string Money(const LRegionalOptions& o, int64_t amount, const char* suffix = "", bool parentheses = false) {
  char out[kShortTextSize];
  FormatMoney(o, amount, out, suffix, parentheses);
  return out;
}

// Parentheses stay off here, so a negative amount keeps its minus sign and the text can go
// straight back to ParseMoney, as the random round trip does.
std::string MoneyNoSymbol(const LRegionalOptions& o, int64_t amount) {
  char out[kShortTextSize];
  FormatMoneyNoSymbol(o, amount, out, "", false);
  return out;
}

// ---- Money with given options ----

TEST(Money, FormatWithDollars) {
  const LRegionalOptions usd = Options(".", ",", "$", kCurrencySymbolBefore, 2);
  EXPECT_EQ(Money(usd, 123456789), "$1,234,567.89");
  // Parentheses replace the minus sign and enclose the symbol too. An amount shorter than the
  // fraction is filled with zeros: 5 minor units give 0.05, never .05.
  EXPECT_EQ(Money(usd, -5, "", true), "($0.05)");
  EXPECT_EQ(Money(usd, -5), "-$0.05");
  EXPECT_EQ(Money(usd, 99), "$0.99");
  EXPECT_EQ(Money(usd, 0), "$0.00");
  EXPECT_EQ(Money(usd, 100000), "$1,000.00");
  // Grouping goes on past the millions.
  EXPECT_EQ(Money(usd, 123456789012), "$1,234,567,890.12");
  // With two digits this text stands for 10,000,000,000,000 minor units. The limit caps parsing
  // only; the next two lines format amounts far beyond it.
  EXPECT_EQ(Money(usd, kMoneyLimit), "$100,000,000,000.00");
  EXPECT_EQ(Money(usd, std::numeric_limits<int64_t>::max()), "$92,233,720,368,547,758.07");
  // The lowest int64_t has no positive counterpart in that type, so its magnitude cannot come from
  // a plain negation. The last digit, 8 against the 7 of the line before, shows that nothing is
  // lost.
  EXPECT_EQ(Money(usd, std::numeric_limits<int64_t>::min()), "-$92,233,720,368,547,758.08");
  EXPECT_EQ(MoneyNoSymbol(usd, -123456), "-1,234.56");

  const LRegionalOptions whole = Options(".", ",", "$", kCurrencySymbolBefore, 0);
  EXPECT_EQ(Money(whole, 1234), "$1,234");
  EXPECT_EQ(Money(whole, 1234567890), "$1,234,567,890");
  const LRegionalOptions after = Options(".", ",", "$", kCurrencySymbolAfter, 0);
  EXPECT_EQ(Money(after, 1234, " CR"), "1,234$ CR");
  // The suffix comes after the closing parenthesis, while a trailing symbol stays inside it.
  EXPECT_EQ(Money(after, -1234, " CR", true), "(1,234$) CR");
  EXPECT_EQ(Money(Options(".", ",", "$", 2, 2), 1234), "12.34");  // no symbol
  // A negative digit count acts as zero, so no fraction and no decimal symbol are written.
  EXPECT_EQ(Money(Options(".", ",", "$", kCurrencySymbolBefore, -3), 1234), "$1,234");
  // More digits than the amount has are made up with zeros: 1234 with twenty digits becomes
  // sixteen zeros followed by 1234.
  EXPECT_EQ(Money(Options(".", ",", "$", kCurrencySymbolBefore, 20), 1234), "$0.00000000000000001234");
  EXPECT_EQ(Money(Options(".", "", "", kCurrencySymbolBefore, 2), 123456789), "1234567.89");
  // Texts are cut at 259 bytes, suffix and all.
  const std::string tiny = Money(Options(".", ",", "$", kCurrencySymbolBefore, 400), 5);
  // Four hundred fraction digits cannot fit, so the text fills the buffer up to its terminator and
  // keeps its beginning, not its end.
  EXPECT_EQ(tiny.size(), kShortTextSize - 1);
  EXPECT_EQ(tiny.substr(0, 5), "$0.00");
  const std::string longSuffix(300, 'x');
  const std::string suffixed = Money(usd, -123456, longSuffix.c_str(), true);
  // The amount in parentheses takes 11 characters, which leaves 259 - 11 = 248 for the suffix.
  EXPECT_EQ(suffixed, "($1,234.56)" + longSuffix.substr(0, kShortTextSize - 1 - 11));
}

TEST(Money, ParseWithDollars) {
  const LRegionalOptions usd = Options(".", ",", "$", kCurrencySymbolBefore, 2);
  // Expected amounts are in minor units, so a short fraction is scaled up: "$1,234.5" gives
  // 123450. Extra fraction digits are cut, not rounded. A second decimal point is passed over
  // rather than ending the number: in "1.2.3" the 3 becomes the second fraction digit, giving 123.
  const struct {
    const char* text;
    int64_t amount;
  } cases[] = {
      {"$1,234.5", 123450},
      {"-12.345", -1234},  // reading stops after two fraction digits
      {"12.345-", 1234},   // so the '-' is never seen
      {"12-", -1200},
      {"999999999999999", kMoneyLimit},  // fifteen digits
      {"99999999999999", kMoneyLimit},   // fourteen, capped after scaling
      {"-99999999999999999999.99", -kMoneyLimit},
      {"00000000000000000012.34", 1234},  // leading zeros count for nothing
      {"", 0},
      {"$", 0},
      {"abc", 0},
      {".5", 50},
      {"-$0.05", -5},
      {"$-0.05", -5},
      {"$$5", 500},
      {"12$", 1200},
      {" 1 234 .56 ", 123456},
      {"1.2.3", 123},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseMoney(usd, c.text), c.amount) << c.text;
  EXPECT_EQ(ParseMoney(usd, nullptr), 0);

  const LRegionalOptions longSymbol = Options(".", ",", "US$", kCurrencySymbolBefore, 2);
  // The symbol is matched over its whole length, but a partial match, broken off by a digit or by
  // the end of the text, must not cost the amount its digits.
  EXPECT_EQ(ParseMoney(longSymbol, "US$5"), 500);
  EXPECT_EQ(ParseMoney(longSymbol, "U5"), 500);  // the first differing character is read
  EXPECT_EQ(ParseMoney(longSymbol, "5US"), 500);

  EXPECT_EQ(ParseMoney(Options(".", ",", "$", 0, 0), "1.5"), 1);
  // With no currency digits, reading ends at the fraction, so the trailing minus is not reached
  // and the result stays positive.
  EXPECT_EQ(ParseMoney(Options(".", ",", "$", 0, 0), "1.5-"), 1);
  EXPECT_EQ(ParseMoney(Options(".", ",", "$", 0, 3), "1.5"), 1500);
  EXPECT_EQ(ParseMoney(Options(".", ",", "$", 0, -2), "7.5"), 7);
  EXPECT_EQ(ParseMoney(Options(".", ",", "$", 0, 25), "0.0000000000001"), 1000000000000);
  EXPECT_EQ(ParseMoney(Options(".", ",", "$", 0, 25), "0.1"), kMoneyLimit);
  // Ten to this power fits no integer type, so scaling has to stop at the limit instead of
  // multiplying on. Zero stays zero however large the scale, as the next line checks.
  EXPECT_EQ(ParseMoney(Options(".", ",", "$", 0, std::numeric_limits<int32_t>::max()), "1"), kMoneyLimit);
  EXPECT_EQ(ParseMoney(Options(".", ",", "$", 0, std::numeric_limits<int32_t>::max()), "0.0"), 0);
}

// ---- Money in the locales ----

struct MoneyLocale {
  const char* locale;
  // LocaleOptions copies this into the options itself, so the expected texts do not depend on
  // which currency symbol the locale or the time zone would give.
  const char* symbol;
  int order;
  // 123456789 minor units with 0, 2 and 3 currency digits, and -5 with 2.
  const char* formatted[3];
  const char* minusFive;
};

// ParseTypedAmounts picks entries by index, so a new locale belongs at the end. Digits are grouped
// in threes for India as well: 123456789 is expected as 123,456,789 there.
const MoneyLocale kMoneyLocales[] = {
    {"en_US.UTF-8", "$", kCurrencySymbolBefore, {"$123,456,789", "$1,234,567.89", "$123,456.789"}, "-$0.05"},
    {"de_DE.UTF-8",
     "\u20ac",
     kCurrencySymbolAfter,
     {"123.456.789\u20ac", "1.234.567,89\u20ac", "123.456,789\u20ac"},
     "-0,05\u20ac"},
    {"fr_FR.UTF-8",
     "\u20ac",
     kCurrencySymbolAfter,
     {"123\u202f456\u202f789\u20ac", "1\u202f234\u202f567,89\u20ac", "123\u202f456,789\u20ac"},
     "-0,05\u20ac"},
    {"en_IN.UTF-8",
     "\u20b9",
     kCurrencySymbolBefore,
     {"\u20b9123,456,789", "\u20b91,234,567.89", "\u20b9123,456.789"},
     "-\u20b90.05"},
    {"ja_JP.UTF-8",
     "\uffe5",
     kCurrencySymbolBefore,
     {"\uffe5123,456,789", "\uffe51,234,567.89", "\uffe5123,456.789"},
     "-\uffe50.05"},
};

LRegionalOptions LocaleOptions(const MoneyLocale& l, int digits) {
  pwtest::ScopedEnv env;
  env.Locale(l.locale);
  LRegionalOptions o;
  // Symbol, order and digits are set after this call so that loading cannot replace them. The
  // separators are held in the returned options, so callers can format once the environment object
  // is gone.
  LoadLocaleSeparators(o);
  std::strcpy(o.szCurrencySymbol, l.symbol);
  o.nCurrencyOrder = l.order;
  o.nCurrencyDigits = digits;
  return o;
}

TEST(MoneyInLocales, FormatAndParseBack) {
  // The order must match MoneyLocale::formatted, which is indexed by the same i.
  const int digitCounts[3] = {0, 2, 3};
  for (const MoneyLocale& l : kMoneyLocales) {
    for (int i = 0; i < 3; ++i) {
      const LRegionalOptions o = LocaleOptions(l, digitCounts[i]);
      const std::string text = Money(o, 123456789);
      EXPECT_EQ(text, l.formatted[i]) << l.locale << " " << digitCounts[i];
      // Formatting and parsing use the same digit count, so the amount in minor units comes back
      // unchanged even though the three texts differ.
      EXPECT_EQ(ParseMoney(o, text.c_str()), 123456789) << l.locale << " " << text;
    }
    const LRegionalOptions o = LocaleOptions(l, 2);
    EXPECT_EQ(Money(o, -5), l.minusFive) << l.locale;
    EXPECT_EQ(ParseMoney(o, l.minusFive), -5) << l.locale;
  }
}

TEST(MoneyInLocales, ParseTypedAmounts) {
  const struct {
    int locale;  // index into kMoneyLocales
    int digits;
    const char* text;
    int64_t amount;
  } cases[] = {
      {1, 2, "1.234,5", 123450},
      {1, 2, "-12,345", -1234},
      {1, 2, "12,345-", 1234},
      {1, 2, "1234,56 \u20ac", 123456},
      {1, 0, "1.234,9", 1234},
      {1, 3, "0,5\u20ac", 500},
      {2, 2, "1 234,56 \u20ac", 123456},
      {2, 2, "\u20ac -3", -300},
      {3, 2, "\u20b912,34,567.80", 123456780},  // Indian grouping is read too
      {4, 0, "\uffe51,234", 1234},
      {4, 0, "1234.9", 1234},
      {0, 3, "$1.2345", 1234},
  };
  for (const auto& c : cases) {
    const LRegionalOptions o = LocaleOptions(kMoneyLocales[c.locale], c.digits);
    EXPECT_EQ(ParseMoney(o, c.text), c.amount) << kMoneyLocales[c.locale].locale << " " << c.text;
  }
}

TEST(MoneyInLocales, RandomAmountsRoundTrip) {
  // The fixed seed makes each run try the same sequence of amounts, so a failure can be repeated.
  std::mt19937_64 random(20240307);
  // The bounds stay one unit inside the limit. ParseMoney caps at kMoneyLimit, so a larger amount
  // would come back as the cap and not as itself.
  std::uniform_int_distribution<int64_t> anyAmount(-(kMoneyLimit - 1), kMoneyLimit - 1);
  // Drawn from the full range, an amount below one major unit would hardly ever turn up. This
  // range brings in such short amounts, whose text needs zeros filled in.
  std::uniform_int_distribution<int64_t> smallAmount(-100000, 100000);
  for (const MoneyLocale& l : kMoneyLocales) {
    for (int digits : {0, 2, 3}) {
      // The 2 is neither of the two positions and leaves the symbol out, so the separators are
      // also tried without one.
      for (int order : {kCurrencySymbolBefore, kCurrencySymbolAfter, 2}) {
        LRegionalOptions o = LocaleOptions(l, digits);
        o.nCurrencyOrder = order;
        for (int i = 0; i < 200; ++i) {
          const int64_t amount = i % 2 ? anyAmount(random) : smallAmount(random);
          const std::string text = Money(o, amount);
          ASSERT_EQ(ParseMoney(o, text.c_str()), amount) << l.locale << " " << text;
          ASSERT_EQ(ParseMoney(o, MoneyNoSymbol(o, amount).c_str()), amount) << l.locale;
        }
      }
    }
  }
}

// Comparing only the first byte would confuse the thousands symbol with the decimal symbol and put
// the fraction in the wrong place. The round trips fail unless whole symbols are compared.
TEST(MoneyInLocales, SymbolsOfSeveralBytesRoundTrip) {
  // Arabic separators share their first byte: "٫" is D9 AB, "٬" D9 AC.
  pwtest::ScopedEnv env;
  // POSIX zone texts count hours west of Greenwich as positive, so AST-3 lies three hours ahead of
  // UTC.
  env.Locale("ar_KW.UTF-8").Set("TZ", "AST-3");
  LRegionalOptions o;
  LoadLocaleNumberFormat(o);
  EXPECT_STREQ(o.szDecimalSymbol, "\u066b");
  EXPECT_STREQ(o.szThousandsSymbol, "\u066c");
  EXPECT_EQ(o.nCurrencyDigits, 3);
  EXPECT_EQ(Money(o, 1234567), "1\u066c234\u066b567");
  std::mt19937_64 random(7);
  std::uniform_int_distribution<int64_t> anyAmount(-(kMoneyLimit - 1), kMoneyLimit - 1);
  for (int i = 0; i < 200; ++i) {
    const int64_t amount = anyAmount(random);
    ASSERT_EQ(ParseMoney(o, Money(o, amount).c_str()), amount) << Money(o, amount);
  }
}

// ---- Plain numbers ----

TEST(Numbers, ParseInt64Saturates) {
  // Blanks, tabs and line ends before the number are skipped, but the sign must touch its digits:
  // "- 5" gives 0. Overflow saturates at INT64_MAX on either side, so the lowest result expected
  // here is -INT64_MAX, one above INT64_MIN.
  const struct {
    const char* text;
    int64_t value;
  } cases[] = {
      {"  -42abc", -42},
      {"99999999999999999999", INT64_MAX},
      {"-99999999999999999999", -INT64_MAX},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", INT64_MAX},
      {"-9223372036854775807", -INT64_MAX},
      {"+7", 7},
      {"\t\r\n 12", 12},
      {"", 0},
      {"abc", 0},
      {"- 5", 0},
      {"12 34", 12},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseInt64(c.text), c.value) << c.text;
  EXPECT_EQ(ParseInt64(nullptr), 0);
}

TEST(Numbers, ParseDecimalText) {
  // Unlike ParseDouble, this reader passes over commas, so "1,234.5" is 1234.5, and accepts a
  // trailing minus. It keeps six fraction digits and cuts the rest, takes the digits after a
  // second point as more fraction ("1.2.3" is 1.23), and ends at a blank inside the number.
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"1.1234567", 1.123456},
      {"-0.5", -0.5},
      {"1,234.5", 1234.5},
      {" 12.5 7", 12.5},
      {"1.2.3", 1.23},
      {"5-", -5.0},
      {"", 0.0},
      {"abc", 0.0},
      {"  7", 7.0},
      {".25", 0.25},
      {"100", 100.0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ParseDecimalText(c.text), c.value) << c.text;
}

// The numeric locales the readers are tried under: the C locale and one
// whose decimal point is a comma.
const char* const kNumericLocales[] = {"C", "de_DE.UTF-8"};

// Sets the C library's numeric locale for a scope, back to "C" after it.
class NumericLocale {
 public:
  explicit NumericLocale(const char* name) {
    // setlocale returns null and changes nothing when the locale is not installed. A constructor
    // cannot return that result, and ASSERT macros do not work in one, so it is kept for the
    // caller to assert through ok().
    ok_ = std::setlocale(LC_NUMERIC, name) != nullptr;
    EXPECT_TRUE(ok_) << name << ": locales-all is needed";
  }
  // This sets "C" rather than the locale found on entry, so these objects must not be nested.
  ~NumericLocale() { std::setlocale(LC_NUMERIC, "C"); }
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

// ParseDouble must give exactly what strtod gives in the C locale, whatever
// locale the C library is in.
void ExpectSameAsStrtod(const std::string& text) {
  // Created once and kept for the whole run. Passing it to strtod_l makes the reference
  // independent of what setlocale has chosen.
  static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  // A preset value that is not zero, so the check below proves that ParseDouble itself stores 0
  // when it fails.
  double fast = 12345.0;
  const bool ok = ParseDouble(text.c_str(), &fast);
  char* end = nullptr;
  const double reference = ::strtod_l(text.c_str(), &end, cLocale);
  // strtod leaves the end pointer at the start of the text when it converts nothing. ParseDouble
  // must fail for exactly those texts.
  ASSERT_EQ(ok, end != text.c_str()) << text;
  if (!ok) {
    EXPECT_EQ(fast, 0.0) << text;
    return;
  }
  // The bit patterns are compared because == would accept -0.0 for 0.0 and would reject a NaN that
  // matches. Both kinds occur among the cases.
  uint64_t a = 0;
  uint64_t b = 0;
  std::memcpy(&a, &fast, sizeof a);
  std::memcpy(&b, &reference, sizeof b);
  EXPECT_EQ(a, b) << text << ": " << fast << " vs " << reference;
}

void ExpectSameAsStrtodForAll() {
  const char* cases[] = {
      "0.1",
      "1e23",
      "12abc",
      "abc",
      "",
      "-",
      "+",
      ".",
      "-.",
      ".5",
      "5.",
      "-0",
      "-0.0",
      "+1.5",
      "1.5e+3",
      "1.5E-3",
      "1e",
      "1e+",
      "1e-",
      "1.2.3",
      "1,5",
      "  1.5",
      "\t-2",
      "0x1p3",
      "0X10",
      "inf",
      "-Infinity",
      "nan",
      "3.14159265358979323846264338327950288",
      "2.718281828459045235360287471352662497757",
      "0.30000000000000004",
      "0.3",
      // The fast path's limits: 2^53, 19 significant digits, exponents of +-22.
      "9007199254740992",
      "9007199254740993",
      "9007199254740991",
      "-9007199254740992",
      "9007199254740992e22",
      "9007199254740992e-22",
      "9007199254740993e-22",
      "1e22",
      "1e-22",
      "1e-23",
      "4.5e22",
      "123456789012345678",
      "1234567890123456789",
      "12345678901234567890",
      "9999999999999999999",
      "0.0000000000000000000000000000001",
      "00000000000000000000000001",
      "1.00000000000000000000000",
      "0.000000000000000000001",
      "1000000000000000000000e-21",
      "123456789012345678901234567890e-10",
      "17976931348623157e292",
      "1.7976931348623157e308",
      "1.7976931348623159e308",
      "4.9e-324",
      "2.4703282292062327e-324",
      "2.2250738585072011e-308",
      "2.2250738585072014e-308",
      "1e400",
      "-1e400",
      "1e-400",
      "0e999999999999",
      "1e-99999999999999",
      "7e0000000000000000000000000001",
      "8.98846567431158e307",
      "1.5e5x",
      "1e5.5",
      "12e3e4",
      "0.1e1",
      "100e-2",
      "123.456e-1",
  };
  for (const char* c : cases) ExpectSameAsStrtod(c);

  // Random texts around the fast path's limits.
  std::mt19937_64 random(1134);
  // Up to 21 digits and exponents up to 30 either way fall on both sides of the 19-digit and
  // 22-exponent limits. The generator is seeded anew on each call, so each locale is tried with
  // the same texts.
  std::uniform_int_distribution<int> digitCount(1, 21);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> exponent(-30, 30);
  std::uniform_int_distribution<int> choice(0, 3);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    if (choice(random) == 0) text += '-';
    const int n = digitCount(random);
    // Position 0 puts the point before the first digit. Position n is not reached by the loop, so
    // the text then has no point at all.
    const int pointAt = std::uniform_int_distribution<int>(0, n)(random);
    for (int k = 0; k < n; ++k) {
      if (k == pointAt) text += '.';
      text += static_cast<char>('0' + digit(random));
    }
    if (choice(random) != 0) text += "e" + std::to_string(exponent(random));
    ExpectSameAsStrtod(text);
  }
}

TEST(Numbers, ParseDoubleAgreesWithStrtodBitForBit) {
  // The destructor of NumericLocale always goes back to "C", which restores the earlier state only
  // if the process was in "C" to begin with.
  ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  for (const char* locale : kNumericLocales) {
    SCOPED_TRACE(locale);
    NumericLocale numeric(locale);
    ASSERT_TRUE(numeric.ok());
    ExpectSameAsStrtodForAll();
  }
}

TEST(Numbers, ParseDoubleEdgeCasesUnderCAndACommaLocale) {
  // The program's windows put the C library into the user's locale; '.'
  // stays the decimal point of the texts read here, and a ',' ends the
  // number unless ParseDoubleCommaOrPoint takes it as the point.
  const struct {
    const char* text;
    bool ok;
    // Holds 0 where ok is false, because the readers must also store a result when they fail.
    double value;
    bool commaOk;  // ParseDoubleCommaOrPoint
    // In these cases a comma counts as the decimal point only if the text has no point: "2,5" is
    // 2.5, but "1,234.5" ends at the comma and gives 1.
    double commaValue;
  } cases[] = {
      {"0.1", true, 0.1, true, 0.1},
      {"2.5", true, 2.5, true, 2.5},
      {"1e23", true, 1e23, true, 1e23},
      {"12345678901234567890.5", true, 12345678901234567890.5, true, 12345678901234567890.5},
      {"-0.125e1", true, -1.25, true, -1.25},
      {"12abc", true, 12, true, 12},
      {"abc", false, 0, false, 0},
      {"2,5", true, 2, true, 2.5},
      {"3,5", true, 3, true, 3.5},
      {"1,234.5", true, 1, true, 1},
      {"1,5e30", true, 1, true, 1.5e30},
      {"1.234,5", true, 1.234, true, 1.234},
      {",", false, 0, false, 0},
      {"", false, 0, false, 0},
  };
  for (const char* locale : kNumericLocales) {
    NumericLocale numeric(locale);
    ASSERT_TRUE(numeric.ok());
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(locale) + " " + c.text);
      // Set to -1 before each reader, so a value left by the one before cannot pass for a result.
      double v = -1;
      EXPECT_EQ(ParseDouble(c.text, &v), c.ok);
      EXPECT_EQ(v, c.value);
      v = -1;
      EXPECT_EQ(ParseDoubleStrtod(c.text, &v), c.ok);
      EXPECT_EQ(v, c.value);
      v = -1;
      EXPECT_EQ(ParseDoubleCommaOrPoint(c.text, &v), c.commaOk);
      EXPECT_EQ(v, c.commaValue);
    }
    double v = -1;
    EXPECT_FALSE(ParseDoubleCommaOrPoint(nullptr, &v));
    EXPECT_FALSE(ParseDouble(nullptr, &v));
    EXPECT_EQ(v, 0.0);
  }
}

TEST(Numbers, FormatNumberDouble) {
  LNumberFormat comma;
  std::strcpy(comma.szDecimalSymbol, ",");
  const struct {
    double x;
    // Keeps the zeros at the end of the fraction: 3.0 with two digits is "3,00" when set and "3"
    // when not.
    bool force;
    // Zero and negative counts give no fraction. 2.5 then becomes "2", since an exact half goes to
    // the even digit. For 1e300 the count has no effect: the text switches to an exponent form
    // with 17 significant digits.
    int digits;
    const char* text;
  } cases[] = {
      {3.0, false, 2, "3"},
      {3.0, true, 2, "3,00"},
      {3.14159, false, 2, "3,14"},
      {-0.5, false, 1, "-0,5"},
      {2.5, false, 0, "2"},
      {2.5, false, -4, "2"},
      {1e300, false, 2, "1,0000000000000001e+300"},
      {-1e300, true, 0, "-1,0000000000000001e+300"},
      {1e22, true, 2, "10000000000000000000000,00"},
  };
  for (const auto& c : cases) {
    comma.nNumberDigits = c.digits;
    char out[kShortTextSize];
    FormatNumberDouble(comma, out, c.force, c.x);
    EXPECT_STREQ(out, c.text) << c.x;
  }
  // The C library's own decimal point is replaced too.
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
  LNumberFormat point;
  char out[kShortTextSize];
  FormatNumberDouble(point, out, false, 3.14159);
  EXPECT_STREQ(out, "3.14");
  std::setlocale(LC_NUMERIC, "C");
}

// ---- The locale ----

TEST(Locale, LoadLocaleNumberFormat) {
  const struct {
    const char* locale;  // nullptr: no locale variable at all
    // Takes part in choosing the currency symbol: en_US gives "$" with EST5 but an empty symbol
    // with CET-1. The separators are the same in both.
    const char* tz;
    const char* decimal;
    const char* thousands;
    const char* symbol;
    int digits;
  } cases[] = {
      {"en_US.UTF-8", "EST5", ".", ",", "$", 2},
      {"en_US.UTF-8", "CET-1", ".", ",", "", 2},  // not a US time zone
      {"de_DE.UTF-8", "CET-1", ",", ".", "", 2},
      {"fr_FR.UTF-8", "CET-1", ",", "\u202f", "", 2},
      {"en_IN.UTF-8", "IST-5:30", ".", ",", "\u20b9", 2},
      {"ja_JP.UTF-8", "JST-9", ".", ",", "", 0},
      {"en_GB.UTF-8", "GMT0", ".", ",", "\u00a3", 2},
      {"en_IE.UTF-8", "IST-1", ".", ",", "\u20ac", 2},
      {"en_ZA.UTF-8", "SAST-2", ",", "\u00a0", "R", 2},
      {"pt_BR.UTF-8", "BRT3", ",", ".", "R$", 2},
      {"ar_EG.UTF-8", "EET-2", "\u066b", "\u066c", "\u062c.\u0645", 2},  // cut to 5 bytes
      {"C", "EST5", ".", ",", "$", 2},                                   // no country: "US", no symbol: "$"
      {nullptr, "EST5", ".", ",", "$", 2},
      {"de_DE.UTF-8@euro", "CET-1", ",", ".", "", 2},
  };
  for (const auto& c : cases) {
    pwtest::ScopedEnv env;
    env.Locale(c.locale).Set("TZ", c.tz);
    LRegionalOptions o;
    // These three start with values the load must replace: the number digits become 2, the order
    // becomes kCurrencySymbolBefore and the old symbol goes. The first two end up the same for
    // each locale in the table, de_DE included.
    o.nNumberDigits = 7;
    o.nCurrencyOrder = 1;
    std::strcpy(o.szCurrencySymbol, "old");
    LoadLocaleNumberFormat(o);
    const char* name = c.locale ? c.locale : "(none)";
    EXPECT_STREQ(o.szDecimalSymbol, c.decimal) << name;
    EXPECT_STREQ(o.szThousandsSymbol, c.thousands) << name;
    EXPECT_STREQ(o.szCurrencySymbol, c.symbol) << name;
    EXPECT_EQ(o.nCurrencyDigits, c.digits) << name;
    EXPECT_EQ(o.nNumberDigits, 2) << name;
    EXPECT_EQ(o.nCurrencyOrder, kCurrencySymbolBefore) << name;
  }
}

TEST(Locale, EachCategoryFollowsItsOwnVariable) {
  pwtest::ScopedEnv env;
  // Clears the locale variables first, so that settings of the machine running the test cannot
  // decide the outcome.
  env.Locale(nullptr).Set("TZ", "EST5");
  env.Set("LANG", "en_US.UTF-8").Set("LC_NUMERIC", "de_DE.UTF-8").Set("LC_MONETARY", "en_IN.UTF-8");
  env.Set("LC_TIME", "ja_JP.UTF-8");
  LRegionalOptions o;
  LoadLocaleNumberFormat(o);
  EXPECT_STREQ(o.szDecimalSymbol, ",");                      // LC_NUMERIC
  EXPECT_STREQ(o.szCurrencySymbol, "");                      // LC_MONETARY: India, but not its time zone
  EXPECT_EQ(ReadLocaleDateOrder(), kDateOrderYearMonthDay);  // LC_TIME
  env.Set("LC_TIME", "");                                    // empty counts as unset: LANG
  EXPECT_EQ(ReadLocaleDateOrder(), kDateOrderMonthDayYear);
  env.Set("LC_ALL", "en_GB.UTF-8");  // above every other
  EXPECT_EQ(ReadLocaleDateOrder(), kDateOrderDayMonthYear);
  // LC_NUMERIC still names de_DE, yet the decimal symbol goes back to a point because LC_ALL now
  // overrides it.
  LoadLocaleSeparators(o);
  EXPECT_STREQ(o.szDecimalSymbol, ".");
}

TEST(Locale, ReadLocaleDateOrder) {
  const struct {
    const char* locale;
    int order;
  } cases[] = {
      {"en_US.UTF-8", kDateOrderMonthDayYear}, {"en_GB.UTF-8", kDateOrderDayMonthYear},
      {"ja_JP.UTF-8", kDateOrderYearMonthDay}, {"de_DE.UTF-8", kDateOrderDayMonthYear},
      {"ko_KR.UTF-8", kDateOrderYearMonthDay}, {"pt_BR.UTF-8", kDateOrderDayMonthYear},
      {"C", kDateOrderDayMonthYear},           {"POSIX", kDateOrderDayMonthYear},
  };
  for (const auto& c : cases) {
    pwtest::ScopedEnv env;
    env.Locale(c.locale);
    EXPECT_EQ(ReadLocaleDateOrder(), c.order) << c.locale;
    // Not one of the orders expected here, so the check shows that InitDateOrder has written its
    // result.
    int32_t order = -1;
    InitDateOrder(&order);
    EXPECT_EQ(order, c.order) << c.locale;
  }
}

TEST(Locale, GetLocaleDateOrderIsReadOnce) {
  pwtest::ScopedEnv env;
  env.Locale("en_US.UTF-8");
  // Passing -1 forgets the remembered order, so the next GetLocaleDateOrder reads the environment
  // again.
  SetLocaleDateOrderForTesting(-1);
  EXPECT_EQ(GetLocaleDateOrder(), kDateOrderMonthDayYear);
  env.Locale("en_GB.UTF-8");
  // The variable now says en_GB, but the order from the first call is still returned. Only another
  // reset makes the change count.
  EXPECT_EQ(GetLocaleDateOrder(), kDateOrderMonthDayYear);
  SetLocaleDateOrderForTesting(-1);
  EXPECT_EQ(GetLocaleDateOrder(), kDateOrderDayMonthYear);
  SetLocaleDateOrderForTesting(-1);
}

TEST(Locale, ConvertLocaleDateToISO) {
  pwtest::ScopedEnv env;
  env.Set("TZ", "EST5");
  // Setting the order directly means the result does not depend on the locale variables of the
  // machine.
  SetLocaleDateOrderForTesting(kDateOrderMonthDayYear);
  char out[kDateTextSize];
  // Month and day are filled to two digits and the year 24 is taken as 2024. A text without a date
  // gives an empty result.
  ConvertLocaleDateToISO(nullptr, "3/7/24", out);
  EXPECT_STREQ(out, "2024-03-07");
  ConvertLocaleDateToISO(nullptr, "12/31/1999", out);
  EXPECT_STREQ(out, "1999-12-31");
  ConvertLocaleDateToISO(nullptr, "no date", out);
  EXPECT_STREQ(out, "");
  ConvertLocaleDateToISO(nullptr, "", out);
  EXPECT_STREQ(out, "");
  SetLocaleDateOrderForTesting(kDateOrderDayMonthYear);
  // With the day first, 7.3. is the seventh of March, the same date as 3/7/24 above. Points
  // separate the parts as well as slashes do.
  ConvertLocaleDateToISO(nullptr, "7.3.2024", out);
  EXPECT_STREQ(out, "2024-03-07");
  SetLocaleDateOrderForTesting(-1);
}

// A date format of the regional options becomes the pattern that lists
// write dates in (and sort by, and read back), until the locale's is asked
// for again.
TEST(Locale, DisplayDatePatternFollowsTheChosenFormat) {
  pwtest::ScopedEnv env;
  env.Set("LC_ALL", "en_US.UTF-8");
  struct Case {
    // Format 0 spells the month out, 1 shortens it, 2 uses digits with a four-digit year and 3
    // with a two-digit one. The last case shows the fallback for unknown values: month, day and
    // two-digit year.
    int format, order;
    // A letter has to be quoted in the pattern, or it could be read as a pattern letter. So 'x'
    // gives MM'x'dd'x'yy, and the quotes do not show in the written date.
    char separator;
    const char* pattern;
    const char* shown;  // 2000-07-06
  } cases[] = {{0, kDateOrderDayMonthYear, ' ', "d MMMM yyyy", "6 July 2000"},
               {0, kDateOrderMonthDayYear, ' ', "MMMM d yyyy", "July 6 2000"},
               {1, kDateOrderDayMonthYear, ' ', "d MMM yyyy", "6 Jul 2000"},
               {2, kDateOrderMonthDayYear, '/', "MM/dd/yyyy", "07/06/2000"},
               {2, kDateOrderYearMonthDay, '-', "yyyy-MM-dd", "2000-07-06"},
               {3, kDateOrderDayMonthYear, '.', "dd.MM.yy", "06.07.00"},
               {7, 9, 'x', "MM'x'dd'x'yy", "07x06x00"}};
  char out[kShortTextSize];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(DatePatternOfFormat(c.format, c.order, c.separator), c.pattern);
    SetDisplayDatePattern(DatePatternOfFormat(c.format, c.order, c.separator));
    EXPECT_EQ(GetLocaleDatePattern(), c.pattern);
    FormatLocaleDate("2000-07-06", out);
    EXPECT_STREQ(out, c.shown);
    // The key is year * 10000 + month * 100 + day, read from the text as shown, so dates sort by
    // time under each of these patterns. "06.07.00" must give 20000706 too.
    EXPECT_EQ(LocaleDateSortKey(out), 20000706);
    // And back to the date as stored.
    char stored[kShortTextSize];
    LocaleDateToIso(out, stored);
    EXPECT_STREQ(stored, "2000-07-06");
  }
  // A text that names no date shown stays as it is.
  char other[kShortTextSize];
  LocaleDateToIso("Completed", other);
  EXPECT_STREQ(other, "Completed");
  // An empty pattern withdraws the chosen one, and the pattern of the locale set at the top of the
  // test applies again.
  SetDisplayDatePattern(std::string());
  EXPECT_EQ(GetLocaleDatePattern(), "M/d/yyyy");
  FormatLocaleDate("2000-07-06", out);
  EXPECT_STREQ(out, "7/6/2000");
  // Drops the remembered pattern, so that tests running later do not inherit the en_US one.
  ResetLocaleDatePatternForTesting();
}

}  // namespace
