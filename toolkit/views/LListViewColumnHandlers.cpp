// The list cell handlers' toolkit operations and the window's set-up of a
// list with cell editors.
#include "toolkit/views/LListViewColumnHandlers.h"

#include <vector>

#include "toolkit/LWindow.h"
#include "toolkit/views/LCocoaListViewCellServices.h"

LListViewDropDownHandler::~LListViewDropDownHandler() { ListForgetColumnHandler(this); }

void LListViewDropDownHandler::SetDropDownColumns(LWindow* window, int id, const LVDropDownCol* columns) {
  if (window) ListSetDropDownColumns(window->GetListView(id), this, columns);
}

void LListViewDropDownHandler::AddItem(const char* text) {
  if (text && *text) ListAddOpenedPullDownItem(this, text);
}

void LListViewExtColumnHandler::SetExtColumns(LWindow* window, int id, const LVExtCol* columns) {
  if (window) ListSetExtColumns(window->GetListView(id), this, columns);
}

// Kinds 1 and 2 are copied in table order: columns 0, 2 and 4 of kinds 1, 3 and 2 give 0, 4 and
// the end mark -1.
void LListViewExtColumnHandler::SetDropDownColumnsFromExt(LWindow* window, int id, const LVExtCol* columns) {
  std::vector<LVDropDownCol> dropDowns;
  // Only a negative column ends this walk, so the table must have one; a null table counts as
  // empty.
  for (const LVExtCol* c = columns; c && c->column >= 0; ++c)
    if (c->kind == 1 || c->kind == 2) dropDowns.push_back({c->column, false});
  // Returning here leaves the list's drop-down handler and columns as they were.
  if (dropDowns.empty()) return;
  dropDowns.push_back({-1, false});
  SetDropDownColumns(window, id, dropDowns.data());
}

void LWindow::SetListColumnsEx(int id, const LVColDynamicGlobal* columns, LListViewExtColumnHandler* handler,
                               const LVExtCol* extColumns) {
  SetListColumns(id, columns);
  // Without a handler the list gets its plain columns and extColumns is not read.
  if (!handler) return;
  handler->SetExtColumns(this, id, extColumns);
  handler->SetDropDownColumnsFromExt(this, id, extColumns);
}

// Only the window is checked here; row and column are passed on unchanged.
void ShowListCellEditor(LWindow* window, int id, int row, int dataColumn, bool click) {
  if (window) ListShowExtControl(window->GetListView(id), row, dataColumn, click);
}
