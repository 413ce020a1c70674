// Mouse handlers: the part of a window or view that receives the mouse. A
// handler is attached to a window and gets enter, leave, button, move (drags
// arrive as moves), hover and wheel events in pixels of the window (points
// times the backing scale, y downwards). LHotSpotMouseHandler posts commands
// for rectangles over controls and shows the pointing hand over them. Main
// thread only.
#pragma once
#include "toolkit/LNativeHandles.h"

class LWindow;
class QSinglePointEvent;

class LMouseHandler {
 public:
  LMouseHandler() = default;
  virtual ~LMouseHandler();
  LMouseHandler(const LMouseHandler&) = delete;
  LMouseHandler& operator=(const LMouseHandler&) = delete;

  virtual void OnMouseEnter() {}
  virtual void OnMouseLeave() {}
  virtual void OnLButtonDown(int, int) {}
  virtual void OnLButtonDblClk(int, int) {}
  virtual void OnLButtonUp(int, int) {}
  virtual void OnRButtonUp(int, int) {}
  virtual void OnRButtonDown(int, int) {}
  // Moves and drags.
  virtual void OnMouseMove(int, int) {}
  // Once, 0.4 s after the last move over a view, for handlers that want it.
  virtual void OnMouseHover(int, int) {}
  virtual void OnMouseWheel(int, int, int) {}
  virtual void OnMouseHWheel(int, int, int) {}

  // Takes the window's view. A view of a frame window hands its events over
  // through an application-wide event monitor; any other view delivers them
  // itself. Without a view the handler stays detached.
  void Attach(LWindow* target);
  // Removes the monitor and unlinks the view.
  void Detach();
  // The event's position in pixels of the handler's view (of its enclosing
  // scroll view when the view is a scrolled document); false without a
  // window, or above the top of a window's content view.
  bool GetEventLocation(const QSinglePointEvent* event, int* x, int* y);

  LWindow* window = nullptr;             // the window attached to; null when detached
  LNativeView view = nullptr;            // the view that reports to the handler
  LNativeObject eventMonitor = nullptr;  // the application-wide monitor, for frame windows
  bool wantsHover = false;               // moves start the hover timer
};

// A rectangle over a control that posts commands.
struct LHotSpot {
  LHotSpot* pNext = nullptr;
  int nId = 0;
  int x = 0, y = 0, width = 0, height = 0;  // window client pixels, as the control was when added
  int nClickCommand = 0;
  int nHoverCommand = 0;  // 0: none
};

class LHotSpotMouseHandler : public LMouseHandler {
 public:
  explicit LHotSpotMouseHandler(LWindow* owner) : pOwner(owner) {}
  ~LHotSpotMouseHandler() override;

  // Keeps the control's rectangle with the commands, newest first.
  void AddHotSpot(int id, int clickCommand, int hoverCommand);
  void OnLButtonDown(int x, int y) override;
  void OnMouseMove(int x, int y) override;

  LHotSpot* pHotSpots = nullptr;  // newest first, owned
  LWindow* pOwner;
  bool bPointingHand = false;      // the cursor is the pointing hand
  int nCurrentId = 0;              // the hot spot under the pointer, 0 when none
  LNativeView hToolTip = nullptr;  // hidden when the pointer leaves the current hot spot

 private:
  // For a top-level window the position of the current event.
  void CurrentPosition(int* x, int* y);
};

// Marks the content view of a frame window: mouse handlers attached to it
// take their events from an event monitor.
void SetFrameWindowMark(LNativeView view, bool mark);
