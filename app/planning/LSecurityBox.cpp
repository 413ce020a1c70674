// The investment dialogs' security box showing a stored row's security
// (LSecurityBox.h).
#include "app/planning/LSecurityBox.h"

#include <cstring>

#include "app/planning/LSecurities.h"
#include "foundation/LString.h"
#include "toolkit/LWindow.h"

void LSecurityBox::Show(LWindow* window, int id, LDataStore* store, int key) {
  // Cleared first, so that a box shown again for a live security no longer stands for the key kept
  // before.
  nKept = 0;
  szKeptName[0] = '\0';
  const int item = key > 0 ? window->FindComboItemByData(id, static_cast<uint64_t>(key)) : -1;
  if (item >= 0) {
    window->SelectComboItem(id, item);
    return;
  }
  // Not in the list: deleted since, or none at all.
  LSecuritiesTable table(store);
  ReadSecurityName(table, key, szKeptName);
  // ShowsKept compares this with the box's trimmed text, so an untrimmed name would not match.
  TrimBlanks(szKeptName);
  // A key without a name is not kept, so an emptied box means 0, not that key.
  if (szKeptName[0]) nKept = key;
  window->SetComboText(id, szKeptName);
}

bool LSecurityBox::ShowsKept(LWindow* window, int id) const {
  if (nKept == 0) return false;
  char text[kShortTextSize];
  window->GetComboText(id, text);
  TrimBlanks(text);
  return std::strcmp(text, szKeptName) == 0;
}

int LSecurityBox::Chosen(LWindow* window, int id) const {
  // Asked first: the kept security had no list item, so the text search below could miss it and
  // return 0.
  if (ShowsKept(window, id)) return nKept;
  char text[kShortTextSize];
  window->GetComboText(id, text);
  TrimBlanks(text);
  if (!text[0]) return 0;
  const int index = window->FindComboItemByText(id, text);
  return index >= 0 ? static_cast<int>(window->GetComboItemData(id, index)) : 0;
}
