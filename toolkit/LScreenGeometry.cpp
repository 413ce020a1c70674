// Screens and global pixel coordinates: the pure mapping functions and the
// fitting of saved window placements.
#include "toolkit/LScreenGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

// The size is scaled on its own and added to the truncated left and top, so a rectangle keeps its
// pixel size wherever it lies. At scale 1.5, x 3 and width 3 give left 4 and right 4 + 4 = 8,
// where scaling the far edge 6 would give 9.
LPixelRect ToPixels(double x, double y, double width, double height, double scale) {
  LPixelRect r;
  r.left = static_cast<int>(x * scale);
  r.top = static_cast<int>(y * scale);
  r.right = r.left + static_cast<int>(width * scale);
  r.bottom = r.top + static_cast<int>(height * scale);
  return r;
}

// How a screen other than the first one lies: right of it, below it, or
// elsewhere (counted through the first screen's origin).
enum class Side { kRight, kBelow, kOther };
// The list must not be empty, since the first screen is read before anything is checked. The right
// is tested before below, so a screen past both edges of the first one counts as right of it; both
// mapping directions rely on this same answer.
Side SideOf(const LScreenList& screens, size_t index) {
  const LPointRect& first = screens[0].frame;
  const LPointRect& f = screens[index].frame;
  if (index == 0) return Side::kOther;
  if (f.x >= first.x + first.width) return Side::kRight;
  if (f.y >= first.y + first.height) return Side::kBelow;
  return Side::kOther;
}

// The inverse mapping of one screen.
LPointRect FromPixels(const LScreenList& screens, size_t index, const LPixelRect& rect) {
  const LScreenInfo& first = screens[0];
  const double s = screens[index].scale;
  double x = rect.left, y = rect.top;
  const double w = rect.Width() / s, h = rect.Height() / s;
  switch (SideOf(screens, index)) {
    // The first screen's pixel width is taken off before dividing, because only the rest is in
    // this screen's pixels. With a first screen 1000 points wide at scale 2 and this one at scale
    // 1, pixel 2100 becomes 1000 + (2100 - 2000) / 1 = 1100.
    case Side::kRight:
      return {first.frame.x + first.frame.width + (x - first.frame.width * first.scale) / s, first.frame.y + y / s, w,
              h};
    case Side::kBelow:
      return {first.frame.x + x / s, first.frame.y + first.frame.height + (y - first.frame.height * first.scale) / s, w,
              h};
    case Side::kOther:
      break;
  }
  // Aligned inward to whole pixels of that screen.
  double left = std::ceil(x) / s, top = std::ceil(y) / s;
  return {first.frame.x + left, first.frame.y + top, std::floor(w * s) / s, std::floor(h * s) / s};
}

}  // namespace

double LPointRect::SharedArea(const LPointRect& r) const {
  // On each axis the overlap is the nearer far edge less the farther near edge: 0 to 100 and 80 to
  // 200 share 100 - 80 = 20. Both must be positive, as two negative gaps would multiply to a
  // positive area.
  double w = std::min(x + width, r.x + r.width) - std::max(x, r.x);
  double h = std::min(y + height, r.y + r.height) - std::max(y, r.y);
  return w > 0 && h > 0 ? w * h : 0;
}

LPixelRect ScreenRectToPixelRect(const LScreenList& screens, int screen, const LPointRect& rect) {
  if (screens.empty()) return {};
  size_t index = 0;
  if (screen >= 0 && static_cast<size_t>(screen) < screens.size()) {
    index = static_cast<size_t>(screen);
  } else {
    // ContainsPoint leaves out the right and bottom edges, so an origin on the border of two
    // adjoining screens belongs to the right or lower one. When no screen holds it, index stays 0.
    for (size_t i = 0; i < screens.size(); ++i)
      if (screens[i].frame.ContainsPoint(rect.x, rect.y)) {
        index = i;
        break;
      }
  }
  const LScreenInfo& first = screens[0];
  const double s = screens[index].scale;
  LPixelRect r;
  switch (SideOf(screens, index)) {
    case Side::kRight:
      r = ToPixels(rect.x - first.frame.x - first.frame.width, rect.y - first.frame.y, rect.width, rect.height, s);
      // The offset is in the first screen's pixels while the rectangle is in its own screen's.
      // Adding it to both edges keeps the width: 100 to 400 behind a first screen of 2000 pixels
      // becomes 2100 to 2400.
      r.left += static_cast<int>(first.frame.width * first.scale);
      r.right += static_cast<int>(first.frame.width * first.scale);
      return r;
    case Side::kBelow:
      r = ToPixels(rect.x - first.frame.x, rect.y - first.frame.y - first.frame.height, rect.width, rect.height, s);
      r.top += static_cast<int>(first.frame.height * first.scale);
      r.bottom += static_cast<int>(first.frame.height * first.scale);
      return r;
    case Side::kOther:
      break;
  }
  return ToPixels(rect.x - first.frame.x, rect.y - first.frame.y, rect.width, rect.height, s);
}

LPointRect PixelRectToScreenRect(const LScreenList& screens, const LPixelRect& rect, int* screen) {
  if (screen) *screen = -1;
  if (screens.empty()) return {};
  const LScreenInfo& first = screens[0];
  LPointRect onFirst{first.frame.x + rect.left / first.scale, first.frame.y + rect.top / first.scale,
                     rect.Width() / first.scale, rect.Height() / first.scale};
  if (screen) *screen = 0;
  // With a single screen the result stands even when it lies partly or wholly outside.
  if (screens.size() == 1 || first.frame.Contains(onFirst)) return onFirst;
  std::vector<LPointRect> results(screens.size());
  results[0] = onFirst;
  for (size_t i = 1; i < screens.size(); ++i) {
    // The same pixels give different points under each screen's scale, so every candidate is kept
    // for the comparison of areas below.
    results[i] = FromPixels(screens, i, rect);
    if (screens[i].frame.Contains(results[i])) {
      if (screen) *screen = static_cast<int>(i);
      return results[i];
    }
  }
  size_t best = 0;
  double bestArea = 0;
  for (size_t i = 0; i < screens.size(); ++i) {
    double area = screens[i].frame.SharedArea(results[i]);
    // The strict comparison gives ties to the lower index and leaves screen 0 when nothing
    // overlaps.
    if (area > bestArea) {
      best = i;
      bestArea = area;
    }
  }
  if (screen) *screen = static_cast<int>(best);
  return results[best];
}

LPixelRect ScreenWorkArea(const LScreenList& screens, int screen) {
  if (screens.empty()) return {};
  size_t index = screen >= 0 && static_cast<size_t>(screen) < screens.size() ? static_cast<size_t>(screen) : 0;
  // A valid index is passed on, so the conversion does not search for a screen by the frame's
  // origin.
  return ScreenRectToPixelRect(screens, static_cast<int>(index), screens[index].visibleFrame);
}

LPixelRect FitPlacementToWorkArea(const LPixelRect& area, const LSavedPlacement& saved, int defaultWidth,
                                  int defaultHeight, int minWidth, int minHeight) {
  const int w = area.Width(), h = area.Height();
  auto fitSize = [](int value, int minimum, int limit) {
    // The work area wins over the minimum: a minimum of 400 in an area of 300 becomes 300.
    minimum = std::min(minimum, limit);
    return value <= minimum ? minimum : std::min(value, limit);
  };
  int width = fitSize(saved.hasWidth ? saved.width : defaultWidth, minWidth, w);
  int height = fitSize(saved.hasHeight ? saved.height : defaultHeight, minHeight, h);
  auto fitPosition = [](int value, int low, int high, int size) {
    // The far limit depends on the fitted size, so sizes come first: 1900 with high 1920 and size
    // 400 becomes 1520.
    return value <= low ? low : std::max(low, std::min(value, high - size));
  };
  // The default 200 is a global coordinate, not an offset into the area; in an area that starts at
  // 2000 it ends up at 2000.
  int x = fitPosition(saved.hasX ? saved.x : 200, area.left, area.right, width);
  int y = fitPosition(saved.hasY ? saved.y : 200, area.top, area.bottom, height);
  return {x, y, x + width, y + height};
}

LPixelRect PlaceOverOwner(const LPixelRect& owner, int barsBottom, int width, int height, const LPixelRect& workArea) {
  // Cutting the size first guarantees that the clamps at the end have room for the whole window.
  width = std::min(width, workArea.Width());
  height = std::min(height, workArea.Height());
  // Halves rounded to the nearest pixel, as the desktop centres windows.
  int x = owner.left + static_cast<int>(std::lround((owner.Width() - width) / 2.0));
  int y = owner.top + static_cast<int>(std::lround((owner.Height() - height) / 2.0));
  // Below the bars, or as far down as the work area lets it.
  if (y < barsBottom) y = std::min(barsBottom, workArea.bottom - height);
  // These clamps come last, so the work area overrules both the centring and the bars.
  x = std::max(workArea.left, std::min(x, workArea.right - width));
  y = std::max(workArea.top, std::min(y, workArea.bottom - height));
  return {x, y, x + width, y + height};
}

int ScreenForPlacement(const LScreenList& screens, const LSavedPlacement& saved, int defaultWidth, int defaultHeight,
                       int fallback) {
  // The defaults have to match those of FitPlacementToWorkArea, or the screen would be chosen for
  // another rectangle than the one placed.
  LPointRect wanted{saved.hasX ? saved.x : 200.0, saved.hasY ? saved.y : 200.0,
                    static_cast<double>(saved.hasWidth ? saved.width : defaultWidth),
                    static_cast<double>(saved.hasHeight ? saved.height : defaultHeight)};
  int best = fallback;
  double bestArea = 0;
  for (size_t i = 0; i < screens.size(); ++i) {
    LPixelRect a = ScreenWorkArea(screens, static_cast<int>(i));
    LPointRect area{static_cast<double>(a.left), static_cast<double>(a.top), static_cast<double>(a.Width()),
                    static_cast<double>(a.Height())};
    double shared = area.SharedArea(wanted);
    // Merely touching an area shares 0 and does not count, so a saved size of zero leaves the
    // fallback, as does an empty screen list.
    if (shared > bestArea) {
      best = static_cast<int>(i);
      bestArea = shared;
    }
  }
  return best;
}
