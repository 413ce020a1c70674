// The cell editors of a list view's columns: by the column kinds
// (kListCell... in toolkit/LListView.h), the delegate that
// draws pull-down and button cells and makes the editors, and the cell state
// of one list: its handlers, the pull-down or combo box that is open, and
// the press on a button cell being tracked. Main thread only.
#pragma once
#include <QComboBox>
#include <QHash>
#include <QMenu>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QPointer>
#include <memory>

#include "toolkit/views/LCocoaListView.h"

class LListViewDropDownHandler;
class LListViewExtColumnHandler;

class LCocoaListViewCells;

// The editable combo box of a combo-box cell: its list is filled by the
// drop-down handler each time it pops up.
class LCocoaListViewCellComboBox : public QComboBox {
 public:
  LCocoaListViewCellComboBox(QWidget* parent, LCocoaListViewCells* cells, const QModelIndex& index);
  void showPopup() override;
  void hidePopup() override;

  LCocoaListViewCells* pCells;  // the list's cell state; not owned
  QPersistentModelIndex cell;   // the cell it edits
};

// Draws pull-down and button cells and makes the combo-box editors; text
// cells are edited by the outline view's field, whose edits it reports.
class LCocoaListViewCellDelegate : public LCocoaOutlineViewCellDelegate {
 public:
  LCocoaListViewCellDelegate(LCocoaListViewImpl* view, LCocoaListViewCells* cells);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

  LCocoaListViewCells* pCells;  // the list's cell state; not owned
};

// The cell state of one list view, a child of the view.
class LCocoaListViewCells : public QObject {
 public:
  explicit LCocoaListViewCells(LCocoaListViewImpl* view);
  ~LCocoaListViewCells() override;

  // The list's cell state, made on first use.
  static LCocoaListViewCells* of(LCocoaListViewImpl* view);
  // Every list's cell state.
  static const std::vector<LCocoaListViewCells*>& all();

  LCocoaListViewManager* manager() const { return listView->manager(); }
  int listId() const;
  int kindOf(const QModelIndex& index) const;
  // The list row and data column of a cell; -1 when there is none.
  int rowOf(const QModelIndex& index) const;
  int dataColumnOf(const QModelIndex& index) const;
  // What a pull-down cell shows: its chosen title, else the cell's text.
  QString titleOf(const QModelIndex& index) const;

  void setExtColumns(LListViewExtColumnHandler* handler, const LVExtCol* columns);
  void setDropDownColumns(LListViewDropDownHandler* handler, const LVDropDownCol* columns);
  // Opens the pull-down cell's menu (menuWillOpen:), filled by the handler.
  void openPullDown(const QModelIndex& index);
  // Shows the combo box of a combo-box cell (one at a time).
  void openComboBox(const QModelIndex& index);
  void menuDidClose();
  void handlePDLItemSelection(const QPersistentModelIndex& cell, int itemIndex, const QString& title);
  void comboBoxWillPopUp(LCocoaListViewCellComboBox* box);
  void comboBoxWillDismiss();
  // A text cell's field took the focus or its text changed.
  void textFieldChanged(const QModelIndex& index, const QString& text);
  void textFieldEnded(const QModelIndex& index, const QString& text, QWidget* field);
  void handleCellClick(const QModelIndex& index);
  void showExtControl(int row, int dataColumn, bool click);

  LCocoaListViewImpl* listView;                             // the view served; its parent
  LListViewDropDownHandler* pDropDownHandler = nullptr;     // not owned
  LListViewExtColumnHandler* pExtColumnsHandler = nullptr;  // not owned
  QPointer<QMenu> _openedPDL;                               // the pull-down menu being shown; none otherwise
  QPointer<LCocoaListViewCellComboBox> _openedComboBox;     // the combo box whose list is open
  QHash<QPersistentModelIndex, QString> chosenTitles;       // pull-down choices the list did not store

 protected:
  // Clicks on pull-down and button cells.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* viewport = nullptr;              // the view's viewport, whose clicks are watched
  QPersistentModelIndex comboCell;          // the cell whose combo box is shown
  QPersistentModelIndex pressedButton;      // the button cell being pressed; invalid when none
  std::unique_ptr<QMouseEvent> pressEvent;  // the press that started the tracking
  bool bForwardingPress = false;            // the press is being handed to the view
};
