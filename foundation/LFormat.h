// The typed formatter: printf-style formatting whose arguments are an array
// of typed 16-byte records ended by a record of type 0. Besides the usual
// directives it knows %Q, which copies a text with every single quote doubled,
// so that user data can go into SQL statements safely:
//
//   FormatString(sql, "SELECT ID FROM Payees WHERE Name = '%Q'", name);
//
// The variadic front ends build the record array from their C++ arguments;
// the plain ones take a record array built by the caller.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "foundation/LString.h"

enum LFormatArgType : uint8_t {
  kFormatArgEnd = 0,
  kFormatArgInt32 = 1,
  kFormatArgInt64 = 2,
  kFormatArgDouble = 3,
  kFormatArgString = 4,
  kFormatArgWideString = 5,
  kFormatArgPointer = 6,
  kFormatArgNullPointer = 7,  // prints as nothing
};

struct LFormatArg {
  uint8_t nType;
  int32_t nLength;  // type 4: bytes printed by a plain "%s", or -1 up to the NUL
  union {
    int64_t nValue;
    double dValue;
    const void* pValue;
  } value;
};
static_assert(sizeof(LFormatArg) == 16, "formatter records are 16 bytes");

// Bounded output: at most nCapacity characters are written; the NUL is the
// caller's.
struct LFormatBuffer {
  char* pBuffer;
  uint64_t nLength;
  uint64_t nCapacity;
};

// ---- Records ----

constexpr LFormatArg FormatArgEnd() { return LFormatArg{kFormatArgEnd, -1, {0}}; }

inline LFormatArg MakeFormatArg(int v) {
  LFormatArg a{kFormatArgInt32, -1, {0}};
  a.value.nValue = v;
  return a;
}
inline LFormatArg MakeFormatArg(unsigned v) {
  LFormatArg a{kFormatArgInt32, -1, {0}};
  a.value.nValue = static_cast<int64_t>(static_cast<uint64_t>(v));
  return a;
}
inline LFormatArg MakeFormatArg(short v) { return MakeFormatArg(static_cast<int>(v)); }
inline LFormatArg MakeFormatArg(unsigned short v) { return MakeFormatArg(static_cast<unsigned>(v)); }
inline LFormatArg MakeFormatArg(signed char v) { return MakeFormatArg(static_cast<int>(v)); }
inline LFormatArg MakeFormatArg(unsigned char v) { return MakeFormatArg(static_cast<unsigned>(v)); }
inline LFormatArg MakeFormatArg(char v) { return MakeFormatArg(static_cast<int>(v)); }
inline LFormatArg MakeFormatArg(bool v) { return MakeFormatArg(static_cast<int>(v)); }
inline LFormatArg MakeFormatArg(long v) {
  LFormatArg a{kFormatArgInt64, -1, {0}};
  a.value.nValue = v;
  return a;
}
inline LFormatArg MakeFormatArg(long long v) { return MakeFormatArg(static_cast<long>(v)); }
inline LFormatArg MakeFormatArg(unsigned long v) {
  LFormatArg a{kFormatArgInt64, -1, {0}};
  a.value.nValue = static_cast<int64_t>(v);
  return a;
}
inline LFormatArg MakeFormatArg(unsigned long long v) { return MakeFormatArg(static_cast<unsigned long>(v)); }
inline LFormatArg MakeFormatArg(double v) {
  LFormatArg a{kFormatArgDouble, -1, {0}};
  a.value.dValue = v;
  return a;
}
inline LFormatArg MakeFormatArg(float v) { return MakeFormatArg(static_cast<double>(v)); }
inline LFormatArg MakeFormatArg(const char* s) {
  LFormatArg a{kFormatArgString, -1, {0}};
  a.value.pValue = s;
  return a;
}
inline LFormatArg MakeFormatArg(const LString& s) { return MakeFormatArg(s.c_str()); }
inline LFormatArg MakeFormatArg(const LShortString& s) { return MakeFormatArg(s.c_str()); }
inline LFormatArg MakeFormatArg(const wchar_t* s) {
  LFormatArg a{kFormatArgWideString, -1, {0}};
  a.value.pValue = s;
  return a;
}
inline LFormatArg MakeFormatArg(const void* p) {
  LFormatArg a{kFormatArgPointer, -1, {0}};
  a.value.pValue = p;
  return a;
}
inline LFormatArg MakeFormatArg(std::nullptr_t) { return LFormatArg{kFormatArgNullPointer, -1, {0}}; }
// A text of which a plain "%s" prints exactly count bytes. Other directives
// read the text up to its NUL, so it must be terminated.
inline LFormatArg FormatArgBytes(const char* s, int32_t count) {
  LFormatArg a = MakeFormatArg(s);
  a.nLength = count;
  return a;
}
inline LFormatArg MakeFormatArg(const LFormatArg& a) { return a; }

template <class T>
concept LFormatValue =
    !std::is_same_v<std::decay_t<T>, LFormatArg*> && !std::is_same_v<std::decay_t<T>, const LFormatArg*>;

// The record array for the arguments, closed by the end record.
template <LFormatValue... A>
inline std::array<LFormatArg, sizeof...(A) + 1> MakeFormatArgs(const A&... args) {
  return {MakeFormatArg(args)..., FormatArgEnd()};
}

// ---- The engine and its front ends ----

// Formats into the bounded sink; returns the sink's length. A null format
// writes nothing and returns 0.
uint64_t FormatArgs(LFormatBuffer* sink, const char* format, const LFormatArg* args);
// Appends to the heap string (bounded growth rule) and writes the NUL;
// returns the new length. A null format appends nothing and returns 0.
uint64_t FormatArgsAppend(LString& out, const char* format, const LFormatArg* args);

// Unbounded: the caller's buffer must be large enough. Writes the NUL.
int SPrintf(char* buffer, const char* format, const LFormatArg* args);
// The size is taken as a signed 32-bit number: 0 or less writes nothing at
// all; otherwise at most size - 1 characters and the NUL. Returns the number
// of characters written.
int VSNPrintf(char* buffer, int64_t size, const char* format, const LFormatArg* args);
int SNPrintf(char* buffer, int64_t size, const char* format, const LFormatArg* args);
int SNPrintfCount(char* buffer, int64_t size, const char* format, const LFormatArg* args);
// Formats a string and an unsigned number into a 260-byte buffer.
int SPrintfFixed(char buffer[kShortTextSize], const char* format, const char* text, unsigned number);
// Replaces the heap string's text; returns the length.
uint64_t FormatString(LString& out, const char* format, const LFormatArg* args);
// Appends to the heap string; returns the new length.
uint64_t AppendFormat(LString& out, const char* format, const LFormatArg* args);
// C-locale text of a double: conversion e, f or g (others become f); with
// trim and f, trailing zeros and a bare point are removed.
void FormatDouble(char buffer[kShortTextSize], int precision, char conversion, bool trim, double value);

template <LFormatValue... A>
inline int SPrintf(char* buffer, const char* format, const A&... args) {
  auto a = MakeFormatArgs(args...);
  return SPrintf(buffer, format, a.data());
}
template <LFormatValue... A>
inline int SNPrintf(char* buffer, int64_t size, const char* format, const A&... args) {
  auto a = MakeFormatArgs(args...);
  return SNPrintf(buffer, size, format, a.data());
}
template <LFormatValue... A>
inline int SNPrintfCount(char* buffer, int64_t size, const char* format, const A&... args) {
  auto a = MakeFormatArgs(args...);
  return SNPrintfCount(buffer, size, format, a.data());
}
template <LFormatValue... A>
inline uint64_t FormatString(LString& out, const char* format, const A&... args) {
  auto a = MakeFormatArgs(args...);
  return FormatString(out, format, a.data());
}
template <LFormatValue... A>
inline uint64_t AppendFormat(LString& out, const char* format, const A&... args) {
  auto a = MakeFormatArgs(args...);
  return AppendFormat(out, format, a.data());
}
// Formats into a fixed 260-byte text.
template <LFormatValue... A>
inline int SNPrintf(LShortString& out, const char* format, const A&... args) {
  auto a = MakeFormatArgs(args...);
  return SNPrintf(out.szBuffer, kShortTextSize, format, a.data());
}
// Formats into a new heap string.
template <LFormatValue... A>
inline LString StringPrintf(const char* format, const A&... args) {
  LString s;
  auto a = MakeFormatArgs(args...);
  FormatString(s, format, a.data());
  return s;
}
// The decimal text of a row key, as the key columns of the book hold it.
inline void KeyText(int64_t key, char out[kShortTextSize]) {
  SNPrintf(out, kShortTextSize, "%lld", static_cast<long long>(key));
}
