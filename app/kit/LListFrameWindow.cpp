// The list windows' shared frame (LListFrameWindow.h).
#include "app/kit/LListFrameWindow.h"

#include <algorithm>

#include "app/kit/LDialogLayout.h"

void LListFrameWindow::Run(LNativeView parentView) {
  LFrameWindow::Run(parentView, frame.placementName, frame.widthCells, 25, frame.widthCells, 15);
}

void LListFrameWindow::CreateFrameBars() {
  LStatusBar::Create(hView);
  LStatusBar::ShowProgramBanner();
  SetTitle(frame.title);
  LToolBar::SetName(frame.toolBarName);
}

void LListFrameWindow::CreateFrame(LListViewSorter* sorter, const LVColDynamicGlobal* columns) {
  CreateFrameBars();
  const LListFrameCommands& c = frame.commands;
  const LToolBar::ToolBarItem items[] = {
      {.kind = kToolBarButton,
       .command = c.add,
       .iconId = frame.addIcon,
       .name = "Add",
       .label = "Add",
       .toolTip = frame.addTip},
      {.kind = kToolBarButton,
       .command = c.del,
       .iconId = kIconDelete,
       .name = "Delete",
       .label = "Delete",
       .toolTip = frame.deleteTip},
      {.kind = kToolBarButton,
       .command = c.edit,
       .iconId = frame.editIcon,
       .name = "Edit",
       .label = "Edit",
       .toolTip = frame.editTip},
  };
  // The count must match the entries of items. The key table goes along so that the tool tips can
  // show the shortcuts.
  PositionToolBar(this, items, 3, c.keys, c.keyCount);
  EmptyHook();
  CreateFrameList(sorter, columns, 0, nullptr);
}

// The list is created first, since every later call finds it by its control id; the columns must
// exist before one of them can be hidden.
void LListFrameWindow::CreateFrameList(LListViewSorter* sorter, const LVColDynamicGlobal* columns, int keyColumn,
                                       const LListFlags* flags) {
  if (flags)
    CreateListView(kIdFrameList, flags);
  else
    CreateListViewWithDefaults(kIdFrameList);
  SetListColumns(kIdFrameList, columns);
  ShowListColumn(kIdFrameList, keyColumn, false);
  // GetListKeys reads this column, so it must be the one that holds the keys; hiding it only takes
  // it out of sight.
  nKeyColumn = keyColumn;
  sorter->Attach(this, kIdFrameList);
  SetListDoubleClickCommand(kIdFrameList, frame.commands.edit);
  SetRightClickCommand(kIdFrameList, frame.commands.contextMenu);
  SetListSelectionCommand(kIdFrameList, frame.commands.selection);
}

std::vector<std::string> LListFrameWindow::GetListKeys() {
  const int rows = GetListRowCount(kIdFrameList);
  std::vector<std::string> keys;
  keys.reserve(rows);
  for (int row = 0; row < rows; ++row) {
    // The buffer is emptied for each row, so a row that yields no text gives an empty key and not
    // the key of the row before.
    char key[kShortTextSize] = "";
    GetListItemText(kIdFrameList, row, nKeyColumn, key);
    keys.emplace_back(key);
  }
  return keys;
}

// The keys come by value, so sorting them for the binary search leaves the caller's list as it
// was. With {"7", "3"} before and rows "3", "9", "7" now, row 1 is selected. The list must already
// show the new record when this is called.
bool LListFrameWindow::SelectAddedRow(std::vector<std::string> keysBefore) {
  std::sort(keysBefore.begin(), keysBefore.end());
  const std::vector<std::string> keys = GetListKeys();
  for (size_t row = 0; row < keys.size(); ++row) {
    // A row with an empty key cannot be told from others, so it never counts as the added one.
    if (keys[row].empty() || std::binary_search(keysBefore.begin(), keysBefore.end(), keys[row])) continue;
    SelectListRow(kIdFrameList, static_cast<int>(row));  // scrolls the row into view too
    return true;
  }
  return false;
}

void LListFrameWindow::LayOutClientArea() {
  int width = 0, height = 0;
  GetClientSize(&width, &height);
  OnResize(width, height);
}

void LListFrameWindow::OnDestroy() {
  // The list's manager is released before the base class handles the destruction, while the
  // control can still be reached by its id.
  ReleaseListManager(kIdFrameList);
  LFrameWindow::OnDestroy();
}

void LListFrameWindow::OnUpdateControls() {
  const int selected = GetListSelectedCount(kIdFrameList);
  // CanEditSelection is asked only when exactly one row is selected, so an override may rely on
  // that. With three rows selected Edit is off and Delete on.
  LToolBar::EnableItem(frame.commands.edit, selected == 1 && CanEditSelection());
  LToolBar::EnableItem(frame.commands.del, selected >= 1);
}

// The ids are fields of the frame, not constants, hence the chain of comparisons; within one
// family they must differ, or the earlier branch wins. The selection command matches no action and
// falls through to the update of the controls.
void LListFrameWindow::OnCommand(int command, int extraDetail) {
  if (command == frame.commands.add) {
    OnAdd();
  } else if (command == frame.commands.del) {
    OnDelete();
  } else if (command == frame.commands.edit) {
    OnEdit();
  } else if (command == frame.commands.contextMenu) {
    ShowContextMenu();
  } else if (command != frame.commands.selection) {
    LFrameWindow::OnCommand(command, extraDetail);
    return;
  }
  // An action may have closed the window, and its controls must then not be touched.
  if (IsLive()) OnUpdateControls();
}

void LListFrameWindow::OnHelp() { OpenWindowHelpTopic(frame.helpTopic); }

void LListFrameWindow::OnLayout(int x, int y, int width, int height) { MoveControl(kIdFrameList, x, y, width, height); }

bool LListFrameWindow::OnKeyDown(const LKey& key) {
  return TranslateAccelerator(this, key, frame.commands.keys, frame.commands.keyCount);
}

void LListFrameWindow::ShowContextMenu() {
  const int selected = GetListSelectedCount(kIdFrameList);
  LPopupMenu menu;
  menu.Create(nullptr, "");
  // The keys are set before the items are added, so that each item can find the shortcut of its
  // command.
  menu.keyMap = frame.commands.keys;
  menu.keyCount = frame.commands.keyCount;
  menu.AddItem(frame.commands.add, "Add");
  menu.AddItem(frame.commands.del, "Delete");
  menu.AddItem(frame.commands.edit, "Edit");
  // The same conditions as in OnUpdateControls, so a change to one belongs in both, or the menu
  // and the toolbar disagree.
  menu.EnableItem(frame.commands.edit, selected == 1 && CanEditSelection());
  menu.EnableItem(frame.commands.del, selected >= 1);
  AddContextMenuItems(menu);
  TrackPopupMenuAtCursor(this, &menu, false);
  menu.Destroy();
}
