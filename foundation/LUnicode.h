// Conversions between the three Unicode forms the program handles: UTF-8 in
// char arrays, UTF-16 in arrays of unsigned 16-bit units, UTF-32 in arrays of
// 32-bit code points, each ended by a zero unit. Capacities count units of
// the output (bytes for UTF-8). Also the one reading of single-byte text
// (Windows-1252, ISO-8859-1) that files from banks are written in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/LString.h"

// Results of the converters that report.
enum LUnicodeResult {
  kUnicodeOK = 0,
  kUnicodeOutputFull = 1,  // the text was cut
  kUnicodeInvalid = 2,     // an ill-formed sequence or a code point beyond U+10FFFF
};

// The replacement character written for what cannot be represented.
constexpr uint32_t kReplacementChar = 0xFFFD;

// True when the length bytes from lead form one well-formed UTF-8 sequence
// (lengths 5 and 6 never do).
bool IsLegalUTF8(const unsigned char* lead, int length);
// True when the first length bytes of the text are well-formed UTF-8 from
// end to end: every sequence legal as IsLegalUTF8 says, none cut off.
bool IsValidUTF8(const char* text, size_t length);
// The bytes at the end of the text that begin a UTF-8 sequence the text
// cuts off (0 to 3): a reader of pieces keeps them for the next piece.
size_t CutUTF8TailLength(const char* text, size_t length);

// The UTF-8 form of one code point up to U+10FFFF into out; returns the
// number of bytes written (1 to 4).
int EncodeUTF8(uint32_t code, char out[4]);

// UTF-8 to UTF-32; capacity counts code points with the closing zero. An
// ill-formed sequence ends the conversion there with kUnicodeInvalid.
int UTF8ToUTF32(uint32_t* out, const char* in, size_t capacity);
// UTF-32 to UTF-8 in at most budget bytes plus the zero (out holds budget +
// 1 bytes). A character that does not fit ends the text. A code point beyond
// U+10FFFF or a surrogate becomes U+FFFD and gives kUnicodeInvalid.
int UTF32ToUTF8(char* out, const uint32_t* in, size_t budget);
// UTF-32 to UTF-16; capacity counts units with the closing zero. A pair that
// does not fit whole ends the text. Code points that UTF-16 cannot hold
// become U+FFFD.
void UTF32ToUTF16(uint16_t* out, const uint32_t* in, size_t capacity);
// UTF-16 to UTF-32; capacity counts code points with the closing zero.
// Surrogate pairs are combined; a lone surrogate becomes U+FFFD and the unit
// after it is read on its own.
void UTF16ToUTF32(uint32_t* out, const uint16_t* in, size_t capacity);
// UTF-8 to UTF-16 through UTF-32; an ill-formed sequence ends the text there.
void UTF8ToUTF16(uint16_t* out, const char* in, size_t capacity);
// NUL-terminated UTF-16 to UTF-8 in a buffer of count bytes; the last byte of
// the buffer is always NUL.
void UTF16ToUTF8(char* out, const uint16_t* in, size_t count);
// Replaces the string's text with the UTF-8 form of the UTF-16 text.
void AssignUTF16(LString& out, const uint16_t* in);
// Bytes of Windows-1252 (or ISO-8859-1 with latin1 set) as UTF-8 in place
// of out's text; a NUL byte becomes a blank, and a byte Windows-1252 leaves
// without a character becomes U+FFFD.
void ConvertSingleByteToUTF8(const char* bytes, uint64_t length, bool latin1, LString& out);
