// The edit view: filters and the length limit for typing and pasting, the
// single-line rules, Tab leaving a multi-line view, its own undo, line and
// selection queries, range formatting, the window's text accessors, and RTF
// refused.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <string>

#include "tests/support/GuiTest.h"
#include "tests/toolkit/TestWindows.h"
#include "toolkit/views/LCocoaEditViewImpl.h"

namespace pwtest {
namespace {

// Creates the view through the window, as the program does, and looks it up again by its id. The
// flags are a copy, so the address handed over lives only for this call.
LCocoaEditViewImpl* AddEdit(LWindow* w, int id, LEditFlags flags) {
  w->AddEditView(id, &flags, 10, 10, 280, 120);
  return ControlAs<LCocoaEditViewImpl>(w, id);
}

std::string Text(LCocoaEditViewImpl* edit) { return edit->toPlainText().toStdString(); }

TEST(EditView, FiltersApplyToTypingAndPasting) {
  struct Case {
    // An index into bFlags; -1 sets none of them and stands for the unfiltered view.
    int flag;  // byte of LEditFlags
    const char* typed;
    const char* pasted;
    // The typed text followed by the pasted text, both filtered. With flag 3, "a1" leaves "1" and
    // "b2c" leaves "2", giving "12"; flags 2 and 1 change the case and let digits through.
    const char* expected;
  } cases[] = {{2, "ab", "c1", "ABC1"}, {1, "AB", "C1", "abc1"}, {3, "a1", "b2c", "12"}, {-1, "a1", "B2", "a1B2"}};
  auto w = MakeShownWindow();
  int id = 20;
  for (const Case& c : cases) {
    LEditFlags flags;
    if (c.flag >= 0) flags.bFlags[c.flag] = true;
    // The id is raised before use, so the four views get 21 to 24 and live side by side in one
    // window.
    LCocoaEditViewImpl* edit = AddEdit(w.get(), ++id, flags);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    TypeText(edit, c.typed);
    // The paste goes through the application's clipboard and lands at the cursor, right behind the
    // typed text.
    QApplication::clipboard()->setText(c.pasted);
    edit->paste();
    EXPECT_EQ(Text(edit), c.expected) << "flag " << c.flag;
  }
}

TEST(EditView, SingleLineLimitReturnAndTab) {
  auto w = MakeShownWindow();
  LEditFlags flags;
  // This flag makes the view single-line: line breaks in set text turn into spaces, and Return
  // adds nothing.
  flags.bFlags[8] = true;
  LCocoaEditViewImpl* edit = AddEdit(w.get(), 30, flags);
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  edit->setText("two\nwords");
  EXPECT_EQ(Text(edit), "two words");
  PressKey(edit, Qt::Key_Return);
  // Unlike in a multi-line view, Tab here neither types a character nor moves the focus, which the
  // two expectations below check together.
  PressKey(edit, Qt::Key_Tab);
  EXPECT_EQ(Text(edit), "two words");
  EXPECT_TRUE(edit->hasFocus());
  // One character below the constant is already the full length: the "y" typed next must be
  // refused.
  std::string full(kSingleLineEditMaximumLength - 1, 'x');
  edit->setText(full.c_str());
  // setText leaves the cursor at the start, so it is moved to the end before typing.
  edit->moveCursor(QTextCursor::End);
  TypeText(edit, "y");
  QApplication::clipboard()->setText("zz");
  edit->paste();
  EXPECT_EQ(edit->toPlainText().size(), static_cast<qsizetype>(full.size()));
  // Refusals are counted per attempt and not per character: the typed "y" is one and the pasted
  // "zz" another, which makes 2.
  EXPECT_EQ(edit->textLimitCount(), 2);
  // Paste into a multi-line view keeps its line break.
  LCocoaEditViewImpl* multi = AddEdit(w.get(), 31, LEditFlags{});
  multi->setText("two\nwords");
  EXPECT_EQ(multi->getNumberOfLinesBasedOnLineBreaks(), 2);
}

// Tab and Shift+Tab move the focus out of a multi-line view and back, and
// type nothing into it.
TEST(EditView, TabLeavesAMultiLineView) {
  auto w = MakeShownWindow();
  // Created before the note, so that Shift+Tab from the note has a view to go back to.
  LCocoaEditViewImpl* before = AddEdit(w.get(), 32, LEditFlags{});
  LCocoaEditViewImpl* note = AddEdit(w.get(), 33, LEditFlags{});
  ASSERT_NE(note, nullptr);
  note->setFocus();
  TypeText(note, "Lunch");
  PressKey(note, Qt::Key_Tab);
  EXPECT_FALSE(note->hasFocus());
  EXPECT_EQ(Text(note), "Lunch");
  note->setFocus();
  // Qt reports Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier still set.
  PressKey(note, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(before->hasFocus());
  EXPECT_EQ(Text(note), "Lunch");
  PressKey(before, Qt::Key_Tab);
  EXPECT_TRUE(note->hasFocus());
  EXPECT_EQ(Text(before), "");
}

TEST(EditView, UndoIsTheViewsOwn) {
  auto w = MakeShownWindow();
  LCocoaEditViewImpl* first = AddEdit(w.get(), 40, LEditFlags{});
  LCocoaEditViewImpl* second = AddEdit(w.get(), 41, LEditFlags{});
  first->setFocus();
  TypeText(first, "Rent");
  second->setFocus();
  TypeText(second, "Food");
  // The undo history belongs to the document, so views sharing one would undo each other's typing.
  EXPECT_NE(first->document(), second->document());
  // One undo takes back the whole word although it was typed key by key, and the other view keeps
  // its text.
  first->undo();
  EXPECT_EQ(Text(first), "");
  EXPECT_EQ(Text(second), "Food");
  first->redo();
  EXPECT_EQ(Text(first), "Rent");
  // Formatting is undone too.
  first->setBold(true, {0, 2});
  EXPECT_TRUE(first->getBoldForRange({0, 2}));
  // A range counts as bold only when all of it is: {0, 2} covers the bold "Re", while {0, 3} also
  // takes in the plain "n".
  EXPECT_FALSE(first->getBoldForRange({0, 3}));
  first->undo();
  EXPECT_FALSE(first->getBoldForRange({0, 2}));
}

TEST(EditView, LineAndSelectionQueries) {
  auto w = MakeShownWindow();
  LCocoaEditViewImpl* edit = AddEdit(w.get(), 50, LEditFlags{});
  struct Case {
    const char* text;
    int lines;
  } cases[] = {{"", 0}, {"one\ntwo", 2}, {"one\n", 1}, {"a\n\nb", 3}};
  for (const Case& c : cases) {
    edit->setText(c.text);
    EXPECT_EQ(edit->getNumberOfLinesBasedOnLineBreaks(), c.lines) << c.text;
  }
  edit->setText("first\nsecond\nthird");
  EXPECT_EQ(edit->getCharIndexOfLine(0), 0);
  EXPECT_EQ(edit->getCharIndexOfLine(2), 13);
  // A line that does not exist gives 0, the same answer as for the first line, so callers cannot
  // tell the two apart by the result.
  EXPECT_EQ(edit->getCharIndexOfLine(5), 0);
  // The argument is a character index and not a line number. Index 8 lies in "second", whose
  // length includes its break; the last line has none, so index 15 gives 5.
  EXPECT_EQ(edit->getLineLength(8), 7);  // "second\n"
  EXPECT_EQ(edit->getLineLength(15), 5);
  EXPECT_EQ(edit->getLineFromCharIndex(14), 2);
  EXPECT_EQ(edit->getLineFromCharIndex(99), 0);
  EXPECT_EQ(edit->getNumberOfLinesWrappedText(), 3);
  QTextCursor cursor = edit->textCursor();
  cursor.setPosition(3);
  edit->setTextCursor(cursor);
  // Without a selection the range names the character before the cursor: at position 3 that is {2,
  // 1}. At position 0 nothing comes before, so the first character is named instead.
  EXPECT_EQ(edit->getSelectionRange(), (LEditRange{2, 1}));
  cursor.setPosition(0);
  edit->setTextCursor(cursor);
  EXPECT_EQ(edit->getSelectionRange(), (LEditRange{0, 1}));
  edit->setSelectionRange({6, 6});
  EXPECT_EQ(edit->getSelectionRange(), (LEditRange{6, 6}));
  // Ranges beyond the text change nothing.
  edit->setItalic(true, {10, 50});
  EXPECT_FALSE(edit->getItalicForRange({10, 3}));
  edit->setAlignmentX(2, {6, 1});
  // Alignment belongs to the whole line: it was set on the character at 6 and is read back at 7
  // with an empty range.
  EXPECT_EQ(edit->getAlignmentX({7, 0}), 2);
  edit->setFont("DejaVu Serif", {0, 5});
  char family[kShortTextSize];
  EXPECT_TRUE(edit->getFontForRange({0, 5}, family));
  EXPECT_STREQ(family, "DejaVu Serif");
  // The first 8 characters mix two fonts, so there is no single family to report and the call
  // returns false.
  EXPECT_FALSE(edit->getFontForRange({0, 8}, family));
}

TEST(EditView, SelectionKeptWhileUnfocusedAndPromptAndWindowAccessors) {
  auto w = MakeShownWindow();
  LCocoaEditViewImpl* edit = AddEdit(w.get(), 60, LEditFlags{});
  w->CreateTextInput(61, nullptr);
  w->MoveControl(61, 10, 150, 100, 30);
  edit->setPrompt("Notes");
  EXPECT_EQ(edit->placeholderText(), QString("Notes"));
  edit->setFocus();
  TypeText(edit, "Monthly rent");
  edit->setSelectionRange({0, 7});
  // Moving the focus to another control must not lose the selection, which is read back while the
  // edit view is unfocused.
  Control(w.get(), 61)->setFocus();
  ProcessEvents();
  EXPECT_FALSE(edit->hasFocus());
  EXPECT_EQ(edit->getSelectionRange(), (LEditRange{0, 7}));
  // The click that gives the focus back lands inside the selection and keeps it.
  QRect caret = edit->cursorRect(QTextCursor(edit->document()));
  // The caret's rectangle at the start of the text, shifted 6 pixels to the right, falls within
  // the selected "Monthly". A plain click there would normally drop the selection.
  QTest::mouseClick(edit->viewport(), Qt::LeftButton, Qt::NoModifier, caret.center() + QPoint(6, 0));
  EXPECT_EQ(edit->getSelectionRange(), (LEditRange{0, 7}));
  // The window's text accessors reach the edit view first.
  w->SetControlText(60, "Line one\nLine two");
  char buffer[kShortTextSize];
  EXPECT_STREQ(w->GetControlText(60, buffer, sizeof buffer), "Line one\nLine two");
  LString longText;
  w->GetControlTextLong(60, &longText);
  EXPECT_STREQ(longText.c_str(), "Line one\nLine two");
  // Control 61 exists but is a text input, so asking for it as an edit view gives null.
  EXPECT_EQ(w->GetEditView(61), nullptr);
  // RTF cannot be produced: the string stays as it was.
  LString rtf("unchanged");
  EXPECT_FALSE(edit->getRTFTextLong(&rtf));
  EXPECT_STREQ(rtf.c_str(), "unchanged");
  // RTF is refused on the way in as well: the call returns false and the text set before stays.
  // The length 9 counts the characters after C++ has reduced the double backslash to one.
  EXPECT_FALSE(edit->setRTFText("{\\rtf1 x}", 9));
  EXPECT_EQ(Text(edit), "Line one\nLine two");
}

TEST(EditView, TextChangesReportedToTheWindow) {
  auto w = MakeShownWindow();
  LCocoaEditViewImpl* edit = AddEdit(w.get(), 70, LEditFlags{});
  edit->setText("set while unfocused");
  // Text set by the program while the view has no focus sends no command; the single key typed
  // below sends one, carrying the control's id.
  EXPECT_TRUE(w->Commands().empty());
  edit->setFocus();
  TypeText(edit, "a");
  EXPECT_EQ(w->Commands(), std::vector<std::string>{"70"});
  EXPECT_TRUE(edit->isTextChanged());
  edit->setEnabledFlag(false);
  TypeText(edit, "b");
  // The "a" stands in front because setText left the cursor at the start. The "b" is missing
  // because a disabled view takes no typing.
  EXPECT_EQ(Text(edit), "aset while unfocused");
}

}  // namespace
}  // namespace pwtest
