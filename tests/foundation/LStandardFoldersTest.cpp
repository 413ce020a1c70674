// Where the program's folders are under the XDG folders, and long paths.
#include "foundation/LStandardFolders.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>

#include "foundation/LFile.h"
#include "tests/support/ScopedEnv.h"
#include "testsupport/TestHome.h"

namespace {

using pwtest::MakeTempDir;
using pwtest::ReadFileText;
using pwtest::WriteFileText;

// The mask keeps the set-user-ID, set-group-ID and sticky bits beside the nine permission bits, so
// a comparison with 0700u also fails if one of those is set.
unsigned ModeOf(const std::string& path) { return pwtest::PathMode(path) & 07777; }
bool IsFolderPath(const std::string& path) { return S_ISDIR(pwtest::PathMode(path)); }

// Each test gets a fresh, empty home folder with no XDG variables set, and
// the environment is put back afterwards.
class StandardFolders : public testing::Test {
 protected:
  void SetUp() override {
    // A value inherited from the session running the tests would win over the paths expected under
    // home_. The tests later change these variables with plain setenv and rely on env_ having seen
    // them here first, so a test that needs another variable should pass it through env_.Set.
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) env_.Set(name, nullptr);
    home_ = MakeTempDir("home");
    env_.Set("HOME", home_.c_str());
  }
  pwtest::ScopedEnv env_;
  std::string home_;
};

TEST_F(StandardFolders, DataFolderAndSubfoldersAreMadePrivateUnderTheXdgDataHome) {
  char out[kPathSize];
  GetAppDataSubfolder("Logs", out);
  EXPECT_EQ(std::string(out), home_ + "/.local/share/Pursewell/Logs");
  EXPECT_EQ(ModeOf(home_ + "/.local/share/Pursewell"), 0700u);
  EXPECT_EQ(ModeOf(out), 0700u);
  // The marker file would be gone if the second call removed and remade the folder instead of
  // accepting the one already there.
  ASSERT_TRUE(WriteFileText(std::string(out) + "/kept", "k"));
  GetAppDataSubfolder("Logs", out);  // a second call changes nothing
  EXPECT_EQ(ReadFileText(std::string(out) + "/kept"), "k");

  // None of these three levels exists, so the call must make the whole chain as well as the two
  // program folders below it.
  const std::string data = MakeTempDir() + "/not/yet/there";
  ::setenv("XDG_DATA_HOME", data.c_str(), 1);
  GetAppDataSubfolder("Shared", out);
  EXPECT_EQ(std::string(out), data + "/Pursewell/Shared");
  EXPECT_TRUE(IsFolderPath(out));
  GetAppDataFolder(out);
  EXPECT_EQ(std::string(out), data + "/Pursewell");

  ::setenv("XDG_DATA_HOME", "relative/path", 1);  // not absolute: ignored
  // The buffer still holds the path under the earlier data folder, so the expected value can only
  // come from a fresh look at the environment.
  GetAppDataFolder(out);
  EXPECT_EQ(std::string(out), home_ + "/.local/share/Pursewell");
}

// The data folder's path is never cut (a cut one names another folder): a
// long one is given and made whole, one longer than any path the system
// takes is none, and nothing is made for it.
TEST_F(StandardFolders, LongDataFolderPathsAreWholeNeverCut) {
  const std::string base = MakeTempDir();
  // With base under 200 bytes and 402 more added, the whole path stays under 620 bytes with its
  // subfolders, while each name stays at 200 bytes. It is long, yet a usual file system accepts
  // it.
  ASSERT_LT(base.size(), 200u);
  const std::string deep = base + "/" + std::string(200, 'x') + "/" + std::string(200, 'y');
  ::setenv("XDG_DATA_HOME", deep.c_str(), 1);
  char out[kPathSize];
  GetAppDataSubfolder("Shared", out);
  EXPECT_EQ(std::string(out), deep + "/Pursewell/Shared");
  EXPECT_TRUE(IsFolderPath(out));
  // The set must hold exactly one name of the full 200 letters. A path cut inside the run of y
  // would have made a folder with a shorter name here.
  EXPECT_EQ(pwtest::FolderNames(base + "/" + std::string(200, 'x')), std::set<std::string>{std::string(200, 'y')});
  EXPECT_EQ(GetAppDataFolderPath(), deep + "/Pursewell");

  // Each round adds 251 bytes until the base alone fills kPathSize, so no room is left for the
  // NUL. The single names stay at 250 bytes, so it is the total length that is refused and not one
  // name.
  std::string tooLong = base;
  while (tooLong.size() < kPathSize) tooLong += "/" + std::string(250, 'z');
  ::setenv("XDG_DATA_HOME", tooLong.c_str(), 1);
  // The buffer holds a valid path from the calls above. An empty result therefore shows that the
  // function clears it, and a caller must check for empty before adding a file name.
  GetAppDataFolder(out);
  EXPECT_STREQ(out, "");
  GetAppDataSubfolder("Shared", out);
  EXPECT_STREQ(out, "");
  // The std::string form has no buffer to fit, so it still reports the full path where the buffer
  // form gives an empty one.
  EXPECT_EQ(GetAppDataFolderPath(), tooLong + "/Pursewell");
  // Only the folder from the first half is here. Making the long path level by level before
  // checking its length would have left a folder of z letters beside it.
  EXPECT_EQ(pwtest::FolderNames(base), std::set<std::string>{std::string(200, 'x')});
}

// Unlike the data folder, the result is the cache base itself, with no program folder added below
// it.
TEST_F(StandardFolders, CachesFolderFollowsXdgCacheHome) {
  char out[kShortTextSize];
  GetCachesFolder(out);
  EXPECT_EQ(std::string(out), home_ + "/.cache");
  EXPECT_EQ(ModeOf(out), 0700u);

  const std::string cache = MakeTempDir() + "/c/d";
  ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  GetCachesFolder(out);
  EXPECT_EQ(std::string(out), cache);
  EXPECT_EQ(ModeOf(cache), 0700u);
  ASSERT_TRUE(WriteFileText(cache + "/download", "d"));
  char again[kShortTextSize];
  GetCachesFolder(again);
  EXPECT_STREQ(again, out);
  EXPECT_EQ(ReadFileText(cache + "/download"), "d");
}

TEST_F(StandardFolders, DocumentsFollowUserDirsElseHomeDocuments) {
  char out[kShortTextSize];
  GetDocumentsFolder(out);
  EXPECT_EQ(std::string(out), home_ + "/Documents");
  EXPECT_EQ(ModeOf(out), 0700u);  // the fallback is made when missing

  const std::string config = MakeTempDir("config");
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  // The cases cover $HOME inside quotes, leading blanks before an absolute path with a space, an
  // unquoted $HOME alone, a relative path that is ignored, and a longer key that merely begins
  // like the right one. The last two fall back to Documents under home.
  struct Case {
    const char* file;
    std::string documents;
  } cases[] = {
      {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n",
       home_ + "/Papers"},
      {"  XDG_DOCUMENTS_DIR=\"/srv/shared docs\"\n", "/srv/shared docs"},
      {"XDG_DOCUMENTS_DIR=$HOME\n", home_},
      {"XDG_DOCUMENTS_DIR=\"relative\"\n", home_ + "/Documents"},
      {"XDG_DOCUMENTS_DIRECTORY=\"/elsewhere\"\n", home_ + "/Documents"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(WriteFileText(config + "/user-dirs.dirs", c.file));
    // The same file is rewritten between calls in one process, so a result remembered from an
    // earlier call would fail from the second case on.
    GetDocumentsFolder(out);
    EXPECT_EQ(std::string(out), c.documents);
  }
  EXPECT_FALSE(FileExists((home_ + "/Papers").c_str()));  // named folders are not made

  ASSERT_TRUE(WriteFileText(config + "/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Incoming\"\n"));
  // The third argument would lead to Downloads under home; the folder named in the file wins over
  // it.
  GetStandardFolder(out, kFolderDownloads, "Downloads");
  EXPECT_EQ(std::string(out), home_ + "/Incoming");
}

TEST_F(StandardFolders, BrowsingStartsInAnExistingDocumentsFolderElseHomeAndMakesNone) {
  char out[kShortTextSize];
  GetDefaultBrowseFolder(out);
  EXPECT_EQ(std::string(out), home_);
  EXPECT_FALSE(FileExists((home_ + "/Documents").c_str()));
  ASSERT_EQ(::mkdir((home_ + "/Documents").c_str(), 0700), 0);
  GetDefaultBrowseFolder(out);
  EXPECT_EQ(std::string(out), home_ + "/Documents");
  // A folder the user's named folders give wins, once it exists.
  const std::string config = MakeTempDir("config");
  env_.Set("XDG_CONFIG_HOME", config.c_str());
  ASSERT_TRUE(WriteFileText(config + "/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n"));
  // Documents still exists under home from the step above, yet the answer is home. Once the file
  // names another folder, a missing one does not lead back to Documents.
  GetDefaultBrowseFolder(out);
  EXPECT_EQ(std::string(out), home_);
  EXPECT_FALSE(FileExists((home_ + "/Papers").c_str()));
  ASSERT_EQ(::mkdir((home_ + "/Papers").c_str(), 0700), 0);
  GetDefaultBrowseFolder(out);
  EXPECT_EQ(std::string(out), home_ + "/Papers");
}

TEST_F(StandardFolders, UnknownKindsUseTheFallbackUnderHome) {
  char out[kShortTextSize];
  GetStandardFolder(out, 99, "Fallback");
  EXPECT_EQ(std::string(out), home_ + "/Fallback");
  // This fallback is created, whereas the browse folder above is only looked up.
  EXPECT_TRUE(IsFolderPath(out));
}

TEST(HelpFolder, IsAmongTheInstalledResources) {
  char out[kShortTextSize];
  GetHelpFolder(out);
  const char* build = std::getenv("PW_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  char expected[PATH_MAX];
  // The expected path has its symbolic links resolved, so the test also needs GetHelpFolder to
  // give the resolved location when the build folder is reached through a link.
  ASSERT_NE(::realpath(build, expected), nullptr);
  EXPECT_EQ(std::string(out), std::string(expected) + "/share/pursewell/help");
}

// ---- Folder tree copy ----

TEST(FolderTreeCopy, CopiesIntoAnExistingTreeAndKeepsItsOtherFiles) {
  const std::string root = MakeTempDir();
  const std::string source = root + "/source", target = root + "/target", outside = root + "/outside";
  ASSERT_TRUE(MakeDirectoryPath((source + "/sub/deeper").c_str()));
  ASSERT_TRUE(MakeDirectoryPath((source + "/__MACOSX").c_str()));
  ASSERT_TRUE(MakeDirectoryPath((target + "/sub").c_str()));
  ASSERT_TRUE(MakeDirectoryPath(outside.c_str()));
  ASSERT_TRUE(WriteFileText(source + "/a.txt", "new a"));
  // The length is given because the text has a NUL in the middle; a copy that treated the content
  // as a C string would stop after one byte.
  ASSERT_TRUE(WriteFileText(source + "/sub/deeper/b.bin", std::string("b\0b", 3)));
  ASSERT_TRUE(WriteFileText(source + "/__MACOSX/junk", "j"));
  ASSERT_TRUE(WriteFileText(outside + "/secret", "s"));
  ASSERT_EQ(::symlink(outside.c_str(), (source + "/sub/link").c_str()), 0);
  ASSERT_TRUE(WriteFileText(target + "/a.txt", "old a"));
  ASSERT_TRUE(WriteFileText(target + "/sub/own", "mine"));

  CopyFolderTree(source.c_str(), target.c_str());
  EXPECT_EQ(ReadFileText(target + "/a.txt"), "new a");
  EXPECT_EQ(ReadFileText(target + "/sub/deeper/b.bin"), std::string("b\0b", 3));
  EXPECT_EQ(ReadFileText(target + "/sub/own"), "mine");
  EXPECT_EQ(ModeOf(target + "/sub/deeper"), 0700u);
  EXPECT_FALSE(FileExists((target + "/__MACOSX").c_str()));
  // The link arrives as a link; nothing was copied out of the linked folder.
  struct stat st;
  // lstat looks at the link itself. Plain stat would follow it to the outside folder and could not
  // tell a link from a copied folder.
  ASSERT_EQ(::lstat((target + "/sub/link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(FolderTreeCopy, NewTargetsAreMadeAndFilesAreNoSource) {
  const std::string root = MakeTempDir();
  ASSERT_TRUE(MakeDirectoryPath((root + "/src").c_str()));
  ASSERT_TRUE(WriteFileText(root + "/src/f", "f"));
  CopyFolderTree((root + "/src").c_str(), (root + "/made/on/demand").c_str());
  EXPECT_EQ(ReadFileText(root + "/made/on/demand/f"), "f");

  // A source that is a plain file or is missing must leave no trace, not even an empty target
  // folder, so the source has to be checked before the target is made.
  CopyFolderTree((root + "/src/f").c_str(), (root + "/fromfile").c_str());
  EXPECT_FALSE(FileExists((root + "/fromfile").c_str()));
  CopyFolderTree((root + "/missing").c_str(), (root + "/frommissing").c_str());
  EXPECT_FALSE(FileExists((root + "/frommissing").c_str()));
}

TEST(FolderTreeCopy, ALinkInTheTargetIsNotWalkedInto) {
  const std::string root = MakeTempDir();
  ASSERT_TRUE(MakeDirectoryPath((root + "/src/sub").c_str()));
  ASSERT_TRUE(WriteFileText(root + "/src/sub/f", "f"));
  ASSERT_TRUE(MakeDirectoryPath((root + "/dst").c_str()));
  ASSERT_TRUE(MakeDirectoryPath((root + "/elsewhere").c_str()));
  // The target already has a link where the source has a real folder of the same name. Descending
  // by path alone would follow it and write f into the folder it points to.
  ASSERT_EQ(::symlink((root + "/elsewhere").c_str(), (root + "/dst/sub").c_str()), 0);
  CopyFolderTree((root + "/src").c_str(), (root + "/dst").c_str());
  EXPECT_FALSE(FileExists((root + "/elsewhere/f").c_str()));
}

}  // namespace
