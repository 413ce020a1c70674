// The date and period part that both schedule dialogs share: the next-date
// and end-date pickers, "No end date", and the "Schedule" group with
// "Every" N days, weeks or months and "Occurs once a month on" a day. Fills
// their lists, shows a stored schedule's dates and period, enables the
// controls of the chosen radio button, and reads them back as text for the
// OK rules (LScheduleForms.h). No SQL here.
#pragma once

#include "foundation/LDateTime.h"
#include "foundation/LString.h"
#include "toolkit/LWindow.h"

// The control ids of the part in one dialog.
struct LSchedulePeriodControls {
  int nNextDate;
  int nEndDate;
  int nNoEndDate;
  int nEvery;  // radio "Every"
  int nCount;  // its count box
  int nUnit;   // its unit pull-down: "Days", "Weeks", "Months"
  int nUnitLabel;
  int nDayOfMonth;  // radio "Occurs once a month on"
  int nDay;         // its day pull-down, "1" to "31"
  int nDayLabel;    // " of the month"
};

// The lists and the first state of a new schedule: both pickers date-only
// on today, "No end date" checked, count "2", unit "Weeks", day today's
// day of the month, "Occurs once a month on" chosen.
void InitSchedulePeriod(LWindow* w, const LSchedulePeriodControls& c);
// A stored schedule's next date, end date (empty: none) and period.
void ShowSchedulePeriod(LWindow* w, const LSchedulePeriodControls& c, const char* next, const char* end, int count,
                        int periodType);
// Enables the count and unit with "Every", the day with the other radio
// button, and the end-date picker while "No end date" is unchecked.
void UpdateSchedulePeriod(LWindow* w, const LSchedulePeriodControls& c);

// Keeps the day of "Occurs once a month on" on the next date's day of the
// month while the user changes the next date, until the user chooses a day
// in its pull-down: from then on the chosen day stays.
class LScheduleDayFollower {
 public:
  // The commands the next-date picker and the day pull-down send; no other
  // command of the schedule dialogs has these ids.
  static constexpr int kNextDateChanged = 3020;
  static constexpr int kDayChosen = 3021;

  // Makes the two controls send the commands (after the part was filled).
  void Watch(LWindow* w, const LSchedulePeriodControls& c);
  // True when the command is one of the two, which it then handles.
  bool OnCommand(LWindow* w, const LSchedulePeriodControls& c, int command);

 private:
  bool bDayChosen = false;  // the user chose the day: it no longer follows the date
};

// What the part holds, as the OK rules read it, into the form's fields of
// the same names (LScheduleForms.h).
template <class Form>
void ReadSchedulePeriod(LWindow* w, const LSchedulePeriodControls& c, Form* form) {
  FormatDate(w->GetDateTime(c.nNextDate), form->szNextDate);
  FormatDate(w->GetDateTime(c.nEndDate), form->szEndDate);
  form->bNoEndDate = w->IsChecked(c.nNoEndDate);
  form->bEvery = w->IsChecked(c.nEvery);
  w->GetControlText(c.nCount, form->szCountText, sizeof form->szCountText);
  const int unit = w->GetPullDownSelection(c.nUnit);
  form->nUnit = unit >= 0 ? static_cast<int>(w->GetPullDownItemData(c.nUnit, unit)) : -1;
  w->GetPullDownSelectedText(c.nDay, form->szDayText);
}
