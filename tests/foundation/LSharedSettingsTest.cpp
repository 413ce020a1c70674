// The shared settings file and the INI profile: order, other programs'
// values, locks and several writing processes.
#include "foundation/LSharedSettings.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "foundation/LIniProfile.h"
#include "foundation/LSystemUtils.h"
#include "testsupport/TestHome.h"

namespace {

std::string SettingsPath() {
  char path[kPathSize];
  GetSharedSettingsPath(path);
  return path;
}

std::string Get(const char* section, const char* key, const char* def = "default") {
  char out[kShortTextSize];
  GetSharedSetting(section, key, def, out);
  return out;
}

}  // namespace

TEST(SharedSettings, LivesInTheSharedDataFolderAndStartsEmpty) {
  const std::string path = SettingsPath();
  EXPECT_EQ(path, pwtest::TestHome() + "/.local/share/Pursewell/Shared/SharedSettings.xml");
  struct stat info;
  ASSERT_EQ(stat((pwtest::TestHome() + "/.local/share/Pursewell/Shared").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(Get("Settings", "RelatedRuns"), "default");
}

TEST(SharedSettings, WritesSectionsAndKeysInOrderAndReadsThemBack) {
  ASSERT_TRUE(SetSharedSetting("Settings", "RelatedRuns", "3"));
  ASSERT_TRUE(SetSharedSetting("Software", "Ref", "A&B <\"x\"> 'y'"));
  ASSERT_TRUE(SetSharedSetting("Settings", "Other", ""));
  ASSERT_TRUE(SetSharedSetting("Settings", "RelatedRuns", "4"));
  EXPECT_EQ(pwtest::ReadFileText(SettingsPath()),
            "<Settings>\n\t<RelatedRuns value=\"4\"/>\n\t<Other value=\"\"/>\n</Settings>\n"
            "<Software>\n\t<Ref value=\"A&amp;B &lt;&quot;x&quot;&gt; 'y'\"/>\n</Software>\n");
  EXPECT_EQ(Get("Settings", "RelatedRuns"), "4");
  EXPECT_EQ(Get("Software", "Ref"), "A&B <\"x\"> 'y'");
  EXPECT_EQ(Get("Settings", "Other"), "");
  EXPECT_EQ(Get("Settings", "Missing"), "default");
  EXPECT_EQ(Get("Missing", "RelatedRuns"), "default");
  struct stat info;
  ASSERT_EQ(stat(SettingsPath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(SharedSettings, KeepsWhatOtherProgramsWrote) {
  // Another program's file: a declaration, a comment, an extra attribute,
  // and a second section of the same name whose key is never looked at.
  ASSERT_TRUE(pwtest::WriteFileText(SettingsPath(),
                                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- written elsewhere -->\n"
                                    "<Distributor>\n\t<Name value=\"Old\" note=\"keep\"/>\n</Distributor>\n"
                                    "<Distributor>\n\t<URL value=\"https://example.com/\"/>\n</Distributor>\n"));
  EXPECT_EQ(Get("Distributor", "URL"), "default");
  ASSERT_TRUE(SetSharedSetting("Distributor", "Name", "New"));
  ASSERT_TRUE(SetSharedSetting("Settings", "RelatedRuns", "-1"));
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- written elsewhere -->\n"
      "<Distributor>\n\t<Name note=\"keep\" value=\"New\"/>\n</Distributor>\n"
      "<Distributor>\n\t<URL value=\"https://example.com/\"/>\n</Distributor>\n"
      "<Settings>\n\t<RelatedRuns value=\"-1\"/>\n</Settings>\n";
  EXPECT_EQ(pwtest::ReadFileText(SettingsPath()), expected);
  // Rewriting changes nothing more.
  ASSERT_TRUE(SetSharedSetting("Settings", "RelatedRuns", "-1"));
  EXPECT_EQ(pwtest::ReadFileText(SettingsPath()), expected);
}

TEST(SharedSettings, AWriterGivesUpOnALockedFileAndNeverWipesAnUnreadableOne) {
  ASSERT_TRUE(SetSharedSetting("Settings", "RelatedRuns", "1"));
  const std::string before = pwtest::ReadFileText(SettingsPath());

  // A reader holds the file: the writer can read it but not lock it.
  int holder = open(SettingsPath().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(holder, LOCK_SH), 0);
  EXPECT_FALSE(SetSharedSetting("Settings", "RelatedRuns", "2"));
  close(holder);
  EXPECT_EQ(pwtest::ReadFileText(SettingsPath()), before);

  // A file too large for the memory left cannot be read: it is not
  // replaced by a file holding only the new setting.
  SetAvailableMemoryForTesting(100);
  EXPECT_FALSE(SetSharedSetting("Software", "Ref", "x"));
  SetAvailableMemoryForTesting(0);
  EXPECT_EQ(pwtest::ReadFileText(SettingsPath()), before);
  EXPECT_TRUE(SetSharedSetting("Software", "Ref", "x"));
}

TEST(SharedSettings, WritersInSeveralProcessesLoseNoChange) {
  // Each process sets keys of its own in the same section. A writer that
  // finds the file locked gives up and says so; the processes try again
  // until each change is reported saved, and then every one is in the file.
  constexpr int kProcesses = 3;
  constexpr int kKeys = 20;
  pid_t children[kProcesses];
  for (int c = 0; c < kProcesses; ++c) {
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      for (int i = 0; i < kKeys; ++i) {
        const std::string key = "P" + std::to_string(c) + "K" + std::to_string(i);
        const time_t giveUp = time(nullptr) + 60;
        while (!SetSharedSetting("Runs", key.c_str(), std::to_string(i).c_str())) {
          if (time(nullptr) > giveUp) _exit(1);
          usleep(200);
        }
      }
      _exit(0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  int found = 0;
  for (int c = 0; c < kProcesses; ++c)
    for (int i = 0; i < kKeys; ++i)
      if (Get("Runs", ("P" + std::to_string(c) + "K" + std::to_string(i)).c_str()) == std::to_string(i)) ++found;
  EXPECT_EQ(found, kProcesses * kKeys);
}

TEST(IniProfile, FlushesSectionsAndKeysWithCrLfLines) {
  const std::string dir = pwtest::MakeTempDir("ini");
  LIniProfileFile* file = new LIniProfileFile;
  CopyStringBounded(file->szPath, (dir + "/profile.ini").c_str(), kShortTextSize);
  auto* first = new LIniProfileSection;
  CopyStringBounded(first->szName, "Window", kShortTextSize);
  auto* x = new LIniProfileKey;
  CopyStringBounded(x->szName, "X", kShortTextSize);
  x->strValue = "10";
  auto* y = new LIniProfileKey;
  CopyStringBounded(y->szName, "Y", kShortTextSize);
  y->strValue = "20";
  x->pNext = y;
  first->pFirstKey = x;
  auto* second = new LIniProfileSection;
  CopyStringBounded(second->szName, "Long", kShortTextSize);
  auto* big = new LIniProfileKey;
  CopyStringBounded(big->szName, "Text", kShortTextSize);
  big->strValue = std::string(1000, 'v').c_str();
  second->pFirstKey = big;
  first->pNext = second;
  file->pFirstSection = first;
  file->bDirty = true;

  // Locked by another writer: nothing is written and the file stays dirty.
  ASSERT_TRUE(pwtest::WriteFileText(file->szPath, "old"));
  int holder = open(file->szPath, O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  EXPECT_FALSE(FlushIniProfileFile(file));
  EXPECT_TRUE(file->bDirty);
  EXPECT_EQ(pwtest::ReadFileText(file->szPath), "old");
  close(holder);

  ASSERT_TRUE(FlushIniProfileFile(file));
  // A long line is cut but keeps its line end.
  const std::string expected =
      "[Window]\r\nX=10\r\nY=20\r\n\r\n[Long]\r\nText=" + std::string(549 - 5, 'v') + "\r\n\r\n";
  EXPECT_EQ(pwtest::ReadFileText(file->szPath), expected);
  EXPECT_FALSE(file->bDirty);
  EXPECT_EQ(file->nSize, expected.size());
  EXPECT_NE(file->tModified, 0);

  // The list flushes what changed when it is destroyed.
  {
    LIniProfileList list;
    list.pHead = file;
    x->strValue = "11";
    file->bDirty = true;
  }
  EXPECT_EQ(pwtest::ReadFileText(dir + "/profile.ini").substr(0, 16), "[Window]\r\nX=11\r\n");
}
