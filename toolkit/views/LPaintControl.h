// Owner-drawn control attached to one control view of a window. The window
// core finds a paint control through its view: commands posted to a view that
// has no window of its own reach the control, and a window that is destroyed
// detaches the controls of its views.
#pragma once
#include "toolkit/LNativeHandles.h"

class LWindow;

class LPaintControl {
 public:
  LPaintControl() = default;
  virtual ~LPaintControl();
  LPaintControl(const LPaintControl&) = delete;
  LPaintControl& operator=(const LPaintControl&) = delete;

  // A command posted to the control's view.
  virtual void OnCommand(int command, int extraDetail);
  // Ties the control to a view of the window; the view then names the
  // control (GetPaintControlOfView).
  void AttachToView(LWindow* window, LNativeView view);
  // Unties the control from its view; a control without a view is left as
  // it is.
  void Detach();

  LNativeView hView = nullptr;
  LWindow* pWindow = nullptr;
};
