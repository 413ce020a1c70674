// The Accounts window's rows and questions: every live account in the
// order the book keeps them, with its name, type name and masked account
// number; what deleting some of them touches; which of them a search text
// finds. Reads only: the window deletes through LAccountsTable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datastore/LDocument.h"

// The text with every character but the last four replaced by '*'; a text
// of four characters or fewer is copied unchanged.
void MaskAccountNumber(const char* text, char out[kShortTextSize]);
// The live account's name, the name of its credentials' institution or
// their account number holds the text, letter case ignored.
bool AccountMatchesSearchText(LDataStore* store, const char* text, const char* accountKey);

struct LAccountListRow {
  int64_t nKey = 0;
  std::string strName;
  std::string strTypeName;      // its AccountTypes name; empty when the type is unknown
  std::string strMaskedNumber;  // the credentials' account number, masked; empty when none
};

// What deleting a set of live accounts touches.
struct LAccountsDeleteCheck {
  bool bLeavesNoAccount = false;  // no live account would remain
  bool bHasTransactions = false;  // one of them has live transactions
  bool bInBudget = false;         // one of them belongs to a budget
  int nKeptTransfers = 0;         // their transfers kept because the other side is reconciled elsewhere
};

class LAccountsListModel {
 public:
  explicit LAccountsListModel(LDataStore* store) : pStore(store) {}

  // Reads the live accounts; false when a read failed (the rows are those
  // read before).
  bool Load();
  const std::vector<LAccountListRow>& Rows() const { return arrRows; }

  // What deleting the live accounts of the keys touches, read now.
  LAccountsDeleteCheck CheckDelete(const std::vector<std::string>& keys);
  // The sorted keys of the live accounts the search text finds.
  bool FindMatches(const char* text, std::vector<int64_t>* keys);

  LDataStore* pStore;  // the book; not owned

 private:
  std::vector<LAccountListRow> arrRows;
};
