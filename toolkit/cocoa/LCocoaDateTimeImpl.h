// The date and time picker of the transaction, schedule, budget and report
// dialogs: a text field with a stepper whose fields (year, month, day, and
// optionally hour, minute, second) the user edits. Every change made by the
// user sends the window the date-changed command; a value set by the program
// sends nothing. Times are local.
//
// Ctrl+A selects the whole date, and so does reaching the picker with Tab or
// Shift+Tab; a click selects the part it is on. A digit typed over the whole
// date, or over the part selected, begins the typing of a date: digits
// alone over a part are that part's number, the other parts kept; once a
// separator follows them the text is a new whole date, shown as typed. A
// month may be typed as its name, in full or abbreviated and in any case
// (the time locale's names, as the lists write them), over the month part
// or anywhere in a whole date, whatever the format shows. A whole date's
// numbers are read in the order of the shown format (month, day and year
// for "MM/dd/yyyy"; without the year, in the year shown; a single number is
// a day of the month shown; beside a month's name, the day and the year)
// when the typing ends (Return, Tab, leaving the picker, the window's OK).
// A text that is no date is refused with a balloon tip and stays for the
// user to mend: the picker keeps its date, and the window's OK puts the
// picker in front and goes no further (endTyping answers false); Escape
// while typing puts the date back and hides the tip.
// Tab and Shift+Tab leave the picker for the next or previous control: its
// parts are no stops of their own.
#pragma once
#include <QDateTime>
#include <QDateTimeEdit>
#include <QValidator>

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
  // The value; invalid while the picker shows no date.
  QDateTime dateValue() const { return hasNoDate() ? QDateTime() : dateTime(); }
  // Shows no date until the user picks or types one (without the
  // date-changed command).
  void setNoDate();
  bool hasNoDate() const;
  void setDatePickerElements(unsigned elements);
  unsigned datePickerElements() const { return uElements; }
  void setDatePickerStyle(int style);
  // The width (points) that shows any date of the picker's format whole:
  // the widest month name, two-digit days and hours, its arrows and frame.
  int idealWidth() const;
  // A change by the user: sends the date-changed command unless the
  // program is setting the value.
  void handleDatePickerChanged();

  LWindow* llibWindow() const { return pWindow; }
  bool isFlipped() const { return true; }

  // Ends the typing of a whole date: true when none was going on or the
  // typed text is a date, which the picker then takes as a change by the
  // user; false (the balloon tip shown, the text kept) when it is none.
  bool endTyping();
  bool isTyping() const { return bTyping; }
  // The message of a typed text that is no date.
  static const char* const kInvalidDateMessage;  // "Please enter a valid date."

  QValidator::State validate(QString& input, int& position) const override;
  void stepBy(int steps) override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  // The date of the typed text: a part's number put in that part, or a
  // whole date read in the order of the shown format; the time of day kept.
  // Invalid when the text is no date within the range.
  QDateTime typedDateTime() const;
  // The part's number (or the month's name) in the date shown when the
  // typing began; invalid when it makes no date.
  QDateTime typedPartDateTime(const QString& number) const;
  // The digits or name typed into the part while only a part is typed; the whole
  // text otherwise.
  QString typedText() const;
  // Begins the typing of a date over the whole text, or over the date part
  // the cursor is in (the rest of the text shown around what is typed).
  void beginTyping(bool wholeDate);
  // Adds a typed character (Backspace: takes the last one away); a
  // separator after the digits or name of a part begins a whole date.
  void typeCharacter(QChar c);
  void typeBackspace();
  void showInvalidDateTip();
  // Hides the tip when it points at this picker.
  void hideInvalidDateTip();
  // Begins or ends the typing of a whole date.
  void setTyping(bool typing);
  // Leaves the typing, the date shown before put back.
  void cancelTyping();

  bool bTyping = false;   // the user types a date over the selected text
  QDateTime typingStart;  // the value when the typing began, put back on refusal
  // The part typed into while only digits were typed over a selected part;
  // NoSection while a whole date is typed.
  Section typedPart = NoSection;
  QString textBeforePart;  // the shown text before the part typed into
  QString textAfterPart;   // and after it
  // The last digit typed into a part filled it and the spin box moved on to
  // the next part.
  bool bMovedOnByDigit = false;
  LWindow* pWindow;                 // owning window (not retained); null once it is destroyed
  bool bDisableChangedCmd = false;  // the program is setting the value
  unsigned uElements = kDatePickerYearMonthDay | kDatePickerHourMinuteSecond;
};
