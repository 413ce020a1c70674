// Texts handed to the native side: UTF-8, a damaged tail dropped, else Mac OS
// Roman (checked against iconv's MACINTOSH table).
#include <gtest/gtest.h>

#include <string>

#include "testsupport/TestHome.h"
#include "toolkit/cocoa/LCocoaString.h"

namespace pwtest {
namespace {

TEST(MakeNSString, Utf8AndDamagedTails) {
  struct Case {
    const char* text;
    const char* expected;  // UTF-8
  } cases[] = {
      {"Caf\xC3\xA9 au lait", "Caf\xC3\xA9 au lait"},
      {"", ""},
      // A two-byte character cut after its first byte: the trailing run of
      // non-ASCII bytes goes, and the character before it too.
      {"Caf\xC3", "Ca"},
      {"Gr\xC3\xBC\xC3", "G"},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeNSString(c.text).toUtf8().toStdString(), c.expected) << c.text;
  EXPECT_TRUE(MakeNSString(nullptr).isEmpty());
}

TEST(MakeNSString, MacRomanMatchesIconv) {
  // Invalid UTF-8 in the middle of a text: the whole text is Mac OS Roman.
  // glibc's table differs from the desktop system's own in two places: 0xC6
  // is U+2206 INCREMENT there (glibc: U+0394) and 0xF0 the maker's logo
  // U+F8FF (glibc: U+E01E).
  std::string text = "A";
  for (int b = 0x80; b <= 0xFF; ++b)
    if (b != 0xC6 && b != 0xF0) text += static_cast<char>(b);
  text += "z";
  int status = -1;
  std::string reference = RunProgram({"iconv", "-f", "MACINTOSH", "-t", "UTF-8"}, &status, text);
  ASSERT_EQ(status, 0) << "iconv failed";
  EXPECT_EQ(MakeNSString(text.c_str()).toUtf8().toStdString(), reference);
  EXPECT_EQ(MakeNSString("\xC6\xF0").toStdU16String(), std::u16string(u"\u2206\uF8FF"));
}

TEST(CopyNSStringToBuffer, CutsAtTheBufferSize) {
  char buffer[5];
  CopyNSStringToBuffer(QStringLiteral("abcdefg"), buffer, sizeof(buffer));
  EXPECT_STREQ(buffer, "abcd");
  LString text;
  AssignNSString(QStringLiteral("Z\u00FCrich"), &text);
  EXPECT_STREQ(text.c_str(), "Z\xC3\xBCrich");
}

}  // namespace
}  // namespace pwtest
