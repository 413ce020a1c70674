// The native side's services for paint views as the portable paint control
// calls them, with opaque handles only (compiles without Qt). Sizes in
// points unless a comment says pixels. Main thread only.
#pragma once
#include "toolkit/LNativeHandles.h"

class LWindow;

// A paint view (LCocoaPaintControlImpl) with the control id.
LNativeView NewPaintControlView(LWindow* window, int x, int y, int width, int height, int id);
bool IsPaintControlView(LNativeView view);
bool PaintViewIgnoresMouseEvents(LNativeView view);
// Marks the rectangle (points) of the view for drawing.
void InvalidatePaintViewRect(LNativeView view, double x, double y, double width, double height);
