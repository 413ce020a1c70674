// The main window's account selector, period selector and side panel
// (MainDialog.h): which account is current, which dates the period covers,
// the accounts with their balances and the totals in the side panel, and
// the last-reconciled text of the status bar.
#include <algorithm>
#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/shell/MainDialog.h"
#include "datastore/LAppTables.h"
#include "datastore/LDatePresets.h"
#include "datastore/LFinance.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"
#include "toolkit/LListView.h"

namespace {

constexpr int kInvestmentAccountType = 4;
constexpr int kTopicBanking = 0;
constexpr int kTopicInvestment = 1;
constexpr int kCmdAddBankAccount = 2002;
constexpr int kCmdAddInvestmentAccount = 2021;
constexpr int kCmdReconcile = 2082;
constexpr int kCmdAssets = 2083;
constexpr int kCmdLiabilities = 2084;
constexpr int kPeriodAll = 0;
constexpr int kPeriodCustom = 1;
constexpr int kPaymentColumn = 6;

void KeyText(int key, char out[kShortTextSize]) { SNPrintf(out, kShortTextSize, "%d", key); }

// An account row as the selector and the side panel need it.
struct LAccountRow {
  int nKey = 0;
  std::string strName;
  std::string strText;  // the side-panel text
  int nType = 0;
};

bool LessByText(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; }

// The balance the side panel shows for a live account: an investment
// account's cash balance up to its last investment, any other account's
// balance at its last transaction (its starting balance without one).
int64_t PanelBalance(LDataStore* store, LAccountBalances& balances, int key, int type) {
  if (type == kInvestmentAccountType) {
    LInvestmentsTable investments(store);
    char last[kShortTextSize] = "";
    investments.GetLastInvestmentDate(key, last);
    return NegateAmount(investments.GetCashBalanceNegated(key, last));
  }
  char keyText[kShortTextSize];
  KeyText(key, keyText);
  return balances.LatestBalance(keyText);
}

// Sets the text of the panel's item; an unchanged text is left alone, so
// that the panel is laid out again only for a change. False when no item
// has the command.
bool SetPanelText(LExplorerBar& bar, int command, const char* text) {
  const LExplorerBarItem* item = bar.FindItem(command);
  if (!item) return false;
  if (std::strcmp(item->szText, text) != 0) bar.SetItemText(command, text);
  return true;
}

// A "Y-M-D" date at 00:00:00 local time; 0 for the empty text.
time_t DateAtMidnight(const char* date) {
  time_t t = 0;
  ParseDateTime(&t, date, "00:00:00");
  return t;
}

}  // namespace

// ---- The account selector ----

void MainDialog::RefreshAccountSelector() {
  std::vector<LAccountRow> rows;
  {
    LSQLQuery query(profile.pStore, "SELECT ID, AcctName FROM Accounts WHERE Deleted = 0");
    for (; query.nColumns; query.Next()) {
      char name[kShortTextSize];
      query.GetText(1, "", name);
      rows.push_back({static_cast<int>(query.GetInt64(0, 0)), name, "", 0});
    }
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const LAccountRow& a, const LAccountRow& b) { return LessByText(a.strName, b.strName); });
  ClearPullDown(kIdAccountSelector);
  for (const LAccountRow& row : rows)
    AddPullDownItemWithData(kIdAccountSelector, row.strName.c_str(), static_cast<uint64_t>(row.nKey));
  const int current = nAccountID > 0 ? FindPullDownItemByData(kIdAccountSelector, static_cast<uint64_t>(nAccountID)) : -1;
  if (current >= 0) {
    SelectPullDownItem(kIdAccountSelector, current);
  } else if (rows.empty()) {
    SetCurrentAccount(0);
  } else {
    SelectPullDownItem(kIdAccountSelector, 0);
    SetCurrentAccount(static_cast<int>(GetPullDownItemData(kIdAccountSelector, 0)));
  }
}

void MainDialog::SetCurrentAccount(int key) {
  nAccountID = key;
  char keyText[kShortTextSize];
  KeyText(key, keyText);
  LAccountsTable accounts(profile.pStore);
  LTransaction account;
  bOnlineAccess = accounts.GetLiveRecord(account, keyText) && account.GetBool("EnableOnlineAccess", false);
  bInvestmentAccount = key != 0 && accounts.IsInvestmentAccount(keyText);
}

void MainDialog::OnAccountChanged() {
  const int selected = GetPullDownSelection(kIdAccountSelector);
  if (selected < 0) return;
  const int key = static_cast<int>(GetPullDownItemData(kIdAccountSelector, selected));
  char keyText[kShortTextSize];
  KeyText(key, keyText);
  LAccountsTable accounts(profile.pStore);
  LTransaction account;
  if (!accounts.GetLiveRecord(account, keyText)) return;
  DeleteAllListRows(kIdRegister);
  SetListColumnTitle(kIdRegister, kPaymentColumn, accounts.IsAssetAccount(keyText) ? "Payment" : "Charge");
  SetCurrentAccount(key);
  ShowTransactionList(true);
  RefreshAccountsPanel();
  UpdateLastReconciledText();
  FocusControl(nListID);
}

// ---- The side panel ----

int MainDialog::PanelCommandOfAccount(int key) {
  auto found = std::find(arrPanelAccountKeys.begin(), arrPanelAccountKeys.end(), key);
  if (found == arrPanelAccountKeys.end()) {
    if (arrPanelAccountKeys.size() > static_cast<size_t>(kLastPanelAccountCommand - kFirstPanelAccountCommand))
      return 0;
    found = arrPanelAccountKeys.insert(arrPanelAccountKeys.end(), key);
  }
  return kFirstPanelAccountCommand + static_cast<int>(found - arrPanelAccountKeys.begin());
}

int MainDialog::AccountOfPanelCommand(int command) {
  const int index = command - kFirstPanelAccountCommand;
  if (index < 0 || static_cast<size_t>(index) >= arrPanelAccountKeys.size()) return 0;
  return arrPanelAccountKeys[static_cast<size_t>(index)];
}

void MainDialog::SelectAccountFromPanel(int command) {
  // The item names its account by key, so that of two accounts with the
  // same name the one clicked is shown.
  const int key = AccountOfPanelCommand(command);
  char keyText[kShortTextSize];
  KeyText(key, keyText);
  LAccountsTable accounts(profile.pStore);
  LTransaction account;
  const int item = key > 0 && accounts.GetLiveRecord(account, keyText)
                       ? FindPullDownItemByData(kIdAccountSelector, static_cast<uint64_t>(key))
                       : -1;
  if (item >= 0) SelectPullDownItem(kIdAccountSelector, item);
  OnAccountChanged();
  LAmountListViewSorter::Attach(this, nListID);
}

void MainDialog::RefreshAccountsPanel() {
  int64_t assets = 0, liabilities = 0;
  std::vector<LAccountRow> rows;
  {
    LAccountBalances balances(profile.pStore);
    LSQLQuery query(profile.pStore, "SELECT ID, AcctName, AcctType, AcctStartingBal, Deleted FROM Accounts");
    for (; query.nColumns; query.Next()) {
      const int key = static_cast<int>(query.GetInt64(0, 0));
      char deleted[kShortTextSize], name[kShortTextSize];
      query.GetText(4, "", deleted);
      if (!deleted[0] || ParseInt64(deleted) != 0) {
        // An account that is gone keeps its item, hidden.
        auto known = std::find(arrPanelAccountKeys.begin(), arrPanelAccountKeys.end(), key);
        if (known != arrPanelAccountKeys.end()) explorerBar.ShowItem(PanelCommandOfAccount(key), true);
        continue;
      }
      query.GetText(1, "", name);
      const int type = static_cast<int>(query.GetInt64(2, 0));
      const int64_t balance = PanelBalance(profile.pStore, balances, key, type);
      char keyText[kShortTextSize];
      KeyText(key, keyText);
      if (type == kInvestmentAccountType) {
        assets = AddAmounts(assets, balance);
      } else {
        if (balances.IsAsset(keyText))
          assets = AddAmounts(assets, balance);
        else
          liabilities = AddAmounts(liabilities, balance);
      }
      char money[kShortTextSize], text[kShortTextSize];
      FormatMoney(profile, balance, money, "", false);
      SNPrintf(text, sizeof text, "%s: %s", name, money);
      rows.push_back({key, name, text, type});
    }
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const LAccountRow& a, const LAccountRow& b) { return LessByText(a.strText, b.strText); });
  bool banking = false, investing = false;
  for (const LAccountRow& row : rows) {
    const bool investment = row.nType == kInvestmentAccountType;
    (investment ? investing : banking) = true;
    const int command = PanelCommandOfAccount(row.nKey);
    if (command == 0) continue;  // beyond the reserved range: the selector still has it
    if (SetPanelText(explorerBar, command, row.strText.c_str())) {
      explorerBar.ShowItem(command, false);
      continue;
    }
    char tip[kShortTextSize];
    SNPrintf(tip, sizeof tip, "Click to view transactions for %s.", row.strName.c_str());
    explorerBar.AddItem({investment ? kTopicInvestment : kTopicBanking, command, row.strText.c_str(), tip});
  }
  const struct {
    int command;
    int topic;
    const char* text;
    bool needed;
  } offers[] = {{kCmdAddBankAccount, kTopicBanking, "Add a new Bank Account", !banking},
                {kCmdAddInvestmentAccount, kTopicInvestment, "Add a new Investment Account", !investing}};
  for (const auto& offer : offers) {
    if (offer.needed && !explorerBar.HasItem(offer.command))
      explorerBar.AddItem({offer.topic, offer.command, offer.text, offer.text});
    else if (explorerBar.HasItem(offer.command))
      explorerBar.ShowItem(offer.command, !offer.needed);
  }
  char money[kShortTextSize], text[kShortTextSize];
  FormatMoney(profile, assets, money, "", false);
  SNPrintf(text, sizeof text, "Assets: %s", money);
  SetPanelText(explorerBar, kCmdAssets, text);
  FormatMoney(profile, liabilities, money, "", false);
  SNPrintf(text, sizeof text, "Liabilities: %s", money);
  SetPanelText(explorerBar, kCmdLiabilities, text);
  explorerBar.ShowItem(kCmdReconcile, bInvestmentAccount);
}

void MainDialog::UpdateLastReconciledText() {
  char keyText[kShortTextSize], date[kShortTextSize] = "";
  KeyText(nAccountID, keyText);
  LAccountsTable accounts(profile.pStore);
  LTransaction account;
  if (accounts.GetLiveRecord(account, keyText)) account.GetString("LastReconciled", "", date);
  if (!date[0] || std::strcmp(date, "0") == 0) CopyStringBounded(date, "-", sizeof date);
  char text[kShortTextSize];
  SNPrintf(text, sizeof text, "Last reconciled: %s", date);
  statusBar.SetText(text, 1);
}

// ---- The period ----

void MainDialog::ApplyPeriod() {
  const int period = GetPullDownSelection(kIdPeriodSelector);
  if (period == kPeriodCustom) return;
  const time_t now = std::time(nullptr);
  time_t start = now, end = now;
  if (period == kPeriodAll) {
    char first[kShortTextSize] = "", last[kShortTextSize] = "";
    if (bInvestmentAccount) {
      LInvestmentsTable investments(profile.pStore);
      investments.GetFirstInvestmentDate(nAccountID, first);
      investments.GetLastInvestmentDate(nAccountID, last);
    } else {
      LTransactionsTable transactions(profile.pStore);
      transactions.GetFirstTransactionDate(nAccountID, first);
      transactions.GetLastTransactionDate(nAccountID, last);
    }
    // An account without rows shows today, not the start of the clock.
    if (!first[0]) FormatDate(now, first);
    if (!last[0]) FormatDate(now, last);
    start = DateAtMidnight(first);
    end = std::max(DateAtMidnight(last), now);
  } else {
    GetDatePreset(period, &start, &end, now);
  }
  SetDateTime(kIdStartDate, &start);
  SetDateTime(kIdEndDate, &end);
  FocusControl(nListID);
}
