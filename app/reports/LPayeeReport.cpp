// The expense report by payee: the income and expense sums of each payee
// over the period (transfers left out), read in one pass over the table and
// summed here, optionally by account below each payee; payees in name
// order, the unassigned ones last.
#include <algorithm>
#include <array>
#include <cstdint>
#include <strings.h>
#include <unordered_map>
#include <vector>

#include "app/reports/LPayeeReport.h"
#include "app/reports/LReportContributions.h"
#include "app/transactions/LPayees.h"
#include "datastore/LCategoryContributions.h"
#include "foundation/LFormat.h"

using namespace report_building;

const LVColDynamicGlobal kPayeeReportColumns[] = {{"Payee", 20, kColumnLeft, true},
                                                  {"Account", 20, kColumnLeft, true},
                                                  {"Amount", 20, kColumnRight, false},
                                                  {nullptr, 0, 0, false}};

namespace {

// The transactions of the period that count in sums: live and not void.
#define PW_COUNTED_IN_PERIOD                                                    \
  "t.Deleted = 0 AND t.TransactionDate >= DATE('%Q') AND t.TransactionDate <= " \
  "DATE('%Q') AND " PW_CONTRIBUTION_FLAG("t.Void") " = 0"

// By payee: the payee, account and amount of each row of the period that
// counts, transfers left out, in table order; only a payee stored as a
// number names one (the caller looks at its type).
constexpr const char* kPayeeRows =
    "SELECT t.PayAccount, t.Account, t.Amount FROM Transactions t NOT INDEXED WHERE " PW_COUNTED_IN_PERIOD
    " AND " PW_CONTRIBUTION_FLAG("t.ReferencedAccount") " = 0";

#undef PW_COUNTED_IN_PERIOD

}  // namespace

LPayeeReport::LPayeeReport(LProfile* profile, const LReportPeriod* period, bool expandByAccounts)
    : LReport(profile, kPayeeReportColumns), pPeriod(period), bExpandByAccounts(expandByAccounts) {
  CopyStringBounded(szTitle, "Expense Report By Payee", sizeof szTitle);
  const PeriodDates dates(*period);
  SetPeriodSubtitle(dates.szFrom, dates.szTo);
}

bool LPayeeReport::GenerateRows() {
  StartRows();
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
      // No magnitude (SQL's SUM fails on it too).
      if (amount == INT64_MIN) return FailRows(LReportFault::kTooLarge);
      // Incoming amounts, or the magnitudes of outgoing ones.
      const size_t mode = amount > 0 ? 0 : 1;
      Sums& sums = payees[q.GetInt64(0, 0)];
      if (!AddTo(sums.total[mode], amount > 0 ? amount : -amount)) return FailRows(LReportFault::kTooLarge);
      if (bExpandByAccounts && !AddTo(sums.accounts[q.GetInt64(1, 0)][mode], amount > 0 ? amount : -amount))
        return FailRows(LReportFault::kTooLarge);
    }
    if (q.Failed()) return FailRows(LReportFault::kUnreadable);
  }

  // Every payee row in table order (deleted ones too), then the live
  // accounts, each list in case-insensitive name order.
  struct Named {
    int64_t key;
    LShortString name;
  };
  std::vector<Named> payeeRows, accountRows;
  auto readNames = [this](const char* sql, std::vector<Named>* rows) {
    LSQLQuery q(pProfile->pStore, sql);
    for (; q.nColumns; q.Next()) {
      Named row{q.GetInt64(0, 0), {}};
      q.GetText(1, "", row.name.szBuffer);
      rows->push_back(row);
    }
    return !q.Failed();
  };
  if (!readNames("SELECT ID, PayName FROM PayAccounts WHERE ID IS NOT NULL ORDER BY rowid", &payeeRows) ||
      (bExpandByAccounts &&
       !readNames("SELECT ID, AcctName FROM Accounts WHERE Deleted = 0 ORDER BY rowid", &accountRows)))
    return FailRows(LReportFault::kUnreadable);
  auto byName = [](const Named& a, const Named& b) { return strcasecmp(a.name.szBuffer, b.name.szBuffer) < 0; };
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
      AddRow(3, kReportRowPlain, kIndentItem, 0, false, {payee.name.szBuffer, "", bExpandByAccounts ? "" : money})
          ->nKey = payee.key;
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
  return true;
}

bool LPayeeReport::OpenRowDetail(void* ownerView, const LStringList& cells, const LReportRow* row) {
  char name[kShortTextSize];
  if (!GetDetailName(cells, name)) return false;
  // Payees may share a name.
  const int payee = DetailKey(row, [&] {
    LPayAccountsTable payees(pProfile->pStore);
    return FindIdByName(payees, name, true);
  });
  if (payee == -1 || !fnOpenJournal) return false;
  const LReportJournal journal{LReportJournalOf::kPayee, payee, LReportJournalRows::kBoth, *pPeriod};
  // The report remembers any change for its caller; the answer is this
  // journal's.
  const bool changed = fnOpenJournal(ownerView, journal);
  bDataChanged = bDataChanged || changed;
  return changed;
}
