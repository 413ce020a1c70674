// The list's manager (LCocoaListViewManager, see LCocoaListView.h): rows and
// cells, finding, sorting through the window's sorter, check states and
// colours, the item model the view reads, and batch deletion through the
// selected-rows iterator. Its columns are in LCocoaListViewColumns.cpp.
#include "toolkit/views/LCocoaListView.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/LPreferences.h"
#include "foundation/LUnicode.h"
#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaView.h"

namespace {

// UTF-8 into a 260-byte buffer, cut before an incomplete character.
void CopyUtf8(char buffer[kShortTextSize], const char* text, size_t length) {
  size_t n = std::min(length, kShortTextSize - 1);
  while (n > 0 && n < length && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buffer, text, n);
  buffer[n] = '\0';
}

void CopyUtf8(char buffer[kShortTextSize], const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  CopyUtf8(buffer, utf8.constData(), static_cast<size_t>(utf8.size()));
}

// The text is kept as given: valid UTF-8 without a byte-order mark (which
// a QString made from it would drop). Plain ASCII is checked eight bytes at
// a time.
bool KeptAsGiven(const char* text, size_t length) {
  uint64_t high = 0;
  size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t word;
    std::memcpy(&word, text + i, 8);
    high |= word;
  }
  for (; i < length; ++i) high |= static_cast<unsigned char>(text[i]);
  if (!(high & 0x8080808080808080ull)) return true;
  if (length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) return false;
  return IsValidUTF8(text, length);
}

}  // namespace

// ---- Manager: construction ------------------------------------------------

LCocoaListViewManager::LCocoaListViewManager(LCocoaListViewImpl* view, const LVColDynamicGlobal* columns,
                                             const char* section, LWindow* window)
    : LCocoaOutlineViewManager(view, window), listView(view) {
  double charWidth = window ? window->fCharWidthPoints : 8;
  for (int i = 0; columns && columns[i].title; ++i) {
    const LVColDynamicGlobal& c = columns[i];
    char id[kShortTextSize];
    std::snprintf(id, sizeof id, "%s_%d", c.title, i);
    TableColumn column;
    column.identifier = QString::fromUtf8(id);
    column.title = QString::fromUtf8(c.title);
    column.alignment = static_cast<int>(c.alignment);
    column.minWidth = static_cast<int>(charWidth * c.width);
    column.width = column.minWidth;
    if (section) {
      char key[32];
      std::snprintf(key, sizeof key, "ColumnWidth%d", i + 1);
      column.width = static_cast<int>(GetProfileDouble(section, key, column.minWidth));
    }
    column.stretch = c.stretch;
    column.key = !c.title[0] && c.width <= 1;
    column.editable = view->isEditable() && i == 0;
    if (i == 0) {
      nszColumn0ID = column.identifier;
      arrSortDesc.push_back({column.identifier, true});
    }
    columnOfId.insert(column.identifier, i);
    arrColumnIDs.push_back(column.identifier);
    tableColumns.push_back(column);
  }
  rows.Clear(arrColumnIDs.size());
  // Any change of the rows measures the columns once, on the next turn of
  // the loop, after a whole fill.
  connect(this, &QAbstractItemModel::modelReset, this, &LCocoaListViewManager::queueMeasuring);
  connect(this, &QAbstractItemModel::rowsInserted, this, &LCocoaListViewManager::queueMeasuring);
  connect(this, &QAbstractItemModel::rowsRemoved, this, &LCocoaListViewManager::queueMeasuring);
  // A changed cell can only widen its column: the changed rows alone are
  // measured (a narrower text is found at the next whole measuring).
  connect(this, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
    // A check box changed alone changes no text: nothing to measure (a
    // register whose rows are checked one by one stays quick).
    if (_hasCheckboxColumn && from.isValid() && to.isValid() && from.column() == 0 && to.column() == 0) return;
    if (bKeepingWidths) return;
    if (!from.isValid() || !to.isValid() || to.row() - from.row() > 64) {
      queueMeasuring();
      return;
    }
    measureContent(static_cast<size_t>(from.row()), static_cast<size_t>(to.row()) + 1, true);
  });
}

LCocoaListViewManager::~LCocoaListViewManager() = default;

// ---- Manager: rows and cells ----------------------------------------------

void LCocoaListViewManager::storeText(uint32_t record, int dataColumn, const char* text) {
  if (!text) text = "";
  const size_t length = std::strlen(text);
  if (KeptAsGiven(text, length)) {
    rows.SetText(record, static_cast<size_t>(dataColumn), text, length);
    return;
  }
  const QByteArray clean = QString::fromUtf8(text, static_cast<qsizetype>(length)).toUtf8();
  rows.SetText(record, static_cast<size_t>(dataColumn), clean.constData(), static_cast<size_t>(clean.size()));
}

LCocoaListViewRowModel LCocoaListViewManager::rowAtIndex(int row) {
  const uint32_t record = recordOfRow(row);
  return record == LListRowStore::kNoRecord ? LCocoaListViewRowModel() : LCocoaListViewRowModel(this, record);
}

int LCocoaListViewManager::addRow(const char* const* texts, int count, const uint64_t* data, int image) {
  const size_t n = static_cast<size_t>(std::max(0, std::min(count, static_cast<int>(arrColumnIDs.size()))));
  // The texts are copied as given in one pass each; the few with bytes
  // above 0x7F are checked, and stored again made valid when they are not.
  uint64_t wide = 0;
  const uint32_t record = rows.AppendRow(texts, std::min<size_t>(n, 64), &wide);
  for (size_t i = 0; i < n; ++i) {
    if (i >= 64) {
      storeText(record, static_cast<int>(i), texts[i]);
    } else if (wide & (uint64_t{1} << i)) {
      size_t length = 0;
      const char* stored = rows.Text(record, i, &length);
      if (!KeptAsGiven(stored, length)) storeText(record, static_cast<int>(i), texts[i]);
    }
    if (data) rows.SetData(record, i, *data);
  }
  if (image >= 0 && !arrColumnIDs.empty()) setImageForRow(LCocoaListViewRowModel(this, record), arrColumnIDs[0], image);
  queueReloadAndRestoreSelections(nullptr);
  return static_cast<int>(rows.Size()) - 1;
}

void LCocoaListViewManager::setCellSource(LListCellSource* source) {
  deleteAllRows();
  rows.SetSource(source);
}

int LCocoaListViewManager::addRows(int count) {
  if (count <= 0) return static_cast<int>(rows.Size());
  rows.AppendRows(static_cast<size_t>(count));
  queueReloadAndRestoreSelections(nullptr);
  return static_cast<int>(rows.Size());
}

void LCocoaListViewManager::refreshRow(int row) {
  // A queued reload reads every row anyway.
  if (bReloadQueued || tableColumnCount() == 0) return;
  const QModelIndex first = indexOfRow(row, 0), last = indexOfRow(row, tableColumnCount() - 1);
  if (first.isValid() && last.isValid()) emit dataChanged(first, last);
}

void LCocoaListViewManager::refreshRows(bool measure) {
  // A queued reload reads and measures every row anyway.
  if (bReloadQueued || tableColumnCount() == 0 || rows.Size() == 0) return;
  bKeepingWidths = !measure;
  emit dataChanged(indexOfRow(0, 0), indexOfRow(static_cast<int>(rows.Size()) - 1, tableColumnCount() - 1));
  bKeepingWidths = false;
  if (measure) {
    queueMeasuring();
    return;
  }
  // Kept widths still hold every text: a column grows (and only then do
  // the others move) when a row that came is wider than its column.
  QMetaObject::invokeMethod(
      this, [this] { measureContent(0, rows.Size(), true); }, Qt::QueuedConnection);
}

int LCocoaListViewManager::insertRow(const char* text, int index, int image, uint64_t data) {
  if (index < 0 || static_cast<uint64_t>(index) >= rowCount()) return addRow(&text, 1, &data, image);
  // The selection is taken before the rows move under it; a selection a
  // queued reload holds already is kept.
  std::vector<RowKey> selected;
  const bool collect = !bHeldSelection;
  if (collect) selected = selectedRowKeys();
  const uint32_t record = rows.Insert(static_cast<size_t>(index));
  if (!arrColumnIDs.empty()) {
    storeText(record, 0, text);
    rows.SetData(record, 0, data);
    setImageForRow(LCocoaListViewRowModel(this, record), arrColumnIDs[0], image);
  }
  queueReloadAndRestoreSelections(collect ? &selected : nullptr);
  return index;
}

void LCocoaListViewManager::setImageForRow(LCocoaListViewRowModel row, const QString& column, int image) {
  if (row && image >= 0 && static_cast<size_t>(image) < arrImages.size()) row.setImage(image, column);
}

void LCocoaListViewManager::setItemText(const char* text, int row, int column) {
  const uint32_t record = recordOfRow(row);
  if (record == LListRowStore::kNoRecord || column < 0 || static_cast<size_t>(column) >= arrColumnIDs.size()) return;
  storeText(record, column, text);
  // Every cell of a row carries the value of its first cell.
  if (rows.HasCell(record, 0)) rows.SetData(record, static_cast<size_t>(column), rows.Data(record, 0));
  const int t = tableColumnOfData(column);
  setItemEditString(text, row, t);
  reloadCellPreservingFocusAtRow(row, t);
}

namespace {

// The open editor of the cell at the row and table column, when the user is
// editing it (it has the keyboard focus).
LCocoaOutlineViewTextField* EditorOfCell(LCocoaListViewManager* m, int row, int tableColumn) {
  LCocoaOutlineViewCellDelegate* d = m->listView->cellDelegate;
  if (row < 0 || !d->editor || !d->editedIndex.isValid() || !m->listView->window()) return nullptr;
  if (d->editedIndex.column() != tableColumn) return nullptr;
  if (m->rowOfIndex(d->editedIndex) != row) return nullptr;
  QWidget* focus = QApplication::focusWidget();
  if (!focus || (focus != d->editor && !d->editor->isAncestorOf(focus))) return nullptr;
  return d->editor;
}

}  // namespace

bool LCocoaListViewManager::getItemEditString(QString* text, int row, int tableColumn) {
  text->clear();
  LCocoaOutlineViewTextField* editor = EditorOfCell(this, row, tableColumn);
  if (!editor) return false;
  *text = editor->text();
  return true;
}

bool LCocoaListViewManager::setItemEditString(const char* text, int row, int tableColumn) {
  LCocoaOutlineViewTextField* editor = EditorOfCell(this, row, tableColumn);
  if (!editor) return false;
  editor->setText(QString::fromUtf8(text ? text : ""));
  return true;
}

bool LCocoaListViewManager::getItemText(QString* text, int row, int column) {
  text->clear();
  if (row < 0 || column < 0 || static_cast<size_t>(column) >= arrColumnIDs.size()) return false;
  if (getItemEditString(text, row, tableColumnOfData(column))) return true;
  const uint32_t record = recordOfRow(row);
  if (record == LListRowStore::kNoRecord || !rows.HasCell(record, static_cast<size_t>(column))) return false;
  size_t length = 0;
  const char* stored = rows.Text(record, static_cast<size_t>(column), &length);
  *text = QString::fromUtf8(stored, static_cast<qsizetype>(length));
  return true;
}

bool LCocoaListViewManager::getItemText(char* buffer, int row, int column) {
  buffer[0] = '\0';
  if (row < 0 || column < 0 || static_cast<size_t>(column) >= arrColumnIDs.size()) return false;
  QString edited;
  if (getItemEditString(&edited, row, tableColumnOfData(column))) {
    CopyUtf8(buffer, edited);
    return true;
  }
  const uint32_t record = recordOfRow(row);
  if (record == LListRowStore::kNoRecord || !rows.HasCell(record, static_cast<size_t>(column))) return false;
  size_t length = 0;
  const char* stored = rows.Text(record, static_cast<size_t>(column), &length);
  CopyUtf8(buffer, stored, length);
  return true;
}

void LCocoaListViewManager::setItemData(uint64_t data, int row, int column) {
  const uint32_t record = recordOfRow(row);
  if (record != LListRowStore::kNoRecord && column >= 0 && static_cast<size_t>(column) < arrColumnIDs.size())
    rows.SetData(record, static_cast<size_t>(column), data);
}

uint64_t LCocoaListViewManager::getItemData(int row, int column) {
  const uint32_t record = recordOfRow(row);
  return record == LListRowStore::kNoRecord || column < 0 ? 0 : rows.Data(record, static_cast<size_t>(column));
}

int LCocoaListViewManager::findRowWithText(const char* text, int column, int startRow) {
  int columns[] = {column, -1};
  return startRow < -1 ? -1 : findRowWithText(text, columns, std::max(startRow, 0), false, false);
}

int LCocoaListViewManager::findRowWithText(const char* text, const int* columns, int startRow, bool partialMatch,
                                           bool ignoreCase) {
  if (startRow < 0 || !text) return -1;
  // The stored texts are valid UTF-8, so the search text is made so too;
  // then equal texts have equal bytes and a prefix is a byte prefix. Only a
  // search ignoring case compares as text.
  const size_t given = std::strlen(text);
  const QByteArray wanted = KeptAsGiven(text, given) ? QByteArray::fromRawData(text, static_cast<qsizetype>(given))
                                                     : QString::fromUtf8(text, static_cast<qsizetype>(given)).toUtf8();
  const QString wantedText = ignoreCase ? QString::fromUtf8(wanted) : QString();
  for (size_t p = static_cast<size_t>(startRow); p < rows.Size(); ++p) {
    const uint32_t record = rows.RecordAt(p);
    for (int i = 0; columns[i] >= 0; ++i) {
      const size_t c = static_cast<size_t>(columns[i]);
      if (!rows.HasCell(record, c)) continue;
      size_t length = 0;
      const char* cell = rows.Text(record, c, &length);
      bool match;
      if (ignoreCase) {
        const QString cellText = QString::fromUtf8(cell, static_cast<qsizetype>(length));
        match = partialMatch ? cellText.startsWith(wantedText, Qt::CaseInsensitive)
                             : cellText.compare(wantedText, Qt::CaseInsensitive) == 0;
      } else {
        const size_t n = static_cast<size_t>(wanted.size());
        match = (partialMatch ? length >= n : length == n) && std::memcmp(cell, wanted.constData(), n) == 0;
      }
      if (match) return static_cast<int>(p);
    }
  }
  return -1;
}

int LCocoaListViewManager::findRowWithTextPartialMatch(const char* text, int column, int startRow, bool ignoreCase) {
  int columns[] = {column, -1};
  return findRowWithText(text, columns, startRow, true, ignoreCase);
}

int LCocoaListViewManager::findRowWithData(uint64_t data, int column, int startRow) {
  if (startRow < 0 || column < 0) return -1;
  for (size_t p = static_cast<size_t>(startRow); p < rows.Size(); ++p)
    if (rows.Data(rows.RecordAt(p), static_cast<size_t>(column)) == data) return static_cast<int>(p);
  return -1;
}

void LCocoaListViewManager::deleteRowWithText(const char* text) {
  int row = findRowWithText(text, 0, 0);
  if (row >= 0) deleteRow(row);
}

// ---- Manager: the row hooks -------------------------------------------------

QModelIndex LCocoaListViewManager::indexOfRow(int row, int column) { return index(row, column, QModelIndex()); }

int LCocoaListViewManager::rowOfIndex(const QModelIndex& i) {
  return i.isValid() && i.model() == this && static_cast<size_t>(i.row()) < rows.Size() ? i.row() : -1;
}

LCocoaOutlineViewManager::RowKey LCocoaListViewManager::keyOfRow(int row) {
  const uint32_t record = recordOfRow(row);
  return record == LListRowStore::kNoRecord ? 0 : rows.KeyOf(record);
}

int LCocoaListViewManager::rowOfKey(RowKey key) {
  const uint32_t record = rows.RecordOfKey(key);
  return record == LListRowStore::kNoRecord ? -1 : rows.PositionOf(record);
}

std::vector<LCocoaOutlineViewManager::RowKey> LCocoaListViewManager::viewSelectionKeys() {
  const std::vector<int> selected = selectedRows();
  std::vector<RowKey> keys;
  keys.reserve(selected.size());
  for (int row : selected) keys.push_back(keyOfRow(row));
  return keys;
}

void LCocoaListViewManager::removeRowAt(int row) {
  const uint32_t record = recordOfRow(row);
  if (record == LListRowStore::kNoRecord) return;
  // While a queued reload is pending the view has not seen every row yet, so
  // the model is reset instead of reporting one removal.
  const bool reset = bReloadQueued;
  if (reset)
    beginResetModel();
  else
    beginRemoveRows(QModelIndex(), row, row);
  rows.Remove(static_cast<size_t>(row));
  textColors.remove(record);
  backgroundColors.remove(record);
  boldRows.remove(record);
  if (reset)
    endResetModel();
  else
    endRemoveRows();
}

void LCocoaListViewManager::removeAllRows() {
  rows.Clear(arrColumnIDs.size());
  textColors.clear();
  backgroundColors.clear();
  boldRows.clear();
}

// ---- Manager: sorting -----------------------------------------------------

void LCocoaListViewManager::setLvSorter(LListViewSorter* sorter) {
  pSorter = sorter;
  listView->setSortableHeader(true);
}

void LCocoaListViewManager::sortRowsUsingColumn(int column) {
  int t = tableColumnOfData(column);
  if (t < 0) return;
  sortDescriptorsDidChange({tableColumns[t].identifier, tableColumns[t].sortAscending});
}

void LCocoaListViewManager::sortRowsUsingColumn(int column, bool ascending) {
  int t = tableColumnOfData(column);
  if (t < 0) return;
  tableColumns[t].sortAscending = ascending;
  bool was = bIgnoreSelectionChangeNotification;
  bIgnoreSelectionChangeNotification = true;
  sortDescriptorsDidChange({tableColumns[t].identifier, ascending});
  bIgnoreSelectionChangeNotification = was;
}

int LCocoaListViewManager::getSortColumn() {
  if (sortingState) return sortingState->first;
  if (arrSortDesc.empty()) return 0;
  int c = dataColumnOfId(arrSortDesc[0].key);
  return c < 0 ? static_cast<int>(arrColumnIDs.size()) : c;
}

bool LCocoaListViewManager::isSortAscending() {
  if (sortingState) return sortingState->second;
  return !viewSortDescriptors.empty() && viewSortDescriptors[0].ascending;
}

bool LCocoaListViewManager::sortAllRows(const LSortDescriptor& descriptor) {
  if (pSorter && arrSortDesc.empty()) return false;
  // Each row's text (in place in the store) and value are taken once; the
  // sort permutes only the order.
  struct Keyed {
    const char* text;
    uint64_t data;
    uint32_t record;
  };
  const int column = dataColumnOfId(descriptor.key);
  const size_t c = column < 0 ? rows.ColumnCount() : static_cast<size_t>(column);
  if (LListCellSource* source = rows.Source()) {
    // Rows still in the order added that the source knows to be in the
    // column's order stay as they are, their texts unread.
    bool added = true;
    for (size_t p = 0; p < rows.Size() && added; ++p) added = rows.RecordAt(p) == p;
    if (added && column >= 0 && source->ListRowsInOrderOf(column, descriptor.ascending)) return false;
    source->ListWillReadAllRows();
  }
  // `order` compares two rows by their texts and values (below 0: the first
  // goes first, 0: equal). Equal rows keep the order they were added in
  // (their records), whatever order an earlier sort left them in: a register
  // sorted by another column and then by date again shows each day's rows
  // in the order their running balances were summed.
  auto sortBy = [&](auto order) {
    auto before = [&order](const char* textA, uint64_t dataA, uint32_t recordA, const char* textB, uint64_t dataB,
                           uint32_t recordB) {
      const int compared = order(textA, dataA, textB, dataB);
      return compared != 0 ? compared < 0 : recordA < recordB;
    };
    // Rows filled in the order asked for (a register read by date) are left
    // as they are: one pass, without a copy of their texts.
    std::string previous;
    uint64_t previousData = 0;
    uint32_t previousRecord = 0;
    bool sorted = true;
    for (size_t p = 0; p < rows.Size() && sorted; ++p) {
      const uint32_t record = rows.RecordAt(p);
      size_t length = 0;
      const char* text = rows.Text(record, c, &length);
      const uint64_t data = rows.Data(record, c);
      sorted = p == 0 || !before(text, data, record, previous.c_str(), previousData, previousRecord);
      previous.assign(text, length);
      previousData = data;
      previousRecord = record;
    }
    if (sorted) return false;
    // The column's texts are copied once, in the order shown, so that the
    // comparisons read texts lying near each other rather than all over the
    // store (after one sort the next finds them nearly in order).
    size_t bytes = 0;
    for (uint32_t record : rows.Order()) {
      size_t length = 0;
      rows.Text(record, c, &length);
      bytes += length + 1;
    }
    std::vector<char> keyTexts(bytes);  // sized once: the keys point into it
    std::vector<Keyed> keyed;
    keyed.reserve(rows.Size());
    char* next = keyTexts.data();
    for (uint32_t record : rows.Order()) {
      size_t length = 0;
      const char* text = rows.Text(record, c, &length);
      std::memcpy(next, text, length + 1);
      keyed.push_back({next, rows.Data(record, c), record});
      next += length + 1;
    }
    std::stable_sort(keyed.begin(), keyed.end(), [&before](const Keyed& a, const Keyed& b) {
      return before(a.text, a.data, a.record, b.text, b.data, b.record);
    });
    std::vector<uint32_t> sortedOrder;
    sortedOrder.reserve(keyed.size());
    for (const Keyed& k : keyed) sortedOrder.push_back(k.record);
    rows.SetOrder(std::move(sortedOrder));
    return true;
  };
  if (LListViewSorter* sorter = pSorter) {
    // The sorter's answer already carries the direction (its Compare
    // negates for a descending list), so it is the order as it stands.
    sortingState = std::make_pair(getSortColumn(), isSortAscending());
    const bool moved = sortBy([sorter](const char* a, uint64_t dataA, const char* b, uint64_t dataB) {
      sorter->nData1 = dataA;
      sorter->nData2 = dataB;
      return sorter->Compare(a, b);
    });
    sortingState.reset();
    return moved;
  }
  const bool ascending = descriptor.ascending;
  return sortBy([ascending](const char* a, uint64_t, const char* b, uint64_t) {
    const int order = CompareNatural(a, b);
    return ascending ? order : -order;
  });
}

// ---- Manager: check boxes and colours --------------------------------------

void LCocoaListViewManager::changeCheckState(int row, bool check) {
  if (!_hasCheckboxColumn) return;
  LCocoaListViewRowModel model = rowAtIndex(row);
  if (!model) return;
  model.setCheckboxState(check);
  reloadCellPreservingFocusAtRow(row, 0);
}

bool LCocoaListViewManager::isRowChecked(int row) {
  if (!_hasCheckboxColumn) return false;
  return rowAtIndex(row).checkboxState();
}

void LCocoaListViewManager::showCheck(int row, bool show) {
  if (!_hasCheckboxColumn) return;
  LCocoaListViewRowModel model = rowAtIndex(row);
  if (!model) return;
  model.setShowCheckBox(show);
  reloadCellPreservingFocusAtRow(row, 0);
}

void LCocoaListViewManager::handleCheckboxClick(int row, bool checked) {
  rowAtIndex(row).setCheckboxState(checked);
  sendToWindow(checkStateChangeCommand);
}

void LCocoaListViewManager::setBackgroundColor(int row, const QColor& color) {
  const uint32_t record = recordOfRow(row);
  if (record == LListRowStore::kNoRecord) return;
  backgroundColors.insert(record, color);
  reloadAndRestoreSelections();
}

void LCocoaListViewManager::setTextColor(int row, const QColor& color) {
  const uint32_t record = recordOfRow(row);
  if (record == LListRowStore::kNoRecord) return;
  textColors.insert(record, color);
  reloadAndRestoreSelections();
}

void LCocoaListViewManager::resetBackgroundColor(int row) {
  const uint32_t record = recordOfRow(row);
  if (record == LListRowStore::kNoRecord) return;
  backgroundColors.remove(record);
  reloadAndRestoreSelections();
}

void LCocoaListViewManager::setRowStyle(int row, unsigned style) {
  const uint32_t record = recordOfRow(row);
  if (record == LListRowStore::kNoRecord) return;
  // Its texts are measured again in the font they are now drawn in.
  const bool bold = (style & kListRowBold) != 0;
  if (bold != boldRows.contains(record)) queueMeasuring();
  if (bold)
    boldRows.insert(record);
  else
    boldRows.remove(record);
  if (style & kListRowShaded) {
    // A tint of the selection colour over the row background: visible in
    // light and dark palettes alike, and never mistaken for a selection.
    const QPalette palette = listView->palette();
    const QColor base = palette.color(QPalette::Base), tint = palette.color(QPalette::Highlight);
    backgroundColors.insert(record, QColor((base.red() * 5 + tint.red()) / 6, (base.green() * 5 + tint.green()) / 6,
                                           (base.blue() * 5 + tint.blue()) / 6));
  } else {
    backgroundColors.remove(record);
  }
  const QModelIndex first = index(row, 0, QModelIndex());
  emit dataChanged(first, first.siblingAtColumn(std::max(0, columnCount(QModelIndex()) - 1)));
}

void LCocoaListViewManager::resetTextColor(int row) {
  const uint32_t record = recordOfRow(row);
  if (record == LListRowStore::kNoRecord) return;
  textColors.remove(record);
  reloadAndRestoreSelections();
}

// ---- Manager: the item model -------------------------------------------------

QModelIndex LCocoaListViewManager::index(int row, int column, const QModelIndex& parent) const {
  if (parent.isValid() || row < 0 || column < 0 || static_cast<size_t>(row) >= rows.Size() ||
      column >= tableColumnCount())
    return QModelIndex();
  return createIndex(row, column);
}

QModelIndex LCocoaListViewManager::parent(const QModelIndex&) const { return QModelIndex(); }

int LCocoaListViewManager::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows.Size());
}

bool LCocoaListViewManager::hasChildren(const QModelIndex& parent) const {
  return !parent.isValid() && rows.Size() > 0;
}

QVariant LCocoaListViewManager::cellData(uint32_t record, int t, int role) const {
  if (_hasCheckboxColumn && t == 0) {
    if (role == Qt::CheckStateRole && rows.ShowsCheckBox(record))
      return rows.IsChecked(record) ? Qt::Checked : Qt::Unchecked;
    return QVariant();
  }
  const size_t c = static_cast<size_t>(dataColumnOfTable(t));
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
      // The one conversion of a cell: when the view asks for it to paint.
      size_t length = 0;
      const char* text = rows.Text(record, c, &length);
      return QString::fromUtf8(text, static_cast<qsizetype>(length));
    }
    case Qt::DecorationRole: {
      if (arrImages.empty() || !rows.CanShowImage(record, c)) return QVariant();
      const int image = rows.Image(record, c);
      if (image >= 0 && static_cast<size_t>(image) < arrImages.size()) return arrImages[static_cast<size_t>(image)];
      return QVariant();
    }
    case Qt::TextAlignmentRole: {
      const int alignment = tableColumns[static_cast<size_t>(t)].alignment;
      return QVariant::fromValue(Qt::AlignVCenter | (alignment == 1   ? Qt::AlignRight
                                                     : alignment == 2 ? Qt::AlignHCenter
                                                                      : Qt::AlignLeft));
    }
    case Qt::ForegroundRole: {
      const auto found = textColors.constFind(record);
      return found != textColors.constEnd() ? QVariant(*found) : QVariant();
    }
    case Qt::BackgroundRole: {
      const auto found = backgroundColors.constFind(record);
      return found != backgroundColors.constEnd() ? QVariant(*found) : QVariant();
    }
    case Qt::FontRole: {
      if (!boldRows.contains(record)) return QVariant();
      QFont font = listView->font();
      font.setBold(true);
      return font;
    }
    default:
      return QVariant();
  }
}

std::optional<QColor> LCocoaListViewManager::rowBackgroundColor(const QModelIndex& i) const {
  const uint32_t record = i.isValid() ? recordOfRow(i.row()) : LListRowStore::kNoRecord;
  const auto found = backgroundColors.constFind(record);
  if (record == LListRowStore::kNoRecord || found == backgroundColors.constEnd()) return std::nullopt;
  return *found;
}

QVariant LCocoaListViewManager::data(const QModelIndex& i, int role) const {
  const uint32_t record = i.isValid() ? recordOfRow(i.row()) : LListRowStore::kNoRecord;
  if (record == LListRowStore::kNoRecord || i.column() >= tableColumnCount()) return QVariant();
  return cellData(record, i.column(), role);
}

void LCocoaListViewManager::multiData(const QModelIndex& i, QModelRoleDataSpan roleDataSpan) const {
  // The delegate asks for all the roles of a cell at once: the row is
  // looked up once.
  const uint32_t record = i.isValid() ? recordOfRow(i.row()) : LListRowStore::kNoRecord;
  const bool cell = record != LListRowStore::kNoRecord && i.column() < tableColumnCount();
  for (QModelRoleData& roleData : roleDataSpan)
    roleData.data() = cell ? cellData(record, i.column(), roleData.role()) : QVariant();
}

Qt::ItemFlags LCocoaListViewManager::flags(const QModelIndex& i) const {
  const uint32_t record = i.isValid() ? recordOfRow(i.row()) : LListRowStore::kNoRecord;
  if (record == LListRowStore::kNoRecord) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  const int t = i.column();
  if (_hasCheckboxColumn && t == 0) {
    if (rows.ShowsCheckBox(record) && listView->isEnabled()) f |= Qt::ItemIsUserCheckable;
    return f;
  }
  if (listView->isEditable() && t < tableColumnCount() && tableColumns[static_cast<size_t>(t)].editable)
    f |= Qt::ItemIsEditable;
  return f;
}

bool LCocoaListViewManager::setData(const QModelIndex& i, const QVariant& value, int role) {
  const uint32_t record = i.isValid() ? recordOfRow(i.row()) : LListRowStore::kNoRecord;
  if (record == LListRowStore::kNoRecord || i.column() >= tableColumnCount()) return false;
  if (_hasCheckboxColumn && i.column() == 0) {
    if (role != Qt::CheckStateRole) return false;
    handleCheckboxClick(i.row(), value.toInt() == Qt::Checked);
    emit dataChanged(i, i);
    return true;
  }
  if (role != Qt::EditRole) return false;
  const QByteArray text = value.toString().toUtf8();
  rows.SetText(record, static_cast<size_t>(dataColumnOfTable(i.column())), text.constData(),
               static_cast<size_t>(text.size()));
  emit dataChanged(i, i);
  if (pEditHandler) pEditHandler->OnEndLabelEdit(GetViewTag(listView), text.constData());
  return true;
}

// ---- Manager: selected-rows iteration --------------------------------------

LCocoaListViewManager::SelectedRows* LCocoaListViewManager::createSelectedRowsArray() {
  std::vector<RowKey> keys = selectedRowKeys();
  if (keys.empty()) return nullptr;
  return new SelectedRows{std::move(keys)};
}

void LCocoaListViewManager::deleteRowUsingIterator(int index, SelectedRows* snapshot) {
  if (index < 0) return;
  endRowEditing();
  int row = index;
  if (snapshot) {
    if (static_cast<size_t>(index) >= snapshot->keys.size()) return;
    row = rowOfKey(snapshot->keys[static_cast<size_t>(index)]);
  }
  const RowKey key = keyOfRow(row);
  if (!key) return;
  bool was = bIgnoreSelectionChangeNotification;
  if (snapshot) bIgnoreSelectionChangeNotification = true;
  std::vector<RowKey> keep = selectedRowKeys();
  keep.erase(std::remove(keep.begin(), keep.end(), key), keep.end());
  removeRowAt(row);
  if (snapshot) bIgnoreSelectionChangeNotification = was;
  bool ignore = bIgnoreSelectionChangeNotification;
  bIgnoreSelectionChangeNotification = true;
  reloadAndRestoreGivenSelections(&keep);
  bIgnoreSelectionChangeNotification = ignore;
}

void LCocoaListViewManager::endSelectedRowsIteration(SelectedRows* snapshot) {
  if (!bReceivedSelectionChangeNotification) return;
  bReceivedSelectionChangeNotification = false;
  if (!snapshot || snapshot->keys.empty()) return;
  const std::vector<RowKey> now = selectedRowKeys();
  if (!now.empty() && now != snapshot->keys) sendToWindow(selectionChangeCommand);
}

void LCocoaListViewManager::outlineViewSelectionDidChange() {
  LCocoaOutlineViewManager::outlineViewSelectionDidChange();
  listView->viewport()->update();
}
