// Command routing: synchronous sends, posts, commands under keys, the
// action route, paint controls and inter-window messages.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>
#include <thread>

#include "tests/support/GuiTest.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/cocoa/LCocoaView.h"
#include "toolkit/cocoa/LCocoaViewCommands.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"
#include "toolkit/cocoa/LCommandRouting.h"
#include "toolkit/views/LPaintControl.h"

namespace pwtest {
namespace {

TEST(CommandRouting, PostedCommandsArriveLaterOrNotAtAll) {
  auto w = MakeShownWindow();
  w->PostCommand(6);
  EXPECT_EQ(w->Count("cmd 6"), 0u);
  ProcessEvents();
  EXPECT_EQ(w->log, (std::vector<std::string>{"cmd 6", "update", "update"}));

  // A window closed before the event loop turns never sees its command.
  w->PostCommand(5);
  w->Destroy();
  ProcessEvents();
  EXPECT_EQ(w->Count("cmd 5"), 0u);
}

TEST(CommandRouting, WaitWhileOpenRunsTheLoopUntilTheWindowCloses) {
  auto w = MakeShownWindow();
  EXPECT_TRUE(w->WaitWhileOpen(5));
  w->PostCommand(8);
  QTimer::singleShot(10, [&] { w->Destroy(); });
  EXPECT_FALSE(w->WaitWhileOpen(-1));
  EXPECT_EQ(w->Commands(), std::vector<std::string>{"8"});
}

TEST(CommandRouting, SendsAnswerWhetherACommandWasDelivered) {
  auto w = MakeShownWindow();
  QWidget* view = w->hView;
  // A negative command only refreshes a visible window.
  EXPECT_FALSE(LWindowSpecific::sendCommandWithExtraDetail(view, -1, 0, w.get()));
  EXPECT_EQ(w->log, (std::vector<std::string>{"update"}));
  EXPECT_TRUE(LWindowSpecific::sendCommand(view, 12, w.get()));
  EXPECT_EQ(w->Count("cmd 12"), 1u);
  // Nothing reaches a window that is ending, or no window at all.
  w->bDestroying = true;
  EXPECT_FALSE(LWindowSpecific::sendCommand(view, 13, w.get()));
  w->bDestroying = false;
  EXPECT_FALSE(LWindowSpecific::sendCommand(view, 13, nullptr));
  EXPECT_EQ(w->Count("cmd 13"), 0u);
}

TEST(CommandRouting, CommandsUnderKeys) {
  auto w = MakeShownWindow();
  static const char key = 0;
  QWidget* view = w->hView;
  EXPECT_EQ(LWindowSpecific::getCommandId(view, &key), -1);
  EXPECT_FALSE(LWindowSpecific::sendCommandWithKey(view, &key, w.get()));
  EXPECT_EQ(w->log, (std::vector<std::string>{"update"}));
  LWindowSpecific::setCommandId(view, 3100, &key);
  EXPECT_TRUE(LWindowSpecific::sendCommandWithKey(view, &key, w.get()));
  EXPECT_EQ(w->Commands(), (std::vector<std::string>{"3100"}));
}

TEST(CommandRouting, ActionRouteClimbsToTheWindowWithAHandler) {
  struct Handler : LInterWinMessageHandler {
    void OnMessage(int, long, long) override {}
  } handler;
  auto w = MakeShownWindow();
  auto* control = new QWidget(w->hView);
  SetViewTag(control, 55);

  // Without a registered window the route stops at the window view.
  LWindowSpecific::setIsWindowView(w->hView, true);
  LWindowSpecific::postCommandAction(control, control);
  ProcessEvents();
  EXPECT_TRUE(w->Commands().empty());

  handler.Register(w.get(), 1);
  LWindowSpecific::postCommandAction(control, control);
  LWindowSpecific::postCommandWithId(control, control, 0, 0);  // command 0: nothing
  ProcessEvents();
  EXPECT_EQ(w->Commands(), (std::vector<std::string>{"55"}));
}

TEST(CommandRouting, CommandTargetIsTheParentWindow) {
  auto parent = MakeShownWindow();
  auto child = MakeShownWindow();
  child->SetParentWindow(parent.get());
  EXPECT_EQ(FindCommandTargetView(child->hView), parent->hView);
  PostCommandToTarget(child.get(), 77);
  ProcessEvents();
  EXPECT_EQ(parent->Commands(), (std::vector<std::string>{"77"}));
  EXPECT_TRUE(child->Commands().empty());
  // A control's target is the window that owns the view it sits in.
  auto* control = new QWidget(child->hView);
  EXPECT_EQ(FindCommandTargetView(control), child->hView);
}

TEST(CommandRouting, PaintControlsGetCommandsAndAreDetachedWithTheirWindow) {
  struct Painter : LPaintControl {
    std::vector<int> commands;
    void OnCommand(int command, int) override { commands.push_back(command); }
  } painter;
  auto w = MakeShownWindow();
  auto* view = new QWidget(w->hView);
  painter.AttachToView(w.get(), view);
  EXPECT_EQ(GetPaintControlOfView(view), &painter);
  LWindowSpecific::postCommandToPaintControl(view, 31, 0, &painter);
  ProcessEvents();
  EXPECT_EQ(painter.commands, std::vector<int>{31});
  w->Destroy();
  EXPECT_EQ(painter.hView, nullptr);
}

struct RecordingHandler : LInterWinMessageHandler {
  std::vector<std::string> messages;
  std::vector<bool> onMainThread;
  void OnMessage(int message, long data1, long data2) override {
    messages.push_back(std::to_string(message) + ":" + std::to_string(data1) + ":" + std::to_string(data2));
    onMainThread.push_back(QThread::currentThread() == qApp->thread());
  }
};

TEST(CommandRouting, InterWindowMessages) {
  auto w = MakeShownWindow();
  QWidget* view = w->hView;
  auto handler = std::make_unique<RecordingHandler>();
  // Without a handler: no receiver, but message -1 is a command.
  EXPECT_FALSE(SendInterWinMessageToView(view, 5, 1, 2));
  EXPECT_TRUE(SendInterWinMessageToView(view, -1, 42, 3));
  EXPECT_EQ(w->Commands(), (std::vector<std::string>{"42"}));

  handler->Register(w.get(), -1);  // negative: not registered
  EXPECT_FALSE(SendInterWinMessageToView(view, 5, 1, 2));
  handler->Register(w.get(), 5);
  EXPECT_TRUE(SendInterWinMessageToView(view, 9, 1, 2));
  EXPECT_EQ(handler->messages, std::vector<std::string>{"9:1:2"});

  // From a worker thread, waiting: delivered on the main thread.
  LIOSEventHandlerRecord* record = FindOrAddInterWinMessageRecord(w.get());
  std::atomic<bool> done{false};
  std::thread worker([&] {
    PerformInterWinMessage(record, 11, 3, 4, true, false);
    done = true;
  });
  QElapsedTimer clock;
  clock.start();
  while (!done && clock.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  worker.join();
  ASSERT_EQ(handler->messages.size(), 2u);
  EXPECT_EQ(handler->messages[1], "11:3:4");
  EXPECT_TRUE(handler->onMainThread[1]);

  // Delayed delivery finds the record again by the window's view.
  LIOSEventHandlerPerformer::shared()->processEventDelayed(LIOSEventHandlerPerformerData(record, view, 12, 0, 0));
  clock.restart();
  while (handler->messages.size() < 3 && clock.elapsed() < 5000) ProcessEvents();
  EXPECT_EQ(handler->messages.back(), "12:0:0");

  // A destroyed handler leaves the registry.
  handler.reset();
  EXPECT_FALSE(SendInterWinMessageToView(view, 9, 1, 2));
}

}  // namespace
}  // namespace pwtest
