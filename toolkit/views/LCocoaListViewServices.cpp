// The services the portable list API calls (LCocoaListViewServices.h), over
// the list view and its manager (LCocoaListView.h).
#include "toolkit/views/LCocoaListView.h"

#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "toolkit/LWindow.h"
#include "toolkit/views/LCocoaListViewServices.h"

// ---- Services --------------------------------------------------------------

namespace {

// Answers null for a null handle as well as for a view of another class, so callers need only one
// test before they use the list.
LCocoaListViewImpl* AsList(LNativeView view) { return dynamic_cast<LCocoaListViewImpl*>(view); }

}  // namespace

LNativeView NewListView(LWindow* window, int id, const LListFlags* flags, int x, int y, int width, int height) {
  // The list becomes a child of the window's view, so without that view nothing is created and the
  // caller gets null.
  if (!window || !window->hView) return nullptr;
  auto* list = new LCocoaListViewImpl(QRect(x, y, width, height), window);
  list->setID(id);
  LListFlags plain;
  plain.bytes[1] = 1;
  list->setDefaultSettingsAndFlags(flags ? *flags : plain);
  // Only flags passed by the caller can turn the horizontal scroll bar off; with null flags the
  // policy stays as the list's own setup left it.
  if (flags && flags->bytes[6]) list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Qt hides a widget when it is given a new parent, so show has to come after this. From here on
  // the parent view owns the list and deletes it with its other children.
  list->setParent(window->hView);
  list->show();
  return list;
}

LNativeView ListViewOfControl(LNativeView control) { return AsList(control); }

LCocoaListViewManager* ListManagerOf(LNativeView list) {
  // The handle is a list view (ListViewOfControl made sure) or null: no
  // second type check on the way of every row added or read.
  return list ? static_cast<LCocoaListViewImpl*>(list)->manager() : nullptr;
}

void ListSetColumns(LNativeView view, LWindow* window, const LVColDynamicGlobal* columns, const char* section) {
  LCocoaListViewImpl* list = AsList(view);
  if (!list) return;
  // The new manager is built completely before it replaces the one in the list.
  auto manager = std::make_unique<LCocoaListViewManager>(list, columns, section, window);
  std::vector<int> widths;
  // The widths are copied while the local pointer still holds the manager; the move below leaves
  // that pointer empty, which is why the last step goes through list->manager().
  for (const auto& c : manager->tableColumns) widths.push_back(c.width);
  list->setOutlineManager(std::move(manager));
  // Sections exist for these columns only once the manager is installed, so the widths are applied
  // after it. The index counts table columns, in the order of tableColumns.
  for (size_t t = 0; t < widths.size(); ++t) list->resizeSectionQuietly(static_cast<int>(t), widths[t]);
  list->manager()->adjustColumns(columns);
}

void ListSetColumnSampleText(LNativeView list, int column, const char* text) {
  if (LCocoaListViewManager* m = ListManagerOf(list)) m->setColumnSampleText(text, column);
}

void ListSetColumnFitsContent(LNativeView list, int column) {
  if (LCocoaListViewManager* m = ListManagerOf(list)) m->setColumnFitsContent(column);
}

void ListAdjustColumns(LNativeView list, const LVColDynamicGlobal* columns) {
  if (LCocoaListViewManager* m = ListManagerOf(list)) m->adjustColumns(columns);
}

void ListAddCheckBoxColumn(LNativeView list) {
  if (LCocoaListViewManager* m = ListManagerOf(list)) m->setHasCheckboxColumn(true);
}

void ListSetCheckBoxColumnTitle(LNativeView list, const char* title) {
  LCocoaListViewManager* m = ListManagerOf(list);
  // Table column 0 is the checkbox column only when the list has one; without this test the title
  // of an ordinary column would be overwritten.
  if (!m || !m->hasCheckboxColumn()) return;
  m->tableColumns[0].title = QString::fromUtf8(title ? title : "");
  // The title was written straight into the column's record, so the header has to be told to read
  // section 0 again.
  emit m->headerDataChanged(Qt::Horizontal, 0, 0);
}

void ListShowColumn(LNativeView list, int column, bool show) {
  // The manager's flag means hide, the opposite of the one taken here: show = true is passed on as
  // false.
  if (LCocoaListViewManager* m = ListManagerOf(list)) m->showHideColumn(column, !show);
}

void ListSetColumnTitle(LNativeView list, int column, const char* title) {
  if (LCocoaListViewManager* m = ListManagerOf(list)) m->setColumnHeaderTitle(title, column);
}

void ListSetAlternatingRows(LNativeView list) {
  if (LCocoaListViewImpl* l = AsList(list)) l->setAlternatingRowColors(true);
}

void ListSetBackgroundImageFile(LNativeView list, const char* path) {
  LCocoaListViewImpl* l = AsList(list);
  if (!l) return;
  // This pixmap ends with the call and only its address is handed over, so setBackgroundImage must
  // not keep the pointer.
  QPixmap image;
  if (path && image.load(QString::fromUtf8(path)))
    l->setBackgroundImage(&image);
  else
    l->setBackgroundImage(nullptr);
}

void ListSetDefaultText(LNativeView list, const char* text) {
  if (LCocoaListViewImpl* l = AsList(list)) l->setDefaultText(QString::fromUtf8(text ? text : ""));
}

void ListSettleNow(LNativeView list, const std::function<bool(size_t done, size_t total)>& progress) {
  LCocoaListViewManager* m = ListManagerOf(list);
  if (!m) return;
  // The reload shows every row and queues their measuring, done here too,
  // by parts that the progress is told of: the first part's measure stands
  // for the list's, the others widen it where their texts are wider.
  m->ReloadAndRestoreSelectionsNow(true);
  // With no measuring pending after the reload there is nothing left to do, and the progress is
  // never called.
  if (!m->bMeasureQueued) return;
  // The flag is cleared because the measuring is done here; a stop below calls queueMeasuring to
  // request it again.
  m->bMeasureQueued = false;
  constexpr size_t kPart = 1 << 16;
  const size_t rows = m->rows.Size();
  // The test for 0 lets an empty list go through one part too. With 150000 rows the parts start at
  // 0, 65536 and 131072, the last one ending at 150000; the next start, 196608, ends the loop.
  for (size_t first = 0; first == 0 || first < rows; first += kPart) {
    // The progress is asked before each part with the number of rows already measured, so a false
    // answer to the first call stops before any measuring. An empty function counts as permission
    // to go on.
    if (progress && !progress(first, rows)) {
      // Stopped: the whole list is measured at the next turn of the loop.
      m->queueMeasuring();
      return;
    }
    m->measureContent(first, std::min(rows, first + kPart), first != 0);
  }
  // The closing call reports all rows done; its answer is ignored, as nothing remains to be
  // stopped.
  if (progress) progress(rows, rows);
}

void ListReleaseManager(LNativeView list) {
  LCocoaListViewImpl* l = AsList(list);
  if (!l || !l->manager()) return;
  // The click handler is taken down while the manager still exists, because the next line gives
  // the manager up. Manager pointers obtained earlier from ListManagerOf must not be used after
  // that.
  l->manager()->destroyClickHandler();
  l->setOutlineManager(nullptr);
}

int ListAddRow(LCocoaListViewManager* m, const char* const* texts, int count) {
  return m ? m->addRow(texts, count, nullptr, -1) : -1;
}

int ListAddRowWithData(LCocoaListViewManager* m, const char* text, int image, uint64_t data) {
  // The single text is passed as an array of one, and the data by address; both addresses point at
  // this function's parameters and hold only during the call.
  return m ? m->addRow(&text, 1, &data, image) : -1;
}

void ListSetCellSource(LCocoaListViewManager* m, LListCellSource* source) {
  if (m) m->setCellSource(source);
}

int ListAddRows(LCocoaListViewManager* m, int count) { return m ? m->addRows(count) : 0; }

void ListRefreshRow(LCocoaListViewManager* m, int row) {
  if (m) m->refreshRow(row);
}

void ListRefreshRows(LCocoaListViewManager* m, bool measure) {
  if (m) m->refreshRows(measure);
}

int ListAddedPlaceOfRow(LCocoaListViewManager* m, int row) {
  // The sign is tested before the cast, since -1 as a size_t would become a huge position. If row
  // 0 shows the record added at place 5, the answer is 5, and ListRowOfAddedPlace turns 5 back
  // into 0.
  if (!m || row < 0) return -1;
  const uint32_t record = m->rows.RecordAt(static_cast<size_t>(row));
  return record == LListRowStore::kNoRecord ? -1 : static_cast<int>(record);
}

int ListRowOfAddedPlace(LCocoaListViewManager* m, int added) {
  return m && added >= 0 ? m->rows.PositionOf(static_cast<uint32_t>(added)) : -1;
}

void ListSetItemText(LCocoaListViewManager* m, int row, int column, const char* text) {
  if (m) m->setItemText(text, row, column);
}

bool ListGetItemText(LCocoaListViewManager* m, int row, int column, char buffer[kShortTextSize]) {
  // Cleared first, so that the buffer holds an empty string even without a manager. The buffer
  // itself must not be null.
  buffer[0] = '\0';
  return m && m->getItemText(buffer, row, column);
}

void ListDeleteAllRows(LCocoaListViewManager* m) {
  if (m) m->deleteAllRows();
}

int ListRowCount(LCocoaListViewManager* m) { return m ? static_cast<int>(m->rowCount()) : 0; }

int ListFindRow(LCocoaListViewManager* m, int column, const char* text, int startRow) {
  return m ? m->findRowWithText(text, column, startRow) : -1;
}

void ListReload(LCocoaListViewManager* m) {
  if (m) m->reloadAndRestoreSelections();
}

void ListSetRowChecked(LCocoaListViewManager* m, int row, bool checked) {
  if (!m) return;
  LCocoaListViewRowModel model = m->rowAtIndex(row);
  if (!model) return;
  // The store is written before either way of updating the view, so both the queued reload and
  // changeCheckState find the new state.
  model.setCheckboxState(checked);
  // Rows the view has not been shown yet (a list being filled) come with
  // the queued reload, which draws the box as it is now; a reload per box
  // would make a fill quadratic in the view's work.
  if (m->bReloadQueued) return;
  m->changeCheckState(row, checked);
}

bool ListIsRowChecked(LCocoaListViewManager* m, int row) { return m && m->rowCount() > 0 && m->isRowChecked(row); }

void ListSelectRow(LNativeView list, int row) {
  LCocoaListViewImpl* l = AsList(list);
  LCocoaListViewManager* m = ListManagerOf(list);
  if (!l || !m) return;
  l->runBlockEvenIfSuspended([&] {
    // Pending changes reach the view before the selection is touched, so that a row added just now
    // can be found by its index. The reload also restores the old selection, so it has to precede
    // the new one.
    m->ReloadAndRestoreSelectionsNow(false);
    if (row < 0) {
      l->clearSelection();
      return;
    }
    const QModelIndex index = m->indexOfRow(row);
    if (index.isValid()) {
      m->selectRows({row}, false);
      // NoUpdate moves the current cell, where keyboard movement starts, without altering the
      // selection made on the line above.
      l->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
  });
  // Scrolling happens outside the block and only for a row that exists: with 10 rows, 9 is
  // scrolled to and 10 is not.
  if (row >= 0 && static_cast<uint64_t>(row) < m->rowCount()) l->scrollToRow(row);
}

int ListFirstSelectedRow(LNativeView list) {
  LCocoaListViewImpl* l = AsList(list);
  if (!l || !l->manager() || l->manager()->rowCount() == 0 || l->numberOfSelectedRows() == 0) return -1;
  return l->firstSelectedRow();
}

int ListSelectedCount(LNativeView list) {
  LCocoaListViewImpl* l = AsList(list);
  if (!l || !l->manager() || l->manager()->rowCount() == 0) return 0;
  return l->numberOfSelectedRows();
}

void ListEnsureRowVisible(LNativeView list, int row) {
  LCocoaListViewImpl* l = AsList(list);
  LCocoaListViewManager* m = ListManagerOf(list);
  if (l && m)
    if (const QModelIndex index = m->indexOfRow(row); index.isValid()) l->scrollTo(index);
}

void ListEditCell(LNativeView list, int column) {
  LCocoaListViewImpl* l = AsList(list);
  LCocoaListViewManager* m = ListManagerOf(list);
  if (!l || !m) return;
  int row = l->firstSelectedRow();
  // The caller counts data columns and the view counts table columns; the two can differ because a
  // checkbox column takes table column 0. A column without a place in the table gives an invalid
  // index, and no editor opens.
  int t = m->tableColumnOfData(column);
  const QModelIndex index = t >= 0 ? m->indexOfRow(row, t) : QModelIndex();
  if (index.isValid()) l->edit(index);
}

void ListSetCommand(LCocoaListViewManager* m, LListCommand which, int command) {
  if (!m) return;
  switch (which) {
    case LListCommand::kSelection:
      m->selectionChangeCommand = command;
      break;
    case LListCommand::kClick:
      m->setClickCommand(command);
      break;
    case LListCommand::kDoubleClick:
      m->setDoubleClickCommand(command);
      break;
    case LListCommand::kCheck:
      m->checkStateChangeCommand = command;
      break;
  }
}

// The result is a SelectedRows behind an untyped pointer. The functions below cast it back
// unchecked, so they must be given only null or a pointer that came from here.
void* ListCreateSelectedRows(LCocoaListViewManager* m) { return m ? m->createSelectedRowsArray() : nullptr; }

void ListFreeSelectedRows(void* p) {
  auto* rows = static_cast<LCocoaListViewManager::SelectedRows*>(p);
  if (!rows) return;
  delete rows;
}

int ListSelectedRowsCount(void* p) {
  auto* rows = static_cast<LCocoaListViewManager::SelectedRows*>(p);
  // Counts the keys held in the snapshot, not the rows selected at present.
  return rows ? static_cast<int>(rows->keys.size()) : 0;
}

int ListSelectedRowAt(LCocoaListViewManager* m, void* p, int index) {
  auto* rows = static_cast<LCocoaListViewManager::SelectedRows*>(p);
  if (!m || !rows || index < 0 || static_cast<size_t>(index) >= rows->keys.size()) return -1;
  // The key is turned into a row at the time of the call, so the answer follows the row when
  // sorting or deletions move it. A row number kept from an earlier call may be out of date.
  return m->rowOfKey(rows->keys[static_cast<size_t>(index)]);
}

void ListDeleteRowUsingIterator(LCocoaListViewManager* m, int index, void* p) {
  if (m) m->deleteRowUsingIterator(index, static_cast<LCocoaListViewManager::SelectedRows*>(p));
}

void ListEndSelectedRowsIteration(LCocoaListViewManager* m, void* p) {
  if (m) m->endSelectedRowsIteration(static_cast<LCocoaListViewManager::SelectedRows*>(p));
}

void ListSetSorter(LCocoaListViewManager* m, LListViewSorter* sorter) {
  if (m) m->setLvSorter(sorter);
}

void ListSortByColumn(LCocoaListViewManager* m, int column) {
  if (m) m->sortRowsUsingColumn(column);
}

void ListSortByColumnAscending(LCocoaListViewManager* m, int column, bool ascending) {
  if (m) m->sortRowsUsingColumn(column, ascending);
}

void ListSortRows(LCocoaListViewManager* m) {
  if (m) m->sortRows();
}

int ListGetSortColumn(LCocoaListViewManager* m) { return m ? m->getSortColumn() : 0; }

bool ListIsSortAscending(LCocoaListViewManager* m) { return m && m->isSortAscending(); }

void ListSetEditHandler(LCocoaListViewManager* m, LListViewLabelEditHandler* handler) {
  if (m) m->setEditHandler(handler);
}

void ListSetRowStyle(LCocoaListViewManager* m, int row, unsigned style) {
  if (m) m->setRowStyle(row, style);
}

void ListSetBackgroundColor(LNativeView list, int red, int green, int blue) {
  LCocoaListViewImpl* l = AsList(list);
  if (!l) return;
  // Starting from the list's own palette keeps the colour roles not set here; the changed copy
  // takes effect only with setPalette at the end.
  QPalette palette = l->palette();
  const QColor base(red, green, blue);
  palette.setColor(QPalette::Base, base);
  // Selected rows must stand out from the background the window chose: over
  // a background near the selection colour (a blue list), the selection
  // becomes a deep shade of the background, its text white.
  const QColor highlight = QApplication::palette(l).color(QPalette::Active, QPalette::Highlight);
  // The distance is the sum of the three component differences, from 0 to 765. The highlight comes
  // from the application's palette, so a shade set on this list by an earlier call does not enter
  // the comparison. With a highlight of (0, 120, 215), a base of (0, 0, 200) gives 0 + 120 + 15 =
  // 135 and is too near, while white gives 255 + 135 + 40 = 430.
  const int distance = std::abs(base.red() - highlight.red()) + std::abs(base.green() - highlight.green()) +
                       std::abs(base.blue() - highlight.blue());
  if (distance < 240) {
    // A factor of 260 divides the brightness by 2.6, so a blue of 200 drops to about 77. White
    // text is set along with it to stay readable on the dark shade.
    palette.setColor(QPalette::Highlight, base.darker(260));
    palette.setColor(QPalette::HighlightedText, Qt::white);
  }
  l->setPalette(palette);
}
