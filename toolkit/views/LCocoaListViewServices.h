// The list view's services as the portable toolkit calls them: every
// operation takes the list view as an opaque handle, or its manager, which
// this header only names, so it compiles without Qt. A null list or manager
// makes an operation do nothing and answer its neutral value. Main thread
// only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

#include "foundation/LString.h"
#include "toolkit/LNativeHandles.h"

class LWindow;
class LCocoaListViewManager;
class LListViewSorter;
class LListCellSource;
class LListViewLabelEditHandler;
class LListviewMouseHoverHandler;
class LListViewDragHandler;
struct LListFlags;
struct LVColDynamicGlobal;

// A new list view with the flags, tagged with the id, placed in the window's
// view at the rectangle in points.
LNativeView NewListView(LWindow* window, int id, const LListFlags* flags, int x, int y, int width, int height);
// The view itself when it is a list view; null otherwise.
LNativeView ListViewOfControl(LNativeView control);
// The manager of a list: `list` is a list view as ListViewOfControl answers
// it, or null.
LCocoaListViewManager* ListManagerOf(LNativeView list);

// Columns. The section names the preferences that hold column widths (null:
// none).
void ListSetColumns(LNativeView list, LWindow* window, const LVColDynamicGlobal* columns, const char* section);
void ListAdjustColumns(LNativeView list, const LVColDynamicGlobal* columns);
void ListAddCheckBoxColumn(LNativeView list);
void ListSetCheckBoxColumnTitle(LNativeView list, const char* title);
void ListShowColumn(LNativeView list, int column, bool show);
void ListSetColumnTitle(LNativeView list, int column, const char* title);
// The column is never narrower than the text (LWindow::SetListColumnSampleText).
void ListSetColumnSampleText(LNativeView list, int column, const char* text);
// The column as wide as its widest text needs (LWindow::SetListColumnFitsContent).
void ListSetColumnFitsContent(LNativeView list, int column);
void ListSetAlternatingRows(LNativeView list);
// The watermark from an image file; null or a file that does not load
// removes it.
void ListSetBackgroundImageFile(LNativeView list, const char* path);
void ListSetDefaultText(LNativeView list, const char* text);
// Detaches and ends the list's manager.
void ListReleaseManager(LNativeView list);
// Does at once what the list's changes left for the next turn of the event
// loop (LWindow::SettleListNow).
void ListSettleNow(LNativeView list, const std::function<bool(size_t done, size_t total)>& progress);

// Rows and cells.
int ListAddRow(LCocoaListViewManager* manager, const char* const* texts, int count);
int ListAddRowWithData(LCocoaListViewManager* manager, const char* text, int image, uint64_t data);
// The list asks the source for its texts (LWindow::SetListCellSource).
void ListSetCellSource(LCocoaListViewManager* manager, LListCellSource* source);
int ListAddRows(LCocoaListViewManager* manager, int count);
void ListRefreshRow(LCocoaListViewManager* manager, int row);
void ListRefreshRows(LCocoaListViewManager* manager, bool measure);
// A row's place among the rows as added and back (LWindow::GetListRowAddedPlace).
int ListAddedPlaceOfRow(LCocoaListViewManager* manager, int row);
int ListRowOfAddedPlace(LCocoaListViewManager* manager, int added);
void ListSetItemText(LCocoaListViewManager* manager, int row, int column, const char* text);
// At most kShortTextSize - 1 bytes; true when the cell or its editor had text.
bool ListGetItemText(LCocoaListViewManager* manager, int row, int column, char buffer[kShortTextSize]);
void ListDeleteAllRows(LCocoaListViewManager* manager);
int ListRowCount(LCocoaListViewManager* manager);
int ListFindRow(LCocoaListViewManager* manager, int column, const char* text, int startRow);
void ListReload(LCocoaListViewManager* manager);
void ListSetRowChecked(LCocoaListViewManager* manager, int row, bool checked);
// The row's look: kListRow... bits of LListView.h (0 the plain look).
void ListSetRowStyle(LCocoaListViewManager* manager, int row, unsigned style);
// The colour behind the rows (components 0 to 255).
void ListSetBackgroundColor(LNativeView list, int red, int green, int blue);
bool ListIsRowChecked(LCocoaListViewManager* manager, int row);

// Selection.
void ListSelectRow(LNativeView list, int row);
int ListFirstSelectedRow(LNativeView list);
int ListSelectedCount(LNativeView list);
void ListEnsureRowVisible(LNativeView list, int row);
void ListEditCell(LNativeView list, int column);

// Commands.
enum class LListCommand { kSelection, kClick, kDoubleClick, kCheck };
void ListSetCommand(LCocoaListViewManager* manager, LListCommand which, int command);

// The selected rows as a snapshot that stays valid across reloads and
// deletions (rows deleted meanwhile read as -1).
void* ListCreateSelectedRows(LCocoaListViewManager* manager);
void ListFreeSelectedRows(void* rows);
int ListSelectedRowsCount(void* rows);
int ListSelectedRowAt(LCocoaListViewManager* manager, void* rows, int index);
void ListDeleteRowUsingIterator(LCocoaListViewManager* manager, int index, void* rows);
void ListEndSelectedRowsIteration(LCocoaListViewManager* manager, void* rows);

// Sorting and handlers.
void ListSetSorter(LCocoaListViewManager* manager, LListViewSorter* sorter);
void ListSortByColumn(LCocoaListViewManager* manager, int column);
void ListSortByColumnAscending(LCocoaListViewManager* manager, int column, bool ascending);
void ListSortRows(LCocoaListViewManager* manager);
int ListGetSortColumn(LCocoaListViewManager* manager);
bool ListIsSortAscending(LCocoaListViewManager* manager);
void ListSetEditHandler(LCocoaListViewManager* manager, LListViewLabelEditHandler* handler);
