// Dates and times. In memory a date is a time_t; in the database it is
// "YYYY-MM-DD" text, with "H:M:S" where a record holds a time. Every
// conversion works in the local time zone and lets the C library decide
// whether daylight saving time applies; where a local time occurs twice (the
// hour repeated when the clocks go back) the first occurrence is taken.
//
// The two-digit-year rule of every function that builds a time from a year:
// a year below 70 means 2000 + year, a year from 70 to 1899 counts as years
// since 1900 (70 to 99 are 1970 to 1999), a year from 1900 on is taken as
// written.
#pragma once

#include <cstdint>
#include <ctime>

// Size a buffer needs for FormatDate's text and its NUL.
constexpr size_t kDateTextSize = 11;
// Size a buffer needs for FormatTimeOfDay's text and its NUL.
constexpr size_t kTimeOfDayTextSize = 9;

// The English three-letter month names ("Jan" to "Dec") that fixed-format
// texts use: mail dates, printed dates, the compiler's build date.
inline constexpr const char* kMonthAbbreviations[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The largest time: answers "no date known" where a date lies beyond every
// known one.
constexpr time_t kFarFutureTime = INT64_MAX;

// Local date of t as "%.4d-%.2d-%.2d" into a buffer of at least 11 bytes;
// the time 0 (and a time that has no local date) gives the empty text.
void FormatDate(time_t t, char* buffer);
// Local time of day of t as "%.2d-%.2d-%.2d" (hours, minutes, seconds: a
// form for file names) into a buffer of at least 9 bytes; 0 gives the
// empty text.
void FormatTimeOfDay(time_t t, char* buffer);

// The local time of a "%d-%d-%d" date text and a "%d:%d:%d" time text.
// Fields that are missing keep their start values (1 January of year 0,
// that is 2000, at 00:00:00). An empty (or null) date text stores 0; a
// date the C library cannot convert leaves *out unchanged.
void ParseDateTime(time_t* out, const char* date, const char* timeOfDay);

// True for the empty text and for a real "%d-%d-%d" date from 1970 to 2999.
bool IsValidDateString(const char* text);

// Days of the month (1 to 12) of the year: 28 to 31; 0 for another month.
int DaysInMonth(int year, int month);

// The local time of the fields (month 1 to 12, the two-digit-year rule;
// fields out of range carry over, 32 January is 1 February). Stores it in
// *out and returns it; -1 (and *out unchanged) when it cannot be had.
time_t MakeTime(time_t* out, int year, int month, int day, int hour, int minute, int second);

// A date typed in the locale's field order (GetLocaleDateOrder): up to
// three numeric fields separated by '.', '/', ':' or '\'; a '-' ends the
// reading and other characters are skipped. Missing fields are day 1,
// month 0 (December of the year before) and year 0 (2000). A text with
// none of these characters stores 0; a date that cannot be converted
// leaves *out unchanged.
void ParseLocaleDate(time_t* out, const char* text);

// The time n calendar months after *t (before it for a negative n), with
// the same time of day and the day clamped to the length of the target
// month (31 January + 1 month is the last day of February). A time that
// has no local date, or a result that cannot be had, returns *t unchanged.
time_t AddMonths(const time_t* t, int n);

// Local midnight of the day the program was built.
time_t GetBuildDate();

// Local midnight of the release day of the running system version, which
// the update prompts compare with the current date. This system names no
// release date, so the answer is kFarFutureTime: no known release.
time_t GetSystemReleaseDate();
