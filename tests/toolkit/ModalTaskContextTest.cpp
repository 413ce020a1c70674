// The modal task context: waits on a pipe, a stop arriving from the event
// loop while a wait blocks, time limits, and a window that does not exist.
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/toolkit/TestWindows.h"
#include "toolkit/LModalTaskContext.h"
#include "toolkit/LTimerOwner.h"

namespace pwtest {
namespace {

// Acts on the context or the pipe from the event loop while a wait blocks.
class Actor : public LTimerOwner {
 public:
  LModalTaskContext* context = nullptr;
  int writeFd = -1;
  void OnTimer(int id) override {
    if (id == 1) {
      ASSERT_EQ(write(writeFd, "x", 1), 1);
    } else {
      context->stop = true;  // what the window's Cancel does
    }
  }
};

TEST(ModalTaskContext, WaitsPumpTheLoop) {
  auto window = MakeShownWindow();
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  struct Case {
    int timerId;  // 1 writes the pipe, 2 stops, 0 nothing
    int expected;
  } cases[] = {{1, 0}, {2, 1}, {0, 2}};
  for (const Case& c : cases) {
    LModalTaskContext context(window.get());
    context.BeginModalSession();
    ASSERT_FALSE(context.stop);
    Actor actor;
    actor.context = &context;
    actor.writeFd = pipeFds[1];
    if (c.timerId) actor.SetTimer(c.timerId, 30);
    EXPECT_EQ(context.WaitForFd(pipeFds[0], c.timerId ? 5000 : 50), c.expected) << c.timerId;
    char byte;
    if (c.expected == 0) {
      EXPECT_EQ(read(pipeFds[0], &byte, 1), 1);
    }
    context.EndModalSession();
    // Once the session is over every wait answers with the stop at once.
    EXPECT_EQ(context.WaitForFd(pipeFds[0], 5000), 1);
    EXPECT_TRUE(context.Wait(5000));
  }
  close(pipeFds[0]);
  close(pipeFds[1]);
}

TEST(ModalTaskContext, TimedWaitAndStopDuringWait) {
  auto window = MakeShownWindow();
  LModalTaskContext context(window.get());
  context.BeginModalSession();
  EXPECT_FALSE(context.Wait(0));
  EXPECT_FALSE(context.Wait(20));
  EXPECT_FALSE(context.IsStopRequested());
  Actor actor;
  actor.context = &context;
  actor.SetTimer(2, 20);
  EXPECT_TRUE(context.WaitForever());
  EXPECT_TRUE(context.IsStopRequested());
}

TEST(ModalTaskContext, NoWindowStopsAtOnce) {
  LModalTaskContext context;
  context.BeginModalSession();
  EXPECT_TRUE(context.stop);
  EXPECT_FALSE(context.bSession);
  EXPECT_EQ(context.WaitForFd(0, 5000), 1);
}

}  // namespace
}  // namespace pwtest
