// The list manager's columns (see LCocoaListView.h): widths given, saved and
// read back, titles and sample texts, the widest texts measured, the
// check-box column. The rest of the manager is in LCocoaListViewManager.cpp.
#include "toolkit/views/LCocoaListView.h"

#include <QFontMetricsF>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "foundation/LFormat.h"
#include "foundation/LPreferences.h"

const char* const kCheckboxColumnId = "LV_CHECKBOX_COLUMN";

// ---- Manager: columns -----------------------------------------------------

int LCocoaListViewManager::dataColumnOfId(const QString& id) const { return columnOfId.value(id, -1); }

int LCocoaListViewManager::tableColumnOfData(int dataColumn) const {
  if (dataColumn < 0 || static_cast<size_t>(dataColumn) >= arrColumnIDs.size()) return -1;
  return dataColumn + (_hasCheckboxColumn ? 1 : 0);
}

void LCocoaListViewManager::adjustColumns(const LVColDynamicGlobal* columns) {
  auto columnOf = [this](const char* title) {
    QString prefix = QString::fromUtf8(title) + "_";
    for (size_t t = 0; t < tableColumns.size(); ++t)
      if (tableColumns[t].identifier.startsWith(prefix)) return static_cast<int>(t);
    return -1;
  };
  std::vector<std::pair<int, bool>> before;  // each column's minimum width and stretch
  for (const TableColumn& column : tableColumns) before.emplace_back(column.minWidth, column.stretch);
  for (int i = 0; columns && columns[i].title; ++i) {
    int t = columnOf(columns[i].title);
    if (t < 0) continue;
    tableColumns[t].minWidth = columns[i].width * 8 - 12;
    tableColumns[t].stretch = columns[i].stretch;
  }
  bool changed = false;
  for (size_t t = 0; t < tableColumns.size(); ++t)
    changed = changed || before[t] != std::pair(tableColumns[t].minWidth, tableColumns[t].stretch);
  listView->stretchColumns();
  // The reload lays out rows that changed (a fill's queued reload is done
  // now). A window that adjusts its list at each layout (each step of a
  // resize) changes nothing the second time: the rows shown already are
  // not read and measured again for it (a million of them take a second).
  if (changed || bReloadQueued) reloadAndRestoreSelections();
}

void LCocoaListViewManager::saveColumnWidths(const char* section) {
  int n = 0;
  for (int t = 0; t < tableColumnCount(); ++t) {
    if (listView->isColumnHidden(t)) continue;
    char key[32], value[kShortTextSize];
    std::snprintf(key, sizeof key, "ColumnWidth%d", ++n);
    FormatDouble(value, 16, 'f', false, listView->header()->sectionSize(t));
    SetProfileString(section, key, value);
  }
}

void LCocoaListViewManager::loadColumnWidths(const char* section) {
  int n = 0;
  for (int t = 0; t < tableColumnCount(); ++t) {
    if (listView->isColumnHidden(t)) continue;
    char key[32];
    std::snprintf(key, sizeof key, "ColumnWidth%d", ++n);
    // A width read back is a width given.
    tableColumns[t].userWidth = static_cast<int>(GetProfileDouble(section, key, tableColumns[t].minWidth));
    listView->header()->resizeSection(t, tableColumns[t].userWidth);
  }
  listView->stretchColumns();
  reloadAndRestoreSelections();
}

int LCocoaListViewManager::getColumnWidth(int column) {
  int t = tableColumnOfData(column);
  return t < 0 ? 0 : listView->header()->sectionSize(t);
}

void LCocoaListViewManager::setColumnWidth(int width, int column) {
  int t = tableColumnOfData(column);
  if (t < 0) return;
  tableColumns[t].userWidth = width;
  listView->header()->resizeSection(t, width);
  listView->stretchColumns();
}

void LCocoaListViewManager::showHideColumn(int column, bool hide) {
  int t = tableColumnOfData(column);
  if (t < 0) return;
  listView->setColumnHidden(t, hide);
  listView->stretchColumns();
  reloadAndRestoreSelections();
}

bool LCocoaListViewManager::isColumnHidden(int column) {
  int t = tableColumnOfData(column);
  return t >= 0 && listView->isColumnHidden(t);
}

void LCocoaListViewManager::setColumnHeaderTitle(const char* title, int column) {
  int t = tableColumnOfData(column);
  if (t < 0) return;
  const QString text = QString::fromUtf8(title ? title : "");
  // An unchanged title does not make the header lay itself out again.
  if (tableColumns[t].title == text) return;
  tableColumns[t].title = text;
  emit headerDataChanged(Qt::Horizontal, t, t);
}

void LCocoaListViewManager::setColumnSampleText(const char* text, int column) {
  int t = tableColumnOfData(column);
  if (t < 0) return;
  // The text's margins in a cell: the focus frame's on each side and a
  // little air.
  const int margin = listView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, listView) + 1;
  tableColumns[t].sampleWidth =
      text && *text ? listView->fontMetrics().horizontalAdvance(QString::fromUtf8(text)) + 2 * margin + 6 : 0;
  listView->stretchColumns();
}

void LCocoaListViewManager::setColumnFitsContent(int column) {
  const int t = tableColumnOfData(column);
  if (t < 0) return;
  tableColumns[t].fitsContent = true;
  measureContent();
}

void LCocoaListViewManager::queueMeasuring() {
  if (bMeasureQueued) return;
  bMeasureQueued = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Measured already when the list was settled at once (ListSettleNow).
        if (bMeasureQueued) measureContent();
      },
      Qt::QueuedConnection);
}

void LCocoaListViewManager::measureContent() {
  bMeasureQueued = false;
  measureContent(0, rows.Size(), false);
}

void LCocoaListViewManager::measureContent(size_t first, size_t end, bool growOnly) {
  // The few widest texts of each column by an estimate (the sum of their
  // characters' widths), found in one pass over the rows; only those are
  // measured exactly. (Texts of one length differ in width: "15 Dec 2024"
  // and "11 Jan 2005", "-$5,006.33" and "$15,006.33".)
  constexpr size_t kMeasured = 4;
  const QFontMetricsF exact(listView->font());
  // A bold row (a report's total) is measured in the bold font it is drawn
  // in, and counts wider by the fonts' ratio in the estimate.
  QFont boldFont = listView->font();
  boldFont.setBold(true);
  const QFontMetricsF exactBold(boldFont);
  const float boldRatio = static_cast<float>(exactBold.horizontalAdvance(QStringLiteral("$0123456789,.")) /
                                             std::max(1.0, exact.horizontalAdvance(QStringLiteral("$0123456789,."))));
  // Printable ASCII only: asking for DEL's advance sends Qt to the system's
  // font fallback search, whose caches stay until the process ends.
  std::array<float, 128> advances{};
  for (size_t c = 32; c < 127; ++c)
    advances[c] = static_cast<float>(exact.horizontalAdvance(QChar(static_cast<char16_t>(c))));
  // A character beyond ASCII counts at its first byte as the widest one.
  const float wide = *std::max_element(advances.begin(), advances.end());
  // A candidate by its record: a text of a cell source lasts only until
  // the next is read.
  struct Text {
    uint32_t record = LListRowStore::kNoRecord;
    float width = -1;  // the estimate
  };
  const size_t columns = arrColumnIDs.size();
  std::vector<std::array<Text, kMeasured>> longest(columns);
  // Only the columns shown and not hidden keys take a width from their
  // texts: the others' texts are not made.
  std::vector<char> measured(columns);
  for (size_t column = 0; column < columns; ++column) {
    const int t = tableColumnOfData(static_cast<int>(column));
    measured[column] = t >= 0 && !tableColumns[t].key;
  }
  end = std::min(end, rows.Size());
  LListCellSource* source = rows.Source();
  for (size_t position = first; position < end; ++position) {
    const uint32_t record = rows.RecordAt(position);
    if (record == LListRowStore::kNoRecord || (source && !source->ListRowHasTexts(record))) continue;
    for (size_t column = 0; column < columns; ++column) {
      if (!measured[column] || !rows.HasCell(record, column)) continue;
      size_t length = 0;
      const char* text = rows.Text(record, column, &length);
      if (length == 0) continue;
      float width = 0;
      for (size_t i = 0; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        width += byte < 0x80 ? advances[byte] : byte >= 0xC0 ? wide : 0;
      }
      if (boldRows.contains(record)) width *= std::max(1.0f, boldRatio);
      auto& best = longest[column];
      if (width <= best[kMeasured - 1].width) continue;
      size_t at = kMeasured - 1;
      while (at > 0 && best[at - 1].width < width) {
        best[at] = best[at - 1];
        --at;
      }
      best[at] = {record, width};
    }
  }
  const int margin = listView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, listView) + 1;
  const QFontMetrics metrics = listView->fontMetrics();
  // A cell drawn as a pull-down or combo box shows its text in the box's
  // field, beside the arrow: what the box takes besides its text, measured
  // on a trial cell as the cell draws it (one pixel in from each side).
  constexpr int kTrial = 1000;
  QStyleOptionComboBox box;
  box.initFrom(listView);
  box.frame = false;
  box.rect = QRect(0, 0, kTrial, metrics.height() + 8).adjusted(1, 1, -1, -1);
  const int boxExtra =
      kTrial -
      listView->style()->subControlRect(QStyle::CC_ComboBox, &box, QStyle::SC_ComboBoxEditField, listView).width();
  bool changed = false;
  for (size_t column = 0; column < columns; ++column) {
    const int t = tableColumnOfData(static_cast<int>(column));
    if (t < 0 || tableColumns[t].key) continue;
    const int kind = tableColumns[t].kind;
    // A text's margins and a little air; a column fitted to its texts (a
    // register's dates and amounts) takes the margins alone, so that it is
    // no wider than its widest text needs.
    const int air = tableColumns[t].fitsContent ? 0 : 6;
    const int extra = kind == kListCellPullDown || kind == kListCellComboBox ? boxExtra + 2 : 2 * margin + air;
    int width = 0;
    for (const Text& candidate : longest[column]) {
      if (candidate.record == LListRowStore::kNoRecord) continue;
      size_t length = 0;
      const char* text = rows.Text(candidate.record, column, &length);
      // The text's width to the pixel it reaches: the cell lays its text out
      // in fractions of a pixel, and cuts a text wider than its room.
      const QFontMetricsF& metrics = boldRows.contains(candidate.record) ? exactBold : exact;
      width = std::max(width, static_cast<int>(std::ceil(
                                  metrics.horizontalAdvance(QString::fromUtf8(text, static_cast<qsizetype>(length))))) +
                                  extra);
    }
    if (growOnly ? width > tableColumns[t].contentWidth : width != tableColumns[t].contentWidth) {
      tableColumns[t].contentWidth = width;
      changed = true;
    }
  }
  if (changed) listView->stretchColumns();
}

void LCocoaListViewManager::sortIndicatorDidMove() { listView->stretchColumns(); }

void LCocoaListViewManager::setHasCheckboxColumn(bool has) {
  if (!has) {
    _hasCheckboxColumn = false;
    return;
  }
  if (_hasCheckboxColumn) return;
  std::vector<int> widths;
  for (int t = 0; t < tableColumnCount(); ++t) widths.push_back(listView->header()->sectionSize(t));
  beginResetModel();
  TableColumn check;
  check.identifier = kCheckboxColumnId;
  check.minWidth = check.width = 20;
  tableColumns.insert(tableColumns.begin(), check);
  _hasCheckboxColumn = true;
  endResetModel();
  QHeaderView* header = listView->header();
  header->setSectionResizeMode(0, QHeaderView::Fixed);
  listView->resizeSectionQuietly(0, 20);
  for (size_t t = 0; t < widths.size(); ++t) listView->resizeSectionQuietly(static_cast<int>(t) + 1, widths[t]);
}
