// Window and control geometry in pixels: backing scale, client and window
// sizes, centring, resizing, and control frames. A pixel is a device pixel: a
// point (the native side's device-independent pixel) times the backing scale.
#include <algorithm>

#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaChoiceServices.h"
#include "toolkit/cocoa/LCocoaTabServices.h"
#include "toolkit/cocoa/LCocoaToolkitServices.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/cocoa/LCommandRouting.h"
#include "toolkit/cocoa/LMacWindowServices.h"

double GetBackingScaleFactor(LNativeView view) { return GetViewBackingScale(view); }

double LWindow::GetBackingScaleFactor() { return GetViewBackingScale(hView); }

int GetToolbarHeight(LNativeView view) { return GetContentViewToolbarHeight(view); }

int GetTitleBarHeight(LNativeView view) {
  LWindow* owner = GetViewWindow(view);
  // Zero is returned unless the view has an owner with a native window, and that owner is either
  // top-level or has no scroll view.
  if (!owner || !(owner->bTopLevel || !owner->pScrollView) || !owner->hWindow) return 0;
  return GetNativeWindowTitleBarHeight(owner->hWindow);
}

// The size of the window's view in pixels, rounded; 0 x 0 without a view.
static void ViewPixelSize(LWindow* window, int* width, int* height) {
  *width = *height = 0;
  if (!window->hView) return;
  double s = window->GetBackingScaleFactor();
  // Width and height hold points after this call and are turned into pixels in place by the two
  // lines that follow.
  GetViewSize(window->hView, width, height);
  *width = RoundPixels(*width * s);
  *height = RoundPixels(*height * s);
}

void LWindow::GetClientSize(int* width, int* height) {
  int w = 0, h = 0;
  ViewPixelSize(this, &w, &h);
  // The toolbar is counted as part of a top-level window's client area: a view of 600 pixels under
  // a toolbar of 40 gives 640. SetControlFrame and GetControlRect use the same origin, so the
  // three must change together.
  if (bTopLevel) h += GetToolbarHeight(hView);
  if (width) *width = w;
  if (height) *height = h;
}

void LWindow::GetWindowSize(int* width, int* height) {
  double s = GetBackingScaleFactor();
  int w = 0, h = 0;
  // A top-level window reports its native frame, rounded. Any other window reports its view, with
  // fractions cut off. With neither a window nor a view the size is 0 x 0.
  if (bTopLevel && hWindow) {
    GetNativeWindowFrameSize(hWindow, &w, &h);
    w = RoundPixels(w * s);
    h = RoundPixels(h * s);
  } else if (hView) {
    GetViewSize(hView, &w, &h);
    w = static_cast<int>(w * s);
    h = static_cast<int>(h * s);
  }
  if (width) *width = w;
  if (height) *height = h;
}

// The last parameter is unused. The size is passed on without division by the backing scale, and
// nothing happens without a native window.
void LWindow::ResizeWindow(int width, int height, bool) {
  if (hWindow) ResizeNativeWindow(hWindow, hWindowManager, width, height);
}

void LWindow::CenterOnScreen() {
  if (!hWindow) return;
  // The chosen placement is recorded as well as carried out. CenterOnParent records its own kind,
  // or this one when it falls back.
  nPlacement = kPlacementCenterOnScreen;
  CenterNativeWindowOnScreen(hWindow);
}

void LWindow::CenterOnParent() {
  if (!hWindow) return;
  // The parent is not stored in the window; it is the native window that holds the command target
  // view.
  LNativeView target = FindCommandTargetView(hView);
  LNativeWindow parent = GetNativeWindowOfView(target);
  // Centring on a parent makes sense only when it is another window and visible. Otherwise the
  // screen is used.
  if (!parent || parent == hWindow || !IsNativeWindowVisible(parent)) {
    CenterOnScreen();
    return;
  }
  // A miniaturized parent is brought back first, before this window is centred on it.
  if (IsNativeWindowMiniaturized(parent)) BringWindowOfViewToFront(target);
  nPlacement = kPlacementCenterOnParent;
  CenterNativeWindowOnWindow(hWindow, parent);
}

void LWindow::SetControlFrame(LNativeView view, int x, int y, int width, int height) {
  if (!view) return;
  // Callers count y from the top of the toolbar, but the view starts below it. The toolbar height
  // is in pixels, so it comes off before the division: y 100 with a toolbar of 80 at scale 2 gives
  // 20 pixels, or 10 points.
  if (bTopLevel) y -= GetToolbarHeight(hView);
  double s = GetBackingScaleFactor();
  SetViewFrame(view, x / s, y / s, width / s, height / s);
  RedrawView(view);
}

// Takes the rectangle in pixels, corrects it for the kind of control, and leaves the toolbar
// offset and the conversion to points to SetControlFrame. The corrections work in pixels too, so
// they have to come before that call.
void LWindow::MoveControl(int id, int x, int y, int width, int height) {
  LNativeView control = FindControlById(hView, id);
  if (!control) return;
  double s = GetBackingScaleFactor();
  // Widen the frame by the bezel a button draws inside it, so that controls
  // of different kinds at the same rectangle look aligned.
  int pw = 0, ph = 0;
  if (GetButtonViewBezelPadding(control, &pw, &ph)) {
    width += static_cast<int>(s * pw);
    height += static_cast<int>(s * ph);
    // The halving is done on integers before scaling. A padding of 12 at scale 2 widens by 24 and
    // shifts by 12. With an odd padding of 5 the width grows by 10 but the shift is 4, so the odd
    // point falls on the right.
    x -= static_cast<int>(s * (pw / 2));
    y -= static_cast<int>(s * (ph / 2));
  }
  // Combo boxes, pull-down lists, level sliders and scroll bars have their
  // own margins.
  AdjustChoiceControlFrame(control, s, fCharHeightPixels, &x, &y, &width, &height);
  // A tab view draws its tabs and pages inside margins of its own.
  AdjustTabViewFrame(control, s, &x, &y, &width, &height);
  SetControlFrame(control, x, y, width, height);
}

void LWindow::GetClientSizeAboveStatusBar(int* width, int* height) {
  int w = 0, h = 0;
  ViewPixelSize(this, &w, &h);
  // A status bar takes 30 points off the height. The toolbar is not added here, so for a top-level
  // window this differs from GetClientSize by the toolbar as well.
  if (hView && ViewHasSubviewWithTag(hView, kIdStatusBar)) h -= static_cast<int>(30 * GetBackingScaleFactor());
  if (width) *width = w;
  if (height) *height = h;
}

void LWindow::SetWindowSize(int width, int height) {
  if (bTopLevel) {
    ResizeWindow(width, height, false);
    return;
  }
  if (!hView) return;
  double s = GetBackingScaleFactor();
  LPointRect frame = GetViewFrame(hView);
  // A window that is not top-level is just a view in another one: its origin is kept and only the
  // size is converted from pixels to points.
  SetViewFrame(hView, frame.x, frame.y, width / s, height / s);
  RedrawView(hView);
}

void LWindow::GetControlRect(int id, int* x, int* y, int* width, int* height) {
  int rx = 0, ry = 0, rw = 0, rh = 0;
  LNativeView control = FindControlById(hView, id);
  if (control) {
    double s = GetBackingScaleFactor();
    // The control's corner is mapped into the window's view, because its own frame is relative to
    // its direct parent, which need not be that view.
    LScreenPoint corner = MapViewPointToView(control, hView, 0, 0);
    LPointRect frame = GetViewFrame(control);
    rx = RoundPixels(corner.x * s);
    // Adding the toolbar height reverses the subtraction in SetControlFrame. The rectangle is the
    // actual frame, so any widening by MoveControl is still in it.
    ry = RoundPixels(corner.y * s) + (bTopLevel ? GetToolbarHeight(hView) : 0);
    rw = static_cast<int>(frame.width * s);
    rh = static_cast<int>(frame.height * s);
  }
  if (x) *x = rx;
  if (y) *y = ry;
  if (width) *width = rw;
  if (height) *height = rh;
}

void LWindow::SetControlHeight(int id, int height) {
  LNativeView control = FindControlById(hView, id);
  if (!control) return;
  LPointRect frame = GetViewFrame(control);
  // Only the height is converted, because the other values were just read in points. No bezel or
  // margin correction is applied, unlike in MoveControl.
  SetViewFrame(control, frame.x, frame.y, frame.width, height / GetBackingScaleFactor());
  RedrawView(control);
}

void LWindow::GetCommandLinkIdealSize(int id, int* width, int* height) {
  double w = 0, h = 0, s = GetBackingScaleFactor();
  // The result decides the output: when the id names no command link, both sizes are 0.
  bool isLink = GetCommandLinkViewIdealSize(FindControlById(hView, id), &w, &h);
  if (width) *width = isLink ? static_cast<int>(w * s) : 0;
  if (height) *height = isLink ? static_cast<int>(h * s) : 0;
}
