// The program's log: one text file per day in the Logs folder of the data
// folder, named "2024-03-07 Pursewell Log.txt", each entry one line of the
// local time of day, a blank and the text, ended by CR LF.
//
// Entries may come from any thread and from several running copies of the
// program at once: every line is written with one append under an exclusive
// file lock, so lines never mix. A live log window can be attached to see the
// entries as they are written.
//
// The process-wide log is built at start-up and reached through g_pLogFile;
// code writes to it with LogPrintf:
//
//   LogPrintf("Sending Email: %s", 1, errorText);
#pragma once

#include <cstdint>
#include <ctime>

#include "foundation/LFormat.h"
#include "foundation/LThread.h"

// Entry levels, handed on to the live window.
constexpr uint8_t kLogNormal = 0;
constexpr uint8_t kLogError = 1;

// Longest wait for the day file's lock; an entry that cannot have it is
// dropped.
constexpr int kLogLockWaitMs = 500;

// Where the entries are shown live: the frame widgets' log view implements
// it. It is called outside the log's locks, from the thread that wrote the
// entry.
class LLogLineSink {
 public:
  virtual void AppendLine(const char* timeText, const char* text, uint8_t level) = 0;

 protected:
  ~LLogLineSink() = default;
};

class LLogFile {
 public:
  bool bEnabled = false;          // entries are written only while set
  char szFolder[kPathSize];       // the Logs folder, whole; empty: none
  int fd = -1;                    // the open day file, or -1
  LLogLineSink* pView = nullptr;  // attached live window, not owned
  LLockObject lock;               // guards fd, nDay and pView
  int32_t nDay = 0;               // date of the open file as yyyymmdd; 0 at start

  // Names the Logs folder (made by the first entry), then enables the log.
  LLogFile();
  // Detaches the view, disables the log and closes the open file.
  ~LLogFile();
  LLogFile(const LLogFile&) = delete;
  LLogFile& operator=(const LLogFile&) = delete;

  // Attaches a live window (null detaches it).
  void SetView(LLogLineSink* view);
};

// The process-wide log; null until start-up builds it.
extern LLogFile* g_pLogFile;

// Writes one entry. Nothing for a disabled log or an empty text. When the
// folder cannot be made or the file cannot be opened, locked or written, the
// entry is lost and the next entry tries again.
void WriteLogLine(LLogFile* log, const char* text, uint8_t level);

// Formats the entry (at most 511 characters) and writes it to the
// process-wide log when that is enabled.
void LogPrintf(const char* format, uint8_t level, const LFormatArg* args);
template <LFormatValue... A>
inline void LogPrintf(const char* format, uint8_t level, const A&... args) {
  auto a = MakeFormatArgs(args...);
  LogPrintf(format, level, a.data());
}
