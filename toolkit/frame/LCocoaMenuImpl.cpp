// The menu layer over QMenu, QMenuBar and QAction: building, searching and
// changing menus by command tag, key equivalents of LKey values, and the
// routing of a chosen item to its window.
#include "toolkit/frame/LCocoaMenuImpl.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShortcut>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QVariant>
#include <set>
#include <vector>

#include "foundation/LSystemUtils.h"
#include "toolkit/LDialog.h"
#include "toolkit/LKey.h"
#include "toolkit/LResizable.h"
#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LAssociatedData.h"
#include "toolkit/cocoa/LCocoaKeyEvent.h"
#include "toolkit/cocoa/LCocoaString.h"
#include "toolkit/cocoa/LCocoaToolkitServices.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"
#include "toolkit/cocoa/LMacWindowManager.h"
#include "toolkit/views/LPaintControl.h"

namespace {

QPointer<QWidget>& MainMenuHolder() {
  static QPointer<QWidget> menu;
  return menu;
}

QPointer<QWidget>& HelpMenuHolder() {
  static QPointer<QWidget> menu;
  return menu;
}

const char kCommandProperty[] = "pwCommand";
// Menu -> the content view of the window that owns its items.
const char kAssocMenuOwnerKey = 0;

LWindow* gPopupMenuWindow = nullptr;
LPaintControl* gPopupMenuPaintControl = nullptr;

// The menus this layer created and that still exist: releaseMenu deletes
// only these, so a menu that went with its window is not deleted twice.
std::set<QObject*>& LiveMenus() {
  // Never destroyed: holders released at exit may still ask.
  static auto* menus = new std::set<QObject*>;
  return *menus;
}

// The key equivalent being delivered: the key of the last shortcut
// override (the key-down that is looked up among the shortcuts) and the
// item whose shortcut it matched. Cleared by the next key or mouse press.
struct ShortcutKey {
  QPointer<QAction> item;  // the item the key matched; null when none
  LKey key;                // the key as the toolkit reads it
  bool repeat = false;     // an auto-repeat
  char16_t character = 0;  // the typed character, 0 when none
};

ShortcutKey& CurrentShortcut() {
  static ShortcutKey shortcut;
  return shortcut;
}

// Notes each key-down the shortcuts look at and the item it triggers.
class ShortcutWatcher : public QObject {
 public:
  explicit ShortcutWatcher(QObject* application) : QObject(application) { application->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::ShortcutOverride: {
        auto* key = static_cast<QKeyEvent*>(event);
        pending = {nullptr, GetEventKey(key), key->isAutoRepeat(),
                   key->text().isEmpty() ? u'\0' : key->text().at(0).unicode()};
        bPending = true;
        break;
      }
      case QEvent::Shortcut:
        if (auto* action = qobject_cast<QAction*>(watched); action && bPending) {
          CurrentShortcut() = pending;
          CurrentShortcut().item = action;
        }
        bPending = false;
        break;
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::MouseButtonPress:
        bPending = false;
        CurrentShortcut() = ShortcutKey();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  ShortcutKey pending;    // the last shortcut override's key
  bool bPending = false;  // pending has not been matched or dropped yet
};

void WatchShortcuts() {
  static QPointer<ShortcutWatcher> watcher;
  if (!watcher && QCoreApplication::instance()) watcher = new ShortcutWatcher(QCoreApplication::instance());
}

void TrackMenu(QWidget* menu) {
  WatchShortcuts();
  LiveMenus().insert(menu);
  QObject::connect(menu, &QObject::destroyed, [](QObject* gone) { LiveMenus().erase(gone); });
}

// The title as Qt shows it: cleaned, with the '&' that is left doubled so
// Qt does not take it for a mnemonic.
QString QtTitle(const char* title) {
  char clean[kShortTextSize];
  StripMenuMnemonics(clean, title ? title : "");
  return QString::fromUtf8(clean).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QList<QAction*> Actions(QWidget* menu) { return menu ? menu->actions() : QList<QAction*>(); }

// The title as the user reads it: a mnemonic's '&' dropped, "&&" as "&".
QString PlainTitle(const QString& qtTitle) {
  QString plain;
  plain.reserve(qtTitle.size());
  for (qsizetype i = 0; i < qtTitle.size(); ++i) {
    if (qtTitle[i] == QLatin1Char('&')) {
      if (i + 1 >= qtTitle.size() || qtTitle[i + 1] != QLatin1Char('&')) continue;
      ++i;
    }
    plain += qtTitle[i];
  }
  return plain;
}

void CopyTitle(const QString& qtTitle, char out[kShortTextSize]) {
  StrlcpyUTF8(out, PlainTitle(qtTitle).toUtf8().constData(), kShortTextSize);
}

// Marks a menu whose items get their mnemonics again each time it opens.
const char kMnemonicsProperty[] = "pwMnemonics";

// Gives each shown item of one level of a menu a letter of its own: the
// first letter of a word where it can, else any letter or digit; items for
// which none is left go without.
void AssignLevelMnemonics(QWidget* menu) {
  std::set<QChar> used;
  struct Item {
    QAction* action;
    QString plain;
    qsizetype chosen = -1;
  };
  std::vector<Item> items;
  for (QAction* action : Actions(menu))
    if (!action->isSeparator() && action->isVisible() && !action->text().isEmpty())
      items.push_back({action, PlainTitle(action->text())});
  const auto take = [&used](Item& item, bool wordStartsOnly) {
    for (qsizetype i = 0; i < item.plain.size() && item.chosen < 0; ++i) {
      const QChar c = item.plain[i];
      const bool wordStart = i == 0 || !item.plain[i - 1].isLetterOrNumber();
      if (!c.isLetterOrNumber() || (wordStartsOnly && !wordStart) || used.count(c.toLower())) continue;
      used.insert(c.toLower());
      item.chosen = i;
    }
  };
  for (Item& item : items) take(item, true);
  for (Item& item : items) take(item, false);
  for (const Item& item : items) {
    QString text;
    for (qsizetype i = 0; i < item.plain.size(); ++i) {
      if (i == item.chosen) text += QLatin1Char('&');
      text += item.plain[i];
      if (item.plain[i] == QLatin1Char('&')) text += QLatin1Char('&');
    }
    if (text != item.action->text()) item.action->setText(text);
  }
}

// A menu that has mnemonics keeps them when an item comes or is retitled.
void KeepMnemonics(QWidget* menu) {
  if (menu && menu->property(kMnemonicsProperty).toBool()) AssignLevelMnemonics(menu);
}

QMenu* AsMenu(QWidget* menu) { return qobject_cast<QMenu*>(menu); }

// Depth-first walk: an item, then its submenu, then the next item. The
// visitor answers false to stop; the container of each item is passed.
template <class Visit>
bool Walk(QWidget* menu, Visit&& visit) {
  for (QAction* action : Actions(menu)) {
    if (!visit(action, menu)) return false;
    if (QMenu* sub = action->menu())
      if (!Walk(sub, visit)) return false;
  }
  return true;
}

QAction* FindFirst(QWidget* menu, int command, QWidget** container) {
  if (command == -1) return nullptr;
  QAction* found = nullptr;
  Walk(menu, [&](QAction* action, QWidget* in) {
    if (LCocoaMenuImpl::itemCommand(action) == command) {
      found = action;
      if (container) *container = in;
      return false;
    }
    return true;
  });
  return found;
}

// Every item with the command with the menu that holds it.
QList<QPair<QAction*, QWidget*>> FindAll(QWidget* menu, int command) {
  QList<QPair<QAction*, QWidget*>> found;
  if (command == -1) return found;
  Walk(menu, [&](QAction* action, QWidget* in) {
    if (LCocoaMenuImpl::itemCommand(action) == command) found.append({action, in});
    return true;
  });
  return found;
}

// The menu (or menu bar) a submenu hangs in; null for none. The menu that
// owns it comes first: a menu bar also shows its menus in the pop-up of its
// overflow button.
QWidget* ParentMenu(QWidget* menu) {
  QMenu* asMenu = AsMenu(menu);
  if (!asMenu) return nullptr;
  const QList<QObject*> holders = asMenu->menuAction()->associatedObjects();
  if (QWidget* parent = asMenu->parentWidget(); parent && holders.contains(parent)) return parent;
  for (QObject* holder : holders)
    if (auto* bar = qobject_cast<QMenuBar*>(holder)) return bar;
  for (QObject* holder : holders)
    if (auto* widget = qobject_cast<QMenu*>(holder); widget && widget != asMenu) return widget;
  return nullptr;
}

// True when the menu is the main menu or hangs inside it.
bool IsInMainMenu(QWidget* menu) {
  QWidget* main = LCocoaMenuImpl::mainMenu();
  for (int depth = 0; menu && depth < 64; ++depth, menu = ParentMenu(menu))
    if (menu == main) return true;
  return false;
}

// Key equivalents are active in the main menu (the window's menu bar); in
// other menus they are only shown, so that a closed context menu takes no
// keys from the window.
void ApplyShortcutContext(QAction* action, bool active) {
  action->setShortcutContext(active ? Qt::WindowShortcut : Qt::WidgetShortcut);
}

void ApplyShortcutContexts(QWidget* menu) {
  const bool active = IsInMainMenu(menu);
  Walk(menu, [&](QAction* action, QWidget*) {
    ApplyShortcutContext(action, active);
    return true;
  });
}

void InsertAt(QWidget* menu, int index, QAction* action) {
  QList<QAction*> actions = Actions(menu);
  if (index >= 0 && index < actions.size())
    menu->insertAction(actions[index], action);
  else
    menu->addAction(action);
}

// A new item of the command at the index of the container (at the end for
// -1), owned by the container.
QAction* PlaceNewItem(QWidget* container, int index, int command, const char* title) {
  QAction* item = LCocoaMenuImpl::createItem(command, title);
  item->setParent(container);
  InsertAt(container, index, item);
  ApplyShortcutContext(item, IsInMainMenu(container));
  KeepMnemonics(container);
  return item;
}

QAction* NewSeparator(QWidget* owner, int command) {
  auto* separator = new QAction(owner);
  separator->setSeparator(true);
  if (command >= 0) LCocoaMenuImpl::setItemCommand(separator, command);
  return separator;
}

// Hangs the submenu into the menu: it becomes a child of the menu and is
// deleted with it.
void Adopt(QWidget* menu, QMenu* submenu) { submenu->setParent(menu, submenu->windowFlags()); }

bool HangsInMenu(QMenu* menu) {
  for (QObject* holder : menu->menuAction()->associatedObjects())
    if (holder != menu) return true;
  return menu->parentWidget() != nullptr;
}

bool IsEditingText(QWidget* widget) {
  if (auto* line = qobject_cast<QLineEdit*>(widget)) return !line->isReadOnly();
  if (auto* text = qobject_cast<QTextEdit*>(widget)) return !text->isReadOnly();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) return !plain->isReadOnly();
  return false;
}

// Qt's key of a key equivalent character.
int QtKeyOfEquivalent(uint16_t c) {
  struct Row {
    uint16_t character;
    int key;
  };
  // The Delete key of a shortcut (backwards) is Qt's Delete key here: the
  // Linux Delete key answers the Delete rows of the accelerator tables.
  static constexpr Row kRows[] = {
      {0x0D, Qt::Key_Return},     {0x08, Qt::Key_Delete}, {0x1B, Qt::Key_Escape}, {0x7F, Qt::Key_Delete},
      {0xF746, Qt::Key_Help},     {0xF729, Qt::Key_Home}, {0xF72B, Qt::Key_End},  {0xF72C, Qt::Key_PageUp},
      {0xF72D, Qt::Key_PageDown}, {0xF700, Qt::Key_Up},   {0xF701, Qt::Key_Down}, {0xF702, Qt::Key_Left},
      {0xF703, Qt::Key_Right},    {0xF735, Qt::Key_Menu}, {0x09, Qt::Key_Tab},    {0x20, Qt::Key_Space},
  };
  for (const Row& row : kRows)
    if (row.character == c) return row.key;
  if (c >= 0xF704 && c <= 0xF717) return Qt::Key_F1 + (c - 0xF704);
  return ConvertCharCase(c, true);
}

// Lays the window out again whenever the header's own layout changes (the
// toolbar's items settle on a later turn of the event loop).
class HeaderWatcher : public QObject {
 public:
  HeaderWatcher(QWidget* header, LCocoaWindowBase* window) : QObject(header), pWindow(window) {
    header->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest && pWindow) {
      if (auto* header = qobject_cast<QWidget*>(watched); header && header->layout()) header->layout()->activate();
      QWidget* content = pWindow->contentView();
      const int before = content ? content->height() : 0;
      pWindow->layoutChildren();
      // A header that grew or shrank (a menu bar or toolbar settling its
      // size) moved the content view: a resizable window lays it out again.
      if (content && content->height() != before) {
        LWindow* owner = GetViewWindow(content);
        LResizable* handler = owner && owner->hWindowManager ? owner->hWindowManager->resizableHandler() : nullptr;
        if (handler && handler->pResizeWindow == owner) handler->Relayout();
      }
    }
    return false;
  }

 private:
  QPointer<LCocoaWindowBase> pWindow;
};

}  // namespace

LNativeView LCocoaMenuImpl::mainMenu() { return MainMenuHolder().data(); }

void LCocoaMenuImpl::setMainMenu(LNativeView menu) {
  MainMenuHolder() = menu;
  if (menu) ApplyShortcutContexts(menu);
}

LNativeMenu LCocoaMenuImpl::helpMenu() { return HelpMenuHolder().data(); }

void LCocoaMenuImpl::setHelpMenu(LNativeMenu menu) { HelpMenuHolder() = menu; }

LNativeMenu LCocoaMenuImpl::createMainMenuBar(LWindow* window) {
  if (!window || !window->hWindow) return nullptr;
  LCocoaWindowBase* native = window->hWindow;
  QWidget* header = windowHeader(native);
  auto* bar = new QMenuBar(header);
  bar->setNativeMenuBar(false);
  // F10 opens the first menu, as on this desktop's other programs.
  auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), native);
  QObject::connect(f10, &QShortcut::activated, bar, [bar] {
    for (QAction* action : bar->actions())
      if (action->menu() && action->isVisible() && action->isEnabled()) {
        bar->setActiveAction(action);
        return;
      }
  });
  if (auto* layout = qobject_cast<QVBoxLayout*>(header->layout())) layout->insertWidget(0, bar);
  TrackMenu(bar);
  setMenuOwner(bar, window);
  setMainMenu(bar);
  native->layoutChildren();
  return bar;
}

LNativeView LCocoaMenuImpl::windowHeader(LNativeWindow window) {
  if (!window) return nullptr;
  QWidget* header = window->toolbar();
  if (header && header->objectName() == QLatin1String("pw:header")) return header;
  header = new QWidget;
  header->setObjectName(QStringLiteral("pw:header"));
  auto* layout = new QVBoxLayout(header);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  new HeaderWatcher(header, window);
  window->setToolbar(header);
  header->show();
  return header;
}

LNativeMenu LCocoaMenuImpl::createMenu(const char* title, LWindow*) {
  auto* menu = new QMenu;
  menu->setTitle(QtTitle(title));
  menu->setToolTipsVisible(true);
  TrackMenu(menu);
  return menu;
}

void LCocoaMenuImpl::releaseMenu(LNativeMenu menu) {
  // Widgets live only as long as the application object.
  if (menu && QCoreApplication::instance() && LiveMenus().count(menu)) delete menu;
}

void LCocoaMenuImpl::setMenuOwner(LNativeMenu menu, LWindow* window) {
  if (!menu) return;
  LAssociatedData::setDataDirect(window ? window->hView : nullptr, menu, &kAssocMenuOwnerKey);
}

LWindow* LCocoaMenuImpl::menuOwner(LNativeMenu menu) {
  for (int depth = 0; menu && depth < 64; ++depth, menu = ParentMenu(menu)) {
    if (LAssociatedData::hasData(menu, &kAssocMenuOwnerKey)) {
      auto* view = qobject_cast<QWidget*>(LAssociatedData::getDataDirect(menu, &kAssocMenuOwnerKey));
      return view ? GetViewWindow(view) : nullptr;
    }
  }
  return nullptr;
}

LNativeMenuItem LCocoaMenuImpl::createItem(int command, const char* title) {
  auto* item = new QAction(QtTitle(title));
  item->setEnabled(true);
  setItemCommand(item, command < 0 ? -1 : command);
  if (command >= 0) QObject::connect(item, &QAction::triggered, item, [item] { handleItemClick(item); });
  return item;
}

LNativeMenuItem LCocoaMenuImpl::addItem(LNativeMenu menu, int command, const char* title) {
  return menu ? PlaceNewItem(menu, -1, command, title) : nullptr;
}

LNativeMenuItem LCocoaMenuImpl::addItem(LNativeMenu menu, int command, const char* title, const LKey& shortcut) {
  QAction* item = addItem(menu, command, title);
  if (item) item->setShortcut(keySequenceForLKey(shortcut));
  return item;
}

LNativeMenuItem LCocoaMenuImpl::insertItem(LNativeMenu menu, int command, int index, const char* title) {
  return menu ? PlaceNewItem(menu, index, command, title) : nullptr;
}

LNativeMenuItem LCocoaMenuImpl::insertItemBefore(LNativeMenu menu, int command, int beforeCommand, const char* title) {
  QWidget* container = nullptr;
  QAction* anchor = FindFirst(menu, beforeCommand, &container);
  if (!anchor) return nullptr;
  return PlaceNewItem(container, static_cast<int>(container->actions().indexOf(anchor)), command, title);
}

LNativeMenuItem LCocoaMenuImpl::insertItemAfter(LNativeMenu menu, int command, int afterCommand, const char* title) {
  QWidget* container = nullptr;
  QAction* anchor = FindFirst(menu, afterCommand, &container);
  if (!anchor) return nullptr;
  // An anchor at the top level of the searched menu has no parent item.
  if (container == menu) return anchor;
  PlaceNewItem(container, static_cast<int>(container->actions().indexOf(anchor)) + 1, command, title);
  return anchor;
}

LNativeMenuItem LCocoaMenuImpl::addSubmenu(LNativeMenu menu, const char* title, LNativeMenu submenu) {
  QMenu* sub = AsMenu(submenu);
  if (!menu || !sub) return nullptr;
  if (HangsInMenu(sub)) sub = AsMenu(copyMenu(sub));
  Adopt(menu, sub);
  sub->setTitle(QtTitle(title));
  QAction* item = sub->menuAction();
  setItemCommand(item, -1);
  menu->addAction(item);
  ApplyShortcutContexts(sub);
  return item;
}

LNativeMenuItem LCocoaMenuImpl::addSubmenuToItem(LNativeMenu menu, int command, LNativeMenu submenu) {
  QMenu* sub = AsMenu(submenu);
  QWidget* container = nullptr;
  QAction* anchor = FindFirst(menu, command, &container);
  if (!sub || !anchor) return nullptr;
  if (HangsInMenu(sub)) sub = AsMenu(copyMenu(sub));
  // The main menu's items cannot change while a modal state has them
  // disabled: leave it completely, change, and enter it again.
  unsigned depth = IsInMainMenu(container) ? GetModalDepth() : 0;
  for (unsigned i = 0; i < depth; ++i) LeaveModalState();
  Adopt(container, sub);
  sub->setTitle(anchor->text());
  container->insertAction(anchor, sub->menuAction());
  container->removeAction(anchor);
  // The item takes the anchor's tag, so it is still found by its command.
  setItemCommand(sub->menuAction(), command);
  anchor->deleteLater();
  ApplyShortcutContexts(sub);
  for (unsigned i = 0; i < depth; ++i) EnterModalState();
  return sub->menuAction();
}

void LCocoaMenuImpl::addSeparator(LNativeMenu menu) {
  if (menu) menu->addAction(NewSeparator(menu, -1));
}

void LCocoaMenuImpl::insertSeparator(LNativeMenu menu, int index) { insertSeparator(menu, index, -1); }

void LCocoaMenuImpl::insertSeparator(LNativeMenu menu, int index, int command) {
  if (menu) InsertAt(menu, index, NewSeparator(menu, command));
}

void LCocoaMenuImpl::insertSeparatorBefore(LNativeMenu menu, int beforeCommand) {
  insertSeparatorBefore(menu, beforeCommand, -1);
}

void LCocoaMenuImpl::insertSeparatorBefore(LNativeMenu menu, int beforeCommand, int separatorCommand) {
  QWidget* container = nullptr;
  QAction* anchor = FindFirst(menu, beforeCommand, &container);
  if (anchor) container->insertAction(anchor, NewSeparator(container, separatorCommand));
}

LNativeMenu LCocoaMenuImpl::copyMenu(LNativeMenu menu) {
  QMenu* source = AsMenu(menu);
  if (!source) return nullptr;
  auto* copy = new QMenu;
  copy->setTitle(source->title());
  copy->setToolTipsVisible(true);
  TrackMenu(copy);
  appendItemCopies(copy, source);
  return copy;
}

void LCocoaMenuImpl::appendItemCopies(LNativeMenu menu, LNativeMenu from) {
  if (!menu || menu == from) return;
  for (QAction* action : Actions(from)) {
    if (action->isSeparator()) {
      menu->addAction(NewSeparator(menu, itemCommand(action)));
      continue;
    }
    if (QMenu* sub = action->menu()) {
      auto* subCopy = AsMenu(copyMenu(sub));
      Adopt(menu, subCopy);
      menu->addAction(subCopy->menuAction());
      setItemCommand(subCopy->menuAction(), itemCommand(action));
      continue;
    }
    QAction* item = createItem(itemCommand(action), nullptr);
    item->setParent(menu);
    item->setText(action->text());
    item->setEnabled(action->isEnabled());
    item->setCheckable(action->isCheckable());
    item->setChecked(action->isChecked());
    item->setShortcut(action->shortcut());
    item->setIcon(action->icon());
    // Only a tooltip set on the item: without one, toolTip() answers the
    // item's title, which the original shows no tooltip for.
    if (action->toolTip() != item->toolTip()) item->setToolTip(action->toolTip());
    item->setVisible(action->isVisible());
    menu->addAction(item);
  }
  ApplyShortcutContexts(menu);
}

LNativeMenuItem LCocoaMenuImpl::findFirstItem(LNativeMenu menu, int command) {
  return FindFirst(menu, command, nullptr);
}

void LCocoaMenuImpl::findItems(LNativeMenu menu, int command, LVector<LNativeMenuItem>* items) {
  if (!items) return;
  for (const auto& found : FindAll(menu, command)) items->Append(found.first);
}

LNativeMenu LCocoaMenuImpl::getSubmenu(LNativeMenu menu, int index) {
  QList<QAction*> actions = Actions(menu);
  if (index < 0 || index >= actions.size()) return nullptr;
  return actions[index]->menu();
}

int LCocoaMenuImpl::getSubmenuIndex(LNativeMenu menu, int command) {
  QList<QAction*> actions = Actions(menu);
  for (int i = 0; i < actions.size(); ++i)
    if (command != -1 && itemCommand(actions[i]) == command) return i;
  return -1;
}

LNativeMenu LCocoaMenuImpl::getSubmenu(LNativeMenu menu, const char* title) {
  QString wanted = PlainTitle(QtTitle(title));
  for (QAction* action : Actions(menu))
    if (action->menu() && PlainTitle(action->text()) == wanted) return action->menu();
  return nullptr;
}

void LCocoaMenuImpl::getTitle(LNativeMenu menu, char title[kShortTextSize]) {
  title[0] = 0;
  if (QMenu* asMenu = AsMenu(menu)) CopyTitle(asMenu->title(), title);
}

int LCocoaMenuImpl::getItemCount(LNativeMenu menu) { return static_cast<int>(Actions(menu).size()); }

bool LCocoaMenuImpl::getItemTitle(LNativeMenu menu, int command, char title[kShortTextSize]) {
  title[0] = 0;
  QAction* item = FindFirst(menu, command, nullptr);
  if (!item) return false;
  CopyTitle(item->text(), title);
  return true;
}

bool LCocoaMenuImpl::getItemTitleAtIndex(LNativeMenu menu, int index, char title[kShortTextSize]) {
  title[0] = 0;
  QList<QAction*> actions = Actions(menu);
  if (index < 0 || index >= actions.size()) return false;
  CopyTitle(actions[index]->text(), title);
  return true;
}

bool LCocoaMenuImpl::isItemEnabled(LNativeMenu menu, int command) {
  QAction* item = FindFirst(menu, command, nullptr);
  return item && item->isEnabled();
}

bool LCocoaMenuImpl::isItemChecked(LNativeMenu menu, int command) {
  QAction* item = FindFirst(menu, command, nullptr);
  return item && item->isChecked();
}

void LCocoaMenuImpl::getKeyEquivalentForLKey(const LKey& key, uint16_t* equivalent, uint32_t* modifierMask) {
  const uint32_t v = key.nKey;
  const uint32_t ch = v & 0xFFFF;
  const void* layout = GetKeyboardLayoutData();
  int state = key.bCapsLock ? kKeyStateCapsLock : 0;
  if (key.bNeedsShift || (v & kKeyShift)) state |= kKeyStateShift;
  const uint32_t carried = v >> 24;
  const uint32_t code = carried ? carried : CharToKeyCode(ch, layout);
  const uint16_t keyCharacter = KeyCodeToChar(code, state);
  // The character of the key, else the value's own character.
  uint16_t first;
  if (carried || CharToKeyCode(ch, layout) != 0 || v == 0x41)
    first = keyCharacter;
  else if (key.bCapsLock || key.bNeedsShift)
    first = static_cast<uint16_t>(ch);
  else
    first = ConvertCharCase(ch, false);
  uint32_t mask = v;
  uint16_t result;
  if (ConvertCharCase(first, true) != ConvertCharCase(first, false)) {
    result = ConvertCharCase(key.GetCharacter(), false);
  } else {
    result = first;
    // The character that Shift makes stands for the Shift ("?" for Shift-/).
    if ((v & kKeyShift) && key.ShiftChangesCharacter()) mask &= ~kKeyShift;
  }
  if (carried) {
    struct Row {
      uint8_t code;
      uint16_t character;
    };
    static constexpr Row kCodes[] = {
        {0x24, 0x000D}, {0x33, 0x0008}, {0x35, 0x001B}, {0x75, 0x007F}, {0x72, 0xF746}, {0x73, 0xF729}, {0x77, 0xF72B},
        {0x74, 0xF72C}, {0x79, 0xF72D}, {0x7E, 0xF700}, {0x7D, 0xF701}, {0x7B, 0xF702}, {0x7C, 0xF703}, {0x6E, 0xF735},
    };
    static constexpr uint8_t kFunctionKeys[] = {0x7A, 0x78, 0x63, 0x76, 0x60, 0x61, 0x62, 0x64, 0x65, 0x6D,
                                                0x67, 0x6F, 0x69, 0x6B, 0x71, 0x6A, 0x40, 0x4F, 0x50, 0x5A};
    for (const Row& row : kCodes)
      if (row.code == carried) result = row.character;
    for (int i = 0; i < 20; ++i)
      if (kFunctionKeys[i] == carried) result = static_cast<uint16_t>(0xF704 + i);
  }
  if (equivalent) *equivalent = result;
  if (modifierMask) *modifierMask = mask & kKeyModifierMask;
}

QKeySequence LCocoaMenuImpl::keySequenceForLKey(const LKey& key) {
  if (key.nKey == 0) return QKeySequence();
  uint16_t equivalent = 0;
  uint32_t mask = 0;
  getKeyEquivalentForLKey(key, &equivalent, &mask);
  if (equivalent == 0) return QKeySequence();
  int qtKey = 0;
  if (uint32_t code = key.nKey >> 24; code != 0 && code != 0x33) qtKey = GetQtKeyOfKeyCode(code);
  if (qtKey == 0) qtKey = QtKeyOfEquivalent(equivalent);
  Qt::KeyboardModifiers modifiers;
  if (mask & kKeyCommand) modifiers |= Qt::ControlModifier;
  if (mask & kKeyShift) modifiers |= Qt::ShiftModifier;
  if (mask & kKeyOption) modifiers |= Qt::AltModifier;
  if (mask & kKeyControl) modifiers |= Qt::MetaModifier;
  return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(qtKey)));
}

void LCocoaMenuImpl::getShortcutText(const LKey& key, char text[kShortTextSize]) {
  QString shown = keySequenceForLKey(key).toString(QKeySequence::NativeText);
  StrlcpyUTF8(text, shown.toUtf8().constData(), kShortTextSize);
}

bool LCocoaMenuImpl::removeItem(LNativeMenu menu, int command) {
  auto found = FindAll(menu, command);
  for (const auto& [item, container] : found) {
    container->removeAction(item);
    if (item->parent() == container) item->deleteLater();
  }
  return !found.isEmpty();
}

void LCocoaMenuImpl::deleteItem(LNativeMenu menu, int command) {
  if (!menu || command == -1) return;
  for (QAction* action : Actions(menu)) {
    if (itemCommand(action) == command) {
      menu->removeAction(action);
      if (action->parent() == menu) action->deleteLater();
    } else if (QMenu* sub = action->menu()) {
      deleteItem(sub, command);
    }
  }
}

void LCocoaMenuImpl::removeSubmenu(LNativeMenu menu, LNativeMenu submenu) {
  QMenu* sub = AsMenu(submenu);
  if (!menu || !sub) return;
  menu->removeAction(sub->menuAction());
  if (sub->parentWidget() == menu) sub->deleteLater();
}

void LCocoaMenuImpl::removeSubmenu(LNativeMenu menu, const char* title) {
  if (LNativeMenu sub = getSubmenu(menu, title)) removeSubmenu(menu, sub);
}

void LCocoaMenuImpl::clearMenu(LNativeMenu menu) {
  for (QAction* action : Actions(menu)) {
    menu->removeAction(action);
    if (QMenu* sub = action->menu(); sub && sub->parentWidget() == menu)
      sub->deleteLater();
    else if (action->parent() == menu)
      action->deleteLater();
  }
}

void LCocoaMenuImpl::setTitle(LNativeMenu menu, const char* title) {
  if (QMenu* asMenu = AsMenu(menu)) asMenu->setTitle(QtTitle(title));
}

void LCocoaMenuImpl::setItemTitle(LNativeMenu menu, int command, const char* title) {
  for (const auto& found : FindAll(menu, command)) {
    found.first->setText(QtTitle(title));
    KeepMnemonics(found.second);
  }
}

void LCocoaMenuImpl::setItemImage(LNativeMenuItem item, LNativeImage image) {
  if (!item) return;
  item->setIcon(image ? QIcon(QPixmap::fromImage(*image)) : QIcon());
}

void LCocoaMenuImpl::setItemImage(LNativeMenu menu, int command, LNativeImage image) {
  for (const auto& found : FindAll(menu, command)) setItemImage(found.first, image);
}

void LCocoaMenuImpl::setItemToolTip(LNativeMenu menu, int command, const char* text) {
  for (const auto& found : FindAll(menu, command))
    found.first->setToolTip(ToolTipText(QString::fromUtf8(text ? text : "")));
}

void LCocoaMenuImpl::setItemShortcut(LNativeMenu menu, int command, const LKey& shortcut) {
  QKeySequence sequence = keySequenceForLKey(shortcut);
  for (const auto& found : FindAll(menu, command)) found.first->setShortcut(sequence);
}

void LCocoaMenuImpl::enableItem(LNativeMenu menu, int command, bool enable) {
  for (const auto& found : FindAll(menu, command)) found.first->setEnabled(enable);
}

void LCocoaMenuImpl::enableItems(LNativeView menu, bool enable) {
  for (QAction* action : Actions(menu)) action->setEnabled(enable);
}

void LCocoaMenuImpl::showItem(LNativeMenu menu, int command, bool visible) {
  for (const auto& found : FindAll(menu, command)) found.first->setVisible(visible);
}

void LCocoaMenuImpl::checkItem(LNativeMenu menu, int command, bool check) {
  if (QAction* item = FindFirst(menu, command, nullptr)) {
    item->setCheckable(true);
    item->setChecked(check);
  }
}

int LCocoaMenuImpl::itemCommand(const QAction* item) {
  if (!item) return -1;
  QVariant value = item->property(kCommandProperty);
  return value.isValid() ? value.toInt() : -1;
}

void LCocoaMenuImpl::setItemCommand(QAction* item, int command) {
  if (item) item->setProperty(kCommandProperty, command);
}

void LCocoaMenuImpl::setCurrentPopupMenuWindow(LWindow* window) { gPopupMenuWindow = window; }

LWindow* LCocoaMenuImpl::currentPopupMenuWindow() { return gPopupMenuWindow; }

void LCocoaMenuImpl::setCurrentPopupMenuPaintControl(LPaintControl* control) { gPopupMenuPaintControl = control; }

LPaintControl* LCocoaMenuImpl::currentPopupMenuPaintControl() { return gPopupMenuPaintControl; }

void LCocoaMenuImpl::popUpContextMenu(LNativeMenu menu, int x, int y) {
  if (QMenu* asMenu = AsMenu(menu)) asMenu->exec(QPoint(x, y));
}

void LCocoaMenuImpl::getMenuSize(LNativeMenu menu, int* width, int* height) {
  QSize size = menu ? menu->sizeHint() : QSize();
  if (width) *width = size.width();
  if (height) *height = size.height();
}

void LCocoaMenuImpl::getCursorPosition(int* x, int* y) {
  QPoint at = QCursor::pos();
  *x = at.x();
  *y = at.y();
}

void LCocoaMenuImpl::mapViewPointToScreen(LNativeView view, int* x, int* y) {
  if (!view) return;
  const double scale = GetBackingScaleFactor(view);
  QPoint at = view->mapToGlobal(QPoint(static_cast<int>(*x / scale), static_cast<int>(*y / scale)));
  *x = at.x();
  *y = at.y();
}

void LCocoaMenuImpl::handleItemClick(LNativeMenuItem item) {
  if (!item) return;
  const int command = itemCommand(item);
  if (command < 0) return;
  // A pop-up menu of a paint control gives the control its commands.
  if (LPaintControl* control = gPopupMenuPaintControl) {
    control->OnCommand(command, 0);
    return;
  }
  LWindow* window = gPopupMenuWindow;
  if (!window) {
    for (QObject* holder : item->associatedObjects())
      if (auto* menu = qobject_cast<QWidget*>(holder); menu && (window = menuOwner(menu))) break;
  }
  if (!window || !window->hView || !GetNativeWindowOfView(window->hView) || window->bDestroying) return;
  // An edit in progress is committed first: its field loses the focus.
  QWidget* focus = QApplication::focusWidget();
  if (IsEditingText(focus)) focus->clearFocus();
  // The edit's own commands may have ended the window.
  if (!window->hView || window->bDestroying) return;
  // A key equivalent goes to the window's key handler first: a key it uses
  // sends no command (a bare function key can so stay with its control).
  ShortcutKey shortcut = CurrentShortcut();
  CurrentShortcut() = ShortcutKey();
  if (shortcut.item == item) {
    QPointer<QWidget> view(window->hView);
    if (LKeyHandler* handler = GetViewKeyHandler(view)) {
      SetCurrentKey(shortcut.key);
      if (shortcut.repeat ? handler->OnKeyRepeat(shortcut.key) : handler->OnKeyDown(shortcut.key)) return;
      handler = view ? GetViewKeyHandler(view) : nullptr;
      if (handler && !(shortcut.key.nKey & kKeyCommand) && shortcut.character > 0 && shortcut.character < 256 &&
          handler->OnChar(LKey(shortcut.character, false)))
        return;
    }
    // The handler may have ended the window.
    if (!view || !window->hView || window->bDestroying) return;
  }
  window->SendCommand(command);
}

void LCocoaMenuImpl::assignMnemonics(LNativeMenu menu) {
  if (!menu) return;
  menu->setProperty(kMnemonicsProperty, true);
  AssignLevelMnemonics(menu);
  for (QAction* action : Actions(menu)) {
    QMenu* sub = action->menu();
    if (!sub) continue;
    // Items added or retitled later get theirs at once; a submenu hung in
    // later gets them when its menu opens.
    if (!sub->property(kMnemonicsProperty).toBool())
      QObject::connect(sub, &QMenu::aboutToShow, sub, [sub] { assignMnemonics(sub); });
    assignMnemonics(sub);
  }
}

void LMainMenuDelegate::attach(LNativeMenu menu) {
  QMenu* asMenu = AsMenu(menu);
  if (!asMenu) return;
  QObject::connect(asMenu, &QMenu::aboutToShow, asMenu, [this, asMenu] { menuNeedsUpdate(asMenu); });
}

void LMainMenuDelegate::menuNeedsUpdate(LNativeMenu) {
  if (pWindow && _menuOpeningCommand > 0) pWindow->SendCommand(_menuOpeningCommand);
}
