// The modal task context: waits that pump the main loop until an event, a
// timer, a readable descriptor or the time limit.
#include "toolkit/LModalTaskContext.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "foundation/LPipeHandOff.h"
#include "platform/PlatformMainLoop.h"
#include "toolkit/LDialog.h"
#include "toolkit/LWindow.h"

namespace {

// Milliseconds since a start, for the timed waits.
class LWaitClock {
 public:
  int64_t Elapsed() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
  }
  // Milliseconds left of a limit (ms < 0: no limit, returned as -1).
  int64_t Remaining(int64_t ms) const { return ms < 0 ? -1 : std::max<int64_t>(0, ms - Elapsed()); }
  // A limit of 0 has run out at once; a negative one never does.
  bool RanOut(int64_t ms) const { return ms >= 0 && Elapsed() >= ms; }

 private:
  // A steady clock, so setting the system time neither shortens nor stretches a wait.
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Polls without blocking. A failed poll counts as nothing ready, while a hang-up or error on a
// descriptor counts as ready, since poll reports those too.
bool AnyReadable(pollfd* fds, size_t count) {
  if (count == 0) return false;
  for (size_t i = 0; i < count; ++i) fds[i].revents = 0;
  if (poll(fds, count, 0) <= 0) return false;
  NotePollResults(fds, count);
  return true;
}

}  // namespace

LModalTaskContext::~LModalTaskContext() {
  if (bSession) EndModalSession();
}

// Without a usable window stop stays set, so the waits return at once. bSession keeps a repeated
// call from entering the modal state twice, which the single LeaveModalState would not balance.
void LModalTaskContext::BeginModalSession() {
  stop = false;
  if (!pWindow || !pWindow->hWindow || pWindow->bDestroying) {
    stop = true;
    return;
  }
  if (!bSession) {
    bSession = true;
    EnterModalState();
  }
  RunSessionOnce();
}

void LModalTaskContext::EndModalSession() {
  stop = true;
  if (!bSession) return;
  bSession = false;
  LeaveModalState();
}

void LModalTaskContext::RunSessionOnce() { PlatformDispatchPendingEvents(); }

bool LModalTaskContext::IsStopRequested() {
  if (stop) return true;
  RunSessionOnce();
  // Handlers run by the dispatch may have set stop, so it is read again.
  return stop;
}

// True when stopped, false when the wait ends otherwise. Events are dispatched before the limit is
// checked, so with ms 0 and stop clear the pending ones still get one turn.
bool LModalTaskContext::Wait(uint32_t ms) {
  LWaitClock clock;
  int64_t limit = ms == kWaitForever ? -1 : static_cast<int64_t>(ms);
  while (!stop) {
    RunSessionOnce();
    if (stop) break;
    if (clock.RanOut(limit)) return false;
    if (PlatformRunMainLoopOnce(clock.Remaining(limit))) return false;
  }
  return true;
}

int LModalTaskContext::WaitForFd(LFdRecord d, int32_t ms) {
  LPollSet set;
  set.Add(d.fd);
  return WaitForFds(&set, ms);
}

// Answers 0 for a ready descriptor, 1 for a stop and 2 when the wait ends with none ready. A null
// set leaves only the stop and the limit to wait for.
int LModalTaskContext::WaitForFds(LPollSet* set, int32_t ms) {
  LWaitClock clock;
  size_t count = set ? static_cast<size_t>(set->nCount) : 0;
  std::vector<pollfd> fds(set ? set->fds : nullptr, set ? set->fds + count : nullptr);
  std::vector<int> watched;
  for (const pollfd& p : fds) watched.push_back(p.fd);
  while (!stop) {
    RunSessionOnce();
    if (stop) break;
    if (AnyReadable(fds.data(), count)) return 0;
    if (clock.RanOut(ms) ||
        PlatformRunMainLoopOnce(clock.Remaining(ms), watched.data(), static_cast<int>(watched.size()))) {
      // One last poll, so a descriptor that became ready during the final sleep gives 0 rather
      // than 2.
      return AnyReadable(fds.data(), count) ? 0 : 2;
    }
    if (AnyReadable(fds.data(), count)) return 0;
  }
  return 1;
}
