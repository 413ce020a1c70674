// Helpers of the tests of the entry windows (transaction dialog, split
// window, investment dialog) driven through the program's main window: the
// main window on a fresh user data file with the program's services filled
// in, the texts of their boxes, leaving a box, choosing pull-down items,
// editing list cells, and
// the book read with the sqlite3 tool (the modal windows, message boxes,
// typing and bubble tips: WindowTestUtil.h).
#pragma once

#include <QAction>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/MainDialogData.h"
#include "datastore/LDatePresets.h"
#include "program/LProgram.h"
#include "foundation/LDateTime.h"
#include "foundation/LLocaleFormat.h"
#include "tests/app/shell/DataCommandsTest.h"
#include "tests/support/ScopedEnv.h"
#include "toolkit/cocoa/LCocoaPullDownListImpl.h"
#include "toolkit/views/LCocoaListView.h"
#include "toolkit/views/LCocoaListViewCells.h"
#include "toolkit/views/LListViewColumnHandlers.h"

namespace pwtest {

// The text of a control as the window reads it.
inline std::string Text(LWindow* w, int id) {
  char text[kShortTextSize];
  w->GetControlText(id, text, sizeof text);
  return text;
}

inline std::string ComboText(LWindow* w, int id) {
  char text[kShortTextSize];
  w->GetComboText(id, text);
  return text;
}

// Moves the focus to the control, so the one that had it is left.
inline void Leave(LWindow* w, int to) { Control(w, to)->setFocus(Qt::TabFocusReason); }

// Chooses the pull-down item with the title, as the user does in its menu.
inline void Choose(LWindow* w, int id, const char* title) {
  auto* list = ControlAs<LCocoaPullDownListImpl>(w, id);
  ASSERT_NE(list, nullptr) << id;
  for (QAction* item : list->itemMenu()->actions())
    if (item->text() == QString::fromUtf8(title)) return item->trigger();
  ADD_FAILURE() << "no item " << title << " in " << id;
}

// Opens the editor of the list's cell and types the text, leaving the
// editor open, as a user does before clicking elsewhere.
inline void TypeIntoListCell(LWindow* w, int list, int row, int column, const char* text) {
  auto* view = dynamic_cast<LCocoaListViewImpl*>(w->GetListView(list));
  ASSERT_NE(view, nullptr);
  w->SelectListRow(list, row);
  view->setFocus();
  ShowListCellEditor(w, list, row, column, false);
  QLineEdit* field = qobject_cast<QLineEdit*>(view->cellDelegate->editor.data());
  ASSERT_NE(field, nullptr);
  field->selectAll();
  QTest::keyClicks(field, QString::fromUtf8(text));
}

// Types into the editor of the list's cell and ends the edit with Return.
inline void EditListCellText(LWindow* w, int list, int row, int column, const char* text) {
  TypeIntoListCell(w, list, row, column, text);
  auto* view = dynamic_cast<LCocoaListViewImpl*>(w->GetListView(list));
  QLineEdit* field = view ? qobject_cast<QLineEdit*>(view->cellDelegate->editor.data()) : nullptr;
  if (field) QTest::keyClick(field, Qt::Key_Return);
}

// Picks the item with the title from the pull-down of the list's cell, as
// the user does.
inline void PickListCellItem(LWindow* w, int list, int row, int column, const char* title) {
  auto* view = dynamic_cast<LCocoaListViewImpl*>(w->GetListView(list));
  ASSERT_NE(view, nullptr);
  const QModelIndex cell = view->manager()->indexOfRow(row, column);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
  QMenu* menu = LCocoaListViewCells::of(view)->_openedPDL;
  ASSERT_NE(menu, nullptr);
  for (QAction* item : menu->actions())
    if (item->text() == QString::fromUtf8(title)) {
      menu->setActiveAction(item);
      QTest::keyClick(menu, Qt::Key_Return);
      return;
    }
  ADD_FAILURE() << "no item " << title;
}

// The desktop's mail program as a stand-in first on PATH (while env lives),
// chosen in the e-mail settings; it writes the arguments it is given, one a
// line, into the file whose path is returned.
inline std::string UseDesktopMailStandIn(ScopedEnv& env) {
  const std::string tools = MakeTempDir("tools");
  EXPECT_TRUE(WriteFileText(tools + "/xdg-email", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + tools + "/argv'\n"));
  EXPECT_EQ(RunProgram({"chmod", "755", tools + "/xdg-email"}), "");
  const char* path = std::getenv("PATH");
  env.Set("PATH", (tools + ":" + (path ? path : "/usr/bin:/bin")).c_str());
  SetProfileString("Email", "UseAppleMail", "1");
  return tools + "/argv";
}

// The date as a person types it into the picker: its numbers in the order
// the picker shows year, month and day, joined by '/'.
inline std::string DateAsShownOrder(LWindow* w, int id, int year, int month, int day) {
  auto* picker = ControlAs<QDateTimeEdit>(w, id);
  if (!picker) return "";
  const QString format = picker->displayFormat();
  std::vector<std::pair<qsizetype, int>> fields = {{format.indexOf(QLatin1Char('y')), year},
                                                   {format.indexOf(QLatin1Char('M')), month},
                                                   {format.indexOf(QLatin1Char('d')), day}};
  std::sort(fields.begin(), fields.end());
  std::string text;
  for (const auto& field : fields) text += (text.empty() ? "" : "/") + std::to_string(field.second);
  return text;
}

// Selects the picker's whole text and types over it, as the user does.
inline void TypeDate(LWindow* w, int id, const std::string& text) {
  auto* picker = ControlAs<QDateTimeEdit>(w, id);
  ASSERT_NE(picker, nullptr) << id;
  picker->setFocus(Qt::MouseFocusReason);
  auto* edit = picker->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  edit->selectAll();
  QTest::keyClicks(picker, QString::fromStdString(text));
}

// Shows the "YYYY-MM-DD" day (at midnight) in the picker, as the program
// sets it.
inline void ShowDate(LWindow* w, int id, const char* iso) {
  time_t when = 0;
  ParseDateTime(&when, iso, "00:00:00");
  w->SetDateTime(id, &when);
}

// Clicks the part of the picker's date and types the text after it, as the
// user does.
inline void ClickPartAndTypeDate(LWindow* w, int id, QDateTimeEdit::Section part, const std::string& text) {
  auto* picker = ControlAs<QDateTimeEdit>(w, id);
  ASSERT_NE(picker, nullptr) << id;
  ASSERT_TRUE(ClickDatePart(picker, part)) << part;
  QTest::keyClicks(picker, QString::fromStdString(text));
}

inline std::string PullDownText(LWindow* w, int id) {
  char text[kShortTextSize];
  w->GetPullDownSelectedText(id, text);
  return text;
}

// The main window on a fresh user data file, with the program's windows.
class EntryWindows : public DataCommands {
 protected:
  void SetUp() override {
    InitProgramServices();
    DataCommands::SetUp();
  }
  void PrepareBook() override { RemoveTemplateCategories(); }  // the tests name their own

  void ChooseAccount(int key) {
    main->SelectPullDownItem(kIdAccountSelector,
                             main->FindPullDownItemByData(kIdAccountSelector, static_cast<uint64_t>(key)));
    main->SendCommand(kCmdAccountSelected);
  }

  // Selects the register's (or investment list's) row of the key.
  void SelectRow(const std::string& key) {
    const int row = main->FindListRow(main->ListID(), 0, key.c_str(), 0);
    ASSERT_GE(row, 0) << key;
    main->SelectListRow(main->ListID(), row);
  }

  std::string Cell(const std::string& key, int column) {
    const int row = main->FindListRow(main->ListID(), 0, key.c_str(), 0);
    char text[kShortTextSize] = "";
    if (row >= 0) main->GetListItemText(main->ListID(), row, column, text);
    return text;
  }

  // The amount as the document formats money.
  std::string Money(int64_t amount) {
    char text[kShortTextSize];
    FormatMoney(main->profile, amount, text, "", false);
    return text;
  }

  // An uncleared transaction of the account written with plain SQL (type,
  // payee and category keys as given); the next key the program gives
  // follows it.
  static std::string AddWithSql(int account, long long amount, const char* date, int type, int payee = 0,
                                int category = 0, const char* note = "note") {
    const std::string key = Sql("SELECT COALESCE(MAX(ID), 0) + 1 FROM Transactions;");
    Sql("INSERT INTO Transactions (ID, Account, Amount, PayAccount, ReferencedAccount, ReferencedID, Category, "
        "Note, TransactionDate, TransactionNumber, Cleared, Deleted, Void, TransactionType, Reconciled, "
        "SplitTransaction) VALUES (" +
        key + ", " + std::to_string(account) + ", " + std::to_string(amount) + ", " + std::to_string(payee) +
        ", 0, 0, " + std::to_string(category) + ", '" + note + "', '" + date + "', '', 0, 0, 0, " +
        std::to_string(type) + ", 0, 0);" +
        "DELETE FROM RecordKeys WHERE ListName = 'Transactions';"
        "INSERT INTO RecordKeys (ListName, NextKey) VALUES ('Transactions', " +
        key + " + 1);");
    return key;
  }

  static std::string Balance(int account) {
    return Sql("SELECT AcctCurrentBal FROM Accounts WHERE ID = " + std::to_string(account) + ";");
  }

  // Stores the date format of the Regional page (the three printed-date
  // columns of the Options row) and reloads the regional options and the
  // main window, as the Settings sheet's OK does. Undone at the test's end.
  void ChooseDateFormat(int format, int order, char separator) {
    Sql("UPDATE Misc SET PrintedDateFormat = " + std::to_string(format) + ", PrintedDateOrder = " +
        std::to_string(order) + ", PrintedDateSeparator = '" + std::string(1, separator) + "' WHERE ID = 'Options';");
    main->profile.LoadRegionalOptions();
    main->RefreshAfterDataChange(kRefreshBalances | kRefreshSelector | kRefreshList | kRefreshPanel |
                                 kRefreshReconciled);
    bDateFormatChosen = true;
  }
  // A "YYYY-MM-DD" date as the format prints it: the oracle of dates shown
  // in a chosen format.
  static std::string DateIn(int format, int order, char separator, const std::string& iso) {
    char text[kShortTextSize];
    FormatDateForPrint(format, order, separator, iso.c_str(), text);
    return text;
  }
  void TearDown() override {
    DataCommands::TearDown();
    if (bDateFormatChosen) ResetLocaleDatePatternForTesting();
  }
  bool bDateFormatChosen = false;  // ChooseDateFormat changed the process's date format
};

}  // namespace pwtest
