// Where the program keeps the user's files: its data, log and cache folders
// and the Documents folder (LStandardFolders.h).
#include "foundation/LStandardFolders.h"

#include <sys/stat.h>

#include <cstring>

#include "foundation/LFile.h"
#include "foundation/LFormat.h"
#include "platform/PlatformFolders.h"

namespace {

// Creates a folder the program keeps its files in. The user's base folders
// may be missing on a fresh account, so an absolute path gets its parents
// too; a relative one (no home folder known) only its last level.
void MakeFolderIfMissing(const char* path) {
  if (!*path || FileExists(path)) return;
  if (path[0] == '/')
    MakeDirectoryPath(path);
  else
    ::mkdir(path, kPrivateFolderMode);
}

// The user's folder of that kind as the system names it, else the home
// folder joined with the fallback; whole whatever its length.
std::string UserFolderPath(int kind, const char* fallback) {
  std::string folder = PlatformUserFolder(kind);
  if (folder.empty()) {
    folder = PlatformHomeFolder();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    folder += fallback;
  }
  return folder;
}

}  // namespace

void GetHelpFolder(char out[kShortTextSize]) {
  SNPrintf(out, kShortTextSize, "%s%s", PlatformResourceFolder().c_str(), "/help");
}

void GetStandardFolder(char out[kShortTextSize], int kind, const char* fallback) {
  out[0] = '\0';
  const std::string named = PlatformUserFolder(kind);
  // A folder whose path does not fit is none: a cut path names another.
  if (!named.empty()) {
    if (named.size() < kShortTextSize) std::memcpy(out, named.c_str(), named.size() + 1);
    return;
  }
  if (!PathJoinWhole(out, kShortTextSize, PlatformHomeFolder().c_str(), fallback)) return;
  if (*out && !FileExists(out)) ::mkdir(out, kPrivateFolderMode);
}

void GetDocumentsFolder(char out[kShortTextSize]) { GetStandardFolder(out, kFolderDocuments, "Documents"); }

void GetDefaultBrowseFolder(char out[kShortTextSize]) {
  const std::string home = PlatformHomeFolder();
  std::string documents = PlatformUserFolder(kFolderDocuments);
  if (documents.empty() && !home.empty()) documents = home + "/Documents";
  CopyStringBounded(out, (IsFolder(documents.c_str()) ? documents : home).c_str(), kShortTextSize);
}

std::string GetAppDataFolderPath() {
  std::string folder = UserFolderPath(kFolderApplicationSupport, "Library/Application Support");
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + "Pursewell";
}

std::string GetConfigFolderPath() { return PlatformConfigFolder(); }

void GetAppDataFolder(char out[kPathSize]) {
  out[0] = '\0';
  const std::string path = GetAppDataFolderPath();
  if (path.size() >= kPathSize) return;
  // The fallback's own folder first, as the system's folders are searched.
  if (PlatformUserFolder(kFolderApplicationSupport).empty()) {
    char fallback[kPathSize];
    PathGetFolder(fallback, sizeof fallback, path.c_str());
    if (*fallback && !FileExists(fallback)) ::mkdir(fallback, kPrivateFolderMode);
  }
  std::memcpy(out, path.c_str(), path.size() + 1);
  MakeFolderIfMissing(out);
}

void GetAppDataSubfolder(const char* name, char out[kPathSize]) {
  GetAppDataFolder(out);
  if (!*out) return;
  if (!PathJoinWhole(out, kPathSize, out, name)) return;
  ::mkdir(out, kPrivateFolderMode);
}

void GetCachesFolder(char out[kShortTextSize]) {
  GetStandardFolder(out, kFolderCaches, "Library/Caches");
  MakeFolderIfMissing(out);
}

std::string GetCachesFolderPath() {
  const std::string folder = UserFolderPath(kFolderCaches, "Library/Caches");
  MakeFolderIfMissing(folder.c_str());
  return folder;
}

void CopyFolderTree(const char* source, const char* target) {
  if (!source || !target || !IsFolder(source)) return;
  if (!IsFolder(target) && !MakeDirectoryPath(target)) return;
  LDirEnumerator e;
  char from[kShortTextSize];
  char to[kShortTextSize];
  for (bool more = e.OpenPattern(source, "*"); more; more = e.NextMatch()) {
    if (!PathJoinWhole(from, source, e.GetName()) || !PathJoinWhole(to, target, e.GetName())) continue;
    // lstat: a link to a folder is copied as a link, not walked into.
    struct stat st;
    if (::lstat(from, &st) == 0 && S_ISDIR(st.st_mode)) {
      // Nor is a link already in the target walked into.
      ::mkdir(to, kPrivateFolderMode);
      if (::lstat(to, &st) == 0 && S_ISDIR(st.st_mode)) CopyFolderTree(from, to);
    } else {
      CopyFileSafely(from, to);
    }
  }
}
