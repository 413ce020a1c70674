// Byte codecs: base64 (RFC 4648 alphabet, 76-character lines ended by CR LF),
// SHA-256 (FIPS 180-4), percent (URL) decoding and encoding, and the one-time
// seeding of the C library's random generator.
#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/LContainers.h"
#include "foundation/LString.h"

// ---- Base64 ----

enum : uint32_t {
  kBase64NoPadding = 1,     // no '=' after a partial group
  kBase64NoLineBreaks = 2,  // no CR LF after each 76-character line
};

// An upper bound of the encoded length of n bytes (0 only for n = 0 with
// both flags set).
uint64_t Base64EncodedLength(uint64_t n, uint32_t flags);

// Replaces the heap string by the encoding of the bytes. Null bytes leave it
// empty (its buffer kept).
void Base64EncodeToString(const void* bytes, uint64_t n, LString& out, uint32_t flags);

// The encoding into a 260-byte buffer, cut at 259 characters.
void Base64EncodeFixed(const void* bytes, uint64_t n, char out[kShortTextSize], uint32_t flags);

// Decodes into the buffer and returns the number of bytes (also stored as
// the buffer's size). Characters outside the alphabet ('=', line breaks,
// blanks) are skipped; a NUL where a new group would start ends the text.
// 0 for a null or empty text or when the memory is refused.
uint64_t Base64Decode(const char* text, uint64_t length, LDataBuffer& out);

// ---- SHA-256 ----

struct LSHA256 {
  uint32_t arrState[8];
  const uint32_t* pRoundConstants;
  uint32_t nLengthLow;   // message length in bytes, low half
  uint32_t nLengthHigh;  // and high half
  uint8_t arrBlock[64];  // the block being filled
  uint64_t nBlockBytes;
  bool bFinished;
  bool bFailed;  // the message reached 2^61 bytes

  void Init();
  // Adds bytes; false (and nothing added) once finished or failed.
  bool Update(const void* bytes, uint64_t length);
  // Pads once and copies the eight state words (host order) to out. False
  // when outSize is below 32 bytes or the context failed. A second call
  // gives the same words.
  bool Finish(uint32_t* out, uint64_t outSize);
};

// Update with the bytes, Finish, and the digest as 64 lower-case hexadecimal
// digits and a NUL into out (at least 65 bytes). The context must have been
// initialised.
void SHA256Hex(LSHA256* context, const void* bytes, uint64_t length, char* out);

// Each 32-bit word as eight lower-case hexadecimal digits, most significant
// first, then a NUL; nothing when byteCount is below 4.
void WordsToHex(char* out, const uint32_t* words, uint64_t byteCount);
// Each byte as two lower-case hexadecimal digits, then a NUL (out holds
// 2 * count + 1 bytes).
void BytesToHex(char* out, const unsigned char* bytes, uint64_t count);

// ---- URL coding ----

// Appends the percent-decoded text ('+' a blank, "%XX" a byte, a decoded
// NUL dropped); returns the number of characters consumed. A '%' without two
// following characters stops decoding there.
uint64_t AppendURLDecoded(LString& out, const char* text);
// The same up to the stop character (not consumed); returns its index.
uint64_t URLDecodeUntil(LString& out, const char* text, char stop);
// The same up to any character of the set; returns where decoding stopped.
uint64_t URLDecodeUntilAny(LString& out, const char* text, const char* stops);
// Appends the character, as "%XX" (upper case) unless it is a letter, a
// digit or one of - . _ ~ !
void AppendURLEncodedChar(LString& out, char c);

// ---- Random ----

// Set once the C library's generator has been seeded; never cleared.
extern std::atomic<bool> g_bRandomSeeded;
// Seeds rand() from the process id and the clock and sets g_bRandomSeeded.
// Callers seed only when the flag is not yet set.
void SeedRandom();
