// Owner-drawn controls: a paint control is attached by id to a paint view of
// a window, paints through an LPaintContext and receives the view's mouse and
// key events. Everything is in pixels: one unit is one point times the
// backing scale of the view's window, x to the right, y downwards.
#pragma once
#include <cstdint>

#include "toolkit/LKey.h"
#include "toolkit/LMouseHandler.h"
#include "toolkit/LNativeHandles.h"
#include "toolkit/views/LPaintContext.h"

class LWindow;
class LPaintControl;

// How LWindow::AddPaintControl makes a paint control's view.
struct LPaintControlFlags {
  bool bHorizontalScroller = false;  // the view scrolls sideways (inside a scroll view)
  bool bVerticalScroller = false;    // the view scrolls up and down
  bool reserved[3] = {};             // not read
  bool bLayerBacked = false;         // asks for a layer of its own; every view has one here
  bool bIgnoreMouse = false;         // the view hands no mouse events to its control
};

// Forwards the view's mouse events to its control: drags (moves with the
// button down) as drags, and moves only inside the control's pixel size
// unless this handler holds the mouse capture.
class LPaintControlMouseHandler : public LMouseHandler {
 public:
  explicit LPaintControlMouseHandler(LPaintControl* owner) : control(owner) { wantsHover = true; }
  void OnMouseEnter() override;
  void OnMouseLeave() override;
  void OnLButtonDown(int x, int y) override;
  void OnLButtonDblClk(int x, int y) override;
  void OnLButtonUp(int x, int y) override;
  void OnRButtonUp(int x, int y) override;
  void OnRButtonDown(int x, int y) override;
  void OnMouseMove(int x, int y) override;
  void OnMouseWheel(int x, int y, int delta) override;
  void OnMouseHWheel(int x, int y, int delta) override;

  LPaintControl* control;  // the owner
};

class LPaintControl : public LPaintTarget {
 public:
  LPaintControl();
  ~LPaintControl() override;
  LPaintControl(const LPaintControl&) = delete;
  LPaintControl& operator=(const LPaintControl&) = delete;

  int GetOriginX() override { return originX; }
  int GetOriginY() override { return originY; }
  // Binds to the paint view with the id among the window's controls (to the
  // scroll view with the id, whose document is a paint view, when
  // scrollHosted is set); a missing id or a view of another kind leaves the
  // control unattached.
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
  // Keys typed while the view has the focus. OnChar follows a declined
  // OnKeyDown of a key without Command whose character has 8 bits.
  virtual bool OnKeyDown(const LKey&) { return false; }
  virtual bool OnKeyRepeat(const LKey&) { return false; }
  virtual bool OnKeyUp(const LKey&) { return false; }
  virtual bool OnChar(char) { return false; }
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

  // The paint view itself (the scroll view's document when scroll-hosted).
  LNativeView PaintView() const;

  LNativeView hView = nullptr;  // the paint view, or the scroll view when scroll-hosted
  LWindow* pWindow = nullptr;
  LPaintControlMouseHandler mouseHandler;
  bool dimWhenDisabled = true;  // paint at half opacity while the view is disabled
  int32_t cornerRadius = 0;     // non-zero: painting is clipped to rounded corners
  double backingScale = 1.0;    // of the view's window, never below 1
  bool scrollHosted = false;    // the id names a scroll view whose document is the paint view
};

// A new paint view with the id in the window's view (position and size in
// points); null when the window has no view.
LNativeView AddPaintControlView(LWindow* window, int id, int x, int y, int width, int height);
