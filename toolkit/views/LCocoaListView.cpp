// The list view, its row model and its manager (see LCocoaListView.h), and
// the services the portable list API calls (LCocoaListViewServices.h).
#include "toolkit/views/LCocoaListView.h"

#include <QApplication>
#include <QDrag>
#include <QFontMetricsF>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFocusRect>
#include <QStyleOptionHeader>
#include <algorithm>
#include <cstdlib>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/LFormat.h"
#include "foundation/LPreferences.h"
#include "foundation/LUnicode.h"
#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaView.h"
#include "toolkit/cocoa/LCocoaViewCommands.h"
#include "toolkit/views/LCocoaListViewCells.h"
#include "toolkit/views/LCocoaListViewServices.h"

const char* const kCheckboxColumnId = "LV_CHECKBOX_COLUMN";

namespace {

// The pasteboard type of dragged list rows.
const char* const kListRowType = "com.qxvsoftware.LCocoaListViewRowModel";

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

// ---- View -----------------------------------------------------------------

LCocoaListViewImpl::LCocoaListViewImpl(const QRect& rect, LWindow* window)
    : LCocoaOutlineViewBase<QTableView>(rect, window) {
  // No row header, no grid, no text wrapped; rows all of one height that
  // no one resizes; Tab leaves the list; sideways by the pixel, as the
  // header's sections are wide.
  QHeaderView* rowHeader = verticalHeader();
  rowHeader->hide();
  rowHeader->setMinimumSectionSize(1);
  rowHeader->setSectionResizeMode(QHeaderView::Fixed);
  setShowGrid(false);
  setWordWrap(false);
  setTabKeyNavigation(false);
  setCornerButtonEnabled(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  // A width the user (or the program) gives a fixed column stays; the
  // others share what it leaves.
  connect(header(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
    LCocoaListViewManager* m = manager();
    if (bStretching || !m || section >= m->tableColumnCount() || m->tableColumns[section].stretch) return;
    m->tableColumns[section].userWidth = size;
    stretchColumns();
  });
}

LCocoaListViewImpl::~LCocoaListViewImpl() { pHoverHandler = nullptr; }

LCocoaListViewManager* LCocoaListViewImpl::manager() const {
  return static_cast<LCocoaListViewManager*>(outlineManager());
}

void LCocoaListViewImpl::setDefaultSettingsAndFlags(const LListFlags& flags) {
  header()->setSectionsMovable(false);
  header()->setStretchLastSection(false);
  setSelectionMode(flags.bytes[4] ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
  _singleRowSelection = flags.bytes[4] != 0;
  setEditable(flags.bytes[3] != 0);
  setSortableHeader(flags.bytes[0] != 0);
  setFocusPolicy(Qt::StrongFocus);
}

void LCocoaListViewImpl::setBackgroundImage(const QPixmap* image) {
  backgroundImage.reset();
  if (image && !image->isNull()) backgroundImage = *image;
  viewport()->update();
}

QRect LCocoaListViewImpl::layoutBackgroundImage() {
  if (!backgroundImage) return QRect();
  QSize size = backgroundImage->deviceIndependentSize().toSize();
  QRect visible = viewport()->rect();
  return QRect(visible.right() + 1 - size.width(), visible.bottom() + 1 - size.height(), size.width(), size.height());
}

void LCocoaListViewImpl::setDefaultText(const QString& text) {
  _defaultText = text;
  viewport()->update();
}

void LCocoaListViewImpl::textFieldReceivedFocus(LCocoaOutlineViewTextField* field) {
  if (manager() && manager()->pEditHandler) manager()->pEditHandler->OnBeginLabelEdit(GetViewTag(this));
  (void)field;
}

int LCocoaListViewImpl::columnTitleWidth(const LCocoaOutlineViewManager::TableColumn& column) const {
  const QHeaderView* h = header();
  // What the style keeps of a section for its title: its margins and, in
  // the sorted column, the arrow (which some styles size by the header's
  // height), measured on a trial section.
  QStyleOptionHeader option;
  option.initFrom(h);
  option.state |= QStyle::State_Horizontal;
  option.orientation = Qt::Horizontal;
  option.text = column.title;
  const LCocoaListViewManager* m = manager();
  if (m && h->isSortIndicatorShown() && m->tableColumnOfId(column.identifier) == h->sortIndicatorSection())
    option.sortIndicator = QStyleOptionHeader::SortDown;
  constexpr int kTrial = 1000;
  option.rect = QRect(0, 0, kTrial, h->height() > 0 ? h->height() : h->sizeHint().height());
  const int label = h->style()->subElementRect(QStyle::SE_HeaderLabel, &option, h).width();
  return h->fontMetrics().horizontalAdvance(column.title) + std::max(0, kTrial - label) + 2;
}

int LCocoaListViewImpl::columnWant(const LCocoaOutlineViewManager::TableColumn& column) const {
  return std::max({column.minWidth, column.sampleWidth, column.contentWidth, columnTitleWidth(column), 1});
}

int LCocoaListViewImpl::columnNeed(const LCocoaOutlineViewManager::TableColumn& column) const {
  // What it shows whole: its title, its widest text, the program's sample.
  const int need = std::max({column.sampleWidth, column.contentWidth, columnTitleWidth(column), 1});
  return column.stretch ? std::max(need, columnFloor(column)) : need;
}

int LCocoaListViewImpl::columnFloor(const LCocoaOutlineViewManager::TableColumn& column) const {
  // Its title whole, and room for a short word of its cells.
  const int want = columnWant(column);
  if (column.fitsContent) return want;
  return std::min(want, std::max(columnTitleWidth(column), 4 * fontMetrics().averageCharWidth()));
}

void LCocoaListViewImpl::resizeSectionQuietly(int section, int size) {
  const bool was = bStretching;
  bStretching = true;
  header()->resizeSection(section, size);
  bStretching = was;
}

void LCocoaListViewImpl::stretchColumns() {
  LCocoaListViewManager* m = manager();
  if (!m || bStretching) return;
  QHeaderView* h = header();
  bStretching = true;
  // After the rows are read again the header can count a hidden column's
  // old width in its length, and the list then scrolls sideways over
  // nothing: showing and hiding the hidden columns again sets it right.
  int shownWidth = 0;
  for (int t = 0; t < h->count(); ++t)
    if (!h->isSectionHidden(t)) shownWidth += h->sectionSize(t);
  if (shownWidth != h->length()) {
    for (int t = 0; t < h->count(); ++t) {
      if (!h->isSectionHidden(t)) continue;
      h->showSection(t);
      h->hideSection(t);
    }
  }
  // Each visible column's width: fixed ones (the check box, the key, a
  // width given) take theirs; the others start at what they need.
  struct Sharer {
    int section;
    int want;   // its minimum width or what its texts need, the wider
    int need;   // what its texts need: below it a text is cut
    int floor;  // the narrowest it becomes
    bool stretch;
  };
  std::vector<Sharer> sharers;
  int room = viewport()->width();
  int wants = 0, stretchWants = 0, lastVisible = -1;
  for (int t = 0; t < m->tableColumnCount() && t < h->count(); ++t) {
    if (isColumnHidden(t)) continue;
    const auto& column = m->tableColumns[t];
    if (column.identifier == kCheckboxColumnId || column.key) {
      const int keyWidth = std::max(0, column.minWidth);
      if (column.key && h->sectionSize(t) != keyWidth) h->resizeSection(t, keyWidth);
      room -= h->sectionSize(t);
      continue;
    }
    lastVisible = t;
    if (column.userWidth > 0 && !column.stretch) {
      // A given width, never narrower than the program's sample text or
      // the column's title.
      const int width = std::max({column.userWidth, column.sampleWidth, columnTitleWidth(column)});
      if (h->sectionSize(t) != width) h->resizeSection(t, width);
      room -= h->sectionSize(t);
      continue;
    }
    // The header makes no section narrower than its minimum.
    const int least = h->minimumSectionSize();
    const int want = std::max(columnWant(column), least);
    const int need = std::min(std::max(columnNeed(column), least), want);
    const int floor = column.stretch ? std::min(std::max(columnFloor(column), least), need) : need;
    sharers.push_back({t, want, need, floor, column.stretch});
    wants += want;
    if (column.stretch) stretchWants += want;
  }
  std::vector<int> widths(sharers.size());
  for (size_t i = 0; i < sharers.size(); ++i) widths[i] = sharers[i].want;
  if (room >= wants) {
    // Room to spare: the stretching columns share it by their needs; without
    // one the last column takes it.
    int extra = room - wants;
    if (stretchWants > 0) {
      int given = 0, lastStretch = -1;
      for (size_t i = 0; i < sharers.size(); ++i) {
        if (!sharers[i].stretch) continue;
        const int share = static_cast<int>(int64_t{extra} * sharers[i].want / stretchWants);
        widths[i] += share;
        given += share;
        lastStretch = static_cast<int>(i);
      }
      widths[static_cast<size_t>(lastStretch)] += extra - given;
    } else if (!sharers.empty() && sharers.back().section == lastVisible) {
      widths.back() += extra;
    }
  } else {
    // Too narrow: first every column gives up the width it has beyond what
    // its texts need (an empty column its minimum width), each by its share
    // of that room. Then the stretching columns after the last fixed one
    // (a register's note) cut their texts, down to their floors; they may
    // leave the view (the list scrolls), so that the columns before them
    // show their texts whole. Only then do the stretching columns among
    // those (a register's payee and category) cut theirs, the widest first,
    // so that a short text (a category) stays whole beside a long one (a
    // bank's payee), never below their floors, and only as far as the last
    // fixed column (the balance) would end beyond the view's right edge:
    // the amounts stay whole in view.
    size_t trailing = sharers.size();  // the first of the stretching columns after the last fixed one
    while (trailing > 0 && sharers[trailing - 1].stretch) --trailing;
    int64_t missing = wants - room;
    auto giveUp = [&](int Sharer::*from, int Sharer::*to, size_t first, size_t end, int64_t wanted) {
      int64_t slack = 0;
      for (size_t i = first; i < end; ++i) slack += sharers[i].*from - sharers[i].*to;
      const int64_t give = std::min(wanted, slack);
      if (give <= 0) return;
      int64_t taken = 0;
      for (size_t i = first; i < end; ++i) {
        const int64_t cut = give * (sharers[i].*from - sharers[i].*to) / slack;
        widths[i] -= static_cast<int>(cut);
        taken += cut;
      }
      // What the rounding left is taken from the last columns that still
      // have width above their lower bound, one pixel at most each.
      for (size_t i = end; i-- > first && taken < give;) {
        if (widths[i] <= sharers[i].*to) continue;
        --widths[i];
        ++taken;
      }
      missing -= taken;
    };
    giveUp(&Sharer::want, &Sharer::need, 0, sharers.size(), missing);
    giveUp(&Sharer::need, &Sharer::floor, trailing, sharers.size(), missing);
    int64_t lead = 0;  // where the last fixed column ends
    for (size_t i = 0; i < trailing; ++i) lead += widths[i];
    // A pixel at a time from the widest stretching column above its floor.
    for (int64_t give = std::min(missing, lead - room); give > 0; --give) {
      size_t widest = trailing;
      for (size_t i = 0; i < trailing; ++i)
        if (sharers[i].stretch && widths[i] > sharers[i].floor && (widest == trailing || widths[i] > widths[widest]))
          widest = i;
      if (widest == trailing) break;
      --widths[widest];
    }
    // Columns that still leave the view are scrolled to: the trailing
    // stretching ones then show their texts whole there, never a sliver of
    // a cut text that a scroll bar reveals.
    int64_t total = 0;
    for (int width : widths) total += width;
    if (total > room)
      for (size_t i = trailing; i < sharers.size(); ++i) widths[i] = std::max(widths[i], sharers[i].need);
  }
  for (size_t i = 0; i < sharers.size(); ++i)
    if (h->sectionSize(sharers[i].section) != widths[i]) h->resizeSection(sharers[i].section, widths[i]);
  bStretching = false;
}

void LCocoaListViewImpl::resizeEvent(QResizeEvent* event) {
  LCocoaOutlineViewBase<QTableView>::resizeEvent(event);
  stretchColumns();
}

bool LCocoaListViewImpl::viewportEvent(QEvent* event) {
  const bool handled = LCocoaOutlineViewBase<QTableView>::viewportEvent(event);
  // A scroll bar that comes or goes changes the visible width only.
  if (event->type() == QEvent::Resize) stretchColumns();
  return handled;
}

void LCocoaListViewImpl::paintEvent(QPaintEvent* event) {
  // A layout due is done first, as the tree view does.
  executeDelayedItemsLayout();
  QPainter painter(viewport());
  const bool several = event->region().rectCount() > 1;
  // Several areas: each row across them is drawn once, the whole width.
  const QRect bounds = event->region().boundingRect();
  drawRows(painter, several ? QRect(0, bounds.y(), viewport()->width(), bounds.height()) : bounds);
  drawBackgroundInClipRect(painter);
}

void LCocoaListViewImpl::drawRows(QPainter& painter, const QRect& area) {
  const QAbstractItemModel* m = model();
  const QHeaderView* columns = horizontalHeader();
  const QHeaderView* rows = verticalHeader();
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  // The view's own choice, not the table's: the focus goes around the
  // row from where the style would begin it.
  option.showDecorationSelected = style()->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, nullptr, this);
  if (!m || !itemDelegate() || columns->count() == 0 || rows->count() == 0) {
    drawAlternatingRows(painter, option, 0, 0, area.bottom());
    return;
  }
  int first = rowAt(area.top());
  if (first < 0) first = 0;
  int last = rowAt(area.bottom());
  if (last < 0) last = rows->count() - 1;
  int left = columns->visualIndexAt(area.left());
  int right = columns->visualIndexAt(area.right());
  if (isRightToLeft()) {
    left = left < 0 ? columns->count() - 1 : left;
    right = right < 0 ? 0 : right;
  } else {
    left = left < 0 ? 0 : left;
    right = right < 0 ? columns->count() - 1 : right;
  }
  if (left > right) std::swap(left, right);
  const int width = viewport()->width();
  int row = first, below = 0;
  for (; row <= last; ++row) {
    if (isRowHidden(row)) continue;
    option.rect = QRect(0, rowViewportPosition(row), width, rows->sectionSize(row));
    if (option.rect.top() > area.bottom()) break;
    drawRowBackground(&painter, option, m->index(row, 0));
    drawRow(painter, option, row, left, right);
    below = option.rect.bottom() + 1;
  }
  if (row >= rows->count() && below <= area.bottom()) drawAlternatingRows(painter, option, row, below, area.bottom());
}

void LCocoaListViewImpl::drawAlternatingRows(QPainter& painter, QStyleOptionViewItem& option, int row, int top,
                                             int bottom) {
  if (!alternatingRowColors() ||
      !style()->styleHint(QStyle::SH_ItemView_PaintAlternatingRowColorsForEmptyArea, &option, this))
    return;
  int height = verticalHeader()->count() > 0 ? verticalHeader()->defaultSectionSize() : 0;
  if (height <= 0 && itemDelegate()) height = itemDelegate()->sizeHint(option, QModelIndex()).height();
  if (height <= 0) return;
  for (int y = top; y <= bottom; y += height, ++row) {
    option.rect = QRect(0, y, viewport()->width(), height);
    option.features.setFlag(QStyleOptionViewItem::Alternate, row & 1);
    style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, this);
  }
}

void LCocoaListViewImpl::drawRow(QPainter& painter, const QStyleOptionViewItem& option, int row, int left, int right) {
  const QAbstractItemModel* m = model();
  const QHeaderView* columns = horizontalHeader();
  const QModelIndex current = currentIndex();
  const QStyle::State state = option.state;
  const bool enabled = (state & QStyle::State_Enabled) != 0;
  const bool widgetHasFocus = hasFocus();
  const int y = option.rect.y();
  const int height = option.rect.height();
  // The row looks active while an editor of one of its cells has the focus.
  bool editorHasFocus = false;
  if (current.row() == row && cellDelegate->editor) {
    QWidget* focus = QApplication::focusWidget();
    for (int c = 0; c < columns->count() && !editorHasFocus; ++c)
      if (QWidget* editor = indexWidget(m->index(row, c)))
        editorHasFocus = focus && (editor == focus || editor->isAncestorOf(focus));
  }
  // The shown columns from left to right, each with its place in the row.
  std::vector<int> shown;
  for (int visual = left; visual <= right; ++visual) {
    const int logical = columns->logicalIndex(visual);
    if (!columns->isSectionHidden(logical)) shown.push_back(logical);
  }
  auto shownBefore = [&](int visual, int step) {
    for (int v = visual + step; v >= 0 && v < columns->count(); v += step)
      if (!columns->isSectionHidden(columns->logicalIndex(v))) return true;
    return false;
  };
  const bool before = shownBefore(left, -1), after = shownBefore(right, 1);
  // The focus goes around the row also when its current cell lies outside
  // the columns drawn now.
  bool rowHasFocus = widgetHasFocus && current.isValid() && current.row() == row &&
                     (columns->visualIndex(current.column()) < left || columns->visualIndex(current.column()) > right);
  QStyleOptionViewItem cell = option;
  // Rows are selected whole: the selection reaches across every cell.
  cell.showDecorationSelected = true;
  for (size_t i = 0; i < shown.size(); ++i) {
    const int column = shown[i];
    const QModelIndex index = m->index(row, column);
    if (!index.isValid()) continue;
    cell.state = state;
    const bool isFirst = i == 0 && !before, isLast = i + 1 == shown.size() && !after;
    cell.viewItemPosition = isFirst && isLast ? QStyleOptionViewItem::OnlyOne
                            : isFirst         ? QStyleOptionViewItem::Beginning
                            : isLast          ? QStyleOptionViewItem::End
                                              : QStyleOptionViewItem::Middle;
    if (editorHasFocus) cell.state |= QStyle::State_Active;
    if (selectionModel()->isSelected(index)) cell.state |= QStyle::State_Selected;
    if (widgetHasFocus && current == index) rowHasFocus = true;
    cell.state.setFlag(QStyle::State_MouseOver, row == nHoverRow);
    if (alternatingRowColors()) cell.features.setFlag(QStyleOptionViewItem::Alternate, row & 1);
    if (enabled) {
      QPalette::ColorGroup group = QPalette::Inactive;
      if (!(m->flags(index) & Qt::ItemIsEnabled)) {
        cell.state &= ~QStyle::State_Enabled;
        group = QPalette::Disabled;
      } else if (cell.state & QStyle::State_Active) {
        group = QPalette::Active;
      }
      cell.palette.setCurrentColorGroup(group);
    }
    // The panel under the cell without the selection, which the cell
    // draws itself.
    cell.rect = QRect(columnViewportPosition(column), y, columns->sectionSize(column), height);
    const QStyle::State kept = cell.state;
    cell.state &= ~QStyle::State_Selected;
    style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &cell, &painter, this);
    cell.state = kept;
    itemDelegateForIndex(index)->paint(&painter, cell, index);
  }
  if (!rowHasFocus) return;
  QStyleOptionFocusRect focus;
  focus.QStyleOption::operator=(option);
  focus.state |= QStyle::State_KeyboardFocusChange;
  const QPalette::ColorGroup group = enabled ? QPalette::Normal : QPalette::Disabled;
  focus.backgroundColor = option.palette.color(
      group, selectionModel()->isSelected(m->index(row, 0)) ? QPalette::Highlight : QPalette::Base);
  const int x = option.showDecorationSelected ? 0 : columns->sectionPosition(0);
  const QRect around(x - columns->offset(), y, columns->length() - x, height);
  focus.rect = style()->visualRect(layoutDirection(), viewport()->rect(), around);
  style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter);
}

void LCocoaListViewImpl::setHoverRow(int row) {
  if (row == nHoverRow) return;
  const int width = viewport()->width();
  for (int r : {nHoverRow, row})
    if (r >= 0) viewport()->update(QRect(0, rowViewportPosition(r), width, verticalHeader()->sectionSize(r)));
  nHoverRow = row;
}

int LCocoaListViewImpl::firstRowHeight() const {
  const QAbstractItemModel* m = model();
  const QHeaderView* columns = horizontalHeader();
  if (!m || m->rowCount() == 0 || !itemDelegate()) return 0;
  int count = columns->count();
  int start = -1;
  if (count > 0 && isVisible())
    start = columns->visualIndexAt(0);
  else
    count = m->columnCount();
  start = start < 0 ? 0 : start;
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.showDecorationSelected = style()->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, nullptr, this);
  option.rect.setWidth(-1);
  int height = -1;
  for (int visual = start; visual < count; ++visual) {
    const int column = columns->count() > 0 ? columns->logicalIndex(visual) : visual;
    if (columns->isSectionHidden(column)) continue;
    const QModelIndex index = m->index(0, column);
    if (index.isValid()) height = std::max(height, itemDelegateForIndex(index)->sizeHint(option, index).height());
  }
  return height;
}

bool LCocoaListViewImpl::takeFirstRowHeight() {
  const int height = firstRowHeight();
  QHeaderView* rows = verticalHeader();
  if (height <= 0 || rows->defaultSectionSize() == height) return false;
  rows->setDefaultSectionSize(height);
  return true;
}

bool LCocoaListViewImpl::countRowsAgain() {
  const QAbstractItemModel* m = model();
  if (!m || verticalHeader()->count() == m->rowCount()) return false;
  verticalHeader()->reset();
  return true;
}

void LCocoaListViewImpl::doItemsLayout() {
  takeFirstRowHeight();
  countRowsAgain();
  LCocoaOutlineViewBase<QTableView>::doItemsLayout();
}

void LCocoaListViewImpl::scrollTo(const QModelIndex& index, ScrollHint hint) {
  // As the tree view does: a layout due first, and the scroll bars set for
  // the rows there are now.
  executeDelayedItemsLayout();
  takeFirstRowHeight();
  countRowsAgain();
  updateGeometries();
  // The table view does not move for a cell of a hidden column, which is
  // how the lists name a row (its key in hidden column 0): the row is
  // brought into sight by a shown cell of it, and the view keeps its place
  // sideways.
  const QHeaderView* columns = horizontalHeader();
  if (!index.isValid() || !isColumnHidden(index.column())) {
    LCocoaOutlineViewBase<QTableView>::scrollTo(index, hint);
    return;
  }
  int shown = -1;
  for (int visual = 0; visual < columns->count() && shown < 0; ++visual)
    if (!columns->isSectionHidden(columns->logicalIndex(visual))) shown = columns->logicalIndex(visual);
  if (shown < 0) return;
  QScrollBar* sideways = horizontalScrollBar();
  const int across = sideways->value();
  LCocoaOutlineViewBase<QTableView>::scrollTo(index.sibling(index.row(), shown), hint);
  sideways->setValue(across);
}

void LCocoaListViewImpl::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                     const QList<int>& roles) {
  if (topLeft.isValid() && topLeft.row() == 0 && takeFirstRowHeight()) viewport()->update();
  LCocoaOutlineViewBase<QTableView>::dataChanged(topLeft, bottomRight, roles);
}

void LCocoaListViewImpl::updateGeometries() {
  LCocoaOutlineViewBase<QTableView>::updateGeometries();
  horizontalScrollBar()->setSingleStep(std::max(viewport()->width() / (horizontalHeader()->count() + 1), 2));
  alignTopRow();
}

void LCocoaListViewImpl::scrollContentsBy(int dx, int dy) {
  LCocoaOutlineViewBase<QTableView>::scrollContentsBy(dx, dy);
  alignTopRow();
}

void LCocoaListViewImpl::alignTopRow() {
  QHeaderView* rows = verticalHeader();
  const int top = verticalScrollBar()->value();
  if (verticalScrollMode() != QAbstractItemView::ScrollPerItem || top < 0 || top >= rows->count()) return;
  if (rows->offset() == rows->sectionPosition(rows->logicalIndex(top))) return;
  rows->setOffsetToSectionPosition(top);
  viewport()->update();
}

QModelIndex LCocoaListViewImpl::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  const QAbstractItemModel* m = model();
  const QHeaderView* columns = horizontalHeader();
  const int rows = m ? m->rowCount() : 0;
  if (rows == 0 || columns->count() == 0) return QModelIndex();
  const QModelIndex current = currentIndex();
  if (!current.isValid()) {
    // Any key starts at the first row, in its first shown column.
    int visual = 0;
    while (visual < columns->count() && columns->isSectionHidden(columns->logicalIndex(visual))) ++visual;
    return visual < columns->count() ? m->index(0, columns->logicalIndex(visual)) : QModelIndex();
  }
  const int column = current.column();
  switch (action) {
    case MoveHome:
      return m->index(0, column);
    case MoveEnd:
      return m->index(rows - 1, column);
    case MovePageUp: {
      // The row a view's height above; the first when there is none.
      const int row = rowAt(rowViewportPosition(current.row()) - viewport()->height());
      return m->index(row < 0 ? 0 : row, column);
    }
    case MovePageDown: {
      const int row = rowAt(rowViewportPosition(current.row()) + viewport()->height());
      return m->index(row < 0 ? rows - 1 : row, column);
    }
    case MoveLeft:
    case MoveRight: {
      QScrollBar* bar = horizontalScrollBar();
      bar->setValue(bar->value() + (action == MoveLeft ? -1 : 1) * bar->singleStep());
      return current;
    }
    case MoveNext:
    case MovePrevious:
      return current;
    default:
      return LCocoaOutlineViewBase<QTableView>::moveCursor(action, modifiers);
  }
}

QModelIndex LCocoaListViewImpl::nextEditableTextCell(const QModelIndex& from, bool forward) const {
  LCocoaListViewManager* m = manager();
  const QAbstractItemModel* cells = model();
  if (!m || !cells || !from.isValid()) return QModelIndex();
  const QHeaderView* columns = horizontalHeader();
  const int count = columns->count(), rows = cells->rowCount();
  if (count == 0) return QModelIndex();
  int row = from.row(), visual = columns->visualIndex(from.column());
  const int step = forward ? 1 : -1;
  for (;;) {
    visual += step;
    if (visual < 0 || visual >= count) {
      row += step;
      visual = forward ? 0 : count - 1;
    }
    if (row < 0 || row >= rows) return QModelIndex();
    const int column = columns->logicalIndex(visual);
    if (!columns->isSectionHidden(column) && column < m->tableColumnCount() &&
        m->tableColumns[column].kind == kListCellEditableText)
      return cells->index(row, column);
  }
}

void LCocoaListViewImpl::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  using Base = LCocoaOutlineViewBase<QTableView>;
  if (hint != QAbstractItemDelegate::EditNextItem && hint != QAbstractItemDelegate::EditPreviousItem)
    return Base::closeEditor(editor, hint);
  const bool forward = hint == QAbstractItemDelegate::EditNextItem;
  const QPersistentModelIndex from = currentIndex();
  QPointer<LCocoaListViewImpl> self = this;
  // The edit has been handed on (commitData) before the editor closes.
  Base::closeEditor(editor, QAbstractItemDelegate::NoHint);
  if (!self) return;
  const QModelIndex next = nextEditableTextCell(from, forward);
  LCocoaListViewCells* cells = LCocoaListViewCells::of(this);
  if (next.isValid()) {
    cells->showExtControl(cells->rowOf(next), cells->dataColumnOf(next), false);
    return;
  }
  // Past the ends the focus goes on to the window's next or previous control.
  if (hasFocus()) focusNextPrevChild(forward);
}

void LCocoaListViewImpl::drawBackgroundInClipRect(QPainter& painter) {
  LCocoaListViewManager* m = manager();
  if ((!m || m->rowCount() == 0) && !_defaultText.isEmpty()) {
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() + 1);
    painter.setFont(f);
    painter.setPen(QColor(64, 64, 64));
    QRect visible = viewport()->rect();
    painter.drawText(QRect(visible.x(), 20, visible.width(), visible.height()), Qt::AlignHCenter | Qt::AlignTop,
                     _defaultText);
  }
  if (backgroundImage) {
    painter.setOpacity(0.6);
    painter.drawPixmap(layoutBackgroundImage(), *backgroundImage);
    painter.setOpacity(1);
  }
}

void LCocoaListViewImpl::mousePressEvent(QMouseEvent* event) {
  QPointer<LCocoaListViewImpl> self = this;
  if (event->button() == Qt::RightButton) {
    // A right click on a row that is not selected selects it alone, so that
    // the menu it opens acts on the row it is on; one on a selected row
    // keeps the whole selection.
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid() && selectionModel() && !selectionModel()->isSelected(at))
      selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!self) return;
    // The list's click handler has posted its right-click command already.
    if (LWindowSpecific::sendCommandWithKey(this, &kRightClickCommandKey, pWindow)) return;
    LCocoaOutlineViewBase<QTableView>::mousePressEvent(event);
    return;
  }
  LCocoaOutlineViewBase<QTableView>::mousePressEvent(event);
  if (self && manager()) manager()->postToWindow(manager()->clickCommand());
}

void LCocoaListViewImpl::mouseDoubleClickEvent(QMouseEvent* event) {
  QPointer<LCocoaListViewImpl> self = this;
  LCocoaOutlineViewBase<QTableView>::mouseDoubleClickEvent(event);
  if (self && manager() && event->button() == Qt::LeftButton) manager()->postToWindow(manager()->doubleClickCommand());
}

bool LCocoaListViewImpl::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  if (trigger == QAbstractItemView::DoubleClicked && manager() && manager()->doubleClickCommand() > 0) return false;
  if (trigger == QAbstractItemView::AnyKeyPressed) {
    // A key typed on an editable text cell of a selected row opens the
    // cell's editor with the key as its text, as a spreadsheet does. Other
    // cells leave the key to the list (a row whose text begins so is
    // found), and so do the names a list renames in place.
    LCocoaListViewManager* m = manager();
    if (!m || !index.isValid() || index.column() >= m->tableColumnCount() ||
        m->tableColumns[index.column()].kind != kListCellEditableText || !selectionModel() ||
        !selectionModel()->isSelected(index))
      return false;
  }
  return LCocoaOutlineViewBase<QTableView>::edit(index, trigger, event);
}

void LCocoaListViewImpl::setMouseHoverHandler(LListviewMouseHoverHandler* handler) {
  if (handler == pHoverHandler) return;
  pHoverHandler = handler;
  setMouseTracking(handler != nullptr);
  viewport()->setMouseTracking(handler != nullptr);
}

void LCocoaListViewImpl::mouseMoveEvent(QMouseEvent* event) {
  LCocoaOutlineViewBase<QTableView>::mouseMoveEvent(event);
  setHoverRow(rowAt(static_cast<int>(event->position().y())));
  if (!pHoverHandler || !manager()) return;
  QModelIndex i = indexAt(event->position().toPoint());
  int row = manager()->rowOfIndex(i);
  if (row < 0 || i.column() < 0) {
    pHoverHandler->OnHoverNone();
    return;
  }
  QWidget* content = pWindow && pWindow->hView ? pWindow->hView : window();
  QPointF p = viewport()->mapTo(content, event->position());
  double s = GetViewBackingScale(this);
  LHoverPoint point{static_cast<int>(p.x() * s), static_cast<int>(p.y() * s)};
  pHoverHandler->OnHoverCell(row, i.column(), &point);
}

void LCocoaListViewImpl::leaveEvent(QEvent* event) {
  LCocoaOutlineViewBase<QTableView>::leaveEvent(event);
  setHoverRow(-1);
  if (pHoverHandler) pHoverHandler->OnHoverExit();
}

void LCocoaListViewImpl::startDrag(Qt::DropActions) {
  LCocoaListViewManager* m = manager();
  if (!m || !m->pDragHandler) return;
  int id = GetViewTag(this);
  LListViewDragHandler* handler = m->pDragHandler;
  handler->OnDragBegin(id);
  m->sendToWindow(m->dragStartCommand);
  auto* mime = new QMimeData;
  mime->setData(kListRowType, kListRowType);
  QPointer<LCocoaListViewImpl> self = this;
  auto* drag = new QDrag(this);
  drag->setMimeData(mime);
  drag->exec(Qt::MoveAction | Qt::CopyAction);
  if (!self) return;
  QPoint end = viewport()->mapFromGlobal(QCursor::pos());
  QModelIndex at = indexAt(end);
  int row = at.isValid() ? m->rowOfIndex(at) : (end.y() < 0 ? 0 : static_cast<int>(m->rowCount()));
  handler->OnDragDrop(id, row);
  double s = GetViewBackingScale(this);
  QPoint inWindow = viewport()->mapTo(window(), end);
  handler->OnDragEnd(id, static_cast<int>(inWindow.x() * s), static_cast<int>(inWindow.y() * s));
}

// ---- Row model ------------------------------------------------------------

void LCocoaListViewRowModel::setText(const char* text, const QString& column) {
  const int c = owner ? owner->dataColumnOfId(column) : -1;
  if (c >= 0) owner->storeText(nRecord, c, text);
}

QString LCocoaListViewRowModel::textForColumn(const QString& column) const {
  const int c = owner ? owner->dataColumnOfId(column) : -1;
  if (c < 0) return QString();
  size_t length = 0;
  const char* text = owner->rows.Text(nRecord, static_cast<size_t>(c), &length);
  return QString::fromUtf8(text, static_cast<qsizetype>(length));
}

void LCocoaListViewRowModel::setImage(int image, const QString& column) {
  const int c = owner ? owner->dataColumnOfId(column) : -1;
  if (c >= 0) owner->rows.SetImage(nRecord, static_cast<size_t>(c), image);
}

int LCocoaListViewRowModel::imageForColumn(const QString& column) const {
  const int c = owner ? owner->dataColumnOfId(column) : -1;
  return c >= 0 ? owner->rows.Image(nRecord, static_cast<size_t>(c)) : -1;
}

void LCocoaListViewRowModel::setData(uint64_t data, const QString& column) {
  const int c = owner ? owner->dataColumnOfId(column) : -1;
  if (c >= 0) owner->rows.SetData(nRecord, static_cast<size_t>(c), data);
}

uint64_t LCocoaListViewRowModel::dataForColumn(const QString& column) const {
  const int c = owner ? owner->dataColumnOfId(column) : -1;
  return c >= 0 ? owner->rows.Data(nRecord, static_cast<size_t>(c)) : 0;
}

bool LCocoaListViewRowModel::checkboxState() const { return owner && owner->rows.IsChecked(nRecord); }

void LCocoaListViewRowModel::setCheckboxState(bool checked) {
  if (owner) owner->rows.SetChecked(nRecord, checked);
}

bool LCocoaListViewRowModel::showCheckBox() const { return owner && owner->rows.ShowsCheckBox(nRecord); }

void LCocoaListViewRowModel::setShowCheckBox(bool show) {
  if (owner) owner->rows.SetShowsCheckBox(nRecord, show);
}

// ---- Manager: columns -----------------------------------------------------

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
  for (int i = 0; columns && columns[i].title; ++i) {
    int t = columnOf(columns[i].title);
    if (t < 0) continue;
    tableColumns[t].minWidth = columns[i].width * 8 - 12;
    tableColumns[t].stretch = columns[i].stretch;
  }
  listView->stretchColumns();
  reloadAndRestoreSelections();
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
      this, [this] { measureContent(); }, Qt::QueuedConnection);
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
  end = std::min(end, rows.Size());
  LListCellSource* source = rows.Source();
  for (size_t position = first; position < end; ++position) {
    const uint32_t record = rows.RecordAt(position);
    if (record == LListRowStore::kNoRecord || (source && !source->ListRowHasTexts(record))) continue;
    for (size_t column = 0; column < columns; ++column) {
      if (!rows.HasCell(record, column)) continue;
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

// ---- Services --------------------------------------------------------------

namespace {

LCocoaListViewImpl* AsList(LNativeView view) { return dynamic_cast<LCocoaListViewImpl*>(view); }

}  // namespace

LNativeView NewListView(LWindow* window, int id, const LListFlags* flags, int x, int y, int width, int height) {
  if (!window || !window->hView) return nullptr;
  auto* list = new LCocoaListViewImpl(QRect(x, y, width, height), window);
  list->setID(id);
  LListFlags plain;
  plain.bytes[1] = 1;
  list->setDefaultSettingsAndFlags(flags ? *flags : plain);
  if (flags && flags->bytes[6]) list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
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
  auto manager = std::make_unique<LCocoaListViewManager>(list, columns, section, window);
  std::vector<int> widths;
  for (const auto& c : manager->tableColumns) widths.push_back(c.width);
  list->setOutlineManager(std::move(manager));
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
  if (!m || !m->hasCheckboxColumn()) return;
  m->tableColumns[0].title = QString::fromUtf8(title ? title : "");
  emit m->headerDataChanged(Qt::Horizontal, 0, 0);
}

void ListShowColumn(LNativeView list, int column, bool show) {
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
  QPixmap image;
  if (path && image.load(QString::fromUtf8(path)))
    l->setBackgroundImage(&image);
  else
    l->setBackgroundImage(nullptr);
}

void ListSetDefaultText(LNativeView list, const char* text) {
  if (LCocoaListViewImpl* l = AsList(list)) l->setDefaultText(QString::fromUtf8(text ? text : ""));
}

void ListSetHoverHandler(LNativeView list, LListviewMouseHoverHandler* handler) {
  if (LCocoaListViewImpl* l = AsList(list)) l->setMouseHoverHandler(handler);
}

void ListReleaseManager(LNativeView list) {
  LCocoaListViewImpl* l = AsList(list);
  if (!l || !l->manager()) return;
  l->manager()->destroyClickHandler();
  l->setOutlineManager(nullptr);
}

int ListAddRow(LCocoaListViewManager* m, const char* const* texts, int count) {
  return m ? m->addRow(texts, count, nullptr, -1) : -1;
}

int ListAddRowWithData(LCocoaListViewManager* m, const char* text, int image, uint64_t data) {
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
    m->ReloadAndRestoreSelectionsNow(false);
    if (row < 0) {
      l->clearSelection();
      return;
    }
    const QModelIndex index = m->indexOfRow(row);
    if (index.isValid()) {
      m->selectRows({row}, false);
      l->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
  });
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

void* ListCreateSelectedRows(LCocoaListViewManager* m) { return m ? m->createSelectedRowsArray() : nullptr; }

void ListFreeSelectedRows(void* p) {
  auto* rows = static_cast<LCocoaListViewManager::SelectedRows*>(p);
  if (!rows) return;
  delete rows;
}

int ListSelectedRowsCount(void* p) {
  auto* rows = static_cast<LCocoaListViewManager::SelectedRows*>(p);
  return rows ? static_cast<int>(rows->keys.size()) : 0;
}

int ListSelectedRowAt(LCocoaListViewManager* m, void* p, int index) {
  auto* rows = static_cast<LCocoaListViewManager::SelectedRows*>(p);
  if (!m || !rows || index < 0 || static_cast<size_t>(index) >= rows->keys.size()) return -1;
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

void ListSetDragHandler(LCocoaListViewManager* m, LListViewDragHandler* handler) {
  if (!m) return;
  m->pDragHandler = handler;
  m->listView->setDragEnabled(handler != nullptr);
}

void ListSetRowStyle(LCocoaListViewManager* m, int row, unsigned style) {
  if (m) m->setRowStyle(row, style);
}

void ListSetBackgroundColor(LNativeView list, int red, int green, int blue) {
  LCocoaListViewImpl* l = AsList(list);
  if (!l) return;
  QPalette palette = l->palette();
  const QColor base(red, green, blue);
  palette.setColor(QPalette::Base, base);
  // Selected rows must stand out from the background the window chose: over
  // a background near the selection colour (a blue list), the selection
  // becomes a deep shade of the background, its text white.
  const QColor highlight = QApplication::palette(l).color(QPalette::Active, QPalette::Highlight);
  const int distance = std::abs(base.red() - highlight.red()) + std::abs(base.green() - highlight.green()) +
                       std::abs(base.blue() - highlight.blue());
  if (distance < 240) {
    palette.setColor(QPalette::Highlight, base.darker(260));
    palette.setColor(QPalette::HighlightedText, Qt::white);
  }
  l->setPalette(palette);
}
