// What drops stand on: the registry of flavour ids (32-bit ids for the type
// names of dragged data), the paths of dropped files, unique names in a
// folder, and the collection of files that a source program writes into a
// paste folder, moved on to a destination folder if one was chosen.
//
// Files promised by another program and written later have no counterpart on
// this desktop: ReceivePromisedFiles answers that nothing was promised, and
// the drop then uses the dropped files' addresses.
#pragma once

#include <cstdint>

#include "foundation/LString.h"
#include "foundation/LTaskContext.h"
#include "toolkit/LNativeHandles.h"

class QMimeData;

// The flavour of dropped files ('hfs '); its type name is the address list.
constexpr uint32_t kFileFlavor = 0x68667320;
constexpr const char* kFileURLTypeName = "text/uri-list";

// The id of a type name, a new one (from 1 upward) for a new name; names
// are cut at 259 bytes.
uint32_t GetDragFlavorId(const char* name);
// The type name of an id; "" for 0 and unknown ids. Asking for kFileFlavor
// ties the address-list type to it.
const char* GetDragFlavorName(uint32_t id);

// A node of a list of dropped file paths.
struct LDroppedPath {
  LDroppedPath* pNext = nullptr;
  char szPath[kShortTextSize] = {};
};
// Pushes the local file path of every address the dropped data carries at
// the head of the list; data without addresses adds nothing. A path too
// long for a node is left out (cut, it would name another file) and told
// to the user over the owner view.
void CollectDroppedFileURL(LList<LDroppedPath>& list, const QMimeData* item, LNativeView owner = nullptr);

// Files promised by another program: kTaskDone received (the list holds
// their paths), kTaskStopped refused or stopped by the user, kTaskFailed
// nothing promised or a failure. On this desktop nothing is ever promised:
// kTaskFailed, the list emptied.
LTaskResult ReceivePromisedFiles(const void* draggingInfo, LNativeView owner, LStringList& droppedFiles);

// A file found in the paste folder.
struct PromisedFileNode {
  PromisedFileNode* pNext = nullptr;
  char szPath[kShortTextSize] = {};
  uint64_t nSize = 0;  // bytes at the last look
};

// The collection task's input and output.
struct LPromisedFilesData {
  LList<PromisedFileNode> files;            // found files, the last found first
  char szPasteFolder[kShortTextSize] = {};  // where the source writes
  char szDestination[kShortTextSize] = {};  // where they go; empty: they stay
  uint64_t nExpected = 0;                   // files the source promised
};

// Waits, a round a second, until the paste folder holds the expected number
// of files and none grew or was still held open for writing in the last
// round; then moves them to the destination (renaming clashes, copying
// across volumes) and removes the paste folder. kTaskDone collected,
// kTaskStopped stopped (the files and the paste folder deleted).
LTaskResult CollectPromisedFiles(LTaskContext* task, LPromisedFilesData* data);

// A path in the folder that does not exist yet: folder/title.ext, else
// folder/title_0.ext, folder/title_1.ext and so on. extension has its dot
// (or is empty).
void MakeUniquePath(char result[kShortTextSize], const char* folder, const char* title, const char* extension);

// Deletes the folder's entries that are not folders, then the folder; true
// when the folder is gone.
bool DeleteFolderFiles(const char* folder);

// Bytes dragged out of a view: put on the drag's data for the type asked.
class LDragSourceDataProvider {
 public:
  LDragSourceDataProvider(const void* bytes, uint64_t size);
  // Sets the held bytes on the data for the type.
  void provideDataForType(QMimeData* pasteboard, const char* type) const;

 private:
  LString dragData;  // a copy of the bytes (may hold NULs)
};
