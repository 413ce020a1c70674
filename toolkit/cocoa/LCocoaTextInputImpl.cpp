// The single-line text and password inputs of the native side
// (LCocoaTextInputImpl.h).
#include "toolkit/cocoa/LCocoaTextInputImpl.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <cmath>

#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaNotificationCenter.h"
#include "toolkit/cocoa/LCocoaView.h"
#include "toolkit/cocoa/LCocoaViewCommands.h"
#include "toolkit/views/LGuiFont.h"

// Turns what happens in a single-line edit field into commands for its window. The edit field's
// own signals and events reach two virtual methods, textDidChange and textDidEndEditing, which the
// text and password inputs answer differently. An optional formatter, owned by the input and used
// as its validator, checks typing, and the message of a refusal is queued and shown later. The
// window pointer is cleared when the window announces its destruction, so queued work tests it
// again before use. The cell at the end only draws text and shares no state with the inputs.
LCocoaTextInputBase::LCocoaTextInputBase(const QRect& rect, LWindow* window) : QLineEdit(nullptr), pWindow(window) {
  setGeometry(rect);
  setInput();
  // With this policy Qt delivers right presses to mousePressEvent, which the right-click command
  // depends on.
  setContextMenuPolicy(Qt::PreventContextMenu);
  setFont(QApplication::font());
  // textEdited fires for edits by the user only, so text set by the program does not come through
  // here.
  connect(this, &QLineEdit::textEdited, [this] { textDidChange(); });
  connect(this, &QLineEdit::inputRejected, [this] {
    if (pFormatter) didFailToValidatePartialString(pFormatter->lastError());
  });
  // A window object that goes away detaches its controls first.
  if (window && window->hView)
    LCocoaNotificationCenter::addObserver(this, kLMacWindowDestroyNotification, window->hView,
                                          [this](QObject*) { pWindow = nullptr; });
}

// The registered callbacks capture this, so they must not outlive the input.
LCocoaTextInputBase::~LCocoaTextInputBase() { LCocoaNotificationCenter::removeObserver(this); }

// Makes the field editable at once but leaves bReadOnlyFlag alone: when that flag is set, the next
// change of the enabled state makes the field read-only again.
void LCocoaTextInputBase::setInput() {
  setTextAlignmentLeft();
  setFrame(false);
  setAutoFillBackground(true);
  QLineEdit::setReadOnly(false);
}

// For example, with no command kept and control id 12, the text input sends 12, while a caller
// that passes false sends the negative value itself.
void LCocoaTextInputBase::sendKeyedCommand(const void* key, bool idWhenNone) {
  int command = LWindowSpecific::getCommandId(this, key);
  if (command < 0 && idWhenNone) command = GetViewTag(this);
  LWindowSpecific::sendCommand(this, command, pWindow);
}

namespace {

// A refused key's text in the window's balloon at the input.
void ShowRefusalInBalloon(LWindow* window, int id, const char* text) {
  window->ShowBubbleTip(&window->bubbleTip, id, text, 0, nullptr);
}

// A static inside a function, returned by reference, so that setRefusalTipShower can replace the
// one value all inputs share.
LRefusalTipShower& RefusalTipShower() {
  static LRefusalTipShower shower = ShowRefusalInBalloon;
  return shower;
}

}  // namespace

// Applies to messages already queued as well, because the shower is looked up when the queued call
// runs.
void LCocoaTextInputBase::setRefusalTipShower(LRefusalTipShower shower) {
  RefusalTipShower() = shower ? shower : ShowRefusalInBalloon;
}

void LCocoaTextInputBase::setFormatter(std::unique_ptr<LFormatter> formatter) {
  // The line edit does not own its validator. It gets the new one before the assignment below
  // destroys the old one, so it is never left with a deleted validator; null removes the check.
  setValidator(formatter.get());
  pFormatter = std::move(formatter);
}

void LCocoaTextInputBase::didFailToValidatePartialString(const QString& error) {
  if (error.isEmpty()) return;
  // Shown after the current event, never inside the check of the edit.
  QPointer<LCocoaTextInputBase> input(this);
  // The bytes are copied into the queued call, since the error belongs to the caller and may be
  // gone by then.
  QByteArray text = error.toUtf8();
  QMetaObject::invokeMethod(
      this,
      [input, text] {
        // By the time this runs the input may have been deleted, which empties the QPointer, or
        // its window destroyed, which clears pWindow.
        if (!input || !input->pWindow) return;
        RefusalTipShower()(input->pWindow, GetViewTag(input), text.constData());
      },
      Qt::QueuedConnection);
}

void LCocoaTextInputBase::rightMouseDown() { sendKeyedCommand(&kRightClickCommandKey, false); }

void LCocoaTextInputBase::changeEvent(QEvent* event) {
  // Enabling makes the field writable unless bReadOnlyFlag is set, whatever setEditable said
  // before. A field that must stay read-only therefore needs the flag too.
  if (event->type() == QEvent::EnabledChange) QLineEdit::setReadOnly(!isEnabled() || bReadOnlyFlag);
  QLineEdit::changeEvent(event);
}

void LCocoaTextInputBase::focusInEvent(QFocusEvent* event) {
  // The focus is given before the press that brought it is delivered.
  bClickingIn = bSelectsAllOnClickIn && event->reason() == Qt::MouseFocusReason &&
                (QGuiApplication::mouseButtons() & Qt::LeftButton);
  QLineEdit::focusInEvent(event);
}

void LCocoaTextInputBase::focusOutEvent(QFocusEvent* event) {
  bClickingIn = false;
  // Editing ends when the focus goes to another control or is taken away,
  // not when the window or a menu takes it for a while.
  Qt::FocusReason reason = event->reason();
  // Tabbing to another control ends editing, while switching to another application or opening a
  // popup does not. The commands go out before QLineEdit handles the loss of focus.
  if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) textDidEndEditing();
  QLineEdit::focusOutEvent(event);
}

void LCocoaTextInputBase::keyPressEvent(QKeyEvent* event) {
  // Only keys with Ctrl or Alt are offered as shortcuts. One that nobody takes falls through to
  // the line edit, so its own editing keys still work.
  if ((event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
      LWindowSpecific::performKeyEquivalentCommon(this, event)) {
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void LCocoaTextInputBase::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    // A right press while the left button is still down cancels the pending select-all.
    bClickingIn = false;
    rightMouseDown();
    event->accept();
    return;
  }
  QLineEdit::mousePressEvent(event);
}

void LCocoaTextInputBase::mouseReleaseEvent(QMouseEvent* event) {
  // The line edit goes first so that the selection is final when hasSelectedText is asked below.
  QLineEdit::mouseReleaseEvent(event);
  // The click that brought the focus in selects the whole text unless it
  // dragged out a selection of its own.
  if (!bClickingIn) return;
  bClickingIn = false;
  if (event->button() == Qt::LeftButton && !hasSelectedText()) selectAll();
}

LCocoaTextInputImpl* LCocoaTextInputImpl::inputWithRect(const QRect& rect, LWindow* window) {
  return new LCocoaTextInputImpl(rect, window);
}

LCocoaTextInputImpl::LCocoaTextInputImpl(const QRect& rect, LWindow* window) : LCocoaTextInputBase(rect, window) {
  // LTextFieldAdditions::setText posts this with the input as sender, so text set that way counts
  // as a change. Calling setStringValue directly posts nothing and sends no command.
  LCocoaNotificationCenter::addObserver(this, kLCocoaTextInputSetText, this, [this](QObject*) {
    // The cast of a null formatter gives null, so an input without one simply skips this.
    if (auto* numbers = dynamic_cast<LNumberValueFormatter*>(pFormatter.get())) numbers->clearPartialString();
    textDidChange();
  });
}

LCocoaTextInputImpl::~LCocoaTextInputImpl() = default;

void LCocoaTextInputImpl::textDidChange() {
  if (pWindow && pWindow->bubbleTip.hTarget != this) pWindow->HideBubbleTip(&pWindow->bubbleTip);
  // Set before the command goes out, so a handler that asks textChanged sees true. It stays set
  // until setTextChanged(false).
  _textChanged = true;
  sendKeyedCommand(&kTextChangedCommandKey, true);
  LCocoaNotificationCenter::postNotificationName(kLCocoaTextInputChanged, this);
}

void LCocoaTextInputImpl::textDidEndEditing() {
  // The formatter's partial text is dropped before the command and the notification, whose
  // handlers may read or replace the text.
  if (auto* numbers = dynamic_cast<LNumberValueFormatter*>(pFormatter.get())) numbers->clearPartialString();
  sendKeyedCommand(&kKillFocusCommandKey, true);
  LCocoaNotificationCenter::postNotificationName(kTextDidEndEditingNotification, this);
}

void LCocoaTextInputImpl::setFormatDecimal(bool decimal) {
  // Replaces the formatter together with any length limit it held, so setMaximumTextLength has to
  // be called after this.
  auto numbers = std::make_unique<LNumberValueFormatter>();
  numbers->setDecimalFormat(decimal);
  setFormatter(std::move(numbers));
}

void LCocoaTextInputImpl::setMaximumTextLength(unsigned length) {
  // A limit of 10 on a plain field installs a length formatter, and a later 0 is handed to that
  // same formatter. A formatter of another kind, such as an edit filter, is kept and the limit
  // ignored.
  if (auto* limit = dynamic_cast<LTextMaxLengthFormatter*>(pFormatter.get())) {
    limit->setMaximumTextLength(length);
  } else if (auto* numbers = dynamic_cast<LNumberValueFormatter*>(pFormatter.get())) {
    numbers->setMaximumTextLength(length);
  } else if (!pFormatter && length > 0) {
    auto limit = std::make_unique<LTextMaxLengthFormatter>();
    limit->setMaximumTextLength(length);
    setFormatter(std::move(limit));
  }
}

void LCocoaTextInputImpl::setAcceptsFirstResponder(bool flag) {
  _acceptsFirstResponder = flag;
  setFocusPolicy(flag ? Qt::StrongFocus : Qt::NoFocus);
}

void LCocoaTextInputImpl::setPrompt(const QString& prompt) {
  _prompt = prompt;
  update();
}

void LCocoaTextInputBase::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::Mid));
  // A one-pixel outline reaches one pixel past the given width and height, so a 100 by 20 field
  // needs a 99 by 19 rectangle to keep its right and bottom edges visible.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void LCocoaTextInputImpl::paintEvent(QPaintEvent* event) {
  // The base method's painter has ended when it returns, which matters because a widget can have
  // only one active painter.
  LCocoaTextInputBase::paintEvent(event);
  QPainter painter(this);
  if (text().isEmpty() && !_prompt.isEmpty()) {
    int h = static_cast<int>(std::lround(font().pointSizeF() * GetFontHeightScale()));
    // With a text height of 16 in a field 24 high, the prompt starts 4 points from the top. The
    // box reaches below the field, but top alignment makes only its upper edge count.
    QRect box(7, (height() - h) / 2, width(), height());
    painter.setPen(QColor(Qt::lightGray));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, _prompt);
  }
}

LCocoaTextInputPasswdImpl* LCocoaTextInputPasswdImpl::inputWithRect(const QRect& rect, LWindow* window) {
  return new LCocoaTextInputPasswdImpl(rect, window);
}

LCocoaTextInputPasswdImpl::LCocoaTextInputPasswdImpl(const QRect& rect, LWindow* window)
    : LCocoaTextInputBase(rect, window) {
  setEchoMode(QLineEdit::Password);
  LCocoaNotificationCenter::addObserver(this, kTextDidEndEditingNotification, this,
                                        [this](QObject* object) { handleEndEditing(object); });
}

LCocoaTextInputPasswdImpl::~LCocoaTextInputPasswdImpl() = default;

// Runs for typed changes only: LTextFieldAdditions::setText posts its notification just for
// LCocoaTextInputImpl, so a password set by the program sends no command.
void LCocoaTextInputPasswdImpl::textDidChange() { sendKeyedCommand(&kTextChangedCommandKey, false); }

void LCocoaTextInputPasswdImpl::textDidEndEditing() { sendKeyedCommand(&kKillFocusCommandKey, false); }

void LCocoaTextInputPasswdImpl::setMaximumTextLength(unsigned length) {
  // The order matters: a foreign formatter has to go before the next line can see that none is
  // left. With a numbers formatter, a limit of 8 ends in a new length formatter holding 8, and a
  // limit of 0 ends with no formatter.
  if (pFormatter && !dynamic_cast<LTextMaxLengthFormatter*>(pFormatter.get())) setFormatter(nullptr);
  if (length > 0 && !pFormatter) setFormatter(std::make_unique<LTextMaxLengthFormatter>());
  if (auto* limit = dynamic_cast<LTextMaxLengthFormatter*>(pFormatter.get())) limit->setMaximumTextLength(length);
}

void LCocoaTextInputPasswdImpl::handleEndEditing(QObject* object) {
  // An object that is not a text field is ignored. Setting the string this way does not send the
  // text-changed command.
  if (auto* field = AsTextField(dynamic_cast<QWidget*>(object))) setStringValue(field->stringValue());
}

QRect LCocoaTextInputImplCell::titleRectForBounds(const QRect& bounds) const {
  int textHeight = QFontMetrics(fntText).height() + 1;
  // With bounds 30 high and a line of 17, half of 13 is 6.5 and rounds to 7. Bounds lower than the
  // line give a negative offset, so the text sticks out evenly above and below.
  int offset = static_cast<int>(std::lround((bounds.height() - textHeight) / 2.0));
  return QRect(bounds.x() + 5, bounds.y() + offset, bounds.width() - 10, textHeight);
}

void LCocoaTextInputImplCell::drawInteriorWithFrame(QPainter* painter, const QRect& frame, const QString& text,
                                                    const QColor& background, const QColor& foreground) const {
  painter->fillRect(frame, background);
  // The painter keeps this font and pen afterwards, so a caller that needs its own must save and
  // restore them.
  painter->setFont(fntText);
  painter->setPen(foreground);
  painter->drawText(titleRectForBounds(frame), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}
