// The four reports. The category, payee and budget reports read the rows of
// the period in one pass over the table (split lines in a second pass over
// theirs) and sum them here, by key in hash maps: grouping the rows in SQL
// sorts all of them first, which over many years costs several times the
// pass itself. The account activity report reads the rows of one account
// with their running balance in one statement. Each lays its rows out from
// the figures, so that a report over many years costs about as much as
// reading the rows.
//
// Rules shared by the statements: a transaction reaches a report when its
// Deleted is 0 and its date lies in the period; a void one (Void set) counts
// in no sum; a split transaction counts by its live split lines.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <strings.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/planning/LBudgets.h"
#include "app/reports/LReport.h"
#include "app/transactions/LCategories.h"
#include "app/transactions/LCategoryContributions.h"
#include "app/transactions/LJournalWindows.h"
#include "app/transactions/LPayees.h"
#include "datastore/LAppTables.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"

namespace {

constexpr int kIndentItem = 5;

// A flag column read as the record readers read it: NULL and empty are 0.
#define PW_FLAG(column) "IFNULL(CAST(" column " AS INTEGER), 0)"

// The transactions of the period that count in sums: live and not void.
#define PW_COUNTED_IN_PERIOD                                                   \
  "t.Deleted = 0 AND t.TransactionDate >= DATE('%Q') AND t.TransactionDate <= " \
  "DATE('%Q') AND " PW_FLAG("t.Void") " = 0"

// The rows of the period that count in the category and budget sums
// (LCategoryContributions.h), read in table order (NOT INDEXED: through the
// account index SQLite would fetch each row apart, which costs half as much
// again over many years and gains nothing over a short period): account,
// category key, whether a deposit, amount, whether split, and the key a
// split transaction's lines refer to.
constexpr const char* kContributingRows =
    "SELECT t.Account, " PW_CONTRIBUTION_CATEGORY("t.Category") ", t.TransactionType = 0, t.Amount, "
    PW_FLAG("t.SplitTransaction") " != 0, t.ID FROM Transactions t NOT INDEXED WHERE "
    PW_CONTRIBUTING_TRANSACTION;

// The live split lines: the key of their transaction, category key, amount.
constexpr const char* kLiveSplitLines =
    "SELECT s.TransactionID, " PW_CONTRIBUTION_CATEGORY("s.Category") ", s.Amount FROM "
    "SplitTransactions s WHERE " PW_FLAG("s.Deleted") " = 0 AND s.TransactionID IS NOT NULL";

// The live accounts and whether each is an asset account.
constexpr const char* kContributionAccounts =
    "SELECT a.ID, " PW_CONTRIBUTION_ASSET " FROM Accounts a " PW_CONTRIBUTION_ACCOUNT_TYPE " WHERE "
    PW_CONTRIBUTION_LIVE_ACCOUNT " AND a.ID IS NOT NULL";

// The display name of every live category: "Parent | Child" for a child.
constexpr const char* kCategoryNames =
    "SELECT k.ID, CASE WHEN " PW_FLAG("k.Parent") " = 0 THEN k.PayCategory ELSE "
    "IFNULL(p.PayCategory, '') || ' | ' || k.PayCategory END FROM Categories k "
    "LEFT JOIN Categories p ON p.ID = k.Parent AND " PW_FLAG("p.Deleted") " = 0 WHERE "
    PW_FLAG("k.Deleted") " = 0 AND k.ID IS NOT NULL";

// By payee: the payee, account and amount of each row of the period that
// counts, transfers left out, in table order; only a payee stored as a
// number names one (the caller looks at its type).
constexpr const char* kPayeeRows =
    "SELECT t.PayAccount, t.Account, t.Amount FROM Transactions t NOT INDEXED WHERE "
    PW_COUNTED_IN_PERIOD " AND " PW_FLAG("t.ReferencedAccount") " = 0";

// Account activity: the account's rows of the period, each with the sum of
// the account's non-void amounts up to and including it, the texts of its
// payee, transfer account and category, and the live account's starting
// balance.
constexpr const char* kActivityRows =
    "SELECT r.ID, r.TransactionDate, " PW_FLAG("r.Reconciled") ", " PW_FLAG("r.Void") ", "
    "r.Amount, CASE WHEN r.TransactionType IS NULL OR r.TransactionType = '' THEN -1 ELSE "
    "CAST(r.TransactionType AS INTEGER) END, " PW_FLAG("r.ReferencedAccount") ", "
    PW_FLAG("r.SplitTransaction") ", r.Running, "
    "CASE WHEN " PW_FLAG("r.Category") " = 0 THEN 'Not categorized' ELSE c.PayCategory END, "
    "CASE WHEN " PW_FLAG("r.PayAccount") " = 0 THEN '' ELSE p.PayName END, x.AcctName, "
    "(SELECT AcctStartingBal FROM Accounts WHERE ID = %d AND Deleted = 0) "
    "FROM (SELECT t.*, SUM(CASE WHEN " PW_FLAG("t.Void") " = 0 THEN t.Amount ELSE 0 END) "
    "OVER (ORDER BY t.TransactionDate, t.ID) AS Running FROM Transactions t WHERE t.Account = %d "
    "AND t.Deleted = 0 AND t.TransactionDate <= DATE('%Q')) r "
    "LEFT JOIN Categories c ON c.ID = r.Category AND " PW_FLAG("c.Deleted") " = 0 "
    "LEFT JOIN PayAccounts p ON p.ID = r.PayAccount "
    "LEFT JOIN Accounts x ON x.ID = r.ReferencedAccount "
    "WHERE r.TransactionDate >= DATE('%Q') ORDER BY r.TransactionDate, r.ID";

constexpr const char* kInvestmentRows =
    "SELECT i.TransactionDate, i.InvestmentType, s.SecurityName, i.NumberOfShares, i.PricePaid "
    "FROM Investments i LEFT JOIN Securities s ON s.ID = i.Security "
    "WHERE i.Account = %d AND i.TransactionDate >= DATE('%Q') AND i.TransactionDate <= "
    "DATE('%Q') AND i.Deleted = 0 ORDER BY i.TransactionDate, i.rowid";

// Budget against actual: the accounts of the budget (its sums are those of
// the contributions in them, read as the category report reads them); then
// each category row of the budget in table order with its category
// (deleted ones included).
constexpr const char* kBudgetAccounts = "SELECT AccountID FROM BudgetAccounts WHERE BudgetID = %d";
constexpr const char* kBudgetRows =
    "SELECT b.CategoryID, b.Amount, c.ID IS NOT NULL, c.PayCategory FROM BudgetCategories b "
    "LEFT JOIN Categories c ON c.ID = b.CategoryID WHERE b.BudgetID = %d ORDER BY b.rowid";

#undef PW_COUNTED_IN_PERIOD
#undef PW_FLAG

// The period's first and last dates as "YYYY-MM-DD".
struct PeriodDates {
  char szFrom[kShortTextSize];
  char szTo[kShortTextSize];
  explicit PeriodDates(const LReportPeriod& period) {
    FormatDate(period.tStart, szFrom);
    FormatDate(period.tEnd, szTo);
  }
};

// The name of a drilled-down row: its first cell must begin with a blank;
// the characters below '!' are skipped and at most 259 kept. False for no
// name and for the totals rows.
bool GetDetailName(const LStringList& cells, char out[kShortTextSize]) {
  out[0] = '\0';
  if (cells.Count() == 0 || !cells[0] || cells[0][0] != ' ') return false;
  const char* text = cells[0];
  while (*text && static_cast<unsigned char>(*text) < '!') ++text;
  CopyStringBounded(out, text, kShortTextSize);
  return out[0] && std::strcmp(out, "Income Total:") != 0 && std::strcmp(out, "Expense Total:") != 0;
}

// The key a double-clicked row opens: the row's own (rows of the same name
// stand for different keys), -1 for a row without one; by its name
// (byName) only for a caller without the row.
template <typename NameLookup>
int DetailKey(const LReportRow* row, NameLookup byName) {
  if (!row) return byName();
  return row->nKey == kNoRowKey ? -1 : static_cast<int>(row->nKey);
}

// Adds to a sum; false when it would leave the 64-bit range (as SQL's SUM
// fails then).
bool AddTo(int64_t& sum, int64_t amount) { return !__builtin_add_overflow(sum, amount, &sum); }

// Calls each(account, category, deposit, amount) for every contribution of
// the period from..to ("YYYY-MM-DD"): the rows of the period that count, a
// split transaction by its live lines, with its account and kind. False
// when a statement fails or `each` answers false (nothing more is read).
template <typename Each>
bool ForEachContribution(LAppSQLDatabase* store, const char* from, const char* to, Each each) {
  // The account and kind of each split transaction, by key, for its lines.
  struct Owner {
    int64_t account;
    bool deposit;
  };
  std::unordered_map<int64_t, Owner> splits;
  LSQLQuery rows(store, StringPrintf(kContributingRows, from, to).c_str());
  for (; rows.nColumns; rows.Next()) {
    if (rows.GetType(0) == kSQLiteNull) continue;  // joins no account
    const int64_t account = rows.GetInt64(0, 0);
    const bool deposit = rows.GetInt64(2, 0) != 0;
    if (rows.GetInt64(4, 0) != 0) {
      if (rows.GetType(5) != kSQLiteNull) splits.emplace(rows.GetInt64(5, 0), Owner{account, deposit});
    } else if (!each(account, rows.GetInt64(1, 0), deposit, rows.GetInt64(3, 0))) {
      return false;
    }
  }
  if (rows.Failed()) return false;
  if (splits.empty()) return true;
  LSQLQuery lines(store, kLiveSplitLines);
  for (; lines.nColumns; lines.Next()) {
    const auto owner = splits.find(lines.GetInt64(0, 0));
    if (owner != splits.end() && !each(owner->second.account, lines.GetInt64(1, 0), owner->second.deposit,
                                       lines.GetInt64(2, 0)))
      return false;
  }
  return !lines.Failed();
}

}  // namespace

// ---- By category ----

LCategoryReport::LCategoryReport(LProfile* profile, const LReportPeriod* period)
    : LReport(profile, kCategoryReportColumns), pPeriod(period) {
  CopyStringBounded(szTitle, "Income/Expenses Report By Category", sizeof szTitle);
  const PeriodDates dates(*period);
  SetPeriodSubtitle(dates.szFrom, dates.szTo);
}

void LCategoryReport::ClassifyAmount(LCategoryTotal& total, bool deposit, bool assetAccount,
                                     int64_t amount) {
  if (!deposit) {
    total.nExpense -= amount;
  } else if (assetAccount) {
    total.nIncome += amount;
  }
}

void LCategoryReport::AddAmount(int category, const char* displayName, bool deposit,
                                bool assetAccount, int64_t amount) {
  LCategoryTotal* total = lstTotals.pHead;
  while (total && total->nCategory != category) total = total->pNext;
  if (!total) {
    total = new LCategoryTotal;
    total->nCategory = category;
    CopyStringBounded(total->szName, displayName, sizeof total->szName);
    if (total->szName[0]) {
      InsertCategoryTotal(lstTotals, total);
    } else {
      CopyStringBounded(total->szName, kNotCategorizedName, sizeof total->szName);
      lstTotals.AddTail(total);
    }
  }
  ClassifyAmount(*total, deposit, assetAccount, amount);
}

LCategoryFigures::LCategoryFigures(const LReportPeriod& period) {
  const PeriodDates dates(period);
  CopyStringBounded(szFrom, dates.szFrom, sizeof szFrom);
  CopyStringBounded(szTo, dates.szTo, sizeof szTo);
}

bool LCategoryFigures::Read(LAppSQLDatabase* store) {
  sums.clear();
  // The live accounts: whether each is an asset account.
  std::unordered_map<int64_t, bool> assets;
  LSQLQuery accounts(store, kContributionAccounts);
  for (; accounts.nColumns; accounts.Next()) assets.emplace(accounts.GetInt64(0, 0), accounts.GetInt64(1, 0) != 0);
  if (accounts.Failed()) return false;

  // The sums of each category by kind and asset flag (index deposit * 2 +
  // asset) over the contributions in live accounts.
  struct Sum {
    int64_t amount = 0;
    int64_t lines = 0;
  };
  std::unordered_map<int64_t, std::array<Sum, 4>> categories;
  const bool read = ForEachContribution(store, szFrom, szTo, [&](int64_t account, int64_t category, bool deposit,
                                                                  int64_t amount) {
    const auto asset = assets.find(account);
    if (asset == assets.end()) return true;
    Sum& sum = categories[category][(deposit ? 2 : 0) + (asset->second ? 1 : 0)];
    ++sum.lines;
    return AddTo(sum.amount, amount);
  });
  if (!read) return false;

  std::unordered_map<int64_t, LShortString> names;
  if (!categories.empty()) {
    LSQLQuery q(store, kCategoryNames);
    for (; q.nColumns; q.Next()) q.GetText(1, "", names[q.GetInt64(0, 0)].szBuffer);
    if (q.Failed()) return false;
  }
  std::vector<int64_t> keys;
  keys.reserve(categories.size());
  for (const auto& entry : categories) keys.push_back(entry.first);
  std::sort(keys.begin(), keys.end());
  for (const int64_t key : keys) {
    const std::array<Sum, 4>& kinds = categories[key];
    const auto name = names.find(key);
    for (size_t kind = 0; kind < kinds.size(); ++kind) {
      if (kinds[kind].lines == 0) continue;
      LCategorySum& sum = sums.emplace_back();
      sum.nCategory = static_cast<int>(key);
      sum.bDeposit = kind >= 2;
      sum.bAssetAccount = kind % 2 != 0;
      sum.nAmount = kinds[kind].amount;
      sum.nLines = kinds[kind].lines;
      // Key 0 is "Not categorized" whatever the book holds under it; a
      // category that is not live has no name.
      CopyStringBounded(sum.szName, key == 0 ? "Not categorized" : (name == names.end() ? "" : name->second.szBuffer),
                        sizeof sum.szName);
    }
  }
  return true;
}

std::unique_ptr<LReportFigures> LCategoryReport::MakeFigures() const {
  return std::make_unique<LCategoryFigures>(*pPeriod);
}

void LCategoryReport::GenerateRows() {
  LCategoryFigures figures(*pPeriod);
  figures.Read(pProfile->pStore);
  GenerateRowsFrom(figures);
}

void LCategoryReport::GenerateRowsFrom(const LReportFigures& read) {
  const auto& figures = static_cast<const LCategoryFigures&>(read);
  FreeTotals();
  nCount = 0;
  // The sums come in category key order, so that equal names keep the
  // order of their keys.
  for (const LCategorySum& sum : figures.sums) {
    AddAmount(sum.nCategory, sum.szName, sum.bDeposit, sum.bAssetAccount, sum.nAmount);
    nCount += static_cast<int>(sum.nLines);
  }

  char money[kShortTextSize];
  int64_t income = 0, expense = 0;
  AddRow(2, kReportRowPlain, 0, 0, false, {"Income", ""});
  for (const LCategoryTotal* total = lstTotals.pHead; total; total = total->pNext) {
    if (total->nIncome == 0) continue;
    income += total->nIncome;
    Money(total->nIncome, money);
    AddRow(3, kReportRowPlain, kIndentItem, 0, false, {total->szName, "", money})->nKey = total->nCategory;
  }
  Money(income, money);
  AddRow(3, kReportRowPlain, kIndentItem, 0, false, {"Income Total:", "", money})
      ->SetCellStyle(2, kCellRuleAbove);
  AddRow(2, kReportRowPlain, 0, 0, false, {"Expense", ""});
  for (const LCategoryTotal* total = lstTotals.pHead; total; total = total->pNext) {
    if (total->nExpense == 0) continue;
    expense += total->nExpense;
    Money(total->nExpense, money);
    AddRow(3, kReportRowPlain, kIndentItem, 0, false, {total->szName, money, ""})->nKey = total->nCategory;
  }
  Money(expense, money);
  AddRow(3, kReportRowPlain, kIndentItem, 0, false, {"Expense Total:", money, ""})
      ->SetCellStyle(1, kCellRuleAbove);
}

bool LCategoryReport::OpenRowDetail(void* ownerView, const LStringList& cells, const LReportRow* row) {
  char name[kShortTextSize];
  if (!GetDetailName(cells, name)) return false;
  // Names repeat: "Not categorized" stands for key 0 and for every
  // category that is gone.
  const int category = DetailKey(row, [&] { return LCategoriesTable(pProfile->pStore).FindIdByDisplayName(name); });
  if (category == -1) return false;
  // A row with nothing under Expense is an income row: its deposits.
  const bool income = cells.Count() < 2 || !cells[1] || !cells[1][0];
  LCategoryJournalWindow journal(pProfile, pPeriod->tStart, pPeriod->tEnd, category,
                                 income ? kJournalDeposits : kJournalPayments);
  // The report remembers any change for its caller; the answer is this
  // journal's.
  const bool changed = journal.Run(static_cast<LNativeView>(ownerView));
  bDataChanged = bDataChanged || changed;
  return changed;
}

// ---- By payee ----

LPayeeReport::LPayeeReport(LProfile* profile, const LReportPeriod* period, bool expandByAccounts)
    : LReport(profile, kPayeeReportColumns), pPeriod(period), bExpandByAccounts(expandByAccounts) {
  CopyStringBounded(szTitle, "Expense Report By Payee", sizeof szTitle);
  const PeriodDates dates(*period);
  SetPeriodSubtitle(dates.szFrom, dates.szTo);
}

void LPayeeReport::GenerateRows() {
  nCount = 0;
  const PeriodDates dates(*pPeriod);

  // Income [0] and expense [1] sums of each payee, in total and by account.
  struct Sums {
    int64_t total[2] = {0, 0};
    std::unordered_map<int64_t, std::array<int64_t, 2>> accounts;
  };
  std::unordered_map<int64_t, Sums> payees;
  {
    LSQLQuery q(pProfile->pStore, StringPrintf(kPayeeRows, dates.szFrom, dates.szTo).c_str());
    for (; q.nColumns; q.Next()) {
      const int64_t amount = q.GetInt64(2, 0);
      if (amount == 0 || q.GetType(0) != kSQLiteInteger) continue;
      if (amount == INT64_MIN) break;  // no magnitude (SQL's SUM fails on it too)
      // Incoming amounts, or the magnitudes of outgoing ones.
      const size_t mode = amount > 0 ? 0 : 1;
      Sums& sums = payees[q.GetInt64(0, 0)];
      if (!AddTo(sums.total[mode], amount > 0 ? amount : -amount)) break;
      if (bExpandByAccounts && !AddTo(sums.accounts[q.GetInt64(1, 0)][mode], amount > 0 ? amount : -amount)) break;
    }
  }

  // Every payee row in table order (deleted ones too), then the live
  // accounts, each list in case-insensitive name order.
  struct Named {
    int64_t key;
    LShortString name;
  };
  std::vector<Named> payeeRows, accountRows;
  for (LSQLQuery q(pProfile->pStore, "SELECT ID, PayName FROM PayAccounts WHERE ID IS NOT NULL "
                                     "ORDER BY rowid");
       q.nColumns; q.Next()) {
    Named row{q.GetInt64(0, 0), {}};
    q.GetText(1, "", row.name.szBuffer);
    payeeRows.push_back(row);
  }
  if (bExpandByAccounts) {
    for (LSQLQuery q(pProfile->pStore,
                     "SELECT ID, AcctName FROM Accounts WHERE Deleted = 0 ORDER BY rowid");
         q.nColumns; q.Next()) {
      Named row{q.GetInt64(0, 0), {}};
      q.GetText(1, "", row.name.szBuffer);
      accountRows.push_back(row);
    }
  }
  auto byName = [](const Named& a, const Named& b) {
    return strcasecmp(a.name.szBuffer, b.name.szBuffer) < 0;
  };
  std::stable_sort(payeeRows.begin(), payeeRows.end(), byName);
  std::stable_sort(accountRows.begin(), accountRows.end(), byName);

  char money[kShortTextSize];
  auto addAccountRows = [&](const Sums& sums, int mode) {
    for (const Named& account : accountRows) {
      const auto amounts = sums.accounts.find(account.key);
      const int64_t amount = amounts == sums.accounts.end() ? 0 : amounts->second[static_cast<size_t>(mode)];
      if (amount <= 0) continue;
      Money(amount, money);
      AddRow(3, kReportRowPlain, 0, 0, false, {"", account.name.szBuffer, money});
    }
  };
  for (int mode = 0; mode < 2; ++mode) {
    if (mode == 1) AddRow(3, kReportRowPlain, 0, 0, false, {"", "", ""});
    AddRow(3, kReportRowPlain, 0, 0, false, {mode == 0 ? "Income Payees" : "Expense Payees", "", ""});
    for (const Named& payee : payeeRows) {
      const auto sums = payees.find(payee.key);
      if (payee.key == 0 || sums == payees.end() || sums->second.total[mode] <= 0) continue;
      ++nCount;
      Money(sums->second.total[mode], money);
      AddRow(3, kReportRowPlain, kIndentItem, 0, false,
             {payee.name.szBuffer, "", bExpandByAccounts ? "" : money})->nKey = payee.key;
      if (bExpandByAccounts) addAccountRows(sums->second, mode);
    }
    const auto unassigned = payees.find(0);
    if (unassigned != payees.end() && unassigned->second.total[mode] > 0) {
      ++nCount;
      Money(unassigned->second.total[mode], money);
      AddRow(3, kReportRowPlain, kIndentItem, 0, false, {"Unassigned", "", money})->nKey = 0;
      if (bExpandByAccounts) addAccountRows(unassigned->second, mode);
    }
  }
}

bool LPayeeReport::OpenRowDetail(void* ownerView, const LStringList& cells, const LReportRow* row) {
  char name[kShortTextSize];
  if (!GetDetailName(cells, name)) return false;
  // Payees may share a name.
  const int payee = DetailKey(row, [&] {
    LPayAccountsTable payees(pProfile->pStore);
    return FindIdByName(payees, name, true);
  });
  if (payee == -1) return false;
  LPayeeJournalWindow journal(pProfile, pPeriod->tStart, pPeriod->tEnd, payee, kJournalBoth);
  // The report remembers any change for its caller; the answer is this
  // journal's.
  const bool changed = journal.Run(static_cast<LNativeView>(ownerView));
  bDataChanged = bDataChanged || changed;
  return changed;
}

// ---- Account activity ----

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

// ---- Budget against actual ----

LBudgetReport::LBudgetReport(LProfile* profile, int budget, const LReportPeriod* period,
                             int sections, int periodType)
    : LReport(profile, kBudgetReportColumns),
      nBudget(budget),
      tStart(period->tStart),
      tEnd(period->tEnd),
      nSections(sections),
      nPeriodType(periodType) {
  char key[kShortTextSize], name[kShortTextSize] = "";
  SNPrintf(key, sizeof key, "%d", budget);
  LBudgetsTable budgets(profile->pStore);
  LTransaction record;
  if (budgets.GetLiveRecord(record, key)) record.GetString("BudgetName", "", name);
  SNPrintf(szTitle, sizeof szTitle, "%s Report", name);
  FormatDate(tStart, szStartDate);
  FormatDate(tEnd, szEndDate);
  SetPeriodSubtitle(szStartDate, szEndDate);
}

void LBudgetReport::GenerateRows() {
  nCount = 0;
  struct Line {
    bool expense;
    LShortString name;
    int64_t budget;
    int64_t sum;
  };
  // The sum of each category over the contributions in the budget's
  // accounts.
  std::unordered_set<int64_t> accounts;
  for (LSQLQuery q(pProfile->pStore, StringPrintf(kBudgetAccounts, nBudget).c_str()); q.nColumns; q.Next())
    if (q.GetType(0) != kSQLiteNull) accounts.insert(q.GetInt64(0, 0));
  std::unordered_map<int64_t, int64_t> sums;
  if (!accounts.empty())
    ForEachContribution(pProfile->pStore, szStartDate, szEndDate,
                        [&](int64_t account, int64_t category, bool, int64_t amount) {
                          return !accounts.count(account) || AddTo(sums[category], amount);
                        });

  std::vector<Line> lines;
  LCategoriesTable categories(pProfile->pStore);
  for (LSQLQuery q(pProfile->pStore, StringPrintf(kBudgetRows, nBudget).c_str()); q.nColumns;
       q.Next()) {
    const auto sum = sums.find(q.GetInt64(0, 0));
    Line line{true, {}, q.GetInt64(1, 0), sum == sums.end() ? 0 : sum->second};
    if (q.GetInt64(2, 0) != 0) {
      q.GetText(3, "", line.name.szBuffer);
      char key[kShortTextSize];
      q.GetText(0, "", key);
      line.expense = IsExpense(categories, key);
    }
    if (nPeriodType == kBudgetPeriodYearly) line.budget *= 12;
    lines.push_back(line);
  }

  char budget[kShortTextSize], actual[kShortTextSize], variance[kShortTextSize],
      percent[kShortTextSize];
  for (const bool expense : {true, false}) {
    if (nSections == (expense ? kBudgetSectionsIncomes : kBudgetSectionsExpenses)) continue;
    AddRow(5, kReportRowPlain, 0, 0, false, {expense ? "Expenses" : "Income", "", "", "", ""});
    for (const Line& line : lines) {
      if (line.expense != expense) continue;
      const int64_t actualAmount = expense ? -line.sum : line.sum;
      const int64_t varianceAmount = expense ? line.budget + line.sum : line.sum - line.budget;
      Money(line.budget, budget);
      Money(actualAmount, actual);
      Money(varianceAmount, variance);
      if (line.budget != 0) {
        char number[kShortTextSize];
        FormatNumberDouble(*pProfile, number, false,
                           (static_cast<double>(actualAmount) / static_cast<double>(line.budget) -
                            1.0) * 100.0);
        SNPrintf(percent, sizeof percent, "%s%%", number);
      } else {
        CopyStringBounded(percent, "+", sizeof percent);
      }
      AddRow(5, kReportRowPlain, kIndentItem, 0, false,
             {line.name.szBuffer, budget, actual, variance, percent});
      ++nCount;
    }
  }
}
