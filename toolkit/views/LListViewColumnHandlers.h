// Cell editors in list columns: a column of a list view can show a pull-down
// list, a combo box, an editable text field or a button in each of its cells
// (the column kinds of LVExtCol in LListView.h). The window that owns the
// list supplies the choices and receives the results through the handler
// objects below, usually one object embedded as a base of the window class
// and attached both as drop-down handler and as extended-column handler.
// List ids are the lists' control ids, rows are list rows, texts are UTF-8
// and valid only during a call. Main thread only.
#pragma once
#include "toolkit/LListView.h"
#include "toolkit/LNativeHandles.h"

class LWindow;

// Fills and hears the pull-down (and combo-box) cells of a list.
class LListViewDropDownHandler {
 public:
  LListViewDropDownHandler() = default;
  // Detaches the handler from every list it serves.
  virtual ~LListViewDropDownHandler();
  LListViewDropDownHandler(const LListViewDropDownHandler&) = delete;
  LListViewDropDownHandler& operator=(const LListViewDropDownHandler&) = delete;

  // A cell's list is about to open, emptied: fill it now with AddItem. For a
  // pull-down cell a is the data column and b the row; for a combo-box cell
  // a is the row and b the data column.
  virtual void OnDropDownOpen(int listId, int a, int b) {
    (void)listId;
    (void)a;
    (void)b;
  }
  // The user chose an item of a pull-down cell (index -1: none). The cell
  // shows the title; the list keeps its old text until the handler sets it
  // (LWindow::SetListItemText).
  virtual void OnDropDownSelect(int listId, int row, int dataColumn, int itemIndex, const char* itemTitle) {
    (void)listId;
    (void)row;
    (void)dataColumn;
    (void)itemIndex;
    (void)itemTitle;
  }

  // Attaches the handler to the list and makes every listed column (ended
  // by the first column outside the list) a pull-down column.
  void SetDropDownColumns(LWindow* window, int id, const LVDropDownCol* columns);
  // Adds a non-empty text as an item of the pull-down cell being opened;
  // nothing when none is open.
  void AddItem(const char* text);
};

// Hears the editable cells of a list: text fields and buttons.
class LListViewExtColumnHandler : public LListViewDropDownHandler {
 public:
  // Editing of a text cell ended with the final text; the list does not keep
  // the text (the handler stores it with LWindow::SetListItemText). The
  // answer is not used.
  virtual bool OnCellEditEnd(int listId, int row, int dataColumn, const char* text, LNativeView editor) {
    (void)listId;
    (void)row;
    (void)dataColumn;
    (void)text;
    (void)editor;
    return true;
  }
  // A button cell was clicked.
  virtual void OnCellClick(int row, int dataColumn) {
    (void)row;
    (void)dataColumn;
  }
  // The program opened the editor of a text cell (column: its table
  // position).
  virtual void OnCellEditBegin(int listId, int column, int row) {
    (void)listId;
    (void)column;
    (void)row;
  }
  // A text cell took the focus, or its text changed as the user typed.
  virtual void OnCellEditChange(int listId, int row, int dataColumn, const char* text) {
    (void)listId;
    (void)row;
    (void)dataColumn;
    (void)text;
  }

  // Attaches the handler as the list's extended-column handler and gives
  // the listed columns their kinds: a column becomes editable exactly when
  // its kind is 3, and the list is editable when one listed column is.
  void SetExtColumns(LWindow* window, int id, const LVExtCol* columns);
  // The entries of kinds 1 and 2 become the list's pull-down columns, with
  // this handler as drop-down handler; nothing when there are none.
  void SetDropDownColumnsFromExt(LWindow* window, int id, const LVExtCol* columns);
};

// Opens the editor of a cell as the program's request (click: a button cell
// is clicked too): a text cell starts editing and the handler hears
// OnCellEditBegin; a button cell reports OnCellClick. Nothing for other kinds
// or a column outside the list.
void ShowListCellEditor(LWindow* window, int id, int row, int dataColumn, bool click);
