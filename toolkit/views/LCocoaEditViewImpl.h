// The edit view's native class: a QTextEdit that carries its control id and
// adds the creation flags (single line with its length limit, scrollers,
// alignment, rich text, read-only), input filters that force upper or lower
// case or keep digits only (for typing and pasting alike), a grey prompt, a
// selection that stays visible without the focus and comes back when the
// focus returns, its own undo history, line and character-index queries and
// formatting of character ranges. Its events are reported to the owning
// window as the commands registered on the view.
#pragma once
#include <QColor>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

#include "foundation/LString.h"
#include "toolkit/views/LEditView.h"

class LWindow;

// A character range: location and length.
struct LEditRange {
  int location = 0;
  int length = 0;
  bool operator==(const LEditRange&) const = default;
};

class LCocoaEditViewImpl : public QTextEdit {
 public:
  LCocoaEditViewImpl(const QRect& frame, LWindow* window, const LEditFlags& flags);
  ~LCocoaEditViewImpl() override;

  // Text in and out. Every setter reports a text change afterwards.
  void setText(const char* text);
  // Rich text from RTF cannot be produced here: false, nothing changes.
  bool setRTFText(const char* data, int length);
  bool setTextFromFile(const char* path);
  bool setRTFTextFromFile(const char* path);
  void getText(char buffer[kShortTextSize]);
  void getText(char* buffer, int size);
  void getTextLong(LString* text);
  // False: RTF cannot be produced; the string is left untouched.
  bool getRTFTextLong(LString* text);
  void setInt(int value);
  int getInt();

  // State and settings.
  void setMaximumTextLength(uint32_t length) { uTextMaximumLength = length; }
  uint32_t maximumTextLength() const { return uTextMaximumLength; }
  void setReadonly(bool flag) { setReadOnly(flag); }
  void setEnabledFlag(bool flag);
  bool isTextChanged() const { return bIsTextChanged; }
  void setTextChanged(bool flag) { bIsTextChanged = flag; }
  QString prompt() const { return _prompt; }
  void setPrompt(const char* text);
  bool acceptsFirstResponder() const { return _acceptsFirstResponder; }
  void setVerticalScroll(bool flag);
  void setHorizontalScroll(bool flag);
  void setLeftMargin(int left, int rightMargin);
  // How often the length limit refused an edit.
  int textLimitCount() const { return nTextLimitReports; }

  // Lines (paragraphs ended by line breaks) and positions.
  int getNumberOfLinesBasedOnLineBreaks();
  int getNumberOfLinesWrappedText();
  int getCharIndexOfLine(int line);
  int getLineLength(int index);
  int getLineFromCharIndex(int index);
  LEditRange getSelectionRange();
  void setSelectionRange(LEditRange range);

  // Formatting of a range; an empty range sets or reads the typing format.
  void setBold(bool flag, LEditRange range);
  bool getBoldForRange(LEditRange range);
  void setItalic(bool flag, LEditRange range);
  bool getItalicForRange(LEditRange range);
  void setUnderline(bool flag, LEditRange range);
  bool getUnderlineForRange(LEditRange range);
  void setStrikeOut(bool flag, LEditRange range);
  bool getStrikeOutForRange(LEditRange range);
  void setFontSize(double pointSize, LEditRange range);
  double getFontSizeForRange(LEditRange range);
  void setFont(const char* family, LEditRange range);
  bool getFontForRange(LEditRange range, char family[kShortTextSize]);
  void setFontColor(const QColor& color, LEditRange range);
  QColor getFontColorForRange(LEditRange range);
  void setBackColor(const QColor& color, LEditRange range);
  QColor getBackColorForRange(LEditRange range);
  void setFirstLineHeadIndent(double indent, LEditRange range);
  double getFirstLineHeadIndent(LEditRange range);
  void setParagraphSpaceBefore(double space, LEditRange range);
  double getParagraphSpaceBefore(LEditRange range);
  void setParagraphSpaceAfter(double space, LEditRange range);
  double getParagraphSpaceAfter(LEditRange range);
  void setAlignmentX(int alignment, LEditRange range);
  int getAlignmentX(LEditRange range);

  // Puts the text in as if typed or pasted: the filters and the length
  // limit apply; false when the edit was refused.
  bool insertFiltered(const QString& text);
  // Reports a text change to the window (the edit is the user's, or a
  // setter's).
  void textDidChange();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // A cursor over the range (inside the text), or the view's cursor for an
  // empty range; false when the range ends beyond the text.
  bool rangeCursor(LEditRange range, QTextCursor* cursor, bool clampToText);
  void mergeFormat(LEditRange range, const QTextCharFormat& format, bool clampToText);
  // The format of the range's first character (the typing format for an
  // empty range).
  QTextCharFormat formatAtRangeStart(LEditRange range);
  // True when every character of the range satisfies the test (the typing
  // format for an empty range).
  template <class Test>
  bool allCharacters(LEditRange range, Test test);
  void sendKeyedCommand(const void* key, bool idWhenNone);

  LWindow* pWindow;  // the owning window, null once it has gone
  bool bIsUppercase = false;
  bool bIsLowercase = false;
  bool bIsNumber = false;
  bool bIsSingleline = false;
  bool bIsTextChanged = false;  // set by every reported change until cleared
  bool bIsRichText = false;
  uint32_t uTextMaximumLength = 0xFFFFFFFFu;
  bool bEnabled = true;
  LEditRange savedSelectionRange;          // the selection at the last loss of focus
  bool bValidSavedSelectionRange = false;  // ... and whether it still counts
  bool bHandlingTextChange = false;        // a change is being reported
  bool bSettingText = false;               // the program replaces the text
  bool _acceptsFirstResponder = true;
  int nTextLimitReports = 0;
  QString _prompt;
};
