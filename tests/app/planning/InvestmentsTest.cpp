// Investment types and their stored signs, totals, the investment rows and
// the securities table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/planning/LInvestments.h"
#include "app/planning/LSecurities.h"
#include "datastore/LAppTables.h"
#include "foundation/LLocaleFormat.h"
#include "tests/app/planning/PlanningTestUtil.h"

namespace {

using Investments = pwtest::PlanningBook;

// Typed as 10 shares at 12.50, 5.00 commission, no total: what each type
// stores, and that turning the stored amounts back gives what was typed.
TEST(InvestmentSigns, EveryType) {
  // The expected signs are those of the stored row. 10 shares at 1250 cents make 12500; the 500
  // commission is added for the other types, giving 13000, and taken off for a sell, giving 12000.
  // The commission itself keeps its sign for each type.
  const struct {
    int type;
    const char* name;
    int shares;
    int64_t price, commission, total;
  } kTypes[] = {
      {kInvestmentBuy, "Buy", 10, -1250, 500, -13000},
      // A sell leaves the proceeds less the commission.
      {kInvestmentSell, "Sell", -10, 1250, 500, 12000},
      {kInvestmentDividend, "Dividend", 10, 1250, 500, -13000},
      {kInvestmentIncome, "Income", 10, 1250, 500, 13000},
      {kInvestmentMiscExpense, "Misc Expense", 10, -1250, 500, -13000},
      {kInvestmentDeposit, "Deposit", 10, 1250, 500, 13000},
      {kInvestmentWithdraw, "Withdraw", 10, -1250, 500, -13000},
  };
  for (const auto& t : kTypes) {
    SCOPED_TRACE(t.name);
    EXPECT_STREQ(InvestmentTypeName(t.type), t.name);
    LInvestmentAmounts amounts;
    amounts.nShares = 10;
    amounts.nPrice = 1250;
    amounts.nCommission = 500;
    // The amounts are changed in place. The total is still zero here, so it is worked out from
    // shares, price and commission instead of being taken as typed.
    ASSERT_TRUE(PrepareInvestmentAmounts(t.type, amounts));
    EXPECT_EQ(amounts.nShares, t.shares);
    EXPECT_EQ(amounts.nPrice, t.price);
    EXPECT_EQ(amounts.nCommission, t.commission);
    EXPECT_EQ(amounts.nTotal, t.total);
    // This works on the prepared amounts, so the total comes back as the size of the one worked
    // out, 12000 for the sell, and not as the zero it started from.
    TurnInvestmentSigns(t.type, amounts);
    EXPECT_EQ(amounts.nShares, 10);
    EXPECT_EQ(amounts.nPrice, 1250);
    EXPECT_EQ(amounts.nTotal, t.total < 0 ? -t.total : t.total);
  }
  // The types run from 0 to 6. A number on either side of that range gives an empty string, not a
  // null pointer, which EXPECT_STREQ would tell apart.
  EXPECT_STREQ(InvestmentTypeName(7), "");
  EXPECT_STREQ(InvestmentTypeName(-1), "");
}

// A dividend's total is stored negated whether it was typed or worked out.
TEST(InvestmentSigns, DividendTotalHasOneSignOnEveryPath) {
  // With no shares or price, the typed total is kept and just its sign changes. The second case
  // reaches the same figure by multiplying, 100 * 40 = 4000.
  LInvestmentAmounts typed;
  typed.nTotal = 4000;
  ASSERT_TRUE(PrepareInvestmentAmounts(kInvestmentDividend, typed));
  EXPECT_EQ(typed.nTotal, -4000);
  LInvestmentAmounts computed;
  computed.nShares = 100;
  computed.nPrice = 40;
  ASSERT_TRUE(PrepareInvestmentAmounts(kInvestmentDividend, computed));
  EXPECT_EQ(computed.nTotal, -4000);
}

// A total that would pass the money limit, or overflow, is refused and the
// amounts stay as typed.
TEST(InvestmentSigns, TotalsBeyondTheLimitAreRefused) {
  LInvestmentAmounts huge;
  huge.nShares = 2000000000;
  huge.nPrice = kMoneyLimit - 1;
  EXPECT_FALSE(PrepareInvestmentAmounts(kInvestmentBuy, huge));
  // A buy that is accepted has its price negated, so a price still positive shows that the refusal
  // came before any amount was changed.
  EXPECT_EQ(huge.nPrice, kMoneyLimit - 1);
  EXPECT_EQ(huge.nTotal, 0);
  LInvestmentAmounts edge;
  edge.nShares = 1;
  edge.nPrice = kMoneyLimit - 2;
  edge.nCommission = 1;
  // 1 * (limit - 2) + 1 is limit - 1, the largest total that is still accepted.
  EXPECT_TRUE(PrepareInvestmentAmounts(kInvestmentBuy, edge));
  EXPECT_EQ(edge.nTotal, -(kMoneyLimit - 1));
  // A sell's commission comes off its proceeds: under the limit; proceeds
  // of the limit itself are refused.
  edge = LInvestmentAmounts();
  edge.nShares = 1;
  edge.nPrice = kMoneyLimit - 1;
  edge.nCommission = 1;
  EXPECT_TRUE(PrepareInvestmentAmounts(kInvestmentSell, edge));
  EXPECT_EQ(edge.nTotal, kMoneyLimit - 2);
  // Start again from empty amounts: the call above left its stored signs and a total in this
  // struct, and a total that is not zero would count as typed.
  edge = LInvestmentAmounts();
  edge.nShares = 1;
  edge.nPrice = kMoneyLimit;
  EXPECT_FALSE(PrepareInvestmentAmounts(kInvestmentSell, edge));
}

TEST_F(Investments, LiveRowsAndUpdates) {
  LInvestmentsTable investments(store());
  char key[kShortTextSize];
  ASSERT_TRUE(investments.AddInvestment(key, {.nAccount = 60,
                                              .szNote = "first",
                                              .szDate = "2024-01-10",
                                              .bCleared = true,
                                              .nSecurity = 3,
                                              .nShares = 10,
                                              .nPricePaid = -1250,
                                              .nCommission = 500,
                                              .nTotalCost = -13000}));
  // An update writes the whole row, not just the fields named. The commission is left out here, so
  // the stored 500 becomes 0 in the row read back below.
  EXPECT_TRUE(investments.UpdateInvestment(key, {.nAccount = 61,
                                                 .szNote = "it's sold",
                                                 .szDate = "2024-02-11",
                                                 .bCleared = true,
                                                 .nType = 1,
                                                 .nSecurity = 4,
                                                 .nShares = -4,
                                                 .nPricePaid = 1300,
                                                 .nTotalCost = 5200}));
  // The columns come in table order, and a single line of output also shows that the update
  // changed the row instead of adding one.
  EXPECT_EQ(Query("SELECT * FROM Investments"), std::string(key) + "|61|0|it's sold|2024-02-11|1|1|4|-4|1300|0|5200|0");
  LTransaction record;
  EXPECT_TRUE(investments.GetLiveRecord(record, key));
  // A row is live only when its Deleted holds 0. An empty string and NULL count as deleted just as
  // 1 does, so a test for "not 1" would let them through.
  for (const char* deleted : {"1", "''", "NULL"}) {
    Query(std::string("UPDATE Investments SET Deleted = ") + deleted);
    EXPECT_FALSE(investments.GetLiveRecord(record, key)) << deleted;
    // The third argument lets the lookup return a deleted row too.
    EXPECT_TRUE(investments.GetLiveRecord(record, key, true)) << deleted;
    EXPECT_FALSE(investments.UpdateInvestment(
        key, {.nAccount = 61, .szDate = "2024-02-11", .nType = 1, .nSecurity = 4, .nShares = -4}))
        << deleted;
  }
  // The refused updates carried no note, so one that had gone through would have blanked this
  // text.
  EXPECT_EQ(Query("SELECT Note FROM Investments"), "it's sold");
}

TEST_F(Investments, SecuritiesByExactName) {
  LSecuritiesTable securities(store());
  char acme[kShortTextSize], quote[kShortTextSize], other[kShortTextSize];
  ASSERT_TRUE(securities.AddSecurity(acme, "Acme", "ACM", 1234));
  ASSERT_TRUE(securities.AddSecurity(quote, "O'Brien's Fund", "", 0));
  // Letter case makes another name; a taken name is refused.
  ASSERT_TRUE(securities.AddSecurity(other, "ACME", "", 0));
  // The buffer starts with text in it so that the check below can tell a key cleared on refusal
  // from one left untouched.
  char none[kShortTextSize] = "stale";
  EXPECT_FALSE(securities.AddSecurity(none, "Acme", "X", 1));
  EXPECT_STREQ(none, "");
  EXPECT_EQ(securities.FindIdByName("Acme"), std::stoi(acme));
  EXPECT_EQ(securities.FindIdByName("O'Brien's Fund"), std::stoi(quote));
  // 0 means no live security has exactly this name; "Acme" and "ACME" both exist here and neither
  // matches.
  EXPECT_EQ(securities.FindIdByName("acme"), 0);
  // Quotes in a name are compared as text. Pasted into the SQL unescaped, this one would make the
  // condition true and return some row's key.
  EXPECT_EQ(securities.FindIdByName("Acme' OR '1'='1"), 0);
  EXPECT_EQ(Query("SELECT SecurityName, Symbol, Price, Deleted FROM Securities WHERE ID = " + std::string(acme)),
            "Acme|ACM|1234|0");

  // Renaming onto another live name is refused; onto its own name is not.
  EXPECT_FALSE(securities.UpdateSecurity(other, "Acme", "", 0));
  EXPECT_TRUE(securities.UpdateSecurity(acme, "Acme", "ACME", 1500));
  EXPECT_TRUE(securities.UpdateSecurity(other, "Acme Two", "AC2", 10));

  // Deleted: gone from lookups, the name free again; investments keep the
  // key.
  EXPECT_TRUE(securities.DeleteSecurity(acme));
  EXPECT_FALSE(securities.DeleteSecurity(acme));
  EXPECT_FALSE(securities.UpdateSecurity(acme, "Acme", "", 0));
  EXPECT_EQ(securities.FindIdByName("Acme"), 0);
  bool created = false;
  // The spaces around the name are trimmed before the lookup. The deleted row is not revived: a
  // new one is added with its own key and the price 999.
  const int again = FindOrCreateSecurity(store(), "  Acme ", 999, &created);
  EXPECT_TRUE(created);
  EXPECT_NE(again, std::stoi(acme));
  // The flag is still true from the call above, so it must be reset when the name is found. The
  // price passed here is ignored, as the last query of this test shows.
  EXPECT_EQ(FindOrCreateSecurity(store(), "Acme", 1, &created), again);
  EXPECT_FALSE(created);
  // A name of nothing but spaces is empty once trimmed: no row is added and the key is 0.
  EXPECT_EQ(FindOrCreateSecurity(store(), "   ", 1, &created), 0);
  EXPECT_FALSE(created);
  EXPECT_EQ(Query("SELECT Price FROM Securities WHERE SecurityName = 'Acme' AND Deleted = 0"), "999");
}

TEST_F(Investments, NameOrSymbolSearch) {
  LSecuritiesTable securities(store());
  char key[kShortTextSize];
  ASSERT_TRUE(securities.AddSecurity(key, "Vanguard Total", "VTSAX", 0));
  const struct {
    const char* text;
    // The text may stand anywhere in the name or the symbol, in either letter case. "%" and "_"
    // are ordinary characters here; as LIKE wildcards they would match this row.
    bool found;
  } kSearches[] = {{"total", true}, {"VANGUARD", true}, {"tsa", true}, {"vtsax", true},
                   {"fund", false}, {"%", false},       {"_", false}};
  char gone[kShortTextSize];
  // This name contains "total" as well, so the search of the list would return a second key if it
  // did not skip deleted rows.
  ASSERT_TRUE(securities.AddSecurity(gone, "Total Gone", "TG", 0));
  ASSERT_TRUE(securities.DeleteSecurity(gone));
  for (const auto& s : kSearches) {
    EXPECT_EQ(securities.NameOrSymbolContains(key, s.text), s.found) << s.text;
    // The search of the whole list finds what the one-row test finds.
    std::vector<int64_t> keys;
    // Finding nothing is still a success: the call returns true with an empty list.
    ASSERT_TRUE(FindSecuritiesContaining(securities, s.text, &keys));
    EXPECT_EQ(keys, s.found ? std::vector<int64_t>{std::stoll(key)} : std::vector<int64_t>{}) << s.text;
  }
  EXPECT_FALSE(securities.NameOrSymbolContains("999", "total"));
}

TEST_F(Investments, DeletingSeveralSecuritiesIsOneWrite) {
  LSecuritiesTable securities(store());
  char a[kShortTextSize], b[kShortTextSize];
  ASSERT_TRUE(securities.AddSecurity(a, "Alpha", "A", 100));
  ASSERT_TRUE(securities.AddSecurity(b, "Beta", "B", 200));
  // The trigger fails the second row alone. The first has been marked deleted by then, so the dump
  // can match only if that change is rolled back too.
  Query(std::string("CREATE TRIGGER NoB BEFORE UPDATE ON Securities WHEN OLD.ID = ") + b +
        " BEGIN SELECT RAISE(ABORT, 'injected'); END");
  const std::string before = Query(".dump");
  EXPECT_FALSE(DeleteSecurities(securities, {a, b}));
  EXPECT_EQ(Query(".dump"), before);
  Query("DROP TRIGGER NoB");
  // A key without a row does not fail the batch, although DeleteSecurity returns false when it has
  // no live row to delete.
  EXPECT_TRUE(DeleteSecurities(securities, {a, "999", b}));
  EXPECT_EQ(Query("SELECT group_concat(Deleted) FROM Securities"), "1,1");
  LKeyedTextRows rows;
  ASSERT_TRUE(ListSecurities(securities, kRecordsInTableOrder, &rows));
  EXPECT_EQ(rows.Size(), 0u);
}

}  // namespace
