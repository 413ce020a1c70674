// A data folder deep below the home folder (a long XDG_DATA_HOME): the data
// file, the template beside it and the test copy of a restore keep their
// whole paths, so every start upgrades the user's book and never puts the
// empty template in its place, and backups and restores work there.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "datastore/LBackup.h"
#include "datastore/LDocument.h"
#include "datastore/LInstall.h"
#include "datastore/LSQLDatabase.h"
#include "foundation/LFile.h"
#include "tests/datastore/DataStoreTestUtil.h"

using namespace pwtest;

namespace {

// Buffers as large as the system's longest path.
constexpr size_t kWholePath = 4096;

class LongDataPath : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("XDG_DATA_HOME");
    saved_ = old ? old : "";
  }
  void TearDown() override { ::setenv("XDG_DATA_HOME", saved_.c_str(), 1); }

  // Points XDG_DATA_HOME at a new folder whose path is about that long.
  std::string DeepDataHome(size_t length) {
    std::string folder = MakeTempDir("deep");
    while (folder.size() + 1 < length)
      folder += "/" + std::string(std::min<size_t>(200, length - folder.size() - 1), 'd');
    EXPECT_TRUE(MakeDirectoryPath(folder.c_str()));
    ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    return folder;
  }

  std::string saved_;
};

std::string Count(const std::string& book) { return Sql(book, "SELECT count(*) FROM Transactions;"); }

// What a start does to the data file, and what it opens.
std::string StartAndCount() {
  InstallOrUpgradeDataFile();
  LProfile profile;
  if (!profile.OpenDatabase("Pursewell")) return std::string("not opened: ") + profile.szOpenError;
  int count = -1;
  profile.pStore->QueryInt("SELECT count(*) FROM Transactions", &count);
  return std::to_string(count);
}

}  // namespace

// Data folders of 232 bytes and more once cut the data file and the template
// to one name, and every start put the empty template over the book.
TEST_F(LongDataPath, TheBookIsKeptAcrossStarts) {
  for (const size_t length : {240u, 300u, 420u}) {
    SCOPED_TRACE(length);
    const std::string home = DeepDataHome(length);
    const std::string shared = home + "/Pursewell/Shared";
    const std::string book = shared + "/pursewell.vdb";
    ASSERT_TRUE(MakeDirectoryPath(shared.c_str()));
    ASSERT_TRUE(WriteFileText(book, ReadFileText(TemplatePath())));
    std::string rows;
    for (int i = 1; i <= 11; ++i)
      rows += "INSERT INTO Transactions (ID, Account, Amount, TransactionDate, Deleted) VALUES (" + std::to_string(i) +
              ", 1, " + std::to_string(i * 100) + ", '2026-01-0" + std::to_string(i % 9 + 1) + "', 0);";
    Sql(book, rows);
    ASSERT_EQ(Count(book), "11");

    char user[kWholePath];
    GetUserDatabasePath(user);
    EXPECT_EQ(std::string(user), book);
    for (int start = 0; start < 3; ++start) {
      // The installation step puts a new template beside the book each time.
      ASSERT_TRUE(WriteFileText(shared + "/pursewell-0.vdb", ReadFileText(TemplatePath())));
      EXPECT_EQ(StartAndCount(), "11") << "start " << start;
      EXPECT_EQ(Count(book), "11") << "start " << start;
    }
  }
}

// A backup of the deep data folder and its restore after the book lost its
// rows: the restored book has them all, and no holding or staging folder
// stays beside the Shared folder.
TEST_F(LongDataPath, BackupsAndRestoresWorkThere) {
  const std::string home = DeepDataHome(420);
  const std::string shared = home + "/Pursewell/Shared";
  const std::string book = shared + "/pursewell.vdb";
  ASSERT_TRUE(MakeDirectoryPath(shared.c_str()));
  ASSERT_TRUE(WriteFileText(book, ReadFileText(TemplatePath())));
  Sql(book, "INSERT INTO PayAccounts (ID, PayName) VALUES (9001, 'deep');");
  const std::string backup = MakeTempDir("media") + "/Pursewell-Backup-2026-12-14";
  ASSERT_EQ(CopyFolderRecursive(nullptr, shared.c_str(), backup.c_str(), true), kTaskDone);
  EXPECT_EQ(Sql(backup + "/pursewell.vdb", "SELECT PayName FROM PayAccounts WHERE ID = 9001;"), "deep");

  Sql(book, "DELETE FROM PayAccounts;");
  EXPECT_TRUE(CheckBackupFolder(backup.c_str()));
  char holding[kWholePath];
  ASSERT_EQ(RestoreDataFolder(nullptr, backup.c_str(), shared.c_str(), holding), kTaskDone);
  EXPECT_EQ(Sql(book, "SELECT PayName FROM PayAccounts WHERE ID = 9001;"), "deep");
  EXPECT_EQ(std::string(holding).rfind(home + "/Pursewell/", 0), 0u) << holding;
  EXPECT_EQ(FolderNames(home + "/Pursewell"), std::set<std::string>{"Shared"});
  EXPECT_EQ(FolderNames(shared), (std::set<std::string>{"pursewell.vdb"}));
}
