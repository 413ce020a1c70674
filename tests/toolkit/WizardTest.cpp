// Wizards: the button row each page shows, Next and Back over pages that are
// not applicable or ask to be skipped, pages refusing Next, and progress
// pages whose task runs from a timer, reports into the page and stops on
// Cancel or Back. Screenshot of a wizard page.
#include <gtest/gtest.h>

#include <QProgressBar>
#include <string>
#include <vector>

#include "tests/support/GuiTest.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/frame/LWizard.h"

namespace pwtest {
namespace {

constexpr int kIdText = 401;

// A page with one line of text that logs its steps.
class LogPage : public LWizardPage {
 public:
  LogPage(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
  void OnInitDialog() override {
    CreateStaticText(kIdText, ("This is the " + name + " page of the budget wizard.").c_str());
    log->push_back(name + " init");
  }
  void OnLayout(int, int, int width, int) override {
    // A height of 1.23 character cells leaves some room around one line and follows the scale: a
    // cell of 17 pixels gives 20.91 before rounding.
    MoveControl(kIdText, 0, 0, width, LayoutRound(1.23 * fCharHeightPixels));
  }
  void OnPageSelected() override { log->push_back(name + " active"); }
  void OnKillActive() override { log->push_back(name + " left"); }
  // Logs before answering, so a refused attempt appears in the log too. After false the wizard
  // stays on the page, and no "left" entry follows.
  bool OnOK() override {
    log->push_back(name + " ok");
    return acceptOK;
  }
  // The wizard asks this when it looks for the next page in either direction; a page answering
  // false is passed over without being created.
  bool IsPageEnabled() override { return applicable; }
  // Not owned: the tests declare the vector before the pages, so that it outlives them.
  std::vector<std::string>* log;
  std::string name;
  bool applicable = true;
  bool acceptOK = true;
};

// What the wizard's buttons show: Back, Next, Finish.
std::string Buttons(LWizard& wizard) {
  std::string out;
  const std::pair<int, const char*> buttons[] = {
      {kCmdWizardBack, "back"}, {kCmdOK, "next"}, {kCmdWizardFinish, "finish"}};
  // The order is fixed by the table, and a space is put only before the second and later names,
  // giving "next" or "back finish". This covers visibility alone; whether a button is enabled is
  // checked separately.
  for (const auto& [id, name] : buttons)
    if (wizard.IsControlVisible(id)) out += out.empty() ? name : std::string(" ") + name;
  return out;
}

TEST(Wizard, NextAndBackPassOverPagesThatDoNotApply) {
  std::vector<std::string> log;
  LWizard wizard;
  LogPage first(&log, "first"), middle(&log, "middle"), last(&log, "last");
  middle.applicable = false;
  // The last argument asks for a Help button, which is why the first page shows one and the last
  // page does not.
  wizard.AddPage(&first, "Budget", "Choose the accounts", 160, 60, true);
  wizard.AddPage(&middle, "Categories", "Not used", 160, 60, false);
  wizard.AddPage(&last, "Amounts", "Enter the amounts", 160, 80, false);
  std::vector<std::string> shown;
  std::string path;
  // Run blocks until the wizard ends, so the clicks and checks are given as steps that run in
  // order inside its modal loop. Each step relies on the page that the click before it has led to.
  bool ok = RunModalWith([&] { return wizard.Run(nullptr, "Budget Wizard"); },
                         {When([&] { return wizard.GetCurrentPage() == &first; },
                               [&] {
                                 shown.push_back(Buttons(wizard));
                                 EXPECT_TRUE(wizard.IsControlVisible(kCmdHelp));
                                 // A narrow wizard still keeps Cancel clear of Help.
                                 QRect help = Control(&wizard, kCmdHelp)->geometry();
                                 QRect cancel = Control(&wizard, kCmdCancel)->geometry();
                                 EXPECT_GT(cancel.left(), help.right()) << "help " << help.right();
                                 // The picture has to be taken while the wizard is open; only the
                                 // path is kept for the check after Run.
                                 path = SaveScreenshot(&wizard, "wizard-page");
                                 Click(Control(&wizard, kCmdOK));
                               }),
                          Do([&] {
                            // One click on Next leads from the first page to the third, since the
                            // middle one does not apply. Back makes the same jump in the other
                            // direction.
                            EXPECT_EQ(wizard.GetCurrentPage(), &last);
                            EXPECT_FALSE(wizard.IsControlVisible(kCmdHelp));
                            shown.push_back(Buttons(wizard));
                            Click(Control(&wizard, kCmdWizardBack));
                          }),
                          Do([&] {
                            EXPECT_EQ(wizard.GetCurrentPage(), &first);
                            Click(Control(&wizard, kCmdOK));
                          }),
                          Do([&] { Click(Control(&wizard, kCmdWizardFinish)); })});
  EXPECT_TRUE(ok);
  EXPECT_FALSE(path.empty());
  EXPECT_EQ(shown, (std::vector<std::string>{"next", "back finish"}));
  // Back validates nothing; the middle page is never built.
  EXPECT_EQ(log, (std::vector<std::string>{"first init", "first active", "first ok", "first left", "last init",
                                           "last active", "last left", "first active", "first ok", "first left",
                                           "last active", "last ok", "last left"}));
  // The native view of a page goes with the wizard, while the page object itself belongs to the
  // test and lives on.
  EXPECT_EQ(first.hView, nullptr);
}

TEST(Wizard, OnePageShowsFinishOnlyAndRefusedNextKeepsThePage) {
  std::vector<std::string> log;
  LWizard wizard;
  LogPage only(&log, "only");
  // The first click on Finish is refused, and the second step then allows the next one. Hence
  // "only ok" appears twice in the log but "only left" once.
  only.acceptOK = false;
  wizard.AddPage(&only, "Done", "", 120, 40, false);
  std::string buttons;
  bool ok = RunModalWith([&] { return wizard.Run(nullptr, "Wizard"); },
                         {When([&] { return wizard.GetCurrentPage() == &only; },
                               [&] {
                                 buttons = Buttons(wizard);
                                 // Finish asks OnOK just as Next does. With a single page, which
                                 // is first and last at once, it is the only one of the three
                                 // buttons to show.
                                 Click(Control(&wizard, kCmdWizardFinish));
                               }),
                          Do([&] {
                            EXPECT_TRUE(wizard.IsLive());
                            EXPECT_EQ(wizard.GetCurrentPage(), &only);
                            only.acceptOK = true;
                            Click(Control(&wizard, kCmdWizardFinish));
                          })});
  EXPECT_TRUE(ok);
  EXPECT_EQ(buttons, "finish");
  EXPECT_EQ(log, (std::vector<std::string>{"only init", "only active", "only ok", "only ok", "only left"}));
}

// A page that asks to be passed over as soon as it is shown.
class SkippingPage : public LogPage {
 public:
  using LogPage::LogPage;
  // The request comes when the page is already built and active, unlike that of a page whose
  // IsPageEnabled answers false. The wizard therefore leaves it as if Next had been pressed, and
  // its OnOK is still asked. The base call keeps the "active" entry in the log.
  void OnPageSelected() override {
    LogPage::OnPageSelected();
    bSkipRequested = true;
  }
};

TEST(Wizard, PageAskingToBeSkippedIsPassedWithNext) {
  std::vector<std::string> log;
  LWizard wizard;
  LogPage first(&log, "first"), last(&log, "last");
  SkippingPage skipped(&log, "skipped");
  wizard.AddPage(&first, "One", "", 120, 40, false);
  wizard.AddPage(&skipped, "Two", "", 120, 40, false);
  wizard.AddPage(&last, "Three", "", 120, 40, false);
  bool ok = RunModalWith(
      [&] { return wizard.Run(nullptr, "Wizard"); },
      {When([&] { return wizard.GetCurrentPage() == &first; }, [&] { Click(Control(&wizard, kCmdOK)); }), Do([&] {
         // The single click on Next has carried the wizard past the second page as well.
         EXPECT_EQ(wizard.GetCurrentPage(), &last);
         Click(Control(&wizard, kCmdCancel));
       })});
  EXPECT_FALSE(ok);
  // The log ends with "last active": Cancel neither asks OnOK nor calls OnKillActive on the page
  // it closes.
  EXPECT_EQ(log,
            (std::vector<std::string>{"first init", "first active", "first ok", "first left", "skipped init",
                                      "skipped active", "skipped ok", "skipped left", "last init", "last active"}));
}

// A progress page whose task counts to a limit, waiting between steps.
class CountingPage : public LProgressWizardPage {
 public:
  CountingPage() : LProgressWizardPage(-1, -1, -1, -1) {}
  void OnInitDialog() override {
    // The texts start out as "stale" so that the test can tell whether opening the page clears
    // them. The id gives the row: 13604 lies two rows of 1.3 cells below 13602.
    for (int id : {13602, 13603, 13604}) {
      CreateStaticText(id, "stale");
      MoveControl(id, 0, (id - 13602) * LayoutRound(1.3 * fCharHeightPixels), LayoutRound(40 * fCharWidthPixels),
                  LayoutRound(1.23 * fCharHeightPixels));
    }
    AddProgressBar(13605, 0, 80, 200);
    // Called last, so that the controls already exist when the base class sets up the page.
    LProgressWizardPage::OnInitDialog();
  }
  // Counts up to the limit unless Wait reports that the task has to stop. The steps of the test,
  // such as a click on Cancel, get their turn during Wait, so a loop without it would block the
  // wizard. After a full run step equals limit; after a stop it keeps the index it had reached.
  void RunTask() override {
    ++runs;
    ResetButtons();
    for (step = 0; step < limit; ++step) {
      SetStatusTextF(0, "Step %d of %d", step + 1, limit);
      // Index 2 has no line to go to, so this call must change nothing: the control 13604 has to
      // stay empty.
      SetStatusText("ignored", 2);
      // The progress is a fraction of 1: with a limit of 5 the steps give 0.2, 0.4 and so on up to
      // 1.0, which the bar shows as 100. Without the cast the integer division would give 0 until
      // the last step.
      SetProgress(static_cast<double>(step + 1) / limit);
      if (Wait(20)) {
        // Leaves without ShowFinishOnly, because the wizard is being cancelled or has gone back to
        // another page whose buttons must not be changed.
        stopped = true;
        return;
      }
    }
    ShowFinishOnly();
  }
  int limit = 5;
  int step = 0;
  int runs = 0;
  bool stopped = false;
};

TEST(Wizard, ProgressPageTaskFinishesOrIsCancelled) {
  for (bool cancel : {false, true}) {
    std::vector<std::string> log;
    LWizard wizard;
    LogPage intro(&log, "intro");
    CountingPage progress;
    // 1000 is far beyond step 3, where Cancel is clicked, so the task cannot end by itself first.
    // With 5 it runs to its end.
    progress.limit = cancel ? 1000 : 5;
    wizard.AddPage(&intro, "Install", "", 160, 60, false);
    wizard.AddPage(&progress, "Installing", "Downloading the components", 160, 60, false);
    // The results are copied out while the wizard is open, since its controls cannot be read once
    // Run has returned.
    char line1[kShortTextSize] = {}, line3[kShortTextSize] = {};
    int value = -1;
    bool finishEnabled = false;
    std::vector<Step> steps = {
        When([&] { return wizard.GetCurrentPage() == &intro; }, [&] { Click(Control(&wizard, kCmdOK)); })};
    if (cancel) {
      steps.push_back(When([&] { return progress.step >= 3; }, [&] { Click(Control(&wizard, kCmdCancel)); }));
    } else {
      // Inside the loop step is at most 4, so 5 means that the loop has ended. There is no Wait
      // between that and ShowFinishOnly, so the Finish button is ready by the time this condition
      // is seen.
      steps.push_back(When([&] { return progress.runs == 1 && progress.step == 5; },
                           [&] {
                             progress.GetControlText(13602, line1, sizeof(line1));
                             progress.GetControlText(13604, line3, sizeof(line3));
                             value = ControlAs<QProgressBar>(&progress, 13605)->value();
                             finishEnabled = Control(&wizard, kCmdWizardFinish)->isEnabled();
                             Click(Control(&wizard, kCmdWizardFinish));
                           }));
    }
    bool ok = RunModalWith([&] { return wizard.Run(nullptr, "Installer"); }, steps);
    EXPECT_EQ(ok, !cancel);
    // One start in both cases: neither finishing nor cancelling runs the task again.
    EXPECT_EQ(progress.runs, 1);
    EXPECT_EQ(progress.stopped, cancel);
    if (cancel) {
      EXPECT_LT(progress.step, 1000);
    } else {
      EXPECT_STREQ(line1, "Step 5 of 5");
      EXPECT_STREQ(line3, "");  // cleared when the page opened; no third line to report to
      EXPECT_EQ(value, 100);
      EXPECT_TRUE(finishEnabled);
    }
  }
}

TEST(Wizard, BackStopsTheTaskAndNextStartsItAgain) {
  std::vector<std::string> log;
  LWizard wizard;
  // The page after the progress page is never reached; it makes the progress page a middle one,
  // with pages on both sides.
  LogPage intro(&log, "intro"), done(&log, "done");
  CountingPage progress;
  progress.limit = 1000;
  wizard.AddPage(&intro, "Install", "", 160, 60, false);
  wizard.AddPage(&progress, "Installing", "", 160, 60, false);
  wizard.AddPage(&done, "Done", "", 160, 60, false);
  // The steps wait on the task's own fields. The last one also needs runs to be 2, because step
  // still holds its value from the first run until RunTask starts again and sets it to 0.
  bool ok = RunModalWith(
      [&] { return wizard.Run(nullptr, "Installer"); },
      {When([&] { return wizard.GetCurrentPage() == &intro; }, [&] { Click(Control(&wizard, kCmdOK)); }),
       When([&] { return progress.step >= 2; }, [&] { wizard.GoBack(); }),
       When([&] { return progress.stopped && wizard.GetCurrentPage() == &intro; },
            [&] {
              // Cleared so that the final check speaks for the second run alone. Next then opens
              // the progress page again, which starts RunTask a second time.
              progress.stopped = false;
              Click(Control(&wizard, kCmdOK));
            }),
       When([&] { return progress.runs == 2 && progress.step >= 2; }, [&] { Click(Control(&wizard, kCmdCancel)); })});
  EXPECT_FALSE(ok);
  EXPECT_EQ(progress.runs, 2);
  EXPECT_TRUE(progress.stopped);
}

TEST(Wizard, PageCloseCancelsTheWizardAndButtonsFollowThePage) {
  std::vector<std::string> log;
  LWizard wizard;
  LogPage first(&log, "first"), last(&log, "last");
  wizard.AddPage(&first, "One", "", 160, 40, false);
  wizard.AddPage(&last, "Two", "", 160, 40, false);
  std::string afterReset, afterFinishOnly;
  bool nextEnabled = true, backEnabled = true;
  bool ok = RunModalWith([&] { return wizard.Run(nullptr, "Wizard"); },
                         {When([&] { return wizard.GetCurrentPage() == &first; },
                               [&] {
                                 first.ResetButtons();
                                 // Read before EnableNext below changes it. After ResetButtons,
                                 // Next is visible but disabled, so both states are recorded.
                                 nextEnabled = Control(&wizard, kCmdOK)->isEnabled();
                                 afterReset = Buttons(wizard);
                                 first.EnableNext(true);
                                 // Back is not visible on the first page, as afterReset shows;
                                 // this reads its enabled state, which is kept apart from
                                 // visibility.
                                 backEnabled = Control(&wizard, kCmdWizardBack)->isEnabled();
                                 // Replaces Next with Finish although a second page follows, so a
                                 // page can end the wizard early.
                                 first.ShowFinishOnly();
                                 afterFinishOnly = Buttons(wizard);
                                 // Closing the page closes the whole wizard as Cancel would, so
                                 // Run returns false.
                                 first.Close();
                               })});
  EXPECT_FALSE(ok);
  EXPECT_EQ(afterReset, "next");
  EXPECT_FALSE(nextEnabled);
  EXPECT_TRUE(backEnabled);
  EXPECT_EQ(afterFinishOnly, "finish");
  // Button operations on a wizard whose window is gone do nothing.
  first.ShowFinishOnly();
  first.PressNextOrFinish();
}

}  // namespace
}  // namespace pwtest
