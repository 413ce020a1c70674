// The regional settings of the data file (LRegionalSettings.h).
#include "app/settings/LRegionalSettings.h"

#include <cstring>

#include "datastore/LAppTable.h"
#include "datastore/LDatePresets.h"
#include "foundation/LFormat.h"

namespace {

// Converts the Regional page's settings to and from the Misc row "Options". Loading fills a struct
// with defaults and then overlays the stored columns; saving reloads that struct inside a write
// transaction and compares it with the new values to decide which columns to touch. A change of
// currency digits also depends on a query over the amount columns. Independently of the store, one
// table of date formats gives the page its texts and translates between an item number and its
// format, order and separator.
struct LDateItem {
  const char* text;
  int format;
  int order;
  char separator;
};

// The row order is part of the arithmetic in PrintedDateItemOf. From item 2 on, each separator has
// five rows: three orders with a four-digit year, then two with a two-digit year. '/' starts at 2,
// '-' at 7 and '.' at 12, so a row moved or inserted here shifts the results there.
constexpr LDateItem kDateItems[kPrintedDateItemCount] = {
    {"26 July 2000", 0, 1, ' '}, {"26 Jul 2000", 1, 1, ' '}, {"07/26/2000", 2, 0, '/'}, {"26/07/2000", 2, 1, '/'},
    {"2000/07/26", 2, 2, '/'},   {"07/26/00", 3, 0, '/'},    {"26/07/00", 3, 1, '/'},   {"07-26-2000", 2, 0, '-'},
    {"26-07-2000", 2, 1, '-'},   {"2000-07-26", 2, 2, '-'},  {"07-26-00", 3, 0, '-'},   {"26-07-00", 3, 1, '-'},
    {"07.26.2000", 2, 0, '.'},   {"26.07.2000", 2, 1, '.'},  {"2000.07.26", 2, 2, '.'}, {"07.26.00", 3, 0, '.'},
    {"26.07.00", 3, 1, '.'},
};

// Every column that holds an amount in minor units.
constexpr const char* kAmountColumns[][2] = {
    {"Accounts", "AcctStartingBal"},
    {"Transactions", "Amount"},
    {"SplitTransactions", "Amount"},
    {"Securities", "Price"},
    {"Investments", "Amount"},
    {"Investments", "PricePaid"},
    {"Investments", "Commission"},
    {"Investments", "TotalCost"},
    {"ScheduledTransactions", "Amount"},
    {"ScheduledInvestments", "PricePaid"},
    {"ScheduledInvestments", "Commission"},
    {"ScheduledInvestments", "Cost"},
    {"BudgetCategories", "Amount"},
};

// The Misc row "Options" with the table it is linked to (the record goes,
// and is written when modified, before the table).
struct LOptionsRow {
  // The lookup runs in the constructor body, after misc and record exist and after bFound got its
  // false.
  explicit LOptionsRow(LDataStore* store) : misc(store, "Misc") { bFound = misc.table.FindByKey(record, "Options"); }
  LAppTable misc;
  LTransaction record;
  bool bFound = false;
};

}  // namespace

// These point at the table's own texts, so one item number fits both arrays; a new format needs a
// row in each.
const char* const kPrintedDateItems[kPrintedDateItemCount] = {
    kDateItems[0].text,  kDateItems[1].text,  kDateItems[2].text,  kDateItems[3].text,  kDateItems[4].text,
    kDateItems[5].text,  kDateItems[6].text,  kDateItems[7].text,  kDateItems[8].text,  kDateItems[9].text,
    kDateItems[10].text, kDateItems[11].text, kDateItems[12].text, kDateItems[13].text, kDateItems[14].text,
    kDateItems[15].text, kDateItems[16].text};

// Format 3, order 1 and '.' give 5 + 1 + 10 = 16, "26.07.00". A negative format becomes a large
// unsigned number, so it misses the shortcut for 0 and 1 and reaches the range check.
int PrintedDateItemOf(int format, int order, char separator) {
  const auto f = static_cast<unsigned>(format);
  if (f <= 1) return static_cast<int>(f);
  int item = (f == 3 ? 5 : format) + order;
  if (separator == '-') item += 5;
  if (separator == '.') item += 10;
  return item >= 0 && item < kPrintedDateItemCount ? item : kPrintedDateNumeric;
}

// Item 9 yields 2, 2 and '-', which PrintedDateItemOf turns back into 2 + 2 + 5 = 9. All three
// pointers are written unchecked and must not be null.
void PrintedDateOfItem(int item, int* format, int* order, char* separator) {
  const LDateItem& d = kDateItems[item >= 0 && item < kPrintedDateItemCount ? item : kPrintedDateNumeric];
  *format = d.format;
  *order = d.order;
  *separator = d.separator;
}

bool LoadRegionalSettings(LDataStore* store, LRegionalSettings* s) {
  *s = LRegionalSettings{};
  LOptionsRow row(store);
  LTransaction& options = row.record;
  // Read before the row check, so that a missing row still yields the default order and separator.
  s->nPrintedDateOrder = GetPrintedDateOrder(options);
  s->cPrintedDateSeparator = GetPrintedDateSeparator(options);
  if (!row.bFound) return false;
  options.GetString("CurrencySymbol", "$", s->szCurrencySymbol);
  options.GetString("CurrencyName", "Dollars", s->szCurrencyName);
  s->nCurrencyOrder = options.GetInt("CurrencyOrder", 0);
  s->nCurrencyDigits = options.GetInt("CurrencyDigits", 2);
  options.GetString("DecimalSymbol", ".", s->szDecimalSymbol);
  options.GetString("ThousandsSymbol", ",", s->szThousandsSymbol);
  s->nPaperSize = options.GetInt("PaperSize", 0);
  s->nPrintedDateFormat = options.GetInt("PrintedDateFormat", kPrintedDateNumeric);
  s->nPrintedDateOrder = GetPrintedDateOrder(options);
  s->cPrintedDateSeparator = GetPrintedDateSeparator(options);
  return true;
}

bool HasStoredAmounts(LDataStore* store) {
  LString sql;
  for (const auto& column : kAmountColumns) {
    // Each column adds one SELECT that returns a row for a nonzero amount; NULL counts as zero.
    // EXISTS around the union then gives a single 0 or 1.
    char part[kShortTextSize];
    SNPrintf(part, sizeof part, "%sSELECT 1 FROM %s WHERE IFNULL(CAST(%s AS INTEGER), 0) != 0",
             sql.IsEmpty() ? "" : " UNION ALL ", column[0], column[1]);
    sql.Append(part);
  }
  sql.Prepend("SELECT EXISTS (");
  sql.Append(")");
  int found = 1;  // a query that fails counts as amounts stored
  return !store->QueryInt(sql.c_str(), &found) || found != 0;
}

LRegionalSave SaveRegionalSettings(LDataStore* store, const LRegionalSettings& s) {
  // Opened before the settings are loaded, so the comparison, the search for amounts and the write
  // belong to one transaction.
  LSQLWriteTransaction transaction(store);
  if (!transaction.IsActive()) return LRegionalSave::kWriteFailed;
  LRegionalSettings stored;
  if (!LoadRegionalSettings(store, &stored)) return LRegionalSave::kNoOptionsRow;
  const bool digitsChange = s.nCurrencyDigits != stored.nCurrencyDigits;
  // With 2 digits a stored 1234 means 12.34; with 0 it would mean 1234. The search runs only when
  // the digits differ, and a refusal holds back that one column while the others are still
  // written.
  const bool refused = digitsChange && HasStoredAmounts(store);
  {
    LOptionsRow row(store);
    if (!row.bFound) return LRegionalSave::kNoOptionsRow;
    LTransaction& options = row.record;
    options.SetString("CurrencySymbol", s.szCurrencySymbol);
    options.SetString("CurrencyName", s.szCurrencyName);
    options.SetInt("CurrencyOrder", s.nCurrencyOrder);
    if (digitsChange && !refused) options.SetInt("CurrencyDigits", s.nCurrencyDigits);
    // An empty decimal symbol is stored as "."; an empty thousands symbol is kept as it is.
    options.SetString("DecimalSymbol", s.szDecimalSymbol[0] ? s.szDecimalSymbol : ".");
    options.SetString("ThousandsSymbol", s.szThousandsSymbol);
    if (s.nPaperSize != stored.nPaperSize) options.SetInt("PaperSize", s.nPaperSize);
    // One difference writes all three columns, so they stay a matching set.
    if (s.nPrintedDateFormat != stored.nPrintedDateFormat || s.nPrintedDateOrder != stored.nPrintedDateOrder ||
        s.cPrintedDateSeparator != stored.cPrintedDateSeparator) {
      const char separator[2] = {s.cPrintedDateSeparator, '\0'};
      options.SetInt("PrintedDateFormat", s.nPrintedDateFormat);
      options.SetInt("PrintedDateOrder", s.nPrintedDateOrder);
      options.SetString("PrintedDateSeparator", separator);
    }
    if (!options.Save()) return LRegionalSave::kWriteFailed;
  }
  // A failed commit outranks refused digits, since then nothing was stored.
  if (!transaction.Commit()) return LRegionalSave::kWriteFailed;
  return refused ? LRegionalSave::kDigitsRefused : LRegionalSave::kSaved;
}
