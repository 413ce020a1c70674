// The version file from a local https stand-in of the version host, the
// newer-version cache and the days-used counter; the program's version is
// the one project(VERSION) of the top CMakeLists.txt gives, everywhere.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "foundation/LDateTime.h"
#include "foundation/LFile.h"
#include "foundation/LPreferences.h"
#include "foundation/LSystemUtils.h"
#include "services/LClosingPrompts.h"
#include "services/LInstallation.h"
#include "services/LPushNotifications.h"
#include "services/LVersionCheck.h"
#include "services/LWebLinks.h"
#include "tests/services/ServiceTestSupport.h"

namespace {

// Tests how the version file is parsed, fetched and cached, how days of use are counted, and that
// the program's version constants agree. The parser is first fed fixed replies without a network.
// The VersionFetch tests then publish a file in the folder of a local server and go through
// GetLatestVersion, counting requests to tell a cached answer from a fetched one. The cache and
// the day counter are values in the Settings section, so tests delete them before they rely on
// them.
TEST(VersionCheck, ParsesTheThreeValuesInOrder) {
  struct Case {
    const char* reply;
    LTaskResult result;
    double version;
    const char* info;
  };
  // Values read before a failure are kept: without download= the result is kTaskFailed, yet 7.01
  // and the address are filled in. An empty info= fails the parse, while an address that is not
  // https is only blanked and the result stays kTaskDone. With info= ahead of version=, the
  // version is read but no address is found after it.
  const Case kCases[] = {
      {"HTTP/1.0 200 OK\r\n\r\nversion=7.01&info=https://example.com/new&download=yes", kTaskDone, 7.01,
       "https://example.com/new"},
      {"version=7.00&info=&download=x", kTaskFailed, 7.00, ""},
      {"version=7.5&info=http://example.com/new&download=x", kTaskDone, 7.5, ""},  // not https: dropped
      {"version=7.5&info=file:///etc/passwd&download=x", kTaskDone, 7.5, ""},
      {"info=https://example.com/&version=7.01&download=x", kTaskFailed, 7.01, ""},  // out of order
      {"version=&info=a&download=x", kTaskFailed, 0, ""},
      {"version=7.01&info=https://example.com/", kTaskFailed, 7.01, "https://example.com/"},
      {"<html>Not found</html>", kTaskFailed, 0, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reply);
    LVersionInfo info;
    EXPECT_EQ(ParseVersionInfo(c.reply, info), c.result);
    EXPECT_DOUBLE_EQ(info.dVersion, c.version);
    EXPECT_STREQ(info.szInfoURL, c.info);
  }
}

// Each test gets its own server, with its own folder and its own request count. The host setting
// is cleared again at the end, so later tests do not see a server that has gone.
class VersionFetch : public ::testing::Test {
 protected:
  void SetUp() override {
    // The port stays 0 when the test certificates or PW_SOURCE_DIR are missing. A fatal failure
    // here keeps the test body from running.
    ASSERT_NE(site_.port, 0);
    pwtest::ClearServiceHosts();
    // Must follow ClearServiceHosts(), which would remove this setting again.
    site_.Serve(kServiceVersion);
    // The server serves files by their path below its folder, so the directory has to exist before
    // Publish writes into it.
    mkdir((site_.folder + "/versions").c_str(), 0700);
    // A newer version left by an earlier test would be answered from the cache, and the request
    // counts would be wrong.
    DeleteProfileValue(kPreferenceCurrentUser, "Settings", "NewerVersion");
  }
  void TearDown() override { pwtest::ClearServiceHosts(); }
  void Publish(const std::string& text) {
    // A fatal assertion leaves only this helper: the calling test is marked as failed but runs on.
    ASSERT_TRUE(pwtest::WriteFileText(site_.folder + "/versions/pursewell_mac.txt", text));
  }

  pwtest::ServiceFixture site_;
  pwtest::StopContext task_;
};

TEST_F(VersionFetch, NewerVersionIsFetchedAndCached) {
  Publish("version=7.01&info=https://example.com/701&download=yes");
  double version = 0;
  EXPECT_EQ(GetLatestVersion(task_, &version, true), kTaskDone);
  EXPECT_DOUBLE_EQ(version, 7.01);
  // The cache holds whole hundredths: 7.01 is stored as 701.
  EXPECT_EQ(GetProfileInt("Settings", "NewerVersion", 0), 701);
  EXPECT_EQ(site_.Requests(), 1u);
  // From the cache now: no request.
  EXPECT_EQ(GetLatestVersion(task_, &version, true), kTaskDone);
  EXPECT_DOUBLE_EQ(version, 7.01);
  EXPECT_EQ(site_.Requests(), 1u);
  // Without the cache it asks again.
  Publish("version=7.00&info=https://example.com/700&download=yes");
  EXPECT_EQ(GetLatestVersion(task_, &version, false), kTaskDone);
  EXPECT_DOUBLE_EQ(version, 7.00);
  // Passing false skips reading the cache but not writing it: 700 replaces 701.
  EXPECT_EQ(GetProfileInt("Settings", "NewerVersion", 0), 700);
  // A cached 7.00 is not newer: the server is asked.
  EXPECT_EQ(GetLatestVersion(task_, &version, true), kTaskDone);
  // The three requests are the first fetch, the one with the cache off, and this one, since 700 is
  // not above the program's own 7.00.
  EXPECT_EQ(site_.Requests(), 3u);
}

TEST_F(VersionFetch, MalformedFileGivesNoAnswer) {
  Publish("<html>version 7.01 is out</html>");
  double version = -1;
  EXPECT_EQ(GetLatestVersion(task_, &version, false), kTaskFailed);
  // Starting from -1 shows that a failed call sets the version to 0.
  EXPECT_DOUBLE_EQ(version, 0);
  // A failed parse must not reach the cache, where it would be taken for an answer later.
  EXPECT_FALSE(ProfileValueExists("Settings", "NewerVersion"));
  LVersionInfo info;
  EXPECT_EQ(FetchVersionInfo(task_, info), kTaskFailed);
}

TEST(DaysUsed, CountsEachLocalDateOnce) {
  DeleteProfileValue(kPreferenceCurrentUser, "Settings", "DayFirstRunDate");
  DeleteProfileValue(kPreferenceCurrentUser, "Settings", "DaysUsedProgram");
  time_t morning = 0, evening = 0, nextDay = 0;
  MakeTime(&morning, 2024, 3, 10, 8, 0, 0);
  MakeTime(&evening, 2024, 3, 10, 23, 0, 0);
  MakeTime(&nextDay, 2024, 3, 11, 0, 30, 0);
  struct Step {
    time_t now;
    int days;
  };
  // The date counts, not the time passed: morning and evening are 15 hours apart and make one day,
  // while half past midnight is only 90 minutes after the evening and makes the second.
  for (const Step& s : {Step{morning, 1}, Step{evening, 1}, Step{nextDay, 2}, Step{nextDay, 2}}) {
    UpdateDaysUsed(s.now);
    EXPECT_EQ(GetProfileInt("Settings", "DaysUsedProgram", 0), s.days);
  }
}

// The version the program shows, records, compares and sends is the one of
// project(VERSION) in the top CMakeLists.txt, "<major>.<minor as two
// digits>": a new version is written there alone.
TEST(VersionCheck, EveryVersionIsTheBuildsVersion) {
  const char* source = std::getenv("PW_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  LString cmake;
  ASSERT_TRUE(ReadWholeFile((std::string(source) + "/CMakeLists.txt").c_str(), cmake));
  std::smatch m;
  const std::string text = cmake.c_str();
  // The third number must be present but is not captured, so it has no part in the version shown.
  ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(project\(Pursewell VERSION (\d+)\.(\d+)\.\d+)")));
  const int major = std::stoi(m[1]), minor = std::stoi(m[2]);
  char expected[32];
  // The minor number is padded to two digits: 7 and 1 give "7.01", which matches 701 hundredths
  // and the number 7.01 below.
  std::snprintf(expected, sizeof expected, "%d.%02d", major, minor);
  EXPECT_STREQ(kProductVersion, expected);
  EXPECT_STREQ(kInstallVersion, expected);
  EXPECT_EQ(kProductVersionHundredths, major * 100 + minor);
  EXPECT_EQ(kNotificationAppVersion, major * 100 + minor);
  EXPECT_DOUBLE_EQ(kOwnVersionNumber, major + minor / 100.0);
  EXPECT_STREQ(GetMainBundle()->strVersion.c_str(), expected);
  char banner[kShortTextSize];
  FormatProgramBanner(banner);
  EXPECT_EQ(std::string(banner), std::string("Pursewell Personal Finance Software v ") + expected);
  LString form;
  MakeCommentForm(form, "x");
  // The closing "&" makes the value match to its end; without it a longer version beginning with
  // the same digits would pass.
  EXPECT_NE(std::string(form.c_str()).find(std::string("&version=") + expected + "&"), std::string::npos)
      << form.c_str();
}

}  // namespace
