// The account windows on a temporary book: the Add/Edit Account dialog
// (adding bank, card and investment accounts, editing with the balances
// rebuilt, its checks, credentials stored protected, an account that
// vanished while the dialog was open), the Accounts window (rows, deleting
// with its questions and cascade, finding) and the first-run set-up.
// Screenshots of the dialog and the window.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <string>
#include <vector>

#include "app/kit/LTextPrompt.h"
#include "app/online/LAddFIDialog.h"
#include "app/online/LInstitutionPrompts.h"
#include "app/shell/LAccountDialog.h"
#include "app/shell/LAccountsList.h"
#include "app/shell/LFirstRunSetup.h"
#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "foundation/LPreferences.h"
#include "tests/app/BookFixture.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ProgramDriver.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/WindowTestUtil.h"
#include "toolkit/LOptionDialog.h"
#include "toolkit/frame/LMainWindowServices.h"
#include "toolkit/cocoa/LCocoaPullDownListImpl.h"
#include "toolkit/cocoa/LCocoaTooltipImpl.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/cocoa/LCocoaWindowImpl.h"
#include "toolkit/cocoa/LMacWindowServices.h"

namespace pwtest {
namespace {

// Goes through the window's own text call, the one used for every control kind read here, and cuts
// nothing short of kShortTextSize; longer texts would not compare whole.
std::string Text(LWindow* w, int id) {
  char text[kShortTextSize];
  w->GetControlText(id, text, sizeof text);
  return text;
}

// Works through the edit itself: the old text is selected and deleted, then the new one is typed,
// so the dialog sees edits as from a user. An empty text just leaves the field empty, which the
// checks for a missing name or amount rely on. The ASSERT leaves this helper alone; the calling
// step goes on after a failure.
void Replace(LWindow* w, int id, const char* text) {
  auto* edit = ControlAs<QLineEdit>(w, id);
  ASSERT_NE(edit, nullptr) << id;
  edit->selectAll();
  edit->del();
  TypeText(edit, text);
}

// Selects every row of the accounts list, as Command-A does.
void SelectAllRows(LWindow* w) {
  QWidget* list = w->GetListView(kIdRecordList);
  auto* view = qobject_cast<QAbstractItemView*>(list);
  // GetListView may give the item view itself or a widget that holds one, so both are accepted
  // here.
  if (!view && list) view = list->findChild<QAbstractItemView*>();
  ASSERT_NE(view, nullptr);
  view->selectAll();
}

// Selects the rows of the accounts of the keys (only those), as clicks
// with Ctrl do, and presses the Delete key in the list.
void SelectAccountsAndPressDelete(LWindow* window, const std::vector<std::string>& keys) {
  auto* view = qobject_cast<QAbstractItemView*>(window->GetListView(kIdRecordList));
  ASSERT_NE(view, nullptr);
  // The selection starts empty so that the keys given are the whole selection afterwards, whatever
  // row the window had selected on opening.
  view->selectionModel()->clearSelection();
  for (const std::string& key : keys) {
    // Rows are found by the text of column 0, which shows the account's ID; a key that has no row
    // gives a negative number and stops the helper before anything is deleted.
    const int row = window->FindListRow(kIdRecordList, 0, key.c_str(), 0);
    ASSERT_GE(row, 0) << key;
    view->selectionModel()->select(view->model()->index(row, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  // Guards the delete that follows: a key given twice, or a row that did not take the selection,
  // makes the counts differ and the Delete key is not pressed.
  ASSERT_EQ(window->GetListSelectedCount(kIdRecordList), static_cast<int>(keys.size()));
  PressKey(view, Qt::Key_Delete);
}

// Gives an empty string both when there is no tip and when one exists but is hidden, so callers
// can use an empty result as "the dialog refused nothing".
std::string TipText(LWindow* w) {
  auto* tip = LCocoaTooltipImpl::fromWidget(w->bubbleTip.hTipWindow);
  return tip && tip->isVisible() ? tip->view()->text().toStdString() : std::string();
}

// The institution list's items, "|" between them (selecting each in turn).
std::string InstitutionTitles(LWindow* w) {
  // Leaves the last item of the list selected, so a test that goes on to use the institution must
  // choose it again after this call.
  std::string all;
  for (int i = 0; i < w->GetPullDownItemCount(kIdInstitution); ++i) {
    w->SelectPullDownItem(kIdInstitution, i);
    char text[kShortTextSize];
    w->GetPullDownSelectedText(kIdInstitution, text);
    all += std::string(i ? "|" : "") + text;
  }
  return all;
}

// Chooses the institution list's item, as the user does; the item the list
// shows afterwards.
std::string ChooseInstitution(LWindow* w, const char* title) {
  // Selecting by title does not by itself act as a choice, so the command is sent after it. For
  // "Add new Financial Institution" that command runs a nested dialog and returns once it closes,
  // which is why the text read afterwards is already the added bank's name.
  w->SelectPullDownItemByTitle(kIdInstitution, title);
  w->SendCommand(kCmdInstitutionChanged);
  char text[kShortTextSize];
  w->GetPullDownSelectedText(kIdInstitution, text);
  return text;
}

// Answers the Add Financial Institution dialog (opened by "Add new
// Financial Institution") with a bank of the user's own, "Own Bank".
Step AddOwnBank() {
  // Waits until the top modal window is the institution dialog. In a step list it stands after the
  // step that chose "Add new Financial Institution", yet it runs while that step is still inside
  // its SendCommand.
  return When([] { return dynamic_cast<LAddFIDialog*>(ModalWindow()) != nullptr; },
              [] {
                LWindow* d = ModalWindow();
                Type(d, kIdFIName, "Own Bank");
                Type(d, kIdFIId, "2");
                Type(d, kIdFIOrg, "OB");
                Type(d, kIdFIUrl, "https://ob.example/ofx");
                Type(d, kIdFIPort, "443");
                Type(d, kIdFIBankId, "021000021");
                Click(Control(d, kCmdOK));
              });
}

class Accounts : public BookFixture {
 protected:
  // Fixes the locale, so that literals such as "$85.00" and the US path of the first-run set-up do
  // not depend on the machine the tests run on. The test of a first run outside the US sets the
  // variable again after this.
  void SetUp() override {
    BookFixture::SetUp();
    env_.Set("LC_ALL", "en_US.UTF-8");
  }
  // Both hooks are set through free functions and not held by the fixture, so without this reset
  // one test's prompt or download would still answer in the next test.
  void TearDown() override {
    SetTextPromptForTesting(nullptr);
    SetInstitutionDownloadForTesting(nullptr);
  }

  // The key is pasted into the statement, so it must be a plain number. Columns come back joined
  // by "|" and amounts are in minor units: a checking account started with 1,234.56 reads
  // "Household Checking|1|123456|0".
  std::string Row(const std::string& key) {
    return Query("SELECT AcctName, AcctType, AcctStartingBal, Deleted FROM Accounts WHERE ID = " + key);
  }
  ScopedEnv env_;
};

// Runs the dialog once for each account type with key "0", which means a new account, and follows
// the typed amount from the field through the current balance to the stored row.
TEST_F(Accounts, DialogAddsBankCardAndInvestmentAccounts) {
  struct Case {
    int type;
    const char* name;
    const char* start;
    long long minor;
  };
  // The amounts cover a thousands separator, a negative balance and a bare zero. The last column
  // is the typed amount in minor units: "-75.10" is stored as -7510.
  const Case cases[] = {{1, "Household Checking", "1,234.56", 123456},
                        {3, "Travel Card", "-75.10", -7510},
                        {4, "Retirement Fund", "0", 0}};
  for (const Case& c : cases) {
    LAccountDialog dialog(&profile_, "0", c.type);
    std::string current, title;
    int typeData = -1;
    const bool ok = RunModalWith([&] { return dialog.Run(nullptr); },
                                 {WhenUp(&dialog,
                                         [&] {
                                           Replace(&dialog, kIdAccountName, c.name);
                                           Replace(&dialog, kIdStartingBalance, c.start);
                                         }),
                                  Do([&] {
                                    // Read in a step after the one that typed, and before OK,
                                    // because the controls are gone once the dialog has closed.
                                    current = Text(&dialog, kIdCurrentBalance);
                                    title = dialog.hWindow->windowTitle().toStdString();
                                    // The type is read from the item's data, not its position in
                                    // the list; the data is the number stored as AcctType.
                                    typeData = static_cast<int>(dialog.GetPullDownItemData(
                                        kIdAccountType, dialog.GetPullDownSelection(kIdAccountType)));
                                    if (c.type == 1) {
                                      EXPECT_FALSE(SaveScreenshot(&dialog, "account-dialog-add").empty());
                                    }
                                    Click(Control(&dialog, kCmdOK));
                                  })});
    ASSERT_TRUE(ok) << c.name;
    EXPECT_EQ(title, "Add Account");
    EXPECT_EQ(typeData, c.type);
    // The current balance follows the typed starting balance.
    char expected[kShortTextSize];
    // The expected text is formatted with the same profile as the dialog's, so the comparison
    // tests the amount and not the money format.
    FormatMoney(profile_, c.minor, expected, "", false);
    EXPECT_EQ(current, expected);
    // The dialog was opened with key "0" and leaves the key of the row it inserted in
    // szAccountKey; the query below depends on it, so an empty key ends the test here.
    ASSERT_NE(dialog.szAccountKey[0], '\0');
    EXPECT_EQ(Row(dialog.szAccountKey),
              std::string(c.name) + "|" + std::to_string(c.type) + "|" + std::to_string(c.minor) + "|0");
  }
  // The set-up hint has done its work.
  char hint[kShortTextSize];
  EXPECT_TRUE(GetCurrentUserProfileString("Settings", "BubbleTipSetupAccount", "", hint));
  // The default passed above is an empty string, so "0" can only come from a value that was
  // stored.
  EXPECT_STREQ(hint, "0");
}

// One stored credential is damaged while the others stay readable. The dialog has to warn, still
// open, and use what it could read: the user ID is there, the account number is empty.
TEST_F(Accounts, UnreadableCredentialsWarnAndShowWhatWasRead) {
  LAccountsTable accounts(store());
  ASSERT_TRUE(accounts.SaveOnlineCredentials("1", "0", "021000021", "12345678", "jdoe", ""));
  // Overwrites a single stored value of account 1 with text that cannot be read back as a
  // protected one. The account number is the field found empty at the end.
  Query("UPDATE Variables SET Value = '$Zgarbage' WHERE ID = 'SSACAN1'");
  LAccountDialog dialog(&profile_, "1", 1);
  std::string warning;
  bool prompt = false;
  // The box is answered first because the warning comes up while the dialog is opening; a step
  // waiting for the dialog first would never get its turn.
  RunModalWith([&] { return dialog.Run(nullptr); }, {AnswerBox("OK", &warning), WhenUp(&dialog, [&] {
                                                       prompt = dialog.GetCheck(kIdPromptPassword);
                                                       Click(Control(&dialog, kCmdCancel));
                                                     })});
  EXPECT_NE(warning.find("Security warning"), std::string::npos) << warning;
  EXPECT_NE(warning.find("Error reading online access connection data."), std::string::npos);
  // A user ID without a password: the password prompt is on.
  EXPECT_TRUE(prompt);
  // The field stays empty instead of showing the unreadable text, so nothing of the damaged value
  // can be taken for an account number.
  EXPECT_STREQ(dialog.szAccountNumber, "");
}

TEST_F(Accounts, DialogLaysItsControlsOutAtTheirPlaces) {
  LAccountDialog dialog(&profile_, "1", 1);
  struct Place {
    int id, x, y, w;
  };
  // Each entry gives a control's left, top and width inside its parent, in pixels. The table holds
  // fixed positions, so a deliberate change of the layout has to change these numbers as well.
  const Place places[] = {{kIdAccountName, 206, 44, 336},       {kIdAccountTypeLabel, 18, 16, 187},
                          {kIdOnlineGroup, 18, 230, 524},       {kIdPassword, 192, 382, 336},
                          {kIdSavedPasswordNote, 30, 440, 498}, {kIdLastImport, 368, 492, 160},
                          {kIdAccountNotes, 206, 538, 336}};
  bool readOnly = false, hidden = false;
  std::string note;
  int noteNeeds = 0, noteHas = 0;
  RunModalWith([&] { return dialog.Run(nullptr); }, {WhenUp(&dialog, [&] {
                 for (const Place& p : places) {
                   QWidget* control = Control(&dialog, p.id);
                   ASSERT_NE(control, nullptr) << p.id;
                   EXPECT_EQ(control->x(), p.x) << p.id;
                   EXPECT_EQ(control->y(), p.y) << p.id;
                   EXPECT_EQ(control->width(), p.w) << p.id;
                 }
                 // The current balance is worked out from the starting balance and the
                 // transactions, so the user may read it but not type into it.
                 readOnly = ControlAs<QLineEdit>(&dialog, kIdCurrentBalance)->isReadOnly();
                 hidden = ControlAs<QLineEdit>(&dialog, kIdPassword)->echoMode() == QLineEdit::Password;
                 char text[kShortTextSize];
                 dialog.GetStaticText(kIdSavedPasswordNote, text);
                 note = text;
                 QWidget* label = Control(&dialog, kIdSavedPasswordNote);
                 // Asks how tall the wrapped note must be at the width the label really has. If
                 // that is more than the label's height, the last lines of the password advice are
                 // cut off on the screen.
                 noteNeeds = label->heightForWidth(label->width());
                 noteHas = label->height();
                 EXPECT_FALSE(SaveScreenshot(&dialog, "account-dialog-edit").empty());
                 // The test only looks, so it leaves by Cancel and the account is not written.
                 Click(Control(&dialog, kCmdCancel));
               })});
  EXPECT_TRUE(readOnly);
  EXPECT_TRUE(hidden);
  // Beside the password: what a saved one is worth and how to keep it out
  // of the book, shown whole.
  EXPECT_NE(note.find("A saved password can be read by anyone who can read your files"), std::string::npos) << note;
  EXPECT_NE(note.find("\"Prompt me for my password when connecting to my bank\" to keep it out of the book"),
            std::string::npos)
      << note;
  EXPECT_LE(noteNeeds, noteHas);
}

// The starting balance goes from 100.00 to 200.00 with two transactions present. Before: 10000 -
// 2500 + 1000 = 8500, shown as $85.00. After: 20000 - 1500 = 18500, shown as $185.00 at once and
// stored in the month rows on OK.
TEST_F(Accounts, EditRenamesAndMovesTheBalancesWithTheStartingBalance) {
  Query("UPDATE Accounts SET AcctStartingBal = 10000 WHERE ID = 1");
  AddTransaction(1, -2500, 1, "2024-03-05");
  AddTransaction(1, 1000, 2, "2024-04-09");
  LMonthlyBalancesTable balances(store());
  // Builds the month rows from the date of the first transaction on, so that the book already
  // holds balances based on the old starting balance when the dialog changes it.
  ASSERT_TRUE(balances.Rebuild(1, "2024-03-05"));
  LAccountDialog dialog(&profile_, "1", 1);
  std::string shown, moved;
  ASSERT_TRUE(RunModalWith([&] { return dialog.Run(nullptr); }, {WhenUp(&dialog,
                                                                        [&] {
                                                                          shown = Text(&dialog, kIdCurrentBalance);
                                                                          Replace(&dialog, kIdAccountName, "Everyday");
                                                                          Replace(&dialog, kIdStartingBalance,
                                                                                  "200.00");
                                                                        }),
                                                                 Do([&] {
                                                                   // Read before OK is clicked: the shown balance has
                                                                   // to follow the typing, not the saving.
                                                                   moved = Text(&dialog, kIdCurrentBalance);
                                                                   Click(Control(&dialog, kCmdOK));
                                                                 })}));
  EXPECT_EQ(shown, "$85.00");
  EXPECT_EQ(moved, "$185.00");
  EXPECT_EQ(Row("1"), "Everyday|1|20000|0");
  int64_t april = 0, reconciled = 0;
  // A month row holds the running balance at that month, not the month's own sum: April is 20000 -
  // 2500 + 1000 and not 1000. GetRow also wants a place for the reconciled balance, which is not
  // checked here.
  ASSERT_TRUE(balances.GetRow(1, 2024, 4, &april, &reconciled));
  EXPECT_EQ(april, 18500);
}

// A new account's starting and current balances start at 0.00, as an
// edited account's show its own: OK with only a name stores 0.
TEST_F(Accounts, NewAccountStartsAtZero) {
  LAccountDialog dialog(&profile_, "0", 1);
  std::string start, current;
  const bool ok = RunModalWith([&] { return dialog.Run(nullptr); }, {WhenUp(&dialog, [&] {
                                 // Neither balance field is typed into. The zero has to be there
                                 // from the opening, because OK refuses an empty starting balance.
                                 start = Text(&dialog, kIdStartingBalance);
                                 current = Text(&dialog, kIdCurrentBalance);
                                 Replace(&dialog, kIdAccountName, "Cash Box");
                                 Click(Control(&dialog, kCmdOK));
                               })});
  char zero[kShortTextSize];
  FormatMoney(profile_, 0, zero, "", false);
  EXPECT_EQ(start, zero);
  EXPECT_EQ(current, zero);
  ASSERT_TRUE(ok);
  EXPECT_EQ(Row(dialog.szAccountKey), "Cash Box|1|0|0");
}

// Each case spoils one field of account 1, which is otherwise valid, and expects three things: OK
// does not close the dialog, the tip names the problem, and the stored row stays as it was.
TEST_F(Accounts, DialogRefusesBadFieldsWithABubbleTip) {
  struct Case {
    int id;
    const char* text;
    const char* tip;
  };
  // "Savings Account" is taken by account 2, which triggers the duplicate name check while account
  // 1 is edited. "1234567" consists of digits alone but has seven of them, one more than the
  // limit, so it tests the length check apart from the digit check.
  const Case cases[] = {
      {kIdAccountName, "", "Please enter a name for this account."},
      {kIdAccountName, "Savings Account",
       "Another account name with the same name already exists. Please enter a different name."},
      {kIdStartingBalance, "", "Please enter a valid amount for the starting balance."},
      {kIdStartingBalance, "12..5", "Please enter a valid amount for the starting balance."},
      {kIdCheckNumber, "12a4", "Please enter only numbers as the check number."},
      {kIdCheckNumber, "1234567", "Check number should contain no more than six numbers."},
  };
  for (const Case& c : cases) {
    // A new dialog for each case, so that a field spoiled earlier cannot be the one that is
    // refused now.
    LAccountDialog dialog(&profile_, "1", 1);
    std::string tip;
    bool open = false;
    const bool ok = RunModalWith([&] { return dialog.Run(nullptr); }, {WhenUp(&dialog,
                                                                              [&] {
                                                                                Replace(&dialog, c.id, c.text);
                                                                                Click(Control(&dialog, kCmdOK));
                                                                              }),
                                                                       Do([&] {
                                                                         // Tip and state are read before Cancel, since
                                                                         // closing the dialog would end both. Cancel then
                                                                         // makes Run return false, the value checked below.
                                                                         tip = TipText(&dialog);
                                                                         open = dialog.IsLive();
                                                                         Click(Control(&dialog, kCmdCancel));
                                                                       })});
    EXPECT_FALSE(ok) << c.text;
    EXPECT_TRUE(open) << c.text;
    EXPECT_EQ(tip, c.tip) << c.text;
  }
  // One check after all the cases is enough: if a refused OK had written anything of these
  // columns, the row would no longer be the fixture's.
  EXPECT_EQ(Row("1"), "Checking Account|1|0|0");
}

// First run of the dialog: typed credentials are stored, can be loaded back and are not found as
// plain text. Second run: the stored number is shown masked, and the mask must never replace the
// number.
TEST_F(Accounts, CredentialsAreStoredProtectedAndShownMasked) {
  LFinancialInstitutionsTable institutions(store());
  char fi[kShortTextSize];
  // The institution exists before the dialog is built, so it can be chosen by its title and
  // clicking online access brings up no question that a step would have to answer.
  ASSERT_TRUE(institutions.AddInstitution(fi, "First Bank", "1", "FB", "https://fb.example/ofx", "", 443, false, 102));
  LAccountDialog dialog(&profile_, "1", 1);
  ASSERT_TRUE(RunModalWith([&] { return dialog.Run(nullptr); },
                           {WhenUp(&dialog,
                                   [&] {
                                     // An account without a stored user ID opens with the
                                     // password prompt off: the typed password is stored.
                                     EXPECT_FALSE(dialog.GetCheck(kIdPromptPassword));
                                     Click(Control(&dialog, kIdOnlineAccess));
                                     dialog.SelectPullDownItemByTitle(kIdInstitution, "First Bank");
                                     Replace(&dialog, kIdRoutingNumber, "021000021");
                                     Replace(&dialog, kIdAccountNumber, "12345678");
                                     Replace(&dialog, kIdUserId, "jdoe");
                                     Replace(&dialog, kIdPassword, "p4ss word");
                                   }),
                            Do([&] { Click(Control(&dialog, kCmdOK)); })}));
  LAccountsTable accounts(store());
  char v[5][kShortTextSize];
  // The values come back in the order institution, routing number, account number, user ID,
  // password, which is the order the indices below rely on.
  ASSERT_TRUE(accounts.LoadOnlineCredentials("1", v[0], v[1], v[2], v[3], v[4], ""));
  EXPECT_STREQ(v[0], fi);
  EXPECT_STREQ(v[1], "021000021");
  EXPECT_STREQ(v[2], "12345678");
  EXPECT_STREQ(v[3], "jdoe");
  EXPECT_STREQ(v[4], "p4ss word");
  // Looks through every value in Variables, not just the ones of account 1, so a plain copy kept
  // under another ID would be found too.
  EXPECT_EQ(Query("SELECT COUNT(*) FROM Variables WHERE Value LIKE '%12345678%' OR Value LIKE "
                  "'%p4ss%'"),
            "0");
  EXPECT_EQ(Query("SELECT EnableOnlineAccess FROM Accounts WHERE ID = 1"), "1");

  // Opened again: the number masked; left as shown it stays, edited with a
  // '*' it is refused.
  LAccountDialog again(&profile_, "1", 1);
  std::string masked, tip;
  ASSERT_TRUE(RunModalWith([&] { return again.Run(nullptr); }, {WhenUp(&again,
                                                                       [&] {
                                                                         masked = Text(&again, kIdAccountNumber);
                                                                         // This text has stars but is not the mask that was
                                                                         // shown, so it can be neither a number nor
                                                                         // "unchanged" and must be refused. The dialog stays
                                                                         // open for the next step.
                                                                         Replace(&again, kIdAccountNumber, "**x*5678");
                                                                         Click(Control(&again, kCmdOK));
                                                                       }),
                                                                Do([&] {
                                                                  tip = TipText(&again);
                                                                  // Typing the mask back exactly as shown counts as no
                                                                  // change, so OK is accepted and the stored number
                                                                  // has to survive it.
                                                                  Replace(&again, kIdAccountNumber, masked.c_str());
                                                                  Click(Control(&again, kCmdOK));
                                                                })}));
  // The last four digits stay and each digit before them becomes a star: 12345678 has eight, so
  // four stars and 5678.
  EXPECT_EQ(masked, "****5678");
  EXPECT_EQ(tip, "Please enter a valid account number.");
  char number[kShortTextSize];
  accounts.GetOnlineAccountNumber("1", number);
  // Had the shown text been stored, this would read "****5678".
  EXPECT_STREQ(number, "12345678");
}

// The account is deleted between the opening of the dialog and OK. OK must notice that the row is
// gone instead of renaming a deleted account.
TEST_F(Accounts, AnAccountThatVanishedIsNotWrittenAndTheDialogCancels) {
  LAccountDialog dialog(&profile_, "2", 1);
  std::string message;
  const bool ok = RunModalWith([&] { return dialog.Run(nullptr); },
                               {WhenUp(&dialog,
                                       [&] {
                                         Replace(&dialog, kIdAccountName, "Renamed");
                                         // Deletes through the table while the dialog is open, as
                                         // another window could; the dialog itself is not told.
                                         ASSERT_TRUE(LAccountsTable(store()).DeleteAccount("2"));
                                         Click(Control(&dialog, kCmdOK));
                                       }),
                                AnswerBox("OK", &message)});
  // No step clicks Cancel: once the message is answered the dialog closes by itself, and Run
  // reports that nothing was saved.
  EXPECT_FALSE(ok);
  EXPECT_NE(message.find("The account no longer exists"), std::string::npos) << message;
  // A deleted account keeps its row with Deleted set to 1, so the old name is still there to show
  // that "Renamed" was not written.
  EXPECT_EQ(Row("2"), "Savings Account|2|0|1");
}

// A cash account has no bank to download from: choosing the Cash type in
// the dialog's list clears and disables online access, another type offers
// it again, and the account is stored without it.
TEST_F(Accounts, ACashAccountOffersNoOnlineAccess) {
  LAccountDialog dialog(&profile_, "0", 1);
  struct State {
    bool enabled = false;
    bool checked = false;
  };
  // Reads the enabled state and the check mark together, so that each type change can be compared
  // at its own moment after the dialog has closed.
  auto state = [&dialog] {
    return State{Control(&dialog, kIdOnlineAccess)->isEnabled(), dialog.GetCheck(kIdOnlineAccess) != 0};
  };
  // Picks the type from the list's menu as the user does.
  auto choose = [this, &dialog](int type) {
    auto* list = ControlAs<LCocoaPullDownListImpl>(&dialog, kIdAccountType);
    ASSERT_NE(list, nullptr);
    const std::string name = Query("SELECT AccountTypeName FROM AccountTypes WHERE ID = " + std::to_string(type));
    for (QAction* action : list->itemMenu()->actions())
      if (action->text().toStdString() == name) action->trigger();
    // If no action had the name, the list would keep its old type; this check catches that, since
    // the loop itself passes over it silently.
    ASSERT_EQ(dialog.GetPullDownSelection(kIdAccountType),
              dialog.FindPullDownItemByData(kIdAccountType, static_cast<uint64_t>(type)))
        << name;
  };
  State checking, cash, savings;
  // The types go checking, cash, savings, cash. The state is taken after each of the first three;
  // the second change to cash makes it the type that is stored.
  const bool ok = RunModalWith([&] { return dialog.Run(nullptr); }, {WhenUp(&dialog, [&] {
                                 Replace(&dialog, kIdAccountName, "Wallet");
                                 Replace(&dialog, kIdStartingBalance, "20.00");
                                 choose(1);
                                 // On as for an account of a bank (a click would ask for the bank's list).
                                 dialog.SetCheck(kIdOnlineAccess, 1);
                                 checking = state();
                                 choose(kAccountTypeCash);
                                 cash = state();
                                 choose(2);
                                 savings = state();
                                 choose(kAccountTypeCash);
                                 Click(Control(&dialog, kCmdOK));
                               })});
  ASSERT_TRUE(ok);
  EXPECT_TRUE(checking.enabled);
  EXPECT_TRUE(checking.checked);
  EXPECT_FALSE(cash.enabled);
  EXPECT_FALSE(cash.checked);
  // Only the offer comes back with another type. Whether the check mark returns is not tested.
  EXPECT_TRUE(savings.enabled);
  // The comparison in the query yields 1 for a stored number other than 1, so the test asks that
  // online access is off without depending on which number means off.
  EXPECT_EQ(Query("SELECT AcctType, EnableOnlineAccess <> 1 FROM Accounts WHERE AcctName = 'Wallet'"),
            std::to_string(kAccountTypeCash) + "|1");
}

// Which types the list offers depends on the account, and whether it can be changed depends on the
// budgets. Account 3 is made an investment account and account 1 is put into a budget for this.
TEST_F(Accounts, TypesFollowTheAccountAndABudgetKeepsIt) {
  Query(
      "UPDATE Accounts SET AcctType = 4 WHERE ID = 3;"
      "INSERT INTO BudgetAccounts (ID, BudgetID, AccountID) VALUES (1, 1, 1)");
  struct Case {
    const char* key;
    int count;     // types offered
    bool enabled;  // the type can change
  };
  // The investment account is offered its own type alone; checking is offered five types without
  // investment, and the list is disabled because of the budget; a new account is offered all six.
  for (const Case& c : {Case{"3", 1, true}, Case{"1", 5, false}, Case{"0", 6, true}}) {
    LAccountDialog dialog(&profile_, c.key, 1);
    int count = 0;
    bool enabled = false;
    bool hasInvestment = false;
    RunModalWith([&] { return dialog.Run(nullptr); }, {WhenUp(&dialog, [&] {
                   count = dialog.GetPullDownItemCount(kIdAccountType);
                   // A type missing from the list gives a negative index.
                   hasInvestment = dialog.FindPullDownItemByData(kIdAccountType, 4) >= 0;
                   enabled = Control(&dialog, kIdAccountType)->isEnabled();
                   Click(Control(&dialog, kCmdCancel));
                 })});
    EXPECT_EQ(count, c.count) << c.key;
    EXPECT_EQ(enabled, c.enabled) << c.key;
    // The checking account is the one case of the three without the investment type; it may not
    // turn into an investment account.
    EXPECT_EQ(hasInvestment, std::string(c.key) != "1") << c.key;
  }
}

// Follows the list through its states: empty with a download offered, after the download, after a
// bank added by hand, and after the stored digest no longer fits the institutions.
TEST_F(Accounts, InstitutionListDownloadsAddsAndOffersARestore) {
  // A stand-in for the directory, which holds one bank; the institution
  // dialog adds another.
  SetInstitutionDownloadForTesting([](LTaskContext&, LFinancialInstitutionsTable& table) {
    char key[kShortTextSize];
    // As the real download does: the rows and their digest together.
    return table.AddInstitution(key, "Directory Bank", "1", "DB", "https://db.example/ofx", "", 443, true, 102) &&
                   table.StoreUrlDigest()
               ? kTaskDone
               : kTaskFailed;
  });
  auto titles = InstitutionTitles;
  LAccountDialog dialog(&profile_, "0", 1);
  std::string before, downloaded, added, selected;
  RunModalWith([&] { return dialog.Run(nullptr); },
               {WhenUp(&dialog,
                       [&] {
                         // No institution is stored yet, so the list ends with the offer to
                         // download.
                         before = titles(&dialog);
                         dialog.SelectPullDownItemByTitle(kIdInstitution, "Download Financial Institutions");
                         dialog.SendCommand(kCmdInstitutionChanged);
                         // With an institution present the download entry has gone from the list;
                         // the bank from the directory takes its place.
                         downloaded = titles(&dialog);
                         // This call does not return until the institution dialog closes. The
                         // AddOwnBank step below answers it in the meantime, so the list read next
                         // already has the new bank.
                         selected = ChooseInstitution(&dialog, "Add new Financial Institution");
                         added = titles(&dialog);
                         Click(Control(&dialog, kCmdCancel));
                       }),
                AddOwnBank()});
  EXPECT_EQ(before, "Select one|Add new Financial Institution|Download Financial Institutions");
  EXPECT_EQ(downloaded, "Select one|Add new Financial Institution|Directory Bank");
  EXPECT_EQ(selected, "Own Bank");
  EXPECT_EQ(added, "Select one|Add new Financial Institution|Directory Bank|Own Bank");
  // Adding a bank by hand must renew the digest too. Otherwise the user's own addition would look
  // like changed data at the next opening.
  EXPECT_FALSE(LFinancialInstitutionsTable(store()).IsUrlDigestChanged());

  // Connection data changed behind the program's back: no institution is
  // offered until the user restores, and turning online access on asks.
  Query("UPDATE Variables SET Value = 'changed' WHERE ID = 'HSFIUL'");
  LAccountDialog changed(&profile_, "1", 1);
  // Set by the constructor, before Run, so the list is already built without the stored
  // institutions.
  EXPECT_TRUE(changed.bInstitutionDataChanged);
  std::string offered, question;
  RunModalWith([&] { return changed.Run(nullptr); },
               {WhenUp(&changed,
                       [&] {
                         // Two institutions are stored at this point, but neither appears: the
                         // list is the same as for an empty book.
                         offered = titles(&changed);
                         Click(Control(&changed, kIdOnlineAccess));
                       }),
                AnswerBox("Cancel", &question), WhenUp(&changed, [&] { Click(Control(&changed, kCmdCancel)); })});
  EXPECT_EQ(offered, "Select one|Add new Financial Institution|Download Financial Institutions");
  EXPECT_NE(question.find("Financial Institution data corrupted"), std::string::npos) << question;
  // Cancel answers the question without restoring, so the data still counts as changed.
  EXPECT_TRUE(changed.bInstitutionDataChanged);
}

// A copy without a directory of institutions offers no download; changed
// connection data is told of once, with the way on: an institution added by
// hand, which puts the changed ones away.
TEST_F(Accounts, InstitutionListWithoutADirectoryOffersTheWayByHand) {
  // A precondition of the whole test: no download hook is set here, so the program has no
  // directory to offer.
  ASSERT_FALSE(CanDownloadInstitutions());
  // Marks what institutions there are as deleted, so that the first dialog starts from an empty
  // list.
  Query("UPDATE FinancialInstitutions SET Deleted = 1");
  {
    LAccountDialog fresh(&profile_, "0", 1);
    std::string offered;
    // Even for an empty list there is no download entry here, unlike in the test with a directory.
    RunModalWith([&] { return fresh.Run(nullptr); }, {WhenUp(&fresh, [&] {
                   offered = InstitutionTitles(&fresh);
                   Click(Control(&fresh, kCmdCancel));
                 })});
    EXPECT_EQ(offered, "Select one|Add new Financial Institution");
  }

  char key[kShortTextSize];
  // Gives the book a live institution which the changed digest then puts in doubt; it is the one
  // that must be put away at the end.
  ASSERT_TRUE(LFinancialInstitutionsTable(store()).AddInstitution(key, "Moved Bank", "1", "MB",
                                                                  "https://mb.example/ofx", "", 443, false, 102));
  Query("UPDATE Variables SET Value = 'changed' WHERE ID = 'HSFIUL'");
  LAccountDialog changed(&profile_, "1", 1);
  std::vector<std::string> buttons;
  std::string notice, offered, chosen;
  int notices = 0;
  RunModalWith([&] { return changed.Run(nullptr); },
               {WhenUp(&changed, [&] { Click(Control(&changed, kIdOnlineAccess)); }),
                When([] { return OpenBox() != nullptr; },
                     [&] {
                       // Counted here and again after the second switching on, so a repeated
                       // notice would bring the total to 2.
                       ++notices;
                       // Title text and explanation are joined by "|", so the check below can tell
                       // that the heading ends where it should.
                       notice = OpenBox()->text().toStdString() + "|" + OpenBox()->informativeText().toStdString();
                       // The buttons are collected because the notice must offer no restore:
                       // without a directory there is nothing to restore from, and OK is the one
                       // button expected.
                       for (QAbstractButton* b : OpenBox()->buttons()) buttons.push_back(b->text().toStdString());
                       Click(OpenBox()->buttons().front());
                     }),
                WhenUp(&changed,
                       [&] {
                         // Off and on again: not told twice.
                         Click(Control(&changed, kIdOnlineAccess));
                         Click(Control(&changed, kIdOnlineAccess));
                         if (OpenBox()) ++notices;
                         offered = InstitutionTitles(&changed);
                         // Adding a bank is the way out of the changed state. The nested dialog is
                         // answered by the AddOwnBank step that follows.
                         chosen = ChooseInstitution(&changed, "Add new Financial Institution");
                         Click(Control(&changed, kCmdCancel));
                       }),
                AddOwnBank()});
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(buttons, std::vector<std::string>{"OK"});
  EXPECT_NE(notice.find("Financial Institution data corrupted|"), std::string::npos) << notice;
  EXPECT_NE(notice.find("choose \"Add new Financial Institution\""), std::string::npos) << notice;
  EXPECT_EQ(offered, "Select one|Add new Financial Institution");
  EXPECT_EQ(chosen, "Own Bank");
  // The changed institution was put away; the one added is trusted.
  EXPECT_EQ(Query("SELECT COUNT(*) FROM FinancialInstitutions WHERE IFNULL(Deleted, 0) = 0"), "1");
  // The digest fits the institutions again, so the next dialog has nothing to warn of.
  EXPECT_FALSE(LFinancialInstitutionsTable(store()).IsUrlDigestChanged());
}

// ---- The Accounts window ----

TEST_F(Accounts, ListShowsRowsAndDeletesWithTheCascade) {
  // Follows one window through a refused deletion of every account and an accepted one of the
  // card. The card has a plain transaction and a transfer whose other side is reconciled in
  // checking, and the two are treated differently.
  LAccountsTable accounts(store());
  ASSERT_TRUE(accounts.SaveOnlineCredentials("1", "0", "", "9988776655", "", ""));
  AddTransaction(3, -4200, 1, "2024-02-01");
  // A transfer from the card to checking, reconciled in checking.
  LTransactionsTable transactions(store());
  char transfer[kShortTextSize];
  ASSERT_TRUE(transactions.InsertTransaction(
      transfer, {.nAccount = 3, .nAmount = -500, .nTransferAccount = 1, .szDate = "2024-02-03"}));
  // Checking has just the transfer's other side, so this reconciles that one row and leaves the
  // card's side as it is.
  Query("UPDATE Transactions SET Reconciled = 1 WHERE Account = 1");

  LAccountsListWindow window(&profile_);
  std::vector<std::string> rows;
  std::string refused, question;
  int afterDelete = 0;
  RunModalWith(
      [&] {
        window.Run(nullptr);
        return true;
      },
      {WhenUp(&window,
              [&] {
                for (int r = 0; r < window.GetListRowCount(kIdRecordList); ++r) {
                  std::string row;
                  // The four columns are ID, name, type and masked account number.
                  for (int col = 0; col < 4; ++col) {
                    char cell[kShortTextSize];
                    window.GetListItemText(kIdRecordList, r, col, cell);
                    row += std::string(col ? "|" : "") + cell;
                  }
                  rows.push_back(row);
                }
                window.SelectListRow(kIdRecordList, 1);
              }),
       Do([&] {
         EXPECT_FALSE(SaveScreenshot(&window, "accounts-list").empty());
         SelectAllRows(&window);
         EXPECT_EQ(window.GetListSelectedCount(kIdRecordList), 3);
         // With all three accounts selected the command is refused by a message. That message is
         // answered by the next step while this command is still running.
         window.SendCommand(kCmdListDelete);
       }),
       AnswerBox("OK", &refused), Do([&] {
         // Only the card (row 2) is selected now.
         window.SelectListRow(kIdRecordList, 2);
         // SelectListRow replaces the selection of all rows made before; if it added to it, the
         // next command would be refused again.
         EXPECT_EQ(window.GetListSelectedCount(kIdRecordList), 1);
         window.PostCommand(kCmdListDelete);
       }),
       AnswerBox("Delete", &question),
       // The list shows its new rows once its queued reload ran.
       When([&] { return !OpenBox() && window.GetListRowCount(kIdRecordList) == 2; },
            [&] {
              afterDelete = window.GetListRowCount(kIdRecordList);
              window.hWindow->close();
            })});
  ASSERT_EQ(rows.size(), 3u);
  // Ten digits were stored, 9988776655, so six stars stand before the last four.
  EXPECT_EQ(rows[0], "1|Checking Account|Checking|******6655");
  // The card has no stored number, and its cell is empty instead of masked.
  EXPECT_EQ(rows[2], "3|Credit Card|Credit Card|");
  EXPECT_NE(refused.find("Pursewell requires at least one account."), std::string::npos);
  EXPECT_NE(question.find("Deleting the selected accounts will delete all associated transactions."), std::string::npos)
      << question;
  EXPECT_NE(question.find("Transfers that are reconciled in other accounts are kept"), std::string::npos);
  EXPECT_EQ(afterDelete, 2);
  EXPECT_EQ(Query("SELECT Deleted FROM Accounts WHERE ID = 3"), "1");
  // The plain transaction went; the transfer reconciled in checking stayed,
  // both sides.
  EXPECT_EQ(Query("SELECT Amount, Deleted FROM Transactions WHERE Account = 3 ORDER BY ID"), "-4200|1\n-500|0");
  // The reconciled side keeps its mark, so checking's reconciled balance does not change through
  // the deletion of another account.
  EXPECT_EQ(Query("SELECT Deleted, Reconciled FROM Transactions WHERE Account = 1"), "0|1");
}

// Deleting from the real window with the Delete key: the question names
// what goes with the selected accounts (their transactions, their place in
// budgets, or both), and the book loses exactly that.
TEST_F(Accounts, DeleteKeyTellsAndRemovesTransactionsAndBudgetPlaces) {
  // The accounts are laid out so that each sentence can be tested alone: 2 and 4 have transactions
  // and no budget, 3 and 5 have a budget place and no transactions. Account 1 has both and stays,
  // to show that others are not touched.
  LAccountsTable accounts(store());
  char holiday[kShortTextSize], oldCard[kShortTextSize];
  ASSERT_TRUE(accounts.InsertAccount(holiday, {.szName = "Holiday Fund", .nType = 2}));
  ASSERT_TRUE(accounts.InsertAccount(oldCard, {.szName = "Old Card", .nType = 3}));
  // The case table below names the new accounts by these literal keys, so the test stops here if
  // the book numbers them otherwise.
  ASSERT_EQ(std::string(holiday), "4");
  ASSERT_EQ(std::string(oldCard), "5");
  AddTransaction(2, 2500, 0, "2024-04-01");
  AddTransaction(2, -700, 1, "2024-04-02");
  AddTransaction(4, 9900, 0, "2024-04-03");
  AddTransaction(1, -1200, 1, "2024-04-04");
  Query(
      "INSERT INTO Budgets (ID, BudgetName, OverBudgetWarning, Deleted) VALUES (1, 'Household', 0, 0);"
      "INSERT INTO BudgetAccounts (ID, BudgetID, AccountID) VALUES (1, 1, 1), (2, 1, 3), (3, 1, 5);");

  const char* kTransactionsOnly = "Deleting the selected accounts will delete all associated transactions.";
  const char* kBudgetsOnly = "Deleting the selected accounts will remove them from associated budgets.";
  const char* kBoth =
      "Deleting the selected accounts will delete all associated transactions and remove these accounts "
      "from associated budgets.";
  struct Case {
    std::vector<std::string> keys;  // the accounts selected
    const char* says;               // the sentence the question adds
    const char* accounts;           // ID|Deleted of every account afterwards
    const char* liveTransactions;   // Account|Amount of the live transactions afterwards
    const char* budgetPlaces;       // BudgetID|AccountID afterwards
    int rowsLeft;                   // the list's rows afterwards
  };
  // The cases run on the same book one after another, so each row expects the deletions of the
  // rows before it as well: after the second case both 2 and 3 are deleted. Changing their order
  // means working out every column again.
  const Case cases[] = {
      {{"2"}, kTransactionsOnly, "1|0\n2|1\n3|0\n4|0\n5|0", "1|-1200\n4|9900", "1|1\n1|3\n1|5", 4},
      {{"3"}, kBudgetsOnly, "1|0\n2|1\n3|1\n4|0\n5|0", "1|-1200\n4|9900", "1|1\n1|5", 3},
      {{"4", "5"}, kBoth, "1|0\n2|1\n3|1\n4|1\n5|1", "1|-1200", "1|1", 1},
  };
  for (const Case& c : cases) {
    // A new window for each case reads the book afresh and starts with no selection left over.
    LAccountsListWindow window(&profile_);
    std::string question;
    RunModalWith(
        [&] {
          window.Run(nullptr);
          return true;
        },
        {WhenUp(&window, [&] { SelectAccountsAndPressDelete(&window, c.keys); }), AnswerBox("Delete", &question),
         When([&] { return !OpenBox() && window.GetListRowCount(kIdRecordList) == c.rowsLeft; },
              [&] { window.hWindow->close(); })});
    EXPECT_NE(question.find("Delete Accounts|Are you sure that you would like to delete the selected accounts?"),
              std::string::npos)
        << question;
    // The cases hold these same pointers, so comparing addresses picks out the expected sentence.
    // The other two must be absent, and the short sentences are not found inside the long one: the
    // full stop after "transactions" is part of the first, while the combined sentence goes on
    // with "and".
    for (const char* sentence : {kTransactionsOnly, kBudgetsOnly, kBoth})
      EXPECT_EQ(question.find(sentence) != std::string::npos, sentence == c.says) << question;
    EXPECT_EQ(Query("SELECT ID, Deleted FROM Accounts ORDER BY ID"), c.accounts) << c.says;
    EXPECT_EQ(Query("SELECT Account, Amount FROM Transactions WHERE Deleted = 0 ORDER BY Account"), c.liveTransactions);
    // Budget places are removed as rows, unlike accounts and transactions, which stay with Deleted
    // set.
    EXPECT_EQ(Query("SELECT BudgetID, AccountID FROM BudgetAccounts ORDER BY ID"), c.budgetPlaces);
  }
}

// An investment account deleted from the window with a bank account: its
// bank transactions, its investment lines and its investment schedules all
// go, the savings account's too, and checking, which held the other side
// of a transfer from the investment account, has the month rows and the
// balance of its own rows alone.
TEST_F(Accounts, DeletingAnInvestmentAccountTakesItsInvestmentsAndSchedules) {
  LAccountsTable accounts(store());
  char broker[kShortTextSize];
  ASSERT_TRUE(accounts.InsertAccount(
      broker,
      {.szName = "Brokerage", .nStartingBalance = 100000, .nCurrentBalance = 100000, .nType = kAccountTypeInvestment}));
  // The new key is pasted into the statements below, so it is kept as a string as well as
  // converted for the number fields.
  const std::string b = broker;
  AddTransaction(1, 5000, 0, "2024-01-05");
  AddTransaction(2, 700, 0, "2024-01-06");
  AddTransaction(std::stoi(b), 2500, 0, "2024-02-01");
  LTransactionsTable transactions(store());
  char transfer[kShortTextSize];
  // Moves 3000 from the investment account to checking; the insert writes both sides, so checking
  // gains a deposit that belongs to an account about to be deleted.
  ASSERT_TRUE(transactions.InsertTransaction(
      transfer, {.nAccount = std::stoi(b), .nAmount = -3000, .nTransferAccount = 1, .szDate = "2024-03-10"}));
  char line[kShortTextSize];
  ASSERT_TRUE(LInvestmentsTable(store()).AddInvestment(line, {.nAccount = std::stoi(b),
                                                              .szDate = "2024-02-02",
                                                              .nType = kInvestmentBuy,
                                                              .nSecurity = 1,
                                                              .nShares = 10,
                                                              .nPricePaid = 250,
                                                              .nTotalCost = 2500}));
  // Investment 801 and schedule 812 belong to checking and must survive; schedule 811 belongs to
  // the investment account and must go. The IDs are high enough to stay clear of the generated
  // ones and to sort after the line added above.
  Query(
      "INSERT INTO Investments (ID, Account, Amount, TransactionDate, InvestmentType, Security, NumberOfShares, "
      "PricePaid, Commission, TotalCost, Deleted) VALUES (801, 1, 0, '2024-02-03', 2, 1, 0, 0, 0, 40, 0);"
      "INSERT INTO ScheduledInvestments (ID, Account, ActionType, SecurityAccount, NextTransactionDate, Deleted) "
      "VALUES (811, " +
      b + ", 0, 1, '2024-06-01', 0), (812, 1, 0, 1, '2024-06-01', 0);");
  // Rows were put in directly, so the month rows and current balances are worked out from them
  // first; otherwise a wrong balance at the end could be left from here.
  ASSERT_TRUE(RebuildAllMonthlyBalances(store()));
  ASSERT_TRUE(accounts.UpdateAllCurrentBalances());
  // The balance before the deletion: the deposit of 5000 and the 3000 from the transfer.
  ASSERT_EQ(Query("SELECT AcctCurrentBal FROM Accounts WHERE ID = 1"), "8000");

  LAccountsListWindow window(&profile_);
  std::string question;
  RunModalWith(
      [&] {
        window.Run(nullptr);
        return true;
      },
      {WhenUp(&window,
              [&] {
                SelectAccountsAndPressDelete(&window, {"2", broker});
              }),
       AnswerBox("Delete", &question),
       When([&] { return !OpenBox() && window.GetListRowCount(kIdRecordList) == 2; },
            [&] { window.hWindow->close(); })});
  EXPECT_NE(question.find("will delete all associated transactions"), std::string::npos) << question;
  EXPECT_EQ(Query("SELECT ID, Deleted FROM Accounts WHERE ID IN (2, " + b + ") ORDER BY ID"), "2|1\n" + b + "|1");
  // Four rows go: the 700 in savings, the 2500 and the -3000 in the investment account, and the
  // 3000 in checking. That last one is not reconciled, so it is not kept as in the test of the
  // reconciled transfer.
  EXPECT_EQ(Query("SELECT Account, Amount FROM Transactions WHERE Deleted = 0 ORDER BY ID"), "1|5000");
  EXPECT_EQ(Query("SELECT ID, Deleted FROM Investments ORDER BY ID"), std::string(line) + "|1\n801|0");
  EXPECT_EQ(Query("SELECT ID, Deleted FROM ScheduledInvestments ORDER BY ID"), "811|1\n812|0");
  // Checking lost the transfer's other side: its balance and its month
  // rows from March on are its own deposit's.
  EXPECT_EQ(Query("SELECT AcctCurrentBal FROM Accounts WHERE ID = 1"), "5000");
  // TimeStamp counts months as year * 12 plus the month from 0, so 2024 * 12 + 2 = 24290 is March
  // 2024. DISTINCT makes a single "5000" prove that every row from March on agrees.
  EXPECT_EQ(Query("SELECT DISTINCT Balance FROM MonthlyBalances WHERE Account = 1 AND TimeStamp >= 2024 * 12 + 2"),
            "5000");
}

// Two accounts deleted together, the second refused by the data file: the
// first stays as it was too, and the message says that nothing changed.
TEST_F(Accounts, DeletingSeveralAccountsIsOneWrite) {
  AddTransaction(2, 10000, 0, "2024-03-01");
  AddTransaction(3, -2500, 4, "2024-03-02");
  Query(
      "CREATE TRIGGER refuse BEFORE UPDATE OF Deleted ON Accounts WHEN NEW.ID = 3 "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  // Taken after the trigger was made, so the trigger is part of both dumps and does not count as a
  // difference.
  const std::string before = Query(".dump");
  LAccountsListWindow window(&profile_);
  std::string question, failed;
  int rowsAfter = 0;
  RunModalWith(
      [&] {
        window.Run(nullptr);
        return true;
      },
      {WhenUp(&window,
              [&] {
                // Savings, then the card added as a click with Ctrl
                // does; the Delete key.
                window.SelectListRow(kIdRecordList, 1);
                auto* view = qobject_cast<QAbstractItemView*>(window.GetListView(kIdRecordList));
                ASSERT_NE(view, nullptr);
                // Select without clearing adds the card's row to the one already selected, where
                // SelectListRow would have replaced it.
                view->selectionModel()->select(view->model()->index(2, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
                ASSERT_EQ(window.GetListSelectedCount(kIdRecordList), 2);
                PressKey(view, Qt::Key_Delete);
              }),
       AnswerBox("Delete", &question), AnswerBox("OK", &failed),
       When([&] { return !OpenBox(); },
            [&] {
              // The window too must still show three rows: a failed deletion may not take rows
              // from the list.
              rowsAfter = window.GetListRowCount(kIdRecordList);
              window.hWindow->close();
            })});
  EXPECT_NE(question.find("delete the selected accounts"), std::string::npos) << question;
  EXPECT_NE(failed.find("The accounts could not be deleted; all of them were left as they were."), std::string::npos)
      << failed;
  EXPECT_EQ(rowsAfter, 3);
  // Comparing the full dump also covers transactions, month rows and balances that the first
  // deletion might have changed before the second was refused.
  EXPECT_EQ(Query(".dump"), before);
  EXPECT_EQ(Query("SELECT ID, Deleted FROM Accounts ORDER BY ID"), "1|0\n2|0\n3|0");

  // Without the refusal both go in that one write.
  Query("DROP TRIGGER refuse");
  // The same two keys again with the trigger gone, to show that it was the trigger which stopped
  // them before and nothing else about these accounts.
  ASSERT_TRUE(LAccountsTable(store()).DeleteAccounts({"2", "3"}, {}));
  EXPECT_EQ(Query("SELECT ID, Deleted FROM Accounts ORDER BY ID"), "1|0\n2|1\n3|1");
  // Each account had one transaction, and both are now marked deleted with it.
  EXPECT_EQ(Query("SELECT COUNT(*) FROM Transactions WHERE Deleted = 0"), "0");
}

TEST_F(Accounts, ListKeysAddAndEdit) {
  LAccountsListWindow window(&profile_);
  std::vector<std::string> titles;
  // Waits for the account dialog with no message box over it, so that Cancel goes to the dialog
  // itself.
  auto dialogUp = [] { return dynamic_cast<LAccountDialog*>(ModalWindow()) != nullptr && !OpenBox(); };
  // Used twice: it notes the title, which tells adding from editing, and cancels so that the book
  // stays as it was.
  auto closeDialog = [&] {
    titles.push_back(ModalWindow()->hWindow->windowTitle().toStdString());
    Click(Control(ModalWindow(), kCmdCancel));
  };
  RunModalWith(
      [&] {
        window.Run(nullptr);
        return true;
      },
      {WhenUp(&window, [&] { PressKey(window.GetListView(kIdRecordList), Qt::Key_N, Qt::ControlModifier); }),
       When(dialogUp, closeDialog),
       WhenUp(&window,
              [&] {
                // Return edits the selected row, so one has to be selected before the key is
                // pressed.
                window.SelectListRow(kIdRecordList, 2);
                PressKey(window.GetListView(kIdRecordList), Qt::Key_Return);
              }),
       When(dialogUp, closeDialog), WhenUp(&window, [&] { window.hWindow->close(); })});
  EXPECT_EQ(titles, (std::vector<std::string>{"Add Account", "Edit Account"}));
}

// Delete, Find and Find Next from the keyboard, in the real window: Delete
// asks first (and keeps the account on Cancel), Find selects the first
// match, Find Next the next.
TEST_F(Accounts, ListKeysDeleteFindAndFindNext) {
  // Replaces the prompt for the search text: it fills in "count" and returns true, as if the user
  // had typed it and pressed OK. The reset is in TearDown.
  SetTextPromptForTesting(
      [](char buffer[], const char*, LNativeView, const char*, const char*, const char*, const char*) {
        CopyStringBounded(buffer, "count", kShortTextSize);
        return true;
      });
  LAccountsListWindow window(&profile_);
  QWidget* list = nullptr;
  std::string question;
  std::vector<int> found;
  // Asks the window for its list at each press instead of keeping the pointer from an earlier
  // step. Qt's ControlModifier is the Command key on macOS, so these are the usual Command-F and
  // Command-G.
  auto press = [&](int key, Qt::KeyboardModifiers modifiers) {
    list = window.GetListView(kIdRecordList);
    PressKey(list, key, modifiers);
  };
  RunModalWith(
      [&] {
        window.Run(nullptr);
        return true;
      },
      {WhenUp(&window,
              [&] {
                window.SelectListRow(kIdRecordList, 2);
                press(Qt::Key_Delete, Qt::NoModifier);
              }),
       AnswerBox("Cancel", &question), WhenUp(&window, [&] { press(Qt::Key_F, Qt::ControlModifier); }),
       WhenUp(&window,
              [&] {
                found.push_back(window.GetListFirstSelectedRow(kIdRecordList));
                press(Qt::Key_G, Qt::ControlModifier);
              }),
       WhenUp(&window, [&] {
         found.push_back(window.GetListFirstSelectedRow(kIdRecordList));
         window.hWindow->close();
       })});
  // Account 3 has neither transactions nor a budget place here, so the question stands alone
  // without a sentence on what else would go.
  EXPECT_EQ(question, "Delete Accounts|Are you sure that you would like to delete the selected accounts?");
  EXPECT_EQ(Query("SELECT count(*) FROM Accounts WHERE Deleted = 0"), "3");
  // "count" is part of "Checking Account" and "Savings Account", rows 0 and 1, but not of "Credit
  // Card". Find starts from the top although row 2 was selected.
  EXPECT_EQ(found, (std::vector<int>{0, 1}));
}

TEST_F(Accounts, ContextMenuEnablesItsItemsByTheSelection) {
  LAccountsListWindow window(&profile_);
  std::vector<std::string> items;
  RunModalWith(
      [&] {
        window.Run(nullptr);
        return true;
      },
      {WhenUp(&window,
              [&] {
                window.SelectListRow(kIdRecordList, 0);
                // Posted and not sent, so that this step is over before the menu opens and the
                // next one can look at it.
                window.PostCommand(kCmdListContextMenu);
              }),
       When([] { return QApplication::activePopupWidget() != nullptr; },
            [&] {
              QWidget* menu = QApplication::activePopupWidget();
              for (QAction* action : menu->actions())
                items.push_back(action->isSeparator()
                                    ? std::string("-")
                                    : action->text().toStdString() + (action->isEnabled() ? "" : " (off)"));
              // The menu has to be closed before the window can be reached again by the last step.
              menu->close();
            }),
       WhenUp(&window, [&] { window.hWindow->close(); })});
  // Edit and Delete for the one selected row; Find Next only after a Find.
  EXPECT_EQ(items, (std::vector<std::string>{"Add", "Delete", "Edit", "-", "Find", "Find Next (off)"}));
}

TEST_F(Accounts, FindAndFindNextIgnoreCaseAndStartAgainAtTheTop) {
  // The text prompt answers without its window.
  static std::string answer;
  SetTextPromptForTesting(
      [](char buffer[], const char*, LNativeView, const char*, const char*, const char*, const char*) {
        CopyStringBounded(buffer, answer.c_str(), kShortTextSize);
        return true;
      });
  answer = "COUNT";
  LAccountsListWindow window(&profile_);
  std::vector<int> found;
  std::string none, complete;
  auto selected = [&] { found.push_back(window.GetListFirstSelectedRow(kIdRecordList)); };
  RunModalWith(
      [&] {
        window.Run(nullptr);
        return true;
      },
      {WhenUp(&window,
              [&] {
                window.SendCommand(kCmdListFind);
                selected();
                window.SendCommand(kCmdListFindNext);
                selected();
                // This search runs past the last match and opens a message, so it is posted; the
                // two before it find a row and can be sent and checked at once.
                window.PostCommand(kCmdListFindNext);
              }),
       AnswerBox("OK", &complete),
       WhenUp(&window,
              [&] {
                // After the message the search starts again from the top, which gives row 0 as the
                // third entry.
                window.SendCommand(kCmdListFindNext);
                selected();
                answer = "nowhere";
                window.PostCommand(kCmdListFind);
              }),
       AnswerBox("OK", &none), WhenUp(&window, [&] { window.hWindow->close(); })});
  // First match, next match, and the first one again after the end was reported.
  EXPECT_EQ(found, (std::vector<int>{0, 1, 0}));
  EXPECT_NE(complete.find("No more accounts matching \"COUNT\" could be found."), std::string::npos);
  EXPECT_NE(none.find("The string \"nowhere\" cannot be found"), std::string::npos);
  // A search without a match takes back the earlier success, so Find Next has nothing to go on
  // with.
  EXPECT_FALSE(window.bFound);
}

TEST_F(Accounts, SmallQueriesBindTheirKeysAndMaskNumbers) {
  struct Mask {
    const char* in;
    const char* out;
  };
  // Up to four characters there is nothing to hide: "1234" stays as it is, and an empty number
  // stays empty instead of turning into stars.
  for (const Mask& m : {Mask{"12345678", "****5678"}, Mask{"1234", "1234"}, Mask{"", ""}}) {
    char out[kShortTextSize];
    MaskAccountNumber(m.in, out);
    EXPECT_STREQ(out, m.out);
  }
  AddTransaction(1, -100, 1, "2024-01-02");
  AddTransaction(2, -100, 1, "2024-01-02");
  AddTransaction(2, -100, 1, "2024-01-03");
  // Made after the transactions are in, so it records the statements of the calls tested below and
  // not those of the preparation.
  StatementLog log(store());
  LAccountsTable accounts(store());
  EXPECT_EQ(accounts.CountAccountTransactions("2"), 2);
  // A key text that would change a pasted statement counts as its number.
  EXPECT_EQ(accounts.CountAccountTransactions("1 OR 1 = 1"), 1);
  Query("INSERT INTO BudgetAccounts (ID, BudgetID, AccountID) VALUES (1, 1, 2)");
  EXPECT_TRUE(accounts.IsAccountInBudget("2"));
  EXPECT_FALSE(accounts.IsAccountInBudget("1"));
  // Account 1 is in no budget, while the pasted text would have matched the row of account 2 and
  // given true.
  EXPECT_FALSE(accounts.IsAccountInBudget("1 OR 1 = 1"));
  for (const std::string& s : log.statements) EXPECT_EQ(s.find("OR 1 = 1"), std::string::npos) << s;
  // Names, the credentials' account number and institution match; the
  // decoys left in the Accounts columns never do.
  LFinancialInstitutionsTable institutions(store());
  char fi[kShortTextSize];
  ASSERT_TRUE(institutions.AddInstitution(fi, "Lakeside Credit Union", "1", "LCU", "https://lcu.example/ofx", "", 443,
                                          false, 102));
  ASSERT_TRUE(LAccountsTable(store()).SaveOnlineCredentials("2", fi, "", "55512345", "", ""));
  // Takes three characters from the middle of the AcctNumber column of account 2. A search for
  // them must fail, which shows that the number searched is the one among the credentials.
  const std::string decoy = Query("SELECT substr(AcctNumber, 2, 3) FROM Accounts WHERE ID = 2");
  struct Search {
    const char* text;
    const char* key;
    bool match;
  };
  // "5123" lies inside the stored number 55512345 of account 2, so a part of a number is enough.
  // "lakeSIDE" finds the same account through the name of its institution, whatever the case.
  for (const Search& s : {Search{"CARD", "3", true}, Search{"card", "1", false}, Search{"lakeSIDE", "2", true},
                          Search{"5123", "2", true}, Search{"5123", "1", false}}) {
    EXPECT_EQ(AccountMatchesSearchText(store(), s.text, s.key), s.match) << s.text << " " << s.key;
  }
  EXPECT_FALSE(AccountMatchesSearchText(store(), decoy.c_str(), "2")) << decoy;
}

TEST_F(Accounts, HelpOpensEachWindowsTopic) {
  // Static so that the help function below, which captures nothing, can reach it; it is emptied
  // first because it outlives a single run of the test.
  static std::vector<std::string> topics;
  topics.clear();
  // The services are shared by the whole program, so the real function is kept and put back before
  // the check.
  auto saved = GetMainWindowServices().openHelpTopic;
  GetMainWindowServices().openHelpTopic = [](const char* topic) { topics.push_back(topic); };
  LAccountsListWindow window(&profile_);
  window.OnHelp();
  LAccountDialog dialog(&profile_, "0", 1);
  dialog.OnHelp();
  GetMainWindowServices().openHelpTopic = saved;
  EXPECT_EQ(topics, (std::vector<std::string>{"accountdlg", "dlgaddaccount"}));
}

// ---- First run ----

// Clicks the option of the set-up choice.
Step ChooseOption(int id) {
  return When([] { return dynamic_cast<LOptionDialog*>(ModalWindow()) != nullptr; },
              [id] {
                auto* dialog = dynamic_cast<LOptionDialog*>(ModalWindow());
                // The options have consecutive control IDs from kIdOptionFirst on: setting up
                // accounts is the first, the other choice the second.
                Click(Control(dialog, kIdOptionFirst + (id == kSetupChoiceAccounts ? 0 : 1)));
              });
}

// Walks the whole set-up by hand: checking by default, savings through the dialog, the card by
// default, an additional account begun and cancelled, a further one declined, and at last the
// advice on a password.
TEST_F(Accounts, FirstRunSetsUpOneDefaultAccountAndRecommendsAPassword) {
  std::vector<std::string> asked;
  std::string name, password;
  bool result = false;
  // Makes a step that notes the text of the open box and clicks the button with the given label. A
  // missing button is reported by its label, which tells which question came out of order.
  auto ask = [&](const char* button) {
    return When([] { return OpenBox() != nullptr; },
                [&asked, button] {
                  asked.push_back(OpenBox()->text().toStdString() + OpenBox()->informativeText().toStdString());
                  for (QAbstractButton* b : OpenBox()->buttons())
                    if (b->text() == QString::fromUtf8(button)) return Click(b);
                  ADD_FAILURE() << button;
                });
  };
  ASSERT_TRUE(RunModalWith(
      [&] {
        result = RunFirstRunSetup(&profile_, nullptr);
        return true;
      },
      {ChooseOption(kSetupChoiceAccounts), ask("Use Default Account"), ask("Set Up Account"),
       When([] { return dynamic_cast<LAccountDialog*>(ModalWindow()) && !OpenBox(); },
            [&] {
              auto* dialog = dynamic_cast<LAccountDialog*>(ModalWindow());
              name = Text(dialog, kIdAccountName);
              // Typed without decimals: "50" means whole units and is stored as 5000.
              Replace(dialog, kIdStartingBalance, "50");
              Click(Control(dialog, kCmdOK));
            }),
       ask("Use Default Account"), ask("Set Up Account"),
       When([] { return dynamic_cast<LAccountDialog*>(ModalWindow()) && !OpenBox(); },
            [&] { Click(Control(ModalWindow(), kCmdCancel)); }),
       ask("No Thanks"), AnswerBox("No Thanks", &password)}));
  EXPECT_TRUE(result);
  EXPECT_EQ(name, "Savings Account");
  EXPECT_EQ(Row("2"), "Savings Account|2|5000|0");
  // The Last Import date the dialog offered is no download: the account
  // still has none, so its first download asks for the first span.
  EXPECT_EQ(Query("SELECT IFNULL(LastRetrieved, '') FROM Accounts WHERE ID = 2"), "");
  // Five questions about accounts; the one about the password is answered by AnswerBox and kept
  // apart. The number is checked first because the lines below index into the list.
  ASSERT_EQ(asked.size(), 5u);
  EXPECT_NE(asked[0].find("Do you have a Checking Account that you would like to manage?"), std::string::npos);
  EXPECT_NE(asked[2].find("Credit Card"), std::string::npos);
  EXPECT_NE(asked[3].find("Do you want to add an additional account?"), std::string::npos);
  // This question comes although the additional account before it was cancelled, so a cancelled
  // dialog does not end the set-up.
  EXPECT_NE(asked[4].find("Do you want to add another additional account?"), std::string::npos);
  EXPECT_NE(password.find("we strongly recommend you set up a password"), std::string::npos);
}

// The Last Import date is stored when the account has one or the user
// chose one; the date merely offered to an account that never downloaded
// is not.
TEST_F(Accounts, LastImportIsKeptOnlyWhenThereIsOne) {
  Query("UPDATE Accounts SET LastRetrieved = '2024-02-10' WHERE ID = 1");
  // Four kinds of account: one with a stored date, one without, one where the user picks a date,
  // and a new one. "chosen" marks the case whose expected date depends on today and is worked out
  // in the loop.
  const struct {
    const char* key;
    int daysBack;  // the date chosen that many days before today; 0: as offered
    const char* stored;
  } cases[] = {{"1", 0, "2024-02-10"}, {"2", 0, ""}, {"3", 3, "chosen"}, {"0", 0, ""}};
  for (const auto& c : cases) {
    LAccountDialog dialog(&profile_, c.key, 1);
    ASSERT_TRUE(RunModalWith([&] { return dialog.Run(nullptr); }, {WhenUp(&dialog, [&] {
                               // A new account has no name yet, and OK would refuse it, so this
                               // case fills the fields in.
                               if (std::string(c.key) == "0") {
                                 Replace(&dialog, kIdAccountName, "New Account");
                                 Replace(&dialog, kIdStartingBalance, "0");
                               }
                               if (c.daysBack) {
                                 auto* picker = ControlAs<QDateTimeEdit>(&dialog, kIdLastImport);
                                 ASSERT_NE(picker, nullptr);
                                 picker->setFocus();
                                 picker->setDate(QDate::currentDate().addDays(-c.daysBack));
                               }
                               Click(Control(&dialog, kCmdOK));
                               // A refused OK leaves the dialog open: say why and close it.
                               if (TipText(&dialog).empty()) return;
                               ADD_FAILURE() << TipText(&dialog);
                               Click(Control(&dialog, kCmdCancel));
                             })}));
    // The new account was inserted last, so it has the highest ID.
    const std::string key = std::string(c.key) == "0" ? Query("SELECT MAX(ID) FROM Accounts") : c.key;
    // The three days in this query repeat the daysBack of the one case marked "chosen", so the two
    // must be changed together. The query uses local time because the picker's date comes from the
    // local calendar.
    const std::string expected =
        std::string(c.stored) == "chosen" ? Query("SELECT date('now', 'localtime', '-3 days')") : c.stored;
    EXPECT_EQ(Query("SELECT IFNULL(LastRetrieved, '') FROM Accounts WHERE ID = " + key), expected) << c.key;
  }
}

TEST_F(Accounts, FirstRunOutsideTheUSDiscardsInstitutionsAndDefaultsReturnFalse) {
  LFinancialInstitutionsTable institutions(store());
  char fi[kShortTextSize];
  // Puts an institution into the book, so that there is something for the set-up to put away.
  ASSERT_TRUE(institutions.AddInstitution(fi, "First Bank", "1", "FB", "https://fb.example/ofx", "", 443, false, 102));
  // Replaces the US locale from SetUp, and has to come before the set-up runs, which looks at the
  // region.
  env_.Set("LC_ALL", "de_DE.UTF-8");
  // Starts as true, so the false expected below must come from the set-up itself.
  bool result = true;
  ASSERT_TRUE(RunModalWith(
      [&] {
        result = RunFirstRunSetup(&profile_, nullptr);
        return true;
      },
      {ChooseOption(kSetupChoiceDefaults), AnswerBox("No Thanks")}));
  EXPECT_FALSE(result);
  EXPECT_EQ(Query("SELECT Deleted FROM FinancialInstitutions"), "1");
  // The digest goes together with the institutions it described; a digest left behind would have
  // nothing to fit.
  EXPECT_EQ(Query("SELECT COUNT(*) FROM Variables WHERE ID = 'HSFIUL'"), "0");
}

}  // namespace
}  // namespace pwtest
