// The one-line text prompt: its texts, the keyboard focus on its input with
// the offered text selected, the typed answer on OK, the offered text kept
// on Cancel, the Help button only with a topic, and Find of the main window
// asking through it.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

#include "app/online/LTextPrompt.h"
#include "app/shell/LShellServices.h"
#include "datastore/LAppTables.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "tests/app/shell/DataCommandsTest.h"

namespace pwtest {
namespace {

// The prompt's state when it opened, then the given text typed where the
// keyboard focus is (as a person types) and the button clicked.
struct Seen {
  std::string title, label, input, okTitle;
  bool help = false;
  bool inputFocused = false;  // the input had the keyboard focus
};

Step Type(Seen* seen, const char* text, int button, const char* shot = nullptr) {
  return When([] {
    // Up and active: the window a person would type into.
    return dynamic_cast<LTextPromptDialog*>(ModalWindow()) != nullptr &&
           QApplication::activeWindow() == LCocoaWindowBase::currentModalWindow();
  }, [=] {
    LWindow* dialog = ModalWindow();
    seen->title = LCocoaWindowBase::currentModalWindow()->windowTitle().toStdString();
    char text1[kShortTextSize];
    seen->label = dialog->GetControlText(kIdTextPromptLabel, text1, sizeof text1);
    auto* shown = ControlAs<QLineEdit>(dialog, kIdTextPromptInput);
    seen->input = shown->text().toStdString() + (shown->selectedText() == shown->text() ? "" : " (not selected)");
    char ok[kShortTextSize] = "";
    GetButtonViewTitle(Control(dialog, kCmdOK), ok);
    seen->okTitle = ok;
    seen->help = Control(dialog, kCmdHelp) && Control(dialog, kCmdHelp)->isVisibleTo(Control(dialog, kCmdOK)->parentWidget());
    if (shot) {
      EXPECT_FALSE(SaveScreenshot(dialog, shot).empty());
    }
    seen->inputFocused = QApplication::focusWidget() == shown;
    // The offered text is selected: typing replaces it.
    if (QWidget* focus = QApplication::focusWidget()) TypeText(focus, text);
    Click(Control(dialog, button));
  });
}

TEST(TextPrompt, AnswersOnOKAndKeepsTheTextOnCancel) {
  char text[kShortTextSize] = "offered";
  Seen seen;
  bool ok = false;
  ASSERT_TRUE(RunModalWith(
      [&] {
        ok = RunTextPromptDialog(text, "Find the Payee", nullptr, "Enter the string you want to search for here.",
                                 nullptr, nullptr, "Search");
        return true;
      },
      {Type(&seen, "  typed text ", kCmdOK, "text-prompt")}));
  EXPECT_TRUE(ok);
  EXPECT_STREQ(text, "  typed text ");  // as typed: the caller trims
  EXPECT_EQ(seen.title, "Find the Payee");
  EXPECT_EQ(seen.label, "Enter the string you want to search for here.");
  EXPECT_EQ(seen.input, "offered");  // offered whole and selected
  EXPECT_TRUE(seen.inputFocused);
  EXPECT_EQ(seen.okTitle, "Search");
  EXPECT_FALSE(seen.help);

  // Cancel: the buffer keeps its text. Without a label the title names the
  // input; with a topic the Help button shows.
  ASSERT_TRUE(RunModalWith(
      [&] {
        ok = RunTextPromptDialog(text, "Name", nullptr, nullptr, "findtopic", nullptr, "OK");
        return true;
      },
      {Type(&seen, "lost", kCmdCancel)}));
  EXPECT_FALSE(ok);
  EXPECT_STREQ(text, "  typed text ");
  EXPECT_EQ(seen.label, "Name:");
  EXPECT_TRUE(seen.help);
}

// Find over the main window's register asks through the prompt and says
// when nothing matches.
TEST_F(DataCommands, FindAsksThroughTheTextPrompt) {
  g_shellServices.runTextPrompt = RunTextPromptDialog;
  LDataStore store("Pursewell");
  LTransactionsTable transactions(&store);
  char key[kShortTextSize];
  ASSERT_TRUE(transactions.InsertTransaction(key, main->nAccountID, -1250, 0, 0, "", "corner bakery", 0,
                                             "2026-01-05", "", 0, false, 1, false, false));
  main->SelectPullDownItem(kIdPeriodSelector, 0);  // All
  main->RefreshTransactionList();
  ASSERT_EQ(main->GetListRowCount(kIdRegister), 1);
  Seen seen;
  std::string body;
  EXPECT_TRUE(RunModalWith([&] { main->OnCommand(kCmdFind, 0); return true; },
                           {Type(&seen, "  BAKERY ", kCmdOK)}));
  EXPECT_EQ(seen.title, "Find a transaction");
  EXPECT_EQ(seen.okTitle, "OK");
  EXPECT_STREQ(main->szFindText, "BAKERY");
  EXPECT_EQ(main->GetListSelectedRow(kIdRegister), 0);
  EXPECT_TRUE(seen.inputFocused);
  // Again: the text found last is offered, selected, with the focus on it.
  EXPECT_TRUE(RunModalWith([&] { main->OnCommand(kCmdFind, 0); return true; },
                           {Type(&seen, "nothing like it", kCmdOK), Answer("Find a transaction", "OK", &body)}));
  EXPECT_EQ(seen.input, "BAKERY");
  EXPECT_TRUE(seen.inputFocused);
  g_shellServices.runTextPrompt = nullptr;
}

// Find, Find Next, the keys of the register and a click each move the
// selection as a person does it, and Edit and Delete of the toolbar follow
// at once: on for the row moved to, off again on the reconciled row each
// step starts from.
TEST_F(DataCommands, EditAndDeleteFollowTheRegisterSelectionHoweverItMoves) {
  g_shellServices.runTextPrompt = RunTextPromptDialog;
  LDataStore store("Pursewell");
  LTransactionsTable transactions(&store);
  for (const char* note : {"corner bakery", "rent", "bakery again", "water"}) {
    char key[kShortTextSize];
    ASSERT_TRUE(transactions.InsertTransaction(key, main->nAccountID, -1250, 0, 0, "", note, 0, "2026-01-05", "", 0,
                                               false, 1, false, false));
    if (std::string(note) == "rent") Sql(std::string("UPDATE Transactions SET Reconciled = 1 WHERE ID = ") + key);
  }
  main->SelectPullDownItem(kIdPeriodSelector, 0);  // All
  main->RefreshTransactionList();
  ASSERT_EQ(main->GetListRowCount(kIdRegister), 4);
  auto* register_ = ListOf(main.get(), kIdRegister);
  ASSERT_NE(register_, nullptr);
  auto rowOf = [&](const char* note) { return main->FindListRow(kIdRegister, kRegisterColumnNote, note, 0); };
  const int reconciled = rowOf("rent"), last = 3;
  ASSERT_GE(reconciled, 0);
  auto clickRow = [&](int row) {
    register_->scrollTo(register_->model()->index(row, 2));
    const QRect cell = register_->visualRect(register_->model()->index(row, 2));
    QTest::mouseClick(register_->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  };
  // As the X server types them: Ctrl and a letter give a control character.
  auto typeControl = [&](Qt::Key key) {
    QTest::sendKeyEvent(QTest::Click, register_, key, QString(QChar(key - Qt::Key_A + 1)), Qt::ControlModifier);
  };
  auto editable = [&] {
    QToolButton* edit = ToolButton(main.get(), kCmdEdit);
    QToolButton* remove = ToolButton(main.get(), kCmdDelete);
    return std::vector<bool>{edit && edit->isEnabled(), remove && remove->isEnabled()};
  };
  const std::vector<bool> on{true, true}, off{false, false};
  Seen seen;
  struct Case {
    const char* how;
    std::function<void()> move;
    int row;  // selected after the move
    bool fromNothing = false;  // no row selected and the focus on the period selector at first
  } cases[] = {
      {"Ctrl+F", [&] { EXPECT_TRUE(RunModalWith([&] { typeControl(Qt::Key_F); return true; },
                                                {Type(&seen, "bakery", kCmdOK)})); }, rowOf("corner bakery")},
      {"Ctrl+G", [&] { typeControl(Qt::Key_G); }, rowOf("bakery again")},
      {"Ctrl+End", [&] { QTest::keyClick(register_, Qt::Key_End, Qt::ControlModifier); }, last},
      {"Ctrl+Home", [&] { QTest::keyClick(register_, Qt::Key_Home, Qt::ControlModifier); }, 0},
      {"Down", [&] { QTest::keyClick(register_, Qt::Key_Down); }, reconciled + 1},
      {"click", [&] { clickRow(last); }, last},
      {"Ctrl+F from the period selector",
       [&] { EXPECT_TRUE(RunModalWith([&] {
               QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_F, QString(QChar(6)),
                                   Qt::ControlModifier);
               return true;
             }, {Type(&seen, "again", kCmdOK)})); },
       rowOf("bakery again"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    ASSERT_GE(c.row, 0);
    register_->setFocus();
    clickRow(reconciled);
    ASSERT_EQ(main->GetListSelectedRow(kIdRegister), reconciled);
    EXPECT_EQ(editable(), off);
    if (c.fromNothing) {
      register_->clearSelection();
      Control(main.get(), kIdPeriodSelector)->setFocus();
      ASSERT_EQ(main->GetListSelectedCount(kIdRegister), 0);
      EXPECT_EQ(editable(), off);
    }
    c.move();
    EXPECT_EQ(main->GetListSelectedRow(kIdRegister), c.row);
    EXPECT_EQ(main->GetListSelectedCount(kIdRegister), 1);
    EXPECT_EQ(editable(), on);
  }
  g_shellServices.runTextPrompt = nullptr;
}

}  // namespace
}  // namespace pwtest
