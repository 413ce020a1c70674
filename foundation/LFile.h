// The file-system layer: paths in 260-byte buffers (split, joined, extension
// and title; both '/' and '\' count as separators), whole-file locks with a
// bounded back-off, folder creation, recursive delete and permission change,
// the safe copy that replaces a file atomically, whole-file and line reading,
// text files with byte-order marks, and the folder enumerator with
// case-insensitive wildcards.
//
// What the program creates is private to the user: folders 0700, files
// 0600. Recursive operations never follow a symbolic link.
#pragma once

#include <dirent.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/LString.h"

// Files above this size are refused by ReadWholeFile.
constexpr uint64_t kMaxWholeFileSize = 3000000000ULL;

// Mode of the folders and files the program creates.
constexpr unsigned kPrivateFolderMode = 0700;
constexpr unsigned kPrivateFileMode = 0600;

// ---- Locks ----

// Takes a flock (callers pass LOCK_SH or LOCK_EX with LOCK_NB). While the
// lock is taken by someone else it sleeps and tries again, the first sleep
// being maxMs / 32 + 1 ms and each next one twice as long; it gives up when
// the next sleep would reach maxMs. 0 locked, -1 refused or failed.
int FlockWithRetry(int fd, int operation, int maxMs);
// True when another descriptor holds a lock on the file that keeps an
// exclusive lock out (a missing file gives false).
bool IsFileLocked(const char* path);
// Opens and locks in one step: the stand-in for opening with an exclusive
// (or shared) lock flag. With O_NONBLOCK a lock that is taken makes the open
// fail at once with EWOULDBLOCK; O_TRUNC empties the file only after the
// lock is held. Returns the descriptor or -1.
int OpenWithLock(const char* path, int flags, unsigned mode, bool exclusive);

// ---- Files and folders ----

// True when something is at the path.
bool FileExists(const char* path);
// True when the path names a folder (or a link to one).
bool IsFolder(const char* path);
// Creates the folder and its missing parents (mode 0700). True when the last
// folder was created by this call (an existing folder gives false).
bool MakeDirectoryPath(const char* path);
// Makes a tree private to its owner: folders 0700, files 0600 (0700 when
// their owner could run them). Symbolic links are left as they are and not
// followed.
void ChmodRecursive(const char* path);
// Deletes a folder tree; a link inside it is removed, never followed. True
// when the folder is gone.
bool DeleteFolderRecursive(const char* path);
// True when the folder shows no entry (or cannot be opened).
bool IsFolderEmpty(const char* path);
// Makes the target a copy of the source, data and times. The target is
// either its old self or the whole copy at every moment, even when the
// program is killed during the copy. Links are not followed on either side.
bool CopyFileSafely(const char* source, const char* target);
// Replaces the file's content with the bytes, atomically as CopyFileSafely;
// the file is private to its owner.
bool WriteFileSafely(const char* path, const void* data, size_t size);
// A new file written beside a target that takes the target's place only when
// it is complete, for writers that produce the data a piece at a time:
//
//   LReplacementFile file;
//   if (!file.Create(path)) return false;
//   ... WriteAllToFd(file.fd, ...) ...
//   return file.Commit();
//
// Until Commit the target stays as it was. A file that is not committed is
// removed when the object goes; one that a killed process left is removed
// by the next replacement of the same target (as for CopyFileSafely).
class LReplacementFile {
 public:
  int fd = -1;  // the new file, created 0600; -1 when none is open

  LReplacementFile() = default;
  ~LReplacementFile() { Discard(); }
  LReplacementFile(const LReplacementFile&) = delete;
  LReplacementFile& operator=(const LReplacementFile&) = delete;

  // Creates the new file beside the target. False when it cannot be made.
  bool Create(const char* target);
  // Flushes the new file and renames it over the target. True when the
  // target now holds it; on failure the target stays as it was.
  bool Commit();
  // Removes the new file; the target stays as it was.
  void Discard();

 private:
  std::string strTarget;
  std::string strTempPath;  // the new file beside the target
};

// WriteFileSafely under an exclusive lock on the file as it stands, for files
// that several writers share. A writer that waited for the lock while another
// one replaced the file holds a lock on a file that is gone: it locks the new
// file instead. maxMs is the lock's back-off as in FlockWithRetry. False when
// the lock could not be had or the write failed.
bool ReplaceFileLocked(const char* path, const void* data, size_t size, int maxMs);
// Changes a file that several writers share: under the exclusive lock of
// ReplaceFileLocked, change gets the file's bytes (none for a new file) and
// turns them into the new content, and the file is replaced whole. The lock
// is held from the reading to the replacement, so a change another writer
// made meanwhile is never lost. False when the lock could not be had, the
// file could not be read, change refused (returned false) or the write
// failed; the file is then as it was.
bool UpdateFileLocked(const char* path, int maxMs, const std::function<bool(LString& content)>& change);

// ---- Reading and writing ----

// The file's bytes, NUL-terminated, under a shared lock taken within
// kWholeFileLockBudgetMs.
constexpr int kWholeFileLockBudgetMs = 5000;
bool ReadWholeFile(const char* path, LString& out);
// Tests only: the lock budget of ReadWholeFile in ms (0: kWholeFileLockBudgetMs).
void SetWholeFileLockBudgetForTesting(int ms);
// The same, told after each piece read (a MiB) of the bytes read so far and
// the file's size: an answer false stops the reading, which then gives
// false with errno ECANCELED.
bool ReadWholeFile(const char* path, LString& out, const std::function<bool(uint64_t read, uint64_t size)>& progress);
// The bytes of an open file from its current position, NUL-terminated
// (files above kMaxWholeFileSize are refused); told of each piece read as
// ReadWholeFile is when progress is given.
bool ReadOpenFile(int fd, LString& out, const std::function<bool(uint64_t read, uint64_t size)>& progress = nullptr);
// ReadWholeFile, then: UTF-16 with a byte-order mark (either order) becomes
// UTF-8, a UTF-8 byte-order mark is dropped.
bool ReadTextFile(const char* path, LString& out);
// The text of a file's bytes as ReadTextFile gives it; the bytes are
// taken over.
void DecodeFileText(LString& bytes, LString& out);
// One line from the descriptor, read a byte at a time: CR, LF, CR LF and LF
// CR end a line (CR CR and LF LF are two). At most size - 1 bytes are kept,
// the rest of a long line is skipped. False at the end of the file when
// nothing was read.
bool ReadFdLine(int* fd, char* buffer, size_t size);
// The same without a length limit.
bool ReadFileLine(int fd, LString& out);
// Writes the whole text; true when every byte was written (descriptor -1:
// true only for the empty text).
bool WriteTextToFd(int* fd, const char* text);
// Writes all size bytes, resuming after signals; false when the descriptor
// refuses them.
bool WriteAllToFd(int fd, const void* data, size_t size);

// ---- Paths (every output at most 259 characters) ----

// The last component: the text after the last separator (the whole path
// without one), inside the path itself.
const char* PathLastComponent(const char* path);
// The folder part: "" without a separator, "/" for "/name", "/a/b" for "/a/b/".
void PathGetFolder(char out[kShortTextSize], const char* path);
// The first component: /Volumes/Disk/file gives /Volumes.
void PathGetTopFolder(char out[kShortTextSize], const char* path);
// The extension of the last component with its dot; its length, or -1 and
// the empty text.
int PathGetExtension(char out[kShortTextSize], const char* path);
// The last component without its extension (.profile stays whole).
void PathGetFileTitle(char out[kShortTextSize], const char* path);
// folder + '/' + name + suffix; no '/' after an empty folder or one that ends
// in a separator. out may be the folder's own buffer.
void PathJoin(char out[kShortTextSize], const char* folder, const char* name, const char* suffix = "");
// PathJoin for walks through a tree: false, and out unusable, when the joined
// path would be cut (a cut path names another entry, or the folder itself).
bool PathJoinWhole(char out[kShortTextSize], const char* folder, const char* name);
// PathJoin for a file to write: never cut and never relative to the current
// folder. False, and out the empty text, when the folder is empty or the
// joined path would not fit 259 characters.
bool PathJoinInFolder(char out[kShortTextSize], const char* folder, const char* name, const char* suffix = "");
// PathJoin into a buffer of size bytes that is never cut: false, and out the
// empty text, when the whole path does not fit.
bool PathJoinWhole(char* out, size_t size, const char* folder, const char* name, const char* suffix = "");
// PathGetFolder into a buffer of size bytes (the folder part of a path that
// fits the buffer always fits it).
void PathGetFolder(char* out, size_t size, const char* path);

// ---- Folder enumerator ----

// True for ".", ".." and names beginning with "__MACOSX".
bool IsSkippedDirEntry(const char* name);
// '*' matches any run of characters, '?' any one; everything else matches
// itself (case counts).
bool WildcardMatch(const char* pattern, const char* text);

// Walks a folder's entries whose names match a pattern, ignoring case:
//
//   LDirEnumerator e;
//   for (bool more = e.OpenPattern(folder, "*.csv"); more; more = e.NextMatch())
//     use(e.GetName());
class LDirEnumerator {
 public:
  DIR* pDir = nullptr;
  struct dirent entry;
  char szFolder[kShortTextSize];
  char szPattern[kShortTextSize];

  LDirEnumerator();
  virtual ~LDirEnumerator();
  LDirEnumerator(const LDirEnumerator&) = delete;
  LDirEnumerator& operator=(const LDirEnumerator&) = delete;

  // Whether an entry is one to show: not a skipped name, and matching the
  // pattern without regard to ASCII case.
  virtual bool MatchesPattern(const char* name);

  // A folder (pattern "*"), or the folder of an existing file with the
  // file's name as pattern. True when an entry was found.
  bool Open(const char* path);
  // Positions on the first entry that MatchesPattern accepts; false when
  // there is none (the folder is then closed).
  bool OpenPattern(const char* folder, const char* pattern);
  // The next raw entry; false at the end (the folder is then closed).
  bool ReadNext();
  // The next entry that MatchesPattern accepts; false at the end.
  bool NextMatch();
  void Close();
  const char* GetName() const { return entry.d_name; }

 protected:
  // Recursive operations open folders without following a link.
  bool bNoFollow = false;
};

// Accepts every entry, "." and ".." included, and never follows a link to
// open a folder; the recursive operations use it and skip "." and ".."
// themselves.
class LDirAllEntriesEnumerator : public LDirEnumerator {
 public:
  LDirAllEntriesEnumerator() { bNoFollow = true; }
  bool MatchesPattern(const char* name) override;
};
