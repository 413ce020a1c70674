// Notifications from other threads to the main thread and the loop that
// waits for them.
#include "foundation/LQueuedNotify.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/PlatformMainLoop.h"

namespace {

// Generous bound for deliveries that are already queued; a test that reaches
// it fails on the count, not on the time.
constexpr uint32_t kPatience = 60000;

// One call of OnNotifyData as it was seen. hadBytes is kept apart from the text, since a null
// pointer and an empty text would otherwise look alike. With null bytes, value is simply the
// number the poster passed.
struct Delivery {
  uint32_t code;
  std::string bytes;
  bool hadBytes;
  uint64_t value;
  bool onMain;
};

// Appends to a log that belongs to the test and must outlive the recorder. There is no lock, as
// the deliveries and the test's own reads are both meant to happen on the main thread.
class Recorder : public LQueuedNotifyDataHandler {
 public:
  std::vector<Delivery>* log;
  explicit Recorder(std::vector<Delivery>* l) : log(l) {}
  void OnNotifyData(uint32_t code, const void* bytes, uint64_t n) override {
    log->push_back({code, bytes ? std::string(static_cast<const char*>(bytes), n) : std::string(), bytes != nullptr, n,
                    PlatformIsMainThread()});
  }
};

class Counter : public LThreadQueuedNotify {
 public:
  int* count;
  bool* allOnMain;
  Counter(int* c, bool* m) : count(c), allOnMain(m) {}
  void OnNotify() override {
    // A plain increment is enough as long as the handler runs on the main thread. A single call
    // from elsewhere turns the flag false for good.
    ++*count;
    *allOnMain = *allOnMain && PlatformIsMainThread();
  }
};

class MainThreadNotify : public ::testing::Test {
 protected:
  void SetUp() override { PlatformEnsureApplication(); }

  // Runs the loop until a marker posted now has arrived, so that everything
  // queued before it has been delivered.
  void Flush() {
    std::vector<Delivery> log;
    Recorder marker(&log);
    // Joined before the loop starts, so the marker is already queued, behind whatever was posted
    // earlier.
    std::thread([&] { marker.PostNotifyData(0, nullptr, 0); }).join();
    // An answer of 1 means that the condition held, 2 that the time was spent.
    ASSERT_EQ(RunLoopUntil([&] { return !log.empty(); }, true, kPatience), 1);
  }
};

TEST_F(MainThreadNotify, PostsFromSeveralThreadsArriveOnTheMainThreadInOrder) {
  std::vector<Delivery> log;
  Recorder r(&log);
  constexpr int kThreads = 4, kEach = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&r, t] {
      for (int i = 0; i < kEach; ++i) r.PostNotifyData(static_cast<uint32_t>(t), nullptr, i);
    });
  for (auto& t : threads) t.join();
  // One more thread after the others: its posts come after all of theirs.
  std::thread([&r] {
    const char text[] = "last";
    // The array is gone once the thread ends, long before the delivery is read. The length 4
    // leaves out the closing null.
    r.PostNotifyData(99, text, 4);
  }).join();

  ASSERT_EQ(RunLoopUntil([&] { return log.size() == kThreads * kEach + 1; }, true, kPatience), 1);
  // Holds the value due next from each thread. The threads may interleave in any way, but the
  // values of one must come as 0, 1, 2 and so on up to 199.
  std::vector<uint64_t> next(kThreads, 0);
  for (size_t i = 0; i + 1 < log.size(); ++i) {
    const Delivery& d = log[i];
    // Ends the test on a bad code, because the code is used as an index into `next` below.
    ASSERT_LT(d.code, static_cast<uint32_t>(kThreads));
    EXPECT_FALSE(d.hadBytes);
    EXPECT_EQ(d.value, next[d.code]++) << "posts of one thread keep their order";
    EXPECT_TRUE(d.onMain);
  }
  EXPECT_EQ(log.back().code, 99u);
  EXPECT_EQ(log.back().bytes, "last") << "the bytes were copied when posted";
  EXPECT_EQ(log.back().value, 4u);
}

TEST_F(MainThreadNotify, NothingArrivesAfterShutDown) {
  std::vector<Delivery> log;
  {
    Recorder r(&log);
    std::thread([&r] {
      for (int i = 0; i < 10; ++i) r.PostNotifyData(1, nullptr, i);
    }).join();
  }  // destroyed with ten deliveries queued
  std::vector<Delivery> kept;
  Recorder alive(&kept);
  // Shuts down while the object itself still lives, so the post that follows is a call on a live
  // object.
  alive.pImpl->destroyNotify();
  std::thread([&alive] { alive.PostNotifyData(2, nullptr, 42); }).join();  // after shut-down
  alive.pImpl->destroyNotify();                                            // twice is harmless
  // Empty logs would prove nothing if the loop had not run. The marker is queued last, so a stray
  // delivery would have arrived before it.
  Flush();
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(kept.empty());
}

TEST_F(MainThreadNotify, NotifyRunsAtOnceOnTheMainThreadAndLaterFromOthers) {
  int count = 0;
  bool onMain = true;
  Counter c(&count, &onMain);
  c.Notify();
  EXPECT_EQ(count, 1) << "on the main thread the handler runs at once";
  std::thread([&c] {
    c.Notify();
    c.Notify();
  }).join();
  // No race: the two calls are queued, and they cannot be delivered before this thread runs its
  // loop.
  EXPECT_EQ(count, 1);
  ASSERT_EQ(RunLoopUntil([&] { return count == 3; }, true, kPatience), 1);
  EXPECT_TRUE(onMain);

  std::thread([&c] { c.Notify(); }).join();
  DispatchPendingEvents();  // delivers what is queued now
  EXPECT_EQ(count, 4);
}

TEST_F(MainThreadNotify, RunLoopUntilAnswersAtOnceOrWhenTheTimeIsSpent) {
  std::vector<Delivery> log;
  Recorder r(&log);
  // Even from the main thread this is queued, not handled at once as Notify does.
  r.PostNotifyData(1, nullptr, 1);
  EXPECT_EQ(RunLoopUntil([] { return true; }, true, 0), 1);
  EXPECT_TRUE(log.empty()) << "a condition that holds runs no loop";
  EXPECT_EQ(RunLoopUntil([] { return false; }, true, 20), 2);
  EXPECT_EQ(log.size(), 1u) << "the loop ran meanwhile";
  std::thread([&r] { r.PostNotifyData(2, nullptr, 2); }).join();
  EXPECT_EQ(RunLoopUntil([&] { return log.size() == 2; }, false, 0), 1) << "untimed: until it holds";
}

TEST_F(MainThreadNotify, AReadableDescriptorWakesTheLoop) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // The byte is written and the thread joined before the loop runs, so the descriptor is readable
  // from the start.
  std::thread([w = fds[1]] { ASSERT_EQ(::write(w, "x", 1), 1); }).join();
  EXPECT_FALSE(PlatformRunMainLoopOnce(-1, fds, 1));
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
