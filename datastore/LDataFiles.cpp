// Where the data files live, the store constructors that open them, and the
// one-time moves from the folder layout of earlier versions.
#include <cstring>

#include "datastore/LSQLDatabase.h"
#include "foundation/LFile.h"
#include "foundation/LFormat.h"
#include "foundation/LPreferences.h"
#include "foundation/LStandardFolders.h"

namespace {

constexpr const char* kMigrationSection = "AppSQLDatabase";
constexpr const char* kDefaultDataFileName = "database.db";
constexpr const char* kDataFileSuffix = ".vdb";

// The file name of a named data file: the name in lower case.
void DataFileName(char out[kShortTextSize], const char* name) {
  CopyStringBounded(out, name, kShortTextSize);
  MakeLowerInPlace(out);
}

// A preference flag of the migration section is set when it holds anything
// but the empty text or "0".
bool IsMigrationDone(const char* key) {
  char value[kShortTextSize];
  GetCurrentUserProfileString(kMigrationSection, key, "", value);
  return value[0] && std::strcmp(value, "0") != 0;
}

// Copies the legacy file into place when it exists and nothing is at the new
// place yet; an existing data file is never replaced.
void CopyLegacyFile(const char* legacyPath, const char* newPath) {
  if (FileExists(legacyPath) && !FileExists(newPath)) CopyFileSafely(legacyPath, newPath);
}

}  // namespace

bool IsDataFolderUsable(std::string* folder) {
  const std::string path = GetAppDataFolderPath();
  if (folder) *folder = path;
  return !path.empty() && path.size() + kDataFilePathRoom <= kDataFilePathMax;
}

void GetSharedDataFolder(char out[kPathSize]) {
  // A folder whose data files cannot be opened is none, and is not made.
  out[0] = '\0';
  if (IsDataFolderUsable()) GetAppDataSubfolder("Shared", out);
}

void GetUserDatabasePath(char out[kPathSize]) {
  char appData[kPathSize] = "";
  if (IsDataFolderUsable()) GetAppDataFolder(appData);
  out[0] = '\0';
  // A path that cannot be held whole is none: a cut one could name another
  // file, the template say.
  if (*appData) PathJoinWhole(out, kPathSize, appData, "Shared/pursewell.vdb");
}

void GetNamedDatabasePath(char out[kPathSize], const char* name) {
  MigrateLegacyInstanceFile(name);
  char shared[kPathSize], fileName[kShortTextSize];
  GetSharedDataFolder(shared);
  DataFileName(fileName, name);
  out[0] = '\0';
  if (*shared) PathJoinWhole(out, kPathSize, shared, fileName, kDataFileSuffix);
}

void MigrateLegacyDatabaseFile() {
  static constexpr const char* kKey = "MigratedSQLiteDatabaseFilePath";
  if (IsMigrationDone(kKey) || !IsDataFolderUsable()) return;
  char appData[kPathSize], shared[kPathSize];
  char legacyPath[kPathSize], newPath[kPathSize];
  GetAppDataFolder(appData);
  GetSharedDataFolder(shared);
  if (!*appData || !*shared || !PathJoinWhole(legacyPath, kPathSize, appData, kDefaultDataFileName) ||
      !PathJoinWhole(newPath, kPathSize, shared, kDefaultDataFileName))
    return;
  CopyLegacyFile(legacyPath, newPath);
  SetProfileString(kMigrationSection, kKey, "1");
}

void MigrateLegacyInstanceFile(const char* name) {
  static constexpr const char* kKey = "MigratedSQLiteInstanceFilePath";
  if (IsMigrationDone(kKey) || !IsDataFolderUsable()) return;
  char appData[kPathSize], shared[kPathSize], fileName[kShortTextSize];
  char legacyPath[kPathSize], newPath[kPathSize];
  GetAppDataFolder(appData);
  GetSharedDataFolder(shared);
  DataFileName(fileName, name);
  if (!*appData || !*shared || !PathJoinWhole(newPath, kPathSize, shared, fileName, kDataFileSuffix)) return;
  // Earlier versions kept the name as it was given.
  if (PathJoinWhole(legacyPath, kPathSize, appData, name, kDataFileSuffix)) CopyLegacyFile(legacyPath, newPath);
  if (PathJoinWhole(legacyPath, kPathSize, appData, fileName, kDataFileSuffix)) CopyLegacyFile(legacyPath, newPath);
  SetProfileString(kMigrationSection, kKey, "1");
}

// ---- Store constructors ----

LSQLDataStore<LAppSQLDatabase>::LSQLDataStore() {
  char shared[kPathSize], path[kPathSize];
  GetSharedDataFolder(shared);
  if (!*shared || !PathJoinWhole(path, kPathSize, shared, kDefaultDataFileName)) path[0] = '\0';
  OpenExisting(path);
}

LSQLDataStore<LAppSQLDatabase>::LSQLDataStore(const char* name) {
  char path[kPathSize];
  GetNamedDatabasePath(path, name);
  OpenExisting(path);
}
