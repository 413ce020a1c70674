// Global pixel coordinates and window placement on made-up screen sets: one
// screen, two side by side, one above and one below the first with other
// scales, and a screen removed or made smaller since a placement was saved.
#include <gtest/gtest.h>

#include "toolkit/LScreenGeometry.h"

namespace pwtest {
namespace {

// Builds a made-up screen from a frame in points and a scale in pixels per point. The menu bar
// takes height from the top of the work area only: Screen(0, 0, 1440, 900, 1, 25) gets a work area
// that starts at y 25 and is 875 high.
LScreenInfo Screen(double x, double y, double w, double h, double scale, double menuBar = 0) {
  return {{x, y, w, h}, {x, y + menuBar, w, h - menuBar}, scale};
}

TEST(ScreenGeometry, SecondScreenRightOfTheFirstCountsInItsOwnPixels) {
  LScreenList screens = {Screen(0, 0, 1440, 900, 1), Screen(1440, 0, 1280, 800, 2)};
  // The second screen begins at pixel 1440, the first one's width at scale 1, and only the offset
  // inside it doubles: 100 points in gives 1440 + 200, and 50 down gives 100.
  LPixelRect r = ScreenRectToPixelRect(screens, -1, {1440 + 100, 50, 300, 200});
  EXPECT_EQ(r, (LPixelRect{1440 + 200, 100, 1440 + 200 + 600, 100 + 400}));
  int screen = -1;
  LPointRect back = PixelRectToScreenRect(screens, r, &screen);
  EXPECT_EQ(screen, 1);
  EXPECT_DOUBLE_EQ(back.x, 1540);
  EXPECT_DOUBLE_EQ(back.y, 50);
  EXPECT_DOUBLE_EQ(back.width, 300);
}

TEST(ScreenGeometry, ScreenBelowStartsAtTheFirstScreensPixelHeight) {
  LScreenList screens = {Screen(0, 0, 1440, 900, 2), Screen(0, 900, 1920, 1080, 1)};
  // The 900 points of the first screen make 1800 pixels at its scale 2, so the second screen's top
  // lies at 1800 although its own scale is 1.
  LPixelRect top = ScreenRectToPixelRect(screens, 1, {0, 900, 10, 10});
  EXPECT_EQ(top.top, 1800);
  int screen = -1;
  PixelRectToScreenRect(screens, {0, 1800 + 20, 100, 1800 + 120}, &screen);
  EXPECT_EQ(screen, 1);
}

TEST(ScreenGeometry, ScreenAboveWithAnotherScaleRoundTrips) {
  LScreenList screens = {Screen(0, 0, 1920, 1080, 1), Screen(200, -900, 1440, 900, 2)};
  LPointRect window{300, -800, 400, 300};
  LPixelRect r = ScreenRectToPixelRect(screens, -1, window);
  // The upper screen's pixel origin is (400, -1800), its point origin (200, -900) times its own
  // scale 2. The window lies 100 points right of and below that corner, which adds 200 pixels each
  // way.
  EXPECT_EQ(r, (LPixelRect{600, -1600, 600 + 800, -1600 + 600}));
  int screen = -1;
  LPointRect back = PixelRectToScreenRect(screens, r, &screen);
  EXPECT_EQ(screen, 1);
  EXPECT_DOUBLE_EQ(back.x, window.x);
  EXPECT_DOUBLE_EQ(back.y, window.y);
  EXPECT_DOUBLE_EQ(back.height, window.height);
}

TEST(ScreenGeometry, StraddlingRectangleGoesToTheScreenWithTheLargerPart) {
  LScreenList screens = {Screen(0, 0, 1000, 800, 1), Screen(1000, 0, 1000, 800, 1)};
  int screen = -1;
  PixelRectToScreenRect(screens, {900, 100, 1300, 300}, &screen);  // 100 left, 300 right
  EXPECT_EQ(screen, 1);
  PixelRectToScreenRect(screens, {600, 100, 1100, 300}, &screen);  // 400 left, 100 right
  EXPECT_EQ(screen, 0);
  // With no screens both calls yield an empty rectangle, even when screen 0 is asked for.
  EXPECT_EQ(ScreenRectToPixelRect({}, -1, {1, 2, 3, 4}), LPixelRect{});
  EXPECT_EQ(ScreenWorkArea({}, 0), LPixelRect{});
}

// Sets all four flags with the values, so that a saved 0 counts as a position. The table's first
// row takes a bare LSavedPlacement to get the defaults.
LSavedPlacement Saved(int x, int y, int w, int h) {
  LSavedPlacement saved;
  saved.hasX = saved.hasY = saved.hasWidth = saved.hasHeight = true;
  saved.x = x;
  saved.y = y;
  saved.width = w;
  saved.height = h;
  return saved;
}

// Where a placement comes back: the work area of the chosen screen.
LPixelRect Restore(const LScreenList& screens, const LSavedPlacement& saved, int minWidth, int minHeight) {
  int screen = ScreenForPlacement(screens, saved, 640, 480, 0);
  return FitPlacementToWorkArea(ScreenWorkArea(screens, screen), saved, 640, 480, minWidth, minHeight);
}

TEST(ScreenGeometry, PlacementRestoreTable) {
  LScreenList one = {Screen(0, 0, 1440, 900, 1, 25)};
  LScreenList two = {Screen(0, 0, 1440, 900, 1, 25), Screen(1440, 0, 1280, 800, 2)};
  LScreenList smaller = {Screen(0, 0, 1024, 600, 1, 25)};
  struct Case {
    const char* what;
    const LScreenList* screens;
    LSavedPlacement saved;
    int minWidth, minHeight;
    // Edges in global pixels, not a size. A window that fits is moved, not cut: 1200 + 800 = 2000
    // passes 1440, so its left edge goes to 640. One that is too large is cut: 1400 x 850 becomes
    // 1024 x 575.
    LPixelRect expected;
  } cases[] = {
      {"nothing saved: default size at (200, 200)", &one, LSavedPlacement{}, 300, 200, {200, 200, 840, 680}},
      {"width below the minimum", &one, Saved(100, 100, 50, 400), 300, 200, {100, 100, 400, 500}},
      {"left of and above the work area", &one, Saved(-500, -40, 800, 600), 300, 200, {0, 25, 800, 625}},
      {"past the right edge", &one, Saved(1200, 100, 800, 600), 300, 200, {640, 100, 1440, 700}},
      {"larger than the screen", &one, Saved(0, 0, 3000, 2000), 300, 200, {0, 25, 1440, 900}},
      {"on the second screen, still there",
       &two,
       Saved(1440 + 400, 100, 800, 600),
       300,
       200,
       {1440 + 400, 100, 1440 + 1200, 700}},
      {"on a screen that is gone", &one, Saved(1440 + 400, 100, 800, 600), 300, 200, {640, 100, 1440, 700}},
      {"resolution lowered", &smaller, Saved(300, 200, 1400, 850), 300, 200, {0, 25, 1024, 600}},
  };
  for (const Case& c : cases) {
    LPixelRect r = Restore(*c.screens, c.saved, c.minWidth, c.minHeight);
    EXPECT_EQ(r, c.expected) << c.what << ": got " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

// Whatever was saved, the window comes back whole inside a work area.
TEST(ScreenGeometry, RestoredPlacementIsAlwaysOnAVisibleScreen) {
  // In pixels the work areas are 1280 x 775 and, above that, 2880 x 1800. Both can hold the 300 x
  // 200 minimum, so a whole fit is possible for every saved value.
  LScreenList screens = {Screen(0, 0, 1280, 800, 1, 25), Screen(0, -900, 1440, 900, 2)};
  const int values[] = {-100000, -3000, -1, 0, 500, 1279, 5000, 100000};
  for (int x : values)
    for (int y : values)
      for (int size : {50, 700, 4000}) {
        LPixelRect r = Restore(screens, Saved(x, y, size, size), 300, 200);
        bool inside = false;
        for (int i = 0; i < 2; ++i) {
          LPixelRect area = ScreenWorkArea(screens, i);
          // All four edges must lie in the same work area; a window spread over both screens
          // fails.
          inside |= r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
        }
        EXPECT_TRUE(inside) << x << "," << y << " " << size;
      }
}

// A window opens over the window it belongs to: centred on it, below its
// menu bar and toolbar when the work area has room for it there, whole in
// the work area; larger than the work area it gets the work area's size.
TEST(ScreenGeometry, PlaceOverOwnerTable) {
  const LPixelRect area{0, 0, 1280, 720};
  struct Case {
    const char* what;
    LPixelRect owner;
    // A y in the same coordinates as the owner's edges. The rows without bars pass -1000000, too
    // far up to push the window down.
    int barsBottom;
    int width, height;
    LPixelRect expected;
  };
  // For the owner low on the screen, centring gives a top of 700 - 150 = 550, the bars push it to
  // 560, and the bottom at 860 then passes 720, so the top ends at 420. In the last row (101 - 50)
  // / 2 = 25.5 becomes 26.
  const Case cases[] = {
      {"centred, the bars far above", {0, 0, 1280, 720}, 80, 400, 200, {440, 260, 840, 460}},
      {"a tall window moved below the bars", {0, 0, 1280, 720}, 80, 500, 600, {390, 80, 890, 680}},
      {"no room below the bars: as low as it fits", {0, 0, 1280, 720}, 80, 500, 700, {390, 20, 890, 720}},
      {"an owner off the left edge", {-600, 100, 200, 500}, 150, 400, 200, {0, 200, 400, 400}},
      {"an owner low on the screen", {300, 500, 900, 900}, 560, 400, 300, {400, 420, 800, 720}},
      {"an owner without bars", {300, 300, 500, 400}, -1000000, 400, 300, {200, 200, 600, 500}},
      {"larger than the work area", {0, 0, 1280, 720}, 80, 1400, 800, {0, 0, 1280, 720}},
      {"the odd pixel of the centre", {0, 0, 101, 101}, -1000000, 50, 50, {26, 26, 76, 76}},
  };
  for (const Case& c : cases) {
    const LPixelRect r = PlaceOverOwner(c.owner, c.barsBottom, c.width, c.height, area);
    EXPECT_EQ(r, c.expected) << c.what << ": got " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

}  // namespace
}  // namespace pwtest
