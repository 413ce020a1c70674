// Where the data files live and the one-time moves from the layout of
// earlier versions.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "datastore/LSQLDatabase.h"
#include "foundation/LFile.h"
#include "foundation/LPreferences.h"
#include "foundation/LStandardFolders.h"
#include "tests/datastore/DataStoreTestUtil.h"

namespace {

// Checks where the data files live and how files left in the application data folder reach the
// shared one. Each test plants files with known text in one folder or both, calls a migration
// function or lets GetNamedDatabasePath run it, and then reads what stands at the target. Moves
// are remembered in the profile settings, which outlast a test, so the fixture resets that state
// and removes the files first.
std::string AppData(const char* name) {
  char folder[kPathSize];
  GetAppDataFolder(folder);
  return std::string(folder) + "/" + name;
}

std::string Shared(const char* name) {
  char folder[kPathSize];
  GetSharedDataFolder(folder);
  return std::string(folder) + "/" + name;
}

class DataFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // "0" marks both moves as not yet done. A move made in one test would otherwise keep the next
    // test's move from happening.
    SetProfileString("AppSQLDatabase", "MigratedSQLiteDatabaseFilePath", "0");
    SetProfileString("AppSQLDatabase", "MigratedSQLiteInstanceFilePath", "0");
    // Both spellings of the named file are removed, because on a case-sensitive file system they
    // are two different files.
    for (const char* name : {"database.db", "pursewell.vdb", "Pursewell.vdb", "other.vdb"}) {
      unlink(AppData(name).c_str());
      unlink(Shared(name).c_str());
    }
  }
};

TEST_F(DataFiles, OneSpellingOfTheUserDataFile) {
  char user[kPathSize], named[kPathSize];
  GetUserDatabasePath(user);
  GetNamedDatabasePath(named, "Pursewell");
  EXPECT_STREQ(user, named);
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  ASSERT_NE(dataHome, nullptr);
  EXPECT_EQ(std::string(user), std::string(dataHome) + "/Pursewell/Shared/pursewell.vdb");
}

TEST_F(DataFiles, LegacyDefaultFileIsCopiedOnce) {
  ASSERT_TRUE(pwtest::WriteFileText(AppData("database.db"), "old data"));
  MigrateLegacyDatabaseFile();
  EXPECT_EQ(pwtest::ReadFileText(Shared("database.db")), "old data");
  EXPECT_TRUE(FileExists(AppData("database.db").c_str()));  // left in place
  // Done once: a later legacy file is not copied again.
  unlink(Shared("database.db").c_str());
  // The legacy file is still there and its copy is gone, so only the remembered first move can
  // hold this call back.
  MigrateLegacyDatabaseFile();
  EXPECT_FALSE(FileExists(Shared("database.db").c_str()));
}

TEST_F(DataFiles, ExistingDataFilesAreNeverReplaced) {
  ASSERT_TRUE(pwtest::WriteFileText(AppData("database.db"), "old data"));
  ASSERT_TRUE(pwtest::WriteFileText(Shared("database.db"), "current data"));
  MigrateLegacyDatabaseFile();
  EXPECT_EQ(pwtest::ReadFileText(Shared("database.db")), "current data");

  // The old file is spelled with a capital P and the current one without; the migration has to see
  // them as source and target.
  ASSERT_TRUE(pwtest::WriteFileText(AppData("Pursewell.vdb"), "old named data"));
  ASSERT_TRUE(pwtest::WriteFileText(Shared("pursewell.vdb"), "current named data"));
  MigrateLegacyInstanceFile("Pursewell");
  EXPECT_EQ(pwtest::ReadFileText(Shared("pursewell.vdb")), "current named data");
}

TEST_F(DataFiles, LegacyNamedFileMovesOnlyAtTheFirstNamedOpen) {
  ASSERT_TRUE(pwtest::WriteFileText(AppData("Pursewell.vdb"), "old named data"));
  ASSERT_TRUE(pwtest::WriteFileText(AppData("other.vdb"), "other data"));
  char path[kPathSize];
  GetNamedDatabasePath(path, "Pursewell");
  EXPECT_EQ(pwtest::ReadFileText(path), "old named data");
  // The first named open used up the single move, so other.vdb is not brought over and the
  // returned path names no file.
  GetNamedDatabasePath(path, "Other");
  EXPECT_FALSE(FileExists(path));
}

}  // namespace
