// The outline-view family every list and tree control is shown through: the
// cell and row models, the tree of row nodes, the views (a QTreeView for
// trees, a QTableView for flat lists, over our own item model) and what they
// share, their cell editor and header, and the manager that owns the
// rows, numbers them through the expanded rows, reloads the view once per
// turn of the event loop keeping the selection, sorts, deletes and turns the
// view's events into commands of the owning window. Main thread only.
#pragma once
#include <QAbstractItemModel>
#include <QColor>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeView>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "toolkit/LListView.h"
#include "toolkit/views/LCocoaListControlClickHandler.h"

class LWindow;
class LCocoaOutlineViewManager;
class LCocoaOutlineViewRowModel;

// One cell: text, images (positions in the manager's image list) and the
// caller's 64-bit value.
struct LCocoaOutlineViewItemModel {
  QString text;
  uint64_t data = 0;
  int image = -1;             // shown normally; -1 none
  int selectedImage = -1;     // shown while the row is selected; -1: image
  bool canShowImage = false;  // the cell is laid out with an image area
  bool exists = false;        // a text, image or value was set
};

// What a row answers for its cells; a column is named by its identifier.
class LCocoaOutlineViewRowDelegate {
 public:
  virtual ~LCocoaOutlineViewRowDelegate() = default;
  virtual LCocoaOutlineViewItemModel* itemForColumn(const QString& column) = 0;
  virtual void setText(const char* text, const QString& column) = 0;
  virtual QString textForColumn(const QString& column) = 0;
  virtual void setImage(int image, const QString& column) = 0;
  virtual int imageForColumn(const QString& column) = 0;
  virtual void setData(uint64_t data, const QString& column) = 0;
  virtual uint64_t dataForColumn(const QString& column) = 0;
};

struct LTreeNode;

// One row: its place in the tree, expansion, check box and colours.
class LCocoaOutlineViewRowModel {
 public:
  virtual ~LCocoaOutlineViewRowModel() = default;
  LCocoaOutlineViewItemModel* getColumnItem(const QString& column) {
    return delegate ? delegate->itemForColumn(column) : nullptr;
  }
  QString getColumnText(const QString& column) { return delegate ? delegate->textForColumn(column) : QString(); }
  bool isExpanded() const { return expanded; }

  bool canHaveChildRows = false;
  bool expanded = false;                             // kept current from the view's expand and collapse
  bool checkboxState = false;                        // the row's check box is checked
  bool showCheckBox = true;                          // the row shows a check box where the list has them
  LTreeNode* treeNode = nullptr;                     // the node holding this model
  LCocoaOutlineViewRowDelegate* delegate = nullptr;  // answers for the cells
  std::optional<QColor> textColor;                   // none: the system text colour
  std::optional<QColor> backgroundColor;             // none: the default background
};

// A node of the row tree; it owns its row model and its children.
struct LTreeNode {
  std::unique_ptr<LCocoaOutlineViewRowModel> representedObject;
  LTreeNode* parent = nullptr;
  std::vector<std::unique_ptr<LTreeNode>> children;
  int indexInParent = 0;  // position among the parent's children
  bool isLeaf() const { return children.empty(); }
};

// A sort descriptor: the column it is keyed by and the direction.
struct LSortDescriptor {
  QString key;
  bool ascending = true;
};

// The text field of an open cell editor.
class LCocoaOutlineViewTextField : public QLineEdit {
 public:
  LCocoaOutlineViewTextField(QWidget* parent, class LCocoaOutlineViewCore* view, const QString& columnId);
  void focusOutEvent(QFocusEvent* event) override;

  LCocoaOutlineViewCore* outlineView;   // the view it edits in; not owned
  std::optional<QColor> textColorSave;  // put back when editing ends
};

// Makes the cell editors and remembers the one that is open.
class LCocoaOutlineViewCellDelegate : public QStyledItemDelegate {
 public:
  explicit LCocoaOutlineViewCellDelegate(class LCocoaOutlineViewCore* view);
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
  // Rows leave air above and below their text and hold a check box whole.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  LCocoaOutlineViewCore* view;                          // not owned
  mutable QPointer<LCocoaOutlineViewTextField> editor;  // the open editor
  mutable QPersistentModelIndex editedIndex;            // the cell it edits
};

// The column header; draws the sort indicator only for sortable lists.
class LCocoaOutlineViewHeaderCell : public QHeaderView {
 public:
  LCocoaOutlineViewHeaderCell(class LCocoaOutlineViewCore* view);
  LCocoaOutlineViewCore* outlineView;  // not owned
};

// The row view: puts the row's background colour under the whole row,
// the indentation and the space after the last column included, before the
// view draws the row's cells and its selection as it always does. One is
// made per view and reused for every row it draws.
class LCocoaOutlineViewRowImpl {
 public:
  explicit LCocoaOutlineViewRowImpl(class LCocoaOutlineViewCore* view) : _outlineView(view) {}
  void drawBackgroundInRect(QPainter* painter, const QRect& rect) const;

  const QString identifier = QStringLiteral("RowView");
  std::optional<QColor> backgroundColor;  // of the row being drawn; none: the view's own
  LCocoaOutlineViewCore* _outlineView;    // not owned
};

// What every view of the family keeps and does, whichever Qt view shows its
// rows: the tree view (LCocoaOutlineViewImpl) lays out every row, rows
// within rows included; the flat list (LCocoaListViewImpl) only measures
// its first row and finds the others by their number. The manager speaks
// to its view through this.
class LCocoaOutlineViewCore {
 public:
  virtual ~LCocoaOutlineViewCore() = default;

  // The Qt view that shows the rows (this object).
  virtual QAbstractItemView* itemView() = 0;
  const QAbstractItemView* itemView() const { return const_cast<LCocoaOutlineViewCore*>(this)->itemView(); }
  // The column header.
  virtual QHeaderView* header() const = 0;
  // Lays the rows out now rather than at the next paint, which would then
  // find its scroll bars changed and paint the list a second time.
  virtual void layoutRowsNow() = 0;
  // Shows or hides the rows within a row; a flat list has none.
  virtual void setRowExpanded(const QModelIndex& index, bool expanded) {
    (void)index;
    (void)expanded;
  }

  void setID(int id);
  // Nestable: only the outermost pair suspends and resumes drawing.
  void beginUpdates();
  void endUpdates();
  bool isRedrawSuspended() const { return nBeginUpdatesCntr > 0; }
  void runBlockEvenIfSuspended(const std::function<void()>& block);
  int firstSelectedRow();
  int numberOfSelectedRows();
  void scrollByOneRow(bool down);
  void scrollToRow(int row);
  int rowHeight();
  bool isEditable() const { return _editable; }
  void setEditable(bool editable) { _editable = editable; }
  bool sortableHeader() const { return _sortableHeader; }
  void setSortableHeader(bool sortable);
  bool hierarchical() const { return _hierarchical; }
  void setHierarchical(bool flag) { _hierarchical = flag; }
  // The manager serving the view; the view owns it.
  LCocoaOutlineViewManager* outlineManager() const { return pManager.get(); }
  void setOutlineManager(std::unique_ptr<LCocoaOutlineViewManager> manager);
  // The first responder lies inside the view (an open editor included).
  bool hasFocusInside();
  virtual void textFieldReceivedFocus(LCocoaOutlineViewTextField* field) { (void)field; }

  LWindow* pWindow = nullptr;      // the window that owns the control; not owned
  uint64_t nBeginUpdatesCntr = 0;  // nesting depth of beginUpdates
  bool _editable = false;          // cells may be edited in place
  bool _singleRowSelection = false;
  bool _sortableHeader = false;                   // header clicks sort the rows
  bool _hierarchical = false;                     // rows may have child rows
  bool _hasCheckboxes = false;                    // rows carry check boxes (tree view)
  int nUpdatesSuspendedAtBase = 0;                // how often drawing was turned off
  LCocoaOutlineViewCellDelegate* cellDelegate{};  // owned by the view as child
  // The row view, made the first time a row is drawn; null before.
  mutable std::unique_ptr<LCocoaOutlineViewRowImpl> rowView;

 protected:
  // Sets up the Qt view: header, selection, editing, the cell delegate.
  void setUpView(const QRect& rect, LWindow* window, LCocoaOutlineViewHeaderCell* headerCell);
  // Lets go of the manager before the view goes.
  void releaseManager();
  // Keyboard search only for keys without modifiers: true when the key is
  // a printable one typed with a modifier, which the view leaves alone.
  static bool ignoresModifiedText(QKeyEvent* event);
  // Control stands for Command here: Control with a key that moves (Home,
  // End, Page Up, Page Down, the up and down arrows) moves the selection as
  // the key alone does, so that the row shown as current is the selected
  // one. The key of such an event, 0 for any other event.
  static int controlledMoveKey(const QEvent* event);
  // Only what is selected looks selected: a list given the focus with no
  // row selected has no current row either, which the style would draw
  // lightly highlighted (the arrow keys then start at the first row).
  void dropCurrentWithoutSelection();
  void reportFocus();
  // Puts the row view's background under the whole row at the option's
  // place, the whole width of the view.
  void drawRowBackground(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
  // Runs the layout with the scroll bars' frames not drawn again unless
  // they moved, changed size, came or went.
  void layOutScrollBarsQuietly(const std::function<void()>& layout);
  int nLaidOutViewportHeight = 0;  // the viewport's height at the last layout

  std::unique_ptr<LCocoaOutlineViewManager> pManager;
};

// The family's behaviour on a Qt view (QTreeView or QTableView).
template <class QtView>
class LCocoaOutlineViewBase : public QtView, public LCocoaOutlineViewCore {
 public:
  LCocoaOutlineViewBase(const QRect& rect, LWindow* window);
  ~LCocoaOutlineViewBase() override;

  QAbstractItemView* itemView() override { return this; }
  QHeaderView* header() const override;
  using LCocoaOutlineViewCore::rowHeight;
  void layoutRowsNow() override { this->executeDelayedItemsLayout(); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event = nullptr) const override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // The window's taking or losing the key, which the Qt view answers by
  // drawing the whole view again, draws only what shows it.
  bool viewportEvent(QEvent* event) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
  // Lays out the header and scroll bars as the Qt view does, without
  // drawing the scroll bars again when they neither moved nor changed: the
  // view raises both scroll bars above each other in turn at every layout
  // (each reload of the rows), which would repaint both each time.
  void updateGeometries() override;
  bool event(QEvent* event) override;

 private:
  // Runs the Qt view's handling of a change of the focus or of the key,
  // which draws the whole view again, with drawing held; then draws again
  // only what shows the focus: the selected rows, the current row and the
  // frame around the rows (a register of many rows is not drawn whole when
  // its window takes the focus back from a dialog).
  void redrawFocusRowsOnly(const std::function<void()>& change);
};

extern template class LCocoaOutlineViewBase<QTreeView>;
extern template class LCocoaOutlineViewBase<QTableView>;

// The view of every tree control: a tree view, which lays out every row.
class LCocoaOutlineViewImpl : public LCocoaOutlineViewBase<QTreeView> {
 public:
  LCocoaOutlineViewImpl(const QRect& rect, LWindow* window);

  void setRowExpanded(const QModelIndex& index, bool expanded) override { setExpanded(index, expanded); }

 protected:
  // The row view first, then the row's cells.
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The rows of one view, served to it as a Qt item model. The manager keeps
// its rows as a tree of nodes; a subclass may keep them otherwise (the list
// view keeps flat rows compactly) by answering the row hooks below, which
// every operation on rows goes through.
class LCocoaOutlineViewManager : public QAbstractItemModel {
 public:
  LCocoaOutlineViewManager(LCocoaOutlineViewCore* view, LWindow* window);
  ~LCocoaOutlineViewManager() override;

  // A row's identity that lasts across reloads, sorts and the deletion of
  // other rows: the address of its node, or the subclass's own key; 0 is no
  // row.
  using RowKey = uint64_t;

  // Rows.
  virtual uint64_t rowCount();
  static uint64_t rowCountOfTree(LTreeNode* node);
  LTreeNode* treeNodeOfRow(int row, LTreeNode* parent);
  LTreeNode* treeNodeOfRow(const QString& text, const QString& columnId, LTreeNode* parent);
  int searchForTreeNode(LTreeNode* parent, int fromRow, const std::function<bool(LTreeNode*)>& test);
  int indexOfNode(LTreeNode* node);
  bool isRowValid(int row) { return row >= 0 && indexOfRow(row).isValid(); }
  LTreeNode* assignRow(std::unique_ptr<LCocoaOutlineViewRowModel> row, const char* parentKey, int index);
  void deleteRow(int row);
  void deleteAllRows();
  // The model index of a row in a table column (invalid when there is
  // none), and the row of a model index (-1 when none).
  virtual QModelIndex indexOfRow(int row, int column = 0);
  virtual int rowOfIndex(const QModelIndex& index);

  // Reloading keeping the selection; keys: null for the current selection.
  void reloadAndRestoreSelections() { reloadAndRestoreGivenSelections(nullptr); }
  void reloadAndRestoreGivenSelections(const std::vector<RowKey>* keys);
  void queueReloadAndRestoreSelections(const std::vector<RowKey>* keys);
  void ReloadAndRestoreSelectionsNow(bool onlyWhenQueued = false);
  // The selected rows, ascending, each once; selecting rows by number.
  // While a queued reload holds a selection (rows were inserted that the
  // view has not seen yet), that selection is the one that counts.
  std::vector<int> selectedRows();
  void selectRows(std::vector<int> rows, bool extend);
  // The key of a row (0 when there is none) and the row of a key (-1 when
  // it names none).
  virtual RowKey keyOfRow(int row);
  virtual int rowOfKey(RowKey key);
  // The keys of the selected rows in row order; selecting rows by key
  // (keys of rows no longer shown are skipped).
  std::vector<RowKey> selectedRowKeys();
  void selectRowKeys(const std::vector<RowKey>& keys, bool extend);
  // The nodes of the selected rows in row order.
  std::vector<LTreeNode*> selectedNodes();
  void selectNodes(const std::vector<LTreeNode*>& nodes, bool extend);

  // Editing.
  void endRowEditing();
  void reloadCellPreservingFocusAtRow(int row, int column);

  // Sorting by the first element of arrSortDesc.
  void sortRows();
  void sortDescriptorsDidChange(const LSortDescriptor& descriptor);
  // The header's sort indicator moved to another column.
  virtual void sortIndicatorDidMove() {}
  // Orders the node's children (and theirs) under the descriptor, its
  // direction applied once.
  virtual void sortChildren(LTreeNode* node, const LSortDescriptor& descriptor);

  // The in-place edit handler: the base only stores it; the list and the
  // tree view keep their own.
  virtual LOutlineViewLabelEditHandler* editHandler() const { return _editHandler; }
  virtual void setEditHandler(LOutlineViewLabelEditHandler* handler) { _editHandler = handler; }

  // Commands: -1 for none.
  int selectionChangeCommand = -1;
  int checkStateChangeCommand = -1;
  int dragStartCommand = -1;
  void setClickCommand(int command);
  void setDoubleClickCommand(int command);
  void setRightClickCommand(int command);
  int clickCommand() const { return clickHandler ? clickHandler->clickCommand() : -1; }
  int doubleClickCommand() const { return clickHandler ? clickHandler->doubleClickCommand() : -1; }
  int rightClickCommand() const { return clickHandler ? clickHandler->rightClickCommand() : -1; }
  // Made by the first command setter when the manager has a window.
  void createClickHandler();
  void destroyClickHandler();
  // Sends a command to the owning window at once.
  void sendToWindow(int command);
  // Posts a command to the owning window for a later turn of the loop.
  void postToWindow(int command);

  // Hooks of the view.
  virtual void outlineViewSelectionDidChange();
  // The row view for a row (the view's one, made when needed), and the row
  // model's background colour given to it (none when the row has none).
  LCocoaOutlineViewRowImpl* outlineViewRowViewForItem(const QModelIndex& index);
  void outlineViewDidAddRowView(LCocoaOutlineViewRowImpl* rowView, const QModelIndex& index);
  // The background colour of a row; none for the view's own.
  virtual std::optional<QColor> rowBackgroundColor(const QModelIndex& index) const;
  void outlineViewItemDidExpand(const QModelIndex& index, bool expanded);

  // The node behind a model index; the root for an invalid one.
  LTreeNode* nodeOfIndex(const QModelIndex& index) const;
  QModelIndex indexOfTreeNode(LTreeNode* node, int column = 0) const;
  int tableColumnCount() const { return static_cast<int>(tableColumns.size()); }
  int tableColumnOfId(const QString& id) const;

  // The item model.
  QModelIndex index(int row, int column, const QModelIndex& parent) const override;
  QModelIndex parent(const QModelIndex& index) const override;
  int rowCount(const QModelIndex& parent) const override;
  int columnCount(const QModelIndex& parent) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  bool hasChildren(const QModelIndex& parent) const override;
  void sort(int column, Qt::SortOrder order) override;

  // A column of the view: identifier, header title, alignment, width rules.
  struct TableColumn {
    QString identifier;
    QString title;
    int alignment = 0;  // 0 left, 1 right, 2 centre
    int minWidth = 0;   // points
    bool editable = false;
    bool stretch = false;
    int kind = 0;               // column kind: 0 text, 1-4 the editor kinds
    int width = 0;              // points, the width it starts with
    int sampleWidth = 0;        // points: the width of the program's sample text; 0 none
    int contentWidth = 0;       // points: the width of its widest cell text as measured; 0 none
    int userWidth = 0;          // points: a width the user or the program gave it; 0 none
    bool key = false;           // the hidden record key: an untitled column at most a character wide
    bool fitsContent = false;   // as wide as its widest text with the margins alone; if stretching, never narrower
    bool sortAscending = true;  // direction of the column's sort prototype
  };

  LWindow* pWindow;                                  // the owning window; not owned
  LCocoaOutlineViewCore* outlineView;                // the view served; not owned
  LTreeNode rootNode;                                // invisible root of the rows
  std::vector<TableColumn> tableColumns;             // the view's columns in model order
  std::vector<QString> arrColumnIDs;                 // data-column identifiers in order
  std::vector<QPixmap> arrImages;                    // the image list
  std::vector<LSortDescriptor> arrSortDesc;          // the current sort descriptor
  std::vector<LSortDescriptor> viewSortDescriptors;  // the view's own, empty until a sort
  QString nszColumn0ID;                              // key column: parents are found by its text
  bool bIgnoreSelectionChangeNotification = false;
  bool bReceivedSelectionChangeNotification = false;
  bool bReloadQueued = false;
  std::vector<RowKey> arrSelectedRowsQueued;             // the selection the queued reload restores
  bool bHeldSelection = false;                           // arrSelectedRowsQueued holds a given selection
  bool bAsyncValid = true;                               // the manager still serves a live view
  bool bNested = false;                                  // some row has child rows: numbering walks the tree
  int nReloads = 0;                                      // how many reloads reached the view
  LOutlineViewLabelEditHandler* _editHandler = nullptr;  // not owned

 protected:
  // Posts the click, double-click and right-click commands; made on demand.
  std::unique_ptr<LCocoaListControlClickHandler> clickHandler;

  // The row hooks, answered here for the tree of nodes: take the row out
  // of the model (the view is told), take every row out (inside a reset),
  // and order every row under the descriptor (false when every row kept its
  // place).
  virtual void removeRowAt(int row);
  virtual void removeAllRows();
  virtual bool sortAllRows(const LSortDescriptor& descriptor) {
    sortChildren(&rootNode, descriptor);
    return true;
  }
  // The keys of the rows the view shows selected, in row order.
  virtual std::vector<RowKey> viewSelectionKeys();
  // Selects the rows' model indexes (column 0, in row order), contiguous
  // siblings as one range spanning every column.
  void selectIndexes(const std::vector<QModelIndex>& rows, bool extend);
  // Calls visit with the column-0 index of every selected row (a row may
  // come more than once).
  void forEachSelectedRow(const std::function<void(const QModelIndex&)>& visit);

  void renumberChildren(LTreeNode* node, size_t from = 0);
  // Takes the node out of the tree and out of the view's model.
  void removeChildNode(LTreeNode* node);
  // The node and the rows below it leave the tree.
  virtual void nodesWillBeRemoved(LTreeNode* subtree) { (void)subtree; }
  void restoreExpansion(LTreeNode* node);
};
