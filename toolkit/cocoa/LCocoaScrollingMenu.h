// Menus that hold a list to choose from (pull-down lists, list cells) open
// as one column that scrolls when it is taller than the screen, never as
// several columns side by side.
#pragma once

class QMenu;

// Makes the menu scroll in one column; its width stays that of its longest
// item.
void UseOneScrollingColumn(QMenu* menu);
// The items a pick-list shows at once, as many as a combo box's list.
constexpr int kPickListVisibleItems = 10;
// Makes a one-column menu of more items than that as tall as that many
// items; the others scroll into view.
void LimitVisibleItems(QMenu* menu, int items);
