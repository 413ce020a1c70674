// The Payees window and the Add/Edit Payee dialog driven as a user does
// (keys, clicks, typed text, the text prompt) on a temporary book, checked
// with the sqlite3 tool: adding, renaming onto another payee with the
// Replace question, finding, deleting, the context menu, writes that fail,
// and the help topics of the Payees and Categories windows. Screenshots of
// the window and the dialog.
#include <gtest/gtest.h>

#include <QMenu>
#include <string>
#include <vector>

#include "app/transactions/LCategoriesWindow.h"
#include "app/transactions/LPayees.h"
#include "app/transactions/LPayeesWindow.h"
#include "tests/app/RecordWindowTest.h"
#include "toolkit/frame/LMainWindowServices.h"

namespace pwtest {
namespace {

// Each test fills the temporary book through AddPayee, AddTransaction or Query, and most then open
// an LPayeesWindow on profile_ and hand RunWindow a list of steps. A step waits for its window,
// dialog, prompt or message box, acts on it, and leaves the state that the next step waits for, so
// the order of the steps is part of the test. Steps store what they see in locals captured by
// reference, which are compared after RunWindow returns. The book is then queried directly, so the
// window's view and the stored rows are checked separately.
class PayeesWindow : public RecordWindowFixture {};

TEST_F(PayeesWindow, AddsAPayeeWithAnApostropheAndRefusesAnEmptyName) {
  // The payees go in out of list order on purpose. A plain text sort would put "item10" before
  // "item9", so the expected list only comes out if the digits are compared as numbers.
  AddPayee("Zed Hardware");
  AddPayee("Balance Adjusting Entry");
  AddPayee("item10");
  AddPayee("Acme Corp", "hardware");
  AddPayee("item9");
  LPayeesWindow window(&profile_);
  std::vector<std::string> before;
  std::string title, tip, selected;
  const bool ok = RunWindow(&window, {WhenUp(&window,
                                             [&] {
                                               // List column 1 holds the payee's name; the other
                                               // tests read the same column.
                                               before = ListRows(&window, 1);
                                               EXPECT_FALSE(SaveScreenshot(&window, "payees-window").empty());
                                               ListKey(&window, Qt::Key_N, Qt::ControlModifier);
                                             }),
                                      WhenWindow<LPayeeDialog>([&](LPayeeDialog* dialog) {
                                        title = dialog->hWindow->windowTitle().toStdString();
                                        // Three blanks count as no name. OK is refused and the
                                        // dialog stays open, so the next step meets the same
                                        // dialog with the tip showing.
                                        Type(dialog, kPayeeNameControl, "   ");
                                        Click(Control(dialog, kCmdOK));
                                      }),
                                      WhenWindow<LPayeeDialog>([&](LPayeeDialog* dialog) {
                                        tip = TipText(dialog);
                                        // The blanks around the name must be gone in the stored
                                        // row, while the apostrophe, which would end a quoted SQL
                                        // text if passed through raw, must survive.
                                        Type(dialog, kPayeeNameControl, " O'Brien ");
                                        TypeText(Control(dialog, kPayeeNotesControl), "Corner shop, pays cash");
                                        EXPECT_FALSE(SaveScreenshot(dialog, "payee-dialog-add").empty());
                                        Click(Control(dialog, kCmdOK));
                                      }),
                                      WhenUp(&window, [&] {
                                        // Runs once the dialog has closed: the payee just added is
                                        // expected to be the selected row.
                                        selected = SelectedText(&window);
                                        window.hWindow->close();
                                      })});
  EXPECT_TRUE(ok);
  // Natural order, letter case ignored; the balancing-entry payee hidden.
  EXPECT_EQ(before, (std::vector<std::string>{"Acme Corp", "item9", "item10", "Zed Hardware"}));
  EXPECT_EQ(title, "Add Payee");
  EXPECT_EQ(tip, "Please enter a name for this payee.");
  EXPECT_EQ(selected, "O'Brien");
  // Only the new payee begins with O, so one row comes back, its columns joined by "|". Deleted is
  // 0 for a live payee.
  EXPECT_EQ(Query("SELECT PayName, Notes, Deleted FROM PayAccounts WHERE PayName LIKE 'O%'"),
            "O'Brien|Corner shop, pays cash|0");
}

// Payee A renamed to B's name: after Cancel the dialog is still open; with
// Replace Payee one B remains with A's notes, A's payments, deposits and
// schedules carry B's key, its transfer line keeps A's.
TEST_F(PayeesWindow, RenamingOntoAnotherPayeeAsksAndMerges) {
  const std::string a = AddPayee("Northwind", "from A");
  const std::string b = AddPayee("Contoso", "from B");
  // The keys are needed in two forms: as text to build SQL and expected output, as numbers for
  // AddTransaction.
  const int ia = std::stoi(a), ib = std::stoi(b);
  const std::string payment = AddTransaction(1, -1250, 4, "2024-02-01", 0, ia);
  const std::string deposit = AddTransaction(1, 5000, 0, "2024-02-02", 0, ia);
  // Type 5 is a transfer line. It carries A's key just as the payment and the deposit do, so a
  // merge that moved every transaction of A without looking at the type would fail the check
  // below.
  const std::string transfer = AddTransaction(1, -700, 5, "2024-02-03", 0, ia);
  AddTransaction(2, -300, 4, "2024-02-04", 0, ib);
  // The schedule is written straight into its table with A's key, to show that the merge reaches
  // beyond Transactions.
  Query("INSERT INTO ScheduledTransactions (ID, Account, Amount, PayAccount, Deleted) VALUES (1, 1, -50, " + a +
        ", 0)");
  LPayeesWindow window(&profile_);
  std::string question, shown, title;
  bool stillOpen = false;
  std::vector<std::string> after;
  RunWindow(&window, {WhenUp(&window,
                             [&] {
                               SelectRows(&window, {"Northwind"});
                               // Return on the selected row opens the edit dialog for it.
                               ListKey(&window, Qt::Key_Return);
                             }),
                      WhenWindow<LPayeeDialog>([&](LPayeeDialog* dialog) {
                        title = dialog->hWindow->windowTitle().toStdString();
                        char name[kShortTextSize];
                        dialog->GetControlText(kPayeeNameControl, name, sizeof name);
                        shown = name;
                        EXPECT_FALSE(SaveScreenshot(dialog, "payee-dialog-edit").empty());
                        Type(dialog, kPayeeNameControl, "Contoso");
                        // The name now belongs to B, so OK brings up the question that the next
                        // step cancels.
                        dialog->PostCommand(kCmdOK);
                      }),
                      AnswerBox("Cancel", &question), WhenWindow<LPayeeDialog>([&](LPayeeDialog* dialog) {
                        // Getting here shows that Cancel kept the dialog. It still holds
                        // "Contoso", so a second OK asks again without any retyping.
                        stillOpen = true;
                        dialog->PostCommand(kCmdOK);
                      }),
                      AnswerBox("Replace Payee"), WhenUp(&window, [&] {
                        after = ListRows(&window, 1);
                        window.hWindow->close();
                      })});
  EXPECT_EQ(title, "Edit Payee");
  EXPECT_EQ(shown, "Northwind");
  EXPECT_EQ(question, "Edit Payee|The payee exists. Do you want to replace the existing payee?");
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(after, (std::vector<std::string>{"Contoso"}));
  // A's row is not removed: it keeps its name and notes and is marked deleted. B's row keeps its
  // key and name and takes the notes "from A".
  EXPECT_EQ(Query("SELECT ID, PayName, Notes, Deleted FROM PayAccounts ORDER BY ID"),
            a + "|Northwind|from A|1\n" + b + "|Contoso|from A|0");
  EXPECT_EQ(Query("SELECT ID, PayAccount FROM Transactions WHERE ID IN (" + payment + ", " + deposit + ", " + transfer +
                  ") ORDER BY ID"),
            payment + "|" + b + "\n" + deposit + "|" + b + "\n" + transfer + "|" + a);
  EXPECT_EQ(Query("SELECT PayAccount FROM ScheduledTransactions"), b);
}

// Find through Command-F and the prompt selects "Acme Corp" for "acme";
// Find Next walks on (notes count), says when none is left and then starts
// at the top again. Blank and unknown texts are answered.
TEST_F(PayeesWindow, FindAndFindNextWrapAround) {
  AddPayee("Acme Corp");
  // Matches by its notes alone, in capitals. In list order the matches are Acme Corp, acme
  // hardware, Bolt; Zed matches nothing.
  AddPayee("Bolt", "paid ACME for bolts");
  AddPayee("Zed");
  AddPayee("acme hardware");
  LPayeesWindow window(&profile_);
  std::vector<std::string> found;
  std::string none, blank, unknown;
  auto selected = [&] { found.push_back(SelectedText(&window)); };
  RunWindow(&window,
            {WhenUp(&window, [&] { ListKey(&window, Qt::Key_F, Qt::ControlModifier); }), AnswerPrompt("acme"),
             WhenUp(&window,
                    [&] {
                      selected();
                      // Two steps of Find Next use up the remaining matches, acme hardware and
                      // Bolt.
                      for (int i = 0; i < 2; ++i) {
                        ListKey(&window, Qt::Key_G, Qt::ControlModifier);
                        selected();
                      }
                      // The third Find Next has nothing left and opens the message that the next
                      // step answers.
                      window.PostCommand(kCmdListFindNext);
                    }),
             AnswerBox("OK", &none),
             WhenUp(&window,
                    [&] {
                      // After that message the search begins again from the top, which gives the
                      // fourth entry, Acme Corp.
                      ListKey(&window, Qt::Key_G, Qt::ControlModifier);
                      selected();
                      window.PostCommand(kCmdListFind);
                    }),
             AnswerPrompt("   "), AnswerBox("OK", &blank), WhenUp(&window, [&] { window.PostCommand(kCmdListFind); }),
             AnswerPrompt("nowhere"), AnswerBox("OK", &unknown), CloseWhenUp(&window)});
  EXPECT_EQ(found, (std::vector<std::string>{"Acme Corp", "acme hardware", "Bolt", "Acme Corp"}));
  EXPECT_EQ(none, "Search Complete|No more payees matching \"acme\" could be found.");
  EXPECT_EQ(blank, "Find the Payee|Please enter a valid string to search");
  EXPECT_EQ(unknown, "Find the Payee|The string \"nowhere\" cannot be found in Payee Names or Payee Notes.");
  // The search for "nowhere" ran last, so its failure must have cleared the flag that the earlier
  // hits set.
  EXPECT_FALSE(window.bFound);
}

// Find follows the list's order after the list is sorted again (a click on
// the column's header) and after the rows changed.
TEST_F(PayeesWindow, FindFollowsTheListWhenItsOrderChanges) {
  AddPayee("Alpha", "x marks");
  AddPayee("Beta");
  const std::string gamma = AddPayee("Gamma");
  LPayeesWindow window(&profile_);
  std::vector<std::string> found;
  auto selected = [&] {
    // The row number is recorded with the name because the same payee is found twice; only its row
    // shows that the order changed.
    found.push_back(SelectedText(&window) + "@" + std::to_string(window.GetListFirstSelectedRow(kIdRecordList)));
  };
  RunWindow(&window, {WhenUp(&window, [&] { window.PostCommand(kCmdListFind); }), AnswerPrompt("x m"),
                      WhenUp(&window,
                             [&] {
                               selected();
                               // Sorts the names descending: Gamma, Beta, Alpha. Alpha moves from
                               // row 0 to row 2.
                               window.SortByColumnAscending(1, false);
                               window.PostCommand(kCmdListFind);
                             }),
                      AnswerPrompt("x m"),
                      WhenUp(&window,
                             [&] {
                               selected();
                               // Gamma takes the notes; the list is filled anew.
                               Query("UPDATE PayAccounts SET Notes = 'x marks' WHERE ID = " + gamma);
                               SelectRows(&window, {"Alpha"});
                               // Deleting Alpha makes the window read the book again, which is how
                               // it learns of Gamma's new notes.
                               window.PostCommand(kCmdListDelete);
                             }),
                      AnswerBox("Delete"), WhenUp(&window, [&] { window.PostCommand(kCmdListFind); }),
                      AnswerPrompt("x m"), WhenUp(&window, selected), CloseWhenUp(&window)});
  // The last entry also shows that the descending order outlives the refill: with Gamma and Beta
  // left, Gamma is at row 0, where an ascending list would have it at row 1.
  EXPECT_EQ(found, (std::vector<std::string>{"Alpha@0", "Alpha@2", "Gamma@0"}));
}

TEST_F(PayeesWindow, DeleteAsksAndMarksTheSelectedPayeesDeleted) {
  const std::string a = AddPayee("Alpha"), b = AddPayee("Beta"), c = AddPayee("Gamma");
  const std::string payment = AddTransaction(1, -100, 4, "2024-01-01", 0, std::stoi(a));
  LPayeesWindow window(&profile_);
  std::string question;
  std::vector<std::string> after;
  RunWindow(&window, {WhenUp(&window,
                             [&] {
                               // The two selected rows are not neighbours, so Beta between them
                               // shows that only selected rows are deleted.
                               SelectRows(&window, {"Alpha", "Gamma"});
                               window.PostCommand(kCmdListDelete);
                             }),
                      AnswerBox("Cancel"),
                      WhenUp(&window,
                             [&] {
                               EXPECT_EQ(window.GetListRowCount(kIdRecordList), 3);
                               // Nothing is selected again after Cancel, so both rows must still
                               // be selected for the Delete key to remove them.
                               ListKey(&window, Qt::Key_Delete);
                             }),
                      AnswerBox("Delete", &question), WhenUp(&window, [&] {
                        after = ListRows(&window, 1);
                        window.hWindow->close();
                      })});
  EXPECT_EQ(question, "Delete payee|Are you sure that you would like to delete the selected payee?");
  EXPECT_EQ(after, (std::vector<std::string>{"Beta"}));
  // The rows stay in the table in the order they were added: Alpha 1, Beta 0, Gamma 1.
  EXPECT_EQ(Query("SELECT group_concat(Deleted) FROM PayAccounts"), "1,0,1");
  // The transactions keep their payee's key.
  EXPECT_EQ(Query("SELECT PayAccount FROM Transactions WHERE ID = " + payment), a);
}

// A write the book refuses (an SQLite trigger) is reported; the dialog stays
// open and nothing changes.
TEST_F(PayeesWindow, AFailedWriteIsReportedAndChangesNothing) {
  AddPayee("Alpha", "notes");
  AddPayee("Beta");
  // The trigger must come after the payees, whose own inserts it would refuse, and before the
  // dump, so that both dumps contain it.
  Query(RefuseWritesSQL("PayAccounts"));
  const std::string before = Dump();
  LPayeesWindow window(&profile_);
  bool stayed = false;
  // The two callbacks type a changed name and a new name into the dialog. Each save is refused,
  // then the deletion, which gives the three messages below.
  const std::vector<std::string> messages = RunRefusedWrites<LPayeeDialog>(
      &window, "Alpha", [](LPayeeDialog* d) { Type(d, kPayeeNameControl, "Alpha Two"); },
      [](LPayeeDialog* d) { Type(d, kPayeeNameControl, "Gamma"); }, &stayed);
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "Pursewell|The payee could not be saved.", "Pursewell|The payee could not be saved.",
                          "Pursewell|The selected payees could not be deleted; nothing was changed."}));
  EXPECT_TRUE(stayed);
  EXPECT_EQ(Dump(), before);
}

TEST_F(PayeesWindow, ContextMenuEnablesItsItemsByTheSelectionAndTheLastFind) {
  AddPayee("Alpha");
  AddPayee("Beta");
  LPayeesWindow window(&profile_);
  std::vector<std::vector<std::string>> menus;
  auto readMenu = When([] { return QApplication::activePopupWidget() != nullptr; },
                       [&] {
                         QWidget* menu = QApplication::activePopupWidget();
                         std::vector<std::string> items;
                         for (QAction* action : menu->actions())
                           items.push_back(action->isSeparator()
                                               ? std::string("-")
                                               : action->text().toStdString() + (action->isEnabled() ? "" : " (off)"));
                         menus.push_back(items);
                         // The menu must be closed here, or the next step would not find the
                         // window ready. The same step serves both menus.
                         menu->close();
                       });
  RunWindow(&window, {WhenUp(&window, [&] { window.PostCommand(kCmdListContextMenu); }), readMenu,
                      WhenUp(&window,
                             [&] {
                               // Two rows are selected before the find, so the second menu shows
                               // the state after the find has replaced that selection.
                               SelectRows(&window, {"Alpha", "Beta"});
                               window.PostCommand(kCmdListFind);
                             }),
                      AnswerPrompt("bet"), WhenUp(&window, [&] { window.PostCommand(kCmdListContextMenu); }), readMenu,
                      CloseWhenUp(&window)});
  // Stops the test here, since the lines below index both entries.
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[0], (std::vector<std::string>{"Add", "Delete (off)", "Edit (off)", "-", "Find", "Find Next (off)"}));
  // The find selected Beta alone.
  EXPECT_EQ(menus[1], (std::vector<std::string>{"Add", "Delete", "Edit", "-", "Find", "Find Next"}));
}

// The help handler captures nothing, so it leaves the topic here for the test to read.
std::string g_topic;

// Help opens the window's own topic.
TEST_F(PayeesWindow, PayeesAndCategoriesWindowsOpenTheirHelpTopics) {
  GetMainWindowServices().openHelpTopic = [](const char* topic) { g_topic = topic; };
  LCategoriesWindow categories(&profile_);
  // The help command is called directly; neither window has to be run for it.
  categories.OnHelp();
  EXPECT_EQ(g_topic, "categorydlg");
  LPayeesWindow payees(&profile_);
  payees.OnHelp();
  EXPECT_EQ(g_topic, "payeedlg");
  // The services outlive this test, so the handler is taken out again and later tests do not call
  // it.
  GetMainWindowServices().openHelpTopic = nullptr;
}

}  // namespace
}  // namespace pwtest
