// Thread facts asked of the system (PlatformThread.h).
#include "platform/PlatformThread.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <mutex>
#include <vector>

namespace {

std::mutex g_realTimeLock;
// Built on first use. Callers hold g_realTimeLock for as long as they use the reference.
std::vector<pthread_t>& RealTimeThreads() {
  static std::vector<pthread_t> threads;
  return threads;
}

}  // namespace

int PlatformCurrentThreadId() { return static_cast<int>(::syscall(SYS_gettid)); }

void PlatformSetRealTimeScheduling(pthread_t thread, bool on) {
  std::lock_guard<std::mutex> guard(g_realTimeLock);
  auto& threads = RealTimeThreads();
  for (auto it = threads.begin(); it != threads.end(); ++it) {
    // A thread is listed at most once, so one erase clears its mark. The return must follow at
    // once, because erase invalidates the iterator.
    if (pthread_equal(*it, thread)) {
      if (!on) threads.erase(it);
      return;
    }
  }
  if (on) threads.push_back(thread);
}

bool PlatformHasRealTimeScheduling(pthread_t thread) {
  std::lock_guard<std::mutex> guard(g_realTimeLock);
  // A mark left behind could match a later thread that is given the same pthread_t.
  for (pthread_t t : RealTimeThreads())
    if (pthread_equal(t, thread)) return true;
  return false;
}
