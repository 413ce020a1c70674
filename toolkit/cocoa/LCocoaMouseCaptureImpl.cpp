// The shared mouse capture of the native side (LCocoaMouseCaptureImpl.h).
#include "toolkit/cocoa/LCocoaMouseCaptureImpl.h"

// One process-wide object pairs the handler that holds the capture with the view whose Qt mouse
// grab serves it.
LCocoaMouseCaptureImpl* LCocoaMouseCaptureImpl::sharedMouseCapture() {
  static LCocoaMouseCaptureImpl capture;
  return &capture;
}

LMouseHandler* LCocoaMouseCaptureImpl::setCapture(LMouseHandler* handler, QWidget* cocoaView) {
  LMouseHandler* previous = pMouseHandler;
  // Runs before the new values are stored, because releaseCapture clears both fields.
  if (pMouseHandler) releaseCapture();
  pMouseHandler = handler;
  pView = cocoaView;
  if (cocoaView) cocoaView->grabMouse();
  return previous;
}

void LCocoaMouseCaptureImpl::releaseCapture() {
  if (pView) pView->releaseMouse();
  pView = nullptr;
  pMouseHandler = nullptr;
}
