// The Add/Edit Investment dialog through the main window's Add and Edit on
// an investment account: a buy with a new security and its stored signs, the
// same row shown again for editing, amounts with a negative sign refused, a
// dividend whose disabled price still holds text, a write that fails, a
// sale of more than is held asked about, and any change or delete that
// leaves a holding short, a row keeping its security deleted since, the
// account's cash the same in every window that shows it, the saved row
// selected after an edit, and a date typed after a click on its year. The
// book is read with the sqlite3 tool. Screenshots of the dialog.
#include <QTest>
#include <functional>

#include "app/planning/LBudgetPages.h"
#include "app/planning/LBudgetsWindow.h"
#include "app/planning/LInvestmentDialog.h"
#include "app/shell/LAccountDialog.h"
#include "foundation/LDateTime.h"
#include "tests/app/transactions/windows/EntryWindowsTest.h"
#include "toolkit/frame/LCocoaToolbarImpl.h"

namespace pwtest {
namespace {

constexpr int kBrokerage = 9;

class InvestmentWindow : public EntryWindows {
 protected:
  void SetUp() override {
    EntryWindows::SetUp();
    Sql("INSERT INTO Accounts (ID, AcctName, AcctType, AcctStartingBal, AcctCurrentBal, AcctCurrentCheckNum, "
        "LastReconciled, Deleted) VALUES (9, 'Brokerage', 4, 0, 0, 0, '0', 0);");
    main->RefreshAfterDataChange(kRefreshSelector | kRefreshPanel);
    ChooseAccount(kBrokerage);
    ASSERT_TRUE(main->IsInvestmentAccount());
  }
  // The example worked by hand below, typed into the dialog: 5,000.00 to
  // start, a buy, a sell and a dividend of Acme Corp.
  void BuySellAndDividend() {
    Sql("UPDATE Accounts SET AcctStartingBal = 500000 WHERE ID = 9;");
    struct Action {
      const char* type;
      const char* shares;
      const char* price;
      const char* commission;
      const char* total;
    };
    const Action actions[] = {
        {"Buy", "100", "20.00", "9.99", ""}, {"Sell", "30", "22.00", "9.99", ""}, {"Dividend", "", "", "", "15.00"}};
    for (const Action& a : actions)
      Command(3004, {WhenWindow<LInvestmentDialog>([&](LInvestmentDialog* d) {
                Choose(d, kIdInvestmentType, a.type);
                Type(d, kIdInvestmentSecurity, "Acme Corp");
                Leave(d, kIdInvestmentNote);
                if (a.shares[0]) Type(d, kIdInvestmentShares, a.shares);
                if (a.price[0]) Type(d, kIdInvestmentPrice, a.price);
                if (a.commission[0]) Type(d, kIdInvestmentCommission, a.commission);
                Type(d, kIdInvestmentTotal, a.total);
                Click(Control(d, kCmdOK));
              })});
  }
  static std::string Row(const std::string& where) {
    return Sql(
        "SELECT Account, Amount, InvestmentType, Security, NumberOfShares, PricePaid, Commission, TotalCost, "
        "Cleared FROM Investments WHERE Deleted = 0 AND " +
        where + ";");
  }
};

TEST_F(InvestmentWindow, BuyWithNewSecurityStoresItsSigns) {
  std::string title, securityTip, totalLabel;
  Command(3004, {WhenWindow<LInvestmentDialog>([&](LInvestmentDialog* d) {
            title = d->hWindow->windowTitle().toStdString();
            EXPECT_EQ(PullDownText(d, kIdInvestmentType), "Buy");
            Type(d, kIdInvestmentSecurity, "Acme Corp");
            Leave(d, kIdInvestmentShares);
            securityTip = TipText(d);
            Type(d, kIdInvestmentShares, "10");
            Type(d, kIdInvestmentPrice, "12.50");
            Type(d, kIdInvestmentCommission, "5.00");
            char text[kShortTextSize];
            d->GetStaticText(kIdInvestmentTotalLabel, text);
            totalLabel = text;
            EXPECT_FALSE(SaveScreenshot(d, "investment-dialog-add").empty());
            Click(Control(d, kCmdOK));
          })});
  EXPECT_EQ(title, "Add Investment (Brokerage)");
  EXPECT_EQ(securityTip, "A new security was created");
  EXPECT_EQ(totalLabel, "Total Cost:");
  const std::string security = Sql("SELECT ID FROM Securities WHERE SecurityName = 'Acme Corp' AND Deleted = 0;");
  ASSERT_FALSE(security.empty());
  EXPECT_EQ(Row("1"), "9|0|0|" + security + "|10|-1250|500|-13000|0");
  const std::string key = Sql("SELECT ID FROM Investments WHERE Deleted = 0;");

  // Edited: every amount shown without its stored sign.
  SelectRow(key);
  std::string shown;
  Command(3002, {WhenWindow<LInvestmentDialog>([&](LInvestmentDialog* d) {
                   shown = d->hWindow->windowTitle().toStdString() + "|" + ComboText(d, kIdInvestmentSecurity) + "|" +
                           Text(d, kIdInvestmentShares) + "|" + Text(d, kIdInvestmentPrice) + "|" +
                           Text(d, kIdInvestmentCommission) + "|" + Text(d, kIdInvestmentTotal);
                   EXPECT_FALSE(SaveScreenshot(d, "investment-dialog-edit").empty());
                   // Sold instead: the shares are stored negative, the total
                   // positive: the proceeds less the commission.
                   Choose(d, kIdInvestmentType, "Sell");
                   Type(d, kIdInvestmentShares, "4");
                   Type(d, kIdInvestmentTotal, "");
                   Click(Control(d, kCmdOK));
                 }),
                 // Without the buy the account holds none: a short sale.
                 Answer("Edit Investment", "Yes")});
  EXPECT_EQ(shown, "Edit Investment (Brokerage)|Acme Corp|10|" + Money(1250) + "|" + Money(500) + "|" + Money(13000));
  EXPECT_EQ(Row("ID = " + key), "9|0|1|" + security + "|-4|1250|500|4500|0");
}

// After an edit is saved, the saved row of the investment list is still
// the selected one and Edit and Delete stay available for it.
TEST_F(InvestmentWindow, TheSavedRowStaysSelectedAfterAnEdit) {
  Sql("INSERT INTO Securities (ID, SecurityName, Symbol, Price, Deleted) VALUES (1, 'Acme Corp', '', 0, 0);"
      "INSERT INTO Investments (ID, Account, Amount, Note, TransactionDate, InvestmentType, Security, "
      "NumberOfShares, PricePaid, Commission, TotalCost, Cleared, Deleted) VALUES "
      "(1, 9, 0, '', date('now', 'localtime'), 0, 1, 10, -1250, 0, -12500, 0, 0), "
      "(2, 9, 0, '', date('now', 'localtime'), 0, 1, 20, -1250, 0, -25000, 0, 0), "
      "(3, 9, 0, '', date('now', 'localtime'), 0, 1, 30, -1250, 0, -37500, 0, 0);");
  main->RefreshAfterDataChange(kRefreshList);
  SelectRow("2");
  Command(kCmdEdit, {WhenWindow<LInvestmentDialog>([&](LInvestmentDialog* d) {
            QTest::keyClicks(Control(d, kIdInvestmentNote), "edited");
            Click(Control(d, kCmdOK));
          })});
  EXPECT_EQ(Sql("SELECT Note FROM Investments WHERE ID = 2;"), "edited");
  EXPECT_EQ(main->GetListSelectedCount(kIdInvestmentList), 1);
  char key[kShortTextSize] = "";
  main->GetListItemText(kIdInvestmentList, main->GetListFirstSelectedRow(kIdInvestmentList), 0, key);
  EXPECT_STREQ(key, "2");
  main->WaitWhileOpen(20);
  for (int command : {kCmdEdit, kCmdDelete}) {
    EXPECT_TRUE(main->IsMenuItemEnabled(command)) << command;
    EXPECT_TRUE(main->LToolBar::impl->isItemEnabled(command)) << command;
  }
}

// The example worked by hand: 5,000.00 to start, a buy of 100 at 20.00 with
// 9.99 commission (2,009.99 out), a sell of 30 at 22.00 with 9.99
// commission (660.00 - 9.99 = 650.01 in) and a dividend of 15.00 (in):
// 5,000.00 - 2,009.99 + 650.01 + 15.00 = 3,655.02 in the side panel, the
// Assets total and the list's last cash balance.
TEST_F(InvestmentWindow, CashFollowsEveryActionInThePanelAndTheList) {
  BuySellAndDividend();
  // The stored signs: the buy's total and price negative, the sell's shares
  // negative and its proceeds less the commission, the dividend's total
  // negated.
  EXPECT_EQ(Sql("SELECT InvestmentType, NumberOfShares, PricePaid, Commission, TotalCost FROM Investments "
                "WHERE Deleted = 0 ORDER BY ID;"),
            "0|100|-2000|999|-200999\n1|-30|2200|999|65001\n2|0|0|0|-1500");
  EXPECT_STREQ(main->explorerBar.FindItem(main->sidePanel.PanelCommandOfAccount(kBrokerage))->szText,
               ("Brokerage: " + Money(365502)).c_str());
  EXPECT_STREQ(main->explorerBar.FindItem(2083)->szText, ("Assets: " + Money(365502)).c_str());
  ASSERT_EQ(main->GetListRowCount(kIdInvestmentList), 3);
  std::string rows;
  for (int row = 0; row < 3; ++row) {
    char cell[kShortTextSize];
    for (int column : {kInvestmentListColumnAction, kInvestmentListColumnShares, kInvestmentListColumnCash,
                       kInvestmentListColumnBalance}) {
      main->GetListItemText(kIdInvestmentList, row, column, cell);
      rows += std::string(cell) + "|";
    }
    rows += "\n";
  }
  EXPECT_EQ(rows, "Buy|100|" + Money(-200999) + "|" + Money(299001) + "|\nSell|70|" + Money(65001) + "|" +
                      Money(364002) + "|\nDividend|70|" + Money(1500) + "|" + Money(365502) + "|\n");
}

// A deposit typed with a date before the other rows lists in its place by
// date, each row with the cash balance the rows up to it give (the running
// sum the sqlite3 tool works out in date order), the last one the side
// panel's.
TEST_F(InvestmentWindow, ABackDatedRowListsInDateOrderWithItsBalance) {
  BuySellAndDividend();
  main->SelectPullDownItem(kIdPeriodSelector, kPeriodAll);
  main->SendCommand(kCmdPeriodSelected);
  const time_t back = std::time(nullptr) - 5 * 24 * 60 * 60;
  tm day{};
  localtime_r(&back, &day);
  Command(3004, {WhenWindow<LInvestmentDialog>([&](LInvestmentDialog* d) {
            Choose(d, kIdInvestmentType, "Deposit");
            TypeDate(d, kIdInvestmentDate,
                     DateAsShownOrder(d, kIdInvestmentDate, day.tm_year + 1900, day.tm_mon + 1, day.tm_mday));
            Type(d, kIdInvestmentTotal, "1700.00");
            Click(Control(d, kCmdOK));
          })});
  ASSERT_EQ(Sql("SELECT COUNT(*) FROM Investments WHERE Deleted = 0 AND TransactionDate = date('now', "
                "'localtime', '-5 days');"),
            "1");
  const std::string running =
      Sql("SELECT ID || '|' || (500000 + SUM(CASE InvestmentType WHEN 2 THEN -TotalCost ELSE TotalCost END) OVER "
          "(ORDER BY TransactionDate, rowid)) FROM Investments WHERE Account = 9 AND Deleted = 0 "
          "ORDER BY TransactionDate, rowid;");
  std::string expected, shown, last;
  for (size_t start = 0; start < running.size();) {
    const size_t end = std::min(running.find('\n', start), running.size());
    const std::string line = running.substr(start, end - start);
    const size_t bar = line.find('|');
    last = Money(std::stoll(line.substr(bar + 1)));
    expected += line.substr(0, bar) + "|" + last + "\n";
    start = end + 1;
  }
  for (int row = 0; row < main->GetListRowCount(kIdInvestmentList); ++row)
    shown += ListCell(main.get(), kIdInvestmentList, row, kInvestmentListColumnKey) + "|" +
             ListCell(main.get(), kIdInvestmentList, row, kInvestmentListColumnBalance) + "\n";
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(last, Money(535502));
  EXPECT_STREQ(main->explorerBar.FindItem(main->sidePanel.PanelCommandOfAccount(kBrokerage))->szText,
               ("Brokerage: " + last).c_str());
}

// The same cash in every window that shows the account's balance: the side
// panel, Edit Account's Current Balance, the New Budget wizard's accounts
// and the stored current balance; as the sqlite3 tool sums the rows (a
// dividend's total is stored negated) and as worked by hand above.
TEST_F(InvestmentWindow, EveryWindowShowsTheSameCash) {
  BuySellAndDividend();
  const std::string summed =
      Sql("SELECT a.AcctStartingBal + SUM(CASE WHEN i.InvestmentType = 2 THEN -i.TotalCost ELSE i.TotalCost END) "
          "FROM Accounts a JOIN Investments i ON i.Account = a.ID AND i.Deleted = 0 WHERE a.ID = 9;");
  EXPECT_EQ(summed, "365502");
  EXPECT_EQ(Sql("SELECT AcctCurrentBal FROM Accounts WHERE ID = 9;"), summed);
  EXPECT_STREQ(main->explorerBar.FindItem(main->sidePanel.PanelCommandOfAccount(kBrokerage))->szText,
               ("Brokerage: " + Money(365502)).c_str());

  std::string edited;
  Command(kCmdAccountInformation, {WhenWindow<LAccountDialog>([&](LAccountDialog* d) {
            edited = Text(d, kIdCurrentBalance);
            Click(Control(d, kCmdCancel));
          })});
  EXPECT_EQ(edited, Money(365502));

  std::string budgeted;
  Command(kCmdBudgets, {When([] { return Modal<LBudgetsWindow>() && Modal<LBudgetsWindow>()->hWindow->isVisible(); },
                             [] { Click(ToolButton(Modal<LBudgetsWindow>(), kCmdBudgetNew)); }),
                        OnWizardPage<LBudgetNamePage>([](LWizard* wizard, LBudgetNamePage* page) {
                          Type(page, kIdBudgetName, "Savings plan");
                          Click(Control(wizard, kCmdOK));
                        }),
                        OnWizardPage<LBudgetAccountsPage>([&](LWizard* wizard, LBudgetAccountsPage* page) {
                          const int row = page->FindListRow(kIdBudgetAccountsList, 1, "Brokerage", 0);
                          char text[kShortTextSize] = "";
                          page->GetListItemText(kIdBudgetAccountsList, row, 2, text);
                          budgeted = text;
                          Click(Control(wizard, kCmdCancel));
                        }),
                        When([] { return Modal<LBudgetsWindow>() && !Modal<LWizard>(); },
                             [] { Modal<LBudgetsWindow>()->hWindow->close(); })});
  EXPECT_EQ(budgeted, Money(365502));
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM Budgets;"), "0");
}

// A sale of more shares than the account holds on its date asks first: No,
// Return, Escape and the close box go back to the form as it was typed; Yes
// stores the short sale. A sale of all that is held asks nothing.
TEST_F(InvestmentWindow, SellingMoreThanIsHeldAsksFirst) {
  Command(3004, {WhenWindow<LInvestmentDialog>([&](LInvestmentDialog* d) {
            Type(d, kIdInvestmentSecurity, "Acme Corp");
            Leave(d, kIdInvestmentShares);
            Type(d, kIdInvestmentShares, "10");
            Type(d, kIdInvestmentPrice, "12.50");
            Click(Control(d, kCmdOK));
          })});
  ASSERT_EQ(Sql("SELECT SUM(NumberOfShares) FROM Investments WHERE Deleted = 0;"), "10");
  struct Case {
    const char* shares;
    const char* answer;  // null: no question; "Return", "Escape": the key; "Close": the close box
    const char* held;    // the shares held afterwards, as the sqlite3 tool sums them
  };
  const Case cases[] = {{"10", nullptr, "0"}, {"2", "No", "0"},    {"2", "Return", "0"},
                        {"2", "Escape", "0"}, {"2", "Close", "0"}, {"2", "Yes", "-2"}};
  for (const Case& c : cases) {
    std::string question, heading, keptShares;
    bool asked = false;
    std::vector<Step> steps = {WhenWindow<LInvestmentDialog>([&](LInvestmentDialog* d) {
      Choose(d, kIdInvestmentType, "Sell");
      Type(d, kIdInvestmentSecurity, "Acme Corp");
      Leave(d, kIdInvestmentShares);
      Type(d, kIdInvestmentShares, c.shares);
      Type(d, kIdInvestmentPrice, "13.00");
      Click(Control(d, kCmdOK));
    })};
    if (c.answer) {
      steps.push_back(When([] { return OpenBox() != nullptr; },
                           [&] {
                             QMessageBox* box = OpenBox();
                             asked = true;
                             heading = box->text().toStdString();
                             question = box->informativeText().toStdString();
                             if (std::string(c.answer) == "Return") return PressKey(box, Qt::Key_Return);
                             if (std::string(c.answer) == "Escape") return PressKey(box, Qt::Key_Escape);
                             if (std::string(c.answer) == "Close") return (void)box->close();
                             for (QAbstractButton* b : box->buttons())
                               if (b->text() == QString::fromUtf8(c.answer)) return Click(b);
                             ADD_FAILURE() << "no button " << c.answer;
                           }));
      if (std::string(c.answer) != "Yes")
        steps.push_back(WhenWindow<LInvestmentDialog>([&](LInvestmentDialog* d) {
          keptShares = Text(d, kIdInvestmentShares);
          Click(Control(d, kCmdCancel));
        }));
    }
    Command(3004, std::move(steps));
    EXPECT_EQ(asked, c.answer != nullptr) << c.shares << " " << (c.answer ? c.answer : "");
    if (c.answer) {
      EXPECT_EQ(heading, "Add Investment");
      EXPECT_EQ(question,
                "This sale of 2 shares is more than the 0 shares of the security that the account holds on "
                "that date.\r\n\r\nDo you want to save it as a short sale?");
      if (std::string(c.answer) != "Yes") {
        EXPECT_EQ(keptShares, "2") << c.answer;
      }
    }
    EXPECT_EQ(Sql("SELECT SUM(NumberOfShares) FROM Investments WHERE Deleted = 0;"), c.held) << c.shares;
  }
  EXPECT_EQ(Sql("SELECT NumberOfShares, PricePaid FROM Investments WHERE InvestmentType = 1 ORDER BY ID;"),
            "-10|1300\n-2|1300");
}

// Rows of a security deleted since ("Zeta Fund", 1, with "Acme Bond", 2,
// added after) and a row without a security, each edited with a note typed
// and OK: the box shows the stored security's name, leaving it creates
// nothing, and the row keeps its security, as the sqlite3 tool reads it;
// the dividend moved to Acme Bond on purpose is the one row that changes.
TEST_F(InvestmentWindow, AnEditKeepsTheSecurityDeletedSince) {
  Sql("INSERT INTO Securities (ID, SecurityName, Symbol, Price, Deleted) VALUES (1, 'Zeta Fund', '', 0, 1), "
      "(2, 'Acme Bond', '', 0, 0);"
      "INSERT INTO Investments (ID, Account, Amount, Note, TransactionDate, InvestmentType, Security, "
      "NumberOfShares, PricePaid, Commission, TotalCost, Cleared, Deleted) VALUES "
      "(1, 9, 0, '', '2026-12-01', 0, 1, 100, -1000, 0, -100000, 0, 0), "
      "(2, 9, 0, '', '2026-12-17', 1, 1, -50, 1000, 0, 50000, 0, 0), "
      "(3, 9, 0, '', '2026-12-18', 2, 1, 0, 0, 0, -500, 0, 0), "
      "(4, 9, 0, '', '2026-12-18', 2, 0, 0, 0, 0, -700, 0, 0), "
      "(5, 9, 0, '', '2026-12-19', 2, 1, 0, 0, 0, -900, 0, 0);");
  main->SelectPullDownItem(kIdPeriodSelector, kPeriodAll);
  main->SendCommand(kCmdPeriodSelected);
  struct Case {
    const char* key;
    const char* shown;   // the security box when the dialog opens
    const char* chosen;  // typed into the box before OK; null: left as shown
    const char* stored;  // Security afterwards
  };
  const Case cases[] = {
      {"1", "Zeta Fund", nullptr, "1"},  // the buy
      {"2", "Zeta Fund", nullptr, "1"},  // the sale
      {"3", "Zeta Fund", nullptr, "1"},  // a dividend
      {"4", "", nullptr, "0"},           // a dividend of no security
      {"5", "Zeta Fund", "Acme Bond", "2"},
  };
  for (const Case& c : cases) {
    SelectRow(c.key);
    std::string shown;
    Command(kCmdEdit, {WhenWindow<LInvestmentDialog>([&](LInvestmentDialog* d) {
              shown = ComboText(d, kIdInvestmentSecurity);
              if (c.chosen) Type(d, kIdInvestmentSecurity, c.chosen);
              Control(d, kIdInvestmentSecurity)->setFocus(Qt::MouseFocusReason);
              Leave(d, kIdInvestmentNote);
              QTest::keyClicks(Control(d, kIdInvestmentNote), "edited");
              Click(Control(d, kCmdOK));
            })});
    EXPECT_EQ(shown, c.shown) << c.key;
    EXPECT_EQ(Sql(std::string("SELECT Security, Note FROM Investments WHERE ID = ") + c.key + ";"),
              std::string(c.stored) + "|edited")
        << c.key;
  }
  EXPECT_EQ(Sql("SELECT ID, SecurityName, Deleted FROM Securities ORDER BY ID;"), "1|Zeta Fund|1\n2|Acme Bond|0");
}

// 100 shares of Zeta Fund bought on 12/01 and 10 on 12/16, 50 sold on
// 12/17: a change of the first buy that leaves the holding short on some
// day asks first, as a sale of more than is held does; No keeps the book as
// it was, Yes stores it. The holding is the running sum the sqlite3 tool
// works out per account and security in date order.
TEST_F(InvestmentWindow, AChangeThatLeavesAHoldingShortAsksFirst) {
  Sql("INSERT INTO Accounts (ID, AcctName, AcctType, AcctStartingBal, AcctCurrentBal, AcctCurrentCheckNum, "
      "LastReconciled, Deleted) VALUES (10, 'Second Brokerage', 4, 0, 0, 0, '0', 0);"
      "INSERT INTO Securities (ID, SecurityName, Symbol, Price, Deleted) VALUES (1, 'Zeta Fund', '', 0, 0), "
      "(2, 'Acme Bond', '', 0, 0);");
  const std::string rows =
      "DELETE FROM Investments; INSERT INTO Investments (ID, Account, Amount, Note, TransactionDate, "
      "InvestmentType, Security, NumberOfShares, PricePaid, Commission, TotalCost, Cleared, Deleted) VALUES "
      "(1, 9, 0, '', '2026-12-01', 0, 1, 100, -1000, 0, -100000, 0, 0), "
      "(2, 9, 0, '', '2026-12-16', 0, 1, 10, -1000, 0, -10000, 0, 0), "
      "(3, 9, 0, '', '2026-12-17', 1, 1, -50, 1000, 0, 50000, 0, 0);";
  const std::string lowest =
      "SELECT MIN(held) FROM (SELECT SUM(NumberOfShares) OVER (PARTITION BY Account, Security ORDER BY "
      "TransactionDate) AS held FROM Investments WHERE Deleted = 0);";
  const std::string book = "SELECT * FROM Investments ORDER BY ID;";
  main->SelectPullDownItem(kIdPeriodSelector, kPeriodAll);
  main->SendCommand(kCmdPeriodSelected);
  char december17[kShortTextSize];
  FormatLocaleDate("2026-12-17", december17);
  auto shortOf = [&](const char* what, const char* shares, const char* ask) {
    return std::string(what) + " leaves the account \"Brokerage\" short of " + shares + " shares of \"Zeta Fund\" on " +
           december17 + ".\r\n\r\nDo you want to " + ask + " all the same?";
  };
  struct Case {
    const char* name;
    std::function<void(LInvestmentDialog*)> edit;  // null: the row deleted from the list
    std::string question;                          // empty: none asked
    const char* answer;
    const char* lowest;  // the lowest holding afterwards
  };
  const Case cases[] = {
      {"buy lowered", [](LInvestmentDialog* d) { Type(d, kIdInvestmentShares, "20"); },
       shortOf("This change", "20", "save it"), "Yes", "-20"},
      {"buy lowered, No", [](LInvestmentDialog* d) { Type(d, kIdInvestmentShares, "20"); },
       shortOf("This change", "20", "save it"), "No", "60"},
      {"buy lowered to what the sale takes", [](LInvestmentDialog* d) { Type(d, kIdInvestmentShares, "40"); }, "",
       nullptr, "0"},
      {"buy moved later",
       [](LInvestmentDialog* d) {
         TypeDate(d, kIdInvestmentDate, DateAsShownOrder(d, kIdInvestmentDate, 2026, 12, 18));
       },
       shortOf("This change", "40", "save it"), "No", "60"},
      {"buy moved to another security",
       [](LInvestmentDialog* d) {
         Type(d, kIdInvestmentSecurity, "Acme Bond");
         Leave(d, kIdInvestmentNote);
       },
       shortOf("This change", "40", "save it"), "No", "60"},
      {"buy moved to another account",
       [](LInvestmentDialog* d) { Choose(d, kIdInvestmentAccount, "Second Brokerage"); },
       shortOf("This change", "40", "save it"), "No", "60"},
      {"buy deleted", nullptr, shortOf("Deleting these investments", "40", "delete them"), "No", "60"},
      {"buy deleted, Yes", nullptr, shortOf("Deleting these investments", "40", "delete them"), "Yes", "-40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sql(rows);
    main->RefreshAfterDataChange(kRefreshList);
    const std::string before = Sql(book);
    SelectRow("1");
    std::string question;
    std::vector<Step> steps;
    if (c.edit) {
      steps.push_back(WhenWindow<LInvestmentDialog>([&](LInvestmentDialog* d) {
        c.edit(d);
        Click(Control(d, kCmdOK));
      }));
    } else {
      steps.push_back(Answer("Delete Investments", "Delete"));
    }
    if (c.answer) steps.push_back(Answer(c.edit ? "Edit Investment" : "Delete Investments", c.answer, &question));
    // No goes back to the dialog as it was typed.
    if (c.edit && c.answer && std::string(c.answer) == "No")
      steps.push_back(WhenWindow<LInvestmentDialog>([](LInvestmentDialog* d) { Click(Control(d, kCmdCancel)); }));
    Command(c.edit ? kCmdEdit : kCmdDelete, std::move(steps));
    EXPECT_EQ(question, c.question);
    if (c.answer && std::string(c.answer) == "No") {
      EXPECT_EQ(Sql(book), before);
    }
    EXPECT_EQ(Sql(lowest), c.lowest);
  }
}

TEST_F(InvestmentWindow, NegativeAndMisreadAmountsAreRefused) {
  struct Case {
    int control;
    const char* text;
    const char* tip;
  };
  const Case cases[] = {
      {kIdInvestmentTotal, "$-5", "Total Cost should be positive."},
      {kIdInvestmentPrice, "-0.50", "Price Paid for Share should be positive."},
      {kIdInvestmentCommission, "-2", "Commission should be positive."},
      {kIdInvestmentPrice, "12,50", "Please enter a valid price paid."},
      {kIdInvestmentShares, "-3", "Number of Shares should be positive."},
  };
  for (const Case& c : cases) {
    std::string tip;
    Command(3004, {WhenWindow<LInvestmentDialog>([&](LInvestmentDialog* d) {
                     Type(d, kIdInvestmentShares, "1");
                     Type(d, c.control, c.text);
                     Click(Control(d, kCmdOK));
                   }),
                   WhenWindow<LInvestmentDialog>([&](LInvestmentDialog* d) {
                     tip = TipText(d);
                     Click(Control(d, kCmdCancel));
                   })});
    EXPECT_EQ(tip, c.tip) << c.text;
  }
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM Investments;"), "0");
}

TEST_F(InvestmentWindow, DividendStoresOnlyItsTotalWhatTheDisabledFieldsHold) {
  bool priceEnabled = true, commissionEnabled = true, sharesEnabled = false;
  std::string totalLabel;
  Command(3004, {WhenWindow<LInvestmentDialog>([&](LInvestmentDialog* d) {
            Type(d, kIdInvestmentShares, "3");
            Type(d, kIdInvestmentPrice, "12.50");
            Type(d, kIdInvestmentCommission, "5.00");
            Choose(d, kIdInvestmentType, "Dividend");
            priceEnabled = Control(d, kIdInvestmentPrice)->isEnabled();
            commissionEnabled = Control(d, kIdInvestmentCommission)->isEnabled();
            sharesEnabled = Control(d, kIdInvestmentShares)->isEnabled();
            char text[kShortTextSize];
            d->GetStaticText(kIdInvestmentTotalLabel, text);
            totalLabel = text;
            Type(d, kIdInvestmentTotal, "30.00");
            EXPECT_FALSE(SaveScreenshot(d, "investment-dialog-dividend").empty());
            Click(Control(d, kCmdOK));
          })});
  EXPECT_FALSE(priceEnabled);
  EXPECT_FALSE(commissionEnabled);
  EXPECT_TRUE(sharesEnabled);
  EXPECT_EQ(totalLabel, "Amount:");
  EXPECT_EQ(Row("1"), "9|0|2|0|3|0|0|-3000|0");
}

// A click on the year of the date shown, a whole date typed, month first
// or day first, and Return: the row holds the typed date (the date was
// lost).
TEST_F(InvestmentWindow, ADateTypedAfterAClickOnTheYearIsTheDateSaved) {
  struct Case {
    int order;
    const char* typed;
  };
  const Case cases[] = {{kDateOrderMonthDayYear, "12/05/2026"}, {kDateOrderDayMonthYear, "05/12/2026"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ChooseDateFormat(kPrintedDateNumeric, c.order, '/');
    Command(3004, {WhenWindow<LInvestmentDialog>([&](LInvestmentDialog* d) {
              ShowDate(d, kIdInvestmentDate, "2026-12-17");
              Type(d, kIdInvestmentTotal, "25.00");
              ClickPartAndTypeDate(d, kIdInvestmentDate, QDateTimeEdit::YearSection, c.typed);
              PressKey(Control(d, kIdInvestmentDate), Qt::Key_Return);
            })});
  }
  EXPECT_EQ(Sql("SELECT TransactionDate, TotalCost FROM Investments WHERE Deleted = 0 ORDER BY ID;"),
            "2026-12-05|-2500\n2026-12-05|-2500");
}

TEST_F(InvestmentWindow, FailedWriteSaysNotWrittenAndChangesNothing) {
  Sql("CREATE TRIGGER refuse BEFORE INSERT ON Investments BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  const std::string before = Sql(".dump");
  std::string message;
  Command(3004, {WhenWindow<LInvestmentDialog>([&](LInvestmentDialog* d) {
                   Type(d, kIdInvestmentTotal, "25.00");
                   Click(Control(d, kCmdOK));
                 }),
                 AnswerBox("OK", &message),
                 WhenWindow<LInvestmentDialog>([&](LInvestmentDialog* d) { Click(Control(d, kCmdCancel)); })});
  EXPECT_NE(message.find("not written"), std::string::npos) << message;
  EXPECT_EQ(Sql(".dump"), before);
}

}  // namespace
}  // namespace pwtest
