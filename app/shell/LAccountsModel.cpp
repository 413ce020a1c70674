// The accounts of the selector and the side panel with their balances
// (LAccountsModel.h).
#include "app/shell/LAccountsModel.h"

#include <algorithm>
#include <cstring>

#include "datastore/LAccountBalances.h"
#include "datastore/LFinance.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"

// Reads the account rows into a list, then walks that list again to classify each account and, on
// request, fetch its balance and add it to the asset or liability total, and last sorts it by
// name. A change stamp of the store lets a repeated load with balances return at once while
// nothing has changed. The lookups and the panel text work on what the last load left, so a load
// has to come first.
bool LAccountsModel::Load(bool withBalances) {
  LDataStore* store = pDocument->pStore;
  // Taken before any row is read: a change made during the load leaves this stamp behind the
  // store's, so the next load reads again.
  const LDataChangeStamp stamp = store->ChangeStamp();
  if (withBalances && stampOfBalances == stamp) return true;
  // Cleared before the rows, so a failed load, or one without balances, cannot pass for a current
  // one later.
  stampOfBalances.reset();
  arrAccounts.clear();
  arrGoneKeys.clear();
  nAssets = nLiabilities = 0;
  const uint64_t failuresBefore = store->nReadFailures;
  LSQLQuery accounts(store, "SELECT ID, AcctName, AcctType, Deleted, EnableOnlineAccess, LastReconciled FROM Accounts");
  for (; accounts.nColumns; accounts.Next()) {
    LAccountEntry entry;
    entry.nKey = static_cast<int>(accounts.GetInt64(0, 0));
    // An empty Deleted counts as deleted.
    char text[kShortTextSize];
    accounts.GetText(3, "", text);
    if (!text[0] || ParseInt64(text) != 0) {
      arrGoneKeys.push_back(entry.nKey);
      continue;
    }
    accounts.GetText(1, "", text);
    entry.strName = text;
    entry.nType = static_cast<int>(accounts.GetInt64(2, 0));
    entry.bOnlineAccess = accounts.GetInt64(4, 0) == 1;
    accounts.GetText(5, "", text);
    // A stored "0" means never reconciled and stays empty, like an empty text.
    if (std::strcmp(text, "0") != 0) entry.strLastReconciled = text;
    arrAccounts.push_back(std::move(entry));
  }
  const bool read = !accounts.Failed();

  LAccountBalances balances(store);
  for (LAccountEntry& entry : arrAccounts) {
    char key[kShortTextSize];
    SNPrintf(key, sizeof key, "%d", entry.nKey);
    // An investment account is an asset whatever its type row says.
    entry.bAsset = entry.IsInvestment() || balances.IsAsset(key);
    if (!withBalances) continue;
    entry.nBalance = balances.LatestBalance(key);
    // A reference to the member, so the sum below lands in the model itself.
    int64_t& total = entry.bAsset ? nAssets : nLiabilities;
    total = AddAmounts(total, entry.nBalance);
  }
  std::stable_sort(arrAccounts.begin(), arrAccounts.end(), [](const LAccountEntry& a, const LAccountEntry& b) {
    const int order = CompareNatural(a.strName.c_str(), b.strName.c_str());
    // Names that compare equal fall back to the key, so their order is the same after each load.
    return order != 0 ? order < 0 : a.nKey < b.nKey;
  });
  // The row query's own result does not cover the balance pass; the store's failure count,
  // compared with its value at the start, does.
  const bool loaded = read && store->nReadFailures == failuresBefore;
  if (withBalances && loaded) stampOfBalances = stamp;
  return loaded;
}

// The pointer leads into the model's vector: a load that reads again invalidates it.
const LAccountEntry* LAccountsModel::Find(int key) const {
  for (const LAccountEntry& entry : arrAccounts)
    if (entry.nKey == key) return &entry;
  return nullptr;
}

bool LAccountsModel::HasInvestmentAccount() const {
  return std::any_of(arrAccounts.begin(), arrAccounts.end(), [](const LAccountEntry& a) { return a.IsInvestment(); });
}

// Formats the balance already held; after a load without balances that is 0.
void LAccountsModel::PanelText(const LAccountEntry& account, char out[kShortTextSize]) const {
  char money[kShortTextSize];
  FormatMoney(*pDocument, account.nBalance, money, "", false);
  SNPrintf(out, kShortTextSize, "%s: %s", account.strName.c_str(), money);
}
