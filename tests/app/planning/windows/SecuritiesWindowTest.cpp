// The Securities window and the Add/Edit Security dialog driven as a user
// does on a temporary book, checked with the sqlite3 tool: adding, a second
// security of a name refused, the price box checked like every money box,
// finding by symbol, deleting while investments keep the key, and a write
// that fails. Screenshots of the window and the dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/planning/LScheduleRows.h"
#include "app/planning/LSecurities.h"
#include "app/planning/LSecuritiesWindow.h"
#include "app/shell/LInvestmentListModel.h"
#include "tests/app/RecordWindowTest.h"

namespace pwtest {
namespace {

class SecuritiesWindow : public RecordWindowFixture {
 protected:
  std::string AddSecurity(const std::string& name, const std::string& symbol, long long price) {
    const std::string key = NextKey("Securities");
    Query("INSERT INTO Securities (ID, SecurityName, Symbol, Price, Deleted) VALUES (" + key + ", " + Quote(name) +
          ", " + Quote(symbol) + ", " + std::to_string(price) + ", 0)");
    return key;
  }
};

void FillSecurity(LWindow* dialog, const char* name, const char* symbol, const char* price) {
  Type(dialog, kSecurityNameControl, name);
  Type(dialog, kSecuritySymbolControl, symbol);
  Type(dialog, kSecurityPriceControl, price);
}

// The line the delete question gives a security in use: by how many rows,
// in which accounts (uses: "2 in Brokerage", ...) and by how many schedules.
std::string InUseLine(const std::string& name, const std::string& uses) {
  return "\r\n\"" + name + "\" is in use by " + uses;
}

TEST_F(SecuritiesWindow, AddsASecurityAndRefusesASecondOfTheSameName) {
  AddSecurity("Northwind Traders", "NWT", 4200);
  LSecuritiesWindow window(&profile_);
  std::string title, tip;
  std::vector<std::string> rows;
  RunWindow(&window, {WhenUp(&window, [&] { ListKey(&window, Qt::Key_N, Qt::ControlModifier); }),
                      WhenWindow<LSecurityDialog>([&](LSecurityDialog* dialog) {
                        title = dialog->hWindow->windowTitle().toStdString();
                        FillSecurity(dialog, "ACME", "ACM", "12.50");
                        EXPECT_FALSE(SaveScreenshot(dialog, "security-dialog-add").empty());
                        Click(Control(dialog, kCmdOK));
                      }),
                      WhenUp(&window, [&] { ListKey(&window, Qt::Key_N, Qt::ControlModifier); }),
                      WhenWindow<LSecurityDialog>([&](LSecurityDialog* dialog) {
                        FillSecurity(dialog, " ACME ", "", "1");
                        Click(Control(dialog, kCmdOK));
                      }),
                      WhenWindow<LSecurityDialog>([&](LSecurityDialog* dialog) {
                        tip = TipText(dialog);
                        // Another letter case is another name.
                        FillSecurity(dialog, "Acme", "", "");
                        Click(Control(dialog, kCmdOK));
                      }),
                      WhenUp(&window, [&] {
                        rows = ListRows(&window, 1);
                        EXPECT_FALSE(SaveScreenshot(&window, "securities-window").empty());
                        window.hWindow->close();
                      })});
  EXPECT_EQ(title, "Add Security");
  EXPECT_EQ(tip, "A security with this name already exists.");
  EXPECT_EQ(rows, (std::vector<std::string>{"ACME", "Acme", "Northwind Traders"}));
  EXPECT_EQ(Query("SELECT SecurityName, Symbol, Price, Deleted FROM Securities WHERE SecurityName LIKE 'acme' "
                  "ORDER BY ID"),
            "ACME|ACM|1250|0\nAcme||0|0");
}

// The price box takes what every money box takes: letters, a misplaced
// thousands symbol and a negative price are refused at the box, and nothing
// is written; the stored price shows formatted.
TEST_F(SecuritiesWindow, PriceBoxIsCheckedLikeEveryMoneyBox) {
  const std::string acme = AddSecurity("ACME", "ACM", 1250);
  struct Case {
    const char* price;
    const char* tip;
  };
  // The book keeps prices in cents: a third decimal is refused, and the
  // message says why.
  const char* invalid = "Please enter a valid price (at most two decimal places).";
  const Case cases[] = {
      {"abc", invalid},
      {"12,50", invalid},
      {"12.5x", invalid},
      {"112.345", invalid},
      {"-3.00", "The price should not be negative."},
  };
  const std::string before = Dump();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price);
    LSecurityDialog dialog(&profile_, acme.c_str());
    std::string shown, tip, title;
    bool atPrice = false;
    const bool ok = RunModalWith([&] { return dialog.Run(nullptr); },
                                 {WhenUp(&dialog,
                                         [&] {
                                           title = dialog.hWindow->windowTitle().toStdString();
                                           char text[kShortTextSize];
                                           dialog.GetControlText(kSecurityPriceControl, text, sizeof text);
                                           shown = text;
                                           Type(&dialog, kSecurityPriceControl, c.price);
                                           Click(Control(&dialog, kCmdOK));
                                         }),
                                  Do([&] {
                                    tip = TipText(&dialog);
                                    atPrice = dialog.bubbleTip.hTarget == Control(&dialog, kSecurityPriceControl);
                                    Click(Control(&dialog, kCmdCancel));
                                  })});
    EXPECT_FALSE(ok);
    EXPECT_EQ(title, "Edit Security");
    EXPECT_EQ(shown, "$12.50");
    EXPECT_EQ(tip, c.tip);
    EXPECT_TRUE(atPrice);
  }
  EXPECT_EQ(Dump(), before);

  // A good price with thousands: stored in minor units.
  LSecurityDialog dialog(&profile_, acme.c_str());
  EXPECT_TRUE(RunModalWith([&] { return dialog.Run(nullptr); }, {WhenUp(&dialog, [&] {
                             Type(&dialog, kSecurityPriceControl, "$1,234.56");
                             EXPECT_FALSE(SaveScreenshot(&dialog, "security-dialog-edit").empty());
                             Click(Control(&dialog, kCmdOK));
                           })}));
  EXPECT_EQ(Query("SELECT Price FROM Securities WHERE ID = " + acme), "123456");
}

// Find by a symbol only; the deleted security leaves the list while the
// investments keep its key.
TEST_F(SecuritiesWindow, FindBySymbolAndDeleteKeepsTheInvestmentsKey) {
  const std::string acme = AddSecurity("ACME", "ACM", 1250);
  AddSecurity("Northwind Traders", "NWT", 4200);
  AddSecurity("Contoso", "CTS", 900);
  Query(
      "INSERT INTO Investments (ID, Account, Amount, TransactionDate, InvestmentType, Security, NumberOfShares, "
      "Deleted) VALUES (1, 3, -12500, '2024-01-05', 0, " +
      acme + ", 10, 0)");
  LSecuritiesWindow window(&profile_);
  std::string found, question;
  std::vector<std::string> rows;
  RunWindow(&window, {WhenUp(&window, [&] { ListKey(&window, Qt::Key_F, Qt::ControlModifier); }), AnswerPrompt("nwt"),
                      WhenUp(&window,
                             [&] {
                               found = SelectedText(&window);
                               SelectRows(&window, {"ACME"});
                               ListKey(&window, Qt::Key_Delete);
                             }),
                      AnswerBox("Delete", &question), WhenUp(&window, [&] {
                        rows = ListRows(&window, 1);
                        window.hWindow->close();
                      })});
  EXPECT_EQ(found, "Northwind Traders");
  EXPECT_EQ(question,
            "Delete security|Are you sure that you would like to delete the selected security?\r\n" +
                InUseLine("ACME", "1 investment transaction in " + Query("SELECT AcctName FROM Accounts WHERE ID = 3") +
                                      ", which keeps it and still shows its name."));
  EXPECT_EQ(rows, (std::vector<std::string>{"Contoso", "Northwind Traders"}));
  EXPECT_EQ(Query("SELECT Deleted FROM Securities WHERE ID = " + acme), "1");
  EXPECT_EQ(Query("SELECT Security, Deleted FROM Investments"), acme + "|0");
}

// Deleting from the window says which of the selected securities
// investments or investment schedules still name, with how many rows in
// which accounts, as the sqlite3 tool counts them (a deleted investment or
// schedule names none); once deleted, the investment list and the list of
// scheduled investments still show the security's name on its rows.
TEST_F(SecuritiesWindow, DeleteSaysWhichSecuritiesAreInUseAndTheirRowsKeepTheName) {
  Query("UPDATE Accounts SET AcctType = 4 WHERE ID IN (2, 3)");
  const std::string acme = AddSecurity("ACME", "ACM", 1250);
  const std::string bolt = AddSecurity("Bolt", "BLT", 100);
  const std::string gone = AddSecurity("Gone Inc", "GON", 100);
  const std::string free = AddSecurity("Contoso", "CTS", 900);
  Query(
      "INSERT INTO Investments (ID, Account, Amount, TransactionDate, InvestmentType, Security, NumberOfShares, "
      "PricePaid, Commission, TotalCost, Deleted) VALUES (1, 3, 0, '2024-01-05', 0, " +
      acme + ", 10, 1250, 0, -12500, 0), (2, 3, 0, '2024-01-06', 0, " + gone + ", 1, 100, 0, -100, 1), (3, 2, 0, " +
      "'2024-01-07', 0, " + acme + ", 1, 100, 0, -100, 0), (4, 3, 0, '2024-01-08', 1, " + acme +
      ", -2, 100, 0, 200, 0), (5, 2, 0, '2024-01-09', 0, " + acme +
      ", 1, 100, 0, -100, 1);"
      "INSERT INTO ScheduledInvestments (ID, Account, ActionType, SecurityAccount, Shares, NextTransactionDate, "
      "Deleted) VALUES (1, 3, 0, " +
      bolt + ", 2, '2030-01-01', 0), (2, 3, 0, " + gone + ", 2, '2030-01-01', 1), (3, 2, 0, " + acme +
      ", 1, '2030-01-01', 0)");
  // ACME's live rows by account, as the tool counts them.
  const std::string byAccount = Query(
      "SELECT GROUP_CONCAT(n || ' in ' || name, ', ') FROM (SELECT COUNT(*) AS n, a.AcctName AS name FROM "
      "Investments i JOIN Accounts a ON a.ID = i.Account WHERE i.Security = " +
      acme + " AND i.Deleted = 0 GROUP BY i.Account ORDER BY i.Account)");
  const std::string acmeRows = Query("SELECT COUNT(*) FROM Investments WHERE Deleted = 0 AND Security = " + acme);
  ASSERT_EQ(acmeRows, "3");
  struct Case {
    std::vector<std::string> names;  // the rows selected
    std::string adds;                // what the question adds
  };
  const Case cases[] = {
      {{"Contoso"}, ""},
      {{"Gone Inc"}, ""},
      {{"ACME", "Bolt"},
       "\r\n" +
           InUseLine("ACME", acmeRows + " investment transactions (" + byAccount +
                                 ") and 1 scheduled investment transaction, which keep it and still show its name.") +
           InUseLine("Bolt", "1 scheduled investment transaction, which keeps it and still shows its name.")},
  };
  for (const Case& c : cases) {
    LSecuritiesWindow window(&profile_);
    std::string question;
    RunWindow(&window, {WhenUp(&window,
                               [&] {
                                 SelectRows(&window, c.names);
                                 ListKey(&window, Qt::Key_Delete);
                               }),
                        AnswerBox("Delete", &question), WhenUp(&window, [&] { window.hWindow->close(); })});
    EXPECT_EQ(question, "Delete security|Are you sure that you would like to delete the selected security?" + c.adds)
        << c.names.front();
  }
  EXPECT_EQ(Query("SELECT ID, Deleted FROM Securities ORDER BY ID"),
            acme + "|1\n" + bolt + "|1\n" + gone + "|1\n" + free + "|1");

  LInvestmentListModel investments(&profile_);
  ASSERT_TRUE(investments.Load(3, "2024-01-01", "2024-12-31"));
  ASSERT_EQ(investments.RowCount(), 2);
  char cell[kShortTextSize];
  investments.CellText(0, kInvestmentListColumnSecurity, cell);
  EXPECT_STREQ(cell, "ACME");
  std::vector<LScheduleListRow> schedules;
  ASSERT_TRUE(ListScheduledInvestmentRows(&profile_, {}, &schedules));
  ASSERT_EQ(schedules.size(), 2u);
  EXPECT_STREQ(schedules[0].cells[kInvestmentScheduleColumnSecurity], "Bolt");
  EXPECT_STREQ(schedules[1].cells[kInvestmentScheduleColumnSecurity], "ACME");
}

TEST_F(SecuritiesWindow, AFailedWriteIsReportedAndChangesNothing) {
  AddSecurity("ACME", "ACM", 1250);
  Query(RefuseWritesSQL("Securities"));
  const std::string before = Dump();
  LSecuritiesWindow window(&profile_);
  bool stayed = false;
  const std::vector<std::string> messages = RunRefusedWrites<LSecurityDialog>(
      &window, "ACME", [](LSecurityDialog* d) { Type(d, kSecurityPriceControl, "13.00"); },
      [](LSecurityDialog* d) { FillSecurity(d, "Fabrikam", "FAB", "1.00"); }, &stayed);
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "Pursewell|The security could not be saved.", "Pursewell|The security could not be saved.",
                          "Pursewell|The selected securities could not be deleted; nothing was changed."}));
  EXPECT_TRUE(stayed);
  EXPECT_EQ(Dump(), before);
}

}  // namespace
}  // namespace pwtest
