// Date and time pickers, and the view services that make them.
#include "toolkit/cocoa/LCocoaDateTimeImpl.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <algorithm>

#include "foundation/LLocaleFormat.h"
#include "platform/PlatformLocale.h"
#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaNotificationCenter.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/cocoa/LCocoaViewCommands.h"

namespace {

// The pattern the lists write dates in, with the year in full: a picker
// cannot tell the century of a two-digit year typed in.
QString DateFormat() {
  QString format = QString::fromStdString(GetLocaleDatePattern());
  if (!format.contains(QLatin1String("yyyy"))) format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
  return format;
}

// The longest typed date taken: digits and separators of a date and time,
// with a month's name in any language.
constexpr int kLongestTypedDate = 40;

// A separator between the parts of a typed date.
bool IsDateSeparator(QChar c) {
  return c == QLatin1Char('/') || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char(' ') ||
         c == QLatin1Char(',');
}

// A character of a month's name ("Dezember", "déc", "мая").
bool IsMonthNameCharacter(QChar c) { return c.isLetter() || c.isMark(); }

// A character that may stand in a typed date: a digit, a separator or a
// letter of a month's name.
bool IsTypedDateCharacter(QChar c) { return c.isDigit() || IsDateSeparator(c) || IsMonthNameCharacter(c); }

// The month (1 to 12) a typed word names, in full or abbreviated and in any
// case: as the lists write it (the time locale's names) or as the picker
// shows it (its own locale's); the '.' that ends some abbreviations ("déc.")
// may be left out. 0 when it names no month.
int MonthOfName(const QString& word, const QLocale& shown) {
  if (word.isEmpty()) return 0;
  auto names = [&word](QString name) {
    name = name.trimmed();
    if (name.endsWith(QLatin1Char('.'))) name.chop(1);
    return !name.isEmpty() && word.compare(name, Qt::CaseInsensitive) == 0;
  };
  for (int month = 1; month <= 12; ++month) {
    for (const char* letters : {"MMMM", "MMM"})
      if (names(QString::fromStdString(PlatformLocaleFormatDate(2000, month, 1, letters)))) return month;
    for (QLocale::FormatType form : {QLocale::LongFormat, QLocale::ShortFormat})
      if (names(shown.monthName(month, form)) || names(shown.standaloneMonthName(month, form))) return month;
  }
  return 0;
}

}  // namespace

const char* const LCocoaDateTimeImpl::kInvalidDateMessage = "Please enter a valid date.";

LCocoaDateTimeImpl::LCocoaDateTimeImpl(const QRect& frame, LWindow* window)
    : QDateTimeEdit(QDateTime::currentDateTime()), pWindow(window) {
  setGeometry(frame);
  setDatePickerElements(uElements);
  setDatePickerStyle(kDatePickerTextFieldAndStepper);
  connect(this, &QDateTimeEdit::dateTimeChanged, [this] { handleDatePickerChanged(); });
  lineEdit()->installEventFilter(this);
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
  // A date set is shown, also at the lowest value.
  setSpecialValueText(QString());
  // A picker that shows the time only keeps its date fixed; the new value
  // brings its own.
  if (!(displayedSections() & DateSections_Mask)) setDateRange(value.date(), value.date());
  QDateTimeEdit::setDateTime(value);
  bDisableChangedCmd = false;
}

void LCocoaDateTimeImpl::setNoDate() {
  bDisableChangedCmd = true;
  // The spin box shows its special text, one blank, at its lowest value.
  setSpecialValueText(QStringLiteral(" "));
  QDateTimeEdit::setDateTime(minimumDateTime());
  bDisableChangedCmd = false;
}

bool LCocoaDateTimeImpl::hasNoDate() const { return !specialValueText().isEmpty() && dateTime() == minimumDateTime(); }

void LCocoaDateTimeImpl::stepBy(int steps) {
  // The arrows on no date begin at today, not at the lowest date.
  if (hasNoDate()) {
    QDateTime today = QDateTime::currentDateTime();
    if (!(displayedSections() & TimeSections_Mask)) today.setTime(QTime(0, 0));
    QDateTimeEdit::setDateTime(today);
    return;
  }
  QDateTimeEdit::stepBy(steps);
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

int LCocoaDateTimeImpl::idealWidth() const {
  const QFontMetrics metrics(font());
  int widest = 0;
  for (int month = 1; month <= 12; ++month) {
    const QDateTime sample(QDate(2028, month, 28), QTime(20, 58, 58));
    widest = std::max(widest, metrics.horizontalAdvance(textFromDateTime(sample) + QLatin1Char(' ')));
  }
  // As the spin box sizes its hint: the text, room for the cursor, then
  // what the style adds around it.
  QStyleOptionSpinBox option;
  initStyleOption(&option);
  const QSize text(widest + 2, lineEdit()->sizeHint().height());
  return style()->sizeFromContents(QStyle::CT_SpinBox, &option, text, this).width();
}

void LCocoaDateTimeImpl::handleDatePickerChanged() {
  if (bDisableChangedCmd) return;
  LWindowSpecific::sendCommandWithKey(this, &kDateChangedCommandKey, pWindow);
}

QValidator::State LCocoaDateTimeImpl::validate(QString& input, int& position) const {
  if (!bTyping) return QDateTimeEdit::validate(input, position);
  // While a whole date is typed, any text of its characters may stand; it
  // is read when the typing ends.
  if (input.size() > kLongestTypedDate) return QValidator::Invalid;
  return std::all_of(input.begin(), input.end(), IsTypedDateCharacter) ? QValidator::Intermediate : QValidator::Invalid;
}

QString LCocoaDateTimeImpl::typedText() const {
  const QString text = lineEdit()->text();
  if (typedPart == NoSection) return text;
  if (!text.startsWith(textBeforePart) || !text.endsWith(textAfterPart) ||
      text.size() < textBeforePart.size() + textAfterPart.size())
    return text;
  return text.mid(textBeforePart.size(), text.size() - textBeforePart.size() - textAfterPart.size());
}

QDateTime LCocoaDateTimeImpl::typedPartDateTime(const QString& number) const {
  // Nothing typed (all taken back): the date stays.
  if (number.isEmpty()) return typingStart;
  int year = typingStart.date().year(), month = typingStart.date().month(), day = typingStart.date().day();
  if (typedPart == YearSection) {
    if (number.size() > 4 || number.size() == 3) return QDateTime();
    // A year of one or two digits is one of this century.
    year = number.size() <= 2 ? 2000 + number.toInt() : number.toInt();
  } else if (typedPart == MonthSection && !number.front().isDigit()) {
    month = MonthOfName(number, locale());
  } else {
    if (number.size() > 2) return QDateTime();
    (typedPart == MonthSection ? month : day) = number.toInt();
  }
  const QDate date(year, month, day);
  if (!date.isValid() || date < minimumDate() || date > maximumDate()) return QDateTime();
  return QDateTime(date, typingStart.time());
}

QDateTime LCocoaDateTimeImpl::typedDateTime() const {
  const QString text = typedText();
  if (typedPart != NoSection && text != lineEdit()->text()) return typedPartDateTime(text);
  // Numbers, and at most one word: the month's name.
  static const QRegularExpression kParts(QStringLiteral("([0-9]+)|([\\p{L}\\p{M}]+)"));
  QStringList numbers;
  int namedMonth = 0;
  for (auto match = kParts.globalMatch(text); match.hasNext();) {
    const QRegularExpressionMatch part = match.next();
    if (part.hasCaptured(1)) {
      numbers << part.captured(1);
    } else if (namedMonth != 0 || (namedMonth = MonthOfName(part.captured(2), locale())) == 0) {
      return QDateTime();
    }
  }
  // The fields in the order the format shows them. The numbers fill a day
  // alone, then the month (unless it is named), then the year: a date typed
  // without its year is in the year shown, a day alone in the month shown,
  // a month's name alone keeps the day shown.
  const QString format = displayFormat();
  struct Field {
    qsizetype at;
    char letter;
  };
  Field fields[] = {{format.indexOf(QLatin1Char('y')), 'y'},
                    {format.indexOf(QLatin1Char('M')), 'M'},
                    {format.indexOf(QLatin1Char('d')), 'd'}};
  std::sort(std::begin(fields), std::end(fields), [](const Field& a, const Field& b) { return a.at < b.at; });
  std::string filled = namedMonth != 0 ? "dy" : "dMy";
  if (static_cast<size_t>(numbers.size()) > filled.size() || (numbers.empty() && namedMonth == 0)) return QDateTime();
  filled.resize(static_cast<size_t>(numbers.size()));
  int year = typingStart.date().year(), month = namedMonth != 0 ? namedMonth : typingStart.date().month();
  int day = numbers.empty() ? typingStart.date().day() : 0;
  qsizetype next = 0;
  for (const Field& field : fields) {
    if (field.at < 0) return QDateTime();
    if (filled.find(field.letter) == std::string::npos) continue;
    const QString& number = numbers.at(next++);
    if (number.size() > 4) return QDateTime();
    if (field.letter == 'y') {
      // A year of one or two digits is one of this century.
      if (number.size() == 3) return QDateTime();
      year = number.size() <= 2 ? 2000 + number.toInt() : number.toInt();
    } else {
      (field.letter == 'M' ? month : day) = number.toInt();
    }
  }
  const QDate date(year, month, day);
  if (!date.isValid() || date < minimumDate() || date > maximumDate()) return QDateTime();
  return QDateTime(date, typingStart.time());
}

void LCocoaDateTimeImpl::showInvalidDateTip() {
  // Shown after the current event, never inside the handling of a key.
  QPointer<LCocoaDateTimeImpl> picker(this);
  QMetaObject::invokeMethod(
      this,
      [picker] {
        // Nothing to mend once the typing ended (Escape put the date back).
        if (!picker || !picker->pWindow || !picker->bTyping) return;
        picker->pWindow->ShowBubbleTip(&picker->pWindow->bubbleTip, GetViewTag(picker), kInvalidDateMessage, 0,
                                       nullptr);
      },
      Qt::QueuedConnection);
}

void LCocoaDateTimeImpl::hideInvalidDateTip() {
  if (pWindow && pWindow->bubbleTip.hTarget == this) pWindow->HideBubbleTip(&pWindow->bubbleTip);
}

void LCocoaDateTimeImpl::setTyping(bool typing) {
  bTyping = typing;
  if (!typing) {
    typedPart = NoSection;
    textBeforePart.clear();
    textAfterPart.clear();
  }
  // While a whole date is typed the spin box hears nothing of its text
  // field: it would read the text's first digit as its current section's
  // and write its date back over the text (a click on the year, Ctrl+A, a
  // digit). What is typed is read when the typing ends.
  lineEdit()->blockSignals(typing);
}

void LCocoaDateTimeImpl::cancelTyping() {
  setTyping(false);
  hideInvalidDateTip();
  bDisableChangedCmd = true;
  QDateTimeEdit::setDateTime(typingStart);
  lineEdit()->setText(hasNoDate() ? specialValueText() : textFromDateTime(typingStart));
  bDisableChangedCmd = false;
}

bool LCocoaDateTimeImpl::endTyping() {
  if (!bTyping) return true;
  const QDateTime typed = typedDateTime();
  if (!typed.isValid()) {
    showInvalidDateTip();
    return false;
  }
  setTyping(false);
  hideInvalidDateTip();
  // The user's change: it sends the date-changed command when it differs.
  QDateTimeEdit::setDateTime(typed);
  lineEdit()->setText(textFromDateTime(typed));
  return true;
}

void LCocoaDateTimeImpl::beginTyping(bool wholeDate) {
  typingStart = dateTime();
  if (wholeDate) {
    setTyping(true);
    lineEdit()->setText(QString());
    return;
  }
  // The part's place in the text: the spin box selects it whole.
  const Section part = currentSection();
  {
    const QSignalBlocker quiet(lineEdit());
    setSelectedSection(part);
  }
  const QString text = lineEdit()->text();
  const int start = lineEdit()->selectionStart();
  const int length = static_cast<int>(lineEdit()->selectedText().size());
  setTyping(true);
  typedPart = part;
  textBeforePart = text.left(start < 0 ? 0 : start);
  textAfterPart = start < 0 ? QString() : text.mid(start + length);
  lineEdit()->setText(textBeforePart + textAfterPart);
  lineEdit()->setCursorPosition(static_cast<int>(textBeforePart.size()));
}

void LCocoaDateTimeImpl::typeCharacter(QChar c) {
  if (typedPart == NoSection) return lineEdit()->insert(QString(c));
  QString typed = typedText();
  if (typed == lineEdit()->text()) {
    // The text around the part is no longer there (the mouse changed it):
    // what stands is read as a whole date.
    typedPart = NoSection;
    return lineEdit()->insert(QString(c));
  }
  typed += c;
  if (IsDateSeparator(c)) {
    // A separator after the part's digits or name: they began a whole
    // date, which replaces the date shown.
    typedPart = NoSection;
    lineEdit()->setText(typed);
    return;
  }
  lineEdit()->setText(textBeforePart + typed + textAfterPart);
  lineEdit()->setCursorPosition(static_cast<int>(textBeforePart.size() + typed.size()));
}

void LCocoaDateTimeImpl::typeBackspace() {
  const QString typed = typedText();
  if (typedPart == NoSection || typed == lineEdit()->text()) return lineEdit()->backspace();
  const QString shorter = typed.left(typed.size() - 1);
  lineEdit()->setText(textBeforePart + shorter + textAfterPart);
  lineEdit()->setCursorPosition(static_cast<int>(textBeforePart.size() + shorter.size()));
}

void LCocoaDateTimeImpl::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::SelectAll) && (displayedSections() & DateSections_Mask)) {
    // Ctrl+A selects the whole date, for a whole date to be typed over it;
    // the spin box hears nothing of it, which would narrow the selection to
    // one of its sections.
    const QSignalBlocker quiet(lineEdit());
    lineEdit()->selectAll();
    return event->accept();
  }
  const QString text = event->text();
  const bool typed = text.size() == 1 && IsTypedDateCharacter(text.at(0)) &&
                     !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
  if (!bTyping && typed && !IsDateSeparator(text.at(0)) && !lineEdit()->text().isEmpty()) {
    // A digit or a letter of a month's name over the whole text begins a
    // whole date; over a date part (selected by a click, or with the cursor
    // in it) it begins that part, or a whole date when a separator follows.
    if (lineEdit()->selectedText() == lineEdit()->text() && (displayedSections() & DateSections_Mask))
      beginTyping(true);
    else if (currentSection() & DateSections_Mask)
      beginTyping(false);
  }
  if (!bTyping) {
    // The spin box moves on to the next part once a part of the time is
    // full ("09" of the hour) and again at a separator: the separator typed
    // right after such a move belongs to it, else a time typed into a
    // selected part loses a part.
    if (typed && IsDateSeparator(text.at(0)) && bMovedOnByDigit) {
      bMovedOnByDigit = false;
      return event->accept();
    }
    const int partBefore = currentSectionIndex();
    QDateTimeEdit::keyPressEvent(event);
    bMovedOnByDigit = typed && text.at(0).isDigit() && currentSectionIndex() != partBefore;
    return;
  }
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!endTyping()) return event->accept();
      return QDateTimeEdit::keyPressEvent(event);
    case Qt::Key_Escape:
      cancelTyping();
      return event->accept();
    case Qt::Key_Backspace:
      typeBackspace();
      return event->accept();
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      focusNextPrevChild(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
      return event->accept();
    default:
      if (typed) typeCharacter(text.at(0));
      return event->accept();
  }
}

bool LCocoaDateTimeImpl::focusNextPrevChild(bool next) {
  // The typed date is taken first; a text that is no date keeps the focus
  // here with the tip, for the user to mend.
  if (bTyping && !endTyping()) return true;
  return QWidget::focusNextPrevChild(next);
}

void LCocoaDateTimeImpl::focusInEvent(QFocusEvent* event) {
  bMovedOnByDigit = false;
  QDateTimeEdit::focusInEvent(event);
  // Reached by the keyboard, the picker selects its whole date as a text
  // field does, so that a date typed next replaces all of it. The spin box
  // selects its first part only and takes a typed date's numbers and
  // separators part by part, skipping a part after each full one
  // ("01/01/2005" typed after Tab became "01/12/0000").
  const Qt::FocusReason reason = event->reason();
  if (!bTyping && (displayedSections() & DateSections_Mask) &&
      (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason)) {
    const QSignalBlocker quiet(lineEdit());
    lineEdit()->selectAll();
  }
}

void LCocoaDateTimeImpl::focusOutEvent(QFocusEvent* event) {
  // Leaving the picker ends the typing; a text that is no date stays with
  // the tip, for the user to mend (the window's OK refuses it). A popup
  // taking the focus ends nothing.
  if (bTyping && event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason &&
      !endTyping()) {
    // The spin box's own handling would put the shown date back over the
    // text: only the text field and the widget hear of the focus leaving.
    QCoreApplication::sendEvent(lineEdit(), event);
    QWidget::focusOutEvent(event);
    return;
  }
  QDateTimeEdit::focusOutEvent(event);
}

void LCocoaDateTimeImpl::mousePressEvent(QMouseEvent* event) {
  if (!isEnabled()) return;
  bMovedOnByDigit = false;
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
  QDateTimeEdit::mousePressEvent(event);
}

bool LCocoaDateTimeImpl::eventFilter(QObject* watched, QEvent* event) {
  // A click into the date selects the part it is on (unless the mouse
  // selected a text itself): digits typed next replace that part. With a
  // bare cursor in a full part the spin box refuses them ("07" typed into
  // the day of 17/12/2026 left 17).
  if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease && !bTyping &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !lineEdit()->hasSelectedText() &&
      currentSection() != NoSection && (displayedSections() & DateSections_Mask)) {
    bMovedOnByDigit = false;
    setSelectedSection(currentSection());
  }
  return QDateTimeEdit::eventFilter(watched, event);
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

void ClearDateTimePickerView(QWidget* view) {
  if (auto* picker = dynamic_cast<LCocoaDateTimeImpl*>(view)) picker->setNoDate();
}

int DateTimePickerViewIdealWidth(QWidget* view) {
  auto* picker = dynamic_cast<LCocoaDateTimeImpl*>(view);
  return picker ? picker->idealWidth() : 0;
}

int64_t GetDateTimePickerViewSeconds(QWidget* view) {
  auto* picker = dynamic_cast<LCocoaDateTimeImpl*>(view);
  if (!picker || !picker->dateValue().isValid()) return 0;
  qint64 ms = picker->dateValue().toMSecsSinceEpoch();
  return ms / 1000;
}
