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

void GetSharedDataFolder(char out[kShortTextSize]) { GetAppDataSubfolder("Shared", out); }

void GetUserDatabasePath(char out[kShortTextSize]) {
  char appData[kShortTextSize];
  GetAppDataFolder(appData);
  SNPrintf(out, kShortTextSize, "%s/Shared/pursewell.vdb", appData);
}

void GetNamedDatabasePath(char out[kShortTextSize], const char* name) {
  MigrateLegacyInstanceFile(name);
  char shared[kShortTextSize], fileName[kShortTextSize];
  GetSharedDataFolder(shared);
  DataFileName(fileName, name);
  PathJoin(out, shared, fileName, kDataFileSuffix);
}

void MigrateLegacyDatabaseFile() {
  static constexpr const char* kKey = "MigratedSQLiteDatabaseFilePath";
  if (IsMigrationDone(kKey)) return;
  char appData[kShortTextSize], shared[kShortTextSize];
  char legacyPath[kShortTextSize], newPath[kShortTextSize];
  GetAppDataFolder(appData);
  GetSharedDataFolder(shared);
  PathJoin(legacyPath, appData, kDefaultDataFileName);
  PathJoin(newPath, shared, kDefaultDataFileName);
  CopyLegacyFile(legacyPath, newPath);
  SetProfileString(kMigrationSection, kKey, "1");
}

void MigrateLegacyInstanceFile(const char* name) {
  static constexpr const char* kKey = "MigratedSQLiteInstanceFilePath";
  if (IsMigrationDone(kKey)) return;
  char appData[kShortTextSize], shared[kShortTextSize], fileName[kShortTextSize];
  char legacyPath[kShortTextSize], newPath[kShortTextSize];
  GetAppDataFolder(appData);
  GetSharedDataFolder(shared);
  DataFileName(fileName, name);
  PathJoin(newPath, shared, fileName, kDataFileSuffix);
  // Earlier versions kept the name as it was given.
  PathJoin(legacyPath, appData, name, kDataFileSuffix);
  CopyLegacyFile(legacyPath, newPath);
  PathJoin(legacyPath, appData, fileName, kDataFileSuffix);
  CopyLegacyFile(legacyPath, newPath);
  SetProfileString(kMigrationSection, kKey, "1");
}

// ---- Store constructors ----

LSQLDataStore<LAppSQLDatabase>::LSQLDataStore() {
  char shared[kShortTextSize], path[kShortTextSize];
  GetSharedDataFolder(shared);
  PathJoin(path, shared, kDefaultDataFileName);
  OpenExisting(path);
}

LSQLDataStore<LAppSQLDatabase>::LSQLDataStore(const char* name) {
  char path[kShortTextSize];
  GetNamedDatabasePath(path, name);
  OpenExisting(path);
}
