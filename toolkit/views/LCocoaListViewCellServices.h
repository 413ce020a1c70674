// The native side of the list cell editors as the portable toolkit calls it:
// the list view as an opaque handle, so this header compiles without Qt. A
// null list makes an operation do nothing. Main thread only.
#pragma once
#include "toolkit/LNativeHandles.h"

class LListViewDropDownHandler;
class LListViewExtColumnHandler;
struct LVExtCol;
struct LVDropDownCol;

// setExtendedColumnsHandler: and setExtColumns: of the list.
void ListSetExtColumns(LNativeView list, LListViewExtColumnHandler* handler, const LVExtCol* columns);
// setDropDownColumnsHandler: and setDropDownColumns: of the list.
void ListSetDropDownColumns(LNativeView list, LListViewDropDownHandler* handler, const LVDropDownCol* columns);
// Adds the item to the pull-down cell the handler is filling; false when it
// fills none.
bool ListAddOpenedPullDownItem(LListViewDropDownHandler* handler, const char* text);
// Forgets the handler in every list that has it.
void ListForgetColumnHandler(LListViewDropDownHandler* handler);
// showExtControlForRow:Column:Click: of the list.
void ListShowExtControl(LNativeView list, int row, int dataColumn, bool click);
