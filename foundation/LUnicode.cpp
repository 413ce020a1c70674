// Conversions between UTF-8, UTF-16 and UTF-32, and from Windows-1252
// (LUnicode.h).
#include "foundation/LUnicode.h"

#include <cstring>
#include <vector>

namespace {

bool IsSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
bool IsHighSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// A code point that no Unicode form may carry becomes the replacement
// character; *invalid is set when that happened.
uint32_t CheckedCodePoint(uint32_t c, bool* invalid) {
  if (c > 0x10FFFF || IsSurrogate(c)) {
    *invalid = true;
    return kReplacementChar;
  }
  return c;
}

// Length of the UTF-8 sequence a lead byte announces.
int SequenceLength(unsigned char lead) {
  // Covers ASCII and stray continuation bytes 0x80 to 0xBF alike; IsLegalUTF8 then turns the stray
  // ones down as leads, so callers need both checks.
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF8) return 4;
  // Lengths 5 and 6 exist only in the old form of UTF-8. They are answered as such so that
  // IsLegalUTF8 refuses them by length.
  if (lead < 0xFC) return 5;
  return 6;
}

// Code points of the bytes 0x80 to 0x9F in Windows-1252; 0 where the code
// page has no character.
constexpr uint16_t kWindows1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                           0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

size_t Length16(const uint16_t* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

}  // namespace

// Expects the length that SequenceLength gives for the lead byte. The caller ensures that many
// bytes may be read, or that a NUL comes before the end of them.
bool IsLegalUTF8(const unsigned char* lead, int length) {
  if (length < 1 || length > 4) return false;
  const unsigned char first = lead[0];
  // Continuation bytes cannot lead, 0xC0 and 0xC1 could only spell ASCII in two bytes, and leads
  // above 0xF4 lie beyond U+10FFFF.
  if ((first >= 0x80 && first < 0xC2) || first > 0xF4) return false;
  // The continuation bytes are checked in order, so a NUL ends the check
  // before anything behind it is read.
  for (int i = 1; i < length; ++i) {
    const unsigned char b = lead[i];
    if (b < 0x80 || b > 0xBF) return false;
    if (i == 1) {
      if (first == 0xE0 && b < 0xA0) return false;  // overlong
      if (first == 0xED && b > 0x9F) return false;  // surrogate
      if (first == 0xF0 && b < 0x90) return false;  // overlong
      if (first == 0xF4 && b > 0x8F) return false;  // beyond U+10FFFF
    }
  }
  return true;
}

// Writes no terminator and does not check the code, so callers pass values up to U+10FFFF that are
// no surrogates. For example 0x20AC takes the three-byte branch and gives E2 82 AC.
int EncodeUTF8(uint32_t code, char out[4]) {
  if (code < 0x80) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = static_cast<char>(0xC0 | (code >> 6));
    out[1] = static_cast<char>(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (code >> 12));
    out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (code & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (code >> 18));
  out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (code & 0x3F));
  return 4;
}

// The text needs no terminator, and NUL bytes inside it count as valid characters.
bool IsValidUTF8(const char* text, size_t length) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  for (size_t i = 0; i < length;) {
    const int sequence = SequenceLength(p[i]);
    // The length test must come first: it keeps IsLegalUTF8 from reading past the end when the
    // last sequence is cut off.
    if (static_cast<size_t>(sequence) > length - i || !IsLegalUTF8(p + i, sequence)) return false;
    i += static_cast<size_t>(sequence);
  }
  return true;
}

// Answers how many bytes at the end belong to a character still incomplete, so that a caller can
// hold them back. A text ending in E2 82 gives 2, since E2 announces three bytes; one ending in E2
// 82 AC gives 0.
size_t CutUTF8TailLength(const char* text, size_t length) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  // The last lead byte among the last three bytes, and whether its
  // sequence runs past the end.
  for (size_t back = 1; back <= 3 && back <= length; ++back) {
    const unsigned char c = p[length - back];
    if (c < 0x80) return 0;
    if (c < 0xC0) continue;
    return static_cast<size_t>(SequenceLength(c)) > back ? back : 0;
  }
  return 0;
}

// Capacity counts code points including the terminator. Conversion stops at the first illegal
// sequence or when the output is full, and what was converted before stays, terminated; with
// capacity 0 nothing is written.
int UTF8ToUTF32(uint32_t* out, const char* in, size_t capacity) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(in);
  if (capacity == 0) return *p ? kUnicodeOutputFull : kUnicodeOK;
  int result = kUnicodeOK;
  size_t n = 0;
  while (*p) {
    if (n == capacity - 1) {
      result = kUnicodeOutputFull;
      break;
    }
    const int length = SequenceLength(*p);
    if (!IsLegalUTF8(p, length)) {
      result = kUnicodeInvalid;
      break;
    }
    // The shift leaves just the payload bits of the lead: 0x1F, 0x0F or 0x07 for lengths 2, 3 and
    // 4. E2 82 AC starts as 2, becomes 0x82 and ends as 0x20AC.
    uint32_t c = length == 1 ? p[0] : p[0] & (0x7F >> length);
    for (int i = 1; i < length; ++i) c = (c << 6) | (p[i] & 0x3F);
    bool invalid = false;
    out[n++] = CheckedCodePoint(c, &invalid);
    if (invalid) result = kUnicodeInvalid;
    p += length;
  }
  out[n] = 0;
  return result;
}

// The budget excludes the terminator, so the output needs budget + 1 bytes.
int UTF32ToUTF8(char* out, const uint32_t* in, size_t budget) {
  int result = kUnicodeOK;
  size_t used = 0;
  for (; *in; ++in) {
    bool invalid = false;
    char bytes[4];
    const size_t need = static_cast<size_t>(EncodeUTF8(CheckedCodePoint(*in, &invalid), bytes));
    // A character is written whole or not at all. Running out of room ends the text without
    // changing the result.
    if (budget - used < need) break;
    if (invalid) result = kUnicodeInvalid;
    std::memcpy(out + used, bytes, need);
    used += need;
  }
  out[used] = '\0';
  return result;
}

void UTF32ToUTF16(uint16_t* out, const uint32_t* in, size_t capacity) {
  if (capacity == 0) return;
  size_t n = 0;
  for (; *in; ++in) {
    bool invalid = false;
    const uint32_t c = CheckedCodePoint(*in, &invalid);
    if (c >= 0x10000) {
      if (n + 2 > capacity - 1) break;
      // Subtracting 0x10000 leaves 20 bits, ten for each half: 0x1F600 becomes D83D DE00. The low
      // ten bits are the same before the subtraction, so the next line takes them from c directly.
      out[n++] = static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10));
      out[n++] = static_cast<uint16_t>(0xDC00 + (c & 0x3FF));
    } else {
      if (n + 1 > capacity - 1) break;
      out[n++] = static_cast<uint16_t>(c);
    }
  }
  out[n] = 0;
}

void UTF16ToUTF32(uint32_t* out, const uint16_t* in, size_t capacity) {
  if (capacity == 0) return;
  size_t n = 0;
  while (*in && n < capacity - 1) {
    uint32_t c = *in++;
    // Looking at the next unit stays within the text, because at its end that unit is the
    // terminator, which is no low surrogate.
    if (IsHighSurrogate(c) && IsLowSurrogate(*in))
      c = ((c - 0xD800) << 10) + (*in++ - 0xDC00) + 0x10000;
    else if (IsSurrogate(c))
      c = kReplacementChar;  // a lone half: the next unit stands on its own
    out[n++] = c;
  }
  out[n] = 0;
}

void UTF8ToUTF16(uint16_t* out, const char* in, size_t capacity) {
  if (capacity == 0) return;
  // Each code point gives at least one UTF-16 unit, so no more than capacity of them can ever be
  // needed.
  std::vector<uint32_t> wide(capacity);
  // The result is dropped: a text with an illegal sequence is converted up to that point.
  UTF8ToUTF32(wide.data(), in, capacity);
  wide[capacity - 1] = 0;
  UTF32ToUTF16(out, wide.data(), capacity);
}

// Here count includes the terminator, unlike the budget of UTF32ToUTF8, hence the count - 1 passed
// on.
void UTF16ToUTF8(char* out, const uint16_t* in, size_t count) {
  if (count == 0) return;
  const size_t units = Length16(in);
  std::vector<uint32_t> wide(units + 1);
  UTF16ToUTF32(wide.data(), in, units + 1);
  UTF32ToUTF8(out, wide.data(), count - 1);
  out[count - 1] = '\0';
}

void AssignUTF16(LString& out, const uint16_t* in) {
  out.Clear();
  // A unit gives at most three bytes (a pair of units four).
  const uint64_t size = 3 * static_cast<uint64_t>(Length16(in)) + 1;
  // When the room cannot be had, the output stays cleared.
  if (!out.Reserve(size)) return;
  UTF16ToUTF8(out.pBuffer, in, size);
  out.nLength = std::strlen(out.pBuffer);
}

void ConvertSingleByteToUTF8(const char* bytes, uint64_t length, bool latin1, LString& out) {
  out.Clear();
  // An estimate for mostly ASCII text, not an upper bound: the single byte 0x80 can become the
  // three bytes of U+20AC.
  out.Reserve(length + length / 8 + 1);
  char encoded[4];
  for (uint64_t i = 0; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    // A NUL would end the result early for code that reads it as a C string, so it becomes a
    // space.
    if (byte == 0) {
      out.AppendChar(' ');
      continue;
    }
    if (byte < 0x80) {
      out.AppendChar(static_cast<char>(byte));
      continue;
    }
    uint32_t code = byte;
    // From 0xA0 up both code pages equal the code point, so only 0x80 to 0x9F needs the table:
    // 0x93 reads entry 19, 0x201C, while 0x81 has none and is replaced.
    if (!latin1 && byte < 0xA0) {
      code = kWindows1252High[byte - 0x80];
      if (code == 0) code = kReplacementChar;
    }
    out.Append(encoded, static_cast<uint64_t>(EncodeUTF8(code, encoded)));
  }
}
