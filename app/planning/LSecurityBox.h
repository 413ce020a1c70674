// The security box of the investment dialogs (Add/Edit Investment and
// Add/Edit Investment Scheduled Transaction) showing the security a stored
// row names: the live one selected in the list, one deleted since (or none)
// shown by its name alone and kept until the user names another. Not for
// the box's list or for creating securities; the dialogs do both.
#pragma once

#include "datastore/LDocument.h"

class LWindow;

class LSecurityBox {
 public:
  // Shows the security of the key in the combo box `id` of the window: its
  // list item when it is live; otherwise its name (empty for 0), which the
  // box then keeps standing for that key.
  void Show(LWindow* window, int id, LDataStore* store, int key);
  // Whether the box still shows the name of the kept security (one not
  // live): nothing to look up or create then.
  bool ShowsKept(LWindow* window, int id) const;
  // The key of the security the box names: the kept one while it shows its
  // name, else the item whose text is the box's text (blanks trimmed); 0
  // when none.
  int Chosen(LWindow* window, int id) const;

 private:
  int nKept = 0;                         // the key shown by name (not live); 0 none
  char szKeptName[kShortTextSize] = {};  // its name as the box shows it
};
