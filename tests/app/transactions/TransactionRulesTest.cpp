// The save rules of entered transactions on temporary books: the checks in
// their order, signs by type, check numbers, the amount limit, transfer
// pairs and their balances, edits of stored, split and transferred
// transactions, the balance batch, and a save killed half-way.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "app/transactions/LTransactionRules.h"
#include "datastore/LFinance.h"
#include "tests/app/BookFixture.h"

namespace {

// Checks how an entered transaction is tested, signed and written together with its counterpart,
// check counter, payee default and balances. Most tests build a form, pass it through Save, and
// compare the tables by SQL. A successful save puts the key into the form, so saving that form
// again edits the stored row. Refusals show in problem_; failed writes are provoked with triggers,
// and the tables must then equal an earlier dump. The later tests work on the transactions table
// directly, through the balance batch and the insert and update functions, and the last one kills
// a saving process.
class TransactionRules : public pwtest::BookFixture {
 protected:
  // A form for a new transaction in account 1.
  static LTransactionForm Form(int type, const char* amount, const char* date = "2024-03-10") {
    // The key stays empty, which makes the first save an insert; payee, category and check number
    // are left for the test to fill in.
    LTransactionForm form;
    form.nAccount = 1;
    form.nType = type;
    CopyStringBounded(form.szDate, date, sizeof form.szDate);
    CopyStringBounded(form.szAmountText, amount, sizeof form.szAmountText);
    CopyStringBounded(form.szTaxText, "Not Deductible", sizeof form.szTaxText);
    return form;
  }

  // Clears problem_ first, so that a message from an earlier refusal cannot satisfy a later check.
  // warning_ is not cleared here, which leaves that to SaveTransaction. The form goes in by
  // reference because the save writes its key back.
  LFormResult Save(LTransactionForm& form, LOverBudgetTest test = nullptr) {
    problem_ = LFormProblem();
    return SaveTransaction(&profile_, &form, test, &problem_, &warning_);
  }

  // Each account's latest monthly balance and the plain sum of its live,
  // non-void amounts, as "balance=sum" per account.
  std::string Balances() {
    // The left side is what the saves stored and the right side is summed afresh from the rows, so
    // "1:-2500=-2500" means that the two agree. An account without monthly rows shows 0.
    return Query(
        "SELECT a.ID || ':' || IFNULL((SELECT Balance FROM MonthlyBalances m WHERE m.Account = "
        "a.ID ORDER BY TimeStamp DESC LIMIT 1), 0) || '=' || (SELECT IFNULL(SUM(Amount), 0) FROM "
        "Transactions t WHERE t.Account = a.ID AND Deleted = 0 AND IFNULL(Void, 0) = 0) FROM "
        "Accounts a WHERE "
        "a.ID IN (1, 2) ORDER BY a.ID");
  }

  // Every live transfer row has a live counterpart that points back with
  // the negated amount.
  std::string BrokenPairs() {
    // Counts the live rows whose pair is broken, so "0" means whole pairs. A counterpart that is
    // deleted, missing, in the wrong account, of another amount or pointing elsewhere counts as
    // broken; the reverse direction is covered when the counterpart is itself the outer row.
    return Query(
        "SELECT count(*) FROM Transactions t WHERE Deleted = 0 AND ReferencedAccount != 0 AND NOT "
        "EXISTS (SELECT 1 FROM Transactions c WHERE c.ID = t.ReferencedID AND c.Deleted = 0 AND "
        "c.ReferencedID = t.ID AND c.Amount = -t.Amount AND c.Account = t.ReferencedAccount)");
  }

  LFormProblem problem_;
  std::string warning_;
};

// Each check in the dialog's order: a form that fails several reports the
// first.
TEST_F(TransactionRules, ChecksInOrder) {
  // Gives the reconciled case a limit: its date, 2024-02-01, lies one day past this one.
  Query("UPDATE Accounts SET LastReconciled = '2024-01-31' WHERE ID = 1");
  // Takes number 123 in account 1. The form that types 000123 must collide with it, so numbers are
  // compared by value and not as text.
  AddTransaction(1, -100, 3, "2024-01-05", 0, 0, "TransactionNumber = '123'");
  struct Case {
    const char* name;
    int type;
    const char* amount;
    void (*edit)(LTransactionForm&);
    int control;
    const char* message;
  };
  // The early cases carry a second fault on purpose: the amount "x" would be reported at control
  // 123, so seeing 118, 104, 109 or 111 proves that the earlier check came first. The amount cases
  // have nothing else wrong.
  const Case kCases[] = {
      {"sub-category without category", 4, "x",
       [](LTransactionForm& f) {
         // Three faults compete after this edit: a sub-category without a category, a check
         // without a number, and an unreadable amount. The category has to win.
         CopyStringBounded(f.szCategoryText, "Not categorized", kShortTextSize);
         CopyStringBounded(f.szSubCategoryText, "Tea", kShortTextSize);
         f.nType = 3;
       },
       118, "Please provide a valid name for Category."},
      {"reconciled past the last reconciliation", 3, "x",
       [](LTransactionForm& f) {
         // The form is also a check without a number, so this date check must come before the one
         // of the number.
         f.bReconciled = true;
         CopyStringBounded(f.szDate, "2024-02-01", kShortTextSize);
       },
       104, "A reconciled transaction can not have a date past the last reconciled date."},
      {"check without number", 3, "x", [](LTransactionForm&) {}, 109, "Please enter only numbers as the check number."},
      {"check with letters", 3, "x",
       [](LTransactionForm& f) { CopyStringBounded(f.szCheckNumber, "12a", kShortTextSize); }, 109,
       "Please enter only numbers as the check number."},
      {"seven digits", 3, "x",
       [](LTransactionForm& f) { CopyStringBounded(f.szCheckNumber, "1234567", kShortTextSize); }, 109,
       "Check number should contain no more than six numbers."},
      {"number used with other zeros", 3, "x",
       [](LTransactionForm& f) { CopyStringBounded(f.szCheckNumber, "000123", kShortTextSize); }, 109,
       "This check number has already been used."},
      {"transfer without account", 5, "x", [](LTransactionForm&) {}, 111, "Select a valid account for this transfer."},
      {"amount unreadable", 4, "1.2.3", [](LTransactionForm&) {}, 123, "Please enter a valid transaction amount."},
      {"amount empty", 4, "  ", [](LTransactionForm&) {}, 123, "Please enter a valid transaction amount."},
      {"amount at the limit", 4, "100,000,000,000.00", [](LTransactionForm&) {}, 123,
       "The amount must be less than $100,000,000,000.00."},
      {"negative amount at the limit", 4, "-100,000,000,000.00", [](LTransactionForm&) {}, 123,
       "The amount must be less than $100,000,000,000.00."},
      {"negative deposit", 0, "-12.50", [](LTransactionForm&) {}, 123,
       "Enter positive amount for Deposit Transaction."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    LTransactionForm form = Form(c.type, c.amount);
    c.edit(form);
    EXPECT_EQ(Save(form), kFormInvalid);
    EXPECT_EQ(problem_.nControl, c.control);
    EXPECT_STREQ(problem_.szMessage, c.message);
  }
  // The one row is the check added by hand; none of the refused forms wrote anything.
  EXPECT_EQ(Query("SELECT count(*) FROM Transactions"), "1");

  // The same number in another account is free; in a transaction that
  // already has it, it is accepted.
  LTransactionForm other = Form(3, "5.00");
  other.nAccount = 2;
  CopyStringBounded(other.szCheckNumber, "000123", kShortTextSize);
  EXPECT_EQ(Save(other), kFormSaved);
  EXPECT_EQ(Save(other), kFormSaved);  // edited, its own number
}

TEST_F(TransactionRules, SignsByTypeAndTheLimitBothWays) {
  struct Case {
    int type;
    const char* typed;
    const char* stored;
  };
  // A deposit (0) is stored as typed and the types 1 to 4 are negated, so 12.50 becomes -1250 and
  // a purchase of -12.50 becomes 1250. The limit of 100,000,000,000.00 itself is refused, which
  // makes 9999999999999 cents the largest amount stored, in either sign.
  const Case kCases[] = {
      {0, "12.50", "1250"},
      {1, "12.50", "-1250"},
      {2, "12.50", "-1250"},
      {3, "12.50", "-1250"},
      {4, "12.50", "-1250"},
      {4, "-12.50", "1250"},
      {4, "99,999,999,999.99", "-9999999999999"},
      {1, "-99,999,999,999.99", "9999999999999"},
      {0, "99,999,999,999.99", "9999999999999"},
  };
  int check = 100;
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.typed) + " type " + std::to_string(c.type));
    LTransactionForm form = Form(c.type, c.typed);
    // Each form gets a number of its own, from 101 up, so the check (type 3) finds one that is
    // neither empty nor used.
    SNPrintf(form.szCheckNumber, sizeof form.szCheckNumber, "%d", ++check);
    ASSERT_EQ(Save(form), kFormSaved) << problem_.szMessage;
    EXPECT_EQ(Query("SELECT Amount, TransactionType FROM Transactions WHERE ID = " + std::string(form.szKey)),
              std::string(c.stored) + "|" + std::to_string(c.type));
  }
}

// Without a "Not categorized" category the key stored is 0, never -1.
TEST_F(TransactionRules, NoCategoryStoresZeroOrTheNotCategorizedKey) {
  LTransactionForm form = Form(4, "1.00");
  ASSERT_EQ(Save(form), kFormSaved);
  EXPECT_EQ(Query("SELECT Category FROM Transactions WHERE ID = " + std::string(form.szKey)), "0");
  // Once a category of this name exists, the same uncategorized form stores its key instead of 0.
  const std::string none = AddCategory("Not categorized", 0, false);
  LTransactionForm second = Form(4, "1.00");
  ASSERT_EQ(Save(second), kFormSaved);
  EXPECT_EQ(Query("SELECT Category FROM Transactions WHERE ID = " + std::string(second.szKey)), none);
}

TEST_F(TransactionRules, CheckCounterAndPayeeDefaultFollowASave) {
  Query("UPDATE Accounts SET AcctCurrentCheckNum = 120 WHERE ID = 1");
  const std::string food = AddCategory("Food", 0, true);
  const std::string payee = AddPayee("Grocer");
  // The order matters: 150 raises the counter from 120, and 100 is then accepted but lies below
  // it. A save that simply copied the number would leave the counter at 100.
  for (const char* number : {"150", "100"}) {
    LTransactionForm form = Form(3, "5.00");
    CopyStringBounded(form.szCheckNumber, number, kShortTextSize);
    form.nPayeeOrAccount = std::stoi(payee);
    form.nCategory = std::stoi(food);
    ASSERT_EQ(Save(form), kFormSaved);
    EXPECT_STREQ(form.szAcceptedCheckNumber, number);
  }
  EXPECT_EQ(Query("SELECT AcctCurrentCheckNum FROM Accounts WHERE ID = 1"), "150");
  // The save also stores its category with the payee, as the default for later entries.
  EXPECT_EQ(Query("SELECT Category FROM PayAccounts WHERE ID = " + payee), food);
}

TEST_F(TransactionRules, TransferPairsAreWrittenMovedAndRemovedWithTheirBalances) {
  LTransactionForm form = Form(5, "25.00");
  // For a transfer this field holds the other account; for the other types it holds the payee.
  form.nPayeeOrAccount = 2;
  ASSERT_EQ(Save(form), kFormSaved);
  const std::string key = form.szKey;
  // One save writes two rows: -2500 in account 1 with type 5, and 2500 in account 2 with type 0.
  // Each names the other's account, and PayAccount stays 0 in both, because the 2 in the form was
  // an account and not a payee.
  EXPECT_EQ(Query("SELECT Account, Amount, TransactionType, ReferencedAccount, PayAccount FROM "
                  "Transactions ORDER BY ID"),
            "1|-2500|5|2|0\n2|2500|0|1|0");
  EXPECT_EQ(BrokenPairs(), "0");
  EXPECT_EQ(Balances(), "1:-2500=-2500\n2:2500=2500");

  // Moved to account 3, then back to a purchase.
  form.nPayeeOrAccount = 3;
  ASSERT_EQ(Save(form), kFormSaved);
  // A single result shows that the existing counterpart was moved; a second one would add another
  // line here.
  EXPECT_EQ(Query("SELECT Account FROM Transactions WHERE ID != " + key), "3");
  EXPECT_EQ(BrokenPairs(), "0");
  form.nType = 4;
  // Must be reset along with the type, since the 3 left here would now be read as a payee.
  form.nPayeeOrAccount = 0;
  ASSERT_EQ(Save(form), kFormSaved);
  // The counterpart stays in the table as deleted, and the edited row drops both references, so
  // neither points at a row that no longer belongs to it.
  EXPECT_EQ(Query("SELECT Deleted FROM Transactions WHERE ID != " + key), "1");
  EXPECT_EQ(Query("SELECT ReferencedID, ReferencedAccount FROM Transactions WHERE ID = " + key), "0|0");
  // A purchase becomes a transfer again: a new counterpart.
  form.nType = 5;
  form.nPayeeOrAccount = 2;
  CopyStringBounded(form.szDate, "2024-05-02", kShortTextSize);
  ASSERT_EQ(Save(form), kFormSaved);
  EXPECT_EQ(BrokenPairs(), "0");
  // The table holds three rows by now: the transfer line, the deleted first counterpart and the
  // new one.
  EXPECT_EQ(Query("SELECT count(*) FROM Transactions WHERE Deleted = 0"), "2");
  EXPECT_EQ(Balances(), "1:-2500=-2500\n2:2500=2500");
  // Months are numbered as year * 12 + month - 1, so 2024 * 12 + 2 = 24290 is March 2024. The
  // transfer now lies in May, so account 2 must be back at 0 in March while its latest balance is
  // 2500.
  EXPECT_EQ(
      Query("SELECT Balance FROM MonthlyBalances WHERE Account = 2 AND TimeStamp = " + std::to_string(2024 * 12 + 2)),
      "0");
}

// A save writes the current balances of the accounts it touched in its
// own write transaction: the windows find them right at once.
TEST_F(TransactionRules, ASaveWritesTheCurrentBalancesOfItsAccounts) {
  const std::string current = "SELECT ID, AcctCurrentBal FROM Accounts WHERE ID IN (1, 2, 3) ORDER BY ID";
  const std::string before = Query(current);
  LTransactionForm form = Form(5, "25.00");
  form.nPayeeOrAccount = 2;
  ASSERT_EQ(Save(form), kFormSaved);
  // The expected balance is the starting balance plus the change of this one transfer; an empty
  // starting balance counts as 0, and account 3 must not move yet.
  EXPECT_EQ(Query(current), Query("SELECT ID, IFNULL(CAST(AcctStartingBal AS INTEGER), 0) + CASE ID WHEN 1 THEN "
                                  "-2500 WHEN 2 THEN 2500 ELSE 0 END FROM Accounts WHERE ID IN (1, 2, 3) ORDER BY ID"));
  EXPECT_NE(Query(current), before);
  // Moved to account 3, a liability (its balance counts the deposit
  // negated): account 2 is back where it started.
  form.nPayeeOrAccount = 3;
  // The form no longer names account 2, yet that account needs a new balance too: a save that
  // refreshed just the accounts in the form would leave it 2500 too high.
  ASSERT_EQ(Save(form), kFormSaved);
  EXPECT_EQ(Query(current),
            Query("SELECT ID, IFNULL(CAST(AcctStartingBal AS INTEGER), 0) + CASE ID WHEN 1 THEN "
                  "-2500 WHEN 3 THEN -2500 ELSE 0 END FROM Accounts WHERE ID IN (1, 2, 3) ORDER BY ID"));
}

// A Deposit stored negative (schedules post such) opens as it is stored and
// saves unchanged.
TEST_F(TransactionRules, ANegativeDepositSavesUnchanged) {
  const std::string key = AddTransaction(1, -500, 0, "2024-03-01", 7);
  LTransactionForm form;
  ASSERT_TRUE(LoadTransactionForm(&profile_, key.c_str(), &form));
  // A deposit opens with its stored sign, so -500 is shown as -$5.00, an amount that a new deposit
  // may not have.
  EXPECT_STREQ(form.szAmountText, "-$5.00");
  form.strNote = "edited";
  // Passes because the amount equals the stored one; the refusal of negative deposits applies to a
  // changed or new amount.
  ASSERT_EQ(Save(form), kFormSaved) << problem_.szMessage;
  EXPECT_EQ(Query("SELECT Amount, Note FROM Transactions WHERE ID = " + key), "-500|edited");
  // A different negative amount is still refused.
  CopyStringBounded(form.szAmountText, "-6.00", kShortTextSize);
  EXPECT_EQ(Save(form), kFormInvalid);

  // Without a category too, and for the other types minus Amount.
  const std::string purchase = AddTransaction(1, 700, 4, "2024-03-01");
  ASSERT_TRUE(LoadTransactionForm(&profile_, purchase.c_str(), &form));
  // The sign is turned twice: the stored 700 of a purchase opens as -$7.00, and the save negates
  // it back to 700.
  EXPECT_STREQ(form.szAmountText, "-$7.00");
  ASSERT_EQ(Save(form), kFormSaved);
  EXPECT_EQ(Query("SELECT Amount FROM Transactions WHERE ID = " + purchase), "700");
}

TEST_F(TransactionRules, ASplitTransactionKeepsItsAmountUntilUnsplit) {
  const std::string key = AddTransaction(1, -1000, 4, "2024-03-01", 0, 0, "SplitTransaction = 1");
  LTransactionForm form;
  ASSERT_TRUE(LoadTransactionForm(&profile_, key.c_str(), &form));
  form.strNote = "kept";
  // A note may change on a split transaction, because the amount its lines must add up to stays at
  // -1000.
  ASSERT_EQ(Save(form), kFormSaved);
  EXPECT_EQ(Query("SELECT Amount, SplitTransaction, Note FROM Transactions"), "-1000|1|kept");
  CopyStringBounded(form.szAmountText, "12.00", kShortTextSize);
  // 12.00 would be stored as -1200 while the split lines still add up to -1000, so the amount
  // field is refused.
  EXPECT_EQ(Save(form), kFormInvalid);
  EXPECT_EQ(problem_.nControl, 123);
  EXPECT_EQ(Query("SELECT Amount FROM Transactions"), "-1000");
  // Changes the stored row behind the form. The same form is then accepted, which shows that the
  // save takes the split state from the table and not from what was loaded.
  Query("UPDATE Transactions SET SplitTransaction = 0");
  EXPECT_EQ(Save(form), kFormSaved);
  EXPECT_EQ(Query("SELECT Amount FROM Transactions"), "-1200");
}

// The counterpart reconciled in the other account keeps its own state.
TEST_F(TransactionRules, AReconciledCounterpartKeepsItsClearedAmountAndDate) {
  LTransactionForm form = Form(5, "25.00");
  form.nPayeeOrAccount = 2;
  ASSERT_EQ(Save(form), kFormSaved);
  const std::string key = form.szKey;
  // ID != key selects the counterpart, so the line in account 1 stays unreconciled.
  Query("UPDATE Transactions SET Cleared = 1, Reconciled = 1 WHERE ID != " + key);
  form.strNote = "note only";
  ASSERT_EQ(Save(form), kFormSaved);
  // The note reaches both rows, while Cleared and Reconciled stay 0 on the line and 1 on the
  // counterpart. Copying the whole line over would undo the other account's reconciliation.
  EXPECT_EQ(Query("SELECT Note, Cleared, Reconciled FROM Transactions ORDER BY ID"), "note only|0|0\nnote only|1|1");

  struct Case {
    const char* name;
    void (*edit)(LTransactionForm&);
    int control;
  };
  // Each edit would alter the reconciled row: its amount, its date, its account, or its existence
  // once the line is no longer a transfer. The refusal points at the field that causes it: 123,
  // 104 or 111.
  const Case kCases[] = {
      {"amount", [](LTransactionForm& f) { CopyStringBounded(f.szAmountText, "30.00", kShortTextSize); }, 123},
      {"date", [](LTransactionForm& f) { CopyStringBounded(f.szDate, "2024-03-11", kShortTextSize); }, 104},
      {"other account", [](LTransactionForm& f) { f.nPayeeOrAccount = 3; }, 111},
      {"no longer a transfer",
       [](LTransactionForm& f) {
         f.nType = 4;
         f.nPayeeOrAccount = 0;
       },
       111},
  };
  const std::string before = Query(".dump Transactions");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Works on a copy, so that a refused edit does not carry over into the next case.
    LTransactionForm edited = form;
    c.edit(edited);
    EXPECT_EQ(Save(edited), kFormInvalid);
    EXPECT_EQ(problem_.nControl, c.control);
    LTransactionsTable table(store());
    // The write function refuses by itself as well, so a caller that skips the form checks cannot
    // change a reconciled counterpart either.
    EXPECT_FALSE(UpdateTransaction(
        table, key.c_str(),
        {.nAccount = 1, .nAmount = -3000, .nTransferAccount = 2, .szDate = "2024-03-10", .nType = 5}));
  }
  EXPECT_EQ(Query(".dump Transactions"), before);
}

TEST_F(TransactionRules, OnlyChangesOfAmountAccountOrMonthRebuildBalances) {
  LTransactionForm form = Form(4, "10.00", "2024-03-10");
  ASSERT_EQ(Save(form), kFormSaved);
  struct Case {
    const char* name;
    void (*edit)(LTransactionForm&);
    bool rebuilds;
  };
  // The cases build on one another, since they edit the same form and the same stored row: after
  // the third the row lies in January, after the fourth it is 11.00, after the fifth it is in
  // account 2.
  const Case kCases[] = {
      {"note", [](LTransactionForm& f) { f.strNote = "n"; }, false},
      {"day in the month", [](LTransactionForm& f) { CopyStringBounded(f.szDate, "2024-03-20", kShortTextSize); },
       false},
      {"month", [](LTransactionForm& f) { CopyStringBounded(f.szDate, "2024-01-20", kShortTextSize); }, true},
      {"amount", [](LTransactionForm& f) { CopyStringBounded(f.szAmountText, "11.00", kShortTextSize); }, true},
      {"account", [](LTransactionForm& f) { f.nAccount = 2; }, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    c.edit(form);
    // Created for each case after the edit, so it holds the statements of this one save.
    pwtest::StatementLog log(store());
    ASSERT_EQ(Save(form), kFormSaved);
    bool rebuilt = false;
    // A rebuild shows as either an update of an existing month or an insert of a new one, so both
    // are searched for.
    for (const std::string& s : log.statements)
      rebuilt = rebuilt || s.find("MonthlyBalances SET") != std::string::npos ||
                s.find("INTO MonthlyBalances") != std::string::npos;
    EXPECT_EQ(rebuilt, c.rebuilds);
  }
  // The purchase ended in account 2 with -1100, and account 1, which it left, is back at 0.
  EXPECT_EQ(Balances(), "1:0=0\n2:-1100=-1100");
  // 2024 * 12 is January 2024, the month the purchase had in account 1 when it moved away. The
  // account that was left must be rebuilt from that month on.
  EXPECT_EQ(Query("SELECT Balance FROM MonthlyBalances WHERE Account = 1 AND TimeStamp = " + std::to_string(2024 * 12)),
            "0");
}

TEST_F(TransactionRules, TheOverBudgetWarningNamesTheCategoryAndNeverBlocks) {
  const std::string food = AddCategory("Food", 0, true);
  const std::string dining = AddCategory("Dining", std::stoi(food), false);
  // Static, so that the lambda can write to it without a capture.
  static int64_t asked;
  // Stands in for the budget test: it records the amount it was asked about and always answers
  // that two budgets are exceeded.
  LOverBudgetTest test = [](LTransactionsTable&, const char*, int, int, int64_t amount, char out[kShortTextSize]) {
    asked = amount;
    CopyStringBounded(out, "\"Home\", \"Trip\"", kShortTextSize);
    return true;
  };
  LTransactionForm form = Form(4, "12.00");
  form.nCategory = std::stoi(food);
  form.nSubCategory = std::stoi(dining);
  ASSERT_EQ(Save(form, test), kFormSaved);
  // The test is asked with the positive amount spent, 1200, although the row stores -1200.
  EXPECT_EQ(asked, 1200);
  // The category is named by its parent and child, and the list of budgets is put in as the test
  // returned it. The save above still ended in kFormSaved.
  EXPECT_EQ(warning_,
            "Warning: This transaction exceeds the monthly budgeted spending amount for category "
            "\"Food | Dining\" in the following budgets: \"Home\", \"Trip\"");
  // Not asked for a deposit or an uncategorized payment.
  asked = 0;
  LTransactionForm deposit = Form(0, "12.00");
  deposit.nCategory = std::stoi(food);
  ASSERT_EQ(Save(deposit, test), kFormSaved);
  LTransactionForm plain = Form(4, "12.00");
  ASSERT_EQ(Save(plain, test), kFormSaved);
  EXPECT_EQ(asked, 0);
  // The text of the first save was still in warning_, so a save without a warning has to empty it.
  EXPECT_EQ(warning_, "");
}

TEST_F(TransactionRules, AMissingStoredTransactionIsReported) {
  LTransactionForm form = Form(4, "1.00");
  // A key in the form means an edit. With no such row the save must report that, and not insert a
  // new transaction.
  CopyStringBounded(form.szKey, "999", kShortTextSize);
  EXPECT_EQ(Save(form), kFormInvalid);
  // No field of the form is at fault, so the problem names no control and brings a title of its
  // own.
  EXPECT_EQ(problem_.nControl, 0);
  EXPECT_STREQ(problem_.szMessage, "Cannot open transaction and save changes.");
  EXPECT_STREQ(problem_.szTitle, "Edit Transaction");
}

TEST_F(TransactionRules, AFailedWriteLeavesNothingHalfDone) {
  // Adding the payee below still works, as the trigger stops updates and not inserts. The payee
  // default is updated on saving, so the failure comes from a side effect and not from the
  // transaction's own row.
  Query(
      "CREATE TRIGGER NoPayeeUpdate BEFORE UPDATE ON PayAccounts BEGIN "
      "SELECT RAISE(ABORT, 'injected'); END");
  const std::string payee = AddPayee("Grocer");
  LTransactionForm form = Form(3, "5.00");
  CopyStringBounded(form.szCheckNumber, "7", kShortTextSize);
  form.nPayeeOrAccount = std::stoi(payee);
  // Payee and category must both be set, or the save would have no payee default to write and the
  // trigger would not fire.
  form.nCategory = std::stoi(AddCategory("Food", 0, false));
  EXPECT_EQ(Save(form), kFormNotWritten);
  // A key left in the form would turn the next attempt into an edit of a row that was rolled back.
  EXPECT_STREQ(form.szKey, "");
  EXPECT_EQ(Query("SELECT count(*) FROM Transactions"), "0");
  // The counter would be 7 had any part of the save remained.
  EXPECT_EQ(Query("SELECT AcctCurrentCheckNum FROM Accounts WHERE ID = 1"), "0");
}

// Turning a purchase into a transfer writes the counterpart and the row
// together: a failed counterpart leaves the purchase as it was.
TEST_F(TransactionRules, AFailedCounterpartLeavesTheEditedRowAlone) {
  LTransactionForm form = Form(4, "8.00");
  ASSERT_EQ(Save(form), kFormSaved);
  // Created after the first save, which needs an insert itself. Changing the purchase is an update
  // and would pass, so it is the new counterpart that fails.
  Query(
      "CREATE TRIGGER NoCounterpart BEFORE INSERT ON Transactions BEGIN "
      "SELECT RAISE(ABORT, 'injected'); END");
  const std::string before = Query(".dump Transactions");
  form.nType = 5;
  form.nPayeeOrAccount = 2;
  EXPECT_EQ(Save(form), kFormNotWritten);
  EXPECT_EQ(Query(".dump Transactions"), before);
  Query("DROP TRIGGER NoCounterpart");
  // The failed save left the form usable: once the trigger is gone, it goes through without
  // another edit.
  ASSERT_EQ(Save(form), kFormSaved);
  EXPECT_EQ(BrokenPairs(), "0");
  EXPECT_EQ(Balances(), "1:-800=-800\n2:800=800");
}

// The monthly balances are rebuilt inside the save's write transaction: a
// rebuild that fails takes the new or edited row back with it.
TEST_F(TransactionRules, AFailedBalanceRebuildTakesTheSaveBack) {
  LTransactionForm form = Form(4, "8.00");
  ASSERT_EQ(Save(form), kFormSaved);
  const std::string saved = form.szKey;
  // Both tables are in the snapshot, so neither a row without its balance nor a balance without
  // its row can slip through.
  const std::string before = Query(".dump Transactions") + Query(".dump MonthlyBalances");
  // Two triggers are needed, because a rebuild updates months that exist and inserts those that do
  // not.
  Query(
      "CREATE TRIGGER NoBalance BEFORE UPDATE ON MonthlyBalances BEGIN "
      "SELECT RAISE(ABORT, 'injected'); END");
  Query(
      "CREATE TRIGGER NoNewBalance BEFORE INSERT ON MonthlyBalances BEGIN "
      "SELECT RAISE(ABORT, 'injected'); END");
  form.nType = 5;  // purchase -> transfer to account 2: a new counterpart and two rebuilds
  form.nPayeeOrAccount = 2;
  EXPECT_EQ(Save(form), kFormNotWritten);
  // The failure is checked for a new row as well as for the edited one.
  LTransactionForm added = Form(4, "3.00");
  EXPECT_EQ(Save(added), kFormNotWritten);
  EXPECT_EQ(Query(".dump Transactions") + Query(".dump MonthlyBalances"), before);
  Query("DROP TRIGGER NoBalance");
  Query("DROP TRIGGER NoNewBalance");
  ASSERT_EQ(Save(form), kFormSaved);
  // The failed attempt must not have cost the form its key; otherwise this save would have added a
  // second transaction.
  EXPECT_EQ(form.szKey, saved);
  // The 3.00 of the refused form was never saved, so account 1 stands at -800 and not at -1100.
  EXPECT_EQ(Balances(), "1:-800=-800\n2:800=800");
}

// ---- The balance batch ----

TEST_F(TransactionRules, ABatchRebuildsEachAccountOnceFromItsEarliestDate) {
  LTransactionsTable table(store());
  EndBalanceBatch(table);  // none open: nothing
  BeginBalanceBatch(table);
  // Kept to compare with after the second begin: a batch created anew would have lost the accounts
  // noted so far.
  const LBalanceBatch* batch = table.pBalanceBatch.get();
  char key[kShortTextSize];
  // The earliest date comes second, so keeping the first or the last date seen would rebuild from
  // the wrong month.
  for (const char* date : {"2024-03-10", "2024-01-05", "2024-02-20"})
    ASSERT_TRUE(InsertTransactionAndRefresh(
        table, key, {.nAccount = 1, .nAmount = -100, .nTransferAccount = 2, .szDate = date, .nType = 5}));
  BeginBalanceBatch(table);  // keeps the open batch
  ASSERT_EQ(table.pBalanceBatch.get(), batch);
  std::string pending;
  for (const LBalanceBatchNode& n : batch->lstAccounts) pending += std::to_string(n.nAccount) + "@" + n.szDate + ";";
  // Three transfers touch each account three times, but each has one entry, with the earliest of
  // the three dates.
  EXPECT_EQ(pending, "2@2024-01-05;1@2024-01-05;");
  // Rebuilding waits for the end of the batch: the rows are written, the monthly balances are not.
  EXPECT_EQ(Query("SELECT count(*) FROM MonthlyBalances"), "0");
  EndBalanceBatch(table);
  EXPECT_EQ(table.pBalanceBatch, nullptr);
  EXPECT_EQ(Balances(), "1:-300=-300\n2:300=300");
  // 24288 is January 2024, so the offsets 0, 1 and 2 are January to March. Each month carries the
  // total up to then: -100, -200, -300.
  EXPECT_EQ(Query("SELECT TimeStamp - 24288, Balance FROM MonthlyBalances WHERE Account = 1 "
                  "ORDER BY TimeStamp"),
            "0|-100\n1|-200\n2|-300");
}

TEST_F(TransactionRules, ARefusedInsertStillRebuildsTheAccountsNamed) {
  AddTransaction(1, 400, 0, "2024-02-01");
  LTransactionsTable table(store());
  char key[kShortTextSize];
  // A transfer that names a payee as well is refused; the batch test inserts the same kind of
  // transfer without a payee and succeeds.
  EXPECT_FALSE(InsertTransactionAndRefresh(
      table, key,
      {.nAccount = 1, .nAmount = -100, .nPayee = 9, .nTransferAccount = 2, .szDate = "2024-02-01", .nType = 5}));
  // The 400 added by hand appears in the monthly balance of account 1 even though the insert wrote
  // nothing.
  EXPECT_EQ(Balances(), "1:400=400\n2:0=0");
}

// Each value of a written transaction lands in its own column: every field
// holds a value no other field holds, so two fields swapped on the way to
// the row show here.
TEST_F(TransactionRules, EachWrittenFieldLandsInItsOwnColumn) {
  // Ends in "ID = " so that a key can be appended; the column order here is the order of the
  // values expected below.
  constexpr const char* kColumns =
      "SELECT Account, Amount, PayAccount, ReferencedAccount, Note, Category, TransactionDate, "
      "TransactionNumber, TaxDeductible, Cleared, TransactionType, Reconciled, SplitTransaction "
      "FROM Transactions WHERE ID = ";
  LTransactionsTable table(store());
  char key[kShortTextSize];
  ASSERT_TRUE(InsertTransactionAndRefresh(table, key,
                                          {.nAccount = 1,
                                           .nAmount = -4321,
                                           .nPayee = 7,
                                           .szNote = "lunch",
                                           .nCategory = 8,
                                           .szDate = "2024-03-09",
                                           .szNumber = "1234",
                                           .nTaxDeductible = 3,
                                           .bCleared = true,
                                           .nType = kTransactionCheck,
                                           .bReconciled = false,
                                           .bSplit = true}));
  EXPECT_EQ(Query(kColumns + std::string(key)),
            "1|-4321|7|0|lunch|8|2024-03-09|1234|3|1|" + std::to_string(kTransactionCheck) + "|0|1");
  // The first row left the transfer account at 0 and Reconciled at 0. This one fills both, and
  // with Cleared at 0 and Reconciled at 1 a mix-up of those two shows.
  char transfer[kShortTextSize];
  ASSERT_TRUE(InsertTransactionAndRefresh(table, transfer,
                                          {.nAccount = 1,
                                           .nAmount = -500,
                                           .nTransferAccount = 2,
                                           .szDate = "2024-03-11",
                                           .nType = kTransactionTransfer,
                                           .bReconciled = true}));
  EXPECT_EQ(Query(kColumns + std::string(transfer)),
            "1|-500|0|2||0|2024-03-11||0|0|" + std::to_string(kTransactionTransfer) + "|1|0");

  // An edit rewrites the same columns and keeps the row's Reconciled and
  // SplitTransaction.
  ASSERT_TRUE(UpdateTransaction(table, key,
                                {.nAccount = 2,
                                 .nAmount = -1234,
                                 .nPayee = 9,
                                 .szNote = "dinner",
                                 .nCategory = 6,
                                 .szDate = "2024-03-12",
                                 .szNumber = "88",
                                 .nTaxDeductible = 4,
                                 .bCleared = false,
                                 .nType = kTransactionPurchase,
                                 .bReconciled = true,
                                 .bSplit = false}));
  // The call passed bReconciled true and bSplit false, the opposite of what is stored, so the
  // final 0|1 can only be the row's own values.
  EXPECT_EQ(Query(kColumns + std::string(key)),
            "2|-1234|9|0|dinner|6|2024-03-12|88|4|0|" + std::to_string(kTransactionPurchase) + "|0|1");
}

// A process killed at any moment while saving transfers leaves whole pairs.
TEST_F(TransactionRules, AKilledTransferSaveNeverLeavesHalfAPair) {
  // The fixed seed repeats the same delays on each run, although the point that the kill hits
  // still varies with the machine.
  std::mt19937 random(2024);
  for (int round = 0; round < 6; ++round) {
    // Through this pipe the child reports its first finished round, so that the kill comes after
    // at least one pair was written and moved.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      LProfile profile;
      // The child opens a store of its own, because an SQLite connection must not be carried
      // across a fork. It never leaves the loop in the normal course, so nothing frees the
      // released pointer.
      profile.pStore = pwtest::OpenStore(path_).release();
      profile.LoadRegionalOptions();
      for (int i = 0;; ++i) {
        LTransactionForm form = Form(5, "3.00");
        // The accounts alternate: even rounds write to 2 and move to 3, odd rounds the reverse.
        // The second save finds the key in the form, so it edits the pair and the kill can hit
        // either kind of write.
        form.nPayeeOrAccount = 2 + i % 2;
        LFormProblem problem;
        std::string warning;
        SaveTransaction(&profile, &form, nullptr, &problem, &warning);
        form.nPayeeOrAccount = 3 - i % 2;  // and move it
        SaveTransaction(&profile, &form, nullptr, &problem, &warning);
        // _exit ends the child without running the exit handlers it inherited from the test
        // process.
        if (i == 0 && write(ready[1], "r", 1) != 1) _exit(1);
      }
    }
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    // Waits 0 to 39 ms, so that the rounds stop the child at different points of its work.
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 40));
    // SIGKILL cannot be caught, so the child gets no chance to finish or undo a write; the
    // database's own recovery has to do it.
    kill(child, SIGKILL);
    // Waits until the process is really gone, and its file locks with it, before the file is read.
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    ASSERT_EQ(Query("PRAGMA integrity_check"), "ok");
    ASSERT_EQ(BrokenPairs(), "0");
  }
  // With an empty table the pair check would pass without testing anything.
  EXPECT_NE(Query("SELECT count(*) FROM Transactions WHERE Deleted = 0"), "0");
}

}  // namespace
