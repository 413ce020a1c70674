// The report period dialogs: before a report is built a small modal dialog
// asks for its period and, for some reports, one more choice. Three share
// the preset mechanism (Select, This Month, Last Month, This Year, Last
// Year, with the custom dates remembered for the run of the program): the
// category report's "Report Period", the payee report's "Report Period For
// Account" (with "Expand by Accounts") and the account activity report's
// "Report Period Account Activity" (with the account). The budget report's
// "Budget Report Period" computes its period from a month and a year. Each
// fills the caller's period on OK; the lists come from LReportChoices.h.
#pragma once

#include <ctime>

#include "app/kit/LDialogLayout.h"
#include "app/reports/LBudgetReport.h"
#include "datastore/LDocument.h"

// Commands of the controls.
constexpr int kCmdReportPreset = 2001;        // the preset list's selection changed
constexpr int kCmdReportBudgetPeriod = 2002;  // the period type, month or year list changed
constexpr int kCmdReportStartDate = 2003;     // the start date was edited
constexpr int kCmdReportEndDate = 2004;       // the end date was edited
constexpr int kCmdReportBudgetChosen = 2005;  // another budget was chosen

// Controls of the category and payee dialogs (the account dialog moves the
// period controls down to make room for its account list).
constexpr int kIdReportPeriodGroup = 101;
constexpr int kIdReportPreset = 102;
constexpr int kIdReportStartDate = 105;
constexpr int kIdReportEndDate = 108;
constexpr int kIdReportExpandByAccounts = 111;
constexpr int kIdReportAccount = 102;
constexpr int kIdReportAccountPreset = 105;
constexpr int kIdReportAccountStartDate = 108;
constexpr int kIdReportAccountEndDate = 111;
// Controls of the budget dialog.
constexpr int kIdReportBudget = 102;
constexpr int kIdReportBudgetPeriodType = 104;
constexpr int kIdReportBudgetMonth = 107;
constexpr int kIdReportBudgetYear = 109;
constexpr int kIdReportBudgetSections = 111;

// The presets, in the order of the list.
constexpr int kReportPresetSelect = 0;  // the custom dates
constexpr int kReportPresetThisMonth = 1;
constexpr int kReportPresetLastMonth = 2;
constexpr int kReportPresetThisYear = 3;
constexpr int kReportPresetLastYear = 4;

// What the three preset dialogs remember for the run of the program.
struct LReportPeriodMemory {
  int nPreset = kReportPresetSelect;
  char szCustomStart[kShortTextSize] = {};  // "YYYY-MM-DD"; empty until the first opening
  char szCustomEnd[kShortTextSize] = {};
  bool bExpandByAccounts = false;
};
LReportPeriodMemory& GetReportPeriodMemory();

// The category report's dialog, and the base of the other two preset
// dialogs.
class LReportPeriodDialog : public LRecordDialog {
 public:
  LReportPeriodDialog(LProfile* profile, LReportPeriod* period);
  void OnInitDialog() override;
  void OnCommand(int command, int extraDetail) override;
  bool OnOK() override;

  // Shows the preset's dates and remembers it as the chosen preset: the
  // custom dates for "Select", else the preset's days.
  void ApplyPreset(int preset);

  LProfile* pProfile;      // the document; not owned
  LReportPeriod* pPeriod;  // the caller's period, filled on OK
  int nPresetListId = kIdReportPreset;
  int nStartPickerId = kIdReportStartDate;
  int nEndPickerId = kIdReportEndDate;

 protected:
  LReportPeriodDialog(const LRecordDialogInfo& info, LProfile* profile, LReportPeriod* period);
};

// The payee report's dialog: the period and "Expand by Accounts".
class LPayeeReportPeriodDialog : public LReportPeriodDialog {
 public:
  LPayeeReportPeriodDialog(LProfile* profile, LReportPeriod* period);
  void OnInitDialog() override;
  bool OnOK() override;
};

// The account activity report's dialog: the account and the period.
class LAccountReportPeriodDialog : public LReportPeriodDialog {
 public:
  LAccountReportPeriodDialog(LProfile* profile, LReportPeriod* period, int account);
  void OnInitDialog() override;
  bool OnOK() override;

  int nAccount;  // in: the account shown first; out: the chosen one
};

// The budget report's dialog: the budget, monthly or yearly, the month and
// year, and the sections.
class LBudgetReportPeriodDialog : public LRecordDialog {
 public:
  LBudgetReportPeriodDialog(LProfile* profile, LReportPeriod* period, int budget);
  void OnInitDialog() override;
  void OnCommand(int command, int extraDetail) override;
  bool OnOK() override;
  // Another budget was chosen: its key, then the months and years anew.
  virtual void OnBudgetChanged();
  // The period of the chosen year (and month, for Monthly); the month list
  // is enabled for Monthly only.
  virtual void UpdatePeriod();
  // The month list with this month chosen, and the years from this one down
  // to the budget's first.
  void FillMonthsAndYears();

  LProfile* pProfile;                      // the document; not owned
  LReportPeriod* pPeriod;                  // the caller's period, filled on OK
  LReportPeriod period;                    // the period last computed
  int nBudget;                             // in: the budget shown first (0: the first); out: the chosen one
  int nSections = kBudgetSectionsAll;      // out: kBudgetSections...
  int nPeriodType = kBudgetPeriodMonthly;  // out: kBudgetPeriod...
};

// Layout callbacks and descriptors of the four dialogs.
void ReportPeriodLayout(LWindow* dialog, int x, int y, bool withButtons);
void PayeeReportPeriodLayout(LWindow* dialog, int x, int y, bool withButtons);
void AccountReportPeriodLayout(LWindow* dialog, int x, int y, bool withButtons);
void BudgetReportPeriodLayout(LWindow* dialog, int x, int y, bool withButtons);
extern const LRecordDialogInfo kReportPeriodDialogInfo;
extern const LRecordDialogInfo kPayeeReportPeriodDialogInfo;
extern const LRecordDialogInfo kAccountReportPeriodDialogInfo;
extern const LRecordDialogInfo kBudgetReportPeriodDialogInfo;

// Each runs its dialog over the view; true on OK with the period (and the
// other choices) filled, false on Cancel with nothing changed.
bool RunReportPeriodDialog(LProfile* profile, LNativeView parent, LReportPeriod* period);
bool RunPayeeReportPeriodDialog(LProfile* profile, LNativeView parent, LReportPeriod* period, bool* expandByAccounts);
bool RunAccountReportPeriodDialog(LProfile* profile, LNativeView parent, LReportPeriod* period, int* account);
// budget: in, the budget shown first (0: none preselected); out, the chosen
// one.
bool RunBudgetReportPeriodDialog(LProfile* profile, LNativeView parent, LReportPeriod* period, int* budget,
                                 int* sections, int* periodType);
