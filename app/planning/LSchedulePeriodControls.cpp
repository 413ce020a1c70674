// The date and period part of the schedule dialogs
// (LSchedulePeriodControls.h).
#include "app/planning/LSchedulePeriodControls.h"

#include <ctime>

#include "app/planning/LSchedules.h"
#include "datastore/LFinance.h"
#include "foundation/LDateTime.h"
#include "foundation/LFormat.h"

namespace {

constexpr const char* kUnitNames[] = {"Days", "Weeks", "Months"};

int DayOfMonth(time_t t) {
  struct tm local {};
  return localtime_r(&t, &local) ? local.tm_mday : 1;
}

void SelectDay(LWindow* w, int id, int day) {
  char text[kShortTextSize];
  SNPrintf(text, sizeof text, "%d", day);
  w->SelectPullDownItemByTitle(id, text);
}

}  // namespace

void InitSchedulePeriod(LWindow* w, const LSchedulePeriodControls& c) {
  w->ClearPullDown(c.nUnit);
  for (int unit = kPeriodDays; unit <= kPeriodMonths; ++unit)
    w->AddPullDownItemWithData(c.nUnit, kUnitNames[unit], static_cast<uint64_t>(unit));
  w->ClearPullDown(c.nDay);
  for (int day = 1; day <= 31; ++day) {
    char text[kShortTextSize];
    SNPrintf(text, sizeof text, "%d", day);
    w->AddPullDownItemWithData(c.nDay, text, static_cast<uint64_t>(day));
  }
  for (int id : {c.nNextDate, c.nEndDate}) {
    w->SetDatePickerDateOnly(id);
    w->SetDatePickerToday(id);
  }
  w->SetCheck(c.nNoEndDate, 1);
  w->SetControlText(c.nCount, "2");
  w->SelectPullDownItem(c.nUnit, kPeriodWeeks);
  SelectDay(w, c.nDay, DayOfMonth(w->GetDateTime(c.nNextDate)));
  w->SetCheck(c.nEvery, 0);
  w->SetCheck(c.nDayOfMonth, 1);
}

void ShowSchedulePeriod(LWindow* w, const LSchedulePeriodControls& c, const char* next, const char* end, int count,
                        int periodType) {
  time_t date = 0;
  if (ReadScheduleDate(next, &date)) w->SetDateTime(c.nNextDate, &date);
  const bool hasEnd = end && *end && ReadScheduleDate(end, &date);
  if (hasEnd) w->SetDateTime(c.nEndDate, &date);
  w->SetCheck(c.nNoEndDate, hasEnd ? 0 : 1);
  const bool dayOfMonth = periodType == kPeriodDayOfMonth;
  w->SetCheck(c.nEvery, dayOfMonth ? 0 : 1);
  w->SetCheck(c.nDayOfMonth, dayOfMonth ? 1 : 0);
  if (dayOfMonth) {
    SelectDay(w, c.nDay, count);
  } else {
    char text[kShortTextSize];
    SNPrintf(text, sizeof text, "%d", count);
    w->SetControlText(c.nCount, text);
    const int unit = w->FindPullDownItemByData(c.nUnit, static_cast<uint64_t>(periodType));
    if (unit >= 0) w->SelectPullDownItem(c.nUnit, unit);
  }
}

void LScheduleDayFollower::Watch(LWindow* w, const LSchedulePeriodControls& c) {
  w->SetDateTimeChangedCommand(c.nNextDate, kNextDateChanged);
  w->SetPullDownSelectionCommand(c.nDay, kDayChosen);
}

bool LScheduleDayFollower::OnCommand(LWindow* w, const LSchedulePeriodControls& c, int command) {
  if (command == kDayChosen) {
    bDayChosen = true;
    return true;
  }
  if (command != kNextDateChanged) return false;
  if (!bDayChosen) SelectDay(w, c.nDay, DayOfMonth(w->GetDateTime(c.nNextDate)));
  return true;
}

void UpdateSchedulePeriod(LWindow* w, const LSchedulePeriodControls& c) {
  const bool every = w->IsChecked(c.nEvery);
  for (int id : {c.nCount, c.nUnit, c.nUnitLabel}) w->EnableControl(id, every);
  for (int id : {c.nDay, c.nDayLabel}) w->EnableControl(id, !every);
  w->EnableControl(c.nEndDate, !w->IsChecked(c.nNoEndDate));
}
