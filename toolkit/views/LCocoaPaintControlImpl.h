// The paint view: a view base that paints through its paint control with an
// LPaintContext in device pixels; its mouse events reach the control through
// the control's mouse handler and its keys go to the control directly.
#pragma once
#include "toolkit/cocoa/LCocoaViewBase.h"

class LWindow;
class LPaintControl;

class LCocoaPaintControlImpl : public LCocoaViewBase {
 public:
  LCocoaPaintControlImpl(const QRect& frame, LWindow* window);
  LPaintControl* paintControl() const;
  bool ignoresMouseEvents() const { return _ignoresMouseEvents; }
  void setIgnoresMouseEvents(bool flag) { _ignoresMouseEvents = flag; }
  // The view's own flag: a disabled paint view still gets its events from
  // the system but hands none on, and paints dimmed when its control asks.
  bool isViewEnabled() const override { return enabled; }
  void setViewEnabled(bool flag) override { enabled = flag; }
  bool isPaintControlView() const override { return true; }
  // Stores the pixel size (from the enclosing scroll view when this is its
  // document) in the control and tells it when it changed.
  void updatePaintControlSize();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  bool enabled = true;
  bool _ignoresMouseEvents = false;  // the control's mouse handler is not attached
};
