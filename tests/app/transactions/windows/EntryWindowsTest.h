// Helpers of the tests of the entry windows (transaction dialog, split
// window, investment dialog) driven through the program's main window: the
// main window on a fresh user data file with the program's services filled
// in, the windows found as the innermost modal window, typing into their
// boxes and leaving them, choosing pull-down items, bubble tips and message
// boxes read as the user sees them, and the book read with the sqlite3 tool.
#pragma once

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <string>

#include "app/shell/MainDialogData.h"
#include "app/shell/program/LProgram.h"
#include "foundation/LLocaleFormat.h"
#include "tests/app/shell/DataCommandsTest.h"
#include "toolkit/cocoa/LCocoaPullDownListImpl.h"
#include "toolkit/cocoa/LCocoaTooltipImpl.h"

namespace pwtest {

// The modal window when it is of the class and no message box is up.
template <class Window>
Window* Modal() {
  return OpenBox() ? nullptr : dynamic_cast<Window*>(ModalWindow());
}

// Once a window of the class runs modally.
template <class Window>
Step WhenWindow(std::function<void(Window*)> action) {
  return When([] { return Modal<Window>() != nullptr; }, [action] { action(Modal<Window>()); });
}

// The text of the window's bubble tip while it is shown; empty otherwise.
inline std::string TipText(LWindow* w) {
  auto* tip = LCocoaTooltipImpl::fromWidget(w->bubbleTip.hTipWindow);
  return tip && tip->isVisible() ? tip->view()->text().toStdString() : std::string();
}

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

// Replaces the text of a text box or combo box by typing, as the user does
// (the box takes the focus, loses its old text, gets the keys).
inline void Type(LWindow* w, int id, const char* text) {
  QWidget* control = Control(w, id);
  ASSERT_NE(control, nullptr) << id;
  QLineEdit* edit = qobject_cast<QLineEdit*>(control);
  if (auto* combo = qobject_cast<QComboBox*>(control)) edit = combo->lineEdit();
  ASSERT_NE(edit, nullptr) << id;
  control->setFocus(Qt::MouseFocusReason);
  edit->selectAll();
  edit->del();
  TypeText(control, text);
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

inline std::string PullDownText(LWindow* w, int id) {
  char text[kShortTextSize];
  w->GetPullDownSelectedText(id, text);
  return text;
}

// Waits for a message box, keeps its heading and body and presses OK.
inline Step AnswerOk(std::string* seen) {
  return When([] { return OpenBox() != nullptr; }, [seen] {
    QMessageBox* box = OpenBox();
    *seen = box->text().toStdString() + "|" + box->informativeText().toStdString();
    for (QAbstractButton* b : box->buttons())
      if (b->text() == QStringLiteral("OK")) return Click(b);
    ADD_FAILURE() << "no OK button";
  });
}

// The main window on a fresh user data file, with the program's windows.
class EntryWindows : public DataCommands {
 protected:
  void SetUp() override {
    InitProgramServices();
    DataCommands::SetUp();
  }

  void ChooseAccount(int key) {
    main->SelectPullDownItem(kIdAccountSelector,
                             main->FindPullDownItemByData(kIdAccountSelector, static_cast<uint64_t>(key)));
    main->SendCommand(kCmdAccountSelected);
  }

  // Selects the register's (or investment list's) row of the key.
  void SelectRow(const std::string& key) {
    const int row = main->FindListRow(main->nListID, 0, key.c_str(), 0);
    ASSERT_GE(row, 0) << key;
    main->SelectListRow(main->nListID, row);
  }

  std::string Cell(const std::string& key, int column) {
    const int row = main->FindListRow(main->nListID, 0, key.c_str(), 0);
    char text[kShortTextSize] = "";
    if (row >= 0) main->GetListItemText(main->nListID, row, column, text);
    return text;
  }

  // Runs the main window's command; the steps drive the windows it opens.
  void Command(int command, std::vector<Step> steps) {
    EXPECT_TRUE(RunModalWith(
        [&] {
          main->SendCommand(command);
          return true;
        },
        std::move(steps)))
        << command;
  }

  // The amount as the document formats money.
  std::string Money(int64_t amount) {
    char text[kShortTextSize];
    FormatMoney(main->profile, amount, text, "", false);
    return text;
  }

  static std::string Balance(int account) {
    return Sql("SELECT AcctCurrentBal FROM Accounts WHERE ID = " + std::to_string(account) + ";");
  }
};

}  // namespace pwtest
