// The maker's notification feed and the main window's client (LPushNotifications.h).
#include "services/LPushNotifications.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/LClock.h"
#include "foundation/LCodecs.h"
#include "foundation/LFile.h"
#include "foundation/LPreferences.h"
#include "foundation/LStandardFolders.h"
#include "foundation/LSystemUtils.h"
#include "net/LHTTPClient.h"
#include "services/LServiceEndpoints.h"
#include "toolkit/cocoa/LMacWindowServices.h"
#include "toolkit/frame/LCocoaMainWindowServices.h"
#include "toolkit/frame/LMainWindow.h"

namespace {

// The notifications' clock: the program's (foundation/LClock.h).
time_t Now() { return ClockNow(); }

// "PushNotifications/<id>/": the key path of a notification's values. The
// id comes from the feed: every byte but letters, digits, '-', '_' and '.'
// is written as "%XX", so that no '/' of an id makes keys of its own.
void NotificationKeyPath(char out[kShortTextSize], const char* id) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string name;
  for (const char* p = id; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
      name += static_cast<char>(c);
    } else {
      name += '%';
      name += kHex[c >> 4];
      name += kHex[c & 15];
    }
  }
  std::snprintf(out, kShortTextSize, "%s/%s/", kPushNotificationsSection, name.c_str());
}

// The value PushNotifications/<id>/<key> as a number; 0 when absent.
long long NotificationValue(const char* id, const char* key) {
  char path[kShortTextSize];
  NotificationKeyPath(path, id);
  return GetProfileInt64(path, key, 0);
}

void WriteNotificationTime(const char* id, const char* key) {
  if (!id || !id[0]) return;
  char path[kShortTextSize], value[32];
  NotificationKeyPath(path, id);
  CreateProfileKeyPath(kPreferenceCurrentUser, path);
  std::snprintf(value, sizeof(value), "%lld", static_cast<long long>(Now()));
  SetProfileString(path, key, value);
}

int ParseOs(const char* text) {
  if (!text[0]) return kNotificationOsAny;
  if (std::strcmp(text, "linux") == 0) return kNotificationOsLinux;
  if (std::strcmp(text, "win") == 0) return kNotificationOsWindows;
  if (std::strcmp(text, "mac") == 0) return kNotificationOsMac;
  return kNotificationOsUnknown;
}

int ParseAction(const char* text) {
  if (!text[0]) return kNotificationActionNone;
  if (std::strcmp(text, "webpage") == 0) return kNotificationActionWebpage;
  if (std::strcmp(text, "install") == 0) return kNotificationActionInstall;
  if (std::strcmp(text, "later") == 0) return kNotificationActionLater;
  return kNotificationActionUnknown;
}

// A number of the feed; the default for an empty text.
int ParseBound(const char* text, int def) {
  if (!text[0]) return def;
  return static_cast<int>(std::strtol(text, nullptr, 10));
}

// The decoded "key=value" pairs of a line joined by '&', at most
// kNotificationMaxPairs of them; *overflow is set when the line holds more
// (the rest is not decoded).
std::vector<std::pair<std::string, std::string>> ParseQueryPairs(const char* line, bool* overflow = nullptr) {
  std::vector<std::pair<std::string, std::string>> pairs;
  const char* p = line;
  while (*p) {
    LString key, value;
    p += URLDecodeUntilAny(key, p, "=&");
    if (*p == '=') {
      ++p;
      p += URLDecodeUntil(value, p, '&');
    }
    if (*p == '&') ++p;
    if (key.nLength == 0 && value.nLength == 0) continue;
    if (pairs.size() == kNotificationMaxPairs) {
      if (overflow) *overflow = true;
      break;
    }
    pairs.emplace_back(key.c_str(), value.c_str());
  }
  return pairs;
}

// The data of an "install" button: comp, key and swift.
void ParseButtonData(LPushNotificationData::Button& button) {
  if (button.nAction != kNotificationActionInstall) return;
  for (const auto& [key, value] : ParseQueryPairs(button.data.c_str())) {
    if (key == "comp")
      CopyStringBounded(button.szComp, value.c_str(), kShortTextSize);
    else if (key == "key")
      CopyStringBounded(button.szKey, value.c_str(), kShortTextSize);
    else if (key == "swift")
      button.bSwift = value == "1";
  }
}

// The next line of the text from the offset: a line ends at CR, LF, CR LF
// or LF CR; false at the end.
bool NextFeedLine(LNotificationFeed& feed, std::string& line) {
  const char* text = feed.text.c_str();
  const uint64_t length = feed.text.nLength;
  if (feed.nOffset >= length) return false;
  uint64_t end = feed.nOffset;
  while (end < length && text[end] != '\r' && text[end] != '\n') ++end;
  line.assign(text + feed.nOffset, end - feed.nOffset);
  if (end < length) {
    const char first = text[end++];
    if (end < length && (text[end] == '\r' || text[end] == '\n') && text[end] != first) ++end;
  }
  feed.nOffset = end;
  return true;
}

// Local midnight (or the last second) of a "year-month-day" text; -1 when
// the text is no date.
time_t DayBound(const char* text, bool endOfDay) {
  int year = 0, month = 0, day = 0;
  if (std::sscanf(text, "%d-%d-%d", &year, &month, &day) != 3) return -1;
  struct tm t = {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = endOfDay ? 23 : 0;
  t.tm_min = endOfDay ? 59 : 0;
  t.tm_sec = endOfDay ? 59 : 0;
  t.tm_isdst = -1;
  return mktime(&t);
}

// The system version as major x 100 + minor.
int SystemVersion() {
  uint8_t major = 0, minor = 0, patch = 0;
  GetOSVersion(&major, &minor, &patch);
  return major * 100 + minor;
}

}  // namespace

bool LPushNotificationData::IsValid() const {
  if (!szId[0] || !szBody[0] || nOs < 0) return false;
  if (nOsMin > nOsMax || nAppMin > nAppMax || nSvnMin > nSvnMax) return false;
  return !(buttons[0].nAction == kNotificationActionNone && buttons[1].nAction != kNotificationActionNone);
}

bool UpdateNotificationFeed(LTaskContext& task, char path[kShortTextSize]) {
  char folder[kPathSize];
  GetAppDataFolder(folder);
  // A feed that cannot be named whole in a short path is not kept.
  if (!*folder || !PathJoinWhole(path, folder, kNotificationFeedName)) return false;
  const long long polled = GetProfileInt64(kPushNotificationsSection, "Polled", 0);
  const time_t now = Now();
  if (polled > 0 && polled + kNotificationPollInterval >= now) return FileExists(path);
  char url[kShortTextSize];
  if (!MakeServiceURL(kServiceNotification, kNotificationFeedPath, url)) return false;
  MakeDirectoryPath(folder);
  // The download lands in a private file beside the copy and replaces it
  // whole only when it is complete; a failure leaves the old copy.
  const LTaskResult status = DownloadURLToFile(task, url, path, 1 << 20);
  if (status != kTaskStopped) {
    char value[32];
    std::snprintf(value, sizeof(value), "%lld", static_cast<long long>(now));
    SetProfileString(kPushNotificationsSection, "Polled", value);
  }
  return status == kTaskDone;
}

bool ReadPushNotificationRecord(LPushNotificationData& record, LNotificationFeed& feed, bool* understood) {
  record.Reset();
  *understood = true;
  std::string line;
  if (!NextFeedLine(feed, line)) return false;
  // A record of more pairs or vital names than any notification needs is
  // not understood: it is dropped without comparing them.
  bool overflow = false;
  std::vector<std::string> unknownKeys;
  std::string vital;
  for (const auto& [key, value] : ParseQueryPairs(line.c_str(), &overflow)) {
    const char* v = value.c_str();
    if (key == "id")
      CopyStringBounded(record.szId, v, kShortTextSize);
    else if (key == "os")
      record.nOs = ParseOs(v);
    else if (key == "osmin")
      record.nOsMin = ParseBound(v, 0);
    else if (key == "osmax")
      record.nOsMax = ParseBound(v, kNotificationNoBound);
    else if (key == "appmin")
      record.nAppMin = ParseBound(v, 0);
    else if (key == "appmax")
      record.nAppMax = ParseBound(v, kNotificationNoBound);
    else if (key == "svnmin")
      record.nSvnMin = ParseBound(v, 0);
    else if (key == "svnmax")
      record.nSvnMax = ParseBound(v, kNotificationNoBound);
    else if (key == "datemin")
      CopyStringBounded(record.szDateMin, v, kShortTextSize);
    else if (key == "datemax")
      CopyStringBounded(record.szDateMax, v, kShortTextSize);
    else if (key == "vital")
      vital = value;
    else if (key == "body")
      CopyStringBounded(record.szBody, v, kShortTextSize);
    else if (key == "btn1act")
      record.buttons[0].nAction = ParseAction(v);
    else if (key == "btn2act")
      record.buttons[1].nAction = ParseAction(v);
    else if (key == "btn1label")
      CopyStringBounded(record.buttons[0].szLabel, v, kShortTextSize);
    else if (key == "btn2label")
      CopyStringBounded(record.buttons[1].szLabel, v, kShortTextSize);
    else if (key == "btn1data")
      record.buttons[0].data = v;
    else if (key == "btn2data")
      record.buttons[1].data = v;
    else
      unknownKeys.push_back(key);
  }
  for (LPushNotificationData::Button& button : record.buttons) ParseButtonData(button);
  // Each name of the vital list must be understood; an empty name ends the
  // list. Both lists are capped, so the comparison stays small.
  size_t at = 0, names = 0;
  while (!overflow && at <= vital.size()) {
    const size_t comma = std::min(vital.find(',', at), vital.size());
    const std::string name = vital.substr(at, std::min<size_t>(comma - at, kShortTextSize - 1));
    if (name.empty()) break;
    if (++names > kNotificationMaxVitalNames) {
      overflow = true;
      break;
    }
    for (const std::string& unknown : unknownKeys)
      if (unknown == name) *understood = false;
    at = comma + 1;
  }
  if (overflow) *understood = false;
  return true;
}

std::vector<LPushNotificationData> ReadNotificationRecords(LTaskContext& task, LNotificationFeed& feed) {
  std::vector<LPushNotificationData> records;
  LPushNotificationData record;
  bool understood = true;
  while (records.size() < kNotificationMaxRecords && !task.IsStopRequested() &&
         ReadPushNotificationRecord(record, feed, &understood)) {
    // A dismissed notification never comes back: it takes no place.
    if (understood && record.IsValid() && NotificationValue(record.szId, "Viewed") <= 0) records.push_back(record);
  }
  return records;
}

bool IsNotificationEligible(const LPushNotificationData& record) {
  // Without an id, its closing could not be remembered: it would come back
  // at every run, before the notifications after it.
  if (!record.IsValid()) return false;
  const time_t now = Now();
  if (NotificationValue(record.szId, "Viewed") > 0) return false;
  const long long later = NotificationValue(record.szId, "RemindLater");
  if (later > 0 && now < later + kNotificationRemindInterval) return false;
  if (record.nOs != kNotificationOsAny && record.nOs != kNotificationOsLinux) return false;
  // This client installs no programs: such a record is not for it.
  for (const LPushNotificationData::Button& button : record.buttons)
    if (button.nAction == kNotificationActionInstall) return false;
  const int system = SystemVersion();
  if (record.nOsMin > 0 && system < record.nOsMin) return false;
  if (record.nOsMax != kNotificationNoBound && system > record.nOsMax) return false;
  if (record.nAppMin > 0 && kNotificationAppVersion < record.nAppMin) return false;
  if (record.nAppMax != kNotificationNoBound && kNotificationAppVersion > record.nAppMax) return false;
  if (record.nSvnMin > 0 && kNotificationBuildNumber < record.nSvnMin) return false;
  if (record.nSvnMax != kNotificationNoBound && kNotificationBuildNumber > record.nSvnMax) return false;
  if (record.szDateMin[0]) {
    const time_t first = DayBound(record.szDateMin, false);
    if (first < 0 || now < first) return false;
  }
  if (record.szDateMax[0]) {
    const time_t last = DayBound(record.szDateMax, true);
    if (last < 0 || now > last) return false;
  }
  return true;
}

void MarkViewedById(const char* id) { WriteNotificationTime(id, "Viewed"); }

void MarkRemindLaterById(const char* id) { WriteNotificationTime(id, "RemindLater"); }

// ---- The client ----

LPushNotificationClient::~LPushNotificationClient() { StopAndWait(); }

void LPushNotificationClient::Run() {
  bOfferTaken = false;
  if (Wait(nFirstWaitMs)) return;
  char path[kShortTextSize];
  if (!UpdateNotificationFeed(*this, path)) return;
  LNotificationFeed feed;
  {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    const bool read = ::flock(fd, LOCK_SH | LOCK_NB) == 0 && ReadOpenFile(fd, feed.text);
    ::close(fd);
    if (!read) return;
  }
  const std::vector<LPushNotificationData> records = ReadNotificationRecords(*this, feed);
  while (!IsStopRequested()) {
    for (const LPushNotificationData& candidate : records) {
      if (!IsNotificationEligible(candidate)) continue;
      {
        std::lock_guard<std::mutex> guard(offerLock);
        offered = candidate;
      }
      answered.Drain();
      Notify();
      if (WaitForFd(answered, -1) != 0) return;
      if (bOfferTaken.load()) return;
      break;
    }
    if (Wait(nPassWaitMs)) return;
  }
}

void LPushNotificationClient::OnNotify() {
  LPushNotificationData record;
  {
    std::lock_guard<std::mutex> guard(offerLock);
    record = offered;
  }
  bool take = true;
  if (pWindow) {
    const LNativeWindow window = pWindow->GetNativeWindow();
    const bool inFront = window && IsNativeWindowVisible(window) && !IsNativeWindowMiniaturized(window) &&
                         !HasForeignModalWindow(window);
    take = inFront && !pWindow->infoBar.IsShown();
  }
  if (take) OnNotificationReady(record);
  bOfferTaken = take;
  answered.Signal();
}

void LPushNotificationClient::OnNotificationReady(const LPushNotificationData& record) {
  if (!record.IsValid()) return;
  current.CopyFrom(record);
  bOffered = true;
  if (pWindow) pWindow->PostCommand(kCmdShowNotification);
}

bool LPushNotificationClient::OnCommand(int command) {
  switch (command) {
    case kCmdShowNotification:
      ShowNotification();
      return true;
    case kCmdNotificationButton1:
      OnButton1();
      return true;
    case kCmdNotificationButton2:
      OnButton2();
      return true;
    case kCmdNotificationClose:
      OnClose();
      return true;
    default:
      return false;
  }
}

void LPushNotificationClient::ShowNotification() {
  if (!pWindow) return;
  const LPushNotificationData::Button* b = current.buttons;
  const bool first = b[0].nAction != kNotificationActionNone;
  const bool second = first && b[1].nAction != kNotificationActionNone;
  pWindow->infoBar.ShowMessage(current.szBody, first ? b[0].szLabel : nullptr, kCmdNotificationButton1,
                               second ? b[1].szLabel : nullptr, kCmdNotificationButton2, nullptr, 0,
                               kCmdNotificationClose);
}

void LPushNotificationClient::OnButton1() {
  if (current.IsValid()) PerformButtonAction(current.buttons[0]);
  current.Reset();
}

void LPushNotificationClient::OnButton2() {
  if (current.IsValid()) PerformButtonAction(current.buttons[1]);
  current.Reset();
}

void LPushNotificationClient::OnClose() {
  MarkViewedById(current.szId);
  current.Reset();
}

void LPushNotificationClient::PerformButtonAction(const LPushNotificationData::Button& button) {
  switch (button.nAction) {
    case kNotificationActionWebpage:
      // Only a secure web page is opened; the answer is remembered either way.
      if (IsHttpsURL(button.data.c_str())) OpenURL(button.data.c_str());
      MarkViewedById(current.szId);
      break;
    case kNotificationActionLater:
      MarkRemindLaterById(current.szId);
      break;
    default:
      // "install" records are never shown here; nothing else has an action.
      break;
  }
}

LPushNotificationClient& GetPushNotificationClient() {
  static LPushNotificationClient client;
  return client;
}
