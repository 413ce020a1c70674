// The version file, the newer-version cache and the days-used counter (see
// LVersionCheck.h).
#include "services/LVersionCheck.h"

#include <cstring>

#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"
#include "foundation/LPreferences.h"
#include "net/LHTTPClient.h"
#include "net/LSocket.h"
#include "services/LServiceEndpoints.h"

namespace {

// Answers what the latest version is and counts the days of use, keeping both results in the
// settings. GetLatestVersion tries the stored number first and otherwise calls FetchVersionInfo,
// which downloads the version file into a fixed buffer and passes it to ParseVersionInfo.
// UpdateDaysUsed runs apart from these and shares only the settings section with them.
constexpr const char* kSettings = "Settings";
constexpr uint64_t kReplySize = 2048;
constexpr uint32_t kFetchBudgetMs = 17048;

// Finds the key from the cursor on and copies its value (up to the next '&'
// or the end, at most 259 characters); the cursor moves past the value.
// False when the key is missing or its value is empty.
bool ReadValue(const char** cursor, const char* key, char out[kShortTextSize]) {
  out[0] = '\0';
  const char* at = std::strstr(*cursor, key);
  if (!at) return false;
  at += std::strlen(key);
  const size_t length = std::strcspn(at, "&");
  // The size passed counts the terminating zero: for "7.10&" the length is 4 and the size 5, so
  // the copy ends before the '&'.
  CopyStringBounded(out, at, length + 1 < kShortTextSize ? length + 1 : kShortTextSize);
  *cursor = at + length;
  return out[0] != '\0';
}

}  // namespace

LTaskResult ParseVersionInfo(const char* reply, LVersionInfo& info) {
  info = LVersionInfo{};
  // One cursor serves all three reads and only moves forward, so a "download=" placed before
  // "info=" is not found and the reply fails.
  const char* cursor = reply;
  char value[kShortTextSize];
  if (!ReadValue(&cursor, "version=", value)) return kTaskFailed;
  ParseDouble(value, &info.dVersion);
  if (!ReadValue(&cursor, "info=", info.szInfoURL)) return kTaskFailed;
  if (!IsHttpsURL(info.szInfoURL)) info.szInfoURL[0] = '\0';
  if (!ReadValue(&cursor, "download=", info.szDownload)) return kTaskFailed;
  return kTaskDone;
}

LTaskResult FetchVersionInfo(LTaskContext& task, LVersionInfo& info) {
  info = LVersionInfo{};
  task.SetStatusText("Checking for updated version...", 0);
  task.SetStatusText("This should be quick. Please wait a moment...", 1);
  task.SetProgress(0);
  if (task.IsStopRequested()) return kTaskStopped;
  char url[kShortTextSize];
  if (!MakeServiceURL(kServiceVersion, kVersionFilePath, url)) return kTaskFailed;
  char reply[kReplySize];
  const LTaskResult r = HTTPSGetToBuffer(task, url, reply, sizeof reply, kFetchBudgetMs);
  if (r != kTaskDone) return r;
  if (ParseVersionInfo(reply, info) != kTaskDone) return kTaskFailed;
  task.SetProgress(1.0);
  return kTaskDone;
}

LTaskResult GetLatestVersion(LTaskContext& task, double* version, bool useCached) {
  *version = 0;
  if (useCached) {
    // 0 stands for no stored version.
    const int cached = GetProfileInt(kSettings, "NewerVersion", 0);
    if (cached != 0) {
      *version = cached / 100.0;
      // A stored version no higher than this one cannot rule out a later release, so it leads to a
      // request. With program version 7.00, a stored 710 returns 7.1 at once, while 700 goes on to
      // the fetch.
      if (*version > kOwnVersionNumber) return kTaskDone;
    }
  }
  LVersionInfo info;
  const LTaskResult r = FetchVersionInfo(task, info);
  if (r != kTaskDone) return r;
  // Adding 0.5 rounds before the cast cuts: 4.35 * 100 can come out just below 435 and would
  // otherwise be stored as 434.
  SetProfileInt(kSettings, "NewerVersion", static_cast<int>(info.dVersion * 100 + 0.5));
  *version = info.dVersion;
  return kTaskDone;
}

void UpdateDaysUsed(time_t now) {
  // The stored value is the time of the first run on the last counted date. Both times are
  // compared as local date texts, so a later run on that date changes nothing.
  const time_t last = static_cast<time_t>(GetProfileInt64(kSettings, "DayFirstRunDate", 0));
  char lastDate[kDateTextSize], today[kDateTextSize];
  FormatDate(last, lastDate);
  FormatDate(now, today);
  if (std::strcmp(lastDate, today) == 0) return;
  SetProfileInt(kSettings, "DaysUsedProgram", GetProfileInt(kSettings, "DaysUsedProgram", 0) + 1);
  SetProfileString(kSettings, "DayFirstRunDate", StringPrintf("%lld", static_cast<long long>(now)).c_str());
}
