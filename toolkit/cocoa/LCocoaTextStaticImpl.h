// Single-line text controls: what every text field of the toolkit offers
// (LTextFieldAdditions: text through UTF-8 C strings, alignment, the view
// tag), and LCocoaTextStaticImpl, the class of every static text (label).
#pragma once
#include <QColor>
#include <QLabel>
#include <QString>

#include <memory>

#include "foundation/LString.h"

class LWindow;
class LFormatter;

// Native text alignments.
constexpr int kTextAlignmentLeft = 0;
constexpr int kTextAlignmentRight = 1;
constexpr int kTextAlignmentCenter = 2;

// Line-break modes of a static text.
constexpr int kLineBreakByWordWrapping = 0;
constexpr int kLineBreakByTruncatingTail = 4;
constexpr int kLineBreakByTruncatingMiddle = 5;

// The operations every single-line text control (static texts and inputs)
// shares. A QWidget that has them is a text field for the toolkit.
class LTextFieldAdditions {
 public:
  virtual ~LTextFieldAdditions() = default;

  virtual QWidget* fieldWidget() = 0;
  // The plain text of the field.
  virtual QString stringValue() const = 0;
  virtual void setStringValue(const QString& text) = 0;
  virtual void applyAlignment(Qt::Alignment alignment) = 0;
  virtual bool isEditable() const { return false; }
  virtual void setEditable(bool) {}

  // View tag.
  void setID(int id);
  // The plain text becomes the text (MakeNSString); a text input is told
  // that the program set its text.
  void setText(const char* text);
  QString getText() const { return stringValue(); }
  // UTF-8 text into a buffer: kShortTextSize bytes, or the given size (at
  // most size - 1 bytes and a NUL).
  void getText(char buffer[kShortTextSize]) const { getText(buffer, kShortTextSize); }
  void getText(char* buffer, int size) const;
  void getTextLong(LString* text) const;
  int getTextLength() const;
  int getInt() const;
  // Native alignment: 0 left, 1 right, 2 centre.
  void setTextAlignment(int alignment);
  void setTextAlignmentLeft() { setTextAlignment(kTextAlignmentLeft); }
  void setTextAlignmentRight() { setTextAlignment(kTextAlignmentRight); }
  void setTextAlignmentCenter() { setTextAlignment(kTextAlignmentCenter); }
  int textAlignment() const { return nAlignment; }
  void setReadOnly() { setEditable(false); }

  // The formatter that checks what the user types (owned by the field);
  // null when none. Fields the user cannot edit keep none.
  virtual LFormatter* formatter() const { return nullptr; }
  // Replaces the formatter (null removes it).
  virtual void setFormatter(std::unique_ptr<LFormatter>) {}
  // Digits only: a numbers formatter that keeps the maximum length of the
  // current one.
  void setNumberOnly();

 protected:
  int nAlignment = kTextAlignmentLeft;
};

// The text field of a view, or null when the view is no text field.
LTextFieldAdditions* AsTextField(QWidget* view);

class LCocoaTextStaticImpl : public QLabel, public LTextFieldAdditions {
 public:
  LCocoaTextStaticImpl(const QRect& rect, LWindow* window);
  static LCocoaTextStaticImpl* staticWithStringandRect(const QString& text, const QRect& rect, LWindow* window);

  using LTextFieldAdditions::setText;
  using QLabel::setText;

  QWidget* fieldWidget() override { return this; }
  QString stringValue() const override { return text(); }
  void setStringValue(const QString& text) override;
  void applyAlignment(Qt::Alignment alignment) override;

  // The look of a static text: left-aligned, no border, no background, not
  // editable, not selectable.
  void setStatic();
  // Sets the text, keeping the font and paragraph settings it has.
  void setStaticText(const char* text);
  void setLineBreakMode(int mode);
  // The one line drawn for a text wider than the field: elided in the
  // middle or at the tail by the line-break mode, else the whole text
  // (which then wraps).
  QString elidedLine(int width) const;
  // A framed value box.
  void setBezeled(bool flag);
  bool isBezeled() const { return bBezeled; }
  bool drawsBackground() const { return bDrawsBackground; }
  QColor backgroundColor() const { return cBackground; }
  // A static text in the standard or the disabled colour follows the
  // enabled state; one in another colour keeps it.
  void setTextColor(const QColor& color);
  QColor textColor() const { return cTextColor; }
  void setDrawsBackground(bool flag, const QColor& color = QColor());

  LWindow* llibWindow() const { return pWindow; }
  void setLlibWindow(LWindow* window) { pWindow = window; }
  bool isFlipped() const { return true; }

  static QColor standardTextColor();
  static QColor disabledTextColor();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void drawStatic(QPainter* painter);

 private:
  LWindow* pWindow;
  int nLineBreakMode = kLineBreakByWordWrapping;
  QColor cTextColor;
  bool bDrawsBackground = false;
  QColor cBackground;
  bool bBezeled = false;
};
