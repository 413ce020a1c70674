// Unicode conversions against iconv, broken input and capacities.
#include "foundation/LUnicode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/TestHome.h"

namespace {

using U16 = std::vector<uint16_t>;
using U32 = std::vector<uint32_t>;

// Bytes of a little-endian unit array, up to its zero.
template <class T>
std::string LittleEndianBytes(const T* units) {
  std::string out;
  // The walk ends at the first zero unit, so U+0000 inside a text cannot be represented. Shifting,
  // not copying memory, gives the low byte first on any host: the 16-bit unit 0x20AC becomes AC
  // 20.
  for (; *units; ++units)
    for (size_t i = 0; i < sizeof(T); ++i) out += static_cast<char>((*units >> (8 * i)) & 0xFF);
  return out;
}

template <class T>
std::vector<T> FromLittleEndianBytes(const std::string& bytes) {
  // One element more than the bytes fill, zeroed: it is the terminator the converters need, and
  // the |= below relies on starting from 0. Six bytes read as uint16_t give three units and the
  // zero.
  std::vector<T> out(bytes.size() / sizeof(T) + 1, 0);
  // Going through unsigned char keeps bytes from 0x80 up from being sign-extended, which would set
  // all the higher bits of the unit.
  for (size_t u = 0; u < bytes.size() / sizeof(T); ++u)
    for (size_t i = 0; i < sizeof(T); ++i)
      out[u] |= static_cast<T>(static_cast<T>(static_cast<unsigned char>(bytes[u * sizeof(T) + i])) << (8 * i));
  return out;
}

// What iconv makes of the bytes; *status is its exit status. On broken input
// iconv writes what it converted before the fault and fails; with skip
// ("-c") it leaves out what it cannot convert.
std::string Iconv(const char* from, const char* to, const std::string& bytes, int* status, bool skip = false) {
  std::vector<std::string> argv = {"iconv"};
  if (skip) argv.push_back("-c");
  // No file is named, so iconv reads its standard input, which is where the bytes have to arrive.
  argv.insert(argv.end(), {"-f", from, "-t", to});
  return pwtest::RunProgram(argv, status, bytes);
}

std::string WithoutReplacementChars(std::string text) {
  // Each round erases three bytes and searches again from the start, so the loop ends. A U+FFFD
  // that was part of the source text would be removed as well.
  for (size_t at; (at = text.find("\xEF\xBF\xBD")) != std::string::npos;) text.erase(at, 3);
  return text;
}

// The first literal is split before its last "e" because a hex escape takes every hex digit after
// it. The range ends are U+0080, U+07FF, U+0800, U+FFFF and U+10000, where the encoded length
// changes.
const char* const kValidTexts[] = {
    "plain ASCII, with punctuation!",
    "caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
    "e",                                                                   // two-byte
    "\xE2\x82\xAC 100 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E",               // three-byte
    "emoji \xF0\x9F\x98\x80 and \xF0\x9F\x92\xB0, last \xF4\x8F\xBF\xBF",  // four-byte
    "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80",            // range ends
};

TEST(Unicode, ValidTextAgreesWithIconvInEveryDirection) {
  for (const char* text : kValidTexts) {
    SCOPED_TRACE(text);
    // Starting at -1 makes the assertion below fail if the status is never set.
    int status = -1;
    // The LE names fix the byte order and make iconv write no byte-order mark, so its output can
    // be compared byte for byte.
    const std::string utf32 = Iconv("UTF-8", "UTF-32LE", text, &status);
    ASSERT_EQ(status, 0);
    const std::string utf16 = Iconv("UTF-8", "UTF-16LE", text, &status);
    ASSERT_EQ(status, 0);

    U32 wide(256);
    EXPECT_EQ(UTF8ToUTF32(wide.data(), text, wide.size()), kUnicodeOK);
    EXPECT_EQ(LittleEndianBytes(wide.data()), utf32);

    U16 units(256);
    UTF8ToUTF16(units.data(), text, units.size());
    EXPECT_EQ(LittleEndianBytes(units.data()), utf16);

    // The input is the array filled from UTF-8 above, so a fault in that conversion shows up here
    // too.
    U16 fromWide(256);
    UTF32ToUTF16(fromWide.data(), wide.data(), fromWide.size());
    EXPECT_EQ(LittleEndianBytes(fromWide.data()), utf16);

    U32 fromUnits(256);
    // The temporary vector lives until the end of the full expression, so its data() stays valid
    // during the call.
    UTF16ToUTF32(fromUnits.data(), FromLittleEndianBytes<uint16_t>(utf16).data(), fromUnits.size());
    EXPECT_EQ(LittleEndianBytes(fromUnits.data()), utf32);

    char narrow[1024];
    // UTF32ToUTF8 counts its capacity without the NUL, hence the - 1; UTF16ToUTF8 below counts the
    // NUL and gets the full size.
    EXPECT_EQ(UTF32ToUTF8(narrow, FromLittleEndianBytes<uint32_t>(utf32).data(), sizeof narrow - 1), kUnicodeOK);
    EXPECT_STREQ(narrow, text);
    UTF16ToUTF8(narrow, FromLittleEndianBytes<uint16_t>(utf16).data(), sizeof narrow);
    EXPECT_STREQ(narrow, text);
    LString assigned;
    AssignUTF16(assigned, FromLittleEndianBytes<uint16_t>(utf16).data());
    EXPECT_STREQ(assigned.c_str(), text);
    EXPECT_EQ(assigned.nLength, std::string(text).size());
  }
}

TEST(Unicode, BrokenUTF8StopsWhereIconvStops) {
  const char* const broken[] = {
      "ab\xC3\x28z",        // second byte is not a continuation
      "ok\xC0\xAFz",        // overlong two-byte form
      "\xE0\x80\x80z",      // overlong three-byte form
      "x\xED\xA0\x80z",     // encoded surrogate
      "x\xF4\x90\x80\x80",  // beyond U+10FFFF
      "lone \x80 byte",     // continuation without a lead
      "cut \xE2\x82",       // sequence cut by the end
      "five \xF8\x88\x80\x80\x80",
  };
  for (const char* text : broken) {
    SCOPED_TRACE(text);
    // Starts as success, so a status that is never set fails the check that iconv refused the
    // text.
    int status = 0;
    const std::string prefix = Iconv("UTF-8", "UTF-32LE", text, &status);
    EXPECT_NE(status, 0) << "iconv accepted the input";
    U32 wide(64);
    EXPECT_EQ(UTF8ToUTF32(wide.data(), text, wide.size()), kUnicodeInvalid);
    // The valid part before the fault must be there and terminated even though the result is
    // kUnicodeInvalid: "lone \x80 byte" leaves the five characters "lone ".
    EXPECT_EQ(LittleEndianBytes(wide.data()), prefix);
    U16 units(64);
    UTF8ToUTF16(units.data(), text, units.size());
    EXPECT_EQ(LittleEndianBytes(units.data()), Iconv("UTF-8", "UTF-16LE", text, &status));
  }
}

TEST(Unicode, BrokenUTF16GetsReplacementCharsAndKeepsEverythingElse) {
  // Units: a lone high half before a letter, a lone low half, a reversed
  // pair, a high half at the very end.
  const U16 cases[] = {
      {'a', 0xD800, 'b', 'c', 0},
      {'a', 0xDC00, 'b', 0},
      {0xDE00, 0xD83D, ',', 0},
      {'x', 0xD83D, 0xDE00, 'y', 0xD83D, 0},
  };
  for (const U16& units : cases) {
    const std::string bytes = LittleEndianBytes(units.data());
    int status = 0;
    // This run without -c only proves that the units are broken; its output is dropped.
    Iconv("UTF-16LE", "UTF-8", bytes, &status);
    EXPECT_NE(status, 0) << "iconv accepted the input";
    const std::string skipped = Iconv("UTF-16LE", "UTF-8", bytes, &status, true);
    char narrow[256];
    UTF16ToUTF8(narrow, units.data(), sizeof narrow);
    EXPECT_NE(std::string(narrow).find("\xEF\xBF\xBD"), std::string::npos);
    // With the markers removed, what remains must equal what iconv -c keeps. The first case gives
    // a, U+FFFD, b, c and then "abc", so losing the b after the lone half would show.
    EXPECT_EQ(WithoutReplacementChars(narrow), skipped);
  }
  // The unit after a lone half is not swallowed.
  U32 wide(8);
  const U16 units = {0xD800, 'A', 0};
  UTF16ToUTF32(wide.data(), units.data(), wide.size());
  EXPECT_EQ(wide[0], kReplacementChar);
  EXPECT_EQ(wide[1], U'A');
  EXPECT_EQ(wide[2], 0u);
}

TEST(Unicode, CodePointsNoFormCarriesBecomeReplacementChars) {
  // The first value above the Unicode range, both ends of the surrogate range and the largest
  // 32-bit value.
  for (uint32_t bad : {0x110000u, 0xD800u, 0xDFFFu, 0xFFFFFFFFu}) {
    SCOPED_TRACE(bad);
    const U32 wide = {'a', bad, 'b', 0};
    int status = 0;
    const std::string skipped = Iconv("UTF-32LE", "UTF-8", LittleEndianBytes(wide.data()), &status, true);
    char narrow[32];
    // The result reports the bad value although conversion runs on to the end, whereas UTF8ToUTF32
    // stops at the fault.
    EXPECT_EQ(UTF32ToUTF8(narrow, wide.data(), sizeof narrow - 1), kUnicodeInvalid);
    EXPECT_STREQ(narrow,
                 "a\xEF\xBF\xBD"
                 "b");
    EXPECT_EQ(WithoutReplacementChars(narrow), skipped);
    U16 units(8);
    UTF32ToUTF16(units.data(), wide.data(), units.size());
    EXPECT_EQ(units, (U16{'a', 0xFFFD, 'b', 0, 0, 0, 0, 0}));
  }
}

TEST(Unicode, CapacitiesCutWholeCharacters) {
  // Here the capacity counts the terminator: three units hold "ab" and the zero, so "abcd" is cut
  // and reported as full, while "ab" fits exactly.
  U32 wide(3);
  EXPECT_EQ(UTF8ToUTF32(wide.data(), "abcd", 3), kUnicodeOutputFull);
  EXPECT_EQ(wide, (U32{'a', 'b', 0}));
  EXPECT_EQ(UTF8ToUTF32(wide.data(), "ab", 3), kUnicodeOK);
  EXPECT_EQ(UTF8ToUTF32(wide.data(), "\xC3\x28", 3), kUnicodeInvalid);
  // The array still held 'a' from the call before, so this shows that a fault at the very first
  // character still writes the terminator.
  EXPECT_EQ(wide[0], 0u);

  const U32 emoji = {0x1F600, 0};
  // The 0xEEEE filling tells a zero that was written from a unit that was never touched.
  U16 units(3, 0xEEEE);
  UTF32ToUTF16(units.data(), emoji.data(), 3);
  // 0x1F600 - 0x10000 is 0xF600; its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200,
  // give 0xDE00.
  EXPECT_EQ(units, (U16{0xD83D, 0xDE00, 0}));
  units.assign(3, 0xEEEE);
  UTF32ToUTF16(units.data(), emoji.data(), 2);  // the pair does not fit
  EXPECT_EQ(units[0], 0);
  units.assign(3, 0xEEEE);
  UTF32ToUTF16(units.data(), emoji.data(), 0);  // nothing at all
  EXPECT_EQ(units[0], 0xEEEE);

  char narrow[8];
  const U32 euroThenA = {0x20AC, 'A', 0};
  // Running out of room is still kUnicodeOK here, unlike in UTF8ToUTF32, so callers cannot learn
  // of a cut from the result.
  EXPECT_EQ(UTF32ToUTF8(narrow, euroThenA.data(), 2), kUnicodeOK);  // three bytes needed
  EXPECT_STREQ(narrow, "");
  EXPECT_EQ(UTF32ToUTF8(narrow, euroThenA.data(), 3), kUnicodeOK);
  EXPECT_STREQ(narrow, "\xE2\x82\xAC");
  const U32 tooHigh = {0x110000, 0};
  EXPECT_EQ(UTF32ToUTF8(narrow, tooHigh.data(), 7), kUnicodeInvalid);
  EXPECT_STREQ(narrow, "\xEF\xBF\xBD");

  // The last byte of a UTF-8 buffer is always the NUL.
  const U16 text = {'h', 'e', 'l', 'l', 'o', 0};
  UTF16ToUTF8(narrow, text.data(), 4);
  EXPECT_STREQ(narrow, "hel");
}

TEST(Unicode, LegalSequences) {
  struct Case {
    const char* bytes;
    int length;
    bool legal;
  } cases[] = {
      {"a", 1, true},
      {"\x80", 1, false},
      {"\xC1\xBF", 2, false},
      {"\xC2\x80", 2, true},
      {"\xE0\x9F\x80", 3, false},
      {"\xE0\xA0\x80", 3, true},
      {"\xED\x9F\xBF", 3, true},
      {"\xED\xA0\x80", 3, false},
      {"\xF0\x8F\x80\x80", 4, false},
      {"\xF0\x90\x80\x80", 4, true},
      {"\xF4\x8F\xBF\xBF", 4, true},
      {"\xF4\x90\x80\x80", 4, false},
      {"\xF5\x80\x80\x80", 4, false},
      {"\xE2\x82", 3, false},  // the NUL ends it
      {"\xF8\x88\x80\x80\x80", 5, false},
  };
  // Many cases sit on either side of a limit: C1 BF would be U+007F and E0 9F 80 U+07C0, both of
  // which fit a shorter form, while C2 80 and E0 A0 80 are the first that need theirs.
  for (const auto& c : cases)
    EXPECT_EQ(IsLegalUTF8(reinterpret_cast<const unsigned char*>(c.bytes), c.length), c.legal)
        << testing::PrintToString(c.bytes);
}

TEST(Unicode, ValidTexts) {
  struct Case {
    // A std::string, not a pointer, because the case with an embedded NUL needs its length of 3
    // kept.
    std::string text;
    bool valid;
  } cases[] = {
      {"", true},
      {"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x92\xB6", true},
      {"Caf\xC3", false},              // cut inside a character
      {"\xC3\xA9\x80", false},         // a stray continuation byte
      {"a\xC0\xAFz", false},           // overlong
      {"a\xED\xA0\x80z", false},       // surrogate
      {"a\xF4\x90\x80\x80z", false},   // beyond U+10FFFF
      {std::string("a\0b", 3), true},  // a NUL is a character like any other
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsValidUTF8(c.text.data(), c.text.size()), c.valid) << testing::PrintToString(c.text);
}

}  // namespace
