// Owner-drawn controls: attaching to a paint view, sizes in pixels,
// invalidation, mouse forwarding and the backing scale.
#include "toolkit/views/LPaintControl.h"

#include <cmath>

#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/views/LCocoaPaintServices.h"

void LPaintControlMouseHandler::MouseEnter() { control->OnMouseEnter(); }
void LPaintControlMouseHandler::MouseLeave() { control->OnMouseLeave(); }

void LPaintControlMouseHandler::MouseMove(int x, int y, bool captured) {
  if (captured || (x >= 0 && x < control->width && y >= 0 && y < control->height))
    control->OnMouseMove(x, y);
}

void LPaintControlMouseHandler::MouseDrag(int x, int y) { control->OnMouseDrag(x, y); }

void LPaintControlMouseHandler::LeftDown(int x, int y, bool controlKey) {
  if (controlKey)
    control->OnRButtonDown(x, y);
  else
    control->OnLButtonDown(x, y);
}

void LPaintControlMouseHandler::LeftUp(int x, int y, bool controlKey) {
  if (controlKey)
    control->OnRButtonUp(x, y);
  else
    control->OnLButtonUp(x, y);
}

void LPaintControlMouseHandler::RightDown(int x, int y) { control->OnRButtonDown(x, y); }
void LPaintControlMouseHandler::RightUp(int x, int y) { control->OnRButtonUp(x, y); }
void LPaintControlMouseHandler::DoubleClick(int x, int y) { control->OnLButtonDblClk(x, y); }
void LPaintControlMouseHandler::Wheel(int x, int y, int delta) { control->OnMouseWheel(x, y, delta); }
void LPaintControlMouseHandler::HorizontalWheel(int x, int y, int delta) {
  control->OnMouseHWheel(x, y, delta);
}

LPaintControl::LPaintControl() : mouseHandler(this) {}

LPaintControl::~LPaintControl() { Detach(); }

void LPaintControl::OnCommand(int, int) {}

void LPaintControl::Attach(LWindow* window, int id) {
  LNativeView view = window ? FindControlById(window->hView, id) : nullptr;
  if (!view || !IsPaintControlView(view)) return;
  backingScale = std::max(1.0, GetViewBackingScale(view));
  AttachToView(window, view);
  if (!PaintViewIgnoresMouseEvents(view)) {
    mouseHandler.window = window;
    mouseHandler.view = view;
  }
  UpdateSize();
}

void LPaintControl::AttachToView(LWindow* window, LNativeView view) {
  Detach();
  if (!view) return;
  hView = view;
  pWindow = window;
  SetViewPaintControl(view, this);
}

void LPaintControl::Detach() {
  if (!hView) return;
  if (mouseHandler.view && ViewHasMouseCapture(hView)) ReleaseMouseCapture();
  mouseHandler.window = nullptr;
  mouseHandler.view = nullptr;
  if (GetPaintControlOfView(hView) == this) SetViewPaintControl(hView, nullptr);
  hView = nullptr;
  pWindow = nullptr;
}

void LPaintControl::UpdateSize() {
  if (!hView) {
    width = height = 0;
    return;
  }
  if (!pWindow) return;
  int w = 0, h = 0;
  GetViewSize(hView, &w, &h);
  double scale = GetBackingScaleFactor(pWindow->hView);
  width = static_cast<int32_t>(w * scale);
  height = static_cast<int32_t>(h * scale);
}

void LPaintControl::InvalidateRect(int x, int y, int w, int h) {
  if (!hView || !pWindow) return;
  double scale = GetBackingScaleFactor(pWindow->hView);
  InvalidatePaintViewRect(hView, x / scale, y / scale, w / scale, h / scale);
}

void LPaintControl::NoteBackingScale(double scale) {
  if (std::lround(scale) == std::lround(backingScale)) return;
  double newScale = std::max(1.0, scale);
  OnBackingScaleChanged(newScale);
  if (hView) RedrawView(hView);
  backingScale = newScale;
}

LNativeView AddPaintControlView(LWindow* window, int id, int x, int y, int width, int height) {
  if (!window || !window->hView) return nullptr;
  LNativeView view = NewPaintControlView(window, x, y, width, height, id);
  AddSubview(window->hView, view);
  return view;
}
