// The latest balance of each account as every window shows it, read for many
// accounts through one set of prepared statements (LBalanceReader.h).
#pragma once

#include <cstdint>
#include <memory>

#include "datastore/LSQLDatabase.h"

class LBalanceReader;

// The balances of many accounts read in one go, each statement prepared
// once for all of them: the side panel reads every account's balance after
// each change. Accounts are read once per object; make a new one after a
// write.
class LAccountBalances {
 public:
  explicit LAccountBalances(LDataStore* store);
  ~LAccountBalances();
  LAccountBalances(const LAccountBalances&) = delete;
  LAccountBalances& operator=(const LAccountBalances&) = delete;

  // The account's balance as every window shows it (and
  // UpdateCurrentBalance stores): the balance at its last live transaction,
  // or its starting balance when it has none; an investment account's with
  // the cash of its investments added (LInvestmentsTable::
  // GetInvestmentsCash). 0 for a missing or deleted account.
  int64_t LatestBalance(const char* accountKey);
  // LAccountsTable::IsAssetAccount.
  bool IsAsset(const char* accountKey);

 private:
  std::unique_ptr<LBalanceReader> pReader;  // the prepared statements
};
