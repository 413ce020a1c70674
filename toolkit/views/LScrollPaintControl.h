// A paint control whose document scrolls: the control id names a scroll view
// whose document is a paint view. The subclass paints (and measures) the
// whole document in document pixels through Paint; the scroll view shows the
// part in view. Main thread only.
#pragma once
#include "toolkit/LScrollView.h"
#include "toolkit/views/LPaintControl.h"

class LScrollPaintControl : public LScrollView, public LPaintControl {
 public:
  LScrollPaintControl();
  ~LScrollPaintControl() override;

  // Moves the scroll view; the document is at least the new size and what
  // Paint measures.
  void MoveWindow(int x, int y, int width, int height) override;
  // The origin follows the scroll position; the view is redrawn.
  void OnScroll() override;
  // Adopts the scroll view with the id when its document is a paint view,
  // attaches the paint part to it and sizes the document by measuring.
  void Attach(LWindow* window, int id) override;
  // Paints the document (measureOnly: only measures); *height and *width
  // receive its size in pixels.
  virtual void Paint(LPaintContext* context, int* height, int* width, bool measureOnly) = 0;
  // Paints the context's part of the document.
  virtual void PaintScrolled(LPaintContext* context);

  int GetOriginX() override { return LScrollView::GetScrollX(); }
  int GetOriginY() override { return LScrollView::GetScrollY(); }
  void OnPaint(LPaintContext* context) override { PaintScrolled(context); }

  // Measures again and sets the document size.
  void UpdateDocumentSize();
  // The paint part's size less a visible scroller.
  int GetClientWidth();
  int GetClientHeight();

 private:
  // Paint in measuring mode from the given size; false when either result
  // is not positive.
  bool Measure(int* width, int* height);
};
