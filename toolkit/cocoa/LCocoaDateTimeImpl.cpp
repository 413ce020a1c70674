// Date and time pickers, and the view services that make them.
#include "toolkit/cocoa/LCocoaDateTimeImpl.h"

#include <QMouseEvent>

#include "foundation/LLocaleFormat.h"
#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaNotificationCenter.h"
#include "toolkit/cocoa/LCocoaViewCommands.h"

namespace {

// The pattern the lists write dates in, with the year in full: a picker
// cannot tell the century of a two-digit year typed in.
QString DateFormat() {
  QString format = QString::fromStdString(GetLocaleDatePattern());
  if (!format.contains(QLatin1String("yyyy"))) format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
  return format;
}

}  // namespace

LCocoaDateTimeImpl::LCocoaDateTimeImpl(const QRect& frame, LWindow* window)
    : QDateTimeEdit(QDateTime::currentDateTime()), pWindow(window) {
  setGeometry(frame);
  setDatePickerElements(uElements);
  setDatePickerStyle(kDatePickerTextFieldAndStepper);
  connect(this, &QDateTimeEdit::dateTimeChanged, [this] { handleDatePickerChanged(); });
  if (window && window->hView)
    LCocoaNotificationCenter::addObserver(this, kLMacWindowDestroyNotification, window->hView,
                                          [this](QObject*) { pWindow = nullptr; });
}

LCocoaDateTimeImpl::~LCocoaDateTimeImpl() { LCocoaNotificationCenter::removeObserver(this); }

void LCocoaDateTimeImpl::setID(int id) { SetViewTag(this, id); }

void LCocoaDateTimeImpl::setDateTime(const QDateTime& value) {
  // The value it shows already, as it shows it: nothing to change or draw
  // (a text being typed that differs is still put back).
  if (value == dateTime() && text() == textFromDateTime(value)) return;
  bDisableChangedCmd = true;
  // A picker that shows the time only keeps its date fixed; the new value
  // brings its own.
  if (!(displayedSections() & DateSections_Mask)) setDateRange(value.date(), value.date());
  QDateTimeEdit::setDateTime(value);
  bDisableChangedCmd = false;
}

void LCocoaDateTimeImpl::setDatePickerElements(unsigned elements) {
  uElements = elements;
  QStringList parts;
  if (elements & kDatePickerYearMonth) parts << DateFormat();
  if ((elements & kDatePickerHourMinuteSecond) == kDatePickerHourMinuteSecond)
    parts << QStringLiteral("HH:mm:ss");
  else if (elements & kDatePickerHourMinute)
    parts << QStringLiteral("HH:mm");
  // Changing the format keeps the value; it is no change by the user.
  bDisableChangedCmd = true;
  setDisplayFormat(parts.join(QLatin1Char(' ')));
  bDisableChangedCmd = false;
}

void LCocoaDateTimeImpl::setDatePickerStyle(int style) {
  setCalendarPopup(style == kDatePickerClockAndCalendar);
  setButtonSymbols(QAbstractSpinBox::UpDownArrows);
}

void LCocoaDateTimeImpl::handleDatePickerChanged() {
  if (bDisableChangedCmd) return;
  LWindowSpecific::sendCommandWithKey(this, &kDateChangedCommandKey, pWindow);
}

void LCocoaDateTimeImpl::mousePressEvent(QMouseEvent* event) {
  if (!isEnabled()) return;
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
  QDateTimeEdit::mousePressEvent(event);
}

QWidget* NewDateTimePickerView(LWindow* window, int x, int y, int width, int height, int id) {
  auto* picker = new LCocoaDateTimeImpl(QRect(x, y, width, height), window);
  picker->setID(id);
  return picker;
}

bool IsDateTimePickerView(QWidget* view) { return dynamic_cast<LCocoaDateTimeImpl*>(view) != nullptr; }

void SetDateTimePickerViewElements(QWidget* view, unsigned elements) {
  if (auto* picker = dynamic_cast<LCocoaDateTimeImpl*>(view)) picker->setDatePickerElements(elements);
}

void SetDateTimePickerViewStyle(QWidget* view, int style) {
  if (auto* picker = dynamic_cast<LCocoaDateTimeImpl*>(view)) picker->setDatePickerStyle(style);
}

void SetDateTimePickerViewSeconds(QWidget* view, int64_t seconds) {
  if (auto* picker = dynamic_cast<LCocoaDateTimeImpl*>(view))
    picker->setDateTime(QDateTime::fromSecsSinceEpoch(seconds));
}

int64_t GetDateTimePickerViewSeconds(QWidget* view) {
  auto* picker = dynamic_cast<LCocoaDateTimeImpl*>(view);
  if (!picker) return 0;
  qint64 ms = picker->dateValue().toMSecsSinceEpoch();
  return ms / 1000;
}
