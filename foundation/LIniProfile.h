// The INI profile: a process-wide list of INI files with their sections and
// key=value pairs, written back when changed. The list is built at start-up
// with its exit handler, which flushes the changed files and frees the list.
// File format, every line ended by CR LF:
//
//   [Section]
//   Key=Value
//   (an empty line after each section)
#pragma once

#include <cstdint>
#include <ctime>

#include "foundation/LString.h"
#include "foundation/LThread.h"

// The longest line written, its CR LF included.
constexpr size_t kIniLineSize = 552;

struct LIniProfileKey {
  LIniProfileKey* pNext = nullptr;
  char szName[kShortTextSize] = {};
  LString strValue;
};

struct LIniProfileSection {
  LIniProfileSection* pNext = nullptr;
  char szName[kShortTextSize] = {};
  LIniProfileKey* pFirstKey = nullptr;
};

struct LIniProfileFile {
  LIniProfileFile* pNext = nullptr;
  char szPath[kShortTextSize] = {};
  bool bDirty = false;
  time_t tModified = 0;  // of the file when last written
  uint32_t nSize = 0;    // of the file when last written
  LIniProfileSection* pFirstSection = nullptr;
};

// Writes the file under an exclusive lock taken within 1000 ms, replacing it
// whole, then records its time and size and clears the dirty flag. False
// (and the file left as it was) when the lock cannot be had or the file
// cannot be written.
bool FlushIniProfileFile(LIniProfileFile* file);
// Flushes every changed file of the list and frees the list; the head
// becomes null.
void FreeIniProfileFiles(LIniProfileFile** head);

// The process-wide list: its recursive mutex guards the files.
class LIniProfileList {
 public:
  LLockObject lock;
  LIniProfileFile* pHead = nullptr;

  LIniProfileList() = default;
  // Flushes and frees the list (at exit).
  ~LIniProfileList();
  LIniProfileList(const LIniProfileList&) = delete;
  LIniProfileList& operator=(const LIniProfileList&) = delete;
};
