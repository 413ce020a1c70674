// The category report's rows kept in memory: after every write (the
// program's engines and plain SQL on the book's connection, another
// connection, another process through the sqlite3 tool, writes rolled back
// or not yet committed while a report reads) a report's sums equal the
// grouped statement and the pass over the table without the copy, and the
// copy is used exactly when the file's change counter has not moved since
// it was read; the copy built ahead on a worker never keeps a write of the
// book waiting, is thrown away when the book is written while it is read, is
// right when asked for meanwhile, and stops at once when the book closes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/reports/LContributionCopy.h"
#include "app/reports/LReportContributions.h"
#include "datastore/LCategoryContributions.h"
#include "foundation/LThread.h"
#include "tests/app/reports/ReportBook.h"

namespace {

using namespace pwtest::reports;
using report_building::ContributionCopyBuild;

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

// Rows enough for several ranges of a build.
constexpr const char* kManyRows =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
    "INSERT INTO Transactions (Account, Amount, Category, TransactionDate, TransactionType, Deleted, Void, "
    "ReferencedAccount, SplitTransaction) SELECT 1, -i, 1 + i % 3, '2024-02-' || printf('%02d', 1 + i % 28), 4, 0, "
    "0, 0, 0 FROM n";

Figures Sorted(const report_building::ContributionSums& sums) {
  Figures figures;
  for (const auto& [key, sum] : sums)
    figures.emplace_back(key.account, key.category, key.deposit, sum.amount, sum.lines);
  std::sort(figures.begin(), figures.end());
  return figures;
}

// The change counter in the file's header, as the bytes on disk give it.
uint32_t CounterOnDisk(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  unsigned char bytes[28] = {};
  file.read(reinterpret_cast<char*>(bytes), sizeof bytes);
  return (uint32_t{bytes[24]} << 24) | (uint32_t{bytes[25]} << 16) | (uint32_t{bytes[26]} << 8) | bytes[27];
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
    report_building::SetContributionCopyAhead(false);
    report_building::SetContributionCopyRangeHookForTesting(nullptr);
    Reports::TearDown();
  }

  Figures Statement(const Period& p) {
    Figures figures;
    for (const auto& row : SplitLines(Sql(path, StringPrintf(kGroupedByAccount, p.from, p.to, p.from, p.to).c_str())))
      figures.emplace_back(std::stoll(row[0]), std::stoll(row[1]), row[2] == "1", std::stoll(row[3]),
                           std::stoll(row[4]));
    return figures;
  }
  // The sums through the reader's connection, with the book's copy or
  // without a copy.
  Figures Read(const Period& p, bool withCopy) {
    const report_building::ContributionCopyTicket ticket = report_building::TakeContributionCopyTicket(store());
    return Read(p, withCopy ? &ticket : nullptr);
  }
  Figures Read(const Period& p, const report_building::ContributionCopyTicket* ticket) {
    report_building::ContributionSums sums;
    EXPECT_TRUE(report_building::ReadContributionSums(&reader, p.from, p.to, false, &sums, ticket));
    return Sorted(sums);
  }
  // Every period read with the book's copy equals the statement and the
  // pass without the copy; whether every one was read from the copy.
  bool CheckReports() {
    bool fromCopy = true;
    for (const Period& p : {Period{"2024-01-01", "2024-12-31"}, Period{"2024-02-01", "2024-02-29"}}) {
      SCOPED_TRACE(p.from);
      const Figures withCopy = Read(p, true);
      fromCopy = fromCopy && report_building::LastReadFromCopyForTesting();
      EXPECT_EQ(withCopy, Statement(p));
      EXPECT_EQ(withCopy, Read(p, false));
    }
    return fromCopy;
  }
  // Waits (at most about 2 minutes: the build gives way to all other work)
  // for a build ahead to end.
  void AwaitBuild() {
    for (int i = 0; i < 12000 && report_building::IsContributionCopyBuildingForTesting(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(report_building::IsContributionCopyBuildingForTesting());
  }

  LDataStore reader{kNoOpen};  // the report's connection
  LDataStore other{kNoOpen};   // another connection that writes
};

TEST_F(ContributionCopy, AReportSumsTheCopyOnlyWhileTheFileIsAsItWasRead) {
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
      {"Account", {"1", "3", "NULL", "2", "'1'"}},
      {"Category", {"NULL", "'7'", "2.5", "1", "3"}},
      {"TransactionType", {"0", "4", "NULL", "'0'"}},
      {"Amount", {"-125", "990", "0", "'12'", "9223372036854775807"}},
      {"TransactionDate", {"'2024-02-10'", "'2024-12-31'", "'2024-2-10'", "'x'", "NULL", "'2024-02-10 08:00'"}},
      {"Void", {"0", "1", "'x'", "NULL"}},
      {"ReferencedAccount", {"0", "3", "NULL", "'0'"}},
      {"SplitTransaction", {"0", "1", "'1'"}},
      {"Deleted", {"0", "1"}}};
  bool ready = false;
  int fromCopy = 0, notFromCopy = 0;
  for (int step = 0; step < 150; ++step) {
    SCOPED_TRACE(step);
    if (pick(2) == 0) {
      const ContributionCopyBuild built = report_building::BuildContributionCopy(&reader, store());
      ASSERT_TRUE(built == ContributionCopyBuild::kBuilt || built == ContributionCopyBuild::kCurrent);
      ready = true;
      EXPECT_TRUE(CheckReports());
    }
    const uint32_t before = CounterOnDisk(path);
    switch (pick(10)) {
      case 0: {  // the engine: a new transaction, split or not, or a transfer
        const bool split = pick(3) == 0;
        const std::string key =
            Add(pick(2) ? kChecking : kCreditCard, (pick(2) ? 1 : -1) * (100 + pick(5000)), 0,
                pick(4) == 0 ? kCreditCard : 0, categories[pick(7)], dates[pick(6)], pick(2) ? 0 : 4, split);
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
        const report_building::ContributionCopyTicket ticket = report_building::TakeContributionCopyTicket(store());
        ASSERT_TRUE(store()->Exec("BEGIN IMMEDIATE"));
        ASSERT_TRUE(store()->Exec(("UPDATE Transactions SET Amount = Amount - 3, TransactionDate = '2024-02-14', "
                                   "Deleted = 0, Void = 0 WHERE rowid = " +
                                   anyRow())
                                      .c_str()));
        ASSERT_TRUE(
            store()->Exec("INSERT INTO Transactions (Account, Amount, TransactionDate, Deleted, Void, "
                          "SplitTransaction, TransactionType) VALUES (1, -55, '2024-02-15', 0, 0, 0, 4)"));
        const Period february{"2024-02-01", "2024-02-29"};
        const Figures old = Read(february, false);
        EXPECT_EQ(Read(february, &ticket), old);  // the book as it was before the write
        EXPECT_EQ(report_building::LastReadFromCopyForTesting(), ready);
        ASSERT_TRUE(store()->Exec("COMMIT"));
        break;
      }
      case 6: {  // another connection writes
        ASSERT_TRUE(other.Exec(("UPDATE Transactions SET Amount = Amount * 2 WHERE rowid = " + anyRow()).c_str()));
        break;
      }
      case 7: {  // another process writes
        int status = -1;
        pwtest::SqlTool(path,
                        "UPDATE Transactions SET Amount = Amount + 7, TransactionDate = '2024-02-20' WHERE rowid = " +
                            anyRow() + ";",
                        &status);
        ASSERT_EQ(status, 0);
        break;
      }
      case 8: {  // a split line written apart from its transaction
        ASSERT_TRUE(
            store()->Exec("UPDATE SplitTransactions SET Amount = Amount - 1 WHERE rowid = "
                          "(SELECT MIN(rowid) FROM SplitTransactions)"));
        break;
      }
      default: {  // the engine voids, or changes a date across months
        SetColumn("Transactions", anyKey(), pick(2) ? "Void" : "TransactionDate", pick(2) ? "1" : "2024-03-01");
        break;
      }
    }
    // The copy is read exactly when the file is as it was when the copy
    // was read (its counter on disk unmoved), and every report is right.
    const bool moved = CounterOnDisk(path) != before;
    if (moved) ready = false;
    const bool read = CheckReports();
    EXPECT_EQ(read, ready) << "counter moved: " << moved;
    (read ? fromCopy : notFromCopy) += 1;
  }
  EXPECT_GT(fromCopy, 10);
  EXPECT_GT(notFromCopy, 10);
}

// A file whose rowids are too sparse, or that keeps a write-ahead log: no
// copy is made, and a report reads the table.
TEST_F(ContributionCopy, NoCopyOfAFileItCannotStandFor) {
  struct Case {
    const char* name;
    const char* sql;
    ContributionCopyBuild build;
  };
  for (const Case& c : {Case{"sparse rowids",
                             "INSERT INTO Transactions (rowid, Account, Amount, TransactionDate, Deleted, Void, "
                             "ReferencedAccount, SplitTransaction) VALUES (1000000000000, 1, -5, '2024-02-05', 0, 0, "
                             "0, 0)",
                             ContributionCopyBuild::kSparse},
                        Case{"write-ahead log", "PRAGMA journal_mode = WAL", ContributionCopyBuild::kFailed}}) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(store()->Exec(c.sql));
    EXPECT_EQ(report_building::BuildContributionCopy(&reader, store()), c.build);
    EXPECT_FALSE(CheckReports());
  }
}

// Holds a build ahead between its ranges (no transaction open) from its
// second range on, until released or stopped.
struct RangeHold {
  RangeHold() {
    report_building::SetContributionCopyRangeHookForTesting([this](LTaskContext* stop) {
      if (++ranges != 2 || !stop) return;
      held = true;
      if (stop->WaitForFd(release, -1) == kWaitStopped) stopped = true;
    });
  }
  ~RangeHold() { report_building::SetContributionCopyRangeHookForTesting(nullptr); }
  RangeHold(const RangeHold&) = delete;
  RangeHold& operator=(const RangeHold&) = delete;
  void AwaitHeld() {
    for (int i = 0; i < 2000 && !held; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(held.load());
  }

  LSignalObject release;
  std::atomic<int> ranges{0};
  std::atomic<bool> held{false};
  std::atomic<bool> stopped{false};
};

// A report asked while the copy is built ahead reads the table and is
// right; the next, once the build is done, sums the copy. A write of the
// book meanwhile neither waits for the build (the book's connection waits
// for no lock here) nor is missed: the build sees the file change and ends
// unused, and the one after it gives the copy.
TEST_F(ContributionCopy, BuiltAheadWhileTheBookIsReadAndWritten) {
  ASSERT_TRUE(store()->Exec(kManyRows));
  report_building::SetContributionCopyAhead(true);
  for (const bool write : {false, true}) {
    SCOPED_TRACE(write ? "written while built" : "read while built");
    report_building::ForgetContributionCopies();
    RangeHold hold;
    report_building::BuildContributionCopyAhead(store());
    hold.AwaitHeld();
    EXPECT_FALSE(CheckReports());
    if (write) {
      ASSERT_TRUE(store()->Exec("PRAGMA busy_timeout = 0"));
      Add(kChecking, -4321, 0, 0, groceries, "2024-02-11", 4);
      ASSERT_TRUE(store()->Exec("PRAGMA busy_timeout = 20000"));
    }
    hold.release.Signal();
    AwaitBuild();
    EXPECT_GE(hold.ranges.load(), 2);
    EXPECT_EQ(report_building::LastContributionCopyBuildForTesting(),
              write ? ContributionCopyBuild::kChanged : ContributionCopyBuild::kBuilt);
    EXPECT_EQ(CheckReports(), !write);
    if (write) {
      report_building::BuildContributionCopyAhead(store());
      AwaitBuild();
      EXPECT_EQ(report_building::LastContributionCopyBuildForTesting(), ContributionCopyBuild::kBuilt);
      EXPECT_TRUE(CheckReports());
      EXPECT_GT(report_building::ContributionCopyBytes(report_building::TakeContributionCopyTicket(store())), 6000u);
    }
  }
}

// The book closed while its copy is built: the build stops within its
// range and leaves no copy.
TEST_F(ContributionCopy, ABuildStopsWhenTheBookCloses) {
  ASSERT_TRUE(store()->Exec(kManyRows));
  report_building::SetContributionCopyAhead(true);
  RangeHold hold;
  report_building::BuildContributionCopyAhead(store());
  hold.AwaitHeld();
  report_building::ForgetContributionCopies();
  EXPECT_TRUE(hold.stopped.load());
  EXPECT_FALSE(report_building::IsContributionCopyBuildingForTesting());
  EXPECT_EQ(report_building::LastContributionCopyBuildForTesting(), ContributionCopyBuild::kFailed);
  EXPECT_EQ(report_building::TakeContributionCopyTicket(store()).copy, nullptr);
  EXPECT_FALSE(CheckReports());
}

}  // namespace
