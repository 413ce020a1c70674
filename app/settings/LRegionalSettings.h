// The regional settings of the data file as the Regional page edits them:
// currency symbol, name, order and digits, decimal and thousands symbols,
// paper size and the printed-date format, kept in the Misc row "Options".
// Reading and writing them, and the table of the 17 date formats the page
// offers. Qt-free; the page is app/settings/LOptionsPages.
#pragma once

#include "datastore/LSQLDatabase.h"
#include "foundation/LString.h"

struct LRegionalSettings {
  char szCurrencySymbol[kShortTextSize] = "$";
  char szCurrencyName[kShortTextSize] = "Dollars";
  int nCurrencyOrder = 0;   // 0 symbol before the amount, 1 after
  int nCurrencyDigits = 2;  // 0 to 3: the scale of every stored amount
  char szDecimalSymbol[kShortTextSize] = ".";
  char szThousandsSymbol[kShortTextSize] = ",";
  int nPaperSize = 0;  // 0 A4, 1 Letter, 2 Legal; other stored values are kept
  // The printed-date columns: format 0 day, full month, year; 1 day, short
  // month, year; 2 numeric, four-digit year; 3 numeric, two-digit year.
  int nPrintedDateFormat = 2;
  int nPrintedDateOrder = 0;  // 0 month-day-year, 1 day-month-year, 2 year-month-day
  char cPrintedDateSeparator = '/';
};

// The row's values, each with its default when absent (the date order: the
// locale's; the separator: ' ' for formats 0 and 1, '/' otherwise). False
// (defaults) when the row is missing.
bool LoadRegionalSettings(LDataStore* store, LRegionalSettings* settings);

// Whether any amount is stored in the data file (transactions, split lines,
// investments, schedules, budgets, security prices, account starting
// balances), deleted rows included: their scale is the currency digits.
bool HasStoredAmounts(LDataStore* store);

// What SaveRegionalSettings did.
enum class LRegionalSave {
  kSaved,          // everything stored
  kDigitsRefused,  // stored, but the currency digits kept: amounts are stored
  kNoOptionsRow,   // nothing stored
  kWriteFailed,    // nothing stored
};
// Stores the settings in one write transaction. The currency digits change
// only while no amount is stored (checked inside the transaction): another
// number of digits would change the value of every stored amount. The
// paper size and the date columns are written only when they differ from
// the stored ones as LoadRegionalSettings reads them, so that a stored
// value the page cannot show is kept.
LRegionalSave SaveRegionalSettings(LDataStore* store, const LRegionalSettings& settings);

// ---- The date formats of the Regional page ----

constexpr int kPrintedDateItemCount = 17;
// The item's text ("26 July 2000", "07/26/2000", ...).
extern const char* const kPrintedDateItems[kPrintedDateItemCount];
// The item of stored values: formats 0 and 1 are items 0 and 1; otherwise
// (5 for format 3, else the format) + order, plus 5 for '-' and 10 for '.'.
int PrintedDateItemOf(int format, int order, char separator);
// The values stored for an item (0 to 16).
void PrintedDateOfItem(int item, int* format, int* order, char* separator);
