// The view base and its handlers (mouse, hover, wheel, keys), whole-window
// enabling, embedded scrolled windows, scroll views with paint controls,
// tab views and the paste command of text inputs.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <string>
#include <vector>

#include "tests/support/GuiTest.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/LEmbeddedWindow.h"
#include "toolkit/LKey.h"
#include "toolkit/LMouseHandler.h"
#include "toolkit/LResizable.h"
#include "toolkit/LScreenGeometry.h"
#include "toolkit/cocoa/LCommandRouting.h"
#include "toolkit/cocoa/LCocoaFieldEditor.h"
#include "toolkit/cocoa/LCocoaScrollView.h"
#include "toolkit/cocoa/LCocoaTabViewImpl.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/cocoa/LCocoaViewBase.h"
#include "toolkit/cocoa/LMacWindowManager.h"
#include "toolkit/views/LDropTarget.h"
#include "toolkit/views/LPaintControl.h"
#include "toolkit/views/LScrollPaintControl.h"
#include "toolkit/views/LWindowBackground.h"

namespace {

// Logs what reaches a mouse handler.
class LogMouse : public LMouseHandler {
 public:
  // Hover is asked for at construction, so the wish is in place before a test attaches the
  // handler; the hover test waits for "hover" entries.
  LogMouse() { wantsHover = true; }
  void OnMouseEnter() override { log.push_back("enter"); }
  void OnMouseLeave() override { log.push_back("leave"); }
  void OnLButtonDown(int x, int y) override { Add("down", x, y); }
  void OnLButtonDblClk(int x, int y) override { Add("double", x, y); }
  void OnLButtonUp(int x, int y) override { Add("up", x, y); }
  void OnRButtonDown(int x, int y) override { Add("rdown", x, y); }
  void OnRButtonUp(int x, int y) override { Add("rup", x, y); }
  void OnMouseMove(int x, int y) override { Add("move", x, y); }
  void OnMouseHover(int x, int y) override { Add("hover", x, y); }
  // The pointer position is dropped, so a wheel entry holds nothing but its direction and step,
  // such as "wheel -16".
  void OnMouseWheel(int, int, int delta) override { log.push_back("wheel " + std::to_string(delta)); }
  void OnMouseHWheel(int, int, int delta) override { log.push_back("hwheel " + std::to_string(delta)); }
  // Counts entries that begin with the prefix. rfind with position 0 can match at the start of the
  // entry alone, so "down" does not count "rdown 11,21" and "wheel" does not count "hwheel 8".
  // Each true comparison adds 1.
  size_t Count(const std::string& prefix) const {
    size_t n = 0;
    for (const std::string& e : log) n += e.rfind(prefix, 0) == 0;
    return n;
  }
  void Add(const char* what, int x, int y) {
    log.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
  }
  std::vector<std::string> log;
};

// Delivers one mouse event straight to the view. sendEvent returns after the view has handled it,
// so a test can read the log on the next line without running the event loop. The global position
// is computed from the view, so both positions agree.
void SendMouse(QWidget* view, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // Qt's buttons value is the state after the event: a press includes its own button, a release of
  // the single button leaves none. A move passes NoButton and so counts as a move without
  // dragging.
  Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  QMouseEvent event(type, QPointF(at), view->mapToGlobal(QPointF(at)), button, buttons, modifiers);
  QApplication::sendEvent(view, &event);
}

// The timers the view has running (the hover timer is the view's child).
int RunningTimers(QWidget* view) {
  // Sums the active state of the timers that are direct children. A stopped timer that still
  // exists adds 0, so the result tells what is due, not how many timers were made.
  int running = 0;
  for (QTimer* timer : view->findChildren<QTimer*>(Qt::FindDirectChildrenOnly)) running += timer->isActive();
  return running;
}

// A paint control that records what it is asked to paint and the keys it gets.
class Recorder : public LPaintControl {
 public:
  // Copies the rectangle out of the context, so a test can look at it after the paint call has
  // ended.
  void OnPaint(LPaintContext* c) override { rects.push_back(c->rect); }
  // Answers false, meaning the key was not taken, while OnKeyUp and OnChar answer true. The key
  // test expects "char a" to follow "down" under this answer.
  bool OnKeyDown(const LKey& key) override {
    log.push_back("down " + std::to_string(key.nKey));
    return false;
  }
  bool OnKeyUp(const LKey& key) override {
    log.push_back("up " + std::to_string(key.nKey));
    return true;
  }
  bool OnChar(char c) override {
    log.push_back(std::string("char ") + c);
    return true;
  }
  std::vector<LRectF> rects;
  std::vector<std::string> log;
};

// A painter of a vertical gradient from light to darker blue.
void PaintBlueGradient(LWindowBackground* background, LWindow* window) {
  // Kind and colours are set before Attach, so the window has a complete background from the
  // start. The window refers to the caller's object, which therefore has to stay alive while it is
  // attached.
  background->nKind = kBackgroundVerticalGradient;
  background->gradientFrom = LGuiColor{MakeColorAlpha(240, 244, 250).rgb};
  background->gradientTo = LGuiColor{MakeColorAlpha(200, 214, 236).rgb};
  background->Attach(window);
}

}  // namespace

// The view is placed in points and the control works in pixels. With a scale of 2 the 120 by 60
// view gives a control of 240 by 120, and repainting 5 by 5 points at (10, 10) gives a rectangle
// of 10 by 10 at (20, 20).
TEST(Views, PaintControlsPaintInDevicePixels) {
  const double s = pwtest::Scale();
  auto window = pwtest::MakeShownWindow(static_cast<int>(200 * s), static_cast<int>(100 * s));
  QWidget* view = AddPaintControlView(window.get(), 30, 0, 0, 120, 60);
  Recorder recorder;
  recorder.Attach(window.get(), 30);
  EXPECT_EQ(recorder.width, static_cast<int>(120 * s));
  EXPECT_EQ(recorder.height, static_cast<int>(60 * s));
  // Showing and attaching may already have painted. Clearing here makes the next entry the one
  // that the repaint below causes.
  recorder.rects.clear();
  // repaint paints before it returns, unlike update, which waits for the event loop; the rectangle
  // can be checked at once.
  view->repaint(10, 10, 5, 5);
  ASSERT_FALSE(recorder.rects.empty());
  const LRectF& r = recorder.rects.back();
  EXPECT_DOUBLE_EQ(r.x, 10 * s);
  EXPECT_DOUBLE_EQ(r.y, 10 * s);
  EXPECT_DOUBLE_EQ(r.width, 5 * s);
  EXPECT_DOUBLE_EQ(r.height, 5 * s);
  // A moved origin moves the rectangle; a window not shown paints nothing.
  recorder.originX = 4;
  // The origin is subtracted in pixels, after scaling: with a scale of 2 and an origin of 4, the
  // 10 points become 20 - 4 = 16.
  view->repaint(10, 10, 5, 5);
  EXPECT_DOUBLE_EQ(recorder.rects.back().x, 10 * s - 4);
  // Just the flag changes and the widget itself stays visible, so the missing rectangle comes from
  // the flag and not from Qt skipping a hidden widget.
  window->bShown = false;
  size_t before = recorder.rects.size();
  view->repaint();
  EXPECT_EQ(recorder.rects.size(), before);
  window->bShown = true;
}

// Sends raw events to the window's view and compares the handler's log, first for buttons, then
// for hovering. The hover part depends on the order of moves, waiting and leaving, since each step
// starts, ends or cancels the one timer.
TEST(Views, ButtonsMovesAndHoverReachTheMouseHandler) {
  const double s = pwtest::Scale();
  auto window = pwtest::MakeShownWindow(static_cast<int>(200 * s), static_cast<int>(100 * s));
  LogMouse mouse;
  mouse.Attach(window.get());
  ASSERT_EQ(mouse.view, window->hView);
  QWidget* view = window->hView;
  // A double click arrives from Qt as press, release, double click, release. The log therefore has
  // "double" where a second "down" might be expected, followed by an "up" of its own.
  SendMouse(view, QEvent::MouseButtonPress, {10, 20}, Qt::LeftButton);
  SendMouse(view, QEvent::MouseButtonRelease, {10, 20}, Qt::LeftButton);
  SendMouse(view, QEvent::MouseButtonDblClick, {10, 20}, Qt::LeftButton);
  SendMouse(view, QEvent::MouseButtonRelease, {10, 20}, Qt::LeftButton);
  // Control with the left button counts as the right button.
  SendMouse(view, QEvent::MouseButtonPress, {11, 21}, Qt::LeftButton, Qt::MetaModifier);
  SendMouse(view, QEvent::MouseButtonRelease, {11, 21}, Qt::LeftButton, Qt::MetaModifier);
  // A release without a delivered press reaches nobody.
  SendMouse(view, QEvent::MouseButtonRelease, {11, 21}, Qt::LeftButton);
  // Builds the expected entry by scaling points to pixels and cutting off the fraction: with a
  // scale of 2, ("down", 10, 20) gives "down 20,40".
  auto at = [s](const char* what, int x, int y) {
    return std::string(what) + " " + std::to_string(static_cast<int>(x * s)) + "," +
           std::to_string(static_cast<int>(y * s));
  };
  // Seven events were sent and six entries are expected: the last release, which had no press
  // before it, leaves no trace.
  std::vector<std::string> expected = {at("down", 10, 20), at("up", 10, 20),    at("double", 10, 20),
                                       at("up", 10, 20),   at("rdown", 11, 21), at("rup", 11, 21)};
  EXPECT_EQ(mouse.log, expected);

  // Resting after moves: one hover, where the last move left the pointer;
  // each move starts the wait again, so one timer runs.
  mouse.log.clear();
  // Both moves are sent without running the event loop between them, so no timer can fire before
  // the checks that follow.
  SendMouse(view, QEvent::MouseMove, {30, 30});
  SendMouse(view, QEvent::MouseMove, {31, 32});
  EXPECT_EQ(mouse.Count("hover"), 0u);
  EXPECT_EQ(RunningTimers(view), 1);
  // Waiting runs the event loop, which the timer needs to fire. The ten seconds are an upper
  // limit; the wait ends as soon as the hover is logged.
  ASSERT_TRUE(QTest::qWaitFor([&] { return mouse.Count("hover") == 1; }, 10000));
  EXPECT_EQ(mouse.Count("move"), 2u);
  EXPECT_EQ(mouse.log.back(), at("hover", 31, 32));
  EXPECT_EQ(RunningTimers(view), 0);  // no second hover is due
  // Leaving cancels a hover that is due.
  SendMouse(view, QEvent::MouseMove, {40, 40});
  // Shows that a hover is due before the leave event is sent; without this check, the zero
  // afterwards would prove nothing about cancelling.
  EXPECT_EQ(RunningTimers(view), 1);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(view, &leave);
  EXPECT_EQ(RunningTimers(view), 0);
  EXPECT_EQ(mouse.Count("hover"), 1u);
  EXPECT_EQ(mouse.log.back(), "leave");
  // A detached handler hears nothing.
  mouse.Detach();
  SendMouse(view, QEvent::MouseButtonPress, {10, 20}, Qt::LeftButton);
  EXPECT_EQ(mouse.log.back(), "leave");
}

// Qt reports one notch of a mouse wheel as an angle of 120, which becomes 8 steps, so -240 gives
// -16. An angle of 30 without pixels still gives a full 8. Where pixels are present they win over
// the angle: -3 pixels with an angle of -40 gives -3. Horizontal movement goes to the handler's
// other method.
TEST(Views, WheelStepsAreWholeAndEightPerLineOfAMouse) {
  auto window = pwtest::MakeShownWindow();
  LogMouse mouse;
  mouse.Attach(window.get());
  struct Case {
    // Pixels of zero stand for a wheel that reports angles alone; the two cases with pixels also
    // carry an angle, to show which one counts.
    QPoint pixels, angle;
    const char* expected;
  };
  const Case cases[] = {
      {{0, 0}, {0, 120}, "wheel 8"},   {{0, 0}, {0, -240}, "wheel -16"}, {{0, 0}, {0, 30}, "wheel 8"},
      {{0, -3}, {0, -40}, "wheel -3"}, {{0, 0}, {120, 0}, "hwheel 8"},   {{2, 0}, {20, 0}, "hwheel 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    QPointF at(20, 20);
    QWheelEvent wheel(at, window->hView->mapToGlobal(at), c.pixels, c.angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(window->hView, &wheel);
    ASSERT_FALSE(mouse.log.empty());
    // The log is not cleared between cases. Neighbouring cases expect different texts, so an event
    // that reached nobody would leave the previous entry last and fail here.
    EXPECT_EQ(mouse.log.back(), c.expected);
  }
}

// Checks the order of key down, character and key up twice: on a paint control found by its id,
// and on a key handler attached to the window's own view.
TEST(Views, KeysReachPaintControlsAndKeyHandlersAsKeyValues) {
  auto window = pwtest::MakeShownWindow();
  QWidget* view = AddPaintControlView(window.get(), 31, 0, 0, 100, 50);
  Recorder recorder;
  recorder.Attach(window.get(), 31);
  QTest::keyClick(view, Qt::Key_A);
  QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(view, Qt::Key_Left);
  // Key values use the capital letter, while the character is the typed one: pressing A logs "down
  // 65", "char a", "up 65". On macOS Qt's ControlModifier is the Command key; its flag is part of
  // the value on the way down and up, and no character follows. The arrow key has no character
  // either and is compared by key code.
  const std::string a = std::to_string('A'), cmdA = std::to_string('A' | kKeyCommand);
  const std::string left = std::to_string(KeyCodeValue(123));
  std::vector<std::string> expected = {"down " + a,  "char a",       "up " + a,   "down " + cmdA,
                                       "up " + cmdA, "down " + left, "up " + left};
  EXPECT_EQ(recorder.log, expected);

  // A window's key handler: modifier keys alone, characters, and Escape
  // before the window's own handling.
  struct LogKeys : LKeyHandler {
    bool OnKeyDown(const LKey& key) override {
      log.push_back("down " + std::to_string(key.nKey));
      // Takes Escape and leaves other keys untaken, so B still produces its character. Taking
      // Escape on the way down does not hold back its key up, which the expected log contains.
      return key.nKey == KeyCodeValue(kKeyCodeEscape);
    }
    bool OnKeyUp(const LKey& key) override {
      log.push_back("up " + std::to_string(key.nKey));
      return true;
    }
    bool OnChar(const LKey& c) override {
      log.push_back(std::string("char ") + static_cast<char>(c.nKey));
      return true;
    }
    std::vector<std::string> log;
  } keys, second;
  keys.Attach(window.get(), window->hView);
  second.Attach(window.get(), window->hView);  // a second handler leaves the first in place
  // Attaching the second handler must not replace the first. The cast also requires the window's
  // view to be an LCocoaViewBase, since a null result would crash here.
  ASSERT_EQ(dynamic_cast<LCocoaViewBase*>(window->hView)->keyHandler(), &keys);
  window->hView->setFocus();
  QTest::keyPress(window->hView, Qt::Key_Shift);
  QTest::keyRelease(window->hView, Qt::Key_Shift);
  QTest::keyClick(window->hView, Qt::Key_B);
  QTest::keyClick(window->hView, Qt::Key_Escape);
  const std::string shift = std::to_string(kKeyShift), b = std::to_string('B');
  std::vector<std::string> keyLog = {"down " + shift,
                                     "up " + shift,
                                     "down " + b,
                                     "char b",
                                     "up " + b,
                                     "down " + std::to_string(KeyCodeValue(kKeyCodeEscape)),
                                     "up " + std::to_string(KeyCodeValue(kKeyCodeEscape))};
  EXPECT_EQ(keys.log, keyLog);
  EXPECT_TRUE(second.log.empty());
  // Both handlers are locals declared after the window and so are destroyed before it. They are
  // detached while the window and its view still exist.
  keys.Detach();
  second.Detach();
}

// The order of the calls is the point: the second button is disabled on its own before the whole
// window is. Enabling the window again brings back the other button and the paint view, but must
// leave that button disabled.
TEST(Views, EnablingAWindowRestoresOnlyWhatWasEnabled) {
  auto window = pwtest::MakeShownWindow();
  QWidget* one = window->AddPushButton(1, "One", 10, 10, 80, 24);
  QWidget* two = window->AddPushButton(2, "Two", 10, 40, 80, 24);
  QWidget* paint = AddPaintControlView(window.get(), 3, 100, 10, 50, 50);
  EnableView(two, false);
  EnableView(window->hView, false);
  EXPECT_FALSE(IsViewEnabled(one));
  EXPECT_FALSE(IsViewEnabled(paint));
  EnableView(window->hView, true);
  EXPECT_TRUE(IsViewEnabled(one));
  EXPECT_FALSE(IsViewEnabled(two));
  EXPECT_TRUE(IsViewEnabled(paint));
  // A disabled paint view hands no mouse events on.
  LogMouse mouse;
  auto* base = dynamic_cast<LCocoaViewBase*>(paint);
  // LMouseHandler's Attach with a window takes the window's own view. This test needs the paint
  // view instead, so it sets the handler on that view and fills in the window and view fields by
  // hand.
  base->setMouseHandler(&mouse);
  mouse.window = window.get();
  mouse.view = paint;
  EnableView(paint, false);
  SendMouse(paint, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
  EXPECT_TRUE(mouse.log.empty());
  EnableView(paint, true);
  SendMouse(paint, QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
  // The same press that was swallowed before now arrives, which shows that the handler was
  // connected all along and that disabling the view caused the silence.
  EXPECT_EQ(mouse.Count("down"), 1u);
  mouse.Detach();
}

namespace {

// A page of rows of static texts, each 30 points high, in a scrolling
// embedded window.
class Page : public LEmbeddedWindow {
 public:
  // The row count is stored at construction because OnInitDialog builds the controls from it;
  // changing nRows after that adds no rows.
  explicit Page(int rows) : LEmbeddedWindow(false, true, false), nRows(rows) {}
  void OnInitDialog() override {
    double s = GetBackingScaleFactor();
    auto margin = static_cast<int>(8 * s);
    auto* table = layoutRoot.AddMarginTable(this, margin, margin, margin, margin);
    for (int i = 0; i < nRows; ++i) {
      std::string text = "Budget line " + std::to_string(i + 1);
      AddStaticText(200 + i, text.c_str(), nullptr, 0, 0, 150, 20);
      table->AddControlRow(200 + i, static_cast<int>(150 * s), static_cast<int>(30 * s), 100, 0);
    }
  }
  int nRows;
};

// A tall document of numbered bands.
class Bands : public LScrollPaintControl {
 public:
  // Reports the document size on every call, height before width in the parameter list, and stops
  // there when it is just measured, before touching the context. At a scale of 2 the document is
  // 300 by 1200 pixels, filled exactly by twenty bands of 60.
  void Paint(LPaintContext* c, int* h, int* w, bool measureOnly) override {
    int s = static_cast<int>(backingScale);
    *w = 150 * s;
    *h = 600 * s;
    if (measureOnly) return;
    // Recorded after the measuring exit, so lastRect comes from real painting and a measuring pass
    // cannot overwrite it.
    lastRect = c->rect;
    for (int i = 0; i < 20; ++i) {
      // Even bands get a shade of 200 and odd ones 200 + 40 = 240, so neighbouring bands can be
      // told apart.
      int shade = 200 + (i % 2) * 40;
      c->FillRect(LGuiSolidBrush(MakeColorAlpha(shade, shade, 255)), 0, static_cast<float>(i * 30 * s),
                  static_cast<float>(*w), static_cast<float>(30 * s));
    }
  }
  LRectF lastRect;
};

}  // namespace

// Three pages share one window: one too tall for its scroll view, one that fits, and one without a
// scroll view. The first two check how the document size follows the visible size; all but the
// fitting page are then used to check enabling.
TEST(Views, EmbeddedScrolledPageSizesItsDocumentAndJoinsTheWindow) {
  const double s = pwtest::Scale();
  auto window = pwtest::MakeShownWindow(static_cast<int>(420 * s), static_cast<int>(260 * s));
  LWindowBackground background;
  // The background has to be attached before the page is created, because the page is expected to
  // come out not opaque on it.
  PaintBlueGradient(&background, window.get());

  Page page(12);
  page.CreateAndInit(window.get());
  ASSERT_NE(page.hView, nullptr);
  EXPECT_EQ(page.hWindow, window->hWindow);
  EXPECT_EQ(page.hWindowManager, window->hWindowManager);
  EXPECT_FALSE(page.bOpaque);  // on a painted background
  EXPECT_EQ(page.fCharWidthPixels, window->fCharWidthPixels);
  ASSERT_NE(page.scrollView.hScrollView, nullptr);
  page.scrollView.MoveWindow(static_cast<int>(10 * s), static_cast<int>(10 * s), static_cast<int>(180 * s),
                             static_cast<int>(150 * s));
  // The scroll view got its size after the page was created, so the layout has to run again before
  // the document size is read.
  page.LayoutControls();
  int docW = 0, docH = 0;
  page.GetDocumentSize(&docW, &docH);
  // Twelve rows of 30 points: taller than the 150 visible, so the scroller
  // takes its width from the usable width.
  EXPECT_GE(docH, static_cast<int>(12 * 30 * s));
  EXPECT_EQ(docW, static_cast<int>(180 * s) - page.scrollView.GetScrollerWidth());
  // The view's height is in points, so the scale is left out here, unlike in the document height
  // above, which is in pixels.
  EXPECT_GE(page.hView->height(), 12 * 30);
  // A page that fits gets a document of exactly the visible size.
  Page small(2);
  small.CreateAndInit(window.get());
  small.scrollView.MoveWindow(static_cast<int>(200 * s), static_cast<int>(10 * s), static_cast<int>(200 * s),
                              static_cast<int>(150 * s));
  small.LayoutControls();
  // Two rows of 30 points and margins of 8 at top and bottom need 76 points, well under the 150
  // visible. No scroller is needed and nothing is taken off the width of 200.
  small.GetDocumentSize(&docW, &docH);
  EXPECT_EQ(docW, static_cast<int>(200 * s));
  EXPECT_EQ(docH, static_cast<int>(150 * s));
  // Disabling the window silences the embedded page.
  EnableView(window->hView, false);
  EXPECT_FALSE(IsViewEnabled(page.hView));
  EnableView(window->hView, true);
  EXPECT_TRUE(IsViewEnabled(page.hView));
  // An embedded window disables its scroll view when it scrolls; the
  // window's own view otherwise.
  page.EnableWindow(false);
  EXPECT_FALSE(IsViewEnabled(page.scrollView.hScrollView));
  // The page's view lies inside the scroll view, so it counts as disabled along with it.
  EXPECT_FALSE(IsViewEnabled(page.hView));
  page.EnableWindow(true);
  EXPECT_TRUE(IsViewEnabled(page.hView));
  Page still(1);
  // The flag must be cleared before CreateAndInit, which is where the scroll view would be made;
  // afterwards hScrollView is still null.
  still.bScrollV = false;
  still.CreateAndInit(window.get());
  ASSERT_EQ(still.scrollView.hScrollView, nullptr);
  still.EnableWindow(false);
  EXPECT_FALSE(IsViewEnabled(still.hView));
  // Disabling one embedded page reaches its own view alone: the other page in the same window
  // stays enabled.
  EXPECT_TRUE(IsViewEnabled(page.hView));
  still.Destroy();
  small.Destroy();
}

// Uses a real click on the tab bar and calls from code, since both must send the selecting command
// before the selected one. Tab 1 is chosen before the commands are set, so that later changes
// start from a known tab.
TEST(Views, TabViewSendsSelectingThenSelected) {
  auto window = pwtest::MakeShownWindow(300, 200);
  auto* tabs = new LCocoaTabViewImpl(QRect(10, 10, 260, 150), 40, window.get());
  AddSubview(window->hView, tabs);
  for (const char* label : {"Accounts", "Budgets", "Reports"}) tabs->addTab(label);
  ASSERT_EQ(tabs->count(), 3);
  EXPECT_STREQ(tabs->getTabLabel(1), "Budgets");
  tabs->selectTab(1);  // no commands set: nothing sent
  EXPECT_TRUE(window->Commands().empty());
  tabs->setSelectingCmd(501);
  tabs->setSelectedCmd(502);
  auto* bar = tabs->findChild<QTabBar*>();
  QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(2).center());
  EXPECT_EQ(tabs->getCurrentTab(), 2);
  EXPECT_EQ(window->Commands(), (std::vector<std::string>{"501", "502"}));
  window->log.clear();
  // An index past the end is taken as the last tab, here 2, which the click had already selected.
  // It sends nothing, so the single pair expected below belongs to the change to tab 0.
  tabs->selectTab(99);  // the last tab, already selected
  tabs->selectTab(0);
  EXPECT_EQ(window->Commands(), (std::vector<std::string>{"501", "502"}));
  tabs->removeTab(0);
  EXPECT_EQ(tabs->count(), 2);
}

// A control can attach to a scroll view by its id. The test then follows one scroll position
// through the control's own values and into the rectangle it is asked to paint.
TEST(Views, ScrolledPaintControlFollowsItsScrollPosition) {
  const double s = pwtest::Scale();
  auto window = pwtest::MakeShownWindow(static_cast<int>(300 * s), static_cast<int>(200 * s));
  LScrollView host;
  host.Create(window.get(), 0);  // a new scroll view with a paint document
  ASSERT_NE(host.hDocumentView, nullptr);
  // The id must be set before the control attaches with it, since Attach looks the view up by that
  // number.
  SetViewTag(host.hScrollView, 60);
  Bands bands;
  bands.Attach(window.get(), 61);  // no such view: stays unattached
  EXPECT_EQ(bands.hView, nullptr);
  bands.Attach(window.get(), 60);
  ASSERT_EQ(bands.hView, host.hScrollView);
  bands.MoveWindow(0, 0, static_cast<int>(200 * s), static_cast<int>(120 * s));
  // The height comes from what Bands reports in Paint. With 600 points of document and 120
  // visible, the scroller must show and the client width shrinks by its width.
  EXPECT_EQ(bands.nDocHeight, static_cast<int>(600 * s));
  EXPECT_TRUE(bands.IsVerticalScrollerVisible());
  EXPECT_EQ(bands.GetClientWidth(), static_cast<int>(200 * s) - bands.GetScrollerWidth());
  // The furthest scroll position is 600 - 120 = 480 points, so 300 is reached without being cut
  // back.
  bands.ScrollToY(static_cast<int>(300 * s));
  EXPECT_EQ(bands.GetScrollY(), static_cast<int>(300 * s));
  EXPECT_EQ(bands.GetOriginY(), bands.GetScrollY());
  bands.PaintView()->repaint();
  // The rectangle is in document coordinates, so its top lies near the scroll position and not
  // near 0. One pixel is allowed for rounding.
  EXPECT_GE(bands.lastRect.y, 300 * s - 1);  // the document's part in view
  // The qualified name calls the base class's Detach directly, whatever a derived class may
  // define.
  bands.LPaintControl::Detach();
}

// With a paste command set, pasting is replaced by the command: each source must send it exactly
// once and leave the field empty. The second input has no command and shows the ordinary paste for
// comparison.
TEST(Views, PasteFromEverySourceSendsThePasteCommandOnce) {
  auto window = pwtest::MakeShownWindow(300, 120);
  QWidget* input = window->AddTextInput(70, nullptr, 10, 10, 200);
  QWidget* plain = window->AddTextInput(71, nullptr, 10, 50, 200);
  SetTextInputPasteCommand(input, window.get(), 555);
  QApplication::clipboard()->setText("12.50");
  // A middle click pastes from the selection clipboard on platforms that have one, so the text is
  // put there as well. Elsewhere Qt ignores this call.
  QApplication::clipboard()->setText("12.50", QClipboard::Selection);
  bool created = false;
  LCocoaTextInputFieldEditor* editor = windowWillReturnFieldEditor(input, window.get(), &created);
  ASSERT_NE(editor, nullptr);
  EXPECT_FALSE(created);
  const std::vector<std::function<void()>> sources = {
      [&] { QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier); },
      [&] { QTest::keyClick(input, Qt::Key_Insert, Qt::ShiftModifier); },
      [&] {
        // The caller owns the menu and deletes it. The paste action is found by its object name
        // because its visible text depends on the language.
        QMenu* menu = editor->createContextMenu();
        for (QAction* action : menu->actions())
          if (action->objectName() == QLatin1String("edit-paste")) action->trigger();
        delete menu;
      },
      [&] { QTest::mouseClick(input, Qt::MiddleButton, Qt::NoModifier, QPoint(20, 8)); },
  };
  for (size_t i = 0; i < sources.size(); ++i) {
    SCOPED_TRACE(i);
    window->log.clear();
    // The command is counted right after the source has run, without processing events, so it must
    // be sent directly and not posted.
    sources[i]();
    EXPECT_EQ(window->Count("cmd 555"), 1u);
    EXPECT_TRUE(dynamic_cast<QLineEdit*>(input)->text().isEmpty());
  }
  // An input without a paste command pastes.
  plain->setFocus();
  QTest::keyClick(plain, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(dynamic_cast<QLineEdit*>(plain)->text(), QString("12.50"));

  // The digits-only filter refuses "12a" and takes "12".
  LCocoaTextViewDelegate digits(nullptr);
  digits.setAllowsPositiveIntegersOnly(true);
  EXPECT_FALSE(digits.shouldChangeText("12a"));
  EXPECT_TRUE(digits.shouldChangeText("12"));
  // An empty text contains no digits but must pass, or a field could not be cleared.
  EXPECT_TRUE(digits.shouldChangeText(""));
}

TEST(Views, LiveResizeNamesTheDraggedEdge) {
  struct Case {
    QRect after;
    int edge;
  };
  // The rectangles are left, top, width, height. In the first case the top goes from 100 to 90 and
  // the height from 300 to 310, so the bottom stays at 400 and just the top moved: edge 3. In {90,
  // 100, 410, 320} the right side stays at 500 while left and bottom move, which gives the corner
  // 7.
  const QRect before(100, 100, 400, 300);
  const Case cases[] = {
      {{100, 90, 400, 310}, 3},  {{100, 100, 400, 320}, 6}, {{100, 100, 420, 300}, 2}, {{90, 100, 410, 300}, 1},
      {{100, 100, 420, 320}, 8}, {{90, 100, 410, 320}, 7},  {{90, 90, 410, 310}, 4},   {{100, 90, 420, 310}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    EXPECT_EQ(LMacWindowManager::resizeEdge(before, c.after), c.edge);
  }
}

// Puts a background, a scrolled page, tabs, a progress bar and a button into one window, mainly
// for the screenshot. The page is moved in pixels, while the tabs, bar and button are placed in
// points.
TEST(Views, WindowWithBackgroundEmbeddedPageAndTabs) {
  const double s = pwtest::Scale();
  auto window = pwtest::MakeShownWindow(static_cast<int>(520 * s), static_cast<int>(300 * s));
  window->SetTitle("Views");
  LWindowBackground background;
  PaintBlueGradient(&background, window.get());
  Page page(9);
  page.CreateAndInit(window.get());
  page.scrollView.MoveWindow(static_cast<int>(16 * s), static_cast<int>(16 * s), static_cast<int>(200 * s),
                             static_cast<int>(180 * s));
  page.LayoutControls();
  auto* tabs = new LCocoaTabViewImpl(QRect(232, 16, 272, 180), 40, window.get());
  AddSubview(window->hView, tabs);
  auto* note = new QLabel("Three accounts, all reconciled this month.");
  note->setWordWrap(true);
  note->setContentsMargins(12, 12, 12, 12);
  note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  tabs->addTab("Accounts", note);
  for (const char* label : {"Budgets", "Reports"}) tabs->addTab(label);
  auto* progress = new LCocoaProgressBarImpl(QRect(16, 216, 488, 16));
  AddSubview(window->hView, progress);
  progress->setDoubleValue(60);
  window->AddPushButton(90, "Close", 404, 252, 100, 28);
  pwtest::ProcessEvents();
  QImage shot = window->hWindow->grab().toImage();
  // The background is painted: its top and bottom rows differ.
  QColor top = shot.pixelColor(shot.width() - 3, 3), bottom = shot.pixelColor(shot.width() - 3, shot.height() - 3);
  // The samples lie 3 pixels from the right edge. The controls end at 504 of the window's 520
  // points, so both samples hit the background and not a control.
  EXPECT_NE(top, bottom);
  EXPECT_FALSE(pwtest::SaveScreenshot(window.get(), "views-background-page-tabs").empty());
}

namespace {

// A resize handler that logs the sizes it is given and answers the sizing
// message by rounding the width down to a multiple of 50 pixels.
class LogResize : public LResizable, public LInterWinMessageHandler {
 public:
  void OnResize(int width, int height) override { sizes.push_back({width, height}); }
  // The message's data is the address of the proposed rectangle, and the answer is given by
  // changing it in place. The left edge stays and the right one moves in: a width of 337 gives 337
  // / 50 = 6 by whole division, so 300.
  void OnMessage(int, long edge, long data) override {
    edges.push_back(static_cast<int>(edge));
    auto* rect = reinterpret_cast<LPixelRect*>(data);
    rect->right = rect->left + rect->Width() / 50 * 50;
  }
  std::vector<std::pair<int, int>> sizes;
  std::vector<int> edges;
};

}  // namespace

// Resizes a window from code and follows the path: the sizing message proposes a rectangle, the
// handler changes it, and OnResize gets the final size.
TEST(Views, LiveResizeAsksTheSizingMessageAndRelaysOut) {
  const double s = pwtest::Scale();
  auto window = std::make_unique<pwtest::LogDialog>();
  window->CreateNativeWindow(static_cast<int>(300 * s), static_cast<int>(200 * s),
                             kWindowStyleTitled | kWindowStyleResizable, false, nullptr);
  window->ShowWindow(kPlacementCenterOnScreen, true);
  pwtest::ProcessEvents();
  LogResize resize;
  resize.LResizable::pResizeWindow = window.get();
  resize.nSizingMessage = 7001;
  // The number registered here must equal nSizingMessage, or the sizing message would not reach
  // OnMessage.
  resize.Register(window.get(), 7001);
  window->SetResizableHandler(&resize);
  QRect frame = window->hWindow->geometry();
  // Growing both width and height makes the right and bottom edges move together. At a scale of 1
  // the width becomes 337, which is no multiple of 50, so the handler's rounding has something to
  // do.
  window->hWindow->resize(frame.width() + 37, frame.height() + 20);
  pwtest::ProcessEvents();
  ASSERT_FALSE(resize.edges.empty());
  EXPECT_EQ(resize.edges.front(), 8);  // right and bottom edges moved
  ASSERT_FALSE(resize.sizes.empty());
  // The handler's answer took: the width is a multiple of 50 pixels.
  int width = 0, height = 0;
  window->GetClientSize(&width, &height);
  EXPECT_EQ(width % 50, 0);
  EXPECT_EQ(resize.sizes.back().first, width);
  // A zoom command replaces zooming.
  resize.nZoomCommand = 7100;
  window->log.clear();
  window->hWindow->zoom();
  EXPECT_EQ(window->Commands(), std::vector<std::string>{"7100"});
  EXPECT_FALSE(window->hWindow->isZoomed());
  // The handler is a local that is destroyed before the window, so the window must let go of it
  // first.
  window->SetResizableHandler(nullptr);
}

// Takes one background object through solid, gradient and image kinds. Its fields are changed
// directly, so the test itself has to say when the cached bitmap is out of date.
TEST(Views, BackgroundPaintersFillByKindAndRebuildOnResize) {
  const double s = pwtest::Scale();
  auto window = pwtest::MakeShownWindow(static_cast<int>(120 * s), static_cast<int>(80 * s));
  LWindowBackground background;
  background.nKind = kBackgroundSolid;
  background.solidColor = LGuiColor{MakeColorAlpha(200, 40, 40).rgb};
  background.Attach(window.get());
  ASSERT_EQ(GetViewWindowBackground(window->hView), &background);
  QImage shot = window->hView->grab().toImage();
  EXPECT_EQ(shot.pixelColor(5, 5), QColor(200, 40, 40));
  // A gradient is kept as a bitmap of the view's size, made again when the
  // view grows.
  background.nKind = kBackgroundHorizontalGradient;
  background.gradientFrom = LGuiColor{MakeColorAlpha(0, 0, 0).rgb};
  background.gradientTo = LGuiColor{MakeColorAlpha(255, 255, 255).rgb};
  // The size has not changed, so nothing else would tell the background that its kind and colours
  // are new.
  background.bRebuild = true;
  shot = window->hView->grab().toImage();
  EXPECT_LT(shot.pixelColor(2, 10).red(), shot.pixelColor(shot.width() - 3, 10).red());
  int firstWidth = background.width;
  // Resizing a visible widget delivers the resize event at once, so the new width can be read on
  // the next line. bRebuild is not set here: growing alone must renew the bitmap.
  window->hView->resize(window->hView->width() + 40, window->hView->height());
  EXPECT_GT(background.width, firstWidth);
  EXPECT_EQ(background.cachedImage.GetWidth(), background.width);
  // A stretched image without a source paints nothing over what is behind.
  background.nKind = kBackgroundImage;
  background.bRebuild = true;
  // Prepare is called directly, without painting the view, so that the bitmap can be examined by
  // itself; an alpha of 0 means fully transparent.
  background.Prepare();
  QImage empty = background.cachedImage.GetNativeImage()->copy();
  EXPECT_EQ(empty.pixelColor(3, 3).alpha(), 0);
  background.Attach(nullptr);
  EXPECT_EQ(GetViewWindowBackground(window->hView), nullptr);
}

// The arguments of a hot spot are the control's id, the click command and the hover command. The
// expected order shows it: 901 on entering the button, then 801 for the click, with no second 901
// for the move inside it.
TEST(Views, HotSpotsPostTheirCommands) {
  auto window = pwtest::MakeShownWindow(300, 200);
  window->AddPushButton(10, "Reports", 20, 20, 100, 30);
  window->AddPushButton(11, "Budgets", 20, 80, 100, 30);
  LHotSpotMouseHandler spots(window.get());
  spots.AddHotSpot(10, 801, 901);
  spots.AddHotSpot(11, 802, 0);
  spots.Attach(window.get());
  QWidget* view = window->hView;
  QWidget* reports = FindControlById(view, 10);
  QPoint inside = reports->geometry().center();
  SendMouse(view, QEvent::MouseMove, inside);
  SendMouse(view, QEvent::MouseMove, inside + QPoint(1, 0));  // the same hot spot: no second hover
  EXPECT_EQ(view->cursor().shape(), Qt::PointingHandCursor);
  SendMouse(view, QEvent::MouseButtonPress, inside, Qt::LeftButton);
  SendMouse(view, QEvent::MouseButtonRelease, inside, Qt::LeftButton);
  // This point is outside both buttons, which end at x 120 and y 110, so the cursor goes back to
  // the arrow and no command is added.
  SendMouse(view, QEvent::MouseMove, {280, 180});
  EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
  pwtest::ProcessEvents();
  EXPECT_EQ(window->Commands(), (std::vector<std::string>{"901", "801"}));
  spots.Detach();
}

TEST(Views, DropsOfFilesReachTheDropTargetSortedByPath) {
  auto window = pwtest::MakeShownWindow(300, 200);
  QWidget* view = AddPaintControlView(window.get(), 33, 0, 0, 200, 100);
  struct Target : LDropTarget {
    using LDropTarget::LDropTarget;
    void OnDragEnter(const LDropPoint*) override { log.push_back("enter"); }
    void OnDrop(uint32_t flavor, LDropData** data, const LDropPoint*) override {
      log.push_back(flavor == kFileFlavor ? "files" : "other");
      // The flavor is logged before the cast, so data of another kind still leaves an entry. Files
      // arrive as a linked list, which is walked in the order the target receives it.
      if (auto* files = dynamic_cast<LDropFileList*>(*data))
        for (LDroppedPath* p = files->paths.pHead; p; p = p->pNext) log.push_back(p->szPath);
    }
    std::vector<std::string> log;
  } target(window.get(), view, kFileFlavor);
  dynamic_cast<LCocoaViewBase*>(view)->setDropTarget(&target);
  EXPECT_TRUE(view->acceptDrops());
  QMimeData mime;
  // The files are given in reverse of the expected order. April comes before march whether or not
  // capitals count, so the check does not depend on how case is compared.
  mime.setUrls({QUrl::fromLocalFile("/tmp/statements/march.ofx"), QUrl::fromLocalFile("/tmp/statements/April.csv")});
  QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &drop);
  std::vector<std::string> expected = {"enter", "files", "/tmp/statements/April.csv", "/tmp/statements/march.ofx"};
  EXPECT_EQ(target.log, expected);
  // The target is destroyed before the window's view, so the view's pointer to it is cleared
  // first.
  dynamic_cast<LCocoaViewBase*>(view)->setDropTarget(nullptr);
}

// Controls found by id follow the window as controls come, go, move and
// change their ids, also right after the same id was asked for.
TEST(Views, ControlsByIdFollowControlsThatComeAndGo) {
  auto window = pwtest::MakeShownWindow();
  auto other = pwtest::MakeShownWindow();
  QWidget* view = window->hView;
  // Makes a control with an id. Its parent owns it, so one that is not deleted by the test goes
  // with its window.
  auto add = [](QWidget* parent, int id) {
    auto* control = new QLabel(parent);
    SetViewTag(control, id);
    return control;
  };
  QWidget* first = add(view, 10);
  EXPECT_EQ(FindControlById(view, 10), first);
  EXPECT_EQ(FindControlById(view, 10), first);
  // Deleting directly, not through the event loop, removes the control at once. The lookup just
  // before found this same pointer, so a remembered result would now point to freed memory.
  delete first;
  EXPECT_EQ(FindControlById(view, 10), nullptr);
  QWidget* second = add(view, 10);
  EXPECT_EQ(FindControlById(view, 10), second);
  // Moved to another window: found there, no longer here.
  second->setParent(other->hView);
  EXPECT_EQ(FindControlById(view, 10), nullptr);
  EXPECT_EQ(FindControlById(other->hView, 10), second);
  // A new id.
  SetViewTag(second, 12);
  EXPECT_EQ(FindControlById(other->hView, 10), nullptr);
  EXPECT_EQ(FindControlById(other->hView, 12), second);
  // Of two controls with one id the first is found, as before any asking.
  QWidget* third = add(other->hView, 12);
  // Both controls have id 12 and the older one wins. Once it is deleted, the lookup must move on
  // to the other one instead of reporting nothing.
  EXPECT_EQ(FindControlById(other->hView, 12), second);
  delete second;
  EXPECT_EQ(FindControlById(other->hView, 12), third);
}
