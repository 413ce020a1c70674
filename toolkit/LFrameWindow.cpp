// The frame window: running it at its saved placement in character cells,
// its layout below the toolbar and above the status bar on every resize,
// adding its toolbar part without moving it, and its tear-down through its
// parts.
#include "toolkit/LFrameWindow.h"

#include <algorithm>

#include "foundation/LPreferences.h"
#include "toolkit/LKeyDialog.h"
#include "toolkit/LMouseHandler.h"
#include "toolkit/LScreenGeometry.h"
#include "toolkit/cocoa/LCocoaToolkitServices.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/cocoa/LMacWindowServices.h"
#include "toolkit/frame/LMainWindow.h"

LFrameWindow::~LFrameWindow() {
  LKeyHandler::Detach();
  if (hWindowManager) SetResizableHandler(nullptr);
  // The native window goes with its owner: it is never left open without one.
  if (IsLive()) Destroy();
}

void LFrameWindow::Run(LNativeView parentView, const char* name, int width, int height, int minWidth, int minHeight) {
  if (hView) return;
  LPixelRect area;
  GetScreenWorkArea(parentView, &area);
  const int workWidth = area.Width(), workHeight = area.Height();
  // Cells in pixels at the window's character cell as it is at the call.
  auto columns = [this](int cells) { return RoundPixels(cells * fCharWidthPixels); };
  auto rows = [this](int cells) { return RoundPixels(cells * fCharHeightPixels); };
  int windowWidth = std::min(columns(width), workWidth);
  int windowHeight = std::min(rows(height + 10), workHeight);
  CreateNativeWindow(windowWidth, windowHeight, kWindowStyleTitled | kWindowStyleClosable | kWindowStyleResizable,
                     false, nullptr);
  // The window measured its own character cell: sizes follow it.
  int cellWidth = std::min(columns(width), workWidth);
  int cellHeight = std::min(rows(height + 10), workHeight);
  if (cellWidth != windowWidth || cellHeight != windowHeight) ResizeWindow(cellWidth, cellHeight, false);
  nMinWidth = std::min(workWidth, columns(minWidth));
  nMinHeight = std::min(workHeight, rows(minHeight + 10));
  strName.Assign(name ? name : "");
  SetName(strName.c_str());
  pResizeWindow = GetViewLWindow(hView);
  if (pResizeWindow) {
    SetResizableHandler(this);
    SetMinimumSize(nMinWidth, nMinHeight);
  }
  // A window with a saved place opens there; one opened for the first time
  // opens centred on the window it belongs to.
  const bool placed = (ProfileValueExists(strName.c_str(), "X") && ProfileValueExists(strName.c_str(), "Y")) ||
                      ProfileValueExists(strName.c_str(), "Maximized");
  RestoreWindowPlacement(strName.c_str(), cellWidth, cellHeight, nMinWidth, nMinHeight, false);
  LKeyHandler::Attach(this, hView);
  // Mouse handlers attached to the window's view later take their events
  // from an event monitor, before the controls get them.
  SetFrameWindowMark(hView, true);
  LWindow* owner = parentView ? GetViewLWindow(parentView) : nullptr;
  if (owner) owner = owner->GetTopLevelWindow();
  // Quit passes only through frame windows to the main window: over a
  // dialog (Split from a transaction being entered) the key closes nothing.
  bQuitPasses = owner && (dynamic_cast<LFrameWindow*>(owner) || dynamic_cast<LMainWindow*>(owner));
  RunModal(GetViewWindow(parentView), placed || !parentView ? kPlacementNone : kPlacementCenterOnParent);
  // Posted, so that whatever opened this window finishes first.
  if (bQuitAsked) {
    bQuitAsked = false;
    owner->PostCommand(kCmdQuit);
  }
}

void LFrameWindow::OnCommand(int command, int extraDetail) {
  if (command == kCmdFrameClose) {
    EndDialog(kCmdCancel);
    return;
  }
  if (command == kCmdQuit) {
    if (!bQuitPasses) return;
    // Closes as the close box does (the window may ask, and may stay).
    OnCommand(kCmdCancel, 0);
    bQuitAsked = !bInModalLoop;
    return;
  }
  // The help and support commands come with the product services; the
  // window's own handler takes the rest.
  LDialog::OnCommand(command, extraDetail);
}

void LFrameWindow::SaveWindowPlacement(const char* sectionName) {
  if (!hView || !sectionName || !*sectionName) return;
  LWindow::SaveWindowPlacement(sectionName);
}

void LFrameWindow::OnResize(int width, int height) { Relayout(width, height); }

void LFrameWindow::OnDestroy() {
  LKeyHandler::Detach();
  SetResizableHandler(nullptr);
  SaveWindowPlacement(strName.c_str());
}

void LFrameWindow::PositionToolBar(LWindow* window, const ToolBarItem* table, int itemCount,
                                   const LKeyToCommandMap* keys, uint64_t keyCount) {
  LNativeWindow native = window ? window->hWindow : nullptr;
  if (!native) {
    CreateWithHelp(window, table, itemCount, keys, keyCount);
    return;
  }
  // The client area stays where and as large as it is: the content gives
  // the toolbar its room.
  const LPointRect client = GetNativeWindowClientFrame(native);
  CreateWithHelp(window, table, itemCount, keys, keyCount);
  PlaceNativeWindow(native, client);
}

void LFrameWindow::Create(LWindow* window, const ToolBarItem* table, int itemCount, const LKeyToCommandMap* keys,
                          uint64_t keyCount) {
  PositionToolBar(window, table, itemCount, keys, keyCount);
}

void LFrameWindow::Relayout(int width, int height) {
  int x = 0, y = 0, w = width, h = height;
  GetClientRect(&x, &y, &w, &h);
  OnLayout(x, y, w, h);
}

void LFrameWindow::GetClientRect(int* x, int* y, int* width, int* height) {
  int top = GetToolbarHeight(hView);
  *x = 0;
  *y = top;
  // Client heights count from the top of the toolbar: the area below it is
  // that much shorter.
  *height = std::max(0, *height - top);
  PositionStatusBarControl(this, 0, top, *width, height);
}
