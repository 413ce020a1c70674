// Hyperlinks: a static label in link colour, underlined, with the pointing
// hand over it; a click opens its web address in the user's browser or, when
// it has none, sends its control id to its window. Only http, https and
// mailto addresses are ever opened: a link's address may come from
// downloaded data.
#pragma once
#include <QColor>
#include <QLabel>
#include <QUrl>

#include "toolkit/cocoa/LCocoaTextStaticImpl.h"

class LWindow;

class LCocoaHyperLinkImpl : public QLabel, public LTextFieldAdditions {
 public:
  LCocoaHyperLinkImpl(const QRect& rect, LWindow* window);
  static LCocoaHyperLinkImpl* hyperLinkWithStringAndRect(const QString& text, const QRect& rect, LWindow* window);

  using LTextFieldAdditions::setText;
  using QLabel::setText;

  QWidget* fieldWidget() override { return this; }
  QString stringValue() const override { return text(); }
  // The text, then the link styling.
  void setStringValue(const QString& text) override;
  void applyAlignment(Qt::Alignment alignment) override;

  // Link colour, label font, underlined, enabled, hand cursor.
  void InitControlAttributes();
  // The address of a click; an empty text leaves the link without one. A
  // text that is no address as it stands is percent-escaped first.
  void setURL(const char* text);
  const QUrl& url() const { return _url; }
  void setColor(const QColor& color);
  QColor urlColor() const { return _urlColor; }
  void setUnderLine(bool flag) { bUnderLine = flag; }
  // Disabled: the disabled text colour, clicks ignored, arrow cursor.
  void setLinkEnabled(bool flag);
  // Applies the colour and underline to the text.
  void updateText();
  void updateTextNormal();
  // A click: opens the address (web addresses only), or sends the id.
  void mouseDown();
  bool acceptsFirstResponder() const { return _acceptsFirstResponder; }
  LWindow* llibWindow() const { return pWindow; }
  void setLlibWindow(LWindow* window) { pWindow = window; }

  static QColor linkBlue();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  LWindow* pWindow;  // owning window (not owned)
  QUrl _url;         // opened on a click; empty when none
  QColor _urlColor;  // text colour
  bool bUnderLine = true;
  bool bEnabled = true;
  bool _acceptsFirstResponder = true;
};
