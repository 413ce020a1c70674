// The installer's language prompt: editions looked up by the system
// language, the page shown in German for a German system over a table with
// a German edition (and not for English), and the localised installer
// fetched from a local https stand-in, checked and started.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QMessageBox>
#include <string>

#include "program/LProgram.h"
#include "services/LInstallOnDemand.h"
#include "services/LLanguagePrompt.h"
#include "tests/services/PackageTestSupport.h"
#include "tests/services/ServiceTestSupport.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/ScopedEnv.h"

namespace pwtest {
namespace {

// Supplies the edition rows that the tests below install in place of the shipped table, so that
// lookups, the wizard page and the download all work from known data. Each test that needs them
// calls SetLocalisedEditionsForTesting first, and the fixture's TearDown drops them again. The
// all-null row ends the table, so new rows go before it. The download test takes the German row by
// its index 1, so the order matters too.
const LLocalisedEdition kTestEditions[] = {
    {"EN", "6.00", "/personalfinance/qzlinux.tar.gz", "/components/qzlinux.tar.gz"},
    {"DE", "6.10", "/de/qzlinux.tar.gz", ""},
    {"JP", "6.20", "/jp/qzlinux.tar.gz", ""},
    {nullptr, nullptr, nullptr, nullptr},
};

// The literal is split after \xB6 because a hex escape takes in every hex digit that follows: the
// "c" of "chten" would otherwise become part of it. The two bytes are the UTF-8 form of the umlaut
// o.
const char kGermanQuestion[] =
    "M\xC3\xB6"
    "chten Sie die deutsche Version von Pursewell herunterladen und installieren?";

class LanguagePrompt : public ::testing::Test {
 protected:
  void SetUp() override {
    InitProgramServices();
    ClearServiceHosts();
  }
  void TearDown() override {
    // The edition table and the signing key are set through free functions and outlive the fixture
    // object, so each is reset here before another test runs.
    SetLocalisedEditionsForTesting(nullptr);
    SetPackageSigningKeyForTesting(nullptr);
    ClearServiceHosts();
  }
  void SetLanguage(const char* lang) {
    // LC_ALL and LC_MESSAGES take precedence over LANG, so a value from the developer's own shell
    // would hide the language under test.
    env_.Set("LC_ALL", nullptr);
    env_.Set("LC_MESSAGES", nullptr);
    env_.Set("LANG", lang);
  }
  ScopedEnv env_;
};

TEST_F(LanguagePrompt, EditionsAreFoundByTheSystemLanguage) {
  // The shipped table: English only, and English is never asked.
  SetLanguage("de_DE.UTF-8");
  EXPECT_EQ(LLanguagePage().pEdition, nullptr);
  EXPECT_EQ(FindLocalisedEdition("de"), nullptr);
  SetLocalisedEditionsForTesting(kTestEditions);
  struct Case {
    const char* code;
    const char* found;
  };
  // Letter case does not matter, and the system's code for Japanese, "ja", has to find the row
  // named "JP".
  const Case kCases[] = {{"de", "DE"},    {"DE", "DE"},    {"ja", "JP"},   {"JA", "JP"},
                         {"zh", nullptr}, {"fr", nullptr}, {"xx", nullptr}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.code);
    const LLocalisedEdition* row = FindLocalisedEdition(c.code);
    // EXPECT_STREQ takes two null pointers as equal, so the codes without an edition go through
    // the same check.
    EXPECT_STREQ(row ? row->szLanguage : nullptr, c.found);
  }
  ASSERT_NE(GetLanguagePromptTexts("DE"), nullptr);
  EXPECT_STREQ(GetLanguagePromptTexts("DE")->szQuestion, kGermanQuestion);
  EXPECT_EQ(GetLanguagePromptTexts("pt"), nullptr);
  // The table does have an EN row, yet an English system gets no edition; the other languages here
  // have no row. A new page is built for each, after the language is set.
  for (const char* lang : {"en_US.UTF-8", "ru_RU.UTF-8", "pt_BR.UTF-8", "zh_CN.UTF-8", "C"}) {
    SetLanguage(lang);
    EXPECT_EQ(LLanguagePage().pEdition, nullptr) << lang;
  }
  SetLanguage("ja_JP.UTF-8");
  ASSERT_NE(LLanguagePage().pEdition, nullptr);
  EXPECT_STREQ(LLanguagePage().pEdition->szLanguage, "JP");
}

TEST_F(LanguagePrompt, GermanSystemIsAskedInGermanAndCanContinueInEnglish) {
  SetLocalisedEditionsForTesting(kTestEditions);
  SetLanguage("de_DE.UTF-8");
  LWizard wizard;
  LLanguagePage page;
  ASSERT_NE(page.pEdition, nullptr);
  LWizardPage next;
  wizard.AddPage(&page, "Language Selection", "", 325, 166, false);
  wizard.AddPage(&next, "Welcome", "", 325, 166, false);
  LString question;
  std::string shot;
  // Starts as true so that the check for a hidden Cancel button fails if the first step never
  // runs.
  bool cancelShown = true;
  bool ok = RunModalWith([&] { return wizard.Run(nullptr, "Pursewell Setup"); },
                         {When([&] { return wizard.GetCurrentPage() == &page; },
                               [&] {
                                 page.GetStaticTextLong(kIdLanguageQuestion, &question);
                                 cancelShown = wizard.IsControlVisible(kCmdCancel);
                               }),
                          Do([&] {
                            shot = SaveScreenshot(&wizard, "language-page");
                            Click(Control(&page, kIdLanguageContinue));
                          }),
                          Do([&] {
                            EXPECT_EQ(wizard.GetCurrentPage(), &next);
                            EXPECT_TRUE(wizard.IsControlVisible(kCmdCancel));
                            // Cancel on this plain page ends the wizard without a question, which
                            // makes Run return false.
                            Click(Control(&wizard, kCmdCancel));
                          })});
  EXPECT_FALSE(ok);
  EXPECT_STREQ(question.c_str(), kGermanQuestion);
  EXPECT_FALSE(cancelShown);
  EXPECT_FALSE(shot.empty());
  EXPECT_FALSE(page.bInstallerStarted);
}

// The Exit Setup question answered with Escape or its close box continues
// the installation: the page stays.
TEST_F(LanguagePrompt, EscapeOrTheCloseBoxOnExitSetupContinuesTheInstallation) {
  LLanguagePage page;
  for (bool escape : {true, false}) {
    // Starts as true, so only a false returned by OnCancel itself can satisfy the check below; the
    // outer lambda's true just shows that the call came back.
    bool cancelled = true;
    EXPECT_TRUE(RunModalWith(
        [&] {
          cancelled = page.OnCancel();
          return true;
        },
        {When([] { return OpenBox() != nullptr && OpenBox()->isVisible(); },
              [escape] {
                EXPECT_EQ(OpenBox()->text().toStdString(), "Exit Setup");
                if (escape)
                  PressKey(OpenBox(), Qt::Key_Escape);
                else
                  OpenBox()->close();
              })}));
    EXPECT_FALSE(cancelled) << (escape ? "Escape" : "close box");
  }
}

TEST_F(LanguagePrompt, LocalisedInstallerIsStartedOnlyWhenSignedByTheKey) {
  SetLocalisedEditionsForTesting(kTestEditions);
  ServiceFixture site;
  ASSERT_NE(site.port, 0);
  site.Serve(kServiceProductWeb);
  SetPackageSigningKeyForTesting(TestKey().publicHex.c_str());
  // The folder and file name mirror the German row's path, "/de/qzlinux.tar.gz", under the folder
  // the site serves.
  ASSERT_EQ(mkdir((site.folder + "/de").c_str(), 0700), 0);
  const std::string archive = site.folder + "/de/qzlinux.tar.gz";
  const std::string marker = MakeTempDir("started") + "/ran";
  // The packed program is a shell script that creates the marker file, which proves that it was
  // unpacked and run. It needs the executable mode 0755.
  ASSERT_TRUE(WriteArchive(archive, {{"Pursewell/bin/pursewell", 'f', "#!/bin/sh\ntouch '" + marker + "'\n", 0755}}));
  const LLocalisedEdition& german = kTestEditions[1];

  Sign(archive, 1);  // another key
  StopContext task;
  EXPECT_EQ(DownloadAndLaunchInstaller(task, german), kTaskFailed);
  // The archive stays the same and is only signed again, so the signature alone turns the failure
  // into success.
  Sign(archive);
  EXPECT_EQ(DownloadAndLaunchInstaller(task, german), kTaskDone);
  // The launch does not wait for the script to finish, so the marker is polled for up to 500 x 20
  // ms, about 10 seconds, stopping as soon as it exists.
  for (int i = 0; i < 500 && !PathMode(marker); ++i) task.Wait(20);
  EXPECT_TRUE(PathMode(marker));

  ClearServiceHosts();  // no host: nothing to download from
  EXPECT_EQ(DownloadAndLaunchInstaller(task, german), kTaskFailed);
}

}  // namespace
}  // namespace pwtest
