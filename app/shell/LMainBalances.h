// The main window's balances: the month cache the balances are read from
// (whether it is whole, and its mark renewed when the data file closes) and
// the recomputation of every account's current balance after the data
// commands.
#pragma once

#include "datastore/LDocument.h"
#include "datastore/LMonthlyBalances.h"

class LMainBalances {
 public:
  explicit LMainBalances(LProfile& document) : profile(document) {}

  // Every account's current balance computed again; false when the write
  // failed.
  bool RecalculateAccountBalances();
  // Takes the month cache as the data file holds it: whole when its mark
  // says current. The answer.
  bool TakeMarkedCache();
  // Rebuilds the month cache when it is stale and notes its mark as it then
  // stands; false when the rebuild failed (no balance is shown then).
  bool RebuildWhenStale();
  // The data file was opened: the cache's mark as it now stands, renewed at
  // the close (Closing).
  void Opened();
  // Before the data file closes.
  void Closing();

  // The month cache is whole, so the balances read from it are shown. False
  // while a book opened before its check has a cache that is not known
  // current (restored, upgraded, written by another program): its rebuild
  // waits for the check, and until then the side panel shows the accounts'
  // names alone and the register no balance. Also false after a rebuild
  // that failed.
  bool bMonthCacheWhole = true;

 private:
  LProfile& profile;                 // the main window's document
  LMonthlyBalancesWatch monthCache;  // renews the month cache's mark when the data file closes
};
