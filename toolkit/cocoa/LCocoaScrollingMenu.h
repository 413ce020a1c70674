// Menus that hold a list to choose from (pull-down lists, list cells) open
// as one column that scrolls when it is taller than the screen, never as
// several columns side by side.
#pragma once

class QMenu;

// Makes the menu scroll in one column; its width stays that of its longest
// item.
void UseOneScrollingColumn(QMenu* menu);
