// The typed formatter against the C library, with %Q quoting and the edge
// cases.
#include "foundation/LFormat.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace {

std::string Fmt(const char* format, const LFormatArg* args) {
  LString s;
  FormatString(s, format, args);
  return std::string(s.c_str(), s.nLength);
}

template <class... A>
std::string F(const char* format, const A&... args) {
  auto a = MakeFormatArgs(args...);
  return Fmt(format, a.data());
}

template <class T>
std::string C(const char* format, T v) {
  char buf[512];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// Integer directives agree with the C library.
TEST(Formatter, IntegersAgreeWithTheCLibrary) {
  const char* formats[] = {"%d",    "%5d",   "%-5d",   "%05d", "%+d",  "% d",  "%.3d",   "%5.2d", "%.0d",
                           "%-+8d", "% 05d", "%-05d",  "%i",   "%u",   "%x",   "%#x",    "%#X",   "%o",
                           "%#o",   "%#.0o", "%10.4x", "%+u",  "%#5x", "%08X", "%-#10o", "%3d|",  "[%+.5i]"};
  const int values[] = {0, 7, -42, 255, 8, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), -1};
  for (const char* f : formats) {
    for (int v : values) {
      EXPECT_EQ(F(f, v), C(f, v)) << f << " of " << v;
    }
  }
}

TEST(Formatter, SixtyFourBitAndNarrowLengthsAgreeWithTheCLibrary) {
  const long long values[] = {
      0, -5, 4294967303LL, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max(), 70000, -129};
  for (long long v : values) {
    for (const char* f : {"%lld", "%ld", "%llx", "%lu", "%20lld", "%-+22lld", "%.25lld"})
      EXPECT_EQ(F(f, v), C(f, v)) << f << " of " << v;
    EXPECT_EQ(F("%hd", v), C("%hd", static_cast<short>(v))) << v;
    EXPECT_EQ(F("%hu", v), C("%hu", static_cast<unsigned short>(v))) << v;
    EXPECT_EQ(F("%hhd", v), C("%hhd", static_cast<signed char>(v))) << v;
    EXPECT_EQ(F("%hhx", v), C("%hhx", static_cast<unsigned char>(v))) << v;
    EXPECT_EQ(F("%d", v), C("%d", static_cast<int>(v))) << v;  // low 32 bits
  }
  // The other spellings of the 64-bit length.
  EXPECT_EQ(F("%I64d", -5LL), "-5");
  EXPECT_EQ(F("%jd|%zd|%td", 1LL << 40, 1LL << 41, 1LL << 42), "1099511627776|2199023255552|4398046511104");
  EXPECT_EQ(F("%I32d", 12), "12");
}

// Floating conversions are the C library's.
TEST(Formatter, FloatsAgreeWithTheCLibrary) {
  const char* formats[] = {"%f", "%.2f", "%10.3e", "%g",     "%-12.5g", "%+.1f", "%a",
                           "%E", "%G",   "%F",     "%08.2f", "% .3e",   "%#.0f", "%.0f"};
  const double values[] = {
      0.0, -0.0, 1.5, -2.25, 1e300, 123456.789, 1e-7, std::numeric_limits<double>::infinity(), std::nan("")};
  for (const char* f : formats) {
    for (double v : values) EXPECT_EQ(F(f, v), C(f, v)) << f << " of " << v;
  }
  EXPECT_EQ(F("%Lf", 2.5), C("%f", 2.5));  // the length modifier is dropped
  EXPECT_EQ(F("%f", 3), "3.000000");       // an integer record read as a double
  // A long result goes through a heap buffer of the exact size.
  EXPECT_EQ(F("%.300f", 1.0), C("%.300f", 1.0));
}

TEST(Formatter, StringsAndCharactersAgreeWithTheCLibrary) {
  for (const char* f : {"%s", "%10s", "%-10s", "%.3s", "%10.2s", "%-6.1s|"})
    EXPECT_EQ(F(f, "abcdef"), C(f, "abcdef")) << f;
  for (const char* f : {"%c", "%5c", "%-3c|"}) EXPECT_EQ(F(f, 'x'), C(f, 'x')) << f;
  EXPECT_EQ(F("%ls|%5ls", L"wide", L"ab"), "wide|   ab");
  EXPECT_EQ(F("%lc", static_cast<int>(L'w')), "w");
  EXPECT_EQ(F("%S", L"wide"), "wide");
  EXPECT_EQ(F("[%5hS]", "ab"), "[   ab]");  // %hS is narrow here
  EXPECT_EQ(F("%C", 65), "A");
}

TEST(Formatter, SqlQuoting) {
  EXPECT_EQ(F("%Q", "O'Brien"), "O''Brien");
  EXPECT_EQ(F("'%Q'", "plain"), "'plain'");
  EXPECT_EQ(F("'%Q'", "''"), "''''''");
  EXPECT_EQ(F("x=%10.2Q", "a'b"), "x=a''b");  // flags, width and precision ignored
  EXPECT_EQ(F("[%Q]", 5), "[]");              // other types print nothing
  EXPECT_EQ(F("[%Q]"), "[]");
  EXPECT_EQ(F("[%Q]", FormatArgBytes("it's", 2)), "[it''s]");  // nLength ignored
  EXPECT_EQ(F("%Q", static_cast<const char*>(nullptr)), "");
}

TEST(Formatter, EdgeCases) {
  EXPECT_EQ(F("%d"), "0");
  EXPECT_EQ(F("[%s]"), "[]");
  EXPECT_EQ(F("%d %d %s|", 1), "1 0 |");  // missing records
  EXPECT_EQ(F("%d", 1, 2, 3), "1");       // extra records ignored
  EXPECT_EQ(F("%5.2d", 7), "   07");
  EXPECT_EQ(F("%-5d", 42), "42   ");
  EXPECT_EQ(F("%05d", -42), "-0042");
  EXPECT_EQ(F("%x", 255), "ff");
  EXPECT_EQ(F("%#X", 255), "0XFF");
  EXPECT_EQ(F("%#x", 0), "0");
  EXPECT_EQ(F("%#o", 8), "010");
  EXPECT_EQ(F("%p", static_cast<const void*>(reinterpret_cast<void*>(255))), "00000000000000FF");
  EXPECT_EQ(F("%*d", -6, 42), "42    ");
  EXPECT_EQ(F("%.*f", 2, 3.14159), "3.14");
  EXPECT_EQ(F("%.*s", -1, "abc"), "abc");  // negative precision: none
  EXPECT_EQ(F("%.3s", "abcdef"), "abc");
  EXPECT_EQ(F("%s", FormatArgBytes("abcdef", 2)), "ab");
  EXPECT_EQ(F("%5s", 12), "     ");
  EXPECT_EQ(F("%5s|", nullptr), "|");  // type 7: nothing at all
  EXPECT_EQ(F("[%05s]", "ab"), "[000ab]");
  EXPECT_EQ(F("%lld", -5), "-5");
  EXPECT_EQ(F("%d", 4294967303LL), "7");
  EXPECT_EQ(F("%d", -2.9), "-2");
  EXPECT_EQ(F("%d", 1e300), "-1");  // held in range, then cut to 32 bits
  EXPECT_EQ(F("abc%"), "abc");
  EXPECT_EQ(F("abc%5."), "abc");
  EXPECT_EQ(F("100%%"), "100%");
  EXPECT_EQ(F("%n%d", 5, 6), "6");
  EXPECT_EQ(F("%c|%3c|", 0, 0), "|  |");  // 0 prints no character but counts
  EXPECT_EQ(F("%s_%u", "file", 4294967295u), "file_4294967295");
}

TEST(Formatter, UnusualConversionsAreSafe) {
  // Characters the engine hands to the C library, and ones it must not.
  EXPECT_EQ(F("[%y]", 5), C("[%y]", 5));
  EXPECT_EQ(F("[%3$d]", 5), "[%3$d]");  // '$' is not passed on
  F("%q %Z %k %hk %B", 1, 2, 3, 4, 5);  // must not crash
}

TEST(Formatter, WidthAndPrecisionClamps) {
  EXPECT_EQ(F("%100001d", 1).size(), 100000u);
  EXPECT_EQ(F("%999999999999d", 1).size(), 100000u);
  EXPECT_EQ(F("%*d", 200000, 1).size(), 100000u);
  EXPECT_EQ(F("%*d", 99999, 1).size(), 99999u);
  EXPECT_EQ(F("%*d", 100000, 1).size(), 100000u);
  std::string left = F("%*d|", -200000, 1);
  EXPECT_EQ(left.size(), 100001u);
  EXPECT_EQ(left[0], '1');
  EXPECT_EQ(F("%.100001d", 1).size(), 512u);  // digits held at 512
  EXPECT_EQ(F("%.*f", 200000, 1.0).size(), 100002u);
}

TEST(Formatter, BoundedFrontEnds) {
  char buf[16];
  std::memset(buf, 'Q', sizeof buf);
  EXPECT_EQ(SNPrintf(buf, 4, "abcdef"), 3);
  EXPECT_STREQ(buf, "abc");

  std::memset(buf, 'Q', sizeof buf);
  EXPECT_EQ(VSNPrintf(buf, 0, "abcdef", nullptr), 0);
  EXPECT_EQ(buf[0], 'Q');  // nothing at all, not even a NUL
  EXPECT_EQ(SNPrintf(buf, -3, "abcdef"), 0);
  EXPECT_EQ(buf[0], 'Q');
  EXPECT_EQ(SNPrintfCount(buf, 0, "abc"), 0);
  EXPECT_EQ(buf[0], 'Q');
  // The size is taken as a signed 32-bit number.
  EXPECT_EQ(SNPrintf(buf, (int64_t{1} << 32) + 4, "abcdef"), 3);
  EXPECT_STREQ(buf, "abc");

  EXPECT_EQ(SNPrintfCount(buf, sizeof buf, "%d-%s", 12, "ab"), 5);
  EXPECT_STREQ(buf, "12-ab");
  // Cutting inside padding, a number and a quoted text.
  EXPECT_EQ(SNPrintf(buf, 6, "%10d", 5), 5);
  EXPECT_STREQ(buf, "     ");
  EXPECT_EQ(SNPrintf(buf, 4, "%d", 123456), 3);
  EXPECT_STREQ(buf, "123");
  EXPECT_EQ(SNPrintf(buf, 5, "%Q", "a'b'c"), 4);
  EXPECT_STREQ(buf, "a''b");

  LFormatBuffer fb{buf, 0, 3};
  auto a = MakeFormatArgs(12345);
  EXPECT_EQ(FormatArgs(&fb, "%d", a.data()), 3u);
  EXPECT_EQ(FormatArgs(&fb, nullptr, a.data()), 0u);

  char fixed[kShortTextSize];
  std::string longName(300, 'n');
  EXPECT_EQ(SPrintfFixed(fixed, "%s_%u", longName.c_str(), 7u), 259);

  char big[64];
  EXPECT_EQ(SPrintf(big, "%s=%d", "x", 3), 3);
  EXPECT_STREQ(big, "x=3");
  LShortString shortText;
  SNPrintf(shortText, "%s/%s", "Section", "Key");
  EXPECT_STREQ(shortText.c_str(), "Section/Key");
}

TEST(Formatter, HeapFrontEnds) {
  LString s;
  EXPECT_EQ(FormatString(s, "SELECT * FROM %s WHERE ID = %d", "Payees", 7), 33u);
  EXPECT_GE(s.nCapacity, 260u);
  AppendFormat(s, " AND Name = '%Q'", "Joe's");
  EXPECT_STREQ(s.c_str(), "SELECT * FROM Payees WHERE ID = 7 AND Name = 'Joe''s'");
  FormatString(s, "%s", "reset");
  EXPECT_STREQ(s.c_str(), "reset");
  EXPECT_EQ(FormatArgsAppend(s, nullptr, nullptr), 0u);
  std::string large(100000, 'L');
  FormatString(s, "<%s>", large.c_str());
  EXPECT_EQ(s.nLength, 100002u);
  EXPECT_STREQ(StringPrintf("%d+%d", 1, 2).c_str(), "1+2");
}

TEST(Formatter, FormatDouble) {
  char buf[kShortTextSize];
  FormatDouble(buf, 3, 'f', true, 1.5);
  EXPECT_STREQ(buf, "1.5");
  FormatDouble(buf, 3, 'f', true, 2.0);
  EXPECT_STREQ(buf, "2");
  FormatDouble(buf, 3, 'f', false, 2.0);
  EXPECT_STREQ(buf, "2.000");
  FormatDouble(buf, 2, 'x', false, 2.5);  // other conversions become f
  EXPECT_STREQ(buf, "2.50");
  FormatDouble(buf, -1, 'e', false, 1234.5);
  EXPECT_STREQ(buf, "1.234500e+03");
  FormatDouble(buf, 2, 'f', true, 1e300);  // too long for f: %.17g
  EXPECT_STREQ(buf, "1.0000000000000001e+300");
  FormatDouble(buf, 2, 'f', false, 1e300);  // cut to 259 characters
  EXPECT_EQ(std::strlen(buf), 259u);

  // A locale whose decimal point is a comma still gives a point.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  std::string saved = old ? old : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  FormatDouble(buf, 3, 'f', true, 1.25);
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_STREQ(buf, "1.25");
}

}  // namespace
