// The four reports on a small book written through the data store (splits
// with a deleted line, transfers, void and deleted rows, a deleted account,
// payee and category, budgets, investments): every report's rows and totals
// equal figures the test computes on its own, with the sqlite3 tool and the
// data store's balance routine, over periods at month and year edges and an
// empty one.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/reports/LReport.h"
#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"
#include "tests/datastore/DataStoreTestUtil.h"

namespace {

using pwtest::Sql;

constexpr int kChecking = 1;    // asset account of the template
constexpr int kCreditCard = 3;  // liability account of the template

struct Period {
  const char* from;
  const char* to;
};
// Month and year edges, everything, and a period without transactions.
constexpr Period kPeriods[] = {{"2024-01-01", "2024-01-31"},
                               {"2024-02-01", "2024-12-31"},
                               {"2024-01-01", "2024-12-31"},
                               {"2023-12-31", "2024-01-01"},
                               {"2000-01-01", "2030-12-31"},
                               {"2030-01-01", "2030-12-31"}};

LReportPeriod MakePeriod(const Period& p) {
  LReportPeriod period;
  int y = 0, m = 0, d = 0;
  std::sscanf(p.from, "%d-%d-%d", &y, &m, &d);
  MakeTime(&period.tStart, y, m, d, 0, 0, 0);
  std::sscanf(p.to, "%d-%d-%d", &y, &m, &d);
  MakeTime(&period.tEnd, y, m, d, 23, 59, 59);
  return period;
}

// The rows as "indent|kind|cell|cell...", one text per row.
std::vector<std::string> RowTexts(const LReport& report) {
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
std::vector<std::vector<std::string>> SplitLines(const std::string& text, size_t most = 99) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> cells;
    size_t start = 0;
    for (size_t bar; cells.size() + 1 < most && (bar = line.find('|', start)) != std::string::npos;
         start = bar + 1)
      cells.push_back(line.substr(start, bar - start));
    cells.push_back(line.substr(start));
    rows.push_back(cells);
  }
  return rows;
}

std::string Fill(std::string sql, const Period& p) {
  for (size_t at; (at = sql.find("@from")) != std::string::npos;) sql.replace(at, 5, p.from);
  for (size_t at; (at = sql.find("@to")) != std::string::npos;) sql.replace(at, 3, p.to);
  return sql;
}

// The contributions of the period, computed apart from the reports: live,
// not void, split transactions by their live lines; with the account's
// asset flag.
constexpr const char* kContributions =
    "WITH counted AS (SELECT * FROM Transactions WHERE Deleted = 0 AND IFNULL(Void, 0) = 0 AND "
    "TransactionDate BETWEEN '@from' AND '@to'), "
    "contrib AS (SELECT ID, Account, Category, TransactionType, Amount, ReferencedAccount "
    "FROM counted WHERE IFNULL(SplitTransaction, 0) = 0 UNION ALL SELECT c.ID, c.Account, s.Category, "
    "c.TransactionType, s.Amount, c.ReferencedAccount FROM counted c, SplitTransactions s WHERE "
    "s.TransactionID = c.ID AND c.SplitTransaction = 1 AND s.Deleted = 0), "
    "k AS (SELECT contrib.*, y.Asset AS asset, a.Deleted AS accountDeleted FROM contrib "
    "JOIN Accounts a ON a.ID = contrib.Account JOIN AccountTypes y ON y.ID = a.AcctType) ";

class Reports : public ::testing::Test {
 protected:
  void SetUp() override {
    path = pwtest::NewDataFile();
    pwtest::RemoveTemplateCategories(path);  // the book's own categories only
    profile.pStore = pwtest::OpenStore(path).release();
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
  int Payee(const char* name) {
    return static_cast<int>(QueryFirstInt64(
        store(), StringPrintf("SELECT ID FROM PayAccounts WHERE PayName = '%Q'", name).c_str(), 0));
  }
  std::string Add(int account, int64_t amount, int payee, int transfer, int category,
                  const char* date, int type, bool split = false) {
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
  void SetColumn(const char* table, const std::string& key, const char* column, const char* value) {
    LAppTable t(store(), table);
    LTransaction record;
    ASSERT_TRUE(t.table.FindByKey(record, key.c_str()));
    record.SetString(column, value);
    ASSERT_TRUE(record.Save());
  }
  std::string AddRecord(const char* table,
                        std::initializer_list<std::pair<const char*, std::string>> values) {
    LAppTable t(store(), table);
    LTransaction record;
    t.table.NewRecord(record);
    for (const auto& [column, value] : values) record.SetString(column, value.c_str());
    EXPECT_TRUE(record.Save());
    return record.szKey;
  }

  void WriteBook() {
    LSQLWriteTransaction transaction(store());
    LCategoriesTable categories(store());
    ASSERT_TRUE(categories.AddCategory("Groceries", false, 0, false, "", true));
    ASSERT_TRUE(categories.AddCategory("Fuel", false, 0, false, "", true));
    ASSERT_TRUE(categories.AddCategory("Salary", false, 0, false, "", false));
    ASSERT_TRUE(categories.AddCategory("Car", true, 0, false, "", true));
    ASSERT_TRUE(categories.AddCategory("Repairs", false, Category("Car"), false, "", true));
    ASSERT_TRUE(categories.AddCategory("apples", false, 0, false, "", true));
    ASSERT_TRUE(categories.AddCategory("Gone", false, 0, false, "", true));
    groceries = Category("Groceries");
    fuel = Category("Fuel");
    salary = Category("Salary");
    repairs = Category("Car", "Repairs");
    apples = Category("apples");
    gone = Category("Gone");
    SetColumn("Categories", std::to_string(gone), "Deleted", "1");

    LPayAccountsTable payees(store());
    char key[kShortTextSize];
    for (const char* name : {"Acme", "bob", "Zed"}) ASSERT_TRUE(payees.AddPayee(key, name, "", false));
    ASSERT_TRUE(payees.AddPayee(key, "Former", "", true));
    const int acme = Payee("Acme"), bob = Payee("bob"), zed = Payee("Zed"), former = Payee("Former");

    old = std::stoi(AddRecord("Accounts", {{"AcctName", "Old account"}, {"AcctType", "1"},
                                           {"AcctStartingBal", "0"}, {"Deleted", "1"}}));
    brokerage = std::stoi(AddRecord("Accounts", {{"AcctName", "Brokerage"}, {"AcctType", "4"},
                                                 {"AcctStartingBal", "0"}, {"Deleted", "0"}}));
    SetColumn("Accounts", "1", "AcctStartingBal", "123456");
    SetColumn("Accounts", "3", "AcctStartingBal", "-5000");

    Add(kChecking, 100000, acme, 0, salary, "2024-01-01", 0);
    Add(kChecking, -4000, bob, 0, groceries, "2024-01-31", 4);
    Add(kChecking, 10000, acme, 0, groceries, "2024-01-15", 0);
    const std::string split = Add(kChecking, -9000, zed, 0, fuel, "2024-02-01", 4, true);
    AddLine(split, -6000, groceries, false);
    AddLine(split, -3000, fuel, false);
    AddLine(split, -500, repairs, true);
    Add(kCreditCard, -2500, zed, 0, repairs, "2023-12-31", 4);
    Add(kCreditCard, 5000, acme, 0, groceries, "2024-12-31", 0);
    Add(kChecking, -20000, 0, kCreditCard, groceries, "2024-06-15", 5);
    const std::string voided = Add(kChecking, -7000, bob, 0, groceries, "2024-03-03", 4);
    SetColumn("Transactions", voided, "Void", "1");
    const std::string deleted = Add(kChecking, -8000, bob, 0, groceries, "2024-03-04", 4);
    LTransactionsTable transactions(store());
    ASSERT_TRUE(transactions.DeleteTransaction(deleted.c_str()));
    Add(kChecking, -1500, former, 0, gone, "2025-01-01", 3);
    Add(kChecking, -300, 0, 0, 0, "2024-12-31", 1);
    Add(kChecking, 700, 0, 0, 0, "2024-12-31", 0);
    Add(old, -1000, acme, 0, groceries, "2024-05-05", 4);
    Add(kChecking, -2000, acme, 0, apples, "2024-07-07", 4);
    Add(kChecking, 3000, bob, 0, fuel, "2024-08-08", 4);
    Add(kCreditCard, -1200, bob, 0, groceries, "2024-01-31", 4);

    const std::string home = AddRecord("Budgets", {{"BudgetName", "Home"}, {"OverBudgetWarning", "1"},
                                                   {"Deleted", "0"}});
    budget = std::stoi(home);
    for (int account : {kChecking, kCreditCard})
      AddRecord("BudgetAccounts", {{"BudgetID", home}, {"AccountID", std::to_string(account)}});
    for (const auto& [category, amount] :
         std::vector<std::pair<int, const char*>>{{groceries, "5000"}, {fuel, "0"}, {salary, "90000"},
                                                  {repairs, "2000"}, {999, "100"}, {gone, "700"}})
      AddRecord("BudgetCategories",
                {{"BudgetID", home}, {"CategoryID", std::to_string(category)}, {"Amount", amount}});
    const std::string other = AddRecord("Budgets", {{"BudgetName", "Other"}, {"Deleted", "0"}});
    AddRecord("BudgetAccounts", {{"BudgetID", other}, {"AccountID", "1"}});
    AddRecord("BudgetCategories", {{"BudgetID", other}, {"CategoryID", std::to_string(apples)},
                                   {"Amount", "1000"}});

    const std::string acmeCorp =
        AddRecord("Securities", {{"SecurityName", "ACME Corp"}, {"Deleted", "0"}});
    const std::string oldFund =
        AddRecord("Securities", {{"SecurityName", "Old Fund"}, {"Deleted", "1"}});
    LInvestmentsTable investments(store());
    struct Inv {
      const char* date;
      int type;
      const std::string& security;
      int shares;
      int64_t price;
    };
    for (const Inv& i : {Inv{"2024-01-05", 0, acmeCorp, 10, -2500}, Inv{"2024-02-05", 1, acmeCorp, -10, 2500},
                         Inv{"2024-03-05", 2, oldFund, 5, 100}, Inv{"2024-04-05", 3, acmeCorp, 0, 0},
                         Inv{"2024-05-05", 9, acmeCorp, 1, 1}})
      ASSERT_TRUE(investments.AddInvestment(key, {.nAccount = brokerage, .szDate = i.date, .nType = i.type,
                                                  .nSecurity = std::stoi(i.security), .nShares = i.shares,
                                                  .nPricePaid = i.price}));
    ASSERT_TRUE(transaction.Commit());
    RebuildAllMonthlyBalances(store());
  }

  std::string Money(int64_t amount) {
    char out[kShortTextSize];
    FormatMoney(profile, amount, out, "", false);
    return out;
  }

  std::string path;
  LProfile profile;
  int groceries = 0, fuel = 0, salary = 0, repairs = 0, apples = 0, gone = 0;
  int old = 0, brokerage = 0, budget = 0;
};

TEST_F(Reports, ByCategoryEqualsTheSumsOfTheContributions) {
  for (const Period& p : kPeriods) {
    SCOPED_TRACE(p.from);
    // Name, income, expense of every category with a contribution, in name
    // order; categories without a name last.
    const auto sums = SplitLines(Sql(path, Fill(std::string(kContributions) +
        "SELECT SUM(CASE WHEN TransactionType = 0 AND asset = 1 THEN Amount ELSE 0 END), "
        "SUM(CASE WHEN IFNULL(TransactionType, -1) != 0 THEN -Amount ELSE 0 END), "
        "CASE WHEN k.Category = 0 THEN 'Not categorized' WHEN c.Parent > 0 THEN "
        "(SELECT PayCategory FROM Categories WHERE ID = c.Parent) || ' | ' || c.PayCategory "
        "ELSE c.PayCategory END AS name FROM k "
        "LEFT JOIN Categories c ON c.ID = k.Category AND c.Deleted = 0 WHERE accountDeleted = 0 "
        "AND IFNULL(ReferencedAccount, 0) = 0 "
        "GROUP BY k.Category ORDER BY name IS NULL, name COLLATE NOCASE, k.Category;", p)), 3);
    const int count = std::stoi(Sql(path, Fill(std::string(kContributions) +
        "SELECT COUNT(*) FROM k WHERE accountDeleted = 0 AND IFNULL(ReferencedAccount, 0) = 0;", p)));

    std::vector<std::string> income{"0|0|Income|"}, expense{"0|0|Expense|"};
    int64_t incomeTotal = 0, expenseTotal = 0;
    for (const auto& row : sums) {
      const std::string name = row[2].empty() ? "Not categorized" : row[2];
      const int64_t in = std::stoll(row[0]), out = std::stoll(row[1]);
      if (in) income.push_back("5|0|" + name + "||" + Money(in));
      if (out) expense.push_back("5|0|" + name + "|" + Money(out) + "|");
      incomeTotal += in;
      expenseTotal += out;
    }
    income.push_back("5|0|Income Total:||" + Money(incomeTotal));
    expense.push_back("5|0|Expense Total:|" + Money(expenseTotal) + "|");
    income.insert(income.end(), expense.begin(), expense.end());

    const LReportPeriod period = MakePeriod(p);
    LCategoryReport report(&profile, &period);
    report.GenerateRows();
    EXPECT_EQ(RowTexts(report), income);
    EXPECT_EQ(report.nCount, count);
    // The totals carry the rule above their amount.
    int styled = 0;
    for (const LReportRow* row = report.lstRows.pHead; row; row = row->pNext)
      for (const LReportCell* cell = row->lstCells.pHead; cell; cell = cell->pNext)
        styled += cell->nStyle == kCellRuleAbove;
    EXPECT_EQ(styled, 2);
  }
}

TEST_F(Reports, ByCategoryKnownFigures) {
  const LReportPeriod january = MakePeriod({"2024-01-01", "2024-01-31"});
  LCategoryReport report(&profile, &january);
  report.GenerateRows();
  // A deposit of 100.00 and purchases of 40.00 and 12.00 (the card) in one
  // category; the salary; nothing from December or February.
  EXPECT_EQ(RowTexts(report), (std::vector<std::string>{
                                  "0|0|Income|", "5|0|Groceries||$100.00", "5|0|Salary||$1,000.00",
                                  "5|0|Income Total:||$1,100.00", "0|0|Expense|",
                                  "5|0|Groceries|$52.00|", "5|0|Expense Total:|$52.00|"}));
  EXPECT_EQ(report.nCount, 4);
  EXPECT_STREQ(report.szTitle, "Income/Expenses Report By Category");
  EXPECT_EQ(report.pColumns, kCategoryReportColumns);

  // The split purchase counts by its two live lines; its own category and
  // the deleted line do not.
  const LReportPeriod february = MakePeriod({"2024-02-01", "2024-02-29"});
  LCategoryReport split(&profile, &february);
  split.GenerateRows();
  EXPECT_EQ(RowTexts(split), (std::vector<std::string>{
                                 "0|0|Income|", "5|0|Income Total:||$0.00", "0|0|Expense|",
                                 "5|0|Fuel|$30.00|", "5|0|Groceries|$60.00|",
                                 "5|0|Expense Total:|$90.00|"}));
  EXPECT_EQ(split.nCount, 2);

  // The transfer of 200.00 from checking to the card in June moves money
  // within the book: no income and no expense, in its category or any other.
  const LReportPeriod june = MakePeriod({"2024-06-01", "2024-06-30"});
  LCategoryReport transfer(&profile, &june);
  transfer.GenerateRows();
  EXPECT_EQ(RowTexts(transfer), (std::vector<std::string>{"0|0|Income|", "5|0|Income Total:||$0.00",
                                                          "0|0|Expense|", "5|0|Expense Total:|$0.00|"}));
  EXPECT_EQ(transfer.nCount, 0);
}

TEST_F(Reports, ByPayeeEqualsTheSumsOfEachPayee) {
  for (bool expand : {false, true}) {
    for (const Period& p : kPeriods) {
      SCOPED_TRACE(std::string(p.from) + (expand ? " expanded" : ""));
      const std::string where = Fill(
          "FROM Transactions t WHERE t.Deleted = 0 AND IFNULL(t.Void, 0) = 0 AND "
          "t.ReferencedAccount = 0 AND t.TransactionDate BETWEEN '@from' AND '@to'", p);
      std::vector<std::string> expected;
      int count = 0;
      for (int mode = 0; mode < 2; ++mode) {
        const std::string amount = mode == 0 ? "CASE WHEN t.Amount > 0 THEN t.Amount ELSE 0 END"
                                             : "CASE WHEN t.Amount < 0 THEN -t.Amount ELSE 0 END";
        if (mode == 1) expected.push_back("0|0|||");
        expected.push_back(mode == 0 ? "0|0|Income Payees||" : "0|0|Expense Payees||");
        auto accountRows = [&](const std::string& payee) {
          for (const auto& row : SplitLines(Sql(path,
                   "SELECT a.AcctName, (SELECT SUM(" + amount + ") " + where +
                   " AND t.PayAccount = " + payee + " AND t.Account = a.ID) AS s FROM Accounts a "
                   "WHERE a.Deleted = 0 AND s > 0 ORDER BY a.AcctName COLLATE NOCASE, a.rowid;")))
            expected.push_back("0|0||" + row[0] + "|" + Money(std::stoll(row[1])));
        };
        for (const auto& row : SplitLines(Sql(path,
                 "SELECT p.ID, p.PayName, (SELECT SUM(" + amount + ") " + where +
                 " AND t.PayAccount = p.ID) AS s FROM PayAccounts p WHERE s > 0 "
                 "ORDER BY p.PayName COLLATE NOCASE, p.rowid;"))) {
          ++count;
          expected.push_back("5|0|" + row[1] + "||" + (expand ? "" : Money(std::stoll(row[2]))));
          if (expand) accountRows(row[0]);
        }
        const std::string unassigned =
            Sql(path, "SELECT SUM(" + amount + ") " + where + " AND t.PayAccount = 0;");
        if (!unassigned.empty() && std::stoll(unassigned) > 0) {
          ++count;
          expected.push_back("5|0|Unassigned||" + Money(std::stoll(unassigned)));
          if (expand) accountRows("0");
        }
      }
      const LReportPeriod period = MakePeriod(p);
      LPayeeReport report(&profile, &period, expand);
      report.GenerateRows();
      EXPECT_EQ(RowTexts(report), expected);
      EXPECT_EQ(report.nCount, count);
    }
  }
}

TEST_F(Reports, ByPayeeKnownFigures) {
  const LReportPeriod year = MakePeriod({"2024-01-01", "2024-12-31"});
  LPayeeReport report(&profile, &year, false);
  report.GenerateRows();
  // The deleted account's purchase counts for Acme; the transfer, the void
  // and the deleted row count nowhere; "bob" sorts between the capitals.
  EXPECT_EQ(RowTexts(report),
            (std::vector<std::string>{"0|0|Income Payees||", "5|0|Acme||$1,150.00",
                                      "5|0|bob||$30.00", "5|0|Unassigned||$7.00", "0|0|||",
                                      "0|0|Expense Payees||", "5|0|Acme||$30.00",
                                      "5|0|bob||$52.00", "5|0|Zed||$90.00", "5|0|Unassigned||$3.00"}));
  EXPECT_EQ(report.nCount, 7);
}

TEST_F(Reports, AccountActivityFollowsTheBalanceRoutine) {
  LTransactionsTable transactions(store());
  for (int account : {kChecking, kCreditCard}) {
    for (const Period& p : kPeriods) {
      SCOPED_TRACE(std::to_string(account) + " " + p.from);
      std::vector<std::string> expected;
      const auto rows = SplitLines(Sql(path, Fill(
          "SELECT t.ID, IFNULL(t.Reconciled, 0), t.TransactionDate, IFNULL(t.Void, 0), "
          "t.SplitTransaction, t.Category, IFNULL((SELECT PayCategory FROM Categories WHERE ID = "
          "t.Category AND Deleted = 0), ''), t.Amount, t.TransactionType, t.ReferencedAccount "
          "FROM Transactions t WHERE t.Deleted = 0 AND t.Account = " + std::to_string(account) +
          " AND t.TransactionDate BETWEEN '@from' AND '@to' ORDER BY t.TransactionDate, t.ID;", p)));
      for (const auto& row : rows) {
        char payee[kShortTextSize];
        transactions.GetPayeeText(row[0].c_str(), payee);
        const std::string category = row[4] == "1" ? "-split-" : row[5] == "0" ? "Not categorized" : row[6];
        const int64_t amount = std::stoll(row[7]);
        const bool deposit = row[9] != "0" ? amount > 0 : row[8] == "0";
        expected.push_back(std::string("0|5|") + (row[1] == "1" ? "R" : "") + "|" + row[2] + "|" +
                           (row[3] == "1" ? "VOID*VOID*VOID" : payee) + "|" + category + "|" +
                           (deposit ? "" : Money(-amount)) + "|" + (deposit ? Money(amount) : "") + "|" +
                           Money(transactions.GetBalanceAtTransaction(row[0].c_str(), false)));
      }
      const LReportPeriod period = MakePeriod(p);
      LAccountActivityReport report(&profile, &period, account);
      report.GenerateRows();
      EXPECT_EQ(RowTexts(report), expected);
      EXPECT_EQ(report.nCount, static_cast<int>(rows.size()));
      EXPECT_EQ(report.pColumns,
                account == kChecking ? kAssetActivityColumns : kLiabilityActivityColumns);
    }
  }
  const LReportPeriod all = MakePeriod({"2000-01-01", "2030-12-31"});
  LAccountActivityReport checking(&profile, &all, kChecking);
  EXPECT_STREQ(checking.szTitle, "Checking Account Transactions");
  LAccountActivityReport deleted(&profile, &all, old);
  EXPECT_STREQ(deleted.szTitle, " Transactions");
}

TEST_F(Reports, InvestmentActivity) {
  const LReportPeriod year = MakePeriod({"2024-01-01", "2024-12-31"});
  LAccountActivityReport report(&profile, &year, brokerage);
  EXPECT_EQ(report.pColumns, kInvestmentActivityColumns);
  report.GenerateRows();
  EXPECT_EQ(RowTexts(report), (std::vector<std::string>{
                                  "0|5|2024-01-05|Buy|ACME Corp|10|$250.00",
                                  "0|5|2024-02-05|Sell|ACME Corp|-10|$250.00",
                                  // A deleted security keeps its name here,
                                  // as in the investment register.
                                  "0|5|2024-03-05|Dividend|Old Fund|5|", "0|5|2024-04-05|Income|ACME Corp||",
                                  "0|5|2024-05-05||ACME Corp||"}));
  EXPECT_EQ(report.nCount, 5);
  const LReportPeriod january = MakePeriod({"2024-01-01", "2024-01-31"});
  LAccountActivityReport one(&profile, &january, brokerage);
  one.GenerateRows();
  EXPECT_EQ(one.nCount, 1);
}

TEST_F(Reports, BudgetAgainstActualSkipsVoidsAndTransfersAndCountsSplitLines) {
  for (const Period& p : kPeriods) {
    for (int type : {kBudgetPeriodMonthly, kBudgetPeriodYearly}) {
      for (int sections : {kBudgetSectionsAll, kBudgetSectionsExpenses, kBudgetSectionsIncomes}) {
        SCOPED_TRACE(std::string(p.from) + " " + std::to_string(type) + std::to_string(sections));
        const auto rows = SplitLines(Sql(path, Fill(std::string(kContributions) +
            "SELECT IFNULL(c.PayCategory, ''), IFNULL(c.Expense, 1), b.Amount, IFNULL((SELECT "
            "SUM(Amount) FROM k WHERE k.Category = b.CategoryID AND k.ReferencedAccount = 0 AND "
            "k.Account IN (SELECT AccountID FROM BudgetAccounts WHERE BudgetID = b.BudgetID)), 0) "
            "FROM BudgetCategories b LEFT JOIN Categories c ON c.ID = b.CategoryID WHERE "
            "b.BudgetID = " + std::to_string(budget) + " ORDER BY b.ID;", p)));
        std::vector<std::string> expected;
        int count = 0;
        for (int expense = 1; expense >= 0; --expense) {
          if (sections == (expense ? kBudgetSectionsIncomes : kBudgetSectionsExpenses)) continue;
          expected.push_back(expense ? "0|0|Expenses||||" : "0|0|Income||||");
          for (const auto& row : rows) {
            if ((row[1] != "0") != (expense == 1)) continue;
            const int64_t planned = std::stoll(row[2]) * (type == kBudgetPeriodYearly ? 12 : 1);
            const int64_t sum = std::stoll(row[3]);
            const int64_t actual = expense ? -sum : sum;
            char percent[kShortTextSize] = "+";
            if (planned) {
              char number[kShortTextSize];
              FormatNumberDouble(profile, number, false,
                                 (static_cast<double>(actual) / static_cast<double>(planned) - 1) * 100);
              SNPrintf(percent, sizeof percent, "%s%%", number);
            }
            expected.push_back("5|0|" + row[0] + "|" + Money(planned) + "|" + Money(actual) + "|" +
                               Money(expense ? planned + sum : sum - planned) + "|" + percent);
            ++count;
          }
        }
        const LReportPeriod period = MakePeriod(p);
        LBudgetReport report(&profile, budget, &period, sections, type);
        report.GenerateRows();
        EXPECT_EQ(RowTexts(report), expected);
        EXPECT_EQ(report.nCount, count);
      }
    }
  }
}

TEST_F(Reports, BudgetKnownFigures) {
  const LReportPeriod year = MakePeriod({"2024-01-01", "2024-12-31"});
  LBudgetReport report(&profile, budget, &year, kBudgetSectionsAll, kBudgetPeriodMonthly);
  EXPECT_STREQ(report.szTitle, "Home Report");
  report.GenerateRows();
  // Groceries: purchases 40.00 + 12.00 and the split line 60.00, less the
  // deposits 100.00 and 50.00; not the void 70.00, the deleted 80.00 or the
  // transfer 200.00. Fuel: the split line 30.00 less a refund of 30.00. The
  // deleted category keeps its name; a missing one is an expense without
  // one.
  EXPECT_EQ(RowTexts(report), (std::vector<std::string>{
                                  "0|0|Expenses||||",
                                  "5|0|Groceries|$50.00|-$38.00|$88.00|-176%",
                                  "5|0|Fuel|$0.00|$0.00|$0.00|+",
                                  "5|0|Repairs|$20.00|$0.00|$20.00|-100%",
                                  "5|0||$1.00|$0.00|$1.00|-100%",
                                  "5|0|Gone|$7.00|$0.00|$7.00|-100%",
                                  "0|0|Income||||",
                                  "5|0|Salary|$900.00|$1,000.00|$100.00|11.11%"}));
  EXPECT_EQ(report.nCount, 6);
}

TEST_F(Reports, EmptyPeriodGivesZeroTotalsAndNoCount) {
  const LReportPeriod empty = MakePeriod({"2030-01-01", "2030-01-31"});
  LCategoryReport category(&profile, &empty);
  category.GenerateRows();
  EXPECT_EQ(RowTexts(category),
            (std::vector<std::string>{"0|0|Income|", "5|0|Income Total:||$0.00", "0|0|Expense|",
                                      "5|0|Expense Total:|$0.00|"}));
  LPayeeReport payee(&profile, &empty, true);
  payee.GenerateRows();
  EXPECT_EQ(RowTexts(payee),
            (std::vector<std::string>{"0|0|Income Payees||", "0|0|||", "0|0|Expense Payees||"}));
  LAccountActivityReport activity(&profile, &empty, kChecking);
  activity.GenerateRows();
  EXPECT_EQ(activity.lstRows.pHead, nullptr);
  EXPECT_EQ(category.nCount + payee.nCount + activity.nCount, 0);
  EXPECT_EQ(std::string(category.szSubtitle).rfind("Period: ", 0), 0u);
}

TEST(ReportRows, AddRowStylesAndFree) {
  LProfile profile;
  LReportPeriod period;
  struct Plain : LReport {
    explicit Plain(LProfile* p) : LReport(p, kPayeeReportColumns) {}
    void GenerateRows() override {}
  } report(&profile);
  (void)period;
  LReportRow* row = report.AddRow(3, kReportRowPlain, 1, 0, false, {"a", "b"});
  report.AddRow(1, kReportRowActivity, 0, 0, true, {"c", "ignored"});
  row->SetCellStyle(1, kCellRuleAbove);
  row->SetCellStyle(3, kCellUnderline);  // past the last cell: no change
  EXPECT_EQ(RowTexts(report), (std::vector<std::string>{"1|0|a|b|", "0|5|c"}));
  EXPECT_EQ(row->lstCells.pHead->pNext->nStyle, kCellRuleAbove);
  EXPECT_EQ(row->lstCells.pHead->pNext->pNext->nStyle, 0);
  EXPECT_EQ(row->pOwner, &report.lstRows);
  FreeReportRows(report.lstRows);
  EXPECT_EQ(report.lstRows.pHead, nullptr);
  report.AddRow(1, kReportRowPlain, 0, 0, false, {"again"});
  EXPECT_EQ(RowTexts(report), std::vector<std::string>{"0|0|again"});
  EXPECT_TRUE(report.OpenRowDetail(nullptr, LStringList(), nullptr));
}

}  // namespace
