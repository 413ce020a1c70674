// Install-on-demand: the unpacker over hostile archives the test writes
// with libarchive, signatures made with the openssl tool, programs fetched
// from a local https stand-in of the maker's host, and the components
// folder.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/LFile.h"
#include "foundation/LPreferences.h"
#include "foundation/LStandardFolders.h"
#include "services/LInstallOnDemand.h"
#include "tests/services/PackageTestSupport.h"
#include "tests/services/ServiceTestSupport.h"
#include "tests/support/ScopedEnv.h"

namespace {

using pwtest::Entry;
using pwtest::MakeTempDir;
using pwtest::ReadFileText;
using pwtest::Sign;
using pwtest::TestKey;
using pwtest::WriteArchive;
using pwtest::WriteFileText;

TEST(Unpacker, HostileArchivesAreRefusedWhole) {
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    // Chooses the container format WriteArchive uses: false gives a tar, true a zip.
    bool zip;
    // Empty braces in a case keep the default limits of LUnpackLimits; the two cap cases pass
    // their own.
    LUnpackLimits limits;
  };
  // A cap of 1048576 bytes and 8 entries. The bomb case declares 3 << 20 = 3145728 bytes of zeros,
  // three times the size cap, and the entries case holds nine one-byte files, one more than
  // allowed.
  const LUnpackLimits small{1 << 20, 8};
  // Paths here are relative to the target folder. "a/../../x" goes one level down and two up, so
  // it would land beside the target. In the chained case a/up points to the target itself, which
  // is still inside, but b then resolves to the folder above it, so links have to be judged by
  // where the whole chain ends. A file written through a link is refused even when the link stays
  // inside.
  const std::vector<Case> kCases = {
      {"parent path", {{"ok.txt", 'f', "fine"}, {"../x", 'f', "escaped"}}, false, {}},
      {"parent path inside", {{"a/../../x", 'f', "escaped"}}, false, {}},
      {"absolute path", {{"ok.txt", 'f', "fine"}, {"/etc/x", 'f', "escaped"}}, false, {}},
      {"link out, then a file through it", {{"lnk", 'l', "/tmp"}, {"lnk/x", 'f', "escaped"}}, false, {}},
      {"relative link out", {{"lnk", 'l', "../../outside"}}, false, {}},
      {"links chained out", {{"a/up", 'l', ".."}, {"b", 'l', "a/up/.."}}, false, {}},
      {"file through an inside link", {{"d", 'd', ""}, {"lnk", 'l', "d"}, {"lnk/x", 'f', "through"}}, false, {}},
      {"hard link out", {{"h", 'h', "../outside"}}, false, {}},
      {"hard link through a link", {{"lnk", 'l', "."}, {"h", 'h', "lnk/h"}}, false, {}},
      {"hard link to a link", {{"lnk", 'l', "."}, {"h", 'h', "lnk"}}, false, {}},
      {"device", {{"null", 'c', ""}}, false, {}},
      {"set-user-id", {{"tool", 'f', "#!/bin/sh\n", 04755}}, false, {}},
      {"set-group-id", {{"tool", 'f', "#!/bin/sh\n", 02755}}, false, {}},
      {"bomb over the size cap", {{"zeros", 'f', "", 0644, 3 << 20}}, false, small},
      {"too many entries",
       {{"1", 'f', "x"},
        {"2", 'f', "x"},
        {"3", 'f', "x"},
        {"4", 'f', "x"},
        {"5", 'f', "x"},
        {"6", 'f', "x"},
        {"7", 'f', "x"},
        {"8", 'f', "x"},
        {"9", 'f', "x"}},
       false,
       small},
      {"zip parent path", {{"ok.txt", 'f', "fine"}, {"../x", 'f', "escaped"}}, true, {}},
      {"not an archive", {}, false, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string work = MakeTempDir("unpack");
    std::string archive = work + "/a.bin";
    // A case without entries stands for a file that is no archive at all, so plain text is written
    // in its place.
    if (c.entries.empty())
      ASSERT_TRUE(WriteFileText(archive, "plain text, no archive"));
    else
      ASSERT_TRUE(WriteArchive(archive, c.entries, c.zip));
    // The target lies two levels below the work folder so that a member escaping by one ".." would
    // land in "into", where the check for the single name "deeper" finds it.
    std::string into = work + "/into/deeper";
    ASSERT_EQ(mkdir((work + "/into").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(into.c_str(), 0700), 0);
    // Not initialised here on purpose of the check below: the call itself has to empty it when it
    // refuses.
    char out[kShortTextSize];
    EXPECT_FALSE(UnpackArchiveToPrivateFolder(archive.c_str(), into.c_str(), out, c.limits));
    EXPECT_STREQ(out, "");
    EXPECT_TRUE(pwtest::FolderNames(into).empty());  // nothing unpacked
    EXPECT_EQ(pwtest::FolderNames(work + "/into"), std::set<std::string>{"deeper"});
    // UnzipArchive takes no limits argument, so the cases that depend on the small caps cannot be
    // repeated with it.
    if (c.limits.nMaxEntries != LUnpackLimits().nMaxEntries) continue;  // caps of its own
    EXPECT_FALSE(UnzipArchive(archive.c_str(), into.c_str()));
    EXPECT_TRUE(pwtest::FolderNames(into).empty());
  }
}

// Unpacks the same tree as tar and as zip. The modes stored in the archive are wider than those
// expected on disk: folders and executables end at 0700 (the app is stored as 0777), plain files
// at 0600 (the readme is stored as 0666).
TEST(Unpacker, GoodArchivesLandWholeAndPrivate) {
  for (bool zip : {false, true}) {
    SCOPED_TRACE(zip ? "zip" : "tar");
    std::string work = MakeTempDir("unpack");
    std::string archive = work + "/a.bin";
    // App/share and App/lib have no entries of their own, so the unpacker has to make these
    // parents itself. The link goes up one level from App/lib and into App/share, which stays
    // inside the tree and is therefore accepted.
    ASSERT_TRUE(WriteArchive(archive,
                             {{"App", 'd', "", 0777},
                              {"App/bin", 'd', "", 0755},
                              {"App/bin/app", 'f', "#!/bin/sh\necho hi\n", 0777},
                              {"App/share/readme.txt", 'f', "read me", 0666},
                              {"App/lib/current", 'l', "../share/readme.txt"}},
                             zip));
    std::string into = MakeTempDir("into");
    // A plain file with the name of the archive's top folder must give way to the unpacked folder
    // instead of making the call fail.
    ASSERT_TRUE(WriteFileText(into + "/App", "an older file in the way"));
    ASSERT_TRUE(UnzipArchive(archive.c_str(), into.c_str()));
    // App being the sole name also shows that no intermediate folder of the unpacking stays
    // behind.
    EXPECT_EQ(pwtest::FolderNames(into), std::set<std::string>{"App"});
    EXPECT_EQ(ReadFileText(into + "/App/bin/app"), "#!/bin/sh\necho hi\n");
    // Reads through the link, so it proves both that the link was kept and that it resolves within
    // the unpacked tree.
    EXPECT_EQ(ReadFileText(into + "/App/lib/current"), "read me");
    EXPECT_EQ(pwtest::PathMode(into + "/App") & 0777, 0700u);
    EXPECT_EQ(pwtest::PathMode(into + "/App/bin/app") & 0777, 0700u);
    EXPECT_EQ(pwtest::PathMode(into + "/App/share/readme.txt") & 0777, 0600u);
  }
}

// Starts from one valid triple of file, signature and key, then spoils one part at a time, so each
// refusal can be put down to that part.
TEST(Signature, OnlyTheKeysOwnSignatureOfTheWholeFileVerifies) {
  std::string work = MakeTempDir("sig");
  std::string file = work + "/program.tar.gz";
  ASSERT_TRUE(WriteFileText(file, "the program's bytes"));
  // Leaves the signature beside the file under the same name plus ".sig", the name the checks
  // below use.
  Sign(file);
  const std::string key = TestKey().publicHex;
  // The public key is passed as hexadecimal text: 64 digits for 32 bytes.
  ASSERT_EQ(key.size(), 64u);
  EXPECT_TRUE(VerifyDetachedSignature(file.c_str(), (file + ".sig").c_str(), key.c_str()));
  EXPECT_FALSE(VerifyDetachedSignature(file.c_str(), (file + ".sig").c_str(), TestKey(1).publicHex.c_str()));
  EXPECT_FALSE(VerifyDetachedSignature(file.c_str(), (file + ".sig").c_str(), ""));
  // The signature file is left as it was, so it now belongs to other bytes than the file holds.
  ASSERT_TRUE(WriteFileText(file, "the program's bytes, changed"));
  EXPECT_FALSE(VerifyDetachedSignature(file.c_str(), (file + ".sig").c_str(), key.c_str()));
  EXPECT_FALSE(VerifyDetachedSignature(file.c_str(), (work + "/missing.sig").c_str(), key.c_str()));
}

// A task context that keeps the errors it is given.
class RecordingTask : public pwtest::StopContext {
 public:
  // Collects the texts one per line instead of showing them, so a test can search them for a
  // phrase or print them when an installation fails.
  void ReportError(const char* text) override { errors += std::string(text) + "\n"; }
  std::string errors;
};

// Fixture with a local site in the maker's place and the test key as the package signing key. A
// test publishes an archive, switches on a host with Serve and then calls Install; until Serve is
// called no host is configured, since SetUp clears them.
class OnDemand : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 means the local site did not start. A fatal failure in SetUp makes GoogleTest skip
    // the test body, while TearDown still runs.
    ASSERT_NE(site_.port, 0);
    pwtest::ClearServiceHosts();
    SetPackageSigningKeyForTesting(TestKey().publicHex.c_str());
    GetProductInstallRoot(root_);
    tree_ = std::string(root_) + "/Quillpad";
    // A tree left by an earlier test would count as installed, and Install would then report
    // success without downloading anything.
    DeleteFolderRecursive(tree_.c_str());
    ASSERT_EQ(mkdir((site_.folder + "/components").c_str(), 0700), 0);
    archive_ = site_.folder + "/components/qplinux.tar.gz";
  }
  void TearDown() override {
    // The key override and the host settings outlive the fixture object, so they are put back here
    // for the tests that follow.
    SetPackageSigningKeyForTesting(nullptr);
    pwtest::ClearServiceHosts();
  }
  // Publishes the program's archive, signed with the key.
  void Publish(int key = 0) {
    ASSERT_TRUE(WriteArchive(archive_, {{"Quillpad/bin/quillpad", 'f', "#!/bin/sh\nexit 0\n", 0755},
                                        {"Quillpad/share/data.txt", 'f', "data"}}));
    Sign(archive_, key);
  }
  LTaskResult Install(const char* installedBy = "rp") {
    LProductRunRequest request;
    request.product = "Quillpad";
    request.installedBy = installedBy;
    return InstallProductOnDemand(task_, request);
  }

  pwtest::ServiceFixture site_;
  RecordingTask task_;
  char root_[kShortTextSize];
  std::string tree_, archive_;
};

// Follows a good installation from the signed archive to the tree under the install root, then
// asks again to show that the installed tree alone answers the second request.
TEST_F(OnDemand, SignedProgramIsInstalledUnderLocalLibWithItsMarks) {
  Publish();
  site_.Serve(kServiceCompanyWeb);
  SetProfileString("Software", "SVar", "FG5h");
  ASSERT_EQ(Install(), kTaskDone) << task_.errors;
  EXPECT_EQ(ReadFileText(tree_ + "/bin/quillpad"), "#!/bin/sh\nexit 0\n");
  EXPECT_EQ(ReadFileText(tree_ + "/share/data.txt"), "data");
  EXPECT_EQ(pwtest::PathMode(tree_) & 0777, 0700u);
  char path[kShortTextSize];
  EXPECT_TRUE(FindInstalledProduct(path, "Quillpad"));
  EXPECT_EQ(std::string(path), tree_);
  // Nothing else is left under ~/.local/lib, and nothing in the caches.
  std::set<std::string> names = pwtest::FolderNames(root_);
  EXPECT_EQ(names.count("Quillpad"), 1u);
  for (const std::string& n : names) EXPECT_NE(n[0], '0') << n;
  // Installed: a second request downloads nothing.
  size_t requests = site_.Requests();
  EXPECT_EQ(Install(), kTaskDone);
  EXPECT_EQ(site_.Requests(), requests);
}

// The archive is whole and correctly signed, but with key 1, while SetUp made key 0 the accepted
// one. The download is thus thrown away and no tree appears; PathMode reads as zero for a path
// that does not exist.
TEST_F(OnDemand, WrongSignatureInstallsNothing) {
  Publish(1);
  site_.Serve(kServiceCompanyWeb);
  EXPECT_EQ(Install(), kTaskFailed);
  EXPECT_FALSE(pwtest::PathMode(tree_));
  EXPECT_NE(task_.errors.find("Download failed"), std::string::npos);
}

TEST_F(OnDemand, TheProgramsOwnFolderIsTriedAfterComponents) {
  ASSERT_EQ(mkdir((site_.folder + "/quillpad").c_str(), 0700), 0);
  // Set before Publish, which leaves the components folder on the site empty, so the program can
  // come from its own folder alone.
  archive_ = site_.folder + "/quillpad/qplinux.tar.gz";
  Publish();
  site_.Serve(kServiceProductWeb);  // the company host is off
  ASSERT_EQ(Install(""), kTaskDone) << task_.errors;
  EXPECT_TRUE(pwtest::PathMode(tree_ + "/bin/quillpad"));
}

// Takes away one precondition at a time: first the key with the host on, then the host with the
// key restored. The request count is checked once at the end and covers both attempts.
TEST_F(OnDemand, WithoutKeyOrHostNothingIsFetched) {
  Publish();
  SetPackageSigningKeyForTesting("");
  site_.Serve(kServiceCompanyWeb);
  EXPECT_EQ(Install(), kTaskFailed);
  // Without a signing key the user is pointed to the package manager instead of being offered an
  // unverified download.
  EXPECT_NE(task_.errors.find("package manager"), std::string::npos);
  SetPackageSigningKeyForTesting(TestKey().publicHex.c_str());
  pwtest::ClearServiceHosts();
  EXPECT_EQ(Install(), kTaskFailed);
  EXPECT_EQ(site_.Requests(), 0u);
  EXPECT_FALSE(pwtest::PathMode(tree_));
}

TEST(Components, FolderIsPrivateAndKnownPackagesAreChecked) {
  char folder[kShortTextSize];
  ASSERT_TRUE(GetComponentsFolder(folder));
  EXPECT_NE(std::string(folder).find("/Pursewell/Components"), std::string::npos);
  // Opens the existing folder to everyone, so the next call has to tighten it again to 0700 and
  // not merely find it.
  chmod(folder, 0777);
  ASSERT_TRUE(GetComponentsFolder(folder));
  EXPECT_EQ(pwtest::PathMode(folder) & 0777, 0700u);

  std::string source = MakeTempDir("component") + "/file";
  ASSERT_TRUE(WriteFileText(source, "lib"));
  // The first argument is the file name in the components folder, not a package to look up, so the
  // copy succeeds even under a name that FindComponent does not search for.
  EXPECT_EQ(CopyComponentFile("QXVCore", source.c_str()), kTaskDone);
  char path[kShortTextSize];
  EXPECT_FALSE(FindComponent("QXVCore", path));  // its fixed file name is another
  EXPECT_EQ(CopyComponentFile("libqxvcore.so", source.c_str()), kTaskDone);
  EXPECT_TRUE(FindComponent("QXVCore", path));
  EXPECT_EQ(std::string(path), std::string(folder) + "/libqxvcore.so");
  // A folder of an unknown package is absent; a stub folder needs its file.
  ASSERT_EQ(mkdir((std::string(folder) + "/Unknown").c_str(), 0700), 0);
  EXPECT_FALSE(FindComponent("Unknown", path));
  // The folder alone is not enough for this package. Once its file exists, the path returned is
  // that of the file inside the folder.
  ASSERT_EQ(mkdir((std::string(folder) + "/QXVLauncherStub").c_str(), 0700), 0);
  EXPECT_FALSE(FindComponent("QXVLauncherStub", path));
  ASSERT_TRUE(WriteFileText(std::string(folder) + "/QXVLauncherStub/QXVLauncherStub", "stub"));
  EXPECT_TRUE(FindComponent("QXVLauncherStub", path));
  EXPECT_EQ(std::string(path), std::string(folder) + "/QXVLauncherStub/QXVLauncherStub");

  // An archive unpacked under its own title is renamed to the package.
  std::string archive = MakeTempDir("component") + "/QXVUpdater-1.tar.gz";
  ASSERT_TRUE(WriteArchive(
      archive, {{"QXVUpdater-1/QXVUpdater", 'f', "tool", 0755}, {"QXVUpdater-1/updater.dat", 'f', "data"}}));
  // With true as the last argument the archive is gone after a successful unpacking, as the next
  // check shows. The top folder QXVUpdater-1 has by then become QXVUpdater, which is where the
  // lookup expects it.
  EXPECT_EQ(UnpackComponentArchive("QXVUpdater", archive.c_str(), true), kTaskDone);
  EXPECT_FALSE(pwtest::PathMode(archive));
  EXPECT_TRUE(FindComponent("QXVUpdater", path));
  EXPECT_EQ(std::string(path), std::string(folder) + "/QXVUpdater/QXVUpdater");
}

// The components the program's tree carries lie in its resources folder:
// of the tree the environment names (as of the installed tree), with what
// is put there found there.
TEST(Components, BundledFolderIsInTheTreesResources) {
  const std::string tree = MakeTempDir("tree");
  const std::string bundled = tree + "/share/pursewell/resources/components";
  ASSERT_TRUE(MakeDirectoryPath(bundled.c_str()));
  ASSERT_TRUE(WriteFileText(bundled + "/QXVUpdater.tar.gz", "archive"));
  pwtest::ScopedEnv env;
  env.Set("PW_BUNDLE_DIR", tree.c_str());
  char folder[kShortTextSize];
  GetBundledComponentsFolder(folder);
  EXPECT_EQ(std::string(folder), bundled);
  EXPECT_EQ(ReadFileText(std::string(folder) + "/QXVUpdater.tar.gz"), "archive");
}

// A tree whose components folder cannot be named whole in a short path has
// none: a cut path would name another folder.
TEST(Components, BundledFolderOfATooLongTreeIsNone) {
  // One name of 200 characters is within the usual limit of 255 for a file name, so the tree can
  // really be made. The components path adds 37 more characters, which together with the temporary
  // folder no longer fits the short buffer.
  const std::string tree = MakeTempDir("tree") + "/" + std::string(200, 'd');
  ASSERT_TRUE(MakeDirectoryPath(tree.c_str()));
  pwtest::ScopedEnv env;
  env.Set("PW_BUNDLE_DIR", tree.c_str());
  // Filled beforehand so that a call that merely returns without touching the buffer fails the
  // test.
  char folder[kShortTextSize] = "unchanged";
  GetBundledComponentsFolder(folder);
  EXPECT_STREQ(folder, "");
}

TEST(Components, FilesLackingExecuteRightsAreCounted) {
  std::string tree = MakeTempDir("exec");
  ASSERT_EQ(mkdir((tree + "/sub").c_str(), 0700), 0);
  ASSERT_TRUE(WriteFileText(tree + "/sub/a", "a"));
  ASSERT_TRUE(WriteFileText(tree + "/b", "b"));
  // Both modes are set explicitly, so the result does not depend on the umask. Of the two files b
  // alone has no execute bit, which gives the count of 1.
  chmod((tree + "/sub/a").c_str(), 0755);
  chmod((tree + "/b").c_str(), 0644);
  EXPECT_EQ(CountFilesWithoutExecuteRights(tree.c_str()), 1);
}

// Copies a small tree completely, then copies it again with a context that asks to stop, and
// compares what each target holds.
TEST(FolderCopy, CopiesTheTreePrivatelyAndStopsAtTheNextEntry) {
  std::string source = MakeTempDir("src");
  ASSERT_EQ(mkdir((source + "/sub").c_str(), 0755), 0);
  ASSERT_TRUE(WriteFileText(source + "/sub/a", "a"));
  ASSERT_TRUE(WriteFileText(source + "/b", "b"));
  std::string target = MakeTempDir("dst");
  pwtest::StopContext task;
  EXPECT_EQ(CopyFolderWithProgress(task, source.c_str(), target.c_str()), kTaskDone);
  EXPECT_EQ(ReadFileText(target + "/sub/a"), "a");
  EXPECT_EQ(ReadFileText(target + "/b"), "b");
  // The source folder was made for 0755; the copy does not take over that mode.
  EXPECT_EQ(pwtest::PathMode(target + "/sub") & 0777, 0700u);

  std::string stopped = MakeTempDir("dst");
  pwtest::StopContext stop;
  // The first check lets the copy go on and a later one stops it, so one of the two top entries
  // arrives.
  stop.nStopAfterChecks = 1;
  EXPECT_EQ(CopyFolderWithProgress(stop, source.c_str(), stopped.c_str()), kTaskStopped);
  // The order in which a folder lists its entries is not fixed, so the names are counted rather
  // than compared. What was copied before the stop stays in the target.
  EXPECT_EQ(pwtest::FolderNames(stopped).size(), 1u);  // the first entry only
}

}  // namespace
