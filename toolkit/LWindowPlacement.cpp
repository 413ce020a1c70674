// Window position and size in global pixels, and the saving and restoring of
// a window's placement in the preferences ("X", "Y", "Width", "Height",
// "Maximized" in a section named after the window).
#include <algorithm>

#include "foundation/LPreferences.h"
#include "toolkit/LScreenGeometry.h"
#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaToolkitServices.h"
#include "toolkit/cocoa/LCocoaViewServices.h"

void GetScreenWorkArea(LNativeView view, LPixelRect* rect) {
  if (rect) *rect = ScreenWorkArea(GetScreenList(), GetScreenIndexOfView(view));
}

void LWindow::GetWindowPosition(int* x, int* y) {
  if (!bTopLevel) {
    GetViewScreenPosition(hView, x, y);
    return;
  }
  LPixelRect r;
  if (hWindow)
    r = ScreenRectToPixelRect(GetScreenList(), GetScreenIndexOfView(hView), GetNativeWindowFrame(hWindow));
  if (x) *x = r.left;
  if (y) *y = r.top;
}

void LWindow::MoveWindow(int x, int y, int width, int height, bool keepOnScreen) {
  if (!hWindow) return;
  nPlacement = kPlacementExplicit;
  LScreenList screens = GetScreenList();
  int screen = -1;
  LPointRect frame = PixelRectToScreenRect(screens, {x, y, x + width, y + height}, &screen);
  if (frame.IsEmpty()) return;
  if (keepOnScreen && screen >= 0) {
    const LPointRect& area = screens[static_cast<size_t>(screen)].frame;
    if (!area.Contains(frame)) {
      frame.width = std::min(frame.width, area.width);
      frame.height = std::min(frame.height, area.height);
      frame.x = std::clamp(frame.x, area.x, area.x + area.width - frame.width);
      frame.y = std::clamp(frame.y, area.y, area.y + area.height - frame.height);
    }
  }
  SetNativeWindowFrame(hWindow, frame);
}

void LWindow::SetMinimumSize(int width, int height) {
  double s = GetBackingScaleFactor();
  SetNativeWindowMinimumSize(hWindow, width / s, height / s);
}

void LWindow::SaveWindowPlacement(const char* sectionName) {
  if (!hView || !sectionName) return;
  LWindow* owner = GetViewWindow(hView);
  bool maximized = owner && IsNativeWindowZoomable(owner->hWindow) && IsNativeWindowZoomed(owner->hWindow);
  int x = 0, y = 0, width = 0, height = 0;
  GetWindowPosition(&x, &y);
  GetWindowSize(&width, &height);
  if (ViewHasSubviewWithTag(hView, kIdStatusBar))
    height = GetToolbarHeight(hView) + height - static_cast<int>(30 * GetBackingScaleFactor());
  // Each key stands on its own: one that cannot be written leaves the
  // others as they are saved.
  SetProfileString(sectionName, "Maximized", maximized ? "1" : "0");
  SetProfileInt(sectionName, "X", x);
  SetProfileInt(sectionName, "Y", y);
  SetProfileInt(sectionName, "Width", width);
  SetProfileInt(sectionName, "Height", height);
}

void LWindow::RestoreWindowPlacement(const char* sectionName, int defaultWidth, int defaultHeight, int minWidth,
                                     int minHeight, bool maximizedDefault) {
  if (!IsLive() || !sectionName) return;
  char maximized[kShortTextSize];
  GetCurrentUserProfileString(sectionName, "Maximized", "", maximized);
  if (maximized[0] ? maximized[0] != '0' : maximizedDefault) {
    if (!IsNativeWindowZoomed(hWindow)) ZoomNativeWindow(hWindow);
    return;
  }
  LSavedPlacement saved;
  saved.hasX = saved.hasY = saved.hasWidth = saved.hasHeight = true;
  saved.x = GetProfileInt(sectionName, "X", 200);
  saved.y = GetProfileInt(sectionName, "Y", 200);
  saved.width = GetProfileInt(sectionName, "Width", defaultWidth);
  saved.height = GetProfileInt(sectionName, "Height", defaultHeight);
  // The saved rectangle goes back onto the screen that holds most of it;
  // one on no screen any more comes back on the window's own screen.
  LScreenList screens = GetScreenList();
  int screen = ScreenForPlacement(screens, saved, defaultWidth, defaultHeight, GetScreenIndexOfView(hView));
  LPixelRect r = FitPlacementToWorkArea(ScreenWorkArea(screens, screen), saved, defaultWidth, defaultHeight,
                                        minWidth, minHeight);
  MoveWindow(r.left, r.top, r.Width(), r.Height(), false);
  if (bShown && IsVisible()) Show(true);
}

LScreenPoint LWindow::ClientPointToScreen(int x, int y) {
  double s = GetBackingScaleFactor();
  if (bTopLevel && hWindow) return MapWindowClientPointToScreen(hWindow, x / s, y / s);
  return MapViewPointToScreen(hView, x / s, y / s);
}

void LWindow::ClientToScreenPixels(LNativeView view, LPixelPoint* point) {
  if (!point || !view || !IsLive()) return;
  double s = GetBackingScaleFactor();
  LScreenPoint p = MapViewPointToScreen(view, point->x / s, point->y / s);
  LPixelRect r = ScreenRectToPixelRect(GetScreenList(), -1, {p.x, p.y, 0, 0});
  point->x = r.left;
  point->y = r.top;
}

void LWindow::GetViewScreenPosition(LNativeView view, int* x, int* y) {
  // The window view's coordinates start under the toolbar here, so the
  // corner goes to the desktop without the toolbar's client offset.
  LPixelPoint p;
  if (view && hView) {
    double s = GetBackingScaleFactor();
    LScreenPoint corner = MapViewPointToView(view, hView, 0, 0);
    p = {RoundPixels(corner.x * s), RoundPixels(corner.y * s)};
    ClientToScreenPixels(hView, &p);
  }
  if (x) *x = p.x;
  if (y) *y = p.y;
}
