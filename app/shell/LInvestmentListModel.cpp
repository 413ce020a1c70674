// The rows of an investment account's list with its running cash balance
// (LInvestmentListModel.h).
#include "app/shell/LInvestmentListModel.h"

#include <cstring>
#include <unordered_map>

#include "datastore/LAccountsTable.h"
#include "datastore/LSecuritiesTable.h"
#include "datastore/LFinance.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"

const char* const kInvestmentActionNames[7] = {"Buy",          "Sell",    "Dividend", "Income",
                                               "Misc Expense", "Deposit", "Withdraw"};

namespace {

// Rows before this date count in no cash balance (as in
// LInvestmentsTable::GetCashBalanceNegated); earlier shares still count.
constexpr const char* kFirstCashDate = "1980-01-01";
// Below every date a row can hold: the earlier rows of the account are read
// for the balances the list starts from.
constexpr const char* kEarliestDate = "0000-01-01";

bool MovesShares(int action) { return action >= kInvestmentBuy && action <= kInvestmentDividend; }

}  // namespace

void LInvestmentListModel::Clear() {
  arrRows.clear();
  texts.Clear();
  nAccount = 0;
}

bool LInvestmentListModel::Load(int account, const char* from, const char* to) {
  Clear();
  nAccount = account;
  LDataStore* store = pDocument->pStore;
  const uint64_t failuresBefore = store->nReadFailures;
  LSecuritiesTable securities(store);
  std::unordered_map<int64_t, uint32_t> securityTexts;  // the security's name by key
  std::unordered_map<int64_t, int64_t> shares;          // the shares held by security key
  int64_t running = 0;
  {
    char key[kShortTextSize];
    SNPrintf(key, sizeof key, "%d", account);
    LAccountsTable accounts(store);
    LTransaction record;
    if (accounts.GetLiveRecord(record, key)) running = record.GetInt64("AcctStartingBal", 0);
  }
  LInvestmentRangeCursor rows(store, account > 0 ? account : -1, kEarliestDate, to);
  for (; rows.bHasRow; rows.Next()) {
    LSQLQuery& q = rows.query;
    char text[kShortTextSize], note[kShortTextSize];
    q.GetText(kInvestmentColumnDate, "", text);
    const int64_t action = q.GetInt64(kInvestmentColumnType, -1);
    const int64_t security = q.GetInt64(kInvestmentColumnSecurity, 0);
    const int64_t count = q.GetInt64(kInvestmentColumnShares, 0);
    int64_t& held = shares[security];
    if (MovesShares(static_cast<int>(action))) held = AddAmounts(held, count);
    const int64_t cash = InvestmentCash(action, q.GetInt64(kInvestmentColumnTotalCost, 0));
    if (std::strcmp(text, from) < 0) {
      // Before the period: only the balances the list starts from.
      if (std::strcmp(text, kFirstCashDate) >= 0) running = AddAmounts(running, cash);
      continue;
    }
    LInvestmentRow row;
    row.nKey = q.GetInt64(kInvestmentColumnID, 0);
    row.nDate = texts.Add(text);
    q.GetText(kInvestmentColumnNote, "", text);
    CleanNote(text, note);
    row.nNote = texts.Add(note);
    row.nAction = static_cast<int8_t>(action >= 0 && action < kInvestmentTypeCount ? action : -1);
    auto found = securityTexts.find(security);
    if (found == securityTexts.end()) {
      char securityKey[kShortTextSize], name[kShortTextSize] = "";
      SNPrintf(securityKey, sizeof securityKey, "%lld", static_cast<long long>(security));
      LTransaction record;
      // A deleted security keeps its name here, as a deleted payee does in
      // the register: its rows still hold its shares.
      if (securities.GetLiveRecord(record, securityKey, true)) record.GetString("SecurityName", "", name);
      found = securityTexts.emplace(security, texts.Add(name)).first;
    }
    row.nSecurity = found->second;
    row.nShares = count;
    row.nShareBalance = held;
    if (row.nAction == kInvestmentBuy || row.nAction == kInvestmentSell) {
      // -(shares x price), wrapping like every other sum of amounts.
      const uint64_t product =
          static_cast<uint64_t>(row.nShares) * static_cast<uint64_t>(q.GetInt64(kInvestmentColumnPricePaid, 0));
      row.nInvested = NegateAmount(static_cast<int64_t>(product));
    }
    row.nCash = cash;
    running = AddAmounts(running, cash);
    row.nBalance = running;
    row.bCleared = q.GetInt64(kInvestmentColumnCleared, 0) != 0;
    arrRows.push_back(row);
  }
  return !rows.query.Failed() && store->nReadFailures == failuresBefore;
}

void LInvestmentListModel::CellText(int row, int column, char out[kShortTextSize]) const {
  out[0] = '\0';
  if (row < 0 || row >= RowCount()) return;
  const LInvestmentRow& r = Row(row);
  switch (column) {
    case kInvestmentListColumnKey:
      SNPrintf(out, kShortTextSize, "%lld", static_cast<long long>(r.nKey));
      return;
    case kInvestmentListColumnDate:
      FormatLocaleDate(texts.Get(r.nDate), out);  // as the date pickers write it
      return;
    case kInvestmentListColumnAction:
      if (r.nAction >= 0) CopyStringBounded(out, kInvestmentActionNames[r.nAction], kShortTextSize);
      return;
    case kInvestmentListColumnSecurity:
      CopyStringBounded(out, texts.Get(r.nSecurity), kShortTextSize);
      return;
    case kInvestmentListColumnShares:
      if (MovesShares(r.nAction)) SNPrintf(out, kShortTextSize, "%lld", static_cast<long long>(r.nShareBalance));
      return;
    case kInvestmentListColumnInvested:
      if (r.nAction == kInvestmentBuy || r.nAction == kInvestmentSell)
        FormatMoney(*pDocument, r.nInvested, out, "", false);
      return;
    case kInvestmentListColumnCash:
      FormatMoney(*pDocument, r.nCash, out, "", false);
      return;
    case kInvestmentListColumnBalance:
      FormatMoney(*pDocument, r.nBalance, out, "", false);
      return;
    case kInvestmentListColumnNote:
      CopyStringBounded(out, texts.Get(r.nNote), kShortTextSize);
      return;
    default:
      return;
  }
}
