// Reconciling an account with a statement on copies of the template data
// file: the rows listed, the balances and their difference, the amount
// cells, and what OK writes (or, cancelled or failing, does not write),
// checked with the sqlite3 tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "app/reconcile/LReconcile.h"
#include "app/transactions/LTransactionCodes.h"
#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "foundation/LDateTime.h"
#include "foundation/LLocaleFormat.h"
#include "tests/datastore/DataStoreTestUtil.h"

namespace {

using pwtest::Sql;

constexpr int kChecking = 1, kSavings = 2, kCreditCard = 3;

time_t Day(const char* date) {
  time_t t = 0;
  ParseDateTime(&t, date, "00:00:00");
  return t;
}

// Answers the message boxes of OK in order and keeps what they said; a
// message nobody expected fails the test.
struct Prompts {
  std::vector<size_t> answers;
  std::vector<std::string> seen;  // "heading|style|text"

  LReconcileMessageHandler Handler() {
    return [this](const LReconcileMessage& m) -> size_t {
      seen.push_back(std::string(m.szHeading) + "|" + std::to_string(m.nStyle) + "|" + m.szText);
      if (answers.empty()) {
        ADD_FAILURE() << "unexpected message: " << seen.back();
        return kReconcileAnswerCancel;
      }
      const size_t answer = answers.front();
      answers.erase(answers.begin());
      return answer;
    };
  }
};

class Reconcile : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = pwtest::NewDataFile();
    profile_.CloseDatabase();
    profile_.pStore = pwtest::OpenStore(path_).release();
    CopyStringBounded(profile_.szCurrencySymbol, "$", kShortTextSize);
    CopyStringBounded(profile_.szDecimalSymbol, ".", kShortTextSize);
    CopyStringBounded(profile_.szThousandsSymbol, ",", kShortTextSize);
    profile_.nCurrencyOrder = kCurrencySymbolBefore;
    profile_.nCurrencyDigits = 2;
  }

  LDataStore* Store() { return profile_.pStore; }
  std::string Query(const std::string& sql) { return Sql(path_, sql); }
  std::string Dump() { return Query(".dump"); }

  std::string AddAccount(const char* name, int type, int64_t startingBalance, const char* lastReconciled) {
    LAccountsTable accounts(Store());
    LTransaction account;
    accounts.table.NewRecord(account);
    account.SetString("AcctName", name);
    account.SetInt("AcctType", type);
    account.SetInt64("AcctStartingBal", startingBalance);
    account.SetString("LastReconciled", lastReconciled);
    account.SetString("Deleted", "0");
    EXPECT_TRUE(account.Save());
    return account.szKey;
  }

  // A transaction (and, for a transfer, its mirror); extra columns are set
  // afterwards with plain SQL, e.g. "Void = 1".
  std::string Add(const std::string& account, int64_t amount, const char* date, int type,
                  const std::string& transferTo = "0", bool cleared = false, bool reconciled = false,
                  const char* set = nullptr) {
    LTransactionsTable transactions(Store());
    char key[kShortTextSize];
    EXPECT_TRUE(transactions.InsertTransaction(key, {.nAccount = std::stoi(account),
                                                     .nAmount = amount,
                                                     .nTransferAccount = std::stoi(transferTo),
                                                     .szNote = "note",
                                                     .szDate = date,
                                                     .bCleared = cleared,
                                                     .nType = type,
                                                     .bReconciled = reconciled}));
    if (set) Exec(std::string("UPDATE Transactions SET ") + set + " WHERE ID = " + key);
    return key;
  }

  // Statements run on the test's own connection.
  void Exec(const std::string& sql) { EXPECT_TRUE(Store()->Exec(sql.c_str())) << sql; }

  // The mirror of a transfer: the row in the other account.
  std::string Mirror(const std::string& key) {
    char mirror[kShortTextSize];
    QueryFirstText(Store(), ("SELECT ReferencedID FROM Transactions WHERE ID = " + key).c_str(), "", mirror);
    return mirror;
  }

  // Continues on a copy of the data file as it stands.
  void UseCopy() {
    const std::string copy = pwtest::MakeTempDir("db") + "/copy.vdb";
    ASSERT_TRUE(pwtest::WriteFileText(copy, pwtest::ReadFileText(path_)));
    path_ = copy;
    profile_.CloseDatabase();
    profile_.pStore = pwtest::OpenStore(path_).release();
  }

  std::string Column(const std::string& key, const char* columns) {
    return Query(std::string("SELECT ") + columns + " FROM Transactions WHERE ID = " + key);
  }

  std::string Months(const std::string& account) {
    return Query(
        "SELECT TimeStamp, Balance, BalanceReconciled FROM MonthlyBalances WHERE "
        "Account = " +
        account + " ORDER BY TimeStamp");
  }

  static std::string Keys(const LReconcileModel& model) {
    std::string keys;
    for (const LReconcileRow& row : model.rows) keys += std::string(keys.empty() ? "" : ",") + std::to_string(row.nKey);
    return keys;
  }

  // Ticks the rows of these keys.
  // Ticks exactly the rows of the keys (a cleared row starts ticked).
  static void Tick(LReconcileModel& model, const std::vector<std::string>& keys) {
    for (size_t i = 0; i < model.rows.size(); ++i)
      model.OnCheckChanged(i, std::find(keys.begin(), keys.end(), std::to_string(model.rows[i].nKey)) != keys.end());
  }

  static size_t RowOf(const LReconcileModel& model, const std::string& key) {
    for (size_t i = 0; i < model.rows.size(); ++i)
      if (key == std::to_string(model.rows[i].nKey)) return i;
    ADD_FAILURE() << "row " << key << " not listed";
    return model.rows.size();
  }

  // The text of a cell as the window's list shows it.
  static std::string Cell(const LReconcileModel& model, size_t row, int column) {
    char text[kShortTextSize];
    model.CellText(row, column, text);
    return text;
  }

  // The date as every list and label shows dates.
  static std::string Shown(const char* date) {
    char text[kShortTextSize];
    FormatLocaleDate(date, text);
    return text;
  }

  std::string path_;
  LProfile profile_;
};

// The worked example: an uncleared check dated on the last reconciled date
// clears in the next statement. It is not in the opening balance, so
// ticking it gives the bank's balance: no difference, no balancing entry.
TEST_F(Reconcile, WorkedExampleHasNoDifference) {
  const std::string account = AddAccount("Checking", kChecking, 100000, "2024-01-31");
  const std::string check = Add(account, -10000, "2024-01-31", kTransactionCheck);
  RebuildAllMonthlyBalances(Store());

  LReconcileStart start;
  InitReconcileStart(&profile_, account.c_str(), Day("2024-02-29"), start);
  EXPECT_STREQ(start.szTitle, "Reconcile Transactions (Checking)");
  EXPECT_EQ(start.tLastReconciled, Day("2024-01-31"));

  LReconcileModel model(&profile_, account.c_str());
  ASSERT_TRUE(model.Begin(start.tLastReconciled, start.tStatementDate, " 900.00 "));
  EXPECT_EQ(Keys(model), check);
  EXPECT_EQ(Cell(model, 0, kReconcileColumnPayment), "$100.00");
  EXPECT_EQ(Cell(model, 0, kReconcileColumnDeposit), "");
  model.OnCheckChanged(0, true);
  EXPECT_EQ(model.GetDifference(), 0);
  LReconcileTotals totals;
  model.ShowTotals(totals);
  EXPECT_EQ(totals.szOpeningDate, Shown("2024-01-31"));
  EXPECT_STREQ(totals.szOpeningBalance, "$1,000.00");
  EXPECT_EQ(totals.szReconciledDate, Shown("2024-02-29"));
  EXPECT_STREQ(totals.szReconciledBalance, "$900.00");
  EXPECT_STREQ(totals.szClosingBalance, "$900.00");
  EXPECT_STREQ(totals.szDifference, "$0.00");

  Prompts prompts;  // no question
  EXPECT_TRUE(model.OnOK(prompts.Handler()));
  EXPECT_EQ(Query("SELECT COUNT(*) FROM Transactions"), "1");
  EXPECT_EQ(Column(check, "Amount, Cleared, Reconciled"), "-10000|1|1");
  EXPECT_EQ(Query("SELECT LastReconciled FROM Accounts WHERE ID = " + account), "2024-02-29");
  EXPECT_EQ(Months(account), "24288|90000|90000");
}

// One book, several statements: which rows are listed, the balances with
// the ticked rows, and OK writing the ticks without touching any amount.
TEST_F(Reconcile, StatementsOfDepositsPaymentsTransfersAndVoids) {
  struct Case {
    const char* name;
    const char* statementDate;
    bool showAll;
    std::vector<const char*> ticks;
    const char* closing;
    std::vector<const char*> listed;
    int64_t reconciled;
  };
  // Opening balance: 1,000.00 + 500.00 - 200.00 (the reconciled rows).
  const Case kCases[] = {
      {"nothing ticked", "2024-02-29", false, {}, "1,300.00", {"check", "deposit", "out", "in", "inMirrorOut"}, 130000},
      {"everything ticked",
       "2024-02-29",
       false,
       {"check", "deposit", "out", "in", "inMirrorOut"},
       "$1,485.00",
       {"check", "deposit", "out", "in", "inMirrorOut"},
       148500},
      {"transfers only",
       "2024-02-29",
       false,
       {"out", "in", "inMirrorOut"},
       "1285",
       {"check", "deposit", "out", "in", "inMirrorOut"},
       128500},
      {"earlier statement", "2024-02-07", false, {"deposit"}, "1600.00", {"check", "deposit"}, 160000},
      {"show all",
       "2024-02-07",
       true,
       {"later"},
       "1280.00",
       {"check", "deposit", "out", "in", "inMirrorOut", "later"},
       128000},
  };
  const std::string account = AddAccount("Checking", kChecking, 100000, "2024-01-31");
  const std::string savings = AddAccount("Savings", kSavings, 0, "0");
  std::map<std::string, std::string> key;
  key["reconciledDeposit"] = Add(account, 50000, "2024-01-10", kTransactionDeposit, "0", true, true);
  key["reconciledOnly"] = Add(account, -20000, "2024-01-20", kTransactionCheck, "0", false, true);
  key["check"] = Add(account, -10000, "2024-01-31", kTransactionCheck);
  key["deposit"] = Add(account, 30000, "2024-02-05", kTransactionDeposit, "0", true);
  key["out"] = Add(account, -5000, "2024-02-10", kTransactionTransfer, savings);
  key["in"] = Mirror(Add(savings, -7500, "2024-02-12", kTransactionTransfer, account));
  // A transfer into savings made from there: its mirror here is a type 0
  // row with a negative amount, shown as a payment.
  key["inMirrorOut"] = Mirror(Add(savings, 4000, "2024-02-14", kTransactionTransfer, account));
  key["void"] = Add(account, -99900, "2024-02-15", kTransactionPurchase, "0", false, false, "Void = 1");
  key["deleted"] = Add(account, -1, "2024-02-16", kTransactionPurchase, "0", false, false, "Deleted = 1");
  key["later"] = Add(account, -2000, "2024-03-05", kTransactionPurchase);
  RebuildAllMonthlyBalances(Store());
  const std::string amountsBefore = Query("SELECT ID, Amount FROM Transactions ORDER BY ID");
  const std::string book = path_;

  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    path_ = book;
    UseCopy();

    LReconcileModel model(&profile_, account.c_str());
    ASSERT_TRUE(model.Begin(Day("2024-01-31"), Day(c.statementDate), c.closing));
    if (c.showAll) model.OnShowAllChanged(true);
    std::string listed;
    for (const char* tag : c.listed) listed += (listed.empty() ? "" : ",") + key[tag];
    EXPECT_EQ(Keys(model), listed);
    EXPECT_EQ(model.nOpeningBalance, 130000);
    std::vector<std::string> ticks;
    for (const char* tag : c.ticks) ticks.push_back(key[tag]);
    Tick(model, ticks);
    EXPECT_EQ(model.nReconciledBalance, c.reconciled);
    EXPECT_EQ(model.GetDifference(), 0);

    // The cells: a transfer by its sign, anything else by its type.
    const auto cells = [&](const char* tag) {
      const size_t row = RowOf(model, key[tag]);
      return Cell(model, row, kReconcileColumnCleared) + "|" + Cell(model, row, kReconcileColumnPayee) + "|" +
             Cell(model, row, kReconcileColumnPayment) + "|" + Cell(model, row, kReconcileColumnDeposit);
    };
    EXPECT_EQ(cells("deposit"), "C|||$300.00");
    if (c.listed.size() > 2) {
      EXPECT_EQ(cells("out"), "|Transfer to Savings|$50.00|");
      EXPECT_EQ(cells("in"), "|Transfer from Savings||$75.00");
      EXPECT_EQ(cells("inMirrorOut"), "|Transfer to Savings|$40.00|");
    }

    Prompts prompts;
    EXPECT_TRUE(model.OnOK(prompts.Handler()));
    EXPECT_EQ(Query("SELECT ID, Amount FROM Transactions ORDER BY ID"), amountsBefore);
    std::string reconciled;
    for (const std::string& k : ticks) reconciled += (reconciled.empty() ? "" : ",") + k;
    EXPECT_EQ(Query("SELECT group_concat(ID) FROM (SELECT ID FROM Transactions WHERE "
                    "Reconciled = 1 AND Cleared = 1 AND Account = " +
                    account + " AND ID NOT IN (" + key["reconciledDeposit"] + ") ORDER BY ID)"),
              reconciled);
    EXPECT_EQ(Query("SELECT LastReconciled FROM Accounts WHERE ID = " + account), c.statementDate);
  }
}

// A credit card counts its amounts negated: ticking a charge raises the
// balance owed, a payment to the card lowers it.
TEST_F(Reconcile, LiabilityAccountCountsChargesUp) {
  const std::string card = AddAccount("Card", kCreditCard, 1000, "0");
  const std::string charge = Add(card, -2500, "2024-02-03", kTransactionPurchase);
  const std::string payment = Add(card, 1000, "2024-02-04", kTransactionDeposit);
  LReconcileModel model(&profile_, card.c_str());
  ASSERT_TRUE(model.Begin(0, Day("2024-02-29"), "$25.00"));
  EXPECT_FALSE(model.bAsset);
  EXPECT_EQ(model.nOpeningBalance, 1000);
  Tick(model, {charge});
  EXPECT_EQ(model.nReconciledBalance, 3500);
  Tick(model, {charge, payment});
  EXPECT_EQ(model.nReconciledBalance, 2500);
  EXPECT_EQ(model.GetDifference(), 0);
}

// The amount cells: a split transaction's are refused with a tip, the empty
// cell of a row silently; an accepted edit is shown formatted and counts at
// once.
TEST_F(Reconcile, CellEditRules) {
  const std::string account = AddAccount("Checking", kChecking, 0, "0");
  const std::string split =
      Add(account, -1000, "2024-02-01", kTransactionPurchase, "0", false, false, "SplitTransaction = 1");
  const std::string purchase = Add(account, -2000, "2024-02-02", kTransactionPurchase);
  const std::string untyped =
      Add(account, 3000, "2024-02-03", kTransactionDeposit, "0", false, false, "TransactionType = NULL");
  LReconcileModel model(&profile_, account.c_str());
  ASSERT_TRUE(model.Begin(0, Day("2024-02-29"), "0"));
  Tick(model, {split, purchase, untyped});
  // A missing type is not a deposit: the amount shows negated as a payment.
  EXPECT_EQ(Cell(model, 2, kReconcileColumnPayment), "-$30.00");
  EXPECT_EQ(model.nReconciledBalance, -1000 - 2000 + 3000);

  struct Case {
    size_t row;
    int column;
    const char* text;
    bool accepted;
    const char* tip;
    const char* payment;
    const char* deposit;
    int64_t balance;
  };
  const Case kCases[] = {
      {0, kReconcileColumnPayment, "5.00", false, "Cannot change the amount for a split transaction.", "$10.00", "", 0},
      {1, kReconcileColumnDeposit, "5.00", false, "", "$20.00", "", 0},
      {1, kReconcileColumnPayment, "$1,234.5", true, "", "$1,234.50", "", -121450},
      {1, kReconcileColumnDescription, "text", true, "", "$1,234.50", "", -121450},
      {2, kReconcileColumnPayment, "-12", true, "", "-$12.00", "", -123250},
      // Text that is no amount is refused: it must not count, nor be
      // written, as 0.
      {1, kReconcileColumnPayment, "1O.00", false, "Please enter a valid payment amount.", "$1,234.50", "", -123250},
      {1, kReconcileColumnPayment, "12,50", false, "Please enter a valid payment amount.", "$1,234.50", "", -123250},
      {1, kReconcileColumnPayment, " ", true, "", "$0.00", "", 200},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    char tip[kShortTextSize] = "stale";
    EXPECT_EQ(model.OnCellEdited(c.row, c.column, c.text, tip), c.accepted);
    EXPECT_STREQ(tip, c.tip);
    EXPECT_EQ(Cell(model, c.row, kReconcileColumnPayment), c.payment);
    EXPECT_EQ(Cell(model, c.row, kReconcileColumnDeposit), c.deposit);
    EXPECT_EQ(model.nReconciledBalance, c.balance);
  }
  char tip[kShortTextSize];
  EXPECT_FALSE(model.OnCellEdited(3, kReconcileColumnPayment, "1", tip));  // no such row
}

// Edited amounts reach the database on OK only for ticked rows; a transfer
// takes its mirror along; rows the user did not edit keep their amounts.
TEST_F(Reconcile, OnlyEditedAmountsOfTickedRowsAreWritten) {
  const std::string account = AddAccount("Checking", kChecking, 0, "0");
  const std::string savings = AddAccount("Savings", kSavings, 0, "0");
  const std::string out = Add(account, -5000, "2024-02-10", kTransactionTransfer, savings);
  const std::string purchase = Add(account, -2000, "2024-02-11", kTransactionPurchase);
  const std::string unticked = Add(account, -3000, "2024-02-12", kTransactionPurchase);
  RebuildAllMonthlyBalances(Store());
  LReconcileModel model(&profile_, account.c_str());
  ASSERT_TRUE(model.Begin(0, Day("2024-02-29"), "-75.00"));
  Tick(model, {out, purchase});
  char tip[kShortTextSize];
  ASSERT_TRUE(model.OnCellEdited(RowOf(model, out), kReconcileColumnPayment, "55", tip));
  ASSERT_TRUE(model.OnCellEdited(RowOf(model, unticked), kReconcileColumnPayment, "1", tip));
  Prompts prompts;
  EXPECT_TRUE(model.OnOK(prompts.Handler()));
  EXPECT_EQ(Column(out, "Amount, Reconciled"), "-5500|1");
  EXPECT_EQ(Column(Mirror(out), "Amount, Reconciled"), "5500|0");
  EXPECT_EQ(Column(purchase, "Amount, Reconciled"), "-2000|1");
  EXPECT_EQ(Column(unticked, "Amount, Reconciled"), "-3000|0");
  // Both accounts' balances were rebuilt.
  EXPECT_EQ(Months(account), "24289|-10500|-7500");
  EXPECT_EQ(Months(savings), "24289|5500|0");
}

// The amount of a transfer whose other side is reconciled would change
// there too: refused with a tip, and OK leaves both sides as they were.
// While the other side is not reconciled the edit is taken.
TEST_F(Reconcile, TransferWithReconciledOtherSideKeepsItsAmount) {
  const std::string account = AddAccount("Checking", kChecking, 0, "0");
  const std::string savings = AddAccount("Savings", kSavings, 0, "0");
  const std::string in = Add(savings, -5000, "2024-02-10", kTransactionTransfer, account);
  const std::string out = Add(account, -2000, "2024-02-11", kTransactionTransfer, savings);
  const std::string mirror = Mirror(in);
  Exec("UPDATE Transactions SET Reconciled = 1 WHERE ID = " + in);
  LReconcileModel model(&profile_, account.c_str());
  ASSERT_TRUE(model.Begin(0, Day("2024-02-29"), "30.00"));
  Tick(model, {mirror, out});
  char tip[kShortTextSize];
  EXPECT_FALSE(model.OnCellEdited(RowOf(model, mirror), kReconcileColumnDeposit, "60.00", tip));
  EXPECT_STREQ(tip, "Cannot change the amount of this transfer: its other side is already reconciled.");
  EXPECT_EQ(Cell(model, RowOf(model, mirror), kReconcileColumnDeposit), "$50.00");
  EXPECT_TRUE(model.OnCellEdited(RowOf(model, out), kReconcileColumnPayment, "20.00", tip));
  EXPECT_STREQ(tip, "");
  Prompts prompts;
  EXPECT_TRUE(model.OnOK(prompts.Handler()));
  EXPECT_EQ(Column(mirror, "Amount, Reconciled"), "5000|1");
  EXPECT_EQ(Column(in, "Amount, Reconciled"), "-5000|1");
}

// A closing balance that is no amount opens no window: "abc" must never
// become 0.00 and a balancing entry of the whole balance.
TEST_F(Reconcile, UnreadableClosingBalanceIsRefused) {
  const std::string account = AddAccount("Checking", kChecking, 100000, "0");
  struct Case {
    const char* text;
    bool read;
    int64_t amount;
  };
  const Case kCases[] = {
      {"abc", false, 0}, {"", false, 0}, {"1O.00", false, 0}, {" -$12.50 ", true, -1250}, {"$1,000", true, 100000}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    int64_t amount = 7;
    EXPECT_EQ(ParseClosingBalance(profile_, c.text, &amount), c.read);
    EXPECT_EQ(amount, c.amount);
    LReconcileModel model(&profile_, account.c_str());
    EXPECT_EQ(model.Begin(0, Day("2024-02-29"), c.text), c.read);
  }
}

// Cancel at the balancing question, or closing the window, writes nothing:
// not even the last reconciled date chosen in the start dialog.
TEST_F(Reconcile, CancelLeavesTheBookUnchanged) {
  const std::string account = AddAccount("Checking", kChecking, 100000, "2023-12-31");
  const std::string savings = AddAccount("Savings", kSavings, 0, "0");
  const std::string out = Add(account, -5000, "2024-01-10", kTransactionTransfer, savings);
  const std::string check = Add(account, -10000, "2024-01-31", kTransactionCheck);
  RebuildAllMonthlyBalances(Store());
  const std::string before = Dump();
  {
    LReconcileModel model(&profile_, account.c_str());
    ASSERT_TRUE(model.Begin(Day("2023-12-31"), Day("2024-02-29"), "100.00"));
    Tick(model, {out, check});
    char tip[kShortTextSize];
    ASSERT_TRUE(model.OnCellEdited(0, kReconcileColumnPayment, "60", tip));
    Prompts prompts;
    prompts.answers = {kReconcileAnswerCancel};
    EXPECT_FALSE(model.OnOK(prompts.Handler()));
    ASSERT_EQ(prompts.seen.size(), 1u);
    EXPECT_EQ(prompts.seen[0],
              "Reconcile Transactions|1|The Closing Balance does not match the calculated "
              "balance.  Would you like to make a balancing entry?\r\nDifference: -$740.00");
    EXPECT_EQ(Dump(), before);
    EXPECT_TRUE(model.rows[0].bChecked);  // the window stays open with its marks
  }
  EXPECT_EQ(Dump(), before);
}

// Finish Later saves the edited amounts of ticked rows and keeps the ticks
// as cleared marks, which tick the rows again next time; it reconciles
// nothing and the last reconciled date stays.
TEST_F(Reconcile, FinishLaterSavesAmountsOnly) {
  const std::string account = AddAccount("Checking", kChecking, 0, "2024-01-31");
  const std::string purchase = Add(account, -2000, "2024-02-11", kTransactionPurchase);
  const std::string other = Add(account, -3000, "2024-02-12", kTransactionPurchase);
  LReconcileModel model(&profile_, account.c_str());
  ASSERT_TRUE(model.Begin(Day("2024-01-31"), Day("2024-02-29"), "0"));
  Tick(model, {purchase});
  char tip[kShortTextSize];
  ASSERT_TRUE(model.OnCellEdited(0, kReconcileColumnPayment, "21.00", tip));
  ASSERT_TRUE(model.OnCellEdited(1, kReconcileColumnPayment, "31.00", tip));
  Prompts prompts;
  prompts.answers = {kReconcileAnswerFinishLater, 0};
  EXPECT_TRUE(model.OnOK(prompts.Handler()));
  ASSERT_EQ(prompts.seen.size(), 2u);
  EXPECT_EQ(prompts.seen[1],
            "Finish Later|0|Changed amounts will be saved but no transactions will be "
            "reconciled at this time.");
  EXPECT_EQ(Column(purchase, "Amount, Cleared, Reconciled"), "-2100|1|0");
  EXPECT_EQ(Column(other, "Amount, Cleared, Reconciled"), "-3000|0|0");
  EXPECT_EQ(Query("SELECT LastReconciled FROM Accounts WHERE ID = " + account), "2024-01-31");
  EXPECT_EQ(Query("SELECT COUNT(*) FROM Transactions"), "2");
  LReconcileModel again(&profile_, account.c_str());
  ASSERT_TRUE(again.Begin(Day("2024-01-31"), Day("2024-02-29"), "0"));
  ASSERT_EQ(again.rows.size(), 2u);
  EXPECT_TRUE(again.rows[0].bChecked);
  EXPECT_FALSE(again.rows[1].bChecked);
  EXPECT_EQ(again.nReconciledBalance, -2100);
}

// A remaining difference becomes a balancing entry on the statement date
// with the hidden payee, and the balances are rebuilt with it.
TEST_F(Reconcile, BalancingEntryWithTheHiddenPayee) {
  struct Case {
    int type;
    const char* closing;
    int64_t amount;
    int entryType;
    const char* months;
  };
  const Case kCases[] = {
      {kChecking, "87.66", -1234, kTransactionPurchase, "24289|8766|8766"},
      {kChecking, "105.00", 500, kTransactionDeposit, "24289|10500|10500"},
      {kCreditCard, "105.00", -500, kTransactionPurchase, "24289|10500|10500"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.closing);
    SetUp();
    const std::string account = AddAccount("Account", c.type, 10000, "0");
    RebuildAllMonthlyBalances(Store());
    for (int round = 0; round < 2; ++round) {
      LReconcileModel model(&profile_, account.c_str());
      ASSERT_TRUE(model.Begin(0, Day(round ? "2024-02-29" : "2024-02-01"), c.closing));
      Prompts prompts;
      if (round == 0) prompts.answers = {kReconcileAnswerReconcile};
      EXPECT_TRUE(model.OnOK(prompts.Handler()));
    }
    // The second statement agrees: no second entry.
    EXPECT_EQ(Query("SELECT Amount, TransactionType, Note, TransactionDate, Cleared, Reconciled, "
                    "PayName, PayAccounts.Deleted FROM Transactions JOIN PayAccounts ON "
                    "PayAccounts.ID = PayAccount"),
              std::to_string(c.amount) + "|" + std::to_string(c.entryType) +
                  "|Balancing entry for reconciliation|2024-02-01|1|1|Balance Adjusting Entry|1");
    EXPECT_EQ(Query("SELECT COUNT(*) FROM PayAccounts WHERE PayName = 'Balance Adjusting Entry' "
                    "AND Deleted = 0"),
              "0");
    EXPECT_EQ(Months(account), c.months);
    EXPECT_EQ(Query("SELECT LastReconciled FROM Accounts WHERE ID = " + account), "2024-02-29");
  }
}

// The last reconciled date only moves forward.
TEST_F(Reconcile, LastReconciledOnlyMovesForward) {
  const struct {
    const char* stored;
    const char* statement;
    const char* after;
  } kCases[] = {{"0", "2024-02-29", "2024-02-29"},
                {"", "2024-02-29", "2024-02-29"},
                {"2024-01-31", "2024-02-29", "2024-02-29"},
                {"2024-03-31", "2024-02-29", "2024-03-31"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.stored);
    SetUp();
    const std::string account = AddAccount("Checking", kChecking, 0, c.stored);
    LReconcileModel model(&profile_, account.c_str());
    ASSERT_TRUE(model.Begin(Day("2024-03-31"), Day(c.statement), "0"));
    Prompts prompts;
    EXPECT_TRUE(model.OnOK(prompts.Handler()));
    EXPECT_EQ(Query("SELECT LastReconciled FROM Accounts WHERE ID = " + account), c.after);
  }
}

// A write that fails half-way undoes everything, the balancing entry
// included, and the user is told.
TEST_F(Reconcile, FailedWriteChangesNothing) {
  const std::string account = AddAccount("Checking", kChecking, 0, "0");
  const std::string first = Add(account, -2000, "2024-02-11", kTransactionPurchase);
  const std::string second = Add(account, -3000, "2024-02-12", kTransactionPurchase);
  RebuildAllMonthlyBalances(Store());
  Exec("CREATE TRIGGER fail BEFORE UPDATE ON Transactions WHEN NEW.ID = " + second +
       " BEGIN SELECT RAISE(ABORT, 'injected'); END");
  const std::string before = Dump();
  LReconcileModel model(&profile_, account.c_str());
  ASSERT_TRUE(model.Begin(0, Day("2024-02-29"), "-60.00"));
  Tick(model, {first, second});
  Prompts prompts;
  prompts.answers = {kReconcileAnswerReconcile, 0};
  EXPECT_FALSE(model.OnOK(prompts.Handler()));
  ASSERT_EQ(prompts.seen.size(), 2u);
  EXPECT_EQ(prompts.seen[1].rfind("Reconcile Transactions|2|", 0), 0u) << prompts.seen[1];
  EXPECT_EQ(Dump(), before);
}

// Show-all adds the rows after the statement date and keeps the ticks;
// nothing is ever listed twice or counted twice.
TEST_F(Reconcile, ShowAllKeepsTheTicks) {
  const std::string account = AddAccount("Checking", kChecking, 0, "0");
  const std::string feb = Add(account, -2000, "2024-02-11", kTransactionPurchase);
  const std::string mar = Add(account, -3000, "2024-03-12", kTransactionPurchase);
  LReconcileModel model(&profile_, account.c_str());
  ASSERT_TRUE(model.Begin(0, Day("2024-02-29"), "0"));
  EXPECT_EQ(Keys(model), feb);
  Tick(model, {feb});
  model.OnShowAllChanged(true);
  EXPECT_EQ(Keys(model), feb + "," + mar);
  EXPECT_TRUE(model.rows[0].bChecked);
  EXPECT_FALSE(model.rows[1].bChecked);
  EXPECT_EQ(model.nReconciledBalance, -2000);
  model.OnShowAllChanged(false);
  EXPECT_EQ(Keys(model), feb);
  EXPECT_EQ(model.nReconciledBalance, -2000);
}

// Amounts beyond 32 bits are shown, summed and kept exactly.
TEST_F(Reconcile, LargeAmountsStayExact) {
  const std::string account = AddAccount("Checking", kChecking, 0, "0");
  const int64_t big = (int64_t{1} << 40) + 1;
  const std::string key = Add(account, big, "2024-02-11", kTransactionDeposit);
  LReconcileModel model(&profile_, account.c_str());
  ASSERT_TRUE(model.Begin(0, Day("2024-02-29"), "$10,995,116,277.77"));
  EXPECT_EQ(Cell(model, 0, kReconcileColumnDeposit), "$10,995,116,277.77");
  Tick(model, {key});
  EXPECT_EQ(model.GetDifference(), 0);
  Prompts prompts;
  EXPECT_TRUE(model.OnOK(prompts.Handler()));
  EXPECT_EQ(Column(key, "Amount, Reconciled"), std::to_string(big) + "|1");
}

// A missing account opens no window; a row deleted while the window was
// open is skipped.
TEST_F(Reconcile, MissingAccountAndRowsDeletedMeanwhile) {
  LReconcileStart start;
  InitReconcileStart(&profile_, "999", Day("2024-02-29"), start);
  EXPECT_STREQ(start.szTitle, "Reconcile Transactions ()");
  EXPECT_EQ(start.tLastReconciled, 0);
  LReconcileModel missing(&profile_, "999");
  EXPECT_FALSE(missing.Begin(0, Day("2024-02-29"), "0"));

  const std::string account = AddAccount("Checking", kChecking, 0, "0");
  const std::string first = Add(account, -2000, "2024-02-11", kTransactionPurchase);
  const std::string gone = Add(account, -3000, "2024-02-12", kTransactionPurchase);
  InitReconcileStart(&profile_, account.c_str(), Day("2024-02-29"), start);
  EXPECT_EQ(start.tLastReconciled, Day("2024-02-11"));  // never reconciled: the first date
  LReconcileModel model(&profile_, account.c_str());
  ASSERT_TRUE(model.Begin(start.tLastReconciled, start.tStatementDate, "-50"));
  Tick(model, {first, gone});
  Exec("UPDATE Transactions SET Deleted = 1 WHERE ID = " + gone);
  Prompts prompts;
  EXPECT_TRUE(model.OnOK(prompts.Handler()));
  EXPECT_EQ(Query("SELECT ID, Reconciled FROM Transactions ORDER BY ID"), first + "|1\n" + gone + "|0");
}

// Amounts adding up past 64 bits, which an SQL SUM refuses, give the
// balances every other sum gives: the amounts added wrapping.
TEST_F(Reconcile, BalancesAddingUpPast64BitsWrapAsEveryBalance) {
  const std::string account = AddAccount("Checking", kChecking, 0, "0");
  const std::string most = std::to_string(INT64_MAX);
  Exec(
      "INSERT INTO Transactions (ID, Account, Amount, TransactionDate, Deleted, Void, Reconciled, Cleared, "
      "TransactionType) VALUES (801, " +
      account + ", " + most + ", '2024-01-01', 0, 0, 1, 1, 0), (802, " + account + ", " + most +
      ", '2024-01-02', 0, 0, 1, 1, 0), (803, " + account + ", 5, '2024-01-03', 0, 0, 0, 1, 0)");
  LReconcileModel model(&profile_, account.c_str());
  ASSERT_TRUE(model.Begin(0, Day("2024-01-31"), "0"));
  EXPECT_EQ(Keys(model), "803");
  EXPECT_EQ(model.nOpeningBalance, AddAmounts(INT64_MAX, INT64_MAX));
  EXPECT_EQ(model.nReconciledBalance, AddAmounts(model.nOpeningBalance, 5));
}

// A list of most of the table is read in the order the rows are stored,
// then put in date and key order: the rows and balances are SQL's, and
// those of the first rows read through the index of dates and then taken
// whole.
TEST_F(Reconcile, MostOfTheTableReadInStoredOrderListsByDateAndKey) {
  const std::string account = AddAccount("Checking", kChecking, 0, "0");
  // Stored against the order of dates and, on one day, of keys; one
  // reconciled, one void, one cleared.
  Exec(
      "INSERT INTO Transactions (ID, Account, Amount, TransactionDate, Deleted, Void, Reconciled, Cleared, "
      "TransactionType) VALUES (950, " +
      account + ", -300, '2024-03-10', 0, 0, 0, 0, 1), (910, " + account +
      ", 5000, '2024-02-01', 0, 0, 1, 1, 0), (940, " + account + ", -200, '2024-02-20', 0, 0, 0, 1, 1), (930, " +
      account + ", -100, '2024-02-20', 0, 0, 0, 0, 1), (920, " + account +
      ", -50, '2024-02-20', 0, 1, 0, 0, 1), (960, " + account + ", 70, '2024-01-15', 0, 0, 0, 0, 0)");
  ASSERT_TRUE(IsMostOfTransactions(Store(), std::stoi(account), "2024-01-01", "2024-12-31"));
  const std::string live = "Account = " + account + " AND Deleted = 0 AND Void = 0";
  const std::string keys = Query("SELECT group_concat(ID) FROM (SELECT ID FROM Transactions WHERE " + live +
                                 " AND Reconciled = 0 ORDER BY TransactionDate, ID)");
  const int64_t opening = std::stoll(Query("SELECT SUM(Amount) FROM Transactions WHERE " + live + " AND Reconciled"));
  const int64_t cleared =
      std::stoll(Query("SELECT SUM(Amount) FROM Transactions WHERE " + live + " AND Reconciled = 0 AND Cleared != 0"));
  LReconcileModel model(&profile_, account.c_str());
  ASSERT_TRUE(model.Begin(0, Day("2024-03-31"), "0"));
  EXPECT_EQ(Keys(model), keys);
  EXPECT_EQ(model.nOpeningBalance, opening);
  EXPECT_EQ(model.nReconciledBalance, opening + cleared);
  LReconcileModel first(&profile_, account.c_str());
  ASSERT_TRUE(first.Begin(0, Day("2024-03-31"), "0", 2));
  EXPECT_FALSE(first.IsComplete());
  EXPECT_EQ(Keys(first), keys.substr(0, keys.find(',', keys.find(',') + 1)));
  LReconcileModel whole(first);
  ASSERT_TRUE(whole.FillListFrom(Store()));
  EXPECT_TRUE(first.TakeRowsOf(whole));
  EXPECT_TRUE(first.IsComplete());
  EXPECT_EQ(Keys(first), keys);
  EXPECT_EQ(first.nReconciledBalance, opening + cleared);
}

}  // namespace
