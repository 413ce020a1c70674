// Dates and times in the local time zone: parsing, formatting and
// calendar arithmetic (LDateTime.h).
#include "foundation/LDateTime.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"

namespace {

// Numbers read from text stop growing at the largest int, as sscanf's %d
// does.
constexpr int64_t kFieldLimit = INT_MAX;

int ClampToInt(int64_t v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// The two-digit-year rule, as years since 1900.
int64_t YearsSince1900(int year) {
  if (year < 70) return static_cast<int64_t>(year) + 100;
  if (year < 1900) return year;
  return static_cast<int64_t>(year) - 1900;
}

// Reads up to three numbers separated by sep the way sscanf reads
// "%d<sep>%d<sep>%d": blanks before a number are skipped, a sign is taken,
// and the separator must follow the number directly. Returns how many
// fields were read.
int ScanFields(const char* text, char sep, int fields[3]) {
  const char* p = text ? text : "";
  int n = 0;
  for (; n < 3; ++n) {
    if (n > 0) {
      if (*p != sep) break;
      ++p;
    }
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*p))) break;
    int64_t v = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) v = std::min(v * 10 + (*p - '0'), kFieldLimit);
    fields[n] = static_cast<int>(negative ? -v : v);
  }
  return n;
}

// mktime of the fields (years since 1900, month 0 to 11), with daylight
// saving time left to the C library. Where the wall time occurs twice, the
// C library may answer either occurrence (glibc's choice depends on its
// earlier calls): the earlier one is taken, so the answer is always the
// same. -1 when the fields cannot be converted.
time_t LocalFieldsToTime(int64_t yearsSince1900, int64_t month0, int64_t day, int64_t hour, int64_t minute,
                         int64_t second) {
  struct tm fields {};
  fields.tm_year = ClampToInt(yearsSince1900);
  fields.tm_mon = ClampToInt(month0);
  fields.tm_mday = ClampToInt(day);
  fields.tm_hour = ClampToInt(hour);
  fields.tm_min = ClampToInt(minute);
  fields.tm_sec = ClampToInt(second);
  fields.tm_isdst = -1;
  time_t t = std::mktime(&fields);
  if (t == -1) return -1;
  const long offset = fields.tm_gmtoff;
  time_t earliest = t;
  // Another instant with the same wall time has the offset in force a
  // day before or after; it is earlier when that offset is larger.
  for (time_t probe : {t - 86400, t + 86400}) {
    struct tm near {};
    if (!localtime_r(&probe, &near) || near.tm_gmtoff <= offset) continue;
    time_t other = t + offset - near.tm_gmtoff;
    struct tm check {};
    if (localtime_r(&other, &check) && check.tm_gmtoff == near.tm_gmtoff && other < earliest) earliest = other;
  }
  return earliest;
}

// Days of the month of the calendar year; 0 for a month outside 1 to 12.
int MonthLength(int64_t year, int64_t month) {
  switch (month) {
    case 2:
      return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
      return 31;
    default:
      return 0;
  }
}

// The build day as the compiler writes it: "Mmm dd yyyy".
time_t ParseCompilerDate(const char* text) {
  int month = 0;
  for (int i = 0; i < 12; ++i) {
    if (std::strncmp(text, kMonthAbbreviations[i], 3) == 0) month = i + 1;
  }
  const char* p = std::strchr(text, ' ');
  char* end = nullptr;
  long day = p ? std::strtol(p, &end, 10) : 0;
  long year = end ? std::strtol(end, nullptr, 10) : 0;
  time_t t = 0;
  return MakeTime(&t, static_cast<int>(year), month, static_cast<int>(day), 0, 0, 0);
}

}  // namespace

void FormatDate(time_t t, char* buffer) {
  buffer[0] = '\0';
  struct tm local {};
  if (t == 0 || !localtime_r(&t, &local)) return;
  const int64_t year = static_cast<int64_t>(local.tm_year) + 1900;
  if (year < 0 || year > 9999) return;
  SNPrintf(buffer, kDateTextSize, "%.4d-%.2d-%.2d", static_cast<int>(year), local.tm_mon + 1, local.tm_mday);
}

void FormatTimeOfDay(time_t t, char* buffer) {
  buffer[0] = '\0';
  struct tm local {};
  if (t == 0 || !localtime_r(&t, &local)) return;
  SNPrintf(buffer, kTimeOfDayTextSize, "%.2d-%.2d-%.2d", local.tm_hour, local.tm_min, local.tm_sec);
}

void ParseDateTime(time_t* out, const char* date, const char* timeOfDay) {
  if (!date || !*date) {
    *out = 0;
    return;
  }
  int d[3] = {0, 1, 1};  // year, month, day
  int t[3] = {0, 0, 0};  // hour, minute, second
  ScanFields(date, '-', d);
  ScanFields(timeOfDay, ':', t);
  time_t result = LocalFieldsToTime(YearsSince1900(d[0]), static_cast<int64_t>(d[1]) - 1, d[2], t[0], t[1], t[2]);
  if (result != -1) *out = result;
}

bool IsValidDateString(const char* text) {
  if (!text || !*text) return true;
  int d[3] = {0, 0, 0};
  ScanFields(text, '-', d);
  return d[0] >= 1970 && d[0] <= 2999 && d[1] >= 1 && d[1] <= 12 && d[2] >= 1 && d[2] <= DaysInMonth(d[0], d[1]);
}

int DaysInMonth(int year, int month) { return MonthLength(year, month); }
time_t MakeTime(time_t* out, int year, int month, int day, int hour, int minute, int second) {
  time_t t = LocalFieldsToTime(YearsSince1900(year), static_cast<int64_t>(month) - 1, day, hour, minute, second);
  if (t != -1) *out = t;
  return t;
}

void ParseLocaleDate(time_t* out, const char* text) {
  if (!text || !*text) {
    *out = 0;
    return;
  }
  // The position of day, month and year among the typed fields.
  enum { kDay, kMonth, kYear };
  static const int kOrders[3][3] = {{kMonth, kDay, kYear}, {kDay, kMonth, kYear}, {kYear, kMonth, kDay}};
  int order = GetLocaleDateOrder();
  if (order < 0 || order > 2) order = 1;
  int64_t value[3] = {1, 0, 0};  // day, month, year
  int field = 0;
  bool opening = true;  // the next digit opens the current field
  bool seen = false;
  for (const char* p = text; *p; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') {
      seen = true;
      if (field < 3) {
        int64_t& v = value[kOrders[order][field]];
        v = opening ? c - '0' : std::min(v * 10 + (c - '0'), kFieldLimit);
        opening = false;
      }
    } else if (c == '.' || c == '/' || c == ':' || c == '\\') {
      seen = true;
      ++field;
      opening = true;
    } else if (c == '-') {
      seen = true;
      break;
    }
  }
  if (!seen) {
    *out = 0;
    return;
  }
  time_t t = LocalFieldsToTime(YearsSince1900(static_cast<int>(value[kYear])), value[kMonth] - 1, value[kDay], 0, 0, 0);
  if (t != -1) *out = t;
}

time_t AddMonths(const time_t* t, int n) {
  struct tm local {};
  if (!localtime_r(t, &local)) return *t;
  // Whole months since year 0, moved by n; the calendar year is used as it
  // stands (so 2000 is a leap year and years before 1970 stay themselves).
  const int64_t months = (static_cast<int64_t>(local.tm_year) + 1900) * 12 + local.tm_mon + n;
  int64_t year = months / 12;
  int64_t month0 = months % 12;
  if (month0 < 0) {
    month0 += 12;
    --year;
  }
  if (year - 1900 > INT_MAX || year - 1900 < INT_MIN) return *t;
  const int day = std::min<int64_t>(local.tm_mday, MonthLength(year, month0 + 1));
  time_t result = LocalFieldsToTime(year - 1900, month0, day, local.tm_hour, local.tm_min, local.tm_sec);
  return result == -1 ? *t : result;
}

time_t GetBuildDate() { return ParseCompilerDate(__DATE__); }

time_t GetSystemReleaseDate() { return kFarFutureTime; }
