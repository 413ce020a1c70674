// The user's locale: number separators, currency and date format, chosen
// the POSIX way from the environment (LC_ALL, then the category's own
// variable, then LANG; the "C" locale when none is set). The data itself
// ships with the program, so it does not depend on the locales installed
// on the machine. Every call reads the environment afresh.
#pragma once

#include <string>

enum class PlatformLocaleCategory {
  kNumeric,   // LC_NUMERIC: decimal and grouping separators
  kMonetary,  // LC_MONETARY: country, currency symbol and digits
  kTime,      // LC_TIME: date formats
  kMessages,  // LC_MESSAGES: the language of texts
};

// The locale name the environment gives for the category, as set
// ("de_DE.UTF-8"); "C" when no variable is set or all are empty.
std::string PlatformLocaleName(PlatformLocaleCategory category);

// Decimal separator of plain numbers (UTF-8); empty when the locale has none.
std::string PlatformLocaleDecimalSeparator();
// Digit grouping separator of plain numbers (UTF-8); empty when none.
std::string PlatformLocaleGroupSeparator();
// Two-letter country code of the monetary locale ("DE"); empty when the
// locale names no country.
std::string PlatformLocaleCountryCode();
// Two-letter language code of the messages locale ("de"); empty for the
// "C" locale.
std::string PlatformLocaleLanguageCode();
// Currency symbol of the monetary locale (UTF-8, "€"); empty when none.
std::string PlatformLocaleCurrencySymbol();
// Fraction digits of the monetary locale's currency (2 for cents, 0 for
// the yen); -1 when they cannot be read.
int PlatformLocaleCurrencyDigits();
// The time locale's short numeric date format, with 'd', 'M' and 'y' for
// the fields and literal text between single quotes ("M/d/yy",
// "dd.MM.yy", "yyyy/MM/dd"); empty when it cannot be had.
std::string PlatformLocaleShortDateFormat();
// The date (month 1 to 12) written in the format (the letters of
// PlatformLocaleShortDateFormat, month names in the time locale's
// language); empty for a date that does not exist.
std::string PlatformLocaleFormatDate(int year, int month, int day, const std::string& format);
