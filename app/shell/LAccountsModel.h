// The book's accounts as the main window's account selector and side panel
// show them: every live account in natural order of its name ("Account 2"
// before "Account 19", letter case ignored), with its type, whether it
// counts as an asset, its online access, its last reconciliation and the
// balance the side panel shows, the totals of assets and liabilities, and
// the keys of the accounts that are gone. The balances come from one set
// of statements prepared for all accounts. Not for writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "datastore/LAccountsTable.h"
#include "datastore/LDocument.h"

struct LAccountEntry {
  int nKey = 0;
  int nType = 0;               // its AccountTypes ID (LAccountType)
  bool bAsset = true;          // counts its amounts as they are; a liability negates them
  bool bOnlineAccess = false;  // EnableOnlineAccess is 1
  // The balance the side panel shows (minor units): an investment
  // account's cash up to its last investment, another account's balance at
  // its last transaction (its starting balance without one). 0 unless the
  // model was loaded with balances.
  int64_t nBalance = 0;
  std::string strName;
  std::string strLastReconciled;  // the date of its last reconciliation; empty when none

  bool IsInvestment() const { return nType == kAccountTypeInvestment; }
};

class LAccountsModel {
 public:
  explicit LAccountsModel(LProfile* document) : pDocument(document) {}

  // Reads every account, with withBalances also the balances and totals.
  // False when a read failed (the accounts are those read before). A load
  // with balances when the model holds balances read since the book last
  // changed keeps them and reads nothing.
  bool Load(bool withBalances);

  // The live accounts in natural order of their names (ties by key).
  const std::vector<LAccountEntry>& Accounts() const { return arrAccounts; }
  // The live account of the key; null when there is none.
  const LAccountEntry* Find(int key) const;
  bool HasInvestmentAccount() const;
  // "Name: balance", the side panel's text of the account.
  void PanelText(const LAccountEntry& account, char out[kShortTextSize]) const;

  LProfile* pDocument;           // not owned
  std::vector<int> arrGoneKeys;  // the accounts marked deleted, by key
  int64_t nAssets = 0;           // the sum of the asset accounts' balances, minor units
  int64_t nLiabilities = 0;      // the sum of the other accounts' balances

 private:
  std::vector<LAccountEntry> arrAccounts;
  // Where the book stood when the balances now held were read; unset when
  // the model holds no balances (or its last load failed).
  std::optional<LDataChangeStamp> stampOfBalances;
};
