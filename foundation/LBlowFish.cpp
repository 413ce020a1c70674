// The Blowfish cipher in ECB mode for the values the program stores
// enciphered (LBlowFish.h).
#include "foundation/LBlowFish.h"

#include <cstring>

#include "LBuildSettings.h"

namespace {

uint32_t LoadLittleEndian(const uint8_t* p) {
  // Each byte is widened before its shift, because a byte of 128 or more shifted by 24 as a plain
  // int would reach the sign bit.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void StoreLittleEndian(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// Runs op over every whole 8-byte block as two little-endian words.
template <class Op>
void ForEachBlock(void* buffer, uint64_t length, Op op) {
  auto* p = static_cast<uint8_t*>(buffer);
  for (uint64_t off = 0; off + 8 <= length; off += 8) {
    uint32_t l = LoadLittleEndian(p + off), r = LoadLittleEndian(p + off + 4);
    op(&l, &r);
    StoreLittleEndian(p + off, l);
    StoreLittleEndian(p + off + 4, r);
  }
}

}  // namespace

LBlowFish::LBlowFish() {
  std::memcpy(arrP, kBlowFishInitialP, sizeof arrP);
  std::memcpy(arrS, kBlowFishInitialS, sizeof arrS);
}

// The top byte of x indexes the first box and the lowest byte the last; the additions wrap modulo
// 2^32.
uint32_t LBlowFish::F(uint32_t x) const {
  return ((arrS[0][x >> 24] + arrS[1][(x >> 16) & 255]) ^ arrS[2][(x >> 8) & 255]) + arrS[3][x & 255];
}

void LBlowFish::SetKey(const char* key) {
  const size_t n = key ? std::strlen(key) : 0;
  if (n == 0) return;
  // Starting again from the initial tables makes the result depend on this key alone, not on one
  // set before.
  std::memcpy(arrP, kBlowFishInitialP, sizeof arrP);
  std::memcpy(arrS, kBlowFishInitialS, sizeof arrS);
  size_t k = 0;
  for (uint32_t& p : arrP) {
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) {
      // The cast keeps a char above 127 from sign-extending over the bytes already gathered. k
      // runs on from word to word: "abc" gives "abca", then "bcab".
      word = word << 8 | static_cast<uint8_t>(key[k]);
      k = (k + 1) % n;
    }
    p ^= word;
  }
  uint32_t left = 0, right = 0;
  for (int i = 0; i < 18; i += 2) {
    // Each result is the next input, and each call uses the entries replaced so far, so the order
    // of these two loops is part of the cipher.
    EncryptBlock(&left, &right);
    arrP[i] = left;
    arrP[i + 1] = right;
  }
  for (auto& box : arrS) {
    for (int i = 0; i < 256; i += 2) {
      EncryptBlock(&left, &right);
      box[i] = left;
      box[i + 1] = right;
    }
  }
}

void LBlowFish::EncryptBlock(uint32_t* left, uint32_t* right) const {
  uint32_t l = *left ^ arrP[0];
  uint32_t r = *right;
  // Two rounds a pass, with the halves changing roles instead of being swapped. The passes use
  // arrP[1] to arrP[16].
  for (int i = 1; i < 16; i += 2) {
    r ^= F(l) ^ arrP[i];
    l ^= F(r) ^ arrP[i + 1];
  }
  *left = r ^ arrP[17];
  *right = l;
}

void LBlowFish::DecryptBlock(uint32_t* left, uint32_t* right) const {
  uint32_t l = *left ^ arrP[17];
  uint32_t r = *right;
  // The same rounds with arrP taken backwards; EncryptBlock stores its halves crossed, which lets
  // this undo it.
  for (int i = 16; i > 0; i -= 2) {
    r ^= F(l) ^ arrP[i];
    l ^= F(r) ^ arrP[i - 1];
  }
  *left = r ^ arrP[0];
  *right = l;
}

void LBlowFish::Encrypt(void* buffer, uint64_t length) const {
  ForEachBlock(buffer, length, [this](uint32_t* l, uint32_t* r) { EncryptBlock(l, r); });
}

void LBlowFish::Decrypt(void* buffer, uint64_t length) const {
  ForEachBlock(buffer, length, [this](uint32_t* l, uint32_t* r) { DecryptBlock(l, r); });
}

const char* GetBuiltInRecordKey() { return PW_RECORD_KEY; }
const char* GetBuiltInSettingsKey() { return PW_SETTINGS_KEY; }
