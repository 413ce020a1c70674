// The list-view API of the toolkit: the flags and column descriptions a list
// is made with, the row iterators, the sort comparer with its natural-order
// comparison and the callback interfaces a window attaches to its lists.
// The list operations themselves are members of LWindow (LWindow.h). Lists
// are addressed by control id; the list's manager is a native object that
// this header only names. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/LColumnTable.h"
#include "foundation/LString.h"
#include "toolkit/LNativeHandles.h"

class LWindow;
class LCocoaListViewManager;

// The eight one-byte flags a list is created with.
struct LListFlags {
  // [0] sortable header, [1] set in the defaults (not read), [3] editable
  // cells, [4] single selection, [5] no empty selection, [6] no horizontal
  // scroller; [2] and [7] are not read.
  uint8_t bytes[8] = {};
};

// Looks of a list row (LWindow::SetListRowStyle); 0 is the plain look.
constexpr unsigned kListRowBold = 1;    // the row's text is bold
constexpr unsigned kListRowShaded = 2;  // the row has a tinted background

// The column table (LVColDynamicGlobal) is foundation/LColumnTable.h.

// The kinds of a list's cells (LVExtCol::kind).
constexpr int kListCellText = 0;
constexpr int kListCellPullDown = 1;
constexpr int kListCellComboBox = 2;
constexpr int kListCellEditableText = 3;
constexpr int kListCellButton = 4;

// Extended-column entries, ended by a negative column; the kind is one of
// the kListCell kinds above.
struct LVExtCol {
  int column;
  int kind;
};

// Drop-down columns, ended by column -1.
struct LVDropDownCol {
  int column;
  bool flag;  // written as false
};

// Walks all rows of a list: the index starts at 0 and is -1 after the last.
class LVIterator {
 public:
  LVIterator(LWindow* window, int id);
  virtual ~LVIterator() = default;
  LVIterator(const LVIterator&) = delete;
  LVIterator& operator=(const LVIterator&) = delete;

  bool IsValid();
  void Next();
  // The current row; -1 without a list.
  virtual int GetRow();

  LNativeView listView = nullptr;  // null when the window has no such list
  int index = 0;
};

// Walks the rows selected when the iterator was made. The rows are held as a
// snapshot of row objects, so reloads and deletions during the walk are safe;
// the selection change that deleting rows causes is reported once, when the
// iterator ends.
class LVSelectedRowsIterator : public LVIterator {
 public:
  LVSelectedRowsIterator(LWindow* window, int id);
  ~LVSelectedRowsIterator() override;

  bool IsValid();
  void Next();
  int GetRow() override;
  // Deletes the current row, then moves on as Next does.
  void DeleteRow();

  void* items = nullptr;  // the native snapshot of the selected rows; owned
};

// The texts of a list that keeps none of its own (LWindow::SetListCellSource):
// a window whose rows live in its own model has the list ask for a cell's
// text whenever it shows, sorts, finds or measures it, instead of copying
// every text of every row into the list. Rows are named by their place
// among the rows as they were added (0 for the first since the list was
// last emptied), whatever the order the list shows them in.
class LListCellSource {
 public:
  virtual ~LListCellSource() = default;
  // The cell's text as valid UTF-8, never null, with its length in bytes
  // in *length; it stays valid until the next call.
  virtual const char* ListCellText(uint32_t addedRow, int column, size_t* length) = 0;
  // Whether the rows as added are already in the column's order for a
  // sort in that direction (equal texts in the order added): a sort that
  // keeps the rows in the order added then reads none of their texts.
  virtual bool ListRowsInOrderOf(int column, bool ascending) {
    (void)column;
    (void)ascending;
    return false;
  }
  // Called before the list reads the texts of all its rows to sort them:
  // a source that gives some rows' texts only later (read in the
  // background) gives them all from here on.
  virtual void ListWillReadAllRows() {}
  // False for a row whose texts come later (read in the background): its
  // cells read empty until then, and the columns are measured without it.
  virtual bool ListRowHasTexts(uint32_t addedRow) {
    (void)addedRow;
    return true;
  }
};

// The sort comparer of a list. Compare orders two cell texts for the list's
// current direction; the list uses its answer as the final order.
class LListViewSorter {
 public:
  LListViewSorter() = default;
  explicit LListViewSorter(int mode) : nMode(mode) {}
  virtual ~LListViewSorter() = default;

  // Negative, 0 or positive: the natural order of the two texts, negated
  // when the list sorts descending.
  virtual int Compare(const char* textA, const char* textB);
  // Called before every sort request.
  virtual void OnSort() {}

  // Becomes the sorter of the list (which then sorts by header clicks).
  void Attach(LWindow* window, int id);
  void SortByColumn(int column);
  void SortByColumnAscending(int column, bool ascending);
  void Sort();
  int GetSortColumn();
  bool IsSortAscending();

  LCocoaListViewManager* manager = nullptr;  // the list's manager; not owned
  int nMode = 0;                             // for subclasses
  uint64_t nData1 = 0;                       // the 64-bit value of the first row being compared
  uint64_t nData2 = 0;                       // the 64-bit value of the second row being compared
};

// An in-place edit handler as the manager of a list or tree holds it: the
// manager only stores it; the list and the tree each take their own kind.
class LOutlineViewLabelEditHandler {
 public:
  virtual ~LOutlineViewLabelEditHandler() = default;
};

// In-place edit callback of a list.
class LListViewLabelEditHandler : public LOutlineViewLabelEditHandler {
 public:
  // The answer is not used.
  virtual bool OnBeginLabelEdit(int listId) {
    (void)listId;
    return true;
  }
  virtual void OnEndLabelEdit(int listId, const char* text) {
    (void)listId;
    (void)text;
  }
  // Becomes the edit handler of the list.
  void Attach(LWindow* window, int id);
};

// A position in window pixels.
struct LHoverPoint {
  int x;
  int y;
};

// Mouse hover reports of a list.
class LListviewMouseHoverHandler {
 public:
  virtual ~LListviewMouseHoverHandler() = default;
  virtual void OnHoverNone() {}
  virtual void OnHoverExit() {}
  virtual void OnHoverCell(int row, int column, const LHoverPoint* point) {
    (void)row;
    (void)column;
    (void)point;
  }
};

// Row drags out of a list.
class LListViewDragHandler {
 public:
  virtual ~LListViewDragHandler() = default;
  virtual void OnDragDrop(int listId, int row) {
    (void)listId;
    (void)row;
  }
  virtual void OnDragBegin(int listId) { (void)listId; }
  virtual void OnDragEnd(int listId, int x, int y) {
    (void)listId;
    (void)x;
    (void)y;
  }
  virtual void OnDragMove(int listId, int x, int y) {
    (void)listId;
    (void)x;
    (void)y;
  }
};

// The lists sort their texts in natural order: CompareNatural of
// foundation/LString.h.
