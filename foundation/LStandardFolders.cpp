// Where the program keeps the user's files: its data, log and cache folders
// and the Documents folder (LStandardFolders.h).
#include "foundation/LStandardFolders.h"

#include <sys/stat.h>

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

}  // namespace

void GetHelpFolder(char out[kShortTextSize]) {
  SNPrintf(out, kShortTextSize, "%s%s", PlatformResourceFolder().c_str(), "/help");
}

void GetStandardFolder(char out[kShortTextSize], int kind, const char* fallback) {
  out[0] = '\0';
  const std::string named = PlatformUserFolder(kind);
  if (!named.empty()) {
    CopyStringBounded(out, named.c_str(), kShortTextSize);
    return;
  }
  PathJoin(out, PlatformHomeFolder().c_str(), fallback);
  if (*out && !FileExists(out)) ::mkdir(out, kPrivateFolderMode);
}

void GetDocumentsFolder(char out[kShortTextSize]) { GetStandardFolder(out, kFolderDocuments, "Documents"); }

void GetDefaultBrowseFolder(char out[kShortTextSize]) {
  const std::string home = PlatformHomeFolder();
  std::string documents = PlatformUserFolder(kFolderDocuments);
  if (documents.empty() && !home.empty()) documents = home + "/Documents";
  CopyStringBounded(out, (IsFolder(documents.c_str()) ? documents : home).c_str(), kShortTextSize);
}

void GetAppDataFolder(char out[kShortTextSize]) {
  GetStandardFolder(out, kFolderApplicationSupport, "Library/Application Support");
  PathJoin(out, out, "Pursewell");
  MakeFolderIfMissing(out);
}

void GetAppDataSubfolder(const char* name, char out[kShortTextSize]) {
  GetAppDataFolder(out);
  PathJoin(out, out, name);
  ::mkdir(out, kPrivateFolderMode);
}

void GetCachesFolder(char out[kShortTextSize]) {
  GetStandardFolder(out, kFolderCaches, "Library/Caches");
  MakeFolderIfMissing(out);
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
