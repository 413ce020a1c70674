// The process-wide INI profile: files, sections and keys, written back when
// changed (LIniProfile.h).
#include "foundation/LIniProfile.h"

#include <sys/stat.h>

#include "foundation/LFile.h"
#include "foundation/LFormat.h"

namespace {

// Lock wait of a flush.
constexpr int kIniLockTimeoutMs = 1000;

// Appends one line: its text cut so that the line with its CR LF stays
// within kIniLineSize - 1 characters.
template <LFormatValue... A>
void AppendLine(LString& text, const char* format, const A&... args) {
  char line[kIniLineSize - 2];
  SNPrintf(line, sizeof line, format, args...);
  text.Append(line);
  text.Append("\r\n");
}

}  // namespace

bool FlushIniProfileFile(LIniProfileFile* file) {
  LString text;
  for (const LIniProfileSection* s = file->pFirstSection; s; s = s->pNext) {
    AppendLine(text, "[%s]", s->szName);
    for (const LIniProfileKey* k = s->pFirstKey; k; k = k->pNext)
      AppendLine(text, "%s=%s", k->szName, k->strValue.c_str());
    text.Append("\r\n");
  }
  if (!ReplaceFileLocked(file->szPath, text.c_str(), text.nLength, kIniLockTimeoutMs)) return false;
  struct stat info;
  const bool known = ::stat(file->szPath, &info) == 0;
  file->tModified = known ? info.st_mtime : 0;
  file->nSize = known ? static_cast<uint32_t>(info.st_size) : 0;
  file->bDirty = false;
  return true;
}

void FreeIniProfileFiles(LIniProfileFile** head) {
  LIniProfileFile* file = *head;
  *head = nullptr;
  while (file) {
    if (file->bDirty) FlushIniProfileFile(file);
    for (LIniProfileSection* s = file->pFirstSection; s;) {
      for (LIniProfileKey* k = s->pFirstKey; k;) {
        LIniProfileKey* nextKey = k->pNext;
        delete k;
        k = nextKey;
      }
      LIniProfileSection* nextSection = s->pNext;
      delete s;
      s = nextSection;
    }
    LIniProfileFile* next = file->pNext;
    delete file;
    file = next;
  }
}

LIniProfileList::~LIniProfileList() {
  LAutoLock hold(lock);
  FreeIniProfileFiles(&pHead);
}
