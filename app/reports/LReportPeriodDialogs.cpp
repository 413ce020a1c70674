// The report period dialogs (LReportPeriodDialogs.h): their layout tables,
// the presets and remembered dates, the budget dialog's months and years,
// and the checks of OK.
#include "app/reports/LReportPeriodDialogs.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "app/reports/LReportChoices.h"
#include "datastore/LDatePresets.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"

namespace {

using namespace layout_kinds;

// A row added to one of these four tables moves three figures by the same amount: the group's last
// number, the first of the four numbers in its LLayoutTable and the second number in its dialog
// info. They run 124, 148, 185 here; 150, 174, 211 with the check box (26 more each); 154, 178,
// 215 for the account dialog; and 180, 204, 241 for the budget one.
const LLayoutControl kReportPeriodControls[] = {
    {kIdReportPeriodGroup, kGroup, "Generate Report for Period", 18, 14, 444, 124},
    {103, kLabel, "Select Period:", 30, 42, 209, 21},
    {kIdReportPreset, kPullDown, nullptr, 240, 40, 208, 21},
    {106, kLabel, "Start Date:", 30, 72, 273, 21},
    {kIdReportStartDate, kDate, nullptr, 304, 70, 144, 24},
    {109, kLabel, "End Date:", 30, 104, 273, 21},
    {kIdReportEndDate, kDate, nullptr, 304, 102, 144, 24},
};

// The first rows keep the ids of kReportPeriodControls because LPayeeReportPeriodDialog sets no
// ids of its own: the inherited code must find the preset list and both pickers under the same ids
// here.
const LLayoutControl kPayeeReportPeriodControls[] = {
    {kIdReportPeriodGroup, kGroup, "Generate Report for Period", 18, 14, 444, 150},
    {103, kLabel, "Select Period:", 30, 42, 209, 21},
    {kIdReportPreset, kPullDown, nullptr, 240, 40, 208, 21},
    {106, kLabel, "Start Date:", 30, 72, 273, 21},
    {kIdReportStartDate, kDate, nullptr, 304, 70, 144, 24},
    {109, kLabel, "End Date:", 30, 104, 273, 21},
    {kIdReportEndDate, kDate, nullptr, 304, 102, 144, 24},
    {kIdReportExpandByAccounts, kCheck, "Expand by Accounts", 30, 134, 418, 21},
};

// The preset list and the pickers have ids of their own here; the constructor of
// LAccountReportPeriodDialog points the inherited code at them, so the ids there and in this table
// must change together.
const LLayoutControl kAccountReportPeriodControls[] = {
    {kIdReportPeriodGroup, kGroup, "Generate Report for Period", 18, 14, 444, 154},
    {103, kLabel, "Account:", 30, 42, 177, 21},
    {kIdReportAccount, kPullDown, nullptr, 208, 40, 240, 21},
    {106, kLabel, "Select Period:", 30, 72, 177, 21},
    {kIdReportAccountPreset, kPullDown, nullptr, 208, 70, 240, 21},
    {109, kLabel, "Start Date:", 30, 102, 273, 21},
    {kIdReportAccountStartDate, kDate, nullptr, 304, 100, 144, 24},
    {112, kLabel, "End Date:", 30, 134, 273, 21},
    {kIdReportAccountEndDate, kDate, nullptr, 304, 132, 144, 24},
};

// No date pickers: UpdatePeriod works out the dates from the period type, month and year lists.
const LLayoutControl kBudgetReportPeriodControls[] = {
    {kIdReportPeriodGroup, kGroup, "Generate Report for Period", 18, 14, 444, 180},
    {103, kLabel, "Select Budget:", 30, 42, 209, 21},
    {kIdReportBudget, kPullDown, nullptr, 240, 40, 208, 21},
    {105, kLabel, "Select Period:", 30, 72, 209, 21},
    {kIdReportBudgetPeriodType, kPullDown, nullptr, 240, 70, 208, 21},
    {108, kLabel, "Month:", 30, 102, 209, 21},
    {kIdReportBudgetMonth, kPullDown, nullptr, 240, 100, 208, 21},
    {110, kLabel, "Year:", 30, 132, 209, 21},
    {kIdReportBudgetYear, kPullDown, nullptr, 240, 130, 208, 21},
    {112, kLabel, "Select Expense/Income:", 30, 162, 209, 21},
    {kIdReportBudgetSections, kPullDown, nullptr, 240, 160, 208, 21},
};

const LLayoutTable kReportPeriodTable = {kReportPeriodControls, std::size(kReportPeriodControls), {148, 18, 362, 248}};
const LLayoutTable kPayeeReportPeriodTable = {
    kPayeeReportPeriodControls, std::size(kPayeeReportPeriodControls), {174, 18, 362, 248}};
const LLayoutTable kAccountReportPeriodTable = {
    kAccountReportPeriodControls, std::size(kAccountReportPeriodControls), {178, 18, 362, 248}};
const LLayoutTable kBudgetReportPeriodTable = {
    kBudgetReportPeriodControls, std::size(kBudgetReportPeriodControls), {204, 18, 362, 248}};

// The position in the list is the preset itself: ApplyPreset gets the selected index and compares
// it with the kReportPreset constants, so the order here must follow theirs. The nullptr ends the
// list.
const char* const kPresetNames[] = {"Select", "This Month", "Last Month", "This Year", "Last Year", nullptr};
// "Select" takes index 0, which makes the index of a month its calendar number (January 1,
// December 12); UpdatePeriod passes it to MakeTime as it is.
const char* const kMonthNames[] = {"Select", "January", "February",  "March",   "April",    "May",      "June",
                                   "July",   "August",  "September", "October", "November", "December", nullptr};
// The index is compared with kBudgetPeriodMonthly and kBudgetPeriodYearly, so the order must match
// those constants.
const char* const kPeriodTypeNames[] = {"Monthly", "Yearly", nullptr};
// The selected index goes to the caller as nSections, so reordering these names changes what a
// choice means.
const char* const kSectionNames[] = {"All", "All Expenses", "All Incomes", nullptr};

// The first and last moments of the local day of t.
time_t DayStart(time_t t) {
  struct tm local {};
  localtime_r(&t, &local);
  time_t out = t;
  MakeTime(&out, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, 0, 0, 0);
  return out;
}

// Ends on the day's last whole second, so that a period closed with it takes in everything dated
// on its last day.
time_t DayEnd(time_t t) {
  struct tm local {};
  localtime_r(&t, &local);
  time_t out = t;
  MakeTime(&out, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, 23, 59, 59);
  return out;
}

// A remembered "YYYY-MM-DD" date at the time of day.
time_t DateAt(const char* date, const char* timeOfDay) {
  // Starts from the current moment, which is what comes back if ParseDateTime stores nothing.
  time_t t = std::time(nullptr);
  ParseDateTime(&t, date, timeOfDay);
  return t;
}

// Hands out the broken-down time as well, so that a caller needing the month and the year gets
// both from one reading of the clock, even at the turn of a year.
int CurrentYear(struct tm* now = nullptr) {
  const time_t t = std::time(nullptr);
  struct tm local {};
  localtime_r(&t, &local);
  if (now) *now = local;
  return local.tm_year + 1900;
}

}  // namespace

void ReportPeriodLayout(LWindow* w, int x, int y, bool withButtons) {
  CreateLayoutTable(w, x, y, withButtons, kReportPeriodTable);
}
void PayeeReportPeriodLayout(LWindow* w, int x, int y, bool withButtons) {
  CreateLayoutTable(w, x, y, withButtons, kPayeeReportPeriodTable);
}
void AccountReportPeriodLayout(LWindow* w, int x, int y, bool withButtons) {
  CreateLayoutTable(w, x, y, withButtons, kAccountReportPeriodTable);
}
void BudgetReportPeriodLayout(LWindow* w, int x, int y, bool withButtons) {
  CreateLayoutTable(w, x, y, withButtons, kBudgetReportPeriodTable);
}

const LRecordDialogInfo kReportPeriodDialogInfo = {"Report Period", 480,    185, ReportPeriodLayout,
                                                   "reportperiod",  nullptr};
const LRecordDialogInfo kPayeeReportPeriodDialogInfo = {
    "Report Period For Account", 480, 211, PayeeReportPeriodLayout, "reportperiodexpandbyaccounts", nullptr};
const LRecordDialogInfo kAccountReportPeriodDialogInfo = {
    "Report Period Account Activity", 480, 215, AccountReportPeriodLayout, "reportperiodaccounts", nullptr};
const LRecordDialogInfo kBudgetReportPeriodDialogInfo = {"Budget Report Period", 480,    241, BudgetReportPeriodLayout,
                                                         "reportperiodbudgets",  nullptr};

// One object for the whole run, shared by the preset dialogs: a preset or custom period chosen in
// one is what the next opens with. The dialogs write the preset and dates as soon as they change,
// not at OK, so they stay remembered after a cancel too.
LReportPeriodMemory& GetReportPeriodMemory() {
  static LReportPeriodMemory memory;
  return memory;
}

// ---- The preset dialogs ----

LReportPeriodDialog::LReportPeriodDialog(LProfile* profile, LReportPeriod* period)
    : LReportPeriodDialog(kReportPeriodDialogInfo, profile, period) {}

// The profile and period are kept as pointers and must outlive the dialog. The period is written
// in OnOK alone, so a cancelled dialog leaves the caller's dates as they were.
LReportPeriodDialog::LReportPeriodDialog(const LRecordDialogInfo& info, LProfile* profile, LReportPeriod* period)
    : LRecordDialog(info), pProfile(profile), pPeriod(period) {}

// The control ids are read here, so a derived class has to set its own before the dialog runs, and
// has to fill any extra controls around this call.
void LReportPeriodDialog::OnInitDialog() {
  LReportPeriodMemory& memory = GetReportPeriodMemory();
  SetDatePickerToday(nStartPickerId);
  SetDatePickerToday(nEndPickerId);
  AddPullDownItems(nPresetListId, kPresetNames);
  SelectPullDownItem(nPresetListId, memory.nPreset);
  SetPullDownSelectionCommand(nPresetListId, kCmdReportPreset);
  SetDateTimeChangedCommand(nStartPickerId, kCmdReportStartDate);
  SetDateTimeChangedCommand(nEndPickerId, kCmdReportEndDate);
  // The first opening of the run offers this month as the custom period.
  if (memory.nPreset == kReportPresetSelect && !memory.szCustomStart[0]) {
    time_t first = 0, last = 0;
    GetThisMonthRange(&first, &last);
    FormatDate(first, memory.szCustomStart);
    FormatDate(last, memory.szCustomEnd);
  }
  // Comes after the custom dates are filled in, since the custom case parses them. Of a named
  // preset only its number is remembered; its dates are worked out anew at each opening.
  ApplyPreset(memory.nPreset);
}

// Shows the preset's dates and remembers its number, leaving the custom dates alone. With a custom
// period of 5 to 20 March, choosing "Last Year" and then "Select" brings 5 to 20 March back.
void LReportPeriodDialog::ApplyPreset(int preset) {
  LReportPeriodMemory& memory = GetReportPeriodMemory();
  memory.nPreset = preset;
  time_t first = 0, last = 0;
  switch (preset) {
    case kReportPresetThisMonth:
      GetThisMonthRange(&first, &last);
      break;
    case kReportPresetLastMonth:
      GetLastMonthRange(&first, &last);
      break;
    case kReportPresetThisYear:
      GetThisYearRange(&first, &last);
      break;
    case kReportPresetLastYear:
      GetLastYearRange(&first, &last);
      break;
    default:
      // Takes "Select" and every number without a case above; storing kReportPresetSelect replaces
      // the number kept at the top, so that no unknown preset is remembered.
      memory.nPreset = kReportPresetSelect;
      first = DateAt(memory.szCustomStart, "00:00:00");
      last = DateAt(memory.szCustomEnd, "23:59:59");
      break;
  }
  SetDateTime(nStartPickerId, &first);
  SetDateTime(nEndPickerId, &last);
}

void LReportPeriodDialog::OnCommand(int command, int extraDetail) {
  LReportPeriodMemory& memory = GetReportPeriodMemory();
  switch (command) {
    case kCmdReportPreset:
      ApplyPreset(GetPullDownSelection(nPresetListId));
      return;
    case kCmdReportStartDate:
    case kCmdReportEndDate:
      // Dates of one's own make a custom period: both dates shown are
      // remembered as it.
      FormatDate(GetDateTime(nStartPickerId), memory.szCustomStart);
      // The date that was not touched may come from a preset, and is kept as well: with 1 January
      // to 31 December shown, moving the start to 15 March makes the custom period 15 March to 31
      // December.
      FormatDate(GetDateTime(nEndPickerId), memory.szCustomEnd);
      memory.nPreset = kReportPresetSelect;
      // The list must stop naming a preset that the dates no longer match.
      SelectPullDownItem(nPresetListId, kReportPresetSelect);
      return;
    default:
      LRecordDialog::OnCommand(command, extraDetail);
  }
}

// Both dates are widened to whole days before they are compared, so the same day in both pickers
// is a valid period of one day, 00:00:00 to 23:59:59. An end on an earlier day keeps the dialog
// open and leaves the caller's period unwritten.
bool LReportPeriodDialog::OnOK() {
  const time_t start = DayStart(GetDateTime(nStartPickerId));
  const time_t end = DayEnd(GetDateTime(nEndPickerId));
  if (end < start) {
    ShowBubbleTip(&bubbleTip, nEndPickerId, "Invalid End Date", 0, "");
    return false;
  }
  pPeriod->tStart = start;
  pPeriod->tEnd = end;
  return true;
}

LPayeeReportPeriodDialog::LPayeeReportPeriodDialog(LProfile* profile, LReportPeriod* period)
    : LReportPeriodDialog(kPayeeReportPeriodDialogInfo, profile, period) {}

void LPayeeReportPeriodDialog::OnInitDialog() {
  LReportPeriodDialog::OnInitDialog();
  SetCheck(kIdReportExpandByAccounts, GetReportPeriodMemory().bExpandByAccounts ? 1 : 0);
}

bool LPayeeReportPeriodDialog::OnOK() {
  // Stored before the dates are checked, so the tick is remembered even when the end date is
  // refused. RunPayeeReportPeriodDialog reads it back from the memory, not from the dialog.
  GetReportPeriodMemory().bExpandByAccounts = GetCheck(kIdReportExpandByAccounts);
  return LReportPeriodDialog::OnOK();
}

// The base constructor has already run when the ids are replaced, which is early enough because
// they are first used in OnInitDialog.
LAccountReportPeriodDialog::LAccountReportPeriodDialog(LProfile* profile, LReportPeriod* period, int account)
    : LReportPeriodDialog(kAccountReportPeriodDialogInfo, profile, period), nAccount(account) {
  nPresetListId = kIdReportAccountPreset;
  nStartPickerId = kIdReportAccountStartDate;
  nEndPickerId = kIdReportAccountEndDate;
}

void LAccountReportPeriodDialog::OnInitDialog() {
  for (const LKeyedName& account : ListReportAccounts(pProfile->pStore))
    AddPullDownItemWithData(kIdReportAccount, account.strName.c_str(), static_cast<uint64_t>(account.nKey));
  // The keys were stored as uint64_t, so the account is cast the same way to compare equal. An
  // account not in the list falls back to the first item.
  const int index = FindPullDownItemByData(kIdReportAccount, static_cast<uint64_t>(nAccount));
  SelectPullDownItem(kIdReportAccount, index >= 0 ? index : 0);
  // The account list only chooses; it sends nothing.
  SetPullDownSelectionCommand(kIdReportAccount, 0);
  LReportPeriodDialog::OnInitDialog();
}

bool LAccountReportPeriodDialog::OnOK() {
  const int index = GetPullDownSelection(kIdReportAccount);
  // With nothing selected, as in an empty list, nAccount stays what the caller passed in.
  if (index >= 0) nAccount = static_cast<int>(GetPullDownItemData(kIdReportAccount, index));
  return LReportPeriodDialog::OnOK();
}

// ---- The budget dialog ----

LBudgetReportPeriodDialog::LBudgetReportPeriodDialog(LProfile* profile, LReportPeriod* callerPeriod, int budget)
    : LRecordDialog(kBudgetReportPeriodDialogInfo),
      pProfile(profile),
      pPeriod(callerPeriod),
      period(*callerPeriod),
      nBudget(budget) {}

// The order matters: FillMonthsAndYears comes last because it needs nBudget settled for the first
// year and, through UpdatePeriod, the period type already selected.
void LBudgetReportPeriodDialog::OnInitDialog() {
  for (const LKeyedName& budget : ListReportBudgets(pProfile->pStore))
    AddPullDownItemWithData(kIdReportBudget, budget.strName.c_str(), static_cast<uint64_t>(budget.nKey));
  int index = FindPullDownItemByData(kIdReportBudget, static_cast<uint64_t>(nBudget));
  // Covers a budget that was not found as well as one already first in the list; nBudget is then
  // read from the first item, so that it agrees with the list, or becomes 0 when there are no
  // budgets.
  if (index <= 0) {
    index = 0;
    nBudget = GetPullDownItemCount(kIdReportBudget) > 0 ? static_cast<int>(GetPullDownItemData(kIdReportBudget, 0)) : 0;
  }
  SelectPullDownItem(kIdReportBudget, index);
  SetPullDownSelectionCommand(kIdReportBudget, kCmdReportBudgetChosen);
  AddPullDownItems(kIdReportBudgetPeriodType, kPeriodTypeNames);
  SelectPullDownItem(kIdReportBudgetPeriodType, kBudgetPeriodMonthly);
  AddPullDownItems(kIdReportBudgetSections, kSectionNames);
  SelectPullDownItem(kIdReportBudgetSections, kBudgetSectionsAll);
  SetPullDownSelectionCommand(kIdReportBudgetSections, 0);
  // One command serves the three lists because UpdatePeriod reads them all again, whichever
  // changed.
  for (const int id : {kIdReportBudgetPeriodType, kIdReportBudgetMonth, kIdReportBudgetYear})
    SetPullDownSelectionCommand(id, kCmdReportBudgetPeriod);
  FillMonthsAndYears();
}

void LBudgetReportPeriodDialog::FillMonthsAndYears() {
  struct tm now {};
  const int thisYear = CurrentYear(&now);
  ClearPullDown(kIdReportBudgetMonth);
  AddPullDownItems(kIdReportBudgetMonth, kMonthNames);
  // tm_mon counts from 0 and "Select" takes the first place, hence the 1: in March tm_mon is 2 and
  // index 3 is "March".
  SelectPullDownItem(kIdReportBudgetMonth, now.tm_mon + 1);
  ClearPullDown(kIdReportBudgetYear);
  AddPullDownItem(kIdReportBudgetYear, "Select");
  const int firstYear = GetBudgetReportFirstYear(pProfile->pStore, nBudget, std::time(nullptr));
  // Counts down, so that this year comes right after "Select" at index 1, the item selected below.
  // With a first year of 2022 in 2024 the list reads Select, 2024, 2023, 2022.
  for (int year = thisYear; year >= firstYear; --year) {
    char text[kShortTextSize];
    SNPrintf(text, sizeof text, "%d", year);
    AddPullDownItem(kIdReportBudgetYear, text);
  }
  SelectPullDownItem(kIdReportBudgetYear, 1);
  // Brings the period in line with the lists just refilled, before the user touches any of them.
  UpdatePeriod();
}

// Works on the dialog's own copy of the period; the caller's is written in OnOK. The year is taken
// from the item's text, not its index, and "Select" reads as 0, which OnOK turns away before it
// calls this.
void LBudgetReportPeriodDialog::UpdatePeriod() {
  char text[kShortTextSize];
  GetPullDownSelectedText(kIdReportBudgetYear, text);
  const int year = std::atoi(text);
  if (GetPullDownSelection(kIdReportBudgetPeriodType) == kBudgetPeriodYearly) {
    EnableControl(kIdReportBudgetMonth, false);
    MakeTime(&period.tStart, year, 1, 1, 0, 0, 0);
    MakeTime(&period.tEnd, year, 12, 31, 23, 59, 59);
    return;
  }
  EnableControl(kIdReportBudgetMonth, true);
  const int month = GetPullDownSelection(kIdReportBudgetMonth);
  // "Select" is index 0 and leaves the period at its earlier dates; OnOK refuses a monthly report
  // in that state.
  if (month < 1 || month > 12) return;
  MakeTime(&period.tStart, year, month, 1, 0, 0, 0);
  // The last day depends on the year as well: February ends on the 29th in 2024 and on the 28th in
  // 2023.
  MakeTime(&period.tEnd, year, month, DaysInMonth(year, month), 23, 59, 59);
}

void LBudgetReportPeriodDialog::OnBudgetChanged() {
  const int index = GetPullDownSelection(kIdReportBudget);
  if (index >= 0) nBudget = static_cast<int>(GetPullDownItemData(kIdReportBudget, index));
  // The years offered depend on the budget, so the lists are built again; this also puts the month
  // and year back to the current ones.
  FillMonthsAndYears();
}

void LBudgetReportPeriodDialog::OnCommand(int command, int extraDetail) {
  switch (command) {
    case kCmdReportBudgetChosen:
      OnBudgetChanged();
      return;
    case kCmdReportBudgetPeriod:
      UpdatePeriod();
      return;
    default:
      LRecordDialog::OnCommand(command, extraDetail);
  }
}

// Nothing reaches the caller's period until the year, and for a monthly report the month, have
// passed their checks; each refusal returns false and keeps the dialog open.
bool LBudgetReportPeriodDialog::OnOK() {
  if (GetPullDownSelection(kIdReportBudgetYear) <= 0) {
    ShowBubbleTip(&bubbleTip, kIdReportBudgetYear, "Select a valid year to run the report.", 0, "");
    return false;
  }
  const int type = GetPullDownSelection(kIdReportBudgetPeriodType);
  // A yearly report skips this check, since its month list is disabled and its selection has no
  // effect. Any type other than yearly is treated as monthly, here and where nPeriodType is set.
  if (type != kBudgetPeriodYearly && GetPullDownSelection(kIdReportBudgetMonth) <= 0) {
    ShowBubbleTip(&bubbleTip, kIdReportBudgetMonth, "Select a valid month to run the report.", 0, "");
    return false;
  }
  // Works the dates out once more from the lists as they stand at OK, so the copy given to the
  // caller matches what is shown.
  UpdatePeriod();
  const int index = GetPullDownSelection(kIdReportBudget);
  if (index >= 0) nBudget = static_cast<int>(GetPullDownItemData(kIdReportBudget, index));
  nSections = GetPullDownSelection(kIdReportBudgetSections);
  nPeriodType = type == kBudgetPeriodYearly ? kBudgetPeriodYearly : kBudgetPeriodMonthly;
  *pPeriod = period;
  return true;
}

// ---- Running them ----

bool RunReportPeriodDialog(LProfile* profile, LNativeView parent, LReportPeriod* period) {
  LReportPeriodDialog dialog(profile, period);
  return dialog.Run(parent);
}

bool RunPayeeReportPeriodDialog(LProfile* profile, LNativeView parent, LReportPeriod* period, bool* expandByAccounts) {
  LPayeeReportPeriodDialog dialog(profile, period);
  // On a cancel *expandByAccounts keeps the caller's value.
  if (!dialog.Run(parent)) return false;
  *expandByAccounts = GetReportPeriodMemory().bExpandByAccounts;
  return true;
}

// *account goes in as the account to preselect and comes back as the chosen one, only after OK.
bool RunAccountReportPeriodDialog(LProfile* profile, LNativeView parent, LReportPeriod* period, int* account) {
  LAccountReportPeriodDialog dialog(profile, period, *account);
  if (!dialog.Run(parent)) return false;
  *account = dialog.nAccount;
  return true;
}

// The budget passed in is preselected when the list has it. The three results are copied only
// after OK; the period itself has by then been written by the dialog's OnOK.
bool RunBudgetReportPeriodDialog(LProfile* profile, LNativeView parent, LReportPeriod* period, int* budget,
                                 int* sections, int* periodType) {
  LBudgetReportPeriodDialog dialog(profile, period, *budget);
  if (!dialog.Run(parent)) return false;
  *budget = dialog.nBudget;
  *sections = dialog.nSections;
  *periodType = dialog.nPeriodType;
  return true;
}
