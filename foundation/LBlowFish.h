// The Blowfish block cipher (16 rounds, P-array of 18 words, four S-boxes of
// 256 words, the initial tables made of the hexadecimal digits of pi), used in
// ECB mode for every enciphered value the program stores: protected database
// fields, secure account variables and protected preference values.
//
// Byte order: Encrypt and Decrypt take each 8-byte block as two 32-bit words
// in little-endian byte order (bytes 0-3 the left word, bytes 4-7 the right
// word). Published test vectors are written in big-endian order, so they
// match only after each 4-byte half of the input and the output is
// byte-reversed. Every value already stored depends on this order.
#pragma once

#include <cstdint>

extern const uint32_t kBlowFishInitialP[18];
extern const uint32_t kBlowFishInitialS[4][256];

class LBlowFish {
 public:
  uint32_t arrP[18];
  uint32_t arrS[4][256];

  // A never-keyed object holds the initial tables (as if keyed with nothing).
  LBlowFish();

  // Runs the key schedule over the bytes of a NUL-terminated key, cycled
  // over the 18 P entries. An empty (or null) key returns at once and leaves
  // the object as it was.
  void SetKey(const char* key);

  // One block as two 32-bit words.
  void EncryptBlock(uint32_t* left, uint32_t* right) const;
  void DecryptBlock(uint32_t* left, uint32_t* right) const;

  // In place, block by block (ECB), little-endian words. The length should be
  // a multiple of 8 (callers pad with zero bytes); bytes of a last partial
  // block are left as they are.
  void Encrypt(void* buffer, uint64_t length) const;
  void Decrypt(void* buffer, uint64_t length) const;

 private:
  uint32_t F(uint32_t x) const;
};

// The built-in keys, fixed when the program is built: the record key of the
// protected database fields (13 letters) and the settings key of protected
// preference values (14 lower-case letters and 3 digits). Data stored by one
// build is readable only by builds with the same keys.
const char* GetBuiltInRecordKey();
const char* GetBuiltInSettingsKey();
