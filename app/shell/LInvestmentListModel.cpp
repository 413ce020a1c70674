// The rows of an investment account's list with its running cash balance
// (LInvestmentListModel.h).
#include "app/shell/LInvestmentListModel.h"

#include <unordered_map>

#include "datastore/LAppTables.h"
#include "datastore/LFinance.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"

const char* const kInvestmentActionNames[7] = {"Buy", "Sell", "Dividend", "Income", "Misc Expense", "Deposit",
                                               "Withdraw"};

namespace {

constexpr int kBuy = 0;
constexpr int kSell = 1;
constexpr int kDividend = 2;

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
  int64_t running = 0;
  LInvestmentRangeCursor rows(store, account > 0 ? account : -1, from, to);
  for (; rows.bHasRow; rows.Next()) {
    LSQLQuery& q = rows.query;
    LInvestmentRow row;
    row.nKey = q.GetInt64(kInvestmentColumnID, 0);
    char text[kShortTextSize], note[kShortTextSize];
    q.GetText(kInvestmentColumnDate, "", text);
    row.nDate = texts.Add(text);
    q.GetText(kInvestmentColumnNote, "", text);
    CleanNote(text, note);
    row.nNote = texts.Add(note);
    const int64_t action = q.GetInt64(kInvestmentColumnType, -1);
    row.nAction = static_cast<int8_t>(action >= 0 && action < 7 ? action : -1);
    const int64_t security = q.GetInt64(kInvestmentColumnSecurity, 0);
    auto found = securityTexts.find(security);
    if (found == securityTexts.end()) {
      char securityKey[kShortTextSize], name[kShortTextSize] = "";
      SNPrintf(securityKey, sizeof securityKey, "%lld", static_cast<long long>(security));
      LTransaction record;
      if (securities.GetLiveRecord(record, securityKey)) record.GetString("SecurityName", "", name);
      found = securityTexts.emplace(security, texts.Add(name)).first;
    }
    row.nSecurity = found->second;
    row.nShares = q.GetInt64(kInvestmentColumnShares, 0);
    if (row.nAction == kBuy || row.nAction == kSell) {
      // -(shares x price), wrapping like every other sum of amounts.
      const uint64_t product =
          static_cast<uint64_t>(row.nShares) * static_cast<uint64_t>(q.GetInt64(kInvestmentColumnPricePaid, 0));
      row.nInvested = NegateAmount(static_cast<int64_t>(product));
    }
    row.nCash = q.GetInt64(kInvestmentColumnTotalCost, 0);
    running = arrRows.empty() ? row.nCash : AddAmounts(running, row.nCash);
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
      if (r.nAction >= kBuy && r.nAction <= kDividend)
        SNPrintf(out, kShortTextSize, "%lld", static_cast<long long>(r.nShares));
      return;
    case kInvestmentListColumnInvested:
      if (r.nAction == kBuy || r.nAction == kSell) FormatMoney(*pDocument, r.nInvested, out, "", false);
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
