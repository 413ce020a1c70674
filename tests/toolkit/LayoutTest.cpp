// The layout engine on a window that records where its controls go: levels
// from widths, weight sharing, spans, alignment, row and column tables,
// alternatives, column thresholds and the standard button row.
#include <gtest/gtest.h>

#include <map>

#include "toolkit/LLayout.h"

namespace pwtest {
namespace {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};

// A window with an 8 x 17 pixel character cell that keeps every move and
// every show.
struct FakeWindow {
  float fCharWidthPixels = 8;
  float fCharHeightPixels = 17;
  std::map<int, Rect> moved;
  std::map<int, bool> shown;
  void MoveControl(int id, int x, int y, int w, int h) { moved[id] = {x, y, w, h}; }
  void ShowControl(int id, bool show) { shown[id] = show; }
  bool IsControlVisible(int id) { return shown.count(id) ? shown[id] : true; }
};

using Table = LGUILayoutTableTemplate<FakeWindow>;
using Root = LGUILayoutRootTableTemplate<FakeWindow>;
using Alternative = LGUILayoutAlternativeTemplate<FakeWindow>;

TEST(Layout, LevelFollowsTheWidthInCharacters) {
  FakeWindow window;
  Root root(&window);
  root.responsiveMode = 1;
  struct Case {
    int width;
    double level;
  } cases[] = {{700, 1.0}, {240, 0.3},  {247, 0.3},   {248, 0.6},  {487, 0.6}, {488, 1.0},
               {807, 1.0}, {808, 1.25}, {1007, 1.25}, {1008, 1.5}, {4000, 1.5}};
  for (const Case& c : cases) EXPECT_EQ(root.GetLevelForWidth(&window, c.width), c.level) << c.width;
  root.responsiveMode = 0;
  EXPECT_EQ(root.GetLevelForWidth(&window, 240), 2.0);
  window.fCharWidthPixels = 0.4f;  // rounds to 0
  root.responsiveMode = 1;
  EXPECT_EQ(root.GetLevelForWidth(&window, 4000), 0.3);
}

TEST(Layout, ExtraWidthIsSharedByCumulativeWeights) {
  FakeWindow window;
  Root root(&window);
  root.NewRow();
  root.AddControl(1, 10, 20, 100, 0);
  root.AddControl(2, 10, 20, 0, 0);
  root.AddControl(3, 10, 20, 100, 0);
  root.EndBuild();
  root.Arrange(&window, 0, 0, 30 + 51, 20);
  EXPECT_EQ(root.minWidth, 30);
  EXPECT_EQ(window.moved[1], (Rect{0, 0, 35, 20}));   // 25 more
  EXPECT_EQ(window.moved[2], (Rect{35, 0, 10, 20}));  // fixed
  EXPECT_EQ(window.moved[3], (Rect{45, 0, 36, 20}));  // 26 more: the remainder
}

TEST(Layout, SpanningCellWidensOnlyItsLastColumn) {
  FakeWindow window;
  Root root(&window);
  root.NewRow();
  root.AddControl(1, 30, 10, 0, 0);
  root.AddControl(2, 40, 10, 0, 0);
  root.NewRow();
  root.AddControl(3, 100, 10, 0, 0)->colSpan = 2;
  root.EndBuild();
  root.Measure(2.0);
  EXPECT_EQ(root.ColumnPositions(), (std::vector<int>{0, 30, 100}));
  EXPECT_EQ(root.RowPositions(), (std::vector<int>{0, 10, 20}));
  EXPECT_EQ(root.minWidth, 100);
  EXPECT_EQ(root.minHeight, 20);
}

TEST(Layout, StretchingCellFillsItsSlotAndFixedCellIsCentred) {
  FakeWindow window;
  Root root(&window);
  root.AddControlRow(1, 100, 20, 100, 0);                // unlimited maximum width
  root.AddControlRow(2, 40, 20, 100, 0)->maxWidth = 50;  // stretches to 50, centred
  root.Arrange(&window, 5, 7, 300, 60);
  EXPECT_EQ(window.moved[1], (Rect{5, 7, 300, 20}));
  EXPECT_EQ(window.moved[2], (Rect{5 + 125, 27, 50, 20}));

  // A fixed cell makes its column fixed: the others are aligned in it.
  FakeWindow fixedWindow;
  Root fixed(&fixedWindow);
  fixed.AddControlRow(1, 100, 20, 100, 0);
  fixed.AddControlRow(2, 40, 20, 0, 0);
  fixed.AddControlRow(3, 40, 20, 0, 0)->hAlign = 2;
  fixed.Arrange(&fixedWindow, 5, 7, 300, 60);
  EXPECT_EQ(fixedWindow.moved[1], (Rect{5, 7, 100, 20}));
  EXPECT_EQ(fixedWindow.moved[2], (Rect{5 + 30, 27, 40, 20}));
  EXPECT_EQ(fixedWindow.moved[3], (Rect{5 + 60, 47, 40, 20}));
}

TEST(Layout, RowTableKeepsOneRowAndColumnTableOneRowPerCell) {
  FakeWindow window;
  Root root(&window);
  Table* row = root.AddRowTable();
  row->AddControl(1, 10, 10, 0, 0);
  row->NewRow();
  row->AddControl(2, 10, 10, 0, 0);
  row->FinishRow();
  row->AddControl(3, 10, 10, 0, 0);
  root.NewRow();
  Table* column = root.AddColumnTable();
  column->AddControl(4, 10, 10, 0, 0);
  column->AddControl(5, 10, 10, 0, 0);
  root.EndBuild();
  root.Measure(2.0);
  EXPECT_EQ(row->rowCount, 1);
  EXPECT_EQ(row->colCount, 3);
  EXPECT_EQ(column->rowCount, 2);
  EXPECT_EQ(column->colCount, 1);
  EXPECT_EQ(root.minWidth, 30);
  EXPECT_EQ(root.minHeight, 30);
}

TEST(Layout, EmptyTableMeasuresToNothing) {
  FakeWindow window;
  Root root(&window);
  root.Arrange(&window, 0, 0, 100, 100);
  EXPECT_EQ(root.minWidth, 0);
  EXPECT_EQ(root.minHeight, 0);
  EXPECT_TRUE(window.moved.empty());
}

// An alternative whose primary arrangement is 800 pixels wide: a 700-pixel
// window (level 1.0) does not hold it and falls to the narrow one.
TEST(Layout, NarrowWindowFallsToTheNarrowArrangement) {
  FakeWindow window;
  Root root(&window);
  root.responsiveMode = 1;
  root.NewRow();
  Alternative* alternative = root.AddAlternative(0.6);
  auto primary = std::make_unique<LGUILayoutRowTableTemplate<FakeWindow>>(&window);
  primary->AddControl(1, 800, 20, 0, 0);
  auto narrow = std::make_unique<LGUILayoutColumnTableTemplate<FakeWindow>>(&window);
  narrow->AddControl(1, 300, 20, 0, 0);
  alternative->SetPrimary(std::move(primary));
  alternative->SetNarrow(std::move(narrow));
  // A second arrangement is refused.
  alternative->SetNarrow(std::make_unique<LGUILayoutSpaceTemplate<FakeWindow>>(1, 1, 0, 0));
  root.EndBuild();

  root.Arrange(&window, 0, 0, 1100, 40);  // level 1.5
  EXPECT_FALSE(alternative->useNarrow);
  EXPECT_EQ(window.moved[1].w, 800);
  root.Arrange(&window, 0, 0, 700, 40);
  EXPECT_TRUE(alternative->useNarrow);
  EXPECT_EQ(window.moved[1].w, 300);
  std::vector<int> ids;
  root.CollectControlIds(ids);
  EXPECT_EQ(ids, (std::vector<int>{1, 1}));
}

TEST(Layout, ColumnBelowItsThresholdIsHidden) {
  FakeWindow window;
  Root root(&window);
  root.responsiveMode = 1;
  root.NewRow();
  root.AddControl(1, 100, 20, 0, 0);
  root.AddControl(2, 100, 20, 0, 0);
  root.EndBuild();
  root.Measure(2.0);
  root.columns[1].hasThreshold = true;
  root.columns[1].threshold = 1.0;
  root.Arrange(&window, 0, 0, 1000, 20);  // level 1.25
  EXPECT_TRUE(window.shown[2]);
  root.Arrange(&window, 0, 0, 400, 20);  // level 0.6
  EXPECT_FALSE(window.shown[2]);
  EXPECT_EQ(root.minWidth, 100);
}

TEST(Layout, CloneCopiesTheTree) {
  FakeWindow window;
  Root root(&window);
  root.AddControlRow(7, 50, 20, 0, 0);
  root.AddSpacerRow();
  auto copy = root.Clone();
  EXPECT_NE(copy->FindCell(7), nullptr);
  EXPECT_NE(copy->FindCell(7), root.FindCell(7));
  copy->Measure(2.0);
  EXPECT_EQ(copy->minHeight, 20 + 10);  // spacer row: round(0.59 x 17)
}

// The standard button row with OK and Cancel of the default width: 96
// pixels each (12 characters), 21 high, 10 apart, 16-pixel side margins.
TEST(Layout, DialogButtonRowAtFullAndNarrowWidths) {
  FakeWindow window;
  Root root(&window);
  root.responsiveMode = 1;
  root.AddControlRow(1, 200, 21, 100, 0);
  root.AddDialogButtons(true, true, false, 0, -1, -1, -1);
  root.Measure(2.0);
  EXPECT_EQ(root.minWidth, 480);  // 60 character widths, margins included

  root.Arrange(&window, 0, 0, 700, 21 + 16 + 21 + 16);
  EXPECT_EQ(window.moved[kLayoutIdOK], (Rect{700 - 16 - 96, 21 + 16, 96, 21}));
  EXPECT_EQ(window.moved[kLayoutIdCancel], (Rect{700 - 16 - 96 - 10 - 96, 21 + 16, 96, 21}));

  // 240 pixels: level 0.3, the narrow row (gap, Cancel, gap, OK) starts at
  // the left margin.
  root.Arrange(&window, 0, 0, 240, 100);
  EXPECT_EQ(window.moved[kLayoutIdCancel].x, 16 + 10);
  EXPECT_EQ(window.moved[kLayoutIdOK].x, 16 + 10 + 96 + 10);
}

TEST(Layout, DialogButtonRowWithHelpAndAnExtraButton) {
  FakeWindow window;
  Root root(&window);
  root.AddDialogButtons(true, true, true, 42, 80, 90, 100);
  root.Arrange(&window, 0, 0, 800, 60);
  // Help at the left margin, a square of the button height.
  EXPECT_EQ(window.moved[kLayoutIdHelp], (Rect{16, 16, 21, 21}));
  EXPECT_EQ(window.moved[kLayoutIdOK], (Rect{800 - 16 - 80, 16, 80, 21}));
  EXPECT_EQ(window.moved[kLayoutIdCancel].x, 800 - 16 - 80 - 10 - 90);
  EXPECT_EQ(window.moved[42].x, 800 - 16 - 80 - 10 - 90 - 10 - 100);
  root.Measure(2.0);
  EXPECT_EQ(root.minWidth, 480);
}

}  // namespace
}  // namespace pwtest
