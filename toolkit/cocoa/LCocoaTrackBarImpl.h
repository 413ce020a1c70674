// Slider controls that report to their window through commands kept on the
// view: LCocoaTrackBarImpl, a slider whose cell can show the value in a tip
// while the knob is dragged and draws its own tick marks;
// LCocoaScrollBarImpl, a stand-alone scroll bar with an integer range and
// thumb size; LCocoaStepperImpl, the up and down arrows of the numeric
// up-down input. A key that holds no command sends -1 (a window update only).
#pragma once
#include <QRect>
#include <QScrollBar>
#include <QSlider>
#include <functional>
#include <memory>

class LWindow;
class QPainter;

// Keys of the commands of these controls (the track bar's value-changed key
// is kTrackBarChangedCommandKey).
extern const char kTrackBarTrackingBeganCommandKey;
extern const char kTrackBarTrackingEndedCommandKey;
extern const char kScrollBarChangedCommandKey;

// The value tip and tick marks of a track bar.
class LCocoaSliderCellImpl {
 public:
  explicit LCocoaSliderCellImpl(QSlider* control);
  ~LCocoaSliderCellImpl();

  // Remembers where the knob is now.
  void drawKnob();
  void startTracking() { bTracking = true; }
  // Dragging ended: the tip goes.
  void stopTracking();
  // While the knob is dragged: the tip shows the value below the knob.
  void updatetooltip();
  // One thin dark line per tick mark, beside the bar.
  void drawTickMarks(QPainter* painter) const;
  QRect knobBounds() const { return _knobBounds; }
  void setKnobBounds(const QRect& bounds) { _knobBounds = bounds; }
  bool isTracking() const { return bTracking; }
  // The text of the value tip ("" while none shows).
  QString tipText() const { return sTipText; }
  void setNumberOfTickMarks(int count) { nTickMarks = count; }

 private:
  QSlider* pControl;  // the track bar that owns the cell
  bool bTracking = false;
  QRect _knobBounds;  // where the knob was last drawn (control coordinates)
  QString sTipText;   // the value tip's text
  int nTickMarks = 0;
};

class LCocoaTrackBarImpl : public QSlider {
 public:
  // A horizontal track bar at the frame (points), 10 tick marks, no tip.
  LCocoaTrackBarImpl(const QRect& frame, LWindow* window);
  ~LCocoaTrackBarImpl() override;

  void setID(int id);
  LCocoaSliderCellImpl* cell() const { return pCell.get(); }
  bool showToolTip() const { return bShowToolTip; }
  void setShowToolTip(bool flag) { bShowToolTip = flag; }
  // The value set by the program: no command.
  void setIntValue(int value);
  // The value moved by the user: the tip, then the value-changed command.
  void trackBarChanged();
  LWindow* llibWindow() const { return pWindow; }
  bool isFlipped() const { return true; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  LWindow* pWindow;  // owning window (not owned)
  std::unique_ptr<LCocoaSliderCellImpl> pCell;
  bool bShowToolTip = false;
  bool bSettingValue = false;  // the program is setting the value
};

class LCocoaScrollBarImpl : public QScrollBar {
 public:
  LCocoaScrollBarImpl(const QRect& frame, LWindow* window);
  ~LCocoaScrollBarImpl() override;

  // Tag = id; the user's moves run scrollBarChanged.
  void setID(int id);
  void scrollBarChanged();
  // Stored values only: the bar's own position is not changed by them.
  int minValue() const { return _minValue; }
  void setMinValue(int value) { _minValue = value; }
  int maxValue() const { return _maxValue; }
  void setMaxValue(int value) { _maxValue = value; }
  int thumbSize() const { return _thumbSize; }
  void setThumbSize(int value) { _thumbSize = value; }

 private:
  LWindow* pWindow;  // owning window (not owned)
  int _minValue = 0;
  int _maxValue = 0;
  int _thumbSize = 0;
  bool bActionSet = false;  // the user's moves run scrollBarChanged
};

// Up and down arrows holding a value between a minimum and a maximum; a
// click on the upper half adds the increment, on the lower half subtracts
// it, then the action runs.
class LCocoaStepperImpl : public QWidget {
 public:
  explicit LCocoaStepperImpl(const QRect& frame);

  double minValue() const { return fMin; }
  void setMinValue(double value) { fMin = value; }
  double maxValue() const { return fMax; }
  void setMaxValue(double value) { fMax = value; }
  double increment() const { return fIncrement; }
  void setIncrement(double value) { fIncrement = value; }
  double doubleValue() const { return fValue; }
  // Kept between the minimum and the maximum.
  void setDoubleValue(double value);
  void setValueWraps(bool flag) { bWraps = flag; }
  void setAction(std::function<void()> action) { fnAction = std::move(action); }
  // The arrows' natural size.
  void sizeToFit();
  // One step up (or down), as a click does.
  void stepBy(int steps);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  double fMin = 0;
  double fMax = 59;
  double fIncrement = 1;
  double fValue = 0;
  bool bWraps = false;
  std::function<void()> fnAction;  // run after a click changed the value
};
