// The application's list sorter: the toolkit's natural-order sorter with the
// document, whose regional options read the money columns. Cells of the
// columns listed as amounts compare as the amounts they show, those listed
// as dates as the dates they show (FormatLocaleDate); the others
// case-insensitively with digit runs as numbers; all in the list's sort
// direction.
#pragma once
#include "datastore/LDocument.h"
#include "foundation/LString.h"
#include "toolkit/LListView.h"

#include <vector>

// A node of a list of column numbers.
struct LIntList {
  LIntList* pNext = nullptr;
  int nValue = 0;
};

class LAmountListViewSorter : public LListViewSorter {
 public:
  LAmountListViewSorter(int mode, LProfile* document) : LListViewSorter(mode), pDocument(document) {}

  int Compare(const char* textA, const char* textB) override;
  // The data column holds money amounts.
  void AddAmountColumn(int column);
  bool IsAmountColumn(int column) const;
  // The data column holds dates (as FormatLocaleDate writes them).
  void AddDateColumn(int column);
  bool IsDateColumn(int column) const;

  LProfile* pDocument;               // reads the amounts; not owned
  LList<LIntList> lstAmountColumns;  // the data columns that hold amounts
  std::vector<int> arrDateColumns;   // the data columns that hold dates
};
