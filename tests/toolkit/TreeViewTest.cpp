// The tree control: rows numbered through expanded rows only, items in
// order under their parents, the column widened for deeper items, siblings, images, selection through collapsed levels,
// bounded texts, natural sorting, check boxes and label edits, clicks
// posted as commands and the row view's background.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/GuiTest.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/views/LCocoaTreeView.h"

namespace pwtest {
namespace {

constexpr int kTree = 60;
constexpr int kCmdCheck = 81;

QPixmap Square(QColor color) {
  QPixmap p(16, 16);
  p.fill(Qt::transparent);
  QPainter painter(&p);
  painter.setBrush(color);
  painter.setPen(color.darker());
  painter.drawRoundedRect(1, 1, 13, 13, 3, 3);
  return p;
}

struct TreeFixture {
  std::unique_ptr<LogDialog> w = MakeShownWindow(static_cast<int>(360 * Scale()), static_cast<int>(300 * Scale()));
  LCocoaTreeViewImpl* view;

  explicit TreeFixture(LTreeFlags flags = 0) {
    view = new LCocoaTreeViewImpl(QRect(0, 0, 320, 260), w.get());  // the window's view owns it
    view->setParent(w->hView);
    view->setGeometry(20, 20, 320, 260);
    view->setID(kTree);
    view->setDefaultSettingsAndFlags(flags);
    m()->arrImages = {Square(QColor(70, 130, 180)), Square(QColor(60, 160, 90)), Square(QColor(230, 160, 40))};
    m()->checkStateChangeCommand = kCmdCheck;
    view->show();
  }
  LCocoaTreeViewManager* m() { return view->manager(); }
  std::string Text(LTreeNode* item) {
    char buffer[kShortTextSize];
    return m()->getText(buffer, item);
  }
  std::vector<std::string> Children(LTreeNode* parent) {
    std::vector<std::string> out;
    for (LTreeNode* n = m()->firstChildOfItem(parent); n; n = m()->nextSiblingOfItem(n)) out.push_back(Text(n));
    return out;
  }
};

class EditLog : public LTreeViewLabelEditHandler {
 public:
  void OnTreeViewLabelEdited(int id, LTreeNode* item, const char* text) override { edits.push_back({id, item, text}); }
  struct Edit {
    int id;
    LTreeNode* item;
    std::string text;
  };
  std::vector<Edit> edits;
};

}  // namespace

// Rows placed under a parent found by its text, as the outline manager
// places them; an unknown parent puts the row at the top level.
TEST(TreeView, RowsAreNumberedThroughExpandedRowsOnly) {
  TreeFixture t;
  LCocoaTreeViewManager* m = t.m();
  auto add = [&](const char* text, const char* parent, bool expanded) {
    std::unique_ptr<LCocoaOutlineViewRowModel> row(m->createItem(text, -1, 0));
    row->expanded = expanded;
    return m->assignRow(std::move(row), parent, -1);
  };
  LTreeNode* a = add("A", "", true);
  LTreeNode* a1 = add("A1", "A", false);
  LTreeNode* a2 = add("A2", "A", false);
  LTreeNode* b = add("B", "Nobody", false);
  m->ReloadAndRestoreSelectionsNow(false);
  EXPECT_EQ(m->rowCount(), 4u);
  std::vector<LTreeNode*> expected = {a, a1, a2, b};
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(m->treeNodeOfRow(r, nullptr), expected[r]) << r;
    EXPECT_EQ(m->indexOfNode(expected[r]), r);
  }
  EXPECT_TRUE(t.view->isExpanded(m->indexOfTreeNode(a)));
  t.view->collapse(m->indexOfTreeNode(a));
  EXPECT_FALSE(a->representedObject->isExpanded());
  EXPECT_EQ(m->treeNodeOfRow(1, nullptr), b);
  EXPECT_EQ(m->indexOfNode(a1), -1);
  EXPECT_EQ(m->treeNodeOfRow(2, nullptr), nullptr);
  EXPECT_EQ(m->rowCount(), 4u);  // a hierarchical count holds every row
}

TEST(TreeView, ItemsGoWhereTheyAreAddedAndDeepOnesWidenTheColumn) {
  TreeFixture t;
  LTreeNode* bank = t.m()->addItemLast("Banking", nullptr, 0, 1);
  LTreeNode* cards = t.m()->addItemLast("Cards", nullptr, 1, 2);
  LTreeNode* checking = t.m()->addItemLast("Checking", bank, 2, 3);
  EXPECT_EQ(t.m()->tableColumns[0].minWidth, 216);
  t.m()->addItemFirst("Joint savings", checking, 0, 4);  // no widening from the first-placed item
  EXPECT_EQ(t.m()->tableColumns[0].minWidth, 216);
  LTreeNode* deep = t.m()->addItemLast("Sub-account", checking, 0, 5);
  EXPECT_EQ(t.m()->tableColumns[0].minWidth, 232);
  t.m()->addItem("Savings", bank, checking, 1, 6);
  t.m()->addItem("Stray", bank, cards, 1, 7);  // cards is not among bank's children: appended
  t.m()->addItemFirst("Cash", nullptr, 1, 8);
  EXPECT_EQ(t.Children(nullptr), (std::vector<std::string>{"Cash", "Banking", "Cards"}));
  EXPECT_EQ(t.Children(bank), (std::vector<std::string>{"Checking", "Savings", "Stray"}));
  EXPECT_EQ(t.Children(checking), (std::vector<std::string>{"Joint savings", "Sub-account"}));
  EXPECT_EQ(t.Text(t.m()->getRoot()), "Cash");
  EXPECT_EQ(t.m()->previousSiblingOfItem(t.m()->firstChildOfItem(bank)), nullptr);
  EXPECT_EQ(t.m()->nextSiblingOfItem(deep), nullptr);
  EXPECT_EQ(t.Text(t.m()->previousSiblingOfItem(deep)), "Joint savings");
  EXPECT_EQ(t.m()->dataForItem(deep), 5u);
  EXPECT_EQ(t.m()->dataForItem(nullptr), 0u);
  // Images: the index, 0 for the first image and for none; out-of-list indexes are refused.
  EXPECT_EQ(t.m()->imageForItem(checking), 2);
  EXPECT_EQ(t.m()->imageForItem(bank), 0);
  LTreeNode* plain = t.m()->addItemLast("No image", nullptr, 9, 0);
  EXPECT_EQ(t.m()->imageForItem(plain), 0);
  t.m()->setImage(7, checking);
  EXPECT_EQ(t.m()->imageForItem(checking), 2);
  // Deleting an item takes its children along.
  t.m()->deleteItem(checking);
  EXPECT_EQ(t.Children(bank), (std::vector<std::string>{"Savings", "Stray"}));
}

TEST(TreeView, SelectingAnItemInsideCollapsedLevelsOpensThem) {
  TreeFixture t;
  LTreeNode* top = t.m()->addItemLast("Investments", nullptr, 0, 1);
  LTreeNode* middle = t.m()->addItemLast("Brokerage", top, 1, 2);
  t.m()->addItemLast("Bonds", middle, 2, 3);
  LTreeNode* leaf = t.m()->addItemLast("Index fund", middle, 2, 4);
  for (int i = 0; i < 20; ++i) t.m()->addItemLast(("Filler " + std::to_string(i)).c_str(), nullptr, 0, 0);
  t.m()->collapseItem(middle);
  t.m()->collapseItem(top);
  EXPECT_EQ(t.m()->getItemIndex(leaf), -1);  // not shown while collapsed
  t.m()->selectItem(leaf);
  EXPECT_TRUE(t.view->isExpanded(t.m()->indexOfTreeNode(top)));
  EXPECT_TRUE(t.view->isExpanded(t.m()->indexOfTreeNode(middle)));
  EXPECT_EQ(t.m()->getSelectedItem(), leaf);
  EXPECT_EQ(t.m()->getItemIndex(leaf), 3);
  EXPECT_EQ(t.m()->getItem(3), leaf);
  EXPECT_EQ(t.m()->getItem(-1), nullptr);
  EXPECT_EQ(t.m()->getItemIndex(nullptr), -1);
  const QRect rect = t.m()->getItemRect(leaf);
  EXPECT_GT(rect.height(), 0);
  EXPECT_TRUE(t.m()->getItemRect(nullptr).isNull());
  t.m()->selectItem(nullptr);
  EXPECT_EQ(t.m()->getSelectedItem(), nullptr);
}

TEST(TreeView, TextsAreBoundedAndSortNaturally) {
  TreeFixture t;
  const std::string longText(300, 'x');
  LTreeNode* item = t.m()->addItemLast(longText.c_str(), nullptr, 0, 0);
  EXPECT_EQ(t.Text(item), std::string(259, 'x'));
  EXPECT_EQ(t.Text(nullptr), "");
  t.m()->setText("Item 10", item);
  t.m()->addItemLast("item 9", nullptr, 0, 0);
  t.m()->addItemLast("Item 100", nullptr, 0, 0);
  t.m()->addItemLast("apple", nullptr, 0, 0);
  t.m()->sortRows();
  EXPECT_EQ(t.Children(nullptr), (std::vector<std::string>{"apple", "item 9", "Item 10", "Item 100"}));
}

TEST(TreeView, CheckBoxesAndLabelEditsReachTheWindow) {
  TreeFixture t(kTreeCheckBoxes | kTreeEditLabels);
  EditLog edits;
  // The manager's edit handler is the tree's own kind; another kind is not kept.
  struct OtherKind : LOutlineViewLabelEditHandler {
  } other;
  t.m()->setEditHandler(&other);
  EXPECT_EQ(t.m()->editHandler(), nullptr);
  t.m()->setEditHandler(&edits);
  EXPECT_EQ(t.m()->pEditHandler, &edits);
  EXPECT_EQ(t.m()->editHandler(), &edits);
  LTreeNode* bank = t.m()->addItemLast("Banking", nullptr, 0, 1);
  LTreeNode* checking = t.m()->addItemLast("Checking", bank, 2, 2);
  t.m()->addItemLast("Savings", bank, 1, 3);
  t.m()->expandItem(bank);
  // A click on the box: the row's state, the cell, and the command.
  const QModelIndex box = t.m()->indexOfTreeNode(checking);
  ASSERT_TRUE(t.m()->flags(box) & Qt::ItemIsUserCheckable);
  ASSERT_TRUE(t.m()->setData(box, Qt::Checked, Qt::CheckStateRole));
  EXPECT_TRUE(checking->representedObject->checkboxState);
  EXPECT_TRUE(t.m()->isRowChecked(1));
  EXPECT_EQ(t.w->Commands(), std::vector<std::string>{std::to_string(kCmdCheck)});
  // Setting the box by code changes only what the cell shows.
  t.m()->changeCheckState(1, false);
  EXPECT_FALSE(t.m()->isRowChecked(1));
  EXPECT_TRUE(checking->representedObject->checkboxState);
  EXPECT_FALSE(t.m()->isRowChecked(-1));
  t.m()->changeCheckState(2, true);
  // A label edited in place.
  ASSERT_TRUE(t.m()->flags(box) & Qt::ItemIsEditable);
  ASSERT_TRUE(t.m()->setData(box, QString::fromUtf8("Checking \xe2\x82\xac"), Qt::EditRole));
  ASSERT_EQ(edits.edits.size(), 1u);
  EXPECT_EQ(edits.edits[0].id, kTree);
  EXPECT_EQ(edits.edits[0].item, checking);
  EXPECT_EQ(edits.edits[0].text, "Checking \xe2\x82\xac");
  t.m()->selectItem(checking);
  ProcessEvents();
  SaveScreenshot(t.w.get(), "tree-view");
}

}  // namespace pwtest

namespace pwtest {

// The click handler posts the tree's click, double-click and right-click
// commands after the press; none before a command is set, none for a press
// on the header.
TEST(TreeView, ClicksBecomePostedCommands) {
  constexpr int kCmdClick = 91, kCmdDouble = 92, kCmdRight = 93;
  TreeFixture t;
  EXPECT_EQ(t.m()->clickCommand(), -1);  // no handler yet
  t.m()->addItemLast("Banking", nullptr, 0, 1);
  t.w->hView->window()->activateWindow();
  ProcessEvents();
  const QPoint row = t.view->visualRect(t.m()->indexOfTreeNode(t.m()->getRoot())).center();
  QTest::mouseClick(t.view->viewport(), Qt::RightButton, {}, row);
  ProcessEvents();
  t.w->log.clear();
  t.m()->setClickCommand(kCmdClick);
  t.m()->setDoubleClickCommand(kCmdDouble);
  t.m()->setRightClickCommand(kCmdRight);
  EXPECT_EQ(t.m()->clickCommand(), kCmdClick);
  QTest::mouseClick(t.view->viewport(), Qt::RightButton, {}, row);
  QTest::mouseClick(t.view->viewport(), Qt::LeftButton, {}, row);
  QTest::mouseDClick(t.view->viewport(), Qt::LeftButton, {}, row);
  QTest::mouseClick(t.view->header()->viewport(), Qt::RightButton, {}, QPoint(5, 5));
  EXPECT_TRUE(t.w->Commands().empty());  // posted, not sent
  ProcessEvents();
  const std::vector<std::string> posted = t.w->Commands();
  EXPECT_EQ(std::count(posted.begin(), posted.end(), std::to_string(kCmdRight)), 1);
  EXPECT_EQ(std::count(posted.begin(), posted.end(), std::to_string(kCmdClick)), 1);
  EXPECT_EQ(std::count(posted.begin(), posted.end(), std::to_string(kCmdDouble)), 1);
  t.m()->destroyClickHandler();
  EXPECT_EQ(t.m()->rightClickCommand(), -1);
}

// A row's background colour lies under the whole row, its indentation
// included; rows without one keep the view's own.
TEST(TreeView, RowViewPaintsTheRowBackground) {
  TreeFixture t;
  LTreeNode* bank = t.m()->addItemLast("Banking", nullptr, -1, 1);
  LTreeNode* checking = t.m()->addItemLast("Checking", bank, -1, 2);
  t.m()->expandItem(bank);
  checking->representedObject->backgroundColor = QColor(255, 236, 160);
  ProcessEvents();
  const QImage image = t.view->viewport()->grab().toImage();
  ASSERT_NE(t.view->rowView, nullptr);
  EXPECT_EQ(t.view->rowView->identifier, "RowView");
  EXPECT_EQ(t.view->rowView->_outlineView, t.view);
  const QRect child = t.view->visualRect(t.m()->indexOfTreeNode(checking));
  const double s = image.devicePixelRatio();
  EXPECT_EQ(image.pixelColor(static_cast<int>(2 * s), static_cast<int>(child.center().y() * s)), QColor(255, 236, 160));
  const QRect parent = t.view->visualRect(t.m()->indexOfTreeNode(bank));
  EXPECT_NE(image.pixelColor(static_cast<int>(2 * s), static_cast<int>(parent.center().y() * s)),
            QColor(255, 236, 160));
}

}  // namespace pwtest
