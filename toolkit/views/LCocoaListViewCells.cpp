// The cell editors of list columns (see LCocoaListViewCells.h) and the
// services the portable handlers call (LCocoaListViewCellServices.h).
#include "toolkit/views/LCocoaListViewCells.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "toolkit/cocoa/LCocoaScrollingMenu.h"
#include "toolkit/cocoa/LCocoaString.h"
#include "toolkit/cocoa/LCocoaView.h"
#include "toolkit/views/LCocoaListViewCellServices.h"
#include "toolkit/views/LCocoaListViewServices.h"
#include "toolkit/views/LListViewColumnHandlers.h"

namespace {

// Every live cell state is listed here: the constructor adds itself and the destructor takes
// itself out. The pointers are not owned; each object belongs to its view. The static is built on
// the first call, so no list has to set it up.
std::vector<LCocoaListViewCells*>& Registry() {
  static std::vector<LCocoaListViewCells*> cells;
  return cells;
}

// A null handle, or a view that is not a list, gives null, and the services below then do nothing.
LCocoaListViewImpl* AsListView(LNativeView list) { return dynamic_cast<LCocoaListViewImpl*>(list); }

}  // namespace

// ---- Combo-box cells --------------------------------------------------------

LCocoaListViewCellComboBox::LCocoaListViewCellComboBox(QWidget* parent, LCocoaListViewCells* cells,
                                                       const QModelIndex& index)
    : QComboBox(parent), pCells(cells), cell(index) {
  setEditable(true);
  setFrame(false);
}

// The items must be in place before the base class opens the list, so the handler fills it first
// through comboBoxWillPopUp. That callback can run code that deletes this editor, so the guarded
// pointer is tested before the base class is called on it.
void LCocoaListViewCellComboBox::showPopup() {
  QPointer<LCocoaListViewCellComboBox> self = this;
  pCells->comboBoxWillPopUp(this);
  if (self) QComboBox::showPopup();
}

// Once the list is hidden the cell state forgets this box, and ListAddOpenedPullDownItem no longer
// adds to it.
void LCocoaListViewCellComboBox::hidePopup() {
  QComboBox::hidePopup();
  pCells->comboBoxWillDismiss();
}

// ---- Delegate ---------------------------------------------------------------

LCocoaListViewCellDelegate::LCocoaListViewCellDelegate(LCocoaListViewImpl* view, LCocoaListViewCells* cells)
    : LCocoaOutlineViewCellDelegate(view), pCells(cells) {}

void LCocoaListViewCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
  // Text and combo-box cells are drawn by the outline view's delegate; only pull-downs and buttons
  // are drawn here.
  int kind = pCells->kindOf(index);
  if (kind != kListCellPullDown && kind != kListCellButton)
    return LCocoaOutlineViewCellDelegate::paint(painter, option, index);
  // The option passed in is const, so a copy is filled with the cell's own data for the
  // background.
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  // The row's background (selection included), then the cell's control.
  style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, widget);
  if (kind == kListCellPullDown) {
    QStyleOptionComboBox box;
    // Assigning through the base class copies only the common members, such as palette, direction
    // and font metrics, and leaves the option's type a combo box. The rectangle and state that
    // come along are replaced just below.
    box.QStyleOption::operator=(option);
    box.rect = option.rect.adjusted(1, 1, -1, -1);
    box.state = QStyle::State_Enabled;
    // A title picked from the menu wins over the model's text until it is dropped from
    // chosenTitles.
    box.currentText = pCells->titleOf(index);
    box.frame = false;
    style->drawComplexControl(QStyle::CC_ComboBox, &box, painter, widget);
    style->drawControl(QStyle::CE_ComboBoxLabel, &box, painter, widget);
    return;
  }
  QStyleOptionButton button;
  button.QStyleOption::operator=(option);
  button.rect = option.rect;
  // The state is set afresh, so the row's selected or focused state does not reach the button; the
  // application palette below replaces the row's palette in the same way.
  button.state = QStyle::State_Enabled | QStyle::State_Raised;
  button.features = QStyleOptionButton::Flat;
  button.text = index.data(Qt::DisplayRole).toString();
  button.palette = QApplication::palette();
  QVariant image = index.data(Qt::DecorationRole);
  LCocoaListViewManager* m = pCells->manager();
  // The cell's own image comes first, then the first image of the list; with neither, the button
  // shows text alone.
  if (image.canConvert<QPixmap>())
    button.icon = QIcon(image.value<QPixmap>());
  else if (m && !m->arrImages.empty())
    button.icon = QIcon(m->arrImages.front());
  if (!button.icon.isNull()) {
    // The icon is a square that leaves 4 pixels of the row's height free: a 20 pixel row gives 16,
    // and a row under 4 pixels gives 0 and not a negative size.
    int side = std::max(0, option.rect.height() - 4);
    button.iconSize = QSize(side, side);
  }
  style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
}

QSize LCocoaListViewCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = LCocoaOutlineViewCellDelegate::sizeHint(option, index);
  // Rows of a list with pull-down cells are as high as a pull-down, so the
  // cell's title is not cut.
  LCocoaListViewManager* m = pCells->manager();
  if (!m) return size;
  // One such column is enough to raise the hint for all cells of the list, so the rows keep one
  // height whichever cell is measured.
  bool pullDowns = std::any_of(m->tableColumns.begin(), m->tableColumns.end(), [](const auto& column) {
    return column.kind == kListCellPullDown || column.kind == kListCellComboBox;
  });
  if (!pullDowns) return size;
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  QStyleOptionComboBox box;
  box.QStyleOption::operator=(option);
  box.frame = false;
  // The style tells how high a frameless combo box is around one line of text. The 2 added below
  // make up for the pixel that paint takes off at the top and at the bottom: a text hint of 17 and
  // a combo box of 22 give a row of 24.
  QSize combo =
      style->sizeFromContents(QStyle::CT_ComboBox, &box, QSize(size.width(), option.fontMetrics.height()), widget);
  return QSize(size.width(), std::max(size.height(), combo.height() + 2));
}

QWidget* LCocoaListViewCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                                  const QModelIndex& index) const {
  // Pull-down and button cells get no editor, because the event filter handles their clicks. A
  // combo-box cell gets its own editor class, which the other delegate methods recognize by its
  // type.
  int kind = pCells->kindOf(index);
  if (kind == kListCellComboBox) return new LCocoaListViewCellComboBox(parent, pCells, index);
  if (kind == kListCellPullDown || kind == kListCellButton) return nullptr;
  QWidget* field = LCocoaOutlineViewCellDelegate::createEditor(parent, option, index);
  if (auto* line = qobject_cast<QLineEdit*>(field)) {
    // The connection outlives this call, so it keeps a persistent index, which follows the cell
    // when rows move. textEdited is sent for the user's typing and not for setText, so filling the
    // field is not reported as an edit. The field is the context object, so the connection ends
    // with it.
    QPersistentModelIndex cell(index);
    LCocoaListViewCells* cells = pCells;
    QObject::connect(line, &QLineEdit::textEdited, line,
                     [cells, cell](const QString& text) { cells->textFieldChanged(cell, text); });
  }
  return field;
}

void LCocoaListViewCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  // No text is put into a combo box.
  if (dynamic_cast<LCocoaListViewCellComboBox*>(editor)) return;
  LCocoaOutlineViewCellDelegate::setEditorData(editor, index);
  // The field has taken the focus with its first text.
  auto* field = qobject_cast<QLineEdit*>(editor);
  // The view can fill the same editor again when the cell's data changes. The property marks the
  // field as reported, so the handler hears of the focus once per editor.
  if (field && !field->property("pwFocusReported").toBool()) {
    field->setProperty("pwFocusReported", true);
    pCells->textFieldChanged(index, field->text());
  }
}

void LCocoaListViewCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                              const QModelIndex& index) const {
  if (dynamic_cast<LCocoaListViewCellComboBox*>(editor)) return;
  auto* field = qobject_cast<QLineEdit*>(editor);
  // Without an extended-column handler the list keeps the text as before.
  if (!field || !pCells->pExtColumnsHandler) return LCocoaOutlineViewCellDelegate::setModelData(editor, model, index);
  // With a handler set, the text is not written to the model here; it goes to the handlers, which
  // decide what becomes of it.
  pCells->textFieldEnded(index, field->text(), field);
}

// ---- Cell state ---------------------------------------------------------------

LCocoaListViewCells::LCocoaListViewCells(LCocoaListViewImpl* view) : QObject(view), listView(view) {
  // From here on the services can find this list.
  Registry().push_back(this);
  // The view is given the new delegate before the old one is deleted, so it never holds a deleted
  // delegate.
  LCocoaOutlineViewCellDelegate* old = view->cellDelegate;
  view->cellDelegate = new LCocoaListViewCellDelegate(view, this);
  view->setItemDelegate(view->cellDelegate);
  delete old;
  // A text cell of the selected row takes the focus when clicked, and a key
  // typed on it begins its text (LCocoaListViewImpl::edit).
  view->setEditTriggers(view->editTriggers() | QAbstractItemView::SelectedClicked | QAbstractItemView::AnyKeyPressed);
  // The viewport is remembered so the event filter can compare against it without asking the view,
  // which may be partly destroyed by then.
  viewport = view->viewport();
  viewport->installEventFilter(this);
}

// Without this the services would walk over a dangling pointer after a list is closed.
LCocoaListViewCells::~LCocoaListViewCells() {
  auto& cells = Registry();
  cells.erase(std::remove(cells.begin(), cells.end(), this), cells.end());
}

// Looks the view up in the registry, so a view has one cell state however often it is asked for. A
// new one has the view as its parent, which deletes it.
LCocoaListViewCells* LCocoaListViewCells::of(LCocoaListViewImpl* view) {
  for (LCocoaListViewCells* cells : Registry())
    if (cells->listView == view) return cells;
  return new LCocoaListViewCells(view);
}

const std::vector<LCocoaListViewCells*>& LCocoaListViewCells::all() { return Registry(); }

int LCocoaListViewCells::listId() const { return GetViewTag(listView); }

// Everything that is not a known column counts as text, including the invalid index of a click on
// empty space, so callers need no check of their own.
int LCocoaListViewCells::kindOf(const QModelIndex& index) const {
  LCocoaListViewManager* m = manager();
  if (!m || !index.isValid() || index.column() >= m->tableColumnCount()) return kListCellText;
  return m->tableColumns[index.column()].kind;
}

int LCocoaListViewCells::rowOf(const QModelIndex& index) const {
  LCocoaListViewManager* m = manager();
  return m ? m->rowOfIndex(index) : -1;
}

// Table columns are the ones shown, data columns the ones the handlers know. The column's
// identifier links the two, so the numbers need not be equal.
int LCocoaListViewCells::dataColumnOf(const QModelIndex& index) const {
  LCocoaListViewManager* m = manager();
  if (!m || !index.isValid() || index.column() >= m->tableColumnCount()) return -1;
  return m->dataColumnOfId(m->tableColumns[index.column()].identifier);
}

QString LCocoaListViewCells::titleOf(const QModelIndex& index) const {
  auto chosen = chosenTitles.constFind(QPersistentModelIndex(index));
  return chosen != chosenTitles.constEnd() ? *chosen : index.data(Qt::DisplayRole).toString();
}

// The array has no length: reading stops at the first entry whose column is negative or past the
// last table column, and entries after it are ignored. With 3 columns, entries for 0, 2 and -1 set
// columns 0 and 2 and leave 1 as it was. A null array changes no column.
void LCocoaListViewCells::setExtColumns(LListViewExtColumnHandler* handler, const LVExtCol* columns) {
  pExtColumnsHandler = handler;
  LCocoaListViewManager* m = manager();
  if (!m) return;
  bool anyEditable = false;
  for (const LVExtCol* c = columns; c && c->column >= 0 && c->column < m->tableColumnCount(); ++c) {
    LCocoaOutlineViewManager::TableColumn& column = m->tableColumns[c->column];
    column.kind = c->kind;
    column.editable = c->kind == kListCellEditableText;
    anyEditable = anyEditable || column.editable;
  }
  // The list as a whole is editable only if this call named an editable text column.
  listView->setEditable(anyEditable);
  // A chosen pull-down title lasts until the list shows the cell anew.
  chosenTitles.clear();
  connect(m, &QAbstractItemModel::modelAboutToBeReset, this, [this] { chosenTitles.clear(); });
  connect(m, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { chosenTitles.clear(); });
  connect(m, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
    // Drops the choices inside the changed block of cells. A change from row 2 to row 4 in column
    // 1 drops the choice at row 3, column 1, and keeps the one at row 3, column 2. Rows count only
    // under the same parent, as row numbers start again under each parent.
    for (auto i = chosenTitles.begin(); i != chosenTitles.end();) {
      bool inside = i.key().parent() == from.parent() && i.key().row() >= from.row() && i.key().row() <= to.row() &&
                    i.key().column() >= from.column() && i.key().column() <= to.column();
      // Choices whose cell no longer exists go as well. erase returns the next entry, so the loop
      // must not step forward itself after it.
      i = inside || !i.key().isValid() ? chosenTitles.erase(i) : std::next(i);
    }
  });
  listView->viewport()->update();
}

// Marks columns as pull-downs, with the same end rule for the array as setExtColumns. Columns not
// named keep their kind.
void LCocoaListViewCells::setDropDownColumns(LListViewDropDownHandler* handler, const LVDropDownCol* columns) {
  pDropDownHandler = handler;
  LCocoaListViewManager* m = manager();
  if (!m) return;
  for (const LVDropDownCol* c = columns; c && c->column >= 0 && c->column < m->tableColumnCount(); ++c)
    m->tableColumns[c->column].kind = kListCellPullDown;
  listView->viewport()->update();
}

// Builds the menu, lets the handler fill it, and shows it without waiting. The handler adds items
// by calling ListAddOpenedPullDownItem during OnDropDownOpen; the user's choice arrives later
// through the menu's signals.
void LCocoaListViewCells::openPullDown(const QModelIndex& index) {
  LCocoaListViewManager* m = manager();
  if (!m) return;
  // Any edit in progress in the list ends first.
  m->endRowEditing();
  // The choice is made after this method has returned, when rows may have moved, so the cell is
  // kept as a persistent index.
  QPersistentModelIndex cell(index);
  QString title = titleOf(index);
  auto* menu = new QMenu(listView);
  UseOneScrollingColumn(menu);
  // The handler may close the list while it fills the menu. This object and the menu are both
  // children of the view and go with it, so nothing may be touched after that.
  QPointer<LCocoaListViewCells> self = this;
  if (pDropDownHandler) {
    // Must be set before the handler is called, because ListAddOpenedPullDownItem finds the menu
    // through it.
    _openedPDL = menu;
    pDropDownHandler->OnDropDownOpen(listId(), dataColumnOf(index), rowOf(index));
    if (!self) return;
  } else if (!title.isEmpty()) {
    // With no handler the menu offers just the title the cell already shows.
    menu->addAction(MenuItemText(title));
  }
  // As long as a combo box's list: the other items scroll into view.
  LimitVisibleItems(menu, kPickListVisibleItems);
  // The remembered title is put back as the selected item.
  for (QAction* action : menu->actions())
    if (!title.isEmpty() && MenuItemTitle(action->text()) == title && !menu->activeAction())
      menu->setActiveAction(action);
  // The comparison keeps a menu that closes late from clearing the pointer to a newer one.
  // Deletion is deferred because the menu is still in the middle of its own signal, and the
  // triggered slot may yet read its actions.
  connect(menu, &QMenu::aboutToHide, this, [this, menu] {
    if (_openedPDL == menu) menuDidClose();
    menu->deleteLater();
  });
  // The index sent is the item's place in the menu, counted from 0, so the third item gives 2.
  connect(menu, &QMenu::triggered, this, [this, menu, cell](QAction* action) {
    handlePDLItemSelection(cell, static_cast<int>(menu->actions().indexOf(action)), MenuItemTitle(action->text()));
  });
  QRect at = listView->visualRect(index);
  menu->setMinimumWidth(at.width());
  const QPoint below = listView->viewport()->mapToGlobal(at.bottomLeft());
  menu->popup(below, menu->activeAction());
  // A menu of more items than it shows scrolls only once it is laid out:
  // the selected item is made current again, which brings it into sight.
  if (QAction* active = menu->activeAction()) menu->setActiveAction(active);
  // Qt places (and scrolls) a menu by the height of all its items, so a
  // menu that shows only some of them went to the screen's top when all
  // would not fit below the cell. It stands below the cell, or above it
  // when the screen has no room below.
  if (menu->maximumHeight() < menu->sizeHint().height()) {
    // QRect::bottom is the last row inside the rectangle, hence the + 1. On a screen from 0 to
    // 799, a menu 200 high at y 600 just fits; at 601 it goes above the cell, and with the cell's
    // top at 580 it starts at 380. It never starts above the screen's top.
    const QRect screen = menu->screen()->availableGeometry();
    int y = below.y();
    if (y + menu->height() > screen.bottom() + 1)
      y = std::max(screen.top(), listView->viewport()->mapToGlobal(at.topLeft()).y() - menu->height());
    menu->move(menu->x(), y);
  }
}

// A second click on the same cell keeps the box that is there. Otherwise the previous box is
// closed first, unless its cell has gone. openPersistentEditor reaches createEditor of the
// delegate, which makes the box, and it is then given the focus.
void LCocoaListViewCells::openComboBox(const QModelIndex& index) {
  if (comboCell == index) return;
  if (comboCell.isValid()) listView->closePersistentEditor(comboCell);
  comboCell = index;
  listView->openPersistentEditor(index);
  if (QWidget* box = listView->indexWidget(index)) box->setFocus();
}

void LCocoaListViewCells::menuDidClose() {
  if (pDropDownHandler) _openedPDL = nullptr;
}

void LCocoaListViewCells::handlePDLItemSelection(const QPersistentModelIndex& cell, int itemIndex,
                                                 const QString& title) {
  // The row may have been removed while the menu was open; the choice is then dropped.
  if (!pDropDownHandler || !cell.isValid()) return;
  chosenTitles.insert(cell, title);
  listView->viewport()->update();
  // The text is a temporary that lasts only for this call, so a handler that needs it later must
  // copy it.
  pDropDownHandler->OnDropDownSelect(listId(), rowOf(cell), dataColumnOf(cell), itemIndex, title.toUtf8().constData());
}

void LCocoaListViewCells::comboBoxWillPopUp(LCocoaListViewCellComboBox* box) {
  if (!pExtColumnsHandler) return;
  // The box is recorded and emptied before the handler is called: the handler's items find the box
  // through this pointer, and without clear they would pile up at each opening.
  _openedComboBox = box;
  box->clear();
  pExtColumnsHandler->OnDropDownOpen(listId(), rowOf(box->cell), dataColumnOf(box->cell));
}

void LCocoaListViewCells::comboBoxWillDismiss() {
  if (pExtColumnsHandler) _openedComboBox = nullptr;
}

void LCocoaListViewCells::textFieldChanged(const QModelIndex& index, const QString& text) {
  // A cell that maps to no row or data column gives -1 and is not reported.
  int row = rowOf(index), column = dataColumnOf(index);
  if (pExtColumnsHandler && row >= 0 && column >= 0)
    pExtColumnsHandler->OnCellEditChange(listId(), row, column, text.toUtf8().constData());
}

// Two handlers may hear of the end of an edit: first the list's edit handler, with the text alone,
// then the extended-column handler, with the cell and the field. The converted text is held in a
// local so that it stays valid for both calls.
void LCocoaListViewCells::textFieldEnded(const QModelIndex& index, const QString& text, QWidget* field) {
  QByteArray utf8 = text.toUtf8();
  LCocoaListViewManager* m = manager();
  if (m && m->pEditHandler) m->pEditHandler->OnEndLabelEdit(listId(), utf8.constData());
  int row = rowOf(index), column = dataColumnOf(index);
  if (pExtColumnsHandler && row >= 0 && column >= 0)
    pExtColumnsHandler->OnCellEditEnd(listId(), row, column, utf8.constData(), field);
}

void LCocoaListViewCells::handleCellClick(const QModelIndex& index) {
  int row = rowOf(index), column = dataColumnOf(index);
  if (pExtColumnsHandler && row >= 0 && column >= 0) pExtColumnsHandler->OnCellClick(row, column);
}

// Acts as if the user had gone to the cell: a button sends its click when asked to, an editable
// text cell starts its edit, and other kinds do nothing.
void LCocoaListViewCells::showExtControl(int row, int dataColumn, bool click) {
  LCocoaListViewManager* m = manager();
  if (!m || dataColumn < 0 || static_cast<size_t>(dataColumn) >= m->arrColumnIDs.size()) return;
  // Pending changes are loaded first, so the row number is looked up among the current rows.
  m->ReloadAndRestoreSelectionsNow(false);
  int t = m->tableColumnOfData(dataColumn);
  int kind = m->tableColumns[t].kind;
  if (kind == kListCellButton) {
    if (pExtColumnsHandler && click) pExtColumnsHandler->OnCellClick(row, dataColumn);
    return;
  }
  if (kind != kListCellEditableText) return;
  // editItem:column: the cell's field becomes editable and takes the focus.
  const QModelIndex index = m->indexOfRow(row, t);
  // The row may not exist, and then no edit begins.
  if (!index.isValid()) return;
  listView->setCurrentIndex(index);
  listView->edit(index);
  if (pExtColumnsHandler) pExtColumnsHandler->OnCellEditBegin(listId(), t, row);
}

// Tracks a press on a button cell from press to release. The press is kept back from the view, so
// it selects no row; a release sends the action, and a move out of the cell gives the press back
// to the view. Returning true swallows an event, false lets the view have it.
bool LCocoaListViewCells::eventFilter(QObject* watched, QEvent* event) {
  // Only mouse events of the viewport (it also sees events while the view is
  // being destroyed).
  QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) return false;
  // The press sent again below passes through this same filter. Without the flag it would be taken
  // for a new press on the button and never reach the view.
  if (watched != viewport || bForwardingPress) return false;
  auto* mouse = static_cast<QMouseEvent*>(event);
  QPoint at = mouse->position().toPoint();
  QModelIndex index = listView->indexAt(at);

  if (pressedButton.isValid()) {
    QRect bounds = listView->visualRect(pressedButton);
    if (type == QEvent::MouseMove) {
      if (bounds.contains(at)) return true;
      // Dragged out of the button: the press goes to the list, so a drag or
      // a selection of rows can start, and no action is sent.
      pressedButton = QPersistentModelIndex();
      // The tracking is cleared and the press moved to a local before it is sent, since sendEvent
      // delivers it at once. The view thus sees the press first and then, by the false returned,
      // the current move.
      std::unique_ptr<QMouseEvent> press = std::move(pressEvent);
      bForwardingPress = true;
      if (press) QCoreApplication::sendEvent(viewport, press.get());
      bForwardingPress = false;
      return false;
    }
    if (type == QEvent::MouseButtonRelease) {
      // The action goes out wherever the pointer is now.
      QPersistentModelIndex cell = pressedButton;
      pressedButton = QPersistentModelIndex();
      pressEvent.reset();
      handleCellClick(cell);
      return true;
    }
  }

  // A move event reports no button here, even with one held down, so moves outside a tracked press
  // end at this line.
  if (mouse->button() != Qt::LeftButton) return false;
  int kind = kindOf(index);
  bool extending = mouse->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier);
  if (kind == kListCellButton && type == QEvent::MouseButtonPress) {
    // With Shift or Command the list extends its selection instead.
    if (extending) return false;
    pressedButton = index;
    // The event lives only while it is delivered, so a clone is kept for handing on later.
    pressEvent.reset(static_cast<QMouseEvent*>(mouse->clone()));
    return true;
  }
  // These cells open on the release, and the view still gets both press and release, so the row is
  // selected as in a text cell.
  if (kind == kListCellPullDown && type == QEvent::MouseButtonRelease && !extending) openPullDown(index);
  if (kind == kListCellComboBox && type == QEvent::MouseButtonRelease && !extending) openComboBox(index);
  return false;
}

// ---- Services ------------------------------------------------------------------

void ListSetExtColumns(LNativeView list, LListViewExtColumnHandler* handler, const LVExtCol* columns) {
  if (LCocoaListViewImpl* view = AsListView(list)) LCocoaListViewCells::of(view)->setExtColumns(handler, columns);
}

void ListSetDropDownColumns(LNativeView list, LListViewDropDownHandler* handler, const LVDropDownCol* columns) {
  if (LCocoaListViewImpl* view = AsListView(list)) LCocoaListViewCells::of(view)->setDropDownColumns(handler, columns);
}

// Meant to be called from within OnDropDownOpen, while a menu or combo box is recorded as open.
// The first list that has this handler and something open gets the item.
bool ListAddOpenedPullDownItem(LListViewDropDownHandler* handler, const char* text) {
  for (LCocoaListViewCells* cells : LCocoaListViewCells::all()) {
    if (cells->pDropDownHandler == handler && cells->_openedPDL) {
      cells->_openedPDL->addAction(MenuItemText(QString::fromUtf8(text)));
      return true;
    }
    // A combo box's list is filled the same way while it pops up.
    if (handler && cells->pExtColumnsHandler == handler && cells->_openedComboBox) {
      cells->_openedComboBox->addItem(QString::fromUtf8(text));
      return true;
    }
  }
  return false;
}

// The cell states do not own their handlers, so this has to be called before a handler is
// destroyed. The loop does not stop at the first match, because one handler can serve several
// lists. A menu still on screen stays there, but a choice in it is no longer reported.
void ListForgetColumnHandler(LListViewDropDownHandler* handler) {
  for (LCocoaListViewCells* cells : LCocoaListViewCells::all()) {
    if (cells->pDropDownHandler == handler) {
      cells->pDropDownHandler = nullptr;
      cells->_openedPDL = nullptr;
    }
    if (cells->pExtColumnsHandler == handler) {
      cells->pExtColumnsHandler = nullptr;
      cells->_openedComboBox = nullptr;
    }
  }
}

void ListShowExtControl(LNativeView list, int row, int dataColumn, bool click) {
  if (LCocoaListViewImpl* view = AsListView(list))
    if (LCocoaListViewCells* cells = LCocoaListViewCells::of(view)) cells->showExtControl(row, dataColumn, click);
}
