// The flavour registry, unique names, the deletion of a paste folder and the
// collection of promised files.
#include "toolkit/views/LDragFlavors.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "foundation/LFile.h"
#include "foundation/LFormat.h"
#include "foundation/LSystemUtils.h"

namespace {

// The registry: names with their ids, new ones at the head; never shrinks.
std::mutex g_registryLock;
LList<LNamedValue> g_flavors;
// Starts at 1 because 0 stands for no flavour. Like the list, it is read and changed under
// g_registryLock.
uint32_t g_nextFlavor = 1;

// The size of the entry, when it can be opened for reading without waiting
// for a writer's lock; false while a writer holds it.
bool LookAtFile(const char* path, uint64_t* size) {
  // O_NONBLOCK keeps the open from hanging on a pipe that has no writer.
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  // A shared lock is refused while a writer holds an exclusive one. The lock is advisory: a writer
  // that takes none is noticed only by its file growing between rounds of CollectPromisedFiles.
  if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  struct stat st;
  *size = ::fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
  ::flock(fd, LOCK_UN);
  ::close(fd);
  return true;
}

PromisedFileNode* FindFile(LPromisedFilesData* data, const char* path) {
  for (PromisedFileNode* n = data->files.pHead; n; n = n->pNext)
    if (std::strcmp(n->szPath, path) == 0) return n;
  return nullptr;
}

uint64_t CountFiles(const LPromisedFilesData* data) {
  uint64_t n = 0;
  for (const PromisedFileNode* f = data->files.pHead; f; f = f->pNext) ++n;
  return n;
}

// Moves one collected file to the destination; reports clashes and failures.
void MoveToDestination(LTaskContext* task, LPromisedFilesData* data, PromisedFileNode* file) {
  char name[kShortTextSize];
  CopyStringBounded(name, PathLastComponent(file->szPath), sizeof name);
  task->SetStatusText(name, 1);
  char target[kShortTextSize];
  PathJoinInFolder(target, data->szDestination, name);
  // rename would silently replace an existing file, so a clash gets a new name first: with a.txt
  // present, the file goes to a_0.txt.
  if (FileExists(target)) {
    char title[kShortTextSize], extension[kShortTextSize];
    PathGetFileTitle(title, name);
    PathGetExtension(extension, name);
    MakeUniquePath(target, data->szDestination, title, extension);
    task->ReportErrorF("\"%s\" already exists in the target folder. It will be renamed to \"%s\"", name, target);
  }
  bool moved = ::rename(file->szPath, target) == 0;
  // rename cannot cross file systems and fails with EXDEV; the file is then copied, and the move
  // counts only if the original could also be removed.
  if (!moved && errno == EXDEV) moved = CopyFileSafely(file->szPath, target) && ::unlink(file->szPath) == 0;
  if (!moved) {
    // The node keeps its old path, and the other files are still moved.
    task->ReportErrorF("Failed to move \"%s\" to \"%s\"", file->szPath, target);
    return;
  }
  // The caller reads the list afterwards, so the node must name the file's new place.
  CopyStringBounded(file->szPath, target, sizeof file->szPath);
}

}  // namespace

uint32_t GetDragFlavorId(const char* name) {
  char cut[kShortTextSize];
  // Cut before the search, because stored names are cut too; a longer name would otherwise never
  // match its own entry. Null counts as the empty name.
  CopyStringBounded(cut, name ? name : "", sizeof cut);
  // Held over both search and insertion, so two threads asking for one new name get the same id.
  std::lock_guard<std::mutex> hold(g_registryLock);
  for (LNamedValue* n = g_flavors.pHead; n; n = n->pNext)
    if (std::strcmp(n->szName, cut) == 0 && n->nValue != 0) return static_cast<uint32_t>(n->nValue);
  const uint32_t id = g_nextFlavor++;
  SetNamedValue(g_flavors, cut, static_cast<int32_t>(id));
  return id;
}

const char* GetDragFlavorName(uint32_t id) {
  if (id == 0) return "";
  std::lock_guard<std::mutex> hold(g_registryLock);
  if (id == kFileFlavor) {
    SetNamedValue(g_flavors, kFileURLTypeName, static_cast<int32_t>(kFileFlavor));
    return kFileURLTypeName;
  }
  // The name found may be used after the lock is released, since entries are never removed.
  for (LNamedValue* n = g_flavors.pHead; n; n = n->pNext)
    if (static_cast<uint32_t>(n->nValue) == id) return n->szName;
  return "";
}

LTaskResult ReceivePromisedFiles(const void* draggingInfo, LNativeView owner, LStringList& droppedFiles) {
  (void)draggingInfo;
  (void)owner;
  droppedFiles.RemoveAll();
  return kTaskFailed;
}

void MakeUniquePath(char result[kShortTextSize], const char* folder, const char* title, const char* extension) {
  PathJoinInFolder(result, folder, title, extension);
  // With a.txt and a_0.txt present, the loop tries both and ends at a_1.txt. Nothing is created,
  // so the name is free only as of the last check.
  for (unsigned counter = 0; FileExists(result); ++counter) {
    char numbered[kShortTextSize];
    SNPrintf(numbered, sizeof numbered, "%s_%u", title, counter);
    PathJoinInFolder(result, folder, numbered, extension);
  }
}

bool DeleteFolderFiles(const char* folder) {
  LDirAllEntriesEnumerator entries;
  for (bool more = entries.OpenPattern(folder, "*"); more; more = entries.NextMatch()) {
    const char* name = entries.GetName();
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    char path[kShortTextSize];
    // A path that does not fit is skipped, as a cut one could name another file.
    if (!PathJoinWhole(path, folder, name)) continue;
    struct stat st;
    // lstat does not follow links, so a link to a folder is deleted as a link and its target is
    // left alone. Real subfolders stay and make the rmdir below fail.
    if (::lstat(path, &st) == 0 && S_ISDIR(st.st_mode)) continue;
    ::unlink(path);
  }
  return ::rmdir(folder) == 0;
}

LTaskResult CollectPromisedFiles(LTaskContext* task, LPromisedFilesData* data) {
  data->files.RemoveAll();
  task->SetStatusText("Waiting for files to be copied...", 0);
  while (!task->IsStopRequested()) {
    // Set when a round finds a new file or a grown one; only a round without either can end the
    // collection.
    bool changed = false;
    LDirAllEntriesEnumerator entries;
    for (bool more = entries.OpenPattern(data->szPasteFolder, "*"); more; more = entries.NextMatch()) {
      const char* name = entries.GetName();
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
      char path[kShortTextSize];
      if (!PathJoinWhole(path, data->szPasteFolder, name)) continue;
      uint64_t size = 0;
      // A new file that is still locked is not listed yet, so it does not count until a later
      // round.
      if (!LookAtFile(path, &size)) continue;  // still held by its writer
      if (PromisedFileNode* known = FindFile(data, path)) {
        if (size > known->nSize) {
          known->nSize = size;
          changed = true;
        }
        continue;
      }
      auto* node = new PromisedFileNode;
      CopyStringBounded(node->szPath, path, sizeof node->szPath);
      node->nSize = size;
      data->files.AddHead(node);
      task->SetStatusText(name, 1);
      changed = true;
    }
    const uint64_t found = CountFiles(data);
    // With two files expected, one found in each of the first two rounds, the third round ends the
    // wait if neither has grown. With none expected, an empty folder ends it in the first round.
    if (!changed && found >= data->nExpected) {
      if (data->szDestination[0] == '\0') return kTaskDone;
      task->SetStatusText("Moving files...", 0);
      for (PromisedFileNode* file = data->files.pHead; file; file = file->pNext) MoveToDestination(task, data, file);
      ::rmdir(data->szPasteFolder);  // left when anything remains in it
      return kTaskDone;
    }
    // The count leaves out one file, so 3 found of 4 expected show 0.5.
    if (found > 1 && data->nExpected > 0)
      task->SetProgress(static_cast<double>(found - 1) / static_cast<double>(data->nExpected));
    if (task->Wait(1000)) break;
  }
  // Reached on a stop request or when Wait answers true. The list is emptied because the files it
  // names are about to be deleted.
  data->files.RemoveAll();
  DeleteFolderFiles(data->szPasteFolder);
  return kTaskStopped;
}
