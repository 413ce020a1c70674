// The file services taken from the desktop system: locked opens, existence
// tests and atomic copies (PlatformFiles.h).
#include "platform/PlatformFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::atomic<void (*)()> g_copyStepHook{nullptr};

// Runs a system call again while a signal interrupts it.
template <class F>
auto RetryOnSignal(F call) {
  decltype(call()) rc;
  do {
    rc = call();
  } while (rc == -1 && errno == EINTR);
  return rc;
}

// Closes a descriptor without changing errno.
void CloseKeepingErrno(int fd) {
  int saved = errno;
  ::close(fd);
  errno = saved;
}

// The folder part of a path ("." when it has none).
std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The new file that replaces a target is "<folder>/.<name>.XXXXXX.tmp", the
// name shortened so the whole stays a legal file name.
constexpr size_t kTempNameMax = 200;
constexpr char kTempSuffix[] = ".tmp";
constexpr size_t kTempSuffixLength = sizeof kTempSuffix - 1;
constexpr size_t kTempRandomLength = 6;

// ".<name>." of the target's new files.
std::string TempPrefixFor(const std::string& target) {
  size_t slash = target.find_last_of('/');
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name.size() > kTempNameMax) name.resize(kTempNameMax);
  return "." + name + ".";
}

std::string TempPatternFor(const std::string& target) {
  std::string folder = FolderOf(target);
  if (folder != "/") folder += '/';
  return folder + TempPrefixFor(target) + std::string(kTempRandomLength, 'X') + kTempSuffix;
}

// True for a name the target's new files can have: the prefix, six letters
// or digits, the suffix.
bool IsTempNameOf(const char* name, const std::string& prefix) {
  const size_t length = std::strlen(name);
  if (length != prefix.size() + kTempRandomLength + kTempSuffixLength) return false;
  if (prefix.compare(0, prefix.size(), name, prefix.size()) != 0) return false;
  for (size_t i = prefix.size(); i < prefix.size() + kTempRandomLength; ++i)
    if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
  return std::strcmp(name + prefix.size() + kTempRandomLength, kTempSuffix) == 0;
}

// Removes the new files in the folder whose names pass the test and whose
// writers were killed before their rename. A writer holds an exclusive lock
// on its new file until the rename, so a file that can be locked has no
// writer any more.
template <class IsTemp>
void RemoveUnheldTemps(const std::string& folder, IsTemp isTemp) {
  int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return;
  DIR* dir = ::fdopendir(folderFd);
  if (!dir) {
    ::close(folderFd);
    return;
  }
  while (const struct dirent* entry = ::readdir(dir)) {
    if (!isTemp(entry->d_name)) continue;
    int fd = ::openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held, named;
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == held.st_dev && named.st_ino == held.st_ino)
      ::unlinkat(folderFd, entry->d_name, 0);
    ::close(fd);
  }
  ::closedir(dir);
}

// The new files of the target that writers killed before their rename left.
void RemoveLeftoverTemps(const std::string& target) {
  const std::string prefix = TempPrefixFor(target);
  RemoveUnheldTemps(FolderOf(target), [&prefix](const char* name) { return IsTempNameOf(name, prefix); });
}

// Creates a new empty file (mode 0600) with a unique name beside the
// target, locked exclusively until it is renamed or removed. Leftovers of
// earlier writers of the target that were killed are removed first.
int CreateTempBeside(const std::string& target, std::string* tempPath) {
  RemoveLeftoverTemps(target);
  const std::string pattern = TempPatternFor(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    int fd = ::mkostemps(buf.data(), static_cast<int>(kTempSuffixLength), O_CLOEXEC);
    if (fd < 0) return -1;
    // Another writer's clean-up may have taken the new file before the
    // lock: then it is gone, and another name is tried.
    struct stat held, named;
    if (RetryOnSignal([&] { return ::flock(fd, LOCK_EX); }) == 0 && ::fstat(fd, &held) == 0 &&
        ::lstat(buf.data(), &named) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      *tempPath = buf.data();
      return fd;
    }
    ::close(fd);
  }
  return -1;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = RetryOnSignal([&] { return ::write(fd, data, size); });
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void CallCopyStepHook() {
  if (void (*hook)() = g_copyStepHook.load()) hook();
}

// Copies every byte from one descriptor to the other, a piece at a time.
bool CopyData(int in, int out) {
  constexpr size_t kPiece = 1 << 20;
  bool kernelCopy = true;
  std::vector<char> buf;
  for (;;) {
    ssize_t n = -1;
    if (kernelCopy) {
      n = RetryOnSignal([&] { return ::copy_file_range(in, nullptr, out, nullptr, kPiece, 0); });
      if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EPERM)) {
        kernelCopy = false;  // nothing was copied by the failed call
        continue;
      }
      if (n < 0) return false;
    } else {
      if (buf.empty()) buf.resize(kPiece);
      n = RetryOnSignal([&] { return ::read(in, buf.data(), buf.size()); });
      if (n < 0) return false;
      if (n > 0 && !WriteAll(out, buf.data(), static_cast<size_t>(n))) return false;
    }
    if (n == 0) return true;
    CallCopyStepHook();
  }
}

// Makes the rename of a new entry in the folder survive a crash.
void SyncFolderOf(const std::string& path) {
  int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  ::fsync(dir);
  ::close(dir);
}

// Finishes a new file written beside the target: flushed, renamed over
// the target (still locked, so that no clean-up takes it) and closed. On
// failure the new file is removed.
bool CommitTemp(int fd, const std::string& tempPath, const std::string& target) {
  bool ok = ::fsync(fd) == 0 && ::rename(tempPath.c_str(), target.c_str()) == 0;
  const int saved = errno;
  if (!ok) ::unlink(tempPath.c_str());
  ok = ::close(fd) == 0 && ok;
  errno = saved;
  if (!ok) return false;
  SyncFolderOf(target);
  return true;
}

bool CopyLinkAtomic(const char* source, const std::string& target) {
  std::vector<char> dest(PATH_MAX + 1);
  ssize_t n = ::readlink(source, dest.data(), dest.size() - 1);
  if (n < 0 || static_cast<size_t>(n) >= dest.size() - 1) return false;
  dest[static_cast<size_t>(n)] = '\0';
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string tempPath;
    int fd = CreateTempBeside(target, &tempPath);  // reserves a unique name
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(tempPath.c_str());
    if (::symlink(dest.data(), tempPath.c_str()) != 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    if (::rename(tempPath.c_str(), target.c_str()) != 0) {
      ::unlink(tempPath.c_str());
      return false;
    }
    SyncFolderOf(target);
    return true;
  }
  return false;
}

}  // namespace

int PlatformOpenLocked(const char* path, int flags, unsigned mode, bool exclusive) {
  int fd = RetryOnSignal([&] { return ::open(path, flags & ~O_TRUNC, static_cast<mode_t>(mode)); });
  if (fd < 0) return -1;
  int op = (exclusive ? LOCK_EX : LOCK_SH) | ((flags & O_NONBLOCK) ? LOCK_NB : 0);
  if (RetryOnSignal([&] { return ::flock(fd, op); }) != 0 || ((flags & O_TRUNC) && ::ftruncate(fd, 0) != 0)) {
    CloseKeepingErrno(fd);
    return -1;
  }
  return fd;
}

bool PlatformPathReachable(const char* path) {
  struct stat st;
  return path && *path && ::lstat(path, &st) == 0;
}

bool PlatformCopyFileAtomic(const char* source, const char* target) {
  if (!source || !target || !*source || !*target) return false;
  struct stat st;
  if (::lstat(source, &st) != 0) return false;
  if (S_ISLNK(st.st_mode)) return CopyLinkAtomic(source, target);
  if (!S_ISREG(st.st_mode)) return false;

  // O_NOFOLLOW and the second look make sure the file read is the regular
  // file examined, even when the path changes meanwhile.
  int in = ::open(source, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) return false;
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return false;
  }
  std::string tempPath;
  int out = CreateTempBeside(target, &tempPath);
  if (out < 0) {
    ::close(in);
    return false;
  }
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  bool ok = CopyData(in, out) && ::fchmod(out, st.st_mode & 0700) == 0 && ::futimens(out, times) == 0;
  const int failure = errno;
  ::close(in);
  if (!ok) {
    PlatformDiscardReplacement(out, tempPath);
    errno = failure;  // why the copy failed (ENOSPC: the disk is full), not what the clearing-up did
    return false;
  }
  return CommitTemp(out, tempPath, target);
}

bool PlatformWriteFileAtomic(const char* target, const void* data, size_t size) {
  if (!target || !*target) return false;
  std::string tempPath;
  int out = CreateTempBeside(target, &tempPath);
  if (out < 0) return false;
  if (!WriteAll(out, static_cast<const char*>(data), size)) {
    PlatformDiscardReplacement(out, tempPath);
    return false;
  }
  CallCopyStepHook();
  return CommitTemp(out, tempPath, target);
}

int PlatformCreateReplacement(const char* target, std::string* tempPath) {
  if (!target || !*target) return -1;
  return CreateTempBeside(target, tempPath);
}

bool PlatformCommitReplacement(int fd, const std::string& tempPath, const char* target) {
  return CommitTemp(fd, tempPath, target);
}

void PlatformDiscardReplacement(int fd, const std::string& tempPath) {
  ::unlink(tempPath.c_str());
  ::close(fd);
}

bool PlatformIsReplacementFileName(const char* name) {
  const size_t length = name ? std::strlen(name) : 0;
  // "." and at least one letter of the target's name before the ".".
  const size_t tail = 1 + kTempRandomLength + kTempSuffixLength;
  if (length < 2 + tail || name[0] != '.' || name[length - tail] != '.') return false;
  return IsTempNameOf(name, std::string(name, length - tail + 1));
}

void PlatformRemoveLeftoverReplacements(const char* folder) {
  if (folder && *folder) RemoveUnheldTemps(folder, PlatformIsReplacementFileName);
}

void PlatformSetCopyStepHookForTesting(void (*hook)()) { g_copyStepHook.store(hook); }
