// The main window's account selector, period selector and side panel
// (LSidePanel.h): the accounts of the selector, which dates the period
// covers, the accounts with their balances and the totals in the side
// panel, and the last-reconciled text of the status bar.
#include "app/shell/LSidePanel.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

#include "app/kit/LCommandIds.h"
#include "datastore/LAppTables.h"
#include "datastore/LDatePresets.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"
#include "foundation/LPreferences.h"

const char* const kPeriodNames[12] = {"All",          "Custom Period", "Today",      "Yesterday",
                                      "This Week",    "Last Week",     "This Month", "Last Month",
                                      "This Quarter", "Last Quarter",  "This Year",  "Last Year"};

const char* const kSidePanelTopics[6] = {"Banking Accounts", "Investment Accounts", "Reports",
                                         "Actions",          "Assets/Liabilities",  nullptr};

const LExplorerBarItemDef kSidePanelItems[] = {
    {kTopicReports, kCmdReportByCategory, "Income/Expenses By Category", "Income/Expenses By Category"},
    {kTopicReports, kCmdReportByPayee, "Expenses by Payee", "Expenses by Payee"},
    {kTopicReports, kCmdReportAccountActivity, "Account Activity", "Account Activity"},
    {kTopicReports, kCmdReportBudget, "Budget", "Budget"},
    {kTopicActions, kCmdRetrieveTransactions, "Retrieve Transactions", "Retrieve Transactions"},
    {kTopicActions, kCmdScheduledTransactions, "Manage Scheduled Transactions", "Scheduled Transactions"},
    {kTopicActions, kCmdScheduledInvestmentsPanel, "Manage Scheduled Investment Transactions",
     "Scheduled Transactions"},
    {kTopicActions, kCmdReconcile, "Reconcile Account", "Reconcile Account"},
    {kTopicActions, kCmdPrintTransactions, "Print Transactions", "Print Transactions"},
    {kTopicActions, kCmdFind, "Find Transaction", "Find Transaction"},
    {-1, 0, nullptr, nullptr}};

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

LSidePanel::LSidePanel(LMainWindow& mainWindow, LExplorerBar& panelBar, LProfile& document, LSidePanelHooks panelHooks)
    : window(mainWindow), bar(panelBar), profile(document), hooks(std::move(panelHooks)) {}

// ---- Construction ----

void LSidePanel::CreatePanel() {
  bar.Create(&window, kIdSidePanel, kSidePanelTopics, kSidePanelItems);
  bar.AddItem({kTopicTotals, kCmdAssets, "", "Assets"});
  bar.AddItem({kTopicTotals, kCmdLiabilities, "", "Liabilities"});
}

void LSidePanel::CreateSelectors() {
  LStaticStyle label;
  label.nAlignment = 2;
  window.CreateStaticTextWithStyle(kIdAccountLabel, "Accounts:", &label);
  window.CreatePullDownList(kIdAccountSelector);
  window.SetPullDownSelectionCommand(kIdAccountSelector, kCmdAccountSelected);
  window.CreateStaticTextWithStyle(kIdPeriodLabel, "Period:", &label);
  window.CreatePullDownList(kIdPeriodSelector);
  for (const char* name : kPeriodNames) window.AddPullDownItem(kIdPeriodSelector, name);
  // The period chosen last; "Custom Period" (the last month) at first.
  const int period = GetProfileInt("Settings", kPeriodPreference, kPeriodCustom);
  window.SelectPullDownItem(kIdPeriodSelector, period >= 0 && period < 12 ? period : kPeriodCustom);
  window.SetPullDownSelectionCommand(kIdPeriodSelector, kCmdPeriodSelected);
  window.CreateStaticTextWithStyle(kIdStartDateLabel, "Start Date:", &label);
  const time_t now = std::time(nullptr);
  const time_t monthAgo = AddMonths(&now, -1);
  for (int id : {kIdStartDate, kIdEndDate}) {
    if (id == kIdEndDate) window.CreateStaticTextWithStyle(kIdEndDateLabel, "End Date:", &label);
    window.CreateDateTimePicker(id);
    window.SetDatePickerDateOnly(id);
    window.SetDateTime(id, id == kIdStartDate ? &monthAgo : &now);
    window.SetDateTimeChangedCommand(id, kCmdPeriodDatesChanged);
  }
}

// ---- The account selector ----

int LSidePanel::FillAccountSelector(int account) {
  if (!accountsModel.Load(false)) hooks.fnShowError("Some accounts could not be read from the data file.");
  const std::vector<LAccountEntry>& accounts = accountsModel.Accounts();
  window.ClearPullDown(kIdAccountSelector);
  for (const LAccountEntry& entry : accounts)
    window.AddPullDownItemWithData(kIdAccountSelector, entry.strName.c_str(), static_cast<uint64_t>(entry.nKey));
  const int current =
      account > 0 ? window.FindPullDownItemByData(kIdAccountSelector, static_cast<uint64_t>(account)) : -1;
  if (current >= 0) {
    window.SelectPullDownItem(kIdAccountSelector, current);
    return account;  // its type or online access may have changed
  }
  if (accounts.empty()) return 0;
  window.SelectPullDownItem(kIdAccountSelector, 0);
  return static_cast<int>(window.GetPullDownItemData(kIdAccountSelector, 0));
}

const LAccountEntry* LSidePanel::ChosenAccount() {
  const int selected = window.GetPullDownSelection(kIdAccountSelector);
  if (selected < 0) return nullptr;
  return accountsModel.Find(static_cast<int>(window.GetPullDownItemData(kIdAccountSelector, selected)));
}

void LSidePanel::ChooseAccount(int account) {
  const int item = account > 0 && accountsModel.Find(account)
                       ? window.FindPullDownItemByData(kIdAccountSelector, static_cast<uint64_t>(account))
                       : -1;
  if (item >= 0) window.SelectPullDownItem(kIdAccountSelector, item);
}

// ---- The side panel ----

int LSidePanel::PanelCommandOfAccount(int key) {
  auto found = std::find(arrPanelAccountKeys.begin(), arrPanelAccountKeys.end(), key);
  if (found == arrPanelAccountKeys.end()) {
    if (arrPanelAccountKeys.size() > static_cast<size_t>(kLastPanelAccountCommand - kFirstPanelAccountCommand))
      return 0;
    found = arrPanelAccountKeys.insert(arrPanelAccountKeys.end(), key);
  }
  return kFirstPanelAccountCommand + static_cast<int>(found - arrPanelAccountKeys.begin());
}

int LSidePanel::AccountOfPanelCommand(int command) {
  const int index = command - kFirstPanelAccountCommand;
  if (index < 0 || static_cast<size_t>(index) >= arrPanelAccountKeys.size()) return 0;
  return arrPanelAccountKeys[static_cast<size_t>(index)];
}

void LSidePanel::RefreshAccountsPanel(bool balancesShown, bool investmentAccount) {
  // Every item added, renamed, shown or hidden here is laid out once, at
  // the end.
  LExplorerBarLayoutHold hold(bar);
  // Balances only from a whole month cache: until then the accounts'
  // names alone, and the totals without a figure.
  if (!accountsModel.Load(balancesShown))
    hooks.fnShowError("Some account balances could not be read from the data file.");
  // The item of an account that is gone (deleted, or not in a restored
  // book) stays, hidden: its command keeps naming its key.
  for (size_t i = 0; i < arrPanelAccountKeys.size(); ++i)
    if (!accountsModel.Find(arrPanelAccountKeys[i]))
      bar.ShowItem(kFirstPanelAccountCommand + static_cast<int>(i), true);
  std::vector<int> bankingItems, investmentItems;  // the items' commands in the accounts' order
  bool banking = false, investing = false;
  for (const LAccountEntry& account : accountsModel.Accounts()) {
    (account.IsInvestment() ? investing : banking) = true;
    const int command = PanelCommandOfAccount(account.nKey);
    if (command == 0) continue;  // beyond the reserved range: the selector still has it
    (account.IsInvestment() ? investmentItems : bankingItems).push_back(command);
    char text[kShortTextSize];
    if (balancesShown)
      accountsModel.PanelText(account, text);
    else
      CopyStringBounded(text, account.strName.c_str(), sizeof text);
    if (SetPanelText(bar, command, text)) {
      bar.ShowItem(command, false);
    } else {
      char tip[kShortTextSize];
      SNPrintf(tip, sizeof tip, "Click to view transactions for %s.", account.strName.c_str());
      bar.AddItem({account.IsInvestment() ? kTopicInvestment : kTopicBanking, command, text, tip});
    }
    // A narrow panel cuts the name, never the balance after it.
    const size_t length = std::strlen(text);
    bar.SetItemKeptTail(command, balancesShown ? length - std::min(length, account.strName.size()) : 0);
  }
  // Each topic lists its accounts in the model's order, also an item made
  // for another account of its key before (a restored book).
  bar.ArrangeItems(kTopicBanking, bankingItems);
  bar.ArrangeItems(kTopicInvestment, investmentItems);
  const struct {
    int command;
    int topic;
    const char* text;
    bool needed;
  } offers[] = {{kCmdAddBankAccount, kTopicBanking, "Add a new Bank Account", !banking},
                {kCmdAddInvestmentAccount, kTopicInvestment, "Add a new Investment Account", !investing}};
  for (const auto& offer : offers) {
    if (offer.needed && !bar.HasItem(offer.command))
      bar.AddItem({offer.topic, offer.command, offer.text, offer.text});
    else if (bar.HasItem(offer.command))
      bar.ShowItem(offer.command, !offer.needed);
  }
  char money[kShortTextSize], text[kShortTextSize];
  const struct {
    int command;
    const char* title;
    int64_t amount;
  } totals[] = {{kCmdAssets, "Assets", accountsModel.nAssets},
                {kCmdLiabilities, "Liabilities", accountsModel.nLiabilities}};
  for (const auto& total : totals) {
    // The title alone until the balances are shown; the figure kept whole.
    FormatMoney(profile, total.amount, money, "", false);
    if (balancesShown)
      SNPrintf(text, sizeof text, "%s: %s", total.title, money);
    else
      SNPrintf(text, sizeof text, "%s:", total.title);
    SetPanelText(bar, total.command, text);
    bar.SetItemKeptTail(total.command, balancesShown ? std::strlen(money) : 0);
  }
  bar.ShowItem(kCmdReconcile, investmentAccount);
}

void LSidePanel::UpdateLastReconciledText(int account) {
  const LAccountEntry* entry = accountsModel.Find(account);
  char date[kShortTextSize];
  FormatLocaleDate(entry && !entry->strLastReconciled.empty() ? entry->strLastReconciled.c_str() : "-", date);
  char text[kShortTextSize];
  SNPrintf(text, sizeof text, "Last reconciled: %s", date);
  window.statusBar.SetText(text, 1);
}

// ---- The period ----

void LSidePanel::RememberPeriod() {
  SetProfileInt("Settings", kPeriodPreference, window.GetPullDownSelection(kIdPeriodSelector));
}

bool LSidePanel::WidenPeriod(const char* first, const char* last, char from[kShortTextSize], char to[kShortTextSize]) {
  if (!first[0] || !last[0]) return false;
  FormatDate(window.GetDateTime(kIdStartDate), from);
  FormatDate(window.GetDateTime(kIdEndDate), to);
  if (std::strcmp(first, from) >= 0 && std::strcmp(last, to) <= 0) return false;
  if (std::strcmp(first, from) < 0) CopyStringBounded(from, first, kShortTextSize);
  if (std::strcmp(last, to) > 0) CopyStringBounded(to, last, kShortTextSize);
  window.SelectPullDownItem(kIdPeriodSelector, kPeriodCustom);
  const time_t start = DateAtMidnight(from), end = DateAtMidnight(to);
  window.SetDateTime(kIdStartDate, &start);
  window.SetDateTime(kIdEndDate, &end);
  return true;
}

bool LSidePanel::ApplyPeriod(int account, bool investmentAccount) {
  const int period = window.GetPullDownSelection(kIdPeriodSelector);
  if (period == kPeriodCustom) return false;
  const time_t now = std::time(nullptr);
  time_t start = now, end = now;
  if (period == kPeriodAll) {
    char first[kShortTextSize] = "", last[kShortTextSize] = "";
    if (investmentAccount) {
      LInvestmentsTable investments(profile.pStore);
      investments.GetFirstInvestmentDate(account, first);
      investments.GetLastInvestmentDate(account, last);
    } else {
      LTransactionsTable transactions(profile.pStore);
      transactions.GetFirstTransactionDate(account, first);
      transactions.GetLastTransactionDate(account, last);
    }
    // An account without rows shows today, not the start of the clock.
    if (!first[0]) FormatDate(now, first);
    if (!last[0]) FormatDate(now, last);
    start = DateAtMidnight(first);
    end = std::max(DateAtMidnight(last), now);
  } else {
    GetDatePreset(period, &start, &end, now);
  }
  window.SetDateTime(kIdStartDate, &start);
  window.SetDateTime(kIdEndDate, &end);
  return true;
}
