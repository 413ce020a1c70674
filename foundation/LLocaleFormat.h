// Numbers, money and dates in the user's regional options.
//
// Money amounts are 64-bit integers in minor units of the user's currency
// (cents for 2 currency digits); FormatMoney and ParseMoney turn them into
// text and back with the options' symbols. The options are filled from the
// system locale on first use (LoadLocaleNumberFormat) and kept by the
// document, whose first fields they are. Plain decimal numbers of record
// fields, settings and server replies are read with ParseDouble, which does
// not depend on the C library's locale.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/LString.h"

// Money amounts stay within plus or minus this many minor units.
constexpr int64_t kMoneyLimit = 10000000000000LL;

// Currency symbol positions (nCurrencyOrder); any other value shows none.
constexpr int32_t kCurrencySymbolBefore = 0;
constexpr int32_t kCurrencySymbolAfter = 1;

// Date field orders (nDateOrder, GetLocaleDateOrder).
constexpr int kDateOrderMonthDayYear = 0;
constexpr int kDateOrderDayMonthYear = 1;
constexpr int kDateOrderYearMonthDay = 2;

// The number-format record: what LoadLocaleSeparators fills.
struct LNumberFormat {
  char szDecimalSymbol[kShortTextSize] = ".";
  char szThousandsSymbol[kShortTextSize] = ",";
  int32_t nNumberDigits = 2;  // decimal places of plain numbers
};

// The regional options: the number format, then the currency and the
// order of date fields.
struct LRegionalOptions : LNumberFormat {
  char szCurrencySymbol[kShortTextSize] = "";  // may be empty
  int32_t nCurrencyOrder = kCurrencySymbolBefore;
  int32_t nCurrencyDigits = 2;  // amounts are integers in units of 10^-digits
  int32_t nDateOrder = kDateOrderDayMonthYear;
};

// ---- Money ----

// The amount (minor units) as text: '-' or, with the parentheses flag, '('
// and ')' around a negative amount; the currency symbol before or after;
// the whole units grouped by threes with the thousands symbol; the decimal
// symbol and nCurrencyDigits fraction digits; then the suffix. The text is
// cut to 259 bytes.
void FormatMoney(const LRegionalOptions& options, int64_t amount, char out[kShortTextSize], const char* suffix,
                 bool parentheses);
// The same text without the currency symbol.
void FormatMoneyNoSymbol(const LRegionalOptions& options, int64_t amount, char out[kShortTextSize], const char* suffix,
                         bool parentheses);
// A typed amount in minor units, within plus or minus kMoneyLimit. The
// currency symbol, grouping symbols, blanks and letters are skipped; a '-'
// anywhere before the last fraction digit makes it negative; the fraction
// is cut or padded to nCurrencyDigits digits.
int64_t ParseMoney(const LRegionalOptions& options, const char* text);

// ---- Plain numbers ----

// x with nNumberDigits decimals (none for a whole number unless force is
// set) and the options' decimal symbol; a text that would not fit 259 bytes
// falls back to 17 significant digits, and to the empty text when even
// that does not fit.
void FormatNumberDouble(const LNumberFormat& options, char out[kShortTextSize], bool force, double x);
// Leading blanks and control characters skipped, an optional sign, decimal
// digits up to the first other character; saturates at 2^63 - 1 and at
// -(2^63 - 1). No digits give 0.
int64_t ParseInt64(const char* text);
// The reader of double-valued record fields: digits with one '.', at most
// six fraction digits, a '-' anywhere makes the number negative, other
// characters (grouping commas) are skipped; the reading ends at a blank.
double ParseDecimalText(const char* text);
// A decimal number with '.' as the decimal point (an optional sign,
// digits, an optional exponent; trailing characters are ignored). True
// when a number was read; *out is then the nearest double, exactly as
// strtod gives it in the C locale. The C library's current locale does not
// matter. Ordinary texts are read without strtod.
bool ParseDouble(const char* text, double* out);
// As ParseDouble, but a text with a ',' and no '.' is read with the comma
// as the decimal point.
bool ParseDoubleCommaOrPoint(const char* text, double* out);
// The general path of ParseDouble: strtod of the C locale, so '.' is the
// decimal point whatever the C library's current locale. False (and *out 0)
// when strtod read nothing.
bool ParseDoubleStrtod(const char* text, double* out);

// ---- The locale ----

// Decimal and grouping symbols of the locale ("." and "," when it has
// none), each at most 5 bytes of UTF-8; 2 decimals.
void LoadLocaleSeparators(LNumberFormat& options);
// LoadLocaleSeparators, then the currency: the locale's symbol where the
// country and the time zone are among those the program was made for
// (else empty), shown before the amount, with the locale currency's
// number of fraction digits (0 when unknown).
void LoadLocaleNumberFormat(LRegionalOptions& options);
// The locale's date field order (kDateOrder...) from its numeric date
// format; day-month-year when it cannot be read.
int ReadLocaleDateOrder();
// ReadLocaleDateOrder, read once per process.
int GetLocaleDateOrder();
// Stores ReadLocaleDateOrder in *order (the document's nDateOrder).
void InitDateOrder(int32_t* order);
// A date typed in the locale's field order (ParseLocaleDate) as
// "%.4d-%.2d-%.2d" into a buffer of at least 11 bytes; the empty text when
// it gives no date. The options are not read.
void ConvertLocaleDateToISO(const LRegionalOptions* options, const char* text, char* out);

// Tests only: makes GetLocaleDateOrder answer order from now on; -1 reads
// the locale again at the next call.
void SetLocaleDateOrderForTesting(int order);

// ---- Dates as the user reads them ----
//
// Lists and date pickers write a date in the time locale's short format
// with the year in full ("M/d/yyyy", "dd.MM.yyyy", "yyyy-MM-dd"), the
// format the date order of the regional options comes from.

// That format in the letters of PlatformLocaleShortDateFormat, read once
// per process ("yyyy-MM-dd" when the locale gives none).
std::string GetLocaleDatePattern();
// A "YYYY-MM-DD" date in that format into the buffer; any other text is
// copied as it stands. Each date is formatted once per thread.
void FormatLocaleDate(const char* isoDate, char out[kShortTextSize]);
// The date a text of FormatLocaleDate (or a "YYYY-MM-DD" text) names as
// year * 10000 + month * 100 + day, for sorting; 0 for another text.
int32_t LocaleDateSortKey(const char* text);
// The "YYYY-MM-DD" date a text of FormatLocaleDate names, back into the
// buffer; any other text is copied as it stands.
void LocaleDateToIso(const char* text, char out[kShortTextSize]);
// Tests only: the locale's format and date order are read again at the
// next call.
void ResetLocaleDatePatternForTesting();
