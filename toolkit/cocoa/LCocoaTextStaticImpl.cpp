// Static texts, what every single-line text field shares, and the text
// services the portable toolkit calls (LCocoaViewServices.h).
#include "toolkit/cocoa/LCocoaTextStaticImpl.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <cstdlib>

#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaControlServices.h"
#include "toolkit/cocoa/LCocoaFormatters.h"
#include "toolkit/cocoa/LCocoaNotificationCenter.h"
#include "toolkit/cocoa/LCocoaString.h"
#include "toolkit/cocoa/LCocoaTextInputImpl.h"
#include "toolkit/cocoa/LCocoaView.h"

// Gives every kind of text field one set of text operations, a label that paints itself, and plain
// functions through which other code reaches both by QWidget pointer. The shared operations work
// through a few virtual methods, such as stringValue, setStringValue and formatter, that each
// field supplies. The plain functions find the field by a dynamic cast, this one crossing from the
// widget to the additions class beside it, and do nothing when the view is null or of another
// kind. The label's setters only store values and ask for a repaint; layout is decided anew at
// each paint.
LTextFieldAdditions* AsTextField(QWidget* view) { return dynamic_cast<LTextFieldAdditions*>(view); }

void LTextFieldAdditions::setID(int id) { SetViewTag(fieldWidget(), id); }

void LTextFieldAdditions::setText(const char* text) {
  setStringValue(MakeNSString(text));
  // Posted after the text is stored, so observers read the new value. Only the plain text input
  // gets this; other fields change silently.
  if (dynamic_cast<LCocoaTextInputImpl*>(this))
    LCocoaNotificationCenter::postNotificationName(kLCocoaTextInputSetText, fieldWidget());
}

void LTextFieldAdditions::getText(char* buffer, int size) const { CopyNSStringToBuffer(stringValue(), buffer, size); }

void LTextFieldAdditions::getTextLong(LString* text) const { AssignNSString(stringValue(), text); }

// Counts UTF-8 bytes, not characters, and no terminator: "é" gives 2.
int LTextFieldAdditions::getTextLength() const { return static_cast<int>(stringValue().toUtf8().size()); }

int LTextFieldAdditions::getInt() const {
  // Reads the leading number only: "12abc" gives 12, "1,234" gives 1, and empty text or text
  // without a leading number gives 0.
  return static_cast<int>(std::strtol(stringValue().toUtf8().constData(), nullptr, 10));
}

void LTextFieldAdditions::setNumberOnly() {
  // The limit has to be read before setFormatter destroys the old formatter. A field limited to 8
  // keeps 8 as a number field; with no formatter, or one of another kind, the limit passed on is
  // 0.
  uint64_t length = 0;
  if (auto* number = dynamic_cast<LNumberValueFormatter*>(formatter()))
    length = number->maximumTextLength();
  else if (auto* limit = dynamic_cast<LTextMaxLengthFormatter*>(formatter()))
    length = limit->maximumTextLength();
  auto numbers = std::make_unique<LNumberValueFormatter>();
  numbers->setMaximumTextLength(length);
  setFormatter(std::move(numbers));
}

void LTextFieldAdditions::setTextAlignment(int alignment) {
  nAlignment = alignment;
  // Any value other than right or centre is applied as left, though nAlignment keeps the value as
  // given.
  Qt::Alignment a = Qt::AlignLeft;
  if (alignment == kTextAlignmentRight) a = Qt::AlignRight;
  if (alignment == kTextAlignmentCenter) a = Qt::AlignHCenter;
  applyAlignment(a);
}

LCocoaTextStaticImpl::LCocoaTextStaticImpl(const QRect& rect, LWindow* window)
    : QLabel(nullptr), pWindow(window), cTextColor(standardTextColor()) {
  setGeometry(rect);
  setFont(QApplication::font());
  setStatic();
}

LCocoaTextStaticImpl* LCocoaTextStaticImpl::staticWithStringandRect(const QString& text, const QRect& rect,
                                                                    LWindow* window) {
  // The label is created without a parent, so the caller has to place it in a view or delete it.
  auto* field = new LCocoaTextStaticImpl(rect, window);
  field->setStringValue(text);
  return field;
}

void LCocoaTextStaticImpl::setStatic() {
  setTextAlignmentLeft();
  setFrameShape(QFrame::NoFrame);
  setAutoFillBackground(false);
  setTextInteractionFlags(Qt::NoTextInteraction);
  // A label shows its text as it stands: stored names and texts from a bank
  // that look like markup are never read as rich text.
  setTextFormat(Qt::PlainText);
}

void LCocoaTextStaticImpl::setStringValue(const QString& text) {
  // Qualified to reach the label's own setter; the setText of the shared additions would lead back
  // to this method.
  QLabel::setText(text);
  update();
}

void LCocoaTextStaticImpl::applyAlignment(Qt::Alignment alignment) {
  // Only the horizontal part has an effect on painting, since drawStatic picks the vertical
  // placement itself.
  QLabel::setAlignment(alignment | Qt::AlignVCenter);
  update();
}

void LCocoaTextStaticImpl::setStaticText(const char* text) { setStringValue(MakeNSString(text)); }

void LCocoaTextStaticImpl::setLineBreakMode(int mode) {
  nLineBreakMode = mode;
  update();
}

void LCocoaTextStaticImpl::setBezeled(bool flag) {
  bBezeled = flag;
  // The frame also narrows contentsRect, from which drawStatic takes the room for the text.
  setFrameShape(flag ? QFrame::StyledPanel : QFrame::NoFrame);
  setFrameShadow(QFrame::Sunken);
  update();
}

QString LCocoaTextStaticImpl::elidedLine(int width) const {
  QString label = text();
  // In any other mode the text comes back whole, however wide it is.
  if (nLineBreakMode != kLineBreakByTruncatingTail && nLineBreakMode != kLineBreakByTruncatingMiddle) return label;
  Qt::TextElideMode mode = nLineBreakMode == kLineBreakByTruncatingTail ? Qt::ElideRight : Qt::ElideMiddle;
  return QFontMetrics(font()).elidedText(label, mode, width);
}

void LCocoaTextStaticImpl::setTextColor(const QColor& color) {
  cTextColor = color;
  update();
}

void LCocoaTextStaticImpl::setDrawsBackground(bool flag, const QColor& color) {
  bDrawsBackground = flag;
  cBackground = color;
  update();
}

QColor LCocoaTextStaticImpl::standardTextColor() {
  // The active group is named outright so that the colour stays the same while the window is
  // inactive or the label disabled; changeEvent compares against it.
  return QApplication::palette().color(QPalette::Active, QPalette::WindowText);
}

QColor LCocoaTextStaticImpl::disabledTextColor() { return QColor(160, 160, 160); }

void LCocoaTextStaticImpl::changeEvent(QEvent* event) {
  // Only the two standard colours follow the enabled state. A label set to red stays red when
  // disabled, while one still in the standard colour turns grey and back again.
  if (event->type() == QEvent::EnabledChange &&
      (cTextColor == standardTextColor() || cTextColor == disabledTextColor())) {
    cTextColor = isEnabled() ? standardTextColor() : disabledTextColor();
    update();
  }
  QLabel::changeEvent(event);
}

void LCocoaTextStaticImpl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // QLabel's own painting is not used. The frame comes after drawStatic because the background
  // fill covers the whole label and would hide it.
  drawStatic(&painter);
  if (bBezeled) drawFrame(&painter);
}

void LCocoaTextStaticImpl::drawStatic(QPainter* painter) {
  if (visibleRegion().isEmpty()) return;
  if (bDrawsBackground && cBackground.isValid() && cBackground.alpha() > 0) painter->fillRect(rect(), cBackground);
  QRect title = contentsRect();
  // A value keeps off its frame.
  if (bBezeled) title.adjust(3, 0, -3, 0);
  QString label = text();
  if (label.isEmpty()) return;
  painter->setPen(cTextColor);
  QFontMetrics metrics(font());
  int textWidth = metrics.horizontalAdvance(label);
  int textHeight = metrics.height();
  Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
  // Up to 24 points of height counts as room for a single line. Taller labels always take the
  // wrapping path at the end, even for short text.
  if (textWidth <= title.width() && title.height() <= 24) {
    // One line that fits: placed by the alignment, centred vertically.
    int x = title.x();
    // In a space of 100, a text 60 wide moves right by 20 when centred and by 40 when
    // right-aligned; left needs no shift.
    if (horizontal & Qt::AlignHCenter) x += (title.width() - textWidth) / 2;
    if (horizontal & Qt::AlignRight) x += title.width() - textWidth;
    int y = title.y() + (title.height() - textHeight) / 2;
    // Drawing at a point places the baseline, not the top, hence the ascent. With a space 20 high,
    // a line of 16 and an ascent of 12, the top is at 2 and the baseline at 14.
    painter->drawText(QPoint(x, y + metrics.ascent()), label);
    return;
  }
  // Reached with one-line height only when the text is too wide. Without a truncating mode it goes
  // on to the wrapping below.
  if (title.height() <= 24 &&
      (nLineBreakMode == kLineBreakByTruncatingTail || nLineBreakMode == kLineBreakByTruncatingMiddle)) {
    painter->drawText(title, static_cast<int>(horizontal | Qt::AlignVCenter), elidedLine(title.width()));
    return;
  }
  painter->drawText(title, static_cast<int>(horizontal | Qt::AlignTop | Qt::TextWordWrap), label);
}

namespace {

// Toolkit alignment (0 left, 1 centre, 2 right) as a native one; -1 keeps
// the alignment.
int NativeAlignment(int alignment) {
  switch (alignment) {
    case 0:
      return kTextAlignmentLeft;
    case 1:
      return kTextAlignmentCenter;
    case 2:
      return kTextAlignmentRight;
    default:
      return -1;
  }
}

}  // namespace

QWidget* NewStaticTextView(LWindow* window, int x, int y, int width, int height, int id, const char* text,
                           const LStaticStyle* style) {
  auto* field = LCocoaTextStaticImpl::staticWithStringandRect(MakeNSString(text), QRect(x, y, width, height), window);
  field->setID(id);
  // Without a style the label keeps the left alignment from setStatic. An ellipsis value other
  // than 1 or 2 leaves the line break mode as it is.
  if (style) {
    int alignment = NativeAlignment(style->nAlignment);
    if (alignment >= 0) field->setTextAlignment(alignment);
    if (style->nEllipsis == 1) field->setLineBreakMode(kLineBreakByTruncatingMiddle);
    if (style->nEllipsis == 2) field->setLineBreakMode(kLineBreakByTruncatingTail);
  }
  return field;
}

bool IsStaticTextView(QWidget* view) { return dynamic_cast<LCocoaTextStaticImpl*>(view) != nullptr; }

void SetStaticTextViewText(QWidget* view, const char* text) {
  if (auto* field = dynamic_cast<LCocoaTextStaticImpl*>(view)) field->setStaticText(text);
}

void SetStaticTextViewBezeled(QWidget* view, bool bezeled) {
  if (auto* field = dynamic_cast<LCocoaTextStaticImpl*>(view)) field->setBezeled(bezeled);
}

void SetStaticTextViewBackground(QWidget* view, int red, int green, int blue, int alpha) {
  auto* field = dynamic_cast<LCocoaTextStaticImpl*>(view);
  if (!field) return;
  // An alpha of 0 turns the fill off; above 0 it only switches the fill on, as the colour is built
  // from the three colour parts alone.
  field->setDrawsBackground(alpha > 0, QColor(red, green, blue));
  // Set again, so that the text is drawn over the new background.
  if (!field->text().isEmpty()) field->setStaticText(field->text().toUtf8().constData());
}

bool SetTextFieldViewFilter(QWidget* view, LEditFilterFunction filter, LWindow* window) {
  LTextFieldAdditions* field = AsTextField(view);
  // A number field keeps its own check and refuses the filter. On other fields the filter replaces
  // the present formatter, including a length limit.
  if (!field || dynamic_cast<LNumberValueFormatter*>(field->formatter())) return false;
  auto formatter = std::make_unique<LEditControlFormatter>();
  formatter->setFilterFunction(filter);
  formatter->setLlibWindow(window);
  field->setFormatter(std::move(formatter));
  // True only if the field really holds a formatter afterwards.
  return field->formatter() != nullptr;
}

QWidget* NewTextInputView(LWindow* window, int x, int y, int width, int height, int id, const LInputFlags* flags) {
  LInputFlags plain;
  // Points at a local, which is fine because the flags are read only within this call.
  if (!flags) flags = &plain;
  QRect rect(x, y, width, height);
  LCocoaTextInputBase* input;
  if (flags->bFlags[1])
    input = LCocoaTextInputPasswdImpl::inputWithRect(rect, window);
  else
    input = LCocoaTextInputImpl::inputWithRect(rect, window);
  input->setID(id);
  int alignment = NativeAlignment(flags->nAlignment);
  if (alignment >= 0) input->setTextAlignment(alignment);
  // Follows the choice of class, so a password input can be restricted to numbers as well.
  if (flags->bFlags[4]) input->setNumberOnly();
  if (flags->bFlags[5]) {
    // This makes the field read-only now, and the flag below keeps it so when the control is
    // disabled and enabled again.
    input->setEditable(false);
    input->setReadOnlyFlag(true);
  }
  return input;
}

bool IsTextFieldView(QWidget* view) { return AsTextField(view) != nullptr; }

void SetTextFieldViewText(QWidget* view, const char* text) {
  // On a plain text input this also sends the text-changed command before returning, so a handler
  // of that command that sets the text again re-enters it.
  if (LTextFieldAdditions* field = AsTextField(view)) field->setText(text);
}

void GetTextFieldViewText(QWidget* view, char* buffer, int size) {
  // For a view that is not a text field the buffer is left untouched, so the caller should
  // initialise it first.
  if (LTextFieldAdditions* field = AsTextField(view)) field->getText(buffer, size);
}

void GetTextFieldViewTextLong(QWidget* view, LString* text) {
  // The string likewise keeps its old content when the view is no text field.
  if (LTextFieldAdditions* field = AsTextField(view)) field->getTextLong(text);
}
