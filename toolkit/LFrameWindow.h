// The frame window: the resizable window with a toolbar and a status bar on
// which the program's list and report windows are built. It is sized in
// character cells, opens where it was last left (its placement is kept under
// its name in the preferences), lays itself out below its toolbar whenever
// it is resized, and runs modally over the window that opened it.
#pragma once
#include "toolkit/LDialog.h"
#include "toolkit/LKey.h"
#include "toolkit/LResizable.h"
#include "toolkit/frame/LStatusBar.h"
#include "toolkit/frame/LToolBar.h"

// The close button of frame windows' toolbars: ends the window with 'not!'.
constexpr int kCmdFrameClose = 801;

// The window carries its toolbar and status bar as parts: a list window
// fills the toolbar from its table through the toolbar part's Create (which
// keeps the window's frame) and makes the status bar with
// LStatusBar::Create once its view exists.
class LFrameWindow : public LDialog, public LResizable, public LKeyHandler, public LToolBar, public LStatusBar {
 public:
  LFrameWindow() = default;
  // Detaches the key handler and closes a window that is still open; then
  // the status bar and toolbar parts go, then the dialog.
  ~LFrameWindow() override;

  // Creates the window (width x height cells plus 10 rows, at least
  // minWidth x minHeight cells plus 10 rows, each cut to the work area of
  // the parent view's screen), restores its placement under the name and
  // runs it modally over the window of the parent view. The name is also
  // the toolbar's. Nothing when the window is already open.
  void Run(LNativeView parentView, const char* name, int width, int height, int minWidth, int minHeight);

  // The close button, Quit (Command-Q: the window closes as by its close
  // box, and once it has, the window it ran over is asked to quit in turn,
  // up to the main window, which quits as from its own menu; nothing over
  // a dialog), the frame window's help and support commands, then the
  // window's.
  void OnCommand(int command, int extraDetail) override;
  // Saves the placement under a name that is not empty; its size is the
  // client area, toolbar and status bar included.
  void SaveWindowPlacement(const char* sectionName) override;
  // The resize part's notification: Relayout.
  void OnResize(int width, int height) override;
  // Detaches the key handler and saves the placement under the name as the
  // window closes.
  void OnDestroy() override;

  // Adds the toolbar of the items (and the standard Help item) to the
  // window without changing its frame.
  virtual void PositionToolBar(LWindow* window, const ToolBarItem* table, int itemCount, const LKeyToCommandMap* keys,
                               uint64_t keyCount);
  // The toolbar part's create operation: PositionToolBar.
  void Create(LWindow* window, const ToolBarItem* table, int itemCount, const LKeyToCommandMap* keys,
              uint64_t keyCount) override;
  // Lays the client area (below the toolbar, above the status bar) out.
  virtual void Relayout(int width, int height);
  // The client area: x = 0, y = the toolbar height, w x h less the status
  // bar, which is placed along the bottom.
  virtual void GetClientRect(int* x, int* y, int* width, int* height);
  void GetClientArea(int* x, int* y, int* width, int* height) { GetClientRect(x, y, width, height); }
  // List windows call it after setting up their toolbar tables.
  void EmptyHook() {}

  // The placement's preference section and the toolbar's name; empty until Run.
  LString strName;
  // Quit closed the window: Run hands Quit on to the window it ran over.
  bool bQuitAsked = false;
  // The window runs over the main window or another frame window, which
  // Quit passes on to; over a dialog Quit does nothing.
  bool bQuitPasses = false;
};
