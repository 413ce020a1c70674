// The tree control over the outline-view family: one column of items with
// images, values, check boxes and labels edited in place.
#include "toolkit/views/LCocoaTreeView.h"

#include <QDrag>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <algorithm>

#include "foundation/LSystemUtils.h"
#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaView.h"
#include "toolkit/cocoa/LCocoaViewCommands.h"
#include "toolkit/cocoa/LCocoaViewServices.h"

// The view shows what the manager, its item model, holds: a tree of nodes below rootNode, each
// owning its children and a row object with the text, images, data and check state. Callers pass a
// null parent for the top level. Changes by the program go to the row object and are then
// signalled with dataChanged, while new items need a reload. Changes by the user come in through
// the model's setData and the selection notice, and go on from there to the window or the edit
// handler.
const char* const kTreeViewColumnId = "TVCOLUMN";
// Serves as both the format name and the content of a drag, so the dragged data tells that a row
// is coming but not which one.
const char* const kTreeViewRowDragType = "com.qxvsoftware.LCocoaTreeViewRowModel";

namespace {

// The column's least width, and what each level below the top adds.
constexpr int kTreeColumnMinWidth = 200;
// Used by addItem to widen the column as the tree deepens.
constexpr int kTreeLevelIndent = 16;

}  // namespace

// ---- The view ----

LCocoaTreeViewImpl::LCocoaTreeViewImpl(const QRect& rect, LWindow* window) : LCocoaOutlineViewImpl(rect, window) {
  setHierarchical(true);
  setOutlineManager(std::make_unique<LCocoaTreeViewManager>(this, window));
}

// The cast holds because the constructor installs an LCocoaTreeViewManager; a manager of another
// type must not be put in its place.
LCocoaTreeViewManager* LCocoaTreeViewImpl::manager() const {
  return static_cast<LCocoaTreeViewManager*>(outlineManager());
}

void LCocoaTreeViewImpl::setDefaultSettingsAndFlags(LTreeFlags flags) {
  const bool editable = (flags & kTreeEditLabels) != 0;
  setEditable(editable);
  // The edit flag is kept in two places, the view and the manager's one column, and both are set
  // here so that they agree.
  if (LCocoaTreeViewManager* m = manager(); m && !m->tableColumns.empty()) m->tableColumns[0].editable = editable;
  setHierarchical(true);
  // The manager reads this flag each time it is asked for data or flags, so the items need no
  // rebuilding when it changes.
  _hasCheckboxes = (flags & kTreeCheckBoxes) != 0;
  setSelectionBehavior(QAbstractItemView::SelectRows);
  header()->setStretchLastSection(true);
  header()->setSectionsMovable(false);
  // A tree of one column needs no header line.
  setHeaderHidden(true);
  // Items sort by their text, digit runs by value.
  setSortableHeader(true);
}

void LCocoaTreeViewImpl::textFieldReceivedFocus(LCocoaOutlineViewTextField* field) { (void)field; }

void LCocoaTreeViewImpl::mousePressEvent(QMouseEvent* event) {
  // The window gets a right click first. If it takes the command, the base class does not see the
  // press and so cannot act on it.
  if (event->button() == Qt::RightButton && LWindowSpecific::sendCommandWithKey(this, &kRightClickCommandKey, pWindow))
    return;
  LCocoaOutlineViewImpl::mousePressEvent(event);
}

void LCocoaTreeViewImpl::startDrag(Qt::DropActions actions) {
  LCocoaTreeViewManager* m = manager();
  // Without a drag handler no drag begins.
  if (!m || !m->pDragHandler) return;
  (void)actions;
  auto* mime = new QMimeData;
  mime->setData(kTreeViewRowDragType, kTreeViewRowDragType);
  // Qt takes over both objects: the drag owns its mime data and is deleted by Qt when it is over.
  // exec returns only once the drag has ended.
  auto* drag = new QDrag(this);
  drag->setMimeData(mime);
  drag->exec(Qt::MoveAction | Qt::CopyAction);
}

// ---- One item ----

LCocoaTreeViewRowModel::LCocoaTreeViewRowModel() {
  // The row is its own delegate, so the manager's calls through delegate land in the methods
  // below.
  delegate = this;
  // Lets an item take children later, even while it has none.
  canHaveChildRows = true;
}

// There is one column, so the column name is ignored here and in the methods below, and one _item
// holds everything.
LCocoaOutlineViewItemModel* LCocoaTreeViewRowModel::itemForColumn(const QString&) { return &_item; }

void LCocoaTreeViewRowModel::setText(const char* text, const QString&) {
  // Null text is stored as an empty string.
  _item.text = QString::fromUtf8(text ? text : "");
  _item.exists = true;
}

QString LCocoaTreeViewRowModel::textForColumn(const QString&) { return _item.text; }

void LCocoaTreeViewRowModel::setImage(int image, const QString&) {
  _item.image = image;
  _item.exists = true;
}

void LCocoaTreeViewRowModel::setSelectedImage(int image, const QString&) {
  _item.selectedImage = image;
  _item.exists = true;
}

int LCocoaTreeViewRowModel::imageForColumn(const QString&) { return _item.image; }

void LCocoaTreeViewRowModel::setData(uint64_t data, const QString&) {
  _item.data = data;
  _item.exists = true;
}

uint64_t LCocoaTreeViewRowModel::dataForColumn(const QString&) { return _item.data; }

// ---- The manager ----

LCocoaTreeViewManager::LCocoaTreeViewManager(LCocoaTreeViewImpl* view, LWindow* window)
    : LCocoaOutlineViewManager(view, window), treeView(view) {
  TableColumn column;
  column.identifier = QString::fromUtf8(kTreeViewColumnId);
  column.minWidth = kTreeColumnMinWidth;
  column.width = kTreeColumnMinWidth;
  column.stretch = true;
  tableColumns.push_back(column);
  // Goes in step with tableColumns, so index 0 means the same column in both lists.
  arrColumnIDs.push_back(column.identifier);
  // Every read or write of an item's value below passes this name as its column.
  nszColumn0ID = column.identifier;
  arrSortDesc.push_back({column.identifier, true});
  bNested = true;
}

// Returns a new row that the caller has to own; InsertItem hands it to the node at once.
LCocoaTreeViewRowModel* LCocoaTreeViewManager::createItem(const char* text, int image, uint64_t data) {
  auto* row = new LCocoaTreeViewRowModel;
  const QString column = nszColumn0ID;
  row->setText(text, column);
  row->setData(data, column);
  // A number outside the image list is dropped and the row keeps its default image.
  if (ImageInList(image)) row->setImage(image, column);
  auto* item = const_cast<LCocoaOutlineViewItemModel*>(&row->item());
  item->canShowImage = true;
  return row;
}

// Top-level items have depth 1, since rootNode counts as their parent; rootNode itself and null
// give 0.
int LCocoaTreeViewManager::Depth(LTreeNode* item) {
  int depth = 0;
  for (LTreeNode* n = item; n && n->parent; n = n->parent) ++depth;
  return depth;
}

// The caller sees to it that parent is not null and that at is no more than the number of
// children. The view is not told here, so addItem and addItemFirst reload afterwards.
LTreeNode* LCocoaTreeViewManager::InsertItem(const char* text, LTreeNode* parent, size_t at, int image, uint64_t data) {
  auto node = std::make_unique<LTreeNode>();
  node->parent = parent;
  node->representedObject.reset(createItem(text, image, data));
  node->representedObject->treeNode = node.get();
  // Taken before the move below, which leaves node empty.
  LTreeNode* added = node.get();
  parent->children.insert(parent->children.begin() + static_cast<std::ptrdiff_t>(at), std::move(node));
  // Siblings from this place on have shifted by one, and the sibling methods find their way by
  // indexInParent.
  renumberChildren(parent, at);
  return added;
}

LTreeNode* LCocoaTreeViewManager::addItem(const char* text, LTreeNode* parent, LTreeNode* after, int image,
                                          uint64_t data) {
  if (!parent) parent = &rootNode;
  size_t at = parent->children.size();
  // With children A, B, C and after set to B, at becomes 2 and the item lands before C. When after
  // is null or not a child of parent, at stays at the end.
  for (size_t i = 0; after && i < parent->children.size(); ++i)
    if (parent->children[i].get() == after) at = i + 1;
  LTreeNode* added = InsertItem(text, parent, at, image, data);
  // Deeper items need a wider column.
  const int wanted = kTreeColumnMinWidth + kTreeLevelIndent * (Depth(added) - 1);
  // An item at depth 3 wants 200 + 16 * 2 = 232. The least width only grows, and a column already
  // wider is left alone.
  if (tableColumns[0].minWidth < wanted) {
    tableColumns[0].minWidth = wanted;
    if (treeView->header()->sectionSize(0) < wanted) treeView->header()->resizeSection(0, wanted);
  }
  // Reloaded before the scroll, which needs an index for the new item.
  reloadAndRestoreSelections();
  treeView->scrollTo(indexOfTreeNode(added));
  return added;
}

LTreeNode* LCocoaTreeViewManager::addItemFirst(const char* text, LTreeNode* parent, int image, uint64_t data) {
  LTreeNode* added = InsertItem(text, parent ? parent : &rootNode, 0, image, data);
  reloadAndRestoreSelections();
  treeView->scrollTo(indexOfTreeNode(added));
  return added;
}

LTreeNode* LCocoaTreeViewManager::addItemLast(const char* text, LTreeNode* parent, int image, uint64_t data) {
  return addItem(text, parent, nullptr, image, data);
}

void LCocoaTreeViewManager::deleteItem(LTreeNode* item) {
  // rootNode is a member of the manager and carries the whole tree, so it cannot be deleted.
  if (!item || item == &rootNode || !item->parent) return;
  // Forget the selection of the rows that go.
  std::vector<LTreeNode*> kept;
  for (LTreeNode* n : selectedIndexes) {
    bool inside = false;
    // Climbs from the selected node to the top: meeting item on the way means the node is item
    // itself or lies below it.
    for (LTreeNode* p = n; p; p = p->parent) inside = inside || p == item;
    if (!inside) kept.push_back(n);
  }
  // Has to happen before the removal. The list holds plain pointers, and the next selection change
  // would otherwise follow them to deleted nodes.
  selectedIndexes.swap(kept);
  removeChildNode(item);
}

void LCocoaTreeViewManager::ReloadItem(LTreeNode* item) {
  const QModelIndex i = indexOfTreeNode(item);
  // A node without a valid index has nothing on show to refresh.
  if (i.isValid()) emit dataChanged(i, i);
}

void LCocoaTreeViewManager::setText(const char* text, LTreeNode* item) {
  if (!item) return;
  item->representedObject->delegate->setText(text, nszColumn0ID);
  ReloadItem(item);
}

// The buffer must have room for kShortTextSize bytes, the limit given to the copy. A null item
// yields an empty string.
char* LCocoaTreeViewManager::getText(char* buffer, LTreeNode* item) {
  buffer[0] = '\0';
  if (item)
    StrlcpyUTF8(buffer, item->representedObject->getColumnText(nszColumn0ID).toUtf8().constData(), kShortTextSize);
  return buffer;
}

void LCocoaTreeViewManager::setImage(int image, LTreeNode* item) {
  if (!item || !ImageInList(image)) return;
  item->representedObject->delegate->setImage(image, nszColumn0ID);
  ReloadItem(item);
}

void LCocoaTreeViewManager::setSelectedImage(int image, LTreeNode* item) {
  if (!item || !ImageInList(image)) return;
  // The cast holds because InsertItem takes its rows from createItem, which makes this type.
  static_cast<LCocoaTreeViewRowModel*>(item->representedObject.get())->setSelectedImage(image, nszColumn0ID);
  ReloadItem(item);
}

int LCocoaTreeViewManager::imageForItem(LTreeNode* item) {
  if (!item) return 0;
  const int image = item->representedObject->delegate->imageForColumn(nszColumn0ID);
  // The stored number is checked again on the way out, and 0 is returned if the list does not have
  // it.
  return ImageInList(image) ? image : 0;
}

void LCocoaTreeViewManager::setData(uint64_t data, LTreeNode* item) {
  if (item) item->representedObject->delegate->setData(data, nszColumn0ID);
}

// Null gives 0, the same as an item whose data is 0.
uint64_t LCocoaTreeViewManager::dataForItem(LTreeNode* item) {
  return item ? item->representedObject->delegate->dataForColumn(nszColumn0ID) : 0;
}

LTreeNode* LCocoaTreeViewManager::getSelectedItem() {
  const std::vector<LTreeNode*> nodes = selectedNodes();
  // With several items selected, only the first of the list is returned.
  return nodes.empty() ? nullptr : nodes.front();
}

void LCocoaTreeViewManager::selectItem(LTreeNode* item) {
  // Null means select nothing.
  if (!item) {
    if (treeView->selectionModel()) treeView->selectionModel()->clearSelection();
    return;
  }
  // Opened first, because an item inside a collapsed branch has no row to select. If it still has
  // none, the old selection stays, as it is cleared only after the check.
  expandAncestors(item);
  if (indexOfNode(item) < 0) return;
  if (treeView->selectionModel()) treeView->selectionModel()->clearSelection();
  selectNodes({item}, false);
  treeView->scrollTo(indexOfTreeNode(item));
}

int LCocoaTreeViewManager::getItemIndex(LTreeNode* item) { return item ? indexOfNode(item) : -1; }

LTreeNode* LCocoaTreeViewManager::getItem(int row) { return row < 0 ? nullptr : treeNodeOfRow(row, nullptr); }

QRect LCocoaTreeViewManager::getItemRect(LTreeNode* item) {
  if (!item) return QRect();
  const QModelIndex i = indexOfTreeNode(item);
  if (!i.isValid()) return QRect();
  QRect r = treeView->visualRect(i);
  // visualRect answers in the viewport's coordinates; the result is wanted in the view's.
  r.moveTopLeft(treeView->viewport()->mapTo(treeView, r.topLeft()));
  // Covers the whole visible row, not just the label.
  r.setWidth(treeView->viewport()->width());
  const double scale = GetViewBackingScale(treeView);
  // At a scale of 2, a rectangle at (3, 40) of 180 by 20 becomes (6, 80) of 360 by 40.
  return QRect(static_cast<int>(r.x() * scale), static_cast<int>(r.y() * scale), static_cast<int>(r.width() * scale),
               static_cast<int>(r.height() * scale));
}

LTreeNode* LCocoaTreeViewManager::firstChildOfItem(LTreeNode* item) {
  if (!item) item = &rootNode;
  return item->children.empty() ? nullptr : item->children.front().get();
}

LTreeNode* LCocoaTreeViewManager::nextSiblingOfItem(LTreeNode* item) {
  if (!item || !item->parent) return nullptr;
  // Top-level items have siblings too, as their parent is rootNode.
  const size_t next = static_cast<size_t>(item->indexInParent) + 1;
  return next < item->parent->children.size() ? item->parent->children[next].get() : nullptr;
}

LTreeNode* LCocoaTreeViewManager::previousSiblingOfItem(LTreeNode* item) {
  if (!item || !item->parent || item->indexInParent <= 0) return nullptr;
  return item->parent->children[static_cast<size_t>(item->indexInParent) - 1].get();
}

// Gives the first top-level item rather than rootNode, or null for an empty tree, which expandItem
// accepts.
LTreeNode* LCocoaTreeViewManager::getRoot() { return firstChildOfItem(nullptr); }

void LCocoaTreeViewManager::expandTreeRoot() { expandItem(getRoot()); }

void LCocoaTreeViewManager::expandItem(LTreeNode* item) {
  // rootNode has no row of its own, so there is nothing to open.
  if (item && item != &rootNode) treeView->setExpanded(indexOfTreeNode(item), true);
}

void LCocoaTreeViewManager::collapseItem(LTreeNode* item) {
  if (item && item != &rootNode) treeView->setExpanded(indexOfTreeNode(item), false);
}

void LCocoaTreeViewManager::expandAncestors(LTreeNode* item) {
  std::vector<LTreeNode*> ancestors;
  for (LTreeNode* p = item ? item->parent : nullptr; p && p != &rootNode; p = p->parent) ancestors.push_back(p);
  // Collected from the item upwards but opened from the top down, so each parent is open before
  // its child. For A > B > item the list is B, A and the order of opening A, B. The item itself is
  // not opened.
  for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) expandItem(*it);
}

// Leaves the selection alone, unlike selectItem.
void LCocoaTreeViewManager::ensureVisible(LTreeNode* item) {
  if (!item) return;
  expandAncestors(item);
  treeView->scrollTo(indexOfTreeNode(item));
}

// For changes by the program: the row is redrawn but no command goes to the window, as it does
// after a click handled by setData.
void LCocoaTreeViewManager::changeCheckState(int row, bool check) {
  LTreeNode* node = getItem(row);
  if (!node) return;
  static_cast<LCocoaTreeViewRowModel*>(node->representedObject.get())->cellChecked = check;
  ReloadItem(node);
}

bool LCocoaTreeViewManager::isRowChecked(int row) {
  LTreeNode* node = getItem(row);
  // A stored check counts only while the box is on show, both for the tree and for this row.
  if (!node || !treeView->_hasCheckboxes || !node->representedObject->showCheckBox) return false;
  return static_cast<LCocoaTreeViewRowModel*>(node->representedObject.get())->cellChecked;
}

void LCocoaTreeViewManager::handleCheckboxClick() { sendToWindow(checkStateChangeCommand); }

void LCocoaTreeViewManager::handleEndEditing(LTreeNode* node, const QString& text) {
  // An edit that ends after its item has lost its row is not reported.
  if (!pEditHandler || !node || indexOfNode(node) < 0) return;
  // The text pointer is valid only during this call, so a handler that wants to keep the text must
  // copy it.
  pEditHandler->OnTreeViewLabelEdited(GetViewTag(treeView), node, text.toUtf8().constData());
}

void LCocoaTreeViewManager::outlineViewSelectionDidChange() {
  // Read before the base method runs, so the decision rests on the flag as it was when the notice
  // arrived. An ignored notice leaves selectedIndexes unchanged.
  const bool ignored = bIgnoreSelectionChangeNotification;
  LCocoaOutlineViewManager::outlineViewSelectionDidChange();
  if (ignored) return;
  const std::vector<LTreeNode*> now = selectedNodes();
  for (LTreeNode* old : selectedIndexes)
    if (std::find(now.begin(), now.end(), old) == now.end()) ReloadItem(old);
  // Going from A, B to B, C refreshes A in the loop above, then B and C here.
  for (LTreeNode* n : now) ReloadItem(n);
  selectedIndexes = now;
}

QVariant LCocoaTreeViewManager::data(const QModelIndex& index, int role) const {
  if (role == Qt::CheckStateRole) {
    // An empty value for this role makes Qt draw no check box.
    if (!index.isValid() || index.column() != 0 || !treeView->_hasCheckboxes) return QVariant();
    auto* row = static_cast<LCocoaTreeViewRowModel*>(nodeOfIndex(index)->representedObject.get());
    if (!row->showCheckBox) return QVariant();
    return row->cellChecked ? Qt::Checked : Qt::Unchecked;
  }
  return LCocoaOutlineViewManager::data(index, role);
}

Qt::ItemFlags LCocoaTreeViewManager::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = LCocoaOutlineViewManager::flags(index);
  // The empty area below the rows keeps the base flags and so cannot be checked or dragged.
  if (!index.isValid()) return f;
  if (treeView->_hasCheckboxes) f |= Qt::ItemIsUserCheckable;
  if (pDragHandler) f |= Qt::ItemIsDragEnabled;
  return f;
}

bool LCocoaTreeViewManager::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role == Qt::CheckStateRole) {
    if (!index.isValid() || !treeView->_hasCheckboxes) return false;
    auto* row = static_cast<LCocoaTreeViewRowModel*>(nodeOfIndex(index)->representedObject.get());
    // A partly checked value counts as off.
    const bool on = value.toInt() == Qt::Checked;
    row->checkboxState = on;
    // Stored before the signal and the command, so a window that answers by calling isRowChecked
    // reads the new state.
    row->cellChecked = on;
    emit dataChanged(index, index);
    handleCheckboxClick();
    return true;
  }
  // The base class stores the new label first; if it refuses, the edit handler hears nothing.
  if (!LCocoaOutlineViewManager::setData(index, value, role)) return false;
  if (role == Qt::EditRole) handleEndEditing(nodeOfIndex(index), value.toString());
  return true;
}
