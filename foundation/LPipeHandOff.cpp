// The notes of hand-offs through signal pipes for ThreadSanitizer
// (LPipeHandOff.h); empty in other builds.
#include "foundation/LPipeHandOff.h"

#if defined(PW_THREAD_SANITIZER)

#include <atomic>

extern "C" void AnnotateIgnoreReadsBegin(const char* file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char* file, int line);

namespace {

// Descriptors above this number are not followed (a process of this
// program holds a few hundred at the most).
constexpr int kFollowedDescriptors = 1 << 16;
// For each end of a followed pipe, its read end plus one; 0 for any other
// descriptor.
std::atomic<int> gReadEndOf[kFollowedDescriptors];
// One byte per pipe (at its read end's number): the address the writer
// releases and the reader acquires.
char gHandOff[kFollowedDescriptors];

bool Followed(int fd) { return fd >= 0 && fd < kFollowedDescriptors; }

void* HandOffOf(int fd) {
  if (!Followed(fd)) return nullptr;
  const int read = gReadEndOf[fd].load(std::memory_order_acquire);
  return read > 0 ? &gHandOff[read - 1] : nullptr;
}

}  // namespace

void NoteSignalPipeMade(const int ends[2]) {
  if (!Followed(ends[0]) || !Followed(ends[1])) return;
  gReadEndOf[ends[0]].store(ends[0] + 1, std::memory_order_release);
  gReadEndOf[ends[1]].store(ends[0] + 1, std::memory_order_release);
}

void NoteSignalPipeClosing(const int ends[2]) {
  for (int i = 0; i < 2; ++i)
    if (Followed(ends[i])) gReadEndOf[ends[i]].store(0, std::memory_order_release);
}

void NoteSignalPipeWriting(int writeFd) {
  if (void* handOff = HandOffOf(writeFd)) __tsan_release(handOff);
}

void NotePollResults(const pollfd* fds, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    if (void* handOff = HandOffOf(fds[i].fd)) __tsan_acquire(handOff);
  }
}

void NoteFinalSignalBegin() { AnnotateIgnoreReadsBegin(__FILE__, __LINE__); }

void NoteFinalSignalEnd() { AnnotateIgnoreReadsEnd(__FILE__, __LINE__); }

#endif
