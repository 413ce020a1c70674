// Fonts of the toolkit.
#pragma once

// Ratio of the system font's line height to its size, measured once;
// 1.3076923 when it cannot be measured.
float GetFontHeightScale();

#include "foundation/LString.h"
#include "toolkit/LNativeHandles.h"

// A font as the toolkit hands it around: a family and a size in pixels with
// its styles; the native font is made from it where it is used.
struct LGuiFont {
  char szFamily[kShortTextSize] = {};
  int nPixelSize = 0;  // line size in pixels: the point size times the height scale and the backing scale
  bool bBold = false;
  bool bItalic = false;
  bool bSystem = false;  // the system font, not a family of its own
  bool bUnderline = false;
  bool bStrikeThrough = false;
};

// The font of the view (the label font when it has none).
void GetViewFont(LNativeView view, LGuiFont* font);
// Gives the view the font; views without a font and fonts without a size
// are left alone.
void SetViewFont(LNativeView view, const LGuiFont* font);
