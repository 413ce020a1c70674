// The maker's prompts and menus as a new user meets them in the program
// itself. With every service host empty (the default) nothing is shown that
// leads nowhere, no timer or autostart entry is written and nothing reaches
// standard error, also over ten starts after a crash; with the hosts set
// (local https stand-ins) each prompt still appears and its answer works.
// The crash path runs the built program, kills it with SIGSEGV and starts
// again: Report Bug shows the record, Save As writes it and the record is
// gone. The end of the desktop session writes an autostart entry only when
// the user ticked it on the Other page, and the next start removes it. The
// main window's product commands open the maker's pages only on configured
// hosts; the start-up gate, the thanks page of the first week and the run
// statistics.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "LBuildSettings.h"
#include "app/settings/LOptionsPages.h"
#include "app/shell/LProductCommands.h"
#include "foundation/LClock.h"
#include "foundation/LFile.h"
#include "foundation/LLocaleFormat.h"
#include "foundation/LPreferences.h"
#include "foundation/LProcess.h"
#include "foundation/LSharedSettings.h"
#include "platform/PlatformProcess.h"
#include "services/LClosingPrompts.h"
#include "services/LCrashDetection.h"
#include "services/LLaunchAgents.h"
#include "services/LServiceWindows.h"
#include "services/LStartupGate.h"
#include "tests/services/ServiceTestSupport.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/RecordedOpener.h"
#include "tests/support/ScopedEnv.h"
#include "toolkit/LFilePanels.h"
#include "toolkit/LOptionDialog.h"
#include "toolkit/cocoa/LCocoaDialogServices.h"
#include "toolkit/frame/LCocoaMenuImpl.h"
#include "toolkit/frame/LMainWindow.h"
#include "toolkit/frame/LWizard.h"

namespace pwtest {
namespace {

// Standard error of this process goes into a file while the capture lives.
class StderrCapture {
 public:
  StderrCapture() : path(MakeTempDir("stderr") + "/stderr") {
    std::fflush(stderr);
    saved = ::dup(2);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(fd, 2);
    ::close(fd);
  }
  ~StderrCapture() { Restore(); }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;
  // What was written, once standard error is back.
  std::string Text() {
    Restore();
    return ReadFileText(path);
  }

 private:
  void Restore() {
    if (saved < 0) return;
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    saved = -1;
  }
  std::string path;
  int saved = -1;  // the real standard error while captured
};

// The visible button with the title in the innermost modal window (a push
// button of a message box or a button of the program's own windows); null
// when none.
QAbstractButton* ModalButton(const char* title) {
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal) return nullptr;
  for (QAbstractButton* button : modal->findChildren<QAbstractButton*>())
    if (button->text() == QString::fromUtf8(title) && button->isVisible()) return button;
  return nullptr;
}

// Every modal window that comes up while the watch lives is kept (a message
// box as "heading|text", another window by its title) and answered as a
// user who wants it to do something: by the first of these buttons it
// shows, else it is closed.
constexpr const char* kDoingAnswers[] = {"It Crashed", "Report Bug", "Copy", "OK"};
class ModalWatch {
 public:
  ModalWatch() {
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [this] { Poll(); });
    timer.start();
  }
  std::vector<std::string> seen;

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || modal == answered.data()) return;
    if (modal != noticed.data()) {
      noticed = modal;
      polls = 0;
      if (auto* box = qobject_cast<QMessageBox*>(modal))
        seen.push_back(box->text().toStdString() + "|" + box->informativeText().toStdString());
      else
        seen.push_back(modal->windowTitle().toStdString());
    }
    for (const char* title : kDoingAnswers) {
      if (QAbstractButton* button = ModalButton(title)) {
        answered = modal;
        Click(button);
        return;
      }
    }
    // A window whose buttons do not show yet is given a moment.
    if (++polls < 100) return;
    answered = modal;
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    } else if (LCocoaWindowBase* window = LCocoaWindowBase::currentModalWindow()) {
      window->stopModal(0);
    }
  }
  QTimer timer;
  QPointer<QWidget> noticed;   // the window kept last
  QPointer<QWidget> answered;  // the window answered last
  int polls = 0;               // polls since the window was noticed
};

// A systemctl first on PATH that records its arguments and fails as it
// does without a user service manager, with its message on standard error.
class FailingSystemctl {
 public:
  FailingSystemctl() : dir(MakeTempDir("systemctl")), log(dir + "/calls") {
    const std::string script = dir + "/systemctl";
    WriteFileText(script, "#!/bin/sh\nprintf '%s ' \"$@\" >> '" + log + "'\necho >> '" + log +
                              "'\necho 'Failed to connect to bus: No medium found' >&2\nexit 1\n");
    ::chmod(script.c_str(), 0755);
    const char* path = std::getenv("PATH");
    env.Set("PATH", (dir + ":" + (path ? path : "/usr/bin:/bin")).c_str());
  }
  std::string Calls() const { return ReadFileText(log); }

  std::string dir;
  std::string log;
  ScopedEnv env;
};

// The autostart entry and the scheduled units: none unless asked for.
std::string AutostartPath() {
  char path[kShortTextSize];
  GetLaunchAtLoginPath(path);
  return path;
}
std::set<std::string> ScheduleUnits() {
  char folder[kShortTextSize];
  GetScheduleUnitsFolder(folder);
  return FolderNames(folder);
}

// The record as the crash window shows, copies and saves it: its "Time:
// <seconds>" line as the local date in the user's date format and the time
// of day, the date and the time being the date tool's for those seconds.
std::string ShownRecord(const std::string& record) {
  const std::string key = "\nTime: ";
  const size_t at = record.find(key);
  if (at == std::string::npos) return record;
  const size_t start = at + key.size(), end = record.find('\n', start);
  const std::string seconds = record.substr(start, end - start);
  auto tool = [&seconds](const char* format) {
    std::string out = RunProgram({"date", "-d", "@" + seconds, format});
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  };
  char date[kShortTextSize];
  FormatLocaleDate(tool("+%F").c_str(), date);
  return record.substr(0, start) + date + " " + tool("+%T") + record.substr(end);
}

std::string CrashRecordPath() {
  const std::string path = GetCrashRecordPath();
  return path;
}

// A clock on a multiple of 20 seconds: the first-run thanks page's survey
// start is then scheduled (for a user whose split test says so).
time_t gFixedNow = 0;
time_t FixedNow() { return gFixedNow; }

// Closes the main window once it shows its data, the split test that
// schedules the survey's start being on for this user (set here, after the
// first start's install step has cleared the split tests).
Step CloseWithSurveySplitTestOn() {
  return When(MainShowsData, [] {
    SetProfileString("Software", "SVar", "FG5h");
    Main()->Close();
  });
}

// The items of the Help menu in order, "-" for a separator.
std::vector<std::string> HelpMenuItems() {
  std::vector<std::string> items;
  LNativeMenu help = LCocoaMenuImpl::helpMenu();
  for (int i = 0; help && i < LCocoaMenuImpl::getItemCount(help); ++i) {
    char title[kShortTextSize];
    LCocoaMenuImpl::getItemTitleAtIndex(help, i, title);
    items.push_back(title[0] ? title : "-");
  }
  return items;
}

// Starts the built program on the test's home, waits until it runs (it
// holds its run lock) and kills it with SIGSEGV; the signal that ended it.
int CrashTheBuiltProgram() {
  const std::string program = std::string(std::getenv("PW_BUILD_DIR")) + "/bin/pursewell";
  const std::string output = MakeTempDir("crashed") + "/output";
  const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const char* const argv[] = {program.c_str(), nullptr};
  const int pid = PlatformSpawn(program.c_str(), argv, false, kSpawnNullInput, out, out);
  ::close(out);
  if (pid <= 0) return -1;
  const char* lock = GetRunLockFile().strPath.c_str();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!IsFileLocked(lock) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(IsFileLocked(lock)) << ReadFileText(output);
  ::kill(pid, SIGSEGV);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

class ProductPrompts : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearServiceHosts();
    InitRunLockFile(GetRunLockFile());
    RemoveRunLockFile();
    ::unlink(CrashRecordPath().c_str());
    InstallDataFileForStart();
    SetSharedSetting("Settings", "RelatedRuns", "0");
    gFixedNow = time(nullptr) / 20 * 20;
    SetClockForTesting(FixedNow);
  }
  void TearDown() override {
    SetClockForTesting(nullptr);
    SetFilePanelHandlerForTesting(nullptr);
    ClearServiceHosts();
  }
};

// Ten starts and closes of a new user with the default settings, the first
// after a crash: only the crash's questions come (their answers lead to the
// record, which is copied), no page opens, no timer or autostart entry is
// written, and nothing reaches standard error, not even systemctl's
// complaint.
TEST_F(ProductPrompts, TenStartsWithTheDefaultSettingsAfterACrash) {
  DeleteProfileValue(kPreferenceCurrentUser, "Settings", "Thanks");
  DeleteProfileValue(kPreferenceCurrentUser, "Settings", "Runs");
  ASSERT_EQ(CrashTheBuiltProgram(), SIGSEGV);
  const std::string record = ReadFileText(CrashRecordPath());
  ASSERT_NE(record.find("\nSignal: 11\n"), std::string::npos) << record;
  RecordedOpener opened;
  FailingSystemctl systemctl;
  ModalWatch watch;
  StderrCapture errors;
  for (int run = 1; run <= 10; ++run) EXPECT_EQ(RunProgramMain({CloseWithSurveySplitTestOn()}), 0) << run;
  EXPECT_EQ(errors.Text(), "");
  ASSERT_EQ(watch.seen.size(), 3u);
  EXPECT_EQ(watch.seen[0].rfind("Abnormal Termination Detected|Did Pursewell hang", 0), 0u) << watch.seen[0];
  EXPECT_EQ(watch.seen[1].rfind("Abnormal Termination Detected|Oops!", 0), 0u) << watch.seen[1];
  EXPECT_EQ(watch.seen[2], "Crash Report");
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), ShownRecord(record));
  EXPECT_FALSE(FileExists(CrashRecordPath().c_str()));
  EXPECT_EQ(GetProfileInt("Settings", "Runs", 0), 10);
  EXPECT_EQ(opened.Wait(0), std::vector<std::string>{});
  EXPECT_EQ(systemctl.Calls(), "");
  EXPECT_TRUE(ScheduleUnits().empty());
  EXPECT_FALSE(FileExists(AutostartPath().c_str()));
}

// The crash path of the real program: killed with SIGSEGV, started again,
// It Crashed and Report Bug show the record with where it is kept, Save As
// writes it into the file chosen, and the record is gone afterwards.
TEST_F(ProductPrompts, CrashRecordIsShownSavedAndThenRemoved) {
  ASSERT_EQ(CrashTheBuiltProgram(), SIGSEGV);
  const std::string record = ReadFileText(CrashRecordPath());
  ASSERT_NE(record.find("Version: 7.00\nSignal: 11\n"), std::string::npos) << record;
  const std::string saved = MakeTempDir("saved") + "/crash report.txt";
  std::string proposed;
  SetFilePanelHandlerForTesting([&](LFilePanelRun* run) {
    proposed = run->nameField;
    run->chosenPath = saved;
    return true;
  });
  std::vector<std::string> headings;
  auto press = [&](const char* title) {
    return When([title] { return OpenBox() != nullptr && FindModalButton(title) != nullptr; },
                [&headings, title] {
                  headings.push_back(OpenBox()->text().toStdString());
                  Click(FindModalButton(title));
                });
  };
  std::string shown, lead;
  EXPECT_EQ(RunProgramMain({press("It Crashed"), press("Report Bug"),
                            When([] { return ModalButton("Save As...") != nullptr; },
                                 [&] {
                                   LWindow* window = ModalWindow();
                                   ASSERT_NE(window, nullptr);
                                   LString text;
                                   window->GetControlTextLong(kIdRecordText, &text);
                                   shown = text.c_str();
                                   lead = ControlText(window, kIdRecordHeading);
                                   EXPECT_NE(ModalButton("Copy"), nullptr);
                                   EXPECT_NE(ModalButton("Close"), nullptr);
                                   SaveScreenshot(window, "crash-record-kept");
                                   Click(ModalButton("Save As..."));
                                 }),
                            CloseMainWindow()}),
            0);
  EXPECT_EQ(headings, (std::vector<std::string>{"Abnormal Termination Detected", "Abnormal Termination Detected"}));
  EXPECT_EQ(shown, ShownRecord(record));
  EXPECT_NE(lead.find(CrashRecordPath()), std::string::npos) << lead;
  EXPECT_EQ(proposed, "pursewell-crash.txt");
  EXPECT_EQ(ReadFileText(saved), ShownRecord(record));
  EXPECT_FALSE(FileExists(CrashRecordPath().c_str()));
}

// An abnormal end without a crash record: with no bug page the user is only
// told (one box, OK); with the company host the questions come and Report
// Bug opens the bug page naming this system, every value encoded.
TEST_F(ProductPrompts, AbnormalEndWithoutARecord) {
  auto leaveLock = [] {
    const pid_t child = fork();
    if (child == 0) {
      CheckAbnormalTermination(GetRunLockFile());
      raise(SIGKILL);
      _exit(99);
    }
    int status = 0;
    waitpid(child, &status, 0);
  };
  leaveLock();
  {
    RecordedOpener opened;
    ModalWatch watch;
    EXPECT_EQ(RunProgramMain({CloseMainWindow()}), 0);
    ASSERT_EQ(watch.seen.size(), 1u);
    EXPECT_EQ(watch.seen[0].rfind("Abnormal Termination Detected|Pursewell did not end normally", 0), 0u)
        << watch.seen[0];
    EXPECT_EQ(opened.Wait(0), std::vector<std::string>{});
  }
  leaveLock();
  ServiceFixture site;
  ASSERT_NE(site.port, 0);
  site.Serve(kServiceCompanyWeb);
  SetProfileString("Software", "IID", "a+b/c");
  RecordedOpener opened;
  ModalWatch watch;
  EXPECT_EQ(RunProgramMain({CloseMainWindow()}), 0);
  ASSERT_EQ(watch.seen.size(), 2u);
  EXPECT_EQ(watch.seen[1].rfind("Abnormal Termination Detected|Oops!", 0), 0u);
  const std::vector<std::string> pages = opened.Wait(1);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].rfind("https://" + site.Host() +
                               "/software/bug.html?software=Pursewell&version=7.00&xi="
                               "AbTermOrHang-Linux",
                           0),
            0u)
      << pages[0];
  EXPECT_NE(pages[0].find("&iid=a%2Bb%2Fc&"), std::string::npos) << pages[0];
  EXPECT_EQ(pages[0].find("Mac"), std::string::npos) << pages[0];
}

// The ninth counted close asks for a rating only while the rating page is
// configured (the case with the host is ClosingPrompts.TheNinthCounted...).
TEST_F(ProductPrompts, NoRatingPromptWithoutItsPage) {
  SetProfileString("Settings", "Thanks", "1");
  SetProfileString("Settings", "Runs", "8");
  RecordedOpener opened;
  ModalWatch watch;
  StderrCapture errors;
  EXPECT_EQ(RunProgramMain({CloseMainWindow()}), 0);
  EXPECT_EQ(errors.Text(), "");
  EXPECT_EQ(watch.seen, std::vector<std::string>{});
  EXPECT_EQ(GetProfileInt("Settings", "Runs", 0), 9);
  EXPECT_EQ(opened.Wait(0), std::vector<std::string>{});
}

// A survey put off earlier is not shown while its pages are not
// configured: the close counts the run instead.
TEST_F(ProductPrompts, NoSurveyWithoutItsPages) {
  SetProfileString("Settings", "Thanks", "1");
  SetProfileString("Settings", "Runs", "3");
  SetProfileString("Software", "ShowSurvey", "1");
  ServiceFixture site;
  ASSERT_NE(site.port, 0);
  site.Serve(kServiceScript);  // the report script alone is not enough
  ModalWatch watch;
  EXPECT_EQ(RunProgramMain({CloseMainWindow()}), 0);
  EXPECT_EQ(watch.seen, std::vector<std::string>{});
  EXPECT_EQ(GetProfileInt("Settings", "Runs", 0), 4);
  EXPECT_FALSE(IsProfileFlagSet("Software", "ShowSurvey"));
}

// The first close with the survey's hosts set schedules its start as a
// one-off timer (never a yearly one); systemctl failing without a service
// manager says nothing on standard error. The scheduled start removes its
// timer and puts the survey on the next close, where it appears.
TEST_F(ProductPrompts, SurveyStartIsScheduledOnceOnlyWhenItCanBeSent) {
  DeleteProfileValue(kPreferenceCurrentUser, "Settings", "Thanks");
  ServiceFixture site;
  ASSERT_NE(site.port, 0);
  site.Serve(kServiceScript);
  site.Serve(kServiceProductWeb);
  FailingSystemctl systemctl;
  RecordedOpener opened;
  {
    StderrCapture errors;
    EXPECT_EQ(RunProgramMain({CloseWithSurveySplitTestOn()}), 0);
    EXPECT_EQ(errors.Text(), "");
  }
  char folder[kShortTextSize];
  GetScheduleUnitsFolder(folder);
  const std::string timer = ReadFileText(std::string(folder) + "/pursewell-schedule-LikeSurvey.timer");
  char when[32];
  const time_t moment = gFixedNow + 45;
  struct tm local {};
  localtime_r(&moment, &local);
  strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
  EXPECT_NE(timer.find(std::string("\nOnCalendar=") + when + "\n"), std::string::npos) << timer;
  EXPECT_NE(systemctl.Calls().find("--user enable pursewell-schedule-LikeSurvey.timer"), std::string::npos)
      << systemctl.Calls();
  ASSERT_TRUE(IsProfileFlagSet("Software", "ShowSurveyNow"));

  // The scheduled start: it ends at once, its timer gone, and the survey
  // waits for the next close.
  EXPECT_EQ(RunProgramMain({}, {"-scheduled_launch", "-surveysched"}), 0);
  EXPECT_TRUE(ScheduleUnits().empty());
  EXPECT_TRUE(IsProfileFlagSet("Software", "ShowSurvey"));
  EXPECT_EQ(RunProgramMain({CloseMainWindow(), WhenModalIs<LWizard>([&](LWizard* wizard) {
                              Click(Control(wizard, kCmdWizardFinish));  // Ask Me Later
                            })}),
            0);
  EXPECT_TRUE(IsProfileFlagSet("Software", "ShowSurvey"));
}

// The same first close with the default hosts writes no timer and asks
// systemctl nothing.
TEST_F(ProductPrompts, NoSurveyStartIsScheduledWithoutItsHosts) {
  DeleteProfileValue(kPreferenceCurrentUser, "Settings", "Thanks");
  FailingSystemctl systemctl;
  EXPECT_EQ(RunProgramMain({CloseWithSurveySplitTestOn()}), 0);
  EXPECT_TRUE(IsProfileFlagSet("Settings", "Thanks"));
  EXPECT_TRUE(ScheduleUnits().empty());
  EXPECT_EQ(systemctl.Calls(), "");
  EXPECT_FALSE(IsProfileFlagSet("Software", "ShowSurveyNow"));
  // A survey start scheduled earlier whose hosts are gone shows nothing and
  // takes its timer with it.
  LLaunchSchedule once;
  once.bOnce = true;
  ASSERT_TRUE(ScheduleLaunch(once, "LikeSurvey", "/bin/true", "-surveysched", time(nullptr) + 60));
  ModalWatch watch;
  EXPECT_EQ(RunProgramMain({}, {"-scheduled_launch", "-surveysched"}), 0);
  EXPECT_EQ(watch.seen, std::vector<std::string>{});
  EXPECT_TRUE(ScheduleUnits().empty());
}

// A comment the report script refuses is not dropped: the user is told,
// the survey stays open with the comment in its box.
TEST_F(ProductPrompts, AnUnsentCommentStaysWithTheUser) {
  SetProfileString("Settings", "Thanks", "1");
  SetProfileString("Software", "ShowSurvey", "1");
  ServiceFixture site(500);
  ASSERT_NE(site.port, 0);
  site.Serve(kServiceScript);
  site.Serve(kServiceProductWeb);
  std::string told, kept;
  const char* comment = "The reports are too small";
  EXPECT_EQ(RunProgramMain({CloseMainWindow(), WhenModalIs<LWizard>([](LWizard* wizard) {
                              Click(Control(wizard->GetCurrentPage(), kIdSurveyDisliked));
                            }),
                            When([] { return ModalAs<LWizard>() && ModalAs<LWizard>()->GetCurrentIndex() == 1; },
                                 [&] {
                                   QWidget* box = Control(ModalAs<LWizard>()->GetCurrentPage(), kIdSurveyComment);
                                   box->setFocus();
                                   TypeText(box, comment);
                                   Click(Control(ModalAs<LWizard>(), kCmdWizardFinish));
                                 }),
                            AnswerBox(&told),
                            When([] { return ModalAs<LWizard>() && !OpenBox(); },
                                 [&] {
                                   LWizard* wizard = ModalAs<LWizard>();
                                   LString text;
                                   wizard->GetCurrentPage()->GetControlTextLong(kIdSurveyComment, &text);
                                   kept = text.c_str();
                                   Click(Control(wizard, kCmdCancel));
                                 })}),
            0);
  EXPECT_NE(told.find("could not be sent"), std::string::npos) << told;
  EXPECT_EQ(kept, comment);
  EXPECT_NE(site.Posted(1).find("COMMENT-The%20reports"), std::string::npos);
}

// The Help menu, the Share button and the about box's link offer only
// pages that are configured: with the default hosts the Help menu holds the
// program's own help alone; with them set, every item in its group with one
// separator between groups and the tutorials link after the last.
TEST_F(ProductPrompts, MenusOfferOnlyConfiguredPages) {
  SetProfileString("Settings", "Thanks", "1");
  std::vector<std::string> help;
  bool share = true;
  int links = -1;
  auto look = [&] {
    return When(MainShowsData, [&] {
      help = HelpMenuItems();
      share = false;
      for (uint64_t i = 0; i < Main()->items.Count(); ++i)
        share = share || Main()->items[i]->command == kCmdToolbarShare;
      Main()->SendCommand(kCmdAbout);
    });
  };
  auto about = [&] {
    return WhenModalIs<LAboutBox>([&](LAboutBox* box) {
      links = Control(box, kIdAboutWebLink) != nullptr ? 1 : 0;
      box->EndDialog(kCmdOK);
    });
  };
  EXPECT_EQ(RunProgramMain({look(), about(), CloseMainWindow()}), 0);
  EXPECT_EQ(help, std::vector<std::string>{"Pursewell Personal Finance Software Help"});
  EXPECT_FALSE(share);
  EXPECT_EQ(links, 0);

  ServiceFixture site;
  ASSERT_NE(site.port, 0);
  for (LServiceHost host : {kServiceCompanyWeb, kServiceProductWeb, kServiceVersion, kServiceShare}) site.Serve(host);
  RecordedOpener opened;
  EXPECT_EQ(RunProgramMain({look(), about(),
                            When(MainShowsData,
                                 [] {
                                   Main()->SendCommand(kCmdShareTwitter);
                                   Main()->SendCommand(kCmdFirstHelpLink);
                                 }),
                            CloseMainWindow()}),
            0);
  std::vector<std::string> pages = opened.Wait(2);
  std::sort(pages.begin(), pages.end());  // the openers run side by side
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0], "https://" + site.Host() +
                          "/?status=I%20just%20downloaded%20Pursewell%20Personal%20Finance%20"
                          "Software.%20Try%20it%20here%3A%20" +
                          site.Host() + "/personalfinance/index.html");
  EXPECT_EQ(pages[1], "https://" + site.Host() + "/personalfinance/tutorial.html");
  EXPECT_EQ(help, (std::vector<std::string>{"Pursewell Personal Finance Software Help", "-", "Pursewell Home Page",
                                            "Technical Support Page", "Send Improvement Suggestion or Feedback",
                                            "Send Bug Report", "Sign up to Newsletter", "-", "QXV Software Home Page",
                                            "-", "Check for New Version", "-", "Video Tutorials"}));
  EXPECT_TRUE(share);
  EXPECT_EQ(links, 1);
}

// The end of the desktop session writes an autostart entry only when the
// user ticked the Other page's box; the start it causes removes it again.
TEST_F(ProductPrompts, SessionEndReopensOnlyWhenAsked) {
  SetProfileString("Settings", "Thanks", "1");
  auto logOut = [] {
    return When(MainShowsData, [] { EXPECT_EQ(Main()->HandleAppleEvent(kEventQuit, kQuitReasonLogOut), 0); });
  };
  EXPECT_EQ(RunProgramMain({logOut()}), 0);
  EXPECT_FALSE(FileExists(AutostartPath().c_str()));

  // Ticked on the Other page, the next session end writes the entry.
  EXPECT_EQ(RunProgramMain({OpenSettings(),
                            OnSettingsPage(2,
                                           [](LPropertySheet* sheet, LPropertyPage* page) {
                                             EXPECT_FALSE(page->GetCheck(kIdReopenAtLogin));
                                             Click(Control(page, kIdReopenAtLogin));
                                             SaveScreenshot(sheet, "settings-other-reopen");
                                             Click(Control(sheet, kCmdOK));
                                           }),
                            logOut()}),
            0);
  EXPECT_TRUE(IsLaunchAgentPlistCurrent(AutostartPath().c_str()));
  // The start at the next login uses it up; a normal close writes none.
  EXPECT_EQ(RunProgramMain(
                {When(MainShowsData, [] { EXPECT_FALSE(FileExists(AutostartPath().c_str())); }), CloseMainWindow()}),
            0);
  EXPECT_FALSE(FileExists(AutostartPath().c_str()));
}

// The Help menu's and the Share menu's page commands of the main window:
// with no host configured none opens a page, and each that the Help menu
// would offer says that the page has no address; with the maker's product
// and company hosts the pages open (the forum's host is still not set), the
// bug report with the installation id encoded as every other value.
TEST_F(ProductPrompts, PagesOpenOnlyOnConfiguredHosts) {
  SetProfileString("Settings", "Thanks", "1");
  SetProfileString("Software", "IID", "a+b/c=");
  ServiceFixture site;
  ASSERT_NE(site.port, 0);
  RecordedOpener opened;
  const int noticed[] = {kCmdProductPage,  kCmdSupportPage, kCmdSendSuggestion, kCmdSendBugReport,  kCmdCompanyHomePage,
                         kCmdBusinessPage, kCmdForumPage,   kCmdLikeOnFacebook, kCmdFollowOnTwitter};
  std::vector<std::string> told(std::size(noticed));
  std::vector<Step> steps;
  for (size_t i = 0; i < std::size(noticed); ++i) {
    steps.push_back(When(MainShowsData, [command = noticed[i]] { Main()->SendCommand(command); }));
    steps.push_back(AnswerBox(&told[i]));
  }
  steps.push_back(When(MainShowsData, [] {
    for (int command : {kCmdShareFacebook, kCmdShareLinkedIn, kCmdShareTwitter}) Main()->SendCommand(command);
    // The thanks pages are due, and have no host either (the installation's
    // date comes back, or the next start would be a new installation).
    DeleteProfileValue(kPreferenceCurrentUser, "Settings", "Thanks");
    ShowThanksPage();
    char installed[kShortTextSize];
    GetCurrentUserProfileString("Settings", "InstallDate", "", installed);
    SetProfileString("Settings", "InstallDate", std::to_string(gFixedNow - 604800).c_str());
    OpenThanksForTheWeekPage();
    SetProfileString("Settings", "InstallDate", installed);
  }));
  steps.push_back(CloseMainWindow());
  EXPECT_EQ(RunProgramMain(steps), 0);
  for (size_t i = 0; i < told.size(); ++i)
    EXPECT_EQ(told[i].rfind("Page Not Available\n", 0), 0u) << noticed[i] << ": " << told[i];
  EXPECT_TRUE(opened.Wait(0).empty());

  site.Serve(kServiceCompanyWeb);
  site.Serve(kServiceProductWeb);
  std::string forum;
  EXPECT_EQ(RunProgramMain({When(MainShowsData,
                                 [] {
                                   Main()->SendCommand(kCmdProductPage);
                                   Main()->SendCommand(kCmdForumPage);
                                 }),
                            AnswerBox(&forum),
                            When(MainShowsData,
                                 [] {
                                   OpenSuggestionPage("Split by week, please");
                                   Main()->SendCommand(kCmdSendBugReport);
                                 }),
                            CloseMainWindow()}),
            0);
  EXPECT_EQ(forum.rfind("Page Not Available\n", 0), 0u) << forum;
  std::vector<std::string> pages = opened.Wait(3);
  std::sort(pages.begin(), pages.end());  // the openers run side by side
  ASSERT_EQ(pages.size(), 3u);
  const std::string host = "https://" + site.Host();
  EXPECT_EQ(pages[0], host + "/personalfinance/index.html");
  EXPECT_EQ(
      pages[1].rfind(host + "/software/bug.html?software=Pursewell&version=" PW_BUNDLE_VERSION "&iid=a%2Bb%2Fc%3D&", 0),
      0u)
      << pages[1];
  EXPECT_EQ(pages[2], host + "/suggestions/index.html?software=Pursewell&version=" PW_BUNDLE_VERSION
                             "MAC&suggestion=Split%20by%20week%2C%20please");
}

// The length of the first run is kept once; the minutes of use add up over
// the runs, each rounded to the nearest minute.
TEST_F(ProductPrompts, RunStatisticsOverTwoStarts) {
  SetProfileString("Settings", "Thanks", "1");
  DeleteProfileValueAndSecret("Settings", "FirstRunDurationSeconds");
  DeleteProfileValueAndSecret("Settings", "MinutesRunSinceLastInstall");
  // The first run lasts 89 seconds: one minute; the second 90: two more.
  for (int seconds : {89, 90}) {
    EXPECT_EQ(RunProgramMain({When(MainShowsData,
                                   [seconds] {
                                     gFixedNow += seconds;
                                     Main()->Close();
                                   })}),
              0);
  }
  EXPECT_EQ(GetProfileInt("Settings", "FirstRunDurationSeconds", -1), 89);
  EXPECT_EQ(GetProfileInt("Settings", "MinutesRunSinceLastInstall", -1), 3);
}

// A build younger than 18 months asks for no newer version, even when the
// installation asked for the system's check.
TEST_F(ProductPrompts, ANewBuildNeverAsksForTheVersion) {
  ServiceFixture site;
  ASSERT_NE(site.port, 0);
  site.Serve(kServiceVersion);
  SetProfileString("Settings", "OSCheckRequired", "1");
  EXPECT_TRUE(RunStartupGate(nullptr));
  EXPECT_EQ(site.Requests(), 0u);
  EXPECT_FALSE(ProfileValueExists("Settings", "OSCheckRequired"));
}

// A scheduled survey start: while the survey's pages or its report script
// are not configured it shows nothing and ends; with them, a survey put
// off to the next close ends the start at once, and otherwise the survey
// runs, and declined, the program ends.
TEST_F(ProductPrompts, SurveyLaunchWithShowSurveyNowEndsAtOnce) {
  FailingSystemctl systemctl;
  std::string program = "pursewell", scheduled = "-scheduled_launch", survey = "-surveysched";
  char* argv[] = {program.data(), scheduled.data(), survey.data(), nullptr};
  StoreProgramArguments(3, argv);
  ModalWatch watch;
  for (const char* now : {"1", "0"}) {
    SetProfileString("Software", "ShowSurveyNow", now);
    EXPECT_FALSE(RunStartupGate(nullptr));
    EXPECT_TRUE(IsScheduledLaunch());
    EXPECT_FALSE(ProfileValueExists("Software", "ShowSurveyNow"));
    EXPECT_FALSE(IsProfileFlagSet("Software", "ShowSurvey"));
  }
  EXPECT_EQ(watch.seen, std::vector<std::string>{});
  ServiceFixture site;
  ASSERT_NE(site.port, 0);
  site.Serve(kServiceScript);
  site.Serve(kServiceProductWeb);
  SetProfileString("Software", "ShowSurveyNow", "1");
  EXPECT_FALSE(RunStartupGate(nullptr));
  EXPECT_TRUE(IsProfileFlagSet("Software", "ShowSurvey"));
  EXPECT_EQ(watch.seen, std::vector<std::string>{});
  // Without ShowSurveyNow the survey runs; declined, the program ends.
  DeleteProfileValueAndSecret("Software", "ShowSurveyNow");
  bool shown = false;
  EXPECT_TRUE(RunModalWith([] { return !RunStartupGate(nullptr); }, {WhenModalIs<LWizard>([&](LWizard* wizard) {
                             shown = true;
                             Click(Control(wizard, kCmdCancel));
                           })}));
  EXPECT_TRUE(shown);
  EXPECT_FALSE(IsProfileFlagSet("Software", "ShowSurvey"));
  StoreProgramArguments(1, argv);
}

// The thanks page of the first week opens once, between the seventh and
// the fourteenth day after the installation.
TEST_F(ProductPrompts, ThanksForTheWeekOnlyBetweenDaysSevenAndFourteen) {
  const time_t installed = 1700000000;
  SetProfileString("Settings", "InstallDate", std::to_string(installed).c_str());
  struct Case {
    time_t at;
    bool shown;
  };
  for (Case c : {Case{installed + 604799, false}, Case{installed + 1209600, false}, Case{installed + 604800, true}}) {
    DeleteProfileValueAndSecret("Settings", "ThanksWeekShown");
    gFixedNow = c.at;
    OpenThanksForTheWeekPage();
    EXPECT_EQ(IsProfileFlagSet("Settings", "ThanksWeekShown"), c.shown) << c.at - installed;
  }
}

}  // namespace
}  // namespace pwtest
