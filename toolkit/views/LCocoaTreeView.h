// The tree control: a one-column outline of items, each with a text, an
// image, an image for the selected state and a 64-bit value, optionally with
// a check box per row, with labels edited in place and reported to a
// handler of the owning window. Items are named by their row node
// (LTreeNode); a null parent is the root. Main thread only.
#pragma once

#include <cstdint>

#include "toolkit/views/LCocoaOutlineView.h"

class LCocoaTreeViewManager;

// Creation flags of a tree view.
using LTreeFlags = uint32_t;
constexpr LTreeFlags kTreeEditLabels = 1u << 3;  // labels can be edited in place
constexpr LTreeFlags kTreeCheckBoxes = 1u << 8;  // rows have check boxes

// The column every item is shown in; also the key column.
extern const char* const kTreeViewColumnId;
// The drag type of a tree row.
extern const char* const kTreeViewRowDragType;

// Told when a label edit ends.
class LTreeViewLabelEditHandler : public LOutlineViewLabelEditHandler {
 public:
  // The control's id, the edited item and its new text in UTF-8.
  virtual void OnTreeViewLabelEdited(int controlId, LTreeNode* item, const char* text) = 0;
};

// Rows can be dragged while the tree has one.
class LTreeViewDragHandler {
 public:
  virtual ~LTreeViewDragHandler() = default;
};

class LCocoaTreeViewImpl : public LCocoaOutlineViewImpl {
 public:
  LCocoaTreeViewImpl(const QRect& rect, LWindow* window);

  void setDefaultSettingsAndFlags(LTreeFlags flags);
  LCocoaTreeViewManager* manager() const;
  void textFieldReceivedFocus(LCocoaOutlineViewTextField* field) override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void startDrag(Qt::DropActions actions) override;
};

// One item of the tree.
class LCocoaTreeViewRowModel : public LCocoaOutlineViewRowModel, public LCocoaOutlineViewRowDelegate {
 public:
  LCocoaTreeViewRowModel();

  const LCocoaOutlineViewItemModel& item() const { return _item; }
  // Every column reaches the one item.
  LCocoaOutlineViewItemModel* itemForColumn(const QString& column) override;
  void setText(const char* text, const QString& column) override;
  QString textForColumn(const QString& column) override;
  void setImage(int image, const QString& column) override;
  void setSelectedImage(int image, const QString& column);
  int imageForColumn(const QString& column) override;
  void setData(uint64_t data, const QString& column) override;
  uint64_t dataForColumn(const QString& column) override;

  bool cellChecked = false;  // what the row's check box shows

 private:
  LCocoaOutlineViewItemModel _item;
};

class LCocoaTreeViewManager : public LCocoaOutlineViewManager {
 public:
  LCocoaTreeViewManager(LCocoaTreeViewImpl* view, LWindow* window);

  LCocoaTreeViewRowModel* createItem(const char* text, int image, uint64_t data);
  LTreeNode* addItem(const char* text, LTreeNode* parent, LTreeNode* after, int image, uint64_t data);
  LTreeNode* addItemFirst(const char* text, LTreeNode* parent, int image, uint64_t data);
  LTreeNode* addItemLast(const char* text, LTreeNode* parent, int image, uint64_t data);
  void deleteItem(LTreeNode* item);

  void setText(const char* text, LTreeNode* item);
  // The text in the 260-byte buffer (empty for no item); answers the buffer.
  char* getText(char* buffer, LTreeNode* item);
  void setImage(int image, LTreeNode* item);
  void setSelectedImage(int image, LTreeNode* item);
  int imageForItem(LTreeNode* item);
  void setData(uint64_t data, LTreeNode* item);
  uint64_t dataForItem(LTreeNode* item);

  LTreeNode* getSelectedItem();
  void selectItem(LTreeNode* item);
  int getItemIndex(LTreeNode* item);
  LTreeNode* getItem(int row);
  // The row's rectangle in backing pixels, top-left origin; empty for null.
  QRect getItemRect(LTreeNode* item);
  LTreeNode* firstChildOfItem(LTreeNode* item);
  LTreeNode* nextSiblingOfItem(LTreeNode* item);
  LTreeNode* previousSiblingOfItem(LTreeNode* item);
  LTreeNode* getRoot();
  void expandTreeRoot();
  void expandItem(LTreeNode* item);
  void collapseItem(LTreeNode* item);
  void expandAncestors(LTreeNode* item);
  void ensureVisible(LTreeNode* item);

  void changeCheckState(int row, bool check);
  bool isRowChecked(int row);
  void handleCheckboxClick();
  // The end of a label edit: the handler hears of the node and its text.
  void handleEndEditing(LTreeNode* node, const QString& text);

  LTreeViewDragHandler* tvDragHandler() const { return pDragHandler; }
  void setTvDragHandler(LTreeViewDragHandler* handler) { pDragHandler = handler; }

  // The selection display: rows leaving or joining the selection show their
  // normal or selected image.
  void outlineViewSelectionDidChange() override;

  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  LCocoaTreeViewImpl* treeView;  // the view served; not owned
  // The base's edit handler is this one: only a tree's kind is kept.
  LOutlineViewLabelEditHandler* editHandler() const override { return pEditHandler; }
  void setEditHandler(LOutlineViewLabelEditHandler* handler) override {
    pEditHandler = dynamic_cast<LTreeViewLabelEditHandler*>(handler);
  }

  LTreeViewLabelEditHandler* pEditHandler = nullptr;  // not owned
  LTreeViewDragHandler* pDragHandler = nullptr;       // not owned
  std::vector<LTreeNode*> selectedIndexes;            // rows selected at the last change

 private:
  bool ImageInList(int image) const { return image >= 0 && static_cast<size_t>(image) < arrImages.size(); }
  void ReloadItem(LTreeNode* item);
  // A new item at position at among the parent's children (no reload).
  LTreeNode* InsertItem(const char* text, LTreeNode* parent, size_t at, int image, uint64_t data);
  static int Depth(LTreeNode* item);
};
