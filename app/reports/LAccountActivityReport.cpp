// The activity report of one account: its rows of the period with their
// payee, category and running balance, or an investment account's
// investment lines.
#include <cstdint>
#include <string>
#include <vector>

#include "app/reports/LAccountActivityReport.h"
#include "app/reports/LReportContributions.h"
#include "datastore/LAccountsTable.h"
#include "datastore/LCategoriesTable.h"
#include "datastore/LCategoryContributions.h"
#include "foundation/LFormat.h"

using namespace report_building;

const LVColDynamicGlobal kAssetActivityColumns[] = {
    {"R", 2, kColumnCentre, false},       {"Date", 15, kColumnLeft, false},
    {"Payee", 20, kColumnLeft, true},     {"Category", 13, kColumnLeft, true},
    {"Payment", 15, kColumnRight, false}, {"Deposit", 15, kColumnRight, false},
    {"Balance", 15, kColumnRight, false}, {nullptr, 0, 0, false}};

const LVColDynamicGlobal kLiabilityActivityColumns[] = {
    {"R", 2, kColumnCentre, false},       {"Date", 12, kColumnLeft, false},
    {"Payee", 23, kColumnLeft, true},     {"Category", 20, kColumnLeft, true},
    {"Charge", 15, kColumnRight, false},  {"Deposit", 15, kColumnRight, false},
    {"Balance", 15, kColumnRight, false}, {nullptr, 0, 0, false}};

const LVColDynamicGlobal kInvestmentActivityColumns[] = {
    {"Date", 12, kColumnLeft, false},        {"Action", 10, kColumnLeft, true},
    {"Security", 15, kColumnLeft, true},     {"Number of Shares", 15, kColumnRight, false},
    {"Inv Amount", 15, kColumnRight, false}, {nullptr, 0, 0, false}};

namespace {

// Account activity: the sum of the account's non-void amounts before the
// period (through the account and date index, no row read apart); %s is
// SUM, or TOTAL to tell a sum out of the 64-bit range (SUM then fails)
// from a book that cannot be read.
constexpr const char* kBalanceBefore =
    "SELECT %s(CASE WHEN " PW_CONTRIBUTION_FLAG("t.Void") " = 0 THEN t.Amount ELSE 0 END) FROM Transactions t "
    "WHERE t.Account = %d AND t.Deleted = 0 AND t.TransactionDate < DATE('%Q')";
// The live account's starting balance.
constexpr const char* kStartingBalance = "SELECT AcctStartingBal FROM Accounts WHERE ID = %d AND Deleted = 0";
// The account's rows of the period in date and key order (the index gives
// the dates in order; only rows of one date are sorted) with the texts of
// their payee, transfer account and category: key, date, reconciled, void,
// amount, type, transfer, split, category, payee, transfer account.
constexpr const char* kActivityRows =
    "SELECT t.ID, t.TransactionDate, " PW_CONTRIBUTION_FLAG("t.Reconciled") ", " PW_CONTRIBUTION_FLAG("t.Void") ", "
    "t.Amount, CASE WHEN t.TransactionType IS NULL OR t.TransactionType = '' THEN -1 ELSE "
    "CAST(t.TransactionType AS INTEGER) END, " PW_CONTRIBUTION_FLAG("t.ReferencedAccount") ", "
    PW_CONTRIBUTION_FLAG("t.SplitTransaction") ", "
    "CASE WHEN " PW_CATEGORY_KEY("t.Category") " = 0 THEN 'Not categorized' ELSE c.PayCategory END, "
    "CASE WHEN " PW_CONTRIBUTION_FLAG("t.PayAccount") " = 0 THEN '' ELSE p.PayName END, x.AcctName "
    "FROM Transactions t "
    "LEFT JOIN Categories c ON c.ID = t.Category AND " PW_CONTRIBUTION_FLAG("c.Deleted") " = 0 "
    "LEFT JOIN PayAccounts p ON p.ID = t.PayAccount "
    "LEFT JOIN Accounts x ON x.ID = t.ReferencedAccount "
    "WHERE t.Account = %d AND t.Deleted = 0 AND t.TransactionDate >= DATE('%Q') AND "
    "t.TransactionDate <= DATE('%Q') ORDER BY t.TransactionDate, t.ID";

constexpr const char* kInvestmentRows =
    "SELECT i.TransactionDate, i.InvestmentType, s.SecurityName, i.NumberOfShares, i.PricePaid "
    "FROM Investments i LEFT JOIN Securities s ON s.ID = i.Security "
    "WHERE i.Account = %d AND i.TransactionDate >= DATE('%Q') AND i.TransactionDate <= "
    "DATE('%Q') AND i.Deleted = 0 ORDER BY i.TransactionDate, i.rowid";

}  // namespace

LAccountActivityReport::LAccountActivityReport(LProfile* profile, const LReportPeriod* period, int account)
    : LReport(profile, kAssetActivityColumns), pPeriod(period), nAccount(account) {
  char key[kShortTextSize], name[kShortTextSize] = "";
  SNPrintf(key, sizeof key, "%d", account);
  LAccountsTable accounts(profile->pStore);
  LTransaction record;
  if (accounts.GetLiveRecord(record, key)) record.GetString("AcctName", "", name);
  SNPrintf(szTitle, sizeof szTitle, "%s Transactions", name);
  bInvestment = accounts.IsInvestmentAccount(key);
  bAsset = accounts.IsAssetAccount(key);
  pColumns = bInvestment ? kInvestmentActivityColumns : (bAsset ? kAssetActivityColumns : kLiabilityActivityColumns);
  const PeriodDates dates(*period);
  SetPeriodSubtitle(dates.szFrom, dates.szTo);
}

bool LAccountActivityReport::GenerateRows() {
  StartRows();
  const PeriodDates dates(*pPeriod);
  char date[kShortTextSize], text[kShortTextSize], money[kShortTextSize], other[kShortTextSize];

  if (bInvestment) {
    static constexpr const char* kActions[] = {"Buy",          "Sell",    "Dividend", "Income",
                                               "Misc Expense", "Deposit", "Withdraw"};
    const LString sql = StringPrintf(kInvestmentRows, nAccount, dates.szFrom, dates.szTo);
    LSQLQuery q(pProfile->pStore, sql.c_str());
    for (; q.nColumns; q.Next()) {
      ++nCount;
      q.GetText(0, "", date);
      const int64_t type = q.GetInt64(1, -1);
      const char* action = type >= 0 && type <= 6 ? kActions[type] : "";
      char security[kShortTextSize], shares[kShortTextSize] = "";
      q.GetText(2, "", security);
      const int64_t count = q.GetInt64(3, 0);
      if (type >= 0 && type <= 2) SNPrintf(shares, sizeof shares, "%d", static_cast<int>(count));
      money[0] = '\0';
      int64_t cost = 0;
      if ((type == 0 || type == 1) &&
          (__builtin_mul_overflow(q.GetInt64(4, 0), count, &cost) || __builtin_sub_overflow(0, cost, &cost)))
        return FailRows(LReportFault::kTooLarge);
      if (type == 0 || type == 1) Money(cost, money);
      AddRow(5, kReportRowActivity, 0, 0, false, {date, action, security, shares, money});
    }
    return q.Failed() ? FailRows(LReportFault::kUnreadable) : true;
  }

  // Each row's balance is the starting balance and the sum of the
  // non-void amounts of the rows up to it in date and key order (rows of
  // the same date and key together, as SQL's running sum counts its peers);
  // the rows before the period in one sum.
  int64_t running = 0;
  {
    LSQLQuery before(pProfile->pStore, StringPrintf(kBalanceBefore, "SUM", nAccount, dates.szFrom).c_str());
    if (before.nColumns) running = before.GetInt64(0, 0);
    if (before.Failed()) {
      LSQLQuery total(pProfile->pStore, StringPrintf(kBalanceBefore, "TOTAL", nAccount, dates.szFrom).c_str());
      return FailRows(total.Failed() ? LReportFault::kUnreadable : LReportFault::kTooLarge);
    }
  }
  int64_t starting = 0;
  {
    LSQLQuery account(pProfile->pStore, StringPrintf(kStartingBalance, nAccount).c_str());
    if (account.nColumns) starting = account.GetInt64(0, 0);
    if (account.Failed()) return FailRows(LReportFault::kUnreadable);
  }
  struct Row {
    std::string reconciled, date, text, category, payment, deposit;
    int64_t running = 0;
  };
  std::vector<Row> rows;
  size_t peersFrom = 0;  // the first row of the current date and key
  int keyType = 0;       // the current key's SQLite type, and its value
  int64_t key = 0;
  const LString sql = StringPrintf(kActivityRows, nAccount, dates.szFrom, dates.szTo);
  LSQLQuery q(pProfile->pStore, sql.c_str());
  for (; q.nColumns; q.Next()) {
    q.GetText(1, "", date);
    const int type = q.GetType(0);
    const int64_t id = q.GetInt64(0, 0);
    if (rows.empty() || rows.back().date != date || type != keyType || (type != kSQLiteNull && id != key)) {
      for (size_t peer = peersFrom; peer < rows.size(); ++peer) rows[peer].running = running;
      peersFrom = rows.size();
      keyType = type;
      key = id;
    }
    const bool isVoid = q.GetInt64(3, 0) != 0;
    const int64_t amount = q.GetInt64(4, 0);
    const bool transfer = q.GetInt64(6, 0) != 0;
    if (isVoid) {
      CopyStringBounded(text, "VOID*VOID*VOID", sizeof text);
    } else if (transfer) {
      q.GetText(10, "", other);
      SNPrintf(text, sizeof text, amount <= 0 ? "Transfer to %s" : "Transfer from %s", other);
    } else {
      q.GetText(9, "", text);
    }
    char category[kShortTextSize];
    if (q.GetInt64(7, 0) != 0) {
      CopyStringBounded(category, "-split-", sizeof category);
    } else {
      q.GetText(8, "", category);
    }
    char payment[kShortTextSize] = "", deposit[kShortTextSize] = "";
    if (transfer ? amount > 0 : q.GetInt64(5, -1) == 0) {
      Money(amount, deposit);
    } else {
      // A payment of the least amount has no magnitude to show.
      if (amount == INT64_MIN) return FailRows(LReportFault::kTooLarge);
      Money(-amount, payment);
    }
    // A sum that leaves the 64-bit range fails the report, as it fails SQL's.
    if (!isVoid && !AddTo(running, amount)) return FailRows(LReportFault::kTooLarge);
    ++nCount;
    rows.push_back({q.GetInt64(2, 0) != 0 ? "R" : "", date, text, category, payment, deposit, 0});
  }
  if (q.Failed()) return FailRows(LReportFault::kUnreadable);
  for (size_t peer = peersFrom; peer < rows.size(); ++peer) rows[peer].running = running;
  for (const Row& row : rows) {
    int64_t balance = starting;
    if (bAsset ? !AddTo(balance, row.running) : __builtin_sub_overflow(starting, row.running, &balance))
      return FailRows(LReportFault::kTooLarge);
    Money(balance, money);
    AddRow(7, kReportRowActivity, 0, 0, false,
           {row.reconciled.c_str(), row.date.c_str(), row.text.c_str(), row.category.c_str(), row.payment.c_str(),
            row.deposit.c_str(), money});
  }
  return true;
}
