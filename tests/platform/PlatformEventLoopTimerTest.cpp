// Timers of the main event loop: a one-shot timer fires once with its user
// data, a repeating one keeps firing, a new fire time re-arms an idle timer,
// and a timer removed inside its own procedure fires no more.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/PlatformMainLoop.h"

namespace {

struct Fires {
  std::vector<EventLoopTimerRef> seen;  // the timer of every fire
  bool removeInside = false;
};

void Record(EventLoopTimerRef timer, void* userData) {
  auto* fires = static_cast<Fires*>(userData);
  fires->seen.push_back(timer);
  if (fires->removeInside) RemoveEventLoopTimer(timer);
}

// Runs the loop until the count is reached (false after 10 s), then for
// another 50 ms, in which no further fire may come.
bool PumpUntil(const Fires& fires, size_t count) {
  const auto start = std::chrono::steady_clock::now();
  while (fires.seen.size() < count && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
    PlatformRunMainLoopOnce(100);
  const auto settle = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - settle < std::chrono::milliseconds(50)) PlatformRunMainLoopOnce(10);
  return fires.seen.size() >= count;
}

TEST(EventLoopTimer, OneShotFiresOnceAndCanBeRearmed) {
  PlatformEnsureApplication();
  Fires fires;
  EventLoopTimerRef timer = InstallEventLoopTimer(0.005, 0, Record, &fires);
  ASSERT_NE(timer, nullptr);
  ASSERT_TRUE(PumpUntil(fires, 1));
  EXPECT_EQ(fires.seen, std::vector<EventLoopTimerRef>{timer});
  SetEventLoopTimerNextFireTime(timer, 0.001);
  ASSERT_TRUE(PumpUntil(fires, 2));
  EXPECT_EQ(fires.seen.size(), 2u);
  RemoveEventLoopTimer(timer);
}

TEST(EventLoopTimer, RepeatsUntilRemovedInsideItsProcedure) {
  PlatformEnsureApplication();
  Fires repeating;
  EventLoopTimerRef timer = InstallEventLoopTimer(0, 0.002, Record, &repeating);
  ASSERT_TRUE(PumpUntil(repeating, 3));
  repeating.removeInside = true;  // the next fire is the last
  const size_t before = repeating.seen.size();
  ASSERT_TRUE(PumpUntil(repeating, before + 1));
  EXPECT_EQ(repeating.seen.size(), before + 1);
  EXPECT_EQ(repeating.seen.back(), timer);
  EXPECT_EQ(InstallEventLoopTimer(0, 0, nullptr, nullptr), nullptr);
}

}  // namespace
