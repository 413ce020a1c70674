// The program's daily log file (LLogFile.h).
#include "foundation/LLogFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>

#include "foundation/LClock.h"
#include "foundation/LFile.h"
#include "foundation/LStandardFolders.h"

LLogFile* g_pLogFile = nullptr;

namespace {

time_t Now() { return ClockNow(); }

// Opens (creating it when needed) the day file in the log's folder; the
// caller holds the log's lock.
int OpenDayFile(const LLogFile& log, const struct tm& day) {
  char name[kShortTextSize];
  SNPrintf(name, kShortTextSize, "%.4d-%.2d-%.2d Pursewell%s Log.txt", day.tm_year + 1900, day.tm_mon + 1, day.tm_mday,
           "");
  char path[kPathSize];
  if (!log.szFolder[0] || !PathJoinWhole(path, sizeof path, log.szFolder, name)) return -1;
  if (!FileExists(log.szFolder)) MakeDirectoryPath(log.szFolder);
  return ::open(path, O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, kPrivateFileMode);
}

}  // namespace

LLogFile::LLogFile() {
  // Only named here: the folder is made by the first entry, so that a start
  // refused for its data folder leaves nothing behind there.
  szFolder[0] = '\0';
  const std::string folder = GetAppDataFolderPath() + "/Logs";
  if (folder.size() < sizeof szFolder) std::memcpy(szFolder, folder.c_str(), folder.size() + 1);
  bEnabled = true;
}

LLogFile::~LLogFile() {
  LAutoLock hold(lock);
  pView = nullptr;
  bEnabled = false;
  if (fd != -1) ::close(fd);
  fd = -1;
}

void LLogFile::SetView(LLogLineSink* view) {
  LAutoLock hold(lock);
  pView = view;
}

void WriteLogLine(LLogFile* log, const char* text, uint8_t level) {
  if (!log || !log->bEnabled || !text || !*text) return;
  const time_t now = Now();
  struct tm local;
  ::localtime_r(&now, &local);
  const int32_t day = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
  char timeText[16];
  SNPrintf(timeText, sizeof timeText, "%.2d:%.2d:%.2d", local.tm_hour, local.tm_min, local.tm_sec);
  LString line;
  FormatString(line, "%s %s\r\n", timeText, text);

  LLogLineSink* view;
  {
    LAutoLock hold(log->lock);
    if (day != log->nDay) {
      // A new day (by the date, not only the day of the month): a new file.
      if (log->fd != -1) ::close(log->fd);
      log->fd = -1;
      log->nDay = day;
    }
    if (log->fd == -1) log->fd = OpenDayFile(*log, local);
    if (log->fd != -1) {
      // The file lock is held for one append only, so that other running
      // copies of the program can write their entries too.
      if (FlockWithRetry(log->fd, LOCK_EX | LOCK_NB, kLogLockWaitMs) != 0) {
        ::close(log->fd);
        log->fd = -1;
      } else {
        WriteTextToFd(&log->fd, line.c_str());
        ::flock(log->fd, LOCK_UN);
      }
    }
    view = log->pView;
  }
  if (view) view->AppendLine(timeText, text, level);
}

void LogPrintf(const char* format, uint8_t level, const LFormatArg* args) {
  char text[512];
  SNPrintf(text, sizeof text, format, args);
  if (g_pLogFile && g_pLogFile->bEnabled) WriteLogLine(g_pLogFile, text, level);
}
