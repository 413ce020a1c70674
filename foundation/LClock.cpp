// The program's one clock (LClock.h).
#include "foundation/LClock.h"

#include <atomic>

namespace {

std::atomic<time_t (*)()> g_testClock{nullptr};  // a test's stand-in; null: the system's

}  // namespace

time_t ClockNow() {
  if (time_t(*now)() = g_testClock.load()) return now();
  return ::time(nullptr);
}

void SetClockForTesting(time_t (*now)()) { g_testClock.store(now); }
