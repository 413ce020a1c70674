// Window core: associated data, the modal section, the character cell,
// showing, hiding and destroying windows, full-screen follow-ups.
#include <gtest/gtest.h>

#include <QAction>
#include <QExposeEvent>
#include <QMenuBar>
#include <QPointer>
#include <memory>

#include "tests/support/GuiTest.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/cocoa/LAssociatedData.h"
#include "toolkit/cocoa/LCocoaButtonImpl.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"
#include "toolkit/frame/LCocoaMenuImpl.h"

namespace pwtest {
namespace {

// A titled window of 400 x 300 points, shown centred on the screen.
struct ShownWindow {
  LogDialog w;
  ShownWindow() {
    // Window sizes are passed in pixels, so 400 x 300 points become 800 x 600 at a scale of 2.
    // GetClientSize answers in the same unit.
    double s = Scale();
    w.CreateNativeWindow(static_cast<int>(400 * s), static_cast<int>(300 * s),
                         kWindowStyleTitled | kWindowStyleClosable, false, nullptr);
    w.ShowWindow(kPlacementCenterOnScreen, true);
    // Runs the events queued by the showing, so that a test starts from a settled window.
    ProcessEvents();
  }
};

TEST(AssociatedData, ValuesUnderKeys) {
  QObject object;
  // Both keys hold the value 0; only their addresses tell them apart, so each needs a variable of
  // its own.
  static const char keyA = 0, keyB = 0;
  EXPECT_EQ(LAssociatedData::getDataForObject(&object, &keyA), 0u);
  EXPECT_FALSE(LAssociatedData::hasData(&object, &keyA));
  // A stored 0 reads back just like a missing entry. Only hasData tells the two apart: false
  // before this call, true after it.
  LAssociatedData::setData(0, &object, &keyA);
  EXPECT_EQ(LAssociatedData::getDataForObject(&object, &keyA), 0u);
  EXPECT_TRUE(LAssociatedData::hasData(&object, &keyA));
  // keyA is written on both sides of keyB: 8 must replace 7, and 9 must stay untouched under its
  // own key.
  LAssociatedData::setData(7, &object, &keyA);
  LAssociatedData::setData(9, &object, &keyB);
  LAssociatedData::setData(8, &object, &keyA);
  EXPECT_EQ(LAssociatedData::getDataForObject(&object, &keyA), 8u);
  EXPECT_EQ(LAssociatedData::getDataForObject(&object, &keyB), 9u);
  LAssociatedData::setData(5, &object);
  EXPECT_EQ(LAssociatedData::getDataForObject(&object), 5u);
  // Null objects are ignored.
  LAssociatedData::setData(1, nullptr, &keyA);
  EXPECT_EQ(LAssociatedData::getDataForObject(nullptr, &keyA), 0u);
  EXPECT_EQ(LAssociatedData::getDataDirect(nullptr, &keyA), nullptr);
}

TEST(AssociatedData, ObjectsUnderKeys) {
  static const char key = 0;
  QObject object;
  auto value = std::make_unique<QObject>();
  // The entry does not own the value: the unique_ptr still holds it and destroys it below.
  LAssociatedData::setDataDirect(value.get(), &object, &key);
  EXPECT_EQ(LAssociatedData::getDataDirect(&object, &key), value.get());
  value.reset();  // a destroyed value reads back as null
  EXPECT_EQ(LAssociatedData::getDataDirect(&object, &key), nullptr);
  QObject other;
  LAssociatedData::setDataDirect(&other, &object, &key);
  // Storing a null object removes the entry, unlike setData with 0, which leaves one that hasData
  // reports.
  LAssociatedData::setDataDirect(nullptr, &object, &key);
  EXPECT_FALSE(LAssociatedData::hasData(&object, &key));
}

TEST(ModalState, MainMenuFollowsTheDepth) {
  QMenuBar bar;
  QAction* item = bar.addAction(QStringLiteral("Accounts"));
  LCocoaMenuImpl::setItemCommand(item, 3001);
  QAction* plain = bar.addAction(QStringLiteral("Not a command"));

  // Loops that run before the main menu exists are not counted.
  EnterModalState();
  // The menu arrives while a modal section is already open. That section was not counted, so the
  // Leave that follows finds depth 0 and the item stays enabled.
  LCocoaMenuImpl::setMainMenu(&bar);
  LeaveModalState();
  EXPECT_TRUE(item->isEnabled());

  // Every top-level item of the main menu goes off, commands or not.
  EnterModalState();
  EXPECT_FALSE(item->isEnabled());
  EXPECT_FALSE(plain->isEnabled());
  // The depth goes 1, 2, 1 here. The inner pair changes nothing; only the Leave that brings the
  // depth back to 0 enables the items.
  EnterModalState();
  LeaveModalState();
  EXPECT_FALSE(item->isEnabled());
  LeaveModalState();
  EXPECT_TRUE(item->isEnabled());
  // If this surplus call took the depth to -1, the next Enter would only reach 0 and the item
  // would wrongly stay enabled.
  LeaveModalState();  // at depth 0: nothing
  EnterModalState();
  EXPECT_FALSE(item->isEnabled());
  LeaveModalState();
  EXPECT_TRUE(item->isEnabled());
  // The menu bar is a local variable, so it is withdrawn before it is destroyed; otherwise a later
  // modal section could reach a dead object.
  LCocoaMenuImpl::setMainMenu(nullptr);
}

TEST(WindowCore, CharacterCellFollowsTheBackingScale) {
  double s = Scale();
  // No native window is created for this one, yet it already has a cell of 8 x 17 points, which is
  // 16 x 34 pixels at a scale of 2.
  LogDialog fresh;
  EXPECT_FLOAT_EQ(fresh.fCharWidthPixels, static_cast<float>(8 * s));
  EXPECT_FLOAT_EQ(fresh.fCharHeightPixels, static_cast<float>(17 * s));
  EXPECT_FLOAT_EQ(fresh.fCharWidthPoints, 8);
  EXPECT_FLOAT_EQ(fresh.fCharHeightPoints, 17);
  ShownWindow shown;
  EXPECT_FLOAT_EQ(shown.w.fCharWidthPixels, static_cast<float>(8 * s));
  EXPECT_FLOAT_EQ(shown.w.fCharHeightPixels, static_cast<float>(17 * s));
  int width = 0, height = 0;
  shown.w.GetClientSize(&width, &height);
  EXPECT_EQ(width, static_cast<int>(400 * s));
  EXPECT_EQ(height, static_cast<int>(300 * s));
  EXPECT_EQ(shown.w.Count("init"), 1u);
  EXPECT_EQ(shown.w.Count("ready (shown)"), 1u);
  EXPECT_TRUE(shown.w.IsVisible());
  EXPECT_TRUE(shown.w.IsLive());
}

TEST(WindowCore, DoModalWithSizeCountsUnitsOfTwoPoints) {
  LogDialog dlg;
  int width = 0, height = 0;
  // The size is read by the step that runs while the dialog is up, and its EndDialog is what lets
  // the call return. 150 units make 300 points, or 600 pixels at a scale of 2.
  RunModalWith([&] { return dlg.DoModalWithSize(nullptr, 150, 100); }, {WhenModal(&dlg, [&] {
                 dlg.GetClientSize(&width, &height);
                 dlg.EndDialog(kCmdOK);
               })});
  EXPECT_EQ(width, static_cast<int>(300 * Scale()));
  EXPECT_EQ(height, static_cast<int>(200 * Scale()));
}

// Can choose its own position during OnInitDialog and record that choice in nPlacement, which then
// has to win over the placement passed to ShowWindow.
class PlacingDialog : public LogDialog {
 public:
  bool placeItself = false;
  void OnInitDialog() override {
    if (placeItself) {
      hWindow->move(10, 20);
      nPlacement = kPlacementExplicit;
    }
  }
};

TEST(WindowCore, ShowWindowKeepsThePositionChosenInOnInitDialog) {
  for (bool placeItself : {true, false}) {
    PlacingDialog w;
    w.placeItself = placeItself;
    w.CreateNativeWindow(200, 100, kWindowStyleTitled, false, nullptr);
    // The first case relies on OnInitDialog running inside ShowWindow: had it run at creation,
    // this move would have overwritten (10, 20). In the second case (0, 0) is the position that
    // centring must leave.
    w.hWindow->move(0, 0);
    w.ShowWindow(kPlacementCenterOnScreen, true);
    if (placeItself) {
      EXPECT_EQ(w.hWindow->pos(), QPoint(10, 20));
      EXPECT_EQ(w.nPlacement, kPlacementExplicit);
    } else {
      EXPECT_NE(w.hWindow->pos(), QPoint(0, 0));
      EXPECT_EQ(w.nPlacement, kPlacementCenterOnScreen);
    }
    w.Destroy();
  }
}

TEST(WindowCore, HiddenChildWindowReturnsToItsParent) {
  ShownWindow parent, child;
  parent.w.hWindow->addChildWindow(child.w.hWindow);
  // Hiding detaches the child from its native parent, so the link has to be remembered for
  // Show(true) to restore it. The count of 1 at the end shows that the child is not attached
  // twice.
  child.w.Show(false);
  EXPECT_FALSE(child.w.hWindow->isVisible());
  EXPECT_EQ(child.w.hWindow->parentWindow(), nullptr);
  child.w.Show(true);
  EXPECT_TRUE(child.w.hWindow->isVisible());
  EXPECT_EQ(child.w.hWindow->parentWindow(), parent.w.hWindow);
  EXPECT_EQ(parent.w.hWindow->childWindows().size(), 1);
}

// Logs from its destructor whether the native window was still open. hWindow is tested before
// isVisible because Destroy clears it, so a late deletion is logged as "closed" and does not go
// through a null pointer.
struct OwnedItem : LWindowDeleteChildSafeListItemBase {
  LWindow* window;
  std::vector<std::string>* events;
  OwnedItem(LWindow* w, std::vector<std::string>* e) : window(w), events(e) {}
  ~OwnedItem() override {
    events->push_back(window->hWindow && window->hWindow->isVisible() ? "item deleted, window open"
                                                                      : "item deleted, window closed");
  }
};

// Shares its log with OwnedItem so that the order of the two can be compared. The events pointer
// must be set before the window is destroyed, since OnDestroy uses it unchecked.
class DestroyLoggingDialog : public LogDialog {
 public:
  std::vector<std::string>* events = nullptr;
  void OnDestroy() override { events->push_back("OnDestroy"); }
};

TEST(WindowCore, DestroyDeletesOwnedObjectsFirstAndEnablesTheParent) {
  ShownWindow parent;
  std::vector<std::string> events;
  DestroyLoggingDialog child;
  child.events = &events;
  child.CreateNativeWindow(200, 100, kWindowStyleTitled, false, nullptr);
  child.SetParentWindow(&parent.w);
  child.ShowWindow(kPlacementCenterOnParent, true);
  // The list takes over the item: Destroy deletes it, and the test must not.
  child.lstDeleteWithWindow.AddTail(new OwnedItem(&child, &events));
  // Disabled by hand, so that finding the parent enabled afterwards proves that Destroy did it.
  parent.w.hWindow->setWindowEnabled(false);
  // Destroy clears child.hWindow, which would lose sight of the widget. The QPointer keeps
  // following it and turns null once it is deleted.
  QPointer<QWidget> native = child.hWindow;

  child.Destroy();
  EXPECT_EQ(events, (std::vector<std::string>{"OnDestroy", "item deleted, window open"}));
  EXPECT_TRUE(parent.w.hWindow->enabled());
  EXPECT_EQ(child.hView, nullptr);
  EXPECT_EQ(child.hWindow, nullptr);
  EXPECT_FALSE(child.bShown);
  // Delivers pending deferred deletions now, so that the end of the native widget can be checked
  // without waiting for an event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(native.isNull());
  // A second Destroy finds nothing left to do.
  child.Destroy();
  EXPECT_EQ(events.size(), 2u);
}

// Calls EndDialog from OnInitDialog, when there is no modal loop to stop yet. DoModal has to
// notice this afterwards, or it would enter a loop that nothing ends.
class EndsAtOnce : public LogDialog {
 public:
  void OnInitDialog() override { EndDialog(kCmdOK); }
};

TEST(WindowCore, DialogEndedWhileShownNeverEntersItsLoop) {
  EndsAtOnce dlg;
  dlg.CreateNativeWindow(200, 100, kWindowStyleTitled, false, nullptr);
  // The result is false although EndDialog was given kCmdOK, and the window is already destroyed
  // without a call to Destroy here.
  EXPECT_FALSE(dlg.DoModal(nullptr, kPlacementCenterOnScreen));
  EXPECT_EQ(dlg.hView, nullptr);
  EXPECT_FALSE(dlg.bInModalLoop);
}

TEST(WindowCore, FullScreenExitRunsTheActionLeftForIt) {
  // The window manager has no transition phases; the follow-up actions run
  // when the exit is reported, as they would after an animated exit.
  ShownWindow shown;
  LWindow& w = shown.w;
  LMacWindowManager* manager = w.hWindowManager;

  // Between this call and windowDidExitFullScreen the window is in transition. Show(false) is only
  // noted meanwhile, so the window stays visible until the exit is reported and the events have
  // run.
  manager->windowWillExitFullScreen();
  w.Show(false);
  EXPECT_TRUE(w.hWindow->isVisible());
  manager->windowDidExitFullScreen();
  ProcessEvents();
  EXPECT_FALSE(w.hWindow->isVisible());

  w.Show(true);
  // Kept because the postponed resize must leave the top left corner where it was. Until the exit
  // is reported the width is still 400 points; only then do 120 x 80 apply.
  QPoint topLeft = w.hWindow->pos();
  manager->windowWillExitFullScreen();
  w.ResizeWindow(static_cast<int>(120 * Scale()), static_cast<int>(80 * Scale()), false);
  int width = 0, height = 0;
  w.GetClientSize(&width, &height);
  EXPECT_EQ(width, static_cast<int>(400 * Scale()));
  manager->windowDidExitFullScreen();
  ProcessEvents();
  w.GetClientSize(&width, &height);
  EXPECT_EQ(width, static_cast<int>(120 * Scale()));
  EXPECT_EQ(height, static_cast<int>(80 * Scale()));
  EXPECT_EQ(w.hWindow->pos(), topLeft);
}

// Counts the paints a widget receives.
struct PaintCounter : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    // Returning false passes the event on to the widget, so counting does not change what is
    // drawn.
    return false;
  }
};

// A window in view whose part is exposed again (a dialog closed over it)
// is drawn from its backing store: its controls are not drawn again. Shown
// again after being hidden, it is drawn whole.
TEST(WindowCore, AnExposedPartOfAWindowInViewDrawsNothingAgain) {
  ShownWindow shown;
  LWindow& w = shown.w;
  auto* text = static_cast<QWidget*>(w.AddStaticText(1, "Balance", nullptr, 10, 10, 120, 20));
  ProcessEvents();
  // Counting starts after the first drawing has been processed, so that those paints are not taken
  // for a repaint.
  PaintCounter counter;
  text->installEventFilter(&counter);
  QWindow* platform = w.hWindow->windowHandle();
  // The event below goes to the platform window, which must exist and already be exposed;
  // otherwise this would test a first showing.
  ASSERT_TRUE(platform && platform->isExposed());
  QExposeEvent expose(QRegion(0, 0, 200, 150));
  QCoreApplication::sendEvent(platform, &expose);
  ProcessEvents();
  EXPECT_EQ(counter.paints, 0);
  w.Show(false);
  ProcessEvents();
  w.Show(true);
  ProcessEvents();
  EXPECT_GE(counter.paints, 1);
  text->removeEventFilter(&counter);
}

// A window taking the key or losing it draws again only what shows the key
// (the status bar, here a text in its place); its other controls, drawn
// alike in an active and an inactive window, are not drawn again.
TEST(WindowCore, TakingOrLosingTheKeyDrawsOnlyTheStatusBarAgain) {
  ShownWindow shown;
  LWindow& w = shown.w;
  auto* text = static_cast<QWidget*>(w.AddStaticText(1, "Balance", nullptr, 10, 10, 120, 20));
  // An ordinary static text; its id alone makes the window treat it as the status bar.
  auto* bar = static_cast<QWidget*>(w.AddStaticText(kIdStatusBar, "Ready", nullptr, 10, 250, 300, 20));
  ProcessEvents();
  for (const QEvent::Type type : {QEvent::WindowActivate, QEvent::WindowDeactivate}) {
    // Fresh counters for each event, so that paints caused by activation cannot stand in for
    // missing ones on deactivation.
    PaintCounter textPaints, barPaints;
    text->installEventFilter(&textPaints);
    bar->installEventFilter(&barPaints);
    QEvent change(type);
    // Sent straight to the native window, so the result does not depend on the desktop really
    // moving the focus.
    QCoreApplication::sendEvent(w.hWindow, &change);
    ProcessEvents();
    EXPECT_EQ(textPaints.paints, 0) << type;
    EXPECT_GE(barPaints.paints, 1) << type;
    text->removeEventFilter(&textPaints);
    bar->removeEventFilter(&barPaints);
  }
}

TEST(WindowCore, DeletingTheWindowObjectDetachesItsControls) {
  auto w = std::make_unique<LDialog>();
  w->CreateNativeWindow(200, 100, kWindowStyleTitled, false, nullptr);
  auto* button = dynamic_cast<LCocoaButtonImpl*>(w->CreateButton(7, "Go"));
  ASSERT_NE(button, nullptr);
  QPointer<LCocoaWindowBase> native = w->hWindow;
  w.reset();  // the native window is left alone
  ASSERT_FALSE(native.isNull());
  // The button lives on in the native window, so it must drop its link to the deleted window
  // object and be disabled.
  EXPECT_EQ(button->llibWindow(), nullptr);
  EXPECT_FALSE(button->isEnabled());
  // No window object is left to close the native window, so the test closes it.
  native->closeWindowNow();
}

}  // namespace
}  // namespace pwtest
