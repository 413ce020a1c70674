// Notifications from the maker: a small feed of one-line records ("key=value"
// pairs joined by '&', URL-coded) fetched over https at most once a week from
// the configured notification host into "notifications-en.txt" of the
// application data folder. A worker reads the records, picks the first one
// meant for this system and this program that the user has not dismissed, and
// hands it to the main window, which shows it in its info bar with up to two
// buttons and a close button. The user's answer is remembered per
// notification under the preference section "PushNotifications".
//
// Here the buttons only open https pages or remind later: a record whose
// button would install and run another program is never shown, and a web
// page that is not https opens nothing.
//
// Not here: the info bar itself (toolkit/frame/LInfoBar.h).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <vector>

#include "foundation/LQueuedNotify.h"
#include "foundation/LString.h"
#include "foundation/LThread.h"
#include "services/LWebLinks.h"

class LMainWindow;

// The main window's commands of the client: show the notification, its two
// buttons and its close box.
constexpr int kCmdShowNotification = 810;
constexpr int kCmdNotificationButton1 = 811;
constexpr int kCmdNotificationButton2 = 812;
constexpr int kCmdNotificationClose = 813;

// The "os" values: empty (any system), this system, and the others.
constexpr int kNotificationOsAny = 0;
constexpr int kNotificationOsLinux = 1;
constexpr int kNotificationOsWindows = 2;
constexpr int kNotificationOsMac = 3;
constexpr int kNotificationOsUnknown = -1;

// Button actions.
constexpr int kNotificationActionNone = 0;
constexpr int kNotificationActionWebpage = 1;
constexpr int kNotificationActionInstall = 2;
constexpr int kNotificationActionLater = 3;
constexpr int kNotificationActionUnknown = -1;

// This program as the feed's bounds see it: version major x 100 + minor
// (kProductVersionHundredths) and the build number.
inline const int kNotificationAppVersion = kProductVersionHundredths;
constexpr int kNotificationBuildNumber = 886741;
constexpr int kNotificationNoBound = 2147483647;

// Seconds between feed downloads, and after "later" before the notification
// may come back.
constexpr time_t kNotificationPollInterval = 604800;
constexpr time_t kNotificationRemindInterval = 43200;

// The most "key=value" pairs and "vital" names a record may hold; a record
// with more is not understood (no notification needs that many).
constexpr size_t kNotificationMaxPairs = 64;
constexpr size_t kNotificationMaxVitalNames = 64;

// The most records kept of a feed: the first ones that could be offered.
// A feed holds a few notifications; a flood of lines costs no more memory
// than this.
constexpr size_t kNotificationMaxRecords = 32;

constexpr const char* kPushNotificationsSection = "PushNotifications";
constexpr const char* kNotificationFeedName = "notifications-en.txt";
constexpr const char* kNotificationFeedPath = "/components/notifications/pursewell.txt";

struct LPushNotificationData {
  struct Button {
    int nAction = kNotificationActionNone;
    char szLabel[kShortTextSize] = {};
    LString data;                      // the URL of "webpage", the pairs of "install"
    char szComp[kShortTextSize] = {};  // "install" data: component name, unused
    char szKey[kShortTextSize] = {};   // "install" data: the product key
    bool bSwift = false;               // "install" data, unused
  };

  char szId[kShortTextSize] = {};  // also the preference key of the notification
  int nOs = kNotificationOsAny;
  int nOsMin = 0;  // system version bounds, major x 100 + minor
  int nOsMax = kNotificationNoBound;
  int nAppMin = 0;
  int nAppMax = kNotificationNoBound;
  int nSvnMin = 0;
  int nSvnMax = kNotificationNoBound;
  char szDateMin[kShortTextSize] = {};  // "year-month-day", empty: no bound
  char szDateMax[kShortTextSize] = {};
  char szBody[kShortTextSize] = {};
  Button buttons[2];

  // Back to the defaults of an empty record.
  void Reset() { *this = LPushNotificationData(); }
  void CopyFrom(const LPushNotificationData& other) { *this = other; }
  // Shown and acted on only when valid: an id and a body, a known os, ordered
  // bounds, and no second button without a first.
  bool IsValid() const;
};

// A feed's text and the reader's place in it.
struct LNotificationFeed {
  LString text;
  uint64_t nOffset = 0;
};

// The local copy's path, the feed fetched first when the last attempt is a
// week old or more. True when the local copy is there and usable.
bool UpdateNotificationFeed(LTaskContext& task, char path[kShortTextSize]);
// Reads the next line of the feed into the record (reset first); false at
// the end. *understood is cleared when a key the record's "vital" list names
// is one this client does not know, and when the record holds more pairs or
// vital names than the caps above. Linear in the line's length.
bool ReadPushNotificationRecord(LPushNotificationData& record, LNotificationFeed& feed, bool* understood);
// The records of the feed that could be offered, in file order: understood,
// valid and not dismissed; at most kNotificationMaxRecords of them (the
// reading ends there, and at a stop of the task).
std::vector<LPushNotificationData> ReadNotificationRecords(LTaskContext& task, LNotificationFeed& feed);
// Whether the record is valid, for this system and program, today, and has
// not been dismissed (or put off less than 12 hours ago).
bool IsNotificationEligible(const LPushNotificationData& record);
// Writes PushNotifications/<id>/Viewed (or RemindLater) = now.
void MarkViewedById(const char* id);
void MarkRemindLaterById(const char* id);

// The main window's notification client: a worker started once per run (from
// the second run on) that offers at most one notification.
class LPushNotificationClient : public LThreadOwner, public LThreadQueuedNotify {
 public:
  LPushNotificationClient() = default;
  ~LPushNotificationClient() override;

  void Attach(LMainWindow* window) { pWindow = window; }
  // The worker's steps; waits end at once on a stop.
  void Run() override;
  // Main thread: the worker's offer arrives; it is taken unless the window's
  // info bar is busy or the window is not in front.
  void OnNotify() override;
  // Main thread: the commands 810 to 813; false for any other.
  bool OnCommand(int command);
  void OnNotificationReady(const LPushNotificationData& record);
  void ShowNotification();
  void OnButton1();
  void OnButton2();
  void OnClose();
  void PerformButtonAction(const LPushNotificationData::Button& button);

  LMainWindow* pWindow = nullptr;     // the window showing the notification; not owned
  LPushNotificationData current;      // the notification shown (main thread only)
  uint32_t nFirstWaitMs = 300000;     // before the feed is read
  uint32_t nPassWaitMs = 60000;       // between passes over the records
  std::atomic<bool> bOffered{false};  // a notification was taken this run

 private:
  // The record the worker offers to the main thread, under the lock.
  std::mutex offerLock;
  LPushNotificationData offered;
  LSignalObject answered;  // the main thread has decided on the offer
  std::atomic<bool> bOfferTaken{false};
};

// The program's client: started by the main window, stopped at its close.
LPushNotificationClient& GetPushNotificationClient();
