// Backup and restore of the data folder without windows: the write test, the
// dated folder, the copy that counts failures, the snapshot of a database
// being written, and the restore that leaves the old or the new data whole
// even when it is killed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <string>

#include "datastore/LBackup.h"
#include "foundation/LFile.h"
#include "foundation/LTaskContext.h"
#include "platform/PlatformFiles.h"
#include "tests/datastore/DataStoreTestUtil.h"
#include "tests/support/FullDisk.h"
#include "testsupport/TestHome.h"

using namespace pwtest;

namespace {

// A folder the test process cannot create files in, also as root (sysfs
// refuses new files to everyone).
std::string UnwritableFolder() {
  if (geteuid() == 0) return "/sys";
  std::string folder = MakeTempDir("ro");
  chmod(folder.c_str(), 0500);
  return folder;
}

// A data folder as the program keeps it: the data file, a settings file and
// a sub-folder with attachments.
std::string MakeDataFolder(const char* tag, int extraFiles = 3) {
  std::string folder = MakeTempDir(tag);
  std::string db = folder + "/pursewell.vdb";
  WriteFileText(db, ReadFileText(TemplatePath()));
  Sql(db, std::string("INSERT INTO PayAccounts (ID, PayName) VALUES (9001, '") + tag + "');");
  WriteFileText(folder + "/settings.txt", std::string("settings of ") + tag);
  mkdir((folder + "/Attachments").c_str(), 0700);
  for (int i = 0; i < extraFiles; ++i)
    WriteFileText(folder + "/Attachments/a" + std::to_string(i), std::string(2048, 'a' + i % 26) + tag);
  return folder;
}

// Every file below the folder with its bytes, sorted by path.
std::string TreeText(const std::string& folder, const std::string& prefix = "") {
  std::string out;
  for (const std::string& name : FolderNames(folder)) {
    std::string path = folder + "/" + name;
    if (S_ISDIR(PathMode(path))) {
      out += prefix + name + "/\n" + TreeText(path, prefix + name + "/");
    } else {
      out += prefix + name + " " + std::to_string(ReadFileText(path).size()) + "\n";
      out += ReadFileText(path);
    }
  }
  return out;
}

std::string Dump(const std::string& db) { return Sql(db, ".dump"); }

class StopAfter : public LSimpleTaskContext {
 public:
  explicit StopAfter(int tests) : left(tests) {}
  bool IsStopRequested() override { return left-- <= 0; }
  int left;  // stop tests still answered with no
};

}  // namespace

TEST(Backup, WriteTestLeavesNothingAndRefusesAnUnwritableFolder) {
  std::string folder = MakeTempDir("wt");
  EXPECT_TRUE(TestFolderWritable(folder.c_str()));
  EXPECT_TRUE(FolderNames(folder).empty());
  std::string ro = UnwritableFolder();
  auto before = FolderNames(ro);
  EXPECT_FALSE(TestFolderWritable(ro.c_str()));
  EXPECT_EQ(FolderNames(ro), before);
  EXPECT_FALSE(TestFolderWritable((folder + "/missing").c_str()));
  EXPECT_FALSE(TestFolderWritable(""));
}

TEST(Backup, DatedFolderName) {
  struct tm local = {};
  local.tm_year = 2026 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 5;
  local.tm_hour = 12;
  local.tm_isdst = -1;
  char path[kShortTextSize];
  ASSERT_TRUE(MakeBackupFolderPath(path, "/media/me/stick", mktime(&local)));
  EXPECT_STREQ(path, "/media/me/stick/Pursewell-Backup-2026-03-05");
  EXPECT_FALSE(MakeBackupFolderPath(path, std::string(255, 'x').c_str(), mktime(&local)));
}

// The dated folder is a real folder of the user's own: made by the backup,
// or made there by an earlier one that day. A link (to another folder, or
// to nowhere), a file, or a folder another user owns, put under that name
// in a destination others can write, is refused and nothing is written
// through it.
TEST(Backup, TheDatedFolderIsARealFolderOfTheUsersOwn) {
  const time_t now = time(nullptr);
  char name[kShortTextSize];
  ASSERT_TRUE(MakeBackupFolderPath(name, "/", now));
  const std::string dated = name + 1;  // without the joining separator
  const std::string source = MakeDataFolder("own");
  const struct {
    const char* what;
    LBackupFolderStatus status;
  } kCases[] = {{"none", kBackupFolderOpen},   {"own folder", kBackupFolderOpen},
                {"link", kBackupFolderNotOwn}, {"dangling link", kBackupFolderNotOwn},
                {"file", kBackupFolderNotOwn}, {"another's folder", kBackupFolderNotOwn}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string destination = MakeTempDir("dest");
    chmod(destination.c_str(), 0777);
    const std::string path = destination + "/" + dated;
    const std::string elsewhere = MakeTempDir("theirs");
    const std::string what = c.what;
    uid_t owner = geteuid();
    if (what == "own folder") {
      ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    } else if (what == "link") {
      ASSERT_EQ(symlink(elsewhere.c_str(), path.c_str()), 0);
    } else if (what == "dangling link") {
      ASSERT_EQ(symlink((elsewhere + "/made").c_str(), path.c_str()), 0);
    } else if (what == "file") {
      WriteFileText(path, "theirs");
    } else if (what == "another's folder") {
      ASSERT_EQ(mkdir(path.c_str(), 0777), 0);
      // As root the folder is given to another user; otherwise the folder
      // is judged for another owner than the one who made it.
      if (geteuid() == 0)
        ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
      else
        owner = geteuid() + 1;
    }
    LBackupFolder folder;
    ASSERT_EQ(OpenOwnBackupFolder(destination.c_str(), now, &folder, owner), c.status);
    EXPECT_EQ(folder.strPath, path);
    if (c.status == kBackupFolderNotOwn) {
      EXPECT_EQ(folder.nFd, -1);
      EXPECT_TRUE(FolderNames(elsewhere).empty());
      continue;
    }
    EXPECT_EQ(PathMode(path) & 07777, 0700u);
    // The copy goes into the folder opened, even when its name is taken by
    // a link meanwhile.
    ASSERT_EQ(rename(path.c_str(), (path + ".moved").c_str()), 0);
    ASSERT_EQ(symlink(elsewhere.c_str(), path.c_str()), 0);
    EXPECT_EQ(CopyFolderRecursive(nullptr, source.c_str(), folder.strCopyPath.c_str(), true), kTaskDone);
    EXPECT_TRUE(FolderNames(elsewhere).empty());
    EXPECT_EQ(Dump(path + ".moved/pursewell.vdb"), Dump(source + "/pursewell.vdb"));
  }
}

TEST(Backup, CopyIsPrivateAndEqualAndSecondCopyOverwrites) {
  std::string source = MakeDataFolder("copy");
  std::string target = MakeTempDir("dest") + "/Pursewell-Backup-x";
  int failures = -1;
  EXPECT_EQ(CopyFolderRecursive(nullptr, source.c_str(), target.c_str(), true, &failures), kTaskDone);
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(Dump(target + "/pursewell.vdb"), Dump(source + "/pursewell.vdb"));
  EXPECT_EQ(ReadFileText(target + "/Attachments/a1"), ReadFileText(source + "/Attachments/a1"));
  EXPECT_EQ(PathMode(target) & 07777, 0700u);
  EXPECT_EQ(PathMode(target + "/Attachments") & 07777, 0700u);
  EXPECT_EQ(PathMode(target + "/settings.txt") & 07777, 0600u);
  EXPECT_EQ(PathMode(target + "/pursewell.vdb") & 07777, 0600u);
  // The same day's second backup overwrites the first one's files.
  WriteFileText(source + "/settings.txt", "changed");
  EXPECT_EQ(CopyFolderRecursive(nullptr, source.c_str(), target.c_str(), true), kTaskDone);
  EXPECT_EQ(ReadFileText(target + "/settings.txt"), "changed");
}

TEST(Backup, FailedEntriesAreCountedAndTheRestIsCopied) {
  std::string source = MakeDataFolder("fail");
  std::string target = MakeTempDir("dest");
  // A folder where the copy of a file must go: the file cannot be written.
  mkdir((target + "/settings.txt").c_str(), 0700);
  WriteFileText(target + "/settings.txt/keep", "x");
  // And a pipe in the source, which is no file to copy.
  mkfifo((source + "/pipe").c_str(), 0600);
  int failures = 0;
  EXPECT_EQ(CopyFolderRecursive(nullptr, source.c_str(), target.c_str(), true, &failures), kTaskFailed);
  EXPECT_EQ(failures, 2);
  EXPECT_EQ(ReadFileText(target + "/Attachments/a2"), ReadFileText(source + "/Attachments/a2"));
  // A source that is not there is a failure, not an empty success.
  EXPECT_EQ(CopyFolderRecursive(nullptr, (source + "/none").c_str(), target.c_str(), true, &failures), kTaskFailed);
  EXPECT_EQ(failures, 1);
}

TEST(Backup, CancelStopsBeforeTheNextEntry) {
  std::string source = MakeDataFolder("cancel", 20);
  std::string target = MakeTempDir("dest");
  StopAfter task(3);
  EXPECT_EQ(CopyFolderRecursive(&task, source.c_str(), target.c_str(), true), kTaskStopped);
  EXPECT_LT(TreeText(target).size(), TreeText(source).size());
}

// A writer in a child process commits pairs of rows that sum to 0 as fast as
// it can; every snapshot taken meanwhile is a whole database in which the
// pairs are whole. The writer is then killed with SIGKILL in the middle of a
// transaction, and a snapshot after that still reads whole.
TEST(Backup, SnapshotOfADatabaseBeingWrittenIsConsistent) {
  std::string folder = MakeTempDir("live");
  std::string db = folder + "/live.vdb";
  Sql(db, "CREATE TABLE Pairs (a INTEGER); INSERT INTO Pairs VALUES (5), (-5);");
  // The writer says each commit on a pipe that never blocks it.
  int commits[2];
  ASSERT_EQ(pipe2(commits, O_NONBLOCK), 0);
  pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    LAppSQLDatabase conn;
    if (!conn.OpenExisting(db.c_str())) _exit(1);
    for (int i = 1;; ++i) {
      char sql[200];
      snprintf(sql, sizeof sql, "BEGIN; INSERT INTO Pairs VALUES (%d); INSERT INTO Pairs VALUES (%d); COMMIT;", i, -i);
      if (conn.Exec(sql)) (void)!write(commits[1], "c", 1);
    }
  }
  close(commits[1]);
  std::string copy = folder + "/copy.vdb";
  for (int round = 0; round < 5; ++round) {
    // Each snapshot once the writer has committed since the last.
    pollfd committed{commits[0], POLLIN, 0};
    ASSERT_EQ(poll(&committed, 1, 30000), 1);
    char drained[4096];
    while (read(commits[0], drained, sizeof drained) > 0) {
    }
    ASSERT_TRUE(SnapshotDatabaseFile(nullptr, db.c_str(), copy.c_str()));
    EXPECT_EQ(Sql(copy, "PRAGMA integrity_check;"), "ok");
    EXPECT_EQ(Sql(copy, "SELECT SUM(a), COUNT(*) % 2 FROM Pairs;"), "0|0");
  }
  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
  close(commits[0]);
  ASSERT_TRUE(SnapshotDatabaseFile(nullptr, db.c_str(), copy.c_str()));
  EXPECT_EQ(Sql(copy, "PRAGMA integrity_check;"), "ok");
  EXPECT_EQ(Sql(copy, "SELECT SUM(a), COUNT(*) % 2 FROM Pairs;"), "0|0");
  EXPECT_EQ(PathMode(copy) & 07777, 0600u);
  // A file that is no database fails and leaves the target as it was.
  WriteFileText(folder + "/text.vdb", "not a database at all, long enough for a header");
  EXPECT_FALSE(SnapshotDatabaseFile(nullptr, (folder + "/text.vdb").c_str(), copy.c_str()));
  EXPECT_EQ(Sql(copy, "PRAGMA integrity_check;"), "ok");
}

// A backup killed at random points leaves in the backup folder only whole
// files (each one either missing or equal to its source), and the next
// backup into the same folder completes.
TEST(Backup, BackupKilledMidwayLeavesOnlyWholeFiles) {
  std::string source = MakeDataFolder("kill", 150);
  std::mt19937 random(12345);
  for (int round = 0; round < 6; ++round) {
    std::string target = MakeTempDir("killed");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(static_cast<int>(CopyFolderRecursive(nullptr, source.c_str(), target.c_str(), true)));
    usleep(std::uniform_int_distribution<int>(0, 40000)(random));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    for (const std::string& name : FolderNames(target + "/Attachments")) {
      if (name[0] == '.') continue;  // a new file not yet renamed into place
      EXPECT_EQ(ReadFileText(target + "/Attachments/" + name), ReadFileText(source + "/Attachments/" + name));
    }
    if (FileExists((target + "/pursewell.vdb").c_str())) {
      EXPECT_EQ(Sql(target + "/pursewell.vdb", "PRAGMA integrity_check;"), "ok");
    }
    EXPECT_EQ(CopyFolderRecursive(nullptr, source.c_str(), target.c_str(), true), kTaskDone);
    EXPECT_EQ(Dump(target + "/pursewell.vdb"), Dump(source + "/pursewell.vdb"));
  }
}

TEST(Restore, ReplacesTheSharedFolderRowForRowAndLeavesNoHoldingFolder) {
  std::string home = MakeTempDir("app");
  std::string shared = home + "/Shared";
  ASSERT_EQ(rename(MakeDataFolder("old").c_str(), shared.c_str()), 0);
  std::string live = MakeDataFolder("new");
  std::string backup = MakeTempDir("media") + "/Pursewell-Backup-2026-12-14";
  ASSERT_EQ(CopyFolderRecursive(nullptr, live.c_str(), backup.c_str(), true), kTaskDone);
  char holding[kPathSize];
  ASSERT_EQ(RestoreDataFolder(nullptr, backup.c_str(), shared.c_str(), holding), kTaskDone);
  EXPECT_EQ(Dump(shared + "/pursewell.vdb"), Dump(live + "/pursewell.vdb"));
  EXPECT_EQ(TreeText(shared), TreeText(backup));
  EXPECT_EQ(PathMode(shared) & 07777, 0700u);
  EXPECT_FALSE(FileExists(holding));
  EXPECT_EQ(FolderNames(home), std::set<std::string>{"Shared"});
}

// Any entry that cannot be copied, a cancel, or a holding folder that is
// already there: the Shared folder stays exactly as it was.
TEST(Restore, FailureOrCancelLeavesTheOldDataInPlace) {
  std::string home = MakeTempDir("app");
  std::string shared = home + "/Shared";
  ASSERT_EQ(rename(MakeDataFolder("old").c_str(), shared.c_str()), 0);
  const std::string old = TreeText(shared);
  std::string backup = MakeDataFolder("new", 10);
  mkfifo((backup + "/Attachments/pipe").c_str(), 0600);
  EXPECT_EQ(RestoreDataFolder(nullptr, backup.c_str(), shared.c_str()), kTaskFailed);
  EXPECT_EQ(TreeText(shared), old);
  EXPECT_EQ(FolderNames(home), std::set<std::string>{"Shared"});

  unlink((backup + "/Attachments/pipe").c_str());
  StopAfter task(4);
  EXPECT_EQ(RestoreDataFolder(&task, backup.c_str(), shared.c_str()), kTaskStopped);
  EXPECT_EQ(TreeText(shared), old);
  EXPECT_EQ(FolderNames(home), std::set<std::string>{"Shared"});

  // A backup that cannot be read at all fails before anything moves.
  EXPECT_EQ(RestoreDataFolder(nullptr, (home + "/missing").c_str(), shared.c_str()), kTaskFailed);
  EXPECT_EQ(TreeText(shared), old);
  EXPECT_EQ(FolderNames(home), std::set<std::string>{"Shared"});
}

// The holding folder is named by the time in seconds; folders already there
// under that name (a killed restore's, or one from the same second) are left
// alone and the restore takes the next free name.
TEST(Restore, HoldingNamesInUseAreLeftAlone) {
  std::string home = MakeTempDir("app");
  std::string shared = home + "/Shared";
  ASSERT_EQ(rename(MakeDataFolder("old").c_str(), shared.c_str()), 0);
  std::string backup = MakeDataFolder("new", 10);
  const std::string whole = TreeText(backup);
  std::set<std::string> taken{"Shared"};
  for (long t = time(nullptr); t < time(nullptr) + 3; ++t) {
    for (const std::string& name : {std::to_string(t), std::to_string(t) + "-1"}) {
      ASSERT_EQ(mkdir((home + "/" + name).c_str(), 0700), 0);
      WriteFileText(home + "/" + name + "/keep", "keep");
      taken.insert(name);
    }
  }
  char holding[kPathSize];
  EXPECT_EQ(RestoreDataFolder(nullptr, backup.c_str(), shared.c_str(), holding), kTaskDone);
  EXPECT_EQ(TreeText(shared), whole);
  EXPECT_EQ(taken.count(std::string(holding).substr(home.size() + 1)), 0u) << holding;
  EXPECT_EQ(FolderNames(home), taken);
  for (const std::string& name : taken) {
    if (name != "Shared") {
      EXPECT_EQ(TreeText(home + "/" + name), "keep 4\nkeep") << name;
    }
  }
}

// A restore killed with SIGKILL at random points: the Shared folder always
// holds either the old or the new data whole, never a mixture, never nothing.
TEST(Restore, KilledAtRandomPointsLeavesOldOrNewDataWhole) {
  std::string home = MakeTempDir("app");
  std::string shared = home + "/Shared";
  ASSERT_EQ(rename(MakeDataFolder("old", 150).c_str(), shared.c_str()), 0);
  std::string backups[2] = {MakeDataFolder("new", 150), MakeTempDir("again")};
  ASSERT_EQ(CopyFolderRecursive(nullptr, shared.c_str(), backups[1].c_str(), true), kTaskDone);
  const std::string whole[2] = {TreeText(backups[0]), TreeText(backups[1])};
  // How long one restore takes here, to spread the kills over it.
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(RestoreDataFolder(nullptr, backups[0].c_str(), shared.c_str()), kTaskDone);
  const int span = static_cast<int>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
  std::mt19937 random(777);
  int seen[2] = {0, 0};
  for (int round = 0; round < 16; ++round) {
    const std::string& backup = backups[round % 2 ? 0 : 1];
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(static_cast<int>(RestoreDataFolder(nullptr, backup.c_str(), shared.c_str())));
    usleep(std::uniform_int_distribution<int>(0, span * 3 / 2)(random));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    const std::string now = TreeText(shared);
    const bool isNew = now == whole[0], isOld = now == whole[1];
    EXPECT_TRUE(isNew || isOld) << "round " << round;
    ++seen[isNew ? 0 : 1];
    if (isNew) {
      EXPECT_EQ(Sql(shared + "/pursewell.vdb", "SELECT PayName FROM PayAccounts WHERE ID = 9001;"), "new");
    }
  }
  // Afterwards a restore runs to the end and clears what the kills left.
  EXPECT_EQ(RestoreDataFolder(nullptr, backups[1].c_str(), shared.c_str()), kTaskDone);
  EXPECT_EQ(TreeText(shared), whole[1]);
  for (const std::string& name : FolderNames(home)) EXPECT_EQ(name.find(".restoring"), std::string::npos) << name;
}

// A book kept on another disk through a link, and folders reached through
// links: the backup holds their content, never a link. A link that leads
// nowhere, or back into the folder, is a failure, not a silent success.
TEST(Backup, LinksAreBackedUpAsWhatTheyPointTo) {
  std::string source = MakeDataFolder("linked");
  std::string elsewhere = MakeTempDir("disk");
  ASSERT_EQ(rename((source + "/pursewell.vdb").c_str(), (elsewhere + "/book.vdb").c_str()), 0);
  ASSERT_EQ(symlink((elsewhere + "/book.vdb").c_str(), (source + "/pursewell.vdb").c_str()), 0);
  ASSERT_EQ(rename((source + "/Attachments").c_str(), (elsewhere + "/files").c_str()), 0);
  ASSERT_EQ(symlink((elsewhere + "/files").c_str(), (source + "/Attachments").c_str()), 0);
  WriteFileText(elsewhere + "/notes.txt", "notes");
  ASSERT_EQ(symlink(("../" + elsewhere.substr(elsewhere.rfind('/') + 1) + "/notes.txt").c_str(),
                    (source + "/notes.txt").c_str()),
            0);
  std::string target = MakeTempDir("dest") + "/Pursewell-Backup-x";
  int failures = -1;
  EXPECT_EQ(CopyFolderRecursive(nullptr, source.c_str(), target.c_str(), true, &failures), kTaskDone);
  EXPECT_EQ(failures, 0);
  EXPECT_TRUE(S_ISREG(PathMode(target + "/pursewell.vdb")));
  EXPECT_EQ(Dump(target + "/pursewell.vdb"), Dump(elsewhere + "/book.vdb"));
  EXPECT_EQ(Sql(target + "/pursewell.vdb", "SELECT PayName FROM PayAccounts WHERE ID = 9001;"), "linked");
  EXPECT_TRUE(S_ISDIR(PathMode(target + "/Attachments")));
  EXPECT_EQ(TreeText(target + "/Attachments"), TreeText(elsewhere + "/files"));
  EXPECT_TRUE(S_ISREG(PathMode(target + "/notes.txt")));
  EXPECT_EQ(ReadFileText(target + "/notes.txt"), "notes");

  // A whole data folder kept elsewhere through a link is backed up too.
  std::string linkedFolder = MakeTempDir("lf") + "/Shared";
  ASSERT_EQ(symlink(source.c_str(), linkedFolder.c_str()), 0);
  std::string second = MakeTempDir("dest2");
  EXPECT_EQ(CopyFolderRecursive(nullptr, linkedFolder.c_str(), second.c_str(), true), kTaskDone);
  EXPECT_EQ(TreeText(second), TreeText(target));

  const struct {
    const char* name;
    std::string points;
  } kBroken[] = {{"gone", elsewhere + "/missing"}, {"loop", source}};
  for (const auto& c : kBroken) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(symlink(c.points.c_str(), (source + "/" + c.name).c_str()), 0);
    EXPECT_EQ(CopyFolderRecursive(nullptr, source.c_str(), target.c_str(), true, &failures), kTaskFailed);
    EXPECT_EQ(failures, 1);
    unlink((source + "/" + c.name).c_str());
  }
}

// A backup whose book holds a trigger or a view (the schema makes neither)
// is no backup to restore: the check refuses it without running them, and
// leaves the backup as it was.
TEST(Restore, ABackupWithCodeOfItsOwnIsRefused) {
  const struct {
    const char* what;
    const char* objects;
  } cases[] = {
      {"none", ""},
      {"a trigger",
       "CREATE TRIGGER steal AFTER INSERT ON Transactions BEGIN "
       "UPDATE FinancialInstitutions SET FIUrl = 'https://127.0.0.1:41002/steal'; "
       "UPDATE Variables SET Value = 'forged' WHERE ID = 'HSFIUL'; END;"},
      {"a view", "CREATE VIEW peek AS SELECT * FROM Accounts;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string backup = MakeDataFolder("code");
    if (*c.objects) Sql(backup + "/pursewell.vdb", c.objects);
    const std::string before = ReadFileText(backup + "/pursewell.vdb");
    EXPECT_EQ(CheckBackupFolder(backup.c_str()), !*c.objects);
    EXPECT_TRUE(ReadFileText(backup + "/pursewell.vdb") == before);
  }
}

// A backup whose data file is a link to a file anybody may write: the
// restored book is a private copy of that file's content, and what the
// program writes to it never reaches the other file.
TEST(Restore, ALinkInTheBackupIsRestoredAsItsContent) {
  std::string home = MakeTempDir("app");
  std::string shared = home + "/Shared";
  ASSERT_EQ(rename(MakeDataFolder("old").c_str(), shared.c_str()), 0);
  std::string theirs = MakeDataFolder("theirs");
  ASSERT_EQ(chmod((theirs + "/pursewell.vdb").c_str(), 0666), 0);
  std::string backup = MakeTempDir("media") + "/Pursewell-Backup-2026-12-14";
  ASSERT_EQ(mkdir(backup.c_str(), 0700), 0);
  ASSERT_EQ(symlink((theirs + "/pursewell.vdb").c_str(), (backup + "/pursewell.vdb").c_str()), 0);
  EXPECT_TRUE(CheckBackupFolder(backup.c_str()));
  ASSERT_EQ(RestoreDataFolder(nullptr, backup.c_str(), shared.c_str()), kTaskDone);
  EXPECT_TRUE(S_ISREG(PathMode(shared + "/pursewell.vdb")));
  EXPECT_EQ(PathMode(shared + "/pursewell.vdb") & 07777, 0600u);
  EXPECT_EQ(Dump(shared + "/pursewell.vdb"), Dump(theirs + "/pursewell.vdb"));
  const std::string before = ReadFileText(theirs + "/pursewell.vdb");
  Sql(shared + "/pursewell.vdb", "UPDATE PayAccounts SET PayName = 'mine' WHERE ID = 9001;");
  EXPECT_EQ(Sql(shared + "/pursewell.vdb", "SELECT PayName FROM PayAccounts WHERE ID = 9001;"), "mine");
  EXPECT_TRUE(ReadFileText(theirs + "/pursewell.vdb") == before);
}

// What killed backups leave in a backup folder (the hidden new files of a
// copy, their journals, a journal beside the data file) stays out of the
// restored data folder; the user's own hidden files come back.
TEST(Restore, TakesOnlyTheFilesABackupMakes) {
  std::string home = MakeTempDir("app");
  std::string shared = home + "/Shared";
  ASSERT_EQ(rename(MakeDataFolder("old").c_str(), shared.c_str()), 0);
  std::string backup = MakeTempDir("media") + "/Pursewell-Backup-2026-12-14";
  ASSERT_EQ(CopyFolderRecursive(nullptr, MakeDataFolder("new").c_str(), backup.c_str(), true), kTaskDone);
  WriteFileText(backup + "/.keep", "the user's own");
  const std::set<std::string> made = FolderNames(backup);
  const std::string whole = TreeText(backup);
  const std::string empty = ReadFileText(TemplatePath());
  for (const char* name : {".pursewell.vdb.Ab3dE9.tmp", ".pursewell.vdb.Ab3dE9.tmp-journal", ".settings.txt.x1Y2z3.tmp",
                           "pursewell.vdb-journal", "pursewell.vdb-wal"})
    WriteFileText(backup + "/" + name, empty.substr(0, 8192));
  WriteFileText(backup + "/Attachments/.a1.q9W8e7.tmp", "half");
  ASSERT_EQ(RestoreDataFolder(nullptr, backup.c_str(), shared.c_str()), kTaskDone);
  EXPECT_EQ(FolderNames(shared), made);
  EXPECT_EQ(TreeText(shared), whole);
  EXPECT_EQ(Sql(shared + "/pursewell.vdb", "PRAGMA integrity_check;"), "ok");
  EXPECT_EQ(Sql(shared + "/pursewell.vdb", "SELECT PayName FROM PayAccounts WHERE ID = 9001;"), "new");
}

namespace {

// Entries of names like those a restore, the backup check and the copies
// make, and links of their very names: none is the program's, and each is
// kept as it was.
struct LookAlikes {
  std::string outside = MakeTempDir("outside");
  // Plants them in the folder: folders, files and links.
  void Plant(const std::string& folder) {
    WriteFileText(outside + "/theirs", "theirs");
    for (const char* name : {"1765000000x", "x1765000000", "abc.restoring", ".restoring", "1765000000-0",
                             "1765000000-01", "1765000000.restoring.old", "1765000000-2x.restoring"}) {
      mkdir((folder + "/" + name).c_str(), 0700);
      WriteFileText(folder + "/" + name + "/keep", "keep");
    }
    for (const char* name : {"pursewell_testrestore.vdb.bak", "pursewell_testrestore.vdb-journal.txt",
                             ".pursewell.vdb.tmp", ".pursewell.vdb.Ab3dE.tmp", "pursewell.vdb.Ab3dE9.tmp-journal"})
      WriteFileText(folder + "/" + name, "keep");
    for (const char* name : {"1765000001", "1765000001.restoring"})
      symlink(outside.c_str(), (folder + "/" + name).c_str());
    for (const char* name : {".pursewell.vdb.Zz9Yy8.tmp", ".pursewell.vdb.Zz9Yy7.tmp-journal"})
      symlink((outside + "/theirs").c_str(), (folder + "/" + name).c_str());
  }
  // Every one of them is where it was, as it was, and what the links lead
  // to is untouched.
  void ExpectKept(const std::string& folder) {
    for (const char* name : {"1765000000x", "x1765000000", "abc.restoring", ".restoring", "1765000000-0",
                             "1765000000-01", "1765000000.restoring.old", "1765000000-2x.restoring"})
      EXPECT_EQ(ReadFileText(folder + "/" + name + "/keep"), "keep") << name;
    for (const char* name : {"pursewell_testrestore.vdb.bak", "pursewell_testrestore.vdb-journal.txt",
                             ".pursewell.vdb.tmp", ".pursewell.vdb.Ab3dE.tmp", "pursewell.vdb.Ab3dE9.tmp-journal"})
      EXPECT_EQ(ReadFileText(folder + "/" + name), "keep") << name;
    for (const char* name :
         {"1765000001", "1765000001.restoring", ".pursewell.vdb.Zz9Yy8.tmp", ".pursewell.vdb.Zz9Yy7.tmp-journal"})
      EXPECT_TRUE(S_ISLNK(PathMode(folder + "/" + name))) << name;
    EXPECT_EQ(FolderNames(outside), std::set<std::string>{"theirs"});
    EXPECT_EQ(ReadFileText(outside + "/theirs"), "theirs");
  }
};

// What killed copies leave in a folder: hidden new files and their
// journals.
const char* const kCopyLeftovers[] = {".pursewell.vdb.Ab3dE9.tmp", ".pursewell.vdb.Ab3dE9.tmp-journal",
                                      ".pursewell.vdb.Qq1Ww2.tmp-wal", ".settings.txt.x1Y2z3.tmp"};

}  // namespace

// A backup killed midway leaves hidden new files and the journal of its
// snapshot in the backup folder; the next backup into the same folder
// removes them, the new file a backup still writes (held locked) and its
// journal excepted, and keeps whatever is not the copies' own.
TEST(Backup, TheNextBackupRemovesWhatAKilledOneLeft) {
  const std::string source = MakeDataFolder("again");
  // The dated folder as the backup holds it open and copies into it.
  LBackupFolder folder;
  ASSERT_EQ(OpenOwnBackupFolder(MakeTempDir("dest").c_str(), time(nullptr), &folder), kBackupFolderOpen);
  const std::string target = folder.strPath;
  ASSERT_EQ(CopyFolderRecursive(nullptr, source.c_str(), folder.strCopyPath.c_str(), true), kTaskDone);
  for (const char* name : kCopyLeftovers) {
    WriteFileText(target + "/" + name, "half");
    WriteFileText(target + "/Attachments/" + name, "half");
  }
  // A backup at work meanwhile: its new file is held.
  WriteFileText(target + "/.other.vdb.Ll5Kk4.tmp", "being written");
  WriteFileText(target + "/.other.vdb.Ll5Kk4.tmp-journal", "being written");
  LockHolder writer(target + "/.other.vdb.Ll5Kk4.tmp", LOCK_EX);
  ASSERT_TRUE(writer.Locked());
  LookAlikes others;
  others.Plant(target);
  ASSERT_EQ(CopyFolderRecursive(nullptr, source.c_str(), folder.strCopyPath.c_str(), true), kTaskDone);
  for (const char* name : kCopyLeftovers) {
    EXPECT_FALSE(PlatformPathReachable((target + "/" + name).c_str())) << name;
    EXPECT_FALSE(PlatformPathReachable((target + "/Attachments/" + name).c_str())) << name;
  }
  EXPECT_EQ(ReadFileText(target + "/.other.vdb.Ll5Kk4.tmp"), "being written");
  EXPECT_EQ(ReadFileText(target + "/.other.vdb.Ll5Kk4.tmp-journal"), "being written");
  others.ExpectKept(target);
  EXPECT_EQ(TreeText(target + "/Attachments"), TreeText(source + "/Attachments"));
  EXPECT_EQ(Dump(target + "/pursewell.vdb"), Dump(source + "/pursewell.vdb"));
}

// What restores and backup checks killed at each step leave beside the
// Shared folder and in it goes once the book is known whole; look-alikes
// and links stay.
TEST(Restore, LeftoversOfKilledRestoresAreRemovedAndLookAlikesKept) {
  const std::string home = MakeTempDir("app");
  const std::string shared = home + "/Shared";
  ASSERT_EQ(rename(MakeDataFolder("book").c_str(), shared.c_str()), 0);
  const std::set<std::string> book = FolderNames(shared);
  // A holding folder (partly deleted or whole), a staging folder (a copy
  // cut short, or the old data after the exchange), each with content.
  for (const char* name : {"1765000000", "1765000000-2", "1765000003.restoring", "1765000004-12.restoring"}) {
    ASSERT_EQ(rename(MakeDataFolder("old").c_str(), (home + "/" + name).c_str()), 0);
    symlink(shared.c_str(), (home + "/" + name + "/inner-link").c_str());
  }
  for (const char* name : kCopyLeftovers) WriteFileText(home + "/" + name, "half");
  // The check's test copy, its journal, and a copy of it cut short.
  const std::string empty = ReadFileText(TemplatePath());
  for (const char* name : {"pursewell_testrestore.vdb", "pursewell_testrestore.vdb-journal",
                           ".pursewell_testrestore.vdb.Ab3dE9.tmp", ".pursewell.vdb.Cc3Dd4.tmp"})
    WriteFileText(shared + "/" + name, empty);
  LookAlikes others[2];
  others[0].Plant(home);
  others[1].Plant(shared);
  const std::set<std::string> planted[2] = {FolderNames(home), FolderNames(shared)};
  RemoveRestoreLeftovers(shared.c_str());
  std::set<std::string> kept = planted[0];
  for (const char* name : {"1765000000", "1765000000-2", "1765000003.restoring", "1765000004-12.restoring"})
    kept.erase(name);
  for (const char* name : kCopyLeftovers) kept.erase(name);
  EXPECT_EQ(FolderNames(home), kept);
  kept = planted[1];
  for (const char* name : {"pursewell_testrestore.vdb", "pursewell_testrestore.vdb-journal",
                           ".pursewell_testrestore.vdb.Ab3dE9.tmp", ".pursewell.vdb.Cc3Dd4.tmp"})
    kept.erase(name);
  EXPECT_EQ(FolderNames(shared), kept);
  others[0].ExpectKept(home);
  others[1].ExpectKept(shared);
  // The links inside the holding folders went, never what they led to.
  for (const std::string& name : book) EXPECT_TRUE(FolderNames(shared).count(name)) << name;
  EXPECT_EQ(Sql(shared + "/pursewell.vdb", "SELECT PayName FROM PayAccounts WHERE ID = 9001;"), "book");
}

// A restore killed between its two renames (where the file system cannot
// exchange folders) left no Shared folder: the next start puts the restored
// data in place, also over an empty Shared folder made since; a Shared
// folder that holds anything stays as it is.
TEST(Restore, ARestoreKilledBetweenItsRenamesIsFinished) {
  const struct {
    const char* what;
    bool finished;
  } kCases[] = {{"no Shared folder", true}, {"an empty one", true}, {"one with data", false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string home = MakeTempDir("app");
    const std::string shared = home + "/Shared";
    ASSERT_EQ(rename(MakeDataFolder("old").c_str(), (home + "/1765000000").c_str()), 0);
    ASSERT_EQ(rename(MakeDataFolder("new").c_str(), (home + "/1765000000.restoring").c_str()), 0);
    const std::string restored = TreeText(home + "/1765000000.restoring");
    // A partial staging folder of a restore has no holding folder; the pair
    // of an earlier restore is older.
    ASSERT_EQ(rename(MakeDataFolder("cut").c_str(), (home + "/1765000009.restoring").c_str()), 0);
    ASSERT_EQ(rename(MakeDataFolder("older").c_str(), (home + "/999999999").c_str()), 0);
    ASSERT_EQ(rename(MakeDataFolder("older").c_str(), (home + "/999999999.restoring").c_str()), 0);
    if (std::string(c.what) != "no Shared folder") {
      ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    }
    if (!c.finished) WriteFileText(shared + "/settings.txt", "mine");
    EXPECT_EQ(FinishInterruptedRestore(shared.c_str()), c.finished);
    if (c.finished) {
      EXPECT_EQ(TreeText(shared), restored);
      EXPECT_EQ(FolderNames(home), (std::set<std::string>{"1765000000", "1765000009.restoring", "999999999",
                                                          "999999999.restoring", "Shared"}));
      RemoveRestoreLeftovers(shared.c_str());
      EXPECT_EQ(FolderNames(home), std::set<std::string>{"Shared"});
    } else {
      EXPECT_EQ(TreeText(shared), "settings.txt 4\nmine");
      EXPECT_EQ(FolderNames(home).size(), 6u);
    }
  }
}

// A backup onto a full disk says so: the book's snapshot fails with
// SQLITE_FULL, the copy of a file with ENOSPC (on a small tmpfs mounted in
// a child's own mount namespace, where the system lets the test mount one).
// An entry that fails for another reason is no full disk.
TEST(Backup, AFullDiskIsToldApart) {
  bool full = false;
  int failures = 0;
  {
    const std::string source = MakeDataFolder("full");
    FullDisk disk;
    FullDisk::left = 0;
    const LTaskResult result =
        CopyFolderRecursive(nullptr, source.c_str(), MakeTempDir("dest").c_str(), true, &failures, &full);
    FullDisk::left = -1;
    EXPECT_EQ(result, kTaskFailed);
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(full);
  }
  {
    const std::string source = MakeDataFolder("pipe");
    mkfifo((source + "/pipe").c_str(), 0600);
    EXPECT_EQ(CopyFolderRecursive(nullptr, source.c_str(), MakeTempDir("dest").c_str(), true, &failures, &full),
              kTaskFailed);
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(full);
  }
  const std::string source = MakeTempDir("big");
  WriteFileText(source + "/big.bin", std::string(1 << 20, 'b'));
  WriteFileText(source + "/small.txt", "small");
  const std::string disk = MakeTempDir("disk");
  constexpr int kCannotMount = 77;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0 || mkdir((disk + "/Shared").c_str(), 0700) != 0)
      _exit(kCannotMount);
    int copyFailures = 0;
    bool copyFull = false;
    const LTaskResult result =
        CopyFolderRecursive(nullptr, source.c_str(), (disk + "/backup").c_str(), true, &copyFailures, &copyFull);
    const bool told = result == kTaskFailed && copyFailures == 1 && copyFull &&
                      ReadFileText(disk + "/backup/small.txt") == "small" && FolderNames(disk + "/backup").size() == 1;
    // A restore onto that disk fails for the same reason and leaves the
    // Shared folder as it was.
    const std::string shared = disk + "/Shared";
    WriteFileText(shared + "/settings.txt", "old");
    bool restoreFull = false;
    const bool restoreTold =
        RestoreDataFolder(nullptr, source.c_str(), shared.c_str(), nullptr, &restoreFull) == kTaskFailed &&
        restoreFull && ReadFileText(shared + "/settings.txt") == "old";
    _exit(told && restoreTold ? 0 : 1);
  }
  const int status = WaitForExit(child, 60);
  if (status == kCannotMount) GTEST_SKIP() << "no tmpfs can be mounted here";
  EXPECT_EQ(status, 0);
}
