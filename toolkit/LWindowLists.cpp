// The list-view API: the LWindow list operations by control id, the row
// iterators, the sort comparer and the natural-order comparison. The rows
// and the view belong to the list's native manager (views/LCocoaListView).
#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstring>

#include "foundation/LFormat.h"
#include "foundation/LSystemUtils.h"
#include "toolkit/LListView.h"
#include "toolkit/LWindow.h"
#include "toolkit/views/LCocoaListViewServices.h"
#include "toolkit/views/LPaintContext.h"

namespace {

// The default flags: all clear except byte 1.
LListFlags DefaultFlags() {
  LListFlags flags;
  flags.bytes[1] = 1;
  return flags;
}

// How many texts AddListRow hands to the manager at once.
constexpr int kFirstRowTexts = 10;

}  // namespace

// ---- Creation and columns ---------------------------------------------------

LNativeView LWindow::GetListView(int id) { return ListViewOfControl(FindControlById(hView, id)); }

LNativeView LWindow::CreateListView(int id, const LListFlags* flags) {
  // The list starts at the origin with a provisional size of 500 x 30. ResizeListView or
  // MoveControl gives it the real one.
  return NewListView(this, id, flags, 0, 0, 500, 30);
}

LNativeView LWindow::CreateListViewWithDefaults(int id) {
  LListFlags flags = DefaultFlags();
  return CreateListView(id, &flags);
}

LNativeView LWindow::AddListView(int id, const LListFlags* flags, int x, int y, int width, int height) {
  // The flags are copied, so the change on the next line does not reach the caller's object.
  LListFlags both = flags ? *flags : DefaultFlags();
  both.bytes[6] = 0;  // always both scrollers
  double s = GetBackingScaleFactor();
  // The rectangle comes in pixels and is cut to whole points: a width of 301 at scale 2 becomes
  // 150.
  return NewListView(this, id, &both, static_cast<int>(x / s), static_cast<int>(y / s), static_cast<int>(width / s),
                     static_cast<int>(height / s));
}

void LWindow::SetListColumnsSaved(int id, const LVColDynamicGlobal* columns, const char* section) {
  ListSetColumns(GetListView(id), this, columns, section);
}

// This variant names no section and passes null for it.
void LWindow::SetListColumns(int id, const LVColDynamicGlobal* columns) { SetListColumnsSaved(id, columns, nullptr); }

void LWindow::AdjustListColumns(int id, const LVColDynamicGlobal* columns) {
  ListAdjustColumns(GetListView(id), columns);
}

void LWindow::AddListCheckBoxColumn(int id) { ListAddCheckBoxColumn(GetListView(id)); }

void LWindow::SetListCheckBoxColumnTitle(int id, const char* title) {
  ListSetCheckBoxColumnTitle(GetListView(id), title);
}

void LWindow::ShowListColumn(int id, int column, bool show) { ListShowColumn(GetListView(id), column, show); }

void LWindow::SetListColumnTitle(int id, int column, const char* title) {
  ListSetColumnTitle(GetListView(id), column, title);
}

void LWindow::SetListColumnSampleText(int id, int column, const char* text) {
  ListSetColumnSampleText(GetListView(id), column, text);
}

void LWindow::SetListColumnFitsContent(int id, int column) { ListSetColumnFitsContent(GetListView(id), column); }

void LWindow::SetListAlternatingRows(int id) { ListSetAlternatingRows(GetListView(id)); }

void LWindow::SetListRowStyle(int id, int row, unsigned style) {
  // This call needs the list's manager, while the column and colour setters around it take the
  // view itself.
  ListSetRowStyle(ListManagerOf(GetListView(id)), row, style);
}

void LWindow::SetListBackgroundColor(int id, const LRGBColor& color) {
  // As in SetStaticTextBackground, the high byte of each 16-bit channel is used. No alpha is
  // passed.
  ListSetBackgroundColor(GetListView(id), color.red >> 8, color.green >> 8, color.blue >> 8);
}

void LWindow::SetListBackgroundImage(int id, int resourceId) {
  LNativeView list = GetListView(id);
  if (!list) return;
  // Ids below 1 remove the background image, which is what a null file name stands for.
  if (resourceId < 1) {
    ListSetBackgroundImageFile(list, nullptr);
    return;
  }
  // Resource N is resources/png/N.png in the bundle's resources folder.
  char folder[kShortTextSize];
  GetResourcesFolder(folder, sizeof folder);
  LString path;
  FormatString(path, "%s/resources/png/%d.png", folder, resourceId);
  ListSetBackgroundImageFile(list, path.c_str());
}

void LWindow::SetListDefaultText(int id, const char* text) { ListSetDefaultText(GetListView(id), text); }

void LWindow::ResizeListView(int id, int x, int y, int width, int height) {
  LNativeView list = GetListView(id);
  if (!list) return;
  // SetControlFrame is called directly, so the corrections MoveControl makes for other kinds of
  // control are skipped. The reload follows so that the rows are laid out against the new size.
  SetControlFrame(list, x, y, width, height);
  ListReload(ListManagerOf(list));
}

void LWindow::ReleaseListManager(int id) { ListReleaseManager(GetListView(id)); }

void LWindow::SettleListNow(int id, const std::function<bool(size_t done, size_t total)>& progress) {
  ListSettleNow(GetListView(id), progress);
}

// ---- Rows and cells ---------------------------------------------------------

int LWindow::AddListRow(int id, const char* text, ...) {
  // The texts are given one per column and must end with a null pointer, since that is the only
  // thing that stops the reading of arguments. A null first text adds no row.
  if (!text) return -1;
  // The first texts go to the manager at once; any further ones (a list
  // has seldom more columns) are set one by one.
  const char* texts[kFirstRowTexts] = {text};
  // The count starts at 1 because the named first text already fills slot 0.
  int count = 1;
  va_list args;
  va_start(args, text);
  // After the loop this variable tells why it ended. Null means the terminator has been read and
  // nothing may be read after it; otherwise the ten slots are full and more texts may follow.
  const char* next = nullptr;
  while (count < kFirstRowTexts && (next = va_arg(args, const char*))) texts[count++] = next;
  LCocoaListViewManager* manager = ListManagerOf(GetListView(id));
  const int row = ListAddRow(manager, texts, count);
  // With 12 texts, ten go in with the row and this loop sets columns 10 and 11, then stops at the
  // null. A negative row means the row was not added, so the remaining texts are dropped.
  for (int column = count; row >= 0 && next && (next = va_arg(args, const char*)); ++column)
    ListSetItemText(manager, row, column, next);
  va_end(args);
  return row;
}

int LWindow::AddListRowWithData(int id, const char* text, int image, uint64_t data) {
  return ListAddRowWithData(ListManagerOf(GetListView(id)), text, image, data);
}

void LWindow::SetListCellSource(int id, LListCellSource* source) {
  ListSetCellSource(ListManagerOf(GetListView(id)), source);
}

int LWindow::AddListRows(int id, int count) { return ListAddRows(ListManagerOf(GetListView(id)), count); }

void LWindow::RefreshListRow(int id, int row) { ListRefreshRow(ListManagerOf(GetListView(id)), row); }

void LWindow::RefreshListRows(int id, bool measureColumns) {
  ListRefreshRows(ListManagerOf(GetListView(id)), measureColumns);
}

int LWindow::GetListRowAddedPlace(int id, int row) { return ListAddedPlaceOfRow(ListManagerOf(GetListView(id)), row); }

int LWindow::GetListRowOfAddedPlace(int id, int added) {
  return ListRowOfAddedPlace(ListManagerOf(GetListView(id)), added);
}

void LWindow::SetListItemText(int id, int row, int column, const char* text) {
  ListSetItemText(ListManagerOf(GetListView(id)), row, column, text);
}

char* LWindow::GetListItemText(int id, int row, int column, char* buffer) {
  // The caller's own buffer comes back on success and null on failure, so the result can serve as
  // a test.
  return ListGetItemText(ListManagerOf(GetListView(id)), row, column, buffer) ? buffer : nullptr;
}

void LWindow::DeleteAllListRows(int id) { ListDeleteAllRows(ListManagerOf(GetListView(id))); }

int LWindow::GetListRowCount(int id) { return ListRowCount(ListManagerOf(GetListView(id))); }

int LWindow::FindListRow(int id, int column, const char* text, int startRow) {
  return ListFindRow(ListManagerOf(GetListView(id)), column, text, startRow);
}

// Searches column 0 from the row after the given one. Passing the last hit continues a search, and
// passing -1 starts at row 0.
int LWindow::FindListRowAfter(int id, const char* text, int row) { return FindListRow(id, 0, text, row + 1); }

void LWindow::SelectListRow(int id, int row) { ListSelectRow(GetListView(id), row); }

int LWindow::GetListFirstSelectedRow(int id) { return ListFirstSelectedRow(GetListView(id)); }

// With several rows selected this gives the first of them.
int LWindow::GetListSelectedRow(int id) { return GetListFirstSelectedRow(id); }

int LWindow::GetListSelectedCount(int id) { return ListSelectedCount(GetListView(id)); }

void LWindow::EnsureListRowVisible(int id, int row) { ListEnsureRowVisible(GetListView(id), row); }

void LWindow::EditListCell(int id, int column) { ListEditCell(GetListView(id), column); }

void LWindow::SetListRowChecked(int id, int row, bool checked) {
  ListSetRowChecked(ListManagerOf(GetListView(id)), row, checked);
}

bool LWindow::IsListRowChecked(int id, int row) { return ListIsRowChecked(ListManagerOf(GetListView(id)), row); }

// The id is not used, because the iterator already knows its list. DeleteRow also moves the
// iterator on.
void LWindow::DeleteListRowAt(int, LVSelectedRowsIterator* iterator) {
  if (iterator) iterator->DeleteRow();
}

void LWindow::SetListSelectionCommand(int id, int command) {
  // The four command setters differ only in the LListCommand kind, under which the manager keeps
  // them apart.
  ListSetCommand(ListManagerOf(GetListView(id)), LListCommand::kSelection, command);
}

void LWindow::SetListClickCommand(int id, int command) {
  ListSetCommand(ListManagerOf(GetListView(id)), LListCommand::kClick, command);
}

void LWindow::SetListDoubleClickCommand(int id, int command) {
  ListSetCommand(ListManagerOf(GetListView(id)), LListCommand::kDoubleClick, command);
}

void LWindow::SetListCheckCommand(int id, int command) {
  ListSetCommand(ListManagerOf(GetListView(id)), LListCommand::kCheck, command);
}

// ---- Iterators --------------------------------------------------------------

LVIterator::LVIterator(LWindow* window, int id) : listView(window ? window->GetListView(id) : nullptr) {}

// The row count is asked for on each call, so a list emptied during the loop ends it.
bool LVIterator::IsValid() { return listView && ListRowCount(ListManagerOf(listView)) > 0 && index >= 0; }

void LVIterator::Next() {
  ++index;
  // Moving past the last row sets the index to -1, which IsValid takes as the end. With 3 rows the
  // index goes from 2 to -1.
  if (index >= ListRowCount(ListManagerOf(listView))) index = -1;
}

int LVIterator::GetRow() { return listView ? (index < -1 ? -1 : index) : -1; }

LVSelectedRowsIterator::LVSelectedRowsIterator(LWindow* window, int id) : LVIterator(window, id) {
  // The iterator owns this selection object and frees it in its destructor.
  items = ListCreateSelectedRows(ListManagerOf(listView));
}

LVSelectedRowsIterator::~LVSelectedRowsIterator() {
  // The iteration is ended before the selection is freed, because that call still uses it.
  ListEndSelectedRowsIteration(ListManagerOf(listView), items);
  ListFreeSelectedRows(items);
}

// The base test covers the list and the index; the second part ends the loop at once when nothing
// is selected.
bool LVSelectedRowsIterator::IsValid() { return LVIterator::IsValid() && ListSelectedRowsCount(items) > 0; }

void LVSelectedRowsIterator::Next() {
  // Here the index counts places in the selection, not rows. If the selection holds rows 4 and 9,
  // the index runs over 0 and 1, and GetRow turns it into 4 and 9.
  ++index;
  if (index >= ListSelectedRowsCount(items)) index = -1;
}

int LVSelectedRowsIterator::GetRow() {
  // Returns -1 after the end, so the manager is not asked for a place that does not exist.
  if (!listView || index < 0) return -1;
  return ListSelectedRowAt(ListManagerOf(listView), items, index);
}

void LVSelectedRowsIterator::DeleteRow() {
  ListDeleteRowUsingIterator(ListManagerOf(listView), index, items);
  // The iterator moves on by itself after a deletion, so a loop should not call Next as well for
  // the same row.
  Next();
}

// ---- Sorter and handlers ----------------------------------------------------

int LListViewSorter::Compare(const char* textA, const char* textB) {
  int c = CompareNatural(textA, textB);
  // The descending order is the ascending result negated, so equal texts stay equal. The direction
  // is read from the manager for each comparison.
  return IsSortAscending() ? c : -c;
}

// This must come before the sort calls, which work through the manager kept here. A null window
// leaves the sorter without a manager.
void LListViewSorter::Attach(LWindow* window, int id) {
  manager = window ? ListManagerOf(window->GetListView(id)) : nullptr;
  ListSetSorter(manager, this);
}

void LListViewSorter::SortByColumn(int column) {
  // OnSort runs before the rows are sorted, and also for column -1, where no sorting follows.
  OnSort();
  if (column != -1) ListSortByColumn(manager, column);
}

void LListViewSorter::SortByColumnAscending(int column, bool ascending) {
  OnSort();
  // The caller sets the direction here, whereas SortByColumn passes none and leaves it to the
  // manager.
  if (column != -1) ListSortByColumnAscending(manager, column, ascending);
}

void LListViewSorter::Sort() {
  OnSort();
  // No column is named, so the manager sorts by the settings it already holds.
  ListSortRows(manager);
}

// The sort column and direction live in the manager; the sorter keeps no copy that could fall out
// of step.
int LListViewSorter::GetSortColumn() { return ListGetSortColumn(manager); }

bool LListViewSorter::IsSortAscending() { return ListIsSortAscending(manager); }

void LListViewLabelEditHandler::Attach(LWindow* window, int id) {
  // A null window leaves any earlier attachment as it was, while the sorter's Attach drops its
  // manager in that case.
  if (window) ListSetEditHandler(ListManagerOf(window->GetListView(id)), this);
}
