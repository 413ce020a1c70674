// Owner-drawn controls: attaching to a paint view, sizes in pixels,
// invalidation, mouse forwarding and the backing scale.
#include "toolkit/views/LPaintControl.h"

#include <cmath>

#include "toolkit/LTimerOwner.h"
#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/views/LCocoaPaintServices.h"

// Connects a control to a native view looked up by id, then carries mouse events and geometry
// between them. Attach finds the view, records both directions of the link through AttachToView
// and installs the mouse handler, whose methods forward to the control. UpdateSize and
// InvalidateRect convert between the view's points and the control's pixels. Detach undoes the
// link and must run while hView is still set, since PaintView is derived from it.
void LPaintControlMouseHandler::OnMouseEnter() { control->OnMouseEnter(); }
void LPaintControlMouseHandler::OnMouseLeave() { control->OnMouseLeave(); }
void LPaintControlMouseHandler::OnLButtonDown(int x, int y) { control->OnLButtonDown(x, y); }
void LPaintControlMouseHandler::OnLButtonDblClk(int x, int y) { control->OnLButtonDblClk(x, y); }
void LPaintControlMouseHandler::OnLButtonUp(int x, int y) { control->OnLButtonUp(x, y); }
void LPaintControlMouseHandler::OnRButtonUp(int x, int y) { control->OnRButtonUp(x, y); }
void LPaintControlMouseHandler::OnRButtonDown(int x, int y) { control->OnRButtonDown(x, y); }

void LPaintControlMouseHandler::OnMouseMove(int x, int y) {
  // Drags skip the bounds test below, so their coordinates may be negative or beyond the control's
  // size.
  if (view && IsPaintViewMouseDown(view)) {
    control->OnMouseDrag(x, y);
    return;
  }
  if (HasMouseCapture(this) || (x >= 0 && x < control->width && y >= 0 && y < control->height))
    control->OnMouseMove(x, y);
}

void LPaintControlMouseHandler::OnMouseWheel(int x, int y, int delta) { control->OnMouseWheel(x, y, delta); }
void LPaintControlMouseHandler::OnMouseHWheel(int x, int y, int delta) { control->OnMouseHWheel(x, y, delta); }

LPaintControl::LPaintControl() : mouseHandler(this) {}

// Without this the view would go on naming a destroyed control.
LPaintControl::~LPaintControl() { Detach(); }

void LPaintControl::OnCommand(int, int) {}

void LPaintControl::Attach(LWindow* window, int id) {
  LNativeView view = window ? FindControlById(window->hView, id) : nullptr;
  LNativeView paintView = scrollHosted ? ScrollViewDocument(view) : view;
  // Leaving here precedes AttachToView, so an existing attachment stays untouched.
  if (!paintView || !IsPaintControlView(paintView)) return;
  backingScale = std::max(1.0, GetViewBackingScale(paintView));
  AttachToView(window, view);
  if (!PaintViewIgnoresMouseEvents(paintView)) {
    // Set only after AttachToView, whose Detach call also detaches this handler.
    mouseHandler.window = window;
    mouseHandler.view = paintView;
    SetViewMouseHandler(paintView, &mouseHandler);
  }
  UpdateSize();
}

// Depends on scrollHosted at the time of the call: changing it while attached would make Detach
// look at a different view.
LNativeView LPaintControl::PaintView() const { return scrollHosted ? ScrollViewDocument(hView) : hView; }

void LPaintControl::AttachToView(LWindow* window, LNativeView view) {
  Detach();
  if (!view) return;
  hView = view;
  pWindow = window;
  SetViewPaintControl(PaintView(), this);
}

void LPaintControl::Detach() {
  if (!hView) return;
  // A control that keeps timers has them tied to its view: they go with it,
  // before anything they would use. (While the control is being destroyed
  // its timer part is already gone, or goes after it with its timers.)
  if (auto* timers = dynamic_cast<LTimerOwner*>(this)) timers->KillAllTimers();
  if (HasMouseCapture(&mouseHandler)) ReleaseMouseCapture();
  mouseHandler.Detach();
  LNativeView paintView = PaintView();
  // Another control may have taken over the view since; its link is left alone.
  if (paintView && GetPaintControlOfView(paintView) == this) SetViewPaintControl(paintView, nullptr);
  hView = nullptr;
  pWindow = nullptr;
}

void LPaintControl::UpdateSize() {
  if (!hView) {
    width = height = 0;
    return;
  }
  // With a view but no window the previous size is kept.
  if (!pWindow) return;
  int w = 0, h = 0;
  GetViewSize(hView, &w, &h);
  double scale = GetBackingScaleFactor(pWindow->hView);
  // Fractions are cut off: 33 points at scale 1.5 give 49 pixels.
  width = static_cast<int32_t>(w * scale);
  height = static_cast<int32_t>(h * scale);
}

void LPaintControl::InvalidateRect(int x, int y, int w, int h) {
  if (!hView || !pWindow) return;
  double scale = GetBackingScaleFactor(pWindow->hView);
  // Floating-point division keeps half points: pixel 3 at scale 2 is 1.5 points.
  InvalidatePaintViewRect(PaintView(), x / scale, y / scale, w / scale, h / scale);
}

void LPaintControl::NoteBackingScale(double scale) {
  if (std::lround(scale) == std::lround(backingScale)) return;
  double newScale = std::max(1.0, scale);
  // During this call backingScale still holds the old value; the new one is the argument.
  OnBackingScaleChanged(newScale);
  if (hView) RedrawView(PaintView());
  backingScale = newScale;
}

LNativeView AddPaintControlView(LWindow* window, int id, int x, int y, int width, int height) {
  if (!window || !window->hView) return nullptr;
  LNativeView view = NewPaintControlView(window, x, y, width, height, id);
  AddSubview(window->hView, view);
  return view;
}
