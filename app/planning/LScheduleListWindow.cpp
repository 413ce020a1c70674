// The scheduled list window (LScheduleListWindow.h): its status bar,
// toolbar, list, buttons, keys and context menu, and the commands both
// kinds share: add, edit, delete, post, skip and the switch between active
// and old schedules.
#include "app/planning/LScheduleListWindow.h"

#include <algorithm>
#include <cstring>

#include "app/kit/LDialogLayout.h"
#include "app/kit/LKeyBindingTables.h"
#include "app/planning/LSchedules.h"
#include "foundation/LFormat.h"
#include "foundation/LLocaleFormat.h"
#include "foundation/LSystemUtils.h"
#include "toolkit/LMessageBox.h"
#include "toolkit/frame/LPopupMenu.h"

// ---- The keys ----

LKeyToCommandMap gScheduledListKeys[kScheduledListKeyCount];

namespace {

constexpr LKeyBinding kScheduledListBindings[kScheduledListKeyCount] = {
    {kKeyCommandN, kCmdScheduleNew},
    {kKeyValueForwardDelete, kCmdScheduleDelete},
    {kKeyValueReturn, kCmdScheduleOpen},
};
// Fills the table before main runs.
const LKeyTableFiller kScheduledListKeysFiller(gScheduledListKeys, kScheduledListBindings);

constexpr const char* kPostText = "Post Transaction";
constexpr const char* kSkipText = "Skip Transaction";
constexpr const char* kOverdueText = "Only show overdue transactions";

int Pixels(double value) { return static_cast<int>(value + 0.5); }

const LListFrameCommands kScheduleListCommands = {.add = kCmdScheduleNew,
                                                  .del = kCmdScheduleDelete,
                                                  .edit = kCmdScheduleOpen,
                                                  .contextMenu = kCmdScheduleContextMenu,
                                                  .selection = kCmdScheduleSelection,
                                                  .keys = gScheduledListKeys,
                                                  .keyCount = kScheduledListKeyCount};

// The frame of a scheduled list of the description, 120 character cells
// wide.
LListFrameInfo ScheduleListFrame(const LScheduleListInfo& i) {
  return {.title = i.title,
          .placementName = i.placementName,
          .toolBarName = i.toolBarName,
          .helpTopic = i.helpTopic,
          .widthCells = 120,
          .addTip = i.addTip,
          .deleteTip = i.deleteTip,
          .editTip = i.editTip,
          .addIcon = i.addIcon,
          .editIcon = i.editIcon,
          .commands = kScheduleListCommands};
}

}  // namespace

LScheduleListWindow::LScheduleListWindow(LProfile* document, const LScheduleListInfo& info)
    : LListFrameWindow(ScheduleListFrame(info)), LAmountListViewSorter(0, document), pDocument(document), info(info) {
  for (const int* column = info.moneyColumns; *column >= 0; ++column) AddAmountColumn(*column);
  AddDateColumn(info.nNextColumn);
  AddDateColumn(info.nColumnCount - 1);
}

bool LScheduleListWindow::Run(LNativeView parentView) {
  LListFrameWindow::Run(parentView);
  return bChanged;
}

void LScheduleListWindow::OnInitDialog() {
  CreateFrame(this, info.columns);
  ShowListColumn(kIdScheduleList, info.nColumnCount - 1, false);
  if (info.listBackground) SetListBackgroundColor(kIdScheduleList, *info.listBackground);

  AddPushButton(kIdSchedulePost, kPostText, 0, 0, 10, 10);
  AddPushButton(kIdScheduleSkip, kSkipText, 0, 0, 10, 10);
  AddCheckBox(kIdScheduleOverdueOnly, kOverdueText, 0, 0, 10, 10);
  SetCheck(kIdScheduleOverdueOnly, 0);
  SetToolTip(kIdSchedulePost, info.postTip, nullptr, 0);
  SetToolTip(kIdScheduleSkip, info.skipTip, nullptr, 0);
  SetToolTip(kIdScheduleOverdueOnly, info.overdueTip, nullptr, 0);

  SortByColumnAscending(info.nNextColumn, info.bNextAscending);
  FillList();
  OnUpdateControls();
  LayOutClientArea();
}

void LScheduleListWindow::OnUpdateControls() {
  LListFrameWindow::OnUpdateControls();
  const int selected = GetListSelectedCount(kIdScheduleList);
  bool completed = false;
  for (const std::string& next : SelectedCells(info.nNextColumn)) completed = completed || next == kScheduleCompleted;
  EnableControl(kIdSchedulePost, selected >= 1 && !completed);
  EnableControl(kIdScheduleSkip, selected >= 1 && !completed);
}

void LScheduleListWindow::OnCommand(int command, int extraDetail) {
  switch (command) {
    case kCmdScheduleToggleOld:
      bShowOld = !bShowOld;
      FillList();
      break;
    case kIdSchedulePost:
      OnPost();
      break;
    case kIdScheduleSkip:
      OnSkip();
      break;
    case kIdScheduleOverdueOnly:
      FillList();
      break;
    default:
      LListFrameWindow::OnCommand(command, extraDetail);
      return;
  }
  if (IsLive()) OnUpdateControls();
}

void LScheduleListWindow::OnLayout(int x, int y, int width, int height) {
  // The two buttons at the bottom right (Post rightmost), each as wide as
  // the wider caption plus 2.5 character widths; the overdue box at their
  // height on the left; the list over the rest.
  const int margin = Pixels(2 * fCharWidthPixels);
  const int rowHeight = Pixels(1.23 * fCharHeightPixels);
  const int rowY = y + height - rowHeight - Pixels(0.94 * fCharHeightPixels);
  const int buttonWidth =
      std::max(MeasureTextWidth(kIdSchedulePost, kPostText), MeasureTextWidth(kIdScheduleSkip, kSkipText)) +
      Pixels(2.5 * fCharWidthPixels);
  const int postX = x + width - margin - buttonWidth;
  const int skipX = postX - Pixels(1.25 * fCharWidthPixels) - buttonWidth;
  MoveControl(kIdSchedulePost, postX, rowY, buttonWidth, rowHeight);
  MoveControl(kIdScheduleSkip, skipX, rowY, buttonWidth, rowHeight);
  // A window too narrow for the box beside the buttons shows it on a row
  // of its own above them, never cut.
  const int checkWidth = MeasureTextWidth(kIdScheduleOverdueOnly, kOverdueText) + 3 * margin;
  const bool besideButtons = x + margin + checkWidth <= skipX - margin;
  const int checkY = besideButtons ? rowY : rowY - rowHeight - Pixels(0.4 * fCharHeightPixels);
  MoveControl(kIdScheduleOverdueOnly, x + margin, checkY, checkWidth, rowHeight);
  MoveControl(kIdScheduleList, x, y, width, std::max(checkY - Pixels(0.59 * fCharHeightPixels) - y, 0));
  AdjustListColumns(kIdScheduleList, info.columns);
}

// ---- Rows ----

void LScheduleListWindow::FillList() {
  LScheduleFilter filter;
  filter.bShowOld = bShowOld;
  filter.bOverdueOnly = IsChecked(kIdScheduleOverdueOnly);
  std::vector<LScheduleListRow> rows;
  const bool read = ReadRows(filter, &rows);
  DeleteAllListRows(kIdScheduleList);
  for (LScheduleListRow& r : rows) {
    // The next and end dates as every list shows dates.
    for (int column : {info.nNextColumn, info.nColumnCount - 1}) {
      char stored[kShortTextSize];
      CopyStringBounded(stored, r.cells[column], sizeof stored);
      FormatLocaleDate(stored, r.cells[column]);
    }
    const auto* c = r.cells;
    if (info.nColumnCount == kScheduleColumnCount)
      AddListRow(kIdScheduleList, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], nullptr);
    else
      AddListRow(kIdScheduleList, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], nullptr);
  }
  Sort();
  if (!read) ShowErrorMessage("The schedules could not all be read.");
}

std::vector<std::string> LScheduleListWindow::SelectedCells(int column) {
  std::vector<std::string> cells;
  for (LVSelectedRowsIterator rows(this, kIdScheduleList); rows.IsValid(); rows.Next()) {
    char text[kShortTextSize] = "";
    GetListItemText(kIdScheduleList, rows.GetRow(), column, text);
    cells.emplace_back(text);
  }
  return cells;
}

bool LScheduleListWindow::SelectRowOfKey(const char* key) {
  const int row = key && *key ? FindListRow(kIdScheduleList, 0, key, 0) : -1;
  if (row < 0) return false;
  SelectListRow(kIdScheduleList, row);
  return true;
}

// ---- Commands ----

void LScheduleListWindow::OnAdd() {
  const std::vector<std::string> before = GetListKeys();
  if (!RunDialog("")) return;
  bChanged = true;
  FillList();
  SelectAddedRow(before);
}

void LScheduleListWindow::OnEdit() {
  if (GetListSelectedCount(kIdScheduleList) != 1 || bShowOld) return;
  const std::vector<std::string> keys = SelectedCells(0);
  if (keys.empty() || !RunDialog(keys[0].c_str())) return;
  bChanged = true;
  FillList();
  SelectRowOfKey(keys[0].c_str());
}

void LScheduleListWindow::OnDelete() {
  const std::vector<std::string> keys = SelectedCells(0);
  if (keys.empty()) return;
  if (!AskTwoButtonsFirst(hView, info.deleteQuestion, "Delete scheduled transaction", "Delete", "Cancel")) return;
  const bool written = DeleteSchedules(Table(), keys);
  bChanged = true;
  FillList();
  if (!written) ShowErrorMessage("The selected schedules could not be deleted; nothing was changed.");
}

void LScheduleListWindow::OnPost() {
  const std::vector<std::string> keys = SelectedCells(0);
  const std::vector<std::string> dates = SelectedCells(info.nNextColumn);
  std::string gone, failed;
  for (size_t i = 0; i < keys.size() && i < dates.size(); ++i) {
    char stored[kShortTextSize];
    LocaleDateToIso(dates[i].c_str(), stored);
    switch (PostOne(keys[i].c_str(), stored)) {
      case kSchedulePosted:
        bChanged = true;
        break;
      case kScheduleAccountGone:
        if (gone.empty()) gone = dates[i];
        break;
      case kScheduleWriteFailed:
        if (failed.empty()) failed = dates[i];
        break;
      default:
        // Gone meanwhile, completed, or a payee and a transfer together:
        // passed over as it is.
        break;
    }
  }
  FillList();
  char message[kShortTextSize * 2];
  if (!gone.empty()) {
    SNPrintf(message, sizeof message,
             "The %s due on %s was not posted: its account, or the account it transfers to, has been deleted. "
             "The schedule was left as it was.",
             info.notPostedNoun, gone.c_str());
    ShowMessageOk(hView, message, "Post Transaction");
  }
  if (!failed.empty()) {
    SNPrintf(message, sizeof message,
             "The %s due on %s was not posted: the data file could not be changed. Nothing was written.",
             info.notPostedNoun, failed.c_str());
    ShowErrorMessage(message);
  }
}

void LScheduleListWindow::OnSkip() {
  bool failed = false;
  for (const std::string& key : SelectedCells(0)) {
    if (SkipSchedule(Table(), key.c_str()))
      bChanged = true;
    else
      failed = true;
  }
  FillList();
  if (failed) {
    char message[kShortTextSize];
    SNPrintf(message, sizeof message, "A selected %s could not be skipped; it was left as it was.", info.notPostedNoun);
    ShowErrorMessage(message);
  }
}

void LScheduleListWindow::AddContextMenuItems(LPopupMenu& menu) {
  menu.AddSeparator();
  menu.AddItem(kCmdScheduleToggleOld, bShowOld ? "Show Active Schedules" : "Show Old Schedules");
}
