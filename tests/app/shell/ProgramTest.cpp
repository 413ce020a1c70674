// The program: its main routine run in the test process (the template
// installed before the first open, the main window shown and laid out, a
// clean end), the refusal of a damaged data file, the job switches of the
// executable, and the installation markers.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstring>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/shell/LAppDelegate.h"
#include "app/kit/LAppServices.h"
#include "app/kit/LTextPrompt.h"
#include "program/LProgramEntry.h"
#include "app/shell/MainDialog.h"
#include "datastore/LBackup.h"
#include "platform/PlatformFiles.h"
#include "program/LProgram.h"
#include "program/LProgramJobs.h"
#include "services/LInstallOnDemand.h"
#include "services/LInstallation.h"
#include "datastore/LInstall.h"
#include "foundation/LStandardFolders.h"
#include "datastore/LAppTables.h"
#include "datastore/LRecord.h"
#include "datastore/LSQLDatabase.h"
#include "foundation/LFile.h"
#include "foundation/LLocaleFormat.h"
#include "foundation/LLogFile.h"
#include "foundation/LPreferences.h"
#include "foundation/LProcess.h"
#include "services/LCrashDetection.h"
#include "toolkit/LFilePanels.h"
#include "toolkit/cocoa/LCocoaDialogServices.h"
#include "toolkit/LOptionDialog.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"
#include "services/LStartupGate.h"
#include "toolkit/frame/LCocoaMenuImpl.h"
#include "tests/app/shell/PanelFigures.h"
#include "tests/datastore/DataStoreTestUtil.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ShownText.h"
#include "testsupport/TestHome.h"

namespace pwtest {
namespace {

std::string UserDataFile() {
  char path[kPathSize];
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
              EXPECT_TRUE(g_pAppDelegate && g_pAppDelegate->pMainDialog && g_pAppDelegate->pMainDialog->IsVisible());
              setupChoice = LCocoaWindowBase::currentModalWindow()->windowTitle().toStdString();
              EXPECT_FALSE(SaveScreenshot(dialog, "first-run-setup-choice").empty());
              Click(Control(dialog, kIdOptionFirst + 1));  // Use Default Accounts
            }),
       When([] { return OpenBox() != nullptr; },
            [&] {
              passwordAdvice = OpenBox()->informativeText().toStdString() + OpenBox()->text().toStdString();
              Click(FindModalButton("No Thanks"));
            }),
       When(
           [] {
             return g_pAppDelegate && g_pAppDelegate->pMainDialog && g_pAppDelegate->pMainDialog->IsVisible() &&
                    !QApplication::activeModalWidget();
           },
           [&] {
             MainDialog* main = g_pAppDelegate->pMainDialog;
             EXPECT_TRUE(main->IsDataFileOpen());
             // The template's accounts are bank and card accounts: the register shows.
             EXPECT_EQ(main->ListID(), kIdRegister);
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
             // The menus and the toolbar (with the shell's own items).
             char title[kShortTextSize] = {};
             LCocoaMenuImpl::getItemTitle(LCocoaMenuImpl::mainMenu(), 2017, title);
             EXPECT_STREQ(title, "Restore Data...");
             // No maker's host is configured: no tutorials link, no Share
             // button; the shipped catalogue offers no other program: no
             // suite button.
             EXPECT_FALSE(LCocoaMenuImpl::getItemTitle(LCocoaMenuImpl::helpMenu(), kCmdFirstHelpLink, title));
             EXPECT_EQ(main->items.Count(), static_cast<uint64_t>(kMainToolBarItemCount + 2));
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
    ASSERT_TRUE(
        transactions.InsertTransaction(key, {.nAccount = 1, .nAmount = -2500, .szDate = "2024-05-02", .nType = 1}));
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
        return setUpShown ||
               (g_pAppDelegate && g_pAppDelegate->pMainDialog && g_pAppDelegate->pMainDialog->IsVisible() &&
                !QApplication::activeModalWidget() && GetProfileInt("Settings", "BubbleTipImportCount", 0) == 2);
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

// Waits for a message box, keeps its heading and text and presses the
// button with the text.
Step AnswerWith(const char* button, std::string* seen = nullptr) {
  return When([] { return OpenBox() != nullptr; },
              [button, seen] {
                if (seen) *seen = OpenBox()->text().toStdString() + "|" + OpenBox()->informativeText().toStdString();
                QPushButton* chosen = FindModalButton(button);
                ASSERT_NE(chosen, nullptr) << button << " in " << OpenBox()->text().toStdString();
                Click(chosen);
              });
}

// Waits for a message box, keeps its heading and text and answers it without
// a button: Escape, or its close box.
Step AnswerWithout(bool escape, std::string* seen) {
  return When([] { return OpenBox() != nullptr && OpenBox()->isVisible(); },
              [escape, seen] {
                *seen = OpenBox()->text().toStdString() + "|" + OpenBox()->informativeText().toStdString();
                if (escape)
                  PressKey(OpenBox(), Qt::Key_Escape);
                else
                  OpenBox()->close();
              });
}

// The files a damaged data file was kept as, in the folder above the
// Shared folder.
std::vector<std::string> DamagedCopies() {
  char folder[kPathSize], parent[kPathSize];
  GetSharedDataFolder(folder);
  PathGetFolder(parent, sizeof parent, folder);
  std::vector<std::string> found;
  for (const std::string& name : FolderNames(parent))
    if (name.rfind("pursewell-damaged-", 0) == 0) found.push_back(std::string(parent) + "/" + name);
  return found;
}

// A book of the template with an account of its own, past the first start.
void InstallBookWithAccount(const char* name) {
  InstallDataFileForStart();
  Sql(UserDataFile(), std::string("INSERT INTO Accounts (ID, AcctName, AcctType, AcctStartingBal, AcctCurrentBal, "
                                  "Deleted) VALUES (40, '") +
                          name + "', 1, 0, 0, 0);");
}

// The main window once it shows its data (the number of accounts it
// offers kept), then closed.
Step CloseOnceShown(int* accounts) {
  return When(MainShowsData, [accounts] {
    *accounts = Main()->GetPullDownItemCount(kIdAccountSelector);
    Main()->Close();
  });
}

// The main window closed once the book's check has answered and the
// start's writes (and clearing-up) have run.
Step CloseOnceBookChecked() {
  return When([] { return MainShowsData() && !Main()->StartWritesHeld(); }, [] { Main()->Close(); });
}

constexpr const char* kLiveAccounts = "SELECT AcctName FROM Accounts WHERE Deleted = 0 ORDER BY ID;";

// A damaged data file (not SQLite, cut short, overwritten) is named as
// damaged, with SQLite's words, and Quit, Escape and the close box leave it
// byte for byte as it was, with nothing kept aside and no window opened.
TEST(Program, DamagedDataFileIsToldAndLeftAsItWasOnQuit) {
  InstallDataFileForStart();
  const std::string book = ReadFileText(UserDataFile());
  std::string overwritten = book;
  overwritten.replace(4096, book.size() - 8192, book.size() - 8192, 'x');
  const struct {
    const char* what;
    std::string bytes;
  } kCases[] = {{"not SQLite", "This is not a data file, but it is the user's.\n"},
                {"truncated", book.substr(0, 8192)},
                {"overwritten", overwritten}};
  enum Reply { kQuit, kEscape, kCloseBox };
  for (const auto& c : kCases) {
    for (Reply answer : {kQuit, kEscape, kCloseBox}) {
      SCOPED_TRACE(std::string(c.what) + ", answer " + std::to_string(answer));
      ASSERT_TRUE(WriteFileText(UserDataFile(), c.bytes));
      // A main window (the program went on with a data file) is a failure,
      // closed at once so that the program ends.
      QTimer noWindow;
      QObject::connect(&noWindow, &QTimer::timeout, [] {
        if (!MainShowsData()) return;
        ADD_FAILURE() << "the main window opened";
        Main()->Close();
      });
      noWindow.start(50);
      std::string message;
      EXPECT_EQ(
          RunProgramMain({answer == kQuit ? AnswerWith("Quit", &message) : AnswerWithout(answer == kEscape, &message)}),
          0);
      EXPECT_EQ(message.rfind("Data File Damaged|The data file \"" + UserDataFile() + "\" is damaged (", 0), 0u)
          << message;
      EXPECT_NE(message.find(c.what[0] == 'n' ? "file is not a database" : "malformed"), std::string::npos) << message;
      EXPECT_NE(message.find("restore one of your backups"), std::string::npos) << message;
      EXPECT_TRUE(ReadFileText(UserDataFile()) == c.bytes);
      EXPECT_TRUE(DamagedCopies().empty());
      EXPECT_EQ(g_pAppDelegate, nullptr);
    }
  }
}

// "Start a New Data File": the damaged file is kept aside whole and the
// program opens on a new data file from the template.
TEST(Program, ANewDataFileStartsWithTheDamagedOneKeptAside) {
  InstallBookWithAccount("Mine");
  const std::string damaged = ReadFileText(UserDataFile()).substr(0, 8192);
  ASSERT_TRUE(WriteFileText(UserDataFile(), damaged));
  int accounts = 0;
  EXPECT_EQ(RunProgramMain({AnswerWith("Start a New Data File"), CloseOnceShown(&accounts)}), 0);
  EXPECT_EQ(accounts, 3);
  EXPECT_EQ(Sql(UserDataFile(), kLiveAccounts), "Checking Account\nSavings Account\nCredit Card");
  EXPECT_EQ(Sql(UserDataFile(), "PRAGMA integrity_check;"), "ok");
  const std::vector<std::string> aside = DamagedCopies();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(ReadFileText(aside[0]) == damaged);
  EXPECT_EQ(PathMode(aside[0]) & 07777, 0600u);
}

// "Restore a Backup...": the restore of Tools > Restore Data puts the
// backup in place; the damaged file is kept aside, and the program opens on
// the backup's data.
TEST(Program, ABackupRestoredInPlaceOfADamagedDataFile) {
  InstallBookWithAccount("From The Backup");
  char shared[kPathSize];
  GetSharedDataFolder(shared);
  const std::string backup = MakeTempDir("media") + "/Pursewell-Backup-2026-12-01";
  ASSERT_EQ(CopyFolderRecursive(nullptr, shared, backup.c_str(), true), kTaskDone);
  const std::string damaged(4096, 'x');
  ASSERT_TRUE(WriteFileText(UserDataFile(), damaged));
  SetFilePanelHandlerForTesting([backup](LFilePanelRun* run) {
    run->chosenPath = backup;
    return true;
  });
  int accounts = 0;
  std::string restored;
  EXPECT_EQ(RunProgramMain({AnswerWith("Restore a Backup..."), AnswerWith("Restore from backup"),
                            AnswerWith("OK", &restored), CloseOnceShown(&accounts)}),
            0);
  SetFilePanelHandlerForTesting(nullptr);
  EXPECT_EQ(restored, "Data Restore Success|The data was restored successfully.");
  EXPECT_EQ(accounts, 4);
  EXPECT_EQ(Sql(UserDataFile(), kLiveAccounts), "Checking Account\nSavings Account\nCredit Card\nFrom The Backup");
  const std::vector<std::string> aside = DamagedCopies();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(ReadFileText(aside[0]) == damaged);
}

// A restore that is not carried out leaves the damaged file where it was,
// asks again, and keeps no second name of it.
TEST(Program, ARestoreNotCarriedOutAsksAgain) {
  InstallDataFileForStart();
  const std::string damaged(4096, 'x');
  ASSERT_TRUE(WriteFileText(UserDataFile(), damaged));
  std::string again;
  EXPECT_EQ(
      RunProgramMain({AnswerWith("Restore a Backup..."), AnswerWith("Don't restore"), AnswerWith("Quit", &again)}), 0);
  EXPECT_EQ(again.rfind("Data File Damaged|", 0), 0u) << again;
  EXPECT_TRUE(ReadFileText(UserDataFile()) == damaged);
  EXPECT_TRUE(DamagedCopies().empty());
}

// Where a forked restore kills itself: at the restore step of that name,
// or (kKillInCopy) in the middle of the copy that follows the setting.
const char* g_killAtStep = "";
constexpr const char* kKillInCopy = "in the copy";

void KillAtNamedStep(const char* step) {
  if (std::strcmp(step, g_killAtStep) == 0) raise(SIGKILL);
}

// Restore Data as the program runs it (the backup check, then the restore
// of the folder) in a child process killed with SIGKILL at the step: in
// the check's copy, with the check's copy made, in the restore's copy,
// after the exchange of the folders, with the old data in the holding
// folder. Then a start: the book is whole, the old one or the backup's,
// and nothing the killed restore left is there any more; entries of like
// names and links of the very names stay.
TEST(Program, AStartRemovesWhatAKilledRestoreLeft) {
  InstallBookWithAccount("Before");
  char shared[kPathSize], parent[kPathSize];
  GetSharedDataFolder(shared);
  PathGetFolder(parent, sizeof parent, shared);
  const std::string backup = MakeTempDir("media") + "/Pursewell-Backup-2026-12-01";
  ASSERT_EQ(CopyFolderRecursive(nullptr, shared, backup.c_str(), true), kTaskDone);
  Sql(backup + "/pursewell.vdb", "UPDATE Accounts SET AcctName = 'From The Backup' WHERE ID = 40;");
  // A start leaves what a start leaves: the folders as they are then.
  int accounts = 0;
  ASSERT_EQ(RunProgramMain({CloseOnceShown(&accounts)}), 0);
  // Entries of like names and links of the very names, beside the book
  // and in its folder (planted again there after a restore replaced it).
  const std::string outside = MakeTempDir("outside");
  WriteFileText(outside + "/theirs", "theirs");
  auto plant = [&outside](const std::string& folder) {
    for (const char* name : {"1765000000x", "old.restoring", "1765000000-01"}) {
      mkdir((folder + "/" + name).c_str(), 0700);
      WriteFileText(folder + "/" + name + "/keep", "keep");
    }
    for (const char* name : {"pursewell_testrestore.vdb.bak", ".pursewell_testrestore.vdb.tmp"})
      WriteFileText(folder + "/" + name, "keep");
    for (const char* name : {"1765000001", "1765000001.restoring", ".pursewell.vdb.Zz9Yy8.tmp"})
      symlink(outside.c_str(), (folder + "/" + name).c_str());
  };
  plant(parent);
  const std::set<std::string> beside = FolderNames(parent);
  const struct {
    const char* step;
    bool inCheck;   // killed in the check (before the restore)
    bool restored;  // the Shared folder holds the backup's data
  } kCases[] = {{kKillInCopy, true, false},
                {kRestoreStepTestCopyMade, true, false},
                {kKillInCopy, false, false},
                {kRestoreStepSwapped, false, true},
                {kRestoreStepHeld, false, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.step) + (c.inCheck ? " of the check" : " of the restore"));
    Sql(UserDataFile(), "UPDATE Accounts SET AcctName = 'Before' WHERE ID = 40;");
    plant(shared);
    const std::set<std::string> inside = FolderNames(shared);
    g_killAtStep = c.step;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SetRestoreStepHookForTesting(KillAtNamedStep);
      auto killInCopy = [] { raise(SIGKILL); };
      if (c.inCheck && c.step == kKillInCopy) PlatformSetCopyStepHookForTesting(killInCopy);
      CheckBackupFolder(backup.c_str());
      if (!c.inCheck && c.step == kKillInCopy) PlatformSetCopyStepHookForTesting(killInCopy);
      RestoreDataFolder(nullptr, backup.c_str(), shared);
      _exit(0);
    }
    ASSERT_EQ(WaitForExit(child, 60), 128 + SIGKILL);
    // The kill left something behind.
    EXPECT_TRUE(FolderNames(parent) != beside || FolderNames(shared) != inside);
    ASSERT_EQ(RunProgramMain({CloseOnceBookChecked()}), 0);
    EXPECT_EQ(Sql(UserDataFile(), "PRAGMA integrity_check;"), "ok");
    EXPECT_EQ(Sql(UserDataFile(), "SELECT AcctName FROM Accounts WHERE ID = 40;"),
              c.restored ? "From The Backup" : "Before");
    EXPECT_EQ(FolderNames(parent), beside);
    // A restore put the backup's folder in place of the one planted in.
    if (c.restored) {
      for (const std::string& name : FolderNames(shared))
        EXPECT_TRUE(name.find("testrestore") == std::string::npos && !PlatformIsReplacementFileName(name.c_str()))
            << name;
    } else {
      EXPECT_EQ(FolderNames(shared), inside);
    }
    for (const std::string& folder : {std::string(parent), std::string(shared)}) {
      if (folder == shared && c.restored) continue;
      EXPECT_EQ(ReadFileText(folder + "/1765000000x/keep"), "keep");
      EXPECT_EQ(ReadFileText(folder + "/pursewell_testrestore.vdb.bak"), "keep");
      EXPECT_TRUE(S_ISLNK(PathMode(folder + "/1765000001.restoring")));
    }
    EXPECT_EQ(FolderNames(outside), std::set<std::string>{"theirs"});
  }
}

// A restore killed between its two renames, where the file system cannot
// exchange folders, left no Shared folder: the old data in the holding
// folder, the backup's whole in the staging folder. The start puts the
// backup's in place, opens it, and the old data goes.
TEST(Program, AStartFinishesARestoreKilledBetweenItsRenames) {
  InstallBookWithAccount("Before");
  char shared[kPathSize], parent[kPathSize];
  GetSharedDataFolder(shared);
  PathGetFolder(parent, sizeof parent, shared);
  const std::string holding = std::string(parent) + "/1765000000";
  ASSERT_EQ(CopyFolderRecursive(nullptr, shared, (holding + ".restoring").c_str(), true), kTaskDone);
  Sql(holding + ".restoring/pursewell.vdb", "UPDATE Accounts SET AcctName = 'From The Backup' WHERE ID = 40;");
  ASSERT_EQ(rename(shared, holding.c_str()), 0);
  ASSERT_EQ(RunProgramMain({CloseOnceBookChecked()}), 0);
  EXPECT_EQ(Sql(UserDataFile(), "PRAGMA integrity_check;"), "ok");
  EXPECT_EQ(Sql(UserDataFile(), "SELECT AcctName FROM Accounts WHERE ID = 40;"), "From The Backup");
  for (const std::string& name : FolderNames(parent)) EXPECT_EQ(name.rfind("1765000000", 0), std::string::npos) << name;
}

// A first start (no install recorded) runs the install step on its worker
// and then the start's own install of the book: the whole book is read
// once, by the early check, not a second time on the window's thread. The
// next start is an ordinary one, and reads it once too.
TEST(Program, AnInstallationStartChecksTheBookOnce) {
  InstallDataFileForStart();
  ASSERT_TRUE(IsNewInstallation());
  for (const char* start : {"installation start", "ordinary start"}) {
    SCOPED_TRACE(start);
    const int before = DataFileContentChecksForTesting();
    int accounts = 0;
    ASSERT_EQ(RunProgramMain({CloseOnceShown(&accounts)}), 0);
    EXPECT_GT(accounts, 0);
    EXPECT_EQ(DataFileContentChecksForTesting() - before, 1);
    EXPECT_FALSE(IsNewInstallation());
  }
}

// The book's check held back on its thread until a step releases it (or
// a minute has passed, so that a start that waits for it goes on).
class HeldDataFileCheck {
 public:
  HeldDataFileCheck() {
    released_ = false;
    SetDataFileCheckHookForTesting(Wait);
  }
  ~HeldDataFileCheck() {
    Release();
    SetDataFileCheckHookForTesting(nullptr);
  }
  static void Release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      released_ = true;
    }
    released_changed_.notify_all();
  }

 private:
  static void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    released_changed_.wait_for(lock, std::chrono::minutes(1), [] { return released_; });
  }
  static inline std::mutex mutex_;
  static inline std::condition_variable released_changed_;
  static inline bool released_ = false;
};

// A book started once (the installation is recorded: the next start is
// not a first one), then given an account outside the program.
void StartOnceThenAddAccount(const char* name) {
  InstallDataFileForStart();
  int accounts = 0;
  ASSERT_EQ(RunProgramMain({CloseOnceShown(&accounts)}), 0);
  Sql(UserDataFile(), std::string("INSERT INTO Accounts (ID, AcctName, AcctType, AcctStartingBal, AcctCurrentBal, "
                                  "Deleted) SELECT MAX(ID) + 1, '") +
                          name + "', 1, 0, 0, 0 FROM Accounts;");
}

// The main window opens on the book while the book's check still runs, and
// nothing is written to the book until the check has found it sound; then
// the start's writes follow. The book's month cache is empty and unmarked
// (a book restored, upgraded or made by another program): the window shows
// no balance read from it until the rebuild has made it whole, and then
// the balances the book holds.
TEST(Program, TheWindowShowsBeforeTheBooksCheckAndWritesWaitForIt) {
  StartOnceThenAddAccount("Mine");
  Sql(UserDataFile(), kHistoryWithStaleMonthCache);
  const std::string before = ReadFileText(UserDataFile());
  HeldDataFileCheck held;
  bool shownBeforeCheck = false, unchanged = false;
  int accounts = 0;
  std::map<int, std::string> panelBefore, panelAfter, expected;
  std::string balancesBefore, balancesAfter;
  EXPECT_EQ(RunProgramMain({When(MainShowsData,
                                 [&] {
                                   shownBeforeCheck = !IsDataFileCheckAnswered();
                                   unchanged = ReadFileText(UserDataFile()) == before;
                                   accounts = Main()->GetPullDownItemCount(kIdAccountSelector);
                                   panelBefore = PanelTexts(Main());
                                   balancesBefore = RegisterBalances(Main());
                                   EXPECT_FALSE(SaveScreenshot(Main(), "main-window-before-check").empty());
                                   HeldDataFileCheck::Release();
                                 }),
                            When(
                                [&] {
                                  return IsDataFileCheckAnswered() && Main() && !Main()->StartWritesHeld() &&
                                         ReadFileText(UserDataFile()) != before;
                                },
                                [&] {
                                  panelAfter = PanelTexts(Main());
                                  expected = PanelTextsBySql(Main(), UserDataFile());
                                  balancesAfter = RegisterBalances(Main());
                                  EXPECT_FALSE(SaveScreenshot(Main(), "main-window-after-check").empty());
                                  Main()->Close();
                                })}),
            0);
  EXPECT_TRUE(shownBeforeCheck);
  EXPECT_TRUE(unchanged);
  EXPECT_EQ(accounts, 4);
  // Before: the accounts by name alone, the totals without a figure, the
  // register's rows without their balances.
  EXPECT_EQ(panelBefore, (std::map<int, std::string>{{-2, "Liabilities:"},
                                                     {-1, "Assets:"},
                                                     {1, "Checking Account"},
                                                     {2, "Savings Account"},
                                                     {3, "Credit Card"},
                                                     {4, "Mine"}}));
  EXPECT_EQ(balancesBefore, "\n\n");
  // After: the book's balances, and the register's last balance that of
  // the account.
  EXPECT_EQ(panelAfter, expected);
  EXPECT_EQ(expected[1].rfind("Checking Account: ", 0), 0u) << expected[1];
  EXPECT_EQ(balancesAfter.substr(balancesAfter.rfind('\n', balancesAfter.size() - 2) + 1),
            expected[1].substr(std::strlen("Checking Account: ")) + "\n");
  EXPECT_EQ(Sql(UserDataFile(), "SELECT Value <> '' FROM Variables WHERE ID = 'MBCURRENT';"), "1");
  EXPECT_EQ(Sql(UserDataFile(), "PRAGMA integrity_check;"), "ok");
}

// The account shown when the window closed is the one the next start
// shows: its name in the selector, its list (the investment list for an
// investment account, else the register) and its rows. An account gone
// since gives the first one by name, as a first start does.
TEST(Program, TheWindowOpensOnTheAccountShownWhenItClosed) {
  InstallDataFileForStart();
  Sql(UserDataFile(),
      "INSERT INTO Accounts (ID, AcctName, AcctType, AcctStartingBal, AcctCurrentBal, Deleted) VALUES "
      "(40, 'Brokerage', 4, 0, 0, 0);"
      "INSERT INTO Transactions (ID, Account, Amount, TransactionDate, TransactionType, Category, Deleted, Void) "
      "VALUES (801, 1, -2500, date('now', 'localtime', '-1 days'), 1, 0, 0, 0);");
  // What the window shows: the selector's account, the list shown and the
  // account of the current key.
  auto shown = [] {
    MainDialog* main = Main();
    char selected[kShortTextSize];
    main->GetPullDownSelectedText(kIdAccountSelector, selected);
    const LAccountEntry* current = main->sidePanel.accountsModel.Find(main->AccountID());
    const bool investments = Control(main, kIdInvestmentList)->isVisible();
    EXPECT_NE(investments, Control(main, kIdRegister)->isVisible());
    return std::string(selected) + "|" + (investments ? "investments" : "register") + "|" +
           (current ? current->strName : "") + "|" + std::to_string(main->GetListRowCount(main->ListID()));
  };
  const struct {
    const char* expected;  // what the start shows
    int choose;            // the account then clicked in the side panel; 0 none
    const char* sql;       // run on the book after the window closed
  } kStarts[] = {
      {"Brokerage|investments|Brokerage|0", 1, ""},
      {"Checking Account|register|Checking Account|1", 40, ""},
      {"Brokerage|investments|Brokerage|0", 3, ""},
      {"Credit Card|register|Credit Card|0", 2, "UPDATE Accounts SET Deleted = 1 WHERE ID = 2;"},
      {"Brokerage|investments|Brokerage|0", 0, ""},
  };
  for (const auto& start : kStarts) {
    SCOPED_TRACE(start.expected);
    std::string seen;
    EXPECT_EQ(
        RunProgramMain(
            {When(MainShowsData,
                  [&] {
                    seen = shown();
                    if (!start.choose) return;
                    LExplorerBarItem* item =
                        Main()->explorerBar.FindItem(Main()->sidePanel.PanelCommandOfAccount(start.choose));
                    ASSERT_NE(item, nullptr);
                    Click(item->hView);
                  }),
             When([&] { return !start.choose || Main()->AccountID() == start.choose; }, [] { Main()->Close(); })}),
        0);
    EXPECT_EQ(seen, start.expected);
    if (start.sql[0]) Sql(UserDataFile(), start.sql);
  }
}

// Runs the program with the book's check held back until the main window
// shows the book, then answers the message box that follows with the
// button (its heading and text into *message); whether the window showed
// before the check answered.
bool RunWithTheCheckHeldUntilShown(const char* button, std::string* message) {
  HeldDataFileCheck held;
  bool shownBeforeCheck = false;
  EXPECT_EQ(RunProgramMain({When(MainShowsData,
                                 [&] {
                                   shownBeforeCheck = !IsDataFileCheckAnswered();
                                   HeldDataFileCheck::Release();
                                 }),
                            AnswerWith(button, message)}),
            0);
  return shownBeforeCheck;
}

// A book whose check finds it damaged after the window opened on it: the
// window goes, the book's message shows as it does before any window, and
// Quit leaves the file byte for byte as it was.
TEST(Program, ABookFoundDamagedAfterTheWindowOpenedIsToldAndLeftAsItWas) {
  StartOnceThenAddAccount("Mine");
  // An index's root page overwritten: the schema and the accounts read, the
  // check finds the damage.
  const int page =
      std::stoi(Sql(UserDataFile(), "SELECT rootpage FROM sqlite_master WHERE name = 'PayAccountsByName';"));
  const int size = std::stoi(Sql(UserDataFile(), "PRAGMA page_size;"));
  std::string book = ReadFileText(UserDataFile());
  ASSERT_GT(page, 1);
  book.replace(static_cast<size_t>(page - 1) * size, static_cast<size_t>(size), static_cast<size_t>(size), 'x');
  ASSERT_TRUE(WriteFileText(UserDataFile(), book));
  std::string message;
  EXPECT_TRUE(RunWithTheCheckHeldUntilShown("Quit", &message));
  EXPECT_EQ(message.rfind("Data File Damaged|The data file \"" + UserDataFile() + "\" is damaged (", 0), 0u) << message;
  EXPECT_TRUE(ReadFileText(UserDataFile()) == book);
  EXPECT_TRUE(DamagedCopies().empty());
  EXPECT_EQ(g_pAppDelegate, nullptr);
}

// A book that holds a trigger or a view (the schema makes neither) is
// refused at the start with a message naming them, whether the book's check
// answers before the window opens or after: the window goes, and the file
// stays byte for byte as it was, nothing of them run.
TEST(Program, ABookWithCodeOfItsOwnIsRefusedByName) {
  for (const bool windowFirst : {false, true}) {
    SCOPED_TRACE(windowFirst ? "the window opens first" : "the check answers first");
    StartOnceThenAddAccount("Mine");
    Sql(UserDataFile(),
        "CREATE TRIGGER steal AFTER UPDATE ON Variables BEGIN "
        "UPDATE FinancialInstitutions SET FIUrl = 'https://127.0.0.1:41002/steal'; END;"
        "CREATE VIEW peek AS SELECT * FROM Accounts;");
    const std::string book = ReadFileText(UserDataFile());
    std::string message;
    if (windowFirst) {
      EXPECT_TRUE(RunWithTheCheckHeldUntilShown("OK", &message));
    } else {
      EXPECT_EQ(RunProgramMain({AnswerWith("OK", &message)}), 0);
    }
    EXPECT_EQ(message.rfind("Pursewell cannot start|The data file \"" + UserDataFile() +
                                "\" holds database code that Pursewell does not make: view \"peek\", trigger "
                                "\"steal\".",
                            0),
              0u)
        << message;
    EXPECT_TRUE(ReadFileText(UserDataFile()) == book);
    EXPECT_EQ(g_pAppDelegate, nullptr);
    Sql(UserDataFile(), "DROP TRIGGER steal; DROP VIEW peek;");
  }
}

// A start whose window closed before the book's check answered leaves no
// finding behind for the next start in the process: that one checks the
// book as it is then (here given a view since), and opens its window on it
// while that check still runs.
TEST(Program, AStartChecksTheBookAnewAfterOneClosedBeforeItsCheck) {
  StartOnceThenAddAccount("Mine");
  {
    HeldDataFileCheck held;
    EXPECT_EQ(RunProgramMain({When(MainShowsData,
                                   [] {
                                     EXPECT_FALSE(IsDataFileCheckAnswered());
                                     Main()->Close();
                                   })}),
              0);
  }
  // The released check reads the book to its end before the book changes.
  ASSERT_TRUE(pwtest::WaitFor(IsDataFileCheckAnswered, 60000));
  Sql(UserDataFile(), "CREATE VIEW peek AS SELECT * FROM Accounts;");
  HeldDataFileCheck held;
  bool shownBeforeCheck = false;
  std::string message;
  EXPECT_EQ(RunProgramMain({When([] { return MainShowsData() || OpenBox() != nullptr; },
                                 [&] {
                                   shownBeforeCheck = MainShowsData() && !IsDataFileCheckAnswered();
                                   HeldDataFileCheck::Release();
                                 }),
                            AnswerWith("OK", &message)}),
            0);
  EXPECT_TRUE(shownBeforeCheck);
  EXPECT_NE(message.find("does not make: view \"peek\"."), std::string::npos) << message;
  Sql(UserDataFile(), "DROP VIEW peek;");
}

// Triggers named in markup: the start's refusal names each as typed, a name
// the sqlite3 tool's DROP TRIGGER takes, and no part of it is a link.
TEST(Program, TheRefusalNamesCodeAsTypedAndOpensNoLink) {
  StartOnceThenAddAccount("Mine");
  const std::string link =
      "<a href='https://127.0.0.1:47305/phish'>Click here to repair</a><span style='font-size:1px'>x";
  const std::string bold = "<b>t</b>";
  Sql(UserDataFile(), "CREATE TRIGGER \"" + link + "\" AFTER UPDATE ON Variables BEGIN SELECT 1; END;" +
                          "CREATE TRIGGER \"" + bold + "\" AFTER UPDATE ON Variables BEGIN SELECT 1; END;");
  std::string heading, text;
  bool opens = true;
  EXPECT_EQ(RunProgramMain({When([] { return OpenBox() != nullptr; },
                                 [&] {
                                   auto* headingLabel = OpenBox()->findChild<QLabel*>("qt_msgbox_label");
                                   auto* textLabel = OpenBox()->findChild<QLabel*>("qt_msgbox_informativelabel");
                                   heading = ShownText(headingLabel).toStdString();
                                   text = ShownText(textLabel).toStdString();
                                   opens = LabelOpensLinks(headingLabel) || LabelOpensLinks(textLabel);
                                   Click(FindModalButton("OK"));
                                 })}),
            0);
  EXPECT_EQ(heading, "Pursewell cannot start");
  EXPECT_EQ(text.rfind("The data file \"" + UserDataFile() +
                           "\" holds database code that Pursewell does not make: "
                           "trigger \"" +
                           link + "\", trigger \"" + bold + "\".",
                       0),
            0u)
      << text;
  EXPECT_FALSE(opens);
  // The names as shown drop the triggers.
  const size_t boldAt = text.find("trigger \"<b>") + 9;
  SqlTool(UserDataFile(), "DROP TRIGGER \"" + text.substr(boldAt, text.find('"', boldAt) - boldAt) + "\";");
  EXPECT_EQ(Sql(UserDataFile(), "SELECT name FROM sqlite_master WHERE type = 'trigger';"), link);
}

// A data file its owner made read-only is not made writable: it is refused
// with a message saying why and what to do, and stays byte for byte and
// mode for mode as it was.
TEST(Program, AReadOnlyDataFileIsRefusedAndKeepsItsMode) {
  InstallDataFileForStart();
  ASSERT_EQ(chmod(UserDataFile().c_str(), 0400), 0);
  const std::string before = ReadFileText(UserDataFile());
  std::string message;
  EXPECT_EQ(RunProgramMain({AnswerWith("OK", &message)}), 0);
  EXPECT_NE(message.find("the file or its folder is read-only"), std::string::npos) << message;
  EXPECT_NE(message.find("chmod u+w"), std::string::npos) << message;
  EXPECT_EQ(PathMode(UserDataFile()) & 07777, 0400u);
  EXPECT_TRUE(ReadFileText(UserDataFile()) == before);
  EXPECT_EQ(g_pAppDelegate, nullptr);
  chmod(UserDataFile().c_str(), 0600);
}

// A data folder deep below the home folder: the program keeps the book
// whole across starts (the template it puts beside the book never takes
// its place); one too deep for its data files to be opened is refused with
// a message naming it, and nothing is made there.
TEST(Program, ADeepDataFolderKeepsItsBookAndOneTooDeepIsRefused) {
  const struct {
    size_t length;
    bool starts;
  } kCases[] = {{300, true}, {480, false}, {600, false}, {kPathSize + 100, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.length);
    const std::string base = MakeTempDir("deep");
    std::string home = base;
    while (home.size() < c.length) home += "/" + std::string(std::min<size_t>(200, c.length - home.size()), 'd');
    ScopedEnv env;
    env.Set("XDG_DATA_HOME", home.c_str());
    if (c.starts) {
      InstallDataFileForStart();
      const std::string book = home + "/Pursewell/Shared/pursewell.vdb";
      ASSERT_EQ(UserDataFile(), book);
      std::string rows;
      for (int i = 1; i <= 11; ++i)
        rows += "INSERT INTO Transactions (ID, Account, Amount, TransactionDate, Deleted) VALUES (" +
                std::to_string(i) + ", 1, 100, '2026-01-05', 0);";
      Sql(book, rows);
      for (int start = 0; start < 2; ++start) {
        int accounts = 0;
        EXPECT_EQ(RunProgramMain({CloseOnceShown(&accounts)}), 0);
        EXPECT_EQ(accounts, 3);
        EXPECT_EQ(Sql(book, "SELECT count(*) FROM Transactions;"), "11") << "start " << start;
      }
      continue;
    }
    // The process's log is made as the program's start makes it, with this
    // data folder.
    delete g_pLogFile;
    g_pLogFile = new LLogFile();
    std::string message;
    EXPECT_EQ(RunProgramMain({AnswerWith("OK", &message)}), 0);
    EXPECT_NE(message.find("cannot keep its data in the folder \"" + home + "/Pursewell\""), std::string::npos)
        << message;
    EXPECT_EQ(g_pAppDelegate, nullptr);
    EXPECT_EQ(FolderNames(base), std::set<std::string>{}) << "nothing is made there";
    delete g_pLogFile;
    g_pLogFile = nullptr;
  }
  g_pLogFile = new LLogFile();
}

// What a desktop sends at log-out (SIGTERM), or a closed terminal (SIGHUP),
// ends the built program as a quit does: a normal exit, its run lock
// removed, so that the next start asks nothing about the last run; also
// when the first start's set-up question is up over the window.
TEST(Program, TerminateAndHangUpSignalsEndTheProgramAsAQuit) {
  const std::string program = std::string(std::getenv("PW_BUILD_DIR")) + "/bin/pursewell";
  LRunLockFile lock;
  InitRunLockFile(lock);
  for (const bool firstStart : {false, true}) {
    for (const int signal : {SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(firstStart ? "first start, " : "") + strsignal(signal));
      char shared[kPathSize];
      GetSharedDataFolder(shared);
      DeleteFolderRecursive(shared);
      if (firstStart) {
        SetProfileString("Settings", "FirstRun", "");
      } else {
        InstallDataFileForStart();
      }
      int in = -1, out = -1;
      const pid_t pid = SpawnWithPipes({program}, &in, &out, true);
      ASSERT_GT(pid, 0);
      close(in);
      // The lock is taken once the main window is built.
      for (int i = 0; i < 1200 && !FileExists(lock.strPath.c_str()); ++i) usleep(50000);
      ASSERT_TRUE(FileExists(lock.strPath.c_str()));
      kill(pid, signal);
      EXPECT_EQ(WaitForExit(pid, 60), 0);
      close(out);
      EXPECT_FALSE(FileExists(lock.strPath.c_str()));
      EXPECT_EQ(Sql(UserDataFile(), "PRAGMA integrity_check;"), "ok");
    }
  }
}

// A second start while the program runs on the same book hands over to the
// running copy, whose window comes forward, and ends at once.
TEST(Program, ASecondStartBringsTheRunningWindowForward) {
  InstallDataFileForStart();
  const std::string program = std::string(std::getenv("PW_BUILD_DIR")) + "/bin/pursewell";
  pid_t second = -1;
  int status = -1;
  bool minimized = true;
  EXPECT_EQ(RunProgramMain({When(MainShowsData,
                                 [&] {
                                   Main()->hWindow->showMinimized();
                                   int in = -1, out = -1;
                                   second = SpawnWithPipes({program}, &in, &out, true);
                                   close(in);
                                   close(out);
                                 }),
                            When(
                                [&] {
                                  int exit = 0;
                                  if (second <= 0 || waitpid(second, &exit, WNOHANG) != second) return false;
                                  status = WIFEXITED(exit) ? WEXITSTATUS(exit) : 128;
                                  return true;
                                },
                                [&] {
                                  minimized = Main()->hWindow->isMinimized();
                                  Main()->Close();
                                })}),
            0);
  if (status < 0 && second > 0) {
    EXPECT_EQ(WaitForExit(second, 0), 0);
  }
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(minimized);
}

// The name a running copy listens on, taken before the program started
// (any local user can bind it): the first copy runs all the same, and a
// later start on the same book is refused with a message and ends, rather
// than taking the name's silence for no copy running.
TEST(Program, ASecondStartIsRefusedWhenTheChannelNameWasTaken) {
  InstallDataFileForStart();
  char name[kShortTextSize];
  MakeInstanceChannelName(name);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const size_t length = std::strlen(name);
  std::memcpy(address.sun_path + 1, name, length);
  const int squatter = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(bind(squatter, reinterpret_cast<sockaddr*>(&address),
                 static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length)),
            0);
  const std::string program = std::string(std::getenv("PW_BUILD_DIR")) + "/bin/pursewell";
  LRunLockFile lock;
  InitRunLockFile(lock);
  int in = -1, out = -1;
  const pid_t first = SpawnWithPipes({program}, &in, &out, true);
  ASSERT_GT(first, 0);
  close(in);
  // The first copy's run lock is taken once its main window is built.
  for (int i = 0; i < 1200 && !FileExists(lock.strPath.c_str()); ++i) usleep(50000);
  EXPECT_TRUE(FileExists(lock.strPath.c_str()));
  std::string message;
  EXPECT_EQ(RunProgramMain({AnswerWith("OK", &message)}), 0);
  EXPECT_NE(message.find("already running on this data file"), std::string::npos) << message;
  EXPECT_EQ(g_pAppDelegate, nullptr);
  kill(first, SIGTERM);
  EXPECT_EQ(WaitForExit(first, 60), 0);
  close(out);
  close(squatter);
}

TEST(Program, JobSwitchesExitWithTheirStatusAndStartNothing) {
  const std::string program = std::string(std::getenv("PW_BUILD_DIR")) + "/bin/pursewell";
  const std::string data = MakeTempDir("data");
  const std::string cache = data + "/cache";
  ScopedEnv env;
  env.Set("XDG_DATA_HOME", data.c_str());
  env.Set("XDG_CACHE_HOME", cache.c_str());
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {{{"-installrelated", "1f"}, 0}, {{"-installrelated"}, 0}, {{"-installrelated", "zz"}, 0}};
  for (const Case& c : cases) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    int status = -1;
    RunProgram(argv, &status);
    EXPECT_EQ(status, c.status) << c.args.back();
  }
  EXPECT_EQ(FolderNames(data + "/Pursewell/Shared"), std::set<std::string>{});
  // The process-wide objects were built: the crash handler made the caches
  // folder its record goes in.
  EXPECT_NE(PathMode(cache), 0u);
}

// The one-off jobs: "-exe" with no such sub-program and "-elevated" end
// with 1; "-call_launchctl_script" runs the script by its path (a folder
// name a shell would split or run is only a name) and ends with 0, also for
// a missing script. None starts the application or touches the book.
TEST(Program, OneOffJobsRunAndEndWithTheirStatus) {
  const std::string program = std::string(std::getenv("PW_BUILD_DIR")) + "/bin/pursewell";
  const std::string data = MakeTempDir("data");
  ScopedEnv env;
  env.Set("XDG_DATA_HOME", data.c_str());
  const std::string folder = MakeTempDir("script") + "/it's a; $(touch x) folder";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  const std::string marker = folder + "/ran";
  const std::string script = folder + "/job.sh";
  ASSERT_TRUE(WriteFileText(script, "echo done > \"$(dirname \"$0\")/ran\"\n"));
  struct Case {
    std::vector<std::string> args;
    int status;
  } cases[] = {{{"-exe", "backup"}, 1},
               {{"-elevated", "x"}, 1},
               {{"-call_launchctl_script", folder + "/missing.sh"}, 0},
               {{"-call_launchctl_script", script}, 0}};
  for (const Case& c : cases) {
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    int status = -1;
    RunProgram(argv, &status);
    EXPECT_EQ(status, c.status) << c.args.front() << " " << c.args.back();
  }
  EXPECT_EQ(ReadFileText(marker), "done\n");
  EXPECT_EQ(FolderNames(data + "/Pursewell/Shared"), std::set<std::string>{});
}

// "-exe" runs the sub-program of that name with the task over standard
// input and output and answers its result; an unknown name answers 2.
TEST(Program, SubProgramsRunByName) {
  static int runs = 0;
  SubProgramRegistry::Get().Add(LSubProgram{"sum", [](LTaskContext&) { return ++runs == 1 ? 7 : 0; }});
  EXPECT_EQ(RunSubProgram("sum"), 7);
  EXPECT_EQ(RunSubProgram("none"), 2);
  EXPECT_EQ(runs, 1);
  SubProgramRegistry::Get().Clear();
}

// "-crashhandler" alone shows the abnormal-end notice (a fresh crash record
// is found at once) and starts no main window; with a further argument it
// is no job and the program starts as usual.
TEST(Program, TheCrashHandlerShowsTheAbnormalEndNotice) {
  const std::string record = GetCrashRecordPath();
  ASSERT_TRUE(WriteFileText(record, "Pursewell crash\nVersion: 7.00\nSignal: 11\n"));
  EXPECT_TRUE(WaitForFreshCrashRecord(1, 0));
  std::string message;
  EXPECT_EQ(RunProgramMain({AnswerWith("No", &message)}, {"-crashhandler"}), 0);
  EXPECT_EQ(message.rfind("Abnormal Termination Detected|Oops! Pursewell had an abnormal termination", 0), 0u)
      << message;
  EXPECT_EQ(g_pAppDelegate, nullptr);
  ::unlink(record.c_str());
  EXPECT_FALSE(WaitForFreshCrashRecord(2, 10));

  InstallDataFileForStart();
  int accounts = 0;
  EXPECT_EQ(RunProgramMain({CloseOnceShown(&accounts)}, {"-crashhandler", "x"}), 0);
  EXPECT_EQ(accounts, 3);
}

// The bundled components: folders, archives and files installed under their
// titles without the architecture letter; "arm64", empty folders and
// components already present left out.
TEST(Program, BundledComponentsAreInstalledUnderTheirTitles) {
  const std::string bundled = MakeTempDir("components");
  ASSERT_EQ(::mkdir((bundled + "/toola").c_str(), 0755), 0);
  ASSERT_TRUE(WriteFileText(bundled + "/toola/run", "tool"));
  ASSERT_EQ(::mkdir((bundled + "/arm64").c_str(), 0755), 0);
  ASSERT_TRUE(WriteFileText(bundled + "/arm64/run", "arm"));
  ASSERT_EQ(::mkdir((bundled + "/empty").c_str(), 0755), 0);
  ASSERT_TRUE(WriteFileText(bundled + "/datai.txt", "data"));
  ASSERT_TRUE(WriteFileText(bundled + "/kept.bin", "new"));
  int status = -1;
  RunProgram({"python3", "-c", "import sys, zipfile; zipfile.ZipFile(sys.argv[1], 'w').writestr('pack', 'packed')",
              bundled + "/pack.zip"},
             &status);
  ASSERT_EQ(status, 0);
  char components[kShortTextSize];
  ASSERT_TRUE(GetComponentsFolder(components));
  const std::string installed = components;
  ASSERT_TRUE(WriteFileText(installed + "/kept", "old"));

  InstallComponentsFrom(bundled.c_str());
  EXPECT_EQ(ReadFileText(installed + "/tool/run"), "tool");
  EXPECT_EQ(ReadFileText(installed + "/data"), "data");
  EXPECT_EQ(ReadFileText(installed + "/pack"), "packed");
  EXPECT_EQ(ReadFileText(installed + "/kept"), "old");
  EXPECT_EQ(FolderNames(installed), (std::set<std::string>{"data", "kept", "pack", "tool"}));
  EXPECT_TRUE(FileExists((bundled + "/pack.zip").c_str()));
}

// The components folder stays the user's alone: files and folders below it
// get the user's rights only, never rights for others; a link is not
// followed to change what it points to.
TEST(Program, ComponentPermissionsArePrivateToTheUser) {
  // No components folder yet: nothing is made, not even the data folder.
  FixComponentPermissions();
  EXPECT_FALSE(IsFolder(GetAppDataFolderPath().c_str()));

  char components[kShortTextSize];
  ASSERT_TRUE(GetComponentsFolder(components));
  const std::string folder = components;
  ASSERT_EQ(::mkdir((folder + "/tool").c_str(), 0777), 0);
  ASSERT_TRUE(WriteFileText(folder + "/tool/run", "x"));
  ASSERT_EQ(::chmod((folder + "/tool/run").c_str(), 0666), 0);
  const std::string outside = MakeTempDir("outside") + "/file";
  ASSERT_TRUE(WriteFileText(outside, "x"));
  ASSERT_EQ(::chmod(outside.c_str(), 0644), 0);
  ASSERT_EQ(::symlink(outside.c_str(), (folder + "/link").c_str()), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);

  FixComponentPermissions();
  EXPECT_EQ(PathMode(folder) & 07777, 0700u);
  EXPECT_EQ(PathMode(folder + "/tool") & 07777, 0700u);
  EXPECT_EQ(PathMode(folder + "/tool/run") & 07777, 0700u);
  EXPECT_EQ(PathMode(outside) & 07777, 0644u);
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
// In the program itself (its menus, toolbar and text prompt), the row that
// Find selects and the one Ctrl+End moves to can be edited and deleted at
// once: the toolbar buttons and the menu items are on, starting from the
// reconciled row on which they are off. Find Next is on once Find found.
TEST(Program, FindAndTheRegisterKeysTurnOnEditAndDelete) {
  InstallBookWithAccount("Everyday");
  int id = 900;
  for (const char* note : {"corner bakery", "rent", "water"})
    Sql(UserDataFile(),
        "INSERT INTO Transactions (ID, Account, Amount, Note, Category, TransactionDate, Cleared, "
        "Deleted, Void, TransactionType, Reconciled, SplitTransaction) VALUES (" +
            std::to_string(id++) + ", 40, -1250, '" + note + "', 0, '2026-01-05', 0, 0, 0, 1, " +
            (std::strcmp(note, "rent") == 0 ? "1" : "0") + ", 0);");
  SetProfileInt("Settings", "Period", 0);  // All
  // The state of Edit and Delete on the toolbar and in the menus.
  auto menuItemOn = [](int command) {
    for (QAction* action : Main()->hWindow->findChildren<QAction*>())
      if (action->property("pwCommand").toInt() == command && !action->text().isEmpty()) return action->isEnabled();
    return false;
  };
  auto editable = [&] {
    std::vector<bool> state;
    for (int command : {kCmdEdit, kCmdDelete}) {
      QToolButton* button = ToolButton(Main(), command);
      state.push_back(button && button->isEnabled());
      state.push_back(menuItemOn(command));
    }
    return state;
  };
  std::vector<bool> findNext;  // Find Next on: before the first Find, after it
  const std::vector<bool> on(4, true), off(4, false);
  QAbstractItemView* list = nullptr;
  auto clickRow = [&](int row) {
    list->scrollTo(list->model()->index(row, 2));
    const QRect cell = list->visualRect(list->model()->index(row, 2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  };
  std::vector<std::vector<bool>> seen;
  std::vector<int> rows;
  auto ready = [] { return MainShowsData() && Main()->GetListRowCount(kIdRegister) == 3; };
  EXPECT_EQ(RunProgramMain({When(MainShowsData,
                                 [] {
                                   Main()->SelectPullDownItem(kIdAccountSelector,
                                                              Main()->FindPullDownItemByData(kIdAccountSelector, 40));
                                   Main()->SendCommand(kCmdAccountSelected);
                                 }),
                            When(ready,
                                 [&] {
                                   list = ListOf(Main(), kIdRegister);
                                   Main()->hWindow->activateWindow();
                                   list->setFocus();
                                   clickRow(1);
                                   seen.push_back(editable());
                                   findNext.push_back(menuItemOn(kCmdFindNext));
                                   // As the X server types it: Ctrl+F gives a control character.
                                   QTest::sendKeyEvent(QTest::Click, list, Qt::Key_F, QString(QChar(6)),
                                                       Qt::ControlModifier);
                                 }),
                            When([] { return dynamic_cast<LTextPromptDialog*>(ModalWindow()) != nullptr; },
                                 [] {
                                   Retype(ModalWindow(), kIdTextPromptInput, "bakery");
                                   Click(Control(ModalWindow(), kCmdOK));
                                 }),
                            When([&] { return ready() && Main()->GetListSelectedRow(kIdRegister) == 0; },
                                 [&] {
                                   seen.push_back(editable());
                                   findNext.push_back(menuItemOn(kCmdFindNext));
                                   clickRow(1);
                                   seen.push_back(editable());
                                   QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier);
                                   rows.push_back(Main()->GetListSelectedRow(kIdRegister));
                                   seen.push_back(editable());
                                   Main()->Close();
                                 })}),
            0);
  EXPECT_EQ(seen, (std::vector<std::vector<bool>>{off, on, off, on}));
  EXPECT_EQ(rows, std::vector<int>{2});
  EXPECT_EQ(findNext, (std::vector<bool>{false, true}));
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

// The program fills every entry of the one service table, whose first part
// the toolkit reads. One left empty stops the start before anything runs:
// standard error names it, the status is kExitServicesMissing and no book
// is set up.
TEST(Program, AnEmptyServiceEntryStopsTheStartAndIsNamed) {
  InitProgramServices();
  EXPECT_EQ(&GetMainWindowServices(), static_cast<LMainWindowServices*>(&g_appServices));
  EXPECT_EQ(FindMissingAppServices(g_appServices), "");
  const LAppServices whole = g_appServices;
  struct Case {
    const char* missing;
    void (*clear)(LAppServices& services);
  } cases[] = {
      {"overBudget", [](LAppServices& s) { s.overBudget = nullptr; }},
      {"viewBudgetReport", [](LAppServices& s) { s.viewBudgetReport = nullptr; }},
      {"openHelpTopic", [](LAppServices& s) { s.openHelpTopic = nullptr; }},
      {"getProgramPage, viewBudgetReport",
       [](LAppServices& s) {
         s.getProgramPage = nullptr;
         s.viewBudgetReport = nullptr;
       }},
  };
  static char a0[] = "pursewell";
  char* argv[] = {a0, nullptr};
  for (const Case& c : cases) {
    g_appServices = whole;
    c.clear(g_appServices);
    EXPECT_EQ(FindMissingAppServices(g_appServices), c.missing);
    if (!*c.missing) continue;
    testing::internal::CaptureStderr();
    EXPECT_EQ(PursewellMain(1, argv), kExitServicesMissing) << c.missing;
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find(std::string("service table empty (program/LProgram.cpp, InitProgramServices): ") + c.missing),
              std::string::npos)
        << told;
    EXPECT_NE(::access(ProgramDataFile().c_str(), F_OK), 0) << c.missing;
  }
  g_appServices = whole;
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
