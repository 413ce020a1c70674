// The investment dialog's side of the book: the amount-box check both
// investment forms share, the fields each type uses, the lists, a stored
// investment read back without its signs, the OK rule with its refusals,
// its writes and a write that fails, and the question of a save or delete
// that leaves a holding short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/planning/LInvestmentForm.h"
#include "app/planning/LInvestmentHoldings.h"
#include "app/planning/LSecurities.h"
#include "tests/app/planning/PlanningTestUtil.h"

namespace {

using InvestmentForm = pwtest::PlanningBook;

void Set(char (&field)[kShortTextSize], const char* text) { CopyStringBounded(field, text, kShortTextSize); }

TEST_F(InvestmentForm, AmountBoxCheck) {
  struct Case {
    const char* text;
    LFormResult result;
    const char* message;
    int64_t amount;
  };
  const Case kCases[] = {
      {"", kFormSaved, "", 0},
      {"12.50", kFormSaved, "", 1250},
      {" 1,250.00 ", kFormSaved, "", 125000},
      {"$12.5", kFormSaved, "", 1250},
      {"1,234,567.89", kFormSaved, "", 123456789},
      {"-0.50", kFormInvalid, "Price Paid for Share should be positive.", 0},
      {"$-5", kFormInvalid, "Price Paid for Share should be positive.", 0},
      {"-$5", kFormInvalid, "Price Paid for Share should be positive.", 0},
      {"12,50", kFormInvalid, "Please enter a valid price paid.", 0},
      {"1,2345.00", kFormInvalid, "Please enter a valid price paid.", 0},
      {"1234,567", kFormInvalid, "Please enter a valid price paid.", 0},
      {"ten", kFormInvalid, "Please enter a valid price paid.", 0},
  };
  for (const Case& c : kCases) {
    LFormProblem problem;
    int64_t amount = -1;
    EXPECT_EQ(CheckInvestmentAmountBox(profile_, kInvestmentPrice, c.text, 118, &amount, &problem), c.result) << c.text;
    EXPECT_STREQ(problem.szMessage, c.message) << c.text;
    EXPECT_EQ(amount, c.amount) << c.text;
    if (c.result == kFormInvalid) {
      EXPECT_EQ(problem.nControl, 118) << c.text;
    }
  }
  LFormProblem problem;
  int64_t amount = 0;
  EXPECT_EQ(CheckInvestmentAmountBox(profile_, kInvestmentTotal, "$-5", 122, &amount, &problem), kFormInvalid);
  EXPECT_STREQ(problem.szMessage, "Total Cost should be positive.");
  EXPECT_EQ(CheckInvestmentAmountBox(profile_, kInvestmentCommission, "x", 120, &amount, &problem), kFormInvalid);
  EXPECT_STREQ(problem.szMessage, "Please enter a valid commission price.");
}

TEST_F(InvestmentForm, FieldsEachTypeUses) {
  // Shares, price, commission per type; the total always.
  const char* kUsed[] = {"111", "111", "100", "001", "001", "001", "001"};
  for (int type = 0; type < kInvestmentTypeCount; ++type) {
    std::string used;
    for (LInvestmentField field : {kInvestmentShares, kInvestmentPrice, kInvestmentCommission})
      used += InvestmentFieldUsed(type, field) ? "1" : "0";
    EXPECT_EQ(used, kUsed[type]) << InvestmentTypeName(type);
    EXPECT_TRUE(InvestmentFieldUsed(type, kInvestmentTotal));
  }
}

TEST_F(InvestmentForm, ListsOfAccountsAndSecurities) {
  const int brokerage = AddAccount(4);
  AddAccount(1);
  const int closed = AddAccount(4);
  Query("UPDATE Accounts SET Deleted = 1 WHERE ID = " + std::to_string(closed));
  Query(
      "INSERT INTO Securities (ID, SecurityName, Symbol, Price, Deleted) VALUES (1, 'zeta', '', 0, 0), "
      "(2, 'Acme', '', 0, 0), (3, 'Gone', '', 0, 1), (4, 'acme', '', 0, 0)");
  LKeyedTextRows list;
  ListInvestmentAccounts(store(), &list);
  ASSERT_EQ(list.Size(), 1u);
  EXPECT_EQ(list.Key(0), brokerage);
  LSecuritiesTable securities(store());
  ASSERT_TRUE(ListSecurities(securities, kRecordsByName, &list));
  std::string rows;
  for (size_t row = 0; row < list.Size(); ++row) rows += std::to_string(list.Key(row)) + list.Text(row) + ";";
  EXPECT_EQ(rows, "2Acme;4acme;1zeta;");
}

TEST_F(InvestmentForm, BuySavedAndReadBackWithoutSigns) {
  const int account = AddAccount(4);
  LInvestmentForm form;
  form.nAccount = account;
  Set(form.szDate, "2024-06-01");
  form.nType = kInvestmentBuy;
  form.nSecurity = 7;
  form.strNote = "first lot";
  Set(form.szSharesText, "10");
  Set(form.szPriceText, "12.50");
  Set(form.szCommissionText, "5.00");
  LFormProblem problem;
  ASSERT_EQ(SaveInvestmentForm(&profile_, &form, &problem), kFormSaved) << problem.szMessage;
  ASSERT_TRUE(form.szKey[0]);
  EXPECT_EQ(
      Query(std::string("SELECT Account, Amount, Note, TransactionDate, Cleared, InvestmentType, Security, "
                        "NumberOfShares, PricePaid, Commission, TotalCost, Deleted FROM Investments WHERE ID = ") +
            form.szKey),
      std::to_string(account) + "|0|first lot|2024-06-01|0|0|7|10|-1250|500|-13000|0");

  LInvestmentForm shown;
  ASSERT_TRUE(LoadInvestmentForm(&profile_, form.szKey, &shown));
  EXPECT_STREQ(shown.szSharesText, "10");
  EXPECT_STREQ(shown.szPriceText, "$12.50");
  EXPECT_STREQ(shown.szCommissionText, "$5.00");
  EXPECT_STREQ(shown.szTotalText, "$130.00");

  // Saved again unchanged (as shown, with its total): the same row, and its
  // Cleared kept.
  Query(std::string("UPDATE Investments SET Cleared = 1 WHERE ID = ") + form.szKey);
  ASSERT_EQ(SaveInvestmentForm(&profile_, &shown, &problem), kFormSaved) << problem.szMessage;
  EXPECT_EQ(Query(std::string("SELECT Cleared, NumberOfShares, PricePaid, Commission, TotalCost FROM Investments "
                              "WHERE ID = ") +
                  form.szKey),
            "1|10|-1250|500|-13000");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM Investments"), "1");

  // Gone meanwhile: the message box, nothing written.
  Query(std::string("UPDATE Investments SET Deleted = 1 WHERE ID = ") + form.szKey);
  EXPECT_EQ(SaveInvestmentForm(&profile_, &shown, &problem), kFormInvalid);
  EXPECT_EQ(problem.nControl, 0);
  EXPECT_STREQ(problem.szMessage, "Cannot open transaction and save changes.");
  EXPECT_STREQ(problem.szTitle, "Edit Investment");
}

// A save or a delete writes the cash of the accounts it touches, the one a
// moved row leaves included, as the sqlite3 tool sums it.
TEST_F(InvestmentForm, ASaveOrDeleteWritesTheCurrentBalancesOfItsAccounts) {
  const int first = AddAccount(4, 10000), second = AddAccount(4, 5000);
  Query("UPDATE Accounts SET AcctCurrentBal = AcctStartingBal");
  const std::string current = "SELECT GROUP_CONCAT(AcctCurrentBal, ' ') FROM Accounts WHERE ID IN (" +
                              std::to_string(first) + ", " + std::to_string(second) + ")";
  const std::string summed =
      "SELECT GROUP_CONCAT(AcctStartingBal + IFNULL((SELECT SUM(TotalCost) FROM Investments i WHERE i.Account = a.ID "
      "AND i.Deleted = 0), 0), ' ') FROM Accounts a WHERE ID IN (" +
      std::to_string(first) + ", " + std::to_string(second) + ")";
  LInvestmentForm form;
  form.nAccount = first;
  Set(form.szDate, "2024-06-01");
  form.nType = kInvestmentBuy;
  form.nSecurity = 7;
  Set(form.szSharesText, "10");
  Set(form.szPriceText, "12.50");
  LFormProblem problem;
  ASSERT_EQ(SaveInvestmentForm(&profile_, &form, &problem), kFormSaved) << problem.szMessage;
  EXPECT_EQ(Query(current), "-2500 5000");
  EXPECT_EQ(Query(current), Query(summed));
  LInvestmentForm moved;
  ASSERT_TRUE(LoadInvestmentForm(&profile_, form.szKey, &moved));
  moved.nAccount = second;
  ASSERT_EQ(SaveInvestmentForm(&profile_, &moved, &problem), kFormSaved) << problem.szMessage;
  EXPECT_EQ(Query(current), "10000 -7500");
  EXPECT_EQ(Query(current), Query(summed));
  ASSERT_EQ(DeleteInvestmentRows(profile_, {form.szKey}, true, &problem), kFormSaved);
  EXPECT_EQ(Query(current), "10000 5000");
}

// A field the type does not use reads as empty, whatever it still holds.
TEST_F(InvestmentForm, UnusedFieldsReadAsEmpty) {
  const int account = AddAccount(4);
  LInvestmentForm form;
  form.nAccount = account;
  Set(form.szDate, "2024-06-01");
  form.nType = kInvestmentDividend;
  Set(form.szSharesText, "3");
  Set(form.szPriceText, "12.50");
  Set(form.szCommissionText, "-5.00");  // not even checked
  Set(form.szTotalText, "30.00");
  LFormProblem problem;
  ASSERT_EQ(SaveInvestmentForm(&profile_, &form, &problem), kFormSaved) << problem.szMessage;
  // A deposit uses neither shares nor price.
  form.nType = kInvestmentDeposit;
  form.szKey[0] = '\0';
  Set(form.szSharesText, "x");
  Set(form.szCommissionText, "");
  ASSERT_EQ(SaveInvestmentForm(&profile_, &form, &problem), kFormSaved) << problem.szMessage;
  EXPECT_EQ(Query("SELECT InvestmentType, NumberOfShares, PricePaid, Commission, TotalCost FROM Investments "
                  "ORDER BY ID"),
            "2|3|0|0|-3000\n5|0|0|0|3000");
}

// A sale of more shares than the account holds of the security on the
// sale's date, or on any later day, needs the user's word: buys, sells and
// dividends up to each day count, deleted rows, other securities and other
// accounts do not, nor the sale being edited. Nothing is written until
// confirmed.
TEST_F(InvestmentForm, ASaleOfMoreThanIsHeldNeedsConfirming) {
  const int account = AddAccount(4), other = AddAccount(4);
  const std::string a = std::to_string(account), o = std::to_string(other);
  Query(
      "INSERT INTO Investments (ID, Account, Amount, Note, TransactionDate, Cleared, InvestmentType, Security, "
      "NumberOfShares, PricePaid, Commission, TotalCost, Deleted) VALUES "
      "(901, " +
      a +
      ", 0, '', '2024-05-01', 0, 0, 7, 100, -100, 0, -10000, 1), "  // deleted
      "(902, " +
      a +
      ", 0, '', '2024-05-10', 0, 0, 7, 10, -100, 0, -1000, 0), "
      "(903, " +
      a +
      ", 0, '', '2024-05-15', 0, 2, 7, 2, 0, 0, -50, 0), "  // a dividend's shares
      "(904, " +
      a +
      ", 0, '', '2024-05-20', 0, 1, 7, -3, 100, 0, 300, 0), "
      "(905, " +
      a +
      ", 0, '', '2024-07-01', 0, 0, 7, 5, -100, 0, -500, 0), "  // after the sale
      "(906, " +
      a +
      ", 0, '', '2024-05-10', 0, 0, 8, 50, -100, 0, -5000, 0), "  // another security
      "(907, " +
      o + ", 0, '', '2024-05-10', 0, 0, 7, 50, -100, 0, -5000, 0)");  // another account
  // Held of security 7 on 2024-06-15, as worked by hand: 10 + 2 - 3 = 9.
  EXPECT_EQ(Query("SELECT SUM(NumberOfShares) FROM Investments WHERE Account = " + a +
                  " AND Security = 7 AND Deleted = 0 AND TransactionDate <= '2024-06-15'"),
            "9");
  struct Case {
    const char* key;  // "" for a new sale
    const char* date;
    const char* shares;
    LFormResult result;
    const char* question;  // the start of the question asked
    bool laterDay;         // it names a later day that holds too few, not the sale's
  };
  char june15[kShortTextSize];
  FormatLocaleDate("2024-06-15", june15);
  const std::string later = std::string(june15) + ", after a later sale.";
  // In order: all 9 sold; then none held on that date; the sale of 3 on
  // 2024-05-20 edited, with 10 + 2 held before it; then the 10 sold on
  // 2024-06-15 leave 2 for it.
  const Case cases[] = {
      {"", "2024-06-15", "9", kFormSaved, "", false},
      {"", "2024-06-15", "1", kFormNeedsConfirm, "This sale of 1 shares is more than the 0 shares ", false},
      {"904", "2024-05-20", "13", kFormNeedsConfirm, "This sale of 13 shares is more than the 12 shares ", false},
      {"904", "2024-05-20", "2", kFormSaved, "", false},
      {"904", "2024-05-20", "3", kFormNeedsConfirm, "This sale of 3 shares is more than the 2 shares ", true},
  };
  for (const Case& c : cases) {
    LInvestmentForm form;
    Set(form.szKey, c.key);
    form.nAccount = account;
    Set(form.szDate, c.date);
    form.nType = kInvestmentSell;
    form.nSecurity = 7;
    Set(form.szSharesText, c.shares);
    Set(form.szPriceText, "1.00");
    const std::string before = Query(".dump");
    LFormProblem problem;
    EXPECT_EQ(SaveInvestmentForm(&profile_, &form, &problem), c.result) << c.key << " " << c.shares;
    if (c.result != kFormNeedsConfirm) continue;
    EXPECT_EQ(std::string(problem.szMessage).rfind(c.question, 0), 0u) << problem.szMessage;
    EXPECT_NE(std::string(problem.szMessage).find(c.laterDay ? later : "holds on that date."), std::string::npos)
        << problem.szMessage;
    EXPECT_EQ(problem.nControl, 115);
    EXPECT_STREQ(problem.szTitle, c.key[0] ? "Edit Investment" : "Add Investment");
    EXPECT_EQ(Query(".dump"), before);
    // Once the user agreed: stored.
    form.bShortSaleConfirmed = true;
    EXPECT_EQ(SaveInvestmentForm(&profile_, &form, &problem), kFormSaved) << problem.szMessage;
  }
  EXPECT_EQ(Query("SELECT NumberOfShares FROM Investments WHERE Account = " + a +
                  " AND InvestmentType = 1 AND Deleted = 0 ORDER BY TransactionDate, ID"),
            "-3\n-9\n-1");
}

// A sale dated back before a later sale: 100 shares bought on 12/01 and 30
// sold on 12/10 leave 70 for a sale dated 12/05, though 100 are held on
// that day. Selling 80 is asked about, 70 is not; the holding the sqlite3
// tool sums day by day never falls below zero but by the user's word.
TEST_F(InvestmentForm, ASaleDatedBackIsCheckedAgainstTheLaterSales) {
  const int account = AddAccount(4);
  const std::string a = std::to_string(account);
  Query(
      "INSERT INTO Investments (ID, Account, Amount, Note, TransactionDate, Cleared, InvestmentType, Security, "
      "NumberOfShares, PricePaid, Commission, TotalCost, Deleted) VALUES "
      "(911, " +
      a + ", 0, '', '2026-12-01', 0, 0, 7, 100, -100, 0, -10000, 0), (912, " + a +
      ", 0, '', '2026-12-10', 0, 1, 7, -30, 100, 0, 3000, 0)");
  const std::string lowest =
      "SELECT MIN(held) FROM (SELECT SUM(NumberOfShares) OVER (ORDER BY TransactionDate) "
      "AS held FROM Investments WHERE Account = " +
      a + " AND Deleted = 0)";
  LInvestmentForm form;
  form.nAccount = account;
  Set(form.szDate, "2026-12-05");
  form.nType = kInvestmentSell;
  form.nSecurity = 7;
  Set(form.szSharesText, "80");
  Set(form.szPriceText, "1.00");
  LFormProblem problem;
  const std::string before = Query(".dump");
  EXPECT_EQ(SaveInvestmentForm(&profile_, &form, &problem), kFormNeedsConfirm);
  char december10[kShortTextSize];
  FormatLocaleDate("2026-12-10", december10);
  EXPECT_EQ(std::string(problem.szMessage),
            "This sale of 80 shares is more than the 70 shares of the security that the account holds on " +
                std::string(december10) + ", after a later sale.\r\n\r\nDo you want to save it as a short sale?");
  EXPECT_EQ(Query(".dump"), before);
  Set(form.szSharesText, "70");
  EXPECT_EQ(SaveInvestmentForm(&profile_, &form, &problem), kFormSaved) << problem.szMessage;
  EXPECT_EQ(Query(lowest), "0");
  // Edited to 71: short from 12/10 on.
  Set(form.szSharesText, "71");
  EXPECT_EQ(SaveInvestmentForm(&profile_, &form, &problem), kFormNeedsConfirm);
  EXPECT_EQ(Query(lowest), "0");
  form.bShortSaleConfirmed = true;
  EXPECT_EQ(SaveInvestmentForm(&profile_, &form, &problem), kFormSaved) << problem.szMessage;
  EXPECT_EQ(Query(lowest), "-1");
}

// What asks and what does not, on 100 shares of security 7 bought on
// 12/01 and 10 on 12/16 with 50 sold on 12/17, and security 8 sold short
// on 12/10 with the user's word: a save or delete asks when it lowers a
// holding below zero on some day, not when it leaves one short as it was
// (a note typed, a buy of the short security) or raises one. Each case
// starts from the same rows; a question writes nothing.
TEST_F(InvestmentForm, AChangeOrDeleteThatLeavesAHoldingShortNeedsConfirming) {
  const std::string a = std::to_string(AddAccount(4));
  const std::string rows =
      "DELETE FROM Investments; INSERT INTO Investments (ID, Account, Amount, Note, TransactionDate, Cleared, "
      "InvestmentType, Security, NumberOfShares, PricePaid, Commission, TotalCost, Deleted) VALUES "
      "(921, " +
      a + ", 0, '', '2026-12-01', 0, 0, 7, 100, -100, 0, -10000, 0), (922, " + a +
      ", 0, '', '2026-12-16', 0, 0, 7, 10, -100, 0, -1000, 0), (923, " + a +
      ", 0, '', '2026-12-17', 0, 1, 7, -50, 100, 0, 5000, 0), (924, " + a +
      ", 0, '', '2026-12-10', 0, 1, 8, -5, 100, 0, 500, 0)";
  struct Case {
    const char* name;
    const char* key;  // the row saved ("": a new one) or deleted
    int type;         // -1: the rows of `key` and `also` deleted
    int security;
    const char* date;
    const char* shares;
    LFormResult result;
    const char* also = "";  // a second row deleted with the first
  };
  const Case cases[] = {
      {"a note typed", "921", kInvestmentBuy, 7, "2026-12-01", "100", kFormSaved},
      {"a buy of the short security", "", kInvestmentBuy, 8, "2026-12-20", "1", kFormSaved},
      {"the buy made a dividend of its shares", "921", kInvestmentDividend, 7, "2026-12-01", "100", kFormSaved},
      {"the buy lowered to what the sale takes", "921", kInvestmentBuy, 7, "2026-12-01", "40", kFormSaved},
      {"the buy lowered", "921", kInvestmentBuy, 7, "2026-12-01", "39", kFormNeedsConfirm},
      {"the buy moved past the sale", "921", kInvestmentBuy, 7, "2026-12-18", "100", kFormNeedsConfirm},
      {"the buy moved to the short security", "921", kInvestmentBuy, 8, "2026-12-01", "100", kFormNeedsConfirm},
      {"the sale moved later", "923", kInvestmentSell, 7, "2026-12-20", "50", kFormSaved},
      {"the later buy deleted", "922", -1, 0, "", "", kFormSaved},
      {"the sale deleted", "923", -1, 0, "", "", kFormSaved},
      {"the short sale deleted", "924", -1, 0, "", "", kFormSaved},
      {"the first buy and the sale deleted", "921", -1, 0, "", "", kFormSaved, "923"},
      {"the first buy deleted", "921", -1, 0, "", "", kFormNeedsConfirm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Query(rows);
    const std::string before = Query(".dump");
    LFormProblem problem;
    if (c.type < 0) {
      std::vector<std::string> keys = {c.key};
      if (c.also[0]) keys.push_back(c.also);
      EXPECT_EQ(DeleteInvestmentRows(profile_, keys, false, &problem), c.result);
    } else {
      LInvestmentForm form;
      Set(form.szKey, c.key);
      form.nAccount = std::stoi(a);
      Set(form.szDate, c.date);
      form.nType = c.type;
      form.nSecurity = c.security;
      Set(form.szSharesText, c.shares);
      Set(form.szPriceText, "1.00");
      form.strNote = "typed";
      EXPECT_EQ(SaveInvestmentForm(&profile_, &form, &problem), c.result) << problem.szMessage;
    }
    if (c.result == kFormNeedsConfirm) {
      EXPECT_EQ(Query(".dump"), before);
      EXPECT_STREQ(problem.szTitle, c.type < 0 ? "Delete Investments" : "Edit Investment");
    } else {
      EXPECT_NE(Query(".dump"), before);
    }
  }
  // Deleting once the user agreed.
  Query(rows);
  LFormProblem problem;
  EXPECT_EQ(DeleteInvestmentRows(profile_, {"921"}, true, &problem), kFormSaved);
  EXPECT_EQ(Query("SELECT ID FROM Investments WHERE Deleted = 1"), "921");
}

TEST_F(InvestmentForm, RefusalsAndAFailedWrite) {
  const int account = AddAccount(4);
  LInvestmentForm form;
  form.nAccount = account;
  Set(form.szDate, "2024-06-01");
  Set(form.szTotalText, "$-5");
  LFormProblem problem;
  EXPECT_EQ(SaveInvestmentForm(&profile_, &form, &problem), kFormInvalid);
  EXPECT_EQ(problem.nControl, 122);
  Set(form.szTotalText, "25.00");
  Set(form.szSharesText, "-1");
  EXPECT_EQ(SaveInvestmentForm(&profile_, &form, &problem), kFormInvalid);
  EXPECT_EQ(problem.nControl, 115);
  EXPECT_STREQ(problem.szMessage, "Number of Shares should be positive.");
  Set(form.szSharesText, "");
  // A date past the account's last reconciliation.
  Query("UPDATE Accounts SET LastReconciled = '2024-05-31' WHERE ID = " + std::to_string(account));
  EXPECT_EQ(SaveInvestmentForm(&profile_, &form, &problem), kFormInvalid);
  EXPECT_EQ(problem.nControl, 104);
  Query("UPDATE Accounts SET LastReconciled = '0' WHERE ID = " + std::to_string(account));

  Query("CREATE TRIGGER NoInvestment BEFORE INSERT ON Investments BEGIN SELECT RAISE(ABORT, 'injected'); END");
  const std::string before = Query(".dump");
  EXPECT_EQ(SaveInvestmentForm(&profile_, &form, &problem), kFormNotWritten);
  EXPECT_EQ(Query(".dump"), before);
  EXPECT_STREQ(form.szKey, "");
}

}  // namespace
