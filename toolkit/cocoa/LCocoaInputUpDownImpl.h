// Compound controls that lay out their parts themselves:
// LCocoaInputUpDownImpl, a number field with up and down arrows at its right
// and a minimum, maximum, step and number of decimal places; and
// LCocoaVolumeSliderImpl, the level slider: a track bar between an icon for
// the low end and one for the high end. FindControlById looks inside up-down
// inputs, where the number field carries the control id + 1.
#pragma once
#include <QLabel>
#include <QWidget>

#include "toolkit/LChoiceControls.h"

class LWindow;
class LCocoaTextInputImpl;
class LCocoaStepperImpl;
class LCocoaTrackBarImpl;

// The program's icons for the two ends of a level slider.
constexpr int kIconLevelLow = 350;
constexpr int kIconLevelHigh = 351;

// The balloon text of a number outside the range.
extern const char* const kNumberRangeMessage;  // "Please input a number between %0.*f and %0.*f"

class LCocoaInputUpDownImpl : public QWidget {
 public:
  LCocoaInputUpDownImpl(const QRect& frame, LWindow* window);
  ~LCocoaInputUpDownImpl() override;

  // The number field fills the frame but for the arrows, 3 points right of it.
  void setFrame(const QRect& frame);
  // Tag = id; the number field's id = id + 1.
  void setID(int id);
  // At most n fraction digits; an integer format; the fraction digits of the
  // current format (a decimal format unless n is 0).
  void setFormatDouble(int places);
  void setFormatInteger();
  void setDecimalPlaces(int places);
  void setMin(double value);
  double min() const;
  void setMax(double value);
  double max() const;
  void setStep(double value);
  double step() const;
  // The number in the field.
  double value() const;
  // Shows the value, sends the number field's id as a command, sets the
  // arrows, tells the listener.
  void setValue(double value);
  // The same without the arrows; the arrows alone.
  void setTextFieldValue(double value);
  void setStepperValue(double value);
  // The number field is editable when the flag is clear. (Enabling the view
  // enables both parts.)
  void setReadOnly(bool flag);
  LDecimalInputControlNotify* notify() const { return pNotify; }
  void setNotify(LDecimalInputControlNotify* listener) { pNotify = listener; }
  LCocoaTextInputImpl* textField() const { return pTextField; }
  LCocoaStepperImpl* stepper() const { return pStepper; }
  long long tag() const { return nTag; }
  // The balloon shown for a number outside the range ("" when none shows).
  const QString& balloonText() const { return sBalloonText; }

  // Events of the parts.
  void stepperAction();
  void handleTextFieldChanged();
  void handleEndEditing();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The text of a value in the current format.
  QString formatValue(double value) const;

  LCocoaTextInputImpl* pTextField;                // the number field (a child)
  LCocoaStepperImpl* pStepper;                    // the arrows (a child)
  LDecimalInputControlNotify* pNotify = nullptr;  // not owned; null when none
  LWindow* pWindow;                               // owning window (not owned)
  long long nTag = 0;                             // the control id
  bool bDecimal = false;                          // decimal format (else integer)
  int nFractionDigits = 0;                        // at most this many fraction digits
  QString sBalloonText;                           // the range balloon's text; empty when none
};

class LCocoaVolumeSliderImpl : public QWidget {
 public:
  explicit LCocoaVolumeSliderImpl(const QRect& frame);
  ~LCocoaVolumeSliderImpl() override;

  // Loads the icons by resource id and builds the parts.
  void initializeControl(LWindow* window, int iconVolMin, int iconVolMax);
  void setFrame(const QRect& frame);
  // The two icons side by side.
  int minimumWidthPoints() const;
  void setLevel(int level);
  int level() const;
  void setMinLevel(int level);
  int minLevel() const;
  void setMaxLevel(int level);
  int maxLevel() const;
  void setID(int id);
  long long tag() const { return nTag; }
  LCocoaTrackBarImpl* slider() const { return pSlider; }
  QLabel* viewVolMin() const { return pViewVolMin; }
  QLabel* viewVolMax() const { return pViewVolMax; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layoutParts();

  LWindow* pWindow = nullptr;             // owning window (not owned)
  LCocoaTrackBarImpl* pSlider = nullptr;  // the track bar (a child)
  QLabel* pViewVolMin = nullptr;          // icon of the low end (a child)
  QLabel* pViewVolMax = nullptr;          // icon of the high end (a child)
  LToolTip tt;
  long long nTag = 0;  // the control id
};
