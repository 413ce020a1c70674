// The numeric up-down input and the level slider. The balloon of a number
// outside the range is shown as a tool tip at the number field.
#include "toolkit/cocoa/LCocoaInputUpDownImpl.h"

#include <QKeyEvent>
#include <QToolTip>
#include <cmath>

#include "foundation/LFormat.h"
#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaNotificationCenter.h"
#include "toolkit/cocoa/LCocoaTextInputImpl.h"
#include "toolkit/cocoa/LCocoaTrackBarImpl.h"
#include "toolkit/cocoa/LCocoaView.h"
#include "toolkit/cocoa/LCocoaViewCommands.h"
#include "toolkit/cocoa/LCocoaWindowLink.h"
#include "toolkit/views/LGuiImage.h"

// Keeps a number field and its arrows in step, and builds a level slider from a track bar and two
// icons. In the up-down input the field holds the number as text while the arrows hold the range,
// the step and their own copy of the value. Typing flows from the field to the arrows, a click on
// the arrows flows back to the field, and the range is checked when editing ends. The level slider
// has no parts until initializeControl has run; before that its level setters do nothing and its
// level getters return 0.
const char* const kNumberRangeMessage = "Please input a number between %0.*f and %0.*f";

namespace {

// Two numbers are the same when they are as single-precision numbers.
bool NearlyEqual(double a, double b) {
  // Both numbers are rounded to float first, so 10.0000001 equals 10. The tolerance is absolute:
  // from 2 upwards neighbouring floats lie further apart than this, so there only identical floats
  // pass.
  return std::fabs(static_cast<float>(a) - static_cast<float>(b)) <= 1.1920929e-7f;
}

}  // namespace

LCocoaInputUpDownImpl::LCocoaInputUpDownImpl(const QRect& frame, LWindow* window)
    : QWidget(nullptr),
      pTextField(new LCocoaTextInputImpl(QRect(QPoint(0, 0), frame.size()), window)),
      pStepper(new LCocoaStepperImpl(QRect(QPoint(0, 0), frame.size()))),
      pWindow(window) {
  pTextField->setParent(this);
  pStepper->setParent(this);
  setFrame(frame);
  LCocoaNotificationCenter::addObserver(this, kLCocoaTextInputChanged, pTextField,
                                        [this](QObject*) { handleTextFieldChanged(); });
  LCocoaNotificationCenter::addObserver(this, kTextDidEndEditingNotification, pTextField,
                                        [this](QObject*) { handleEndEditing(); });
  pStepper->setAction([this] { stepperAction(); });
  pStepper->setValueWraps(false);
  // The filter sees the field's key presses before the field does, which lets eventFilter take the
  // arrow keys and Return.
  pTextField->installEventFilter(this);
  setFormatInteger();
  pTextField->setStringValue(formatValue(0));
  DetachOnWindowDestroy(this, window, [this] { pWindow = nullptr; });
}

// The observers' callbacks hold this object's pointer, so they are removed before the base class
// deletes the child controls.
LCocoaInputUpDownImpl::~LCocoaInputUpDownImpl() { LCocoaNotificationCenter::removeObserver(this); }

void LCocoaInputUpDownImpl::setFrame(const QRect& frame) {
  setGeometry(frame);
  pStepper->setGeometry(0, 0, 13, frame.height());
  // The arrows get their final size first because the field's width is derived from it. With
  // arrows 13 wide in a frame of 100, the field is 84 wide and the arrows start at 87.
  pStepper->sizeToFit();
  int fieldWidth = std::max(0, frame.width() - (pStepper->width() + 3));
  pTextField->setGeometry(0, 0, fieldWidth, frame.height());
  pStepper->move(fieldWidth + 3, (frame.height() - pStepper->height()) / 2);
  update();
}

void LCocoaInputUpDownImpl::setID(int id) {
  nTag = id;
  SetViewTag(this, id);
  pTextField->setID(id + 1);
}

void LCocoaInputUpDownImpl::setFormatDouble(int places) {
  bDecimal = true;
  nFractionDigits = places;
}

void LCocoaInputUpDownImpl::setFormatInteger() {
  bDecimal = false;
  nFractionDigits = 0;
}

// Zero places keep the current kind of format, so a decimal format stays decimal and shows no
// fraction. The text already in the field changes only when a value is next written.
void LCocoaInputUpDownImpl::setDecimalPlaces(int places) {
  if (places != 0) bDecimal = true;
  nFractionDigits = places;
}

void LCocoaInputUpDownImpl::setMin(double value) { pStepper->setMinValue(value); }
double LCocoaInputUpDownImpl::min() const { return pStepper->minValue(); }
void LCocoaInputUpDownImpl::setMax(double value) { pStepper->setMaxValue(value); }
double LCocoaInputUpDownImpl::max() const { return pStepper->maxValue(); }
void LCocoaInputUpDownImpl::setStep(double value) { pStepper->setIncrement(value); }
double LCocoaInputUpDownImpl::step() const { return pStepper->increment(); }

QString LCocoaInputUpDownImpl::formatValue(double value) const {
  // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
  if (!bDecimal) return QString::number(std::llround(value));
  // At most the fraction digits, without trailing zeros.
  char text[kShortTextSize];
  FormatDouble(text, nFractionDigits, 'f', true, value);
  return QString::fromUtf8(text);
}

// A decimal comma is accepted, so "1,5" reads as 1.5. Empty text, or text that is no number, reads
// as 0.
double LCocoaInputUpDownImpl::value() const {
  QString text = pTextField->text().trimmed();
  text.replace(QLatin1Char(','), QLatin1Char('.'));
  return text.toDouble();
}

void LCocoaInputUpDownImpl::setValue(double value) {
  setTextFieldValue(value);
  // The arrows are set directly, because setStepperValue would call OnValueSet again after
  // setTextFieldValue has done so.
  pStepper->setDoubleValue(value);
}

void LCocoaInputUpDownImpl::setTextFieldValue(double value) {
  pTextField->setStringValue(formatValue(value));
  LWindowSpecific::sendCommand(pTextField, static_cast<int>(nTag + 1), pWindow);
  if (pNotify) pNotify->OnValueSet();
}

void LCocoaInputUpDownImpl::setStepperValue(double value) {
  pStepper->setDoubleValue(value);
  if (pNotify) pNotify->OnValueSet();
}

void LCocoaInputUpDownImpl::setReadOnly(bool flag) { pTextField->setEditable(!flag); }

// The arrows already hold the new value here, so only the field is written.
void LCocoaInputUpDownImpl::stepperAction() {
  if (!pTextField->hasFocus()) pTextField->setFocus(Qt::OtherFocusReason);
  setTextFieldValue(pStepper->doubleValue());
  pTextField->textDidChange();
}

void LCocoaInputUpDownImpl::handleTextFieldChanged() { setStepperValue(value()); }

void LCocoaInputUpDownImpl::handleEndEditing() {
  // The typed number is kept because setValue rewrites the text, and the comparison at the end
  // needs what was there before.
  double typed = value();
  double low = min(), high = max();
  // A number outside the range stays in the field as typed, with the balloon below it, and the
  // arrows are not set here. One that equals a limit as a float passes and is clamped: with a
  // maximum of 10, 10.0000001 becomes 10.
  if ((typed < low || typed > high) && !NearlyEqual(typed, low) && !NearlyEqual(typed, high)) {
    char message[kShortTextSize];
    int digits = bDecimal ? nFractionDigits : 0;
    SNPrintf(message, sizeof message, kNumberRangeMessage, digits, low, digits, high);
    sBalloonText = QString::fromUtf8(message);
    QToolTip::showText(pTextField->mapToGlobal(QPoint(0, pTextField->height())), sBalloonText, pTextField);
    return;
  }
  sBalloonText.clear();
  double clamped = typed <= low ? low : std::min(typed, high);
  setValue(clamped);
  // Reports a change only if the rewritten text reads differently, as when 3.7 becomes 4 in an
  // integer format.
  if (value() != typed) pTextField->textDidChange();
}

bool LCocoaInputUpDownImpl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == pTextField && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        // Without a listener, Return goes on to the field as usual.
        if (!pNotify) break;
        pNotify->OnReturnPressed();
        return true;
      case Qt::Key_Down:
        setValue(value() - step());
        return true;
      case Qt::Key_Up:
        setValue(value() + step());
        return true;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

LCocoaVolumeSliderImpl::LCocoaVolumeSliderImpl(const QRect& frame) : QWidget(nullptr) { setGeometry(frame); }

LCocoaVolumeSliderImpl::~LCocoaVolumeSliderImpl() = default;

// Call this once: each call creates a new set of child views. An id given earlier through setID is
// passed to the track bar here.
void LCocoaVolumeSliderImpl::initializeControl(LWindow* window, int iconVolMin, int iconVolMax) {
  pWindow = window;
  DetachOnWindowDestroy(this, window, [this] { pWindow = nullptr; });
  LGuiCocoaImage low, high;
  char name[16];
  std::snprintf(name, sizeof name, "%d", iconVolMin);
  low.LoadResource(name);
  std::snprintf(name, sizeof name, "%d", iconVolMax);
  high.LoadResource(name);

  // This frame is provisional; layoutParts below sets the real one.
  pSlider = new LCocoaTrackBarImpl(QRect(0, -300, 500, 23), window);
  pSlider->setParent(this);
  // Moving the bar sends the level slider's id.
  LWindowSpecific::setCommandId(pSlider, static_cast<int>(nTag), &kTrackBarChangedCommandKey);
  pSlider->cell()->setNumberOfTickMarks(0);
  pSlider->setRange(0, 100);
  pSlider->setTracking(true);
  pSlider->setShowToolTip(true);

  auto makeIcon = [this](const LGuiCocoaImage& image) {
    auto* view = new QLabel(this);
    // A missing picture still yields an empty label, so layoutParts can rely on both icons once
    // the track bar exists.
    if (!image.IsEmpty()) {
      view->setPixmap(QPixmap::fromImage(*image.GetNativeImage()));
      view->resize(image.GetWidth(), image.GetHeight());
    }
    view->setScaledContents(true);
    return view;
  };
  pViewVolMin = makeIcon(low);
  pViewVolMax = makeIcon(high);
  layoutParts();
  pSlider->show();
  // The loaded pictures are released here; the views keep copies.
}

void LCocoaVolumeSliderImpl::setFrame(const QRect& frame) {
  setGeometry(frame);
  // Qt holds back the resize event of a hidden widget until it is shown, so the parts are placed
  // here as well.
  layoutParts();
}

void LCocoaVolumeSliderImpl::resizeEvent(QResizeEvent*) { layoutParts(); }

void LCocoaVolumeSliderImpl::layoutParts() {
  if (!pSlider) return;
  pViewVolMin->setGeometry(0, 0, 23, 23);
  // The 51 points are two icons of 23 and a gap of 5 after the first. At a width of 200 the bar is
  // 149 wide, from 28 to 177, and the second icon fills 177 to 200. Below 51 the bar has no width
  // and the second icon stays at 28.
  int barWidth = std::max(0, width() - 51);
  pSlider->setGeometry(pViewVolMin->width() + 5, 0, barWidth, 23);
  pViewVolMax->setGeometry(barWidth + 28, 0, 23, 23);
}

// Gives 46 once the parts are laid out, and 0 before they exist; the bar and the gap are not
// counted.
int LCocoaVolumeSliderImpl::minimumWidthPoints() const {
  return (pViewVolMin ? pViewVolMin->width() : 0) + (pViewVolMax ? pViewVolMax->width() : 0);
}

void LCocoaVolumeSliderImpl::setLevel(int level) {
  if (pSlider) pSlider->setIntValue(level);
}
int LCocoaVolumeSliderImpl::level() const { return pSlider ? pSlider->value() : 0; }
void LCocoaVolumeSliderImpl::setMinLevel(int level) {
  if (pSlider) pSlider->setMinimum(level);
}
int LCocoaVolumeSliderImpl::minLevel() const { return pSlider ? pSlider->minimum() : 0; }
void LCocoaVolumeSliderImpl::setMaxLevel(int level) {
  if (pSlider) pSlider->setMaximum(level);
}
int LCocoaVolumeSliderImpl::maxLevel() const { return pSlider ? pSlider->maximum() : 0; }

void LCocoaVolumeSliderImpl::setID(int id) {
  nTag = id;
  SetViewTag(this, id);
  // The track bar sends this id when it moves, so it must follow each change of the control's id.
  if (pSlider) LWindowSpecific::setCommandId(pSlider, id, &kTrackBarChangedCommandKey);
}
