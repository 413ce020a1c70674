// The calling thread's CPU affinity narrowed for the length of a test, as
// taskset or a container's CPU set narrows a program's, restored
// afterwards. Threads started meanwhile inherit the narrowed set.
#pragma once
#include <sched.h>

namespace pwtest {

class ScopedAffinity {
 public:
  ScopedAffinity() { sched_getaffinity(0, sizeof saved_, &saved_); }
  ScopedAffinity(const ScopedAffinity&) = delete;
  ScopedAffinity& operator=(const ScopedAffinity&) = delete;
  ~ScopedAffinity() { sched_setaffinity(0, sizeof saved_, &saved_); }

  // The CPUs of the set the thread had at the start.
  int Allowed() const { return CPU_COUNT(&saved_); }
  // Narrows the thread to the first `cpus` CPUs of that set; false when it
  // has fewer or the set cannot be changed.
  bool Narrow(int cpus) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cpus; ++cpu)
      if (CPU_ISSET(cpu, &saved_)) {
        CPU_SET(cpu, &set);
        ++taken;
      }
    return CPU_COUNT(&set) == cpus && sched_setaffinity(0, sizeof set, &set) == 0;
  }

 private:
  cpu_set_t saved_{};  // the thread's set at the start
};

}  // namespace pwtest
