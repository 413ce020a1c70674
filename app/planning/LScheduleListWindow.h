// The frame window both scheduled lists are built on (scheduled
// transactions and scheduled investment transactions): a toolbar of Add,
// Delete and Edit, the list of schedules (control 100, the key in hidden
// column 0), the buttons "Post Transaction" and "Skip Transaction" at the
// bottom right, the "Only show overdue transactions" box at the bottom
// left, the switch between active and old schedules in the context menu,
// the keys of the toolbar's commands, and the program's banner in the
// status bar. A window of one kind gives its texts and columns, its rows
// (from LScheduleRows.h), its dialog and its post, skip and delete (the
// rules of LSchedules.h); it runs no SQL of its own.
#pragma once

#include <string>
#include <vector>

#include "app/kit/LAmountListViewSorter.h"
#include "app/kit/LCommandIds.h"
#include "app/kit/LListFrameWindow.h"
#include "app/planning/LScheduleRows.h"
#include "datastore/LDocument.h"
#include "toolkit/LListView.h"

// Controls and commands (the toolbar's are kCmdScheduleNew, kCmdScheduleDelete
// and kCmdScheduleOpen of LCommandIds.h).
constexpr int kIdScheduleList = kIdFrameList;
constexpr int kCmdScheduleSelection = 1003;
constexpr int kCmdScheduleToggleOld = 1004;
constexpr int kCmdScheduleContextMenu = 1005;
constexpr int kIdSchedulePost = 1100;
constexpr int kIdScheduleSkip = 1101;
constexpr int kIdScheduleOverdueOnly = 1102;

// The keys of both scheduled lists: their key translation, context menu
// shortcuts and toolbar tool tips.
constexpr int kScheduledListKeyCount = 3;
extern LKeyToCommandMap gScheduledListKeys[kScheduledListKeyCount];

// What tells one kind of scheduled list from the other.
struct LScheduleListInfo {
  const char* title;          // "Scheduled Transactions"
  const char* placementName;  // placement section, "ScheduledTransList"
  const char* toolBarName;    // "ScheduledTransactions"
  const char* helpTopic;
  const LVColDynamicGlobal* columns;  // column 0 is the hidden key, the last one the hidden end date
  int nColumnCount;
  const int* moneyColumns;  // compared as amounts; ended by -1
  int nNextColumn;          // the Next column: the occurrence date, "Completed" when done
  bool bNextAscending;      // the order the list opens in on the Next column
  const char* addTip;
  const char* deleteTip;
  const char* editTip;
  int addIcon;  // the pictures of Add and Edit (kIcon...)
  int editIcon;
  const char* postTip;
  const char* skipTip;
  const char* overdueTip;
  const char* deleteQuestion;       // heading "Delete scheduled transaction", buttons "Delete" and "Cancel"
  const char* notPostedNoun;        // "scheduled transaction": names the schedule in the failure messages
  const LRGBColor* listBackground;  // the colour behind the rows; null keeps the plain look
};

class LScheduleListWindow : public LListFrameWindow, public LAmountListViewSorter {
 public:
  LScheduleListWindow(LProfile* document, const LScheduleListInfo& info);

  // Runs the window modally over the view at its saved placement (120 x 25
  // character cells, at least 120 x 15); true when the book may have
  // changed, so that the caller refreshes its own lists.
  bool Run(LNativeView parentView);

  void OnInitDialog() override;
  // Post and Skip for selected schedules that are not completed, besides
  // the frame's.
  void OnUpdateControls() override;
  void OnCommand(int command, int extraDetail) override;
  // The buttons and the overdue box along the bottom, the list above.
  void OnLayout(int x, int y, int width, int height) override;
  // Old schedules are not edited.
  bool CanEditSelection() override { return !bShowOld; }
  // The switch between active and old schedules.
  void AddContextMenuItems(LPopupMenu& menu) override;

  // ---- What each kind gives ----
  // The rows the filter lets through, from the model.
  virtual bool ReadRows(const LScheduleFilter& filter, std::vector<LScheduleListRow>* rows) = 0;
  // Runs the kind's Add/Edit dialog for the key (empty: a new schedule);
  // true on OK.
  virtual bool RunDialog(const char* key) = 0;
  // Posts one occurrence of the schedule on the date: a result of
  // LSchedules.h.
  virtual int PostOne(const char* key, const char* date) = 0;
  // The kind's table, for skipping and deleting.
  virtual LScheduleTable& Table() = 0;

  // ---- The commands ----
  // Fills the list anew from the book, sorted as it was.
  void FillList();
  // The dialog for a new schedule; on OK the list refilled and the new
  // row selected, in sight.
  void OnAdd() override;
  void OnEdit() override;
  void OnDelete() override;
  // Posts (or skips) the selected schedules, each on its Next date, then
  // refills; a failure is told once, after the others went on.
  void OnPost();
  void OnSkip();

  // The keys, and the Next cells, of the selected rows in list order.
  std::vector<std::string> SelectedCells(int column);
  // Selects the row of the key; false when no row has it.
  bool SelectRowOfKey(const char* key);

  LProfile* pDocument;            // the main window's document; not owned
  const LScheduleListInfo& info;  // static
  bool bShowOld = false;          // the old (completed) schedules are listed, not the active ones
  bool bChanged = false;          // a command wrote to the book while the window was open
};
