// Owner-drawn controls: the tie between a paint control and its view.
#include "toolkit/views/LPaintControl.h"

#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaViewServices.h"

LPaintControl::~LPaintControl() { Detach(); }

void LPaintControl::OnCommand(int, int) {}

void LPaintControl::AttachToView(LWindow* window, LNativeView view) {
  Detach();
  if (!view) return;
  hView = view;
  pWindow = window;
  SetViewPaintControl(view, this);
}

void LPaintControl::Detach() {
  if (!hView) return;
  if (GetPaintControlOfView(hView) == this) SetViewPaintControl(hView, nullptr);
  hView = nullptr;
  pWindow = nullptr;
}
