// Combo boxes over an editable QComboBox whose list reads the manager's rows
// through a small item model (the data source). The program's own selections
// set selectingItem, so only the user's picks send the selection-change
// command.
#include "toolkit/cocoa/LCocoaComboBoxImpl.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpressionValidator>

#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaFormatters.h"
#include "toolkit/cocoa/LCocoaString.h"
#include "toolkit/cocoa/LCocoaView.h"
#include "toolkit/cocoa/LCocoaViewCommands.h"
#include "toolkit/cocoa/LCocoaWindowLink.h"
#include "toolkit/views/LGuiImage.h"

// A row counts as a separator when its text equals this string exactly; rows carry no flag of
// their own. Any code that adds rows with this text must keep nSeparators in step.
const char* const kComboSeparatorText = "------------------------------";

// The rows as the drop-down list reads them.
class LCocoaComboBoxManager::DataSource : public QAbstractListModel {
 public:
  // The parent is the combo box rather than the manager, so the model outlives the manager; that
  // is why every method tests owner first.
  DataSource(LCocoaComboBoxManager* manager, QObject* parent) : QAbstractListModel(parent), owner(manager) {}

  int rowCount(const QModelIndex& parent) const override {
    // The list is flat: a valid parent means the view asks for children of a row, and no row has
    // any.
    return parent.isValid() || !owner ? 0 : owner->numberOfItemsInComboBox();
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!owner) return {};
    // rowAt answers null for a row outside the list, so an invalid index (row -1) yields an empty
    // value.
    const LCocoaComboBoxItemModel* row = owner->rowAt(index.row());
    if (!row) return {};
    switch (role) {
      case Qt::DisplayRole:
      case Qt::EditRole:
        return row->text;
      case Qt::DecorationRole:
        if (auto* extended = dynamic_cast<const LCocoaComboBoxExtendedItemModel*>(row))
          if (!extended->image.isNull()) return extended->image;
        return {};
      case Qt::AccessibleDescriptionRole:
        // The list draws the separator row as a line.
        if (owner->isSeparatorRow(index.row())) return QStringLiteral("separator");
        return {};
      default:
        return {};
    }
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    // Without flags the separator can be neither highlighted nor picked, so it never reaches
    // tableViewSelectionDidChange as a user's choice.
    if (!owner || owner->isSeparatorRow(index.row())) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  }
  // The rows changed: the list reads them again.
  void reload() {
    // A reset makes the combo box drop its current index and field text. Code that wants to keep
    // them goes through the manager's reloadData.
    beginResetModel();
    endResetModel();
  }

  LCocoaComboBoxManager* owner;  // null once the manager is gone
};

LCocoaComboBoxImpl::LCocoaComboBoxImpl(const QRect& frame, LWindow* window) : QComboBox(nullptr), pWindow(window) {
  setGeometry(frame);
  // The base method creates the line edit, so it must run before the first use of lineEdit(). The
  // class's own setEditable only switches an existing line edit to read-only and back.
  QComboBox::setEditable(true);
  // Qt must not add typed texts itself, because the rows belong to the manager; handleEndEditing
  // adds them.
  setInsertPolicy(QComboBox::NoInsert);
  // Texts are checked by the manager; Return must not pick a row by itself.
  setDuplicatesEnabled(true);
  setFont(QApplication::font());
  setFocusPolicy(Qt::StrongFocus);
  // Every row is one line of text: the list lays out tens of thousands of
  // rows (payees) without measuring each one.
  if (auto* list = qobject_cast<QListView*>(view())) list->setUniformItemSizes(true);
  // One less than kShortTextSize leaves room for the terminating zero in the buffers that
  // getCurrentText and getItemText fill.
  lineEdit()->setValidator(new LUtf8LengthValidator(kShortTextSize - 1, this));
  // textEdited fires for the user's edits only, so setStringValue and setCurrentText send no
  // text-changed command.
  connect(lineEdit(), &QLineEdit::textEdited, this, [this] { textDidChange(); });
  connect(lineEdit(), &QLineEdit::returnPressed, this, [this] { textDidEndEditing(); });
  // activated fires for the user's picks, not for setCurrentIndex, and also when the picked row
  // was already the current one.
  connect(this, &QComboBox::activated, this, [this](int row) { cellImpl.tableViewSelectionDidChange(row); });
  DetachOnWindowDestroy(this, window, [this] { pWindow = nullptr; });
}

// The manager's destructor still writes to the data source, a child of this widget. It must
// therefore go here, before the QObject base class deletes the children.
LCocoaComboBoxImpl::~LCocoaComboBoxImpl() { delete _manager; }

bool LCocoaComboBoxImpl::isEditable() const { return lineEdit() && !lineEdit()->isReadOnly(); }

void LCocoaComboBoxImpl::setEditable(bool editable) { lineEdit()->setReadOnly(!editable); }

void LCocoaComboBoxImpl::applyAlignment(Qt::Alignment alignment) {
  lineEdit()->setAlignment(alignment | Qt::AlignVCenter);
}

void LCocoaComboBoxImpl::setManager(LCocoaComboBoxManager* manager) {
  // Setting the same manager again must do nothing, or the delete below would destroy the one
  // being kept.
  if (_manager == manager) return;
  delete _manager;
  _manager = manager;
}

void LCocoaComboBoxImpl::setIsNumeric(bool flag) {
  bNumeric = flag;
  // Unfinished numbers have to pass while they are typed: "", "-", "12," and "-12.5" match, while
  // "1.2.3" and "12a" do not.
  static const QRegularExpression kNumber(QStringLiteral("-?[0-9]*[.,]?[0-9]*"));
  lineEdit()->setValidator(flag ? static_cast<QValidator*>(new QRegularExpressionValidator(kNumber, this))
                                : new LUtf8LengthValidator(kShortTextSize - 1, this));
}

void LCocoaComboBoxImpl::setPrompt(const QString& prompt) {
  _prompt = prompt;
  QPalette colours = lineEdit()->palette();
  colours.setColor(QPalette::PlaceholderText, QColor(Qt::lightGray));
  lineEdit()->setPalette(colours);
  lineEdit()->setPlaceholderText(prompt);
}

void LCocoaComboBoxImpl::pasteTextOverSelection(const char* text) {
  QString inserted = MakeNSString(text);
  QLineEdit* editor = lineEdit();
  // The start is read before the insertion, which removes the selection and moves the cursor. With
  // "cd" selected in "abcdef", pasting "XY" starts at 2, gives "abXYef" and leaves "XY" selected.
  int start = editor->hasSelectedText() ? editor->selectionStart() : editor->cursorPosition();
  editor->insert(inserted);
  editor->setSelection(start, static_cast<int>(inserted.size()));
}

void LCocoaComboBoxImpl::selectTextFromIndex(int first, int last) {
  QWidget* previous = window()->focusWidget();
  // The line edit hands its focus to the combo box, so the combo box is the widget to compare
  // with. If another widget has the focus, it is borrowed for the selection and then given back.
  bool borrowed = previous != this;
  if (borrowed) setFocus(Qt::OtherFocusReason);
  // Qt takes a start and a length: first 2 and last 4 select 3 characters.
  lineEdit()->setSelection(first, last - first + 1);
  if (borrowed && previous) previous->setFocus(Qt::OtherFocusReason);
}

void LCocoaComboBoxImpl::becomeFirstResponder() {
  LWindowSpecific::sendCommandWithKey(this, &kFocusCommandKey, pWindow);
}

// Runs both on Return and when the focus leaves, so one text can arrive twice; the second time
// addItem finds its row and adds nothing. The kill-focus command goes out before the typed text
// becomes a row. Without a window the command is dropped but the row is still added.
void LCocoaComboBoxImpl::textDidEndEditing() {
  if (pWindow && !(_manager && _manager->isPopupMenuOpen()))
    LWindowSpecific::sendCommandWithKey(this, &kKillFocusCommandKey, pWindow);
  if (_manager) _manager->handleEndEditing();
}

void LCocoaComboBoxImpl::textDidChange() {
  if (pWindow) {
    pWindow->HideBubbleTip(&pWindow->bubbleTip);
    LWindowSpecific::sendCommandWithKey(this, &kTextChangedCommandKey, pWindow);
  }
  update();
}

void LCocoaComboBoxImplCell::tableViewSelectionDidChange(int row) {
  LCocoaComboBoxManager* manager = pControl->manager();
  // The selectingItem test comes before anything is changed, so a selection in progress is not
  // disturbed.
  if (row < 0 || !manager || manager->selectingItem()) return;
  // Text and selection are set before the command goes out, so its receiver reads the new choice.
  // selectNativeItemAtIndex raises selectingItem only for its own duration; it is down again when
  // comboBoxSelectionDidChange tests it.
  manager->setCurrentText(manager->objectValueForItemAtIndex(row));
  manager->selectNativeItemAtIndex(row);
  manager->comboBoxSelectionDidChange();
}

void LCocoaComboBoxImpl::showPopup() {
  // The drop-down command is sent and the open flag set before Qt opens the list. Focus changes
  // caused by the opening then find isPopupMenuOpen() true and send no kill-focus command.
  if (_manager) _manager->comboBoxWillPopUp();
  QComboBox::showPopup();
}

void LCocoaComboBoxImpl::hidePopup() {
  QComboBox::hidePopup();
  // The flag falls only after the base class has closed the list, so editing that ends during the
  // closing still counts as happening with the list open.
  if (_manager) _manager->comboBoxWillDismiss();
}

void LCocoaComboBoxImpl::focusInEvent(QFocusEvent* event) {
  QComboBox::focusInEvent(event);
  // Focus coming back from the list or from another active window continues the same editing,
  // which focusOutEvent did not end, so no second focus command is sent.
  if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason) becomeFirstResponder();
}

void LCocoaComboBoxImpl::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  // The open list and another active window take the focus for a while
  // only; editing goes on.
  if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason) textDidEndEditing();
}

LCocoaComboBoxManager::LCocoaComboBoxManager(LCocoaComboBoxImpl* comboBox, LWindow* window)
    : cmbBox(comboBox), pWindow(window), dataSource(new DataSource(this, comboBox)) {
  // Qt may ask for the row count at once. arrItems is declared before dataSource and is already
  // constructed and empty by now.
  comboBox->setModel(dataSource);
  DetachOnWindowDestroy(this, window, [this] { pWindow = nullptr; });
}

LCocoaComboBoxManager::~LCocoaComboBoxManager() {
  // The owner is cleared before the reset, so the combo box reading the model again finds no rows
  // instead of reaching into a manager being destroyed. The model itself is left to its parent.
  dataSource->owner = nullptr;
  dataSource->reload();
}

QString LCocoaComboBoxManager::objectValueForItemAtIndex(int row) const {
  const LCocoaComboBoxItemModel* item = rowAt(row);
  return item ? item->text : QString();
}

const LCocoaComboBoxItemModel* LCocoaComboBoxManager::rowAt(int row) const {
  if (row < 0 || row >= numberOfItemsInComboBox()) return nullptr;
  return arrItems[static_cast<size_t>(row)].get();
}

bool LCocoaComboBoxManager::isSeparatorRow(int row) const {
  const LCocoaComboBoxItemModel* item = rowAt(row);
  return item && item->text == QLatin1String(kComboSeparatorText);
}

// Index and text are read first because the model reset loses both. The text is put back last,
// since setCurrentIndex overwrites the field with the row's text, and the user may have typed
// something else. A row position beyond the new end becomes -1, no selection.
void LCocoaComboBoxManager::reloadData() {
  int row = cmbBox->currentIndex();
  QString text = cmbBox->currentText();
  bool selecting = _selectingItem;
  _selectingItem = true;
  dataSource->reload();
  cmbBox->setCurrentIndex(row < numberOfItemsInComboBox() ? row : -1);
  cmbBox->setEditText(text);
  // The earlier value is restored, not false, so a caller that raised the flag around several
  // calls keeps it raised.
  _selectingItem = selecting;
}

int LCocoaComboBoxManager::appendRow(std::unique_ptr<LCocoaComboBoxItemModel> item) {
  arrItems.push_back(std::move(item));
  reloadData();
  return numberOfItemsInComboBox() - 1;
}

int LCocoaComboBoxManager::addItem(const char* text) {
  // An extended combo box takes the longer way, so that makeRow builds the row type that can hold
  // pictures.
  if (cmbBox->isExtended()) return addItemWithData(text, 0);
  int existing = getItemWithText(text);
  if (existing >= 0) return existing;
  auto item = std::make_unique<LCocoaComboBoxItemModel>();
  item->text = MakeNSString(text);
  return appendRow(std::move(item));
}

int LCocoaComboBoxManager::addItemWithData(const char* text, uint64_t data) {
  return addItemWithImages(text, data, 0, 0);
}

int LCocoaComboBoxManager::addItemWithImages(const char* text, uint64_t data, int image, int selectedImage) {
  // A row with the text stands for this record too when it holds the same
  // data or none are given.
  int existing = getItemWithText(text);
  // The comparison is with the first row of that text. If "Smith" stands with data 5, adding
  // "Smith" with 0 or 5 answers that row, while adding it with 7 appends a second "Smith".
  if (existing >= 0 && (data == 0 || rowAt(existing)->data == data)) return existing;
  std::unique_ptr<LCocoaComboBoxItemModel> item = makeRow(text, data, image, selectedImage);
  return item ? appendRow(std::move(item)) : -1;
}

// A hash of texts replaces the search through all rows that getItemWithText would make for each
// record. Null data means 0 for every record, and a null text is taken as empty.
void LCocoaComboBoxManager::addItemsWithData(const char* const* texts, const uint64_t* data, size_t count) {
  if (!texts || count == 0) return;
  // The first row of each text, as getItemWithText finds it.
  QHash<QString, int> firstRow;
  firstRow.reserve(static_cast<qsizetype>(arrItems.size() + count));
  for (int row = 0; row < numberOfItemsInComboBox(); ++row)
    firstRow.insert(arrItems[static_cast<size_t>(row)]->text, row);
  arrItems.reserve(arrItems.size() + count);
  for (size_t i = 0; i < count; ++i) {
    const uint64_t value = data ? data[i] : 0;
    // makeRow answers null only when a picture is asked for; with image 0 the result can be used
    // unchecked.
    std::unique_ptr<LCocoaComboBoxItemModel> item = makeRow(texts[i] ? texts[i] : "", value, 0, 0);
    auto found = firstRow.constFind(item->text);
    // For new records "Smith" with 5, 7 and 0, the first is added, the second gets its own row
    // because 7 differs from 5, and the third is skipped.
    if (found != firstRow.constEnd() && (value == 0 || arrItems[static_cast<size_t>(*found)]->data == value)) continue;
    // These rows bypass addSeparator, so a separator among them has to be counted here.
    if (item->text == QLatin1String(kComboSeparatorText)) ++nSeparators;
    // This runs before push_back, so the present row count is the position the new row will get. A
    // text already in the hash keeps its entry.
    if (found == firstRow.constEnd()) firstRow.insert(item->text, numberOfItemsInComboBox());
    arrItems.push_back(std::move(item));
  }
  reloadData();
}

std::unique_ptr<LCocoaComboBoxItemModel> LCocoaComboBoxManager::makeRow(const char* text, uint64_t data, int image,
                                                                        int selectedImage) {
  if (image > 0 && !cmbBox->isExtended()) return nullptr;
  std::unique_ptr<LCocoaComboBoxItemModel> item;
  if (cmbBox->isExtended()) {
    auto extended = std::make_unique<LCocoaComboBoxExtendedItemModel>();
    setImageForItem(extended.get(), image, selectedImage);
    item = std::move(extended);
  } else {
    item = std::make_unique<LCocoaComboBoxItemModel>();
  }
  item->text = MakeNSString(text);
  item->data = data;
  return item;
}

int LCocoaComboBoxManager::insertItem(const char* text, int row) {
  // The duplicate check comes first, so a known text answers its present row whatever position was
  // asked for, even a negative one.
  int existing = getItemWithText(text);
  if (existing >= 0) return existing;
  if (row < 0) return -1;
  if (row >= numberOfItemsInComboBox()) return addItem(text);
  auto item = std::make_unique<LCocoaComboBoxItemModel>();
  item->text = MakeNSString(text);
  arrItems.insert(arrItems.begin() + row, std::move(item));
  reloadAndSelectItem(row);
  return row;
}

void LCocoaComboBoxManager::addSeparator() {
  int rows = numberOfItemsInComboBox();
  addItem(kComboSeparatorText);
  // addItem adds nothing when a separator already exists, so only a grown row count raises
  // nSeparators.
  if (numberOfItemsInComboBox() > rows) ++nSeparators;
}

void LCocoaComboBoxManager::setImageForItem(LCocoaComboBoxExtendedItemModel* item, int image, int selectedImage) {
  // The pictures are copied into the row when it is made, so the image list must be set before the
  // rows are added; without one they stay null and the list shows none.
  if (!pImageList || !item) return;
  if (LNativeImage picture = pImageList->GetImage(static_cast<uint64_t>(image))) item->image = *picture;
  if (LNativeImage picture = pImageList->GetImage(static_cast<uint64_t>(selectedImage))) item->imageSelected = *picture;
}

// With rows A, separator, B, C, item 1 is row 2: A uses up index 0, the separator is passed over
// and B matches.
int LCocoaComboBoxManager::rowOfItem(int index) const {
  if (index < 0) return -1;
  // Without separators rows and items are numbered alike.
  if (nSeparators == 0) return index < numberOfItemsInComboBox() ? index : -1;
  int items = 0;
  for (int row = 0; row < numberOfItemsInComboBox(); ++row) {
    if (isSeparatorRow(row)) continue;
    if (items++ == index) return row;
  }
  return -1;
}

void LCocoaComboBoxManager::deleteItemAtIndex(int index) {
  int row = rowOfItem(index);
  if (row < 0) return;
  // Separators have no item index, so the erased row is an item and nSeparators stays as it is.
  arrItems.erase(arrItems.begin() + row);
  reloadData();
}

void LCocoaComboBoxManager::deleteAllItems() {
  arrItems.clear();
  nSeparators = 0;
  // The selection is gone with the rows, but reloadData puts the field's text back.
  reloadData();
}

// The reverse of rowOfItem, counting the items before the row: with rows A, separator, B, row 2 is
// item 1 and row 1 answers -1.
int LCocoaComboBoxManager::itemOfRow(int row) const {
  if (row < 0 || row >= numberOfItemsInComboBox() || isSeparatorRow(row)) return -1;
  if (nSeparators == 0) return row;
  int index = 0;
  for (int r = 0; r < row; ++r)
    if (!isSeparatorRow(r)) ++index;
  return index;
}

// Separators are passed over because their data is normally 0 and would otherwise match a search
// for 0.
int LCocoaComboBoxManager::findItemWithData(uint64_t data) const {
  for (int row = 0; row < numberOfItemsInComboBox(); ++row)
    if (!isSeparatorRow(row) && arrItems[static_cast<size_t>(row)]->data == data) return itemOfRow(row);
  return -1;
}

int LCocoaComboBoxManager::findItemWithText(const char* text) const {
  if (!text) return -1;
  QString wanted = MakeNSString(text);
  for (int row = 0; row < numberOfItemsInComboBox(); ++row)
    if (!isSeparatorRow(row) && arrItems[static_cast<size_t>(row)]->text == wanted) return itemOfRow(row);
  return -1;
}

int LCocoaComboBoxManager::getItemCount() const {
  if (arrItems.empty()) return 0;
  return numberOfItemsInComboBox() - static_cast<int>(nSeparators);
}

// Unlike findItemWithText, this answers a row position and can find the separator; do not pass its
// result to methods that take an item index.
int LCocoaComboBoxManager::getItemWithText(const char* text) const {
  if (!text) return -1;
  QString wanted = MakeNSString(text);
  for (int row = 0; row < numberOfItemsInComboBox(); ++row)
    if (arrItems[static_cast<size_t>(row)]->text == wanted) return row;
  return -1;
}

void LCocoaComboBoxManager::getItemText(char buffer[kShortTextSize], int index, bool skipSeparators) const {
  if (!buffer) return;
  // Emptied first, so an index without a row leaves an empty string.
  buffer[0] = '\0';
  const LCocoaComboBoxItemModel* item = rowAt(skipSeparators ? rowOfItem(index) : index);
  if (item) CopyNSStringToBuffer(item->text, buffer, kShortTextSize);
}

void LCocoaComboBoxManager::setItemData(uint64_t data, int index) {
  int row = rowOfItem(index);
  // No reload is needed, since the list never reads a row's data value.
  if (row >= 0) arrItems[static_cast<size_t>(row)]->data = data;
}

uint64_t LCocoaComboBoxManager::getItemDataAtIndex(int index) const {
  const LCocoaComboBoxItemModel* item = rowAt(rowOfItem(index));
  // 0 stands both for a missing item and for an item whose data is 0.
  return item ? item->data : 0;
}

void LCocoaComboBoxManager::getCurrentText(char buffer[kShortTextSize]) const {
  if (!buffer) return;
  CopyNSStringToBuffer(cmbBox->currentText(), buffer, kShortTextSize);
}

void LCocoaComboBoxManager::setCurrentText(const char* text) { setCurrentText(MakeNSString(text)); }

void LCocoaComboBoxManager::setCurrentText(const QString& text) { cmbBox->setEditText(text); }

void LCocoaComboBoxManager::selectItemAtIndex(int index) {
  int row = rowOfItem(index);
  if (row < 0) return;
  selectNativeItemAtIndex(row);
  setCurrentText(arrItems[static_cast<size_t>(row)]->text);
  reloadData();
}

void LCocoaComboBoxManager::selectItemWithText(const char* text) {
  int row = getItemWithText(text);
  if (row < 0) return;
  selectNativeItemAtIndex(row);
  setCurrentText(arrItems[static_cast<size_t>(row)]->text);
}

void LCocoaComboBoxManager::selectNativeItemAtIndex(int row) {
  bool selecting = _selectingItem;
  // The flag marks the index change as the program's own; restoring the earlier value lets such
  // calls nest.
  _selectingItem = true;
  cmbBox->setCurrentIndex(row);
  _selectingItem = selecting;
}

void LCocoaComboBoxManager::reloadAndSelectItem(int row) {
  reloadData();
  // A selection that survived the reload is kept; the given row is chosen only when nothing is
  // selected.
  if (cmbBox->currentIndex() < 0) {
    selectNativeItemAtIndex(row);
    setCurrentText(objectValueForItemAtIndex(row));
  }
}

int LCocoaComboBoxManager::getSelecteditem() const { return itemOfRow(cmbBox->currentIndex()); }

void LCocoaComboBoxManager::comboBoxWillPopUp() {
  LWindowSpecific::sendCommand(cmbBox, _dropdownCommand, pWindow);
  bPopupMenuOpen = true;
}

void LCocoaComboBoxManager::comboBoxWillDismiss() { bPopupMenuOpen = false; }

void LCocoaComboBoxManager::comboBoxSelectionDidChange() {
  if (!_selectingItem) LWindowSpecific::sendCommand(cmbBox, _selectionChangeCommand, pWindow);
}

void LCocoaComboBoxManager::handleEndEditing() {
  // The bytes are held in a named variable so that the pointer given to addItem stays valid during
  // the call. An empty field adds no row.
  QByteArray text = cmbBox->currentText().toUtf8();
  if (!text.isEmpty()) addItem(text.constData());
}
