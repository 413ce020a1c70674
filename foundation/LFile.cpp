// The file-system layer: paths, locks, folders, safe copies and file
// texts (LFile.h).
#include "foundation/LFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <vector>

#include "foundation/LFormat.h"
#include "foundation/LUnicode.h"
#include "platform/PlatformFiles.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsDotEntry(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

void SleepMs(int ms) {
  struct timespec left = {ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

// Reads one byte; false at the end of the file or on an error.
bool ReadByte(int fd, char* c) {
  for (;;) {
    ssize_t n = ::read(fd, c, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

// Reads one line a byte at a time, handing each byte of its text to keep.
// Returns whether a line end was read (at the end of the file: false).
template <class Keep>
bool ReadLineBytes(int fd, Keep keep) {
  char c;
  while (fd != -1 && ReadByte(fd, &c)) {
    if (c == '\r' || c == '\n') {
      // CR LF and LF CR are one line end; anything else is read again.
      char next;
      if (ReadByte(fd, &next) && ((next != '\r' && next != '\n') || next == c)) ::lseek(fd, -1, SEEK_CUR);
      return true;
    }
    keep(c);
  }
  return false;
}

}  // namespace

// ---- Locks ----

int FlockWithRetry(int fd, int operation, int maxMs) {
  int wait = maxMs / 32 + 1;
  for (;;) {
    if (::flock(fd, operation) == 0) return 0;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return -1;
    SleepMs(wait);
    wait *= 2;
    if (wait >= maxMs) return -1;
  }
}

int OpenWithLock(const char* path, int flags, unsigned mode, bool exclusive) {
  return PlatformOpenLocked(path, flags, mode, exclusive);
}

bool IsFileLocked(const char* path) {
  int fd = OpenWithLock(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0, true);
  if (fd >= 0) {
    ::close(fd);
    return false;
  }
  return errno == EWOULDBLOCK;
}

// ---- Files and folders ----

bool FileExists(const char* path) { return PlatformPathReachable(path); }

bool IsFolder(const char* path) {
  struct stat st;
  return path && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDirectoryPath(const char* path) {
  if (!path || !*path) return false;
  // The path whole, never cut: a cut one names another folder.
  std::string target(path);
  // "a/b/" names the folder "a/b".
  while (target.size() > 1 && IsSeparator(target.back())) target.pop_back();
  std::vector<char> parent(target.size() + 2);
  PathGetFolder(parent.data(), parent.size(), target.c_str());
  if (parent[0] && !FileExists(parent.data())) {
    // A parent that another process makes meanwhile is as good as our own.
    if (!MakeDirectoryPath(parent.data()) && !IsFolder(parent.data())) return false;
  }
  return ::mkdir(target.c_str(), kPrivateFolderMode) == 0;
}

namespace {

// Opens the folder name inside an open folder (or at a path, with
// AT_FDCWD) without following a link, so a folder swapped for a link is
// refused, and calls visit(folderFd, entry) for each of its entries other
// than "." and "..". False when the folder could not be opened.
template <class Visit>
bool ForEachEntryAt(int parentFd, const char* name, Visit visit) {
  const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return false;
  }
  while (const struct dirent* entry = ::readdir(dir))
    if (!IsDotEntry(entry->d_name)) visit(::dirfd(dir), entry->d_name);
  ::closedir(dir);
  return true;
}

// The recursive walks act on each entry through the descriptor of the
// folder they opened, never through its path text, so a folder swapped for
// a link during the walk is not followed. Entries whose full path would not
// fit a path buffer are left, as everywhere else in the program.
bool FitsPath(size_t folderPathLength, const char* name) {
  return folderPathLength + 1 + std::strlen(name) <= kPathSize - 1;
}

void ChmodEntryAt(int folderFd, const char* name, size_t pathLength) {
  struct stat st;
  if (::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(st.st_mode)) return;
  if (!S_ISDIR(st.st_mode)) {
    ::fchmodat(folderFd, name, kPrivateFileMode | (st.st_mode & S_IXUSR), AT_SYMLINK_NOFOLLOW);
    return;
  }
  ::fchmodat(folderFd, name, kPrivateFolderMode, AT_SYMLINK_NOFOLLOW);
  ForEachEntryAt(folderFd, name, [&](int fd, const char* child) {
    if (FitsPath(pathLength, child)) ChmodEntryAt(fd, child, pathLength + 1 + std::strlen(child));
  });
}

// Deletes what the folder name inside an open folder holds; a link is
// removed, never followed.
void DeleteContentsAt(int parentFd, const char* name, size_t pathLength) {
  ForEachEntryAt(parentFd, name, [&](int fd, const char* child) {
    if (!FitsPath(pathLength, child)) return;
    struct stat st;
    if (::fstatat(fd, child, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) {
      ::unlinkat(fd, child, 0);
      return;
    }
    DeleteContentsAt(fd, child, pathLength + 1 + std::strlen(child));
    // A folder swapped for a link meanwhile: the link goes.
    if (::unlinkat(fd, child, AT_REMOVEDIR) != 0 && errno == ENOTDIR) ::unlinkat(fd, child, 0);
  });
}

}  // namespace

void ChmodRecursive(const char* path) {
  if (!path || !*path) return;
  ChmodEntryAt(AT_FDCWD, path, std::strlen(path));
}

bool DeleteFolderRecursive(const char* path) {
  if (!path || !*path) return false;
  DeleteContentsAt(AT_FDCWD, path, std::strlen(path));
  return ::rmdir(path) == 0;
}

bool IsFolderEmpty(const char* path) {
  LDirEnumerator e;
  return !e.Open(path);
}

bool CopyFileSafely(const char* source, const char* target) { return PlatformCopyFileAtomic(source, target); }

bool WriteFileSafely(const char* path, const void* data, size_t size) {
  return PlatformWriteFileAtomic(path, data, size);
}

bool LReplacementFile::Create(const char* target) {
  Discard();
  if (!target) return false;
  fd = PlatformCreateReplacement(target, &strTempPath);
  if (fd < 0) return false;
  strTarget = target;
  return true;
}

bool LReplacementFile::Commit() {
  if (fd < 0) return false;
  const int committing = fd;
  fd = -1;
  return PlatformCommitReplacement(committing, strTempPath, strTarget.c_str());
}

void LReplacementFile::Discard() {
  if (fd < 0) return;
  PlatformDiscardReplacement(fd, strTempPath);
  fd = -1;
}

namespace {

// Runs write(fd) under an exclusive lock on the file at the path as it
// stands. Each replacement gives the path a new file, so a writer that
// waited for the lock while another one replaced the file holds a lock on a
// file that is gone: it locks the new file instead.
template <class Write>
bool WithFileLocked(const char* path, int maxMs, Write write) {
  // A few rounds are enough for writers that follow each other closely.
  for (int round = 0; round < 8; ++round) {
    int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, kPrivateFileMode);
    if (fd < 0) return false;
    if (FlockWithRetry(fd, LOCK_EX | LOCK_NB, maxMs) != 0) {
      ::close(fd);
      return false;
    }
    struct stat held, current;
    const bool stillThere = ::fstat(fd, &held) == 0 && ::stat(path, &current) == 0 && held.st_dev == current.st_dev &&
                            held.st_ino == current.st_ino;
    if (stillThere) {
      const bool written = write(fd);
      ::close(fd);
      return written;
    }
    ::close(fd);
  }
  return false;
}

}  // namespace

bool ReplaceFileLocked(const char* path, const void* data, size_t size, int maxMs) {
  return WithFileLocked(path, maxMs, [&](int) { return WriteFileSafely(path, data, size); });
}

bool UpdateFileLocked(const char* path, int maxMs, const std::function<bool(LString& content)>& change) {
  return WithFileLocked(path, maxMs, [&](int fd) {
    LString content;
    return ReadOpenFile(fd, content) && change(content) && WriteFileSafely(path, content.c_str(), content.nLength);
  });
}

// ---- Reading and writing ----

namespace {

std::atomic<int> g_wholeFileLockBudgetMs{0};

}  // namespace

void SetWholeFileLockBudgetForTesting(int ms) { g_wholeFileLockBudgetMs.store(ms); }

bool ReadOpenFile(int fd, LString& out, const std::function<bool(uint64_t read, uint64_t size)>& progress) {
  struct stat st;
  const uint64_t size = ::fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
  if (size > kMaxWholeFileSize || !out.Reserve(size + 1)) return false;
  // Told of the progress, the reading goes a piece at a time.
  constexpr uint64_t kPieceSize = uint64_t{1} << 20;
  uint64_t got = 0;
  while (got < size) {
    const uint64_t want = progress ? std::min(kPieceSize, size - got) : size - got;
    ssize_t n = ::read(fd, out.pBuffer + got, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;  // a read error is not an empty file
    if (n == 0) break;        // the file shrank: keep what is there
    got += static_cast<uint64_t>(n);
    if (progress && !progress(got, size)) {
      out.Clear();
      errno = ECANCELED;
      return false;
    }
  }
  out.pBuffer[got] = '\0';
  out.nLength = got;
  return true;
}

bool ReadWholeFile(const char* path, LString& out) { return ReadWholeFile(path, out, nullptr); }

bool ReadWholeFile(const char* path, LString& out, const std::function<bool(uint64_t read, uint64_t size)>& progress) {
  if (!path) return false;
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const int budget = g_wholeFileLockBudgetMs.load();
  const bool ok = FlockWithRetry(fd, LOCK_SH | LOCK_NB, budget > 0 ? budget : kWholeFileLockBudgetMs) == 0 &&
                  ReadOpenFile(fd, out, progress);
  // The reason of a failure outlives the close.
  const int error = errno;
  ::close(fd);
  errno = error;
  return ok;
}

void DecodeFileText(LString& bytes, LString& out) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.pBuffer);
  const uint64_t n = bytes.nLength;
  if (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
    const bool bigEndian = b[0] == 0xFE;
    // An odd last byte is completed with a zero byte.
    const uint64_t units = (n - 1) / 2;
    std::vector<uint16_t> text(units + 1);
    for (uint64_t i = 0; i < units; ++i) {
      const unsigned first = b[2 + 2 * i];
      const unsigned second = 3 + 2 * i < n ? b[3 + 2 * i] : 0;
      text[i] = static_cast<uint16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    text[units] = 0;
    AssignUTF16(out, text.data());
    return;
  }
  if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    out.AssignSubstring(bytes.pBuffer, n, 3, n - 3);
    return;
  }
  out = std::move(bytes);
}

bool ReadTextFile(const char* path, LString& out) {
  LString raw;
  if (!ReadWholeFile(path, raw)) return false;
  DecodeFileText(raw, out);
  return true;
}

bool ReadFdLine(int* fd, char* buffer, size_t size) {
  if (size == 0) return false;
  size_t kept = 0;
  bool lineEnd = ReadLineBytes(fd ? *fd : -1, [&](char c) {
    if (kept < size - 1) buffer[kept++] = c;
  });
  buffer[kept] = '\0';
  return lineEnd || kept > 0;
}

bool ReadFileLine(int fd, LString& out) {
  out.Clear();
  out.BoundedBegin();
  bool any = false;
  bool lineEnd = ReadLineBytes(fd, [&](char c) {
    any = true;
    out.BoundedAppendByte(c);
  });
  out.BoundedEnd();
  return lineEnd || any;
}

bool WriteTextToFd(int* fd, const char* text) {
  const char* p = text ? text : "";
  const size_t length = std::strlen(p);
  if (!fd || *fd == -1) return length == 0;
  return WriteAllToFd(*fd, p, length);
}

bool WriteAllToFd(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// ---- Paths ----

const char* PathLastComponent(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (IsSeparator(*p)) name = p + 1;
  return name;
}

void PathGetFolder(char out[kShortTextSize], const char* path) {
  char copy[kShortTextSize];
  CopyStringBounded(copy, path, sizeof copy);
  PathGetFolder(out, kShortTextSize, copy);
}

void PathGetFolder(char* out, size_t size, const char* path) {
  std::string copy(path ? path : "");
  const size_t last = copy.find_last_of("/\\");
  if (last == std::string::npos || last == 0) {
    CopyStringBounded(out, copy[0] == '/' ? "/" : "", size);
    return;
  }
  copy.resize(last);
  CopyStringBounded(out, copy.c_str(), size);
}

void PathGetTopFolder(char out[kShortTextSize], const char* path) {
  char copy[kShortTextSize];
  CopyStringBounded(copy, path, sizeof copy);
  size_t length = std::strlen(copy);
  for (size_t i = 2; i < length; ++i) {
    if (IsSeparator(copy[i])) {
      copy[i + 1] = '\0';
      length = i + 1;
      break;
    }
  }
  if (length > 1 && IsSeparator(copy[length - 1])) copy[length - 1] = '\0';
  CopyStringBounded(out, copy, kShortTextSize);
}

int PathGetExtension(char out[kShortTextSize], const char* path) {
  const char* dot = std::strrchr(PathLastComponent(path ? path : ""), '.');
  if (!dot) {
    out[0] = '\0';
    return -1;
  }
  char copy[kShortTextSize];
  CopyStringBounded(copy, dot, sizeof copy);
  CopyStringBounded(out, copy, kShortTextSize);
  return static_cast<int>(std::strlen(out));
}

void PathGetFileTitle(char out[kShortTextSize], const char* path) {
  char copy[kShortTextSize];
  CopyStringBounded(copy, PathLastComponent(path ? path : ""), sizeof copy);
  char* dot = std::strrchr(copy, '.');
  if (dot && dot != copy) *dot = '\0';
  CopyStringBounded(out, copy, kShortTextSize);
}

void PathJoin(char out[kShortTextSize], const char* folder, const char* name, const char* suffix) {
  char joined[kShortTextSize];
  size_t length = std::min<size_t>(StringLength(folder), kShortTextSize - 2);
  if (length) std::memcpy(joined, folder, length);
  if (length > 0 && !IsSeparator(joined[length - 1])) joined[length++] = '/';
  joined[length] = '\0';
  SNPrintf(joined + length, static_cast<int64_t>(kShortTextSize - length), "%s%s", name ? name : "",
           suffix ? suffix : "");
  CopyStringBounded(out, joined, kShortTextSize);
}

bool PathJoinWhole(char out[kShortTextSize], const char* folder, const char* name) {
  const size_t folderLength = StringLength(folder);
  const bool separator = folderLength > 0 && !IsSeparator(folder[folderLength - 1]);
  if (folderLength + (separator ? 1 : 0) + StringLength(name) > kShortTextSize - 1) return false;
  PathJoin(out, folder, name);
  return true;
}

bool PathJoinInFolder(char out[kShortTextSize], const char* folder, const char* name, const char* suffix) {
  if (!folder || !*folder) {
    out[0] = '\0';
    return false;
  }
  return PathJoinWhole(out, kShortTextSize, folder, name, suffix);
}

bool PathJoinWhole(char* out, size_t size, const char* folder, const char* name, const char* suffix) {
  std::string joined(folder ? folder : "");
  if (!joined.empty() && !IsSeparator(joined.back())) joined += '/';
  joined.append(name ? name : "").append(suffix ? suffix : "");
  if (joined.size() >= size) {
    if (size) out[0] = '\0';
    return false;
  }
  std::memcpy(out, joined.c_str(), joined.size() + 1);
  return true;
}

// ---- Folder enumerator ----

bool IsSkippedDirEntry(const char* name) { return IsDotEntry(name) || std::strncmp(name, "__MACOSX", 8) == 0; }

bool WildcardMatch(const char* pattern, const char* text) {
  while (*pattern && *text && (*pattern == '?' || *pattern == *text)) {
    ++pattern;
    ++text;
  }
  if (!*pattern) return !*text;
  if (!*text) {
    while (*pattern == '*') ++pattern;
    return !*pattern;
  }
  if (*pattern != '*') return false;
  ++pattern;
  if (!*pattern) return true;
  for (; *text; ++text)
    if (WildcardMatch(pattern, text)) return true;
  return false;
}

LDirEnumerator::LDirEnumerator() {
  std::memset(&entry, 0, sizeof entry);
  szFolder[0] = '\0';
  szPattern[0] = '\0';
}

LDirEnumerator::~LDirEnumerator() { Close(); }

void LDirEnumerator::Close() {
  if (pDir) ::closedir(pDir);
  pDir = nullptr;
}

bool LDirEnumerator::MatchesPattern(const char* name) {
  if (IsSkippedDirEntry(name)) return false;
  char lowerName[kShortTextSize];
  char lowerPattern[kShortTextSize];
  CopyStringBounded(lowerName, name, sizeof lowerName);
  CopyStringBounded(lowerPattern, szPattern, sizeof lowerPattern);
  for (char* p = lowerName; *p; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  for (char* p = lowerPattern; *p; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  return WildcardMatch(lowerPattern, lowerName);
}

bool LDirAllEntriesEnumerator::MatchesPattern(const char*) { return true; }

bool LDirEnumerator::OpenPattern(const char* folder, const char* pattern) {
  Close();
  if (!IsFolder(folder)) return false;
  int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (bNoFollow ? O_NOFOLLOW : 0));
  if (fd < 0) return false;
  pDir = ::fdopendir(fd);
  if (!pDir) {
    ::close(fd);
    return false;
  }
  CopyStringBounded(szFolder, folder, sizeof szFolder);
  CopyStringBounded(szPattern, pattern ? pattern : "", sizeof szPattern);
  return NextMatch();
}

bool LDirEnumerator::Open(const char* path) {
  struct stat st;
  if (path && ::stat(path, &st) == 0 && S_ISREG(st.st_mode)) {
    char folder[kShortTextSize];
    PathGetFolder(folder, path);
    const char* name = PathLastComponent(path);
    return OpenPattern(folder, *name ? name : "*");
  }
  return OpenPattern(path, "*");
}

bool LDirEnumerator::ReadNext() {
  entry.d_name[0] = '\0';
  if (!pDir) return false;
  const struct dirent* next = ::readdir(pDir);
  if (!next) {
    Close();
    return false;
  }
  entry.d_ino = next->d_ino;
  entry.d_type = next->d_type;
  CopyStringBounded(entry.d_name, next->d_name, sizeof entry.d_name);
  return true;
}

bool LDirEnumerator::NextMatch() {
  while (ReadNext())
    if (MatchesPattern(entry.d_name)) return true;
  return false;
}
