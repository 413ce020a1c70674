// Parts that go with a paint control's view: the timers of a control that
// keeps some go when it detaches (by itself, or with its window), and the
// native companion of an LDBEdit deletes the control it holds.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "tests/support/GuiTest.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/LTimerOwner.h"
#include "toolkit/LWindow.h"
#include "toolkit/views/LCocoaDBEditDestroyer.h"
#include "toolkit/views/LDBEdit.h"
#include "toolkit/views/LPaintControl.h"

namespace pwtest {
namespace {

// How long a wait for a timer may run before the test fails: far beyond any
// timer here, so only a timer that never fires reaches it.
constexpr int kWaitLimitMs = 10000;

// A timer owner that marks when its timer fired: armed after another timer
// and due later, its firing shows the other timer's time has passed.
class Sentinel : public LTimerOwner {
 public:
  void OnTimer(int) override { fired = true; }
  bool fired = false;
};

// A paint control that blinks on a timer; the order of its parts differs
// by the template argument so both teardown orders run.
template <bool timersFirst>
class Blinker;
template <>
class Blinker<false> : public LPaintControl, public LTimerOwner {
 public:
  void OnTimer(int id) override { fired += id == 7; }
  int fired = 0;
};
template <>
class Blinker<true> : public LTimerOwner, public LPaintControl {
 public:
  void OnTimer(int id) override { fired += id == 7; }
  int fired = 0;
};

template <class B>
void CheckTimersGoWithTheView() {
  enum class End { Detach, WindowDestroyed, ControlDeleted };
  for (End end : {End::Detach, End::WindowDestroyed, End::ControlDeleted}) {
    SCOPED_TRACE(static_cast<int>(end));
    auto w = MakeShownWindow();
    w->AddPaintControl(30, 0, 0, 100, 40, nullptr);
    auto blinker = std::make_unique<B>();
    blinker->Attach(w.get(), 30);
    ASSERT_NE(blinker->hView, nullptr);
    // Armed while attached, a timer fires.
    blinker->SetTimer(7, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return blinker->fired == 1; }, kWaitLimitMs));
    blinker->SetTimer(7, 20);
    switch (end) {
      case End::Detach:
        blinker->Detach();
        break;
      case End::WindowDestroyed:
        w->Destroy();
        break;
      case End::ControlDeleted:
        blinker.reset();
        break;
    }
    // Once a timer due after the armed one fired, the armed one would have.
    Sentinel later;
    later.SetTimer(1, 40);
    ASSERT_TRUE(QTest::qWaitFor([&] { return later.fired; }, kWaitLimitMs));
    if (blinker) {
      EXPECT_EQ(blinker->hView, nullptr);
      EXPECT_TRUE(blinker->timers.empty());
      EXPECT_EQ(blinker->fired, 1);  // the armed timer went with the view
    }
  }
}

TEST(PaintControlParts, TimersGoWhenTheControlDetaches) {
  CheckTimersGoWithTheView<Blinker<false>>();
  CheckTimersGoWithTheView<Blinker<true>>();
}

// An LDBEdit that says when it is destroyed.
class WatchedEdit : public LDBEdit {
 public:
  explicit WatchedEdit(int* count) : destroyed(count) {}
  ~WatchedEdit() override { ++*destroyed; }
  int* destroyed;
};

TEST(PaintControlParts, TheDestroyerDeletesItsEdit) {
  auto w = MakeShownWindow();
  LNativeView view = w->AddPaintControl(31, 0, 0, 120, 24, nullptr);
  int destroyed = 0;
  {
    LDBEditDestroyer holder;
    auto* edit = new WatchedEdit(&destroyed);
    edit->Attach(w.get(), 31);
    EXPECT_EQ(GetPaintControlOfView(view), edit);
    holder.setDbEdit(edit);
    EXPECT_EQ(holder.dbEdit(), edit);
    holder.setDbEdit(edit);  // the same control again: kept
    EXPECT_EQ(destroyed, 0);
    // A new control replaces the held one, which is deleted and detached.
    holder.setDbEdit(new WatchedEdit(&destroyed));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(GetPaintControlOfView(view), nullptr);
  }
  EXPECT_EQ(destroyed, 2);
  LDBEditDestroyer empty;
  EXPECT_EQ(empty.dbEdit(), nullptr);
}

}  // namespace
}  // namespace pwtest
