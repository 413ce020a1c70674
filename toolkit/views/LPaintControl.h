// Owner-drawn controls: a paint control is attached by id to a paint view of
// a window, paints through an LPaintContext and receives the view's mouse and
// key events. Everything is in pixels: one unit is one point times the
// backing scale of the view's window, x to the right, y downwards.
#pragma once
#include <cstdint>

#include "toolkit/LNativeHandles.h"
#include "toolkit/views/LPaintContext.h"

class LWindow;
class LPaintControl;

// Forwards the view's mouse events to its control; moves outside the
// control's pixel size are dropped unless the mouse capture is held.
class LPaintControlMouseHandler {
 public:
  explicit LPaintControlMouseHandler(LPaintControl* owner) : control(owner) {}
  void MouseEnter();
  void MouseLeave();
  void MouseMove(int x, int y, bool captured);
  void MouseDrag(int x, int y);
  void LeftDown(int x, int y, bool controlKey);
  void LeftUp(int x, int y, bool controlKey);
  void RightDown(int x, int y);
  void RightUp(int x, int y);
  void DoubleClick(int x, int y);
  void Wheel(int x, int y, int delta);
  void HorizontalWheel(int x, int y, int delta);

  LPaintControl* control;   // the owner
  LWindow* window = nullptr;  // the window of the view while attached
  LNativeView view = nullptr; // the paint view while attached
};

class LPaintControl : public LPaintTarget {
 public:
  LPaintControl();
  ~LPaintControl() override;
  LPaintControl(const LPaintControl&) = delete;
  LPaintControl& operator=(const LPaintControl&) = delete;

  int GetOriginX() override { return originX; }
  int GetOriginY() override { return originY; }
  // Binds to the paint view with the id among the window's controls; a
  // missing id or a view of another kind leaves the control unattached.
  virtual void Attach(LWindow* window, int id);

  virtual void OnMouseEnter() {}
  virtual void OnMouseLeave() {}
  virtual void OnMouseMove(int, int) {}
  virtual void OnMouseDrag(int, int) {}
  virtual void OnLButtonDown(int, int) {}
  virtual void OnLButtonUp(int, int) {}
  virtual void OnRButtonUp(int, int) {}
  virtual void OnRButtonDown(int, int) {}
  virtual void OnMouseWheel(int, int, int) {}
  virtual void OnMouseHWheel(int, int, int) {}
  virtual void OnLButtonDblClk(int, int) {}
  // Key values: the character of the key.
  virtual bool OnKeyDown(uint32_t) { return false; }
  virtual bool OnKeyRepeat(uint32_t) { return false; }
  virtual bool OnKeyUp(uint32_t) { return false; }
  virtual bool OnChar(uint32_t) { return false; }
  // A command posted to the control's view or chosen from its pop-up menu.
  virtual void OnCommand(int command, int extraDetail);
  virtual void OnPaintWithoutContext(int, int, int, int) {}
  // The view's frame changed; width and height hold the new pixel size.
  virtual void OnSize() {}
  virtual void OnShow(bool) {}
  // The view now paints at another backing scale (noticed when it paints).
  virtual void OnBackingScaleChanged(double) {}
  // Paints the context's rectangle.
  virtual void OnPaint(LPaintContext*) {}

  // Ties the control to the view; the view then names the control
  // (GetPaintControlOfView). Attach does this for a paint view it found.
  void AttachToView(LWindow* window, LNativeView view);
  // Unties the control from its view; a control without a view is left as it is.
  void Detach();
  // Width and height from the view's size and the backing scale.
  void UpdateSize();
  // Marks a pixel rectangle of the view for drawing.
  void InvalidateRect(int x, int y, int w, int h);
  // Called by the view when it paints: a backing scale rounding to another
  // integer than the stored one is reported and stored.
  void NoteBackingScale(double scale);

  LNativeView hView = nullptr;
  LWindow* pWindow = nullptr;
  LPaintControlMouseHandler mouseHandler;
  bool dimWhenDisabled = true;  // paint at half opacity while the view is disabled
  int32_t cornerRadius = 0;     // non-zero: painting is clipped to rounded corners
  double backingScale = 1.0;    // of the view's window, never below 1
};

// A new paint view with the id in the window's view (position and size in
// points); null when the window has no view.
LNativeView AddPaintControlView(LWindow* window, int id, int x, int y, int width, int height);
