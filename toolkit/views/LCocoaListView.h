// The list view: a flat multi-column list on the outline view, with a header
// whose clicks sort the rows, an optional check-box column, a watermark image
// and a default text for an empty list, hover reports, click commands and
// row drags; its row model and its manager (columns, width rules, rows and
// cells, finding, sorting through the window's sorter, check states, batch
// deletion through the selected-rows iterator). Main thread only.
#pragma once
#include <QPointer>
#include <memory>
#include <vector>

#include "toolkit/LListView.h"
#include "toolkit/views/LCocoaOutlineView.h"

class LCocoaListViewManager;

// Identifier of the check-box column.
extern const char* const kCheckboxColumnId;

// The list view.
class LCocoaListViewImpl : public LCocoaOutlineViewImpl {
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
  // Gives the stretching columns the width the others leave in the visible
  // area, shared by their minimum widths and never below them; runs again
  // whenever the list changes size and when the user resizes a column.
  void stretchColumns();

  std::optional<QPixmap> backgroundImage;             // the watermark; none when unset
  LListviewMouseHoverHandler* pHoverHandler = nullptr;  // not owned
  QString _defaultText;                               // drawn in an empty list

 protected:
  void paintEvent(QPaintEvent* event) override;
  void drawBackgroundInClipRect(QPainter& painter);
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void startDrag(Qt::DropActions actions) override;
  void resizeEvent(QResizeEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  bool bStretching = false;  // stretchColumns is resizing sections
};

// One row: one cell per data column, kept in data-column order.
class LCocoaListViewRowModel : public LCocoaOutlineViewRowModel, public LCocoaOutlineViewRowDelegate {
 public:
  LCocoaListViewRowModel(LCocoaListViewManager* manager, size_t columnCount);

  LCocoaOutlineViewItemModel* getOrCreateItem(const QString& column);
  LCocoaOutlineViewItemModel* itemAt(int dataColumn);
  LCocoaOutlineViewItemModel* getOrCreateItemAt(int dataColumn);
  LCocoaOutlineViewItemModel* itemForColumn(const QString& column) override;
  void setText(const char* text, const QString& column) override;
  QString textForColumn(const QString& column) override;
  void setImage(int image, const QString& column) override;
  int imageForColumn(const QString& column) override;
  void setData(uint64_t data, const QString& column) override;
  uint64_t dataForColumn(const QString& column) override;

  LCocoaListViewManager* owner;  // resolves column identifiers; not owned
  std::vector<LCocoaOutlineViewItemModel> dictItems;  // cells by data column
  bool bHasCell = false;  // some cell exists (the first one gets the image area)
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
  // The column is never narrower than the widest text its rows hold now:
  // measured again once after each change of the rows (the longest text by
  // characters stands for the widest, as amounts and dates do).
  void setColumnFitsContent(int column);
  void setHasCheckboxColumn(bool has);
  bool hasCheckboxColumn() const { return _hasCheckboxColumn; }

  // Rows and cells.
  std::unique_ptr<LCocoaListViewRowModel> createRow();
  LCocoaListViewRowModel* rowAtIndex(int row);
  int addRow(const char* const* texts, int count, const uint64_t* data, int image);
  int insertRow(const char* text, int index, int image, uint64_t data);
  void setImageForRow(LCocoaListViewRowModel* row, const QString& column, int image);
  void setItemText(const char* text, int row, int column);
  bool getItemText(QString* text, int row, int column);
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
  void sortChildren(LTreeNode* node, const LSortDescriptor& descriptor) override;

  // Check boxes and colours.
  void changeCheckState(int row, bool check);
  bool isRowChecked(int row);
  void showCheck(int row, bool show);
  void handleCheckboxClick(LTreeNode* node, bool checked);
  void setBackgroundColor(int row, const QColor& color);
  void setTextColor(int row, const QColor& color);
  void resetBackgroundColor(int row);
  void resetTextColor(int row);

  // Selected-rows iteration over a snapshot of the selected row nodes.
  struct SelectedRows {
    std::vector<LTreeNode*> nodes;  // null where a row was deleted meanwhile
    QPointer<LCocoaListViewManager> manager;  // the manager that tracks it
  };
  SelectedRows* createSelectedRowsArray();
  void releaseSelectedRowsArray(SelectedRows* rows);
  void deleteRowUsingIterator(int index, SelectedRows* rows);
  void endSelectedRowsIteration(SelectedRows* rows);

  void outlineViewSelectionDidChange() override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  LCocoaListViewImpl* listView;                        // the view served
  LListViewLabelEditHandler* pEditHandler = nullptr;   // not owned
  LListViewSorter* pSorter = nullptr;                  // not owned
  LListViewDragHandler* pDragHandler = nullptr;        // not owned
  // Measures the columns that fit their content (setColumnFitsContent).
  void fitColumnsToContent();
  std::vector<int> arrFitColumns;  // data columns that fit their content
  bool bFitQueued = false;         // a measuring is queued for the next turn
  bool _hasCheckboxColumn = false;
  QHash<QString, int> columnOfId;  // data-column index by identifier

 private:
  // Snapshots forget the node and the rows below it.
  void nodesWillBeRemoved(LTreeNode* subtree) override;
  std::vector<SelectedRows*> liveSnapshots;  // snapshots of running iterations
};
