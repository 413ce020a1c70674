// Reading, writing and stepping dates and times in the local time zone,
// with the year rule and repeated wall times.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/LDateTime.h"
#include "foundation/LLocaleFormat.h"
#include "tests/support/ScopedEnv.h"

namespace {

// Time zones as rules, so the tests need no zone files: New York's rules
// since 2007 and Berlin's since 1996. The expected times below were
// computed with Python's zoneinfo (America/New_York, Europe/Berlin) and
// calendar modules, taking the first occurrence of a repeated wall time.
constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";
constexpr const char* kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";

std::string DateText(time_t t) {
  char buf[kDateTextSize];
  FormatDate(t, buf);
  return buf;
}

std::string TimeText(time_t t) {
  char buf[kTimeOfDayTextSize];
  FormatTimeOfDay(t, buf);
  return buf;
}

class DateTimeTest : public ::testing::Test {
 protected:
  void SetUp() override { env_.Set("TZ", kNewYork); }
  pwtest::ScopedEnv env_;
};

TEST_F(DateTimeTest, ParseDateTimeReadsFieldsWithTheYearRule) {
  const struct {
    const char* date;
    const char* time;
    time_t expected;
  } cases[] = {
      {"24-3-7", "", 1709787600},                // 2024-03-07 00:00
      {"2024-03-07", nullptr, 1709787600},       // no time text
      {"1999-12-31", "23:59:59", 946702799},     // last second of 1999
      {"85-1-1", "", 473403600},                 // 1985-01-01
      {"124-3-7", "", 1709787600},               // years since 1900
      {"abc", "", 946702800},                    // nothing read: 1 January 2000
      {"2024", "", 1704085200},                  // the other fields keep 1 January
      {"2024 -3-7", "", 1704085200},             // the '-' must follow the number
      {" 2024- 3-7", "", 1709787600},            // blanks before a number are skipped
      {"2024-3-7", "6", 1709787600 + 6 * 3600},  // hours only
      {"2024-02-30", "", 1709269200},            // carried over into March
      {"2024-03-10", "2:30:00", 1710055800},     // clocks go forward: 03:30 EDT
      {"2024-11-03", "1:30:00", 1730611800},     // clocks go back: the first 01:30
  };
  for (const auto& c : cases) {
    time_t t = 12345;
    ParseDateTime(&t, c.date, c.time);
    EXPECT_EQ(t, c.expected) << c.date << " " << (c.time ? c.time : "(null)");
  }
}

TEST_F(DateTimeTest, ParseDateTimeOfTheEmptyTextIsZeroAndFailureKeepsTheOutput) {
  time_t t = 777;
  ParseDateTime(&t, "", "12:00:00");
  EXPECT_EQ(t, 0);
  t = 777;
  ParseDateTime(&t, "2147483647-2147483647-1", "");  // beyond what the C library can hold
  EXPECT_EQ(t, 777);
}

TEST_F(DateTimeTest, RepeatedWallTimeIsAlwaysTheFirstOccurrence) {
  pwtest::ScopedEnv berlin;
  berlin.Set("TZ", kBerlin);
  // The C library's own choice in the repeated hour depends on the times it
  // converted before; the answer must not.
  for (const char* before : {"2024-07-01", "2024-01-15", "2024-10-27"}) {
    time_t t = 0;
    ParseDateTime(&t, before, "12:00:00");
    ParseDateTime(&t, "2024-10-27", "2:30:00");
    EXPECT_EQ(t, 1729989000) << "after " << before;
  }
  time_t t = 0;
  ParseDateTime(&t, "2024-03-31", "2:30:00");  // skipped hour
  EXPECT_EQ(t, 1711848600);
  EXPECT_EQ(TimeText(t), "03-30-00");
}

TEST(DateText, IsValidDateString) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"", true},
      {"2024-02-29", true},
      {"2023-02-29", false},
      {"1969-12-31", false},
      {"1970-01-01", true},
      {"2999-12-31", true},
      {"3000-01-01", false},
      {"2024-1-5", true},
      {"2024-13-01", false},
      {"2024-00-10", false},
      {"2024-04-31", false},
      {"2024-04", false},
      {"24-3-7", false},
      {"2000-02-29", true},
      {"2100-02-29", false},
      {"abc", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidDateString(c.text), c.valid) << c.text;
  EXPECT_TRUE(IsValidDateString(nullptr));
}

TEST(DateText, DaysInMonthFollowsTheCalendar) {
  const struct {
    int year, month, days;
  } cases[] = {
      {1900, 2, 28},  {2000, 2, 29},  {2024, 2, 29}, {2023, 2, 28}, {2100, 2, 28},
      {2400, 2, 29},  {2024, 1, 31},  {2024, 4, 30}, {2024, 6, 30}, {2024, 9, 30},
      {2024, 11, 30}, {2024, 12, 31}, {2024, 13, 0}, {2024, 0, 0},  {2024, -1, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
}

TEST_F(DateTimeTest, MakeTimeAppliesTheYearRule) {
  const struct {
    int year;
    time_t expected;
  } cases[] = {{24, 1709787600}, {124, 1709787600}, {2024, 1709787600}, {99, 920782800}, {1999, 920782800}};
  for (const auto& c : cases) {
    time_t t = 0;
    EXPECT_EQ(MakeTime(&t, c.year, 3, 7, 0, 0, 0), c.expected) << c.year;
    EXPECT_EQ(t, c.expected) << c.year;
  }
  time_t t = 5;
  EXPECT_EQ(MakeTime(&t, INT_MAX, INT_MAX, 1, 0, 0, 0), -1);
  EXPECT_EQ(t, 5);
  // Extreme fields are carried over without overflowing on the way.
  EXPECT_EQ(MakeTime(&t, 1970, INT_MIN, INT_MIN, INT_MIN, 0, 0), t);
}

TEST_F(DateTimeTest, FormatDateAndTimeOfDay) {
  EXPECT_EQ(DateText(0), "");
  EXPECT_EQ(TimeText(0), "");
  EXPECT_EQ(DateText(946702799), "1999-12-31");
  EXPECT_EQ(TimeText(946702799), "23-59-59");
  EXPECT_EQ(DateText(1709787600), "2024-03-07");
  EXPECT_EQ(TimeText(1709787600), "00-00-00");
  EXPECT_EQ(DateText(kFarFutureTime), "");
}

TEST_F(DateTimeTest, AddMonthsClampsTheDayAndKeepsTheTimeOfDay) {
  const struct {
    time_t start;
    int months;
    time_t expected;
  } cases[] = {
      {1675184400, 1, 1677603600},                                  // 2023-01-31 12:00 -> 2023-02-28
      {1706720400, 1, 1709226000},                                  // 2024-01-31 12:00 -> 2024-02-29
      {949328100, 1, 951833700},                                    // 2000-01-31 09:15 -> 2000-02-29
      {4105054800, 1, 4107474000},                                  // 2100-01-31 -> 2100-02-28
      {1710475200, -15, 1671080400},                                // 2024-03-15 -> 2022-12-15
      {1717128000, -1, 1714449600},                                 // 2024-05-31 -> 2024-04-30
      {1705323600, -1, 1702645200},                                 // 2024-01-15 08:00 -> 2023-12-15
      {1705323600, -13, 1671109200},                                // -> 2022-12-15
      {1705323600, -12, 1673787600},                                // -> 2023-01-15
      {1705323600, 0, 1705323600},    {1735707599, 2, 1740805199},  // 2024-12-31 23:59:59 -> 2025-02-28
      {1725076800, 1, 1727668800},                                  // 2024-08-31 -> 2024-09-30
      {1680235200, 11, 1709182800},                                 // 2023-03-31 -> 2024-02-29
      {1709182800, 12, 1740718800},                                 // 2024-02-29 -> 2025-02-28
      {1709182800, 48, 1835413200},                                 // 2024-02-29 -> 2028-02-29
      {1722420000, -5, 1709204400},                                 // 2024-07-31 06:00 EDT -> 2024-02-29 06:00 EST
      {1708016400, 1, 1710518400},                                  // 2024-02-15 12:00 EST -> 2024-03-15 12:00 EDT
      {1707550200, 1, 1710055800},                                  // 02:30 on the day the clocks go forward: 03:30
      {1727933400, 1, 1730611800},                                  // 01:30 on the day they go back: the first one
      {1704085200, 1200, 4859758800},                               // 2024-01-01 -> 2124-01-01
      {1719720000, -600, 141796800},                                // 2024-06-30 -> 1974-06-30
  };
  for (const auto& c : cases) {
    const time_t start = c.start;
    EXPECT_EQ(AddMonths(&start, c.months), c.expected) << c.start << " " << c.months;
    EXPECT_EQ(start, c.start);
  }
}

TEST(AddMonthsElsewhere, BerlinAndBeforeNineteenSeventy) {
  pwtest::ScopedEnv env;
  env.Set("TZ", kBerlin);
  time_t t = 1727397000;                    // 2024-09-27 02:30 CEST
  EXPECT_EQ(AddMonths(&t, 1), 1729989000);  // 2024-10-27 02:30, the first of the two
  t = 1709170200;                           // 2024-02-29 02:30 CET
  EXPECT_EQ(AddMonths(&t, 1), 1711675800);
  env.Set("TZ", "UTC0");
  t = -142171200;                           // 1965-06-30 12:00
  EXPECT_EQ(AddMonths(&t, 8), -121176000);  // 1966-02-28 12:00
}

TEST_F(DateTimeTest, AddMonthsOfATimeWithoutALocalDateKeepsIt) {
  const time_t far = kFarFutureTime;
  EXPECT_EQ(AddMonths(&far, 60), far);
  EXPECT_EQ(AddMonths(&far, -60), far);
}

TEST_F(DateTimeTest, ParseLocaleDateReadsTheFieldsInTheLocaleOrder) {
  const struct {
    int order;
    const char* text;
    const char* expected;  // nullptr: the time 0
  } cases[] = {
      {kDateOrderMonthDayYear, "3/7/24", "2024-03-07"},
      {kDateOrderMonthDayYear, "3.7.2024", "2024-03-07"},
      {kDateOrderMonthDayYear, "3/7", "2000-03-07"},
      {kDateOrderMonthDayYear, "3-7-2024", "2000-03-01"},
      {kDateOrderMonthDayYear, "Mar 3 / 7 / 1999", "1999-03-07"},
      {kDateOrderMonthDayYear, "12\\31\\85", "1985-12-31"},
      {kDateOrderMonthDayYear, "3:7:2024:9", "2024-03-07"},
      {kDateOrderMonthDayYear, "/", "1999-12-01"},
      {kDateOrderMonthDayYear, "letters", nullptr},
      {kDateOrderMonthDayYear, "", nullptr},
      {kDateOrderDayMonthYear, "7/3/2024", "2024-03-07"},
      {kDateOrderDayMonthYear, "31.12.99", "1999-12-31"},
      {kDateOrderYearMonthDay, "2024/3/7", "2024-03-07"},
      {kDateOrderYearMonthDay, "24.03.07", "2024-03-07"},
  };
  for (const auto& c : cases) {
    SetLocaleDateOrderForTesting(c.order);
    time_t t = 99;
    ParseLocaleDate(&t, c.text);
    if (!c.expected) {
      EXPECT_EQ(t, 0) << c.text;
      continue;
    }
    EXPECT_EQ(DateText(t), c.expected) << c.order << " " << c.text;
    EXPECT_EQ(TimeText(t), "00-00-00") << c.text;
  }
  SetLocaleDateOrderForTesting(-1);
}

TEST_F(DateTimeTest, BuildDateIsLocalMidnightOfTheBuildDay) {
  const time_t built = GetBuildDate();
  EXPECT_EQ(TimeText(built), "00-00-00");
  // The library was compiled in the same build as this test: on the same
  // day, give or take the build running over midnight.
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const char* date = __DATE__;
  int month = 0;
  for (int i = 0; i < 12; ++i)
    if (std::strncmp(date, months[i], 3) == 0) month = i + 1;
  time_t testBuilt = 0;
  MakeTime(&testBuilt, std::atoi(date + 7), month, std::atoi(date + 4), 0, 0, 0);
  EXPECT_LE(built, testBuilt + 2 * 86400);
  EXPECT_GE(built, testBuilt - 2 * 86400);
}

TEST_F(DateTimeTest, SystemReleaseDateIsNotKnown) {
  EXPECT_EQ(GetSystemReleaseDate(), kFarFutureTime);
  // The update prompt's test "now is at or after the release date plus 60
  // months" never holds.
  const time_t release = GetSystemReleaseDate();
  EXPECT_LT(std::time(nullptr), AddMonths(&release, 60));
}

}  // namespace
