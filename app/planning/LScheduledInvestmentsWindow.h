// The "Investment Scheduled Transactions" window (recurring buys, sells,
// dividends, income, expenses, deposits and withdrawals of investment
// accounts, posted, skipped, added, edited and deleted) and the Add/Edit
// Investment Scheduled Transaction dialog (account, action, shares, price,
// commission, total, security, dates, period and reminders; the amount
// boxes an action does not use emptied and disabled; a security created
// when the user types a new name; a new schedule preset from a stored
// investment). Rows from LScheduleRows.h, posting and skipping from
// LSchedules.h, the OK rule from LScheduleForms.h; neither runs SQL.
#pragma once

#include "app/kit/LDialogLayout.h"
#include "app/planning/LScheduleListWindow.h"
#include "app/planning/LSchedulePeriodControls.h"
#include "app/planning/LSecurityBox.h"
#include "app/kit/LShellWindowArgs.h"

// Controls of the dialog (the layout table's ids).
constexpr int kIdInvSchedAccount = 102;
constexpr int kIdInvSchedAction = 104;
constexpr int kIdInvSchedShares = 106;
constexpr int kIdInvSchedPrice = 108;
constexpr int kIdInvSchedCommission = 110;
constexpr int kIdInvSchedTotal = 112;
constexpr int kIdInvSchedSecurity = 114;
constexpr int kIdInvSchedNextDate = 116;
constexpr int kIdInvSchedEndDate = 118;
constexpr int kIdInvSchedNoEndDate = 122;
constexpr int kIdInvSchedEvery = 125;
constexpr int kIdInvSchedCount = 126;
constexpr int kIdInvSchedUnit = 127;
constexpr int kIdInvSchedDayOfMonth = 130;
constexpr int kIdInvSchedDay = 131;
constexpr int kIdInvSchedReminders = 133;
// Commands of its boxes.
constexpr int kCmdInvSchedActionChanged = 3001;
constexpr int kCmdInvSchedAccountChanged = 3002;
constexpr int kCmdInvSchedSecurityChosen = 3003;

// The Add/Edit Investment Scheduled Transaction dialog's layout: the callback
// creates the controls of the table at their places (points from the origin),
// the standard buttons only with the flag; and the descriptor (title, size,
// help topic, OK text) the dialog runs under.
void ScheduledInvestmentDialogLayout(LWindow* dialog, int x, int y, bool withButtons);
extern const LLayoutTable kScheduledInvestmentDialogTable;
extern const LRecordDialogInfo kScheduledInvestmentDialogInfo;

class LScheduledInvestmentDialog : public LRecordDialog {
 public:
  // scheduleKey: the schedule edited (empty or "0": a new one); sourceKey:
  // the stored investment a new schedule is made from (empty: none).
  LScheduledInvestmentDialog(LProfile* profile, const char* scheduleKey, const char* sourceKey);

  void OnInitDialog() override;
  bool OnOK() override;
  void OnUpdateControls() override;
  void OnCommand(int command, int extraDetail) override;

  void FillSecurityList();
  // Enables the amount boxes the action uses; a box turned off is emptied.
  void OnActionChanged();
  // A typed security name: that security, created with the typed price
  // when there is none. The name of the stored security, deleted since,
  // stays that security.
  void OnSecurityChosen();

  LProfile* pProfile;                       // not owned
  char szScheduleKey[kShortTextSize] = {};  // empty for a new schedule
  char szSourceKey[kShortTextSize] = {};    // the investment a new one is made from; empty none
  int nAccountId = 0;
  int nActionType = 0;

 private:
  int SelectedAction();
  LScheduleDayFollower dayFollower;  // the day of the month following the next date
  LSecurityBox securityBox;          // the stored security in the box
  // Enables the boxes the action uses; the texts stay.
  void EnableAmountBoxes(int action);
};

class LScheduledInvestmentsWindow : public LScheduleListWindow {
 public:
  explicit LScheduledInvestmentsWindow(LProfile* document);

  bool ReadRows(const LScheduleFilter& filter, std::vector<LScheduleListRow>* rows) override;
  bool RunDialog(const char* key) override;
  int PostOne(const char* key, const char* date) override;
  LScheduleTable& Table() override { return schedules; }

  LScheduledInvestmentsTable schedules;  // the document's table
};

// The shell's entries: the window (kCmdScheduledInvestments and its side
// panel item) and the dialog on the selected investment row
// (kCmdScheduleInvestment).
bool RunScheduledInvestmentsWindow(const LShellWindowArgs& args);
bool RunScheduledInvestmentDialog(const LShellWindowArgs& args);
