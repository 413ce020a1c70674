// Percent (URL) decoding and encoding, and the seeding of the random
// generator.
#include "foundation/LCodecs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "testsupport/TestHome.h"

namespace {

// The result passes through c_str(), which is enough here because Base64 text holds no NUL.
std::string Encode(const std::string& bytes, uint32_t flags) {
  LString out;
  Base64EncodeToString(bytes.data(), bytes.size(), out, flags);
  return out.c_str();
}

// Also checks on each call that the returned count equals the buffer's nSize. A count of 0 gives
// an empty string without reading pData.
std::string Decode(const std::string& text) {
  LDataBuffer buf;
  uint64_t n = Base64Decode(text.data(), text.size(), buf);
  EXPECT_EQ(n, buf.nSize);
  return n ? std::string(reinterpret_cast<const char*>(buf.pData), n) : std::string();
}

// The fixed seed gives the same bytes on every run, so a failure can be repeated. The bytes may
// include NUL, so they must be passed on with their length.
std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

// Digest of the whole message in one call: 64 hex digits and the terminating NUL fill the 65
// characters.
std::string Sha256(const std::string& bytes) {
  LSHA256 ctx;
  ctx.Init();
  char hex[65];
  SHA256Hex(&ctx, bytes.data(), bytes.size(), hex);
  return hex;
}

// ---- Base64 ----

TEST(Base64, Rfc4648VectorsBothWaysWithAndWithoutPadding) {
  // The lengths 0 to 6 cover every remainder modulo 3: one byte left over takes "==", two take
  // "=", none takes no padding.
  const struct {
    const char *plain, *encoded, *unpadded;
  } cases[] = {{"", "", ""},
               {"f", "Zg==", "Zg"},
               {"fo", "Zm8=", "Zm8"},
               {"foo", "Zm9v", "Zm9v"},
               {"foob", "Zm9vYg==", "Zm9vYg"},
               {"fooba", "Zm9vYmE=", "Zm9vYmE"},
               {"foobar", "Zm9vYmFy", "Zm9vYmFy"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Encode(c.plain, 0), c.encoded) << c.plain;
    EXPECT_EQ(Encode(c.plain, kBase64NoPadding), c.unpadded) << c.plain;
    EXPECT_EQ(Decode(c.encoded), c.plain);
    EXPECT_EQ(Decode(c.unpadded), c.plain);
    char fixed[kShortTextSize];
    Base64EncodeFixed(c.plain, std::strlen(c.plain), fixed, kBase64NoLineBreaks);
    EXPECT_STREQ(fixed, c.encoded);
  }
}

TEST(Base64, LinesOf76CharactersEndWithCrLf) {
  const std::string text76(76, 'A');
  // 57 bytes are 19 groups of three, so 19 * 4 = 76 characters fill a line, and the break is
  // written even when nothing follows.
  EXPECT_EQ(Encode(std::string(57, '\0'), 0), text76 + "\r\n");
  EXPECT_EQ(Encode(std::string(58, '\0'), 0), text76 + "\r\nAA==");
  // 56 bytes also give 76 characters (18 * 4 + 4), but the last group is padded and no line break
  // follows it.
  EXPECT_EQ(Encode(std::string(56, '\0'), 0), std::string(75, 'A') + "=");
  EXPECT_EQ(Encode(std::string(57, '\0'), kBase64NoLineBreaks), text76);
  EXPECT_EQ(Encode(std::string(58, '\0'), kBase64NoLineBreaks | kBase64NoPadding), text76 + "AA");
}

// The coreutils tool wraps at 76 characters with LF and always ends with a
// line break; ours uses CR LF and ends with one only at a line boundary.
TEST(Base64, MatchesCoreutilsBase64AndRoundTrips) {
  for (size_t n : {1u, 2u, 3u, 56u, 57u, 58u, 114u, 1000u, 4097u}) {
    const std::string bytes = RandomBytes(n, static_cast<unsigned>(n));
    std::string ours = Encode(bytes, 0);
    EXPECT_LE(ours.size(), Base64EncodedLength(n, 0));
    std::string lf;
    // Brings our text to the tool's form: CR is dropped, and a final LF is added only where the
    // output did not end at a line boundary. For 57 bytes it is already there.
    for (char c : ours)
      if (c != '\r') lf += c;
    if (lf.empty() || lf.back() != '\n') lf += '\n';
    int status = -1;
    EXPECT_EQ(pwtest::RunProgram({"base64"}, &status, bytes), lf) << n;
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Decode(ours), bytes) << n;
    EXPECT_EQ(Decode(Encode(bytes, kBase64NoLineBreaks | kBase64NoPadding)), bytes) << n;
  }
}

TEST(Base64, EncodedLengthBoundsEveryOutput) {
  const std::string bytes = RandomBytes(400, 7);
  for (uint32_t flags = 0; flags < 4; ++flags)
    for (size_t n = 0; n <= bytes.size(); ++n)
      ASSERT_LE(Encode(bytes.substr(0, n), flags).size(), Base64EncodedLength(n, flags)) << n << " flags " << flags;
  // Without line breaks the length is exact: 3 bytes give 4, so the terminating NUL is not
  // counted.
  EXPECT_EQ(Base64EncodedLength(0, kBase64NoLineBreaks), 0u);
  EXPECT_EQ(Base64EncodedLength(3, kBase64NoLineBreaks), 4u);
}

TEST(Base64, FixedBufferCutsAt259AndNullLeavesEmpty) {
  char fixed[kShortTextSize];
  const std::string bytes = RandomBytes(300, 3);
  Base64EncodeFixed(bytes.data(), bytes.size(), fixed, kBase64NoLineBreaks);
  // 300 bytes encode to 400 characters. The cut at 259 falls inside a group of four, so a cut text
  // is not whole Base64.
  EXPECT_EQ(std::strlen(fixed), kShortTextSize - 1);
  EXPECT_EQ(std::string(fixed), Encode(bytes, kBase64NoLineBreaks).substr(0, 259));
  Base64EncodeFixed(nullptr, 8, fixed, 0);
  EXPECT_STREQ(fixed, "");
  // The old text must be gone afterwards: the call replaces the string's content, even for null
  // input.
  LString s("old");
  Base64EncodeToString(nullptr, 8, s, 0);
  EXPECT_STREQ(s.c_str(), "");
}

TEST(Base64, DecodeSkipsForeignCharactersAndStopsAtNulBetweenGroups) {
  const std::string bytes = RandomBytes(200, 11);
  EXPECT_EQ(Decode(Encode(bytes, 0)), Decode(Encode(bytes, kBase64NoLineBreaks)));
  EXPECT_EQ(Decode("Y W\r\nJ\tj"), "abc");
  // Two characters carry 12 bits, enough for one byte; a single one carries 6 and yields nothing.
  EXPECT_EQ(Decode("YQ"), "a");
  EXPECT_EQ(Decode("Y"), "");
  // The explicit length 9 keeps the NUL and the second group in the input, so it is the decoder
  // that stops at the NUL.
  EXPECT_EQ(Decode(std::string("YWJj\0YWJj", 9)), "abc");
  LDataBuffer buf;
  EXPECT_EQ(Base64Decode(nullptr, 4, buf), 0u);
  EXPECT_EQ(Base64Decode("YWJj", 0, buf), 0u);
}

// ---- SHA-256 ----

TEST(SHA256, Fips180Vectors) {
  EXPECT_EQ(Sha256(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(Sha256(std::string(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(SHA256, PiecewiseUpdatesMatchSha256sumAndOpenssl) {
  // Padding needs 9 bytes (0x80 and a 64-bit length), so 55 is the longest message that fits one
  // 64-byte block and 56 needs a second. 119 and 120 are the same edge one block later.
  for (size_t n : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 1000u, 70000u}) {
    const std::string bytes = RandomBytes(n, static_cast<unsigned>(n) + 100);
    LSHA256 ctx;
    ctx.Init();
    // Piece sizes run 1, 4, 13, 40, 24, 73 and so on, so pieces start and end at varied places
    // within a block. The + 1 keeps the step from becoming 0, which would loop forever.
    for (size_t off = 0, step = 1; off < n; off += step, step = step * 3 % 97 + 1)
      ASSERT_TRUE(ctx.Update(bytes.data() + off, std::min(step, n - off)));
    uint32_t words[8];
    ASSERT_TRUE(ctx.Finish(words, sizeof words));
    char hex[65];
    WordsToHex(hex, words, sizeof words);
    const std::string expect = Sha256(bytes);
    EXPECT_EQ(hex, expect) << n;
    EXPECT_EQ(pwtest::RunProgram({"sha256sum"}, nullptr, bytes).substr(0, 64), expect) << n;
    // With -r openssl prints the digest first, as sha256sum does, so the first 64 characters are
    // the digest in both.
    EXPECT_EQ(pwtest::RunProgram({"openssl", "dgst", "-sha256", "-r"}, nullptr, bytes).substr(0, 64), expect) << n;
  }
}

TEST(SHA256, FinishOnceRefuseLaterUpdatesAndOverlongMessages) {
  LSHA256 ctx;
  ctx.Init();
  ctx.Update("abc", 3);
  uint32_t a[8], b[8], small[4];
  // A buffer of 16 bytes is refused without ending the computation: the next Finish still gives
  // the right digest.
  EXPECT_FALSE(ctx.Finish(small, sizeof small));
  ASSERT_TRUE(ctx.Finish(a, sizeof a));
  // The refused update leaves the finished digest alone, so a second Finish returns the same
  // words.
  EXPECT_FALSE(ctx.Update("d", 1));
  ASSERT_TRUE(ctx.Finish(b, sizeof b));
  EXPECT_EQ(0, std::memcmp(a, b, sizeof a));
  EXPECT_EQ(a[0], 0xba7816bfu);

  ctx.Init();
  ctx.nLengthHigh = 0x1FFFFFFF;  // 2^61 - 1 bytes so far
  ctx.nLengthLow = 0xFFFFFFFF;
  // One more byte would make 2^61 bytes, or 2^64 bits, which the 64-bit length field cannot hold.
  // The failure sticks, so Finish refuses too.
  EXPECT_FALSE(ctx.Update("x", 1));
  EXPECT_TRUE(ctx.bFailed);
  EXPECT_FALSE(ctx.Finish(a, sizeof a));
}

TEST(SHA256, WordsToHexPrintsWholeWords) {
  const uint32_t words[2] = {0x0123abcd, 0xff};
  char out[20] = "untouched";
  // The size is in bytes, not words: 8 prints both words, each padded to 8 digits.
  WordsToHex(out, words, 8);
  EXPECT_STREQ(out, "0123abcd000000ff");
  // 3 bytes are no whole number of words, so the output becomes empty instead of keeping its old
  // text.
  WordsToHex(out, words, 3);
  EXPECT_STREQ(out, "");
}

TEST(SHA256, BytesToHexPrintsEachByte) {
  const unsigned char bytes[3] = {0x00, 0xa5, 0x1f};
  char out[20] = "untouched";
  BytesToHex(out, bytes, 3);
  EXPECT_STREQ(out, "00a51f");
  BytesToHex(out, bytes, 0);
  EXPECT_STREQ(out, "");
}

// ---- URL coding ----

TEST(URLCoding, DecodeCases) {
  // consumed counts characters of the source, not of the result. "k=v%26w&x" gives 7: the escape
  // counts as three, its decoded & does not stop the reading, and the plain & that does is not
  // counted.
  const struct {
    const char* text;
    const char* stops;  // null: AppendURLDecoded
    const char* expect;
    uint64_t consumed;
  } cases[] = {
      {"a+b%41%00c", nullptr, "a bAc", 10},
      {"ab%", nullptr, "ab", 3},
      {"ab%4", nullptr, "ab", 4},
      {"%zz%e9", nullptr, "\xe9", 6},  // a non-digit counts as 0, so %zz gives a NUL (dropped)
      {"k=v%26w&x", "&", "k=v&w", 7},
      {"&x", "&", "", 0},
      {"name=a+b;rest", "&;", "name=a b", 8},
      {"", "&", "", 0},
  };
  for (const auto& c : cases) {
    // The prefix must survive, since decoding appends.
    LString out("pre:");
    uint64_t n = c.stops ? URLDecodeUntilAny(out, c.text, c.stops) : AppendURLDecoded(out, c.text);
    EXPECT_EQ(std::string(out.c_str()), std::string("pre:") + c.expect) << c.text;
    EXPECT_EQ(n, c.consumed) << c.text;
  }
  LString out;
  // The 3 leaves the caller at the '=', which it must step over itself.
  EXPECT_EQ(URLDecodeUntil(out, "key=value", '='), 3u);
  EXPECT_STREQ(out.c_str(), "key");
}

TEST(URLCoding, EncodeKeepsUnreservedCharacters) {
  LString out;
  // A space becomes %20 and a plus sign %2B. Since the decoder reads '+' as a space, a plus left
  // as it is would not survive the way back.
  for (char c : std::string("aZ09-._~! /&+\xe9")) AppendURLEncodedChar(out, c);
  EXPECT_STREQ(out.c_str(), "aZ09-._~!%20%2F%26%2B%E9");
  LString back;
  AppendURLDecoded(back, out.c_str());
  EXPECT_STREQ(back.c_str(), "aZ09-._~! /&+\xe9");
}

TEST(Random, SeedRandomSetsTheFlag) {
  SeedRandom();
  EXPECT_TRUE(g_bRandomSeeded);
}

}  // namespace
