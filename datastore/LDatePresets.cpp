// The fixed periods of the period selector and the reports and the dates in
// the user's printed format (LDatePresets.h).
#include "datastore/LDatePresets.h"

#include <iterator>

#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"

namespace {

// Turns a moment into the first and last second of a calendar period, and a date string into
// printed text. The period functions reduce now to a local calendar day, do their arithmetic on
// day and month numbers, and leave the conversion back to times to SetRange, which whole months
// reach through SetMonths. GetDatePreset picks one of them by selector item. For printing, the
// options record supplies format, order and separator, and FormatDateForPrint builds the text from
// these, so a caller that already holds the three values can use it directly. No state is kept
// between calls.
constexpr const char* kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};

// The local calendar date of now.
struct LocalDay {
  int year;
  int month;  // 1 to 12
  int day;
  int weekday;  // 0 Sunday to 6 Saturday
};

LocalDay Today(time_t now) {
  struct tm local {};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0; the month is shifted to 1 to 12 here, which the
  // quarter arithmetic and SetMonths rely on.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday};
}

// From the first day at 00:00:00 to the last day at 23:59:59; days out of
// their month's range carry over into the next or previous months.
void SetRange(time_t* first, time_t* last, int firstYear, int firstMonth, int firstDay, int lastYear, int lastMonth,
              int lastDay) {
  MakeTime(first, firstYear, firstMonth, firstDay, 0, 0, 0);
  MakeTime(last, lastYear, lastMonth, lastDay, 23, 59, 59);
}

// Whole months from firstMonth of the year through the month count - 1
// months later (all within the year).
void SetMonths(time_t* first, time_t* last, int year, int firstMonth, int count) {
  const int lastMonth = firstMonth + count - 1;
  // The year matters for the length of February: 2024 ends it on the 29th, 2023 on the 28th.
  SetRange(first, last, year, firstMonth, 1, year, lastMonth, DaysInMonth(year, lastMonth));
}

}  // namespace

void GetTodayRange(time_t* first, time_t* last, time_t now) {
  const LocalDay d = Today(now);
  SetRange(first, last, d.year, d.month, d.day, d.year, d.month, d.day);
}

void GetYesterdayRange(time_t* first, time_t* last, time_t now) {
  const LocalDay d = Today(now);
  // On the first of a month this asks for day 0, which SetRange carries back to the last day of
  // the month before.
  SetRange(first, last, d.year, d.month, d.day - 1, d.year, d.month, d.day - 1);
}

void GetThisWeekRange(time_t* first, time_t* last, time_t now) {
  const LocalDay d = Today(now);
  // Subtracting the weekday gives Sunday. Friday 1 March 2024 has weekday 5, so the days are -4
  // and 2: 25 February to 2 March.
  SetRange(first, last, d.year, d.month, d.day - d.weekday, d.year, d.month, d.day + 6 - d.weekday);
}

void GetLastWeekRange(time_t* first, time_t* last, time_t now) {
  const LocalDay d = Today(now);
  SetRange(first, last, d.year, d.month, d.day - d.weekday - 7, d.year, d.month, d.day - d.weekday - 1);
}

void GetThisMonthRange(time_t* first, time_t* last, time_t now) {
  const LocalDay d = Today(now);
  SetMonths(first, last, d.year, d.month, 1);
}

void GetLastMonthRange(time_t* first, time_t* last, time_t now) {
  const LocalDay d = Today(now);
  // SetMonths stays within one year, so January has to step back to December of the previous year
  // itself.
  if (d.month == 1) {
    SetMonths(first, last, d.year - 1, 12, 1);
  } else {
    SetMonths(first, last, d.year, d.month - 1, 1);
  }
}

void GetThisQuarterRange(time_t* first, time_t* last, time_t now) {
  const LocalDay d = Today(now);
  // The integer division drops the month's place within its quarter: August gives 7 / 3 * 3 + 1 =
  // 7, so July to September.
  SetMonths(first, last, d.year, (d.month - 1) / 3 * 3 + 1, 3);
}

void GetLastQuarterRange(time_t* first, time_t* last, time_t now) {
  const LocalDay d = Today(now);
  const int quarterStart = (d.month - 1) / 3 * 3 + 1;
  if (quarterStart == 1) {
    SetMonths(first, last, d.year - 1, 10, 3);
  } else {
    SetMonths(first, last, d.year, quarterStart - 3, 3);
  }
}

void GetThisYearRange(time_t* first, time_t* last, time_t now) {
  const LocalDay d = Today(now);
  SetMonths(first, last, d.year, 1, 12);
}

void GetLastYearRange(time_t* first, time_t* last, time_t now) {
  const LocalDay d = Today(now);
  SetMonths(first, last, d.year - 1, 1, 12);
}

void GetDatePreset(int preset, time_t* first, time_t* last, time_t now) {
  using Range = void (*)(time_t*, time_t*, time_t);
  // The order is that of the selector's items from 2 on; a period inserted or moved here shifts
  // the meaning of the item numbers.
  static constexpr Range kRanges[] = {GetTodayRange,     GetYesterdayRange, GetThisWeekRange,    GetLastWeekRange,
                                      GetThisMonthRange, GetLastMonthRange, GetThisQuarterRange, GetLastQuarterRange,
                                      GetThisYearRange,  GetLastYearRange};
  // Item 6 gives index 4, this month; items 0 and 1 turn negative and take the fallback below.
  const int index = preset - 2;
  if (index >= 0 && index < static_cast<int>(std::size(kRanges))) {
    kRanges[index](first, last, now);
  } else {
    *first = *last = now;
  }
}

// ---- Printed dates ----

int GetPrintedDateOrder(LTransaction& options) {
  // -1 stands for no choice. Other values pass unchecked, as FormatDateForPrint treats an unknown
  // order as 0.
  const int order = options.GetInt("PrintedDateOrder", -1);
  return order == -1 ? GetLocaleDateOrder() : order;
}

char GetPrintedDateSeparator(LTransaction& options) {
  char separator[kShortTextSize];
  options.GetString("PrintedDateSeparator", "", separator);
  if (separator[0]) return separator[0];
  // As unsigned, a negative format becomes a large number and gets '/', in line with the numeric
  // default case of FormatDateForPrint.
  const auto format = static_cast<unsigned>(options.GetInt("PrintedDateFormat", kPrintedDateNumeric));
  return format < 2 ? ' ' : '/';
}

void FormatPrintedDate(LTransaction& options, const char* date, char out[kShortTextSize]) {
  FormatDateForPrint(options.GetInt("PrintedDateFormat", kPrintedDateNumeric), GetPrintedDateOrder(options),
                     GetPrintedDateSeparator(options), date, out);
}

void FormatDateForPrint(int format, int order, char separator, const char* date, char out[kShortTextSize]) {
  time_t t = 0;
  // Noon keeps the time well away from midnight, so a clock change there cannot move it to a
  // neighbouring day. A null, empty or invalid date leaves t at 0, which the next test catches.
  if (date && *date && IsValidDateString(date)) ParseDateTime(&t, date, "12:00:00");
  struct tm local {};
  if (t <= 0 || !localtime_r(&t, &local)) {
    CopyStringBounded(out, "INVALID DATE", kShortTextSize);
    return;
  }
  char day[16], month[16], year[16];
  const int year4 = local.tm_year + 1900;
  switch (format) {
    case 0:
    case 1:
      SNPrintf(day, sizeof day, "%d", local.tm_mday);
      CopyStringBounded(month, (format == 0 ? kMonthNames : kMonthAbbreviations)[local.tm_mon], sizeof month);
      SNPrintf(year, sizeof year, "%04d", year4);
      break;
    case kPrintedDateNumeric:
      SNPrintf(day, sizeof day, "%02d", local.tm_mday);
      SNPrintf(month, sizeof month, "%02d", local.tm_mon + 1);
      SNPrintf(year, sizeof year, "%04d", year4);
      break;
    default:  // 3 and above, and what reads as such unsigned
      SNPrintf(day, sizeof day, "%02d", local.tm_mday);
      SNPrintf(month, sizeof month, "%02d", local.tm_mon + 1);
      SNPrintf(year, sizeof year, "%02d", year4 % 100);
      break;
  }
  const char* const kOrders[3][3] = {{month, day, year}, {day, month, year}, {year, month, day}};
  // With order 1, format 3 and '/', 5 March 2024 takes the second row and prints as "05/03/24".
  const char* const* parts = kOrders[order == 1 || order == 2 ? order : 0];
  SNPrintf(out, kShortTextSize, "%s%c%s%c%s", parts[0], separator, parts[1], separator, parts[2]);
}
