// Combo boxes: an editable text field with a drop-down list of texts, where
// the user picks an entry or types a new one. LCocoaComboBoxImpl is the
// control; LCocoaComboBoxManager owns its rows (item models) and sends its
// commands. Rows are numbered two ways: the row position counts every row,
// the item index skips the separator row. A text typed into the field becomes
// a new row when editing ends.
#pragma once
#include <QAbstractListModel>
#include <QComboBox>
#include <QImage>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/LString.h"
#include "toolkit/cocoa/LCocoaTextStaticImpl.h"

class LWindow;
class LGuiImageList;
class LCocoaComboBoxManager;

// The text of the separator row.
extern const char* const kComboSeparatorText;  // 30 hyphens

// One row: its text and data.
class LCocoaComboBoxItemModel {
 public:
  virtual ~LCocoaComboBoxItemModel() = default;
  QString text;
  uint64_t data = 0;
};

// A row of an extended combo box, with its pictures.
class LCocoaComboBoxExtendedItemModel : public LCocoaComboBoxItemModel {
 public:
  QImage image;          // shown in the list
  QImage imageSelected;  // shown for the selected row
};

class LCocoaComboBoxImpl;

// The row picking of the drop-down list: a picked row becomes the combo box's
// text and selection and sends the selection-change command once.
class LCocoaComboBoxImplCell {
 public:
  explicit LCocoaComboBoxImplCell(LCocoaComboBoxImpl* control) : pControl(control) {}
  // The user picked the row (a row position) in the open list; nothing while
  // the program selects.
  void tableViewSelectionDidChange(int row);
  // Where the text is drawn inside the bounds: 5 points in from the left.
  QRect drawingRectForBounds(const QRect& bounds) const { return bounds.adjusted(5, 0, 0, 0); }

 private:
  LCocoaComboBoxImpl* pControl;  // the combo box that owns the cell
};

// A combo box is a text field too: the window's text operations (GetItemText,
// SetControlText) read and set its text.
class LCocoaComboBoxImpl : public QComboBox, public LTextFieldAdditions {
 public:
  LCocoaComboBoxImpl(const QRect& frame, LWindow* window);
  ~LCocoaComboBoxImpl() override;

  using LTextFieldAdditions::setText;
  QWidget* fieldWidget() override { return this; }
  QString stringValue() const override { return currentText(); }
  void setStringValue(const QString& text) override { setEditText(text); }
  void applyAlignment(Qt::Alignment alignment) override;
  // Read-only keeps the list: only typing is refused.
  bool isEditable() const override;
  void setEditable(bool editable) override;

  LCocoaComboBoxImplCell* cell() { return &cellImpl; }
  // The combo box owns its manager from now on.
  void setManager(LCocoaComboBoxManager* manager);
  LCocoaComboBoxManager* manager() const { return _manager; }
  bool isExtended() const { return _isExtended; }
  void setIsExtended(bool flag) { _isExtended = flag; }
  // Numbers only: other characters are refused as they are typed.
  void setIsNumeric(bool flag);
  bool isNumeric() const { return bNumeric; }
  // Grey placeholder shown while the text is empty.
  const QString& prompt() const { return _prompt; }
  void setPrompt(const QString& prompt);
  bool acceptsFirstResponder() const { return _acceptsFirstResponder; }
  LWindow* llibWindow() const { return pWindow; }

  // Replaces the selected part of the text and selects the inserted text.
  void pasteTextOverSelection(const char* text);
  // Selects the characters first to last (both included).
  void selectTextFromIndex(int first, int last);

  // The field took the focus: the focus command.
  void becomeFirstResponder();
  // Editing ended (focus left, or Return): the kill-focus command unless the
  // list is open, then the manager adds the typed text.
  void textDidEndEditing();
  // Every edit: hides the window's bubble tip, sends the text-changed
  // command.
  void textDidChange();

  void showPopup() override;
  void hidePopup() override;

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  LWindow* pWindow;  // owning window (not owned)
  bool bNumeric = false;
  bool _acceptsFirstResponder = true;
  bool _isExtended = false;
  LCocoaComboBoxManager* _manager = nullptr;  // owned
  QString _prompt;
  LCocoaComboBoxImplCell cellImpl{this};
};

class LCocoaComboBoxManager : public QObject {
 public:
  LCocoaComboBoxManager(LCocoaComboBoxImpl* comboBox, LWindow* window);
  ~LCocoaComboBoxManager() override;

  // Data source.
  int numberOfItemsInComboBox() const { return static_cast<int>(arrItems.size()); }
  QString objectValueForItemAtIndex(int row) const;
  const LCocoaComboBoxItemModel* rowAt(int row) const;

  // Adding; each answers the row position of the row, -1 when nothing was
  // added. A text that a row already has adds nothing and answers that row,
  // unless data are given that differ from the row's: then the second
  // record gets a row of its own, so that it can be chosen.
  int addItem(const char* text);
  int addItemWithData(const char* text, uint64_t data);
  // Pictures by position in the image list (0: none).
  int addItemWithImages(const char* text, uint64_t data, int image, int selectedImage);
  // Each text with its data as addItemWithData adds it, the list told once.
  void addItemsWithData(const char* const* texts, const uint64_t* data, size_t count);
  int insertItem(const char* text, int row);
  void addSeparator();
  void setImageForItem(LCocoaComboBoxExtendedItemModel* item, int image, int selectedImage);
  void setImageList(const LGuiImageList* list) { pImageList = list; }

  void deleteItemAtIndex(int index);
  void deleteAllItems();
  // The number of items (separator rows not counted).
  int getItemCount() const;
  // The first row with the text; -1 when none.
  int getItemWithText(const char* text) const;
  // The item index (separators not counted) of the first item with the
  // data, or with exactly the text; -1 when none.
  int findItemWithData(uint64_t data) const;
  int findItemWithText(const char* text) const;
  // The text of the item (skip) or row into 260 bytes; empty when none.
  void getItemText(char buffer[kShortTextSize], int index, bool skipSeparators) const;
  void setItemData(uint64_t data, int index);
  uint64_t getItemDataAtIndex(int index) const;
  void getCurrentText(char buffer[kShortTextSize]) const;
  // The field's text; no command.
  void setCurrentText(const char* text);
  void setCurrentText(const QString& text);
  void selectItemAtIndex(int index);
  void selectItemWithText(const char* text);
  // Selects the row without sending a command.
  void selectNativeItemAtIndex(int row);
  void reloadAndSelectItem(int row);
  // The item index of the selected row; -1 when none or the separator.
  int getSelecteditem() const;

  // Events.
  void comboBoxWillPopUp();
  void comboBoxWillDismiss();
  void comboBoxSelectionDidChange();
  void handleEndEditing();

  int dropdownCommand() const { return _dropdownCommand; }
  void setDropdownCommand(int command) { _dropdownCommand = command; }
  int selectionChangeCommand() const { return _selectionChangeCommand; }
  void setSelectionChangeCommand(int command) { _selectionChangeCommand = command; }
  bool selectingItem() const { return _selectingItem; }
  void setSelectingItem(bool flag) { _selectingItem = flag; }
  bool isPopupMenuOpen() const { return bPopupMenuOpen; }

 private:
  class DataSource;
  // The row position of the item with the index; -1 when none.
  int rowOfItem(int index) const;
  // The item index of the row position; -1 for the separator or none.
  int itemOfRow(int row) const;
  bool isSeparatorRow(int row) const;
  int appendRow(std::unique_ptr<LCocoaComboBoxItemModel> item);
  // A new row of the kind the combo box holds; null when a picture is asked
  // of a combo box that shows none.
  std::unique_ptr<LCocoaComboBoxItemModel> makeRow(const char* text, uint64_t data, int image, int selectedImage);
  // Tells the list that the rows changed; the selected row and the text
  // stay as they were.
  void reloadData();

  LCocoaComboBoxImpl* cmbBox;                                      // its combo box (which owns the manager)
  LWindow* pWindow;                                                // the combo box's window
  std::vector<std::unique_ptr<LCocoaComboBoxItemModel>> arrItems;  // the rows
  const LGuiImageList* pImageList = nullptr;                       // pictures of extended rows; not owned
  uint64_t nSeparators = 0;                                        // separator rows in arrItems
  bool bPopupMenuOpen = false;
  bool _selectingItem = false;
  int _dropdownCommand = -1;
  int _selectionChangeCommand = -1;
  DataSource* dataSource;  // the rows as the list reads them (a child of the combo box)
};
