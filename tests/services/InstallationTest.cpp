// Installation and first run: the install records of a first start, an
// unchanged second start and an upgrade; the data file private to its
// owner; the per-user install of an unpacked tree (tree, link, validated
// desktop entry, icons; links in the tree not followed), an equal version
// that copies nothing, a newer one that replaces the tree, its uninstall
// (what it put there, never the user's data), and a target that cannot be
// made, which leaves nothing half-copied.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "datastore/LSQLDatabase.h"
#include "foundation/LFile.h"
#include "foundation/LPreferences.h"
#include "services/LCrashDetection.h"
#include "services/LInstallation.h"
#include "tests/net/NetTestSupport.h"
#include "tests/services/ServiceTestSupport.h"
#include "tests/support/ScopedEnv.h"

namespace {

std::string Setting(const char* key) {
  char value[kShortTextSize];
  GetCurrentUserProfileString("Settings", key, "", value);
  return value;
}

void ForgetInstallation() {
  for (const char* key : {"CurrentVersion", "PreviousVersion", "InstallDate", "InstallDateFirst",
                          "RunsSinceLastInstall", "OSCheckRequired", "ContinueInstallAtExit"})
    DeleteProfileValue(kPreferenceCurrentUser, "Settings", key);
}

TEST(Installation, FirstStartSecondStartAndUpgrade) {
  pwtest::ClearServiceHosts();  // no referral data is asked for
  ForgetInstallation();
  SetProfileString("Settings", "NewerVersion", "701");
  ASSERT_TRUE(IsNewInstallation());
  ASSERT_TRUE(CheckInstallation(false));
  EXPECT_EQ(Setting("CurrentVersion"), "7.00");
  EXPECT_EQ(Setting("PreviousVersion"), "");
  EXPECT_EQ(Setting("OSCheckRequired"), "1");
  EXPECT_EQ(Setting("RunsSinceLastInstall"), "0");
  EXPECT_EQ(Setting("ContinueInstallAtExit"), "1");
  EXPECT_EQ(Setting("NewerVersion"), "");  // removed at every install step
  const std::string installed = Setting("InstallDate");
  EXPECT_GT(std::stoll(installed), 0);
  EXPECT_EQ(Setting("InstallDateFirst"), installed);
  char id[kShortTextSize];
  GetCurrentUserProfileString("Software", "IID", "", id);
  EXPECT_EQ(std::string(id).size(), 12u);
  char data[kPathSize];
  GetUserDatabasePath(data);
  ASSERT_TRUE(FileExists(data));
  EXPECT_EQ(pwtest::PathMode(data) & 0777, 0600u);
  const std::string folder = std::string(data).substr(0, std::string(data).rfind('/'));
  EXPECT_EQ(pwtest::PathMode(folder) & 0777, 0700u);

  // A second start is no installation: nothing is rewritten.
  SetProfileString("Settings", "NewerVersion", "701");
  SetProfileString("Settings", "InstallDate", "2000000000");  // later than the executable
  EXPECT_FALSE(IsNewInstallation());
  EXPECT_TRUE(CheckInstallation(false));
  EXPECT_EQ(Setting("NewerVersion"), "701");
  EXPECT_EQ(Setting("InstallDate"), "2000000000");

  // An upgrade from 6.00 records the former version; the first date stays.
  SetProfileString("Settings", "CurrentVersion", "6.00");
  DeleteProfileValue(kPreferenceCurrentUser, "Settings", "OSCheckRequired");
  ASSERT_TRUE(IsNewInstallation());
  EXPECT_TRUE(CheckInstallation(false));
  EXPECT_EQ(Setting("PreviousVersion"), "6.00");
  EXPECT_EQ(Setting("CurrentVersion"), "7.00");
  EXPECT_EQ(Setting("OSCheckRequired"), "");
  EXPECT_EQ(Setting("InstallDateFirst"), installed);
  // A reinstall of 7.00 leaves the former version as it was.
  SetProfileString("Settings", "InstallDate", "");
  EXPECT_TRUE(CheckInstallation(false));
  EXPECT_EQ(Setting("PreviousVersion"), "6.00");
}

// The executable's making time decides, not the inode's change time: a
// chmod, a chown or a hard link (a debugger's build-id cache, a backup
// tool) after the install step leaves the next start an ordinary one; an
// executable replaced since (a new file) makes it an installation start.
TEST(Installation, OnlyANewExecutableMakesANewInstallation) {
  const std::string folder = pwtest::MakeTempDir("executable");
  const std::string program = folder + "/pursewell";
  ASSERT_TRUE(pwtest::WriteFileText(program, "#!/bin/sh\n"));
  SetProfileString("Settings", "CurrentVersion", kInstallVersion);
  const time_t installed = time(nullptr);
  SetProfileString("Settings", "InstallDate", std::to_string(installed).c_str());
  EXPECT_FALSE(IsNewInstallationOf(program.c_str()));
  // Every change below comes in a later second than the install step.
  ASSERT_TRUE(pwtest::WaitFor([&] { return time(nullptr) > installed; }, 3000));
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  EXPECT_FALSE(IsNewInstallationOf(program.c_str())) << "chmod";
  ASSERT_EQ(chown(program.c_str(), getuid(), getgid()), 0);
  EXPECT_FALSE(IsNewInstallationOf(program.c_str())) << "chown";
  ASSERT_EQ(link(program.c_str(), (folder + "/build-id").c_str()), 0);
  EXPECT_FALSE(IsNewInstallationOf(program.c_str())) << "hard link";
  ASSERT_TRUE(pwtest::WriteFileText(program + ".new", "#!/bin/sh\n"));
  ASSERT_EQ(rename((program + ".new").c_str(), program.c_str()), 0);
  EXPECT_TRUE(IsNewInstallationOf(program.c_str())) << "replaced";
  EXPECT_EQ(ExecutableMadeTime((folder + "/missing").c_str()), -1);
}

// The program's icon files in the hicolor theme, as scripts/make-icons
// draws them.
std::vector<std::string> IconFiles() {
  std::vector<std::string> files;
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
    files.push_back(std::to_string(size) + "x" + std::to_string(size) + "/apps/com.qxvsoftware.pursewell.png");
  files.push_back("scalable/apps/com.qxvsoftware.pursewell.svg");
  return files;
}

// An unpacked tree as the archive holds it, started from a home of its own.
struct UnpackedTree {
  std::string top = pwtest::MakeTempDir("install");
  std::string tree = top + "/Pursewell-7.00";
  std::string home = top + "/home";
  pwtest::ScopedEnv env;
  std::vector<std::string> messages;

  explicit UnpackedTree(const char* version = "7.00") {
    MakeTree(version);
    ::mkdir(home.c_str(), 0700);
    env.Set("PW_BUNDLE_DIR", tree.c_str());
    env.Set("HOME", home.c_str());
    env.Set("XDG_DATA_HOME", (home + "/.local/share").c_str());
    SetServiceMessageHandler([this](const LServiceMessage& m) -> size_t {
      messages.push_back(m.szHeading);
      return 0;
    });
  }
  ~UnpackedTree() { SetServiceMessageHandler(nullptr); }
  void MakeTree(const char* version) {
    for (const char* folder :
         {"", "/bin", "/share", "/share/pursewell", "/share/pursewell/resources", "/share/pursewell/resources/png"})
      ::mkdir((tree + folder).c_str(), 0755);
    CopyFileSafely("/bin/true", (tree + "/bin/pursewell").c_str());
    ::chmod((tree + "/bin/pursewell").c_str(), 0755);
    pwtest::WriteFileText(tree + "/share/pursewell/version", std::string(version) + "\n");
    const std::string built = std::string(std::getenv("PW_BUILD_DIR")) + "/share/pursewell/resources/";
    CopyFileSafely((built + "png/323.png").c_str(), (tree + "/share/pursewell/resources/png/323.png").c_str());
    for (const std::string& icon : IconFiles()) {
      const std::string copy = tree + "/share/pursewell/resources/icons/hicolor/" + icon;
      MakeDirectoryPath(copy.substr(0, copy.rfind('/')).c_str());
      CopyFileSafely((built + "icons/hicolor/" + icon).c_str(), copy.c_str());
    }
    ::symlink("/etc", (tree + "/share/pursewell/outside").c_str());  // never followed
  }
  std::string Installed() const { return home + "/.local/lib/pursewell"; }
};

TEST(Installation, PerUserInstallOfAnUnpackedTree) {
  UnpackedTree unpacked;
  EXPECT_FALSE(IsInApplicationsFolder());
  ASSERT_TRUE(CopyToApplicationsFolder());
  EXPECT_TRUE(unpacked.messages.empty());
  const std::string installed = unpacked.Installed();
  EXPECT_EQ(::access((installed + "/bin/pursewell").c_str(), X_OK), 0);
  EXPECT_EQ(pwtest::ReadFileText(installed + "/share/pursewell/version"), "7.00\n");
  struct stat st {};
  EXPECT_NE(::lstat((installed + "/share/pursewell/outside").c_str(), &st), 0);  // the link stayed behind
  char link[PATH_MAX] = {};
  ASSERT_GT(::readlink((unpacked.home + "/.local/bin/pursewell").c_str(), link, sizeof link - 1), 0);
  EXPECT_EQ(std::string(link), installed + "/bin/pursewell");
  const std::string entry = unpacked.home + "/.local/share/applications/com.qxvsoftware.pursewell.desktop";
  int status = -1;
  const std::string output = pwtest::RunProgram({"desktop-file-validate", entry}, &status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(pwtest::ReadFileText(entry).find("\nExec=\"" + installed + "/bin/pursewell\"\n"), std::string::npos);
  EXPECT_NE(pwtest::ReadFileText(entry).find("\nStartupWMClass=pursewell\n"), std::string::npos);
  for (const std::string& icon : IconFiles())
    EXPECT_TRUE(FileExists((unpacked.home + "/.local/share/icons/hicolor/" + icon).c_str())) << icon;

  // Started from the installed tree, it is installed.
  {
    pwtest::ScopedEnv inside;
    inside.Set("PW_BUNDLE_DIR", installed.c_str());
    EXPECT_TRUE(IsInApplicationsFolder());
  }
  // An equal version copies nothing; a newer one replaces the tree.
  ASSERT_TRUE(pwtest::WriteFileText(installed + "/marker", "kept"));
  EXPECT_TRUE(CopyToApplicationsFolder());
  EXPECT_TRUE(FileExists((installed + "/marker").c_str()));
  unpacked.MakeTree("7.01");
  pwtest::WriteFileText(unpacked.tree + "/share/pursewell/version", "7.01\n");
  EXPECT_TRUE(CopyToApplicationsFolder());
  EXPECT_FALSE(FileExists((installed + "/marker").c_str()));
  EXPECT_EQ(pwtest::ReadFileText(installed + "/share/pursewell/version"), "7.01\n");
  EXPECT_FALSE(FileExists((installed + ".new").c_str()));
  EXPECT_FALSE(FileExists((installed + ".old").c_str()));
}

// The copy runs as a service task (a progress window in the program): it
// reports its progress, and a stop leaves no half copy and no message. What
// an earlier try that was killed left behind goes at the next try: a half
// copy beside the tree, and a tree moved aside but not put back.
TEST(Installation, CopyShowsProgressAndLeavesNothingHalfDone) {
  UnpackedTree unpacked;
  const std::string installed = unpacked.Installed();
  std::vector<std::string> titles;
  pwtest::StopContext task;
  SetServiceTaskRunner([&](const char* title, const LServiceWork& work) {
    titles.push_back(title);
    return work(task);
  });
  task.nStopAfterChecks = 1;  // Cancel pressed while the first files copy
  EXPECT_FALSE(CopyToApplicationsFolder());
  EXPECT_TRUE(unpacked.messages.empty());
  EXPECT_FALSE(FileExists((installed + ".new").c_str()));
  EXPECT_FALSE(FileExists(installed.c_str()));
  task.nStopAfterChecks = -1;
  task.bStop = false;
  ASSERT_TRUE(CopyToApplicationsFolder());
  EXPECT_EQ(titles, (std::vector<std::string>{"Installing Pursewell", "Installing Pursewell"}));
  EXPECT_GT(task.nProgressCalls.load(), 0);
  SetServiceTaskRunner(nullptr);

  // A half copy of a killed try goes, even when no copy is needed now.
  ASSERT_EQ(::mkdir((installed + ".new").c_str(), 0700), 0);
  ASSERT_TRUE(pwtest::WriteFileText(installed + ".new/part", std::string(4096, 'x')));
  EXPECT_TRUE(CopyToApplicationsFolder());
  EXPECT_FALSE(FileExists((installed + ".new").c_str()));
  // A tree moved aside by a try killed before the new one took its place is
  // put back.
  ASSERT_TRUE(pwtest::WriteFileText(installed + "/marker", "kept"));
  ASSERT_EQ(::rename(installed.c_str(), (installed + ".old").c_str()), 0);
  EXPECT_TRUE(CopyToApplicationsFolder());
  EXPECT_EQ(pwtest::ReadFileText(installed + "/marker"), "kept");
  EXPECT_FALSE(FileExists((installed + ".old").c_str()));
}

// The per-user install taken away: the tree (and a half-done copy beside
// it), the link, the menu entry and every icon go; the book, the backups,
// the settings, other icons and a program of that name the user put on the
// PATH himself stay. A second run finds nothing left to remove.
TEST(Installation, UninstallRemovesWhatTheInstallPutThereAndNothingElse) {
  UnpackedTree unpacked;
  ASSERT_TRUE(CopyToApplicationsFolder());
  const std::string installed = unpacked.Installed();
  const std::string share = unpacked.home + "/.local/share";
  ASSERT_TRUE(MakeDirectoryPath((installed + ".new/bin").c_str()));
  const std::vector<std::string> kept = {share + "/Pursewell/Shared/pursewell.vdb",
                                         share + "/Pursewell/Logs/2026-01-02 Pursewell Log.txt",
                                         unpacked.home + "/.config/com.qxvsoftware.pursewell.conf",
                                         share + "/icons/hicolor/64x64/apps/another.program.png",
                                         unpacked.home + "/Backups/Pursewell-Backup-2026-01-02/pursewell.vdb"};
  for (const std::string& file : kept) {
    // The icons' folder is there already: the install made it.
    const std::string folder = file.substr(0, file.rfind('/'));
    if (!IsFolder(folder.c_str())) {
      ASSERT_TRUE(MakeDirectoryPath(folder.c_str()));
    }
    ASSERT_TRUE(pwtest::WriteFileText(file, "mine"));
  }
  std::vector<std::string> report;
  EXPECT_TRUE(RemoveUserInstallation(&report));
  EXPECT_FALSE(FileExists(installed.c_str()));
  EXPECT_FALSE(FileExists((installed + ".new").c_str()));
  struct stat st {};
  EXPECT_NE(::lstat((unpacked.home + "/.local/bin/pursewell").c_str(), &st), 0);
  EXPECT_FALSE(FileExists((share + "/applications/com.qxvsoftware.pursewell.desktop").c_str()));
  for (const std::string& icon : IconFiles())
    EXPECT_FALSE(FileExists((share + "/icons/hicolor/" + icon).c_str())) << icon;
  for (const std::string& file : kept) EXPECT_EQ(pwtest::ReadFileText(file), "mine") << file;
  // Every removal is reported: the link, the entry, nine icons, two folders.
  EXPECT_EQ(report.size(), 13u);
  EXPECT_NE(std::find(report.begin(), report.end(), "Removed " + installed), report.end());
  report.clear();
  EXPECT_TRUE(RemoveUserInstallation(&report));
  EXPECT_TRUE(report.empty());

  // A program of that name on the PATH that is not the installed one stays.
  ASSERT_TRUE(CopyToApplicationsFolder());
  const std::string link = unpacked.home + "/.local/bin/pursewell";
  ASSERT_EQ(::unlink(link.c_str()), 0);
  ASSERT_EQ(::symlink("/usr/bin/true", link.c_str()), 0);
  EXPECT_TRUE(RemoveUserInstallation(&report));
  EXPECT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_FALSE(FileExists(installed.c_str()));
}

TEST(Installation, TargetThatCannotBeMadeLeavesNothing) {
  UnpackedTree unpacked;
  ::mkdir((unpacked.home + "/.local").c_str(), 0700);
  ASSERT_TRUE(pwtest::WriteFileText(unpacked.home + "/.local/lib", "a file where the folder belongs"));
  EXPECT_FALSE(CopyToApplicationsFolder());
  ASSERT_EQ(unpacked.messages.size(), 1u);
  EXPECT_EQ(unpacked.messages[0], "Failed to install Pursewell Version 7.00");
  EXPECT_FALSE(FileExists((unpacked.home + "/.local/bin/pursewell").c_str()));
  EXPECT_FALSE(FileExists((unpacked.home + "/.local/share/applications").c_str()));
  // With "-installer" the failure ends the start.
  EXPECT_FALSE(CheckInstallation(true));
}

TEST(Installation, NoReferralRequestWithoutAHost) {
  pwtest::ClearServiceHosts();
  DeleteProfileValue(kPreferenceCurrentUser, "Software", "RefData");
  pwtest::StopContext task;
  EXPECT_EQ(FetchReferralData(task), kTaskDone);
  char refData[kShortTextSize];
  GetCurrentUserProfileString("Software", "RefData", "", refData);
  EXPECT_STREQ(refData, "");
}

}  // namespace
