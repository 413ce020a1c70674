// Key dialogs and resizable dialogs: the standard shortcuts, running a
// resizable dialog at its saved placement, its layout below the toolbar, and
// the tear-down through their parts.
#include "toolkit/LKeyDialog.h"

#include "foundation/LPreferences.h"

#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/cocoa/LMacWindowServices.h"

LKeyDialog::~LKeyDialog() {
  LKeyHandler::Detach();
  // The native window goes with its owner: it is never left open without one.
  if (IsLive()) Destroy();
}

bool LKeyDialog::OnKeyDown(const LKey& key) { return LWindow::TranslateAccelerator(this, key, nullptr, 0); }

void LKeyDialog::OnDestroy() { LKeyHandler::Detach(); }

LResizableDialog::~LResizableDialog() {
  if (hWindowManager) SetResizableHandler(nullptr);
}

int LResizableDialog::Run(LNativeView parentView, const char* name, int width, int height, int minWidth,
                          int minHeight) {
  if (IsLive()) {
    Show(true);
    return 0;
  }
  const int defaultWidth = RoundPixels(width * fCharWidthPixels);
  const int defaultHeight = RoundPixels(height * fCharHeightPixels);
  CreateNativeWindow(defaultWidth, defaultHeight, kWindowStyleTitled | kWindowStyleClosable | kWindowStyleResizable,
                     false, nullptr);
  // The window measured its own character cell: sizes follow it.
  const int cellWidth = RoundPixels(width * fCharWidthPixels);
  const int cellHeight = RoundPixels(height * fCharHeightPixels);
  if (cellWidth != defaultWidth || cellHeight != defaultHeight) ResizeWindow(cellWidth, cellHeight, false);
  LKeyHandler::Attach(this, hView);
  strPlacementName.Assign(name ? name : "");
  nMinWidth = RoundPixels(fCharWidthPixels * minWidth);
  nMinHeight = RoundPixels(fCharHeightPixels * minHeight);
  if (hView) {
    pResizeWindow = GetViewLWindow(hView);
    if (pResizeWindow) {
      SetResizableHandler(this);
      SetMinimumSize(nMinWidth, nMinHeight);
    }
  }
  RestoreWindowPlacement(strPlacementName.c_str(), cellWidth, cellHeight, nMinWidth, nMinHeight, false);
  // A dialog that has a saved placement opens where it was left; only the
  // first one is centred on the window it belongs to.
  bool placed = name && *name && (ProfileValueExists(name, "X") || ProfileValueExists(name, "Maximized"));
  return RunModal(GetViewWindow(parentView), placed ? kPlacementNone : kPlacementCenterOnParent) ? 1 : 0;
}

void LResizableDialog::Close() { EndDialog(bCreateAsPanel ? kCmdOK : kCmdCancel); }

void LResizableDialog::OnResize(int width, int height) {
  int top = GetToolbarHeight(hView);
  int remaining = height - top;
  PositionStatusBarControl(this, 0, top, width, &remaining);
  OnLayout(0, top, width, remaining);
}

void LResizableDialog::OnDestroy() {
  LKeyDialog::OnDestroy();
  SetResizableHandler(nullptr);
  if (!strPlacementName.IsEmpty()) SaveWindowPlacement(strPlacementName.c_str());
}

void PositionStatusBarControl(LWindow* window, int x, int y, int width, int* height) {
  PositionBottomControl(window, kIdStatusBar, x, y, width, height);
}

void PositionBottomControl(LWindow* window, int id, int x, int y, int width, int* height) {
  if (!window || !height) return;
  LNativeView bar = FindControlById(window->hView, id);
  if (!bar || IsViewHidden(bar)) return;
  int barWidth = 0, barHeight = 0;
  GetViewSize(bar, &barWidth, &barHeight);
  int pixels = RoundPixels(barHeight * window->GetBackingScaleFactor());
  if (pixels > *height) pixels = *height;
  window->MoveControl(id, x, y + *height - pixels, width, pixels);
  *height -= pixels;
}
