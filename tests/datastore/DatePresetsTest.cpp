// The period presets, taken against dates computed by Python's calendar in
// time zones with daylight saving time, and dates printed in each format.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "datastore/LDatePresets.h"
#include "foundation/LDateTime.h"
#include "foundation/LLocaleFormat.h"
#include "tests/support/ScopedEnv.h"

namespace {

std::string LocalText(time_t t) {
  struct tm local {};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

time_t LocalTime(const char* text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  std::sscanf(text, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
  time_t t = 0;
  MakeTime(&t, y, mo, d, h, mi, s);
  return t;
}

// For each moment: the first and last day of today, yesterday, this week,
// last week, this month, last month, this quarter, last quarter, this year
// and last year, around month ends, leap days (2100 has none, 2000 has
// one) and the days the clocks change.
const struct {
  const char* now;
  const char* ranges[10];
} kMoments[] = {
    {"2024-01-01 00:00:30",
     {"2024-01-01 2024-01-01", "2023-12-31 2023-12-31", "2023-12-31 2024-01-06", "2023-12-24 2023-12-30",
      "2024-01-01 2024-01-31", "2023-12-01 2023-12-31", "2024-01-01 2024-03-31", "2023-10-01 2023-12-31",
      "2024-01-01 2024-12-31", "2023-01-01 2023-12-31"}},
    {"2024-02-29 12:00:00",
     {"2024-02-29 2024-02-29", "2024-02-28 2024-02-28", "2024-02-25 2024-03-02", "2024-02-18 2024-02-24",
      "2024-02-01 2024-02-29", "2024-01-01 2024-01-31", "2024-01-01 2024-03-31", "2023-10-01 2023-12-31",
      "2024-01-01 2024-12-31", "2023-01-01 2023-12-31"}},
    {"2023-02-28 23:59:59",
     {"2023-02-28 2023-02-28", "2023-02-27 2023-02-27", "2023-02-26 2023-03-04", "2023-02-19 2023-02-25",
      "2023-02-01 2023-02-28", "2023-01-01 2023-01-31", "2023-01-01 2023-03-31", "2022-10-01 2022-12-31",
      "2023-01-01 2023-12-31", "2022-01-01 2022-12-31"}},
    {"2024-03-01 00:00:00",
     {"2024-03-01 2024-03-01", "2024-02-29 2024-02-29", "2024-02-25 2024-03-02", "2024-02-18 2024-02-24",
      "2024-03-01 2024-03-31", "2024-02-01 2024-02-29", "2024-01-01 2024-03-31", "2023-10-01 2023-12-31",
      "2024-01-01 2024-12-31", "2023-01-01 2023-12-31"}},
    {"2024-03-10 12:00:00",
     {"2024-03-10 2024-03-10", "2024-03-09 2024-03-09", "2024-03-10 2024-03-16", "2024-03-03 2024-03-09",
      "2024-03-01 2024-03-31", "2024-02-01 2024-02-29", "2024-01-01 2024-03-31", "2023-10-01 2023-12-31",
      "2024-01-01 2024-12-31", "2023-01-01 2023-12-31"}},
    {"2024-03-11 00:30:00",
     {"2024-03-11 2024-03-11", "2024-03-10 2024-03-10", "2024-03-10 2024-03-16", "2024-03-03 2024-03-09",
      "2024-03-01 2024-03-31", "2024-02-01 2024-02-29", "2024-01-01 2024-03-31", "2023-10-01 2023-12-31",
      "2024-01-01 2024-12-31", "2023-01-01 2023-12-31"}},
    {"2024-03-31 12:00:00",
     {"2024-03-31 2024-03-31", "2024-03-30 2024-03-30", "2024-03-31 2024-04-06", "2024-03-24 2024-03-30",
      "2024-03-01 2024-03-31", "2024-02-01 2024-02-29", "2024-01-01 2024-03-31", "2023-10-01 2023-12-31",
      "2024-01-01 2024-12-31", "2023-01-01 2023-12-31"}},
    {"2024-11-03 00:30:00",
     {"2024-11-03 2024-11-03", "2024-11-02 2024-11-02", "2024-11-03 2024-11-09", "2024-10-27 2024-11-02",
      "2024-11-01 2024-11-30", "2024-10-01 2024-10-31", "2024-10-01 2024-12-31", "2024-07-01 2024-09-30",
      "2024-01-01 2024-12-31", "2023-01-01 2023-12-31"}},
    {"2024-11-04 00:30:00",
     {"2024-11-04 2024-11-04", "2024-11-03 2024-11-03", "2024-11-03 2024-11-09", "2024-10-27 2024-11-02",
      "2024-11-01 2024-11-30", "2024-10-01 2024-10-31", "2024-10-01 2024-12-31", "2024-07-01 2024-09-30",
      "2024-01-01 2024-12-31", "2023-01-01 2023-12-31"}},
    {"2024-12-31 23:59:59",
     {"2024-12-31 2024-12-31", "2024-12-30 2024-12-30", "2024-12-29 2025-01-04", "2024-12-22 2024-12-28",
      "2024-12-01 2024-12-31", "2024-11-01 2024-11-30", "2024-10-01 2024-12-31", "2024-07-01 2024-09-30",
      "2024-01-01 2024-12-31", "2023-01-01 2023-12-31"}},
    {"2024-04-01 08:00:00",
     {"2024-04-01 2024-04-01", "2024-03-31 2024-03-31", "2024-03-31 2024-04-06", "2024-03-24 2024-03-30",
      "2024-04-01 2024-04-30", "2024-03-01 2024-03-31", "2024-04-01 2024-06-30", "2024-01-01 2024-03-31",
      "2024-01-01 2024-12-31", "2023-01-01 2023-12-31"}},
    {"2024-07-17 09:15:00",
     {"2024-07-17 2024-07-17", "2024-07-16 2024-07-16", "2024-07-14 2024-07-20", "2024-07-07 2024-07-13",
      "2024-07-01 2024-07-31", "2024-06-01 2024-06-30", "2024-07-01 2024-09-30", "2024-04-01 2024-06-30",
      "2024-01-01 2024-12-31", "2023-01-01 2023-12-31"}},
    {"2100-03-01 12:00:00",
     {"2100-03-01 2100-03-01", "2100-02-28 2100-02-28", "2100-02-28 2100-03-06", "2100-02-21 2100-02-27",
      "2100-03-01 2100-03-31", "2100-02-01 2100-02-28", "2100-01-01 2100-03-31", "2099-10-01 2099-12-31",
      "2100-01-01 2100-12-31", "2099-01-01 2099-12-31"}},
    {"2000-02-15 06:00:00",
     {"2000-02-15 2000-02-15", "2000-02-14 2000-02-14", "2000-02-13 2000-02-19", "2000-02-06 2000-02-12",
      "2000-02-01 2000-02-29", "2000-01-01 2000-01-31", "2000-01-01 2000-03-31", "1999-10-01 1999-12-31",
      "2000-01-01 2000-12-31", "1999-01-01 1999-12-31"}},
};

TEST(DatePresets, EveryPeriodAroundMonthEndsAndLeapYears) {
  for (const char* zone : {"America/New_York", "Europe/Berlin", "UTC"}) {
    pwtest::ScopedEnv env;
    env.Set("TZ", zone);
    for (const auto& m : kMoments) {
      const time_t now = LocalTime(m.now);
      for (int preset = 0; preset < 10; ++preset) {
        SCOPED_TRACE(std::string(zone) + " " + m.now + " preset " + std::to_string(preset + 2));
        time_t first = 0, last = 0;
        GetDatePreset(preset + 2, &first, &last, now);
        const std::string range = m.ranges[preset];
        EXPECT_EQ(LocalText(first), range.substr(0, 10) + " 00:00:00");
        EXPECT_EQ(LocalText(last), range.substr(11) + " 23:59:59");
      }
    }
  }
}

TEST(DatePresets, EachPeriodHasItsFunction) {
  using Range = void (*)(time_t*, time_t*, time_t);
  const Range kFunctions[] = {GetTodayRange,     GetYesterdayRange, GetThisWeekRange,    GetLastWeekRange,
                              GetThisMonthRange, GetLastMonthRange, GetThisQuarterRange, GetLastQuarterRange,
                              GetThisYearRange,  GetLastYearRange};
  const time_t now = LocalTime("2024-05-15 10:00:00");
  for (int i = 0; i < 10; ++i) {
    time_t a = 0, b = 0, c = 0, d = 0;
    kFunctions[i](&a, &b, now);
    GetDatePreset(i + 2, &c, &d, now);
    EXPECT_EQ(a, c) << i;
    EXPECT_EQ(b, d) << i;
  }
  for (int other : {-1, 0, 1, 12, 99}) {
    time_t first = 1, last = 1;
    GetDatePreset(other, &first, &last, now);
    EXPECT_EQ(first, now);
    EXPECT_EQ(last, now);
  }
  // Without a moment given, the current time.
  time_t first = 0, last = 0;
  GetTodayRange(&first, &last);
  const time_t current = std::time(nullptr);
  EXPECT_LE(first, current);
  EXPECT_GE(last + 1, current);
}

TEST(PrintedDates, EachFormatAndOrder) {
  const struct {
    int format;
    int order;
    char separator;
    const char* date;
    const char* text;
  } kDates[] = {
      {0, 1, ' ', "2024-03-05", "5 March 2024"}, {2, 0, '/', "2024-03-05", "03/05/2024"},
      {3, 2, '-', "2024-03-05", "24-03-05"},     {1, 0, ' ', "2024-03-05", "Mar 5 2024"},
      {1, 2, '.', "2024-12-25", "2024.Dec.25"},  {0, 0, ',', "2024-09-01", "September,1,2024"},
      {9, 7, '/', "2024-03-05", "03/05/24"},     {-1, 1, '/', "2000-01-09", "09/01/00"},
      {2, 1, '.', "2024-02-29", "29.02.2024"},   {2, 0, '/', "", "INVALID DATE"},
      {2, 0, '/', "garbage", "INVALID DATE"},    {2, 0, '/', "2023-02-29", "INVALID DATE"},
      {2, 0, '/', "1969-12-31", "INVALID DATE"},
  };
  for (const auto& d : kDates) {
    char text[kShortTextSize] = "stale";
    FormatDateForPrint(d.format, d.order, d.separator, d.date, text);
    EXPECT_STREQ(text, d.text) << d.format << " " << d.order << " " << d.date;
  }
}

TEST(PrintedDates, OptionsAndTheirDefaults) {
  SetLocaleDateOrderForTesting(kDateOrderDayMonthYear);
  const struct {
    const char* format;
    const char* order;
    const char* separator;
    const char* text;
  } kOptions[] = {
      {nullptr, nullptr, nullptr, "05/03/2024"},  // numeric, the locale's order, "/"
      {"0", nullptr, nullptr, "5 March 2024"},    // a blank with month names
      {"1", "0", "", "Mar 5 2024"},
      {"2", "-1", "-", "05-03-2024"},
      {"3", "2", ".x", "24.03.05"},
  };
  for (const auto& o : kOptions) {
    LTransaction options;
    if (o.format) options.SetString("PrintedDateFormat", o.format);
    if (o.order) options.SetString("PrintedDateOrder", o.order);
    if (o.separator) options.SetString("PrintedDateSeparator", o.separator);
    char text[kShortTextSize];
    FormatPrintedDate(options, "2024-03-05", text);
    EXPECT_STREQ(text, o.text);
  }
  SetLocaleDateOrderForTesting(-1);
}

}  // namespace
