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

// Runs the main loop until the owner has seen that many fires; false when
// they have not come within 10 s.
bool PumpUntilFired(const RecordingOwner& owner, size_t fires) {
  QElapsedTimer clock;
  clock.start();
  while (owner.fired.size() < fires && clock.elapsed() < 10000) PlatformRunMainLoopOnce(100);
  return owner.fired.size() >= fires;
}

// A timer that fires only after whatever the owner had armed before would
// have fired: once it has, a timer that never fired never will.
constexpr int kLaterId = 99;

TEST(Timer, NegativeIdIsIgnored) {
  RecordingOwner owner;
  owner.SetTimer(-1, 1);
  EXPECT_TRUE(owner.timers.empty());
  owner.SetTimer(kLaterId, 20);
  ASSERT_TRUE(PumpUntilFired(owner, 1));
  EXPECT_EQ(owner.fired, std::vector<int>{kLaterId});
  EXPECT_EQ(owner.timers.count(-1), 0u);
}

TEST(Timer, RearmingBeforeTheFireReusesTheTimer) {
  RecordingOwner owner;
  owner.SetTimer(5, 100000);
  EventLoopTimerRef first = owner.timers[5];
  owner.SetTimer(5, 5);
  EXPECT_EQ(owner.timers.size(), 1u);
  EXPECT_EQ(owner.timers[5], first);
  ASSERT_TRUE(PumpUntilFired(owner, 1));
  EXPECT_EQ(owner.fired, std::vector<int>{5});
  // Fired once; set again, the same timer fires again.
  owner.SetTimer(5, 1);
  ASSERT_TRUE(PumpUntilFired(owner, 2));
  EXPECT_EQ(owner.fired, (std::vector<int>{5, 5}));
  EXPECT_EQ(owner.timers[5], first);
}

TEST(Timer, IdsFireSeparatelyAndRearmInsideTheFire) {
  RecordingOwner owner;
  owner.rearmId = 2;
  owner.SetTimer(1, 5);
  owner.SetTimer(2, 5);
  ASSERT_TRUE(PumpUntilFired(owner, 3));
  // Nothing fires after the re-armed timer.
  owner.SetTimer(kLaterId, 20);
  ASSERT_TRUE(PumpUntilFired(owner, 4));
  std::vector<int> fired = owner.fired;
  std::sort(fired.begin(), fired.end());
  EXPECT_EQ(fired, (std::vector<int>{1, 2, 2, kLaterId}));
}

TEST(Timer, KillAllTimersInsideTheFireStopsTheOthers) {
  RecordingOwner owner;
  owner.killInside = true;
  owner.SetTimer(1, 1);
  owner.SetTimer(2, 60);
  ASSERT_TRUE(PumpUntilFired(owner, 1));
  EXPECT_TRUE(owner.timers.empty());
  // Timer 2 was due before this one.
  owner.killInside = false;
  owner.SetTimer(kLaterId, 120);
  ASSERT_TRUE(PumpUntilFired(owner, 2));
  EXPECT_EQ(owner.fired, (std::vector<int>{1, kLaterId}));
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
  ASSERT_TRUE(PumpUntilFired(checker, 1));
  EXPECT_EQ(checker.fired, std::vector<int>{7});
  EXPECT_TRUE(onMain);
}

}  // namespace
