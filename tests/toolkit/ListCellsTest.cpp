// Cell editors in list columns: the column kinds the toolkit sets up, a
// pull-down cell filled by its handler when it opens and reporting the
// choice, a text cell reporting focus, typing and the end of editing, a key
// typed on a clicked text cell beginning its text as in a spreadsheet, a combo
// box filled as it pops up, and button cells that act on a plain click only;
// each through the handler callbacks, in order, while the list keeps its own
// texts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/GuiTest.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/views/LCocoaListView.h"
#include "toolkit/views/LCocoaListViewCells.h"
#include "toolkit/views/LListViewColumnHandlers.h"

namespace pwtest {
namespace {

constexpr int kList = 40;

const LVColDynamicGlobal kColumns[] = {{"Key", 1, 0, false},   {"Category", 16, 0, false}, {"Amount", 10, 1, false},
                                       {"Memo", 16, 0, false}, {"Action", 8, 2, false},    {nullptr, 0, 0, false}};
// Pull-down, editable text, combo box (set up as a pull-down), button.
const LVExtCol kExtColumns[] = {{1, 1}, {2, 3}, {3, 2}, {4, 4}, {-1, 0}};

std::string Format(const char* format, int a, int b, int c, const char* text = "") {
  char line[kShortTextSize];
  std::snprintf(line, sizeof line, format, a, b, c, text);
  return line;
}

// Logs every callback; fills an opened list with `items`.
class LogHandler : public LListViewExtColumnHandler {
 public:
  std::vector<std::string> log;
  std::vector<std::string> items;

  void OnDropDownOpen(int id, int a, int b) override {
    log.push_back(Format("open %d %d %d", id, a, b));
    for (const std::string& item : items) AddItem(item.c_str());
  }
  void OnDropDownSelect(int id, int row, int column, int index, const char* title) override {
    log.push_back(Format("select %d %d %d", id, row, column) + " " + std::to_string(index) + " " + title);
  }
  bool OnCellEditEnd(int id, int row, int column, const char* text, LNativeView editor) override {
    log.push_back(Format("end %d %d %d %s", id, row, column, text));
    EXPECT_NE(editor, nullptr);
    return true;
  }
  void OnCellClick(int row, int column) override {
    log.push_back("click " + std::to_string(row) + " " + std::to_string(column));
  }
  void OnCellEditBegin(int id, int column, int row) override {
    log.push_back(Format("begin %d %d %d", id, column, row));
  }
  void OnCellEditChange(int id, int row, int column, const char* text) override {
    log.push_back(Format("change %d %d %d %s", id, row, column, text));
  }
};

struct CellFixture {
  std::unique_ptr<LogDialog> w = MakeShownWindow(static_cast<int>(640 * Scale()), static_cast<int>(260 * Scale()));
  LogHandler handler;
  LCocoaListViewImpl* view = nullptr;

  CellFixture() {
    LListFlags flags;
    double s = Scale();
    view = dynamic_cast<LCocoaListViewImpl*>(w->AddListView(kList, &flags, static_cast<int>(20 * s),
                                                            static_cast<int>(15 * s), static_cast<int>(600 * s),
                                                            static_cast<int>(230 * s)));
    w->SetListColumnsEx(kList, kColumns, &handler, kExtColumns);
    w->AddListRow(kList, "1", "Groceries", "1.00", "weekly", "Go", nullptr);
    w->AddListRow(kList, "2", "Rent", "850.00", "", "Go", nullptr);
    w->AddListRow(kList, "3", "Fuel", "40.00", "", "Go", nullptr);
    ProcessEvents();
  }
  ~CellFixture() { w->Destroy(); }
  LCocoaListViewManager* m() { return view->manager(); }
  LCocoaListViewCells* cells() { return LCocoaListViewCells::of(view); }
  QModelIndex Cell(int row, int column) { return m()->indexOfRow(row, column); }
  QPoint Center(int row, int column) { return view->visualRect(Cell(row, column)).center(); }
  std::string Text(int row, int column) {
    char buffer[kShortTextSize];
    return w->GetListItemText(kList, row, column, buffer) ? buffer : "<none>";
  }
  std::vector<int> Selected() { return m()->selectedRows(); }
};

std::vector<std::string> Titles(QMenu* menu) {
  std::vector<std::string> titles;
  for (QAction* action : menu->actions()) titles.push_back(action->text().toStdString());
  return titles;
}

TEST(ListCells, KindsAndEditableColumnsFromTheSetUp) {
  CellFixture f;
  std::vector<int> kinds, editable;
  for (const auto& column : f.m()->tableColumns) {
    kinds.push_back(column.kind);
    editable.push_back(column.editable);
  }
  // The combo-box column ends as a pull-down column.
  EXPECT_EQ(kinds, (std::vector<int>{0, 1, 3, 1, 4}));
  EXPECT_EQ(editable, (std::vector<int>{0, 0, 1, 0, 0}));
  EXPECT_TRUE(f.view->isEditable());

  // {2, 3} makes only column 2 editable; no array makes the list not
  // editable; an array ends at its first column outside the list.
  const LVExtCol two[] = {{2, 3}, {7, 3}, {1, 3}, {-1, 0}};
  f.handler.SetExtColumns(f.w.get(), kList, two);
  EXPECT_TRUE(f.m()->tableColumns[2].editable);
  EXPECT_FALSE(f.m()->tableColumns[1].editable);
  EXPECT_TRUE(f.view->isEditable());
  f.handler.SetExtColumns(f.w.get(), kList, nullptr);
  EXPECT_FALSE(f.view->isEditable());
  EXPECT_FALSE(f.m()->flags(f.Cell(0, 2)) & Qt::ItemIsEditable);
}

TEST(ListCells, PullDownIsFilledWhenItOpensAndKeepsItsTitle) {
  CellFixture f;
  f.handler.items = {"Food", "Groceries"};
  QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {}, f.Center(0, 1));
  QMenu* menu = f.cells()->_openedPDL;
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Titles(menu), (std::vector<std::string>{"Food", "Groceries"}));
  ASSERT_NE(menu->activeAction(), nullptr);
  EXPECT_EQ(menu->activeAction()->text(), "Groceries");
  EXPECT_EQ(f.handler.log, (std::vector<std::string>{"open 40 1 0"}));
  EXPECT_FALSE(SaveWidgetScreenshot(menu, "list-cells-pull-down-menu").empty());
  menu->hide();
  ProcessEvents();
  EXPECT_EQ(f.cells()->_openedPDL, nullptr);

  // A handler that adds nothing leaves an empty menu and the title.
  f.handler.items.clear();
  f.handler.log.clear();
  QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {}, f.Center(1, 1));
  menu = f.cells()->_openedPDL;
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->actions().isEmpty());
  EXPECT_EQ(f.cells()->titleOf(f.Cell(1, 1)), "Rent");
  EXPECT_EQ(f.handler.log, (std::vector<std::string>{"open 40 1 1"}));
  menu->hide();
}

TEST(ListCells, ChoosingAnItemReportsItWhileTheListKeepsItsText) {
  CellFixture f;
  f.handler.items = {"Food", "Groceries", "Rent"};
  f.w->SetListItemText(kList, 2, 1, "Food");
  ProcessEvents();
  QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {}, f.Center(2, 1));
  QMenu* menu = f.cells()->_openedPDL;
  ASSERT_NE(menu, nullptr);
  QTest::keyClick(menu, Qt::Key_Down);
  QTest::keyClick(menu, Qt::Key_Return);
  ProcessEvents();
  EXPECT_EQ(f.handler.log, (std::vector<std::string>{"open 40 1 2", "select 40 2 1 1 Groceries"}));
  EXPECT_EQ(f.cells()->_openedPDL, nullptr);
  EXPECT_EQ(f.cells()->titleOf(f.Cell(2, 1)), "Groceries");
  EXPECT_EQ(f.Text(2, 1), "Food");
  // The handler keeps the choice: the cell shows the list's text again.
  f.w->SetListItemText(kList, 2, 1, "Rent");
  EXPECT_EQ(f.cells()->titleOf(f.Cell(2, 1)), "Rent");
  EXPECT_FALSE(SaveScreenshot(f.w.get(), "list-cells").empty());
}

TEST(ListCells, TextCellReportsFocusTypingAndTheEndInOrder) {
  CellFixture f;
  f.w->SelectListRow(kList, 0);
  f.view->setFocus();
  ShowListCellEditor(f.w.get(), kList, 0, 2, false);
  auto* field = qobject_cast<QLineEdit*>(f.view->cellDelegate->editor.data());
  ASSERT_NE(field, nullptr);
  field->selectAll();
  QTest::keyClicks(field, "12.50");
  QTest::keyClick(field, Qt::Key_Return);
  ProcessEvents();
  std::vector<std::string> expected = {"change 40 0 2 1.00",  "begin 40 2 0",      "change 40 0 2 1",
                                       "change 40 0 2 12",    "change 40 0 2 12.", "change 40 0 2 12.5",
                                       "change 40 0 2 12.50", "end 40 0 2 12.50"};
  EXPECT_EQ(f.handler.log, expected);
  // The list keeps its text until the handler stores the new one.
  EXPECT_EQ(f.Text(0, 2), "1.00");
  // A column outside the list, or of another kind, opens nothing.
  f.handler.log.clear();
  ShowListCellEditor(f.w.get(), kList, 0, 9, true);
  ShowListCellEditor(f.w.get(), kList, 0, 1, true);
  EXPECT_TRUE(f.handler.log.empty());
  ShowListCellEditor(f.w.get(), kList, 1, 4, true);
  EXPECT_EQ(f.handler.log, (std::vector<std::string>{"click 1 4"}));
}

// One click on an editable text cell, then keys typed (to the control that
// has the focus, as the keyboard sends them) and Return: the first key
// opens the cell's editor over the cell's text and the figure typed ends
// the edit (the keys searched the rows and were lost). A key typed on a
// cell that is not editable is the list's, and opens no editor.
TEST(ListCells, AKeyTypedOnAClickedEditableCellBeginsItsText) {
  CellFixture f;
  QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {}, f.Center(1, 2));
  EXPECT_EQ(f.Selected(), std::vector<int>{1});
  EXPECT_EQ(f.view->cellDelegate->editor.data(), nullptr);
  for (const char* key : {"3", "0", "0"}) QTest::keyClicks(QApplication::focusWidget(), key);
  EXPECT_FALSE(SaveScreenshot(f.w.get(), "list-cells-typed").empty());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ProcessEvents();
  const std::vector<std::string> expected = {"change 40 1 2 850.00", "change 40 1 2 3", "change 40 1 2 30",
                                             "change 40 1 2 300", "end 40 1 2 300"};
  EXPECT_EQ(f.handler.log, expected);

  f.handler.log.clear();
  QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {}, f.Center(2, 0));
  EXPECT_EQ(f.Selected(), std::vector<int>{2});
  QTest::keyClicks(QApplication::focusWidget(), "1");
  ProcessEvents();
  EXPECT_EQ(f.view->cellDelegate->editor.data(), nullptr);
  EXPECT_TRUE(f.handler.log.empty());
  EXPECT_EQ(f.Text(2, 2), "40.00");
}

TEST(ListCells, ComboBoxIsFilledAsItPopsUp) {
  CellFixture f;
  const LVExtCol combo[] = {{3, 2}, {-1, 0}};
  f.handler.SetExtColumns(f.w.get(), kList, combo);
  f.handler.items = {"weekly", "monthly"};
  QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {}, f.Center(1, 3));
  auto* box = dynamic_cast<LCocoaListViewCellComboBox*>(f.view->indexWidget(f.Cell(1, 3)));
  ASSERT_NE(box, nullptr);
  box->showPopup();
  EXPECT_EQ(f.cells()->_openedComboBox, box);
  EXPECT_EQ(box->count(), 2);
  box->hidePopup();
  EXPECT_EQ(f.cells()->_openedComboBox, nullptr);
  // The combo path names the row before the data column.
  EXPECT_EQ(f.handler.log, (std::vector<std::string>{"open 40 1 3"}));
}

TEST(ListCells, ButtonActsOnAPlainClickOnly) {
  CellFixture f;
  QWidget* viewport = f.view->viewport();
  QTest::mouseClick(viewport, Qt::LeftButton, {}, f.Center(0, 4));
  EXPECT_EQ(f.handler.log, (std::vector<std::string>{"click 0 4"}));

  // Command-click extends the selection and sends nothing.
  f.handler.log.clear();
  f.w->SelectListRow(kList, 0);
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, f.Center(1, 4));
  EXPECT_TRUE(f.handler.log.empty());
  EXPECT_EQ(f.Selected(), (std::vector<int>{0, 1}));

  // Press, drag out of the button, release: the list gets the press (the
  // row is selected) and no action goes out.
  f.w->SelectListRow(kList, 0);
  QTest::mousePress(viewport, Qt::LeftButton, {}, f.Center(2, 4));
  QMouseEvent move(QEvent::MouseMove, QPointF(f.Center(2, 2)), viewport->mapToGlobal(QPointF(f.Center(2, 2))),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(viewport, &move);
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, f.Center(2, 2));
  EXPECT_TRUE(f.handler.log.empty());
  EXPECT_EQ(f.Selected(), (std::vector<int>{2}));

  // A press and a release elsewhere without leaving the button first acts.
  QTest::mousePress(viewport, Qt::LeftButton, {}, f.Center(1, 4));
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, f.Center(1, 4));
  EXPECT_EQ(f.handler.log, (std::vector<std::string>{"click 1 4"}));
}

// A handler that goes first leaves the list without a handler: the cells do
// nothing, and nothing reaches the destroyed handler.
TEST(ListCells, DestroyedHandlerIsForgotten) {
  CellFixture f;
  {
    LogHandler early;
    f.w->SetListColumnsEx(kList, kColumns, &early, kExtColumns);
    f.w->AddListRow(kList, "1", "Groceries", "1.00", "", "Go", nullptr);
    ProcessEvents();
  }
  EXPECT_EQ(f.cells()->pExtColumnsHandler, nullptr);
  EXPECT_EQ(f.cells()->pDropDownHandler, nullptr);
  QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {}, f.Center(0, 4));
  QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {}, f.Center(0, 1));
  if (QMenu* menu = f.view->findChild<QMenu*>()) menu->hide();
  ProcessEvents();
  EXPECT_TRUE(f.handler.log.empty());
}

}  // namespace
}  // namespace pwtest
