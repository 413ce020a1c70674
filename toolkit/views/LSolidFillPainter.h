// A paint control that fills its whole area with one solid grey: the plain
// background some windows put behind their panels.
#pragma once
#include "toolkit/views/LPaintControl.h"

class SolidFillPainter : public LPaintControl {
 public:
  // Fills the paint rectangle (whole pixels) with red 0x89, green 0x8C,
  // blue 0x95, opaque.
  void OnPaint(LPaintContext* context) override;
};
