// The book the report tests share, written through the data store: splits
// with a deleted line, transfers, void and deleted rows, a deleted account,
// payee and category, budgets and investments (the fixture Reports); the
// periods the tests run over (month and year edges, everything, an empty
// one) and helpers that read a report's rows and the sqlite3 tool's output.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/reports/LReport.h"
#include "app/reports/LReportContributions.h"
#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"
#include "tests/datastore/DataStoreTestUtil.h"

namespace pwtest::reports {

using pwtest::Sql;

inline constexpr int kChecking = 1;    // asset account of the template
inline constexpr int kCreditCard = 3;  // liability account of the template

// Both dates are yyyy-mm-dd and belong to the period. Fill puts them into SQL as text, where
// BETWEEN compares them in date order because the parts have fixed widths; MakePeriod parses the
// same texts for the reports.
struct Period {
  const char* from;
  const char* to;
};
// Month and year edges, everything, and a period without transactions.
inline constexpr Period kPeriods[] = {{"2024-01-01", "2024-01-31"}, {"2024-02-01", "2024-12-31"},
                                      {"2024-01-01", "2024-12-31"}, {"2023-12-31", "2024-01-01"},
                                      {"2000-01-01", "2030-12-31"}, {"2030-01-01", "2030-12-31"}};

// The end is set to 23:59:59 so that the last day counts in full, as it does in the SQL that Fill
// makes. %d reads "08" as decimal 8.
inline LReportPeriod MakePeriod(const Period& p) {
  LReportPeriod period;
  int y = 0, m = 0, d = 0;
  std::sscanf(p.from, "%d-%d-%d", &y, &m, &d);
  MakeTime(&period.tStart, y, m, d, 0, 0, 0);
  std::sscanf(p.to, "%d-%d-%d", &y, &m, &d);
  MakeTime(&period.tEnd, y, m, d, 23, 59, 59);
  return period;
}

// The rows as "indent|kind|cell|cell...", one text per row.
inline std::vector<std::string> RowTexts(const LReport& report) {
  // Cells are joined by bars with empty ones kept, so a row with the cells "Zed", "" and "$90.00"
  // at indent 5 reads "5|0|Zed||$90.00", and trailing bars show empty last cells. A row without
  // cells is just its indent and kind.
  std::vector<std::string> out;
  for (const LReportRow* row = report.lstRows.pHead; row; row = row->pNext) {
    std::string text = std::to_string(row->nIndent) + "|" + std::to_string(row->nKind);
    for (const LReportCell* cell = row->lstCells.pHead; cell; cell = cell->pNext)
      text += "|" + std::string(cell->text.c_str());
    out.push_back(text);
  }
  return out;
}

// The lines of the sqlite3 tool's output, cut at '|' into at most `most`
// cells (the last keeps the rest: category names hold " | ").
inline std::vector<std::vector<std::string>> SplitLines(const std::string& text, size_t most = 99) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> cells;
    size_t start = 0;
    // The limit is tested before the search, leaving room for the last cell. With most = 2, "7|Car
    // | Repairs" is cut once, into "7" and "Car | Repairs".
    for (size_t bar; cells.size() + 1 < most && (bar = line.find('|', start)) != std::string::npos; start = bar + 1)
      cells.push_back(line.substr(start, bar - start));
    // What follows the last cut is added even when empty, so "a|" gives two cells and a blank line
    // gives one empty cell. Empty text gives no rows at all.
    cells.push_back(line.substr(start));
    rows.push_back(cells);
  }
  return rows;
}

// The text is taken by value, so a shared constant such as kContributions can be filled again for
// another period. The quotes round the markers belong to the SQL. Each loop runs until its marker
// is gone, so a date must not contain the marker itself.
inline std::string Fill(std::string sql, const Period& p) {
  for (size_t at; (at = sql.find("@from")) != std::string::npos;) sql.replace(at, 5, p.from);
  for (size_t at; (at = sql.find("@to")) != std::string::npos;) sql.replace(at, 3, p.to);
  return sql;
}

// The contributions of the period, computed apart from the reports: live,
// not void, split transactions by their live lines; with the account's
// asset flag.
inline constexpr const char* kContributions =
    "WITH counted AS (SELECT * FROM Transactions WHERE Deleted = 0 AND IFNULL(Void, 0) = 0 AND "
    "TransactionDate BETWEEN '@from' AND '@to'), "
    "contrib AS (SELECT ID, Account, Category, TransactionType, Amount, ReferencedAccount "
    "FROM counted WHERE IFNULL(SplitTransaction, 0) = 0 UNION ALL SELECT c.ID, c.Account, s.Category, "
    "c.TransactionType, s.Amount, c.ReferencedAccount FROM counted c, SplitTransactions s WHERE "
    "s.TransactionID = c.ID AND c.SplitTransaction = 1 AND s.Deleted = 0), "
    "k AS (SELECT contrib.*, y.Asset AS asset, a.Deleted AS accountDeleted FROM contrib "
    "JOIN Accounts a ON a.ID = contrib.Account JOIN AccountTypes y ON y.ID = a.AcctType) ";

// SetUp makes a new data file and writes the whole book into it for each test, so a test may
// change rows freely. Tests reach the book in two ways: the reports through profile, and the
// sqlite3 tool through path.
class Reports : public ::testing::Test {
 protected:
  void SetUp() override {
    path = pwtest::NewDataFile();
    // This runs on the file before the store is opened on it.
    pwtest::RemoveTemplateCategories(path);  // the book's own categories only
    // release() keeps the store open past this statement; profile.pStore is the pointer that the
    // helpers and the reports use from here on.
    profile.pStore = pwtest::OpenStore(path).release();
    // The money format is set here, not taken from the machine's locale, because tests compare
    // whole texts: with these settings 115000 reads "$1,150.00".
    CopyStringBounded(profile.szCurrencySymbol, "$", kShortTextSize);
    CopyStringBounded(profile.szDecimalSymbol, ".", kShortTextSize);
    CopyStringBounded(profile.szThousandsSymbol, ",", kShortTextSize);
    profile.nCurrencyDigits = 2;
    profile.nCurrencyOrder = kCurrencySymbolBefore;
    WriteBook();
  }

  LDataStore* store() { return profile.pStore; }

  int Category(const char* name, const char* child = nullptr) {
    LCategoriesTable categories(store());
    return categories.FindId(name, child);
  }
  // The query does not look at Deleted, so WriteBook can also look up the payee "Former" with it.
  int Payee(const char* name) {
    return static_cast<int>(
        QueryFirstInt64(store(), StringPrintf("SELECT ID FROM PayAccounts WHERE PayName = '%Q'", name).c_str(), 0));
  }
  // Amounts are in cents, negative for money going out; 0 stands for no payee, no transfer account
  // or no category. The result is the new row's key, which SetColumn and AddLine take. The check
  // is EXPECT_TRUE because gtest's ASSERT macros work only in functions returning void.
  std::string Add(int account, int64_t amount, int payee, int transfer, int category, const char* date, int type,
                  bool split = false) {
    LTransactionsTable transactions(store());
    char key[kShortTextSize];
    EXPECT_TRUE(transactions.InsertTransaction(key, {.nAccount = account,
                                                     .nAmount = amount,
                                                     .nPayee = payee,
                                                     .nTransferAccount = transfer,
                                                     .nCategory = category,
                                                     .szDate = date,
                                                     .nType = type,
                                                     .bSplit = split}));
    return key;
  }
  // The line is not checked against its transaction's amount, so the caller must make the live
  // lines add up. A failing ASSERT leaves just this helper; the calling test goes on.
  void AddLine(const std::string& transaction, int64_t amount, int category, bool deleted) {
    LSplitTransactionsTable splits(store());
    LTransaction line;
    splits.table.NewRecord(line);
    line.SetString("TransactionID", transaction.c_str());
    line.SetInt64("Amount", amount);
    line.SetInt("Category", category);
    line.SetString("Deleted", deleted ? "1" : "0");
    ASSERT_TRUE(line.Save());
  }
  // Changes one column of an existing row found by its key; the row must be there, or the
  // assertion fails before anything is written.
  void SetColumn(const char* table, const std::string& key, const char* column, const char* value) {
    LAppTable t(store(), table);
    LTransaction record;
    ASSERT_TRUE(t.table.FindByKey(record, key.c_str()));
    record.SetString(column, value);
    ASSERT_TRUE(record.Save());
  }
  // Values are given as text, numbers and flags too. The key is read from the record after Save,
  // and callers turn it into an ID with std::stoi.
  std::string AddRecord(const char* table, std::initializer_list<std::pair<const char*, std::string>> values) {
    LAppTable t(store(), table);
    LTransaction record;
    t.table.NewRecord(record);
    for (const auto& [column, value] : values) record.SetString(column, value.c_str());
    EXPECT_TRUE(record.Save());
    return record.szKey;
  }

  // The order matters: categories, payees and accounts come before the transactions and budgets
  // that use their IDs. Everything up to Commit is one write transaction. A failing ASSERT returns
  // early, before the commit.
  void WriteBook() {
    LSQLWriteTransaction transaction(store());
    LCategoriesTable categories(store());
    ASSERT_TRUE(categories.AddCategory("Groceries", false, 0, false, "", true));
    ASSERT_TRUE(categories.AddCategory("Fuel", false, 0, false, "", true));
    ASSERT_TRUE(categories.AddCategory("Salary", false, 0, false, "", false));
    ASSERT_TRUE(categories.AddCategory("Car", true, 0, false, "", true));
    // The parent has to exist already, as its ID is looked up for the call.
    ASSERT_TRUE(categories.AddCategory("Repairs", false, Category("Car"), false, "", true));
    // A lower-case name: it comes before "Car" when case is ignored but after "Salary" in byte
    // order, so a sort that minds case shows.
    ASSERT_TRUE(categories.AddCategory("apples", false, 0, false, "", true));
    ASSERT_TRUE(categories.AddCategory("Gone", false, 0, false, "", true));
    groceries = Category("Groceries");
    fuel = Category("Fuel");
    salary = Category("Salary");
    repairs = Category("Car", "Repairs");
    apples = Category("apples");
    gone = Category("Gone");
    // The ID was read before the category is marked deleted; a transaction and a budget line below
    // still refer to it.
    SetColumn("Categories", std::to_string(gone), "Deleted", "1");

    LPayAccountsTable payees(store());
    char key[kShortTextSize];
    for (const char* name : {"Acme", "bob", "Zed"}) ASSERT_TRUE(payees.AddPayee(key, name, "", false));
    ASSERT_TRUE(payees.AddPayee(key, "Former", "", true));
    const int acme = Payee("Acme"), bob = Payee("bob"), zed = Payee("Zed"), former = Payee("Former");

    // A deleted account that still has a purchase below, so reports are tested on live
    // transactions of a deleted account.
    old = std::stoi(AddRecord(
        "Accounts", {{"AcctName", "Old account"}, {"AcctType", "1"}, {"AcctStartingBal", "0"}, {"Deleted", "1"}}));
    brokerage = std::stoi(AddRecord(
        "Accounts", {{"AcctName", "Brokerage"}, {"AcctType", "4"}, {"AcctStartingBal", "0"}, {"Deleted", "0"}}));
    SetColumn("Accounts", "1", "AcctStartingBal", "123456");
    SetColumn("Accounts", "3", "AcctStartingBal", "-5000");

    // The dates lie on the edges of kPeriods: this first one is in the January period and also the
    // last day of the period from 2023-12-31 to 2024-01-01.
    Add(kChecking, 100000, acme, 0, salary, "2024-01-01", 0);
    Add(kChecking, -4000, bob, 0, groceries, "2024-01-31", 4);
    Add(kChecking, 10000, acme, 0, groceries, "2024-01-15", 0);
    // The transaction itself names fuel for the full 9000, while its live lines give 6000 to
    // groceries and 3000 to fuel. A report that read the transaction's own category would be wrong
    // by 6000 in both.
    const std::string split = Add(kChecking, -9000, zed, 0, fuel, "2024-02-01", 4, true);
    AddLine(split, -6000, groceries, false);
    AddLine(split, -3000, fuel, false);
    // The two live lines already make up the 9000; counting this deleted one would give 9500.
    AddLine(split, -500, repairs, true);
    Add(kCreditCard, -2500, zed, 0, repairs, "2023-12-31", 4);
    Add(kCreditCard, 5000, acme, 0, groceries, "2024-12-31", 0);
    // A transfer that carries a category but no payee: the payee sums drop it by its
    // ReferencedAccount.
    Add(kChecking, -20000, 0, kCreditCard, groceries, "2024-06-15", 5);
    const std::string voided = Add(kChecking, -7000, bob, 0, groceries, "2024-03-03", 4);
    SetColumn("Transactions", voided, "Void", "1");
    const std::string deleted = Add(kChecking, -8000, bob, 0, groceries, "2024-03-04", 4);
    LTransactionsTable transactions(store());
    ASSERT_TRUE(transactions.DeleteTransaction(deleted.c_str()));
    // Both the payee and the category are deleted, and the date falls outside 2024, so among
    // kPeriods just the one from 2000 to 2030 contains it.
    Add(kChecking, -1500, former, 0, gone, "2025-01-01", 3);
    Add(kChecking, -300, 0, 0, 0, "2024-12-31", 1);
    Add(kChecking, 700, 0, 0, 0, "2024-12-31", 0);
    Add(old, -1000, acme, 0, groceries, "2024-05-05", 4);
    Add(kChecking, -2000, acme, 0, apples, "2024-07-07", 4);
    // Money coming in under a category that otherwise has spending; the payee report goes by the
    // sign and shows it as bob's income of $30.00.
    Add(kChecking, 3000, bob, 0, fuel, "2024-08-08", 4);
    Add(kCreditCard, -1200, bob, 0, groceries, "2024-01-31", 4);

    const std::string home =
        AddRecord("Budgets", {{"BudgetName", "Home"}, {"OverBudgetWarning", "1"}, {"Deleted", "0"}});
    budget = std::stoi(home);
    for (int account : {kChecking, kCreditCard})
      AddRecord("BudgetAccounts", {{"BudgetID", home}, {"AccountID", std::to_string(account)}});
    // Special cases among the plans: fuel has a plan of zero, 999 is not the ID of a category
    // added above, and gone is deleted.
    for (const auto& [category, amount] : std::vector<std::pair<int, const char*>>{
             {groceries, "5000"}, {fuel, "0"}, {salary, "90000"}, {repairs, "2000"}, {999, "100"}, {gone, "700"}})
      AddRecord("BudgetCategories", {{"BudgetID", home}, {"CategoryID", std::to_string(category)}, {"Amount", amount}});
    const std::string other = AddRecord("Budgets", {{"BudgetName", "Other"}, {"Deleted", "0"}});
    AddRecord("BudgetAccounts", {{"BudgetID", other}, {"AccountID", "1"}});
    AddRecord("BudgetCategories", {{"BudgetID", other}, {"CategoryID", std::to_string(apples)}, {"Amount", "1000"}});

    const std::string acmeCorp = AddRecord("Securities", {{"SecurityName", "ACME Corp"}, {"Deleted", "0"}});
    const std::string oldFund = AddRecord("Securities", {{"SecurityName", "Old Fund"}, {"Deleted", "1"}});
    LInvestmentsTable investments(store());
    struct Inv {
      const char* date;
      int type;
      // A reference, so the strings acmeCorp and oldFund must outlive the loop; they are locals of
      // WriteBook and do.
      const std::string& security;
      int shares;
      int64_t price;
    };
    for (const Inv& i : {Inv{"2024-01-05", 0, acmeCorp, 10, -2500}, Inv{"2024-02-05", 1, acmeCorp, -10, 2500},
                         Inv{"2024-03-05", 2, oldFund, 5, 100}, Inv{"2024-04-05", 3, acmeCorp, 0, 0},
                         Inv{"2024-05-05", 9, acmeCorp, 1, 1}})
      ASSERT_TRUE(investments.AddInvestment(key, {.nAccount = brokerage,
                                                  .szDate = i.date,
                                                  .nType = i.type,
                                                  .nSecurity = std::stoi(i.security),
                                                  .nShares = i.shares,
                                                  .nPricePaid = i.price}));
    ASSERT_TRUE(transaction.Commit());
    // The balances are rebuilt last, once the starting balances, the void flag and the rows
    // written column by column are committed.
    RebuildAllMonthlyBalances(store());
  }

  // Formats cents with the same profile the reports get, so expected and shown amounts share
  // symbol, separators and digits.
  std::string Money(int64_t amount) {
    char out[kShortTextSize];
    FormatMoney(profile, amount, out, "", false);
    return out;
  }

  // The ways the contributions are read: the program's own choice, one
  // pass, two and three parts, one part per rowid of the table (a part
  // starts at every row: each row lies at a part's edge and must count
  // once) and more parts than rows; one part per rowid also with every part
  // but the first failing to open its connection (the caller reads them).
  struct PartsCase {
    int parts;
    bool apartFail;
  };
  std::vector<PartsCase> PartsCases() {
    // This is the span of the rowids, not the number of rows: rowids 1, 2 and 5 give 5. With that
    // many parts each one covers a single rowid, gaps included.
    const int rows = std::stoi(Sql(path, "SELECT MAX(rowid) - MIN(rowid) + 1 FROM Transactions;"));
    return {{0, false}, {1, false}, {2, false}, {3, false}, {rows, false}, {rows + 5, false}, {rows, true}};
  }
  // The number of parts is set outside the fixture and would carry over into the next test; 0
  // gives the choice back to the program.
  void TearDown() override { report_building::SetContributionPartsForTesting(0); }

  std::string path;
  LProfile profile;
  // WriteBook fills these IDs; tests use them instead of fixed numbers.
  int groceries = 0, fuel = 0, salary = 0, repairs = 0, apples = 0, gone = 0;
  int old = 0, brokerage = 0, budget = 0;
};

}  // namespace pwtest::reports
