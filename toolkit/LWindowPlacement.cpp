// Window position and size in global pixels, and the saving and restoring of
// a window's placement in the preferences ("X", "Y", "Width", "Height",
// "Maximized" in a section named after the window). The preferences keep the
// placement in points, the pixels of scale 1, so that a window saved at one
// scale opens at the same size on the screen at another.
#include <algorithm>
#include <cmath>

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
  if (hWindow) r = ScreenRectToPixelRect(GetScreenList(), GetScreenIndexOfView(hView), GetNativeWindowFrame(hWindow));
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

void LWindow::GetClientPosition(int* x, int* y) {
  if (!bTopLevel || !hWindow) {
    GetWindowPosition(x, y);
    return;
  }
  const LPixelRect r =
      ScreenRectToPixelRect(GetScreenList(), GetScreenIndexOfView(hView), GetNativeWindowClientFrame(hWindow));
  if (x) *x = r.left;
  if (y) *y = r.top;
}

void LWindow::GetPlacementInsets(int* width, int* height) {
  if (width) *width = 0;
  if (height) *height = 0;
}

void LWindow::SaveWindowPlacement(const char* sectionName) {
  if (!hView || !sectionName) return;
  LWindow* owner = GetViewWindow(hView);
  bool maximized = owner && IsNativeWindowZoomable(owner->hWindow) && IsNativeWindowZoomed(owner->hWindow);
  int x = 0, y = 0, width = 0, height = 0, insetWidth = 0, insetHeight = 0;
  GetClientPosition(&x, &y);
  if (bTopLevel && hWindow) {
    // The window's client area as the restore places it, whatever its bars
    // above the view are at this moment (a menu bar already taken down).
    const LPixelRect r =
        ScreenRectToPixelRect(GetScreenList(), GetScreenIndexOfView(hView), GetNativeWindowClientFrame(hWindow));
    width = r.right - r.left;
    height = r.bottom - r.top;
  } else {
    GetClientSize(&width, &height);
  }
  GetPlacementInsets(&insetWidth, &insetHeight);
  const double s = GetBackingScaleFactor();
  auto points = [s](int pixels) { return static_cast<int>(std::lround(pixels / s)); };
  // Each key stands on its own: one that cannot be written leaves the
  // others as they are saved.
  SetProfileString(sectionName, "Maximized", maximized ? "1" : "0");
  SetProfileInt(sectionName, "X", points(x));
  SetProfileInt(sectionName, "Y", points(y));
  SetProfileInt(sectionName, "Width", points(width - insetWidth));
  SetProfileInt(sectionName, "Height", points(height - insetHeight));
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
  // The fitting works on the whole frame: the saved size, the insets it
  // leaves out, and the window manager's frame around the client area.
  const double s = GetBackingScaleFactor();
  const LFrameMargins margins = GetNativeWindowFrameMargins(hWindow);
  const int frameWidth = RoundPixels((margins.left + margins.right) * s);
  const int frameHeight = RoundPixels((margins.top + margins.bottom) * s);
  int insetWidth = 0, insetHeight = 0;
  GetPlacementInsets(&insetWidth, &insetHeight);
  const int extraWidth = frameWidth + insetWidth, extraHeight = frameHeight + insetHeight;
  LSavedPlacement saved;
  saved.hasX = saved.hasY = saved.hasWidth = saved.hasHeight = true;
  // The frame's corner, from the client area's.
  const int frameLeft = RoundPixels(margins.left * s), frameTop = RoundPixels(margins.top * s);
  // A saved value in points, in pixels at this scale; the fallback is in pixels.
  auto pixels = [&](const char* key, int fallback) {
    return ProfileValueExists(sectionName, key) ? static_cast<int>(std::lround(GetProfileInt(sectionName, key, 0) * s))
                                                : fallback;
  };
  saved.x = pixels("X", 200 + frameLeft) - frameLeft;
  saved.y = pixels("Y", 200 + frameTop) - frameTop;
  saved.width = pixels("Width", defaultWidth) + extraWidth;
  saved.height = pixels("Height", defaultHeight) + extraHeight;
  // The saved rectangle goes back onto the screen that holds most of it;
  // one on no screen any more comes back on the window's own screen.
  LScreenList screens = GetScreenList();
  int screen = ScreenForPlacement(screens, saved, defaultWidth + extraWidth, defaultHeight + extraHeight,
                                  GetScreenIndexOfView(hView));
  LPixelRect r = FitPlacementToWorkArea(ScreenWorkArea(screens, screen), saved, defaultWidth + extraWidth,
                                        defaultHeight + extraHeight, minWidth + frameWidth, minHeight + frameHeight);
  nPlacement = kPlacementExplicit;
  LPointRect client = PixelRectToScreenRect(screens, r, nullptr);
  if (client.IsEmpty()) return;
  // The client area is the frame less the window manager's part.
  client.x += margins.left;
  client.y += margins.top;
  client.width -= margins.left + margins.right;
  client.height -= margins.top + margins.bottom;
  PlaceNativeWindow(hWindow, client);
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
