// The Accounts window: every live account in a list (name, type and masked
// account number) with adding, editing, deleting and finding accounts. Its
// rows and questions come from LAccountsListModel; its writes go through
// LAccountsTable and the account dialog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/kit/LRecordListWindow.h"
#include "app/shell/LAccountsListModel.h"
#include "datastore/LDocument.h"

class LAccountsListWindow : public LRecordListWindow {
 public:
  explicit LAccountsListWindow(LProfile* document);

  // Fills the list anew from the model, keeping its sort.
  void FillList() override;
  // The account dialog; after OK the account's current balance is brought
  // up to date.
  bool RunDialog(const char* key, char keyOut[kShortTextSize]) override;
  // The accounts go together or not at all, under a progress dialog.
  bool DeleteRecords(const std::vector<std::string>& keys) override;
  bool FindMatches(const char* text, std::vector<int64_t>* keys) override;
  // One account always remains: deleting all of them is refused.
  bool MayDelete(const std::vector<std::string>& keys) override;
  // Says what goes with the accounts: their transactions, their place in
  // budgets, and the transfers kept.
  std::string DeleteQuestion(const std::vector<std::string>& keys) override;

  LAccountsListModel model;  // the rows shown
};
