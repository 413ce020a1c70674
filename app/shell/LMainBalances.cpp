// The main window's balances (LMainBalances.h): the month cache and the
// recomputation of every account's current balance.
#include "app/shell/LMainBalances.h"

#include "datastore/LAccountsTable.h"

bool LMainBalances::RecalculateAccountBalances() {
  LAccountsTable accounts(profile.pStore);
  return accounts.UpdateAllCurrentBalances();
}

bool LMainBalances::TakeMarkedCache() {
  bMonthCacheWhole = MonthlyBalancesMarkedCurrent(profile.pStore);
  return bMonthCacheWhole;
}

bool LMainBalances::RebuildWhenStale() {
  bMonthCacheWhole = RebuildMonthlyBalancesWhenStale(profile.pStore);
  monthCache.Opened(profile.pStore);
  return bMonthCacheWhole;
}

void LMainBalances::Opened() { monthCache.Opened(profile.pStore); }

void LMainBalances::Closing() { monthCache.Closing(profile.pStore); }
