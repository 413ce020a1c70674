// Base64, SHA-256, percent encoding and the seeding of the random
// generator (LCodecs.h).
#include "foundation/LCodecs.h"

#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "foundation/LFormat.h"

// ---- Base64 ----

namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// A full line takes 19 groups of 3 bytes, so 57 bytes of input.
constexpr uint64_t kGroupsPerLine = 19;  // 76 characters

// Gives -1 for whatever is outside the alphabet, '=' and line breaks included, which Base64Decode
// skips.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Encodes n bytes, handing each output character to put().
template <class Put>
void EncodeBase64(const uint8_t* p, uint64_t n, uint32_t flags, Put put) {
  // v holds 24 bits and the first character comes from the top six, so a short group is simply cut
  // after its first characters.
  auto group = [&](uint32_t v, int chars) {
    for (int i = 0; i < chars; ++i) put(kBase64Alphabet[(v >> (18 - 6 * i)) & 63]);
  };
  const uint64_t groups = n / 3;
  const uint64_t fullLines = groups / kGroupsPerLine;
  // The pass after the last full line takes the groups left over, perhaps none. A full line gets
  // its CR LF even when nothing follows: 57 bytes give 76 characters and a line end.
  for (uint64_t line = 0; line <= fullLines; ++line) {
    const uint64_t count = line < fullLines ? kGroupsPerLine : groups % kGroupsPerLine;
    for (uint64_t g = 0; g < count; ++g, p += 3)
      group(static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2], 4);
    if (line < fullLines && !(flags & kBase64NoLineBreaks)) {
      put('\r');
      put('\n');
    }
  }
  const uint64_t rest = n % 3;
  if (rest == 0) return;
  // One left-over byte gives two characters and two bytes give three, the missing bits being zero.
  // The single byte 0x4D becomes "TQ", then "==" unless padding is off.
  uint32_t v = static_cast<uint32_t>(p[0]) << 16;
  if (rest == 2) v |= static_cast<uint32_t>(p[1]) << 8;
  group(v, static_cast<int>(rest) + 1);
  if (!(flags & kBase64NoPadding))
    for (uint64_t i = rest + 1; i < 4; ++i) put('=');
}

}  // namespace

// An upper bound for reserving room, not the exact length. For 57 bytes with line breaks it gives
// 76 + 2 + 2 = 80, while EncodeBase64 puts 78. Without padding it still rounds up to whole groups
// of four.
uint64_t Base64EncodedLength(uint64_t n, uint32_t flags) {
  uint64_t b = n / 3 * 4 + n % 3 * 4 / 3;
  if (!(flags & kBase64NoPadding)) b += n % 3;
  const uint64_t d = (b + 3) / 4 * 4;
  if (flags & kBase64NoLineBreaks) return d;
  return d + 2 * (b / 76) + 2;
}

// The old content of out is dropped first, so null bytes leave it empty. The extra one in the
// bound is for the closing NUL.
void Base64EncodeToString(const void* bytes, uint64_t n, LString& out, uint32_t flags) {
  out.Clear();
  if (!bytes) return;
  const uint64_t bound = Base64EncodedLength(n, flags) + 1;
  out.Reserve(bound > kShortTextSize ? bound : kShortTextSize);
  EncodeBase64(static_cast<const uint8_t*>(bytes), n, flags, [&out](char c) { out.BoundedAppendByte(c); });
  out.BoundedEnd();
}

// Text that does not fit is cut at kShortTextSize - 1 characters, perhaps inside a group, and is
// still closed with a NUL.
void Base64EncodeFixed(const void* bytes, uint64_t n, char out[kShortTextSize], uint32_t flags) {
  out[0] = '\0';
  if (!bytes || Base64EncodedLength(n, flags) == 0) return;
  LFormatBuffer sink{out, 0, kShortTextSize - 1};
  EncodeBase64(static_cast<const uint8_t*>(bytes), n, flags, [&sink](char c) {
    if (sink.nLength < sink.nCapacity) sink.pBuffer[sink.nLength++] = c;
  });
  out[sink.nLength] = '\0';
}

uint64_t Base64Decode(const char* text, uint64_t length, LDataBuffer& out) {
  out.nSize = 0;
  if (!text || length == 0) return 0;
  // Room for three bytes per group of four characters, a started group counted as whole; skipped
  // characters only make the result shorter.
  uint8_t* dst = out.Allocate((length + 3) / 4 * 3);
  if (!dst) return 0;
  uint64_t written = 0;
  uint32_t bits = 0;
  int chars = 0;
  auto flush = [&]() {
    // Moves the gathered bits to the top of a 24-bit group and writes the whole bytes only. Four
    // characters give 3 bytes, three give 2, two give 1 and a single one gives none. For "TQ", 19
    // and 16 make 0x4D0, shifted by 12 to 0x4D0000, so 0x4D is written.
    const int nbits = chars * 6;
    const uint32_t v = bits << (24 - nbits);
    for (int i = 0; i < nbits / 8; ++i) dst[written++] = static_cast<uint8_t>(v >> (16 - 8 * i));
    bits = 0;
    chars = 0;
  };
  for (uint64_t i = 0; i < length; ++i) {
    const char c = text[i];
    // A NUL ends the text only between groups; inside one it is skipped like other characters
    // outside the alphabet.
    if (c == '\0' && chars == 0) break;
    const int v = Base64Value(c);
    if (v < 0) continue;
    bits = bits << 6 | static_cast<uint32_t>(v);
    if (++chars == 4) flush();
  }
  // Unpadded text, or text whose '=' signs were skipped, leaves its last short group here.
  if (chars) flush();
  out.nSize = written;
  return written;
}

// ---- SHA-256 ----

namespace {

constexpr uint32_t kSHA256RoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr uint32_t kSHA256InitialState[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                             0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// In bytes: 2^61 bytes are 2^64 bits, and Finish needs the bit count to fit in 64 bits.
constexpr uint64_t kSHA256LengthLimit = uint64_t{1} << 61;

// n must be 1 to 31, since 0 would shift by the full 32 bits, which C++ leaves undefined. The
// calls here use 2 to 25.
inline uint32_t Rotr(uint32_t x, int n) { return x >> n | x << (32 - n); }

// Mixes one block of exactly 64 bytes into the state. The words are put together byte by byte in
// big-endian order, so the block needs no alignment and the machine's byte order does not matter.
void Transform(uint32_t state[8], const uint32_t k[64], const uint8_t* block) {
  uint32_t w[64];
  for (int i = 0; i < 16; ++i)
    w[i] = static_cast<uint32_t>(block[4 * i]) << 24 | static_cast<uint32_t>(block[4 * i + 1]) << 16 |
           static_cast<uint32_t>(block[4 * i + 2]) << 8 | block[4 * i + 3];
  for (int i = 16; i < 64; ++i) {
    const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
  for (int i = 0; i < 64; ++i) {
    const uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
    const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    // The variables move down one place, last first, so that each is copied before it is
    // overwritten; e needs the old d.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // Adding to the state from before the block, rather than replacing it, chains the blocks
  // together.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  state[5] += f;
  state[6] += g;
  state[7] += h;
}

}  // namespace

// Also makes an object that has finished or failed ready for a new message.
void LSHA256::Init() {
  std::memcpy(arrState, kSHA256InitialState, sizeof arrState);
  pRoundConstants = kSHA256RoundConstants;
  nLengthLow = nLengthHigh = 0;
  std::memset(arrBlock, 0, sizeof arrBlock);
  nBlockBytes = 0;
  bFinished = bFailed = false;
}

// Takes the message in pieces of whatever size; how it is split does not change the digest. A
// failure lasts until Init, and Finish then fails as well.
bool LSHA256::Update(const void* bytes, uint64_t length) {
  if (bFinished || bFailed) return false;
  const uint64_t total = static_cast<uint64_t>(nLengthHigh) << 32 | nLengthLow;
  // The total stays below the limit, so the subtraction cannot wrap, whereas adding a huge length
  // to the total could.
  if (length >= kSHA256LengthLimit - total) {
    bFailed = true;
    return false;
  }
  nLengthLow = static_cast<uint32_t>(total + length);
  nLengthHigh = static_cast<uint32_t>((total + length) >> 32);
  const auto* p = static_cast<const uint8_t*>(bytes);
  // Tops up the block begun by an earlier call. With 60 bytes held and 10 given, 4 complete the
  // block and 6 are kept below.
  if (nBlockBytes) {
    const uint64_t take = length < 64 - nBlockBytes ? length : 64 - nBlockBytes;
    std::memcpy(arrBlock + nBlockBytes, p, take);
    nBlockBytes += take;
    p += take;
    length -= take;
    if (nBlockBytes < 64) return true;
    Transform(arrState, pRoundConstants, arrBlock);
    nBlockBytes = 0;
  }
  for (; length >= 64; p += 64, length -= 64) Transform(arrState, pRoundConstants, p);
  if (length) std::memcpy(arrBlock, p, length);
  // Fewer than 64 bytes are held between calls, so Finish has room for its 0x80 byte.
  nBlockBytes = length;
  return true;
}

// outSize counts bytes, not words. The padding is added once only, so a repeated call gives the
// same digest.
bool LSHA256::Finish(uint32_t* out, uint64_t outSize) {
  if (outSize < 32 || bFailed) return false;
  if (!bFinished) {
    const uint64_t bits = (static_cast<uint64_t>(nLengthHigh) << 32 | nLengthLow) * 8;
    arrBlock[nBlockBytes++] = 0x80;
    // The bit count needs the last 8 bytes of a block. A 55-byte message fills 56 with its 0x80
    // and ends in one block; a 56-byte one needs a second.
    if (nBlockBytes > 56) {
      std::memset(arrBlock + nBlockBytes, 0, 64 - nBlockBytes);
      Transform(arrState, pRoundConstants, arrBlock);
      nBlockBytes = 0;
    }
    std::memset(arrBlock + nBlockBytes, 0, 56 - nBlockBytes);
    for (int i = 0; i < 8; ++i) arrBlock[56 + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    Transform(arrState, pRoundConstants, arrBlock);
    nBlockBytes = 0;
    bFinished = true;
  }
  std::memcpy(out, arrState, sizeof arrState);
  return true;
}

// Writes the highest digit of each word first, whatever the machine's byte order. out needs 2 *
// byteCount + 1 characters, so 65 for a digest; bytes beyond the last whole word are not written.
void WordsToHex(char* out, const uint32_t* words, uint64_t byteCount) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (uint64_t w = 0; w < byteCount / 4; ++w)
    for (int i = 0; i < 8; ++i) *out++ = kDigits[(words[w] >> (28 - 4 * i)) & 15];
  *out = '\0';
}

// out needs 2 * count + 1 characters; a count of 0 gives an empty string.
void BytesToHex(char* out, const unsigned char* bytes, uint64_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (uint64_t i = 0; i < count; ++i) {
    *out++ = kDigits[bytes[i] >> 4];
    *out++ = kDigits[bytes[i] & 15];
  }
  *out = '\0';
}

// The context must come from Init, as it is not reset here, and bytes fed to it earlier count too.
// Update's result can be ignored because its length failure makes Finish fail, which leaves out
// empty.
void SHA256Hex(LSHA256* context, const void* bytes, uint64_t length, char* out) {
  uint32_t digest[8];
  context->Update(bytes, length);
  if (!context->Finish(digest, sizeof digest)) {
    out[0] = '\0';
    return;
  }
  WordsToHex(out, digest, sizeof digest);
}

// ---- URL coding ----

namespace {

// Decodes from text until its end or a character of stops (none when null);
// returns the index where decoding stopped.
uint64_t DecodeURL(LString& out, const char* text, const char* stops) {
  uint64_t i = 0;
  while (text[i] && !(stops && std::strchr(stops, text[i]))) {
    char c = text[i];
    if (c == '+') {
      c = ' ';
      ++i;
    } else if (c == '%') {
      // A cut-off escape ends the text: nothing more is appended.
      if (!text[i + 1] || !text[i + 2]) {
        // Steps over what there is of the escape, so the index returned is that of the closing
        // NUL.
        i += text[i + 1] ? 2 : 1;
        break;
      }
      const int hi = HexDigitValue(text[i + 1]), lo = HexDigitValue(text[i + 2]);
      // A character that is not a hexadecimal digit counts as 0, so "%4G" gives 0x40, '@'.
      c = static_cast<char>((hi < 0 ? 0 : hi) << 4 | (lo < 0 ? 0 : lo));
      i += 3;
      // "%00" is dropped, since a NUL would end the text early for those who read it as a C
      // string.
      if (c == '\0') continue;
    } else {
      ++i;
    }
    out.BoundedAppendByte(c);
  }
  out.BoundedEnd();
  return i;
}

}  // namespace

uint64_t AppendURLDecoded(LString& out, const char* text) { return DecodeURL(out, text, nullptr); }

uint64_t URLDecodeUntil(LString& out, const char* text, char stop) {
  // A NUL as stop makes an empty set, so decoding runs to the end of the text.
  const char stops[2] = {stop, '\0'};
  return DecodeURL(out, text, stops);
}

uint64_t URLDecodeUntilAny(LString& out, const char* text, const char* stops) {
  return DecodeURL(out, text, stops ? stops : "");
}

void AppendURLEncodedChar(LString& out, char c) {
  const auto u = static_cast<unsigned char>(c);
  // strchr also finds the closing NUL of its string, hence the check that keeps a NUL from passing
  // as plain. A blank becomes "%20" and '+' becomes "%2B", which DecodeURL would otherwise turn
  // into a blank.
  const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                     (c != '\0' && std::strchr("-._~!", c));
  if (plain) {
    out.BoundedAppendByte(c);
  } else {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const char encoded[3] = {'%', kDigits[u >> 4], kDigits[u & 15]};
    out.BoundedAppend(encoded, 3);
  }
  out.BoundedEnd();
}

// ---- Random ----

std::atomic<bool> g_bRandomSeeded{false};

void SeedRandom() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  const auto seconds = static_cast<uint32_t>(tv.tv_sec);
  // The cast keeps the low 32 bits of the milliseconds, the part that changes fastest, so starts
  // within one second get different seeds.
  const uint32_t millis = static_cast<uint32_t>(tv.tv_sec * 1000 + tv.tv_usec / 1000);
  std::srand(static_cast<uint32_t>(getpid()) ^ seconds ^ millis);
  // Set after srand, so code that sees the flag true finds the generator seeded.
  g_bRandomSeeded = true;
}
