// The maker's notification feed: records read from a fixture feed and the
// eligibility of each (system, bounds, dates, vital keys, answers
// remembered), the caps that keep a crafted record from costing minutes of
// work, the worker getting past such a record, and the weekly download from a local https stand-in of the
// notification host, with the private local copy and no retry for a week
// after a failure.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

#include "foundation/LClock.h"
#include "foundation/LFile.h"
#include "foundation/LPreferences.h"
#include "foundation/LQueuedNotify.h"
#include "foundation/LStandardFolders.h"
#include "platform/PlatformMainLoop.h"
#include "services/LPushNotifications.h"
#include "tests/services/ServiceTestSupport.h"

namespace {

time_t gNow = 0;
time_t TestClock() { return gNow; }

// Local noon of the date.
time_t Noon(int year, int month, int day) {
  struct tm t = {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = 12;
  t.tm_isdst = -1;
  return mktime(&t);
}

void ForgetNotifications() {
  for (const char* id : {"news", "later", "old"}) {
    const std::string path = std::string(kPushNotificationsSection) + "/" + id + "/";
    DeleteProfileValue(kPreferenceCurrentUser, path.c_str(), "Viewed");
    DeleteProfileValue(kPreferenceCurrentUser, path.c_str(), "RemindLater");
  }
  DeleteProfileValue(kPreferenceCurrentUser, kPushNotificationsSection, "Polled");
}

class PushNotifications : public ::testing::Test {
 protected:
  void SetUp() override {
    gNow = Noon(2026, 6, 15);
    SetClockForTesting(TestClock);
    ForgetNotifications();
  }
  void TearDown() override {
    SetClockForTesting(nullptr);
    ForgetNotifications();
  }
};

TEST_F(PushNotifications, RecordsAndEligibilityFromAFeed) {
  struct Case {
    const char* line;
    bool understood;
    bool eligible;
  };
  const Case kCases[] = {
      {"id=news&body=New+version%21&btn1act=webpage&btn1label=Read&btn1data=https%3A%2F%2Fexample.com%2F", true, true},
      {"id=news&os=linux&body=b", true, true},
      {"id=news&os=win&body=b", true, false},
      {"id=news&os=mac&body=b", true, false},
      {"id=news&os=beos&body=b", true, false},
      {"id=news&body=b&appmin=701", true, false},
      {"id=news&body=b&appmax=700&appmin=700", true, true},
      {"id=news&body=b&svnmax=886740", true, false},
      {"id=news&body=b&osmax=1", true, false},
      {"id=news&body=b&datemin=2026-06-15&datemax=2026-06-15", true, true},
      {"id=news&body=b&datemin=2026-06-16", true, false},
      {"id=news&body=b&datemax=2026-06-14", true, false},
      // A vital key this client does not know drops the record; an unknown
      // key that is not vital does not.
      {"id=news&body=b&colour=red&vital=colour", false, true},
      {"id=news&body=b&colour=red&vital=body,size", true, true},
      {"id=news&body=b&colour=red", true, true},
      // A button that would install a program is never offered here.
      {"id=news&body=b&btn1act=install&btn1data=comp%3Dx%26key%3DOther%26swift%3D1", true, false},
      // Without an id (its closing could not be remembered) or a body, or
      // with a second button and no first, a record is never shown.
      {"body=b", true, false},
      {"id=&body=b&os=linux", true, false},
      {"id=news", true, false},
      {"id=news&body=b&btn2act=later&btn2label=Later", true, false},
  };
  std::string text;
  for (const Case& c : kCases) text += std::string(c.line) + "\r\n";
  LNotificationFeed feed;
  feed.text = text.c_str();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    LPushNotificationData record;
    bool understood = false;
    ASSERT_TRUE(ReadPushNotificationRecord(record, feed, &understood));
    EXPECT_EQ(understood, c.understood);
    EXPECT_EQ(IsNotificationEligible(record), c.eligible);
  }
  LPushNotificationData record;
  bool understood = true;
  EXPECT_FALSE(ReadPushNotificationRecord(record, feed, &understood));

  // The first record decoded whole.
  feed.nOffset = 0;
  ASSERT_TRUE(ReadPushNotificationRecord(record, feed, &understood));
  EXPECT_STREQ(record.szId, "news");
  EXPECT_STREQ(record.szBody, "New version!");
  EXPECT_EQ(record.buttons[0].nAction, kNotificationActionWebpage);
  EXPECT_STREQ(record.buttons[0].szLabel, "Read");
  EXPECT_STREQ(record.buttons[0].data.c_str(), "https://example.com/");
  EXPECT_TRUE(record.IsValid());
}

TEST_F(PushNotifications, LineEndsAndTheLaterValueOfAKey) {
  LNotificationFeed feed;
  // LF CR is one line end; two LFs make an empty record between them.
  feed.text = "id=a&id=b&body=x\n\rid=c\n\nid=d";
  std::vector<std::string> ids;
  LPushNotificationData record;
  bool understood = true;
  while (ReadPushNotificationRecord(record, feed, &understood)) ids.push_back(record.szId);
  EXPECT_EQ(ids, (std::vector<std::string>{"b", "c", "", "d"}));
}

// A record of one line with n pairs "kI=x" after its id, and a vital list
// naming the first m of them.
std::string RecordWithKeys(size_t n, size_t m) {
  std::string line = "id=news&body=b&vital=";
  for (size_t i = 0; i < m; ++i) line += (i ? ",k" : "k") + std::to_string(i);
  for (size_t i = 0; i < n; ++i) line += "&k" + std::to_string(i) + "=x";
  return line;
}

// The caps on a record's pairs and vital names: within them the record is
// read as before; past them it is not understood.
TEST_F(PushNotifications, PairsAndVitalNamesAreCappedPerRecord) {
  struct Case {
    std::string line;
    bool understood;
  };
  // Three pairs before the unknown keys: id, body and vital.
  const size_t room = kNotificationMaxPairs - 3;
  const Case kCases[] = {
      {RecordWithKeys(room, 0), true},
      {RecordWithKeys(room + 1, 0), false},
      {"id=news&body=b&vital=" + std::string(kNotificationMaxVitalNames, ',').replace(0, 0, "a"), true},
      {RecordWithKeys(0, kNotificationMaxVitalNames), true},
      {RecordWithKeys(0, kNotificationMaxVitalNames + 1), false},
      {RecordWithKeys(1, 1), false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line.substr(0, 80));
    LNotificationFeed feed;
    feed.text = c.line.c_str();
    LPushNotificationData record;
    bool understood = !c.understood;
    ASSERT_TRUE(ReadPushNotificationRecord(record, feed, &understood));
    EXPECT_EQ(understood, c.understood);
    EXPECT_STREQ(record.szId, "news");
  }
}

// The feed a hostile host could send within the download's cap: one line of
// 250,000 vital names and as many keys. It is read at once (every name was
// compared with every key before) and not understood, and the next record
// after it is read as usual.
TEST_F(PushNotifications, ACraftedLineOfAQuarterMillionNamesIsReadAtOnce) {
  constexpr size_t kNames = 250000;
  std::string line = "id=evil&body=b&vital=";
  line.reserve(1 << 20);
  for (size_t i = 0; i < kNames; ++i) line += (i ? ",v" : "v");
  for (size_t i = 0; i < kNames; ++i) line += "&w";
  ASSERT_LE(line.size(), 1u << 20);
  LNotificationFeed feed;
  feed.text = (line + "\nid=news&body=Hello\n").c_str();
  LPushNotificationData record;
  bool understood = true;
  ASSERT_TRUE(ReadPushNotificationRecord(record, feed, &understood));
  EXPECT_FALSE(understood);
  ASSERT_TRUE(ReadPushNotificationRecord(record, feed, &understood));
  EXPECT_TRUE(understood);
  EXPECT_STREQ(record.szBody, "Hello");
}

// The record the client's worker offers from a local copy of the feed
// (polled just now: read without a download); the offer reaches the main
// thread, where no window takes it, and the worker ends. An empty record
// when none was offered.
LPushNotificationData OfferedFromLocalFeed(const std::string& text) {
  PlatformEnsureApplication();
  char folder[kPathSize];
  GetAppDataFolder(folder);
  MakeDirectoryPath(folder);
  const std::string local = std::string(folder) + "/" + kNotificationFeedName;
  EXPECT_TRUE(pwtest::WriteFileText(local, text));
  SetProfileString(kPushNotificationsSection, "Polled", std::to_string(gNow).c_str());
  LPushNotificationData offered;
  {
    LPushNotificationClient client;
    client.nFirstWaitMs = 0;
    client.Start(kWorkerPriority);
    EXPECT_EQ(RunLoopUntil([&] { return client.bOffered.load(); }, false, 0), 1);
    client.StopAndWait();
    offered.CopyFrom(client.current);
  }
  ::unlink(local.c_str());
  return offered;
}

// The client's worker on a local copy holding that line and a notification
// after it: the worker gets past the line and offers the notification.
TEST_F(PushNotifications, TheWorkerGetsPastACraftedLineAndOffersTheNext) {
  std::string feed = "id=evil&body=b&vital=";
  for (size_t i = 0; i < 250000; ++i) feed += (i ? ",v" : "v");
  for (size_t i = 0; i < 250000; ++i) feed += "&w";
  EXPECT_STREQ(OfferedFromLocalFeed(feed + "\nid=news&body=Hello\n").szId, "news");
}

// A feed of many empty and invalid lines (the download may hold a million)
// keeps only the records that could be offered, and no more than the cap;
// the reading ends once that many were kept.
TEST_F(PushNotifications, AFloodOfLinesKeepsAFewRecords) {
  MarkViewedById("old");
  std::string text = "id=old&body=Dismissed\n";
  for (int i = 0; i < 100000; ++i) text += (i % 10 == 0) ? "body=No+id&os=linux\n" : "\n";
  text += "id=news&body=Hello\nid=x&body=b&os=beos\nid=y&body=b&btn2act=later\n";
  for (size_t i = 0; i < 2 * kNotificationMaxRecords; ++i) text += "id=n" + std::to_string(i) + "&body=b\r\n";
  LNotificationFeed feed;
  feed.text = text.c_str();
  LSimpleTaskContext task;
  const std::vector<LPushNotificationData> records = ReadNotificationRecords(task, feed);
  ASSERT_EQ(records.size(), kNotificationMaxRecords);
  EXPECT_STREQ(records[0].szId, "news");
  for (size_t i = 1; i < records.size(); ++i) EXPECT_EQ(records[i].szId, "n" + std::to_string(i - 1));
  EXPECT_LT(feed.nOffset, feed.text.nLength);  // the rest was not read
}

// A record without an id is never offered, by the worker or to the client;
// a valid one after it is.
TEST_F(PushNotifications, ARecordWithoutAnIdIsNeverShown) {
  PlatformEnsureApplication();
  LPushNotificationData noId;
  std::snprintf(noId.szBody, sizeof(noId.szBody), "No id");
  EXPECT_FALSE(IsNotificationEligible(noId));
  {
    LPushNotificationClient client;
    client.OnNotificationReady(noId);
    EXPECT_FALSE(client.bOffered.load());
    EXPECT_STREQ(client.current.szBody, "");
  }
  const LPushNotificationData offered = OfferedFromLocalFeed("body=No+id\nid=&body=Empty+id\nid=news&body=Hello\n");
  EXPECT_STREQ(offered.szId, "news");
  EXPECT_STREQ(offered.szBody, "Hello");
}

TEST_F(PushNotifications, ViewedAndRemindLaterAreRemembered) {
  LPushNotificationData record;
  std::snprintf(record.szId, sizeof(record.szId), "later");
  std::snprintf(record.szBody, sizeof(record.szBody), "b");
  EXPECT_TRUE(IsNotificationEligible(record));
  MarkRemindLaterById("later");
  EXPECT_FALSE(IsNotificationEligible(record));
  gNow += kNotificationRemindInterval - 1;
  EXPECT_FALSE(IsNotificationEligible(record));
  gNow += 1;
  EXPECT_TRUE(IsNotificationEligible(record));
  MarkViewedById("later");
  gNow += 10 * kNotificationPollInterval;
  EXPECT_FALSE(IsNotificationEligible(record));
}

// An id from the feed never makes keys of its own in the settings: one
// with '/' is remembered under its whole (encoded) name, and the
// notification named by its first part stays unseen.
TEST_F(PushNotifications, AnIdWithSlashesMakesNoKeysOfItsOwn) {
  for (const char* id : {"news/a", "/news", "news/"}) {
    SCOPED_TRACE(id);
    LPushNotificationData record;
    std::snprintf(record.szId, sizeof(record.szId), "%s", id);
    std::snprintf(record.szBody, sizeof(record.szBody), "b");
    EXPECT_TRUE(IsNotificationEligible(record));
    MarkViewedById(id);
    EXPECT_FALSE(IsNotificationEligible(record));
  }
  LPushNotificationData plain;
  std::snprintf(plain.szId, sizeof(plain.szId), "news");
  std::snprintf(plain.szBody, sizeof(plain.szBody), "b");
  EXPECT_TRUE(IsNotificationEligible(plain));
  const std::string section = kPushNotificationsSection;
  EXPECT_FALSE(ProfileKeyExists(kPreferenceCurrentUser, (section + "/news/").c_str()));
  EXPECT_FALSE(ProfileKeyExists(kPreferenceCurrentUser, (section + "//").c_str()));
  for (const char* encoded : {"news%2Fa", "%2Fnews", "news%2F"}) {
    const std::string path = section + "/" + encoded + "/";
    EXPECT_NE(GetProfileInt64(path.c_str(), "Viewed", 0), 0) << encoded;
    DeleteProfileValue(kPreferenceCurrentUser, path.c_str(), "Viewed");
  }
}

TEST_F(PushNotifications, ButtonsActOnlyOnAValidRecord) {
  LPushNotificationData record;
  std::snprintf(record.szId, sizeof(record.szId), "news");
  std::snprintf(record.szBody, sizeof(record.szBody), "b");
  EXPECT_TRUE(record.IsValid());
  record.buttons[1].nAction = kNotificationActionLater;
  EXPECT_FALSE(record.IsValid());  // a second button without a first
  record.buttons[0].nAction = kNotificationActionWebpage;
  EXPECT_TRUE(record.IsValid());
  record.nAppMin = 800;
  record.nAppMax = 700;
  EXPECT_FALSE(record.IsValid());
}

class NotificationFeed : public PushNotifications {
 protected:
  void SetUp() override {
    PushNotifications::SetUp();
    ASSERT_NE(site_.port, 0);
    pwtest::ClearServiceHosts();
    site_.Serve(kServiceNotification);
    mkdir((site_.folder + "/components").c_str(), 0700);
    mkdir((site_.folder + "/components/notifications").c_str(), 0700);
    char folder[kPathSize];
    GetAppDataFolder(folder);
    local_ = std::string(folder) + "/" + kNotificationFeedName;
    ::unlink(local_.c_str());
  }
  void TearDown() override {
    pwtest::ClearServiceHosts();
    ::unlink(local_.c_str());
    PushNotifications::TearDown();
  }
  void Publish(const std::string& text) {
    ASSERT_TRUE(pwtest::WriteFileText(site_.folder + kNotificationFeedPath, text));
  }

  pwtest::ServiceFixture site_;
  pwtest::StopContext task_;
  std::string local_;
};

TEST_F(NotificationFeed, DownloadedWeeklyIntoAPrivateCopy) {
  Publish("id=news&body=Hello\n");
  char path[kShortTextSize];
  ASSERT_TRUE(UpdateNotificationFeed(task_, path));
  EXPECT_EQ(path, local_);
  EXPECT_EQ(pwtest::ReadFileText(local_), "id=news&body=Hello\n");
  EXPECT_EQ(pwtest::PathMode(local_) & 0777, 0600u);
  EXPECT_EQ(site_.Requests(), 1u);
  // Within the week: the copy, no request.
  Publish("id=news&body=Changed\n");
  gNow += kNotificationPollInterval;
  EXPECT_TRUE(UpdateNotificationFeed(task_, path));
  EXPECT_EQ(site_.Requests(), 1u);
  gNow += 1;
  EXPECT_TRUE(UpdateNotificationFeed(task_, path));
  EXPECT_EQ(site_.Requests(), 2u);
  EXPECT_EQ(pwtest::ReadFileText(local_), "id=news&body=Changed\n");
}

TEST_F(NotificationFeed, AFailedDownloadIsNotRetriedForAWeekAndKeepsTheOldCopy) {
  ASSERT_TRUE(pwtest::WriteFileText(local_, "id=old&body=Old\n"));
  char path[kShortTextSize];
  EXPECT_FALSE(UpdateNotificationFeed(task_, path));  // 404
  EXPECT_EQ(site_.Requests(), 1u);
  EXPECT_EQ(pwtest::ReadFileText(local_), "id=old&body=Old\n");
  gNow += kNotificationPollInterval;
  EXPECT_TRUE(UpdateNotificationFeed(task_, path));  // the old copy, no request
  EXPECT_EQ(site_.Requests(), 1u);
}

TEST_F(NotificationFeed, NoHostNoRequest) {
  pwtest::ClearServiceHosts();
  Publish("id=news&body=Hello\n");
  char path[kShortTextSize];
  EXPECT_FALSE(UpdateNotificationFeed(task_, path));
  EXPECT_EQ(site_.Requests(), 0u);
}

}  // namespace
