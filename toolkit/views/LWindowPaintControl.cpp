// The window's paint-control factories by control id: a plain paint view, or
// a scroll view with a paint view as its document.
#include "toolkit/LWindow.h"
#include "toolkit/cocoa/LCocoaViewServices.h"
#include "toolkit/views/LCocoaPaintServices.h"
#include "toolkit/views/LPaintControl.h"

// Builds paint views under the window's view, plain or inside a scroll view, and returns null when
// the window has no view. This one starts with an empty frame, so it shows nothing until it is
// given a size.
LNativeView LWindow::CreatePaintControl(int id) {
  if (!hView) return nullptr;
  LNativeView view = NewPaintControlView(this, 0, 0, 0, 0, id);
  AddSubview(hView, view);
  return view;
}

LNativeView LWindow::AddPaintControl(int id, int x, int y, int width, int height, const LPaintControlFlags* flags) {
  if (!hView) return nullptr;
  const LPaintControlFlags plain;
  if (!flags) flags = &plain;
  LNativeView outer = nullptr;
  LNativeView paintView = nullptr;
  // One scroller is enough to need the scroll view; the paint view is then its document.
  if (flags->bHorizontalScroller || flags->bVerticalScroller) {
    outer = NewScrolledPaintControlView(this, x, y, width, height, id, flags->bHorizontalScroller,
                                        flags->bVerticalScroller);
    paintView = ScrollViewDocument(outer);
  } else {
    outer = paintView = NewPaintControlView(this, 0, 0, 1, 1, id);
    SetViewFrame(outer, x, y, width, height);
  }
  // The flag goes to the paint view itself, not to a scroll view around it.
  if (flags->bIgnoreMouse) SetPaintViewIgnoresMouseEvents(paintView, true);
  AddSubview(hView, outer);
  // With scrollers this is the scroll view, not the paint view.
  return outer;
}
