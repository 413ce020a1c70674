// Find of the main window asking through the one-line text prompt, and
// Edit and Delete of the toolbar following the register's selection however
// Find, the keys or a click move it.
#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <string>
#include <vector>

#include "app/kit/LTextPrompt.h"
#include "datastore/LAppTables.h"
#include "tests/app/kit/TextPromptSteps.h"
#include "tests/app/shell/DataCommandsTest.h"

namespace pwtest {
namespace {

// Find over the main window's register asks through the prompt and says
// when nothing matches.
TEST_F(DataCommands, FindAsksThroughTheTextPrompt) {
  LDataStore store("Pursewell");
  LTransactionsTable transactions(&store);
  char key[kShortTextSize];
  ASSERT_TRUE(transactions.InsertTransaction(key, {.nAccount = main->AccountID(),
                                                   .nAmount = -1250,
                                                   .szNote = "corner bakery",
                                                   .szDate = "2026-01-05",
                                                   .nType = 1}));
  main->SelectPullDownItem(kIdPeriodSelector, 0);  // All
  main->RefreshTransactionList();
  ASSERT_EQ(main->GetListRowCount(kIdRegister), 1);
  PromptSeen seen;
  std::string body;
  EXPECT_TRUE(RunModalWith(
      [&] {
        main->OnCommand(kCmdFind, 0);
        return true;
      },
      {AnswerTextPrompt(&seen, "  BAKERY ", kCmdOK)}));
  EXPECT_EQ(seen.title, "Find a transaction");
  EXPECT_EQ(seen.okTitle, "OK");
  EXPECT_STREQ(main->FindText(), "BAKERY");
  EXPECT_EQ(main->GetListSelectedRow(kIdRegister), 0);
  EXPECT_TRUE(seen.inputFocused);
  // Again: the text found last is offered, selected, with the focus on it.
  EXPECT_TRUE(RunModalWith(
      [&] {
        main->OnCommand(kCmdFind, 0);
        return true;
      },
      {AnswerTextPrompt(&seen, "nothing like it", kCmdOK), Answer("Find a transaction", "OK", &body)}));
  EXPECT_EQ(seen.input, "BAKERY");
  EXPECT_TRUE(seen.inputFocused);
}

// Find, Find Next, the keys of the register and a click each move the
// selection as a person does it, and Edit and Delete of the toolbar follow
// at once: on for the row moved to, off again on the reconciled row each
// step starts from.
TEST_F(DataCommands, EditAndDeleteFollowTheRegisterSelectionHoweverItMoves) {
  LDataStore store("Pursewell");
  LTransactionsTable transactions(&store);
  for (const char* note : {"corner bakery", "rent", "bakery again", "water"}) {
    char key[kShortTextSize];
    ASSERT_TRUE(transactions.InsertTransaction(
        key, {.nAccount = main->AccountID(), .nAmount = -1250, .szNote = note, .szDate = "2026-01-05", .nType = 1}));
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
  PromptSeen seen;
  struct Case {
    const char* how;
    std::function<void()> move;
    int row;                   // selected after the move
    bool fromNothing = false;  // no row selected and the focus on the period selector at first
  } cases[] = {
      {"Ctrl+F",
       [&] {
         EXPECT_TRUE(RunModalWith(
             [&] {
               typeControl(Qt::Key_F);
               return true;
             },
             {AnswerTextPrompt(&seen, "bakery", kCmdOK)}));
       },
       rowOf("corner bakery")},
      {"Ctrl+G", [&] { typeControl(Qt::Key_G); }, rowOf("bakery again")},
      {"Ctrl+End", [&] { QTest::keyClick(register_, Qt::Key_End, Qt::ControlModifier); }, last},
      {"Ctrl+Home", [&] { QTest::keyClick(register_, Qt::Key_Home, Qt::ControlModifier); }, 0},
      {"Down", [&] { QTest::keyClick(register_, Qt::Key_Down); }, reconciled + 1},
      {"click", [&] { clickRow(last); }, last},
      {"Ctrl+F from the period selector",
       [&] {
         EXPECT_TRUE(RunModalWith(
             [&] {
               QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_F, QString(QChar(6)),
                                   Qt::ControlModifier);
               return true;
             },
             {AnswerTextPrompt(&seen, "again", kCmdOK)}));
       },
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
}

}  // namespace
}  // namespace pwtest
