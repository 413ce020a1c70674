// The list view, its row model and its manager (see LCocoaListView.h), and
// the services the portable list API calls (LCocoaListViewServices.h).
#include "toolkit/views/LCocoaListView.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/LFormat.h"
#include "foundation/LPreferences.h"
#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaView.h"
#include "toolkit/cocoa/LCocoaViewCommands.h"
#include "toolkit/views/LCocoaListViewServices.h"

const char* const kCheckboxColumnId = "LV_CHECKBOX_COLUMN";

namespace {

// The pasteboard type of dragged list rows.
const char* const kListRowType = "com.qxvsoftware.LCocoaListViewRowModel";

// Text into a 260-byte buffer as UTF-8, cut before an incomplete character.
void CopyUtf8(char buffer[kShortTextSize], const QString& text) {
  QByteArray utf8 = text.toUtf8();
  size_t n = std::min(static_cast<size_t>(utf8.size()), kShortTextSize - 1);
  while (n > 0 && n < static_cast<size_t>(utf8.size()) && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buffer, utf8.constData(), n);
  buffer[n] = '\0';
}

}  // namespace

// ---- View -----------------------------------------------------------------

LCocoaListViewImpl::LCocoaListViewImpl(const QRect& rect, LWindow* window) : LCocoaOutlineViewImpl(rect, window) {
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setAllColumnsShowFocus(true);
  // A column the user widens or narrows leaves the stretching ones the rest.
  connect(header(), &QHeaderView::sectionResized, this, [this](int section) {
    LCocoaListViewManager* m = manager();
    if (!bStretching && m && section < m->tableColumnCount() && !m->tableColumns[section].stretch) stretchColumns();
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

namespace {

// The narrowest a column may be: its minimum width, and its widest text.
int ColumnMinimum(const LCocoaOutlineViewManager::TableColumn& column) {
  return std::max({column.minWidth, column.sampleWidth, 1});
}

}  // namespace

void LCocoaListViewImpl::stretchColumns() {
  LCocoaListViewManager* m = manager();
  if (!m || bStretching) return;
  QHeaderView* h = header();
  bStretching = true;
  std::vector<int> stretching;
  int fixed = 0, minimum = 0;
  for (int t = 0; t < m->tableColumnCount() && t < h->count(); ++t) {
    if (isColumnHidden(t)) continue;
    const auto& column = m->tableColumns[t];
    if (column.stretch) {
      stretching.push_back(t);
      minimum += ColumnMinimum(column);
      continue;
    }
    // A fixed column shows its widest text whole.
    if (column.sampleWidth > h->sectionSize(t)) h->resizeSection(t, column.sampleWidth);
    fixed += h->sectionSize(t);
  }
  const int extra = std::max(0, viewport()->width() - fixed - minimum);
  int given = 0;
  for (size_t i = 0; i < stretching.size(); ++i) {
    const int least = ColumnMinimum(m->tableColumns[stretching[i]]);
    const int share = i + 1 == stretching.size() ? extra - given : static_cast<int>(int64_t{extra} * least / minimum);
    given += share;
    h->resizeSection(stretching[i], least + share);
  }
  bStretching = false;
}

void LCocoaListViewImpl::resizeEvent(QResizeEvent* event) {
  LCocoaOutlineViewImpl::resizeEvent(event);
  stretchColumns();
}

bool LCocoaListViewImpl::viewportEvent(QEvent* event) {
  const bool handled = LCocoaOutlineViewImpl::viewportEvent(event);
  // A scroll bar that comes or goes changes the visible width only.
  if (event->type() == QEvent::Resize) stretchColumns();
  return handled;
}

void LCocoaListViewImpl::paintEvent(QPaintEvent* event) {
  LCocoaOutlineViewImpl::paintEvent(event);
  QPainter painter(viewport());
  drawBackgroundInClipRect(painter);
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
    if (LWindowSpecific::sendCommandWithKey(this, &kRightClickCommandKey, pWindow)) return;
    LCocoaOutlineViewImpl::mousePressEvent(event);
    if (self && manager()) manager()->postToWindow(manager()->rightClickCommand());
    return;
  }
  LCocoaOutlineViewImpl::mousePressEvent(event);
  if (self && manager()) manager()->postToWindow(manager()->clickCommand());
}

void LCocoaListViewImpl::mouseDoubleClickEvent(QMouseEvent* event) {
  QPointer<LCocoaListViewImpl> self = this;
  LCocoaOutlineViewImpl::mouseDoubleClickEvent(event);
  if (self && manager() && event->button() == Qt::LeftButton) manager()->postToWindow(manager()->doubleClickCommand());
}

void LCocoaListViewImpl::setMouseHoverHandler(LListviewMouseHoverHandler* handler) {
  if (handler == pHoverHandler) return;
  pHoverHandler = handler;
  setMouseTracking(handler != nullptr);
  viewport()->setMouseTracking(handler != nullptr);
}

void LCocoaListViewImpl::mouseMoveEvent(QMouseEvent* event) {
  LCocoaOutlineViewImpl::mouseMoveEvent(event);
  if (!pHoverHandler || !manager()) return;
  QModelIndex i = indexAt(event->position().toPoint());
  int row = i.isValid() ? manager()->indexOfNode(manager()->nodeOfIndex(i)) : -1;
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
  LCocoaOutlineViewImpl::leaveEvent(event);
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
  int row = at.isValid() ? m->indexOfNode(m->nodeOfIndex(at)) : (end.y() < 0 ? 0 : static_cast<int>(m->rowCount()));
  handler->OnDragDrop(id, row);
  double s = GetViewBackingScale(this);
  QPoint inWindow = viewport()->mapTo(window(), end);
  handler->OnDragEnd(id, static_cast<int>(inWindow.x() * s), static_cast<int>(inWindow.y() * s));
}

// ---- Row model ------------------------------------------------------------

LCocoaListViewRowModel::LCocoaListViewRowModel(LCocoaListViewManager* manager, size_t columnCount)
    : owner(manager) {
  dictItems.reserve(columnCount);
  delegate = this;
}

LCocoaOutlineViewItemModel* LCocoaListViewRowModel::itemAt(int dataColumn) {
  if (dataColumn < 0 || static_cast<size_t>(dataColumn) >= dictItems.size()) return nullptr;
  LCocoaOutlineViewItemModel* item = &dictItems[dataColumn];
  return item->exists ? item : nullptr;
}

LCocoaOutlineViewItemModel* LCocoaListViewRowModel::getOrCreateItemAt(int dataColumn) {
  if (dataColumn < 0) return nullptr;
  if (static_cast<size_t>(dataColumn) >= dictItems.size()) dictItems.resize(dataColumn + 1);
  LCocoaOutlineViewItemModel* item = &dictItems[dataColumn];
  if (!item->exists) {
    item->exists = true;
    item->canShowImage = !bHasCell;
    bHasCell = true;
  }
  return item;
}

LCocoaOutlineViewItemModel* LCocoaListViewRowModel::getOrCreateItem(const QString& column) {
  return getOrCreateItemAt(owner->dataColumnOfId(column));
}

LCocoaOutlineViewItemModel* LCocoaListViewRowModel::itemForColumn(const QString& column) {
  return itemAt(owner->dataColumnOfId(column));
}

void LCocoaListViewRowModel::setText(const char* text, const QString& column) {
  if (LCocoaOutlineViewItemModel* item = getOrCreateItem(column)) item->text = QString::fromUtf8(text ? text : "");
}

QString LCocoaListViewRowModel::textForColumn(const QString& column) {
  LCocoaOutlineViewItemModel* item = itemForColumn(column);
  return item ? item->text : QString();
}

void LCocoaListViewRowModel::setImage(int image, const QString& column) {
  if (LCocoaOutlineViewItemModel* item = getOrCreateItem(column)) {
    item->image = image;
    item->canShowImage = true;
  }
}

int LCocoaListViewRowModel::imageForColumn(const QString& column) {
  LCocoaOutlineViewItemModel* item = itemForColumn(column);
  return item ? item->image : -1;
}

void LCocoaListViewRowModel::setData(uint64_t data, const QString& column) {
  if (LCocoaOutlineViewItemModel* item = getOrCreateItem(column)) item->data = data;
}

uint64_t LCocoaListViewRowModel::dataForColumn(const QString& column) {
  LCocoaOutlineViewItemModel* item = itemForColumn(column);
  return item ? item->data : 0;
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
    column.editable = view->isEditable() && i == 0;
    if (i == 0) {
      nszColumn0ID = column.identifier;
      arrSortDesc.push_back({column.identifier, true});
    }
    columnOfId.insert(column.identifier, i);
    arrColumnIDs.push_back(column.identifier);
    tableColumns.push_back(column);
  }
}

LCocoaListViewManager::~LCocoaListViewManager() {
  for (SelectedRows* rows : liveSnapshots) rows->manager = nullptr;
}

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
    listView->header()->resizeSection(t, static_cast<int>(GetProfileDouble(section, key, tableColumns[t].minWidth)));
  }
  reloadAndRestoreSelections();
}

int LCocoaListViewManager::getColumnWidth(int column) {
  int t = tableColumnOfData(column);
  return t < 0 ? 0 : listView->header()->sectionSize(t);
}

void LCocoaListViewManager::setColumnWidth(int width, int column) {
  int t = tableColumnOfData(column);
  if (t >= 0) listView->header()->resizeSection(t, width);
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
  if (tableColumnOfData(column) < 0) return;
  if (std::find(arrFitColumns.begin(), arrFitColumns.end(), column) == arrFitColumns.end())
    arrFitColumns.push_back(column);
  if (arrFitColumns.size() == 1) {
    // Any change of the rows measures once, on the next turn of the loop,
    // after a whole fill.
    auto queue = [this] {
      if (bFitQueued) return;
      bFitQueued = true;
      QMetaObject::invokeMethod(this, [this] { fitColumnsToContent(); }, Qt::QueuedConnection);
    };
    connect(this, &QAbstractItemModel::modelReset, this, queue);
    connect(this, &QAbstractItemModel::rowsInserted, this, queue);
    connect(this, &QAbstractItemModel::rowsRemoved, this, queue);
    connect(this, &QAbstractItemModel::dataChanged, this, queue);
  }
  fitColumnsToContent();
}

void LCocoaListViewManager::fitColumnsToContent() {
  bFitQueued = false;
  bool changed = false;
  const int rows = static_cast<int>(rowCount());
  const int margin = listView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, listView) + 1;
  for (int column : arrFitColumns) {
    const int t = tableColumnOfData(column);
    if (t < 0) continue;
    // The longest text by characters: one measuring per column.
    const QString* longest = nullptr;
    for (int row = 0; row < rows; ++row) {
      LCocoaListViewRowModel* model = rowAtIndex(row);
      LCocoaOutlineViewItemModel* item = model ? model->itemAt(column) : nullptr;
      if (item && (!longest || item->text.size() > longest->size())) longest = &item->text;
    }
    const int width = longest && !longest->isEmpty()
                          ? listView->fontMetrics().horizontalAdvance(*longest) + 2 * margin + 6
                          : 0;
    if (width != tableColumns[t].sampleWidth) {
      tableColumns[t].sampleWidth = width;
      changed = true;
    }
  }
  if (changed) listView->stretchColumns();
}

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
  header->resizeSection(0, 20);
  for (size_t t = 0; t < widths.size(); ++t) header->resizeSection(static_cast<int>(t) + 1, widths[t]);
}

// ---- Manager: rows and cells ----------------------------------------------

std::unique_ptr<LCocoaListViewRowModel> LCocoaListViewManager::createRow() {
  return std::make_unique<LCocoaListViewRowModel>(this, arrColumnIDs.size());
}

LCocoaListViewRowModel* LCocoaListViewManager::rowAtIndex(int row) {
  LTreeNode* node = treeNodeOfRow(row, nullptr);
  return node ? static_cast<LCocoaListViewRowModel*>(node->representedObject.get()) : nullptr;
}

int LCocoaListViewManager::addRow(const char* const* texts, int count, const uint64_t* data, int image) {
  std::unique_ptr<LCocoaListViewRowModel> row = createRow();
  int n = std::min(count, static_cast<int>(arrColumnIDs.size()));
  for (int i = 0; i < n; ++i) {
    LCocoaOutlineViewItemModel* item = row->getOrCreateItemAt(i);
    item->text = QString::fromUtf8(texts[i] ? texts[i] : "");
    if (data) item->data = *data;
  }
  if (image >= 0 && !arrColumnIDs.empty()) setImageForRow(row.get(), arrColumnIDs[0], image);
  assignRow(std::move(row), "", -1);
  queueReloadAndRestoreSelections(nullptr);
  return static_cast<int>(rowCount()) - 1;
}

int LCocoaListViewManager::insertRow(const char* text, int index, int image, uint64_t data) {
  if (index < 0 || static_cast<uint64_t>(index) >= rowCount()) return addRow(&text, 1, &data, image);
  std::unique_ptr<LCocoaListViewRowModel> row = createRow();
  if (!arrColumnIDs.empty()) {
    LCocoaOutlineViewItemModel* item = row->getOrCreateItemAt(0);
    item->text = QString::fromUtf8(text ? text : "");
    item->data = data;
    setImageForRow(row.get(), arrColumnIDs[0], image);
  }
  std::vector<LTreeNode*> selected;
  bool collect = !bReloadQueued;
  if (collect) selected = selectedNodes();
  assignRow(std::move(row), "", index);
  queueReloadAndRestoreSelections(collect ? &selected : nullptr);
  return index;
}

void LCocoaListViewManager::setImageForRow(LCocoaListViewRowModel* row, const QString& column, int image) {
  if (row && image >= 0 && static_cast<size_t>(image) < arrImages.size()) row->setImage(image, column);
}

void LCocoaListViewManager::setItemText(const char* text, int row, int column) {
  if (row < 0 || static_cast<uint64_t>(row) >= rowCount()) return;
  LCocoaListViewRowModel* model = rowAtIndex(row);
  if (!model || column < 0 || static_cast<size_t>(column) >= arrColumnIDs.size()) return;
  LCocoaOutlineViewItemModel* item = model->getOrCreateItemAt(column);
  item->text = QString::fromUtf8(text ? text : "");
  if (LCocoaOutlineViewItemModel* key = model->itemAt(0)) item->data = key->data;
  int t = tableColumnOfData(column);
  setItemEditString(text, row, t);
  reloadCellPreservingFocusAtRow(row, t);
}

namespace {

// The open editor of the cell at the row node and table column, when the
// user is editing it (it has the keyboard focus).
LCocoaOutlineViewTextField* EditorOfCell(LCocoaListViewManager* m, int row, int tableColumn) {
  LCocoaOutlineViewCellDelegate* d = m->listView->cellDelegate;
  if (row < 0 || !d->editor || !d->editedIndex.isValid() || !m->listView->window()) return nullptr;
  if (d->editedIndex.column() != tableColumn) return nullptr;
  if (m->indexOfNode(m->nodeOfIndex(d->editedIndex)) != row) return nullptr;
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
  LCocoaListViewRowModel* model = rowAtIndex(row);
  LCocoaOutlineViewItemModel* item = model ? model->itemAt(column) : nullptr;
  if (!item) return false;
  *text = item->text;
  return true;
}

void LCocoaListViewManager::setItemData(uint64_t data, int row, int column) {
  LCocoaListViewRowModel* model = rowAtIndex(row);
  if (model && column >= 0 && static_cast<size_t>(column) < arrColumnIDs.size())
    model->getOrCreateItemAt(column)->data = data;
}

uint64_t LCocoaListViewManager::getItemData(int row, int column) {
  LCocoaListViewRowModel* model = rowAtIndex(row);
  LCocoaOutlineViewItemModel* item = model ? model->itemAt(column) : nullptr;
  return item ? item->data : 0;
}

int LCocoaListViewManager::findRowWithText(const char* text, int column, int startRow) {
  int columns[] = {column, -1};
  return startRow < -1 ? -1 : findRowWithText(text, columns, std::max(startRow, 0), false, false);
}

int LCocoaListViewManager::findRowWithText(const char* text, const int* columns, int startRow, bool partialMatch,
                                           bool ignoreCase) {
  if (startRow < 0 || !text) return -1;
  QString wanted = QString::fromUtf8(text);
  Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
  return searchForTreeNode(&rootNode, startRow, [&](LTreeNode* node) {
    auto* row = static_cast<LCocoaListViewRowModel*>(node->representedObject.get());
    for (int i = 0; columns[i] >= 0; ++i) {
      LCocoaOutlineViewItemModel* item = row->itemAt(columns[i]);
      if (!item) continue;
      bool match = partialMatch ? item->text.startsWith(wanted, cs) : item->text.compare(wanted, cs) == 0;
      if (match) return true;
    }
    return false;
  });
}

int LCocoaListViewManager::findRowWithTextPartialMatch(const char* text, int column, int startRow, bool ignoreCase) {
  int columns[] = {column, -1};
  return findRowWithText(text, columns, startRow, true, ignoreCase);
}

int LCocoaListViewManager::findRowWithData(uint64_t data, int column, int startRow) {
  if (startRow < 0) return -1;
  return searchForTreeNode(&rootNode, startRow, [&](LTreeNode* node) {
    LCocoaOutlineViewItemModel* item = static_cast<LCocoaListViewRowModel*>(node->representedObject.get())->itemAt(column);
    return (item ? item->data : 0) == data;
  });
}

void LCocoaListViewManager::deleteRowWithText(const char* text) {
  int row = findRowWithText(text, 0, 0);
  if (row >= 0) deleteRow(row);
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
  if (arrSortDesc.empty()) return 0;
  int c = dataColumnOfId(arrSortDesc[0].key);
  return c < 0 ? static_cast<int>(arrColumnIDs.size()) : c;
}

bool LCocoaListViewManager::isSortAscending() {
  return !viewSortDescriptors.empty() && viewSortDescriptors[0].ascending;
}

void LCocoaListViewManager::sortChildren(LTreeNode* node, const LSortDescriptor& descriptor) {
  if (!pSorter) {
    LCocoaOutlineViewManager::sortChildren(node, descriptor);
    return;
  }
  if (arrSortDesc.empty()) return;
  // The sorter's answer already carries the direction (its Compare negates
  // for a descending list), so it is used as the order as it stands. Keys
  // and values are taken once per row; the sort is stable.
  struct Keyed {
    std::string text;
    uint64_t data;
    std::unique_ptr<LTreeNode> node;
  };
  int column = dataColumnOfId(descriptor.key);
  std::vector<Keyed> keyed;
  keyed.reserve(node->children.size());
  for (auto& child : node->children) {
    auto* row = static_cast<LCocoaListViewRowModel*>(child->representedObject.get());
    LCocoaOutlineViewItemModel* item = row->itemAt(column);
    keyed.push_back({item ? item->text.toUtf8().toStdString() : std::string(), item ? item->data : 0,
                     std::move(child)});
  }
  LListViewSorter* sorter = pSorter;
  auto before = [sorter](const Keyed& a, const Keyed& b) {
    sorter->nData1 = a.data;
    sorter->nData2 = b.data;
    return sorter->Compare(a.text.c_str(), b.text.c_str()) < 0;
  };
  // Rows filled in the order asked for (a register read by date) are left
  // as they are: one pass instead of a sort.
  if (!std::is_sorted(keyed.begin(), keyed.end(), before)) std::stable_sort(keyed.begin(), keyed.end(), before);
  for (size_t i = 0; i < keyed.size(); ++i) node->children[i] = std::move(keyed[i].node);
  renumberChildren(node);
}

// ---- Manager: check boxes and colours --------------------------------------

void LCocoaListViewManager::changeCheckState(int row, bool check) {
  if (!_hasCheckboxColumn) return;
  LCocoaListViewRowModel* model = rowAtIndex(row);
  if (!model) return;
  model->checkboxState = check;
  reloadCellPreservingFocusAtRow(row, 0);
}

bool LCocoaListViewManager::isRowChecked(int row) {
  if (!_hasCheckboxColumn) return false;
  LCocoaListViewRowModel* model = rowAtIndex(row);
  return model && model->checkboxState;
}

void LCocoaListViewManager::showCheck(int row, bool show) {
  if (!_hasCheckboxColumn) return;
  LCocoaListViewRowModel* model = rowAtIndex(row);
  if (!model) return;
  model->showCheckBox = show;
  reloadCellPreservingFocusAtRow(row, 0);
}

void LCocoaListViewManager::handleCheckboxClick(LTreeNode* node, bool checked) {
  node->representedObject->checkboxState = checked;
  sendToWindow(checkStateChangeCommand);
}

void LCocoaListViewManager::setBackgroundColor(int row, const QColor& color) {
  if (LCocoaListViewRowModel* model = rowAtIndex(row)) {
    model->backgroundColor = color;
    reloadAndRestoreSelections();
  }
}

void LCocoaListViewManager::setTextColor(int row, const QColor& color) {
  if (LCocoaListViewRowModel* model = rowAtIndex(row)) {
    model->textColor = color;
    reloadAndRestoreSelections();
  }
}

void LCocoaListViewManager::resetBackgroundColor(int row) {
  if (LCocoaListViewRowModel* model = rowAtIndex(row)) {
    model->backgroundColor.reset();
    reloadAndRestoreSelections();
  }
}

void LCocoaListViewManager::resetTextColor(int row) {
  if (LCocoaListViewRowModel* model = rowAtIndex(row)) {
    model->textColor.reset();
    reloadAndRestoreSelections();
  }
}

QVariant LCocoaListViewManager::data(const QModelIndex& i, int role) const {
  if (_hasCheckboxColumn && i.isValid() && i.column() == 0) {
    LCocoaOutlineViewRowModel* row = nodeOfIndex(i)->representedObject.get();
    if (role == Qt::CheckStateRole && row->showCheckBox) return row->checkboxState ? Qt::Checked : Qt::Unchecked;
    return QVariant();
  }
  return LCocoaOutlineViewManager::data(i, role);
}

Qt::ItemFlags LCocoaListViewManager::flags(const QModelIndex& i) const {
  Qt::ItemFlags f = LCocoaOutlineViewManager::flags(i);
  if (_hasCheckboxColumn && i.isValid() && i.column() == 0) {
    f &= ~Qt::ItemIsEditable;
    if (nodeOfIndex(i)->representedObject->showCheckBox && listView->isEnabled()) f |= Qt::ItemIsUserCheckable;
  }
  return f;
}

bool LCocoaListViewManager::setData(const QModelIndex& i, const QVariant& value, int role) {
  if (_hasCheckboxColumn && i.isValid() && i.column() == 0) {
    if (role != Qt::CheckStateRole) return false;
    handleCheckboxClick(nodeOfIndex(i), value.toInt() == Qt::Checked);
    emit dataChanged(i, i);
    return true;
  }
  if (role == Qt::EditRole && pEditHandler) {
    bool done = LCocoaOutlineViewManager::setData(i, value, role);
    pEditHandler->OnEndLabelEdit(GetViewTag(listView), value.toString().toUtf8().constData());
    return done;
  }
  return LCocoaOutlineViewManager::setData(i, value, role);
}

// ---- Manager: selected-rows iteration --------------------------------------

LCocoaListViewManager::SelectedRows* LCocoaListViewManager::createSelectedRowsArray() {
  std::vector<LTreeNode*> nodes = selectedNodes();
  if (nodes.empty()) return nullptr;
  auto* rows = new SelectedRows{std::move(nodes), this};
  liveSnapshots.push_back(rows);
  return rows;
}

void LCocoaListViewManager::releaseSelectedRowsArray(SelectedRows* rows) {
  liveSnapshots.erase(std::remove(liveSnapshots.begin(), liveSnapshots.end(), rows), liveSnapshots.end());
}

void LCocoaListViewManager::nodesWillBeRemoved(LTreeNode* subtree) {
  for (SelectedRows* rows : liveSnapshots)
    for (LTreeNode*& node : rows->nodes)
      for (LTreeNode* n = node; n; n = n->parent)
        if (n == subtree) {
          node = nullptr;
          break;
        }
}

void LCocoaListViewManager::deleteRowUsingIterator(int index, SelectedRows* rows) {
  if (index < 0) return;
  endRowEditing();
  LTreeNode* node = nullptr;
  if (rows) {
    if (static_cast<size_t>(index) >= rows->nodes.size()) return;
    node = rows->nodes[index];
  } else {
    node = treeNodeOfRow(index, nullptr);
  }
  if (!node || !node->representedObject) return;
  bool was = bIgnoreSelectionChangeNotification;
  if (rows) bIgnoreSelectionChangeNotification = true;
  std::vector<LTreeNode*> keep;
  for (LTreeNode* n : selectedNodes())
    if (n != node) keep.push_back(n);
  removeChildNode(node);
  if (rows) bIgnoreSelectionChangeNotification = was;
  bool ignore = bIgnoreSelectionChangeNotification;
  bIgnoreSelectionChangeNotification = true;
  reloadAndRestoreGivenSelections(&keep);
  bIgnoreSelectionChangeNotification = ignore;
}

void LCocoaListViewManager::endSelectedRowsIteration(SelectedRows* rows) {
  if (!bReceivedSelectionChangeNotification) return;
  bReceivedSelectionChangeNotification = false;
  if (!rows || rows->nodes.empty()) return;
  std::vector<LTreeNode*> now = selectedNodes();
  if (!now.empty() && now != rows->nodes) sendToWindow(selectionChangeCommand);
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
  LCocoaListViewImpl* l = AsList(list);
  return l ? l->manager() : nullptr;
}

void ListSetColumns(LNativeView view, LWindow* window, const LVColDynamicGlobal* columns, const char* section) {
  LCocoaListViewImpl* list = AsList(view);
  if (!list) return;
  auto manager = std::make_unique<LCocoaListViewManager>(list, columns, section, window);
  std::vector<int> widths;
  for (const auto& c : manager->tableColumns) widths.push_back(c.width);
  list->setOutlineManager(std::move(manager));
  for (size_t t = 0; t < widths.size(); ++t) list->header()->resizeSection(static_cast<int>(t), widths[t]);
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
  if (path && image.load(QString::fromUtf8(path))) l->setBackgroundImage(&image);
  else l->setBackgroundImage(nullptr);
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

void ListSetItemText(LCocoaListViewManager* m, int row, int column, const char* text) {
  if (m) m->setItemText(text, row, column);
}

bool ListGetItemText(LCocoaListViewManager* m, int row, int column, char buffer[kShortTextSize]) {
  buffer[0] = '\0';
  QString text;
  if (!m || !m->getItemText(&text, row, column)) return false;
  CopyUtf8(buffer, text);
  return true;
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
  LCocoaListViewRowModel* model = m->rowAtIndex(row);
  if (!model) return;
  model->checkboxState = checked;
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
    if (LTreeNode* node = m->treeNodeOfRow(row, nullptr)) {
      m->selectNodes({node}, false);
      l->selectionModel()->setCurrentIndex(m->indexOfTreeNode(node), QItemSelectionModel::NoUpdate);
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
    if (LTreeNode* node = m->treeNodeOfRow(row, nullptr)) l->scrollTo(m->indexOfTreeNode(node));
}

void ListEditCell(LNativeView list, int column) {
  LCocoaListViewImpl* l = AsList(list);
  LCocoaListViewManager* m = ListManagerOf(list);
  if (!l || !m) return;
  int row = l->firstSelectedRow();
  LTreeNode* node = m->treeNodeOfRow(row, nullptr);
  int t = m->tableColumnOfData(column);
  if (node && t >= 0) l->edit(m->indexOfTreeNode(node, t));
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
  if (rows->manager) rows->manager->releaseSelectedRowsArray(rows);
  delete rows;
}

int ListSelectedRowsCount(void* p) {
  auto* rows = static_cast<LCocoaListViewManager::SelectedRows*>(p);
  return rows ? static_cast<int>(rows->nodes.size()) : 0;
}

int ListSelectedRowAt(LCocoaListViewManager* m, void* p, int index) {
  auto* rows = static_cast<LCocoaListViewManager::SelectedRows*>(p);
  if (!m || !rows || index < 0 || static_cast<size_t>(index) >= rows->nodes.size()) return -1;
  return m->indexOfNode(rows->nodes[index]);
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
  if (m) m->pEditHandler = handler;
}

void ListSetDragHandler(LCocoaListViewManager* m, LListViewDragHandler* handler) {
  if (!m) return;
  m->pDragHandler = handler;
  m->listView->setDragEnabled(handler != nullptr);
}
