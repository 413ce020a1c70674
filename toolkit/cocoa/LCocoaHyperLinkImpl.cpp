// Hyperlinks over a label that paints its own text: link colour, underline,
// and the text at the top of its frame (wrapped into the frame when it is
// wider).
#include "toolkit/cocoa/LCocoaHyperLinkImpl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include "foundation/LSystemUtils.h"
#include "toolkit/cocoa/LCocoaString.h"
#include "toolkit/cocoa/LCocoaView.h"
#include "toolkit/cocoa/LCocoaViewCommands.h"
#include "toolkit/cocoa/LCocoaWindowLink.h"

// Shows a clickable text and turns a left press into an opened web address or a command to the
// window. The setters store text, colour and address; updateText puts the underline into the font
// and asks for a repaint, and paintEvent draws from that state itself instead of leaving it to
// QLabel. A press runs from mousePressEvent to mouseDown, which prefers the address to the
// command. The window pointer is borrowed and becomes null when the window given here is
// destroyed.
LCocoaHyperLinkImpl::LCocoaHyperLinkImpl(const QRect& rect, LWindow* window) : QLabel(nullptr), pWindow(window) {
  setGeometry(rect);
  setTextFormat(Qt::PlainText);
  setTextInteractionFlags(Qt::NoTextInteraction);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  InitControlAttributes();
  DetachOnWindowDestroy(this, window, [this] { pWindow = nullptr; });
}

// The link is made without a parent, so the caller must give it one or delete it.
LCocoaHyperLinkImpl* LCocoaHyperLinkImpl::hyperLinkWithStringAndRect(const QString& text, const QRect& rect,
                                                                     LWindow* window) {
  auto* link = new LCocoaHyperLinkImpl(rect, window);
  link->setStringValue(text);
  return link;
}

QColor LCocoaHyperLinkImpl::linkBlue() { return QColor::fromRgbF(0, 0, 238 / 255.0, 1); }

void LCocoaHyperLinkImpl::InitControlAttributes() {
  _urlColor = linkBlue();
  setFont(QApplication::font());
  _acceptsFirstResponder = true;
  bUnderLine = true;
  bEnabled = true;
  setCursor(Qt::PointingHandCursor);
  updateText();
}

void LCocoaHyperLinkImpl::setStringValue(const QString& text) {
  QLabel::setText(text);
  updateText();
}

void LCocoaHyperLinkImpl::applyAlignment(Qt::Alignment alignment) {
  setAlignment(alignment | Qt::AlignTop);
  update();
}

// The old address is dropped first, so a null, empty or unusable text leaves a link that sends its
// id on a click.
void LCocoaHyperLinkImpl::setURL(const char* text) {
  _url.clear();
  if (!text || !*text) return;
  QString address = MakeNSString(text);
  if (address.isEmpty()) return;
  QUrl parsed(address, QUrl::StrictMode);
  // A path such as "/a b" fails the strict parse and becomes "/a%20b". The percent sign is among
  // the kept characters, so escapes already in the text are not escaped twice.
  if (!parsed.isValid()) {
    // Escape what an address cannot hold; these characters stay as they are.
    static const QByteArray kKept("!*'\"();:@&=+$,/?%#[]%");
    parsed = QUrl::fromEncoded(QUrl::toPercentEncoding(address, kKept), QUrl::StrictMode);
  }
  if (parsed.isValid()) _url = parsed;
}

void LCocoaHyperLinkImpl::setColor(const QColor& color) {
  _urlColor = color;
  updateText();
}

void LCocoaHyperLinkImpl::setLinkEnabled(bool flag) {
  // Leaving early keeps a colour given through setColor when the state stays the same; a real
  // change replaces it.
  if (flag == bEnabled) return;
  bEnabled = flag;
  setCursor(flag ? Qt::PointingHandCursor : Qt::ArrowCursor);
  setColor(flag ? linkBlue() : LCocoaTextStaticImpl::disabledTextColor());
}

void LCocoaHyperLinkImpl::updateText() {
  QFont styled = font();
  styled.setUnderline(bUnderLine);
  setFont(styled);
  update();
}

// Takes the underline off the font only. bUnderLine stays set, so the next updateText, for example
// from setColor, brings it back.
void LCocoaHyperLinkImpl::updateTextNormal() {
  if (!bUnderLine) return;
  QFont plain = font();
  plain.setUnderline(false);
  setFont(plain);
  update();
}

void LCocoaHyperLinkImpl::mouseDown() {
  if (!bEnabled) return;
  if (!_url.isEmpty()) {
    // Only web and mail addresses are handed to the desktop; anything else
    // (a file, a script) does nothing.
    OpenWebAddress(_url.toEncoded().constData());
    return;
  }
  LWindowSpecific::sendCommand(this, GetViewTag(this), pWindow);
}

void LCocoaHyperLinkImpl::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // A control of this window that has the focus loses it before the click acts, so its focus-out
    // handling runs first.
    if (QWidget* focus = QApplication::focusWidget(); focus && focus->window() == window()) focus->clearFocus();
    mouseDown();
  }
  event->accept();
}

void LCocoaHyperLinkImpl::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) update();
}

void LCocoaHyperLinkImpl::paintEvent(QPaintEvent*) {
  if (visibleRegion().isEmpty()) return;
  QPainter painter(this);
  if (autoFillBackground() && palette().color(backgroundRole()).alpha() > 0)
    painter.fillRect(rect(), palette().color(backgroundRole()));
  QString content = text();
  if (content.isEmpty()) return;
  QRect box = contentsRect();
  painter.setFont(font());
  painter.setPen(_urlColor);
  int textWidth = painter.fontMetrics().horizontalAdvance(content);
  if (textWidth > box.width()) {
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, content);
    return;
  }
  // The offset places a text that fits: 40 wide in a box of 100 starts 30 in when centred and 60
  // in when right-aligned. Wrapped text above stays at the left.
  int x = box.left();
  if (nAlignment == kTextAlignmentCenter) x += (box.width() - textWidth) / 2;
  if (nAlignment == kTextAlignmentRight) x += box.width() - textWidth;
  painter.drawText(QRect(x, box.top(), textWidth, box.height()), Qt::AlignLeft | Qt::AlignTop, content);
}
