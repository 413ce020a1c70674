// The date and time picker of the transaction, schedule, budget and report
// dialogs: a text field with a stepper whose fields (year, month, day, and
// optionally hour, minute, second) the user edits. Every change made by the
// user sends the window the date-changed command; a value set by the program
// sends nothing. Times are local.
#pragma once
#include <QDateTime>
#include <QDateTimeEdit>

class LWindow;

// Element flags: which fields the picker shows.
constexpr unsigned kDatePickerHourMinute = 0x000C;
constexpr unsigned kDatePickerHourMinuteSecond = 0x000E;
constexpr unsigned kDatePickerYearMonth = 0x00C0;
constexpr unsigned kDatePickerYearMonthDay = 0x00E0;
// Picker styles: a text field with a stepper, or with a calendar.
constexpr int kDatePickerTextFieldAndStepper = 0;
constexpr int kDatePickerClockAndCalendar = 1;

class LCocoaDateTimeImpl : public QDateTimeEdit {
 public:
  // A picker at the frame (points) showing the current date and time.
  LCocoaDateTimeImpl(const QRect& frame, LWindow* window);
  ~LCocoaDateTimeImpl() override;

  void setID(int id);
  // Sets the value without sending the date-changed command.
  void setDateTime(const QDateTime& value);
  QDateTime dateValue() const { return dateTime(); }
  void setDatePickerElements(unsigned elements);
  unsigned datePickerElements() const { return uElements; }
  void setDatePickerStyle(int style);
  // A change by the user: sends the date-changed command unless the
  // program is setting the value.
  void handleDatePickerChanged();

  LWindow* llibWindow() const { return pWindow; }
  bool isFlipped() const { return true; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  LWindow* pWindow;  // owning window (not retained); null once it is destroyed
  bool bDisableChangedCmd = false;  // the program is setting the value
  unsigned uElements = kDatePickerYearMonthDay | kDatePickerHourMinuteSecond;
};
