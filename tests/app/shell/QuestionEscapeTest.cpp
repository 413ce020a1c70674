// The main window's questions, and the first start's, answered with Escape
// and with the close box: each leaves the data file's bytes and the settings
// files as they were and goes no further (no folder panel, no other box or
// window).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMessageBox>
#include <functional>
#include <string>
#include <vector>

#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "datastore/LMonthlyBalances.h"
#include "app/shell/LFirstRunSetup.h"
#include "platform/PlatformFolders.h"
#include "tests/app/shell/DataCommandsTest.h"
#include "toolkit/LOptionDialog.h"
#include "toolkit/views/LCocoaListView.h"

namespace pwtest {
namespace {

// The data file with its journal, and the settings.
std::string BookAndSettingsBytes() {
  return FolderBytes(SharedFolder(), {"-shm"}) + "--\n" + FolderBytes(PlatformConfigFolder(), {".lock"});
}

// A payment and a reconciled payment in account 1, written before the
// window opens the book (its month cache marked current, as a closed
// session leaves it), which the register shows.
class QuestionEscape : public DataCommands {
 protected:
  void PrepareBook() override {
    LDataStore store("Pursewell");
    LTransactionsTable t(&store);
    ASSERT_TRUE(t.InsertTransaction(payment, {.nAccount = 1, .nAmount = -1000, .szDate = "2026-11-03", .nType = 4}));
    ASSERT_TRUE(t.InsertTransaction(
        reconciled, {.nAccount = 1, .nAmount = -400, .szDate = "2026-11-01", .nType = 4, .bReconciled = true}));
    ASSERT_TRUE(LAccountsTable(&store).UpdateAllCurrentBalances());
    ASSERT_TRUE(RebuildAllMonthlyBalances(&store));
    ASSERT_TRUE(MarkMonthlyBalancesCurrent(&store));
  }
  void SetUp() override {
    DataCommands::SetUp();
    main->SelectPullDownItem(kIdPeriodSelector, 0);  // All
    main->RefreshAccountSelector();
    main->SelectPullDownItem(kIdAccountSelector,
                             main->FindPullDownItemByData(kIdAccountSelector, static_cast<uint64_t>(1)));
    main->OnAccountChanged();
    main->RefreshTransactionList();
    ASSERT_EQ(main->GetListRowCount(kIdRegister), 2);
  }
  void SelectTransaction(const char* key) {
    auto* list = dynamic_cast<LCocoaListViewImpl*>(Control(main.get(), kIdRegister));
    ASSERT_NE(list, nullptr);
    list->manager()->selectRows({main->FindListRow(kIdRegister, kRegisterColumnKey, key, 0)}, false);
  }

  char payment[kShortTextSize] = {};
  char reconciled[kShortTextSize] = {};
};

// One question of the table: the command that asks it, on the transaction
// selected, after a box answered with a button, or the set-up's choice
// answered as the question is, when the question comes second.
struct AskedQuestion {
  const char* heading;  // the box answered without a button
  std::function<void(MainDialog&)> command;
  bool onReconciled;           // the reconciled payment is selected, else the payment
  const char* earlierHeading;  // a box answered first, with the button; null for none
  const char* earlierButton;
  bool setUpChoiceFirst;  // the first start's choice of accounts comes first
  size_t panels;          // the folder panels that open before the question
};

// Escape in the window, or its close box.
void AnswerWithoutAButton(QWidget* window, bool escape) {
  if (escape)
    PressKey(QApplication::focusWidget() && window->isAncestorOf(QApplication::focusWidget())
                 ? QApplication::focusWidget()
                 : window,
             Qt::Key_Escape);
  else
    window->close();
}

TEST_F(QuestionEscape, EscapeAndTheCloseBoxChangeNothing) {
  auto command = [](void (MainDialog::*call)()) { return [call](MainDialog& m) { (m.*call)(); }; };
  const AskedQuestion questions[] = {
      {"Confirm Restore", command(&MainDialog::OnRestoreData), false, nullptr, nullptr, false, 0},
      {"Error Restoring Data", command(&MainDialog::OnRestoreData), false, "Confirm Restore", "Restore from backup",
       false, 1},
      {"Delete Transactions", command(&MainDialog::OnDelete), false, nullptr, nullptr, false, 0},
      {"Void Transactions", command(&MainDialog::OnVoid), false, nullptr, nullptr, false, 0},
      {"Unreconcile Transaction", command(&MainDialog::OnUnreconcile), true, nullptr, nullptr, false, 0},
      {"Budget Report", command(&MainDialog::OnBudgetReport), false, nullptr, nullptr, false, 0},
      {"Pursewell Security - Password", [](MainDialog& m) { RunFirstRunSetup(&m.profile, m.hView); }, false, nullptr,
       nullptr, true, 0},
  };
  // A folder without a backup: the restore asks for another.
  const std::string empty = MakeTempDir("nobackup");
  for (const AskedQuestion& q : questions) {
    for (bool escape : {true, false}) {
      SCOPED_TRACE(std::string(q.heading) + (escape ? ", Escape" : ", close box"));
      SelectTransaction(q.onReconciled ? reconciled : payment);
      // What the window writes after its paint (the account chosen) is
      // written before the bytes are taken: it is no answer's doing.
      QCoreApplication::processEvents();
      const std::string before = BookAndSettingsBytes();
      FolderAnswers panels(q.panels ? std::vector<std::string>{empty} : std::vector<std::string>{});
      std::vector<Step> steps;
      if (q.earlierHeading) steps.push_back(Answer(q.earlierHeading, q.earlierButton));
      if (q.setUpChoiceFirst)
        steps.push_back(When([] { return dynamic_cast<LOptionDialog*>(ModalWindow()) != nullptr && !OpenBox(); },
                             [escape] { AnswerWithoutAButton(ModalWindow()->hWindow, escape); }));
      bool asked = false;
      steps.push_back(When([] { return OpenBox() != nullptr && OpenBox()->isVisible(); },
                           [&] {
                             asked = OpenBox()->text().toStdString() == q.heading;
                             AnswerWithoutAButton(OpenBox(), escape);
                           }));
      EXPECT_TRUE(RunModalWith(
          [&] {
            q.command(*main);
            return true;
          },
          std::move(steps)));
      EXPECT_TRUE(asked);
      EXPECT_EQ(panels.shown.size(), q.panels);
      EXPECT_TRUE(BookAndSettingsBytes() == before);
      EXPECT_TRUE(main->IsDataFileOpen());
    }
  }
  EXPECT_EQ(Sql("SELECT IFNULL(Deleted, 0) || IFNULL(Void, 0) || Reconciled FROM Transactions WHERE ID IN (" +
                std::string(payment) + ", " + reconciled + ") ORDER BY ID;"),
            "000\n001");
}

}  // namespace
}  // namespace pwtest
