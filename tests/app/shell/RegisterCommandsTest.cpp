// The main window's commands on register rows (void, unreconcile, split
// lines, the cleared check boxes, delete) on a small book, checked against
// the data store's balances and with write failures injected by triggers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/MainDialogData.h"
#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "tests/app/shell/DataCommandsTest.h"
#include "toolkit/views/LCocoaListView.h"

namespace pwtest {
namespace {

// Account 1 (Checking, 100.00) and 2 (Savings, 50.00) of the template with
// a payment, a transfer from 1 to 2, a reconciled payment and a split
// payment in account 1; the register shows account 1 with the split
// transaction as two split lines sharing its key.
class RegisterCommands : public DataCommands {
 protected:
  void SetUp() override {
    DataCommands::SetUp();
    LDataStore* store = main->profile.pStore;
    ASSERT_TRUE(store->Exec("UPDATE Accounts SET AcctStartingBal = 10000 WHERE ID = 1;"
                            "UPDATE Accounts SET AcctStartingBal = 5000 WHERE ID = 2;"));
    LTransactionsTable t(store);
    ASSERT_TRUE(t.InsertTransaction(payment, 1, -1000, 0, 0, "", "", 0, "2026-11-03", "", 0, false, 4, false, false));
    ASSERT_TRUE(t.InsertTransaction(transfer, 1, -2500, 0, 2, "", "", 0, "2026-11-05", "", 0, false, 5, false, false));
    ASSERT_TRUE(t.InsertTransaction(reconciled, 1, -400, 0, 0, "", "", 0, "2026-11-01", "", 0, false, 4, true, false));
    ASSERT_TRUE(t.InsertTransaction(split, 1, -300, 0, 0, "", "", 0, "2026-11-07", "", 0, false, 4, false, true));
    LTransaction record;
    ASSERT_TRUE(t.GetLiveRecord(record, transfer));
    record.GetString("ReferencedID", "", mirror);
    ASSERT_TRUE(RebuildAllMonthlyBalances(store));
    ASSERT_TRUE(LAccountsTable(store).UpdateAllCurrentBalances());
    main->nAccountID = 1;
    main->ShowControl(kIdRegister, true);
    ShowRows();
  }
  // The register's rows as the tests select them by index (a command's
  // refresh fills the list again in date order).
  void ShowRows() {
    main->DeleteAllListRows(kIdRegister);
    AddRow(payment, "");
    AddRow(transfer, "");
    AddRow(reconciled, "R");
    AddRow(split, "");
    AddRow(split, "");
  }
  void AddRow(const char* key, const char* mark, const char* payee = "Payee") {
    main->AddListRow(kIdRegister, key, mark, "2026-11-01", "", payee, "", "", "", "", "", nullptr);
  }
  void Select(std::vector<int> rows, int id = kIdRegister) {
    auto* list = dynamic_cast<LCocoaListViewImpl*>(Control(main.get(), id));
    ASSERT_NE(list, nullptr);
    list->manager()->selectRows(rows, false);
  }
  std::string Column(const char* key, const char* column) {
    return Sql(std::string("SELECT IFNULL(") + column + ", '') FROM Transactions WHERE ID = " + key + ";");
  }
  // The current balance the window shows and the plain sum it must equal.
  void ExpectBalance(int account, int64_t expected) {
    const std::string id = std::to_string(account);
    EXPECT_EQ(Sql("SELECT AcctCurrentBal FROM Accounts WHERE ID = " + id + ";"), std::to_string(expected));
    EXPECT_EQ(Sql("SELECT a.AcctStartingBal + IFNULL((SELECT SUM(Amount) FROM Transactions t WHERE t.Account = a.ID"
                  " AND IFNULL(t.Deleted, 0) = 0 AND IFNULL(t.Void, 0) = 0), 0) FROM Accounts a WHERE ID = " +
                  id + ";"),
              std::to_string(expected));
  }
  bool Run(std::function<void()> command, std::vector<Step> steps) {
    return RunModalWith([&] { command(); return true; }, std::move(steps));
  }

  char payment[kShortTextSize] = {};
  char transfer[kShortTextSize] = {};
  char reconciled[kShortTextSize] = {};
  char split[kShortTextSize] = {};
  char mirror[kShortTextSize] = {};  // the transfer's side in account 2
};

TEST_F(RegisterCommands, VoidingOneSideOfATransferVoidsBoth) {
  ExpectBalance(1, 10000 - 1000 - 2500 - 400 - 300);
  ExpectBalance(2, 5000 + 2500);
  Select({1});
  EXPECT_TRUE(Run([&] { main->OnVoid(); }, {Answer("Void Transactions", "Void")}));
  EXPECT_EQ(Column(transfer, "Void"), "1");
  EXPECT_EQ(Column(mirror, "Void"), "1");
  ExpectBalance(1, 10000 - 1000 - 400 - 300);
  ExpectBalance(2, 5000);
  // The monthly balances follow: the balance after the payment of the 7th.
  EXPECT_EQ(LTransactionsTable(main->profile.pStore).GetBalanceAtTransaction(split, false), 10000 - 1000 - 400 - 300);
}

// A transfer whose other side is reconciled is refused whole, as is a row
// already void; Cancel changes nothing.
TEST_F(RegisterCommands, VoidRefusesReconciledSidesAndVoidRowsAndCancel) {
  ASSERT_TRUE(main->profile.pStore->Exec(
      (std::string("UPDATE Transactions SET Reconciled = 1 WHERE ID = ") + mirror).c_str()));
  std::string body;
  Select({0, 1});
  EXPECT_TRUE(Run([&] { main->OnVoid(); }, {Answer("Void failed", "OK", &body)}));
  EXPECT_EQ(body, "Transactions that have already been reconciled cannot be voided.");
  Select({2});
  EXPECT_TRUE(Run([&] { main->OnVoid(); }, {Answer("Void failed", "OK", &body)}));
  EXPECT_EQ(body, "Transactions that have already been reconciled cannot be voided.");
  main->SetListItemText(kIdRegister, 0, kRegisterPayeeColumn, kVoidMark);
  Select({0});
  EXPECT_TRUE(Run([&] { main->OnVoid(); }, {Answer("Void failed", "OK", &body)}));
  EXPECT_EQ(body, "Transaction has already been marked void.");
  main->SetListItemText(kIdRegister, 0, kRegisterPayeeColumn, "Payee");
  EXPECT_TRUE(Run([&] { main->OnVoid(); }, {Answer("Void Transactions", "Cancel")}));
  for (const char* key : {payment, transfer, mirror}) EXPECT_NE(Column(key, "Void"), "1") << key;
  ExpectBalance(1, 10000 - 1000 - 2500 - 400 - 300);
}

// A write that fails on the second side undoes the first: the money stays
// where it was, and the user is told.
TEST_F(RegisterCommands, VoidFailingOnTheOtherSideChangesNothing) {
  ASSERT_TRUE(main->profile.pStore->Exec(
      (std::string("CREATE TRIGGER fail_void BEFORE UPDATE OF Void ON Transactions WHEN NEW.ID = ") + mirror +
       " BEGIN SELECT RAISE(ABORT, 'injected'); END;")
          .c_str()));
  std::string body;
  Select({0, 1});
  EXPECT_TRUE(Run([&] { main->OnVoid(); },
                  {Answer("Void Transactions", "Void"), Answer("Void failed", "OK", &body)}));
  EXPECT_EQ(body, "The selected transactions could not be voided.");
  for (const char* key : {payment, transfer, mirror}) EXPECT_NE(Column(key, "Void"), "1") << key;
  ExpectBalance(1, 10000 - 1000 - 2500 - 400 - 300);
  ExpectBalance(2, 5000 + 2500);
}

TEST_F(RegisterCommands, UnreconcileChangesOnlyTheFirstSelectedTransaction) {
  ASSERT_TRUE(main->profile.pStore->Exec(
      (std::string("UPDATE Transactions SET Reconciled = 1 WHERE ID IN (") + payment + ", " + transfer + ")").c_str()));
  Select({2, 0, 1});
  EXPECT_TRUE(Run([&] { main->OnUnreconcile(); }, {Answer("Unreconcile Transaction", "Unreconcile")}));
  EXPECT_EQ(Column(payment, "Reconciled"), "0");
  EXPECT_EQ(Column(transfer, "Reconciled"), "1");
  EXPECT_EQ(Column(reconciled, "Reconciled"), "1");
  ExpectBalance(1, 10000 - 1000 - 2500 - 400 - 300);
  ShowRows();
  Select({1});
  EXPECT_TRUE(Run([&] { main->OnUnreconcile(); }, {Answer("Unreconcile Transaction", "Cancel")}));
  EXPECT_EQ(Column(transfer, "Reconciled"), "1");
}

TEST_F(RegisterCommands, ToggleSplitsTwiceReturnsToOneRowPerTransaction) {
  EXPECT_FALSE(main->bShowSplits);
  main->OnToggleSplits();
  EXPECT_TRUE(main->bShowSplits);
  main->OnToggleSplits();
  EXPECT_FALSE(main->bShowSplits);
}

// Ticking the first split line of a transaction stores the mark, although
// its sibling line still showed the old one, and the sibling follows.
TEST_F(RegisterCommands, ClearedMarkOfOneSplitLineIsNotUndoneByItsSibling) {
  main->SetListRowChecked(kIdRegister, 3, true);
  main->OnClearedChanged();
  EXPECT_EQ(Column(split, "Cleared"), "1");
  EXPECT_TRUE(main->IsListRowChecked(kIdRegister, 4));
  for (const char* key : {payment, transfer, reconciled}) EXPECT_EQ(Column(key, "Cleared"), "0") << key;
  main->SetListRowChecked(kIdRegister, 0, true);
  main->SetListRowChecked(kIdRegister, 4, false);
  main->OnClearedChanged();
  EXPECT_EQ(Column(payment, "Cleared"), "1");
  EXPECT_EQ(Column(split, "Cleared"), "0");
  EXPECT_FALSE(main->IsListRowChecked(kIdRegister, 3));
  ExpectBalance(1, 10000 - 1000 - 2500 - 400 - 300);
}

// A pass whose second write fails stores none of its changes.
TEST_F(RegisterCommands, ClearedPassIsOneWrite) {
  ASSERT_TRUE(main->profile.pStore->Exec(
      (std::string("CREATE TRIGGER fail_clear BEFORE UPDATE OF Cleared ON Transactions WHEN NEW.ID = ") + transfer +
       " BEGIN SELECT RAISE(ABORT, 'injected'); END;")
          .c_str()));
  main->SetListRowChecked(kIdRegister, 0, true);
  main->SetListRowChecked(kIdRegister, 1, true);
  EXPECT_TRUE(Run([&] { main->OnClearedChanged(); }, {Answer("Pursewell", "OK")}));
  EXPECT_EQ(Column(payment, "Cleared"), "0");
  EXPECT_EQ(Column(transfer, "Cleared"), "0");
}

TEST_F(RegisterCommands, DeleteKeepsReconciledAndSplitTransactions) {
  // A reconciled row among the selection: nothing, and no message.
  Select({0, 2});
  main->OnDelete();
  EXPECT_EQ(Column(payment, "Deleted"), "0");
  // Cancel: nothing.
  Select({0});
  EXPECT_TRUE(Run([&] { main->OnDelete(); }, {Answer("Delete Transactions", "Cancel")}));
  EXPECT_EQ(Column(payment, "Deleted"), "0");
  // A split transaction alone stays, with the message.
  std::string body;
  Select({3});
  EXPECT_TRUE(Run([&] { main->OnDelete(); },
                  {Answer("Delete Transactions", "Delete"), Answer("Delete transactions", "OK", &body)}));
  EXPECT_EQ(body,
            "Split transactions should be deleted from the split transaction dialog so that the transaction amounts "
            "may be reallocated.");
  EXPECT_EQ(Column(split, "Deleted"), "0");
  // With a plain one: the plain one and its transfer side go.
  Select({1, 3});
  EXPECT_TRUE(Run([&] { main->OnDelete(); },
                  {Answer("Delete Transactions", "Delete"), Answer("Delete transactions", "OK", &body)}));
  EXPECT_EQ(body.rfind("Not all transactions were deleted.  Split transactions", 0), 0u) << body;
  EXPECT_EQ(Column(transfer, "Deleted"), "1");
  EXPECT_EQ(Column(mirror, "Deleted"), "1");
  EXPECT_EQ(Column(split, "Deleted"), "0");
  ExpectBalance(1, 10000 - 1000 - 400 - 300);
  ExpectBalance(2, 5000);
}

TEST_F(RegisterCommands, DeleteInvestmentsAfterConfirmation) {
  LInvestmentsTable investments(main->profile.pStore);
  char first[kShortTextSize], second[kShortTextSize];
  ASSERT_TRUE(investments.AddInvestment(first, 1, 0, "buy", "2026-01-10", false, 1, 1, 10, 100, 5, 1005));
  ASSERT_TRUE(investments.AddInvestment(second, 1, 0, "buy", "2026-02-10", false, 1, 1, 10, 100, 5, 1005));
  main->bInvestmentAccount = true;
  main->nListID = kIdInvestmentList;
  for (const char* key : {static_cast<const char*>(first), static_cast<const char*>(second), "999999"})
    main->AddListRow(kIdInvestmentList, key, "2026-01-10", "Buy", "", "", "", "", "", "", nullptr);
  Select({0, 2}, kIdInvestmentList);
  EXPECT_TRUE(Run([&] { main->OnDelete(); }, {Answer("Delete Investments", "Cancel")}));
  EXPECT_EQ(Sql(std::string("SELECT Deleted FROM Investments WHERE ID = ") + first + ";"), "0");
  EXPECT_TRUE(Run([&] { main->OnDelete(); }, {Answer("Delete Investments", "Delete")}));
  EXPECT_EQ(Sql(std::string("SELECT Deleted FROM Investments WHERE ID = ") + first + ";"), "1");
  EXPECT_EQ(Sql(std::string("SELECT Deleted FROM Investments WHERE ID = ") + second + ";"), "0");
}

TEST_F(RegisterCommands, ScheduledInvestmentsNeedAnInvestmentAccount) {
  std::string body;
  EXPECT_TRUE(Run([&] { main->ShowScheduledInvestments(); },
                  {Answer("Schedule Investment Transactions", "OK", &body)}));
  EXPECT_EQ(body,
            "No investment accounts have been set up. Set up an investment account before scheduling transactions.");
}

}  // namespace
}  // namespace pwtest
