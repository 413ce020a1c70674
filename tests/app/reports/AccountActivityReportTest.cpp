// The account activity report on the shared book: each row's texts and
// balance follow the data store's balance routine over every period, for an
// asset and a liability account, and an investment account's lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/reports/LAccountActivityReport.h"
#include "tests/app/reports/ReportBook.h"

namespace {

using namespace pwtest::reports;

// The expected rows come from two sources: raw columns read with SQL from the book's file, and
// payee text and balance asked of LTransactionsTable. The display rules are rebuilt here, so a
// change to how the report words a row must be made here too.
TEST_F(Reports, AccountActivityFollowsTheBalanceRoutine) {
  LTransactionsTable transactions(store());
  for (int account : {kChecking, kCreditCard}) {
    for (const Period& p : kPeriods) {
      SCOPED_TRACE(std::to_string(account) + " " + p.from);
      std::vector<std::string> expected;
      // The cells are used by position below, row[0] being the ID and row[9] the
      // ReferencedAccount, so a new column belongs at the end. The order by date, then ID, matters
      // because the row lists are compared in sequence.
      const auto rows = SplitLines(
          Sql(path, Fill("SELECT t.ID, IFNULL(t.Reconciled, 0), t.TransactionDate, IFNULL(t.Void, 0), "
                         "t.SplitTransaction, t.Category, IFNULL((SELECT PayCategory FROM Categories WHERE ID = "
                         "t.Category AND Deleted = 0), ''), t.Amount, t.TransactionType, t.ReferencedAccount "
                         "FROM Transactions t WHERE t.Deleted = 0 AND t.Account = " +
                             std::to_string(account) +
                             " AND t.TransactionDate BETWEEN '@from' AND '@to' ORDER BY t.TransactionDate, t.ID;",
                         p)));
      for (const auto& row : rows) {
        char payee[kShortTextSize];
        transactions.GetPayeeText(row[0].c_str(), payee);
        // A split wins over the row's own category, and category 0 over the name lookup. A deleted
        // or missing category gives an empty text.
        const std::string category = row[4] == "1" ? "-split-" : row[5] == "0" ? "Not categorized" : row[6];
        const int64_t amount = std::stoll(row[7]);
        // A transfer takes its side from the sign of its amount; other rows take it from the type,
        // where 0 is a deposit, whatever the sign.
        const bool deposit = row[9] != "0" ? amount > 0 : row[8] == "0";
        // A payment shows its amount negated: -4000 appears as Money(4000), while a positive
        // amount of a non-deposit type stays in the payment column as a negative figure.
        expected.push_back(std::string("0|5|") + (row[1] == "1" ? "R" : "") + "|" + row[2] + "|" +
                           (row[3] == "1" ? "VOID*VOID*VOID" : payee) + "|" + category + "|" +
                           (deposit ? "" : Money(-amount)) + "|" + (deposit ? Money(amount) : "") + "|" +
                           Money(transactions.GetBalanceAtTransaction(row[0].c_str(), false)));
      }
      const LReportPeriod period = MakePeriod(p);
      LAccountActivityReport report(&profile, &period, account);
      EXPECT_TRUE(report.GenerateRows());
      EXPECT_EQ(RowTexts(report), expected);
      EXPECT_EQ(report.nCount, static_cast<int>(rows.size()));
      EXPECT_EQ(report.pColumns, account == kChecking ? kAssetActivityColumns : kLiabilityActivityColumns);
    }
  }
  const LReportPeriod all = MakePeriod({"2000-01-01", "2030-12-31"});
  LAccountActivityReport checking(&profile, &all, kChecking);
  EXPECT_STREQ(checking.szTitle, "Checking Account Transactions");
  // The title is ready before any rows are generated. Without an account name it keeps the leading
  // space.
  LAccountActivityReport deleted(&profile, &all, old);
  EXPECT_STREQ(deleted.szTitle, " Transactions");
}

TEST_F(Reports, InvestmentActivity) {
  const LReportPeriod year = MakePeriod({"2024-01-01", "2024-12-31"});
  LAccountActivityReport report(&profile, &year, brokerage);
  EXPECT_EQ(report.pColumns, kInvestmentActivityColumns);
  EXPECT_TRUE(report.GenerateRows());
  // A sale has a negative quantity but a positive amount.
  EXPECT_EQ(
      RowTexts(report),
      (std::vector<std::string>{"0|5|2024-01-05|Buy|ACME Corp|10|$250.00", "0|5|2024-02-05|Sell|ACME Corp|-10|$250.00",
                                // A deleted security keeps its name here,
                                // as in the investment register.
                                "0|5|2024-03-05|Dividend|Old Fund|5|", "0|5|2024-04-05|Income|ACME Corp||",
                                "0|5|2024-05-05||ACME Corp||"}));
  EXPECT_EQ(report.nCount, 5);
  // Only the purchase of 2024-01-05 falls within January, hence one row.
  const LReportPeriod january = MakePeriod({"2024-01-01", "2024-01-31"});
  LAccountActivityReport one(&profile, &january, brokerage);
  EXPECT_TRUE(one.GenerateRows());
  EXPECT_EQ(one.nCount, 1);
}

}  // namespace
