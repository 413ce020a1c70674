// The record list window (LRecordListWindow.h): its status bar, toolbar,
// list, keys and context menu, and the commands every kind shares: add,
// edit, delete, find and find next.
#include "app/shell/LRecordListWindow.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "app/shell/LDialogLayout.h"
#include "app/shell/LKeyBindingTables.h"
#include "app/shell/LShellServices.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"
#include "foundation/LSystemUtils.h"
#include "toolkit/LMessageBox.h"
#include "toolkit/frame/LPopupMenu.h"

namespace {

// Whether the text holds nothing but characters below '!'.
bool IsBlankSearch(const char* text) {
  // The cast matters for text outside ASCII: where char is signed, a byte such as 0xC3 would be
  // negative, compare below '!' and make a real search text look blank.
  for (const char* p = text; *p; ++p)
    if (static_cast<unsigned char>(*p) >= '!') return false;
  // An empty text never enters the loop and so counts as blank too.
  return true;
}

// The format comes from the window's descriptor, where the compiler can't check it against the
// argument: it must take exactly one string.
void ShowFormatted(LNativeView owner, const char* format, const char* text, const char* heading) {
  char message[kShortTextSize * 2];
  SNPrintf(message, sizeof message, format, text);
  ShowMessageOk(owner, message, heading);
}

}  // namespace

LRecordListWindow::LRecordListWindow(LProfile* document, const LRecordListInfo& info)
    : pDocument(document), info(info) {}

void LRecordListWindow::Run(LNativeView parentView) {
  LFrameWindow::Run(parentView, info.placementName, info.widthCells, 25, info.widthCells, 15);
}

// The order matters: the list and its columns must exist before the sorter is attached, and the
// sort column is set before Reload because FillKeyedTextRows reads it to order the rows.
void LRecordListWindow::OnInitDialog() {
  LStatusBar::Create(hView);
  LStatusBar::ShowProgramBanner();
  SetTitle(info.title);
  LToolBar::SetName(info.placementName);
  const LToolBar::ToolBarItem items[] = {
      {.kind = 0, .command = kCmdListAdd, .iconId = 333, .name = "Add", .label = "Add",
       .toolTip = info.addTip},
      {.kind = 0, .command = kCmdListDelete, .iconId = 334, .name = "Delete", .label = "Delete",
       .toolTip = info.deleteTip},
      {.kind = 0, .command = kCmdListEdit, .iconId = 332, .name = "Edit", .label = "Edit",
       .toolTip = info.editTip},
  };
  PositionToolBar(this, items, 3, gRecordListKeys, kRecordListKeyCount);
  EmptyHook();
  CreateListViewWithDefaults(kIdRecordList);
  SetListColumns(kIdRecordList, info.columns);
  // Column 0 holds each record's key. It is hidden from the user, but GetRowKey and SelectRowOfKey
  // depend on it.
  ShowListColumn(kIdRecordList, 0, false);
  LListViewSorter::Attach(this, kIdRecordList);
  if (info.sortColumn != kRecordListUnsorted) SortByColumnAscending(info.sortColumn, true);
  Reload();
  SetRightClickCommand(kIdRecordList, kCmdListContextMenu);
  SetListDoubleClickCommand(kIdRecordList, kCmdListEdit);
  SetListSelectionCommand(kIdRecordList, kCmdListSelectionChanged);
  int width = 0, height = 0;
  GetClientSize(&width, &height);
  OnResize(width, height);
}

void LRecordListWindow::OnDestroy() {
  ReleaseListManager(kIdRecordList);
  LFrameWindow::OnDestroy();
}

void LRecordListWindow::OnUpdateControls() {
  const int selected = GetListSelectedCount(kIdRecordList);
  LToolBar::EnableItem(kCmdListEdit, selected == 1);
  LToolBar::EnableItem(kCmdListDelete, selected >= 1);
}

// The commands handled here end in OnUpdateControls, since each may change the selection or the
// rows. A selection change needs nothing more than that; the default case returns early and leaves
// the rest to the frame.
void LRecordListWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    case kCmdListEdit: OnEdit(); break;
    case kCmdListAdd: OnAdd(); break;
    case kCmdListFind: OnFind(); break;
    case kCmdListFindNext: OnFindNext(); break;
    case kCmdListContextMenu: ShowContextMenu(); break;
    case kCmdListDelete: OnDelete(); break;
    case kCmdListSelectionChanged: break;
    default: LFrameWindow::OnCommand(command, extraDetail); return;
  }
  OnUpdateControls();
}

void LRecordListWindow::OnHelp() { OpenWindowHelpTopic(info.helpTopic); }

void LRecordListWindow::OnLayout(int x, int y, int width, int height) {
  MoveControl(kIdRecordList, x, y, width, height);
}

bool LRecordListWindow::OnKeyDown(const LKey& key) {
  return TranslateAccelerator(this, key, gRecordListKeys, kRecordListKeyCount);
}

// Sorts row numbers instead of the records, then adds the rows in that order and keeps their keys
// alongside. With the texts Pear, Apple, Fig sorted ascending by column 1, order becomes 1, 2, 0.
void LRecordListWindow::FillKeyedTextRows(size_t count, const std::function<int64_t(size_t)>& key,
                                          const std::function<const char*(size_t)>& text) {
  std::vector<size_t> order(count);
  std::iota(order.begin(), order.end(), size_t{0});
  if (GetSortColumn() == 1) {
    const bool ascending = IsSortAscending();
    // Both directions use a strict comparison, as std::stable_sort requires; equal texts thus keep
    // their original order even when descending.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      const int c = CompareNatural(text(a), text(b));
      return ascending ? c < 0 : c > 0;
    });
  }
  DeleteAllListRows(kIdRecordList);
  rowKeys.clear();
  rowKeys.reserve(count);
  for (size_t row : order) {
    char keyText[kShortTextSize];
    SNPrintf(keyText, sizeof keyText, "%lld", static_cast<long long>(key(row)));
    AddListRow(kIdRecordList, keyText, text(row), nullptr);
    rowKeys.push_back(key(row));
  }
  // The rows went in in the order the list's sort gives them, so the sort
  // finds them sorted in one pass (at most count - 1 comparisons) and leaves
  // them where they are: the keys kept then follow the list.
  nSortCompares = 0;
  Sort();
  // Compare has set the flag during the sort, so it is decided anew here. With 5 rows, up to 4
  // comparisons leave the keys valid and 5 or more make them stale. The minimum of 1 keeps an
  // empty list from counting as stale.
  bRowKeysStale = nSortCompares >= std::max<size_t>(count, 1);
}

// A call means that the list is being sorted and rows may move, so the kept keys can no longer be
// relied on until they are read again or a fill vouches for them.
int LRecordListWindow::Compare(const char* textA, const char* textB) {
  bRowKeysStale = true;
  ++nSortCompares;
  return LListViewSorter::Compare(textA, textB);
}

// Reads the keys back from the hidden column only when a sort or reload made them stale or the row
// count differs, so repeated searches needn't walk the list.
void LRecordListWindow::UpdateRowKeys() {
  const int rows = GetListRowCount(kIdRecordList);
  if (!bRowKeysStale && rowKeys.size() == static_cast<size_t>(rows)) return;
  rowKeys.resize(rows);
  for (int row = 0; row < rows; ++row) {
    char key[kShortTextSize];
    GetRowKey(row, key);
    rowKeys[row] = ParseInt64(key);
  }
  bRowKeysStale = false;
}

void LRecordListWindow::Reload() {
  // The rows may change in any way; only a fill that knows its order says
  // that the keys kept still follow the list.
  bRowKeysStale = true;
  // A fill through FillKeyedTextRows may clear the flag again; after any other fill it stays set,
  // and the next search reads the keys from the list.
  FillList();
}

void LRecordListWindow::GetRowKey(int row, char key[kShortTextSize]) {
  if (!GetListItemText(kIdRecordList, row, 0, key)) key[0] = '\0';
}

std::vector<std::string> LRecordListWindow::GetSelectedKeys() {
  std::vector<std::string> keys;
  for (LVSelectedRowsIterator rows(this, kIdRecordList); rows.IsValid(); rows.Next()) {
    char key[kShortTextSize];
    GetRowKey(rows.GetRow(), key);
    if (key[0]) keys.emplace_back(key);
  }
  return keys;
}

bool LRecordListWindow::SelectRowOfKey(const char* key) {
  const int row = key && *key ? FindListRow(kIdRecordList, 0, key, 0) : -1;
  if (row < 0) return false;
  SelectListRow(kIdRecordList, row);  // scrolls the row into view too
  return true;
}

// The selection's result is ignored: a saved record that the list doesn't show is simply not
// selected.
void LRecordListWindow::Refill(const char* key) {
  Reload();
  SelectRowOfKey(key);
}

void LRecordListWindow::OnAdd() {
  char key[kShortTextSize] = "";
  if (RunDialog("", key)) Refill(key);
}

// Checks the count itself because a double click sends this command too. The saved key has its own
// buffer, since a new record starts with an empty key and gets one from the dialog.
void LRecordListWindow::OnEdit() {
  if (GetListSelectedCount(kIdRecordList) != 1) return;
  char key[kShortTextSize], saved[kShortTextSize] = "";
  GetRowKey(GetListFirstSelectedRow(kIdRecordList), key);
  // The key "0" stands for a new record.
  if (RunDialog(std::strcmp(key, "0") == 0 ? "" : key, saved)) Refill(saved);
}

std::string LRecordListWindow::DeleteQuestion(const std::vector<std::string>& keys) {
  (void)keys;
  return info.deleteQuestion;
}

bool LRecordListWindow::MayDelete(const std::vector<std::string>& keys) {
  (void)keys;
  return true;
}

// The keys are taken before the question, so the records deleted are the ones asked about.
// MayDelete can stop the command before the user is asked.
void LRecordListWindow::OnDelete() {
  const std::vector<std::string> keys = GetSelectedKeys();
  if (keys.empty() || !MayDelete(keys)) return;
  if (!AskTwoButtonsFirst(hView, DeleteQuestion(keys).c_str(), info.deleteHeading, "Delete", "Cancel"))
    return;
  const bool written = DeleteRecords(keys);
  Reload();
  // The list is reloaded even after a failure, so it shows what is really left when the message
  // appears. The singular text needs exactly one key and a descriptor that has such a text.
  if (!written) ShowErrorMessage(keys.size() == 1 && info.deleteFailedOne ? info.deleteFailedOne : info.deleteFailed);
}

// Walks the rows in list order, not key order. FindMatches must deliver its keys ascending for the
// binary search. With row keys 7, 3, 9 and matches 3, 9, a start at 0 selects row 1, a start at 2
// selects row 2, and a start at 3 gives -1.
int LRecordListWindow::SelectNextMatch(int first) {
  std::vector<int64_t> keys;
  if (!FindMatches(szFindText, &keys)) return -1;
  UpdateRowKeys();
  const int rows = static_cast<int>(rowKeys.size());
  for (int row = first < 0 ? 0 : first; row < rows; ++row) {
    if (std::binary_search(keys.begin(), keys.end(), rowKeys[row])) {
      SelectListRow(kIdRecordList, row);  // scrolls the row into view too
      return row;
    }
  }
  return -1;
}

void LRecordListWindow::OnFind() {
  if (GetListRowCount(kIdRecordList) <= 0) return;
  auto prompt = g_shellServices.runTextPrompt;
  if (!prompt) {
    ShowMessageOk(hView, kCommandNotAvailable, info.findTitle);
    return;
  }
  // Cancelling keeps bFound and nFindRow, so Find Next can still continue the previous search.
  if (!prompt(szFindText, info.findTitle, hView, kFindPromptLabel, nullptr, nullptr, "OK")) return;
  if (IsBlankSearch(szFindText)) {
    bFound = false;
    ShowMessageOk(hView, "Please enter a valid string to search", info.findTitle);
    return;
  }
  nFindRow = SelectNextMatch(0);
  bFound = nFindRow >= 0;
  if (!bFound) ShowFormatted(hView, info.notFoundFormat, szFindText, info.notFoundHeading);
}

void LRecordListWindow::OnFindNext() {
  if (!bFound) return;
  const int row = SelectNextMatch(nFindRow + 1);
  if (row >= 0) {
    nFindRow = row;
    return;
  }
  // The next search starts at -1 + 1 = 0, and bFound stays set, so Find Next wraps round: with
  // matches in rows 2 and 5 it goes from 5 to this message and then to 2 again.
  nFindRow = -1;
  ShowFormatted(hView, info.noMoreFormat, szFindText, "Search Complete");
}

void LRecordListWindow::ShowContextMenu() {
  const int selected = GetListSelectedCount(kIdRecordList);
  LPopupMenu menu;
  menu.Create(nullptr, "");
  menu.keyMap = gRecordListKeys;
  menu.keyCount = kRecordListKeyCount;
  menu.AddItem(kCmdListAdd, "Add");
  menu.AddItem(kCmdListDelete, "Delete");
  menu.AddItem(kCmdListEdit, "Edit");
  menu.AddSeparator();
  menu.AddItem(kCmdListFind, "Find");
  menu.AddItem(kCmdListFindNext, "Find Next");
  // These states follow the same rules as OnUpdateControls; Find also needs a row to search, and
  // Find Next an earlier successful Find.
  menu.EnableItem(kCmdListEdit, selected == 1);
  menu.EnableItem(kCmdListDelete, selected >= 1);
  menu.EnableItem(kCmdListFind, GetListRowCount(kIdRecordList) > 0);
  menu.EnableItem(kCmdListFindNext, bFound);
  TrackPopupMenuAtCursor(this, &menu, false);
  menu.Destroy();
}
