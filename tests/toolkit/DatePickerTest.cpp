// Date and time pickers: values in local time, the date-changed command for
// changes by the user only, the fields each style shows, Ctrl+A and a whole
// date typed over the selected date, a whole date or a part typed after a
// click on each part in several date formats, and Tab after a typed date.
#include <gtest/gtest.h>

#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <ctime>
#include <utility>
#include <vector>

#include "foundation/LDisplayDatePattern.h"
#include "foundation/LLocaleFormat.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ScopedEnv.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/cocoa/LCocoaDateTimeImpl.h"

namespace pwtest {
namespace {

// 2024-03-15 10:20:30 local time.
time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

// A picker (id 40) of the window that sends the command 4200 on changes by
// the user.
LCocoaDateTimeImpl* AddPickerWithCommand(LWindow* w) {
  LDateTimeStyle style;
  auto* picker = dynamic_cast<LCocoaDateTimeImpl*>(w->AddDateTimePicker(40, 10, 10, 160, &style));
  w->SetDateTimeChangedCommand(40, 4200);
  return picker;
}

TEST(DatePicker, SilentOnProgramSetsAndSendsUserChanges) {
  auto w = MakeShownWindow();
  LCocoaDateTimeImpl* picker = AddPickerWithCommand(w.get());
  ASSERT_NE(picker, nullptr);
  time_t when = LocalTime(2024, 3, 15, 0, 0, 0);
  w->SetDateTime(40, &when);
  w->SetDateTime(40, &when);
  w->SetDatePickerDateOnly(40);
  EXPECT_TRUE(w->Commands().empty());
  EXPECT_EQ(w->GetDateTime(40), when);
  EXPECT_EQ(picker->date(), QDate(2024, 3, 15));

  // The user steps the day: the command arrives, and the value is there.
  picker->setFocus();
  picker->setCurrentSection(QDateTimeEdit::DaySection);
  PressKey(picker, Qt::Key_Up);
  ASSERT_FALSE(w->Commands().empty());
  EXPECT_EQ(w->Commands().back(), "4200");
  EXPECT_EQ(w->GetDateTime(40), LocalTime(2024, 3, 16, 0, 0, 0));

  // A disabled picker takes no keys.
  w->log.clear();
  picker->setEnabled(false);
  PressKey(picker, Qt::Key_Up);
  EXPECT_TRUE(w->Commands().empty());
  EXPECT_EQ(picker->date(), QDate(2024, 3, 16));
}

// A picker cleared by the program shows no date and answers 0, silently;
// the arrow key begins at today, as a change by the user; a date set
// afterwards shows again.
TEST(DatePicker, ClearedShowsNoDateUntilOneIsChosen) {
  auto w = MakeShownWindow();
  LCocoaDateTimeImpl* picker = AddPickerWithCommand(w.get());
  ASSERT_NE(picker, nullptr);
  w->SetDatePickerDateOnly(40);
  w->ClearDateTime(40);
  EXPECT_TRUE(w->Commands().empty());
  EXPECT_EQ(w->GetDateTime(40), 0);
  EXPECT_EQ(picker->text().trimmed().toStdString(), "");
  picker->setFocus();
  PressKey(picker, Qt::Key_Up);
  ASSERT_FALSE(w->Commands().empty());
  EXPECT_EQ(w->Commands().back(), "4200");
  EXPECT_EQ(picker->date(), QDate::currentDate());
  w->ClearDateTime(40);
  const time_t when = LocalTime(2024, 3, 15, 0, 0, 0);
  w->SetDateTime(40, &when);
  EXPECT_EQ(w->GetDateTime(40), when);
  EXPECT_FALSE(picker->text().trimmed().isEmpty());
}

TEST(DatePicker, WithoutCommandOnlyUpdates) {
  auto w = MakeShownWindow();
  auto* picker = dynamic_cast<LCocoaDateTimeImpl*>(w->CreateDateTimePicker(41));
  w->MoveControl(41, 10, 10, 200, 30);
  picker->setFocus();
  picker->setCurrentSection(QDateTimeEdit::YearSection);
  PressKey(picker, Qt::Key_Down);
  EXPECT_TRUE(w->Commands().empty());
  EXPECT_EQ(w->Count("update"), 1u);
}

TEST(DatePicker, FieldsOfEachStyle) {
  auto w = MakeShownWindow();
  struct Row {
    int flags;
    unsigned elements;
    bool date, time;
  } rows[] = {{1, 0xE0, true, false}, {8, 0x0E, false, true}, {9, 0xEE, true, true}, {0, 0xE0, true, false}};
  int id = 50;
  for (const Row& row : rows) {
    LDateTimeStyle style{row.flags};
    auto* picker = dynamic_cast<LCocoaDateTimeImpl*>(w->AddDateTimePicker(id, 10, 10, 200, &style));
    EXPECT_EQ(picker->datePickerElements(), row.elements) << row.flags;
    EXPECT_EQ(bool(picker->displayedSections() & QDateTimeEdit::DaySection), row.date) << row.flags;
    EXPECT_EQ(bool(picker->displayedSections() & QDateTimeEdit::SecondSection), row.time) << row.flags;
    ++id;
  }
  // Seconds are kept with a time; whole seconds come back.
  time_t when = LocalTime(2023, 12, 31, 23, 59, 58);
  w->SetDateTime(52, &when);
  EXPECT_EQ(w->GetDateTime(52), when);
  w->SetDateTime(51, &when);  // time only: the date is kept too
  EXPECT_EQ(w->GetDateTime(51), when);
  w->SetDatePickerToday(52);
  EXPECT_EQ(dynamic_cast<LCocoaDateTimeImpl*>(Control(w.get(), 52))->datePickerElements(), 0xE0u);
  EXPECT_LE(std::abs(w->GetDateTime(52) - std::time(nullptr)), 5);
  // A missing picker.
  EXPECT_EQ(w->GetDateTime(99), 0);
  w->SetDateTime(99, &when);
  EXPECT_EQ(w->GetDatePickerWidth(), static_cast<int>(24 * w->fCharWidthPixels + 0.5));
}

TEST(DatePicker, ReturnAndEscapeReachTheWindowsButtons) {
  struct Row {
    int key;
    const char* command;
  } rows[] = {{Qt::Key_Return, "ok"}, {Qt::Key_Escape, "not!"}};
  for (const Row& row : rows) {
    auto w = MakeShownWindow();
    w->AddDateTimePicker(60, 10, 10, 160, nullptr);
    w->AddOkButton(10, 50, 96);
    w->AddCancelButton(120, 50, 96);
    w->log.clear();
    PressKey(Control(w.get(), 60), row.key);
    EXPECT_EQ(w->Commands(), std::vector<std::string>{row.command});
  }
}

// A click into the first or the last part of the date, Ctrl+A and a whole
// date typed (its numbers in the order the picker shows them): Ctrl+A
// selects the whole text, the typed text stands as typed (the spin box does
// not take its first digit for the clicked part and put its date back),
// and Return takes the date as the user's change.
TEST(DatePicker, CtrlASelectsTheWholeDateAndAWholeDateTypedReplacesIt) {
  std::vector<QDateTimeEdit::Section> clicked;
  for (bool atEnd : {false, true}) {
    SCOPED_TRACE(atEnd);
    auto w = MakeShownWindow();
    auto* picker = dynamic_cast<LCocoaDateTimeImpl*>(w->AddDateTimePicker(40, 10, 10, 160, nullptr));
    ASSERT_NE(picker, nullptr);
    w->SetDatePickerDateOnly(40);
    w->SetDateTimeChangedCommand(40, 4200);
    const time_t when = LocalTime(2026, 12, 16, 0, 0, 0);
    w->SetDateTime(40, &when);
    auto* edit = picker->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    const int x = atEnd ? QFontMetrics(edit->font()).horizontalAdvance(edit->text()) : 3;
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(x, edit->height() / 2));
    clicked.push_back(picker->currentSection());
    QTest::keyClick(picker, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit->selectedText(), edit->text());
    // 7 March 2026 in the order of the shown format.
    const QString format = picker->displayFormat();
    std::vector<std::pair<qsizetype, QString>> fields = {{format.indexOf(QLatin1Char('y')), "2026"},
                                                         {format.indexOf(QLatin1Char('M')), "3"},
                                                         {format.indexOf(QLatin1Char('d')), "7"}};
    std::sort(fields.begin(), fields.end());
    const QString typed = fields[0].second + "/" + fields[1].second + "/" + fields[2].second;
    w->log.clear();
    QTest::keyClicks(picker, typed);
    EXPECT_EQ(edit->text(), typed);
    PressKey(picker, Qt::Key_Return);
    EXPECT_EQ(picker->date(), QDate(2026, 3, 7));
    const std::vector<std::string> commands = w->Commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "4200"), commands.end());
  }
  ASSERT_EQ(clicked.size(), 2u);
  EXPECT_NE(clicked[0], clicked[1]);
}

// Reached with Tab or Shift+Tab, the picker selects its whole date, and a
// date typed next replaces all of it: the spin box used to take the typed
// numbers and separators part by part ("01/01/2005" became "01/12/0000").
// A day typed alone is a day of the month shown.
TEST(DatePicker, ReachedByTabATypedDateReplacesTheWholeDate) {
  struct Case {
    Qt::FocusReason reason;
    int year, month, day;  // typed in the order the picker shows; year 0: the day alone
    QDate expected;
  };
  const Case cases[] = {{Qt::TabFocusReason, 2005, 1, 1, QDate(2005, 1, 1)},
                        {Qt::BacktabFocusReason, 2026, 3, 7, QDate(2026, 3, 7)},
                        {Qt::TabFocusReason, 0, 0, 5, QDate(2026, 12, 5)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.toString(Qt::ISODate).toStdString());
    auto w = MakeShownWindow();
    auto* picker = dynamic_cast<LCocoaDateTimeImpl*>(w->AddDateTimePicker(40, 10, 10, 160, nullptr));
    ASSERT_NE(picker, nullptr);
    w->SetDatePickerDateOnly(40);
    const time_t when = LocalTime(2026, 12, 16, 0, 0, 0);
    w->SetDateTime(40, &when);
    auto* edit = picker->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    picker->setFocus(c.reason);
    EXPECT_EQ(edit->selectedText(), edit->text());
    QString typed = QString::number(c.day);
    if (c.year != 0) {
      const QString format = picker->displayFormat();
      std::vector<std::pair<qsizetype, QString>> fields = {
          {format.indexOf(QLatin1Char('y')), QString::number(c.year)},
          {format.indexOf(QLatin1Char('M')), QStringLiteral("%1").arg(c.month, 2, 10, QLatin1Char('0'))},
          {format.indexOf(QLatin1Char('d')), QStringLiteral("%1").arg(c.day, 2, 10, QLatin1Char('0'))}};
      std::sort(fields.begin(), fields.end());
      typed = fields[0].second + "/" + fields[1].second + "/" + fields[2].second;
    }
    QTest::keyClicks(picker, typed);
    PressKey(picker, Qt::Key_Return);
    EXPECT_EQ(picker->date(), c.expected);
  }
}

// The pickers made while it lives show dates in the pattern; the locale's
// pattern comes back afterwards.
struct ScopedDatePattern {
  explicit ScopedDatePattern(const char* pattern) { SetDisplayDatePattern(pattern); }
  ~ScopedDatePattern() { ResetLocaleDatePatternForTesting(); }
  ScopedDatePattern(const ScopedDatePattern&) = delete;
  ScopedDatePattern& operator=(const ScopedDatePattern&) = delete;
};

// A date-only picker (id 40) on a shown window with a text box (id 41)
// after it, showing the date, with the date-changed command 4200.
struct PickerWindow {
  explicit PickerWindow(QDate shown) : w(MakeShownWindow()) {
    picker = dynamic_cast<LCocoaDateTimeImpl*>(w->AddDateTimePicker(40, 10, 10, 160, nullptr));
    w->AddTextInput(41, nullptr, 10, 50, 160);
    w->SetDatePickerDateOnly(40);
    w->SetDateTimeChangedCommand(40, 4200);
    const time_t when = LocalTime(shown.year(), shown.month(), shown.day(), 0, 0, 0);
    w->SetDateTime(40, &when);
    edit = picker ? picker->findChild<QLineEdit*>() : nullptr;
    w->log.clear();
  }
  std::unique_ptr<LogDialog> w;
  LCocoaDateTimeImpl* picker = nullptr;
  QLineEdit* edit = nullptr;
};

// The date typed as a person types it: the numbers of day, month and year in
// the order of the pattern's parts, between the separator.
QString InPatternOrder(const QString& pattern, QDate date, const QString& separator) {
  std::vector<std::pair<qsizetype, QString>> fields = {
      {pattern.indexOf(QLatin1Char('y')), QString::number(date.year())},
      {pattern.indexOf(QLatin1Char('M')), QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'))},
      {pattern.indexOf(QLatin1Char('d')), QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'))}};
  std::sort(fields.begin(), fields.end());
  return fields[0].second + separator + fields[1].second + separator + fields[2].second;
}

// A click on any part, then a whole date typed: the whole date is replaced
// by the typed one, in every date format, shown as typed while it is typed
// (a click on the day of 12/17/2026 and "12/05/2026" showed 12/12/0000 and
// stored December 12; a click on the month of 17/12/2026 and "05/12/2026"
// gave 17/05/2026). Return takes it as the user's change.
TEST(DatePicker, AWholeDateTypedAfterAClickOnAnyPartReplacesTheWholeDate) {
  struct Case {
    const char* pattern;
    const char* separator;  // typed between the numbers
  };
  const Case cases[] = {{"MM/dd/yyyy", "/"}, {"dd/MM/yyyy", "/"}, {"M/d/yyyy", "/"},
                        {"dd.MM.yyyy", "."}, {"yyyy-MM-dd", "-"}, {"d MMM yyyy", "/"}};
  const QDate shown(2026, 12, 17), typed(2026, 12, 5);
  for (const Case& c : cases)
    for (int part = 0; part < 3; ++part) {
      SCOPED_TRACE(std::string(c.pattern) + " part " + std::to_string(part));
      ScopedDatePattern pattern(c.pattern);
      PickerWindow p(shown);
      ASSERT_NE(p.picker, nullptr);
      ASSERT_EQ(p.picker->displayFormat(), QString::fromUtf8(c.pattern));
      EXPECT_TRUE(ClickDatePart(p.picker, p.picker->sectionAt(part)));
      const QString text = InPatternOrder(p.picker->displayFormat(), typed, QString::fromUtf8(c.separator));
      QTest::keyClicks(p.picker, text);
      EXPECT_EQ(p.edit->text().toStdString(), text.toStdString());
      PressKey(p.picker, Qt::Key_Return);
      EXPECT_EQ(p.picker->date().toString(Qt::ISODate).toStdString(), "2026-12-05");
      const std::vector<std::string> commands = p.w->Commands();
      EXPECT_NE(std::find(commands.begin(), commands.end(), "4200"), commands.end());
    }
}

// A part typed alone after a click on it changes that part only, the other
// parts kept, whether Return, Tab or a click elsewhere ends it; a part that
// makes no date is refused with the tip and the picker keeps its date.
TEST(DatePicker, APartTypedAloneChangesThatPart) {
  struct Case {
    const char* pattern;
    QDateTimeEdit::Section section;
    const char* typed;
    QDate expected;  // invalid: refused
  };
  const Case cases[] = {{"MM/dd/yyyy", QDateTimeEdit::DaySection, "5", QDate(2026, 12, 5)},
                        {"MM/dd/yyyy", QDateTimeEdit::MonthSection, "03", QDate(2026, 3, 17)},
                        {"MM/dd/yyyy", QDateTimeEdit::YearSection, "2027", QDate(2027, 12, 17)},
                        {"dd/MM/yyyy", QDateTimeEdit::MonthSection, "5", QDate(2026, 5, 17)},
                        {"dd/MM/yyyy", QDateTimeEdit::DaySection, "28", QDate(2026, 12, 28)},
                        {"dd/MM/yyyy", QDateTimeEdit::YearSection, "25", QDate(2025, 12, 17)},
                        {"yyyy-MM-dd", QDateTimeEdit::DaySection, "1", QDate(2026, 12, 1)},
                        {"MM/dd/yyyy", QDateTimeEdit::DaySection, "45", QDate()},
                        {"dd/MM/yyyy", QDateTimeEdit::MonthSection, "13", QDate()}};
  const QDate shown(2026, 12, 17);
  for (int ending : {Qt::Key_Return, Qt::Key_Tab})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.pattern) + " " + c.typed + (ending == Qt::Key_Tab ? " Tab" : " Return"));
      ScopedDatePattern pattern(c.pattern);
      PickerWindow p(shown);
      ASSERT_NE(p.picker, nullptr);
      ASSERT_TRUE(ClickDatePart(p.picker, c.section));
      QTest::keyClicks(p.picker, QString::fromUtf8(c.typed));
      PressKey(p.picker, ending);
      ProcessEvents();
      if (c.expected.isValid()) {
        EXPECT_EQ(p.picker->date().toString(Qt::ISODate).toStdString(), c.expected.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(p.w->GetDateTime(40), LocalTime(c.expected.year(), c.expected.month(), c.expected.day(), 0, 0, 0));
        EXPECT_EQ(BubbleText(p.w.get()), "");
      } else {
        EXPECT_EQ(p.picker->date().toString(Qt::ISODate).toStdString(), "2026-12-17");
        EXPECT_EQ(BubbleText(p.w.get()), LCocoaDateTimeImpl::kInvalidDateMessage);
        // The text stays for the user to mend.
        EXPECT_TRUE(p.picker->hasFocus());
      }
    }
}

// Tab after a typed date leaves the picker for the next control with the
// date kept, from every part and in both orders; Shift+Tab back and Escape
// then leave the date as it is (Tab used to walk the picker's parts and
// Escape to put the old date back). Tab after a click alone leaves it too:
// its parts are no stops of their own.
TEST(DatePicker, TabAfterATypedDateLeavesThePickerWithTheDate) {
  const char* const patterns[] = {"MM/dd/yyyy", "dd/MM/yyyy"};
  const QDate shown(2026, 12, 17), typed(2026, 12, 5);
  for (const char* name : patterns)
    for (int part = 0; part < 3; ++part)
      for (bool typing : {true, false}) {
        SCOPED_TRACE(std::string(name) + " part " + std::to_string(part) + (typing ? " typed" : " clicked"));
        ScopedDatePattern pattern(name);
        PickerWindow p(shown);
        ASSERT_NE(p.picker, nullptr);
        EXPECT_TRUE(ClickDatePart(p.picker, p.picker->sectionAt(part)));
        if (typing) QTest::keyClicks(p.picker, InPatternOrder(p.picker->displayFormat(), typed, "/"));
        const std::string expected = typing ? "2026-12-05" : "2026-12-17";
        QWidget* next = Control(p.w.get(), 41);
        PressKey(p.picker, Qt::Key_Tab);
        EXPECT_TRUE(next->hasFocus());
        EXPECT_EQ(p.picker->date().toString(Qt::ISODate).toStdString(), expected);
        QTest::keyClicks(next, "Cafe");
        PressKey(next, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_TRUE(p.picker->hasFocus());
        p.w->allowCancel = false;
        PressKey(p.picker, Qt::Key_Escape);
        EXPECT_EQ(p.picker->date().toString(Qt::ISODate).toStdString(), expected);
        char text[kShortTextSize];
        p.w->GetControlText(41, text, sizeof text);
        EXPECT_STREQ(text, "Cafe");
      }
}

// A month typed as its name, in full or abbreviated and in any case, over
// the whole date (Ctrl+A) or over the month part alone, in the formats that
// show names and in a numeric one, in English (the "C" locale's names) and
// in German (the time locale's names, as the lists write them): the picker
// takes the date (the letters were dropped, "24 December 2026" left
// "24  2026" and was refused, and "Jan" over the month went back to
// December at Tab). A word that names no month is refused with the tip and
// the focus stays; Escape then puts the date back and hides the tip.
TEST(DatePicker, AMonthTypedByItsNameIsTaken) {
  struct Case {
    const char* locale;  // LC_ALL; null: the "C" locale
    const char* pattern;
    QDateTimeEdit::Section part;  // the part clicked and typed into; NoSection: the whole date
    const char* typed;
    int ending;      // Return or Tab
    QDate expected;  // invalid: refused
  };
  constexpr auto kWhole = QDateTimeEdit::NoSection, kMonth = QDateTimeEdit::MonthSection;
  const Case cases[] = {
      {nullptr, "d MMMM yyyy", kWhole, "24 December 2026", Qt::Key_Return, QDate(2026, 12, 24)},
      {nullptr, "d MMMM yyyy", kWhole, "3 january 2027", Qt::Key_Tab, QDate(2027, 1, 3)},
      {nullptr, "d MMMM yyyy", kWhole, "24 12 2026", Qt::Key_Tab, QDate(2026, 12, 24)},
      {nullptr, "d MMM yyyy", kWhole, "24 DEC 2026", Qt::Key_Tab, QDate(2026, 12, 24)},
      {nullptr, "d MMM yyyy", kWhole, "5 Mar.", Qt::Key_Return, QDate(2026, 3, 5)},
      {nullptr, "MMMM d yyyy", kWhole, "July 4 2025", Qt::Key_Tab, QDate(2025, 7, 4)},
      {nullptr, "dd/MM/yyyy", kWhole, "4 Jul 2026", Qt::Key_Return, QDate(2026, 7, 4)},
      {nullptr, "d MMMM yyyy", kMonth, "Jan", Qt::Key_Tab, QDate(2026, 1, 17)},
      {nullptr, "d MMM yyyy", kMonth, "FEBRUARY", Qt::Key_Return, QDate(2026, 2, 17)},
      {nullptr, "d MMM yyyy", kMonth, "3", Qt::Key_Tab, QDate(2026, 3, 17)},
      {"de_DE.UTF-8", "d MMMM yyyy", kWhole, "24 Dezember 2026", Qt::Key_Tab, QDate(2026, 12, 24)},
      {"de_DE.UTF-8", "d MMM yyyy", kWhole, "5 okt 2026", Qt::Key_Return, QDate(2026, 10, 5)},
      {"de_DE.UTF-8", "d MMMM yyyy", kMonth, "MÄRZ", Qt::Key_Tab, QDate(2026, 3, 17)},
      {nullptr, "d MMMM yyyy", kWhole, "24 Foo 2026", Qt::Key_Tab, QDate()},
      {nullptr, "d MMMM yyyy", kWhole, "24 December May 2026", Qt::Key_Return, QDate()},
      {nullptr, "d MMMM yyyy", kMonth, "Jam", Qt::Key_Tab, QDate()},
  };
  const QDate shown(2026, 12, 17);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale ? c.locale : "C") + " " + c.pattern + " " + c.typed);
    ScopedEnv env;
    env.Locale(c.locale);
    ScopedDatePattern pattern(c.pattern);
    PickerWindow p(shown);
    ASSERT_NE(p.picker, nullptr);
    const QString before = p.edit->text();
    if (c.part == kWhole) {
      p.picker->setFocus(Qt::MouseFocusReason);
      QTest::keyClick(p.picker, Qt::Key_A, Qt::ControlModifier);
    } else {
      ASSERT_TRUE(ClickDatePart(p.picker, c.part));
    }
    QTest::keyClicks(p.picker, QString::fromUtf8(c.typed));
    PressKey(p.picker, c.ending);
    ProcessEvents();
    if (c.expected.isValid()) {
      EXPECT_EQ(p.picker->date().toString(Qt::ISODate).toStdString(), c.expected.toString(Qt::ISODate).toStdString());
      EXPECT_EQ(p.w->GetDateTime(40), LocalTime(c.expected.year(), c.expected.month(), c.expected.day(), 0, 0, 0));
      EXPECT_EQ(BubbleText(p.w.get()), "");
      continue;
    }
    // Refused: the text stays with the tip for the user to mend, the date
    // unchanged; Escape puts the date back and the tip goes.
    EXPECT_EQ(p.picker->date().toString(Qt::ISODate).toStdString(), "2026-12-17");
    EXPECT_EQ(BubbleText(p.w.get()), LCocoaDateTimeImpl::kInvalidDateMessage);
    EXPECT_TRUE(p.picker->hasFocus());
    EXPECT_TRUE(p.picker->isTyping());
    p.w->allowCancel = false;
    PressKey(p.picker, Qt::Key_Escape);
    ProcessEvents();
    EXPECT_EQ(BubbleText(p.w.get()), "");
    EXPECT_FALSE(p.picker->isTyping());
    EXPECT_EQ(p.edit->text(), before);
    EXPECT_EQ(p.picker->date().toString(Qt::ISODate).toStdString(), "2026-12-17");
  }
}

}  // namespace
}  // namespace pwtest
