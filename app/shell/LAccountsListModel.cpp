// The Accounts window's rows, its delete check and its search
// (LAccountsListModel.h).
#include "app/shell/LAccountsListModel.h"

#include <algorithm>
#include <cstring>

#include "datastore/LAccountsTable.h"
#include "datastore/LFinancialInstitutionsTable.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"
#include "toolkit/LKey.h"

namespace {

// The lower-cased text holds the lower-cased needle.
bool ContainsLowered(const char* text, const char* loweredNeedle) {
  // Empty text never matches, not even an empty needle, which strstr would find in anything.
  if (!*text) return false;
  char lowered[kShortTextSize];
  CopyStringBounded(lowered, text, sizeof lowered);
  LowercaseUTF8(lowered);
  return std::strstr(lowered, loweredNeedle) != nullptr;
}

// The live accounts in the order the book keeps them, with their type's
// name. An empty Deleted counts as deleted.
constexpr const char* kLiveAccountsSql =
    "SELECT a.ID, a.AcctName, IFNULL(t.AccountTypeName, ''), a.Deleted FROM Accounts a "
    "LEFT JOIN AccountTypes t ON t.ID = IFNULL(CAST(a.AcctType AS INTEGER), 0) ORDER BY a.rowid";

// "0" marks a live account; "1" and empty text do not.
bool MarksLive(const char* deleted) { return deleted[0] && ParseInt64(deleted) == 0; }

}  // namespace

void MaskAccountNumber(const char* text, char out[kShortTextSize]) {
  CopyStringBounded(out, text, kShortTextSize);
  const size_t length = std::strlen(out);
  // Stops here because the unsigned subtraction below would wrap for lengths under four. A
  // nine-byte "123456789" gets five asterisks and becomes "*****6789".
  if (length <= 4) return;
  std::memset(out, '*', length - 4);
}

// Tests the name first and loads credentials only when it does not match. An account that is no
// longer live never matches.
bool AccountMatchesSearchText(LDataStore* store, const char* text, const char* accountKey) {
  LAccountsTable accounts(store);
  LTransaction account;
  if (!accounts.GetLiveRecord(account, accountKey)) return false;
  char needle[kShortTextSize];
  CopyStringBounded(needle, text, sizeof needle);
  LowercaseUTF8(needle);
  char name[kShortTextSize];
  account.GetString("AcctName", "", name);
  if (ContainsLowered(name, needle)) return true;
  // The institution and the account number are those of the stored
  // credentials: the Accounts columns only hold decoys once the credentials
  // are stored, and a decoy must never match.
  char institution[kShortTextSize], routing[kShortTextSize], number[kShortTextSize], userId[kShortTextSize],
      password[kShortTextSize];
  accounts.LoadOnlineCredentials(accountKey, institution, routing, number, userId, password, "");
  LString institutionName;
  LFinancialInstitutionsTable institutions(store);
  LTransaction row;
  // Without an institution key or a live institution record the name stays empty, and
  // ContainsLowered then finds nothing in it.
  if (institution[0] && institutions.GetLiveRecord(row, institution)) row.ReadProtectedText("FIName", institutionName);
  // The number is compared unmasked, so a search can match digits the list shows as asterisks.
  return ContainsLowered(institutionName.c_str(), needle) || ContainsLowered(number, needle);
}

// Collects into a local vector and replaces arrRows only after everything was read, so a failure
// leaves the former rows whole.
bool LAccountsListModel::Load() {
  std::vector<LAccountListRow> rows;
  LAccountsTable accounts(pStore);
  // The account number lookups in the loop run outside this query, so its Failed alone would not
  // tell of their errors. Comparing the store's failure counter before and after covers them too.
  const uint64_t failuresBefore = pStore->nReadFailures;
  LSQLQuery query(pStore, kLiveAccountsSql);
  for (; query.nColumns; query.Next()) {
    char text[kShortTextSize];
    query.GetText(3, "", text);
    // Deleted accounts are skipped before the costlier number lookup.
    if (!MarksLive(text)) continue;
    LAccountListRow row;
    row.nKey = query.GetInt64(0, 0);
    query.GetText(1, "", text);
    row.strName = text;
    query.GetText(2, "", text);
    row.strTypeName = text;
    char key[kShortTextSize], number[kShortTextSize], masked[kShortTextSize];
    SNPrintf(key, sizeof key, "%lld", static_cast<long long>(row.nKey));
    accounts.GetOnlineAccountNumber(key, number);
    MaskAccountNumber(number, masked);
    row.strMaskedNumber = masked;
    rows.push_back(std::move(row));
  }
  if (query.Failed() || pStore->nReadFailures != failuresBefore) return false;
  arrRows = std::move(rows);
  return true;
}

// Counts live accounts from the store rather than from arrRows, so the answer does not depend on
// an earlier Load.
LAccountsDeleteCheck LAccountsListModel::CheckDelete(const std::vector<std::string>& keys) {
  LAccountsDeleteCheck check;
  size_t live = 0;
  for (LSQLQuery query(pStore, "SELECT Deleted FROM Accounts"); query.nColumns; query.Next()) {
    char deleted[kShortTextSize];
    query.GetText(0, "", deleted);
    if (MarksLive(deleted)) ++live;
  }
  // Compares counts only, so the keys are expected to be distinct live accounts. With no live
  // accounts it is true even for an empty selection.
  check.bLeavesNoAccount = keys.size() >= live;
  LAccountsTable accounts(pStore);
  for (const std::string& key : keys) {
    // Once one account has transactions, the short circuit spares the later counts; the budget
    // test works alike. Kept transfers are a sum and need each key.
    check.bHasTransactions = check.bHasTransactions || accounts.CountAccountTransactions(key.c_str()) > 0;
    check.bInBudget = check.bInBudget || accounts.IsAccountInBudget(key.c_str());
    check.nKeptTransfers += accounts.CountReconciledTransferCounterparts(key.c_str());
  }
  return check;
}

// Reloads the rows first, so the search covers the accounts as stored now. The keys are cleared
// before that, so a failed load returns false with an empty result, while a search without matches
// returns true.
bool LAccountsListModel::FindMatches(const char* text, std::vector<int64_t>* keys) {
  keys->clear();
  if (!Load()) return false;
  for (const LAccountListRow& row : arrRows) {
    char key[kShortTextSize];
    SNPrintf(key, sizeof key, "%lld", static_cast<long long>(row.nKey));
    if (AccountMatchesSearchText(pStore, text, key)) keys->push_back(row.nKey);
  }
  // The rows come in the table's row order; callers get the keys ascending.
  std::sort(keys->begin(), keys->end());
  return true;
}
