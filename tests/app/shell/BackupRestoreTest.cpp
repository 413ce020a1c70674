// The Back Up Data dialog and the main window's Back Up Data and Restore
// Data commands, run in the test home on the user data file installed from
// the template.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/reports/LReportReader.h"
#include "app/settings/LPasswordDialogs.h"
#include "app/shell/LAppDelegate.h"
#include "app/shell/LBackupDialog.h"
#include "app/shell/MainDialog.h"
#include "app/shell/MainDialogData.h"
#include "datastore/LAppTable.h"
#include "datastore/LBackup.h"
#include "datastore/LRecord.h"
#include "datastore/LSQLDatabase.h"
#include "foundation/LDateTime.h"
#include "foundation/LFile.h"
#include "foundation/LPreferences.h"
#include "tests/app/shell/DataCommandsTest.h"
#include "tests/app/shell/PanelFigures.h"
#include "tests/support/FullDisk.h"
#include "tests/support/GuiTest.h"
#include "testsupport/TestHome.h"
#include "toolkit/LFilePanels.h"
#include "toolkit/cocoa/LCocoaDialogServices.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"
#include "toolkit/cocoa/LMacWindowManager.h"

namespace pwtest {
namespace {

std::string Today() {
  char date[kShortTextSize];
  FormatDate(time(nullptr), date);
  return date;
}

// The data file as the sqlite3 tool dumps it, less the month cache's mark:
// the mark follows the file's change counter, which the program's own
// writes move, and is no part of the book.
std::string BookWithoutCacheMark(const std::string& file = UserDataFile()) {
  std::string dump = Sql(".dump", file);
  const std::string mark = "INSERT INTO Variables VALUES('MBCURRENT'";
  const size_t at = dump.find(mark);
  if (at != std::string::npos) dump.erase(at, dump.find('\n', at) + 1 - at);
  return dump;
}

// Back Up Data over the main window with the dialog's OK: the message the
// backup ends with (its picture saved under the name, when given). A
// refused backup keeps the dialog open, which is then cancelled.
std::string BackUpData(MainDialog* main, bool refused, const char* screenshot = nullptr) {
  std::string body;
  std::vector<Step> steps = {When([] { return dynamic_cast<LBackupOptionsDialog*>(ModalWindow()) != nullptr; },
                                  [] { Click(Control(ModalWindow(), kCmdOK)); }),
                             When([] { return OpenBox() != nullptr; },
                                  [screenshot] {
                                    if (screenshot) {
                                      EXPECT_FALSE(SaveWidgetScreenshot(OpenBox(), screenshot).empty());
                                    }
                                  }),
                             Answer("Backup", "OK", &body)};
  if (refused)
    steps.push_back(When([] { return dynamic_cast<LBackupOptionsDialog*>(ModalWindow()) != nullptr; },
                         [] { Click(Control(ModalWindow(), kCmdCancel)); }));
  EXPECT_TRUE(RunModalWith(
      [&] {
        main->OnBackUpData();
        return true;
      },
      steps));
  return body;
}

TEST(BackupDialog, StartsFromThePreferencesAndEnablesTheChosenSide) {
  SetProfileString("Backup", "Option", "2");
  SetProfileString("Backup", "Drive", "/media/stick");
  SetProfileString("Backup", "NetworkFolder", "/srv/backups");
  LBackupOptionsDialog dialog("/nowhere");
  LDialogGenData data;
  data.Init("Back Up Data", 640, 287, BackupOptionsLayout, true);
  EXPECT_FALSE(RunModalWith(
      [&] { return dialog.DoModalFromGenData(nullptr, &data); },
      {WhenModal(&dialog,
                 [&] {
                   EXPECT_TRUE(dialog.GetCheck(kIdBackupToDrive));
                   EXPECT_FALSE(dialog.GetCheck(kIdBackupToNetwork));
                   EXPECT_EQ(ControlAs<QLineEdit>(&dialog, kIdBackupDrive)->text().toStdString(), "/media/stick");
                   EXPECT_TRUE(Control(&dialog, kIdBackupDrive)->isEnabled());
                   EXPECT_TRUE(Control(&dialog, kIdBackupSelectDrive)->isEnabled());
                   EXPECT_FALSE(Control(&dialog, kIdBackupNetworkFolder)->isEnabled());
                   EXPECT_FALSE(Control(&dialog, kIdBackupSelectFolder)->isEnabled());
                   EXPECT_EQ(ControlAs<QAbstractButton>(&dialog, kCmdOK)->text().toStdString(), "Back Up");
                   EXPECT_FALSE(SaveScreenshot(&dialog, "backup-options").empty());
                   Click(Control(&dialog, kIdBackupToNetwork));
                 }),
       Do([&] {
         EXPECT_TRUE(Control(&dialog, kIdBackupSelectFolder)->isEnabled());
         EXPECT_FALSE(Control(&dialog, kIdBackupDrive)->isEnabled());
         Click(Control(&dialog, kCmdCancel));
       })}));
}

TEST(BackupDialog, DefaultFolderIsTheRemovableMediaFolderOrHome) {
  char folder[kShortTextSize];
  GetDefaultBackupFolder(folder);
  const char* user = getenv("LOGNAME") ? getenv("LOGNAME") : getenv("USER");
  std::string media = std::string("/media/") + (user ? user : "");
  struct stat st;
  if (user && stat(media.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    EXPECT_EQ(folder, media);
  } else {
    EXPECT_STREQ(folder, getenv("HOME"));
  }
}

// An empty destination and one that cannot be written keep the dialog open
// with the bubble tips; the folder button fills the input from the panel.
TEST(BackupDialog, RefusesEmptyAndUnwritableDestinations) {
  const std::string unwritable = geteuid() == 0 ? "/sys" : MakeTempDir("ro");
  chmod(unwritable.c_str(), geteuid() == 0 ? 0555 : 0500);
  FolderAnswers panels({unwritable});
  LBackupOptionsDialog dialog(MakeTempDir("src").c_str());
  LDialogGenData data;
  data.Init("Back Up Data", 640, 287, BackupOptionsLayout, true);
  SetProfileString("Backup", "Option", "0");
  const auto before = FolderNames(unwritable);
  EXPECT_FALSE(RunModalWith(
      [&] { return dialog.DoModalFromGenData(nullptr, &data); },
      {WhenModal(&dialog,
                 [&] {
                   ControlAs<QLineEdit>(&dialog, kIdBackupNetworkFolder)->clear();
                   TypeText(Control(&dialog, kIdBackupNetworkFolder), "   ");
                   Click(Control(&dialog, kCmdOK));
                 }),
       Do([&] {
         EXPECT_EQ(BubbleText(&dialog), "Please select the folder you want to back up to.");
         Click(Control(&dialog, kIdBackupSelectFolder));
       }),
       Do([&] {
         EXPECT_EQ(ControlAs<QLineEdit>(&dialog, kIdBackupNetworkFolder)->text().toStdString(), unwritable);
         Click(Control(&dialog, kCmdOK));
       }),
       Do([&] {
         EXPECT_EQ(BubbleText(&dialog), "Cannot write to the destination folder. Please check you have write access.");
         EXPECT_FALSE(SaveScreenshot(&dialog, "backup-options-unwritable").empty());
         Click(Control(&dialog, kCmdCancel));
       })}));
  ASSERT_EQ(panels.shown.size(), 1u);
  EXPECT_EQ(panels.shown[0].title, "Select Backup Folder");
  EXPECT_TRUE(panels.shown[0].canCreateFolders);
  EXPECT_EQ(FolderNames(unwritable), before);
  char stored[kShortTextSize];
  GetCurrentUserProfileString("Backup", "NetworkFolder", "", stored);
  EXPECT_EQ(stored, unwritable);
}

// Back Up Data writes the dated folder with a consistent copy of the open
// data file, stores the time of the backup and says so, naming the folder.
TEST_F(DataCommands, BackUpDataMakesTheDatedFolderAndRecordsTheTime) {
  const std::string media = MakeTempDir("media");
  SetProfileString("Backup", "NetworkFolder", media.c_str());
  SetProfileString("Setting", "LastBackup", "12");
  const time_t start = time(nullptr);
  const std::string body = BackUpData(main.get(), false);
  const std::string folder = media + "/Pursewell-Backup-" + Today();
  // The message names the folder it wrote; the copy is found by that name.
  const std::string head = "The data was backed up successfully.\n\nThe backup is in the folder \"";
  ASSERT_EQ(body.substr(0, head.size()), head) << body;
  ASSERT_EQ(body.substr(body.size() - 2), "\".") << body;
  const std::string named = body.substr(head.size(), body.size() - head.size() - 2);
  EXPECT_EQ(named, folder);
  EXPECT_EQ(Sql(".dump", named + "/pursewell.vdb"), Sql(".dump"));
  EXPECT_EQ(Sql("PRAGMA integrity_check;", named + "/pursewell.vdb"), "ok");
  EXPECT_EQ(PathMode(folder) & 07777, 0700u);
  EXPECT_EQ(PathMode(folder + "/pursewell.vdb") & 07777, 0600u);
  EXPECT_GE(GetProfileInt64("Setting", "LastBackup", 0), start);
}

// In a destination others can write, another user's link under the dated
// folder's name is not followed: Back Up Data names it, writes nothing
// through it, keeps the dialog open and records no backup.
TEST_F(DataCommands, BackUpDataRefusesALinkPlantedAsTheDatedFolder) {
  const std::string media = MakeTempDir("media");
  chmod(media.c_str(), 0777);
  const std::string theirs = MakeTempDir("theirs");
  const std::string folder = media + "/Pursewell-Backup-" + Today();
  ASSERT_EQ(symlink(theirs.c_str(), folder.c_str()), 0);
  SetProfileString("Backup", "NetworkFolder", media.c_str());
  SetProfileString("Setting", "LastBackup", "12");
  const std::string body = BackUpData(main.get(), true, "backup-refuses-a-link");
  EXPECT_EQ(body, "\"" + folder +
                      "\" is not a folder of your own: it is a link, or it belongs to another user. Pursewell has "
                      "written nothing there. Please choose another folder to back up to, or remove that one.");
  EXPECT_TRUE(FolderNames(theirs).empty());
  EXPECT_EQ(FolderNames(media), std::set<std::string>{"Pursewell-Backup-" + Today()});
  EXPECT_EQ(GetProfileInt64("Setting", "LastBackup", 0), 12);
}

// A backup that cannot copy everything says so, keeps the dialog open, and
// leaves the last-backup time alone.
TEST_F(DataCommands, IncompleteBackupIsReportedNotRecorded) {
  const std::string media = MakeTempDir("media");
  SetProfileString("Backup", "NetworkFolder", media.c_str());
  SetProfileString("Setting", "LastBackup", "12");
  mkfifo((SharedFolder() + "/pipe").c_str(), 0600);
  const std::string body = BackUpData(main.get(), true);
  EXPECT_NE(body.find("1 item(s) could not be copied"), std::string::npos) << body;
  EXPECT_EQ(GetProfileInt64("Setting", "LastBackup", 0), 12);
  unlink((SharedFolder() + "/pipe").c_str());
}

// The destination's disk is full: the message says so, and no backup is
// recorded.
TEST_F(DataCommands, ABackupOntoAFullDiskSaysSo) {
  const std::string media = MakeTempDir("media");
  SetProfileString("Backup", "NetworkFolder", media.c_str());
  SetProfileString("Setting", "LastBackup", "12");
  std::string body;
  {
    FullDisk disk;
    FullDisk::left = 0;
    body = BackUpData(main.get(), true, "backup-disk-full");
    FullDisk::left = -1;
  }
  EXPECT_EQ(body.rfind("The backup is incomplete: the disk is full, so ", 0), 0u) << body;
  EXPECT_NE(body.find("could not be copied to \"" + media + "/Pursewell-Backup-" + Today() + "\"."), std::string::npos)
      << body;
  EXPECT_EQ(GetProfileInt64("Setting", "LastBackup", 0), 12);
}

// Figures that read nothing: a reading that only opens the report windows'
// connection (or takes the one kept) and keeps it for the next reading.
class NoFigures : public LReportFigures {
 public:
  bool Read(LAppSQLDatabase*) override { return true; }
};

// One report reading of the main window's book, to its end; how many
// connections the readings have opened so far.
int ReadReportOnce(MainDialog* main) {
  LString path;
  EXPECT_TRUE(main->profile.pStore->GetPathForReaders(path));
  LReportReader reader([] {});
  reader.StartReading(path.c_str(), std::make_unique<NoFigures>());
  EXPECT_TRUE(reader.WaitUntilEnded(5000));
  return ReportConnectionsOpenedForTesting();
}

// How many files of the name the process keeps open (by whatever path)
// that were deleted or replaced since they were opened.
int OpenReplacedFiles(const std::string& name) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (!error && target.ends_with("/" + name + " (deleted)")) ++count;
  }
  return count;
}

// Backup, then a change, then Restore Data: the data file is the backup's
// row for row (its month cache marked current), the database is open
// again, no test copy is left.
TEST_F(DataCommands, RestoreDataBringsBackTheBackupRowForRow) {
  const std::string media = MakeTempDir("media");
  const std::string backup = media + "/Pursewell-Backup-2026-12-01";
  SetProfileString("Backup", "Option", "0");
  SetProfileString("Backup", "NetworkFolder", media.c_str());
  ASSERT_EQ(CopyFolderRecursive(nullptr, SharedFolder().c_str(), backup.c_str(), true), kTaskDone);
  const std::string saved = BookWithoutCacheMark(backup + "/pursewell.vdb");
  ASSERT_TRUE(main->profile.pStore->Exec("UPDATE Accounts SET Deleted = 1 WHERE ID = 2"));
  ASSERT_TRUE(
      main->profile.pStore->Exec("INSERT INTO Accounts (ID, AcctName, AcctType, Deleted) VALUES (30, 'Card', 2, 0)"));
  const std::string empty = MakeTempDir("empty");
  FolderAnswers panels({empty, backup});
  // The report windows keep their connection from one reading to the next.
  const int opened = ReadReportOnce(main.get());
  EXPECT_EQ(ReadReportOnce(main.get()), opened);
  std::string body;
  EXPECT_TRUE(RunModalWith(
      [&] {
        main->OnRestoreData();
        return true;
      },
      {Answer("Confirm Restore", "Restore from backup"), Answer("Error Restoring Data", "Pick Folder"),
       Answer("Data Restore Success", "OK", &body)}));
  EXPECT_EQ(body, "The data was restored successfully.");
  ASSERT_EQ(panels.shown.size(), 2u);
  EXPECT_EQ(panels.shown[0].title, "Restore Folder Name");
  // The panel opens where the backups go, then where the user last looked.
  EXPECT_EQ(panels.shown[0].startFolder, media);
  EXPECT_EQ(panels.shown[1].startFolder, empty);
  EXPECT_TRUE(main->IsDataFileOpen());
  // That connection was closed with the book's, before the file was
  // replaced: nothing holds the replaced file, and the next reading opens
  // a new one.
  EXPECT_EQ(OpenReplacedFiles("pursewell.vdb"), 0);
  EXPECT_EQ(ReadReportOnce(main.get()), opened + 1);
  EXPECT_EQ(BookWithoutCacheMark(), saved);
  EXPECT_EQ(Sql("SELECT Value <> '' FROM Variables WHERE ID = 'MBCURRENT';"), "1");
  int live = 0;
  main->profile.pStore->QueryInt("SELECT COUNT(*) FROM Accounts WHERE Deleted = 0", &live);
  EXPECT_EQ(live, 3);
  for (const std::string& name : FolderNames(SharedFolder()))
    EXPECT_EQ(name.find("testrestore"), std::string::npos) << name;
  char parent[kShortTextSize];
  PathGetFolder(parent, SharedFolder().c_str());
  for (const std::string& name : FolderNames(parent))
    EXPECT_TRUE(name.find_first_not_of("0123456789") != std::string::npos) << "holding folder left: " << name;
}

// A restore whose copy fails puts the old data back, says so, and the
// database opens again on the old data.
TEST_F(DataCommands, FailedRestoreKeepsTheOldData) {
  const std::string backup = MakeTempDir("media") + "/Pursewell-Backup-2026-12-01";
  ASSERT_EQ(CopyFolderRecursive(nullptr, SharedFolder().c_str(), backup.c_str(), true), kTaskDone);
  mkfifo((backup + "/pipe").c_str(), 0600);
  ASSERT_TRUE(main->profile.pStore->Exec("UPDATE Accounts SET AcctName = 'After' WHERE ID = 1"));
  const std::string before = BookWithoutCacheMark();
  FolderAnswers panels({backup});
  std::string body;
  EXPECT_TRUE(RunModalWith(
      [&] {
        main->OnRestoreData();
        return true;
      },
      {Answer("Confirm Restore", "Restore from backup"), Answer("Data Restore Unsuccessful", "OK", &body)}));
  EXPECT_EQ(body, "There was an error when restoring the data.");
  EXPECT_TRUE(main->IsDataFileOpen());
  EXPECT_EQ(BookWithoutCacheMark(), before);
}

// "Don't restore", a cancelled panel and a refused folder answered "No"
// change nothing; a data file locked by another process fails the test
// without being copied.
TEST_F(DataCommands, DeclinedRestoresChangeNothing) {
  const std::string before = Sql(".dump");
  EXPECT_TRUE(RunModalWith(
      [&] {
        main->OnRestoreData();
        return true;
      },
      {Answer("Confirm Restore", "Don't restore")}));
  {
    FolderAnswers panels({""});
    EXPECT_TRUE(RunModalWith(
        [&] {
          main->OnRestoreData();
          return true;
        },
        {Answer("Confirm Restore", "Restore from backup")}));
  }
  const std::string backup = MakeTempDir("locked");
  ASSERT_EQ(CopyFolderRecursive(nullptr, SharedFolder().c_str(), backup.c_str(), true), kTaskDone);
  LockHolder holder(backup + "/pursewell.vdb", LOCK_EX);
  ASSERT_TRUE(holder.Locked());
  EXPECT_FALSE(CheckBackupFolder(backup.c_str()));
  {
    FolderAnswers panels({backup});
    EXPECT_TRUE(RunModalWith(
        [&] {
          main->OnRestoreData();
          return true;
        },
        {Answer("Confirm Restore", "Restore from backup"), Answer("Error Restoring Data", "No")}));
  }
  EXPECT_TRUE(main->IsDataFileOpen());
  EXPECT_EQ(Sql(".dump"), before);
  for (const std::string& name : FolderNames(SharedFolder()))
    EXPECT_EQ(name.find("testrestore"), std::string::npos) << name;
}

// A folder the restore refuses is named with the reason: no backup in it
// (say the folder that holds the backups), a data file that another
// program holds, or one that does not open.
TEST_F(DataCommands, ARefusedRestoreFolderSaysWhy) {
  const std::string media = MakeTempDir("media");
  const std::string holder = media + "/Pursewell-Backup-2026-12-01";
  ASSERT_EQ(CopyFolderRecursive(nullptr, SharedFolder().c_str(), holder.c_str(), true), kTaskDone);
  const std::string damaged = MakeTempDir("damaged");
  WriteFileText(damaged + "/pursewell.vdb", "not a database");
  const std::string locked = MakeTempDir("locked");
  ASSERT_EQ(CopyFolderRecursive(nullptr, SharedFolder().c_str(), locked.c_str(), true), kTaskDone);
  LockHolder lock(locked + "/pursewell.vdb", LOCK_EX);
  ASSERT_TRUE(lock.Locked());
  const std::string more = " Would you like to pick a different folder?";
  const struct {
    std::string folder;
    std::string says;
  } cases[] = {
      {media, "The folder \"" + media +
                  "\" holds no Pursewell backup: there is no data file (pursewell.vdb) in it. "
                  "A backup is the folder named Pursewell-Backup- and the date it was made." +
                  more},
      {damaged, "The data file (pursewell.vdb) in the folder \"" + damaged +
                    "\" is not a Pursewell data file that can be opened; it may be damaged." + more},
      {locked, "The data file (pursewell.vdb) in the folder \"" + locked + "\" is in use by another program." + more},
  };
  const std::string before = Sql(".dump");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    FolderAnswers panels({c.folder});
    std::string body;
    EXPECT_TRUE(RunModalWith(
        [&] {
          main->OnRestoreData();
          return true;
        },
        {Answer("Confirm Restore", "Restore from backup"), Answer("Error Restoring Data", "No", &body)}));
    EXPECT_EQ(body, c.says);
  }
  EXPECT_TRUE(main->IsDataFileOpen());
  EXPECT_EQ(Sql(".dump"), before);
}

// A backup whose book has history over many months and a month cache
// emptied without its mark (a book an earlier version or another program
// wrote), restored over the main window showing all dates.
class RestoredMonthCache : public DataCommands {
 protected:
  void PrepareBook() override { SetProfileInt("Settings", kPeriodPreference, kPeriodAll); }

  // The backup folder of the book with that history, and the statements.
  std::string StaleBackup(const std::string& more) {
    const std::string backup = MakeTempDir("media") + "/Pursewell-Backup-2026-12-01";
    EXPECT_EQ(CopyFolderRecursive(nullptr, SharedFolder().c_str(), backup.c_str(), true), kTaskDone);
    Sql(std::string(kHistoryWithStaleMonthCache) + more, backup + "/pursewell.vdb");
    return backup;
  }

  // Restore Data from the folder, the steps after its success message.
  void Restore(const std::string& backup, std::vector<Step> after) {
    FolderAnswers panels({backup});
    std::vector<Step> steps = {Answer("Confirm Restore", "Restore from backup"), Answer("Data Restore Success", "OK")};
    steps.insert(steps.end(), after.begin(), after.end());
    EXPECT_TRUE(RunModalWith(
        [&] {
          main->OnRestoreData();
          return true;
        },
        steps));
  }

  // The register's last balance, which is the shown account's.
  std::string LastRegisterBalance() {
    const std::string cells = RegisterBalances(main.get());
    return cells.substr(cells.rfind('\n', cells.size() - 2) + 1);
  }

  // The side panel, its totals and the register show the book's balances,
  // and the cache is marked current.
  void ExpectFiguresOfTheBook(const char* screenshot) {
    EXPECT_FALSE(SaveScreenshot(main.get(), screenshot).empty());
    std::map<int, std::string> expected = PanelTextsBySql(main.get(), UserDataFile());
    EXPECT_EQ(PanelTexts(main.get()), expected);
    EXPECT_EQ(expected[1], "Checking Account: -$19,962.34");
    const LAccountEntry* shown = main->sidePanel.accountsModel.Find(main->AccountID());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(LastRegisterBalance(), expected[shown->nKey].substr(shown->strName.size() + 2) + "\n");
    EXPECT_EQ(Sql("SELECT Value <> '' FROM Variables WHERE ID = 'MBCURRENT';"), "1");
    EXPECT_EQ(Sql("SELECT COUNT(*) > 0 FROM MonthlyBalances;"), "1");
  }
};

// The cache is rebuilt right after the restore and every figure is the
// book's; a rebuild that fails is said so and no balance is shown.
TEST_F(RestoredMonthCache, RestoreDataRebuildsItAndShowsTheBooksBalances) {
  Restore(StaleBackup(""), {});
  ExpectFiguresOfTheBook("restore-stale-month-cache");
}

TEST_F(RestoredMonthCache, ARebuildThatFailsIsSaidAndNoBalanceShows) {
  std::string said;
  // One month per account at most: the rebuild's writes fail.
  Restore(StaleBackup("CREATE UNIQUE INDEX OneMonthEach ON MonthlyBalances (Account);"),
          {Answer("Pursewell", "OK", &said)});
  EXPECT_EQ(said, kMonthCacheNotRebuilt);
  EXPECT_FALSE(SaveScreenshot(main.get(), "restore-month-cache-not-rebuilt").empty());
  EXPECT_EQ(
      PanelTexts(main.get()),
      (std::map<int, std::string>{
          {-2, "Liabilities:"}, {-1, "Assets:"}, {1, "Checking Account"}, {2, "Savings Account"}, {3, "Credit Card"}}));
  EXPECT_EQ(RegisterBalances(main.get()).find_first_not_of('\n'), std::string::npos);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM Variables WHERE ID = 'MBCURRENT' AND Value <> '';"), "0");
}

// A protected book's cache is rebuilt after its login, as at the start:
// until then the data commands wait and no balance shows.

TEST_F(RestoredMonthCache, AProtectedBooksIsRebuiltAfterItsLogin) {
  {
    LAppTable misc(main->profile.pStore, "Misc");
    LTransaction options;
    ASSERT_TRUE(misc.table.FindByKey(options, "Options"));
    options.SetEncryptedField("Password", "secret");
    ASSERT_TRUE(options.Save());
  }
  const std::string backup = StaleBackup("");
  int logins = 0;
  bool withheldAtLogin = false;
  FolderAnswers panels({backup});
  EXPECT_TRUE(RunModalWith(
      [&] {
        main->OnRestoreData();
        for (int i = 0; i < 500 && logins == 0; ++i) main->WaitWhileOpen(20);
        return true;
      },
      {Answer("Confirm Restore", "Restore from backup"), Answer("Data Restore Success", "OK"),
       When([] { return dynamic_cast<LLoginDialog*>(ModalWindow()) != nullptr; },
            [&] {
              ++logins;
              withheldAtLogin = main->timers.bLoginPending && !main->balances.bMonthCacheWhole &&
                                Sql("SELECT COUNT(*) FROM MonthlyBalances;") == "0";
              LWindow* login = ModalWindow();
              login->SetControlText(kIdLoginPassword, "secret");
              Click(Control(login, kCmdOK));
            })}));
  EXPECT_EQ(logins, 1);
  EXPECT_TRUE(withheldAtLogin);
  EXPECT_FALSE(main->timers.bLoginPending);
  ExpectFiguresOfTheBook("restore-protected-stale-month-cache");
}

TEST(CheckBackupFolder, NeedsADataFileWithAccountTypes) {
  const std::string folder = MakeTempDir("check");
  EXPECT_FALSE(CheckBackupFolder(folder.c_str()));
  WriteFileText(folder + "/pursewell.vdb", "not a database");
  EXPECT_FALSE(CheckBackupFolder(folder.c_str()));
  Sql("CREATE TABLE AccountTypes (ID INTEGER, AccountTypeName TEXT, Asset INTEGER);", folder + "/empty.vdb");
  rename((folder + "/empty.vdb").c_str(), (folder + "/pursewell.vdb").c_str());
  EXPECT_FALSE(CheckBackupFolder(folder.c_str()));
  Sql("INSERT INTO AccountTypes VALUES (1, 'Bank', 1);", folder + "/pursewell.vdb");
  EXPECT_TRUE(CheckBackupFolder(folder.c_str()));
}

}  // namespace
}  // namespace pwtest
