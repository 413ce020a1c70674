// The program: its main routine run in the test process (the template
// installed before the first open, the main window shown and laid out, a
// clean end), the refusal of a damaged data file, the job switches of the
// executable, and the installation markers.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <map>
#include <string>
#include <vector>

#include "app/shell/LAppDelegate.h"
#include "app/shell/LProgramEntry.h"
#include "app/shell/MainDialog.h"
#include "program/LProgram.h"
#include "datastore/LAppTables.h"
#include "datastore/LRecord.h"
#include "datastore/LSQLDatabase.h"
#include "foundation/LFile.h"
#include "foundation/LPreferences.h"
#include "foundation/LProcess.h"
#include "foundation/LTaskContext.h"
#include "toolkit/LOptionDialog.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"
#include "toolkit/frame/LCocoaMenuImpl.h"
#include "tests/datastore/DataStoreTestUtil.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/ScopedEnv.h"
#include "testsupport/TestHome.h"

namespace pwtest {
namespace {

std::string UserDataFile() {
  char path[kShortTextSize];
  GetSharedDataFolder(path);
  GetUserDatabasePath(path);
  return path;
}

// How many items of the menu and its submenus have each shortcut.
void CountShortcuts(QWidget* menu, std::map<std::string, int>* counts) {
  for (QAction* item : menu->actions()) {
    if (item->menu())
      CountShortcuts(item->menu(), counts);
    else if (!item->shortcut().isEmpty())
      ++(*counts)[item->shortcut().toString().toStdString()];
  }
}

// Every control of the selector row lies inside the window's view.
void ExpectSelectorRowInside(MainDialog* main) {
  for (int id : {kIdAccountLabel, kIdAccountSelector, kIdPeriodLabel, kIdPeriodSelector, kIdStartDateLabel,
                 kIdStartDate, kIdEndDateLabel, kIdEndDate}) {
    QWidget* control = Control(main, id);
    ASSERT_NE(control, nullptr) << id;
    EXPECT_LE(control->geometry().right(), control->parentWidget()->width()) << id;
    EXPECT_GE(control->width(), 20) << id;
  }
}

TEST(Program, FirstStartInstallsTheTemplateAndShowsTheMainWindow) {
  ASSERT_FALSE(FileExists(UserDataFile().c_str()));
  int listWidthAt[2] = {};
  int labelX = -1;
  std::string setupChoice, passwordAdvice;
  int status = RunProgramMain(
      {// The first start offers the account set-up over the main window, then
       // recommends a password.
       When([] { return dynamic_cast<LOptionDialog*>(ModalWindow()) != nullptr; },
            [&] {
              LWindow* dialog = ModalWindow();
              EXPECT_TRUE(g_pAppDelegate && g_pAppDelegate->pMainDialog &&
                          g_pAppDelegate->pMainDialog->IsVisible());
              setupChoice = LCocoaWindowBase::currentModalWindow()->windowTitle().toStdString();
              EXPECT_FALSE(SaveScreenshot(dialog, "first-run-setup-choice").empty());
              Click(Control(dialog, kIdOptionFirst + 1));  // Use Default Accounts
            }),
       When([] { return OpenBox() != nullptr; },
            [&] {
              passwordAdvice = OpenBox()->informativeText().toStdString() + OpenBox()->text().toStdString();
              Click(FindModalButton("No Thanks"));
            }),
       When([] { return g_pAppDelegate && g_pAppDelegate->pMainDialog && g_pAppDelegate->pMainDialog->IsVisible() &&
                        !QApplication::activeModalWidget(); },
            [&] {
              MainDialog* main = g_pAppDelegate->pMainDialog;
              EXPECT_TRUE(main->IsDataFileOpen());
              // The template's accounts are bank and card accounts: the register shows.
              EXPECT_EQ(main->nListID, kIdRegister);
              EXPECT_TRUE(Control(main, kIdRegister)->isVisible());
              EXPECT_FALSE(Control(main, kIdInvestmentList)->isVisible());
              EXPECT_STREQ(main->statusBar.parts[0].szText, "Pursewell Personal Finance Software v 7.00");
              EXPECT_FALSE(SaveScreenshot(main, "main-window-empty").empty());
              ExpectSelectorRowInside(main);
              // The period starts as a custom one over the last month.
              char period[kShortTextSize];
              main->GetPullDownSelectedText(kIdPeriodSelector, period);
              EXPECT_STREQ(period, "Custom Period");
              const double days = difftime(main->GetDateTime(kIdEndDate), main->GetDateTime(kIdStartDate)) / 86400;
              EXPECT_GE(days, 28);
              EXPECT_LE(days, 31);
              // The menus, the Help link and the toolbar (with the shell's own items).
              char title[kShortTextSize] = {};
              LCocoaMenuImpl::getItemTitle(LCocoaMenuImpl::mainMenu(), 2017, title);
              EXPECT_STREQ(title, "Restore Data...");
              LCocoaMenuImpl::getItemTitle(LCocoaMenuImpl::helpMenu(), kCmdFirstHelpLink, title);
              EXPECT_STREQ(title, "Video Tutorials");
              // The shipped catalogue offers no other program: no suite button.
              EXPECT_EQ(main->items.Count(), static_cast<uint64_t>(kMainToolBarItemCount + 3));
              // A key two items shared would reach neither.
              std::map<std::string, int> shortcuts;
              CountShortcuts(LCocoaMenuImpl::mainMenu(), &shortcuts);
              EXPECT_EQ(shortcuts["Ctrl+,"], 1);
              for (const auto& [key, count] : shortcuts) EXPECT_EQ(count, 1) << key;
              int width = 0, height = 0;
              main->GetClientSize(&width, &height);
              listWidthAt[0] = Control(main, kIdRegister)->width();
              labelX = Control(main, kIdAccountLabel)->x();
              main->ResizeWindow(width + static_cast<int>(200 * Scale()), height, false);
            }),
       When([&] { return Control(g_pAppDelegate->pMainDialog, kIdRegister)->width() != listWidthAt[0]; },
            [&] {
         MainDialog* main = g_pAppDelegate->pMainDialog;
         listWidthAt[1] = Control(main, kIdRegister)->width();
         // The selector row keeps its place; the list takes the new width.
         EXPECT_EQ(Control(main, kIdAccountLabel)->x(), labelX);
         ExpectSelectorRowInside(main);
         EXPECT_FALSE(SaveScreenshot(main, "main-window-wide").empty());
         main->Close();
       })});
  EXPECT_EQ(status, 0);
  EXPECT_EQ(setupChoice, "Set Up Pursewell");
  EXPECT_NE(passwordAdvice.find("we strongly recommend you set up a password"), std::string::npos) << passwordAdvice;
  EXPECT_EQ(listWidthAt[1] - listWidthAt[0], 200);
  EXPECT_EQ(g_pAppDelegate, nullptr);
  EXPECT_EQ(PathMode(UserDataFile()) & 0777, 0600u);
  char firstRun[kShortTextSize];
  GetCurrentUserProfileString("Settings", "FirstRun", "", firstRun);
  EXPECT_STREQ(firstRun, "1");
  EXPECT_EQ(GetProfileInt("Settings", "UpdatePack", 0), 4);
}

// On a new machine the preferences are empty, but the data file brought
// along is in use: the main window opens on it without the first-run
// set-up, and the start hints run instead.
TEST(Program, ABookInUseIsNotSetUpAgainWhenThePreferencesAreNew) {
  // What the set-up would change of the accounts (the start protects their
  // stored fields on its own).
  static const char kAccountsSetUp[] = "SELECT ID, AcctName, AcctType, AcctStartingBal, Deleted FROM Accounts;";
  LString problem;
  ASSERT_TRUE(InstallUserDataFile(&problem)) << problem.c_str();
  {
    LDataStore store("Pursewell");
    LTransactionsTable transactions(&store);
    char key[kShortTextSize];
    ASSERT_TRUE(transactions.InsertTransaction(key, 1, -2500, 0, 0, "", "", 0, "2024-05-02", "", 0, false, 1,
                                               false, false));
  }
  const std::string accounts = Sql(UserDataFile(), kAccountsSetUp);
  char firstRun[kShortTextSize];
  GetCurrentUserProfileString("Settings", "FirstRun", "", firstRun);
  ASSERT_STREQ(firstRun, "");
  bool setUpShown = false;
  int status = RunProgramMain({When(
      [&] {
        setUpShown = dynamic_cast<LOptionDialog*>(ModalWindow()) != nullptr;
        // The hints were scheduled: the count of the download hint moved on.
        return setUpShown || (g_pAppDelegate && g_pAppDelegate->pMainDialog &&
                              g_pAppDelegate->pMainDialog->IsVisible() && !QApplication::activeModalWidget() &&
                              GetProfileInt("Settings", "BubbleTipImportCount", 0) == 2);
      },
      [&] {
        if (setUpShown)
          Click(Control(ModalWindow(), kCmdCancel));
        else
          g_pAppDelegate->pMainDialog->Close();
      })});
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(setUpShown);
  GetCurrentUserProfileString("Settings", "FirstRun", "", firstRun);
  EXPECT_STREQ(firstRun, "1");
  EXPECT_EQ(Sql(UserDataFile(), kAccountsSetUp), accounts);
}

TEST(Program, DamagedDataFileIsRefusedAndLeftAsItWas) {
  const std::string damaged = "This is not a data file, but it is the user's.\n";
  ASSERT_TRUE(WriteFileText(UserDataFile(), damaged));
  std::string message;
  EXPECT_EQ(RunProgramMain({AnswerBox(&message)}), 0);
  EXPECT_NE(message.find("data file"), std::string::npos) << message;
  EXPECT_TRUE(ReadFileText(UserDataFile()) == damaged);
  EXPECT_EQ(g_pAppDelegate, nullptr);
}

TEST(Program, JobSwitchesExitWithTheirStatusAndStartNothing) {
  const std::string program = std::string(std::getenv("PW_BUILD_DIR")) + "/bin/pursewell";
  const std::string data = MakeTempDir("data");
  ScopedEnv env;
  env.Set("XDG_DATA_HOME", data.c_str());
  const std::string marker = MakeTempDir("script") + "/ran";
  const std::string script = MakeTempDir("script") + "/job.sh";
  ASSERT_TRUE(WriteFileText(script, "touch " + marker + "\n"));
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {{{"-exe", "backup"}, 1},
               {{"-elevated", "x"}, 1},
               {{"-call_launchctl_script", script}, 0},
               {{"-call_launchctl_script", "/nonexistent.sh"}, 0},
               {{"-crashhandler"}, 0},
               {{"-installrelated", "1f"}, 0}};
  for (const Case& c : cases) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    int status = -1;
    RunProgram(argv, &status);
    EXPECT_EQ(status, c.status) << c.args[0];
  }
  EXPECT_FALSE(FileExists(marker.c_str()));
  EXPECT_EQ(FolderNames(data + "/Pursewell/Shared"), std::set<std::string>{});
  // The process-wide objects were built: the log made its folder.
  EXPECT_NE(PathMode(data + "/Pursewell/Logs"), 0u);
}

// "-uninstall" takes the per-user install away (tree, link, menu entry,
// icon), says so, and leaves the book and the settings; it starts nothing.
TEST(Program, UninstallRemovesThePerUserInstallAndKeepsTheBook) {
  const std::string program = std::string(std::getenv("PW_BUILD_DIR")) + "/bin/pursewell";
  const std::string home = MakeTempDir("home");
  ScopedEnv env;
  env.Set("HOME", home.c_str());
  env.Set("XDG_DATA_HOME", (home + "/.local/share").c_str());
  env.Set("XDG_CONFIG_HOME", (home + "/.config").c_str());
  const std::string tree = home + "/.local/lib/pursewell", link = home + "/.local/bin/pursewell";
  const std::string entry = home + "/.local/share/applications/com.qxvsoftware.pursewell.desktop";
  const std::string icon = home + "/.local/share/icons/hicolor/48x48/apps/com.qxvsoftware.pursewell.png";
  const std::string book = home + "/.local/share/Pursewell/Shared/pursewell.vdb";
  const std::string settings = home + "/.config/com.qxvsoftware.pursewell.conf";
  for (const std::string& file : {tree + "/bin/pursewell", entry, icon, book, settings}) {
    ASSERT_TRUE(MakeDirectoryPath(file.substr(0, file.rfind('/')).c_str()));
    ASSERT_TRUE(WriteFileText(file, "mine"));
  }
  ASSERT_TRUE(MakeDirectoryPath((home + "/.local/bin").c_str()));
  ASSERT_EQ(::symlink((tree + "/bin/pursewell").c_str(), link.c_str()), 0);
  int status = -1;
  const std::string output = RunProgram({program, "-uninstall"}, &status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("Removed " + tree + "\n"), std::string::npos) << output;
  EXPECT_NE(output.find("Your book, its backups and your settings are kept."), std::string::npos) << output;
  EXPECT_FALSE(FileExists(tree.c_str()));
  EXPECT_FALSE(FileExists(entry.c_str()));
  EXPECT_FALSE(FileExists(icon.c_str()));
  struct stat st {};
  EXPECT_NE(::lstat(link.c_str(), &st), 0);
  EXPECT_EQ(ReadFileText(book), "mine");
  EXPECT_EQ(ReadFileText(settings), "mine");
}

// "-exe" runs the sub-program of that name over standard input and output;
// the program registers none.
TEST(Program, SubProgramsRunByName) {
  const int crashes[] = {SIGQUIT, SIGILL, SIGFPE, SIGSEGV, SIGBUS};
  struct sigaction saved[5];
  for (int i = 0; i < 5; ++i) sigaction(crashes[i], nullptr, &saved[i]);
  EXPECT_TRUE(SubProgramRegistry().empty());
  EXPECT_EQ(RunSubProgram("backup"), 2);
  static LTaskContext* seen = nullptr;
  SubProgramRegistry().push_front({"cnt", [](LTaskContext& task) {
                                     seen = &task;
                                     return 5;
                                   }});
  EXPECT_EQ(RunSubProgram("cn"), 2);
  EXPECT_EQ(seen, nullptr);
  EXPECT_EQ(RunSubProgram("cnt"), 5);
  EXPECT_NE(seen, nullptr);
  SubProgramRegistry().clear();
  // The job's crashes are the system's again.
  struct sigaction now {};
  sigaction(SIGSEGV, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
  for (int i = 0; i < 5; ++i) sigaction(crashes[i], &saved[i], nullptr);
}

TEST(Program, InstallationMarkers) {
  struct Case {
    const char* by;
    const char* version;
    const char* byAfter;
    const char* versionAfter;
  } cases[] = {{"dl", "7.00", "dl", "7.00"}, {"dl", "6.50", "", ""}, {"dl", "", "dl", "7.00"}, {"", "", "", ""}};
  for (const Case& c : cases) {
    SetProfileString("Software", "InstalledBy", c.by);
    SetProfileString("Software", "InstalledByVersion", c.version);
    if (!*c.by) DeleteProfileValue(kPreferenceCurrentUser, "Software", "InstalledBy");
    if (!*c.version) DeleteProfileValue(kPreferenceCurrentUser, "Software", "InstalledByVersion");
    ReconcileInstallationMarkers();
    char by[kShortTextSize], version[kShortTextSize];
    GetCurrentUserProfileString("Software", "InstalledBy", "", by);
    GetCurrentUserProfileString("Software", "InstalledByVersion", "", version);
    EXPECT_STREQ(by, c.byAfter) << c.by << " " << c.version;
    EXPECT_STREQ(version, c.versionAfter) << c.by << " " << c.version;
  }
}

TEST(Program, StoredArgumentsDropTheProcessSerialNumber) {
  static char a0[] = "pursewell", a1[] = "-psn_0_12345", a2[] = "-sevendays";
  char* withPsn[] = {a0, a1, nullptr};
  InitProcessEnvironment(2, withPsn);
  EXPECT_EQ(GetStoredArgumentCount(), 1);
  char* later[] = {a0, a2, a1, nullptr};
  InitProcessEnvironment(3, later);
  EXPECT_EQ(GetStoredArgumentCount(), 3);
  EXPECT_TRUE(IsScheduledPromptLaunch());
}

}  // namespace
}  // namespace pwtest
