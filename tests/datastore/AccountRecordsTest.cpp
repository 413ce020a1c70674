// Adding, changing and deleting accounts: the row and its protected
// credentials written together, monthly balances rebuilt when the starting
// balance changes, the deletion's cascade (transactions, transfers,
// schedules, budgets, credentials) in one write transaction that keeps
// transfers reconciled in another account, and discarding institutions.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "testsupport/BookGenerator.h"
#include "tests/datastore/DataStoreTestUtil.h"

namespace {

using pwtest::Sql;

// Tests write through the table classes on one open store, then read the file back by path with
// SQL, so a check sees what reached the file and not what a table object remembers. Each test gets
// a new data file, so keys and leftovers don't carry over. The same SQL route sets up states
// directly, such as reconciled rows or a refusing trigger. Add and Insert return the new row's key
// as text, ready for the table calls and for pasting into SQL. The last test works without the
// fixture because it must change the file before a store opens it.
class AccountRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    path = pwtest::NewDataFile();
    store = pwtest::OpenStore(path);
  }
  // Used for writing as well as reading. In the result, columns are joined by a bar and rows by a
  // newline, and an empty text leaves nothing between its bars.
  std::string Q(const std::string& sql) { return Sql(path, sql); }

  // A transaction of the account (a transfer when `to` is set); its key.
  std::string Add(int account, long long amount, const char* date, int to = 0) {
    LTransactionsTable transactions(store.get());
    char key[kShortTextSize];
    // EXPECT and not ASSERT: a fatal assertion returns without a value, so it can't stand in a
    // function that returns a string.
    EXPECT_TRUE(transactions.InsertTransaction(
        key, {.nAccount = account, .nAmount = amount, .nTransferAccount = to, .szDate = date}));
    return key;
  }
  // Starting and current balance are both set to `start`, since the account has no transactions
  // yet. The number, user id and password are fixed texts that the tests later search for or read
  // back.
  std::string Insert(const char* name, long long start) {
    LAccountsTable accounts(store.get());
    char key[kShortTextSize];
    EXPECT_TRUE(accounts.InsertAccount(key, {.szName = name,
                                             .szDescription = "Joint account",
                                             .nStartingBalance = start,
                                             .nCurrentBalance = start,
                                             .szInstitution = "7",
                                             .szAccountNumber = "9876543210",
                                             .szNotes = "notes",
                                             .nType = 1,
                                             .szUserId = "jdoe",
                                             .szPassword = "s3cret",
                                             .nCheckNumber = 101,
                                             .szRoutingNumber = "021000021",
                                             .szLastImport = "2024-05-01",
                                             .nOnlineAccess = 1}));
    return key;
  }

  std::string path;
  // Owns the store. Table objects get only the raw pointer, so they must not outlive it; here they
  // are locals of the helpers and test bodies, gone before the fixture is.
  std::unique_ptr<LDataStore> store;
};

TEST_F(AccountRecords, InsertWritesTheRowAndProtectedCredentials) {
  const std::string key = Insert("Brokerage", 12345);
  EXPECT_EQ(Q("SELECT AcctName, AcctType, AcctStartingBal, AcctCurrentBal, AcctCurrentCheckNum, "
              "LastRetrieved, EnableOnlineAccess, Deleted FROM Accounts WHERE ID = " +
              key),
            "Brokerage|1|12345|12345|101|2024-05-01|1|0");
  // Texts stored protected, the credentials nowhere in the clear.
  EXPECT_EQ(Q("SELECT substr(AcctDescription, 1, 1) FROM Accounts WHERE ID = " + key), ".");
  // The wildcards on both sides find the plain text anywhere within a value. A count of 0 would
  // also come from credentials that were never written, which is why they are loaded back below.
  EXPECT_EQ(Q("SELECT COUNT(*) FROM Variables WHERE Value LIKE '%9876543210%' OR Value LIKE "
              "'%s3cret%' OR Value LIKE '%jdoe%'"),
            "0");
  EXPECT_EQ(Q("SELECT COUNT(*) FROM Accounts WHERE AcctNumber LIKE '%9876543210%'"), "0");
  LAccountsTable accounts(store.get());
  // The buffers are filled in the order institution, routing number, account number, user id,
  // password, which is not the order of the fields in Insert.
  char v[5][kShortTextSize];
  ASSERT_TRUE(accounts.LoadOnlineCredentials(key.c_str(), v[0], v[1], v[2], v[3], v[4], ""));
  EXPECT_STREQ(v[0], "7");
  EXPECT_STREQ(v[1], "021000021");
  EXPECT_STREQ(v[2], "9876543210");
  EXPECT_STREQ(v[3], "jdoe");
  EXPECT_STREQ(v[4], "s3cret");
  char number[kShortTextSize];
  accounts.GetOnlineAccountNumber(key.c_str(), number);
  EXPECT_STREQ(number, "9876543210");
}

TEST_F(AccountRecords, UpdateRebuildsMonthlyBalancesAndRefusesADeletedAccount) {
  const std::string key = Insert("Checking 2", 1000);
  const int id = std::stoi(key);
  // With the starting balance of 1000, March ends at 1000 - 300 = 700 and April at 700 + 500 =
  // 1200.
  Add(id, -300, "2024-03-10");
  Add(id, 500, "2024-04-02");
  LMonthlyBalancesTable balances(store.get());
  // Rebuilding starts at the date of the earliest transaction, so that both months are covered
  // before the April row is read.
  ASSERT_TRUE(balances.Rebuild(id, "2024-03-10"));
  int64_t before = 0, after = 0, reconciled = 0;
  ASSERT_TRUE(balances.GetRow(id, 2024, 4, &before, &reconciled));
  EXPECT_EQ(before, 1200);

  LAccountsTable accounts(store.get());
  // Only the starting balance moves the month rows here: 2500 - 300 + 500 = 2700 for April, which
  // is also the current balance the caller passes in.
  ASSERT_TRUE(accounts.UpdateAccount(key.c_str(), {.szName = "Household",
                                                   .nStartingBalance = 2500,
                                                   .nCurrentBalance = 2700,
                                                   .szInstitution = "0",
                                                   .nType = 2,
                                                   .szLastImport = "2024-05-01",
                                                   .nOnlineAccess = 2}));
  // No Rebuild is called after the update, so a changed April row can only come from UpdateAccount
  // itself.
  ASSERT_TRUE(balances.GetRow(id, 2024, 4, &after, &reconciled));
  EXPECT_EQ(after, 2700);
  EXPECT_EQ(Q("SELECT AcctName, AcctType, AcctStartingBal, EnableOnlineAccess FROM Accounts "
              "WHERE ID = " +
              key),
            "Household|2|2500|2");
  // The update passed no account number, and the one stored by Insert is not kept: it reads back
  // empty.
  char number[kShortTextSize];
  accounts.GetOnlineAccountNumber(key.c_str(), number);
  EXPECT_STREQ(number, "");

  // The flag is set by SQL and not with DeleteAccount, so the rest of the row stays as it was and
  // the name can show whether the refused update wrote anything.
  Q("UPDATE Accounts SET Deleted = 1 WHERE ID = " + key);
  EXPECT_FALSE(accounts.UpdateAccount(key.c_str(), {.szName = "Again",
                                                    .nStartingBalance = 1,
                                                    .nCurrentBalance = 1,
                                                    .szInstitution = "0",
                                                    .nType = 2,
                                                    .szLastImport = "2024-05-01",
                                                    .nOnlineAccess = 2}));
  EXPECT_EQ(Q("SELECT AcctName FROM Accounts WHERE ID = " + key), "Household");
}

TEST_F(AccountRecords, DeleteCascadesAndKeepsTransfersReconciledElsewhere) {
  const std::string key = Insert("Old card", 0);
  const int id = std::stoi(key);
  const std::string plain = Add(id, -40, "2024-02-01");
  const std::string ownReconciled = Add(id, -50, "2024-02-02");
  Q("UPDATE Transactions SET Reconciled = 1 WHERE ID = " + ownReconciled);
  // Account 2 receives the other side of both transfers, as a row of its own. The two rows of a
  // transfer name each other in ReferencedID.
  const std::string transfer = Add(id, -60, "2024-02-03", 2);
  const std::string keptTransfer = Add(id, -70, "2024-02-04", 2);
  const std::string keptMirror = Q("SELECT ReferencedID FROM Transactions WHERE ID = " + keptTransfer);
  // Only the side in account 2 is marked; the row in the account to be deleted stays unreconciled.
  // What keeps this transfer is therefore the state of its counterpart.
  Q("UPDATE Transactions SET Reconciled = 1 WHERE ID = " + keptMirror);
  // The explicit IDs let the checks name these rows. Budget row 902 belongs to account 2 and must
  // survive the deletion.
  Q("INSERT INTO ScheduledTransactions (ID, Account, Deleted) VALUES (900, " + key +
    ", 0);"
    "INSERT INTO BudgetAccounts (ID, BudgetID, AccountID) VALUES (901, 5, " +
    key +
    "), "
    "(902, 5, 2)");

  LAccountsTable accounts(store.get());
  // The count is 1, for the marked side in account 2. The account's own reconciled row is no
  // transfer and the other transfer's counterpart is unreconciled, so neither counts. It is asked
  // before the deletion, while the account is still live.
  EXPECT_EQ(accounts.CountReconciledTransferCounterparts(key.c_str()), 1);
  ASSERT_TRUE(accounts.DeleteAccount(key.c_str()));

  EXPECT_EQ(Q("SELECT Deleted, AcctStartingBal, AcctCurrentBal, AcctDescription, AcctNotes FROM "
              "Accounts WHERE ID = " +
              key),
            "1|0|0||");
  // The plain transaction and the unreconciled transfer with its mirror go;
  // the account's reconciled row and the transfer reconciled in the other
  // account stay, both sides.
  EXPECT_EQ(Q("SELECT ID, Deleted FROM Transactions WHERE Account = " + key + " ORDER BY ID"),
            plain + "|1\n" + ownReconciled + "|0\n" + transfer + "|1\n" + keptTransfer + "|0");
  EXPECT_EQ(Q("SELECT Deleted, Reconciled FROM Transactions WHERE ID = " + keptMirror), "0|1");
  // The counterpart is found from its own reference back to the transfer, so this checks the row
  // in account 2.
  EXPECT_EQ(Q("SELECT Deleted FROM Transactions WHERE ReferencedID = " + transfer), "1");
  EXPECT_EQ(Q("SELECT Deleted FROM ScheduledTransactions WHERE ID = 900"), "1");
  // Budget rows are removed outright, whereas accounts, transactions and schedules keep their rows
  // with Deleted set.
  EXPECT_EQ(Q("SELECT group_concat(ID) FROM BudgetAccounts"), "902");
  // The keys of the credential rows begin with SSAC and end with the account's key, so the pattern
  // covers them whatever stands between.
  EXPECT_EQ(Q("SELECT COUNT(*) FROM Variables WHERE ID LIKE 'SSAC%" + key + "'"), "0");
  // A second delete finds no live account.
  EXPECT_FALSE(accounts.DeleteAccount(key.c_str()));
}

// What deleting accounts leaves of the book and its month rows, read
// with the sqlite3 tool: every row of the tables the delete touches (the
// month rows without their keys, which are handed out in the order rows
// are first written).
std::string BookAfterDelete(const std::string& path) {
  // Each line begins with a tag for its table, so a difference between two books shows where it
  // lies. The fixed sort orders make the texts comparable as plain strings.
  return Sql(path,
             "SELECT 'T', ID, Account, Deleted, Reconciled FROM Transactions ORDER BY ID;"
             "SELECT 'S', ID, Deleted FROM SplitTransactions ORDER BY ID;"
             "SELECT 'M', Account, TimeStamp, Balance, BalanceReconciled FROM MonthlyBalances "
             "ORDER BY Account, TimeStamp, Balance;"
             "SELECT 'A', ID, Deleted, AcctCurrentBal, AcctStartingBal, LastReconciled FROM Accounts ORDER BY ID;"
             "SELECT 'ST', ID, Deleted FROM ScheduledTransactions ORDER BY ID;"
             "SELECT 'I', ID, Deleted FROM Investments ORDER BY ID;"
             "SELECT 'SI', ID, Deleted FROM ScheduledInvestments ORDER BY ID;"
             "SELECT 'B', ID FROM BudgetAccounts ORDER BY ID;");
}

// Several accounts of a generated book (transfers, splits, voids,
// reconciled rows, a liability) deleted in one go leave the book that
// deleting each of their transactions alone with DeleteTransaction leaves,
// month rows and current balances included; their investment lines and
// investment schedules go with them, and the other accounts' stay.
TEST_F(AccountRecords, DeletingAccountsLeavesWhatDeletingEachTransactionLeaves) {
  const std::string otherPath = pwtest::NewDataFile("other.vdb");
  std::unique_ptr<LDataStore> other = pwtest::OpenStore(otherPath);
  pwtest::BookOptions options;
  options.transactions = 1200;
  options.accounts = 8;
  options.years = 3;
  options.firstYear = 2021;
  options.seed = 7;
  std::vector<std::string> gone;
  // Both stores get the same options, seed included, and the same extra rows. `gone` is filled
  // again on each pass, and the comparison after the loop would expose books that differ.
  for (LDataStore* s : {store.get(), other.get()}) {
    const pwtest::Book book = pwtest::GenerateBook(s, options);
    ASSERT_EQ(book.accounts.size(), 8u);
    // A checking account, a card (a liability) and a loan; the last is
    // reconciled up to an unreconciled balancing entry.
    gone = {std::to_string(book.accounts[0]), std::to_string(book.accounts[2]), std::to_string(book.accounts[5])};
    // The kept account gets an investment, an investment schedule, a schedule and a budget row
    // like those of the deleted ones, to show that the deletion picks by account.
    const std::string kept = std::to_string(book.accounts[1]);
    // The added rows have IDs above 90000, so the checks at the end can select them apart from the
    // generated ones.
    ASSERT_TRUE(s->Exec(("INSERT INTO Transactions (ID, Account, Amount, PayAccount, ReferencedAccount, "
                         "ReferencedID, Note, Category, TransactionDate, Cleared, Deleted, Void, Reconciled, "
                         "SplitTransaction) VALUES (90001, " +
                         gone[2] + ", 1234, 0, 0, 0, '" + kBalancingEntryNote +
                         "', 0, '2022-06-30', 1, 0, 0, 0, 0);"
                         "UPDATE Accounts SET LastReconciled = '2022-06-30' WHERE ID = " +
                         gone[2] +
                         ";"
                         "INSERT INTO Investments (ID, Account, Amount, TransactionDate, InvestmentType, Security, "
                         "NumberOfShares, PricePaid, Commission, TotalCost, Deleted) VALUES "
                         "(90011, " +
                         gone[0] +
                         ", 0, '2022-01-03', 0, 1, 10, 500, 0, 5000, 0), "
                         "(90012, " +
                         gone[0] +
                         ", 0, '2022-02-03', 2, 1, 0, 0, 0, 70, 0), "
                         "(90013, " +
                         kept +
                         ", 0, '2022-02-04', 0, 1, 5, 500, 0, 2500, 0);"
                         "INSERT INTO ScheduledInvestments (ID, Account, ActionType, SecurityAccount, Deleted) VALUES "
                         "(90021, " +
                         gone[0] + ", 0, 1, 0), (90022, " + kept +
                         ", 0, 1, 0);"
                         "INSERT INTO ScheduledTransactions (ID, Account, Amount, Deleted) VALUES "
                         "(90031, " +
                         gone[1] + ", -500, 0), (90032, " + kept +
                         ", -500, 0);"
                         "INSERT INTO BudgetAccounts (ID, BudgetID, AccountID) VALUES (90041, 1, " +
                         gone[1] + "), (90042, 1, " + kept + ");")
                            .c_str()));
    // The rows above were inserted by SQL, past the code that maintains balances. Month rows and
    // current balances are recomputed so that both deletions start from consistent figures.
    ASSERT_TRUE(RebuildAllMonthlyBalances(s));
    ASSERT_TRUE(LAccountsTable(s).UpdateAllCurrentBalances());
  }
  // Without equal books at the start, equal books after the deletions would prove nothing.
  ASSERT_EQ(BookAfterDelete(path), BookAfterDelete(otherPath));

  // The way of one transaction at a time: the rows the delete takes, each
  // with DeleteTransaction (its split lines, its other side and the
  // balances of both accounts), then the accounts, which have none left.
  const std::string list = gone[0] + ", " + gone[1] + ", " + gone[2];
  // The list leaves out deleted and reconciled rows, and transfers whose live counterpart in
  // another account is reconciled, because the account deletion keeps those. It is read in full
  // before the first deletion, so it can name rows that are gone by their turn.
  std::istringstream rows(
      Sql(otherPath, "SELECT t.ID FROM Transactions t WHERE t.Account IN (" + list +
                         ") AND t.Deleted = 0 AND t.Reconciled = 0 AND NOT EXISTS (SELECT 1 FROM "
                         "Transactions m WHERE m.ID = t.ReferencedID AND t.ReferencedAccount <> 0 AND "
                         "m.Account <> t.Account AND m.Deleted = 0 AND m.Reconciled <> 0) ORDER BY t.ID"));
  LTransactionsTable transactions(other.get());
  int deleted = 0;
  for (std::string key; std::getline(rows, key);) {
    LTransaction row;
    // A transfer between two of the deleted accounts is listed twice, once for each side. Deleting
    // the first takes both, so the second is passed over and not counted.
    if (!transactions.GetLiveRecord(row, key.c_str())) continue;  // went as the other side of a transfer
    row.Reset();
    ASSERT_TRUE(transactions.DeleteTransaction(key.c_str())) << key;
    ++deleted;
  }
  // Guards against an empty or very short list, with which the comparison would hardly test the
  // deletion of transactions.
  EXPECT_GT(deleted, 300);
  ASSERT_TRUE(LAccountsTable(other.get()).DeleteAccounts(gone, {}));

  ASSERT_TRUE(LAccountsTable(store.get()).DeleteAccounts(gone, {}));
  const std::string after = BookAfterDelete(path);
  EXPECT_EQ(after, BookAfterDelete(otherPath));
  // Restricted to rows without a referenced account, since an unreconciled transfer may rightly
  // stay live when its other side is reconciled elsewhere.
  EXPECT_EQ(Q("SELECT COUNT(*) FROM Transactions WHERE Deleted = 0 AND Reconciled = 0 AND Account IN (" + list +
              ") AND ReferencedAccount = 0"),
            "0");
  EXPECT_EQ(Q("SELECT ID, Deleted FROM Investments WHERE ID > 90000 ORDER BY ID"), "90011|1\n90012|1\n90013|0");
  EXPECT_EQ(Q("SELECT ID, Deleted FROM ScheduledInvestments WHERE ID > 90000 ORDER BY ID"), "90021|1\n90022|0");
  EXPECT_EQ(Q("SELECT ID, Deleted FROM ScheduledTransactions WHERE ID > 90000 ORDER BY ID"), "90031|1\n90032|0");
  EXPECT_EQ(Q("SELECT ID FROM BudgetAccounts WHERE ID > 90000"), "90042");
  // The account had '2022-06-30' here before, and its deletion sets the value back to 0.
  EXPECT_EQ(Q("SELECT LastReconciled FROM Accounts WHERE ID = " + gone[2]), "0");
  // The accounts kept have the balances of their live rows.
  EXPECT_EQ(
      Q("SELECT COUNT(*) FROM Accounts a WHERE a.Deleted = 0 AND a.ID > 3 AND a.AcctCurrentBal <> "
        "a.AcctStartingBal + (CASE WHEN a.AcctType IN (3, 6) THEN -1 ELSE 1 END) * (SELECT IFNULL(SUM(Amount), 0) "
        "FROM Transactions WHERE Account = a.ID AND Deleted = 0 AND IFNULL(Void, 0) = 0)"),
      "0");
}

TEST_F(AccountRecords, DeleteThatFailsChangesNothing) {
  const std::string key = Insert("Savings 2", 0);
  const std::string row = Add(std::stoi(key), -40, "2024-02-01");
  // The budget row is needed as well as the trigger: SQLite fires it for each row deleted, so with
  // no row to delete nothing would be refused.
  Q("INSERT INTO BudgetAccounts (ID, BudgetID, AccountID) VALUES (901, 5, " + key +
    ");"
    "CREATE TRIGGER refuse BEFORE DELETE ON BudgetAccounts BEGIN SELECT RAISE(ABORT, 'no'); END");
  LAccountsTable accounts(store.get());
  EXPECT_FALSE(accounts.DeleteAccount(key.c_str()));
  EXPECT_EQ(Q("SELECT Deleted, AcctName FROM Accounts WHERE ID = " + key), "0|Savings 2");
  // Whether the transactions are handled before or after the budget rows, the failure must leave
  // them live; a partial cascade would show here or in the account row.
  EXPECT_EQ(Q("SELECT Deleted FROM Transactions WHERE ID = " + row), "0");
  char number[kShortTextSize];
  // The credentials belong to the same unit of work, so the number must still be readable after
  // the failed deletion.
  accounts.GetOnlineAccountNumber(key.c_str(), number);
  EXPECT_STREQ(number, "9876543210");
}

TEST_F(AccountRecords, ResetOnlineAccessAndDiscardingInstitutions) {
  const std::string key = Insert("Online", 0);
  LFinancialInstitutionsTable institutions(store.get());
  char fi[kShortTextSize];
  ASSERT_TRUE(institutions.AddInstitution(fi, "First Bank", "1", "FB", "https://fb.example/ofx", "", 443, false, 102));
  EXPECT_NE(Q("SELECT Value FROM Variables WHERE ID = 'HSFIUL'"), "");
  // Discarding flags the institution's row as deleted but removes the HSFIUL row from Variables
  // altogether.
  ASSERT_TRUE(institutions.DiscardAll());
  EXPECT_EQ(Q("SELECT Deleted FROM FinancialInstitutions"), "1");
  EXPECT_EQ(Q("SELECT COUNT(*) FROM Variables WHERE ID = 'HSFIUL'"), "0");

  LAccountsTable accounts(store.get());
  // Insert stored the value 1 for online access; the reset turns it into 2 and removes the
  // account's credential rows, while the account itself remains.
  ASSERT_TRUE(accounts.ResetOnlineAccess(key.c_str()));
  EXPECT_EQ(Q("SELECT EnableOnlineAccess FROM Accounts WHERE ID = " + key), "2");
  EXPECT_EQ(Q("SELECT COUNT(*) FROM Variables WHERE ID LIKE 'SSAC%" + key + "'"), "0");
}

// A new book straight from the template is not in use; each thing a user
// adds or changes is enough to make it so.
TEST(BookInUse, AnythingTheUserAddedOrChangedCounts) {
  // The empty string stands for the untouched template and is the one case expected to be not in
  // use. A transaction already marked deleted still counts, as do an account beyond the template's
  // three and a template account with a changed ID or Deleted value.
  const char* const changes[] = {
      "",
      "INSERT INTO Transactions (ID, Account, Amount, Deleted) VALUES (1, 1, 100, 1)",
      "INSERT INTO Investments (ID, Account, Deleted) VALUES (1, 1, 0)",
      "INSERT INTO ScheduledTransactions (ID, Account, Deleted) VALUES (1, 1, 0)",
      "INSERT INTO ScheduledInvestments (ID, Account, Deleted) VALUES (1, 1, 0)",
      "INSERT INTO PayAccounts (ID, PayName, Deleted) VALUES (1, 'Grocer', 0)",
      "INSERT INTO Budgets (ID, BudgetName, Deleted) VALUES (1, 'Home', 0)",
      "INSERT INTO Accounts (ID, AcctName, AcctStartingBal, Deleted) VALUES (4, 'Mine', 0, 0)",
      "UPDATE Accounts SET AcctStartingBal = 2500 WHERE ID = 2",
      "UPDATE Accounts SET Deleted = 1 WHERE ID = 3",
      "UPDATE Accounts SET Deleted = '' WHERE ID = 3",
      "UPDATE Accounts SET ID = 7 WHERE ID = 1",
  };
  for (const char* change : changes) {
    SCOPED_TRACE(change);
    const std::string path = pwtest::NewDataFile();
    // The change goes in before the store is opened, on a new file for each round, so no change
    // can hide behind an earlier one.
    if (*change) Sql(path, change);
    // Renaming or describing the template's accounts alone is no use yet.
    Sql(path, "UPDATE Accounts SET AcctName = 'Everyday' WHERE ID = 1");
    auto store = pwtest::OpenStore(path);
    // The rename above runs in each round, so the empty case would fail if a new name alone
    // counted. After the change of ID 1 to 7 it matches no row, and the moved ID alone must be
    // noticed.
    EXPECT_EQ(LAccountsTable(store.get()).IsBookInUse(), *change != '\0');
  }
  // A book that cannot be read counts as in use: nothing is set up over it.
  const std::string broken = pwtest::NewDataFile();
  // A missing table makes a question about budgets fail, and the failure has to give the answer
  // true, not "nothing found".
  Sql(broken, "DROP TABLE Budgets");
  auto store = pwtest::OpenStore(broken);
  EXPECT_TRUE(LAccountsTable(store.get()).IsBookInUse());
}

}  // namespace
