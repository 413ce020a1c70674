// The edit view over QTextEdit (see LCocoaEditViewImpl.h) and the functions
// through which the portable toolkit creates and reads it.
#include "toolkit/views/LCocoaEditViewImpl.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextLayout>
#include <cstdlib>

#include "foundation/LFile.h"
#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaNotificationCenter.h"
#include "toolkit/cocoa/LCocoaString.h"
#include "toolkit/cocoa/LCocoaViewCommands.h"

namespace {

// Characters the text holds: QTextEdit keeps paragraph breaks as U+2029.
QString PlainText(const QTextEdit* view) { return view->toPlainText(); }

// The text after the filters of the view's flags.
QString Filtered(const QString& text, bool upper, bool lower, bool digits) {
  // The first flag set wins: with upper and digits both set, "a1" becomes "A1" and the letter
  // stays.
  if (upper) return text.toUpper();
  if (lower) return text.toLower();
  if (!digits) return text;
  QString kept;
  for (QChar c : text)
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) kept += c;
  return kept;
}

}  // namespace

// Turns the flags and the alignment number into settings of the QTextEdit. bIsSingleline has to be
// read before the length limit, the scroll bars and the wrap mode, which all depend on it.
LCocoaEditViewImpl::LCocoaEditViewImpl(const QRect& frame, LWindow* window, const LEditFlags& flags)
    : QTextEdit(nullptr), pWindow(window) {
  setGeometry(frame);
  QWidget::setFont(QApplication::font());
  bIsSingleline = flags.bFlags[8];
  uTextMaximumLength = bIsSingleline ? kSingleLineEditMaximumLength : 0xFFFFFFFFu;
  bIsRichText = flags.bFlags[9];
  setAcceptRichText(bIsRichText);
  setVerticalScroll(flags.bFlags[7] && !bIsSingleline);
  setHorizontalScroll(flags.bFlags[6] || bIsSingleline);
  if (bIsSingleline) setLineWrapMode(QTextEdit::NoWrap);
  setFrameShape(flags.bFlags[5] ? QFrame::StyledPanel : QFrame::NoFrame);
  if (flags.nAlignment == 0) setAlignment(Qt::AlignLeft);
  if (flags.nAlignment == 1) setAlignment(Qt::AlignHCenter);
  if (flags.nAlignment == 2) setAlignment(Qt::AlignRight);
  bIsUppercase = flags.bFlags[2];
  bIsLowercase = flags.bFlags[1];
  bIsNumber = flags.bFlags[3];
  setReadOnly(flags.bFlags[4]);
  // The selection stays visible in the selection colours without the focus.
  QPalette p = palette();
  p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
  p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
  setPalette(p);
  setFocusPolicy(Qt::StrongFocus);
  // setText and setTextFromFile raise bSettingText and report once themselves when they are done;
  // every other change, typing included, is reported from here.
  connect(this, &QTextEdit::textChanged, [this] {
    if (!bSettingText) textDidChange();
  });
  // The window may go before the view does; clearing the pointer keeps later commands from using a
  // destroyed window.
  if (window && window->hView)
    LCocoaNotificationCenter::addObserver(this, kLMacWindowDestroyNotification, window->hView,
                                          [this](QObject*) { pWindow = nullptr; });
}

// The observer's callback captures this view, so it must be removed before the view is gone.
LCocoaEditViewImpl::~LCocoaEditViewImpl() { LCocoaNotificationCenter::removeObserver(this); }

// A negative id means that no command is set for the key. With idWhenNone the view's tag takes its
// place, as for text changes; the focus commands do without that and pass the negative id on.
void LCocoaEditViewImpl::sendKeyedCommand(const void* key, bool idWhenNone) {
  int command = LWindowSpecific::getCommandId(this, key);
  if (command < 0 && idWhenNone) command = GetViewTag(this);
  LWindowSpecific::sendCommand(this, command, pWindow);
}

void LCocoaEditViewImpl::textDidChange() {
  // A command handler may set the text again; the nested change returns here instead of sending
  // the command without end.
  if (bHandlingTextChange) return;
  // A plain view without the focus reports nothing, so text set by the program there sends no
  // command and leaves bIsTextChanged as it was. A rich text view reports in either case.
  if (!hasFocus() && !bIsRichText) return;
  bHandlingTextChange = true;
  bIsTextChanged = true;
  sendKeyedCommand(&kTextChangedCommandKey, true);
  bHandlingTextChange = false;
}

// Replaces the whole text, also in a read-only or disabled view. The case and digit filters and
// the length limit belong to insertFiltered and do not apply here; only the line breaks of a
// single-line view are turned into spaces.
void LCocoaEditViewImpl::setText(const char* text) {
  QString value = MakeNSString(text);
  if (bIsSingleline) value.replace(QLatin1Char('\n'), QLatin1Char(' '));
  bSettingText = true;
  setPlainText(value);
  bSettingText = false;
  textDidChange();
}

// RTF is not taken: the caller gets false and the text stays as it was.
bool LCocoaEditViewImpl::setRTFText(const char*, int) { return false; }

bool LCocoaEditViewImpl::setTextFromFile(const char* path) {
  LString contents;
  // A missing path or a failed read returns before anything is changed, so the old text survives.
  if (!path || !ReadWholeFile(path, contents)) return false;
  bSettingText = true;
  // The length is passed along, so a NUL byte in the file does not end the text.
  setPlainText(QString::fromUtf8(contents.c_str(), static_cast<qsizetype>(contents.Length())));
  bSettingText = false;
  textDidChange();
  return true;
}

bool LCocoaEditViewImpl::setRTFTextFromFile(const char*) { return false; }

void LCocoaEditViewImpl::getText(char buffer[kShortTextSize]) { getText(buffer, kShortTextSize); }

void LCocoaEditViewImpl::getText(char* buffer, int size) { CopyNSStringToBuffer(PlainText(this), buffer, size); }

void LCocoaEditViewImpl::getTextLong(LString* text) {
  if (text) AssignNSString(PlainText(this), text);
}

// Returns false and leaves the caller's string untouched.
bool LCocoaEditViewImpl::getRTFTextLong(LString*) { return false; }

void LCocoaEditViewImpl::setInt(int value) { setText(QByteArray::number(value).constData()); }

// Reads the leading number only: "12ab" gives 12, while an empty text or "abc" gives 0.
int LCocoaEditViewImpl::getInt() {
  QByteArray text = PlainText(this).toUtf8();
  return static_cast<int>(std::strtol(text.constData(), nullptr, 10));
}

void LCocoaEditViewImpl::setEnabledFlag(bool flag) {
  if (flag == bEnabled) return;
  // Kept beside Qt's own enabled state because the key, mouse and insert handlers test it
  // themselves.
  bEnabled = flag;
  setEnabled(flag);
  update();
}

void LCocoaEditViewImpl::setPrompt(const char* text) {
  _prompt = MakeNSString(text);
  setPlaceholderText(_prompt);
}

void LCocoaEditViewImpl::setVerticalScroll(bool flag) {
  setVerticalScrollBarPolicy(flag ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void LCocoaEditViewImpl::setHorizontalScroll(bool flag) {
  setHorizontalScrollBarPolicy(flag ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  // Scrolling sideways needs unwrapped lines. Switching the flag off hides the bar but does not
  // bring wrapping back.
  if (flag) setLineWrapMode(QTextEdit::NoWrap);
}

void LCocoaEditViewImpl::setLeftMargin(int left, int rightMargin) { setViewportMargins(left, 0, rightMargin, 0); }

// The edit as the user makes it: refused while disabled or when the text
// would reach the maximum length; otherwise the filters apply.
bool LCocoaEditViewImpl::insertFiltered(const QString& text) {
  if (!bEnabled || isReadOnly()) return false;
  QString replacement = text;
  if (bIsSingleline) {
    // The pair is replaced first, so "a\r\nb" becomes "a b" with one space; the single
    // replacements alone would give two.
    replacement.replace(QLatin1String("\r\n"), QLatin1String(" "));
    replacement.replace(QLatin1Char('\n'), QLatin1Char(' '));
    replacement.replace(QLatin1Char('\r'), QLatin1Char(' '));
  }
  QTextCursor cursor = textCursor();
  // The length the text would have, in UTF-16 units, with the selection replaced and before the
  // filters run. With a limit of 10, 9 characters and no selection, one more makes 10 and is
  // refused; with one character selected the result is 9 and passes. A view thus takes at most one
  // less than its limit.
  qint64 after = static_cast<qint64>(PlainText(this).size()) - (cursor.selectionEnd() - cursor.selectionStart()) +
                 replacement.size();
  if (after >= static_cast<qint64>(uTextMaximumLength)) {
    ++nTextLimitReports;
    return false;
  }
  replacement = Filtered(replacement, bIsUppercase, bIsLowercase, bIsNumber);
  // When the filters leave nothing and nothing is selected, the edit counts as done. With a
  // selection it goes on, and inserting the empty text deletes the selected characters.
  if (replacement.isEmpty() && !cursor.hasSelection()) return true;
  cursor.insertText(replacement);
  // textCursor returned a copy; handing it back places the view's caret after the inserted text.
  setTextCursor(cursor);
  return true;
}

void LCocoaEditViewImpl::keyPressEvent(QKeyEvent* event) {
  // Shortcuts with Ctrl or Alt get the event first, before the key could be taken as typed text.
  if ((event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
      LWindowSpecific::performKeyEquivalentCommon(this, event)) {
    event->accept();
    return;
  }
  int key = event->key();
  bool lineKey = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab;
  if (bIsSingleline && lineKey) {
    event->accept();  // nothing is inserted and the focus stays
    return;
  }
  // Tab and Shift+Tab leave a multi-line view for the next or the previous
  // control, as in every other box of a window: a tab character is never
  // typed into a note.
  if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !(event->modifiers() & Qt::ControlModifier)) {
    // Shift+Tab can arrive as Key_Backtab or as Key_Tab with Shift held; both go backwards.
    bool forward = key == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
    // QWidget's version is named on purpose: QTextEdit's own refuses to move the focus while the
    // text is editable and Tab is not set to change the focus.
    QWidget::focusNextPrevChild(forward);
    event->accept();
    return;
  }
  QString text = event->text();
  // Printable text without Ctrl or Meta is inserted here rather than by QTextEdit, which knows
  // nothing of the filters and the length limit. The event is accepted even if the insertion is
  // refused.
  bool typed =
      !text.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) && text.at(0).isPrint();
  if (typed) {
    insertFiltered(text);
    event->accept();
    return;
  }
  if (lineKey && !bEnabled) return;
  if (lineKey && key != Qt::Key_Tab && key != Qt::Key_Backtab) {
    // Return and Enter pass through the same checks as typed text, so in a digits-only view the
    // line break is filtered out again.
    insertFiltered(QStringLiteral("\n"));
    event->accept();
    return;
  }
  if (!bEnabled && (key == Qt::Key_Backspace || key == Qt::Key_Delete)) return;
  // What remains, such as arrow keys, deletion and the editing shortcuts, is left to QTextEdit;
  // its paste comes back through insertFromMimeData.
  QTextEdit::keyPressEvent(event);
}

void LCocoaEditViewImpl::keyReleaseEvent(QKeyEvent* event) {
  // A key may have moved the caret or changed the text, so the selection saved on losing the focus
  // no longer counts.
  bValidSavedSelectionRange = false;
  QTextEdit::keyReleaseEvent(event);
}

bool LCocoaEditViewImpl::canInsertFromMimeData(const QMimeData* source) const { return source && source->hasText(); }

void LCocoaEditViewImpl::insertFromMimeData(const QMimeData* source) {
  // Only the plain text is taken, even in a rich text view, and it passes the same filters and
  // limit as typing.
  if (source && source->hasText()) insertFiltered(source->text());
}

void LCocoaEditViewImpl::focusInEvent(QFocusEvent* event) {
  QTextEdit::focusInEvent(event);
  if (bValidSavedSelectionRange) {
    int length = static_cast<int>(PlainText(this).size());
    // The index of the last saved character, which must still exist: {3, 4} gives 6 and needs at
    // least 7 characters. An empty range at 0 gives -1, which as unsigned is larger than every
    // length, so it is not restored.
    unsigned last = static_cast<unsigned>(savedSelectionRange.location + savedSelectionRange.length - 1);
    if (last < static_cast<unsigned>(length))
      setSelectionRange(savedSelectionRange);
    else
      bValidSavedSelectionRange = false;
  }
  sendKeyedCommand(&kFocusCommandKey, false);
}

void LCocoaEditViewImpl::focusOutEvent(QFocusEvent* event) {
  QTextCursor cursor = textCursor();
  // Saved on every loss of focus, including those below that send no command, so that focusInEvent
  // can restore it.
  savedSelectionRange = {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
  bValidSavedSelectionRange = true;
  QTextEdit::focusOutEvent(event);
  Qt::FocusReason reason = event->reason();
  // When another window or a popup takes the focus, the view is still the one in use in its
  // window, so no command says that it was left.
  if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
    sendKeyedCommand(&kKillFocusCommandKey, false);
}

void LCocoaEditViewImpl::mousePressEvent(QMouseEvent* event) {
  if (!bEnabled) return;
  // The click that gives the focus back keeps a restored selection when it
  // lands inside it.
  // (The press gives the focus first, so the selection is back already.)
  if (bValidSavedSelectionRange && savedSelectionRange.length > 0 && event->button() == Qt::LeftButton) {
    int position = cursorForPosition(event->position().toPoint()).position();
    // Both ends count as inside: a saved {2, 3} accepts the positions 2 to 5.
    if (position >= savedSelectionRange.location &&
        position <= savedSelectionRange.location + savedSelectionRange.length) {
      setFocus(Qt::MouseFocusReason);
      setSelectionRange(savedSelectionRange);
      // The saved range serves one click only; the next one places the caret in the usual way.
      bValidSavedSelectionRange = false;
      event->accept();
      return;
    }
  }
  // A click elsewhere gives up the saved selection and lets QTextEdit place the caret.
  bValidSavedSelectionRange = false;
  QTextEdit::mousePressEvent(event);
}

void LCocoaEditViewImpl::contextMenuEvent(QContextMenuEvent* event) {
  bValidSavedSelectionRange = false;
  if (!bEnabled) return;
  // A right-click command that is set and handled replaces the built-in menu; otherwise QTextEdit
  // shows its own.
  int command = LWindowSpecific::getCommandId(this, &kRightClickCommandKey);
  if (command >= 0 && LWindowSpecific::sendCommand(this, command, pWindow)) return;
  QTextEdit::contextMenuEvent(event);
}

// Lines and positions: a paragraph is a line ended by a line break (the
// last one counted without).
int LCocoaEditViewImpl::getNumberOfLinesBasedOnLineBreaks() {
  QString text = PlainText(this);
  if (text.isEmpty()) return 0;
  int lines = static_cast<int>(text.count(QLatin1Char('\n')));
  // Both "a\nb" and "a\nb\n" count as 2 lines: a final break ends its line without opening
  // another.
  return text.endsWith(QLatin1Char('\n')) ? lines : lines + 1;
}

int LCocoaEditViewImpl::getNumberOfLinesWrappedText() {
  if (PlainText(this).isEmpty()) return 0;
  document()->adjustSize();
  int lines = 0;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
    if (block.layout()) lines += block.layout()->lineCount();
  return lines;
}

int LCocoaEditViewImpl::getCharIndexOfLine(int line) {
  QString text = PlainText(this);
  if (text.isEmpty() || line <= 0) return 0;
  int seen = 0;
  for (int i = 0; i < text.size(); ++i)
    if (text.at(i) == QLatin1Char('\n') && ++seen == line) return i + 1 < text.size() ? i + 1 : 0;
  return 0;
}

// The length of the line holding the character at index, its line break included: in "ab\ncd"
// index 1 gives 3 and index 4 gives 2.
int LCocoaEditViewImpl::getLineLength(int index) {
  QString text = PlainText(this);
  if (index < 0 || index >= text.size()) return 0;
  int start = static_cast<int>(text.lastIndexOf(QLatin1Char('\n'), index - 1)) + 1;
  // For index 0 the search above started from -1, which Qt reads as the last character, so its
  // result is replaced.
  if (index == 0) start = 0;
  int end = static_cast<int>(text.indexOf(QLatin1Char('\n'), index));
  return (end < 0 ? static_cast<int>(text.size()) : end + 1) - start;
}

int LCocoaEditViewImpl::getLineFromCharIndex(int index) {
  QString text = PlainText(this);
  if (index < 0 || index >= text.size()) return 0;
  return static_cast<int>(text.left(index).count(QLatin1Char('\n')));
}

LEditRange LCocoaEditViewImpl::getSelectionRange() {
  QTextCursor cursor = textCursor();
  if (cursor.hasSelection()) return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
  if (PlainText(this).isEmpty()) return {cursor.position(), 0};
  // Without a selection the character before the caret stands in, so callers get one whose format
  // they can read: caret 5 gives {4, 1}, caret 0 gives {0, 1}. Only an empty text yields a length
  // of 0.
  return {cursor.position() > 0 ? cursor.position() - 1 : 0, 1};
}

void LCocoaEditViewImpl::setSelectionRange(LEditRange range) {
  QTextCursor cursor(document());
  int length = static_cast<int>(PlainText(this).size());
  // Both ends are held inside the text: with 5 characters {3, 10} selects from 3 to 5, and a
  // negative length selects nothing.
  int start = qBound(0, range.location, length);
  cursor.setPosition(start);
  cursor.setPosition(qBound(start, range.location + range.length, length), QTextCursor::KeepAnchor);
  setTextCursor(cursor);
}

// Formatting.
bool LCocoaEditViewImpl::rangeCursor(LEditRange range, QTextCursor* cursor, bool clampToText) {
  // A range running past the end is cut or refused by choice of the caller: with 5 characters {3,
  // 4} becomes 3 to 5 when clamped and fails otherwise. Negative values fail in both cases, and on
  // failure *cursor is not set.
  int length = static_cast<int>(PlainText(this).size());
  if (range.location < 0 || range.length < 0) return false;
  int end = range.location + range.length;
  if (end > length) {
    if (!clampToText) return false;
    end = length;
  }
  *cursor = QTextCursor(document());
  cursor->setPosition(qMin(range.location, length));
  cursor->setPosition(end, QTextCursor::KeepAnchor);
  return true;
}

void LCocoaEditViewImpl::mergeFormat(LEditRange range, const QTextCharFormat& format, bool clampToText) {
  // An empty range means the format of what is typed next, or of the view's selection if there is
  // one. A range that rangeCursor refuses changes nothing and is not reported.
  if (range.length == 0) {
    mergeCurrentCharFormat(format);
    return;
  }
  QTextCursor cursor;
  if (rangeCursor(range, &cursor, clampToText)) cursor.mergeCharFormat(format);
}

// Whether the test holds for each character of the range, stopping at the first that fails. An
// empty range asks the current format, matching what mergeFormat sets; a range past the end gives
// false.
template <class Test>
bool LCocoaEditViewImpl::allCharacters(LEditRange range, Test test) {
  if (range.length == 0) return test(currentCharFormat());
  QTextCursor cursor;
  if (!rangeCursor(range, &cursor, false)) return false;
  for (int i = range.location; i < range.location + range.length; ++i) {
    QTextCursor one(document());
    // A cursor's charFormat describes the character before it, so character i is read from
    // position i + 1.
    one.setPosition(i + 1);
    if (!test(one.charFormat())) return false;
  }
  return true;
}

void LCocoaEditViewImpl::setBold(bool flag, LEditRange range) {
  QTextCharFormat format;
  format.setFontWeight(flag ? QFont::Bold : QFont::Normal);
  mergeFormat(range, format, false);
}

bool LCocoaEditViewImpl::getBoldForRange(LEditRange range) {
  // Weights heavier than bold count as bold too.
  return allCharacters(range, [](const QTextCharFormat& f) { return f.fontWeight() >= QFont::Bold; });
}

void LCocoaEditViewImpl::setItalic(bool flag, LEditRange range) {
  QTextCharFormat format;
  format.setFontItalic(flag);
  mergeFormat(range, format, false);
}

bool LCocoaEditViewImpl::getItalicForRange(LEditRange range) {
  return allCharacters(range, [](const QTextCharFormat& f) { return f.fontItalic(); });
}

void LCocoaEditViewImpl::setUnderline(bool flag, LEditRange range) {
  QTextCharFormat format;
  format.setFontUnderline(flag);
  // Clamped, unlike bold and italic: a range past the end is underlined up to the last character.
  mergeFormat(range, format, true);
}

bool LCocoaEditViewImpl::getUnderlineForRange(LEditRange range) {
  return allCharacters(range, [](const QTextCharFormat& f) { return f.fontUnderline(); });
}

void LCocoaEditViewImpl::setStrikeOut(bool flag, LEditRange range) {
  QTextCharFormat format;
  format.setFontStrikeOut(flag);
  mergeFormat(range, format, true);
}

bool LCocoaEditViewImpl::getStrikeOutForRange(LEditRange range) {
  return allCharacters(range, [](const QTextCharFormat& f) { return f.fontStrikeOut(); });
}

void LCocoaEditViewImpl::setFontSize(double pointSize, LEditRange range) {
  // Qt accepts only sizes above 0, so other values leave the text as it is.
  if (pointSize <= 0) return;
  QTextCharFormat format;
  format.setFontPointSize(pointSize);
  mergeFormat(range, format, false);
}

QTextCharFormat LCocoaEditViewImpl::formatAtRangeStart(LEditRange range) {
  if (range.length <= 0) return currentCharFormat();
  QTextCursor first(document());
  // One past the start, since charFormat looks at the character before the cursor; bounded for a
  // start at or beyond the end.
  first.setPosition(qBound(0, range.location + 1, static_cast<int>(PlainText(this).size())));
  return first.charFormat();
}

double LCocoaEditViewImpl::getFontSizeForRange(LEditRange range) {
  QTextCursor cursor;
  // A size of 0 tells the caller that the range does not fit the text.
  if (range.length > 0 && !rangeCursor(range, &cursor, false)) return 0;
  double size = formatAtRangeStart(range).fontPointSize();
  // Text without a size of its own is shown in the view's font, so that font's size is the answer.
  return size > 0 ? size : font().pointSizeF();
}

void LCocoaEditViewImpl::setFont(const char* family, LEditRange range) {
  if (!family) return;
  QTextCharFormat format;
  format.setFontFamilies({MakeNSString(family)});
  mergeFormat(range, format, false);
}

// Succeeds only when the whole range has one family; characters without a family of their own
// count as having the view's. On a mixed range or one past the end the result is false and the
// buffer holds an empty string.
bool LCocoaEditViewImpl::getFontForRange(LEditRange range, char family[kShortTextSize]) {
  family[0] = '\0';
  auto familyOf = [this](const QTextCharFormat& f) {
    QStringList families = f.fontFamilies().toStringList();
    return families.isEmpty() ? font().family() : families.first();
  };
  QString first;
  if (range.length == 0) {
    first = familyOf(currentCharFormat());
  } else {
    if (range.location + range.length > PlainText(this).size()) return false;
    first = familyOf(formatAtRangeStart(range));
    if (!allCharacters(range, [&](const QTextCharFormat& f) { return familyOf(f) == first; })) return false;
  }
  CopyNSStringToBuffer(first, family, kShortTextSize);
  return true;
}

void LCocoaEditViewImpl::setFontColor(const QColor& color, LEditRange range) {
  QColor value = color.isValid() ? color : QColor(Qt::black);
  // Must be read before the merge, which makes the colours equal. Only the range's first character
  // is compared.
  bool differs = getFontColorForRange(range) != value;
  QTextCharFormat format;
  format.setForeground(value);
  // Sets the underline's colour as well, so that it matches the text.
  format.setUnderlineColor(value);
  mergeFormat(range, format, true);
  if (differs) textDidChange();
}

QColor LCocoaEditViewImpl::getFontColorForRange(LEditRange range) {
  QTextCharFormat format = formatAtRangeStart(range);
  // Text without a colour of its own reports black, the same value setFontColor uses for an
  // invalid colour.
  return format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : QColor(Qt::black);
}

// An invalid colour removes the background, the counterpart of getBackColorForRange, which returns
// an invalid colour where none is set.
void LCocoaEditViewImpl::setBackColor(const QColor& color, LEditRange range) {
  QTextCursor cursor;
  if (range.length == 0) {
    QTextCharFormat format = currentCharFormat();
    if (color.isValid())
      format.setBackground(color);
    else
      format.clearBackground();
    // The whole format is set instead of merged, because merging can add or change a property but
    // not take one away.
    setCurrentCharFormat(format);
    return;
  }
  if (!rangeCursor(range, &cursor, true)) return;
  if (color.isValid()) {
    QTextCharFormat format;
    format.setBackground(color);
    cursor.mergeCharFormat(format);
    return;
  }
  // Removing a property needs the whole format of each character.
  for (int i = range.location; i < cursor.selectionEnd(); ++i) {
    QTextCursor one(document());
    one.setPosition(i);
    one.setPosition(i + 1, QTextCursor::KeepAnchor);
    // With the one character selected, this is that character's own format; handling them one by
    // one keeps their other properties apart.
    QTextCharFormat format = one.charFormat();
    format.clearBackground();
    one.setCharFormat(format);
  }
}

QColor LCocoaEditViewImpl::getBackColorForRange(LEditRange range) {
  QTextCharFormat format = formatAtRangeStart(range);
  return format.hasProperty(QTextFormat::BackgroundBrush) ? format.background().color() : QColor();
}

namespace {

// Applies the change to every paragraph the range touches.
template <class Change>
void ChangeParagraphs(QTextEdit* view, LEditRange range, Change change) {
  QTextCursor cursor(view->document());
  // Qt counts the final paragraph separator as a character, so one less is the last position a
  // cursor can take.
  int length = view->document()->characterCount() - 1;
  cursor.setPosition(qBound(0, range.location, length));
  cursor.setPosition(qBound(0, range.location + range.length, length), QTextCursor::KeepAnchor);
  QTextBlockFormat format = cursor.blockFormat();
  change(format);
  cursor.setBlockFormat(format);
}

// The paragraph getters answer for the paragraph where the range starts, whatever the later ones
// hold. A start beyond the document gives the default format.
QTextBlockFormat FirstParagraph(QTextEdit* view, LEditRange range) {
  QTextBlock block = view->document()->findBlock(qMax(0, range.location));
  return block.isValid() ? block.blockFormat() : QTextBlockFormat();
}

}  // namespace

void LCocoaEditViewImpl::setFirstLineHeadIndent(double indent, LEditRange range) {
  ChangeParagraphs(this, range, [&](QTextBlockFormat& f) { f.setTextIndent(indent); });
}

double LCocoaEditViewImpl::getFirstLineHeadIndent(LEditRange range) { return FirstParagraph(this, range).textIndent(); }

void LCocoaEditViewImpl::setParagraphSpaceBefore(double space, LEditRange range) {
  ChangeParagraphs(this, range, [&](QTextBlockFormat& f) { f.setTopMargin(space); });
}

double LCocoaEditViewImpl::getParagraphSpaceBefore(LEditRange range) { return FirstParagraph(this, range).topMargin(); }

void LCocoaEditViewImpl::setParagraphSpaceAfter(double space, LEditRange range) {
  ChangeParagraphs(this, range, [&](QTextBlockFormat& f) { f.setBottomMargin(space); });
}

double LCocoaEditViewImpl::getParagraphSpaceAfter(LEditRange range) {
  return FirstParagraph(this, range).bottomMargin();
}

void LCocoaEditViewImpl::setAlignmentX(int alignment, LEditRange range) {
  // 2 is right and 1 is centred; every other number means left.
  Qt::Alignment value = alignment == 2 ? Qt::AlignRight : alignment == 1 ? Qt::AlignHCenter : Qt::AlignLeft;
  ChangeParagraphs(this, range, [&](QTextBlockFormat& f) { f.setAlignment(value); });
}

int LCocoaEditViewImpl::getAlignmentX(LEditRange range) {
  if (PlainText(this).isEmpty() && document()->blockCount() == 0) return 0;
  QTextBlockFormat format = FirstParagraph(this, range);
  // -1 tells a paragraph that never had an alignment set from one set to left, which gives 0.
  if (!format.hasProperty(QTextFormat::BlockAlignment)) return -1;
  Qt::Alignment a = format.alignment() & Qt::AlignHorizontal_Mask;
  return a == Qt::AlignRight ? 2 : a == Qt::AlignHCenter ? 1 : 0;
}

// The functions of LEditView.h.
LNativeView NewEditView(LWindow* window, int x, int y, int width, int height, int id, const LEditFlags* flags) {
  // The default flags, used when the caller passes none.
  LEditFlags plain;
  auto* view = new LCocoaEditViewImpl(QRect(x, y, width, height), window, flags ? *flags : plain);
  // The tag also serves as the command id for text changes when no command was set for them.
  SetViewTag(view, id);
  return view;
}

// The cast also yields null for a null view, which therefore gives false.
bool IsEditView(LNativeView view) { return dynamic_cast<LCocoaEditViewImpl*>(view) != nullptr; }

// A null view or one of another kind is ignored without a report, here and in the two reads below.
void SetEditViewText(LNativeView view, const char* text) {
  if (auto* edit = dynamic_cast<LCocoaEditViewImpl*>(view)) edit->setText(text);
}

void GetEditViewText(LNativeView view, char* buffer, int size) {
  // For another kind of view the buffer is not written, so the caller should have given it a value
  // beforehand.
  if (auto* edit = dynamic_cast<LCocoaEditViewImpl*>(view)) edit->getText(buffer, size);
}

void GetEditViewTextLong(LNativeView view, LString* text) {
  if (auto* edit = dynamic_cast<LCocoaEditViewImpl*>(view)) edit->getTextLong(text);
}
