// The record list window (LRecordListWindow.h): its status bar, toolbar,
// list, keys and context menu, and the commands every kind shares: add,
// edit, delete, find and find next.
#include "app/kit/LRecordListWindow.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"
#include "foundation/LSystemUtils.h"
#include "toolkit/LMessageBox.h"

// ---- The keys ----

LKeyToCommandMap gRecordListKeys[kRecordListKeyCount];

namespace {

// The same count sizes this table and gRecordListKeys, so another key needs kRecordListKeyCount
// raised as well.
constexpr LKeyBinding kRecordListBindings[kRecordListKeyCount] = {
    {kKeyCommandN, kCmdListAdd},  {kKeyValueForwardDelete, kCmdListDelete}, {kKeyValueReturn, kCmdListEdit},
    {kKeyCommandF, kCmdListFind}, {kKeyCommandG, kCmdListFindNext},
};
// Fills the table before main runs.
const LKeyTableFiller kRecordListKeysFiller(gRecordListKeys, kRecordListBindings);

// What Find says while no text prompt is set (the words of the shell's
// kCommandNotAvailable).

// Whether the text holds nothing but characters below '!'.
bool IsBlankSearch(const char* text) {
  // Bytes are compared unsigned, so a UTF-8 letter such as 0xC3 0xA9 counts as text. Where char is
  // signed, a plain comparison would take it for a blank. An empty text is blank too.
  for (const char* p = text; *p; ++p)
    if (static_cast<unsigned char>(*p) >= '!') return false;
  return true;
}

// The format must take exactly one string. The buffer is twice a short text, which leaves room for
// the words around a search text of full length.
void ShowFormatted(LNativeView owner, const char* format, const char* text, const char* heading) {
  char message[kShortTextSize * 2];
  SNPrintf(message, sizeof message, format, text);
  ShowMessageOk(owner, message, heading);
}

}  // namespace

namespace {

const LListFrameCommands kRecordListCommands = {.add = kCmdListAdd,
                                                .del = kCmdListDelete,
                                                .edit = kCmdListEdit,
                                                .contextMenu = kCmdListContextMenu,
                                                .selection = kCmdListSelectionChanged,
                                                .keys = gRecordListKeys,
                                                .keyCount = kRecordListKeyCount};

// The frame of a record list of the description.
LListFrameInfo RecordListFrame(const LRecordListInfo& i) {
  return {.title = i.title,
          .placementName = i.placementName,
          .toolBarName = i.placementName,
          .helpTopic = i.helpTopic,
          .widthCells = i.widthCells,
          .addTip = i.addTip,
          .deleteTip = i.deleteTip,
          .editTip = i.editTip,
          .addIcon = i.addIcon,
          .editIcon = i.editIcon,
          .commands = kRecordListCommands};
}

}  // namespace

// In the base's initializer, info is the parameter; the member of the same name is not bound yet.
// The member is a reference, so the description must outlive the window.
LRecordListWindow::LRecordListWindow(LProfile* document, const LRecordListInfo& info)
    : LListFrameWindow(RecordListFrame(info)), pDocument(document), info(info) {}

void LRecordListWindow::OnInitDialog() {
  CreateFrame(this, info.columns);
  // The sort is set before the first fill, because FillKeyedTextRows asks for the sort column and
  // direction to decide the order in which rows go in.
  if (info.sortColumn != kRecordListUnsorted) SortByColumnAscending(info.sortColumn, true);
  Reload();
  LayOutClientArea();
}

void LRecordListWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    case kCmdListFind:
      OnFind();
      break;
    case kCmdListFindNext:
      OnFindNext();
      break;
    default:
      LListFrameWindow::OnCommand(command, extraDetail);
      // Returns early, so the update below runs only after Find and Find Next, which can change
      // what the window has found.
      return;
  }
  OnUpdateControls();
}

void LRecordListWindow::FillKeyedTextRows(size_t count, const std::function<int64_t(size_t)>& key,
                                          const std::function<const char*(size_t)>& text) {
  // Holds indexes into the caller's rows, not the rows themselves. Unless the list sorts by column
  // 1, they stay 0, 1, 2... and the rows go in as given.
  std::vector<size_t> order(count);
  std::iota(order.begin(), order.end(), size_t{0});
  if (GetSortColumn() == 1) {
    const bool ascending = IsSortAscending();
    // Descending order swaps the test instead of reversing the result, so equal texts keep the
    // caller's order both ways. The texts "b", "a", "b" give 1, 0, 2 ascending and 0, 2, 1
    // descending.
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
  // Overrides the stale mark that Compare set during the sort. With 3 rows, 2 comparisons keep the
  // keys and 3 make them stale. The lower bound of 1 lets an empty list, sorted with 0
  // comparisons, count as up to date.
  bRowKeysStale = nSortCompares >= std::max<size_t>(count, 1);
}

int LRecordListWindow::Compare(const char* textA, const char* textB) {
  // A comparison may lead to rows being moved, so the keys are given up at once. FillKeyedTextRows
  // alone takes this back, after looking at the count.
  bRowKeysStale = true;
  ++nSortCompares;
  return LListViewSorter::Compare(textA, textB);
}

void LRecordListWindow::UpdateRowKeys() {
  const int rows = GetListRowCount(kIdRecordList);
  // The size test also catches rows added or removed without a comparison having marked the keys
  // stale.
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
    // Rows without a key text are left out, so there can be fewer keys than selected rows.
    if (key[0]) keys.emplace_back(key);
  }
  return keys;
}

bool LRecordListWindow::SelectRowOfKey(const char* key) {
  // A null or empty key selects nothing instead of being looked up in the key column.
  const int row = key && *key ? FindListRow(kIdRecordList, 0, key, 0) : -1;
  if (row < 0) return false;
  SelectListRow(kIdRecordList, row);  // scrolls the row into view too
  return true;
}

void LRecordListWindow::Refill(const char* key) {
  Reload();
  SelectRowOfKey(key);
}

void LRecordListWindow::OnAdd() {
  char key[kShortTextSize] = "";
  if (RunDialog("", key)) Refill(key);
}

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

void LRecordListWindow::OnDelete() {
  const std::vector<std::string> keys = GetSelectedKeys();
  // The kind may refuse before the question is asked, so the user never confirms a delete that is
  // then turned down.
  if (keys.empty() || !MayDelete(keys)) return;
  if (!AskTwoButtonsFirst(hView, DeleteQuestion(keys).c_str(), info.deleteHeading, "Delete", "Cancel")) return;
  const bool written = DeleteRecords(keys);
  // Reloads after a failed write too, so the list is read anew from the book before the error
  // appears.
  Reload();
  if (!written) ShowErrorMessage(keys.size() == 1 && info.deleteFailedOne ? info.deleteFailedOne : info.deleteFailed);
}

// Runs the search again on each call, so Find Next works with the book's present records. With
// rowKeys 7, 3, 9 and matches 3, 9, a start at 0 gives row 1, a start at 2 gives row 2 and a start
// at 3 gives -1.
int LRecordListWindow::SelectNextMatch(int first) {
  std::vector<int64_t> keys;
  if (!FindMatches(szFindText, &keys)) return -1;
  UpdateRowKeys();
  const int rows = static_cast<int>(rowKeys.size());
  for (int row = first < 0 ? 0 : first; row < rows; ++row) {
    // Needs the matches in ascending order, as FindMatches promises; unsorted keys would make rows
    // be missed without any error.
    if (std::binary_search(keys.begin(), keys.end(), rowKeys[row])) {
      SelectListRow(kIdRecordList, row);  // scrolls the row into view too
      return row;
    }
  }
  return -1;
}

void LRecordListWindow::OnFind() {
  if (GetListRowCount(kIdRecordList) <= 0) return;
  // Cancel leaves the search text, nFindRow and bFound alone, so Find Next can go on with the
  // earlier search.
  if (!RunTextPromptDialog(szFindText, info.findTitle, hView, kFindPromptLabel, nullptr, nullptr, "OK")) return;
  if (IsBlankSearch(szFindText)) {
    // The blank text has already replaced the earlier one, so Find Next is switched off until a
    // Find succeeds.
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
  // Only the row is reset, to make the next search start at row 0. bFound stays true, otherwise
  // OnFindNext would return at once and never get back to the top.
  nFindRow = -1;
  ShowFormatted(hView, info.noMoreFormat, szFindText, "Search Complete");
}

void LRecordListWindow::AddContextMenuItems(LPopupMenu& menu) {
  menu.AddSeparator();
  menu.AddItem(kCmdListFind, "Find");
  menu.AddItem(kCmdListFindNext, "Find Next");
  // The same conditions that OnFind and OnFindNext test before they do anything.
  menu.EnableItem(kCmdListFind, GetListRowCount(kIdRecordList) > 0);
  menu.EnableItem(kCmdListFindNext, bFound);
}
