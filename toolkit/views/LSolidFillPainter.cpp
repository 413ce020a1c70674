// The solid grey paint control.
#include "toolkit/views/LSolidFillPainter.h"

// Fills the context's rectangle with opaque grey, cutting position and size toward zero to whole
// pixels, so 10.7 becomes 10; a null context paints nothing.
void SolidFillPainter::OnPaint(LPaintContext* context) {
  if (!context) return;
  const LRectF& r = context->rect;
  LGuiSolidBrush grey(MakeColorAlpha(0x89, 0x8C, 0x95, 255));
  context->FillRect(grey, static_cast<float>(static_cast<int>(r.x)), static_cast<float>(static_cast<int>(r.y)),
                    static_cast<float>(static_cast<int>(r.width)), static_cast<float>(static_cast<int>(r.height)));
}
