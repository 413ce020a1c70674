// The application's list sorter: amounts compared by value.
#include "app/kit/LAmountListViewSorter.h"

#include <algorithm>

#include "foundation/LLocaleFormat.h"

// Orders two list cells by the kind of the sorted column: those registered beforehand as amounts
// or dates compare by the value read from their text, others in natural text order.
int LAmountListViewSorter::Compare(const char* textA, const char* textB) {
  int c = 0;
  const int column = GetSortColumn();
  // Without a document, an amount column falls through to the date or text comparison.
  if (pDocument && IsAmountColumn(column)) {
    int64_t a = ParseMoney(*pDocument, textA ? textA : ""), b = ParseMoney(*pDocument, textB ? textB : "");
    // Subtracting could overflow or not fit an int; 500 against -200 gives 1 - 0 = 1.
    c = (a > b) - (a < b);
  } else if (IsDateColumn(column)) {
    const int32_t a = LocaleDateSortKey(textA), b = LocaleDateSortKey(textB);
    c = (a > b) - (a < b);
  } else {
    c = CompareNatural(textA ? textA : "", textB ? textB : "");
  }
  return IsSortAscending() ? c : -c;
}

void LAmountListViewSorter::AddAmountColumn(int column) {
  // A repeated column adds no second node to the list walked at each amount check.
  if (IsAmountColumn(column)) return;
  auto* node = new LIntList;
  node->nValue = column;
  lstAmountColumns.AddTail(node);
}

bool LAmountListViewSorter::IsAmountColumn(int column) const {
  for (const LIntList* n = lstAmountColumns.pHead; n; n = n->pNext)
    if (n->nValue == column) return true;
  return false;
}

void LAmountListViewSorter::AddDateColumn(int column) {
  if (!IsDateColumn(column)) arrDateColumns.push_back(column);
}

bool LAmountListViewSorter::IsDateColumn(int column) const {
  return std::find(arrDateColumns.begin(), arrDateColumns.end(), column) != arrDateColumns.end();
}
