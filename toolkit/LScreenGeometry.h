// Screens and global pixel coordinates. The screen list is plain data (the
// native side fills it from the system's screens, tests make their own), and
// the mapping between points and global pixels, and the fitting of a saved
// window placement into the screens, are pure functions over it.
//
// Points are the desktop's device-independent coordinates (origin at the
// top-left, y downwards). Global pixels: origin at the top-left corner of the
// first screen, each screen in its own backing pixels, screens right of the
// first one placed after its pixel width and screens below it after its
// pixel height.
#pragma once
#include <vector>

// A rectangle in points.
struct LPointRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool Contains(const LPointRect& r) const {
    return r.x >= x && r.y >= y && r.x + r.width <= x + width && r.y + r.height <= y + height;
  }
  bool ContainsPoint(double px, double py) const { return px >= x && py >= y && px < x + width && py < y + height; }
  // The area shared with another rectangle (0 when apart).
  double SharedArea(const LPointRect& r) const;
  bool IsEmpty() const { return width <= 0 || height <= 0; }
};

// An integer rectangle {left, top, right, bottom}.
struct LPixelRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const LPixelRect&) const = default;
};

// A point in points, and one in pixels.
struct LScreenPoint {
  double x = 0;
  double y = 0;
};
struct LPixelPoint {
  int x = 0;
  int y = 0;
  bool operator==(const LPixelPoint&) const = default;
};

// One screen.
struct LScreenInfo {
  LPointRect frame;         // the whole screen, in points
  LPointRect visibleFrame;  // without panels and docks, in points
  double scale = 1;         // backing scale, at least 1
};
using LScreenList = std::vector<LScreenInfo>;

// The rectangle (points) in global pixels. screen: the index of the screen
// to convert by, or -1 for the one that holds the rectangle's origin (else
// the first).
LPixelRect ScreenRectToPixelRect(const LScreenList& screens, int screen, const LPointRect& rect);
// The rectangle (global pixels) in points, by the screen that holds it (else
// the one sharing the largest part with it, else the first); its index goes
// to *screen when given (-1 without screens).
LPointRect PixelRectToScreenRect(const LScreenList& screens, const LPixelRect& rect, int* screen);
// The visible frame of a screen in global pixels; all zero without screens.
LPixelRect ScreenWorkArea(const LScreenList& screens, int screen);

// A saved window placement; a field is used only when it was stored.
struct LSavedPlacement {
  bool hasX = false, hasY = false, hasWidth = false, hasHeight = false;
  int x = 0, y = 0, width = 0, height = 0;
};
// Fits a saved placement into a work area (global pixels): the size
// defaults to the given one, is raised to the minimum and limited to the
// work area; the position defaults to (200, 200) and is pulled inside.
LPixelRect FitPlacementToWorkArea(const LPixelRect& workArea, const LSavedPlacement& saved, int defaultWidth,
                                  int defaultHeight, int minWidth, int minHeight);
// Where a window (its frame width x height) opens over the window it
// belongs to, all in one coordinate system: centred on the owner's frame;
// moved down to the owner's bars' bottom edge (barsBottom: the title, menu
// and tool bars end there), or as far down towards it as the work area has
// room for the whole window; then pulled whole into the work area. A window larger
// than the work area gets the work area's size (a window that can be
// resized takes it; one that cannot keeps its own size with its top-left
// corner in the work area).
LPixelRect PlaceOverOwner(const LPixelRect& owner, int barsBottom, int width, int height, const LPixelRect& workArea);
// The screen whose work area holds the largest part of the saved rectangle;
// fallback (the window's own screen) when it lies on none of them, for
// example because its screen has gone or its resolution was lowered.
int ScreenForPlacement(const LScreenList& screens, const LSavedPlacement& saved, int defaultWidth, int defaultHeight,
                       int fallback);
