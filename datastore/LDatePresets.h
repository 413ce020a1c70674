// The fixed periods of the period selector and the reports (today to last
// year), each a first moment at 00:00:00 and a last one at 23:59:59 of
// local days, and dates printed in the format the user chose in the
// options.
#pragma once

#include <ctime>

#include "datastore/LRecord.h"

// Each period is taken from the calendar date of `now` (the current time
// unless given), so that its days are whole local days also across a
// change of daylight saving time. Weeks run from Sunday to Saturday.
void GetTodayRange(time_t* first, time_t* last, time_t now = std::time(nullptr));
void GetYesterdayRange(time_t* first, time_t* last, time_t now = std::time(nullptr));
void GetThisWeekRange(time_t* first, time_t* last, time_t now = std::time(nullptr));
void GetLastWeekRange(time_t* first, time_t* last, time_t now = std::time(nullptr));
void GetThisMonthRange(time_t* first, time_t* last, time_t now = std::time(nullptr));
void GetLastMonthRange(time_t* first, time_t* last, time_t now = std::time(nullptr));
void GetThisQuarterRange(time_t* first, time_t* last, time_t now = std::time(nullptr));
void GetLastQuarterRange(time_t* first, time_t* last, time_t now = std::time(nullptr));
void GetThisYearRange(time_t* first, time_t* last, time_t now = std::time(nullptr));
void GetLastYearRange(time_t* first, time_t* last, time_t now = std::time(nullptr));

// The period of the selector's item: 2 today, 3 yesterday, ... 11 last
// year, in the order above (0, all dates, and 1, a custom period, are the
// caller's). Any other item gives now for both.
void GetDatePreset(int preset, time_t* first, time_t* last, time_t now = std::time(nullptr));

// ---- Printed dates ----

// PrintedDateFormat values: 0 full month name, 1 abbreviated month name,
// 2 numeric with a four-digit year, 3 and above numeric with a two-digit
// year.
constexpr int kPrintedDateNumeric = 2;

// The Misc "Options" record's PrintedDateOrder (0 month-day-year, 1
// day-month-year, 2 year-month-day); without one the locale's order.
int GetPrintedDateOrder(LTransaction& options);
// The first character of its PrintedDateSeparator; without one a blank for
// the formats with month names, else '/'.
char GetPrintedDateSeparator(LTransaction& options);
// A "YYYY-MM-DD" date in the options' printed format, into a 260-byte
// buffer.
void FormatPrintedDate(LTransaction& options, const char* date, char out[kShortTextSize]);
// "5 March 2024", "03/05/2024", "24-03-05" ...: the date's day, month and
// year in the format, arranged by the order (any other order counts as
// month-day-year) with the separator between them. An empty or malformed
// date gives "INVALID DATE".
void FormatDateForPrint(int format, int order, char separator, const char* date, char out[kShortTextSize]);
