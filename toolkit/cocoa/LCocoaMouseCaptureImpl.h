// The shared mouse capture: while a mouse handler holds it, the mouse events
// of the program go to the handler's view (Qt's mouse grab). Events outside
// the program cannot be watched on this platform, so a press in another
// program does not reach the view.
#pragma once
#include <QPointer>
#include <QWidget>

class LMouseHandler;

class LCocoaMouseCaptureImpl {
 public:
  static LCocoaMouseCaptureImpl* sharedMouseCapture();

  LMouseHandler* getCapture() const { return pMouseHandler; }
  QWidget* captureView() const { return pView.data(); }
  // Gives the capture to the handler and its view; returns the handler that
  // held it before (null when none).
  LMouseHandler* setCapture(LMouseHandler* handler, QWidget* cocoaView);
  void releaseCapture();

 private:
  LMouseHandler* pMouseHandler = nullptr;
  QPointer<QWidget> pView;
};
