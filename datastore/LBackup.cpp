// Backup and restore of the user's data folder without windows (LBackup.h).
#include "datastore/LBackup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datastore/LInstall.h"
#include "datastore/LSQLDatabase.h"
#include "foundation/LDateTime.h"
#include "foundation/LFile.h"
#include "foundation/LFormat.h"
#include "foundation/LTaskContext.h"
#include "platform/PlatformFiles.h"

namespace {

// How long the snapshot waits for a writer that holds the database locked.
constexpr int kSnapshotBusyLimitMs = 20000;
constexpr int kSnapshotBusyStepMs = 20;

// The companions SQLite keeps beside a database file.
constexpr const char* kDatabaseCompanions[] = {"-journal", "-wal", "-shm"};

// Staging folders of a restore end in this.
constexpr const char* kStagingSuffix = ".restoring";
// The longest number a holding folder's name holds (the time in seconds),
// and the longest number after it.
constexpr size_t kHoldingDigitsMax = 20;
constexpr size_t kHoldingNumberDigitsMax = 3;

std::atomic<void (*)(const char*)> g_restoreStepHook{nullptr};

void CallRestoreStepHook(const char* step) {
  if (void (*hook)(const char*) = g_restoreStepHook.load()) hook(step);
}

// The count of n digits at the start of the text.
size_t CountDigits(std::string_view text) {
  size_t n = 0;
  while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
  return n;
}

// A holding folder's name: the time in seconds, and "-<n>" when that was
// taken ("1765000000", "1765000000-2").
bool IsHoldingName(std::string_view name) {
  const size_t digits = CountDigits(name);
  if (digits == 0 || digits > kHoldingDigitsMax) return false;
  if (digits == name.size()) return true;
  if (name[digits] != '-') return false;
  const std::string_view number = name.substr(digits + 1);
  const size_t more = CountDigits(number);
  return more > 0 && more <= kHoldingNumberDigitsMax && more == number.size() && number[0] != '0';
}

// Which of two holding folders' names a later restore made: the later
// second, and in one second the higher number after it.
bool IsLaterHoldingName(const std::string& name, const std::string& than) {
  auto key = [](const std::string& holding) {
    const size_t digits = CountDigits(holding);
    return std::make_pair(std::strtoull(holding.substr(0, digits).c_str(), nullptr, 10),
                          digits < holding.size() ? std::atoi(holding.c_str() + digits + 1) : 0);
  };
  return key(name) > key(than);
}

// A staging folder's name: a holding folder's name and ".restoring".
bool IsStagingName(std::string_view name) {
  const size_t tail = std::strlen(kStagingSuffix);
  return name.size() > tail && name.substr(name.size() - tail) == kStagingSuffix &&
         IsHoldingName(name.substr(0, name.size() - tail));
}

// The entry of the open folder is a real folder (never a link) of the
// user's own.
bool IsOwnFolderAt(int folderFd, const char* name) {
  struct stat st;
  return ::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// The same for a regular file.
bool IsOwnFileAt(int folderFd, const char* name) {
  struct stat st;
  return ::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

// The names of the folder's entries ("." and ".." left out), and its
// descriptor in *fd, through which they are examined without following a
// link (-1 when it could not be opened, the names then empty; the caller
// closes it). The folder itself is the caller's own, also when its path
// leads through a link (the backup folder held open, a data folder kept
// elsewhere).
std::vector<std::string> ReadFolderAt(const char* folder, int* fd) {
  std::vector<std::string> names;
  *fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (*fd < 0) return names;
  const int walked = ::dup(*fd);
  DIR* dir = walked < 0 ? nullptr : ::fdopendir(walked);
  if (!dir) {
    if (walked >= 0) ::close(walked);
    return names;
  }
  while (const struct dirent* entry = ::readdir(dir))
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      names.emplace_back(entry->d_name);
  ::closedir(dir);
  return names;
}

// Whether a failure's errno says the disk is full.
bool IsDiskFullErrno(int error) { return error == ENOSPC || error == EDQUOT; }

// Whether an SQLite result says the disk is full: SQLITE_FULL, or an I/O
// error the system gave as ENOSPC.
bool IsDiskFullResult(sqlite3* db, int rc) {
  return (rc & 0xFF) == SQLITE_FULL || ((rc & 0xFF) == SQLITE_IOERR && db && IsDiskFullErrno(sqlite3_system_errno(db)));
}

// How many numbered holding-folder names a restore tries within one second.
constexpr int kHoldingNameTries = 100;

bool EndsWith(const std::string& text, const char* tail) {
  const size_t n = std::strlen(tail);
  return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// The name of a database file in the source folder whose companion this is.
bool IsCompanionOfDatabase(const std::string& folder, const char* name) {
  std::string entry(name);
  for (const char* tail : kDatabaseCompanions) {
    if (!EndsWith(entry, tail)) continue;
    if (IsSQLiteDataFile((folder + "/" + entry.substr(0, entry.size() - std::strlen(tail))).c_str())) return true;
  }
  return false;
}

// What a copy killed before its end leaves: the hidden new file of a
// replacement, and the journal SQLite keeps beside a snapshot's new file.
bool IsLeftoverOfACopy(const char* name) {
  if (PlatformIsReplacementFileName(name)) return true;
  std::string entry(name);
  for (const char* tail : kDatabaseCompanions)
    if (EndsWith(entry, tail) &&
        PlatformIsReplacementFileName(entry.substr(0, entry.size() - std::strlen(tail)).c_str()))
      return true;
  return false;
}

// A folder on the way down from the copy's source, by its identity.
struct LFolderId {
  dev_t device;
  ino_t inode;
};

// The copy never makes a link: an entry that is a link stands for what it
// points to, which is examined (and, being a folder, walked) in its stead.
// False when the link leads nowhere.
bool ResolveEntry(std::string& path, struct stat& st) {
  if (::lstat(path.c_str(), &st) != 0) return false;
  if (!S_ISLNK(st.st_mode)) return true;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return false;
  path = resolved;
  std::free(resolved);
  return ::lstat(path.c_str(), &st) == 0;
}

// What a copy could not copy: how many entries, and whether some of them
// failed because the destination's disk is full.
struct LCopyTally {
  int nFailures = 0;
  bool bDiskFull = false;

  // Counts a failed entry; error is the errno of its failure (0: none).
  void Fail(int error = 0) {
    ++nFailures;
    bDiskFull = bDiskFull || IsDiskFullErrno(error);
  }
};

// Copies the folder's entries into destination, both whole paths (never cut
// into a fixed buffer). up holds the folders being walked, so that a link
// back to one of them is not followed round.
LTaskResult CopyTree(LTaskContext* task, const std::string& source, const std::string& destination, bool snapshot,
                     std::vector<LFolderId>& up, LCopyTally& tally) {
  // What a copy into the same folder left when it was killed goes first.
  RemoveCopyLeftovers(destination.c_str());
  std::vector<std::string> names;
  {
    DIR* dir = ::opendir(source.c_str());
    if (!dir) {
      // One that cannot be opened is a failure, never an empty success.
      tally.Fail();
      return kTaskDone;
    }
    while (const struct dirent* entry = ::readdir(dir))
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
        names.emplace_back(entry->d_name);
    ::closedir(dir);
  }
  for (const std::string& entry : names) {
    const char* name = entry.c_str();
    if (task && task->IsStopRequested()) return kTaskStopped;
    // What a copy left half done, and the journal of a database (whose
    // content a snapshot already holds, and which would roll a restored
    // database back), are no part of the data.
    if (IsLeftoverOfACopy(name) || IsCompanionOfDatabase(source, name)) continue;
    std::string from = source + "/" + entry;
    const std::string to = destination + "/" + entry;
    if (task) task->SetStatusText(name, 1);
    struct stat st;
    if (!ResolveEntry(from, st)) {
      tally.Fail();
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      bool walked = false;
      for (const LFolderId& id : up) walked = walked || (id.device == st.st_dev && id.inode == st.st_ino);
      if (walked) {
        tally.Fail();
        continue;
      }
      // A link already in the destination is not walked into.
      struct stat made;
      if (::mkdir(to.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) {
        tally.Fail(errno);
        continue;
      }
      if (::lstat(to.c_str(), &made) != 0 || !S_ISDIR(made.st_mode)) {
        tally.Fail();
        continue;
      }
      up.push_back({st.st_dev, st.st_ino});
      const LTaskResult result = CopyTree(task, from, to, snapshot, up, tally);
      up.pop_back();
      if (result == kTaskStopped) return kTaskStopped;
    } else if (snapshot && S_ISREG(st.st_mode) && IsSQLiteDataFile(from.c_str())) {
      bool full = false;
      if (!SnapshotDatabaseFile(task, from.c_str(), to.c_str(), &full)) {
        if (task && task->IsStopRequested()) return kTaskStopped;
        tally.Fail(full ? ENOSPC : 0);
      }
    } else if (!S_ISREG(st.st_mode)) {
      tally.Fail();
    } else if (!CopyFileSafely(from.c_str(), to.c_str())) {
      tally.Fail(errno);
    }
  }
  return kTaskDone;
}

// Deletes the folders of the parent whose names pass the test: real
// folders of the user's own, never a link.
template <class IsOurs>
void DeleteOwnFoldersNamed(const char* parent, IsOurs isOurs) {
  int fd = -1;
  const std::vector<std::string> names = ReadFolderAt(parent, &fd);
  char path[kPathSize];
  for (const std::string& name : names)
    if (isOurs(name) && IsOwnFolderAt(fd, name.c_str()) && PathJoinWhole(path, sizeof path, parent, name.c_str()))
      DeleteFolderRecursive(path);
  if (fd >= 0) ::close(fd);
}

// The staging folders of earlier, interrupted restores.
void DeleteStagingFolders(const char* parent) { DeleteOwnFoldersNamed(parent, IsStagingName); }

// Puts the staging folder in the Shared folder's place and the old Shared
// folder at the holding path. The exchange is one step: the Shared folder
// name never stands empty. Without it (file systems that cannot exchange)
// two renames, the first undone when the second fails.
bool SwapIntoPlace(const char* staging, const char* shared, const char* holding) {
  if (::renameat2(AT_FDCWD, staging, AT_FDCWD, shared, RENAME_EXCHANGE) == 0) {
    // The old data now sits at the staging path; the new data is in place
    // whatever happens to the old.
    CallRestoreStepHook(kRestoreStepSwapped);
    ::rename(staging, holding);
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  if (::rename(shared, holding) != 0) return false;
  if (::rename(staging, shared) == 0) return true;
  ::rename(holding, shared);
  return false;
}

}  // namespace

bool TestFolderWritable(const char* folder) {
  if (!folder || !*folder) return false;
  char name[kShortTextSize];
  SNPrintf(name, kShortTextSize, "%zx__wt", static_cast<size_t>(::gettid()));
  char path[kShortTextSize];
  if (!PathJoinWhole(path, folder, name)) return false;
  const int fd = ::open(path, O_CREAT | O_RDWR | O_CLOEXEC | O_NOFOLLOW, kPrivateFileMode);
  if (fd < 0) {
    // An open that failed may still have left a file behind (EINTR after
    // the create, say); the test leaves nothing.
    if (errno != EACCES && errno != EROFS && errno != ENOENT) ::unlink(path);
    return false;
  }
  const bool locked = FlockWithRetry(fd, LOCK_EX | LOCK_NB, 5000) == 0;
  const bool ok = locked && ::ftruncate(fd, 0) == 0;
  ::close(fd);
  ::unlink(path);
  return ok;
}

namespace {

// The backup folder's name for the local date of now.
void BackupFolderName(char name[kShortTextSize], time_t now) {
  char date[kShortTextSize];
  FormatDate(now, date);
  SNPrintf(name, kShortTextSize, "%s%s", kBackupFolderPrefix, date);
}

}  // namespace

bool MakeBackupFolderPath(char out[kShortTextSize], const char* destination, time_t now) {
  char name[kShortTextSize];
  BackupFolderName(name, now);
  return PathJoinWhole(out, destination, name);
}

LBackupFolder::~LBackupFolder() {
  if (nFd >= 0) ::close(nFd);
}

LBackupFolderStatus OpenOwnBackupFolder(const char* destination, time_t now, LBackupFolder* folder, uid_t owner) {
  char path[kShortTextSize];
  if (!destination || !MakeBackupFolderPath(path, destination, now)) return kBackupFolderFailed;
  folder->strPath = path;
  char name[kShortTextSize];
  BackupFolderName(name, now);
  const int parent = ::open(destination, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return kBackupFolderFailed;
  // What stands under the name already is judged as it is opened, never
  // through a second look at its name.
  const bool made = ::mkdirat(parent, name, kPrivateFolderMode) == 0;
  const int madeError = errno;
  const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  const int openError = errno;
  ::close(parent);
  if (fd < 0) {
    if (!made && madeError != EEXIST) return kBackupFolderFailed;
    return openError == ELOOP || openError == ENOTDIR ? kBackupFolderNotOwn : kBackupFolderFailed;
  }
  struct stat st;
  const bool examined = ::fstat(fd, &st) == 0;
  if (!examined || !S_ISDIR(st.st_mode) || st.st_uid != owner) {
    ::close(fd);
    return examined ? kBackupFolderNotOwn : kBackupFolderFailed;
  }
  folder->nFd = fd;
  folder->strCopyPath = "/proc/self/fd/" + std::to_string(fd);
  return kBackupFolderOpen;
}

bool IsSQLiteDataFile(const char* path) {
  static const char kHeader[16] = "SQLite format 3";  // with its NUL: 16 bytes
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  char head[16];
  const bool yes = ::read(fd, head, sizeof head) == static_cast<ssize_t>(sizeof head) &&
                   std::memcmp(head, kHeader, sizeof head) == 0;
  ::close(fd);
  return yes;
}

bool SnapshotDatabaseFile(LTaskContext* task, const char* source, const char* target, bool* diskFull) {
  bool full = false;
  if (diskFull) *diskFull = false;
  std::string tempPath;
  const int fd = PlatformCreateReplacement(target, &tempPath);
  if (fd < 0) {
    if (diskFull) *diskFull = IsDiskFullErrno(errno);
    return false;
  }
  // The source is opened read-write (a hot journal left by a writer that
  // died must be rolled back to read it), never created.
  sqlite3* from = nullptr;
  sqlite3* to = nullptr;
  bool ok = sqlite3_open_v2(source, &from, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
            sqlite3_open_v2(tempPath.c_str(), &to, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  if (ok) {
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    ok = backup != nullptr;
    int waited = 0;
    while (ok) {
      // One step copies every page under one read transaction: the picture
      // is the database as one commit left it.
      const int rc = sqlite3_backup_step(backup, -1);
      if (rc == SQLITE_DONE) break;
      if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || waited >= kSnapshotBusyLimitMs) {
        full = IsDiskFullResult(to, rc);
        ok = false;
        break;
      }
      if (task ? task->Wait(kSnapshotBusyStepMs) : (::usleep(kSnapshotBusyStepMs * 1000), false)) ok = false;
      waited += kSnapshotBusyStepMs;
    }
    if (backup) {
      const int rc = sqlite3_backup_finish(backup);
      if (rc != SQLITE_OK) {
        full = full || IsDiskFullResult(to, rc);
        ok = false;
      }
    }
  }
  sqlite3_close(from);
  if (to && sqlite3_close(to) != SQLITE_OK) ok = false;
  if (!ok) {
    PlatformDiscardReplacement(fd, tempPath);
    if (diskFull) *diskFull = full;
    return false;
  }
  if (PlatformCommitReplacement(fd, tempPath, target)) return true;
  if (diskFull) *diskFull = IsDiskFullErrno(errno);
  return false;
}

LTaskResult CopyFolderRecursive(LTaskContext* task, const char* source, const char* destination, bool snapshotDatabases,
                                int* failures, bool* diskFull) {
  LCopyTally tally;
  LTaskResult result = kTaskDone;
  if (!source || !destination || !*source || !*destination || !IsFolder(source)) {
    tally.Fail();
  } else if (!IsFolder(destination) && !MakeDirectoryPath(destination) && !IsFolder(destination)) {
    tally.Fail(errno);
  } else {
    if (task) task->SetStatusText("Copy folder...", 0);
    // A source folder that is a link is copied as the folder it points to.
    std::string top = source;
    struct stat st;
    if (!ResolveEntry(top, st) || !S_ISDIR(st.st_mode)) {
      tally.Fail();
    } else {
      std::vector<LFolderId> up{{st.st_dev, st.st_ino}};
      result = CopyTree(task, top, destination, snapshotDatabases, up, tally);
    }
  }
  if (failures) *failures = tally.nFailures;
  if (diskFull) *diskFull = tally.bDiskFull;
  if (result == kTaskDone && tally.nFailures) result = kTaskFailed;
  return result;
}

LTaskResult RestoreDataFolder(LTaskContext* task, const char* backupFolder, const char* sharedFolder, char* holding,
                              bool* diskFull) {
  char parent[kPathSize];
  PathGetFolder(parent, sizeof parent, sharedFolder);
  char holdingPath[kPathSize];
  char stagingPath[kPathSize];
  char name[kShortTextSize];
  if (holding) holding[0] = 0;
  // The holding folder is named by the time in seconds; a name left by an
  // earlier restore (killed after its swap, or run in the same second) gets
  // a number after it, so nothing already there is ever touched.
  const long long now = static_cast<long long>(::time(nullptr));
  bool named = false;
  for (int n = 0; n < kHoldingNameTries && !named; ++n) {
    if (n == 0)
      SNPrintf(name, kShortTextSize, "%lld", now);
    else
      SNPrintf(name, kShortTextSize, "%lld-%d", now, n);
    if (!PathJoinWhole(holdingPath, sizeof holdingPath, parent, name)) return kTaskFailed;
    struct stat st;
    named = ::lstat(holdingPath, &st) != 0 && errno == ENOENT;
  }
  if (!named) return kTaskFailed;
  if (holding) CopyStringBounded(holding, holdingPath, kPathSize);
  char stagingName[kShortTextSize];
  SNPrintf(stagingName, kShortTextSize, "%s%s", name, kStagingSuffix);
  if (!PathJoinWhole(stagingPath, sizeof stagingPath, parent, stagingName)) return kTaskFailed;

  DeleteStagingFolders(parent);
  if (diskFull) *diskFull = false;
  if (::mkdir(stagingPath, kPrivateFolderMode) != 0) {
    if (diskFull) *diskFull = IsDiskFullErrno(errno);
    return kTaskFailed;
  }
  LTaskResult result = CopyFolderRecursive(task, backupFolder, stagingPath, false, nullptr, diskFull);
  if (result != kTaskDone) {
    DeleteFolderRecursive(stagingPath);
    return result;
  }
  if (!SwapIntoPlace(stagingPath, sharedFolder, holdingPath)) {
    DeleteFolderRecursive(stagingPath);
    return kTaskFailed;
  }
  CallRestoreStepHook(kRestoreStepHeld);
  DeleteFolderRecursive(holdingPath);
  return kTaskDone;
}

bool CheckBackupFolder(const char* folder) {
  if (!folder || !*folder) return false;
  // A link is judged by the file it points to, as the restore copies that.
  std::string source = std::string(folder) + "/pursewell.vdb";
  struct stat st;
  if (!ResolveEntry(source, st) || !S_ISREG(st.st_mode) || IsFileLocked(source.c_str())) return false;
  char copy[kPathSize];
  GetNamedDatabasePath(copy, kTestRestoreName);
  if (!*copy) return false;
  bool usable = false;
  if (CopyFileSafely(source.c_str(), copy)) {
    CallRestoreStepHook(kRestoreStepTestCopyMade);
    LDataStore store(kTestRestoreName);
    // A book with code the program does not make is never restored: its
    // triggers would run at the next write.
    if (ListForeignSchemaObjects(&store).empty()) {
      LSQLQuery query(&store, "SELECT ID, AccountTypeName, Asset FROM AccountTypes WHERE (Asset = 0) OR (Asset = 1)");
      usable = query.nColumns != 0;
    }
  }
  ::unlink(copy);
  return usable;
}

void RemoveCopyLeftovers(const char* folder) {
  if (!folder || !*folder) return;
  PlatformRemoveLeftoverReplacements(folder);
  // The companions SQLite kept beside a new file that is now gone.
  int fd = -1;
  for (const std::string& name : ReadFolderAt(folder, &fd)) {
    if (PlatformIsReplacementFileName(name.c_str()) || !IsLeftoverOfACopy(name.c_str())) continue;
    const std::string base = name.substr(0, name.find_last_of('-'));
    struct stat st;
    if (::fstatat(fd, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT && IsOwnFileAt(fd, name.c_str()))
      ::unlinkat(fd, name.c_str(), 0);
  }
  if (fd >= 0) ::close(fd);
}

bool FinishInterruptedRestore(const char* sharedFolder) {
  if (!sharedFolder || !*sharedFolder) return false;
  struct stat st;
  if (::lstat(sharedFolder, &st) == 0 && (!S_ISDIR(st.st_mode) || !IsFolderEmpty(sharedFolder))) return false;
  char parent[kPathSize];
  PathGetFolder(parent, sizeof parent, sharedFolder);
  int fd = -1;
  const std::vector<std::string> names = ReadFolderAt(parent, &fd);
  // The latest restore's pair, should there be more.
  std::string latest;
  for (const std::string& name : names) {
    if (!IsStagingName(name) || !IsOwnFolderAt(fd, name.c_str())) continue;
    const std::string holding = name.substr(0, name.size() - std::strlen(kStagingSuffix));
    if (!IsOwnFolderAt(fd, holding.c_str())) continue;
    if (latest.empty() || IsLaterHoldingName(holding, latest)) latest = holding;
  }
  bool finished = false;
  if (!latest.empty()) {
    // An empty Shared folder made since goes; one that is not empty stays,
    // and then nothing moves.
    ::rmdir(sharedFolder);
    finished = ::renameat(fd, (latest + kStagingSuffix).c_str(), fd, PathLastComponent(sharedFolder)) == 0;
  }
  if (fd >= 0) ::close(fd);
  return finished;
}

void RemoveRestoreLeftovers(const char* sharedFolder) {
  if (!sharedFolder || !*sharedFolder) return;
  char parent[kPathSize];
  PathGetFolder(parent, sizeof parent, sharedFolder);
  if (*parent) {
    DeleteOwnFoldersNamed(parent, [](std::string_view name) { return IsHoldingName(name) || IsStagingName(name); });
    RemoveCopyLeftovers(parent);
  }
  // The check's test copy (its file name as GetNamedDatabasePath spells it,
  // without that one-time move of legacy files), and the files SQLite keeps
  // beside it.
  char lower[kShortTextSize];
  CopyStringBounded(lower, kTestRestoreName, sizeof lower);
  const std::string name = std::string(MakeLowerInPlace(lower)) + ".vdb";
  int fd = -1;
  for (const std::string& entry : ReadFolderAt(sharedFolder, &fd)) {
    if (entry.compare(0, name.size(), name) != 0) continue;
    const std::string tail = entry.substr(name.size());
    bool ours = tail.empty();
    for (const char* companion : kDatabaseCompanions) ours = ours || tail == companion;
    if (ours && IsOwnFileAt(fd, entry.c_str())) ::unlinkat(fd, entry.c_str(), 0);
  }
  if (fd >= 0) ::close(fd);
  RemoveCopyLeftovers(sharedFolder);
}

void SetRestoreStepHookForTesting(void (*hook)(const char* step)) { g_restoreStepHook.store(hook); }
