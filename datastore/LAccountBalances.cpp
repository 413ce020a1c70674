// The balances of many accounts read in one go (LAccountBalances.h), through
// one LBalanceReader.
#include "datastore/LAccountBalances.h"

#include "datastore/LBalanceReader.h"

LAccountBalances::LAccountBalances(LDataStore* store) : pReader(std::make_unique<LBalanceReader>(store)) {}

LAccountBalances::~LAccountBalances() = default;

int64_t LAccountBalances::LatestBalance(const char* accountKey) {
  int64_t balance = 0;
  pReader->LatestBalance(accountKey, &balance);
  return balance;
}

bool LAccountBalances::IsAsset(const char* accountKey) { return pReader->IsAsset(accountKey); }
