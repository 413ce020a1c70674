// The category report's rows kept in memory: after every write (the
// program's engines and plain SQL on the book's connection, writes rolled
// back or not yet committed while a report reads, writes of another
// connection) a report's sums equal the grouped statement of the sqlite3
// tool and the pass over the table without the copy; the copy stays in use
// through the book's own writes; it is built ahead on a worker, a report
// during the build is right, and a build stopped at once ends cleanly.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/reports/LContributionCopy.h"
#include "app/reports/LReportContributions.h"
#include "datastore/LCategoryContributions.h"
#include "tests/app/reports/ReportBook.h"

namespace {

using namespace pwtest::reports;
using report_building::ContributionCopyTicket;

// The sums by account, category and kind, with their lines.
using Figures = std::vector<std::tuple<int64_t, int64_t, bool, int64_t, int64_t>>;

// The sums of the period (two %Q, twice over) as the sqlite3 tool groups
// them: the rows of the period by account, category key and kind, a split
// transaction by its live lines.
constexpr const char* kGroupedByAccount =
    "SELECT account, c, d, SUM(amount), COUNT(*) FROM (SELECT t.Account AS account, "
    PW_CONTRIBUTION_CATEGORY("t.Category") " AS c, IFNULL(t.TransactionType = 0, 0) AS d, t.Amount AS amount "
    "FROM Transactions t WHERE " PW_CONTRIBUTING_TRANSACTION " AND " PW_CONTRIBUTION_FLAG("t.SplitTransaction")
    " = 0 UNION ALL SELECT t.Account, " PW_CONTRIBUTION_CATEGORY("s.Category") ", IFNULL(t.TransactionType = 0, 0), "
    "s.Amount FROM Transactions t JOIN SplitTransactions s ON s.TransactionID = t.ID WHERE "
    PW_CONTRIBUTING_TRANSACTION " AND " PW_CONTRIBUTION_FLAG("t.SplitTransaction") " != 0 AND "
    PW_CONTRIBUTION_FLAG("s.Deleted") " = 0) WHERE account IS NOT NULL GROUP BY 1, 2, 3 ORDER BY 1, 2, 3;";

Figures Sorted(const report_building::ContributionSums& sums) {
  Figures figures;
  for (const auto& [key, sum] : sums)
    figures.emplace_back(key.account, key.category, key.deposit, sum.amount, sum.lines);
  std::sort(figures.begin(), figures.end());
  return figures;
}

class ContributionCopy : public Reports {
 protected:
  void SetUp() override {
    Reports::SetUp();
    ASSERT_TRUE(reader.Open(path.c_str(), true));
    ASSERT_TRUE(other.Open(path.c_str(), false));
  }
  void TearDown() override {
    report_building::ForgetContributionCopies();
    Reports::TearDown();
  }

  Figures Statement(const Period& p) {
    Figures figures;
    for (const auto& row : SplitLines(Sql(path, StringPrintf(kGroupedByAccount, p.from, p.to, p.from, p.to).c_str())))
      figures.emplace_back(std::stoll(row[0]), std::stoll(row[1]), row[2] == "1", std::stoll(row[3]),
                           std::stoll(row[4]));
    return figures;
  }
  // The sums through the reader's connection, with the ticket or without
  // a copy.
  Figures Read(const Period& p, const ContributionCopyTicket* ticket) {
    report_building::ContributionSums sums;
    EXPECT_TRUE(report_building::ReadContributionSums(&reader, p.from, p.to, false, &sums, ticket));
    return Sorted(sums);
  }
  // Every period read with a ticket taken now equals the statement and
  // the pass without the copy; whether the copy was read.
  bool CheckReports(const ContributionCopyTicket& ticket) {
    bool fromCopy = true;
    for (const Period& p : {Period{"2024-01-01", "2024-12-31"}, Period{"2024-02-01", "2024-02-29"}}) {
      SCOPED_TRACE(p.from);
      const Figures withCopy = Read(p, &ticket);
      fromCopy = fromCopy && report_building::LastReadFromCopyForTesting();
      EXPECT_EQ(withCopy, Statement(p));
      EXPECT_EQ(withCopy, Read(p, nullptr));
    }
    return fromCopy;
  }
  ContributionCopyTicket Build() {
    ContributionCopyTicket ticket = report_building::TakeContributionCopyTicket(store());
    EXPECT_TRUE(report_building::BuildContributionCopy(&reader, ticket));
    EXPECT_TRUE(report_building::IsContributionCopyReady(ticket));
    return ticket;
  }

  LDataStore reader{kNoOpen};  // the report's connection
  LDataStore other{kNoOpen};   // another connection that writes
};

TEST_F(ContributionCopy, RandomWritesKeepTheReportsEqualToTheTable) {
  Build();
  std::mt19937 random(20261218);
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto anyRow = [this, &pick] {
    const int rows = std::stoi(Sql(path, "SELECT COUNT(*) FROM Transactions;"));
    return Sql(path, ("SELECT rowid FROM Transactions LIMIT 1 OFFSET " + std::to_string(pick(rows)) + ";").c_str());
  };
  // The key of a transaction the engines can find.
  auto anyKey = [this, &pick] {
    const int rows = std::stoi(Sql(path, "SELECT COUNT(*) FROM Transactions WHERE ID IS NOT NULL;"));
    return Sql(path,
               ("SELECT ID FROM Transactions WHERE ID IS NOT NULL LIMIT 1 OFFSET " + std::to_string(pick(rows)) + ";")
                   .c_str());
  };
  const int categories[] = {groceries, fuel, salary, repairs, apples, gone, 0};
  const char* dates[] = {"2024-01-31", "2024-02-01", "2024-02-29", "2024-07-07", "2023-12-31", "2025-01-01"};
  // Values of the columns the pass reads, odd ones among them.
  struct Edit {
    const char* column;
    std::vector<const char*> values;
  };
  const std::vector<Edit> edits = {
      {"Account", {"1", "3", "NULL", "2"}},
      {"Category", {"NULL", "'7'", "2.5", "1", "3"}},
      {"TransactionType", {"0", "4", "NULL", "'0'"}},
      {"Amount", {"-125", "990", "0"}},
      {"TransactionDate", {"'2024-02-10'", "'2024-12-31'", "'2024-2-10'", "'x'", "NULL", "'2024-02-10 08:00'"}},
      {"Void", {"0", "1", "'x'", "NULL"}},
      {"ReferencedAccount", {"0", "3", "NULL", "'0'"}},
      {"SplitTransaction", {"0", "1", "'1'"}},
      {"Deleted", {"0", "1"}}};
  int fromCopy = 0, ownWrites = 0;
  for (int step = 0; step < 120; ++step) {
    SCOPED_TRACE(step);
    bool foreign = false;
    switch (pick(8)) {
      case 0: {  // the engine: a new transaction, split or not
        const bool split = pick(3) == 0;
        const std::string key = Add(pick(2) ? kChecking : kCreditCard, (pick(2) ? 1 : -1) * (100 + pick(5000)), 0, 0,
                                    categories[pick(7)], dates[pick(6)], pick(2) ? 0 : 4, split);
        if (split) AddLine(key, -100 - pick(900), categories[pick(7)], pick(4) == 0);
        break;
      }
      case 1:
      case 2: {  // plain SQL: an edit of a column the pass reads
        const Edit& edit = edits[static_cast<size_t>(pick(static_cast<int>(edits.size())))];
        ASSERT_TRUE(store()->Exec(
            StringPrintf("UPDATE Transactions SET %s = %s WHERE rowid = %s", edit.column,
                         edit.values[static_cast<size_t>(pick(static_cast<int>(edit.values.size())))], anyRow().c_str())
                .c_str()));
        break;
      }
      case 3: {  // the engine deletes, or plain SQL
        if (pick(2)) {
          LTransactionsTable transactions(store());
          transactions.DeleteTransaction(anyKey().c_str());
        } else {
          ASSERT_TRUE(store()->Exec(("DELETE FROM Transactions WHERE rowid = " + anyRow()).c_str()));
        }
        break;
      }
      case 4: {  // a write undone: a transaction rolled back, a savepoint undone
        LSQLWriteTransaction transaction(store());
        ASSERT_TRUE(store()->Exec(("UPDATE Transactions SET Amount = Amount + 1, TransactionDate = '2024-02-02' "
                                   "WHERE rowid = " +
                                   anyRow())
                                      .c_str()));
        if (pick(2)) {
          LSQLWriteTransaction inner(store());
          ASSERT_TRUE(
              store()->Exec("INSERT INTO Transactions (Account, Amount, TransactionDate, Deleted, Void, "
                            "SplitTransaction) VALUES (1, -77, '2024-02-03', 0, 0, 0)"));
        }
        break;  // never committed
      }
      case 5: {  // a write of the book's connection not committed while a report reads
        const ContributionCopyTicket ticket = report_building::TakeContributionCopyTicket(store());
        ASSERT_TRUE(store()->Exec("BEGIN IMMEDIATE"));
        const std::string row = anyRow();
        ASSERT_TRUE(store()->Exec(("UPDATE Transactions SET Amount = Amount - 3, TransactionDate = '2024-02-14', "
                                   "Deleted = 0, Void = 0 WHERE rowid = " +
                                   row)
                                      .c_str()));
        ASSERT_TRUE(
            store()->Exec("INSERT INTO Transactions (Account, Amount, TransactionDate, Deleted, Void, "
                          "SplitTransaction, TransactionType) VALUES (1, -55, '2024-02-15', 0, 0, 0, 4)"));
        CheckReports(ticket);  // the book before the write
        ASSERT_TRUE(store()->Exec("COMMIT"));
        break;
      }
      case 6: {  // another connection writes
        foreign = true;
        ASSERT_TRUE(other.Exec(("UPDATE Transactions SET Amount = Amount * 2 WHERE rowid = " + anyRow()).c_str()));
        break;
      }
      default: {  // the engine voids, or changes a date across months
        SetColumn("Transactions", anyKey(), pick(2) ? "Void" : "TransactionDate", pick(2) ? "1" : "2024-03-01");
        break;
      }
    }
    const bool read = CheckReports(report_building::TakeContributionCopyTicket(store()));
    if (foreign) {
      EXPECT_FALSE(read);  // stale: read as before
      Build();
    } else {
      ++ownWrites;
      fromCopy += read;
    }
  }
  // The book's own writes keep the copy in use.
  EXPECT_EQ(fromCopy, ownWrites);
}

// Many rows written at once, a schema change, a table emptied at once: the
// copy goes stale and is read no more until built again.
TEST_F(ContributionCopy, WritesTheWatcherCannotFollowMakeTheCopyStale) {
  struct Case {
    const char* name;
    const char* sql;
  };
  for (const Case& c : {Case{"many rows",
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20001) "
                             "INSERT INTO Transactions (Account, Amount, TransactionDate, Deleted, Void, "
                             "SplitTransaction) SELECT 1, -1, '2024-02-05', 0, 0, 0 FROM n"},
                        Case{"vacuum", "VACUUM"}, Case{"emptied", "DELETE FROM Transactions"},
                        Case{"index", "CREATE INDEX Odd ON Transactions (Amount); DROP INDEX Odd"}}) {
    SCOPED_TRACE(c.name);
    Build();
    ASSERT_TRUE(store()->Exec(c.sql));
    const ContributionCopyTicket ticket = report_building::TakeContributionCopyTicket(store());
    EXPECT_FALSE(report_building::IsContributionCopyReady(ticket));
    EXPECT_FALSE(CheckReports(ticket));
  }
}

// Built ahead on a worker: a report while it builds is right, and the copy
// is ready afterwards without a report; a build stopped at once ends.
TEST_F(ContributionCopy, BuiltAheadOnAWorker) {
  report_building::BuildContributionCopyAhead(store());
  CheckReports(report_building::TakeContributionCopyTicket(store()));
  for (int i = 0; i < 1000 && report_building::IsContributionCopyBuildingForTesting(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_FALSE(report_building::IsContributionCopyBuildingForTesting());
  const ContributionCopyTicket ticket = report_building::TakeContributionCopyTicket(store());
  EXPECT_TRUE(report_building::IsContributionCopyReady(ticket));
  EXPECT_TRUE(CheckReports(ticket));
  EXPECT_GT(report_building::ContributionCopyBytes(ticket), 0u);

  ASSERT_TRUE(other.Exec("UPDATE Transactions SET Amount = Amount + 1"));
  report_building::BuildContributionCopyAhead(store());
  report_building::ForgetContributionCopies();
  EXPECT_FALSE(report_building::IsContributionCopyBuildingForTesting());
}

}  // namespace
