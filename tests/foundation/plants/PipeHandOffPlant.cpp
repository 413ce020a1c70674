// A planted hand-off through a signal pipe, for the ThreadSanitizer run: a
// worker writes a value and signals a pipe; the main thread waits until the
// pipe is readable (poll, without reading the byte) and reads the value.
// "before" writes the value before the signal (a correct hand-off: no
// report may come), "after" writes it after the signal (a real race: the
// sanitizer must report it, or the pipe notes hide races).
//
//   pipe_hand_off_plant before|after
#include <cstdio>
#include <cstring>
#include <thread>

#include "foundation/LThread.h"

namespace {

int gValue = 0;  // the value handed over; deliberately not atomic

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || (std::strcmp(argv[1], "before") != 0 && std::strcmp(argv[1], "after") != 0)) {
    std::fprintf(stderr, "usage: pipe_hand_off_plant before|after\n");
    return 2;
  }
  const bool writeAfter = std::strcmp(argv[1], "after") == 0;
  LSignalObject ready;
  LSignalObject written;
  std::thread worker([&] {
    if (!writeAfter) gValue = 42;
    ready.Signal();
    if (writeAfter) gValue = 42;
    written.Signal();
  });
  // The pipe seen readable, its byte left in it, as the program's waits do.
  while (!ready.IsSignalled()) {
  }
  const int seen = gValue;
  // Kept apart from the race itself: the worker's end is waited for with a
  // join, which the sanitizer sees.
  worker.join();
  std::printf("seen %d\n", seen == 42 ? 42 : 0);
  return 0;
}
