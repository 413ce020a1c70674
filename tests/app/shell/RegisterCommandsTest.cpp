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
// payment in account 1; the register shows account 1 over all its dates
// with split lines shown, so the split transaction is two rows sharing its
// key.
class RegisterCommands : public DataCommands {
 protected:
  void SetUp() override {
    DataCommands::SetUp();
    LDataStore* store = main->profile.pStore;
    ASSERT_TRUE(
        store->Exec("UPDATE Accounts SET AcctStartingBal = 10000 WHERE ID = 1;"
                    "UPDATE Accounts SET AcctStartingBal = 5000 WHERE ID = 2;"));
    LTransactionsTable t(store);
    ASSERT_TRUE(t.InsertTransaction(payment, {.nAccount = 1, .nAmount = -1000, .szDate = "2026-11-03", .nType = 4}));
    ASSERT_TRUE(t.InsertTransaction(
        transfer, {.nAccount = 1, .nAmount = -2500, .nTransferAccount = 2, .szDate = "2026-11-05", .nType = 5}));
    ASSERT_TRUE(t.InsertTransaction(
        reconciled, {.nAccount = 1, .nAmount = -400, .szDate = "2026-11-01", .nType = 4, .bReconciled = true}));
    ASSERT_TRUE(t.InsertTransaction(
        split, {.nAccount = 1, .nAmount = -300, .szDate = "2026-11-07", .nType = 4, .bSplit = true}));
    ASSERT_TRUE(store->Exec((std::string("INSERT INTO SplitTransactions (ID, TransactionID, Amount, Category, Note, "
                                         "Deleted) VALUES (901, ") +
                             split + ", -100, 0, '', 0), (902, " + split + ", -200, 0, '', 0);")
                                .c_str()));
    LTransaction record;
    ASSERT_TRUE(t.GetLiveRecord(record, transfer));
    record.GetString("ReferencedID", "", mirror);
    ASSERT_TRUE(RebuildAllMonthlyBalances(store));
    ASSERT_TRUE(LAccountsTable(store).UpdateAllCurrentBalances());
    main->SelectPullDownItem(kIdPeriodSelector, 0);  // All
    main->OnToggleSplits();                          // split lines shown
    main->RefreshAccountSelector();
    main->SelectPullDownItem(kIdAccountSelector,
                             main->FindPullDownItemByData(kIdAccountSelector, static_cast<uint64_t>(1)));
    main->OnAccountChanged();
    ASSERT_EQ(main->AccountID(), 1);
    ShowRows();
  }
  // The register filled again from the book, in date order: the reconciled
  // payment, the payment, the transfer and the split transaction's two
  // lines.
  void ShowRows() {
    main->RefreshTransactionList();
    ASSERT_EQ(main->GetListRowCount(kIdRegister), 5);
  }
  // The list row of the transaction (of its second split line with nth 1).
  int Row(const char* key, int nth = 0) {
    int row = -1;
    for (int i = 0; i <= nth; ++i) row = main->FindListRow(kIdRegister, kRegisterColumnKey, key, row + 1);
    EXPECT_GE(row, 0) << key;
    return row;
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
  // Two investments of account 1 shown in the investment list, with a row
  // of a key that names none after them when asked.
  void ShowInvestments(char first[kShortTextSize], char second[kShortTextSize], bool withGoneRow) {
    LInvestmentsTable investments(main->profile.pStore);
    ASSERT_TRUE(investments.AddInvestment(first, {.nAccount = 1,
                                                  .szNote = "buy",
                                                  .szDate = "2026-01-10",
                                                  .nType = 1,
                                                  .nSecurity = 1,
                                                  .nShares = 10,
                                                  .nPricePaid = 100,
                                                  .nCommission = 5,
                                                  .nTotalCost = 1005}));
    ASSERT_TRUE(investments.AddInvestment(second, {.nAccount = 1,
                                                   .szNote = "buy",
                                                   .szDate = "2026-02-10",
                                                   .nType = 1,
                                                   .nSecurity = 1,
                                                   .nShares = 10,
                                                   .nPricePaid = 100,
                                                   .nCommission = 5,
                                                   .nTotalCost = 1005}));
    // Account 1 becomes an investment account, chosen as a person would, so
    // that the window shows its investment list; its rows are then set here.
    ASSERT_TRUE(main->profile.pStore->Exec("UPDATE Accounts SET AcctType = 4 WHERE ID = 1;"));
    main->RefreshAccountSelector();
    main->SelectPullDownItem(kIdAccountSelector,
                             main->FindPullDownItemByData(kIdAccountSelector, static_cast<uint64_t>(1)));
    main->OnAccountChanged();
    ASSERT_TRUE(main->IsInvestmentAccount());
    ASSERT_EQ(main->ListID(), kIdInvestmentList);
    main->DeleteAllListRows(kIdInvestmentList);
    for (const char* key : {static_cast<const char*>(first), static_cast<const char*>(second), "999999"})
      if (withGoneRow || std::string(key) != "999999")
        main->AddListRow(kIdInvestmentList, key, "2026-01-10", "Buy", "", "", "", "", "", "", nullptr);
  }
  bool Run(std::function<void()> command, std::vector<Step> steps) {
    return RunModalWith(
        [&] {
          command();
          return true;
        },
        std::move(steps));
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
  Select({Row(transfer)});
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
  ASSERT_TRUE(
      main->profile.pStore->Exec((std::string("UPDATE Transactions SET Reconciled = 1 WHERE ID = ") + mirror).c_str()));
  std::string body;
  Select({Row(payment), Row(transfer)});
  EXPECT_TRUE(Run([&] { main->OnVoid(); }, {Answer("Void failed", "OK", &body)}));
  EXPECT_EQ(body, "Transactions that have already been reconciled cannot be voided.");
  Select({Row(reconciled)});
  EXPECT_TRUE(Run([&] { main->OnVoid(); }, {Answer("Void failed", "OK", &body)}));
  EXPECT_EQ(body, "Transactions that have already been reconciled cannot be voided.");
  auto setVoid = [&](const char* flag) {
    ASSERT_TRUE(main->profile.pStore->Exec(
        (std::string("UPDATE Transactions SET Void = ") + flag + " WHERE ID = " + payment).c_str()));
    ShowRows();
  };
  setVoid("1");
  Select({Row(payment)});
  EXPECT_TRUE(Run([&] { main->OnVoid(); }, {Answer("Void failed", "OK", &body)}));
  EXPECT_EQ(body, "Transaction has already been marked void.");
  setVoid("0");
  Select({Row(payment)});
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
  Select({Row(payment), Row(transfer)});
  EXPECT_TRUE(Run([&] { main->OnVoid(); }, {Answer("Void Transactions", "Void"), Answer("Void failed", "OK", &body)}));
  EXPECT_EQ(body, "The selected transactions could not be voided.");
  for (const char* key : {payment, transfer, mirror}) EXPECT_NE(Column(key, "Void"), "1") << key;
  ExpectBalance(1, 10000 - 1000 - 2500 - 400 - 300);
  ExpectBalance(2, 5000 + 2500);
}

TEST_F(RegisterCommands, UnreconcileChangesOnlyTheFirstSelectedTransaction) {
  ASSERT_TRUE(main->profile.pStore->Exec(
      (std::string("UPDATE Transactions SET Reconciled = 1 WHERE ID IN (") + payment + ", " + transfer + ")").c_str()));
  ShowRows();
  // The payment comes first in the register's date order.
  Select({Row(transfer), Row(payment)});
  EXPECT_TRUE(Run([&] { main->OnUnreconcile(); }, {Answer("Unreconcile Transaction", "Unreconcile")}));
  EXPECT_EQ(Column(payment, "Reconciled"), "0");
  EXPECT_EQ(Column(transfer, "Reconciled"), "1");
  EXPECT_EQ(Column(reconciled, "Reconciled"), "1");
  ExpectBalance(1, 10000 - 1000 - 2500 - 400 - 300);
  ShowRows();
  Select({Row(transfer)});
  EXPECT_TRUE(Run([&] { main->OnUnreconcile(); }, {Answer("Unreconcile Transaction", "Cancel")}));
  EXPECT_EQ(Column(transfer, "Reconciled"), "1");
}

TEST_F(RegisterCommands, ToggleSplitsTwiceReturnsToOneRowPerTransaction) {
  EXPECT_TRUE(main->ShowsSplitLines());
  main->OnToggleSplits();
  EXPECT_FALSE(main->ShowsSplitLines());
  EXPECT_EQ(main->GetListRowCount(kIdRegister), 4);
  main->OnToggleSplits();
  EXPECT_TRUE(main->ShowsSplitLines());
  EXPECT_EQ(main->GetListRowCount(kIdRegister), 5);
}

// Ticking the first split line of a transaction stores the mark, although
// its sibling line still showed the old one, and the sibling follows.
TEST_F(RegisterCommands, ClearedMarkOfOneSplitLineIsNotUndoneByItsSibling) {
  main->SetListRowChecked(kIdRegister, Row(split), true);
  main->OnClearedChanged();
  EXPECT_EQ(Column(split, "Cleared"), "1");
  EXPECT_TRUE(main->IsListRowChecked(kIdRegister, Row(split, 1)));
  for (const char* key : {payment, transfer, reconciled}) EXPECT_EQ(Column(key, "Cleared"), "0") << key;
  main->SetListRowChecked(kIdRegister, Row(payment), true);
  main->SetListRowChecked(kIdRegister, Row(split, 1), false);
  main->OnClearedChanged();
  EXPECT_EQ(Column(payment, "Cleared"), "1");
  EXPECT_EQ(Column(split, "Cleared"), "0");
  EXPECT_FALSE(main->IsListRowChecked(kIdRegister, Row(split)));
  ExpectBalance(1, 10000 - 1000 - 2500 - 400 - 300);
}

// A pass whose second write fails stores none of its changes, and the
// boxes show the stored marks again.
TEST_F(RegisterCommands, ClearedPassIsOneWrite) {
  ASSERT_TRUE(main->profile.pStore->Exec(
      (std::string("CREATE TRIGGER fail_clear BEFORE UPDATE OF Cleared ON Transactions WHEN NEW.ID = ") + transfer +
       " BEGIN SELECT RAISE(ABORT, 'injected'); END;")
          .c_str()));
  main->SetListRowChecked(kIdRegister, Row(payment), true);
  main->SetListRowChecked(kIdRegister, Row(transfer), true);
  EXPECT_TRUE(Run([&] { main->OnClearedChanged(); }, {Answer("Pursewell", "OK")}));
  EXPECT_EQ(Column(payment, "Cleared"), "0");
  EXPECT_EQ(Column(transfer, "Cleared"), "0");
  EXPECT_FALSE(main->IsListRowChecked(kIdRegister, Row(payment)));
  EXPECT_FALSE(main->IsListRowChecked(kIdRegister, Row(transfer)));
}

TEST_F(RegisterCommands, DeleteKeepsReconciledAndSplitTransactions) {
  // A reconciled row among the selection: nothing, and no message.
  Select({Row(payment), Row(reconciled)});
  main->OnDelete();
  EXPECT_EQ(Column(payment, "Deleted"), "0");
  // Cancel: nothing.
  Select({Row(payment)});
  EXPECT_TRUE(Run([&] { main->OnDelete(); }, {Answer("Delete Transactions", "Cancel")}));
  EXPECT_EQ(Column(payment, "Deleted"), "0");
  // A split transaction alone stays, with the message.
  std::string body;
  Select({Row(split)});
  EXPECT_TRUE(Run([&] { main->OnDelete(); },
                  {Answer("Delete Transactions", "Delete"), Answer("Delete transactions", "OK", &body)}));
  EXPECT_EQ(body,
            "Split transactions should be deleted from the split transaction dialog so that the transaction amounts "
            "may be reallocated.");
  EXPECT_EQ(Column(split, "Deleted"), "0");
  // With a plain one: the plain one and its transfer side go.
  Select({Row(transfer), Row(split)});
  EXPECT_TRUE(Run([&] { main->OnDelete(); },
                  {Answer("Delete Transactions", "Delete"), Answer("Delete transactions", "OK", &body)}));
  EXPECT_EQ(body.rfind("Not all transactions were deleted.  Split transactions", 0), 0u) << body;
  EXPECT_EQ(Column(transfer, "Deleted"), "1");
  EXPECT_EQ(Column(mirror, "Deleted"), "1");
  EXPECT_EQ(Column(split, "Deleted"), "0");
  ExpectBalance(1, 10000 - 1000 - 400 - 300);
  ExpectBalance(2, 5000);
}

// The selection is deleted in one write: when the delete of any row fails,
// no row of it is deleted, and the user is told.
TEST_F(RegisterCommands, DeleteFailingOnAnyRowChangesNothing) {
  const std::string before = Sql("SELECT ID, Deleted FROM Transactions ORDER BY ID;");
  for (const char* failing : {static_cast<const char*>(payment), static_cast<const char*>(mirror)}) {
    SCOPED_TRACE(failing);
    ASSERT_TRUE(main->profile.pStore->Exec(
        (std::string("CREATE TRIGGER fail_delete BEFORE UPDATE OF Deleted ON Transactions WHEN NEW.ID = ") + failing +
         " BEGIN SELECT RAISE(ABORT, 'injected'); END;")
            .c_str()));
    ShowRows();
    Select({Row(payment), Row(transfer)});
    std::string body;
    EXPECT_TRUE(Run([&] { main->OnDelete(); },
                    {Answer("Delete Transactions", "Delete"), Answer("Delete failed", "OK", &body)}));
    EXPECT_EQ(body, "The selected transactions could not be deleted.");
    EXPECT_EQ(Sql("SELECT ID, Deleted FROM Transactions ORDER BY ID;"), before);
    ExpectBalance(1, 10000 - 1000 - 2500 - 400 - 300);
    ExpectBalance(2, 5000 + 2500);
    EXPECT_EQ(main->GetListRowCount(kIdRegister), 5);
    ASSERT_TRUE(main->profile.pStore->Exec("DROP TRIGGER fail_delete"));
  }
  ShowRows();
  Select({Row(payment), Row(transfer)});
  EXPECT_TRUE(Run([&] { main->OnDelete(); }, {Answer("Delete Transactions", "Delete")}));
  for (const char* key : {payment, transfer, mirror}) EXPECT_EQ(Column(key, "Deleted"), "1") << key;
  ExpectBalance(1, 10000 - 400 - 300);
}

TEST_F(RegisterCommands, DeleteInvestmentsAfterConfirmation) {
  char first[kShortTextSize], second[kShortTextSize];
  ShowInvestments(first, second, true);
  Select({0, 2}, kIdInvestmentList);
  EXPECT_TRUE(Run([&] { main->OnDelete(); }, {Answer("Delete Investments", "Cancel")}));
  EXPECT_EQ(Sql(std::string("SELECT Deleted FROM Investments WHERE ID = ") + first + ";"), "0");
  EXPECT_TRUE(Run([&] { main->OnDelete(); }, {Answer("Delete Investments", "Delete")}));
  EXPECT_EQ(Sql(std::string("SELECT Deleted FROM Investments WHERE ID = ") + first + ";"), "1");
  EXPECT_EQ(Sql(std::string("SELECT Deleted FROM Investments WHERE ID = ") + second + ";"), "0");
}

// The same for investments: one failing row keeps every row of the
// selection.
TEST_F(RegisterCommands, DeleteInvestmentsFailingOnAnyRowChangesNothing) {
  char first[kShortTextSize], second[kShortTextSize];
  ShowInvestments(first, second, false);
  ASSERT_TRUE(main->profile.pStore->Exec(
      (std::string("CREATE TRIGGER fail_delete BEFORE UPDATE OF Deleted ON Investments WHEN NEW.ID = ") + second +
       " BEGIN SELECT RAISE(ABORT, 'injected'); END;")
          .c_str()));
  Select({0, 1}, kIdInvestmentList);
  std::string body;
  EXPECT_TRUE(
      Run([&] { main->OnDelete(); }, {Answer("Delete Investments", "Delete"), Answer("Delete failed", "OK", &body)}));
  EXPECT_EQ(body, "The selected investments could not be deleted.");
  EXPECT_EQ(Sql("SELECT group_concat(Deleted) FROM Investments;"), "0,0");
}

TEST_F(RegisterCommands, ScheduledInvestmentsNeedAnInvestmentAccount) {
  std::string body;
  EXPECT_TRUE(
      Run([&] { main->ShowScheduledInvestments(); }, {Answer("Schedule Investment Transactions", "OK", &body)}));
  EXPECT_EQ(body,
            "No investment accounts have been set up. Set up an investment account before scheduling transactions.");
}

}  // namespace
}  // namespace pwtest
