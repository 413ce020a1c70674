// Frame windows, key dialogs and resizable dialogs: sizes in character cells,
// the saved placement, the layout below the toolbar and above the status
// bar, keys through the key handler part, and every way such a window ends.
#include <gtest/gtest.h>

#include <QScreen>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/LPreferences.h"
#include "tests/support/GuiTest.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/LFrameWindow.h"
#include "toolkit/LKeyDialog.h"
#include "toolkit/LMouseHandler.h"
#include "toolkit/LScreenGeometry.h"
#include "toolkit/cocoa/LCocoaToolkitServices.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"
#include "toolkit/cocoa/LMacWindowServices.h"
#include "toolkit/frame/LCocoaMenuImpl.h"
#include "toolkit/frame/LPopupMenu.h"

namespace pwtest {
namespace {

using Rect = std::array<int, 4>;
constexpr int kIdList = 101;

// What reaches a window of the three kinds, logged in the same way.
template <class Base>
class Logged : public Base {
 public:
  std::vector<std::string> log;
  std::vector<Rect> layouts;  // OnLayout calls, x y w h
  bool ready = false;

  void OnWindowReady() override { ready = true; }
  void OnCommand(int command, int detail) override {
    log.push_back("cmd " + CommandName(command));
    Base::OnCommand(command, detail);
  }
  void OnLayout(int x, int y, int w, int h) override {
    layouts.push_back({x, y, w, h});
    // A list fills the laid-out area, so pictures show where it is.
    if (this->GetListView(kIdList)) this->MoveControl(kIdList, x, y, w, h);
    Base::OnLayout(x, y, w, h);
  }
  size_t Count(const std::string& entry) const {
    size_t n = 0;
    for (const std::string& e : log) n += e == entry;
    return n;
  }
};

// A list window's toolbar table.
const LToolBar::ToolBarItem kListTools[] = {
    {0, 3001, 336, "New", "New", "Add an account"},
    {0, 3002, 335, "Edit", "Edit", "Change the account"},
};

class TestFrame : public Logged<LFrameWindow> {
 public:
  // The toolbar through the toolbar part's create operation, as list
  // windows build it.
  void AddToolBar() {
    LToolBar* part = this;
    part->Create(this, kListTools, 2, nullptr, 0);
  }
};

// A frame window that makes its toolbar and status bar as it opens.
class BarredFrame : public TestFrame {
 public:
  void OnInitDialog() override {
    TestFrame::OnInitDialog();
    AddToolBar();
    LStatusBar::Create(hView);
    SetText("Pursewell", 0);
  }
};
// A frame window with a menu bar of its own, which it takes down before
// the frame's own end (as a list window with its own menus does).
class MenuFrame : public BarredFrame {
 public:
  void OnInitDialog() override {
    BarredFrame::OnInitDialog();
    const LNativeView mainMenu = LCocoaMenuImpl::mainMenu();
    menuBar.menu = LCocoaMenuImpl::createMainMenuBar(this);
    menuBar.pWindow = this;
    LCocoaMenuImpl::setMainMenu(mainMenu);
    menuBar.AddItem(3001, "Add");
  }
  void OnDestroy() override {
    menuBar.Destroy();
    BarredFrame::OnDestroy();
  }
  LPopupMenu menuBar;  // the window's own menu bar
};
using TestResizable = Logged<LResizableDialog>;
using TestKeyDialog = Logged<LKeyDialog>;

template <class W>
Step WhenShown(W& w, std::function<void()> action) {
  return When(
      [&w] {
        return w.hWindow && LCocoaWindowBase::currentModalWindow() == w.hWindow && w.hWindow->isActiveWindow() &&
               w.ready;
      },
      std::move(action));
}

Rect WindowRect(LWindow* w) {
  Rect r{};
  w->GetWindowPosition(&r[0], &r[1]);
  w->GetWindowSize(&r[2], &r[3]);
  return r;
}

// The window's client area: where it is and its size (the size windows are
// created at), as the saved placement gives them.
Rect ClientRect(LWindow* w) {
  Rect r{};
  w->GetClientPosition(&r[0], &r[1]);
  w->GetClientSize(&r[2], &r[3]);
  return r;
}

// A placement put back: the client area exactly where and as large as it
// was saved, whatever frame the window system draws around it.
void ExpectPlacement(LWindow* w, const Rect& saved) { EXPECT_EQ(ClientRect(w), saved); }

// Shows and closes a window, as the program has always shown one (its main
// window) before it restores a list window's placement: the frame the window
// system draws is known from then on.
void ShowAFirstWindow();

// The preferences keep a placement in points: the pixels of scale 1.
int Points(int pixels) { return static_cast<int>(std::lround(pixels / Scale())); }

// Saves a placement given in pixels at this scale, as the window saves it.
void SavePlacement(const char* section, const Rect& r) {
  SetProfileString(section, "Maximized", "0");
  SetProfileInt(section, "X", Points(r[0]));
  SetProfileInt(section, "Y", Points(r[1]));
  SetProfileInt(section, "Width", Points(r[2]));
  SetProfileInt(section, "Height", Points(r[3]));
}

// A status bar stand-in: a control with the status bar's id, 20 points
// high, under a list of accounts.
void AddStatusBar(LWindow* w) {
  w->AddStaticText(kIdStatusBar, "Ready", nullptr, 0, 0, 100, 20);
  w->CreateListViewWithDefaults(kIdList);
  for (const char* name : {"Checking", "Savings", "Credit card"}) w->AddListRow(kIdList, name, nullptr);
}

TEST(FrameWindow, SizeIsInCellsWithTenRowsMoreCutToTheWorkArea) {
  // 20 rows of 17 points ask for (20 + 10) x 17 points; 200 rows are cut to
  // the work area, the frame the window system draws around it included.
  const double s = Scale();
  for (int rows : {20, 200}) {
    TestFrame frame;
    Rect seen{};
    LPixelRect area;
    int frameHeight = 0;
    RunModalWith(
        [&] {
          frame.Run(nullptr, "", 40, rows, 30, 5);
          return true;
        },
        {WhenShown(frame, [&] {
          seen = ClientRect(&frame);
          GetScreenWorkArea(frame.hView, &area);
          frameHeight = static_cast<int>(
              (frame.hWindow->frameGeometry().height() - frame.hWindow->geometry().height()) * s + 0.5);
          frame.hWindow->close();
        })});
    int wanted = static_cast<int>((rows + 10) * 17 * s + 0.5);
    EXPECT_EQ(seen[3], std::min(wanted, area.Height() - frameHeight)) << rows;
    EXPECT_EQ(seen[2], static_cast<int>(40 * 8 * s + 0.5));
    EXPECT_EQ(frame.nMinWidth, static_cast<int>(30 * 8 * s + 0.5));
    EXPECT_EQ(frame.nMinHeight, static_cast<int>(15 * 17 * s + 0.5));
  }
}

void ShowAFirstWindow() {
  TestFrame first;
  RunModalWith(
      [&] {
        first.Run(nullptr, "", 20, 5, 10, 1);
        return true;
      },
      {WhenShown(first, [&] { first.hWindow->close(); })});
}

TEST(FrameWindow, OpensAtItsPlacementAndLaysOutBelowItsToolbar) {
  ShowAFirstWindow();
  const double s = Scale();
  // Inside the work area at both scales (the test screen is 800 x 600 pixels).
  const Rect saved{static_cast<int>(20 * s), static_cast<int>(15 * s), static_cast<int>(340 * s),
                   static_cast<int>(250 * s)};
  SavePlacement("FrameTest", saved);
  TestFrame frame;
  Rect opened{}, afterToolbar{}, client{};
  int toolbarHeight = 0, clientHeight = 0, statusTop = 0;
  bool again = false, monitored = false;
  RunModalWith(
      [&] {
        frame.Run(nullptr, "FrameTest", 40, 20, 30, 1);
        return true;
      },
      {WhenShown(frame,
                 [&] {
                   opened = WindowRect(&frame);
                   ExpectPlacement(&frame, saved);
                   frame.CreateListViewWithDefaults(kIdList);
                   for (const char* name : {"Checking", "Savings", "Credit card"})
                     frame.AddListRow(kIdList, name, nullptr);
                   frame.LStatusBar::Create(frame.hView);
                   frame.SetText("3 accounts", 0);
                   frame.AddToolBar();
                   afterToolbar = WindowRect(&frame);
                   toolbarHeight = GetToolbarHeight(frame.hView);
                   // A mouse handler of the window's view watches
                   // through an event monitor.
                   LMouseHandler watcher;
                   watcher.Attach(&frame);
                   monitored = watcher.eventMonitor != nullptr;
                   watcher.Detach();
                   // Running it again while it is open does nothing.
                   frame.Run(nullptr, "FrameTest", 10, 10, 10, 10);
                   again = true;
                   frame.layouts.clear();
                   frame.hWindow->resize(frame.hWindow->width() + 40, frame.hWindow->height() - 30);
                 }),
       Do([&] {
         client = ClientRect(&frame);
         clientHeight = client[3];
         statusTop = static_cast<int>(Control(&frame, kIdStatusBar)->y() * s + 0.5) + toolbarHeight;
         SaveScreenshot(&frame, "frame-window");
         frame.hWindow->close();
       })});
  EXPECT_TRUE(again);
  EXPECT_TRUE(monitored);
  // Adding the toolbar leaves the frame exactly as it was. The toolbar is
  // named after the window and ends with the standard Help item.
  EXPECT_EQ(afterToolbar, opened);
  EXPECT_GT(toolbarHeight, 0);
  EXPECT_STREQ(frame.name, "FrameTest");
  ASSERT_EQ(frame.items.Count(), 4u);
  EXPECT_EQ(frame.items[0]->command, 3001);
  EXPECT_EQ(frame.items[3]->command, kCmdHelp);
  ASSERT_FALSE(frame.layouts.empty());
  const Rect& last = frame.layouts.back();
  const int statusHeight = static_cast<int>(kStatusBarHeightPoints * s + 0.5);
  EXPECT_EQ(last[0], 0);
  EXPECT_EQ(last[1], toolbarHeight);
  EXPECT_EQ(last[2], client[2]);
  EXPECT_EQ(last[3], clientHeight - toolbarHeight - statusHeight);
  // The status bar sits along the bottom, right under the laid-out area.
  EXPECT_EQ(statusTop, last[1] + last[3]);
  // Closing saves the placement: the client area, toolbar and status bar
  // included, in points, so that it opens as large on the screen at either
  // scale.
  EXPECT_EQ(GetProfileInt("FrameTest", "X", 0), Points(client[0]));
  EXPECT_EQ(GetProfileInt("FrameTest", "Y", 0), Points(client[1]));
  EXPECT_EQ(GetProfileInt("FrameTest", "Width", 0), Points(client[2]));
  EXPECT_EQ(GetProfileInt("FrameTest", "Height", 0), Points(client[3]));
}

// A window with no saved place opens centred on the window it belongs to,
// wherever that is, not at a fixed corner of the screen.
TEST(FrameWindow, FirstOpeningIsCentredOnItsOwner) {
  ShowAFirstWindow();
  auto owner = MakeShownWindow(360, 240);
  const QRect area = owner->hWindow->screen()->availableGeometry();
  // The owner towards the lower right of the screen.
  owner->hWindow->move(area.x() + area.width() / 2 - 120, area.y() + area.height() / 2 - 60);
  ProcessEvents();
  TestFrame frame;
  QPoint ownerCentre, frameCentre;
  RunModalWith(
      [&] {
        frame.Run(owner->hView, "CentredTest", 20, 1, 10, 1);
        return true;
      },
      {WhenShown(frame, [&] {
        ownerCentre = owner->hWindow->frameGeometry().center();
        frameCentre = frame.hWindow->frameGeometry().center();
        frame.hWindow->close();
      })});
  // Within the few pixels that the window frames of the two may differ by.
  EXPECT_NEAR(frameCentre.x(), ownerCentre.x(), 8);
  EXPECT_NEAR(frameCentre.y(), ownerCentre.y(), 8);
  // Closed, it saved its place: the next opening is there, not centred again.
  EXPECT_TRUE(ProfileValueExists("CentredTest", "X"));
}

// Opened and closed twenty times, a frame window with its toolbar and
// status bar comes back where and as large as it was left; moved and
// resized it comes back so; saved larger than the screen it comes back
// inside the work area, frame and all.
TEST(FrameWindow, ReopensAtItsPlacementEveryTimeAndInsideTheWorkArea) {
  for (const char* key : {"X", "Y", "Width", "Height", "Maximized"})
    for (const char* section : {"RoundTrip", "RoundTripMenus"})
      DeleteProfileValue(kPreferenceCurrentUser, section, key);
  auto open = [](std::function<void(BarredFrame&)> shown) {
    BarredFrame frame;
    RunModalWith(
        [&] {
          frame.Run(nullptr, "RoundTrip", 40, 20, 30, 5);
          return true;
        },
        {WhenShown(frame, [&] {
          shown(frame);
          frame.hWindow->close();
        })});
  };
  std::vector<QRect> frames, clients;
  for (int i = 0; i < 20; ++i)
    open([&](BarredFrame& frame) {
      frames.push_back(frame.hWindow->frameGeometry());
      clients.push_back(frame.hWindow->geometry());
    });
  ASSERT_EQ(frames.size(), 20u);
  for (size_t i = 1; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i], frames[0]) << i;
    EXPECT_EQ(clients[i], clients[0]) << i;
  }
  // The same with a menu bar of its own, taken down before the window ends.
  std::vector<QRect> withMenus;
  for (int i = 0; i < 5; ++i) {
    MenuFrame frame;
    RunModalWith(
        [&] {
          frame.Run(nullptr, "RoundTripMenus", 40, 20, 30, 5);
          return true;
        },
        {WhenShown(frame, [&] {
          withMenus.push_back(frame.hWindow->geometry());
          frame.hWindow->close();
        })});
  }
  ASSERT_EQ(withMenus.size(), 5u);
  for (size_t i = 1; i < withMenus.size(); ++i) EXPECT_EQ(withMenus[i], withMenus[0]) << i;
  // Moved and resized by the user.
  QRect left;
  open([&](BarredFrame& frame) {
    frame.hWindow->resize(frame.hWindow->width() - 37, frame.hWindow->height() - 23);
    frame.hWindow->move(frame.hWindow->frameGeometry().topLeft() + QPoint(11, 7));
    ProcessEvents();
    left = frame.hWindow->geometry();
  });
  QRect again;
  open([&](BarredFrame& frame) { again = frame.hWindow->geometry(); });
  EXPECT_EQ(again, left);
  // Far larger than the screen.
  SavePlacement("RoundTrip", {0, 0, 100000, 100000});
  QRect outer, available;
  open([&](BarredFrame& frame) {
    outer = frame.hWindow->frameGeometry();
    available = frame.hWindow->screen()->availableGeometry();
  });
  EXPECT_TRUE(available.contains(outer)) << outer.width() << "x" << outer.height();
  EXPECT_GE(outer.width(), available.width() - 2);
}

TEST(FrameWindow, WithAToolbarNeverTallerThanTheWorkArea) {
  TestFrame frame;
  int frameHeight = 0, limit = 0;
  RunModalWith(
      [&] {
        frame.Run(nullptr, "", 40, 10, 30, 1);
        return true;
      },
      {WhenShown(frame,
                 [&] {
                   frame.AddToolBar();
                   frame.hWindow->resize(frame.hWindow->width(), 5000);
                 }),
       Do([&] {
         LPixelRect area;
         GetScreenWorkArea(frame.hView, &area);
         limit = static_cast<int>(area.Height() / Scale());
         frameHeight = frame.hWindow->frameGeometry().height();
         frame.hWindow->close();
       })});
  EXPECT_GT(limit, 0);
  EXPECT_LE(frameHeight, limit);
}

TEST(FrameWindow, SavedMaximizedOpensZoomed) {
  SetProfileString("FrameZoomed", "Maximized", "1");
  TestFrame frame;
  bool zoomed = false;
  RunModalWith(
      [&] {
        frame.Run(nullptr, "FrameZoomed", 40, 10, 30, 5);
        return true;
      },
      {WhenShown(frame, [&] {
        zoomed = frame.hWindow->isZoomed();
        frame.hWindow->close();
      })});
  EXPECT_TRUE(zoomed);
}

TEST(FrameWindow, ZoomAndMiniaturiseCommandsOfTheResizePart) {
  constexpr int kZoom = 3100, kUnzoom = 3101, kMini = 3102;
  TestFrame frame;
  RunModalWith(
      [&] {
        frame.Run(nullptr, "", 40, 10, 30, 5);
        return true;
      },
      {WhenShown(frame,
                 [&] {
                   frame.nZoomCommand = kZoom;
                   frame.nUnzoomCommand = kUnzoom;
                   frame.nMiniaturizeCommand = kMini;
                   // The window sizes itself: the command comes instead.
                   frame.hWindow->zoom();
                   EXPECT_FALSE(frame.hWindow->isZoomed());
                   frame.hWindow->showMinimized();
                 }),
       Do([&] {
         frame.hWindow->showNormal();
         frame.nZoomCommand = -1;
         frame.hWindow->zoom();
       }),
       Do([&] {
         // Without a command the system zooms.
         EXPECT_TRUE(frame.hWindow->isZoomed());
         frame.hWindow->close();
       })});
  EXPECT_EQ(frame.Count("cmd 3100"), 1u);
  EXPECT_EQ(frame.Count("cmd 3102"), 1u);
  EXPECT_EQ(frame.Count("cmd 3101"), 0u);
}

TEST(ResizableDialog, KeepsItsMinimumAndRelaysOutAndItsPlacement) {
  ShowAFirstWindow();
  const double s = Scale();
  DeleteProfileValue(kPreferenceCurrentUser, "ResizableTest", "X");
  Rect opened{}, shrunk{}, movedClient{};
  int roomWidth = 0;  // the widest client area whose frame the work area holds
  {
    TestResizable dialog;
    int result = -1;
    RunModalWith(
        [&] {
          result = dialog.Run(nullptr, "ResizableTest", 50, 20, 40, 12);
          return true;
        },
        {WhenShown(dialog,
                   [&] {
                     opened = ClientRect(&dialog);
                     LPixelRect area;
                     GetScreenWorkArea(dialog.hView, &area);
                     roomWidth =
                         area.Width() -
                         static_cast<int>(
                             (dialog.hWindow->frameGeometry().width() - dialog.hWindow->geometry().width()) * s + 0.5);
                     AddStatusBar(&dialog);
                     dialog.layouts.clear();
                     dialog.hWindow->resize(10, 10);
                   }),
         Do([&] {
           shrunk = ClientRect(&dialog);
           dialog.MoveWindow(static_cast<int>(30 * s), static_cast<int>(20 * s), shrunk[2] + 20, shrunk[3] + 10, false);
         }),
         Do([&] {
           movedClient = ClientRect(&dialog);
           SaveScreenshot(&dialog, "resizable-dialog");
           // Without a status bar the saved height is the window's
           // own (the status bar's share is left out of it).
           delete Control(&dialog, kIdStatusBar);
           dialog.hWindow->close();
         })});
    EXPECT_EQ(result, 0);  // the close box ends it with 'not!'
    EXPECT_EQ(opened[2], std::min(static_cast<int>(50 * 8 * s + 0.5), roomWidth));
    EXPECT_EQ(opened[3], static_cast<int>(20 * 17 * s + 0.5));
    // The native window refuses to go below the minimum size.
    EXPECT_EQ(shrunk[2], static_cast<int>(40 * 8 * s + 0.5));
    EXPECT_EQ(shrunk[3], static_cast<int>(12 * 17 * s + 0.5));
    ASSERT_FALSE(dialog.layouts.empty());
    int statusHeight = static_cast<int>(20 * s + 0.5);
    EXPECT_EQ(dialog.layouts.back(), (Rect{0, 0, movedClient[2], movedClient[3] - statusHeight}));
  }
  // The next run opens where the last one was left.
  TestResizable dialog;
  RunModalWith(
      [&] {
        dialog.Run(nullptr, "ResizableTest", 50, 20, 40, 12);
        return true;
      },
      {WhenShown(dialog, [&] {
        ExpectPlacement(&dialog, movedClient);
        dialog.hWindow->close();
      })});
}

TEST(ResizableDialog, CloseBoxOfAPanelEndsWithOk) {
  TestResizable dialog;
  dialog.bCreateAsPanel = true;
  int result = -1;
  RunModalWith(
      [&] {
        result = dialog.Run(nullptr, "", 30, 10, 20, 5);
        return true;
      },
      {WhenShown(dialog, [&] { dialog.hWindow->close(); })});
  EXPECT_EQ(result, 1);
  EXPECT_EQ(dialog.Count("cmd ok"), 0u);
}

TEST(KeyDialog, StandardShortcutsBecomeCommandsOnlyInKeyDialogs) {
  // Ctrl+W (Command-W) closes a key dialog; a frame window's key handler
  // leaves keys alone, so the same key does nothing there.
  TestKeyDialog dialog;
  dialog.CreateNativeWindow(300, 200, kWindowStyleTitled | kWindowStyleClosable, false, nullptr);
  dialog.LKeyHandler::Attach(&dialog, dialog.hView);
  EXPECT_EQ(GetViewKeyHandler(dialog.hView), &dialog);
  bool ok = RunModalWith([&] { return dialog.RunModal(nullptr, kPlacementCenterOnScreen); },
                         {WhenShown(dialog, [&] { PressKey(dialog.hWindow, Qt::Key_W, Qt::ControlModifier); })});
  EXPECT_FALSE(ok);
  EXPECT_EQ(dialog.Count("cmd not!"), 1u);

  TestFrame frame;
  RunModalWith(
      [&] {
        frame.Run(nullptr, "", 30, 5, 20, 5);
        return true;
      },
      {WhenShown(frame, [&] {
        PressKey(frame.hWindow, Qt::Key_W, Qt::ControlModifier);
        EXPECT_TRUE(frame.IsLive());
        EXPECT_EQ(frame.Count("cmd not!"), 0u);
        // Escape still closes it, through the window.
        PressKey(frame.hWindow, Qt::Key_Escape);
      })});
  EXPECT_EQ(frame.Count("cmd not!"), 1u);
  EXPECT_FALSE(frame.IsLive());
}

TEST(KeyHandler, OneHandlerPerViewUntilItDetaches) {
  auto w = MakeShownWindow();
  LKeyHandler first, second;
  first.Attach(w.get(), w->hView);
  second.Attach(w.get(), w->hView);
  EXPECT_EQ(GetViewKeyHandler(w->hView), &first);
  first.Detach();
  EXPECT_EQ(first.hHandlerView, nullptr);
  EXPECT_EQ(GetViewKeyHandler(w->hView), nullptr);
  second.Attach(w.get(), w->hView);
  EXPECT_EQ(GetViewKeyHandler(w->hView), &second);
  // Detaching twice, or a handler never attached, is harmless.
  second.Detach();
  second.Detach();
  LKeyHandler never;
  never.Detach();
  EXPECT_EQ(GetViewKeyHandler(w->hView), nullptr);
}

// Every window class ended in every way: the close box, Escape, the program
// ending it, the object deleted while its window is open, and the window it
// runs over destroyed first. AddressSanitizer watches each.
enum class End { CloseBox, Escape, Program, DeleteOpen, OwnerFirst };

template <class W>
void Start(W& w, LNativeView parentView) {
  if constexpr (std::is_base_of_v<LFrameWindow, W>) {
    w.Run(parentView, "", 30, 5, 20, 5);
  } else if constexpr (std::is_base_of_v<LResizableDialog, W>) {
    w.Run(parentView, "", 30, 10, 20, 5);
  } else {
    w.CreateNativeWindow(300, 200, kWindowStyleTitled | kWindowStyleClosable, false, nullptr);
    w.RunModal(GetViewWindow(parentView), kPlacementCenterOnScreen);
  }
}

template <class W>
void EndEachWay(const char* name) {
  for (End end : {End::CloseBox, End::Escape, End::Program, End::DeleteOpen, End::OwnerFirst}) {
    SCOPED_TRACE(std::string(name) + " way " + std::to_string(static_cast<int>(end)));
    if (end == End::DeleteOpen) {
      // Not run modally: the program drops the object with its window open.
      auto w = std::make_unique<W>();
      w->CreateNativeWindow(300, 200, kWindowStyleTitled | kWindowStyleClosable, false, nullptr);
      w->ShowWindow(kPlacementCenterOnScreen, true);
      ProcessEvents();
      QPointer<LCocoaWindowBase> native(w->hWindow);
      w.reset();
      ProcessEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      EXPECT_TRUE(!native || !native->isVisible());
      continue;
    }
    auto owner = MakeShownWindow();
    W w;
    RunModalWith(
        [&] {
          Start(w, owner->hView);
          return true;
        },
        {WhenShown(w, [&] {
          switch (end) {
            case End::CloseBox:
              w.hWindow->close();
              break;
            case End::Escape:
              PressKey(w.hWindow, Qt::Key_Escape);
              break;
            case End::Program:
              w.EndDialog(kCmdCancel);
              break;
            default:
              owner.reset();
              ProcessEvents();
              w.hWindow->close();
              break;
          }
        })});
    EXPECT_FALSE(w.IsLive());
    ProcessEvents();
  }
}

TEST(WindowLifecycle, EveryClassEndsCleanlyEveryWay) {
  EndEachWay<Logged<LDialog>>("dialog");
  EndEachWay<TestKeyDialog>("key dialog");
  EndEachWay<TestResizable>("resizable dialog");
  EndEachWay<TestFrame>("frame window");
  EndEachWay<BarredFrame>("frame window with its bars");
}

}  // namespace
}  // namespace pwtest
