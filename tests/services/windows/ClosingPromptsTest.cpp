// The program's own start and close as the user meets them: the maker's
// notification in the main window's info bar (from a local https stand-in
// of the notification host) with its buttons remembered; the rating prompt
// at the ninth counted close; the put-off survey at a close, with its
// comment posted to a local stand-in of the report script only when it is
// longer than ten characters. Screenshots of the info bar, the rating prompt
// and both survey pages.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>

#include <string>
#include <vector>

#include "foundation/LPreferences.h"
#include "foundation/LSharedSettings.h"
#include "foundation/LStandardFolders.h"
#include "services/LClosingPrompts.h"
#include "services/LPushNotifications.h"
#include "tests/services/ServiceTestSupport.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/RecordedOpener.h"
#include "toolkit/LOptionDialog.h"
#include "toolkit/frame/LWizard.h"

namespace pwtest {
namespace {

class ClosingPrompts : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearServiceHosts();
    InstallDataFileForStart();
    // The first-run thanks page is not part of these closings.
    SetProfileString("Settings", "Thanks", "1");
    SetSharedSetting("Settings", "RelatedRuns", "0");
    LPushNotificationClient& client = GetPushNotificationClient();
    client.nFirstWaitMs = 0;
    client.nPassWaitMs = 50;
  }
  void TearDown() override { ClearServiceHosts(); }
};

// The info bar's button (0, 1) or close glyph (-1), clicked once the bar is
// drawn.
void ClickInfoBar(int which) {
  LInfoBarBase& bar = Main()->infoBar;
  const LRectangle& r = which < 0 ? bar.closeButton.rect : bar.buttons[which].rect;
  const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  bar.OnLButtonDown(x, y);
  bar.OnLButtonUp(x, y);
}

Step WhenNotificationShows(std::string* body, const char* screenshot, int click) {
  return When(
      [] {
        MainDialog* main = Main();
        return main && main->infoBar.IsShown() && main->infoBar.closeButton.rect.right > 0 &&
               !QApplication::activeModalWidget();
      },
      [=] {
        *body = Main()->infoBar.szText;
        if (screenshot) SaveScreenshot(Main(), screenshot);
        ClickInfoBar(click);
        EXPECT_FALSE(Main()->infoBar.IsShown());
        Main()->Close();
      });
}

std::string NotificationValue(const char* id, const char* key) {
  char value[kShortTextSize];
  GetCurrentUserProfileString((std::string(kPushNotificationsSection) + "/" + id + "/").c_str(), key, "", value);
  return value;
}

TEST_F(ClosingPrompts, NotificationShowsInTheInfoBarAndItsAnswersAreRemembered) {
  ServiceFixture site;
  ASSERT_NE(site.port, 0);
  site.Serve(kServiceNotification);
  mkdir((site.folder + "/components").c_str(), 0700);
  mkdir((site.folder + "/components/notifications").c_str(), 0700);
  ASSERT_TRUE(WriteFileText(
      site.folder + kNotificationFeedPath,
      "id=win&os=win&body=Not+for+this+system&btn1act=later&btn1label=Later\n"
      "id=later&body=A+new+version+of+Pursewell+is+ready.&btn1act=later&btn1label=Later"
      "&btn2act=webpage&btn2label=Read+more&btn2data=https%3A%2F%2Fexample.com%2F\n"
      "id=file&body=Read+the+release+notes.&btn1act=webpage&btn1label=Open&btn1data=file%3A%2F%2F%2Fetc%2Fpasswd\n"
      "id=close&body=Tips+for+budgets.&btn1act=webpage&btn1label=Open&btn1data=https%3A%2F%2Fexample.com%2Ftips\n"));
  DeleteProfileValue(kPreferenceCurrentUser, kPushNotificationsSection, "Polled");
  // The first run shows nothing: the client starts from the second on.
  SetProfileString("Settings", "Runs", "1");
  RecordedOpener opened;
  EXPECT_EQ(RunProgramMain({CloseMainWindow()}), 0);
  EXPECT_EQ(site.Requests(), 0u);

  SetProfileString("Settings", "Runs", "2");
  std::string body;
  EXPECT_EQ(RunProgramMain({WhenNotificationShows(&body, "notification-info-bar", 0)}), 0);
  EXPECT_EQ(body, "A new version of Pursewell is ready.");
  EXPECT_NE(NotificationValue("later", "RemindLater"), "");
  EXPECT_EQ(NotificationValue("later", "Viewed"), "");
  // Put off: the next run shows the next one; a file address opens nothing.
  EXPECT_EQ(RunProgramMain({WhenNotificationShows(&body, nullptr, 0)}), 0);
  EXPECT_EQ(body, "Read the release notes.");
  EXPECT_NE(NotificationValue("file", "Viewed"), "");
  // Closed: remembered as seen.
  EXPECT_EQ(RunProgramMain({WhenNotificationShows(&body, nullptr, -1)}), 0);
  EXPECT_EQ(body, "Tips for budgets.");
  EXPECT_NE(NotificationValue("close", "Viewed"), "");
  EXPECT_EQ(opened.Wait(0), std::vector<std::string>{});
  // The feed was fetched once for the week.
  EXPECT_EQ(site.Requests(), 1u);
}

TEST_F(ClosingPrompts, TheNinthCountedCloseAsksForARatingOnce) {
  ServiceFixture site;
  ASSERT_NE(site.port, 0);
  site.Serve(kServiceProductWeb);
  SetProfileString("Settings", "Runs", "7");
  RecordedOpener opened;
  int prompts = 0;
  EXPECT_EQ(RunProgramMain({CloseMainWindow()}), 0);
  EXPECT_EQ(RunProgramMain({CloseMainWindow(), WhenModalIs<LOptionDialog>([&](LOptionDialog* dialog) {
                              ++prompts;
                              SaveScreenshot(dialog, "rating-prompt");
                              Click(Control(dialog, kIdOptionFirst + 3));  // "I Hate It"
                            })}),
            0);
  EXPECT_EQ(RunProgramMain({CloseMainWindow()}), 0);
  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(GetProfileInt("Settings", "Runs", 0), 10);
  EXPECT_EQ(GetProfileInt("Settings", "RunsSinceLastInstall", 0), 3);
  EXPECT_EQ(GetSharedSettingInt("Settings", "RelatedRuns", 0), 3);
  const std::vector<std::string> pages = opened.Wait(1);
  ASSERT_EQ(pages.size(), 1u);
  const std::string& page = pages[0];
  EXPECT_EQ(page.rfind("https://" + site.Host() + "/software/rateit.html?software=Pursewell&", 0), 0u) << page;
  EXPECT_NE(page.find("&rating=4&os=Linux&"), std::string::npos) << page;
  EXPECT_EQ(page.find("Mac"), std::string::npos) << page;
  EXPECT_EQ(page.find("email"), std::string::npos) << page;
}

// Closes the main window once it shows its data; at the put-off survey the
// user answers "No" and types the comment, then Submit.
std::vector<Step> CloseWithSurveyComment(const char* comment, bool screenshots) {
  return {CloseMainWindow(), WhenModalIs<LWizard>([=](LWizard* wizard) {
            LWizardPage* page = wizard->GetCurrentPage();
            ASSERT_NE(page, nullptr);
            // Closing from the sequence offers "Ask me next time.".
            EXPECT_NE(Control(page, kIdSurveyAskNextTime), nullptr);
            EXPECT_EQ(Control(page, kIdSurveyRunAgain), nullptr);
            if (screenshots) SaveScreenshot(wizard, "survey-question");
            Click(Control(page, kIdSurveyDisliked));
          }),
          When([] { return ModalAs<LWizard>() && ModalAs<LWizard>()->GetCurrentIndex() == 1; },
               [=] {
                 LWizard* wizard = ModalAs<LWizard>();
                 QWidget* box = Control(wizard->GetCurrentPage(), kIdSurveyComment);
                 ASSERT_NE(box, nullptr);
                 box->setFocus();
                 TypeText(box, comment);
                 if (screenshots) SaveScreenshot(wizard, "survey-comment");
                 Click(Control(wizard, kCmdWizardFinish));
               })};
}

TEST_F(ClosingPrompts, PutOffSurveyPostsAComment) {
  ServiceFixture site;
  ASSERT_NE(site.port, 0);
  site.Serve(kServiceScript);
  site.Serve(kServiceProductWeb);
  SetProfileString("Settings", "Runs", "3");
  SetProfileString("Software", "ShowSurvey", "1");
  EXPECT_EQ(RunProgramMain(CloseWithSurveyComment("Too slow & !", true)), 0);
  // The survey's close counts no run.
  EXPECT_EQ(GetProfileInt("Settings", "Runs", 0), 3);
  const std::string posted = site.Posted(1);
  EXPECT_EQ(posted.rfind("POST /cgi-bin/report.exe HTTP/1.0\r\n", 0), 0u) << posted;
  EXPECT_NE(posted.find("\r\n\r\nsoftware=Pursewell&version=7.00&report=COMMENT&text=COMMENT-Too%20slow%20%26%20!"
                        "&language=en&platform=Linux"),
            std::string::npos)
      << posted;

  // Ten characters are not sent.
  SetProfileString("Software", "ShowSurvey", "1");
  EXPECT_EQ(RunProgramMain(CloseWithSurveyComment("Too slow!!", false)), 0);
  EXPECT_EQ(site.Posted(2), "");
  EXPECT_EQ(GetProfileInt("Settings", "Runs", 0), 3);
}

TEST_F(ClosingPrompts, AskMeLaterBringsTheSurveyBackAtTheNextClose) {
  // The survey is shown only while its pages and its report are configured.
  ServiceFixture site;
  ASSERT_NE(site.port, 0);
  site.Serve(kServiceScript);
  site.Serve(kServiceProductWeb);
  SetProfileString("Settings", "Runs", "3");
  SetProfileString("Software", "ShowSurvey", "1");
  std::string finish;
  EXPECT_EQ(RunProgramMain({CloseMainWindow(), WhenModalIs<LWizard>([&](LWizard* wizard) {
                              finish = ControlAs<QAbstractButton>(wizard, kCmdWizardFinish)->text().toStdString();
                              Click(Control(wizard, kCmdWizardFinish));
                            })}),
            0);
  EXPECT_EQ(finish, "Ask Me Later");
  char value[kShortTextSize];
  GetCurrentUserProfileString("Software", "ShowSurvey", "", value);
  EXPECT_STREQ(value, "1");
  EXPECT_EQ(GetProfileInt("Settings", "Runs", 0), 3);
}

}  // namespace
}  // namespace pwtest
