// Holdings of securities day by day and the short-holding guard of the
// writes of investment rows (LInvestmentHoldings.h).
#include "app/planning/LInvestmentHoldings.h"

#include <map>
#include <set>
#include <utility>

#include "app/planning/LInvestmentForm.h"
#include "app/planning/LSecurities.h"
#include "datastore/LAccountsTable.h"
#include "datastore/LInvestmentsTable.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"

namespace {

// The live buys, sells and dividends of the security (?2) in the account
// (?1): their shares before the date (?3), then those of each day from it on.
#define PW_HOLDING_ROWS                                                                                          \
  "FROM Investments WHERE Account = ?1 AND IFNULL(Security, 0) = ?2 AND Deleted = 0 AND CAST(InvestmentType AS " \
  "INTEGER) IN (0, 1, 2)"
constexpr const char* kHeldBeforeSQL =
    "SELECT IFNULL(SUM(NumberOfShares), 0) " PW_HOLDING_ROWS " AND TransactionDate < DATE(?3)";
constexpr const char* kDaysFromSQL = "SELECT TransactionDate, SUM(NumberOfShares) " PW_HOLDING_ROWS
                                     " AND TransactionDate >= DATE(?3) GROUP BY TransactionDate ORDER BY 1";
#undef PW_HOLDING_ROWS

bool HoldsShares(int type) { return type == kInvestmentBuy || type == kInvestmentSell || type == kInvestmentDividend; }

// One account's holding of one security and the shares the write takes
// away or adds there, by day.
struct LHoldingChanges {
  int nAccount = 0;
  int nSecurity = 0;
  std::map<std::string, int64_t> changes;  // day -> shares added (negative: taken away)
};

// One day of a holding from the first day the write changes on: the shares
// held at its end as the book is and as it will be after the write.
struct LHoldingDay {
  std::string strDay;
  int64_t nBefore = 0;
  int64_t nAfter = 0;
};

// The days of the holding from the first day the write changes on, in date
// order: every day with rows of the holding or with a change. False when
// the book could not be read.
bool ReadHoldingDays(LDataStore* store, const LHoldingChanges& holding, std::vector<LHoldingDay>* days) {
  days->clear();
  const std::string& from = holding.changes.begin()->first;
  LSQLStatement before(store, kHeldBeforeSQL), later(store, kDaysFromSQL);
  if (!before.IsValid() || !later.IsValid()) return false;
  for (LSQLStatement* rows : {&before, &later}) {
    rows->BindInt64(1, holding.nAccount);
    rows->BindInt64(2, holding.nSecurity);
    rows->BindText(3, from.c_str());
  }
  int64_t held = before.Step() ? before.GetInt64(0, 0) : 0;
  if (before.Failed()) return false;
  // Day -> shares of its stored rows and the change the write makes there.
  std::map<std::string, std::pair<int64_t, int64_t>> byDay;
  while (later.Step()) byDay[later.GetText(0)].first = later.GetInt64(1, 0);
  if (later.Failed()) return false;
  for (const auto& [day, shares] : holding.changes) byDay[day].second = shares;
  int64_t changed = 0;
  for (const auto& [day, shares] : byDay) {
    held += shares.first;
    changed += shares.second;
    days->push_back({day, held, held + changed});
  }
  return true;
}

// The holdings the write changes, each with its changes by day.
std::vector<LHoldingChanges> GroupChanges(const std::vector<LHoldingRow>& removed, const LHoldingRow* added) {
  std::vector<LHoldingChanges> holdings;
  auto change = [&](const LHoldingRow& row, int64_t shares) {
    if (!HoldsShares(row.nType) || !row.szDate[0]) return;
    LHoldingChanges* holding = nullptr;
    for (LHoldingChanges& h : holdings)
      if (h.nAccount == row.nAccount && h.nSecurity == row.nSecurity) holding = &h;
    if (!holding) holding = &holdings.emplace_back(LHoldingChanges{row.nAccount, row.nSecurity, {}});
    holding->changes[row.szDate] += shares;
  };
  for (const LHoldingRow& row : removed) change(row, -row.nShares);
  if (added) change(*added, added->nShares);
  return holdings;
}

// The question of a sale that leaves its holding short on its date or on a
// later day (the days of its holding); false when it does not.
bool AskAboutSale(const LHoldingRow& sale, const std::vector<LHoldingDay>& days, const char* title,
                  LFormProblem* problem) {
  const int64_t shares = -sale.nShares;  // as typed
  const LHoldingDay* onDate = nullptr;
  const LHoldingDay* lowest = nullptr;  // the later day that holds fewest, the first such
  for (const LHoldingDay& day : days) {
    if (day.strDay < sale.szDate) continue;
    if (!onDate) {
      onDate = lowest = &day;
    } else if (day.nAfter < lowest->nAfter) {
      lowest = &day;
    }
  }
  if (!onDate || lowest->nAfter >= 0) return false;
  // Short on its own date, else first on the later day that holds fewest.
  const bool shortOnDate = onDate->nAfter < 0;
  char dayText[kShortTextSize];
  if (shortOnDate) {
    CopyStringBounded(dayText, "that date", sizeof dayText);
  } else {
    char shown[kShortTextSize];
    FormatLocaleDate(lowest->strDay.c_str(), shown);
    SNPrintf(dayText, sizeof dayText, "%s, after a later sale", shown);
  }
  char question[kShortTextSize];
  SNPrintf(question, sizeof question,
           "This sale of %lld shares is more than the %lld shares of the security that the account holds on "
           "%s.\r\n\r\nDo you want to save it as a short sale?",
           static_cast<long long>(shares),
           static_cast<long long>((shortOnDate ? onDate->nAfter : lowest->nAfter) + shares), dayText);
  problem->Set(kInvestmentSharesControl, question, title);
  return true;
}

}  // namespace

bool ReadHoldingRow(LDataStore* store, const char* key, LHoldingRow* row) {
  *row = LHoldingRow();
  LSQLStatement read(store,
                     "SELECT Account, IFNULL(Security, 0), TransactionDate, CAST(InvestmentType AS INTEGER), "
                     "NumberOfShares FROM Investments WHERE ID = ?1 AND Deleted = 0");
  if (!read.IsValid() || IsNewRecordKey(key)) return false;
  read.BindInt64(1, ParseInt64(key));
  if (!read.Step()) return false;
  row->nAccount = static_cast<int>(read.GetInt64(0, 0));
  row->nSecurity = static_cast<int>(read.GetInt64(1, 0));
  CopyStringBounded(row->szDate, read.GetText(2), sizeof row->szDate);
  row->nType = static_cast<int>(read.GetInt64(3, -1));
  row->nShares = read.GetInt64(4, 0);
  return true;
}

LFormResult CheckHoldingsLeftShort(const LProfile& profile, const std::vector<LHoldingRow>& removed,
                                   const LHoldingRow* added, const char* title, LFormProblem* problem) {
  LDataStore* store = profile.pStore;
  const std::vector<LHoldingChanges> holdings = GroupChanges(removed, added);
  std::vector<std::vector<LHoldingDay>> days(holdings.size());
  for (size_t i = 0; i < holdings.size(); ++i)
    if (!ReadHoldingDays(store, holdings[i], &days[i])) return kFormNotWritten;
  // 1. A sale: short on its date or a later day.
  if (added && added->nType == kInvestmentSell) {
    for (size_t i = 0; i < holdings.size(); ++i)
      if (holdings[i].nAccount == added->nAccount && holdings[i].nSecurity == added->nSecurity &&
          AskAboutSale(*added, days[i], title, problem))
        return kFormNeedsConfirm;
  }
  // 2. A holding the write lowers below zero: the first such day.
  const LHoldingChanges* shortHolding = nullptr;
  const LHoldingDay* shortDay = nullptr;
  for (size_t i = 0; i < holdings.size(); ++i)
    for (const LHoldingDay& day : days[i]) {
      if (day.nAfter >= 0 || day.nAfter >= day.nBefore) continue;
      if (!shortDay || day.strDay < shortDay->strDay) {
        shortHolding = &holdings[i];
        shortDay = &day;
      }
      break;
    }
  if (!shortDay) return kFormSaved;
  char account[kShortTextSize], security[kShortTextSize], shown[kShortTextSize], question[kShortTextSize];
  GetInvestmentAccountName(store, shortHolding->nAccount, account);
  LSecuritiesTable securities(store);
  ReadSecurityName(securities, shortHolding->nSecurity, security);
  FormatLocaleDate(shortDay->strDay.c_str(), shown);
  const std::string of = security[0] ? "of \"" + std::string(security) + "\"" : "without a security";
  SNPrintf(question, sizeof question,
           "%s leaves the account \"%s\" short of %lld shares %s on %s.\r\n\r\nDo you want to %s all the same?",
           added ? "This change" : "Deleting these investments", account, static_cast<long long>(-shortDay->nAfter),
           of.c_str(), shown, added ? "save it" : "delete them");
  problem->Set(kInvestmentSharesControl, question, title);
  return kFormNeedsConfirm;
}

LFormResult DeleteInvestmentRows(const LProfile& profile, const std::vector<std::string>& keys, bool confirmed,
                                 LFormProblem* problem) {
  *problem = LFormProblem();
  LDataStore* store = profile.pStore;
  LSQLWriteTransaction transaction(store);
  if (!transaction.IsActive()) return kFormNotWritten;
  std::vector<LHoldingRow> removed;
  for (const std::string& key : keys)
    if (LHoldingRow row; ReadHoldingRow(store, key.c_str(), &row)) removed.push_back(row);
  if (!confirmed) {
    const LFormResult asked = CheckHoldingsLeftShort(profile, removed, nullptr, "Delete Investments", problem);
    if (asked != kFormSaved) return asked;
  }
  LInvestmentsTable investments(store);
  if (!investments.DeleteInvestments(keys)) return kFormNotWritten;
  // The cash of the accounts concerned goes with the rows.
  LAccountsTable accounts(store);
  std::set<int> touched;
  for (const LHoldingRow& row : removed) {
    char accountKey[kShortTextSize];
    KeyText(row.nAccount, accountKey);
    if (touched.insert(row.nAccount).second && !accounts.UpdateCurrentBalance(accountKey)) return kFormNotWritten;
  }
  return transaction.Commit() ? kFormSaved : kFormNotWritten;
}
