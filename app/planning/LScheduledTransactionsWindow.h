// The "Scheduled Transactions" window (recurring payments, deposits and
// transfers, posted, skipped, added, edited and deleted) and the Add/Edit
// Scheduled Transaction dialog (account, type, payee or the other account
// of a transfer, amount, category, dates, period and reminders; payees and
// categories created as the user types new names; a new schedule preset
// from a stored transaction). The window's rows come from LScheduleRows.h,
// posting and skipping from LSchedules.h, the dialog's OK from
// LScheduleForms.h; neither runs SQL. The dialog's controls and their
// places come from its layout table (LScheduledTransactionsWindow.cpp).
#pragma once

#include "app/kit/LDialogLayout.h"
#include "app/planning/LScheduleListWindow.h"
#include "app/planning/LSchedulePeriodControls.h"
#include "app/kit/LShellWindowArgs.h"
#include "app/transactions/LEntryBoxes.h"

// Controls of the dialog (the layout table's ids).
constexpr int kIdSchedAccount = 102;
constexpr int kIdSchedType = 104;
constexpr int kIdSchedParty = 106;
constexpr int kIdSchedPartyLabel = 107;
constexpr int kIdSchedAmount = 108;
constexpr int kIdSchedCategory = 110;
constexpr int kIdSchedSubCategory = 112;
constexpr int kIdSchedNextDate = 114;
constexpr int kIdSchedEndDate = 116;
constexpr int kIdSchedNoEndDate = 120;
constexpr int kIdSchedEvery = 123;
constexpr int kIdSchedCount = 124;
constexpr int kIdSchedUnit = 125;
constexpr int kIdSchedDayOfMonth = 128;
constexpr int kIdSchedDay = 129;
constexpr int kIdSchedReminders = 131;
// Commands of its boxes.
constexpr int kCmdSchedTypeChanged = 3001;
constexpr int kCmdSchedAccountChanged = 3002;
constexpr int kCmdSchedCategoryLeft = 3003;
constexpr int kCmdSchedCategorySelected = 3004;
constexpr int kCmdSchedCategoryEdited = 3005;
constexpr int kCmdSchedSubCategoryLeft = 3006;
constexpr int kCmdSchedSubCategoryEdited = 3007;
constexpr int kCmdSchedPayeeChosen = 3008;

// The Add/Edit Scheduled Transaction dialog's layout: the callback creates the
// controls of the table at their places (points from the origin), the standard
// buttons only with the flag; and the descriptor (title, size, help topic, OK
// text) the dialog runs under.
void ScheduledTransactionDialogLayout(LWindow* dialog, int x, int y, bool withButtons);
extern const LLayoutTable kScheduledTransactionDialogTable;
extern const LRecordDialogInfo kScheduledTransactionDialogInfo;

class LScheduledTransactionDialog
    : public LRecordDialog,
      public LEntryBoxesOwner<LScheduledTransactionDialog, kIdSchedParty, kIdSchedCategory, kIdSchedSubCategory> {
  friend class LEntryBoxesOwner<LScheduledTransactionDialog, kIdSchedParty, kIdSchedCategory, kIdSchedSubCategory>;

 public:
  // scheduleKey: the schedule edited (empty or "0": a new one);
  // sourceKey: the stored transaction a new schedule is made from (empty:
  // none).
  LScheduledTransactionDialog(LProfile* profile, const char* scheduleKey, const char* sourceKey);

  void OnInitDialog() override;
  void OnDestroy() override {}
  bool OnOK() override;
  void OnUpdateControls() override;
  void OnCommand(int command, int extraDetail) override;

  void FillAccountList();
  void FillTypeList();
  void FillPayeeList();
  void FillTransferAccountList();
  void FillCategoryList();
  void FillSubCategoryList();
  void OnTypeChanged();
  void OnAccountChanged();

  LProfile* pProfile;                        // not owned
  char szScheduleKey[kShortTextSize] = {};   // empty for a new schedule
  char szSourceKey[kShortTextSize] = {};     // the transaction a new one is made from; empty none
  char szCategoryText[kShortTextSize] = {};  // box 110's text after the last selection by the dialog
  int nAccountId = 0;
  int nTransactionType = -1;  // the type last chosen; -1 none yet
  bool bTransferMode = false;
  bool bNotDeposit = false;  // the direction the category list shows
  bool bCategoryCheckRunning = false;
  LScheduleDayFollower dayFollower;  // the day of the month following the next date

 private:
  int SelectedType();
  // The item data of the combo box's item whose text is the box's text; 0
  // when none.
  int ChosenComboKey(int id);
  void SelectComboByData(int id, int key);
  // Box 110 and 112 show the category (a child, or a top-level one).
  void ShowCategory(int category);
  void ShowCategory(int top, int child);
  void SetPartyMode(bool transfer);
};

class LScheduledTransactionsWindow : public LScheduleListWindow {
 public:
  explicit LScheduledTransactionsWindow(LProfile* document);

  bool ReadRows(const LScheduleFilter& filter, std::vector<LScheduleListRow>* rows) override;
  bool RunDialog(const char* key) override;
  int PostOne(const char* key, const char* date) override;
  LScheduleTable& Table() override { return schedules; }

  LScheduledTransactionsTable schedules;  // the document's table
};

// The shell's entries: the window (kCmdScheduledTransactions) and the
// dialog on the selected register row (kCmdScheduleTransaction).
bool RunScheduledTransactionsWindow(const LShellWindowArgs& args);
bool RunScheduledTransactionDialog(const LShellWindowArgs& args);
