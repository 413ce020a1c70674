// The list view: a flat multi-column list on the outline view's behaviour,
// shown by a table view that lays out no row of its own, with a header
// whose clicks sort the rows, an optional check-box column, a watermark image
// and a default text for an empty list, hover reports, click commands and
// row drags; its row model and its manager (columns, width rules, rows and
// cells, finding, sorting through the window's sorter, check states, batch
// deletion through the selected-rows iterator). The manager keeps its rows
// compactly (LListRowStore: UTF-8, no object per row) and converts only the
// cells the view asks for, which are the cells it paints. Main thread only.
#pragma once
#include <QPointer>
#include <QSet>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "toolkit/LListView.h"
#include "toolkit/views/LCocoaOutlineView.h"
#include "toolkit/views/LListRowStore.h"

class LCocoaListViewManager;

// Identifier of the check-box column.
extern const char* const kCheckboxColumnId;

// The list view. Its rows are as high as its first row, so that a row is
// found by its number alone: filling a list lays out no row, however long.
// It draws its rows, moves through them with the keys and shows its focus
// on the whole current row as the tree view of the family does.
class LCocoaListViewImpl : public LCocoaOutlineViewBase<QTableView> {
 public:
  LCocoaListViewImpl(const QRect& rect, LWindow* window);
  ~LCocoaListViewImpl() override;

  void setDefaultSettingsAndFlags(const LListFlags& flags);
  void setBackgroundImage(const QPixmap* image);
  // Where the watermark goes: the bottom-right corner of the visible area.
  QRect layoutBackgroundImage();
  void setMouseHoverHandler(LListviewMouseHoverHandler* handler);
  LListviewMouseHoverHandler* mouseHoverHandler() const { return pHoverHandler; }
  LCocoaListViewManager* manager() const;
  const QString& defaultText() const { return _defaultText; }
  void setDefaultText(const QString& text);
  void textFieldReceivedFocus(LCocoaOutlineViewTextField* field) override;
  // Shares the visible width among the columns by what their texts need
  // (columnWant: the title whole, the widest cell text, the minimum width).
  // With room to spare the stretching columns take the rest, each by its
  // need; in a list without one the last column does, so that the columns
  // reach the right edge. In a list too narrow every column first gives up
  // what it has beyond its texts' need (columnNeed: an empty column keeps
  // its title), then the stretching columns after the last fixed one (a
  // note) shrink towards their floors (columnFloor) and may leave the view.
  // The stretching columns before it (a payee, a category) give way last:
  // they are cut, the widest first, towards their floors only as far as the
  // last fixed column (the balance) would end beyond the view, so that the
  // fixed columns stay whole in view. Trailing columns that still leave the
  // view then take what their texts need: the list scrolls to them whole,
  // never to a sliver of a cut text. A width the user or the program gave
  // a fixed column stays. Runs again whenever the list changes size, its
  // rows are measured, or a column is resized.
  void stretchColumns();
  // The width a column takes when there is room: its minimum width, or what
  // its title (with the header's margins and sort indicator) and its widest
  // cell text need when that is more.
  int columnWant(const LCocoaOutlineViewManager::TableColumn& column) const;
  // The width of the column's title in the header, margins (and the sort
  // arrow of the sorted column) included.
  int columnTitleWidth(const LCocoaOutlineViewManager::TableColumn& column) const;
  // What the column needs to show its title and texts whole (never less
  // than the floor of a stretching column); below it a text is cut.
  int columnNeed(const LCocoaOutlineViewManager::TableColumn& column) const;
  // The narrowest a stretching column becomes: its title whole and a few
  // characters, at most what it needs.
  int columnFloor(const LCocoaOutlineViewManager::TableColumn& column) const;
  // Resizes a section as the list's own doing: no width given by the user.
  void resizeSectionQuietly(int section, int size);

  std::optional<QPixmap> backgroundImage;               // the watermark; none when unset
  LListviewMouseHoverHandler* pHoverHandler = nullptr;  // not owned
  QString _defaultText;                                 // drawn in an empty list

 protected:
  void paintEvent(QPaintEvent* event) override;
  void drawBackgroundInClipRect(QPainter& painter);
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // A list whose double click sends a command opens no editor on it (the
  // program, or the edit key, still does).
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

 public:
  using LCocoaOutlineViewBase<QTableView>::edit;

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void startDrag(Qt::DropActions actions) override;
  void resizeEvent(QResizeEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  // The keys move the current row as in the tree view: Home and End to the
  // first and last row and the page keys by the view's height in the
  // current column; Left and Right scroll sideways and keep the cell.
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  // Tab and Shift+Tab in a cell's editor end its edit and open the next or
  // previous editable text cell, as a spreadsheet does: the row's later
  // (earlier) cells first, then the next (previous) row's; past the list's
  // last (first) such cell the focus leaves the list.
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  // Every row takes the height of the first row, measured at each layout;
  // rows added since the last reload are laid out too.
  void doItemsLayout() override;
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QList<int>& roles = QList<int>()) override;
  // Sideways, a step is a share of the width by the number of columns.
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;

 public:
  // Lays out rows added since the last reload first, as the rows to show
  // may be among them. A cell of a hidden column (a row's key) stands for
  // its row: the row comes into sight, the view stays where it is sideways.
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

 private:
  // Has the row header count the model's rows again when they differ
  // (rows added since the last reload, which is queued); true if it did.
  bool countRowsAgain();
  // The editable text cell after (or before) the cell in reading order, the
  // hidden columns skipped; invalid when there is none.
  QModelIndex nextEditableTextCell(const QModelIndex& from, bool forward) const;
  // The height of the first row: the highest of its shown cells.
  int firstRowHeight() const;
  // Gives every row the first row's height; true when it changed.
  bool takeFirstRowHeight();
  // Draws the rows in the area: the row view's background, each shown
  // cell, and the focus around the whole current row.
  void drawRows(QPainter& painter, const QRect& area);
  void drawRow(QPainter& painter, const QStyleOptionViewItem& option, int row, int left, int right);
  // Stripes the empty area below the rows from top to bottom as rows
  // would be, counting on from the row, where the style asks for it.
  void drawAlternatingRows(QPainter& painter, QStyleOptionViewItem& option, int row, int top, int bottom);
  // The top row is always whole, scrolled to the end too (where the
  // table view would show the last row whole at the bottom instead, and
  // the top one cut): the rows below the last are left empty.
  void alignTopRow();
  // The row under the mouse (-1 none), drawn as hovered as a whole.
  void setHoverRow(int row);

  bool bStretching = false;  // stretchColumns is resizing sections
  int nHoverRow = -1;        // the row under the mouse; -1 none
};

// One row of a list: a handle on the row's record in its manager's store,
// made when asked for (no row is an object of its own). Cells are named by
// their column identifier; a handle without a manager names no row.
class LCocoaListViewRowModel {
 public:
  LCocoaListViewRowModel() = default;
  LCocoaListViewRowModel(LCocoaListViewManager* manager, uint32_t record) : owner(manager), nRecord(record) {}
  explicit operator bool() const { return owner != nullptr; }

  void setText(const char* text, const QString& column);
  QString textForColumn(const QString& column) const;
  void setImage(int image, const QString& column);
  int imageForColumn(const QString& column) const;
  void setData(uint64_t data, const QString& column);
  uint64_t dataForColumn(const QString& column) const;
  bool checkboxState() const;
  void setCheckboxState(bool checked);
  bool showCheckBox() const;
  void setShowCheckBox(bool show);

  LCocoaListViewManager* owner = nullptr;       // the manager holding the row; not owned
  uint32_t nRecord = LListRowStore::kNoRecord;  // the row's record in the manager's store
};

// The manager of a list view.
class LCocoaListViewManager : public LCocoaOutlineViewManager {
 public:
  LCocoaListViewManager(LCocoaListViewImpl* view, const LVColDynamicGlobal* columns, const char* section,
                        LWindow* window);
  ~LCocoaListViewManager() override;

  // Columns.
  int dataColumnOfId(const QString& id) const;
  int tableColumnOfData(int dataColumn) const;
  void adjustColumns(const LVColDynamicGlobal* columns);
  void saveColumnWidths(const char* section);
  void loadColumnWidths(const char* section);
  int getColumnWidth(int column);
  void setColumnWidth(int width, int column);
  void showHideColumn(int column, bool hide);
  bool isColumnHidden(int column);
  void setColumnHeaderTitle(const char* title, int column);
  // The column is never narrower than the text (the widest text it shows,
  // such as the largest amount), with the cell's margins.
  void setColumnSampleText(const char* text, int column);
  // The column is as wide as the widest text its rows hold, with the cell's
  // margins and no more; a stretching one is never narrower (every
  // column's texts are measured; see measureContent).
  void setColumnFitsContent(int column);
  void setHasCheckboxColumn(bool has);
  bool hasCheckboxColumn() const { return _hasCheckboxColumn; }
  // The column with the sort arrow needs room for it.
  void sortIndicatorDidMove() override;

  // Rows and cells.
  LCocoaListViewRowModel rowAtIndex(int row);
  // Sets a cell's text from UTF-8 that may not be valid: invalid sequences
  // are stored as the replacement character, as a QString would hold them.
  void storeText(uint32_t record, int dataColumn, const char* text);
  int addRow(const char* const* texts, int count, const uint64_t* data, int image);
  // Empties the list; from then on the source gives the texts of cells not
  // set (LWindow::SetListCellSource).
  void setCellSource(LListCellSource* source);
  // Appends rows whose texts come from the cell source; the number of rows.
  int addRows(int count);
  // Shows the row's cells again as the cell source now gives them.
  void refreshRow(int row);
  // Shows every row again and measures the columns again.
  // Shows every row again; measures the columns again when asked, else
  // keeps their widths unless a text shown now is wider than its column.
  void refreshRows(bool measure);
  int insertRow(const char* text, int index, int image, uint64_t data);
  void setImageForRow(LCocoaListViewRowModel row, const QString& column, int image);
  void setItemText(const char* text, int row, int column);
  bool getItemText(QString* text, int row, int column);
  // The cell's stored text as UTF-8 (or the editor's text while the user
  // edits the cell): into the buffer, at most kShortTextSize - 1 bytes cut
  // before an incomplete character; false when the cell has no text.
  bool getItemText(char* buffer, int row, int column);
  bool getItemEditString(QString* text, int row, int tableColumn);
  bool setItemEditString(const char* text, int row, int tableColumn);
  void setItemData(uint64_t data, int row, int column);
  uint64_t getItemData(int row, int column);
  int findRowWithText(const char* text, int column, int startRow);
  int findRowWithText(const char* text, const int* columns, int startRow, bool partialMatch, bool ignoreCase);
  int findRowWithTextPartialMatch(const char* text, int column, int startRow, bool ignoreCase);
  int findRowWithData(uint64_t data, int column, int startRow);
  void deleteRowWithText(const char* text);

  // Sorting.
  void setLvSorter(LListViewSorter* sorter);
  void sortRowsUsingColumn(int column);
  void sortRowsUsingColumn(int column, bool ascending);
  int getSortColumn();
  bool isSortAscending();

  // Check boxes and colours.
  void changeCheckState(int row, bool check);
  bool isRowChecked(int row);
  void showCheck(int row, bool show);
  void handleCheckboxClick(int row, bool checked);
  void setBackgroundColor(int row, const QColor& color);
  void setTextColor(int row, const QColor& color);
  void resetBackgroundColor(int row);
  void resetTextColor(int row);
  // The row's look: kListRow... bits of LListView.h (0 the plain look).
  void setRowStyle(int row, unsigned style);

  // Selected-rows iteration over a snapshot of the selected rows' keys;
  // rows deleted meanwhile no longer answer to their keys.
  struct SelectedRows {
    std::vector<RowKey> keys;
  };
  SelectedRows* createSelectedRowsArray();
  void deleteRowUsingIterator(int index, SelectedRows* rows);
  void endSelectedRowsIteration(SelectedRows* rows);

  // A list has no row nodes: rows are named by number or key. The node
  // operations of the outline manager are not for lists.
  LTreeNode* treeNodeOfRow(int row, LTreeNode* parent) = delete;
  LTreeNode* treeNodeOfRow(const QString& text, const QString& columnId, LTreeNode* parent) = delete;
  int searchForTreeNode(LTreeNode* parent, int fromRow, const std::function<bool(LTreeNode*)>& test) = delete;
  int indexOfNode(LTreeNode* node) = delete;
  LTreeNode* assignRow(std::unique_ptr<LCocoaOutlineViewRowModel> row, const char* parentKey, int index) = delete;
  std::vector<LTreeNode*> selectedNodes() = delete;
  void selectNodes(const std::vector<LTreeNode*>& nodes, bool extend) = delete;
  LTreeNode* nodeOfIndex(const QModelIndex& index) const = delete;
  QModelIndex indexOfTreeNode(LTreeNode* node, int column = 0) const = delete;

  // The row hooks of the outline manager, over the compact rows.
  uint64_t rowCount() override { return rows.Size(); }
  QModelIndex indexOfRow(int row, int column = 0) override;
  int rowOfIndex(const QModelIndex& index) override;
  RowKey keyOfRow(int row) override;
  int rowOfKey(RowKey key) override;

  void outlineViewSelectionDidChange() override;
  QModelIndex index(int row, int column, const QModelIndex& parent) const override;
  QModelIndex parent(const QModelIndex& index) const override;
  int rowCount(const QModelIndex& parent) const override;
  bool hasChildren(const QModelIndex& parent) const override;
  std::optional<QColor> rowBackgroundColor(const QModelIndex& index) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  void multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  LCocoaListViewImpl* listView;  // the view served
  // The base's edit handler is this one: only a list's kind is kept.
  LOutlineViewLabelEditHandler* editHandler() const override { return pEditHandler; }
  void setEditHandler(LOutlineViewLabelEditHandler* handler) override {
    pEditHandler = dynamic_cast<LListViewLabelEditHandler*>(handler);
  }

  LListViewLabelEditHandler* pEditHandler = nullptr;  // not owned
  LListViewSorter* pSorter = nullptr;                 // not owned
  // While the sorter compares the rows of one sort: the sort column and
  // direction, read once for the whole sort rather than at each comparison.
  std::optional<std::pair<int, bool>> sortingState;
  LListViewDragHandler* pDragHandler = nullptr;  // not owned
  // Measures the widest cell text of every column but the key, once after
  // each change of the rows: the few longest texts by bytes of a column are
  // measured, and the widest of them stands for the column.
  void measureContent();
  // Measures the rows from first to before end: a column whose texts there
  // are wider than its measure takes their width; with growOnly false the
  // measure becomes theirs (the whole list measured).
  void measureContent(size_t first, size_t end, bool growOnly);
  // Queues measureContent for the next turn of the event loop.
  void queueMeasuring();
  bool bMeasureQueued = false;  // a measuring is queued for the next turn
  bool bKeepingWidths = false;  // the rows shown again now are not measured
  bool _hasCheckboxColumn = false;
  QHash<QString, int> columnOfId;            // data-column index by identifier
  LListRowStore rows;                        // the rows, one cell per data column
  QHash<uint32_t, QColor> textColors;        // by record; rows without one use the system colour
  QHash<uint32_t, QColor> backgroundColors;  // by record; rows without one use the default
  QSet<uint32_t> boldRows;                   // records whose text is drawn bold

 protected:
  void removeRowAt(int row) override;
  void removeAllRows() override;
  bool sortAllRows(const LSortDescriptor& descriptor) override;
  std::vector<RowKey> viewSelectionKeys() override;

 private:
  // The value of one role of a cell (table column t, data column c).
  QVariant cellData(uint32_t record, int t, int role) const;
  // The store's record of a row; kNoRecord when there is none.
  uint32_t recordOfRow(int row) const {
    return row >= 0 ? rows.RecordAt(static_cast<size_t>(row)) : LListRowStore::kNoRecord;
  }
  // The data column of a table column; -1 for the check-box column.
  int dataColumnOfTable(int tableColumn) const { return tableColumn - (_hasCheckboxColumn ? 1 : 0); }
};
