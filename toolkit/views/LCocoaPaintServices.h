// The native side's services for paint views as the portable paint control
// calls them, with opaque handles only (compiles without Qt). Sizes in
// points unless a comment says pixels. Main thread only.
#pragma once
#include "toolkit/LNativeHandles.h"

class LWindow;
class LMouseHandler;

// A paint view (LCocoaPaintControlImpl) with the control id.
LNativeView NewPaintControlView(LWindow* window, int x, int y, int width, int height, int id);
bool IsPaintControlView(LNativeView view);
// A scroll view (LCustomCocoaScrollView) with the id and the scrollers asked
// for, whose document is a paint view of id -1 as large as its visible part.
LNativeView NewScrolledPaintControlView(LWindow* window, double x, double y, double width, double height, int id,
                                        bool horizontal, bool vertical);
// The paint view keeps its control's mouse handler away (set before Attach).
void SetPaintViewIgnoresMouseEvents(LNativeView view, bool ignore);
bool PaintViewIgnoresMouseEvents(LNativeView view);
// Marks the rectangle (points) of the view for drawing.
void InvalidatePaintViewRect(LNativeView view, double x, double y, double width, double height);
// The paint view has a press delivered whose release is still due.
bool IsPaintViewMouseDown(LNativeView view);
// The mouse pointer is over the shown view now.
bool IsPaintViewUnderMouse(LNativeView view);
// The view (a view base) delivers its mouse events to the handler.
void SetViewMouseHandler(LNativeView view, LMouseHandler* handler);
// The handler holds the shared mouse capture.
bool HasMouseCapture(const LMouseHandler* handler);
// The document of a scroll view of ours; null for any other view.
LNativeView ScrollViewDocument(LNativeView view);
