// The user's locale from the environment (PlatformLocale.h).
#include "platform/PlatformLocale.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <cstdlib>

namespace {

const char* CategoryVariable(PlatformLocaleCategory category) {
  switch (category) {
    case PlatformLocaleCategory::kNumeric:
      return "LC_NUMERIC";
    case PlatformLocaleCategory::kMonetary:
      return "LC_MONETARY";
    case PlatformLocaleCategory::kTime:
      return "LC_TIME";
    case PlatformLocaleCategory::kMessages:
      return "LC_MESSAGES";
  }
  // Reached only by a value outside the enumerators; the switch has no default.
  return "LC_ALL";
}

// Qt knows the locale data by language and country; the codeset and the
// modifier of a POSIX name ("de_DE.UTF-8@euro") do not change it.
QLocale LocaleFor(PlatformLocaleCategory category) {
  std::string name = PlatformLocaleName(category);
  // "de_DE.UTF-8@euro" is cut to "de_DE". With neither mark present, find_first_of gives npos and
  // the whole name stays. The cut must come before the test below, so that "C.UTF-8" is recognized
  // as "C".
  name = name.substr(0, name.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return QLocale::c();
  return QLocale(QString::fromStdString(name));
}

std::string Utf8(const QString& s) { return s.toStdString(); }

}  // namespace

std::string PlatformLocaleName(PlatformLocaleCategory category) {
  for (const char* var : {"LC_ALL", CategoryVariable(category), "LANG"}) {
    const char* value = std::getenv(var);
    // A variable set to an empty string counts as unset, so LC_ALL="" lets the category's own
    // variable decide.
    if (value && *value) return value;
  }
  return "C";
}

std::string PlatformLocaleDecimalSeparator() {
  return Utf8(LocaleFor(PlatformLocaleCategory::kNumeric).decimalPoint());
}

std::string PlatformLocaleGroupSeparator() {
  return Utf8(LocaleFor(PlatformLocaleCategory::kNumeric).groupSeparator());
}

std::string PlatformLocaleCountryCode() {
  QLocale locale = LocaleFor(PlatformLocaleCategory::kMonetary);
  if (locale.territory() == QLocale::AnyTerritory) return std::string();
  return Utf8(QLocale::territoryToCode(locale.territory()));
}

std::string PlatformLocaleLanguageCode() {
  QLocale locale = LocaleFor(PlatformLocaleCategory::kMessages);
  // Qt's code for the C language is "C", not an empty text, so that case is caught before the
  // lookup.
  if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage) return std::string();
  // Restricting the lookup to ISO 639 part 1 keeps three-letter codes out of the result.
  return Utf8(QLocale::languageToCode(locale.language(), QLocale::ISO639Part1));
}

std::string PlatformLocaleCurrencySymbol() {
  QLocale locale = LocaleFor(PlatformLocaleCategory::kMonetary);
  // Asks for the sign, such as "€", and not the ISO code "EUR".
  return Utf8(locale.currencySymbol(QLocale::CurrencySymbol));
}

int PlatformLocaleCurrencyDigits() {
  // Qt writes a currency amount with the currency's own number of fraction
  // digits: count them in the text of zero.
  QLocale locale = LocaleFor(PlatformLocaleCategory::kMonetary);
  const QString text = locale.toCurrencyString(0.0);
  const QString point = locale.decimalPoint();
  if (text.isEmpty() || point.isEmpty()) return -1;
  qsizetype at = text.lastIndexOf(point);
  // No decimal point in the text means a currency without fraction digits, as in "¥0".
  if (at < 0) return 0;
  int digits = 0;
  // For "0,00 €" the point is at 1, so counting starts at 2 and stops at the space, giving 2.
  // isDigit also accepts digits of other scripts, which some locales write.
  for (qsizetype i = at + point.size(); i < text.size() && text[i].isDigit(); ++i) ++digits;
  return digits;
}

std::string PlatformLocaleShortDateFormat() {
  return Utf8(LocaleFor(PlatformLocaleCategory::kTime).dateFormat(QLocale::ShortFormat));
}

std::string PlatformLocaleFormatDate(int year, int month, int day, const std::string& format) {
  const QDate date(year, month, day);
  // QDate checks the day against the month and leap years: 29 February 2023 gives "", 29 February
  // 2024 is formatted.
  if (!date.isValid()) return std::string();
  return Utf8(LocaleFor(PlatformLocaleCategory::kTime).toString(date, QString::fromStdString(format)));
}
