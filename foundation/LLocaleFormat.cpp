// Numbers, money and dates in the user's regional options (LLocaleFormat.h).
#include "foundation/LLocaleFormat.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "foundation/LDateTime.h"
#include "foundation/LDisplayDatePattern.h"
#include "foundation/LFormat.h"
#include "foundation/LSystemUtils.h"
#include "platform/PlatformLocale.h"

namespace {

// Separators and currency symbols taken from the locale are cut to this
// many bytes of UTF-8 (plus the NUL).
constexpr size_t kLocaleSymbolSize = 6;

// Digits of a whole part that are looked at.
constexpr size_t kMaxWholeDigits = kShortTextSize - 1;

// ---- Money ----

// Text written into a caller's buffer of kShortTextSize bytes, cut at 259
// bytes as CopyStringBounded cuts: money is formatted once per shown row,
// so nothing here goes to the heap.
class LBoundedText {
 public:
  explicit LBoundedText(char* out) : pOut(out) { pOut[0] = '\0'; }
  void Append(const char* text, size_t length) {
    for (size_t i = 0; i < length && text[i] && nLength + 1 < kShortTextSize; ++i) pOut[nLength++] = text[i];
    pOut[nLength] = '\0';
  }
  void Append(const char* text) { Append(text, std::strlen(text)); }

 private:
  char* pOut;          // the caller's buffer, always terminated
  size_t nLength = 0;  // bytes written so far
};

void AppendGrouped(LBoundedText& out, const char* digits, size_t count, const char* separator) {
  for (size_t i = 0; i < count; ++i) {
    if (i > 0 && (count - i) % 3 == 0) out.Append(separator);
    out.Append(digits + i, 1);
  }
}

void FormatMoneyText(const LRegionalOptions& options, int64_t amount, char out[kShortTextSize], const char* suffix,
                     bool parentheses, bool withSymbol) {
  LBoundedText text(out);
  const bool negative = amount < 0;
  // The magnitude as unsigned, so that the most negative amount has one.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
  if (negative) text.Append(parentheses ? "(" : "-");
  if (withSymbol && options.nCurrencyOrder == kCurrencySymbolBefore) text.Append(options.szCurrencySymbol);

  // The digits of the magnitude, with leading zeros so that the whole part
  // has at least one digit and the fraction exactly d digits.
  const size_t fractionDigits =
      options.nCurrencyDigits > 0 ? std::min<size_t>(options.nCurrencyDigits, kShortTextSize) : 0;
  char number[24];
  const size_t numberLength =
      static_cast<size_t>(std::to_chars(number, number + sizeof number, magnitude).ptr - number);
  char digits[kShortTextSize + sizeof number + 1];
  const size_t zeros = numberLength < fractionDigits + 1 ? fractionDigits + 1 - numberLength : 0;
  std::memset(digits, '0', zeros);
  std::memcpy(digits + zeros, number, numberLength);
  digits[zeros + numberLength] = '\0';
  const size_t wholeDigits = zeros + numberLength - fractionDigits;
  AppendGrouped(text, digits, wholeDigits, options.szThousandsSymbol);
  if (fractionDigits > 0) {
    text.Append(options.szDecimalSymbol);
    text.Append(digits + wholeDigits, fractionDigits);
  }

  if (withSymbol && options.nCurrencyOrder == kCurrencySymbolAfter) text.Append(options.szCurrencySymbol);
  if (negative && parentheses) text.Append(")");
  if (suffix && *suffix) text.Append(suffix);
}

// Decimal digits of the money limit.
constexpr int kMoneyDigits = 14;

// a * 10 + digit, held at the money limit: every step only grows, so a
// value held there stays above the limit of the final amount.
int64_t GrowHeld(int64_t a, int digit) {
  return a >= kMoneyLimit ? kMoneyLimit : std::min(a * 10 + digit, kMoneyLimit);
}

// What the lenient readers of money and record fields have taken of a
// number: the whole part's digits (the first 259), the fraction, and
// whether a '-' was seen.
struct NumberReading {
  char whole[kShortTextSize];
  size_t wholeCount = 0;
  int64_t fraction = 0;
  int fractionCount = 0;
  bool negative = false;
  bool inFraction = false;

  void AddWholeDigit(char c) {
    if (wholeCount < kMaxWholeDigits) whole[wholeCount++] = c;
  }
  const char* Whole() {
    whole[wholeCount] = '\0';
    return whole;
  }
};

// ---- Plain numbers ----

const char* LibraryDecimalPoint() {
  const lconv* lc = std::localeconv();
  return lc && lc->decimal_point && *lc->decimal_point ? lc->decimal_point : ".";
}

// The exact powers of ten of a double.
constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxExactPower = 22;
constexpr uint64_t kMaxExactInteger = uint64_t{1} << 53;
constexpr int kMaxFastDigits = 19;
constexpr int64_t kExponentLimit = 100000000;

// ---- The locale ----

// Where the locale's currency symbol is taken: a country and the range of
// its offsets from UTC, in minutes west (a time zone east of Greenwich is
// negative). Elsewhere the symbol is left empty.
struct LCurrencyCountry {
  char szCode[3];
  int nLowestMinutesWest;
  int nHighestMinutesWest;
};

constexpr LCurrencyCountry kCurrencyCountries[] = {
    {"AR", 180, 180},   {"AU", -660, -480}, {"BR", 120, 300},   {"CA", 150, 480},   {"CR", 360, 360},
    {"DK", -120, -60},  {"EG", -120, -120}, {"GR", -180, -120}, {"IN", -330, -330}, {"ID", -540, -420},
    {"IE", -120, -60},  {"IL", -180, -120}, {"KR", -540, -540}, {"MY", -480, -480}, {"NZ", -825, -720},
    {"PA", 300, 300},   {"PH", -480, -480}, {"SG", -480, -480}, {"ZA", -180, -120}, {"LK", -330, -330},
    {"TH", -420, -420}, {"GB", -60, 0},     {"US", 180, 600},   {"VN", -420, -420},
};

int CurrentMinutesWest() {
  const time_t now = std::time(nullptr);
  struct tm local {};
  if (!localtime_r(&now, &local)) return 0;
  return static_cast<int>(-local.tm_gmtoff / 60);
}

std::atomic<int> g_localeDateOrder{-1};

}  // namespace

void FormatMoney(const LRegionalOptions& options, int64_t amount, char out[kShortTextSize], const char* suffix,
                 bool parentheses) {
  FormatMoneyText(options, amount, out, suffix, parentheses, true);
}

void FormatMoneyNoSymbol(const LRegionalOptions& options, int64_t amount, char out[kShortTextSize], const char* suffix,
                         bool parentheses) {
  FormatMoneyText(options, amount, out, suffix, parentheses, false);
}

int64_t ParseMoney(const LRegionalOptions& options, const char* text) {
  // The decimal symbol is matched whole: the first byte of a symbol of
  // several bytes ("٫") can begin other characters too (the grouping "٬").
  const char* decimal = options.szDecimalSymbol;
  const size_t decimalLength = std::strlen(decimal);
  const int fractionLimit = options.nCurrencyDigits > 0 ? options.nCurrencyDigits : 0;
  const char* symbol = options.szCurrencySymbol;
  NumberReading r;
  const char* p = text ? text : "";
  while (*p) {
    if (r.inFraction && r.fractionCount >= fractionLimit) break;
    if (*symbol && *p == symbol[0]) {
      // Skip what matches of the currency symbol; the first character
      // that differs is read as usual.
      ++p;
      for (const char* s = symbol + 1; *s && *p == *s; ++s) ++p;
      continue;
    }
    if (decimalLength && std::strncmp(p, decimal, decimalLength) == 0) {
      r.inFraction = true;
      p += decimalLength;
      continue;
    }
    const char c = *p++;
    if (c >= '0' && c <= '9') {
      if (r.inFraction) {
        r.fraction = GrowHeld(r.fraction, c - '0');
        ++r.fractionCount;
      } else if (r.wholeCount > 0 || c != '0') {
        // Leading zeros carry no value and do not count.
        r.AddWholeDigit(c);
      }
    } else if (c == '-') {
      r.negative = true;
    }
  }

  int64_t amount = r.wholeCount > kMoneyDigits ? kMoneyLimit : std::min(ParseInt64(r.Whole()), kMoneyLimit);
  if (fractionLimit > 0) {
    // Past kMoneyDigits steps every value but 0 is held at the limit.
    for (int i = 0; i < std::min(fractionLimit, kMoneyDigits); ++i) amount = GrowHeld(amount, 0);
    int64_t fraction = r.fraction;
    for (int i = 0; i < std::min(fractionLimit - r.fractionCount, kMoneyDigits); ++i) fraction = GrowHeld(fraction, 0);
    amount = std::min(amount + fraction, kMoneyLimit);
  }
  return r.negative ? -amount : amount;
}

void FormatNumberDouble(const LNumberFormat& options, char out[kShortTextSize], bool force, double x) {
  const int decimals = (force || x != std::trunc(x)) ? std::max(options.nNumberDigits, 0) : 0;
  char directive[32];
  SNPrintf(directive, sizeof directive, "%%.%df", decimals);
  LString text;
  FormatString(text, directive, x);
  text.ReplaceAll(LibraryDecimalPoint(), options.szDecimalSymbol);
  if (text.Length() < kShortTextSize) {
    CopyStringBounded(out, text.c_str(), kShortTextSize);
    return;
  }
  char shortest[kShortTextSize];
  FormatDouble(shortest, 17, 'g', false, x);
  text = shortest;
  text.ReplaceAll(".", options.szDecimalSymbol);
  CopyStringBounded(out, text.Length() < kShortTextSize ? text.c_str() : "", kShortTextSize);
}

int64_t ParseInt64(const char* text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
  while (*p >= 1 && *p <= ' ') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  uint64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    const unsigned digit = *p - '0';
    if (value > (static_cast<uint64_t>(INT64_MAX) - digit) / 10)
      value = INT64_MAX;
    else
      value = value * 10 + digit;
  }
  return negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
}

double ParseDecimalText(const char* text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
  while (*p >= 1 && *p <= ' ') ++p;
  NumberReading r;
  for (; *p > ' '; ++p) {
    const unsigned char c = *p;
    if (c >= '0' && c <= '9') {
      if (!r.inFraction) {
        r.AddWholeDigit(static_cast<char>(c));
      } else {
        r.fraction = r.fraction * 10 + (c - '0');
        if (++r.fractionCount == 6) break;
      }
    } else if (c == '-') {
      r.negative = true;
    } else if (c == '.') {
      r.inFraction = true;
    }
  }
  // The digits alone: no decimal point, so the C library's locale does not
  // matter here.
  double value = r.wholeCount ? std::strtod(r.Whole(), nullptr) : 0.0;
  if (r.fractionCount) value += static_cast<double>(r.fraction) / kExactPowers[r.fractionCount];
  return r.negative ? -value : value;
}

bool ParseDouble(const char* text, double* out) {
  if (!text) return ParseDoubleStrtod("", out);
  const char* p = text;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  uint64_t mantissa = 0;
  int significant = 0;
  int64_t exponent = 0;
  bool point = false;
  bool digits = false;
  for (;; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') {
      digits = true;
      if (mantissa != 0 || c != '0') {
        if (++significant > kMaxFastDigits) return ParseDoubleStrtod(text, out);
        mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
      }
      if (point) --exponent;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return ParseDoubleStrtod(text, out);
  if (*p == 'x' || *p == 'X') return ParseDoubleStrtod(text, out);
  if (*p == 'e' || *p == 'E') {
    ++p;
    bool exponentNegative = false;
    if (*p == '+' || *p == '-') exponentNegative = *p++ == '-';
    int64_t e = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
      if (e < kExponentLimit) e = e * 10 + (*p - '0');
    }
    exponent += exponentNegative ? -e : e;
  }
  if (mantissa > kMaxExactInteger || exponent < -kMaxExactPower || exponent > kMaxExactPower)
    return ParseDoubleStrtod(text, out);
  // Both the integer and the power are exact doubles, so one operation
  // gives the nearest double.
  double value = static_cast<double>(mantissa);
  if (exponent >= 0)
    value *= kExactPowers[exponent];
  else
    value /= kExactPowers[-exponent];
  *out = negative ? -value : value;
  return true;
}

bool ParseDoubleCommaOrPoint(const char* text, double* out) {
  if (text && std::strchr(text, ',') && !std::strchr(text, '.')) {
    LString copy(text);
    ReplaceChar(copy.pBuffer, ',', '.');
    return ParseDouble(copy.c_str(), out);
  }
  return ParseDouble(text, out);
}

bool ParseDoubleStrtod(const char* text, double* out) {
  // The C locale's own reader: '.' is the decimal point whatever locale
  // the program's windows set for the C library.
  static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  if (!text) text = "";
  char* end = nullptr;
  const double value = cLocale ? ::strtod_l(text, &end, cLocale) : std::strtod(text, &end);
  if (end == text) {
    *out = 0;
    return false;
  }
  *out = value;
  return true;
}

void LoadLocaleSeparators(LNumberFormat& options) {
  const std::string decimal = PlatformLocaleDecimalSeparator();
  const std::string group = PlatformLocaleGroupSeparator();
  StrlcpyUTF8(options.szDecimalSymbol, decimal.empty() ? "." : decimal.c_str(), kLocaleSymbolSize);
  StrlcpyUTF8(options.szThousandsSymbol, group.empty() ? "," : group.c_str(), kLocaleSymbolSize);
  options.nNumberDigits = 2;
}

void LoadLocaleNumberFormat(LRegionalOptions& options) {
  LoadLocaleSeparators(options);
  options.szCurrencySymbol[0] = '\0';
  std::string country = PlatformLocaleCountryCode();
  if (country.empty()) country = "US";
  const int minutesWest = CurrentMinutesWest();
  for (const LCurrencyCountry& row : kCurrencyCountries) {
    if (country != row.szCode || minutesWest < row.nLowestMinutesWest || minutesWest > row.nHighestMinutesWest)
      continue;
    const std::string symbol = PlatformLocaleCurrencySymbol();
    StrlcpyUTF8(options.szCurrencySymbol, symbol.empty() ? "$" : symbol.c_str(), kLocaleSymbolSize);
    break;
  }
  options.nCurrencyOrder = kCurrencySymbolBefore;
  const int digits = PlatformLocaleCurrencyDigits();
  options.nCurrencyDigits = digits > 0 ? digits : 0;
}

int ReadLocaleDateOrder() {
  const std::string format = PlatformLocaleShortDateFormat();
  bool quoted = false;
  for (char c : format) {
    if (c == '\'') {
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (c == 'L' || c == 'M') {
      return kDateOrderMonthDayYear;
    } else if (c == 'd') {
      return kDateOrderDayMonthYear;
    } else if (c == 'u' || c == 'y') {
      return kDateOrderYearMonthDay;
    }
  }
  return kDateOrderDayMonthYear;
}

int GetLocaleDateOrder() {
  int order = g_localeDateOrder.load();
  if (order < 0) {
    order = ReadLocaleDateOrder();
    g_localeDateOrder.store(order);
  }
  return order;
}

void InitDateOrder(int32_t* order) { *order = ReadLocaleDateOrder(); }

void ConvertLocaleDateToISO(const LRegionalOptions* /*options*/, const char* text, char* out) {
  time_t t = 0;
  ParseLocaleDate(&t, text);
  FormatDate(t, out);
}

void SetLocaleDateOrderForTesting(int order) { g_localeDateOrder.store(order); }

// ---- Dates as the user reads them ----

namespace {

std::mutex g_datePatternLock;
std::string g_datePattern;  // empty until read; guarded by the lock
// Counts the changes of the pattern: moved under the lock, read without it
// by a thread whose texts are of the current pattern already.
std::atomic<unsigned> g_datePatternGeneration{0};

// The texts one thread wrote with the pattern of one reading.
struct LocaleDateTexts {
  unsigned generation = ~0u;
  std::string pattern;
  std::unordered_map<int32_t, std::string> textOfKey;
  // Looked up by a text as it lies in a list, without copying it.
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, int32_t, TextHash, std::equal_to<>> keyOfText;
};

LocaleDateTexts& CurrentDateTexts() {
  thread_local LocaleDateTexts texts;
  if (texts.generation == g_datePatternGeneration.load(std::memory_order_acquire)) return texts;
  std::lock_guard<std::mutex> guard(g_datePatternLock);
  if (g_datePattern.empty()) {
    std::string pattern = PlatformLocaleShortDateFormat();
    if (pattern.find("yyyy") == std::string::npos) {
      const size_t at = pattern.find("yy");
      if (at != std::string::npos) pattern.replace(at, 2, "yyyy");
    }
    g_datePattern = pattern.empty() ? "yyyy-MM-dd" : pattern;
    ++g_datePatternGeneration;
  }
  if (texts.generation != g_datePatternGeneration.load()) {
    texts.generation = g_datePatternGeneration.load();
    texts.pattern = g_datePattern;
    texts.textOfKey.clear();
    texts.keyOfText.clear();
  }
  return texts;
}

// year * 10000 + month * 100 + day of a "YYYY-MM-DD" text; 0 for another.
int32_t IsoDateKey(const char* text) {
  if (!text) return 0;
  for (int i = 0; i < 10; ++i) {
    const bool dash = i == 4 || i == 7;
    if (dash ? text[i] != '-' : (text[i] < '0' || text[i] > '9')) return 0;
  }
  if (text[10] != '\0') return 0;
  auto number = [text](int from, int length) {
    int32_t value = 0;
    for (int i = from; i < from + length; ++i) value = value * 10 + (text[i] - '0');
    return value;
  };
  const int32_t month = number(5, 2), day = number(8, 2);
  if (month < 1 || month > 12 || day < 1 || day > 31) return 0;
  return number(0, 4) * 10000 + month * 100 + day;
}

}  // namespace

std::string GetLocaleDatePattern() { return CurrentDateTexts().pattern; }

void SetDisplayDatePattern(const std::string& pattern) {
  std::lock_guard<std::mutex> guard(g_datePatternLock);
  if (pattern == g_datePattern) return;
  g_datePattern = pattern;
  // An empty pattern is read from the locale, and counted again, at the
  // next use; counting it now sends that use past every thread's texts.
  ++g_datePatternGeneration;
}

std::string DatePatternOfFormat(int format, int order, char separator) {
  const char* day = format <= 1 ? "d" : "dd";
  const char* month = format == 0 ? "MMMM" : format == 1 ? "MMM" : "MM";
  const char* year = format <= 2 ? "yyyy" : "yy";
  // A separator that could read as a field letter or a quote is quoted.
  const bool isLetter = (separator >= 'a' && separator <= 'z') || (separator >= 'A' && separator <= 'Z');
  const char quotedQuote[] = {'\'', '\'', '\0'};
  const char quotedLetter[] = {'\'', separator, '\'', '\0'};
  const char plain[] = {separator, '\0'};
  const char* between = separator == '\'' ? quotedQuote : isLetter ? quotedLetter : plain;
  const char* const kOrders[3][3] = {{month, day, year}, {day, month, year}, {year, month, day}};
  const char* const* parts = kOrders[order == kDateOrderDayMonthYear || order == kDateOrderYearMonthDay ? order : 0];
  std::string pattern;
  pattern.reserve(16);
  pattern.append(parts[0]).append(between).append(parts[1]).append(between).append(parts[2]);
  return pattern;
}

void FormatLocaleDate(const char* isoDate, char out[kShortTextSize]) {
  const int32_t key = IsoDateKey(isoDate);
  if (key == 0) {
    CopyStringBounded(out, isoDate ? isoDate : "", kShortTextSize);
    return;
  }
  LocaleDateTexts& texts = CurrentDateTexts();
  auto found = texts.textOfKey.find(key);
  if (found == texts.textOfKey.end()) {
    std::string text = PlatformLocaleFormatDate(key / 10000, key / 100 % 100, key % 100, texts.pattern);
    if (text.empty() || text.size() >= kShortTextSize) text = isoDate;
    texts.keyOfText.emplace(text, key);
    found = texts.textOfKey.emplace(key, std::move(text)).first;
  }
  CopyStringBounded(out, found->second.c_str(), kShortTextSize);
}

int32_t LocaleDateSortKey(const char* text) {
  if (!text || !*text) return 0;
  LocaleDateTexts& texts = CurrentDateTexts();
  auto found = texts.keyOfText.find(std::string_view(text));
  return found != texts.keyOfText.end() ? found->second : IsoDateKey(text);
}

void LocaleDateToIso(const char* text, char out[kShortTextSize]) {
  const int32_t key = LocaleDateSortKey(text);
  if (key == 0) {
    CopyStringBounded(out, text ? text : "", kShortTextSize);
    return;
  }
  SNPrintf(out, kShortTextSize, "%.4d-%.2d-%.2d", key / 10000, key / 100 % 100, key % 100);
}

void ResetLocaleDatePatternForTesting() {
  SetDisplayDatePattern(std::string());
  g_localeDateOrder.store(-1);
}
