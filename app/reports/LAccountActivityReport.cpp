// The activity report of one account: its rows of the period with their
// payee, category and running balance, or an investment account's
// investment lines.
#include <cstdint>

#include "app/reports/LReport.h"
#include "app/reports/LReportContributions.h"
#include "datastore/LAppTables.h"
#include "foundation/LFormat.h"

using namespace report_building;

namespace {

// Account activity: the account's rows of the period, each with the sum of
// the account's non-void amounts up to and including it, the texts of its
// payee, transfer account and category, and the live account's starting
// balance.
constexpr const char* kActivityRows =
    "SELECT r.ID, r.TransactionDate, " PW_REPORT_FLAG("r.Reconciled") ", " PW_REPORT_FLAG("r.Void") ", "
    "r.Amount, CASE WHEN r.TransactionType IS NULL OR r.TransactionType = '' THEN -1 ELSE "
    "CAST(r.TransactionType AS INTEGER) END, " PW_REPORT_FLAG("r.ReferencedAccount") ", "
    PW_REPORT_FLAG("r.SplitTransaction") ", r.Running, "
    "CASE WHEN " PW_REPORT_FLAG("r.Category") " = 0 THEN 'Not categorized' ELSE c.PayCategory END, "
    "CASE WHEN " PW_REPORT_FLAG("r.PayAccount") " = 0 THEN '' ELSE p.PayName END, x.AcctName, "
    "(SELECT AcctStartingBal FROM Accounts WHERE ID = %d AND Deleted = 0) "
    "FROM (SELECT t.*, SUM(CASE WHEN " PW_REPORT_FLAG("t.Void") " = 0 THEN t.Amount ELSE 0 END) "
    "OVER (ORDER BY t.TransactionDate, t.ID) AS Running FROM Transactions t WHERE t.Account = %d "
    "AND t.Deleted = 0 AND t.TransactionDate <= DATE('%Q')) r "
    "LEFT JOIN Categories c ON c.ID = r.Category AND " PW_REPORT_FLAG("c.Deleted") " = 0 "
    "LEFT JOIN PayAccounts p ON p.ID = r.PayAccount "
    "LEFT JOIN Accounts x ON x.ID = r.ReferencedAccount "
    "WHERE r.TransactionDate >= DATE('%Q') ORDER BY r.TransactionDate, r.ID";

constexpr const char* kInvestmentRows =
    "SELECT i.TransactionDate, i.InvestmentType, s.SecurityName, i.NumberOfShares, i.PricePaid "
    "FROM Investments i LEFT JOIN Securities s ON s.ID = i.Security "
    "WHERE i.Account = %d AND i.TransactionDate >= DATE('%Q') AND i.TransactionDate <= "
    "DATE('%Q') AND i.Deleted = 0 ORDER BY i.TransactionDate, i.rowid";

}  // namespace

LAccountActivityReport::LAccountActivityReport(LProfile* profile, const LReportPeriod* period,
                                               int account)
    : LReport(profile, kAssetActivityColumns), pPeriod(period), nAccount(account) {
  char key[kShortTextSize], name[kShortTextSize] = "";
  SNPrintf(key, sizeof key, "%d", account);
  LAccountsTable accounts(profile->pStore);
  LTransaction record;
  if (accounts.GetLiveRecord(record, key)) record.GetString("AcctName", "", name);
  SNPrintf(szTitle, sizeof szTitle, "%s Transactions", name);
  bInvestment = accounts.IsInvestmentAccount(key);
  bAsset = accounts.IsAssetAccount(key);
  pColumns = bInvestment ? kInvestmentActivityColumns
                         : (bAsset ? kAssetActivityColumns : kLiabilityActivityColumns);
  const PeriodDates dates(*period);
  SetPeriodSubtitle(dates.szFrom, dates.szTo);
}

void LAccountActivityReport::GenerateRows() {
  nCount = 0;
  const PeriodDates dates(*pPeriod);
  char date[kShortTextSize], text[kShortTextSize], money[kShortTextSize], other[kShortTextSize];

  if (bInvestment) {
    static constexpr const char* kActions[] = {"Buy",    "Sell",         "Dividend", "Income",
                                               "Misc Expense", "Deposit", "Withdraw"};
    const LString sql = StringPrintf(kInvestmentRows, nAccount, dates.szFrom, dates.szTo);
    for (LSQLQuery q(pProfile->pStore, sql.c_str()); q.nColumns; q.Next()) {
      ++nCount;
      q.GetText(0, "", date);
      const int64_t type = q.GetInt64(1, -1);
      const char* action = type >= 0 && type <= 6 ? kActions[type] : "";
      char security[kShortTextSize], shares[kShortTextSize] = "";
      q.GetText(2, "", security);
      const int64_t count = q.GetInt64(3, 0);
      if (type >= 0 && type <= 2) SNPrintf(shares, sizeof shares, "%d", static_cast<int>(count));
      money[0] = '\0';
      if (type == 0 || type == 1) Money(-(q.GetInt64(4, 0) * count), money);
      AddRow(5, kReportRowActivity, 0, 0, false, {date, action, security, shares, money});
    }
    return;
  }

  const LString sql = StringPrintf(kActivityRows, nAccount, nAccount, dates.szTo, dates.szFrom);
  for (LSQLQuery q(pProfile->pStore, sql.c_str()); q.nColumns; q.Next()) {
    ++nCount;
    q.GetText(1, "", date);
    const bool isVoid = q.GetInt64(3, 0) != 0;
    const int64_t amount = q.GetInt64(4, 0);
    const bool transfer = q.GetInt64(6, 0) != 0;
    if (isVoid) {
      CopyStringBounded(text, "VOID*VOID*VOID", sizeof text);
    } else if (transfer) {
      q.GetText(11, "", other);
      SNPrintf(text, sizeof text, amount <= 0 ? "Transfer to %s" : "Transfer from %s", other);
    } else {
      q.GetText(10, "", text);
    }
    char category[kShortTextSize];
    if (q.GetInt64(7, 0) != 0) {
      CopyStringBounded(category, "-split-", sizeof category);
    } else {
      q.GetText(9, "", category);
    }
    char payment[kShortTextSize] = "", deposit[kShortTextSize] = "";
    if (transfer ? amount > 0 : q.GetInt64(5, -1) == 0) {
      Money(amount, deposit);
    } else {
      Money(-amount, payment);
    }
    const int64_t running = q.GetInt64(8, 0);
    Money(q.GetInt64(12, 0) + (bAsset ? running : -running), money);
    AddRow(7, kReportRowActivity, 0, 0, false,
           {q.GetInt64(2, 0) != 0 ? "R" : "", date, text, category, payment, deposit, money});
  }
}
