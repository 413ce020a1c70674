// The list view (LCocoaListViewImpl, see LCocoaListView.h): the columns' widths
// shared out by what their texts need, rows drawn at one height, moves
// through the rows with the keys, clicks, hover reports, editing and row drags.
#include "toolkit/views/LCocoaListView.h"

#include <QApplication>
#include <QDrag>
#include <QMetaObject>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionHeader>
#include <algorithm>

#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaView.h"
#include "toolkit/cocoa/LCocoaViewCommands.h"
#include "toolkit/views/LCocoaListViewCells.h"

namespace {

// The pasteboard type of dragged list rows.
const char* const kListRowType = "com.qxvsoftware.LCocoaListViewRowModel";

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
  // As for the rows' height (takeFirstRowHeight): the table view is not
  // told of the new widths; the rows are drawn with the next paint, and
  // the scroll bars are set for the new widths a turn later, once the
  // resize that called this is done (a list at its last row keeps it).
  bool resized = false;
  {
    const QSignalBlocker quiet(h);
    for (size_t i = 0; i < sharers.size(); ++i) {
      if (h->sectionSize(sharers[i].section) == widths[i]) continue;
      h->resizeSection(sharers[i].section, widths[i]);
      resized = true;
    }
  }
  if (resized) {
    viewport()->update();
    QMetaObject::invokeMethod(
        this, [this] { updateGeometries(); }, Qt::QueuedConnection);
  }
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
  {
    // The table view answers each row's new height a turn of the event
    // loop later (a timer), which would draw the rows a second time after
    // the paint that already shows them: it is not told, and the rows are
    // laid out now and drawn with the next paint.
    const QSignalBlocker quiet(rows);
    rows->setDefaultSectionSize(height);
  }
  updateGeometries();
  viewport()->update();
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
