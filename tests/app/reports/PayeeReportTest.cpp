// The expense report by payee on the shared book: its rows, plain and by
// account, equal the sqlite3 tool's sums of each payee over every period,
// and the known figures of a year.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/reports/LPayeeReport.h"
#include "tests/app/reports/ReportBook.h"

namespace {

using namespace pwtest::reports;

// For both layouts and each period, the expected rows are built from plain SQL over the tables in
// the report's row order, so a difference in a sum, a name, a cell or the sorting shows as a
// different text.
TEST_F(Reports, ByPayeeEqualsTheSumsOfEachPayee) {
  for (bool expand : {false, true}) {
    for (const Period& p : kPeriods) {
      SCOPED_TRACE(std::string(p.from) + (expand ? " expanded" : ""));
      // ReferencedAccount = 0 leaves transfers out, and IFNULL counts a row whose Void was not set
      // as not void.
      const std::string where = Fill(
          "FROM Transactions t WHERE t.Deleted = 0 AND IFNULL(t.Void, 0) = 0 AND "
          "t.ReferencedAccount = 0 AND t.TransactionDate BETWEEN '@from' AND '@to'",
          p);
      std::vector<std::string> expected;
      int count = 0;
      for (int mode = 0; mode < 2; ++mode) {
        // Expenses have their sign turned, so -4000 adds 4000, and the test s > 0 below works for
        // both sections.
        const std::string amount = mode == 0 ? "CASE WHEN t.Amount > 0 THEN t.Amount ELSE 0 END"
                                             : "CASE WHEN t.Amount < 0 THEN -t.Amount ELSE 0 END";
        if (mode == 1) expected.push_back("0|0|||");
        expected.push_back(mode == 0 ? "0|0|Income Payees||" : "0|0|Expense Payees||");
        // The payee is an ID as text, "0" for no payee. Deleted accounts give no row here although
        // their amounts stay in the payee's sum: over 2024 Acme spent 30.00, but the expanded rows
        // show just the 20.00 from Checking.
        auto accountRows = [&](const std::string& payee) {
          for (const auto& row : SplitLines(Sql(
                   path, "SELECT a.AcctName, (SELECT SUM(" + amount + ") " + where + " AND t.PayAccount = " + payee +
                             " AND t.Account = a.ID) AS s FROM Accounts a "
                             "WHERE a.Deleted = 0 AND s > 0 ORDER BY a.AcctName COLLATE NOCASE, a.rowid;")))
            expected.push_back("0|0||" + row[0] + "|" + Money(std::stoll(row[1])));
        };
        // There is no test of PayAccounts.Deleted, so a deleted payee with transactions in the
        // period is expected too.
        for (const auto& row : SplitLines(Sql(path, "SELECT p.ID, p.PayName, (SELECT SUM(" + amount + ") " + where +
                                                        " AND t.PayAccount = p.ID) AS s FROM PayAccounts p WHERE s > 0 "
                                                        "ORDER BY p.PayName COLLATE NOCASE, p.rowid;"))) {
          ++count;
          // Expanded, the amount moves to the account rows and the payee's own cell is empty; the
          // Unassigned row below keeps its amount in both layouts.
          expected.push_back("5|0|" + row[1] + "||" + (expand ? "" : Money(std::stoll(row[2]))));
          if (expand) accountRows(row[0]);
        }
        const std::string unassigned = Sql(path, "SELECT SUM(" + amount + ") " + where + " AND t.PayAccount = 0;");
        // SUM over no rows is NULL, which arrives as empty text, and std::stoll would throw on
        // that.
        if (!unassigned.empty() && std::stoll(unassigned) > 0) {
          ++count;
          expected.push_back("5|0|Unassigned||" + Money(std::stoll(unassigned)));
          if (expand) accountRows("0");
        }
      }
      const LReportPeriod period = MakePeriod(p);
      LPayeeReport report(&profile, &period, expand);
      EXPECT_TRUE(report.GenerateRows());
      EXPECT_EQ(RowTexts(report), expected);
      EXPECT_EQ(report.nCount, count);
    }
  }
}

// Amounts are in cents: Acme's income is 100000 + 10000 + 5000, its expenses 2000 + 1000; bob's
// expenses are 4000 + 1200.
TEST_F(Reports, ByPayeeKnownFigures) {
  const LReportPeriod year = MakePeriod({"2024-01-01", "2024-12-31"});
  LPayeeReport report(&profile, &year, false);
  EXPECT_TRUE(report.GenerateRows());
  // The deleted account's purchase counts for Acme; the transfer, the void
  // and the deleted row count nowhere; "bob" sorts between the capitals.
  EXPECT_EQ(RowTexts(report),
            (std::vector<std::string>{"0|0|Income Payees||", "5|0|Acme||$1,150.00", "5|0|bob||$30.00",
                                      "5|0|Unassigned||$7.00", "0|0|||", "0|0|Expense Payees||", "5|0|Acme||$30.00",
                                      "5|0|bob||$52.00", "5|0|Zed||$90.00", "5|0|Unassigned||$3.00"}));
  // A payee counts once per section: three income rows and four expense rows.
  EXPECT_EQ(report.nCount, 7);
}

}  // namespace
