// The document of the main window (LProfile): it owns the application's data
// store and holds the regional options that every money text is formatted
// and checked with. The options live in the data file's Misc row "Options";
// the first time a data file is used they are filled from the locale.
#pragma once

#include "datastore/LSQLDatabase.h"
#include "foundation/LLocaleFormat.h"

class LProfile : public LRegionalOptions {
 public:
  LDataStore* pStore = nullptr;  // the open data file; owned
  char szDatabaseName[kShortTextSize] = {};
  // Why the last OpenDatabase failed, for the user; empty after a success.
  char szOpenError[kShortTextSize] = {};
  // The date format the user chose for dates shown and printed
  // (PrintedDateFormat: 0 day, full month name, year; 1 day, short month
  // name, year; 2 numeric with a four-digit year; 3 with a two-digit year)
  // and the character between its fields; nDateOrder gives their order.
  int nPrintedDateFormat = 2;
  char cDateSeparator = '/';

  // Fills the options from the locale (number format, currency, date
  // order). The owner then opens the data file: OpenDatabase("Pursewell").
  LProfile();
  ~LProfile() { CloseDatabase(); }
  LProfile(const LProfile&) = delete;
  LProfile& operator=(const LProfile&) = delete;

  // Closes the current store and opens the named data file (see
  // GetNamedDatabasePath), then loads the regional options. The data file
  // must exist and be a data file of the program (its Transactions and
  // Investments tables with every column LTableColumns.h names): nothing is
  // created in its place. On failure the store has no handle (it reads as a data file
  // without rows), szOpenError says why, and the result is false.
  bool OpenDatabase(const char* name);
  void CloseDatabase();
  // Reads the options from the Misc row "Options" (the printed-date
  // format, its field order into nDateOrder and its separator too); on the
  // first use of a data file stores the locale's options there first.
  void LoadRegionalOptions();
  // Syntax check of a typed money amount against the options' currency,
  // decimal and thousands symbols: at most one currency symbol (before or
  // after the sign, or after the number), one '-', one decimal symbol,
  // thousands symbols only between the groups of the whole part (one to
  // three digits first, three last, two or three between), at least one
  // digit, no blank at the end, and no digit but 0 past the currency's
  // digits (nothing typed is cut off when the amount is read).
  bool IsValidAmount(const char* text) const;
};

// A "YYYY-MM-DD" date in the document's date format (FormatDateForPrint).
void FormatDocumentDate(const LProfile& profile, const char* date, char out[kShortTextSize]);
// The names of the currency's main and minor units ("Dollar" and "Cent")
// for a currency symbol.
void GetCurrencyUnitNames(const char* symbol, char mainName[kShortTextSize], char minorName[kShortTextSize]);
// The locale's two-letter country code; "US" when it has none.
void GetLocaleCountryCode(char out[kShortTextSize]);
