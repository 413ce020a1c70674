// The list view and its API: natural order, queued reloads, selection kept across reloads and deletions, batch
// deletion through the selected-rows iterator, stable sorting in either
// direction, check boxes, reading an open editor, width rules, click
// commands, the background colour, a list over a cell source, and screenshots of a list with check boxes and
// of an empty one.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/LPreferences.h"
#include "tests/support/GuiTest.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/LListView.h"
#include "toolkit/views/LCocoaListView.h"
#include "toolkit/views/LPaintContext.h"

namespace pwtest {
namespace {

constexpr int kList = 40;
constexpr int kCmdSelection = 71;
constexpr int kCmdCheck = 72;
constexpr int kCmdClick = 73;
constexpr int kCmdDoubleClick = 74;

const LVColDynamicGlobal kColumns[] = {
    {"Date", 12, 0, false}, {"Payee", 28, 0, true}, {"Amount", 14, 1, false}, {nullptr, 0, 0, false}};

struct ListFixture {
  std::unique_ptr<LogDialog> w = MakeShownWindow(static_cast<int>(640 * Scale()), static_cast<int>(330 * Scale()));
  LCocoaListViewImpl* view = nullptr;

  explicit ListFixture(bool sortable = true, bool editable = false, bool checkboxes = false) {
    LListFlags flags;
    flags.bytes[0] = sortable;
    flags.bytes[3] = editable;
    double s = Scale();
    view = dynamic_cast<LCocoaListViewImpl*>(w->AddListView(kList, &flags, static_cast<int>(20 * s),
                                                            static_cast<int>(15 * s), static_cast<int>(600 * s),
                                                            static_cast<int>(300 * s)));
    w->SetListColumns(kList, kColumns);
    if (checkboxes) w->AddListCheckBoxColumn(kList);
    w->SetListSelectionCommand(kList, kCmdSelection);
    w->SetListCheckCommand(kList, kCmdCheck);
  }
  LCocoaListViewManager* m() { return view->manager(); }
  std::string Text(int row, int column) {
    char buffer[kShortTextSize];
    return w->GetListItemText(kList, row, column, buffer) ? buffer : "<none>";
  }
  std::vector<std::string> Column(int column) {
    std::vector<std::string> out;
    for (int r = 0; r < w->GetListRowCount(kList); ++r) out.push_back(Text(r, column));
    return out;
  }
  void Select(std::vector<int> rows) { m()->selectRows(rows, false); }
  std::vector<int> Selected() { return m()->selectedRows(); }
};

int Sign(int v) { return (v > 0) - (v < 0); }

TEST(ListNatural, CompareNaturalOrdersDigitRunsByValueOfAnyLength) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"item2", "item10", -1},
      {"file9", "file10", -1},
      {"Abc", "abc", 0},
      {"B", "a", 1},
      {"07", "7", 1},  // both runs end their texts: more zeros is greater
      {"x01", "x1", 1},
      {"7a", "07a", 0},  // the walk goes on after equal runs
      {"01x", "1x", 0},
      {"", "", 0},
      {"", "a", -1},
      {"a", "", 1},
      // Beyond 32 and 64 bits: card and account numbers.
      {"4111111111111111", "4111111111111112", -1},
      {"2147483648", "2147483647", 1},
      {"acct 12345678901234567890", "acct 12345678901234567891", -1},
      {"acct 99999999999999999999", "acct 100000000000000000000", -1},
      {"00000000000000000000009", "10", -1},
      {"card 18446744073709551616 x", "card 18446744073709551615 x", 1},
      // Bytes beyond ASCII compare as signed bytes, after a shared beginning too.
      {"Zo\xC3\xAB 2", "Zo\xC3\xAB 10", -1},
      {"Caf\xC3\xA9", "Cafe", -1},
      {"gas station 9", "Gas Station 10", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(CompareNatural(c.a, c.b)), c.sign) << c.a << " vs " << c.b;
    EXPECT_EQ(Sign(CompareNatural(c.b, c.a)), -c.sign) << c.b << " vs " << c.a;
  }
}

TEST(ListView, RowsAddedInOneTurnCostOneReload) {
  ListFixture f;
  ProcessEvents();
  int before = f.m()->nReloads;
  for (int i = 0; i < 10; ++i) EXPECT_EQ(f.w->AddListRow(kList, "d", std::to_string(i).c_str(), "1", nullptr), i);
  EXPECT_EQ(f.m()->nReloads, before);
  EXPECT_EQ(f.w->GetListRowCount(kList), 10);  // the model answers at once
  EXPECT_EQ(f.Text(9, 1), "9");
  ProcessEvents();
  EXPECT_EQ(f.m()->nReloads, before + 1);
  EXPECT_EQ(f.view->model()->rowCount(QModelIndex()), 10);
  // A flush with nothing queued does nothing; without the flag it reloads.
  f.m()->ReloadAndRestoreSelectionsNow(true);
  EXPECT_EQ(f.m()->nReloads, before + 1);
  f.m()->ReloadAndRestoreSelectionsNow(false);
  EXPECT_EQ(f.m()->nReloads, before + 2);
}

// A sort that leaves every row in its place does not lay the view out
// again (a list filled in order, such as a long register by date); one
// that moves rows does, and the view shows the new order.
TEST(ListView, ASortThatMovesNoRowCostsNoReload) {
  ListFixture f;
  for (int i = 0; i < 10; ++i) f.w->AddListRow(kList, std::to_string(10 + i).c_str(), "Payee", "1", nullptr);
  ProcessEvents();
  const int before = f.m()->nReloads;
  f.m()->sortRowsUsingColumn(0, true);
  EXPECT_EQ(f.m()->nReloads, before);
  EXPECT_EQ(f.Text(0, 0), "10");
  f.m()->sortRowsUsingColumn(0, false);
  EXPECT_EQ(f.m()->nReloads, before + 1);
  EXPECT_EQ(f.Text(0, 0), "19");
  EXPECT_EQ(f.view->model()->index(0, 0).data().toString().toStdString(), "19");
}

// Counts the paints a widget receives.
struct PaintCount : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// A list filled, its boxes checked and scrolled to its last row in one
// turn is drawn once, with every box as set and the last row in view; its
// header is not touched for a title that stays the same.
TEST(ListView, AFillIsDrawnOnceWithItsBoxesAndItsEnd) {
  ListFixture f(true, false, true);
  ProcessEvents();
  QSignalSpy titles(f.view->model(), &QAbstractItemModel::headerDataChanged);
  f.w->SetListColumnTitle(kList, 1, "Payee");
  f.w->SetListColumnTitle(kList, 1, "Payee");
  EXPECT_EQ(titles.count(), 0);
  f.w->SetListColumnTitle(kList, 1, "Payer");
  EXPECT_EQ(titles.count(), 1);

  PaintCount count;
  f.view->viewport()->installEventFilter(&count);
  const int reloads = f.m()->nReloads;
  int last = -1;
  for (int i = 0; i < 300; ++i) {
    last = f.w->AddListRow(kList, "d", std::to_string(i).c_str(), "1", nullptr);
    if (i % 3 == 0) f.w->SetListRowChecked(kList, last, true);
  }
  EXPECT_EQ(f.m()->nReloads, reloads);  // checking a box queues no reload of its own
  LListViewSorter sorter;
  sorter.Attach(f.w.get(), kList);
  sorter.SortByColumnAscending(0, true);  // as a register sorts its rows by date
  f.w->EnsureListRowVisible(kList, last);
  // The reload and the repaint are posted events; no timer runs here.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(count.paints, 1);
  for (int i = 0; i < 300; ++i) EXPECT_EQ(f.w->IsListRowChecked(kList, i), i % 3 == 0) << i;
  const QModelIndex end = f.view->model()->index(last, 0);
  EXPECT_TRUE(f.view->viewport()->rect().intersects(f.view->visualRect(end)));
  f.view->viewport()->removeEventFilter(&count);
}

// An empty list filled with more rows than it shows (as a report's list
// when its figures come) is drawn once: the rows' height taken from the
// first row and the columns shared again for the scroll bar that came are
// drawn with that paint, not a turn of the event loop after it.
TEST(ListView, AFirstFillIsDrawnOnceWithTheScrollBarItBrings) {
  ListFixture f;
  ProcessEvents();
  ASSERT_FALSE(f.view->verticalScrollBar()->isVisible());
  PaintCount count;
  f.view->viewport()->installEventFilter(&count);
  for (int i = 0; i < 60; ++i) f.w->AddListRow(kList, "d", std::to_string(i).c_str(), "1", nullptr);
  ProcessEvents();
  f.view->viewport()->removeEventFilter(&count);
  EXPECT_TRUE(f.view->verticalScrollBar()->isVisible());
  EXPECT_EQ(count.paints, 1);
}

// The area of a widget that its paints covered.
struct PaintedArea : QObject {
  QRegion area;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) area += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

// A list taking or losing the focus, or its window the key (a register
// when a dialog over it closes), draws again only its selected rows and
// its current row, which show the focus; the other rows stay as drawn.
TEST(ListView, AChangeOfFocusDrawsOnlyTheRowsThatShowIt) {
  ListFixture f;
  for (int i = 0; i < 30; ++i) f.w->AddListRow(kList, "d", std::to_string(i).c_str(), "1", nullptr);
  f.Select({2, 3});
  ProcessEvents();
  const int width = f.view->viewport()->width();
  const QRect selected(0, f.view->rowViewportPosition(2), width, 2 * f.view->QTableView::rowHeight(2));
  const QRect other(0, f.view->rowViewportPosition(8), width, f.view->QTableView::rowHeight(8));
  ASSERT_TRUE(f.view->viewport()->rect().contains(other));
  const QEvent::Type changes[] = {QEvent::FocusIn, QEvent::FocusOut, QEvent::WindowActivate, QEvent::WindowDeactivate};
  for (const QEvent::Type type : changes) {
    PaintedArea painted;
    f.view->viewport()->installEventFilter(&painted);
    if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
      QFocusEvent change(type, Qt::ActiveWindowFocusReason);
      QCoreApplication::sendEvent(f.view, &change);
    } else {
      QEvent change(type);
      QCoreApplication::sendEvent(f.view->viewport(), &change);
    }
    ProcessEvents();
    f.view->viewport()->removeEventFilter(&painted);
    EXPECT_TRUE(painted.area.contains(selected)) << type;
    EXPECT_FALSE(painted.area.intersects(other)) << type;
  }
}

// Filling the list again with other rows draws the vertical scroll bar,
// whose range changed, but not the horizontal one, which did not change;
// both are drawn again when the list changes size.
TEST(ListView, AReloadDrawsOnlyTheScrollBarThatChanged) {
  ListFixture f;
  // Narrower than its columns: a horizontal bar.
  f.view->resize(160, f.view->height());
  auto fill = [&f](int rows) {
    f.w->DeleteAllListRows(kList);
    for (int i = 0; i < rows; ++i)
      f.w->AddListRow(kList, "2026-12-31", "payee", ("-1,234,567.8" + std::to_string(i)).c_str(), nullptr);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
  };
  fill(500);
  ProcessEvents();
  QScrollBar* across = f.view->horizontalScrollBar();
  QScrollBar* down = f.view->verticalScrollBar();
  ASSERT_TRUE(across->isVisible());
  ASSERT_TRUE(down->isVisible());
  PaintCount acrossPaints, downPaints;
  across->installEventFilter(&acrossPaints);
  down->installEventFilter(&downPaints);
  fill(700);
  EXPECT_EQ(downPaints.paints, 1);
  EXPECT_EQ(acrossPaints.paints, 0);
  const int width = f.view->width();
  const int range = across->maximum();
  f.view->resize(width - 30, f.view->height());
  ProcessEvents();
  EXPECT_GT(across->maximum(), range);
  EXPECT_GE(acrossPaints.paints, 1);
  EXPECT_GE(downPaints.paints, 2);
  across->removeEventFilter(&acrossPaints);
  down->removeEventFilter(&downPaints);
}

// A list scrolled to its last row keeps that row whole in sight when it
// gets shorter, or narrower than its columns so that a horizontal bar
// comes (as a register at the start, whose bar comes once the window is
// laid out); a list scrolled elsewhere stays where it was.
TEST(ListView, AListAtItsLastRowKeepsItInSightWhenItShrinks) {
  const struct {
    const char* name;
    int narrower, shorter;  // pixels taken off
    bool atLastRow;         // scrolled to the last row, else to the first
  } kCases[] = {{"narrower than its columns", 450, 0, true},
                {"shorter", 0, 70, true},
                {"both", 450, 70, true},
                {"at the first row, shorter and narrower", 450, 70, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ListFixture f;
    for (int i = 0; i < 300; ++i) f.w->AddListRow(kList, "2026-12-31", "payee", std::to_string(i).c_str(), nullptr);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    ProcessEvents();
    ASSERT_FALSE(f.view->horizontalScrollBar()->isVisible());
    const int row = c.atLastRow ? 299 : 0;
    f.w->EnsureListRowVisible(kList, row);
    ProcessEvents();
    const QModelIndex shown = f.view->model()->index(row, 0);
    // The row lies whole between the viewport's top and bottom.
    auto whole = [&] {
      const QRect rect = f.view->visualRect(shown);
      return rect.top() >= 0 && rect.bottom() < f.view->viewport()->height();
    };
    ASSERT_TRUE(whole());
    const int top = f.view->visualRect(shown).top();
    f.view->resize(f.view->width() - static_cast<int>(c.narrower * Scale()),
                   f.view->height() - static_cast<int>(c.shorter * Scale()));
    ProcessEvents();
    EXPECT_EQ(f.view->horizontalScrollBar()->isVisible(), c.narrower > 0);
    EXPECT_TRUE(whole()) << f.view->visualRect(shown).bottom() << " " << f.view->viewport()->height();
    if (!c.atLastRow) {
      EXPECT_EQ(f.view->visualRect(shown).top(), top);
    }
  }
}

TEST(ListView, AddListRowTextsAndNeutralResults) {
  ListFixture f;
  EXPECT_EQ(f.w->AddListRow(kList, nullptr), -1);
  EXPECT_EQ(f.w->AddListRow(kList, "a", "b", "c", "extra", nullptr), 0);
  EXPECT_EQ(f.Column(0), std::vector<std::string>{"a"});
  EXPECT_EQ(f.Text(0, 2), "c");
  EXPECT_EQ(f.Text(0, 3), "<none>");
  EXPECT_EQ(f.w->AddListRow(99, "a", nullptr), -1);
  EXPECT_EQ(f.w->GetListRowCount(99), 0);
  EXPECT_EQ(f.w->FindListRow(kList, 0, "a", -1), 0);
  EXPECT_EQ(f.w->FindListRow(kList, 0, "a", -2), -1);
  EXPECT_EQ(f.w->FindListRowAfter(kList, "a", 0), -1);
  EXPECT_EQ(f.w->GetListFirstSelectedRow(kList), -1);
  // Every cell of a row carries the value of its first cell.
  int row = f.w->AddListRowWithData(kList, "keyed", -1, 42);
  f.w->SetListItemText(kList, row, 2, "9.99");
  EXPECT_EQ(f.m()->getItemData(row, 2), 42u);
}

// The list keeps its texts as UTF-8 and answers them as a QString made from
// the given bytes would: valid texts as given, invalid bytes as the
// replacement character, a leading byte-order mark as Qt reads it; the view
// is shown the same texts, and a search with the given bytes finds them.
TEST(ListView, TextsReadBackAsTheirQStringWouldHoldThem) {
  ListFixture f;
  const char* texts[] = {"Caf\xC3\xA9 \xE2\x82\xAC 12",
                         "bad \xFF\xFE byte",
                         "cut \xE2\x82",
                         "\xEF\xBB\xBF"
                         "marked",
                         "over\xC0\xAFlong",
                         "plain"};
  for (const char* text : texts) {
    const int row = f.w->AddListRow(kList, text, "x", nullptr);
    f.w->SetListItemText(kList, row, 2, text);
  }
  ProcessEvents();
  for (int r = 0; r < static_cast<int>(std::size(texts)); ++r) {
    const QString qt = QString::fromUtf8(texts[r]);
    EXPECT_EQ(f.Text(r, 0), qt.toUtf8().toStdString()) << r;
    EXPECT_EQ(f.Text(r, 2), qt.toUtf8().toStdString()) << r;
    EXPECT_EQ(f.view->model()->index(r, 0).data().toString(), qt) << r;
    EXPECT_EQ(f.w->FindListRow(kList, 0, texts[r], 0), r) << r;
  }
}

// A list over a cell source shows, reads back, sorts, finds and measures
// the model's texts without a copy of them, and shows a row the model
// changed once it is told; a cell the program sets keeps its own text.
TEST(ListView, AListOverACellSourceShowsTheModelsTexts) {
  struct Model : LListCellSource {
    std::vector<std::array<std::string, 3>> rows = {
        {"2026-01-03", "Grocer", "4.50"}, {"2026-01-01", "Rent", "900.00"}, {"2026-01-02", "Bakery", "2.10"}};
    const char* ListCellText(uint32_t addedRow, int column, size_t* length) override {
      const std::string& text = rows.at(addedRow).at(static_cast<size_t>(column));
      *length = text.size();
      return text.c_str();
    }
  } model;
  ListFixture f(true, false, true);
  f.w->SetListCellSource(kList, &model);
  EXPECT_EQ(f.w->AddListRows(kList, 3), 3);
  f.w->SetListRowChecked(kList, 1, true);
  ProcessEvents();
  EXPECT_EQ(f.m()->rows.TextBytes(), 0u);
  EXPECT_EQ(f.Column(1), (std::vector<std::string>{"Grocer", "Rent", "Bakery"}));
  EXPECT_EQ(f.view->model()->index(2, 2).data().toString(), "Bakery");  // column 0 is the box
  LListViewSorter sorter;
  sorter.Attach(f.w.get(), kList);
  sorter.SortByColumnAscending(0, true);
  EXPECT_EQ(f.Column(1), (std::vector<std::string>{"Rent", "Bakery", "Grocer"}));
  EXPECT_TRUE(f.w->IsListRowChecked(kList, 0));
  // Rows are known to the model by their place as added.
  EXPECT_EQ(f.w->GetListRowAddedPlace(kList, 0), 1);
  EXPECT_EQ(f.w->GetListRowOfAddedPlace(kList, 0), 2);
  EXPECT_EQ(f.w->GetListRowAddedPlace(kList, 3), -1);
  EXPECT_EQ(f.w->GetListRowOfAddedPlace(kList, 3), -1);
  EXPECT_EQ(f.w->FindListRow(kList, 1, "Grocer", 0), 2);
  // A long text widens its column once the row is shown again.
  const int narrow = f.m()->tableColumns[2].contentWidth;
  model.rows[2][1] = "A bakery with a very long name indeed, longer than any other";
  f.w->RefreshListRow(kList, 1);
  ProcessEvents();
  EXPECT_EQ(f.Text(1, 1), model.rows[2][1]);
  EXPECT_GT(f.m()->tableColumns[2].contentWidth, narrow);
  f.w->SetListItemText(kList, 0, 2, "own");
  EXPECT_EQ(f.Column(2), (std::vector<std::string>{"own", "2.10", "4.50"}));
  EXPECT_EQ(f.Column(1), (std::vector<std::string>{"Rent", model.rows[2][1], "Grocer"}));
}

// A large scattered selection is kept, row for row, across a sort that
// reverses the rows and a reload, and read back without the selection
// model's per-row test.
TEST(ListView, LargeSelectionIsKeptAcrossSortsAndReloads) {
  ListFixture f;
  LListViewSorter sorter;
  sorter.Attach(f.w.get(), kList);
  constexpr int kRows = 3000;
  for (int i = 0; i < kRows; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "%05d", i);
    f.w->AddListRow(kList, key, "p", "1", nullptr);
  }
  ProcessEvents();
  std::vector<int> rows;
  for (int r = 0; r < kRows; r += 7) rows.push_back(r);
  rows.push_back(1);  // next to row 0: a run of two rows
  f.Select(rows);
  auto selectedKeys = [&] {
    std::vector<std::string> keys;
    for (int r : f.Selected()) keys.push_back(f.Text(r, 0));
    std::sort(keys.begin(), keys.end());
    return keys;
  };
  const std::vector<std::string> before = selectedKeys();
  ASSERT_EQ(before.size(), rows.size());
  EXPECT_EQ(f.w->GetListSelectedCount(kList), static_cast<int>(rows.size()));
  sorter.SortByColumnAscending(0, false);
  EXPECT_EQ(f.Text(0, 0), "02999");
  EXPECT_EQ(selectedKeys(), before);
  EXPECT_EQ(f.Selected().front(), 3);  // 02996, the last row selected
  f.m()->reloadAndRestoreSelections();
  EXPECT_EQ(selectedKeys(), before);
  EXPECT_EQ(f.w->GetListFirstSelectedRow(kList), 3);
}

TEST(ListView, SelectionIsKeptAcrossReloadsDeletionsAndSorts) {
  ListFixture f;
  for (const char* d : {"5", "4", "3", "2", "1"}) f.w->AddListRow(kList, d, "p", "1", nullptr);
  ProcessEvents();
  f.Select({2, 4});
  ProcessEvents();
  f.w->log.clear();
  f.w->AddListRow(kList, "0", "p", "1", nullptr);
  ProcessEvents();
  EXPECT_EQ(f.Selected(), (std::vector<int>{2, 4}));
  f.m()->deleteRow(0);  // a row above the selection
  EXPECT_EQ(f.Selected(), (std::vector<int>{1, 3}));
  EXPECT_EQ(f.Text(1, 0), "3");
  f.w->SelectListRow(kList, 1);
  f.w->log.clear();
  f.w->SelectListRow(kList, 0);
  EXPECT_EQ(f.w->Commands(), std::vector<std::string>{std::to_string(kCmdSelection)});
  f.w->log.clear();
  f.Select({0, 3});  // rows "4" and "1"
  f.w->log.clear();
  LListViewSorter sorter;
  sorter.Attach(f.w.get(), kList);
  sorter.SortByColumnAscending(0, true);
  EXPECT_EQ(f.Column(0), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
  EXPECT_EQ(f.Selected(), (std::vector<int>{1, 4}));
  EXPECT_TRUE(f.w->Commands().empty());
}

// Rows with equal sort keys keep the order they were added in, in either
// direction, with and without the window's sorter; distinct keys follow the
// direction asked for.
TEST(ListView, SortIsStableAndAppliesTheDirectionOnce) {
  for (bool withSorter : {false, true}) {
    ListFixture f;
    LListViewSorter sorter;
    if (withSorter) sorter.Attach(f.w.get(), kList);
    const char* rows[][2] = {{"2026-01-02", "a"}, {"2026-01-01", "b"}, {"2026-01-02", "c"},
                             {"2026-01-01", "d"}, {"2026-01-10", "e"}, {"2026-01-02", "f"}};
    for (auto& r : rows) f.w->AddListRow(kList, r[0], r[1], nullptr);
    ProcessEvents();
    LCocoaListViewManager* m = f.m();
    if (!withSorter) {
      f.view->setSortableHeader(true);
      m->sortRowsUsingColumn(0, true);
    } else {
      sorter.SortByColumnAscending(0, true);
    }
    EXPECT_EQ(f.Column(1), (std::vector<std::string>{"b", "d", "a", "c", "f", "e"})) << withSorter;
    EXPECT_TRUE(m->isSortAscending());
    if (!withSorter)
      m->sortRowsUsingColumn(0, false);
    else
      sorter.SortByColumnAscending(0, false);
    EXPECT_EQ(f.Column(1), (std::vector<std::string>{"e", "a", "c", "f", "b", "d"})) << withSorter;
    EXPECT_FALSE(m->isSortAscending());
    EXPECT_EQ(m->getSortColumn(), 0);
    EXPECT_EQ(f.view->header()->sortIndicatorOrder(), Qt::DescendingOrder);
  }
}

TEST(ListView, SorterSeesTheRowValuesAndTheHeaderClickSorts) {
  ListFixture f;
  // A sorter that orders by the rows' values, descending when asked.
  struct ByValue : LListViewSorter {
    int Compare(const char*, const char*) override {
      int c = nData1 < nData2 ? -1 : nData1 > nData2 ? 1 : 0;
      return IsSortAscending() ? c : -c;
    }
  } sorter;
  sorter.Attach(f.w.get(), kList);
  f.w->AddListRowWithData(kList, "item 10", -1, 3);
  f.w->AddListRowWithData(kList, "item 9", -1, 1);
  f.w->AddListRowWithData(kList, "item 1", -1, 2);
  ProcessEvents();
  sorter.SortByColumnAscending(0, true);
  EXPECT_EQ(f.Column(0), (std::vector<std::string>{"item 9", "item 1", "item 10"}));
  // A click on the Payee header sorts by it, a second click reverses.
  QHeaderView* header = f.view->header();
  QPoint payee(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, payee);
  EXPECT_EQ(sorter.GetSortColumn(), 1);
  EXPECT_TRUE(sorter.IsSortAscending());
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, payee);
  EXPECT_FALSE(sorter.IsSortAscending());
  // Without a sortable header nothing is sorted.
  ListFixture plain(false);
  plain.w->AddListRow(kList, "b", nullptr);
  plain.w->AddListRow(kList, "a", nullptr);
  plain.m()->sortRowsUsingColumn(0, true);
  EXPECT_EQ(plain.Column(0), (std::vector<std::string>{"b", "a"}));
}

TEST(ListView, BatchDeleteThroughTheIteratorReportsTheSelectionOnce) {
  ListFixture f;
  for (const char* d : {"a", "b", "c", "d", "e"}) f.w->AddListRow(kList, d, nullptr);
  ProcessEvents();
  f.Select({1, 2, 4});
  ProcessEvents();
  f.w->log.clear();
  {
    LVSelectedRowsIterator it(f.w.get(), kList);
    ASSERT_TRUE(it.IsValid());
    EXPECT_EQ(it.GetRow(), 1);
    f.w->DeleteListRowAt(kList, &it);  // b
    EXPECT_EQ(it.GetRow(), 1);         // c, moved up
    it.DeleteRow();                    // c
    EXPECT_EQ(it.GetRow(), 2);         // e
    EXPECT_TRUE(f.w->Commands().empty());
  }
  EXPECT_EQ(f.Column(0), (std::vector<std::string>{"a", "d", "e"}));
  EXPECT_EQ(f.Selected(), std::vector<int>{2});
  EXPECT_EQ(f.w->Commands(), std::vector<std::string>{std::to_string(kCmdSelection)});
}

TEST(ListView, SelectedRowsIteratorSurvivesReloadsSortsAndDeletions) {
  ListFixture f;
  LListViewSorter sorter;
  sorter.Attach(f.w.get(), kList);
  for (const char* d : {"c", "a", "b", "d"}) f.w->AddListRow(kList, d, nullptr);
  ProcessEvents();
  f.Select({0, 3});  // c and d
  LVSelectedRowsIterator it(f.w.get(), kList);
  f.w->AddListRow(kList, "0", nullptr);
  ProcessEvents();  // the queued reload runs
  sorter.SortByColumnAscending(0, true);
  ASSERT_TRUE(it.IsValid());
  EXPECT_EQ(it.GetRow(), 3);  // c is row 3 of 0 a b c d
  f.m()->deleteRow(3);        // deleted outside the walk
  EXPECT_EQ(it.GetRow(), -1);
  it.DeleteRow();             // nothing left to delete there
  EXPECT_EQ(it.GetRow(), 3);  // d
  it.Next();
  EXPECT_FALSE(it.IsValid());
  f.w->DeleteAllListRows(kList);
  EXPECT_EQ(f.w->GetListRowCount(kList), 0);
}

TEST(ListView, CheckBoxColumnStatesAndCommands) {
  ListFixture f(true, false, true);
  for (const char* d : {"a", "b"}) f.w->AddListRow(kList, d, "p", nullptr);
  f.w->SetListRowChecked(kList, 1, true);
  EXPECT_TRUE(f.w->IsListRowChecked(kList, 1));
  EXPECT_FALSE(f.w->IsListRowChecked(kList, 0));
  EXPECT_EQ(f.Text(0, 0), "a");  // data columns keep their numbers
  f.w->log.clear();
  // A click on the check box flips the state and sends the command once.
  QModelIndex box = f.m()->index(0, 0, QModelIndex());
  EXPECT_TRUE(f.m()->flags(box) & Qt::ItemIsUserCheckable);
  QRect r = f.view->visualRect(box);
  QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_TRUE(f.w->IsListRowChecked(kList, 0));
  EXPECT_EQ(f.w->Count("cmd " + std::to_string(kCmdCheck)), 1u);
  f.m()->showCheck(0, false);
  EXPECT_FALSE(f.m()->data(box, Qt::CheckStateRole).isValid());
}

TEST(ListView, ItemTextComesFromTheOpenEditorOfThatCellOnly) {
  ListFixture f(true, true, true);
  f.m()->tableColumns[2].editable = true;  // Payee
  f.w->AddListRow(kList, "date", "stored payee", nullptr);
  f.w->SelectListRow(kList, 0);
  f.view->setFocus();
  f.w->EditListCell(kList, 1);
  ProcessEvents();
  QWidget* editor = f.view->cellDelegate->editor;
  ASSERT_NE(editor, nullptr);
  editor->setFocus();
  QTest::keyClick(editor, Qt::Key_End);
  QTest::keyClicks(editor, " typed");
  EXPECT_EQ(f.Text(0, 1), "stored payee typed");
  EXPECT_EQ(f.Text(0, 0), "date");
  // Setting the text of the edited cell puts it into the editor.
  f.w->SetListItemText(kList, 0, 1, "changed");
  EXPECT_EQ(static_cast<QLineEdit*>(editor)->text(), "changed");
}

TEST(ListView, StretchColumnsTakeTheWidthTheFixedColumnsLeave) {
  ListFixture f;
  QHeaderView* h = f.view->header();
  h->resizeSection(0, 84);
  h->resizeSection(2, 100);
  f.w->AdjustListColumns(kList, kColumns);
  // The columns fill the visible width exactly: no strip left empty.
  auto filled = [&] { return h->sectionSize(0) + h->sectionSize(1) + h->sectionSize(2); };
  EXPECT_EQ(h->sectionSize(1), std::max(212, f.view->viewport()->width() - (84 + 100)));
  EXPECT_EQ(filled(), f.view->viewport()->width());
  EXPECT_EQ(f.m()->tableColumns[0].minWidth, 84);
  EXPECT_EQ(f.m()->tableColumns[1].minWidth, 212);
  EXPECT_EQ(f.m()->tableColumns[0].identifier, "Date_0");
  // A wider list gives the stretching column the difference. A narrower
  // one first takes what the empty fixed columns have beyond their titles,
  // with the stretching column's share; a far narrower one takes the
  // stretching column down to its floor, no further (the list scrolls).
  const int width = f.view->width();
  f.view->resize(width + 300, f.view->height());
  ProcessEvents();
  EXPECT_EQ(filled(), f.view->viewport()->width());
  const int date = f.view->columnNeed(f.m()->tableColumns[0]), amount = f.view->columnNeed(f.m()->tableColumns[2]);
  const int floor = f.view->columnFloor(f.m()->tableColumns[1]);
  EXPECT_EQ(date, f.view->columnTitleWidth(f.m()->tableColumns[0]));
  EXPECT_LT(floor, 212);
  EXPECT_GT(floor, f.view->header()->fontMetrics().horizontalAdvance("Payee"));
  f.view->resize(f.view->width() + date + amount + floor + 40 - f.view->viewport()->width(), f.view->height());
  ProcessEvents();
  EXPECT_EQ(filled(), f.view->viewport()->width());
  EXPECT_GT(h->sectionSize(0), date);
  EXPECT_LT(h->sectionSize(0), 84);
  EXPECT_GT(h->sectionSize(2), amount);
  EXPECT_LT(h->sectionSize(2), 100);
  f.view->resize(f.view->width() + date + amount + floor - 30 - f.view->viewport()->width(), f.view->height());
  ProcessEvents();
  EXPECT_EQ(h->sectionSize(1), floor);
  EXPECT_EQ(h->sectionSize(0), date);
  EXPECT_EQ(h->sectionSize(2), amount);
  // A fixed column the user widens takes its width from the stretching one.
  f.view->resize(width + 300, f.view->height());
  ProcessEvents();
  h->resizeSection(0, 150);
  ProcessEvents();
  EXPECT_EQ(h->sectionSize(0), 150);
  EXPECT_EQ(filled(), f.view->viewport()->width());
  // A column given a sample text is never narrower than the text.
  f.w->SetListColumnSampleText(kList, 2, "-$999,999,999.99");
  ProcessEvents();
  EXPECT_GT(h->sectionSize(2), f.view->fontMetrics().horizontalAdvance("-$999,999,999.99"));
  EXPECT_EQ(filled(), f.view->viewport()->width());
}

// The columns share the list's width by what their texts need: every title
// whole, dates and amounts whole, a long category whole while there is
// room, the hidden key column out of sight, and the columns reaching the
// right edge (in a list without a stretching column the last one takes the
// rest). Narrower, the text columns give up width but keep their titles.
TEST(ListView, ColumnsShareTheWidthByWhatTheirTextsNeed) {
  const LVColDynamicGlobal columns[] = {
      {"", 0, 2, false},        {"Date", 5, 0, false},          {"Payee", 10, 0, true},
      {"Category", 8, 0, true}, {"No. of Shares", 4, 1, false}, {"Note", 6, 0, true},
      {nullptr, 0, 0, false}};
  const char* const rows[][6] = {{"17", "2026-12-31", "Shop", "Housing | Furnishings", "1,234,567", ""},
                                 {"18", "2026-01-02", "Grocer", "Food", "12", "weekly"}};
  ListFixture f;
  f.w->SetListColumns(kList, columns);
  for (const auto& row : rows) f.w->AddListRow(kList, row[0], row[1], row[2], row[3], row[4], row[5], nullptr);
  ProcessEvents();
  QHeaderView* h = f.view->header();
  const QFontMetrics cell = f.view->fontMetrics(), title = h->fontMetrics();
  auto width = [&](int column) { return h->sectionSize(column); };
  auto sum = [&] {
    int total = 0;
    for (int t = 0; t < h->count(); ++t) total += f.view->isColumnHidden(t) ? 0 : h->sectionSize(t);
    return total;
  };
  auto titlesWhole = [&] {
    for (int t = 1; t < h->count(); ++t)
      EXPECT_GT(width(t), title.horizontalAdvance(QString::fromUtf8(columns[t].title))) << columns[t].title;
  };
  EXPECT_EQ(width(0), 0);
  titlesWhole();
  EXPECT_GT(width(1), cell.horizontalAdvance("2026-12-31"));
  EXPECT_GT(width(3), cell.horizontalAdvance("Housing | Furnishings"));
  EXPECT_GT(width(4), cell.horizontalAdvance("1,234,567"));
  EXPECT_EQ(sum(), f.view->viewport()->width());
  // Narrower: the text columns give up width; titles, dates and amounts stay whole.
  const int date = width(1), shares = width(4);
  f.view->resize(f.view->width() - width(3) / 2, f.view->height());
  ProcessEvents();
  titlesWhole();
  EXPECT_EQ(width(1), date);
  EXPECT_EQ(width(4), shares);
  EXPECT_EQ(sum(), f.view->viewport()->width());
  // Without a stretching column the last one reaches the right edge.
  const LVColDynamicGlobal fixed[] = {{"Date", 5, 0, false}, {"Amount", 6, 1, false}, {nullptr, 0, 0, false}};
  f.w->SetListColumns(kList, fixed);
  f.w->AddListRow(kList, "2026-12-31", "-$1,234.56", nullptr);
  ProcessEvents();
  EXPECT_EQ(sum(), f.view->viewport()->width());
  EXPECT_GT(width(0), cell.horizontalAdvance("2026-12-31"));
}

// A column fitted to its texts (a register's amounts) is as wide as its
// widest text needs with the cell's margins, no wider, whichever of its
// equally long texts is the widest and wherever it lies among the rows.
TEST(ListView, AFittedColumnIsAsWideAsItsWidestText) {
  struct Case {
    const char* name;
    std::vector<const char*> texts;
    const char* widest;
  } cases[] = {{"wide last", {"iiiiiiii", "iiiiiiii", "iiiiiiii", "iiiiiiii", "iiiiiiii", "WWWWWWWW"}, "WWWWWWWW"},
               {"amounts", {"-$4,444.44", "-$4,444.44", "-$4,444.44", "-$4,444.44", "$11,111.11"}, "$11,111.11"},
               {"longer but narrower", {"WWWWWW", "iiiiiiiiii"}, "WWWWWW"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListFixture f;
    f.w->SetListColumnFitsContent(kList, 2);
    for (const char* text : c.texts) f.w->AddListRow(kList, "2026-12-31", "Grocer", text, nullptr);
    ProcessEvents();
    const QFontMetricsF exact(f.view->font());
    const int margin = 2 * (f.view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, f.view) + 1);
    EXPECT_EQ(f.m()->tableColumns[2].contentWidth,
              static_cast<int>(std::ceil(exact.horizontalAdvance(QString::fromUtf8(c.widest)))) + margin);
  }
}

// In a list too narrow for the stretching columns' minimum widths they
// give up width, each by its share, so that the fixed column between them
// stays whole in view; a width the user gave a fixed column and saved stays
// as saved at every width.
TEST(ListView, ANarrowListShrinksItsStretchingColumnsAndKeepsTheFixedOnes) {
  const LVColDynamicGlobal columns[] = {{"Date", 12, 0, false},
                                        {"Payee", 28, 0, true},
                                        {"Balance", 14, 1, false},
                                        {"Note", 20, 0, true},
                                        {nullptr, 0, 0, false}};
  ListFixture f;
  f.w->SetListColumns(kList, columns);
  f.w->AdjustListColumns(kList, columns);
  QHeaderView* h = f.view->header();
  // The balance column widened by hand and its width saved, then read back.
  const int balance = static_cast<int>(160 * Scale());
  h->resizeSection(2, balance);
  f.m()->saveColumnWidths("NarrowList");
  h->resizeSection(2, 40);
  f.m()->loadColumnWidths("NarrowList");
  ProcessEvents();
  ASSERT_EQ(h->sectionSize(2), balance);
  const int payeeMinimum = f.m()->tableColumns[1].minWidth, noteMinimum = f.m()->tableColumns[3].minWidth;
  const int payeeFloor = f.view->columnFloor(f.m()->tableColumns[1]);
  const int noteFloor = f.view->columnFloor(f.m()->tableColumns[3]);
  const int fixed = h->sectionSize(0) + balance;
  auto fill = [&] { return h->sectionSize(0) + h->sectionSize(1) + h->sectionSize(2) + h->sectionSize(3); };
  auto resizeViewport = [&](int width) {
    f.view->resize(f.view->width() + width - f.view->viewport()->width(), f.view->height());
    ProcessEvents();
  };
  struct Case {
    const char* name;
    int room;  // the visible width left by the fixed columns
    bool fills;
  };
  const Case cases[] = {
      {"wide", payeeMinimum + noteMinimum + 90, true},
      {"between the minimums and the floors", (payeeMinimum + noteMinimum + payeeFloor + noteFloor) / 2, true},
      {"just above the floors", payeeFloor + noteFloor + 2, true},
      {"below the floors", payeeFloor + noteFloor - 30, false},
      {"wide again", payeeMinimum + noteMinimum + 10, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resizeViewport(fixed + c.room);
    EXPECT_EQ(h->sectionSize(2), balance);
    const bool wide = c.room >= payeeMinimum + noteMinimum;
    EXPECT_GE(h->sectionSize(1), wide ? payeeMinimum : payeeFloor);
    EXPECT_GE(h->sectionSize(3), wide ? noteMinimum : noteFloor);
    if (!wide) {
      EXPECT_LE(h->sectionSize(1), payeeMinimum);
      EXPECT_LE(h->sectionSize(3), noteMinimum);
    }
    if (c.fills) {
      EXPECT_EQ(fill(), f.view->viewport()->width());
      // The balance column lies whole in the visible area.
      EXPECT_LE(h->sectionViewportPosition(2) + balance, f.view->viewport()->width());
    } else {
      EXPECT_EQ(h->sectionSize(1), payeeFloor);
      EXPECT_EQ(h->sectionSize(3), noteFloor);
    }
  }
  // What is saved is the user's width, not one the window's size gave.
  f.m()->saveColumnWidths("NarrowList");
  char saved[kShortTextSize];
  GetCurrentUserProfileString("NarrowList", "ColumnWidth3", "", saved);
  EXPECT_EQ(std::stoi(saved), balance);
}

// Short of room, an empty fixed column (a register's Number) and a fixed
// one wider than its texts give up their spare width before a stretching
// column cuts a payee; only when no column has room to spare are texts cut.
TEST(ListView, SpareWidthGoesBeforeAnyTextIsCut) {
  const LVColDynamicGlobal columns[] = {{"Date", 11, 0, false},    {"Number", 10, 0, false},  {"Payee", 16, 0, true},
                                        {"Category", 13, 0, true}, {"Payment", 11, 1, false}, {"Note", 10, 0, true},
                                        {nullptr, 0, 0, false}};
  ListFixture f;
  f.w->SetListColumns(kList, columns);
  f.w->AddListRow(kList, "2024-03-15", "", "Corner Grocery Market", "Not categorized", "42.10", "", nullptr);
  f.w->AddListRow(kList, "2024-03-16", "", "City Water Works", "Utilities | Water", "1,204.50", "", nullptr);
  ProcessEvents();
  QHeaderView* h = f.view->header();
  const QFontMetrics cell = f.view->fontMetrics();
  const int payee = cell.horizontalAdvance("Corner Grocery Market");
  const int category = cell.horizontalAdvance("Not categorized");
  auto resizeViewport = [&](int width) {
    f.view->resize(f.view->width() + width - f.view->viewport()->width(), f.view->height());
    ProcessEvents();
  };
  int needs = 0, minimums = 0;
  for (int t = 0; t < 6; ++t) {
    needs += f.view->columnNeed(f.m()->tableColumns[t]);
    minimums += f.view->columnWant(f.m()->tableColumns[t]);
  }
  ASSERT_LT(needs, minimums);
  // Room for every text but not for the minimum widths: nothing is cut, and
  // the empty Number column keeps its title.
  resizeViewport(needs + 4);
  EXPECT_GT(h->sectionSize(2), payee);
  EXPECT_GT(h->sectionSize(3), category);
  EXPECT_LT(h->sectionSize(1), f.m()->tableColumns[1].minWidth);
  EXPECT_GE(h->sectionSize(1), f.view->columnTitleWidth(f.m()->tableColumns[1]));
  EXPECT_GT(h->sectionSize(0), cell.horizontalAdvance("2024-03-15"));
  EXPECT_GT(h->sectionSize(4), cell.horizontalAdvance("1,204.50"));
  EXPECT_EQ(h->sectionSize(0) + h->sectionSize(1) + h->sectionSize(2) + h->sectionSize(3) + h->sectionSize(4) +
                h->sectionSize(5),
            f.view->viewport()->width());
  // A little narrower: the empty note, at its floor already, leaves the
  // view first; then the payee, the longer text, gives up just what the
  // amount misses to end at the right edge, and the category keeps its
  // text whole.
  auto need = [&](int t) { return f.view->columnNeed(f.m()->tableColumns[t]); };
  ASSERT_EQ(need(5), f.view->columnFloor(f.m()->tableColumns[5]));
  ASSERT_GT(need(2) - need(3), 8);
  resizeViewport(needs - need(5) / 2);
  EXPECT_EQ(h->sectionSize(2), need(2));
  EXPECT_EQ(h->sectionViewportPosition(4) + h->sectionSize(4), needs - need(5));
  resizeViewport(needs - need(5) - 8);
  EXPECT_EQ(h->sectionSize(2), need(2) - 8);
  EXPECT_EQ(h->sectionSize(3), need(3));
  EXPECT_EQ(h->sectionViewportPosition(4) + h->sectionSize(4), f.view->viewport()->width());
  // Narrower still: the fixed columns keep their texts, the Number column
  // no more than its title; the payee is cut, and the amount after it stays
  // whole in view.
  resizeViewport(needs - 60);
  EXPECT_EQ(h->sectionSize(1), f.view->columnTitleWidth(f.m()->tableColumns[1]));
  EXPECT_GT(h->sectionSize(0), cell.horizontalAdvance("2024-03-15"));
  EXPECT_GT(h->sectionSize(4), cell.horizontalAdvance("1,204.50"));
  EXPECT_LT(h->sectionSize(2), payee);
  EXPECT_LE(h->sectionViewportPosition(4) + h->sectionSize(4), f.view->viewport()->width());
}

// Short of room, the stretching column after the last fixed one (a
// register's note) gives way first and may leave the view, so that the
// payee and the category before the balance stay whole and the balance in
// view; once it leaves the view it shows its text whole where the list
// scrolls to, never a sliver of a cut text. Narrower still, the payee and
// the category cut their texts, the longer one first, and the balance
// stays whole in view.
TEST(ListView, TheStretchingColumnAfterTheFixedOnesGivesWayFirst) {
  const LVColDynamicGlobal columns[] = {{"Date", 11, 0, false},    {"Payee", 16, 0, true}, {"Category", 13, 0, true},
                                        {"Balance", 10, 1, false}, {"Note", 10, 0, true},  {nullptr, 0, 0, false}};
  ListFixture f;
  f.w->SetListColumns(kList, columns);
  f.w->AddListRow(kList, "2026-12-16", "Employer Payroll", "Not categorized", "$15,644.71",
                  "December salary and holiday bonus", nullptr);
  f.w->AddListRow(kList, "2026-12-17", "Corner Grocery Market", "Food", "$15,624.35", "Weekly shopping", nullptr);
  ProcessEvents();
  QHeaderView* h = f.view->header();
  const QFontMetrics cell = f.view->fontMetrics();
  auto need = [&](int t) { return f.view->columnNeed(f.m()->tableColumns[t]); };
  auto floor = [&](int t) { return f.view->columnFloor(f.m()->tableColumns[t]); };
  auto resizeViewport = [&](int width) {
    f.view->resize(f.view->width() + width - f.view->viewport()->width(), f.view->height());
    ProcessEvents();
  };
  const int lead = need(0) + need(1) + need(2) + need(3);
  const int longer = need(1) - need(2);  // what the payee needs beyond the category
  ASSERT_GT(need(4), floor(4));
  ASSERT_GT(longer, 30);
  struct Case {
    const char* name;
    int width;
    bool payeeWhole, categoryWhole;
  };
  const Case cases[] = {{"the note between its need and its floor", lead + (need(4) + floor(4)) / 2, true, true},
                        {"the note at its floor, in view", lead + floor(4), true, true},
                        {"the note partly out of view", lead + floor(4) / 2, true, true},
                        {"the payee cut", lead - 30, false, true},
                        {"the payee and the category cut", lead - longer - 30, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resizeViewport(c.width);
    EXPECT_GT(h->sectionSize(0), cell.horizontalAdvance("2026-12-16"));
    EXPECT_GT(h->sectionSize(3), cell.horizontalAdvance("$15,644.71"));
    EXPECT_GE(h->sectionSize(4), floor(4));
    EXPECT_EQ(h->sectionSize(1) >= need(1), c.payeeWhole);
    EXPECT_EQ(h->sectionSize(2) >= need(2), c.categoryWhole);
    if (c.payeeWhole) {
      // The balance stays in view.
      EXPECT_LE(h->sectionViewportPosition(3) + h->sectionSize(3), f.view->viewport()->width());
    } else {
      // The note has given way, and the payee and the category give up no
      // more than the balance needs to end at the right edge.
      EXPECT_EQ(h->sectionViewportPosition(3) + h->sectionSize(3), f.view->viewport()->width());
    }
    // A note that leaves the view is whole where the list scrolls to.
    if (h->sectionViewportPosition(4) + h->sectionSize(4) > f.view->viewport()->width()) {
      EXPECT_GE(h->sectionSize(4), need(4));
    }
    if (!c.categoryWhole) {
      EXPECT_LE(std::abs(h->sectionSize(1) - h->sectionSize(2)), 1);
    }
  }
}

// The sorted column's title stays whole beside the arrow, which some styles
// size by the header's height: here a tall header over a narrow column.
TEST(ListView, ASortedNarrowColumnShowsItsTitleWholeBesideTheArrow) {
  const LVColDynamicGlobal columns[] = {
      {"Date", 11, 0, false}, {"Payee", 16, 0, true}, {"Payment", 4, 1, false}, {nullptr, 0, 0, false}};
  ListFixture f;
  f.w->SetListColumns(kList, columns);
  f.w->AddListRow(kList, "2026-12-16", "Employer Payroll", "1.00", nullptr);
  QFont big = f.view->header()->font();
  big.setPointSizeF(big.pointSizeF() * 2.5);
  f.view->header()->setFont(big);
  f.m()->sortRowsUsingColumn(2, false);
  ProcessEvents();
  QHeaderView* h = f.view->header();
  ASSERT_EQ(h->sortIndicatorSection(), 2);
  // Narrow: every column at what it needs.
  f.view->resize(f.view->width() - f.view->viewport()->width() + 60, f.view->height());
  ProcessEvents();
  ExpectListsShowTheirTexts(f.w->hWindow, "sorted-narrow-column");
}

TEST(ListView, ClicksArePostedAfterTheSelection) {
  ListFixture f;
  f.w->SetListClickCommand(kList, kCmdClick);
  f.w->SetListDoubleClickCommand(kList, kCmdDoubleClick);
  EXPECT_EQ(f.m()->clickCommand(), kCmdClick);
  EXPECT_EQ(f.m()->rightClickCommand(), -1);
  f.w->AddListRow(kList, "a", nullptr);
  ProcessEvents();
  f.w->log.clear();
  QRect r = f.view->visualRect(f.m()->index(0, 1, QModelIndex()));
  QTest::mouseDClick(f.view->viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_EQ(f.w->Commands(), std::vector<std::string>{std::to_string(kCmdSelection)});  // sent at once
  ProcessEvents();
  EXPECT_EQ(f.w->Commands(), (std::vector<std::string>{std::to_string(kCmdSelection), std::to_string(kCmdClick),
                                                       std::to_string(kCmdDoubleClick)}));
}

// A right click on a row that is not selected selects it before its
// command is sent; one on a row of the selection keeps the selection.
TEST(ListView, RightClickSelectsTheRowItIsOn) {
  constexpr int kCmdRightClick = 75;
  ListFixture f;
  f.w->SetRightClickCommand(kList, kCmdRightClick);
  for (const char* payee : {"Acme Corp", "Bakery", "Cinema", "Dentist"})
    f.w->AddListRow(kList, "2026-03-01", payee, "-1.00", nullptr);
  ProcessEvents();
  auto rightClick = [&](int row) {
    const QRect r = f.view->visualRect(f.m()->index(row, 1, QModelIndex()));
    QTest::mouseClick(f.view->viewport(), Qt::RightButton, {}, r.center());
    ProcessEvents();
  };
  f.Select({0});
  ProcessEvents();
  f.w->log.clear();
  rightClick(2);
  EXPECT_EQ(f.Selected(), std::vector<int>{2});
  EXPECT_EQ(f.w->Commands(), (std::vector<std::string>{std::to_string(kCmdSelection), std::to_string(kCmdRightClick)}));
  f.Select({1, 2, 3});
  ProcessEvents();
  rightClick(3);
  EXPECT_EQ(f.Selected(), (std::vector<int>{1, 2, 3}));
}

TEST(ListView, BackgroundColorFillsTheListBehindTheRows) {
  ListFixture f(true, false, true);
  f.w->AddListRow(kList, "2026-03-01", "Corner Grocery", "-42.10", nullptr);
  // Only the high byte of each component counts.
  f.w->SetListBackgroundColor(kList, LRGBColor{0x5FFF, 0x9E01, 0xC380});
  f.w->SetListBackgroundColor(99, LRGBColor{});  // no such list: nothing happens
  ProcessEvents();
  EXPECT_EQ(f.view->palette().color(QPalette::Base), QColor(95, 158, 195));
  // Below the row, the empty part of the list shows the colour.
  const QImage picture = f.view->viewport()->grab().toImage();
  const QRect row = f.view->visualRect(f.m()->index(0, 1, QModelIndex()));
  const QPoint below(row.center().x(), row.bottom() + row.height() * 2);
  ASSERT_TRUE(picture.rect().contains(below * picture.devicePixelRatio()));
  EXPECT_EQ(QColor(picture.pixel(below * picture.devicePixelRatio())), QColor(95, 158, 195));
}

// What looks selected is selected: a list that takes the focus with no row
// selected paints its first row as the others, and a selected row stands
// out from them; a selection cleared leaves no row looking chosen.
TEST(ListView, OnlySelectedRowsLookSelected) {
  ListFixture f;
  for (const char* payee : {"Acme Corp", "Bakery", "Cinema", "Dentist"})
    f.w->AddListRow(kList, "2026-03-01", payee, "-1.00", nullptr);
  ProcessEvents();
  f.view->setFocus();
  ProcessEvents();
  // A point of a row right of its texts, where only its background shows.
  auto background = [&](int row) {
    const QImage picture = f.view->viewport()->grab().toImage();
    const QRect r = f.view->visualRect(f.m()->index(row, 2, QModelIndex()));
    return QColor(picture.pixel(QPoint(r.left() + 3, r.center().y()) * picture.devicePixelRatio()));
  };
  EXPECT_TRUE(f.Selected().empty());
  EXPECT_EQ(background(0), background(2));
  f.Select({0});
  ProcessEvents();
  EXPECT_NE(background(0), background(2));
  f.view->clearSelection();
  ProcessEvents();
  EXPECT_EQ(background(0), background(2));
  // The arrow key still starts at the first row.
  PressKey(f.view, Qt::Key_Down);
  EXPECT_EQ(f.Selected(), std::vector<int>{0});
}

// Whatever background a window gives its list (grey, green, steel blue), a
// selected row stands out clearly from the rows that are not selected.
TEST(ListView, SelectedRowsStandOutFromAnyBackground) {
  const LRGBColor backgrounds[] = {{0xC000, 0xC000, 0xC000}, {0xAC00, 0xC300, 0x9700}, {95 << 8, 158 << 8, 195 << 8}};
  for (const LRGBColor& colour : backgrounds) {
    ListFixture f;
    for (const char* payee : {"Acme Corp", "Bakery", "Cinema"})
      f.w->AddListRow(kList, "2026-03-01", payee, "-1.00", nullptr);
    f.w->SetListBackgroundColor(kList, colour);
    f.Select({0});
    ProcessEvents();
    const QImage picture = f.view->viewport()->grab().toImage();
    auto at = [&](int row) {
      const QRect r = f.view->visualRect(f.m()->index(row, 2, QModelIndex()));
      return QColor(picture.pixel(QPoint(r.left() + 3, r.center().y()) * picture.devicePixelRatio()));
    };
    const QColor selected = at(0), plain = at(2);
    const int distance = std::abs(selected.red() - plain.red()) + std::abs(selected.green() - plain.green()) +
                         std::abs(selected.blue() - plain.blue());
    EXPECT_GE(distance, 150) << colour.red << " " << selected.name().toStdString() << " over "
                             << plain.name().toStdString();
  }
}

// The keys that move move the selected row, whatever column the current
// cell is in: Home and End go to the first and last row, the page keys a
// page of rows, Left and Right keep the row and scroll the list sideways;
// with Control they move as alone, with Shift they extend the selection
// from the row the move started at.
TEST(ListView, MovingKeysMoveTheSelectedRow) {
  struct Case {
    int from;  // the selected row before, shown at the top
    int key;
    Qt::KeyboardModifiers modifiers;
    int first, last;  // the selected rows after the key
    int current;      // the current row after
    int across;       // the sideways scrolling: -1 to the left, 0 none, 1 to the right
  } cases[] = {
      {5, Qt::Key_Down, Qt::NoModifier, 6, 6, 6, 0},
      {5, Qt::Key_Up, Qt::NoModifier, 4, 4, 4, 0},
      {5, Qt::Key_Home, Qt::NoModifier, 0, 0, 0, 0},
      {5, Qt::Key_End, Qt::NoModifier, 99, 99, 99, 0},
      {5, Qt::Key_PageDown, Qt::NoModifier, 18, 18, 18, 0},
      {40, Qt::Key_PageUp, Qt::NoModifier, 26, 26, 26, 0},
      {95, Qt::Key_PageDown, Qt::NoModifier, 99, 99, 99, 0},
      {3, Qt::Key_PageUp, Qt::NoModifier, 0, 0, 0, 0},
      {5, Qt::Key_Left, Qt::NoModifier, 5, 5, 5, -1},
      {5, Qt::Key_Right, Qt::NoModifier, 5, 5, 5, 1},
      {5, Qt::Key_Home, Qt::ControlModifier, 0, 0, 0, 0},
      {5, Qt::Key_End, Qt::ControlModifier, 99, 99, 99, 0},
      {5, Qt::Key_Down, Qt::ControlModifier, 6, 6, 6, 0},
      {5, Qt::Key_PageDown, Qt::ControlModifier, 18, 18, 18, 0},
      {5, Qt::Key_Down, Qt::ShiftModifier, 5, 6, 6, 0},
      {5, Qt::Key_Home, Qt::ShiftModifier, 0, 5, 0, 0},
      {97, Qt::Key_End, Qt::ShiftModifier, 97, 99, 99, 0},
      {5, Qt::Key_PageDown, Qt::ShiftModifier, 5, 18, 18, 0},
      // Tab leaves the list and moves no cell.
      {5, Qt::Key_Tab, Qt::NoModifier, 5, 5, 5, 0},
  };
  ListFixture f;
  for (int i = 0; i < 100; ++i)
    f.w->AddListRow(kList, "2026-03-01", ("Payee " + std::to_string(i)).c_str(), "-1.00", nullptr);
  // Narrower than its columns: it scrolls sideways.
  f.view->resize(160, f.view->height());
  ProcessEvents();
  f.view->setFocus();
  QScrollBar* across = f.view->horizontalScrollBar();
  for (const Case& c : cases) {
    // The row before, current in the middle column, then the down arrow:
    // the row is selected by the keyboard as a person would.
    f.Select({c.from - 1});
    f.view->selectionModel()->setCurrentIndex(f.m()->index(c.from - 1, 1, QModelIndex()),
                                              QItemSelectionModel::NoUpdate);
    PressKey(f.view, Qt::Key_Down);
    f.view->scrollToRow(c.from);
    across->setValue(across->maximum() / 2);
    ProcessEvents();
    const int acrossBefore = across->value();
    PressKey(f.view, c.key, c.modifiers);
    std::vector<int> selected;
    for (int r = c.first; r <= c.last; ++r) selected.push_back(r);
    EXPECT_EQ(f.Selected(), selected) << c.from << " key " << c.key << " modifiers " << c.modifiers;
    EXPECT_EQ(f.view->currentIndex().row(), c.current) << c.from << " key " << c.key;
    EXPECT_EQ(f.view->currentIndex().column(), 1) << c.from << " key " << c.key;
    EXPECT_EQ(Sign(across->value() - acrossBefore), c.across) << c.from << " key " << c.key;
  }
}

// A list scrolled as far down as it goes shows its top row whole, rows
// below the last left empty, wherever it is scrolled to the end from.
TEST(ListView, ScrolledToTheEndTheTopRowIsWhole) {
  ListFixture f;
  for (int i = 0; i < 100; ++i)
    f.w->AddListRow(kList, "2026-03-01", ("Payee " + std::to_string(i)).c_str(), "-1.00", nullptr);
  ProcessEvents();
  QScrollBar* down = f.view->verticalScrollBar();
  auto topRowIsWhole = [&] {
    const QModelIndex top = f.view->indexAt(QPoint(4, 0));
    return top.isValid() && f.view->visualRect(top).top() == 0;
  };
  f.w->EnsureListRowVisible(kList, 99);
  ProcessEvents();
  EXPECT_EQ(down->value(), down->maximum());
  EXPECT_TRUE(topRowIsWhole());
  f.view->scrollToRow(0);
  down->setValue(down->maximum());
  ProcessEvents();
  EXPECT_TRUE(topRowIsWhole());
  EXPECT_GT(f.view->viewport()->height() - f.view->visualRect(f.m()->index(99, 0, QModelIndex())).bottom(), 1);
}

// Pictures: a sorted list with check boxes, and an empty list with its
// default text and watermark.
TEST(ListView, Screenshots) {
  ListFixture f(true, false, true);
  LListViewSorter sorter;
  sorter.Attach(f.w.get(), kList);
  const char* rows[][3] = {{"2026-03-01", "Corner Grocery", "-42.10"},
                           {"2026-01-15", "Payroll", "2,400.00"},
                           {"2026-02-03", "Electric Company", "-88.75"},
                           {"2026-02-28", "Rent", "-1,150.00"}};
  for (auto& r : rows) f.w->AddListRow(kList, r[0], r[1], r[2], nullptr);
  f.w->SetListRowChecked(kList, 1, true);
  sorter.SortByColumnAscending(0, false);
  f.w->SelectListRow(kList, 2);
  ProcessEvents();
  EXPECT_FALSE(SaveScreenshot(f.w.get(), "list-checkboxes-sorted").empty());

  ListFixture empty;
  QPixmap mark(96, 96);
  mark.fill(Qt::transparent);
  {
    QPainter p(&mark);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(70, 110, 170));
    p.setPen(Qt::NoPen);
    p.drawEllipse(8, 8, 80, 80);
  }
  empty.view->setBackgroundImage(&mark);
  empty.w->SetListDefaultText(kList, "No transactions in this period");
  ProcessEvents();
  QRect at = empty.view->layoutBackgroundImage();
  EXPECT_EQ(at.bottomRight(), empty.view->viewport()->rect().bottomRight());
  EXPECT_FALSE(SaveScreenshot(empty.w.get(), "list-empty-watermark").empty());
}

}  // namespace
}  // namespace pwtest
