// Planted posts to the main thread, for the ThreadSanitizer run: a worker
// makes a value on the heap and posts a call that reads it on the main
// thread, many times, while the main thread keeps handling its events
// without waiting. "before" makes the value before the post (a correct
// hand-off: no report may come), "after" writes it again after the post (a
// real race: the sanitizer must report it, or the notes of the post hide
// races).
//
//   post_to_main_thread_plant before|after
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/PlatformMainLoop.h"

namespace {

constexpr int kPosts = 20000;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || (std::strcmp(argv[1], "before") != 0 && std::strcmp(argv[1], "after") != 0)) {
    std::fprintf(stderr, "usage: post_to_main_thread_plant before|after\n");
    return 2;
  }
  const bool writeAfter = std::strcmp(argv[1], "after") == 0;
  PlatformEnsureApplication();
  long long sum = 0;          // the main thread's alone
  std::atomic<int> done = 0;  // calls run, counted for the end of the wait
  std::thread worker([&] {
    for (int i = 0; i < kPosts; ++i) {
      // Deliberately not atomic: the value is what is handed over.
      auto value = std::make_shared<int>(writeAfter ? 0 : 1);
      PlatformPostToMainThread([value, &sum, &done] {
        sum += *value;
        done.fetch_add(1, std::memory_order_relaxed);
      });
      if (writeAfter) *value = 1;
    }
  });
  // The main thread never sleeps in the wait, so a call is often run before
  // the main loop's wake-up descriptor is read.
  while (done.load(std::memory_order_relaxed) < kPosts) PlatformDispatchPendingEvents();
  worker.join();
  std::printf("sum %lld\n", sum);
  return 0;
}
