// The Blowfish cipher against published vectors and the openssl tool, and
// the program's built-in keys.
#include "foundation/LBlowFish.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <random>
#include <string>

#include "testsupport/TestHome.h"

namespace {

std::string FromHex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return out;
}

std::string ToHex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Reverses the bytes of every 4-byte word: turns the published (big-endian)
// block layout into the stored (little-endian) one and back.
std::string SwapWords(std::string bytes) {
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
    std::swap(bytes[i], bytes[i + 3]);
    std::swap(bytes[i + 1], bytes[i + 2]);
  }
  return bytes;
}

// Published vectors of the algorithm (keys without zero bytes, since keys are
// NUL-terminated texts), written as big-endian blocks.
const struct {
  const char *key, *plain, *cipher;
} kVectors[] = {
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    // The designer's text-key vector: key "abcdefghijklmnopqrstuvwxyz", "BLOWFISH".
    {"6162636465666768696A6B6C6D6E6F707172737475767778797A", "424C4F5746495348", "324ED0FEF413A203"},
};

TEST(LBlowFish, PublishedVectorsOnBlockWords) {
  for (const auto& v : kVectors) {
    LBlowFish bf;
    bf.SetKey(FromHex(v.key).c_str());
    const uint64_t plain = std::stoull(v.plain, nullptr, 16);
    uint32_t l = static_cast<uint32_t>(plain >> 32), r = static_cast<uint32_t>(plain);
    bf.EncryptBlock(&l, &r);
    EXPECT_EQ((uint64_t{l} << 32 | r), std::stoull(v.cipher, nullptr, 16)) << v.key;
    bf.DecryptBlock(&l, &r);
    EXPECT_EQ((uint64_t{l} << 32 | r), plain) << v.key;
  }
}

// Buffers are read as little-endian words: bytes 01 02 03 04 enter the rounds
// as the left word 0x04030201. A published vector therefore holds only with
// each 4-byte half of input and output byte-reversed.
TEST(LBlowFish, BuffersUseLittleEndianWords) {
  for (const auto& v : kVectors) {
    LBlowFish bf;
    bf.SetKey(FromHex(v.key).c_str());
    std::string block = SwapWords(FromHex(v.plain));
    bf.Encrypt(block.data(), block.size());
    EXPECT_EQ(ToHex(SwapWords(block)), v.cipher) << v.key;
    bf.Decrypt(block.data(), block.size());
    EXPECT_EQ(ToHex(SwapWords(block)), v.plain);
  }
  LBlowFish bf;
  bf.SetKey("key");
  uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  uint32_t l = 0x04030201, r = 0x08070605;
  bf.Encrypt(bytes, 8);
  bf.EncryptBlock(&l, &r);
  EXPECT_EQ(bytes[0], l & 0xFF);
  EXPECT_EQ(bytes[3], l >> 24);
  EXPECT_EQ(bytes[4], r & 0xFF);
}

// openssl's Blowfish (legacy provider) uses the published big-endian layout
// and zero-pads a key to 16 bytes; a 16-byte key is taken as it is.
TEST(LBlowFish, MatchesOpensslEcbAfterWordSwap) {
  std::mt19937 gen(42);
  for (int round = 0; round < 4; ++round) {
    std::string key(16, 'a');
    for (auto& c : key) c = static_cast<char>(1 + gen() % 255);
    std::string data(64, '\0');
    for (auto& c : data) c = static_cast<char>(gen() & 0xFF);
    int status = -1;
    const std::string theirs = pwtest::RunProgram(
        {"openssl", "enc", "-bf-ecb", "-provider", "legacy", "-provider", "default", "-nopad", "-K", ToHex(key)},
        &status, SwapWords(data));
    ASSERT_EQ(status, 0) << "openssl enc -bf-ecb failed";
    LBlowFish bf;
    bf.SetKey(key.c_str());
    std::string ours = data;
    bf.Encrypt(ours.data(), ours.size());
    EXPECT_EQ(ToHex(SwapWords(ours)), ToHex(theirs));
  }
}

TEST(LBlowFish, EcbRoundTripAndCycledKeys) {
  LBlowFish bf;
  bf.SetKey("secret");
  char data[24] = "same8bytsame8bytlast";
  std::memcpy(data + 8, data, 8);
  char original[24];
  std::memcpy(original, data, sizeof data);
  bf.Encrypt(data, sizeof data);
  EXPECT_EQ(0, std::memcmp(data, data + 8, 8));  // equal blocks stay equal
  EXPECT_NE(0, std::memcmp(data, original, 8));
  bf.Decrypt(data, sizeof data);
  EXPECT_EQ(0, std::memcmp(data, original, sizeof data));

  LBlowFish one, four;
  one.SetKey("k");
  four.SetKey("kkkk");
  EXPECT_EQ(0, std::memcmp(&one, &four, sizeof one));
}

TEST(LBlowFish, EmptyKeyKeepsThePreviousKeyAndPartialBlocksAreLeftAlone) {
  LBlowFish a, b;
  a.SetKey("first");
  b.SetKey("first");
  b.SetKey("");
  b.SetKey(nullptr);
  EXPECT_EQ(0, std::memcmp(&a, &b, sizeof a));

  char data[11] = "0123456789";
  a.Encrypt(data, 10);
  EXPECT_EQ(std::string(data + 8, 2), "89");
}

TEST(LBlowFish, BuiltInKeysHaveTheirForms) {
  const std::string record = GetBuiltInRecordKey(), settings = GetBuiltInSettingsKey();
  ASSERT_EQ(record.size(), 13u);
  for (char c : record) EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(c)));
  ASSERT_EQ(settings.size(), 17u);
  for (size_t i = 0; i < 14; ++i) EXPECT_TRUE(std::islower(static_cast<unsigned char>(settings[i])));
  for (size_t i = 14; i < 17; ++i) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(settings[i])));
}

}  // namespace
