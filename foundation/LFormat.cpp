// The typed printf-style formatter with %Q for SQL texts, and its
// wrappers (LFormat.h).
#include "foundation/LFormat.h"

#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <limits>
#include <memory>

namespace {

// Turns a format text and an array of typed records into characters, with one formatting loop that
// serves both a bounded buffer and a growing heap string. RunFormat copies the literal text, takes
// a plain %d or %s directly, and has ParseFormatDirective read other directives into an
// LFormatSpec before passing the next record to the writer for that conversion. Integers, narrow
// texts and SQL texts are written here, while floating-point and wide values go to snprintf
// through a rebuilt directive. Records are consumed strictly in order: a '*' width, then a '*'
// precision, then the value. A missing record reads as zero or as an empty text.
constexpr int kMaxWidth = 100000;
// Limits the digits that a precision can ask of an integer, so %.600d yields 512 digits, while the
// width keeps its own larger limit.
constexpr int kMaxIntegerDigits = 512;

// Each flag is one bit, so a flag repeated in a directive counts once.
enum : unsigned {
  kFlagMinus = 1,
  kFlagPlus = 2,
  kFlagSpace = 4,
  kFlagHash = 8,
  kFlagZero = 16,
};

// One parsed directive.
struct LFormatSpec {
  unsigned flags = 0;
  int width = 0;
  // -1 means that no precision was given, which differs from 0: %.0s prints nothing and %s prints
  // the whole text.
  int precision = -1;
  bool widthFromArg = false;
  bool precisionFromArg = false;
  char length = 0;  // 0, 'c' (hh), 'h', 'l', 'q' (ll, I64, I, j, t, z), 'L', 'w'
  // The length modifier as a slice of the caller's format text, kept so that RebuildDirective can
  // copy it unchanged. It is valid only as long as the format text is.
  const char* lengthBegin = nullptr;
  const char* lengthEnd = nullptr;
  char conversion = 0;
};

// Output into a bounded buffer: bytes past the capacity are dropped.
struct BoundedSink {
  LFormatBuffer* b;
  void Put(char c) {
    if (b->nLength < b->nCapacity) b->pBuffer[b->nLength++] = c;
  }
  void Put(const char* p, uint64_t n) {
    // The subtraction is unsigned and relies on nLength never exceeding nCapacity. Every write in
    // this sink keeps that true, provided the caller's buffer starts that way.
    uint64_t room = b->nCapacity - b->nLength;
    if (n > room) n = room;
    if (n) std::memcpy(b->pBuffer + b->nLength, p, n);
    b->nLength += n;
  }
  void Repeat(char c, int64_t n) {
    // Zero and negative counts write nothing, so callers pass width minus length without checking
    // its sign.
    for (; n > 0 && b->nLength < b->nCapacity; --n) b->pBuffer[b->nLength++] = c;
  }
  uint64_t Length() const { return b->nLength; }
};

// Output onto the end of a heap string by the bounded growth rule.
struct HeapSink {
  LString* s;
  void Put(char c) { s->BoundedAppendByte(c); }
  void Put(const char* p, uint64_t n) { s->BoundedAppend(p, n); }
  void Repeat(char c, int64_t n) {
    char block[256];
    std::memset(block, c, sizeof block);
    while (n > 0) {
      int64_t k = n < 256 ? n : 256;
      // A refused append ends the padding at once instead of trying the remaining blocks.
      if (!s->BoundedAppend(block, static_cast<uint64_t>(k))) return;
      n -= k;
    }
  }
  uint64_t Length() const { return s->nLength; }
};

// A double truncated toward zero, held inside the 64-bit range.
int64_t TruncateDouble(double d) {
  if (std::isnan(d)) return 0;
  // The literal rounds to 2^63, one more than the largest int64_t, so >= is needed: converting a
  // double outside the range is undefined.
  if (d >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (d <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(d);
}

// Walks the argument records; the end record is never passed.
struct ArgCursor {
  const LFormatArg* p;
  bool AtEnd() const { return !p || p->nType == kFormatArgEnd; }
  // The next record, or null at the end (then nothing is consumed).
  const LFormatArg* Next() {
    // The end record is not stepped over, so any further directives keep getting null instead of
    // reading past the array.
    if (AtEnd()) return nullptr;
    return p++;
  }
};

// The record's type decides how the value is read, so %d with 3.9 prints 3. Pointer records give
// their address bits, which is what %p prints.
int64_t RecordAsInteger(const LFormatArg* a) {
  if (!a) return 0;
  if (a->nType == kFormatArgDouble) return TruncateDouble(a->value.dValue);
  return a->value.nValue;
}

// An integer record is converted by value, so %f with the integer 3 prints 3.000000.
double RecordAsDouble(const LFormatArg* a) {
  if (!a) return 0.0;
  if (a->nType == kFormatArgDouble) return a->value.dValue;
  return static_cast<double>(a->value.nValue);
}

// Reads a width or precision given as '*' from the next record.
int ArgumentInt(ArgCursor& args) {
  const LFormatArg* a = args.Next();
  return static_cast<int32_t>(static_cast<uint32_t>(RecordAsInteger(a)));
}

// Parses the directive after '%'. Returns the character after the directive,
// or null when the format ends before the conversion character.
const char* ParseFormatDirective(const char* p, LFormatSpec& dir, ArgCursor& args) {
  // Flags may come in any order. A leading 0 is taken here as a flag, so in %08d the width is 8.
  for (;; ++p) {
    if (*p == '-')
      dir.flags |= kFlagMinus;
    else if (*p == '+')
      dir.flags |= kFlagPlus;
    else if (*p == ' ')
      dir.flags |= kFlagSpace;
    else if (*p == '#')
      dir.flags |= kFlagHash;
    else if (*p == '0')
      dir.flags |= kFlagZero;
    else
      break;
  }
  if (*p == '*') {
    dir.widthFromArg = true;
    ++p;
  } else {
    while (*p >= '0' && *p <= '9') {
      dir.width = dir.width * 10 + (*p - '0');
      // Clamping after every digit keeps the next multiplication within int: the largest
      // intermediate value is 100000 * 10 + 9.
      if (dir.width > kMaxWidth) dir.width = kMaxWidth;
      ++p;
    }
  }
  if (*p == '.') {
    ++p;
    // A point with no digits after it means precision 0, not "not given".
    dir.precision = 0;
    if (*p == '*') {
      dir.precisionFromArg = true;
      ++p;
    } else {
      while (*p >= '0' && *p <= '9') {
        dir.precision = dir.precision * 10 + (*p - '0');
        if (dir.precision > kMaxWidth) dir.precision = kMaxWidth;
        ++p;
      }
    }
  }
  dir.lengthBegin = p;
  switch (*p) {
    case 'h':
      if (p[1] == 'h') {
        dir.length = 'c';
        p += 2;
      } else {
        dir.length = 'h';
        ++p;
      }
      break;
    case 'l':
      if (p[1] == 'l') {
        dir.length = 'q';
        p += 2;
      } else {
        dir.length = 'l';
        ++p;
      }
      break;
    case 'L':
      dir.length = 'L';
      ++p;
      break;
    case 'I':
      // I32 leaves the length at 0, because a plain integer conversion is already narrowed to 32
      // bits.
      if (p[1] == '3' && p[2] == '2') {
        p += 3;
      } else if (p[1] == '6' && p[2] == '4') {
        dir.length = 'q';
        p += 3;
      } else {
        dir.length = 'q';
        ++p;
      }
      break;
    case 'j':
    case 't':
    case 'z':
      dir.length = 'q';
      ++p;
      break;
    case 'w':
      dir.length = 'w';
      ++p;
      break;
    default:
      break;
  }
  dir.lengthEnd = p;
  // This test stands before any '*' is read, so an unfinished directive consumes no records.
  if (*p == '\0') return nullptr;
  dir.conversion = *p;

  if (dir.widthFromArg && !args.AtEnd()) {
    int v = ArgumentInt(args);
    // A negative width argument means left alignment with its absolute value: -8 acts like %-8d.
    // The limit is compared before negating, so the smallest int is never negated. With no record
    // left, the width stays 0.
    if (v < 0) {
      dir.flags |= kFlagMinus;
      dir.width = v < -kMaxWidth ? kMaxWidth : -v;
    } else {
      dir.width = v > kMaxWidth - 1 ? kMaxWidth : v;
    }
  }
  if (dir.precisionFromArg) {
    if (args.AtEnd()) {
      dir.precision = 0;
    } else {
      int v = ArgumentInt(args);
      // A negative precision argument counts as no precision at all, whereas a missing record
      // gives precision 0.
      dir.precision = v < 0 ? -1 : (v > kMaxWidth ? kMaxWidth : v);
    }
  }
  return p + 1;
}

// The two digits of a number n below 100 stand at offset 2 * n.
const char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Decimal digits of v, written backwards from end; returns the first digit.
// The value 0 has no digits.
char* DecimalDigits(uint64_t v, char* end) {
  char* p = end;
  // Two digits are taken per division. For 12345 the loop writes 45 and then 23, and the single
  // digit 1 is written after it.
  while (v >= 100) {
    unsigned pair = static_cast<unsigned>(v % 100) * 2;
    v /= 100;
    *--p = kDigitPairs[pair + 1];
    *--p = kDigitPairs[pair];
  }
  if (v >= 10) {
    unsigned pair = static_cast<unsigned>(v) * 2;
    *--p = kDigitPairs[pair + 1];
    *--p = kDigitPairs[pair];
  } else if (v > 0) {
    *--p = static_cast<char>('0' + v);
  }
  return p;
}

// Lays out padding, sign or base prefix, leading zeros and digits, in that order. For %08d and -42
// the prefix is one character and there are two digits, so pad is 5 and the result is -0000042.
// The sign arrives separately from the magnitude, as IntegerValue splits them.
template <class Sink>
void FormatIntegerArg(Sink& out, uint64_t magnitude, bool negative, const LFormatSpec& dir) {
  unsigned flags = dir.flags;
  const char conv = dir.conversion;
  int minDigits = 1;
  // %p is shown as 16 uppercase hex digits with leading zeros, whatever precision was written.
  int precision = conv == 'p' ? 16 : dir.precision;
  if (precision >= 0) {
    minDigits = precision > kMaxIntegerDigits ? kMaxIntegerDigits : precision;
    // An explicit precision cancels zero padding: %08.3d with 5 gives five spaces and 005.
    flags &= ~kFlagZero;
  }
  // Large enough for a 64-bit value in octal, the longest case at 22 digits. Precision zeros are
  // sent straight to the sink and never stored here.
  char digits[32];
  char* end = digits + sizeof digits;
  char* first;
  if (conv == 'd' || conv == 'i' || conv == 'u') {
    first = DecimalDigits(magnitude, end);
  } else if (conv == 'o') {
    first = end;
    for (uint64_t v = magnitude; v; v >>= 3) *--first = static_cast<char>('0' + (v & 7));
  } else {
    const char* hex = conv == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
    first = end;
    for (uint64_t v = magnitude; v; v >>= 4) *--first = hex[v & 15];
  }
  const int ndigits = static_cast<int>(end - first);
  // Zero has no digits of its own, so the default minimum of one digit supplies the "0", and %.0d
  // with 0 prints nothing.
  int zeros = minDigits > ndigits ? minDigits - ndigits : 0;
  // %#o needs a leading 0 only if the precision has not already produced one.
  if (conv == 'o' && (flags & kFlagHash) && zeros == 0) zeros = 1;
  const char* prefix = "";
  if (conv == 'd' || conv == 'i') {
    if (negative)
      prefix = "-";
    else if (flags & kFlagPlus)
      prefix = "+";
    else if (flags & kFlagSpace)
      prefix = " ";
  } else if ((conv == 'x' || conv == 'X') && (flags & kFlagHash) && magnitude != 0) {
    prefix = conv == 'x' ? "0x" : "0X";
  }
  const int prefixLen = static_cast<int>(std::strlen(prefix));
  const int64_t pad = static_cast<int64_t>(dir.width) - (prefixLen + zeros + ndigits);
  const bool left = flags & kFlagMinus;
  const bool zeroPad = (flags & kFlagZero) && !left;
  if (!left && !zeroPad) out.Repeat(' ', pad);
  out.Put(prefix, static_cast<uint64_t>(prefixLen));
  // Zero padding goes after the prefix and space padding before it, so the sign or 0x stays in
  // front of the zeros.
  if (zeroPad) out.Repeat('0', pad);
  out.Repeat('0', zeros);
  out.Put(first, static_cast<uint64_t>(ndigits));
  if (left) out.Repeat(' ', pad);
}

template <class Sink>
void FormatPaddedText(Sink& out, const char* text, const LFormatSpec& dir) {
  uint64_t len;
  if (dir.precision >= 0) {
    // The search stops at the precision, so a text with a precision need not have a NUL within
    // that many bytes. Precision and width both count bytes, not characters.
    const void* nul = std::memchr(text, '\0', static_cast<size_t>(dir.precision));
    len = nul ? static_cast<uint64_t>(static_cast<const char*>(nul) - text) : static_cast<uint64_t>(dir.precision);
  } else {
    len = std::strlen(text);
  }
  const int64_t pad = static_cast<int64_t>(dir.width) - static_cast<int64_t>(len);
  const bool left = dir.flags & kFlagMinus;
  if (!left) out.Repeat((dir.flags & kFlagZero) ? '0' : ' ', pad);
  out.Put(text, len);
  if (left) out.Repeat(' ', pad);
}

// Writes the C library's formatting of one value with the rebuilt directive.
template <class Sink, class V>
void WriteWithCRuntime(Sink& out, const char* directive, V value, size_t scratchSize) {
  // scratchSize must not exceed this array. A longer result is formatted a second time into a heap
  // block of the exact size that the first call reported.
  char scratch[kShortTextSize];
  int n = std::snprintf(scratch, scratchSize, directive, value);
  // A failed conversion, such as a wide character that the locale cannot represent, adds nothing
  // to the output.
  if (n < 0) return;
  if (static_cast<size_t>(n) < scratchSize) {
    out.Put(scratch, static_cast<uint64_t>(n));
    return;
  }
  std::unique_ptr<char[]> big(new char[static_cast<size_t>(n) + 1]);
  n = std::snprintf(big.get(), static_cast<size_t>(n) + 1, directive, value);
  if (n > 0) out.Put(big.get(), static_cast<uint64_t>(n));
}

// Rebuilds the directive text for the C library.
void RebuildDirective(char* d, const LFormatSpec& dir, bool withLength, bool withFlagsAndWidth) {
  // The caller's buffer needs at most 24 bytes: the percent sign, five flags, six width digits, a
  // point with six precision digits, three length characters, the conversion and the NUL.
  char* p = d;
  *p++ = '%';
  if (withFlagsAndWidth) {
    if (dir.flags & kFlagMinus) *p++ = '-';
    if (dir.flags & kFlagPlus) *p++ = '+';
    if (dir.flags & kFlagSpace) *p++ = ' ';
    if (dir.flags & kFlagHash) *p++ = '#';
    if (dir.flags & kFlagZero) *p++ = '0';
    if (dir.width > 0) p += std::sprintf(p, "%d", dir.width);
  }
  if (dir.precision != -1) p += std::sprintf(p, ".%d", dir.precision);
  if (withLength) {
    for (const char* l = dir.lengthBegin; l < dir.lengthEnd; ++l) *p++ = *l;
  }
  *p++ = dir.conversion;
  *p = '\0';
}

// The value passes through a variable argument list, so its type V has to match what the length
// modifier and conversion tell the C library to read.
template <class Sink, class V>
void FormatWithCRuntime(Sink& out, const LFormatSpec& dir, V value, bool withFlagsAndWidth = true) {
  char directive[64];
  RebuildDirective(directive, dir, true, withFlagsAndWidth);
  WriteWithCRuntime(out, directive, value, kShortTextSize);
}

template <class Sink>
void FormatFloatArg(Sink& out, const LFormatSpec& dir, double value) {
  char directive[64];
  // The length modifier is left out because the value is always a double; with %Lf the C library
  // would read a long double. The decimal point follows the locale here, unlike in FormatDouble.
  RebuildDirective(directive, dir, false, true);
  WriteWithCRuntime(out, directive, value, 128);
}

template <class Sink>
void FormatCharArg(Sink& out, const LFormatSpec& dir, int64_t value) {
  const bool narrow = dir.length == 0 || dir.length == 'h';
  const int64_t pad = static_cast<int64_t>(dir.width) - 1;
  const bool left = dir.flags & kFlagMinus;
  if (!left) out.Repeat((dir.flags & kFlagZero) ? '0' : ' ', pad);
  // A zero value writes no character, which keeps a NUL out of the text, but the padding remains:
  // %3c with 0 gives two spaces.
  if (value != 0) {
    if (narrow) {
      out.Put(static_cast<char>(value));
    } else {
      LFormatSpec plain = dir;
      // Width and flags are dropped as well, through the false argument below, because the padding
      // is done in this function.
      plain.precision = -1;
      FormatWithCRuntime(out, plain, static_cast<wint_t>(value), false);
    }
  }
  if (left) out.Repeat(' ', pad);
}

// A wide text, written by the C library: the record's text, a null pointer
// as the C library shows one, and the empty text for any other record.
template <class Sink>
void FormatWideTextArg(Sink& out, const LFormatSpec& dir, const LFormatArg* a) {
  const uint8_t type = a ? a->nType : uint8_t{kFormatArgEnd};
  if (type == kFormatArgWideString && a->value.pValue)
    FormatWithCRuntime(out, dir, static_cast<const wchar_t*>(a->value.pValue));
  else if (type == kFormatArgNullPointer)
    FormatWithCRuntime(out, dir, static_cast<const wchar_t*>(nullptr));
  else
    FormatWithCRuntime(out, dir, L"");
}

// Doubles each single quote by ending one run with it and starting the next run at the same quote.
// O'Brien is written as O' and then 'Brien, giving O''Brien. The enclosing quotes must come from
// the format, and width and precision have no effect.
template <class Sink>
void AppendSQLQuoted(Sink& out, const char* text) {
  const char* run = text;
  for (const char* p = text; *p; ++p) {
    if (*p == '\'') {
      out.Put(run, static_cast<uint64_t>(p + 1 - run));  // through the quote
      run = p;                                           // the quote again
    }
  }
  out.Put(run, std::strlen(run));
}

// These conversions are formatted by IntegerValue and FormatIntegerArg without the C library.
bool TakesInteger(char c) { return c == 'd' || c == 'i' || c == 'u' || c == 'o' || c == 'x' || c == 'X' || c == 'p'; }

// The value of an integer conversion narrowed by its length modifier.
void IntegerValue(const LFormatArg* a, const LFormatSpec& dir, uint64_t& magnitude, bool& negative) {
  const int64_t raw = RecordAsInteger(a);
  const bool isSigned = dir.conversion == 'd' || dir.conversion == 'i';
  int64_t v;
  if (dir.conversion == 'p' || dir.length == 'l' || dir.length == 'q') {
    v = raw;
    if (!isSigned) {
      negative = false;
      magnitude = static_cast<uint64_t>(raw);
      return;
    }
  } else if (dir.length == 'c') {
    v = isSigned ? static_cast<int8_t>(raw) : static_cast<uint8_t>(raw);
  } else if (dir.length == 'h') {
    v = isSigned ? static_cast<int16_t>(raw) : static_cast<uint16_t>(raw);
  } else {
    v = isSigned ? static_cast<int64_t>(static_cast<int32_t>(raw)) : static_cast<int64_t>(static_cast<uint32_t>(raw));
  }
  negative = isSigned && v < 0;
  // Negating in unsigned arithmetic also works for the smallest 64-bit value, whose magnitude does
  // not fit in int64_t.
  magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

template <class Sink>
void FormatOther(Sink& out, const LFormatSpec& dir, const LFormatArg* a) {
  const char c = dir.conversion;
  const uint8_t type = a ? a->nType : uint8_t{kFormatArgEnd};
  if (!std::isalpha(static_cast<unsigned char>(c))) {
    // Not a conversion the C library knows ('$' would even select another
    // argument): the directive is written as it stands.
    char directive[64];
    // The text is rebuilt from the parsed fields, so flags appear once and in a fixed order. The
    // caller has already consumed a record for it.
    RebuildDirective(directive, dir, true, true);
    out.Put(directive, std::strlen(directive));
    return;
  }
  if (c == 'S') {
    // %hS is a narrow text. The C library would read it as a wide text, so it
    // is padded here instead.
    if (dir.length == 'h') {
      if (type == kFormatArgString && a->value.pValue)
        FormatPaddedText(out, static_cast<const char*>(a->value.pValue), dir);
      else if (type != kFormatArgNullPointer)
        FormatPaddedText(out, "", dir);
    } else {
      FormatWideTextArg(out, dir, a);
    }
    return;
  }
  if (c == 'C') {
    FormatWithCRuntime(
        out, dir,
        static_cast<wint_t>(type == kFormatArgDouble ? TruncateDouble(a->value.dValue) : (a ? a->value.nValue : 0)));
    return;
  }
  int64_t v;
  if (c == 'Z')
    v = (type == kFormatArgPointer || type == kFormatArgNullPointer) ? a->value.nValue : 0;
  else if (type == kFormatArgDouble)
    v = TruncateDouble(a->value.dValue);
  else
    v = a ? a->value.nValue : 0;
  FormatWithCRuntime(out, dir, v);
}

template <class Sink>
uint64_t RunFormat(Sink& out, const char* format, const LFormatArg* records) {
  // A null record array is allowed and behaves like an empty one.
  ArgCursor args{records};
  const char* p = format;
  for (;;) {
    const char* pct = std::strchr(p, '%');
    if (!pct) {
      out.Put(p, std::strlen(p));
      break;
    }
    out.Put(p, static_cast<uint64_t>(pct - p));
    p = pct + 1;
    // A plain %d skips the parser; the default LFormatSpec already means no flags, no width and
    // 32-bit narrowing.
    if (*p == 'd') {
      ++p;
      LFormatSpec dir;
      dir.conversion = 'd';
      uint64_t magnitude;
      bool negative;
      IntegerValue(args.Next(), dir, magnitude, negative);
      FormatIntegerArg(out, magnitude, negative, dir);
      continue;
    }
    if (*p == 's') {
      ++p;
      const LFormatArg* a = args.Next();
      if (a && a->nType == kFormatArgString && a->value.pValue) {
        const char* text = static_cast<const char*>(a->value.pValue);
        // Only this plain form honours the record's byte count. A count of 0, or one below -1,
        // prints nothing, and a record that is not a narrow text is consumed silently.
        if (a->nLength != -1)
          out.Put(text, a->nLength > 0 ? static_cast<uint64_t>(a->nLength) : 0);
        else
          out.Put(text, std::strlen(text));
      }
      continue;
    }
    LFormatSpec dir;
    const char* next = ParseFormatDirective(p, dir, args);
    // A directive cut off by the end of the format is dropped, so "100%" prints 100.
    if (!next) break;
    p = next;
    const char c = dir.conversion;
    // %% takes no value record.
    if (c == '%') {
      out.Put('%');
    } else if (TakesInteger(c)) {
      uint64_t magnitude;
      bool negative;
      IntegerValue(args.Next(), dir, magnitude, negative);
      FormatIntegerArg(out, magnitude, negative, dir);
    } else if (c == 'c') {
      FormatCharArg(out, dir, RecordAsInteger(args.Next()));
    } else if (c == 's') {
      const LFormatArg* a = args.Next();
      const uint8_t type = a ? a->nType : uint8_t{kFormatArgEnd};
      const bool narrow = dir.length == 0 || dir.length == 'h';
      if (narrow) {
        // A null text or a null-pointer record prints nothing, not even padding, while a missing
        // record or one of another type is padded as an empty text: %5s then gives five spaces.
        if (type == kFormatArgString) {
          if (a->value.pValue) FormatPaddedText(out, static_cast<const char*>(a->value.pValue), dir);
        } else if (type != kFormatArgNullPointer) {
          FormatPaddedText(out, "", dir);
        }
      } else {
        FormatWideTextArg(out, dir, a);
      }
    } else if (c == 'Q') {
      const LFormatArg* a = args.Next();
      if (a && a->nType == kFormatArgString && a->value.pValue)
        AppendSQLQuoted(out, static_cast<const char*>(a->value.pValue));
    } else if (c == 'a' || c == 'A' || c == 'e' || c == 'E' || c == 'f' || c == 'F' || c == 'g' || c == 'G') {
      FormatFloatArg(out, dir, RecordAsDouble(args.Next()));
    } else if (c == 'n') {
      // The record is skipped to keep later directives aligned with their values; nothing is
      // stored through it.
      args.Next();
    } else {
      FormatOther(out, dir, args.Next());
    }
  }
  return out.Length();
}

}  // namespace

// Writing starts at the sink's current nLength, so repeated calls append, and the result is the
// total length rather than the characters added.
uint64_t FormatArgs(LFormatBuffer* sink, const char* format, const LFormatArg* args) {
  if (!format || !sink) return 0;
  BoundedSink out{sink};
  return RunFormat(out, format, args);
}

uint64_t FormatArgsAppend(LString& s, const char* format, const LFormatArg* args) {
  if (!format) return 0;
  // BoundedBegin and BoundedEnd enclose the whole run, since HeapSink's appends in between follow
  // the bounded growth rule.
  s.BoundedBegin();
  HeapSink out{&s};
  RunFormat(out, format, args);
  s.BoundedEnd();
  return s.nLength;
}

int SPrintf(char* buffer, const char* format, const LFormatArg* args) {
  // The capacity is effectively unlimited, so only the caller's buffer size matters. A null format
  // still leaves an empty, terminated text.
  LFormatBuffer b{buffer, 0, std::numeric_limits<uint64_t>::max() - 1};
  FormatArgs(&b, format, args);
  buffer[b.nLength] = '\0';
  return static_cast<int>(b.nLength);
}

int VSNPrintf(char* buffer, int64_t size, const char* format, const LFormatArg* args) {
  // Only the low 32 bits of the size count, so 4294967296 becomes 0 and the buffer is left
  // untouched, without even a NUL.
  const int32_t n = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(size)));
  if (n <= 0) return 0;
  // One byte is held back for the NUL. With size 1 the capacity is 0 and only the NUL is written.
  // Unlike snprintf, the result is the length after cutting, so size - 1 can mean that the text
  // was cut.
  LFormatBuffer b{buffer, 0, static_cast<uint64_t>(n) - 1};
  FormatArgs(&b, format, args);
  buffer[b.nLength] = '\0';
  return static_cast<int>(b.nLength);
}

int SNPrintf(char* buffer, int64_t size, const char* format, const LFormatArg* args) {
  return VSNPrintf(buffer, size, format, args);
}

int SNPrintfCount(char* buffer, int64_t size, const char* format, const LFormatArg* args) {
  if (size == 0) return 0;
  return VSNPrintf(buffer, size, format, args);
}

int SPrintfFixed(char buffer[kShortTextSize], const char* format, const char* text, unsigned number) {
  // The records are passed in this order, so the format must use the text before the number.
  auto a = MakeFormatArgs(text, number);
  return VSNPrintf(buffer, kShortTextSize, format, a.data());
}

uint64_t FormatString(LString& out, const char* format, const LFormatArg* args) {
  out.Reserve(kShortTextSize);
  // The old text is cleared before the arguments are read, so no argument may point into out.
  out.Clear();
  return FormatArgsAppend(out, format, args);
}

uint64_t AppendFormat(LString& out, const char* format, const LFormatArg* args) {
  out.Reserve(kShortTextSize);
  FormatArgsAppend(out, format, args);
  // Returns the string's length itself, because FormatArgsAppend reports 0 for a null format even
  // when out already holds text.
  return out.nLength;
}

// Formats with snprintf, then makes the decimal point a '.', and trims last, because trimming
// looks for that '.'. A negative precision leaves the C library's default of six.
void FormatDouble(char buffer[kShortTextSize], int precision, char conversion, bool trim, double value) {
  if (conversion != 'e' && conversion != 'f' && conversion != 'g') conversion = 'f';
  char directive[32];
  if (precision < 0)
    std::snprintf(directive, sizeof directive, "%%%c", conversion);
  else
    std::snprintf(directive, sizeof directive, "%%.%d%c", precision, conversion);
  char text[kShortTextSize];
  int n = std::snprintf(text, sizeof text, directive, value);
  // A value such as 1e300 in %f form does not fit the buffer, so with trim it is written in the
  // shorter %g form. Setting the conversion to g also skips the trimming below, which would strip
  // the zeros from an exponent such as e+300.
  if (conversion == 'f' && n >= static_cast<int>(kShortTextSize) && trim) {
    n = std::snprintf(text, sizeof text, "%.17g", value);
    conversion = 'g';
  }
  if (n < 0) {
    buffer[0] = '\0';
    return;
  }
  // The C library writes the locale's decimal point: make it '.'.
  const lconv* lc = std::localeconv();
  const char* dp = (lc && lc->decimal_point && *lc->decimal_point) ? lc->decimal_point : ".";
  const size_t dpLen = std::strlen(dp);
  char* point = std::strchr(text, dp[0]);
  if (point) {
    *point = '.';
    // A decimal point of several bytes has had its first byte replaced; the remaining ones are
    // closed up by moving the tail, with its NUL, to the left.
    if (dpLen > 1 && std::strncmp(point + 1, dp + 1, dpLen - 1) == 0)
      std::memmove(point + 1, point + dpLen, std::strlen(point + dpLen) + 1);
  }
  // Without a point the zeros belong to the integer part: 100 from %.0f must not become 1. With
  // one, 1.500 becomes 1.5 and 2.000 becomes 2.
  if (conversion == 'f' && trim && point) {
    size_t len = std::strlen(text);
    while (len > 0 && text[len - 1] == '0') text[--len] = '\0';
    if (len > 0 && text[len - 1] == '.') text[--len] = '\0';
  }
  CopyStringBounded(buffer, text, kShortTextSize);
}
