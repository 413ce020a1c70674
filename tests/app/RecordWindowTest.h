// Helpers of the tests of the record list windows (payees, categories,
// securities) and their dialogs: a temporary book, answering the text
// prompt, and the rows of the list (the modal windows,
// message boxes, waiting for a window, typing and bubble tips:
// WindowTestUtil.h).
#pragma once

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <algorithm>
#include <string>
#include <vector>

#include "app/kit/LRecordListWindow.h"
#include "app/kit/LTextPrompt.h"
#include "tests/app/BookFixture.h"
#include "tests/support/WindowTestUtil.h"
#include "tests/support/ScopedEnv.h"

namespace pwtest {

// A temporary book; Find asks through the program's own text prompt.
class RecordWindowFixture : public BookFixture {
 protected:
  void SetUp() override {
    BookFixture::SetUp();
    env_.Set("LC_ALL", "en_US.UTF-8");
  }

  // The whole book as text, to show that nothing changed.
  std::string Dump() { return Query(".dump"); }

  ScopedEnv env_;
};

// Answers the text prompt with the text (typed over the offered one).
inline Step AnswerPrompt(const char* text) {
  return When([] { return dynamic_cast<LTextPromptDialog*>(ModalWindow()) != nullptr; },
              [text] {
                LWindow* prompt = ModalWindow();
                Type(prompt, kIdTextPromptInput, text);
                Click(Control(prompt, kCmdOK));
              });
}

// The list's rows, their visible cells joined by '|'.
inline std::vector<std::string> ListRows(LWindow* w, int columns) {
  std::vector<std::string> rows;
  for (int r = 0; r < w->GetListRowCount(kIdRecordList); ++r) {
    std::string row;
    for (int c = 1; c <= columns; ++c) {
      char cell[kShortTextSize];
      w->GetListItemText(kIdRecordList, r, c, cell);
      row += std::string(c > 1 ? "|" : "") + cell;
    }
    rows.push_back(row);
  }
  return rows;
}

// Column 1 of the selected rows, in list order, joined by ';'.
inline std::string SelectedText(LWindow* w) {
  std::vector<int> rows;
  for (LVSelectedRowsIterator it(w, kIdRecordList); it.IsValid(); it.Next()) rows.push_back(it.GetRow());
  std::sort(rows.begin(), rows.end());
  std::string texts;
  for (int row : rows) {
    char cell[kShortTextSize];
    w->GetListItemText(kIdRecordList, row, 1, cell);
    texts += std::string(texts.empty() ? "" : ";") + cell;
  }
  return texts;
}

// Selects the rows whose column 1 shows the texts, as clicks with the
// control key do.
inline void SelectRows(LWindow* w, const std::vector<std::string>& texts) {
  QWidget* list = w->GetListView(kIdRecordList);
  auto* view = qobject_cast<QAbstractItemView*>(list);
  if (!view && list) view = list->findChild<QAbstractItemView*>();
  ASSERT_NE(view, nullptr);
  view->clearSelection();
  for (const std::string& text : texts) {
    const int row = w->FindListRow(kIdRecordList, 1, text.c_str(), 0);
    ASSERT_GE(row, 0) << text;
    view->selectionModel()->select(view->model()->index(row, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
}

// Runs the list window modally while the steps drive it.
inline bool RunWindow(LRecordListWindow* window, std::vector<Step> steps) {
  return RunModalWith(
      [window] {
        window->Run(nullptr);
        return true;
      },
      std::move(steps));
}

// Closes the window once it is up again.
inline Step CloseWhenUp(LWindow* window) {
  return WhenUp(window, [window] { window->hWindow->close(); });
}

// Sends a key to the list, as the user types it there.
inline void ListKey(LWindow* w, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  PressKey(w->GetListView(kIdRecordList), qtKey, modifiers);
}

// With the book refusing every write (triggers set by the caller): edits
// the record of the row (edit changes the dialog's values) and clicks OK,
// adds a record (fill gives its values), then deletes the row's record. The
// messages of the three failures, the dialogs still open after theirs (false
// when one closed).
template <class Dialog>
std::vector<std::string> RunRefusedWrites(LRecordListWindow* window, const char* row, std::function<void(Dialog*)> edit,
                                          std::function<void(Dialog*)> fill, bool* dialogsStayed) {
  std::vector<std::string> messages(3);
  int stayed = 0;
  auto cancel = WhenWindow<Dialog>([&](Dialog* dialog) {
    ++stayed;
    Click(Control(dialog, kCmdCancel));
  });
  RunWindow(window, {WhenUp(window,
                            [&] {
                              SelectRows(window, {row});
                              ListKey(window, Qt::Key_Return);
                            }),
                     WhenWindow<Dialog>([&](Dialog* dialog) {
                       edit(dialog);
                       dialog->PostCommand(kCmdOK);
                     }),
                     AnswerBox("OK", &messages[0]), cancel, WhenUp(window, [&] { window->PostCommand(kCmdListAdd); }),
                     WhenWindow<Dialog>([&](Dialog* dialog) {
                       fill(dialog);
                       dialog->PostCommand(kCmdOK);
                     }),
                     AnswerBox("OK", &messages[1]), cancel,
                     WhenUp(window,
                            [&] {
                              SelectRows(window, {row});
                              window->PostCommand(kCmdListDelete);
                            }),
                     AnswerBox("Delete"), AnswerBox("OK", &messages[2]), CloseWhenUp(window)});
  *dialogsStayed = stayed == 2;
  return messages;
}

// The triggers that make the book refuse every insert and update of the
// table.
inline std::string RefuseWritesSQL(const std::string& table) {
  return "CREATE TRIGGER NoUpdates BEFORE UPDATE ON " + table + " BEGIN SELECT RAISE(ABORT, 'injected'); END;" +
         "CREATE TRIGGER NoInserts BEFORE INSERT ON " + table + " BEGIN SELECT RAISE(ABORT, 'injected'); END";
}

}  // namespace pwtest
