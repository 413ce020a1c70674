// The counters of the closing prompts without windows: the thanks-for-using
// page at 180 and 365 days of use, the comment report's form, the shared
// settings integer and the related-programs count over closings.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "foundation/LPreferences.h"
#include "foundation/LSharedSettings.h"
#include "services/LClosingPrompts.h"
#include "services/LRelatedPrograms.h"
#include "tests/services/ServiceTestSupport.h"
#include "tests/support/RecordedOpener.h"

namespace {

constexpr long long kDay = 86400;

// SetUp gives each test the web host as its one service host and no LongTermDays entry.
// InstallDateFirst is not reset here, so a test that depends on it must write or delete it itself.
class ClosingCounters : public ::testing::Test {
 protected:
  void SetUp() override {
    pwtest::ClearServiceHosts();
    SetProfileString(kServicesSection, GetServiceHostKey(kServiceProductWeb), "www.example.com");
    DeleteProfileValue(kPreferenceCurrentUser, "Settings", "LongTermDays");
  }
  void TearDown() override { pwtest::ClearServiceHosts(); }
  // The first installation that many days ago.
  static void InstalledDaysAgo(long long days) {
    // The date is kept as decimal Unix seconds: 200 days ago is now minus 17280000. Time that
    // passes during the test only makes the installation older, so a day count can't slip below
    // the one asked for.
    SetProfileString("Settings", "InstallDateFirst", std::to_string(time(nullptr) - days * kDay).c_str());
  }
};

TEST_F(ClosingCounters, ThanksForUsingOpensAtHalfAYearAndAtAYear) {
  pwtest::RecordedOpener opened;
  struct Step {
    long long days;
    bool opens;
    int longTerm;
  };
  // The order matters, as LongTermDays carries over from step to step. At 200 days the page opens
  // and 200 is stored, which keeps 364 quiet; 365 opens it again and stores 365, after which 800
  // opens nothing and leaves the stored number as it is.
  const Step kSteps[] = {{179, false, 0}, {200, true, 200}, {364, false, 200}, {365, true, 365}, {800, false, 365}};
  for (const Step& s : kSteps) {
    SCOPED_TRACE(s.days);
    InstalledDaysAgo(s.days);
    EXPECT_EQ(OpenThanksForUsingPage(), s.opens);
    EXPECT_EQ(GetProfileInt("Settings", "LongTermDays", 0), s.longTerm);
  }
  const std::vector<std::string> pages = opened.Wait(2);
  ASSERT_EQ(pages.size(), 2u);
  for (const std::string& page : pages)
    EXPECT_EQ(page.rfind("https://www.example.com/software/thanksforusing.html?software=Pursewell&", 0), 0u) << page;
  EXPECT_NE(pages[0].find("&days=200&"), std::string::npos) << pages[0];
  EXPECT_NE(pages[1].find("&days=365&"), std::string::npos) << pages[1];
}

// A user first seen at 400 days has passed both marks, yet gets one page, not one for each.
TEST_F(ClosingCounters, AFirstCloseAfterAYearOpensThePageOnce) {
  pwtest::RecordedOpener opened;
  InstalledDaysAgo(400);
  EXPECT_TRUE(OpenThanksForUsingPage());
  EXPECT_FALSE(OpenThanksForUsingPage());
  EXPECT_EQ(opened.Wait(1).size(), 1u);
}

TEST_F(ClosingCounters, WithoutAnInstallDateNothingOpens) {
  // SetUp leaves this entry alone, so a date written by an earlier test has to go first.
  DeleteProfileValue(kPreferenceCurrentUser, "Settings", "InstallDateFirst");
  EXPECT_FALSE(OpenThanksForUsingPage());
}

TEST_F(ClosingCounters, CommentFormEncodesEveryOtherCharacter) {
  LString form;
  // The two bytes of the UTF-8 letter are encoded one by one, as %C3%A9, while -._~! stay as they
  // are. The check covers only the start of the form, up to the platform.
  MakeCommentForm(form, "a b&c=d/\xC3\xA9-._~!");
  EXPECT_EQ(std::string(form.c_str())
                .rfind("software=Pursewell&version=7.00&report=COMMENT&text=COMMENT-"
                       "a%20b%26c%3Dd%2F%C3%A9-._~!&language=en&platform=Linux",
                       0),
            0u)
      << form.c_str();
}

TEST_F(ClosingCounters, RatingPageCarriesTheRatingAndNoAddress) {
  LString url;
  MakeRatingURL(url, 2);
  const std::string page = url.c_str();
  EXPECT_EQ(page.rfind("https://www.example.com/software/rateit.html?software=Pursewell&appname=Pursewell%20"
                       "Personal%20Finance%20Software&version=7.00&rating=2&os=Linux&lang=en&appbits=64"
                       "&base=personalfinance&domain=www.example.com&instby=dl&iid=",
                       0),
            0u)
      << page;
  // The string still holds the first page's address, so this also shows that it is emptied when no
  // host is set.
  pwtest::ClearServiceHosts();
  MakeRatingURL(url, 2);
  EXPECT_STREQ(url.c_str(), "");
}

TEST_F(ClosingCounters, CommentIsNotSentWithoutAReportHost) {
  pwtest::StopContext task;
  EXPECT_EQ(SendUserComment(task, "This program is too slow"), kTaskFailed);
}

TEST_F(ClosingCounters, SharedSettingIntegerAndTheRelatedRunsCount) {
  ASSERT_TRUE(SetSharedSetting("Settings", "RelatedRuns", ""));
  // An empty value counts as no number: the default 7 comes back, not 0.
  EXPECT_EQ(GetSharedSettingInt("Settings", "RelatedRuns", 7), 7);
  ASSERT_TRUE(SetSharedSetting("Settings", "RelatedRuns", "0"));
  std::vector<int> seen;
  // Six closings, two more than needed to reach 4, show that the count stops there.
  for (int i = 0; i < 6; ++i) {
    OfferRelatedPrograms();
    seen.push_back(GetSharedSettingInt("Settings", "RelatedRuns", 0));
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 4, 4}));
}

}  // namespace
