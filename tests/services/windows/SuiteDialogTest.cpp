// The suite launcher as the user meets it, over a catalogue of the test's
// own and a stand-in program installed in the user's applications folder:
// the tabs in order of first appearance (no "Dictation" tab without its
// program), three distinct featured tasks, "Run It Now" starting the
// program (it leaves a marker file) and counting the launch, the search
// text percent-encoded, a tab change refilling the lists, and the tab and
// counts stored at the close. Screenshot of the dialog.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTabBar>
#include <set>
#include <string>
#include <vector>

#include "app/shell/LProductCommands.h"
#include "foundation/LFile.h"
#include "foundation/LPreferences.h"
#include "foundation/LStandardFolders.h"
#include "program/LProgram.h"
#include "services/LSuiteCatalogue.h"
#include "services/LSuiteDialog.h"
#include "tests/services/ServiceTestSupport.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/RecordedOpener.h"
#include "toolkit/frame/LToolBar.h"

namespace pwtest {
namespace {

// Runs the modal suite dialog through a list of steps, then checks what it left behind: profile
// entries, opened addresses and the marker file. Before each test the fixture writes the catalogue
// below and installs a small shell script as Tuner, so everything expected follows from these
// lines. The first test plays a whole visit and gathers its findings in locals, the second calls
// the launch counter directly, and the third drops the override to look at the default catalogue.
const char kCatalogue[] =
    "# test catalogue\n"
    "product\tPursewell\tPursewell Personal Finance Software\t+personalfinance\tPursewell\tThis program.\n"
    "product\tTuner\tTuner Test Program\t+tuner\tTuner Test\tTunes instruments and records songs in the "
    "living room.\n"
    "product\tPainter\tPainter Test Program\tpainter\tPainter Test\tPaints pictures.\n"
    "task\tPopular\tTuner\tTune a guitar\n"
    "task\tPopular\tPainter\tPaint a picture\n"
    "task\tPopular\ttuner\tRecord a song\n"
    "task\tPopular\tPainter\tEdit photos\n"
    "task\tDictation\tDictation\tDictate a letter\n"
    "task\tMusic\tTuner\tPlay music\n"
    "task\tBusiness\tPursewell\tPursewell Personal Finance Software\n"
    "task\tPopular\tNobody\tUnknown program\n"
    "broken line\n";

// The catalogue override and the service hosts are set through free functions and outlive the
// fixture object, so TearDown undoes both for the next test.
class SuiteDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearServiceHosts();
    const std::string folder = MakeTempDir("suite");
    catalogue_ = folder + "/SuiteCatalogue.txt";
    ASSERT_TRUE(WriteFileText(catalogue_, kCatalogue));
    // The path is a member, so this pointer stays valid until TearDown has reset the override.
    SetSuiteCatalogueFileForTesting(catalogue_.c_str());
    // The stand-in program: a tree with its program in bin/.
    char apps[kShortTextSize];
    GetStandardFolder(apps, kFolderApplications, "Applications");
    // The folder has the name in the fifth field of the Tuner line, and the script the name in its
    // fourth without the plus sign. Painter gets no such tree, which is why it is expected not to
    // be installed.
    const std::string tree = std::string(apps) + "/Tuner Test";
    ASSERT_TRUE(MakeDirectoryPath((tree + "/bin").c_str()));
    marker_ = folder + "/tuner-ran";
    const std::string program = tree + "/bin/tuner";
    // The script writes its argument count, so the marker shows both that it ran and what it was
    // passed. The path stands in single quotes and so must not hold one itself.
    ASSERT_TRUE(WriteFileText(program, "#!/bin/sh\necho \"$#\" > '" + marker_ + "'\n"));
    ::chmod(program.c_str(), 0755);
    InitProgramServices();
  }
  void TearDown() override {
    SetSuiteCatalogueFileForTesting(nullptr);
    ClearServiceHosts();
  }

  std::string catalogue_, marker_;
};

// Without a tab bar the result is empty, so the comparison fails instead of the helper crashing.
std::vector<std::string> Tabs(LSuiteDialog* dialog) {
  std::vector<std::string> tabs;
  QTabBar* bar = ControlAs<QTabBar>(dialog, kIdSuiteTabs);
  for (int i = 0; bar && i < bar->count(); ++i) tabs.push_back(bar->tabText(i).toStdString());
  return tabs;
}

// Copies the catalogue keys in the panel's order, so the result outlives a refill of the panel and
// the dialog itself.
std::vector<std::string> Products(const LSuitePanel& panel) {
  std::vector<std::string> keys;
  for (const LSuiteProductNode& node : panel.products) keys.push_back(node.pProduct->key);
  return keys;
}

// The steps run while RunSuiteDialog is still in its modal loop, so what they see goes into locals
// that are compared after it returns.
TEST_F(SuiteDialog, RunsAnInstalledProgramAndSearchesTheSite) {
  SetProfileString(kServicesSection, GetServiceHostKey(kServiceScript), "search.example.com");
  SetProfileString(kServicesSection, GetServiceHostKey(kServiceCompanyWeb), "www.example.com");
  ASSERT_TRUE(IsProductCommandAvailable(kCmdToolbarSuite, ""));
  RecordedOpener opened;
  std::vector<std::string> tabs, products, musicProducts;
  std::set<const LSuiteTaskRow*> featured;
  // Links are counted beside the set of distinct rows to catch repeats: three links to two rows
  // would give 3 here and 2 in the set.
  size_t featuredCount = 0;
  std::string tip;
  LSuiteDialog* shown = nullptr;
  EXPECT_TRUE(RunModalWith(
      [] {
        RunSuiteDialog(nullptr, "Popular");
        return true;
      },
      {When([&] { return ModalAs<LSuiteDialog>() != nullptr; },
            [&] {
              // The later steps use this pointer without looking it up again, so this step must
              // stay first.
              shown = ModalAs<LSuiteDialog>();
              tabs = Tabs(shown);
              products = Products(shown->productPanel);
              for (const LSuiteProductNode& node : shown->taskPanel.products)
                for (const LSuiteTaskNode& link : node.tasks) featured.insert(link.pTask), ++featuredCount;
            }),
       // Once drawn, the installed program's button runs it.
       When([&] { return shown->productPanel.products[0].buttonRight > 0; },
            [&] {
              // Besides saving the picture, this fails the test when a list column or pull-down in
              // the dialog cuts its text.
              SaveScreenshot(shown, "suite-dialog");
              const LSuiteProductNode& tuner = shown->productPanel.products[0];
              EXPECT_TRUE(tuner.bInstalled);
              EXPECT_FALSE(shown->productPanel.products[1].bInstalled);
              // The middle of the drawn button: one drawn from 100 to 180 is hit at 140.
              const int x = (tuner.buttonLeft + tuner.buttonRight) / 2, y = (tuner.buttonTop + tuner.buttonBottom) / 2;
              // The move must come before the tooltip is read, because the tip depends on what
              // lies under the pointer.
              shown->productPanel.OnMouseMove(x, y);
              tip = Control(shown, kIdSuiteProducts)->toolTip().toStdString();
              // A click on the other program's title opens its page.
              const LSuiteProductNode& painter = shown->productPanel.products[1];
              shown->productPanel.OnLButtonDown(painter.left + 2, painter.top + 2);
              shown->productPanel.OnLButtonUp(painter.left + 2, painter.top + 2);
              shown->productPanel.OnLButtonDown(x, y);
              shown->productPanel.OnLButtonUp(x, y);
            }),
       When([&] { return FileExists(marker_.c_str()); },
            [&] {
              // Waiting for the marker makes sure the program has started before the visit goes
              // on.
              QWidget* search = Control(shown, kIdSuiteSearchText);
              search->setFocus();
              // Both the spaces and the ampersand need encoding: they become %20 and %26, and a
              // bare ampersand would end the q parameter early.
              TypeText(search, "tax & budget");
              Click(Control(shown, kCmdSuiteSearch));
            }),
       Do([&] {
         // A tab change refills both lists.
         QTabBar* bar = ControlAs<QTabBar>(shown, kIdSuiteTabs);
         // A failure here leaves only this lambda; the next step still runs and ends the dialog.
         ASSERT_NE(bar, nullptr);
         bar->setCurrentIndex(1);
       }),
       Do([&] {
         // Read in a step of its own, which runs from a later timer than the tab change.
         musicProducts = Products(shown->productPanel);
         shown->EndDialog(kCmdCancel);
       })}));
  // Popular appears once despite its five task lines, and Dictation is missing because no product
  // line has that key.
  EXPECT_EQ(tabs, (std::vector<std::string>{"Popular", "Music", "Business"}));
  // Each program once, in the order of its first task; the unknown one left out.
  EXPECT_EQ(products, (std::vector<std::string>{"Tuner", "Painter"}));
  // Popular holds four tasks of known programs, of which three are featured.
  EXPECT_EQ(featuredCount, 3u);
  EXPECT_EQ(featured.size(), 3u);
  EXPECT_EQ(musicProducts, (std::vector<std::string>{"Tuner"}));
  EXPECT_EQ(ReadFileText(marker_), "0\n");  // started with no arguments
  EXPECT_EQ(tip, "Click to run Tuner Test Program");
  const std::vector<std::string> opens = opened.Wait(2);
  // Compared as sets because the order in which the two addresses arrive does not matter.
  EXPECT_EQ(std::set<std::string>(opens.begin(), opens.end()),
            (std::set<std::string>{
                "https://www.example.com/painter/index.html?ref=qxvsuite",
                "https://search.example.com/cgi-bin/search.exe?q=tax%20%26%20budget&site=www.example.com"}));
  // The counts and the tab of the close.
  char tab[kShortTextSize];
  // The dialog was opened on Popular, so Music can only come from the tab change.
  GetCurrentUserProfileString("Settings", "SelectedTab", "", tab);
  EXPECT_STREQ(tab, "Music");
  EXPECT_EQ(GetProfileInt("SuiteUsage", "oe", 0), 1);
  EXPECT_EQ(GetProfileInt("SuiteUsage", "ar", 0), 1);
  EXPECT_EQ(GetProfileInt("SuiteUsage\\Links/1/", "lc", 0), 1);
}

// Launches with the same program, tab and task share one numbered record: the two guitar launches
// give Links/1 a count of 2, and the song gets Links/2 with 1. The last argument chooses the
// total, ar for true and ai for false.
TEST_F(SuiteDialog, LaunchRecordsCountPerProgramTabAndTask) {
  CountSuiteLaunch("Tuner", "Popular", "Tune a guitar", true);
  CountSuiteLaunch("Tuner", "Popular", "Tune a guitar", true);
  CountSuiteLaunch("Tuner", "Popular", "Record a song", false);
  char value[kShortTextSize];
  GetCurrentUserProfileString("SuiteUsage\\Links/1/", "lf", "", value);
  EXPECT_STREQ(value, "Tune a guitar");
  EXPECT_EQ(GetProfileInt("SuiteUsage\\Links/1/", "lc", 0), 2);
  GetCurrentUserProfileString("SuiteUsage\\Links/2/", "lf", "", value);
  EXPECT_STREQ(value, "Record a song");
  EXPECT_EQ(GetProfileInt("SuiteUsage\\Links/2/", "lc", 0), 1);
  EXPECT_EQ(GetProfileInt("SuiteUsage", "ar", 0), 2);
  EXPECT_EQ(GetProfileInt("SuiteUsage", "ai", 0), 1);
}

TEST_F(SuiteDialog, TheShippedCatalogueOffersNoOtherProgram) {
  SetSuiteCatalogueFileForTesting(nullptr);
  EXPECT_FALSE(SuiteOffersOtherPrograms());
  // Must hold before the next line takes the first element.
  ASSERT_FALSE(GetSuiteCatalogue().products.empty());
  EXPECT_EQ(GetSuiteCatalogue().products[0].key, "Pursewell");
  // The same command was available under the test catalogue, so its availability follows the
  // catalogue in use.
  EXPECT_FALSE(IsProductCommandAvailable(kCmdToolbarSuite, ""));
}

}  // namespace
}  // namespace pwtest
