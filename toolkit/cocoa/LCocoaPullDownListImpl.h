// Pull-down lists: a button that opens a menu of text items and shows the
// chosen item as its title. The list numbers its text items 0, 1, 2 ... in
// menu order (separators not counted) and keeps a 64-bit data value with
// each, so that a caller can keep a record key with every entry. The menu's
// first entry is a hidden title item that is no item of the list. Choosing an
// item sends the list's selection-change command to its LWindow.
#pragma once
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <cstdint>

class LWindow;
class LGuiJPG;
class QAction;
class QMenu;
struct LKey;
class LCocoaPullDownListImpl;

// Watches the list's menu: remembers the selection while the menu is open,
// moves the check mark when it closes, and sends the menu-open and
// menu-close commands of the list.
class LCocoaPullDownListMenuDelegate : public QObject {
 public:
  LCocoaPullDownListMenuDelegate(LCocoaPullDownListImpl* list, LWindow* window);

  void menuWillOpen();
  void menuDidClose();
  bool isMenuOpen() const { return bMenuOpen; }

 private:
  LCocoaPullDownListImpl* pdl;     // its list (the list owns the delegate)
  LWindow* pWindow;                // the list's window
  QPointer<QAction> selectedItem;  // the item selected when the menu opened
  bool bMenuOpen = false;
};

class LCocoaPullDownListImpl : public QPushButton {
 public:
  // A list at the frame (points) that reports to the window.
  LCocoaPullDownListImpl(const QRect& frame, LWindow* window);
  ~LCocoaPullDownListImpl() override;

  // View tag = id; choosing an item runs handleSelection.
  void setID(int id);
  // The list owns its menu delegate from now on.
  void setMenuDelegate(LCocoaPullDownListMenuDelegate* delegate);
  LCocoaPullDownListMenuDelegate* menuDelegate() const { return _menuDelegate; }
  int selectionChangeCommand() const { return _selectionChangeCommand; }
  void setSelectionChangeCommand(int command) { _selectionChangeCommand = command; }
  LWindow* llibWindow() const { return pWindow; }
  QMenu* itemMenu() const { return pMenu; }

  // Adding (each answers the new item's index, -1 when nothing was added).
  int addItem(const char* text);
  // The data belongs to the new item even when an earlier item has the
  // same title.
  int addItemWithData(const char* text, uint64_t data);
  // A new item at the index; the items from there on move up by one. The
  // selected item stays selected.
  int insertItem(const char* text, int index);
  void addItemSeparator();
  // A separator right after the item with the index.
  void insertItemSeparatorAtIndex(int index);
  void clearSeparators();
  void deleteItemAtIndex(int index);
  // Every menu entry, the title item included.
  void deleteAllItems();

  // Reading and writing items; an index that names no item reads as title
  // "", data 0, not enabled.
  int findItem(const char* text) const;
  int findItemWithData(uint64_t data) const;
  void setItemData(uint64_t data, int index);
  uint64_t getItemDataAtIndex(int index) const;
  // The key (character and modifiers) that chooses the item.
  void setItemKey(const LKey& key, int index);
  QString getItemTitleAtIndex(int index) const;
  int getItemCount() const;
  void enableItemAtIndex(int index, bool enable);
  bool isItemAtIndexEnabled(int index) const;
  void enableAllItems(bool enable);

  // Selection: -1 when nothing is selected.
  int getSelectedItem() const;
  // -1 clears the selection.
  void selectAtIndex(int index);
  // The first item with the title; item 0 when no item has it.
  void selectWithTitle(const char* text);
  void updateTitle();
  QAction* selectedAction() const { return selected; }
  // The selected title cut with "..." to fit the button ("" when none).
  QString getSelectedItemTitle() const;
  QString getTruncatedItemTitle() const;
  // The width (points) that shows the longest item's title whole.
  int idealWidth() const;
  // The width (points) the title is drawn in.
  int titleRoom() const;
  // Puts the check mark on the selected item only.
  void markSelectedItem();

  // The user chose an item of the menu.
  void handleSelection(QAction* item);

 protected:
  void focusOutEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // The menu position of the text item with the index; -1 when none.
  int positionOfIndex(int index) const;
  // The first text item with the tag; null when none.
  QAction* itemWithTag(int tag) const;
  void addTitleItemIfEmpty();

  LWindow* pWindow;  // owning window (not owned)
  QMenu* pMenu;      // the items (a child of the list)
  int _selectionChangeCommand = -1;
  QPointer<LCocoaPullDownListMenuDelegate> _menuDelegate;  // owned as a child
  QPointer<QAction> selected;                              // the selected item; null when none
  QString title;                                           // the button's title
  bool bActionSet = false;                                 // choosing an item runs handleSelection
};

// Typing in a pull-down's open menu highlights the first item whose title
// begins with what was typed (typed quickly, the letters add up; a pause
// starts anew), so that Return chooses it and closes the menu, as in a
// combo box.
class LCocoaPullDownListTypeAhead : public QObject {
 public:
  explicit LCocoaPullDownListTypeAhead(QMenu* menu);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QMenu* pMenu;             // the menu watched (its parent)
  QString strTyped;         // the letters typed so far
  qint64 nLastTypedMs = 0;  // when the last letter came, ms of the monotonic clock
};
