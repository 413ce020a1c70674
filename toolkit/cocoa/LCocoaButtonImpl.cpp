// The one native button class of every kind of button (LCocoaButtonImpl.h).
#include "toolkit/cocoa/LCocoaButtonImpl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <algorithm>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include "toolkit/LCoolButtonContainer.h"
#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaImageControlImpl.h"
#include "toolkit/cocoa/LCocoaNotificationCenter.h"
#include "toolkit/cocoa/LCocoaRadioButtonGroupImpl.h"
#include "toolkit/cocoa/LCocoaString.h"
#include "toolkit/cocoa/LCocoaView.h"
#include "toolkit/cocoa/LCocoaViewCommands.h"
#include "toolkit/views/LGuiFont.h"
#include "toolkit/views/LPaintContext.h"

// The button watches its window's view so that windowDestroyed can drop the window pointer in
// time. Without a window or a view there is nothing to watch.
LCocoaButtonImpl::LCocoaButtonImpl(const QRect& frame, LWindow* window) : pWindow(window) {
  setGeometry(frame);
  if (window && window->hView)
    LCocoaNotificationCenter::addObserver(this, kLMacWindowDestroyNotification, window->hView,
                                          [this](QObject*) { windowDestroyed(); });
}

// The observer's callback captures this button, so it must be gone before the button is.
LCocoaButtonImpl::~LCocoaButtonImpl() { LCocoaNotificationCenter::removeObserver(this); }

// The frame is a placeholder that ends at y -270, outside the parent, until a layout moves it. No
// parent is given here, so the caller has to put the button into a view.
LCocoaButtonImpl* LCocoaButtonImpl::coolButtonWithID(int id, LWindow* window) {
  auto* button = new LCocoaButtonImpl(QRect(0, -300, 500, 30), window);
  button->setID(id);
  button->setTypeCoolButton();
  return button;
}

LCocoaButtonImpl* LCocoaButtonImpl::checkButtonWithID(int id, LWindow* window) {
  auto* button = new LCocoaButtonImpl(QRect(0, -300, 500, 30), window);
  button->setID(id);
  button->setTypeCheckButton();
  return button;
}

// A grouped button becomes a child of its group, since nextCheckState finds its siblings among the
// group's children. With a null group the button has no parent yet.
LCocoaButtonImpl* LCocoaButtonImpl::radioButtonWithID(int id, const QRect& frame, LWindow* window, const char* text,
                                                      LCocoaRadioButtonGroupImpl* group) {
  auto* button = new LCocoaButtonImpl(frame, window);
  button->setID(id);
  button->setTypeRadioButton();
  button->setText(text);
  if (group) {
    button->setParent(group);
    // Setting a parent hides a widget in Qt, so it must be shown again.
    button->show();
  }
  button->setRadioButtonGroup(group);
  // Setting the parent also moved the button to the parent's origin, so the frame is applied a
  // second time.
  button->setGeometry(frame);
  return button;
}

// Qt calls this on a click. A radio button can be turned on by it but not off: without a group it
// just checks itself, and within one this button gets 1 and the other radio buttons 0. Clicking
// the one that is already on changes nothing.
void LCocoaButtonImpl::nextCheckState() {
  if (!isTypeRadioButton()) {
    QAbstractButton::nextCheckState();
    return;
  }
  if (!radioButtonGroup_) {
    setChecked(true);
    return;
  }
  for (QObject* child : radioButtonGroup_->children()) {
    auto* sibling = dynamic_cast<LCocoaButtonImpl*>(child);
    if (sibling && sibling->isTypeRadioButton()) sibling->setState(sibling == this ? 1 : 0);
  }
}

// The id serves both as the view tag and as the up command. A later setCommandUp can make the two
// differ, which sendCommandUp takes into account.
void LCocoaButtonImpl::setID(int id) {
  SetViewTag(this, id);
  setCommandUp(id);
  // Connected once, so giving the button a new id does not make handleClick run twice for each
  // click.
  if (!clickAction) clickAction = connect(this, &QAbstractButton::clicked, [this] { handleClick(); });
}

void LCocoaButtonImpl::setCommandUp(int command) {
  // -1 clears nothing while the button has no down command.
  if (command == -1 && LWindowSpecific::getCommandId(this, &kButtonDownCommandKey) == -1) return;
  LWindowSpecific::setCommandId(this, command, &kButtonUpCommandKey);
}

// A command other than -1 here changes when the up command goes out: handleClick then leaves it to
// mouseReleaseEvent.
void LCocoaButtonImpl::setCommandDown(int command) {
  LWindowSpecific::setCommandId(this, command, &kButtonDownCommandKey);
}

// The button can outlive its window, so it drops the pointer, stops reacting to clicks and turns
// disabled; the send methods return early for a disabled button.
void LCocoaButtonImpl::windowDestroyed() {
  pWindow = nullptr;
  QObject::disconnect(clickAction);
  setEnabled(false);
  LCocoaNotificationCenter::removeObserver(this, kLMacWindowDestroyNotification);
}

// The size hint depends on the text, so layouts must be told to ask for it again.
void LCocoaButtonImpl::setText(const char* text) {
  QAbstractButton::setText(MakeNSString(text));
  updateGeometry();
}

void LCocoaButtonImpl::getText(char buffer[kShortTextSize]) const {
  CopyNSStringToBuffer(text(), buffer, kShortTextSize);
}

void LCocoaButtonImpl::setTextAlignmentLeft() {
  bAlignLeft = true;
  update();
}

// A new picture changes both the size hint and the drawing, hence a new layout and a repaint.
void LCocoaButtonImpl::setImageWithResourceID(int id) {
  imgImage = LoadResourceImage(id);
  updateGeometry();
  update();
}

void LCocoaButtonImpl::setImageWithResourceName(const char* name) {
  imgImage = LoadResourceImage(name);
  updateGeometry();
  update();
}

// Push button labels are drawn with the ButtonText role, check box and radio labels usually with
// WindowText, so both are set to cover whatever the type is.
void LCocoaButtonImpl::setTextColor(const QColor& color) {
  QPalette pal = palette();
  pal.setColor(QPalette::ButtonText, color);
  pal.setColor(QPalette::WindowText, color);
  setPalette(pal);
}

// Blue marks the on state. Going off sets an empty palette, which returns the button to the
// inherited colours and also drops a colour set earlier through setTextColor.
void LCocoaButtonImpl::updateCheckTypeTextColor() {
  if (state() == 1) {
    setTextColor(QColor(0, 0, 255));
  } else {
    setPalette(QPalette());
  }
}

// The types listed here can hold a state; for another type setState just repaints. The type
// therefore has to be set before the state.
void LCocoaButtonImpl::setButtonTypeInt(unsigned type) {
  _buttonType = type;
  bool stateful = type == kButtonTypePushOnPushOff || type == kButtonTypeSwitch || type == kButtonTypeRadio ||
                  type == kButtonTypeOnOff;
  setCheckable(stateful);
  // Qt's own exclusion works on siblings of one parent and would compete with the group handling
  // in nextCheckState.
  setAutoExclusive(false);
  updateGeometry();
  update();
}

void LCocoaButtonImpl::setTypeCheckBox() { setButtonTypeInt(kButtonTypeSwitch); }

void LCocoaButtonImpl::setTypeCheckButton() {
  setButtonTypeInt(kButtonTypePushOnPushOff);
  setBezelStyle(kBezelRegularSquare);
}

void LCocoaButtonImpl::setTypeCoolButton() {
  setButtonTypeInt(kButtonTypeMomentaryPushIn);
  setBezelStyle(kBezelRegularSquare);
}

// The type number is shared with the help button, so the bezel is part of the kind and has to be
// set along with it.
void LCocoaButtonImpl::setTypePushButton() {
  setButtonTypeInt(kButtonTypeMomentaryLight);
  setBezelStyle(kBezelRounded);
}

void LCocoaButtonImpl::setTypeRadioButton() { setButtonTypeInt(kButtonTypeRadio); }

void LCocoaButtonImpl::setTypeHelpButton() {
  setButtonTypeInt(kButtonTypeMomentaryLight);
  setBezelStyle(kBezelHelpButton);
}

void LCocoaButtonImpl::setTypeDisclosureTriangle() {
  setButtonTypeInt(kButtonTypeOnOff);
  setBezelStyle(kBezelDisclosure);
}

bool LCocoaButtonImpl::isTypeCheckBox() const { return _buttonType == kButtonTypeSwitch; }
bool LCocoaButtonImpl::isTypeCheckButton() const { return _buttonType == kButtonTypePushOnPushOff; }
bool LCocoaButtonImpl::isTypeCoolButton() const { return _buttonType == kButtonTypeMomentaryPushIn; }
// Type number and bezel together name the kind, so changing the bezel later can turn this answer
// to false.
bool LCocoaButtonImpl::isTypePushButton() const {
  return _buttonType == kButtonTypeMomentaryLight && nBezelStyle == kBezelRounded;
}
bool LCocoaButtonImpl::isTypeRadioButton() const { return _buttonType == kButtonTypeRadio; }
// The id counts too: a button with the help bezel but another id is still drawn and sized as a
// help button, yet F1 does not press it.
bool LCocoaButtonImpl::isTypeHelpButton() const {
  return _buttonType == kButtonTypeMomentaryLight && nBezelStyle == kBezelHelpButton &&
         GetViewTag(const_cast<LCocoaButtonImpl*>(this)) == kCmdHelp;
}
bool LCocoaButtonImpl::isTypeDisclosureTriangle() const {
  return _buttonType == kButtonTypeOnOff && nBezelStyle == kBezelDisclosure;
}

// A state other than 0 counts as on, so 2 checks the button just as 1 does.
void LCocoaButtonImpl::setState(int state) {
  if (isCheckable()) setChecked(state != 0);
  update();
}

// Tries to use a key press as a click and returns true if it did. A hidden or disabled button does
// not take part.
bool LCocoaButtonImpl::performKeyEquivalent(QKeyEvent* event) {
  if (!isEnabled() || !isVisible()) return false;
  // The keypad flag is removed so that Enter on the number pad still counts as a plain key. With
  // Shift, Ctrl or another modifier held, the button does not react.
  Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  if (mods != Qt::NoModifier) return false;
  // F1 is the Help button's key in every window that shows one.
  if (event->key() == Qt::Key_F1 && isTypeHelpButton()) {
    click();
    return true;
  }
  if (sKeyEquivalent.isEmpty()) return false;
  bool match = false;
  // A carriage return stands for both the Return and the Enter key, and the escape character for
  // Escape, compared by key code. Other equivalents are compared with the typed text, where case
  // matters: "y" does not match "Y".
  if (sKeyEquivalent == QLatin1String("\r"))
    match = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  else if (sKeyEquivalent == QLatin1String("\x1b"))
    match = event->key() == Qt::Key_Escape;
  else
    match = event->text() == sKeyEquivalent;
  if (!match) return false;
  // click() leads to handleClick through the clicked signal and does not pass through
  // mousePressEvent.
  click();
  return true;
}

// From here on paintEvent hands the drawing to the container, which must stay valid for as long as
// the button can be painted.
void LCocoaButtonImpl::handleCustomDrawWith(LCoolButtonContainer* container) {
  pCoolButtonContainer = container;
  bCustomDraw = true;
  // Without tracking, Qt reports moves only while a mouse button is held, and the repaint in
  // mouseMoveEvent would not follow plain hovering.
  setMouseTracking(true);
  update();
}

// The container draws the hover look, so entering, leaving and moving each ask for a repaint when
// custom drawing is on.
void LCocoaButtonImpl::enterEvent(QEnterEvent* event) {
  if (bCustomDraw) update();
  QAbstractButton::enterEvent(event);
}

void LCocoaButtonImpl::leaveEvent(QEvent* event) {
  if (bCustomDraw) update();
  QAbstractButton::leaveEvent(event);
}

void LCocoaButtonImpl::mouseMoveEvent(QMouseEvent* event) {
  if (bCustomDraw) update();
  QAbstractButton::mouseMoveEvent(event);
}

// Prepares a paint context in pixels and lets the container draw the button by its id. Nothing is
// drawn if the container has no window or the window no longer finds a control with that id.
void LCocoaButtonImpl::drawCustom(const QRect& dirty) {
  LWindow* window = pCoolButtonContainer->pWindow;
  QWidget* view = window ? FindControlById(window->hView, GetViewTag(this)) : nullptr;
  if (!view) return;
  // Drawing happens in pixels.
  double scale = std::max(1.0, window->GetBackingScaleFactor());
  QPainter painter(this);
  // Shrinks the painter's units to pixels: at scale 2 a width of 200 units covers 100 of the
  // widget's own. The dirty rectangle is multiplied by the same scale to match.
  if (scale > 1) painter.scale(1 / scale, 1 / scale);
  LPaintContext context;
  context.context = &painter;
  context.view = view;
  context.rect = {dirty.x() * scale, dirty.y() * scale, dirty.width() * scale, dirty.height() * scale};
  // Taken after the scaling above, so the base transform includes it.
  context.baseTransform = context.GetTransform();
  LGuiFont font;
  font.InitFromControl(view, nullptr, kFontKeep, kFontKeep, kFontKeep, 1, kFontKeep);
  context.SetFont(font);
  pCoolButtonContainer->DrawButton(&context, GetViewTag(this));
  // The local font is declared after the context and so is destroyed before it; the previous font
  // goes back while both still exist.
  context.SetFont(context.previousFont);
}

// Gives the margin between frame and bezel as totals of both sides, so 12 means 6 on the left and
// 6 on the right. On false the outputs are left as they were. sizeHint adds this margin and
// bezelRect takes it off, so the two must agree.
bool LCocoaButtonImpl::bezelPadding(int* horizontal, int* vertical) const {
  if (bCustomDraw || isTypeRadioButton() || nBezelStyle == kBezelShadowlessSquare) return false;
  *horizontal = (isTypeCoolButton() || isTypeCheckButton() || isTypeCheckBox()) ? 4 : 12;
  *vertical = isTypeCoolButton() ? 4 : 3;
  return true;
}

// An odd total puts the extra unit on the right or bottom. A push button of 100 by 30 has padding
// 12 and 3, so its bezel starts at (6, 1) and measures 88 by 27.
QRect LCocoaButtonImpl::bezelRect() const {
  int pw = 0, ph = 0;
  if (!bezelPadding(&pw, &ph)) return rect();
  return rect().adjusted(pw / 2, ph / 2, -(pw - pw / 2), -(ph - ph / 2));
}

void LCocoaButtonImpl::sendCommandDown() {
  if (!isEnabled()) return;
  LWindowSpecific::sendCommandWithKey(this, &kButtonDownCommandKey, pWindow);
}

// Both ids are read before anything is sent, because the command's handler may change them.
void LCocoaButtonImpl::sendCommandUp() {
  if (!isEnabled()) return;
  int up = LWindowSpecific::getCommandId(this, &kButtonUpCommandKey);
  int down = LWindowSpecific::getCommandId(this, &kButtonDownCommandKey);
  LWindowSpecific::sendCommandWithKey(this, &kButtonUpCommandKey, pWindow);
  int tag = GetViewTag(this);
  // The tag goes out as a command of its own unless it was one of the two. After setID(7) there is
  // one command, 7; after a further setCommandUp(9) a click sends 9 and then 7.
  if (tag != up && tag != down) LWindowSpecific::sendCommand(this, tag, pWindow);
}

void LCocoaButtonImpl::handleClick() {
  bClickHandled = true;
  // With a down command set, mouseReleaseEvent sends the up command. Sending it here as well would
  // deliver it twice.
  if (LWindowSpecific::getCommandId(this, &kButtonDownCommandKey) == -1) sendCommandUp();
  // Qt has already switched the check state when clicked is emitted, so the colour follows the new
  // state.
  if (isTypeCheckButton()) updateCheckTypeTextColor();
}

void LCocoaButtonImpl::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    // Cleared at the press and set by handleClick, so after the release it tells whether the press
    // became a click.
    bClickHandled = false;
    // Sent before the base class sees the press, so the button is not yet drawn as down while the
    // command runs.
    sendCommandDown();
    if (bCustomDraw) update();
  }
  QAbstractButton::mousePressEvent(event);
}

void LCocoaButtonImpl::mouseReleaseEvent(QMouseEvent* event) {
  bool left = event->button() == Qt::LeftButton;
  // The base class comes first: it switches the state and emits clicked, so handleClick has run
  // before an up command is sent below.
  QAbstractButton::mouseReleaseEvent(event);
  // A button with a down command sends its up command once the mouse is
  // released, inside the button or not.
  if (left && LWindowSpecific::getCommandId(this, &kButtonDownCommandKey) != -1) sendCommandUp();
}

// Starts from the size for the kind of button, makes room for the picture and adds the bezel
// margin last.
QSize LCocoaButtonImpl::sizeHint() const {
  QStyleOptionButton opt;
  opt.initFrom(this);
  opt.text = text();
  QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, text());
  QSize size;
  if (isTypeHelpButton() || nBezelStyle == kBezelHelpButton) {
    size = QSize(21, 21);
  } else if (isTypeCheckBox()) {
    size = style()->sizeFromContents(QStyle::CT_CheckBox, &opt, textSize, this);
  } else if (isTypeRadioButton()) {
    size = style()->sizeFromContents(QStyle::CT_RadioButton, &opt, textSize, this);
  } else if (isTypeDisclosureTriangle()) {
    size = QSize(13, 13);
  } else {
    size = style()->sizeFromContents(QStyle::CT_PushButton, &opt, textSize, this);
  }
  // Above the text, the picture sets a minimum: 32 by 32 with text 16 high needs at least 44 by
  // 58, and a larger size from the style is kept. Beside the text, it adds its width plus 4, and
  // the height is at least the picture's plus 8.
  if (!imgImage.isNull() && nImagePosition != kNoImage) {
    QSize picture = imgImage.deviceIndependentSize().toSize();
    if (nImagePosition == kImageAbove)
      size = size.expandedTo(QSize(picture.width() + 12, picture.height() + textSize.height() + 10));
    else
      size = QSize(size.width() + picture.width() + 4, std::max(size.height(), picture.height() + 8));
  }
  int pw = 0, ph = 0;
  // bezelRect takes this margin off again when painting; without it here the label would have too
  // little room.
  if (bezelPadding(&pw, &ph)) size += QSize(pw, ph);
  return size;
}

// Places picture and title in the box as one unit, either stacked or side by side, after a small
// inner margin.
void LCocoaButtonImpl::drawImageAndTitle(QPainter* painter, const QRect& box) {
  QRect inner = box.adjusted(4, 2, -4, -2);
  QString title = text();
  // Without a title the picture counts as image only, so no height is set aside for a line of
  // text.
  int position = title.isEmpty() ? kImageOnly : nImagePosition;
  QSize picture;
  if (!imgImage.isNull() && position != kNoImage) {
    picture = imgImage.deviceIndependentSize().toSize();
    int room = position == kImageAbove ? inner.height() - fontMetrics().height() - 2 : inner.height();
    // The picture is shrunk, not enlarged, and keeps its proportions: 40 by 40 with room for 20
    // becomes 20 by 20. The lower limit of 1 keeps a very flat button from giving a zero or
    // negative height.
    if (picture.height() > room) picture.scale(picture.width(), std::max(room, 1), Qt::KeepAspectRatio);
  }
  QFontMetrics metrics = fontMetrics();
  int textWidth = title.isEmpty() ? 0 : metrics.horizontalAdvance(title);
  // The gap exists only between two things; with one of them missing it would push the other off
  // centre.
  int gap = picture.isEmpty() || title.isEmpty() ? 0 : 4;
  auto drawPicture = [&](int x, int y) {
    if (picture.isEmpty()) return;
    // The target has the logical size, so an image with two pixels per unit is fitted into it and
    // not drawn twice as large.
    painter->drawImage(QRect(QPoint(x, y), picture), imgImage);
  };
  auto drawTitle = [&](const QRect& where, Qt::Alignment alignment) {
    if (title.isEmpty()) return;
    style()->drawItemText(painter, where, static_cast<int>(alignment | Qt::AlignVCenter), palette(), isEnabled(), title,
                          QPalette::ButtonText);
  };
  if (position == kImageAbove) {
    int total = picture.height() + 2 + metrics.height();
    // Centres the stack vertically: with an inner height of 50, a picture of 24 and a font height
    // of 16 the total is 42, so it starts 4 below the inner edge.
    int y = inner.y() + (inner.height() - total) / 2;
    drawPicture(inner.center().x() - picture.width() / 2, y);
    drawTitle(QRect(inner.x(), y + picture.height() + 2, inner.width(), metrics.height()), Qt::AlignHCenter);
    return;
  }
  int total = picture.width() + gap + textWidth;
  // Centred unless aligned left: an inner width of 100 with a picture of 16, a gap of 4 and text
  // of 50 makes a total of 70 and starts 15 in. Text wider than the room gives a negative offset
  // and runs over both sides.
  int x = bAlignLeft ? inner.x() + 2 : inner.x() + (inner.width() - total) / 2;
  int pictureY = inner.y() + (inner.height() - picture.height()) / 2;
  if (position == kImageRight) {
    drawTitle(QRect(x, inner.y(), textWidth, inner.height()), Qt::AlignLeft);
    drawPicture(x + textWidth + gap, pictureY);
  } else {
    drawPicture(x, pictureY);
    drawTitle(QRect(x + picture.width() + gap, inner.y(), textWidth + 1, inner.height()), Qt::AlignLeft);
  }
}

// With a container the whole look is its own; otherwise the kind of button picks what the Qt style
// draws, and the help button is drawn by hand.
void LCocoaButtonImpl::paintEvent(QPaintEvent* event) {
  if (visibleRegion().isEmpty()) return;
  if (bCustomDraw && pCoolButtonContainer) {
    drawCustom(event->rect());
    return;
  }
  QPainter painter(this);
  QStyleOptionButton opt;
  opt.initFrom(this);
  // The style draws within the bezel, not the whole widget, which leaves the margin that sizeHint
  // added.
  opt.rect = bezelRect();
  opt.text = text();
  // initFrom fills in general widget states such as enabled and focus, but not pressed or checked,
  // so these are added by hand.
  if (QAbstractButton::isDown()) opt.state |= QStyle::State_Sunken;
  opt.state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
  if (isTypeCheckBox()) {
    style()->drawControl(QStyle::CE_CheckBox, &opt, &painter, this);
  } else if (isTypeRadioButton()) {
    style()->drawControl(QStyle::CE_RadioButton, &opt, &painter, this);
  } else if (isTypeDisclosureTriangle()) {
    // The arrow points down while the button is on and right while it is off.
    style()->drawPrimitive(isChecked() ? QStyle::PE_IndicatorArrowDown : QStyle::PE_IndicatorArrowRight, &opt, &painter,
                           this);
  } else if (nBezelStyle == kBezelHelpButton) {
    QRect box = opt.rect;
    // The circle fills the button whatever margin its frame was given.
    int side = qMin(width(), height()) - 4;
    // Sized by the shorter side of the widget but centred in the bezel: a button of 100 by 24 gets
    // a circle of 20.
    QRect circle(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    painter.setRenderHint(QPainter::Antialiasing);
    // With the keyboard focus the ring takes the selection colour, so that
    // Tab shows where it went.
    if (hasFocus())
      painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    else
      painter.setPen(palette().color(QPalette::Mid));
    painter.setBrush(QAbstractButton::isDown() ? palette().color(QPalette::Mid) : palette().color(QPalette::Button));
    painter.drawEllipse(circle);
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.drawText(circle, Qt::AlignCenter, QStringLiteral("?"));
  } else {
    // A button that answers to Return is drawn as the default one. This affects the look; the key
    // itself is handled in performKeyEquivalent.
    if (sKeyEquivalent == QLatin1String("\r")) opt.features |= QStyleOptionButton::DefaultButton;
    if (!imgImage.isNull() && nImagePosition != kNoImage) {
      // The title is taken out so that the style draws just the bevel; drawImageAndTitle adds the
      // text, which would otherwise risk appearing twice.
      opt.text.clear();
      style()->drawControl(QStyle::CE_PushButtonBevel, &opt, &painter, this);
      drawImageAndTitle(&painter, opt.rect);
    } else if (bAlignLeft) {
      // The style would centre the label, so the button is drawn empty and the text is put on top,
      // 6 in from the left.
      QString label = opt.text;
      opt.text.clear();
      style()->drawControl(QStyle::CE_PushButton, &opt, &painter, this);
      QRect textRect = opt.rect.adjusted(6, 0, -6, 0);
      style()->drawItemText(&painter, textRect, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), label,
                            QPalette::ButtonText);
    } else {
      style()->drawControl(QStyle::CE_PushButton, &opt, &painter, this);
    }
  }
}

namespace {

// Null for a null view or another kind of widget, so the functions below accept any view and do
// nothing, or return 0 or false, if it is no button.
LCocoaButtonImpl* AsButton(QWidget* view) { return dynamic_cast<LCocoaButtonImpl*>(view); }

}  // namespace

// Sets no kind: the button keeps the initial type of its class until ApplyButtonStyle or
// SetButtonViewPushType gives it one. It also has no parent yet.
QWidget* NewButtonView(LWindow* window, int x, int y, int width, int height, int id, const char* text) {
  auto* button = new LCocoaButtonImpl(QRect(x, y, width, height), window);
  button->setID(id);
  button->setText(text);
  return button;
}

QWidget* NewCheckBoxView(LWindow* window, int x, int y, int width, int height, int id, const char* text) {
  auto* button = new LCocoaButtonImpl(QRect(x, y, width, height), window);
  button->setID(id);
  button->setText(text);
  button->setTypeCheckBox();
  button->setTextAlignmentLeft();
  return button;
}

namespace {
// The property of a window view that holds its current radio group.
constexpr char kCurrentRadioGroupProperty[] = "pwCurrentRadioGroup";
}  // namespace

// The group takes the view's present size and becomes its current one. An earlier group stays in
// the view with its buttons but is no longer found through the property.
QWidget* NewRadioGroupView(QWidget* windowView) {
  if (!windowView) return nullptr;
  auto* group = new LCocoaRadioButtonGroupImpl(QRect(QPoint(0, 0), windowView->size()), windowView);
  group->show();
  // Stored as a QObject pointer, the same type that GetCurrentRadioGroupView asks for; another
  // type might not convert back.
  windowView->setProperty(kCurrentRadioGroupProperty, QVariant::fromValue(static_cast<QObject*>(group)));
  return group;
}

// Null before the first NewRadioGroupView, since an unset property yields a null pointer and the
// cast passes it through.
QWidget* GetCurrentRadioGroupView(QWidget* windowView) {
  if (!windowView) return nullptr;
  auto* group = windowView->property(kCurrentRadioGroupProperty).value<QObject*>();
  return dynamic_cast<LCocoaRadioButtonGroupImpl*>(group);
}

bool IsRadioGroupView(QWidget* view) { return dynamic_cast<LCocoaRadioButtonGroupImpl*>(view) != nullptr; }

// A view that is no radio group casts to null, and the button is then made without a group and
// without a parent.
QWidget* NewRadioButtonView(LWindow* window, int x, int y, int width, int height, int id, const char* text,
                            QWidget* group) {
  return LCocoaButtonImpl::radioButtonWithID(id, QRect(x, y, width, height), window, text,
                                             dynamic_cast<LCocoaRadioButtonGroupImpl*>(group));
}

// Chooses the kind first and then where text and picture go. A null style counts as a default one,
// and the help id wins over the style's flags. The title has to be set beforehand, because an
// empty one selects the image-only layout.
void ApplyButtonStyle(QWidget* view, const LButtonStyle* style) {
  LCocoaButtonImpl* button = AsButton(view);
  if (!button) return;
  LButtonStyle plain;
  if (!style) style = &plain;
  if (GetViewTag(button) == kCmdHelp)
    button->setTypeHelpButton();
  else if (style->bFlags[2])
    button->setTypeCheckButton();
  else
    button->setTypeCoolButton();
  // Kinds other than 1 and 2 are treated as having no picture, so just the placing of the text is
  // settled here.
  if (style->nImageKind != 1 && style->nImageKind != 2) {
    if (style->nTextPosition == 0)
      button->setTextAlignmentLeft();
    else
      button->setImagePosition(kNoImage);
    return;
  }
  if (button->text().isEmpty()) {
    button->setImagePosition(kImageOnly);
  } else if (style->nTextPosition == 0) {
    // Position 0 and the remaining values both put the picture on the left. The difference is that
    // 0 starts at the left edge, while the others centre picture and text together.
    button->setTextAlignmentLeft();
    button->setImagePosition(kImageLeft);
  } else if (style->nTextPosition == 2) {
    button->setTextBelowImage();
  } else {
    button->setImagePosition(kImageLeft);
  }
}

bool IsButtonView(QWidget* view) { return AsButton(view) != nullptr; }

// Goes by the present type, so a button turned into a push button by SetButtonViewPushType no
// longer counts.
bool IsCoolButtonView(QWidget* view) {
  LCocoaButtonImpl* button = AsButton(view);
  return button && button->isTypeCoolButton();
}

void SetButtonViewPushType(QWidget* view) {
  if (LCocoaButtonImpl* button = AsButton(view)) button->setTypePushButton();
}

void SetButtonViewTitle(QWidget* view, const char* text) {
  if (LCocoaButtonImpl* button = AsButton(view)) button->setText(text);
}

// The buffer is not written when the view is no button, so the caller should give it a value
// first.
void GetButtonViewTitle(QWidget* view, char buffer[kShortTextSize]) {
  if (LCocoaButtonImpl* button = AsButton(view)) button->getText(buffer);
}

// The key is UTF-8 text. A null pointer becomes an empty string, which performKeyEquivalent treats
// as no key at all.
void SetButtonViewKeyEquivalent(QWidget* view, const char* key) {
  if (LCocoaButtonImpl* button = AsButton(view)) button->setKeyEquivalent(QString::fromUtf8(key));
}

int GetButtonViewState(QWidget* view) {
  LCocoaButtonImpl* button = AsButton(view);
  return button ? button->state() : 0;
}

void SetButtonViewState(QWidget* view, int state) {
  if (LCocoaButtonImpl* button = AsButton(view)) button->setState(state);
}

// For a radio button just the low byte counts: 0x101 turns it on and 0x100 turns it off. A check
// button also gets its colour updated here, since a state set from code does not pass through
// handleClick.
void SetCheckViewState(QWidget* view, int state) {
  LCocoaButtonImpl* button = AsButton(view);
  if (!button) return;
  if (button->isTypeRadioButton()) {
    button->setState(state & 0xFF);
    return;
  }
  button->setState(state);
  if (button->isTypeCheckButton()) button->updateCheckTypeTextColor();
}

// The width includes picture and bezel margin as counted by sizeHint, so it can be used as the
// frame's width directly.
int GetButtonViewPreferredWidth(QWidget* view) {
  LCocoaButtonImpl* button = AsButton(view);
  return button ? button->sizeHint().width() : 0;
}

// On false neither output is written, whether the view is no button or its kind has no margin.
bool GetButtonViewBezelPadding(QWidget* view, int* horizontal, int* vertical) {
  LCocoaButtonImpl* button = AsButton(view);
  return button && button->bezelPadding(horizontal, vertical);
}
