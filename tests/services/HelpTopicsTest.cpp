// Help topics: the installed page of a topic opens in the browser (through a
// recorded xdg-open), the online page only with a configured help host,
// words that are not topic words open nothing; the share link and the
// knowledge base with its installed stand-in.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "foundation/LPreferences.h"
#include "foundation/LStandardFolders.h"
#include "services/LCrashDetection.h"
#include "services/LHelpTopics.h"
#include "tests/services/ServiceTestSupport.h"
#include "tests/support/RecordedOpener.h"

namespace {

std::string HelpFolder() {
  char folder[kShortTextSize];
  GetHelpFolder(folder);
  return folder;
}

TEST(HelpTopics, InstalledPageOpensAndIsCounted) {
  pwtest::ClearServiceHosts();
  pwtest::RecordedOpener opened;
  SetProfileString("Software", "HelpOpens", "4");
  ASSERT_TRUE(OpenHelpTopic("dlgtransaction"));
  const std::vector<std::string> pages = opened.Wait(1);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0], "file://" + HelpFolder() + "/dlgtransaction.html");
  EXPECT_EQ(GetProfileInt("Software", "HelpOpens", 0), 5);
  // The page is our own, readable HTML naming the window.
  const std::string page = pwtest::ReadFileText(HelpFolder() + "/dlgtransaction.html");
  EXPECT_NE(page.find("<h1>Add or Edit Transaction</h1>"), std::string::npos);
}

// The password windows' pages tell a user who forgot the password what is
// left: the recovery mail needs e-mail settings made before, which cannot be
// changed while locked; without them, a backup made before the password.
TEST(HelpTopics, PasswordPagesSayWhatALockedOutUserCanDo) {
  pwtest::ClearServiceHosts();
  const struct {
    const char* topic;
    std::vector<const char*> says;
  } pages[] = {
      {"authenticate",
       {"\"Send a recovery code to registered email\"",
        "Email Settings cannot be opened or changed from this window, on purpose",
        "if mail was not set up before you were locked out, Pursewell cannot recover the password",
        "a backup made before the password was set"}},
      {"passwordchange",
       {"The recovery e-mail is the only way back in if you forget the password",
        "they cannot be changed while Pursewell is locked"}},
  };
  for (const auto& p : pages) {
    SCOPED_TRACE(p.topic);
    pwtest::RecordedOpener opened;
    ASSERT_TRUE(OpenHelpTopic(p.topic));
    const std::vector<std::string> shown = opened.Wait(1);
    ASSERT_EQ(shown.size(), 1u);
    const std::string path = HelpFolder() + "/" + p.topic + ".html";
    EXPECT_EQ(shown[0], "file://" + path);
    const std::string page = pwtest::ReadFileText(path);
    for (const char* text : p.says) EXPECT_NE(page.find(text), std::string::npos) << text;
  }
}

// A word without a page: nothing opens until the help host is configured,
// then its online page with the product query, the days since the first
// installation and the runs + 1.
TEST(HelpTopics, OnlinePageOnlyWithTheHelpHost) {
  pwtest::ClearServiceHosts();
  pwtest::RecordedOpener opened;
  char url[kHelpURLSize];
  MakeHelpURL(url, "nosuchtopic");
  EXPECT_STREQ(url, "");
  EXPECT_FALSE(OpenHelpTopic("nosuchtopic"));
  SetProfileString(kServicesSection, GetServiceHostKey(kServiceHelp), "help.example.test");
  DeleteProfileValue(kPreferenceCurrentUser, "Settings", "InstallDateFirst");
  SetProfileInt("Settings", "Runs", 4);
  MakeHelpURL(url, "nosuchtopic");
  const std::string online = url;
  EXPECT_EQ(online.rfind("https://help.example.test/help/en/pursewell/mac/nosuchtopic.html?software=Pursewell&", 0), 0u)
      << online;
  EXPECT_EQ(online.substr(online.size() - 14), "&days=0&runs=5") << online;
  SetProfileString("Settings", "InstallDateFirst", std::to_string(time(nullptr) - 3 * 86400).c_str());
  MakeOnlineHelpURL(url, "dlgtransaction");
  EXPECT_NE(std::strstr(url, "&days=3&runs=5"), nullptr) << url;
  // The installed page still wins over the online one.
  MakeHelpURL(url, "dlgtransaction");
  EXPECT_EQ(std::string(url), "file://" + HelpFolder() + "/dlgtransaction.html");
  // Words that are not topic words make no address at all.
  for (const char* bad : {"", "../../etc/passwd", "a b", "x/y", "index.html", "%2e%2e"}) {
    MakeHelpURL(url, bad);
    EXPECT_STREQ(url, "") << bad;
    EXPECT_FALSE(OpenHelpTopic(bad)) << bad;
  }
  EXPECT_TRUE(opened.Wait(0).empty());
  pwtest::ClearServiceHosts();
}

// A Help button that opens nothing says so, naming the page that is
// missing; one whose page opens says nothing.
TEST(HelpTopics, AMissingPageIsSaidNotSilent) {
  pwtest::ClearServiceHosts();
  std::vector<std::string> said;
  SetServiceMessageHandler([&said](const LServiceMessage& m) -> size_t {
    said.push_back(std::string(m.szHeading) + ": " + m.szText);
    return 0;
  });
  const struct {
    const char* topic;
    bool opens;
    std::string says;  // empty: nothing is said
  } cases[] = {
      {"dlgtransaction", true, ""},
      {"transactionimport", true, ""},
      {"csvmatchfields", true, ""},
      {"csvinvestmentmatchfields", true, ""},
      {"nosuchtopic", false,
       "Help: There is no help page for this window: the page \"nosuchtopic.html\" is not installed in " +
           HelpFolder() + "."},
      {"../../etc/passwd", false,
       "Help: There is no help page for this window: \"../../etc/passwd\" names no help page."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.topic);
    said.clear();
    pwtest::RecordedOpener opened;
    EXPECT_EQ(OpenHelpTopic(c.topic), c.opens);
    EXPECT_EQ(opened.Wait(c.opens ? 1 : 0).size(), c.opens ? 1u : 0u);
    if (c.says.empty())
      EXPECT_TRUE(said.empty()) << said[0];
    else
      EXPECT_EQ(said, std::vector<std::string>{c.says});
  }
  SetServiceMessageHandler(nullptr);
}

TEST(HelpTopics, ShareLinkAndKnowledgeBase) {
  pwtest::ClearServiceHosts();
  LString share;
  MakeShareURL(share, "www.example.test/personalfinance/index.html");
  EXPECT_TRUE(share.IsEmpty());
  EXPECT_FALSE(ShareByTweet("www.example.test/personalfinance/index.html"));
  SetProfileString(kServicesSection, GetServiceHostKey(kServiceShare), "share.example.test");
  MakeShareURL(share, "www.example.test/personalfinance/index.html");
  EXPECT_STREQ(share.c_str(),
               "https://share.example.test/?status=I%20just%20downloaded%20Pursewell%20Personal%20Finance%20"
               "Software.%20Try%20it%20here%3A%20www.example.test/personalfinance/index.html");
  char url[kShortTextSize];
  MakeKnowledgeBaseOrLocalURL(url, 10218);
  EXPECT_EQ(std::string(url), "file://" + HelpFolder() + "/kb10218.html");
  MakeKnowledgeBaseOrLocalURL(url, 999);  // no installed page
  EXPECT_STREQ(url, "");
  SetProfileString(kServicesSection, GetServiceHostKey(kServiceCompanyWeb), "www.example.test");
  MakeKnowledgeBaseOrLocalURL(url, 10218);
  EXPECT_STREQ(url, "https://www.example.test/kb/10218.html");
  pwtest::ClearServiceHosts();
}

}  // namespace
