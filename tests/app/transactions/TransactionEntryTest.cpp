// The book's side of the transaction dialog on temporary books: the rows of
// its lists in their order, the account and check numbers, payees and
// categories created by typing (with a write made to fail), and the
// transfer line that stands for a counterpart.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/transactions/LPayees.h"
#include "app/transactions/LTransactionEntry.h"
#include "tests/app/BookFixture.h"

namespace {

// The rows as "key=text;..." with "|" where the second group begins.
std::string Rows(const LKeyedTextRows& list, size_t secondGroup = SIZE_MAX) {
  std::string out;
  for (size_t row = 0; row < list.Size(); ++row) {
    // No bar is written when the first group is empty (secondGroup is 0) or when the second one
    // is, as secondGroup then equals Size() and the loop never reaches it. The default SIZE_MAX
    // stands for a list without groups.
    if (row == secondGroup && row > 0) out += "|";
    out += std::to_string(list.Key(row)) + "=" + list.Text(row) + ";";
  }
  return out;
}

class TransactionEntry : public pwtest::BookFixture {};

TEST_F(TransactionEntry, AccountsLeaveOutInvestmentDeletedAndExcludedOnes) {
  // Type 4 is an investment account. Account 9 has an empty text in Deleted, neither 0 nor 1, and
  // must be left out like the deleted one.
  Query(
      "INSERT INTO Accounts (ID, AcctName, AcctType, Deleted) VALUES (7, 'Brokerage', 4, 0), "
      "(8, 'Closed', 1, 1), (9, 'Blank', 1, ''), (10, 'Wallet', 5, 0)");
  LKeyedTextRows accounts;
  ListEntryAccounts(store(), 0, &accounts);
  EXPECT_EQ(Rows(accounts), "1=Checking Account;2=Savings Account;3=Credit Card;10=Wallet;");
  // The second argument is an account to leave out of the list; 0 above left out none.
  ListEntryAccounts(store(), 2, &accounts);
  EXPECT_EQ(Rows(accounts), "1=Checking Account;3=Credit Card;10=Wallet;");
  EXPECT_EQ(FirstLiveAccount(store()), 1);
  LEntryAccount account;
  // Loading by key is wider than the list: it accepts the investment account and reports its kind,
  // but refuses the deleted account 8.
  ASSERT_TRUE(LoadEntryAccount(store(), 7, &account));
  EXPECT_TRUE(account.bInvestment);
  EXPECT_STREQ(account.szName, "Brokerage");
  EXPECT_FALSE(LoadEntryAccount(store(), 8, &account));
  ASSERT_TRUE(LoadEntryAccount(store(), 3, &account));
  EXPECT_FALSE(account.bAsset);  // a credit card counts its amounts negated
}

TEST_F(TransactionEntry, PayeesByNameWithoutRegardToCase) {
  const std::string b = AddPayee("bakery");
  const std::string a = AddPayee("Apple Store");
  const std::string c = AddPayee("Corner Shop");
  AddPayee("Gone", "", "1");
  AddPayee("Blank", "", "");
  // Equals "bakery" when case is ignored, so the order of insertion decides and this later row
  // comes second.
  const std::string b2 = AddPayee("Bakery");
  LKeyedTextRows payees;
  LPayAccountsTable table(store());
  ASSERT_TRUE(ListPayees(table, kRecordsByName, &payees));
  // Equal names keep table order; the sqlite3 tool gives the same order.
  EXPECT_EQ(Rows(payees), a + "=Apple Store;" + b + "=bakery;" + b2 + "=Bakery;" + c + "=Corner Shop;");
  // The same rule in SQL: NOCASE for the names, rowid for ties. Deleted = '0' drops both the
  // deleted payee and the one with an empty Deleted.
  EXPECT_EQ(Query("SELECT group_concat(ID, ',') FROM (SELECT ID FROM PayAccounts WHERE Deleted = '0' "
                  "ORDER BY PayName COLLATE NOCASE, rowid)"),
            a + "," + b + "," + b2 + "," + c);
}

TEST_F(TransactionEntry, CategoriesOfTheDirectionFirst) {
  const std::string rent = AddCategory("rent", 0, false);
  const std::string car = AddCategory("Car", 0, true);
  const std::string fuel = AddCategory("Fuel", std::stoi(car), false);
  const std::string salary = AddCategory("Salary", 0, false, false);
  const std::string bonus = AddCategory("bonus", 0, false, false);
  AddCategory("Not categorized", 0, false);
  AddCategory("Gone", 0, false, true, "1");
  const std::string blank = AddCategory("Blank type", 0, false);
  // An empty Expense counts as an expense, so this category is listed with Car and rent.
  Query("UPDATE Categories SET Expense = '' WHERE ID = " + blank);
  LKeyedTextRows categories;
  // The result is the row where the other direction begins: 3 here, after the three expense
  // categories, and 2 for a deposit, after the two income ones. Children, deleted categories and
  // "Not categorized" do not appear.
  size_t second = ListCategoryChoices(store(), false, &categories);
  EXPECT_EQ(Rows(categories, second),
            blank + "=Blank type;" + car + "=Car;" + rent + "=rent;|" + bonus + "=bonus;" + salary + "=Salary;");
  second = ListCategoryChoices(store(), true, &categories);
  EXPECT_EQ(Rows(categories, second),
            bonus + "=bonus;" + salary + "=Salary;|" + blank + "=Blank type;" + car + "=Car;" + rent + "=rent;");
  ListSubCategoryChoices(store(), std::stoi(car), &categories);
  EXPECT_EQ(Rows(categories), fuel + "=Fuel;");
  // Top-level categories store Parent 0, so a lookup by parent 0 without a check of its own would
  // list them as sub-categories.
  ListSubCategoryChoices(store(), 0, &categories);
  EXPECT_EQ(categories.Size(), 0u);
  EXPECT_EQ(FindEntryCategory(store(), "Car"), std::stoi(car));
  EXPECT_EQ(FindEntryCategory(store(), "Fuel"), 0);  // a child is no top-level category
  EXPECT_EQ(FindEntrySubCategory(store(), std::stoi(car), "Fuel"), std::stoi(fuel));
}

TEST_F(TransactionEntry, CheckNumbersProposedWithThreeDigitsAtLeast) {
  struct Case {
    const char* stored;
    const char* proposed;
  };
  // The proposal is the stored number plus one, padded with zeros to three digits: 7 gives 008,
  // 1234 gives 1235 at its full width, and an empty counter counts as 0.
  for (const Case& c : {Case{"7", "008"}, Case{"1234", "1235"}, Case{"0", "001"}, Case{"", "001"}}) {
    Query(std::string("UPDATE Accounts SET AcctCurrentCheckNum = '") + c.stored + "' WHERE ID = 1");
    char number[kShortTextSize];
    ProposeCheckNumber(store(), 1, number);
    EXPECT_STREQ(number, c.proposed) << c.stored;
  }
  AddTransaction(1, -100, 3, "2024-03-01", 0, 0, "TransactionNumber = '0123'");
  // Numbers compare by value, so the stored 0123 takes 123, but within its own account. An empty
  // number is free.
  EXPECT_FALSE(IsEntryCheckNumberFree(store(), 1, "123"));
  EXPECT_TRUE(IsEntryCheckNumberFree(store(), 2, "123"));
  EXPECT_TRUE(IsEntryCheckNumberFree(store(), 1, ""));
}

TEST_F(TransactionEntry, PayeesAndCategoriesMadeByTyping) {
  int key = 0;
  EXPECT_EQ(AddEntryPayee(store(), "Corner Shop", &key), kEntryCreated);
  EXPECT_EQ(Query("SELECT PayName, Notes, Deleted FROM PayAccounts WHERE ID = " + std::to_string(key)),
            "Corner Shop||0");
  EXPECT_EQ(FindEntryPayee(store(), "Corner Shop"), key);
  EXPECT_EQ(AddEntryPayee(store(), "Corner Shop", &key), kEntryExists);
  // This name counts as taken although the test adds no such payee.
  EXPECT_EQ(AddEntryPayee(store(), "Unassigned", &key), kEntryExists);

  int car = 0, fuel = 0;
  EXPECT_EQ(AddEntryCategory(store(), "Car", 0, true, &car), kEntryCreated);
  EXPECT_EQ(AddEntryCategory(store(), "Fuel", car, true, &fuel), kEntryCreated);
  // A top-level category is created as a header and a child is not; Expense follows the direction
  // that was passed in.
  EXPECT_EQ(Query("SELECT PayCategory, Parent, Header, Expense, DefaultTaxDeductible FROM Categories ORDER BY ID"),
            "Car|0|1|1|0\nFuel|" + std::to_string(car) + "|0|1|0");
  int salary = 0;
  EXPECT_EQ(AddEntryCategory(store(), "Salary", 0, false, &salary), kEntryCreated);
  EXPECT_EQ(Query("SELECT Expense FROM Categories WHERE ID = " + std::to_string(salary)), "0");
  // A child that exists already still makes its parent a header.
  Query("UPDATE Categories SET Header = 0 WHERE ID = " + std::to_string(car));
  EXPECT_EQ(AddEntryCategory(store(), "Fuel", car, true, &fuel), kEntryExists);
  EXPECT_EQ(Query("SELECT Header FROM Categories WHERE ID = " + std::to_string(car)), "1");

  // A write that fails changes nothing and says so.
  Query(
      "CREATE TRIGGER NoPayee BEFORE INSERT ON PayAccounts BEGIN SELECT RAISE(ABORT, 'injected'); END;"
      "CREATE TRIGGER NoCategory BEFORE INSERT ON Categories BEGIN SELECT RAISE(ABORT, 'injected'); END");
  const std::string before = Query(".dump");
  EXPECT_EQ(AddEntryPayee(store(), "Bakery", &key), kEntryNotWritten);
  // key still held Corner Shop's key; a failed add sets it to 0 so the caller cannot use the
  // earlier payee.
  EXPECT_EQ(key, 0);
  EXPECT_EQ(Query(".dump"), before);
  // Cleared again so that adding a child has to set the header before its insert fails; otherwise
  // the comparison below would prove nothing about the parent.
  Query("UPDATE Categories SET Header = 0 WHERE ID = " + std::to_string(car));
  const std::string noHeader = Query(".dump");
  EXPECT_EQ(AddEntryCategory(store(), "Tolls", car, true, &key), kEntryNotWritten);
  EXPECT_EQ(Query(".dump"), noHeader);  // the header change went back too
}

TEST_F(TransactionEntry, CounterpartOpensAsItsTransferLine) {
  const std::string line = AddTransaction(1, -5000, 5, "2024-03-01");
  const std::string other = AddTransaction(2, 5000, 0, "2024-03-01");
  // Each row points at the other. The line of type 5 is the one to open, and the deposit in
  // account 2 is its counterpart.
  Query("UPDATE Transactions SET ReferencedAccount = 2, ReferencedID = " + other + " WHERE ID = " + line + ";" +
        "UPDATE Transactions SET ReferencedAccount = 1, ReferencedID = " + line + " WHERE ID = " + other);
  const std::string plain = AddTransaction(1, -100, 4, "2024-03-02");
  struct Case {
    std::string key, opened;
  };
  // Only the counterpart is redirected. The line itself, a plain purchase, key 0 and an empty key
  // come back unchanged.
  for (const Case& c : {Case{other, line}, Case{line, line}, Case{plain, plain}, Case{"0", "0"}, Case{"", ""}}) {
    char key[kShortTextSize];
    GetTransferLineKey(store(), c.key.c_str(), key);
    EXPECT_EQ(key, c.opened) << c.key;
  }
  // A counterpart whose line is gone opens as itself.
  Query("UPDATE Transactions SET Deleted = 1 WHERE ID = " + line);
  char key[kShortTextSize];
  // The deposit still refers to the deleted line, so the lookup must test that the line is live
  // and not just follow the reference.
  GetTransferLineKey(store(), other.c_str(), key);
  EXPECT_EQ(key, other);
}

TEST_F(TransactionEntry, SplitStateAndPayeeText) {
  const std::string payee = AddPayee("Old Name", "", "1");
  const std::string key = AddTransaction(1, -100, 4, "2024-03-01", 0, std::stoi(payee), "SplitTransaction = 1");
  EXPECT_TRUE(IsTransactionSplit(store(), key.c_str()));
  EXPECT_FALSE(IsTransactionSplit(store(), "999"));
  EXPECT_FALSE(IsTransactionSplit(store(), ""));
  char text[kShortTextSize];
  GetEntryPayeeText(store(), key.c_str(), text);
  EXPECT_STREQ(text, "Old Name");  // a payee that is no longer live keeps its name
  EXPECT_TRUE(DeleteEntry(store(), key.c_str()));
  EXPECT_EQ(Query("SELECT Deleted FROM Transactions WHERE ID = " + key), "1");
  // Deleting marks the row and keeps it, so a second call finds no live transaction and reports
  // failure.
  EXPECT_FALSE(DeleteEntry(store(), key.c_str()));
}

}  // namespace
