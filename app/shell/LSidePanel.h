// The main window's side panel and selector row: the accounts with their
// balances and the assets and liabilities in the side panel (control 101),
// the account selector, the period selector with its dates, and the
// last-reconciled text of the status bar. The window owns one and keeps
// the selected account; the panel reaches back only through
// LSidePanelHooks.
#pragma once

#include <functional>
#include <vector>

#include "app/shell/LAccountsModel.h"
#include "datastore/LDocument.h"
#include "toolkit/frame/LExplorerBar.h"
#include "toolkit/frame/LMainWindow.h"

// Control ids of the selector row and the side panel.
constexpr int kIdAccountSelector = 1002;
constexpr int kIdAccountLabel = 1003;
constexpr int kIdStartDate = 1004;
constexpr int kIdStartDateLabel = 1005;
constexpr int kIdEndDate = 1006;
constexpr int kIdEndDateLabel = 1007;
constexpr int kIdPeriodSelector = 1008;
constexpr int kIdPeriodLabel = 1009;
constexpr int kIdSidePanel = 101;

// The side panel's topics, in the order of kSidePanelTopics.
constexpr int kTopicBanking = 0;     // the accounts but investment accounts
constexpr int kTopicInvestment = 1;  // the investment accounts
constexpr int kTopicReports = 2;
constexpr int kTopicActions = 3;
constexpr int kTopicTotals = 4;  // the assets and liabilities

extern const char* const kPeriodNames[12];
// Positions in kPeriodNames the window itself chooses.
constexpr int kPeriodAll = 0;
constexpr int kPeriodCustom = 1;
// The period the user chose last (its position in kPeriodNames) is kept
// under this preference of the Settings section.
constexpr const char* kPeriodPreference = "Period";
// The key of the account the user chose last, shown again at the next
// start while it is live, under this preference of the Settings section.
constexpr const char* kAccountPreference = "Account";
extern const char* const kSidePanelTopics[6];  // ended by a null title
extern const LExplorerBarItemDef kSidePanelItems[];

// What the side panel asks of the window it is in.
struct LSidePanelHooks {
  // Tells the user that some accounts could not be read.
  std::function<void(const char* text)> fnShowError;
};

class LSidePanel {
 public:
  // window: the main window; bar: its side panel control.
  LSidePanel(LMainWindow& window, LExplorerBar& bar, LProfile& document, LSidePanelHooks hooks);

  // Creates the side panel with its topics, items and the two totals.
  void CreatePanel();
  // Creates the selector row: accounts, the period chosen last, and its
  // dates (from a month ago up to now).
  void CreateSelectors();

  // Fills the account selector from the book and selects the account, or
  // the first one when it is gone; the key of the selected account, 0 when
  // there is none.
  int FillAccountSelector(int account);
  // The account chosen in the account selector; null when none is.
  const LAccountEntry* ChosenAccount();
  // Chooses the account in the account selector, when it is there.
  void ChooseAccount(int account);

  // The side-panel items of the accounts, the offers to add one and the
  // totals; balances only when they are shown (balancesShown). The Reconcile
  // item hides for an investment account.
  void RefreshAccountsPanel(bool balancesShown, bool investmentAccount);
  // The status bar's last-reconciled text of the account.
  void UpdateLastReconciledText(int account);
  // The side-panel command of the account, given one the first time; 0
  // when the reserved range is full.
  int PanelCommandOfAccount(int key);
  // The account of a side-panel command; 0 when the command names none.
  int AccountOfPanelCommand(int command);

  // Sets the date pickers from the period selector for the account; false
  // when the period is the custom one, whose dates the user sets.
  bool ApplyPeriod(int account, bool investmentAccount);
  // The period selector's choice is kept for the next start.
  void RememberPeriod();
  // Widens the dates of the pickers to cover first to last ("YYYY-MM-DD";
  // the period becomes the custom one, not kept for the next start) when
  // they do not; true then, with the new dates in from and to.
  bool WidenPeriod(const char* first, const char* last, char from[kShortTextSize], char to[kShortTextSize]);

 private:
  LMainWindow& window;    // the main window the panel and selectors are in
  LExplorerBar& bar;      // the side panel control
  LProfile& profile;      // the main window's document
  LSidePanelHooks hooks;  // what the panel asks of the window

 public:
  // The accounts of the selector and the side panel as last read.
  LAccountsModel accountsModel{&profile};

 private:
  // The account key of each side-panel account item: the item of index i
  // sends kFirstPanelAccountCommand + i.
  std::vector<int> arrPanelAccountKeys;
};
