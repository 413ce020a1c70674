// Formatters of text inputs: numbers, filters and maximum lengths, the
// refusal of typed keys with the balloon's message, and how a maximum length
// is given to an input.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <cmath>
#include <memory>
#include <string>

#include "tests/support/GuiTest.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/cocoa/LCocoaFormatters.h"
#include "toolkit/cocoa/LCocoaTextInputImpl.h"

namespace pwtest {
namespace {

// The balloons shown for refused keys, as "<id>: <text>".
std::vector<std::string>& Balloons() {
  // One list lives for the whole test run, so entries from an earlier test stay in it until
  // something clears it; the RefusedKeys fixture does that before each of its tests.
  static std::vector<std::string> shown;
  return shown;
}
void RecordBalloon(LWindow*, int id, const char* text) { Balloons().push_back(std::to_string(id) + ": " + text); }

// Accepts texts without the letter x.
bool NoX(LWindow*, const char* text) { return std::string(text).find('x') == std::string::npos; }

// Each row goes through both entry points, isPartialStringValid and validate, which have to agree.
// The error text separates the kinds of refusal: a text that is not a whole number carries the
// number message, while a length or filter refusal leaves the error empty.
TEST(Formatters, TableOfProposedTexts) {
  enum Kind { Integer, Decimal, IntegerMax4, MaxLength3, NoFilter, FilterNoX };
  const std::string number = kNumberOnlyMessage;
  struct Row {
    Kind kind;
    const char* text;
    bool valid;
    std::string error;
  } rows[] = {
      {Integer, "", true, ""},
      {Integer, "-", true, ""},
      {Integer, "42", true, ""},
      {Integer, "-7", true, ""},
      {Integer, " 12 ", true, ""},
      {Integer, "+5", true, ""},
      {Integer, "12a", false, number},
      {Integer, "1.5", false, number},
      {Integer, "+", false, number},
      {Integer, "--1", false, number},
      {Decimal, "1.5", true, ""},
      {Decimal, "abc", true, ""},
      {IntegerMax4, "1234", true, ""},
      {IntegerMax4, "12345", false, ""},
      {MaxLength3, "abc", true, ""},
      {MaxLength3, "abcd", false, ""},
      {MaxLength3, "\xC3\xA9t\xC3\xA9", true, ""},  // three UTF-16 units
      {NoFilter, "a", false, ""},
      {FilterNoX, "abc", true, ""},
      {FilterNoX, "axc", false, ""},
  };
  for (const Row& row : rows) {
    // A fresh formatter for each row, because a number formatter remembers the last text it
    // accepted and a row must not depend on the one before.
    std::unique_ptr<LFormatter> formatter;
    switch (row.kind) {
      case Integer:
      case Decimal:
      case IntegerMax4: {
        auto numbers = std::make_unique<LNumberValueFormatter>();
        // In decimal format even "abc" is accepted, so this check stops letters only for whole
        // numbers.
        numbers->setDecimalFormat(row.kind == Decimal);
        if (row.kind == IntegerMax4) numbers->setMaximumTextLength(4);
        formatter = std::move(numbers);
        break;
      }
      case MaxLength3: {
        auto limit = std::make_unique<LTextMaxLengthFormatter>();
        limit->setMaximumTextLength(3);
        formatter = std::move(limit);
        break;
      }
      case NoFilter:
      case FilterNoX: {
        auto filter = std::make_unique<LEditControlFormatter>();
        // Without a filter function the formatter refuses the text "a"; it does not let everything
        // through.
        if (row.kind == FilterNoX) filter->setFilterFunction(NoX);
        formatter = std::move(filter);
        break;
      }
    }
    // The conversion matters for the length rows: the accented sample is five bytes in UTF-8 but
    // three QChars, so it fits a limit of 3.
    QString text = QString::fromUtf8(row.text), error;
    EXPECT_EQ(formatter->isPartialStringValid(text, &error), row.valid) << row.text;
    EXPECT_EQ(error.toStdString(), row.error) << row.text;
    int position = static_cast<int>(text.size());
    // The answer is never Intermediate here: unfinished input such as "" or "-" already counts as
    // Acceptable.
    EXPECT_EQ(formatter->validate(text, position), row.valid ? QValidator::Acceptable : QValidator::Invalid);
    EXPECT_EQ(formatter->lastError().toStdString(), row.error) << row.text;
  }
}

// The same text can pass or fail depending on the two positions. "12a" is refused when the
// position moves from 2 to 3, as after typing the letter, but accepted when it stays at 2, as
// after a forward delete. Unlike the other number formatter, this one also refuses a minus sign:
// "-1" moving from 1 to 2 fails.
TEST(Formatters, ComboNumbersAcceptAForwardDelete) {
  const QString message = QString::fromUtf8(kNumberOnlyMessage);
  struct Row {
    const char* text;
    int proposed, original;
    bool valid;
  } rows[] = {{"123", 3, 2, true}, {"12a", 3, 2, false}, {"12a", 2, 2, true}, {"", 0, 1, true}, {"-1", 2, 1, false}};
  for (const Row& row : rows) {
    QString text = QString::fromUtf8(row.text), error;
    EXPECT_EQ(LCocoaComboBoxNumberFormatter::isPartialStringValid(&text, &row.proposed, row.original, &error),
              row.valid)
        << row.text;
    // Qt compares a null and an empty QString as equal, so this holds whether an accepted text
    // leaves the error untouched or sets it to "".
    EXPECT_EQ(error, row.valid ? QString() : message);
  }
  QString error;
  // A null text counts as valid, and the null position beside it is not a problem either.
  EXPECT_TRUE(LCocoaComboBoxNumberFormatter::isPartialStringValid(nullptr, nullptr, 0, &error));
}

TEST(Formatters, NumbersKeepWhatTheUserTyped) {
  LNumberValueFormatter numbers;
  QString error;
  EXPECT_EQ(numbers.editingStringForObjectValue(QVariant()), QString());
  EXPECT_EQ(numbers.editingStringForObjectValue(QVariant(7)), QString("7"));
  ASSERT_TRUE(numbers.isPartialStringValid(QString("007"), &error));
  // The accepted partial text wins over the plain form of the value, so leading zeros survive
  // until clearPartialString is called.
  EXPECT_EQ(numbers.editingStringForObjectValue(QVariant(7)), QString("007"));
  numbers.clearPartialString();
  EXPECT_EQ(numbers.editingStringForObjectValue(QVariant(7)), QString("7"));
  QVariant value;
  EXPECT_TRUE(numbers.getObjectValue(&value, QString("-12"), &error));
  EXPECT_EQ(value.toLongLong(), -12);
  EXPECT_FALSE(numbers.getObjectValue(&value, QString("x"), &error));
  LTextMaxLengthFormatter limit;
  EXPECT_EQ(limit.stringForObjectValue(QVariant()), QString(""));
  EXPECT_EQ(limit.stringForObjectValue(QVariant(QString("abc"))), QString("abc"));
}

// The balloon shower is a static setting shared by all inputs. It is swapped for the recorder
// before each test and reset to null afterwards, so that tests outside this fixture get the
// default balloon again.
class RefusedKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    Balloons().clear();
    LCocoaTextInputBase::setRefusalTipShower(RecordBalloon);
  }
  void TearDown() override { LCocoaTextInputBase::setRefusalTipShower(nullptr); }
};

TEST_F(RefusedKeys, NumbersOnlyInputShowsItsMessageAfterTheKey) {
  auto w = MakeShownWindow();
  LInputFlags flags;
  flags.bFlags[4] = true;  // digits only
  auto* input = dynamic_cast<LCocoaTextInputImpl*>(w->AddTextInput(1204, &flags, 10, 10, 120));
  ASSERT_NE(input, nullptr);
  input->setFocus();
  // The keys arrive one at a time: "1" and "2" are accepted, then "12a" is refused as a whole and
  // the field stays at "12".
  QTest::keyClicks(input, "12a");
  EXPECT_EQ(input->text().toStdString(), "12");
  // Shown after the key, not inside the check of the edit.
  EXPECT_TRUE(Balloons().empty());
  ProcessEvents();
  EXPECT_EQ(Balloons(), std::vector<std::string>{"1204: You can only type a number here."});
  // Two accepted keys sent two changes; the refused one none.
  EXPECT_EQ(w->Commands(), (std::vector<std::string>{"1204", "1204"}));
}

// Deliberately not a RefusedKeys test: with no recorder installed, the refusal goes to the
// window's own bubbleTip.
TEST(RefusedKeyBalloon, ByDefaultTheWindowsBalloonPointsAtTheInput) {
  auto w = MakeShownWindow();
  LInputFlags flags;
  flags.bFlags[4] = true;  // digits only
  auto* input = dynamic_cast<LCocoaTextInputImpl*>(w->AddTextInput(1205, &flags, 10, 10, 120));
  ASSERT_NE(input, nullptr);
  input->setFocus();
  QTest::keyClicks(input, "x");
  ProcessEvents();
  EXPECT_EQ(w->bubbleTip.hTarget, input);
  ASSERT_NE(w->bubbleTip.hTipWindow, nullptr);
  SaveScreenshot(w.get(), "refused-key-balloon");
}

TEST_F(RefusedKeys, LengthAndFilterRefuseSilently) {
  auto w = MakeShownWindow();
  LInputFlags flags;
  flags.bFlags[4] = true;
  auto* number = dynamic_cast<LCocoaTextInputImpl*>(w->AddTextInput(1, &flags, 10, 10, 120));
  number->setMaximumTextLength(4);
  TypeText(number, "12345");
  EXPECT_EQ(number->text().toStdString(), "1234");
  auto* filtered = dynamic_cast<LCocoaTextInputImpl*>(w->AddTextInput(2, nullptr, 10, 40, 120));
  w->SetEditFilter(2, NoX);
  // Each key is checked against the text it would produce, so only the "x" is dropped and the
  // letters after it still go in.
  TypeText(filtered, "taxes");
  EXPECT_EQ(filtered->text().toStdString(), "taes");
  ProcessEvents();
  EXPECT_TRUE(Balloons().empty());
  // A numbers-only input keeps its check.
  w->SetEditFilter(1, NoX);
  EXPECT_NE(dynamic_cast<LNumberValueFormatter*>(number->formatter()), nullptr);
  // The program may set any text.
  w->SetControlText(1, "abcdef");
  // This text breaks both the digits rule and the limit of 4, which shows that the formatter
  // judges typing and not text set by the program.
  EXPECT_EQ(number->text().toStdString(), "abcdef");
}

// What a maximum length does depends on the formatter already there: a plain input gains a length
// formatter, a number input keeps its own and stores the limit in it, and a password input drops a
// number formatter when given 0.
TEST(Formatters, MaximumLengthOfInputs) {
  auto w = MakeShownWindow();
  LInputFlags flags;
  auto* plain = dynamic_cast<LCocoaTextInputImpl*>(w->CreateTextInput(1, &flags));
  plain->setMaximumTextLength(0);
  EXPECT_EQ(plain->formatter(), nullptr);
  plain->setMaximumTextLength(10);
  auto* limit = dynamic_cast<LTextMaxLengthFormatter*>(plain->formatter());
  ASSERT_NE(limit, nullptr);
  EXPECT_EQ(limit->maximumTextLength(), 10u);
  plain->setMaximumTextLength(0);
  // Read through the pointer taken earlier, so a limit of 0 must keep the existing formatter
  // object alive and not replace it.
  EXPECT_EQ(limit->maximumTextLength(), 0u);

  auto* decimal = dynamic_cast<LCocoaTextInputImpl*>(w->CreateTextInput(2, &flags));
  decimal->setFormatDecimal(true);
  decimal->setMaximumTextLength(10);
  auto* numbers = dynamic_cast<LNumberValueFormatter*>(decimal->formatter());
  ASSERT_NE(numbers, nullptr);
  EXPECT_TRUE(numbers->isDecimalFormat());
  EXPECT_EQ(numbers->maximumTextLength(), 10u);
  // Digits only keeps the limit.
  decimal->setNumberOnly();
  // Fetched again because setNumberOnly may install another formatter, which would leave the
  // earlier pointer dangling.
  numbers = dynamic_cast<LNumberValueFormatter*>(decimal->formatter());
  EXPECT_FALSE(numbers->isDecimalFormat());
  EXPECT_EQ(numbers->maximumTextLength(), 10u);

  // With this flag set, CreateTextInput has to return the password class, or the cast below gives
  // null.
  flags.bFlags[1] = true;
  auto* password = dynamic_cast<LCocoaTextInputPasswdImpl*>(w->CreateTextInput(3, &flags));
  password->setFormatter(std::make_unique<LNumberValueFormatter>());
  password->setMaximumTextLength(0);
  EXPECT_EQ(password->formatter(), nullptr);
  password->setMaximumTextLength(8);
  ASSERT_NE(dynamic_cast<LTextMaxLengthFormatter*>(password->formatter()), nullptr);
  TypeText(password, "123456789");
  char text[kShortTextSize];
  w->GetItemText(3, text);
  EXPECT_STREQ(text, "12345678");
}

TEST(TextInputCell, TitleRectIsInsetAndCentred) {
  QFont font = QApplication::font();
  LCocoaTextInputImplCell cell(font);
  int line = QFontMetrics(font).height() + 1;
  // Neighbouring odd and even heights make the rounding matter. With a line of 17, a height of 30
  // leaves 13, half of which is 6.5 and rounds to 7, so the title starts at y 27.
  for (int height : {21, 30, 41}) {
    QRect title = cell.titleRectForBounds(QRect(10, 20, 200, height));
    EXPECT_EQ(title.x(), 15);
    // Five pixels are taken off each side: x goes from 10 to 15 and the width from 200 to 190.
    EXPECT_EQ(title.width(), 190);
    EXPECT_EQ(title.height(), line);
    EXPECT_EQ(title.y(), 20 + static_cast<int>(std::lround((height - line) / 2.0))) << height;
  }
  QImage image(100, 30, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  cell.drawInteriorWithFrame(&painter, QRect(0, 0, 100, 30), QStringLiteral("W"), Qt::yellow, Qt::black);
  painter.end();
  // The image started white, so yellow near the corner and left of the text inset shows that the
  // background fills the whole frame and not just the title rectangle.
  EXPECT_EQ(QColor(image.pixel(98, 1)), QColor(Qt::yellow));
  EXPECT_EQ(QColor(image.pixel(2, 15)), QColor(Qt::yellow));  // left of the inset text
}

}  // namespace
}  // namespace pwtest
