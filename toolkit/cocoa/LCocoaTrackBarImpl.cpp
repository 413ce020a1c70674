// Track bars, stand-alone scroll bars and steppers over Qt's slider, scroll
// bar and spin-box arrows. The value tip of a dragged knob is Qt's tool tip.
#include "toolkit/cocoa/LCocoaTrackBarImpl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionSlider>
#include <QStyleOptionSpinBox>
#include <QToolTip>
#include <algorithm>

#include "toolkit/cocoa/LCocoaView.h"
#include "toolkit/cocoa/LCocoaViewCommands.h"
#include "toolkit/cocoa/LCocoaWindowLink.h"

// Turns user input on sliders, scroll bars and steppers into notifications: the two bars send a
// command stored on the view to their window, while the stepper calls a function. A slider drag
// runs in order: the press sends the began command and opens tracking in the cell, value changes
// refresh the tip and send the changed command, and the release closes tracking and sends the
// ended command. The cell holds the tracking flag, which decides whether a tip may show. Both bars
// drop their window pointer when the window is destroyed.
const char kTrackBarTrackingBeganCommandKey = 0;
// The keys are told apart by address, so the zero they hold carries no meaning.
const char kTrackBarTrackingEndedCommandKey = 0;
const char kScrollBarChangedCommandKey = 0;

namespace {

QRect HandleRect(const QSlider* slider) {
  QStyleOptionSlider option;
  option.initFrom(slider);
  option.orientation = slider->orientation();
  option.minimum = slider->minimum();
  option.maximum = slider->maximum();
  // The handle follows sliderPosition, so the rectangle is right in the middle of a drag too.
  option.sliderPosition = slider->sliderPosition();
  option.sliderValue = slider->value();
  option.upsideDown = slider->invertedAppearance();
  option.subControls = QStyle::SC_SliderHandle | QStyle::SC_SliderGroove;
  return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
}

}  // namespace

LCocoaSliderCellImpl::LCocoaSliderCellImpl(QSlider* control) : pControl(control) {}

LCocoaSliderCellImpl::~LCocoaSliderCellImpl() {
  // Qt shares one tool tip across the application, so it is hidden only if this cell put its own
  // text there.
  if (!sTipText.isEmpty()) QToolTip::hideText();
}

// Stores the geometry and paints nothing; QSlider draws the knob itself.
void LCocoaSliderCellImpl::drawKnob() { setKnobBounds(HandleRect(pControl)); }

void LCocoaSliderCellImpl::stopTracking() {
  bTracking = false;
  if (!sTipText.isEmpty()) QToolTip::hideText();
  // An empty text marks the tip as gone, so the destructor won't hide a tip that another widget
  // shows later.
  sTipText.clear();
}

void LCocoaSliderCellImpl::updatetooltip() {
  // Value changes outside a mouse drag, such as from the keyboard, show no tip.
  if (!bTracking) return;
  sTipText = QString::asprintf("%ld", static_cast<long>(pControl->value()));
  // The value has changed but the repaint may still be pending, so the bounds are refreshed before
  // the tip is placed.
  drawKnob();
  QPoint below(_knobBounds.center().x(), _knobBounds.bottom());
  QToolTip::showText(pControl->mapToGlobal(below), sTipText, pControl);
}

void LCocoaSliderCellImpl::drawTickMarks(QPainter* painter) const {
  if (nTickMarks < 1) return;
  QRect bar = pControl->rect();
  QRect knob = HandleRect(pControl);
  bool horizontal = bar.width() > bar.height();
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setPen(QPen(QColor(64, 64, 64), 0));
  // Tick i stands where the knob's centre is for the i-th of the evenly
  // spaced values.
  int first = horizontal ? knob.width() / 2 : knob.height() / 2;
  int span = (horizontal ? bar.width() : bar.height()) - 2 * first;
  int tickLength = 4;
  for (int i = 0; i < nTickMarks; ++i) {
    // Multiplying before dividing keeps rounding errors from adding up. With a bar 200 wide, a
    // knob 20 wide and 10 marks, first is 10 and span 180, giving 10, 30, up to 190. A single mark
    // goes to the middle, which also avoids dividing by zero.
    int at = first + (nTickMarks == 1 ? span / 2 : span * i / (nTickMarks - 1));
    if (horizontal) {
      int y = bar.bottom() - tickLength;
      painter->drawLine(at, y, at, y + tickLength);
    } else {
      int x = bar.right() - tickLength;
      painter->drawLine(x, at, x + tickLength, at);
    }
  }
  painter->restore();
}

LCocoaTrackBarImpl::LCocoaTrackBarImpl(const QRect& frame, LWindow* window)
    : QSlider(Qt::Horizontal, nullptr), pWindow(window), pCell(std::make_unique<LCocoaSliderCellImpl>(this)) {
  setGeometry(frame);
  pCell->setNumberOfTickMarks(10);
  // Makes valueChanged fire during the drag, not just at the release, which the live tip depends
  // on.
  setTracking(true);
  connect(this, &QSlider::valueChanged, this, [this] {
    if (!bSettingValue) trackBarChanged();
  });
  DetachOnWindowDestroy(this, window, [this] { pWindow = nullptr; });
}

LCocoaTrackBarImpl::~LCocoaTrackBarImpl() = default;

void LCocoaTrackBarImpl::setID(int id) { SetViewTag(this, id); }

void LCocoaTrackBarImpl::setIntValue(int value) {
  // setValue emits valueChanged before it returns, so the flag needs to be up just for this call
  // to suppress the command.
  bSettingValue = true;
  setValue(value);
  bSettingValue = false;
}

void LCocoaTrackBarImpl::trackBarChanged() {
  if (!pWindow) return;
  if (bShowToolTip) pCell->updatetooltip();
  LWindowSpecific::sendCommandWithKey(this, &kTrackBarChangedCommandKey, pWindow);
}

void LCocoaTrackBarImpl::mousePressEvent(QMouseEvent* event) {
  if (!isEnabled()) return;
  LWindowSpecific::sendCommandWithKey(this, &kTrackBarTrackingBeganCommandKey, pWindow);
  // Tracking starts before the base class handles the press, because a press on the groove can
  // already change the value and should show the tip.
  pCell->startTracking();
  QSlider::mousePressEvent(event);
}

void LCocoaTrackBarImpl::mouseReleaseEvent(QMouseEvent* event) {
  // The base class goes first, so a value change it makes here is reported before the ended
  // command.
  QSlider::mouseReleaseEvent(event);
  if (!pCell->isTracking()) return;
  pCell->stopTracking();
  LWindowSpecific::sendCommandWithKey(this, &kTrackBarTrackingEndedCommandKey, pWindow);
}

void LCocoaTrackBarImpl::paintEvent(QPaintEvent* event) {
  if (visibleRegion().isEmpty()) return;
  QSlider::paintEvent(event);
  pCell->drawKnob();
  // Painted after the base class, so the marks lie on top of the slider.
  QPainter painter(this);
  pCell->drawTickMarks(&painter);
}

LCocoaScrollBarImpl::LCocoaScrollBarImpl(const QRect& frame, LWindow* window)
    : QScrollBar(frame.width() > frame.height() ? Qt::Horizontal : Qt::Vertical, nullptr), pWindow(window) {
  setGeometry(frame);
  DetachOnWindowDestroy(this, window, [this] { pWindow = nullptr; });
}

LCocoaScrollBarImpl::~LCocoaScrollBarImpl() = default;

void LCocoaScrollBarImpl::setID(int id) {
  SetViewTag(this, id);
  // Connected once however often the id is set; a second connection would send the command twice
  // per move. Values set by the program don't emit actionTriggered.
  if (!bActionSet) connect(this, &QScrollBar::actionTriggered, this, [this] { scrollBarChanged(); });
  bActionSet = true;
}

void LCocoaScrollBarImpl::scrollBarChanged() {
  LWindowSpecific::sendCommandWithKey(this, &kScrollBarChangedCommandKey, pWindow);
}

LCocoaStepperImpl::LCocoaStepperImpl(const QRect& frame) : QWidget(nullptr) { setGeometry(frame); }

void LCocoaStepperImpl::setDoubleValue(double value) {
  // std::clamp requires its upper bound not to be below the lower one; with the limits reversed
  // the value becomes fMin.
  fValue = std::clamp(value, fMin, std::max(fMin, fMax));
  update();
}

// Height is capped at 22 and a zero height becomes 22: 30 gives 22, 18 stays 18.
void LCocoaStepperImpl::sizeToFit() { resize(13, std::min(height() > 0 ? height() : 22, 22)); }

void LCocoaStepperImpl::stepBy(int steps) {
  double value = fValue + steps * fIncrement;
  // With the default range 0 to 59, wrapping takes 59 up to 0 and 0 down to 59. The overshoot is
  // dropped: 58 plus 5 gives 0. Without wrapping, setDoubleValue stops the value at the limit.
  if (bWraps && value > fMax)
    value = fMin;
  else if (bWraps && value < fMin)
    value = fMax;
  setDoubleValue(value);
  // Runs even when the value stayed at its limit.
  if (fnAction) fnAction();
}

void LCocoaStepperImpl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOptionSpinBox option;
  option.initFrom(this);
  option.rect = QRect(0, 0, width(), height() / 2);
  style()->drawPrimitive(QStyle::PE_IndicatorSpinUp, &option, &painter, this);
  // The lower half takes the odd pixel: a height of 21 splits into 10 and 11.
  option.rect = QRect(0, height() / 2, width(), height() - height() / 2);
  style()->drawPrimitive(QStyle::PE_IndicatorSpinDown, &option, &painter, this);
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void LCocoaStepperImpl::mousePressEvent(QMouseEvent* event) {
  if (!isEnabled() || event->button() != Qt::LeftButton) return;
  // The exact middle counts as the lower half, so at height 22 a click at y 11 steps down.
  stepBy(event->position().y() < height() / 2.0 ? 1 : -1);
}
