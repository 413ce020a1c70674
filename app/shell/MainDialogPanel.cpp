// The main window's account selector, period selector and side panel
// (MainDialog.h): which account is current, which dates the period covers,
// the accounts with their balances and the totals in the side panel, and
// the last-reconciled text of the status bar.
#include <algorithm>
#include <cstring>
#include <vector>

#include "app/kit/LAmountColumnTitles.h"
#include "app/shell/MainDialog.h"
#include "datastore/LAppTables.h"
#include "datastore/LDatePresets.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"
#include "foundation/LPreferences.h"
#include "toolkit/LListView.h"

namespace {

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
  if (!accountsModel.Load(false)) ShowErrorMessage("Some accounts could not be read from the data file.");
  const std::vector<LAccountEntry>& accounts = accountsModel.Accounts();
  ClearPullDown(kIdAccountSelector);
  for (const LAccountEntry& account : accounts)
    AddPullDownItemWithData(kIdAccountSelector, account.strName.c_str(), static_cast<uint64_t>(account.nKey));
  const int current =
      nAccountID > 0 ? FindPullDownItemByData(kIdAccountSelector, static_cast<uint64_t>(nAccountID)) : -1;
  if (current >= 0) {
    SelectPullDownItem(kIdAccountSelector, current);
    SetCurrentAccount(nAccountID);  // its type or online access may have changed
  } else if (accounts.empty()) {
    SetCurrentAccount(0);
  } else {
    SelectPullDownItem(kIdAccountSelector, 0);
    SetCurrentAccount(static_cast<int>(GetPullDownItemData(kIdAccountSelector, 0)));
  }
  // The selector widens to show the longest name.
  LMainWindow::Relayout();
}

void MainDialog::SetCurrentAccount(int key) {
  nAccountID = key;
  const LAccountEntry* account = accountsModel.Find(key);
  bOnlineAccess = account && account->bOnlineAccess;
  bInvestmentAccount = account && account->IsInvestment();
}

void MainDialog::OnAccountChanged() {
  const int selected = GetPullDownSelection(kIdAccountSelector);
  if (selected < 0) return;
  const int key = static_cast<int>(GetPullDownItemData(kIdAccountSelector, selected));
  const LAccountEntry* account = accountsModel.Find(key);
  if (!account) return;
  DeleteAllListRows(kIdRegister);
  SetAmountColumnTitles(this, kIdRegister, kRegisterColumnPayment, kRegisterColumnDeposit, account->bAsset);
  SetCurrentAccount(key);
  SetProfileInt("Settings", kAccountPreference, key);
  RefreshTransactionList();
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
  const int item =
      key > 0 && accountsModel.Find(key) ? FindPullDownItemByData(kIdAccountSelector, static_cast<uint64_t>(key)) : -1;
  if (item >= 0) SelectPullDownItem(kIdAccountSelector, item);
  OnAccountChanged();
  LAmountListViewSorter::Attach(this, nListID);
}

void MainDialog::RefreshAccountsPanel() {
  // Every item added, renamed, shown or hidden here is laid out once, at
  // the end.
  LExplorerBarLayoutHold hold(explorerBar);
  // Balances only from a whole month cache: until then the accounts'
  // names alone, and the totals without a figure.
  if (!accountsModel.Load(bMonthCacheWhole))
    ShowErrorMessage("Some account balances could not be read from the data file.");
  // The item of an account that is gone (deleted, or not in a restored
  // book) stays, hidden: its command keeps naming its key.
  for (size_t i = 0; i < arrPanelAccountKeys.size(); ++i)
    if (!accountsModel.Find(arrPanelAccountKeys[i]))
      explorerBar.ShowItem(kFirstPanelAccountCommand + static_cast<int>(i), true);
  std::vector<int> bankingItems, investmentItems;  // the items' commands in the accounts' order
  bool banking = false, investing = false;
  for (const LAccountEntry& account : accountsModel.Accounts()) {
    (account.IsInvestment() ? investing : banking) = true;
    const int command = PanelCommandOfAccount(account.nKey);
    if (command == 0) continue;  // beyond the reserved range: the selector still has it
    (account.IsInvestment() ? investmentItems : bankingItems).push_back(command);
    char text[kShortTextSize];
    if (bMonthCacheWhole)
      accountsModel.PanelText(account, text);
    else
      CopyStringBounded(text, account.strName.c_str(), sizeof text);
    if (SetPanelText(explorerBar, command, text)) {
      explorerBar.ShowItem(command, false);
      continue;
    }
    char tip[kShortTextSize];
    SNPrintf(tip, sizeof tip, "Click to view transactions for %s.", account.strName.c_str());
    explorerBar.AddItem({account.IsInvestment() ? kTopicInvestment : kTopicBanking, command, text, tip});
  }
  // Each topic lists its accounts in the model's order, also an item made
  // for another account of its key before (a restored book).
  explorerBar.ArrangeItems(kTopicBanking, bankingItems);
  explorerBar.ArrangeItems(kTopicInvestment, investmentItems);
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
  FormatMoney(profile, accountsModel.nAssets, money, "", false);
  SNPrintf(text, sizeof text, bMonthCacheWhole ? "Assets: %s" : "Assets:", money);
  SetPanelText(explorerBar, kCmdAssets, text);
  FormatMoney(profile, accountsModel.nLiabilities, money, "", false);
  SNPrintf(text, sizeof text, bMonthCacheWhole ? "Liabilities: %s" : "Liabilities:", money);
  SetPanelText(explorerBar, kCmdLiabilities, text);
  explorerBar.ShowItem(kCmdReconcile, bInvestmentAccount);
}

void MainDialog::UpdateLastReconciledText() {
  const LAccountEntry* account = accountsModel.Find(nAccountID);
  char date[kShortTextSize];
  FormatLocaleDate(account && !account->strLastReconciled.empty() ? account->strLastReconciled.c_str() : "-", date);
  char text[kShortTextSize];
  SNPrintf(text, sizeof text, "Last reconciled: %s", date);
  statusBar.SetText(text, 1);
}

// ---- The period ----

void MainDialog::RememberPeriod() {
  SetProfileInt("Settings", kPeriodPreference, GetPullDownSelection(kIdPeriodSelector));
}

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
