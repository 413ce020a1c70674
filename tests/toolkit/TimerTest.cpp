// One-shot timers by id: re-arming, separate ids, KillAllTimers inside the
// fire, negative ids, and requests from another thread.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <algorithm>
#include <thread>
#include <vector>

#include "platform/PlatformMainLoop.h"
#include "toolkit/LTimerOwner.h"

namespace {

class RecordingOwner : public LTimerOwner {
 public:
  std::vector<int> fired;
  bool killInside = false;
  int rearmId = -1;  // re-armed once from inside its own fire when >= 0
  void OnTimer(int id) override {
    fired.push_back(id);
    if (killInside) KillAllTimers();
    if (id == rearmId) {
      rearmId = -1;
      SetTimer(id, 1);
    }
  }
};

// Runs the main loop for about ms milliseconds.
void Pump(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) PlatformRunMainLoopOnce(ms - clock.elapsed());
}

TEST(Timer, NegativeIdIsIgnored) {
  RecordingOwner owner;
  owner.SetTimer(-1, 1);
  Pump(30);
  EXPECT_TRUE(owner.fired.empty());
  EXPECT_TRUE(owner.timers.empty());
}

TEST(Timer, RearmingBeforeTheFireReusesTheTimer) {
  RecordingOwner owner;
  owner.SetTimer(5, 100000);
  void* first = owner.timers[5];
  owner.SetTimer(5, 5);
  EXPECT_EQ(owner.timers.size(), 1u);
  EXPECT_EQ(owner.timers[5], first);
  Pump(60);
  EXPECT_EQ(owner.fired, std::vector<int>{5});
  // Fired once; set again, the same timer fires again.
  owner.SetTimer(5, 1);
  Pump(40);
  EXPECT_EQ(owner.fired, (std::vector<int>{5, 5}));
  EXPECT_EQ(owner.timers[5], first);
}

TEST(Timer, IdsFireSeparatelyAndRearmInsideTheFire) {
  RecordingOwner owner;
  owner.rearmId = 2;
  owner.SetTimer(1, 5);
  owner.SetTimer(2, 5);
  Pump(80);
  std::vector<int> fired = owner.fired;
  std::sort(fired.begin(), fired.end());
  EXPECT_EQ(fired, (std::vector<int>{1, 2, 2}));
}

TEST(Timer, KillAllTimersInsideTheFireStopsTheOthers) {
  RecordingOwner owner;
  owner.killInside = true;
  owner.SetTimer(1, 1);
  owner.SetTimer(2, 60);
  Pump(120);
  EXPECT_EQ(owner.fired, std::vector<int>{1});
  EXPECT_TRUE(owner.timers.empty());
}

TEST(Timer, RequestsFromAnotherThreadReachTheMainThread) {
  bool onMain = false;
  struct Checker : RecordingOwner {
    bool* onMain;
    void OnTimer(int id) override {
      *onMain = PlatformIsMainThread();
      RecordingOwner::OnTimer(id);
    }
  } checker;
  checker.onMain = &onMain;
  std::thread other([&] { checker.SetTimer(7, 1); });
  other.join();
  EXPECT_TRUE(checker.timers.empty());  // not yet: carried out on the main thread
  Pump(60);
  EXPECT_EQ(checker.fired, std::vector<int>{7});
  EXPECT_TRUE(onMain);
}

}  // namespace
