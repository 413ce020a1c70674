// The outline view, its cell editor and header, and the manager that keeps
// the row tree behind it (see LCocoaOutlineView.h).
#include "toolkit/views/LCocoaOutlineView.h"

#include <QApplication>
#include <QFocusEvent>
#include <QItemSelection>
#include <QKeyEvent>
#include <QMetaObject>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <string>
#include <type_traits>

#include "toolkit/LListView.h"
#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaFormatters.h"
#include "toolkit/cocoa/LCocoaView.h"
#include "toolkit/cocoa/LCocoaViewCommands.h"

// ---- Cell editor ----------------------------------------------------------

LCocoaOutlineViewTextField::LCocoaOutlineViewTextField(QWidget* parent, LCocoaOutlineViewCore* view,
                                                       const QString& columnId)
    : QLineEdit(parent), outlineView(view) {
  // The object name carries the column identifier; it is empty when createEditor found no manager
  // or no column for the index.
  setObjectName(columnId);
  setFrame(false);
  // The window reads a cell into a 260-byte buffer.
  setValidator(new LUtf8LengthValidator(kShortTextSize - 1, this));
}

// Puts back the text colour kept in textColorSave before the base class handles the loss of focus.
// The saved value is not cleared, so a later loss of focus restores the same colour again.
void LCocoaOutlineViewTextField::focusOutEvent(QFocusEvent* event) {
  if (textColorSave) {
    QPalette p = palette();
    p.setColor(QPalette::Text, *textColorSave);
    setPalette(p);
  }
  QLineEdit::focusOutEvent(event);
}

LCocoaOutlineViewCellDelegate::LCocoaOutlineViewCellDelegate(LCocoaOutlineViewCore* v)
    : QStyledItemDelegate(v->itemView()), view(v) {}

// Besides making the field, this records it and its index as the open edit. endRowEditing looks at
// that record to tell whether an edit is in progress.
QWidget* LCocoaOutlineViewCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                     const QModelIndex& index) const {
  LCocoaOutlineViewManager* m = view->outlineManager();
  // Without a manager, or for a column past the table's last one, the field gets an empty
  // identifier instead of reading outside tableColumns.
  QString id = m && index.column() < m->tableColumnCount() ? m->tableColumns[index.column()].identifier : QString();
  auto* field = new LCocoaOutlineViewTextField(parent, view, id);
  editor = field;
  editedIndex = index;
  view->textFieldReceivedFocus(field);
  return field;
}

void LCocoaOutlineViewCellDelegate::destroyEditor(QWidget* e, const QModelIndex& index) const {
  // The record is cleared just for the widget it names. When another editor has been opened before
  // this one is destroyed, the newer record must survive.
  if (e == editor.data()) {
    editor = nullptr;
    editedIndex = QPersistentModelIndex();
  }
  QStyledItemDelegate::destroyEditor(e, index);
}

QSize LCocoaOutlineViewCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  const QWidget* widget = option.widget;
  const QStyle* style = widget ? widget->style() : QApplication::style();
  const int indicator = style->pixelMetric(QStyle::PM_IndicatorHeight, &option, widget);
  constexpr int kAir = 6;  // points above and below together
  // The tallest of three needs wins. With a base hint of 17, a font height of 16 and an indicator
  // of 14, the candidates are 17, 22 and 20, so the row becomes 22 high.
  size.setHeight(std::max({size.height(), option.fontMetrics.height() + kAir, indicator + kAir}));
  return size;
}

// ---- Header ---------------------------------------------------------------

LCocoaOutlineViewHeaderCell::LCocoaOutlineViewHeaderCell(LCocoaOutlineViewCore* view)
    : QHeaderView(Qt::Horizontal, view->itemView()), outlineView(view) {
  setSectionsClickable(true);
  setSectionsMovable(false);
  setHighlightSections(false);
  QFont f = font();
  // One point smaller than the inherited font but not below 6: 13 gives 12, and 6.5 gives 6.
  f.setPointSizeF(std::max(6.0, f.pointSizeF() - 1));
  setFont(f);
}

// ---- Row view -------------------------------------------------------------

void LCocoaOutlineViewRowImpl::drawBackgroundInRect(QPainter* painter, const QRect& rect) const {
  if (backgroundColor) painter->fillRect(rect, *backgroundColor);
}

// ---- View -----------------------------------------------------------------

void LCocoaOutlineViewCore::setUpView(const QRect& rect, LWindow* window, LCocoaOutlineViewHeaderCell* headerCell) {
  // Runs from the body of the LCocoaOutlineViewBase constructor, when the Qt view is already built
  // and can take a header, a delegate and a geometry.
  QAbstractItemView* view = itemView();
  pWindow = window;
  view->setGeometry(rect);
  // The header goes in before a manager is set, because setOutlineManager connects to whatever
  // header() returns at that moment.
  if (auto* tree = qobject_cast<QTreeView*>(view))
    tree->setHeader(headerCell);
  else if (auto* table = qobject_cast<QTableView*>(view))
    table->setHorizontalHeader(headerCell);
  // Selecting whole rows is what the manager counts on: selectIndexes builds ranges across all
  // columns, and forEachSelectedRow takes its quick path for such ranges.
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  // A Qt view does not own its delegate. This one is parented to the view in its constructor, so
  // it goes away together with the view.
  cellDelegate = new LCocoaOutlineViewCellDelegate(this);
  view->setItemDelegate(cellDelegate);
  SetViewLWindow(view, window);
}

void LCocoaOutlineViewCore::releaseManager() {
  // The order matters. The flag first tells a queued reload to do nothing, then the view lets go
  // of the model, and after that the manager, which is that model, is destroyed.
  if (pManager) pManager->bAsyncValid = false;
  itemView()->setModel(nullptr);
  pManager.reset();
}

void LCocoaOutlineViewCore::setID(int id) { SetViewTag(itemView(), id); }

void LCocoaOutlineViewCore::beginUpdates() {
  // Calls nest, and the outermost one turns drawing off. Two begins followed by one end leave the
  // counter at 1 and drawing still off.
  if (nBeginUpdatesCntr++ == 0) {
    ++nUpdatesSuspendedAtBase;
    itemView()->setUpdatesEnabled(false);
  }
}

void LCocoaOutlineViewCore::endUpdates() {
  // An end without a begin finds the counter at 0, leaves it there and falls through to turn
  // drawing on, so the counter does not go negative.
  if (nBeginUpdatesCntr > 0 && --nBeginUpdatesCntr > 0) return;
  itemView()->setUpdatesEnabled(true);
}

void LCocoaOutlineViewCore::runBlockEvenIfSuspended(const std::function<void()>& block) {
  // Drawing is switched on around the block without touching nBeginUpdatesCntr, so the nesting of
  // beginUpdates and endUpdates is the same afterwards.
  bool suspended = isRedrawSuspended();
  if (suspended) itemView()->setUpdatesEnabled(true);
  block();
  if (suspended) itemView()->setUpdatesEnabled(false);
}

int LCocoaOutlineViewCore::numberOfSelectedRows() {
  // Goes through selectedRows, so while a reload with given keys is queued this counts the rows
  // that will be selected, not those the view shows as selected now.
  return pManager ? static_cast<int>(pManager->selectedRows().size()) : 0;
}

int LCocoaOutlineViewCore::firstSelectedRow() {
  if (!pManager) return -1;
  const std::vector<int> rows = pManager->selectedRows();
  // selectedRows answers in ascending order, so this is the topmost selected row and not the one
  // that was selected first.
  return rows.empty() ? -1 : rows.front();
}

int LCocoaOutlineViewCore::rowHeight() {
  // What the cells of the first row ask for, hidden columns included.
  int h = itemView()->QAbstractItemView::sizeHintForRow(0);
  // An empty list or a view without a model has no row to measure, so the height comes from the
  // font: a font height of 16 gives 20.
  return h > 0 ? h : itemView()->fontMetrics().height() + 4;
}

void LCocoaOutlineViewCore::scrollByOneRow(bool down) {
  QScrollBar* bar = itemView()->verticalScrollBar();
  // The bar's own single step is used, so this works in whatever unit the bar scrolls. At either
  // end setValue clamps and nothing moves.
  bar->setValue(bar->value() + (down ? 1 : -1) * bar->singleStep());
}

void LCocoaOutlineViewCore::scrollToRow(int row) {
  if (!pManager) return;
  // A row number that is out of range gives an invalid index, and the view stays where it is.
  const QModelIndex index = pManager->indexOfRow(row);
  if (index.isValid()) itemView()->scrollTo(index, QAbstractItemView::PositionAtTop);
}

void LCocoaOutlineViewCore::setSortableHeader(bool sortable) {
  _sortableHeader = sortable;
  header()->setSortIndicatorShown(sortable);
  // Sections stay clickable even when sorting is off. The click handler set up in
  // setOutlineManager checks _sortableHeader itself.
  header()->setSectionsClickable(true);
}

// Takes ownership of the manager and makes it the view's model. A null manager leaves the view
// without a model, and no connections are made.
void LCocoaOutlineViewCore::setOutlineManager(std::unique_ptr<LCocoaOutlineViewManager> manager) {
  QAbstractItemView* view = itemView();
  if (pManager) pManager->bAsyncValid = false;
  // The view must switch models before the assignment to pManager destroys the old manager, or it
  // would for a moment hold a deleted model.
  view->setModel(manager.get());
  pManager = std::move(manager);
  if (!pManager) return;
  LCocoaOutlineViewManager* m = pManager.get();
  // Connected after setModel, which gives the view a new selection model. The manager is the
  // context object of every connection here, so they end when it is destroyed and do not pile up
  // when managers are exchanged.
  QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, m,
                   [m] { m->outlineViewSelectionDidChange(); });
  if (auto* tree = qobject_cast<QTreeView*>(view)) {
    QObject::connect(tree, &QTreeView::expanded, m,
                     [m](const QModelIndex& i) { m->outlineViewItemDidExpand(i, true); });
    QObject::connect(tree, &QTreeView::collapsed, m,
                     [m](const QModelIndex& i) { m->outlineViewItemDidExpand(i, false); });
  }
  QObject::connect(header(), &QHeaderView::sectionClicked, m, [this, m](int section) {
    if (!_sortableHeader || section >= m->tableColumnCount()) return;
    const QString& id = m->tableColumns[section].identifier;
    bool ascending = true;
    // A click on the column last sorted by turns the order round; another column starts ascending.
    // With the list sorted by one column ascending, clicking it gives descending, and clicking a
    // different column then gives ascending.
    if (!m->viewSortDescriptors.empty() && m->viewSortDescriptors[0].key == id)
      ascending = !m->viewSortDescriptors[0].ascending;
    m->sortDescriptorsDidChange({id, ascending});
  });
}

bool LCocoaOutlineViewCore::hasFocusInside() {
  QWidget* focus = QApplication::focusWidget();
  QWidget* view = itemView();
  // Focus in a child widget counts too, and an open cell editor is such a child.
  return focus && (focus == view || view->isAncestorOf(focus));
}

// True for a key that has a modifier and would type a visible character. Shift+A has the text "A"
// and matches; Shift+Down has no text and does not; a plain "a" fails the first test.
bool LCocoaOutlineViewCore::ignoresModifiedText(QKeyEvent* event) {
  if (!(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
    return false;
  return !event->text().isEmpty() && event->text()[0].isPrint();
}

// Answers the key code of a navigation key pressed with Control, or 0 for anything else, so that
// selectionCommand can use the result as a condition.
int LCocoaOutlineViewCore::controlledMoveKey(const QEvent* event) {
  if (!event || event->type() != QEvent::KeyPress) return 0;
  const auto* key = static_cast<const QKeyEvent*>(event);
  // The modifiers must equal Control exactly. With Shift held as well the answer is 0, and Qt's
  // own handling of that combination stays in force.
  if (key->modifiers() != Qt::ControlModifier) return 0;
  switch (key->key()) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
      return key->key();
    default:
      return 0;
  }
}

// Clears a current row that is not backed by a selection. NoUpdate changes the current index alone
// and leaves the selection untouched.
void LCocoaOutlineViewCore::dropCurrentWithoutSelection() {
  QAbstractItemView* view = itemView();
  if (view->selectionModel() && !view->selectionModel()->hasSelection() && view->currentIndex().isValid())
    view->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void LCocoaOutlineViewCore::reportFocus() {
  LWindowSpecific::sendCommandWithKey(itemView(), &kFocusCommandKey, pWindow);
}

void LCocoaOutlineViewCore::drawRowBackground(QPainter* painter, const QStyleOptionViewItem& option,
                                              const QModelIndex& index) const {
  if (!pManager) return;
  // One row view object serves every row that is drawn, so its colour has to be set by
  // outlineViewDidAddRowView right before drawing; otherwise the colour of the previously drawn
  // row would be used.
  LCocoaOutlineViewRowImpl* row = pManager->outlineViewRowViewForItem(index);
  pManager->outlineViewDidAddRowView(row, index);
  // The whole width of the view, also past the last column.
  const int width = const_cast<LCocoaOutlineViewCore*>(this)->itemView()->viewport()->width();
  row->drawBackgroundInRect(painter, QRect(0, option.rect.y(), width, option.rect.height()));
}

// Runs a layout with drawing turned off for the frames around the scroll bars, then redraws just
// the frames that really changed. A layout that hides a bar and shows it again in the same place
// costs no repaint.
void LCocoaOutlineViewCore::layOutScrollBarsQuietly(const std::function<void()>& layout) {
  QAbstractItemView* view = itemView();
  // The frames that hold the two scroll bars, as they stand before.
  struct Frame {
    QWidget* widget;
    QRect geometry;
    bool visible;
    bool updatesOff;  // drawing was off already (a suspended view)
  };
  Frame frames[2] = {};
  int count = 0;
  for (QScrollBar* bar : {view->horizontalScrollBar(), view->verticalScrollBar()}) {
    QWidget* frame = bar ? bar->parentWidget() : nullptr;
    // A bar that sits directly in the view has no frame of its own, and turning drawing off for
    // the view would silence much more than the bar.
    if (!frame || frame == view) continue;
    frames[count++] = {frame, frame->geometry(), frame->isVisible(), frame->testAttribute(Qt::WA_UpdatesDisabled)};
    // Drawing is turned off for the frame alone (not for its scroll bar,
    // whose own changes still draw), as setUpdatesEnabled does, but
    // without the whole repaint that turning it on again asks for.
    frame->setAttribute(Qt::WA_UpdatesDisabled, true);
  }
  layout();
  for (int i = 0; i < count; ++i) {
    const Frame& f = frames[i];
    f.widget->setAttribute(Qt::WA_UpdatesDisabled, f.updatesOff);
    // When one run happens inside another, the inner one finds drawing off already and leaves the
    // redraw to the outer one, which compares with the geometry from before both.
    if (f.updatesOff) continue;
    // A frame that moved, changed size or came or went is drawn again, and
    // so is what lay under it.
    if (f.widget->geometry() != f.geometry || f.widget->isVisible() != f.visible) {
      // This is the old place of the frame: it is uncovered when the frame moved or was hidden, so
      // the view has to paint what lies there.
      view->update(f.geometry);
      f.widget->update();
    }
  }
}

template <class QtView>
LCocoaOutlineViewBase<QtView>::LCocoaOutlineViewBase(const QRect& rect, LWindow* window) {
  setUpView(rect, window, new LCocoaOutlineViewHeaderCell(this));
}

template <class QtView>
LCocoaOutlineViewBase<QtView>::~LCocoaOutlineViewBase() {
  // Done in the destructor body, while the Qt view still exists, because releaseManager calls
  // setModel on it.
  releaseManager();
}

template <class QtView>
QHeaderView* LCocoaOutlineViewBase<QtView>::header() const {
  // The choice is made at compile time, since QTableView has no header() and the other branch
  // would not compile for it.
  if constexpr (std::is_base_of_v<QTreeView, QtView>)
    return QtView::header();
  else
    return QtView::horizontalHeader();
}

template <class QtView>
void LCocoaOutlineViewBase<QtView>::keyPressEvent(QKeyEvent* event) {
  // An ignored key event goes on to the parent widget. Without this a typed capital, for example,
  // would start the item view's keyboard search.
  if (ignoresModifiedText(event)) {
    event->ignore();
    return;
  }
  QtView::keyPressEvent(event);
}

template <class QtView>
QItemSelectionModel::SelectionFlags LCocoaOutlineViewBase<QtView>::selectionCommand(const QModelIndex& index,
                                                                                    const QEvent* event) const {
  // In extended selection mode Qt moves the current row on Control with a navigation key and
  // leaves the selection behind. Asking again with the same key but no modifier makes the
  // selection follow the move.
  if (const int key = controlledMoveKey(event)) {
    const QKeyEvent plain(QEvent::KeyPress, key, Qt::NoModifier);
    return QtView::selectionCommand(index, &plain);
  }
  return QtView::selectionCommand(index, event);
}

template <class QtView>
void LCocoaOutlineViewBase<QtView>::focusInEvent(QFocusEvent* event) {
  redrawFocusRowsOnly([&] { QtView::focusInEvent(event); });
  // Qt may make a row current when the view gains focus with none set, so this comes after the
  // base call. The focus command goes out last, when the current row has settled.
  dropCurrentWithoutSelection();
  reportFocus();
}

template <class QtView>
void LCocoaOutlineViewBase<QtView>::focusOutEvent(QFocusEvent* event) {
  redrawFocusRowsOnly([&] { QtView::focusOutEvent(event); });
}

template <class QtView>
bool LCocoaOutlineViewBase<QtView>::viewportEvent(QEvent* event) {
  // Window activation changes how selected rows are coloured, and Qt answers it by repainting all
  // rows. These two events take the narrower redraw; the others pass straight through.
  if (event->type() != QEvent::WindowActivate && event->type() != QEvent::WindowDeactivate)
    return QtView::viewportEvent(event);
  bool handled = false;
  redrawFocusRowsOnly([&] { handled = QtView::viewportEvent(event); });
  return handled;
}

// Runs a change that affects just the look of selected and current rows. Update requests made
// during it are dropped, and afterwards the affected rows are marked for repainting by hand, which
// keeps a focus change cheap on a long list.
template <class QtView>
void LCocoaOutlineViewBase<QtView>::redrawFocusRowsOnly(const std::function<void()>& change) {
  QWidget* rows = this->viewport();
  // The earlier states are saved one by one, because either widget may be suspended already, for
  // instance by beginUpdates, and must stay so afterwards.
  const bool viewOff = this->testAttribute(Qt::WA_UpdatesDisabled);
  const bool rowsOff = rows->testAttribute(Qt::WA_UpdatesDisabled);
  // Held as setUpdatesEnabled holds it, without the whole repaint that
  // turning it on again asks for.
  this->setAttribute(Qt::WA_UpdatesDisabled, true);
  rows->setAttribute(Qt::WA_UpdatesDisabled, true);
  change();
  rows->setAttribute(Qt::WA_UpdatesDisabled, rowsOff);
  this->setAttribute(Qt::WA_UpdatesDisabled, viewOff);
  // Everything around the rows, such as the frame and the header, is redrawn in full, as its
  // requests were dropped as well.
  if (!viewOff) this->update(QRegion(this->rect()).subtracted(rows->geometry()));
  if (rowsOff) return;
  const QRect shown = rows->rect();
  QRegion marked;
  bool whole = false;
  // The rows from first to last (siblings), the whole width; a row of a
  // tree not laid out (under a closed row) draws the whole view again.
  auto mark = [&](const QModelIndex& first, const QModelIndex& last) {
    if (!first.isValid() || !last.isValid()) return;
    int top = 0, bottom = 0;
    if constexpr (std::is_same_v<QtView, QTableView>) {
      top = this->rowViewportPosition(first.row());
      // The call is qualified because the outline core has a rowHeight() of its own without a
      // parameter, which would otherwise get in the way of the table's.
      bottom = this->rowViewportPosition(last.row()) + this->QtView::rowHeight(last.row());
    } else {
      // Column 0 stands for the row, as just the top and bottom are used. An empty rectangle means
      // that the tree has not laid the row out.
      const QRect from = this->visualRect(first.siblingAtColumn(0)), to = this->visualRect(last.siblingAtColumn(0));
      if (from.isEmpty() || to.isEmpty()) {
        whole = true;
        return;
      }
      top = from.top();
      // QRect::bottom() is the last pixel inside the rectangle. A row 20 high at 40 has its bottom
      // at 59, and the band has to end at 60.
      bottom = to.bottom() + 1;
    }
    // Clipping to the viewport drops rows that are scrolled out of sight. Selected rows from 40 to
    // 80 give a band 40 high across the full width.
    const QRect band = QRect(shown.left(), top, shown.width(), bottom - top).intersected(shown);
    if (!band.isEmpty()) marked += band;
  };
  if (const QItemSelectionModel* selection = this->selectionModel()) {
    // The rows of one range share a parent, so a single band from the first to the last covers
    // them, together with any expanded children drawn in between.
    for (const QItemSelectionRange& range : selection->selection()) {
      const QAbstractItemModel* m = range.model();
      mark(m->index(range.top(), 0, range.parent()), m->index(range.bottom(), 0, range.parent()));
    }
  }
  // The current row can lie outside the selection and still carry the focus mark, so it is marked
  // separately. An invalid index is ignored by mark.
  const QModelIndex current = this->currentIndex();
  mark(current, current);
  if (whole) {
    rows->update();
  } else if (!marked.isEmpty()) {
    rows->update(marked);
  }
}

template <class QtView>
void LCocoaOutlineViewBase<QtView>::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  QtView::selectionChanged(selected, deselected);
  // A selection that has just become empty takes the current row with it, so no row is left with a
  // focus mark alone.
  dropCurrentWithoutSelection();
}

template <class QtView>
void LCocoaOutlineViewBase<QtView>::updateGeometries() {
  // A list scrolled to its last row keeps that row whole in sight when it
  // gets shorter: the window shrank, or a horizontal bar came once the
  // columns were laid out.
  QScrollBar* bar = this->verticalScrollBar();
  // All of this is read before the base class lays out, since that changes the bar's range. If a
  // viewport of 200 shrinks to 180 with the bar at 10 of 10 and the new maximum is 11, the bar is
  // moved on to 11.
  const bool keepLastRow = bar && bar->maximum() > 0 && bar->value() == bar->maximum() &&
                           this->viewport()->height() < nLaidOutViewportHeight;
  layOutScrollBarsQuietly([this] { QtView::updateGeometries(); });
  if (keepLastRow) bar->setValue(bar->maximum());
  // Taken after the layout, as the height that the next call compares with.
  nLaidOutViewportHeight = this->viewport()->height();
}

template <class QtView>
bool LCocoaOutlineViewBase<QtView>::event(QEvent* event) {
  // A change of a scroll bar's range lays the bars out in a queued call.
  if (event->type() != QEvent::MetaCall) return QtView::event(event);
  bool handled = false;
  layOutScrollBarsQuietly([&] { handled = QtView::event(event); });
  return handled;
}

// The template's members are defined in this source file, so both uses are instantiated here. A
// further Qt view class needs its own line, or it will not link.
template class LCocoaOutlineViewBase<QTreeView>;
template class LCocoaOutlineViewBase<QTableView>;

LCocoaOutlineViewImpl::LCocoaOutlineViewImpl(const QRect& rect, LWindow* window)
    : LCocoaOutlineViewBase<QTreeView>(rect, window) {
  // The tree then measures one row and uses that height for the rest, so rows must not differ in
  // height. It also avoids asking every row for its size in a long list.
  setUniformRowHeights(true);
}

void LCocoaOutlineViewImpl::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  // The background comes first, or it would cover the cells that the base class draws.
  drawRowBackground(painter, option, index);
  QTreeView::drawRow(painter, option, index);
}

// ---- Manager --------------------------------------------------------------

LCocoaOutlineViewManager::LCocoaOutlineViewManager(LCocoaOutlineViewCore* view, LWindow* window)
    : pWindow(window), outlineView(view) {
  // The root is not a row itself. It holds the top-level rows, and as a model index it is the
  // invalid index; nodeOfIndex and indexOfTreeNode translate between the two.
  rootNode.representedObject = std::make_unique<LCocoaOutlineViewRowModel>();
  rootNode.representedObject->canHaveChildRows = true;
  rootNode.representedObject->treeNode = &rootNode;
}

LCocoaOutlineViewManager::~LCocoaOutlineViewManager() {
  bAsyncValid = false;
  destroyClickHandler();
}

// Counts all descendants, whether their parents are expanded or not, and leaves out the node
// itself. Two top-level rows, the first with three children, give 5.
uint64_t LCocoaOutlineViewManager::rowCountOfTree(LTreeNode* node) {
  uint64_t n = node->children.size();
  for (auto& child : node->children)
    if (!child->isLeaf()) n += rowCountOfTree(child.get());
  return n;
}

uint64_t LCocoaOutlineViewManager::rowCount() {
  // For a hierarchical view this includes rows under collapsed parents, which have no row number
  // in treeNodeOfRow.
  return outlineView->hierarchical() ? rowCountOfTree(&rootNode) : rootNode.children.size();
}

namespace {

// The pre-order walk through expanded rows: calls visit(node, row) until it
// answers true; the node it stopped at, or null.
LTreeNode* WalkShown(LTreeNode* parent, int& counter, const std::function<bool(LTreeNode*, int)>& visit) {
  for (auto& child : parent->children) {
    // The counter goes up before the visit, so callers start it at -1 and the first row is 0. If A
    // is expanded with children A1 and A2 and B follows, they are 0, 1, 2 and 3; with A collapsed,
    // B is row 1.
    ++counter;
    if (visit(child.get(), counter)) return child.get();
    if (!child->isLeaf() && child->representedObject->isExpanded())
      if (LTreeNode* found = WalkShown(child.get(), counter, visit)) return found;
  }
  return nullptr;
}

}  // namespace

LTreeNode* LCocoaOutlineViewManager::treeNodeOfRow(int row, LTreeNode* parent) {
  if (row < 0) return nullptr;
  if (!parent) parent = &rootNode;
  // While no row has a child, the row number is the position in the child list and the lookup is
  // immediate. With nested rows the shown tree has to be walked.
  if (!bNested || parent->children.empty())
    return static_cast<size_t>(row) < parent->children.size() ? parent->children[row].get() : nullptr;
  int counter = -1;
  return WalkShown(parent, counter, [row](LTreeNode*, int n) { return n == row; });
}

// Searches depth first for the first row whose text in the given column matches, collapsed
// branches included. With no match the answer is the parent passed in, which must not be null;
// assignRow thus puts a row with an unknown parent key at the top level.
LTreeNode* LCocoaOutlineViewManager::treeNodeOfRow(const QString& text, const QString& columnId, LTreeNode* parent) {
  std::function<LTreeNode*(LTreeNode*)> find = [&](LTreeNode* p) -> LTreeNode* {
    for (auto& child : p->children) {
      if (child->representedObject->getColumnText(columnId) == text) return child.get();
      if (!child->isLeaf())
        if (LTreeNode* found = find(child.get())) return found;
    }
    return nullptr;
  };
  LTreeNode* found = find(parent);
  return found ? found : parent;
}

// Finds the first shown row at or after fromRow that passes the test, or -1. In a nested tree the
// earlier rows are still walked to keep the count right, but the test is not run on them.
int LCocoaOutlineViewManager::searchForTreeNode(LTreeNode* parent, int fromRow,
                                                const std::function<bool(LTreeNode*)>& test) {
  if (!parent) parent = &rootNode;
  if (!bNested) {
    for (size_t i = std::max(fromRow, 0); i < parent->children.size(); ++i)
      if (test(parent->children[i].get())) return static_cast<int>(i);
    return -1;
  }
  int counter = -1, found = -1;
  WalkShown(parent, counter, [&](LTreeNode* node, int n) {
    if (n >= fromRow && test(node)) {
      found = n;
      return true;
    }
    return false;
  });
  return found;
}

int LCocoaOutlineViewManager::indexOfNode(LTreeNode* node) {
  if (!node) return -1;
  // In a flat list the stored position gives the answer without a search; comparing the pointer
  // found there confirms it. The node must still exist, since its parent is read.
  if (!bNested) {
    if (node->parent != &rootNode) return -1;
    size_t i = node->indexInParent;
    return i < rootNode.children.size() && rootNode.children[i].get() == node ? static_cast<int>(i) : -1;
  }
  // A node under a collapsed row is not reached by the walk and gives -1, although it is still in
  // the tree.
  return searchForTreeNode(&rootNode, 0, [node](LTreeNode* n) { return n == node; });
}

void LCocoaOutlineViewManager::renumberChildren(LTreeNode* node, size_t from) {
  // indexInParent must match the real position after every insertion, removal or sort, because
  // model indexes and flat row numbers are made from it. Rows before the changed place keep their
  // numbers.
  for (size_t i = from; i < node->children.size(); ++i) node->children[i]->indexInParent = static_cast<int>(i);
}

// Puts a row into the tree and takes ownership of it. The view is told nothing here, so the new
// row shows after a reload.
LTreeNode* LCocoaOutlineViewManager::assignRow(std::unique_ptr<LCocoaOutlineViewRowModel> row, const char* parentKey,
                                               int index) {
  LTreeNode* parent = &rootNode;
  // The parent key is compared with the text of the column named by nszColumn0ID. A null or empty
  // key means the top level.
  if (parentKey && *parentKey) parent = treeNodeOfRow(QString::fromUtf8(parentKey), nszColumn0ID, &rootNode);
  // One child row is enough to give up the quick flat lookup. The flag goes back to false when
  // removeAllRows empties the tree.
  if (parent != &rootNode) bNested = true;
  auto node = std::make_unique<LTreeNode>();
  node->parent = parent;
  row->treeNode = node.get();
  node->representedObject = std::move(row);
  LTreeNode* raw = node.get();
  // A negative index or one past the end appends. With three children, 1 inserts after the first,
  // while -1, 3 and 5 all add at the end.
  size_t at = index < 0 || static_cast<size_t>(index) > parent->children.size() ? parent->children.size()
                                                                                : static_cast<size_t>(index);
  parent->children.insert(parent->children.begin() + at, std::move(node));
  renumberChildren(parent, at);
  return raw;
}

QModelIndex LCocoaOutlineViewManager::indexOfRow(int row, int column) {
  return indexOfTreeNode(treeNodeOfRow(row, nullptr), column);
}

int LCocoaOutlineViewManager::rowOfIndex(const QModelIndex& index) {
  // An index from another model would carry a foreign internal pointer, so it is turned away
  // before the pointer is used as a node.
  return index.isValid() && index.model() == this ? indexOfNode(nodeOfIndex(index)) : -1;
}

void LCocoaOutlineViewManager::forEachSelectedRow(const std::function<void(const QModelIndex&)>& visit) {
  QItemSelectionModel* sm = outlineView->itemView()->selectionModel();
  if (!sm) return;
  // The ranges are walked directly: asking the selection model for its
  // selected rows tests every row against every range, which grows with
  // the square of a large selection.
  const int lastColumn = tableColumnCount() - 1;
  for (const QItemSelectionRange& range : sm->selection()) {
    if (!range.isValid()) continue;
    const QModelIndex parent = range.parent();
    // Rows are selected whole; a range that is not counts its rows that are.
    const bool whole = range.left() == 0 && range.right() >= lastColumn;
    for (int r = range.top(); r <= range.bottom(); ++r)
      if (whole || sm->isRowSelected(r, parent)) visit(index(r, 0, parent));
  }
}

std::vector<int> LCocoaOutlineViewManager::selectedRows() {
  std::vector<int> rows;
  // Between queueing a reload with given keys and running it, those keys are the selection, and
  // the view's own is out of date. Keys that no longer have a row number are left out.
  if (bHeldSelection) {
    for (RowKey key : arrSelectedRowsQueued)
      if (const int row = rowOfKey(key); row >= 0) rows.push_back(row);
  } else {
    forEachSelectedRow([&](const QModelIndex& i) {
      if (const int row = rowOfIndex(i); row >= 0) rows.push_back(row);
    });
  }
  // Callers rely on ascending order. Duplicates can arise when several partial ranges touch the
  // same fully selected row.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

void LCocoaOutlineViewManager::selectRows(std::vector<int> rows, bool extend) {
  // Sorting first lets selectIndexes join neighbours into ranges. Row numbers that do not exist
  // are dropped in the loop below.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  std::vector<QModelIndex> indexes;
  indexes.reserve(rows.size());
  for (int row : rows) {
    QModelIndex i = indexOfRow(row);
    if (i.isValid()) indexes.push_back(i);
  }
  selectIndexes(indexes, extend);
}

std::vector<LTreeNode*> LCocoaOutlineViewManager::selectedNodes() {
  std::vector<LTreeNode*> nodes;
  forEachSelectedRow([&](const QModelIndex& i) {
    if (i.isValid() && i.internalPointer()) nodes.push_back(static_cast<LTreeNode*>(i.internalPointer()));
  });
  // Sorting by pointer serves just to remove duplicates; the order in which the rows are shown is
  // made afterwards.
  std::sort(nodes.begin(), nodes.end());
  nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
  if (!bNested) {
    std::sort(nodes.begin(), nodes.end(),
              [](LTreeNode* a, LTreeNode* b) { return a->indexInParent < b->indexInParent; });
  } else {
    // In a nested tree the position among siblings says nothing about the order on screen, so each
    // node is paired with its shown row number. Selected nodes under a collapsed row have -1 and
    // come first.
    std::vector<std::pair<int, LTreeNode*>> order;
    for (LTreeNode* n : nodes) order.push_back({indexOfNode(n), n});
    std::sort(order.begin(), order.end());
    nodes.clear();
    for (auto& p : order) nodes.push_back(p.second);
  }
  return nodes;
}

void LCocoaOutlineViewManager::selectNodes(const std::vector<LTreeNode*>& nodes, bool extend) {
  std::vector<QModelIndex> indexes;
  for (LTreeNode* node : nodes)
    if (indexOfNode(node) >= 0) indexes.push_back(indexOfTreeNode(node));
  selectIndexes(indexes, extend);
}

void LCocoaOutlineViewManager::selectIndexes(const std::vector<QModelIndex>& rows, bool extend) {
  QItemSelectionModel* sm = outlineView->itemView()->selectionModel();
  if (!sm) return;
  QItemSelection selection;
  const int lastColumn = std::max(0, tableColumnCount() - 1);
  // Contiguous siblings become one range, so a large selection stays cheap.
  QModelIndex start, end;
  // The first call comes before any range has begun, and the invalid start makes it do nothing.
  // Rows 2, 3, 4 and 7 under one parent end as two ranges, 2 to 4 and 7 to 7.
  auto flush = [&] {
    if (start.isValid()) selection.append(QItemSelectionRange(start, index(end.row(), lastColumn, end.parent())));
  };
  for (const QModelIndex& i : rows) {
    if (start.isValid() && i.parent() == end.parent() && i.row() == end.row() + 1) {
      end = i;
      continue;
    }
    flush();
    start = end = i;
  }
  flush();
  // The ranges already span whole rows: the Rows flag would have the
  // selection model widen and merge them one by one, a cost that grows
  // with the square of their number.
  sm->select(selection, extend ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect);
}

LCocoaOutlineViewManager::RowKey LCocoaOutlineViewManager::keyOfRow(int row) {
  LTreeNode* node = treeNodeOfRow(row, nullptr);
  // The key is the node's address, and 0 stands for no row. Sorting moves the owning pointers and
  // not the nodes, so a key still names its row after a sort; it ends when the node is removed.
  return node && node->representedObject ? reinterpret_cast<RowKey>(node) : 0;
}

int LCocoaOutlineViewManager::rowOfKey(RowKey key) { return indexOfNode(reinterpret_cast<LTreeNode*>(key)); }

std::vector<LCocoaOutlineViewManager::RowKey> LCocoaOutlineViewManager::viewSelectionKeys() {
  std::vector<RowKey> keys;
  for (LTreeNode* node : selectedNodes()) keys.push_back(reinterpret_cast<RowKey>(node));
  return keys;
}

std::vector<LCocoaOutlineViewManager::RowKey> LCocoaOutlineViewManager::selectedRowKeys() {
  if (!bHeldSelection) return viewSelectionKeys();
  std::vector<RowKey> keys;
  for (int row : selectedRows()) keys.push_back(keyOfRow(row));
  return keys;
}

void LCocoaOutlineViewManager::selectRowKeys(const std::vector<RowKey>& keys, bool extend) {
  // Keys are turned into current row numbers here, so a selection taken before a sort lands on the
  // same rows in their new places. Rows that are not shown now are skipped.
  std::vector<int> rows;
  rows.reserve(keys.size());
  for (RowKey key : keys)
    if (const int row = rowOfKey(key); row >= 0) rows.push_back(row);
  selectRows(std::move(rows), extend);
}

// A model reset makes the tree view forget which rows were open, so they are opened again from the
// flag in each row model. Children of a closed row are handled too and appear open once it is
// expanded.
void LCocoaOutlineViewManager::restoreExpansion(LTreeNode* node) {
  for (auto& child : node->children) {
    if (child->isLeaf()) continue;
    if (child->representedObject->isExpanded()) outlineView->setRowExpanded(indexOfTreeNode(child.get()), true);
    restoreExpansion(child.get());
  }
}

// Resets the model, lays the rows out and brings back expansion and selection. With null the
// present selection is kept; with a list exactly those keys are used, and an empty list selects
// nothing.
void LCocoaOutlineViewManager::reloadAndRestoreGivenSelections(const std::vector<RowKey>* given) {
  // The reset and the new selection both change what is selected. With the flag set,
  // outlineViewSelectionDidChange sends no command to the window for it.
  bIgnoreSelectionChangeNotification = true;
  // The keys must be taken first, since the lines below clear the held selection and the reset
  // clears the view's.
  std::vector<RowKey> keys = given ? *given : selectedRowKeys();
  // This reload shows every row: a queued one has nothing left to do.
  bReloadQueued = false;
  arrSelectedRowsQueued.clear();
  bHeldSelection = false;
  // Editing ends while the model and the editor still belong together; the reset would take the
  // cell away from under an open editor.
  endRowEditing();
  beginResetModel();
  endResetModel();
  outlineView->layoutRowsNow();
  ++nReloads;
  if (bNested) restoreExpansion(&rootNode);
  if (!keys.empty()) selectRowKeys(keys, true);
  bIgnoreSelectionChangeNotification = false;
  outlineView->itemView()->viewport()->update();
}

void LCocoaOutlineViewManager::queueReloadAndRestoreSelections(const std::vector<RowKey>* keys) {
  // A later call with keys replaces the ones held before, while a call without keys leaves them.
  // Either way a reload already queued is reused, so filling a list row by row causes one reload.
  if (keys) {
    arrSelectedRowsQueued = *keys;
    bHeldSelection = true;
  }
  if (bReloadQueued) return;
  bReloadQueued = true;
  // The guarded pointer becomes null if the window's view is destroyed before the queued call
  // runs.
  QPointer<QWidget> windowView = pWindow ? pWindow->hView : nullptr;
  LWindow* window = pWindow;
  QMetaObject::invokeMethod(
      this,
      [this, windowView, window] {
        // The reload may have been done directly in the meantime, or the manager detached from its
        // view. In both cases the window is not asked to update either.
        if (!bReloadQueued || !bAsyncValid) return;
        ReloadAndRestoreSelectionsNow(true);
        // The window pointer is followed only after its view is known to exist and to belong to
        // the same window still. The check comes after the reload.
        if (windowView && GetViewLWindow(windowView) == window && IsViewInSuperview(windowView) && !window->bDestroying)
          window->OnUpdateControls();
      },
      Qt::QueuedConnection);
}

void LCocoaOutlineViewManager::ReloadAndRestoreSelectionsNow(bool onlyWhenQueued) {
  if (onlyWhenQueued && !bReloadQueued) return;
  bReloadQueued = false;
  std::vector<RowKey> held;
  // Read before the flag is cleared: a held but empty list means that nothing is to be selected,
  // whereas no list means that the view's selection is kept.
  bool given = bHeldSelection;
  // The keys move into a local list because the reload clears arrSelectedRowsQueued.
  held.swap(arrSelectedRowsQueued);
  bHeldSelection = false;
  reloadAndRestoreGivenSelections(given ? &held : nullptr);
}

void LCocoaOutlineViewManager::deleteRow(int row) {
  if (row < 0) return;
  endRowEditing();
  const RowKey gone = keyOfRow(row);
  if (!gone) return;
  std::vector<RowKey> keep = selectedRowKeys();
  // The row's key is its address, which is about to be freed. Left in the list it would be
  // followed as a node when the selection is restored.
  keep.erase(std::remove(keep.begin(), keep.end(), gone), keep.end());
  bIgnoreSelectionChangeNotification = true;
  removeRowAt(row);
  bIgnoreSelectionChangeNotification = false;
  reloadAndRestoreGivenSelections(&keep);
}

void LCocoaOutlineViewManager::removeRowAt(int row) {
  if (LTreeNode* node = reinterpret_cast<LTreeNode*>(keyOfRow(row))) removeChildNode(node);
}

void LCocoaOutlineViewManager::removeChildNode(LTreeNode* node) {
  // This comes first, while the node and everything below it can still be reached through the
  // tree.
  nodesWillBeRemoved(node);
  LTreeNode* parent = node->parent;
  size_t at = static_cast<size_t>(node->indexInParent);
  // While a queued reload is pending the view has not seen every row yet, so
  // the model is reset instead of reporting one removal.
  bool reset = bReloadQueued;
  if (reset)
    beginResetModel();
  else
    beginRemoveRows(indexOfTreeNode(parent), static_cast<int>(at), static_cast<int>(at));
  parent->children.erase(parent->children.begin() + static_cast<std::ptrdiff_t>(at));
  // The remaining siblings are renumbered before the view is told that the removal is done, since
  // it may ask for their indexes at once.
  renumberChildren(parent, at);
  if (reset)
    endResetModel();
  else
    endRemoveRows();
}

// Empties the tree without reporting it to the view, so the caller wraps it in a model reset as
// deleteAllRows does.
void LCocoaOutlineViewManager::removeAllRows() {
  nodesWillBeRemoved(&rootNode);
  rootNode.children.clear();
  bNested = false;
}

void LCocoaOutlineViewManager::deleteAllRows() {
  endRowEditing();
  bIgnoreSelectionChangeNotification = true;
  // The reset is the reload. The view lays out its (no) rows when it next
  // paints, not now: a list emptied to be filled again in the same turn
  // would hide its scroll bar only to show it again, and so have the whole
  // window repainted.
  beginResetModel();
  removeAllRows();
  // The held keys name nodes that no longer exist, so they are dropped before the view can ask for
  // anything. A reload queued earlier stays queued and will show rows added after this.
  arrSelectedRowsQueued.clear();
  bHeldSelection = false;
  endResetModel();
  ++nReloads;
  bIgnoreSelectionChangeNotification = false;
  outlineView->itemView()->viewport()->update();
}

void LCocoaOutlineViewManager::endRowEditing() {
  if (!outlineView->isEditable()) return;
  // Taking the focus from the editor makes the delegate commit the text and close it. Without an
  // open editor, or with the focus elsewhere, nothing is disturbed.
  if (outlineView->cellDelegate->editor && outlineView->hasFocusInside()) {
    QWidget* focus = QApplication::focusWidget();
    if (focus) focus->clearFocus();
  }
}

void LCocoaOutlineViewManager::reloadCellPreservingFocusAtRow(int row, int column) {
  // A queued reload redraws every row anyway.
  if (bReloadQueued || column < 0 || column >= tableColumnCount()) return;
  const QModelIndex i = indexOfRow(row, column);
  if (!i.isValid()) return;
  // The item model's change report redraws the cell and leaves an open
  // editor, with its focus, as it is.
  emit dataChanged(i, i);
}

void LCocoaOutlineViewManager::sortRows() {
  if (arrSortDesc.empty()) return;
  // With no earlier sort on record, sortDescriptorsDidChange takes the arrow as moved and reports
  // it, even when the column is the same as before.
  viewSortDescriptors.clear();
  sortDescriptorsDidChange(arrSortDesc[0]);
}

void LCocoaOutlineViewManager::sortChildren(LTreeNode* node, const LSortDescriptor& descriptor) {
  // Each row's key is made once; the stable sort keeps rows with equal keys
  // in the order they had.
  std::vector<std::pair<std::string, std::unique_ptr<LTreeNode>>> keyed;
  keyed.reserve(node->children.size());
  for (auto& child : node->children)
    keyed.emplace_back(child->representedObject->getColumnText(descriptor.key).toUtf8().toStdString(),
                       std::move(child));
  // Descending order turns the comparison round instead of reversing the result, so equal keys
  // keep their order here too: b1, a, b2 with equal b keys becomes b1, b2, a.
  bool ascending = descriptor.ascending;
  std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
    int c = CompareNatural(a.first.c_str(), b.first.c_str());
    return ascending ? c < 0 : c > 0;
  });
  // The children's slots have been empty since their pointers moved into the keyed list, so each
  // has to be filled again before anything walks the tree.
  for (size_t i = 0; i < keyed.size(); ++i) node->children[i] = std::move(keyed[i].second);
  renumberChildren(node);
  // Rows are sorted among their siblings, level by level, and do not change parent.
  for (auto& child : node->children)
    if (!child->isLeaf()) sortChildren(child.get(), descriptor);
}

void LCocoaOutlineViewManager::sortDescriptorsDidChange(const LSortDescriptor& descriptor) {
  // A click on the header has moved its arrow already, before the click
  // reaches here: the arrow moved when it now stands over another column
  // than the last sort's.
  const int sortedBefore = viewSortDescriptors.empty() ? -1 : tableColumnOfId(viewSortDescriptors[0].key);
  viewSortDescriptors.assign(1, descriptor);
  int section = tableColumnOfId(descriptor.key);
  if (section >= 0) {
    const int before = outlineView->header()->sortIndicatorSection();
    // Signals are held back so that setting the arrow from here does not come back as another sort
    // request.
    bool blocked = outlineView->header()->blockSignals(true);
    outlineView->header()->setSortIndicator(section, descriptor.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    outlineView->header()->blockSignals(blocked);
    // If the last sort was by column 0 and the user clicks column 1, Qt has put the arrow on 1
    // already, so before equals section; comparing with sortedBefore still shows the move.
    if (section != before || section != sortedBefore) sortIndicatorDidMove();
  }
  // With sorting off, the descriptor and the arrow are recorded but the rows keep their order, and
  // arrSortDesc, which sortRows works from, is unchanged.
  if (!outlineView->sortableHeader()) return;
  endRowEditing();
  if (arrSortDesc.empty())
    arrSortDesc.push_back(descriptor);
  else
    arrSortDesc[0] = descriptor;
  std::vector<RowKey> selected = selectedRowKeys();
  // The former value is kept and put back, because the caller may have muted selection reports
  // already.
  bool blocked = bIgnoreSelectionChangeNotification;
  bIgnoreSelectionChangeNotification = true;
  const bool moved = sortAllRows(descriptor);
  bIgnoreSelectionChangeNotification = blocked;
  // Rows already in the order asked for are not laid out again (for a long
  // list the view's layout is the dearest part of a fill); a reload still
  // queued shows rows added since.
  if (moved)
    reloadAndRestoreGivenSelections(&selected);
  else
    outlineView->itemView()->viewport()->update();
}

void LCocoaOutlineViewManager::sort(int column, Qt::SortOrder order) {
  // Requests from Qt take the same path as a header click. A column outside the table, such as the
  // -1 Qt uses for unsorted, is ignored.
  if (column >= 0 && column < tableColumnCount())
    sortDescriptorsDidChange({tableColumns[column].identifier, order == Qt::AscendingOrder});
}

void LCocoaOutlineViewManager::createClickHandler() {
  // Made on first use and kept. Without a window there is no handler, and the setters for the
  // click commands then do nothing.
  if (pWindow && !clickHandler)
    clickHandler = std::make_unique<LCocoaListControlClickHandler>(GetViewTag(outlineView->itemView()), pWindow);
}

void LCocoaOutlineViewManager::destroyClickHandler() {
  if (clickHandler) clickHandler->invalidate();
  clickHandler.reset();
}

void LCocoaOutlineViewManager::setClickCommand(int command) {
  createClickHandler();
  if (clickHandler) clickHandler->setClickCommand(command);
}

void LCocoaOutlineViewManager::setDoubleClickCommand(int command) {
  createClickHandler();
  if (clickHandler) clickHandler->setDoubleClickCommand(command);
}

void LCocoaOutlineViewManager::setRightClickCommand(int command) {
  createClickHandler();
  if (clickHandler) clickHandler->setRightClickCommand(command);
}

void LCocoaOutlineViewManager::sendToWindow(int command) {
  LWindowSpecific::sendCommand(outlineView->itemView(), command, pWindow);
}

void LCocoaOutlineViewManager::postToWindow(int command) {
  LWindowSpecific::postCommand(outlineView->itemView(), command, pWindow);
}

void LCocoaOutlineViewManager::outlineViewSelectionDidChange() {
  if (bIgnoreSelectionChangeNotification) {
    // The change is noted but not sent, so the window does not act on selection changes that come
    // from a reload, a removal or a sort.
    bReceivedSelectionChangeNotification = true;
    return;
  }
  sendToWindow(selectionChangeCommand);
}

LCocoaOutlineViewRowImpl* LCocoaOutlineViewManager::outlineViewRowViewForItem(const QModelIndex&) {
  if (!outlineView->rowView) outlineView->rowView = std::make_unique<LCocoaOutlineViewRowImpl>(outlineView);
  return outlineView->rowView.get();
}

void LCocoaOutlineViewManager::outlineViewDidAddRowView(LCocoaOutlineViewRowImpl* rowView, const QModelIndex& index) {
  rowView->backgroundColor = rowBackgroundColor(index);
}

std::optional<QColor> LCocoaOutlineViewManager::rowBackgroundColor(const QModelIndex& index) const {
  if (!index.isValid()) return std::nullopt;
  return nodeOfIndex(index)->representedObject->backgroundColor;
}

void LCocoaOutlineViewManager::outlineViewItemDidExpand(const QModelIndex& i, bool expanded) {
  LTreeNode* node = nodeOfIndex(i);
  // The flag in the row model is the lasting record: WalkShown numbers rows by it, and
  // restoreExpansion reopens rows from it after a reset.
  if (node != &rootNode) node->representedObject->expanded = expanded;
  endRowEditing();
}

LTreeNode* LCocoaOutlineViewManager::nodeOfIndex(const QModelIndex& i) const {
  // The invalid index stands for the root, so the model functions can treat top-level rows like
  // any others.
  return i.isValid() ? static_cast<LTreeNode*>(i.internalPointer()) : const_cast<LTreeNode*>(&rootNode);
}

QModelIndex LCocoaOutlineViewManager::indexOfTreeNode(LTreeNode* node, int column) const {
  if (!node || node == &rootNode) return QModelIndex();
  // The index carries the node's address for nodeOfIndex and its position from indexInParent,
  // which is why the numbering must be right before an index is made.
  return createIndex(node->indexInParent, column, node);
}

int LCocoaOutlineViewManager::tableColumnOfId(const QString& id) const {
  for (size_t i = 0; i < tableColumns.size(); ++i)
    if (tableColumns[i].identifier == id) return static_cast<int>(i);
  return -1;
}

QModelIndex LCocoaOutlineViewManager::index(int row, int column, const QModelIndex& parent) const {
  LTreeNode* p = nodeOfIndex(parent);
  if (row < 0 || column < 0 || static_cast<size_t>(row) >= p->children.size() || column >= tableColumnCount())
    return QModelIndex();
  return createIndex(row, column, p->children[row].get());
}

QModelIndex LCocoaOutlineViewManager::parent(const QModelIndex& i) const {
  if (!i.isValid()) return QModelIndex();
  return indexOfTreeNode(static_cast<LTreeNode*>(i.internalPointer())->parent);
}

int LCocoaOutlineViewManager::rowCount(const QModelIndex& parent) const {
  // By Qt's convention for trees, children hang from column 0 and the other cells of a row have
  // none.
  if (parent.isValid() && parent.column() != 0) return 0;
  return static_cast<int>(nodeOfIndex(parent)->children.size());
}

int LCocoaOutlineViewManager::columnCount(const QModelIndex&) const { return tableColumnCount(); }

bool LCocoaOutlineViewManager::hasChildren(const QModelIndex& parent) const {
  LTreeNode* node = nodeOfIndex(parent);
  return !node->isLeaf() && (!parent.isValid() || parent.column() == 0);
}

QVariant LCocoaOutlineViewManager::data(const QModelIndex& i, int role) const {
  if (!i.isValid() || i.column() >= tableColumnCount()) return QVariant();
  LCocoaOutlineViewRowModel* row = nodeOfIndex(i)->representedObject.get();
  const TableColumn& column = tableColumns[i.column()];
  // A row need not have an item for every column; a missing one reads as empty text and shows no
  // image.
  LCocoaOutlineViewItemModel* item = row->getColumnItem(column.identifier);
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return item ? item->text : QString();
    case Qt::DecorationRole: {
      if (!item || !item->canShowImage || arrImages.empty()) return QVariant();
      bool selected = outlineView->itemView()->selectionModel() &&
                      outlineView->itemView()->selectionModel()->isRowSelected(i.row(), i.parent());
      // With image 1 and selectedImage 3, a selected row shows 3 and an unselected one 1. A
      // negative selectedImage means that the usual image stays when the row is selected.
      int image = selected && item->selectedImage >= 0 ? item->selectedImage : item->image;
      if (image >= 0 && static_cast<size_t>(image) < arrImages.size()) return arrImages[image];
      return QVariant();
    }
    case Qt::TextAlignmentRole:
      // An alignment of 1 is right, 2 is centred and any other value is left; headerData does the
      // same, so titles line up with their cells.
      return QVariant::fromValue(Qt::AlignVCenter | (column.alignment == 1   ? Qt::AlignRight
                                                     : column.alignment == 2 ? Qt::AlignHCenter
                                                                             : Qt::AlignLeft));
    case Qt::ForegroundRole:
      return row->textColor ? QVariant(*row->textColor) : QVariant();
    case Qt::BackgroundRole:
      return row->backgroundColor ? QVariant(*row->backgroundColor) : QVariant();
    default:
      return QVariant();
  }
}

QVariant LCocoaOutlineViewManager::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= tableColumnCount()) return QVariant();
  const TableColumn& column = tableColumns[section];
  if (role == Qt::DisplayRole) return column.title;
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(Qt::AlignVCenter | (column.alignment == 1   ? Qt::AlignRight
                                                   : column.alignment == 2 ? Qt::AlignHCenter
                                                                           : Qt::AlignLeft));
  return QVariant();
}

Qt::ItemFlags LCocoaOutlineViewManager::flags(const QModelIndex& i) const {
  if (!i.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
  // Rows start out as having no children, which spares the tree from asking, and the mark is taken
  // off again for a row that is not a leaf.
  if (!nodeOfIndex(i)->isLeaf()) f &= ~Qt::ItemNeverHasChildren;
  // Both the view and the column must allow editing before a cell can be edited.
  if (outlineView->isEditable() && i.column() < tableColumnCount() && tableColumns[i.column()].editable)
    f |= Qt::ItemIsEditable;
  return f;
}

bool LCocoaOutlineViewManager::setData(const QModelIndex& i, const QVariant& value, int role) {
  if (!i.isValid() || role != Qt::EditRole || i.column() >= tableColumnCount()) return false;
  LCocoaOutlineViewRowModel* row = nodeOfIndex(i)->representedObject.get();
  // The new text is handed to the row's delegate and not stored here, so a row without one refuses
  // the edit.
  if (!row->delegate) return false;
  row->delegate->setText(value.toString().toUtf8().constData(), tableColumns[i.column()].identifier);
  emit dataChanged(i, i);
  return true;
}
