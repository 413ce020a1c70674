// Single-line text inputs: LCocoaTextInputImpl for text and
// LCocoaTextInputPasswdImpl for passwords. Both report edits to their window
// as commands: the text-changed command on every change, the kill-focus
// command when editing ends, the right-click command on a right click.
#pragma once
#include <QLineEdit>
#include <QString>

#include "toolkit/cocoa/LCocoaTextStaticImpl.h"

class LWindow;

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

  // The look of an input: left-aligned, background drawn, editable,
  // selectable, one line that scrolls horizontally.
  void setInput();
  // The input stays not editable when it is enabled.
  void setReadOnlyFlag(bool flag) { bReadOnlyFlag = flag; }
  bool readOnlyFlag() const { return bReadOnlyFlag; }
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
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  // Sends the command kept under the key, or, when none is kept and the
  // fallback is set, the control id.
  void sendKeyedCommand(const void* key, bool idWhenNone);

  LWindow* pWindow;
  bool bReadOnlyFlag = false;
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
  // Editing of the field ended: its text is set again from the field.
  void handleEndEditing(QObject* object);
};
