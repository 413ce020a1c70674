// The document: opening the data file, its regional options and the check
// of typed money amounts (LDocument.h).
#include "datastore/LDocument.h"

#include <cstring>
#include <string>

#include "datastore/LAppTable.h"
#include "datastore/LDatePresets.h"
#include "datastore/LTableColumns.h"
#include "foundation/LDisplayDatePattern.h"
#include "foundation/LFile.h"
#include "foundation/LFormat.h"
#include "foundation/LSystemUtils.h"
#include "platform/PlatformLocale.h"

namespace {

// Symbols loaded from the data file are cut to this many bytes.
constexpr size_t kMaxSymbolLength = 10;

// Copies a symbol cut at 10 bytes, never inside a UTF-8 character.
void CopySymbol(char out[kShortTextSize], const char* symbol) { StrlcpyUTF8(out, symbol, kMaxSymbolLength + 1); }

bool StartsWith(const char* text, const char* prefix, size_t length) {
  return length && std::strncmp(text, prefix, length) == 0;
}

}  // namespace

LProfile::LProfile() {
  LoadLocaleNumberFormat(*this);
  InitDateOrder(&nDateOrder);
}

void LProfile::CloseDatabase() {
  delete pStore;
  pStore = nullptr;
}

bool LProfile::OpenDatabase(const char* name) {
  CloseDatabase();
  CopyStringBounded(szDatabaseName, name, sizeof szDatabaseName);
  szOpenError[0] = '\0';
  pStore = new LDataStore(name);

  char path[kPathSize];
  GetNamedDatabasePath(path, name);
  int tables = 0;
  if (!FileExists(path)) {
    SNPrintf(szOpenError, sizeof szOpenError, "The data file \"%s\" does not exist.", path);
  } else if (!pStore->hDb) {
    SNPrintf(szOpenError, sizeof szOpenError, "The data file \"%s\" cannot be opened.", path);
  } else if (!pStore->QueryInt("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'", &tables)) {
    SNPrintf(szOpenError, sizeof szOpenError, "The file \"%s\" is damaged or is not a Pursewell data file.", path);
  } else if (tables == 0) {
    SNPrintf(szOpenError, sizeof szOpenError, "The data file \"%s\" holds no data.", path);
  } else if (char missing[kShortTextSize]; !CheckReadColumns(pStore, missing)) {
    // Every reader of whole transaction and investment rows takes these
    // columns by position: a file without one of them is not read at all.
    SNPrintf(szOpenError, sizeof szOpenError,
             "The data file \"%s\" is damaged or is not a Pursewell data file: it has no column %s.", path, missing);
  }
  if (szOpenError[0]) pStore->Close();
  LoadRegionalOptions();
  return szOpenError[0] == '\0';
}

void LProfile::LoadRegionalOptions() {
  LAppTable misc(pStore, "Misc");
  LTransaction options;
  if (misc.table.FindByKey(options, "Options") && !options.GetBool("Init", false)) {
    options.SetInt("CurrencyOrder", nCurrencyOrder);
    options.SetInt("CurrencyDigits", nCurrencyDigits);
    options.SetString("DecimalSymbol", szDecimalSymbol);
    options.SetString("ThousandsSymbol", szThousandsSymbol);
    if (!szCurrencySymbol[0]) CopyStringBounded(szCurrencySymbol, "$", sizeof szCurrencySymbol);
    options.SetString("CurrencySymbol", szCurrencySymbol);
    char mainName[kShortTextSize], minorName[kShortTextSize];
    GetCurrencyUnitNames(szCurrencySymbol, mainName, minorName);
    options.SetString("CurrencyName", mainName);
    char country[kShortTextSize];
    GetLocaleCountryCode(country);
    const bool letterPaper = std::strcmp(country, "US") == 0 || std::strcmp(country, "CA") == 0;
    options.SetInt("PaperSize", letterPaper ? 1 : 0);
    options.SetString("Init", "1");
  }
  char text[kShortTextSize];
  options.GetString("CurrencySymbol", "$", text);
  CopySymbol(szCurrencySymbol, text);
  nCurrencyOrder = options.GetInt("CurrencyOrder", 0);
  nCurrencyDigits = options.GetInt("CurrencyDigits", 2);
  options.GetString("DecimalSymbol", ".", text);
  CopySymbol(szDecimalSymbol, text);
  options.GetString("ThousandsSymbol", ",", text);
  CopySymbol(szThousandsSymbol, text);
  nPrintedDateFormat = options.GetInt("PrintedDateFormat", kPrintedDateNumeric);
  nDateOrder = GetPrintedDateOrder(options);
  cDateSeparator = GetPrintedDateSeparator(options);
  // Lists, date pickers and report subtitles show dates in the one format
  // of the Regional page; a book without a choice shows its defaults (four-
  // digit numbers in the locale's order), so no window disagrees with the
  // reports' subtitles.
  SetDisplayDatePattern(DatePatternOfFormat(nPrintedDateFormat, nDateOrder, cDateSeparator));
  options.Save();
}

void FormatDocumentDate(const LProfile& profile, const char* date, char out[kShortTextSize]) {
  FormatDateForPrint(profile.nPrintedDateFormat, profile.nDateOrder, profile.cDateSeparator, date, out);
}

bool LProfile::IsValidAmount(const char* text) const {
  if (!text || !*text) return false;
  const size_t symbolLength = std::strlen(szCurrencySymbol);
  const size_t decimalLength = std::strlen(szDecimalSymbol);
  const size_t thousandsLength = std::strlen(szThousandsSymbol);
  bool haveSymbol = false, haveSign = false, haveNumber = false, haveDigit = false;
  const char* p = text;
  for (;;) {
    size_t skipped = 0;
    for (; *p && static_cast<unsigned char>(*p) < '!'; ++p) ++skipped;
    if (!*p) {
      if (skipped && haveNumber) return false;  // blanks at the end
      break;
    }
    if (StartsWith(p, szCurrencySymbol, symbolLength)) {
      if (haveSymbol) return false;
      haveSymbol = true;
      p += symbolLength;
      continue;
    }
    if (haveNumber) return false;
    if (*p == '-') {
      if (haveSign) return false;
      haveSign = true;
      ++p;
      continue;
    }
    // The number: digits, thousands and decimal symbols. Thousands symbols
    // stand only in the whole part and only between groups: the first group
    // has one to three digits, the last exactly three, any between two or
    // three ("12,34,567"). "12,50" with the decimal symbol "." is no amount
    // (it would read as 1,250), nor is "1234,567".
    haveNumber = true;
    bool haveDecimal = false, grouped = false;
    int groupDigits = 0;  // digits of the whole part since the last thousands symbol
    int decimals = 0;     // digits after the decimal symbol
    for (;;) {
      if (*p >= '0' && *p <= '9') {
        haveDigit = true;
        if (!haveDecimal) ++groupDigits;
        // A digit past the currency's own would be cut off: 12.999 is no
        // amount of a currency with two digits (12.990 is).
        if (haveDecimal && ++decimals > nCurrencyDigits && *p != '0') return false;
        ++p;
      } else if (StartsWith(p, szThousandsSymbol, thousandsLength)) {
        if (haveDecimal || groupDigits < (grouped ? 2 : 1) || groupDigits > 3) return false;
        grouped = true;
        groupDigits = 0;
        p += thousandsLength;
      } else if (StartsWith(p, szDecimalSymbol, decimalLength)) {
        if (haveDecimal || (grouped && groupDigits != 3)) return false;
        haveDecimal = true;
        p += decimalLength;
      } else {
        break;
      }
    }
    if (!haveDigit || (!haveDecimal && grouped && groupDigits != 3)) return false;
  }
  return haveDigit;
}

void GetCurrencyUnitNames(const char* symbol, char mainName[kShortTextSize], char minorName[kShortTextSize]) {
  struct UnitNames {
    const char* symbol;
    const char* mainName;
    const char* minorName;
  };
  static constexpr UnitNames kBySymbol[] = {
      {"CHF", "Franc", "Centimes"},       {"R", "Rand", "Cent"}, {"\xC2\xA3", "Pound", "Pence"},  // pound sign
      {"\xE2\x82\xAC", "Euro", "Cent"},                                                           // euro sign
      {"\xE2\x82\xB9", "Rupee", "Paisa"},                                                         // rupee sign
  };
  static constexpr const char* kYenSign = "\xC2\xA5";
  char country[kShortTextSize];
  GetLocaleCountryCode(country);

  const char* mainText = "Dollar";
  const char* minorText = "Cent";
  bool found = false;
  for (const UnitNames& names : kBySymbol) {
    if (std::strcmp(symbol, names.symbol) == 0) {
      mainText = names.mainName;
      minorText = names.minorName;
      found = true;
    }
  }
  if (!found && std::strcmp(symbol, kYenSign) == 0) {
    const bool china = std::strcmp(country, "CN") == 0;
    mainText = china ? "Yuan" : "Yen";
    minorText = china ? "" : "Sen";
  } else if (!found && std::strcmp(country, "IL") == 0) {
    mainText = "Shekel";
    minorText = "Agora";
  } else if (!found && std::strcmp(country, "PH") == 0) {
    mainText = "Peso";
    minorText = "Sentimo";
  }
  CopyStringBounded(mainName, mainText, kShortTextSize);
  CopyStringBounded(minorName, minorText, kShortTextSize);
}

void GetLocaleCountryCode(char out[kShortTextSize]) {
  const std::string country = PlatformLocaleCountryCode();
  CopyStringBounded(out, country.empty() ? "US" : country.c_str(), kShortTextSize);
}
