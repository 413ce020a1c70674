// Pull-down lists over a push button with a menu of actions: the menu's
// first action is the hidden title item (tag -1); every text item carries
// its item index as its tag and its data in the associated data. Only the
// selected item is checkable, so the menu marks it and draws no empty check
// boxes beside the others.
#include "toolkit/cocoa/LCocoaPullDownListImpl.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QRawFont>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

#include "toolkit/LKey.h"
#include "toolkit/cocoa/LAssociatedData.h"
#include "toolkit/cocoa/LCocoaScrollingMenu.h"
#include "toolkit/cocoa/LCocoaString.h"
#include "toolkit/cocoa/LCocoaView.h"
#include "toolkit/cocoa/LCocoaViewCommands.h"
#include "toolkit/cocoa/LCocoaWindowLink.h"
#include "toolkit/views/LGuiImage.h"

namespace {

// Keeps a menu of actions as a numbered list behind a push button. An action's tag is its index,
// so inserting and deleting renumber the actions that follow, while the selection is held as a
// pointer to an action and does not shift with the numbers. A choice in the menu arrives at
// handleSelection, which moves the check mark, repaints and then sends the command to the window;
// selectAtIndex changes the selection without a command. Painting takes its text from the selected
// action each time, cut to the room the button leaves for it.
constexpr int kTitleItemTag = -1;
// Separators take no part in the numbering.
constexpr int kSeparatorTag = -2;

// An action whose data was never set reads as tag 0, the same as the first item; addItem relies on
// lookups taking the earliest match until its new action has a tag.
int TagOf(const QAction* item) { return item->data().toInt(); }
void SetTag(QAction* item, int tag) { item->setData(tag); }
bool IsTextItem(const QAction* item) { return !item->isSeparator() && TagOf(item) != kTitleItemTag; }

}  // namespace

LCocoaPullDownListMenuDelegate::LCocoaPullDownListMenuDelegate(LCocoaPullDownListImpl* list, LWindow* window)
    : pdl(list), pWindow(window) {
  DetachOnWindowDestroy(this, window, [this] { pWindow = nullptr; });
}

void LCocoaPullDownListMenuDelegate::menuWillOpen() {
  selectedItem = pdl->selectedAction();
  LWindowSpecific::sendCommandWithKey(pdl, &kMenuOpenCommandKey, pWindow);
  bMenuOpen = true;
}

void LCocoaPullDownListMenuDelegate::menuDidClose() {
  bMenuOpen = false;
  if (pdl->selectedAction() != selectedItem) {
    pdl->markSelectedItem();
    selectedItem = nullptr;
  }
  LWindowSpecific::sendCommandWithKey(pdl, &kMenuCloseCommandKey, pWindow);
}

LCocoaPullDownListTypeAhead::LCocoaPullDownListTypeAhead(QMenu* menu) : QObject(menu), pMenu(menu) {
  menu->installEventFilter(this);
}

bool LCocoaPullDownListTypeAhead::eventFilter(QObject* watched, QEvent* event) {
  if (watched != pMenu || event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  const QString text = key->text();
  if (text.isEmpty() || !text.at(0).isPrint() ||
      (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
    return false;
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  // A pause longer than Qt's keyboard input interval ends the old prefix, so this key starts a new
  // one.
  if (now - nLastTypedMs > QApplication::keyboardInputInterval()) strTyped.clear();
  nLastTypedMs = now;
  // A space alone chooses, as the menu's own key.
  if (strTyped.isEmpty() && text.trimmed().isEmpty()) return false;
  strTyped += text;
  const QList<QAction*> items = pMenu->actions();
  auto matching = [&](const QString& prefix, qsizetype from) -> QAction* {
    for (qsizetype i = 0; i < items.size(); ++i) {
      // Goes once round the menu from the given position: with 5 entries and from 3 it tries 3, 4,
      // 0, 1, 2. An empty menu never gets as far as the remainder by zero.
      QAction* item = items.at((from + i) % items.size());
      if (item->isVisible() && item->isEnabled() && IsTextItem(item) &&
          item->text().remove(QLatin1Char('&')).startsWith(prefix, Qt::CaseInsensitive))
        return item;
    }
    return nullptr;
  };
  QAction* found = matching(strTyped, 0);
  if (!found) {
    // The same letter again goes on to the next item that begins with it.
    const qsizetype current = items.indexOf(pMenu->activeAction());
    strTyped = text;
    // With Apple at position 1 and Avocado at 2, a first "a" highlights Apple; a second makes
    // "aa", which matches nothing, so "a" is sought again from position 2 and finds Avocado.
    // Without an active action, current is -1 and the search starts at 0.
    found = matching(strTyped, current + 1);
  }
  if (found) pMenu->setActiveAction(found);
  // Taken even when nothing matched, so the menu does not also act on the letter as one of its own
  // keys.
  return true;
}

LCocoaPullDownListImpl::LCocoaPullDownListImpl(const QRect& frame, LWindow* window)
    : QPushButton(nullptr), pWindow(window), pMenu(new QMenu(this)) {
  setGeometry(frame);
  setMenu(pMenu);
  UseOneScrollingColumn(pMenu);
  new LCocoaPullDownListTypeAhead(pMenu);
  setStyleSheet(QStringLiteral("text-align: left; padding-left: 8px; padding-right: 20px;"));
  DetachOnWindowDestroy(this, window, [this] { pWindow = nullptr; });
}

LCocoaPullDownListImpl::~LCocoaPullDownListImpl() = default;

void LCocoaPullDownListImpl::setID(int id) {
  SetViewTag(this, id);
  // Connected on the first call only; a second connection would run handleSelection, and so send
  // the command, twice for one choice.
  if (!bActionSet) connect(pMenu, &QMenu::triggered, this, [this](QAction* item) { handleSelection(item); });
  bActionSet = true;
}

void LCocoaPullDownListImpl::setMenuDelegate(LCocoaPullDownListMenuDelegate* delegate) {
  if (_menuDelegate && _menuDelegate != delegate) delete _menuDelegate.data();
  _menuDelegate = delegate;
  if (!delegate) return;
  delegate->setParent(this);
  connect(pMenu, &QMenu::aboutToShow, delegate, [delegate] { delegate->menuWillOpen(); });
  connect(pMenu, &QMenu::aboutToHide, delegate, [delegate] { delegate->menuDidClose(); });
}

void LCocoaPullDownListImpl::addTitleItemIfEmpty() {
  if (!pMenu->actions().isEmpty()) return;
  QAction* item = pMenu->addAction(QString());
  SetTag(item, kTitleItemTag);
  item->setVisible(false);
  LAssociatedData::setData(0, item);
}

int LCocoaPullDownListImpl::addItem(const char* text) {
  if (!text || !*text) return -1;
  addTitleItemIfEmpty();
  int remembered = getSelectedItem();
  // Appended as its own entry, so that several items may have one title.
  QAction* item = new QAction(MenuItemText(MakeNSString(text)), pMenu);
  pMenu->addAction(item);
  if (remembered >= 0) selectAtIndex(remembered);
  int index = getItemCount() - 1;
  SetTag(item, index);
  LAssociatedData::setData(0, item);
  return index;
}

int LCocoaPullDownListImpl::addItemWithData(const char* text, uint64_t data) {
  int index = addItem(text);
  if (index < 0) return -1;
  QAction* item = itemWithTag(index);
  if (!item) return -1;
  LAssociatedData::setData(data, item);
  return index;
}

int LCocoaPullDownListImpl::insertItem(const char* text, int index) {
  int position = positionOfIndex(index);
  // An index that names no item, such as the current count, appends instead, so the index returned
  // can differ from the one asked for.
  if (position < 0) return addItem(text);
  if (!text || !*text) return -1;
  QAction* before = pMenu->actions().at(position);
  QAction* item = new QAction(MenuItemText(MakeNSString(text)), pMenu);
  pMenu->insertAction(before, item);
  // The new item itself takes the index (another item with the same title
  // keeps its own); the items after it move up by one. The selection is an
  // item, so it stays on the same entry.
  const QList<QAction*> items = pMenu->actions();
  // Inserting at 1 among items 0, 1 and 2 turns the old 1 and 2 into 2 and 3 before the new action
  // takes 1.
  for (int i = position + 1; i < items.size(); ++i)
    if (IsTextItem(items.at(i))) SetTag(items.at(i), TagOf(items.at(i)) + 1);
  SetTag(item, index);
  LAssociatedData::setData(0, item);
  return index;
}

void LCocoaPullDownListImpl::addItemSeparator() {
  QAction* separator = pMenu->addSeparator();
  SetTag(separator, kSeparatorTag);
}

void LCocoaPullDownListImpl::insertItemSeparatorAtIndex(int index) {
  int position = positionOfIndex(index);
  if (position <= 0) return;
  QPointer<QAction> previous = selected;
  const QList<QAction*> items = pMenu->actions();
  QAction* separator = new QAction(pMenu);
  separator->setSeparator(true);
  SetTag(separator, kSeparatorTag);
  if (position + 1 < items.size())
    pMenu->insertAction(items.at(position + 1), separator);
  else
    pMenu->addAction(separator);
  if (selected != previous && previous) selectAtIndex(TagOf(previous));
}

void LCocoaPullDownListImpl::clearSeparators() {
  const QList<QAction*> items = pMenu->actions();
  for (int i = static_cast<int>(items.size()) - 1; i >= 0; --i)
    if (items.at(i)->isSeparator()) {
      pMenu->removeAction(items.at(i));
      delete items.at(i);
    }
}

void LCocoaPullDownListImpl::deleteItemAtIndex(int index) {
  int position = positionOfIndex(index);
  if (position <= 0) return;
  // Read before the delete, as the QPointer turns null when the selected action itself goes.
  int remembered = getSelectedItem();
  QAction* item = pMenu->actions().at(position);
  pMenu->removeAction(item);
  delete item;
  if (pMenu->actions().size() < 2) return;
  // Before the tags move down: the remembered tag still names its item.
  if (index != remembered) selectAtIndex(remembered);
  // Still null when the selected item was the one deleted or nothing was selected. Deleting the
  // selected item 2 selects item 1, whose tag lies below the deleted one and does not change.
  if (!selected) selectAtIndex(index - 1 < 0 ? 0 : index - 1);
  const QList<QAction*> items = pMenu->actions();
  // After the removal the same position holds the entry that followed: deleting item 1 of 0 to 3
  // starts at the old 2, and 2 and 3 become 1 and 2.
  for (int i = position; i < items.size(); ++i)
    if (IsTextItem(items.at(i))) SetTag(items.at(i), TagOf(items.at(i)) - 1);
}

void LCocoaPullDownListImpl::deleteAllItems() {
  const QList<QAction*> items = pMenu->actions();
  for (QAction* item : items) {
    pMenu->removeAction(item);
    delete item;
  }
  selected = nullptr;
  updateTitle();
}

// Turns an item index into a place among all menu entries: with the title item, A, a separator and
// B, index 1 is B at position 3. Inserting and deleting need the place, since separators shift it
// away from index plus one.
int LCocoaPullDownListImpl::positionOfIndex(int index) const {
  if (index < 0) return -1;
  const QList<QAction*> items = pMenu->actions();
  for (int i = 1; i < items.size(); ++i)
    if (IsTextItem(items.at(i)) && TagOf(items.at(i)) == index) return i;
  return -1;
}

QAction* LCocoaPullDownListImpl::itemWithTag(int tag) const {
  if (tag < 0) return nullptr;
  for (QAction* item : pMenu->actions())
    if (IsTextItem(item) && TagOf(item) == tag) return item;
  return nullptr;
}

int LCocoaPullDownListImpl::findItem(const char* text) const {
  if (!text) return -1;
  QString title = MakeNSString(text);
  for (QAction* item : pMenu->actions())
    if (IsTextItem(item) && MenuItemTitle(item->text()) == title) return TagOf(item);
  return -1;
}

// Items added without data hold 0, so a search for 0 can find the first of those.
int LCocoaPullDownListImpl::findItemWithData(uint64_t data) const {
  for (QAction* item : pMenu->actions())
    if (IsTextItem(item) && LAssociatedData::getDataForObject(item) == data) return TagOf(item);
  return -1;
}

void LCocoaPullDownListImpl::setItemData(uint64_t data, int index) {
  if (QAction* item = itemWithTag(index)) LAssociatedData::setData(data, item);
}

uint64_t LCocoaPullDownListImpl::getItemDataAtIndex(int index) const {
  QAction* item = itemWithTag(index);
  return item ? LAssociatedData::getDataForObject(item) : 0;
}

void LCocoaPullDownListImpl::setItemKey(const LKey& key, int index) {
  QAction* item = itemWithTag(index);
  if (!item) return;
  QString character = QString(QChar(key.GetCharacter())).toLower();
  // Command is the Control key of this platform, Control its Meta key.
  int modifiers = 0;
  if (key.nKey & kKeyShift) modifiers |= Qt::SHIFT;
  if (key.nKey & kKeyOption) modifiers |= Qt::ALT;
  if (key.nKey & kKeyCommand) modifiers |= Qt::CTRL;
  if (key.nKey & kKeyControl) modifiers |= Qt::META;
  // Shift and Command with the character S give SHIFT, CTRL and the key that Qt parses from "s",
  // so the shortcut is Ctrl+Shift+S.
  item->setShortcut(QKeySequence(modifiers | QKeySequence(character)[0].key()));
}

QString LCocoaPullDownListImpl::getItemTitleAtIndex(int index) const {
  QAction* item = itemWithTag(index);
  return item ? MenuItemTitle(item->text()) : QString();
}

int LCocoaPullDownListImpl::getItemCount() const {
  const QList<QAction*> items = pMenu->actions();
  if (items.size() < 2) return 0;
  int count = 0;
  for (int i = 1; i < items.size(); ++i)
    if (!items.at(i)->isSeparator()) ++count;
  return count;
}

void LCocoaPullDownListImpl::enableItemAtIndex(int index, bool enable) {
  if (QAction* item = itemWithTag(index)) item->setEnabled(enable);
}

bool LCocoaPullDownListImpl::isItemAtIndexEnabled(int index) const {
  QAction* item = itemWithTag(index);
  return item && item->isEnabled();
}

void LCocoaPullDownListImpl::enableAllItems(bool enable) {
  for (QAction* item : pMenu->actions()) item->setEnabled(enable);
}

int LCocoaPullDownListImpl::getSelectedItem() const { return selected ? TagOf(selected) : -1; }

void LCocoaPullDownListImpl::markSelectedItem() {
  for (QAction* item : pMenu->actions()) {
    if (!IsTextItem(item)) continue;
    item->setCheckable(item == selected);
    // Choosing the selected item again makes Qt toggle its check off, so the check is set here
    // even when the selection did not change.
    item->setChecked(item == selected);
  }
}

// Moves the selection from code, with no command to the window. The old item loses its check
// before the new one gets it, and an index that names no item, -1 included, leaves nothing
// selected.
void LCocoaPullDownListImpl::selectAtIndex(int index) {
  if (selected) {
    selected->setChecked(false);
    selected->setCheckable(false);
  }
  selected = itemWithTag(index);
  updateTitle();
  if (selected) {
    selected->setCheckable(true);
    selected->setChecked(true);
  }
}

void LCocoaPullDownListImpl::selectWithTitle(const char* text) {
  int index = findItem(text);
  selectAtIndex(index < 0 ? 0 : index);
}

void LCocoaPullDownListImpl::updateTitle() {
  title = selected ? MenuItemTitle(selected->text()) : QString();
  update();
}

QString LCocoaPullDownListImpl::getSelectedItemTitle() const {
  // The item's whole title: what the button draws may be cut to its width.
  return selected ? MenuItemTitle(selected->text()) : QString();
}

int LCocoaPullDownListImpl::titleRoom() const {
  // The button's contents less its menu arrow: where the title is drawn.
  QStyleOptionButton option;
  initStyleOption(&option);
  int room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
  if (option.features & QStyleOptionButton::HasMenu)
    room -= style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, this);
  return room;
}

// Adds to the widest title the part of the button that is not title room. At a width of 120 with
// 90 of title room, a widest title of 140 gives 140 + 30 + 2 = 172.
int LCocoaPullDownListImpl::idealWidth() const {
  int widest = 0;
  for (QAction* item : pMenu->actions())
    if (IsTextItem(item)) widest = std::max(widest, fontMetrics().horizontalAdvance(MenuItemTitle(item->text())));
  // The room the title gets grows with the button, its chrome stays.
  return widest + (width() - titleRoom()) + 2;
}

QString LCocoaPullDownListImpl::getTruncatedItemTitle() const {
  if (!selected) return QString();
  QString text = MenuItemTitle(selected->text());
  QFontMetricsF metrics(font());
  const double available = titleRoom();
  // Also gives the whole title when the button has no room at all, where no cut could fit.
  if (metrics.horizontalAdvance(text) <= available || available <= 0) return text;
  const QString dots = QStringLiteral("...");
  while (!text.isEmpty() && metrics.horizontalAdvance(text + dots) > available) text.chop(1);
  // The loop drops one character at a time from the end and counts the dots in the width; when no
  // character fits, the dots alone remain.
  return text + dots;
}

void LCocoaPullDownListImpl::handleSelection(QAction* item) {
  if (!item || !IsTextItem(item)) return;
  // Selection, check mark and title are in place before the command goes out, so its receiver
  // already reads the new item through getSelectedItem. The command is sent also when the chosen
  // item was selected before.
  selected = item;
  markSelectedItem();
  updateTitle();
  LWindowSpecific::sendCommand(this, _selectionChangeCommand, pWindow);
}

void LCocoaPullDownListImpl::focusOutEvent(QFocusEvent* event) {
  // The menu takes the focus while it is open; that is no end of focus.
  if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
    LWindowSpecific::sendCommandWithKey(this, &kKillFocusCommandKey, pWindow);
  QPushButton::focusOutEvent(event);
}

void LCocoaPullDownListImpl::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // The class never sets the button's own text, so the title is put into the style option at each
  // paint, already cut to fit.
  option.text = MenuItemText(getTruncatedItemTitle());
  painter.drawControl(QStyle::CE_PushButton, option);
}
