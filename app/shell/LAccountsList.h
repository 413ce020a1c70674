// The Accounts window: every live account in a list (name, type and masked
// account number) with adding, editing, deleting and finding accounts; and
// the small account queries it and the account dialog share.
#pragma once

#include <cstdint>

#include "app/shell/LCommandIds.h"
#include "datastore/LDocument.h"
#include "toolkit/LFrameWindow.h"
#include "toolkit/LListView.h"
#include "toolkit/frame/LStatusBar.h"
#include "toolkit/frame/LToolBar.h"

// The window's list; its commands are the list windows' (kCmdList... of
// LCommandIds.h).
constexpr int kIdAccountsList = 100;

// The text with every character but the last four replaced by '*'; a text
// of four characters or fewer is copied unchanged.
void MaskAccountNumber(const char* text, char out[kShortTextSize]);
// The account's live transactions; -1 when the query gives no row.
int CountAccountTransactions(LDataStore* store, const char* accountKey);
// The account belongs to a budget.
bool IsAccountInBudget(LDataStore* store, int accountId);
// The live account's name, the name of its credentials' institution or
// their account number holds the text, letter case ignored.
bool AccountMatchesSearchText(LDataStore* store, const char* text, const char* accountKey);

class LAccountsListWindow : public LFrameWindow, public LListViewSorter {
 public:
  explicit LAccountsListWindow(LProfile* document);
  ~LAccountsListWindow() override;

  // Runs the window modally over the view at its saved placement.
  void Run(LNativeView parentView);

  void OnInitDialog() override;
  void OnDestroy() override;
  void OnUpdateControls() override;
  void OnCommand(int command, int extraDetail) override;
  void OnHelp() override;
  void OnResize(int width, int height) override;
  void OnLayout(int x, int y, int width, int height) override;
  bool OnKeyDown(const LKey& key) override;

  // Refills the list from the database, keeping its sort.
  void FillList();
  void AddAccount();
  void EditAccount();
  void DeleteAccounts();
  void Find();
  void FindNext();
  void ShowContextMenu();

  LProfile* pDocument;                     // the main window's document; not owned
  int nFindPosition = 0;                   // list row of the last match; -1 after the last
  char szFindText[kShortTextSize] = {};    // the last search text
  bool bFound = false;                     // the last Find succeeded

 private:
  // Selects only the first row from `first` on whose account matches
  // szFindText and scrolls it into view; the row, -1 when none matches.
  int SelectNextMatch(int first);
  // After the account dialog's OK: the account's current balance, then the
  // rows.
  void RefreshAccount(const char* key);
  // The key (column 0) of the row.
  void GetRowKey(int row, char key[kShortTextSize]);
};
