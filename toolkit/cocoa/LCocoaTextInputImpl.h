// Single-line text inputs: LCocoaTextInputImpl for text and
// LCocoaTextInputPasswdImpl for passwords. Both report edits to their window
// as commands: the text-changed command on every change, the kill-focus
// command when editing ends, the right-click command on a right click.
#pragma once
#include <QFont>
#include <QLineEdit>
#include <QString>
#include <memory>

#include "toolkit/cocoa/LCocoaFormatters.h"
#include "toolkit/cocoa/LCocoaTextStaticImpl.h"

class LWindow;

// Shows the message of a refused edit as the window's balloon at the
// control with the id.
using LRefusalTipShower = void (*)(LWindow* window, int id, const char* text);

// What both inputs share.
class LCocoaTextInputBase : public QLineEdit, public LTextFieldAdditions {
 public:
  using LTextFieldAdditions::setReadOnly;
  using LTextFieldAdditions::setText;
  using QLineEdit::setReadOnly;
  using QLineEdit::setText;

  QWidget* fieldWidget() override { return this; }
  QString stringValue() const override { return text(); }
  void setStringValue(const QString& text) override { QLineEdit::setText(text); }
  void applyAlignment(Qt::Alignment alignment) override { setAlignment(alignment | Qt::AlignVCenter); }
  bool isEditable() const override { return !isReadOnly(); }
  void setEditable(bool editable) override { QLineEdit::setReadOnly(!editable); }
  LFormatter* formatter() const override { return pFormatter.get(); }
  void setFormatter(std::unique_ptr<LFormatter> formatter) override;
  // Limits the length of the text the user can type (0: no limit).
  virtual void setMaximumTextLength(unsigned length) = 0;

  // A formatter refused what the user typed: its message (when it has one)
  // is shown as the window's balloon next to the input after the current
  // event, while the input has a window.
  void didFailToValidatePartialString(const QString& error);
  // How refusals are shown; the toolkit's balloon unless replaced (nullptr
  // puts the balloon back).
  static void setRefusalTipShower(LRefusalTipShower shower);

  // The look of an input: left-aligned, background drawn, editable,
  // selectable, one line that scrolls horizontally.
  void setInput();
  // The input stays not editable when it is enabled.
  void setReadOnlyFlag(bool flag) { bReadOnlyFlag = flag; }
  // A click that brings the focus into the input selects its whole text,
  // for a value typed next to replace the one shown (amounts); a drag
  // selects as usual, and a click once the input has the focus places the
  // caret.
  void setSelectsAllOnClickIn(bool flag) { bSelectsAllOnClickIn = flag; }
  LWindow* llibWindow() const { return pWindow; }
  void setLlibWindow(LWindow* window) { pWindow = window; }
  bool isFlipped() const { return true; }

  virtual void textDidChange() = 0;
  virtual void textDidEndEditing() = 0;
  bool textShouldEndEditing() { return true; }
  void rightMouseDown();

 protected:
  LCocoaTextInputBase(const QRect& rect, LWindow* window);
  ~LCocoaTextInputBase() override;
  void changeEvent(QEvent* event) override;
  // The field and a thin frame along its bounds.
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // Sends the command kept under the key, or, when none is kept and the
  // fallback is set, the control id.
  void sendKeyedCommand(const void* key, bool idWhenNone);

  LWindow* pWindow;
  bool bReadOnlyFlag = false;
  bool bSelectsAllOnClickIn = false;
  // The focus came in by the click whose button is still down.
  bool bClickingIn = false;
  std::unique_ptr<LFormatter> pFormatter;  // checks typed text; null when none
};

class LCocoaTextInputImpl : public LCocoaTextInputBase {
 public:
  static LCocoaTextInputImpl* inputWithRect(const QRect& rect, LWindow* window);
  LCocoaTextInputImpl(const QRect& rect, LWindow* window);
  ~LCocoaTextInputImpl() override;

  // Every change of the text, typed or set by the program: the window's
  // bubble tip is hidden unless it points here, then the text-changed
  // command (or the control id) is sent and "LCocoaTextInputChanged" posted.
  void textDidChange() override;
  // Sends the kill-focus command (or the control id) and posts the end of
  // editing.
  void textDidEndEditing() override;

  bool acceptsFirstResponder() const { return _acceptsFirstResponder; }
  void setAcceptsFirstResponder(bool flag);
  bool textChanged() const { return _textChanged; }
  void setTextChanged(bool flag) { _textChanged = flag; }
  // Grey placeholder shown while the text is empty.
  const QString& prompt() const { return _prompt; }
  void setPrompt(const QString& prompt);
  // A numbers formatter becomes the formatter: decimals when the flag is
  // set, whole numbers otherwise.
  void setFormatDecimal(bool decimal);
  // A length formatter is limited, or a numbers formatter; a field without
  // formatter gets a length formatter for a limit above 0.
  void setMaximumTextLength(unsigned length) override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool _acceptsFirstResponder = true;
  bool _textChanged = false;
  QString _prompt;
};

class LCocoaTextInputPasswdImpl : public LCocoaTextInputBase {
 public:
  static LCocoaTextInputPasswdImpl* inputWithRect(const QRect& rect, LWindow* window);
  LCocoaTextInputPasswdImpl(const QRect& rect, LWindow* window);
  ~LCocoaTextInputPasswdImpl() override;

  // Sends the text-changed command only (-1, a window update, when none).
  void textDidChange() override;
  void textDidEndEditing() override;
  // Any formatter other than a length formatter is removed; the length
  // formatter (installed for a limit above 0) gets the limit.
  void setMaximumTextLength(unsigned length) override;
  // Editing of the field ended: its text is set again from the field.
  void handleEndEditing(QObject* object);
};

// The cell of a single-line input that centres its text vertically, inset 5
// points on either side, for views that draw a text the way an input shows
// it. The inputs themselves lay their text out on their own.
class LCocoaTextInputImplCell {
 public:
  LCocoaTextInputImplCell() = default;
  explicit LCocoaTextInputImplCell(const QFont& font) : fntText(font) {}

  // The text's rectangle in the bounds: 5 points in from the left, 10
  // points narrower, one line high (plus 1) and centred vertically.
  QRect titleRectForBounds(const QRect& bounds) const;
  // Fills the frame with the background colour and draws the text in its
  // title rectangle.
  void drawInteriorWithFrame(QPainter* painter, const QRect& frame, const QString& text, const QColor& background,
                             const QColor& foreground) const;

 private:
  QFont fntText;  // the font the text is drawn in
};
