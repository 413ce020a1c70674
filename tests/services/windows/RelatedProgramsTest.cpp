// The related programs as the user meets them: nothing offered with the
// shipped table; over a table the test puts in its place, the offer page of
// "Install Related Tools..." and its install page fetching a signed program
// from a local https stand-in of the maker's host; the "Optional Extras"
// dialog at the fourth counted closing; an installed program run with its
// arguments as they are. Screenshots of the page and the dialog.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "app/shell/LProductCommands.h"
#include "foundation/LFile.h"
#include "foundation/LPreferences.h"
#include "foundation/LSharedSettings.h"
#include "program/LProgram.h"
#include "services/LInstallOnDemand.h"
#include "services/LRelatedPrograms.h"
#include "services/LRelatedProgramsWindows.h"
#include "tests/services/PackageTestSupport.h"
#include "tests/services/ServiceTestSupport.h"
#include "tests/services/windows/MessageBoxSteps.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/RecordedOpener.h"
#include "toolkit/frame/LMainWindow.h"

namespace pwtest {
namespace {

// The "(none)" default keeps a missing setting apart from a stored count such as "0" or "-1".
std::string RelatedRuns() {
  char value[kShortTextSize];
  GetSharedSetting("Settings", "RelatedRuns", "(none)", value);
  return value;
}

// A tree that FindInstalledProduct finds: ~/.local/lib/<name>/bin/<program>.
void MakeInstalledTree(const char* name, const std::string& program) {
  // The second argument is the text of the script, which is stored under the fixed name bin/run.
  // The ASSERT leaves only this helper when the write fails; the calling test carries on.
  char root[kShortTextSize];
  GetProductInstallRoot(root);
  const std::string bin = std::string(root) + "/" + name + "/bin";
  MakeDirectoryPath(bin.c_str());
  ASSERT_TRUE(WriteFileText(bin + "/run", program));
  // A file just written is not executable, so the owner's execute bit has to be added before the
  // script can be started.
  chmod((bin + "/run").c_str(), 0700);
}

// Takes away the whole product folder, so that the product counts as not installed.
void RemoveTree(const char* name) {
  char root[kShortTextSize];
  GetProductInstallRoot(root);
  DeleteFolderRecursive((std::string(root) + "/" + name).c_str());
}

class RelatedPrograms : public ::testing::Test {
 protected:
  // The trees, the closing count and the install mask are stored outside the fixture and TearDown
  // leaves them, so they are reset here. Otherwise a Quillpad installed by one test would lower
  // the number of programs offered in the next.
  void SetUp() override {
    InitProgramServices();
    ClearServiceHosts();
    for (const char* name : {"Quillpad", "Tallyhall", "Stockroom", "Timecard"}) RemoveTree(name);
    SetSharedSetting("Settings", "RelatedRuns", "0");
    SetRelatedInstallMask(0);
  }
  void TearDown() override {
    // The table points into this fixture's rows_, so it has to be let go before the fixture is
    // destroyed.
    SetRelatedProgramsTable(nullptr);
    SetPackageSigningKeyForTesting(nullptr);
    ClearServiceHosts();
  }
  // Four rows: the third is installed already, the fourth needs an
  // administrator (the tests run as one).
  void InjectTable() {
    rows_[0] = {"Quillpad Notes",
                "",
                "Quillpad",
                "",
                "quillpad",
                0x05,
                "Keep notes beside your accounts, with reminders and lists.",
                0};
    rows_[1] = {"Tallyhall Sheets", "", "Tallyhall", "", "+tallyhall", 0, "Spreadsheets for your budgets.", 0};
    rows_[2] = {"Stockroom Inventory", "", "Stockroom", "", "stockroom", 0, "Stock and orders.", 0};
    rows_[3] = {"Timecard Hours", "", "Timecard", "", "timecard", 0, "Hours worked, by client.", 1};
    // Only a pointer is handed over, without a count, so the empty fifth row marks the end of the
    // table.
    rows_[4] = {};
    SetRelatedProgramsTable(rows_);
    MakeInstalledTree("Stockroom", "#!/bin/sh\n");
  }
  // The services work on these rows in place: a test can read the flags the wizard set from rows_
  // afterwards.
  LRelatedProgram rows_[5];
};

TEST_F(RelatedPrograms, ShippedTableOffersNothing) {
  EXPECT_EQ(GetRelatedProgramCount(), 0);
  EXPECT_EQ(CountRelatedProgramsToOffer(), 0);
  // No "Install Related Tools...".
  EXPECT_FALSE(IsProductCommandAvailable(kCmdInstallRelatedTools, ""));
  RunRelatedToolsWizard(nullptr);  // nothing to show: returns at once
  // The closings count RelatedRuns up to 4 and never show the dialog.
  std::string seen;
  // Starting from "0", six closings leave 1, 2, 3, 4, 4, 4, which are joined to "123444".
  for (int i = 0; i < 6; ++i) {
    OfferRelatedPrograms();
    seen += RelatedRuns();
  }
  EXPECT_EQ(seen, "123444");
  InjectTable();
  EXPECT_TRUE(IsProductCommandAvailable(kCmdInstallRelatedTools, ""));
  // Four rows less the installed Stockroom.
  EXPECT_EQ(CountRelatedProgramsToOffer(), 3);
}

TEST_F(RelatedPrograms, OfferPageInstallsTheChosenProgramsAndOpensThePageOfAFailedOne) {
  InjectTable();
  ServiceFixture site;
  ASSERT_NE(site.port, 0);
  site.Serve(kServiceCompanyWeb);
  site.Serve(kServiceProductWeb);
  // The archive below is signed with the test key, so its public half has to be in place before
  // the install checks the download. TearDown takes it out again.
  SetPackageSigningKeyForTesting(TestKey().publicHex.c_str());
  ASSERT_EQ(mkdir((site.folder + "/components").c_str(), 0700), 0);
  const std::string archive = site.folder + "/components/qplinux.tar.gz";
  // The archive's top folder is the product name, which is what FindInstalledProduct looks for
  // under the install root.
  ASSERT_TRUE(WriteArchive(archive, {{"Quillpad/bin/quillpad", 'f', "#!/bin/sh\n", 0755}}));
  // Signed only after the archive has its final bytes.
  Sign(archive);
  RecordedOpener opened;

  LWizard* wizard = nullptr;
  // Gives null until the first step has stored the wizard, and also while a page of another type
  // is current.
  auto page = [&] { return wizard ? dynamic_cast<LRelatedProgramsPage*>(wizard->GetCurrentPage()) : nullptr; };
  std::string failure, website, shot;
  std::string downloadFailed[2];
  // Both start opposite to the expected values, so a step that never ran fails the checks.
  bool nextBefore = true, selectAllAfter = false;
  // Quillpad installs without a box. Tallyhall's download fails, "Try Again" repeats it, and after
  // the second failure "Open Website" ends the sequence.
  bool ok = RunModalWith(
      [&] {
        RunRelatedToolsWizard(nullptr);
        return true;
      },
      {When([&] { return (wizard = ModalAs<LWizard>()) && page(); },
            [&] {
              LRelatedProgramsPage* p = page();
              EXPECT_EQ(p->nShown, 3);
              EXPECT_TRUE(p->IsControlVisible(kIdRelatedSelectAll));
              nextBefore = Control(wizard, kCmdOK)->isEnabled();
              Click(Control(p, kIdRelatedCheck + 0));
              Click(Control(p, kIdRelatedCheck + 1));
              // The installed Stockroom has no box, so the third one is Timecard. Checking it
              // completes the set, which turns "select all" on by itself; the click after that
              // takes Timecard out of the choice again.
              Click(Control(p, kIdRelatedCheck + 2));
              selectAllAfter = p->GetCheck(kIdRelatedSelectAll);
              Click(Control(p, kIdRelatedCheck + 2));
              shot = SaveScreenshot(wizard, "related-offer-page");
              Click(Control(wizard, kCmdOK));
            }),
       AnswerBox("OK", &downloadFailed[0]),  // Tallyhall is not on the host
       AnswerBox("Try Again", &failure), AnswerBox("OK", &downloadFailed[1]), AnswerBox("Open Website", &website)});
  EXPECT_TRUE(ok);
  EXPECT_FALSE(nextBefore);
  EXPECT_TRUE(selectAllAfter);
  EXPECT_FALSE(shot.empty());
  EXPECT_EQ(GetRelatedInstallMask(), 0x3u);                          // exactly the two rows chosen
  EXPECT_EQ(rows_[0].flags, 0x05 | kRelatedShown | kRelatedChosen);  // bits 0-5 left as they were
  EXPECT_EQ(RelatedRuns(), "-1");
  char tree[kShortTextSize];
  EXPECT_TRUE(FindInstalledProduct(tree, "Quillpad"));
  EXPECT_FALSE(FindInstalledProduct(tree, "Tallyhall"));
  EXPECT_NE(downloadFailed[0].find("Download failed"), std::string::npos);
  EXPECT_NE(failure.find("\"Tallyhall Sheets\" failed"), std::string::npos);
  EXPECT_NE(website.find("The website will now be opened"), std::string::npos);
  // The "+" of the row's "+tallyhall" is not part of the address. Comparing the whole list also
  // shows that no page was opened for Quillpad.
  EXPECT_EQ(opened.Wait(1), std::vector<std::string>{"https://" + site.Host() + "/tallyhall"});
}

TEST_F(RelatedPrograms, DialogAtTheFourthClosingEnablesItsButtonsByTheChecks) {
  InjectTable();
  SetProfileString("Software", "SVar", "CFRc");  // the offer's split test on
  for (const char* answer : {"No Thanks", "Ask Me Later"}) {
    SCOPED_TRACE(answer);
    // With 3 closings counted, the next one is the fourth, which brings up the dialog.
    SetSharedSetting("Settings", "RelatedRuns", "3");
    LRelatedProgramsDialog* dialog = nullptr;
    bool okBefore = true, laterWhileChecked = true, okWhileChecked = false;
    std::string shot;
    bool ran = RunModalWith(
        [&] {
          OfferRelatedPrograms();
          return true;
        },
        {When([&] { return (dialog = ModalAs<LRelatedProgramsDialog>()); },
              [&] {
                EXPECT_EQ(dialog->nShown, 3);  // the administrator's row too
                okBefore = Control(dialog, kCmdOK)->isEnabled();
                Click(Control(dialog, kIdRelatedCheck + 1));
                // Joined with "or", so the later check for false requires both buttons to be
                // disabled.
                laterWhileChecked = Control(dialog, kIdRelatedAskLater)->isEnabled() ||
                                    Control(dialog, kIdRelatedNoThanks)->isEnabled();
                okWhileChecked = Control(dialog, kCmdOK)->isEnabled();
                shot = SaveScreenshot(dialog, "related-extras-dialog");
                // The box is cleared again because both ways of declining are disabled while a
                // program is checked.
                Click(Control(dialog, kIdRelatedCheck + 1));
                Click(Control(dialog, std::string(answer) == "No Thanks" ? kIdRelatedNoThanks : kIdRelatedAskLater));
              })});
    EXPECT_TRUE(ran);
    EXPECT_FALSE(okBefore);
    EXPECT_FALSE(laterWhileChecked);
    EXPECT_TRUE(okWhileChecked);
    EXPECT_FALSE(shot.empty());
    // "No Thanks" leaves the same "-1" as a finished wizard, while "Ask Me Later" sets the count
    // back to 0.
    EXPECT_EQ(RelatedRuns(), std::string(answer) == "No Thanks" ? "-1" : "0");
  }
}

TEST_F(RelatedPrograms, InstalledProgramRunsWithItsArgumentsAsTheyAre) {
  const std::string marker = MakeTempDir("ran") + "/args";
  // The script writes each argument in its own brackets, so an argument that was split or joined
  // on the way would show in the marker file.
  MakeInstalledTree("Timecard", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '" + marker + "'\n");
  LProductRunRequest request;
  request.product = "Timecard";
  // Run has to return after the script has ended, or the marker could be read before it is
  // complete.
  request.wait = true;
  request.arguments.Add("two words");
  // A shell parsing this text would run the substitution, split at the semicolon and drop the
  // quotes; it has to arrive unchanged as one argument.
  request.arguments.Add("$(touch x); \"quoted\"");
  LRunProductProgress progress("Timecard", request);
  EXPECT_EQ(progress.Run(nullptr), kTaskDone);
  EXPECT_EQ(ReadFileText(marker), "[two words][$(touch x); \"quoted\"]");
  request.product = "Podline";  // not installed, and install-on-demand is off
  pwtest::StopContext task;
  EXPECT_EQ(RunRelatedProgram(task, request), kTaskFailed);
}

}  // namespace
}  // namespace pwtest
